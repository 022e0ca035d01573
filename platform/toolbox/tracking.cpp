/*
 * tracking.cpp: following the mouse while its button is held, for every tracker of the
 * user-interface managers.
 *
 * Trackers ask for the next position in a loop. Positions come from the event queue first: a
 * mouse-moved operating-system event (message 0xFA in the top byte) moves the pointer, and the
 * mouse-up ends the press. Taking them in queue order is what makes scripted drags exact; a
 * live backend queues the same events. Other events stay queued for the program.
 */
#include "platform/toolbox/backend.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/uiGeomInt.h"

namespace tbui {

bool trackMouse(Point *pGlobal) {
  constexpr uint32_t kMouseMovedMessage = 0xFAu << 24;
  EventRecord event;
  while (EventAvail(mUpMask | osMask, &event)) {
    if (event.what == mouseUp) {
      GetNextEvent(mUpMask, &event);
      *pGlobal = event.where;
      return false;
    }
    if ((event.message & 0xFF000000u) != kMouseMovedMessage) break;
    GetNextEvent(osMask, &event);
    *pGlobal = event.where;
    return true;
  }
  if (tbNoMoreEvents()) return false;
  *pGlobal = displayBackend()->xMouseLocation();
  return StillDown();
}

} // namespace tbui
