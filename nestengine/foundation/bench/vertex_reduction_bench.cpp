// Vertex reduction of a detailed outline: 2,000 vertices of a wavy closed curve (the kind of
// outline a spline-heavy garment piece gives) reduced to 80, cutting area off and adding it.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "nestengine/foundation/vertex_reduction.h"

namespace {

// Clockwise, so positively oriented for the engine; radius 300 with two waves on it.
std::vector<double> wavy_outline(int32_t n) {
  std::vector<double> p;
  for (int32_t i = 0; i < n; i++) {
    double t = -2 * M_PI * i / n;
    double r = 300 + 40 * sin(5 * t) + 12 * sin(23 * t);
    p.push_back(r * cos(t));
    p.push_back(r * sin(t));
  }
  return p;
}

void BM_ReduceTo80(benchmark::State &state) {
  std::vector<double> outline = wavy_outline(2000);
  int32_t mode = (int32_t)state.range(0);
  for (auto _ : state) {
    double *aResult = nullptr;
    int32_t nResult = 0;
    double areaSum = 0;
    int32_t rc = vbt(outline.data(), nullptr, 2000, 0, 0, 0, 1e99, 1e99, 1e99, &aResult, nullptr,
                     &nResult, &areaSum, mode, 80, 0, 1e99, 7);
    if (rc != 0 || nResult > 80) state.SkipWithError("reduction did not reach 80 vertices");
    benchmark::DoNotOptimize(aResult);
    free(aResult);
  }
}
BENCHMARK(BM_ReduceTo80)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
