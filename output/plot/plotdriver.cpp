/*
 * plotdriver.cpp: the slots, their installation by output kind and device type, the page
 * windows and the device-point conversion (see plotdriver.h).
 */
#include "output/plot/plotdriver.h"

#include <cmath>

#include "output/plot/hpgl.h"
#include "output/plot/printerdrv.h"
#include "output/plot/textcmd.h"
#include "patmodel/plotconfig.h"
#include "services/util/program.h"

PlotMoveToProc gPlotMoveTo;
PlotLineToProc gPlotLineTo;
PlotCircleProc gPlotCircle;
PlotLineStyleProc gPlotLineStyle;
PlotSetColorProc gPlotSetColor;
PlotSelectToolProc gPlotSelectCut;
PlotSelectToolProc gPlotSelectPen;
PlotSetOriginProc gPlotSetOrigin;
PlotPenToProc gPlotPenTo;
PlotEndPageProc gPlotEndPage;
PlotBeginPageProc gPlotBeginPage;
PlotOpenProc gPlotOpen;
PlotCloseProc gPlotClose;
PlotGetTextSizesProc gPlotGetTextSizes;
PlotTextProc gPlotText;
PlotAnnotTextProc gPlotAnnotText;
PlotTransformProc gPlotTransform;
int (*gPlotNextPage)(DPoint lo, DPoint hi);

int16_t gOutputKind = kOutputFile;
uint8_t gPenOnPage = 1;
uint8_t gPageInked = 0;
int32_t gPageLenDev = 0;
int32_t gPageWidthDev = 0;
int32_t gHalfPageLenDev = 0;
int32_t gHalfPageWidthDev = 0;
DPoint gDevPerModel = {20.0, 20.0};
double gPageLenModel = 0;
double gPageWidthModel = 0;
uint8_t gOrientAlongX = 1;
double gDevClampLimit = 0;
double gCharAspect = 0.8;

namespace {

/* ---------------------------------------------------------------- the families */

bool isCentredType(int type) { return type == 9 || type == 10; }
bool isDoubleByteTextType(int type) { return type == 17 || type == 18; }
/* marker's exact clipping leaves this cutter's output whole */
constexpr int kUnclippedType = 29;

int curDeviceType(void) {
  return gCurPlotConfig && *gCurPlotConfig ? (*gCurPlotConfig)->deviceType : 0;
}

/* The family of the current output, nil for an output kind that has none. */
const PlotDriverProcs *curFamily(void) {
  if (gOutputKind == kOutputPrinter) return &kPrinterDriverProcs;
  if (gOutputKind != kOutputFile) return nullptr;
  return isTextCmdDevice(curDeviceType()) ? &kTextCmdDriverProcs : &kHpglDriverProcs;
}

/* ---------------------------------------------------------------- page windows */

/* A page rectangle (bounds included) and the axis along which pages advance. */
struct PageWindow {
  double x0, x1, y0, y1;
  bool advanceAlongX;  /* the crossing test is on x (plotters), else on y (printer) */
  bool fileDevice;     /* sets gPageInked */
};

/* The last point each routine handled beside the page; kept across pages and emissions. */
struct OffPagePoint {
  int32_t x, y;
};
OffPagePoint gPrinterOff, gPlotterOff, gCentredOff;

bool insideWindow(const PageWindow &w, double x, double y) {
  return x >= w.x0 && x <= w.x1 && y >= w.y0 && y <= w.y1;
}

void moveOrDraw(int32_t x, int32_t y, uint8_t down) {
  if (down) gPlotLineTo(x, y);
  else gPlotMoveTo(x, y);
}

/* The page window of the three design routines. enterHook runs around the entering line
   (the HP-GL pen-down switch of the plotter window), nil for none. */
void penThroughWindow(const PageWindow &w, OffPagePoint *off, int32_t x, int32_t y,
                      uint8_t down, void (*enterHook)(bool before)) {
  if (gPenOnPage) {
    moveOrDraw(x, y, down);
    if (w.fileDevice) gPageInked = 1;
    if (!insideWindow(w, x, y)) {
      gPenOnPage = 0;
      *off = OffPagePoint{x, y};
    }
    return;
  }
  /* Off the page: come back when the point is on it, or when the stroke from the remembered
     point may cross the page along the advance axis, from before it to beyond it or back. */
  double r = w.advanceAlongX ? off->x : off->y;
  double n = w.advanceAlongX ? x : y;
  double lo = w.advanceAlongX ? w.x0 : w.y0, hi = w.advanceAlongX ? w.x1 : w.y1;
  bool crosses = (r < lo && n > hi) || (r > hi && n < lo);
  if (!insideWindow(w, x, y) && !crosses) {
    *off = OffPagePoint{x, y};
    return;
  }
  gPenOnPage = 1;
  if (w.fileDevice) gPageInked = 1;
  gPlotMoveTo(off->x, off->y);
  if (enterHook && down) enterHook(true);
  moveOrDraw(x, y, down);
  if (enterHook && down) enterHook(false);
  off->y = y;
  /* A stroke that crossed the whole page ends beyond it: the pen is off the page again. */
  if (!insideWindow(w, x, y)) {
    gPenOnPage = 0;
    *off = OffPagePoint{x, y};
  }
}

/* Inside a spline run the HP-GL driver writes pairs without pen commands; the line that
   brings the pen back onto the page needs its own pen-down command. */
bool gSwitchedPenDown = false;
void hpglEnterSwitch(bool before) {
  if (before) {
    gSwitchedPenDown = !gHpglPenDownCmd;
    if (gSwitchedPenDown) gHpglPenDownCmd = 1;
  } else if (gSwitchedPenDown) {
    gHpglPenDownCmd = 0;
    gSwitchedPenDown = false;
  }
}

/* ---------------------------------------------------------------- marker's clipping */

struct ClipState {
  double lastX, lastY;  /* the last point handed in */
  bool penValid;        /* the device pen stands at (penX, penY) */
  int32_t penX, penY;
};
ClipState gClip = {0, 0, false, 0, 0};

PageWindow markerWindow(void) {
  int type = curDeviceType();
  if (gOutputKind == kOutputPrinter)
    return PageWindow{0, (double)gPageWidthDev, 0, (double)gPageLenDev, false, false};
  if (isCentredType(type)) {
    double h = gHalfPageLenDev * gPlotUnitScale, k = gHalfPageWidthDev * gPlotUnitScale;
    return PageWindow{-h, h, -k, k, true, true};
  }
  return PageWindow{0, gPageLenDev * gPlotUnitScale, 0, gPageWidthDev * gPlotUnitScale, true,
                    true};
}

/* Liang-Barsky: the part of (ax, ay)-(bx, by) inside w as parameters t0 <= t1; false when
   none of it is. */
bool clipSegment(const PageWindow &w, double ax, double ay, double bx, double by, double *t0,
                 double *t1) {
  double dx = bx - ax, dy = by - ay;
  double p[4] = {-dx, dx, -dy, dy};
  double q[4] = {ax - w.x0, w.x1 - ax, ay - w.y0, w.y1 - ay};
  *t0 = 0;
  *t1 = 1;
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > *t1) return false;
      if (t > *t0) *t0 = t;
    } else {
      if (t < *t0) return false;
      if (t < *t1) *t1 = t;
    }
  }
  return true;
}

int32_t nearestInt(double v) { return (int32_t)(v > 0 ? v + 0.5 : v - 0.5); }

}  // namespace

/* ---------------------------------------------------------------- installation */

bool isTextCmdDevice(int type) { return type == 1 || type == 2 || type == 5 || type == 23; }

void installPlotDriver(void) {
  const PlotDriverProcs *family = curFamily();
  if (!family) return;
  int type = curDeviceType();
  gPlotMoveTo = family->moveTo;
  gPlotLineTo = family->lineTo;
  gPlotCircle = family->circle;
  gPlotLineStyle = family->lineStyle;
  gPlotSetColor = family->setColor;
  gPlotSelectCut = family->selectCut;
  gPlotSelectPen = family->selectPen;
  if (gProgram != kProgramMarker) gPlotSetOrigin = family->setOrigin;
  gPlotPenTo = family->penTo;
  gPlotEndPage = family->endPage;
  gPlotBeginPage = family->beginPage;
  gPlotOpen = family->open;
  gPlotClose = family->close;
  gPlotGetTextSizes = family->getTextSizes;
  gPlotText = family->text;
  gPlotAnnotText = family->annotText;
  if (family == &kHpglDriverProcs) {
    gPlotPenTo = isCentredType(type) ? penToCentredPage : penToPlotterPage;
    if (isDoubleByteTextType(type)) gPlotText = hpglDoubleByteText;
  }
  if (gProgram == kProgramMarker) gPlotPenTo = penToClippedPage;
}

int choosePlotTransform(int direction) {
  const PlotDriverProcs *family = curFamily();
  if (!family || (direction != 1 && direction != 2)) return 0;
  PlotTransformProc t = family->transform[direction - 1];
  if (family == &kHpglDriverProcs && isCentredType(curDeviceType()))
    t = hpglCentredTransform[direction - 1];
  if (!t) return 0;
  gPlotTransform = t;
  return 1;
}

double clampDevCoord(double v) {
  if (v > kDevCoordLimit) return kDevCoordLimit;
  if (v < -kDevCoordLimit) return -kDevCoordLimit;
  return v;
}

void toDevicePt(DPoint p, DPoint offset, LongPt *out) {
  DPoint q = gPlotTransform(DPoint{p.x + offset.x, p.y + offset.y});
  q.x = clampDevCoord(q.x);
  q.y = clampDevCoord(q.y);
  *out = dPtToLongPt(q);
}

/* ---------------------------------------------------------------- page windows */

void penToPrinterPage(int32_t x, int32_t y, uint8_t down) {
  PageWindow w{0, (double)gPageWidthDev, 0, (double)gPageLenDev, false, false};
  penThroughWindow(w, &gPrinterOff, x, y, down, nullptr);
}

void penToPlotterPage(int32_t x, int32_t y, uint8_t down) {
  PageWindow w{0, gPageLenDev * gPlotUnitScale, 0, gPageWidthDev * gPlotUnitScale, true, true};
  penThroughWindow(w, &gPlotterOff, x, y, down, hpglEnterSwitch);
}

void penToCentredPage(int32_t x, int32_t y, uint8_t down) {
  double h = gHalfPageLenDev * gPlotUnitScale, k = gHalfPageWidthDev * gPlotUnitScale;
  PageWindow w{-h, h, -k, k, true, true};
  penThroughWindow(w, &gCentredOff, x, y, down, nullptr);
}

void penToClippedPage(int32_t x, int32_t y, uint8_t down) {
  PageWindow w = markerWindow();
  double ax = gClip.lastX, ay = gClip.lastY;
  gClip.lastX = x;
  gClip.lastY = y;
  if (gOutputKind == kOutputFile && curDeviceType() == kUnclippedType) {
    if (down) {
      gPlotLineTo(x, y);
      gPageInked = 1;
    } else if (insideWindow(w, x, y)) {
      gPlotMoveTo(x, y);
    }
    return;
  }
  if (!down) {
    if (insideWindow(w, x, y)) {
      gPlotMoveTo(x, y);
      gClip.penValid = true;
      gClip.penX = x;
      gClip.penY = y;
    } else {
      gClip.penValid = false;
    }
    return;
  }
  double t0, t1;
  if (!clipSegment(w, ax, ay, x, y, &t0, &t1)) {
    gClip.penValid = false;
    return;
  }
  int32_t sx = nearestInt(ax + (x - ax) * t0), sy = nearestInt(ay + (y - ay) * t0);
  int32_t ex = nearestInt(ax + (x - ax) * t1), ey = nearestInt(ay + (y - ay) * t1);
  if (!gClip.penValid || gClip.penX != sx || gClip.penY != sy) gPlotMoveTo(sx, sy);
  gPlotLineTo(ex, ey);
  if (w.fileDevice) gPageInked = 1;
  gClip.penValid = true;
  gClip.penX = ex;
  gClip.penY = ey;
}

void resetPageWindows(void) {
  gPrinterOff = gPlotterOff = gCentredOff = OffPagePoint{0, 0};
  gClip = ClipState{0, 0, false, 0, 0};
  gSwitchedPenDown = false;
}
