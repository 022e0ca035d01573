/*
 * mrkevents.h: the marker's steps of the shared event loop (shell/app/eventloop.h), its idle
 * work and its two ways to end.
 *
 * Each turn of the loop first lets the other threads run and, after the event, activates or
 * deactivates the front marker window on a resume or suspend (the shared handling knows only
 * pattern windows) and hands the same event to the nesting job poller. Idle work reports a
 * failed allocation once (error 43 of list 1000, however many failed since the last null
 * event) and, for a marker window in front, updates its cursor read-out, blinks the caret of a
 * value being typed, and saves its marker automatically once more than
 * gAutoSaveSeconds have passed since its last save, it has changed, and no nesting job works on
 * it or waits for it. Quitting asks the nesting driver first, then closes every marker window
 * (each changed one may ask to be saved); the fatal quit closes them too and then always ends
 * the program, even when a save question was cancelled, since its callers cannot go on.
 *
 * Owns the times of the markers' last saves as the idle work keeps them.
 */
#ifndef VESTAMO_MARKER_APP_SHELL_MRKEVENTS_H
#define VESTAMO_MARKER_APP_SHELL_MRKEVENTS_H

#include <stdint.h>

#include "platform/toolbox/events.h"

struct MrkDoc;

enum { kMrkErrMemFailed = 43 };  /* error list 1000: memory ran out */

void mrkBeginTurn(void);
void mrkEndTurn(const EventRecord *event);
void mrkIdleWork(void);
int mrkMayQuit(void);
int mrkCloseForQuit(void);
void mrkAfterQuit(void);
/* At a termination request: every changed marker with a file (and not being nested) written
   into its autosave file, an untitled one kept for the next start (keepUntitledMarker),
   nothing asked. */
void mrkKeepForTermination(void);
/* Closes every marker window, then ends the program with exit code 1. */
int doFatalQuit(void);
/* The nesting thread's priority raised to the highest normal one: the toolbox's threads are
   cooperative and share one host thread, so there is no priority to change; answers 1. */
int raiseThreadPriority(void);

/* The time of the marker's last save in seconds of the clock: when none was noted, now (noted),
   so that a marker first seen waits a whole interval. */
uint32_t markerSaveTime(MrkDoc **doc);
void noteMarkerSaved(MrkDoc **doc, uint32_t secs);

#endif
