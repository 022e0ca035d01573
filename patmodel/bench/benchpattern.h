// The pattern the model's benchmarks work on: an ellipse of 500 by 300 units traced by a
// counter-clockwise outline, some of whose edges become splines bulging a little outward.
#ifndef VESTAMO_PATMODEL_BENCH_BENCHPATTERN_H
#define VESTAMO_PATMODEL_BENCH_BENCHPATTERN_H

#include <math.h>

#include "geometry/bound.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"

namespace benchpattern {

// Makes edge e a spline of nNodes nodes from its start to its end, bulging outward by bulge
// times the edge's length at its middle.
inline void giveBulgingSpline(EdgeRec *e, int nNodes, double bulge) {
  DPoint a = e->start->pos, b = e->end->pos;
  SplineRec *rec = newSpline(nNodes + 1);
  rec->nodes = NewHandle(nNodes * sizeof(DPoint));
  DPoint *nodes = (DPoint *)*rec->nodes;
  double nx = b.y - a.y, ny = a.x - b.x;  // the outward normal of a counter-clockwise ring
  for (int i = 0; i < nNodes; i++) {
    double t = (double)i / (nNodes - 1), dOut = bulge * sin(M_PI * t);
    nodes[i] = makeDPt(a.x + t * (b.x - a.x) + dOut * nx, a.y + t * (b.y - a.y) + dOut * ny);
  }
  fitSpline(rec, 1);
  setEdgeSpline(e, rec);
  DisposePtr((Ptr)rec);
}

// A pattern of the current document whose outline has nVertices vertices on the ellipse;
// *pRing is its first vertex.
inline PatRec **makeEllipsePattern(int nVertices, VertexRec **pRing) {
  PatRec **pat = newPat();
  Handle h = NewHandle((Size)(nVertices * sizeof(DPoint)));
  DPoint *pts = (DPoint *)*h;
  for (int i = 0; i < nVertices; i++) {
    double a = 2 * M_PI * i / nVertices;
    pts[i] = makeDPt(500 * cos(a), 300 * sin(a));
  }
  VertexRec *ring = makeBoundFromPts(pat, nVertices, h);
  DisposeHandle(h);
  addPatWithBound(gCurPatDoc, pat, ring, 0);
  *pRing = ring;
  return pat;
}

}  // namespace benchpattern

#endif
