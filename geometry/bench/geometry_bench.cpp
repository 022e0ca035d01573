// Throughput of point-in-polygon and segment intersection on a 2,000-vertex outline, the size
// of a detailed graded piece. Items are polygon sides tested.
#include <benchmark/benchmark.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "geometry/polyline.h"
#include "platform/toolbox/memory.h"

namespace {

constexpr long kOutlineVertices = 2000;

// A wavy closed outline about the origin (radius 400 to 600 model units), concave in places.
std::vector<DPoint> makeOutline() {
  std::vector<DPoint> pts;
  for (long i = 0; i < kOutlineVertices; i++) {
    double a = 2 * M_PI * (double)i / kOutlineVertices;
    double r = 500 + 100 * sin(12 * a);
    pts.push_back(makeDPt(r * cos(a), r * sin(a)));
  }
  return pts;
}

// Query points on a grid over the outline's box, inside and outside.
std::vector<DPoint> makeQueries() {
  std::vector<DPoint> q;
  for (int i = 0; i < 32; i++)
    for (int j = 0; j < 32; j++) q.push_back(makeDPt(-650 + i * 41.3, -650 + j * 41.7));
  return q;
}

void BM_PtInPolygonTol(benchmark::State &state) {
  std::vector<DPoint> outline = makeOutline();
  std::vector<DPoint> queries = makeQueries();
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ptInPolygonTol(queries[k], outline.data(), kOutlineVertices, 0.0001));
    k = (k + 1) % queries.size();
  }
  state.SetItemsProcessed(state.iterations() * kOutlineVertices);
}
BENCHMARK(BM_PtInPolygonTol);

// A segment from each query point to the centre against every side, nearest hit kept.
void BM_IntsctSegPolyline(benchmark::State &state) {
  std::vector<DPoint> outline = makeOutline();
  std::vector<DPoint> queries = makeQueries();
  Handle h = NewHandle((Size)(outline.size() * sizeof(DPoint)));
  std::copy(outline.begin(), outline.end(), (DPoint *)*h);
  size_t k = 0;
  for (auto _ : state) {
    double x, y;
    long seg;
    benchmark::DoNotOptimize(intsctSegPolyline(queries[k], makeDPt(0, 0), 0, kOutlineVertices, h,
                                               0, 1, &x, &y, &seg));
    k = (k + 1) % queries.size();
  }
  state.SetItemsProcessed(state.iterations() * kOutlineVertices);
  DisposeHandle(h);
}
BENCHMARK(BM_IntsctSegPolyline);

// Every crossing of the outline with a ray-like segment through it (intsctPolylines).
void BM_IntsctPolylines(benchmark::State &state) {
  std::vector<DPoint> outline = makeOutline();
  const DPoint line[2] = {{-700, 13.5}, {700, -21.25}};
  for (auto _ : state) {
    long n = 0;
    DPoint *pts = intsctPolylines(2, line, 1, kOutlineVertices, outline.data(), 0, &n);
    benchmark::DoNotOptimize(pts);
    DisposePtr((Ptr)pts);
  }
  state.SetItemsProcessed(state.iterations() * kOutlineVertices);
}
BENCHMARK(BM_IntsctPolylines);

}  // namespace
