// The grading tool in a real (headless) pattern window: the handles drawn in exclusive-or and
// drawn again leave the raster as it was, and a drag of a handle with posted mouse events is
// one undoable command that moves its size by the drag's length.
#include "design/tools/tests/tooltest.h"

#include "design/commands/editmodes.h"
#include "design/commands/gradedrefresh.h"
#include "design/commands/gradehandles.h"
#include "design/commands/undocmd.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/sizename.h"
#include "patmodel/undo.h"

namespace {

class GradeHandlesWindow : public ToolTest {
 protected:
  void TearDown() override {
    if (state()->editMode) exitEditMode();
    ToolTest::TearDown();
  }
  /* The rule of S, M, L (base S), explicit everywhere: dx 2 cm a size, dy 1 cm. */
  static void grade(VertexRec *v) {
    GRuleRec **r = newGRule(0, 3);
    const char *names[3] = {"S", "M", "L"};
    for (int i = 0; i < 3; i++) {
      (*r)->deltas[i] = DPoint{2.0 * i, 1.0 * i};
      (*r)->isExplicit[i] = 1;
      (*r)->sizeNames[i] = dupSizeName(names[i], nullptr);
    }
    v->gRule = r;
  }
  /* The whole window drawn again. */
  void redrawAll() {
    Rect all;
    GetWindowPortBounds(w, &all);
    InvalWindowRect(w, &all);
    updatePWindow(w, 0);
    settle();
  }
  static void gradeAll(PatRec **p) {
    VertexRec *v = (*p)->outline;
    do {
      grade(v);
      v = v->next;
    } while (v != (*p)->outline);
  }
  const DPoint *handles() { return (const DPoint *)*state()->pointList; }
};

TEST_F(GradeHandlesWindow, HandlesDrawnTwiceRestoreTheRasterAndADragIsOneUndoStep) {
  PatRec **p = addPat({{40, 40}, {200, 40}, {200, 160}, {40, 160}});
  VertexRec *v = (*p)->outline->next;
  grade(v);
  updatePWindow(w, 0);
  settle();
  enterView();
  const std::vector<uint32_t> plain = viewPixels();
  startGradeHandleMode(v);
  ASSERT_EQ(state()->editMode, kModeGradeHandles);
  ASSERT_EQ(state()->pointCount, 3);
  const std::vector<uint32_t> shown = viewPixels();
  EXPECT_GT(differing(plain, shown), 20) << "squares, labels and the polyline";
  drawGradeHandles();
  EXPECT_EQ(differing(plain, viewPixels()), 0);
  drawGradeHandles();
  EXPECT_EQ(differing(shown, viewPixels()), 0);

  /* Handle 2 (size L) dragged 10 pixels right: at zoom 1 ten model units, 2 cm. */
  ASSERT_DOUBLE_EQ(state()->zoom, 1.0);
  const DPoint l = handles()[2], to = besides(l, 10, 0);
  move(to);
  up(to);
  const Point at = viewOf(l);
  EXPECT_EQ(findPointHandleAt(at), 2);
  EXPECT_EQ(findPointHandleAt(viewOf(handles()[0])), -1) << "the base's handle is the point";
  enterView();
  EXPECT_EQ(clickGradeHandle(at, l, 0), 1);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].x, 6.0);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].y, 2.0);
  EXPECT_EQ((*(*gCurPatDoc)->undoList)->count, 1);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  VertexRec *back = (*(*gCurPatDoc)->firstPat)->outline->next;
  ASSERT_NE(back->gRule, nullptr);
  EXPECT_DOUBLE_EQ((*back->gRule)->deltas[2].x, 4.0);
}

// A press on a handle released where it was records nothing; a click on another vertex moves
// the mode there, one on the same vertex ends it and the arrow tool comes back.
TEST_F(GradeHandlesWindow, ClicksThatChangeNothingRecordNothing) {
  PatRec **p = addPat({{40, 40}, {200, 40}, {200, 160}, {40, 160}});
  VertexRec *v = (*p)->outline->next, *w = v->next;
  grade(v);
  grade(w);
  updatePWindow(this->w, 0);
  settle();
  startGradeHandleMode(v);
  const DPoint l = handles()[2];
  up(l);
  enterView();
  EXPECT_EQ(clickGradeHandle(viewOf(l), l, 0), 0);
  EXPECT_EQ((*(*gCurPatDoc)->undoList)->count, 0);
  EXPECT_DOUBLE_EQ((*v->gRule)->deltas[2].x, 4.0);
  enterView();
  EXPECT_EQ(clickGradeHandle(viewOf(w->pos), w->pos, 0), 0);
  EXPECT_EQ(state()->editMode, kModeGradeHandles);
  EXPECT_EQ((VertexRec *)state()->editObj, w);
  EXPECT_FALSE(v->flags & kVFlagSel1);
  state()->tool = 15;
  gEditModeStickyTool = 0;
  enterView();
  EXPECT_EQ(clickGradeHandle(viewOf(w->pos), w->pos, 0), 0);
  EXPECT_EQ(state()->editMode, 0);
  EXPECT_EQ(state()->tool, 0);
}

// A vertex inside the pattern's box regraded on its own: only the area around its copies is
// drawn again, and the window shows what a full redraw shows.
TEST_F(GradeHandlesWindow, AnInnerVertexRegradedLocallyLeavesNoTraces) {
  PatRec **p = addPat({{40, 40}, {240, 40}, {240, 200}, {140, 120}, {40, 200}});
  gradeAll(p);
  ASSERT_EQ(buildGradedBounds(p), 1);
  redrawAll();
  VertexRec *notch = (*p)->outline->next->next->next;  /* (140, 120), inside the box */
  const Rect box = (*p)->bounds;
  for (double dx : {3.0, -7.0}) {
    (*notch->gRule)->deltas[2].x += dx;
    (*notch->gRule)->deltas[2].y -= dx;
    enterView();
    ASSERT_EQ(updateGradedVertex(notch), 1);
    settle();
    const std::vector<uint32_t> local = viewPixels();
    redrawAll();
    EXPECT_EQ(differing(local, viewPixels()), 0) << dx;
  }
  EXPECT_EQ(memcmp(&box, &(*p)->bounds, sizeof box), 0) << "the box was kept";
}

// A vertex at the box's right edge regraded outward and back: the box is measured anew each
// time and the area drawn again is taken from that box, so the window shows what a full redraw
// shows whether the outline grew past the old box or shrank back inside it.
TEST_F(GradeHandlesWindow, AVertexAtTheBoxEdgeRegradedLeavesNoTraces) {
  PatRec **p = addPat({{40, 40}, {240, 40}, {240, 200}, {140, 120}, {40, 200}});
  gradeAll(p);
  ASSERT_EQ(buildGradedBounds(p), 1);
  redrawAll();
  VertexRec *corner = (*p)->outline->next->next;  /* (240, 200): size L lies on the box's right */
  const short right = (*p)->bounds.right;
  for (double dx : {30.0, -30.0}) {
    (*corner->gRule)->deltas[2].x += dx;
    enterView();
    ASSERT_EQ(updateGradedVertex(corner), 1);
    settle();
    const std::vector<uint32_t> shown = viewPixels();
    redrawAll();
    EXPECT_EQ(differing(shown, viewPixels()), 0) << dx;
    if (dx > 0) {
      EXPECT_GT((*p)->bounds.right, right) << "the box grew";
    }
  }
  EXPECT_EQ((*p)->bounds.right, right) << "and came back";
}

// Over the pattern windows: a marked pattern's graded outlines are built again from its
// present geometry, an unmarked one keeps its own.
TEST_F(GradeHandlesWindow, RefreshChangedGradedPatsRebuildsOnlyMarkedPatterns) {
  PatRec **a = addPat({{40, 40}, {120, 40}, {120, 120}, {40, 120}});
  PatRec **b = addPat({{200, 40}, {280, 40}, {280, 120}, {200, 120}});
  for (PatRec **p : {a, b}) {
    gradeAll(p);
    ASSERT_EQ(buildGradedBounds(p), 1);
    (*p)->status &= (uint8_t)~kStatusGradedStale;
  }
  GradedBoundRec **kept = (*b)->gradedBounds;
  (*a)->outline->pos.x -= 10;
  (*b)->outline->pos.x -= 10;
  (*a)->status |= kStatusGradedStale;
  refreshChangedGradedPats();
  ASSERT_NE((*a)->gradedBounds, nullptr);
  /* Size L, the first record, lies 4 cm right of the moved vertex. */
  EXPECT_DOUBLE_EQ((*(*a)->gradedBounds)->outline->pos.x, 30 + 4.0 * kGradeUnit);
  EXPECT_EQ((*b)->gradedBounds, kept);
  EXPECT_DOUBLE_EQ((*(*b)->gradedBounds)->outline->pos.x, 200 + 4.0 * kGradeUnit);
  invalGradedPats();
}

}  // namespace
