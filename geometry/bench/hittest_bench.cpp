// Cost of one pick in a large document: 200 patterns of 300 vertices each, laid out on a grid,
// with query points spread over the whole page (most land between pieces, some on outlines and
// inside pieces). This is the search the tracking tools run on every mouse movement.
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "geometry/hittest.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"

namespace {

constexpr int kPatterns = 200;
constexpr int kVertices = 300;
constexpr int kGridCols = 20;
constexpr double kCell = 120.0;  // grid spacing in model units; pieces are about 90 across

// A current document of kPatterns wavy pieces; built once for all benchmarks.
PatDoc **benchDoc() {
  static PatDoc **doc = nullptr;
  if (doc != nullptr) return doc;
  RgnHandle r = NewRgn();  // the toolbox makes its default port on first use of a region
  OpenRgn();
  CloseRgn(r);
  DisposeRgn(r);
  doc = newPatDoc();
  gCurPatDoc = doc;
  Handle h = NewHandle((Size)(kVertices * sizeof(DPoint)));
  for (int p = 0; p < kPatterns; p++) {
    double cx = (p % kGridCols) * kCell, cy = (p / kGridCols) * kCell;
    DPoint *pts = (DPoint *)*h;
    for (int i = 0; i < kVertices; i++) {
      double a = 2 * M_PI * i / kVertices, rad = 40 + 5 * sin(7 * a + p);
      pts[i] = makeDPt(cx + rad * cos(a), cy + rad * sin(a));
    }
    makePatFromPoints(doc, kVertices, h, 0);
  }
  DisposeHandle(h);
  return doc;
}

std::vector<DPoint> queries() {
  std::vector<DPoint> q;
  for (int i = 0; i < 37; i++)
    for (int j = 0; j < 23; j++) q.push_back(makeDPt(-60 + i * 66.7, -60 + j * 61.3));
  return q;
}

// One search per iteration, the query points taken in turn.
template <typename Find>
void runPicks(benchmark::State &state, Find find) {
  gCurPatDoc = benchDoc();
  std::vector<DPoint> q = queries();
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(find(q[k]));
    k = (k + 1) % q.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FindEdgeAtPt(benchmark::State &state) { runPicks(state, findEdgeAtPt); }
BENCHMARK(BM_FindEdgeAtPt);

void BM_FindPatInsidePt(benchmark::State &state) { runPicks(state, findPatInsidePt); }
BENCHMARK(BM_FindPatInsidePt);

// The vertex search has no edge-by-edge outline test in front of it; it passes over patterns
// by their region boxes.
void BM_FindBoundVertexAtPt(benchmark::State &state) { runPicks(state, findBoundVertexAtPt); }
BENCHMARK(BM_FindBoundVertexAtPt);

}  // namespace
