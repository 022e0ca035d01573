/*
 * nestjobs_test.cpp: the nesting job queue on a marker shown in a window of the headless
 * display: queueing, the poller finishing runs of the built engine on the worker (the test
 * clock moved at every turn, nothing sleeps), the states a job passes through with the busy
 * invariant after every turn, runs that fail or keep nothing giving back the placement they
 * started from, stopping a run, clearing the list and the close and quit guards, and the
 * check before queueing.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <unistd.h>

#include <filesystem>
#include <vector>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "drivertest.h"
#include "nestfixture.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/model/guidelines.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placedlists.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestapply.h"
#include "marker/nesting/nestcheck.h"
#include "marker/nesting/nestengine.h"
#include "marker/nesting/nestinstall.h"
#include "marker/nesting/nestjobs.h"
#include "marker/nesting/nestjobstop.h"
#include "marker/nesting/nestjobwin.h"
#include "marker/nesting/nestprefs.h"
#include "marker/nesting/nestqueue.h"
#include "marker/nesting/nestqueuecheck.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsections.h"
#include "marker/nesting/nestshow.h"
#include "marker/nesting/nestsnapshot.h"
#include "marker/nesting/nestversions.h"
#include "platform/display/display.h"
#include "platform/toolbox/files.h"
#include "storage/files/fileinfo.h"
#include "platform/toolbox/tbthreads.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/sound.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"
#include "services/ui/tests/dialogclicks.h"
#include "tools/rescomp/rescomp.h"

namespace {

std::string fileText(const std::filesystem::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/* Where every visible placed piece lies, as text: entry, place and orientation. */
std::string placement(MrkDoc **doc) {
  std::ostringstream out;
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &cur); p;
       p = getNextVisPatInstance(&cur))
    out << (*(*p)->entry)->pieceIndex << "@" << lround((*p)->position.x * 1000) << ","
        << lround((*p)->position.y * 1000) << "/" << (*p)->orientation << " ";
  return out.str();
}

class NestJobs : public NestTest {
 protected:
  void SetUp() override {
    savedHooks = gMrkAppHooks;
    window = showInMarkerWindow(fx.doc);
    ASSERT_NE(window, nullptr);
    gMarkerWindow = window;
    gCurMarker = fx.doc;
    a = fx.entry(0, 50, 100, 2);
    b = fx.entry(1, 40, 60, 2);
    nestTimeMin(*fx.doc) = 1;
    nestMinYield(*fx.doc) = 0.0;
    nestVersionLimit(*fx.doc) = 15;
    nestStopYield(*fx.doc) = 100;
    nestCombiType(*fx.doc) = 1;
    nestSaveWhenDone(*fx.doc) = 0;
    nestMultiPass(*fx.doc) = 0;
    gNestQueueRunning = 0;
    gNestStopNow = gNestStopAll = gNestEndAsStopped = gNestStopAtNextSolution = 0;
    gNestStopQueueAfterRun = gNestTimeUp = 0;
    gQuestionAnswer = 1;
    clearMessageLog();
    clearQuestionLog();
    tbAdvanceTestClock(0);
    installNestEngine();
  }
  void TearDown() override {
    while (gNestJobs) {
      if (gNestJobs->marker) endNestRun(gNestJobs->marker);
      unlinkNestJob(gNestJobs);
    }
    while (gNestRequests) disposeNestRequest(gNestRequests->runId);
    gQuestionAnswer = 0;
    gNestQueueRunning = 1;
    gNestStopNow = gNestStopAll = gNestEndAsStopped = gNestStopAtNextSolution = 0;
    gNestStopQueueAfterRun = gNestTimeUp = 0;
    closeJobWindow();
    setWindowMarker(window, newMarkerDoc());
    disposeMarkerWindow(window);
    gMrkAppHooks = savedHooks;
    forgetNestRunRec(fx.doc);
    gCurMarker = fx.doc;
    NestTest::TearDown();
  }
  /* One turn of the event loop with a null event: the worker runs until its next yield, then
     the poller; the clock moves by step seconds. The busy invariant is checked every turn. */
  void turn(uint32_t step = 20) {
    YieldToAnyThread();
    EventRecord e{};
    e.what = nullEvent;
    pollNestJobs(&e);
    tbAdvanceTestClock(step);
    for (NestJobRec *j = gNestJobs; j; j = j->next) {
      seen.insert(j->state);
      if (!j->marker) continue;
      EXPECT_EQ((*j->marker)->busy != 0, findRunIdOfMarker(j->marker) >= 0) << "state " << j->state;
    }
  }
  /* Turns until no job waits or runs and no marker is busy, at most limit turns. */
  int runQueue(int limit = 400) {
    int n = 0;
    while (n < limit && (hasPendingJobs() || anyMarkerNesting())) {
      turn();
      n++;
    }
    return n;
  }
  void placeBoth() {
    fx.place(a, 10, 10, kOrientNormal);
    fx.place(b, 200, 10, kOrientNormal);
  }

  WindowPtr window = nullptr;
  MrkAppHooks savedHooks{};
  MPieceRec **a = nullptr, **b = nullptr;
  std::set<int32_t> seen;
};

TEST_F(NestJobs, AJobWaitsForTheQueueThenRunsAndIsFinishedByThePoller) {
  ASSERT_EQ(queueCurrentMarker(0), 1);  // add to the queue: the queue stays as it was
  NestJobRec *job = findJobOfMarker(fx.doc);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->state, kJobQueued);
  EXPECT_EQ(findQueuedJobOfMarker(fx.doc), job);
  EXPECT_EQ(gNestQueueRunning, 0);
  for (int k = 0; k < 3; k++) turn();
  EXPECT_EQ(job->state, kJobQueued) << "a stopped queue starts nothing";
  EXPECT_FALSE(isMarkerNestBusy(fx.doc));

  gNestQueueRunning = 1;
  runQueue();
  EXPECT_EQ(job->state, kJobDoneHandled);
  EXPECT_TRUE(seen.count(kJobRunning));
  EXPECT_FALSE(isMarkerNestBusy(fx.doc));
  EXPECT_EQ(findRunIdOfMarker(fx.doc), -1);
  EXPECT_EQ((*fx.doc)->nestThreadId, -1);
  EXPECT_GE((*fx.doc)->versionCount, 1);
  EXPECT_NE(placement(fx.doc), "");
  EXPECT_EQ(gNestQueueRunning, 0) << "the end of the last pending job stops the queue";
  EXPECT_EQ(findRunningJob(), nullptr);
  EXPECT_FALSE(hasPendingJobs());
  EXPECT_EQ(tbCriticalDepth(), 0);
}

/* The queue paused for 60 s during a run (the flag the job window's pause button clears): the
   poller's elapsed minutes leave the pause out, and the run goes on to its own time afterwards. */
TEST_F(NestJobs, ThePollerLeavesAPauseOutOfTheElapsedMinutes) {
  nestTimeMin(*fx.doc) = 30;
  ASSERT_EQ(queueCurrentMarker(1), 1);
  NestJobRec *job = findJobOfMarker(fx.doc);
  ASSERT_NE(job, nullptr);
  for (int k = 0; k < 20 && job->state == kJobQueued; k++) turn(0);
  ASSERT_EQ(job->state, kJobRunning);
  NestRequest *r = findBusyNestRequest();
  ASSERT_NE(r, nullptr);
  gNestQueueRunning = 0;
  turn(0);  // the worker's next poll finds the queue paused
  for (int k = 0; k < 6; k++) turn(10);
  turn(0);  // the worker counts the last ten seconds before it sees the queue run again
  EXPECT_EQ(job->state, kJobRunning) << "a pause holds the run";
  gNestQueueRunning = 1;
  for (int k = 0; k < 3; k++) turn(20);
  turn(0);
  ASSERT_EQ(findBusyNestRequest(), r);
  /* The minutes since the engine run now going started, pauses included. */
  const double total = (double)(TickCount() - r->startTicks) / 3600.0;
  EXPECT_GE(r->pausedSec, 60);
  EXPECT_LE(r->pausedSec, 62);
  EXPECT_NEAR(job->elapsedMinutes, total - r->pausedSec / 60.0, 0.05);
  EXPECT_LT(job->elapsedMinutes, total - 0.95) << "the minute paused is not counted";
  tbAdvanceTestClock(1900);  // past its time: the next poll ends the run
  runQueue();
  EXPECT_EQ(job->state, kJobDoneHandled);
}

/* No worker thread to be had: the job fails at once, its request is freed, the marker is not
   left busy and its placement is the one it had before; the queue goes on. */
TEST_F(NestJobs, AJobWhoseWorkerCannotBeMadeFailsAndLeavesNothingBehind) {
  placeBoth();
  const std::string before = placement(fx.doc);
  ASSERT_EQ(queueCurrentMarker(0), 1);
  NestJobRec *job = findJobOfMarker(fx.doc);
  ASSERT_NE(job, nullptr);
  SelectWindow(window);  // in front of the job list that queueing showed: the job starts now
  gNestQueueRunning = 1;
  tbFailNextThreadCreation();
  turn();
  EXPECT_EQ(job->state, kJobFailed);
  EXPECT_EQ(gNestRequests, nullptr);
  EXPECT_FALSE(isMarkerNestBusy(fx.doc));
  EXPECT_EQ((*fx.doc)->nestThreadId, -1);
  EXPECT_EQ(placement(fx.doc), before);
  EXPECT_EQ(tbCriticalDepth(), 0);
  runQueue();
  EXPECT_FALSE(hasPendingJobs());
}

TEST_F(NestJobs, RunsThatFailOrKeepNothingGiveBackTheirStartPlacement) {
  struct Case {
    const char *what;
    void (*prepare)(MrkDoc **doc);
    int32_t finalState;
  } cases[] = {
      {"every solution below the minimum yield", [](MrkDoc **d) { nestMinYield(*d) = 100.0; },
       kJobFailedHandled},
      {"nothing to nest: the request cannot be built",
       [](MrkDoc **d) {
         for (MPieceRec **e = (*d)->pieces; e; e = (*e)->next) (*e)->requested = 0;
       },
       kJobFailed},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    placeBoth();
    nestMarkerRec(fx.doc)->nestKeepPlaced = 0;
    const std::string before = placement(fx.doc);
    ASSERT_NE(before, "");
    NestJobRec *job = newNestJob(fx.doc);
    ASSERT_NE(job, nullptr);
    c.prepare(fx.doc);
    gNestQueueRunning = 1;
    runQueue();
    EXPECT_EQ(job->state, c.finalState);
    EXPECT_EQ(placement(fx.doc), before);
    EXPECT_FALSE(isMarkerNestBusy(fx.doc));
    EXPECT_EQ(gNestRequests, nullptr);
    /* The next case starts from an empty marker with its counts back. */
    unlinkNestJob(job);
    nestMinYield(*fx.doc) = 0.0;
    MrkCursor cur = nullptr;
    while (PatInstance **p = getFirstVisPatInstance(kOrderLeft, fx.doc, &cur)) {
      removePatInstance(p, fx.doc, 0);
      (*p)->flags |= kInstHidden;
      cur = nullptr;
    }
    for (MPieceRec **e = (*fx.doc)->pieces; e; e = (*e)->next) {
      (*e)->requested = (*e)->total;
      (*e)->remaining = (*e)->total;
    }
  }
}

TEST_F(NestJobs, AFailedRunKeepsThePiecesItWasToKeep) {
  placeBoth();
  nestMarkerRec(fx.doc)->nestKeepPlaced = 1;
  const std::string before = placement(fx.doc);
  NestJobRec *job = newNestJob(fx.doc);
  nestMinYield(*fx.doc) = 100.0;
  gNestQueueRunning = 1;
  runQueue();
  EXPECT_EQ(job->state, kJobFailedHandled);
  EXPECT_EQ(placement(fx.doc), before);
}

TEST_F(NestJobs, AFailedSaveAfterTheRunIsRecordedAndTheMarkerStaysChanged) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("nestsave_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  FSSpec spec;
  const OSErr err = PathToFSSpec((dir / "SAVE.MRK").c_str(), &spec);
  ASSERT_TRUE(err == noErr || err == fnfErr);
  setFileInfo(&(*(*fx.doc)->patDoc)->fileInfo, spec.name, spec.vRefNum, spec.parID);
  ASSERT_FALSE(isMarkerUntitled(fx.doc));
  nestSaveWhenDone(*fx.doc) = 1;
  NestJobRec *job = newNestJob(fx.doc);
  gNestQueueRunning = 1;
  for (int op : {tbFileOpCreate, tbFileOpOpen, tbFileOpWrite}) tbFileFailAfter(op, 1, ioErr, true);
  runQueue();
  for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, 0, false);
  EXPECT_EQ(job->state, kJobDoneHandled);
  EXPECT_EQ(job->saveFailed, 1);
  EXPECT_TRUE(isMarkerDirty(fx.doc)) << "the nested placement is not lost silently";
  EXPECT_NE(placement(fx.doc), "");
  fs::remove_all(dir);
}

/* The layout a run ends with is checked before the save: an illegal one is recorded and never
   written over the marker's file. (A legal one saved: the whole-program runs of --nest.) */
TEST_F(NestJobs, OnlyALegalLayoutIsSavedAfterTheRun) {
  namespace fs = std::filesystem;
  struct Case {
    const char *name;
    int (*legal)(MrkDoc **);
    bool illegal;
  } cases[] = {
      {"legal", [](MrkDoc **) { return 1; }, false},
      {"pieces overlap", [](MrkDoc **) { return 0; }, true},
  };
  const fs::path dir = fs::path(::testing::TempDir()) / ("nestlegal_" + std::to_string(getpid()));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "LEGAL.MRK") << "before";
    FSSpec spec;
    const OSErr err = PathToFSSpec((dir / "LEGAL.MRK").c_str(), &spec);
    ASSERT_TRUE(err == noErr || err == fnfErr);
    setFileInfo(&(*(*fx.doc)->patDoc)->fileInfo, spec.name, spec.vRefNum, spec.parID);
    nestSaveWhenDone(*fx.doc) = 1;
    int (*const check)(MrkDoc **) = gNestLayoutLegal;
    gNestLayoutLegal = c.legal;
    NestJobRec *job = newNestJob(fx.doc);
    gNestQueueRunning = 1;
    runQueue();
    gNestLayoutLegal = check;
    EXPECT_EQ(job->state, kJobDoneHandled);
    EXPECT_EQ(job->illegal, c.illegal ? 1 : 0);
    if (c.illegal) {
      EXPECT_EQ(job->saveFailed, 1);
      EXPECT_EQ(fileText(dir / "LEGAL.MRK"), "before") << "the file keeps what it held";
      EXPECT_TRUE(isMarkerDirty(fx.doc)) << "the unsaved layout is not lost silently";
      EXPECT_NE(placement(fx.doc), "");
    }
    while (gNestJobs) unlinkNestJob(gNestJobs);
  }
  fs::remove_all(dir);
}

TEST_F(NestJobs, AStoppedRunEndsStoppedAndTheQueueGoesOnAsItWas) {
  NestJobRec *job = newNestJob(fx.doc);
  nestTimeMin(*fx.doc) = 30;
  gNestQueueRunning = 1;
  for (int k = 0; k < 400 && !(job->state == kJobRunning && (*fx.doc)->versionCount > 0); k++) turn();
  ASSERT_EQ(job->state, kJobRunning);
  stopNestJob(job);
  EXPECT_EQ(job->state, kJobStopped);
  EXPECT_FALSE(isMarkerNestBusy(fx.doc)) << "the run is ended when the stop returns";
  EXPECT_EQ(gNestQueueRunning, 1) << "a stop through the job puts the queue back as it was";
  EXPECT_EQ(gNestStopQueueAfterRun, 0);
  runQueue();
  EXPECT_EQ(job->state, kJobStopped) << "the poller never sees a stopped run that was ended";
}

TEST_F(NestJobs, TheOverdueCheckAllowsTheSectionsShareAndTwoMinutes) {
  NestJobRec *job = newNestJob(fx.doc);
  job->nestTimeMin = 30;
  struct Case {
    int32_t state, sections;
    double elapsed;
    uint8_t timeUp;
  } cases[] = {
      {kJobRunning, 2, 17.0, 0}, {kJobRunning, 2, 17.01, 1}, {kJobRunning, 1, 31.9, 0},
      {kJobRunning, 0, 1000.0, 0}, {kJobQueued, 2, 40.0, 0},
  };
  for (const Case &c : cases) {
    gNestTimeUp = 0;
    job->state = c.state;
    nestMarkerRec(fx.doc)->sectionCount = c.sections;
    job->elapsedMinutes = c.elapsed;
    checkJobOverdue(job);
    EXPECT_EQ(gNestTimeUp, c.timeUp) << c.sections << " " << c.elapsed;
  }
  nestMarkerRec(fx.doc)->sectionCount = 0;
}

TEST_F(NestJobs, EndsOfRunsAreRecordedInTheirJobsAndRepaired) {
  NestJobRec *job = newNestJob(fx.doc);
  NestJobRec *second = newNestJob(fx.doc);
  EXPECT_EQ(gNestJobs, job);
  EXPECT_EQ(job->next, second);
  EXPECT_EQ(findPendingJobOfMarker(fx.doc), job);
  // A run that kept no version is recorded as failed.
  job->state = kJobRunning;
  finishNestJob(fx.doc);
  EXPECT_EQ(job->state, kJobFailed);
  // Two jobs and a stop of the queue after the run: the queue stops, the second waits.
  job->state = kJobRunning;
  ASSERT_NE(addMarkerVersion(fx.doc, 0), nullptr);
  gNestQueueRunning = 1;
  gNestStopQueueAfterRun = 1;
  gNestEndAsStopped = 1;
  finishNestJob(fx.doc);
  EXPECT_EQ(job->state, kJobStopped);
  EXPECT_EQ(second->state, kJobQueued);
  EXPECT_EQ(gNestQueueRunning, 0);
  EXPECT_EQ(gNestStopQueueAfterRun, 0);
  gNestEndAsStopped = 0;
  // A running job whose thread is gone is repaired: 4 while its marker is busy, else 6.
  job->state = kJobRunning;
  second->state = kJobMarkerMissing;  // a queued job of a busy marker would make it idle
  (*fx.doc)->busy = 1;
  EXPECT_EQ(repairOrphanedJobs(), 1);
  EXPECT_EQ(job->state, kJobFailed);
  EXPECT_EQ((*fx.doc)->busy, 1) << "a failed job keeps its marker busy for the poller";
  job->state = kJobRunning;
  (*fx.doc)->busy = 0;
  EXPECT_EQ(repairOrphanedJobs(), 1);
  EXPECT_EQ(job->state, kJobFailedHandled);
  // A queued job's busy marker is made idle.
  (*fx.doc)->busy = 1;
  job->state = kJobDoneHandled;
  second->state = kJobQueued;
  EXPECT_EQ(repairOrphanedJobs(), 1);
  EXPECT_EQ((*fx.doc)->busy, 0);
  disposeMarkerVersions(fx.doc, 0);
}

TEST_F(NestJobs, SectionEndsGetGuideLinesAfterTheRun) {
  nestSectionMarks(*fx.doc) = 1;
  nestSectionGap(*fx.doc) = 2.0;
  NestMarkerRec *m = nestMarkerRec(fx.doc);
  m->sectionCount = 3;
  const double lengths[] = {400.0, 700.0, 900.0};  // millimetres
  for (int32_t k = 0; k < 3; k++) {
    NestSectionSlot *slot = nestSectionSlot(fx.doc, k);
    ASSERT_NE(slot, nullptr);
    slot->count = 1;
    slot->version = (MrkVersionRec *)NewPtrClear((Size)sizeof(MrkVersionRec));
    ASSERT_EQ(setNestVersionValues(slot->version, 1, 1.0, 80.0, lengths[k]), 1);
  }
  addSectionGuideLines(fx.doc);
  std::set<long> at;
  int marked = 0;
  for (GuideLineRec **g = (*fx.doc)->guides; g; g = (*g)->next)
    if ((*g)->flags & 0x40) {
      marked++;
      EXPECT_FALSE((*g)->flags & kGuideSelected);
      at.insert(lround((*g)->position));
    }
  EXPECT_EQ(marked, 2);
  // 5 x (length in mm + gap 2 cm x 10) / 10, in marker units.
  EXPECT_EQ(at, (std::set<long>{lround(5.0 * (400 + 20) / 10), lround(5.0 * (700 + 20) / 10)}));
  clearSectionSlots(fx.doc);
  m->sectionCount = 0;
}

TEST_F(NestJobs, ClearingAndQuittingAndClosingAskOnlyWhenWorkWouldBeLost) {
  // Quitting with only finished jobs asks nothing and frees them all.
  NestJobRec *done = newNestJob(fx.doc);
  done->state = kJobDoneHandled;
  const long messages = gMessageCount;
  EXPECT_EQ(clearNestJobs(1), 1);
  EXPECT_EQ(gNestJobs, nullptr);
  EXPECT_EQ(gMessageCount, messages);
  // A pending job: the question is asked (unattended it cancels) and nothing changes.
  NestJobRec *queued = newNestJob(fx.doc);
  gNestQueueRunning = 1;
  EXPECT_EQ(clearNestJobs(1), 0);
  EXPECT_EQ(gLastMessage, kNestMsgQuitWithJobs);
  EXPECT_EQ(gNestJobs, queued);
  EXPECT_EQ(gNestQueueRunning, 1);
  // Closing the window of a queued marker asks nothing; the job stays without its marker.
  EXPECT_EQ(confirmCloseNestingMarker(window), 1);
  EXPECT_EQ(queued->marker, nullptr);
  EXPECT_EQ(gNestJobs, queued);
  EXPECT_EQ(findJobOfMarker(fx.doc), nullptr);
  // Handing a job to a new marker handle.
  queued->marker = fx.doc;
  moveJobToMarker(fx.doc, nullptr);
  EXPECT_EQ(queued->marker, nullptr);
  // Nothing runs: stopping the queue does nothing.
  EXPECT_EQ(stopQueueCmd(), 0);
}

/* The answers of the two alerts: "Remove Finished Only" keeps the jobs that wait or run; "Stop
   and Close" ends the run of the closing marker and the queue goes on. */
TEST_F(NestJobs, TheAlertsAnswersKeepPendingJobsOrStopTheClosingMarkersRun) {
  MarkerResources alerts;
  NestJobRec *done = newNestJob(fx.doc);
  done->state = kJobDoneHandled;
  NestJobRec *queued = newNestJob(fx.doc);
  NestJobRec *running = newNestJob(fx.doc);
  running->state = kJobRunning;
  click(kAlrt, kNestClearAlertId, 3);
  EXPECT_EQ(clearNestJobs(0), 1);
  EXPECT_EQ(gLastMessage, kNestMsgClearJobs);
  int n = 0;
  for (NestJobRec *j = gNestJobs; j; j = j->next) {
    EXPECT_TRUE(j == queued || j == running);
    n++;
  }
  EXPECT_EQ(n, 2);
  while (gNestJobs) unlinkNestJob(gNestJobs);

  NestJobRec *job = newNestJob(fx.doc);
  nestTimeMin(*fx.doc) = 30;
  gNestQueueRunning = 1;
  for (int k = 0; k < 400 && !(job->state == kJobRunning && (*fx.doc)->versionCount > 0); k++) turn();
  ASSERT_EQ(job->state, kJobRunning);
  click(kAlrt, kNestCloseAlertId, 2);
  EXPECT_EQ(confirmCloseNestingMarker(window), 1);
  EXPECT_EQ(job->state, kJobStopped);
  EXPECT_FALSE(isMarkerNestBusy(fx.doc));
  EXPECT_EQ(findJobOfMarker(fx.doc), nullptr) << "the job lets go of the closing marker";
  EXPECT_EQ(gNestQueueRunning, 1);
  runQueue();
  EXPECT_FALSE(hasPendingJobs());
}

TEST_F(NestJobs, JobsMoveInTheQueueAndBusyOnesStay) {
  NestJobRec *j[3];
  for (NestJobRec *&x : j) x = newNestJob(fx.doc);
  auto order = [] {
    std::string s;
    for (NestJobRec *x = gNestJobs; x; x = x->next) s += std::to_string(x->nestTimeMin) + " ";
    return s;
  };
  for (int k = 0; k < 3; k++) j[k]->nestTimeMin = k + 1;
  moveJobInList(2, 0);  // the third dragged onto the first row becomes the head
  EXPECT_EQ(order(), "3 1 2 ");
  moveJobInList(0, 2);  // and the first onto the third row becomes third
  EXPECT_EQ(order(), "1 2 3 ");
  moveJobInList(1, 1);
  moveJobInList(0, 3);
  moveJobInList(-1, 0);
  EXPECT_EQ(order(), "1 2 3 ");
  // A busy marker's job is never removed; an idle one is, and so are all of its marker.
  (*fx.doc)->busy = 1;
  removeNestJob(j[0]);
  EXPECT_EQ(gNestJobs, j[0]);
  removeJobsOfMarker(fx.doc);
  EXPECT_EQ(order(), "1 2 3 ");
  (*fx.doc)->busy = 0;
  removeJobsOfMarker(fx.doc);
  EXPECT_EQ(gNestJobs, nullptr);
}

/* A marker rebuilt into a new document: every job of the old handle, finished or queued, follows
   it, the placement a job kept from the old document is let go, and the old document going
   afterwards cuts none of them loose. Other markers' jobs stay where they are. */
TEST_F(NestJobs, JobsOfARebuiltMarkerFollowItToTheNewDocument) {
  KeepDriverHooks kept;
  installNestJobs();
  MrkDoc **rebuilt = newMarkerDoc();
  MrkDoc **other = newMarkerDoc();
  ASSERT_TRUE(rebuilt && other);
  placeBoth();
  NestJobRec *done = newNestJob(fx.doc), *queued = newNestJob(fx.doc), *elsewhere = newNestJob(fx.doc);
  ASSERT_TRUE(done && queued && elsewhere);
  done->state = kJobDoneHandled;
  done->startPlacement = takePlacementSnapshot(fx.doc);
  ASSERT_NE(done->startPlacement, nullptr);
  elsewhere->marker = other;
  retargetNestJob(fx.doc, fx.doc);
  EXPECT_EQ(done->marker, fx.doc) << "a hand-over to the same handle changes nothing";
  EXPECT_NE(done->startPlacement, nullptr);
  gRetargetNestJobHook(fx.doc, rebuilt);
  EXPECT_EQ(done->marker, rebuilt);
  EXPECT_EQ(queued->marker, rebuilt);
  EXPECT_EQ(queued->state, kJobQueued);
  EXPECT_EQ(elsewhere->marker, other);
  EXPECT_EQ(done->startPlacement, nullptr) << "it named the old document's entries";
  EXPECT_EQ(findJobOfMarker(fx.doc), nullptr);
  EXPECT_EQ(findJobOfMarker(rebuilt), done);
  gForgetMarkerExtras(fx.doc);
  EXPECT_EQ(queued->marker, rebuilt) << "the old document going leaves the moved jobs alone";
  while (gNestJobs) unlinkNestJob(gNestJobs);
  disposeMarkerDoc(rebuilt);
  disposeMarkerDoc(other);
}

TEST_F(NestJobs, DiscardingVersionsAsksOnlyWhenThereAreSome) {
  clearQuestionLog();
  EXPECT_EQ(confirmDiscardVersions(fx.doc), 1);
  EXPECT_EQ(gQuestionCount, 0);
  ASSERT_NE(addMarkerVersion(fx.doc, 0), nullptr);
  gQuestionAnswer = 0;
  EXPECT_EQ(confirmDiscardVersions(fx.doc), 0);
  EXPECT_EQ(gLastQuestion, kNestAskDiscardVersions);
  EXPECT_NE((*fx.doc)->versions, nullptr);
  /* The marker's garment and quantity commands ask through the hook the driver installs. */
  KeepDriverHooks kept;
  installNestJobs();
  EXPECT_EQ(gConfirmDiscardVersionsHook(fx.doc), 0);
  EXPECT_NE((*fx.doc)->versions, nullptr);
  gQuestionAnswer = 1;
  EXPECT_EQ(gConfirmDiscardVersionsHook(fx.doc), 1);
  EXPECT_EQ((*fx.doc)->versions, nullptr);
}

/* The check before queueing: each row a marker, the message or question it ends with and the
   change it leaves. */
TEST_F(NestJobs, TheCheckBeforeQueueingRefusesAsksAndPrepares) {
  // Nothing to lay: message 54 before any question.
  for (MPieceRec **e = (*fx.doc)->pieces; e; e = (*e)->next) (*e)->requested = 0;
  (*(*fx.doc)->params)->fabricLayout = kFabricFolded;
  nestMarkerRec(fx.doc)->rotationMode = 3;
  clearQuestionLog();
  gQuestionAnswer = 1;
  uint8_t wasEmpty = 0;
  EXPECT_EQ(checkMarkerForNesting(&wasEmpty, 0), 0);
  EXPECT_EQ(gLastMessage, kNestMsgNothingToLay);
  EXPECT_EQ(wasEmpty, 1);
  // The earlier steps' changes stay: fold mode 1 became 3, question 22 set rotation mode 2.
  EXPECT_EQ((*(*fx.doc)->params)->fabricLayout, kFabricStepAcross);
  EXPECT_EQ(gLastQuestion, kNestAskRotationMode);
  EXPECT_EQ(nestMarkerRec(fx.doc)->rotationMode, 2);
  for (MPieceRec **e = (*fx.doc)->pieces; e; e = (*e)->next) (*e)->requested = (*e)->total;

  // Refusing question 22 refuses the marker and keeps rotation mode 3.
  nestMarkerRec(fx.doc)->rotationMode = 3;
  gQuestionAnswer = 0;
  EXPECT_EQ(checkMarkerForNesting(&wasEmpty, 0), 0);
  EXPECT_EQ(nestMarkerRec(fx.doc)->rotationMode, 3);
  gQuestionAnswer = 1;

  // A free rotation on folded fabric asks question 23.
  nestMarkerRec(fx.doc)->rotationMode = 0;
  (*fx.garment)->rotationStep[0] = 90;
  clearQuestionLog();
  EXPECT_EQ(checkMarkerForNesting(&wasEmpty, 0), 1);
  EXPECT_EQ(gLastQuestion, kNestAskFoldedRotations);
  (*fx.garment)->rotationStep[0] = 180;

  // A piece wider than the fabric: message 55.
  (*(*fx.doc)->params)->fabricLayout = kFabricOpen;
  (*(*fx.doc)->params)->fabricWidth = 50.0;  // 5 cm, the pieces are 20 cm across
  EXPECT_EQ(checkMarkerForNesting(&wasEmpty, 0), 0);
  EXPECT_EQ(gLastMessage, kNestMsgTooWide);
}

TEST_F(NestJobs, AnOlderJobOfTheMarkerIsReplacedOnlyWhenTheUserAgrees) {
  NestJobRec *old = newNestJob(fx.doc);
  gQuestionAnswer = 0;
  uint8_t wasEmpty = 1;
  EXPECT_EQ(checkMarkerForNesting(&wasEmpty, 0), 0);
  EXPECT_EQ(wasEmpty, 0);
  EXPECT_EQ(gLastQuestion, kNestAskReplaceJob);
  EXPECT_EQ(gNestJobs, old);
  gQuestionAnswer = 1;
  EXPECT_EQ(checkMarkerForNesting(&wasEmpty, 0), 1);
  EXPECT_EQ(gNestJobs, nullptr) << "the older job was removed";
  // Quiet checks ask nothing about it.
  newNestJob(fx.doc);
  clearQuestionLog();
  EXPECT_EQ(checkMarkerForNesting(&wasEmpty, 1), 1);
  EXPECT_EQ(gQuestionCount, 0);
}

TEST_F(NestJobs, KeepingThePlacementIsAskedOnlyWithPlacedPiecesAndOneSection) {
  NestMarkerRec *m = nestMarkerRec(fx.doc);
  m->nestKeepPlaced = 1;
  m->nestTurnWithAnchor = 0;
  EXPECT_EQ(askKeepPlacement(), 1);
  EXPECT_EQ(m->nestKeepPlaced, 0) << "nothing placed: the marker starts empty";
  EXPECT_EQ(m->nestTurnWithAnchor, 1);
  placeBoth();
  EXPECT_EQ(askKeepPlacement(), 1);
  EXPECT_EQ(m->nestKeepPlaced, 1) << "placed pieces: the dialog's default keeps them";
  // The empty start its caller chose where nobody answers (the --nest command, for a marker
  // whose every piece is placed).
  gNestUnansweredStartsEmpty = 1;
  m->nestTurnWithAnchor = 0;
  EXPECT_EQ(askKeepPlacement(), 1);
  gNestUnansweredStartsEmpty = 0;
  EXPECT_EQ(m->nestKeepPlaced, 0);
  EXPECT_EQ(m->nestTurnWithAnchor, 1);
  EXPECT_EQ(askKeepPlacement(), 1);
  EXPECT_EQ(m->nestKeepPlaced, 1) << "and only then";
  // Two sections: no dialog, an empty start.
  ng().sizeSection[0] = 1;
  (*b)->sizeIndex = 1;
  (*fx.garment)->sizeQty[1] = 2;
  ng().sizeSection[1] = 2;
  EXPECT_EQ(askKeepPlacement(), 1);
  EXPECT_EQ(m->nestKeepPlaced, 0);
  (*b)->sizeIndex = 0;
  (*fx.garment)->sizeQty[1] = 0;
}

}  // namespace

/* A click on row (from 0) of the saved-versions list of the dialog. */
void clickVersionRow(short dialogId, short row) {
  const Point o = templateOrigin(kDlog, dialogId);
  const Rect b = itemBox(dialogId, kVersionsList);
  const Point g = {(short)(o.v + b.top + row * 15 + 7), (short)(o.h + b.left + 40)};
  uitest::postDown(g, 0);
  uitest::postUp(g, 0);
}

/* The marker after a finished run: dialog 422 shows a version, keeps it with OK or brings back
   the placement from before with Cancel; the lock toggles the line's star; items 3 and 4
   without a selected row only beep. */
TEST_F(NestJobs, TheVersionsDialogShowsKeepsOrRestoresAndLocks) {
  MarkerResources alerts;
  newNestJob(fx.doc);
  gNestQueueRunning = 1;
  runQueue();
  ASSERT_GE((*fx.doc)->versionCount, 1);
  MrkVersionRec *newest = (*fx.doc)->versions;
  /* The user moves a piece after the run: this placement is what Cancel must bring back. */
  MrkCursor cur = nullptr;
  PatInstance **moved = getFirstVisPatInstance(kOrderLeft, fx.doc, &cur);
  ASSERT_NE(moved, nullptr);
  movePatInstance(moved, 500, 0);
  resortInstanceLists(fx.doc);
  const std::string before = placement(fx.doc);

  /* No row selected: Show and Lock beep and change nothing; Cancel. */
  const long beeps = tbSoundBeepCount();
  clickItem(kNestVersionsDialogId, kVersionsShow);
  clickItem(kNestVersionsDialogId, kVersionsLock);
  clickItem(kNestVersionsDialogId, kVersionsCancel);
  EXPECT_EQ(browseVersionsCmd(), 1);
  EXPECT_EQ(tbSoundBeepCount() - beeps, 2);
  EXPECT_EQ(placement(fx.doc), before);
  EXPECT_EQ(newest->keep, 0);

  /* A version shown, then Cancel: the placement from before, no best version. */
  clickVersionRow(kNestVersionsDialogId, 0);
  clickItem(kNestVersionsDialogId, kVersionsShow);
  clickItem(kNestVersionsDialogId, kVersionsCancel);
  runNestMenuCommand("nestResultsDialog", 0);
  EXPECT_EQ(placement(fx.doc), before);
  EXPECT_EQ(nestBestVersion(fx.doc), nullptr);
  applyMarkerVersion(fx.doc, newest);
  EXPECT_EQ(placement(fx.doc), before) << "the pieces laid again are not the arrays' pieces";
  EXPECT_EQ(gAlertNoYield, 0);
  EXPECT_EQ(gNestBrowsingVersions, 0);

  /* Lock, then OK: the version is the placement and its line ends in a star. */
  clickVersionRow(kNestVersionsDialogId, 0);
  clickItem(kNestVersionsDialogId, kVersionsLock);
  clickItem(kNestVersionsDialogId, kVersionsOK);
  EXPECT_EQ(browseVersionsCmd(), 1);
  EXPECT_EQ(nestBestVersion(fx.doc), newest);
  EXPECT_EQ(newest->keep, 1);
  EXPECT_EQ(newest->text[56], '*');
  const std::string chosen = placement(fx.doc);
  EXPECT_NE(chosen, before);
  applyMarkerVersion(fx.doc, newest);
  EXPECT_EQ(placement(fx.doc), chosen) << "OK leaves the chosen version laid";

  /* Unlocked again with Cancel, which keeps the lock's change. */
  clickVersionRow(kNestVersionsDialogId, 0);
  clickItem(kNestVersionsDialogId, kVersionsLock);
  clickItem(kNestVersionsDialogId, kVersionsCancel);
  EXPECT_EQ(browseVersionsCmd(), 1);
  EXPECT_EQ(newest->keep, 0);
  EXPECT_EQ(newest->text[56], ' ');
  EXPECT_EQ(placement(fx.doc), chosen);

  /* OK without a row beeps and behaves like Cancel. */
  setNestBestVersion(fx.doc, newest);
  const long beeps2 = tbSoundBeepCount();
  clickItem(kNestVersionsDialogId, kVersionsOK);
  EXPECT_EQ(browseVersionsCmd(), 1);
  EXPECT_EQ(tbSoundBeepCount() - beeps2, 1);
  EXPECT_EQ(nestBestVersion(fx.doc), nullptr);
  EXPECT_EQ(placement(fx.doc), chosen);
}

/* Arrays that cannot be prepared: no dialog, and every placed piece is where it was. */
TEST_F(NestJobs, ABrowseWhoseArraysFailLeavesThePlacementAsItWas) {
  newNestJob(fx.doc);
  gNestQueueRunning = 1;
  runQueue();
  ASSERT_GE((*fx.doc)->versionCount, 1);
  const std::string before = placement(fx.doc);
  ASSERT_NE(before, "");
  auto *saved = gPrepareVersionArrays;
  gPrepareVersionArrays = [](MrkDoc **) { return 0; };
  EXPECT_EQ(browseVersionsCmd(), 0);
  gPrepareVersionArrays = saved;
  EXPECT_EQ(placement(fx.doc), before);
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, fx.doc, &cur); p; p = getNextPatInstance(&cur))
    EXPECT_FALSE((*p)->flags & kInstHidden) << "hidden pieces are purged";
}

/* Dialog 421 during a run: the run is held while it is up (no version arrives) and goes on
   after Continue with the newest version back in the window; Stop ends the run as stopped. */
TEST_F(NestJobs, TheRunDialogHoldsTheRunAndCanStopIt) {
  MarkerResources alerts;
  nestTimeMin(*fx.doc) = 30;
  for (int pass = 0; pass < 2; pass++) {
    SCOPED_TRACE(pass);
    NestJobRec *job = newNestJob(fx.doc);
    gNestQueueRunning = 1;
    for (int k = 0; k < 400 && !(job->state == kJobRunning && (*fx.doc)->versionCount > 0); k++)
      turn();
    ASSERT_EQ(job->state, kJobRunning);
    const int32_t count = (*fx.doc)->versionCount;
    (*fx.doc)->restartRequest = 1;
    clickVersionRow(kNestVersionsRunDialogId, count - 1);
    clickItem(kNestVersionsRunDialogId, kVersionsShow);
    clickItem(kNestVersionsRunDialogId, pass == 0 ? kVersionsOK : kVersionsCancel);
    EventRecord e{};
    e.what = keyDown;
    pollNestJobs(&e);
    EXPECT_EQ((*fx.doc)->restartRequest, 0);
    EXPECT_EQ((*fx.doc)->versionCount, count) << "no version arrives while the dialog is up";
    EXPECT_EQ(gAlertNoYield, 0);
    EXPECT_EQ(tbCriticalDepth(), 0);
    if (pass == 0) {
      const std::string shown = placement(fx.doc);
      applyMarkerVersion(fx.doc, nestBestVersion(fx.doc));
      EXPECT_EQ(placement(fx.doc), shown) << "Continue brings the best version back";
      EXPECT_EQ(gNestStopNow, 0);
      turn();
      EXPECT_EQ(job->state, kJobRunning) << "the run goes on";
      stopNestJob(job);
    } else {
      EXPECT_EQ(gNestStopNow, 1);
      EXPECT_EQ(gNestEndAsStopped, 1);
      runQueue();
      EXPECT_EQ(job->state, kJobStoppedHandled);
    }
    while (gNestJobs) unlinkNestJob(gNestJobs);
  }
}
