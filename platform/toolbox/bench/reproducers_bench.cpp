// reproducers_bench.cpp: the two pictures whose drawing cost once followed what they describe
// rather than what is seen: an arc of a 30,000 x 30,000 oval and a line drawn with a
// 20,000 x 20,000 pen, each seen through a 40 x 50 frame. Each is drawn at its frame into a
// 48 x 64 world; the time per drawing should stay far below 50 ms.
//
// Then the region a fuzzer traced from eight points tens of thousands of rows apart (about
// 50,000 rectangles), shrunk and grown by the largest inset: the cost should follow the number
// of rectangles, a few passes over them, not the inset.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/regions.h"

namespace {

void drawRegression(benchmark::State &state, const char *zName) {
  std::string path = std::string(VESTAMO_SOURCE_DIR) + "/platform/toolbox/fuzz/pictures/regressions/" + zName;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Handle h = nullptr;
  if (bytes.empty() || PtrToHand(bytes.data(), &h, (Size)bytes.size()) != noErr) {
    state.SkipWithError(("cannot read " + path).c_str());
    return;
  }
  PicHandle pic = reinterpret_cast<PicHandle>(h);
  Rect world = {0, 0, 64, 48};
  GWorldPtr gw = nullptr;
  if (NewGWorld(&gw, 32, &world, nullptr, nullptr, 0) != noErr) {
    state.SkipWithError("no world");
    KillPicture(pic);
    return;
  }
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(tbWorldPort(gw), nullptr);
  Rect frame;
  QDGetPictureBounds(pic, &frame);
  for (auto _ : state) DrawPicture(pic, &frame);
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(gw);
  KillPicture(pic);
}

void BM_ArcOfAHugeOval(benchmark::State &state) { drawRegression(state, "arc_of_a_huge_oval"); }
void BM_LineWithAHugePen(benchmark::State &state) { drawRegression(state, "line_with_a_huge_pen"); }

// The outline of fuzz/regions_polygons/regressions/inset_of_a_region_traced_far_apart.
void insetTracedRegion(benchmark::State &state, short d) {
  Rect world = {0, 0, 64, 48};
  GWorldPtr gw = nullptr;
  if (NewGWorld(&gw, 32, &world, nullptr, nullptr, 0) != noErr) {
    state.SkipWithError("no world");
    return;
  }
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(tbWorldPort(gw), nullptr);
  const Point aPt[] = {{-22617, -22617}, {23975, -22617}, {256, 2561}, {0, 61},
                       {1280, 1280},     {1, 0},          {8192, 96},  {-4096, 506}};
  RgnHandle traced = NewRgn(), work = NewRgn();
  OpenRgn();
  MoveTo(aPt[0].h, aPt[0].v);
  for (size_t i = 1; i < sizeof aPt / sizeof aPt[0]; i++) LineTo(aPt[i].h, aPt[i].v);
  CloseRgn(traced);
  for (auto _ : state) {
    CopyRgn(traced, work);
    InsetRgn(work, d, d);
  }
  DisposeRgn(work);
  DisposeRgn(traced);
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(gw);
}

void BM_ShrinkATracedRegion(benchmark::State &state) { insetTracedRegion(state, 256); }
void BM_GrowATracedRegion(benchmark::State &state) { insetTracedRegion(state, -256); }

BENCHMARK(BM_ShrinkATracedRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowATracedRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArcOfAHugeOval)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineWithAHugePen)->Unit(benchmark::kMillisecond);

}  // namespace
