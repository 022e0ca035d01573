/*
 * rotation_angles.cpp: candidate angles per stencil and flip value, the draws among them, and
 * the limited-angle list of a placement.
 */
#include "nestengine/placement/rotation_angles.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

// Absorbs the rounding left by stepping and by wrapping angles into one turn, so that angles which
// are equal by construction still compare equal.
#define ANGLE_EQUAL_TOLERANCE 1e-6
#define MIN_ANGLE_STEP 0.0017453292519943296  /* 0.1 degree */
#define FLIP_INDEX_COUNT 4

/* Run-angle modes */
#define RUN_ANGLES_ANY 0
#define RUN_ANGLES_HALF_TURNS 1
#define RUN_ANGLES_QUARTER_TURNS 2

// Parallel arrays for one stencil and flip value, with the first total entries valid; storage can
// be larger because candidates are dropped while building. A zeroed record is an unbuilt one.
typedef struct AngleCandidates {
  double *aAngle;    /* coarse to fine */
  double *aWeight;   /* normalised over the whole list */
  double *aAlong;    /* extent along the length at the angle */
  double *aAcross;   /* extent across the width */
  int32_t total;
  int32_t active;    /* the prefix the last draw used */
  int32_t built;
} AngleCandidates;

// The cache holds for one request number and one stencil count; a change of either discards it at
// the next draw.
static int32_t iCacheRequest = -1;
static int32_t nCacheStencils = 0;
// Indexed as s * FLIP_INDEX_COUNT + flip index. Stencil numbers start at 1, so the first row stays
// unused.
static AngleCandidates *aCache = nullptr;  /* (nCacheStencils + 1) x FLIP_INDEX_COUNT */

/* The previous (stencil, flip index) pair and its draw memory */
static int32_t iPrevStencil = -1, iPrevFlip = -1;
// Index the cyclic draw handed out last; -1 makes the next cyclic draw start at 0.
static int32_t iCycle = -1;
// One mark per candidate for ROT_DRAW_NO_REPEAT. The array is shared by all pairs and only grows,
// so it must be cleared whenever the pair changes.
static int32_t *aUsed = nullptr;
static int32_t nUsed = 0;

/* The run memory */
static int32_t iRunRequest = -1, iRunSeen = 0;
// First angle accepted in the current run, against which fits_run_mode measures later ones;
// negative means none yet.
static double firstRunAngle = -1.0;
// Outlives a single run, unlike firstRunAngle; iRunModeDrawn holds the run number from which its
// age is counted.
static int32_t eRunMode = RUN_ANGLES_ANY;
static int32_t iRunModeDrawn = 0;

// Flip values outside 1 to 3 share slot 0. That is sound because extents_at flips only for 1 to 3,
// so they would all give the same list.
static int32_t flip_index(int32_t flip) { return flip >= 1 && flip <= 3 ? flip : 0; }

static void free_candidates(AngleCandidates *p) {
  ne_free(p->aAngle);
  ne_free(p->aWeight);
  ne_free(p->aAlong);
  ne_free(p->aAcross);
  memset(p, 0, sizeof *p);
}

// Drops the cache, the draw memory and the run memory together. Resetting iRunRequest makes the
// next draw begin its run memory afresh as well. The loop needs the old nCacheStencils, so that is
// cleared only afterwards.
void rotation_angles_free(void) {
  if (aCache) {
    for (int32_t i = 0; i < (nCacheStencils + 1) * FLIP_INDEX_COUNT; i++)
      free_candidates(&aCache[i]);
  }
  ne_free(aCache);
  aCache = nullptr;
  nCacheStencils = 0;
  iCacheRequest = -1;
  ne_free(aUsed);
  aUsed = nullptr;
  nUsed = 0;
  iPrevStencil = iPrevFlip = -1;
  iCycle = -1;
  iRunRequest = -1;
}

static void forget_draw_memory(void) {
  iCycle = -1;
  if (aUsed) memset(aUsed, 0, (size_t)nUsed * sizeof *aUsed);
}

/* Extents of the outline points flipped and turned about the reference point. */
static void extents_at(const double *aBase, double *aWork, int32_t n, double rx, double ry,
                       int32_t flip, double angle, double *pAlong, double *pAcross) {
  // Works on a copy, so the stencil's outline keeps its position; aWork must hold 2 * n doubles.
  // The flip comes before the turn, since swapping the two would give a different orientation.
  memcpy(aWork, aBase, 2 * (size_t)n * sizeof *aWork);
  if (flip >= 1 && flip <= 3) flip_polygon(aWork, nullptr, n, rx, ry, flip);
  rotate_polygon_about(aWork, n, rx, ry, angle, 1);
  double xmin = 1e99, xmax = -1e99, ymin = 1e99, ymax = -1e99;
  for (int32_t i = 0; i < n; i++) {
    double x = aWork[2 * i], y = aWork[2 * i + 1];
    if (x < xmin) xmin = x;
    if (x > xmax) xmax = x;
    if (y < ymin) ymin = y;
    if (y > ymax) ymax = y;
  }
  *pAlong = n > 0 ? xmax - xmin : 0.0;
  *pAcross = n > 0 ? ymax - ymin : 0.0;
}

// Decides whether extra angles are worth their cost: the more stencils, the larger the tolerance
// must be. A tolerance of 1 degree qualifies with 100 stencils, but 120 stencils need 1.5. The
// limits sit just under the round values so that the conversion from radians cannot miss them.
static int32_t tolerance_refines(const StencilRec *pS, double area, int32_t nBase) {
  double td = pS->rot_tolerance * 180.0 / M_PI;
  int32_t S = stencil_count;
  int32_t bTolerance = (td >= 1.9999 && S < 251) || (td >= 1.4999 && S < 151) ||
                       (td >= 0.9999 && S < 101) || (td >= 0.4999 && S < 51);
  return bTolerance && area > 0.1 * g_max_stencil_area && area > 300.0 && S < 251 &&
         nBase < 101;
}

/* Builds the candidate list of stencil s at the flip value. 0, or 99 when memory is short
   (the list then stays empty and is built again next time). */
static int32_t build_candidates(AngleCandidates *pC, int32_t s, int32_t flip, int32_t pz) {
  StencilRec *pS = &stencil_table[s];
  StencilOutlineRec *pOutline = pS->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] > 0
                                    ? pS->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0]
                                    : nullptr;
  int32_t nPts = pOutline ? pOutline->count : 0;
  // An area of 1e98 or more counts as not yet computed. The result goes into the outline record
  // itself, and its sign is dropped below because only the size matters here.
  if (pOutline && pOutline->area >= 1e98) polygon_signed_area(pOutline->pts, nPts,
                                                              &pOutline->area);
  double area = pOutline ? fabs(pOutline->area) : 0.0;

  double *aBase = nullptr;
  int32_t nBase = 0;
  if (intervals_expand(&pS->rot_intervals, MIN_ANGLE_STEP, 0, &aBase, &nBase) != 0) return 99;

  /* Large stencils with a rotation tolerance get angles around each allowed one. */
  int32_t nRefine = 0;
  double step = 0.0;
  double t = pS->rot_tolerance;
  int32_t S = stencil_count;
  int32_t bRefine = nBase > 0 && t > 0.0 && tolerance_refines(pS, area, nBase);
  if (bRefine) {
    // m is the number of steps aimed at on each side of an allowed angle. With 4 stencils and a
    // tolerance of 2 degrees, m is 16 and the step 0.125 degrees. If the stencil has its own step
    // of 0.05, then 40 / 16 = 2.5 rounds up to 3, giving 0.15: a multiple of that step, with 13
    // steps per side.
    int32_t m = S < 6 ? 16 : (S < 11 ? 8 : (S < 16 ? 6 : (S < 31 ? 5 : (S < 71 ? 4 : 2))));
    step = pS->rot_tolerance_step == 0.0
               ? t / m
               : pS->rot_tolerance_step * ceil((t / pS->rot_tolerance_step) / m);
    if (step > 0.0)
      for (double x = step; x <= t + 1e-6; x += step) nRefine++;
  }
  // Room for each base angle plus nRefine angles on either side. The extra element gives the
  // fallback below a slot even when there are no base angles.
  size_t cap = (size_t)nBase * (1 + 2 * (size_t)nRefine) + 1;
  double *aAngle = (double *)ne_calloc(cap, sizeof(double));
  double *aWeight = (double *)ne_calloc(cap, sizeof(double));
  double *aAlong = (double *)ne_calloc(cap, sizeof(double));
  double *aAcross = (double *)ne_calloc(cap, sizeof(double));
  int32_t *aTaken = (int32_t *)ne_calloc((size_t)nBase + 1, sizeof(int32_t));
  double *aWork = nPts > 0 ? (double *)ne_malloc(2 * (size_t)nPts * sizeof(double)) : nullptr;
  if (!aAngle || !aWeight || !aAlong || !aAcross || !aTaken || (nPts > 0 && !aWork)) {
    ne_free(aAngle);
    ne_free(aWeight);
    ne_free(aAlong);
    ne_free(aAcross);
    ne_free(aTaken);
    ne_free(aWork);
    ne_free(aBase);
    return 99;
  }
  /* Coarse to fine: halves, quarters, eighths ... of the list, then the rest in order. */
  int32_t count = 0;
  // Draws use only a prefix of the list, so the front must already span the whole range. Eight
  // angles come out in the order 0, 4, 2, 6, 1, 3, 5, 7; six give 0, 3, 1, 4 here and leave 2 and
  // 5 to the next loop.
  for (int32_t d = 2; d <= nBase; d *= 2) {
    double inc = (double)nBase / d;
    for (double p = 0.0; p < nBase; p += inc) {
      int32_t k = (int32_t)p;
      if (!aTaken[k]) {
        aTaken[k] = 1;
        aAngle[count++] = aBase[k];
      }
    }
  }
  for (int32_t k = 0; k < nBase; k++)
    if (!aTaken[k]) aAngle[count++] = aBase[k];
  // Refinements go behind all base angles, so a short active prefix reaches them last. nFirst
  // fixes the loop's end, because count grows inside it.
  if (bRefine && step > 0.0) {
    int32_t nFirst = count;
    for (int32_t k = 0; k < nFirst; k++) {
      double a = aAngle[k];
      for (int32_t j = 1; j <= nRefine; j++) {
        aAngle[count++] = a + j * step;
        aAngle[count++] = a - j * step;
      }
    }
  }
  // Brings angles into 0 up to 2pi, as refinement can leave that range: 0 - 0.01 becomes about
  // 6.273.
  for (int32_t k = 0; k < count; k++) {
    while (aAngle[k] < 0.0) aAngle[k] += 2.0 * M_PI;
    while (aAngle[k] >= 2.0 * M_PI) aAngle[k] -= 2.0 * M_PI;
  }
  /* Angles at which the stencil is wider than the surface are dropped; the last candidate
     takes a dropped one's place. */
  for (int32_t k = 0; k < count;) {
    double w = 0.0, h = 0.0;
    if (nPts > 0) extents_at(pOutline->pts, aWork, nPts, pS->ref_x, pS->ref_y, flip, aAngle[k],
                             &w, &h);
    // k stays where it is after a drop, because the candidate moved in has not been tested yet.
    // Without an outline every candidate is dropped and the fallback below applies.
    if (nPts == 0 || h > g_surface_width) {
      aAngle[k] = aAngle[count - 1];
      count--;
      continue;
    }
    aAlong[k] = w;
    aAcross[k] = h;
    // The weight is the share of the bounding box the stencil fills, times a factor favouring
    // angles that are short along the length. Area 50 in a box 10 long and 8 across gives 0.625 *
    // 0.8 = 0.5; turned to 8 long and 10 across it gives 0.625 * 1.2 = 0.75.
    double r = w > 0.0 ? h / w : 1.2;
    if (r < 0.8) r = 0.8;
    if (r > 1.2) r = 1.2;
    aWeight[k] = w > 0.0 && h > 0.0 ? area / (w * h) * r : 0.0;
    k++;
  }
  // A built list is never empty: the lower bound of the first interval, or 0, is kept even though
  // it did not pass the width test. The draw relies on having at least one candidate.
  if (count == 0) {
    char zText[96];
    snprintf(zText, sizeof zText, "Keinen sinnvollen Drehwinkel gefunden fuer Flipwert %d.",
             (int)flip);
    append_error_entry("hg_bestimme_sinnvollen_drehwinkel", g_run_number, pz, zText);
    aAngle[0] = pS->rot_intervals.count > 0 ? pS->rot_intervals.lower[0] : 0.0;
    aWeight[0] = 1.0;
    if (nPts > 0) extents_at(pOutline->pts, aWork, nPts, pS->ref_x, pS->ref_y, flip, aAngle[0],
                             &aAlong[0], &aAcross[0]);
    count = 1;
  }
  double sum = 0.0;
  for (int32_t k = 0; k < count; k++) sum += aWeight[k];
  // If all weights are 0 the candidates share equally, which avoids a division by zero; four
  // candidates get 0.25 each.
  for (int32_t k = 0; k < count; k++) aWeight[k] = sum > 0.0 ? aWeight[k] / sum : 1.0 / count;
  ne_free(aTaken);
  ne_free(aWork);
  ne_free(aBase);
  // The cache slot takes over the four arrays here, and free_candidates releases them.
  pC->aAngle = aAngle;
  pC->aWeight = aWeight;
  pC->aAlong = aAlong;
  pC->aAcross = aAcross;
  pC->total = count;
  pC->built = 1;
  return 0;
}

// Length of the list prefix open to draws: it shrinks with more base stencils and grows with
// g_fresh_order_count, between a quarter of c (at least 2) and twice c, capped at total. With 12
// base stencils c is 22: a count of 0 gives 5, 50 gives 11 and 300 gives 44. The product is taken
// in 64 bits so it cannot overflow.
static int32_t active_count(int32_t total) {
  int32_t b = g_base_stencil_count;
  int32_t c = b < 5 ? 40 : b < 10 ? 30 : b < 20 ? 22 : b < 40 ? 19 : b < 60 ? 16
            : b < 80 ? 13 : b < 100 ? 10 : b < 120 ? 7 : b < 140 ? 4 : 2;
  int32_t q = c / 4 > 2 ? c / 4 : 2;
  int64_t grown = (int64_t)c * g_fresh_order_count / 100;
  int32_t g = grown < 2 * c ? (int32_t)grown : 2 * c;
  int32_t a = g > q ? g : q;
  return a < total ? a : total;
}

static int32_t equal_angles(double a, double b) { return fabs(a - b) < ANGLE_EQUAL_TOLERANCE; }

/* The run-angle test: the difference to the run's first angle is a half or quarter turn. */
static int32_t fits_run_mode(double candidate) {
  if (eRunMode == RUN_ANGLES_ANY || firstRunAngle < 0.0) return 1;
  double d = fabs(candidate - firstRunAngle);
  if (equal_angles(d, 0.0) || equal_angles(d, M_PI)) return 1;
  // The difference is not reduced to the shorter way round, so a quarter turn can show up as pi/2
  // or as 3pi/2, for example between 0 and 3pi/2.
  if (eRunMode == RUN_ANGLES_QUARTER_TURNS &&
      (equal_angles(d, M_PI / 2.0) || equal_angles(d, 3.0 * M_PI / 2.0)))
    return 1;
  return 0;
}

// While the placement's list has room any angle passes; once it is full only angles already in it
// do. This only tests: hg_verwalte_begrenzte_drehwinkel does the adding.
static int32_t limited_list_allows(double candidate) {
  const PlacementRec *p = &g_cur_plaz;
  if (g_max_limited_angles <= 0 || !p->limited_angles) return 1;
  if (p->limited_angle_count < g_max_limited_angles) return 1;
  for (int32_t i = 0; i < p->limited_angle_count; i++)
    if (equal_angles(p->limited_angles[i], candidate)) return 1;
  return 0;
}

// Draws from the active prefix until a candidate passes all tests or the attempts run out.
// ROT_DRAW_RESET only clears the draw memory and leaves *pAngle untouched; a result of ROT_NONE
// sets it to 0.
int32_t hg_bestimme_sinnvollen_drehwinkel(int32_t s, int32_t flip, int32_t mode,
                                          double reference, double *pAngle) {
  NEST_COUNT_CALL();
  int32_t pz = nCallCount;
  if (s < 1 || s > stencil_count) {
    *pAngle = 0.0;
    return ROT_NONE;
  }
  // Must come before the run check below: rotation_angles_free also resets iRunRequest, so a
  // rebuilt cache starts with new run memory.
  if (iCacheRequest != nest_request_number || nCacheStencils != stencil_count) {
    rotation_angles_free();
    aCache = (AngleCandidates *)ne_calloc(((size_t)stencil_count + 1) * FLIP_INDEX_COUNT,
                                          sizeof(AngleCandidates));
    if (!aCache) {
      *pAngle = 0.0;
      return ROT_NONE;
    }
    nCacheStencils = stencil_count;
    iCacheRequest = nest_request_number;
  }
  // A new run forgets its first angle but may keep the mode. A mode drawn in run 10 still holds in
  // run 14 and lapses in run 15, unless phase 0 draws again sooner.
  if (iRunRequest != nest_request_number || iRunSeen != g_run_number) {
    if (iRunRequest != nest_request_number) {
      eRunMode = RUN_ANGLES_ANY;
      iRunModeDrawn = g_run_number;
    }
    iRunRequest = nest_request_number;
    iRunSeen = g_run_number;
    firstRunAngle = -1.0;
    int32_t phase = fix_phase_query();
    if (g_run_number - iRunModeDrawn >= 5 || phase == 0) eRunMode = RUN_ANGLES_ANY;
    if (phase == 0) {
      // With u spread evenly over 0 to 1, half turns come up in 5 percent of the draws and quarter
      // turns in 2.5 percent; otherwise the mode stays unrestricted.
      double u = rand_unit();
      if (u < 0.05) {
        eRunMode = RUN_ANGLES_HALF_TURNS;
        iRunModeDrawn = g_run_number;
      } else if (u < 0.075) {
        eRunMode = RUN_ANGLES_QUARTER_TURNS;
        iRunModeDrawn = g_run_number;
      }
    }
  }
  int32_t fi = flip_index(flip);
  // Cycle position and used marks are indices into one pair's list and mean nothing for another. A
  // reset also forgets the pair, so the next draw clears them again.
  if (s != iPrevStencil || fi != iPrevFlip || mode == ROT_DRAW_RESET) {
    forget_draw_memory();
    if (mode == ROT_DRAW_RESET) {
      iPrevStencil = iPrevFlip = -1;
      return 0;
    }
  }
  iPrevStencil = s;
  iPrevFlip = fi;

  AngleCandidates *pC = &aCache[(size_t)s * FLIP_INDEX_COUNT + fi];
  // Lists are built on first use, so pairs that are not drawn cost nothing. A failed build leaves
  // built at 0.
  if (!pC->built && build_candidates(pC, s, flip, pz) != 0) {
    *pAngle = 0.0;
    return ROT_NONE;
  }
  // Enlarges the marks to cover this list and keeps those already set; the zeroed remainder counts
  // as unused.
  if (nUsed < pC->total) {
    int32_t *aNew = (int32_t *)ne_calloc((size_t)pC->total, sizeof(int32_t));
    if (!aNew) {
      *pAngle = 0.0;
      return ROT_NONE;
    }
    if (aUsed) memcpy(aNew, aUsed, (size_t)nUsed * sizeof *aNew);
    ne_free(aUsed);
    aUsed = aNew;
    nUsed = pC->total;
  }

  int32_t active = active_count(pC->total);
  pC->active = active;
  // The weights sum to 1 over the whole list, not over the prefix, so the draw divides by the
  // prefix's own sum.
  double prefix = 0.0;
  for (int32_t k = 0; k < active; k++) prefix += pC->aWeight[k];

  const StencilRec *pS = &stencil_table[s];
  double t = pS->rot_tolerance;
  // The rotation group is taken from the stencil's first copy. Once the group's angle is fixed, it
  // alone decides acceptance, and the tolerance, splice, run mode and limited list tests no longer
  // count.
  int32_t rg = pS->simrot_groups && pS->copies > 0 ? pS->simrot_groups[0] : 0;
  int32_t bGroupFixed = rg >= 1 && rg <= g_rot_group_count && g_rot_group_fixed &&
                        g_rot_group_angle && g_rot_group_fixed[rg];
  int32_t bWrapped = 0;
  // The bound ends the search when no candidate can pass; for the cyclic draw it is enough to go
  // through the whole prefix twice.
  for (int32_t attempt = 0; attempt < 2 * active + 1; attempt++) {
    int32_t k = 0;
    if (mode == ROT_DRAW_CYCLE) {
      iCycle++;
      if (iCycle >= active) {
        iCycle = 0;
        bWrapped = 1;
      }
      k = iCycle;
    } else {
      double u = rand_unit();
      double cum = 0.0;
      k = 0;
      // Picks the first entry whose running sum reaches u: weights 0.5, 0.3, 0.2 and u = 0.6 give
      // index 1. If rounding keeps the sum below u, index 0 stands.
      for (int32_t j = 0; j < active; j++) {
        cum += prefix > 0.0 ? pC->aWeight[j] / prefix : 1.0 / active;
        if (cum >= u) {
          k = j;
          break;
        }
      }
      if (mode == ROT_DRAW_NO_REPEAT) {
        int32_t bAllUsed = 1;
        for (int32_t j = 0; j < active && bAllUsed; j++) bAllUsed = aUsed[j];
        // Every candidate has had its turn, so a new round starts and the caller learns of it
        // through ROT_DRAWN_WRAPPED.
        if (bAllUsed) {
          memset(aUsed, 0, (size_t)nUsed * sizeof *aUsed);
          bWrapped = 1;
        }
        // Moves on from the drawn index to the next unused one, wrapping at the end; with 0 and 1
        // used, a draw of 0 becomes 2. The mark is set before the tests, so a rejected candidate
        // is not tried again in this round.
        for (int32_t j = 0; j < active && aUsed[k]; j++) k = (k + 1) % active;
        aUsed[k] = 1;
      }
    }
    double candidate = pC->aAngle[k];
    int32_t bPass = 1;
    // A negative reference switches this test off. With a tolerance of 0 only the reference angle
    // itself passes.
    if (reference >= 0.0) {
      /* Angles are compared on the circle: 2pi - 0.013 lies near 0.01. */
      double d = fabs(remainder(candidate - reference, 2.0 * M_PI));
      if (!(d < t + ANGLE_EQUAL_TOLERANCE)) bPass = 0;
    }
    // Rejects angles at which the stencil extends further along the length than the splice
    // distance; a distance of 0 means no limit.
    if (g_splice_max_distance != 0.0 && pC->aAlong[k] > g_splice_max_distance) bPass = 0;
    if (!fits_run_mode(candidate)) bPass = 0;
    int32_t bAccept = bGroupFixed ? equal_angles(candidate, g_rot_group_angle[rg])
                                  : bPass && limited_list_allows(candidate);
    if (!bAccept) continue;
    *pAngle = candidate;
    // Returns before the run's first angle is recorded, so only an unwrapped draw can set it.
    if (bWrapped) return ROT_DRAWN_WRAPPED;
    if (firstRunAngle < 0.0) firstRunAngle = candidate;
    return ROT_DRAWN;
  }
  *pAngle = 0.0;
  return ROT_NONE;
}

int32_t rotation_run_mode(void) { return eRunMode; }

// Read-only view for callers: it builds nothing and leaves *ppAngles null when no list exists. The
// array still belongs to the cache and is gone after rotation_angles_free, which a draw for a new
// request also calls.
int32_t rotation_candidates(int32_t s, int32_t flip, const double **ppAngles, int32_t *pTotal,
                            int32_t *pActive) {
  *ppAngles = nullptr;
  *pTotal = *pActive = 0;
  if (!aCache || iCacheRequest != nest_request_number || s < 1 || s > nCacheStencils) return 0;
  const AngleCandidates *pC = &aCache[(size_t)s * FLIP_INDEX_COUNT + flip_index(flip)];
  if (!pC->built) return 0;
  *ppAngles = pC->aAngle;
  *pTotal = pC->total;
  *pActive = pC->active;
  return 0;
}

// Mode 1 adds an angle, 2 removes it and 3 empties the list; the result is 0 in every case, so a
// full list shows only in the error entries.
int32_t hg_verwalte_begrenzte_drehwinkel(PlacementRec *p, double angle, int32_t mode) {
  NEST_COUNT_CALL();
  if (g_max_limited_angles <= 0 || !p->limited_angles) return 0;
  if (mode == 1) {
    // Looked up before the capacity check, so adding a known angle to a full list raises no error.
    for (int32_t i = 0; i < p->limited_angle_count; i++)
      if (equal_angles(p->limited_angles[i], angle)) return 0;
    // The smaller of the allocated room and the request's limit applies, which keeps the write
    // below inside the array.
    int32_t cap = p->limited_angle_capacity < g_max_limited_angles ? p->limited_angle_capacity
                                                                   : g_max_limited_angles;
    if (p->limited_angle_count >= cap) {
      append_error_entry("hg_verwalte_begrenzte_drehwinkel", g_run_number, nCallCount,
                         "Max rot angle num exceeded. Error.");
      return 0;
    }
    p->limited_angles[p->limited_angle_count++] = angle;
  } else if (mode == 2) {
    for (int32_t i = 0; i < p->limited_angle_count; i++) {
      if (!equal_angles(p->limited_angles[i], angle)) continue;
      // Closes the gap so the valid angles stay contiguous and in order. Stopping at the first
      // match is enough because mode 1 adds no duplicates.
      for (int32_t j = i + 1; j < p->limited_angle_count; j++)
        p->limited_angles[j - 1] = p->limited_angles[j];
      p->limited_angle_count--;
      break;
    }
  } else if (mode == 3) {
    p->limited_angle_count = 0;
  }
  return 0;
}
