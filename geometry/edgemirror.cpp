/*
 * edgemirror.cpp: mirroring a spline edge about a line (see edgemirror.h).
 */
#include "geometry/edgemirror.h"

#include <math.h>

#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/tolerances.h"

int mirrorEdgeAboutLine(EdgeRec *edge, double a, double b, double d) {
  if (!edge || edge->curveType != kCurveSpline) return 1;
  if (fabs(a) < kGeomTol) return mirrorSplineY(edge, -2.0 * b * d);
  if (fabs(b) < kGeomTol) return mirrorSplineX(edge, -2.0 * a * d);
  /* Turning by (a, -b) takes the normal onto the x axis, so the line becomes x = -d. */
  DPoint origin = makeDPt(0.0, 0.0);
  int ok = rotateSpline(edge, origin, a, -b);
  ok = mirrorSplineX(edge, -2.0 * d) && ok;
  return rotateSpline(edge, origin, a, b) && ok;
}
