/*
 * marker_length.cpp: marker length, score and reference values of a run.
 */
#include "nestengine/placement/marker_length.h"

#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/hodographs/proximity_growth.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/start_positions.h"

// Lays out an entry's outline afresh at its stored pose and raises one of two running lengths to
// its right edge, so lengths follow the entries as they are laid. The score is the yield, lowered
// by a proximity deduction when that is on. Once a better marker has been stored in the best
// values, set_reference_lengths derives the reference values from them. Results pass through
// globals, so the best values must be current before that call.
double g_cur_length = 0.0, g_cur_length2 = 0.0;

/* Above this many pieces the reference lengths are taken a little shorter than the best. */
#define MANY_PIECES 250
#define MANY_PIECES_REFERENCE_SHARE 0.995
/* On layer type 2 a piece counts for the lower half when its lowest point lies below the
   middle less this. */
#define HALF_MARGIN 0.01

// Prefers the base contour and falls back to the first outer request outline; null when there is
// neither. The outline still belongs to the stencil table.
static const StencilOutlineRec *measured_outline(const StencilRec *s) {
  if (s->base_contour && s->base_contour->pts && s->base_contour->count > 0)
    return s->base_contour;
  if (s->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] < 1 ||
      !s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER])
    return nullptr;
  return s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
}

int32_t update_marker_length(const PlacementRec *p, int32_t e) {
  NEST_COUNT_CALL();
  if (!p || !p->stencil || e < 1 || e > p->count) return 9;
  int32_t k = p->stencil[e];
  if (k < 1 || k > stencil_count) return 9;
  const StencilRec *s = &stencil_table[k];
  const StencilOutlineRec *o = measured_outline(s);
  if (!o || !o->pts || o->count < 1) return 9;
  int32_t n = o->count;
  double *aPts = (double *)ne_malloc(2 * (size_t)n * sizeof(double));
  if (!aPts) return 99;
  // place_polygon moves the points in place, so it works on a copy and the table's outline stays
  // as it was.
  memcpy(aPts, o->pts, 2 * (size_t)n * sizeof(double));
  place_polygon(aPts, nullptr, n, s->ref_x, s->ref_y, 0, 0.0, p->position[2 * e],
                p->position[2 * e + 1], p->flip[e], p->angle[e]);
  int32_t aExt[4];
  polygon_extreme_vertices(aPts, n, aExt);
  double right = aPts[2 * aExt[EXTREME_MAX_X]] + p->allowance[2 * e];
  double lowest = aPts[2 * aExt[EXTREME_MIN_Y] + 1];
  ne_free(aPts);
  // With min_y 0 and width 200 the limit on layer type 2 is 99.99: a lowest point of 99.98 raises
  // the first length, one of 99.995 the second. Any layer type other than 0, 1 or 2 also ends in
  // the last branch.
  if (layer_type == 0 || layer_type == 1) {
    if (right > g_cur_length) g_cur_length = right;
  } else if (layer_type == 2 &&
             lowest < (g_surface_box.min_y + g_surface_width) * 0.5 - HALF_MARGIN) {
    if (right > g_cur_length) g_cur_length = right;
  } else {
    if (right > g_cur_length2) g_cur_length2 = right;
  }
  return 0;
}

int32_t entry_extremes_at(const PlacementRec *p, int32_t e, double x, double y, int32_t flip,
                          double angle, double *pXmin, double *pXmax, double *pYmin,
                          double *pYmax) {
  NEST_COUNT_CALL();
  if (!p || !p->stencil || e < 1 || e > p->count) return 9;
  int32_t k = p->stencil[e];
  if (k < 1 || k > stencil_count) return 9;
  const StencilRec *s = &stencil_table[k];
  double aOffset[2] = {x - s->ref_x, y - s->ref_y};
  return bestimme_extremwerte_einer_flip_dreh_schabl(k, flip, angle, EXTREMES_REQUEST, aOffset,
                                                     pXmin, pXmax, pYmin, pYmax, nullptr,
                                                     nullptr);
}

// The deduction comes from the global growth sum, not from p, so the sum must belong to the
// placement being scored. Yield 85, sum 0.5 and strength 2 give 84.
double adjusted_yield(const PlacementRec *p, double yield) {
  (void)p;
  if (g_proximity_on) return yield - proximity_growth_sum * g_proximity_max_strength;
  return yield;
}

void set_reference_lengths(void) {
  NEST_COUNT_CALL();
  g_ref_length = g_best_length;
  g_ref_length2 = g_best_length2;
  g_ref_yield = g_best_yield;
  // Exactly 250 pieces keep the full lengths; with 251 a best length of 1000 becomes 995. The
  // reference yield is not scaled.
  if (g_piece_count > MANY_PIECES) {
    g_ref_length *= MANY_PIECES_REFERENCE_SHARE;
    g_ref_length2 *= MANY_PIECES_REFERENCE_SHARE;
  }
  g_abandon_score = adjusted_yield(&g_best_plaz, g_best_yield);
}

double current_yield_step(void) { return g_yield_step; }
