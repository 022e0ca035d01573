/*
 * nestjobs.cpp: the job list, its lookups and the queue steps (nestjobs.h).
 */
#include "marker/nesting/nestjobs.h"

#include "marker/app/commands/mrkselect.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/model/guidelines.h"
#include "marker/model/mrkdoc.h"
#include "marker/nesting/altlist.h"
#include "marker/nesting/altwidth.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestjobwin.h"
#include "marker/nesting/nestprefs.h"
#include "marker/nesting/nestqueue.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsections.h"
#include "marker/nesting/nestshow.h"
#include "marker/nesting/nestsnapshot.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tbthreads.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "storage/files/fileinfo.h"

// Keeps the list of jobs and moves them from queued through running to an end state.
// advanceNestQueue is the repeated step: while no marker is nesting it lets startNextNestJob take
// the first queued job, otherwise it checks that the run is still alive and repairs the list if
// not. The end of a run arrives through finishNestJob or failNestJob, which write the result to
// both the marker's run record and its pending job, then switch the queue off when nothing is
// left. Job state and the marker's busy byte have to be read together, since a finished job stays
// busy until its request has been cleaned up.
NestJobRec *gNestJobs = nullptr;
uint8_t gNestStopQueueAfterRun = 0;

/* ---------------------------------------------------------------- lookups */

NestJobRec *findJobOfMarker(MrkDoc **doc) {
  for (NestJobRec *j = gNestJobs; j; j = j->next)
    if (j->marker == doc) return j;
  return nullptr;
}

NestJobRec *findQueuedJobOfMarker(MrkDoc **doc) {
  NestJobRec *j = findJobOfMarker(doc);
  return j && j->state == kJobQueued ? j : nullptr;
}

bool hasPendingJobs(void) {
  for (NestJobRec *j = gNestJobs; j; j = j->next)
    if (j->state == kJobQueued || j->state == kJobRunning) return true;
  return false;
}

NestJobRec *findRunningJob(void) {
  for (NestJobRec *j = gNestJobs; j; j = j->next)
    if (j->state == kJobRunning) return j;
  return nullptr;
}

bool isMarkerNestBusy(MrkDoc **doc) { return doc && (*doc)->busy; }

int isMarkerNestBusyHook(MrkDoc **doc) { return isMarkerNestBusy(doc) ? 1 : 0; }

int hasQueuedJobHook(MrkDoc **doc) { return doc && findQueuedJobOfMarker(doc) ? 1 : 0; }

/* ---------------------------------------------------------------- the list */

NestJobRec *newNestJob(MrkDoc **doc) {
  if (!doc) return nullptr;
  // The zero fill matters: next must be nil at the tail, and a best efficiency of 0 is read by the
  // job rows as no result yet.
  NestJobRec *job = (NestJobRec *)NewPtrClear((Size)sizeof(NestJobRec));
  if (allocFailed(job)) return nullptr;
  MrkDoc *d = *doc;
  job->marker = doc;
  // These are copies, so the job's row and checkJobOverdue keep using the values from queueing
  // time even if the marker's settings change.
  job->nestTimeMin = nestTimeMin(d);
  job->nestMinYield = nestMinYield(d);
  job->nestVersionLimit = nestVersionLimit(d);
  job->nestProductIndex = nestProductIndex(d);
  job->nestStopYield = nestStopYield(d);
  job->state = kJobQueued;
  if (d->patDoc) copyFileInfo((*d->patDoc)->fileInfo, &job->fileInfo);
  /* An untitled marker is listed by its window's title. */
  if (job->fileInfo.name[0] == 0)
    if (WindowPtr w = findMarkerWindow(doc)) GetWTitle(w, job->fileInfo.name);
  // Walking the links rather than the records lets an empty list and a filled one be handled
  // alike.
  NestJobRec **tail = &gNestJobs;
  while (*tail) tail = &(*tail)->next;
  *tail = job;
  return job;
}

void unlinkNestJob(NestJobRec *job) {
  for (NestJobRec **at = &gNestJobs; *at; at = &(*at)->next)
    if (*at == job) {
      *at = job->next;
      // The snapshot belongs to the job and goes with it; the caller's pointer is dead after this
      // call.
      freePlacementSnapshot(job->startPlacement);
      DisposePtr((Ptr)job);
      return;
    }
}

/* ---------------------------------------------------------------- queue steps */

int advanceNestQueue(void) {
  if (!gNestJobs) return 0;
  if (!anyMarkerNesting()) {
    // With the queue switched off, queued jobs simply stay in the list.
    if (!gNestQueueRunning) return 0;
    startNextNestJob();
    return 1;
  }
  // Without this repair a marker whose worker vanished would stay busy and hold up the jobs behind
  // it.
  if (!isNestRunAlive()) repairOrphanedJobs();
  return 0;
}

bool isNestRunAlive(void) {
  for (NestRequest *r = gNestRequests; r; r = r->next) {
    ThreadState st;
    /* A request whose worker has not recorded itself yet has no thread to ask about. */
    if (r->threadId > 0 && GetThreadState((ThreadID)r->threadId, &st) == noErr) return true;
  }
  // The worker may be gone while its result still waits for the poller. Such a marker counts as
  // alive, so that repairOrphanedJobs does not step in before the poller has finished the job.
  for (NestJobRec *j = gNestJobs; j; j = j->next)
    if (isMarkerNestBusy(j->marker) &&
        (j->state == kJobDone || j->state == kJobFailed || j->state == kJobStopped))
      return true;
  return false;
}

int repairOrphanedJobs(void) {
  int changed = 0;
  for (NestJobRec *j = gNestJobs; j; j = j->next) {
    const bool busy = isMarkerNestBusy(j->marker);
    if (j->state == kJobRunning) {
      // A busy marker still has a request to free, so its job becomes kJobFailed and is left to
      // the poller; without one nothing remains to be done and the job goes straight to the
      // handled state.
      j->state = busy ? kJobFailed : kJobFailedHandled;
      changed = 1;
    }
    // A job just set to kJobFailed above does not match, so its busy byte stays for the poller.
    // The states listed here expect no further handling, and a busy byte left with them would
    // never be cleared by it.
    if (busy && (j->state == kJobQueued || j->state == kJobDoneHandled ||
                 j->state == kJobFailedHandled || j->state == kJobStoppedHandled)) {
      (*j->marker)->busy = 0;
      changed = 1;
    }
  }
  return changed;
}

/* The queue stops when nothing waits or runs any more. */
static void stopQueueWhenIdle(void) {
  if (!hasPendingJobs()) gNestQueueRunning = 0;
}

void startNextNestJob(void) {
  NestJobRec *job = gNestJobs;
  while (job && job->state != kJobQueued) job = job->next;
  if (!job) return;
  WindowPtr w = nullptr;
  if (!job->marker) {
    // The queue runs unattended, so alerts are held back while the file is opened; the count must
    // be lowered again before any return.
    gQuietAlerts++;
    w = openJobMarker(job);
    gQuietAlerts--;
    if (!w) {
      // This state is neither queued nor running, so the next step passes over the job and tries
      // the one after it.
      job->state = kJobMarkerMissing;
      stopQueueWhenIdle();
      invalJobWindow();
      return;
    }
    // The queue opened this window itself, so it is marked to be closed after the run.
    if (NestRunRec *run = nestRunRec(job->marker)) run->closeWhenDone = 1;
  } else {
    w = findMarkerWindow(job->marker);
  }
  if (isAltWidthMarker(job->marker)) ensureMasterMarkerOpen(job->marker);
  // A job is started only with its window in front. Otherwise the window is just brought forward
  // below and the job stays queued, so that a later step finds it in front and starts it.
  if (w && w == FrontWindow()) {
    if (startNestJob(job->marker)) {
      /* A run that ended within its first yield has recorded its end already. */
      if (job->state == kJobQueued) job->state = kJobRunning;
    } else if (job->state == kJobQueued || job->state == kJobRunning) {
      // The state test keeps an end that was already recorded during the start from being
      // overwritten.
      job->state = kJobFailed;
    }
    invalJobWindow();
    return;
  }
  if (w) {
    ShowWindow(w);
    SelectWindow(w);
  } else {
    /* The job's marker has no window any more: it cannot run. */
    job->state = kJobFailed;
    stopQueueWhenIdle();
    invalJobWindow();
  }
}

void checkJobOverdue(NestJobRec *job) {
  if (!job || job->state != kJobRunning || !job->marker) return;
  NestMarkerRec *m = nestMarkerRec(job->marker);
  if (!m || m->sectionCount <= 0) return;
  // The job's time is shared evenly among the sections, with two minutes of grace: 30 minutes over
  // 3 sections allow 12 minutes for one engine run. The casts keep the fraction, and the test
  // above rules out a division by zero.
  const double limit = (double)job->nestTimeMin / (double)m->sectionCount + 2.0;
  if (job->elapsedMinutes > limit) gNestTimeUp = 1;
}

NestJobRec *findPendingJobOfMarker(MrkDoc **doc) {
  for (NestJobRec *j = gNestJobs; j; j = j->next)
    if (j->marker == doc && (j->state == kJobQueued || j->state == kJobRunning)) return j;
  return nullptr;
}

void finishNestJob(MrkDoc **doc) {
  const bool stopped = gNestEndAsStopped != 0;
  /* A run that kept no solution has nothing to show: it ends as failed, so that the placement
     it started from comes back and nothing is saved. */
  const bool kept = doc && (*doc)->versionCount > 0;
  if (NestRunRec *r = nestRunRec(doc)) {
    // Having no solution outranks a stop: a run stopped before its first version ends as failed.
    r->jobState = !kept ? kNestJobFailed : stopped || gNestStopAll ? kNestJobStopped : kNestJobDone;
    r->jobError = 0;
  }
  // The state must change before hasPendingJobs is asked below, or this job would still count as
  // running and keep the queue on.
  if (NestJobRec *job = findPendingJobOfMarker(doc)) {
    job->state = !kept ? kJobFailed : stopped ? kJobStopped : kJobDone;
    if (isAltWidthMarker(doc)) {
      recordAltWidthResult(doc);
      if (NestRunRec *r = nestRunRec(doc)) r->closeWhenDone = 1;
    }
    if (kept) addSectionGuideLines(doc);
  }
  // The request to stop after this run is used up here, so it does not carry over to the next
  // start of the queue. Jobs still queued remain in the list.
  if (!hasPendingJobs() || gNestStopQueueAfterRun) {
    gNestQueueRunning = 0;
    gNestStopQueueAfterRun = 0;
  }
  invalJobWindow();
}

void failNestJob(MrkDoc **doc, int32_t err) {
  if (NestRunRec *r = nestRunRec(doc)) {
    r->jobState = kNestJobFailed;
    r->jobError = err;
  }
  // The error number is kept in the run record only; the job just turns failed, and the queue goes
  // on if others wait.
  if (NestJobRec *job = findPendingJobOfMarker(doc)) job->state = kJobFailed;
  stopQueueWhenIdle();
  invalJobWindow();
}

WindowPtr openJobMarker(NestJobRec *job) {
  if (!job) return nullptr;
  Str255 name;
  short vol = 0;
  long dirID = 0;
  resolveFileInfoDir(job->fileInfo, name, &vol, &dirID);
  // The opening routine gets a copy, so the job's record stays as it was queued.
  FileInfo info = job->fileInfo;
  if (!openMarkerDoc(name, vol, dirID, &info)) return nullptr;
  // Relies on openMarkerDoc having made the opened marker the current one.
  job->marker = gCurMarker;
  WindowPtr w = findMarkerWindow(gCurMarker);
  if (w) {
    ShowWindow(w);
    SelectWindow(w);
  }
  InitCursor();
  return w;
}

void addSectionGuideLines(MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  // A single section has no inner boundary to mark.
  if (!m || nestSectionMarks(*doc) == 0 || m->sectionCount < 2) return;
  for (int32_t k = 0; k < m->sectionCount - 1; k++) {
    NestSectionSlot *slot = nestSectionSlot(doc, k);
    if (!slot || !slot->version) continue;
    const double mm = nestVersionLength(slot->version, slot->count);
    // The gap is in centimetres and is brought to millimetres before it is added; the sum is then
    // placed at 5 units per centimetre. A length of 2000 mm with a gap of 1 gives 5 * 2010 / 10 =
    // 1005.
    const double position = 5.0 * (mm + nestSectionGap(*doc) * 10.0) / 10.0;
    GuideLineRec **line = newGuideLine(DPoint{position, 0.0}, 0);
    // When memory runs short, the lines added for earlier sections stay.
    if (!line) return;
    (*line)->flags = (uint8_t)(((*line)->flags | kGuideRemovedTogether) & ~kGuideSelected);
    addGuideLine(line, doc);
  }
}
