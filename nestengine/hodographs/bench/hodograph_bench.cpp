// The union of polygon sets and the convex decomposition at the sizes the alternative hodograph
// meets:
//   BM_DecomposeComb60: a comb of 15 teeth (60 vertices, 28 reflex) into convex pieces.
//   BM_UnionOfFiftyConvexHoles: the +-1e50 rectangle with 50 overlapping convex holes, each in
//     a slot of its own, as the alternative hodograph passes its pair hodographs.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/hodographs/convex_decomposition.h"
#include "nestengine/hodographs/polygon_set_union.h"

namespace {

// Measures two building blocks of the hodograph computation on synthetic shapes: cutting a comb
// into convex pieces, and uniting a huge rectangle with many overlapping holes. Inputs are built
// once before the timed loop; each iteration frees what it received, so releasing results is part
// of the time. The counters report the result sizes of the last iteration. The comb has 4k
// vertices and runs clockwise: k = 2 gives (0,0), (0,7), (1,7), (1,2), (2,2), (2,7), (3,7), (3,0),
// and the 2(k - 1) vertices at height 2 are the reflex ones.
std::vector<double> comb(int k) {
  std::vector<double> p = {0, 0};
  for (int t = 0; t < k; t++) {
    p.insert(p.end(), {2.0 * t, 7.0, 2.0 * t + 1, 7.0});
    if (t < k - 1) p.insert(p.end(), {2.0 * t + 1, 2.0, 2.0 * t + 2, 2.0});
  }
  p.insert(p.end(), {2.0 * k - 1, 0.0});
  return p;
}

void BM_DecomposeComb60(benchmark::State &state) {
  std::vector<double> p = comb(15);
  int32_t n = (int32_t)(p.size() / 2);
  int32_t pieces = 0;
  for (auto _ : state) {
    double **aaPieces = nullptr;
    int32_t *aCounts = nullptr;
    int32_t nPieces = 0;
    // Without given angles the routine computes the inner angles itself, so that work is timed
    // too. The null outputs for angles and index maps make it free those arrays.
    if (decompose_concave_to_convex(p.data(), n, nullptr, &aaPieces, &nPieces, &aCounts, nullptr,
                                    nullptr) != 0)
      state.SkipWithError("decomposition failed");
    pieces = nPieces;
    for (int32_t i = 0; i < nPieces; i++) ne_free(aaPieces[i]);
    ne_free(aaPieces);
    ne_free(aCounts);
  }
  state.counters["vertices"] = n;
  state.counters["pieces"] = pieces;
}
BENCHMARK(BM_DecomposeComb60)->Unit(benchmark::kMicrosecond);

void BM_UnionOfFiftyConvexHoles(benchmark::State &state) {
  const int kHoles = 50;
  // The fixed seed repeats the same holes on every run, which keeps timings comparable.
  std::mt19937 rng(50);
  std::uniform_real_distribution<double> centre(0.0, 40.0), radius(2.0, 4.0), turn(0.0, 1.0);
  std::uniform_int_distribution<int> corners(4, 12);
  std::vector<std::vector<double>> holes(kHoles);
  for (auto &h : holes) {
    double cx = centre(rng), cy = centre(rng), r = radius(rng), t0 = turn(rng);
    int m = corners(rng);
    for (int i = 0; i < m; i++) {
      double a = t0 - 2.0 * M_PI * i / m;  // clockwise
      h.insert(h.end(), {cx + r * cos(a), cy + r * sin(a)});
    }
  }
  // Clockwise like the holes, and so large that every hole, with coordinates between -4 and 44,
  // lies well inside.
  std::vector<double> rect = {-1e50, -1e50, -1e50, 1e50, 1e50, 1e50, 1e50, -1e50};
  int32_t n = kHoles + 1;
  // Slot 0 holds the rectangle without a hole; slots 1 to 50 hold one hole each and no outer
  // polygon, hence the null pointer and the count of 0.
  std::vector<const double *> polys(n, nullptr);
  std::vector<int32_t> counts(n, 0), holeNumbers(n, 1);
  std::vector<const double *> holePts(n, nullptr);
  std::vector<int32_t> holeCounts(n, 0);
  std::vector<const double *const *> holePtsRows(n);
  std::vector<const int32_t *> holeCountRows(n);
  polys[0] = rect.data();
  counts[0] = 4;
  holeNumbers[0] = 0;
  for (int32_t i = 0; i < n; i++) {
    if (i > 0) {
      holePts[i] = holes[i - 1].data();
      holeCounts[i] = (int32_t)(holes[i - 1].size() / 2);
    }
    // Each slot's row is a list of one, pointing at its own element of holePts and holeCounts.
    // Those vectors must not be resized afterwards, or the rows would dangle.
    holePtsRows[i] = &holePts[i];
    holeCountRows[i] = &holeCounts[i];
  }
  int32_t resultHoles = 0;
  for (auto _ : state) {
    double **aaPolys = nullptr, ***aaaHoles = nullptr;
    int32_t *aCounts = nullptr, nOut = 0, **aaHoleCounts = nullptr, *aHoleNumbers = nullptr;
    if (vullc(polys.data(), nullptr, 0, nullptr, counts.data(), n, holePtsRows.data(), nullptr,
              nullptr, nullptr, nullptr, holeCountRows.data(), holeNumbers.data(), &aaPolys,
              nullptr, nullptr, nullptr, &aCounts, &nOut, &aaaHoles, nullptr, nullptr, nullptr,
              &aaHoleCounts, &aHoleNumbers, nullptr, nullptr, nullptr, 0, 1, -1.0) != 0)
      state.SkipWithError("union failed");
    // Counts the holes of the first result polygon only, and must be read before the arrays are
    // freed.
    resultHoles = nOut > 0 ? aHoleNumbers[0] : 0;
    for (int32_t i = 0; i < nOut; i++) {
      for (int32_t h = 0; h < aHoleNumbers[i]; h++) ne_free(aaaHoles[i][h]);
      ne_free(aaaHoles[i]);
      ne_free(aaHoleCounts[i]);
      ne_free(aaPolys[i]);
    }
    ne_free(aaPolys);
    ne_free(aCounts);
    ne_free(aaaHoles);
    ne_free(aaHoleCounts);
    ne_free(aHoleNumbers);
  }
  state.counters["holes_in"] = kHoles;
  state.counters["holes_out"] = resultHoles;
}
BENCHMARK(BM_UnionOfFiftyConvexHoles)->Unit(benchmark::kMillisecond);

}  // namespace
