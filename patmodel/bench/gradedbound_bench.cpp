// Cost of building the graded outlines of a pattern: a 300-vertex outline, ten of whose edges
// are 40-node splines, graded absolutely over 12 sizes (11 graded outlines per build).
#include <benchmark/benchmark.h>

#include <math.h>

#include "geometry/bound.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"

namespace {

constexpr int kVertices = 300;
constexpr int kSizes = 12;
constexpr int kBase = 5;
constexpr int kSplineNodes = 40;
constexpr int kSplineEvery = 30;  // every 30th edge is a spline: ten of them

// A 40-node spline from a to b bulging a little outward.
void giveSpline(EdgeRec *e) {
  DPoint a = e->start->pos, b = e->end->pos;
  SplineRec *rec = newSpline(kSplineNodes + 1);
  rec->nodes = NewHandle(kSplineNodes * sizeof(DPoint));
  DPoint *nodes = (DPoint *)*rec->nodes;
  double nx = b.y - a.y, ny = a.x - b.x;  // the outward normal of a counter-clockwise ring
  for (int i = 0; i < kSplineNodes; i++) {
    double t = (double)i / (kSplineNodes - 1), bulge = 0.1 * sin(M_PI * t);
    nodes[i] = makeDPt(a.x + t * (b.x - a.x) + bulge * nx, a.y + t * (b.y - a.y) + bulge * ny);
  }
  fitSpline(rec, 1);
  setEdgeSpline(e, rec);
  DisposePtr((Ptr)rec);
}

PatRec **makeGradedPattern() {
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
    if (i % kSplineEvery == 0) giveSpline(v->outEdge);
    GRuleRec **r = newGRule(kBase, kSizes);
    for (int s = 0; s < kSizes; s++) {
      double f = 0.004 * (s - kBase);  // each size 0.4 % larger, in grade units
      (*r)->deltas[s] = makeDPt(f * v->pos.x, f * v->pos.y);
      (*r)->isExplicit[s] = 1;
    }
    v->gRule = r;
  }
  return pat;
}

void BM_BuildGradedBounds300x12(benchmark::State &state) {
  gCurPatDoc = newPatDoc();
  PatRec **pat = makeGradedPattern();
  for (auto _ : state) benchmark::DoNotOptimize(buildGradedBounds(pat));
  long n = 0;
  for (GradedBoundRec **g = (*pat)->gradedBounds; g != nullptr; g = (*g)->next) n++;
  state.counters["outlines"] = (double)n;
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = nullptr;
}
BENCHMARK(BM_BuildGradedBounds300x12)->Unit(benchmark::kMillisecond);

}  // namespace
