/*
 * nestqueue.h: queueing markers for automatic nesting, starting a job's run on the nesting
 * worker, and the poller the event loop calls on every turn: it keeps the running job's
 * elapsed minutes (paused time excluded), checks it for overrun, finishes a run that ended
 * (hidden pieces purged, saved when asked, the window closed when the queue opened it for the
 * job), and on a null event lets the queue take its next step.
 *
 * Finishing happens on the main thread only. A run that failed, or kept no solution, gets back
 * the placement its marker had when the job started; it is never saved. A save after the run
 * that fails is recorded in the job and leaves the marker changed and its window open. The
 * layout a run ends with is checked before it is saved: one whose pieces overlap or leave the
 * fabric is recorded in the job as illegal and never saved as the marker.
 *
 * A restart request of the current marker (the space bar or a click on its status box) opens
 * the saved-versions dialog 421 inside the critical region, so the run is held while it is up.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTQUEUE_H
#define VESTAMO_MARKER_NESTING_NESTQUEUE_H

#include <stdint.h>

#include "platform/toolbox/events.h"

struct MrkDoc;
struct NestJobRec;

/* A seed the runs started from now on give the engine (its RANDOM_SEED); -1: none. */
extern int32_t gNestSeed;

/* The check a finished run's layout passes before it is saved: 1 legal, 0 not. The layout
   check of nestcommand.h (markerLayoutLegal) by default. */
extern int (*gNestLayoutLegal)(MrkDoc **doc);

/* Menu items 7 (startNow 1: queue and run) and 8 (add to the queue): 1 when queued. */
int32_t queueCurrentMarker(uint8_t startNow);
/* Menu item 9: every open marker without a job that passes the checks; 1 when one was queued. */
uint8_t queueAllMarkers(void);
/* The run of the marker, whose window must exist: 1 when started. */
int32_t startNestJob(MrkDoc **doc);
/* The poller, with the event the loop just took (what 0 is a null event). */
void pollNestJobs(const EventRecord *event);
/* Frees the marker's request and makes the marker idle. */
void endNestRun(MrkDoc **doc);

#endif
