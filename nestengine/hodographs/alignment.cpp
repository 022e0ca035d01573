/* alignment.cpp: aligning stencils with the fabric pattern, and the allowance outlines. */
#include "nestengine/hodographs/alignment.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/equidistant_outline.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_sweep.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/hodographs/pattern_links.h"

// Computes where a stencil copy must sit so that its relation points fall on the fabric repeat in
// the same or mirrored phase as its partner's, and derives the origin and spacing of the alignment
// grid for a placed copy. A position goes from reference point to relation point, is shifted there
// axis by axis, and is then converted back to a reference position. Separately, a file-wide cache
// keeps outlines swept by an allowance, built on demand per stencil and dropped when the nesting
// request changes. The two function hooks start out inactive, so copy alignment and the irregular
// grid correction have no effect until they are set.
CompactionCopyAccess compaction_copy_access = {nullptr, nullptr};

// Stands in until a real lookup is installed. Its nonzero return makes abricht_grid_for_copy skip
// the irregular correction, so callers can call the hook without a null test.
static int32_t no_irregular_cell(int32_t, double, double, double, int32_t *pEntry,
                                 double *, int32_t *, int32_t *) {
  if (pEntry) *pEntry = -1;
  return 1;
}
IrregularPatternCellFn irregular_pattern_cell_hook = no_irregular_cell;

/* ---- relation points ----------------------------------------------------------------------- */

int32_t relation_point_world(int32_t k, int32_t r, double x, double y, double angle,
                             double *pOut) {
  NEST_COUNT_CALL();
  const StencilRec *s = &stencil_table[k];
  const StencilRelation *e = &s->relations[r];
  // The relation point is stored in the stencil's own coordinates, so it is first shifted by the
  // move that takes the reference point to (x, y), then turned about that new position.
  double p[2] = {x - s->ref_x + e->x, y - s->ref_y + e->y};
  rotate_polygon_about(p, 1, x, y, angle, 1);
  pOut[0] = p[0];
  pOut[1] = p[1];
  return 0;
}

// Inverse of relation_point_world for the same angle: turning the relation point about the
// reference point gives its offset at that angle, and subtracting this offset from the wanted
// point leaves the reference position.
int32_t ref_position_for_point(int32_t k, int32_t r, double px, double py, double angle,
                               double *pOut) {
  NEST_COUNT_CALL();
  const StencilRec *s = &stencil_table[k];
  const StencilRelation *e = &s->relations[r];
  double q[2] = {e->x, e->y};
  rotate_polygon_about(q, 1, s->ref_x, s->ref_y, angle, 1);
  pOut[0] = px - q[0] + s->ref_x;
  pOut[1] = py - q[1] + s->ref_y;
  return 0;
}

/* ---- next legal position ------------------------------------------------------------------- */

/* The coordinate v (of the point to align) moved onto the phase of w in the repeat rep from
   origin o: same phase (type 8) or mirrored phase (types 1, 2, 16; type 2 on half repeats).
   Types without an alignment on this axis (4 and any other) and a repeat of 0 keep v. */
static double align_axis(int32_t type, double v, double w, double o, double rep) {
  if (rep == 0.0) return v;
  // trunc and fmod both work toward zero, so v stays in the repeat it is counted in and only its
  // phase changes. With o = 0, rep = 10, v = 37 and w = 12, n is 3 and type 8 gives 30 + 2 = 32.
  double n = trunc((v - o) / rep);
  if (type == 8) return o + n * rep + fmod(w - o, rep);
  if (type == 1 || type == 2 || type == 16) {
    // Mirrored phase: the same numbers give 30 - 2 = 28, which types 1 and 16 return as it is.
    double t = n * rep - fmod(w - o, rep);
    if (type == 2) {
      double half = 0.5 * rep;
      // Type 2 then rounds to a multiple of half the repeat: 28 / 5 + 0.5 = 6.1 truncates to 6,
      // giving 30. The partner's phase therefore only decides which half repeat is chosen.
      t = trunc(t / half + 0.5) * half;
    }
    return o + t;
  }
  return v;
}

/* The primary axis of a relation: the point takes the partner's phase. */
static double align_primary(double v, double w, double o, double rep) {
  if (rep == 0.0) return v;
  double n = trunc((v - o) / rep);
  return o + n * rep + fmod(w - o, rep);
}

// Moves both relation points into world coordinates, changes only the point of a, and converts it
// back to a reference position for a. The partner b stays where it is. A null pOrigin means the
// repeat starts at (0, 0), and a repeat of 0 leaves that axis unaligned.
int32_t abricht_bestimme_naechste_legale_pos(int32_t a, int32_t r, double pa_x, double pa_y,
                                             double angle_a, double pb_x, double pb_y,
                                             double angle_b, int32_t, int32_t,
                                             const PatternOriginRec *pOrigin, double *pOut) {
  NEST_COUNT_CALL();
  const StencilRelation *e = &stencil_table[a].relations[r];
  int32_t b = e->partner;
  double pa[2], pb[2];
  relation_point_world(a, r, pa_x, pa_y, angle_a, pa);
  relation_point_world(b, e->reverse_index, pb_x, pb_y, angle_b, pb);
  double ox = pOrigin ? pOrigin->ox : 0.0, oy = pOrigin ? pOrigin->oy : 0.0;
  double rx = g_rapport_x, ry = g_rapport_y;
  /* Whole degrees; the small lift keeps a quarter turn that the radians round just below 90
     degrees at 90. */
  int32_t d = (int32_t)trunc(e->direction * 180.0 / NEST_PI + 1e-6);
  // Type 16 relations skip the same-phase step on the primary axis; only their mirrored step on
  // the other axis applies.
  int32_t noMirrorBit = (e->type & 16) == 0;
  if (d == 0) {
    // The phase along x counts only when surface_pattern is 2, while y is aligned for the other
    // patterns too.
    if (surface_pattern == 2 && noMirrorBit) pa[0] = align_primary(pa[0], pb[0], ox, rx);
    pa[1] = align_axis(e->type, pa[1], pb[1], oy, ry);
  } else if (d == 90 || d == 270) {
    if (noMirrorBit) pa[1] = align_primary(pa[1], pb[1], oy, ry);
    pa[0] = align_axis(e->type, pa[0], pb[0], ox, rx);
  } else {
    // Other directions, 180 degrees among them, take the partner's phase in y. In x only types 1
    // and 16 are mirrored; the remaining types keep their x.
    if (noMirrorBit) pa[1] = align_primary(pa[1], pb[1], oy, ry);
    if ((e->type == 1 || e->type == 16) && rx != 0.0) {
      double n = trunc((pa[0] - ox) / rx);
      pa[0] = ox + n * rx - fmod(pb[0] - ox, rx);
    }
  }
  ref_position_for_point(a, r, pa[0], pa[1], angle_a, pOut);
  return 0;
}

// Aligns copy k against the first copy of each partner stencil. The return value is 0 in every
// case, so a caller can't tell from it whether a relation was applied.
int32_t abricht_align_copy(const struct CompactionState *pState, int32_t k,
                           const PatternOriginRec *pOrigin, double x, double y, double *pOut) {
  NEST_COUNT_CALL();
  // Written before the first exit, so that missing hooks, an unknown pose or a stencil without
  // usable partners hand back the position unchanged.
  pOut[0] = x;
  pOut[1] = y;
  if (!compaction_copy_access.copy_pose || !compaction_copy_access.first_copy_pose) return 0;
  int32_t s = 0;
  double angle = 0.0;
  if (compaction_copy_access.copy_pose(pState, k, &s, &angle) != 0) return 0;
  if (s < 1 || s > stencil_count) return 0;
  const StencilRec *pS = &stencil_table[s];
  for (int32_t r = 0; r < pS->relation_count; r++) {
    int32_t b = pS->relations[r].partner;
    if (b < 1 || b > stencil_count) continue;
    double bx, by, bAngle;
    if (compaction_copy_access.first_copy_pose(pState, b, &bx, &by, &bAngle) != 0) continue;
    // Each pass starts again from the original x and y and overwrites pOut, so shifts don't add
    // up: the last relation with an available partner copy determines the result.
    abricht_bestimme_naechste_legale_pos(s, r, x, y, angle, bx, by, bAngle, -1, -1, pOrigin,
                                         pOut);
  }
  return 0;
}

/* ---- the alignment grid of a slot ---------------------------------------------------------- */

/* Grid point (i, j) of the irregular pattern: column j holds the corners along x. */
static int32_t irregular_grid_point(int32_t i, int32_t j, double *pG) {
  // Indices from the lookup are checked against the table, and a column may be absent. On a return
  // of 1 pG is not written.
  if (!g_irregular_pattern || i < 0 || j < 0 || i >= g_irregular_pattern_rows ||
      j >= g_irregular_pattern_columns || !g_irregular_pattern[j])
    return 1;
  pG[0] = g_irregular_pattern[j][2 * i];
  pG[1] = g_irregular_pattern[j][2 * i + 1];
  return 0;
}

// Goes through the pattern links of the copy's stencil. The spacing is the largest that an
// applicable link asks for, while the origin comes from the last such link on each axis. Outputs
// stay 0 where no link applies, and x is filled only when surface_pattern is 2.
int32_t abricht_grid_for_copy(const PlacementRec *pState, int32_t k, double *pOriginX,
                              double *pOriginY, double *pSpacingX, double *pSpacingY) {
  NEST_COUNT_CALL();
  *pOriginX = *pOriginY = *pSpacingX = *pSpacingY = 0.0;
  if (surface_pattern == 0 || !pState || k < 1 || k > pState->count) return 0;
  int32_t s = pState->stencil[k];
  if (s < 1 || s > stencil_count) return 0;
  const StencilRec *pS = &stencil_table[s];
  double rx = g_rapport_x, ry = g_rapport_y;
  double x0 = g_rapport_offset_x, y0 = g_rapport_offset_y;
  int32_t bChecks = surface_pattern == 2;
  for (int32_t l = 0; l < pS->pattern_count; l++) {
    const PatternLink *pL = &pS->pattern_constraints[l];
    // A link involving one stencil depends on no other copy: its origin is fixed relative to the
    // fabric offset and its step is half a repeat times the factor. With rx = 60 and fx = 1 the
    // spacing is 30.
    if (pL->stencil_count == 1) {
      if (bChecks && fabs(0.5 * rx * pL->fx) > *pSpacingX) *pSpacingX = fabs(0.5 * rx * pL->fx);
      if (fabs(0.5 * ry * pL->fy) > *pSpacingY) *pSpacingY = fabs(0.5 * ry * pL->fy);
      if (bChecks) *pOriginX = x0 + pL->cx;
      *pOriginY = y0 + pL->cy;
      continue;
    }
    int32_t b = pL->partner;
    if (b < 1 || b > stencil_count || b > pState->stencil_count || !pState->stencil_entries ||
        pState->stencil_entry_counts[b] < 1)
      continue;
    // The partner is represented by its first entry, and the link is passed over as long as that
    // entry isn't placed.
    int32_t e = pState->stencil_entries[b][0];
    if (!pState->placed[e]) continue;
    double P[2] = {pState->position[2 * e], pState->position[2 * e + 1]};
    double bAngle = pState->angle[e];
    int32_t entry = -1, i = 0, j = 0;
    double point[2] = {0.0, 0.0}, G[2];
    // The order matters: the hook must succeed and fill i and j before irregular_grid_point reads
    // them, and G is valid only if that call returns 0.
    if (g_irregular_pattern &&
        irregular_pattern_cell_hook(b, P[0], P[1], bAngle, &entry, point, &i, &j) == 0 &&
        irregular_grid_point(i, j, G) == 0) {
      // Keeps the true position as the turning centre, because P is changed before the rotation
      // below.
      double P0[2] = {P[0], P[1]};
      // Takes out the distance between the real grid point and its regular counterpart, so the
      // formulas below can assume an even repeat. With i = 2, rx = 50, x0 = 0 and a real point at
      // x = 103, P moves back by 3.
      P[0] -= G[0] - (i * rx + x0);
      P[1] -= G[1] - (j * ry + y0);
      if (bAngle != 0.0) {
        double turned[2] = {point[0], point[1]};
        rotate_polygon_about(turned, 1, P0[0], P0[1], bAngle, 0);
        // Also removes the shift that the partner's rotation gives to the point reported by the
        // hook.
        P[0] -= turned[0] - point[0];
        P[1] -= turned[1] - point[1];
      }
    }
    // A factor of 0 means the link doesn't tie this axis to the partner. Otherwise the partner's
    // distance from the offset is scaled: x0 = 5, P = 25, fx = -1 and cx = 10 give 5 - 20 + 10 =
    // -5.
    if (bChecks && pL->fx != 0.0) {
      if (rx > *pSpacingX) *pSpacingX = rx;
      *pOriginX = x0 + (P[0] - x0) * pL->fx + pL->cx;
    }
    if (pL->fy != 0.0) {
      if (ry > *pSpacingY) *pSpacingY = ry;
      *pOriginY = y0 + (P[1] - y0) * pL->fy + pL->cy;
    }
  }
  return 0;
}

/* ---- the allowance cache ------------------------------------------------------------------- */

typedef struct AllowanceEntry {
  // The allowance pair is the lookup key; the entry owns pts and angles, and angles may be null.
  double dx, dy;
  double *pts;
  double *angles;
  int32_t count;
  double area;
} AllowanceEntry;

typedef struct AllowanceList {
  AllowanceEntry *entries;
  int32_t count;
} AllowanceList;

static AllowanceList *s_aLists = nullptr;   /* per stencil 0 .. s_nLists - 1 */
static int32_t s_nLists = 0;
static int32_t s_cacheRequest = -1;         /* the request the cache was built under */

// Also invalidates pointers handed out earlier with share set, since those are the cache's own
// arrays.
int32_t allowance_cache_free(void) {
  for (int32_t k = 0; k < s_nLists; k++) {
    for (int32_t i = 0; i < s_aLists[k].count; i++) {
      ne_free(s_aLists[k].entries[i].pts);
      ne_free(s_aLists[k].entries[i].angles);
    }
    ne_free(s_aLists[k].entries);
  }
  ne_free(s_aLists);
  s_aLists = nullptr;
  s_nLists = 0;
  s_cacheRequest = -1;
  return 0;
}

// Null means either no input or no memory; hand_out tells the two apart by looking at the source
// pointer.
static double *copy_doubles(const double *a, int32_t n) {
  if (!a || n < 1) return nullptr;
  double *p = (double *)ne_malloc((size_t)n * sizeof(double));
  if (p) memcpy(p, a, (size_t)n * sizeof(double));
  return p;
}

/* Hands out one outline: copies (share 0) or the arrays themselves. 1 when a copy fails. */
static int32_t hand_out(const double *aPts, const double *aAngles, int32_t n, double area,
                        double **ppPts, double **ppAngles, int32_t *pCount, double *pArea,
                        int32_t share) {
  if (share) {
    *ppPts = (double *)aPts;
    if (ppAngles) *ppAngles = (double *)aAngles;
  } else {
    *ppPts = copy_doubles(aPts, 2 * n);
    if (!*ppPts) return 1;
    if (ppAngles) {
      *ppAngles = copy_doubles(aAngles, n);
      if (aAngles && !*ppAngles) {
        // Gives back the points already copied, so a failed call leaves the caller nothing to
        // free.
        ne_free(*ppPts);
        *ppPts = nullptr;
        return 1;
      }
    }
  }
  *pCount = n;
  if (pArea) *pArea = area;
  return 0;
}

// Returns the outer KBF outline of stencil k swept by dx and dy, computing each pair once per
// request. With share 0 the caller owns the copies; otherwise the arrays still belong to the cache
// or the stencil table and must not be freed or changed.
int32_t hg_verwalte_loesung_von_abrichtbed(int32_t k, double dx, double dy, double **ppPts,
                                           double **ppAngles, int32_t *pCount, double *pArea,
                                           int32_t share) {
  NEST_COUNT_CALL();
  *ppPts = nullptr;
  if (ppAngles) *ppAngles = nullptr;
  *pCount = 0;
  if (k < 1 || k > stencil_count) return 1;
  // A new request or a larger stencil table makes the cache stale. Stencil numbers start at 1,
  // hence the extra list. If the allocation fails, the freed state remains and the next call tries
  // again.
  if (s_cacheRequest != nest_request_number || s_nLists < stencil_count + 1) {
    allowance_cache_free();
    s_aLists = (AllowanceList *)ne_calloc((size_t)stencil_count + 1, sizeof(AllowanceList));
    if (!s_aLists) return 1;
    s_nLists = stencil_count + 1;
    s_cacheRequest = nest_request_number;
  }
  const StencilRec *s = &stencil_table[k];
  if (s->outline_counts[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER] < 1) return 1;
  const StencilOutlineRec *pKbf = s->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0];
  if (!pKbf || !pKbf->pts || pKbf->count < 1) return 1;
  // Without an allowance the stencil's own outline is handed out and nothing is cached.
  if (dx == 0.0 && dy == 0.0)
    return hand_out(pKbf->pts, pKbf->inner_angles, pKbf->count, pKbf->area, ppPts, ppAngles,
                    pCount, pArea, share);

  AllowanceList *pList = &s_aLists[k];
  AllowanceEntry *pEntry = nullptr;
  for (int32_t i = 0; i < pList->count && !pEntry; i++) {
    // The match is exact, so values that differ only by rounding get separate entries.
    if (pList->entries[i].dx == dx && pList->entries[i].dy == dy) pEntry = &pList->entries[i];
  }
  if (!pEntry) {
    const double aDist[2] = {dx, dy};
    // The sweep runs by dx along direction 0 and by dy along a quarter turn.
    const double aDir[2] = {0.0, NEST_HALF_PI};
    double **aaPolys = nullptr, **aaAngles = nullptr, *aAreas = nullptr;
    int32_t *aCounts = nullptr, number = 0;
    double area = pKbf->area < NEST_NO_LIMIT ? pKbf->area : -1.0;
    int32_t rc = sweep_polygon_multi(pKbf->pts, pKbf->inner_angles, area, pKbf->count,
                                     &aaPolys, &number, &aaAngles, &aAreas, &aCounts, aDist,
                                     aDir, 2, 0);
    if (rc != 0 || number < 1 || !aaPolys || !aaPolys[0] || aCounts[0] < 1) {
      free_polygon_set(aaPolys, aaAngles, aCounts, aAreas, number);
      return 1;
    }
    // Growing moves only the entry records, not the point arrays they refer to, so outlines shared
    // earlier stay valid. On failure the old list is still intact and its count unchanged.
    AllowanceEntry *aGrown = (AllowanceEntry *)ne_realloc(
        pList->entries, (size_t)(pList->count + 1) * sizeof(AllowanceEntry));
    if (!aGrown) {
      free_polygon_set(aaPolys, aaAngles, aCounts, aAreas, number);
      return 1;
    }
    pList->entries = aGrown;
    pEntry = &pList->entries[pList->count++];
    pEntry->dx = dx;
    pEntry->dy = dy;
    pEntry->pts = aaPolys[0];
    pEntry->angles = aaAngles ? aaAngles[0] : nullptr;
    pEntry->count = aCounts[0];
    pEntry->area = aAreas ? aAreas[0] : -1.0;
    // The entry has taken over the first polygon; clearing its slots keeps free_polygon_set from
    // releasing it along with the rest of the set.
    aaPolys[0] = nullptr;
    if (aaAngles) aaAngles[0] = nullptr;
    free_polygon_set(aaPolys, aaAngles, aCounts, aAreas, number);
  }
  return hand_out(pEntry->pts, pEntry->angles, pEntry->count, pEntry->area, ppPts, ppAngles,
                  pCount, pArea, share);
}
