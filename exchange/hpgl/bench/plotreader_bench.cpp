// Reading a generated 10 MB plot: pieces of many short strokes with arcs, labels and pen
// changes, in the terse form plot drivers write, read from memory into polylines. Importing
// plots into a pattern document with every clean-up step: 5,000 polygons in polygon mode, a
// circle drawn 600 times over, and 20,000 strokes that join into outlines.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "exchange/hpgl/hpglimport.h"
#include "exchange/hpgl/plotreader.h"
#include "exchange/hpgl/plotrec.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/display/display.h"
#include "platform/display/headless.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/windowprefs.h"
#include "shell/windows/docwindows.h"

namespace {

void quiet(const char *) {}

std::string generatedPlot(size_t bytes) {
  std::string s = "IN;SP1;";
  int piece = 0;
  while (s.size() < bytes) {
    const int x0 = (piece % 40) * 1200, y0 = (piece / 40 % 40) * 1200;
    s += "PU" + std::to_string(x0) + "," + std::to_string(y0) + ";PD";
    for (int i = 1; i <= 200; i++)
      s += std::to_string(x0 + i * 5) + "," + std::to_string(y0 + (i * 37) % 400) + (i < 200 ? "," : ";");
    s += "PD" + std::to_string(x0) + "," + std::to_string(y0) + ";CI50;LBPIECE " + std::to_string(piece) + "\x03";
    s += (piece % 8 == 0) ? "SP2;" : "";
    piece++;
  }
  return s;
}

void BM_ReadPlotFile(benchmark::State &state) {
  gHpglDiagnosticHook = quiet;
  const std::string plot = generatedPlot(10u << 20);
  for (auto _ : state) {
    HpglPlotRec *rec = readPlotBytes((const uint8_t *)plot.data(), plot.size());
    benchmark::DoNotOptimize(rec);
    disposePlotRec(rec);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)plot.size());
}
BENCHMARK(BM_ReadPlotFile)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- The import: the plot read, its patterns made and cleaned up, in a headless window ----

namespace {

void startWindows(void) {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("VESTAMO_DISPLAY", "headless", 0);
  displayStart();
  headlessReset();
  initDocWindows();
  static const short kIds[] = {kWindowsMenuId, kStatesViewMenuId, kStatesTakeMenuId, kStatesRestoreMenuId};
  for (short id : kIds)
    if (!GetMenuHandle(id)) InsertMenu(NewMenu(id, (ConstStringPtr) "\x04Menu"), hierMenu);
}

std::string writePlot(const std::string &name, const std::string &text) {
  const std::string path = "/tmp/vestamo_hpgl_bench_" + std::to_string(getpid()) + "_" + name;
  FILE *f = fopen(path.c_str(), "wb");
  if (f) {
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  return path;
}

void importEach(benchmark::State &state, const std::string &path) {
  gHpglDiagnosticHook = quiet;
  startWindows();
  long patterns = 0;
  for (auto _ : state) {
    if (readHpglIntoNewDoc(path.c_str()) != 1) state.SkipWithError("not imported");
    patterns = 0;
    if (gCurPatDoc)
      for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) patterns++;
    while (WindowPtr w = nextPWindow(GetWindowList())) disposePWindow(w);
  }
  state.counters["patterns"] = (double)patterns;
  unlink(path.c_str());
}

/* 5,000 polygons in polygon mode, each a square with a square hole, edged and filled, in a
   grid: 10,000 outlines, the holes linked to their squares. */
void BM_ImportPolygonMode(benchmark::State &state) {
  std::string s = "IN;SP1;";
  for (int i = 0; i < 5000; i++) {
    const int x = (i % 100) * 600, y = (i / 100) * 600;
    auto pt = [](int a, int b) { return std::to_string(a) + "," + std::to_string(b); };
    s += "PU" + pt(x, y) + ";PM0;PD" + pt(x + 500, y) + "," + pt(x + 500, y + 500) + "," + pt(x, y + 500) + "," +
         pt(x, y) + ";PM1;PU" + pt(x + 100, y + 100) + ";PD" + pt(x + 200, y + 100) + "," + pt(x + 200, y + 200) +
         "," + pt(x + 100, y + 200) + "," + pt(x + 100, y + 100) + ";PM2;FP;EP;";
  }
  importEach(state, writePlot("polygons.plt", s));
}
BENCHMARK(BM_ImportPolygonMode)->Unit(benchmark::kMillisecond);

/* The plot that made the clean-up quadratic: one circle of 720 steps drawn over and over, here
   600 times (432,000 points, within an import's limit). */
void BM_ImportRepeatedCircles(benchmark::State &state) {
  std::string s = "IN;SP1;PU0,0;PD;";
  for (int i = 0; i < 600; i++) s += "CI4000,0.5;";
  importEach(state, writePlot("circles.plt", s));
}
BENCHMARK(BM_ImportRepeatedCircles)->Unit(benchmark::kMillisecond);

/* 20,000 open strokes that join end to end into 2,000 outlines of ten strokes each. */
void BM_ImportJoinedStrokes(benchmark::State &state) {
  std::string s = "IN;SP1;";
  for (int i = 0; i < 2000; i++) {
    const int x = (i % 50) * 1200, y = (i / 50) * 1200;
    for (int k = 0; k < 10; k++) {
      const double a0 = 2 * M_PI * k / 10, a1 = 2 * M_PI * (k + 1) / 10;
      s += "PU" + std::to_string(x + (int)lround(500 * cos(a0))) + "," + std::to_string(y + (int)lround(500 * sin(a0))) +
           ";PD" + std::to_string(x + (int)lround(500 * cos(a1))) + "," + std::to_string(y + (int)lround(500 * sin(a1))) + ";";
    }
  }
  importEach(state, writePlot("strokes.plt", s));
}
BENCHMARK(BM_ImportJoinedStrokes)->Unit(benchmark::kMillisecond);

}  // namespace
