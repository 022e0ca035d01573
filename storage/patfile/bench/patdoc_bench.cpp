// Cost of writing and reading a pattern document of 200 patterns (60 vertices each, every
// tenth edge a 12-node spline, every vertex with a grade rule over 8 sizes) through a memory
// stream, as bytes per second beside a plain copy of the same bytes, and the part of the read
// that builds the graded outlines.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "patmodel/bench/benchpattern.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/patfile/patdocfile.h"

namespace {

constexpr int kPatterns = 200;
constexpr int kVertices = 60;
constexpr int kSizes = 8;

PatDoc **makeDoc() {
  PatDoc **doc = newPatDoc();
  gCurPatDoc = doc;
  for (int p = 0; p < kPatterns; p++) {
    VertexRec *ring;
    PatRec **pat = benchpattern::makeEllipsePattern(kVertices, &ring);
    VertexRec *v = ring;
    for (int i = 0; i < kVertices; i++, v = v->next) {
      if (i % 10 == 0) benchpattern::giveBulgingSpline(v->outEdge, 12, 0.1);
      GRuleRec **r = newGRule(3, kSizes);
      for (int s = 0; s < kSizes; s++) {
        (*r)->deltas[s] = makeDPt(0.01 * (s - 3) * v->pos.x, 0.01 * (s - 3) * v->pos.y);
        (*r)->isExplicit[s] = 1;
      }
      v->gRule = r;
    }
    (void)pat;
  }
  return doc;
}

std::vector<unsigned char> writeBytes() {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  writePatDoc(ref);
  std::vector<unsigned char> out(mem.aData, mem.aData + mem.nLen);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  return out;
}

void BM_WritePatDoc200(benchmark::State &state) {
  gQuietAlerts = 1;
  PatDoc **doc = makeDoc();
  size_t bytes = writeBytes().size();
  for (auto _ : state) {
    MemStreamRec mem;
    short ref = memStreamOpen(&mem, nullptr, 0);
    benchmark::DoNotOptimize(writePatDoc(ref));
    closeDocFile(ref, 0);
    memStreamFree(&mem);
  }
  state.SetBytesProcessed((int64_t)(bytes * (size_t)state.iterations()));
  state.counters["file_bytes"] = (double)bytes;
  disposePatDoc(doc);
}
BENCHMARK(BM_WritePatDoc200)->Unit(benchmark::kMillisecond);

void BM_ReadPatDoc200(benchmark::State &state) {
  gQuietAlerts = 1;
  PatDoc **doc = makeDoc();
  std::vector<unsigned char> file = writeBytes();
  for (auto _ : state) {
    PatDoc **into = newPatDoc();
    gCurPatDoc = into;
    MemStreamRec mem;
    short ref = memStreamOpen(&mem, file.data(), (long)file.size());
    benchmark::DoNotOptimize(readPatDoc(ref));
    closeDocFile(ref, 0);
    memStreamFree(&mem);
    /* Disposing of the document read is not reading it (and writing has nothing like it). */
    state.PauseTiming();
    disposePatDoc(into);
    state.ResumeTiming();
  }
  state.SetBytesProcessed((int64_t)(file.size() * (size_t)state.iterations()));
  gCurPatDoc = doc;
  disposePatDoc(doc);
}
BENCHMARK(BM_ReadPatDoc200)->Unit(benchmark::kMillisecond);

/* The part of the read that derives the graded outlines (every pattern's outline copied,
   graded and its curves fitted again for each size but the base): the chains of the document
   read are built again, as the read builds them, so that the read less this is the parsing. */
void BM_GradeReadPatDoc200(benchmark::State &state) {
  gQuietAlerts = 1;
  PatDoc **doc = makeDoc();
  std::vector<unsigned char> file = writeBytes();
  PatDoc **into = newPatDoc();
  gCurPatDoc = into;
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, file.data(), (long)file.size());
  if (!readPatDoc(ref)) state.SkipWithError("the document did not read");
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  for (auto _ : state) {
    /* Freeing the chains is not building them (the read starts with none). */
    state.PauseTiming();
    for (PatRec **p = (*into)->firstPat; p; p = (*p)->next) {
      disposeGradedBoundList((*p)->gradedBounds);
      (*p)->gradedBounds = nullptr;
    }
    state.ResumeTiming();
    for (PatRec **p = (*into)->firstPat; p; p = (*p)->next)
      benchmark::DoNotOptimize(buildGradedBounds(p));
  }
  disposePatDoc(into);
  gCurPatDoc = doc;
  disposePatDoc(doc);
}
BENCHMARK(BM_GradeReadPatDoc200)->Unit(benchmark::kMillisecond);

/* The same bytes copied once, for scale. */
void BM_CopyPatDocBytes200(benchmark::State &state) {
  gQuietAlerts = 1;
  PatDoc **doc = makeDoc();
  std::vector<unsigned char> file = writeBytes();
  std::vector<unsigned char> copy(file.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), file.data(), file.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)(file.size() * (size_t)state.iterations()));
  disposePatDoc(doc);
}
BENCHMARK(BM_CopyPatDocBytes200)->Unit(benchmark::kMicrosecond);

}  // namespace
