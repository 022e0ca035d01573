/*
 * tbthreads.cpp: the cooperative thread manager and the critical region (tbthreads.h).
 *
 * One mutex guards the table; the running thread's id is the baton. A parked thread waits on
 * its own condition variable until the baton names it. The state is allocated once and never
 * freed, so that threads still parked when the program ends never see it destroyed.
 */
#include "platform/toolbox/tbthreads.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct ThreadRec {
  std::condition_variable wake;
  ThreadID resumer = kNoThreadID;  // the thread that last handed it the baton
  bool started = false;
};

struct Manager {
  std::mutex lock;
  std::map<ThreadID, std::shared_ptr<ThreadRec>> threads;
  ThreadID running = kNoThreadID;
  ThreadID nextId = kApplicationThreadID + 1;
  ThreadID critHolder = kNoThreadID;
  int32_t critDepth = 0;
};

Manager &mgr() {
  static Manager *m = new Manager;
  return *m;
}

thread_local ThreadID tCurrent = kNoThreadID;

// The calling OS thread's id; the first caller becomes the application thread.
ThreadID selfLocked(Manager &m) {
  if (tCurrent == kNoThreadID && m.running == kNoThreadID) {
    m.threads[kApplicationThreadID] = std::make_shared<ThreadRec>();
    m.threads[kApplicationThreadID]->started = true;
    m.running = kApplicationThreadID;
    tCurrent = kApplicationThreadID;
  }
  return tCurrent;
}

// Gives the baton to `to` and parks the caller until the baton comes back.
void switchLocked(Manager &m, std::unique_lock<std::mutex> &lk, ThreadID self, ThreadID to) {
  auto target = m.threads.at(to);
  auto mine = m.threads.at(self);
  target->resumer = self;
  target->started = true;
  m.running = to;
  target->wake.notify_one();
  mine->wake.wait(lk, [&] { return m.running == self; });
}

void threadBody(ThreadID id, ThreadEntryProcPtr entry, int32_t param, int32_t *result) {
  Manager &m = mgr();
  {
    std::unique_lock<std::mutex> lk(m.lock);
    tCurrent = id;
    auto mine = m.threads.at(id);
    mine->wake.wait(lk, [&] { return m.running == id; });
  }
  int32_t r = entry(param);
  std::unique_lock<std::mutex> lk(m.lock);
  if (result) *result = r;
  if (m.critHolder == id) {
    m.critHolder = kNoThreadID;
    m.critDepth = 0;
  }
  ThreadID back = m.threads.at(id)->resumer;
  m.threads.erase(id);
  if (!m.threads.count(back)) back = kApplicationThreadID;
  if (!m.threads.count(back)) back = m.threads.empty() ? ThreadID(kNoThreadID) : m.threads.begin()->first;
  m.running = back;
  if (back != kNoThreadID) m.threads.at(back)->wake.notify_one();
}

std::atomic<bool> gFailNextCreation{false};

}  // namespace

void tbFailNextThreadCreation(void) { gFailNextCreation = true; }

OSErr NewThread(uint32_t style, ThreadEntryProcPtr entry, int32_t param, uint32_t stackSize,
                uint32_t options, int32_t *result, ThreadID *outThread) {
  (void)stackSize;
  (void)options;
  if (outThread) *outThread = kNoThreadID;
  if (style != kCooperativeThread || !entry) return threadProtocolErr;
  if (gFailNextCreation.exchange(false)) return threadTooManyReqsErr;
  Manager &m = mgr();
  std::unique_lock<std::mutex> lk(m.lock);
  selfLocked(m);
  ThreadID id = m.nextId++;
  m.threads[id] = std::make_shared<ThreadRec>();
  try {
    std::thread(threadBody, id, entry, param, result).detach();
  } catch (...) {
    m.threads.erase(id);
    return threadTooManyReqsErr;
  }
  if (outThread) *outThread = id;
  return noErr;
}

OSErr GetThreadState(ThreadID thread, ThreadState *state) {
  Manager &m = mgr();
  std::unique_lock<std::mutex> lk(m.lock);
  ThreadID self = selfLocked(m);
  if (!m.threads.count(thread)) return threadNotFoundErr;
  if (state) *state = thread == self ? kRunningThreadState : kReadyThreadState;
  return noErr;
}

OSErr YieldToThread(ThreadID thread) {
  Manager &m = mgr();
  std::unique_lock<std::mutex> lk(m.lock);
  ThreadID self = selfLocked(m);
  if (!m.threads.count(thread)) return threadNotFoundErr;
  if (thread == self || m.critHolder == self) return noErr;
  switchLocked(m, lk, self, thread);
  return noErr;
}

OSErr YieldToAnyThread(void) {
  Manager &m = mgr();
  std::unique_lock<std::mutex> lk(m.lock);
  ThreadID self = selfLocked(m);
  if (m.critHolder == self || m.threads.size() < 2) return noErr;
  auto it = m.threads.upper_bound(self);
  if (it == m.threads.end()) it = m.threads.begin();
  if (it->first == self) return noErr;
  switchLocked(m, lk, self, it->first);
  return noErr;
}

OSErr GetCurrentThread(ThreadID *thread) {
  Manager &m = mgr();
  std::unique_lock<std::mutex> lk(m.lock);
  ThreadID self = selfLocked(m);
  if (thread) *thread = self;
  return self == kNoThreadID ? OSErr(threadNotFoundErr) : OSErr(noErr);
}

void ThreadBeginCritical(void) {
  Manager &m = mgr();
  std::unique_lock<std::mutex> lk(m.lock);
  ThreadID self = selfLocked(m);
  // Only the running thread calls in; the holder is the running thread whenever it is held,
  // since the holder never yields.
  m.critHolder = self;
  m.critDepth++;
}

void ThreadEndCritical(void) {
  Manager &m = mgr();
  std::unique_lock<std::mutex> lk(m.lock);
  ThreadID self = selfLocked(m);
  if (m.critHolder != self || m.critDepth <= 0) return;
  if (--m.critDepth == 0) m.critHolder = kNoThreadID;
}

int32_t tbCriticalDepth(void) {
  Manager &m = mgr();
  std::unique_lock<std::mutex> lk(m.lock);
  ThreadID self = selfLocked(m);
  return m.critHolder == self ? m.critDepth : 0;
}
