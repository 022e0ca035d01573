/*
 * hg_segments.cpp: the hodograph geometry's segment meeting test (see hg_segments.h).
 *
 * The parameter snapping is what lets the contour walk recognise that it has reached a segment
 * end or a shared vertex: convolution segments meet at points that are equal only up to
 * rounding, and an unsnapped parameter of 1 - 1e-16 would look like an interior crossing.
 */
#include "nestengine/hodographs/hg_segments.h"

#include <math.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/hodographs/hg_tolerances.h"

namespace {

/* Where a parameter lies on its segment with the parameter tolerance e. */
enum ParamSpot { PARAM_MISS, PARAM_END, PARAM_INTERIOR };

ParamSpot snap_parameter(double *pParam, double e) {
  double v = *pParam;
  if (v > 1.0 + e || v < -e) return PARAM_MISS;
  if (v >= 1.0 - e || v <= e) {
    *pParam = v > e ? 1.0 : 0.0;
    return PARAM_END;
  }
  return PARAM_INTERIOR;
}

/* Distance from P to the segment AB. */
double distance_to_segment(double px, double py, const double *pSeg) {
  return sqrt(point_segment_distance2(px, py, pSeg[0], pSeg[1], pSeg[2], pSeg[3], nullptr,
                                      nullptr));
}

}  // namespace

int32_t hg_segment_intersection(const double *pS, const double *pT, double *pPoint,
                                int32_t *pKind, double *pParamS, double *pParamT) {
  NEST_COUNT_CALL();
  double dx = pS[2] - pS[0], dy = pS[3] - pS[1];
  double ex = pT[2] - pT[0], ey = pT[3] - pT[1];
  double cross = dx * ey - dy * ex;
  double lenD = sqrt(dx * dx + dy * dy);
  double lenE = sqrt(ex * ex + ey * ey);

  /* A zero-length segment has no direction: it counts as parallel, so that the distance test
     decides and no parameter is divided by a zero cross product. */
  if (lenD * lenE == 0.0 || fabs(cross) / (lenD * lenE) < HG_TOL_SEGMENT) {
    *pKind = HG_MEET_PARALLEL;
    return distance_to_segment(pS[0], pS[1], pT) < HG_TOL_SEGMENT ||
                   distance_to_segment(pS[2], pS[3], pT) < HG_TOL_SEGMENT ||
                   distance_to_segment(pT[0], pT[1], pS) < HG_TOL_SEGMENT
               ? 1
               : 0;
  }

  double qx = pT[0] - pS[0], qy = pT[1] - pS[1];
  double s = (qx * ey - qy * ex) / cross;
  double t = (qx * dy - qy * dx) / cross;
  ParamSpot eS = snap_parameter(&s, HG_TOL_SEGMENT / lenD);
  ParamSpot eT = snap_parameter(&t, HG_TOL_SEGMENT / lenE);
  pPoint[0] = pS[0] + s * dx;
  pPoint[1] = pS[1] + s * dy;
  *pParamS = s;
  *pParamT = t;
  if (eS == PARAM_MISS || eT == PARAM_MISS) {
    *pKind = HG_MEET_NONE;
    return 0;
  }
  *pKind = eS == PARAM_INTERIOR && eT == PARAM_INTERIOR ? HG_MEET_CROSS : HG_MEET_TOUCH;
  return 1;
}
