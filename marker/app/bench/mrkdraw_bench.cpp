// One full redraw of the marker pane, base layer and overlay, of a marker of 200 placed pieces
// with 120-point outlines, into a 1600 x 1000 world at a zoom showing the whole fabric: filled,
// translucent and outline forms, with labels and grain lines as a new marker shows them.
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "marker/app/draw/mrkcolors.h"
#include "marker/app/draw/mrkdraw.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/placed.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "services/util/environment.h"
#include "services/util/program.h"

namespace {

// The scene is built once, outside the timed loop: rings become outlines, outlines become garment
// entries, entries are taken from stock and placed, and only then does the loop draw into an
// offscreen world. The two draw calls take no arguments, so the current marker, the view scale and
// the current port must be set before them.
constexpr int kPieces = 200, kPoints = 120;
constexpr short kW = 1600, kH = 1000;

// The factor on the cosine stays between 0.7 and 1, so no coordinate falls below zero; with rx 60
// and ry 40 the ring fits a box of 120 by 80.
VertexRec *roundRing(double rx, double ry) {
  std::vector<DPoint> pts;
  for (int i = 0; i < kPoints; i++) {
    const double t = 2 * M_PI * i / kPoints;
    pts.push_back({rx + rx * cos(t) * (0.85 + 0.15 * cos(5 * t)), ry + ry * sin(t)});
  }
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  VertexRec *ring = makeBoundFromPts(nullptr, (long)pts.size(), h);
  DisposeHandle(h);
  return ring;
}

// Rect takes top, left, bottom, right, hence the height before the width.
void originZero(void) {
  SetOrigin(0, 0);
  Rect r = {0, 0, kH, kW};
  ClipRect(&r);
}

void fullMarkerRedraw(benchmark::State &state) {
  gProgram = kProgramMarker;
  gColorOn = 1;
  initMarkerColors();
  gMrkDrawHooks.setOriginFromScroll = originZero;
  MrkDoc **doc = newMarkerDoc();
  gCurMarker = doc;
  appendMGarment(nullptr, doc);
  MGarmentRec **garment = (*doc)->garments;
  PatRec **pat = (PatRec **)NewHandleClear((Size)sizeof(PatRec));
  /* 20 piece kinds in 10 sizes, 200 pieces on a fabric of 4000 by 1000 model units. */
  (*garment)->pieceCount = 20;
  for (int s = 0; s < 10; s++) (*garment)->sizeQty[s] = 1;
  std::vector<MPieceRec **> entries;
  for (int p = 0; p < 20; p++) {
    VertexRec *ring = roundRing(60 + p % 5 * 10, 40 + p % 3 * 10);
    for (int s = 0; s < 10; s++) {
      PieceOutlineRec **rec = makePieceOutline(pat, ring, nullptr, nullptr, 0);
      if (makePieceEntry(rec, garment, 1, 0, 0, s, p, 0, doc) && (*garment)->entries[p][s])
        entries.push_back((*garment)->entries[p][s]);
    }
    // Ten outlines are made from the one ring, so it can go only after the inner loop has ended.
    disposeBound(ring);
  }
  if (entries.empty()) {
    state.SkipWithError("no piece entries");
    return;
  }
  // Twenty columns and ten rows: the last piece, i = 199, goes to x = 20 + 19 * 195 = 3725 and y =
  // 20 + 9 * 97 = 893.
  for (int i = 0; i < kPieces; i++) {
    int32_t code = 0;
    MPieceRec **e = entries[(size_t)i % entries.size()];
    takePieceFromStock(e, &code);
    PatInstance **inst = newPatInstance(e, 20 + (i % 20) * 195.0, 20 + (i / 20) * 97.0, code, 1, doc);
    // Multiples of 17 keep the flag as newPatInstance left it, at most 12 pieces (0 to 187).
    if (inst && i % 17) (*inst)->flags &= (uint8_t)~kInstSelected;
  }
  MrkOptionRec *o = *(*doc)->options;
  o->fabricRect = {0, 0, 4000, 1000};
  o->paneRect = {0, 0, kW, kH};
  o->markerLength = 3950;
  o->flags = (uint32_t)state.range(0) | kMrkShowGrain | kMrkShowNumbers;
  (*(*(*doc)->patDoc)->state)->scale = 0.4;
  // At 0.4 the 4000 units of fabric length take exactly the 1600 pixels of the world's width.
  gMarkerViewScale = 0.4;
  markAllOutlines(doc);
  Rect bounds = {0, 0, kH, kW};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != 0) {
    state.SkipWithError("no world");
    return;
  }
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld((CGrafPtr)world, nullptr);
  gMrkPiecesDrawn = 0;
  for (auto _ : state) {
    drawMarkerBase();
    drawMarkerOverlay();
  }
  // The counter was zeroed just before the loop, so the quotient is the pieces drawn per redraw.
  state.counters["pieces"] = (double)gMrkPiecesDrawn / (double)state.iterations();
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  gCurMarker = nullptr;
  disposeMarkerDoc(doc);
  DisposeHandle((Handle)pat);
}

}  // namespace

BENCHMARK(fullMarkerRedraw)
    ->ArgName("options")
    ->Arg(kMrkShowFilled)
    ->Arg(kMrkShowFilled | kMrkShowTranslucent)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
