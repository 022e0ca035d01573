// Reading a generated 10 MB plot: pieces of many short strokes with arcs, labels and pen
// changes, in the terse form plot drivers write, read from memory into polylines.
#include <benchmark/benchmark.h>

#include <string>

#include "exchange/hpgl/plotreader.h"
#include "exchange/hpgl/plotrec.h"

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
