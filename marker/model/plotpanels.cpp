/*
 * plotpanels.cpp: panel layout and stepping, the transforms, the mapping and the clipped stroke
 * (see plotpanels.h).
 */
#include "marker/model/plotpanels.h"

#include <algorithm>
#include <cmath>

#include "marker/model/plotsettings.h"
#include "output/plot/hpgl.h"
#include "output/plot/plotdriver.h"
#include "output/plot/printerdrv.h"
#include "patmodel/plotconfig.h"

// Cuts the region of a plot into page panels, steps through them and turns model points into
// strokes held to the device window. layoutPlotPages fills gPlotPanel and picks the transform and
// stepping functions for the device and direction, so it has to succeed before the others are
// used. On each page startPlotPage comes first, then points pass through markerToPlotPt and on to
// plotClippedSegment. All these steps share the one gPlotPanel, so a new layout replaces that of a
// plot in progress.
PlotPanelState gPlotPanel;
uint8_t gPageRow = kPanelRowOnly;

namespace {

/* Device type 29 draws from a corner 1500 device units inside the sheet and is never clipped. */
constexpr int kShiftedUnclippedType = 29;
constexpr double kType29Shift = 1500.0;

const PlotConfig *config(void) { return gCurPlotConfig ? *gCurPlotConfig : nullptr; }
int deviceType(void) {
  const PlotConfig *c = config();
  return c ? c->deviceType : 0;
}
bool toPrinter(void) { return gMrkOutputMode == kMrkOutputPrinter; }

// Falls back to 72 when no resolution is set and caps it at 360, so a 600 dpi printer is laid out
// at 360. Layout, margins and printable size all take the value from here and so stay in
// agreement.
int32_t printerDpi(void) {
  int32_t dpi = gPrinterDPI > 0 ? gPrinterDPI : 72;
  return dpi > 360 ? 360 : dpi;
}

/* A model coordinate held within the coordinate limit (both signs). */
double limited(double v) {
  // A limit of 0, as before the first layout, means no limiting.
  double lim = gPlotPanel.coordLimit;
  if (lim <= 0) return v;
  if (v > lim) return lim;
  if (v < -lim) return -lim;
  return v;
}

}  // namespace

/* ---------------------------------------------------------------- layout */

bool layoutPlotPages(double minX, double minY, double maxX, double maxY, bool rotated) {
  const PlotConfig *c = config();
  if (!c) return false;
  double W = c->plotWidth, L = c->plotLength, sx = c->scaleX, sy = c->scaleY;
  if (!(W > 0 && L > 0 && sx > 0 && sy > 0 && gPlotScaleFactor > 0)) return false;
  // The layout is built in a copy, so a failed check leaves gPlotPanel as it was. The copy also
  // carries over the stroke state and any field not set below.
  PlotPanelState s = gPlotPanel;
  s.panelLength = rotated ? 5 * L / sy : 5 * L / sx;
  // The extra 0.01 cm keeps a region exactly as wide as the page from spilling into a second row:
  // a 100 cm page at scale 1 gives 500.05 units, so a 500 unit region fits. A larger scale shrinks
  // the panel in model units.
  s.panelWidth = rotated ? (W + 0.01) * 5 / sx : (W + 0.01) * 5 / sy;
  int32_t rw = nint(maxX - minX), rh = nint(maxY - minY);
  int32_t pl = nint(s.panelLength), pw = nint(s.panelWidth);
  if (pl < 1 || pw < 1) return false;
  // Rounds up and gives at least one panel, even for an empty region: 1300 over panels of 600
  // gives 3.
  auto count = [](int32_t extent, int32_t panel) {
    return panel < extent ? (int32_t)std::ceil((double)extent / panel) : 1;
  };
  if (!rotated) {
    s.panelsAlong = count(rw, pl);
    s.panelsAcross = count(rh, pw);
  } else {
    s.panelsAcross = count(rh, pl);
    s.panelsAlong = count(rw, pw);
  }
  // Counted in 64 bits so that neither the product nor the range overflows. Six panels with pages
  // 2 to 3 requested give 2; a reversed range gives 0.
  int64_t pages = (int64_t)s.panelsAcross * s.panelsAlong;
  int64_t range = (int64_t)gLastPlotPage - gFirstPlotPage + 1;
  if (range < pages) pages = range < 0 ? 0 : range;
  s.pageCount = (int32_t)pages;
  // Device units per model unit: 20 for plotters, about 5.67 for a printer at 72 dpi.
  double k = toPrinter() ? (printerDpi() / 2.54) / 5 : 100.0 / 5;
  if (!rotated) {
    s.deviceAlong = nint(k * s.panelLength * sx);
    s.deviceAcross = nint((5 * gSplitBand + s.panelWidth) * k * sy);
  } else {
    s.deviceAlong = nint(k * s.panelLength * sy);
    s.deviceAcross = nint(k * s.panelWidth * sx);
  }
  s.halfAlong = nint(s.deviceAlong / 2.0);
  s.halfAcross = nint(s.deviceAcross / 2.0);
  s.scaleX = sx * k * gPlotScaleFactor;
  s.scaleY = sy * k * gPlotScaleFactor;
  s.coordLimit = 2147483647.0 / std::min(s.scaleX, s.scaleY) - 1.0;
  // With a 2.5 cm band the origin moves 12.5 units in y, the same amount by which deviceAcross is
  // widened for unrotated plots.
  s.origin = gMrkPlotSwitches.noMargin ? DPoint{0, 0} : DPoint{0, 5 * gSplitBand};
  s.x0 = minX;
  s.y0 = minY;
  s.x1 = std::min(maxX, minX + (rotated ? s.panelWidth : s.panelLength));
  s.y1 = std::min(maxY, minY + (rotated ? s.panelLength : s.panelWidth));
  s.unrotated = rotated ? 0 : 1;
  int type = c->deviceType;
  if (toPrinter()) s.transform = rotated ? printerRotatedPlotXform : printerPlotXform;
  else if (isTextCmdDevice(type)) s.transform = textPlotterPlotXform;
  else if (type == 9 || type == 10) s.transform = centredPlotXform;
  else s.transform = generalPlotXform;
  if (!rotated) {
    s.nextPanel = nextPlotPage;
    s.isLastPanel = isLastPlotPage;
    gPageRow = s.panelWidth < maxY - minY ? kPanelRowFirst : kPanelRowOnly;
  } else {
    s.nextPanel = nextPlotPageRotated;
    s.isLastPanel = isLastPlotPageRotated;
    gPageRow = s.panelLength < maxY - minY ? kPanelRowFirst : kPanelRowOnly;
  }
  // Other device types only switch strip mode off; the counter and steps keep their values.
  gStripMode = (type == 26 || type == 27) ? StripModeState{1, 0, 100.0, 500.0}
                                              : StripModeState{0, gStripMode.counter,
                                                              gStripMode.step,
                                                              gStripMode.stepModel};
  if (rotated && toPrinter() && gPrintRec) {
    Rect page = (*gPrintRec)->rPage;
    int32_t dpi = printerDpi();
    s.printableWidth = (double)(page.right - page.left) / dpi * 2.54;
    s.printableHeight = (double)(page.bottom - page.top) / dpi * 2.54;
  }
  gPlotPanel = s;
  /* The shared text placement along a line reads the plot direction; the printer's texts
     take their size from the device units per model unit. */
  gOrientAlongX = s.unrotated;
  if (toPrinter()) gDevPerModel = DPoint{s.scaleX, s.scaleY};
  return true;
}

// With panels of 600, a region from 0 to 1300 gives windows 0-600, 600-1200 and 1200-1300. The
// strict comparison avoids an empty panel when the region ends exactly on an edge. When no panel
// is left, the window stays where it is.
bool nextPlotPage(double minX, double, double maxX, double maxY) {
  PlotPanelState &s = gPlotPanel;
  bool newRow = false;
  if (s.x0 + s.panelLength < maxX) {
    s.x0 += s.panelLength;
  } else if (s.y0 + s.panelWidth < maxY) {
    s.x0 = minX;
    s.y0 += s.panelWidth;
    newRow = true;
  } else {
    return true;
  }
  s.x1 = std::min(s.x0 + s.panelLength, maxX);
  s.y1 = std::min(s.y0 + s.panelWidth, maxY);
  // The row mark changes only on entering a new row, so panels along one row share it.
  if (newRow) gPageRow = s.y1 >= maxY ? kPanelRowLast : kPanelRowMiddle;
  return false;
}

bool nextPlotPageRotated(double, double minY, double maxX, double maxY) {
  PlotPanelState &s = gPlotPanel;
  if (s.y0 + s.panelLength < maxY) {
    s.y0 += s.panelLength;
  } else if (s.x0 + s.panelWidth < maxX) {
    s.x0 += s.panelWidth;
    s.y0 = minY;
  } else {
    return true;
  }
  s.x1 = std::min(s.x0 + s.panelWidth, maxX);
  s.y1 = std::min(s.y0 + s.panelLength, maxY);
  return false;
}

// Negates both step tests of nextPlotPage, so the two agree on where the plot ends; change them
// together.
bool isLastPlotPage(double maxX, double maxY) {
  const PlotPanelState &s = gPlotPanel;
  return s.x0 + s.panelLength >= maxX && s.y0 + s.panelWidth >= maxY;
}

bool isLastPlotPageRotated(double maxX, double maxY) {
  const PlotPanelState &s = gPlotPanel;
  return s.y0 + s.panelLength >= maxY && s.x0 + s.panelWidth >= maxX;
}

bool finishPlotFeed(void) {
  const PlotConfig *c = config();
  if (toPrinter() || !c || c->deviceType != 16) return false;
  // Without a fixed length the current window's length is added, so this has to run while the last
  // panel is still current. An end length of 50 and a window of 100 give 150 / 5 + 3 = 33 cm.
  double length = gPlotEndLength;
  if (!gPlotFixedLength) length += gPlotPanel.x1 - gPlotPanel.x0;
  hpglInputWindow(c->plotWidth, length / 5 + 3.0);
  return true;
}

/* ---------------------------------------------------------------- transforms */

DPoint textPlotterPlotXform(DPoint p) {
  const PlotPanelState &s = gPlotPanel;
  return DPoint{limited(p.x) * s.scaleX, (s.panelWidth - limited(p.y)) * s.scaleY};
}

DPoint generalPlotXform(DPoint p) {
  DPoint d = textPlotterPlotXform(p);
  if (deviceType() == kShiftedUnclippedType) {
    d.x += kType29Shift;
    d.y += kType29Shift;
  }
  return d;
}

DPoint centredPlotXform(DPoint p) {
  const PlotPanelState &s = gPlotPanel;
  DPoint d = textPlotterPlotXform(p);
  return DPoint{d.x - s.halfAlong, d.y - s.halfAcross};
}

// Swaps the axes, so model x runs down the printer page and flipped y runs across it.
DPoint printerPlotXform(DPoint p) {
  const PlotPanelState &s = gPlotPanel;
  return DPoint{(s.panelWidth - limited(p.y)) * s.scaleY - 1.0, limited(p.x) * s.scaleX + 1.0};
}

// Keeps the axes unswapped and y unflipped, and moves the drawing down by 2 cm in printer dots.
DPoint printerRotatedPlotXform(DPoint p) {
  const PlotPanelState &s = gPlotPanel;
  return DPoint{limited(p.x) * s.scaleX + 2.0,
                limited(p.y) * s.scaleY + 2.0 * printerDpi() / 2.54};
}

/* ---------------------------------------------------------------- mapping and stroking */

void markerToPlotPt(DPoint p, DPoint offset, LongPt *out) {
  const PlotPanelState &s = gPlotPanel;
  // The panel's x0 and y0 are not taken off here, so the offset has to carry the shift that brings
  // a later panel into the window.
  DPoint q{p.x + offset.x - s.origin.x, p.y + offset.y - s.origin.y};
  *out = dPtToLongPt(s.transform ? s.transform(q) : q);
}

void plotDeviceWindow(double *left, double *bottom, double *right, double *top) {
  const PlotPanelState &s = gPlotPanel;
  double f = gPlotScaleFactor;
  if (toPrinter()) {
    *left = *bottom = 0;
    *right = s.deviceAcross;
    *top = s.deviceAlong;
  } else if (deviceType() == 9 || deviceType() == 10) {
    // The window is centred on 0 to match centredPlotXform, which moves points by half the panel.
    double h = std::trunc(s.halfAlong * f), v = std::trunc(s.halfAcross * f);
    *left = -h;
    *bottom = -v;
    *right = h;
    *top = v;
  } else {
    *left = *bottom = 0;
    *right = std::trunc(s.deviceAlong * f);
    *top = std::trunc(s.deviceAcross * f);
  }
}

void startPlotPage(void) { gPlotPanel.stroke.inside = 1; }

void plotClippedSegment(int32_t x, int32_t y, uint8_t penDown) {
  PlotPanelState &s = gPlotPanel;
  if (!toPrinter() && deviceType() == kShiftedUnclippedType) {
    // Nothing in this branch changes inside, so moves reach the device only once startPlotPage has
    // set it.
    if (penDown) gPlotLineTo(x, y);
    else if (s.stroke.inside) gPlotMoveTo(x, y);
    s.stroke.lastX = x;
    s.stroke.lastY = y;
    return;
  }
  double l, b, r, t;
  plotDeviceWindow(&l, &b, &r, &t);
  clipStrokeToWindow(&s.stroke, ClipWindow{l, b, r, t}, x, y, penDown);
}

void plotTextPenTo(int32_t x, int32_t y) {
  // Goes first so that inside, tested below, describes the new point and not the previous one.
  plotClippedSegment(x, y, 0);
  /* Inside the page the move has put the pen there. */
  if (toPrinter() && !gPlotPanel.stroke.inside && gPlotMoveTo) gPlotMoveTo(x, y);
}

void installMarkerPlotHooks(void) {
  gMarkerStrokeSlot = plotClippedSegment;
  gMarkerPageStartHook = startPlotPage;
  gPlotMapPoint = markerToPlotPt;
}
