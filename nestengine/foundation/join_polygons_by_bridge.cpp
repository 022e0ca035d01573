/*
 * join_polygons_by_bridge.cpp: A with the hole B as one simple outline, joined through a narrow
 * band along the shortest connection of the two outlines.
 *
 * The work is done in a turned frame in which the connection runs along +x, so the band is
 * bounded by two horizontals: the anchor line through the connection's vertex and a top or a
 * bottom line at most 1.0 away. Each outline is cut where it meets the two band lines; the new
 * outline runs along the band's lower edge, around B backwards, along the band's upper edge
 * and around A forwards. A band whose connection runs through one of the outlines is moved to
 * the nearest crossings of both lines that face each other.
 *
 * Leaves the cleaning of the result to its callers.
 */
#include "nestengine/foundation/join_polygons_by_bridge.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/tolerances.h"

/* Distances and lengths of the join. */
static const double kNearContact = 0.01;   /* a vertex this close to an edge touches it */
static const double kBandWidth = 1.0;      /* the band is at most this far from the anchor */
static const double kNarrowestBand = 0.01; /* a band is narrowed no further than this */
static const int32_t kNarrowings = 8;      /* attempts with a narrower band */
static const double kBandInset = 0.001;    /* band lines stay this far inside both outlines */
static const double kLineLength = 100.0;   /* length of the band lines (used as lines) */
static const double kFlatBand = 0.005;     /* a top line this close to the anchor is no band */
static const double kShortWalk = 10.0;     /* the side with a walk up to here is preferred */
static const int32_t kLineExponent = 3;    /* segment_intersection against the band lines */
static const int32_t kParallelExponent = 6;
static const int32_t kMergeExponent = 6;   /* coincident crossings on one line */

/* Kinds of the shortest connection. */
enum BridgeKind {
  BRIDGE_VERTEX_VERTEX = 0,  /* also a vertex within kNearContact of an edge's end */
  BRIDGE_B_VERTEX_A_EDGE = 1,
  BRIDGE_A_VERTEX_B_EDGE = 2
};

/* The shortest connection. */
typedef struct BridgeConnection {
  double length;  /* its length */
  int32_t kind;   /* a BridgeKind */
  int32_t iA;     /* A's vertex, or A's edge for kind 1 */
  int32_t iB;     /* B's vertex, or B's edge for kind 2 */
  double angle;   /* its direction */
} BridgeConnection;

/* Where one outline leaves the band. */
typedef struct BandCut {
  double aTop[2];     /* crossing with the top line */
  int32_t iAfterTop;  /* the vertex after the edge that meets the top line */
  double aBot[2];     /* crossing with the bottom line */
  int32_t iBotStart;  /* the start of the edge that meets the bottom line */
  double aOnAnchor[2];/* the end of the connection on this outline (P_A or P_B) */
  double lengthUp;    /* outline length from the anchor point up to the top crossing */
  double lengthDown;  /* the same down to the bottom crossing */
} BandCut;

static int32_t cyclic(int32_t i, int32_t n) {
  i %= n;
  return i < 0 ? i + n : i;
}

static double distance(const double *pP, const double *pQ) {
  return hypot(pP[0] - pQ[0], pP[1] - pQ[1]);
}

/* ------------------------------------------------------------------------------------------ */
/* The shortest connection                                                                    */
/* ------------------------------------------------------------------------------------------ */

/* Every vertex of P against every edge of Q; a strictly shorter pair replaces the best. */
static void shortest_pass(const double *aP, int32_t nP, const double *aQ, int32_t nQ,
                          bool bPIsA, BridgeConnection *pBest) {
  for (int32_t v = 0; v < nP; v++) {
    const double *pV = aP + 2 * v;
    for (int32_t e = 0; e < nQ; e++) {
      int32_t e1 = cyclic(e + 1, nQ);
      const double *pE0 = aQ + 2 * e, *pE1 = aQ + 2 * e1;
      int32_t outside = 1;
      double d = sqrt(point_line_foot(pV[0], pV[1], pE0[0], pE0[1], pE1[0], pE1[1], &outside,
                                      nullptr));
      int32_t iEnd = e1;
      if (outside) {
        double d0 = distance(pV, pE0), d1 = distance(pV, pE1);
        iEnd = d1 <= d0 ? e1 : e;
        d = d1 <= d0 ? d1 : d0;
      }
      if (!(d < pBest->length)) continue;
      pBest->length = d;
      int32_t iPartner = e;
      double angle = 0.0;
      int32_t kind = bPIsA ? BRIDGE_A_VERTEX_B_EDGE : BRIDGE_B_VERTEX_A_EDGE;
      if (outside) {
        kind = BRIDGE_VERTEX_VERTEX;
        iPartner = iEnd;
        angle = angle_to_point(pV[0], pV[1], aQ[2 * iEnd], aQ[2 * iEnd + 1]);
      } else if (d >= kNearContact) {
        angle = angle_to_point(pE0[0], pE0[1], pE1[0], pE1[1]) - NEST_HALF_PI;
      } else {
        if (fabs(pV[0] - pE0[0]) < kNearContact && fabs(pV[1] - pE0[1]) < kNearContact) {
          kind = BRIDGE_VERTEX_VERTEX;
        } else if (fabs(pV[0] - pE1[0]) < kNearContact && fabs(pV[1] - pE1[1]) < kNearContact) {
          kind = BRIDGE_VERTEX_VERTEX;
          iPartner = e1;
        }
        /* Too close for the edge's normal to be a usable direction: bisect the vertex. */
        const double *pPrev = aP + 2 * cyclic(v - 1, nP), *pNext = aP + 2 * cyclic(v + 1, nP);
        double inner = vertex_angle_of_coords(pPrev[0], pPrev[1], pV[0], pV[1], pNext[0],
                                              pNext[1], 0, 6);
        angle = NEST_PI + angle_to_point(pV[0], pV[1], pNext[0], pNext[1]) + 0.5 * inner;
        while (angle >= NEST_TWO_PI) angle -= NEST_TWO_PI;
      }
      pBest->kind = kind;
      pBest->iA = bPIsA ? v : iPartner;
      pBest->iB = bPIsA ? iPartner : v;
      pBest->angle = angle;
    }
  }
}

/* ------------------------------------------------------------------------------------------ */
/* The band in the turned frame                                                               */
/* ------------------------------------------------------------------------------------------ */

/* The crossing of edge (pE0, pE1) with the horizontal at y from x0; a parallel edge gives its
   end with the larger x. */
static void line_crossing(const double *pE0, const double *pE1, double x0, double y,
                          double *pOut) {
  int32_t result = 0;
  segment_intersection(pE0[0], pE0[1], pE1[0], pE1[1], x0, y, x0 + kLineLength, y, pOut, &result,
                       nullptr, kLineExponent, kParallelExponent);
  if (result == 3) {
    const double *pFar = pE1[0] > pE0[0] ? pE1 : pE0;
    pOut[0] = pFar[0];
    pOut[1] = pFar[1];
  }
}

static bool edge_meets(const double *pE0, const double *pE1, double y) {
  return fmin(pE0[1], pE1[1]) <= y && y <= fmax(pE0[1], pE1[1]);
}

/* The end of the connection on an outline: the line of its edge there (for a vertex the
   steeper of its two edges) met with the anchor line. */
static void anchor_point(const double *aP, int32_t n, int32_t i, bool bEdge, double x0, double y0,
                         double *pOut) {
  int32_t iEdge = i;
  if (!bEdge) {
    const double *pPrev = aP + 2 * cyclic(i - 1, n), *pV = aP + 2 * i;
    const double *pNext = aP + 2 * cyclic(i + 1, n);
    double steepPrev = fabs(line_direction_angle(pPrev[0], pPrev[1], pV[0], pV[1]) - NEST_HALF_PI);
    double steepNext = fabs(line_direction_angle(pV[0], pV[1], pNext[0], pNext[1]) - NEST_HALF_PI);
    iEdge = steepPrev <= steepNext ? cyclic(i - 1, n) : i;
  }
  const double *pE0 = aP + 2 * iEdge, *pE1 = aP + 2 * cyclic(iEdge + 1, n);
  int32_t result = 0;
  segment_intersection(pE0[0], pE0[1], pE1[0], pE1[1], x0, y0, x0 + kLineLength, y0, pOut,
                       &result, nullptr, kLineExponent, kParallelExponent);
  if (result == 3) {
    pOut[0] = aP[2 * i];
    pOut[1] = aP[2 * i + 1];
  }
}

/* Walks from edge iFirst in direction step until an edge meets the horizontal at y: the
   crossing, the edge, and the outline length from pFrom. False when no edge meets it. */
static bool walk_to_line(const double *aP, int32_t n, int32_t iFirst, int32_t step,
                         const double *pFrom, double x0, double y, double *pCross,
                         int32_t *pEdge, double *pLength) {
  double length = 0.0;
  const double *pLast = pFrom;
  for (int32_t s = 0, e = iFirst; s < n; s++, e = cyclic(e + step, n)) {
    const double *pE0 = aP + 2 * e, *pE1 = aP + 2 * cyclic(e + 1, n);
    if (edge_meets(pE0, pE1, y)) {
      line_crossing(pE0, pE1, x0, y, pCross);
      *pEdge = e;
      *pLength = length + distance(pLast, pCross);
      return true;
    }
    const double *pNext = step > 0 ? pE1 : pE0;
    length += distance(pLast, pNext);
    pLast = pNext;
  }
  return false;
}

/* Whether the connection between two crossings runs through A or B. */
static int32_t connection_blocked(const double *aA, int32_t nA, const double *aB, int32_t nB,
                                  const double *pFrom, const double *pTo, bool *pBlocked) {
  double aSeg[4] = {pFrom[0], pFrom[1], pTo[0], pTo[1]};
  int32_t meetA = 0, meetB = 0;
  if (polygons_intersect(aA, nullptr, nA, 0, aSeg, nullptr, 2, 1, &meetA) != 0 ||
      polygons_intersect(aB, nullptr, nB, 0, aSeg, nullptr, 2, 1, &meetB) != 0) {
    return 99;
  }
  *pBlocked = meetA == POLYGONS_OVERLAP || meetB == POLYGONS_OVERLAP;
  return 0;
}

/* The crossings of every edge of P with the horizontal at y, with the edges' start indices;
   coincident crossings merged. Null when memory is short. */
static double *line_crossings(const double *aP, int32_t n, double x0, double y,
                              int32_t **paEdges, int32_t *pnOut) {
  double *aCross = (double *)grow_or_alloc_array(nullptr, 0, 2 * n, sizeof(double));
  int32_t *aEdges = (int32_t *)grow_or_alloc_array(nullptr, 0, n, sizeof(int32_t));
  if (!aCross || !aEdges) {
    ne_free(aCross);
    ne_free(aEdges);
    return nullptr;
  }
  int32_t nOut = 0;
  for (int32_t e = 0; e < n; e++) {
    const double *pE0 = aP + 2 * e, *pE1 = aP + 2 * cyclic(e + 1, n);
    if (!edge_meets(pE0, pE1, y)) continue;
    line_crossing(pE0, pE1, x0, y, aCross + 2 * nOut);
    aEdges[nOut++] = e;
  }
  int32_t *aaExtra[1] = {aEdges};
  merge_coincident_points(aCross, &nOut, nullptr, kMergeExponent, aaExtra, 1);
  *paEdges = aEdges;
  *pnOut = nOut;
  return aCross;
}

/* On the horizontal at y: the crossing of A and the crossing of B with the smallest
   non-negative gap b.x - a.x (the first such). 0, 1 when there is no such pair, 99. */
static int32_t facing_crossings(const double *aA, int32_t nA, const double *aB, int32_t nB,
                                double x0, double y, double *pA, int32_t *pEdgeA, double *pB,
                                int32_t *pEdgeB) {
  int32_t *aEdgesA = nullptr, *aEdgesB = nullptr;
  int32_t nCrossA = 0, nCrossB = 0;
  double *aCrossA = line_crossings(aA, nA, x0, y, &aEdgesA, &nCrossA);
  double *aCrossB = aCrossA ? line_crossings(aB, nB, x0, y, &aEdgesB, &nCrossB) : nullptr;
  int32_t rc = aCrossB ? 1 : 99;
  double best = NEST_INFINITY;
  for (int32_t a = 0; rc != 99 && a < nCrossA; a++) {
    for (int32_t b = 0; b < nCrossB; b++) {
      double gap = aCrossB[2 * b] - aCrossA[2 * a];
      if (gap < 0.0 || !(gap < best)) continue;
      best = gap;
      pA[0] = aCrossA[2 * a];
      pA[1] = aCrossA[2 * a + 1];
      *pEdgeA = aEdgesA[a];
      pB[0] = aCrossB[2 * b];
      pB[1] = aCrossB[2 * b + 1];
      *pEdgeB = aEdgesB[b];
      rc = 0;
    }
  }
  ne_free(aCrossA);
  ne_free(aEdgesA);
  ne_free(aCrossB);
  ne_free(aEdgesB);
  return rc;
}

/* Outline length along A from pFrom on edge iEdge, forwards (step 1) or backwards, to pTo on
   edge iTo. */
static double length_along(const double *aP, int32_t n, int32_t iEdge, int32_t step,
                           const double *pFrom, int32_t iTo, const double *pTo) {
  double length = 0.0;
  const double *pLast = pFrom;
  for (int32_t s = 0, e = iEdge; s < n && e != iTo; s++, e = cyclic(e + step, n)) {
    const double *pNext = aP + 2 * (step > 0 ? cyclic(e + 1, n) : e);
    length += distance(pLast, pNext);
    pLast = pNext;
  }
  return length + distance(pLast, pTo);
}

/* ------------------------------------------------------------------------------------------ */
/* The join                                                                                   */
/* ------------------------------------------------------------------------------------------ */

static void append_point(double *aOut, int32_t *pO, const double *pP) {
  aOut[2 * *pO] = pP[0];
  aOut[2 * *pO + 1] = pP[1];
  (*pO)++;
}

/* join_turned's result when memory is short or a test could not be made: no other band is
   tried. */
static const int32_t kJoinBroken = 98;

/* Which side of the anchor line the band takes. */
enum BandSide {
  BAND_SIDE_CHOSEN = -1,  /* by the walks and the band lines (below) */
  BAND_SIDE_BOTTOM = 0,
  BAND_SIDE_TOP = 1
};

/* The band (at most width from the anchor line, on the given BandSide), the cuts and the new
   outline, all in the turned frame. Hands out the new outline and the side it took; 0 or 99. */
static int32_t join_turned(const double *aA, int32_t nA, const double *aB, int32_t nB,
                           const BridgeConnection *pConn, double width, int32_t side,
                           double **paOut, int32_t *pnOut, int32_t *pSide, int32_t *pHigh) {
  const int32_t kind = pConn->kind;
  const double *pAnchor = kind == BRIDGE_A_VERTEX_B_EDGE ? aA + 2 * pConn->iA : aB + 2 * pConn->iB;
  const double x0 = pAnchor[0], y0 = pAnchor[1];
  double top = fmin(polygon_max_y(aA, nA), polygon_max_y(aB, nB)) - kBandInset;
  if (top > y0 + width) top = y0 + width;
  double bottom = fmax(polygon_min_y(aA, nA), polygon_min_y(aB, nB)) + kBandInset;
  if (bottom < y0 - width) bottom = y0 - width;

  BandCut cutA = {}, cutB = {};
  anchor_point(aA, nA, pConn->iA, kind == BRIDGE_B_VERTEX_A_EDGE, x0, y0, cutA.aOnAnchor);
  anchor_point(aB, nB, pConn->iB, kind == BRIDGE_A_VERTEX_B_EDGE, x0, y0, cutB.aOnAnchor);
  /* Downwards the walk starts on the edge that holds the connection, or on the edge that
     ends at its vertex. */
  int32_t iDownA = kind == BRIDGE_B_VERTEX_A_EDGE ? pConn->iA : cyclic(pConn->iA - 1, nA);
  int32_t iDownB = kind == BRIDGE_A_VERTEX_B_EDGE ? pConn->iB : cyclic(pConn->iB - 1, nB);
  int32_t iEdge = 0;
  double lengthB = 0.0;
  if (!walk_to_line(aA, nA, pConn->iA, 1, cutA.aOnAnchor, x0, top, cutA.aTop, &iEdge,
                    &cutA.lengthUp)) {
    return 99;
  }
  cutA.iAfterTop = cyclic(iEdge + 1, nA);
  if (!walk_to_line(aA, nA, iDownA, -1, cutA.aOnAnchor, x0, bottom, cutA.aBot, &cutA.iBotStart,
                    &cutA.lengthDown) ||
      !walk_to_line(aB, nB, pConn->iB, 1, cutB.aOnAnchor, x0, top, cutB.aTop, &iEdge, &lengthB)) {
    return 99;
  }
  cutB.iAfterTop = cyclic(iEdge + 1, nB);
  if (!walk_to_line(aB, nB, iDownB, -1, cutB.aOnAnchor, x0, bottom, cutB.aBot, &cutB.iBotStart,
                    &lengthB)) {
    return 99;
  }

  bool bTopBlocked = false, bBotBlocked = false;
  if (connection_blocked(aA, nA, aB, nB, cutA.aTop, cutB.aTop, &bTopBlocked) != 0 ||
      connection_blocked(aA, nA, aB, nB, cutA.aBot, cutB.aBot, &bBotBlocked) != 0) {
    return kJoinBroken;
  }
  if (bTopBlocked && bBotBlocked) {
    /* Both run through an outline: take the crossings of A and B that face each other. */
    int32_t iTopA = 0, iTopB = 0, iBotA = 0, iBotB = 0;
    int32_t rcFacing =
        facing_crossings(aA, nA, aB, nB, x0, top, cutA.aTop, &iTopA, cutB.aTop, &iTopB);
    if (rcFacing == 0) {
      rcFacing =
          facing_crossings(aA, nA, aB, nB, x0, bottom, cutA.aBot, &iBotA, cutB.aBot, &iBotB);
    }
    if (rcFacing != 0) {
      return rcFacing == 1 ? 99 : kJoinBroken;
    }
    cutA.iAfterTop = cyclic(iTopA + 1, nA);
    cutA.iBotStart = iBotA;
    cutB.iAfterTop = cyclic(iTopB + 1, nB);
    cutB.iBotStart = iBotB;
    cutA.lengthUp = length_along(aA, nA, pConn->iA, 1, cutA.aOnAnchor, iTopA, cutA.aTop);
    cutA.lengthDown = length_along(aA, nA, iDownA, -1, cutA.aOnAnchor, iBotA, cutA.aBot);
    bTopBlocked = bBotBlocked = false;
  }

  /* The side of the band: the top one unless it is flat, blocked, or the walk to it is long
     while the other is short. */
  double dt = fabs(top - y0), db = fabs(bottom - y0);
  bool bTop = bBotBlocked ||
              (dt > kFlatBand && !bTopBlocked &&
               ((dt >= db && cutA.lengthUp <= kShortWalk) ||
                (dt <= db && cutA.lengthDown > kShortWalk)));
  if (side != BAND_SIDE_CHOSEN) {
    /* A side asked for: it must be open and on the right side of the anchor line. */
    bTop = side == BAND_SIDE_TOP;
    if (bTop ? bTopBlocked || !(top > y0) : bBotBlocked || !(bottom < y0)) return 99;
  }
  int32_t iStartA = 0, iEndA = 0, iStartB = 0, iEndB = 0;
  const double *pLowA = nullptr, *pLowB = nullptr, *pHighA = nullptr, *pHighB = nullptr;
  /* The band's corners and the runs of A and B kept beside it, for the band above the anchor
     line (bTopSide) or below it; false when either run would be empty. */
  auto take_side = [&](bool bTopSide) {
    if (bTopSide) {
      pLowA = cutA.aOnAnchor;
      pLowB = cutB.aOnAnchor;
      pHighA = cutA.aTop;
      pHighB = cutB.aTop;
      iStartA = cutA.iAfterTop;
      iEndA = iDownA;
      iStartB = iDownB;
      iEndB = cutB.iAfterTop;
    } else {
      pLowA = cutA.aBot;
      pLowB = cutB.aBot;
      pHighA = cutA.aOnAnchor;
      pHighB = cutB.aOnAnchor;
      iStartA = cyclic(pConn->iA + 1, nA);
      iEndA = cutA.iBotStart;
      iStartB = cutB.iBotStart;
      iEndB = cyclic(pConn->iB + 1, nB);
    }
    return iStartA != iEndA && iStartB != iEndB;
  };
  if (!take_side(bTop)) return 99;
  /* A band line on the wrong side of the anchor line (the anchor is an extreme vertex of B and
     the line was set 0.001 inside B) is no band. */
  if (bTop ? !(top > y0) : !(bottom < y0)) {
    bool bOtherOk = bTop ? bottom < y0 && !bBotBlocked : top > y0 && !bTopBlocked;
    if (!bOtherOk) return 99;
    bTop = !bTop;
    if (!take_side(bTop)) return 99;
  }
  /* Everything the join cuts away, the band's corners and the vertices left out of either
     outline, lies within the band: a walk that ran round a larger part of an outline would
     cut that part off. */
  {
    const double ylo = bTop ? y0 : bottom, yhi = bTop ? top : y0;
    const double slack = 1e-9 * (1.0 + fabs(y0));
    auto inBand = [&](const double *pP) { return pP[1] >= ylo - slack && pP[1] <= yhi + slack; };
    if (!inBand(pLowA) || !inBand(pLowB) || !inBand(pHighA) || !inBand(pHighB)) return 99;
    for (int32_t v = cyclic(iEndA + 1, nA); v != iStartA; v = cyclic(v + 1, nA)) {
      if (!inBand(aA + 2 * v)) return 99;
    }
    for (int32_t v = cyclic(iStartB + 1, nB); v != iEndB; v = cyclic(v + 1, nB)) {
      if (!inBand(aB + 2 * v)) return 99;
    }
  }

  int32_t nPartA = cyclic(iEndA - iStartA, nA) + 1, nPartB = cyclic(iStartB - iEndB, nB) + 1;
  int32_t nOut = nPartA + nPartB + 4;
  double *aOut = (double *)grow_or_alloc_array(nullptr, 0, 2 * nOut, sizeof(double));
  if (!aOut) return kJoinBroken;
  /* Along the band's lower edge, around B backwards, along its upper edge, around A. */
  int32_t o = 0;
  append_point(aOut, &o, pLowA);
  append_point(aOut, &o, pLowB);
  for (int32_t s = 0; s < nPartB; s++) append_point(aOut, &o, aB + 2 * cyclic(iStartB - s, nB));
  append_point(aOut, &o, pHighB);
  append_point(aOut, &o, pHighA);
  for (int32_t s = 0; s < nPartA; s++) append_point(aOut, &o, aA + 2 * cyclic(iStartA + s, nA));
  *paOut = aOut;
  *pnOut = nOut;
  *pSide = bTop ? BAND_SIDE_TOP : BAND_SIDE_BOTTOM;
  *pHigh = nPartB + 2;
  return 0;
}

/* The join whose band loses no more area than the connection is long, the band being at most
   1.0 wide. Along walls that run apart from the connection (a pointed vertex, a slanting
   edge) a band of width w loses more than w times the connection's length, and a band can be
   uncuttable on one side (an outline turns back into it) but not on the other. So the side
   the walks choose is tried first, then the other side, then both again with narrower bands.
   The loss is measured as area(A) - area(B) - area(join). 99 when no band fits. */
static int32_t join_in_band(const double *aA, int32_t nA, const double *aB, int32_t nB,
                            const BridgeConnection *pConn, double **paOut, int32_t *pnOut,
                            int32_t *pHigh, double *pAllowed) {
  double areaA = 0.0, areaB = 0.0;
  polygon_signed_area(aA, nA, &areaA);
  polygon_signed_area(aB, nB, &areaB);
  /* A connection shorter than the narrowest band (B touching A) is counted as that long:
     otherwise no band of any width could join outlines that touch. */
  const double length = fmax(pConn->length, kNarrowestBand);
  const double allowed = length + 1e-9 * (1.0 + fabs(areaA));
  *pAllowed = allowed;
  double width = kBandWidth;
  for (int32_t attempt = 0; attempt <= kNarrowings && width >= kNarrowestBand; attempt++) {
    double least = NEST_INFINITY;  /* the smallest loss of this width */
    int32_t chosen = BAND_SIDE_CHOSEN;
    for (int32_t side = BAND_SIDE_CHOSEN; side <= BAND_SIDE_TOP; side++) {
      if (side == chosen) continue;  /* the walks' side, already tried */
      double *aOut = nullptr;
      int32_t nOut = 0, taken = BAND_SIDE_CHOSEN;
      const int32_t rc =
          join_turned(aA, nA, aB, nB, pConn, width, side, &aOut, &nOut, &taken, pHigh);
      if (rc == kJoinBroken) return 99;
      if (rc != 0) continue;
      if (side == BAND_SIDE_CHOSEN) chosen = taken;
      double area = 0.0;
      polygon_signed_area(aOut, nOut, &area);
      const double loss = areaA - areaB - area;
      if (loss <= allowed) {
        *paOut = aOut;
        *pnOut = nOut;
        return 0;
      }
      ne_free(aOut);
      least = fmin(least, loss);
    }
    /* The loss grows at least as fast as the width: scale the width down by the share that is
       too much, at least halving it; the narrowest band is tried once. */
    const double before = width;
    width *= least < NEST_INFINITY ? fmin(0.5, 0.9 * length / least) : 0.5;
    if (width < kNarrowestBand && before > kNarrowestBand) width = kNarrowestBand;
  }
  return 99;
}

/* The join with everything its callers may want to know about the band. */
static int32_t join_measured(double *aPointsA, int32_t nCountA, double *aPointsB,
                             int32_t nCountB, double **paOutPoints, int32_t *pnOutCount,
                             double max_distance, int32_t *pJoined, int32_t *pHigh,
                             double *pAllowed) {
  *pJoined = 1;
  *paOutPoints = nullptr;
  *pnOutCount = 0;
  BridgeConnection conn = {NEST_INFINITY, BRIDGE_VERTEX_VERTEX, 0, 0, 0.0};
  shortest_pass(aPointsA, nCountA, aPointsB, nCountB, true, &conn);
  shortest_pass(aPointsB, nCountB, aPointsA, nCountA, false, &conn);
  if (max_distance < conn.length) {
    *pJoined = 0;
    return 0;
  }
  rotate_polygon_about(aPointsA, nCountA, 0.0, 0.0, conn.angle, 0);
  rotate_polygon_about(aPointsB, nCountB, 0.0, 0.0, conn.angle, 0);
  double *aOut = nullptr;
  int32_t nOut = 0;
  int32_t rc =
      join_in_band(aPointsA, nCountA, aPointsB, nCountB, &conn, &aOut, &nOut, pHigh, pAllowed);
  rotate_polygon_about(aPointsA, nCountA, 0.0, 0.0, conn.angle, 1);
  rotate_polygon_about(aPointsB, nCountB, 0.0, 0.0, conn.angle, 1);
  if (rc != 0) {
    *pJoined = 0;
    return 99;
  }
  rotate_polygon_about(aOut, nOut, 0.0, 0.0, conn.angle, 1);
  *paOutPoints = aOut;
  *pnOutCount = nOut;
  return 0;
}

int32_t join_polygons_by_bridge(double *aPointsA, int32_t reservedA, int32_t nCountA,
                                double *aPointsB, int32_t reservedB, int32_t nCountB,
                                int32_t reservedFlag, double **paOutPoints, double **paOutAngles,
                                int32_t *pnOutCount, double max_distance, int32_t *pJoined) {
  NEST_COUNT_CALL();
  (void)reservedA, (void)reservedB, (void)reservedFlag;
  if (!aPointsA || !aPointsB || nCountA < 3 || nCountB < 3 || !paOutPoints || !pnOutCount ||
      !pJoined) {
    return 9;
  }
  if (paOutAngles) *paOutAngles = nullptr;
  int32_t iHigh = 0;
  double allowed = 0.0;
  return join_measured(aPointsA, nCountA, aPointsB, nCountB, paOutPoints, pnOutCount,
                       max_distance, pJoined, &iHigh, &allowed);
}

int32_t join_polygons_by_bridge_band(double *aPointsA, int32_t nCountA, double *aPointsB,
                                     int32_t nCountB, double **paOutPoints, int32_t *pnOutCount,
                                     int32_t *pHighCorner, double *pBandLoss) {
  NEST_COUNT_CALL();
  if (!aPointsA || !aPointsB || nCountA < 3 || nCountB < 3 || !paOutPoints || !pnOutCount ||
      !pHighCorner || !pBandLoss) {
    return 9;
  }
  int32_t joined = 0;
  *pHighCorner = 0;
  *pBandLoss = 0.0;
  return join_measured(aPointsA, nCountA, aPointsB, nCountB, paOutPoints, pnOutCount,
                       NEST_INFINITY, &joined, pHighCorner, pBandLoss);
}

