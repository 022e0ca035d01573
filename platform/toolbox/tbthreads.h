/*
 * tbthreads.h: the cooperative thread manager of the toolbox layer and its one critical region.
 *
 * Every thread is an OS thread, but they hand one baton between them: exactly one runs at a
 * time and a switch happens only when the running thread yields (or its entry returns). The
 * thread that first calls into this manager is the application thread (kApplicationThreadID).
 * A new thread is ready but does not run until some thread yields to it. When a thread's entry
 * returns, the baton goes back to the thread that last yielded to it (when that one still
 * exists), else to the application thread; the ended thread is then gone (its state query
 * answers threadNotFoundErr).
 *
 * The critical region is program-wide and re-entrant on its holder: while a thread holds it,
 * its yields return at once, so the other threads stay parked until it has left the region as
 * often as it entered. A thread that ends inside the region gives it up.
 *
 * Owns the threads and the region; what runs on them is the callers'.
 */
#ifndef VESTAMO_TOOLBOX_TBTHREADS_H
#define VESTAMO_TOOLBOX_TBTHREADS_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t ThreadID;
typedef int32_t (*ThreadEntryProcPtr)(int32_t param);

enum {
  kNoThreadID = 0,
  kApplicationThreadID = 1,
  kCooperativeThread = 1,
  /* Thread states */
  kReadyThreadState = 0,
  kStoppedThreadState = 1,
  kRunningThreadState = 2,
  /* Result codes */
  threadTooManyReqsErr = -617,
  threadNotFoundErr = -618,
  threadProtocolErr = -619
};
typedef uint16_t ThreadState;

/* Makes a ready thread that will run entry(param). style must be kCooperativeThread; stack size
   and options are accepted and ignored (the OS decides). *result (may be nil) gets the entry's
   return value when it ends. */
OSErr NewThread(uint32_t style, ThreadEntryProcPtr entry, int32_t param, uint32_t stackSize,
                uint32_t options, int32_t *result, ThreadID *outThread);
/* State of the thread: ready, running (the caller itself) or gone (threadNotFoundErr). */
OSErr GetThreadState(ThreadID thread, ThreadState *state);
/* Hands the baton to the given ready thread and returns when it comes back. Yielding to
   oneself, or inside the critical region, returns at once. */
OSErr YieldToThread(ThreadID thread);
/* Hands the baton to the next ready thread in id order after the caller, if there is one. */
OSErr YieldToAnyThread(void);
OSErr GetCurrentThread(ThreadID *thread);

/* Testing: the next thread creation fails with threadTooManyReqsErr, as it does when the
   system has no thread left to give. */
void tbFailNextThreadCreation(void);

/* The critical region. */
void ThreadBeginCritical(void);
void ThreadEndCritical(void);
/* Depth of the region held by the calling thread (0 when it does not hold it). */
int32_t tbCriticalDepth(void);

#ifdef __cplusplus
}
#endif

#endif
