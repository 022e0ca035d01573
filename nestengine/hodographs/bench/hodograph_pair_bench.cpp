// The hodograph of two polygons at the sizes the placement meets:
//   BM_Hodograph60/1 and /2: a comb of 15 teeth against a flower, both 60 vertices and
//     non-convex, by the convolution method (1) and by convex pieces (2);
//   BM_HodographShirts/1 and /2: two shirt pieces of the ESICUP instance (the second turned by
//     180 degrees), when nlohmann-json is installed.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdint.h>

#include <fstream>
#include <string>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/hodographs/hodograph.h"

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>
#define HAVE_SHIRTS 1
#endif

namespace {

std::vector<double> comb(int k) {
  std::vector<double> p = {0, 0};
  for (int t = 0; t < k; t++) {
    p.insert(p.end(), {2.0 * t, 7.0, 2.0 * t + 1, 7.0});
    if (t < k - 1) p.insert(p.end(), {2.0 * t + 1, 2.0, 2.0 * t + 2, 2.0});
  }
  p.insert(p.end(), {2.0 * k - 1, 0.0});
  return p;
}

/* r = 4 + 1.5 sin(6 t), 60 vertices, clockwise. */
std::vector<double> flower() {
  std::vector<double> p;
  for (int i = 0; i < 60; i++) {
    double t = -2.0 * M_PI * i / 60, r = 4.0 + 1.5 * sin(6.0 * t);
    p.insert(p.end(), {r * cos(t), r * sin(t)});
  }
  return p;
}

void run_pair(benchmark::State &state, const std::vector<double> &a, const std::vector<double> &b) {
  int32_t method = (int32_t)state.range(0), polys = 0;
  for (auto _ : state) {
    double **aaPolys = nullptr;
    int32_t *aCounts = nullptr, n = 0;
    two_polygons_hodograph(a.data(), (int32_t)(a.size() / 2), 0, 0, nullptr, nullptr, nullptr,
                           0.0, b.data(), (int32_t)(b.size() / 2), 0, 0, nullptr, nullptr,
                           nullptr, 0.0, nullptr, &aaPolys, &aCounts, nullptr, nullptr, &n,
                           method);
    polys = n;
    for (int32_t i = 0; i < n; i++) ne_free(aaPolys[i]);
    ne_free(aaPolys);
    ne_free(aCounts);
  }
  state.counters["polygons"] = polys;
}

void BM_Hodograph60(benchmark::State &state) { run_pair(state, comb(15), flower()); }
BENCHMARK(BM_Hodograph60)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

#ifdef HAVE_SHIRTS
std::vector<std::vector<double>> shirt_pieces() {
  std::vector<std::vector<double>> out;
  std::ifstream in(std::string(VESTAMO_SHARED_DIR) + "/bench/strip-packing/shirts.json");
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) return out;
  for (const auto &item : doc["items"]) {
    std::vector<double> p;
    for (const auto &pt : item["shape"]["data"]) p.insert(p.end(), {pt[0].get<double>(), pt[1].get<double>()});
    if (p.size() >= 4 && p[0] == p[p.size() - 2] && p[1] == p[p.size() - 1]) p.resize(p.size() - 2);
    double area = 0.0;
    polygon_signed_area(p.data(), (int32_t)(p.size() / 2), &area);
    if (area < 0) {  /* the engine's outlines run clockwise */
      std::vector<double> r;
      for (size_t i = p.size(); i >= 2; i -= 2) r.insert(r.end(), {p[i - 2], p[i - 1]});
      p = r;
    }
    out.push_back(p);
  }
  return out;
}

void BM_HodographShirts(benchmark::State &state) {
  std::vector<std::vector<double>> pieces = shirt_pieces();
  if (pieces.size() < 3) {
    state.SkipWithError("no shirts instance");
    return;
  }
  std::vector<double> b = pieces[2];
  for (double &v : b) v = -v;  /* turned by 180 degrees */
  run_pair(state, pieces[1], b);
}
BENCHMARK(BM_HodographShirts)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
