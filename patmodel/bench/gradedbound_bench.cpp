// Cost of building the graded outlines of a pattern: a 300-vertex outline, ten of whose edges
// are 40-node splines, graded absolutely over 12 sizes (11 graded outlines per build).
#include <benchmark/benchmark.h>

#include "patmodel/bench/benchpattern.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"

namespace {

constexpr int kVertices = 300;
constexpr int kSizes = 12;
constexpr int kBase = 5;
constexpr int kSplineNodes = 40;
constexpr int kSplineEvery = 30;  // every 30th edge is a spline: ten of them

void giveSpline(EdgeRec *e) { benchpattern::giveBulgingSpline(e, kSplineNodes, 0.1); }

PatRec **makeGradedPattern() {
  VertexRec *ring;
  PatRec **pat = benchpattern::makeEllipsePattern(kVertices, &ring);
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
