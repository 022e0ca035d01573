/*
 * nestjobstop.h: ending nesting work before it finishes by itself, and the guards other
 * commands call when nesting results would be lost: stopping one running job, stopping the
 * queue (alert 511), clearing the job list from the menu (alert 507) or when quitting (alert
 * 503's question there is the same three choices, so it uses alert 507 with message 46), the
 * question before a marker window with a job closes (alert 506), discarding a marker's saved
 * versions (questions 20 and 21), and a job handed over to a new marker handle.
 *
 * A marker that is busy always has its job in the list: clearing the list stops a running job
 * before it removes it. The alerts run while the worker waits: the alert filters never yield.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTJOBSTOP_H
#define VESTAMO_MARKER_NESTING_NESTJOBSTOP_H

#include <stdint.h>

#include "platform/toolbox/windows.h"

struct MrkDoc;
struct NestJobRec;

enum {
  kNestCloseAlertId = 506,      /* ^0 the window's title: 1 keep open, 2 stop and close */
  kNestClearAlertId = 507,      /* ^0 the message: 1 remove all, 2 cancel, 3 keep pending */
  kNestStopQueueAlertId = 513,  /* 1 stop now, 2 cancel, 3 after the running job */
  kNestMsgClearJobs = 44,
  kNestMsgQuitWithJobs = 46,
  kNestAskDiscardVersions = 20,
  kNestAskDiscardVersionsCmd = 21
};

/* Stops the job's run (waiting on the worker until it recorded its end) and ends it. */
void stopNestJob(NestJobRec *job);
/* Menu item 11: 0 when nothing runs or the user cancelled, else 1. */
int32_t stopQueueCmd(void);
/* Menu item 10 (quitting 0) and Quit (quitting 1): 0 when the user cancelled. */
int32_t clearNestJobs(uint8_t quitting);
/* Before a marker window closes: 1 lets the close go on. */
int32_t confirmCloseNestingMarker(WindowPtr window);
/* The same by marker, the form the file commands call. */
int confirmCloseWithJobs(MrkDoc **doc);
/* Before a command that invalidates the saved versions: 1 to go on, 0 to cancel. */
int32_t confirmDiscardVersions(MrkDoc **doc);
/* Menu item 17. */
void discardVersionsCmd(void);
/* The jobs of oldDoc refer to newDoc from now on (a marker rebuilt into a new document keeps
   its place in the queue); the placement a job kept from the old document is let go, since it
   names the old document's piece entries. */
void retargetNestJob(MrkDoc **oldDoc, MrkDoc **newDoc);
/* The same hand-over, under the name the command that replaces a marker's handle uses. */
void moveJobToMarker(MrkDoc **oldDoc, MrkDoc **newDoc);

#endif
