// Cutting polygons at their necks: which polygons are never cut, the dumbbell cut across its
// bar with the small piece dropped, polygons dropped whole, a comb cut into many pieces
// (checked against Clipper: the pieces tile the polygon), the argument checks and the
// out-of-memory paths.
#include <gtest/gtest.h>

#include <vector>

#include "clipper_oracle.h"
#include "hg_test_shapes.h"
#include "hg_test_support.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/hodographs/narrow_places.h"

namespace {

struct NeckResult {
  int32_t rc = -1;
  std::vector<Points> pieces;
  std::vector<double> areas;
  double dropped = -1.0;
  int32_t flag = -1;
};

void take_pieces(NeckResult *r, double **aaPieces, int32_t *aCounts, double *aAreas, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    r->pieces.push_back(points_of(aaPieces[i], aCounts[i]));
    r->areas.push_back(aAreas[i]);
    ne_free(aaPieces[i]);
  }
  ne_free(aaPieces);
  ne_free(aCounts);
  ne_free(aAreas);
}

NeckResult cut_all(const Points &p, double w, double minArea) {
  NeckResult r;
  double **aaPieces = nullptr, *aAreas = nullptr, **aaAngles = (double **)&r;
  int32_t *aCounts = nullptr, n = -1;
  r.rc = cut_at_narrow_places(p.data(), nullptr, point_count(p), -1.0, 0, 0, w, minArea,
                              &aaPieces, &aaAngles, &aCounts, &aAreas, &n, &r.dropped);
  EXPECT_EQ(aaAngles, nullptr);
  take_pieces(&r, aaPieces, aCounts, aAreas, n);
  return r;
}

NeckResult cut_once(const Points &p, double w, double minArea, int32_t rs = 0, int32_t re = 0) {
  NeckResult r;
  double **aaPieces = nullptr, *aAreas = nullptr;
  int32_t *aCounts = nullptr, *aStarts = nullptr, *aEnds = nullptr, n = -1;
  r.rc = cut_at_narrowest_place(p.data(), nullptr, point_count(p), -1.0, rs, re, w, minArea,
                                &aaPieces, nullptr, &aCounts, &aAreas, &n, &r.dropped, &aStarts,
                                &aEnds, &r.flag);
  for (int32_t i = 0; i < n; i++) {
    EXPECT_EQ(aStarts[i], 0);
    EXPECT_EQ(aEnds[i], 0);
  }
  ne_free(aStarts);
  ne_free(aEnds);
  take_pieces(&r, aaPieces, aCounts, aAreas, n);
  return r;
}

/* Two 10 x 10 squares joined by a bar 10 long and 1 wide, clockwise. */
Points dumbbell() {
  return {0, 0, 0, 10, 10, 10, 10, 5.5, 20, 5.5, 20, 10, 30, 10, 30, 0, 20, 0, 20, 4.5, 10, 4.5,
          10, 0};
}

Points box(double x0, double y0, double x1, double y1) { return {x0, y0, x0, y1, x1, y1, x1, y0}; }

/* The pieces tile the polygon: their union is the polygon less the dropped area, and no two
   pieces overlap. */
void expect_tiling(const NeckResult &r, const Points &p) {
  ClipperLib::Paths all;
  double sum = 0.0;
  for (size_t i = 0; i < r.pieces.size(); i++) {
    all.push_back(clipper_path(r.pieces[i].data(), point_count(r.pieces[i])));
    sum += signed_area(r.pieces[i]);
    EXPECT_NEAR(r.areas[i], signed_area(r.pieces[i]), 1e-6) << "piece " << i;
    for (size_t j = 0; j < i; j++) {
      ClipperLib::Paths a = {all[i]}, b = {all[j]};
      EXPECT_LE(clipper_paths_area(clipper_op(ClipperLib::ctIntersection, a, b)), 1e-6)
          << "pieces " << j << " and " << i;
    }
  }
  ClipperLib::Paths whole = {clipper_path(p.data(), point_count(p))};
  ClipperLib::Paths uni = clipper_op(ClipperLib::ctUnion, all, {});
  EXPECT_LE(clipper_paths_area(clipper_op(ClipperLib::ctDifference, uni, whole)), 1e-6);
  EXPECT_NEAR(sum + r.dropped, signed_area(p), 1e-6);
}

TEST(NarrowPlaces, PolygonsWithoutANeckOrTooFewVerticesStayWhole) {
  struct Case {
    const char *what;
    Points p;
    double w;
  } cases[] = {
      {"a dumbbell whose perimeter is at most 4 w", dumbbell(), 102.0 / 4.0 + 0.5},
      {"a long thin rectangle: four vertices", box(0, 0, 100, 0.1), 5.0},
      {"a square wider than w", box(0, 0, 10, 10), 2.0},
      {"a comb whose teeth are wider than w", comb(4), 0.9},
  };
  for (const Case &c : cases) {
    NeckResult once = cut_once(c.p, c.w, 0.0);
    EXPECT_EQ(once.rc, 0) << c.what;
    EXPECT_EQ(once.flag, 0) << c.what;
    EXPECT_TRUE(once.pieces.empty()) << c.what;
    NeckResult all = cut_all(c.p, c.w, 0.0);
    ASSERT_EQ(all.pieces.size(), 1u) << c.what;
    expect_same_points(all.pieces[0], c.p, 0.0);
    EXPECT_NEAR(all.areas[0], signed_area(c.p), 1e-9) << c.what;
    EXPECT_EQ(all.dropped, 0.0) << c.what;
  }
}

TEST(NarrowPlaces, DumbbellIsCutAcrossItsBarAndTheBarIsDropped) {
  Points p = dumbbell();
  /* One cut: at the first neck vertex found, (10, 5.5), straight down across the bar. */
  NeckResult once = cut_once(p, 2.0, 0.0);
  ASSERT_EQ(once.rc, 0);
  EXPECT_EQ(once.flag, 1);
  ASSERT_EQ(once.pieces.size(), 2u);
  expect_same_cycle(once.pieces[0], box(0, 0, 10, 10), 1e-9);
  EXPECT_NEAR(once.areas[0], 100.0, 1e-9);
  EXPECT_NEAR(once.areas[1], 110.0, 1e-9);
  expect_tiling(once, p);

  /* Searching only vertices and edges 4 to 9 finds the neck at the right square first. */
  NeckResult right = cut_once(p, 2.0, 0.0, 4, 10);
  ASSERT_EQ(right.flag, 1);
  ASSERT_EQ(right.pieces.size(), 2u);
  EXPECT_NEAR(right.areas[0], 110.0, 1e-9);
  expect_same_cycle(right.pieces[1], box(20, 0, 30, 10), 1e-9);
  expect_tiling(right, p);

  /* All cuts: the bar comes off the right square too; below the minimum area it goes and its
     area is counted as dropped. */
  NeckResult all = cut_all(p, 2.0, 20.0);
  ASSERT_EQ(all.rc, 0);
  ASSERT_EQ(all.pieces.size(), 2u);
  expect_same_cycle(all.pieces[0], box(0, 0, 10, 10), 1e-9);
  expect_same_cycle(all.pieces[1], box(20, 0, 30, 10), 1e-9);
  EXPECT_NEAR(all.dropped, 10.0, 1e-9);
  expect_tiling(all, p);

  /* Kept when the minimum area is below the bar's. */
  NeckResult kept = cut_all(p, 2.0, 5.0);
  ASSERT_EQ(kept.pieces.size(), 3u);
  EXPECT_EQ(kept.dropped, 0.0);
  expect_tiling(kept, p);
}

TEST(NarrowPlaces, PolygonAtOrBelowTheMinimumAreaIsDroppedWhole) {
  for (double minArea : {210.0, 500.0}) {
    NeckResult r = cut_all(dumbbell(), 2.0, minArea);
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.pieces.empty()) << minArea;
    EXPECT_NEAR(r.dropped, 210.0, 1e-9) << minArea;
  }
  /* A single cut drops both pieces when both are small. */
  NeckResult once = cut_once(dumbbell(), 2.0, 150.0);
  EXPECT_EQ(once.flag, 1);
  EXPECT_TRUE(once.pieces.empty());
  EXPECT_NEAR(once.dropped, 210.0, 1e-9);
}

TEST(NarrowPlaces, CombIsCutIntoItsTeethAndBase) {
  /* Teeth of width 1: every tooth comes off at the base, many more pieces than the work list
     starts with. */
  Points p = comb(40);
  int64_t live = ne_alloc_live_blocks();
  NeckResult r = cut_all(p, 1.5, 0.5);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.pieces.size(), 41u);
  EXPECT_EQ(r.dropped, 0.0);
  expect_tiling(r, p);
  int32_t nTeeth = 0;
  for (const Points &piece : r.pieces) nTeeth += fabs(signed_area(piece) - 5.0) < 1e-9;
  EXPECT_EQ(nTeeth, 40);
  EXPECT_EQ(ne_alloc_live_blocks(), live);
}

TEST(NarrowPlaces, MissingOutputsAreRefused) {
  Points p = dumbbell();
  double **aaPieces = nullptr, dropped = 0.0;
  int32_t *aCounts = nullptr, n = 0, flag = 0;
  const double *pts = p.data();
  struct Case {
    bool bPts, bPieces, bCounts, bN, bDropped, bFlag;
  } cases[] = {{false, true, true, true, true, true}, {true, false, true, true, true, true},
               {true, true, false, true, true, true}, {true, true, true, false, true, true},
               {true, true, true, true, false, true}, {true, true, true, true, true, false}};
  for (const Case &c : cases) {
    EXPECT_EQ(cut_at_narrowest_place(c.bPts ? pts : nullptr, nullptr, 12, -1.0, 0, 0, 2.0, 0.0,
                                     c.bPieces ? &aaPieces : nullptr, nullptr,
                                     c.bCounts ? &aCounts : nullptr, nullptr, c.bN ? &n : nullptr,
                                     c.bDropped ? &dropped : nullptr, nullptr, nullptr,
                                     c.bFlag ? &flag : nullptr),
              9);
    if (!c.bFlag) continue;
    EXPECT_EQ(cut_at_narrow_places(c.bPts ? pts : nullptr, nullptr, 12, -1.0, 0, 0, 2.0, 0.0,
                                   c.bPieces ? &aaPieces : nullptr, nullptr,
                                   c.bCounts ? &aCounts : nullptr, nullptr, c.bN ? &n : nullptr,
                                   c.bDropped ? &dropped : nullptr),
              c.bPts && c.bPieces && c.bCounts && c.bN && c.bDropped ? 0 : 9);
  }
}

TEST(NarrowPlaces, FailedAllocationsHandNothingOut) {
  Points p = comb(5);
  for (int64_t nth = 1;; nth++) {
    clear_error_list();
    int64_t live = ne_alloc_live_blocks();
    ne_alloc_fail_after(nth, 0);
    NeckResult r = cut_all(p, 1.5, 0.5);
    bool bFired = ne_alloc_fault_fired();
    ne_alloc_fail_after(0, 0);
    if (r.rc == 0) {
      EXPECT_EQ(r.pieces.size(), 6u) << "fault " << nth;
    } else {
      EXPECT_EQ(r.rc, 99) << "fault " << nth;
      EXPECT_TRUE(r.pieces.empty()) << "fault " << nth;
    }
    clear_error_list();
    EXPECT_EQ(ne_alloc_live_blocks(), live) << "fault " << nth;
    if (!bFired || ::testing::Test::HasFailure()) break;
  }
}

}  // namespace
