/*
 * free_positions.cpp: the free positions of a candidate against everything on the surface.
 *
 * The working data of one call is a region list (positive regions with an outer polygon,
 * negative ones with holes only) and a pocket list; both are built, combined and freed within
 * the call. Regions own their polygons; the pocket combination only borrows them.
 */
#include "nestengine/hodographs/free_positions.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/splice_intervals.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/hodo_cache.h"
#include "nestengine/hodographs/placed_window.h"
#include "nestengine/hodographs/polygon_set_union.h"
#include "nestengine/hodographs/proximity_growth.h"
#include "nestengine/hodographs/solution_space.h"
#include "nestengine/hodographs/space_position.h"
#include "nestengine/hodographs/xbound_hook.h"

/* ---- hooks and their defaults ---- */

static int32_t no_strategy(const PlacementRec *, const PlazCandidateRec *) { return -1; }
// Returning -1 matches no strategy number in choose_range, so until a real strategy is installed
// the range stays at max_surface_length.
HgStrategyFn bestimme_strategie_fuer_ermittlung_plaz_pos_aus_hodo = no_strategy;

// Filled in before hg_run_values_hook runs, so a hook may set only the fields it knows. With these
// values strategy 3 searches 0.3 of the candidate's width, and strategy 5 finds no stencil whose
// positive area is below 0.1 * 0.
static void default_run_values(HgRunValues *p) {
  p->marker_combi = 0;
  p->hgas3p1 = 0.3;
  p->max_stencil_extent = 0.0;
  p->max_stencil_area = 0.0;
  p->distance_x = p->distance_y = 0.0;
  p->run = 0;
}
// Both users of this hook test it for null first, so clearing it simply leaves the defaults in
// force.
void (*hg_run_values_hook)(HgRunValues *pValues) = default_run_values;

// Scales the y extremes about the stencil's reference point, not about zero, because positions
// refer to that point. With ref_y 10, extremes 4 and 20 and scale 1.5 the results are 10 - 9 = 1
// and 10 + 15 = 25.
static int32_t plain_extremes(const PlacementRec *, int32_t, int32_t stencil, int32_t flip,
                              double angle, double scale, double *pYmin, double *pYmax) {
  double ymin = 0.0, ymax = 0.0;
  bestimme_extremwerte_einer_flip_dreh_schabl(stencil, flip, angle, EXTREMES_REQUEST, nullptr,
                                              nullptr, nullptr, &ymin, &ymax, nullptr, nullptr);
  // A stencil number outside 1 .. stencil_count takes 0 as its reference, so the table is not read
  // out of bounds and scaling is then about y = 0.
  double ry = stencil >= 1 && stencil <= stencil_count ? stencil_table[stencil].ref_y : 0.0;
  *pYmin = ry + (ymin - ry) * scale;
  *pYmax = ry + (ymax - ry) * scale;
  return 0;
}
HgAllowanceExtremesFn hg_allowance_extremes = plain_extremes;

// The handle -1 means "no store". Every other store call in this file is made only when
// nStoreHandle differs from -1, so with this table the remaining stubs are not reached.
static int32_t store_create_none(void) { return -1; }
static void store_remove_none(int32_t) {}
static void store_prune_none(int32_t, int32_t) {}
// Only a return of 1 counts as a hit. With 0 the caller builds its regions from the surface and
// ignores the two outputs, which stay as they were.
static int32_t store_lookup_none(int32_t, int32_t, double, int32_t, const PlacementRec *,
                                 HgRegionSet *, int32_t **) {
  return 0;
}
static void store_remove_older_none(int32_t, int32_t, int32_t) {}
static int32_t store_record_none(int32_t, int32_t, double, int32_t, const PlacementRec *,
                                 const HgRegionSet *, int32_t) {
  return 0;
}
const HgRegionStoreFns hg_region_store_none = {store_create_none, store_remove_none,
                                               store_prune_none,  store_lookup_none,
                                               store_remove_older_none, store_record_none};
// A handle is created from the table in place when a higher request number first arrives, and is
// kept until the next one. Exchanging the table in between hands the old table's handle to the new
// functions, so exchange it before the first call of a request.
HgRegionStoreFns hg_region_store = hg_region_store_none;

/* ---- engine-wide state ---- */

static int32_t nRememberedRequest = -1;
// The start value lies below ordinary pass numbers, so the first call of a request enters the
// new-pass branch of bookkeeping.
static int32_t nRememberedPass = -2147483647;
// One int, allocated per request, that holds the list index of the last fixed region for the
// union. It is shared by all calls without a lock, so two calls must not overlap.
static int32_t *pBoundBlock = nullptr;
static int32_t nStoreHandle = -1;

static const char *const kOwnName = "hg_bestimme_hodo_bzgl_aller_plaz_schabl";
static const char *const kRestrictionName = "bestimme_hodograph_bzgl_aller_plazierten_schablonen";
static const char *const kPairFailed =
    "Fehler aus hg_bestimme_hodo_zweier_plaz_umrisse() zurueckgegeben.";

/* ---- region list ---- */

typedef struct Region {
  double *outer;        /* null: purely negative */
  // Vertex indices, not coordinates: entry 0 names the vertex of smallest x and entry 1 that of
  // largest x. For rectangles, entries 2 and 3 name a vertex of largest and of smallest y.
  int32_t ext[4];
  // May be -1.0 where a polygon set operation returned no areas.
  double area;
  int32_t count;
  // One of the HG_TAG_ values, or the number (from 1) of the placed entry whose hodograph the
  // region holds. add_pockets relies on the difference to leave out an entry's own region.
  int32_t tag;
  // Positions the candidate must not take. A placed entry, an obstacle or a splice band becomes a
  // region with a null outer whose polygons all sit here.
  double **holes;
  double *hole_areas;
  int32_t *hole_counts;
  int32_t nholes;
  int32_t borrowed;     /* 1: the polygons belong to another list */
} Region;

// The order matters: surface rectangles come first, then the other fixed regions, then splice
// bands and placed entries. rect_count and the bound index given to the union depend on it.
typedef struct RegionList {
  Region *a;
  int32_t n;
  int32_t cap;  /* the regions a has room for */
} RegionList;

// A borrowed region only forgets its pointers. Its hole arrays are shared with the owning region,
// so freeing even the arrays here would leave that owner with dangling pointers.
static void region_free(Region *r) {
  if (!r->borrowed) {
    ne_free(r->outer);
    for (int32_t h = 0; h < r->nholes; h++) ne_free(r->holes[h]);
    ne_free(r->holes);
    ne_free(r->hole_areas);
    ne_free(r->hole_counts);
  }
  memset(r, 0, sizeof *r);
}

// Resets n and cap along with the pointer, so the list is a valid empty list that list_add can
// fill again.
static void list_free(RegionList *l) {
  for (int32_t i = 0; i < l->n; i++) region_free(&l->a[i]);
  ne_free(l->a);
  l->a = nullptr;
  l->n = 0;
  l->cap = 0;
}

/* Room for at least n regions; 99 when memory is short (the list is kept). The room doubles:
   a candidate's list gets one region per placed entry near it, hundreds on a long marker. */
static int32_t list_reserve(RegionList *l, int32_t n) {
  if (n <= l->cap) return 0;
  // Starts at 8 and doubles until n fits: asking for 20 with room for 8 gives 16, then 32.
  // 1073741823 is the largest value whose double still fits into an int32_t, so above it the exact
  // n is used.
  int32_t cap = l->cap > 8 ? l->cap : 8;
  while (cap < n) cap = cap > 1073741823 ? n : 2 * cap;
  Region *a = (Region *)ne_realloc(l->a, (size_t)cap * sizeof *a);
  if (!a) return 99;
  l->a = a;
  l->cap = cap;
  return 0;
}

/* A new empty region at the end; null when memory is short. */
static Region *list_add(RegionList *l, int32_t tag) {
  // The pointer returned is good only until the list next grows, because the array may move then.
  // Fill the region before adding another one.
  if (list_reserve(l, l->n + 1) != 0) return nullptr;
  Region *r = &l->a[l->n++];
  memset(r, 0, sizeof *r);
  r->tag = tag;
  return r;
}

// Later regions move down by one, so indices and Region pointers beyond i go stale. A loop that
// removes must take this into account.
static void list_remove(RegionList *l, int32_t i) {
  region_free(&l->a[i]);
  memmove(&l->a[i], &l->a[i + 1], (size_t)(l->n - i - 1) * sizeof *l->a);
  l->n--;
}

/* Takes the points over as a further hole; 99 when memory is short (the points are freed). */
static int32_t region_add_hole(Region *r, double *pts, int32_t count) {
  // Each array that grew is stored at once, since its old block may be gone. If a later one fails,
  // the earlier ones merely have a spare slot; nholes is unchanged and the region stays
  // consistent.
  double **h = (double **)ne_realloc(r->holes, (size_t)(r->nholes + 1) * sizeof *h);
  if (h) r->holes = h;
  double *ha = h ? (double *)ne_realloc(r->hole_areas, (size_t)(r->nholes + 1) * sizeof *ha)
                 : nullptr;
  if (ha) r->hole_areas = ha;
  int32_t *hc = ha ? (int32_t *)ne_realloc(r->hole_counts,
                                           (size_t)(r->nholes + 1) * sizeof *hc)
                   : nullptr;
  if (!hc) {
    // The points belong to this routine from the call on. Callers therefore clear their own
    // pointer first or do not touch it again, whatever is returned.
    ne_free(pts);
    return 99;
  }
  r->hole_counts = hc;
  double area = 0.0;
  polygon_signed_area(pts, count, &area);
  r->holes[r->nholes] = pts;
  r->hole_areas[r->nholes] = area;
  r->hole_counts[r->nholes] = count;
  r->nholes++;
  return 0;
}

/* ---- rectangles: corner 0 (xmax, ymin), 1 (xmin, ymin), 2 (xmin, ymax), 3 (xmax, ymax) ---- */

static double rx_min(const double *p) { return p[2]; }
// These four readers index fixed corners instead of searching for extremes. They hold only for
// polygons in the corner order of rect_set, which the surface polygons of the pair routine must
// share.
static double rx_max(const double *p) { return p[0]; }
static double ry_min(const double *p) { return p[1]; }
static double ry_max(const double *p) { return p[5]; }

// The corners run clockwise with y up: x 0 .. 10 and y 0 .. 4 give (10,0), (0,0), (0,4), (10,4).
// The bounds are not sorted, so a caller that passes ymin > ymax gets a reversed rectangle, which
// the restrictions test for.
static void rect_set(double *p, double xmin, double xmax, double ymin, double ymax) {
  double a[8] = {xmax, ymin, xmin, ymin, xmin, ymax, xmax, ymax};
  memcpy(p, a, sizeof a);
}

// Positive for an ordinary rectangle, negative when exactly one of its two ranges is reversed.
static double rect_area(const double *p) { return (p[5] - p[3]) * (p[0] - p[2]); }

static double *rect_new(double xmin, double xmax, double ymin, double ymax) {
  double *p = (double *)ne_malloc(8 * sizeof(double));
  if (p) rect_set(p, xmin, xmax, ymin, ymax);
  return p;
}

// The bounds arrive by value, so callers may pass numbers read from the same rectangle. The
// extreme block needs no update because each corner keeps its index.
static void rect_update(Region *r, double xmin, double xmax, double ymin, double ymax) {
  rect_set(r->outer, xmin, xmax, ymin, ymax);
  r->area = rect_area(r->outer);
}

// Corner 1 is (xmin, ymin) and corner 3 is (xmax, ymax), so these two corners name all four
// extremes in the order xmin, xmax, ymax, ymin.
static void set_rect_ext(int32_t *ext) {
  ext[0] = 1;
  ext[1] = 3;
  ext[2] = 3;
  ext[3] = 1;
}

/* Surface-type regions (tag -1) at the front of the list: the rectangles the restrictions edit */
static int32_t rect_count(const RegionList *l) {
  // Counting stops at the first region with another tag or without an outer polygon. A surface
  // rectangle stored behind such a region would be missed by the restrictions, which is why new
  // ones are inserted at this count.
  int32_t n = 0;
  while (n < l->n && l->a[n].tag == HG_TAG_SURFACE && l->a[n].outer) n++;
  return n;
}

// The order of b is xmin, xmax, ymin, ymax. Every box test below reads it that way.
static void bbox_of(const double *pts, int32_t n, double *b) {
  polygon_bbox(pts, n, &b[0], &b[1], &b[2], &b[3]);
}

static double *copy_points(const double *pts, int32_t n) {
  double *p = (double *)ne_malloc((size_t)(2 * n) * sizeof(double));
  if (p) memcpy(p, pts, (size_t)(2 * n) * sizeof(double));
  return p;
}

/* ---- the result set ---- */

void hg_free_region_set(HgRegionSet *s) {
  // Each array is tested before it is indexed because sets can lack some of them: hg_free_regions,
  // for one, passes no hole extremes. Only the first n entries are visited, so a spare slot left
  // by a failed append is not looked at.
  for (int32_t i = 0; i < s->n; i++) {
    if (s->polys) ne_free(s->polys[i]);
    if (s->ext) ne_free(s->ext[i]);
    int32_t nh = s->hole_n ? s->hole_n[i] : 0;
    for (int32_t h = 0; h < nh; h++) {
      if (s->holes && s->holes[i]) ne_free(s->holes[i][h]);
      if (s->hole_ext && s->hole_ext[i]) ne_free(s->hole_ext[i][h]);
    }
    if (s->holes) ne_free(s->holes[i]);
    if (s->hole_ext) ne_free(s->hole_ext[i]);
    if (s->hole_areas) ne_free(s->hole_areas[i]);
    if (s->hole_counts) ne_free(s->hole_counts[i]);
  }
  ne_free(s->polys);
  ne_free(s->ext);
  ne_free(s->areas);
  ne_free(s->counts);
  ne_free(s->holes);
  ne_free(s->hole_ext);
  ne_free(s->hole_areas);
  ne_free(s->hole_counts);
  ne_free(s->hole_n);
  memset(s, 0, sizeof *s);
}

// Lets a caller free the loose arrays handed out by the main routine. n must be the number
// returned with them; the initializer follows the field order of HgRegionSet, so a change there
// must be made here too.
void hg_free_regions(double **polys, int32_t **ext, double *areas, int32_t *counts,
                     double ***holes, double **hole_areas, int32_t **hole_counts,
                     int32_t *hole_n, int32_t n) {
  HgRegionSet s{polys, ext, areas, counts, holes, nullptr, hole_areas, hole_counts, hole_n, n};
  hg_free_region_set(&s);
}

// Adds exactly one element and zeroes it. When it fails, the old array stays where it was and
// remains owned by the set.
template <typename T>
static int32_t grow_array(T **pa, int32_t n) {
  T *a = (T *)ne_realloc(*pa, (size_t)(n + 1) * sizeof(T));
  if (!a) return 99;
  *pa = a;
  a[n] = T();
  return 0;
}

/* Appends a polygon and takes over what is given (its extreme block is computed); 99 when
   memory is short (what was given is freed). */
static int32_t set_append(HgRegionSet *s, double *pts, double area, int32_t count, double **holes,
                          double *hole_areas, int32_t *hole_counts, int32_t nholes) {
  // s->n is raised only after all eight arrays have grown. If one of them fails, those before it
  // keep an unused zero slot at n, and the set still describes its earlier polygons correctly.
  int32_t *ext = (int32_t *)ne_malloc(4 * sizeof(int32_t));
  int32_t n = s->n;
  if (!ext || grow_array(&s->polys, n) || grow_array(&s->ext, n) || grow_array(&s->areas, n) ||
      grow_array(&s->counts, n) || grow_array(&s->holes, n) || grow_array(&s->hole_areas, n) ||
      grow_array(&s->hole_counts, n) || grow_array(&s->hole_n, n)) {
    ne_free(ext);
    ne_free(pts);
    for (int32_t h = 0; h < nholes; h++) ne_free(holes[h]);
    ne_free(holes);
    ne_free(hole_areas);
    ne_free(hole_counts);
    return 99;
  }
  polygon_extreme_vertices(pts, count, ext);
  s->polys[n] = pts;
  s->ext[n] = ext;
  s->areas[n] = area;
  s->counts[n] = count;
  s->holes[n] = holes;
  s->hole_areas[n] = hole_areas;
  s->hole_counts[n] = hole_counts;
  s->hole_n[n] = nholes;
  s->n = n + 1;
  return 0;
}

/* ---- the combination ---- */

/* vullc over the list; the result polygons are appended to *pRes, and where vullc's band
   closed to *pBandEnd when it is not null. 0; 2 when vullc fails; 99 when memory is short. */
static int32_t combine(const RegionList *l, int32_t bound, int32_t sweep, double range,
                       HgRegionSet *pRes, int32_t *pAdded, double *pBandEnd = nullptr) {
  int32_t n = l->n;
  *pAdded = 0;
  VullcInput in;
  if (vullc_input_alloc(&in, n, 0) != 0) return 99;
  // The input receives the list's own pointers, not copies. The list goes on owning the polygons
  // and its owner frees them after the union.
  for (int32_t i = 0; i < n; i++) {
    in.polys[i] = l->a[i].outer;
    in.areas[i] = l->a[i].area;
    in.counts[i] = l->a[i].count;
    in.holes[i] = l->a[i].holes;
    in.hole_areas[i] = l->a[i].hole_areas;
    in.hole_counts[i] = l->a[i].hole_counts;
    in.hole_n[i] = l->a[i].nholes;
  }
  VullcOutput out;
  int32_t rc = 0;
  if (vullc_union(&in, bound, sweep, range, &out) != 0) {
    rc = 2;
  } else {
    // Written only when the union succeeds, so the caller's start value survives a failure and
    // must stand for "did not close".
    if (pBandEnd) *pBandEnd = out.band_end;
    for (int32_t i = 0; i < out.n && rc == 0; i++) {
      /* set_append takes the polygon and its holes over, also when it fails */
      rc = set_append(pRes, out.polys[i], out.areas ? out.areas[i] : 0.0, out.counts[i],
                      out.holes ? out.holes[i] : nullptr,
                      out.hole_areas ? out.hole_areas[i] : nullptr,
                      out.hole_counts ? out.hole_counts[i] : nullptr,
                      out.hole_n ? out.hole_n[i] : 0);
      // Whatever was handed over is cleared in the output before vullc_output_free runs, otherwise
      // it would be freed twice. After a failed append the loop ends and the polygons not yet
      // moved are released with the output.
      out.polys[i] = nullptr;
      if (out.holes) out.holes[i] = nullptr;
      if (out.hole_areas) out.hole_areas[i] = nullptr;
      if (out.hole_counts) out.hole_counts[i] = nullptr;
      if (out.hole_n) out.hole_n[i] = 0;
      if (rc == 0) (*pAdded)++;
    }
    vullc_output_free(&out);
  }
  vullc_input_free(&in);
  return rc;
}

/* ---- the call's context ---- */

typedef struct Call {
  PlacementRec *st;
  const PlazCandidateRec *cand;
  const StencilRec *sr;
  // slot is the candidate's entry number in the placement record and s its stencil. With sweep 1
  // the x limit is applied and the result's largest x recorded; with sweep 2 the smallest x is
  // recorded and the union may be made band by band.
  int32_t s, slot, flip, sweep, use_window;
  double angle, scale, x_limit;
  // The candidate's extremes at its flip and angle, and its reference point. A position is where
  // the reference point lies, so xmax_c - ref_x is how far the candidate reaches to the right of
  // its position.
  double xmin_c, xmax_c, ymin_c, ymax_c, ref_x, ref_y;
  // lo and hi bound the position, ext_lo and ext_hi the stretch the outline can cover. With lo =
  // 100 and a candidate reaching 20 to the left of its reference point, ext_lo is 80. Values of
  // about 1e99 mean an open side.
  double lo, hi, ext_lo, ext_hi;
  // The surface width, and the y of the fold: half the width for layer types 1 and 2, otherwise 0.
  double W, fold_y;
  int32_t pair_mode, fold_info;
  HgRunValues rv;
  // The call count of this call, written into every error entry so that entries can be matched to
  // calls.
  int32_t pz;
  int32_t failed;
  char msg[512];
} Call;

// Only marks the failure; the caller reports it later. A second failure before the report replaces
// the text, so the last restriction to fail is the one named.
static void restriction_fails(Call *c, const char *zText) {
  snprintf(c->msg, sizeof c->msg, "%s", zText);
  c->failed = 1;
}

// Stencil numbers start at 1 while the messages count from 0, hence s - 1. The returned 1 is used
// directly as the routine's result.
static int32_t report_restriction(Call *c) {
  error_details_begin(97, 1);
  error_details_add_int(c->s - 1);
  error_details_add_string(c->msg);
  report_error_details(kRestrictionName, dl, c->pz, error_details_get());
  return 1;
}

/* x limit: 2 when the stencil cannot stay left of it, else 0 */
static int32_t restrict_x_limit(Call *c, RegionList *l) {
  int32_t nr = rect_count(l);
  if (nr == 0) return 0;
  // The rightmost position at which the candidate still ends at the limit: with a limit of 500 and
  // a reach of 30 to the right, X is 470. The rectangles then end at 470.01; the extra 0.01 keeps
  // a rectangle that starts exactly at X from shrinking to no width.
  double X = c->x_limit - (c->xmax_c - c->ref_x);
  double xlo = 1e99, xhi = -1e99;
  for (int32_t i = 0; i < nr; i++) {
    xlo = fmin(xlo, rx_min(l->a[i].outer));
    xhi = fmax(xhi, rx_max(l->a[i].outer));
  }
  if (X < xlo) return 2;
  if (X < xhi)
    for (int32_t i = 0; i < nr; i++) {
      double *p = l->a[i].outer;
      rect_update(&l->a[i], rx_min(p), X + 0.01, ry_min(p), ry_max(p));
    }
  return 0;
}

// With layer type 1, a candidate of role 1 loses half the surface width from the top of the first
// rectangle: at width 160 a y range of 10 .. 150 becomes 10 .. 70. With layer type 2 the second
// rectangle is dropped instead.
static void restrict_folded_surface(Call *c, RegionList *l) {
  if (rect_count(l) == 0) return;
  if (layer_type == 1 && c->pair_mode == 1) {
    double *p = l->a[0].outer;
    rect_update(&l->a[0], rx_min(p), rx_max(p), ry_min(p), ry_max(p) - c->W * 0.5);
  } else if (layer_type == 2 && c->pair_mode == 1 && rect_count(l) >= 2) {
    list_remove(l, 1);
  }
  const double *p = l->a[0].outer;
  // Equal values pass, since one line of positions still remains. The failure is only noted here,
  // and the list stays usable for the restrictions that follow.
  if (ry_max(p) < ry_min(p)) {
    char z[256];
    snprintf(z, sizeof z,
             "Piece %d with allowed rotation angle %.0f does not fit onto the folded surface of "
             "width %.2f.",
             c->s - 1, c->angle * 180.0 / M_PI, c->W * 0.5);
    restriction_fails(c, z);
  }
}

/* 99 when memory is short */
static int32_t restrict_fixed_positions(Call *c, RegionList *l, double ymin_a, double ymax_a) {
  const StencilRec *sr = c->sr;
  if (sr->fixed_position_count <= 0 || !sr->fixed_positions || rect_count(l) == 0) return 0;
  int32_t bAny = 0;
  for (int32_t i = 0; i < sr->fixed_position_count; i++)
    bAny |= sr->fixed_positions[i].kind == FIXED_KIND_BAND ||
            sr->fixed_positions[i].kind == FIXED_KIND_STRIPE;
  if (!bAny) return 0;
  // The strips are collected in a list of their own, so that first, which points into l, stays
  // valid throughout the loop.
  RegionList strips{};
  const double *first = l->a[0].outer;
  for (int32_t i = 0; i < sr->fixed_position_count; i++) {
    const StencilFixedPosition *f = &sr->fixed_positions[i];
    // A band holds for every angle and flip. A stripe holds only for the flip it names and an
    // angle within 1e-6 of the candidate's.
    int32_t bUse = f->kind == FIXED_KIND_BAND ||
                   (f->kind == FIXED_KIND_STRIPE && fabs(f->angle - c->angle) < 1e-6 &&
                    f->flip == c->flip);
    if (!bUse) continue;
    // py and ny bound the outline, so the candidate's reach above and below its reference point is
    // taken off. With ny 20, py 60 and a reach of 10 down and 15 up, the positions are 30 .. 45,
    // cut further to the first rectangle.
    double ymax = fmin(ry_max(first), f->py - (ymax_a - c->ref_y));
    double ymin = fmax(ry_min(first), f->ny - (ymin_a - c->ref_y));
    // A band exactly as high as the piece leaves a single y, and rounding may even swap the two
    // ends by a hair. Both cases are widened to about one unit: 40 .. 40 becomes 39.5 .. 40.5.
    // This must happen before the next test, which would drop a swapped pair.
    if (fabs(ymin - ymax) < 0.001) {
      ymin -= 0.5;
      ymax += 0.5;
    }
    if (ymin > ymax) continue;
    Region *r = list_add(&strips, HG_TAG_SURFACE);
    double *pts = r ? rect_new(rx_min(first), rx_max(first), ymin, ymax) : nullptr;
    if (!pts) {
      list_free(&strips);
      return 99;
    }
    r->outer = pts;
    r->count = 4;
    r->area = rect_area(pts);
    set_rect_ext(r->ext);
  }
  if (strips.n == 0) {
    char z[256];
    snprintf(z, sizeof z,
             "Piece %d with allowed flip value %d and allowed rotation angle %.0f does not fit "
             "onto the surface after applying the fixed position constraint.",
             c->s - 1, c->flip, c->angle * 180.0 / M_PI);
    restriction_fails(c, z);
    return 0;
  }
  int32_t nr = rect_count(l);
  // The old surface rectangles are freed and the gap closed before room is reserved. If the
  // reservation fails, the list is already consistent and the caller can free it.
  for (int32_t i = 0; i < nr; i++) region_free(&l->a[i]);
  memmove(l->a, l->a + nr, (size_t)(l->n - nr) * sizeof *l->a);
  l->n -= nr;
  if (list_reserve(l, l->n + strips.n) != 0) {
    list_free(&strips);
    return 99;
  }
  // Read only after list_reserve, which may have moved the array. The strips go to the front
  // because rect_count looks for surface rectangles there.
  Region *a = l->a;
  memmove(a + strips.n, a, (size_t)l->n * sizeof *a);
  memcpy(a, strips.a, (size_t)strips.n * sizeof *a);
  l->n += strips.n;
  // Only the strip array is freed; its polygons now belong to l. Calling list_free here would free
  // them under the new owner.
  ne_free(strips.a);
  return 0;
}

static int32_t strip_flag(const StencilRec *sr) {
  for (int32_t i = 0; i < sr->strip_count; i++)
    if (sr->strips && sr->strips[i] && sr->strips[i]->middle == 0) return 1;
  return 0;
}

/* 99 when memory is short */
static int32_t restrict_fold(Call *c, RegionList *l, double ymin_a, double ymax_a) {
  // Handles two opposite demands for a candidate of role 0. Classes 1 and 2 must lie on the fold,
  // which replaces the y range of each rectangle. Class 3, or a strip whose middle is 0, must stay
  // off the fold, which splits a rectangle in two.
  int32_t bStrip = strip_flag(c->sr);
  int32_t fi = c->fold_info;
  if (c->pair_mode != 0) return 0;
  if (!((layer_type == 1 && fi >= 1 && fi <= 3) || bStrip)) return 0;
  // The candidate's reach below and above its position, taken from the allowance extremes. A
  // position y covers y + dmin .. y + dmax.
  double dmin = ymin_a - c->ref_y, dmax = ymax_a - c->ref_y, fy = c->fold_y;
  int32_t nr = rect_count(l);
  if (!bStrip && (fi == 1 || fi == 2)) {
    int32_t bValid = 0;
    for (int32_t i = 0; i < nr; i++) {
      double *p = l->a[i].outer;
      // The positions at which the outline touches or crosses the fold. With the fold at 80, dmin
      // = -10 and dmax = 15 they are 65 .. 90; class 2 gets 0.5 more at each end.
      double ymin = fy - dmax, ymax = fy - dmin;
      if (fi == 2) {
        ymin -= 0.5;
        ymax += 0.5;
      }
      rect_update(&l->a[i], rx_min(p), rx_max(p), ymin, ymax);
      bValid |= ymin <= ymax;
    }
    if (!bValid) {
      char z[128];
      snprintf(z, sizeof z, "Piece %d does not fit onto the fold.", c->s - 1);
      restriction_fails(c, z);
    }
  } else if (fi == 3 || bStrip) {
    int32_t bValid = 0;
    for (int32_t i = 0; i < nr; i++) {
      double *p = l->a[i].outer;
      double xmin = rx_min(p), xmax = rx_max(p), ymin = ry_min(p), ymax = ry_max(p);
      // A rectangle is left whole when its highest position still ends at or below the fold, or
      // its lowest starts at or above it. For layer types other than 1 and 2 the fold lies at 0,
      // so a rectangle whose outlines stay at y >= 0 is not split.
      if (!(fy < dmax + ymax && ymin + dmin < fy)) {
        bValid |= ymin <= ymax;
        continue;
      }
      // The part above the fold becomes a new rectangle, and the old one keeps the part below.
      // With the fold at 80, a reach of -10 .. 15 and positions 10 .. 150, the parts are 90 .. 150
      // and 10 .. 65.
      double *pts = rect_new(xmin, xmax, fy - dmin, ymax);
      if (!pts) return 99;
      /* the new rectangle goes behind the surface rectangles, before the other regions */
      int32_t at = rect_count(l);
      Region *r = list_add(l, HG_TAG_SURFACE);
      if (!r) {
        ne_free(pts);
        return 99;
      }
      // list_add put the empty region at the very end, so it is lifted out, the others move up by
      // one, and it is dropped in at the end of the surface block. That index is at least nr, so
      // the running loop neither visits it nor loses its place.
      Region sNew = *r;
      memmove(&l->a[at + 1], &l->a[at], (size_t)(l->n - 1 - at) * sizeof *l->a);
      l->a[at] = sNew;
      l->a[at].outer = pts;
      l->a[at].count = 4;
      l->a[at].area = rect_area(pts);
      set_rect_ext(l->a[at].ext);
      rect_update(&l->a[i], xmin, xmax, ymin, fy - dmax);
      bValid |= (fy - dmin <= ymax) || (ymin <= fy - dmax);
    }
    if (!bValid) {
      char z[128];
      snprintf(z, sizeof z, "Piece %d does not fit if the fold is not allowed to be used.",
               c->s - 1);
      restriction_fails(c, z);
    }
  }
  return 0;
}

// Narrows the rectangles so that stencils sharing a strip with the candidate still find room when
// the strips are aligned. The margins start at 0 and only grow to the largest demand of any
// partner, so this restriction does not widen a rectangle.
static void restrict_common_strips(Call *c, RegionList *l) {
  const StencilRec *sr = c->sr;
  if (sr->strip_count <= 0 || !sr->strips) return;
  double low = 0.0, high = 0.0, left = 0.0;
  for (int32_t k = 0; k < sr->strip_count; k++) {
    const StencilStrip *r = sr->strips[k];
    if (!r) continue;
    for (int32_t i = 0; i < r->partner_count; i++) {
      int32_t p = r->partners[i];
      if (p < 1 || p > stencil_count || !r->partner_rec) continue;
      // partner_rec gives the index of the matching strip within the partner's own strip list.
      // Partners or strips outside their tables are passed over without an error.
      const StencilRec *pr = &stencil_table[p];
      int32_t ri = r->partner_rec[i];
      if (ri < 0 || ri >= pr->strip_count || !pr->strips || !pr->strips[ri]) continue;
      const StencilStrip *rp = pr->strips[ri];
      double xmin_s = sr->ext_xmin[0], ymin_s = sr->ext_ymin[0], ymax_s = sr->ext_ymax[0];
      double xmin_p = pr->ext_xmin[0], ymin_p = pr->ext_ymin[0], ymax_p = pr->ext_ymax[0];
      // Only a partner whose strip lies farther from its left edge than the candidate's needs
      // room. At distances of 30 and 12 with a strip width of 2, the left margin is 30 - 12 + 0.01
      // - 2 = 16.01.
      if (r->dirs & STRIP_VERTICAL)
        left = fmax(left, (rp->x - xmin_p) - (r->x - xmin_s) + 0.01 - r->width_v);
      if (r->dirs & STRIP_HORIZONTAL) {
        // A and B are the candidate's distances from the strip down to its lowest and up to its
        // highest point, A2 and B2 the partner's. Mirror 0 compares like with like, 2 swaps the
        // partner's sides, and 1 allows either and takes the smaller demand. With A 10, B 20, A2
        // 25, B2 5 and width 1, mirror 0 asks for 14.01 below and nothing above.
        double A = r->y - ymin_s, B = ymax_s - r->y, A2 = rp->y - ymin_p, B2 = ymax_p - rp->y;
        double cc = 0.01 - r->width_h, lc, hc;
        if (r->mirror == 0) {
          lc = A2 - A + cc;
          hc = B2 - B + cc;
        } else if (r->mirror == 1) {
          lc = fmin(A2 - A, B2 - A) + cc;
          hc = fmin(B2 - B, A2 - B) + cc;
        } else if (r->mirror == 2) {
          lc = B2 - A + cc;
          hc = A2 - B + cc;
        } else {
          continue;
        }
        low = fmax(low, lc);
        high = fmax(high, hc);
      }
    }
  }
  int32_t nr = rect_count(l), bValid = 0;
  for (int32_t i = 0; i < nr; i++) {
    double *p = l->a[i].outer;
    double ymin = ry_min(p) + low, ymax = ry_max(p) - high;
    rect_update(&l->a[i], rx_min(p) + left, rx_max(p), ymin, ymax);
    // One usable rectangle is enough. A list without any surface rectangle also ends up as a
    // failure here, since bValid starts at 0.
    bValid |= ymin <= ymax;
  }
  if (!bValid) {
    char z[160];
    snprintf(z, sizeof z,
             "Piece %d does not fit onto surface because of common strip constraint.", c->s - 1);
    restriction_fails(c, z);
  }
}

/* The splice bands as one region; 99 when memory is short. */
static int32_t add_splice_bands(Call *c, RegionList *l) {
  // A maximum splice length of 0 means there are no splice bands. Failures of the calculation
  // other than short memory are treated the same way, so the candidate is then placed without
  // them.
  if (g_splice_max_length == 0.0) return 0;
  SpliceRegion *a = nullptr;
  int32_t n = 0;
  int32_t rc = splice_marks_calc_illegal_regions(c->xmin_c, c->xmax_c, g_splice_max_distance,
                                                 g_splice_max_length, &a, &n);
  if (rc == 99) return 99;
  if (rc != 0 || n == 0) {
    ne_free(a);
    return 0;
  }
  // The bands are worked out for the candidate's left edge, so off moves them to its reference
  // point. In y they span each position at which the outline can touch the surface: with width 160
  // and a reach of -10 .. 15 that is -15 .. 170.
  double off = c->ref_x - c->xmin_c;
  double y0 = 0.0 - c->ymax_c + c->ref_y, y1 = c->W - c->ymin_c + c->ref_y;
  Region *r = list_add(l, HG_TAG_SPLICE);
  if (!r) {
    ne_free(a);
    return 99;
  }
  for (int32_t k = 0; k < n; k++) {
    double *pts = rect_new(a[k].lo + off, a[k].hi + off, y0, y1);
    // A failed region_add_hole has already freed pts, so only the band array is left to release.
    // The half-filled region stays in l and goes with it.
    if (!pts || region_add_hole(r, pts, 4) != 0) {
      ne_free(a);
      return 99;
    }
  }
  ne_free(a);
  return 0;
}

/* ---- the placed stencils ---- */

typedef struct Pocket {
  // An area inside a placed entry's hodograph where the candidate could fit. The array owns the
  // points until the main routine's exit, and add_pockets may replace them by a clipped polygon.
  double *pts;
  double area;
  int32_t count;
  int32_t slot;
} Pocket;

// Takes the points over in any case and frees them when the array cannot grow, so the caller must
// not free them again.
static int32_t pocket_add(Pocket **pa, int32_t *pn, double *pts, int32_t count, int32_t slot) {
  Pocket *a = (Pocket *)ne_realloc(*pa, (size_t)(*pn + 1) * sizeof *a);
  if (!a) {
    ne_free(pts);
    return 99;
  }
  *pa = a;
  double area = 0.0;
  polygon_signed_area(pts, count, &area);
  a[*pn] = Pocket{pts, area, count, slot};
  (*pn)++;
  return 0;
}

/* Moves the entries of a pair output into the lists: each entry's first polygon becomes the
   hole of a region tagged tag, its further polygons pockets. Relative entries are moved to the
   slot's place (mirrored entries to its mirror image about the middle of the band). */
static int32_t take_pair_entries(Call *c, HodoOutput *o, int32_t j, RegionList *l,
                                 Pocket **pPockets, int32_t *pnPockets) {
  for (int32_t e = 0; e < o->n; e++) {
    if (o->npolys[e] < 1) continue;
    double dx = 0.0, dy = 0.0;
    int32_t bRel = o->relative && o->relative[e];
    if (bRel) {
      int32_t sb = c->st->stencil[j];
      double bx = stencil_table[sb].ref_x, by = stencil_table[sb].ref_y;
      double px = c->st->position[2 * j], py = c->st->position[2 * j + 1];
      // Relative hodographs are drawn for the partner at its stencil's reference point, so the
      // shift is position minus reference. For a mirrored entry the position is reflected in the
      // surface width first: with width 160, y 50 and reference 10, dy is 160 - 50 - 10 = 100
      // instead of 40.
      dx = px - bx;
      dy = (o->mirrored && o->mirrored[e]) ? c->W - py - by : py - by;
    }
    Region *r = list_add(l, j);
    if (!r) return 99;
    for (int32_t i = 0; i < o->npolys[e]; i++) {
      double *pts = o->polys[e][i];
      int32_t n = o->counts[e][i];
      // Cleared before the points are passed on, because both receivers free them on failure and
      // hodo_output_free runs over the same entry afterwards.
      o->polys[e][i] = nullptr;
      if (bRel) translate_polygon(pts, n, dx, dy);
      int32_t rc = i == 0 ? region_add_hole(r, pts, n) : pocket_add(pPockets, pnPockets, pts, n, j);
      if (rc != 0) return 99;
    }
  }
  return 0;
}

/* ---- pockets ---- */

static int32_t slot_linked(const PlacementRec *st, int32_t slot, int32_t tag) {
  // host_list holds pairs of ints per entry, and only the first of each pair is an entry number.
  // Missing lists count as "not linked".
  if (!st->host_list || !st->host_count || !st->host_list[slot]) return 0;
  for (int32_t i = 0; i < st->host_count[slot]; i++)
    if (st->host_list[slot][2 * i] == tag) return 1;
  return 0;
}

/* 0; 1 when a pocket combination fails; 99 when memory is short */
static int32_t add_pockets(Call *c, RegionList *l, Pocket *pk, int32_t nk, double range,
                           HgRegionSet *pRes) {
  // Each pocket gets a small union of its own: the pocket clipped to the surface as the one
  // positive region, minus the window's outside and the hodographs of other entries that overlap
  // it. What remains is appended to the main result.
  for (int32_t k = 0; k < nk; k++) {
    Pocket *p = &pk[k];
    int32_t bInside = 0;
    for (int32_t i = 0; i < l->n; i++) {
      const Region *r = &l->a[i];
      if ((r->tag != HG_TAG_SURFACE && r->tag != HG_TAG_STORED) || !r->outer) continue;
      int32_t rel = 0, nOut = 0, *counts = nullptr;
      double **polys = nullptr, *areas = nullptr;
      if (npolygon_udi(p->pts, 0, p->area, p->count, r->outer, 0, r->area, r->count, &rel, 0, 0,
                       &polys, nullptr, &areas, &counts, &nOut, 0, BOOLEAN_INTERSECTION) != 0)
        continue;
      if ((rel == POLYGON_RELATION_CROSSING || rel == POLYGON_RELATION_A_IN_B) && nOut >= 1) {
        // The old points are freed first because the pocket takes over the first polygon of the
        // intersection. Clearing polys[0] makes the clean-up loop below free only the others.
        ne_free(p->pts);
        p->pts = polys[0];
        p->count = counts[0];
        p->area = areas ? areas[0] : -1.0;
        polys[0] = nullptr;
        bInside = 1;
      }
      for (int32_t m = 0; m < nOut; m++) ne_free(polys[m]);
      ne_free(polys);
      ne_free(areas);
      ne_free(counts);
    }
    // A pocket that meets no surface or stored region has no position on the surface and is
    // skipped.
    if (!bInside) continue;
    double b[4];
    bbox_of(p->pts, p->count, b);
    // The comparison with 1e98 tells a real bound from the open value of 1e99, so an unbounded
    // side does not take part.
    if (c->use_window == 1 &&
        ((c->lo > -1e98 && b[1] <= c->lo) || (c->hi < 1e98 && b[0] > c->hi)))
      continue;
    RegionList sub{};
    Region *r0 = list_add(&sub, HG_TAG_SURFACE);
    if (!r0) return 99;
    // The sub-list only lends the pocket's points to the union, and the main routine frees them at
    // its exit. Being region 0, it is what the bound index 0 given to combine refers to.
    r0->outer = p->pts;
    r0->count = p->count;
    r0->area = p->area;
    r0->borrowed = 1;
    int32_t rc = 0;
    if (c->use_window == 1) {
      // The part left of the window is cut away as a hole, not by clipping the outline. The hole
      // overshoots the pocket by 10 so that its other sides do not fall on the pocket's edges: for
      // a pocket from x 95 and lo = 100 it runs from 85 to 100.
      if (c->lo > -1e98 && b[0] < c->lo) {
        Region *w = list_add(&sub, HG_TAG_WINDOW);
        double *pts = w ? rect_new(b[0] - 10.0, c->lo, b[2] - 10.0, b[3] + 10.0) : nullptr;
        rc = pts ? region_add_hole(w, pts, 4) : 99;
      }
      if (rc == 0 && c->hi < 1e98 && b[1] > c->hi) {
        Region *w = list_add(&sub, HG_TAG_WINDOW);
        double *pts = w ? rect_new(c->hi, b[1] + 10.0, b[2] - 10.0, b[3] + 10.0) : nullptr;
        rc = pts ? region_add_hole(w, pts, 4) : 99;
      }
    }
    for (int32_t i = 0; rc == 0 && i < l->n; i++) {
      const Region *r = &l->a[i];
      if (r->tag == HG_TAG_SURFACE || r->tag == HG_TAG_STORED) continue;
      // The hodograph of the pocket's own entry would cover the pocket completely, so it is left
      // out. The regions of entries linked to that one are left out too.
      if (r->tag == p->slot || (r->tag >= 1 && slot_linked(c->st, p->slot, r->tag))) continue;
      int32_t bMeets = 0;
      for (int32_t h = 0; h < r->nholes && !bMeets; h++) {
        double hb[4];
        bbox_of(r->holes[h], r->hole_counts[h], hb);
        // The comparisons are strict, so boxes that merely touch do not count. This spares the
        // union the many entries far from the pocket.
        bMeets = hb[0] < b[1] && b[0] < hb[1] && hb[2] < b[3] && b[2] < hb[3];
      }
      if (!bMeets) continue;
      Region *s = list_add(&sub, r->tag);
      if (!s) {
        rc = 99;
        break;
      }
      *s = *r;
      // The copy shares its hole arrays with the region in l. The mark must be set before anything
      // can free sub, or l would be left with freed polygons.
      s->borrowed = 1;
    }
    int32_t nAdded = 0;
    if (rc == 0) {
      rc = combine(&sub, 0, c->sweep, range, pRes, &nAdded);
      if (rc == 2) rc = 1;
    }
    // Frees the window rectangles, which sub does own, and merely forgets the pocket and the
    // borrowed regions.
    list_free(&sub);
    if (rc != 0) return rc;
  }
  return 0;
}

/* ---- proximity ---- */

typedef struct WorkPoly {
  double *pts;
  double area;
  int32_t count;
  // The index of the result polygon this piece was cut from. Clipping can split one polygon into
  // several pieces, and each finds its holes again through this index.
  int32_t origin;
} WorkPoly;

static void work_free(WorkPoly *w, int32_t n) {
  for (int32_t i = 0; i < n; i++) ne_free(w[i].pts);
  ne_free(w);
}

/* One attempt at factor g: the work set (possibly empty) in *pw, *pn; 99 when memory short. */
static int32_t proximity_attempt(Call *c, const HgRegionSet *res, double g, WorkPoly **pw,
                                 int32_t *pn) {
  const StencilRec *sr = c->sr;
  // At least one element is requested, so an empty result does not look like short memory.
  WorkPoly *w = (WorkPoly *)ne_calloc((size_t)(res->n > 0 ? res->n : 1), sizeof *w);
  if (!w) return 99;
  int32_t n = 0;
  for (int32_t i = 0; i < res->n; i++) {
    double *pts = copy_points(res->polys[i], res->counts[i]);
    if (!pts) {
      work_free(w, n);
      return 99;
    }
    w[n++] = WorkPoly{pts, res->areas[i], res->counts[i], i};
  }
  // Stands in for distances of 0. A zero would stay zero however much g grows, so from the second
  // attempt on it becomes 2.5 percent of the largest stencil extent, for example 10 at an extent
  // of 400, and the box can open.
  double small = g <= 1.0 ? 0.001 : 0.025 * c->rv.max_stencil_extent;
  for (int32_t m = 0; m < sr->proximity_count; m++) {
    int32_t ps = sr->proximity_a[m];
    if (ps < 1 || ps > c->st->stencil_count || !c->st->stencil_entries ||
        !c->st->stencil_entry_counts || c->st->stencil_entry_counts[ps] < 1)
      continue;
    // Only the first entry of the partner stencil is used. While that entry is not placed, the
    // constraint has no effect.
    int32_t pslot = c->st->stencil_entries[ps][0];
    if (pslot < 1 || pslot > c->st->count || !c->st->placed[pslot]) continue;
    double gx = sr->proximity_b[2 * m], gy = sr->proximity_b[2 * m + 1];
    double cx = sr->proximity_c[2 * m], cy = sr->proximity_c[2 * m + 1];
    if (gx == 0.0) gx = small;
    if (gy == 0.0) gy = small;
    if (cx == 0.0) cx = small;
    if (cy == 0.0) cy = small;
    double pb[4];
    placed_entry_box(c->st, pslot, pb);
    double pcx = (pb[0] + pb[1]) / 2, pcy = (pb[2] + pb[3]) / 2;
    double ccx = (c->xmin_c + c->xmax_c) / 2, ccy = (c->ymin_c + c->ymax_c) / 2;
    // Positions at which the two boxes just touch on each side. With the partner at x 100 .. 150
    // and the candidate reaching from -20 to 30 around a reference at 0, right is 170 and left is
    // 70; a gap of 5 at g = 1 makes that 65 .. 175.
    double right = c->ref_x - c->xmin_c + pb[1], left = c->ref_x - c->xmax_c + pb[0];
    double lower = c->ref_y - c->ymax_c + pb[2], upper = c->ref_y - c->ymin_c + pb[3];
    if (gx < 9e19) {
      right += gx * g;
      left -= gx * g;
    }
    if (gy < 9e19) {
      lower -= gy * g;
      upper += gy * g;
    }
    // The centre distance can only tighten the box. In the same example the centres are 125 and 5,
    // so a distance of 10 allows 110 .. 130.
    if (cx < 9e19) {
      right = fmin(right, c->ref_x - ccx + pcx + cx * g);
      left = fmax(left, c->ref_x - ccx + pcx - cx * g);
    }
    if (cy < 9e19) {
      lower = fmax(lower, c->ref_y - ccy + pcy - cy * g);
      upper = fmin(upper, c->ref_y - ccy + pcy + cy * g);
    }
    double box[8];
    rect_set(box, left, right, lower, upper);
    // Pieces appended during this round were cut by this very box, so the loop stops before them.
    // A removal shifts everything down, hence both n and nNow drop and i stays where it is.
    int32_t nNow = n;
    for (int32_t i = 0; i < nNow;) {
      double b[4];
      bbox_of(w[i].pts, w[i].count, b);
      if (right <= b[0] || b[1] <= left || b[3] <= lower || upper <= b[2]) {
        ne_free(w[i].pts);
        memmove(&w[i], &w[i + 1], (size_t)(n - i - 1) * sizeof *w);
        n--;
        nNow--;
        continue;
      }
      // Only a polygon that sticks out of the box is clipped; one lying fully inside is kept as it
      // is, without a set operation.
      if (b[0] < left || right < b[1] || upper < b[3] || b[2] < lower) {
        int32_t rel = 0, nOut = 0, *counts = nullptr;
        double **polys = nullptr, *areas = nullptr;
        int32_t rc = npolygon_udi(w[i].pts, 0, w[i].area, w[i].count, box, 0, rect_area(box), 4,
                                  &rel, 0, 0, &polys, nullptr, &areas, &counts, &nOut, 0,
                                  BOOLEAN_INTERSECTION);
        if (rc == 0 && rel != POLYGON_RELATION_DISJOINT && nOut >= 1) {
          // The array grows before the old polygon is touched. On failure w is therefore still
          // complete and can be freed together with the new polygons.
          WorkPoly *w2 = (WorkPoly *)ne_realloc(w, (size_t)(n + nOut) * sizeof *w);
          if (!w2) {
            for (int32_t q = 0; q < nOut; q++) ne_free(polys[q]);
            ne_free(polys);
            ne_free(areas);
            ne_free(counts);
            work_free(w, n);
            return 99;
          }
          w = w2;
          ne_free(w[i].pts);
          w[i].pts = polys[0];
          w[i].count = counts[0];
          w[i].area = areas ? areas[0] : -1.0;
          for (int32_t q = 1; q < nOut; q++)
            w[n++] = WorkPoly{polys[q], areas ? areas[q] : -1.0, counts[q], w[i].origin};
        } else {
          for (int32_t q = 0; q < nOut; q++) ne_free(polys[q]);
        }
        ne_free(polys);
        ne_free(areas);
        ne_free(counts);
      }
      i++;
    }
  }
  *pw = w;
  *pn = n;
  return 0;
}

/* The result cut down to the proximity boxes; 99 when memory is short. */
static int32_t restrict_proximity(Call *c, HgRegionSet *res) {
  // Cuts the result to the boxes, widening them by 10 percent per round until something remains.
  // It must be entered with a non-empty result, as the caller checks, because otherwise no round
  // could succeed and the loop would run to its limit.
  double g = 1.0;
  int32_t t = 0;
  for (;;) {
    WorkPoly *w = nullptr;
    int32_t n = 0;
    if (proximity_attempt(c, res, g, &w, &n) != 0) return 99;
    if (n == 0) {
      ne_free(w);
      g *= 1.1;
      t++;
      if (t > 1000) {
        // After the last round the result is left as it was, without the proximity limits, and the
        // routine still returns 0. Only the error entry tells of it.
        append_error_entry(kOwnName, dl, c->pz,
                           "Kein Proximity Hodograph zu ermitteln (Sicherheitsabbruch)");
        break;
      }
      continue;
    }
    HgRegionSet sNew{};
    int32_t rc = 0;
    for (int32_t i = 0; i < n && rc == 0; i++) {
      int32_t o = w[i].origin, nh = res->hole_n[o], nKept = 0;
      // Holes are copied, not moved, because several pieces may come from the same polygon and the
      // old result is freed afterwards. A hole is copied whole when its relation code to the piece
      // is 0 or 1.
      double **holes = nh ? (double **)ne_calloc((size_t)nh, sizeof *holes) : nullptr;
      double *ha = nh ? (double *)ne_calloc((size_t)nh, sizeof *ha) : nullptr;
      int32_t *hc = nh ? (int32_t *)ne_calloc((size_t)nh, sizeof *hc) : nullptr;
      if (nh && (!holes || !ha || !hc)) rc = 99;
      for (int32_t h = 0; rc == 0 && h < nh; h++) {
        int32_t rel = 2, touch = 0;
        double harea = res->hole_areas && res->hole_areas[o] ? res->hole_areas[o][h] : -1.0;
        if (polygon_relation_by_area(res->holes[o][h], harea, nullptr, nullptr,
                                     res->hole_counts[o][h], w[i].pts, w[i].area, nullptr,
                                     w[i].count, 0, 0, &rel, &touch) == 99) {
          rc = 99;
          break;
        }
        if (rel != 0 && rel != 1) continue;
        double *pts = copy_points(res->holes[o][h], res->hole_counts[o][h]);
        if (!pts) {
          rc = 99;
          break;
        }
        holes[nKept] = pts;
        ha[nKept] = harea;
        hc[nKept] = res->hole_counts[o][h];
        nKept++;
      }
      if (rc != 0) {
        for (int32_t h = 0; h < nKept; h++) ne_free(holes[h]);
        ne_free(holes);
        ne_free(ha);
        ne_free(hc);
        break;
      }
      // A piece without holes carries null arrays, so the empty ones are released here.
      if (nKept == 0) {
        ne_free(holes);
        ne_free(ha);
        ne_free(hc);
        holes = nullptr;
        ha = nullptr;
        hc = nullptr;
      }
      double area = w[i].area;
      // Clipped pieces may carry the area -1.0, so it is measured before it enters the result.
      if (area <= 0.0) polygon_signed_area(w[i].pts, w[i].count, &area);
      rc = set_append(&sNew, w[i].pts, area, w[i].count, holes, ha, hc, nKept);
      // set_append owns the points and holes now, even if it failed. Without this line work_free
      // would free the points a second time.
      w[i].pts = nullptr;
    }
    work_free(w, n);
    if (rc != 0) {
      hg_free_region_set(&sNew);
      return 99;
    }
    hg_free_region_set(res);
    *res = sNew;
    break;
  }
  // Records by how much the boxes had to grow: two extra rounds give g = 1.21, so 0.21 is added to
  // the sum. The growth of a search that hit the limit is recorded as well.
  if (g != 1.0) {
    proximity_growth_sum += g - 1.0;
    proximity_growth_max = fmax(proximity_growth_max, g - 1.0);
  }
  return 0;
}

/* ---- the stored region ---- */

/* The stored set narrowed to the window and the fold cap, as regions of tag -4; 99 when
   memory is short. */
static int32_t take_stored(Call *c, HgRegionSet *st, RegionList *l) {
  int32_t bCapped = (layer_type == 1 || layer_type == 2) && c->pair_mode == 1;
  // The highest position at which the candidate's top still lies at or below the fold.
  double fold_cap = c->fold_y - (c->ymax_c - c->ref_y);
  for (int32_t i = 0; i < st->n; i++) {
    double *P = st->polys[i];
    if (!P) continue;
    double b[4];
    bbox_of(P, st->counts[i], b);
    // Without a window lo and hi are -1e99 and 1e99, so nothing is dropped on their account.
    int32_t bDrop = b[1] <= c->lo || b[0] >= c->hi || (bCapped && fold_cap < b[2]);
    int32_t bClip = 0;
    // The box starts one unit larger than the polygon on every side. Only sides pulled in to a
    // real limit cut anything, and the others do not coincide with polygon edges.
    double box_x0 = b[0] - 1.0, box_x1 = b[1] + 1.0, box_y0 = b[2] - 1.0, box_y1 = b[3] + 1.0;
    if (!bDrop) {
      if (b[0] <= c->lo || b[1] >= c->hi) {
        if (b[0] < c->lo) box_x0 = c->lo;
        if (b[1] > c->hi) box_x1 = c->hi;
        bClip = 1;
      }
      if (bCapped && b[3] > fold_cap) {
        box_y1 = fmin(box_y1, fold_cap);
        bClip = 1;
      }
    }
    double *outer = nullptr;
    int32_t count = 0;
    double area = st->areas ? st->areas[i] : -1.0;
    if (!bDrop && bClip) {
      double box[8];
      rect_set(box, box_x0, box_x1, box_y0, box_y1);
      int32_t rel = 0, nOut = 0, *counts = nullptr;
      double **polys = nullptr, *areas = nullptr;
      if (npolygon_udi(P, 0, area, st->counts[i], box, 0, rect_area(box), 4, &rel, 0, 0, &polys,
                       nullptr, &areas, &counts, &nOut, 0, BOOLEAN_INTERSECTION) != 0 ||
          nOut == 0) {
        bDrop = 1;
      } else {
        outer = polys[0];
        count = counts[0];
        area = areas ? areas[0] : -1.0;
        int32_t rc = 0;
        // Further pieces are appended to the stored set. The outer loop reads st->n afresh each
        // round, so it reaches them later and turns each into a region of its own.
        for (int32_t m = 1; m < nOut; m++) {
          if (rc == 0) {
            double a = areas ? areas[m] : -1.0;
            rc = set_append(st, polys[m], a, counts[m], nullptr, nullptr, nullptr, 0);
          } else {
            ne_free(polys[m]);
          }
        }
        ne_free(polys);
        ne_free(areas);
        ne_free(counts);
        if (rc != 0) {
          ne_free(outer);
          return 99;
        }
        P = st->polys[i];
      }
    }
    if (bDrop) continue;
    Region *r = list_add(l, HG_TAG_STORED);
    if (!r) {
      ne_free(outer);
      return 99;
    }
    if (outer) {
      r->outer = outer;
      r->count = count;
    } else {
      // An uncut polygon changes owner and is cleared in the stored set, which the main routine
      // frees as a whole at its exit.
      r->outer = P;
      r->count = st->counts[i];
      st->polys[i] = nullptr;
    }
    if (area <= 0.0) polygon_signed_area(r->outer, r->count, &area);
    r->area = area;
    polygon_extreme_vertices(r->outer, r->count, r->ext);
    int32_t nh = st->hole_n ? st->hole_n[i] : 0;
    for (int32_t h = 0; h < nh; h++) {
      double *pts = st->holes[i][h];
      st->holes[i][h] = nullptr;
      if (region_add_hole(r, pts, st->hole_counts[i][h]) != 0) return 99;
    }
  }
  return 0;
}

/* ---- the placed entries against the candidate ---- */

/* The placed entries the candidate is tested against, in rising entry order, with room for
   what combine_by_band keeps per entry. */
typedef struct PlacedList {
  int32_t *entries;
  double *reach;          /* the smallest x of the entry's hodographs */
  int32_t *order;         /* the entries by rising reach */
  unsigned char *take;    /* 1: the entry's hodographs go into the union */
  int32_t n;
} PlacedList;

static void placed_list_free(PlacedList *p) {
  ne_free(p->entries);
  ne_free(p->reach);
  ne_free(p->order);
  ne_free(p->take);
  memset(p, 0, sizeof *p);
}

/* From the n listed entries (bListed), or entries 1 .. n: those placed, not contained in the
   stored set, not a partner half the candidate ignores, and, with a window but no list, near
   the window. 0; 99 when memory is short (nothing kept). */
static int32_t gather_placed(const Call *c, const int32_t *aNear, int32_t n, int32_t bListed,
                             double distance_max, const int32_t *contained, PlacedList *p) {
  const PlacementRec *st = c->st;
  // At least one slot is allocated, so that a null pointer means short memory and not an empty
  // list.
  size_t m = (size_t)(n > 0 ? n : 1);
  p->entries = (int32_t *)ne_malloc(m * sizeof *p->entries);
  p->reach = (double *)ne_malloc(m * sizeof *p->reach);
  p->order = (int32_t *)ne_malloc(m * sizeof *p->order);
  p->take = (unsigned char *)ne_malloc(m * sizeof *p->take);
  p->n = 0;
  if (!p->entries || !p->reach || !p->order || !p->take) {
    placed_list_free(p);
    return 99;
  }
  for (int32_t q = 0; q < n; q++) {
    // aNear holds entry numbers; without it the entries are simply numbered from 1.
    int32_t j = bListed ? aNear[q] : q + 1;
    if (!st->placed || !st->placed[j]) continue;
    // The stored region already accounts for these entries, so adding their hodographs again would
    // only repeat work.
    if (contained && contained[j]) continue;
    int32_t pm_j = st->dl_role ? st->dl_role[j] : 0;
    if ((layer_type == 1 || layer_type == 2) && pm_j == 2 && c->pair_mode == 1) continue;
    // A listed entry has already passed the index's box test. Here the window is widened by the
    // larger clearance, since an entry just outside it can still keep the candidate away.
    if (c->use_window == 1 && !bListed) {
      double b[4];
      placed_entry_box(st, j, b);
      if (!(b[1] >= c->ext_lo - distance_max && b[0] <= c->ext_hi + distance_max)) continue;
    }
    p->entries[p->n++] = j;
  }
  return 0;
}

/* The hodographs of the listed entries (those with take set, all when take is null) as regions
   of the lists, in the list's order. 0; 1 a failure (a failed pair is reported). */
static int32_t add_placed_entries(Call *c, const PlacedList *p, const unsigned char *take,
                                  RegionList *l, Pocket **pPockets, int32_t *pnPockets,
                                  HodoOutput *o) {
  const PlacementRec *st = c->st;
  for (int32_t i = 0; i < p->n; i++) {
    if (take && !take[i]) continue;
    int32_t j = p->entries[i];
    // The result lands in the one HodoOutput shared by the whole call. It is emptied after each
    // entry; when an error leaves the loop early, the main routine's exit releases what is left.
    int32_t rc = hg_bestimme_hodo_zweier_plaz_umrisse(st, c->slot, c->flip, c->angle, c->scale, j,
                                                      st->flip[j], st->angle[j],
                                                      c->rv.distance_x, c->rv.distance_y,
                                                      HODO_MODE_PLACED, o);
    if (rc != 0) {
      append_error_entry(kOwnName, dl, c->pz, kPairFailed);
      return 1;
    }
    rc = take_pair_entries(c, o, j, l, pPockets, pnPockets);
    hodo_output_free(o);
    if (rc != 0) return 1;
  }
  return 0;
}

/* What combine_by_band leaves to the caller */
enum {
  PLACED_PLAIN = 0,     /* nothing done: every entry goes into one union */
  PLACED_COMBINED = 1,  /* the union is in the result */
  PLACED_EMPTY = 2,     /* the union failed or left nothing */
  PLACED_FAILED = 3     /* a failure (a failed pair is reported) */
};

/* The entries a band's union starts with; twice as many at every further try */
enum { BAND_FIRST_ENTRIES = 32 };

/* With a band along rising x, the union applies the holes by rising xmin and stops at the
   first one beyond the band's end: the hodographs of the entries whose holes all lie beyond
   it cannot change the result. So the union is made of the entries with the smallest reach
   first, and again with twice as many whenever its band did not close before the reach of
   the first entry left out; each entry's reach comes from the hodograph cache without copying
   the hodographs. The result is the union of all entries, which a candidate far behind the
   front (a gap filled late) would otherwise pay for with every entry up to the front. Entries
   whose hodographs have pockets go into the plain union (PLACED_PLAIN): a pocket's region
   joins the result wherever it lies. l holds the fixed regions on entry and the taken
   entries' regions after it. */
static int32_t combine_by_band(Call *c, RegionList *l, PlacedList *p, int32_t bound,
                               double range, HgRegionSet *pRes, HodoOutput *o) {
  const PlacementRec *st = c->st;
  int32_t nPockets = 0;
  int32_t rcReach = hg_placed_pair_reaches(st, c->slot, c->flip, c->angle, c->scale,
                                           c->rv.distance_x, c->rv.distance_y, p->entries, p->n,
                                           p->reach, &nPockets);
  if (rcReach == 1) append_error_entry(kOwnName, dl, c->pz, kPairFailed);
  if (rcReach != 0) return PLACED_FAILED;
  if (nPockets > 0) return PLACED_PLAIN;
  const double *reach = p->reach;
  // Equal reaches are ordered by index, which makes the order total and the result independent of
  // how the sort treats ties.
  auto before = [reach](int32_t a, int32_t b) {
    return reach[a] != reach[b] ? reach[a] < reach[b] : a < b;
  };
  for (int32_t i = 0; i < p->n; i++) p->order[i] = i;
  // Everything up to nFixed stays in the list from try to try; the regions behind it are rebuilt
  // each time.
  int32_t nFixed = l->n, nOrdered = 0;
  for (int32_t k = BAND_FIRST_ENTRIES;;) {
    /* the k entries of smallest reach and those of equal reach with them, in order, and the
       next one after them (order[nOrdered ..] hold the rest, none before order[nOrdered - 1]) */
    int32_t m = k + 1 < p->n ? k + 1 : p->n;
    if (m > nOrdered) {
      // Finds the m smallest first and sorts only those. With 500 entries and k = 32 just 33 are
      // sorted, and a later try continues from nOrdered.
      std::nth_element(p->order + nOrdered, p->order + m - 1, p->order + p->n, before);
      std::sort(p->order + nOrdered, p->order + m, before);
      nOrdered = m;
    }
    // Entries of equal reach are taken together. Otherwise the first entry left out could begin at
    // the same x as one already taken, and the test of the band's end would have no gap to rely
    // on.
    while (k < p->n && reach[p->order[k]] <= reach[p->order[k - 1]]) {
      k++;
      if (k < p->n && k + 1 > nOrdered) {
        std::nth_element(p->order + k, p->order + k, p->order + p->n, before);
        nOrdered = k + 1;
      }
    }
    // The flags let add_placed_entries go through the entries in their original order, so the
    // union sees them in the same sequence as a plain one, whatever their reach.
    memset(p->take, 0, (size_t)p->n);
    for (int32_t i = 0; i < k; i++) p->take[p->order[i]] = 1;
    while (l->n > nFixed) list_remove(l, l->n - 1);
    Pocket *pk = nullptr;
    int32_t nk = 0;
    int32_t rcAdd = add_placed_entries(c, p, p->take, l, &pk, &nk, o);
    for (int32_t i = 0; i < nk; i++) ne_free(pk[i].pts);  /* none: the entries have no pockets */
    ne_free(pk);
    if (rcAdd != 0) return PLACED_FAILED;
    int32_t nAdded = 0;
    // Stays at this value when the union fails, so an unknown end cannot pass for a closed band.
    double bandEnd = 1e99;
    int32_t rc = combine(l, bound, c->sweep, range, pRes, &nAdded, &bandEnd);
    if (rc == 99) return PLACED_FAILED;
    // With every entry in the union nothing was left out, so the outcome is final however far the
    // band ran.
    if (k >= p->n) return rc != 0 || pRes->n == 0 ? PLACED_EMPTY : PLACED_COMBINED;
    /* a hole left out keys no lower than its entry's reach; a margin keeps equal keys out */
    double next = reach[p->order[k]];
    // At next = 250 the margin is about 0.000025. The band must have closed before 250 by more
    // than that for the entries left out to be irrelevant.
    if (rc == 0 && bandEnd < next - 1e-7 * (1.0 + fabs(next)))
      return pRes->n == 0 ? PLACED_EMPTY : PLACED_COMBINED;
    // The partial result is thrown away, since the next try produces the whole union again and
    // would otherwise append to it.
    hg_free_region_set(pRes);
    // A failed union goes straight to all entries, and so does a try that already used more than
    // half. With 200 entries the tries are 32, 64, 128 and 200.
    k = rc != 0 ? p->n : (k > p->n / 2 ? p->n : 2 * k);
  }
}

/* ---- the routine ---- */

static void clear_outputs(double ***out_polys, int32_t ***out_ext, double **out_areas,
                          int32_t **out_counts, double ****out_holes, double ***out_hole_areas,
                          int32_t ***out_hole_counts, int32_t **out_hole_n, int32_t *out_n) {
  // Done before the arguments are checked, so every return without a result leaves null pointers
  // and a count of 0.
  if (out_polys) *out_polys = nullptr;
  if (out_ext) *out_ext = nullptr;
  if (out_areas) *out_areas = nullptr;
  if (out_counts) *out_counts = nullptr;
  if (out_holes) *out_holes = nullptr;
  if (out_hole_areas) *out_hole_areas = nullptr;
  if (out_hole_counts) *out_hole_counts = nullptr;
  if (out_hole_n) *out_hole_n = nullptr;
  if (out_n) *out_n = 0;
}

// Picks how far in x the union has to search. The strategy proposes a length, and the two tests at
// the end put the full surface length back where a short search is not allowed. Strategy numbers
// without a branch keep the full length.
static double choose_range(Call *c) {
  double L = max_surface_length, r = L;
  int32_t s = bestimme_strategie_fuer_ermittlung_plaz_pos_aus_hodo(c->st, c->cand);
  if (s == 1) {
    r = 0.1;
  } else if (s == 2) {
    r = sol_space_spread_x == 0.0
            ? L
            : exp_interval_inverse(sol_space_spread_x, 0.999 / sol_space_spread_x, 0.0, 1e99, 1);
  } else if (s == 3) {
    // With the default factor 0.3 a candidate 200 wide searches 60.
    r = c->rv.hgas3p1 * (c->xmax_c - c->xmin_c);
  } else if (s == 5 && c->sr->area < 0.1 * c->rv.max_stencil_area) {
    r = 3.0 * c->rv.max_stencil_extent;
  }
  if (c->rv.marker_combi == 1) r = L;
  if (surface_pattern != 0 && (g_rapport_x > 0.0 || g_rapport_y > 0.0) &&
      c->sr->relation_count > 0)
    r = L;
  return r;
}

// Gives the range the main routine would choose for this candidate when called with -1.0. Only the
// x extremes are fetched, because choose_range uses no others; an invalid candidate gets the full
// surface length.
double hg_hodograph_range(const PlacementRec *pState, const PlazCandidateRec *pCand) {
  if (!pCand || pCand->stencil < 1 || pCand->stencil > stencil_count) return max_surface_length;
  Call c{};
  c.st = const_cast<PlacementRec *>(pState); /* read only */
  c.cand = pCand;
  c.s = pCand->stencil;
  c.sr = &stencil_table[c.s];
  default_run_values(&c.rv);
  if (hg_run_values_hook) hg_run_values_hook(&c.rv);
  bestimme_extremwerte_einer_flip_dreh_schabl(c.s, pCand->flip, pCand->angle, EXTREMES_REQUEST,
                                              nullptr, &c.xmin_c, &c.xmax_c, nullptr, nullptr,
                                              nullptr, nullptr);
  return choose_range(&c);
}

/* Bookkeeping per request and pass; 99 when memory is short. */
static int32_t bookkeeping(void) {
  if (nest_request_number > nRememberedRequest) {
    nRememberedRequest = nest_request_number;
    // Forces the new-pass branch below, even if the new request starts with the pass number last
    // seen.
    nRememberedPass = -2147483647;
    free_placed_window_index();
    ne_free(pBoundBlock);
    pBoundBlock = (int32_t *)ne_calloc(1, sizeof(int32_t));
    if (nStoreHandle != -1) hg_region_store.remove(nStoreHandle);
    nStoreHandle = hg_region_store.create();
    if (!pBoundBlock) {
      // Lets the next call run the whole block again. The routine gives up on this 99, so the null
      // block is not used.
      nRememberedRequest = -1;
      return 99;
    }
  }
  if (dl != nRememberedPass) {
    nRememberedPass = dl;
    if (nStoreHandle != -1) hg_region_store.prune(nStoreHandle, dl - 2);
  }
  return 0;
}

// Builds a region list, positive regions first, subtracts the forbidden ones in one union and
// hands the result's arrays to the caller. Returns 0 with a result, 2 when no position remains,
// and 1 on failure; 99 comes only from the surface hodograph call. hg_free_regions releases the
// arrays.
int32_t hg_bestimme_hodo_bzgl_aller_plaz_schabl(
    PlacementRec *pState, const PlazCandidateRec *pCand, double ***out_polys,
    int32_t ***out_ext, double **out_areas, int32_t **out_counts, double ****out_holes,
    double ***out_hole_areas, int32_t ***out_hole_counts, int32_t **out_hole_n, int32_t *out_n,
    int32_t use_window, double range, int32_t record) {
  NEST_COUNT_CALL();
  clear_outputs(out_polys, out_ext, out_areas, out_counts, out_holes, out_hole_areas,
                out_hole_counts, out_hole_n, out_n);
  if (!pState || !pCand || !out_polys || !out_counts || !out_holes || !out_hole_counts ||
      !out_hole_n || !out_n || pCand->entry < 1 || pCand->entry > pState->count ||
      pCand->stencil < 1 || pCand->stencil > stencil_count)
    return 1;
  if (bookkeeping() != 0) return 1;

  Call c{};
  c.st = pState;
  c.cand = pCand;
  c.s = pCand->stencil;
  c.sr = &stencil_table[c.s];
  c.slot = pCand->entry;
  c.flip = pCand->flip;
  c.angle = pCand->angle;
  c.scale = pCand->factor;
  c.x_limit = pCand->left_edge;
  c.sweep = pCand->x_side;
  c.use_window = use_window;
  c.pz = nCallCount;
  c.W = current_surface_width;
  c.fold_y = (layer_type == 1 || layer_type == 2) ? c.W / 2.0 : 0.0;
  c.pair_mode = pState->dl_role ? pState->dl_role[c.slot] : 0;
  c.fold_info = pState->fold_side_class ? pState->fold_side_class[c.slot] : 0;
  c.ref_x = c.sr->ref_x;
  c.ref_y = c.sr->ref_y;
  default_run_values(&c.rv);
  if (hg_run_values_hook) hg_run_values_hook(&c.rv);
  double distance_max = fmax(c.rv.distance_x, c.rv.distance_y);

  bestimme_extremwerte_einer_flip_dreh_schabl(c.s, c.flip, c.angle, EXTREMES_REQUEST, nullptr,
                                              &c.xmin_c, &c.xmax_c, &c.ymin_c, &c.ymax_c,
                                              nullptr, nullptr);
  c.lo = c.ext_lo = -1e99;
  c.hi = c.ext_hi = 1e99;
  if (use_window == 1) {
    double lo = -1e99, hi = 1e99;
    // Without the cache hook the window stays open on both sides. The hook may narrow either
    // bound.
    if (entry_xbound_cache)
      entry_xbound_cache(c.rv.run, pState, c.slot, c.flip, c.angle, &lo, &hi, XBOUND_QUERY);
    c.lo = lo;
    c.hi = hi;
    c.ext_lo = lo + (c.xmin_c - c.ref_x);
    c.ext_hi = hi + (c.xmax_c - c.ref_x);
    // Nothing has been allocated yet, so a plain return is enough. From the region list on, every
    // way out must go through done.
    if (hi < lo) return 2;
  }
  // -1.0 asks for the range to be chosen here; other values are used as given.
  if (range == -1.0) range = choose_range(&c);

  RegionList l{};
  Pocket *pk = nullptr;
  int32_t nk = 0;
  HgRegionSet res{};
  HgRegionSet stored{};
  int32_t *contained = nullptr;
  int32_t result = 0, bStored = 0, bCombined = 0;
  // Stencils listed as equal share one stored region, filed under the first of them.
  int32_t key = c.sr->equal_members && c.sr->equal_count > 0 ? c.sr->equal_members[0] : c.s;
  HodoOutput o{};
  o.want_mirrored = 1;

  // Only results at scale 1.0 are recorded, and the scale is not part of the key, so a scaled
  // candidate must not look one up.
  if (c.scale == 1.0 && nStoreHandle != -1 &&
      hg_region_store.lookup(nStoreHandle, key, c.angle, c.flip, pState, &stored, &contained) ==
          1) {
    bStored = 1;
    if (take_stored(&c, &stored, &l) != 0) {
      result = 1;
      goto done;
    }
    if (l.n == 0) {
      result = 2;
      goto done;
    }
  }

  if (!bStored) {
    int32_t rc = hg_bestimme_hodo_zweier_plaz_umrisse(pState, c.slot, c.flip, c.angle, c.scale, 0,
                                                      0, 0.0, 0.0, 0.0, HODO_MODE_SURFACE, &o);
    if (rc != 0 || o.n < 1 || o.npolys[0] < 1) {
      append_error_entry(kOwnName, dl, c.pz, kPairFailed);
      result = rc == 99 ? 99 : 1;
      goto done;
    }
    for (int32_t i = 0; i < o.npolys[0]; i++) {
      Region *r = list_add(&l, HG_TAG_SURFACE);
      if (!r) {
        result = 1;
        goto done;
      }
      // The polygon moves from the output to the region, so the output's pointer is cleared below
      // before hodo_output_free runs.
      r->outer = o.polys[0][i];
      r->count = o.counts[0][i];
      o.polys[0][i] = nullptr;
      r->area = rect_area(r->outer);
      set_rect_ext(r->ext);
    }
    hodo_output_free(&o);
    if (use_window == 1)
      for (int32_t i = 0; i < l.n; i++) {
        double *p = l.a[i].outer;
        double xmin = rx_min(p), xmax = rx_max(p);
        if (c.lo > -1e98 && xmin < c.lo) xmin = c.lo;
        // The 0.01 keeps some width when both bounds coincide: lo = hi = 100 leaves 100 .. 100.01
        // instead of nothing.
        if (c.hi < 1e98 && xmax > c.hi) xmax = c.hi + 0.01;
        rect_update(&l.a[i], xmin, xmax, ry_min(p), ry_max(p));
      }
    for (int32_t i = 0; i < l.n; i++)
      if (rx_max(l.a[i].outer) < rx_min(l.a[i].outer)) {
        result = 2;
        goto done;
      }

    /* the constraint restrictions */
    if (c.sweep == 1 && restrict_x_limit(&c, &l) == 2) {
      result = 2;
      goto done;
    }
    double ymin_a = 0.0, ymax_a = 0.0;
    // These extremes take the scale into account and may be replaced through the hook. The fixed
    // position and fold restrictions use them in place of c.ymin_c and c.ymax_c.
    hg_allowance_extremes(pState, c.slot, c.s, c.flip, c.angle, c.scale, &ymin_a, &ymax_a);
    restrict_folded_surface(&c, &l);
    if (restrict_fixed_positions(&c, &l, ymin_a, ymax_a) != 0 ||
        restrict_fold(&c, &l, ymin_a, ymax_a) != 0) {
      result = 1;
      goto done;
    }
    // Checked once for the three restrictions above, before the common strips narrow the
    // rectangles further.
    if (c.failed) {
      result = report_restriction(&c);
      goto done;
    }
    restrict_common_strips(&c, &l);
    if (c.failed) {
      result = report_restriction(&c);
      goto done;
    }

    for (int32_t k = 0; k < surface_obstacle_count; k++) {
      int32_t rc2 = hg_bestimme_hodo_zweier_plaz_umrisse(pState, c.slot, c.flip, c.angle, c.scale,
                                                         k, 0, 0.0, c.rv.distance_x,
                                                         c.rv.distance_y, HODO_MODE_OBSTACLE, &o);
      if (rc2 != 0) {
        append_error_entry(kOwnName, dl, c.pz, kPairFailed);
        result = 1;
        goto done;
      }
      for (int32_t e = 0; e < o.n; e++) {
        // With a window, one polygon that meets it is enough to take the whole obstacle entry,
        // since its polygons belong together in one region.
        int32_t bUse = use_window != 1;
        for (int32_t i = 0; i < o.npolys[e] && !bUse; i++) {
          double b[4];
          bbox_of(o.polys[e][i], o.counts[e][i], b);
          bUse = b[1] >= c.lo && b[0] <= c.hi;
        }
        if (!bUse) continue;
        Region *r = list_add(&l, HG_TAG_OBSTACLE);
        if (!r) {
          result = 1;
          goto done;
        }
        for (int32_t i = 0; i < o.npolys[e]; i++) {
          double *pts = o.polys[e][i];
          o.polys[e][i] = nullptr;
          if (region_add_hole(r, pts, o.counts[e][i]) != 0) {
            result = 1;
            goto done;
          }
        }
      }
      hodo_output_free(&o);
    }
  }

  {
    // Counted before splice bands and placed entries are added, so B - 1 is the last of the
    // surface, obstacle or stored regions. The union is given that index as its bound.
    int32_t B = l.n;
    if (add_splice_bands(&c, &l) != 0) {
      result = 1;
      goto done;
    }
    /* With a window, only the placed entries whose boxes meet it, in rising order: the
       index finds them without measuring every placed entry. */
    const int32_t *aNear = nullptr;
    int32_t nNear = 0, bListed = 0;
    if (use_window == 1) {
      int32_t rcw = placed_entries_in_window(pState, c.ext_lo - distance_max,
                                             c.ext_hi + distance_max, &aNear, &nNear);
      if (rcw == 99) {
        result = 1;
        goto done;
      }
      // Any return other than 0 and 99 means the index cannot answer. gather_placed then goes
      // through all entries and tests each box itself.
      bListed = rcw == 0;
    }
    PlacedList pl{};
    if (gather_placed(&c, aNear, bListed ? nNear : pState->count, bListed, distance_max,
                      bStored ? contained : nullptr, &pl) != 0) {
      result = 1;
      goto done;
    }
    // Working band by band needs sweep 2, a range shorter than the surface and more entries than
    // the first try would take. When combine_by_band declines, it has not touched l, so the plain
    // path can add every entry.
    int32_t rcb = PLACED_PLAIN;
    *pBoundBlock = B > 0 ? B - 1 : 0;
    if (!bStored && c.sweep == 2 && range > 0.0 && range < max_surface_length &&
        pl.n > BAND_FIRST_ENTRIES)
      rcb = combine_by_band(&c, &l, &pl, *pBoundBlock, range, &res, &o);
    if (rcb == PLACED_PLAIN &&
        add_placed_entries(&c, &pl, nullptr, &l, &pk, &nk, &o) != 0)
      rcb = PLACED_FAILED;
    placed_list_free(&pl);
    if (rcb == PLACED_FAILED) {
      result = 1;
      goto done;
    }
    if (rcb == PLACED_EMPTY) {
      result = 2;
      goto done;
    }

    if (rcb == PLACED_COMBINED || l.n > 1) {
      if (rcb == PLACED_PLAIN) {
        int32_t nAdded = 0;
        int32_t rc = combine(&l, *pBoundBlock, c.sweep, range, &res, &nAdded);
        if (rc == 99) {
          result = 1;
          goto done;
        }
        if (rc != 0 || res.n == 0) {
          result = 2;
          goto done;
        }
      }
      bCombined = 1;
      // Pockets come after the main union because their positions lie inside hodographs it has
      // just subtracted. Put into the same union, they would be removed again.
      if (nk > 0) {
        int32_t rc = add_pockets(&c, &l, pk, nk, range, &res);
        if (rc != 0) {
          result = 1;
          goto done;
        }
      }
      if (c.sr->proximity_count > 0 && res.n > 0 && restrict_proximity(&c, &res) != 0) {
        result = 1;
        goto done;
      }
      int32_t bLr = (layer_type == 1 || layer_type == 2) && c.pair_mode == 1 &&
                    c.sr->lr_always_symmetrical == 0;
      int32_t bFold2 = layer_type == 1 && c.sr->fold && c.sr->fold->when == 2;
      // The store is asked by stencil, angle and flip only. A result that also depends on a
      // shortened range, a scale or these fold and pair cases would be handed to candidates it
      // does not fit, so it is not recorded.
      if (record && range == max_surface_length && res.n > 0 && c.scale == 1.0 && !bLr &&
          !bFold2 && nStoreHandle != -1) {
        hg_region_store.remove_older(nStoreHandle, key, dl - 1);
        if (hg_region_store.record(nStoreHandle, key, c.angle, c.flip, pState, &res, dl) == 99) {
          result = 1;
          goto done;
        }
      }
    } else {
      /* one region: it is the result itself */
      Region *r = &l.a[0];
      int32_t rc = set_append(&res, r->outer, r->area, r->count, r->holes, r->hole_areas,
                              r->hole_counts, r->nholes);
      // Saved before the region is zeroed. set_append has taken the polygon and its holes, also on
      // failure, so the list must forget them by the memset and n = 0.
      int32_t ext[4] = {r->ext[0], r->ext[1], r->ext[2], r->ext[3]};
      int32_t bRect = r->tag == HG_TAG_SURFACE;
      memset(r, 0, sizeof *r);
      l.n = 0;
      if (rc != 0) {
        result = 1;
        goto done;
      }
      // Puts back the rectangle's fixed extreme corners in place of the block set_append worked
      // out.
      if (bRect) memcpy(res.ext[0], ext, sizeof ext);
    }
  }
  (void)bCombined;

  /* the x window and the output */
  {
    // Starting from the reversed pair makes the first polygon set both values. Entries 0 and 1 of
    // each extreme block name the vertices to read.
    double xmin_r = 1e99, xmax_r = -1e99;
    for (int32_t i = 0; i < res.n; i++) {
      xmin_r = fmin(xmin_r, res.polys[i][2 * res.ext[i][0]]);
      xmax_r = fmax(xmax_r, res.polys[i][2 * res.ext[i][1]]);
    }
    if ((c.sr->lr_role < 1 || c.sr->lr_always_symmetrical != 0) &&
        (!c.sr->fold || c.sr->fold->when != 2) && entry_xbound_cache) {
      double lo = -1e99, hi = 1e99;
      // Only the side the sweep works towards is passed on; the other stays open and cannot narrow
      // the cached bound.
      if (c.sweep == 2)
        lo = xmin_r;
      else
        hi = xmax_r;
      entry_xbound_cache(c.rv.run, pState, c.slot, c.flip, c.angle, &lo, &hi,
                         XBOUND_RECORD_NARROW);
    }
    *out_polys = res.polys;
    *out_counts = res.counts;
    *out_holes = res.holes;
    *out_hole_counts = res.hole_counts;
    *out_hole_n = res.hole_n;
    *out_n = res.n;
    if (out_ext) {
      *out_ext = res.ext;
    } else {
      // An output the caller did not ask for has no other owner, so it is released here before the
      // set is zeroed.
      for (int32_t i = 0; i < res.n; i++) ne_free(res.ext[i]);
      ne_free(res.ext);
    }
    if (out_areas)
      *out_areas = res.areas;
    else
      ne_free(res.areas);
    if (out_hole_areas) {
      *out_hole_areas = res.hole_areas;
    } else {
      for (int32_t i = 0; i < res.n; i++) ne_free(res.hole_areas[i]);
      ne_free(res.hole_areas);
    }
    // The arrays belong to the caller now. Without this the clean-up at done would free them.
    memset(&res, 0, sizeof res);
  }

done:
  // Reached on success and failure alike. Whatever was handed on has been cleared at its old
  // place, so each call here frees only what this call still owns.
  hodo_output_free(&o);
  list_free(&l);
  for (int32_t k = 0; k < nk; k++) ne_free(pk[k].pts);
  ne_free(pk);
  hg_free_region_set(&stored);
  ne_free(contained);
  hg_free_region_set(&res);
  return result;
}

/* ---- moving a position into the regions ---- */

int32_t hg_move_position_into_region(const PlacementRec *, double, int32_t,
                                     double *const *polys, const int32_t *counts,
                                     const double *const *angles, const double *, int32_t n,
                                     double *const *const *, const int32_t *const *,
                                     const double *const *const *, const double *const *,
                                     const int32_t *, double *position) {
  NEST_COUNT_CALL();
  if (!polys || !counts || !position || n < 1) return 0;
  double px = position[0], py = position[1], d = 1e99;
  int32_t k = -1, e = 0, code = 0;
  // Finds the polygon whose boundary is nearest to the point; on equal distance the first one
  // stays. e is the nearest edge, running from vertex e to the next, and code says whether one of
  // its ends is nearest.
  for (int32_t i = 0; i < n; i++) {
    if (!polys[i] || counts[i] < 2) continue;
    double di = 1e99;
    int32_t ei = 0, ci = 0;
    point_polygon_distance(px, py, polys[i], counts[i], 0, &di, &ei, nullptr, &ci);
    if (di < d) {
      d = di;
      k = i;
      e = ei;
      code = ci;
    }
  }
  if (k < 0) return 0;
  const double *P = polys[k];
  int32_t m = counts[k], e1 = (e + 1) % m, v = -1;
  double dv0 = hypot(px - P[2 * e], py - P[2 * e + 1]);
  double dv1 = hypot(px - P[2 * e1], py - P[2 * e1 + 1]);
  // Within 0.1 of a corner a push square to one edge could cross the neighbouring edge, so the
  // corner case is used there even if the nearest point lies on the edge.
  if (code == 1 || dv0 <= 0.1)
    v = e;
  else if (code == 2 || dv1 <= 0.1)
    v = e1;
  // Only the part missing to 0.1 is moved: at distance 0.03 the step is 0.07, and from 0.1 on it
  // is 0.
  double step = fmax(0.0, 0.1 - d), dir;
  if (v >= 0) {
    int32_t vn = (v + 1) % m, vp = (v + m - 1) % m;
    double inner;
    if (angles && angles[k]) {
      inner = angles[k][v];
    } else {
      /* the clockwise turn from the edge to the next vertex to the edge to the previous one */
      inner = angle_to_point(P[2 * v], P[2 * v + 1], P[2 * vn], P[2 * vn + 1]) -
              angle_to_point(P[2 * v], P[2 * v + 1], P[2 * vp], P[2 * vp + 1]);
      if (inner < 0.0) inner += 2.0 * M_PI;
    }
    dir = angle_to_point(P[2 * v], P[2 * v + 1], P[2 * vn], P[2 * vn + 1]) - inner / 2.0;
  } else {
    // The interior of a clockwise outline lies to the right of each edge, so a quarter turn is
    // subtracted: an edge going straight up gives the direction of rising x.
    dir = angle_to_point(P[2 * e], P[2 * e + 1], P[2 * e1], P[2 * e1 + 1]) - M_PI / 2.0;
  }
  // Treats the position as a polygon with one point and changes it in place.
  translate_polygon_polar(position, 1, step, dir);
  return 0;
}
