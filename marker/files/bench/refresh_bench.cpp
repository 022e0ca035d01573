/*
 * refresh_bench.cpp: filling a marker from a garment of 20 pieces of 300 vertices in 12 sizes
 * with spacing buffers, as the marker program does it: with the marker's own buffered outline
 * builder and buffer rule installed (argument 1: every tenth edge a wavy spline).
 */
#include <benchmark/benchmark.h>

#include "marker/app/prefs/bufoutline.h"
#include "marker/app/prefs/piecebuf.h"
#include "marker/model/bench/refreshbench.h"
#include "marker/model/refreshhooks.h"

namespace {

void BM_RefreshMarkerPiecesBuffered(benchmark::State &state) {
  const RefreshHooks saved = gRefreshHooks;
  gRefreshHooks.makeBufferedRing = makeBufferedRingHook;
  gRefreshHooks.needsBuffer = pieceNeedsBufferHook;
  runRefreshBench(state);
  gRefreshHooks = saved;
}
BENCHMARK(BM_RefreshMarkerPiecesBuffered)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
