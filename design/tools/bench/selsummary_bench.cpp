// The selection summary of a document of 200 patterns of 300 vertices each, counted afresh:
// with nothing selected, with every other pattern wholly selected, and with a run of edges
// selected on one pattern (the chain test walks every ring).
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "design/tools/selection.h"
#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"

namespace {

constexpr int kPats = 200, kVertices = 300;

PatRec **addRoundPat(double cx, double cy, double r) {
  std::vector<DPoint> pts;
  for (int i = 0; i < kVertices; i++) {
    double t = 2 * M_PI * i / kVertices;
    pts.push_back(makeDPt(cx + r * cos(t), cy + r * sin(t)));
  }
  PatRec **pat = newPat();
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
  DisposeHandle(h);
  addPatWithBound(gCurPatDoc, pat, ring, 0);
  deselectPat(pat, 1);
  return pat;
}

void computeSummary(benchmark::State &state) {
  gCurPatDoc = newPatDoc();
  std::vector<PatRec **> pats;
  for (int i = 0; i < kPats; i++) pats.push_back(addRoundPat((i % 20) * 100.0, (i / 20) * 100.0, 40));
  if (state.range(0) == 1)
    for (size_t i = 0; i < pats.size(); i += 2) selectPat(pats[i], 1);
  if (state.range(0) == 2) {
    VertexRec *v = (*pats[7])->outline;
    for (int i = 0; i < 40; i++, v = v->next) selectVertex(v, 1);
  }
  for (auto _ : state) {
    invalSelSummary();
    computeSelSummary();
    benchmark::DoNotOptimize((*(*gCurPatDoc)->state)->selSummary);
  }
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = nullptr;
}

}  // namespace

BENCHMARK(computeSummary)->ArgName("selection")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
