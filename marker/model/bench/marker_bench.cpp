/*
 * marker_bench.cpp: the piece polygon of a large splined outline, the outline record of such a
 * piece with a spacing buffer, that record mirrored and folded, one ray probe against a large
 * polygon, point and rectangle queries over 2,000 placed pieces, and filling a marker from a
 * garment of 20 such pieces in 12 sizes with spacing buffers.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/outlinexform.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/pieceoutline.h"
#include "patmodel/pattern.h"
#include "marker/model/rayprobe.h"
#include "marker/model/mgarment.h"
#include "marker/model/refresh.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/sizelists.h"
#include "storage/files/progress.h"
#include "platform/toolbox/memory.h"

#include "marker/model/bench/refreshbench.h"

namespace {

void BM_PatternToPoly(benchmark::State &state) {
  VertexRec *ring = bigRing();
  if (!ring) {
    state.SkipWithError("ring");
    return;
  }
  long points = 0;
  for (auto _ : state) {
    PiecePolyRec *p = patternToPoly(ring, ring->pos.x, ring->pos.y, 0);
    benchmark::DoNotOptimize(p);
    points = p ? p->count : -1;
    freePiecePoly(p);
  }
  state.counters["points"] = (double)points;
  disposeBound(ring);
}
BENCHMARK(BM_PatternToPoly)->Unit(benchmark::kMicrosecond);

/* The whole record: both polygons, bump information, region, grain line, label search, and
   two linked patterns (a rectangle and a picture frame) as inner polygons. */
void BM_MakePieceOutline(benchmark::State &state) {
  VertexRec *ring = bigRing(), *buffered = bigRing(10);
  PatDoc **doc = newPatDoc();
  PatDoc **savedDoc = gCurPatDoc;
  gCurPatDoc = doc;
  PatRec **pat = doc ? newPat() : nullptr;
  bool ok = ring && buffered && pat && addPatWithBound(doc, pat, copyBound(ring, nullptr), 0);
  const std::vector<std::vector<DPoint>> linked = {
      {{600, 800}, {900, 800}, {900, 1100}, {600, 1100}},
      {{1100, 900}, {1300, 900}, {1300, 1050}, {1100, 1050}, {1100, 900}, {1300, 1050},
       {1300, 900}, {1100, 1050}}};
  for (const auto &pts : linked) {
    if (!ok) break;
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    VertexRec *r = makeBoundFromPts(nullptr, (long)pts.size(), h);
    DisposeHandle(h);
    ok = r && addLinkedCopy(pat, r, 1, 0, 0) != nullptr;
  }
  if (!ok) {
    state.SkipWithError("fixture");
    return;
  }
  for (auto _ : state) {
    PieceOutlineRec **rec = makePieceOutline(pat, ring, buffered, nullptr, 0);
    benchmark::DoNotOptimize(rec);
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
  }
  gCurPatDoc = savedDoc;
  disposePatDoc(doc);
  disposeBound(ring);
  disposeBound(buffered);
}
BENCHMARK(BM_MakePieceOutline)->Unit(benchmark::kMicrosecond);

/* The record of the 300-vertex outline with 20 inner points inside it. */
PieceOutlineRec **benchRecord(PatRec ***patOut) {
  VertexRec *ring = bigRing();
  PatRec **pat = (PatRec **)NewHandleClear((Size)sizeof(PatRec));
  PieceOutlineRec **rec = ring && pat ? makePieceOutline(pat, ring, nullptr, nullptr, 0) : nullptr;
  disposeBound(ring);
  *patOut = pat;
  if (!rec) return nullptr;
  const int32_t n = 20;
  Handle inner = NewHandleClear((Size)n * (Size)sizeof(InnerPointRec));
  for (int32_t i = 0; i < n; i++)
    ((InnerPointRec *)*inner)[i] = {1, makeDPt(-400 + 40.0 * i, 100 + 10.0 * (i % 5)), {0, 0}};
  (*rec)->innerPoints = inner;
  (*rec)->innerCount = n;
  return rec;
}

void disposeBenchRecord(PieceOutlineRec **rec, PatRec **pat) {
  freeOutlineData(rec);
  DisposeHandle((Handle)rec);
  DisposeHandle((Handle)pat);
}

void BM_MirrorOutline(benchmark::State &state) {
  PatRec **pat = nullptr;
  PieceOutlineRec **rec = benchRecord(&pat);
  if (!rec) {
    state.SkipWithError("fixture");
    return;
  }
  for (auto _ : state) {
    PieceOutlineRec **m = mirrorPieceOutline(rec, 1);
    benchmark::DoNotOptimize(m);
    freeOutlineData(m);
    DisposeHandle((Handle)m);
  }
  state.counters["points"] = (double)(*rec)->main->count;
  disposeBenchRecord(rec, pat);
}
BENCHMARK(BM_MirrorOutline)->Unit(benchmark::kMicrosecond);

void BM_FoldOutline(benchmark::State &state) {
  PatRec **pat = nullptr;
  PieceOutlineRec **rec = benchRecord(&pat);
  if (!rec) {
    state.SkipWithError("fixture");
    return;
  }
  for (auto _ : state) {
    PieceOutlineRec **a = nullptr;
    PieceOutlineRec **b = makeFoldedPoly(rec, &a, 0, 0, 5, 0, 0);
    benchmark::DoNotOptimize(b);
    for (PieceOutlineRec **r : {a, b}) {
      freeOutlineData(r);
      DisposeHandle((Handle)r);
    }
  }
  disposeBenchRecord(rec, pat);
}
BENCHMARK(BM_FoldOutline)->Unit(benchmark::kMicrosecond);

void BM_RayProbe(benchmark::State &state) {
  const int n = 2000;
  std::vector<DPoint> pts(n + 1);
  for (int k = 0; k < n; k++) {
    const double a = 2 * M_PI * k / n, r = 500 + 40 * sin(17 * a);
    pts[k + 1] = makeDPt(r * cos(a), r * sin(a));
  }
  pts[0] = pts[n];
  std::vector<uint32_t> flags(n + 1, 0);
  DPoint hit;
  bool side;
  for (auto _ : state) {
    bool found = rayEntryRight(makeDPt(-900, 3.7), 1, n, pts.data(), 0xFFFF, flags.data(), &hit,
                               &side);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_RayProbe)->Unit(benchmark::kMicrosecond);

/* A marker of 2,000 placed pieces, 60 by 40 boxes on a 40-row strip, in the sorted lists. The
   queries below step along the marker, 29 places in turn; "found" is the pieces each gives.
   Every run builds the marker anew from the blocks the run before it freed, and glibc hands
   small blocks back last freed first: in some runs the nodes of a list lie in address order,
   in others scattered, and the runs fall into two groups by that layout alone (with
   GLIBC_TUNABLES=glibc.malloc.mxfast=0 they fall into one). */
struct PlacedMarker {
  PlacedMarker() {
    doc = newMarkerDoc();
    for (int k = 0; k < 2000; k++) {
      PatInstance **p = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
      const int32_t l = (k / 40) * 55 + (k % 3) * 7, t = (k % 40) * 38;
      (*p)->left = l;
      (*p)->right = l + 60;
      (*p)->top = t;
      (*p)->bottom = t + 40;
      for (int order : {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom}) {
        MrkListNode ***head = placedListHead(order, doc);
        *head = insertSorted(order, newMrkListNode((Handle)p), *head);
      }
    }
  }
  ~PlacedMarker() {
    for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) DisposeHandle((*n)->item);
    for (int order : {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom}) {
      MrkListNode ***head = placedListHead(order, doc);
      disposeMrkList(*head);
      *head = nullptr;
    }
    disposeMarkerDoc(doc);
  }
  MrkDoc **doc;
};

void BM_PlacedPointQuery(benchmark::State &state) {
  PlacedMarker m;
  double x = 0;
  long found = 0;
  for (auto _ : state) {
    x = x > 2700 ? 3.5 : x + 97.3;
    int dir;
    MrkCursor c;
    for (PatInstance **p = firstPatInstanceAtPoint(m.doc, x, 777.7, &dir, &c); p;
         p = nextPatInstanceAtPoint(m.doc, x, 777.7, dir, &c))
      found++;
  }
  benchmark::DoNotOptimize(found);
  state.counters["found"] = benchmark::Counter((double)found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlacedPointQuery)->Unit(benchmark::kMicrosecond);

void BM_PlacedRectQuery(benchmark::State &state) {
  PlacedMarker m;
  double x = 0;
  long found = 0;
  for (auto _ : state) {
    x = x > 2700 ? 3.5 : x + 97.3;
    int dir;
    MrkCursor c;
    for (PatInstance **p = firstPatInstanceInRect(m.doc, x, 500, x + 80, 560, &dir, &c); p;
         p = nextPatInstanceInRect(m.doc, x, 500, x + 80, 560, dir, &c))
      found++;
  }
  benchmark::DoNotOptimize(found);
  state.counters["found"] = benchmark::Counter((double)found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlacedRectQuery)->Unit(benchmark::kMicrosecond);

/* 20 patterns of 300 vertices (argument 1: every tenth edge a wavy spline), every tenth vertex
   graded, over 12 sizes, each piece with a 5-unit buffer all round, the buffer made by the
   model's own default (the marker program's builder is measured in marker/files/bench). */
void BM_RefreshMarkerPieces(benchmark::State &state) { runRefreshBench(state); }
BENCHMARK(BM_RefreshMarkerPieces)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
