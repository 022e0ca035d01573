// shapes_bench.cpp: the rings round the corners of 200 outlines of 300 points, 60,000 framed
// 7 x 7 ovals into a 32-bit offscreen world, as a pattern window draws them on every redraw:
// one FrameOval each (arg 0), or all of one outline in one tbFrameOvals call (arg 1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/offscreen.h"

namespace {

void BM_CornerRings(benchmark::State &state) {
  GWorldPtr gw = nullptr;
  Rect bounds = {0, 0, 1100, 2100};
  if (NewGWorld(&gw, 32, &bounds, nullptr, nullptr, 0) != noErr) {
    state.SkipWithError("no world");
    return;
  }
  SetGWorld(tbWorldPort(gw), nullptr);
  std::vector<std::vector<Rect>> aOutline;
  for (int i = 0; i < 200; i++) {
    std::vector<Rect> rings;
    double cx = 60 + (i % 20) * 100.0, cy = 60 + (i / 20) * 100.0;
    for (int k = 0; k < 300; k++) {
      double a = 2 * 3.14159265358979 * k / 300;
      short h = (short)std::lround(cx + 40 * std::cos(a)), v = (short)std::lround(cy + 32 * std::sin(a));
      rings.push_back(Rect{(short)(v - 3), (short)(h - 3), (short)(v + 4), (short)(h + 4)});
    }
    aOutline.push_back(rings);
  }
  const bool bTogether = state.range(0) != 0;
  for (auto _ : state) {
    for (const std::vector<Rect> &rings : aOutline) {
      if (bTogether) {
        tbFrameOvals(rings.data(), (long)rings.size());
      } else {
        for (const Rect &r : rings) FrameOval(&r);
      }
    }
    benchmark::DoNotOptimize(GetPixBaseAddr(GetGWorldPixMap(gw)));
  }
  state.SetLabel(bTogether ? "tbFrameOvals per outline" : "FrameOval per ring");
  SetGWorld(nullptr, nullptr);
  DisposeGWorld(gw);
}
BENCHMARK(BM_CornerRings)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
