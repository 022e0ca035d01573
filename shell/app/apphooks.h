/*
 * apphooks.h: the services of design's own subsystems (tools, edit commands, garments and
 * digitizing) that start-up and the event loop call.
 *
 * Those subsystems sit above the shell, so the shell reaches them through this table, which
 * each program fills with its own routines in its start-up before the shell's start-up runs.
 * Every entry starts with a safe default that does what the program does without the service:
 *   - initDigitizerKind: no digitizer (kind 0), so idle polls nothing;
 *   - pollTablet: no input handled; pollDigitalPen likewise (the idle loop no longer calls it:
 *     the pen's data are imported when its tool is chosen);
 *   - adjustToolCursor, setToolCursorNow: the arrow;
 *   - a click in a pattern window: only its scroll bars take it (scrolling needs no tool);
 *   - the garment window's click, the entry and text fields: nothing, since no such window or
 *     field is made without them;
 *   - the private scrap: nothing to open, export or hand over;
 *   - waitEvent: the toolbox's WaitNextEvent.
 * The entries after waitEvent are the steps of start-up, the loop and quit that each program
 * does its own way; their defaults are design's:
 *   - loadStartPrefs: the shared preferences file (loadPrefsAtStart);
 *   - drawStartStatus: the splash's status line "Starting up..." (list 1005, entry 22);
 *   - splashTextPos: the pen positions of the splash's three version lines (splashLinePos);
 *   - splashDrawn: nothing more drawn after the splash's picture and version lines;
 *   - setLayerOptions: nothing (design relies on no option of the layer);
 *   - initProgramParts: design's memory check, menus, windows, scrap, printing, help,
 *     digitizer and the default plot configuration (initDesignParts); 0 stops start-up;
 *   - initLateParts: nothing (it runs after the stroke font, before the database check);
 *   - beginTurn, endTurn: nothing at the top of a turn of the loop and after its event;
 *   - idleWork: the front pattern window's read-outs, fields and automatic save
 *     (idlePatternWindow);
 *   - mayQuit: yes; closeForQuit: the pattern windows, the garment and the scrap
 *     (closeDesignDocuments); afterQuit: the preferences saved, the image library stopped;
 *   - keepForTermination: the changed pattern documents written into their autosave files,
 *     nothing asked (keepDesignDocuments);
 *   - fatalQuit: the same closing, then the end (exit code 1); 0 when the user cancelled;
 *   - the four handlers of the system's requests: design's (aehandlers.h);
 *   - isOpenableName: a name ending in ".PAT" or ".GAR"; openPath: openFileByPath;
 *     ignoresPath: none, every path an open command may not open is refused aloud;
 *   - startResTypes: design's resource-type procedure and its nine types into the layer's
 *     start record (fillStartResTypes).
 *
 * Owns gAppHooks, gDigitizerKind, gToolWaiting and waitEvent, the tools' event wait that the
 * programs install in gAppHooks.waitEvent.
 */
#ifndef VESTAMO_SHELL_APP_APPHOOKS_H
#define VESTAMO_SHELL_APP_APPHOOKS_H

#include "platform/toolbox/events.h"
#include "platform/toolbox/highlevel.h"
#include "platform/toolbox/windows.h"

/* The digitizer input kind of the settings as digitizing uses it: 1 none, 2 serial tablet
   (polled at idle), 3 reserved, 4 digital pen; 0 before the settings are read. */
extern short gDigitizerKind;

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
  void (*loadStartPrefs)(void);
  void (*drawStartStatus)(void);
  void (*splashTextPos)(int line, const struct Rect *frame, short *h, short *v);  /* line 1..3 */
  void (*splashDrawn)(void);                  /* each time the splash has been drawn */
  void (*setLayerOptions)(void);
  int (*initProgramParts)(void);              /* 0: start-up stops */
  void (*initLateParts)(void);
  void (*beginTurn)(void);
  void (*endTurn)(const struct EventRecord *event);
  void (*idleWork)(void);
  int (*mayQuit)(void);                       /* 0: quit refused, nothing closed */
  int (*closeForQuit)(void);                  /* 0: the user cancelled */
  void (*afterQuit)(void);
  void (*keepForTermination)(void);           /* changed documents into their autosave files */
  int (*fatalQuit)(void);
  AEEventHandlerProcPtr openAppHandler, openDocsHandler, printDocsHandler, quitHandler;
  int (*isOpenableName)(const char *name);    /* the program opens files of that name */
  void (*openPath)(const char *path);         /* an accepted open command or dropped file */
  int (*ignoresPath)(const char *path);       /* a refused path passed over without a word */
  void (*startResTypes)(struct StartRec *rec); /* the resource-type procedure and its types */
};

extern AppHooks gAppHooks;

extern unsigned char gToolWaiting;  /* set while a tool waits for its next event (gTrackingWait) */

/* The event wait of the tools: gToolWaiting follows the tracking flag (set while a tool waits
   for its next event, cleared by the next wait that is not a tool's), then the toolbox waits. */
Boolean waitEvent(EventMask mask, EventRecord *event, uint32_t sleep, RgnHandle mouseRgn,
                  short tracking);

#endif
