// The free positions of one stencil against many placed ones, with the pair hodographs cached:
//   BM_FreePositionsShirts: a shirt piece of the ESICUP instance against 40 placed shirt
//     pieces laid in rows, when nlohmann-json is installed. What is timed is the copy and
//     placing of the 40 cached hodographs, their union and the pockets.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/free_positions.h"
#include "nestengine/hodographs/hodo_cache.h"
#include "nestengine/hodographs/hodograph.h"

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>

namespace {

// Times how fast the allowed positions of one unplaced shirt piece are found against 40 placed
// ones. The benchmark function loads the pieces, fills the global stencil table and gShapes, and
// installs pair and surface as the engine's two hodograph hooks. The hooks get only stencil
// numbers, so they find their outlines in gShapes, which must be filled before the first call and
// is indexed from 1 like the stencil table. One untimed call computes the pair hodographs, and the
// timed loop then repeats the same query. Vertex 0 of a piece serves as its reference point
// throughout.
std::vector<std::vector<double>> gShapes;

// Returns an empty list when the instance can't be opened or parsed, which the benchmark turns
// into a skip instead of a crash. The third argument of parse switches exceptions off, so broken
// JSON comes back as a discarded value.
std::vector<std::vector<double>> shirts() {
  std::vector<std::vector<double>> out;
  std::ifstream in(std::string(VESTAMO_SHARED_DIR) + "/bench/strip-packing/shirts.json");
  if (!in) return out;
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.contains("items")) return out;
  for (const auto &item : doc["items"]) {
    std::vector<double> p;
    for (const auto &pt : item["shape"]["data"]) {
      p.push_back(pt[0].get<double>());
      p.push_back(pt[1].get<double>());
    }
    // A closing point that repeats the first vertex is dropped, because the outlines here are
    // closed implicitly and a repeat would add an edge of length zero.
    if (p.size() >= 4 && p[0] == p[p.size() - 2] && p[1] == p[p.size() - 1]) p.resize(p.size() - 2);
    double area = 0;
    polygon_signed_area(p.data(), (int32_t)(p.size() / 2), &area);
    if (area < 0) {
      // Reverses the direction but keeps vertex 0 in front: vertices 0, 1, 2, 3 become 0, 3, 2, 1.
      // A negative area means counterclockwise here, while the engine's outlines run clockwise.
      std::vector<double> r = {p[0], p[1]};
      for (size_t i = p.size() - 2; i >= 2; i -= 2) r.insert(r.end(), {p[i], p[i + 1]});
      p = r;
    }
    out.push_back(p);
  }
  return out;
}

// Wraps n point arrays in outline records with their areas and four extreme vertex indices each.
// The records take over the point arrays themselves, so these must come from the engine's
// allocator; the outer array and the counts are only read and stay with the caller.
StencilOutlineRec **outlines_of(double **polys, int32_t *counts, int32_t n, int32_t ***pExt) {
  StencilOutlineRec **a = (StencilOutlineRec **)ne_calloc(n, sizeof *a);
  int32_t **e = (int32_t **)ne_calloc(n, sizeof *e);
  for (int32_t i = 0; i < n; i++) {
    a[i] = (StencilOutlineRec *)ne_calloc(1, sizeof **a);
    init_outline(a[i]);
    a[i]->pts = polys[i];
    a[i]->count = counts[i];
    polygon_signed_area(a[i]->pts, a[i]->count, &a[i]->area);
    e[i] = (int32_t *)ne_malloc(4 * sizeof(int32_t));
    polygon_extreme_vertices(a[i]->pts, a[i]->count, e[i]);
  }
  *pExt = e;
  return a;
}

// Stands in for the engine's routine that reads or computes a pair hodograph. It ignores poses and
// allowances, which fits this setup because every angle and allowance is 0. The pointer after the
// second outline is b's first vertex, the same point that is stored as ref_x and ref_y.
int32_t pair(int32_t fixed, int32_t, double, double, double, int32_t, int32_t moving, int32_t,
             double, double, double, double, double, double, StencilOutlineRec ***pOut,
             int32_t ***pExt, int32_t *pCount, int32_t, int32_t, int32_t) {
  const std::vector<double> &a = gShapes[fixed], &b = gShapes[moving];
  double **polys = nullptr;
  int32_t *counts = nullptr, n = 0;
  two_polygons_hodograph(a.data(), (int32_t)(a.size() / 2), 0, 0, nullptr, nullptr, nullptr, 0.0,
                         b.data(), (int32_t)(b.size() / 2), 0, 0, nullptr, nullptr, nullptr, 0.0,
                         b.data(), &polys, &counts, nullptr, nullptr, &n, 1);
  *pOut = outlines_of(polys, counts, n, pExt);
  *pCount = n;
  // Only the outer arrays are freed; the point arrays now belong to the outline records.
  ne_free(polys);
  ne_free(counts);
  return 0;
}

// The rectangle in which the reference point may lie so that the piece's box stays between 0 and L
// in x and between 0 and W in y. With a box from x = 0 to 3, a reference x of 1 and L = 10, it
// runs from xa = 1 to xb = 10 - (3 - 1) = 8.
int32_t surface(const double *c, int32_t, int32_t stencil, int32_t, double, double, double,
                double, StencilOutlineRec ***pOut, int32_t ***pExt, int32_t *pCount) {
  const std::vector<double> &p = gShapes[stencil];
  double x0 = 1e99, x1 = -1e99, y0 = 1e99, y1 = -1e99;
  for (size_t i = 0; i < p.size(); i += 2) {
    x0 = std::min(x0, p[i]);
    x1 = std::max(x1, p[i]);
    y0 = std::min(y0, p[i + 1]);
    y1 = std::max(y1, p[i + 1]);
  }
  double rx = p[0], ry = p[1], L = c[0], W = c[5];
  double xa = rx - x0, xb = L - (x1 - rx), ya = ry - y0, yb = W - (y1 - ry);
  // The corners are copied to the heap because the outline record keeps this pointer after the
  // function returns. They run clockwise from the lower right.
  double *r = (double *)ne_malloc(8 * sizeof(double));
  double v[8] = {xb, ya, xa, ya, xa, yb, xb, yb};
  memcpy(r, v, sizeof v);
  int32_t count = 4;
  *pOut = outlines_of(&r, &count, 1, pExt);
  *pCount = 1;
  return 0;
}

// Google Benchmark may enter this function several times while it settles the iteration count, so
// each entry builds its state anew and releases the cache and the table at the end.
void BM_FreePositionsShirts(benchmark::State &state) {
  std::vector<std::vector<double>> s = shirts();
  if (s.size() < 2) {
    state.SkipWithError("no shirts instance");
    return;
  }
  // Stencils 1 to 40 are placed and number 41 is the one being asked about.
  const int32_t nPlaced = 40, n = nPlaced + 1;
  reset_engine_globals(0);
  grow_stencil_table(n);
  init_stencil_defaults(1, n);
  stencil_count = n;
  current_surface_width = 40.0;
  max_surface_length = 2000.0;
  layer_type = 0;
  gShapes.assign(n + 1, {});
  for (int32_t k = 1; k <= n; k++) {
    // The pieces repeat cyclically when the instance has fewer than 41, so several stencils can
    // share a shape.
    gShapes[k] = s[(k - 1) % s.size()];
    StencilRec *r = &stencil_table[k];
    stencil_new_outlines(r, STENCIL_KIND_REQUEST, STENCIL_SLOT_OUTER, 1);
    StencilOutlineRec *o = r->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
    // The table gets its own copy of the points, so gShapes stays readable for the hooks whatever
    // happens to the stencil's outline.
    o->pts = (double *)ne_malloc(gShapes[k].size() * sizeof(double));
    memcpy(o->pts, gShapes[k].data(), gShapes[k].size() * sizeof(double));
    o->count = (int32_t)(gShapes[k].size() / 2);
    polygon_signed_area(o->pts, o->count, &o->area);
    r->area = o->area;
    r->ref_x = gShapes[k][0];
    r->ref_y = gShapes[k][1];
    double x0 = 1e99, x1 = -1e99, y0 = 1e99, y1 = -1e99;
    for (size_t i = 0; i < gShapes[k].size(); i += 2) {
      x0 = std::min(x0, gShapes[k][i]);
      x1 = std::max(x1, gShapes[k][i]);
      y0 = std::min(y0, gShapes[k][i + 1]);
      y1 = std::max(y1, gShapes[k][i + 1]);
    }
    for (int32_t slot = 0; slot < 2; slot++) {
      r->ext_xmin[slot] = x0;
      r->ext_xmax[slot] = x1;
      r->ext_ymin[slot] = y0;
      r->ext_ymax[slot] = y1;
    }
  }
  hg_lies_einen_hodo_aus_file_oder_berechne_ihn = pair;
  hg_bestimme_hodo_schabl_sb_direkt = surface;
  // the placed pieces in rows across the surface, each in a cell of its box
  std::vector<int32_t> stencil(n + 1), placed(n + 1, 0), zeros(n + 1, 0), minus(n + 1, -1),
      counts(n + 1, 0);
  std::vector<double> pos(2 * n + 2, 0.0), angle(n + 1, 0.0), allow(2 * n + 2, 0.0);
  std::vector<std::vector<double>> outlines(n + 1);
  std::vector<double *> outline(n + 1, nullptr);
  double x = 0.0, y = 0.0, rowH = 0.0;
  for (int32_t k = 1; k <= n; k++) {
    stencil[k] = k;
    // Entry n keeps its stencil number but stays unplaced, with a null outline and a count of 0.
    if (k > nPlaced) continue;
    const StencilRec *r = &stencil_table[k];
    double w = r->ext_xmax[0] - r->ext_xmin[0], h = r->ext_ymax[0] - r->ext_ymin[0];
    // Pieces stack along y until the next would pass the width of 40, then a new row starts
    // further along x. Heights 10, 12 and 15 start at 0, 10.5 and 23, and the third ends at 38.
    // rowH holds the row's largest extent in x, so the next row clears its widest piece by 0.5.
    if (y + h > current_surface_width) {
      y = 0.0;
      x += rowH + 0.5;
      rowH = 0.0;
    }
    // Puts the box's lower left corner at (x, y): with ext_xmin 2, ref_x 5 and x = 10, px is 13,
    // and the shift of 8 below moves the box edge from 2 to 10.
    double px = x - r->ext_xmin[0] + r->ref_x, py = y - r->ext_ymin[0] + r->ref_y;
    outlines[k] = gShapes[k];
    for (size_t i = 0; i < outlines[k].size(); i += 2) {
      outlines[k][i] += px - r->ref_x;
      outlines[k][i + 1] += py - r->ref_y;
    }
    outline[k] = outlines[k].data();
    counts[k] = (int32_t)(outlines[k].size() / 2);
    pos[2 * k] = px;
    pos[2 * k + 1] = py;
    placed[k] = 1;
    y += h + 0.5;
    rowH = std::max(rowH, w);
  }
  // The record only points into the vectors above, so they must outlive every call. Members not
  // set here stay zero or null.
  PlacementRec st{};
  st.stencil = stencil.data();
  st.placed = placed.data();
  st.dl_role = zeros.data();
  st.fold_side = zeros.data();
  st.fold_side_class = zeros.data();
  st.min_x_vertex = st.max_x_vertex = st.min_y_vertex = st.max_y_vertex = minus.data();
  st.flip = zeros.data();
  st.outline = outline.data();
  st.outline_count = counts.data();
  st.position = pos.data();
  st.angle = angle.data();
  st.allowance = allow.data();
  st.count = n;
  PlazCandidateRec cand{};
  cand.stencil = cand.entry = n;
  cand.factor = 1.0;
  cand.x_side = 2;
  int32_t regions = 0;
  // Each call releases its whole result, so the timing includes freeing the regions; only their
  // number is kept for the counter.
  auto one_call = [&]() {
    double **polys = nullptr, *areas = nullptr, ***holes = nullptr, **hole_areas = nullptr;
    int32_t **ext = nullptr, *cnt = nullptr, **hole_counts = nullptr, *hole_n = nullptr, m = 0;
    hg_bestimme_hodo_bzgl_aller_plaz_schabl(&st, &cand, &polys, &ext, &areas, &cnt, &holes,
                                            &hole_areas, &hole_counts, &hole_n, &m, 0,
                                            max_surface_length, 0);
    regions = m;
    hg_free_regions(polys, ext, areas, cnt, holes, hole_areas, hole_counts, hole_n, m);
  };
  one_call();  // fills the pair cache
  for (auto _ : state) one_call();
  state.counters["regions"] = regions;
  hodo_cache_free();
  free_all_stencils();
}
BENCHMARK(BM_FreePositionsShirts)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
