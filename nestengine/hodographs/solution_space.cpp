/*
 * solution_space.cpp: the solution space of a stencil and the entry of placement through it
 * (see solution_space.h).
 *
 * HOW IT WORKS (layer type 2, a stencil without a left/right role)
 *   1. b, the highest reference y that keeps the stencil below the middle line, and c, the
 *      lowest that keeps it above, come from its extremes at its flip and angle.
 *   2. Each region's outer polygon is cut at y = b (the pieces below the line) and at y = c
 *      (the pieces above it). The line runs left to right, so the side below it is its right.
 *   3. A hole of the region that crosses a limit is cut out of every piece of that band; a piece
 *      that nothing is left of is dropped. A hole that lies within the band (touching the limit
 *      at most) becomes a hole of the piece that holds its first vertex. Any other hole lies in
 *      the other band or between the two and is not part of this band's space.
 *
 * Everything is built into a SpaceBuilder whose arrays grow as pieces come; a failure frees
 * what was built, so a caller never sees half a space.
 */
#include "nestengine/hodographs/solution_space.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/hg_tolerances.h"
#include "nestengine/hodographs/polygon_fold.h"
#include "nestengine/hodographs/polygon_set_union.h"
#include "nestengine/hodographs/space_position.h"

double sol_space_spread_x = 2.16;
double sol_space_spread_y = 2.16;
double sol_space_spread_mid = 2.16;
double plaz_length_limit_1 = 1e99;
double plaz_length_limit_2 = 1e99;

namespace {

/* The solution space being built. */
typedef struct SpaceBuilder {
  SolutionSpace space;
  int32_t capacity;
} SpaceBuilder;

double *copy_points(const double *aPts, int32_t n) {
  double *aCopy = (double *)ne_malloc(2 * (size_t)(n > 0 ? n : 1) * sizeof *aCopy);
  if (aCopy != nullptr && n > 0) memcpy(aCopy, aPts, 2 * (size_t)n * sizeof *aCopy);
  return aCopy;
}

/* Grows every per-region array so that one more region fits. */
int32_t builder_reserve(SpaceBuilder *p) {
  SolutionSpace *s = &p->space;
  if (s->n < p->capacity) return 0;
  int32_t cap = p->capacity > 0 ? 2 * p->capacity : 4;
  double **aaPolys = (double **)ne_realloc(s->polys, (size_t)cap * sizeof *aaPolys);
  if (aaPolys == nullptr) return 99;
  s->polys = aaPolys;
  int32_t *aCounts = (int32_t *)ne_realloc(s->counts, (size_t)cap * sizeof *aCounts);
  if (aCounts == nullptr) return 99;
  s->counts = aCounts;
  double ***aaaHoles = (double ***)ne_realloc(s->holes, (size_t)cap * sizeof *aaaHoles);
  if (aaaHoles == nullptr) return 99;
  s->holes = aaaHoles;
  int32_t **aaHoleCounts = (int32_t **)ne_realloc(s->hole_counts, (size_t)cap * sizeof *aaHoleCounts);
  if (aaHoleCounts == nullptr) return 99;
  s->hole_counts = aaHoleCounts;
  int32_t *aHoleNumbers = (int32_t *)ne_realloc(s->hole_numbers, (size_t)cap * sizeof *aHoleNumbers);
  if (aHoleNumbers == nullptr) return 99;
  s->hole_numbers = aHoleNumbers;
  int32_t *aKinds = (int32_t *)ne_realloc(s->kinds, (size_t)cap * sizeof *aKinds);
  if (aKinds == nullptr) return 99;
  s->kinds = aKinds;
  p->capacity = cap;
  return 0;
}

/* Appends a region that owns aPts (n points), with no holes yet. On failure aPts is freed. */
int32_t builder_add_region(SpaceBuilder *p, double *aPts, int32_t n) {
  if (builder_reserve(p) != 0) {
    ne_free(aPts);
    return 99;
  }
  SolutionSpace *s = &p->space;
  s->polys[s->n] = aPts;
  s->counts[s->n] = n;
  s->holes[s->n] = nullptr;
  s->hole_counts[s->n] = nullptr;
  s->hole_numbers[s->n] = 0;
  s->kinds[s->n] = SPACE_KIND_AREA;
  s->n++;
  return 0;
}

/* Appends a copy of the hole (n points) to region r. */
int32_t builder_add_hole(SpaceBuilder *p, int32_t r, const double *aHole, int32_t n) {
  SolutionSpace *s = &p->space;
  int32_t h = s->hole_numbers[r];
  double **aaHoles = (double **)ne_realloc(s->holes[r], (size_t)(h + 1) * sizeof *aaHoles);
  if (aaHoles == nullptr) return 99;
  s->holes[r] = aaHoles;
  int32_t *aCounts = (int32_t *)ne_realloc(s->hole_counts[r], (size_t)(h + 1) * sizeof *aCounts);
  if (aCounts == nullptr) return 99;
  s->hole_counts[r] = aCounts;
  double *aCopy = copy_points(aHole, n);
  if (aCopy == nullptr) return 99;
  aaHoles[h] = aCopy;
  aCounts[h] = n;
  s->hole_numbers[r] = h + 1;
  return 0;
}

void builder_release(SpaceBuilder *p) {
  SolutionSpace *s = &p->space;
  solution_space_free(s->polys, s->counts, s->n, s->holes, s->hole_counts, s->hole_numbers,
                      s->kinds);
  memset(p, 0, sizeof *p);
}

/* The seven arrays exist even for an empty space. */
int32_t builder_ensure_arrays(SpaceBuilder *p) {
  return p->capacity > 0 ? 0 : builder_reserve(p);
}

/* The regions copied as they are. */
int32_t copy_regions(SpaceBuilder *p, const double *const *aaPolys, const int32_t *aCounts,
                     int32_t n, const double *const *const *aaaHoles,
                     const int32_t *const *aaHoleCounts, const int32_t *aHoleNumbers) {
  for (int32_t i = 0; i < n; i++) {
    double *aCopy = copy_points(aaPolys[i], aCounts[i]);
    if (aCopy == nullptr || builder_add_region(p, aCopy, aCounts[i]) != 0) return 99;
    int32_t nHoles = aHoleNumbers != nullptr ? aHoleNumbers[i] : 0;
    for (int32_t h = 0; h < nHoles; h++)
      if (builder_add_hole(p, p->space.n - 1, aaaHoles[i][h], aaHoleCounts[i][h]) != 0) return 99;
  }
  return 0;
}

/* One band of one region: the pieces of the outer polygon on the band's side of y = limit
   (bUpper: above it), with the region's holes cut out or attached. */
int32_t add_band_of_region(SpaceBuilder *p, const double *aOuter, const double *aAngles,
                           double area, int32_t nOuter, const double *const *aaHoles,
                           const int32_t *aHoleCounts, const double *aHoleAreas, int32_t nHoles,
                           const double *aHoleYmin, const double *aHoleYmax, double limit,
                           bool bUpper) {
  double aP1[2] = {HG_SPACE_BAND_LEFT_X, limit};
  double aP2[2] = {max_surface_length + HG_SPACE_BAND_RIGHT_MARGIN, limit};
  double **aaPieces = nullptr;
  int32_t *aPieceCounts = nullptr, m = 0;
  int32_t rc = bUpper ? fold_polygon_at_line(aOuter, aAngles, area, nOuter, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, &aaPieces, nullptr,
                                             nullptr, &aPieceCounts, &m, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, aP1, aP2)
                      : fold_polygon_at_line(aOuter, aAngles, area, nOuter, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, &aaPieces, nullptr,
                                             nullptr, &aPieceCounts, &m, aP1, aP2);
  if (rc != 0) return 99;
  if (m < 1) {
    ne_free(aaPieces);
    ne_free(aPieceCounts);
    return 0;
  }

  /* Per piece the holes it gets, as indices into the region's holes. */
  int32_t *aHoleOwner = nullptr;
  if (nHoles > 0) {
    aHoleOwner = (int32_t *)ne_malloc((size_t)nHoles * sizeof *aHoleOwner);
    if (aHoleOwner == nullptr) rc = 99;
  }
  for (int32_t j = 0; j < nHoles && rc == 0; j++) {
    aHoleOwner[j] = -1;
    const double *aHole = aaHoles[j];
    int32_t nHole = aHoleCounts[j];
    bool bCrosses = aHoleYmin[j] < limit && limit < aHoleYmax[j];
    bool bInside = bUpper ? aHoleYmin[j] >= limit : aHoleYmax[j] <= limit;
    if (bCrosses) {
      /* Cut the hole out of every piece it reaches; a piece nothing is left of goes. */
      double holeArea = aHoleAreas != nullptr && aHoleAreas[j] >= 0.0 ? aHoleAreas[j] : -1.0;
      for (int32_t q = 0; q < m && rc == 0; q++) {
        if (aaPieces[q] == nullptr || !bbox_overlap(aaPieces[q], aPieceCounts[q], aHole, nHole))
          continue;
        double **aaDiff = nullptr;
        int32_t *aDiffCounts = nullptr, nDiff = 0;
        if (npolygon_udi(aaPieces[q], 0, -1.0, aPieceCounts[q], aHole, 0, holeArea, nHole,
                         nullptr, 0, 0, &aaDiff, nullptr, nullptr, &aDiffCounts, &nDiff, 0,
                         BOOLEAN_DIFFERENCE) != 0) {
          rc = 99;
          break;
        }
        ne_free(aaPieces[q]);
        aaPieces[q] = nDiff > 0 ? aaDiff[0] : nullptr;
        aPieceCounts[q] = nDiff > 0 ? aDiffCounts[0] : 0;
        for (int32_t t = 1; t < nDiff; t++) ne_free(aaDiff[t]);
        ne_free(aaDiff);
        ne_free(aDiffCounts);
      }
    } else if (bInside) {
      if (m == 1) {
        aHoleOwner[j] = 0;
      } else {
        for (int32_t q = 0; q < m && aHoleOwner[j] < 0; q++)
          if (aaPieces[q] != nullptr &&
              point_in_polygon(aHole[0], aHole[1], aaPieces[q], aPieceCounts[q],
                               HG_SPACE_HOLE_EXPONENT, nullptr) != 0)
            aHoleOwner[j] = q;
      }
    }
  }

  /* The pieces that are left become regions, in the cut's order. */
  for (int32_t q = 0; q < m; q++) {
    if (rc != 0 || aaPieces[q] == nullptr) {
      ne_free(aaPieces[q]);
      continue;
    }
    rc = builder_add_region(p, aaPieces[q], aPieceCounts[q]);
    for (int32_t j = 0; j < nHoles && rc == 0; j++)
      if (aHoleOwner[j] == q) rc = builder_add_hole(p, p->space.n - 1, aaHoles[j], aHoleCounts[j]);
  }
  ne_free(aHoleOwner);
  ne_free(aaPieces);
  ne_free(aPieceCounts);
  return rc;
}

}  // namespace

void solution_space_free(double **aaPolys, int32_t *aCounts, int32_t n, double ***aaaHoles,
                         int32_t **aaHoleCounts, int32_t *aHoleNumbers, int32_t *aKinds) {
  for (int32_t i = 0; i < n; i++) {
    if (aaPolys != nullptr) ne_free(aaPolys[i]);
    if (aaaHoles != nullptr && aaaHoles[i] != nullptr) {
      int32_t nHoles = aHoleNumbers != nullptr ? aHoleNumbers[i] : 0;
      for (int32_t h = 0; h < nHoles; h++) ne_free(aaaHoles[i][h]);
      ne_free(aaaHoles[i]);
    }
    if (aaHoleCounts != nullptr) ne_free(aaHoleCounts[i]);
  }
  ne_free(aaPolys);
  ne_free(aCounts);
  ne_free(aaaHoles);
  ne_free(aaHoleCounts);
  ne_free(aHoleNumbers);
  ne_free(aKinds);
}

int32_t hg_bestimme_loesungsraum(const PlacementRec *pState, const StencilRec *pStencil,
                                 int32_t k, int32_t flip, double angle,
                                 const double *const *aaPolys, const int32_t *aCounts,
                                 const double *const *aaAngles, const double *aAreas, int32_t n,
                                 const double *const *const *aaaHoles,
                                 const int32_t *const *aaHoleCounts,
                                 const double *const *const *aaaHoleAngles,
                                 const double *const *aaHoleAreas, const int32_t *aHoleNumbers,
                                 double ***paaSpace, int32_t **paCounts, int32_t *pnSpace,
                                 double ****paaaHoles, int32_t ***paaHoleCounts,
                                 int32_t **paHoleNumbers, int32_t **paKinds, void **ppUnused1,
                                 void **ppUnused2) {
  (void)pState;
  (void)aaaHoleAngles;
  (void)ppUnused1;
  (void)ppUnused2;
  if (paaSpace == nullptr || paCounts == nullptr || pnSpace == nullptr || paaaHoles == nullptr ||
      paaHoleCounts == nullptr || paHoleNumbers == nullptr || paKinds == nullptr ||
      pStencil == nullptr)
    return 9;
  SpaceBuilder b;
  memset(&b, 0, sizeof b);
  int32_t rc = builder_ensure_arrays(&b);
  bool bPair = pStencil->lr_role == 1 || pStencil->lr_role == 2;
  if (rc == 0 && (layer_type != 2 || bPair)) {
    rc = copy_regions(&b, aaPolys, aCounts, n, aaaHoles, aaHoleCounts, aHoleNumbers);
  } else if (rc == 0) {
    /* The band limits from the stencil's extremes at the flip and angle it is placed at. */
    double ymin = 0.0, ymax = 0.0;
    bestimme_extremwerte_einer_flip_dreh_schabl(k, flip, angle, EXTREMES_REQUEST, nullptr,
                                                nullptr, nullptr, &ymin, &ymax, nullptr,
                                                nullptr);
    double half = current_surface_width / 2.0;
    double lowLimit = half - (ymax - pStencil->ref_y);
    double highLimit = half + (pStencil->ref_y - ymin);
    double *aYmin = nullptr, *aYmax = nullptr;
    int32_t nMaxHoles = 0;
    for (int32_t i = 0; i < n; i++)
      if (aHoleNumbers != nullptr && aHoleNumbers[i] > nMaxHoles) nMaxHoles = aHoleNumbers[i];
    if (nMaxHoles > 0) {
      aYmin = (double *)ne_malloc((size_t)nMaxHoles * sizeof *aYmin);
      aYmax = (double *)ne_malloc((size_t)nMaxHoles * sizeof *aYmax);
      if (aYmin == nullptr || aYmax == nullptr) rc = 99;
    }
    for (int32_t i = 0; i < n && rc == 0; i++) {
      int32_t nHoles = aHoleNumbers != nullptr ? aHoleNumbers[i] : 0;
      for (int32_t h = 0; h < nHoles; h++) {
        aYmin[h] = polygon_min_y(aaaHoles[i][h], aaHoleCounts[i][h]);
        aYmax[h] = polygon_max_y(aaaHoles[i][h], aaHoleCounts[i][h]);
      }
      const double *aAngles = aaAngles != nullptr ? aaAngles[i] : nullptr;
      double area = aAreas != nullptr && aAreas[i] >= 0.0 ? aAreas[i] : -1.0;
      const double *const *aaHoles = nHoles > 0 ? aaaHoles[i] : nullptr;
      const int32_t *aHoleCounts = nHoles > 0 ? aaHoleCounts[i] : nullptr;
      const double *aHoleAreas = nHoles > 0 && aaHoleAreas != nullptr ? aaHoleAreas[i] : nullptr;
      rc = add_band_of_region(&b, aaPolys[i], aAngles, area, aCounts[i], aaHoles, aHoleCounts,
                              aHoleAreas, nHoles, aYmin, aYmax, lowLimit, false);
      if (rc == 0)
        rc = add_band_of_region(&b, aaPolys[i], aAngles, area, aCounts[i], aaHoles, aHoleCounts,
                                aHoleAreas, nHoles, aYmin, aYmax, highLimit, true);
    }
    ne_free(aYmin);
    ne_free(aYmax);
  }
  if (rc != 0) {
    builder_release(&b);
    *paaSpace = nullptr;
    *paCounts = nullptr;
    *pnSpace = 0;
    *paaaHoles = nullptr;
    *paaHoleCounts = nullptr;
    *paHoleNumbers = nullptr;
    *paKinds = nullptr;
    return 99;
  }
  *paaSpace = b.space.polys;
  *paCounts = b.space.counts;
  *pnSpace = b.space.n;
  *paaaHoles = b.space.holes;
  *paaHoleCounts = b.space.hole_counts;
  *paHoleNumbers = b.space.hole_numbers;
  *paKinds = b.space.kinds;
  return 0;
}

int32_t solution_space_position(const PlacementRec *pState, const PlazCandidateRec *pCand,
                                const double *const *aaPolys, const int32_t *aCounts,
                                const double *const *aaAngles, const double *aAreas, int32_t n,
                                const double *const *const *aaaHoles,
                                const int32_t *const *aaHoleCounts,
                                const double *const *const *aaaHoleAngles,
                                const double *const *aaHoleAreas, const int32_t *aHoleNumbers,
                                int32_t *pFlag, double *pPosition) {
  if (pFlag != nullptr) *pFlag = -1;
  if (pCand == nullptr || pPosition == nullptr || stencil_table == nullptr ||
      pCand->stencil < 1 || pCand->stencil > stencil_count)
    return 9;
  int32_t k = pCand->stencil;
  const StencilRec *pStencil = &stencil_table[k];
  SolutionSpace s;
  memset(&s, 0, sizeof s);
  int32_t rc = hg_bestimme_loesungsraum(pState, pStencil, k, pCand->flip, pCand->angle, aaPolys,
                                        aCounts, aaAngles, aAreas, n, aaaHoles, aaHoleCounts,
                                        aaaHoleAngles, aaHoleAreas, aHoleNumbers, &s.polys,
                                        &s.counts, &s.n, &s.holes, &s.hole_counts,
                                        &s.hole_numbers, &s.kinds, nullptr, nullptr);
  if (rc == 0)
    rc = hg_bestimme_position_in_loesungsraum(pState, pCand->angle, pCand->left_edge,
                                              pCand->x_side, pStencil, k, s.polys, s.counts, s.n,
                                              s.holes, s.hole_counts, s.hole_numbers, s.kinds,
                                              pPosition);
  solution_space_free(s.polys, s.counts, s.n, s.holes, s.hole_counts, s.hole_numbers, s.kinds);
  return rc;
}
