/*
 * plotsettings.cpp: the plot writer's settings with their normal values (see plotsettings.h).
 */
#include "marker/model/plotsettings.h"

#include "marker/model/piecepoly.h"
#include "marker/model/plotpanels.h"
#include "patmodel/plotconfig.h"

// Holds the run settings that the panel layout and strokes read, along with the plain polygon
// stroke used through a replaceable hook.
uint8_t gMrkOutputMode = kMrkOutputFile;
double gSplitBand = 0;
DPoint gPlotPanelShift = {0, 0};
double gPlotScaleFactor = 1.0;
int32_t gFirstPlotPage = 1;
int32_t gLastPlotPage = 32767;
StripModeState gStripMode = {0, 0, 100.0, 500.0};
double gPlotEndLength = 0;
uint8_t gPlotFixedLength = 0;

namespace {
// Filled by position, so a field added to MrkPlotSwitches needs its value at the same place here.
const MrkPlotSwitches kNormalSwitches = {1, kDefNotchWidth, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,
                                         nullptr, 0, 0, 0};
}

MrkPlotSwitches gMrkPlotSwitches = kNormalSwitches;

// Leaves the panel state and the plotPlainPoly hook untouched.
void resetMarkerPlotSettings(void) {
  gMrkOutputMode = kMrkOutputFile;
  gSplitBand = 0;
  gPlotPanelShift = DPoint{0, 0};
  gPlotScaleFactor = 1.0;
  gFirstPlotPage = 1;
  gLastPlotPage = 32767;
  gStripMode = StripModeState{0, 0, 100.0, 500.0};
  gPlotEndLength = 0;
  gPlotFixedLength = 0;
  gMrkPlotSwitches = kNormalSwitches;
}

void strokePlainPoly(const PiecePolyRec *poly, DPoint offset) {
  const DPoint *pts = poly ? polyPoints(poly) : nullptr;
  if (!pts) return;
  // The bound is inclusive, so the polygon has to hold count + 1 points: a count of 4 gives one
  // move and four draws.
  for (int32_t i = 0; i <= poly->count; i++) {
    LongPt d;
    markerToPlotPt(pts[i], offset, &d);
    plotClippedSegment(d.x, d.y, i ? 1 : 0);
  }
}

void (*plotPlainPoly)(const PiecePolyRec *poly, DPoint offset) = strokePlainPoly;
