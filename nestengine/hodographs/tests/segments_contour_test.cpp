/*
 * segments_contour_test.cpp: the hodograph segment test and the outer contour walk.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <random>

#include "hg_test_support.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/hodographs/hg_segments.h"
#include "nestengine/hodographs/outer_contour.h"

namespace {

/* The directed edges of a closed polygon as segments. */
Points polygon_segments(const Points &pts) {
  Points segs;
  int32_t n = point_count(pts);
  for (int32_t i = 0; i < n; i++) {
    int32_t j = (i + 1) % n;
    segs.insert(segs.end(), {pts[2 * i], pts[2 * i + 1], pts[2 * j], pts[2 * j + 1]});
  }
  return segs;
}

/* Segment order must not matter to the walk: shuffle whole segments. */
Points shuffled_segments(const Points &segs, unsigned seed) {
  std::vector<int> order(segs.size() / 4);
  for (size_t i = 0; i < order.size(); i++) order[i] = (int)i;
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  Points out;
  for (int k : order) out.insert(out.end(), segs.begin() + 4 * k, segs.begin() + 4 * k + 4);
  return out;
}

int32_t walk(const Points &segs, Points *pContour) {
  double *aPts = nullptr;
  int32_t n = -7;
  int32_t rc = ermittle_aussenumriss_aus_kanten(segs.data(), (int32_t)(segs.size() / 4), &aPts, &n);
  if (rc == 0) {
    *pContour = points_of(aPts, n);
    ne_free(aPts);
  } else {
    EXPECT_EQ(aPts, nullptr);
    EXPECT_EQ(n, -7);
  }
  return rc;
}

}  // namespace

TEST(HgSegmentIntersection, KindsParametersAndSnapping) {
  struct Case {
    const char *zWhat;
    double aS[4], aT[4];
    int32_t meet, kind;
    double s, t;  /* checked when the kind is not parallel */
    bool snapped; /* s must then be exactly 0 or 1 */
  } aCases[] = {
      {"crossing inside both", {0, 0, 2, 2}, {0, 2, 2, 0}, 1, HG_MEET_CROSS, 0.5, 0.5, false},
      {"touching at S's end", {0, 0, 1, 0}, {1, -1, 1, 1}, 1, HG_MEET_TOUCH, 1.0, 0.5, true},
      {"end 1e-11 short snaps to 1", {0, 0, 1 - 1e-11, 0}, {1, -1, 1, 1},
       1, HG_MEET_TOUCH, 1.0, 0.5, true},
      {"end 1e-11 past snaps to 1", {0, 0, 1 + 1e-11, 0}, {1, -1, 1, 1},
       1, HG_MEET_TOUCH, 1.0, 0.5, true},
      {"end 1e-9 short misses", {0, 0, 1 - 1e-9, 0}, {1, -1, 1, 1},
       0, HG_MEET_NONE, 1 / (1 - 1e-9), 0.5, false},
      {"start on T snaps to 0", {1e-11, 0, 1, 1}, {0, -1, 0, 1}, 1, HG_MEET_TOUCH, 0.0, 0.5, true},
      {"lines cross beyond T", {0, 0, 2, 0}, {1, 1, 1, 3}, 0, HG_MEET_NONE, 0.5, -0.5, false},
      {"parallel 1e-11 apart overlap", {0, 0, 2, 0}, {1, 1e-11, 3, 1e-11},
       1, HG_MEET_PARALLEL, 0, 0, false},
      {"parallel apart", {0, 0, 2, 0}, {0, 1, 2, 1}, 0, HG_MEET_PARALLEL, 0, 0, false},
      {"collinear disjoint", {0, 0, 1, 0}, {2, 0, 3, 0}, 0, HG_MEET_PARALLEL, 0, 0, false},
      {"zero-length S on T", {1, 0, 1, 0}, {0, 0, 2, 0}, 1, HG_MEET_PARALLEL, 0, 0, false},
  };
  for (const Case &c : aCases) {
    double aPoint[2] = {-1, -1}, s = -9, t = -9;
    int32_t kind = -1;
    EXPECT_EQ(hg_segment_intersection(c.aS, c.aT, aPoint, &kind, &s, &t), c.meet) << c.zWhat;
    EXPECT_EQ(kind, c.kind) << c.zWhat;
    if (c.kind == HG_MEET_PARALLEL) continue;
    if (c.snapped) {
      EXPECT_EQ(s, c.s) << c.zWhat;
    } else {
      EXPECT_NEAR(s, c.s, 1e-12) << c.zWhat;
    }
    EXPECT_NEAR(t, c.t, 1e-9) << c.zWhat;
    EXPECT_NEAR(aPoint[0], c.aS[0] + s * (c.aS[2] - c.aS[0]), 1e-12) << c.zWhat;
    EXPECT_NEAR(aPoint[1], c.aS[1] + s * (c.aS[3] - c.aS[1]), 1e-12) << c.zWhat;
  }
}

TEST(OuterContour, ConvexPolygonTracesBackFromLeftmostLowestVertex) {
  struct Case {
    const char *zWhat;
    Points polygon;   /* clockwise, deliberately not starting at the leftmost-lowest vertex */
    Points expected;  /* the contour: from the leftmost-lowest vertex, collinear points gone */
  } aCases[] = {
      {"square", {1, 1, 1, 0, 0, 0, 0, 1}, {0, 0, 0, 1, 1, 1, 1, 0}},
      {"hexagon", {4, 2, 3, 0, 1, 0, 0, 2, 1, 4, 3, 4}, {0, 2, 1, 4, 3, 4, 4, 2, 3, 0, 1, 0}},
      {"two vertices share the smallest x",
       {5, 5, 6, 1, 2, -1, 2, 3},
       {2, -1, 2, 3, 5, 5, 6, 1}},
      {"collinear vertices on two edges",
       {2, 4, 4, 4, 4, 2, 4, 0, 0, 0, 0, 4},
       {0, 0, 0, 4, 4, 4, 4, 0}},
  };
  for (const Case &c : aCases) {
    for (unsigned seed = 1; seed <= 3; seed++) {
      Points contour;
      ASSERT_EQ(walk(shuffled_segments(polygon_segments(c.polygon), seed), &contour), 0)
          << c.zWhat;
      expect_same_points(contour, c.expected, 1e-12);
      EXPECT_GT(signed_area(contour), 0.0) << c.zWhat << ": clockwise";
    }
  }
}

TEST(OuterContour, FollowsOverlapsAndTakesTheOutermostTurn) {
  struct Case {
    const char *zWhat;
    Points segs;
    Points expected;
  } aCases[] = {
      /* The top edge of a square comes as two overlapping collinear pieces and the right edge
         as two pieces meeting end to start: one contour vertex per corner. */
      {"overlapping collinear pieces",
       {0, 0, 0, 2,  0, 2, 1.5, 2,  0.5, 2, 2, 2,  2, 2, 2, 1,  2, 1, 2, 0,  2, 0, 0, 0},
       {0, 0, 0, 2, 2, 2, 2, 0}},
      /* Two overlapping clockwise squares: the walk switches squares where their edges cross
         and so traces the union. */
      {"two crossing squares",
       {0, 0, 0, 2,  0, 2, 2, 2,  2, 2, 2, 0,  2, 0, 0, 0,
        1, 1, 1, 3,  1, 3, 3, 3,  3, 3, 3, 1,  3, 1, 1, 1},
       {0, 0, 0, 2, 1, 2, 1, 3, 3, 3, 3, 1, 2, 1, 2, 0}},
      /* Three segments leave the point (1, 2) on the square's top edge: the walk takes the one
         turning furthest left, which keeps it outside the others. */
      {"fan of segments at one point",
       {0, 0, 0, 2,  0, 2, 1, 2,  1, 2, 2, 2,  1, 2, 1, 4,  1, 4, 2, 2,  1, 2, 1.5, 2.5,
        2, 2, 2, 0,  2, 0, 0, 0},
       {0, 0, 0, 2, 1, 2, 1, 4, 2, 2, 2, 0}},
  };
  for (const Case &c : aCases) {
    for (unsigned seed = 1; seed <= 3; seed++) {
      Points contour;
      ASSERT_EQ(walk(shuffled_segments(c.segs, seed), &contour), 0) << c.zWhat;
      expect_same_points(contour, c.expected, 1e-12);
    }
  }
}

TEST(OuterContour, SegmentSetsWithoutAClosedBoundaryFail) {
  struct Case {
    const char *zWhat;
    Points segs;
  } aCases[] = {
      {"open chain", {0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0}},
      {"start leaves and closes at the same angle", {0, 0, 1, 0, 1, 0, 0, 0}},
  };
  for (const Case &c : aCases) {
    int32_t nBefore = error_list.count;
    Points contour;
    EXPECT_EQ(walk(c.segs, &contour), 99) << c.zWhat;
    EXPECT_EQ(error_list.count, nBefore + 1) << c.zWhat;
    EXPECT_EQ(last_error_name(), "ermittle_aussenumriss_aus_kanten");
    EXPECT_EQ(last_error_text(), "Interner Fehler");
  }
}
