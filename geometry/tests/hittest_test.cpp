// Searches of the current document for what lies under a point, snapping to intersections,
// and the intersections and projections on single edges.
#include <math.h>

#include "patmodel/tests/docfixture.h"
#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/hittest.h"
#include "geometry/spline.h"
#include "patmodel/innerpts.h"
#include "patmodel/patwalk.h"

namespace {

class HitTest : public DocTest {
 protected:
  void setZoom(double z) { (*(*gCurPatDoc)->state)->zoom = z; }
  // Appends a construction line to the document's list (kept in list order).
  ConstrLineRec *addConstr(double a, double b, double c) {
    ConstrLineRec *l = newConstrLine(a, b, c);
    EXPECT_NE(l, nullptr);
    ConstrLineRec **tail = &(*(*gCurPatDoc)->objLists)->constrLines;
    while (*tail) tail = &(*tail)->next;
    *tail = l;
    return l;
  }
};

TEST_F(HitTest, EdgeNearPointAtZoomTwoTakesThreeUnits) {
  PatRec **pat = addPat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  EdgeRec *bottom = (*pat)->outline->outEdge;
  setZoom(2);
  long seg = -1;
  EXPECT_TRUE(edgeNearPt(makeDPt(50, 2.9), bottom, &seg, 36));
  EXPECT_FALSE(edgeNearPt(makeDPt(50, 3.1), bottom, &seg, 36));
  EXPECT_EQ(findEdgeNearPt(makeDPt(50, 2.9), &seg), bottom);
  EXPECT_EQ(findEdgeNearPt(makeDPt(50, -3.1), &seg), nullptr);
  EXPECT_EQ(findEdgeAtPt(makeDPt(50, -2.9)), bottom);
  // The finer test of one pattern: 0.25 squared pixels, a quarter unit at zoom 2.
  EXPECT_EQ(findPatEdgeNearPt(pat, makeDPt(50, 0.24), &seg), bottom);
  EXPECT_EQ(findPatEdgeNearPt(pat, makeDPt(50, 0.26), &seg), nullptr);
  EXPECT_EQ(findPatEdgeNearPt(nullptr, makeDPt(50, 0), &seg), nullptr);

  // A spline edge reports the polyline segment it was found on.
  giveEdgeSpline(bottom, 5);  // segments of 25 units
  EXPECT_EQ(findEdgeNearPt(makeDPt(60, 2.9), &seg), bottom);
  EXPECT_EQ(seg, 2);
}

TEST_F(HitTest, FindVertexNearPtIgnoresTheZoom) {
  PatRec **pat = square(100);
  for (double zoom : {0.25, 1.0, 8.0}) {
    setZoom(zoom);
    EXPECT_EQ(findVertexNearPt(makeDPt(100.49, 0), pat), (*pat)->outline->next) << zoom;
    EXPECT_EQ(findVertexNearPt(makeDPt(100.5, 0), pat), nullptr) << zoom;
  }
  // The pick search does scale: at zoom 8 six pixels are 0.75 units.
  EXPECT_EQ(findBoundVertexAtPt(makeDPt(100.7, 0)), (*pat)->outline->next);
  EXPECT_EQ(findBoundVertexAtPt(makeDPt(100.8, 0)), nullptr);
}

// The vertex search passes over patterns whose region box is far from the point, but only
// while that box can be trusted to hold the outline.
TEST_F(HitTest, VertexSearchTrustsOnlyACurrentOutlineRegion) {
  PatRec **pat = square(100);
  setZoom(1);
  VertexRec *v = (*pat)->outline->next;
  v->pos = makeDPt(300, 0);  // moved without rebuilding the region
  EXPECT_EQ(findBoundVertexAtPt(makeDPt(300, 0)), nullptr) << "the region says: nothing here";
  (*pat)->status |= kStatusRgnStale;
  EXPECT_EQ(findBoundVertexAtPt(makeDPt(300, 0)), v);
  (*pat)->status &= (uint8_t)~kStatusRgnStale;
  (*pat)->status |= kStatusSeamShown;  // region from the sew line, outline holds the cut line
  (*pat)->seamMode |= kSeamExchanged;
  EXPECT_EQ(findBoundVertexAtPt(makeDPt(300, 0)), v);
}

TEST_F(HitTest, SearchesGoInListOrder) {
  PatRec **back = square(100);
  PatRec **front = addPat({{50, 50}, {150, 50}, {150, 150}, {50, 150}});
  ASSERT_EQ((*gCurPatDoc)->firstPat, front);
  setZoom(1);
  EXPECT_EQ(findPatInsidePt(makeDPt(75, 75)), front);
  EXPECT_EQ(findPatInsidePt(makeDPt(25, 25)), back);
  EXPECT_EQ(findPatInsidePt(makeDPt(200, 200)), nullptr);
  EXPECT_EQ(findPatAtPt(makeDPt(103, 25)), back);

  // Two vertices at one point: the next flag steps to the second, and back to the first.
  PatRec **twin = addPat({{100, 0}, {120, 0}, {120, 20}});
  VertexRec *a = (*twin)->outline, *b = (*back)->outline->next;
  EXPECT_EQ(findBoundVertexAtPtNext(makeDPt(100, 0), 0), a);
  EXPECT_EQ(findBoundVertexAtPtNext(makeDPt(100, 0), 1), b);
  EXPECT_EQ(findBoundVertexAtPtNext(makeDPt(120, 20), 1), (*twin)->outline->next->next);

  VertexRec *p = addPatPoint(30, 30, back);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(findInnerPointAtPt(makeDPt(31, 31)), p);
  EXPECT_EQ(findAnyVertexAtPt(makeDPt(31, 31)), p);
  EXPECT_EQ(findAnyVertexAtPt(makeDPt(51, 51)), (*front)->outline);
}

TEST_F(HitTest, SnapPrefersConstructionLines) {
  setZoom(1);
  // An edge along y = 12 near the point, and two construction lines x = 10 and y = 10.
  addPat({{0, 0}, {20, 0}, {20, 12}, {0, 12}});
  DPoint p = makeDPt(11, 11);
  ConstrLineRec *vert = addConstr(1, 0, -10);
  EXPECT_TRUE(snapToIntersection(&p)) << "a construction line with the edge";
  EXPECT_DOUBLE_EQ(p.x, 10);
  EXPECT_DOUBLE_EQ(p.y, 12);

  addConstr(0, 1, -10);
  p = makeDPt(11, 11);
  EXPECT_TRUE(snapToIntersection(&p)) << "two construction lines win over the edge";
  EXPECT_DOUBLE_EQ(p.x, 10);
  EXPECT_DOUBLE_EQ(p.y, 10);

  // Far from everything: nothing moves.
  p = makeDPt(500, 500);
  EXPECT_FALSE(snapToIntersection(&p));
  EXPECT_DOUBLE_EQ(p.x, 500);
  EXPECT_EQ((*(*gCurPatDoc)->objLists)->constrLines, vert) << "the list is left as it was";
}

TEST_F(HitTest, SnapToTwoEdgesOfDifferentPatterns) {
  setZoom(1);
  addPat({{11, 5}, {30, 5}, {30, 30}, {11, 30}});
  PatRec **a = addPat({{0, 0}, {20, 0}, {20, 12}, {0, 12}});
  ASSERT_EQ((*gCurPatDoc)->firstPat, a);
  DPoint p = makeDPt(11.5, 11.5);
  EXPECT_TRUE(snapToIntersection(&p));
  EXPECT_NEAR(p.x, 11, 1e-9);
  EXPECT_NEAR(p.y, 12, 1e-9);
}

TEST_F(HitTest, IntersectionsOfEdgesFollowPendingTranslations) {
  PatRec **a = addPat({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
  PatRec **b = addPat({{10, -10}, {30, -10}, {30, 10}, {10, 10}});
  EdgeRec *aBottom = (*a)->outline->outEdge;        // y = 0, x 0..20
  EdgeRec *bLeft = (*b)->outline->prev->outEdge;    // x = 10, y 10..-10
  DPoint pts[4];
  double x = 0, y = 0;
  EXPECT_EQ(intsctEdges(aBottom, bLeft, &x, &y, pts, 4, 1), 1);
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(y, 0);
  // Moving b by (5, 0) through its pending translation moves the crossing with it.
  (*b)->pendingOffset = makeDPt(5, 0);
  EXPECT_EQ(intsctEdges(aBottom, bLeft, &x, &y, pts, 4, 1), 1);
  EXPECT_DOUBLE_EQ(x, 15);
  // And moving a moves the answer into a's drawn place.
  (*a)->pendingOffset = makeDPt(0, 3);
  EXPECT_EQ(intsctEdges(aBottom, bLeft, &x, &y, pts, 4, 1), 1);
  EXPECT_DOUBLE_EQ(x, 15);
  EXPECT_DOUBLE_EQ(y, 3);
  EXPECT_EQ(intsctEdges(aBottom, bLeft, &x, &y, nullptr, 0, 1), 0) << "nowhere to store";

  // A spline polyline zig-zagging across a straight edge: collect gathers every crossing up to
  // the capacity; without collect the first one ends the search.
  (*a)->pendingOffset = (*b)->pendingOffset = makeDPt(0, 0);
  EdgeRec *aTop = (*a)->outline->next->next->outEdge;  // (20,20) -> (0,20)
  giveEdgeSpline(aTop, 5);
  DPoint *zig = (DPoint *)*aTop->spline->pts;
  zig[1] = makeDPt(15, 25);
  zig[2] = makeDPt(10, 15);
  zig[3] = makeDPt(5, 25);
  EdgeRec cross = *aBottom;  // a straight y = 20 across the zig-zag
  VertexRec s = *(*a)->outline, e = *(*a)->outline->next;
  s.pos = makeDPt(-5, 20);
  e.pos = makeDPt(25, 20);
  cross.start = &s;
  cross.end = &e;
  EXPECT_EQ(intsctEdges(aTop, &cross, &x, &y, pts, 4, 1), 4);
  EXPECT_EQ(intsctEdges(aTop, &cross, &x, &y, pts, 2, 1), 2);
  EXPECT_EQ(intsctEdges(aTop, &cross, &x, &y, pts, 4, 0), 1);
}

TEST_F(HitTest, ProjectionsAndEndDirections) {
  PatRec **pat = addPat({{0, 0}, {40, 0}, {40, 40}});
  EdgeRec *e = (*pat)->outline->outEdge;
  double x, y, t;
  EXPECT_TRUE(projectPtOnEdge(makeDPt(50, 7), e, &x, &y, &t));
  EXPECT_DOUBLE_EQ(x, 50);
  EXPECT_DOUBLE_EQ(t, 1.25) << "straight: the infinite line, not clamped";

  double ex, ey, px, py;
  EXPECT_TRUE(edgeEndDirPoint(e, 1, 0, &ex, &ey, &px, &py));
  EXPECT_NEAR(px, 5, 1e-12);
  EXPECT_TRUE(edgeEndDirPoint(e, 0, 0, &ex, &ey, &px, &py));
  EXPECT_NEAR(px, 35, 1e-12);
  EXPECT_TRUE(edgeEndDirPoint(e, 0, 1, &ex, &ey, &px, &py));
  EXPECT_NEAR(px, 45, 1e-12);
  EXPECT_DOUBLE_EQ(ex, 40);

  giveEdgeSpline(e, 9);
  EXPECT_TRUE(projectPtOnEdge(makeDPt(40, 0), e, &x, &y, &t));
  EXPECT_DOUBLE_EQ(t, 8 + 0.99) << "the end vertex names the last segment";
  EXPECT_TRUE(projectPtOnEdge(makeDPt(0, 0), e, &x, &y, &t));
  EXPECT_DOUBLE_EQ(t, 0);
  EXPECT_TRUE(projectPtOnEdgePoly(makeDPt(22.5, 3), e, 4, &x, &y, &t));
  EXPECT_NEAR(t, 4.5, 1e-12);
  EXPECT_FALSE(projectPtOnEdgePoly(makeDPt(22.5, 3), e, 8, &x, &y, &t)) << "no segment 8";
  EXPECT_EQ(alertLogCount(), 1);

  double cosA, sinA;
  VertexRec *o = (*pat)->outline;
  EXPECT_TRUE(edgeLinesCosSin(o, o->next, o->next, o->next->next, &cosA, &sinA));
  EXPECT_NEAR(cosA, 0, 1e-12);
  EXPECT_NEAR(fabs(sinA), 1, 1e-12);
}

TEST_F(HitTest, GrainLineAndCutLineHits) {
  PatRec **pat = square(100);
  (*pat)->grainStart = makeDPt(50, 10);
  (*pat)->grainEnd = makeDPt(50, 90);
  setZoom(1);
  EXPECT_TRUE(hitTestGrainLine(makeDPt(55.9, 50), pat));
  EXPECT_FALSE(hitTestGrainLine(makeDPt(56.1, 50), pat));
  long seg;
  EXPECT_EQ(findCutEdgeNearPt(makeDPt(50, 0), &seg), nullptr) << "no cut line";
}

}  // namespace
