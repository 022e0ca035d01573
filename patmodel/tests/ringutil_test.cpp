// Ring utilities: positions and spans in rings, the signed area and perimeter of an outline,
// extents, containment in another pattern's region, the start vertex and lookup by name.
#include <math.h>

#include "docfixture.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "patmodel/innerpts.h"
#include "patmodel/patlinks.h"
#include "patmodel/ringutil.h"
#include "patmodel/split.h"

namespace {

using RingUtilTest = DocTest;

TEST_F(RingUtilTest, PositionsWrapAndStayInTheirRing) {
  PatRec **pat = square();
  PatRec **other = square();
  VertexRec *r = (*pat)->outline;
  EXPECT_EQ(getNthNode(r, 4), r) << "the ring size comes back to the start";
  // Positions past the end wrap: in a ring of four, 6 lands on vertex 2. Negative positions do not
  // wrap backwards but give null.
  EXPECT_EQ(getNthNode(r, 6), r->next->next);
  EXPECT_EQ(getNthNode(r, -1), nullptr);
  EXPECT_EQ(getNthNode(nullptr, 2), nullptr);
  EXPECT_EQ(getNodeIndex((*other)->outline, r), -1) << "another ring: absent after one turn";
  EXPECT_EQ(getVertexIndex(r->prev, nullptr), 3) << "nil pattern: the vertex's owner";
  EXPECT_EQ(getNodeIndexInRing(r->next, kRingOutline), 1);
  // The lookup is confined to the ring kind asked for, so an outline vertex has no index among the
  // cut lines.
  EXPECT_EQ(getNodeIndexInRing(r->next, kRingCutLine), -1);
  VertexRec *p = addPatPoint(5, 5, pat);
  EXPECT_EQ(getNodeIndexInRing(p, kRingInnerPoints), 0);
  EXPECT_TRUE(isVertexOnPat(p, pat));
  EXPECT_FALSE(isVertexOnPat(p, other));
  EXPECT_FALSE(isVertexOnPat(r, other));
  // The limit acts on the squared distance: 0.4 away gives 0.16, within 0.25, while 0.6 away gives
  // 0.36 and finds nothing.
  EXPECT_EQ(findNodeNearPt(makeDPt(10.4, 0), r, 0.25), r->next);
  EXPECT_EQ(findNodeNearPt(makeDPt(10.6, 0), r, 0.25), nullptr);
  EXPECT_TRUE(isNodeInRing(r->prev, r));
  EXPECT_FALSE(isNodeInRing((*other)->outline, r));

  // A span runs forward from first to last, both ends included, and may pass the start of the
  // ring. Numbering the vertices 0 to 3 from r, the span from 2 to 0 covers 2, 3 and 0, so vertex
  // 3 is in and vertex 1 is out. A null vertex is in no span.
  struct {
    VertexRec *v, *first, *last;
    int in;
  } spans[] = {
      {r, r, r->next, 1},             {r->next, r, r->next, 1},
      {r->next->next, r, r->next, 0}, {r->prev, r, r->next, 0},  // adjacent: only the ends
      {r->next->next, r, r->prev, 1}, {r->next, r->next->next, r, 0},
      {r->prev, r->next->next, r, 1}, {nullptr, r, r->prev, 0},
  };
  for (auto &s : spans) EXPECT_EQ(isNodeInSpan(s.v, s.first, s.last), s.in);
}

TEST_F(RingUtilTest, SquareOfTenCentimetres) {
  PatRec **pat = square(50);  // 50 model units = 10 cm
  double area, perim;
  long edges;
  calcPatArea(pat, &area, &perim, &edges);
  // Five model units make a centimetre, so areas are divided by 25 and lengths by 5: 2500 / 25 =
  // 100 and 200 / 5 = 40.
  EXPECT_DOUBLE_EQ(area, 100.0);
  EXPECT_DOUBLE_EQ(perim, 40.0);
  EXPECT_EQ(edges, 4);
  EXPECT_DOUBLE_EQ(calcPatArea(pat), 100.0);

  // Clockwise, the sign turns; a spline edge bulging out adds its area.
  PatRec **cw = addPat({{0, 0}, {0, 50}, {50, 50}, {50, 0}});
  EXPECT_DOUBLE_EQ(calcPatArea(cw), -100.0);
  EdgeRec *bottom = (*pat)->outline->outEdge;  // (0,0) -> (50,0)
  // Three points are enough for a single bulge: the middle one is pulled down to (25,-10), outside
  // the square, and the triangle on the 50-unit base has area 50 * 10 / 2 = 250.
  giveEdgeSpline(bottom, 3);
  ((DPoint *)*bottom->spline->pts)[1] = makeDPt(25, -10);  // a triangle of 250 square units
  calcPatArea(pat, &area, &perim, &edges);
  EXPECT_DOUBLE_EQ(area, 100.0 + 250.0 / 25.0);
  // Three straight sides give 30 cm. The spline is measured along its two chords, each sqrt(725)
  // units or about 5.39 cm, so the perimeter is about 40.77.
  EXPECT_NEAR(perim, 30.0 + 2 * sqrt(25.0 * 25 + 100) / 5, 1e-12);

  PatRec **empty = newPat();
  // The three variables still hold the last results, so zeros show that a pattern without an
  // outline has them overwritten, not left alone.
  calcPatArea(empty, &area, &perim, &edges);
  EXPECT_EQ(area + perim + (double)edges, 0.0);
  // This pattern was never added to the document, so the test has to dispose it.
  disposePat(empty);
}

TEST_F(RingUtilTest, ExtentsFollowThePendingTranslation) {
  PatRec **a = square(10);
  PatRec **b = addPat({{100, 100}, {120, 100}, {120, 130}});
  (*a)->pendingOffset = makeDPt(-5, 0);
  double x0, y0, x1, y1;
  EXPECT_TRUE(patExtent(a, &x0, &y0, &x1, &y1));
  // The square spans 0 to 10 as stored; the pending -5 shifts its extent to -5 and 5.
  EXPECT_EQ(x0, -5);
  EXPECT_EQ(x1, 5);
  // The document's extent is the union over its patterns: the left edge comes from the shifted
  // square and the top value 130 from the triangle.
  EXPECT_TRUE(docExtent(gCurPatDoc, &x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, -5);
  EXPECT_EQ(y1, 130);
  double w, h;
  DPoint c;
  EXPECT_TRUE(patSizeScaled(b, &w, &h, &c));
  // Sizes come out in centimetres, 20 / 5 = 4 and 30 / 5 = 6, but the centre stays in model units,
  // halfway between 100 and 120.
  EXPECT_DOUBLE_EQ(w, 4);
  EXPECT_DOUBLE_EQ(h, 6);
  EXPECT_DOUBLE_EQ(c.x, 110);
}

TEST_F(RingUtilTest, ContainmentInAnotherPatternsRegion) {
  PatRec **big = square(100);
  PatRec **small = addPat({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  // Two vertices at x 90 fall inside the big square and two at x 130 outside, so the pattern
  // touches it without being contained.
  PatRec **straddle = addPat({{90, 10}, {130, 10}, {130, 30}, {90, 30}});
  EXPECT_TRUE(isPatInsidePat(small, big));
  EXPECT_TRUE(patTouchesPat(straddle, big));
  EXPECT_FALSE(isPatInsidePat(straddle, big)) << "one vertex outside is enough";
  // Moving the small one out through its pending translation takes it out of the region.
  (*small)->pendingOffset = makeDPt(200, 0);
  // The small square is now taken at 210 to 230, clear of the big one, which ends at 100.
  EXPECT_FALSE(patTouchesPat(small, big));
  // Moving both by the same amount changes nothing.
  (*big)->pendingOffset = makeDPt(200, 0);
  EXPECT_TRUE(isPatInsidePat(small, big));
}

TEST_F(RingUtilTest, StartVertexAndMarks) {
  PatRec **pat = square();
  VertexRec *r = (*pat)->outline;
  EXPECT_FALSE(setOutlineStart(r)) << "already the start vertex";
  EXPECT_EQ((*pat)->outline, r);
  // The start vertex cannot carry the second-point mark as well.
  EXPECT_FALSE(markSecondPoint(r));
  EXPECT_TRUE(markSecondPoint(r->next));
  EXPECT_TRUE(hasSecondPoint(pat));
  // Marking another vertex succeeds by moving the mark, which the next check confirms on the old
  // holder.
  EXPECT_TRUE(markSecondPoint(r->prev));
  EXPECT_FALSE(r->next->flags2 & kVFlag2StartMark) << "one mark at a time";
  EXPECT_FALSE(setOutlineStart(r->prev)) << "a marked vertex is not made the start";
  // The marks have to go before the start can be moved freely; the same ring is then entered at
  // another vertex.
  EXPECT_TRUE(clearSecondPoints(pat));
  EXPECT_FALSE(hasSecondPoint(pat));
  EXPECT_TRUE(setOutlineStart(r->next->next));
  EXPECT_EQ((*pat)->outline, r->next->next);

  PatRec **open = addPat({{0, 0}, {10, 0}, {10, 10}}, true);
  EXPECT_FALSE(markSecondPoint((*open)->outline->next)) << "open outlines keep their start";
}

TEST_F(RingUtilTest, VertexBeforeOnAnOpenOutline) {
  PatRec **open = addPat({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, true);
  VertexRec *v0 = (*open)->outline, *v1 = v0->next, *v2 = v1->next, *v3 = v2->next;
  // The order of arguments matters: the result is true when the second vertex lies before the
  // first or is the same one.
  EXPECT_TRUE(isVertexBefore(v2, v1));
  EXPECT_TRUE(isVertexBefore(v2, v2));
  EXPECT_FALSE(isVertexBefore(v1, v2));
  EXPECT_TRUE(isVertexBefore(v3, v0));
  // The walk does not wrap from the last vertex to the first, otherwise every pair would count as
  // ordered.
  EXPECT_FALSE(isVertexBefore(v0, v3));
  PatRec **closed = square();
  EXPECT_FALSE(isVertexBefore((*closed)->outline->next, (*closed)->outline)) << "no split line";
  // Vertices of different patterns have no order between them.
  EXPECT_FALSE(isVertexBefore(v1, (*closed)->outline));
}

TEST_F(RingUtilTest, VertexBeforeOnTheSplitLineOfAClosedPattern) {
  PatRec **pat = square(10);
  VertexRec *o = (*pat)->outline;
  VertexRec *ring = makeRing({{5, 0}, {5, 5}, {5, 10}});
  // Once attached, the ring belongs to the pattern, so the test does not dispose it. Both
  // parameters are 0.5 because x 5 is halfway along the bottom and the top edge.
  ASSERT_TRUE(attachPatSplit(ring, o->outEdge, o->next->next->outEdge, 0.5, 0.5));
  VertexRec *s0 = ring, *s1 = ring->next, *s2 = s1->next;
  // The split line is ordered like an open outline, from its start at (5,0) to its end at (5,10).
  EXPECT_TRUE(isVertexBefore(s2, s0));
  EXPECT_TRUE(isVertexBefore(s1, s1));
  EXPECT_FALSE(isVertexBefore(s0, s2));
  EXPECT_FALSE(isVertexBefore(s1, s2));
  EXPECT_FALSE(isVertexBefore(s1, o)) << "an outline vertex of a closed pattern is not on the line";
}

// The centres of the region boxes meet where the patterns are drawn, and linked copies keep
// their place relative to the pattern that moved.
TEST_F(RingUtilTest, AlignedCentresFollowThePendingTranslations) {
  PatRec **copy = square(10);
  PatRec **a = square(10);
  PatRec **b = addPat({{100, 100}, {120, 100}, {120, 120}, {100, 120}});
  ASSERT_TRUE(linkChildPat(copy, a, 0, 0));
  (*a)->pendingOffset = makeDPt(3, 4);
  (*b)->pendingOffset = makeDPt(-1, 2);
  (*copy)->pendingOffset = makeDPt(7, 7);
  // Before the call the drawn centres are (5,5) + (3,4) = (8,9) and (110,110) + (-1,2) =
  // (109,112).
  ASSERT_TRUE(alignPatCentres(a, b));
  DPoint ca, cb;
  ASSERT_TRUE(getPatCenter(a, &ca));
  ASSERT_TRUE(getPatCenter(b, &cb));
  // getPatCenter leaves the pending translation out, so it is added on both sides to compare the
  // places where the patterns are drawn.
  EXPECT_DOUBLE_EQ(ca.x + (*a)->pendingOffset.x, cb.x + (*b)->pendingOffset.x);
  EXPECT_DOUBLE_EQ(ca.y + (*a)->pendingOffset.y, cb.y + (*b)->pendingOffset.y);
  // The copy started at (7,7) against (3,4), a difference of (4,3), which must survive the
  // alignment.
  EXPECT_DOUBLE_EQ((*copy)->pendingOffset.x - (*a)->pendingOffset.x, 4);
  EXPECT_DOUBLE_EQ((*copy)->pendingOffset.y - (*a)->pendingOffset.y, 3);
  EXPECT_FALSE(alignPatCentres(a, nullptr));
}

TEST_F(RingUtilTest, NameLookupAndSplineResolution) {
  PatRec **a = square();
  PatRec **copy = square();
  PatRec **b = square();
  for (PatRec **p : {a, copy, b}) {  // names as a file would give them
    const char *text = p == b ? "back" : "front";
    // The pattern owns its name block, so the old one is freed before the pointer is replaced; the
    // new block has one byte more than the text for the terminator.
    DisposePtr((*p)->name);
    (*p)->name = NewPtr((Size)strlen(text) + 1);
    memcpy((*p)->name, text, strlen(text) + 1);
  }
  ASSERT_TRUE(linkChildPat(copy, a, 0, 0));
  // List order: b, copy, a.
  EXPECT_EQ(findPatWithSameName(a, (*gCurPatDoc)->firstPat, 0), a);
  EXPECT_EQ(findPatWithSameName(a, (*gCurPatDoc)->firstPat, 1), copy);
  // Starting behind b leaves only the two patterns named "front", so nothing matches.
  EXPECT_EQ(findPatWithSameName(b, (*b)->next, 1), nullptr);

  EdgeRec *e = (*a)->outline->outEdge;
  giveEdgeSpline(e, 8);
  EXPECT_TRUE(setPatSplineRes(a, 5));
  EXPECT_EQ(e->spline->resolution, 5);
}

}  // namespace
