/*
 * bump_bench.cpp: one bump of a selected 300-vertex piece among 200 placed pieces with spacing
 * buffers, in each direction and with each outline choice.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/bound.h"
#include "marker/model/bump.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/placed.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"

namespace {

/* A closed ring of n corners round (r + 5, r + 5): radius r, every other corner pulled in by
   dent (a concave star), grown by grow. */
VertexRec *starRing(int n, double r, double dent, double grow) {
  std::vector<DPoint> pts;
  for (int k = 0; k < n; k++) {
    const double a = 2 * M_PI * k / n, rk = (k % 2 ? r - dent : r) + grow;
    pts.push_back(makeDPt(r + 5 + rk * cos(a), r + 5 + rk * sin(a)));
  }
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  VertexRec *ring = makeBoundFromPts(nullptr, n, h);
  DisposeHandle(h);
  return ring;
}

struct BumpBenchMarker {
  MrkDoc **doc = nullptr, **saved = nullptr;
  MGarmentRec **garment = nullptr;
  PatRec **pat = nullptr;
  PatInstance **selected = nullptr;

  MPieceRec **entry(int32_t p, int n, double r, int32_t qty) {
    (*garment)->sizeQty[0] = qty;
    if ((*garment)->pieceCount <= p) (*garment)->pieceCount = p + 1;
    VertexRec *ring = starRing(n, r, r / 5, 0), *buffer = starRing(n, r, r / 5, 2);
    PieceOutlineRec **rec = makePieceOutline(pat, ring, buffer, nullptr, 0);
    disposeBound(ring);
    disposeBound(buffer);
    if (!rec || makePieceEntry(rec, garment, 1, 0, 0, 0, p, 0, doc) != 1) return nullptr;
    return (*garment)->entries[p][0];
  }
  PatInstance **put(MPieceRec **e, double x, double y) {
    int32_t code = 0;
    takePieceFromStock(e, &code);
    PatInstance **p = newPatInstance(e, x, y, code, 1, doc);
    if (p) (*p)->flags &= (uint8_t)~kInstSelected;
    return p;
  }
  bool build() {
    saved = gCurMarker;
    doc = newMarkerDoc();
    gCurMarker = doc;
    appendMGarment(nullptr, doc);
    garment = (*doc)->garments;
    pat = (PatRec **)NewHandleClear((Size)sizeof(PatRec));
    (*garment)->bundleCount = 1;
    (*garment)->bundleReversed[0] = (int32_t *)NewPtrClear((Size)sizeof(int32_t));
    MPieceRec **small = entry(0, 40, 20, 200), **big = entry(1, 300, 60, 1);
    if (!small || !big) return false;
    /* 20 columns of 10 pieces, 60 units apart; the big piece in a gap in the middle. */
    for (int c = 0; c < 20; c++)
      for (int r = 0; r < 10; r++)
        if ((c < 9 || c > 11 || r < 3 || r > 5) && !put(small, 60.0 * c, 60.0 * r)) return false;
    selected = put(big, 9 * 60.0 + 5, 3 * 60.0 + 5);
    if (!selected) return false;
    (*selected)->flags |= kInstSelected;
    MrkOptionRec *o = *(*doc)->options;
    o->fabricRect = {0, 0, 1300, 650};
    o->markerLength = 1300;
    return true;
  }
  ~BumpBenchMarker() {
    gCurMarker = saved;
    if (doc) disposeMarkerDoc(doc);
    DisposeHandle((Handle)pat);
  }
};

void BM_BumpSelection(benchmark::State &state) {
  BumpBenchMarker m;
  if (!m.build()) {
    state.SkipWithError("the marker could not be built");
    return;
  }
  const int dir = (int)state.range(0);
  (*(*m.doc)->options)->showFlag = (uint8_t)state.range(1);
  for (auto _ : state) {
    DPoint move;
    int overlapping = 0;
    benchmark::DoNotOptimize(bumpSelectionDir(dir, &move, &overlapping));
    benchmark::DoNotOptimize(move);
  }
}
/* Arguments: the direction, and the outline choice (1 that of a new marker; 0 the mixed choice,
   which tests the overlap of every contact through the polygon clipper). */
BENCHMARK(BM_BumpSelection)
    ->ArgsProduct({{1, 2, 4, 8}, {1, 0, 2}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
