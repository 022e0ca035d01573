// The arrow drag of the selection in a real pattern window (headless) through the undo
// recorder: the three feedback styles end with the same document, a drag is one undo step,
// refusals, drops after a release over the palette, keys during a drag, and the nudge.
#include "design/tools/tests/tooltest.h"

#include <math.h>

#include "design/commands/cmdregister.h"
#include "design/commands/undocmd.h"
#include "design/commands/undorec.h"
#include "design/tools/movesel.h"
#include "design/tools/nudge.h"
#include "design/tools/seldrag.h"
#include "design/tools/selection.h"
#include "design/tools/tests/dochash.h"
#include "design/tools/toolentries.h"
#include "design/tools/winkeys.h"
#include "output/draw/hilite.h"
#include "geometry/bound.h"
#include "geometry/dartgeom.h"
#include "patmodel/innerpts.h"
#include "geometry/spline.h"
#include "geometry/tests/splinetest.h"
#include "patmodel/annot.h"
#include "patmodel/patlinks.h"
#include "patmodel/ringutil.h"
#include "patmodel/selmove.h"
#include "patmodel/split.h"
#include "patmodel/undo.h"
#include "services/prefs/prefsglobals.h"
#include "shell/views/zoom.h"
#include "shell/windows/winbuffers.h"

namespace {

void noWait(uint32_t) {}

class DragTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    resetToolEntries();
    gToolEntries.doRegisteredCmd = doRegisteredCmd;
    gNudgeRepeatWait = noWait;
    setView(4.0, 0, 0);
  }
  void TearDown() override {
    resetToolEntries();
    ToolTest::TearDown();
  }
  void setView(double zoom, int32_t h, int32_t v) {
    ViewRec view = {zoom, h, v};
    setPWindowView(&view, w);
    enterView();
  }
  long undoCount() { return (*(*gCurPatDoc)->undoList)->count; }

  /* The mixed fixture: A with an unselected linked copy and an attached annotation, B, both
     selected whole, a free selected annotation; C unselected. */
  void buildWhole() {
    clearAllUndoLists();
    a = addPat({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    makePatRgn(a);
    copy = addLinkedCopy(a, copyBound((*a)->outline, nullptr), 1, 0, 0);
    ASSERT_NE(copy, nullptr);
    deselectPat(copy, 1);
    setPatOffset(copy, 40, 0);
    makePatRgn(copy);
    b = addPat({{10, 50}, {25, 50}, {25, 70}});
    makePatRgn(b);
    c = addPat({{60, 50}, {80, 50}, {80, 70}, {60, 70}});
    makePatRgn(c);
    attached = newAnnot();
    SetRect(&attached->textRect, 12, 12, 20, 16);
    addAnnotToDoc(gCurPatDoc, attached);
    deselectAnnot(attached, 1);
    ASSERT_EQ(attachAnnotToPat(attached, a, 0), 1);
    free = newAnnot();
    SetRect(&free->textRect, 50, 20, 58, 24);
    addAnnotToDoc(gCurPatDoc, free);
    selectPat(a, 1);
    selectPat(b, 1);
    selectAnnot(free, 1);
    invalSelSummary();
  }
  /* C also partly selected: one end of its spline edge. */
  void addPartSelection() {
    bulgeEdge(getNthNode((*c)->outline, 0)->outEdge, 3);
    selectVertex(getNthNode((*c)->outline, 1), 1);
    invalSelSummary();
  }
  static void bulgeEdge(EdgeRec *e, double amount) {
    DPoint s = e->start->pos, t = e->end->pos;
    e->spline = fitNodes({s, makeDPt((s.x + t.x) / 2, (s.y + t.y) / 2 - amount), t});
    e->curveType = kCurveSpline;
  }

  /* Posts a drag from the window point start through steps pixels moves to end, released
     there, and runs command 19 from the model point under start. */
  int32_t drag(Point start, Point end, int steps) {
    for (int i = 1; i <= steps; i++) {
      Point p = {(short)(start.v + (end.v - start.v) * i / steps), (short)(start.h + (end.h - start.h) * i / steps)};
      moveGlobal(globalOfView(p));
    }
    headlessPostEvent(mouseUp, 0, globalOfView(end), 0);
    return runDrag(start);
  }
  int32_t runDrag(Point start) {
    enterView();
    DPoint m;
    viewPtToModel(start, &m);
    CmdArgsRec args = {};
    args.pt1 = m;
    hiliteSelection(gCurPatDoc);
    const int32_t r = doUndoableCmd(kCmdArrowDragCode, 0, 0, arrowDragCallback, args);
    enterView();
    return r;
  }
  static constexpr int32_t kCmdArrowDragCode = 19;

  PatRec **a = nullptr, **b = nullptr, **c = nullptr, **copy = nullptr;
  AnnotRec *attached = nullptr, *free = nullptr;
};

/* The same drag (37 by -23 pixels at zoom 4: 9.25 by -5.75 model units) in many small steps
   with outline feedback, in one step with the picture and through the offscreen layers ends
   with the same document, annotations at their start plus the total rounded once; each is one
   undo step, and Undo brings back the document of before. */
TEST_F(DragTest, TheThreeFeedbackStylesEndWithTheSameDocument) {
  buildWhole();
  const int32_t idA = (*a)->id, idCopy = (*copy)->id;
  const uint64_t before = dochash::docHash();
  auto check = [&](DragFeedbackProc style, int steps, int32_t scrollH) {
    PatRec **pa = findPatByID(idA, gCurPatDoc), **pc = findPatByID(idCopy, gCurPatDoc);
    ASSERT_TRUE(pa && pc);
    setView(4.0, scrollH, 0);
    /* Scrolled far to the right the selection is out of view, so no picture can be made of
       it; the pointer stays in the view (outside it the view would scroll). */
    const short h = (short)(200 + scrollH);
    const Point start = {200, h}, end = {(short)(200 - 23), (short)(h + 37)};
    ASSERT_EQ(drag(start, end, steps), 1);
    EXPECT_EQ(gDragRec.feedback, style);
    EXPECT_DOUBLE_EQ((*pa)->pendingOffset.x, 9.25);
    EXPECT_DOUBLE_EQ((*pa)->pendingOffset.y, -5.75);
    EXPECT_DOUBLE_EQ((*pc)->pendingOffset.x, 40 + 9.25);
    AnnotRec *an = (*(*gCurPatDoc)->objLists)->annots;
    for (; an; an = an->next) {
      if (an->flags & kAnnotAttached) {
        EXPECT_EQ(an->textRect.left, 12 + 9);
        EXPECT_EQ(an->textRect.top, 12 - 6);
      } else {
        EXPECT_EQ(an->textRect.left, 50 + 9);   /* 9.25 rounded once */
        EXPECT_EQ(an->textRect.top, 20 - 6);    /* -5.75 rounded once */
      }
    }
    EXPECT_EQ(undoCount(), 1);
  };
  check(dragImageFeedback, 1, 0);
  const uint64_t moved = dochash::docHash();
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(dochash::docHash(), before);
  clearAllUndoLists();

  check(dragOutlineFeedback, 37, 4000);
  EXPECT_EQ(dochash::docHash(), moved);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(dochash::docHash(), before);
  clearAllUndoLists();

  gBufferedDrawing = 1;
  newWindowBuffers(w);
  check(dragBufferedFeedback, 37, 0);
  EXPECT_EQ(dochash::docHash(), moved);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(dochash::docHash(), before);
  gBufferedDrawing = 0;
}

/* With a partly selected pattern (one end of a spline edge) the outline feedback and the
   layered window both end where one move by the whole offset puts the document. */
TEST_F(DragTest, PartSelectionsEndWhereOneMoveByTheTotalPutsThem) {
  buildWhole();
  addPartSelection();
  const uint64_t before = dochash::docHash();
  /* The oracle: one move by the whole offset, with the drag's upkeep, as a command of its own. */
  auto once = [](CmdArgsRec) -> int32_t {
    moveSelection(makeDPt(9.25, -5.75));
    assureCcwiseOfMovedPats(gCurPatDoc);
    updateChangedPats(gCurPatDoc);
    raiseSelPats();
    return 1;
  };
  ASSERT_EQ(doUndoableCmd(19, 0, 0, once, CmdArgsRec{}), 1);
  const uint64_t oracle = dochash::docHash();
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  ASSERT_EQ(dochash::docHash(), before);
  clearAllUndoLists();
  const Point start = {200, 200}, end = {(short)(200 - 23), (short)(200 + 37)};
  for (int layered = 0; layered < 2; layered++) {
    SCOPED_TRACE(layered);
    gBufferedDrawing = (unsigned char)layered;
    if (layered) newWindowBuffers(w);
    ASSERT_EQ(drag(start, end, 23), 1);
    EXPECT_EQ(gDragRec.feedback, layered ? dragBufferedFeedback : dragOutlineFeedback);
    EXPECT_EQ(dochash::docHash(), oracle);
    ASSERT_EQ(undoCmd(gCurPatDoc), 1);
    EXPECT_EQ(dochash::docHash(), before);
    clearAllUndoLists();
  }
  gBufferedDrawing = 0;
}

/* A selected split end, or dart vertices without their apex, in a pattern that is not wholly
   selected: beep 44 or 47, nothing recorded. A drag that comes back to its start records
   nothing either. */
TEST_F(DragTest, RefusalsAndADragBackToTheStartRecordNothing) {
  PatRec **p = addPat({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
  Handle h = NewHandle(2 * sizeof(DPoint));
  ((DPoint *)*h)[0] = makeDPt(30, 10);
  ((DPoint *)*h)[1] = makeDPt(30, 50);
  newPatSplit(2, h, getNthNode((*p)->outline, 0)->outEdge, getNthNode((*p)->outline, 2)->outEdge, 0.5, 0.5);
  DisposeHandle(h);
  VertexRec *end = patSplitRing(p);
  end->next->flags &= (uint16_t)~kVFlagSel1;
  selectVertex(end, 1);
  invalSelSummary();
  const uint64_t before = dochash::docHash();
  const Point start = viewOf(makeDPt(30, 10));
  clearBeepLog();
  EXPECT_EQ(drag(start, Point{(short)(start.v + 8), (short)(start.h + 8)}, 4), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepSplitEndDrag);
  EXPECT_EQ(undoCount(), 0);
  EXPECT_EQ(dochash::docHash(), before);

  /* A leg vertex of a dart without its apex. */
  deselectAll(gCurPatDoc, 1);
  PatRec **dp = addPat({{100, 10}, {110, 10}, {120, 10}, {130, 10}, {130, 40}, {100, 40}});
  VertexRec *tip = addPatPoint(115, 25, dp);
  int code = 0;
  ASSERT_NE(addDartAtLegs(tip, getNthNode((*dp)->outline, 1), getNthNode((*dp)->outline, 2), 0, &code), nullptr) << code;
  deselectAll(gCurPatDoc, 1);
  selectVertex(getNthNode((*dp)->outline, 1), 1);
  invalSelSummary();
  const uint64_t withDart = dochash::docHash();
  FlushEvents(everyEvent, 0);
  clearBeepLog();
  const Point s1 = viewOf(makeDPt(110, 10));
  EXPECT_EQ(drag(s1, Point{(short)(s1.v + 8), (short)(s1.h + 8)}, 4), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepDartVertexDrag);
  EXPECT_EQ(undoCount(), 0);
  EXPECT_EQ(dochash::docHash(), withDart);

  deselectAll(gCurPatDoc, 1);
  selectVertex(getNthNode((*p)->outline, 1), 1);
  invalSelSummary();
  FlushEvents(everyEvent, 0);
  const Point s2 = viewOf(makeDPt(50, 10));
  for (int i = 1; i <= 5; i++) moveGlobal(globalOfView(Point{(short)(s2.v + i), (short)(s2.h + i)}));
  const uint64_t beforeBack = dochash::docHash();
  EXPECT_EQ(drag(s2, s2, 3), 0);
  EXPECT_EQ(undoCount(), 0);
  EXPECT_EQ(dochash::docHash(), beforeBack);
}

/* A release over the palette does not end the drag: the next click in the view drops it.
   Escape does not cancel; Return ends the drag at the mouse. */
TEST_F(DragTest, PaletteReleasesEscapeAndReturn) {
  PatRec **p = addPat({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  makePatRgn(p);
  selectPat(p, 1);
  invalSelSummary();
  const Point start = viewOf(makeDPt(20, 20));
  const Rect &palette = gPWinRects[5];
  ASSERT_FALSE(EmptyRect(&palette));
  Point pal = {(short)((palette.top + palette.bottom) / 2), (short)((palette.left + palette.right) / 2)};
  Point palGlobal = pal;
  LocalToGlobalWindow(w, &palGlobal);
  headlessPostEvent(mouseUp, 0, palGlobal, 0);
  const Point drop = {(short)(start.v + 12), (short)(start.h + 20)};
  headlessPostEvent(mouseDown, 0, globalOfView(drop), 0);
  ASSERT_EQ(runDrag(start), 1);
  EXPECT_DOUBLE_EQ((*p)->pendingOffset.x, 5);   /* 20 pixels at zoom 4 */
  EXPECT_DOUBLE_EQ((*p)->pendingOffset.y, 3);

  moveGlobal(globalOfView(Point{(short)(drop.v + 4), (short)(drop.h + 8)}));
  key(53, 0x1B);   /* Escape: ignored */
  const Point last = {(short)(drop.v + 8), (short)(drop.h + 16)};
  moveGlobal(globalOfView(last));
  returnKey();
  ASSERT_EQ(runDrag(drop), 1);
  EXPECT_DOUBLE_EQ((*p)->pendingOffset.x, 5 + 4);
  EXPECT_DOUBLE_EQ((*p)->pendingOffset.y, 3 + 2);
  EXPECT_EQ(undoCount(), 2);
}

/* With a 1 mm step the left arrow moves by 0.5 in -x and the up arrow by 0.5 in -y; auto-key
   events repeat the step and the release ends one undo step. */
TEST_F(DragTest, TheNudgeStepsAndRepeats) {
  PatRec **p = addPat({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  makePatRgn(p);
  selectPat(p, 1);
  invalSelSummary();
  gArrowKeyStep = 1.0;
  EXPECT_EQ(nudgeOffsetOfKey(kKeyLeft).x, -0.5);
  EXPECT_EQ(nudgeOffsetOfKey(kKeyUp).y, -0.5);
  EXPECT_EQ(nudgeOffsetOfKey(kKeyDown).y, 0.5);
  EXPECT_EQ(nudgeOffsetOfKey(kKeyRight).x, 0.5);
  EXPECT_EQ(nudgeOffsetOfKey(36).x, 0);
  for (int layered = 0; layered < 2; layered++) {
    SCOPED_TRACE(layered);
    gBufferedDrawing = (unsigned char)layered;
    if (layered) newWindowBuffers(w);
    p = (*gCurPatDoc)->firstPat;
    const DPoint o = (*p)->pendingOffset;
    const long records = undoCount();
    const uint32_t msg = (uint32_t)kKeyLeft << 8;
    headlessPostEvent(autoKey, msg, Point{0, 0}, 0);
    headlessPostEvent(autoKey, msg, Point{0, 0}, 0);
    headlessPostEvent(keyUp, msg, Point{0, 0}, 0);
    enterView();
    EXPECT_EQ(nudgeByKey(kKeyLeft), 1);
    p = (*gCurPatDoc)->firstPat;
    EXPECT_DOUBLE_EQ((*p)->pendingOffset.x, o.x - 1.5);
    EXPECT_EQ(undoCount(), records + 1);
    headlessPostEvent(keyUp, (uint32_t)kKeyUp << 8, Point{0, 0}, 0);
    EXPECT_EQ(nudgeByKey(kKeyUp), 1);
    p = (*gCurPatDoc)->firstPat;
    EXPECT_DOUBLE_EQ((*p)->pendingOffset.y, o.y - 0.5);
  }
  gBufferedDrawing = 0;
}

}  // namespace
