/*
 * free_regions.cpp: cutting placed polygons out of the free regions, and the contact score.
 */
#include "nestengine/placement/free_regions.h"

#include <algorithm>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/clean_polygon.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/difference_with_inner_polygon.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/self_intersection.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_outlines.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/vertex_reduction.h"
#include "nestengine/hodographs/narrow_places.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

/* ---- Region lists ---- */

void free_region_list(double ***paaRings, int32_t **paCounts, double **paAreas,
                      int32_t *pnRegions) {
  // The rings are owned one by one and the three arrays separately, so the rings go first, while
  // the array that holds them still exists. The count must match the array at this point.
  // Afterwards pointers and count are cleared, so the list can be filled again from empty.
  if (*paaRings)
    for (int32_t i = 0; i < *pnRegions; i++) ne_free((*paaRings)[i]);
  ne_free(*paaRings);
  ne_free(*paCounts);
  ne_free(*paAreas);
  *paaRings = nullptr;
  *paCounts = nullptr;
  *paAreas = nullptr;
  *pnRegions = 0;
}

/* Room for `extra` more regions at the end of the list. 0, or 99 (the list as it was). */
static int32_t grow_regions(double ***paaRings, int32_t **paCounts, double **paAreas, int32_t n,
                            int32_t extra) {
  // With nothing to add the arrays stay untouched, and the call succeeds even on an empty list.
  if (extra <= 0) return 0;
  // The arrays get exactly n + extra slots and no spare room is recorded, so every append needs
  // its own call first. The count is not raised here; the caller does that as it fills the slots.
  size_t m = (size_t)(n + extra);
  // Each new pointer is stored as soon as its array has moved, because the old block is then gone.
  // If a later array fails, the first ones are merely longer than needed, and the n regions still
  // read the same.
  double **aR = (double **)ne_realloc(*paaRings, m * sizeof *aR);
  if (!aR) return 99;
  *paaRings = aR;
  int32_t *aC = (int32_t *)ne_realloc(*paCounts, m * sizeof *aC);
  if (!aC) return 99;
  *paCounts = aC;
  double *aA = (double *)ne_realloc(*paAreas, m * sizeof *aA);
  if (!aA) return 99;
  *paAreas = aA;
  return 0;
}

/* The pieces of one cut region, owned here until they replace the region. */
typedef struct RegionPieces {
  double **pts;
  int32_t *counts;
  double *areas;
  int32_t n;
} RegionPieces;

// Only for pieces whose rings still belong to the record. Once rings have moved into another list,
// the three arrays are freed alone; calling this then would free rings that are in use.
static void pieces_free(RegionPieces *p) {
  release_polygon_set(&p->pts, nullptr, &p->areas, &p->counts, &p->n);
}

/* Takes piece i out of the list (its ring freed); the last piece moves to its place. */
static void pieces_drop(RegionPieces *p, int32_t i) {
  // The order of the pieces is not kept. A loop that drops while it walks must therefore run from
  // the end to the start: the piece that moves into slot i has then already been looked at.
  ne_free(p->pts[i]);
  p->n--;
  p->pts[i] = p->pts[p->n];
  p->counts[i] = p->counts[p->n];
  p->areas[i] = p->areas[p->n];
  p->pts[p->n] = nullptr;
}

// The area carries the sign of the ring's direction, and it stays 0 if the measurement sets
// nothing.
static double ring_area(const double *a, int32_t n) {
  double area = 0.0;
  polygon_signed_area(a, n, &area);
  return area;
}

// b receives min x, min y, max x, max y. The start values are inside out, so the first point sets
// all four sides.
static void ring_box(const double *a, int32_t n, double *b) {
  b[0] = b[1] = 1e99;
  b[2] = b[3] = -1e99;
  for (int32_t i = 0; i < n; i++) {
    b[0] = a[2 * i] < b[0] ? a[2 * i] : b[0];
    b[1] = a[2 * i + 1] < b[1] ? a[2 * i + 1] : b[1];
    b[2] = a[2 * i] > b[2] ? a[2 * i] : b[2];
    b[3] = a[2 * i + 1] > b[3] ? a[2 * i + 1] : b[3];
  }
}

/* The filters after a cut, in order: small pieces, cleaning, neck split, reduction. 0 or 99. */
static int32_t filter_pieces(RegionPieces *p, double min_area, double cut_width, int32_t reduce,
                             double reduce_budget, double reduce_step, int32_t reduce_option,
                             int32_t split_vertices, double *pLost) {
  // Example with min_area 2 and areas 5, 1, 8: slot 2 passes, slot 1 is dropped and the 8 moves
  // into it, then slot 0 passes. The moved 8 needs no second test. Dropped area is added to the
  // loss only when it is positive.
  for (int32_t i = p->n - 1; i >= 0; i--) {
    if (p->areas[i] < min_area) {
      *pLost += p->areas[i] > 0.0 ? p->areas[i] : 0.0;
      pieces_drop(p, i);
    }
  }
  // Cleaning works in place and can leave fewer than three points. The area from before is kept,
  // since it is what gets lost when the ring collapses.
  for (int32_t i = p->n - 1; i >= 0; i--) {
    double before = p->areas[i];
    clean_polygon(p->pts[i], nullptr, &p->counts[i], CLEAN_COINCIDENT | CLEAN_CROSSINGS | CLEAN_STRAIGHT,
                  0, FREE_REGION_CLEAN_AREA, FREE_REGION_CLEAN_ANGLE, FREE_REGION_CLEAN_AREA);
    if (p->counts[i] < 3) {
      *pLost += before > 0.0 ? before : 0.0;
      pieces_drop(p, i);
      continue;
    }
    // Cleaning moves or removes vertices, so the area is measured anew; the neck split below is
    // given this value.
    p->areas[i] = ring_area(p->pts[i], p->counts[i]);
  }
  // A negative cut_width turns the neck split off. Pieces with fewer than split_vertices points
  // are passed over as well.
  if (cut_width >= 0.0) {
    for (int32_t i = p->n - 1; i >= 0; i--) {
      if (p->counts[i] < split_vertices) continue;
      RegionPieces sub = {nullptr, nullptr, nullptr, 0};
      double removed = 0.0;
      int32_t rc = cut_at_narrow_places(p->pts[i], nullptr, p->counts[i], p->areas[i], 0, 0,
                                        cut_width, min_area, &sub.pts, nullptr, &sub.counts,
                                        &sub.areas, &sub.n, &removed);
      if (rc == 99) return 99;
      if (rc != 0) continue;  /* the piece stays as it is */
      *pLost += removed;
      // The split can produce parts below the minimum although the whole piece was above it, so
      // the size filter is repeated on its result.
      for (int32_t j = sub.n - 1; j >= 0; j--) {
        if (sub.areas[j] < min_area) {
          *pLost += sub.areas[j] > 0.0 ? sub.areas[j] : 0.0;
          pieces_drop(&sub, j);
        }
      }
      // The first part takes slot i, so only sub.n - 1 new slots are needed. Room is made before
      // any ring changes hands: on failure the parts still belong to sub and the piece to p, and
      // each side can be freed once.
      if (sub.n > 1 && grow_regions(&p->pts, &p->counts, &p->areas, p->n, sub.n - 1) != 0) {
        pieces_free(&sub);
        return 99;
      }
      if (sub.n == 0) {
        pieces_drop(p, i);
      } else {
        ne_free(p->pts[i]);
        p->pts[i] = sub.pts[0];
        p->counts[i] = sub.counts[0];
        p->areas[i] = sub.areas[0];
        // Further parts go to the end of the list. As the outer loop counts down from the old end,
        // they are not split again. Example: three parts of piece 1 in a list of four land in
        // slots 1, 4 and 5.
        for (int32_t j = 1; j < sub.n; j++) {
          p->pts[p->n] = sub.pts[j];
          p->counts[p->n] = sub.counts[j];
          p->areas[p->n] = sub.areas[j];
          p->n++;
        }
      }
      // The rings now belong to p, or were freed when dropped, so only the arrays of sub are
      // released.
      ne_free(sub.pts);
      ne_free(sub.counts);
      ne_free(sub.areas);
    }
  }
  // Reduction comes last, so it works on the final pieces. It writes to a new ring; when it fails
  // or leaves fewer than three points, that ring is freed and the unreduced piece stays.
  if (reduce) {
    for (int32_t i = 0; i < p->n; i++) {
      double *aOut = nullptr;
      int32_t nOut = 0;
      int32_t rc = vbt(p->pts[i], nullptr, p->counts[i], 0, 0, 0, reduce_budget, reduce_step,
                       1e99, &aOut, nullptr, &nOut, nullptr, reduce_option, split_vertices,
                       FREE_REGION_REDUCE_FLOOR, 1e99, VBT_REMOVAL | VBT_EXTENSION | VBT_SLIDE);
      if (rc == 99) return 99;
      if (rc != 0 || nOut < 3) {
        ne_free(aOut);
        continue;
      }
      ne_free(p->pts[i]);
      p->pts[i] = aOut;
      p->counts[i] = nOut;
      // The reduced outline encloses a different area, and later ordering and size tests read this
      // value.
      p->areas[i] = ring_area(aOut, nOut);
    }
  }
  return 0;
}

/* The insertion sort: in place, stable, and what a list with an area that is not a number
   orders by (such an area stops every move past it). */
static void insertion_order(double **aaRings, int32_t *aCounts, double *aAreas, int32_t n,
                            int32_t largest_first) {
  for (int32_t i = 1; i < n; i++) {
    double *r = aaRings[i];
    int32_t c = aCounts[i];
    double a = aAreas[i];
    int32_t j = i - 1;
    // The comparison is strict, so equal areas are not moved past each other, which keeps the sort
    // stable. Any comparison with a value that is not a number is false and ends the move.
    while (j >= 0 && (largest_first ? aAreas[j] < a : aAreas[j] > a)) {
      aaRings[j + 1] = aaRings[j];
      aCounts[j + 1] = aCounts[j];
      aAreas[j + 1] = aAreas[j];
      j--;
    }
    aaRings[j + 1] = r;
    aCounts[j + 1] = c;
    aAreas[j + 1] = a;
  }
}

void order_free_regions(double **aaRings, int32_t *aCounts, double *aAreas, int32_t n,
                        int32_t largest_first) {
  /* The two orders alternate from cut to cut, and a big marker has thousands of regions: an
     insertion sort of a reversed list is quadratic. A stable merge sort gives the same order
     wherever every area is a number. */
  int32_t bOrdered = 1, bNumbers = 1;
  // One pass finds out whether the list is already in order and whether every area is a number.
  // Equal neighbours count as ordered, so such a list returns without any allocation.
  for (int32_t i = 0; i < n; i++) {
    if (isnan(aAreas[i])) bNumbers = 0;
    if (i > 0 && (largest_first ? aAreas[i - 1] < aAreas[i] : aAreas[i - 1] > aAreas[i]))
      bOrdered = 0;
  }
  if (bOrdered) return;
  // A null index array selects the insertion sort below. That happens for up to 16 regions, for an
  // area that is not a number, which would break the strict ordering std::stable_sort requires,
  // and when memory is short. Ordering therefore cannot fail.
  int32_t *aIdx = bNumbers && n > 16 ? (int32_t *)ne_malloc((size_t)n * sizeof(int32_t)) : nullptr;
  double **aRings = aIdx ? (double **)ne_malloc((size_t)n * sizeof(double *)) : nullptr;
  int32_t *aC = aIdx ? (int32_t *)ne_malloc((size_t)n * sizeof(int32_t)) : nullptr;
  double *aA = aIdx ? (double *)ne_malloc((size_t)n * sizeof(double)) : nullptr;
  if (!aIdx || !aRings || !aC || !aA) {
    ne_free(aIdx);
    ne_free(aRings);
    ne_free(aC);
    ne_free(aA);
    insertion_order(aaRings, aCounts, aAreas, n, largest_first);
    return;
  }
  // Only the indices are sorted. Rings, counts and areas are then gathered through them, so the
  // three arrays stay in step; the lambdas read aAreas, which must not change before the sort is
  // done.
  for (int32_t i = 0; i < n; i++) aIdx[i] = i;
  if (largest_first)
    std::stable_sort(aIdx, aIdx + n, [aAreas](int32_t x, int32_t y) { return aAreas[x] > aAreas[y]; });
  else
    std::stable_sort(aIdx, aIdx + n, [aAreas](int32_t x, int32_t y) { return aAreas[x] < aAreas[y]; });
  for (int32_t i = 0; i < n; i++) {
    aRings[i] = aaRings[aIdx[i]];
    aC[i] = aCounts[aIdx[i]];
    aA[i] = aAreas[aIdx[i]];
  }
  memcpy(aaRings, aRings, (size_t)n * sizeof(double *));
  memcpy(aCounts, aC, (size_t)n * sizeof(int32_t));
  memcpy(aAreas, aA, (size_t)n * sizeof(double));
  ne_free(aIdx);
  ne_free(aRings);
  ne_free(aC);
  ne_free(aA);
}

/* How the placed polygon meets a region */
enum RegionMeet { MEET_APART = 0, MEET_INSIDE = 1, MEET_CROSSING = 2, MEET_COVERED = 3 };

static int32_t meet_region(const double *aPlaced, int32_t nPlaced, const double *pInner,
                           const double *boxP, const double *aRing, int32_t nRing,
                           int32_t *pMeet) {
  *pMeet = MEET_APART;
  double boxR[4];
  ring_box(aRing, nRing, boxR);
  // Cheap rejection before the exact test. The comparisons are strict, so boxes that merely share
  // an edge still go to polygon_relation.
  if (boxR[0] > boxP[2] || boxP[0] > boxR[2] || boxR[1] > boxP[3] || boxP[1] > boxR[3]) return 0;
  int32_t rel = 2, touching = 0;
  int32_t rc = polygon_relation(aPlaced, nPlaced, aRing, nRing, pInner, 0, &rel, &touching);
  if (rc == 99) return 99;
  if (rc != 0) return 9;
  // Relation 0 means that the placed polygon lies inside the region, 1 that the outlines cross.
  if (rel == 0) {
    *pMeet = MEET_INSIDE;
    return 0;
  }
  if (rel == 1) {
    *pMeet = MEET_CROSSING;
    return 0;
  }
  /* Relation 2 also holds when the region lies inside the placed polygon: then it is taken. */
  if (boxR[0] >= boxP[0] && boxR[2] <= boxP[2] && boxR[1] >= boxP[1] && boxR[3] <= boxP[3]) {
    // The arguments are swapped here: relation 0 now says that the region is the inner one. The
    // box comparison before it spares this second test for regions that reach beyond the placed
    // polygon.
    int32_t back = 2;
    rc = polygon_relation(aRing, nRing, aPlaced, nPlaced, nullptr, 0, &back, &touching);
    if (rc == 99) return 99;
    if (rc == 0 && back == 0) *pMeet = MEET_COVERED;
  }
  return 0;
}

/* The pieces of the region minus the placed polygon, by how they meet (none when apart).
   0; 9 when the relation or the set operation failed; 99 when memory is short. */
static int32_t cut_region(double *aRing, int32_t nRing, double ring_area_value, double *aP,
                          int32_t nPlaced, double area, const double *inner, const double *boxP,
                          int32_t *pMeet, RegionPieces *pc) {
  // Cleared first, so that a caller can free or refill the record whatever happens below, also on
  // a second attempt with a repaired ring.
  memset(pc, 0, sizeof *pc);
  int32_t rc = meet_region(aP, nPlaced, inner, boxP, aRing, nRing, pMeet);
  // Apart and covered both return without pieces. The caller tells them apart by *pMeet: apart
  // keeps the region, covered removes it.
  if (rc != 0 || *pMeet == MEET_APART || *pMeet == MEET_COVERED) return rc;
  // A placed polygon wholly inside would leave a hole, which a list of plain rings cannot express,
  // so this case has its own difference. Crossing outlines go through the general set operation.
  if (*pMeet == MEET_INSIDE)
    rc = difference_with_inner_polygon(aRing, nRing, ring_area_value, aP, nPlaced, area,
                                       &pc->pts, &pc->counts, &pc->areas, &pc->n);
  else
    rc = npolygon_udi(aRing, 0, ring_area_value, nRing, aP, 0, area, nPlaced, nullptr, 0, 0,
                      &pc->pts, nullptr, &pc->areas, &pc->counts, &pc->n, 0, BOOLEAN_DIFFERENCE);
  if (rc != 0) {
    pieces_free(pc);
    // A 99 is passed on only from the inner difference. From the general set operation it becomes
    // 9, which makes the caller try again with repaired contacts instead of giving up the whole
    // cut.
    return rc == 99 && *pMeet == MEET_INSIDE ? 99 : 9;
  }
  return 0;
}

int32_t update_free_regions(const double *aPlaced, double placed_area, const double *pInner,
                            int32_t nPlaced, double *const *aaNew, const double *aNewAreas,
                            const int32_t *aNewCounts, int32_t nNew, double ***paaRings,
                            int32_t **paCounts, double **paAreas, int32_t *pnRegions,
                            double min_area, double cut_width, int32_t reduce,
                            double reduce_budget, double reduce_step, int32_t reduce_option,
                            int32_t split_vertices, int32_t stop_after_first, int32_t *pChanged,
                            double *pLost) {
  NEST_COUNT_CALL();
  double lost = 0.0;
  int32_t changed = 0, result = FREE_REGIONS_OK;
  if (pLost) *pLost = 0.0;
  if (pChanged) *pChanged = 0;
  if (!paaRings || !paCounts || !paAreas || !pnRegions) return FREE_REGIONS_CUT_FAILED;
  int32_t n = *pnRegions;
  // Without a usable placed polygon the cut is skipped, but the new regions are still appended.
  if (n > 0 && aPlaced && nPlaced >= 3) {
    // The caller's list itself is reordered, so region indices from before this call no longer
    // hold. Largest first also means that the region most likely to contain the polygon is tried
    // early.
    order_free_regions(*paaRings, *paCounts, *paAreas, n, 1);
    /* Working copies: the hole difference turns its arguments in place for a while. */
    double *aP = (double *)ne_malloc((size_t)nPlaced * 2 * sizeof(double));
    if (!aP) return 99;
    memcpy(aP, aPlaced, (size_t)nPlaced * 2 * sizeof(double));
    // A placed area that is not positive counts as not given and is measured here.
    double area = placed_area > 0.0 ? placed_area : ring_area(aP, nPlaced);
    double inner[2];
    // A coordinate of 1e98 or more marks the inner point as unset, and one is then computed. The
    // relation test needs a point inside the placed polygon.
    if (pInner && pInner[0] < 1e98) {
      inner[0] = pInner[0];
      inner[1] = pInner[1];
    } else if (bestimme_inneren_punkt(aP, nPlaced, inner) != 0) {
      ne_free(aP);
      return FREE_REGIONS_CUT_FAILED;
    }
    double boxP[4];
    ring_box(aP, nPlaced, boxP);
    int32_t nWalk = n;  /* regions appended by this cut are not walked again */
    for (int32_t r = 0; r < nWalk; r++) {
      // Pointers are read from the list again in each round, since growing the list for an earlier
      // region can move the arrays.
      double *aRing = (*paaRings)[r];
      int32_t nRing = (*paCounts)[r];
      if (!aRing || nRing < 3) continue;
      int32_t meet = MEET_APART;
      RegionPieces pc = {nullptr, nullptr, nullptr, 0};
      int32_t rc = cut_region(aRing, nRing, (*paAreas)[r], aP, nPlaced, area, inner, boxP, &meet,
                              &pc);
      if (rc != 0 && rc != 99) {
        /* A region that touches itself defeats the set operation: part its contacts and try
           once more. */
        double *aCopy = (double *)ne_malloc((size_t)nRing * 2 * sizeof(double));
        int32_t nCopy = nRing, how = 0;
        if (!aCopy) {
          ne_free(aP);
          return 99;
        }
        memcpy(aCopy, aRing, (size_t)nRing * 2 * sizeof(double));
        // A second attempt makes sense only if the repair changed something. It works on the copy,
        // so the region in the list keeps its own outline if this attempt fails too.
        if (repair_self_intersections(&aCopy, &nCopy, &how) == 0 && how != 0 && nCopy >= 3) {
          rc = cut_region(aCopy, nCopy, ring_area(aCopy, nCopy), aP, nPlaced, area, inner, boxP,
                          &meet, &pc);
        }
        ne_free(aCopy);
      }
      if (rc == 99) {
        ne_free(aP);
        return 99;
      }
      if (rc != 0) {
        // The region stays in the list uncut and the walk goes on. The failure is reported once,
        // after the remaining regions and the new ones have been handled.
        result = FREE_REGIONS_CUT_FAILED;
        continue;
      }
      if (meet == MEET_APART) continue;
      changed = 1;
      rc = filter_pieces(&pc, min_area, cut_width, reduce, reduce_budget, reduce_step,
                         reduce_option, split_vertices, &lost);
      // Filtering and growing both come before the old ring is freed. If memory runs out, the
      // region is still whole in the list and only its pieces are discarded.
      if (rc == 0 && pc.n > 1)
        rc = grow_regions(paaRings, paCounts, paAreas, *pnRegions, pc.n - 1);
      if (rc != 0) {
        pieces_free(&pc);
        ne_free(aP);
        return 99;
      }
      ne_free(aRing);
      // No pieces left means that the region was covered or everything was filtered out. The slot
      // is only emptied here, because closing the gap now would disturb the walk.
      if (pc.n == 0) {
        (*paaRings)[r] = nullptr;
        (*paCounts)[r] = 0;
        (*paAreas)[r] = 0.0;
      } else {
        (*paaRings)[r] = pc.pts[0];
        (*paCounts)[r] = pc.counts[0];
        (*paAreas)[r] = pc.areas[0];
        for (int32_t j = 1; j < pc.n; j++) {
          (*paaRings)[*pnRegions] = pc.pts[j];
          (*paCounts)[*pnRegions] = pc.counts[j];
          (*paAreas)[*pnRegions] = pc.areas[j];
          (*pnRegions)++;
        }
      }
      ne_free(pc.pts);
      ne_free(pc.counts);
      ne_free(pc.areas);
      // A polygon inside one region cannot meet another as long as the regions do not overlap. A
      // crossing does not stop the walk, since the polygon can reach into several regions.
      if (stop_after_first && meet == MEET_INSIDE) break;
    }
    ne_free(aP);
    /* Emptied regions: each replaced by the last one of the list */
    for (int32_t r = 0; r < *pnRegions;) {
      // r moves on only past a filled slot, because the region brought in from the end may be
      // empty too. Example: A, empty, empty shrinks in two steps at slot 1 to A alone.
      if ((*paaRings)[r]) {
        r++;
        continue;
      }
      int32_t last = --(*pnRegions);
      (*paaRings)[r] = (*paaRings)[last];
      (*paCounts)[r] = (*paCounts)[last];
      (*paAreas)[r] = (*paAreas)[last];
      (*paaRings)[last] = nullptr;
    }
  }
  /* New regions: copies of those large enough */
  for (int32_t j = 0; j < nNew && aaNew; j++) {
    int32_t c = aNewCounts ? aNewCounts[j] : 0;
    if (!aaNew[j] || c < 3) continue;
    double a = aNewAreas && aNewAreas[j] > 0.0 ? aNewAreas[j] : ring_area(aaNew[j], c);
    if (a < min_area) continue;
    double *aCopy = (double *)ne_malloc((size_t)c * 2 * sizeof(double));
    // The copy is made before the list grows, and the count rises only after the slot is filled,
    // so a failure leaves no half-made region behind.
    if (!aCopy || grow_regions(paaRings, paCounts, paAreas, *pnRegions, 1) != 0) {
      ne_free(aCopy);
      return 99;
    }
    memcpy(aCopy, aaNew[j], (size_t)c * 2 * sizeof(double));
    (*paaRings)[*pnRegions] = aCopy;
    (*paCounts)[*pnRegions] = c;
    (*paAreas)[*pnRegions] = a;
    (*pnRegions)++;
  }
  // The flag tells whether an existing region was cut or removed; appended regions do not set it.
  // Both outputs keep their initial zero when the function returns early.
  if (pChanged) *pChanged = changed;
  if (pLost) *pLost = lost;
  if (result != FREE_REGIONS_OK)
    append_error_entry("update_free_regions", dl, nCallCount, "a free region could not be cut");
  return result;
}

/* ---- Contact score ---- */

static double dR = 1.0;
// Start values that differ from ordinary run and request numbers make the first call draw a scale.
static int32_t nRunOfR = -2147483647 - 1;
static int32_t nRequestOfR = -1;

double eqd_contact_scale(void) { return dR; }

/* The EQD set of stencil h with exactly v points, built when there is none; its index, or -1. */
static int32_t eqd_set_with(int32_t h, int32_t v, int32_t *pRc) {
  StencilRec *s = &stencil_table[h];
  // Existing sets are searched by their point count, so a stencil scored repeatedly builds its
  // points once. A newly built set is taken to be the last in the list.
  for (int32_t i = 0; i < s->eqd_count; i++)
    if (s->eqd_n && s->eqd_n[i] == v && s->eqd_pts && s->eqd_pts[i]) return i;
  *pRc = erzeuge_eqd_umrisse(2, h, 2, -(double)v);
  if (*pRc != 0 || s->eqd_count < 1) return -1;
  return s->eqd_count - 1;
}

/* Lowers D[i] of every EQD point near the edge a-b (its box grown by D[i]) to its distance. */
static void edge_distances(double ax, double ay, double bx, double by, const double *sbox,
                           const double *aQ, int32_t v, double *aD) {
  double ex0 = ax < bx ? ax : bx, ex1 = ax < bx ? bx : ax;
  double ey0 = ay < by ? ay : by, ey1 = ay < by ? by : ay;
  // An edge whose box misses the stencil's grown box is skipped for all points at once.
  if (ex0 > sbox[2] || ex1 < sbox[0] || ey0 > sbox[3] || ey1 < sbox[1]) return;
  for (int32_t i = 0; i < v; i++) {
    double px = aQ[2 * i], py = aQ[2 * i + 1], D = aD[i];
    // A point further than D from the edge's box cannot be nearer than D to the edge, so the skip
    // loses nothing. As D starts at 1e99 and shrinks, more and more edges are ruled out this way.
    if (px < ex0 - D || px > ex1 + D || py < ey0 - D || py > ey1 + D) continue;
    // An edge of zero length has no direction to project on, so the distance to its single point
    // is taken.
    double d2 = ax == bx && ay == by
                    ? (px - ax) * (px - ax) + (py - ay) * (py - ay)
                    : point_segment_distance2(px, py, ax, ay, bx, by, nullptr, nullptr);
    double d = sqrt(d2);
    if (d < D) aD[i] = d;
  }
}

int32_t eqd_contact_score(int32_t stencil, double x, double y, int32_t flip, double angle,
                          const double *aBoundary, int32_t nBoundary, int32_t vertex_number,
                          double *pScore) {
  NEST_COUNT_CALL();
  *pScore = 0.0;
  // The scale is drawn once per run of a request and then kept, so that all scores within a run
  // are comparable.
  if (nest_request_number != nRequestOfR || g_run_number != nRunOfR) {
    nRequestOfR = nest_request_number;
    nRunOfR = g_run_number;
    dR = rand_uniform_real(0.5, 7.5);
  }
  if (stencil < 1 || stencil > stencil_count) return 9;
  // The points belong to the head of the stencil's group, so they are placed with the head's
  // reference point. The box further down uses the stencil's own extremes and reference point.
  int32_t h = stencil_group_head(stencil);
  int32_t v = vertex_number < 1 ? 18 : vertex_number;
  int32_t rc = 0;
  int32_t set = eqd_set_with(h, v, &rc);
  if (set < 0) return rc == 99 ? 99 : 9;
  const StencilRec *pH = &stencil_table[h];
  int32_t nQ = pH->eqd_n[set];
  if (nQ < 1) return 9;
  double *aQ = (double *)ne_malloc((size_t)nQ * 2 * sizeof(double));
  double *aD = (double *)ne_malloc((size_t)nQ * sizeof(double));
  if (!aQ || !aD) {
    ne_free(aQ);
    ne_free(aD);
    return 99;
  }
  memcpy(aQ, pH->eqd_pts[set], (size_t)nQ * 2 * sizeof(double));
  place_polygon(aQ, nullptr, nQ, pH->ref_x, pH->ref_y, 0, 0.0, x, y, flip, angle);
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
  bestimme_extremwerte_einer_flip_dreh_schabl(stencil, flip, angle, EXTREMES_REQUEST, nullptr,
                                              &xmin, &xmax, &ymin, &ymax, nullptr, nullptr);
  const StencilRec *pS = &stencil_table[stencil];
  double bx0 = x + xmin - pS->ref_x, bx1 = x + xmax - pS->ref_x;
  double by0 = y + ymin - pS->ref_y, by1 = y + ymax - pS->ref_y;
  // The contact reach d is the diagonal of the placed box divided by the scale. A box of 30 by 40
  // has the diagonal 50: scale 2.5 gives 20, and the limits 0.5 and 7.5 give 100 and about 6.7.
  double d = sqrt((bx1 - bx0) * (bx1 - bx0) + (by1 - by0) * (by1 - by0)) / dR;
  for (int32_t i = 0; i < nQ; i++) aD[i] = 1e99;
  double sbox[4] = {bx0 - d, by0 - d, bx1 + d, by1 + d};
  // The boundary is closed: the last point is joined to the first. Without a boundary only the
  // lines and obstacles below count.
  for (int32_t i = 0; aBoundary && i < nBoundary; i++) {
    int32_t j = i + 1 < nBoundary ? i + 1 : 0;
    edge_distances(aBoundary[2 * i], aBoundary[2 * i + 1], aBoundary[2 * j],
                   aBoundary[2 * j + 1], sbox, aQ, nQ, aD);
  }
  // A lengthwise line across the surface counts as contact too, at half the width for layer type 1
  // and at a third for type 3. With a surface from 0 to 150 it lies at 75 or 50.
  if ((layer_type == 1 || layer_type == 3) && pS->lr_role != 0) {
    double W = g_surface_box.max_y - g_surface_box.min_y;
    double fy = g_surface_box.min_y + (layer_type == 1 ? 0.5 * W : W / 3.0);
    edge_distances(g_surface_box.min_x, fy, g_surface_box.max_x, fy, sbox, aQ, nQ, aD);
  }
  if (g_hglr.value.i == 2 || g_hglr.value.i == 3) {
    // With these settings a cross line just short of the best length, 999 for 1000, attracts
    // stencils in the same way as an outline.
    double lx = 0.999 * g_best_length;
    edge_distances(lx, g_surface_box.min_y, lx, g_surface_box.max_y, sbox, aQ, nQ, aD);
  }
  for (int32_t k = 0; k < surface_obstacle_count; k++) {
    const StencilOutlineRec *o = &surface_obstacles[k].outline;
    for (int32_t i = 0; o->pts && i < o->count; i++) {
      int32_t j = i + 1 < o->count ? i + 1 : 0;
      edge_distances(o->pts[2 * i], o->pts[2 * i + 1], o->pts[2 * j], o->pts[2 * j + 1], sbox,
                     aQ, nQ, aD);
    }
  }
  double score = 0.0, gap = run_geometry[RUN_DISTANCE_MAX];
  // A point within the gap counts as full contact, and the share falls linearly to 0 at d beyond
  // it. With gap 0 and d 20, a point 5 away adds 0.75 / nQ. Points that met no edge keep 1e99 and
  // add nothing. The test on d prevents a division by zero.
  for (int32_t i = 0; i < nQ && d > 0.0; i++) {
    double e = (aD[i] - gap > 0.0 ? aD[i] - gap : 0.0) / d;
    if (e < 1.0) score += (1.0 - e) / nQ;
  }
  ne_free(aQ);
  ne_free(aD);
  *pScore = score < 0.0 ? 0.0 : (score > 1.0 ? 1.0 : score);
  return 0;
}

/* ---- Left-end order ---- */

int compare_entries_by_left_end(const void *pA, const void *pB) {
  // The sorted array holds pointers to the records, hence the double indirection. Equal left ends
  // are ordered by the lower edge; if both agree, the result is 0 and their order is up to the
  // sort.
  const EntryLeftEnd *a = *(const EntryLeftEnd *const *)pA;
  const EntryLeftEnd *b = *(const EntryLeftEnd *const *)pB;
  if (a->min_x < b->min_x) return -1;
  if (a->min_x > b->min_x) return 1;
  if (a->min_y < b->min_y) return -1;
  if (a->min_y > b->min_y) return 1;
  return 0;
}
