/*
 * nestrun_test.cpp: the job on the worker thread: the time split of a job, the budget of each
 * engine run, the interrupt callback on the test clock (budget, pause, user stop, earlier pass
 * minutes), the solution and error callbacks, the progress line, and a whole job run through
 * the built engine on a cooperative worker thread while the main thread moves the clock.
 */
#include <gtest/gtest.h>

#include <string>

#include "nestfixture.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placedlists.h"
#include "marker/model/versions.h"
#include "marker/nesting/altwidth.h"
#include "marker/nesting/nestengine.h"
#include "marker/nesting/nestqueue.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsections.h"
#include "marker/nesting/nestshow.h"
#include "platform/display/display.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/tbthreads.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/memfail.h"

namespace {

class NestRunTest : public NestTest {
 protected:
  void SetUp() override {
    fx.entry(0, 50, 100, copies);
    fx.entry(1, 40, 60, copies);
    prepare();
    runId = buildNestRequest(30, 0.0, 15, 0, 100, nm().combiType, 0, nullptr, 1);
    ASSERT_GE(runId, 0);
    r = findNestRequestById(runId);
    ASSERT_NE(r, nullptr);
    ThreadID me;
    GetCurrentThread(&me);
    r->threadId = (int32_t)me;
    (*fx.doc)->busy = 1;
    gNestQueueRunning = 1;
    gNestStopNow = gNestStopAll = gNestEndAsStopped = gNestStopAtNextSolution = 0;
    gNestTimeUp = 0;
    savedWindow = gMarkerWindow;
    tbAdvanceTestClock(0);
  }
  void TearDown() override {
    gMarkerWindow = savedWindow;
    (*fx.doc)->busy = 0;
    while (gNestRequests) disposeNestRequest(gNestRequests->runId);
    forgetNestRunRec(fx.doc);
    NestTest::TearDown();
  }
  NestRunRec &run() { return *nestRunRec(fx.doc); }
  int32_t runId = -1;
  NestRequest *r = nullptr;
  WindowPtr savedWindow = nullptr;
  int32_t copies = 2;
  virtual void prepare() {}
};

TEST(NestRunBudgets, AJobsTimeIsSplitBetweenTheFirstRunAndThePasses) {
  struct Case {
    int32_t T;
    uint8_t multi;
    int32_t t0, t1, t2;
  } cases[] = {
      {1800, 1, 990, 405, 203},  // 202.5 rounds away from zero
      {1800, 0, 1800, 0, 0},
      {60, 1, 33, 13, 7},        // 60 x 0.45 / 2 is just below 13.5; (60 - 46) / 2 = 7
  };
  for (const Case &c : cases) {
    int32_t t0, t1, t2;
    nestRunBudgets(c.T, c.multi, &t0, &t1, &t2);
    EXPECT_EQ(t0, c.t0) << c.T;
    EXPECT_EQ(t1, c.t1) << c.T;
    EXPECT_EQ(t2, c.t2) << c.T;
  }
}

TEST_F(NestRunTest, EachSectionGetsItsShareOfTheBudget) {
  nm().sectionCount = 3;
  startNestClock(1800, r);
  EXPECT_EQ(gNestBudgetSec, 600);
  EXPECT_EQ(gNestElapsedSec, 0);
  nm().sectionCount = 0;
  r->solutionCount = 5;
  startNestClock(1800, r);
  EXPECT_EQ(gNestBudgetSec, 1800);
  EXPECT_EQ(r->solutionCount, 0);
}

TEST_F(NestRunTest, TheBudgetStopsTheRunAtTheFirstPollPastIt) {
  run().passMinutes = 16.5;
  run().timeLimitSetting = 30;
  startNestClock(300, r);
  // Ticks also run in real time: the steps leave a second of slack on either side.
  const uint32_t steps[] = {100, 150, 49, 2};
  const int32_t want[] = {0, 0, 0, 1};  // 300 s are allowed, 301 are not
  for (int k = 0; k < 4; k++) {
    tbAdvanceTestClock(steps[k]);
    EXPECT_EQ(nestInterruptCallback(), want[k]) << k;
  }
  EXPECT_GE(gNestElapsedSec, 301);
  EXPECT_LE(gNestElapsedSec, 302);
  // The minutes shown include the earlier runs'.
  EXPECT_NEAR(run().elapsedMinutes, 16.5 + gNestElapsedSec / 60.0, 1e-9);
  EXPECT_EQ(run().limitMinutes, 30);
}

int32_t resumeQueueAfterAPause(int32_t seconds) {
  tbAdvanceTestClock((uint32_t)seconds);
  YieldToThread(kApplicationThreadID);
  gNestQueueRunning = 1;
  return 0;
}

TEST_F(NestRunTest, APausedQueueHoldsTheRunWithoutUsingItsBudget) {
  startNestClock(100, r);
  tbAdvanceTestClock(30);
  gNestQueueRunning = 0;
  ThreadID t;
  ASSERT_EQ(NewThread(kCooperativeThread, resumeQueueAfterAPause, 60, 0, 0, nullptr, &t), noErr);
  EXPECT_EQ(nestInterruptCallback(), 0);
  ThreadState st;
  EXPECT_EQ(GetThreadState(t, &st), threadNotFoundErr);
  EXPECT_GE(r->pausedSec, 60);
  EXPECT_LE(r->pausedSec, 61);
  // The pause is taken off the run's seconds: 30 s ran, then 70 s more are still allowed.
  tbAdvanceTestClock(68);
  EXPECT_EQ(nestInterruptCallback(), 0);
  tbAdvanceTestClock(3);
  EXPECT_EQ(nestInterruptCallback(), 1);
}

TEST_F(NestRunTest, AUserStopClearsAutoSaveOnlyOnAnOrdinaryMarker) {
  GrafPort fakeWindow{};
  gMarkerWindow = (WindowPtr)&fakeWindow;
  for (uint8_t alternative : {0, 1}) {
    (*(*fx.doc)->params)->isAlternative = alternative;
    startNestClock(1000, r);
    gNestAutoSave = 1;
    gNestStopNow = 1;
    EXPECT_EQ(nestInterruptCallback(), 1);
    EXPECT_EQ(gNestAutoSave, alternative);
    EXPECT_EQ(gNestStopAll, 1);
    EXPECT_EQ(gNestStopNow, 0);
  }
}

TEST_F(NestRunTest, SolutionsBecomeVersionsAboveTheMinimumYield) {
  const int32_t n = r->polyCount;
  ASSERT_GT(n, 0);
  std::vector<int32_t> placed(n, 1), flips(n, 0);
  std::vector<double> x(n, 3.0), y(n, 4.0), rot(n, 90.0);
  r->minYield = 70.0;
  startNestClock(600, r);
  nestSolutionCallback(placed.data(), x.data(), y.data(), rot.data(), flips.data(), 0, 0, 65.0);
  EXPECT_EQ((*fx.doc)->versionCount, 0);
  EXPECT_EQ((*fx.doc)->newVersionFlag, 0);
  tbAdvanceTestClock(90);
  for (double yield : {70.0, 72.0, 75.0})
    nestSolutionCallback(placed.data(), x.data(), y.data(), rot.data(), flips.data(), 0, 0, yield);
  EXPECT_EQ((*fx.doc)->versionCount, 3);
  EXPECT_EQ(r->solutionCount, 3);
  EXPECT_EQ((*fx.doc)->newVersionFlag, 1);
  MrkVersionRec *best = nestBestVersion(fx.doc);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best, (*fx.doc)->versions);
  EXPECT_EQ(best->pieceX[n - 1], 3.0);
  EXPECT_EQ(best->pieceAngle[0], 90.0);
  EXPECT_NEAR(nestVersionMinutes(best, n), 1.5, 0.01);  // the minutes it arrived at
  EXPECT_EQ(nestVersionEfficiency(best, n), 0.0);       // not shown yet
  // A stop at the next solution ends the run at the next poll.
  gNestStopAtNextSolution = 1;
  nestSolutionCallback(placed.data(), x.data(), y.data(), rot.data(), flips.data(), 0, 0, 80.0);
  EXPECT_EQ(gNestBudgetSec, 0);
  tbAdvanceTestClock(1);
  EXPECT_EQ(nestInterruptCallback(), 1);
}

/* The solutions of a run, each as the number of polygons placed (the first ones) and the
   step between their places along the marker (a longer step, a longer marker); its y marks
   which solution a version holds. */
struct RunSolution {
  int32_t placed;
  double step;
};
struct BestCase {
  const char *name;
  std::vector<RunSolution> solutions;
  size_t best;  /* the solution the marker keeps */
};

/* The solution that becomes the marker's layout is the best shown so far, as the marker
   measures it laid: a legal layout, more pieces placed, or as many on no more length. A
   worse later one is only a saved version. */
class NestBestTest : public NestRunTest {
 protected:
  void send(const RunSolution &s, size_t index) {
    const int32_t n = r->polyCount;
    std::vector<int32_t> placed(n, 0), flips(n, 0);
    std::vector<double> x(n), y(n, 10.0 + (double)index), rot(n, 0.0);
    for (int32_t i = 0; i < n; i++) {
      placed[i] = i < s.placed ? 1 : 0;
      x[i] = s.step * i;
    }
    nestSolutionCallback(placed.data(), x.data(), y.data(), rot.data(), flips.data(), 0, 0, 50.0);
  }
  /* Which solution the version holds, from its first y. */
  static size_t solutionOf(const MrkVersionRec *v) { return (size_t)(v->pieceY[0] - 10.0 + 0.5); }
  bool inList(const MrkVersionRec *v) const {
    for (MrkVersionRec *w = (*fx.doc)->versions; w; w = w->next)
      if (w == v) return true;
    return false;
  }
  int32_t visiblePieces() const {
    int32_t k = 0;
    MrkCursor cur = nullptr;
    for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, fx.doc, &cur); p;
         p = getNextVisPatInstance(&cur))
      k++;
    return k;
  }
  /* A fresh run of the request: no versions, nothing laid measured. */
  void restart(int32_t limit) {
    disposeVersionList(fx.doc);
    setNestBestVersion(fx.doc, nullptr);
    r->laidBestSet = 0;
    (*fx.doc)->versionLimit = limit;
    startNestClock(600, r);
  }
};

TEST_F(NestBestTest, TheMarkerKeepsTheBestSolutionOfTheRun) {
  ASSERT_EQ(r->polyCount, 4);
  const BestCase cases[] = {
      {"more pieces later", {{2, 10}, {4, 30}}, 1},
      {"fewer pieces later, though shorter", {{4, 30}, {2, 10}}, 0},
      {"as many pieces, shorter", {{4, 30}, {4, 25}}, 1},
      {"as many pieces, longer", {{4, 25}, {4, 30}}, 0},
      {"as many pieces, as long", {{4, 25}, {4, 25}}, 1},
      {"a run that gets worse", {{3, 20}, {4, 40}, {2, 10}, {4, 35}, {4, 36}, {1, 5}}, 3},
      // Pieces laid on one another are no layout to keep, however many or short.
      {"more pieces later, overlapping", {{2, 30}, {4, 0}}, 0},
      {"overlapping first", {{4, 0}, {3, 30}}, 1},
  };
  for (bool eachShown : {false, true}) {
    for (const BestCase &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (eachShown ? ", each shown" : ", shown together"));
      restart(15);
      for (size_t k = 0; k < c.solutions.size(); k++) {
        send(c.solutions[k], k);
        if (eachShown) {
          EXPECT_EQ(showNewSolutions(r), 1);
        }
      }
      if (!eachShown) {
        EXPECT_EQ(showNewSolutions(r), 1);
      }
      // Every solution is a saved version; the best is the one the marker keeps laid.
      EXPECT_EQ((*fx.doc)->versionCount, (int32_t)c.solutions.size());
      MrkVersionRec *best = nestBestVersion(fx.doc);
      ASSERT_NE(best, nullptr);
      EXPECT_TRUE(inList(best));
      EXPECT_EQ(solutionOf(best), c.best);
      EXPECT_EQ(visiblePieces(), c.solutions[c.best].placed);
      MrkCursor cur = nullptr;
      PatInstance **p = getFirstVisPatInstance(kOrderLeft, fx.doc, &cur);
      ASSERT_NE(p, nullptr);
      EXPECT_NEAR((*p)->position.y, best->pieceY[0] * 5.0, 50.0) << "the best is laid";
    }
  }
}

TEST_F(NestBestTest, AFullVersionListNeverDropsTheBest) {
  for (int32_t limit : {3, 1}) {
    SCOPED_TRACE(limit);
    restart(limit);
    send({4, 20}, 0);
    EXPECT_EQ(showNewSolutions(r), 1);
    for (size_t k = 1; k <= 5; k++) send({2, 10}, k);
    EXPECT_EQ(showNewSolutions(r), 1);
    EXPECT_LE((*fx.doc)->versionCount, limit > 1 ? limit : 2);
    MrkVersionRec *best = nestBestVersion(fx.doc);
    ASSERT_NE(best, nullptr);
    EXPECT_TRUE(inList(best));
    EXPECT_EQ(solutionOf(best), 0u);
    EXPECT_EQ(visiblePieces(), 4);
    // The newest solution is kept beside it.
    EXPECT_EQ(solutionOf((*fx.doc)->versions), 5u);
    send({4, 15}, 6);
    EXPECT_EQ(showNewSolutions(r), 1);
    EXPECT_EQ(solutionOf(nestBestVersion(fx.doc)), 6u);
    EXPECT_TRUE(inList(nestBestVersion(fx.doc)));
  }
}

TEST_F(NestRunTest, SolutionsArrivedBetweenTwoLooksAreAllShownInOrder) {
  const int32_t n = r->polyCount;
  std::vector<int32_t> placed(n, 1), flips(n, 0);
  std::vector<double> x(n), y(n, 10.0), rot(n, 0.0);
  for (int32_t i = 0; i < n; i++) x[i] = 30.0 * i;
  startNestClock(600, r);
  for (int k = 0; k < 3; k++) {
    tbAdvanceTestClock(60);
    nestSolutionCallback(placed.data(), x.data(), y.data(), rot.data(), flips.data(), 0, 0, 50);
  }
  EXPECT_EQ(showNewSolutions(r), 1);
  EXPECT_EQ(showNewSolutions(r), 0);  // nothing new
  const double wantMinutes[] = {3.0, 2.0, 1.0};  // newest first: shown now, the others on arrival
  int32_t k = 0;
  for (MrkVersionRec *v = (*fx.doc)->versions; v; v = v->next, k++) {
    ASSERT_LT(k, 3);
    EXPECT_EQ(nestVersionNumber(v, n), 3 - k) << k;
    EXPECT_NEAR(nestVersionMinutes(v, n), wantMinutes[k], 0.01) << k;  // ticks run too
    EXPECT_GT(nestVersionEfficiency(v, n), 0.0) << k;
    EXPECT_NE(v->text[0], 0) << k;
  }
  EXPECT_EQ(k, 3);
  EXPECT_EQ(anyMarkerNesting(), fx.doc);
}

/* The run's marker shown in a window of the headless display. */
class NestShowTest : public NestRunTest {
 protected:
  void SetUp() override {
    NestRunTest::SetUp();
    window = showInMarkerWindow(fx.doc);
    ASSERT_NE(window, nullptr);
    gMarkerWindow = nullptr;
    gCurMarker = fx.doc;
  }
  void TearDown() override {
    setWindowMarker(window, newMarkerDoc());
    disposeMarkerWindow(window);
    gCurMarker = fx.doc;
    NestRunTest::TearDown();
  }
  /* The window's pixels in the rectangle (window coordinates) as they are on the screen. */
  std::vector<uint32_t> pixels(Rect r) const {
    const BitMap *bm = GetPortBitMapForCopyBits(GetWindowPort(window));
    const int rowBytes = bm->rowBytes & rowBytesMask;
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; y++)
      for (int x = r.left; x < r.right; x++)
        out.push_back(((const uint32_t *)((const uint8_t *)bm->baseAddr +
                                          (size_t)(y - bm->bounds.top) * rowBytes))[x - bm->bounds.left]);
    return out;
  }
  WindowPtr window = nullptr;
};

TEST_F(NestShowTest, AShownSolutionRedrawsItsWindowWithTheProgressLineAndGivesBackWhatWasCurrent) {
  const int32_t n = r->polyCount;
  std::vector<int32_t> placed(n, 1), flips(n, 0);
  std::vector<double> x(n), y(n, 10.0), rot(n, 0.0);
  for (int32_t i = 0; i < n; i++) x[i] = 30.0 * i;
  startNestClock(600, r);
  tbAdvanceTestClock(90);
  for (int k = 0; k < 7; k++)
    nestSolutionCallback(placed.data(), x.data(), y.data(), rot.data(), flips.data(), 0, 0, 50);
  clearMarkerDirty(window);
  MrkCursor cur = nullptr;
  PatInstance **first = getFirstVisPatInstance(kOrderLeft, fx.doc, &cur);
  if (first) (*first)->flags |= kInstSelected;

  GrafPtr port = nullptr;
  GetPort(&port);
  Rect bounds;
  GetPortBounds(GetWindowPort(window), &bounds);
  const Rect line = {(short)(bounds.bottom - 16), (short)(bounds.left + 60), (short)(bounds.bottom - 2),
                     (short)(bounds.left + 200)};
  const std::vector<uint32_t> before = pixels(line);
  EXPECT_EQ(showNewSolutions(r), 1);

  /* What was current before is current again. */
  GrafPtr after = nullptr;
  GetPort(&after);
  EXPECT_EQ(after, port);
  EXPECT_EQ(gMarkerWindow, nullptr);
  EXPECT_EQ(gCurMarker, fx.doc);
  /* The window: marked changed, selection cleared, the progress line in its strip. */
  EXPECT_TRUE(isMarkerDirty(window));
  cur = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, fx.doc, &cur); p; p = getNextVisPatInstance(&cur))
    EXPECT_FALSE((*p)->flags & kInstSelected);
  EXPECT_NE(pixels(line), before) << "the progress line is drawn 60 pixels in, 4 above the bottom";
  MrkVersionRec *newest = (*fx.doc)->versions;
  EXPECT_NEAR(nestVersionMinutes(newest, n), 1.5, 0.01);
  EXPECT_EQ(nestVersionNumber(newest, n), 7);
  /* The left-sorted list follows the new places. */
  double lastLeft = -1e9;
  cur = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, fx.doc, &cur); p; p = getNextVisPatInstance(&cur)) {
    EXPECT_GE((*p)->left, lastLeft);
    lastLeft = (*p)->left;
  }
}

/* A version applied to a marker without a window is laid all the same (nothing is drawn), its
   pieces in left order again, and the current marker stays what it was. */
TEST_F(NestRunTest, ApplyingAVersionWithoutAWindowLaysItInLeftOrder) {
  const int32_t n = r->polyCount;
  std::vector<int32_t> placed(n, 1), flips(n, 0);
  std::vector<double> x(n), y(n, 10.0), rot(n, 0.0);
  for (int32_t i = 0; i < n; i++) x[i] = 40.0 * (n - i);  // the last polygon leftmost
  nestSolutionCallback(placed.data(), x.data(), y.data(), rot.data(), flips.data(), 0, 0, 50);
  MrkVersionRec *v = (*fx.doc)->versions;
  ASSERT_NE(v, nullptr);
  gCurMarker = nullptr;
  applyMarkerVersion(fx.doc, v);
  EXPECT_EQ(gCurMarker, nullptr);
  double lastLeft = -1e9;
  int32_t seen = 0;
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, fx.doc, &cur); p; p = getNextVisPatInstance(&cur)) {
    EXPECT_GE((*p)->left, lastLeft);
    lastLeft = (*p)->left;
    seen++;
  }
  EXPECT_EQ(seen, n);
  applyMarkerVersion(fx.doc, nullptr);  // only a redraw
  EXPECT_EQ(gCurMarker, nullptr);
  gCurMarker = fx.doc;
}

TEST_F(NestRunTest, ASecondSectionsSolutionLiesBehindTheFirst) {
  const int32_t n = r->polyCount;
  std::vector<int32_t> placed(n, 1), flips(n, 0);
  std::vector<double> x(n, 2.0), y(n, 0.0), rot(n, 0.0);
  nestSolutionCallback(placed.data(), x.data(), y.data(), rot.data(), flips.data(), 0, 0, 50);
  MrkVersionRec *v = (*fx.doc)->versions;
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(setNestVersionValues(v, n, 1.0, 80.0, 400.0), 1);
  NestSectionSlot *slot = nestSectionSlot(fx.doc, 0);
  ASSERT_NE(slot, nullptr);
  slot->count = n;
  slot->version = copyNestVersion(v);
  (*fx.doc)->nestGap = 2.5;
  nm().sectionIndex = 1;
  EXPECT_EQ(offsetSectionSolution(fx.doc, v), 0);
  nm().sectionIndex = 2;
  EXPECT_EQ(offsetSectionSolution(fx.doc, v), 1);
  EXPECT_NEAR(v->pieceX[0], 2.0 + (400.0 + 25.0) / 10.0, 1e-9);
  clearSectionSlots(fx.doc);
}

TEST_F(NestRunTest, ThreeErrorsOfOneRunBeepOnce) {
  NestErrorDetails d{};
  for (int k = 0; k < 3; k++) nestErrorCallback(&d);
  EXPECT_EQ(run().beeps, 1);
  EXPECT_EQ(r->errorBeeped, 1);
  r->threadId = -5;  // a thread without a request changes nothing
  r->errorBeeped = 0;
  nestErrorCallback(&d);
  EXPECT_EQ(run().beeps, 1);
}

TEST_F(NestRunTest, TheProgressLineCountsMinutesFromTheJobStart) {
  startNestClock(600, r);
  tbAdvanceTestClock(90);
  char text[64];
  formatNestProgress(7, nestRunMinutes(r), text);
  EXPECT_STREQ(text, "7 Time (min):   1.5");
  run().passMinutes = 16.5;
  EXPECT_NEAR(nestRunMinutes(r), 18.0, 0.01);
  r->pausedSec = 30;
  EXPECT_NEAR(nestRunMinutes(r), 17.5, 0.01);
}

TEST_F(NestRunTest, AWorkerWithoutItsRequestEndsAtOnce) {
  runNesting(runId + 100);
  EXPECT_EQ(run().jobState, kNestJobRunning);
}

// The whole job on the worker through the built engine: the main thread moves the test clock
// at each of the worker's yields until the run is past its one-minute budget.
TEST_F(NestRunTest, AJobOnTheWorkerStoresRisingVersionsUntilItsBudget) {
  r->timeLimitMin = 1;
  r->threadId = -1;
  installNestEngine();
  ThreadID t;
  ASSERT_EQ(NewThread(kCooperativeThread, nestThreadEntry, runId, 0, 4, nullptr, &t), noErr);
  ThreadState st;
  int turns = 0;
  int shown = 0;
  while (GetThreadState(t, &st) == noErr && turns < 1000) {
    YieldToThread(t);
    shown += showNewSolutions(nullptr);
    tbAdvanceTestClock(20);
    turns++;
  }
  ASSERT_EQ(GetThreadState(t, &st), threadNotFoundErr);
  EXPECT_EQ(run().jobState, kNestJobDone);
  // The marker stays busy with its request until the main thread ends the run.
  EXPECT_EQ((*fx.doc)->busy, 1);
  EXPECT_EQ(findRunIdOfMarker(fx.doc), runId);
  endNestRun(fx.doc);
  EXPECT_EQ((*fx.doc)->busy, 0);
  EXPECT_EQ(findRunIdOfMarker(fx.doc), -1);
  EXPECT_GE((*fx.doc)->versionCount, 1);
  EXPECT_GE(shown, 1);  // the main thread showed solutions while the worker ran
  EXPECT_GT(gNestElapsedSec, 60);
  EXPECT_LE(gNestElapsedSec, 60 + 20 + 1);
  EXPECT_EQ(tbCriticalDepth(), 0);
}

}  // namespace

namespace {

class NestJobTest : public NestRunTest {
 protected:
  NestJobTest() { copies = 12; }  /* a marker several pieces long */
  /* Runs the job of the request on a worker; the main thread shows solutions and moves the
     test clock by step seconds at each of the worker's yields. */
  int runJob(uint32_t step, void (*atTurn)(int turn) = nullptr) {
    r->threadId = -1;
    installNestEngine();
    ThreadID t;
    EXPECT_EQ(NewThread(kCooperativeThread, nestThreadEntry, runId, 0, 4, nullptr, &t), noErr);
    ThreadState st;
    int turns = 0;
    while (GetThreadState(t, &st) == noErr && turns < 2000) {
      YieldToThread(t);
      showNewSolutions(nullptr);
      if (atTurn) atTurn(turns);
      tbAdvanceTestClock(step);
      turns++;
    }
    EXPECT_EQ(GetThreadState(t, &st), threadNotFoundErr);
    return turns;
  }
};

TEST_F(NestJobTest, AJobWithPassesCountsTheMinutesOfEachFinishedRun) {
  run().multiPassSetting = 1;
  r->timeLimitMin = 30;
  runJob(400);
  EXPECT_EQ(gNestMultiPass, 1);
  EXPECT_EQ(run().jobState, kNestJobDone);
  EXPECT_NEAR(run().passMinutes, 16.5 + 405 / 60.0 + 203 / 60.0, 1e-9);  // 26.633...
  EXPECT_GE((*fx.doc)->versionCount, 1);
  EXPECT_EQ(tbCriticalDepth(), 0);
}

int visiblePieces(MrkDoc **doc) {
  int n = 0;
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &cur); p;
       p = getNextVisPatInstance(&cur))
    n++;
  return n;
}

MrkDoc **gJobDoc = nullptr;
int gFullCount = 0;
bool gInjected = false;

TEST_F(NestJobTest, AFailingRebuildDuringAPassFailsTheJobAndKeepsThePlacement) {
  run().multiPassSetting = 1;
  r->timeLimitMin = 30;
  gJobDoc = fx.doc;
  gFullCount = 0;
  gInjected = false;
  // At the worker's yield after the first cut (fewer pieces lie than before), the
  // next allocation fails: the first block of the pass's request.
  runJob(400, [](int) {
    const int n = visiblePieces(gJobDoc);
    if (n > gFullCount) gFullCount = n;
    if (!gInjected && gFullCount > 0 && n < gFullCount) {
      tbMemFailAfter(1, false);
      gInjected = true;
    }
  });
  tbMemFailAfter(0, false);
  gMemFailed = 0;  // the shortage was recorded for the alert the job list shows
  ASSERT_TRUE(gInjected);
  EXPECT_EQ(run().jobState, kNestJobFailed);
  EXPECT_EQ(run().jobError, 1);
  EXPECT_EQ((*fx.doc)->busy, 1);  // until the main thread ends the run
  EXPECT_EQ(visiblePieces(fx.doc), gFullCount);  // the kept placement came back
  EXPECT_EQ(tbCriticalDepth(), 0);
}

/* Three sections, one size each. */
class NestSectionJobTest : public NestJobTest {
 protected:
  void prepare() override {
    MPieceRec **third = fx.entry(2, 30, 40, copies);
    (*third)->sizeIndex = 2;
    int32_t k = 0;
    for (MPieceRec **e = (*fx.doc)->pieces; e; e = (*e)->next, k++)
      if (e != third) (*e)->sizeIndex = (*e)->pieceIndex;
    for (int32_t size = 0; size < 3; size++) ng().sizeSection[size] = size + 1;
    nm().sectionCount = 3;
    nm().sectionIndex = 1;
  }
  void TearDown() override {
    clearSectionSlots(fx.doc);
    for (MPieceRec **e = (*fx.doc)->pieces; e; e = (*e)->next) (*e)->sizeIndex = 0;
    NestJobTest::TearDown();
  }
};

TEST_F(NestSectionJobTest, EverySectionRunsWithItsShareOfTheJob) {
  runJob(200);
  EXPECT_EQ(run().jobState, kNestJobDone);
  EXPECT_EQ(nm().sectionIndex, 3);
  EXPECT_EQ(gNestBudgetSec, 600);  // 30 minutes over three sections
}

TEST_F(NestSectionJobTest, AUserStopDuringTheFirstSectionEndsTheJobAfterIt) {
  GrafPort fakeWindow{};
  gMarkerWindow = (WindowPtr)&fakeWindow;
  runJob(200, [](int turn) {
    if (turn == 1) gNestStopNow = 1;
  });
  EXPECT_EQ(run().jobState, kNestJobStopped);
  EXPECT_EQ(nm().sectionIndex, 1);
  EXPECT_EQ(gNestStopAll, 1);
}

}  // namespace
