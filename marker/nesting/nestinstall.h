/*
 * nestinstall.h: the automatic-nesting queue put into the marker program at start-up: the
 * poller and the thread yield of the event loop, the quit, close and busy guards, the queued
 * state the windows show, the job list's removal by marker, and the commands of the
 * automatic-marker menu (queue and run, add to the queue, queue all, clear the list, stop the
 * queue, discard the saved versions, the settings dialog).
 *
 * Owns installNestJobs and the menu's command routine.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTINSTALL_H
#define VESTAMO_MARKER_NESTING_NESTINSTALL_H

#include <stdint.h>

void installNestJobs(void);
/* The menu's command by name: nonzero when the marker changed; other names go on to the
   routine installed before. */
long runNestMenuCommand(const char *zName, int32_t arg);

#endif
