// Cost per call of the two spline operations on the drawing and editing paths: flattening a
// 40-node spline edge into its adaptive polyline, and finding the crossings of such a spline
// with a line.
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include "geometry/spline.h"
#include "geometry/splinegeom.h"
#include "platform/toolbox/memory.h"

namespace {

constexpr int kNodes = 40;

// A 40-node run like a long curved seam: about 1,000 model units (2 m) with a gentle wave.
SplineRec *makeSeamSpline() {
  SplineRec *rec = newSpline(kNodes + 1);
  rec->nodes = NewHandle(kNodes * sizeof(DPoint));
  DPoint *nodes = (DPoint *)*rec->nodes;
  for (int i = 0; i < kNodes; i++) nodes[i] = makeDPt(25.0 * i, 40.0 * sin(0.35 * i));
  fitSpline(rec, 1);
  return rec;
}

void BM_FlattenSpline40(benchmark::State &state) {
  SplineRec *rec = makeSeamSpline();
  for (auto _ : state) benchmark::DoNotOptimize(flattenSplineStd(rec));
  state.counters["points"] = (double)splinePtCount(rec);
  disposeSpline(rec);
}
BENCHMARK(BM_FlattenSpline40);

// A horizontal line through the wave: it crosses the curve five times.
void BM_SplineLineHits40(benchmark::State &state) {
  SplineRec *rec = makeSeamSpline();
  DPoint hits[64];
  long n = 0;
  for (auto _ : state) {
    n = 0;
    benchmark::DoNotOptimize(splineLineHits(rec, 0, 1, -5, hits, 64, &n));
  }
  state.counters["crossings"] = (double)n;
  disposeSpline(rec);
}
BENCHMARK(BM_SplineLineHits40);

}  // namespace
