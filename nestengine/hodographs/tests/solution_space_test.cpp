// The solution space: the copy of the regions, the two bands of a double layer with the
// stencil's turned height kept off the middle line, the holes at the band limits, the empty
// space, the out-of-memory paths, and end to end: regions built by the union of a surface
// rectangle and the hodographs of stencils placed by hand, where every position picked puts
// the stencil on the surface and on nothing placed (checked with Clipper).
#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <string>
#include <vector>

#include "clipper_oracle.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/hodographs/hg_tolerances.h"
#include "nestengine/hodographs/hodograph.h"
#include "nestengine/hodographs/polygon_set_union.h"
#include "placement_fixtures.h"
#include "space_fixtures.h"

namespace {

using spacefix::Region;
using spacefix::RegionSet;
using spacefix::Space;
using spacefix::SurfaceGlobals;
using spacefix::box;
using spacefix::kL;
using spacefix::kW;
using spacefix::one_stencil;


// Points is a flat list of x, y pairs, so the y values sit at the odd indices. An empty outline
// returns 1e99, and max_y returns -1e99.
double min_y(const Points &p) {
  double v = 1e99;
  for (size_t i = 1; i < p.size(); i += 2) v = fmin(v, p[i]);
  return v;
}
double max_y(const Points &p) {
  double v = -1e99;
  for (size_t i = 1; i < p.size(); i += 2) v = fmax(v, p[i]);
  return v;
}

ClipperLib::Paths paths_of(const Points &p) { return {clipper_path(p.data(), point_count(p))}; }

// Outlines that only share an edge have no area in common, so touching counts as free. Callers
// compare with a small tolerance to absorb rounding.
double common_area(const Points &a, const Points &b) {
  return clipper_paths_area(clipper_op(ClipperLib::ctIntersection, paths_of(a), paths_of(b)));
}

// The middle line matters only on layer type 2 with lr_role 0. The other pairs tried here must
// return the input regions in order and uncut.
TEST(SolutionSpace, CopiesTheRegionsOnSingleLayersAndForLeftRightStencils) {
  // The first region and its second hole both span y 70 to 74, where a double layer would cut, so
  // an unwanted split would change the region count and the outlines.
  RegionSet set = {{box(0, 0, 50, 144), {box(10, 10, 20, 20), box(30, 70, 35, 90)}},
                   {box(60, 20, 90, 60), {}}};
  struct Case {
    int32_t layer, lrRole;
  } cases[] = {{0, 0}, {1, 0}, {1, 2}, {2, 1}, {2, 2}};
  for (const Case &c : cases) {
    SurfaceGlobals globals(kW, kL, c.layer);
    // The stencil has to be set up again in each pass, because the destructor of SurfaceGlobals
    // frees all stencils.
    one_stencil(c.lrRole);
    Space s = spacefix::build_space(set, 1, 0, 0.0);
    ASSERT_EQ(s.rc, 0);
    ASSERT_EQ(s.regions.size(), set.size()) << c.layer << " " << c.lrRole;
    for (size_t i = 0; i < set.size(); i++) {
      // Compared exactly and not within a tolerance: a copy must keep the vertex order and every
      // coordinate.
      EXPECT_EQ(s.regions[i].outer, set[i].outer);
      EXPECT_EQ(s.regions[i].holes, set[i].holes);
      EXPECT_EQ(s.kinds[i], SPACE_KIND_AREA);
    }
  }
}

TEST(SolutionSpace, DoubleLayerKeepsTheTurnedStencilOffTheMiddleLine) {
  SurfaceGlobals globals(kW, kL, 2);
  one_stencil(0);
  /* Highest reference y below the middle line (74) and lowest above it, by the stencil's
     height above and below its reference point at each angle. */
  struct Case {
    // With width 148 the middle line is y = 74. At angle 0 the 6 x 4 stencil reaches 4 above its
    // reference point and 0 below, giving 74 - 4 = 70 and 74 + 0 = 74. A quarter turn points the 6
    // upwards, giving 68 and 74. At three quarters it hangs 6 down, giving 74 and 80, and at half
    // a turn 4 down, giving 74 and 78.
    double angle, b, c;
  } cases[] = {{0.0, 70.0, 74.0}, {M_PI / 2.0, 68.0, 74.0}, {3.0 * M_PI / 2.0, 74.0, 80.0},
               {M_PI, 74.0, 78.0}};
  for (const Case &c : cases) {
    // The input region stays the same for all angles, so only the two inner limits may move; the
    // outer ends at 0 and 144 must not.
    Space s = spacefix::build_space({{box(0, 0, 100, 144), {}}}, 1, 0, c.angle);
    ASSERT_EQ(s.rc, 0);
    ASSERT_EQ(s.regions.size(), 2u) << c.angle;
    // The band below the middle line is expected first, the one above it second.
    const Points &lower = s.regions[0].outer, &upper = s.regions[1].outer;
    EXPECT_NEAR(min_y(lower), 0.0, 1e-9);
    EXPECT_NEAR(max_y(lower), c.b, 1e-9) << c.angle;
    EXPECT_NEAR(min_y(upper), c.c, 1e-9) << c.angle;
    EXPECT_NEAR(max_y(upper), 144.0, 1e-9);
    // The area shows that the full width of 100 survives the cut, which the y limits alone would
    // not. Being signed, it also fixes the direction of the outline.
    EXPECT_NEAR(signed_area(lower), 100.0 * c.b, 1e-6);
    EXPECT_NEAR(signed_area(upper), 100.0 * (144.0 - c.c), 1e-6);
  }
  /* A region wholly below the middle line has no upper band. */
  Space s = spacefix::build_space({{box(0, 0, 100, 50), {}}}, 1, 0, 0.0);
  // The top at 50 lies under the lower limit of 70, so the region comes through whole: 100 x 50 =
  // 5000.
  ASSERT_EQ(s.regions.size(), 1u);
  EXPECT_NEAR(signed_area(s.regions[0].outer), 5000.0, 1e-6);
}

TEST(SolutionSpace, HolesAtTheBandLimits) {
  SurfaceGlobals globals(kW, kL, 2);
  one_stencil(0);
  // This hole reaches past the inner edge of both bands, so it has to become a notch in each
  // outline instead of staying a hole.
  Points across = box(40, 60, 60, 80);    /* across both limits, 70 and 74 */
  Points below = box(10, 10, 20, 20);     /* within the lower band */
  Points above = box(10, 100, 20, 110);   /* within the upper band */
  // Ending exactly at 70 does not count as crossing: this one must stay a hole of the lower band
  // and leave its outline alone.
  Points touching = box(80, 65, 90, 70);  /* up to the lower limit */
  Points between = box(80, 71, 90, 73);   /* between the limits */
  RegionSet set = {{box(0, 0, 100, 144), {across, below, above, touching, between}}};
  Space s = spacefix::build_space(set, 1, 0, 0.0);
  ASSERT_EQ(s.rc, 0);
  ASSERT_EQ(s.regions.size(), 2u);
  const Region &lower = s.regions[0], &upper = s.regions[1];
  // The notch in the lower band is 20 wide and runs from 60 to 70, which takes 200 from 100 x 70.
  // In the upper band it runs from 74 to 80 and takes 120.
  EXPECT_NEAR(signed_area(lower.outer), 7000.0 - 200.0, 1e-6);
  EXPECT_NEAR(signed_area(upper.outer), 7000.0 - 120.0, 1e-6);
  // The areas above would also fit a notch of the right size in the wrong place; this check ties
  // it to the hole.
  EXPECT_LE(common_area(lower.outer, across), 1e-6);
  EXPECT_LE(common_area(upper.outer, across), 1e-6);
  EXPECT_LE(max_y(lower.outer), 70.0 + 1e-9);
  EXPECT_GE(min_y(upper.outer), 74.0 - 1e-9);
  // Two holes remain, in input order and with unchanged coordinates. The one between the limits
  // must appear in neither band.
  ASSERT_EQ(lower.holes.size(), 2u);
  EXPECT_EQ(lower.holes[0], below);
  EXPECT_EQ(lower.holes[1], touching);
  ASSERT_EQ(upper.holes.size(), 1u);
  EXPECT_EQ(upper.holes[0], above);
}

TEST(SolutionSpace, PieceThatTheHoleCoversIsDropped) {
  SurfaceGlobals globals(kW, kL, 2);
  one_stencil(0);
  // The hole overlaps the lower band, y 0 to 70, on all sides and leaves nothing of it. It ends at
  // 71.5, short of 74, so the upper band keeps its full outline and gets no hole.
  Space s = spacefix::build_space({{box(0, 0, 10, 144), {box(-1, -1, 11, 71.5)}}}, 1, 0, 0.0);
  ASSERT_EQ(s.rc, 0);
  ASSERT_EQ(s.regions.size(), 1u);
  EXPECT_NEAR(min_y(s.regions[0].outer), 74.0, 1e-9);
  EXPECT_TRUE(s.regions[0].holes.empty());
}

TEST(SolutionSpace, EmptyRegionsGiveAnEmptySpaceAndTheFallback) {
  // Layer type 0 takes the plain copy and 2 the split into bands; both must cope with zero
  // regions.
  for (int32_t layer : {0, 2}) {
    SurfaceGlobals globals(kW, kL, layer);
    one_stencil(0);
    Space s = spacefix::build_space({}, 1, 0, 0.0);
    EXPECT_EQ(s.rc, 0);
    // Zero regions is a success, so the arrays are still handed out; only a failure leaves them
    // null.
    EXPECT_TRUE(s.bArrays);
    EXPECT_TRUE(s.regions.empty());
    PlazCandidateRec cand;
    plaz_candidate_init(&cand);
    cand.stencil = 1;
    double pos[2] = {0.0, 0.0};
    // Starts at a value the routine is not expected to return, so the -1 checked below must have
    // been written by the call.
    int32_t flag = 5;
    // With a region count of 0 the array arguments may be null. The result 1 means that no
    // position was found and pos holds the fallback.
    EXPECT_EQ(solution_space_position(nullptr, &cand, nullptr, nullptr, nullptr, nullptr, 0,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, &flag, pos),
              1);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(pos[0], kL);
    EXPECT_EQ(pos[1], HG_POS_FALLBACK_Y);
    // Only stencil 1 was set up, so number 2 must be refused with 9. The flag pointer is null
    // here, which shows that it is optional.
    cand.stencil = 2;
    EXPECT_EQ(solution_space_position(nullptr, &cand, nullptr, nullptr, nullptr, nullptr, 0,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, pos),
              9);
  }
}

TEST(SolutionSpace, FailedAllocationsHandNothingOut) {
  SurfaceGlobals globals(kW, kL, 2);
  one_stencil(0);
  // Both regions span the two limits, so a complete result has four bands. The notch and the inner
  // holes bring the hole handling into the run as well.
  RegionSet set = {{box(0, 0, 100, 144), {box(40, 60, 60, 80), box(10, 10, 20, 20)}},
                   {box(120, 30, 150, 120), {box(130, 100, 140, 110)}}};
  spacefix::RegionArrays in(set);
  PlazCandidateRec cand;
  plaz_candidate_init(&cand);
  cand.stencil = 1;
  // Makes the first allocation fail, then the second, and so on, until a run ends without the
  // fault firing; by then each allocation of the call has failed once.
  for (int64_t nth = 1;; nth++) {
    // Storage the engine keeps between calls would blur the count of live blocks, so it is
    // released before both the first and the second reading.
    release_kept_storage();
    int64_t live = ne_alloc_live_blocks();
    ne_alloc_fail_after(nth, 0);
    Space s = spacefix::build_space(set, 1, 0, 0.0);
    bool bFired = ne_alloc_fault_fired();
    ne_alloc_fail_after(0, 0);
    // A run may succeed although an allocation failed, but then the result must be complete.
    // Otherwise 99 is the only code accepted.
    if (s.rc == 0) {
      EXPECT_EQ(s.regions.size(), 4u) << "fault " << nth;
    } else {
      EXPECT_EQ(s.rc, 99) << "fault " << nth;
      EXPECT_FALSE(s.bArrays) << "fault " << nth;
    }
    release_kept_storage();
    EXPECT_EQ(ne_alloc_live_blocks(), live) << "fault " << nth;
    // Stopping at the first failure keeps a broken run from repeating its messages or looping
    // without end.
    if (!bFired || ::testing::Test::HasFailure()) break;
  }
  for (int64_t nth = 1;; nth++) {
    release_kept_storage();
    int64_t live = ne_alloc_live_blocks();
    // The same seed in each pass repeats the same draws, so the nth allocation falls at the same
    // place in the sequence from one pass to the next.
    rand_seed(2);
    double pos[2] = {0.0, 0.0};
    ne_alloc_fail_after(nth, 0);
    int32_t rc = solution_space_position(nullptr, &cand, in.polys.data(), in.counts.data(),
                                         nullptr, nullptr, (int32_t)set.size(),
                                         in.holeRows.data(), in.holeCountRows.data(), nullptr,
                                         nullptr, in.holeNumbers.data(), nullptr, pos);
    bool bFired = ne_alloc_fault_fired();
    ne_alloc_fail_after(0, 0);
    // Result 1 is not accepted here, because these regions do offer usable positions.
    EXPECT_TRUE(rc == 0 || rc == 99) << "fault " << nth << " rc " << rc;
    release_kept_storage();
    EXPECT_EQ(ne_alloc_live_blocks(), live) << "fault " << nth;
    if (!bFired || ::testing::Test::HasFailure()) break;
  }
}

/* ------------------------------------------------------------------------------------------ */
/* End to end                                                                                   */
/* ------------------------------------------------------------------------------------------ */

const double kSurfaceW = 40.0, kSurfaceL = 120.0;

// Turns counterclockwise about the origin, which is also the reference point: at a quarter turn
// the corner (8, 0) goes to (0, 8).
Points turned(const Points &p, double a) {
  Points q;
  for (size_t i = 0; i < p.size(); i += 2)
    q.insert(q.end(), {p[i] * cos(a) - p[i + 1] * sin(a), p[i] * sin(a) + p[i + 1] * cos(a)});
  return q;
}

/* The free positions of outline B (reference point at the origin) on the surface among the
   placed outlines: the surface rectangle of positions with the hodographs as holes, united. */
RegionSet free_regions(const Points &b, const std::vector<Points> &placed) {
  double xmin = 1e99, xmax = -1e99, ymin = 1e99, ymax = -1e99;
  for (size_t i = 0; i < b.size(); i += 2) {
    xmin = fmin(xmin, b[i]);
    xmax = fmax(xmax, b[i]);
    ymin = fmin(ymin, b[i + 1]);
    ymax = fmax(ymax, b[i + 1]);
  }
  // Shrinks the surface by the reach of B around its reference point. The 8 x 6 box allows x 0 to
  // 112 and y 0 to 34; after a quarter turn it spans x -6 to 0 and y 0 to 8, which allows x 6 to
  // 120 and y 0 to 32.
  Points surface = box(-xmin, -ymin, kSurfaceL - xmax, kSurfaceW - ymax);
  std::vector<Points> hodos;
  const double ref[2] = {0.0, 0.0};
  for (const Points &a : placed) {
    double **aaPolys = nullptr;
    int32_t *aCounts = nullptr, n = 0;
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // a RegionSet cannot do.
    EXPECT_EQ(two_polygons_hodograph(a.data(), point_count(a), 0, 0, nullptr, nullptr, nullptr,
                                     -1.0, b.data(), point_count(b), 0, 0, nullptr, nullptr,
                                     nullptr, -1.0, ref, &aaPolys, &aCounts, nullptr, nullptr, &n,
                                     1),
              0);
    /* Polygon 0 is forbidden; the free holes inside it are left out, which only forbids
       more. */
    if (n > 0) hodos.push_back(points_of(aaPolys[0], aCounts[0]));
    for (int32_t i = 0; i < n; i++) ne_free(aaPolys[i]);
    ne_free(aaPolys);
    ne_free(aCounts);
  }
  /* The surface rectangle, then each hodograph as a hole of an entry without an outline. */
  size_t n = hodos.size() + 1;
  // The vectors get their final size here because holeRows and holeCountRows store addresses of
  // their elements; growing one later would leave those pointers dangling.
  std::vector<const double *> polys(n, nullptr), holePts(n, nullptr);
  std::vector<int32_t> counts(n, 0), holeCounts(n, 0), holeNumbers(n, 1);
  std::vector<const double *const *> holeRows(n, nullptr);
  std::vector<const int32_t *> holeCountRows(n, nullptr);
  polys[0] = surface.data();
  counts[0] = point_count(surface);
  holeNumbers[0] = 0;
  for (size_t i = 1; i < n; i++) {
    holePts[i] = hodos[i - 1].data();
    holeCounts[i] = point_count(hodos[i - 1]);
    // Each hodograph is the only hole of its entry, so the address of a single element serves as a
    // row of length one.
    holeRows[i] = &holePts[i];
    holeCountRows[i] = &holeCounts[i];
  }
  double **aaOut = nullptr, ***aaaHoles = nullptr;
  int32_t *aOutCounts = nullptr, nOut = 0, **aaHoleCounts = nullptr, *aHoleNumbers = nullptr;
  EXPECT_EQ(vullc(polys.data(), nullptr, 0, nullptr, counts.data(), (int32_t)n, holeRows.data(),
                  nullptr, nullptr, nullptr, nullptr, holeCountRows.data(), holeNumbers.data(),
                  &aaOut, nullptr, nullptr, nullptr,
                  &aOutCounts, &nOut, &aaaHoles, nullptr, nullptr, nullptr, &aaHoleCounts,
                  &aHoleNumbers, nullptr, nullptr, nullptr, 0, 1, -1.0),
            0);
  RegionSet out;
  for (int32_t i = 0; i < nOut; i++) {
    Region r;
    r.outer = points_of(aaOut[i], aOutCounts[i]);
    for (int32_t h = 0; h < aHoleNumbers[i]; h++)
      r.holes.push_back(points_of(aaaHoles[i][h], aaHoleCounts[i][h]));
    out.push_back(r);
  }
  // The outlines were copied into out above, so the engine's arrays can go. The last argument is
  // null because the union returns no region kinds.
  solution_space_free(aaOut, aOutCounts, nOut, aaaHoles, aaHoleCounts, aHoleNumbers, nullptr);
  return out;
}

TEST(SolutionSpace, EveryPositionPutsTheStencilOnTheSurfaceAndOnNothingPlaced) {
  std::vector<Points> placed = {
      box(0, 0, 20, 15),
      {30, 0, 40, 25, 50, 0},                       /* a triangle */
      {60, 10, 60, 40, 70, 40, 70, 20, 85, 20, 85, 10}, /* an L */
      box(0, 28, 12, 40),
      box(95, 17, 105, 23),                         /* across the middle line */
  };
  struct Candidate {
    Points outline;
    double angle;
  } candidates[] = {
      {box(0, 0, 8, 6), 0.0},
      {box(0, 0, 8, 6), M_PI / 2.0},
      {{0, 0, 5, 9, 10, 0}, 0.0},
      {{0, 0, 5, 9, 10, 0}, 1.0},
  };
  int nPlaced = 0, nTrials = 0;
  for (int32_t layer : {0, 1, 2}) {
    SurfaceGlobals globals(kSurfaceW, kSurfaceL, layer);
    for (const Candidate &cand : candidates) {
      // The table is rebuilt for each candidate, so no outline of the previous one remains.
      free_all_stencils();
  plazfix::table(1);
      plazfix::stencil(1, cand.outline, 1);
      /* The KBF outline gives the extremes at a general angle. */
      stencil_new_outlines(&stencil_table[1], STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1);
      plazfix::fill_outline(stencil_table[1].outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0],
                            cand.outline);
      // The routine gets the unturned stencil and the angle, while this outline, turned
      // independently, builds the free regions and checks the results.
      Points b = turned(cand.outline, cand.angle);
      RegionSet regions = free_regions(b, placed);
      // Without regions each trial would return 1 and be skipped, checking nothing.
      ASSERT_FALSE(regions.empty());
      spacefix::RegionArrays in(regions);
      PlazCandidateRec rec;
      plaz_candidate_init(&rec);
      rec.stencil = 1;
      rec.angle = cand.angle;
      rand_seed(77 + layer);
      // A generator apart from the engine's, restarted for each candidate, so the left edges are
      // the same sequence in every combination.
      std::mt19937 rng(5);
      std::uniform_real_distribution<double> limit(0.0, kSurfaceL);
      for (int t = 0; t < 60; t++) {
        rec.x_side = t % 3;
        rec.left_edge = limit(rng);
        // Spread 0 comes at t = 3, 7, 11 and so on. These are odd trials, so it is always paired
        // with the short limit of 30 set below.
        sol_space_spread_x = sol_space_spread_y = t % 4 == 3 ? 0.0 : 2.16;
        /* A short upper half sends the double layer's draws to the lower half. */
        plaz_length_limit_2 = t % 2 ? 30.0 : kSurfaceL;
        double pos[2] = {0.0, 0.0};
        int32_t rc = solution_space_position(nullptr, &rec, in.polys.data(), in.counts.data(),
                                             nullptr, nullptr, (int32_t)regions.size(),
                                             in.holeRows.data(), in.holeCountRows.data(),
                                             nullptr, nullptr, in.holeNumbers.data(), nullptr,
                                             pos);
        nTrials++;
        std::string what = "layer " + std::to_string(layer) + " angle " +
                           std::to_string(cand.angle) + " trial " + std::to_string(t);
        // Finding no position is allowed, since the left edge may rule out all regions; any other
        // code is an error.
        ASSERT_TRUE(rc == 0 || rc == 1) << what << " rc " << rc;
        if (rc != 0) continue;
        nPlaced++;
        Points at = b;
        for (size_t i = 0; i < at.size(); i += 2) {
          at[i] += pos[0];
          at[i + 1] += pos[1];
        }
        // Checking the corners is enough, because the surface is a rectangle: an outline with all
        // its corners inside lies inside.
        for (size_t i = 0; i < at.size(); i += 2) {
          EXPECT_GE(at[i], -1e-6) << what;
          EXPECT_LE(at[i], kSurfaceL + 1e-6) << what;
          EXPECT_GE(at[i + 1], -1e-6) << what;
          EXPECT_LE(at[i + 1], kSurfaceW + 1e-6) << what;
        }
        // The stencil may touch its neighbours. The limit is an area, so it is wider than the 1e-6
        // used for lengths: an overlap 1e-6 deep along an edge of 10 already gives 1e-5.
        for (size_t j = 0; j < placed.size(); j++)
          EXPECT_LE(common_area(at, placed[j]), 1e-4) << what << " placed " << j << " at "
                                                       << pos[0] << ", " << pos[1];
        // The middle line is at y = 20 here. The stencil may touch it from either side but must
        // lie wholly in one half.
        if (layer == 2) {
          EXPECT_TRUE(max_y(at) <= kSurfaceW / 2.0 + 1e-6 || min_y(at) >= kSurfaceW / 2.0 - 1e-6)
              << what << " crosses the middle line";
        }
      }
    }
  }
  // Keeps the test from passing on skipped trials: of 3 x 4 x 60 = 720, more than 360 must have
  // given a position.
  EXPECT_GT(nPlaced, nTrials / 2);
}

}  // namespace
