/*
 * nestqueue.cpp: queueing, starting a run and the poller (nestqueue.h).
 */
#include "marker/nesting/nestqueue.h"

#include "marker/app/commands/mrkselect.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/edit/mrkundo.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/palette/mrkframe.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/model/guidelines.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestcommand.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestheld.h"
#include "marker/nesting/nestjobs.h"
#include "marker/nesting/nestjobwin.h"
#include "marker/nesting/nestpolygons.h"
#include "marker/nesting/nestprefs.h"
#include "marker/nesting/nestqueuecheck.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsections.h"
#include "marker/nesting/nestshow.h"
#include "marker/nesting/nestsnapshot.h"
#include "marker/nesting/nestversions.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/tbthreads.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"

int32_t gNestSeed = -1;

int (*gNestLayoutLegal)(MrkDoc **doc) = markerLayoutLegal;

namespace {

/* The current marker window and marker, put back when the scope ends. */
struct KeepCurrent {
  WindowPtr window = gMarkerWindow;
  MrkDoc **doc = gCurMarker;
  ~KeepCurrent() {
    gMarkerWindow = window;
    gCurMarker = doc;
  }
};

void makeCurrent(WindowPtr w, MrkDoc **doc) {
  gMarkerWindow = w;
  gCurMarker = doc;
}

/* The marker's settings that the worker reads from its run record. */
void copyRunSettings(MrkDoc **doc) {
  NestRunRec *run = nestRunRec(doc);
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!run || !m) return;
  MrkDoc *d = *doc;
  run->timeLimitSetting = nestTimeMin(d);
  run->minYieldSetting = nestMinYield(d);
  run->versionLimitSetting = nestVersionLimit(d);
  run->productIndex = nestProductIndex(d);
  run->stopYieldPct = nestStopYield(d);
  run->multiPassSetting = nestMultiPass(d);
  run->saveWhenDone = nestSaveWhenDone(d);
  m->combiType = nestCombiType(d);
}

/* The marker's section guide lines hidden and removed. */
void removeSectionGuideLines(MrkDoc **doc) {
  hideLinesWithBit6();
  purgeDeletedGuideLines(doc);
}

/* The placement the job started from laid again, or, without one, every piece taken off. */
void resetFailedPlacement(NestJobRec *job, MrkDoc **doc) {
  if (!job->startPlacement || !restorePlacementSnapshot(job->startPlacement, doc)) {
    removeAllPieces(1);
    invalStatusStrip(findMarkerWindow(doc));
  }
  purgeHiddenInstances(doc);
  freePlacementSnapshot(job->startPlacement);
  job->startPlacement = nullptr;
}

/* A job whose run ended, finished on the main thread. */
void finishEndedJob(NestJobRec *job) {
  MrkDoc **doc = job->marker;
  WindowPtr w = findMarkerWindow(doc);
  if (job->state == kJobDone || job->state == kJobStopped) {
    showNewSolutions(nullptr);
    purgeHiddenInstances(doc);
    /* The run placed the pieces anew: until it is saved the marker holds unsaved changes, so
       that neither the close after the job nor the user's close loses them silently. */
    if ((*doc)->patDoc && (*(*doc)->patDoc)->state) (*(*(*doc)->patDoc)->state)->flags |= kMrkStateDirty;
    job->state = job->state == kJobDone ? kJobDoneHandled : kJobStoppedHandled;
    freePlacementSnapshot(job->startPlacement);
    job->startPlacement = nullptr;
    /* Pieces that overlap or leave the fabric are no result to save as the marker. */
    job->illegal = gNestLayoutLegal(doc) ? 0 : 1;
    if (gNestAutoSave && !isMarkerUntitled(doc) && w) {
      long saved = 0;
      if (!job->illegal) {
        gQuietAlerts++;
        saved = saveMarkerCmd(w);
        gQuietAlerts--;
      }
      /* The marker keeps its changed mark and its window, and the job list shows it. */
      job->saveFailed = saved ? 0 : 1;
    }
  } else {
    KeepCurrent keep;
    makeCurrent(w, doc);
    resetFailedPlacement(job, doc);
    /* The run had laid the pieces for the engine: the strip's figures, the palette's counts
       and the pane go back to the placement now held. */
    recheckMarkerStatus(doc);
    if (w) invalMarkerWindow(w);
    job->state = kJobFailedHandled;
    /* A request the engine refused says why: its pieces need a longer marker. */
    if (NestRunRec *run = nestRunRec(doc); run && run->refusal[0]) showNestRefusal(run->refusal);
  }
  ThreadBeginCritical();
  endNestRun(doc);
  invalJobWindow();
  NestRunRec *run = nestRunRec(doc);
  if (w && run && run->closeWhenDone && !isMarkerDirty(doc)) {
    gQuietAlerts++;
    closeMarkerWindow(w);
    gQuietAlerts--;
  }
  ThreadEndCritical();
}

}  // namespace

int32_t queueCurrentMarker(uint8_t startNow) {
  uint8_t wasEmpty = 0;
  if (!checkMarkerForNesting(&wasEmpty, 0)) return 0;
  NestJobRec *job = newNestJob(gCurMarker);
  if (!job) return 0;
  invalStateIndicator(gMarkerWindow);
  if (!startNow) {
    if (jobWindowOpen()) addJobRow(job);
    invalJobWindow();
    showJobWindow(1);
    return 1;
  }
  createJobWindow(0);
  if (jobWindowOpen()) addJobRow(job);
  if (!wasEmpty) {
    invalJobWindow();
    showJobWindow(1);
  }
  gNestQueueRunning = 1;
  return 1;
}

uint8_t queueAllMarkers(void) {
  uint8_t queued = 0;
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    MrkWindowHandle rec = mrkWindowRec(w);
    MrkDoc **doc = windowMarker(w);
    if (!rec || (*rec)->kind != kMrkWinMarker || !doc || findJobOfMarker(doc)) continue;
    KeepCurrent keep;
    makeCurrent(w, doc);
    uint8_t wasEmpty = 0;
    if (checkMarkerForNesting(&wasEmpty, 0)) {
      if (NestJobRec *job = newNestJob(doc)) {
        queued = 1;
        invalStateIndicator(w);
        if (jobWindowOpen()) addJobRow(job);
      }
    }
  }
  if (queued) {
    invalJobWindow();
    showJobWindow(1);
  }
  return queued;
}

int32_t startNestJob(MrkDoc **doc) {
  WindowPtr w = findMarkerWindow(doc);
  if (!w) return 0;
  gNestEndAsStopped = 0;
  gNestStopAtNextSolution = 0;
  gNestStopQueueAfterRun = 0;
  KeepCurrent keep;
  makeCurrent(w, doc);
  layoutMarkerWindow(w);
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m) return 0;
  /* The placement before the run comes back if the run fails or keeps nothing. */
  if (NestJobRec *job = findPendingJobOfMarker(doc)) {
    freePlacementSnapshot(job->startPlacement);
    job->startPlacement = takePlacementSnapshot(doc);
  }
  copyRunSettings(doc);

  releaseMarkerUndo(doc);
  purgeHiddenInstances(doc);
  disposeMarkerVersions(doc, 0);
  releaseHeldMembers(m->heldCount, m->heldMembers, doc);
  m->heldCount = 0;
  m->heldMembers = nullptr;
  int32_t heldCount = 0;
  HeldMemberRec *held = nullptr;
  if (!m->nestKeepGroups) held = holdGroupMembers(&heldCount, doc);
  if (!m->nestKeepPlaced) {
    selectAllPieces(1);
    removeAllPieces(1);
  } else if (!m->nestKeepGroups && heldCount > 0) {
    selectSetAsidePieces(1);
    deleteSelection();
  }
  purgeHiddenInstances(doc);
  clearAllSelection(0);
  clearNestMarks(doc);
  clearMarkerUndo();

  const int32_t n = countSections(0);
  gNestSectionsAtStart = n;
  m->sectionCount = n;
  if (n > 1 && nestCombiType(*doc) == 1) m->sectionCount = 1;
  m->sectionIndex = 1;
  if (nestSectionMarks(*doc) != 0 && m->sectionCount > 1) removeSectionGuideLines(doc);
  invalMarkerWindow(w);

  const int32_t runId = buildNestRequest(nestTimeMin(*doc), nestMinYield(*doc), nestVersionLimit(*doc),
                                         nestProductIndex(*doc), nestStopYield(*doc),
                                         nestCombiType(*doc), heldCount, held, 1);
  if (runId < 0) {
    /* Nothing will run: the pieces taken off for the run come back at once. */
    if (NestJobRec *job = findPendingJobOfMarker(doc)) resetFailedPlacement(job, doc);
    failNestJob(doc, -1);
    invalStateIndicator(w);
    return 0;
  }
  if (gNestSeed >= 0 && !addNestSeed(findNestRequestById(runId), gNestSeed)) {
    disposeNestRequest(runId);
    if (NestJobRec *job = findPendingJobOfMarker(doc)) resetFailedPlacement(job, doc);
    failNestJob(doc, -1);
    return 0;
  }
  if (NestRunRec *run = nestRunRec(doc)) run->passMinutes = 0.0;
  (*doc)->busy = 1;
  (*doc)->newVersionFlag = 0;
  (*doc)->nestThreadId = -1;
  ThreadID t = kNoThreadID;
  if (NewThread(kCooperativeThread, nestThreadEntry, runId, 0, 4, nullptr, &t) != noErr) {
    /* No worker will ever look at the request: it goes now, with nothing left behind. */
    (*doc)->busy = 0;
    disposeNestRequest(runId);
    if (NestJobRec *job = findPendingJobOfMarker(doc)) resetFailedPlacement(job, doc);
    return 0;
  }
  (*doc)->nestThreadId = (int32_t)t;
  invalStateIndicator(w);
  YieldToThread(t);
  return 1;
}

void endNestRun(MrkDoc **doc) {
  if (!doc) return;
  const int32_t runId = findRunIdOfMarker(doc);
  if (runId >= 0) disposeNestRequest(runId);
  (*doc)->busy = 0;
  (*doc)->newVersionFlag = 0;
  (*doc)->nestThreadId = -1;
  invalStateIndicator(findMarkerWindow(doc));
}

void pollNestJobs(const EventRecord *event) {
  if (gCurMarker && anyMarkerNesting()) {
    if ((*gCurMarker)->restartRequest) {
      ThreadBeginCritical();
      gNestStopNow = 0;
      gNestVersionsMarker = gCurMarker;
      showNewSolutions(nullptr);
      runDialogWithProc(kNestVersionsRunDialogId, versionsDialogProc);
      (*gCurMarker)->restartRequest = 0;
      ThreadEndCritical();
    } else {
      NestJobRec *ended = nullptr;
      for (NestJobRec *j = gNestJobs; j; j = j->next) {
        if (!isMarkerNestBusy(j->marker)) continue;
        if (NestRequest *r = findBusyNestRequest()) {
          j->elapsedMinutes = (double)(TickCount() - r->startTicks) / 3600.0 - r->pausedSec / 60.0;
          checkJobOverdue(j);
        }
        if (j->state == kJobDone || j->state == kJobFailed || j->state == kJobStopped) {
          ended = j;
          break;
        }
      }
      if (ended) finishEndedJob(ended);
      else if (showNewSolutions(nullptr)) invalJobWindow();
    }
  }
  if (event && event->what == nullEvent) {
    invalRunningJobRow();
    advanceNestQueue();
  }
  /* The worker runs only while this thread yields, at the start of each turn: while a run goes
     on, or a job waits for a running queue, the next turn comes within a tick instead of when
     input arrives. */
  if (anyMarkerNesting() || (gNestQueueRunning && hasPendingJobs())) tbWakeIn(1);
}
