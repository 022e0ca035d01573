// Label placement in a 300-vertex piece (a wavy ellipse 2800 by 1600 units): a label that fits
// round the centre, and one that fits nowhere, so every level of both phases is searched at
// all three sizes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "output/plot/patlabel.h"
#include "output/plot/tests/patlabeltest.h"

namespace {

void placeIn(benchmark::State &state, double height, double width) {
  LabelDoc d;
  std::vector<DPoint> pts;
  for (int i = 0; i < 300; i++) {
    const double a = 2 * M_PI * i / 300;
    const double rr = 1 + 0.08 * std::sin(12 * a);
    pts.push_back({1500 + 1400 * rr * std::cos(a), 900 + 800 * rr * std::sin(a)});
  }
  PatRec **pat = d.add(pts);
  DPoint at;
  uint8_t scale;
  for (auto _ : state) {
    placePatLabel(pat, height, width, &at, &scale);
    benchmark::DoNotOptimize(at);
  }
}

void BM_PlacePatLabel(benchmark::State &state) { placeIn(state, 300, 1500); }
void BM_PlacePatLabelNowhere(benchmark::State &state) { placeIn(state, 4000, 9000); }

}  // namespace

BENCHMARK(BM_PlacePatLabel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlacePatLabelNowhere)->Unit(benchmark::kMicrosecond);
