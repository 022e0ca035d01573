// dragpieces_test.cpp: the drag of the selection driven by scripted input on the headless
// display (press, moves, keys, release, fed one line at a time as the loop takes them): the
// pieces stop at the fabric's edge, a folded selection moves only along the marker, a Control
// drop centres a piece on the one below, an arrow ends the drag with a bump, Delete sends the
// pieces back where they were, keypad commands turn, refuse and zoom, the check on drop holds
// the drag, a view change starts the record again; and the nudge, one undo move for a held key.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bumpfixture.h"
#include "marker/model/draghooks.h"
#include "marker/model/dragpieces.h"
#include "marker/model/guidelines.h"
#include "marker/model/queries.h"
#include "patmodel/viewmap.h"
#include "platform/display/display.h"
#include "platform/display/headless.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/program.h"
#include "shell/app/apphooks.h"

namespace {

/* No windows, an empty queue and the mouse at rest, as every input test starts. */
void resetInput() {
  displayStart();
  uitest::disposeAllWindows();
  FlushEvents(everyEvent, 0);
  EventRecord e;
  while (GetNextEvent(everyEvent, &e)) {}
  headlessReset();
}

class DragTest : public BumpTest {
 protected:
  void SetUp() override {
    port_ = tbCurrentPort();
    resetInput();
    BumpTest::SetUp();
    dragHooks_ = gMrkDragHooks;
    editHooks_ = gMrkEditHooks;
    program_ = gProgram;
    scale_ = gMarkerViewScale;
    gProgram = kProgramMarker;
    marker_ = new BumpMarker();
    /* One pixel a model unit: the document's creation set the scale for its fabric. */
    gMarkerViewScale = 1.0;
    (*(*(*marker_->doc)->patDoc)->state)->scale = 1.0;
    const Rect bounds = {0, 0, 600, 1200};
    ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld((CGrafPtr)world_, nullptr);
    gDragInProgress = 0;
    gDragViewChanged = 0;
  }
  void TearDown() override {
    displaySetScriptCondition(nullptr);
    displayRunScript("/dev/null");
    if (!path_.empty()) unlink(path_.c_str());
    SetPort(port_);
    DisposeGWorld(world_);
    delete marker_;
    gMrkDragHooks = dragHooks_;
    gMrkEditHooks = editHooks_;
    gProgram = program_;
    gMarkerViewScale = scale_;
    resetInput();
    SetPort(port_);
    BumpTest::TearDown();
  }
  MrkStateRec *state() { return *(*(*marker_->doc)->patDoc)->state; }
  /* A w x h piece placed at (x, y), selected and counted. */
  PatInstance **piece(int32_t index, double w, double h, double x, double y, bool selected) {
    PatInstance **p = marker_->put(marker_->rect(index, w, h), x, y, selected);
    if (selected) state()->selectedPieces++;
    return p;
  }
  /* The script's lines fed one at a time as the drag takes them. */
  void script(const std::string &lines) {
    path_ = ::testing::TempDir() + "drag_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path_) << lines;
    displayRunScript(path_.c_str());
  }
  /* The scripted press, taken as the event loop takes it; then the drag until the release. */
  bool drag(const std::string &lines, DPoint *total, PatInstance ***onto = nullptr) {
    script(lines);
    EventRecord e;
    Point start = {0, 0};
    bool pressed = false;
    for (int i = 0; i < 50 && !pressed; i++)
      if (GetNextEvent(mDownMask, &e)) start = e.where, pressed = true;
    EXPECT_TRUE(pressed) << "no press came";
    PatInstance **snapped = nullptr;
    const bool changed = dragSelection(start, kDragEndAtMouseUp, total, &snapped);
    if (onto) *onto = snapped;
    EXPECT_EQ(gDragInProgress, 0);
    return changed;
  }
  static DPoint at(PatInstance **p) { return (*p)->position; }

  GrafPtr port_ = nullptr;
  GWorldPtr world_ = nullptr;
  BumpMarker *marker_ = nullptr;
  MrkDragHooks dragHooks_{};
  MrkEditHooks editHooks_{};
  ProgramKind program_ = kProgramDesign;
  double scale_ = 1;
  std::string path_;
};

TEST_F(DragTest, ThePiecesStopAtTheFabricEdgeWhileTheMouseGoesOn) {
  /* Fabric 0..1000 x 0..400; the piece 50 x 40 at (100, 100). Each row: where the mouse goes
     from (120, 120), and where the piece's corner must end. */
  struct Row {
    int h, v;
    double x, y;
  } rows[] = {{-300, 120, 0, 100},  {2000, 120, 950, 100}, {120, -500, 100, 0},
              {120, 900, 100, 360}, {-50, -50, 0, 0},      {400, 300, 380, 280}};
  for (const Row &r : rows) {
    SCOPED_TRACE(std::to_string(r.h) + ", " + std::to_string(r.v));
    PatInstance **p = piece(0, 50, 40, 100, 100, true);
    DPoint total;
    EXPECT_TRUE(drag("press 120 120\nmove 300 200\nmove " + std::to_string(r.h) + " " +
                         std::to_string(r.v) + "\nrelease " + std::to_string(r.h) + " " +
                         std::to_string(r.v) + "\n",
                     &total));
    EXPECT_DOUBLE_EQ(at(p).x, r.x);
    EXPECT_DOUBLE_EQ(at(p).y, r.y);
    EXPECT_DOUBLE_EQ(total.x, r.x - 100);
    EXPECT_DOUBLE_EQ(total.y, r.y - 100);
    removePatInstance(p, marker_->doc, 0);
    BumpMarker::select(p, false);
    state()->selectedPieces = 0;
  }
}

TEST_F(DragTest, AFoldedSelectionMovesOnlyAlongTheMarker) {
  MPieceRec **e = marker_->rect(0, 50, 40);
  PatInstance **p = marker_->place(e, 100, 100, kOrientFoldFirst);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ((*p)->orientation, kOrientFoldFirst);
  state()->selectedPieces = 1;
  const double y = at(p).y;
  DPoint total;
  EXPECT_TRUE(drag("press 120 110\nmove 160 150\nmove 200 190\nrelease 200 190\n", &total));
  EXPECT_DOUBLE_EQ(at(p).x, 180);
  EXPECT_DOUBLE_EQ(at(p).y, y) << "while dragging and at the end";
  EXPECT_DOUBLE_EQ(total.x, 80);
  EXPECT_DOUBLE_EQ(total.y, 0);
}

TEST_F(DragTest, ControlOnReleaseCentresASinglePieceOnThePieceBelow) {
  PatInstance **below = piece(0, 50, 40, 100, 100, false);
  PatInstance **p = piece(1, 30, 20, 300, 100, true);
  DPoint total;
  PatInstance **onto = nullptr;
  /* Dropped partly over the piece below, at (140, 105); its centre is (125, 120). */
  EXPECT_TRUE(drag("press 310 110\nmove 200 110\nmove 150 115\nrelease 150 115 cmd\n", &total, &onto));
  EXPECT_EQ(onto, below);
  EXPECT_DOUBLE_EQ(at(p).x + 15, 125);
  EXPECT_DOUBLE_EQ(at(p).y + 10, 120);
  EXPECT_DOUBLE_EQ(total.x, at(p).x - 300) << "the total includes the snap";
  EXPECT_DOUBLE_EQ(total.y, at(p).y - 100);

  /* Without the modifier the piece stays where it was dropped. */
  DPoint plain;
  EXPECT_TRUE(drag("press 120 110\nmove 400 300\nrelease 400 300\n", &plain, &onto));
  EXPECT_EQ(onto, nullptr);
  EXPECT_DOUBLE_EQ(plain.x, 280);
}

TEST_F(DragTest, AnArrowKeyEndsTheDragWithABumpCountedInTheTotal) {
  PatInstance **wall = piece(0, 50, 40, 100, 100, false);
  PatInstance **p = piece(1, 30, 20, 400, 110, true);
  DPoint total;
  EXPECT_TRUE(drag("press 410 120\nmove 350 120\nkey left\n", &total));
  EXPECT_DOUBLE_EQ(at(p).x, 150) << "bumped against the piece on its left";
  EXPECT_DOUBLE_EQ(at(wall).x, 100);
  EXPECT_DOUBLE_EQ(total.x, -250) << "drag -60 and the bump's -190";
  EXPECT_DOUBLE_EQ(total.y, 0);
}

TEST_F(DragTest, DeleteSendsThePiecesBackKeepingWhereTheDragFoundThem) {
  PatInstance **p = piece(0, 50, 40, 100, 100, true);
  MPieceRec **e = (*p)->entry;
  const int32_t remaining = (*e)->remaining;
  clearCmdTrace();
  DPoint total;
  EXPECT_FALSE(drag("press 120 120\nmove 220 170\nkey delete\n", &total));
  EXPECT_DOUBLE_EQ(total.x, 100);
  EXPECT_TRUE((*p)->flags & kInstHidden);
  EXPECT_TRUE((*p)->flags & kInstMarked) << "kept for undo";
  EXPECT_DOUBLE_EQ(at(p).x, 100) << "moved back by the total";
  EXPECT_DOUBLE_EQ(at(p).y, 100);
  EXPECT_EQ((*e)->remaining, remaining + 1);
  EXPECT_TRUE(state()->flags & kMrkStateDirty);
}

TEST_F(DragTest, KeypadTurnsRefusedUnderTheOneWayRuleBeepAndTheDragGoesOn) {
  (*(*marker_->doc)->params)->napMode = 1;
  PatInstance **p = piece(0, 50, 40, 100, 100, true);
  const long beeps = tbSoundBeepCount();
  DPoint total;
  EXPECT_TRUE(drag("press 120 120\nkey 1\nkey 3\nmove 170 120\nrelease 170 120\n", &total));
  EXPECT_EQ(tbSoundBeepCount(), beeps + 2);
  EXPECT_EQ((*p)->orientation, kOrientNormal);
  EXPECT_DOUBLE_EQ(at(p).x, 150) << "the drag went on";
}

TEST_F(DragTest, AKeypadTurnCountsAsAChangeWithoutDisplacement) {
  PatInstance **p = piece(0, 50, 40, 100, 100, true);
  DPoint total;
  EXPECT_TRUE(drag("press 120 120\nkey 9\nrelease 120 120\n", &total));
  EXPECT_EQ((*p)->orientation, kOrientFree) << "a quarter turn";
  EXPECT_DOUBLE_EQ(total.x, 0);
  EXPECT_FALSE(drag("press 120 120\nkey x\nrelease 120 120\n", &total)) << "a key of no command";
  EXPECT_TRUE(drag("press 120 120\nkey 9\nkey x\nrelease 120 120\n", &total))
      << "a turn, then a key of no command: the turn still changed the marker";
}

double gZoomScale = 1;
Point gZoomAt = {0, 0};
int zoomForTest(WindowPtr, int in, Point p) {
  gZoomAt = p;
  gZoomScale *= in ? 1.25 : 0.8;
  gMarkerViewScale = gZoomScale;
  return 1;
}

TEST_F(DragTest, ZoomKeysZoomAboutTheLastMousePointAndTheNextMoveContinuesFromTheMouse) {
  gZoomScale = 1;
  gMrkDragHooks.zoomAbout = zoomForTest;
  PatInstance **p = piece(0, 50, 40, 100, 100, true);
  DPoint total;
  EXPECT_TRUE(drag("press 120 120\nmove 140 120\nkey +\nmove 190 120\nrelease 190 120\n", &total));
  EXPECT_EQ(gZoomAt.h, 140);
  EXPECT_EQ(gZoomAt.v, 120);
  /* 20 pixels at scale 1, then 50 pixels at 1.25: 20 + 40 model units, no jump at the zoom. */
  EXPECT_DOUBLE_EQ(at(p).x, 160);
  EXPECT_DOUBLE_EQ(total.x, 60);

  /* With Command held the keypad table is off ("9" turns nothing) and "." and "," zoom. */
  const double scale = gZoomScale;
  EXPECT_TRUE(drag("press 200 120\nkeydown cmd\nkey 9\nkey .\nkey ,\nkey ,\nkeyup cmd\nrelease 200 120\n",
                   &total));
  EXPECT_EQ((*p)->orientation, kOrientNormal);
  EXPECT_DOUBLE_EQ(gZoomScale, scale * 1.25 * 0.8 * 0.8);
}

int gDropChecks = 0;
int checkOnDropForTest(void) {
  gDropChecks++;
  return 1;
}

TEST_F(DragTest, ADropThatLeavesAnOverlapBeepsAndTheDragGoesOn) {
  gDropChecks = 0;
  gMrkDragHooks.checkOverlapOnDrop = checkOnDropForTest;
  piece(0, 50, 40, 100, 100, false);
  PatInstance **p = piece(1, 50, 40, 300, 100, true);
  const long beeps = tbSoundBeepCount();
  DPoint total;
  EXPECT_TRUE(drag("press 310 110\nmove 130 110\nrelease 130 110\nmove 410 110\nrelease 410 110\n", &total));
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ(gDropChecks, 2);
  EXPECT_DOUBLE_EQ(at(p).x, 400) << "dropped clear of the other piece at the second release";
  EXPECT_FALSE((*(*marker_->doc)->options)->flags & kMrkOptOverlap);
}

bool gViewChanged = false;
int changeViewOnce(WindowPtr, Point p) {
  /* The view changes to scale 2 when the mouse first reaches x 160. */
  if (p.h == 160 && !gViewChanged) {
    gViewChanged = true;
    gMarkerViewScale = 2;
    gDragViewChanged = 1;
  }
  return 0;
}

TEST_F(DragTest, TheRecordStartsAgainWhenTheViewChanges) {
  gViewChanged = false;
  gMrkDragHooks.autoScroll = changeViewOnce;
  PatInstance **p = piece(0, 50, 40, 100, 100, true);
  DPoint total;
  EXPECT_TRUE(drag("press 120 120\nmove 140 120\nmove 160 120\nmove 200 120\nrelease 200 120\n", &total));
  EXPECT_EQ(gDragViewChanged, 0);
  /* 20 pixels at scale 1 before the change; from there on the mouse at 2: 40 pixels are 20. */
  EXPECT_DOUBLE_EQ(at(p).x, 140);
  EXPECT_DOUBLE_EQ(total.x, 40);
}

TEST_F(DragTest, SelectedGuideLinesMoveWithThePiecesAndBoundTheDrag) {
  PatInstance **p = piece(0, 50, 40, 100, 100, true);
  GuideLineRec **line = newGuideLine(DPoint{300, 0}, 0);
  ASSERT_NE(line, nullptr);
  addGuideLineCounted(line, marker_->doc);
  DPoint total;
  EXPECT_TRUE(drag("press 120 120\nmove 2000 120\nrelease 2000 120\n", &total));
  EXPECT_DOUBLE_EQ((*line)->position, 1000) << "the line stops at the fabric's right side";
  EXPECT_DOUBLE_EQ(at(p).x, 800);
}

/* ---- The nudge ---- */

/* The key's repeats as a keyboard sends them: one event each time the nudge waits. */
std::vector<EventKind> gKeyEvents;
short gKeyCode = 0;
Boolean nextKeyEvent(EventMask, EventRecord *e, uint32_t, RgnHandle, short) {
  if (gKeyEvents.empty()) return false;
  const EventKind what = gKeyEvents.front();
  gKeyEvents.erase(gKeyEvents.begin());
  *e = EventRecord{what, (uint32_t)gKeyCode << 8, 0, Point{0, 0}, 0};
  return what != nullEvent;
}

/* The key goes down (the key map holds it) and its key-down is taken, as the key handler
   took it before the nudge. */
void pressKey(short keyCode) {
  headlessPostEvent(keyDown, (uint32_t)keyCode << 8, Point{0, 0}, 0);
  EventRecord e;
  GetNextEvent(keyDownMask, &e);
}

TEST_F(DragTest, AHeldArrowNudgesOncePerRepeatAndRecordsOneUndoMove) {
  const AppHooks saved = gAppHooks;
  gAppHooks.waitEvent = nextKeyEvent;
  gMarkerViewScale = 0.5;  /* one pixel is two model units */
  PatInstance **p = piece(0, 50, 40, 100, 100, true);
  gKeyCode = 0x7C;
  pressKey(0x7C);
  gKeyEvents = {autoKey, autoKey, autoKey, keyUp};
  ASSERT_TRUE(nudgeSelectionKey(0x7C));
  EXPECT_DOUBLE_EQ(at(p).x, 108) << "the first move and three repeats";
  EXPECT_EQ(state()->undo.kind, 2);
  EXPECT_DOUBLE_EQ(state()->undo.displacement.x, 8) << "one undo move of count x d";
  EXPECT_DOUBLE_EQ(state()->undo.displacement.y, 0);
  EXPECT_TRUE((*p)->flags & kInstMarked);

  /* Up, released at once: one step; another key's repeat moves nothing. */
  gKeyCode = 0x7E;
  pressKey(0x7E);
  gKeyEvents = {keyUp};
  headlessPostEvent(autoKey, 0x7C << 8, Point{0, 0}, 0);
  ASSERT_TRUE(nudgeSelectionKey(0x7E));
  EXPECT_DOUBLE_EQ(at(p).y, 98);
  EXPECT_DOUBLE_EQ(state()->undo.displacement.y, -2);
  gAppHooks = saved;
}

TEST_F(DragTest, NothingSelectedNudgesNothing) {
  PatInstance **p = piece(0, 50, 40, 100, 100, false);
  EXPECT_FALSE(nudgeSelectionKey(0x7B));
  EXPECT_DOUBLE_EQ(at(p).x, 100);
  EXPECT_EQ(state()->undo.kind, 0);
}

TEST(DragKeypad, TypedCharactersGiveTheirKeypadCodes) {
  struct Row {
    short ch, keyCode;
    int code;
  } rows[] = {{'C', 0x08, -1},   {'c', 0x08, -1},   {',', 0x2B, -1},   {'1', 0x12, 0x53},
              {'9', 0x19, 0x5C}, {'+', 0x7F, 0x45}, {'-', 0x1B, 0x4E}, {'/', 0x2C, 0x4B},
              {0, 0x56, 0x56},   {'x', 0x07, 0x07}, {0, 0x7B, 0x7B}};
  for (const Row &r : rows) EXPECT_EQ(keypadCommandKey(r.ch, r.keyCode), r.code) << r.ch;
  /* The keys that end a drag, before any piece is touched. */
  headlessReset();
  for (short code : {0x33, 0x47, 0x75}) EXPECT_EQ(dragKeyDown(&gDragTrack, code, 0), kDragKeyDelete) << code;
  for (short code : {0x7B, 0x7C, 0x7D, 0x7E}) EXPECT_EQ(dragKeyDown(&gDragTrack, code, 0), kDragKeyArrow) << code;
}

}  // namespace
