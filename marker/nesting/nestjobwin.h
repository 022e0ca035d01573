/*
 * nestjobwin.h: the job list window: the nesting queue, one row per job (nestjobrows.h) under a
 * header line, four picture buttons above it (pause the queue, run it, remove the selected
 * job, open its marker), the list with one selectable row, rows dragged to reorder the queue,
 * and the keys Return/Enter (open), Delete/Clear (remove) and the up and down arrows.
 *
 * There is at most one such window. It is one of the marker's own windows (a MrkWindowRec of
 * kind 5); the marker shell routes its update, mouse-down, mouse-up, grow and close to it
 * (gMrkJobWindowHooks, installed by installJobWindow) and its keys (gMrkKeyHooks.nestJobKey).
 * Closing it keeps the jobs; the rows are made again from the queue when it opens.
 *
 * The rows mirror gNestJobs by index: row i is the i-th job. A row is added when a job is
 * queued while the window is open, or at the next drawing for jobs queued while it was closed;
 * it goes with its job. A job's `listed` byte is 1 while it has a row.
 *
 * Layout (window coordinates): the button band above y = 61 in grey (0xDDDD), buttons of
 * 32 x 32 at x = 5, 42, 79 and 116, y = 5; the header at x = 4 on the base line 55; lines at
 * y = 58 and 60; the list from y = 61 down and from x = 0 to 15 pixels short of the right edge,
 * where its scroll bar stands; 15-pixel rows.
 *
 * A button shows its enabled picture while it can act and its dimmed one otherwise, and acts on
 * the mouse-up over it only while enabled (a dimmed button does nothing): pause while the queue
 * runs and there are jobs; run while it does not, there are jobs and one waits or runs; remove
 * and open while a row is selected.
 *
 * Removing a job whose run exists only beeps; a removal asks with alert 508 unless the option
 * key is held, and the last job removed stops the queue.
 *
 * Owns gNestJobWindow, gJobList, gJobRowCount, gJobListRect and these routines.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTJOBWIN_H
#define VESTAMO_MARKER_NESTING_NESTJOBWIN_H

#include <stdint.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/lists.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;
struct NestJobRec;

enum {
  kRemoveJobAlertId = 508,     /* ^0 the job's file name: 1 keep, 2 remove */
  kJobWindowWidth = 650,
  kJobWindowHeight = 286,
  kJobBandBottom = 61,         /* the list starts here */
  kJobHeaderBase = 55,
  kJobRowHeight = 15,
  kJobBarWidth = 15,
  kJobButtonSize = 32,
  kJobButtonsHeight = 38,      /* what invalJobButtons marks */
  kJobFirstPicture = 510       /* button b: 510 + 3b enabled, + 1 dimmed, + 2 pressed */
};

/* The buttons, left to right. */
enum { kJobPauseButton = 0, kJobRunButton = 1, kJobRemoveButton = 2, kJobOpenButton = 3, kJobButtonCount = 4 };

/* Key codes the window acts on (bits 8 to 15 of the key event's message). */
enum {
  kJobKeyReturn = 36, kJobKeyEnter = 76, kJobKeyDelete = 51, kJobKeyClear = 71,
  kJobKeyDown = 125, kJobKeyUp = 126
};

extern WindowPtr gNestJobWindow;   /* nil while closed */
extern ListHandle gJobList;
extern int32_t gJobRowCount;
extern Rect gJobListRect;

bool jobWindowOpen(void);
/* Brings an open window to the front and shows it (1); else creates it. */
uint8_t showJobWindow(uint8_t show);
/* 1 when the window exists afterwards; 0 when memory ran out (allocFailed). With show, it is
   drawn whole, brought to the front and shown; otherwise it stays hidden. */
uint8_t createJobWindow(uint8_t show);
void updateJobWindow(void);
void drawJobWindow(void);
void addJobRow(NestJobRec *job);
/* The rows made again from the job list (after jobs left it in a body). */
void relistJobRows(void);

/* From the marker shell while the window is the job window. */
void jobWindowMouseDown(WindowPtr window, const EventRecord *event);
void jobWindowMouseUp(WindowPtr window, const EventRecord *event);
void jobWindowKey(const EventRecord *event);
void resizeJobWindow(void);

/* The selected row's job: asks unless the event holds the option key; the last job gone stops
   the queue, otherwise the row at the same place is selected again. */
void removeSelectedJob(const EventRecord *event);
/* The job at row index (0 the head): nothing when none; a busy marker's job beeps and stays;
   with ask, alert 508 decides. */
void removeJobAt(int32_t index, uint8_t ask);
void removeNestJob(NestJobRec *job);
/* Every job of the marker, until one of them belongs to a busy run (then a beep). */
void removeJobsOfMarker(MrkDoc **doc);
/* The selected job's marker window in front, opened from its file when it was closed. */
void openSelectedJobMarker(void);
/* The job at index from moved so that it stands at index to (0 the head); nothing when either
   index is outside the list or they are equal. */
void moveJobInList(int32_t from, int32_t to);

/* The selected row, -1 when none. */
int32_t selectedJobRow(void);
/* 1 when the button would act now. */
uint8_t jobButtonEnabled(int32_t button);
/* The button's rectangle in window coordinates. */
Rect jobButtonRect(int32_t button);

/* ---- Redraw marks; nothing while the window is closed ---- */
void invalJobWindow(void);
void invalJobButtons(void);
void invalJobRow(int32_t row, ListHandle list, WindowPtr window);
/* The first running job's row, only while the queue runs. */
void invalRunningJobRow(void);

/* The window's close: the list freed, every job unlisted; the jobs stay queued. */
void disposeJobList(void);
/* The window closed as its close box closes it (nothing when it is not open). */
void closeJobWindow(void);

/* The window's routines put into the marker shell's hooks. */
void installJobWindow(void);

#endif
