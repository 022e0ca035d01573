// Polygon set operations against Clipper on the same random crossing pairs: each run times
// both over the whole set and reports the time per operation and engine/Clipper as "ratio".
//   Arg 0: npolygon_udi whole (skipped while the intersection search is provisional).
//   Arg 1: the walk and its result handling only, from crossing lists made beforehand.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "nestengine/foundation/polygon_intersection_points.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/polygon_set_operations_int.h"
#include "nestengine/foundation/tests/set_operation_fixtures.h"

namespace {

using setops::Outline;

struct Pair {
  Outline a, b;
  IntersectionData crossings;  // for Arg 1
};

// 500 pairs of crossing star outlines of 3 to 40 vertices, as the hodograph code meets them.
std::vector<Pair> &pairs() {
  static std::vector<Pair> all;
  if (!all.empty()) return all;
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> offset(-6.0, 6.0);
  std::uniform_int_distribution<int32_t> vertices(3, 40);
  while (all.size() < 500) {
    Pair p;
    p.a = setops::random_star(rng, 50, 50, 4, 12, vertices(rng));
    p.b = setops::random_star(rng, 50 + offset(rng), 50 + offset(rng), 3, 10, vertices(rng));
    setops::build_crossings(p.a, p.b, &p.crossings);
    if (p.crossings.k < 2) {
      intersection_data_release(&p.crossings);
      continue;
    }
    all.push_back(p);
  }
  return all;
}

int32_t engine_run(const Pair &p, int32_t op, bool bWalkOnly) {
  double **aPolygons = nullptr;
  double *aAreas = nullptr;
  int32_t *aCounts = nullptr;
  int32_t number = 0;
  int32_t rc;
  if (bWalkOnly) {
    const UdiCall call = {p.a.data(), 0, -1.0, setops::count_of(p.a), p.b.data(), 0, -1.0,
                          setops::count_of(p.b), nullptr, 0, 0, &aPolygons, nullptr, &aAreas,
                          &aCounts, &number, 0, op};
    rc = udi_from_intersections(&call, &p.crossings);
  } else {
    rc = npolygon_udi(p.a.data(), 0, -1.0, setops::count_of(p.a), p.b.data(), 0, -1.0,
                      setops::count_of(p.b), nullptr, 0, 0, &aPolygons, nullptr, &aAreas,
                      &aCounts, &number, 0, op);
  }
  release_polygon_set(&aPolygons, nullptr, &aAreas, &aCounts, &number);
  return rc;
}

void BM_SetOperationsAgainstClipper(benchmark::State &state) {
  const bool bWalkOnly = state.range(0) == 1;
  std::vector<Pair> &all = pairs();
  if (!bWalkOnly && engine_run(all[0], BOOLEAN_DIFFERENCE, false) != 0) {
    state.SkipWithError("the intersection search is provisional");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double engineSeconds = 0.0, clipperSeconds = 0.0;
  int64_t nOps = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    for (const Pair &p : all) {
      for (int32_t op = BOOLEAN_DIFFERENCE; op <= BOOLEAN_UNION; op++) {
        benchmark::DoNotOptimize(engine_run(p, op, bWalkOnly));
      }
    }
    Clock::time_point t1 = Clock::now();
    for (const Pair &p : all) {
      for (int32_t op = BOOLEAN_DIFFERENCE; op <= BOOLEAN_UNION; op++) {
        benchmark::DoNotOptimize(setops::clipper_area(p.a, p.b, op));
      }
    }
    Clock::time_point t2 = Clock::now();
    engineSeconds += std::chrono::duration<double>(t1 - t0).count();
    clipperSeconds += std::chrono::duration<double>(t2 - t1).count();
    nOps += 3 * (int64_t)all.size();
  }
  state.counters["engine_us_per_op"] = 1e6 * engineSeconds / (double)nOps;
  state.counters["clipper_us_per_op"] = 1e6 * clipperSeconds / (double)nOps;
  state.counters["ratio"] = engineSeconds / clipperSeconds;
}
BENCHMARK(BM_SetOperationsAgainstClipper)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
