/*
 * mrkplotpieces.cpp: the placed pieces of a marker plot page: each piece's outline pass and
 * marks pass, the partner half of a pair, rings with their notches and the contour flags of the
 * continuous cutters (see mrkplotpieces.h and mrkplotoutline.h).
 *
 * Leaves the page, its offset and its run flags to plotpages.h, the strips to plotedges.h, and
 * what every mark draws to the marker model (plotmarks.h, plotnotches.h).
 */
#include "marker/files/mrkplotpieces.h"

#include <cmath>
#include <cstdlib>

#include "geometry/lines.h"
#include "geometry/units.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkplotoutline.h"
#include "marker/files/plotedges.h"
#include "marker/files/plotpages.h"
#include "marker/files/plotsetup.h"
#include "marker/model/mgarment.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/plotmarks.h"
#include "marker/model/plotnotches.h"
#include "marker/model/plotpanels.h"
#include "marker/model/plotsettings.h"
#include "marker/model/queries.h"
#include "marker/model/refresh.h"
#include "output/plot/hpgl.h"
#include "output/plot/plotdriver.h"
#include "patmodel/plotconfig.h"

namespace {

/* The notch style that draws a slot at every notch. */
constexpr int32_t kShapedNotchStyle = 3;
/* Points nearer than this (device units, both directions) to the last drawn one are left out
   on the printer: the printer's dots cannot show them. */
constexpr int32_t kPrinterDropDistance = 2;
/* Coordinates this close count as equal when a slot runs along an axis. */
constexpr double kAxisTolerance = 0.0001;
/* The mark bits of a point that is never left out. */
constexpr uint8_t kKeepMarks = kPolyMarkNotch | kPolyMarkVertex;

const PlotConfig *config(void) { return gCurPlotConfig ? *gCurPlotConfig : nullptr; }
bool toPrinter(void) { return gMrkOutputMode == kMrkOutputPrinter; }
int deviceType(void) { return config() ? config()->deviceType : 0; }

/* The devices that take a ring as one contour. */
bool takesContours(void) {
  if (toPrinter()) return false;
  int t = deviceType();
  return t == 16 || t == 29 || t == 32;
}

bool notchesOn(void) {
  const MrkPlotOptions *o = curPlotOptions();
  return o ? o->plotNotches != 0 : gMrkPlotSwitches.plotNotches != 0;
}

MGarmentRec **garmentOf(PatInstance **piece) {
  MPieceRec **e = piece && *piece ? (*piece)->entry : nullptr;
  return e ? (*e)->garment : nullptr;
}
bool isMarkerMade(MGarmentRec **g) { return g && ((*g)->flags & kGarmentMarkerMade); }
bool isSecondMark(MGarmentRec **g) {
  return isMarkerMade(g) && ((*g)->flags & kGarmentSecondMark);
}

void selectTool(int tool) {
  PlotSelectToolProc select = tool == kPlotToolPen ? gPlotSelectPen : gPlotSelectCut;
  if (select) select();
}

/* ---- Contour strokes ----
   The contour flags say, for the draw that follows, whether it starts a stretch of its own
   (gContourStart 1) and whether the stretch ends with it (gContourEnd 1). The HP-GL driver
   gets one pen-down command per stretch and its pairs joined in one list; a stretch that ends
   closes the list, and the next draw then needs its own pen-down command again. */
bool gListOpen = false;

void contourMove(LongPt d) {
  gListOpen = false;
  plotClippedSegment(d.x, d.y, 0);
}

void contourDraw(LongPt d, bool contour) {
  if (contour) {
    gHpglPenDownCmd = (gContourStart || !gListOpen) ? 1 : 0;
    gHpglPairEnd = gContourEnd ? 1 : 0;
    gListOpen = !gContourEnd;
  }
  plotClippedSegment(d.x, d.y, 1);
}

void endContour(bool contour) {
  if (!contour) return;
  gHpglPenDownCmd = 1;
  gHpglPairEnd = 1;
  gListOpen = false;
}

/* The corner where two implicit lines meet, as a device point. */
bool cornerAt(double a1, double b1, double c1, double a2, double b2, double c2, DPoint offset,
              LongPt *out) {
  double x, y;
  if (!intsctLineEqs(a1, b1, c1, a2, b2, c2, &x, &y)) return false;
  markerToPlotPt(DPoint{x, y}, offset, out);
  return true;
}

/* The marker model's notch and label switches as the marker's options and configuration set
   them, while one piece is written; the model's settings are as before afterwards. */
class ModelSwitches {
 public:
  explicit ModelSwitches(const MrkPlotOptions &o) : saved(gMrkPlotSwitches) {
    MrkPlotSwitches &sw = gMrkPlotSwitches;
    const PlotConfig *c = config();
    sw.plotNotches = o.plotNotches;
    if (c && c->markSize > 0) sw.notchWidth = c->markSize;
    sw.labelPieceName = o.plotPieceTextOpt;
    sw.labelSize = o.plotSizeName;
    sw.labelBundle = o.plotBundleNumber;
    sw.labelPieceText = o.plotPieceXY;
    sw.labelStyle1 = o.plotGarmentName;
    sw.labelStyle2 = o.plotGarmentText2Opt;
    sw.labelMarkerName = o.plotMarkerName;
    sw.labelMarkerText = o.plotMarkerText1Opt;
    sw.labelCustom = o.freeTextOn;
  }
  ~ModelSwitches() { gMrkPlotSwitches = saved; }
  ModelSwitches(const ModelSwitches &) = delete;
  ModelSwitches &operator=(const ModelSwitches &) = delete;

 private:
  MrkPlotSwitches saved;
};

/* The text lines the options switch on, as the piece text layout counts them. */
int32_t enabledTextLines(const MrkPlotOptions &o) {
  return o.plotSizeName + o.plotPieceTextOpt + o.plotGarmentName + o.plotGarmentText2Opt +
         o.plotMarkerName + o.plotMarkerText1Opt + o.plotBundleNumber;
}

/* The text lines of the marks pass, each on the next line of the counter; a piece of a
   marker-made garment writes below the lines of the piece it shares its place with. */
void plotPieceTexts(PatInstance **piece, DPoint offset, const MrkPlotOptions &o) {
  int32_t line = ((*piece)->flags & kInstSetAside) ? enabledTextLines(o) : 0;
  if (o.plotPieceTextOpt) plotPieceOwnText(piece, &line, offset);
  if (o.plotSizeName || o.plotBundleNumber) plotSizeText(piece, &line, offset);
  if (o.plotPieceXY) plotPieceXYText(piece, &line, offset);
  if (o.plotGarmentName) plotGarmentNameText(piece, &line, offset);
  if (o.plotGarmentText2Opt) plotGarmentText2(piece, &line, offset);
  if (o.plotMarkerName) plotMarkerNameText(piece, &line, offset);
  if (o.plotMarkerText1Opt) plotMarkerText1(piece, &line, offset);
  if (o.freeTextOn) plotFreeText(piece, o.freeText, &line, offset);
}

}  // namespace

/* ---------------------------------------------------------------- one piece */

void plotPlacedPiece(PatInstance **piece, int outlineTool, int marksTool) {
  if (!piece || !*piece) return;
  if (gStripMode.on) advanceStrips(piece);
  const MrkPlotOptions *options = curPlotOptions();
  if (!options) return;
  ModelSwitches switches(*options);
  MPieceRec **entry = (*piece)->entry;
  MGarmentRec **g = garmentOf(piece);
  uint8_t withOuter = 0;
  if (g) {
    int32_t p = (*entry)->pieceIndex;
    /* The piece's flag word asks for the outer (buffered) ring as well. */
    if (p >= 0 && p < kMrkMaxPieces) withOuter = ((*g)->pieceFlags[p] & kBufferTestMain) ? 1 : 0;
  }
  /* Whether this piece gets its outline pass: its partner half goes with it. */
  const int32_t mode = options->outlineMode;
  bool outlinePass = outlineTool != kPlotToolNone && mode != kOutlineNone &&
                     (mode != kOutlineFirstOfPage || gFirstPieceOfPage);
  plotPieceMarks(piece, outlineTool, marksTool, withOuter);
  if (!outlinePass || isSecondMark(g)) return;
  const int32_t code = (*piece)->orientation;
  if (code > kOrientFoldSecondX && outlineTool == kPlotToolCut) {
    PieceOutlineRec **partner = pairPartnerOutline(entry, code, (*piece)->outline);
    if (partner && outlineHoldsData(partner)) {
      selectTool(kPlotToolCut);
      DPoint at{(*piece)->position.x + gPageOffset.x, (*piece)->position.y + gPageOffset.y};
      plotPieceContour(partner, at, withOuter);
    }
  }
}

void plotPieceMarks(PatInstance **piece, int outlineTool, int marksTool, uint8_t withOuter) {
  if (!piece || !*piece) return;
  MGarmentRec **g = garmentOf(piece);
  if (isSecondMark(g)) return;
  const PlotConfig *c = config();
  const MrkPlotOptions *opt = curPlotOptions();
  if (!c || !opt) return;
  const MrkPlotOptions o = *opt;  /* the handle may move while the piece is written */
  const double pieceText = pieceTextHeight(c);
  const bool symbolsWithOutline = c->choiceAFlag != 0;
  layoutPieceTexts(piece, markerUnitsPerCm * (pieceText + 0.3), gPlotLabels.widthFactor);
  const int32_t code = (*piece)->orientation;
  const bool mirrored = code >= kOrientFoldFirst && code <= kOrientFoldSecondX;
  const DPoint at{(*piece)->position.x + gPageOffset.x, (*piece)->position.y + gPageOffset.y};
  PieceOutlineRec **outline = (*piece)->outline;
  const bool markerMade = isMarkerMade(g);

  if (outlineTool != kPlotToolNone && o.outlineMode != kOutlineNone &&
      (o.outlineMode != kOutlineFirstOfPage || gFirstPieceOfPage)) {
    gFirstPieceOfPage = 0;
    selectTool(outlineTool);
    plotPieceContour(outline, at, withOuter);
    if (o.plotSymbols && symbolsWithOutline && !markerMade) plotPieceSymbols(outline, at);
    if (outlineTool == kPlotToolPen && o.plotInternalRingsOpt) plotInternalRings(outline, at, 2);
  }
  if (marksTool == kPlotToolNone || markerMade) return;
  selectTool(marksTool);
  if (o.plotSymbols && !symbolsWithOutline) plotPieceSymbols(outline, at);
  if (o.plotInternalRingsOpt) plotInternalRings(outline, at, 1);
  if (o.plotMarkedElements) plotFlaggedElements(outline, at, false, false, mirrored);
  if (o.plotMarkedElementsExtra) plotFlaggedElements(outline, at, false, true, mirrored);
  if (o.plotDashedElements) plotFlaggedElements(outline, at, true, false, mirrored);
  if (o.plotThreePointMarkOpt) plotThreePointMark(outline, at);
  plotPieceTexts(piece, at, o);
}

/* ---------------------------------------------------------------- contours and rings */

void plotPieceContour(PieceOutlineRec **outline, DPoint position, uint8_t withOuter) {
  if (!outline || !*outline || !outlineHoldsData(outline)) return;
  if ((*outline)->sew && withOuter) plotOutlinePoints((*outline)->main, position);
  if (outlineHasPlotNotches(outline) && buildOutlineNotchShapes(outline))
    plotNotchedOutline(outline, position);
  else
    plotPieceRing(outline, position);
}

void plotPieceRing(PieceOutlineRec **outline, DPoint position) {
  if (!outline || !*outline || !outlineHoldsData(outline)) return;
  plotOutlinePoints((*outline)->sew ? (*outline)->sew : (*outline)->main, position);
}

void plotOutlinePoints(const PiecePolyRec *ring, DPoint pageOffset) {
  const DPoint *pts = ring ? polyPoints(ring) : nullptr;
  const uint8_t *marks = ring ? polyMarks(ring) : nullptr;
  if (!pts || !marks || ring->count < 1) return;
  const int32_t n = ring->count;
  const DPoint *tips = polyNotchTips(ring);
  const bool notches = notchesOn() && tips && ring->notchCount > 0;
  const bool shaped = config() && config()->choiceA == kShapedNotchStyle;
  const bool contour = takesContours();
  const bool printer = toPrinter();
  const int type = deviceType();
  int32_t g = (marks[0] & kPolyMarkNotch) ? 1 : 0;
  LongPt d, last;
  if (contour && (type == 16 || type == 32)) gContourStart = 0;
  markerToPlotPt(pts[0], pageOffset, &d);
  contourMove(d);
  if (contour && type == 29) gContourStart = 0;
  last = d;
  bool afterNotch = false;
  for (int32_t i = 1; i <= n; i++) {
    if (contour && i >= 2) {
      gContourEnd = afterNotch ? 1 : 0;
      afterNotch = false;
    }
    if (i == n) gContourStart = 1;
    markerToPlotPt(pts[i], pageOffset, &d);
    if (printer && i != n && !(marks[i] & kKeepMarks) &&
        std::abs(d.x - last.x) <= kPrinterDropDistance &&
        std::abs(d.y - last.y) <= kPrinterDropDistance)
      continue;
    last = d;
    if (!notches || !(marks[i] & kPolyMarkNotch) || g >= ring->notchCount) {
      contourDraw(d, contour);
      continue;
    }
    /* A notch: the vertex, the slot or the line to the notch point, and back. */
    uint8_t savedStart = gContourStart;
    gContourStart = 1;
    contourDraw(d, contour);
    gContourEnd = 1;
    LongPt corners[4];
    if (shaped && calcNotchShape(pts, n, i, tips[g], pageOffset, corners)) {
      for (const LongPt &k : corners) contourDraw(k, contour);
    } else {
      LongPt t;
      markerToPlotPt(tips[g], pageOffset, &t);
      contourDraw(t, contour);
    }
    contourDraw(d, contour);
    afterNotch = true;
    gContourStart = savedStart;
    g++;
  }
  gContourEnd = 1;
  endContour(contour);
}

int32_t calcNotchShape(const DPoint *points, int32_t n, int32_t vertex, DPoint notchPoint,
                       DPoint pageOffset, LongPt corners[4]) {
  if (!points || n < 1 || vertex < 0 || vertex > n) return 0;
  const PlotConfig *c = config();
  const double width = c && c->markSize > 0 ? c->markSize : kDefNotchWidth;
  const double w = kModelUnitsPerCm * width / 2;
  const DPoint V = points[vertex], T = notchPoint;
  DPoint k[4];
  if (std::fabs(V.x - T.x) < kAxisTolerance) {
    if (std::fabs(V.y - T.y) < kAxisTolerance) return 0;
    /* The slot runs along y. */
    double s = V.y < T.y ? 1 : -1;
    k[0] = DPoint{V.x + s * w, V.y};
    k[1] = DPoint{V.x + s * w, T.y};
    k[2] = DPoint{V.x - s * w, T.y};
    k[3] = DPoint{V.x - s * w, V.y};
  } else if (std::fabs(V.y - T.y) < kAxisTolerance) {
    /* The slot runs along x. */
    double s = V.x < T.x ? 1 : -1;
    k[0] = DPoint{V.x, V.y - s * w};
    k[1] = DPoint{T.x, V.y - s * w};
    k[2] = DPoint{T.x, V.y + s * w};
    k[3] = DPoint{V.x, V.y + s * w};
  } else {
    /* The notch line, the bottom line through the notch point across it, and the outline's
       edges to the next and the previous point (point n repeats point 0). */
    const DPoint next = points[vertex == n ? 1 : vertex + 1];
    const DPoint prev = points[vertex == 0 ? n - 1 : vertex - 1];
    double a, b, cc, pa, pb, pc, na, nb, nc, ra, rb, rc;
    if (!normLineFromPts(V, T, &a, &b, &cc) || !perpLineEqAtPt(T, V, T, &pa, &pb, &pc) ||
        !normLineFromPts(V, next, &na, &nb, &nc) || !normLineFromPts(V, prev, &ra, &rb, &rc))
      return 0;
    return cornerAt(a, b, cc + w, na, nb, nc, pageOffset, &corners[0]) &&
                   cornerAt(a, b, cc + w, pa, pb, pc, pageOffset, &corners[1]) &&
                   cornerAt(a, b, cc - w, pa, pb, pc, pageOffset, &corners[2]) &&
                   cornerAt(a, b, cc - w, ra, rb, rc, pageOffset, &corners[3])
               ? 1
               : 0;
  }
  for (int j = 0; j < 4; j++) markerToPlotPt(k[j], pageOffset, &corners[j]);
  return 1;
}
