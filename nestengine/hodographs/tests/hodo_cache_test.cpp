// The hodograph cache, with pair and obstacle service doubles that count their computations:
// angle reuse by rotation, the reversed pair by reflection, the key (mirror included), the
// normal and mirrored passes against placed stencils and obstacles, the refresh levels, and
// the release of everything.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/convex_hull.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/hodo_cache.h"

namespace {

// Stencil shapes in their own coordinates (convex), reference point the first vertex.
std::vector<std::vector<double>> gShapes = {
    {},
    {0, 0, 0, 2, 3, 2, 3, 0},          // stencil 1
    {10, 10, 10, 11, 12, 12, 13, 10},  // stencil 2
};
int gComputations = 0;
int gPocketCopies = 0;  // the double adds that many copies of its hull as pockets
std::vector<int> gLevels;
std::vector<int> gMirrors;

// Mirrored: reflected across the horizontal line through the reference point.
std::vector<double> posed(int s, double angle, int32_t mirror = 0) {
  std::vector<double> v = gShapes[s];
  for (size_t i = 1; mirror && i < v.size(); i += 2) v[i] = 2 * gShapes[s][1] - v[i];
  rotate_polygon_about(v.data(), (int32_t)v.size() / 2, v[0], v[1], angle, 1);
  return v;
}

// The positions of the moving stencil's reference point where it touches the fixed one (the
// fixed one mirrored when asked): the hull of fixed + (ref_moving - moving).
int32_t pair_double(int32_t fixed, int32_t, double angle_fixed, double, double, int32_t mirror,
                    int32_t moving, int32_t, double angle_moving, double, double, double scale,
                    double, double, StencilOutlineRec ***pOutlines, int32_t ***pExt,
                    int32_t *pCount, int32_t, int32_t, int32_t level) {
  gComputations++;
  gLevels.push_back(level);
  gMirrors.push_back(mirror);
  std::vector<double> f = posed(fixed, angle_fixed, mirror), m = posed(moving, angle_moving), sums;
  for (size_t i = 0; i < f.size(); i += 2)
    for (size_t k = 0; k < m.size(); k += 2) {
      sums.push_back(f[i] + scale * (m[0] - m[k]));
      sums.push_back(f[i + 1] + scale * (m[1] - m[k + 1]));
    }
  double *aHull = nullptr;
  int32_t n = 0;
  convex_hull(sums.data(), (int32_t)sums.size() / 2, &aHull, &n);
  int32_t nPolys = 1 + gPocketCopies;
  StencilOutlineRec **aOut = (StencilOutlineRec **)ne_calloc(nPolys, sizeof *aOut);
  int32_t **aExt = (int32_t **)ne_calloc(nPolys, sizeof *aExt);
  for (int32_t i = 0; i < nPolys; i++) {
    aOut[i] = (StencilOutlineRec *)ne_calloc(1, sizeof **aOut);
    init_outline(aOut[i]);
    aOut[i]->pts = i == 0 ? aHull : (double *)ne_malloc(2 * n * sizeof(double));
    if (i > 0) memcpy(aOut[i]->pts, aHull, 2 * n * sizeof(double));
    aOut[i]->count = n;
    polygon_signed_area(aOut[i]->pts, n, &aOut[i]->area);
    aExt[i] = (int32_t *)ne_malloc(4 * sizeof(int32_t));
    polygon_extreme_vertices(aOut[i]->pts, n, aExt[i]);
  }
  *pOutlines = aOut;
  *pExt = aExt;
  *pCount = nPolys;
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
  static std::vector<double> direct(int fixed, double af, int moving, double am, double scale,
                                    int32_t mirror = 0) {
    StencilOutlineRec **aOut = nullptr;
    int32_t **aExt = nullptr, n = 0;
    pair_double(fixed, 0, af, 0, 0, mirror, moving, 0, am, 0, 0, scale, 0, 0, &aOut, &aExt, &n, 0, 0,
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

// Pairs are kept under the heads of equal groups: a copy's own row of the table is never made,
// so many copies of few pieces do not cost copies squared.
TEST_F(HodoCache, CopiesShareTheRowOfTheirGroupsHead) {
  stencil_table[2].equal_members = (int32_t *)ne_malloc(2 * sizeof(int32_t));
  stencil_table[2].equal_members[0] = 1;
  stencil_table[2].equal_members[1] = 2;
  stencil_table[2].equal_count = 2;
  HodoOutput out{};
  ASSERT_EQ(hg_bestimme_hodo_zweier_plaz_umrisse(&sState, 2, 0, 0.2, 1.0, 1, 0, 0.7, 0, 0,
                                                 HODO_MODE_PLACED, &out),
            0);
  hodo_output_free(&out);
  ASSERT_NE(hodo_pair_lists, nullptr);
  EXPECT_EQ(hodo_pair_counts[1][1], 1);
  EXPECT_EQ(hodo_pair_lists[2], nullptr);
  EXPECT_EQ(hodo_pair_counts[2], nullptr);
  // The same pair again comes from the head's row.
  ASSERT_EQ(hg_bestimme_hodo_zweier_plaz_umrisse(&sState, 2, 0, 0.2, 1.0, 1, 0, 0.7, 0, 0,
                                                 HODO_MODE_PLACED, &out),
            0);
  EXPECT_EQ(gComputations, 1);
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
    int32_t role_a, role_j, side_j, partners;
    std::vector<int32_t> mirrored;  // the entries handed out, by their mirrored flag
  } aCases[] = {
      {1, 0, 0, 0, {0, 1}},
      {1, 0, 1, 0, {1}},   // mirror role 1 leaves out the normal entry
      {1, 0, -1, 0, {0}},  // mirror role -1 the mirrored one
      {0, 2, 0, 0, {0}},   // slot j in a pair: no mirrored entry
      {1, 0, 0, 1, {0}},   // overlap partners: the mirrored entry goes, the normal one stays
      {0, 0, 0, 1, {0}},
      {1, 0, 1, 1, {}},    // both left out
  };
  for (const Case &c : aCases) {
    aRole[1] = c.role_a;
    aRole[2] = c.role_j;
    aSide[2] = c.side_j;
    stencil_table[1].overlap_count = 0;
    if (c.partners) {
      if (!stencil_table[1].overlap_partners)
        stencil_table[1].overlap_partners = (int32_t *)ne_malloc(sizeof(int32_t));
      stencil_table[1].overlap_partners[0] = 2;
      stencil_table[1].overlap_count = 1;
    }
    hodo_cache_free();
    gMirrors.clear();
    HodoOutput out{};
    out.want_mirrored = 1;
    ASSERT_EQ(hg_bestimme_hodo_zweier_plaz_umrisse(&sState, 1, 0, 0.0, 1.0, 2, 0, 0.0, 0, 0,
                                                   HODO_MODE_PLACED, &out), 0);
    std::vector<int32_t> got(out.mirrored, out.mirrored + out.n);
    EXPECT_EQ(got, c.mirrored) << c.role_a << c.role_j << c.side_j << c.partners;
    // Each entry was computed against the stencil it claims: the mirrored one mirrored.
    EXPECT_EQ(std::vector<int32_t>(gMirrors.begin(), gMirrors.end()), got);
    for (int32_t e = 0; e < out.n; e++) EXPECT_EQ(out.relative[e], 1);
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
  // A failed coarser recomputation keeps the hodograph the record had: later requests are not
  // served an empty one (which would let the pair overlap).
  hodo_cache_free();
  hg_lies_einen_hodo_aus_file_oder_berechne_ihn = pair_double;
  ASSERT_EQ(hg_bestimme_hodo_zweier_schabl_aus_liste(1, 0, 0.1, 1.0, 0, 0, 2, 0, 0.2, 0, 0, 0, 0,
                                                     0, &out, 0), 0);
  hg_lies_einen_hodo_aus_file_oder_berechne_ihn = fail;
  EXPECT_EQ(hg_bestimme_hodo_zweier_schabl_aus_liste(1, 0, 0.1, 1.0, 0, 0, 2, 0, 0.2, 0, 0, 0, 0,
                                                     0, &out, 1), 99);
  EXPECT_EQ(hg_bestimme_hodo_zweier_schabl_aus_liste(1, 0, 0.1, 1.0, 0, 0, 2, 0, 0.2, 0, 0, 0, 0,
                                                     0, &out, 0), 0);
  ASSERT_EQ(out.n, 2);
  std::vector<double> fresh = direct(2, 0.2, 1, 0.1, 1.0);
  ASSERT_EQ(out.npolys[1], 1);
  EXPECT_TRUE(same_polygon(out.polys[1][0], out.counts[1][0], fresh.data(),
                           (int32_t)fresh.size() / 2));
  hodo_output_free(&out);
  hodo_cache_free();
  EXPECT_EQ(hodo_pair_lists, nullptr);
  EXPECT_EQ(hodo_obstacle_counts, nullptr);
}

// The obstacle service double: the obstacle's own points, moved so that the pass, the angle,
// the flip and the scale of the request can be read back from the result.
int gObstacleComputations = 0;
int gObstacleFailMirror = -1;  // the pass whose computation fails, -1 none
std::vector<int> gObstacleMirrors;

std::vector<double> obstacle_result(int32_t k, int32_t mirror, int32_t flip, double angle,
                                    double scale) {
  const StencilOutlineRec &o = surface_obstacles[k].outline;
  std::vector<double> v(o.pts, o.pts + 2 * o.count);
  for (size_t i = 0; i < v.size(); i += 2) v[i] += 100.0 * mirror + 10.0 * angle + flip + scale;
  return v;
}

int32_t obstacle_double(int32_t k, int32_t mirror, int32_t, int32_t flip, double angle, double,
                        double, double scale, double, double, StencilOutlineRec ***pOutlines,
                        int32_t ***pExt, int32_t *pCount) {
  gObstacleComputations++;
  gObstacleMirrors.push_back(mirror);
  if (mirror == gObstacleFailMirror) return 1;
  std::vector<double> v = obstacle_result(k, mirror, flip, angle, scale);
  StencilOutlineRec **aOut = (StencilOutlineRec **)ne_calloc(1, sizeof *aOut);
  aOut[0] = (StencilOutlineRec *)ne_calloc(1, sizeof **aOut);
  init_outline(aOut[0]);
  aOut[0]->pts = (double *)ne_malloc(v.size() * sizeof(double));
  memcpy(aOut[0]->pts, v.data(), v.size() * sizeof(double));
  aOut[0]->count = (int32_t)v.size() / 2;
  polygon_signed_area(aOut[0]->pts, aOut[0]->count, &aOut[0]->area);
  int32_t **aExt = (int32_t **)ne_calloc(1, sizeof *aExt);
  aExt[0] = (int32_t *)ne_malloc(4 * sizeof(int32_t));
  polygon_extreme_vertices(aOut[0]->pts, aOut[0]->count, aExt[0]);
  *pOutlines = aOut;
  *pExt = aExt;
  *pCount = 1;
  return 0;
}

class HodoCacheObstacles : public HodoCache {
 protected:
  void SetUp() override {
    HodoCache::SetUp();
    current_surface_width = 10.0;  // the fold at y 5
    const double aY[3][2] = {{3, 7}, {1, 3}, {6, 8}};  // across, below and above the fold
    for (const auto &y : aY) {
      double *aPts = (double *)ne_malloc(8 * sizeof(double));
      const double aSquare[8] = {20, y[0], 22, y[0], 22, y[1], 20, y[1]};
      memcpy(aPts, aSquare, sizeof aSquare);
      surface_obstacle_append(aPts, 4, 0);
    }
    hodo_obstacle_hodograph = obstacle_double;
    gObstacleComputations = 0;
    gObstacleFailMirror = -1;
    gObstacleMirrors.clear();
  }
  void TearDown() override {
    HodoCache::TearDown();
    free_request_constraint_lists();
  }
  // One obstacle request for slot a; the result code.
  int32_t ask(HodoOutput *pOut, int32_t a, int32_t k, double angle = 0.0, double scale = 1.0,
              int32_t flip = 0) {
    return hg_bestimme_hodo_zweier_plaz_umrisse(&sState, a, flip, angle, scale, k, 0, 0.0, 0, 0,
                                                HODO_MODE_OBSTACLE, pOut);
  }
};

TEST_F(HodoCacheObstacles, PassesFollowTheLayerThePairAndTheFold) {
  struct Case {
    int32_t layer, pair_mode, k;
    std::vector<int32_t> mirrored;
  } aCases[] = {
      {0, 1, 0, {0}},     // an open layer has no mirrored half
      {1, 0, 0, {0}},     // a single piece on the folded layer
      {1, 1, 0, {0, 1}},  // across the fold: both halves
      {1, 1, 1, {0}},     // below the fold only
      {1, 1, 2, {1}},     // above it only
      {2, 1, 2, {1}},
      {2, 1, 0, {0, 1}},
  };
  for (const Case &c : aCases) {
    layer_type = c.layer;
    aRole[1] = c.pair_mode;
    hodo_cache_free();
    gObstacleMirrors.clear();
    HodoOutput out{};
    out.want_mirrored = out.want_ext = 1;
    ASSERT_EQ(ask(&out, 1, c.k, 0.25), 0);
    std::vector<int32_t> got(out.mirrored, out.mirrored + out.n);
    EXPECT_EQ(got, c.mirrored) << c.layer << c.pair_mode << c.k;
    EXPECT_EQ(std::vector<int32_t>(gObstacleMirrors.begin(), gObstacleMirrors.end()), got);
    for (int32_t e = 0; e < out.n; e++) {
      EXPECT_EQ(out.relative[e], 0);  // obstacles are absolute
      std::vector<double> expect = obstacle_result(c.k, out.mirrored[e], 0, 0.25, 1.0);
      EXPECT_TRUE(same_polygon(out.polys[e][0], out.counts[e][0], expect.data(), 4));
    }
    hodo_output_free(&out);
  }
}

TEST_F(HodoCacheObstacles, RecordsAreKeptPerObstacleAndKey) {
  layer_type = 1;
  aRole[1] = aRole[2] = 1;
  HodoOutput out{};
  out.want_mirrored = 1;
  ASSERT_EQ(ask(&out, 1, 0, 0.25), 0);
  EXPECT_EQ(gObstacleComputations, 2);
  ASSERT_EQ(ask(&out, 1, 0, 0.25), 0);  // served: both passes
  EXPECT_EQ(gObstacleComputations, 2);
  ASSERT_EQ(out.n, 4);
  for (int32_t e = 2; e < 4; e++) {
    EXPECT_EQ(out.mirrored[e], out.mirrored[e - 2]);
    EXPECT_TRUE(same_polygon(out.polys[e][0], 4, out.polys[e - 2][0], 4));
  }
  EXPECT_EQ(hodo_obstacle_counts[1][0], 2);
  // Another obstacle, angle, scale or flip is another record; the angle is compared as it
  // stands (an obstacle does not turn with the stencil).
  struct Miss {
    int32_t k;
    double angle, scale;
    int32_t flip;
  } aMisses[] = {{2, 0.25, 1.0, 0}, {0, 0.5, 1.0, 0}, {0, 0.25, 1.3, 0}, {0, 0.25, 1.0, 1}};
  for (const Miss &m : aMisses) {
    int nBefore = gObstacleComputations;
    HodoOutput o{};
    o.want_mirrored = 1;
    ASSERT_EQ(ask(&o, 1, m.k, m.angle, m.scale, m.flip), 0);
    EXPECT_GT(gObstacleComputations, nBefore) << m.k << m.angle << m.scale << m.flip;
    std::vector<double> expect = obstacle_result(m.k, o.mirrored[0], m.flip, m.angle, m.scale);
    EXPECT_TRUE(same_polygon(o.polys[0][0], o.counts[0][0], expect.data(), 4));
    hodo_output_free(&o);
  }
  // An equal stencil shares the records of its group's first member.
  stencil_table[2].equal_members = (int32_t *)ne_malloc(2 * sizeof(int32_t));
  stencil_table[2].equal_members[0] = 1;
  stencil_table[2].equal_members[1] = 2;
  stencil_table[2].equal_count = 2;
  int nBefore = gObstacleComputations;
  ASSERT_EQ(ask(&out, 2, 0, 0.25), 0);
  EXPECT_EQ(gObstacleComputations, nBefore);
  EXPECT_EQ(out.n, 6);
  EXPECT_EQ(hodo_obstacle_counts[2][0], 0);
  hodo_output_free(&out);
}

TEST_F(HodoCacheObstacles, AFailedPassEndsTheCallAndKeepsNothing) {
  layer_type = 1;
  aRole[1] = 1;
  // The mirrored pass fails: the normal entry stays handed out and cached, the failed one not.
  gObstacleFailMirror = 1;
  HodoOutput out{};
  out.want_mirrored = 1;
  EXPECT_EQ(ask(&out, 1, 0), 1);
  ASSERT_EQ(out.n, 1);
  EXPECT_EQ(out.mirrored[0], 0);
  EXPECT_EQ(hodo_obstacle_counts[1][0], 1);
  hodo_output_free(&out);
  // The normal pass fails: nothing is handed out and the mirrored pass is not tried.
  hodo_cache_free();
  gObstacleFailMirror = 0;
  gObstacleMirrors.clear();
  EXPECT_EQ(ask(&out, 1, 0), 1);
  EXPECT_EQ(out.n, 0);
  EXPECT_EQ(gObstacleMirrors, std::vector<int>{0});
  EXPECT_EQ(hodo_obstacle_counts[1][0], 0);
  // An obstacle index outside the table fails without a computation.
  gObstacleComputations = 0;
  EXPECT_EQ(ask(&out, 1, 3), 1);
  EXPECT_EQ(ask(&out, 1, -1), 1);
  EXPECT_EQ(gObstacleComputations, 0);
  hodo_output_free(&out);
}

TEST_F(HodoCache, TheMirrorArgumentIsPartOfTheKey) {
  auto ask = [](HodoOutput *pOut, int32_t a, double angle_a, int32_t b, double angle_b,
                int32_t mirror, int32_t level = 0) {
    return hg_bestimme_hodo_zweier_schabl_aus_liste(a, 0, angle_a, 1.0, 0, 0, b, 0, angle_b, 0,
                                                    0, 0, 0, mirror, pOut, level);
  };
  HodoOutput out{};
  ASSERT_EQ(ask(&out, 1, 0.2, 2, 0.5, 1), 0);
  ASSERT_EQ(ask(&out, 1, 0.2 + 0.9, 2, 0.5 + 0.9, 1), 0);  // turned copy of the mirrored one
  EXPECT_EQ(gMirrors, std::vector<int>{1});
  ASSERT_EQ(out.n, 2);
  EXPECT_EQ(out.relative[1], 1);
  std::vector<double> fresh = direct(2, 0.5 + 0.9, 1, 0.2 + 0.9, 1.0, 1);
  EXPECT_TRUE(same_polygon(out.polys[1][0], out.counts[1][0], fresh.data(),
                           (int32_t)fresh.size() / 2));
  // The unmirrored request is not served by the mirrored record.
  ASSERT_EQ(ask(&out, 1, 0.2, 2, 0.5, 0), 0);
  EXPECT_EQ(gMirrors, (std::vector<int>{1, 0}));
  fresh = direct(2, 0.5, 1, 0.2, 1.0, 0);
  EXPECT_TRUE(same_polygon(out.polys[2][0], out.counts[2][0], fresh.data(),
                           (int32_t)fresh.size() / 2));
  EXPECT_EQ(hodo_pair_counts[1][2], 2);
  // A coarser recomputation of the mirrored record stays mirrored and stays one record.
  ASSERT_EQ(ask(&out, 1, 0.2, 2, 0.5, 1, 2), 0);
  EXPECT_EQ(gMirrors, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(gLevels.back(), 2);
  EXPECT_EQ(hodo_pair_counts[1][2], 2);
  hodo_output_free(&out);

  // The reversed pair serves by reflection only between unmirrored records.
  struct Rev {
    int32_t mirror_ba, mirror_ab;
  } aRevs[] = {{1, 0}, {0, 1}};
  for (const Rev &r : aRevs) {
    hodo_cache_free();
    gMirrors.clear();
    HodoOutput o{};
    ASSERT_EQ(ask(&o, 2, 0.5, 1, 0.2, r.mirror_ba), 0);
    ASSERT_EQ(ask(&o, 1, 0.2, 2, 0.5, r.mirror_ab), 0);
    EXPECT_EQ(gMirrors, (std::vector<int>{r.mirror_ba, r.mirror_ab}));
    fresh = direct(2, 0.5, 1, 0.2, 1.0, r.mirror_ab);
    EXPECT_TRUE(same_polygon(o.polys[1][0], o.counts[1][0], fresh.data(),
                             (int32_t)fresh.size() / 2))
        << r.mirror_ba << r.mirror_ab;
    hodo_output_free(&o);
  }
  // Both unmirrored: the reflection, without a computation.
  hodo_cache_free();
  gComputations = 0;
  ASSERT_EQ(ask(&out, 2, 0.5, 1, 0.2, 0), 0);
  ASSERT_EQ(ask(&out, 1, 0.2, 2, 0.5, 0), 0);
  EXPECT_EQ(gComputations, 1);
  fresh = direct(2, 0.5, 1, 0.2, 1.0, 0);
  EXPECT_TRUE(same_polygon(out.polys[1][0], out.counts[1][0], fresh.data(),
                           (int32_t)fresh.size() / 2));
  hodo_output_free(&out);
}

}  // namespace

// The reach of many placed slots without copies: per slot the smallest x of what the placed
// mode hands out, moved to the slot's place, to the last bit; the same computations in the
// same order (records found, turned, reflected or made), and the pockets counted. On a folded
// layer the mirrored entry counts too.
TEST_F(HodoCache, ReachesAreTheSmallestXOfWhatIsHandedOut) {
  // slot 1 the candidate; slots 2 .. 7 of both stencils, the later ones at turned poses that
  // the first records serve by rotation, slot 4 the reversed pair of slot 1's stencil
  aStencil = {0, 1, 2, 2, 1, 2, 1, 2};
  std::vector<double> aPos = {0, 0, 0, 0, 5, 1, -3, 2, 7, 0, 2.5, 4, 11, 3, 4, 4};
  std::vector<double> aAngle = {0, 0.3, 0.5, 0.5, 0.3, 0.5 + M_PI, 0.3 + M_PI, 0.5};
  std::vector<int32_t> aFlip(8, 0);
  aRole.assign(8, 0);
  aSide.assign(8, 0);
  aAllow.assign(16, 0.0);
  aAllow[2 * 7] = 0.25;  // another allowance: another record
  sState.stencil = aStencil.data();
  sState.dl_role = aRole.data();
  sState.fold_side = aSide.data();
  sState.allowance = aAllow.data();
  sState.position = aPos.data();
  sState.angle = aAngle.data();
  sState.flip = aFlip.data();
  sState.count = 7;
  const std::vector<int32_t> aSlots = {2, 3, 4, 5, 6, 7};
  // a record made at poses turned by 1.1 serves slots 2 and 3 by turned copies
  auto fresh_cache = [this]() {
    hodo_cache_free();
    HodoOutput out{};
    ASSERT_EQ(hg_bestimme_hodo_zweier_plaz_umrisse(&sState, 1, 0, 0.3 - 1.1, 1.0, 2, 0,
                                                   0.5 - 1.1, 0.0, 0.0, HODO_MODE_PLACED, &out),
              0);
    hodo_output_free(&out);
    gComputations = 0;
    gMirrors.clear();
  };
  for (int32_t layer : {0, 1}) {
    SCOPED_TRACE("layer type " + std::to_string(layer));
    layer_type = layer;
    aRole[1] = layer;  // a pair leader: the mirrored entries come too
    fresh_cache();
    gMirrors.clear();
    EXPECT_EQ(gComputations, 0);
    std::vector<double> reach(aSlots.size());
    int32_t nPockets = -1;
    ASSERT_EQ(hg_placed_pair_reaches(&sState, 1, 0, 0.3, 1.0, 0.0, 0.0, aSlots.data(),
                                     (int32_t)aSlots.size(), reach.data(), &nPockets),
              0);
    EXPECT_EQ(nPockets, 0);
    int nReached = gComputations;
    std::vector<int> mirrorsReached = gMirrors;
    fresh_cache();
    for (size_t i = 0; i < aSlots.size(); i++) {
      int32_t j = aSlots[i];
      HodoOutput out{};
      ASSERT_EQ(hg_bestimme_hodo_zweier_plaz_umrisse(&sState, 1, 0, 0.3, 1.0, j, 0, aAngle[j],
                                                     0.0, 0.0, HODO_MODE_PLACED, &out),
                0);
      ASSERT_EQ(out.n, layer == 1 ? 2 : 1);
      double x = 1e99;
      for (int32_t e = 0; e < out.n; e++) {
        std::vector<double> p(out.polys[e][0], out.polys[e][0] + 2 * out.counts[e][0]);
        translate_polygon(p.data(), out.counts[e][0],
                          aPos[2 * j] - stencil_table[aStencil[j]].ref_x, 0.0);
        for (size_t v = 0; v < p.size(); v += 2) x = std::min(x, p[v]);
      }
      EXPECT_EQ(reach[i], x) << "slot " << j;
      hodo_output_free(&out);
    }
    EXPECT_EQ(gComputations, nReached);
    EXPECT_EQ(gMirrors, mirrorsReached);
  }
  // Every further polygon is a pocket.
  layer_type = 0;
  aRole[1] = 0;
  hodo_cache_free();
  gPocketCopies = 1;
  std::vector<double> reach(aSlots.size());
  int32_t nPockets = 0;
  EXPECT_EQ(hg_placed_pair_reaches(&sState, 1, 0, 0.3, 1.0, 0.0, 0.0, aSlots.data(),
                                   (int32_t)aSlots.size(), reach.data(), &nPockets),
            0);
  EXPECT_EQ(nPockets, (int32_t)aSlots.size());
  gPocketCopies = 0;
  // A failed computation fails the call.
  hodo_cache_free();
  hg_lies_einen_hodo_aus_file_oder_berechne_ihn =
      [](int32_t, int32_t, double, double, double, int32_t, int32_t, int32_t, double, double,
         double, double, double, double, StencilOutlineRec ***, int32_t ***, int32_t *, int32_t,
         int32_t, int32_t) -> int32_t { return 1; };
  EXPECT_EQ(hg_placed_pair_reaches(&sState, 1, 0, 0.3, 1.0, 0.0, 0.0, aSlots.data(),
                                   (int32_t)aSlots.size(), reach.data(), &nPockets),
            1);
}
