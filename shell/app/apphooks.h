/*
 * apphooks.h: the services of design's own subsystems (tools, edit commands, garments and
 * digitizing) that start-up and the event loop call.
 *
 * Those subsystems sit above the shell, so the shell reaches them through this table, which
 * each program fills with its own routines in its start-up before the shell's start-up runs.
 * Every entry starts with a safe default that does what the program does without the service:
 *   - initDigitizerKind: no digitizer (kind 0), so idle polls nothing;
 *   - pollDigitalPen, pollTablet: no input handled;
 *   - adjustToolCursor, setToolCursorNow: the arrow;
 *   - a click in a pattern window: only its scroll bars take it (scrolling needs no tool);
 *   - the garment window's click, the entry and text fields: nothing, since no such window or
 *     field is made without them;
 *   - the private scrap: nothing to open, export or hand over;
 *   - waitEvent: the toolbox's WaitNextEvent.
 *
 * Owns gAppHooks, gDigitizerKind, gToolWaiting and waitEvent, the tools' event wait that the
 * programs install in gAppHooks.waitEvent.
 */
#ifndef VESTAMO_SHELL_APP_APPHOOKS_H
#define VESTAMO_SHELL_APP_APPHOOKS_H

#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"

extern short gDigitizerKind;  /* 2 serial tablet, 3 digital pen; others: nothing to poll */

struct AppHooks {
  void (*initDigitizerKind)(void);            /* sets gDigitizerKind */
  Boolean (*pollDigitalPen)(void);            /* true when input was handled */
  Boolean (*pollTablet)(void);
  void (*adjustToolCursor)(void);
  void (*setToolCursorNow)(void);
  void (*updateEntryField)(WindowPtr window);
  void (*idleToolTextField)(WindowPtr window);
  void (*doPatWindowClick)(WindowPtr window, const struct EventRecord *event);
  void (*doPatWindowKey)(const struct EventRecord *event);
  void (*doGarmentWindowClick)(WindowPtr window, const struct EventRecord *event);
  void (*openPrivateScrap)(void);
  void (*exportPrivateScrap)(short toClipboard);
  void (*putScrapOnClipboard)(void);
  Boolean (*waitEvent)(EventMask mask, struct EventRecord *event, uint32_t sleep,
                       RgnHandle mouseRgn, short tracking);
};

extern AppHooks gAppHooks;

extern unsigned char gToolWaiting;  /* set while a tool waits for its next event (gTrackingWait) */

/* The event wait of the tools: gToolWaiting follows the tracking flag (set while a tool waits
   for its next event, cleared by the next wait that is not a tool's), then the toolbox waits. */
Boolean waitEvent(EventMask mask, EventRecord *event, uint32_t sleep, RgnHandle mouseRgn,
                  short tracking);

#endif
