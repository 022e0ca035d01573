/*
 * plotdriver.cpp: the slots, their installation by output kind and device type, the page
 * windows and the device-point conversion (see plotdriver.h).
 */
#include "output/plot/plotdriver.h"

#include <algorithm>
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
PlotPenToProc gMarkerStrokeSlot = nullptr;
PlotAnnotTextProc gMarkerPrinterAnnotSlot = nullptr;
void (*gMarkerPageStartHook)(void) = nullptr;
void (*gPlotMapPoint)(DPoint p, DPoint offset, LongPt *out) = toDevicePt;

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
const PlotDriver *curFamily(void) {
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

StrokeClipState gClip = {0, 0, 0, 0, 0};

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

/* A draw that must carry a pen-down command of its own inside a chained HP-GL run. */
void drawWithPenDown(int32_t x, int32_t y) {
  bool chained = !gHpglPenDownCmd;
  if (chained) gHpglPenDownCmd = 1;
  gPlotLineTo(x, y);
  if (chained) gHpglPenDownCmd = 0;
}

bool insideClip(const ClipWindow &w, int32_t x, int32_t y) {
  return x >= w.xmin && x <= w.xmax && y >= w.ymin && y <= w.ymax;
}

/* The family's begin-page, then the marker's page start. */
PlotBeginPageProc gFamilyBeginPage = nullptr;
int markerBeginPage(int32_t page) {
  int ok = gFamilyBeginPage ? gFamilyBeginPage(page) : 1;
  if (gMarkerPageStartHook) gMarkerPageStartHook();
  return ok;
}

}  // namespace

/* ---------------------------------------------------------------- installation */

bool isTextCmdDevice(int type) { return type == 1 || type == 2 || type == 5 || type == 23; }

void installPlotDriver(void) {
  const PlotDriver *family = curFamily();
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
  if (gProgram == kProgramMarker) {
    gPlotPenTo = gMarkerStrokeSlot ? gMarkerStrokeSlot : penToClippedPage;
    if (family == &kPrinterDriverProcs && gMarkerPrinterAnnotSlot)
      gPlotAnnotText = gMarkerPrinterAnnotSlot;
    if (gMarkerPageStartHook) {
      gFamilyBeginPage = family->beginPage;
      gPlotBeginPage = markerBeginPage;
    }
  }
}

int choosePlotTransform(int direction) {
  const PlotDriver *family = curFamily();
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
  PageWindow pw = markerWindow();
  ClipWindow w{pw.x0, pw.y0, pw.x1, pw.y1};
  if (gOutputKind == kOutputFile && curDeviceType() == kUnclippedType) {
    gClip.lastX = x;
    gClip.lastY = y;
    if (down) {
      gPlotLineTo(x, y);
      gPageInked = 1;
    } else if (insideWindow(pw, x, y)) {
      gPlotMoveTo(x, y);
    }
    return;
  }
  if (clipStrokeToWindow(&gClip, w, x, y, down) && pw.fileDevice) gPageInked = 1;
}

/* ---------------------------------------------------------------- stroke clipping */

int clipOutcode(DPoint p, const ClipWindow &w) {
  int code = 0;
  if (p.x < w.xmin) code |= kClipLeft;
  else if (p.x > w.xmax) code |= kClipRight;
  if (p.y < w.ymin) code |= kClipBottom;
  else if (p.y > w.ymax) code |= kClipTop;
  return code;
}

void swapClipEnds(DPoint *a, DPoint *b, int *codeA, int *codeB) {
  std::swap(*a, *b);
  std::swap(*codeA, *codeB);
}

bool clipSegmentToRect(DPoint a, DPoint b, const ClipWindow &w, DPoint *outA, DPoint *outB) {
  int ca = clipOutcode(a, w), cb = clipOutcode(b, w);
  int swaps = 0;
  /* Each pass puts one end on an edge; a segment grazing a corner may take a few passes more
     through rounding, so the passes are bounded and the ends then held on the window. */
  for (int pass = 0;; pass++) {
    if (clipOutcodesReject(ca, cb)) return false;
    if (clipOutcodesAccept(ca, cb)) break;
    if (pass > 16) {
      a = DPoint{std::clamp(a.x, w.xmin, w.xmax), std::clamp(a.y, w.ymin, w.ymax)};
      b = DPoint{std::clamp(b.x, w.xmin, w.xmax), std::clamp(b.y, w.ymin, w.ymax)};
      break;
    }
    if (ca == 0) {
      swapClipEnds(&a, &b, &ca, &cb);
      swaps++;
    }
    if (ca & kClipTop) {
      a.x += (b.x - a.x) * (w.ymax - a.y) / (b.y - a.y);
      a.y = w.ymax;
    } else if (ca & kClipBottom) {
      a.x += (b.x - a.x) * (w.ymin - a.y) / (b.y - a.y);
      a.y = w.ymin;
    } else if (ca & kClipRight) {
      a.y += (b.y - a.y) * (w.xmax - a.x) / (b.x - a.x);
      a.x = w.xmax;
    } else {
      a.y += (b.y - a.y) * (w.xmin - a.x) / (b.x - a.x);
      a.x = w.xmin;
    }
    ca = clipOutcode(a, w);
    cb = clipOutcode(b, w);
  }
  if (swaps % 2) std::swap(a, b);
  *outA = a;
  *outB = b;
  return true;
}

bool clipDeviceSegment(int32_t ax, int32_t ay, int32_t bx, int32_t by, double left,
                       double bottom, double right, double top, int32_t *entryX,
                       int32_t *entryY, int32_t *exitX, int32_t *exitY) {
  DPoint a, b;
  if (!clipSegmentToRect(DPoint{(double)ax, (double)ay}, DPoint{(double)bx, (double)by},
                         ClipWindow{left, bottom, right, top}, &a, &b))
    return false;
  *entryX = nint(a.x);
  *entryY = nint(a.y);
  *exitX = nint(b.x);
  *exitY = nint(b.y);
  return true;
}

int clipStrokeToWindow(StrokeClipState *s, const ClipWindow &w, int32_t x, int32_t y,
                       uint8_t down) {
  int32_t ex, ey, xx, xy;
  if (!s->inside) {
    int drew = 0;
    if (down && clipDeviceSegment(s->lastX, s->lastY, x, y, w.xmin, w.ymin, w.xmax, w.ymax, &ex,
                                  &ey, &xx, &xy)) {
      s->inside = 1;
      gPlotMoveTo(ex, ey);
      drawWithPenDown(xx, xy);
      drew = 1;
      s->lastInsideX = xx;
      s->lastInsideY = xy;
      if (!insideClip(w, x, y)) s->inside = 0;
    }
    s->lastX = x;
    s->lastY = y;
    return drew;
  }
  if (!insideClip(w, x, y)) {
    s->inside = 0;
    s->lastX = x;
    s->lastY = y;
    if (down) {
      if (!clipDeviceSegment(s->lastInsideX, s->lastInsideY, x, y, w.xmin, w.ymin, w.xmax,
                             w.ymax, &ex, &ey, &xx, &xy))
        return 0;
      x = xx;
      y = xy;
    }
  }
  s->lastInsideX = x;
  s->lastInsideY = y;
  if (down) {
    gPlotLineTo(x, y);
    return 1;
  }
  if (s->inside) gPlotMoveTo(x, y);
  return 0;
}

void resetPageWindows(void) {
  gPrinterOff = gPlotterOff = gCentredOff = OffPagePoint{0, 0};
  gClip = StrokeClipState{0, 0, 0, 0, 0};
  gSwitchedPenDown = false;
}
