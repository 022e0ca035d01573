/*
 * plot_bench.cpp: the plot geometry of a 200-piece marker, one panel per call: every placed
 * piece's notched outline, its internal lines, grain line and drill holes mapped and clipped
 * through a driver that writes nothing.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/bound.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/plotmarks.h"
#include "marker/model/plotnotches.h"
#include "marker/model/plotpanels.h"
#include "marker/model/plotsettings.h"
#include "output/plot/plotdriver.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "platform/toolbox/memory.h"

namespace {

// These three stand in for the plot driver's move, line and circle hooks, so a timed pass pays for
// the geometry and the calls but for no output.
void nullMove(int32_t, int32_t) {}
void nullLine(int32_t, int32_t) {}
void nullCircle(int32_t, int32_t, double) {}

/* A 120-point outline round an ellipse of 100 x 80 units with a default-kind notch at every
   fifteenth point (shaped as V notches by the configuration), two internal lines and four
   drill holes. */
PieceOutlineRec **pieceOutline(PatRec **pat) {
  const int n = 120;
  std::vector<DPoint> pts;
  for (int k = 0; k < n; k++) {
    const double a = 2 * M_PI * k / n;
    // Centre (50, 40) with radii 50 and 40: the outline fills 0 to 100 by 0 to 80, which leaves a
    // gap of 10 each way at the 110 by 90 pitch used for placing.
    pts.push_back(makeDPt(50 + 50 * std::cos(a), 40 + 40 * std::sin(a)));
  }
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  std::memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  VertexRec *ring = makeBoundFromPts(nullptr, n, h);
  DisposeHandle(h);
  PieceOutlineRec **o = makePieceOutline(pat, ring, nullptr, nullptr, 0);
  disposeBound(ring);
  if (!o) return nullptr;
  PiecePolyRec *poly = (*o)->main;
  std::vector<int32_t> at;
  // With a count of 120 this takes points 0, 15, ... 105, eight entries; the closing point at
  // index 120 makes nine.
  for (int32_t i = 0; i < poly->count; i += 15) at.push_back(i);
  at.push_back(poly->count);  /* point 0's entry again for the closing point */
  poly->notchCount = (int32_t)at.size();
  // Tips, kinds and widths run parallel to the notch marks: entry g belongs to the g-th marked
  // point in ascending order, so all three need notchCount entries. The cleared kinds and widths
  // stay zero.
  poly->notchTips = NewHandle((Size)(at.size() * sizeof(DPoint)));
  poly->notchKinds = (int32_t *)NewPtrClear((Size)(at.size() * sizeof(int32_t)));
  poly->notchWidths = (double *)NewPtrClear((Size)(at.size() * sizeof(double)));
  for (size_t g = 0; g < at.size(); g++) {
    DPoint p = polyPoints(poly)[at[g]];
    polyMarks(poly)[at[g]] |= kPolyMarkNotch;
    // The tip lies a twentieth of the way from the outline point to the centre: (100, 40) gives
    // (97.5, 40).
    polyNotchTips(poly)[g] = DPoint{p.x + (50 - p.x) * 0.05, p.y + (40 - p.y) * 0.05};
  }
  for (double y : {30.0, 50.0}) {
    // The count is of segments, so a polygon of count 1 holds two points, indices 0 and 1.
    PiecePolyRec *line = newPiecePoly(1);
    polyPoints(line)[0] = DPoint{20, y};
    polyPoints(line)[1] = DPoint{80, y};
    pushOutlineLink(&(*o)->innerLinks, line, 0, 0);
  }
  InnerPointRec holes[4] = {{1, {30, 30}, {0, 0}}, {1, {70, 30}, {0, 0}},
                            {2, {30, 50}, {0, 0}}, {1, {70, 50}, {0, 0}}};
  (*o)->innerCount = 4;
  (*o)->innerPoints = NewHandle(sizeof holes);
  std::memcpy(*(*o)->innerPoints, holes, sizeof holes);
  (*o)->grain[0] = DPoint{50, 10};
  (*o)->grain[1] = DPoint{50, 70};
  (*o)->grain[2] = DPoint{47, 65};
  return o;
}

// Each iteration plots one panel, so the reported time is an average over the panels visited.
void BM_MarkerPlotGeometry(benchmark::State &state) {
  MrkDoc **doc = newMarkerDoc();
  MrkDoc **savedMarker = gCurMarker;
  gCurMarker = doc;
  appendMGarment(nullptr, doc);
  MGarmentRec **garment = (*doc)->garments;
  PatRec **pat = (PatRec **)NewHandleClear((Size)sizeof(PatRec));
  (*garment)->sizeQty[0] = 200;
  (*garment)->pieceCount = 1;
  PieceOutlineRec **o = pieceOutline(pat);
  if (!o || makePieceEntry(o, garment, 1, 0, 0, 0, 0, 0, doc) != 1) {
    state.SkipWithError("no outline");
    return;
  }
  MPieceRec **e = (*garment)->entries[0][0];
  std::vector<PatInstance **> placed;
  // Rows of 20: k = 45 lands in column 5, row 2, at (550, 180).
  for (int k = 0; k < 200; k++)
    placed.push_back(newPatInstance(e, (k % 20) * 110.0, (k / 20) * 90.0, 0, 1, doc));
  // One pitch beyond the last column and row, 2200 by 900, so every outline lies within the
  // plotted area.
  const double maxX = 20 * 110.0, maxY = 10 * 90.0;

  PlotConfig **config = (PlotConfig **)NewHandleClear(sizeof(PlotConfig));
  initPlotConfig(nullptr, config);
  (*config)->plotLength = 100;
  (*config)->plotWidth = 90;
  (*config)->scaleX = (*config)->scaleY = 1;
  (*config)->deviceType = 7;
  (*config)->choiceA = 2;
  (*config)->choiceB = 1;
  (*config)->distanceB = 0.4;
  PlotConfig **savedConfig = gCurPlotConfig;
  gCurPlotConfig = config;
  gPlotMoveTo = nullMove;
  gPlotLineTo = nullLine;
  gPlotCircle = nullCircle;
  layoutPlotPages(0, 0, maxX, maxY, false);
  for (auto _ : state) {
    // A reference, not a copy: the origin x0, y0 must be that of the current panel after each
    // advance below.
    const PlotPanelState &s = gPlotPanel;
    startPlotPage();
    for (PatInstance **p : placed) {
      DPoint offset{(*p)->position.x - s.x0, (*p)->position.y - s.y0};
      PieceOutlineRec **po = (*p)->outline;
      // The shapes are built only for an outline that has notches; if there are none or the build
      // fails, the plain polygon is plotted instead.
      if (outlineHasPlotNotches(po) && buildOutlineNotchShapes(po)) plotNotchedOutline(po, offset);
      else plotPlainPoly(outlineOutputPoly(po), offset);
      plotInternalRings(po, offset, 1);
      plotThreePointMark(po, offset);
      plotPieceSymbols(po, offset);
    }
    // A nonzero result lays the pages out afresh, so any number of iterations can run.
    if (s.nextPanel(0, 0, maxX, maxY)) layoutPlotPages(0, 0, maxX, maxY, false);
  }
  state.counters["panels"] = gPlotPanel.pageCount;
  // The notch shapes are released here, outside the timed loop, while the benchmark's marker and
  // configuration are still current.
  freeAllNotchShapes();
  gNotchShapesBuilt = 0;
  // The globals get their saved values back before the records they pointed to are disposed, so
  // neither is left pointing at freed memory.
  gCurPlotConfig = savedConfig;
  disposePlotConfig(config);
  gCurMarker = savedMarker;
  disposeMarkerDoc(doc);
  DisposeHandle((Handle)pat);
}
BENCHMARK(BM_MarkerPlotGeometry)->Unit(benchmark::kMillisecond);

}  // namespace
