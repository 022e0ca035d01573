// Moving and scaling geometry with direction points, splines and grade rules; the per-node
// grade-rule arrays of spline edges; scaled rectangles and the shrinkage text.
#include <string.h>

#include <string>

#include "docfixture.h"
#include "geometry/boundcheck.h"
#include "geometry/dirpoint.h"
#include "geometry/ringedit.h"
#include "geometry/spline.h"
#include "patmodel/dims.h"
#include "patmodel/geommove.h"
#include "patmodel/grule.h"
#include "patmodel/splinegrules.h"

namespace {

using GeomMoveTest = DocTest;
using SplineGRuleTest = PatModelTest;

// A rule whose size-1 delta tells it apart from the others.
GRuleRec **taggedRule(double tag) {
  GRuleRec **r = newGRule(0, 3);
  (*r)->deltas[1] = makeDPt(tag, 0);
  return r;
}

double tagOf(GRuleRec **r) { return r ? (*r)->deltas[1].x : -1; }

// An array on a spline edge of count n + 3 with the given tags (0 for a nil entry).
void giveRules(EdgeRec *e, std::initializer_list<double> tags) {
  Handle a = newSplineGRuleArray(e->spline);
  ASSERT_NE(a, nullptr);
  long i = 0;
  for (double t : tags) splineGRuleEntries(a)[i++] = t != 0 ? taggedRule(t) : nullptr;
  setSplineGRules(e, a);
}

std::string tagsOf(Handle a) {
  std::string s;
  for (long i = 0; i < splineGRuleCount(a); i++)
    s += (i ? "," : "") + std::to_string((int)tagOf(splineGRuleEntries(a)[i]));
  return s;
}

}  // namespace

TEST_F(GeomMoveTest, MovingACurvePointMovesItsDirectionPoint) {
  PatRec **pat = square();
  VertexRec *v = (*pat)->outline->next;
  ASSERT_EQ(makeNotchVertex(v, 0), 1);
  *v->dirPoint = makeDPt(12, 3);
  (*pat)->status = 0;
  (*pat)->attrs = 0;
  moveVertex(v, 1, -2);
  EXPECT_TRUE(equalDPt(v->pos, makeDPt(11, -2)));
  EXPECT_TRUE(equalDPt(*v->dirPoint, makeDPt(13, 1)));
  EXPECT_TRUE((*pat)->status & kStatusRgnStale);
  EXPECT_TRUE((*pat)->attrs & kAttrTestOrient);
  giveEdgeSpline(v->outEdge, 5);
  moveVertexWithSplineEnds(v, -1, 2);  // the spline's start follows the vertex
  const DPoint *ctrl = (const DPoint *)*v->outEdge->spline->ctrlPts;
  EXPECT_TRUE(equalDPt(ctrl[0], makeDPt(10, 0)));
  moveBoundSplines(pat, 5, 5);
  moveBoundVertices(pat, 5, 5);
  EXPECT_TRUE(equalDPt(ctrl[0], v->pos));
  EXPECT_TRUE(checkBound((*pat)->outline));
}

// Scaling by (2, 2) doubles every position and only carries the direction points along.
TEST_F(GeomMoveTest, ScalingRingsMovesDirectionPointsWithoutScalingThem) {
  PatRec **pat = square();
  VertexRec *first = (*pat)->outline;
  VertexRec *v = first->next;
  ASSERT_EQ(makeNotchVertex(v, 0), 1);
  *v->dirPoint = makeDPt(10, 5);
  v->gRule = newGRule(0, 3);
  (*v->gRule)->deltas[1] = makeDPt(1, 1);
  scaleRingWithDirPoints(first, 2, 3, 1);
  EXPECT_TRUE(equalDPt(v->pos, makeDPt(20, 0)));
  EXPECT_TRUE(equalDPt(*v->dirPoint, makeDPt(20, 5)));
  EXPECT_TRUE(equalDPt(first->next->next->pos, makeDPt(20, 30)));
  EXPECT_TRUE(equalDPt((*v->gRule)->deltas[1], makeDPt(2, 3)));
  scaleBound(first, 0.5, 1, 0);  // direction points stay where they are
  EXPECT_TRUE(equalDPt(v->pos, makeDPt(10, 0)));
  EXPECT_TRUE(equalDPt(*v->dirPoint, makeDPt(20, 5)));
  // a factor of 0 or below on either axis changes nothing, rules and splines included
  giveEdgeSpline(first->outEdge, 5);
  for (double f : {0.0, -1.0}) {
    scaleRingWithDirPoints(first, f, 2, 1);
    scaleBound(first, 2, f, 1);
    scaleBoundSplines(first, f, f);
  }
  EXPECT_TRUE(equalDPt(v->pos, makeDPt(10, 0)));
  EXPECT_TRUE(equalDPt((*v->gRule)->deltas[1], makeDPt(2, 3)));
  EXPECT_TRUE(equalDPt(((const DPoint *)*first->outEdge->spline->ctrlPts)[3], makeDPt(10, 0)));
  scaleBoundSplines(first, 2, 1);
  EXPECT_TRUE(equalDPt(((const DPoint *)*first->outEdge->spline->ctrlPts)[3], makeDPt(20, 0)));
}

TEST(ScaleRectTest, RoundsHalvesAwayFromZero) {
  Rect r = {-3, 3, 0, 7};  // top, left, bottom, right
  scaleRect(&r, 0.5, 0.5);
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 0);
  EXPECT_EQ(r.right, 4);
  Rect big = {0, 0, 0, 30000};
  scaleRect(&big, 10, 1);  // saturates instead of wrapping
  EXPECT_EQ(big.right, 32767);
}

TEST_F(GeomMoveTest, ShrinkageText) {
  PatRec **pat = square();
  struct Case { double across, along; int plain; const char *text; } cases[] = {
      {1.5, 0, 1, " (1.5,0.0)"},
      {1.5, 0, 0, " (1.5,0.0 %)"},
      {0, 0, 1, " (0)"},
      {0.00001, 0, 0, " (0%)"},
      {-2.25, 12, 1, " (-2.2,12.0)"},
  };
  for (const Case &c : cases) {
    (*pat)->shrinkAcross = c.across;
    (*pat)->shrinkAlong = c.along;
    Str255 s;
    formatPatXYPair(pat, s, c.plain);
    EXPECT_EQ(std::string((const char *)s + 1, s[0]), c.text);
    char buf[64];
    EXPECT_STREQ(formatPatXYPairCStr(pat, buf, sizeof buf, c.plain), c.text);
  }
  (*pat)->shrinkAcross = 1e300;  // a huge value is cut, never written past the buffer
  char small[8];
  formatPatXYPairCStr(pat, small, sizeof small, 0);
  EXPECT_EQ(strlen(small), 7u);
  Str255 s;
  formatPatXYPair(pat, s, 0);
  EXPECT_EQ(s[0], 255);
}

TEST_F(SplineGRuleTest, ArraysFollowTheNodes) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}});
  EdgeRec *e = r->outEdge;
  giveEdgeSpline(e, 5);
  Handle empty = newSplineGRuleArray(e->spline);  // count 3: present but empty
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(splineGRuleCount(empty), 0);
  DisposeHandle(empty);
  e->spline->count = 2;
  EXPECT_EQ(newSplineGRuleArray(e->spline), nullptr);
  e->spline->count = 7;  // four entries: A, nil, B, C
  giveRules(e, {1, 0, 2, 3});
  e->spline->count = 6;  // one node fewer
  Handle removed = removeSplineGRuleAt(e, 2);
  EXPECT_EQ(tagsOf(removed), "1,-1,3");
  EXPECT_NE(splineGRuleEntries(removed)[0], splineGRuleEntries(getSplineGRules(e))[0]);  // copies
  disposeSplineGRuleArray(removed);
  e->spline->count = 8;  // one node more
  Handle inserted = insertSplineGRuleAt(e, 1);
  EXPECT_EQ(tagsOf(inserted), "1,-1,-1,2,3");
  disposeSplineGRuleArray(inserted);
  e->spline->count = 7;
  EdgeRec *other = r->next->outEdge;
  giveEdgeSpline(other, 5);
  other->spline->count = 7;
  ASSERT_EQ(copySplineGRules(e, other), 1);
  EXPECT_EQ(tagsOf(getSplineGRules(other)), "1,-1,2,3");
  ASSERT_EQ(reverseSplineGRules(e, other, 1), 1);  // moved: e's entries become nil
  EXPECT_EQ(tagsOf(getSplineGRules(other)), "3,2,-1,1");
  EXPECT_EQ(tagsOf(getSplineGRules(e)), "-1,-1,-1,-1");
  ASSERT_EQ(reverseSplineGRules(other, other, 0), 1);  // in place
  EXPECT_EQ(tagsOf(getSplineGRules(other)), "1,-1,2,3");
  e->spline->count = 3;
  other->spline->count = 3;
  disposeBound(r);  // frees both arrays and their rules
}

// Copies that run out of memory leave the target's own array and nothing else behind.
TEST_F(SplineGRuleTest, FailedCopiesKeepTheOldArray) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}});
  EdgeRec *e = r->outEdge, *t = r->next->outEdge;
  giveEdgeSpline(e, 5);
  giveEdgeSpline(t, 5);
  e->spline->count = t->spline->count = 6;
  giveRules(e, {1, 2, 3});
  giveRules(t, {7, 0, 0});
  for (long k = 1; k < 6; k++) {
    tbMemFailAfter(k, 0);
    int ok = k % 2 ? copySplineGRules(e, t) : reverseSplineGRules(e, t, 0);
    tbMemFailAfter(0, 0);
    if (ok) break;
    EXPECT_EQ(tagsOf(getSplineGRules(t)), "7,-1,-1");
  }
  e->spline->count = t->spline->count = 3;
  disposeBound(r);
  gMemFailed = 0;
}

// Edits that free a pattern's first vertex leave the pattern starting at a vertex that stays.
TEST_F(GeomMoveTest, RingEditsKeepThePatternsFirstVertex) {
  PatRec **pat = addPat({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {0, 10}});
  VertexRec *first = (*pat)->outline, *last = first->prev;
  ASSERT_EQ(deleteVertex(first), 1);
  EXPECT_EQ((*pat)->outline, last);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
  VertexRec *a = last->prev;  // connect across the first vertex: a to last's next
  ASSERT_EQ(connectVertices(a, last->next), 1);
  EXPECT_EQ((*pat)->outline, a);
  EXPECT_EQ(countVertices(a), 4);
  EXPECT_TRUE(checkBound((*pat)->outline));
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
}

// Edits that free a vertex take the dimensions that end at it along: the document stays whole.
TEST_F(GeomMoveTest, RingEditsDropTheDimensionsOfFreedVertices) {
  PatRec **pat = addPat({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {10.2, 10}, {0, 10}});
  VertexRec *v0 = (*pat)->outline, *v1 = v0->next, *v2 = v1->next, *v3 = v2->next;
  VertexRec *v5 = v3->next->next;
  (*pat)->dims = newDim(nullptr, v0, v2, 0, 0);
  (*pat)->dims->next = newDim(nullptr, v3, v5, 0, 0);
  ASSERT_EQ(connectVertices(v1, v3), 1);  // v2 goes
  ASSERT_NE((*pat)->dims, nullptr);
  EXPECT_EQ((*pat)->dims->vertex1, v3);
  EXPECT_EQ((*pat)->dims->next, nullptr);
  EXPECT_TRUE(checkPatDims(pat));
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  (*pat)->outline = removeCoincidentVertices((*pat)->outline);  // v5 goes, in line with v6
  EXPECT_EQ(countVertices((*pat)->outline), 5);
  EXPECT_EQ((*pat)->dims, nullptr);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}
