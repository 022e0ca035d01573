// The solution-space cache: consistency of a cached entry with the placement, the best
// cover, the per-key budget, purging by stamp, handle reuse and the region-store adapter.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/hodographs/free_positions.h"
#include "nestengine/placement/solution_cache.h"

namespace {

// A placement of m entries as the cache sees it.
struct Plaz {
  std::vector<int32_t> placed, flips;
  std::vector<double> pos, angles;
  explicit Plaz(int32_t m) : placed(m + 1, 0), flips(m + 1, 0), pos(2 * (m + 1), 0.0),
                             angles(m + 1, 0.0) {}
  void lay(int32_t i, double x, double y) {
    placed[i] = 1;
    pos[2 * i] = x;
    pos[2 * i + 1] = y;
  }
  int32_t m() const { return (int32_t)placed.size() - 1; }
};

// A one-ring space whose first x tells the entries apart.
struct OneRing {
  std::vector<double> ring;
  double *ptr;
  int32_t count = 3;
  double area = 1.0;
  EntrySolutionSpace s{};
  explicit OneRing(double tag) : ring{tag, 0, tag + 1, 0, tag, 1} {
    ptr = ring.data();
    s.rings = &ptr;
    s.counts = &count;
    s.areas = &area;
    s.n = 1;
  }
};

class SolutionCache : public ::testing::Test {
 protected:
  int32_t h = -1;
  void SetUp() override { ASSERT_EQ(solution_cache_create(4, &h), 0); }
  void TearDown() override { solution_cache_destroy(h, 0); }
  int32_t store(int32_t key, const Plaz &p, double tag, int32_t stamp, double angle = 0.0) {
    OneRing r(tag);
    return solution_cache_store(h, key, angle, 0, p.placed.data(), p.pos.data(),
                                p.angles.data(), p.flips.data(), p.m(), &r.s, stamp, 0, 0);
  }
  // The tag of the entry found, or -1; *pCovered the covered entry count.
  double lookup(int32_t key, const Plaz &p, int32_t *pCovered = nullptr, double angle = 0.0) {
    int32_t *covered = nullptr;
    EntrySolutionSpace s;
    if (solution_cache_lookup(h, key, angle, 0, p.placed.data(), p.pos.data(), p.angles.data(),
                              p.flips.data(), &covered, p.m(), &s, 0, 0, nullptr, 0) != 0)
      return -1.0;
    double tag = s.rings[0][0];
    if (pCovered) {
      *pCovered = 0;
      for (int32_t i = 1; i <= p.m(); i++) *pCovered += covered[i];
    }
    ne_free(covered);
    entry_space_free(&s);
    return tag;
  }
};

TEST_F(SolutionCache, LookupTakesTheConsistentEntryCoveringMost) {
  Plaz p(4);
  EXPECT_EQ(store(7, p, 10.0, 1), 0);  // nothing placed
  p.lay(1, 5.0, 5.0);
  EXPECT_EQ(store(7, p, 20.0, 1), 0);
  p.lay(2, 8.0, 1.0);
  EXPECT_EQ(store(7, p, 30.0, 1), 0);
  struct Case {
    double dx;       // move of entry 2
    int32_t flip2;   // flip of entry 2
    double angle;    // the asked angle
    double tag;
    int32_t covered;
  } cases[] = {
      {0.0, 0, 0.0, 30.0, 2},      // all consistent: the superset wins
      {1e-5, 0, 0.0, 20.0, 1},     // entry 2 moved by 1e-5: only the older entries fit
      {5e-7, 0, 0.0, 30.0, 2},     // within 1e-6: still the same placement
      {0.0, 1, 0.0, 20.0, 1},      // another flip of entry 2
      {0.0, 0, 1e-12, -1.0, 0},    // the angle must match exactly
  };
  for (const Case &k : cases) {
    Plaz q = p;
    q.pos[4] += k.dx;
    q.flips[2] = k.flip2;
    int32_t covered = -1;
    EXPECT_EQ(lookup(7, q, &covered, k.angle), k.tag) << k.dx << " " << k.flip2;
    if (k.tag > 0) {
      EXPECT_EQ(covered, k.covered);
    }
  }
  // More placed now than when stored: still consistent (a subset is covered).
  Plaz r = p;
  r.lay(3, 1.0, 1.0);
  EXPECT_EQ(lookup(7, r), 30.0);
  // Equal covers: the one stored first wins, also when a larger cover stored between them
  // no longer fits.
  Plaz a = p, b = p, both = p;
  a.lay(3, 2.0, 2.0);
  b.lay(4, 3.0, 3.0);
  both.lay(3, 2.0, 2.0);
  both.lay(4, 3.0, 3.0);
  EXPECT_EQ(store(7, a, 40.0, 1), 0);
  Plaz moved = both;
  moved.pos[2] += 1.0;
  EXPECT_EQ(store(7, moved, 50.0, 1), 0);
  EXPECT_EQ(store(7, b, 60.0, 1), 0);
  int32_t covered = -1;
  EXPECT_EQ(lookup(7, both, &covered), 40.0);
  EXPECT_EQ(covered, 3);
  EXPECT_EQ(lookup(7, moved), 50.0);
  // An unknown key, and a key of another slot, find nothing.
  EXPECT_EQ(lookup(8, p), -1.0);
  EXPECT_EQ(solution_cache_purge_key(h, 8, 100, 0), 1);
}

// The candidates of one laying step (every key, angle and flip) are stored against one
// placement: they share one snapshot of it, and a lookup hands back the placed flags as they
// were stored (flags other than 1 and element 0 included), whatever the sharing.
TEST_F(SolutionCache, EntriesOfOnePlacementShareItsSnapshot) {
  Plaz p(5);
  p.lay(1, 5.0, 5.0);
  p.lay(4, 2.0, 3.0);
  p.placed[0] = 1;  // element 0 is not an entry, but comes back as it was
  p.placed[3] = 2;  // an entry laid otherwise: kept and handed back, never compared
  p.pos[6] = 7.0;
  ASSERT_EQ(store(7, p, 10.0, 1), 0);
  ASSERT_EQ(store(8, p, 20.0, 1), 0);
  ASSERT_EQ(store(7, p, 30.0, 1, 0.5), 0);
  const SolutionCacheRec &c = g_solution_caches[h];
  const SolutionCacheSnapshot *pFirst = c.entries[0][0]->snap;
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(c.entries[1][0]->snap, pFirst);
  EXPECT_EQ(c.entries[0][1]->snap, pFirst);
  EXPECT_EQ(pFirst->refs, 4);  // three entries and the cache's last store
  EXPECT_EQ(pFirst->n, 4);     // 0, 1, 3 and 4: only the entries whose flag is not 0
  EXPECT_EQ(pFirst->placed_n, 2);
  // Another pose of a laid entry is another placement: a snapshot of its own.
  Plaz q = p;
  q.pos[2] += 1.0;
  ASSERT_EQ(store(7, q, 40.0, 2), 0);
  EXPECT_NE(c.entries[0][2]->snap, pFirst);
  EXPECT_EQ(pFirst->refs, 3);
  // The lookup for p: entry 10 (key 7, angle 0) with the flags as stored.
  int32_t *covered = nullptr;
  EntrySolutionSpace s;
  ASSERT_EQ(solution_cache_lookup(h, 7, 0.0, 0, p.placed.data(), p.pos.data(), p.angles.data(),
                                  p.flips.data(), &covered, p.m(), &s, 0, 0, nullptr, 0),
            0);
  EXPECT_EQ(s.rings[0][0], 10.0);
  EXPECT_EQ(std::vector<int32_t>(covered, covered + p.m() + 1), p.placed);
  ne_free(covered);
  entry_space_free(&s);
  // Dropping the entries frees the snapshot with its last holder.
  solution_cache_purge(h, 1, 0);
  EXPECT_EQ(c.total, 1);
}

TEST_F(SolutionCache, FullKeyDropsOneAtRandomAndPurgeKeepsRecentRuns) {
  // 100 slots: a key keeps 25 entries; the 26th store leaves 25.
  int32_t big = -1;
  ASSERT_EQ(solution_cache_create(100, &big), 0);
  EXPECT_NE(big, h);
  Plaz p(2);
  rand_seed(3);
  for (int32_t i = 0; i < 26; i++) {
    OneRing r(i);
    ASSERT_EQ(solution_cache_store(big, 5, 0.0, 0, p.placed.data(), p.pos.data(),
                                   p.angles.data(), p.flips.data(), 2, &r.s, i, 0, 0),
              0);
  }
  EXPECT_EQ(g_solution_caches[big].entry_counts[0], 25);
  EXPECT_EQ(g_solution_caches[big].total, 25);
  // Purging at stamp 20 leaves the entries of stamps 21 to 25.
  solution_cache_purge(big, 20, 0);
  EXPECT_LE(g_solution_caches[big].entry_counts[0], 5);
  for (int32_t k = 0; k < g_solution_caches[big].entry_counts[0]; k++)
    EXPECT_GT(g_solution_caches[big].entries[0][k]->stamp, 20);
  solution_cache_destroy(big, 0);
  // More than 2500 slots: each key still keeps one entry.
  ASSERT_EQ(solution_cache_create(3000, &big), 0);
  for (int32_t i = 0; i < 3; i++) {
    OneRing r(i);
    ASSERT_EQ(solution_cache_store(big, 9, 0.0, 0, p.placed.data(), p.pos.data(),
                                   p.angles.data(), p.flips.data(), 2, &r.s, i, 0, 0),
              0);
    EXPECT_EQ(g_solution_caches[big].entry_counts[0], 1);
  }
  solution_cache_destroy(big, 0);
  // A destroyed handle is given out again.
  int32_t again = -1;
  ASSERT_EQ(solution_cache_create(2, &again), 0);
  EXPECT_EQ(again, big);
  solution_cache_destroy(again, 0);
}

TEST_F(SolutionCache, RegionStoreRoundTripsASetWithHoles) {
  solution_cache_install();
  int32_t s = hg_region_store.create();
  ASSERT_GE(s, 0);
  // A square with a square hole.
  std::vector<double> outer = {0, 0, 0, 10, 10, 10, 10, 0}, hole = {2, 2, 4, 2, 4, 4, 2, 4};
  double *polys[1] = {outer.data()}, *holes0[1] = {hole.data()}, **holes[1] = {holes0};
  int32_t counts[1] = {4}, hc0[1] = {4}, *hcs[1] = {hc0}, hn[1] = {1};
  double areas[1] = {100.0}, ha0[1] = {4.0}, *has[1] = {ha0};
  HgRegionSet set{polys, nullptr, areas, counts, holes, nullptr, has, hcs, hn, 1};
  PlacementRec p{};
  int32_t placed[3] = {0, 1, 0}, flip[3] = {0, 0, 0};
  double pos[6] = {0, 0, 3, 4, 0, 0}, ang[3] = {0, 0, 0};
  p.placed = placed;
  p.position = pos;
  p.angle = ang;
  p.flip = flip;
  p.count = 2;
  ASSERT_EQ(hg_region_store.record(s, 1, 0.5, 0, &p, &set, 3), 0);
  HgRegionSet got{};
  int32_t *contained = nullptr;
  ASSERT_EQ(hg_region_store.lookup(s, 1, 0.5, 0, &p, &got, &contained), 1);
  ASSERT_EQ(got.n, 1);
  EXPECT_EQ(std::vector<double>(got.polys[0], got.polys[0] + 8), outer);
  ASSERT_EQ(got.hole_n[0], 1);
  EXPECT_EQ(std::vector<double>(got.holes[0][0], got.holes[0][0] + 8), hole);
  EXPECT_EQ(got.hole_areas[0][0], 4.0);
  EXPECT_EQ(contained[1], 1);
  ne_free(contained);
  EntrySolutionSpace view{got.polys, got.counts, got.ext, got.areas, got.n, got.holes,
                          got.hole_counts, nullptr, got.hole_areas, got.hole_n};
  entry_space_free(&view);
  // Entry 1 moved: the stored set no longer holds.
  pos[2] = 3.5;
  EXPECT_EQ(hg_region_store.lookup(s, 1, 0.5, 0, &p, &got, &contained), 0);
  hg_region_store.remove(s);
}

}  // namespace
