// Point handles in a real window with the undo recorder: which control points are handles,
// the hit test at zoom 2, the quick click that ends spline editing, the drag with and without
// Option, adding and removing control points with their grade-rule arrays as one undo step
// each, and the notch direction drag and the typed length.
#include "tooltest.h"

#include <math.h>

#include "design/commands/editmodes.h"
#include "design/commands/cmdregister.h"
#include "design/commands/undocmd.h"
#include "design/tools/entryfields.h"
#include "design/tools/pointhandles.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "design/tools/tests/dochash.h"
#include "design/tools/toolentries.h"
#include "design/tools/toolpalette.h"
#include "geometry/dirpoint.h"
#include "geometry/spline.h"
#include "geometry/tests/splinetest.h"
#include "geometry/vertex.h"
#include "patmodel/ringutil.h"
#include "patmodel/splinegrules.h"
#include "patmodel/tracking.h"
#include "patmodel/undo.h"

namespace {

class PointHandlesTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    resetToolEntries();
    gToolEntries.doRegisteredCmd = doRegisteredCmd;
    pat = addPat({{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    makePatRgn(pat);
  }
  void TearDown() override {
    resetToolEntries();
    ToolTest::TearDown();
  }
  /* The first edge made a spline through the nodes between its ends. */
  EdgeRec *curve(const std::vector<DPoint> &inner) {
    EdgeRec *e = (*pat)->outline->outEdge;
    std::vector<DPoint> nodes = {e->start->pos};
    nodes.insert(nodes.end(), inner.begin(), inner.end());
    nodes.push_back(e->end->pos);
    if (e->spline) disposeSpline(e->spline);
    e->spline = fitNodes(nodes);
    e->curveType = kCurveSpline;
    return e;
  }
  EdgeRec *wavy() { return curve({{150, 80}, {200, 110}, {250, 85}}); }
  void editEdge(EdgeRec *e) {
    deselectAll(gCurPatDoc, 1);
    selectEdge(e, 1);
    editSelSpline(0);
  }
  static DPoint ctrl(EdgeRec *e, int k) { return ((DPoint *)*e->spline->ctrlPts)[k]; }
  DPoint handle(int i) { return ((DPoint *)*state()->pointList)[i]; }
  long undoCount() { return (*(*gCurPatDoc)->undoList)->count; }
  PatRec **pat = nullptr;
};

TEST_F(PointHandlesTest, TheHandlesAreTheInnerControlPoints) {
  EdgeRec *e = curve({});
  ASSERT_EQ(e->spline->count, 3);
  editEdge(e);
  EXPECT_EQ(state()->editMode, kModeSplineEdit);
  EXPECT_EQ(state()->pointCount, 0) << "two nodes: no handle";
  endSplineEdit(1);
  EXPECT_EQ(state()->editMode, 0);
  e = wavy();
  const int32_t n = e->spline->count;
  editEdge(e);
  ASSERT_EQ(state()->pointCount, n - 3);
  for (int32_t j = 0; j < n - 3; j++) {
    EXPECT_EQ(handle(j).x, ctrl(e, j + 1).x) << j;
    EXPECT_EQ(handle(j).y, ctrl(e, j + 1).y) << j;
  }
  endSplineEdit(1);
  EXPECT_EQ(state()->pointList, nullptr);
}

TEST_F(PointHandlesTest, AHandleHitsWithinSixPixelsAndTheLowerIndexWins) {
  EdgeRec *e = wavy();
  editEdge(e);
  state()->zoom = 2;
  const DPoint c = {150, 150};
  const Point where = viewOf(c);
  struct Case {
    std::vector<double> dxPixels;  /* the handles, that many window pixels right of the click */
    int hit;                       /* the index found, -1 none */
  } cases[] = {
      {{3.5}, 0}, {{6.5}, -1}, {{6.5, 3.5}, 1}, {{3.0, 2.0}, 0}, {{-5.9}, 0}, {{6.0}, -1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.dxPixels[0]);
    DPoint *h = (DPoint *)*state()->pointList;
    state()->pointCount = (int32_t)k.dxPixels.size();
    for (size_t i = 0; i < k.dxPixels.size(); i++) h[i] = makeDPt(c.x + k.dxPixels[i] / 2, c.y);
    int32_t index = -1;
    EXPECT_EQ(findPointHandleAt(where, &index), k.hit >= 0);
    if (k.hit >= 0) {
      EXPECT_EQ(index, k.hit);
    }
  }
  state()->pointCount = 0;
  endSplineEdit(1);
}

TEST_F(PointHandlesTest, AQuickClickEndsSplineEditingUnchanged) {
  EdgeRec *e = wavy();
  editEdge(e);
  const uint64_t before = dochash::docHash();
  const long records = undoCount();
  const DPoint h = handle(0);
  click(h);
  EXPECT_EQ(splineModeClick(viewOf(h), h, 0), 0);
  EXPECT_EQ(state()->editMode, 0);
  EXPECT_EQ(dochash::docHash(), before);
  EXPECT_EQ(undoCount(), records);
}

TEST_F(PointHandlesTest, OptionDragsTheOtherControlPointsButNotTheEnds) {
  for (int option : {0, 1}) {
    SCOPED_TRACE(option);
    EdgeRec *e = wavy();
    editEdge(e);
    const int32_t n = e->spline->count;
    std::vector<DPoint> was;
    for (int k = 0; k <= n; k++) was.push_back(ctrl(e, k));
    const DPoint s = e->start->pos, t = e->end->pos;
    const DPoint h = handle(1);
    for (int i = 1; i <= 4; i++) move(makeDPt(h.x, h.y + 5 * i));
    up(makeDPt(h.x, h.y + 20));
    EXPECT_EQ(dragSplineHandle(viewOf(h), h, option ? optionKey : 0, e), 1);
    EXPECT_NEAR(ctrl(e, 2).y, was[2].y + 20, 1e-9);
    EXPECT_NEAR(ctrl(e, 2).x, was[2].x, 1e-9);
    /* The other inner control points follow with Option; those on the edge's ends stay. */
    for (int k = 1; k <= n - 3; k++) {
      if (k == 2) continue;
      const bool atEnd = distSqDPt(was[k], s) < 1e-12 || distSqDPt(was[k], t) < 1e-12;
      const bool moved = distSqDPt(ctrl(e, k), was[k]) > 1e-12;
      EXPECT_EQ(moved, option == 1 && !atEnd) << k;
    }
    EXPECT_EQ(ctrl(e, 0).x, was[0].x);
    EXPECT_EQ(ctrl(e, 0).y, was[0].y);
    EXPECT_EQ(ctrl(e, n).x, was[n].x);
    EXPECT_EQ(ctrl(e, n).y, was[n].y);
    EXPECT_EQ(e->start->pos.x, s.x);
    EXPECT_EQ(e->end->pos.x, t.x);
    endSplineEdit(1);
  }
}

TEST_F(PointHandlesTest, AddingAndRemovingAControlPointResizesTheRulesAndIsOneUndoStep) {
  EdgeRec *e = wavy();
  setSplineGRules(e, newSplineGRuleArray(e->spline));
  const int32_t n = e->spline->count;
  ASSERT_EQ(splineGRuleCount(getSplineGRules(e)), n - 3);
  editEdge(e);
  state()->tool = 4;
  const uint64_t before = dochash::docHash();
  /* A point on the curve half way between its first two nodes. */
  const DPoint *pts = (const DPoint *)*e->spline->pts;
  const DPoint on = pts[(splinePtCount(e->spline) - 1) / 8];
  EXPECT_EQ(splineModeClick(viewOf(on), on, 0), 1);
  EdgeRec *now = (EdgeRec *)state()->editObj;
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(state()->editMode, kModeSplineEdit);
  EXPECT_EQ(now->spline->count, n + 1);
  EXPECT_EQ(splineGRuleCount(getSplineGRules(now)), n - 2);
  EXPECT_EQ(state()->pointCount, n - 2);
  /* Shift-click on a handle takes a control point away again (the mode came back with the
     arrow tool). */
  EXPECT_TRUE(isArrowTool(state()->tool));
  state()->tool = 4;
  const DPoint h = handle(1);
  EXPECT_EQ(splineModeClick(viewOf(h), h, shiftKey), 1);
  now = (EdgeRec *)state()->editObj;
  EXPECT_EQ(now->spline->count, n);
  EXPECT_EQ(splineGRuleCount(getSplineGRules(now)), n - 3);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  exitEditMode();
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(dochash::docHash(), before);
}

TEST_F(PointHandlesTest, TheDirectionDragTurnsTheNotchAndKeepsTheTypedLength) {
  VertexRec *v = getNthNode((*pat)->outline, 1);
  ASSERT_EQ(makeNotchVertex(v, 1), 1);
  deselectAll(gCurPatDoc, 1);
  selectVertex(v, 1);
  startDirectionEdit();
  ASSERT_EQ(state()->editMode, kModeNotchDir);
  const double len = gEntryValues[kEntryValue];
  EXPECT_NEAR(len, sqrt(distSqDPt(v->pos, *v->dirPoint)) / 5, 1e-9);
  const DPoint was = *v->dirPoint, h = handle(0);
  /* Dragged well away sideways: the notch turns, its length stays. */
  for (int i = 1; i <= 3; i++) move(makeDPt(h.x + 10 * i, h.y + 10 * i));
  up(makeDPt(h.x + 30, h.y + 30));
  EXPECT_EQ(directionEditClick(viewOf(h), h, 0), 1);
  EXPECT_EQ(state()->editMode, kModeNotchDir);
  EXPECT_NEAR(sqrt(distSqDPt(v->pos, *v->dirPoint)) / 5, len, 1e-9);
  EXPECT_GT(distSqDPt(was, *v->dirPoint), 1.0);
  /* 0 typed into field 6 is refused with beep 110 and changes nothing. */
  const DPoint turned = *v->dirPoint;
  gEntryValues[kEntryValue] = 0;
  clearBeepLog();
  commitDirectionLength();
  EXPECT_EQ(gLastBeepMessage, kBeepDirLength);
  EXPECT_EQ(v->dirPoint->x, turned.x);
  EXPECT_NEAR(gEntryValues[kEntryValue], len, 1e-9);
  /* A length above 0 puts the notch point at that distance, one undo step. */
  gEntryValues[kEntryValue] = 2 * len;
  const long records = undoCount();
  commitDirectionLength();
  EXPECT_NEAR(sqrt(distSqDPt(v->pos, *v->dirPoint)) / 5, 2 * len, 1e-9);
  EXPECT_EQ(undoCount(), records + 1);
  exitEditMode();
  EXPECT_EQ(state()->editMode, 0);
}

TEST_F(PointHandlesTest, AStraightEdgeShowsItsLengthUntilTheNextEventWithoutAMode) {
  EdgeRec *e = (*pat)->outline->outEdge;
  deselectAll(gCurPatDoc, 1);
  selectEdge(e, 1);
  invalSelSummary();
  key(0x00, 'a');
  showStraightEdgeLength();
  EXPECT_EQ(state()->editMode, 0);
  EXPECT_EQ(state()->editObj, 0);
  EventRecord next;
  EXPECT_TRUE(EventAvail(keyDownMask, &next)) << "the key that ended it is left for its owner";
  FlushEvents(everyEvent, 0);
}

}  // namespace
