/*
 * nestjobs.h: the automatic-nesting job list of marker: one NestJobRec per queued marker, in
 * queue order, the states a job passes through, the lookups the menus, windows and the worker
 * use, and the small steps that move the queue on: starting the next queued job (reopening its
 * marker from its file when its window was closed), recording the end of a run, repairing a
 * job whose run vanished, the overdue check and the guide lines at the ends of sections.
 *
 * One run exists at a time: the queue starts a job only while no marker is busy. A marker is
 * busy (MrkDoc.busy) exactly while the request of its run exists; the job's end is recorded by
 * the worker (finishNestJob, failNestJob) and finished on the main thread by the poller
 * (nestqueue.h), which frees the request and clears the busy byte.
 *
 * A job also keeps the placement its marker had when the run started, so that a run that
 * fails, or keeps no solution, gives that placement back instead of an empty marker.
 *
 * Owns gNestJobs, gNestStopQueueAfterRun, NestJobRec and these routines.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTJOBS_H
#define VESTAMO_MARKER_NESTING_NESTJOBS_H

#include <stdint.h>

#include "patmodel/docfileinfo.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;
struct PlacementSnapshot;

/* Job states. */
enum {
  kJobQueued = 1,
  kJobRunning = 2,
  kJobDone = 3,
  kJobFailed = 4,
  kJobDoneHandled = 5,
  kJobFailedHandled = 6,
  kJobStopped = 8,
  kJobStoppedHandled = 9,
  kJobMarkerMissing = 10
};

struct NestJobRec {
  FileInfo fileInfo;            /* where the marker's file was when it was queued */
  MrkDoc **marker;              /* nil while its window is closed */
  double nestMinYield;          /* the marker's settings when queued */
  int32_t nestTimeMin;
  int32_t nestVersionLimit;
  int32_t nestProductIndex;
  int32_t nestStopYield;
  int32_t state;
  double elapsedMinutes;        /* of the current engine run, paused time excluded */
  uint8_t listed;               /* 1 while the job has a row in the job window */
  double bestMinutes, bestEfficiency, bestLength;
  uint8_t saveFailed;           /* the save after the run failed: the marker stays changed */
  uint8_t illegal;              /* the run ended with an illegal layout, which was not saved */
  PlacementSnapshot *startPlacement;  /* the placement before the run, nil when none */
  NestJobRec *next;
};

extern NestJobRec *gNestJobs;            /* in queue order */
extern uint8_t gNestStopQueueAfterRun;   /* the queue stops when the running job ends */

/* ---- Lookups ---- */
NestJobRec *findJobOfMarker(MrkDoc **doc);
NestJobRec *findQueuedJobOfMarker(MrkDoc **doc);
/* The first job of the marker that is queued or running. */
NestJobRec *findPendingJobOfMarker(MrkDoc **doc);
bool hasPendingJobs(void);               /* a job is queued or running */
NestJobRec *findRunningJob(void);
bool isMarkerNestBusy(MrkDoc **doc);     /* false for nil */
/* The hook forms the marker shell and files call. */
int isMarkerNestBusyHook(MrkDoc **doc);
int hasQueuedJobHook(MrkDoc **doc);

/* ---- The list ---- */
/* A zero-filled job for the current marker (settings and file record copied, state queued)
   appended at the tail; nil (allocFailed) when memory is short. */
NestJobRec *newNestJob(MrkDoc **doc);
/* Unlinks and frees the job (its start placement too); nothing for a job not in the list. */
void unlinkNestJob(NestJobRec *job);

/* ---- Queue steps ---- */
/* One step: starts the next queued job when nothing runs and the queue runs, or repairs a run
   that vanished. 1 when it tried to start a job. */
int advanceNestQueue(void);
void startNextNestJob(void);
bool isNestRunAlive(void);
int repairOrphanedJobs(void);
void checkJobOverdue(NestJobRec *job);
/* The end of the marker's run, recorded in its job (worker thread, inside the critical region).
   A run that kept no solution is recorded as failed. */
void finishNestJob(MrkDoc **doc);
void failNestJob(MrkDoc **doc, int32_t err);
/* Reopens the job's marker from its file record: its window, or nil. */
WindowPtr openJobMarker(NestJobRec *job);
/* Guide lines at the ends of the sections but the last, when the marker marks them. */
void addSectionGuideLines(MrkDoc **doc);

#endif
