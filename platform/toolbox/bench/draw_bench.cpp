// draw_bench.cpp: a full redraw of a large pattern window into a 32-bit offscreen world: 20,000
// line segments (outlines, grids), 200 blended polygon fills (pattern fills) and 500 text labels,
// the mix a busy pattern or marker window draws on every update. Reports the time per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/polygons.h"

namespace {

struct Scene {
  std::vector<Point> aLine;            // segment ends, two per segment
  std::vector<PolyHandle> aPoly;       // filled pieces
  std::vector<Point> aLabelAt;         // label positions
  std::vector<std::vector<unsigned char>> aLabel;  // length-prefixed label texts
};

Scene makeScene() {
  std::mt19937 rng(42);
  auto uni = [&](int lo, int hi) { return (short)(lo + (int)(rng() % (unsigned)(hi - lo + 1))); };
  Scene s;
  for (int i = 0; i < 20000; i++) {
    short h = uni(0, 1599), v = uni(0, 999);
    s.aLine.push_back(Point{v, h});
    s.aLine.push_back(Point{(short)(v + uni(-40, 40)), (short)(h + uni(-40, 40))});
  }
  for (int i = 0; i < 200; i++) {
    short ch = uni(60, 1540), cv = uni(60, 940);
    PolyHandle p = OpenPoly();
    const int n = 24;
    for (int k = 0; k <= n; k++) {
      double a = 2 * 3.14159265358979 * (k % n) / n, r = 25 + (int)(rng() % 35);
      short h = (short)(ch + r * std::cos(a)), v = (short)(cv + r * std::sin(a));
      if (k == 0) MoveTo(h, v);
      else LineTo(h, v);
    }
    ClosePoly();
    s.aPoly.push_back(p);
  }
  for (int i = 0; i < 500; i++) {
    s.aLabelAt.push_back(Point{uni(12, 995), uni(0, 1500)});
    char z[32];
    int n = std::snprintf(z, sizeof z, "Piece %d / size %d", i, 34 + i % 12);
    std::vector<unsigned char> label(1, (unsigned char)n);
    label.insert(label.end(), z, z + n);
    s.aLabel.push_back(label);
  }
  return s;
}

void drawFrame(const Scene &s) {
  Rect all = {0, 0, 1000, 1600};
  EraseRect(&all);
  RGBColor fill = {0x9000, 0xC000, 0xF000}, half = {40000, 40000, 40000};
  RGBForeColor(&fill);
  OpColor(&half);
  PenMode(blend);
  for (PolyHandle p : s.aPoly) PaintPoly(p);
  PenNormal();
  ForeColor(blackColor);
  for (size_t i = 0; i < s.aLine.size(); i += 2) {
    MoveTo(s.aLine[i].h, s.aLine[i].v);
    LineTo(s.aLine[i + 1].h, s.aLine[i + 1].v);
  }
  TextFont(helvetica);
  TextSize(11);
  for (size_t i = 0; i < s.aLabel.size(); i++) {
    MoveTo(s.aLabelAt[i].h, s.aLabelAt[i].v);
    DrawString(s.aLabel[i].data());
  }
}

void BM_FullWindowRedraw(benchmark::State &state) {
  GWorldPtr gw = nullptr;
  Rect bounds = {0, 0, 1000, 1600};
  if (NewGWorld(&gw, 32, &bounds, nullptr, nullptr, 0) != noErr) {
    state.SkipWithError("no world");
    return;
  }
  SetGWorld(tbWorldPort(gw), nullptr);
  Scene s = makeScene();
  drawFrame(s);   // warm the glyph cache as a running program's would be
  for (auto _ : state) {
    drawFrame(s);
    benchmark::DoNotOptimize(GetPixBaseAddr(GetGWorldPixMap(gw)));
  }
  state.SetLabel("1600x1000, 20000 lines, 200 polygons, 500 labels");
  for (PolyHandle p : s.aPoly) KillPoly(p);
  SetGWorld(nullptr, nullptr);
  DisposeGWorld(gw);
}
BENCHMARK(BM_FullWindowRedraw)->Unit(benchmark::kMillisecond);

// 200 outlines of 300 points a pixel or so apart, as a pattern window's outlines at a small
// zoom: drawn with one LineTo per edge (arg 0) or as one polyline per outline (arg 1).
void BM_OutlineEdges(benchmark::State &state) {
  GWorldPtr gw = nullptr;
  Rect bounds = {0, 0, 1000, 2000};
  if (NewGWorld(&gw, 32, &bounds, nullptr, nullptr, 0) != noErr) {
    state.SkipWithError("no world");
    return;
  }
  SetGWorld(tbWorldPort(gw), nullptr);
  std::vector<std::vector<Point>> aRing;
  for (int i = 0; i < 200; i++) {
    std::vector<Point> ring;
    double cx = 60 + (i % 20) * 100.0, cy = 60 + (i / 20) * 100.0;
    for (int k = 0; k <= 300; k++) {
      double a = 2 * 3.14159265358979 * (k % 300) / 300;
      ring.push_back(Point{(short)std::lround(cy + 32 * std::sin(a)),
                           (short)std::lround(cx + 40 * std::cos(a))});
    }
    aRing.push_back(ring);
  }
  const bool bPolyline = state.range(0) != 0;
  for (auto _ : state) {
    for (const std::vector<Point> &ring : aRing) {
      if (bPolyline) {
        tbPolyLine(ring.data(), (long)ring.size());
      } else {
        MoveTo(ring[0].h, ring[0].v);
        for (size_t k = 1; k < ring.size(); k++) LineTo(ring[k].h, ring[k].v);
      }
    }
    benchmark::DoNotOptimize(GetPixBaseAddr(GetGWorldPixMap(gw)));
  }
  state.SetLabel(bPolyline ? "polylines" : "LineTo per edge");
  SetGWorld(nullptr, nullptr);
  DisposeGWorld(gw);
}
BENCHMARK(BM_OutlineEdges)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
