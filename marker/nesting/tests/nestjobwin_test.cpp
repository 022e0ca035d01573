/*
 * nestjobwin_test.cpp: the job list window worked by posted events through the marker shell's
 * dispatch (the update, mouse-down, mouse-up and key routes of window kind 5): the buttons'
 * pictures and actions for each queue state, removing jobs by key and button (alert 508, the
 * option key, a busy run), rows dragged to reorder the queue, the arrow keys, a grown window,
 * the close that keeps the jobs, and Edit > Copy. Then the shirt marker nested by the queue
 * with the real engine on the test clock, its row read while it runs and after.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drivertest.h"
#include "nestfixture.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkkeys.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/model/guidelines.h"
#include "marker/files/tests/mrkfixture.h"
#include "marker/files/tests/shirtfixture.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/refresh.h"
#include "marker/nesting/nestengine.h"
#include "marker/nesting/nestinstall.h"
#include "marker/nesting/nestjobrows.h"
#include "marker/nesting/nestjobs.h"
#include "marker/nesting/nestjobwin.h"
#include "marker/nesting/nestprefs.h"
#include "marker/nesting/nestqueue.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsections.h"
#include "platform/display/display.h"
#include "platform/display/headless.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/tbthreads.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/questions.h"
#include "services/ui/tests/dialogclicks.h"
#include "tools/rescomp/rescomp.h"

namespace {

/* Every posted event taken as the program's loop takes it: the marker shell's window routing,
   then its keys. */
void dispatch() {
  EventRecord e;
  for (int n = 0; n < 500 && GetNextEvent(everyEvent, &e); n++) {
    if (e.what == keyDown) doKeyDown(&e);
    else takeMarkerWindowEvent(&e);
  }
}

/* A window point of the job window as a global one. */
Point globalAt(short h, short v) {
  Point p = {v, h};
  LocalToGlobalWindow(gNestJobWindow, &p);
  return p;
}
Point rowPoint(int row, short h = 100) { return globalAt(h, (short)(kJobBandBottom + kJobRowHeight * row + 7)); }
Point buttonPoint(int button) {
  const Rect r = jobButtonRect(button);
  return globalAt((short)((r.left + r.right) / 2), (short)((r.top + r.bottom) / 2));
}

void clickAt(Point p, EventModifiers mods = 0) {
  uitest::postDown(p, mods);
  uitest::postUp(p, mods);
  dispatch();
}
void key(unsigned keyCode, EventModifiers mods = 0) {
  uitest::postKey(0, keyCode, mods);
  dispatch();
}

std::string rowText(int row) {
  char text[256];
  short len = 255;
  LGetCell(text, &len, Cell{(short)row, 0}, gJobList);
  return std::string(text, (size_t)len);
}

std::vector<std::string> jobNames() {
  std::vector<std::string> names;
  for (NestJobRec *j = gNestJobs; j; j = j->next)
    names.emplace_back((const char *)j->fileInfo.name + 1, j->fileInfo.name[0]);
  return names;
}

/* The window's pixel at a window point, 0xRRGGBB. */
uint32_t pixelAt(short h, short v) {
  const BitMap *bm = GetPortBitMapForCopyBits(GetWindowPort(gNestJobWindow));
  const uint8_t *row = (const uint8_t *)bm->baseAddr + (size_t)(bm->rowBytes & rowBytesMask) * (v - bm->bounds.top);
  return ((const uint32_t *)row)[h - bm->bounds.left] & 0xFFFFFF;
}

/* The commands the driver does not take itself, by name. */
std::vector<std::string> gOtherCommands;
long otherCommand(const char *zName, int32_t) {
  gOtherCommands.emplace_back(zName);
  return 0;
}

class JobWindow : public NestTest {
 protected:
  void SetUp() override {
    window = showInMarkerWindow(fx.doc);
    ASSERT_NE(window, nullptr);
    gMarkerWindow = window;
    gCurMarker = fx.doc;
    gOtherCommands.clear();
    gMrkCmdHooks.run = otherCommand;
    installNestJobs();
    gNestQueueRunning = 0;
    gNestStopQueueAfterRun = 0;
    tbAdvanceTestClock(0);
  }
  void TearDown() override {
    closeJobWindow();
    while (gNestJobs) unlinkNestJob(gNestJobs);
    gNestQueueRunning = 1;
    gNestStopQueueAfterRun = 0;
    (*fx.doc)->busy = 0;
    setWindowMarker(window, newMarkerDoc());
    disposeMarkerWindow(window);
    gCurMarker = fx.doc;
    NestTest::TearDown();
  }
  NestJobRec *job(const char *name, int32_t state = kJobQueued) {
    NestJobRec *j = newNestJob(fx.doc);
    EXPECT_NE(j, nullptr);
    CopyCStringToPascal(name, j->fileInfo.name);
    j->state = state;
    return j;
  }
  /* The window open in front and drawn. */
  void open() {
    ASSERT_EQ(showJobWindow(1), 1);
    ASSERT_EQ(FrontWindow(), gNestJobWindow);
    dispatch();
  }
  KeepDriverHooks hooks;
  MarkerResources resources;
  WindowPtr window = nullptr;
};

TEST_F(JobWindow, TheButtonsShowAndActByTheQueueState) {
  /* What each button's picture shows where its mark is drawn: its ink while enabled, grey while
     dimmed. */
  const struct {
    short h, v;
    uint32_t ink;
  } kMarks[kJobButtonCount] = {{11, 15, 0x282828}, {14, 16, 0x148228}, {15, 15, 0xBE1E1E}, {9, 15, 0x1E3CA0}};
  const uint32_t kDimmed = 0xA0A0A0;
  struct Case {
    const char *what;
    int32_t state;  // of the one job; 0: no job
    uint8_t running;
    int selected;   // row clicked, -1 none
    uint8_t enabled[kJobButtonCount];
  } cases[] = {
      {"no jobs", 0, 0, -1, {0, 0, 0, 0}},
      {"a queued job, the queue stopped", kJobQueued, 0, -1, {0, 1, 0, 0}},
      {"a queued job selected, the queue running", kJobQueued, 1, 0, {1, 0, 1, 1}},
      {"a running job, the queue paused", kJobRunning, 0, 0, {0, 1, 1, 1}},
      {"only a finished job, the queue stopped", kJobDoneHandled, 0, -1, {0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.state) job("A.MRK", c.state);
    gNestQueueRunning = c.running;
    open();
    if (c.selected >= 0) clickAt(rowPoint(c.selected));
    dispatch();
    for (int b = 0; b < kJobButtonCount; b++) {
      EXPECT_EQ(jobButtonEnabled(b), c.enabled[b]) << "button " << b;
      const Rect r = jobButtonRect(b);
      EXPECT_EQ(pixelAt((short)(r.left + kMarks[b].h), (short)(r.top + kMarks[b].v)),
                c.enabled[b] ? kMarks[b].ink : kDimmed)
          << "picture of button " << b;
    }
    /* The band is grey between the buttons, the list white below the lines. */
    EXPECT_EQ(pixelAt(39, 20), 0xDDDDDDu);
    EXPECT_EQ(pixelAt(300, 58), 0x000000u);
    EXPECT_EQ(pixelAt(300, 59), 0xDDDDDDu);
    EXPECT_EQ(pixelAt(300, 60), 0x000000u);
    closeJobWindow();
    while (gNestJobs) unlinkNestJob(gNestJobs);
  }
}

TEST_F(JobWindow, ThePauseAndRunButtonsActOnlyWhereAndWhenTheyAreEnabled) {
  job("A.MRK");
  open();
  /* Stopped: run starts the queue and forgets a stop after the run. */
  gNestStopQueueAfterRun = 1;
  clickAt(buttonPoint(kJobRunButton));
  EXPECT_EQ(gNestQueueRunning, 1);
  EXPECT_EQ(gNestStopQueueAfterRun, 0);
  /* Running: a mouse-up over run does nothing, a click between the buttons nothing. */
  gNestStopQueueAfterRun = 1;
  clickAt(buttonPoint(kJobRunButton));
  EXPECT_EQ(gNestQueueRunning, 1);
  EXPECT_EQ(gNestStopQueueAfterRun, 1) << "the run button is dimmed while the queue runs";
  clickAt(globalAt(39, 20));
  clickAt(globalAt(200, 20));
  EXPECT_EQ(gNestQueueRunning, 1);
  /* A press on pause released away from it does nothing; released over it, it pauses. */
  uitest::postDown(buttonPoint(kJobPauseButton));
  uitest::postMove(globalAt(300, 30));
  uitest::postUp(globalAt(300, 30));
  dispatch();
  EXPECT_EQ(gNestQueueRunning, 1);
  clickAt(buttonPoint(kJobPauseButton));
  EXPECT_EQ(gNestQueueRunning, 0);
  clickAt(globalAt(39, 20));
  EXPECT_EQ(gNestQueueRunning, 0);
  /* Remove and open want a selected row: nothing happens without one. */
  clickAt(buttonPoint(kJobRemoveButton));
  clickAt(buttonPoint(kJobOpenButton));
  EXPECT_EQ(jobNames(), std::vector<std::string>({"A.MRK"}));
  EXPECT_EQ(FrontWindow(), gNestJobWindow);
}

TEST_F(JobWindow, JobsAreRemovedByKeyAndButtonAskingUnlessTheOptionKeyIsHeld) {
  job("A.MRK");
  job("B.MRK");
  job("C.MRK");
  gNestQueueRunning = 1;
  open();
  ASSERT_EQ(gJobRowCount, 3);
  clickAt(rowPoint(1));
  ASSERT_EQ(selectedJobRow(), 1);

  /* Delete asks; Keep keeps the job. */
  uitest::postKey(0, kJobKeyDelete);
  click(kAlrt, kRemoveJobAlertId, 1);
  dispatch();
  EXPECT_EQ(jobNames(), std::vector<std::string>({"A.MRK", "B.MRK", "C.MRK"}));
  /* Delete with Remove: B goes, its row with it, and the row at its place is selected. */
  uitest::postKey(0, kJobKeyDelete);
  click(kAlrt, kRemoveJobAlertId, 2);
  dispatch();
  EXPECT_EQ(jobNames(), std::vector<std::string>({"A.MRK", "C.MRK"}));
  ASSERT_EQ(gJobRowCount, 2);
  EXPECT_EQ(rowText(1).substr(0, 7), "2. C   ");
  EXPECT_EQ(selectedJobRow(), 1);

  /* A job whose marker is being nested stays, whatever is pressed. */
  (*fx.doc)->busy = 1;
  key(kJobKeyDelete, optionKey);
  clickAt(buttonPoint(kJobRemoveButton), optionKey);
  EXPECT_EQ(jobNames(), std::vector<std::string>({"A.MRK", "C.MRK"}));
  (*fx.doc)->busy = 0;

  /* Clear with the option key asks nothing (no answer is posted: an alert would keep it). */
  key(kJobKeyClear, optionKey);
  EXPECT_EQ(jobNames(), std::vector<std::string>({"A.MRK"}));
  EXPECT_EQ(selectedJobRow(), 0);
  EXPECT_EQ(gNestQueueRunning, 1);
  /* The last job by the remove button with the option key: nothing asked, the queue stops. */
  clickAt(buttonPoint(kJobRemoveButton), optionKey);
  EXPECT_EQ(gNestJobs, nullptr);
  EXPECT_EQ(gJobRowCount, 0);
  EXPECT_EQ(gNestQueueRunning, 0);
  EXPECT_EQ(jobButtonEnabled(kJobRemoveButton), 0);
}

TEST_F(JobWindow, DraggingARowMovesItsJobInTheQueue) {
  job("A.MRK");
  job("B.MRK");
  job("C.MRK");
  open();
  /* The third dragged onto the first row, over the second: the head of the queue. */
  uitest::postDown(rowPoint(2));
  uitest::postMove(rowPoint(1));
  uitest::postMove(rowPoint(0));
  uitest::postUp(rowPoint(0));
  dispatch();
  EXPECT_EQ(jobNames(), std::vector<std::string>({"C.MRK", "A.MRK", "B.MRK"}));
  EXPECT_EQ(rowText(0).substr(0, 4), "1. C");
  EXPECT_EQ(rowText(1).substr(0, 4), "2. A");
  EXPECT_EQ(rowText(2).substr(0, 4), "3. B");
  EXPECT_EQ(selectedJobRow(), 0);
  /* The first dragged onto the third row: third. */
  uitest::postDown(rowPoint(0));
  uitest::postMove(rowPoint(2));
  uitest::postUp(rowPoint(2));
  dispatch();
  EXPECT_EQ(jobNames(), std::vector<std::string>({"A.MRK", "B.MRK", "C.MRK"}));
  EXPECT_EQ(rowText(2).substr(0, 4), "3. C");
  EXPECT_EQ(selectedJobRow(), 2);
  /* Released outside the list: the queue stays. */
  uitest::postDown(rowPoint(0));
  uitest::postMove(globalAt(300, 20));
  uitest::postUp(globalAt(300, 20));
  dispatch();
  EXPECT_EQ(jobNames(), std::vector<std::string>({"A.MRK", "B.MRK", "C.MRK"}));
}

TEST_F(JobWindow, ArrowsStepTheSelectionAndReturnOpensTheMarker) {
  job("A.MRK");
  job("B.MRK");
  open();
  EXPECT_EQ(jobButtonEnabled(kJobOpenButton), 0);
  key(kJobKeyDown);
  EXPECT_EQ(selectedJobRow(), 0) << "nothing selected: the first row";
  key(kJobKeyDown);
  key(kJobKeyDown);
  EXPECT_EQ(selectedJobRow(), 1) << "stops at the last row";
  key(kJobKeyUp);
  EXPECT_EQ(selectedJobRow(), 0);
  EXPECT_EQ(jobButtonEnabled(kJobOpenButton), 1);
  /* Return brings the job's marker window to the front; other keys do nothing. */
  key(0x7F);
  EXPECT_EQ(FrontWindow(), gNestJobWindow);
  key(kJobKeyReturn);
  EXPECT_EQ(FrontWindow(), window);
  /* A double click on a row does the same. */
  SelectWindow(gNestJobWindow);
  dispatch();
  clickAt(rowPoint(1));
  EXPECT_EQ(FrontWindow(), gNestJobWindow);
  gNestHoldRedraw = 1;
  clickAt(rowPoint(1));
  EXPECT_EQ(FrontWindow(), window);
  EXPECT_EQ(gNestHoldRedraw, 0);
}

TEST_F(JobWindow, AGrownWindowsListFillsItAndAClosedOneKeepsTheJobs) {
  job("A.MRK");
  job("B.MRK");
  open();
  Rect port;
  GetWindowPortBounds(gNestJobWindow, &port);
  EXPECT_EQ(port.right - port.left, kJobWindowWidth);
  EXPECT_EQ(port.bottom - port.top, kJobWindowHeight);
  Rect frame;
  GetFrameBounds(&frame);
  Point corner = globalAt(0, 0);
  EXPECT_EQ(corner.h, (frame.right - kJobWindowWidth) / 2) << "centred";
  EXPECT_EQ(corner.v, 30 + (frame.bottom - 30 - kJobWindowHeight) / 5) << "a fifth of the free height down";
  SizeWindow(gNestJobWindow, 800, 400, 1);
  gMrkJobWindowHooks.resized(gNestJobWindow);
  Rect view;
  GetListViewBounds(gJobList, &view);
  EXPECT_EQ(view.right, 800 - kJobBarWidth);
  EXPECT_EQ(view.bottom, 400);
  EXPECT_EQ(gJobListRect.right, view.right);
  /* A click where only the grown window reaches selects the row there. */
  clickAt(rowPoint(1, 760));
  EXPECT_EQ(selectedJobRow(), 1);

  /* Closed: the jobs stay, unlisted; opened again, the rows come back from the queue. */
  disposeMarkerWindow(gNestJobWindow);
  EXPECT_FALSE(jobWindowOpen());
  EXPECT_EQ(jobNames(), std::vector<std::string>({"A.MRK", "B.MRK"}));
  for (NestJobRec *j = gNestJobs; j; j = j->next) EXPECT_EQ(j->listed, 0);
  invalJobWindow();
  invalRunningJobRow();
  open();
  ASSERT_EQ(gJobRowCount, 2);
  EXPECT_EQ(rowText(1).substr(0, 4), "2. B");
  for (NestJobRec *j = gNestJobs; j; j = j->next) EXPECT_EQ(j->listed, 1);
}

TEST_F(JobWindow, EditCopyWithTheListInFrontCopiesTheJobs) {
  job("A.MRK");
  job("B.MRK", kJobDoneHandled);
  open();
  ZeroScrap();
  gMrkCmdHooks.run("copyMarkerPicture", 0);
  Handle h = NewHandle(0);
  long offset = 0;
  const long n = GetScrap(h, FOUR_CC('T', 'E', 'X', 'T'), &offset);
  ASSERT_GT(n, 0);
  const std::string text(*h, (size_t)n);
  DisposeHandle(h);
  /* Records end in CR, fields in a tab: the row number, the file name and seven columns. */
  std::vector<std::vector<std::string>> records;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line, '\r');) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      fields.push_back(line.substr(from, tab - from));
    EXPECT_EQ(from, line.size()) << "every field ends in a tab";
    records.push_back(fields);
  }
  ASSERT_EQ(records.size(), 2u);
  const std::string limit = std::to_string(gNestJobs->nestTimeMin), stop = std::to_string(gNestJobs->nestStopYield);
  EXPECT_EQ(records[0], std::vector<std::string>({"1", "A.MRK", "queued", "---", "---", "0.0", "0.0", limit, stop}));
  ASSERT_EQ(records[1].size(), 9u);
  EXPECT_EQ(records[1][2], "done");
  EXPECT_TRUE(gOtherCommands.empty());
  /* With the marker window in front, Copy is the marker's own. */
  SelectWindow(window);
  ZeroScrap();
  gMrkCmdHooks.run("copyMarkerPicture", 0);
  EXPECT_EQ(gOtherCommands, std::vector<std::string>({"copyMarkerPicture"}));
  h = NewHandle(0);
  offset = 0;
  EXPECT_LE(GetScrap(h, FOUR_CC('T', 'E', 'X', 'T'), &offset), 0);
  DisposeHandle(h);
}

/* The columns of a row in a monospaced font: each exactly its nominal width. */
std::vector<std::string> rowColumns(const std::string &row) {
  static const int kWidths[] = {20, 14, 15, 12, 12, 12, 10, 10};
  std::vector<std::string> out;
  size_t at = 0;
  for (int w : kWidths) {
    std::string c = row.substr(at, (size_t)w);
    c.erase(c.find_last_not_of(' ') + 1);
    c.erase(0, c.find_first_not_of(' '));
    out.push_back(c);
    at += (size_t)w;
  }
  return out;
}

/* The shirt fixture in its four sizes on a marker shown in a window, queued and started as the
   Automatic menu does, the event loop turned with the test clock. */
class ShirtQueue : public MrkFileTest {
 protected:
  /* What the program keeps for its whole life once a marker window and the job list were
     first shown is made before the blocks are counted. */
  static void SetUpTestSuite() {
    MrkFileTest::SetUpTestSuite();
    MrkDoc **first = newMarkerDoc();
    WindowPtr w = showInMarkerWindow(first);
    gCurMarker = first;
    {
      MarkerResources resources;
      createJobWindow(1);
      drawJobWindow();
      closeJobWindow();
    }
    if (w) {
      setWindowMarker(w, newMarkerDoc());
      disposeMarkerWindow(w);
    }
    disposeMarkerDoc(first);
    gCurMarker = nullptr;
  }
  void SetUp() override {
    MrkFileTest::SetUp();
    dir = std::filesystem::temp_directory_path() / ("vestamo-jobwin-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"})
      std::filesystem::copy_file(shirtFixtureDir() / f, dir / f);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    doc = gCurMarker;
    window = showInMarkerWindow(doc);
    ASSERT_NE(window, nullptr);
    gMarkerWindow = window;
    gCurMarker = doc;
    installNestJobs();
    installNestEngine();
    gQuestionAnswer = 1;
    gNestQueueRunning = 0;
    tbAdvanceTestClock(0);
  }
  void TearDown() override {
    closeJobWindow();
    while (gNestJobs) {
      if (gNestJobs->marker) endNestRun(gNestJobs->marker);
      unlinkNestJob(gNestJobs);
    }
    while (gNestRequests) disposeNestRequest(gNestRequests->runId);
    gQuestionAnswer = 0;
    gNestQueueRunning = 1;
    forgetNestRunRec(doc);
    forgetNestRecords(doc);
    setWindowMarker(window, newMarkerDoc());
    disposeMarkerWindow(window);
    gCurMarker = doc;
    std::filesystem::remove_all(dir);
    resources.reset();  /* the resources it loaded go with the file */
    MrkFileTest::TearDown();
  }
  /* One turn of the event loop: the worker runs until its next yield, then the poller. */
  void turn(uint32_t seconds) {
    YieldToAnyThread();
    EventRecord e{};
    pollNestJobs(&e);
    tbAdvanceTestClock(seconds);
  }
  std::vector<std::string> row() {
    drawJobWindow();
    return gJobRowCount > 0 ? rowColumns(rowText(0)) : std::vector<std::string>();
  }
  KeepDriverHooks hooks;
  std::unique_ptr<MarkerResources> resources = std::make_unique<MarkerResources>();
  std::filesystem::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  MrkDoc **doc = nullptr;
  WindowPtr window = nullptr;
};

TEST_F(ShirtQueue, TheRunningJobsRowShowsItsMinutesGrowAndItsBestVersionAfterTheRun) {
  ASSERT_NE(addShirtInFourSizes(vol, dirID), nullptr);
  CopyCStringToPascal("SHIRT.MRK", (*(*doc)->patDoc)->fileInfo.name);
  nestTimeMin(*doc) = 2;
  nestSaveWhenDone(*doc) = 0;
  nestMultiPass(*doc) = 0;
  ASSERT_EQ(queueCurrentMarker(1), 1);
  ASSERT_TRUE(jobWindowOpen()) << "made for the job, hidden";
  EXPECT_EQ(gJobListMono, 1) << "the list's font is monospaced";
  NestJobRec *job = findJobOfMarker(doc);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(row()[1], "queued");
  EXPECT_EQ(row()[2], "---");
  EXPECT_EQ(row()[4], "0.00");

  /* Running: the elapsed minutes follow the clock. */
  std::vector<double> minutes;
  for (int k = 0; k < 400 && job->state != kJobDoneHandled && job->state != kJobFailedHandled; k++) {
    turn(10);
    if (job->state != kJobRunning || !(*doc)->busy) continue;
    const std::vector<std::string> r = row();
    EXPECT_EQ(r[0], "1. SHIRT") << "the marker's file name";
    EXPECT_EQ(r[1], "running");
    if (r[2] != "---") minutes.push_back(std::stod(r[2]));
  }
  ASSERT_EQ(job->state, kJobDoneHandled);
  ASSERT_GE(minutes.size(), 3u);
  EXPECT_LT(minutes.front(), 0.5);
  EXPECT_GE(minutes.back(), 1.5) << "two minutes of clock";
  for (size_t k = 1; k < minutes.size(); k++) EXPECT_GE(minutes[k], minutes[k - 1]) << k;
  EXPECT_GT(minutes.back(), minutes.front());

  /* Done: the minutes it ran, the best version's efficiency and length, which the marker now
     shows. */
  const std::vector<std::string> r = row();
  EXPECT_EQ(r[1], "done");
  ASSERT_NE(r[2], "---") << "a finished job keeps its minutes";
  EXPECT_GE(std::stod(r[2]), minutes.back());
  ASSERT_NE((*doc)->versions, nullptr);
  const double efficiency = std::stod(r[4]), length = std::stod(r[5]);
  EXPECT_GT(efficiency, 30.0);
  EXPECT_NEAR(efficiency, calcMarkerEfficiency(doc), 0.5);
  gCurMarker = doc;
  EXPECT_NEAR(length, markerUsedLength() / 5.0, 0.5) << "centimetres of the nested marker";
}

}  // namespace
