// clipoutline_test.cpp: piece polygons to clip polygons and back, the overlap-area test on
// clipped intersections (slivers, the area tolerance), the clean-up sweeps, and the union of
// the selection on a filled marker (one piece, abutting pieces, apart, buffers restored).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "garmentfixture.h"
#include "markertest.h"
#include "marker/model/clipoutline.h"
#include "marker/model/mgarment.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "platform/toolbox/memory.h"

namespace {

/* A closed piece polygon (closing point repeated) over the corners. */
PiecePolyRec *polyOf(const std::vector<DPoint> &pts) {
  PiecePolyRec *p = newPiecePoly((int32_t)pts.size());
  for (size_t i = 0; i < pts.size(); ++i) polyPoints(p)[i] = pts[i];
  polyPoints(p)[pts.size()] = pts[0];
  return p;
}

std::vector<DPoint> rect(double l, double t, double r, double b) {
  return {{l, t}, {r, t}, {r, b}, {l, b}};
}

/* The intersection of two rectangles placed at the offsets, through the piece conversion. */
ClipPolygon intersectionOf(const std::vector<DPoint> &a, DPoint at, const std::vector<DPoint> &b,
                           DPoint bt) {
  PiecePolyRec *pa = polyOf(a), *pb = polyOf(b);
  ClipPolygon ca{}, cb{}, r{};
  polyToClipPolygon(pa, at, &ca);
  polyToClipPolygon(pb, bt, &cb);
  EXPECT_TRUE(clipPolygons(kClipIntersection, &ca, &cb, &r));
  freeClipPolygon(&ca);
  freeClipPolygon(&cb);
  freePiecePoly(pa);
  freePiecePoly(pb);
  return r;
}

using ClipOutlineTest = MarkerTest;

TEST_F(ClipOutlineTest, ConversionLeavesTheClosingPointOutAndReversesOnTheWayBack) {
  PiecePolyRec *p = polyOf({{0, 0}, {10, 0}, {10, 5}});
  ClipPolygon c{};
  polyToClipPolygon(p, {100, 200}, &c);
  ASSERT_EQ(c.numContours, 1);
  EXPECT_EQ(c.hole[0], 0);
  ASSERT_EQ(c.contour[0].numVertices, 3);
  EXPECT_EQ(c.contour[0].vertex[1].x, 110);
  EXPECT_EQ(c.contour[0].vertex[2].y, 205);
  int32_t n = 0;
  Handle h = singleOuterContour(&c, &n);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(((DPoint *)*h)[0].x, 110);  // the last vertex first
  EXPECT_EQ(((DPoint *)*h)[0].y, 205);
  DisposeHandle(h);
  EXPECT_EQ(outerContourPoints(&c, 1, &n), nullptr);
  EXPECT_EQ(n, 0);

  ClipPolygon moved{};
  moveClipPolygon(&c, &moved);
  EXPECT_EQ(c.numContours, 0);
  EXPECT_EQ(c.contour, nullptr);
  EXPECT_EQ(moved.numContours, 1);
  ClipPolygon empty{};
  moveClipPolygon(&empty, &moved);  // nothing to take over: the target keeps its own
  EXPECT_EQ(moved.numContours, 1);
  freeClipPolygon(&moved);
  freePiecePoly(p);
}

TEST_F(ClipOutlineTest, HolesAreNotOuterContoursAndTwoOutersBeep) {
  PiecePolyRec *a = polyOf(rect(0, 0, 10, 10)), *b = polyOf(rect(3, 3, 7, 7));
  PiecePolyRec *far = polyOf(rect(20, 0, 30, 10));
  ClipPolygon ca{}, cb{}, cf{}, frame{}, two{};
  polyToClipPolygon(a, {0, 0}, &ca);
  polyToClipPolygon(b, {0, 0}, &cb);
  polyToClipPolygon(far, {0, 0}, &cf);
  // A frame: the outer box with the inner one as a hole.
  ClipVertexList lists[2] = {ca.contour[0], cb.contour[0]};
  int32_t holes[2] = {0, 1};
  ClipPolygon framed{2, holes, lists};
  ASSERT_TRUE(clipPolygons(kClipUnion, &framed, &cf, &two));
  ASSERT_TRUE(clipPolygons(kClipUnion, &framed, &framed, &frame));
  ASSERT_EQ(frame.numContours, 2);
  int32_t n = 0;
  Handle h = singleOuterContour(&frame, &n);  // the one outer contour of the frame
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(n, 4);
  DisposeHandle(h);
  EXPECT_EQ(singleOuterContour(&two, &n), nullptr);  // two outer contours: beep, nothing
  EXPECT_EQ(n, 0);
  for (ClipPolygon *c : {&ca, &cb, &cf, &frame, &two}) freeClipPolygon(c);
  freePiecePoly(a);
  freePiecePoly(b);
  freePiecePoly(far);
}

TEST_F(ClipOutlineTest, SliversAreNoOverlapWhateverTheirArea) {
  struct Case {
    std::vector<DPoint> b;
    DPoint at;
    bool overlaps;
    const char *what;
  } cases[] = {
      {rect(0, 0, 1000, 100), {0, 99.95}, false, "0.05 high, 50 cm2"},
      {rect(0, 0, 100, 1000), {99.95, 0}, false, "0.05 wide, 50 cm2"},
      {rect(0, 0, 100, 100), {100, 0}, false, "touching along an edge"},
      {rect(0, 0, 100, 100), {100, 100}, false, "touching at a corner"},
      {rect(0, 0, 1000, 100), {0, 99.94}, true, "0.06 high, 60 square units"},
      // 2.5 square model units = 0.1 cm2: above the 0.004 tolerance.
      {rect(0, 0, 10, 10), {98.75, 98}, true, "1.25 x 2: 0.1 cm2"},
      {rect(0, 0, 10, 10), {99.8, 99.6}, false, "0.2 x 0.4: 0.0032 cm2"},
      {rect(0, 0, 10, 10), {99.7, 99.6}, true, "0.3 x 0.4: 0.0048 cm2"},
  };
  for (const Case &c : cases) {
    ClipPolygon r = intersectionOf(rect(0, 0, 100, 100), {0, 0}, c.b, c.at);
    EXPECT_EQ(overlapAreaExceeds(&r, 0.05, 0.004), c.overlaps) << c.what;
    freeClipPolygon(&r);
  }
  // The area is taken with its sign: a polygon whose reversed contour runs clockwise (y up) has
  // a negative area and never exceeds.
  PiecePolyRec *p = polyOf(rect(0, 0, 10, 10));
  ClipPolygon raw{};
  polyToClipPolygon(p, {0, 0}, &raw);
  EXPECT_FALSE(overlapAreaExceeds(&raw, 0.05, 0.004));
  std::reverse(raw.contour[0].vertex, raw.contour[0].vertex + 4);
  EXPECT_TRUE(overlapAreaExceeds(&raw, 0.05, 0.004));
  freeClipPolygon(&raw);
  freePiecePoly(p);
}

TEST_F(ClipOutlineTest, SweepsDropCollinearDuplicateAndSpikeVertices) {
  struct Case {
    std::vector<ClipVertex> in;
    size_t left;
    const char *what;
  } cases[] = {
      {{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 4, "three collinear points"},
      {{{0, 0}, {9.99, 0}, {10, 0}, {10, 10}, {0, 10}}, 4, "a near duplicate"},
      {{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5.1, 30}, {5.2, 10}, {0, 10}}, 4, "a spike"},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 4, "a clean box"},
  };
  for (const Case &c : cases) {
    ClipVertex *v = (ClipVertex *)std::malloc(sizeof(ClipVertex) * c.in.size());
    std::memcpy(v, c.in.data(), sizeof(ClipVertex) * c.in.size());
    ClipVertexList list{(int32_t)c.in.size(), v};
    int32_t hole = 0;
    ClipPolygon p{1, &hole, &list};
    simplifyClipPolygon(&p, 25, 1, 1);
    EXPECT_EQ((size_t)list.numVertices, c.left) << c.what;
    for (int32_t i = 0; i < list.numVertices; ++i)
      EXPECT_TRUE(std::fmod(list.vertex[i].x, 10) == 0 && std::fmod(list.vertex[i].y, 10) == 0)
          << c.what << " keeps the corners";
    std::free(v);
  }
}

}  // namespace

// Cutting an outline down to a box keeps what it covers inside the box: against the clipper's
// own intersection with the box (the oracle), over random star-shaped concave outlines (either
// turning sense) and boxes that cut through them, miss them or hold them whole; and the
// intersection of two outlines cut to their common box equals the uncut one's.
TEST_F(ClipOutlineTest, CuttingToABoxKeepsTheAreaInsideIt) {
  std::mt19937 rng(20261216);
  std::uniform_real_distribution<double> unit(0, 1);
  auto star = [&](double cx, double cy, int n) {
    std::vector<DPoint> pts;
    const bool reversed = unit(rng) < 0.5;
    for (int k = 0; k < n; ++k) {
      const double a = 2 * M_PI * (reversed ? n - k : k) / n, r = 10 + 30 * unit(rng);
      pts.push_back(DPoint{cx + r * cos(a), cy + r * sin(a)});
    }
    return pts;
  };
  auto clipOf = [](const std::vector<DPoint> &pts) {
    PiecePolyRec *p = polyOf(pts);
    ClipPolygon c{};
    polyToClipPolygon(p, DPoint{0, 0}, &c);
    freePiecePoly(p);
    return c;
  };
  auto area = [](int op, const ClipPolygon *a, const ClipPolygon *b) {
    ClipPolygon r{};
    EXPECT_TRUE(clipPolygons(op, a, b, &r));
    const double v = clipPolygonArea(&r);
    freeClipPolygon(&r);
    return v;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<DPoint> pa = star(0, 0, 5 + round % 40);
    const double l = -60 + 80 * unit(rng), t = -60 + 80 * unit(rng);
    const double box[4] = {l, t, l + 5 + 60 * unit(rng), t + 5 + 60 * unit(rng)};
    ClipPolygon a = clipOf(pa), boxPoly = clipOf(rect(box[0], box[1], box[2], box[3]));
    const double expected = area(kClipIntersection, &a, &boxPoly);
    cutClipPolygonToBox(&a, box);
    double ownBox[4];
    if (clipPolygonBox(&a, ownBox)) {
      EXPECT_GE(ownBox[0], box[0] - 1e-9);
      EXPECT_LE(ownBox[2], box[2] + 1e-9);
    }
    EXPECT_NEAR(std::fabs(area(kClipUnion, &a, &a)), expected, 1e-6 * (1 + expected)) << "round " << round;

    /* Two outlines cut to their common box overlap exactly as much as uncut. */
    std::vector<DPoint> pb = star(30 * unit(rng), 30 * unit(rng), 5 + (round * 7) % 40);
    ClipPolygon fa = clipOf(pa), fb = clipOf(pb);
    const double whole = area(kClipIntersection, &fa, &fb);
    double ba[4], bb[4];
    ASSERT_TRUE(clipPolygonBox(&fa, ba) && clipPolygonBox(&fb, bb));
    const double common[4] = {std::max(ba[0], bb[0]), std::max(ba[1], bb[1]), std::min(ba[2], bb[2]),
                              std::min(ba[3], bb[3])};
    if (common[0] < common[2] && common[1] < common[3]) {
      cutClipPolygonToBox(&fa, common);
      cutClipPolygonToBox(&fb, common);
      EXPECT_NEAR(area(kClipIntersection, &fa, &fb), whole, 1e-6 * (1 + whole)) << "round " << round;
    }
    for (ClipPolygon *c : {&a, &boxPoly, &fa, &fb}) freeClipPolygon(c);
  }
}
