/*
 * printerdrv.cpp: the printer driver and the print record (see printerdrv.h).
 */
#include "output/plot/printerdrv.h"

#include <algorithm>
#include <cmath>

#include "geometry/units.h"
#include "output/plot/devtext.h"
#include "output/plot/pagelayout.h"
#include "output/plot/plotrun.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/plotconfig.h"
#include "patmodel/printertext.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"

THPrint gPrintRec = nullptr;
int32_t gPrinterDPI = 72;
TPPrPort gPrintPort = nullptr;
GrafPtr gSavedPrintPort = nullptr;
uint8_t gPrintPageOpen = 0;
long gPrintedAnnotTexts = 0;

namespace {

constexpr int32_t kDefaultDPI = 72;
constexpr int32_t kHighestDPI = 360;
constexpr long kAllPagesLast = 32767;
constexpr short kJobFirstPage = 1, kJobLastPage = 9999;
constexpr double kSmallestLabelCm = 0.125;

const PlotConfig *cfg(void) { return gCurPlotConfig ? *gCurPlotConfig : nullptr; }

int32_t roundAway(double v) { return (int32_t)(v > 0 ? v + 0.5 : v - 0.5); }

short to16(int32_t v) { return (short)(v > 32767 ? 32767 : v < -32767 ? -32767 : v); }

/* The device point of a model point: through gPlotMapPoint, the mapping the program's pages
   use (design's plot transform, the marker's page mapping with its own origin). */
DPoint devicePoint(DPoint p) {
  LongPt q;
  gPlotMapPoint(p, DPoint{0, 0}, &q);
  return DPoint{(double)q.x, (double)q.y};
}

/* An annotation's text in the printing port at the device size: its text box (model units)
   mapped to the page, the lines drawn as the window draws them (renderAnnot, which scales by
   the view's zoom: the factors are handed to it without that zoom). A turned annotation is
   printed unturned at the place of its text box. */
void drawPrintedAnnot(AnnotRec *annot, DPoint devPerModel) {
  gPrintedAnnotTexts++;
  if (!annot->text || annot->textLen <= 0) return;
  const double zoom = gCurPatDoc && (*gCurPatDoc)->state ? (*(*gCurPatDoc)->state)->zoom : 1.0;
  const Rect &t = annot->textRect;
  const DPoint a = devicePoint(DPoint{(double)t.left, (double)t.top});
  const DPoint b = devicePoint(DPoint{(double)t.right, (double)t.bottom});
  Rect r;
  r.left = to16(roundAway(std::min(a.x, b.x)));
  r.top = to16(roundAway(std::min(a.y, b.y)));
  r.right = to16(roundAway(std::max(a.x, b.x)));
  r.bottom = to16(roundAway(std::max(a.y, b.y)));
  renderAnnot(annot, &r, devPerModel.x / zoom, devPerModel.y / zoom, 1);
}

/* The same on a page that shows the model turned (pages along x): the printer's text is never
   turned, so the text is printed as it reads in the window, centred where the page shows its
   text box. */
void drawAnnotOnTurnedPage(AnnotRec *annot, DPoint devPerModel) {
  gPrintedAnnotTexts++;
  if (!annot->text || annot->textLen <= 0) return;
  const double zoom = gCurPatDoc && (*gCurPatDoc)->state ? (*(*gCurPatDoc)->state)->zoom : 1.0;
  const Rect &t = annot->textRect;
  const DPoint a = devicePoint(DPoint{(double)t.left, (double)t.top});
  const DPoint b = devicePoint(DPoint{(double)t.right, (double)t.bottom});
  const DPoint centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
  const double w = (t.right - t.left) * devPerModel.x, h = (t.bottom - t.top) * devPerModel.y;
  Rect r;
  r.left = to16(roundAway(centre.x - w / 2));
  r.top = to16(roundAway(centre.y - h / 2));
  r.right = to16(roundAway(centre.x + w / 2));
  r.bottom = to16(roundAway(centre.y + h / 2));
  renderAnnot(annot, &r, devPerModel.x / zoom, devPerModel.y / zoom, 1);
}

/* A printing call's result: 0 goes on; anything else is shown and ends the step. */
bool printFailed(void) {
  short err = PrError();
  if (err == 0) return false;
  reportPrintError(err);
  return true;
}

/* The same, closing the printing system when the step failed. */
bool failedAndClosed(void) {
  if (!printFailed()) return false;
  PrClose();
  return true;
}

void setLabelFont(void) { TextFont(gPrinterLabelFontHook()); }

/* design opens a page of the printing document at its first drawing, not when the emission
   begins it: a page that received nothing (the grid's empty pages, above all the last ones)
   never becomes a blank sheet, as the printing document prints every page it was given.
   marker opens every page at once, drawn on or not. */
uint8_t gPageWanted = 0;       /* a page was begun and is not open yet */
uint8_t gPageOpenFailed = 0;   /* opening it failed: the emission ends at the page's end */
Point gPageOrigin0 = {0, 0};   /* the port's origin when the page was begun */

Point portOrigin(void) {
  Rect r;
  GetPortBounds(tbCurrentPort(), &r);
  return Point{r.top, r.left};
}

bool openPageNow(void) {
  PrOpenPage(gPrintPort, nullptr);
  if (PrError() != 0) return false;
  gPrintPageOpen = 1;
  setLabelFont();
  return true;
}

/* The begun page opened before a slot draws on it; false when it could not be. The page
   opens at the origin it was begun with, so that an origin moved since lies on it as moved;
   the pen stays where the slots put it. */
bool pageForDrawing(void) {
  if (!gPageWanted) return !gPageOpenFailed;
  gPageWanted = 0;
  Point pen;
  GetPen(&pen);
  const Point now = portOrigin();
  SetOrigin(gPageOrigin0.h, gPageOrigin0.v);
  const bool opened = openPageNow();
  SetOrigin(now.h, now.v);
  if (!opened) {
    gPageOpenFailed = 1;
    return false;
  }
  MoveTo(pen.h, pen.v);
  return true;
}

/* ---- The slots ---- */

void prMoveTo(int32_t x, int32_t y) { MoveTo(to16(x), to16(y)); }

void prLineTo(int32_t x, int32_t y) {
  if (!pageForDrawing()) return;
  LineTo(to16(x), to16(y));
  gPageInked = 1;
}

void prCircle(int32_t x, int32_t y, double radiusCm) {
  int32_t r = roundAway(kModelUnitsPerCm * radiusCm * gDevPerModel.x);
  Rect oval = {to16(y - r), to16(x - r), to16(y + r), to16(x + r)};
  if (!pageForDrawing()) return;
  FrameOval(&oval);
  gPageInked = 1;
}

void prLineStyle(int16_t style) {
  Pattern p;
  if (style == kPlotDashed) GetQDGlobalsGray(&p);
  else GetQDGlobalsBlack(&p);
  if (style == kPlotDashed || style == kPlotSolid) PenPat(&p);
}

void prSetColor(int16_t color) { ForeColor(color); }
int prSelectTool(void) { return 1; }
void prSetOrigin(int32_t x, int32_t y) { SetOrigin(to16(x), to16(y)); }

int prBeginPage(int32_t) {
  /* the last page received nothing: it is used again */
  if (gPrintPageOpen || gPageWanted) return 1;
  gPenOnPage = 1;
  gPageInked = 0;
  if (gProgram != kProgramMarker) {
    /* the page's drawing goes to the printing port, as an opened page would make it */
    SetPort(gPrintPort->port);
    gPageWanted = 1;
    gPageOrigin0 = portOrigin();
    return 1;
  }
  return openPageNow() ? 1 : 0;
}

int prEndPage(int32_t) {
  if (gPageOpenFailed) return 0;
  /* marker closes every page, drawn on or not */
  if (gPrintPageOpen && (gPageInked || gProgram == kProgramMarker)) {
    PrClosePage(gPrintPort);
    gPrintPageOpen = 0;
    gPageInked = 0;
  }
  return 1;
}

int prOpen(void) {
  GetPort(&gSavedPrintPort);
  gPrintPageOpen = gPageWanted = gPageOpenFailed = 0;
  gPrintPort = gPrintRec ? PrOpenDoc(gPrintRec, nullptr, nullptr) : nullptr;
  if (!gPrintPort) return 0;
  setLabelFont();
  return 1;
}

void prClose(int32_t) {
  if (!gPrintPort) return;
  if (gPrintPageOpen) {
    PrClosePage(gPrintPort);
    gPrintPageOpen = 0;
    gPageInked = 0;
  }
  gPageWanted = 0;
  PrCloseDoc(gPrintPort);
  gPrintPort = nullptr;
  if ((*gPrintRec)->bJDocLoop && PrError() == 0) PrPicFile(gPrintRec, nullptr, nullptr, nullptr, nullptr);
  if (gSavedPrintPort) SetPort(gSavedPrintPort);
  printFailed();
  PrClose();
}

void prGetTextSizes(int32_t *labelHeight, int32_t *labelWidth, int32_t *headerHeight,
                    int32_t *headerWidth) {
  *labelHeight = *labelWidth = *headerHeight = *headerWidth = 0;
  const PlotConfig *c = cfg();
  if (!c) return;
  double scale = c->scaleY * gPlotUnitScale;
  double label = c->labelSize * scale, header = c->headerSize * scale;
  *labelHeight = (int32_t)((label > kSmallestLabelCm ? label : kSmallestLabelCm) / 2.54 * gPrinterDPI);
  *headerHeight = (int32_t)((header > kSmallestLabelCm ? header : kSmallestLabelCm) / 2.54 * gPrinterDPI);
  *labelWidth = roundAway(*labelHeight * gCharAspect);
  if (*labelWidth < 1) *labelWidth = 1;
  *headerWidth = roundAway(*headerHeight * gCharAspect);
  if (*headerWidth < 1) *headerWidth = 1;
  gStrokeUnit = 2.54 / gPrinterDPI * 100;
  gStrokeSize = gStrokeUnit * 0.65;
}

void prText(const void *text, int32_t x, int32_t y, uint8_t kind, int32_t size, int32_t width,
            uint8_t dirCode, double, double, int32_t, int32_t) {
  if (!pageForDrawing()) return;
  printerPlotText(text, x, y, kind, size, width, dirCode);
  gPageInked = 1;
}

}  // namespace

void printAnnotText(AnnotRec *annot, int32_t, int32_t, DPoint offset, int32_t, int32_t) {
  const PlotConfig *c = cfg();
  if (!annot || !c) return;
  if (!c->strokeText && !pageForDrawing()) return;
  if (c->strokeText) {
    plotAnnotLines(annot, offset);
    gPageInked = 1;
    return;
  }
  offsetAnnot(annot, DPoint{-offset.x, -offset.y});
  /* in black, whatever pen colour the pieces left */
  RGBColor pen;
  GetForeColor(&pen);
  ForeColor(blackColor);
  if (gOrientAlongX) drawAnnotOnTurnedPage(annot, gDevPerModel);
  else drawPrintedAnnot(annot, gDevPerModel);
  RGBForeColor(&pen);
  offsetAnnot(annot, offset);
  gPageInked = 1;
}

/* ---------------------------------------------------------------- the record */

int initPrintRec(int report) {
  if (gPrintRec) return 1;
  gPrintRec = (THPrint)NewHandleClear(sizeof(TPrint));
  fatalIfNil(gPrintRec);
  PrOpen();
  short err = PrError();
  if (err == 0) {
    PrintDefault(gPrintRec);
    err = PrError();
  }
  if (err != 0) {
    DisposeHandle((Handle)gPrintRec);
    gPrintRec = nullptr;
    PrClose();
    if (report) reportPrintError(err);
    return 0;
  }
  PrClose();
  return 1;
}

long doPageSetup(void) {
  traceCmd("doPageSetup", 0, 0, 0, 0);
  gPrDialogBackUpdate = updateWindowUnderModal;
  if (!initPrintRec(1)) return 0;
  PrOpen();
  if (failedAndClosed()) return 0;
  PrValidate(gPrintRec);
  if (failedAndClosed()) return 0;
  long confirmed = PrStlDialog(gPrintRec) ? 1 : 0;
  printFailed();
  PrClose();
  return confirmed;
}

int32_t getPrinterDPI(void) {
  TGetRslBlk b = {};
  b.iOpCode = kGetRslDataOp;
  PrGeneral(&b);
  if (b.iError != 0 || PrError() != 0) {
    PrSetError(0);
    return kDefaultDPI;
  }
  if (b.xRslRg.iMax == 0 && b.yRslRg.iMax == 0) {
    int32_t best = 0;
    for (short i = 0; i < b.iRslRecCnt && i < kPrMaxRslEntries; i++)
      if (b.rgRslRec[i].iXRsl == b.rgRslRec[i].iYRsl && b.rgRslRec[i].iXRsl > best)
        best = b.rgRslRec[i].iXRsl;
    return best > 0 ? best : kDefaultDPI;
  }
  int32_t dpi = b.xRslRg.iMax < b.yRslRg.iMax ? b.xRslRg.iMax : b.yRslRg.iMax;
  dpi = dpi / kDefaultDPI * kDefaultDPI;
  if (dpi > kHighestDPI) dpi = kHighestDPI;
  return dpi > 0 ? dpi : kDefaultDPI;
}

int openPrintJob(uint8_t *landscape) {
  *landscape = 0;
  gPrDialogBackUpdate = updateWindowUnderModal;
  if (!gPrintRec && !initPrintRec(1)) return 0;
  PrOpen();
  if (failedAndClosed()) return 0;
  TPrint *p = *gPrintRec;
  p->iFstPage = kJobFirstPage;
  p->iLstPage = kJobLastPage;
  p->rPaper.left = 0;
  if (!PrJobDialog(gPrintRec)) {
    PrClose();
    return 0;
  }
  if (failedAndClosed()) return 0;
  PrValidate(gPrintRec);
  if (failedAndClosed()) return 0;
  gPrinterDPI = getPrinterDPI();
  TSetRslBlk set = {};
  set.iOpCode = kSetRslOp;
  set.hPrint = gPrintRec;
  set.iXRsl = set.iYRsl = (short)gPrinterDPI;
  PrGeneral(&set);
  if (failedAndClosed()) return 0;
  p = *gPrintRec;
  gFirstPage = p->iFstPage;
  gLastPage = p->iLstPage;
  /* The printing system prints every page it is sent; the emission skips the others. */
  p->iFstPage = 1;
  p->iLstPage = (short)kAllPagesLast;
  Rect page = p->rPage;
  *landscape = (page.right - page.left) > (page.bottom - page.top) ? 1 : 0;
  if (gCurPlotConfig && *gCurPlotConfig) {
    (*gCurPlotConfig)->plotWidth = (double)(page.right - page.left) / gPrinterDPI * 2.54;
    (*gCurPlotConfig)->plotLength = (double)(page.bottom - page.top) / gPrinterDPI * 2.54;
  }
  setLabelFont();
  return 1;
}

/* ---------------------------------------------------------------- transforms */

DPoint printerTransform1(DPoint p) {
  return DPoint{clampDevCoord((gPageWidthModel - p.y) * gDevPerModel.y),
                clampDevCoord(p.x * gDevPerModel.x)};
}

DPoint printerTransform2(DPoint p) {
  double x = p.x * gDevPerModel.x, y = p.y * gDevPerModel.y;
  if (gProgram == kProgramMarker) {
    /* marker moves its pages 2 dots right and 2 cm down */
    x += 2;
    y += 2 * gPrinterDPI / 2.54;
  }
  return DPoint{clampDevCoord(x), clampDevCoord(y)};
}

const PlotDriver kPrinterDriverProcs = {
    prMoveTo,         prLineTo,   prCircle,   prLineStyle, prSetColor, prSelectTool,
    prSelectTool,     prSetOrigin, penToPrinterPage, prEndPage, prBeginPage, prOpen,
    prClose,          prGetTextSizes, prText, printAnnotText,
    {printerTransform1, printerTransform2}};
