// Cost of building the cut line of a pattern: a 300-vertex outline, 40 of whose edges are
// splines bulging outward, with seam widths of 5 and 7.5 units on alternate edges.
#include <benchmark/benchmark.h>

#include <math.h>

#include "geometry/bound.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/seam.h"
#include "platform/toolbox/memory.h"

namespace {

constexpr int kVertices = 300;
constexpr int kSplineNodes = 5;
constexpr int kSplineEdges = 40;

void giveSpline(EdgeRec *e) {
  DPoint a = e->start->pos, b = e->end->pos;
  SplineRec *rec = newSpline(kSplineNodes + 1);
  rec->nodes = NewHandle(kSplineNodes * sizeof(DPoint));
  DPoint *nodes = (DPoint *)*rec->nodes;
  double nx = b.y - a.y, ny = a.x - b.x;  // the outward normal of a counter-clockwise ring
  for (int i = 0; i < kSplineNodes; i++) {
    double t = (double)i / (kSplineNodes - 1), bulge = 0.15 * sin(M_PI * t);
    nodes[i] = makeDPt(a.x + t * (b.x - a.x) + bulge * nx, a.y + t * (b.y - a.y) + bulge * ny);
  }
  fitSpline(rec, 1);
  setEdgeSpline(e, rec);
  DisposePtr((Ptr)rec);
}

PatRec **makeSeamPattern() {
  PatRec **pat = newPat();
  Handle h = NewHandle((Size)(kVertices * sizeof(DPoint)));
  DPoint *pts = (DPoint *)*h;
  for (int i = 0; i < kVertices; i++) {
    double a = 2 * M_PI * i / kVertices;
    pts[i] = makeDPt(500 * cos(a), 300 * sin(a));
  }
  VertexRec *ring = makeBoundFromPts(pat, kVertices, h);
  DisposeHandle(h);
  addPatWithBound(gCurPatDoc, pat, ring, 0);
  VertexRec *v = ring;
  for (int i = 0; i < kVertices; i++, v = v->next) {
    if (i % (kVertices / kSplineEdges) == 0 && i / (kVertices / kSplineEdges) < kSplineEdges)
      giveSpline(v->outEdge);
    v->outEdge->ringSeamWidth = i % 2 ? 7.5 : 5.0;
  }
  return pat;
}

void BM_BuildCutLine300With40Splines(benchmark::State &state) {
  gCurPatDoc = newPatDoc();
  PatRec **pat = makeSeamPattern();
  for (auto _ : state) benchmark::DoNotOptimize(buildCutLine(pat, pat, 0, 0, 0));
  state.counters["vertices"] = (double)countVertices((*pat)->cutLine);
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = nullptr;
}
BENCHMARK(BM_BuildCutLine300With40Splines)->Unit(benchmark::kMillisecond);

}  // namespace
