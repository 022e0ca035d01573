// Cost of building the cut line of a pattern: a 300-vertex outline, 40 of whose edges are
// splines bulging outward, with seam widths of 5 and 7.5 units on alternate edges.
#include <benchmark/benchmark.h>

#include "patmodel/bench/benchpattern.h"
#include "patmodel/seam.h"

namespace {

constexpr int kVertices = 300;
constexpr int kSplineNodes = 5;
constexpr int kSplineEdges = 40;

void giveSpline(EdgeRec *e) { benchpattern::giveBulgingSpline(e, kSplineNodes, 0.15); }

PatRec **makeSeamPattern() {
  VertexRec *ring;
  PatRec **pat = benchpattern::makeEllipsePattern(kVertices, &ring);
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
