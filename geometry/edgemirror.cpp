/*
 * edgemirror.cpp: mirroring a node or a spline edge about a line (see edgemirror.h).
 */
#include "geometry/edgemirror.h"

#include <math.h>

#include "geometry/edge.h"
#include "geometry/nodexform.h"
#include "geometry/tolerances.h"

int mirrorEdgeAboutLine(EdgeRec *edge, double a, double b, double d) {
  if (!edge || edge->curveType != kCurveSpline) return 1;
  if (fabs(a) < kGeomTol) return flipEdgeY(edge, -2.0 * b * d);
  if (fabs(b) < kGeomTol) return flipEdgeX(edge, -2.0 * a * d);
  /* Turning by (a, -b) takes the normal onto the x axis, so the line becomes x = -d. */
  DPoint origin = makeDPt(0.0, 0.0);
  int ok = rotateEdge(edge, origin, a, -b);
  ok = flipEdgeX(edge, -2.0 * d) && ok;
  return rotateEdge(edge, origin, a, b) && ok;
}

void mirrorNodeAboutLine(VertexRec *node, double a, double b, double d) {
  if (node == nullptr) return;
  if (fabs(a) < kGeomTol) {
    flipNodeY(node, -2.0 * b * d);
  } else if (fabs(b) >= kGeomTol) {
    DPoint origin = makeDPt(0.0, 0.0);
    rotateNode(node, origin, a, -b);
    flipNodeX(node, -2.0 * d);
    rotateNode(node, origin, a, b);
  } else {
    flipNodeX(node, -2.0 * a * d);
  }
}
