// Moving the selection by an offset: whole patterns by their pending translation with their
// followers, partly selected patterns node by node (spline ends, split ends, dart apexes), the
// other objects, the drag totals and the settling of annotations, the stretch of marked
// vertices and the snap-line equation.
#include "design/tools/tests/seltest.h"

#include "design/tools/movesel.h"
#include "design/tools/tests/dochash.h"
#include "geometry/bound.h"
#include "geometry/dartgeom.h"
#include "geometry/lines.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "patmodel/patlinks.h"
#include "patmodel/proprules.h"
#include "patmodel/selmove.h"
#include "services/ui/beeps.h"

namespace {

class MoveSelTest : public SelTest {
 protected:
  void bulge(EdgeRec *e, double amount) {
    DPoint a = e->start->pos, b = e->end->pos;
    double len = hypot(b.x - a.x, b.y - a.y);
    DPoint n = makeDPt((b.y - a.y) / len, (a.x - b.x) / len);
    std::vector<DPoint> nodes{a, makeDPt((a.x + b.x) / 2 + amount * n.x, (a.y + b.y) / 2 + amount * n.y), b};
    e->spline = fitNodes(nodes);
    ASSERT_NE(e->spline, nullptr);
    e->curveType = kCurveSpline;
  }
  std::vector<DPoint> ctrl(EdgeRec *e) {
    const DPoint *p = ctrlPtsOf(e->spline);
    return std::vector<DPoint>(p, p + e->spline->count + 1);
  }
  PatRec **copyOf(PatRec **p) {
    PatRec **c = addLinkedCopy(p, copyBound((*p)->outline, nullptr), 1, 0, 0);
    EXPECT_NE(c, nullptr);
    deselectPat(c, 1);
    return c;
  }
};

TEST_F(MoveSelTest, OffsetsBelowTheToleranceMoveNothing) {
  PatRec **p = box(0, 0, 40);
  selectPat(p, 1);
  selectVertex(vtx(box(100, 0, 40), 1), 1);
  AnnotRec *a = annotAt(10, 10, 40, 20);
  selectAnnot(a, 1);
  const uint64_t before = dochash::docHash();
  moveSelection(makeDPt(0.0007, 0.0007));   /* squared length 9.8e-7 */
  moveSelection(makeDPt(0, -0.00099));
  EXPECT_EQ(dochash::docHash(), before);
  moveSelection(makeDPt(0, 0.0011));        /* 1.21e-6: a move */
  EXPECT_NE(dochash::docHash(), before);
}

/* A wholly selected pattern changes only its pending translation; its unselected linked copy
   and attached annotation follow, a selected copy moves once, not twice. */
TEST_F(MoveSelTest, WholePatternsMoveByTheirTranslationWithTheirFollowers) {
  PatRec **p = box(0, 0, 40);
  PatRec **follower = copyOf(p);
  PatRec **other = box(200, 0, 40);
  PatRec **selCopy = copyOf(other);
  AnnotRec *attached = annotAt(10, 10, 40, 20);
  ASSERT_EQ(attachAnnotToPat(attached, p, 0), 1);
  selectPat(p, 1);
  selectPat(other, 1);
  selectPat(selCopy, 1);
  const DPoint v0 = vtx(p, 1)->pos;
  moveSelection(makeDPt(3.25, -1.5));
  EXPECT_EQ(vtx(p, 1)->pos.x, v0.x);
  EXPECT_EQ(vtx(p, 1)->pos.y, v0.y);
  EXPECT_EQ((*p)->pendingOffset.x, 3.25);
  EXPECT_EQ((*p)->pendingOffset.y, -1.5);
  EXPECT_EQ((*follower)->pendingOffset.x, 3.25);
  EXPECT_EQ((*selCopy)->pendingOffset.x, 3.25);
  EXPECT_EQ(attached->textRect.left, 13);   /* 3.25 rounded */
  EXPECT_EQ(attached->textRect.top, 8);     /* -1.5 rounded away from zero */
}

/* One end of a spline edge selected shifts only that end's control point; both ends move the
   whole spline; a straight edge needs nothing. */
TEST_F(MoveSelTest, SplineEdgesFollowTheirMovedEnds) {
  PatRec **p = box(0, 0, 40);
  bulge(edge(p, 0), 5);
  bulge(edge(p, 2), 5);
  const std::vector<DPoint> c0 = ctrl(edge(p, 0)), c2 = ctrl(edge(p, 2));
  selectVertex(vtx(p, 1), 1);  /* end of edge 0, start of the straight edge 1 */
  selectVertex(vtx(p, 2), 1);  /* start of edge 2 (which ends at 3) */
  selectVertex(vtx(p, 3), 1);
  const DPoint d = makeDPt(2, 1);
  moveSelection(d);
  const std::vector<DPoint> n0 = ctrl(edge(p, 0)), n2 = ctrl(edge(p, 2));
  for (size_t i = 0; i + 1 < n0.size(); i++) EXPECT_EQ(n0[i].x, c0[i].x) << i;
  EXPECT_DOUBLE_EQ(n0.back().x, c0.back().x + 2);
  EXPECT_DOUBLE_EQ(n0.back().y, c0.back().y + 1);
  for (size_t i = 0; i < n2.size(); i++) {
    EXPECT_DOUBLE_EQ(n2[i].x, c2[i].x + 2) << i;
    EXPECT_DOUBLE_EQ(n2[i].y, c2[i].y + 1) << i;
  }
  EXPECT_EQ(vtx(p, 0)->pos.x, 0);
  EXPECT_EQ(vtx(p, 1)->pos.x, 42);
  EXPECT_TRUE((*p)->status & kStatusRgnStale);
  EXPECT_TRUE((*p)->attrs & kAttrTestOrient);
}

/* A moved end of a split line goes back onto its outline edge, its parameter the foot's
   position along the edge; the other end stays. */
TEST_F(MoveSelTest, AMovedSplitEndStaysOnItsEdge) {
  PatRec **p = box(0, 0, 40);
  splitOf(p, 0, 2, makeDPt(20, 0), makeDPt(20, 40));
  VertexRec *start = patSplitRing(p);
  selectVertex(start, 1);
  moveSelNodesOfPat(p, makeDPt(6, 3));
  EXPECT_DOUBLE_EQ(start->pos.x, 26);
  EXPECT_DOUBLE_EQ(start->pos.y, 0);
  EXPECT_DOUBLE_EQ((*p)->split->startParam, 26.0 / 40.0);
  EXPECT_DOUBLE_EQ((*p)->split->endParam, 0.5);
  /* Beyond the edge's end it stops at the end. */
  moveSelNodesOfPat(p, makeDPt(30, 0));
  EXPECT_DOUBLE_EQ(start->pos.x, 40);
  EXPECT_DOUBLE_EQ((*p)->split->startParam, 1.0);
}

/* An apex that two darts share: the first dart gets a copy that moves alone (selected in the
   original's place), the second dart keeps the original where it was. */
TEST_F(MoveSelTest, ASharedDartApexIsSplitForTheFirstDart) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 30}, {20, 30}, {10, 30}, {0, 30}});
  for (long i = 0; i < 8; i++) deselectVertex(vtx(p, i), 1);
  VertexRec *tip = addPatPoint(15, 15, p);
  int code = 0;
  ASSERT_NE(addDartAtLegs(tip, vtx(p, 1), vtx(p, 2), 0, &code), nullptr) << code;
  ASSERT_NE(addDartAtLegs(tip, vtx(p, 6), vtx(p, 7), 0, &code), nullptr) << code;
  DartRec *first = (*p)->darts, *second = first->next;
  ASSERT_EQ(first->tip, tip);
  ASSERT_EQ(second->tip, tip);
  for (VertexRec *v = (*p)->innerPoints;;) {
    deselectVertex(v, 1);
    if ((v = v->next) == (*p)->innerPoints) break;
  }
  selectVertex(tip, 1);
  moveSelection(makeDPt(0, 2));
  EXPECT_EQ(second->tip, tip);
  EXPECT_DOUBLE_EQ(tip->pos.y, 15);
  ASSERT_NE(first->tip, tip);
  EXPECT_DOUBLE_EQ(first->tip->pos.x, 15);
  EXPECT_DOUBLE_EQ(first->tip->pos.y, 17);
  EXPECT_TRUE(first->tip->flags & kVFlagSel1);
  EXPECT_FALSE(tip->flags & kVFlagSel1);
  EXPECT_EQ(tip->next, first->tip);
  EXPECT_TRUE(checkPatDarts(p));
}

/* Construction lines, annotations and images move by the offset; moveWholeDocument moves
   everything, selected or not. */
TEST_F(MoveSelTest, OtherObjectsAndTheWholeDocument) {
  ConstrLineRec *l = lineAdd(1, 0, -10);   /* x = 10 */
  selectConstr(l, 1);
  AnnotRec *a = annotAt(0, 0, 10, 10);
  selectAnnot(a, 1);
  ImageObjRec *img = newImageObj();
  ASSERT_NE(img, nullptr);
  img->bounds = DRect{1, 2, 3, 4};
  addImageObjToDoc(gCurPatDoc, img);
  img->flags |= kObjSel1;
  moveSelection(makeDPt(2.5, 1));
  EXPECT_DOUBLE_EQ(l->c, -12.5);
  EXPECT_EQ(a->textRect.left, 3);
  EXPECT_DOUBLE_EQ(img->bounds.x0, 3.5);
  EXPECT_DOUBLE_EQ(img->bounds.y1, 5);
  PatRec **p = box(0, 0, 10);
  l->flags &= (uint16_t)~kObjSel1;
  EXPECT_EQ(moveWholeDocument(makeDPt(-1, -1)), 1);
  EXPECT_DOUBLE_EQ((*p)->pendingOffset.x, -1);
  EXPECT_DOUBLE_EQ(l->c, -11.5);
  EXPECT_EQ(a->textRect.left, 2);
}

/* Many fractional steps, each rounded for the annotations, end with the annotations at their
   start plus the exact total rounded once. */
TEST_F(MoveSelTest, SettledAnnotationsStandAtTheExactTotalRoundedOnce) {
  PatRec **p = box(0, 0, 40);
  selectPat(p, 1);
  AnnotRec *a = annotAt(100, 100, 120, 110);
  selectAnnot(a, 1);
  AnnotRec *attached = annotAt(10, 10, 20, 20);
  ASSERT_EQ(attachAnnotToPat(attached, p, 0), 1);
  DPoint exact = {0, 0}, rounded = {0, 0};
  const DPoint step = makeDPt(0.25, -0.75);
  for (int i = 0; i < 9; i++) {
    moveSelection(step);
    accumulateDragOffset(step, &exact, &rounded);
  }
  EXPECT_DOUBLE_EQ(exact.x, 2.25);
  EXPECT_DOUBLE_EQ(rounded.y, -9);  /* -0.75 rounds to -1 each time */
  settleAnnotsAfterSteps(exact, rounded);
  EXPECT_EQ(a->textRect.left, 102);        /* 100 + round(2.25) */
  EXPECT_EQ(a->textRect.top, 100 - 7);     /* 100 + round(-6.75) */
  EXPECT_EQ(attached->textRect.left, 12);
  EXPECT_EQ(attached->textRect.top, 3);
  /* With only annotations selected the steps were the whole move: nothing is settled. */
  deselectPat(p, 1);
  invalSelSummary();
  settleAnnotsAfterSteps(makeDPt(0.4, 0), makeDPt(1, 0));
  EXPECT_EQ(a->textRect.left, 102);
}

/* Vertices A (selected), M (marked), B in a row, A moved by d: M keeps its place on B-A. */
TEST_F(MoveSelTest, AMarkedVertexKeepsItsPlaceBetweenItsAnchors) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {40, 0}, {40, 30}, {0, 30}});
  VertexRec *b = vtx(p, 0), *m = vtx(p, 1), *a = vtx(p, 2);
  selectVertex(a, 1);
  selectVertex(m, 1);
  m->flags |= kVFlagMark;
  const DPoint d = makeDPt(8, 12);
  a->pos = makeDPt(48, 12);   /* the drag moved A */
  DPoint moved, fixed;
  ASSERT_EQ(findStretchAnchors(m, &moved, &fixed), 1);
  EXPECT_EQ(moved.x, 48);
  EXPECT_EQ(fixed.x, b->pos.x);
  clearBeepLog();
  EXPECT_EQ(stretchAllMarkedVerts(d), 1);
  /* A quarter of the way from B to A, before and after. */
  EXPECT_NEAR(m->pos.x, 12, 1e-9);
  EXPECT_NEAR(m->pos.y, 3, 1e-9);
  EXPECT_EQ(gLastBeepMessage, 0);
}

/* Equal counts on both sides take the forward moved anchor; a marked vertex with no fixed
   neighbour moves whole, and beep 79 sounds once for the pattern. */
TEST_F(MoveSelTest, StretchAnchorsTiesAndTheMarkedVertexWithoutAnchors) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 30}, {0, 30}});
  for (long i = 0; i < 6; i++) selectVertex(vtx(p, i), 1);
  deselectVertex(vtx(p, 4), 1);
  deselectVertex(vtx(p, 5), 1);
  VertexRec *m = vtx(p, 2);
  m->flags |= kVFlagMark;
  DPoint moved, fixed;
  ASSERT_EQ(findStretchAnchors(m, &moved, &fixed), 1);  /* 1 and 3 both one step away */
  EXPECT_EQ(moved.x, 30);       /* forward: vertex 3 */
  EXPECT_EQ(fixed.x, 0);        /* the first unselected walking backward: vertex 5 (0, 30) */
  EXPECT_EQ(fixed.y, 30);

  PatRec **q = box(100, 0, 20);
  for (long i = 0; i < 4; i++) {
    selectVertex(vtx(q, i), 1);
    vtx(q, i)->flags |= kVFlagMark;
  }
  clearBeepLog();
  const DPoint before = vtx(q, 0)->pos;
  EXPECT_EQ(stretchMarkedVerts(q, makeDPt(1, 2)), 1);
  EXPECT_DOUBLE_EQ(vtx(q, 0)->pos.x, before.x + 1);
  EXPECT_DOUBLE_EQ(vtx(q, 3)->pos.y, 20 + 2);
  EXPECT_EQ(gBeepCount, 1);
  EXPECT_EQ(gLastBeepMessage, kBeepNoStretchAnchors);
}

/* The selected visible patterns go to the head of the list in their order. */
TEST_F(MoveSelTest, SelectedPatternsComeToTheHead) {
  PatRec **a = box(0, 0, 5), **b = box(10, 0, 5), **c = box(20, 0, 5), **d = box(30, 0, 5);
  PatRec **order0[4];
  long n = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) order0[n++] = p;
  ASSERT_EQ(n, 4);
  selectPat(order0[1], 1);
  selectPat(order0[3], 1);
  raiseSelPats();
  PatRec **p = (*gCurPatDoc)->firstPat;
  EXPECT_EQ(p, order0[1]);
  EXPECT_EQ((*p)->next, order0[3]);
  EXPECT_EQ((*(*p)->next)->next, order0[0]);
  EXPECT_EQ((*(*(*p)->next)->next)->next, order0[2]);
  (void)a, (void)b, (void)c, (void)d;
}

/* The line through a point of each line snap mode, and the caller's direction otherwise. */
TEST_F(MoveSelTest, SnapLineEquationThroughAPoint) {
  struct Case { int32_t mode; double a, b, c; } cases[] = {
      {0, 0, 1, -7}, {1, 1, 0, -3}, {5, 0.6, 0.8, -0.6 * 3 - 0.8 * 7}};
  for (const Case &k : cases) {
    state()->snapMode = k.mode;
    double a = 0.6, b = 0.8, c = 0;
    EXPECT_EQ(snapLineEquation(3.0, 7.0, &a, &b, &c), 1) << k.mode;
    EXPECT_DOUBLE_EQ(a, k.a);
    EXPECT_DOUBLE_EQ(b, k.b);
    EXPECT_DOUBLE_EQ(c, k.c);
  }
  state()->snapMode = 2;   /* parallel, without a reference line */
  clearBeepLog();
  double a = 0, b = 0, c = 0;
  EXPECT_EQ(snapLineEquation(1, 1, &a, &b, &c), 0);
  EXPECT_EQ(gLastBeepMessage, 16);
}

}  // namespace
