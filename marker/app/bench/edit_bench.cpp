/*
 * edit_bench.cpp: the upkeep of the placed-piece lists on a marker of 2,000 pieces: the re-sort
 * after moving 10 of them, and purging 500 hidden ones.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "marker/app/edit/mrklists.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "platform/toolbox/memory.h"

namespace {

/* A current marker of n bare rectangular pieces laid in rows, in every sorted list. */
struct Lay {
  explicit Lay(int n) : doc(newMarkerDoc()) {
    gCurMarker = doc;
    outline = (PieceOutlineRec **)NewHandleClear((Size)sizeof(PieceOutlineRec));
    (*outline)->box[2] = 40;
    (*outline)->box[3] = 25;
    for (int i = 0; i < n; i++) {
      PatInstance **p = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
      (*p)->outline = outline;
      (*p)->position = makeDPt((i % 50) * 41.3, (i / 50) * 26.7);
      updatePatInstanceBox(p);
      (*doc)->instanceCount++;
      insertInstanceInLists(p, 1, doc);
      pieces.push_back(p);
    }
  }
  ~Lay() {
    gCurMarker = nullptr;
    disposeMarkerDoc(doc);
    DisposeHandle((Handle)outline);
  }
  MrkDoc **doc;
  PieceOutlineRec **outline;
  std::vector<PatInstance **> pieces;
};

void BM_ResortAfterMovingTen(benchmark::State &state) {
  Lay lay(2000);
  double step = 7.5;
  for (auto _ : state) {
    for (int k = 0; k < 10; k++) movePatInstance(lay.pieces[(size_t)(k * 197 + 13)], step, -step);
    resortInstanceLists(lay.doc);
    step = -step;
  }
}
BENCHMARK(BM_ResortAfterMovingTen)->Unit(benchmark::kMicrosecond);

void BM_PurgeFiveHundredHidden(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    Lay *lay = new Lay(2000);
    for (int k = 0; k < 500; k++) (*lay->pieces[(size_t)(k * 4 + 1)])->flags |= kInstHidden;
    state.ResumeTiming();
    purgeHiddenInstances(lay->doc);
    state.PauseTiming();
    delete lay;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PurgeFiveHundredHidden)->Unit(benchmark::kMicrosecond);

}  // namespace
