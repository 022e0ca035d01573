/*
 * entry_position.cpp: the position of one entry, the strategy dispatch, and the extreme-vertex
 * and band strategies.
 */
#include "nestengine/placement/entry_position.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/hodographs/free_positions.h"
#include "nestengine/hodographs/solution_space.h"
#include "nestengine/placement/grain_line.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/pattern_snapping.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/strategy_choice.h"
#include "nestengine/placement/strategy_fixed_height.h"
#include "nestengine/placement/strategy_free_region.h"
#include "nestengine/placement/strategy_lanes.h"
#include "nestengine/placement/strategy_sharp_corner.h"

/* ---- Hooks and their defaults ---- */

int32_t entry_solution_space_default(PlacementRec *pPlaz, const PlazCandidateRec *pCand,
                                     EntrySolutionSpace *pSpace) {
  // The routine is not given ring_ext or hole_values, so zeroing first leaves both null, which
  // entry_space_free and entry_space_copy read as absent.
  memset(pSpace, 0, sizeof *pSpace);
  return hg_bestimme_hodo_bzgl_aller_plaz_schabl(
      pPlaz, pCand, &pSpace->rings, nullptr, &pSpace->areas, &pSpace->counts, &pSpace->holes,
      &pSpace->hole_areas, &pSpace->hole_counts, &pSpace->hole_n, &pSpace->n, 1, -1.0, 1);
}
EntrySpaceFn entry_solution_space_fn = entry_solution_space_default;

// Only x is tested, so a strategy reports "nothing found" through aPos[0]. Both 1e99 and -1e99
// give 0, and so does NaN, because its comparisons are false.
int32_t entry_has_position(const double *aPos) {
  return aPos[0] > -NO_POSITION_LIMIT && aPos[0] < NO_POSITION_LIMIT;
}

int32_t align_position_to_pattern(PlacementRec *pPlaz, int32_t stencil,
                                  const EntrySolutionSpace *pSpace, double *aPos, int32_t *pFlip,
                                  double *pAngle, int32_t *pHandled) {
  *pHandled = 0;
  // The range test comes first because it guards the table lookup; stencils are numbered from 1.
  if (surface_pattern == 0 || stencil < 1 || stencil > stencil_count ||
      stencil_table[stencil].relation_count == 0)
    return 0;
  /* A strategy that found nothing leaves nothing to snap; the spiral would only run out. */
  if (!entry_has_position(aPos)) return 0;
  int32_t bFound = 0;
  int32_t rc = snap_stencil_to_pattern(pPlaz, stencil, pSpace->rings, pSpace->counts, pSpace->n,
                                       pSpace->holes, pSpace->hole_counts, pSpace->hole_n, aPos,
                                       *pFlip, pAngle, &bFound);
  // The flag is passed on only after a successful search, so a failed one leaves *pHandled at 0.
  if (rc == 0) *pHandled = bFound;
  return rc;
}

int32_t align_position_to_grain_line(PlacementRec *pPlaz, int32_t stencil,
                                     const EntrySolutionSpace *, double *aPos, double *pAngle) {
  if (g_grain_line_count <= 0 || stencil < 1 || stencil > stencil_count) return 0;
  /* Without a position the search would start nowhere and never reach its give-up distance. */
  if (!entry_has_position(aPos)) return 0;
  int32_t bFound = 0;
  return follow_grain_line(pPlaz, stencil, aPos, pAngle, &bFound);
}

MirrorPartnerFn mirror_partner_position_fn = mirror_partner_position;
PatternAlignFn align_position_to_pattern_fn = align_position_to_pattern;
GrainAlignFn align_position_to_grain_line_fn = align_position_to_grain_line;

// Releases from the inside out: the inner pointers are reached through the outer arrays, so those
// go last. The tests for null let it take a space whose optional arrays are absent or whose copy
// stopped halfway.
void entry_space_free(EntrySolutionSpace *s) {
  for (int32_t i = 0; i < s->n; i++) {
    if (s->rings) ne_free(s->rings[i]);
    if (s->ring_ext) ne_free(s->ring_ext[i]);
    // Without hole_n the number of holes is unknown, so it counts as 0 and the hole loop is
    // skipped.
    int32_t h = s->hole_n ? s->hole_n[i] : 0;
    for (int32_t j = 0; j < h; j++) {
      if (s->holes && s->holes[i]) ne_free(s->holes[i][j]);
      if (s->hole_values && s->hole_values[i]) ne_free(s->hole_values[i][j]);
    }
    if (s->holes) ne_free(s->holes[i]);
    if (s->hole_values) ne_free(s->hole_values[i]);
    if (s->hole_counts) ne_free(s->hole_counts[i]);
    if (s->hole_areas) ne_free(s->hole_areas[i]);
  }
  ne_free(s->rings);
  ne_free(s->counts);
  ne_free(s->ring_ext);
  ne_free(s->areas);
  ne_free(s->holes);
  ne_free(s->hole_counts);
  ne_free(s->hole_values);
  ne_free(s->hole_areas);
  ne_free(s->hole_n);
  // With n at 0 and null pointers, a second call does not free the same blocks again.
  memset(s, 0, sizeof *s);
}

/* ---- Extreme vertex and band ---- */

int32_t plaz_pos_extreme_vertex(const PlacementRec *, const PlazCandidateRec *pCand,
                                const EntrySolutionSpace *pSpace, int32_t *pPoly, double *aPos) {
  // The signs turn the four side combinations into one search: the smallest sx * x wins, then the
  // largest sy * y. For x side 1, x = 30 becomes -30 and beats x = 20, which becomes -20.
  double sx = pCand->x_side == 1 ? -1.0 : 1.0;
  double sy = pCand->y_side == 1 ? 1.0 : -1.0;
  // The start is worse in x than any real vertex, so the first one is taken by the x test and
  // replaces both values. With no vertices the start itself is returned, and entry_has_position
  // rejects it.
  double bx = sx * 1e99, by = sy * 1e99;
  for (int32_t r = 0; r < pSpace->n; r++) {
    const double *p = pSpace->rings[r];
    for (int32_t i = 0; i < pSpace->counts[r]; i++) {
      double x = p[2 * i], y = p[2 * i + 1];
      int32_t bTake = 0;
      // A clear lead in x wins whatever the height. With x side 2 and y side 2, after (10, 5) the
      // vertex (10.0005, 2) is a tie and wins by its lower y, while (9.9, 50) wins by x alone.
      if (sx * x < sx * bx - 0.001)
        bTake = 1;
      else if (sx * x >= sx * bx - 0.001 && sx * x < sx * bx + 0.001 && sy * y > sy * by)
        bTake = 1;
      if (bTake) {
        // A tie moves bx too, so later vertices are measured from the one just taken.
        bx = x;
        by = y;
        // Written only when a vertex is taken, so callers preset it; hg_find_entry_position starts
        // it at -1.
        if (pPoly) *pPoly = r;
      }
    }
  }
  aPos[0] = bx;
  aPos[1] = by;
  return 0;
}

// The ring index travels with the vertex so that the slide can walk the same ring later; -1 means
// no ring.
typedef struct BandVertex {
  double x, y;
  int32_t ring;
} BandVertex;

int32_t candidate_extremes(const PlazCandidateRec *pCand, double *pXmin, double *pXmax,
                           double *pYmin, double *pYmax) {
  return bestimme_extremwerte_einer_flip_dreh_schabl(pCand->stencil, pCand->flip, pCand->angle,
                                                     0, nullptr, pXmin, pXmax, pYmin, pYmax,
                                                     nullptr, nullptr);
}

// First gathers the highest (H) and lowest (L) vertex near the laying end in one pass, then
// chooses between them, slides along the ring and checks the length. The candidate is not const
// because its x side is switched for a moment at the end.
int32_t plaz_pos_band(const PlacementRec *pPlaz, PlazCandidateRec *pCand,
                      const EntrySolutionSpace *pSpace, int32_t *pPoly, double *aPos) {
  double sx = pCand->x_side == 1 ? -1.0 : 1.0;
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
  candidate_extremes(pCand, &xmin, &xmax, &ymin, &ymax);
  double w = xmax - xmin, h = ymax - ymin;
  // The tolerance grows with the stencil's width at its current pose, so a wide piece accepts
  // vertices further from the front.
  double t = g_hgas3p1.value.d * w;
  BandVertex pos = {sx * 1e99, sx * 1e99, -1};
  BandVertex L = {0.0, 1e99, -1}, H = {0.0, -1e99, -1};
  for (int32_t r = 0; r < pSpace->n; r++) {
    const double *p = pSpace->rings[r];
    for (int32_t i = 0; i < pSpace->counts[r]; i++) {
      BandVertex v = {p[2 * i], p[2 * i + 1], r};
      // The front before this vertex: the test for H uses it, while the test for L uses pos.x,
      // which H may just have moved.
      double b = pos.x;
      if (sx * v.x >= sx * b + t) continue;
      // A vertex more than t ahead of the front starts a new band and drops the old H and L. With
      // x side 2, t = 5 and the front at 100, x = 94 restarts, 97 and 104 are compared by height,
      // and 105 is skipped. The first vertex restarts against the 1e99 start.
      if (sx * v.x < sx * b - t) {
        pos = H = L = v;
        continue;
      }
      // Inside the band the front advances only with a vertex that also becomes the new H or L.
      if (v.y > H.y) {
        H = v;
        if (sx * v.x < sx * b) pos = v;
      }
      if (v.y < L.y) {
        L = v;
        if (sx * v.x < sx * pos.x) pos = v;
      }
    }
  }
  BandVertex c;
  // When the two are at least a tenth of the width apart in x, the one nearer the laying end wins;
  // otherwise the y side decides. For a width of 40 and x side 2, H at 10 and L at 15 give H, but
  // 10 and 12 leave it to the y side.
  if (fabs(H.x - L.x) >= 0.1 * w)
    c = sx * H.x < sx * L.x ? H : L;
  else
    c = pCand->y_side == 1 ? H : L;
  /* Slide along the chosen ring to vertices further towards the laying end than they are
     off in height. */
  if (c.ring >= 0 && c.ring < pSpace->n) {
    // The distances are measured from c, which stays put during the loop, and k ends at the
    // qualifying vertex furthest ahead. With h = 50 and c = (100, 20), (90, 26) qualifies: 6 is
    // below both 10 (0.2 * h) and the gain of 10. (95, 26) does not, as it gains only 5.
    const double *p = pSpace->rings[c.ring];
    int32_t k = -1;
    for (int32_t i = 0; i < pSpace->counts[c.ring]; i++) {
      double qx = p[2 * i], qy = p[2 * i + 1];
      if (sx * qx < sx * c.x && fabs(qy - c.y) < 0.2 * h && fabs(c.y - qy) < fabs(c.x - qx) &&
          (k < 0 || sx * qx < sx * p[2 * k]))
        k = i;
    }
    if (k >= 0) {
      c.x = p[2 * k];
      c.y = p[2 * k + 1];
    }
  }
  if (pPoly) *pPoly = c.ring;
  aPos[0] = c.x;
  aPos[1] = c.y;
  // Subtracting the reference x from xmax gives the piece's reach to the right of its position.
  // With xmax 150, reference 50 and position 900, the right edge is at 1000.
  double rx = pCand->stencil >= 1 && pCand->stencil <= stencil_count
                  ? stencil_table[pCand->stencil].ref_x
                  : 0.0;
  double limit = g_ref_length > g_ref_length2 ? g_ref_length : g_ref_length2;
  if (aPos[0] + xmax - rx > limit) {
    int32_t saved = pCand->x_side;
    // Side 2 makes the extreme-vertex search look for the smallest x. The caller's value is put
    // back afterwards because the candidate is still in use, and *pPoly and aPos are overwritten
    // by the new result.
    pCand->x_side = 2;
    plaz_pos_extreme_vertex(pPlaz, pCand, pSpace, pPoly, aPos);
    pCand->x_side = saved;
  }
  return 0;
}

/* ---- Dispatch ---- */

int32_t ausfuehrung_strategie_fuer_ermittlung_plaz_pos_aus_hodo(
    int32_t strategy, PlacementRec *pPlaz, PlazCandidateRec *pCand, const EntrySolutionSpace *pSpace,
    int32_t *pPoly, double *aPos, StrategyOutcome *pOutcome) {
  // Branches that return keep the position their strategy wrote; those that break reach the common
  // end, which clears the position and reports a failed strategy.
  int32_t rc = 0;
  switch (strategy) {
    case 1:
      return plaz_pos_extreme_vertex(pPlaz, pCand, pSpace, pPoly, aPos);
    case 3:
      return plaz_pos_band(pPlaz, pCand, pSpace, pPoly, aPos);
    case 2: {
      int32_t flag = 0;
      rc = solution_space_position(
          pPlaz, pCand, pSpace->rings, pSpace->counts, nullptr, pSpace->areas, pSpace->n,
          pSpace->holes, pSpace->hole_counts, nullptr, pSpace->hole_areas, pSpace->hole_n, &flag,
          aPos);
      if (rc == 0) return 0;
      // Code 99 becomes 1 here, with the position left as the routine set it; other nonzero codes
      // go to the common end.
      if (rc == 99) return 1;
      break;
    }
    case -1:
      if (hg_bestimme_plaz_pos_aus_hodo_an_fester_ypos(pPlaz, pCand, pSpace, pPoly, aPos) == 0)
        return 0;
      break;
    case -2:
      // The result is not consulted, so this strategy and strategy 4 report 0 in every case, and a
      // caller must examine the position itself.
      hg_bestimme_plaz_pos_aus_hodo_bei_erlaubter_ueberlappung(pPlaz, pCand, pSpace, pPoly, aPos);
      return 0;
    case -3:
      if (plaz_pos_common_strip(pPlaz, pCand, pSpace, pPoly, aPos, pOutcome) == 0) return 0;
      break;
    case 4:
      plaz_pos_sharp_corner(pPlaz, pCand, pSpace, pPoly, aPos);
      return 0;
    case 5:
      // Only 1 counts as failure here, whereas strategies -1, -3, 100 and 101 must return 0 to
      // succeed.
      if (plaz_pos_edge_contact(pPlaz, pCand, pSpace, pPoly, aPos, pOutcome) != 1) return 0;
      break;
    case 100:
    case 101:
      if (plaz_pos_lanes(pPlaz, pCand, pSpace, pPoly, aPos, pOutcome,
                         strategy == 100 ? LANES_HORIZONTAL : LANES_VERTICAL) == 0)
        return 0;
      break;
    default:
      append_error_entry("ausfuehrung_strategie_fuer_ermittlung_plaz_pos_aus_hodo", dl, -1,
                         "(ERROR) Selected placement strategy is not legal.");
      return 0;
  }
  aPos[0] = aPos[1] = NO_POSITION;
  return ENTRY_POS_STRATEGY_FAILED;
}

/* ---- Position of one entry ---- */

int32_t hg_find_entry_position(PlacementRec *pPlaz, PlazCandidateRec *pCand, double *aPos,
                               StrategyOutcome **ppOutcome) {
  // The record is filled before any early return, so fixed and mirrored entries hand back strategy
  // 0 and measure -1.0. If memory is short the pointer is null and the search goes on without a
  // record.
  if (ppOutcome) {
    *ppOutcome = (StrategyOutcome *)ne_malloc(sizeof **ppOutcome);
    if (*ppOutcome) {
      (*ppOutcome)->strategy = 0;
      (*ppOutcome)->measure = -1.0;
    }
  }
  StrategyOutcome *pOut = ppOutcome ? *ppOutcome : nullptr;
  int32_t e = pCand->entry;
  // Entries are numbered from 1 and hold two coordinates each: entry 3 has x at index 6 and y at
  // 7. A fixed entry returns before any strategy or correction could move it.
  if (e >= 1 && e <= pPlaz->count && pPlaz->fixed && pPlaz->fixed[e] == 1) {
    aPos[0] = pPlaz->position[2 * e];
    aPos[1] = pPlaz->position[2 * e + 1];
    return 0;
  }
  if ((layer_type == 1 || layer_type == 2) && e >= 1 && e <= pPlaz->count && pPlaz->dl_role &&
      pPlaz->dl_role[e] == PLAZ_ROLE_LOWER) {
    int32_t P = pCand->stencil >= 1 && pCand->stencil <= stencil_count
                    ? stencil_table[pCand->stencil].dl_partner
                    : 0;
    // Copy numbers pair the pieces: copy k of the lower stencil mirrors copy k of its partner
    // stencil. If the partner has no such copy, p stays 0 and is reported below.
    int32_t copy = pPlaz->copy ? pPlaz->copy[e] : 0;
    int32_t p = 0;
    if (P >= 1 && P <= pPlaz->stencil_count && pPlaz->stencil_entries &&
        copy < pPlaz->stencil_entry_counts[P])
      p = pPlaz->stencil_entries[P][copy];
    aPos[0] = aPos[1] = NO_POSITION;
    if (p < 1) {
      append_error_entry("hg_find_entry_position", dl, -1,
                         "lower piece without an upper piece to mirror");
      return 1;
    }
    // The mirror writes to a local pair, so a failure leaves aPos at the no-position value set
    // above.
    double aOut[2];
    if (mirror_partner_position_fn(P, &g_surface_box, &pPlaz->position[2 * p], pPlaz->flip[p],
                                   pPlaz->angle[p], aOut, pCand->flip, pCand->angle,
                                   pCand->stencil) != 0)
      return 1;
    aPos[0] = aOut[0];
    aPos[1] = aOut[1];
    return 0;
  }
  EntrySolutionSpace space;
  // Zeroed so that entry_space_free can run even when the hook fails before filling anything.
  memset(&space, 0, sizeof space);
  int32_t rc = entry_solution_space_fn(pPlaz, pCand, &space);
  if (rc != 0) {
    entry_space_free(&space);
    aPos[0] = aPos[1] = NO_POSITION;
    return rc;
  }
  int32_t strategy = 0;
  plaz_candidate_strategy(pPlaz, pCand, &strategy);
  // Noted before the strategy runs, because some strategies receive the same record and may
  // replace the number with the one that produced the position.
  if (pOut) pOut->strategy = strategy;
  int32_t poly = -1;
  int32_t r = ausfuehrung_strategie_fuer_ermittlung_plaz_pos_aus_hodo(strategy, pPlaz, pCand,
                                                                      &space, &poly, aPos, pOut);
  int32_t bHandled = 0;
  // Runs even after a failed strategy; the default hook then sees no position, returns 0 and
  // leaves r as it was. The candidate's own flip and angle are passed, so a caller must read them
  // again afterwards.
  if (surface_pattern != 0 && (g_rapport_x > 0.0 || g_rapport_y > 0.0)) {
    int32_t a = align_position_to_pattern_fn(pPlaz, pCand->stencil, &space, aPos, &pCand->flip,
                                             &pCand->angle, &bHandled);
    if (a == 99) r = 99;
    else if (a != 0) r = 1;
  }
  // Skipped once the pattern step has settled the position, since another turn or move could take
  // the piece off the repeat.
  if (r == 0 && g_grain_line_count > 0 && !bHandled) {
    int32_t a = align_position_to_grain_line_fn(pPlaz, pCand->stencil, &space, aPos,
                                                &pCand->angle);
    if (a != 0) r = a == 99 ? 99 : 1;
  }
  // Freed only now because the pattern search still reads the rings and holes.
  entry_space_free(&space);
  return r;
}

/* ---- Copy of a solution space ---- */

template <typename T>
static int32_t copy_array(T **pDst, const T *src, int32_t n) {
  *pDst = nullptr;
  // An absent or empty source counts as success with a null copy, so optional arrays need no
  // special case at the callers.
  if (!src || n <= 0) return 0;
  *pDst = (T *)ne_malloc((size_t)n * sizeof(T));
  if (!*pDst) return 99;
  memcpy(*pDst, src, (size_t)n * sizeof(T));
  return 0;
}

int32_t entry_space_copy(EntrySolutionSpace *d, const EntrySolutionSpace *s, int32_t want_ext,
                         int32_t want_holes) {
  memset(d, 0, sizeof *d);
  int32_t n = s->n;
  if (n <= 0) return 0;
  // Holes are copied only when their counts per polygon exist too, and values only along with
  // holes.
  int32_t bExt = want_ext && s->ring_ext, bHoles = want_holes && s->holes && s->hole_n;
  int32_t bValues = bHoles && s->hole_values;
  // Zeroed arrays matter for the failure path: entries not yet reached are null or 0, so the
  // cleanup can tell what was built.
  d->rings = (double **)ne_calloc((size_t)n, sizeof(double *));
  d->counts = (int32_t *)ne_calloc((size_t)n, sizeof(int32_t));
  d->areas = (double *)ne_calloc((size_t)n, sizeof(double));
  d->ring_ext = bExt ? (int32_t **)ne_calloc((size_t)n, sizeof(int32_t *)) : nullptr;
  d->hole_n = bHoles ? (int32_t *)ne_calloc((size_t)n, sizeof(int32_t)) : nullptr;
  d->holes = bHoles ? (double ***)ne_calloc((size_t)n, sizeof(double **)) : nullptr;
  d->hole_counts = bHoles ? (int32_t **)ne_calloc((size_t)n, sizeof(int32_t *)) : nullptr;
  d->hole_areas = bHoles ? (double **)ne_calloc((size_t)n, sizeof(double *)) : nullptr;
  d->hole_values = bValues ? (double ***)ne_calloc((size_t)n, sizeof(double **)) : nullptr;
  // Set before the allocations are checked, because entry_space_free uses n to find the inner
  // arrays of a partial copy.
  d->n = n;
  int32_t bFail = !d->rings || !d->counts || !d->areas || (bExt && !d->ring_ext) ||
                  (bHoles && (!d->hole_n || !d->holes || !d->hole_counts || !d->hole_areas)) ||
                  (bValues && !d->hole_values);
  for (int32_t i = 0; !bFail && i < n; i++) {
    d->counts[i] = s->counts[i];
    d->areas[i] = s->areas ? s->areas[i] : 0.0;
    // Two doubles per vertex, so a ring of 4 vertices copies 8. Failures gather in bFail and are
    // handled once, after the loop.
    bFail |= copy_array(&d->rings[i], s->rings[i], 2 * s->counts[i]);
    if (bExt) bFail |= copy_array(&d->ring_ext[i], s->ring_ext[i], 4);
    // A polygon without holes keeps hole_n at 0 and null hole pointers from the zeroed arrays.
    if (!bHoles || s->hole_n[i] <= 0 || !s->holes[i]) continue;
    int32_t h = s->hole_n[i];
    d->holes[i] = (double **)ne_calloc((size_t)h, sizeof(double *));
    if (bValues && s->hole_values[i])
      d->hole_values[i] = (double **)ne_calloc((size_t)h, sizeof(double *));
    // May be set while an inner array is still null, because entry_space_free tests holes[i] and
    // hole_values[i] before indexing them.
    d->hole_n[i] = h;
    if (!d->holes[i] || (bValues && s->hole_values[i] && !d->hole_values[i])) {
      bFail = 1;
      break;
    }
    bFail |= copy_array(&d->hole_counts[i], s->hole_counts[i], h);
    bFail |= copy_array(&d->hole_areas[i], s->hole_areas ? s->hole_areas[i] : nullptr, h);
    for (int32_t j = 0; !bFail && j < h; j++) {
      bFail |= copy_array(&d->holes[i][j], s->holes[i][j], 2 * s->hole_counts[i][j]);
      /* One value per vertex of the hole ring. */
      if (d->hole_values && d->hole_values[i] && s->hole_values[i][j])
        bFail |= copy_array(&d->hole_values[i][j], s->hole_values[i][j], s->hole_counts[i][j]);
    }
  }
  if (bFail) {
    // Leaves the destination empty, so the caller has nothing to release after a 99.
    entry_space_free(d);
    return 99;
  }
  return 0;
}
