/*
 * events.cpp: the event queue and the calls that read it.
 *
 * Every call that looks at the queue first asks the display backend to move its pending input in
 * (xPumpInput), so that a program polling the queue sees the user's latest actions. Waiting is
 * left to the backend (xWaitForInput), which knows what "input may still arrive" means: the
 * headless backend has nothing to wait for and returns at once.
 *
 * The queue is used from the one thread that runs at a time, so it is a plain global.
 */
#include "platform/toolbox/events.h"

#include <signal.h>

#include <cstddef>
#include <deque>

#include "platform/toolbox/backend.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/tooltips.h"
#include "platform/toolbox/windowsInt.h"

namespace {

/* Big enough for any burst a person or a script produces between two polls; the classic queue
 * held far fewer. */
constexpr size_t kQueueCapacity = 256;

std::deque<EventRecord> gaQueue;  /* oldest first */

volatile sig_atomic_t gbTermSignal = 0;  /* a termination request has come */
bool gbTermClosePosted = false;          /* and its close has been queued */

/* The kinds the program is taking events of just now (GetNextEvent, WaitNextEvent): every kind
   outside those calls. */
EventMask gTakingMask = static_cast<EventMask>(everyEvent);

EventMask maskOfKind(EventKind what) {
  if (what < 16) return static_cast<EventMask>(1u << what);
  return what == kHighLevelEvent ? static_cast<EventMask>(highLevelEventMask) : 0;
}

bool isMouseButtonEvent(const EventRecord &e) { return e.what == mouseDown || e.what == mouseUp; }

/* The first queued event matching mask, or end(). */
std::deque<EventRecord>::iterator findMatching(EventMask mask) {
  for (auto it = gaQueue.begin(); it != gaQueue.end(); ++it) {
    if (maskOfKind(it->what) & mask) return it;
  }
  return gaQueue.end();
}

void makeNullEvent(EventRecord *pEvent) {
  const DisplayBackend *pBackend = displayBackend();
  pEvent->what = nullEvent;
  pEvent->message = 0;
  pEvent->when = TickCount();
  pEvent->where = pBackend->xMouseLocation();
  pEvent->modifiers = pBackend->xModifiers();
}

/* Takes (or with bRemove false, copies) the first event of mask into *pEvent; a null event and
 * false when there is none. */
bool takeEvent(EventMask mask, EventRecord *pEvent, bool bRemove) {
  gTakingMask = bRemove ? mask : static_cast<EventMask>(everyEvent);
  displayBackend()->xPumpInput();
  gTakingMask = static_cast<EventMask>(everyEvent);
  /* Activate events go before everything queued, update events after it: a window redraws as
   * active before its click is handled, and redrawing waits until input is dealt with. */
  if (tbTakeActivateEvent(mask, pEvent, bRemove)) return true;
  auto it = findMatching(mask);
  if (it == gaQueue.end()) {
    if (tbTakeUpdateEvent(mask, pEvent, bRemove)) return true;
    if (pEvent) makeNullEvent(pEvent);
    return false;
  }
  if (pEvent) *pEvent = *it;
  if (bRemove) gaQueue.erase(it);
  return true;
}

} // namespace

void tbNoteTerminationSignal(void) { gbTermSignal = 1; }

Boolean tbTakeTerminationSignal(void) {
  if (!gbTermSignal || gbTermClosePosted) return 0;
  gbTermClosePosted = true;
  return 1;
}

Boolean tbTerminationRequested(void) { return gbTermSignal != 0; }

void tbTerminationAnswered(void) {
  gbTermSignal = 0;
  gbTermClosePosted = false;
}

OSErr tbQueueEvent(const EventRecord *pEvent) {
  if (maskOfKind(pEvent->what) == 0) return paramErr;
  if (gaQueue.size() >= kQueueCapacity) gaQueue.pop_front();
  gaQueue.push_back(*pEvent);
  return noErr;
}

bool tbInputIdle(void) {
  if (!gaQueue.empty()) return false;
  /* With the button held a tracking loop (a grow, a drag) may be waiting for the next move or
     the release and draws nothing before them: pending updates must not hold that input back. */
  if (Button()) return true;
  /* A loop that takes no activate or update events (a tool tracking clicks with the button up)
     cannot be waiting for them: they are drawn when it ends, after the input it waits for. */
  const EventMask pending = gTakingMask & (activMask | updateMask);
  return !tbTakeActivateEvent(pending, nullptr, false) && !tbTakeUpdateEvent(pending, nullptr, false);
}

OSErr PostEvent(EventKind eventNum, uint32_t eventMsg) {
  const DisplayBackend *pBackend = displayBackend();
  EventRecord event{};
  event.what = eventNum;
  event.message = eventMsg;
  event.when = TickCount();
  event.where = pBackend->xMouseLocation();
  event.modifiers = pBackend->xModifiers();
  return tbQueueEvent(&event);
}

Boolean GetNextEvent(EventMask eventMask, EventRecord *theEvent) {
  return takeEvent(eventMask, theEvent, true);
}

namespace {

/* Tooltips follow the mouse whenever the program asks for an event; a key or a click ends
   the tip shown. */
Boolean withTooltips(Boolean bGot, const EventRecord *e) {
  if (bGot && (e->what == keyDown || e->what == mouseDown)) tbTooltipsHide();
  else if (!bGot) tbTooltipIdle(displayBackend()->xMouseLocation(), TickCount());
  return bGot;
}

/* The earliest time idle work asked to run again (tbWakeBy); valid while gbWakeAsked. */
bool gbWakeAsked = false;
uint32_t gWakeAt = 0;

}  // namespace

void tbWakeBy(uint32_t tick) {
  /* Ticks wrap after two years; times are compared by their distance. */
  if (!gbWakeAsked || static_cast<int32_t>(tick - gWakeAt) < 0) gWakeAt = tick;
  gbWakeAsked = true;
}

void tbWakeIn(uint32_t nTicks) { tbWakeBy(TickCount() + nTicks); }

uint32_t tbWaitLimit(uint32_t sleep) {
  if (!gbWakeAsked) return sleep;
  const int32_t left = static_cast<int32_t>(gWakeAt - TickCount());
  if (left <= 0) return 0;
  return static_cast<uint32_t>(left) < sleep ? static_cast<uint32_t>(left) : sleep;
}

namespace {

/* A request whose time has come is done with: the work that asked ran (or runs now). */
void forgetPassedWake() {
  if (gbWakeAsked && static_cast<int32_t>(gWakeAt - TickCount()) <= 0) gbWakeAsked = false;
}

}  // namespace

Boolean WaitNextEvent(EventMask eventMask, EventRecord *theEvent, uint32_t sleep,
                      RgnHandle mouseRgn) {
  /* Mouse-moved events for mouseRgn need regions; they come with the drawing manager. */
  (void)mouseRgn;
  if (takeEvent(eventMask, theEvent, true)) return withTooltips(1, theEvent);
  /* The tooltips see the time that passed before the wait, as they would without one: what
     the input brought in (a script's next line) comes after them, as it does then. They may
     ask for a turn of their own (a tip to show or take down), so they come before the limit. */
  withTooltips(0, theEvent);
  if (sleep == 0) return 0;
  /* A caller that may wait waits at least a tick, also when a deadline has come: the work
     that asked for it (a job's next turn) runs after the wait, and the wait still tells that
     the program had nothing else to do. */
  sleep = tbWaitLimit(sleep);
  if (sleep == 0) sleep = 1;
  forgetPassedWake();
  displayBackend()->xWaitForInput(sleep);
  forgetPassedWake();
  return withTooltips(takeEvent(eventMask, theEvent, true), theEvent);
}

Boolean EventAvail(EventMask eventMask, EventRecord *theEvent) {
  return takeEvent(eventMask, theEvent, false);
}

void FlushEvents(EventMask whichMask, EventMask stopMask) {
  displayBackend()->xPumpInput();
  for (auto it = gaQueue.begin(); it != gaQueue.end();) {
    EventMask mask = maskOfKind(it->what);
    if (mask & stopMask) break;
    it = (mask & whichMask) ? gaQueue.erase(it) : it + 1;
  }
}

Boolean Button(void) { return displayBackend()->xButtonIsDown(); }

Boolean StillDown(void) {
  displayBackend()->xPumpInput();
  for (const EventRecord &e : gaQueue) {
    if (isMouseButtonEvent(e)) return 0;
  }
  return Button();
}

Boolean WaitMouseUp(void) {
  if (StillDown()) return 1;
  auto it = findMatching(mUpMask);
  if (it != gaQueue.end()) gaQueue.erase(it);
  return 0;
}

namespace {
RawInputProcPtr gpRawInput = nullptr;
}

void SetRawInputProc(RawInputProcPtr proc) { gpRawInput = proc; }

Boolean tbRawInput(short kind, Point where, short delta) {
  return gpRawInput ? gpRawInput(kind, where, delta) : 0;
}

Boolean tbNoMoreEvents(void) {
  displayBackend()->xPumpInput();
  return gaQueue.empty() && !displayBackend()->bLiveInput && !displayBackend()->xScriptedInputLeft();
}

/* Half a second: what desktops use when the person has not chosen otherwise. */
uint32_t GetDblTime(void) { return 30; }
