// The window index of the placed entries: the entries it gives for a window are those a test
// of every placed entry's box gives, in rising order, while entries are laid, moved, turned,
// taken off and laid again, and for open, empty and not-a-number windows.
#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/hodographs/placed_window.h"
#include "nestengine/hodographs/run_placement.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"

namespace {

class PlacedWindow : public ::testing::Test {
 protected:
  PlacementRec p = {};
  static constexpr int32_t kEntries = 180;  // entries in three words of 64
  void SetUp() override {
    plazfix::table(3);
    plazfix::stencil(1, plazfix::rect(0, 0, 10, 5), 90);
    plazfix::stencil(2, plazfix::rect(0, 0, 4, 4), 60);
    plazfix::stencil(3, plazfix::rect(0, 0, 30, 2), 30);
    ASSERT_EQ(plaz_alloc(&p), 0);
    ASSERT_EQ(plaz_reset_entries(&p), 0);
    ASSERT_EQ(p.count, kEntries);
  }
  void TearDown() override {
    free_placed_window_index();
    plaz_free(&p);
    free_all_stencils();
  }
  // Entry j laid with its box's lower left corner at (x, y); bExtremes stores its extreme
  // vertices (else the box comes from the outline's points).
  void lay(int32_t j, double x, double y, bool bExtremes = true) {
    const StencilOutlineRec *o =
        stencil_table[p.stencil[j]].outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
    if (!p.outline[j]) p.outline[j] = (double *)ne_malloc(2 * (size_t)o->count * sizeof(double));
    for (int32_t i = 0; i < o->count; i++) {
      p.outline[j][2 * i] = o->pts[2 * i] + x;
      p.outline[j][2 * i + 1] = o->pts[2 * i + 1] + y;
    }
    p.outline_count[j] = o->count;
    p.position[2 * j] = x;
    p.position[2 * j + 1] = y;
    // rect(): lower left, upper left, upper right, lower right
    p.min_x_vertex[j] = bExtremes ? 0 : -1;
    p.max_x_vertex[j] = bExtremes ? 2 : -1;
    p.min_y_vertex[j] = bExtremes ? 0 : -1;
    p.max_y_vertex[j] = bExtremes ? 1 : -1;
    p.placed[j] = 1;
  }
  std::vector<int32_t> every(double lo, double hi) {
    std::vector<int32_t> v;
    for (int32_t j = 1; j <= p.count; j++) {
      if (!p.placed[j]) continue;
      double b[4];
      placed_entry_box(&p, j, b);
      if (b[1] >= lo && b[0] <= hi) v.push_back(j);
    }
    return v;
  }
  std::vector<int32_t> indexed(double lo, double hi) {
    const int32_t *a = nullptr;
    int32_t n = -1;
    EXPECT_EQ(placed_entries_in_window(&p, lo, hi, &a, &n), 0);
    return std::vector<int32_t>(a, a + n);
  }
};

TEST_F(PlacedWindow, GivesWhatTestingEveryEntryGivesWhileTheLayoutChanges) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(0.0, 400.0), y(0.0, 40.0), w(0.0, 60.0);
  std::uniform_int_distribution<int32_t> entry(1, kEntries), what(0, 9);
  for (int32_t step = 0; step < 400; step++) {
    int32_t j = entry(rng), k = what(rng);
    if (k < 5)
      lay(j, x(rng), y(rng), k != 0);  // laid or moved; one in five without extremes
    else if (k < 7)
      p.placed[j] = 0;  // taken off, outline kept
    else if (k == 7 && p.placed[j])
      p.angle[j] += 1.0;  // turned in place (the pose changes, the box here does not)
    else if (k == 8 && !p.placed[j]) {
      ne_free(p.outline[j]);  // laid without an outline: the empty box
      p.outline[j] = nullptr;
      p.outline_count[j] = 0;
      p.placed[j] = 1;
    } else if (k == 9) {
      for (int32_t e = 1; e <= kEntries; e += 2) lay(e, x(rng), y(rng));  // many: made anew
    }
    double lo = x(rng), hi = lo + w(rng);
    ASSERT_EQ(indexed(lo, hi), every(lo, hi)) << "step " << step;
  }
  // Windows open at one end or both, empty (hi below lo), a point, not a number.
  const double kWindows[][2] = {{-1e99, 1e99}, {-1e99, 100.0}, {200.0, 1e99}, {150.0, 120.0},
                                {130.0, 130.0}, {NAN, 100.0},  {100.0, NAN}, {-INFINITY, INFINITY}};
  for (const auto &wdw : kWindows)
    EXPECT_EQ(indexed(wdw[0], wdw[1]), every(wdw[0], wdw[1])) << wdw[0] << " " << wdw[1];
}

TEST_F(PlacedWindow, ANewPlacementOfAnotherSizeIsReadAfresh) {
  for (int32_t j = 1; j <= kEntries; j++) lay(j, 10.0 * j, 0.0);
  EXPECT_EQ(indexed(95.0, 105.0), (std::vector<int32_t>{9, 10}));
  PlacementRec q = {};
  std::swap(p, q);
  stencil_table[1].copies = 91;  // one copy more: 181 entries, the last one of stencil 3
  ASSERT_EQ(plaz_alloc(&p), 0);
  ASSERT_EQ(plaz_reset_entries(&p), 0);
  lay(181, 100.0, 0.0);
  EXPECT_EQ(indexed(95.0, 105.0), (std::vector<int32_t>{181}));
  plaz_free(&q);
}

}  // namespace
