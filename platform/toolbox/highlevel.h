/*
 * highlevel.h: high-level events: requests from the system to the program, and their handlers.
 *
 * A high-level event (kind kHighLevelEvent) carries its request in the message: open the
 * application, open documents (the paths wait in the display's dropped-file list), print
 * documents, quit, or close the frame (its close box, the end of the session). The program
 * installs one handler per request; AEProcessAppleEvent hands an event to its handler.
 *
 * This file owns the handler table only; the meaning of each request is the program's.
 */
#ifndef VESTAMO_TOOLBOX_HIGHLEVEL_H
#define VESTAMO_TOOLBOX_HIGHLEVEL_H

#include "platform/toolbox/events.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Requests (the event's message) */
enum {
  kAEOpenApplication = FOUR_CC('o', 'a', 'p', 'p'),
  kAEOpenDocuments = FOUR_CC('o', 'd', 'o', 'c'),
  kAEPrintDocuments = FOUR_CC('p', 'd', 'o', 'c'),
  kAEQuitApplication = FOUR_CC('q', 'u', 'i', 't'),
  kAECloseFrame = FOUR_CC('c', 'l', 'o', 's')  /* the frame's close box or the session's end */
};

enum { errAEEventNotHandled = -1708 };

typedef OSErr (*AEEventHandlerProcPtr)(const struct EventRecord *pEvent, long refCon);

/* Installs (or, with nil, removes) the handler of a request. */
OSErr AEInstallEventHandler(uint32_t eventID, AEEventHandlerProcPtr handler, long refCon);
/* The handler's result; errAEEventNotHandled when none is installed or the event is not a
   high-level one. */
OSErr AEProcessAppleEvent(const struct EventRecord *pEvent);

#ifdef __cplusplus
}
#endif

#endif
