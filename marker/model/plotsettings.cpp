/*
 * plotsettings.cpp: the plot writer's settings with their normal values (see plotsettings.h).
 */
#include "marker/model/plotsettings.h"

#include "marker/model/piecepoly.h"
#include "marker/model/plotpanels.h"
#include "patmodel/plotconfig.h"

uint8_t gMrkOutputMode = kMrkOutputFile;
double gPlotMarginCm = 0;
DPoint gPlotPanelShift = {0, 0};
double gPlotScaleFactor = 1.0;
int32_t gPlotFirstPage = 1;
int32_t gPlotLastPage = 32767;
PlotTableMode gPlotTableMode = {0, 0, 100.0, 500.0};
double gPlotEndLength = 0;
uint8_t gPlotFixedLength = 0;

namespace {
const MrkPlotSwitches kNormalSwitches = {1, kDefNotchWidth, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,
                                         nullptr, 0, 0, 0};
}

MrkPlotSwitches gMrkPlotSwitches = kNormalSwitches;

void resetMarkerPlotSettings(void) {
  gMrkOutputMode = kMrkOutputFile;
  gPlotMarginCm = 0;
  gPlotPanelShift = DPoint{0, 0};
  gPlotScaleFactor = 1.0;
  gPlotFirstPage = 1;
  gPlotLastPage = 32767;
  gPlotTableMode = PlotTableMode{0, 0, 100.0, 500.0};
  gPlotEndLength = 0;
  gPlotFixedLength = 0;
  gMrkPlotSwitches = kNormalSwitches;
}

void strokePlainPoly(const PiecePolyRec *poly, DPoint offset) {
  const DPoint *pts = poly ? polyPoints(poly) : nullptr;
  if (!pts) return;
  for (int32_t i = 0; i <= poly->count; i++) {
    LongPt d;
    markerToPlotPt(pts[i], offset, &d);
    plotStrokeTo(d.x, d.y, i ? 1 : 0);
  }
}

void (*plotPlainPoly)(const PiecePolyRec *poly, DPoint offset) = strokePlainPoly;
