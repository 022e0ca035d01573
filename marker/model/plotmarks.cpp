/*
 * plotmarks.cpp: marks and labels of placed pieces on the plot (see plotmarks.h).
 */
#include "marker/model/plotmarks.h"

#include <cmath>
#include <cstring>

#include "geometry/units.h"
#include "marker/model/bundles.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/plotnotches.h"
#include "marker/model/plotpanels.h"
#include "marker/model/plotsettings.h"
#include "output/plot/devtext.h"
#include "output/plot/outtext.h"
#include "output/plot/pagelayout.h"
#include "output/plot/plotdriver.h"
#include "patmodel/annot.h"
#include "patmodel/garment.h"
#include "patmodel/geommove.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "platform/toolbox/pstrings.h"

// Draws what a placed piece carries on the plot besides its outline: label lines, internal lines,
// symbols, the grain line and annotations. The label producers fetch a text from the piece's
// entry, garment or pattern, or from the current marker, and hand it to one helper that turns a
// running counter into a line number for plotLabelLine. Geometry is mapped by markerToPlotPt and
// ends in clipped pen strokes or in the driver's circle and text slots. initPieceTextLayout has to
// run before the labels, because the line step kept in gPlotLabels starts at 0 and would put all
// lines on one spot.
PlotLabelState gPlotLabels = {0, 0.6, 0};

namespace {

/* Flags of an internal line link, the second byte above the first. */
enum {
  // Lines with this bit, kLineMarked or kLineFrame are skipped by plotInternalRings and left to
  // plotFlaggedElements.
  kLineCut = 0x01,
  kLineSecondPass = 0x04,
  // The two mark bits are independent of kLineSecondPass: a line may be stroked in pass 2 and have
  // its point marks drawn in pass 1.
  kLineMarksPass2 = 0x08,
  kLineMarksPass1 = 0x10,
  kLineMarked = 0x40,
  kLineFrame = 0x100
};
/* Label bit: written along the grain line. */
constexpr uint8_t kLabelAlongGrain = 0x40;

const PlotConfig *config(void) { return gCurPlotConfig ? *gCurPlotConfig : nullptr; }
bool toPrinter(void) { return gMrkOutputMode == kMrkOutputPrinter; }

uint16_t linkFlags(const AttachLinkRec *l) {
  // The second byte moves up by eight bits, so a linkFlags2 of 0x01 reads as 0x100, which is
  // kLineFrame.
  return (uint16_t)(l->linkFlags | (l->linkFlags2 << 8));
}

/* The devices that draw internal lines in two passes (pens, then knives). */
bool separatePasses(void) {
  const PlotConfig *c = config();
  // The printer and a missing configuration count as single-pass, so the pass number does not
  // filter lines there.
  if (toPrinter() || !c) return false;
  switch (c->deviceType) {
    case 4: case 8: case 10: case 12: case 14: case 18: case 27: return true;
    default: return false;
  }
}

// Moves to p with down 0 and draws to it with down 1; a figure starts with a 0 call and its order
// of calls is its shape.
void strokeTo(DPoint p, DPoint offset, uint8_t down) {
  LongPt d;
  markerToPlotPt(p, offset, &d);
  plotClippedSegment(d.x, d.y, down);
}

void strokeLine(const PiecePolyRec *poly, DPoint offset) {
  // The const is cast away because buildNotchShapes stores its table in the polygon. The table
  // stays there for later strokes until freeNotchShapes drops it.
  PiecePolyRec *p = const_cast<PiecePolyRec *>(poly);
  // When the shapes cannot be built, for instance for lack of memory, the line is still drawn,
  // without notches.
  if (polyHasPlotNotches(p) && buildNotchShapes(p)) plotNotchedPoly(p, offset);
  else plotPlainPoly(poly, offset);
}

/* The placed piece's garment, entry and piece pattern, nil where one is missing. */
MPieceRec **entryOf(PatInstance **inst) { return inst && *inst ? (*inst)->entry : nullptr; }
MGarmentRec **garmentOf(PatInstance **inst) {
  MPieceRec **e = entryOf(inst);
  return e ? (*e)->garment : nullptr;
}
PatRec **patternOf(PatInstance **inst) {
  MPieceRec **e = entryOf(inst);
  MGarmentRec **g = garmentOf(inst);
  // A garment is found only through an entry, so this one test also makes the use of *e below
  // valid.
  if (!g) return nullptr;
  int32_t p = (*e)->pieceIndex;
  // The index is checked against the fixed size of piecePats; an index out of range gives nil, and
  // the callers then write no line.
  return p >= 0 && p < kMrkMaxPieces ? (*g)->piecePats[p] : nullptr;
}
GarmentRec **garmentRecOf(PatInstance **inst) {
  MGarmentRec **g = garmentOf(inst);
  return g ? (*g)->garmentRec : nullptr;
}

/* Writes the producer's line and counts it. */
void produceLine(PatInstance **inst, int32_t *counter, DPoint offset, const void *text,
                 uint8_t kind) {
  PieceOutlineRec **o = inst && *inst ? (*inst)->outline : nullptr;
  if (!o || !text) return;
  int32_t i = *counter;
  if ((*o)->flags & kOutlineLabelHalf) i += gPlotLabels.lineOffset;
  plotLabelLine(o, offset, text, kind, i);
  *counter += 1;
}

void produceCText(PatInstance **inst, int32_t *counter, DPoint offset, const char *text) {
  // An empty text leaves the counter alone, so the next producer takes this line and no gap
  // appears in the label.
  if (text && *text) produceLine(inst, counter, offset, text, kPlotTextZeroEnded);
}

}  // namespace

/* ---------------------------------------------------------------- labels */

void initPieceTextLayout(void) {
  const PlotConfig *c = config();
  double product = c ? pieceTextHeight(c) * c->scaleX * gPlotScaleFactor : 0;
  // A product of 0.5 gives a step of 4. A product of 0.1 gives 2, which the correction below
  // multiplies by 2.5 to 5; a product of 0 gives 2.75.
  double step = (product + 0.3) * 5;
  /* Tiny texts keep a readable line step; a zero size counts as the smallest. */
  if (product < 0.25) step = product > 0 ? step * (0.25 / product) : (0.25 + 0.3) * 5;
  gPlotLabels.lineStep = step;
  gPlotLabels.widthFactor = c && !toPrinter() && isTextCmdDevice(c->deviceType) ? 0.8 : 0.6;
  const MrkPlotSwitches &sw = gMrkPlotSwitches;
  // The sum is a count of lines only as long as each switch holds 0 or 1.
  gPlotLabels.lineOffset = sw.labelSize + sw.labelPieceName + sw.labelStyle1 + sw.labelStyle2 +
                           sw.labelMarkerName + sw.labelMarkerText + sw.labelBundle;
  /* The driver's text sizes use the same width factor. */
  gCharAspect = gPlotLabels.widthFactor;
  // Runs last, once the new label state is complete, since the label spots are to be recomputed
  // for this plot.
  if (gCurMarker) markAllOutlinesForLabels(gCurMarker);
}

void labelTextSize(PieceOutlineRec **outline, int32_t *step, int32_t *height, int32_t *width) {
  *step = (int32_t)gPlotLabels.lineStep;
  *height = gLabelTextSize;
  *width = gLabelCharWidth;
  uint8_t flags = outline && *outline ? (*outline)->flags : 0;
  // The quarter flag wins when both are set. The divisions are on integers and drop the remainder:
  // a height of 30 becomes 15 at half size and 7 at quarter size.
  int32_t div = flags & kOutlineLabelQuarter ? 4 : flags & kOutlineLabelHalf ? 2 : 1;
  *step /= div;
  *height /= div;
  *width /= div;
}

void plotLabelLine(PieceOutlineRec **outline, DPoint offset, const void *text, uint8_t kind,
                   int32_t i) {
  if (!outline || !*outline || !text || !gPlotText) return;
  int32_t step, height, width;
  labelTextSize(outline, &step, &height, &width);
  const uint8_t flags = (*outline)->flags;
  const bool turned = (flags & kOutlineLabelTurned) != 0;
  const bool unrotated = gPlotPanel.unrotated != 0;
  if (!(flags & kLabelAlongGrain)) {
    DPoint anchor = (*outline)->labelSpot;
    if (i > 0) {
      double d = (double)i * step;
      if (toPrinter() && !unrotated) d += 4.0 * i;
      bool alongX;
      // On the printer the panel's rotation picks the axis unless printerLabelAcross is set; in
      // the other cases the label's own turn picks it.
      if (toPrinter() && !gMrkPlotSwitches.printerLabelAcross) alongX = unrotated;
      else alongX = turned;
      if (alongX) anchor.x -= d;
      else anchor.y -= d;
    }
    LongPt p;
    markerToPlotPt(anchor, offset, &p);
    plotTextPenTo(p.x, p.y);
    uint8_t dir;
    // The text direction is chosen apart from the line axis above, so a change to one of them has
    // to be checked against the other for printer and plotter, turned and unturned, rotated and
    // unrotated.
    if (toPrinter() && unrotated) dir = turned ? kTextAlongX : kTextAlongY;
    else if (!turned) dir = kTextAlongX;
    else dir = unrotated ? kTextAlongY : kTextAlongNegY;
    gPlotText(text, p.x, p.y, kind, height, width, dir, 0, 0, 0, 0);
    return;
  }
  DPoint anchor;
  double ux, uy;
  int32_t dx, dy;
  // The line number goes into textAlongLine, which gives the anchor, so no further shift by i is
  // applied here.
  textAlongLine((*outline)->grain[0], (*outline)->grain[1], i, step, &anchor, &ux, &uy, &dx, &dy);
  uint8_t dir;
  // The tests take (ux, uy) as a unit vector. Directions within about 0.8 degrees of the x axis
  // count as along it, while the y axis accepts only about 0.006 degrees; the rest is written
  // along the vector.
  if (std::fabs(ux - 1) < 0.0001) dir = kTextAlongX;
  else if (std::fabs(ux + 1) < 0.0001) dir = kTextAlongNegX;
  else if (std::fabs(ux) < 0.0001) dir = uy > 0 ? kTextAlongY : kTextAlongNegY;
  else dir = kTextAlongVector;
  LongPt p;
  markerToPlotPt(anchor, offset, &p);
  plotTextPenTo(p.x, p.y);
  gPlotText(text, p.x, p.y, kind, height, width, dir, ux, uy, dx, dy);
}

void plotPieceOwnText(PatInstance **inst, int32_t *counter, DPoint offset) {
  PatRec **pat = patternOf(inst);
  if (pat) produceCText(inst, counter, offset, (*pat)->name);
}

void plotSizeText(PatInstance **inst, int32_t *counter, DPoint offset) {
  MPieceRec **e = entryOf(inst);
  MGarmentRec **g = garmentOf(inst);
  if (!g) return;
  const int32_t s = (*e)->sizeIndex;
  Str255 bundle;
  // A zero length byte is an empty Pascal string, so the joining step below adds nothing when
  // there is no bundle number.
  bundle[0] = 0;
  if (gMrkPlotSwitches.labelBundle && (*inst)->bundle != -1) {
    /* The number the cut labels and the piece list give the piece (counted from 1), so that
       a bundle's plotted pieces and its cut pieces carry the same number. */
    const int32_t n = pieceBundleNumber(inst) + gMrkPlotSwitches.firstBundleOffset;
    Str255 number;
    bundleNumberText(n, number);
    bundle[1] = ' ';
    bundle[2] = '<';
    // The cap at 251 leaves room for the space, the two brackets and the length byte. The number
    // 12 gives " <12>": the length is first 4, and the closing bracket makes it 5.
    std::memcpy(bundle + 3, number + 1, number[0] <= 251 ? number[0] : 251);
    bundle[0] = (uint8_t)(2 + (number[0] <= 251 ? number[0] : 251));
    bundle[++bundle[0]] = '>';
  }
  // With the size switched off, the empty text lets the bundle number form the line by itself.
  const char *size = "";
  if (gMrkPlotSwitches.labelSize) {
    GarmentRec **gar = (*g)->garmentRec;
    size = gar && s >= 0 && s < (*gar)->sizeCount ? (*gar)->sizeNames[s] : nullptr;
    // A size that is asked for but cannot be found drops the whole line, bundle number included.
    if (!size) return;
  }
  Str255 line;
  CopyCStringToPascal(size, line);
  int room = 255 - line[0];
  // The bundle part is cut to what a 255-byte Pascal string can still take. Size "M" leaves 254
  // bytes, so all 5 of " <12>" fit and the line is "M <12>".
  int add = bundle[0] < room ? bundle[0] : room;
  std::memcpy(line + 1 + line[0], bundle + 1, (size_t)add);
  line[0] = (uint8_t)(line[0] + add);
  if (line[0] == 0) return;
  produceLine(inst, counter, offset, line, kPlotTextPascal);
}

void plotPieceXYText(PatInstance **inst, int32_t *counter, DPoint offset) {
  PatRec **pat = patternOf(inst);
  if (!pat) return;
  Str255 text;
  formatPatXYPair(pat, text, 1);
  if (text[0]) produceLine(inst, counter, offset, text, kPlotTextPascal);
}

void plotGarmentNameText(PatInstance **inst, int32_t *counter, DPoint offset) {
  GarmentRec **gar = garmentRecOf(inst);
  if (gar) produceCText(inst, counter, offset, (*gar)->styleName);
}

void plotGarmentText2(PatInstance **inst, int32_t *counter, DPoint offset) {
  GarmentRec **gar = garmentRecOf(inst);
  if (gar) produceCText(inst, counter, offset, (*gar)->text2);
}

void plotMarkerNameText(PatInstance **inst, int32_t *counter, DPoint offset) {
  // The name belongs to gCurMarker, not to inst, which only supplies the outline to write on; the
  // marker being plotted has to be the current one.
  MrkPatDoc **head = gCurMarker ? (*gCurMarker)->patDoc : nullptr;
  if (!head || (*head)->fileInfo.name[0] == 0) return;
  /* The file system's name in the program's set, as every label text is. */
  Str255 name;
  fileNameToProgramText((*head)->fileInfo.name, name);
  produceLine(inst, counter, offset, name, kPlotTextPascal);
}

void plotMarkerText1(PatInstance **inst, int32_t *counter, DPoint offset) {
  MrkParamRec **params = gCurMarker ? (*gCurMarker)->params : nullptr;
  if (params) produceCText(inst, counter, offset, (*params)->text1);
}

void plotFreeText(PatInstance **inst, const char *text, int32_t *counter,
                         DPoint offset) {
  produceCText(inst, counter, offset, text);
}

/* ---------------------------------------------------------------- lines and symbols */

void plotInternalRings(PieceOutlineRec **outline, DPoint offset, int pass) {
  if (!outline || !*outline || !outlineHoldsData(outline)) return;
  const bool filter = separatePasses();
  for (AttachLinkRec *l = (*outline)->innerLinks; l; l = l->next) {
    uint16_t f = linkFlags(l);
    const PiecePolyRec *poly = (const PiecePolyRec *)l->object;
    if (!poly || (f & (kLineCut | kLineMarked | kLineFrame))) continue;
    bool second = (f & kLineSecondPass) != 0;
    // Without separate passes each call strokes all the plain lines, so a second call would draw
    // them again.
    if (!filter || (pass == 1 && !second) || (pass == 2 && second)) strokeLine(poly, offset);
    if ((f & (kLineMarksPass1 | kLineMarksPass2)) &&
        (!filter || (pass == 1 && (f & kLineMarksPass1)) || (pass == 2 && (f & kLineMarksPass2))))
      plotPointMarks(poly, offset);
  }
  // Annotations are tied to pass 1 on every device, also where lines ignore the pass.
  if (pass == 1)
    for (AttachLinkRec *l = (*outline)->annotLinks; l; l = l->next)
      plotAnnotation((AnnotRec *)l->object, offset);
}

void plotFlaggedElements(PieceOutlineRec **outline, DPoint offset, bool dashed, bool frames,
                      bool extra) {
  if (!outline || !*outline || !outlineHoldsData(outline)) return;
  for (AttachLinkRec *l = (*outline)->innerLinks; l; l = l->next) {
    uint16_t f = linkFlags(l);
    const PiecePolyRec *poly = (const PiecePolyRec *)l->object;
    // Frames are taken on top of the lines chosen by dashed, and they follow its line style:
    // dashed when it is set, solid otherwise.
    bool frame = frames && (f & kLineFrame);
    bool chosen = dashed ? (f & kLineCut) != 0 : (f & kLineMarked) != 0;
    if (!poly || !(chosen || frame)) continue;
    if (dashed && gPlotLineStyle) gPlotLineStyle(kPlotDashed);
    plotPlainPoly(poly, offset);
    // The style belongs to the driver and outlasts this call, so it is set back before anything
    // else is stroked, the frame's extra line included.
    if (dashed && gPlotLineStyle) gPlotLineStyle(kPlotSolid);
    const DPoint *pts = polyPoints(poly);
    // Points run from 0 to count inclusive, so a count of 2 is the least for which pts[2] exists.
    if (frame && extra && pts && poly->count >= 2) {
      strokeTo(pts[0], offset, 0);
      strokeTo(pts[2], offset, 1);
    }
  }
}

void plotPointMarks(const PiecePolyRec *poly, DPoint offset) {
  const DPoint *pts = poly ? polyPoints(poly) : nullptr;
  const PlotConfig *c = config();
  if (!pts || !c) return;
  double z = kModelUnitsPerCm * c->distanceC;
  // The count is the index of the last point, hence the inclusive bound. The marks use
  // kInnerPointMark, so they never get the square of a boxed point.
  for (int32_t i = 0; i <= poly->count; i++)
    plotSymbol(c->choiceC, kInnerPointMark, pts[i], offset, c->distanceC, z, z / 2);
}

PieceOutlineRec **plotPieceSymbols(PieceOutlineRec **outline, DPoint offset) {
  const PlotConfig *c = config();
  if (!outline || !*outline || !c || (*outline)->innerCount < 1 || !(*outline)->innerPoints)
    return outline;
  double z = markerUnitsPerCm * symbolSize(c), h = z / 2;
  const PlotPanelState &w = gPlotPanel;
  for (int32_t k = 0; k < (*outline)->innerCount; k++) {
    // The handle is dereferenced anew and the record copied in each round, so no pointer into the
    // block is held across plotSymbol.
    InnerPointRec r = ((InnerPointRec *)*(*outline)->innerPoints)[k];
    // This position serves only the panel test; the symbol itself is drawn from r.pos and offset.
    DPoint t{r.pos.x + offset.x + w.x0, r.pos.y + offset.y + w.y0};
    if (w.x0 < 0) {
      t.x -= gPlotPanelShift.x;
      t.y -= gPlotPanelShift.y;
    }
    // The margin of 50 units keeps symbols that reach in from outside the panel. With x0 = 1000
    // and x1 = 2000, a point at 960 or 2040 is drawn and one at 940 is not.
    if (t.x >= w.x0 - 50 && t.x <= w.x1 + 50 && t.y >= w.y0 - 50 && t.y <= w.y1 + 50)
      plotSymbol(symbolStyle(c), r.kind, r.pos, offset, symbolSize(c), z, h);
  }
  return outline;
}

void plotSymbol(int32_t symbolKind, int32_t innerKind, DPoint p, DPoint offset, double size,
                double, double h) {
  if (innerKind == kInnerPointHidden) return;
  const double x = p.x, y = p.y;
  switch (symbolKind) {
    case kSymbolCircle: {
      LongPt d;
      markerToPlotPt(p, offset, &d);
      // The circle takes its radius from size in cm, not from h in model units, so the two have to
      // describe the same size.
      if (gPlotCircle) gPlotCircle(d.x, d.y, size / 2);
      break;
    }
    case kSymbolCross:
      strokeTo(DPoint{x - h, y - h}, offset, 0);
      strokeTo(DPoint{x + h, y + h}, offset, 1);
      strokeTo(DPoint{x - h, y + h}, offset, 0);
      strokeTo(DPoint{x + h, y - h}, offset, 1);
      break;
    case kSymbolPlus:
      strokeTo(DPoint{x, y - h}, offset, 0);
      strokeTo(DPoint{x, y + h}, offset, 1);
      strokeTo(DPoint{x - h, y}, offset, 0);
      strokeTo(DPoint{x + h, y}, offset, 1);
      break;
    default:
      break;
  }
  // The square is drawn around any symbol, also when symbolKind matches no case. It has the same
  // half size h, so the ends of a cross meet its corners.
  if (innerKind == kInnerPointBoxed) {
    strokeTo(DPoint{x - h, y - h}, offset, 0);
    strokeTo(DPoint{x + h, y - h}, offset, 1);
    strokeTo(DPoint{x + h, y + h}, offset, 1);
    strokeTo(DPoint{x - h, y + h}, offset, 1);
    strokeTo(DPoint{x - h, y - h}, offset, 1);
  }
}

void plotThreePointMark(PieceOutlineRec **outline, DPoint offset) {
  if (!outline || !*outline || !outlineHoldsData(outline)) return;
  // One pen-up move and two strokes make a single connected line through the three grain points.
  strokeTo((*outline)->grain[0], offset, 0);
  strokeTo((*outline)->grain[1], offset, 1);
  strokeTo((*outline)->grain[2], offset, 1);
}

void plotAnnotation(AnnotRec *annot, DPoint offset) {
  if (!annot || !gPlotAnnotText) return;
  const double size = annot->style.size;
  // A size of 10 with both panel scales at 2, both annotation scales at 1 and a width factor of
  // 0.6 gives a height of 20 and a width of 12.
  int32_t height = nint(size * gPlotPanel.scaleY * annot->vScale);
  int32_t width = nint(size * gPlotLabels.widthFactor * gPlotPanel.scaleX * annot->hScale);
  // The annotation is moved in place and moved back after the driver call. An exit added between
  // the two would leave the pattern's text displaced for later plots.
  offsetAnnot(annot, offset);
  /* The moved annotation already carries the offset: its origin maps without it. */
  LongPt p;
  markerToPlotPt(DPoint{(double)annot->textRect.left, (double)annot->textRect.top + size},
                 DPoint{0, 0}, &p);
  gPlotAnnotText(annot, p.x, p.y, DPoint{0, 0}, width, height);
  offsetAnnot(annot, DPoint{-offset.x, -offset.y});
}
