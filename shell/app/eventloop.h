/*
 * eventloop.h: the event loop of design, the dispatch of each event, idle work and quit.
 *
 * The loop turns until doQuit sets gQuitting, waiting for events with the sleep time (0 ticks in
 * the foreground, 120 in the background) when the layer has the waiting call, else polling.
 * Null and mouse-moved events do the idle work: the digitizer, the tool cursor, the read-outs
 * and carets of the front pattern window, and its automatic save once more than
 * gAutosaveInterval seconds have passed since the last one. Open commands handed over by a
 * later start are taken between events. When no more input can come (a headless run whose
 * script has ended) the frame is closed as the user would close it; should the program still
 * run after that, the loop ends, since nothing can reach it any more.
 *
 * The program's own steps (the start and end of each turn, idle work past the cursor, what
 * quitting asks and closes, the fatal quit) come through gAppHooks (apphooks.h), whose defaults
 * are design's, as described above.
 *
 * Owns gQuitting, gSleepTicks and gInBackground.
 */
#ifndef VESTAMO_SHELL_APP_EVENTLOOP_H
#define VESTAMO_SHELL_APP_EVENTLOOP_H

#include <stdint.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"

extern unsigned char gQuitting;      /* set by doQuit; the loop ends after the current event */
extern uint32_t gSleepTicks;         /* sleep of the waiting call: 0 foreground, 120 background */
extern unsigned char gInBackground;  /* the program is not the front one */

void eventLoop(void);
void dispatchEvent(struct EventRecord *event);
/* A menu choice of the event script (platform/display): made as a click in the menu bar would
   make it, through gMenuHooks; a dimmed item chooses nothing. */
void doScriptMenuChoice(void);
void doMouseDown(struct EventRecord *event);
void doMouseUp(struct EventRecord *event);
void doContentClick(WindowPtr window, struct EventRecord *event);
void doOSEvent(struct EventRecord *event);
void doIdle(void);

int doQuit(void);     /* 1 when the program is quitting, 0 when it was refused or cancelled */
/* The quit of a termination request: nothing is asked and nothing closed; the changed
   documents are kept in their autosave files (gAppHooks.keepForTermination), so that the next
   open offers them back, then the loop ends as after doQuit. */
void quitForTermination(void);
int fatalQuit(void);  /* the program's fatal quit (gAppHooks.fatalQuit) */

/* design's steps, the defaults of gAppHooks: the front pattern window's idle work; closing the
   pattern windows, the garment and the scrap (0 when the user cancelled); the preferences and
   the image library after quit; and the fatal quit, 0 when the user cancelled, else the end
   with exit code 1. At a termination request every changed pattern document with a file is
   written into its autosave file, and an untitled one kept for the next start (autosave.h). */
void idlePatternWindow(void);
int closeDesignDocuments(void);
void keepDesignDocuments(void);
void afterDesignQuit(void);
int fatalDesignQuit(void);

/* The automatic save is due: more than interval seconds (an unsigned comparison) lie between
   the last save and now; never with an interval of 0 or less. */
int autosaveDue(uint32_t nowSecs, uint32_t lastSecs, int32_t interval);

#endif
