/*
 * stencil_outlines.cpp: KBF, GP and frame outlines, extremes, EQD sets and the enclosing circle
 * of a stencil (see stencil_outlines.h).
 *
 * Sections: helpers; KBF; GP; extremes; frames; EQD sets; circle.
 */
#include "nestengine/foundation/stencil_outlines.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/bulge_arcs.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/clean_polygon.h"
#include "nestengine/foundation/convex_hull.h"
#include "nestengine/foundation/equidistant_outline.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/polygon_cleanup.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/vertex_reduction.h"
#include "nestengine/foundation/pass_number.h"

/* ---- Helpers ------------------------------------------------------------------------------ */

/* Stencil k of the table, or null when there is none of that number. */
static StencilRec *_outlineStencil(int32_t k) {
  if (!stencil_table || k < 1 || k > stencil_count) return nullptr;
  return &stencil_table[k];
}

/* Outline 0 of a slot, or null when the slot is empty. */
static StencilOutlineRec *_firstOutline(StencilRec *p, int32_t kind, int32_t slot) {
  if (p->outline_counts[kind][slot] < 1 || !p->outlines[kind][slot]) return nullptr;
  return p->outlines[kind][slot][0];
}

/* Area, perimeter and (from three vertices on) inner point of a filled outline. Returns 0, or
   99 when memory is short. */
static int32_t _measureOutline(StencilOutlineRec *pOutline, int32_t withInnerPoint) {
  polygon_signed_area(pOutline->pts, pOutline->count, &pOutline->area);
  polygon_perimeter(pOutline->pts, pOutline->count, 0, &pOutline->perimeter);
  if (!withInnerPoint || pOutline->count < 3) return 0;
  double aInner[2];
  int32_t rc = bestimme_inneren_punkt(pOutline->pts, pOutline->count, aInner);
  if (rc == 99) return 99;
  if (rc == 0) {  /* not found: the point stays "not computed" rather than a guess */
    pOutline->inner_x = aInner[0];
    pOutline->inner_y = aInner[1];
  }
  return 0;
}

/* ---- KBF outline ---------------------------------------------------------------------------- */

/* The bulge of edge i; 0 (straight) when it or the edge's end points are not numbers, which
   would keep the arc refinement from ever meeting its tolerance. */
static double _kbfBulge(const StencilOutlineRec *pSrc, int32_t i) {
  int32_t n = pSrc->count;
  const double *p1 = pSrc->pts + 2 * i;
  const double *p2 = pSrc->pts + 2 * ((i + 1) % n);
  double b = pSrc->bulges ? pSrc->bulges[i] : 0.0;
  if (!isfinite(b) || !isfinite(p1[0]) || !isfinite(p1[1]) || !isfinite(p2[0]) ||
      !isfinite(p2[1]))
    return 0.0;
  return b;
}

/* Signed area of the outline with its arcs (positive clockwise): the chord polygon's, with each
   arc's circle segment added where the arc bulges to the left of its edge (b < 0) and cut off
   where it bulges to the right. */
static double _kbfAreaWithArcs(const StencilOutlineRec *pSrc) {
  int32_t n = pSrc->count;
  double area = 0.0;
  polygon_signed_area(pSrc->pts, n, &area);
  for (int32_t i = 0; i < n; i++) {
    double b = _kbfBulge(pSrc, i);
    if (b == 0.0) continue;
    const double *p1 = pSrc->pts + 2 * i;
    const double *p2 = pSrc->pts + 2 * ((i + 1) % n);
    double theta = 4.0 * atan(fabs(b));
    double r = hypot(p2[0] - p1[0], p2[1] - p1[1]) / (2.0 * sin(0.5 * theta));
    double segment = 0.5 * r * r * (theta - sin(theta));
    if (!isfinite(segment)) continue;  /* a vanishing bulge overflows r * r; its segment is 0 */
    area += b < 0.0 ? segment : -segment;
  }
  return area;
}

/* The edges of pSrc with every arc replaced by a polyline, concatenated (each edge without its
   last point) into a new array of *pnCount points. The polylines keep the material inside:
   around the arcs that bulge away from it, chords inside those that bulge into it, whichever
   way the outline runs; for a hole the material lies outside. Returns 0, or 99 when memory is
   short. */
static int32_t _kbfReplaceArcs(const StencilOutlineRec *pSrc, int32_t bHole, double **paPts,
                               int32_t *pnCount) {
  int32_t n = pSrc->count;
  /* Mode 1 goes around the arcs with a negative bulge: those bulge out of a clockwise outline. */
  int32_t bClockwise = !(_kbfAreaWithArcs(pSrc) < 0.0);
  int32_t mode = bClockwise != (bHole != 0) ? 1 : 0;
  double **aaEdge = (double **)ne_calloc((size_t)n, sizeof *aaEdge);
  int32_t *aEdgeCount = (int32_t *)ne_calloc((size_t)n, sizeof *aEdgeCount);
  int32_t rc = (aaEdge && aEdgeCount) ? 0 : 99;
  int32_t nTotal = 0;
  for (int32_t i = 0; rc == 0 && i < n; i++) {
    const double *p1 = pSrc->pts + 2 * i;
    const double *p2 = pSrc->pts + 2 * ((i + 1) % n);
    double b = _kbfBulge(pSrc, i);
    /* A two-vertex outline keeps its arcs coarse. The limit only applies to chords inside the
       arc: tangents around it cannot close a half circle with one corner (its two tangents are
       parallel), so an arc that is gone around follows the chord tolerance like any other. */
    int32_t bAround = mode == 1 ? b < 0.0 : b > 0.0;
    int32_t nLimit = (n == 2 && !bAround) ? KBF_TWO_VERTEX_ARC_POINTS : -1;
    arc_to_polyline(p1[0], p1[1], p2[0], p2[1], b, mode, &aaEdge[i], &aEdgeCount[i],
                    KBF_CHORD_TOLERANCE, nLimit);
    if (!aaEdge[i]) rc = 99;
    else nTotal += aEdgeCount[i] - 1;
  }
  double *aPts = nullptr;
  if (rc == 0) {
    aPts = (double *)ne_malloc(2 * sizeof(double) * (size_t)(nTotal > 0 ? nTotal : 1));
    if (!aPts) rc = 99;
  }
  int32_t nAt = 0;
  for (int32_t i = 0; aaEdge && i < n; i++) {
    if (aPts && aaEdge[i]) {
      memcpy(aPts + 2 * nAt, aaEdge[i], 2 * sizeof(double) * (size_t)(aEdgeCount[i] - 1));
      nAt += aEdgeCount[i] - 1;
    }
    ne_free(aaEdge[i]);
  }
  ne_free(aaEdge);
  ne_free(aEdgeCount);
  *paPts = aPts;
  *pnCount = rc == 0 ? nTotal : 0;
  return rc;
}

/* Builds the KBF outline pDst from the request outline pSrc (at least one vertex; bHole for
   the inner contours). */
static int32_t _kbfBuild(const StencilOutlineRec *pSrc, int32_t bHole, StencilOutlineRec *pDst,
                         int32_t pz) {
  double *aPts = nullptr;
  int32_t n = 0;
  if (_kbfReplaceArcs(pSrc, bHole, &aPts, &n)) return 99;
  clean_polygon(aPts, nullptr, &n, CLEAN_COINCIDENT | CLEAN_CORNERS | CLEAN_CROSSINGS, 1,
                KBF_CLEAN_SPIKE_AREA, KBF_CLEAN_SPIKE_ANGLE, KBF_CLEAN_CORNER_AREA);
  remove_straight_vertices(aPts, nullptr, &n, KBF_STRAIGHT_EXP_CONVEX, KBF_STRAIGHT_EXP_REFLEX);
  clean_polygon(aPts, nullptr, &n, CLEAN_COINCIDENT | CLEAN_CORNERS | CLEAN_CROSSINGS, 1,
                KBF_CLEAN_SPIKE_AREA, KBF_CLEAN_SPIKE_ANGLE, KBF_CLEAN_CORNER_AREA);
  if (n < 3)  /* kept all the same: the callers decide what a short outline is worth */
    append_error_entry("erzeuge_kbf_umrisse", dl, pz, "KBF-Polygon has less than 3 vertices.");
  pDst->pts = aPts;
  pDst->count = n;

  double *aAngles = nullptr;
  int32_t nFlag = 0;
  int32_t rc = compute_inner_angles(aPts, n, &aAngles, &nFlag);
  if (rc == 2) {  /* crosses itself: one finer clean-up, then measure again */
    ne_free(aAngles);
    clean_polygon(aPts, nullptr, &n, CLEAN_COINCIDENT | CLEAN_CORNERS | CLEAN_CROSSINGS |
                  CLEAN_STRAIGHT, 1, KBF_REPAIR_TOLERANCE, KBF_REPAIR_TOLERANCE, 0.0);
    pDst->count = n;
    nFlag = 0;
    rc = compute_inner_angles(aPts, n, &aAngles, &nFlag);
  }
  if (rc == 99) return 99;
  if (rc == 9) {  /* below three vertices nothing was measured */
    ne_free(aAngles);
    aAngles = nullptr;
    nFlag = 0;
  }
  if (nFlag == 1) reverse_polygon_order(aPts, aAngles, nullptr, n);
  pDst->inner_angles = aAngles;
  return _measureOutline(pDst, 1);
}

int32_t erzeuge_kbf_umrisse(int32_t selection, int32_t k) {
  NEST_COUNT_CALL();
  (void)selection;
  StencilRec *p = _outlineStencil(k);
  if (!p) return 9;
  for (int32_t s = 0; s < STENCIL_SLOT_COUNT; s++) {
    int32_t n = p->outline_counts[STENCIL_KIND_REQUEST][s];
    if (stencil_new_outlines(p, STENCIL_KIND_KBF, s, n)) return 99;
    for (int32_t j = 0; j < n; j++) {
      const StencilOutlineRec *pSrc =
          p->outlines[STENCIL_KIND_REQUEST][s] ? p->outlines[STENCIL_KIND_REQUEST][s][j] : nullptr;
      if (!pSrc || pSrc->count < 1 || !pSrc->pts) continue;
      if (_kbfBuild(pSrc, s == STENCIL_SLOT_HOLES, p->outlines[STENCIL_KIND_KBF][s][j],
                    nCallCount))
        return 99;
    }
  }
  return 0;
}

/* ---- GP outline ----------------------------------------------------------------------------- */

/* The outline under reduction and the area accounts. */
typedef struct GpWork {
  double *aPts;      /* owned; the current result */
  double *aAngles;   /* owned; its inner angles */
  int32_t n;         /* its vertices */
  double budget;     /* B: the area the whole reduction may add */
  double used;       /* U: added so far, the KBF outline's own growth included */
  double remaining;  /* R = B - U */
} GpWork;

/* One vbt pass over the current result (or over the source when there is none yet), growing
   only; the result and the area it adds go to the out arguments, the work stays as it was.
   Returns vbt's result. */
static int32_t _gpPass(GpWork *pWork, const double *aSrcPts, const double *aSrcAngles,
                       int32_t nSrc, double area_budget, int32_t target_count,
                       int32_t floor_count, double **paPts, double **paAngles, int32_t *pn,
                       double *pAdded) {
  const double *aPts = pWork->aPts ? pWork->aPts : aSrcPts;
  const double *aAngles = pWork->aPts ? pWork->aAngles : aSrcAngles;
  int32_t n = pWork->aPts ? pWork->n : nSrc;
  *pAdded = 0.0;
  return vbt(aPts, aAngles, n, 0, 0, 0, area_budget, NEST_INFINITY, NEST_INFINITY, paPts,
             paAngles, pn, pAdded, 1, target_count, floor_count, NEST_INFINITY,
             VBT_REMOVAL | VBT_EXTENSION | VBT_SLIDE);
}

/* Makes a pass result the current one and books its area. */
static void _gpTake(GpWork *pWork, double *aPts, double *aAngles, int32_t n, double added) {
  ne_free(pWork->aPts);
  ne_free(pWork->aAngles);
  pWork->aPts = aPts;
  pWork->aAngles = aAngles;
  pWork->n = n;
  pWork->remaining -= added;
  pWork->used += added;
}

/* A pass that is always taken. Returns 0, or 99 when memory is short. */
static int32_t _gpReduce(GpWork *pWork, const StencilOutlineRec *pKbf, double area_budget,
                         int32_t target_count, int32_t floor_count) {
  double *aPts = nullptr, *aAngles = nullptr, added = 0.0;
  int32_t n = 0;
  int32_t rc = _gpPass(pWork, pKbf->pts, pKbf->inner_angles, pKbf->count, area_budget,
                       target_count, floor_count, &aPts, &aAngles, &n, &added);
  if (rc == 99) return 99;
  if (rc == 0) _gpTake(pWork, aPts, aAngles, n, added);
  return 0;
}

static int32_t _gpHasNearStraightVertex(const double *aAngles, int32_t n) {
  for (int32_t i = 0; aAngles && i < n; i++)
    if (aAngles[i] > GP_NEAR_STRAIGHT_LOW && aAngles[i] < GP_NEAR_STRAIGHT_HIGH) return 1;
  return 0;
}

/* The reduced outer contour into pGp. */
static int32_t _gpBuildOuter(StencilRec *p, const StencilOutlineRec *pKbf, StencilOutlineRec *pGp) {
  double kbfArea = pKbf->area;
  if (kbfArea >= NEST_NO_LIMIT) polygon_signed_area(pKbf->pts, pKbf->count, &kbfArea);
  GpWork work = {nullptr, nullptr, 0, GP_AREA_BUDGET_SHARE * p->area, kbfArea - p->area, 0.0};
  work.remaining = work.budget - work.used;

  /* Down to the target count whatever it costs; below it only within what is left of the
     budget. (Handing the whole KBF area over as the budget would let the outline grow by up to
     its own area once the target is reached.) */
  int32_t rc = _gpReduce(&work, pKbf, fmax(work.remaining, 0.0), GP_TARGET_COUNT, 0);
  if (rc == 0 && work.n > GP_TARGET_COUNT)
    rc = _gpReduce(&work, pKbf, fmax(work.remaining, 0.0), GP_TARGET_COUNT, 0);
  if (rc == 0 && work.remaining > 0.0) {
    rc = _gpReduce(&work, pKbf, work.remaining, 0, GP_FLOOR_COUNT);
    if (rc == 0 && work.used < GP_LATE_BUDGET_SHARE * work.budget)
      rc = _gpReduce(&work, pKbf, GP_LATE_BUDGET_SHARE * work.budget - work.used, 0, 0);
  }
  if (rc == 0 && !work.aPts) rc = 9;  /* vbt refused the outline: nothing to store */
  if (rc != 0) {
    _gpTake(&work, nullptr, nullptr, 0, 0.0);
    return rc == 99 ? 99 : 0;
  }
  remove_straight_vertices(work.aPts, work.aAngles, &work.n, -1, -1);

  /* A nearly straight vertex is worth one more step, as long as the budget holds. */
  while (_gpHasNearStraightVertex(work.aAngles, work.n)) {
    double *aPts = nullptr, *aAngles = nullptr, added = 0.0;
    int32_t n = 0;
    rc = _gpPass(&work, nullptr, nullptr, 0, work.remaining, work.n - 1, 0, &aPts, &aAngles, &n,
                 &added);
    if (rc == 99) {
      _gpTake(&work, nullptr, nullptr, 0, 0.0);
      return 99;
    }
    if (rc != 0) break;
    if (work.used + added > work.budget) {
      ne_free(aPts);
      ne_free(aAngles);
      break;
    }
    int32_t nBefore = work.n;
    _gpTake(&work, aPts, aAngles, n, added);
    if (work.n == nBefore) break;
  }

  clean_polygon(work.aPts, work.aAngles, &work.n,
                CLEAN_COINCIDENT | CLEAN_CORNERS | CLEAN_CROSSINGS | CLEAN_STRAIGHT, 1,
                GP_CLEAN_SPIKE_AREA, GP_CLEAN_SPIKE_ANGLE,
                fmin(GP_CLEAN_CORNER_SHARE * kbfArea, 1.0));
  pGp->pts = work.aPts;
  pGp->inner_angles = work.aAngles;
  pGp->count = work.n;
  return _measureOutline(pGp, 1);
}

/* The reduced holes: each KBF hole shrunk (mode 0), so that the material only grows. */
static int32_t _gpBuildHoles(StencilRec *p) {
  int32_t nHoles = p->outline_counts[STENCIL_KIND_KBF][STENCIL_SLOT_HOLES];
  if (stencil_new_outlines(p, STENCIL_KIND_GP, STENCIL_SLOT_HOLES, nHoles)) return 99;
  for (int32_t j = 0; j < nHoles; j++) {
    const StencilOutlineRec *pHole = p->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_HOLES][j];
    StencilOutlineRec *pOut = p->outlines[STENCIL_KIND_GP][STENCIL_SLOT_HOLES][j];
    if (!pHole || pHole->count < 1 || !pHole->pts) continue;
    double holeArea = pHole->area;
    if (holeArea >= NEST_NO_LIMIT) polygon_signed_area(pHole->pts, pHole->count, &holeArea);
    int32_t rc = vbt(pHole->pts, pHole->inner_angles, pHole->count, 0, 0, 0,
                     GP_HOLE_AREA_SHARE * holeArea, GP_HOLE_STEP_SHARE * holeArea, NEST_INFINITY,
                     &pOut->pts, &pOut->inner_angles, &pOut->count, nullptr, 0,
                     GP_HOLE_TARGET_COUNT, 0, NEST_INFINITY,
                     VBT_REMOVAL | VBT_EXTENSION | VBT_SLIDE);
    if (rc == 99) return 99;
    if (rc != 0) continue;
    remove_straight_vertices(pOut->pts, pOut->inner_angles, &pOut->count, -1, -1);
    _measureOutline(pOut, 0);
  }
  return 0;
}

int32_t erzeuge_gp_umriss(int32_t selection, int32_t k) {
  NEST_COUNT_CALL();
  StencilRec *p = _outlineStencil(k);
  if (!p) return 9;
  if (stencil_new_outlines(p, STENCIL_KIND_GP, STENCIL_SLOT_OUTER, 1)) return 99;
  const StencilOutlineRec *pKbf = _firstOutline(p, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER);
  if (pKbf && pKbf->count >= 1 && pKbf->pts &&
      _gpBuildOuter(p, pKbf, _firstOutline(p, STENCIL_KIND_GP, STENCIL_SLOT_OUTER)))
    return 99;
  if (_gpBuildHoles(p)) return 99;
  return set_enclosing_circles(selection, k);
}

/* ---- Extremes ------------------------------------------------------------------------------- */

static void _widen(double *aMin, double *aMax, int32_t slot, double x, double y, double *aYMin,
                   double *aYMax) {
  aMin[slot] = fmin(aMin[slot], x);
  aMax[slot] = fmax(aMax[slot], x);
  aYMin[slot] = fmin(aYMin[slot], y);
  aYMax[slot] = fmax(aYMax[slot], y);
}

/* Widens extremes slot 0 by the outward arcs of the request outline (those with a negative
   bulge on a clockwise outline, a positive one on a counterclockwise one): the four axis points
   of each arc's circle that lie on the arc are points of the arc. They are where the arc's
   tangent runs along an axis; the tangent starts half the included angle turned from the chord
   and turns with the sweep. */
static void _widenByArcs(StencilRec *p, const StencilOutlineRec *pOutline) {
  int32_t n = pOutline->count;
  if (!pOutline->bulges) return;
  int32_t bClockwise = !(_kbfAreaWithArcs(pOutline) < 0.0);
  for (int32_t i = 0; i < n; i++) {
    double b = _kbfBulge(pOutline, i);  /* the KBF outline takes a bulge that is not a number
                                           straight */
    if (!(bClockwise ? b < 0.0 : b > 0.0)) continue;
    const double *p1 = pOutline->pts + 2 * i;
    const double *p2 = pOutline->pts + 2 * ((i + 1) % n);
    if (p1[0] == p2[0] && p1[1] == p2[1]) continue;  /* no chord, no circle */
    double theta = 4.0 * atan(b);
    double tangent = atan2(p2[1] - p1[1], p2[0] - p1[0]) - 0.5 * theta;
    for (int32_t q = 0; q < 4; q++) {
      /* The sweep from P1 to the tangent direction q quarter turns, in the arc's sense. */
      double sweep = fmod(theta > 0.0 ? q * NEST_HALF_PI - tangent : tangent - q * NEST_HALF_PI,
                          NEST_TWO_PI);
      if (sweep < 0.0) sweep += NEST_TWO_PI;
      if (!(sweep < fabs(theta))) continue;
      double aPoint[2];
      arc_point_at(p1[0], p1[1], p2[0], p2[1], b, theta > 0.0 ? sweep : -sweep, aPoint);
      _widen(p->ext_xmin, p->ext_xmax, 0, aPoint[0], aPoint[1], p->ext_ymin, p->ext_ymax);
    }
  }
}

int32_t compute_stencil_extremes(void) {
  for (int32_t k = 1; stencil_table && k <= stencil_count; k++) {
    StencilRec *p = &stencil_table[k];
    if (!p->ext_xmin || !p->ext_xmax || !p->ext_ymin || !p->ext_ymax) continue;
    for (int32_t kind = 0; kind <= 3; kind++) {
      if (kind == 3 && p->outline_counts[3][STENCIL_SLOT_OUTER] == 0) continue;
      p->ext_xmin[kind] = p->ext_ymin[kind] = NEST_INFINITY;
      p->ext_xmax[kind] = p->ext_ymax[kind] = -NEST_INFINITY;
      const StencilOutlineRec *pOutline = _firstOutline(p, kind, STENCIL_SLOT_OUTER);
      if (!pOutline || !pOutline->pts) continue;
      for (int32_t i = 0; i < pOutline->count; i++)
        _widen(p->ext_xmin, p->ext_xmax, kind, pOutline->pts[2 * i], pOutline->pts[2 * i + 1],
               p->ext_ymin, p->ext_ymax);
      if (kind == STENCIL_KIND_REQUEST) _widenByArcs(p, pOutline);
    }
    const StencilOutlineRec *pKbf = _firstOutline(p, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER);
    if (p->area == -1.0 && pKbf) p->area = pKbf->area;
    StencilOutlineRec *pRequest = _firstOutline(p, STENCIL_KIND_REQUEST, STENCIL_SLOT_OUTER);
    if (pRequest) pRequest->area = p->area;
  }
  return 0;
}

/* ---- Frame outlines ------------------------------------------------------------------------- */

/* One frame outline: kind targetKind from kind sourceKind, its extremes into slot extSlot. */
static int32_t _frameBuild(StencilRec *p, int32_t sourceKind, int32_t targetKind, int32_t extSlot,
                           double areaShare, double d) {
  if (stencil_new_outlines(p, targetKind, STENCIL_SLOT_OUTER, 1)) return 99;
  StencilOutlineRec *pTarget = _firstOutline(p, targetKind, STENCIL_SLOT_OUTER);
  const StencilOutlineRec *pSrc = _firstOutline(p, sourceKind, STENCIL_SLOT_OUTER);
  if (!pSrc || !pSrc->pts) return 99;
  double **aaPolys = nullptr, **aaAngles = nullptr, *aAreas = nullptr;
  int32_t *aCounts = nullptr, nNumber = 0;
  int32_t rc = eqd_outline(pSrc->pts, pSrc->inner_angles, pSrc->count, d, 1e20, 1, &aaPolys,
                           &nNumber, &aCounts, &aaAngles, &aAreas);
  if (rc == 0 && nNumber >= 1) {
    double added = 0.0;
    rc = vbt(aaPolys[0], aaAngles ? aaAngles[0] : nullptr, aCounts[0], 0, 0, 0,
             areaShare * aAreas[0], NEST_INFINITY, NEST_INFINITY, &pTarget->pts,
             &pTarget->inner_angles, &pTarget->count, &added, 1, 0, 0, NEST_INFINITY,
             VBT_REMOVAL | VBT_EXTENSION | VBT_SLIDE);
    if (rc == 0) {
      pTarget->area = aAreas[0] + added;
      int32_t aIndex[4];
      polygon_extreme_vertices(pTarget->pts, pTarget->count, aIndex);
      if (p->ext_xmin && p->ext_xmax && p->ext_ymin && p->ext_ymax) {
        p->ext_xmin[extSlot] = pTarget->pts[2 * aIndex[EXTREME_MIN_X]];
        p->ext_xmax[extSlot] = pTarget->pts[2 * aIndex[EXTREME_MAX_X]];
        p->ext_ymax[extSlot] = pTarget->pts[2 * aIndex[EXTREME_MAX_Y] + 1];
        p->ext_ymin[extSlot] = pTarget->pts[2 * aIndex[EXTREME_MIN_Y] + 1];
      }
    }
  } else {
    rc = 99;
  }
  free_polygon_set(aaPolys, aaAngles, aCounts, aAreas, nNumber);
  return rc == 0 ? 0 : 99;
}

int32_t erzeuge_rahmen_umrisse(int32_t selection, int32_t k, int32_t options) {
  NEST_COUNT_CALL();
  (void)selection;
  StencilRec *p = _outlineStencil(k);
  if (!p) return 9;
  double d = 0.5 * run_geometry[RUN_STENCIL_SPACING];  /* the frame distance */
  if (option_bit_set(options, 1) &&
      _frameBuild(p, STENCIL_KIND_KBF, STENCIL_KIND_FRAME_KBF, 8, FRAME_KBF_AREA_SHARE, d))
    return 99;
  if (option_bit_set(options, 2) &&
      _frameBuild(p, STENCIL_KIND_GP, STENCIL_KIND_FRAME_GP, 9, FRAME_GP_AREA_SHARE, d))
    return 99;
  if (p->ext_xmin && p->ext_xmax && p->ext_ymin && p->ext_ymax) {
    p->ext_xmin[7] = p->ext_xmin[0] - d;
    p->ext_xmax[7] = p->ext_xmax[0] + d;
    p->ext_ymin[7] = p->ext_ymin[0] - d;
    p->ext_ymax[7] = p->ext_ymax[0] + d;
  }
  return 0;
}

/* ---- EQD sets ------------------------------------------------------------------------------- */

/* Grows one of the EQD arrays from nOld to nOld + 1 entries. Returns 0, or 99 (the block as it
   was) when memory is short. */
static int32_t _eqdGrow(void **ppBlock, int32_t nOld, size_t elem_size) {
  void *pNew = grow_or_alloc_array(*ppBlock, nOld, nOld + 1, elem_size);
  if (!pNew) return 99;
  if (nOld == 0) ne_free(*ppBlock);  /* a block left by an earlier growth that failed half way */
  *ppBlock = pNew;
  return 0;
}

static double _segmentLength(const double *aPts, int32_t n, int32_t i) {
  const double *a = aPts + 2 * i, *b = aPts + 2 * ((i + 1) % n);
  return hypot(b[0] - a[0], b[1] - a[1]);
}

/* n points at the step s along the closed outline from vertex 0, and the start vertex of the
   segment under each. */
static void _eqdWalk(const double *aV, int32_t nV, int32_t n, double s, double *aOut,
                     int32_t *aSrc) {
  double x = aV[0], y = aV[1];
  int32_t iSeg = 0;
  for (int32_t i = 0; i < n; i++) {
    aOut[2 * i] = x;
    aOut[2 * i + 1] = y;
    aSrc[i] = iSeg;
    if (i + 1 == n) break;
    const double *pEnd = aV + 2 * ((iSeg + 1) % nV);
    double rest = hypot(pEnd[0] - x, pEnd[1] - y);
    if (rest < s) {
      /* Over whole segments to the one where the remaining distance ends; at most one turn,
         so a perimeter that overstates the outline cannot keep the walk going. */
      double remaining = s - rest;
      int32_t j = (iSeg + 1) % nV;
      for (int32_t nPassed = 0; nPassed < nV; nPassed++) {
        double len = _segmentLength(aV, nV, j);
        if (len >= remaining) break;
        remaining -= len;
        j = (j + 1) % nV;
      }
      double len = _segmentLength(aV, nV, j);
      double t = len > 0.0 ? fmin(remaining / len, 1.0) : 0.0;
      const double *a = aV + 2 * j, *b = aV + 2 * ((j + 1) % nV);
      x = a[0] + t * (b[0] - a[0]);
      y = a[1] + t * (b[1] - a[1]);
      iSeg = j;
    } else {
      double len = _segmentLength(aV, nV, iSeg);
      if (len > 0.0) {
        const double *a = aV + 2 * iSeg;
        x += s * (pEnd[0] - a[0]) / len;
        y += s * (pEnd[1] - a[1]) / len;
      }
    }
  }
}

int32_t erzeuge_eqd_umrisse(int32_t selection, int32_t k, int32_t source, double negated_count) {
  NEST_COUNT_CALL();
  (void)selection;
  StencilRec *p = _outlineStencil(k);
  if (!p || source != 2) return 9;
  const StencilOutlineRec *pKbf = _firstOutline(p, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER);
  if (!pKbf || pKbf->count < 1 || !pKbf->pts) return 9;
  double wanted = -negated_count;
  if (!(wanted >= 1.0) || wanted > 2147483647.0) return 9;  /* also NaN */
  int32_t n = (int32_t)wanted;
  double perimeter = pKbf->perimeter;
  if (!(perimeter > 0.0) || perimeter > NEST_NO_LIMIT)
    polygon_perimeter(pKbf->pts, pKbf->count, 0, &perimeter);
  double step = perimeter / wanted;

  double *aPts = (double *)ne_malloc(2 * sizeof(double) * (size_t)n);
  int32_t *aSrc = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)n);
  int32_t nSets = p->eqd_count;
  if (!aPts || !aSrc || _eqdGrow((void **)&p->eqd_pts, nSets, sizeof *p->eqd_pts) ||
      _eqdGrow((void **)&p->eqd_src, nSets, sizeof *p->eqd_src) ||
      _eqdGrow((void **)&p->eqd_n, nSets, sizeof *p->eqd_n) ||
      _eqdGrow((void **)&p->eqd_step, nSets, sizeof *p->eqd_step)) {
    ne_free(aPts);
    ne_free(aSrc);
    return 99;
  }
  _eqdWalk(pKbf->pts, pKbf->count, n, step, aPts, aSrc);
  p->eqd_pts[nSets] = aPts;
  p->eqd_src[nSets] = aSrc;
  p->eqd_n[nSets] = n;
  p->eqd_step[nSets] = step;
  p->eqd_count = nSets + 1;
  return 0;
}

/* ---- Enclosing circle ----------------------------------------------------------------------- */

int32_t set_enclosing_circles(int32_t selection, int32_t k) {
  NEST_COUNT_CALL();
  (void)selection;
  StencilRec *p = _outlineStencil(k);
  if (!p) return 9;
  StencilOutlineRec *pGp = _firstOutline(p, STENCIL_KIND_GP, STENCIL_SLOT_OUTER);
  if (!pGp || pGp->count < 1 || !pGp->pts) return 0;  /* nothing to enclose */
  double aCentre[2], r2;
  int32_t rc = min_enclosing_circle(pGp->pts, pGp->count, aCentre, &r2);
  if (rc == 99) return 99;
  if (rc == 0) {
    pGp->circle_x = aCentre[0];
    pGp->circle_y = aCentre[1];
    pGp->circle_r2 = r2;
  }
  return 0;
}
