/*
 * overlap_bench.cpp: the selection overlap check of one selected piece among 200 placed pieces
 * of 300 vertices with spacing buffers, packed so that the selected piece's box meets several
 * neighbours' while no outline overlaps.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/bound.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"

namespace {

/* A 300-vertex ellipse of radii rx + grow, ry + grow round (rx, ry). */
VertexRec *ellipseRing(double rx, double ry, double grow) {
  const int n = 300;
  std::vector<DPoint> pts;
  for (int k = 0; k < n; k++) {
    const double a = 2 * M_PI * k / n;
    pts.push_back(makeDPt(rx + (rx + grow) * cos(a), ry + (ry + grow) * sin(a)));
  }
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  VertexRec *ring = makeBoundFromPts(nullptr, n, h);
  DisposeHandle(h);
  return ring;
}

/* A current marker with n placed copies of a 300-vertex ellipse piece with a one-unit buffer,
   in columns of 10 laid dx and dy apart, none selected. */
struct EllipseMarker {
  EllipseMarker(int n, double dx, double dy) {
    saved = gCurMarker;
    doc = newMarkerDoc();
    gCurMarker = doc;
    appendMGarment(nullptr, doc);
    MGarmentRec **g = (*doc)->garments;
    pat = (PatRec **)NewHandleClear((Size)sizeof(PatRec));
    VertexRec *ring = ellipseRing(30, 20, 0), *buffered = ellipseRing(30, 20, 1);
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
  ~EllipseMarker() {
    gCurMarker = saved;
    disposeMarkerDoc(doc);
    DisposeHandle((Handle)pat);
  }
  MrkDoc **saved, **doc;
  PatRec **pat;
  std::vector<PatInstance **> pieces;
};

void BM_CheckSelectionOverlap(benchmark::State &state) {
  // 20 columns of 10 rows; the ellipses' boxes overlap their neighbours' by a little, the
  // ellipses themselves do not.
  EllipseMarker m(200, 61.0, 41.0);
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


}  // namespace
