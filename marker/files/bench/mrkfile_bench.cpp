/*
 * mrkfile_bench.cpp: writing and reading a marker of 200 piece entries with 400 outlines
 * (polygons of 64 points), against a plain copy of the same bytes through the same stream.
 * In a release build on the development machine: write about 800 MB/s, read about 250 MB/s
 * (the plain copy some 30 GB/s).
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "marker/files/mrkfile.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/primitives.h"

namespace {

PieceOutlineRec **benchOutline(int k) {
  const int n = 64;
  PieceOutlineRec **rec = newEmptyPieceOutline();
  PiecePolyRec *p = newPiecePoly(n);
  for (int i = 0; i <= n; i++) {
    double a = 2 * M_PI * (i % n) / n;
    polyPoints(p)[i] = DPoint{100 + (50 + k % 7) * cos(a), 100 + 40 * sin(a)};
    polyAngles(p)[i] = a;
  }
  updateIsConcave(p);
  (*rec)->main = p;
  (*rec)->bumpInfo = makeVertexBumpInfo(p);
  (*rec)->region = polyToRegion(p);
  (*rec)->flags = kOutlineDrawStale;
  return rec;
}

/* 200 entries (100 pieces in 2 sizes), each with two outlines of its own. */
MrkDoc **benchMarker() {
  MrkDoc **doc = newMarkerDoc();
  PatDoc **pats = newPatDoc();
  appendMGarment(pats, doc);
  MGarmentRec **g = (*doc)->garments;
  (*g)->garmentRec = newDefaultGarment();
  (*(*g)->garmentRec)->sizeCount = 2;
  gCurPatDoc = pats;
  for (int p = 0; p < 100; p++) {
    DPoint pts[4] = {{0, 0}, {10.0 + p, 0}, {10.0 + p, 20}, {0, 20}};
    Handle h = NewHandle((Size)sizeof pts);
    memcpy(*h, pts, sizeof pts);
    makePatFromPoints(pats, 4, h, 0);
    DisposeHandle(h);
    (*g)->piecePats[p] = (*pats)->firstPat;
  }
  (*g)->pieceCount = 100;
  gCurPatDoc = nullptr;
  for (int e = 0; e < 200; e++) {
    PieceOutlineRec **a = benchOutline(2 * e), **b = benchOutline(2 * e + 1);
    addPieceOutline(a, doc);
    addPieceOutline(b, doc);
    MPieceRec **entry = newMPiece();
    MPieceRec *r = *entry;
    r->garment = g;
    r->pieceIndex = e / 2;
    r->sizeIndex = e % 2;
    r->id = e;
    r->outline = a;
    r->orientOutlines[0] = b;
    r->next = (*doc)->pieces;
    (*doc)->pieces = entry;
    (*doc)->pieceCount++;
    (*g)->entries[e / 2][e % 2] = entry;
  }
  return doc;
}

std::vector<unsigned char> writeBytes() {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  writeMarkerDoc(ref);
  closeDocFile(ref, 0);
  std::vector<unsigned char> out(mem.aData, mem.aData + mem.nLen);
  memStreamFree(&mem);
  return out;
}

struct Setup {
  Setup() {
    initSizeTables();
    gQuietAlerts = 1;
    gCurMarker = benchMarker();
    bytes = writeBytes();
  }
  std::vector<unsigned char> bytes;
};

Setup &setup() {
  static Setup s;
  return s;
}

/* The sink is a memory stream that already holds a file of that size, as a disk file being
   saved over holds the old one: the stream's own growth is not what is measured. */
void BM_WriteMarker(benchmark::State &state) {
  Setup &s = setup();
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, s.bytes.data(), (long)s.bytes.size());
  for (auto _ : state) {
    if (!writeMarkerDoc(ref)) state.SkipWithError("the marker was not written");
    benchmark::DoNotOptimize(mem.aData);
  }
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.bytes.size());
}
BENCHMARK(BM_WriteMarker);

void BM_ReadMarker(benchmark::State &state) {
  Setup &s = setup();
  MrkDoc **kept = gCurMarker;
  for (auto _ : state) {
    MrkDoc **doc = newMarkerDoc();
    gCurMarker = doc;
    MemStreamRec mem;
    short ref = memStreamOpen(&mem, s.bytes.data(), (long)s.bytes.size());
    if (!readMarkerDoc(ref)) state.SkipWithError("the marker did not read back");
    closeDocFile(ref, 0);
    memStreamFree(&mem);
    disposeMarkerDoc(doc);
  }
  gCurMarker = kept;
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.bytes.size());
}
BENCHMARK(BM_ReadMarker);

/* The same bytes moved in one block through the same kind of stream. */
void BM_PlainCopy(benchmark::State &state) {
  Setup &s = setup();
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, s.bytes.data(), (long)s.bytes.size());
  for (auto _ : state) {
    setDocFilePos(ref, 0);
    writeFileBlock(s.bytes.data(), (long)s.bytes.size(), ref);
    benchmark::DoNotOptimize(mem.aData);
  }
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.bytes.size());
}
BENCHMARK(BM_PlainCopy);

}  // namespace
