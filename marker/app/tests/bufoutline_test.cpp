/*
 * bufoutline_test.cpp: the buffered outline: the kinds' worked cases, the clean-up passes, a
 * table of shapes against independent checks (simplicity, containment, distance) and against
 * Clipper's clip of the offset ring, allocation failures and bad input.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bufgeom.h"
#include "geometry/bound.h"
#include "geometry/boundcheck.h"
#include "geometry/edge.h"
#include "geometry/ringedit.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "marker/app/prefs/bufoutline.h"
#include "marker/app/prefs/ringcleanup.h"
#include "platform/base/tests/alloc_sweep.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"
#include "patmodel/pattern.h"
#include "patmodel/seam.h"

using namespace buftest;

namespace {

// Outlines are built as vertex rings, sent through buildBufferedOutline or its separate steps, and
// the results judged by polygon checks and Clipper areas that do not rely on the builder. With
// flags 0 the distances come from ringSeamWidth on the edges; the box, side and one-distance kinds
// take theirs from the arguments. The shape table drives the broad tests: shapeRing makes the
// ring, the builder runs, and expectSoundBuffer compares the result with the original polygon.
// Several tests also watch global state, namely the beep count, gBufferOffsetMode and
// gForceSeamStep, which a build must leave as expected.
struct Bounds {
  double x0, y0, x1, y1;
};

// Starts from an inside-out box, so the first point sets all four limits; no points leave it
// inside out.
Bounds boundsOf(const Poly &p) {
  Bounds b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const DPoint &q : p) {
    b.x0 = std::min(b.x0, q.x);
    b.y0 = std::min(b.y0, q.y);
    b.x1 = std::max(b.x1, q.x);
    b.y1 = std::max(b.y1, q.y);
  }
  return b;
}

/* A ring from a polygon with one edge, from vertex `from` to vertex `to`, a spline through the
   points between them. */
VertexRec *ringWithSpline(const Poly &p, size_t from, size_t to, double dist,
                          PatRec **owner = nullptr) {
  VertexRec *r = ringOf(p, dist, owner);
  VertexRec *a = r, *b = r;
  for (size_t i = 0; i < from; i++) a = a->next;
  for (size_t i = 0; i < to; i++) b = b->next;
  // The spline has to be made from the run before connectVertices joins a straight to b and takes
  // the points between off the path.
  SplineRec *s = makeSplineFromRun(a, b);
  EXPECT_NE(s, nullptr);
  EXPECT_EQ(connectVertices(a, b), 1);
  EXPECT_EQ(setEdgeSpline(a->outEdge, s), 1);
  // The record still belongs to this function after setEdgeSpline, so it is freed here.
  DisposePtr((Ptr)s);
  // The edge leaving a is now the one from the joining, so it is given the distance anew.
  a->outEdge->ringSeamWidth = dist;
  return r;
}

Poly arcPiece() {
  /* A sleeve-like piece: a straight hem and sides, and a cap of 23 points on a half ellipse
     from (60, 20) round to (0, 20) (vertices 2 to 26). */
  Poly p = {{0, 0}, {60, 0}, {60, 20}};
  // Both ends of the half ellipse are left out of the loop, since (60, 20) and (0, 20) are added
  // by hand. k = 12 gives the top, (30, 45).
  for (int k = 1; k < 24; k++) {
    const double t = M_PI * k / 24.0;
    p.push_back({30 + 30 * std::cos(t), 20 + 25 * std::sin(t)});
  }
  p.push_back({0, 20});
  return p;
}

class BufferedOutline : public ::testing::Test {
 protected:
  void TearDown() override {
    for (VertexRec *r : rings_) disposeBound(r);
  }
  // Takes a builder's result directly: nil is passed through unrecorded. A ring kept here is freed
  // in TearDown even when an assertion ends the test early, so it must not be disposed or given
  // away elsewhere.
  VertexRec *keep(VertexRec *r) {
    if (r) rings_.push_back(r);
    return r;
  }
  std::vector<VertexRec *> rings_;
};

TEST_F(BufferedOutline, BoxBufferOfTheTriangle) {
  VertexRec *t = keep(ringOf({{0, 0}, {10, 0}, {0, 5}}));
  VertexRec *b = keep(buildBufferedOutline(t, kBufKindBox, 1, 2, 3, 4));
  ASSERT_NE(b, nullptr);
  const Poly p = ptsOf(b);
  ASSERT_EQ(p.size(), 4u);
  // The triangle spans 0 to 10 by 0 to 5. Left 1, right 2, smaller-y 3 and larger-y 4 make that -1
  // to 12 by -3 to 9, an area of 13 times 12.
  const Bounds bb = boundsOf(p);
  EXPECT_DOUBLE_EQ(bb.x0, -1);
  EXPECT_DOUBLE_EQ(bb.y0, -3);
  EXPECT_DOUBLE_EQ(bb.x1, 12);
  EXPECT_DOUBLE_EQ(bb.y1, 9);
  EXPECT_DOUBLE_EQ(area(p), 13.0 * 12.0);
  /* The marker model's hook passes left, right, smaller-y and larger-y in that order. */
  const double d[4] = {1, 2, 3, 4};
  const Bounds hb = boundsOf(ptsOf(keep(makeBufferedRingHook(t, kBufKindBox, d))));
  EXPECT_DOUBLE_EQ(hb.x0, -1);
  EXPECT_DOUBLE_EQ(hb.y0, -3);
  EXPECT_DOUBLE_EQ(hb.x1, 12);
  EXPECT_DOUBLE_EQ(hb.y1, 9);
}

TEST_F(BufferedOutline, BoxBufferHoldsASplineBulgingPastItsVertices) {
  /* The spline through (40, 40) and (20, 40) rises above them. */
  VertexRec *r = keep(ringWithSpline({{0, 0}, {60, 0}, {60, 20}, {40, 40}, {20, 40}, {0, 20}}, 2, 5, 0));
  double x0, y0, x1, y1;
  boundCurveExtent(r, &x0, &y0, &x1, &y1);
  // Makes sure the curve really rises past its highest vertices at y = 40; otherwise a box taken
  // from the vertices alone would pass as well.
  ASSERT_GT(y1, 40.5);
  VertexRec *b = keep(buildBufferedOutline(r, kBufKindBox, 1, 1, 1, 1));
  ASSERT_NE(b, nullptr);
  const Bounds bb = boundsOf(ptsOf(b));
  EXPECT_DOUBLE_EQ(bb.y1, y1 + 1);
  EXPECT_DOUBLE_EQ(bb.x0, -1);
}

TEST_F(BufferedOutline, OneDistanceGrowsASquareWithSquareCorners) {
  VertexRec *sq = keep(ringOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  VertexRec *b = keep(buildBufferedOutline(sq, kBufKindOneDistance, 2, 0, 0, 0));
  ASSERT_NE(b, nullptr);
  const Poly p = ptsOf(b);
  // Four vertices show that the corners are square, not rounded: 10 + 2 + 2 gives a side of 14 and
  // an area of 196.
  EXPECT_EQ(p.size(), 4u);
  const Bounds bb = boundsOf(p);
  EXPECT_NEAR(bb.x0, -2, 1e-9);
  EXPECT_NEAR(bb.y0, -2, 1e-9);
  EXPECT_NEAR(bb.x1, 12, 1e-9);
  EXPECT_NEAR(bb.y1, 12, 1e-9);
  EXPECT_NEAR(area(p), 196, 1e-9);
}

TEST_F(BufferedOutline, AClockwiseOutlineIsBufferedOutwardsToo) {
  // The three kinds must agree because 2 is given both on the edges, which flags 0 reads, and as
  // the arguments.
  for (uint32_t flags : {0u, (uint32_t)kBufKindOneDistance, (uint32_t)kBufKindSides}) {
    VertexRec *cw = keep(ringOf({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 2));
    VertexRec *b = keep(buildBufferedOutline(cw, flags, 2, 2, 2, 2));
    ASSERT_NE(b, nullptr) << flags;
    // A positive area also shows that the result runs counter-clockwise, while the input, checked
    // next, keeps its own direction.
    EXPECT_NEAR(area(ptsOf(b)), 196, 1e-9) << flags;
    EXPECT_LT(area(ptsOf(cw)), 0);
  }
}

TEST_F(BufferedOutline, SharpConvexCornerIsCutByTheSquareNotTheMitre) {
  /* The apex at the origin has 30 degrees; its mitre for distance 1 lies 3.86 out. */
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  VertexRec *t = keep(ringOf({{0, 0}, {40, 0}, {40 * c, 40 * s}}, 1));
  VertexRec *b = keep(buildBufferedOutline(t, 0, 0, 0, 0, 0));
  ASSERT_NE(b, nullptr);
  const Poly p = ptsOf(b);
  // The largest coordinate near the apex measures the cut: 1 means the corner ends on the square
  // of half side 1 around the origin.
  double nearApex = 0;
  // The other two corners lie 40 away, so a radius of 10 picks out the points that belong to the
  // apex.
  for (const DPoint &q : p)
    if (std::hypot(q.x, q.y) < 10) nearApex = std::max(nearApex, std::max(std::fabs(q.x), std::fabs(q.y)));
  EXPECT_NEAR(nearApex, 1.0, 1e-6);
  EXPECT_TRUE(isSimple(p));
  EXPECT_TRUE(inside({0, 0}, p));
  // The cut must not go too deep either: the apex keeps its full distance of 1.
  EXPECT_GE(distToPoly({0, 0}, p), 1 - 1e-6);
}

TEST_F(BufferedOutline, CleanupRemovesNearTwinsStraightVerticesAndSpikes) {
  // The edge distance switches the clean-up: the near twin, 0.05 from its neighbour, goes with
  // distance 1 and stays with distance 0. In the spike case the tip goes and then the two points
  // at its foot, which lie straight on x = 10, so seven vertices become four.
  struct Case {
    const char *name;
    Poly in;
    double dist;
    size_t expected;
  };
  const Case cases[] = {
      {"near twin", {{0, 0}, {10, 0}, {10.05, 0.02}, {10, 10}, {0, 10}}, 1, 4},
      {"straight vertex", {{0, 0}, {5, 0.01}, {10, 0}, {10, 10}, {0, 10}}, 1, 4},
      {"spike", {{0, 0}, {10, 0}, {10, 5}, {15, 5}, {10, 5.1}, {10, 10}, {0, 10}}, 1, 4},
      {"no distance keeps all", {{0, 0}, {10, 0}, {10.05, 0.02}, {10, 10}, {0, 10}}, 0, 5},
      {"never below three", {{0, 0}, {0.01, 0}, {0.02, 0.01}}, 1, 3},
  };
  for (const Case &k : cases) {
    VertexRec *r = keep(ringOf(k.in, k.dist));
    cleanupRing(r, kBufFlattenNearScale, kBufFlattenSpikeScale);
    EXPECT_EQ(countVertices(r), (long)k.expected) << k.name;
    EXPECT_TRUE(checkBound(r)) << k.name;
  }
}

TEST_F(BufferedOutline, BackAndForthSpikeDisappearsFromTheBuffer) {
  VertexRec *r = keep(ringOf({{0, 0}, {10, 0}, {10, 5}, {15, 5}, {10, 5.1}, {10, 10}, {0, 10}}, 1));
  VertexRec *b = keep(buildBufferedOutline(r, 0, 0, 0, 0, 0));
  ASSERT_NE(b, nullptr);
  const Poly p = ptsOf(b);
  EXPECT_EQ(p.size(), 4u);
  // With the spike still there the buffer would reach about x = 16; without it the right side at
  // 10 plus 1 is the limit.
  EXPECT_LT(boundsOf(p).x1, 11.0 + 1e-6);
}

TEST_F(BufferedOutline, ClipAcrossABoxCornerGetsThatCorner) {
  // Not handed to keep, because clipRingToBox takes the ring over; the fixture would free it a
  // second time.
  VertexRec *r = ringOf({{2, 2}, {15, 5}, {15, 15}, {5, 15}});
  VertexRec *c = keep(clipRingToBox(r, 0, 0, 10, 10));
  ASSERT_NE(c, nullptr);
  const Poly p = ptsOf(c);
  // The ring leaves the box through its right side and comes back through the top, both at about
  // 3.85, so (10, 10) is no crossing point and has to be put in. Comparing exactly is right
  // because the corner is made of the box limits themselves.
  bool corner = false;
  for (const DPoint &q : p) corner = corner || (q.x == 10 && q.y == 10);
  EXPECT_TRUE(corner);
  EXPECT_NEAR(area(p), clipperBoxArea({{2, 2}, {15, 5}, {15, 15}, {5, 15}}, 0, 0, 10, 10), 1e-5);
}

TEST_F(BufferedOutline, CornerClassesAndSplitTests) {
  struct Case {
    Poly tri; /* u, v, w: the corner at v */
    int classify;
    int corner;
  };
  // Half the square root of 2, so w lies 10 units from v at 45 degrees, at about (17.07, 7.07).
  const double r2 = std::sqrt(0.5);
  const Case cases[] = {
      {{{0, 0}, {10, 0}, {20, 0}}, 2, -2},           /* straight */
      {{{0, 0}, {10, 0}, {10, 10}}, 3, 1},           /* axis right angle, left turn */
      {{{0, 0}, {10, 0}, {10, -10}}, 1, 0},          /* a right turn */
      {{{0, 0}, {10, 0}, {10 + 10 * r2, 10 * r2}}, 0, -3}, /* 45 degree turn: flat */
      {{{0, 0}, {10, 0}, {0, 5}}, 0, 1},             /* sharp left turn */
      {{{0, 0}, {7, 7}, {0, 14}}, 0, 1},             /* a right angle off the axes */
  };
  for (const Case &k : cases) {
    // The ring starts at u, so u->next is the corner v with u before it and w after it.
    VertexRec *u = keep(ringOf(k.tri));
    EXPECT_EQ(classifyCorner(u->next), k.classify) << k.tri[2].x << "," << k.tri[2].y;
    EXPECT_EQ(cornerTest(u->next), k.corner) << k.tri[2].x << "," << k.tri[2].y;
  }
}

/* ---------------------------------------------------------------- the shape table */

std::string sharedDir() {
  // Takes the first directory in which one known instance can be opened; the rest are assumed to
  // lie beside it.
  for (std::string d : {std::string(VESTAMO_SHARED_DIR), std::string(VESTAMO_SOURCE_DIR) + "/../../shared"}) {
    std::ifstream probe(d + "/bench/strip-packing/shapes0.json");
    if (probe) return d;
  }
  return "";
}

/* Every item outline of the strip-packing instances, counter-clockwise, the closing repeat
   dropped, scaled so that the smaller side of its box is at least 40 model units. */
std::vector<Poly> stripOutlines() {
  std::vector<Poly> out;
  const std::string dir = sharedDir();
  if (dir.empty()) return out;
  for (const char *name : {"albano", "blaz1", "dagli", "fu", "jakobs1", "jakobs2", "mao", "marques",
                           "shapes0", "shapes1", "shirts", "swim", "trousers"}) {
    std::ifstream in(dir + "/bench/strip-packing/" + name + ".json");
    // Parsing without exceptions turns a file that is absent or malformed into a discarded
    // document, which the next line passes over.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("items")) continue;
    for (const auto &item : doc["items"]) {
      const auto &shape = item["shape"];
      if (shape.value("type", "") != "simple_polygon") continue;
      Poly p;
      for (const auto &pt : shape["data"]) p.push_back({pt[0].get<double>(), pt[1].get<double>()});
      if (p.size() > 1 && p.front().x == p.back().x && p.front().y == p.back().y) p.pop_back();
      if (p.size() < 3) continue;
      // A negative area means clockwise; reversing gives the whole table one direction, which
      // checkShapeTable can then turn round on request.
      if (area(p) < 0) std::reverse(p.begin(), p.end());
      const Bounds b = boundsOf(p);
      // Scales up but not down: a box of 10 by 25 gets k = 4 and becomes 40 by 100, while one with
      // a smaller side of 50 keeps k = 1.
      const double k = std::max(1.0, 40 / std::min(b.x1 - b.x0, b.y1 - b.y0));
      for (DPoint &q : p) q = {q.x * k, q.y * k};
      out.push_back(p);
    }
  }
  return out;
}

struct Shape {
  std::string name;
  Poly poly;
  bool spline; /* the cap of arcPiece as one spline edge */
};

std::vector<Shape> shapeTable() {
  std::vector<Shape> t = {
      {"square", {{0, 0}, {50, 0}, {50, 50}, {0, 50}}, false},
      {"triangle", {{0, 0}, {60, 0}, {10, 30}}, false},
      {"concave L", {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}}, false},
      {"narrow notch", {{0, 0}, {60, 0}, {60, 40}, {31, 40}, {31, 5}, {29, 5}, {29, 40}, {0, 40}}, false},
      {"spike", {{0, 0}, {40, 0}, {40, 20}, {70, 21}, {40, 22}, {40, 40}, {0, 40}}, false},
      {"sleeve", arcPiece(), false},
      /* The outlines of the front and the sleeve of the shirt fixture the marker files'
         tests add to markers. */
      {"shirt front", {{0, 0}, {150, 0}, {150, 160}, {150, 330}, {110, 375}, {60, 375}, {0, 340}}, false},
      {"shirt sleeve", {{0, 0}, {200, 0}, {185, 280}, {100, 320}, {15, 280}}, false},
      {"sleeve spline", arcPiece(), true},
  };
  Poly round; /* every corner flatter than 135 degrees: no vertex passes the split test */
  // The 32 corners turn by 360 / 32 = 11.25 degrees, so the side kinds meet an outline without a
  // split corner.
  for (int k = 0; k < 32; k++) round.push_back({40 * std::cos(M_PI * k / 16), 40 * std::sin(M_PI * k / 16)});
  t.push_back({"round", round, false});
  int i = 0;
  // The running number goes into the name so that a failure can be traced to its outline.
  for (Poly &p : stripOutlines()) t.push_back({"strip " + std::to_string(i++), p, false});
  return t;
}

// 2 and 26 are the ends of the cap in arcPiece, so the spline mark fits that polygon and no other.
VertexRec *shapeRing(const Shape &s, double dist, PatRec **owner = nullptr) {
  return s.spline ? ringWithSpline(s.poly, 2, 26, dist, owner) : ringOf(s.poly, dist, owner);
}

void expectSoundBuffer(const std::string &what, const Poly &outline, const Poly &buf, double d) {
  EXPECT_TRUE(isSimple(buf)) << what;
  // Where an edge has distance 0 the outline lies on the buffer itself and the inside test may go
  // either way, hence the second condition.
  for (const DPoint &q : outline)
    EXPECT_TRUE(inside(q, buf) || distToPoly(q, buf) < 1e-6) << what << " leaves out " << q.x << "," << q.y;
  // A d of 0 stands for distances that differ along the ring, for which there is no single value
  // to hold the result to.
  if (d <= 0) return;
  /* The vertices keep the distance; along an edge the clean-up's straight-vertex tolerance
     (a cross product of 10 square units) may cut up to a few hundredths into it. */
  for (const DPoint &q : buf) {
    const double dq = distToPoly(q, outline);
    EXPECT_GE(dq, d - 0.01) << what << " at " << q.x << "," << q.y;
    // One report per buffer is enough; a bad one would otherwise fail at nearly each vertex.
    if (dq < d - 0.01) return;
  }
  for (size_t i = 0; i < buf.size(); i++) {
    const DPoint a = buf[i], b = buf[(i + 1) % buf.size()];
    // Tests the points at a quarter, half and three quarters of the edge, since an edge can cut
    // across a corner while both its ends keep the distance.
    for (int k = 1; k < 4; k++) {
      const DPoint q = {a.x + (b.x - a.x) * k / 4, a.y + (b.y - a.y) * k / 4};
      const double dq = distToPoly(q, outline);
      EXPECT_GE(dq, d - 0.05) << what << " at " << q.x << "," << q.y;
      if (dq < d - 0.05) return;
    }
  }
}

/* Every shape and kind; the rings carry the owner given, and run clockwise when asked. */
void checkShapeTable(PatRec **owner, bool clockwise = false) {
  std::vector<Shape> shapes = shapeTable();
  if (clockwise) {
    // Reversing moves the cap to other indices, so 2 and 26 in shapeRing would no longer be its
    // ends.
    std::erase_if(shapes, [](const Shape &s) { return s.spline; });
    for (Shape &s : shapes) std::reverse(s.poly.begin(), s.poly.end());
  }
  // Fails the test but goes on, so the built-in shapes are still checked when the instances cannot
  // be found.
  if (sharedDir().empty()) ADD_FAILURE() << "no strip-packing outlines";
  // The builder beeps when it cannot remove a loop, and may still return a ring; the unchanged
  // count at the end shows that this did not happen.
  const long beeps = tbSoundBeepCount();
  for (const Shape &s : shapes) {
    const Poly outline = s.poly;
    struct Kind {
      const char *name;
      uint32_t flags;
      double l, r, b, t;
      // Above 0 it is the distance put on the edges and checked afterwards, 0 means no distance
      // check, and -1 asks for the half-and-half ranges.
      double uniform;
    };
    const Kind kinds[] = {{"one distance", kBufKindOneDistance, 2.5, 0, 0, 0, 2.5},
                          {"sides", kBufKindSides, 1, 2, 3, 4, 0},
                          {"curves and short", kBufKindCurvesShort, 0, 0, 0, 0, 2.5},
                          {"ranges", 0, 0, 0, 0, 0, -1}};
    for (const Kind &k : kinds) {
      VertexRec *r = shapeRing(s, k.uniform > 0 ? k.uniform : 0, owner);
      if (k.uniform < 0) {
        /* A range: the first half of the edges carries 2. */
        VertexRec *v = r;
        const long n = countVertices(r);
        long i = 0;
        do {
          // With 7 edges, 2 * i stays below 7 for i = 0 to 3, so four edges get 2 and three get 0.
          v->outEdge->ringSeamWidth = 2 * i++ < n ? 2 : 0;
          v = v->next;
        } while (v != r);
      }
      VertexRec *b = buildBufferedOutline(r, k.flags, k.l, k.r, k.b, k.t);
      // Freed before the result is looked at, so a buffer still pointing into its source ring
      // would show up in the checks.
      disposeBound(r);
      const std::string what = s.name + " / " + k.name;
      ASSERT_NE(b, nullptr) << what;
      EXPECT_TRUE(checkBound(b)) << what;
      expectSoundBuffer(what, outline, ptsOf(b), k.uniform > 0 ? k.uniform : 0);
      disposeBound(b);
    }
  }
  EXPECT_EQ(tbSoundBeepCount(), beeps) << "a loop removal failed";
}

TEST_F(BufferedOutline, ShapeTableGivesSoundBuffers) { checkShapeTable(nullptr); }

TEST_F(BufferedOutline, ShapeTableGivesSoundBuffersForClockwiseOutlines) {
  checkShapeTable(nullptr, true);
}

/* As the marker program runs it: rings owned by a pattern, whose outline sense the loop
   removal asks. */
TEST_F(BufferedOutline, ShapeTableGivesSoundBuffersForOwnedRingsInTheMarker) {
  const ProgramKind program = gProgram;
  gProgram = kProgramMarker;
  // A cleared record is enough of an owner here. It must outlast the rings, which checkShapeTable
  // frees before it returns.
  PatRec **pat = (PatRec **)NewHandleClear((Size)sizeof(PatRec));
  checkShapeTable(pat);
  DisposeHandle((Handle)pat);
  gProgram = program;
}

TEST_F(BufferedOutline, SideBufferEqualsClipperClipOfItsOffsetRing) {
  for (const Shape &s : shapeTable()) {
    for (const double *d : {(const double[4]){1, 2, 3, 4}, (const double[4]){2.5, 2.5, 2.5, 2.5}}) {
      // The edges start at 0 because assignSideDistances fills them in later.
      VertexRec *r = shapeRing(s, 0);
      // The steps depend on each other: curves are flattened first, findSideSplits then takes the
      // extents and corners of the flat ring, and the distances must be on the edges before
      // edgeBuffer reads them.
      ASSERT_NE(flattenForBuffer(r), nullptr);
      SideSplits sp;
      findSideSplits(r, &sp);
      assignSideDistances(&sp, d[0], d[1], d[2], d[3]);
      VertexRec *offset = edgeBuffer(r, 0);
      ASSERT_NE(offset, nullptr) << s.name;
      // Copied now, because clipRingToBox takes the offset ring over.
      const Poly unclipped = ptsOf(offset);
      // The flat ring's extent grown by the side distances, in the order left, right, smaller y,
      // larger y: d[2] goes with ymin and d[1] with xmax.
      const double x0 = sp.xmin - d[0], y0 = sp.ymin - d[2], x1 = sp.xmax + d[1], y1 = sp.ymax + d[3];
      VertexRec *clipped = clipRingToBox(offset, x0, y0, x1, y1);
      ASSERT_NE(clipped, nullptr) << s.name;
      const double want = clipperBoxArea(unclipped, x0, y0, x1, y1);
      EXPECT_NEAR(area(ptsOf(clipped)), want, 1e-6 * want) << s.name;
      /* The whole construction gives the same ring. */
      VertexRec *whole = shapeRing(s, 0);
      // Starts from a fresh ring, since r has been flattened and given distances by the steps
      // above.
      VertexRec *built = buildBufferedOutline(whole, kBufKindSides, d[0], d[1], d[2], d[3]);
      ASSERT_NE(built, nullptr) << s.name;
      EXPECT_NEAR(area(ptsOf(built)), want, 1e-6 * want) << s.name;
      // offset is missing from this list because the clip has already used it up.
      for (VertexRec *x : {r, clipped, whole, built}) disposeBound(x);
    }
  }
}

/* ---------------------------------------------------------------- failures */

TEST_F(BufferedOutline, EveryAllocationFailureGivesNilOrAWholeRing) {
  struct Case {
    uint32_t flags;
    bool spline;
  };
  for (const Case &k : {Case{kBufKindOneDistance, true}, Case{0, false}, Case{kBufKindBox, true},
                        Case{kBufKindSides, false}}) {
    VertexRec *r = k.spline ? ringWithSpline(arcPiece(), 2, 26, 2) : ringOf(
        {{0, 0}, {60, 0}, {60, 40}, {31, 40}, {31, 5}, {29, 5}, {29, 40}, {0, 40}}, 2);
    /* The edge-wise kinds have no clip, so a ring after a failure is the uncleaned one, with
       the beep; the side kinds may also give the unclipped ring. */
    const bool edgeWise = !(k.flags & (kBufKindBox | kBufKindSides | kBufKindOneDistance));
    // Counts the failures that ended in a beep and a ring, so the check after the sweep can tell
    // whether that path was reached.
    long beeped = 0;
    // Repeats the build with the failure moved to a later allocation until a run gets through
    // without one.
    sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
      const long beeps = tbSoundBeepCount();
      VertexRec *b = sweep.run([&] { return buildBufferedOutline(r, k.flags, 2, 1, 3, 2); });
      // This is the run that met no failure, so it must give a ring and stay silent.
      if (!sweep.fired()) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(tbSoundBeepCount(), beeps);
      } else if (b) {
        EXPECT_TRUE(checkBound(b)) << sweep.n();
        if (tbSoundBeepCount() > beeps) {
          beeped++;
        } else {
          EXPECT_FALSE(edgeWise) << "a ring without the beep after failure " << sweep.n();
        }
      }
      // The mode has to be switched off on the failure paths too, or later offsets would run in
      // it.
      EXPECT_EQ(gBufferOffsetMode, 0);
      disposeBound(b);
      // Cleared so that this round's failure is not seen by the next.
      gMemFailed = 0;
    });
    if (edgeWise) {
      EXPECT_GT(beeped, 0);
    }
    // The same ring served the whole sweep, so it must still be sound after the builds that were
    // broken off.
    EXPECT_TRUE(checkBound(r));
    disposeBound(r);
  }
}

TEST_F(BufferedOutline, NonFiniteInputGivesNil) {
  VertexRec *r = keep(ringOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1));
  r->next->pos.x = NAN;
  for (uint32_t flags : {0u, (uint32_t)kBufKindBox, (uint32_t)kBufKindSides, (uint32_t)kBufKindOneDistance})
    EXPECT_EQ(buildBufferedOutline(r, flags, 1, 1, 1, 1), nullptr) << flags;
  // The vertex is mended before the next call, leaving the NaN distance as the sole reason for the
  // refusal.
  r->next->pos.x = 10;
  EXPECT_EQ(buildBufferedOutline(r, kBufKindSides, 1, NAN, 1, 1), nullptr);
  // Needs flags 0 in the call below, the kind that reads the distances from the edges.
  r->outEdge->ringSeamWidth = INFINITY;
  EXPECT_EQ(buildBufferedOutline(r, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(buildBufferedOutline(nullptr, 0, 0, 0, 0, 0), nullptr);
}

TEST_F(BufferedOutline, TheInputRingIsLeftAsItWas) {
  // A spline ring is the telling input: the builder works on flattened curves, so flattening the
  // caller's ring in place would show as extra vertices or a lost spline.
  VertexRec *r = keep(ringWithSpline(arcPiece(), 2, 26, 2));
  const Poly before = ptsOf(r);
  const long n = countVertices(r);
  for (uint32_t flags : {0u, (uint32_t)kBufKindBox, (uint32_t)kBufKindSides, (uint32_t)kBufKindOneDistance})
    disposeBound(buildBufferedOutline(r, flags, 1, 2, 3, 4));
  EXPECT_EQ(countVertices(r), n);
  const Poly after = ptsOf(r);
  for (size_t i = 0; i < before.size(); i++) {
    EXPECT_EQ(before[i].x, after[i].x);
    EXPECT_EQ(before[i].y, after[i].y);
  }
  // Two steps from the start is vertex 2, where the spline edge begins.
  EXPECT_EQ(r->next->next->outEdge->curveType, kCurveSpline);
  EXPECT_EQ(r->outEdge->ringSeamWidth, 2);
}

}  // namespace

namespace {

TEST(BufferOffsetMode, IsOffAgainAndTheSeamStepAsItWasAfterEveryBuild) {
  VertexRec *r = ringOf({{0, 0}, {60, 0}, {60, 40}, {31, 40}, {31, 5}, {29, 5}, {29, 40}, {0, 40}}, 2.5);
  // Both starting values are tried, because a build that simply set the step to a constant would
  // pass with one of them.
  for (int32_t before : {0, 1}) {
    gForceSeamStep = before;
    disposeBound(buildBufferedOutline(r, 0, 0, 0, 0, 0));
    EXPECT_EQ(gBufferOffsetMode, 0);
    EXPECT_EQ(gForceSeamStep, before);
  }
  gForceSeamStep = 0;
  disposeBound(r);
}

}  // namespace

namespace {

/* Random star-shaped outlines with distances up to larger than the piece and below zero:
   whatever the builder gives is a whole ring of finite points, and a positive uniform
   distance still holds the outline. */
TEST(BufferedOutlineRandom, StarsGiveWholeRings) {
  // A fixed seed gives the same 300 outlines on each run, so the round number in a message is
  // enough to find a failure again.
  std::mt19937 rng(1131);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int t = 0; t < 300; t++) {
    // Gives 3 to 42 points.
    const int n = 3 + (int)(unit(rng) * 40);
    Poly p;
    for (int k = 0; k < n; k++) {
      // A point moves by less than 0.8 of its sector, so the angles keep rising and the outline
      // does not cross itself; the radius runs from 5 to 65.
      const double a = 2 * M_PI * (k + 0.8 * unit(rng)) / n, r = 5 + 60 * unit(rng);
      p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // From -3 up to 10, which is more than the smallest radii.
    const double d = -3 + 13 * unit(rng);
    const uint32_t kinds[] = {0, kBufKindSides, kBufKindOneDistance, kBufKindBox};
    // Takes the kinds in turn, 75 rounds apiece.
    const uint32_t kind = kinds[t % 4];
    VertexRec *r = ringOf(p, d);
    VertexRec *b = buildBufferedOutline(r, kind, d, d + 1, d + 2, d + 3);
    // Nil is an accepted answer for such input; the checks apply when a ring comes back.
    if (b) {
      EXPECT_TRUE(checkBound(b)) << t;
      const Poly q = ptsOf(b);
      for (const DPoint &x : q) EXPECT_TRUE(std::isfinite(x.x) && std::isfinite(x.y)) << t;
      // Containment is asked of the one-distance kind alone, and when the result is simple, as the
      // even-odd test gives no clear answer for a ring that crosses itself.
      if (d > 0.5 && kind == kBufKindOneDistance && isSimple(q)) {
        for (const DPoint &x : p) EXPECT_TRUE(inside(x, q) || distToPoly(x, q) < 1e-6) << t;
      }
    }
    disposeBound(b);
    disposeBound(r);
  }
  EXPECT_EQ(gBufferOffsetMode, 0);
}

}  // namespace
