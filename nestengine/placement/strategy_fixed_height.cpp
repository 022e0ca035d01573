/*
 * strategy_fixed_height.cpp: the fixed-height, overlap and common-strip position strategies
 * (see strategy_fixed_height.h).
 */
#include "nestengine/placement/strategy_fixed_height.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/segment_clip.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/box_reference.h"
#include "nestengine/hodographs/polygon_set_union.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

/* A strip narrower than this has no band: the entry goes exactly on its line. */
#define STRIP_MIN_WIDTH 0.01

// Finds reference-point positions for entries that are tied to a height, to the mirror image of a
// partner or to a strip shared with one. Each of the three routines starts from NO_POSITION, works
// out the wanted line, point or band from the stencil's reference point and the partners already
// placed, and then matches it with the candidate's solution space. Lines are clipped against the
// outer rings, points are tested against rings and holes, and bands are cut out of a copy of the
// space by polygon operations, so the caller's space is not changed. Partners must therefore be
// laid before the entry that depends on them.
static double larger_ref_length(void) {
  return g_ref_length > g_ref_length2 ? g_ref_length : g_ref_length2;
}

/* The first entry of stencil s in the placement when it is placed, else 0. */
static int32_t placed_first_entry(const PlacementRec *p, int32_t s) {
  if (s < 1 || s > p->stencil_count || !p->stencil_entries || !p->stencil_entry_counts ||
      p->stencil_entry_counts[s] < 1)
    return 0;
  // Entries are numbered from 1, which leaves 0 free to mean none.
  int32_t e = p->stencil_entries[s][0];
  return e >= 1 && e <= p->count && p->placed[e] ? e : 0;
}

int32_t clip_axis_line_to_ring(const double *aRing, int32_t n, double x1, double y1, double x2,
                               double y2, double **ppPieces, int32_t *pCount) {
  *ppPieces = nullptr;
  *pCount = 0;
  if (n < 1) return 0;
  /* The line is given by two points beyond the ring's box: a point of the line that lies on
     the outline itself can hide the crossing there. */
  double xmin, xmax, ymin, ymax;
  polygon_bbox(aRing, n, &xmin, &xmax, &ymin, &ymax);
  double seg[4] = {x1, y1, x2, y2};
  // Only the direction of the given points matters for an axis-parallel line; its ends move 1.0
  // beyond the box. With a box from x = 10 to 50, a line from 0 to 100 becomes 9 to 51. The
  // direction is kept because callers rely on which end of a piece comes first. Slanting lines are
  // passed on as given.
  if (y1 == y2) {
    seg[0] = x1 <= x2 ? xmin - 1.0 : xmax + 1.0;
    seg[2] = x1 <= x2 ? xmax + 1.0 : xmin - 1.0;
  } else if (x1 == x2) {
    seg[1] = y1 <= y2 ? ymin - 1.0 : ymax + 1.0;
    seg[3] = y1 <= y2 ? ymax + 1.0 : ymin - 1.0;
  }
  // The pieces belong to the caller, who frees them with ne_free.
  return clip_segment_by_polygon(aRing, n, seg, CLIP_LINE, ppPieces, pCount, nullptr, nullptr);
}

/* The line through (x1, y1) and (x2, y2) clipped against every outer ring: the start of the
   first inside piece with the smallest x becomes the position when it is smaller than the
   position's x. 0, or 99 when memory is short. */
static int32_t leftmost_line_start(const EntrySolutionSpace *s, double x1, double y1, double x2,
                                   double y2, double *aPos, int32_t *pPoly) {
  for (int32_t i = 0; i < s->n; i++) {
    double *pieces = nullptr;
    int32_t count = 0;
    if (clip_axis_line_to_ring(s->rings[i], s->counts[i], x1, y1, x2, y2, &pieces, &count) != 0)
      return 99;
    // aPos must come in as NO_POSITION or as an earlier find. Because only a smaller x replaces
    // it, several lines can be tried one after the other and the leftmost start wins; on a
    // vertical line, where every x is equal, the first ring hit keeps its position.
    if (count > 0 && pieces[0] < aPos[0]) {
      aPos[0] = pieces[0];
      aPos[1] = pieces[1];
      if (pPoly) *pPoly = i;
    }
    ne_free(pieces);
  }
  return 0;
}

/* ---- Fixed height ---- */

int32_t hg_bestimme_plaz_pos_aus_hodo_an_fester_ypos(const PlacementRec *pPlaz,
                                                     const PlazCandidateRec *pCand,
                                                     const EntrySolutionSpace *pSpace,
                                                     int32_t *pPoly, double *aPos) {
  NEST_COUNT_CALL();
  static const char *const zFn = "hg_bestimme_plaz_pos_aus_hodo_an_fester_ypos";
  char z[160];
  aPos[0] = aPos[1] = NO_POSITION;
  const StencilRec *st = &stencil_table[pCand->stencil];
  // Heights of the turned and flipped outline in the stencil's own coordinates; subtracting ref_y
  // gives the distance from the reference point.
  double ymin = 0.0, ymax = 0.0;
  bestimme_extremwerte_einer_flip_dreh_schabl(pCand->stencil, pCand->flip, pCand->angle, 0,
                                              nullptr, nullptr, nullptr, &ymin, &ymax, nullptr,
                                              nullptr);
  int32_t e = pCand->entry;
  int32_t foldClass = e >= 1 && e <= pPlaz->count && pPlaz->fold_side_class
                          ? pPlaz->fold_side_class[e]
                          : 0;
  double y;
  if (foldClass == 2) {
    if (layer_type != 1) {
      snprintf(z, sizeof z, "Lagenart '%d' unknown", layer_type);
      append_error_entry(zFn, dl, nCallCount, z);
      return 1;
    }
    // The fold line runs along the middle of the surface. With a surface from 0 to 160 it lies at
    // 80; for case 3 with ymax = 30 and ref_y = 10 the reference point goes to 60, which brings
    // the upper edge exactly onto the line.
    double line = (g_surface_box.min_y + g_surface_box.max_y) * 0.5;
    // A stencil without fold data gets -1 and ends in the default branch with an error entry and
    // no position.
    int32_t where = st->fold ? st->fold->where : -1;
    switch (where) {
      case 3: y = line - (ymax - st->ref_y); break;
      case 4: y = line - (ymin - st->ref_y); break;
      case 0: y = line - ((ymax + ymin) * 0.5 - st->ref_y); break;
      case 1: y = line - (st->fold->y - st->ref_y); break;
      default:
        snprintf(z, sizeof z, "where-info '%d' unknown", where);
        append_error_entry(zFn, dl, nCallCount, z);
        return 0;
    }
  } else {
    const StencilFixedPosition *f = nullptr;
    for (int32_t i = 0; i < st->fixed_position_count && !f; i++) {
      const StencilFixedPosition *q = &st->fixed_positions[i];
      // Has to accept the same records as the stripe test in plaz_candidate_strategy, which sends
      // candidates here; a stricter match would leave them without a height.
      if (q->height_class == FIXED_Y_TIGHT && fabs(q->angle - pCand->angle) < 1e-6 &&
          q->flip == pCand->flip)
        f = q;
    }
    if (!f) {
      append_error_entry(zFn, dl, nCallCount, "can't find reason for fixed y-coordinate");
      return 0;
    }
    // ny is the height for the lowest point. With ny = 50, ymin = 5 and ref_y = 20 the reference
    // point goes to 65, and the lowest point, 15 below it, lies at 50.
    y = f->ny - (ymin - st->ref_y);
  }
  if (leftmost_line_start(pSpace, 0.0, y, 100.0, y, aPos, pPoly) != 0) {
    aPos[0] = aPos[1] = NO_POSITION;
    return 0;
  }
  // Puts back the exact height in place of the one computed by the clipping, which may carry
  // rounding.
  if (entry_has_position(aPos)) aPos[1] = y;
  return 0;
}

/* ---- Overlap with the mirrored partner ---- */

/* 1 when (x, y) lies strictly inside polygon i's outer ring and outside its holes. */
static int32_t inside_polygon(const EntrySolutionSpace *s, int32_t i, double x, double y) {
  if (point_in_polygon(x, y, s->rings[i], s->counts[i], NEST_NO_BOUNDARY, nullptr) == 0)
    return 0;
  // A space without hole arrays counts as having no holes, and a hole of fewer than three points
  // encloses nothing and is passed over.
  int32_t nh = s->hole_n ? s->hole_n[i] : 0;
  for (int32_t h = 0; h < nh; h++)
    if (s->holes[i][h] && s->hole_counts[i][h] > 2 &&
        point_in_polygon(x, y, s->holes[i][h], s->hole_counts[i][h], NEST_NO_BOUNDARY,
                         nullptr) != 0)
      return 0;
  return 1;
}

/* The nearest point to (x, y) on ring pts if it is nearer than *pBest. */
static int32_t take_nearer(const double *pts, int32_t n, double x, double y, double *pBest,
                           double *aPos) {
  if (!pts || n < 2) return 0;
  double d = 1e99, q[2] = {0.0, 0.0};
  point_polygon_distance(x, y, pts, n, 0, &d, nullptr, q, nullptr);
  // *pBest is shared by all rings and targets of a search, so aPos ends up as the nearest point
  // over all of them; on equal distance the earlier one stays.
  if (d >= *pBest) return 0;
  *pBest = d;
  aPos[0] = q[0];
  aPos[1] = q[1];
  return 1;
}

// For each placed overlap partner the wanted position is the one where the candidate's box is
// centred on the partner's box mirrored across the middle of the surface. The first such target
// inside the space is taken, else the boundary point nearest to any target.
int32_t hg_bestimme_plaz_pos_aus_hodo_bei_erlaubter_ueberlappung(const PlacementRec *pPlaz,
                                                                 PlazCandidateRec *pCand,
                                                                 const EntrySolutionSpace *pSpace,
                                                                 int32_t *pPoly, double *aPos) {
  NEST_COUNT_CALL();
  aPos[0] = aPos[1] = NO_POSITION;
  const StencilRec *st = &stencil_table[pCand->stencil];
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
  candidate_extremes(pCand, &xmin, &xmax, &ymin, &ymax);
  int32_t nTargets = 0;
  double *targets = st->overlap_count > 0
                        ? (double *)ne_malloc((size_t)st->overlap_count * 2 * sizeof(double))
                        : nullptr;
  // Mirroring a height y across the middle gives mirror - y. On a surface from 0 to 160 a partner
  // between 20 and 50 is mirrored to 110 to 140; lower and upper bound change places.
  double mirror = g_surface_box.min_y + g_surface_box.max_y;
  for (int32_t i = 0; targets && i < st->overlap_count; i++) {
    int32_t partner = st->overlap_partners[i];
    int32_t e = placed_first_entry(pPlaz, partner);
    if (!e) continue;
    const StencilRec *ps = &stencil_table[partner];
    // Moves the partner's own coordinates so that its reference point falls on its laid position.
    double off[2] = {pPlaz->position[2 * e] - ps->ref_x, pPlaz->position[2 * e + 1] - ps->ref_y};
    double pxmin = 0.0, pxmax = 0.0, pymin = 0.0, pymax = 0.0;
    bestimme_extremwerte_einer_flip_dreh_schabl(partner, pPlaz->flip[e], pPlaz->angle[e], 0, off,
                                                &pxmin, &pxmax, &pymin, &pymax, nullptr,
                                                nullptr);
    double qymin = mirror - pymax, qymax = mirror - pymin;
    double *t = &targets[2 * nTargets];
    t[0] = t[1] = NO_POSITION;
    // Passes the lower left corner that makes both box centres meet: a partner from x = 10 to 50
    // has its centre at 30, so a candidate 30 wide starts at 15. A target that cannot be converted
    // is not counted, and its slot is used again.
    if (ref_point_for_box(pPlaz, pCand->entry, pCand->flip, pCand->angle,
                          (pxmin + pxmax) * 0.5 - (xmax - xmin) * 0.5, NO_POSITION,
                          (qymin + qymax) * 0.5 - (ymax - ymin) * 0.5, NO_POSITION, t) == 0)
      nTargets++;
  }
  if (nTargets == 0) {
    char z[200];
    snprintf(z, sizeof z,
             "Plaznr. %d soll ueberlappend plaziert werden, aber noch keine zu ueberlappende "
             "Plaznr. plaziert.",
             pCand->entry);
    append_error_entry("hg_bestimme_plaz_pos_aus_hodo_bei_erlaubter_ueberlappung", dl,
                       nCallCount, z);
  }
  /* A target inside the space is taken as it is; otherwise the nearest boundary point. The
     holes of the space are positions where the entry would overlap other laid pieces, so a
     target in a hole counts as outside and their rings as boundary. */
  double best = 1e99;
  int32_t bFound = 0;
  for (int32_t i = 0; i < pSpace->n && !bFound; i++) {
    for (int32_t k = 0; k < nTargets && !bFound; k++) {
      double tx = targets[2 * k], ty = targets[2 * k + 1];
      // An inside target ends the search and replaces any boundary point found so far, however
      // near that was.
      if (inside_polygon(pSpace, i, tx, ty)) {
        aPos[0] = tx;
        aPos[1] = ty;
        if (pPoly) *pPoly = i;
        bFound = 1;
        break;
      }
      if (take_nearer(pSpace->rings[i], pSpace->counts[i], tx, ty, &best, aPos) && pPoly)
        *pPoly = i;
      int32_t nh = pSpace->hole_n ? pSpace->hole_n[i] : 0;
      for (int32_t h = 0; h < nh; h++)
        if (take_nearer(pSpace->holes[i][h], pSpace->hole_counts[i][h], tx, ty, &best, aPos) &&
            pPoly)
          *pPoly = i;
    }
  }
  ne_free(targets);
  // The left side is the x of the candidate's right edge. When it reaches the larger reference
  // length, the overlap would lengthen the marker, so the extreme-vertex choice takes over; the
  // very large NO_POSITION also meets this test, which covers the case without targets.
  if ((xmax - st->ref_x) + aPos[0] >= larger_ref_length())
    plaz_pos_extreme_vertex(pPlaz, pCand, pSpace, pPoly, aPos);
  return 0;
}

/* ---- Common strip ---- */

/* The rings of an exclusion region: the positions inside them are taken out of a space. */
#define REGION_RING_ROOM 16
// Owns the first n rings, each a separate heap block. Set n to 0 before use, as the other members
// stay uninitialised; copying the struct hands the rings over, so only one copy may be freed.
typedef struct ExclusionRegion {
  double *rings[REGION_RING_ROOM];
  int32_t counts[REGION_RING_ROOM];
  int32_t n;
} ExclusionRegion;

static void region_free(ExclusionRegion *r) {
  for (int32_t i = 0; i < r->n; i++) ne_free(r->rings[i]);
  r->n = 0;
}

/* A clockwise rectangle ring appended to the region. 0, or 9 without room or memory. */
static int32_t region_add_rect(ExclusionRegion *r, double x0, double y0, double x1, double y1) {
  if (r->n >= REGION_RING_ROOM) return 9;
  double *p = (double *)ne_malloc(8 * sizeof(double));
  if (!p) return 9;
  double v[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
  memcpy(p, v, sizeof v);
  r->rings[r->n] = p;
  r->counts[r->n] = 4;
  r->n++;
  return 0;
}

/* Takes the rectangle from every ring of the region: the first piece replaces a ring, further
   pieces are added, a ring taken away entirely is dropped. 0, or 9 when a difference fails or
   the pieces do not fit. */
static int32_t region_cut_rect(ExclusionRegion *r, double x0, double y0, double x1, double y1) {
  double R[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
  ExclusionRegion out;
  out.n = 0;
  int32_t rc = 0;
  // Goes on after a failure without cutting, because the remaining input rings still have to be
  // freed.
  for (int32_t i = 0; i < r->n; i++) {
    double **polys = nullptr, *areas = nullptr;
    int32_t *counts = nullptr, number = 0, relation = 0;
    if (rc == 0 &&
        npolygon_udi(r->rings[i], 0, -1.0, r->counts[i], R, 0, -1.0, 4, &relation, 0, 0, &polys,
                     nullptr, &areas, &counts, &number, 0, BOOLEAN_DIFFERENCE) != 0)
      rc = 9;
    for (int32_t j = 0; j < number; j++) {
      if (rc == 0 && out.n < REGION_RING_ROOM) {
        // The piece itself moves into the new region; only the arrays that listed the pieces are
        // freed below.
        out.rings[out.n] = polys[j];
        out.counts[out.n] = counts[j];
        out.n++;
      } else {
        rc = 9;
        ne_free(polys[j]);
      }
    }
    ne_free(polys);
    ne_free(areas);
    ne_free(counts);
    ne_free(r->rings[i]);
  }
  // All input rings are gone by now. With n at 0 the caller can still call region_free after a
  // failure.
  r->n = 0;
  if (rc != 0) {
    region_free(&out);
    return rc;
  }
  *r = out;
  return 0;
}

/* Rebuilds *pWork without the positions inside the region's rings (added as the holes of one
   more polygon without outer ring). 0; 9 when the rebuild fails or leaves no polygon (*pWork
   is then emptied). */
static int32_t remove_region(EntrySolutionSpace *pWork, const ExclusionRegion *pReg,
                             int32_t x_side, int32_t bValues) {
  int32_t n = pWork->n + 1;
  VullcInput in;
  int32_t bMemory = vullc_input_alloc(&in, n, bValues) == 0;
  /* Per-vertex values of the added rings: their corners are right angles. */
  double right[REGION_RING_ROOM][4];
  const double *right_ptrs[REGION_RING_ROOM];
  for (int32_t i = 0; i < REGION_RING_ROOM; i++) {
    for (int32_t j = 0; j < 4; j++) right[i][j] = M_PI / 2.0;
    right_ptrs[i] = right[i];
  }
  int32_t rc = 9;
  if (bMemory) {
    for (int32_t i = 0; i < pWork->n; i++) {
      in.polys[i] = pWork->rings[i];
      in.areas[i] = pWork->areas ? pWork->areas[i] : 0.0;
      in.counts[i] = pWork->counts[i];
      if (pWork->hole_n && pWork->holes) {
        in.hole_n[i] = pWork->hole_n[i];
        in.holes[i] = pWork->holes[i];
        in.hole_counts[i] = pWork->hole_counts[i];
        in.hole_areas[i] = pWork->hole_areas ? pWork->hole_areas[i] : nullptr;
        if (in.hole_angles && pWork->hole_values) in.hole_angles[i] = pWork->hole_values[i];
      }
    }
    int32_t last = n - 1;
    in.holes[last] = pReg->rings;
    in.hole_counts[last] = pReg->counts;
    in.hole_n[last] = pReg->n;
    if (in.hole_angles) in.hole_angles[last] = right_ptrs;
    VullcOutput out;
    int32_t v = vullc_union(&in, last, x_side, g_surface_box.max_x, &out);
    // The input borrows the ring pointers of pWork, so they may be released only after the union
    // has run and before the results are stored in the same fields.
    entry_space_free(pWork);
    if (v == 0) {
      pWork->rings = out.polys;
      pWork->counts = out.counts;
      pWork->areas = out.areas;
      pWork->n = out.n;
      pWork->holes = out.holes;
      pWork->hole_counts = out.hole_counts;
      pWork->hole_areas = out.hole_areas;
      pWork->hole_n = out.hole_n;
      rc = out.n > 0 ? 0 : 9;
      if (rc != 0) entry_space_free(pWork);
    }
  }
  vullc_input_free(&in);
  return rc;
}

// For each strip record with a placed partner, either narrows a working copy of the space to bands
// or takes a point exactly on a strip line. Returns 0 with a position, 1 when there is none and 9
// when an operation fails, which includes bands that leave nothing of the space.
int32_t plaz_pos_common_strip(PlacementRec *pPlaz, PlazCandidateRec *pCand,
                              const EntrySolutionSpace *pSpace, int32_t *pPoly, double *aPos,
                              StrategyOutcome *pOutcome) {
  NEST_COUNT_CALL();
  if (pOutcome) {
    pOutcome->strategy = -3;
    pOutcome->measure = -1.0;
  }
  aPos[0] = aPos[1] = NO_POSITION;
  // Also protects the next reads, which take the first vertex of the first ring as the centre of
  // the exclusion rectangles.
  if (pSpace->n < 1) return 1;
  const StencilRec *st = &stencil_table[pCand->stencil];
  const double SL = g_surface_box.max_x, W = g_surface_width;
  const double x0 = pSpace->rings[0][0], y0 = pSpace->rings[0][1];
  double x_lo = -1e99, x_hi = 1e99;
  int32_t bExact = 0, error = 0, bWork = 0;
  int32_t bValues = pSpace->hole_values != nullptr;
  EntrySolutionSpace work;
  // Zeroed so that the common entry_space_free at the end also works when no band was cut.
  memset(&work, 0, sizeof work);
  for (int32_t i = 0; i < st->strip_count && !bExact && !error; i++) {
    const StencilStrip *r = st->strips[i];
    if (!r) continue;
    int32_t j = -1, e = 0;
    // The first placed partner of a record stands for the whole record; its index j also selects
    // the matching offset and partner record.
    for (int32_t k = 0; k < r->partner_count && j < 0; k++)
      if ((e = placed_first_entry(pPlaz, r->partners[k])) != 0) j = k;
    if (j < 0) continue;
    const double Px = pPlaz->position[2 * e], Py = pPlaz->position[2 * e + 1];
    const double ox = r->offsets[2 * j], oy = r->offsets[2 * j + 1];
    const double v = r->width_v, h = r->width_h;
    const int32_t d = r->dirs;
    const int32_t bVert = (d & STRIP_VERTICAL) != 0, bHoriz = (d & STRIP_HORIZONTAL) != 0;
    /* The mirrored strip height, through the partner's own strip record. */
    int32_t bMirror = 0;
    double c = 0.0;
    // The mirror value selects the heights used below: 0 only the plain one, 1 both, 2 or more
    // only the mirrored one.
    if (r->mirror > 0) {
      const StencilRec *ps = &stencil_table[r->partners[j]];
      int32_t idx = r->partner_rec ? r->partner_rec[j] : -1;
      if (idx >= 0 && idx < ps->strip_count && ps->strips[idx]) {
        // The partner's strip lies at (y - ref_y) + Py and its mirror image at W minus that;
        // subtracting the own distance r->y - ref_y gives the height of the reference point. With
        // W = 160, a partner strip at 40 and an own distance of 15, c is 160 - 40 - 15 = 105.
        c = (W + st->ref_y - r->y) - ((ps->strips[idx]->y - ps->ref_y) + Py);
        bMirror = 1;
      }
    }
    /* Band step: only the positions inside the strips stay. */
    if ((bVert && v >= STRIP_MIN_WIDTH) || (bHoriz && h >= STRIP_MIN_WIDTH)) {
      // Copied once, at the first band, so bands of later records narrow what the earlier ones
      // left.
      if (!bWork) {
        if (entry_space_copy(&work, pSpace, 0, 1) != 0) {
          error = 9;
          break;
        }
        bWork = 1;
      }
      ExclusionRegion reg;
      reg.n = 0;
      // Starts from a rectangle around the space and cuts the bands out of it; what remains is
      // forbidden. A position therefore stays when it lies in at least one band of this record,
      // while across records it must satisfy each of them.
      int32_t rc = region_add_rect(&reg, x0 - SL, y0 - 2.0 * W, x0 + SL, y0 + 2.0 * W);
      if (rc == 0 && bVert && v >= STRIP_MIN_WIDTH) {
        rc = region_cut_rect(&reg, Px + ox - v, y0 - 2.0 * W - 1.0, Px + ox + v,
                             y0 + 2.0 * W + 1.0);
        if (d == STRIP_VERTICAL) {
          // Intersects the windows of purely vertical strips: bands 98 to 102 and 99 to 103 leave
          // 99 to 102.
          x_hi = x_hi < Px + ox + v ? x_hi : Px + ox + v;
          x_lo = x_lo > Px + ox - v ? x_lo : Px + ox - v;
        }
      }
      if (rc == 0 && h >= STRIP_MIN_WIDTH && r->mirror < 2)
        rc = region_cut_rect(&reg, x0 - SL - 1.0, Py + oy - h, x0 + SL + 1.0, Py + oy + h);
      if (rc == 0 && h >= STRIP_MIN_WIDTH && bMirror)
        rc = region_cut_rect(&reg, x0 - SL - 1.0, c - h, x0 + SL + 1.0, c + h);
      if (rc == 0) rc = remove_region(&work, &reg, pCand->x_side, bValues);
      region_free(&reg);
      if (rc != 0) error = 9;
    }
    /* Line step: exactly on a strip line of no width. */
    if (bVert && v < STRIP_MIN_WIDTH && !entry_has_position(aPos))
      leftmost_line_start(pSpace, Px + ox, 0.0, Px + ox, W, aPos, pPoly);
    if (h < STRIP_MIN_WIDTH && r->mirror < 2 && (bHoriz || !entry_has_position(aPos)))
      leftmost_line_start(pSpace, 0.0, Py + oy, 100.0, Py + oy, aPos, pPoly);
    if (h < STRIP_MIN_WIDTH && bMirror && (bHoriz || !entry_has_position(aPos)))
      leftmost_line_start(pSpace, 0.0, c, 100.0, c, aPos, pPoly);
    // A line of no width settles the search even when it misses the space; later records are not
    // looked at, and without a position the result is 1.
    if ((bVert && v < STRIP_MIN_WIDTH) || (bHoriz && h < STRIP_MIN_WIDTH)) bExact = 1;
  }
  // No record had any effect, for example because no partner is placed yet.
  if (!bWork && !bExact && !error) error = 1;
  if (bWork && !bExact && !error) {
    /* Narrow to the window of a vertical strip, then let the run's strategy choose inside. */
    if (x_lo < x_hi - 0.01 && x_lo > -NO_POSITION_LIMIT) {
      for (int32_t i = 0; i < work.n; i++) {
        if (work.counts[i] < 1) continue;
        double lo, hi, ylo, yhi;
        polygon_bbox(work.rings[i], work.counts[i], &lo, &hi, &ylo, &yhi);
        if (lo < x_hi && hi > x_lo) {
          ExclusionRegion reg;
          reg.n = 0;
          int32_t rc = region_add_rect(&reg, x0 - SL, y0 - 2.0 * W, x_lo, y0 + 2.0 * W);
          if (rc == 0) rc = region_add_rect(&reg, x_hi, y0 - 2.0 * W, x0 + SL, y0 + 2.0 * W);
          if (rc == 0) rc = remove_region(&work, &reg, pCand->x_side, bValues);
          region_free(&reg);
          if (rc != 0) error = 9;
          // One cut treats the whole working space, and it has just replaced the arrays this loop
          // runs over, so the loop must not continue.
          break;
        }
      }
    }
    if (!error) {
      aPos[0] = aPos[1] = NO_POSITION;
      int32_t rc = 0;
      // Follows the configured strategy inside the narrowed space; values other than 3, 4 and 5
      // use the extreme-vertex choice.
      switch (g_hgas.value.i) {
        case 3: rc = plaz_pos_band(pPlaz, pCand, &work, pPoly, aPos); break;
        case 4:
        case 5:
          rc = ausfuehrung_strategie_fuer_ermittlung_plaz_pos_aus_hodo(
              g_hgas.value.i, pPlaz, pCand, &work, pPoly, aPos, pOutcome);
          break;
        default: rc = plaz_pos_extreme_vertex(pPlaz, pCand, &work, pPoly, aPos); break;
      }
      if (rc != 0) error = 9;
    }
  }
  entry_space_free(&work);
  if (error == 9) return 9;
  if (entry_has_position(aPos) && !error) return 0;
  return 1;
}
