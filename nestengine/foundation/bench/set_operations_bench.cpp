// Polygon set operations against Clipper on the same random crossing pairs: each run times
// both over the whole set and reports the time per operation and engine/Clipper as "ratio".
//   Arg 0: npolygon_udi whole (skipped while the intersection search is provisional).
//   Arg 1: the walk and its result handling only, from crossing lists made beforehand.
// BM_SetOperationsBySize and BM_LargeDifference: stars of 40, 150 and 600 vertices (all three
// operations) and the difference of two 2,000-vertex stars.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <utility>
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

namespace {

// Pairs of crossing stars of n vertices each, as placement meets them for detailed stencils:
// A about (50, 50) with radii 4 to 12, B moved by up to 6 with radii 3 to 10.
std::vector<Pair> &sized_pairs(int32_t n, int32_t nPairs) {
  static std::vector<std::pair<int64_t, std::vector<Pair>>> cache;
  const int64_t key = (int64_t)n * 100000 + nPairs;
  for (auto &entry : cache) {
    if (entry.first == key) return entry.second;
  }
  cache.push_back({key, {}});
  std::vector<Pair> &all = cache.back().second;
  std::mt19937 rng(2600 + n);
  std::uniform_real_distribution<double> offset(-6.0, 6.0);
  while ((int32_t)all.size() < nPairs) {
    Pair p;
    p.a = setops::random_star(rng, 50, 50, 4, 12, n);
    p.b = setops::random_star(rng, 50 + offset(rng), 50 + offset(rng), 3, 10, n);
    p.crossings = IntersectionData{};
    all.push_back(p);
  }
  return all;
}

// The time per operation of the engine and of Clipper on the same pairs; ops 0..2 or only the
// difference (bDifferenceOnly).
void run_against_clipper(benchmark::State &state, std::vector<Pair> &all, bool bDifferenceOnly) {
  using Clock = std::chrono::steady_clock;
  double engineSeconds = 0.0, clipperSeconds = 0.0;
  int64_t nOps = 0, nFailed = 0;
  const int32_t lastOp = bDifferenceOnly ? BOOLEAN_DIFFERENCE : BOOLEAN_UNION;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    for (const Pair &p : all) {
      for (int32_t op = BOOLEAN_DIFFERENCE; op <= lastOp; op++) {
        nFailed += engine_run(p, op, false) != 0;
      }
    }
    Clock::time_point t1 = Clock::now();
    for (const Pair &p : all) {
      for (int32_t op = BOOLEAN_DIFFERENCE; op <= lastOp; op++) {
        benchmark::DoNotOptimize(setops::clipper_area(p.a, p.b, op));
      }
    }
    Clock::time_point t2 = Clock::now();
    engineSeconds += std::chrono::duration<double>(t1 - t0).count();
    clipperSeconds += std::chrono::duration<double>(t2 - t1).count();
    nOps += (lastOp + 1) * (int64_t)all.size();
  }
  state.counters["engine_ms_per_op"] = 1e3 * engineSeconds / (double)nOps;
  state.counters["clipper_ms_per_op"] = 1e3 * clipperSeconds / (double)nOps;
  state.counters["ratio"] = engineSeconds / clipperSeconds;
  state.counters["failed_share"] = (double)nFailed / (double)nOps;
}

// All three operations on stars of 40, 150 and 600 vertices.
void BM_SetOperationsBySize(benchmark::State &state) {
  const int32_t n = (int32_t)state.range(0);
  run_against_clipper(state, sized_pairs(n, n >= 600 ? 10 : 40), false);
}
BENCHMARK(BM_SetOperationsBySize)->Arg(40)->Arg(150)->Arg(600)->Unit(benchmark::kMillisecond);

// The difference of two 2,000-vertex stars.
void BM_LargeDifference(benchmark::State &state) {
  run_against_clipper(state, sized_pairs(2000, 2), true);
}
BENCHMARK(BM_LargeDifference)->Unit(benchmark::kMillisecond);

}  // namespace
