/*
 * bufoutline_bench.cpp: the one-distance buffered outline of a 300-vertex piece whose outline
 * is made of spline edges (a wavy oval of twelve splines), flattening included.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/ringedit.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "marker/app/prefs/bufoutline.h"
#include "platform/toolbox/memory.h"

namespace {

constexpr int kPoints = 300;
constexpr int kSplines = 12;

/* A wavy oval of kPoints vertices, about 100 by 60 cm in model units, with every run of
   kPoints / kSplines vertices made one spline edge. */
VertexRec *wavyPiece(void) {
  Handle h = NewHandle((Size)(kPoints * sizeof(DPoint)));
  DPoint *p = (DPoint *)*h;
  for (int i = 0; i < kPoints; i++) {
    const double t = 2 * M_PI * i / kPoints, r = 1 + 0.06 * std::sin(7 * t);
    p[i] = {250 * r * std::cos(t), 150 * r * std::sin(t)};
  }
  VertexRec *ring = makeBoundFromPts(nullptr, kPoints, h);
  DisposeHandle(h);
  VertexRec *a = ring;
  for (int s = 0; s < kSplines; s++) {
    VertexRec *b = a;
    for (int k = 0; k < kPoints / kSplines && b->next != ring; k++) b = b->next;
    if (s == kSplines - 1) b = ring;
    SplineRec *rec = makeSplineFromRun(a, b);
    if (rec && connectVertices(a, b)) setEdgeSpline(a->outEdge, rec);
    DisposePtr((Ptr)rec);
    a = b;
  }
  VertexRec *v = ring;
  do {
    v->outEdge->ringSeamWidth = 5;
    v = v->next;
  } while (v != ring);
  return ring;
}

void BM_OneDistanceBufferOfSplinePiece(benchmark::State &state) {
  VertexRec *ring = wavyPiece();
  long flattened = 0;
  for (auto _ : state) {
    VertexRec *b = buildBufferedOutline(ring, kBufKindOneDistance, 5, 5, 5, 5);
    benchmark::DoNotOptimize(b);
    flattened = countVertices(b);
    disposeBound(b);
  }
  state.counters["splines"] = (double)countVertices(ring);
  state.counters["outline_points"] = (double)countCurvePts(ring);
  state.counters["result_vertices"] = (double)flattened;
  disposeBound(ring);
}
BENCHMARK(BM_OneDistanceBufferOfSplinePiece)->Unit(benchmark::kMillisecond);

}  // namespace
