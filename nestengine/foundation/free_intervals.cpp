/*
 * free_intervals.cpp: free intervals along a direction (see free_intervals.h).
 *
 * Leaves the gaps to segment_clip.cpp and the confirmation to polygon_relation.cpp.
 */
#include "nestengine/foundation/free_intervals.h"
#include "nestengine/foundation/engine_alloc.h"

#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/segment_clip.h"
#include "nestengine/foundation/tolerances.h"

namespace {

/* Shrinks a block to its count, or releases it when empty; a failed shrink keeps the block. */
void *shrink_or_release(void *pBlock, size_t size) {
  // Size 0 is handled apart because realloc with 0 is not portable. An empty result therefore
  // reaches the caller as a null pointer with count 0.
  if (size == 0) {
    ne_free(pBlock);
    return nullptr;
  }
  void *p = ne_realloc(pBlock, size);
  return p ? p : pBlock;
}

/* Is M, moved by the displacement, where the mode wants it relative to S? */
bool limit_confirmed(const double *aPtsM, int32_t nM, const double *pInnerM, const double *aPtsS,
                     int32_t nS, double direction, double displacement, int32_t mode,
                     double *aWork) {
  // M is moved in a scratch copy, so each test starts from the original position and no
  // displacement adds up. aWork must hold 2 * nM doubles.
  memcpy(aWork, aPtsM, sizeof(double) * 2 * (size_t)nM);
  double aInner[2] = {pInnerM[0], pInnerM[1]};
  translate_polygon_polar(aWork, nM, displacement, direction);
  // The inner point makes the same move as the outline, so it remains an inner point of the moved
  // polygon.
  translate_polygon_polar(aInner, 1, displacement, direction);
  int32_t iRelation = 1;
  if (polygon_relation(aWork, nM, aPtsS, nS, aInner, 0, &iRelation, nullptr) != 0) return false;
  // Relation 1 is rejected in both modes, and a failed relation test counts as not confirmed.
  // Beyond that, FREE_OUTSIDE rejects relation 0 and the other mode rejects relation 2.
  if (iRelation == 1) return false;
  return mode == FREE_OUTSIDE ? iRelation != 0 : iRelation != 2;
}

}  // namespace

// Orders limits by ascending value. The values are compared rather than subtracted, because the
// list holds several infinities and the difference of two equal ones is not a number.
int compare_limits_by_distance(const void *pA, const void *pB) {
  NEST_COUNT_CALL();
  double a = ((const LimitRec *)pA)->value, b = ((const LimitRec *)pB)->value;
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Finds each lower limit directly followed by an upper one in the sorted kinds and stores their
// two indices. For lower, lower, upper, upper only the pair 1, 2 results: the later lower and the
// earlier upper are the tighter ones. *pPairCount counts indices, so it is 2 here, not 1.
int32_t pair_interval_limits(const double *aValues, const int32_t *aKinds, int32_t count,
                             int32_t **ppPairs, int32_t *pPairCount) {
  NEST_COUNT_CALL();
  (void)aValues;
  *ppPairs = nullptr;
  *pPairCount = 0;
  int32_t *aPairs = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)(count > 0 ? count : 1));
  if (!aPairs) return 99;
  int32_t nPairs = 0;
  for (int32_t i = 0; i < count - 1;) {
    if (aKinds[i] == LIMIT_LOWER && aKinds[i + 1] == LIMIT_UPPER) {
      aPairs[nPairs++] = i;
      aPairs[nPairs++] = i + 1;
      i += 2;
    } else {
      i++;
    }
  }
  *ppPairs = (int32_t *)shrink_or_release(aPairs, sizeof(int32_t) * (size_t)nPairs);
  *pPairCount = nPairs;
  return 0;
}

// Each edge of S yields one limit on how far M can move along the direction. The limits are
// sorted, neighbouring lower and upper ones become candidate intervals, and a candidate survives
// only if M passes limit_confirmed just inside each finite end. Intervals come out ascending, two
// doubles each, with four doubles of contact points, in arrays the caller then owns. On failure
// the outputs stay null and 0.
int32_t free_intervals_along_direction(const double *aPtsM, int32_t nM, const double *reserved,
                                       const double *aPtsS, int32_t nS, int32_t openS,
                                       double direction, int32_t mode, double **ppIntervals,
                                       double **ppContacts, int32_t *pCount) {
  NEST_COUNT_CALL();
  (void)reserved;
  *ppIntervals = nullptr;
  *ppContacts = nullptr;
  *pCount = 0;
  // One limit per edge of S, plus the two infinite ones added after the loop.
  int32_t nLimits = nS + 2;
  LimitRec *aLimits = (LimitRec *)ne_malloc(sizeof(LimitRec) * (size_t)nLimits);
  int32_t *aKinds = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)nLimits);
  double *aWork = (double *)ne_malloc(sizeof(double) * 2 * (size_t)(nM > 0 ? nM : 1));
  double *aIntervals = (double *)ne_malloc(sizeof(double) * 2 * (size_t)nLimits);
  double *aContacts = (double *)ne_malloc(sizeof(double) * 4 * (size_t)nLimits);
  int32_t *aPairs = nullptr;
  // rc stays 99 until the results are handed over, so every early jump to done reports failure.
  int32_t rc = 99;
  if (!aLimits || !aKinds || !aWork || !aIntervals || !aContacts) goto done;
  // The preset also serves the skipped closing edge of an open chain: an upper limit at infinity
  // restricts nothing.
  for (int32_t i = 0; i < nLimits; i++) aLimits[i] = LimitRec{{0.0, 0.0}, NEST_INFINITY, LIMIT_UPPER};

  for (int32_t i = 0; i < nS; i++) {
    if (openS && i == nS - 1) continue;  /* an open chain has no closing edge */
    const double *pA = aPtsS + 2 * i, *pB = aPtsS + 2 * ((i + 1) % nS);
    // With t at half of NEST_PI the edge gives an upper limit in FREE_OUTSIDE and a lower one
    // otherwise. With t at one and a half NEST_PI it is the reverse.
    double t = angle_difference_ccw(direction, angle_to_point(pA[0], pA[1], pB[0], pB[1]));
    /* For a positively oriented S the edges that run against the movement's left face it
       first. In a container the roles swap. */
    bool bUpper = (t < NEST_PI) == (mode == FREE_OUTSIDE);
    LimitRec *pL = aLimits + i;
    pL->kind = bUpper ? LIMIT_UPPER : LIMIT_LOWER;
    // The start value is the least restrictive one, so the first usable gap replaces it.
    pL->value = bUpper ? NEST_INFINITY : -NEST_INFINITY;
    double aEdgeS[4] = {pA[0], pA[1], pB[0], pB[1]};
    for (int32_t j = 0; j < nM; j++) {
      const double *pC = aPtsM + 2 * j, *pD = aPtsM + 2 * ((j + 1) % nM);
      double aEdgeM[4] = {pC[0], pC[1], pD[0], pD[1]};
      double g = 0.0, aAt[2];
      segment_gap_along_direction(aEdgeM, aEdgeS, direction, pL->kind, &g, aAt);
      // Written as a negated range test so that a gap that is not a number is skipped as well.
      if (!(-NEST_NO_LIMIT < g && g < NEST_NO_LIMIT)) continue;
      // The tightest gap over M's edges wins: of 7, 3 and 5 an upper limit keeps 3 and a lower
      // limit keeps 7.
      if ((bUpper && g < pL->value) || (!bUpper && g > pL->value)) {
        pL->value = g;
        pL->point[0] = aAt[0];
        pL->point[1] = aAt[1];
      }
    }
  }
  // These two open the range at both ends. With an obstacle giving upper 3 and lower 8, the sorted
  // list pairs into minus infinity to 3 and 8 to infinity. Ties at minus infinity are all lower
  // limits and ties at infinity all upper ones, so their order does not matter.
  aLimits[nS] = LimitRec{{0.0, 0.0}, -NEST_INFINITY, LIMIT_LOWER};
  aLimits[nS + 1] = LimitRec{{0.0, 0.0}, NEST_INFINITY, LIMIT_UPPER};
  qsort(aLimits, (size_t)nLimits, sizeof(LimitRec), compare_limits_by_distance);
  for (int32_t i = 0; i < nLimits; i++) aKinds[i] = aLimits[i].kind;

  {
    // The block keeps these variables out of the scope of done, since C++ forbids a goto past
    // their initialization.
    int32_t nPairIdx = 0;
    if (pair_interval_limits(nullptr, aKinds, nLimits, &aPairs, &nPairIdx) != 0) goto done;
    double aInnerM[2];
    if (nPairIdx > 0 && bestimme_inneren_punkt(aPtsM, nM, aInnerM) != 0) goto done;
    int32_t nOut = 0;
    for (int32_t p = 0; p < nPairIdx; p += 2) {
      const LimitRec *pLo = aLimits + aPairs[p], *pHi = aLimits + aPairs[p + 1];
      bool bKeep = true;
      // M is tested NEST_FREE_NUDGE inside the interval, because exactly at the limit it would
      // touch S. Infinite ends have no position to test.
      if (-NEST_NO_LIMIT < pLo->value && pLo->value < NEST_NO_LIMIT)
        bKeep = limit_confirmed(aPtsM, nM, aInnerM, aPtsS, nS, direction,
                                pLo->value + NEST_FREE_NUDGE, mode, aWork);
      if (bKeep && -NEST_NO_LIMIT < pHi->value && pHi->value < NEST_NO_LIMIT)
        bKeep = limit_confirmed(aPtsM, nM, aInnerM, aPtsS, nS, direction,
                                pHi->value - NEST_FREE_NUDGE, mode, aWork);
      if (!bKeep) continue;
      // The exact limits are stored, not the nudged ones. An infinite end has the contact point
      // (0, 0), which carries no meaning.
      aIntervals[2 * nOut] = pLo->value;
      aIntervals[2 * nOut + 1] = pHi->value;
      aContacts[4 * nOut] = pLo->point[0];
      aContacts[4 * nOut + 1] = pLo->point[1];
      aContacts[4 * nOut + 2] = pHi->point[0];
      aContacts[4 * nOut + 3] = pHi->point[1];
      nOut++;
    }
    *ppIntervals = (double *)shrink_or_release(aIntervals, sizeof(double) * 2 * (size_t)nOut);
    *ppContacts = (double *)shrink_or_release(aContacts, sizeof(double) * 4 * (size_t)nOut);
    // The caller owns these blocks now. Nulling the locals keeps the cleanup below from freeing
    // them.
    aIntervals = nullptr;
    aContacts = nullptr;
    *pCount = nOut;
    rc = 0;
  }
done:
  ne_free(aLimits);
  ne_free(aKinds);
  ne_free(aWork);
  ne_free(aIntervals);
  ne_free(aContacts);
  ne_free(aPairs);
  return rc;
}

// Walks both lists once, so each must be ascending and free of overlaps. From A = (0, 5), (8, 12)
// and B = (3, 10) it makes (3, 5) and (8, 10). Each end takes its contact point from the interval
// that supplied it.
int32_t intersect_interval_lists(const double *aIntervalsA, const double *aContactsA,
                                 int32_t nA, const double *aIntervalsB,
                                 const double *aContactsB, int32_t nB, double **ppIntervals,
                                 double **ppContacts, int32_t *pCount) {
  NEST_COUNT_CALL();
  *ppIntervals = nullptr;
  *ppContacts = nullptr;
  *pCount = 0;
  if (nA == 0 || nB == 0) return 0;
  // Each pass of the loop advances one index and writes at most one interval, so nA + nB intervals
  // are enough room.
  double *aOut = (double *)ne_malloc(sizeof(double) * 2 * (size_t)(nA + nB));
  double *aOutC = (double *)ne_malloc(sizeof(double) * 4 * (size_t)(nA + nB));
  if (!aOut || !aOutC) {
    ne_free(aOut);
    ne_free(aOutC);
    return 99;
  }
  int32_t iA = 0, iB = 0, nOut = 0;
  while (iA < nA && iB < nB) {
    const double *pIA = aIntervalsA + 2 * iA, *pIB = aIntervalsB + 2 * iB;
    /* X starts later, Y is the other one. */
    bool bXIsB = pIA[0] <= pIB[0];
    const double *pX = bXIsB ? pIB : pIA, *pY = bXIsB ? pIA : pIB;
    const double *pXC = bXIsB ? aContactsB + 4 * iB : aContactsA + 4 * iA;
    const double *pYC = bXIsB ? aContactsA + 4 * iA : aContactsB + 4 * iB;
    int32_t *piX = bXIsB ? &iB : &iA, *piY = bXIsB ? &iA : &iB;
    // Equality counts as overlap: (0, 5) and (5, 9) give the single position (5, 5).
    if (pX[0] <= pY[1]) {
      double *pO = aOut + 2 * nOut, *pOC = aOutC + 4 * nOut;
      nOut++;
      pO[0] = pX[0];
      pOC[0] = pXC[0];
      pOC[1] = pXC[1];
      // Only the interval that ends first is left behind, as the longer one may still overlap the
      // next of the other list. With equal ends Y supplies the contact and is advanced.
      if (pX[1] < pY[1]) {
        pO[1] = pX[1];
        pOC[2] = pXC[2];
        pOC[3] = pXC[3];
        (*piX)++;
      } else {
        pO[1] = pY[1];
        pOC[2] = pYC[2];
        pOC[3] = pYC[3];
        (*piY)++;
      }
    } else {
      (*piY)++;  /* Y ends before X begins */
    }
  }
  *ppIntervals = (double *)shrink_or_release(aOut, sizeof(double) * 2 * (size_t)nOut);
  *ppContacts = (double *)shrink_or_release(aOutC, sizeof(double) * 4 * (size_t)nOut);
  *pCount = nOut;
  return 0;
}
