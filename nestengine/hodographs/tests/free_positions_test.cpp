// The free positions of a candidate: the surface rectangles and their restrictions, the range,
// failures of the pair hodographs, the region store, proximity, and a property test that lays
// stencils one by one at vertices of their regions and checks them against Clipper.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "clipper_oracle.h"
#include "hg_test_support.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/splice_intervals.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/hodographs/free_positions.h"
#include "nestengine/hodographs/hodo_cache.h"
#include "nestengine/hodographs/polygon_set_union.h"
#include "nestengine/hodographs/proximity_growth.h"
#include "nestengine/hodographs/solution_space.h"
#include "nestengine/hodographs/xbound_hook.h"
#include "placement_fixtures.h"

namespace {

// Numbered like the stencils from 1, with an empty entry at 0, and the first vertex serves as
// reference point. The geometry doubles read this list and not the stencil table, so a test can
// swap a shape here after the table is built.
std::vector<Points> gShapes;  // per stencil its outline in its own coordinates
// Pair requests are counted only while gFailPairAt is 0 or more: 0 makes the first request fail,
// -1 lets all of them through.
int gStrategyCalls = 0, gStrategy = -1, gPairCalls = 0, gFailPairAt = -1;
double gWindowLo = -1e99, gWindowHi = 1e99;

// The order is xmin, xmax, ymin, ymax, and callers index it by number. An empty list gives limits
// the wrong way round (1e99, -1e99).
Points box_of(const Points &p) {
  double x0 = 1e99, x1 = -1e99, y0 = 1e99, y1 = -1e99;
  for (size_t i = 0; i < p.size(); i += 2) {
    x0 = std::min(x0, p[i]);
    x1 = std::max(x1, p[i]);
    y0 = std::min(y0, p[i + 1]);
    y1 = std::max(y1, p[i + 1]);
  }
  return {x0, x1, y0, y1};
}

// Builds what the hodograph hooks hand out: an array of outline records and a parallel array of
// index quadruples. Everything comes from the engine's allocator, because the receiver takes the
// blocks over and the doubles keep no reference to them.
StencilOutlineRec **outlines_of(const std::vector<Points> &polys, int32_t ***pExt) {
  StencilOutlineRec **a = (StencilOutlineRec **)ne_calloc(polys.size(), sizeof *a);
  int32_t **e = (int32_t **)ne_calloc(polys.size(), sizeof *e);
  for (size_t i = 0; i < polys.size(); i++) {
    a[i] = (StencilOutlineRec *)ne_calloc(1, sizeof **a);
    init_outline(a[i]);
    plazfix::fill_outline(a[i], polys[i]);
    e[i] = (int32_t *)ne_malloc(4 * sizeof(int32_t));
    polygon_extreme_vertices(a[i]->pts, a[i]->count, e[i]);
  }
  *pExt = e;
  return a;
}

// Clockwise from the lower right corner. The order matters: rect_box picks its limits by position
// in this list, and the extreme vertices expected in the first test are indices into it.
Points rect_corners(double x0, double x1, double y0, double y1) {
  return {x1, y0, x0, y0, x0, y1, x1, y1};
}

// The reference positions that keep the stencil on the surface (two bands on layer type 2).
int32_t surface_double(const double *c, int32_t, int32_t stencil, int32_t, double, double,
                       double, double, StencilOutlineRec ***pOut, int32_t ***pExt,
                       int32_t *pCount) {
  // The surface comes as corner coordinates in the same order as rect_corners, so c[0] is its
  // length and c[5] its width. The stencil's box, taken relative to the reference point, is
  // subtracted at each end: a 4 by 2 stencil on 100 by 20 may have its reference at x 0 to 96 and
  // y 0 to 18.
  Points b = box_of(gShapes[stencil]);
  double rx = gShapes[stencil][0], ry = gShapes[stencil][1];
  double L = c[0], W = c[5];
  std::vector<Points> polys;
  double x0 = rx - b[0], x1 = L - (b[1] - rx);
  // Each band is half the width and has to hold the whole stencil: with width 20 and height 2 the
  // reference runs from 0 to 8 in the lower band and from 10 to 18 in the upper one.
  if (layer_type == 2) {
    polys.push_back(rect_corners(x0, x1, ry - b[2], W / 2 - (b[3] - ry)));
    polys.push_back(rect_corners(x0, x1, W / 2 + ry - b[2], W - (b[3] - ry)));
  } else {
    polys.push_back(rect_corners(x0, x1, ry - b[2], W - (b[3] - ry)));
  }
  *pOut = outlines_of(polys, pExt);
  *pCount = (int32_t)polys.size();
  return 0;
}

ClipperLib::Paths paths_of(const Points &p) {
  return {clipper_path(p.data(), point_count(p))};
}

Points points_of_path(const ClipperLib::Path &path) {
  Points p;
  for (const auto &q : path) {
    p.push_back(q.X / kClipperScale);
    p.push_back(q.Y / kClipperScale);
  }
  // Clipper gives outer boundaries and holes opposite orientations; here both are turned so that
  // signed_area is positive, which means clockwise. The loop walks backwards in pairs to keep x
  // ahead of y.
  if (signed_area(p) < 0) {
    Points r;
    for (size_t i = p.size(); i >= 2; i -= 2) {
      r.push_back(p[i - 2]);
      r.push_back(p[i - 1]);
    }
    p = r;
  }
  return p;
}

// The positions of the moving stencil's reference point where it overlaps the fixed one at the
// fixed one's own place: fixed + (ref - moving), by Clipper; the outer boundary first, then
// the pockets.
int32_t pair_double(int32_t fixed, int32_t, double, double, double, int32_t mirror,
                    int32_t moving, int32_t, double, double, double, double, double, double,
                    StencilOutlineRec ***pOut, int32_t ***pExt, int32_t *pCount, int32_t,
                    int32_t, int32_t) {
  // The short-circuit keeps the counter still while no failure is asked for, so a test can set
  // gFailPairAt after earlier calls and still count from 0.
  if (gFailPairAt >= 0 && gPairCalls++ == gFailPairAt) return 1;
  const Points &m = gShapes[moving];
  Points f = gShapes[fixed];
  // Mirrors the fixed outline about the horizontal line through its reference point. The first
  // step computes 2 * f[1] - f[1], which leaves f[1] as it was, so it can go on serving as the
  // axis for the vertices after it.
  for (size_t i = 1; mirror && i < f.size(); i += 2) f[i] = 2 * f[1] - f[i];
  Points neg;
  // The moving outline is reflected through its reference point; added to the fixed outline, it
  // gives the reference positions that overlap. A 2 by 2 square against a 3 by 3 one gives -2 to 3
  // in both directions.
  for (size_t i = 0; i < m.size(); i += 2) {
    neg.push_back(m[0] - m[i]);
    neg.push_back(m[1] - m[i + 1]);
  }
  ClipperLib::Paths sum;
  ClipperLib::MinkowskiSum(clipper_path(neg.data(), point_count(neg)),
                           clipper_path(f.data(), point_count(f)), sum, true);
  // the sweep covers the boundary only: the fixed outline itself fills the inside
  ClipperLib::Path inside = clipper_path(f.data(), point_count(f));
  // Under the non-zero rule a path of the opposite orientation would cancel the winding of the
  // swept boundary instead of adding to it, and parts of the forbidden area would turn into holes.
  if (!ClipperLib::Orientation(inside)) ClipperLib::ReversePath(inside);
  sum.push_back(inside);
  sum = clipper_op(ClipperLib::ctUnion, sum, {});
  // A pocket lies inside the outer boundary and so has the smaller area; sorting by size puts the
  // boundary first. The orientation can no longer tell them apart once points_of_path has run.
  std::sort(sum.begin(), sum.end(), [](const ClipperLib::Path &a, const ClipperLib::Path &b) {
    return fabs(ClipperLib::Area(a)) > fabs(ClipperLib::Area(b));
  });
  std::vector<Points> polys;
  for (const auto &path : sum) polys.push_back(points_of_path(path));
  *pOut = outlines_of(polys, pExt);
  *pCount = (int32_t)polys.size();
  return 0;
}

int32_t strategy_double(const PlacementRec *, const PlazCandidateRec *) {
  gStrategyCalls++;
  return gStrategy;
}

int32_t window_double(int32_t, PlacementRec *, int32_t, int32_t, double, double *pLo,
                      double *pHi, int32_t mode) {
  // In any other mode the call succeeds and leaves the two limits alone, so nothing the routine
  // sends back here is remembered.
  if (mode == XBOUND_QUERY) {
    *pLo = gWindowLo;
    *pHi = gWindowHi;
  }
  return 0;
}

HgRunValues gRun;
void run_values_double(HgRunValues *p) { *p = gRun; }

// A region store that keeps copies and checks that the contained slots have not moved.
struct StoredEntry {
  // A recorded region together with the placement it was computed for. placed and pos are indexed
  // by slot from 1, with pos holding x and y at 2j and 2j + 1; polys and holes run in parallel.
  int32_t key, flip;
  double angle;
  std::vector<Points> polys;
  std::vector<std::vector<Points>> holes;
  std::vector<int32_t> placed;
  std::vector<double> pos;
};
std::vector<StoredEntry> gStore;
int gRecords = 0;

int32_t store_create() { return 1; }
void store_remove(int32_t) { gStore.clear(); }
void store_prune(int32_t, int32_t) {}
// Engine memory, since the region set it goes into is released by the engine's own routines.
double *copy_pts(const Points &p) {
  double *a = (double *)ne_malloc(p.size() * sizeof(double));
  memcpy(a, p.data(), p.size() * sizeof(double));
  return a;
}
int32_t store_lookup(int32_t, int32_t key, double angle, int32_t flip, const PlacementRec *st,
                     HgRegionSet *s, int32_t **pContained) {
  // The oldest matching entry wins. It is usable when each slot that was placed at recording time
  // is still placed at exactly the same coordinates. Slots placed since then do not spoil it: the
  // returned list names the slots the region already covers, so the caller can tell which are
  // still to be taken off.
  for (const StoredEntry &e : gStore) {
    if (e.key != key || e.angle != angle || e.flip != flip) continue;
    bool bValid = true;
    for (int32_t j = 1; j <= st->count; j++)
      if (e.placed[j] && (!st->placed[j] || st->position[2 * j] != e.pos[2 * j] ||
                          st->position[2 * j + 1] != e.pos[2 * j + 1]))
        bValid = false;
    if (!bValid) continue;
    int32_t n = (int32_t)e.polys.size();
    s->n = n;
    s->polys = (double **)ne_calloc(n, sizeof(double *));
    s->counts = (int32_t *)ne_calloc(n, sizeof(int32_t));
    s->areas = (double *)ne_calloc(n, sizeof(double));
    s->holes = (double ***)ne_calloc(n, sizeof(double **));
    s->hole_counts = (int32_t **)ne_calloc(n, sizeof(int32_t *));
    s->hole_n = (int32_t *)ne_calloc(n, sizeof(int32_t));
    for (int32_t i = 0; i < n; i++) {
      s->polys[i] = copy_pts(e.polys[i]);
      s->counts[i] = point_count(e.polys[i]);
      s->areas[i] = signed_area(e.polys[i]);
      int32_t nh = (int32_t)e.holes[i].size();
      s->hole_n[i] = nh;
      // One element more, so that a region without holes still gets a block of non-zero size.
      s->holes[i] = (double **)ne_calloc(nh + 1, sizeof(double *));
      s->hole_counts[i] = (int32_t *)ne_calloc(nh + 1, sizeof(int32_t));
      for (int32_t h = 0; h < nh; h++) {
        s->holes[i][h] = copy_pts(e.holes[i][h]);
        s->hole_counts[i][h] = point_count(e.holes[i][h]);
      }
    }
    *pContained = (int32_t *)ne_calloc(st->count + 1, sizeof(int32_t));
    // The marks are those of the recording time, not today's: a slot placed later stays 0 here
    // although st has it placed.
    for (int32_t j = 1; j <= st->count; j++) (*pContained)[j] = e.placed[j];
    return 1;
  }
  return 0;
}
void store_remove_older(int32_t, int32_t, int32_t) {}
// Takes deep copies of outlines, holes and slot states. The caller's arrays change with the next
// placement, and lookup has to compare against the state as it was.
int32_t store_record(int32_t, int32_t key, double angle, int32_t flip, const PlacementRec *st,
                     const HgRegionSet *s, int32_t) {
  gRecords++;
  StoredEntry e{key, flip, angle, {}, {}, {}, {}};
  for (int32_t i = 0; i < s->n; i++) {
    e.polys.push_back(points_of(s->polys[i], s->counts[i]));
    std::vector<Points> hs;
    for (int32_t h = 0; h < s->hole_n[i]; h++)
      hs.push_back(points_of(s->holes[i][h], s->hole_counts[i][h]));
    e.holes.push_back(hs);
  }
  // Slot numbers start at 1, so count + 1 marks and 2 * count + 2 coordinates are copied, the
  // unused slot 0 included.
  e.placed.assign(st->placed, st->placed + st->count + 1);
  e.pos.assign(st->position, st->position + 2 * st->count + 2);
  gStore.push_back(e);
  return 0;
}
const HgRegionStoreFns kTestStore = {store_create, store_remove,       store_prune,
                                     store_lookup, store_remove_older, store_record};

// The regions handed out by one call.
struct Result {
  int32_t rc = -1;
  std::vector<Points> polys;
  std::vector<std::vector<Points>> holes;
  std::vector<std::vector<int32_t>> ext;
};

class FreePositions : public ::testing::Test {
 public:
  // The vectors own the memory and st merely points into them. Changing the size of one of them
  // after stencils() has filled st would leave st with a dangling pointer.
  int32_t n = 0;
  std::vector<int32_t> aStencil, aPlaced, aRole, aSide, aFoldClass, aMinX, aMaxX, aMinY, aMaxY,
      aFlip, aOutlineCount;
  std::vector<double> aPos, aAngle, aAllow;
  std::vector<double *> aOutline;
  std::vector<Points> aPlacedPts;
  std::vector<std::vector<int32_t>> aEntries;
  std::vector<int32_t *> aEntryPtrs;
  std::vector<int32_t> aEntryCounts;
  PlacementRec st{};
  HodoSurfaceFn pOldSurface = nullptr;
  HodoPairFn pOldPair = nullptr;
  HgStrategyFn pOldStrategy = nullptr;
  EntryXboundCacheFn pOldWindow = nullptr;
  void (*pOldRunValues)(HgRunValues *) = nullptr;

  void SetUp() override {
    // The hooks are process-wide function pointers. They are saved before the doubles go in, so
    // that TearDown can put back whatever was there, even if that was not the default.
    pOldSurface = hg_bestimme_hodo_schabl_sb_direkt;
    pOldPair = hg_lies_einen_hodo_aus_file_oder_berechne_ihn;
    pOldStrategy = bestimme_strategie_fuer_ermittlung_plaz_pos_aus_hodo;
    pOldWindow = entry_xbound_cache;
    pOldRunValues = hg_run_values_hook;
    gShapes.assign(1, Points());
    gStrategyCalls = 0;
    gStrategy = -1;
    gPairCalls = 0;
    gFailPairAt = -1;
    gWindowLo = -1e99;
    gWindowHi = 1e99;
    gStore.clear();
    gRecords = 0;
    gRun = HgRunValues{0, 0.3, 10.0, 10.0, 0.0, 0.0, 0};
    hg_bestimme_hodo_schabl_sb_direkt = surface_double;
    hg_lies_einen_hodo_aus_file_oder_berechne_ihn = pair_double;
    bestimme_strategie_fuer_ermittlung_plaz_pos_aus_hodo = strategy_double;
    entry_xbound_cache = window_double;
    hg_run_values_hook = run_values_double;
    hg_region_store = kTestStore;
    layer_type = 0;
    surface_pattern = 0;
    sol_space_spread_x = 2.16;
    proximity_growth_sum = proximity_growth_max = 0.0;
    // Counts as a new request, so that results remembered under the previous number do not carry
    // over from the test before.
    nest_request_number++;
  }
  void TearDown() override {
    hodo_cache_free();
    hg_region_store = hg_region_store_none;
    hg_bestimme_hodo_schabl_sb_direkt = pOldSurface;
    hg_lies_einen_hodo_aus_file_oder_berechne_ihn = pOldPair;
    bestimme_strategie_fuer_ermittlung_plaz_pos_aus_hodo = pOldStrategy;
    entry_xbound_cache = pOldWindow;
    hg_run_values_hook = pOldRunValues;
    sol_space_spread_x = 2.16;
    layer_type = 0;
    current_surface_width = 148.0;
    max_surface_length = 20000.0;
    g_splice_max_length = g_splice_max_distance = 0.0;
    free_all_stencils();
  }
  // Stencils with these outlines (reference point at the first vertex), one slot each.
  void stencils(const std::vector<Points> &shapes, double W = 20.0, double L = 100.0) {
    // The old table goes first, then a new one of n rows is built. Slot numbers equal stencil
    // numbers, which lets the tests use one index for both. Arrays have n + 1 entries because slot
    // 0 is unused.
    free_all_stencils();
    n = (int32_t)shapes.size();
    plazfix::table(n);
    current_surface_width = W;
    max_surface_length = L;
    gShapes.assign(1, Points());
    for (int32_t k = 1; k <= n; k++) {
      gShapes.push_back(shapes[k - 1]);
      plazfix::stencil(k, shapes[k - 1], 1);
    }
    aStencil.assign(n + 1, 0);
    for (int32_t k = 1; k <= n; k++) aStencil[k] = k;
    aPlaced.assign(n + 1, 0);
    aRole.assign(n + 1, 0);
    aSide.assign(n + 1, 0);
    aFoldClass.assign(n + 1, 0);
    aMinX.assign(n + 1, -1);
    // aMinX is copied into the other three, so all the extreme vertex indices start at -1, and
    // place() leaves them so.
    aMaxX = aMinY = aMaxY = aMinX;
    aFlip.assign(n + 1, 0);
    aOutlineCount.assign(n + 1, 0);
    aPos.assign(2 * n + 2, 0.0);
    aAngle.assign(n + 1, 0.0);
    aAllow.assign(2 * n + 2, 0.0);
    aOutline.assign(n + 1, nullptr);
    aPlacedPts.assign(n + 1, Points());
    aEntries.assign(n + 1, std::vector<int32_t>());
    aEntryPtrs.assign(n + 1, nullptr);
    aEntryCounts.assign(n + 1, 0);
    // The pointers are taken once each inner list has its final content; a later assignment to
    // aEntries[k] could move its storage.
    for (int32_t k = 1; k <= n; k++) {
      aEntries[k] = {k};
      aEntryPtrs[k] = aEntries[k].data();
      aEntryCounts[k] = 1;
    }
    // Cleared first, so that the fields not set below are zero or null and not left over from an
    // earlier layout in the same test.
    st = PlacementRec{};
    st.stencil = aStencil.data();
    st.placed = aPlaced.data();
    st.dl_role = aRole.data();
    st.fold_side = aSide.data();
    st.fold_side_class = aFoldClass.data();
    st.min_x_vertex = aMinX.data();
    st.max_x_vertex = aMaxX.data();
    st.min_y_vertex = aMinY.data();
    st.max_y_vertex = aMaxY.data();
    st.flip = aFlip.data();
    st.outline = aOutline.data();
    st.outline_count = aOutlineCount.data();
    st.position = aPos.data();
    st.angle = aAngle.data();
    st.allowance = aAllow.data();
    st.stencil_entries = aEntryPtrs.data();
    st.stencil_entry_counts = aEntryCounts.data();
    st.stencil_count = n;
    st.count = n;
  }
  // Slot j placed with its reference point at (x, y).
  void place(int32_t j, double x, double y) {
    // Shifts the whole outline so that its first vertex lands on (x, y): a shape starting at (0,
    // 0) and placed at (10, 5) moves by exactly that much. The shape is read at this moment, so a
    // test that swaps gShapes[j] has to do it before placing.
    Points p = gShapes[j];
    for (size_t i = 0; i < p.size(); i += 2) {
      p[i] += x - gShapes[j][0];
      p[i + 1] += y - gShapes[j][1];
    }
    // The record gets a pointer into aPlacedPts, so the copy has to be stored there before its
    // address is taken; p itself is gone when the function returns.
    aPlacedPts[j] = p;
    aOutline[j] = aPlacedPts[j].data();
    aOutlineCount[j] = point_count(p);
    aPos[2 * j] = x;
    aPos[2 * j + 1] = y;
    aPlaced[j] = 1;
  }
  // A negative range lets the routine work out its range by strategy, while an explicit one skips
  // that. x_limit and sweep travel in the candidate as left_edge and x_side.
  Result call(int32_t k, int32_t use_window = 0, double range = -1.0, int32_t sweep = 2,
              double x_limit = 0.0, int32_t record = 1) {
    PlazCandidateRec cand{};
    cand.stencil = k;
    cand.entry = k;
    cand.angle = 0.0;
    cand.flip = 0;
    cand.factor = 1.0;
    cand.left_edge = x_limit;
    cand.x_side = sweep;
    double **polys = nullptr, *areas = nullptr, ***holes = nullptr, **hole_areas = nullptr;
    int32_t **ext = nullptr, *counts = nullptr, **hole_counts = nullptr, *hole_n = nullptr,
            nOut = -1;
    Result r;
    r.rc = hg_bestimme_hodo_bzgl_aller_plaz_schabl(&st, &cand, &polys, &ext, &areas, &counts,
                                                   &holes, &hole_areas, &hole_counts, &hole_n,
                                                   &nOut, use_window, range, record);
    // A failed call must hand out nothing. With a count of 0 the copying loop below is skipped as
    // well, so the null arrays are not touched.
    if (r.rc != 0) {
      EXPECT_EQ(polys, nullptr);
      EXPECT_EQ(nOut, 0);
    }
    for (int32_t i = 0; i < nOut; i++) {
      r.polys.push_back(points_of(polys[i], counts[i]));
      r.ext.push_back(std::vector<int32_t>(ext[i], ext[i] + 4));
      std::vector<Points> hs;
      for (int32_t h = 0; h < hole_n[i]; h++) hs.push_back(points_of(holes[i][h], hole_counts[i][h]));
      r.holes.push_back(hs);
    }
    // By now everything is copied into r, so the arrays can go at once and a test may make many
    // calls without holding engine memory.
    hg_free_regions(polys, ext, areas, counts, holes, hole_areas, hole_counts, hole_n, nOut);
    return r;
  }
};

// The ref-point box of a result rectangle: xmin, xmax, ymin, ymax.
Points rect_box(const Points &p) { return {p[2], p[0], p[1], p[5]}; }

void expect_box(const Points &p, double x0, double x1, double y0, double y1, const char *what) {
  // A fatal check ends this helper only; the calling test goes on. It guards the fixed positions
  // that rect_box reads, which need four corners in the order of rect_corners.
  ASSERT_EQ(p.size(), 8u) << what;
  Points b = rect_box(p);
  EXPECT_NEAR(b[0], x0, 1e-9) << what;
  EXPECT_NEAR(b[1], x1, 1e-9) << what;
  EXPECT_NEAR(b[2], y0, 1e-9) << what;
  EXPECT_NEAR(b[3], y1, 1e-9) << what;
}

TEST_F(FreePositions, FirstStencilGetsTheSurfaceRectangleAndNothingIsRecorded) {
  stencils({plazfix::rect(0, 0, 4, 2)});
  Result r = call(1);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.polys.size(), 1u);
  // The surface is 100 by 20 and the stencil 4 by 2, so the reference can reach 100 - 4 = 96 and
  // 20 - 2 = 18.
  expect_box(r.polys[0], 0, 96, 0, 18, "surface");
  // Indices into the corner list from the lower right: 1 is the lower left corner and holds the
  // least x and the least y, 3 is the upper right one and holds the greatest x and y. Ties between
  // two corners are part of what is fixed here.
  EXPECT_EQ(r.ext[0], (std::vector<int32_t>{1, 3, 3, 1}));
  EXPECT_TRUE(r.holes[0].empty());
  EXPECT_EQ(gRecords, 0);
}

TEST_F(FreePositions, LayerTypeTwoGivesTwoRectanglesAndAPairLeaderKeepsTheFirst) {
  stencils({plazfix::rect(0, 0, 4, 2)});
  layer_type = 2;
  Result r = call(1);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.polys.size(), 2u);
  // Dropped so that the second call works out its rectangles anew under the changed role.
  hodo_cache_free();
  aRole[1] = 1;
  r = call(1);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.polys.size(), 1u);
  expect_box(r.polys[0], 0, 96, 0, 8, "lower band");
}

TEST_F(FreePositions, WindowsThatLeaveNothingGiveTwo) {
  stencils({plazfix::rect(0, 0, 4, 2)});
  struct Case {
    double lo, hi;
    int32_t rc;
    const char *what;
  } cases[] = {
      {10, 5, 2, "empty remembered window"},
      {97, 1e99, 2, "window beyond the surface rectangle"},
      {10, 20, 0, "window inside"},
  };
  for (const Case &c : cases) {
    gWindowLo = c.lo;
    gWindowHi = c.hi;
    Result r = call(1, 1);
    EXPECT_EQ(r.rc, c.rc) << c.what;
    // The upper limit of the window comes back widened by 0.01 while the lower one stays at 10.
    // The y range is that of the whole surface, 20 - 2 = 18.
    if (r.rc == 0) expect_box(r.polys[0], 10, 20.01, 0, 18, c.what);
  }
}

TEST_F(FreePositions, RangeByStrategy) {
  // The second stencil is there for strategy 5, which gives a 0.5 by 0.5 piece a range of 30 and
  // the 4 by 2 one a range of 100.
  stencils({plazfix::rect(0, 0, 4, 2), plazfix::rect(0, 0, 0.5, 0.5)});
  PlazCandidateRec cand{};
  cand.stencil = 1;
  cand.entry = 1;
  cand.factor = 1.0;
  struct Case {
    int32_t strategy, stencil, combi;
    double spread, range;
    const char *what;
  } cases[] = {
      {1, 1, 0, 2.16, 0.1, "strategy 1"},
      {2, 1, 0, 2.16, 3.19803485138, "exponential at 2.16"},
      {2, 1, 0, 0.0, 100.0, "exponential at spread 0"},
      {3, 1, 0, 2.16, 0.3 * 4, "share of the x extent"},
      {4, 1, 0, 2.16, 100.0, "strategy 4"},
      {5, 1, 0, 2.16, 100.0, "strategy 5, large stencil"},
      {5, 2, 0, 2.16, 30.0, "strategy 5, small stencil"},
      {101, 1, 0, 2.16, 100.0, "other strategy"},
      {1, 1, 1, 2.16, 100.0, "gear overrides"},
  };
  for (const Case &c : cases) {
    gStrategy = c.strategy;
    gRun.marker_combi = c.combi;
    sol_space_spread_x = c.spread;
    cand.stencil = cand.entry = c.stencil;
    // Asked directly, without a full call. For strategy 3 the result is 0.3 times the stencil's x
    // extent of 4, that is 1.2.
    EXPECT_NEAR(hg_hodograph_range(&st, &cand), c.range, 1e-10) << c.what;
  }
  gRun.marker_combi = 0;
  // Strategy 1 alone would give 0.1, as the first row of the table shows, so the 100 below comes
  // from the pattern together with the relation.
  gStrategy = 1;
  surface_pattern = 1;
  g_rapport_y = 5.0;
  stencil_table[1].relation_count = 1;
  cand.stencil = cand.entry = 1;
  EXPECT_EQ(hg_hodograph_range(&st, &cand), 100.0) << "patterned fabric with relations";
  stencil_table[1].relation_count = 0;
  surface_pattern = 0;
  // Neither SetUp nor TearDown resets this repeat, so the test has to do it itself.
  g_rapport_y = 0.0;
  // an explicit range skips the strategy
  gStrategyCalls = 0;
  call(1, 0, 100.0);
  EXPECT_EQ(gStrategyCalls, 0);
  call(1, 0, -1.0);
  EXPECT_EQ(gStrategyCalls, 1);
}

TEST_F(FreePositions, XLimitLeftOfEveryRectangleGivesTwo) {
  stencils({plazfix::rect(0, 0, 4, 2)});
  // The whole stencil has to stay left of the limit: 3 - 4 = -1 lies before the rectangle's start
  // at 0, so no position is left.
  EXPECT_EQ(call(1, 0, -1.0, 1, 3.0).rc, 2);
  Result r = call(1, 0, -1.0, 1, 30.0);
  ASSERT_EQ(r.rc, 0);
  // 30 - 4 = 26, plus the same 0.01 that is added to a window's upper limit.
  expect_box(r.polys[0], 0, 26.01, 0, 18, "x limit inside");
}

TEST_F(FreePositions, RestrictionsThatLeaveNoRoomReportError97) {
  stencils({plazfix::rect(0, 0, 4, 12)});
  // Folded, the surface offers half its width of 20, and the stencil is 12 high. The same stencil
  // would fit on the open surface, where 20 - 12 = 8 would remain.
  layer_type = 1;
  aRole[1] = 1;
  int32_t nBefore = error_list.count;
  EXPECT_EQ(call(1).rc, 1);
  ASSERT_EQ(error_list.count, nBefore + 1);
  EXPECT_EQ(last_error_name(), "bestimme_hodograph_bzgl_aller_plazierten_schablonen");
  EXPECT_NE(last_error_text().find("Piece 0 with allowed rotation angle 0 does not fit onto the "
                                   "folded surface of width 10.00."),
            std::string::npos)
      << last_error_text();
}

TEST_F(FreePositions, FixedPositionStrips) {
  stencils({plazfix::rect(0, 0, 4, 2)});
  StencilRec *s = &stencil_table[1];
  StencilFixedPosition f[2]{};
  // Height 2 in the band from 5 to 7.0004 leaves the reference 5 to 5.0004. That narrow strip is
  // widened by 0.5 on both sides, which gives the 4.5 to 5.5004 expected below.
  f[0].kind = FIXED_KIND_BAND;
  f[0].ny = 5.0;
  f[0].py = 7.0004;  // the stencil (height 2) fits with 0.0004 to spare
  f[1].kind = FIXED_KIND_STRIPE;
  f[1].flip = 1;     // another flip: no strip
  f[1].ny = 0.0;
  f[1].py = 20.0;
  s->fixed_positions = f;
  s->fixed_position_count = 2;
  Result r = call(1);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.polys.size(), 1u);
  expect_box(r.polys[0], 0, 96, 4.5, 5.5004, "widened strip");
  // The changed band is no part of the call's arguments, so the cache is emptied before the same
  // stencil is asked for again.
  hodo_cache_free();
  f[0].py = 6.0;  // too narrow
  int32_t nBefore = error_list.count;
  EXPECT_EQ(call(1).rc, 1);
  ASSERT_EQ(error_list.count, nBefore + 1);
  EXPECT_NE(last_error_text().find("Piece 0 with allowed flip value 0 and allowed rotation angle "
                                   "0 does not fit onto the surface after applying the fixed "
                                   "position constraint."),
            std::string::npos);
  // f lives on this function's stack. It is unhooked before TearDown frees the table, which must
  // not find a pointer to it.
  s->fixed_positions = nullptr;
  s->fixed_position_count = 0;
}

TEST_F(FreePositions, FoldPlacement) {
  stencils({plazfix::rect(0, 0, 4, 2)});
  layer_type = 1;
  struct Case {
    int32_t fold_info;
    std::vector<Points> boxes;
    const char *what;
  } cases[] = {
      {1, {{0, 96, 8, 10}}, "crossing the fold"},
      {2, {{0, 96, 7.5, 10.5}}, "crossing the fold, widened"},
      {3, {{0, 96, 0, 8}, {0, 96, 10, 18}}, "split at the fold"},
  };
  for (const Case &c : cases) {
    // The fold lies at half the width, y = 10. A stencil of height 2 crosses or touches it with
    // its reference between 8 and 10; the second case adds 0.5 on both sides, and the third leaves
    // the two ranges clear of the fold, 0 to 8 and 10 to 18.
    hodo_cache_free();
    aFoldClass[1] = c.fold_info;
    Result r = call(1);
    ASSERT_EQ(r.rc, 0) << c.what;
    ASSERT_EQ(r.polys.size(), c.boxes.size()) << c.what;
    for (size_t i = 0; i < c.boxes.size(); i++) {
      Points b = box_of(r.polys[i]);
      for (int q = 0; q < 4; q++) EXPECT_NEAR(b[q], c.boxes[i][q], 1e-9) << c.what << " " << i;
    }
  }
}

TEST_F(FreePositions, CommonStripModes) {
  // stencil 1 (height 4) shares a horizontal strip with stencil 2 (height 6)
  stencils({plazfix::rect(0, 0, 4, 4), plazfix::rect(0, 0, 4, 6)});
  // Hooked into the table by hand: stencil 1's record names stencil 2 and the index of the record
  // there. All of it is local to the test, hence the unhooking at the end.
  StencilStrip r1{}, r2{};
  int32_t partners1[1] = {2}, rec1[1] = {0};
  r1.x = 0.0;
  r1.y = 1.0;
  r1.partners = partners1;
  r1.partner_rec = rec1;
  r1.partner_count = 1;
  r1.width_h = 0.01;
  r1.dirs = STRIP_HORIZONTAL;
  r1.middle = 1;
  r2.x = 0.0;
  r2.y = 4.0;
  r2.middle = 1;
  StencilStrip *a1[1] = {&r1}, *a2[1] = {&r2};
  stencil_table[1].strips = a1;
  stencil_table[1].strip_count = 1;
  stencil_table[2].strips = a2;
  stencil_table[2].strip_count = 1;
  // A = 1, B = 3, A' = 4, B' = 2; c = 0
  struct Case {
    int32_t mode;
    double low, high;
  } cases[] = {
      {0, 3.0, 0.0},   // A' - A = 3, B' - B = -1
      {1, 1.0, 0.0},   // min(3, 1), min(-1, 1)
      {2, 1.0, 1.0},   // B' - A = 1, A' - B = 1
  };
  // low and high are what is taken off the free range 0 to 16 (20 minus height 4) at its two ends,
  // and a negative amount counts as 0. Mode 0 gives 3 to 16, mode 1 gives 1 to 16, mode 2 gives 1
  // to 15.
  for (const Case &c : cases) {
    hodo_cache_free();
    r1.mirror = c.mode;
    Result r = call(1);
    ASSERT_EQ(r.rc, 0) << c.mode;
    expect_box(r.polys[0], 0, 96, c.low, 16 - c.high, "strip mode");
  }
  hodo_cache_free();
  r1.mirror = 0;
  // A' - A becomes 30 - 1 = 29, more than the 16 the range has.
  r2.y = 30.0;  // the partner's strip point so far up that nothing is left
  EXPECT_EQ(call(1).rc, 1);
  EXPECT_NE(last_error_text().find("Piece 0 does not fit onto surface because of common strip "
                                   "constraint."),
            std::string::npos);
  // a vertical strip moves xmin
  hodo_cache_free();
  r2.y = 4.0;
  r1.dirs = STRIP_VERTICAL;
  r2.x = 3.0;
  r1.width_v = 0.01;
  Result r = call(1);
  ASSERT_EQ(r.rc, 0);
  // xmin moves by the difference of the strip points, 3 - 0 = 3, while the y range returns to the
  // full 0 to 16.
  expect_box(r.polys[0], 3.0, 96, 0, 16, "vertical strip");
  stencil_table[1].strips = nullptr;
  stencil_table[1].strip_count = 0;
  stencil_table[2].strips = nullptr;
  stencil_table[2].strip_count = 0;
}

TEST_F(FreePositions, AFailedPairHodographFailsTheCall) {
  stencils({plazfix::rect(0, 0, 4, 2), plazfix::rect(0, 0, 3, 3)});
  place(2, 10, 5);
  // One stencil is placed, so the first pair request is the one between the two. Its failure has
  // to come through as 1 with a single error entry, and not as a region that overlooks the placed
  // stencil.
  gFailPairAt = 0;
  int32_t nBefore = error_list.count;
  Result r = call(1);
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(r.polys.empty());
  ASSERT_EQ(error_list.count, nBefore + 1);
  EXPECT_EQ(last_error_text(), "Fehler aus hg_bestimme_hodo_zweier_plaz_umrisse() zurueckgegeben.");
  EXPECT_EQ(last_error_name(), "hg_bestimme_hodo_bzgl_aller_plaz_schabl");
}

TEST_F(FreePositions, APlacedStencilOutsideTheWindowIsNotAskedFor) {
  stencils({plazfix::rect(0, 0, 4, 2), plazfix::rect(0, 0, 3, 3)});
  place(2, 80, 5);
  gFailPairAt = 0;  // any pair request would fail the call
  gWindowLo = 10;
  gWindowHi = 20;
  EXPECT_EQ(call(1, 1).rc, 0);
  // The candidate is 4 wide, so it meets the stencil at 80 from reference x = 76 on. A window up
  // to 20 stays clear of that and up to 77 does not. The counter is still at 0, because the first
  // call made no pair request.
  gWindowHi = 77;
  EXPECT_EQ(call(1, 1).rc, 1);
}

// The area of a placed stencil overlapping the others, by Clipper.
double overlap_area(const Points &p, const std::vector<Points> &others) {
  // Summed pair by pair, so an area shared with two laid stencils counts twice. For the comparison
  // with zero that makes no difference.
  double a = 0.0;
  for (const Points &q : others)
    a += clipper_paths_area(clipper_op(ClipperLib::ctIntersection, paths_of(p), paths_of(q)));
  return a;
}

// Lays the stencils one by one at the leftmost vertex of their regions and checks each.
void lay_all(FreePositions *f, int32_t n, double W, std::vector<Points> &laid) {
  // Every region depends on what is already laid, so a stencil is placed before the next one is
  // asked for. A return of 2 means no position and skips the stencil; it stays unplaced and later
  // ones ignore it.
  for (int32_t k = 1; k <= n; k++) {
    Result r = f->call(k);
    if (r.rc == 2) continue;
    ASSERT_EQ(r.rc, 0) << "stencil " << k;
    // Leftmost vertex over all the regions, and the lower one where x agrees within 1e-9. A vertex
    // is the hardest choice: it lies on the border of what is allowed, so an error in the union
    // shows up as an overlap at once.
    double bx = 1e99, by = 0;
    for (const Points &p : r.polys)
      for (size_t i = 0; i < p.size(); i += 2)
        if (p[i] < bx - 1e-9 || (fabs(p[i] - bx) <= 1e-9 && p[i + 1] < by)) {
          bx = p[i];
          by = p[i + 1];
        }
    ASSERT_LT(bx, 1e98);
    Points q = gShapes[k];
    for (size_t i = 0; i < q.size(); i += 2) {
      q[i] += bx - gShapes[k][0];
      q[i + 1] += by - gShapes[k][1];
    }
    Points b = box_of(q);
    // Tolerances of 1e-6 allow for touching edges and for the rounding to Clipper's integer grid.
    EXPECT_GE(b[2], -1e-6) << "stencil " << k;
    EXPECT_LE(b[3], W + 1e-6) << "stencil " << k;
    EXPECT_LE(overlap_area(q, laid), 1e-6) << "stencil " << k << " at " << bx << ", " << by;
    laid.push_back(q);
    f->place(k, bx, by);
  }
}

Points scaled_to(const Points &p, double size) {
  Points b = box_of(p);
  // The longer side of the box becomes size and the proportions stay; the box's lower left corner
  // moves to the origin. An outline of 30 by 15 scaled to 6 gets the factor 0.2 and becomes 6 by
  // 3.
  double f = size / std::max(b[1] - b[0], b[3] - b[2]);
  Points q;
  for (size_t i = 0; i < p.size(); i += 2) {
    q.push_back((p[i] - b[0]) * f);
    q.push_back((p[i + 1] - b[2]) * f);
  }
  return q;
}

TEST_F(FreePositions, RandomStencilsLaidAtRegionVerticesNeverOverlap) {
  std::mt19937 rng(50);
  std::uniform_real_distribution<double> u(1.0, 4.0);
  for (int trial = 0; trial < 4; trial++) {
    std::vector<Points> shapes;
    for (int k = 0; k < 10; k++) {
      double w = u(rng), h = u(rng);
      if (k % 3 == 0) {  // a U open at the top: a pocket
        // Walls and floor are a quarter of the width, which leaves a pocket half the width wide.
        // Since w is below 4 and h at least 1, t stays below h and the pocket has some depth.
        double t = w / 4;
        shapes.push_back({0, 0, 0, h, t, h, t, t, w - t, t, w - t, h, w, h, w, 0});
      } else if (k % 3 == 1) {
        shapes.push_back({0, 0, 0, h, w / 2, h, w / 2, h / 2, w, h / 2, w, 0});
      } else {
        shapes.push_back(plazfix::rect(0, 0, w, h));
      }
    }
    hodo_cache_free();
    nest_request_number++;  // a new request: the region store starts empty
    stencils(shapes, 10.0, 200.0);
    std::vector<Points> laid;
    lay_all(this, 10, 10.0, laid);
    // A fatal check inside lay_all ends the helper but not this loop, so the failure is looked up
    // here before the next layout starts.
    if (HasFailure()) break;
  }
}

TEST_F(FreePositions, StripPackingStencilsLaidAtRegionVerticesNeverOverlap) {
#ifdef VESTAMO_HAVE_STRIP_PACKING
  std::vector<std::vector<double>> outlines = polyfix::load_strip_packing_outlines();
  if (outlines.empty()) GTEST_SKIP() << "no strip-packing instances";
  std::vector<Points> shapes;
  // The step spreads the choice over the whole list instead of taking the first twelve: 30
  // outlines give a step of 3 and the indices 0, 3, 6 and so on.
  for (size_t i = 0; i < outlines.size() && shapes.size() < 12; i += outlines.size() / 12 + 1)
    shapes.push_back(scaled_to(outlines[i], 6.0));
  stencils(shapes, 15.0, 300.0);
  std::vector<Points> laid;
  lay_all(this, (int32_t)shapes.size(), 15.0, laid);
#else
  GTEST_SKIP() << "nlohmann-json is not installed";
#endif
}

TEST_F(FreePositions, APocketOfAConcaveStencilIsOffered) {
  // a closed ring with a 4 x 4 window, and a 2 x 2 square that fits into it
  Points ring = {0, 0, 0, 8, 8, 8, 8, 0};
  stencils({ring, plazfix::rect(0, 0, 2, 2)}, 20.0, 100.0);
  // the ring as an outline around a window: a U closed by a thin bridge is what the engine
  // gets; here the pair double sees the U and its pocket directly
  gShapes[1] = {0, 0, 0, 8, 2, 8, 2, 2, 6, 2, 6, 6, 2.5, 6, 2.5, 8, 8, 8, 8, 0};
  // Comes after the shape was swapped, since place() copies it. The window, 2 to 6 in the shape,
  // now spans 7 to 11, and its slit is 0.5 wide, too narrow for the square; the positions inside
  // are therefore a pocket and not joined to the outer area.
  place(1, 5, 5);
  Result r = call(2);
  ASSERT_EQ(r.rc, 0);
  // positions with the square in the window (x in [7, 9], y in [7, 9]) must be offered
  bool bPocket = false;
  for (const Points &p : r.polys) {
    Points b = box_of(p);
    bPocket |= b[0] >= 6.9 && b[1] <= 9.1 && b[2] >= 6.9 && b[3] <= 9.1;
  }
  EXPECT_TRUE(bPocket);
}

// The union of the candidate's surface rectangles and its hodographs against every placed slot
// in one vullc_union, as the routine makes it without a window: its contours and holes in
// order.
std::vector<Points> union_of_every_slot(FreePositions *f, int32_t k, double range) {
  // Independent of any choice of slots: each placed one goes in, whether the band reaches it or
  // not. The caller compares for exact equality, so the input order, the shift and the range have
  // to match what the routine uses.
  HodoOutput o{};
  std::vector<Points> outers, holes;
  EXPECT_EQ(hg_bestimme_hodo_zweier_plaz_umrisse(&f->st, k, 0, 0.0, 1.0, 0, 0, 0.0, 0.0, 0.0,
                                                 HODO_MODE_SURFACE, &o),
            0);
  for (int32_t i = 0; i < o.npolys[0]; i++) outers.push_back(points_of(o.polys[0][i], o.counts[0][i]));
  hodo_output_free(&o);
  for (int32_t j = 1; j <= f->st.count; j++) {
    if (!f->st.placed[j]) continue;
    EXPECT_EQ(hg_bestimme_hodo_zweier_plaz_umrisse(&f->st, k, 0, 0.0, 1.0, j, 0, 0.0, 0.0, 0.0,
                                                   HODO_MODE_PLACED, &o),
              0);
    EXPECT_EQ(o.npolys[0], 1) << "no pockets here";
    Points h = points_of(o.polys[0][0], o.counts[0][0]);
    for (size_t i = 0; i < h.size(); i += 2) {  // from the fixed stencil's own coordinates
      // The pair result is relative to the fixed stencil as it lies in its own coordinates; the
      // distance from there to its placed position is added.
      h[i] += f->st.position[2 * j] - stencil_table[j].ref_x;
      h[i + 1] += f->st.position[2 * j + 1] - stencil_table[j].ref_y;
    }
    holes.push_back(h);
    hodo_output_free(&o);
  }
  // Surface rectangles come first as plain outlines, then one row per slot that carries no outline
  // of its own but a single hole. The union is told the index of the last surface row.
  int32_t n = (int32_t)(outers.size() + holes.size());
  VullcInput in;
  EXPECT_EQ(vullc_input_alloc(&in, n, 0), 0);
  std::vector<const double *> holePts(holes.size());
  std::vector<int32_t> holeCounts(holes.size());
  for (size_t i = 0; i < outers.size(); i++) {
    in.polys[i] = outers[i].data();
    in.counts[i] = point_count(outers[i]);
    in.areas[i] = signed_area(outers[i]);
  }
  for (size_t i = 0; i < holes.size(); i++) {
    size_t r = outers.size() + i;
    holePts[i] = holes[i].data();
    holeCounts[i] = point_count(holes[i]);
    // The rows take addresses inside holePts and holeCounts, so both are created at full size
    // beforehand and do not grow in this loop.
    in.holes[r] = &holePts[i];
    in.hole_counts[r] = &holeCounts[i];
    in.hole_n[r] = 1;
  }
  VullcOutput out;
  EXPECT_EQ(vullc_union(&in, (int32_t)outers.size() - 1, 2, range, &out), 0);
  vullc_input_free(&in);
  std::vector<Points> polys;
  for (int32_t i = 0; i < out.n; i++) {
    polys.push_back(points_of(out.polys[i], out.counts[i]));
    for (int32_t h = 0; h < out.hole_n[i]; h++)
      polys.push_back(points_of(out.holes[i][h], out.hole_counts[i][h]));
  }
  vullc_output_free(&out);
  return polys;
}

// Sixty placed rectangles in two rows with one gap far behind the front: with a band along
// rising x the routine takes only the slots its band needs into the union, and its regions are
// those of the union of every slot to the last coordinate, whether the band closes at the gap,
// only at the front, or somewhere between; a pocket far beyond the band is still offered.
TEST_F(FreePositions, ABandsRegionsAreThoseOfTheUnionOfEverySlot) {
  // Each rectangle is 4 by 5, so two fill the width of 10 and thirty columns reach x = 120. Slot 7
  // is the lower one of column 3; left out, it opens a gap from x 12 to 16 and y 0 to 5.
  const int32_t nPlaced = 60;
  std::vector<Points> shapes(nPlaced, plazfix::rect(0, 0, 4, 5));
  shapes.push_back(plazfix::rect(0, 0, 2, 2));  // fits the gap
  shapes.push_back(plazfix::rect(0, 0, 5, 5));  // does not
  shapes.push_back(plazfix::rect(0, 0, 3, 4));
  shapes.push_back({0, 0, 0, 8, 8, 8, 8, 0});  // a ring, below
  stencils(shapes, 10.0, 400.0);
  for (int32_t j = 1; j <= nPlaced; j++)  // 30 columns of two; the lower one of column 3 free
    if (j != 7) place(j, 4.0 * ((j - 1) / 2), 5.0 * ((j - 1) % 2));
  struct Case {
    int32_t k;
    double range;
    const char *what;
  } cases[] = {
      {nPlaced + 1, 0.1, "the band closes at the gap"},
      {nPlaced + 2, 0.1, "only at the front"},
      {nPlaced + 3, 0.1, "at the gap, one slot wide"},
      {nPlaced + 1, 30.0, "well past the gap"},
      {nPlaced + 2, 390.0, "never"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Result r = call(c.k, 0, c.range);
    ASSERT_EQ(r.rc, 0);
    // Each outline is followed by its holes, the same order in which union_of_every_slot lists
    // them. The vectors are compared coordinate by coordinate without tolerance.
    std::vector<Points> got;
    for (size_t i = 0; i < r.polys.size(); i++) {
      got.push_back(r.polys[i]);
      got.insert(got.end(), r.holes[i].begin(), r.holes[i].end());
    }
    EXPECT_EQ(got, union_of_every_slot(this, c.k, c.range));
  }
  EXPECT_NEAR(box_of(call(nPlaced + 1, 0, 0.1).polys[0])[0], 12.0, 1e-9);  // the gap
  // A 5 by 5 piece is wider than the gap of 4, so its first position is behind the last column, at
  // 30 * 4 = 120.
  EXPECT_GE(box_of(call(nPlaced + 2, 0, 0.1).polys[0])[0], 4.0 * 30 - 1e-9);  // the front

  // the ring as the pair double sees it: a U closed by a thin bridge, its window a pocket
  gShapes[nPlaced + 4] = {0, 0, 0, 8, 2, 8, 2, 2, 6, 2, 6, 6, 2.5, 6, 2.5, 8, 8, 8, 8, 0};
  // The window now spans x 302 to 306, which lets the 2 by 2 piece stand at 302 to 304. The band
  // closes at the gap near x = 12, so the pocket cannot come from the band itself.
  place(nPlaced + 4, 300, 1);
  Result r = call(nPlaced + 1, 0, 0.1);
  ASSERT_EQ(r.rc, 0);
  bool bPocket = false;
  for (const Points &p : r.polys) {
    Points b = box_of(p);
    bPocket |= b[0] >= 301.9 && b[1] <= 304.1;
  }
  EXPECT_TRUE(bPocket);
}

TEST_F(FreePositions, AStoredRegionReusedEqualsAFreshComputation) {
  stencils({plazfix::rect(0, 0, 3, 2), plazfix::rect(0, 0, 3, 3), plazfix::rect(0, 0, 2, 4),
            plazfix::rect(0, 0, 3, 2)});
  // stencils 1 and 4 are equal: 4 reuses what was recorded for 1
  int32_t eq[2] = {1, 4};
  // Both rows share the same local member list. It is taken out again at the end, before TearDown
  // frees the table.
  stencil_table[1].equal_members = eq;
  stencil_table[1].equal_count = 2;
  stencil_table[4].equal_members = eq;
  stencil_table[4].equal_count = 2;
  place(2, 10, 5);
  ASSERT_EQ(call(1, 0, 100.0).rc, 0);
  ASSERT_EQ(gRecords, 1);
  // Placed after the recording, so the stored region knows slot 2 but not slot 3. A reuse that
  // forgot to take slot 3 off would differ from the fresh result by that stencil's whole
  // hodograph.
  place(3, 30, 10);
  Result stored = call(4, 0, 100.0);
  ASSERT_EQ(stored.rc, 0);
  // Without a store and under a new request number, the same question has to be worked out from
  // the placed slots alone.
  hg_region_store = hg_region_store_none;
  nest_request_number++;
  Result fresh = call(4, 0, 100.0);
  ASSERT_EQ(fresh.rc, 0);
  ClipperLib::Paths a, b;
  for (size_t i = 0; i < stored.polys.size(); i++) {
    ClipperLib::Paths p = paths_of(stored.polys[i]);
    for (const Points &h : stored.holes[i])
      p = clipper_op(ClipperLib::ctDifference, p, paths_of(h));
    a.insert(a.end(), p.begin(), p.end());
  }
  for (size_t i = 0; i < fresh.polys.size(); i++) {
    ClipperLib::Paths p = paths_of(fresh.polys[i]);
    for (const Points &h : fresh.holes[i])
      p = clipper_op(ClipperLib::ctDifference, p, paths_of(h));
    b.insert(b.end(), p.begin(), p.end());
  }
  // Compared by area, because the two ways of computing may divide the same region differently or
  // start an outline at another vertex. The check below it rules out that both are empty.
  double diff = clipper_paths_area(clipper_op(ClipperLib::ctXor, a, b));
  EXPECT_LE(diff, 1e-6);
  EXPECT_GT(clipper_paths_area(a), 0.0);
  stencil_table[1].equal_members = nullptr;
  stencil_table[4].equal_members = nullptr;
  stencil_table[1].equal_count = stencil_table[4].equal_count = 0;
}

TEST_F(FreePositions, ProximityBoxes) {
  stencils({plazfix::rect(0, 0, 2, 2), plazfix::rect(0, 0, 2, 2), plazfix::rect(0, 0, 1, 1)});
  place(2, 20, 5);
  place(3, 60, 5);  // a second placed stencil so that the combination runs
  int32_t pa[1] = {2};
  // The gap is 0 and the centre distance so large that it does not restrict anything in the first
  // part of the test.
  double pb[2] = {0.0, 0.0}, pc[2] = {1e20, 1e20};
  StencilRec *s = &stencil_table[1];
  s->proximity_a = pa;
  s->proximity_b = pb;
  s->proximity_c = pc;
  s->proximity_count = 1;
  Result r = call(1);
  ASSERT_EQ(r.rc, 0);
  // gap 0.0 counts as 0.001: positions touching the partner, within 0.001 of it
  for (const Points &p : r.polys) {
    // Two 2 by 2 squares touch when the references differ by 2, so around the partner at (20, 5)
    // the positions lie within 18 to 22 and 3 to 7, plus the 0.001.
    Points b = box_of(p);
    EXPECT_GE(b[0], 18 - 0.001 - 1e-9);
    EXPECT_LE(b[1], 22 + 0.001 + 1e-9);
    EXPECT_GE(b[2], 3 - 0.001 - 1e-9);
    EXPECT_LE(b[3], 7 + 0.001 + 1e-9);
  }
  EXPECT_EQ(proximity_growth_sum, 0.0);
  // a partner that no free position can come near: the window keeps the result left of
  // x 10, the centre distance 0.0 counts as 0.001 and then as 0.025 x 0.0; after 1001 attempts
  // the entry is written, the result stays unrestricted and the growth is recorded
  hodo_cache_free();
  pc[0] = 0.0;
  gRun.max_stencil_extent = 0.0;
  place(3, 5, 10);
  gWindowHi = 10;
  int32_t nBefore = error_list.count;
  r = call(1, 1);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(error_list.count, nBefore + 1);
  EXPECT_EQ(last_error_text(), "Kein Proximity Hodograph zu ermitteln (Sicherheitsabbruch)");
  double g = pow(1.1, 1001);
  // The distance grows by a tenth per attempt, so after 1001 attempts the factor is 1.1 to the
  // power of 1001, and the sum holds that factor minus 1. The number is huge, hence a tolerance
  // relative to it.
  EXPECT_NEAR(proximity_growth_sum, g - 1.0, 1e-6 * g);
  Points b = box_of(r.polys[0]);
  EXPECT_NEAR(b[0], 0.0, 1e-9);
  s->proximity_a = nullptr;
  s->proximity_b = s->proximity_c = nullptr;
  s->proximity_count = 0;
}

// The free area of a result as Clipper paths (holes taken off).
ClipperLib::Paths free_area(const Result &r) {
  // Holes are taken off outline by outline, before the pieces are put together; a hole belongs to
  // its own outline and must not cut into another one.
  ClipperLib::Paths out;
  for (size_t i = 0; i < r.polys.size(); i++) {
    ClipperLib::Paths p = paths_of(r.polys[i]);
    for (const Points &h : r.holes[i]) p = clipper_op(ClipperLib::ctDifference, p, paths_of(h));
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

TEST_F(FreePositions, SpliceBandsAreForbidden) {
  stencils({plazfix::rect(0, 0, 4, 2)});
  // pieces with gaps between them; a splice must come within 12 of the last
  ASSERT_EQ(splice_intervals_init(12.0, 3.0), 0);
  ASSERT_EQ(splice_intervals_add(0.0, 10.0), 0);
  ASSERT_EQ(splice_intervals_add(11.0, 20.0), 0);
  ASSERT_EQ(splice_intervals_add(21.0, 40.0), 0);
  g_splice_max_length = 3.0;
  g_splice_max_distance = 12.0;
  SpliceRegion *a = nullptr;
  int32_t nBands = 0;
  ASSERT_EQ(splice_marks_calc_illegal_regions(0.0, 4.0, 12.0, 3.0, &a, &nBands), 0);
  // Makes sure that there is a band at all; without one the loop below would pass without checking
  // anything.
  ASSERT_GT(nBands, 0);
  Result r = call(1);
  ASSERT_EQ(r.rc, 0);
  ClipperLib::Paths area = free_area(r);
  EXPECT_GT(clipper_paths_area(area), 0.0);
  for (int32_t k = 0; k < nBands; k++) {
    if (a[k].hi - a[k].lo < 1e-6) continue;
    // reference x = smallest x here: the band's positions are not free
    Points band = rect_corners(std::max(a[k].lo, -1.0), std::min(a[k].hi, 120.0), 0.0, 18.0);
    // The band is cut to a stretch slightly wider than the range of the reference, 0 to 96, and 18
    // is the greatest y. Any free area inside it would be a position whose splice is not allowed.
    double common = clipper_paths_area(clipper_op(ClipperLib::ctIntersection, area, paths_of(band)));
    EXPECT_LE(common, 1e-6) << "band " << a[k].lo << " to " << a[k].hi;
  }
  ne_free(a);
  free_constraint_buffers();
}

// The common area of a result's free area and the box of reference positions.
double free_in_box(const Result &r, double x0, double x1, double y0, double y1) {
  return clipper_paths_area(
      clipper_op(ClipperLib::ctIntersection, free_area(r), paths_of(rect_corners(x0, x1, y0, y1))));
}

TEST_F(FreePositions, MirroredPairEntriesSitAtTheMirrorImage) {
  // on a folded layer the candidate also keeps clear of slot 2's mirror image about y = 10
  stencils({plazfix::rect(0, 0, 2, 2), plazfix::rect(0, 0, 3, 3), plazfix::rect(0, 0, 1, 1)});
  place(2, 10, 3);
  place(3, 60, 3);
  struct Case {
    int32_t layer;
    bool bMirrorKept;
  } cases[] = {{0, false}, {1, true}};
  for (const Case &c : cases) {
    hodo_cache_free();
    nest_request_number++;  // a new request: nothing stored for the other layer type
    layer_type = c.layer;
    Result r = call(1);
    ASSERT_EQ(r.rc, 0);
    EXPECT_LE(free_in_box(r, 8.001, 12.999, 1.001, 5.999), 1e-6) << "the stencil itself";
    // Slot 2 covers y 3 to 6 and its image about y = 10 covers 14 to 17. For a candidate of height
    // 2 that forbids 12 to 17. The boxes are 0.001 smaller on each side, since positions on the
    // border are allowed.
    double mirrored = free_in_box(r, 8.001, 12.999, 12.001, 16.999);
    if (c.bMirrorKept)
      EXPECT_LE(mirrored, 1e-6) << "layer " << c.layer;
    else
      EXPECT_GT(mirrored, 1.0) << "layer " << c.layer;
  }
}

int32_t obstacle_double(int32_t k, int32_t, int32_t moving, int32_t, double, double, double,
                        double, double, double, StencilOutlineRec ***pOut, int32_t ***pExt,
                        int32_t *pCount) {
  Points o = points_of(surface_obstacles[k].outline.pts, surface_obstacles[k].outline.count);
  // The obstacle's box is widened by the moving stencil's box as seen from its reference point.
  // For the 4 by 4 obstacle at (30, 5) and a 4 by 2 stencil this gives x 26 to 34 and y 3 to 9. It
  // is exact for rectangles, which is all this test uses.
  Points b = box_of(o), m = box_of(gShapes[moving]);
  double rx = gShapes[moving][0], ry = gShapes[moving][1];
  std::vector<Points> polys = {
      rect_corners(b[0] - (m[1] - rx), b[1] - (m[0] - rx), b[2] - (m[3] - ry), b[3] - (m[2] - ry))};
  *pOut = outlines_of(polys, pExt);
  *pCount = 1;
  return 0;
}

TEST_F(FreePositions, ObstaclesAreKeptClearOf) {
  stencils({plazfix::rect(0, 0, 4, 2)});
  Points o = plazfix::rect(30, 5, 4, 4);
  double *pts = (double *)ne_malloc(o.size() * sizeof(double));
  memcpy(pts, o.data(), o.size() * sizeof(double));
  ASSERT_GE(surface_obstacle_append(pts, 4, 0), 0);
  HodoObstacleFn pOld = hodo_obstacle_hodograph;
  hodo_obstacle_hodograph = obstacle_double;
  hodo_cache_free();
  Result r = call(1);
  ASSERT_EQ(r.rc, 0);
  EXPECT_LE(free_in_box(r, 26.001, 33.999, 3.001, 8.999), 1e-6);
  EXPECT_GT(free_in_box(r, 0, 25, 0, 18), 100.0);
  // a window that ends before the obstacle leaves it out
  gWindowLo = 0;
  gWindowHi = 20;
  r = call(1, 1);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.polys.size(), 1u);
  hodo_cache_free();
  // TearDown does not know this hook, so it is put back here.
  hodo_obstacle_hodograph = pOld;
  free_request_constraint_lists();
}

TEST_F(FreePositions, ShortMemoryGivesOneAndLeavesNothing) {
  std::vector<Points> shapes = {plazfix::rect(0, 0, 4, 2), plazfix::rect(0, 0, 3, 3),
                                {0, 0, 0, 4, 1, 4, 1, 1, 3, 1, 3, 4, 4, 4, 4, 0}};
  stencils(shapes);
  hg_region_store = hg_region_store_none;  // the test store's own copies would fail too
  place(2, 10, 5);
  place(3, 20, 5);
  call(1);  // the pair hodographs are cached: only this routine's blocks can fail below
  int32_t nFailed = 0;
  for (int64_t nth = 1; nth < 400; nth++) {
    // Taken anew in each round, because an error entry from an earlier round may still hold its
    // block.
    int64_t nLive = ne_alloc_live_blocks();
    int32_t nErrors = error_list.count;
    ne_alloc_fail_after(nth, 0);
    Result r = call(1);
    bool bFired = ne_alloc_fault_fired();
    ne_alloc_fail_after(0, 0);
    // The first number that no longer fires is past the last allocation of the call, so each one
    // before it has been made to fail once.
    if (!bFired) {
      EXPECT_EQ(r.rc, 0);
      break;
    }
    nFailed++;
    // the union reports short memory like a failed operation, which gives 2
    EXPECT_TRUE(r.rc == 1 || r.rc == 2) << "failure at allocation " << nth << ": " << r.rc;
    EXPECT_TRUE(r.polys.empty());
    // an error entry of a failed pair copy is the only block that may stay
    if (error_list.count == nErrors) {
      EXPECT_EQ(ne_alloc_live_blocks(), nLive) << "failure at allocation " << nth;
    }
  }
  // Guards against a sweep that ends at once, for example because the call was answered without
  // allocating.
  EXPECT_GT(nFailed, 10);
}

TEST_F(FreePositions, MovePositionIntoRegion) {
  // The order of the corners tells the routine which side of an edge is inside.
  Points sq = {0, 0, 0, 10, 10, 10, 10, 0};  // clockwise
  double *polys[1] = {sq.data()};
  int32_t counts[1] = {4};
  struct Case {
    double x, y, ex, ey;
    const char *what;
  } cases[] = {
      {5, 0, 5, 0.1, "on the lower edge"},
      {0, 5, 0.1, 5, "on the left edge"},
      {5, 9.95, 5, 9.9, "near the upper edge"},
      {0, 0, 0.1 / sqrt(2.0), 0.1 / sqrt(2.0), "at a corner"},
      {5, 5, 5, 5, "far inside"},
  };
  for (const Case &c : cases) {
    // Read and overwritten in place. A position closer than 0.1 to an edge is moved to that
    // distance: y = 9.95 becomes 9.9. At a corner the 0.1 is measured along the diagonal, so x and
    // y each change by about 0.0707.
    double pos[2] = {c.x, c.y};
    EXPECT_EQ(hg_move_position_into_region(nullptr, 0.0, 1, polys, counts, nullptr, nullptr, 1,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, pos),
              0);
    EXPECT_NEAR(pos[0], c.ex, 1e-9) << c.what;
    EXPECT_NEAR(pos[1], c.ey, 1e-9) << c.what;
  }
}

}  // namespace
