// The hodograph cache, with a pair service double that counts its computations: angle reuse by
// rotation, the reversed pair by reflection, the key, the normal and mirrored passes, the
// refresh levels, and the release of everything.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "nestengine/foundation/convex_hull.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/hodographs/hodo_cache.h"

namespace {

// Stencil shapes in their own coordinates (convex), reference point the first vertex.
std::vector<std::vector<double>> gShapes = {
    {},
    {0, 0, 0, 2, 3, 2, 3, 0},          // stencil 1
    {10, 10, 10, 11, 12, 12, 13, 10},  // stencil 2
};
int gComputations = 0;
std::vector<int> gLevels;
std::vector<int> gMirrors;

std::vector<double> posed(int s, double angle) {
  std::vector<double> v = gShapes[s];
  rotate_polygon_about(v.data(), (int32_t)v.size() / 2, v[0], v[1], angle, 1);
  return v;
}

// The positions of the moving stencil's reference point where it touches the fixed one: the
// hull of fixed + (ref_moving - moving).
int32_t pair_double(int32_t fixed, int32_t, double angle_fixed, double, double, int32_t mirror,
                    int32_t moving, int32_t, double angle_moving, double, double, double scale,
                    double, double, StencilOutlineRec ***pOutlines, int32_t ***pExt,
                    int32_t *pCount, int32_t, int32_t, int32_t level) {
  gComputations++;
  gLevels.push_back(level);
  gMirrors.push_back(mirror);
  std::vector<double> f = posed(fixed, angle_fixed), m = posed(moving, angle_moving), sums;
  for (size_t i = 0; i < f.size(); i += 2)
    for (size_t k = 0; k < m.size(); k += 2) {
      sums.push_back(f[i] + scale * (m[0] - m[k]));
      sums.push_back(f[i + 1] + scale * (m[1] - m[k + 1]));
    }
  double *aHull = nullptr;
  int32_t n = 0;
  convex_hull(sums.data(), (int32_t)sums.size() / 2, &aHull, &n);
  StencilOutlineRec **aOut = (StencilOutlineRec **)ne_calloc(1, sizeof *aOut);
  aOut[0] = (StencilOutlineRec *)ne_calloc(1, sizeof **aOut);
  init_outline(aOut[0]);
  aOut[0]->pts = aHull;
  aOut[0]->count = n;
  polygon_signed_area(aHull, n, &aOut[0]->area);
  int32_t **aExt = (int32_t **)ne_calloc(1, sizeof *aExt);
  aExt[0] = (int32_t *)ne_malloc(4 * sizeof(int32_t));
  polygon_extreme_vertices(aHull, n, aExt[0]);
  *pOutlines = aOut;
  *pExt = aExt;
  *pCount = 1;
  return 0;
}

// The same point set, whatever vertex it starts at.
bool same_polygon(const double *a, int32_t na, const double *b, int32_t nb) {
  if (na != nb) return false;
  for (int32_t i = 0; i < na; i++) {
    bool bFound = false;
    for (int32_t k = 0; k < nb && !bFound; k++)
      bFound = fabs(a[2 * i] - b[2 * k]) < 1e-9 && fabs(a[2 * i + 1] - b[2 * k + 1]) < 1e-9;
    if (!bFound) return false;
  }
  return true;
}

class HodoCache : public ::testing::Test {
 protected:
  PlacementRec sState{};
  std::vector<int32_t> aStencil{0, 1, 2}, aRole{0, 0, 0}, aSide{0, 0, 0};
  std::vector<double> aAllow = std::vector<double>(6, 0.0);
  void SetUp() override {
    reset_engine_globals(0);
    grow_stencil_table(2);
    init_stencil_defaults(1, 2);
    stencil_count = 2;
    for (int s = 1; s <= 2; s++) {
      stencil_table[s].ref_x = gShapes[s][0];
      stencil_table[s].ref_y = gShapes[s][1];
    }
    sState.stencil = aStencil.data();
    sState.dl_role = aRole.data();
    sState.fold_side = aSide.data();
    sState.allowance = aAllow.data();
    sState.count = 2;
    hg_lies_einen_hodo_aus_file_oder_berechne_ihn = pair_double;
    gComputations = 0;
    gLevels.clear();
    gMirrors.clear();
    layer_type = 0;
  }
  void TearDown() override {
    hodo_cache_free();
    layer_type = 0;
    free_all_stencils();
  }
  // A fresh computation of the pair, from the double.
  static std::vector<double> direct(int fixed, double af, int moving, double am, double scale) {
    StencilOutlineRec **aOut = nullptr;
    int32_t **aExt = nullptr, n = 0;
    pair_double(fixed, 0, af, 0, 0, 0, moving, 0, am, 0, 0, scale, 0, 0, &aOut, &aExt, &n, 0, 0,
                0);
    std::vector<double> v(aOut[0]->pts, aOut[0]->pts + 2 * aOut[0]->count);
    HodoCacheRec r{};
    r.outlines = aOut;
    r.ext = aExt;
    r.count = n;
    hodo_cache_free_record(&r, 0);
    gComputations--;
    gLevels.pop_back();
    gMirrors.pop_back();
    return v;
  }
};

TEST_F(HodoCache, AnglesShiftedTogetherAreServedByRotation) {
  HodoOutput out{};
  out.want_ext = out.want_areas = 1;
  ASSERT_EQ(hg_bestimme_hodo_zweier_plaz_umrisse(&sState, 1, 0, 0.3, 1.0, 2, 0, 0.5, 0, 0,
                                                 HODO_MODE_PLACED, &out), 0);
  ASSERT_EQ(hg_bestimme_hodo_zweier_plaz_umrisse(&sState, 1, 0, 0.3 + 1.1, 1.0, 2, 0, 0.5 + 1.1,
                                                 0, 0, HODO_MODE_PLACED, &out), 0);
  EXPECT_EQ(gComputations, 1);
  ASSERT_EQ(out.n, 2);
  EXPECT_EQ(out.relative[1], 1);
  std::vector<double> fresh = direct(2, 0.5 + 1.1, 1, 0.3 + 1.1, 1.0);
  EXPECT_TRUE(same_polygon(out.polys[1][0], out.counts[1][0], fresh.data(),
                           (int32_t)fresh.size() / 2));
  // The blocks are recomputed for the turned copy.
  int32_t aExpect[4];
  polygon_extreme_vertices(out.polys[1][0], out.counts[1][0], aExpect);
  EXPECT_EQ(memcmp(aExpect, out.ext[1][0], sizeof aExpect), 0);
  EXPECT_DOUBLE_EQ(out.areas[1][0], out.areas[0][0]);
  // Another scale is another key.
  hg_bestimme_hodo_zweier_plaz_umrisse(&sState, 1, 0, 0.3, 1.3, 2, 0, 0.5, 0, 0,
                                       HODO_MODE_PLACED, &out);
  EXPECT_EQ(gComputations, 2);  // a new computation
  hodo_output_free(&out);
}

TEST_F(HodoCache, TheReversedPairIsTheReflection) {
  HodoOutput out{};
  hg_bestimme_hodo_zweier_plaz_umrisse(&sState, 2, 0, 0.2, 1.0, 1, 0, 0.7, 0, 0,
                                       HODO_MODE_PLACED, &out);  // (b, a)
  hg_bestimme_hodo_zweier_plaz_umrisse(&sState, 1, 0, 0.7, 1.0, 2, 0, 0.2, 0, 0,
                                       HODO_MODE_PLACED, &out);  // (a, b)
  EXPECT_EQ(gComputations, 1);
  ASSERT_EQ(out.n, 2);
  EXPECT_EQ(out.npolys[1], 1);
  std::vector<double> fresh = direct(2, 0.2, 1, 0.7, 1.0);
  EXPECT_TRUE(same_polygon(out.polys[1][0], out.counts[1][0], fresh.data(),
                           (int32_t)fresh.size() / 2));
  EXPECT_EQ(hodo_pair_counts[1][2], 1);
  hodo_output_free(&out);
  // The point reflection itself.
  double aPt[2] = {1, 1}, a[2] = {0, 0}, b[2] = {2, 0};
  const double *aPolys[1] = {aPt};
  int32_t nOne = 1, nOut = 0, *aCounts = nullptr;
  double **aOutPolys = nullptr;
  ASSERT_EQ(reflect_polygons(aPolys, nullptr, nullptr, &nOne, 1, &aOutPolys, nullptr, nullptr,
                             &aCounts, &nOut, a, b), 0);
  EXPECT_EQ(aOutPolys[0][0], 1.0);
  EXPECT_EQ(aOutPolys[0][1], -1.0);
  ne_free(aOutPolys[0]);
  ne_free(aOutPolys);
  ne_free(aCounts);
}

TEST_F(HodoCache, NormalAndMirroredEntriesFollowTheRolesAndPartners) {
  layer_type = 1;
  struct Case {
    int32_t role_a, role_j, side_j;
    std::vector<int32_t> mirrored;  // the entries handed out, by their mirrored flag
  } aCases[] = {
      {1, 0, 0, {0, 1}},
      {1, 0, 1, {1}},   // mirror role 1 leaves out the normal entry
      {1, 0, -1, {0}},  // mirror role -1 the mirrored one
      {0, 2, 0, {0}},   // slot j in a pair: no mirrored entry
  };
  for (const Case &c : aCases) {
    aRole[1] = c.role_a;
    aRole[2] = c.role_j;
    aSide[2] = c.side_j;
    HodoOutput out{};
    out.want_mirrored = 1;
    ASSERT_EQ(hg_bestimme_hodo_zweier_plaz_umrisse(&sState, 1, 0, 0.0, 1.0, 2, 0, 0.0, 0, 0,
                                                   HODO_MODE_PLACED, &out), 0);
    EXPECT_EQ(std::vector<int32_t>(out.mirrored, out.mirrored + out.n), c.mirrored)
        << c.role_a << c.role_j << c.side_j;
    hodo_output_free(&out);
  }
}

TEST_F(HodoCache, RefreshRecomputesAtRisingLevelsAndFailuresLeaveNothing) {
  for (int i = 0; i < 5; i++)
    hg_refresh_pair_hodograph(&sState, 1, 0, 0.1, 1.0, 2, 0, 0.2, 0, 0, 1);
  EXPECT_EQ(gLevels, (std::vector<int>{1, 2, 3, 4, 4}));
  EXPECT_EQ(hodo_pair_counts[1][2], 1);
  // Without the services a computation fails and nothing is kept.
  hodo_cache_free();
  hg_lies_einen_hodo_aus_file_oder_berechne_ihn = nullptr;
  HodoOutput out{};
  HodoPairFn fail = [](int32_t, int32_t, double, double, double, int32_t, int32_t, int32_t,
                       double, double, double, double, double, double, StencilOutlineRec ***,
                       int32_t ***, int32_t *, int32_t, int32_t, int32_t) -> int32_t {
    return 99;
  };
  hg_lies_einen_hodo_aus_file_oder_berechne_ihn = fail;
  EXPECT_EQ(hg_bestimme_hodo_zweier_plaz_umrisse(&sState, 1, 0, 0.0, 1.0, 2, 0, 0.0, 0, 0,
                                                 HODO_MODE_PLACED, &out), 1);
  EXPECT_EQ(hodo_pair_counts[1][2], 0);
  EXPECT_EQ(out.n, 0);
  // The surface service is missing: an empty entry and the failure.
  EXPECT_EQ(hg_bestimme_hodo_zweier_plaz_umrisse(&sState, 1, 0, 0.0, 1.0, 0, 0, 0.0, 0, 0,
                                                 HODO_MODE_SURFACE, &out), 99);
  EXPECT_EQ(out.n, 1);
  EXPECT_EQ(out.npolys[0], 0);
  hodo_output_free(&out);
  hodo_cache_free();
  EXPECT_EQ(hodo_pair_lists, nullptr);
  EXPECT_EQ(hodo_obstacle_counts, nullptr);
}

}  // namespace
