// The splice record of a run: the cover against a brute-force union of the ranges added, the
// candidates and their pruning, the saved state, and the two splice-mark checks against direct
// definitions and hand-worked cases.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/sort_compare.h"
#include "nestengine/foundation/splice_intervals.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tests/error_list_aside.h"

namespace {

using Range = std::pair<double, double>;

std::vector<double> cover() {
  return std::vector<double>(g_splice_cover, g_splice_cover + g_splice_cover_count);
}

std::vector<Range> candidates() {
  std::vector<Range> v;
  for (int32_t i = 0; i < g_splice_candidates.count; i++)
    v.push_back({g_splice_candidates.ranges[i].lo, g_splice_candidates.ranges[i].hi});
  return v;
}

void set_candidates(const std::vector<Range> &aRanges) {
  ASSERT_EQ(splice_intervals_init(0.0, 1e99), 0);
  g_splice_candidates.ranges = (SpliceRegion *)malloc((aRanges.size() + 1) * sizeof(SpliceRegion));
  ASSERT_NE(g_splice_candidates.ranges, nullptr);
  g_splice_candidates.capacity = (int32_t)aRanges.size() + 1;
  for (const Range &r : aRanges)
    g_splice_candidates.ranges[g_splice_candidates.count++] = SpliceRegion{r.first, r.second};
}

class Splice : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(splice_intervals_init(0.0, 1e99), 0); }
  void TearDown() override { free_constraint_buffers(); }
};

TEST(ComparePoints, OrdersByXThenYExactly) {
  struct Case {
    double p[2], q[2];
    int expected;
  } aCases[] = {{{1, 2}, {1, 3}, -1},  {{2, 0}, {1, 9}, 1},       {{1, 2}, {1, 2}, 0},
                {{1, 3}, {1, 2}, 1},   {{1e-9, 5}, {0, 5}, 1},     {{-1, 9}, {0, -9}, -1}};
  for (const Case &c : aCases) EXPECT_EQ(compare_points(c.p, c.q), c.expected) << c.p[0];
}

TEST_F(Splice, CoverExamples) {
  const double N = -1e99;
  struct Case {
    std::vector<Range> added;
    std::vector<double> cover;
  } aCases[] = {
      {{{0, 10}, {5, 20}}, {N, 0, 20}},
      {{{0, 10}, {12, 20}}, {N, 0, 10, 12, 20}},
      {{{12, 20}, {0, 10}}, {N, 0, 10, 12, 20}},
      {{{0, 10}, {10 + 5e-9, 20}}, {N, 0, 20}},     // touches within 1e-8: one stretch
      {{{0, 10}, {10 + 1e-6, 20}}, {N, 0, 10, 10 + 1e-6, 20}},
      {{{0, 1}, {2, 3}, {4, 5}, {0.5, 4.5}}, {N, 0, 5}},
      {{{0, 1}, {2, 3}, {4, 5}, {-1, 6}}, {N, -1, 6}},
      {{{0, 1}, {2, 3}, {4, 5}, {2.5, 4}}, {N, 0, 1, 2, 5}},
      {{{0, 20}, {5, 10}}, {N, 0, 20}},             // inside: unchanged
      {{{0, 10}, {5, 10 - 1e-9}}, {N, 0, 10}},      // never shortened within the tolerance
      {{{10, 20}, {5, 10}}, {N, 5, 20}},
  };
  for (const Case &c : aCases) {
    ASSERT_EQ(splice_intervals_init(0.0, 1e99), 0);
    for (const Range &r : c.added) ASSERT_EQ(splice_intervals_add(r.first, r.second), 0);
    EXPECT_EQ(cover(), c.cover) << c.added.back().first;
  }
  ASSERT_EQ(splice_intervals_init(0.0, 1e99), 0);
  splice_intervals_add(0, 10);
  struct Query {
    double x;
    int32_t covered;
  } aQueries[] = {{0, 1}, {5, 1}, {10, 0}, {11, 0}, {-5, 0}, {-1e99, 0}, {-2e99, 0}};
  for (const Query &q : aQueries) EXPECT_EQ(splice_x_covered(q.x), q.covered) << q.x;
  splice_intervals_add(12, 20);
  EXPECT_EQ(splice_x_covered(11), 0);
  EXPECT_EQ(splice_x_covered(15), 1);
}

// The cover against the union of the ranges added, at sample points and at every range end:
// x is covered when some range has x1 <= x < x2. Ends lie on a grid of 0.5, so gaps are either
// 0 or at least 0.5 and the merge tolerance never decides.
TEST_F(Splice, CoverIsTheUnionOfTheRangesAdded) {
  std::mt19937 gen(20261215);
  std::uniform_int_distribution<int> start(0, 400), width(0, 40);
  auto covered_by = [](const std::vector<Range> &aRanges, double x) {
    for (const Range &r : aRanges)
      if (r.first <= x && x < r.second) return 1;
    return 0;
  };
  int32_t nChecks = 0;
  for (int trial = 0; trial < 25; trial++) {
    ASSERT_EQ(splice_intervals_init(0.0, 1e99), 0);
    std::vector<Range> aAdded;
    int nAdds = 20 + trial * 8;
    for (int a = 0; a < nAdds; a++) {
      double x1 = 0.5 * start(gen), x2 = x1 + 0.5 * width(gen);
      ASSERT_EQ(splice_intervals_add(x1, x2), 0);
      aAdded.push_back({x1, x2});
      for (double x : {x1, x2, x1 - 0.25, x2 - 0.25, x2 + 0.25}) {
        ASSERT_EQ(splice_x_covered(x), covered_by(aAdded, x)) << trial << " " << a << " " << x;
        nChecks++;
      }
    }
    // The breakpoints ascend strictly after the sentinel and pair up.
    ASSERT_EQ(g_splice_cover_count % 2, 1);
    for (int32_t i = 2; i < g_splice_cover_count; i++)
      ASSERT_LE(g_splice_cover[i - 1], g_splice_cover[i]);
    for (int g = -4; g <= 1000; g++) {
      double x = 0.25 * g;
      ASSERT_EQ(splice_x_covered(x), covered_by(aAdded, x)) << trial << " " << x;
      nChecks++;
    }
    for (const Range &r : aAdded) {
      ASSERT_EQ(splice_x_covered(r.first), covered_by(aAdded, r.first));
      ASSERT_EQ(splice_x_covered(r.second), covered_by(aAdded, r.second));
    }
  }
  EXPECT_GT(nChecks, 20000);
}

TEST_F(Splice, CandidatesReachBackOverCutPiecesAndArePrunedByLength) {
  // [0, 6] then [4, 8]: the start 4 of the second cuts the first, so its candidate reaches
  // back to 0; the end 6 of the first candidate pair lies inside the second and grows back.
  splice_intervals_add(0, 6);
  EXPECT_EQ(candidates(), (std::vector<Range>{{0, 0}, {6, 6}}));
  splice_intervals_add(4, 8);
  EXPECT_EQ(candidates(), (std::vector<Range>{{0, 0}, {0, 4}, {4, 6}, {8, 8}}));
  // The saved state is the one before the last addition.
  const SpliceRangeList *pSaved = splice_saved_candidates();
  ASSERT_EQ(pSaved->count, 2);
  EXPECT_EQ(pSaved->ranges[1].lo, 6.0);
  EXPECT_EQ(splice_saved_pieces()->count, 1);
  int32_t nSavedCover = 0;
  const double *aSavedCover = splice_saved_cover(&nSavedCover);
  EXPECT_EQ(std::vector<double>(aSavedCover, aSavedCover + nSavedCover),
            (std::vector<double>{-1e99, 0, 6}));
  // The same piece twice adds no candidate twice.
  splice_intervals_add(4, 8);
  EXPECT_EQ(candidates().size(), 4u);

  // A length limit of 5 (slack 0.0001): a candidate 5.00005 long stays, 5.001 long goes.
  struct Case {
    double second_start;
    bool kept;
  } aCases[] = {{5.00005, true}, {5.001, false}, {5.0, true}};
  for (const Case &c : aCases) {
    ASSERT_EQ(splice_intervals_init(3.0, 5.0), 0);
    splice_intervals_add(0, 9);
    splice_intervals_add(c.second_start, 10);
    bool bFound = false;
    for (const Range &r : candidates()) bFound |= r == Range{0, c.second_start};
    EXPECT_EQ(bFound, c.kept) << c.second_start;
  }
  // 1e98 or more keeps every candidate.
  ASSERT_EQ(splice_intervals_init(3.0, 1e98), 0);
  splice_intervals_add(0, 90);
  splice_intervals_add(50, 100);
  EXPECT_EQ(candidates(), (std::vector<Range>{{0, 0}, {0, 50}, {50, 90}, {100, 100}}));
}

TEST_F(Splice, MemoryShortLeavesTheRecordAsItWas) {
  // After 16 pieces the next one outgrows the candidate and piece lists.
  int32_t nFailed = 0;
  for (int64_t nth = 1; nth <= 8; nth++) {
    ASSERT_EQ(splice_intervals_init(0.0, 1e99), 0);
    for (int i = 0; i < 16; i++) splice_intervals_add(3.0 * i, 3.0 * i + 2.0);
    std::vector<double> aCover = cover();
    std::vector<Range> aCand = candidates();
    ne_alloc_fail_after(nth, 1);
    int32_t rc = splice_intervals_add(100.0, 105.0);
    ne_alloc_fail_after(0, 0);
    if (rc == 0) {
      EXPECT_EQ(splice_x_covered(101.0), 1) << nth;
      continue;
    }
    EXPECT_EQ(rc, 99);
    nFailed++;
    EXPECT_EQ(cover(), aCover) << nth;
    EXPECT_EQ(candidates(), aCand) << nth;
    EXPECT_EQ(g_splice_pieces.count, 16) << nth;
  }
  EXPECT_GE(nFailed, 2);
}

TEST_F(Splice, CollectKeepsCandidatesWithinTheLength) {
  SpliceRegion *aOut = nullptr;
  int32_t nOut = -1;
  ASSERT_EQ(splice_marks_collect(5.0, &aOut, &nOut), 0);
  EXPECT_NE(aOut, nullptr);  // room even when nothing is taken
  EXPECT_EQ(nOut, 0);
  free(aOut);
  set_candidates({{0, 5.00005}, {0, 5.001}, {2, 3}});
  ASSERT_EQ(splice_marks_collect(5.0, &aOut, &nOut), 0);
  ASSERT_EQ(nOut, 2);
  EXPECT_EQ(aOut[0].hi, 5.00005);
  EXPECT_EQ(aOut[1].lo, 2.0);
  free(aOut);
}

// The check restated over the covered stretches (start, end) instead of the breakpoints.
int32_t check_by_stretches(const std::vector<Range> &aMarks, double D, double L) {
  std::vector<Range> aStretches;
  for (int32_t i = 1; i + 1 < g_splice_cover_count; i += 2)
    aStretches.push_back({g_splice_cover[i], g_splice_cover[i + 1]});
  if (aMarks.empty()) return 1;
  auto last_start_to = [&](double x, double *pS) {
    bool bFound = false;
    for (const Range &s : aStretches)
      if (s.first <= x) {
        *pS = s.first;
        bFound = true;
      }
    return bFound;
  };
  double pos = std::max(aMarks[0].first, g_surface_box.min_x);
  for (size_t i = 0; i + 1 < aMarks.size(); i++) {
    const Range &c = aMarks[i], &n = aMarks[i + 1];
    if (pos + D + 0.0001 < n.second - L) {
      bool bA = false;
      for (const Range &s : aStretches) {
        if (s.second >= c.second - 1e-8) {
          bA = s.second - c.first <= D;
          break;
        }
      }
      double s = 0.0;
      bool bB = last_start_to(n.first + 1e-8, &s) && n.first - s <= D;
      if (!bA || !bB) return 0;
    }
    double s = 0.0;
    if (!last_start_to(n.first + 1e-8, &s)) s = 0.0;
    pos = std::min(std::max(s + D, std::min(pos + D, n.first)), n.first);
  }
  return 1;
}

TEST_F(Splice, CheckAgreesWithTheStretchDefinition) {
  // By hand: pieces [0, 10] and [20, 30], marks at every piece end. With D 5 the stretch
  // around the first mark ends 10 away: illegal; with D 10 every splice is in reach.
  splice_intervals_add(0, 10);
  splice_intervals_add(20, 30);
  const SpliceRegion aMarks[4] = {{0, 0}, {10, 10}, {20, 20}, {30, 30}};
  int32_t legal = -1;
  splice_marks_check(aMarks, 4, 5.0, 0.0, &legal);
  EXPECT_EQ(legal, 0);
  splice_marks_check(aMarks, 4, 10.0, 0.0, &legal);
  EXPECT_EQ(legal, 1);
  splice_marks_check(aMarks, 0, 0.0, 0.0, &legal);
  EXPECT_EQ(legal, 1);

  std::mt19937 gen(7);
  std::uniform_int_distribution<int> start(0, 60), width(1, 12), pieces(1, 6), dist(0, 20),
      len(0, 8);
  int32_t nLegal = 0, nIllegal = 0;
  for (int trial = 0; trial < 3000; trial++) {
    double L = 0.5 * len(gen), D = 0.5 * dist(gen);
    ASSERT_EQ(splice_intervals_init(D, trial % 3 == 0 ? 1e99 : L), 0);
    for (int p = pieces(gen); p > 0; p--) {
      double x1 = 0.5 * start(gen);
      splice_intervals_add(x1, x1 + 0.5 * width(gen));
    }
    SpliceRegion *aOut = nullptr;
    int32_t nOut = 0;
    ASSERT_EQ(splice_marks_collect(L + 2.0, &aOut, &nOut), 0);
    std::vector<Range> aMarksV;
    for (int32_t i = 0; i < nOut; i++) aMarksV.push_back({aOut[i].lo, aOut[i].hi});
    int32_t got = -1;
    splice_marks_check(aOut, nOut, D, L, &got);
    free(aOut);
    ASSERT_EQ(got, check_by_stretches(aMarksV, D, L)) << trial;
    (got ? nLegal : nIllegal)++;
  }
  EXPECT_GT(nLegal, 100);
  EXPECT_GT(nIllegal, 100);
}

TEST_F(Splice, IllegalRegions) {
  ErrorListAside sErrors;
  sErrors.set_aside();
  SpliceRegion *aRegions = nullptr;
  int32_t nRegions = -1;
  EXPECT_EQ(splice_marks_calc_illegal_regions(0, 4, 5, 2, &aRegions, &nRegions), 0);
  EXPECT_EQ(aRegions, nullptr);
  EXPECT_EQ(nRegions, 0);
  EXPECT_EQ(error_list.count, 0);

  // One candidate: its right end borders uncovered marker.
  set_candidates({{0, 0}});
  EXPECT_EQ(splice_marks_calc_illegal_regions(0, 4, 5, 2, &aRegions, &nRegions), 9);
  EXPECT_EQ(aRegions, nullptr);
  EXPECT_EQ(nRegions, 0);
  ASSERT_EQ(error_list.count, 1);
  EXPECT_STREQ(error_list.entries[0]->function_name, "splice_marks_calc_illegal_regions");
  EXPECT_STREQ(error_list.entries[0]->text, "i==0 error");
  sErrors.give_back();

  // Pieces [0, 10] and [20, 30]; a stencil 4 wide, splices at most 2 long and 5 apart. Worked
  // by hand: the regions before the first piece's end, inside the gap and before the end.
  ASSERT_EQ(splice_intervals_init(5.0, 1e99), 0);
  splice_intervals_add(0, 10);
  splice_intervals_add(20, 30);
  std::vector<Range> aBefore = candidates();
  ASSERT_EQ(splice_marks_calc_illegal_regions(1, 5, 5, 2, &aRegions, &nRegions), 0);
  const Range aExpected[4] = {{-2, 3}, {3, 8}, {18, 23}, {23, 28}};
  ASSERT_EQ(nRegions, 4);
  for (int32_t i = 0; i < 4; i++) {
    EXPECT_NEAR(aRegions[i].lo, aExpected[i].first - 1e-9, 1e-12) << i;
    EXPECT_NEAR(aRegions[i].hi, aExpected[i].second + 1e-9, 1e-12) << i;
  }
  free(aRegions);
  EXPECT_EQ(candidates(), aBefore);  // read, never changed
  // A larger distance blocks nothing here but makes every region empty.
  ASSERT_EQ(splice_marks_calc_illegal_regions(1, 5, 15, 2, &aRegions, &nRegions), 0);
  EXPECT_EQ(nRegions, 0);
  free(aRegions);
}

}  // namespace
