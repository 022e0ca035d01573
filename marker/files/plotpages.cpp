/*
 * plotpages.cpp: the page writer of a marker's plot and print output (see plotpages.h).
 */
#include "marker/files/plotpages.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "marker/files/mrkplotpieces.h"
#include "marker/files/plotedges.h"
#include "marker/files/plotsetup.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/plotmarks.h"
#include "marker/model/plotnotches.h"
#include "marker/model/plotpanels.h"
#include "marker/model/plotsettings.h"
#include "output/plot/pagelayout.h"
#include "output/plot/plotdriver.h"
#include "output/plot/plotfile.h"
#include "output/plot/printerdrv.h"
#include "patmodel/plotconfig.h"
#include "patmodel/printertext.h"
#include "platform/toolbox/resources.h"
#include "storage/files/progress.h"

uint8_t gPlotting = 0;
uint8_t gMrkPlotState = kPlotStateIdle;
uint8_t gFirstPieceOfPage = 0;
uint8_t gTrailerOnNewPage = 0;
uint8_t gContourStart = 0;
uint8_t gContourEnd = 0;
uint8_t gPlotFilesCountDown = 0;
int32_t gPlotPageNumber = 0;
int32_t gPlotFilesOpened = 0;
uint8_t &gPlotRetry = gReplotPass;
uint8_t &gPlotContinuation = gPageFileFollows;
int32_t &gPlotFileCounter = gPlotFileNumber;
PlotGetTextSizesProc &gPlotGetLimits = gPlotGetTextSizes;
DPoint gPageOffset = {0, 0};
DPoint gBandOffset = {0, 0};
DPoint gPlotExtent = {0, 0};
void (*gMrkInstallDriver)(void) = installPlotDriver;
void (*gPlotPieceProc)(PatInstance **piece, int outlineTool, int marksTool) = plotPlacedPiece;

namespace {

constexpr double kAtStart = 0.0001;  /* a page origin this near 0 lies at the marker start */

/* The run's zero point, and what the per-page files need to name the next one. */
DPoint gZero = {0, 0};
int32_t gContinuationsLeft = 0;

const PlotConfig *cfg(void) { return gCurPlotConfig ? *gCurPlotConfig : nullptr; }
int deviceType(void) {
  const PlotConfig *c = cfg();
  return c ? c->deviceType : 0;
}
bool onPlotFile(void) { return gOutputKind == kOutputFile; }
bool firstRow(void) {
  return gPageRow == kPanelRowFirst || gPageRow == kPanelRowOnly;
}

bool typeIn(int type, std::initializer_list<int> types) {
  for (int t : types)
    if (t == type) return true;
  return false;
}

/* Each page in a file of its own: only plot files have files. */
bool perPageFiles(void) { return gOneFilePerPage && onPlotFile(); }

void setPageOffset(void) {
  gPageOffset = DPoint{gZero.x - gPlotPanel.x0, gZero.y - gPlotPanel.y0};
}

/* Closes the current per-page file and opens the next one, named by the running number. */
int openNextPageFile(int32_t pageReached) {
  gPlotClose(pageReached);
  if (gPlotFilesCountDown) {
    /* The opener steps the number up before it names the file: hand it one below. */
    gPlotFileCounter = (gContinuationsLeft > 1 ? gContinuationsLeft : 1) - 1;
  }
  if (gContinuationsLeft > 0) gContinuationsLeft--;
  gPlotContinuation = 1;
  int ok = gPlotOpen();
  gPlotContinuation = 0;
  if (ok) gPlotFilesOpened++;
  return ok;
}

/* The placed pieces whose boxes meet the page rectangle, by their left sides (the walk stops
   at the first piece that starts beyond the page); each piece gets the passes in turn, as
   (outline tool, marks tool) pairs. */
void plotPagePieces(double x0, double y0, double x1, double y1, const int (*passes)[2],
                    int passCount) {
  MrkCursor cursor = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, gCurMarker, &cursor); p;
       p = getNextVisPatInstance(&cursor)) {
    const PatInstance &piece = **p;
    if (piece.left > x1) break;
    double top = piece.top < piece.bottom ? piece.top : piece.bottom;
    double bottom = piece.top < piece.bottom ? piece.bottom : piece.top;
    if (piece.right < x0 || top > y1 || bottom < y0) continue;
    for (int i = 0; i < passCount; i++) gPlotPieceProc(p, passes[i][0], passes[i][1]);
  }
}

/* The printer driver gives its text sizes in printer dots; the marker's printed texts are
   sized in points, which the print's font scale (printerFontScale, taken on the first page)
   turns into the printing port's sizes. Handed on as dots they came out dots-per-inch / 72
   times too large (a 0.5 cm label 2.5 cm high at 360 dots per inch), burying their pieces. */
void printerSizesInPoints(void) {
  const double f = gPrinterDPI > 0 ? 72.0 / gPrinterDPI : 1.0;
  for (int32_t *size : {&gLabelTextSize, &gLabelCharWidth, &gHeaderTextSize, &gHeaderCharWidth})
    *size = (int32_t)fmax(1.0, floor(*size * f + 0.5));
}

}  // namespace

/* ---------------------------------------------------------------- device groups */

bool isTwoToolDevice(void) {
  return onPlotFile() && typeIn(deviceType(), {4, 8, 10, 12, 14, 18, 27});
}
bool piecePassesEachPiece(void) { return onPlotFile() && deviceType() == 12; }
bool piecePassesWholePage(void) {
  return onPlotFile() && typeIn(deviceType(), {4, 8, 10, 14, 18, 27});
}

double infoLineHeight(void) {
  const PlotConfig *c = cfg();
  if (!c) return 0;
  double scale = c->scaleX > 0 ? c->scaleX : 1.0;
  double h = c->headerSize * 1.35;
  return h * scale > 0.25 ? h * 5 : 5 * 0.25 / scale;
}

/* ---------------------------------------------------------------- points */

void pagePoint(DPoint p, int32_t *x, int32_t *y) {
  LongPt lp;
  markerToPlotPt(p, gPageOffset, &lp);
  *x = lp.x;
  *y = lp.y;
}

void pageStroke(DPoint p, uint8_t down) {
  int32_t x, y;
  pagePoint(p, &x, &y);
  gPlotPenTo(x, y, down);
}

double bandShift(void) { return gPlotPanel.x0 < 0 ? gBandOffset.x : 0; }

/* ---------------------------------------------------------------- page decorations */

void plotPageNumber(int32_t page, DPoint pageOffset) {
  const MrkPlotOptions *o = curPlotOptions();
  if (!o || !o->pageNumbers) return;
  double x = gPlotPanel.x0 + 15.0 + bandShift(), y = gPlotPanel.y0 + 15.0;
  DPoint saved = gPageOffset;
  gPageOffset = pageOffset;
  char digits[16];
  int n = snprintf(digits, sizeof digits, "%ld", (long)page);
  unsigned char text[17];
  text[0] = (unsigned char)n;
  memcpy(text + 1, digits, (size_t)n);
  int32_t dx, dy;
  pagePoint(DPoint{x, y}, &dx, &dy);
  plotTextPenTo(dx, dy);
  gPlotText(text, dx, dy, kPlotTextPascal, gLabelTextSize, gLabelCharWidth, kTextAlongY, 0, 0,
            0, 0);
  /* The tick on the page's start edge, from 3 cm to 1.5 cm across the fabric. */
  double edge = gPlotPanel.x0 + bandShift();
  pageStroke(DPoint{edge, gPlotPanel.y0 + 15.0}, 0);
  pageStroke(DPoint{edge, gPlotPanel.y0 + 7.5}, 1);
  gPageOffset = saved;
}

void plotPageFrame(void) {
  const PlotPanelState &s = gPlotPanel;
  pageStroke(DPoint{s.x0, s.y1}, 0);
  gContourStart = 0;
  pageStroke(DPoint{s.x0, s.y0}, 1);
  gContourEnd = 0;
  pageStroke(DPoint{s.x1, s.y0}, 1);
  pageStroke(DPoint{s.x1, s.y1}, 1);
  gContourStart = 1;
  pageStroke(DPoint{s.x0, s.y1}, 1);
  gContourEnd = 1;
}

void plotPageHeader(int32_t page) {
  if (fabs(gPlotPanel.x0) >= kAtStart || isTwoToolDevice()) return;
  const MrkPlotOptions *o = curPlotOptions();
  if (!o) return;
  if (deviceType() == 22) plotPageNumber(page, gPageOffset);
  gBandOffset = DPoint{0, 0};
  gPlotPanelShift = gBandOffset;
  if (o->infoBlockBefore || o->infoLineBefore) {
    double lineHeight = 0;
    double h = infoBlockHeight(&lineHeight, o->infoBlockBefore);
    DPoint at{gPlotPanel.x0 + lineHeight, gPlotPanel.y1};
    if (firstRow() && o->infoBlockBefore) plotInfoBlock(at, lineHeight, gPageOffset, 0);
    else plotInfoLine(at, gPageOffset);
    /* 5 cm and the block: the marker starts behind the information. */
    gBandOffset = DPoint{25.0 + h, 0};
    gPlotPanelShift = gBandOffset;
    gPlotPanel.x0 -= gBandOffset.x;
    gPlotPanel.x1 -= gBandOffset.x;
    setPageOffset();
  }
  if (o->plotFabricEdges) {
    pageStroke(DPoint{gZero.x, gPlotExtent.y}, 0);
    pageStroke(DPoint{gZero.x, gZero.y}, 1);
  }
}

int plotPageTrailer(uint8_t fitToPage) {
  const PlotPanelState &s = gPlotPanel;
  double end = gPlotExtent.x;
  if (isTwoToolDevice() || s.x0 > end + kAtStart || s.x1 < end - kAtStart) return 1;
  const MrkPlotOptions *o = curPlotOptions();
  const PlotConfig *c = cfg();
  if (!o || !c) return 1;
  gTrailerOnNewPage = 0;
  if (o->plotFabricEdges) {
    double x = s.x1 + bandShift();
    pageStroke(DPoint{x, gZero.y}, 0);
    pageStroke(DPoint{x, gPlotExtent.y}, 1);
  }
  if (!firstRow()) return 1;
  bool block = o->infoBlockAfter || fitToPage;
  if (!block && !o->infoLineAfter) return 1;
  double lineHeight = infoLineHeight();
  int32_t garments = gCurMarker ? (*gCurMarker)->garmentCount : 0;
  double needed = o->infoBlockAfter ? lineHeight * (8 + 2 * garments) : lineHeight;
  gPlotEndLength = needed;
  DPoint at;
  if (s.x1 + needed <= s.x0 + s.panelLength || fitToPage) {
    at = DPoint{end + lineHeight, s.y1 - 1};
  } else {
    /* The trailer takes a page of its own: the next page number, and with one file per page
       a file of its own. */
    if (!gPlotEndPage(s.deviceAlong)) return 0;
    gPlotPageNumber++;
    if (perPageFiles() && !openNextPageFile(gPlotPageNumber - 1)) return -1;
    if (!gPlotBeginPage(gPlotPageNumber)) return 0;
    at = DPoint{s.x0 + lineHeight, s.y1 - 1};
    gTrailerOnNewPage = 1;
  }
  if (block) plotInfoBlock(at, lineHeight, gPageOffset, fitToPage);
  else plotInfoLine(at, gPageOffset);
  return 1;
}

/* ---------------------------------------------------------------- one page */

int plotMarkerPage(int32_t page, DPoint, DPoint, uint8_t fitToPage) {
  if (deviceType() == kDevFramedPage && onPlotFile()) plotPageFrame();
  plotPageHeader(page);
  if (!gStripMode.on) plotLowerEdge(page, fitToPage);
  const PlotPanelState &s = gPlotPanel;
  double x1 = s.x0 + (fitToPage ? s.panelWidth : s.panelLength);
  double y1 = s.y0 + (fitToPage ? s.panelLength : s.panelWidth);
  gStripMode.counter = 0;
  /* The marks pass takes the cut tool, the outline pass the pen (the two-tool devices). */
  static const int kMarks[1][2] = {{kPlotToolNone, kPlotToolCut}};
  static const int kOutline[1][2] = {{kPlotToolPen, kPlotToolNone}};
  static const int kEach[2][2] = {{kPlotToolNone, kPlotToolCut}, {kPlotToolPen, kPlotToolNone}};
  static const int kOnePass[1][2] = {{kPlotToolCut, kPlotToolCut}};
  if (piecePassesWholePage()) {
    plotPagePieces(s.x0, s.y0, x1, y1, kMarks, 1);
    plotPagePieces(s.x0, s.y0, x1, y1, kOutline, 1);
  } else if (piecePassesEachPiece()) {
    plotPagePieces(s.x0, s.y0, x1, y1, kEach, 2);
  } else {
    plotPagePieces(s.x0, s.y0, x1, y1, kOnePass, 1);
  }
  plotGuideLines(s.x0, s.y0, x1, y1);
  if (!gStripMode.on) plotUpperEdge();
  return plotPageTrailer(fitToPage);
}

/* ---------------------------------------------------------------- the writer */

int writeMarkerPages(DPoint offset, DPoint extent, uint8_t fitToPage) {
  int result = 1;
  gNotchShapesBuilt = 0;
  if (gFirstPlotPage < 1) gFirstPlotPage = 1;
  gMrkOutputMode = gOutputKind == kOutputPrinter ? kMrkOutputPrinter : kMrkOutputFile;
  gMrkInstallDriver();
  gMrkPlotState = fitToPage ? kPlotStateFitted : kPlotStatePlain;
  gPlotFileCounter = 0;
  gZero = offset;
  gPlotExtent = extent;
  gBandOffset = DPoint{0, 0};
  gPlotPanelShift = gBandOffset;
  gTrailerOnNewPage = 0;
  gPlotEndLength = 0;
  gPlotFixedLength = 0;
  resetPageWindows();
  gPlotFilesOpened = 0;
  if (!gPlotOpen()) {
    gMrkPlotState = kPlotStateIdle;
    return 0;
  }
  gPlotFilesOpened = 1;
  gPlotting = 1;
  Str255 text;
  GetIndString(text, kPlotProgressList, kPlotProgressEntry);
  bool laidOut = layoutPlotPages(offset.x, offset.y, extent.x, extent.y, fitToPage != 0);
  bool progress = onPlotFile() && laidOut;
  if (progress) openProgressDlog(text, 0, gPlotPanel.pageCount);
  int32_t page = 1;
  bool closeOutput = true;
  if (!laidOut) {
    result = 0;
  } else {
    initPieceTextLayout();
    gPlotGetLimits(&gLabelTextSize, &gLabelCharWidth, &gHeaderTextSize, &gHeaderCharWidth);
    if (!onPlotFile()) printerSizesInPoints();
    /* A marker fitted to one page is drawn at the fitting scale: the pieces' labels shrink
       with it, so that they stay within their pieces; the information block keeps its size. */
    if (fitToPage && cfg() && cfg()->scaleX > 0 && cfg()->scaleX < 1) {
      const double f = cfg()->scaleX;
      gLabelTextSize = (int32_t)fmax(1.0, floor(gLabelTextSize * f + 0.5));
      gLabelCharWidth = (int32_t)fmax(1.0, floor(gLabelCharWidth * f + 0.5));
    }
    gContinuationsLeft = gPlotPanel.pageCount - 1;
    for (;; page++) {
      if (page > gLastPlotPage) {
        page--;
        break;
      }
      gPlotPageNumber = page;
      if (page >= gFirstPlotPage) {
        if (perPageFiles() && page > gFirstPlotPage && !openNextPageFile(page - 1)) {
          result = 0;
          closeOutput = false;
          break;
        }
        setPageOffset();
        if (!gPlotBeginPage(page)) {
          result = 0;
          break;
        }
        if (page == gFirstPlotPage && !onPlotFile())
          gPrinterFontScale = printerFontScale(gPrinterDPI);
        gFirstPieceOfPage = 1;
        int written = plotMarkerPage(page, offset, extent, fitToPage);
        page = gPlotPageNumber;
        if (written <= 0) {
          result = 0;
          closeOutput = written == 0;
          break;
        }
        if (progress) advanceProgress(1);
        if (gPlotPanel.isLastPanel && gPlotPanel.isLastPanel(extent.x, extent.y)) {
          gPlotFixedLength = gTrailerOnNewPage;
          finishPlotFeed();
        }
        if (!gPlotEndPage(gPlotPanel.deviceAlong)) {
          result = 0;
          break;
        }
      }
      if (fitToPage || gPlotPanel.nextPanel(offset.x, offset.y, extent.x, extent.y)) break;
    }
  }
  if (closeOutput) gPlotClose(page);
  if (progress) closeProgressDlog();
  if (gNotchShapesBuilt) {
    freeAllNotchShapes();
    gNotchShapesBuilt = 0;
  }
  gPlotting = 0;
  gMrkPlotState = kPlotStateIdle;
  return result;
}
