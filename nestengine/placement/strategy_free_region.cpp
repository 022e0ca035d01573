/*
 * strategy_free_region.cpp: the free-region contact strategy and its region model.
 */
#include "nestengine/placement/strategy_free_region.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/placement/free_regions.h"
#include "nestengine/placement/marker_length.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/region_history.h"
#include "nestengine/placement/request_validation.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

// Called once for each candidate the scoring loop tries; a nonzero return drops that candidate
// instead of ending the search.
EdgeContactScoreFn edge_contact_score_fn = eqd_contact_score;

/* ---- The free-region set of the request ---- */

static double **aaRegions = nullptr;   /* rings */
// Parallel to aaRegions, as is aRegionAreas: index r means the same region in all three, so they
// are replaced or reordered together.
static int32_t *aRegionCounts = nullptr;
static double *aRegionAreas = nullptr;
static int32_t *aRegionExt = nullptr;  /* 4 per region: min x, max x, max y, min y */
static int32_t nRegions = 0;
static int32_t *aAccounted = nullptr;  /* per entry: 1 once cut out of the regions */
static int32_t nAccounted = 0;         /* entries the flags were made for */
// -1 while no history is open; closing is guarded by this value.
static int32_t hHistory = -1;
// Request and run last prepared by start_of_call; -1 matches neither and forces a fresh start.
static int32_t nRequestSeen = -1;
static int32_t nRunSeen = -1;
// Run number at which the current request began; the length limits loosen with the distance from
// it.
static int32_t nFirstRun = 0;

// The extremes are vertex indices into the rings, so they are dropped together with them and must
// be computed again for a new set.
static void free_region_set(void) {
  free_region_list(&aaRegions, &aRegionCounts, &aRegionAreas, &nRegions);
  ne_free(aRegionExt);
  aRegionExt = nullptr;
}

// Resetting the two seen numbers matters as much as freeing: without it the next call could take
// an old request for the current one and skip opening a history.
void plaz_pos_edge_contact_free(void) {
  free_region_set();
  ne_free(aAccounted);
  aAccounted = nullptr;
  nAccounted = 0;
  if (hHistory >= 0) region_history_close(hHistory, 0);
  hHistory = -1;
  nRequestSeen = -1;
  nRunSeen = -1;
}

// Hands out the module's own arrays, not copies. The caller must not free them, and the next
// placement call may replace or reorder them.
void edge_contact_regions(double ***paaRings, int32_t **paCounts, double **paAreas,
                          int32_t *pnRegions) {
  *paaRings = aaRegions;
  *paCounts = aRegionCounts;
  *paAreas = aRegionAreas;
  *pnRegions = nRegions;
}

int32_t edge_contact_history(void) { return hHistory; }

/* Accounted flags for n entries, all 0. 0 or 99. */
static int32_t reset_accounted(int32_t n) {
  // Entries count from 1, hence n + 1 elements. If the allocation fails, nAccounted falls to 0 and
  // the pointer is null, which later makes the strategy skip cutting.
  if (n != nAccounted || !aAccounted) {
    ne_free(aAccounted);
    aAccounted = (int32_t *)ne_calloc((size_t)n + 1, sizeof(int32_t));
    nAccounted = aAccounted ? n : 0;
    if (!aAccounted) return 99;
  }
  // Needed when the array is reused for the same count: flags of the previous run would otherwise
  // keep entries from being cut out.
  memset(aAccounted, 0, ((size_t)n + 1) * sizeof(int32_t));
  return 0;
}

/* The extreme vertices of every region. 0 or 99. */
static int32_t compute_region_extremes(void) {
  ne_free(aRegionExt);
  aRegionExt = nullptr;
  // No regions is a valid state, not an error; aRegionExt then stays null.
  if (nRegions == 0) return 0;
  aRegionExt = (int32_t *)ne_malloc((size_t)nRegions * 4 * sizeof(int32_t));
  if (!aRegionExt) return 99;
  for (int32_t r = 0; r < nRegions; r++)
    polygon_extreme_vertices(aaRegions[r], aRegionCounts[r], &aRegionExt[4 * r]);
  return 0;
}

/* The surface as one region, its right edge at the estimated length. 0 or 99. */
static int32_t reset_to_surface(void) {
  free_region_set();
  // The right edge has three sources. Without a usable marker length it follows from an assumed
  // yield; with g_hglr at 1 it is the reference length; otherwise it is the length at a yield one
  // step above the best. Best yield 79, step 1 and net area over width 8 give 1 / 0.80 * 8 = 10.
  double left = g_surface_box.min_x, right;
  if (g_best_length >= g_surface_box.max_x)
    right = left + g_total_net_area / (g_surface_width * EDGE_CONTACT_NO_MARKER_YIELD);
  else if (g_hglr.value.i == 1)
    right = g_ref_length;
  else
    right = (1.0 / ((g_best_yield + current_yield_step()) * 0.01)) *
            (g_total_net_area / g_surface_width);
  aaRegions = (double **)ne_malloc(sizeof(double *));
  aRegionCounts = (int32_t *)ne_malloc(sizeof(int32_t));
  aRegionAreas = (double *)ne_malloc(sizeof(double));
  aRegionExt = (int32_t *)ne_malloc(4 * sizeof(int32_t));
  double *ring = (double *)ne_malloc(8 * sizeof(double));
  if (!aaRegions || !aRegionCounts || !aRegionAreas || !aRegionExt || !ring) {
    // The ring is not yet in aaRegions, so it needs its own release; nRegions becomes 1 only once
    // everything is filled in.
    ne_free(ring);
    free_region_set();
    return 99;
  }
  /* clockwise from the lower right corner */
  double y0 = g_surface_box.min_y, y1 = g_surface_box.max_y;
  double pts[8] = {right, y0, left, y0, left, y1, right, y1};
  memcpy(ring, pts, sizeof pts);
  aaRegions[0] = ring;
  aRegionCounts[0] = 4;
  polygon_signed_area(ring, 4, &aRegionAreas[0]);
  // Known from the corner order, in the layout min x, max x, max y, min y: vertex 1 is on the
  // left, 0 on the right, 3 on top and 0 at the bottom.
  aRegionExt[0] = 1;
  aRegionExt[1] = 0;
  aRegionExt[2] = 3;
  aRegionExt[3] = 0;
  nRegions = 1;
  return 0;
}

/* The stencil's first outline, or null. */
static const StencilOutlineRec *first_outline(int32_t s) {
  // Stencil numbers start at 1, so 0 is rejected like a number past the table. The result points
  // into the stencil table and must not be changed or freed.
  if (s < 1 || s > stencil_count) return nullptr;
  const StencilRec *p = &stencil_table[s];
  if (p->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] < 1 ||
      !p->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER])
    return nullptr;
  const StencilOutlineRec *o = p->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
  return o && o->pts && o->count >= 3 ? o : nullptr;
}

/* Its inner point in stencil coordinates (computed when the outline has none). 0, or 1. */
static int32_t inner_point_of(const StencilOutlineRec *o, double *aInner) {
  // A coordinate of 1e98 or more marks an inner point that was never set. The result still has to
  // go through place_polygon before it can be compared with the regions.
  if (o->inner_x < 1e98) {
    aInner[0] = o->inner_x;
    aInner[1] = o->inner_y;
    return 0;
  }
  return bestimme_inneren_punkt(o->pts, o->count, aInner) == 0 ? 0 : 1;
}

/* Cuts entry e of the placement out of the regions and records the new set. 0 when cut. */
static int32_t cut_entry(const PlacementRec *pPlaz, int32_t e) {
  int32_t s = pPlaz->stencil[e];
  const StencilOutlineRec *o = first_outline(s);
  // The entry stays unaccounted here, as after any other failure, so the next call tries it again.
  if (!o) return 1;
  const StencilRec *pS = &stencil_table[s];
  double px = pPlaz->position[2 * e], py = pPlaz->position[2 * e + 1];
  int32_t flip = pPlaz->flip[e];
  double angle = pPlaz->angle[e];
  int32_t nHoles = pS->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_HOLES]
                       ? pS->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_HOLES]
                       : 0;
  double *aPts = (double *)ne_malloc((size_t)o->count * 2 * sizeof(double));
  double **aaHoles = nHoles > 0 ? (double **)ne_calloc((size_t)nHoles, sizeof(double *)) : nullptr;
  int32_t *aHoleCounts = nHoles > 0 ? (int32_t *)ne_calloc((size_t)nHoles, sizeof(int32_t)) : nullptr;
  double *aHoleAreas = nHoles > 0 ? (double *)ne_calloc((size_t)nHoles, sizeof(double)) : nullptr;
  int32_t rc = !aPts || (nHoles > 0 && (!aaHoles || !aHoleCounts || !aHoleAreas)) ? 99 : 0;
  int32_t nMade = 0;
  for (int32_t j = 0; rc == 0 && j < nHoles; j++) {
    const StencilOutlineRec *h = pS->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_HOLES][j];
    // Unusable holes are skipped and the others packed to the front, so nMade, not nHoles, is the
    // number of valid array elements from here on.
    if (!h || !h->pts || h->count < 3) continue;
    aaHoles[nMade] = (double *)ne_malloc((size_t)h->count * 2 * sizeof(double));
    if (!aaHoles[nMade]) {
      rc = 99;
      break;
    }
    // place_polygon changes points in place, so it works on a copy and the shared stencil table
    // keeps its coordinates.
    memcpy(aaHoles[nMade], h->pts, (size_t)h->count * 2 * sizeof(double));
    place_polygon(aaHoles[nMade], nullptr, h->count, pS->ref_x, pS->ref_y, 0, 0.0, px, py, flip,
                  angle);
    aHoleCounts[nMade] = h->count;
    // -1.0 stands for an unknown area, used when the stored one is not positive or is 1e98 and
    // above.
    aHoleAreas[nMade] = h->area > 0.0 && h->area < 1e98 ? h->area : -1.0;
    nMade++;
  }
  if (rc == 0) {
    memcpy(aPts, o->pts, (size_t)o->count * 2 * sizeof(double));
    // Outline, holes and inner point go through the same reference point, position, flip and
    // angle; a difference in one of them would shift the holes against the outline.
    place_polygon(aPts, nullptr, o->count, pS->ref_x, pS->ref_y, 0, 0.0, px, py, flip, angle);
    double aInner[2], *pInner = nullptr;
    if (o->inner_x < 1e98) {
      aInner[0] = o->inner_x;
      aInner[1] = o->inner_y;
      place_polygon(aInner, nullptr, 1, pS->ref_x, pS->ref_y, 0, 0.0, px, py, flip, angle);
      pInner = aInner;
    }
    double area = o->area > 0.0 && o->area < 1e98 ? o->area : -1.0;
    int32_t changed = 0;
    double lost = 0.0;
    // The two area-dependent limits below need a real number, so an unknown area is measured on
    // the placed ring. An area of 5000 gives limits of 100 and 50.
    double a = area > 0.0 ? area : 0.0;
    if (a == 0.0) polygon_signed_area(aPts, o->count, &a);
    // Works on the module's region arrays through their addresses, so pointers to rings taken
    // before this call must not be used after it.
    rc = update_free_regions(aPts, area, pInner, o->count, aaHoles, aHoleAreas, aHoleCounts,
                             nMade, &aaRegions, &aRegionCounts, &aRegionAreas, &nRegions,
                             g_min_stencil_area, g_surface_width * 0.01, 1, 0.02 * a, 0.01 * a,
                             0, EDGE_CONTACT_SPLIT_VERTICES, 1, &changed, &lost);
    if (rc == 0) {
      /* Unrecorded for want of memory, a later run just cuts it again. */
      region_history_push(hHistory, e, &pPlaz->position[2 * e], angle, flip, aaRegions,
                          aRegionCounts, aRegionAreas, nullptr, nullptr, nullptr, nullptr,
                          nRegions, 0);
      // Set only after a successful cut; this flag keeps the same entry from being cut out again
      // on later calls.
      aAccounted[e] = 1;
    }
  }
  for (int32_t j = 0; j < nMade; j++) ne_free(aaHoles[j]);
  ne_free(aaHoles);
  ne_free(aHoleCounts);
  ne_free(aHoleAreas);
  ne_free(aPts);
  return rc;
}

/* Every placed entry not yet cut out, by its left end. */
static void cut_new_entries(const PlacementRec *pPlaz) {
  int32_t n = 0;
  // Must test the same condition as the filling loop below, because n is the exact size of both
  // arrays.
  for (int32_t e = 1; e <= pPlaz->count; e++)
    if (pPlaz->placed[e] == 1 && !aAccounted[e]) n++;
  if (n == 0) return;
  EntryLeftEnd *aRec = (EntryLeftEnd *)ne_malloc((size_t)n * sizeof *aRec);
  EntryLeftEnd **aPtr = (EntryLeftEnd **)ne_malloc((size_t)n * sizeof *aPtr);
  // Short memory is not reported: the flags stay 0, and the next call finds the same entries
  // again.
  if (!aRec || !aPtr) {
    ne_free(aRec);
    ne_free(aPtr);
    return;
  }
  int32_t k = 0;
  for (int32_t e = 1; e <= pPlaz->count; e++) {
    if (pPlaz->placed[e] != 1 || aAccounted[e]) continue;
    int32_t s = pPlaz->stencil[e];
    // An entry with an invalid stencil number sorts by its bare position; cut_entry then refuses
    // it.
    double xmin = 0.0, ymin = 0.0;
    if (s >= 1 && s <= stencil_count)
      bestimme_extremwerte_einer_flip_dreh_schabl(s, pPlaz->flip[e], pPlaz->angle[e],
                                                  EXTREMES_REQUEST, nullptr, &xmin, nullptr,
                                                  &ymin, nullptr, nullptr, nullptr);
    double rx = s >= 1 && s <= stencil_count ? stencil_table[s].ref_x : 0.0;
    double ry = s >= 1 && s <= stencil_count ? stencil_table[s].ref_y : 0.0;
    aRec[k].entry = e;
    // The position is where the reference point lies, so the left end is offset by xmin - rx.
    // Position 100, xmin 12 and rx 20 give 92.
    aRec[k].min_x = pPlaz->position[2 * e] + xmin - rx;
    aRec[k].min_y = pPlaz->position[2 * e + 1] + ymin - ry;
    aPtr[k] = &aRec[k];
    k++;
  }
  // The array holds pointers, so the comparison receives pointers to pointers.
  qsort(aPtr, (size_t)n, sizeof *aPtr, compare_entries_by_left_end);
  for (int32_t i = 0; i < n; i++) cut_entry(pPlaz, aPtr[i]->entry);
  ne_free(aRec);
  ne_free(aPtr);
}

/* Request and run start: the region set as the run begins. */
static void start_of_call(PlacementRec *pPlaz) {
  // A new request discards regions and history, since both describe entries of the old one.
  // nRunSeen is reset so that the run part below is carried out too, even if the run number is
  // unchanged.
  if (nest_request_number != nRequestSeen) {
    nRequestSeen = nest_request_number;
    nRunSeen = -1;
    nFirstRun = g_run_number;
    free_region_set();
    if (hHistory >= 0) region_history_close(hHistory, 0);
    hHistory = -1;
    region_history_open(pPlaz->count, &hHistory);
  }
  // Later calls within a run keep the regions and only cut new entries. Missing flags or a changed
  // entry count fail this test and cause a rebuild.
  if (g_run_number == nRunSeen && nAccounted == pPlaz->count && aAccounted) return;
  nRunSeen = g_run_number;
  free_region_set();
  // Leaves the run without flags and regions; the next call gets past the test above and tries
  // again.
  if (reset_accounted(pPlaz->count) != 0) return;
  // A run that starts with entries already laid first tries to take up a recorded region set,
  // which also fills in the accounted flags. Entries the record does not cover are cut out
  // afterwards by cut_new_entries.
  if (pPlaz->placed_count > 0 &&
      region_history_restore(hHistory, pPlaz->placed, pPlaz->position, pPlaz->angle,
                             pPlaz->flip, aAccounted, &aaRegions, &aRegionCounts, &aRegionAreas,
                             nullptr, nullptr, nullptr, nullptr, &nRegions, 0) == 0) {
    compute_region_extremes();
    region_history_trim(hHistory, pPlaz->placed, pPlaz->position, pPlaz->angle, pPlaz->flip, 0);
    return;
  }
  region_history_drop(hHistory, 0, 0);
  // Cleared a second time because the attempted restore was given the flags to write; the full
  // surface must start with no entry accounted for.
  reset_accounted(pPlaz->count);
  reset_to_surface();
}

/* A vertex of the solution space that may take the entry */
typedef struct ContactCandidate {
  // Position of the reference point and the inner angle of the ring there, in radians.
  double x, y, a;
  // order is the index at which the candidate was added.
  int32_t ring, vertex, order;
} ContactCandidate;

// Smallest angle first. qsort is not stable, so equal angles are settled by order, which keeps the
// result repeatable and favours smaller rings, as these are walked first.
static int compare_candidates(const void *pA, const void *pB) {
  const ContactCandidate *a = (const ContactCandidate *)pA, *b = (const ContactCandidate *)pB;
  if (a->a < b->a) return -1;
  if (a->a > b->a) return 1;
  return a->order < b->order ? -1 : (a->order > b->order ? 1 : 0);
}

typedef struct RingOrder {
  double area;
  int32_t ring;
} RingOrder;

// Ascending, so the largest ring comes last, where the candidate loop treats it differently; the
// ring index settles equal areas.
static int compare_ring_areas(const void *pA, const void *pB) {
  const RingOrder *a = (const RingOrder *)pA, *b = (const RingOrder *)pB;
  if (a->area < b->area) return -1;
  if (a->area > b->area) return 1;
  return a->ring < b->ring ? -1 : (a->ring > b->ring ? 1 : 0);
}

int32_t plaz_pos_edge_contact(PlacementRec *pPlaz, PlazCandidateRec *pCand,
                              const EntrySolutionSpace *pSpace, int32_t *pPoly, double *aPos,
                              StrategyOutcome *pOutcome) {
  NEST_COUNT_CALL();
  // The order of these steps matters: the set must belong to this run before entries are cut out,
  // and sorting and extremes must follow the cuts because those change the rings.
  start_of_call(pPlaz);
  if (pOutcome) pOutcome->strategy = 5;
  if (aAccounted && nAccounted == pPlaz->count) cut_new_entries(pPlaz);
  order_free_regions(aaRegions, aRegionCounts, aRegionAreas, nRegions, 0);
  compute_region_extremes();

  aPos[0] = aPos[1] = NO_POSITION;
  int32_t nRings = pSpace->n;
  int32_t s = pCand->stencil;
  const StencilOutlineRec *o = first_outline(s);
  double **aaAngles = nRings > 0 ? (double **)ne_calloc((size_t)nRings, sizeof(double *)) : nullptr;
  RingOrder *aOrder = nRings > 0 ? (RingOrder *)ne_malloc((size_t)nRings * sizeof *aOrder) : nullptr;
  int32_t *aRegionOf = nRings > 0 ? (int32_t *)ne_malloc((size_t)nRings * sizeof(int32_t)) : nullptr;
  int32_t nVertices = 0;
  for (int32_t k = 0; k < nRings; k++) nVertices += pSpace->counts[k];
  ContactCandidate *aCand =
      nVertices > 0 ? (ContactCandidate *)ne_malloc((size_t)nVertices * sizeof *aCand) : nullptr;
  double aInner[2];
  // If anything is missing, such as rings, memory or an outline, the whole search is skipped and
  // the band strategy below takes over. aInner is filled whenever this holds.
  int32_t bReady = o && nRings > 0 && aaAngles && aOrder && aRegionOf && aCand &&
                   inner_point_of(o, aInner) == 0;
  int32_t nCand = 0;
  if (bReady) {
    const StencilRec *pS = &stencil_table[s];
    // Horizontal extent over all rings together, used below for the limits that depend on x_side.
    double X_lo = 1e99, X_hi = -1e99;
    for (int32_t k = 0; k < nRings; k++) {
      const double *p = pSpace->rings[k];
      int32_t c = pSpace->counts[k];
      compute_inner_angles(p, c, &aaAngles[k], nullptr);
      for (int32_t i = 0; i < c; i++) {
        X_lo = p[2 * i] < X_lo ? p[2 * i] : X_lo;
        X_hi = p[2 * i] > X_hi ? p[2 * i] : X_hi;
      }
      double a = pSpace->areas ? pSpace->areas[k] : 0.0;
      if (!(a > 0.0)) polygon_signed_area(p, c, &a);
      aOrder[k].area = a;
      aOrder[k].ring = k;
    }
    double xmax = 0.0, w = 0.0;
    bestimme_extremwerte_einer_flip_dreh_schabl(s, pCand->flip, pCand->angle, EXTREMES_REQUEST,
                                                nullptr, nullptr, &xmax, nullptr, nullptr, &w,
                                                nullptr);
    // Distance from the reference point to the entry's right end. With xmax 60 and ref_x 20 it is
    // 40, so a vertex at x = 100 puts the right end at 140.
    double xe = xmax - pS->ref_x;
    qsort(aOrder, (size_t)nRings, sizeof *aOrder, compare_ring_areas);
    for (int32_t k = 0; k < nRings; k++) {
      const double *p = pSpace->rings[k];
      // One test stands for the whole ring: the entry is laid at the ring's leftmost vertex, and
      // the region holding its inner point serves every vertex of that ring. A ring without such a
      // region stays at -1 and yields no candidates.
      int32_t v = polygon_extreme_vertex(p, pSpace->counts[k], EXTREME_MIN_X);
      double q[2] = {aInner[0], aInner[1]};
      place_polygon(q, nullptr, 1, pS->ref_x, pS->ref_y, 0, 0.0, p[2 * v], p[2 * v + 1],
                    pCand->flip, pCand->angle);
      aRegionOf[k] = -1;
      // Searched from the end and stopped at the first hit, so the later region in the sorted
      // order wins if two contain the point.
      for (int32_t r = nRegions - 1; r >= 0; r--) {
        if (point_in_polygon(q[0], q[1], aaRegions[r], aRegionCounts[r], 6, nullptr) != 0) {
          aRegionOf[k] = r;
          break;
        }
      }
    }
    /* Length limits, looser over the first runs of the request */
    int32_t runs = g_run_number - nFirstRun;
    // The factor is 0.95 in the first run, 0.97 in the sixth, 0.986 in the tenth and 0.999 from
    // then on. At a reference length of 1000 the first run gives L1 = 950 and L2 = 931.
    double f = runs >= 0 && runs < 10 ? 0.95 + 0.004 * runs : 0.999;
    double L1 = (g_ref_length > g_ref_length2 ? g_ref_length : g_ref_length2) * f;
    double L2 = L1 * 0.98;
    int32_t grp = pCand->entry >= 1 && pCand->entry <= pPlaz->count && pPlaz->group
                      ? pPlaz->group[pCand->entry]
                      : 1;
    // 1e99 means no group limit, used when no edges are kept or the group number is out of range.
    double groupEdge =
        g_group_right_edge && grp >= 0 && grp <= g_max_group ? g_group_right_edge[grp] : 1e99;
    // Below a twentieth of the largest stencil area an entry must also keep to the shorter limit
    // L2.
    int32_t bSmall = !(pS->area >= 0.05 * g_max_stencil_area);
    /* Candidates ring by ring */
    for (int32_t ko = 0; ko < nRings; ko++) {
      int32_t k = aOrder[ko].ring;
      if (aRegionOf[k] < 0 || !aaAngles[k]) continue;
      // A single ring does not count as last, so it gets the wider rule that accepts any convex
      // vertex.
      int32_t bLast = ko == nRings - 1 && nRings >= 2;
      const double *p = pSpace->rings[k];
      int32_t best = -1, nBefore = nCand;
      for (int32_t i = 0; i < pSpace->counts[k]; i++) {
        double x = p[2 * i], y = p[2 * i + 1], a = aaAngles[k][i], xr = x + xe;
        if (!(xr < L1)) continue;
        if (bSmall && !(xr < L2)) continue;
        if (!(g_marker_combi == 3 || g_max_group == 1 || xr <= 1.1 * groupEdge)) continue;
        if (g_hglr.value.i == 3) {
          // For an extent from 0 to 200, side 1 accepts x from 20 upwards and side 2 accepts x up
          // to 198.
          if (pCand->x_side == 1 && !(x >= X_lo + 0.1 * (X_hi - X_lo))) continue;
          if (pCand->x_side == 2 && !(x <= X_lo + 0.99 * (X_hi - X_lo))) continue;
        }
        // Remembers the sharpest vertex that passed the limits, as a reserve if the angle rules
        // accept none in this ring.
        if (best < 0 || a < aaAngles[k][best]) best = i;
        int32_t bTake;
        if (!bLast)
          bTake = a < NEST_PI;
        else if (a < 0.5 * NEST_PI)
          bTake = 1;
        else if (a < NEST_PI)
          bTake = g_has_common_strip || (pCand->x_side == 1 && a < 1.7278759594743864);
        else
          bTake = 0;
        if (bTake) {
          aCand[nCand] = ContactCandidate{x, y, a, k, i, nCand};
          nCand++;
        }
      }
      // The reserve is used for a ring that gave nothing, but for the last ring only if no ring
      // gave anything. A ring thus never adds more candidates than it has vertices, and aCand
      // cannot overflow.
      if (nCand == nBefore && best >= 0 && (!bLast || nCand == 0)) {
        aCand[nCand] = ContactCandidate{p[2 * best], p[2 * best + 1], aaAngles[k][best], k,
                                        best, nCand};
        nCand++;
      }
    }
    qsort(aCand, (size_t)nCand, sizeof *aCand, compare_candidates);
    /* Scoring */
    int32_t N = g_piece_count < 50 ? 15 : (g_piece_count < 300 ? 20 : 25);
    // -1.0 means nothing accepted yet, which also keeps the bias off until aPos holds a real y.
    double bestScore = -1.0;
    for (int32_t c = 0; c < nCand && c < N; c++) {
      const ContactCandidate *q = &aCand[c];
      int32_t r = aRegionOf[q->ring];
      if (r < 0) continue;
      double sc = 0.0;
      if (edge_contact_score_fn(s, q->x, q->y, pCand->flip, pCand->angle, aaRegions[r],
                            aRegionCounts[r], g_hgas5eqd.value.i, &sc) != 0)
        continue;
      double b = 0.0;
      if (g_direction_bias_mode != 0 && bestScore >= 0.0) {
        // The bias raises or lowers the bar by the distance in y from the best position so far. In
        // mode 1, at 5 percent and width 150, a candidate 30 higher must score 1 more; mode 2
        // reverses the direction.
        if (g_direction_bias_mode == 1)
          b = (q->y - aPos[1]) * g_direction_bias_percent / g_surface_width;
        else if (g_direction_bias_mode == 2)
          b = (aPos[1] - q->y) * g_direction_bias_percent / g_surface_width;
      }
      if (!(sc >= EDGE_CONTACT_MIN_SCORE && sc > EDGE_CONTACT_NEAR_SHARE * bestScore + b))
        continue;
      int32_t bTake = 0;
      if (sc >= EDGE_CONTACT_CLEAR_GAIN * bestScore + b) {
        bTake = 1;
      } else {
        // Near ties are decided by x_side: 2 prefers left, 1 prefers right, and other values keep
        // the earlier position.
        double d = bestScore + b;
        int32_t side = pCand->x_side;
        if (sc < d) {
          // A slightly worse score must be made up for by lying further to the preferred side. A
          // score of 76 against 80 requires 0.05 * w * EDGE_CONTACT_WIDTHS.
          double m = (1.0 - sc / d) * w * EDGE_CONTACT_WIDTHS;
          bTake = (side == 2 && q->x < aPos[0] - m) || (side == 1 && q->x > aPos[0] + m);
        } else {
          // A slightly better score may lie on the wrong side by up to this margin, measured the
          // same way.
          double m = (1.0 - d / sc) * w * EDGE_CONTACT_WIDTHS;
          bTake = (side == 2 && q->x < aPos[0] + m) || (side == 1 && q->x > aPos[0] - m);
        }
      }
      if (bTake) {
        aPos[0] = q->x;
        aPos[1] = q->y;
        bestScore = sc;
        if (pPoly) *pPoly = q->ring;
        if (pOutcome) pOutcome->measure = sc;
      }
    }
  }
  // Still without a position, the request passes to the band strategy; the outcome then names
  // strategy 3 and carries no contact score. Its success is judged below by aPos alone.
  if (aPos[0] > 1e98) {
    plaz_pos_band(pPlaz, pCand, pSpace, pPoly, aPos);
    if (pOutcome) {
      pOutcome->strategy = 3;
      pOutcome->measure = -1.0;
    }
  }
  // aaAngles is null when there are no rings or memory was short, so it is tested before its
  // elements are freed.
  for (int32_t k = 0; aaAngles && k < nRings; k++) ne_free(aaAngles[k]);
  ne_free(aaAngles);
  ne_free(aOrder);
  ne_free(aRegionOf);
  ne_free(aCand);
  /* A coordinate at or beyond 1e98 is no position, also one the band search left. */
  if (!(aPos[0] < 1e98) || !(aPos[1] < 1e98) || !(aPos[1] > -1e98)) {
    aPos[0] = aPos[1] = NO_POSITION;
    return 1;
  }
  return 0;
}
