/*
 * outer_contour.cpp: the walk along the outer boundary of a segment set (see outer_contour.h).
 *
 * HOW IT WORKS
 *   The start point is the leftmost segment start, the lowest of them on a tie; it lies on the
 *   outer boundary. Of the segments leaving it the walk takes the one turning furthest
 *   counterclockwise (largest direction angle): with every other point to the right of or
 *   above the start, that one bounds the set on the outside of a clockwise walk. From the
 *   current point Q on the current segment c it looks along the piece from Q to the end of c
 *   for the first meeting point with another segment onto which it may turn outward
 *   (is_outward_candidate), moves there and continues on that segment, until it arrives back
 *   at the first contour point.
 *
 * LIMITATIONS
 *   Every step compares the current piece with all segments (after a box test), so a walk over
 *   n segments with m contour points costs O(n m). A segment set without a closed outer
 *   boundary ends after 100 n steps or points with a failure.
 */
#include "nestengine/hodographs/outer_contour.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/hodographs/hg_segments.h"
#include "nestengine/hodographs/hg_tolerances.h"
#include "nestengine/foundation/pass_number.h"

namespace {

const char *const zWalkName = "ermittle_aussenumriss_aus_kanten";

/* Per-segment values the walk reads in every step. */
typedef struct WalkWork {
  double *aDirs;   /* two doubles per segment: end minus start */
  double *aBoxes;  /* four doubles per segment: min x, max x, min y, max y */
} WalkWork;

/* The growing contour. */
typedef struct Contour {
  double *aPts;      /* count points */
  int32_t count;     /* points so far */
  int32_t capacity;  /* points the array holds */
} Contour;

int32_t build_walk_work(const double *aSegs, int32_t n, WalkWork *pWork) {
  pWork->aDirs = (double *)ne_malloc(sizeof(double) * 2 * (size_t)n);
  pWork->aBoxes = (double *)ne_malloc(sizeof(double) * 4 * (size_t)n);
  if (!pWork->aDirs || !pWork->aBoxes) return 99;
  for (int32_t i = 0; i < n; i++) {
    const double *pSeg = &aSegs[4 * i];
    pWork->aDirs[2 * i] = pSeg[2] - pSeg[0];
    pWork->aDirs[2 * i + 1] = pSeg[3] - pSeg[1];
    pWork->aBoxes[4 * i] = fmin(pSeg[0], pSeg[2]);
    pWork->aBoxes[4 * i + 1] = fmax(pSeg[0], pSeg[2]);
    pWork->aBoxes[4 * i + 2] = fmin(pSeg[1], pSeg[3]);
    pWork->aBoxes[4 * i + 3] = fmax(pSeg[1], pSeg[3]);
  }
  return 0;
}

int32_t contour_append(Contour *pContour, const double *pPoint) {
  if (pContour->count == pContour->capacity) {
    int32_t nNew = pContour->capacity < 8 ? 16 : 2 * pContour->capacity;
    double *aNew = (double *)ne_realloc(pContour->aPts, sizeof(double) * 2 * (size_t)nNew);
    if (!aNew) return 99;
    pContour->aPts = aNew;
    pContour->capacity = nNew;
  }
  pContour->aPts[2 * pContour->count] = pPoint[0];
  pContour->aPts[2 * pContour->count + 1] = pPoint[1];
  pContour->count++;
  return 0;
}

void contour_remove(Contour *pContour, int32_t i) {
  for (int32_t k = i; k + 1 < pContour->count; k++) {
    pContour->aPts[2 * k] = pContour->aPts[2 * k + 2];
    pContour->aPts[2 * k + 1] = pContour->aPts[2 * k + 3];
  }
  pContour->count--;
}

double distance_between(const double *pA, const double *pB) {
  return hypot(pA[0] - pB[0], pA[1] - pB[1]);
}

bool points_coincide(const double *pA, const double *pB) {
  return fabs(pA[0] - pB[0]) < HG_TOL_CONTOUR_POINT && fabs(pA[1] - pB[1]) < HG_TOL_CONTOUR_POINT;
}

/* Whether B is a straight continuation (or a reversal) at B between A and C. */
bool runs_straight(const double *pA, const double *pB, const double *pC) {
  double a = vertex_angle_of_coords(pA[0], pA[1], pB[0], pB[1], pC[0], pC[1], 1, 8);
  return fabs(a) < HG_TOL_CONTOUR_POINT || fabs(a - NEST_PI) < HG_TOL_CONTOUR_POINT;
}

/* Direction angle in (-pi, pi] from the positive x axis. */
double direction_angle(double dx, double dy) {
  return signed_vector_angle(1.0, 0.0, dx, dy);
}

/* The first segment of the walk (largest direction angle among those leaving the start point)
   and the one it closes with (smallest reversed angle among those arriving there, -1 when
   none). 99 when no segment leaves the start point or both angles are the same. */
int32_t choose_start(const double *aSegs, int32_t n, const WalkWork *pWork, const double *pP,
                     int32_t *pFirst, int32_t *pPrev) {
  double leave = -10.0, arrive = 10.0;  /* below and above every direction angle */
  *pFirst = -1;
  *pPrev = -1;
  for (int32_t j = 0; j < n; j++) {
    if (pWork->aBoxes[4 * j] != pP[0]) continue;
    const double *pSeg = &aSegs[4 * j];
    const double *pDir = &pWork->aDirs[2 * j];
    if (pSeg[0] == pP[0] && pSeg[1] == pP[1]) {
      double a = direction_angle(pDir[0], pDir[1]);
      if (a > leave) {
        leave = a;
        *pFirst = j;
      }
    }
    if (pSeg[2] == pP[0] && pSeg[3] == pP[1]) {
      double a = direction_angle(-pDir[0], -pDir[1]);
      if (a < arrive) {
        arrive = a;
        *pPrev = j;
      }
    }
  }
  if (*pFirst < 0) return 99;
  if (*pPrev >= 0 && leave == arrive) return 99;
  return 0;
}

/* Whether the walk ends before adding pNext: it has come back to the first contour point, or
   it is running back along the first edge towards it. */
bool walk_closes(const Contour *pContour, const double *pNext, const double *pBestEnd) {
  if (pContour->count < 2) return false;
  const double *pFirst = pContour->aPts;
  if (distance_between(pNext, pFirst) < HG_TOL_SEGMENT) return true;
  double aRest[4] = {pNext[0], pNext[1], pBestEnd[0], pBestEnd[1]};
  double aFirstEdge[4] = {pFirst[0], pFirst[1], pFirst[2], pFirst[3]};
  double aPoint[2], s, t;
  int32_t kind;
  int32_t meet = hg_segment_intersection(aRest, aFirstEdge, aPoint, &kind, &s, &t);
  return meet && kind == HG_MEET_PARALLEL && distance_between(pBestEnd, pFirst) > HG_TOL_SEGMENT;
}

/* The step's choice: the segment to continue on and the point where the walk turns onto it. */
typedef struct StepChoice {
  int32_t best;      /* segment, -1 while none */
  double best_s;     /* its parameter along the current piece */
  double best_len;   /* for parallel continuations: distance from c's start to best's end */
  double aNext[2];   /* the turning point */
} StepChoice;

void choose_step(const double *aSegs, int32_t n, const WalkWork *pWork, int32_t c, int32_t prev,
                 const double *pQ, StepChoice *pChoice) {
  const double *pSegC = &aSegs[4 * c];
  double aPiece[4] = {pQ[0], pQ[1], pSegC[2], pSegC[3]};
  double xlo = fmin(aPiece[0], aPiece[2]) - HG_TOL_SEGMENT;
  double xhi = fmax(aPiece[0], aPiece[2]) + HG_TOL_SEGMENT;
  double ylo = fmin(aPiece[1], aPiece[3]) - HG_TOL_SEGMENT;
  double yhi = fmax(aPiece[1], aPiece[3]) + HG_TOL_SEGMENT;
  pChoice->best = -1;
  pChoice->best_s = 1.0;
  pChoice->best_len = hypot(pWork->aDirs[2 * c], pWork->aDirs[2 * c + 1]);
  for (int32_t j = 0; j < n; j++) {
    if (j == c || j == prev) continue;
    const double *pBox = &pWork->aBoxes[4 * j];
    if (pBox[0] > xhi || pBox[1] < xlo || pBox[2] > yhi || pBox[3] < ylo) continue;
    const double *pSegJ = &aSegs[4 * j];
    const double *pDirJ = &pWork->aDirs[2 * j];
    double aPoint[2], s = 0.0, t = 0.0;
    int32_t kind;
    if (!hg_segment_intersection(aPiece, pSegJ, aPoint, &kind, &s, &t)) continue;
    if (!is_outward_candidate(aSegs, pWork->aDirs, kind, c, j, prev, s, pChoice->best_s, t)) {
      continue;
    }
    if (kind == HG_MEET_PARALLEL) {
      /* A collinear continuation: prefer the one turning left, then the one reaching furthest. */
      double lenJ = hypot(pSegJ[2] - pSegC[0], pSegJ[3] - pSegC[1]);
      bool bTake = pChoice->best < 0;
      if (!bTake && pChoice->best_s == 1.0) {
        int32_t o = direction_orientation(&pWork->aDirs[2 * pChoice->best], pDirJ);
        bTake = o == HG_TURNS_LEFT || (o == HG_SAME_DIRECTION && pChoice->best_len < lenJ);
      }
      if (bTake) {
        pChoice->best = j;
        pChoice->best_len = lenJ;
        pChoice->best_s = 1.0;
        /* Continue from j's start, or from Q when j already runs through Q. */
        bool bBehind = pDirJ[0] * (pSegJ[0] - pQ[0]) + pDirJ[1] * (pSegJ[1] - pQ[1]) < 0.0;
        pChoice->aNext[0] = bBehind ? pQ[0] : pSegJ[0];
        pChoice->aNext[1] = bBehind ? pQ[1] : pSegJ[1];
      }
      continue;
    }
    bool bTake = pChoice->best < 0 || s < pChoice->best_s;
    if (!bTake && s == pChoice->best_s) {
      /* Several segments at the same point: the one whose end lies furthest left wins. */
      bTake = point_left_of_wedge(&pSegJ[2], aSegs, pWork->aDirs, c, pChoice->best) != 0;
    }
    if (bTake) {
      pChoice->best = j;
      pChoice->best_s = s;
      pChoice->aNext[0] = aPoint[0];
      pChoice->aNext[1] = aPoint[1];
    }
  }
}

/* Adds the turning point and drops a vertex that became collinear. */
int32_t contour_add_turn(Contour *pContour, const double *pNext) {
  if (pContour->count > 0 && points_coincide(&pContour->aPts[2 * (pContour->count - 1)], pNext)) {
    pContour->aPts[2 * (pContour->count - 1)] = pNext[0];
    pContour->aPts[2 * (pContour->count - 1) + 1] = pNext[1];
  } else if (contour_append(pContour, pNext) != 0) {
    return 99;
  }
  int32_t m = pContour->count;
  if (m >= 3 && runs_straight(&pContour->aPts[2 * (m - 3)], &pContour->aPts[2 * (m - 2)],
                              &pContour->aPts[2 * (m - 1)])) {
    contour_remove(pContour, m - 2);
  }
  return 0;
}

/* The closing edge to the first point may leave the last point collinear or repeated. */
void contour_finish(Contour *pContour) {
  int32_t m = pContour->count;
  if (m >= 2 && points_coincide(&pContour->aPts[2 * (m - 1)], pContour->aPts)) {
    pContour->count = --m;
  }
  if (m >= 3 && runs_straight(&pContour->aPts[2 * (m - 2)], &pContour->aPts[2 * (m - 1)],
                              pContour->aPts)) {
    pContour->count = m - 1;
  }
}

}  // namespace

int32_t direction_orientation(const double *pU, const double *pV) {
  double cross = pU[0] * pV[1] - pU[1] * pV[0];
  if (cross > 0.0) return HG_TURNS_LEFT;
  if (cross < 0.0) return HG_TURNS_RIGHT;
  return pU[0] * pV[0] + pU[1] * pV[1] > 0.0 ? HG_SAME_DIRECTION : HG_OPPOSITE;
}

int32_t point_left_of_wedge(const double *pP, const double *aSegs, const double *aDirs,
                            int32_t i, int32_t j) {
  const double *pDirI = &aDirs[2 * i];
  const double *pDirJ = &aDirs[2 * j];
  double aToI[2] = {pP[0] - aSegs[4 * i], pP[1] - aSegs[4 * i + 1]};
  double aToJ[2] = {pP[0] - aSegs[4 * j], pP[1] - aSegs[4 * j + 1]};
  bool bLeftOfJ = direction_orientation(pDirJ, aToJ) == HG_TURNS_LEFT;
  bool bLeftOfI = direction_orientation(pDirI, aToI) == HG_TURNS_LEFT;
  if (direction_orientation(pDirI, pDirJ) != HG_TURNS_RIGHT) return bLeftOfJ && bLeftOfI;
  return bLeftOfJ || bLeftOfI;
}

int32_t is_outward_candidate(const double *aSegs, const double *aDirs, int32_t kind, int32_t c,
                             int32_t j, int32_t prev, double s, double best_s, double t) {
  const double *pDirC = &aDirs[2 * c];
  const double *pDirJ = &aDirs[2 * j];
  if (kind == HG_MEET_PARALLEL) {
    const double *pEndJ = &aSegs[4 * j + 2];
    const double *pEndC = &aSegs[4 * c + 2];
    return best_s == 1.0 && pDirJ[0] * pDirC[0] + pDirJ[1] * pDirC[1] >= 0.0 &&
           pDirC[0] * pEndJ[0] + pDirC[1] * pEndJ[1] > pDirC[0] * pEndC[0] + pDirC[1] * pEndC[1];
  }
  if (t == 1.0) return 0;  /* j ends here: nothing to continue on */
  if (s == 1.0 && t == 0.0) return best_s >= 1.0;
  if (s == 0.0) {
    /* At the current point itself the turn is judged against the corner the walk came
       through. At the start no segment may have arrived: the corner is then c alone. */
    return point_left_of_wedge(&aSegs[4 * j + 2], aSegs, aDirs, prev >= 0 ? prev : c, c);
  }
  return direction_orientation(pDirC, pDirJ) == HG_TURNS_LEFT;
}

int32_t ermittle_aussenumriss_aus_kanten(const double *aSegs, int32_t n, double **ppPts,
                                         int32_t *pCount) {
  NEST_COUNT_CALL();
  WalkWork work = {nullptr, nullptr};
  Contour contour = {nullptr, 0, 0};
  int32_t rc = 99;
  if (n < 1 || build_walk_work(aSegs, n, &work) != 0) goto done;
  {
    /* The leftmost segment start, the lowest on a tie. */
    double aP[2] = {aSegs[0], aSegs[1]};
    for (int32_t j = 1; j < n; j++) {
      const double *pSeg = &aSegs[4 * j];
      if (work.aBoxes[4 * j] > aP[0]) continue;
      if (pSeg[0] < aP[0] || (pSeg[0] == aP[0] && pSeg[1] < aP[1])) {
        aP[0] = pSeg[0];
        aP[1] = pSeg[1];
      }
    }
    int32_t c, prev;
    if (choose_start(aSegs, n, &work, aP, &c, &prev) != 0) goto done;
    if (contour_append(&contour, aP) != 0) goto done;
    double aQ[2] = {aP[0], aP[1]};
    int64_t nLimit = (int64_t)HG_CONTOUR_STEP_FACTOR * n;
    for (int64_t nSteps = 1;; nSteps++) {
      StepChoice choice = {};
      choose_step(aSegs, n, &work, c, prev, aQ, &choice);
      if (choice.best < 0 || contour.count > nLimit || nSteps > nLimit) goto done;
      if (walk_closes(&contour, choice.aNext, &aSegs[4 * choice.best + 2])) break;
      if (contour_add_turn(&contour, choice.aNext) != 0) goto done;
      prev = c;
      c = choice.best;
      aQ[0] = choice.aNext[0];
      aQ[1] = choice.aNext[1];
    }
    contour_finish(&contour);
    *ppPts = contour.aPts;
    *pCount = contour.count;
    contour.aPts = nullptr;
    rc = 0;
  }
done:
  if (rc != 0) append_error_entry(zWalkName, dl, nCallCount, "Interner Fehler");
  ne_free(contour.aPts);
  ne_free(work.aDirs);
  ne_free(work.aBoxes);
  return rc;
}
