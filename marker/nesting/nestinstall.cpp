/*
 * nestinstall.cpp: the nesting queue's hooks and menu commands (nestinstall.h).
 */
#include "marker/nesting/nestinstall.h"

#include <string.h>

#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/model/mrkdoc.h"
#include "marker/nesting/altlist.h"
#include "marker/nesting/altwidth.h"
#include "marker/nesting/nestapply.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestjobs.h"
#include "marker/nesting/nestjobstop.h"
#include "marker/nesting/nestjobrows.h"
#include "marker/nesting/nestjobwin.h"
#include "marker/nesting/nestprefs.h"
#include "marker/nesting/nestqueue.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestserver.h"
#include "marker/nesting/nestsettingsdlg.h"
#include "marker/nesting/nestsnapshot.h"
#include "marker/nesting/nestversions.h"
#include "marker/nesting/piecetable.h"
#include "platform/toolbox/tbthreads.h"
#include "services/menubar/cmdtrace.h"

namespace {

long (*gRunBefore)(const char *, int32_t) = nullptr;

void yieldToWorker(void) { YieldToAnyThread(); }
int quitWithJobs(int) { return clearNestJobs(1) ? 1 : 0; }

/* A marker that goes takes its nesting records with it; no job keeps pointing at it. */
void forgetNesting(MrkDoc **doc) {
  for (NestJobRec *j = gNestJobs; j; j = j->next)
    if (j->marker == doc) {
      j->marker = nullptr;
      freePlacementSnapshot(j->startPlacement);
      j->startPlacement = nullptr;
    }
  forgetNestRunRec(doc);
  forgetNestRecords(doc);
}
int jobListEmpty(void) { return gNestJobs ? 0 : 1; }
int jobWaitsOrRuns(void) { return hasPendingJobs() ? 1 : 0; }
/* Stopping the queue needs a job that runs. */
int queueRuns(void) { return findRunningJob() ? 1 : 0; }

}  // namespace

long runNestMenuCommand(const char *zName, int32_t arg) {
  static const struct {
    const char *name;
    long (*run)(void);
  } kCmds[] = {
      {"queueAndStartJob", [] { return (long)queueCurrentMarker(1); }},
      {"queueAndShowJob", [] { return (long)queueCurrentMarker(0); }},
      {"queueFrontMarker", [] { return (long)queueAllMarkers(); }},
      {"confirmQuitNesting", [] { return (long)clearNestJobs(0); }},
      {"stopNestQueue", [] { return (long)stopQueueCmd(); }},
      {"nestSettingsDialog", [] {
         nestSettingsCmd();
         return 0L;
       }},
      {"nestResultsDialog", [] { return (long)browseVersionsCmd(); }},
      /* The dialog marks the marker changed itself when another version was chosen. */
      {"placementVersionsCmd", [] {
         placementVersionsCmd();
         return 0L;
       }},
      {"pieceTableCmd", [] { return (long)pieceTableCmd(); }},
      {"discardSavedVersions", [] {
         discardVersionsCmd();
         return 0L;
       }},
      {"makeAltWidthMarkers", [] { return (long)makeAltWidthMarkersCmd(); }},
      {"showAltList", [] {
         showAltListCmd();
         return 0L;
       }},
      {"sendMarkerToServer", [] { return (long)sendMarkerToServer(gCurMarker, gMarkerWindow); }},
      {"sendAllMarkersToServer", [] { return (long)sendAllMarkersToServer(); }},
      {"showJobWindow", [] { return (long)showJobWindow(1); }},
  };
  /* Edit > Copy with the job list in front copies the list as text. */
  if (strcmp(zName, "copyMarkerPicture") == 0 && gNestJobWindow && FrontWindow() == gNestJobWindow) {
    traceCmd("copyJobListText", 0, 0, 0, arg);
    copyJobListText();
    return 0;
  }
  for (const auto &c : kCmds)
    if (strcmp(zName, c.name) == 0) {
      traceCmd(zName, 0, 0, 0, arg);
      const long r = c.run();
      /* The checks before queueing mark the marker changed themselves; an accepted piece
         table is marked changed by the menu. */
      return strcmp(zName, "pieceTableCmd") == 0 ? r : 0;
    }
  return gRunBefore ? gRunBefore(zName, arg) : 0;
}

void installNestJobs(void) {
  /* A solution's pieces across the fold line are folded as the placement commands fold. */
  gNestFoldPiece = foldNestPiece;
  gForgetMarkerExtras = forgetNesting;
  gMrkAppHooks.pollNestJobs = pollNestJobs;
  gMrkAppHooks.yieldThreads = yieldToWorker;
  gMrkAppHooks.confirmQuitNesting = quitWithJobs;
  gMrkAppHooks.isMarkerBusy = isMarkerNestBusyHook;
  gMrkAppHooks.findQueuedNestJob = hasQueuedJobHook;
  gMrkJobServices.confirmCloseWithJobs = confirmCloseWithJobs;
  gMrkJobServices.removeJobsOfMarker = removeJobsOfMarker;
  gMrkMenuHooks.jobListEmpty = jobListEmpty;
  gMrkMenuHooks.queueFlag = queueRuns;
  gMrkMenuHooks.jobWaitsOrRuns = jobWaitsOrRuns;
  gMrkMenuHooks.serverFolderSet = [] { return gServerFolder[0] ? 1 : 0; };
  gConfirmDiscardVersionsHook = [](MrkDoc **doc) { return (int)confirmDiscardVersions(doc); };
  /* A marker rebuilt from its source files keeps its jobs: they move to the new document
     before the old one goes. */
  gRetargetNestJobHook = retargetNestJob;
  /* While an engine run has shown nothing yet, an update draws the layers as they are instead
     of drawing the whole marker pane anew. */
  gMrkWindowFrameHooks.noRedraw = [] { return (int)gNestHoldRedraw; };
  installJobWindow();
  if (gMrkCmdHooks.run != runNestMenuCommand) {
    gRunBefore = gMrkCmdHooks.run;
    gMrkCmdHooks.run = runNestMenuCommand;
  }
}
