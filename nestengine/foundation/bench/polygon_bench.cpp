// Point-in-polygon and overlap tests on the item outlines of the ESICUP strip-packing instances
// (../shared/bench/strip-packing), the kind of shapes the engine nests. Items are tests made.
#include <benchmark/benchmark.h>

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>

#include <math.h>

#include <fstream>
#include <string>
#include <vector>

#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"

namespace {

void box_of(const std::vector<double> &p, double *aBox) {
  aBox[0] = aBox[1] = 1e99;
  aBox[2] = aBox[3] = -1e99;
  for (size_t i = 0; i < p.size(); i += 2) {
    aBox[0] = fmin(aBox[0], p[i]);
    aBox[1] = fmin(aBox[1], p[i + 1]);
    aBox[2] = fmax(aBox[2], p[i]);
    aBox[3] = fmax(aBox[3], p[i + 1]);
  }
}

// Query points on a 16 x 16 grid over each outline's box, inside and outside, with and without
// the boundary tolerance.
void BM_PointInPolygon(benchmark::State &state) {
  std::vector<std::vector<double>> outlines = polyfix::load_strip_packing_outlines();
  if (outlines.empty()) {
    state.SkipWithError("no strip-packing instances found");
    return;
  }
  int32_t k = (int32_t)state.range(0);
  for (auto _ : state) {
    for (const std::vector<double> &p : outlines) {
      double b[4];
      box_of(p, b);
      for (int i = 0; i < 16; i++)
        for (int j = 0; j < 16; j++)
          benchmark::DoNotOptimize(point_in_polygon(b[0] + (b[2] - b[0]) * (i + 0.37) / 16,
                                                    b[1] + (b[3] - b[1]) * (j + 0.61) / 16,
                                                    p.data(), (int32_t)(p.size() / 2), k, nullptr));
    }
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)outlines.size() * 256);
}
BENCHMARK(BM_PointInPolygon)->Arg(NEST_NO_BOUNDARY)->Arg(6);

// Each outline against the next one of the list, moved so that their boxes overlap by a
// quarter, by half and not at all: overlaps, touches and misses, as the legality tests see
// them. Arg 0: polygons_intersect; arg 1: polygon_relation.
void BM_Overlap(benchmark::State &state) {
  std::vector<std::vector<double>> outlines = polyfix::load_strip_packing_outlines();
  if (outlines.size() < 2) {
    state.SkipWithError("no strip-packing instances found");
    return;
  }
  std::vector<std::pair<std::vector<double>, std::vector<double>>> pairs;
  for (size_t i = 0; i + 1 < outlines.size(); i++) {
    const std::vector<double> &a = outlines[i];
    double ba[4], bb[4];
    box_of(a, ba);
    box_of(outlines[i + 1], bb);
    for (double share : {0.25, 0.5, 1.1}) {
      std::vector<double> b = outlines[i + 1];
      double dx = ba[2] - bb[0] - share * (ba[2] - ba[0]), dy = ba[1] - bb[1];
      for (size_t m = 0; m < b.size(); m += 2) {
        b[m] += dx;
        b[m + 1] += dy;
      }
      pairs.push_back({a, b});
    }
  }
  bool bRelation = state.range(0) == 1;
  for (auto _ : state) {
    for (const auto &pr : pairs) {
      int32_t r = 0;
      if (bRelation)
        polygon_relation(pr.first.data(), (int32_t)(pr.first.size() / 2), pr.second.data(),
                         (int32_t)(pr.second.size() / 2), nullptr, 0, &r, nullptr);
      else
        polygons_intersect(pr.first.data(), nullptr, (int32_t)(pr.first.size() / 2), 0,
                           pr.second.data(), nullptr, (int32_t)(pr.second.size() / 2), 0, &r);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)pairs.size());
}
BENCHMARK(BM_Overlap)->Arg(0)->Arg(1);

}  // namespace

#else
// Without nlohmann-json (Debian nlohmann-json3-dev) the outlines cannot be read.
static void BM_PolygonBenchNeedsJson(benchmark::State &state) {
  for (auto _ : state) {
  }
  state.SkipWithError("nlohmann-json is not installed");
}
BENCHMARK(BM_PolygonBenchNeedsJson);
#endif
