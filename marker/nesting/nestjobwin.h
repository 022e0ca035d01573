/*
 * nestjobwin.h: what the job queue asks of the job list window: making and showing it, a row
 * per job, redraw marks, and removing jobs by row, by job or by marker.
 *
 * The window itself (its list, drawing, buttons and mouse) is not built yet: until it is, no
 * job window ever exists, so creating and showing it answer 0, the row and redraw calls only
 * count themselves (gJobWindowCalls) and a job's row is never listed. Removing jobs is whole:
 * a job whose marker is busy is never removed (the alert beep sounds), a removal asks with
 * alert 508 when asked to, refreshes the marker window's status box and frees the job.
 *
 * Owns gJobWindowCalls and these routines.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTJOBWIN_H
#define VESTAMO_MARKER_NESTING_NESTJOBWIN_H

#include <stdint.h>

struct MrkDoc;
struct NestJobRec;

enum { kRemoveJobAlertId = 508 };   /* ^0 the job's file name: 1 keep, 2 remove */

/* Calls the window would have taken, for tests: shows, rows added, redraw marks. */
struct JobWindowCalls {
  int32_t shows, rows, invals, runningRowInvals;
};
extern JobWindowCalls gJobWindowCalls;

bool jobWindowOpen(void);
/* 1 when the window exists afterwards. */
uint8_t createJobWindow(uint8_t show);
uint8_t showJobWindow(uint8_t show);
void addJobRow(NestJobRec *job);
void invalJobWindow(void);
void invalRunningJobRow(void);
/* The rows of the window made again from the job list. */
void relistJobRows(void);

/* The job at row index (0 the head): nothing when none; a busy marker's job beeps and stays;
   with ask, alert 508 decides. */
void removeJobAt(int32_t index, uint8_t ask);
void removeNestJob(NestJobRec *job);
/* Every job of the marker, until one of them belongs to a busy run (then a beep). */
void removeJobsOfMarker(MrkDoc **doc);
/* The job at index from moved so that it stands at index to (0 the head); nothing when either
   index is outside the list or they are equal. */
void moveJobInList(int32_t from, int32_t to);

#endif
