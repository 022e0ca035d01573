// Reading an AAMA DXF file of 17 pieces in 15 sizes (one block per piece and size, about
// 1.5 MB) into the exchange model: the reader's whole pass, model made and disposed.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <cmath>
#include <string>

#include "design/exchange/dxfmodel.h"
#include "design/exchange/dxfreader.h"

namespace {

// Builds the text of a synthetic AAMA DXF file in memory and times readDXFFile over it. group
// writes each group code and its value as two lines, addBlock strings such pairs into one block,
// and aamaFile wraps the blocks and their inserts in sections. Inserts refer to blocks by name, so
// addBlock and aamaFile must build the names alike. The text is made once before the timed loop,
// which leaves reading and disposal as the measured work.
void group(std::string &s, int code, const std::string &value) {
  s += std::to_string(code);
  s += '\n';
  s += value;
  s += '\n';
}

// Three decimals for coordinates; a result over 31 characters would be cut.
std::string num(double v) {
  char z[32];
  snprintf(z, sizeof z, "%.3f", v);
  return z;
}

/* One piece in one size: a closed boundary of n vertices with turn points, curve points,
   notches and grade labels, a grain line and the attribute texts. */
void addBlock(std::string &s, int piece, int size, int n) {
  std::string name = "P" + std::to_string(piece) + "_S" + std::to_string(size);
  group(s, 0, "BLOCK");
  group(s, 8, "1");
  group(s, 2, name);
  group(s, 70, "0");
  group(s, 10, "0.0");
  group(s, 20, "0.0");
  group(s, 3, name);
  group(s, 0, "POLYLINE");
  group(s, 8, "1");
  group(s, 66, "1");
  // Flag 1 closes the polyline, so the first vertex is not repeated at the end.
  group(s, 70, "1");
  double r = 200 + 10 * piece + 3 * size;
  for (int i = 0; i < n; i++) {
    double a = 2 * M_PI * i / n;
    group(s, 0, "VERTEX");
    group(s, 8, "1");
    group(s, 10, num(r * cos(a)));
    group(s, 20, num(0.6 * r * sin(a)));
  }
  group(s, 0, "SEQEND");
  group(s, 8, "1");
  for (int i = 0; i < n; i++) {
    double a = 2 * M_PI * i / n;
    group(s, 0, "POINT");
    // With 72 vertices this gives 18 turn points and 54 curve points.
    group(s, 8, i % 4 == 0 ? "2" : "3");
    group(s, 10, num(r * cos(a)));
    group(s, 20, num(0.6 * r * sin(a)));
    // Nine labels, "# 1" to "# 9", for 72 vertices. Multiples of 8 are also multiples of 4, so
    // each label sits on a turn point.
    if (i % 8 == 0) {
      group(s, 0, "TEXT");
      group(s, 8, "1");
      group(s, 10, num(r * cos(a)));
      group(s, 20, num(0.6 * r * sin(a)));
      group(s, 40, "1.0");
      group(s, 1, "# " + std::to_string(i / 8 + 1));
    }
  }
  for (int i = 0; i < 3; i++) {
    group(s, 0, "POINT");
    group(s, 8, "4");
    // i serves directly as an angle in radians (0, 1 and 2), which puts the notches on the same
    // ellipse as the boundary.
    group(s, 10, num(r * cos(i)));
    group(s, 20, num(0.6 * r * sin(i)));
    group(s, 50, "90.0");
  }
  group(s, 0, "LINE");
  group(s, 8, "7");
  group(s, 10, "0.0");
  group(s, 20, num(-0.4 * r));
  group(s, 11, "0.0");
  group(s, 21, num(0.4 * r));
  // The last item is spelled as a std::string because a braced list in a range loop needs one
  // element type.
  for (const std::string &t : {"Piece Name: " + name, "Size: S" + std::to_string(size), std::string("Quantity: 2")}) {
    group(s, 0, "TEXT");
    group(s, 8, "1");
    group(s, 10, "0.0");
    group(s, 20, "0.0");
    group(s, 40, "2.0");
    group(s, 1, t);
  }
  group(s, 0, "ENDBLK");
}

std::string aamaFile(int nPieces, int nSizes, int nVertices) {
  std::string s;
  group(s, 0, "SECTION");
  group(s, 2, "BLOCKS");
  for (int p = 0; p < nPieces; p++)
    for (int z = 0; z < nSizes; z++) addBlock(s, p, z, nVertices);
  group(s, 0, "ENDSEC");
  group(s, 0, "SECTION");
  group(s, 2, "ENTITIES");
  for (int p = 0; p < nPieces; p++)
    for (int z = 0; z < nSizes; z++) {
      group(s, 0, "INSERT");
      group(s, 8, "1");
      group(s, 2, "P" + std::to_string(p) + "_S" + std::to_string(z));
      group(s, 10, num(500.0 * p));
      group(s, 20, num(400.0 * z));
    }
  for (const char *t : {"AUTHOR: Vestamo", "UNITS: METRIC", "SAMPLE SIZE: S7", "STYLE NAME: BENCH"}) {
    group(s, 0, "TEXT");
    group(s, 8, "1");
    group(s, 1, t);
  }
  group(s, 0, "ENDSEC");
  group(s, 0, "EOF");
  return s;
}

void BM_ReadDxfFile(benchmark::State &state) {
  const std::string text = aamaFile(17, 15, 72);
  // A global, so it is set before the first read and stays set after the benchmark.
  gDxfReadMode = kDxfReadAama;
  for (auto _ : state) {
    DxfModel *model = readDXFFile(text.data(), (long)text.size());
    // Requires all 255 blocks, so that a quick but partial read is reported as an error and not as
    // a good time.
    if (!model || model->blocks.count != 17 * 15) state.SkipWithError("the file was not read");
    disposeDxfModel(model);
  }
  // Bytes over all iterations, from which the throughput is worked out; the MB counter is the size
  // of one file.
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
  state.counters["MB"] = (double)text.size() / 1e6;
}
BENCHMARK(BM_ReadDxfFile)->Unit(benchmark::kMillisecond);

}  // namespace
