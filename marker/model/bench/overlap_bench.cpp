/*
 * overlap_bench.cpp: the selection overlap check of one selected piece among 200 placed pieces
 * of 300 vertices with spacing buffers, packed so that the selected piece's box meets several
 * neighbours' while no outline overlaps; and the union outline of ten selected 300-vertex
 * pieces stacked in a column, each rebuilt from its pattern with the union's temporary buffers.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/bound.h"
#include "marker/model/clipoutline.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/refresh.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"

namespace {

VertexRec *ringOf(const std::vector<DPoint> &pts) {
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  VertexRec *ring = makeBoundFromPts(nullptr, (long)pts.size(), h);
  DisposeHandle(h);
  return ring;
}

/* A 300-vertex ellipse of radii 30 + grow, 20 + grow round (30, 20). */
VertexRec *ellipseRing(double grow) {
  const int n = 300;
  std::vector<DPoint> pts;
  for (int k = 0; k < n; k++) {
    const double a = 2 * M_PI * k / n;
    pts.push_back(makeDPt(30 + (30 + grow) * cos(a), 20 + (20 + grow) * sin(a)));
  }
  return ringOf(pts);
}

/* A 300-vertex panel 60 x 40 grown by grow: straight top and bottom edges, left and right
   sides bulging out by 8 in curves of 148 inner points each. */
VertexRec *panelRing(double grow) {
  const int inner = 148;
  std::vector<DPoint> pts{makeDPt(-grow, -grow), makeDPt(60 + grow, -grow)};
  for (int k = 1; k <= inner; k++) {
    const double t = (double)k / (inner + 1);
    pts.push_back(makeDPt(60 + grow + 8 * sin(M_PI * t), -grow + (40 + 2 * grow) * t));
  }
  pts.push_back(makeDPt(60 + grow, 40 + grow));
  pts.push_back(makeDPt(-grow, 40 + grow));
  for (int k = 1; k <= inner; k++) {
    const double t = (double)k / (inner + 1);
    pts.push_back(makeDPt(-grow - 8 * sin(M_PI * t), 40 + grow - (40 + 2 * grow) * t));
  }
  return ringOf(pts);
}

/* A current marker with n placed copies of a piece with a one-unit buffer, in columns of 10
   laid dx and dy apart, none selected. The piece's pattern, of the same shape, lives in a
   pattern document of its own, so that its outline can be rebuilt. */
struct PieceMarker {
  PieceMarker(VertexRec *(*shape)(double grow), int n, double dx, double dy) {
    saved = gCurMarker;
    savedPatDoc = gCurPatDoc;
    patDoc = gCurPatDoc = newPatDoc();
    doc = newMarkerDoc();
    gCurMarker = doc;
    appendMGarment(nullptr, doc);
    MGarmentRec **g = (*doc)->garments;
    PatRec **pat = patDoc ? newPat() : nullptr;
    if (!pat || addPatWithBound(patDoc, pat, shape(0), 0) != 1) return;
    (*g)->piecePats[0] = pat;
    (*g)->pieceFlags[0] |= kBufferBySides;
    VertexRec *ring = shape(0), *buffered = shape(1);
    PieceOutlineRec **rec = makePieceOutline(pat, ring, buffered, nullptr, 0);
    disposeBound(ring);
    disposeBound(buffered);
    (*g)->sizeQty[0] = n;
    (*g)->pieceCount = 1;
    (*g)->bundleCount = n;
    (*g)->bundleReversed[0] = (int32_t *)NewPtrClear((Size)(n * sizeof(int32_t)));
    if (!rec || makePieceEntry(rec, g, 1, 0, 0, 0, 0, 0, doc) != 1) return;
    MPieceRec **e = (*g)->entries[0][0];
    for (int k = 0; k < n; k++) {
      int32_t code = 0;
      takePieceFromStock(e, &code);
      PatInstance **p = newPatInstance(e, (k / 10) * dx, (k % 10) * dy, code, 1, doc);
      (*p)->flags &= (uint8_t)~kInstSelected;
      pieces.push_back(p);
    }
  }
  ~PieceMarker() {
    gCurMarker = saved;
    disposeMarkerDoc(doc);
    if (patDoc) disposePatDoc(patDoc);
    gCurPatDoc = savedPatDoc;
  }
  MrkDoc **saved, **doc;
  PatDoc **savedPatDoc, **patDoc;
  std::vector<PatInstance **> pieces;
};

void BM_CheckSelectionOverlap(benchmark::State &state) {
  // 20 columns of 10 rows; the ellipses' boxes overlap their neighbours' by a little, the
  // ellipses themselves do not.
  PieceMarker m(ellipseRing, 200, 61.0, 41.0);
  if (m.pieces.size() != 200) {
    state.SkipWithError("fixture");
    return;
  }
  PatInstance **selected = m.pieces[105];
  (*selected)->flags |= kInstSelected;
  for (auto _ : state) {
    checkSelectionOverlap();
    benchmark::DoNotOptimize((*selected)->flags);
  }
  if ((*selected)->flags & kInstOverlaps) state.SkipWithError("the fixture overlaps");
}
BENCHMARK(BM_CheckSelectionOverlap)->Unit(benchmark::kMicrosecond);

void BM_SelectionUnion(benchmark::State &state) {
  // One column of ten panels, each abutting the next along its top and bottom edge; the
  // union's temporary buffers make them one outline.
  PieceMarker m(panelRing, 10, 100.0, 40.0);
  if (m.pieces.size() != 10) {
    state.SkipWithError("fixture");
    return;
  }
  for (PatInstance **p : m.pieces) (*p)->flags |= kInstSelected;
  int32_t count = 0;
  for (auto _ : state) {
    Handle h = selectionUnionOutline(&count);
    if (!h) {
      state.SkipWithError("no single union outline");
      break;
    }
    benchmark::DoNotOptimize(**h);
    DisposeHandle(h);
  }
  state.counters["vertices"] = count;
}
BENCHMARK(BM_SelectionUnion)->Unit(benchmark::kMillisecond);

}  // namespace
