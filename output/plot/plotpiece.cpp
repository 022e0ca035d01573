/*
 * plotpiece.cpp: the pass plans and the writing of one plot item (see plotpiece.h).
 */
#include "output/plot/plotpiece.h"

#include <math.h>
#include <string.h>

#include "geometry/bound.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/units.h"
#include "output/plot/devtext.h"
#include "output/plot/hpgl.h"
#include "output/plot/outtext.h"
#include "output/plot/pagelayout.h"
#include "output/plot/plotdriver.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"

namespace {

// Writes the items of gPlotItems that meet the current page to the output device through the gPlot
// calls. plotItemsOnPage picks an order of tool passes from the output kind and device type, and
// each pass hands plotItem the tools for outline, inner part and point marks. plotItem selects a
// tool, then walks the item's rings, whose points go through pageOffset and toDevicePt to become
// device coordinates. The drawing helpers rely on the pen position left by the call before, so a
// ring begins with a pen-up move and its edges follow in ring order.
constexpr double kNear = 0.0001;
constexpr double kInnerMarkMargin = 50.0;  /* inner marks this far beside the page still go */

PlotConfig *config(void) { return *gCurPlotConfig; }

// An option that plotOption has no entry for counts as off.
bool optionOn(int n) {
  uint8_t *o = plotOption(config(), n);
  return o && *o;
}

int deviceType(void) { return config()->deviceType; }

// Device types for which plotItemsOnPage sweeps the whole list once per pass instead of finishing
// item by item.
bool isPassType(int t) { return t == 4 || t == 8 || t == 10 || t == 14 || t == 18 || t == 27; }

bool isSplineRunType(int t) { return t == 16 || t == 29; }

void penTo(DPoint p, DPoint offset, uint8_t down) {
  LongPt d;
  toDevicePt(p, offset, &d);
  gPlotPenTo(d.x, d.y, down);
}

// kToolNone leaves the tool as it is.
void selectTool(int tool) {
  if (tool == kToolCut) gPlotSelectCut();
  else if (tool == kToolPen) gPlotSelectPen();
}

bool isLinkedCopy(const PlotItemRec *it) { return (it->flags1 & kAttrLinkedCopy) != 0; }

/* The item offset on the page: every point is handed over relative to the page origin. */
DPoint pageOffset(const PlotItemRec *it) {
  return DPoint{it->offset.x - gPageOrigin.x, it->offset.y - gPageOrigin.y};
}

// The region is kept in pattern coordinates, so the offset moves its box to where the item lies in
// the layout: left 10 with offset 5.5 gives 15.5. The region must exist, which itemOnPage checks
// first.
DRect itemRect(PlotItemRec **item) {
  const Rect &r = (**(*item)->region).rgnBBox;
  DPoint o = (*item)->offset;
  return DRect{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
}

/* The line of edge e at its end v: through the edge's other vertex, or the spline's tangent at
   the node next to v. 0 when it has none. */
int edgeLineAt(EdgeRec *e, bool atStart, double *a, double *b, double *c) {
  if (!e) return 0;
  // A spline with a count below 3 is treated as the straight line between the edge's two vertices.
  // With count 5 the tangent is taken at index 0 for the start and at index 3 for the end.
  if (e->curveType == kCurveSpline && e->spline && e->spline->count >= 3) {
    long k = atStart ? 0 : e->spline->count - 2;
    return splineTangentNode(e->spline, k, a, b, c);
  }
  return normLineFromPts(e->start->pos, e->end->pos, a, b, c);
}

/* The garment name of the label and the header, zero-terminated. */
void garmentName(char *out, size_t size) {
  // Emptied first, so that without a current garment the caller still gets a valid, empty string.
  out[0] = 0;
  if (!gCurGarment || !*gCurGarment) return;
  /* The file system's name in the program's set, as every label text is. */
  Str255 n;
  fileNameToProgramText((*gCurGarment)->fileInfo.name, n);
  // n is a Pascal string with its length in n[0]. A longer name is cut so that the closing zero
  // fits; a buffer of 256 holds the longest one, 255 characters.
  size_t len = n[0] < size - 1 ? n[0] : size - 1;
  memcpy(out, n + 1, len);
  out[len] = 0;
}

/* Runs one pass plan call, leaving out a call with nothing to write. */
void plotCall(PlotItemRec **item, const char *size, int outline, int inner, int marks) {
  if (outline == kToolNone && inner == kToolNone && marks == kToolNone) return;
  plotItem(item, size, outline, inner, marks);
}

}  // namespace

/* ---------------------------------------------------------------- pages */

bool itemOnPage(PlotItemRec **item) {
  // An item without a region has no known extent and counts as off the page.
  if (!(*item)->region) return false;
  return rectsMeet(itemRect(item), pageWindowRect());
}

// A linked copy also goes out when the item of its parent pattern is on the page, even if the copy
// itself lies beside it. This keeps the two together on one page.
bool itemOrParentOnPage(PlotItemRec **item) {
  if (itemOnPage(item)) return true;
  if (!isLinkedCopy(*item)) return false;
  PatRec **parent = (*(*item)->pattern)->parent;
  if (!parent) return false;
  for (PlotItemRec **o = gPlotItems; o; o = (*o)->next)
    if ((*o)->pattern == parent && o != item) return itemOnPage(o);
  return false;
}

void plotItemsOnPage(const char *size) {
  int type = deviceType();
  bool printer = gOutputKind == kOutputPrinter;
  // The plain plan: one call per item, everything with the cutting tool. Point marks are written
  // just for linked copies that ask for them, and here either mark flag leads to the same tool.
  if (printer || (type != 12 && !isPassType(type))) {
    for (PlotItemRec **it = gPlotItems; it; it = (*it)->next) {
      if (!itemOrParentOnPage(it)) continue;
      int marks = kToolNone;
      if (isLinkedCopy(*it) && ((*it)->flags2 & (kItemCopyMarksCut | kItemCopyMarksPen)))
        marks = kToolCut;
      plotItem(it, size, kToolCut, kToolCut, marks);
    }
    return;
  }
  // Both tools are used on one item before the next begins. A linked copy with flags2 0x50 gets
  // its point marks from the first call with the cutting tool and its outline from the second with
  // the pen; calls left with no tool are dropped by plotCall.
  if (type == 12) {
    for (PlotItemRec **it = gPlotItems; it; it = (*it)->next) {
      if (!itemOrParentOnPage(it)) continue;
      uint8_t f = (*it)->flags2;
      if (!isLinkedCopy(*it)) {
        plotCall(it, size, kToolNone, kToolCut, kToolNone);
        plotCall(it, size, kToolPen, kToolNone, kToolNone);
      } else {
        plotCall(it, size, (f & kItemCopyOutlinePen) ? kToolNone : kToolCut, kToolNone,
                 (f & kItemCopyMarksCut) ? kToolCut : kToolNone);
        plotCall(it, size, (f & kItemCopyOutlinePen) ? kToolPen : kToolNone, kToolNone,
                 (f & kItemCopyMarksPen) ? kToolPen : kToolNone);
      }
    }
  } else {
    // Three sweeps order the page by tool: inner parts, then the cut work of linked copies, both
    // with the cutting tool, and last the pen work. The outlines of ordinary patterns belong to
    // the pen sweep.
    for (PlotItemRec **it = gPlotItems; it; it = (*it)->next)
      if (itemOrParentOnPage(it)) plotCall(it, size, kToolNone, kToolCut, kToolNone);
    for (PlotItemRec **it = gPlotItems; it; it = (*it)->next) {
      if (!isLinkedCopy(*it) || !itemOrParentOnPage(it)) continue;
      uint8_t f = (*it)->flags2;
      plotCall(it, size, (f & kItemCopyOutlinePen) ? kToolNone : kToolCut, kToolNone,
               (f & kItemCopyMarksCut) ? kToolCut : kToolNone);
    }
    for (PlotItemRec **it = gPlotItems; it; it = (*it)->next) {
      if (!itemOrParentOnPage(it)) continue;
      uint8_t f = (*it)->flags2;
      if (!isLinkedCopy(*it)) plotCall(it, size, kToolPen, kToolNone, kToolNone);
      else
        plotCall(it, size, (f & kItemCopyOutlinePen) ? kToolPen : kToolNone, kToolNone,
                 (f & kItemCopyMarksPen) ? kToolPen : kToolNone);
    }
  }
  // The two-tool plans end on pen work, so the cutting tool is selected again for whatever is
  // written next.
  gPlotSelectCut();
}

/* ---------------------------------------------------------------- one item */

void plotItem(PlotItemRec **item, const char *, int outlineTool, int innerTool, int markTool) {
  PlotConfig *c = config();
  // Checked before any tool is selected, so a copy that is switched off produces no output at all.
  // Dart pieces are linked copies too but obey their own option.
  if (isLinkedCopy(*item)) {
    int option = ((*item)->flags4 & kItemDartPiece) ? kOptDartPieces : kOptLinkedCopies;
    if (!optionOn(option)) return;
  }
  DPoint offset = pageOffset(*item);
  bool innerMarks = optionOn(kOptInnerMarks);
  double innerSize = c->distanceB;
  if (outlineTool != kToolNone) {
    selectTool(outlineTool);
    plotRing((*item)->outline, offset);
    // choiceAFlag decides whether the inner marks go with the outline's tool or, further down,
    // with the inner tool. The two tests exclude each other, so a pass plan that splits outline
    // and inner part does not write them twice.
    if (innerMarks && c->choiceAFlag)
      plotInnerMarks(c->choiceB, (*item)->inner, offset, (*item)->refPoint, innerSize);
  }
  if (innerTool != kToolNone) {
    selectTool(innerTool);
    if (innerMarks && !c->choiceAFlag)
      plotInnerMarks(c->choiceB, (*item)->inner, offset, (*item)->refPoint, innerSize);
    // Linked copies carry no texts or grain line. When sizes are written together, the first size
    // alone carries them, as the label texts of nested sizes would otherwise be repeated for every
    // size.
    if (!isLinkedCopy(*item) && (!c->sizesTogether || (*item)->firstSize)) {
      /* The label lines need the place the label placement found; without one they are
         left out. */
      int32_t line = 0;
      bool labels = (*item)->labelPlaced != 0;
      if (labels && (optionOn(kOptSizeLabel) || optionOn(kOptPercentLabel)))
        plotLabelLine(item, &line, offset, (*item)->sizeText);
      if (labels && optionOn(kOptGarmentLabel)) {
        char garment[256];
        garmentName(garment, sizeof garment);
        plotLabelLine(item, &line, offset, garment);
      }
      if (labels && optionOn(kOptPatLabel)) plotLabelLine(item, &line, offset, (*item)->name);
      if (optionOn(kOptGrainLines)) plotGrainLine(item, offset);
    }
    if (optionOn(kOptDashedSecond)) plotDashedSeamLine((*item)->secondLine, offset);
  }
  if (markTool != kToolNone) {
    selectTool(markTool);
    // The mark size is in cm. plotPointMark gets it as it is for the circle, and converted to
    // model units for the strokes.
    double s = c->distanceC;
    VertexRec *ring = (*item)->outline;
    if (ring) {
      VertexRec *v = ring;
      do {
        plotPointMark(v->flags, c->choiceC, v->pos, offset, s, kModelUnitsPerCm * s,
                      kModelUnitsPerCm * s / 2);
        v = v->next;
      } while (v && v != ring);
    }
  }
}

// Each vertex writes its notch first and its outgoing edge second. That works because plotNotch
// brings the pen back to the vertex, where the edge has to start.
void plotRing(VertexRec *ring, DPoint offset) {
  if (!ring) return;
  penTo(ring->pos, offset, 0);
  VertexRec *v = ring;
  do {
    if (v->kind == kVertexCurve && v->dirPoint) plotNotch(v, offset);
    if (v->outEdge) plotEdge(v->outEdge, offset);
    v = v->next;
  } while (v && v != ring);
}

void plotEdge(EdgeRec *e, DPoint offset) {
  if (e->edgeFlags & kEdgeGap) return;  /* the missing side of an open outline */
  if (e->curveType == kCurveSpline && e->spline) plotSplineEdge(e, offset);
  else plotStraightEdge(e, offset);
}

// Draws from wherever the pen stands, so the caller must have brought it to the start of e.
void plotStraightEdge(EdgeRec *e, DPoint offset) { penTo(e->end->pos, offset, 1); }

void plotSplineEdge(EdgeRec *e, DPoint offset) {
  long n = splinePtCount(e->spline);
  if (n < 2 || !e->spline->pts) {
    plotStraightEdge(e, offset);
    return;
  }
  /* Devices 16 and 29 take the spline as one pen-down list: its pairs joined by commas,
     the command only before the first and the terminator only after the last. */
  bool run = gOutputKind == kOutputFile && isSplineRunType(deviceType());
  if (run) gHpglPairEnd = 0;
  // Point 0 is left out because the pen is already there. In a run with n = 4, k = 1 writes the
  // command and a pair, k = 2 a bare pair, k = 3 the last pair with the terminator. With n = 2 the
  // single pair gets both.
  for (long k = 1; k < n; k++) {
    DPoint p = ((DPoint *)*e->spline->pts)[k];
    if (run && k == 2) gHpglPenDownCmd = 0;
    if (run && k == n - 1) gHpglPairEnd = 1;
    penTo(p, offset, 1);
  }
  if (run) gHpglPenDownCmd = 1;
}

void plotNotch(VertexRec *v, DPoint offset) {
  // A notch consists of ordinary pen-down moves, so the command is switched on for them and the
  // caller's setting put back at the end.
  uint8_t saved = gHpglPenDownCmd;
  gHpglPenDownCmd = 1;
  DPoint q = *v->dirPoint;
  if (config()->choiceA == 3) {
    DPoint corners[4];
    // markSize is the full width of the box in cm; w is half of it in model units, measured to
    // either side of the notch line. If no box can be built, the plain stroke to q and back
    // remains.
    double w = kModelUnitsPerCm * config()->markSize / 2;
    if (boxNotchPoints(v, q, w, corners))
      for (DPoint &p : corners) penTo(p, offset, 1);
  }
  penTo(q, offset, 1);
  penTo(v->pos, offset, 1);
  gHpglPenDownCmd = saved;
}

// Corners 0 and 1 lie on one side of the line from p to q, 2 and 3 on the other, with 0 and 3 at
// the p end. The corners may be used only when the result is 1; a notch of no length has no
// direction and gives 0.
int boxNotchPoints(VertexRec *v, DPoint q, double w, DPoint corners[4]) {
  DPoint p = v->pos;
  if (fabs(p.x - q.x) < kNear && fabs(p.y - q.y) < kNear) return 0;
  // Upright notch: p (0,10), q (0,0) and w 2 give (-2,10), (-2,0), (2,0), (2,10). The sign s swaps
  // the sides when p lies below q, so the corners keep the same turning sense.
  if (fabs(p.x - q.x) < kNear) {
    double s = p.y >= q.y ? 1 : -1;
    corners[0] = DPoint{p.x - s * w, p.y};
    corners[1] = DPoint{p.x - s * w, q.y};
    corners[2] = DPoint{p.x + s * w, q.y};
    corners[3] = DPoint{p.x + s * w, p.y};
    return 1;
  }
  if (fabs(p.y - q.y) < kNear) {
    double s = p.x >= q.x ? 1 : -1;
    corners[0] = DPoint{p.x, p.y + s * w};
    corners[1] = DPoint{q.x, p.y + s * w};
    corners[2] = DPoint{q.x, p.y - s * w};
    corners[3] = DPoint{p.x, p.y - s * w};
    return 1;
  }
  double a, b, c;
  if (!normLineFromPts(p, q, &a, &b, &c)) return 0;
  double pa, pb, pc;  /* the perpendicular through q */
  if (!perpLineEqAtPt(q, p, q, &pa, &pb, &pc)) return 0;
  // For a slanted notch the corners at the p end are put on the adjoining edges, so the box meets
  // the outline there. Shifting c by w either way gives the two long sides, and the perpendicular
  // through q closes the far end.
  double oa, ob, oc, ia, ib, ic;
  if (!edgeLineAt(v->outEdge, true, &oa, &ob, &oc) || !edgeLineAt(v->inEdge, false, &ia, &ib, &ic))
    return 0;
  double x, y;
  if (!intsctLineEqs(a, b, c + w, oa, ob, oc, &x, &y)) return 0;
  corners[0] = DPoint{x, y};
  if (!intsctLineEqs(a, b, c + w, pa, pb, pc, &x, &y)) return 0;
  corners[1] = DPoint{x, y};
  if (!intsctLineEqs(a, b, c - w, pa, pb, pc, &x, &y)) return 0;
  corners[2] = DPoint{x, y};
  if (!intsctLineEqs(a, b, c - w, ia, ib, ic, &x, &y)) return 0;
  corners[3] = DPoint{x, y};
  return 1;
}

/* ---------------------------------------------------------------- marks and texts */

void plotInnerMarks(int32_t shape, VertexRec *inner, DPoint offset, VertexRec *refPoint,
                    double size) {
  if (!inner) return;
  /* offset is relative to the page; the absolute position adds the page origin back */
  VertexRec *v = inner;
  do {
    // The reference point is part of the inner ring but gets no mark.
    if (v != refPoint) {
      double x = v->pos.x + offset.x + gPageOrigin.x, y = v->pos.y + offset.y + gPageOrigin.y;
      // Points far from the page are skipped, while a mark centred just beside it may still reach
      // onto it. With page origin 1000, offset -800 and point 780, x is 980, which is above the
      // limit of 950.
      if (x >= gPageOrigin.x - kInnerMarkMargin && x <= gPageEnd.x + kInnerMarkMargin &&
          y >= gPageOrigin.y - kInnerMarkMargin && y <= gPageEnd.y + kInnerMarkMargin)
        plotPointMark(v->flags, shape, v->pos, offset, size, kModelUnitsPerCm * size,
                      kModelUnitsPerCm * size / 2);
    }
    v = v->next;
  } while (v && v != inner);
}

// size is the diameter in cm, half the reach of the strokes in model units. Shape 1 is a circle, 2
// a diagonal cross, and other values give an upright cross; the box flag adds a square around
// whichever was drawn.
void plotPointMark(uint16_t flags, int32_t shape, DPoint pos, DPoint offset, double size,
                   double full, double half) {
  (void)full;
  if (flags & kPointNoMark) return;
  double x = pos.x, y = pos.y, h = half;
  if (shape == 1) {
    LongPt d;
    toDevicePt(pos, offset, &d);
    gPlotCircle(d.x, d.y, size / 2);
  } else if (shape == 2) {
    penTo(DPoint{x - h, y - h}, offset, 0);
    penTo(DPoint{x + h, y + h}, offset, 1);
    penTo(DPoint{x - h, y + h}, offset, 0);
    penTo(DPoint{x + h, y - h}, offset, 1);
  } else {
    penTo(DPoint{x, y - h}, offset, 0);
    penTo(DPoint{x, y + h}, offset, 1);
    penTo(DPoint{x - h, y}, offset, 0);
    penTo(DPoint{x + h, y}, offset, 1);
  }
  if (flags & kPointBoxed) {
    penTo(DPoint{x - h, y - h}, offset, 0);
    penTo(DPoint{x + h, y - h}, offset, 1);
    penTo(DPoint{x + h, y + h}, offset, 1);
    penTo(DPoint{x - h, y + h}, offset, 1);
    penTo(DPoint{x - h, y - h}, offset, 1);
  }
}

void plotLabelLine(PlotItemRec **item, int32_t *line, DPoint offset, const char *text) {
  if (!text) return;
  gPageInked = 1;
  const PlotItemRec *it = *item;
  // Line step, text size and character width shrink together, so a line height of 40 becomes 20
  // for a half-size label and 10 for a quarter.
  double divisor = it->labelScale == kLabelQuarter ? 4 : it->labelScale == kLabelHalf ? 2 : 1;
  double step = gLabelLineHeight / divisor;
  double size = gLabelTextSize / divisor, width = gLabelCharWidth / divisor;
  DPoint pos;
  uint8_t code;
  double ux = 0, uy = 0;
  int32_t dx = 0, dy = 0;
  if (it->flags4 & kItemLabelAlongGrain) {
    textAlongLine(it->grainStart, it->grainEnd, *line, step, &pos, &ux, &uy, &dx, &dy);
    // The four axis directions have codes of their own; other slopes pass the direction in ux and
    // uy. The test on ux is loose around the x axis: ux 0.99995 counts as along x although uy is
    // then about 0.01.
    if (fabs(ux - 1) < kNear) code = kTextAlongX;
    else if (fabs(ux + 1) < kNear) code = kTextAlongNegX;
    else if (fabs(ux) < kNear) code = uy > 0 ? kTextAlongY : kTextAlongNegY;
    else code = kTextAlongVector;
  } else {
    pos = it->labelPos;
    // The page direction and the turned flag decide along which model axis the lines step and how
    // the text runs. For file output with direction 1 and an unturned label, the third line (n =
    // 2) at step 20 lies 40 lower in y.
    int d = plotDirection();
    bool turned = (it->flags4 & kItemLabelTurned) != 0;
    double n = *line;
    if (gOutputKind != kOutputPrinter) {
      if (turned) {
        if (d == 1) pos.x -= n * step;
        else pos.y -= n * step;
        code = kTextAlongY;
      } else {
        if (d == 1) pos.y -= n * step;
        else pos.x += n * step;
        code = kTextAlongX;
      }
    } else {
      // The extra spacing is added after scaling and is not reduced with the label: 40 at half
      // size gives 24.
      step += 4;
      bool stroke = config()->strokeText != 0;
      if (turned) {
        if (d == 1) {
          pos.x -= n * step;
          code = kTextAlongX;
        } else {
          pos.y -= n * step;
          code = stroke ? kTextAlongX : kTextAlongY;
        }
      } else {
        if (d == 1) {
          /* The page shows the model turned. Stroke text turns with it, its lines stepping
             across the page; the printer's own text is never turned, so its lines stack down
             the page (along the model's x) or they would run into one another. */
          if (stroke) pos.y -= n * step;
          else pos.x -= n * step;
          code = kTextAlongY;
        } else {
          pos.x += n * step;
          code = stroke ? kTextAlongY : kTextAlongX;
        }
      }
    }
  }
  LongPt p;
  toDevicePt(pos, offset, &p);
  gPlotMoveTo(p.x, p.y);
  gPlotText(text, p.x, p.y, kPlotTextZeroEnded, (int32_t)size, (int32_t)width, code, ux, uy, dx,
            dy);
  (*line)++;
}

// One continuous path from start to end and on to the arrow point, so the head has a single barb
// at the end.
void plotGrainLine(PlotItemRec **item, DPoint offset) {
  gPageInked = 1;
  LongPt a, b, c;
  toDevicePt((*item)->grainStart, offset, &a);
  toDevicePt((*item)->grainEnd, offset, &b);
  toDevicePt((*item)->grainArrow, offset, &c);
  gPlotMoveTo(a.x, a.y);
  gPlotLineTo(b.x, b.y);
  gPlotLineTo(c.x, c.y);
}

void plotDashedSeamLine(VertexRec *ring, DPoint offset) {
  if (!ring) return;
  // The style stays in force on the device until changed, hence the return to solid after the
  // loop. A nil ring leaves before this point and touches no style.
  gPlotLineStyle(kPlotDashed);
  VertexRec *v = ring;
  do {
    EdgeRec *e = v->outEdge;
    // An edge without seam allowance in either field is left out, since the second line would fall
    // on the outline there. The skipped edges interrupt the path, which is why each written edge
    // starts with its own pen-up move.
    if (e && (fabs(e->seamWidth) >= kNear || fabs(e->ringSeamWidth) >= kNear)) {
      penTo(v->pos, offset, 0);
      plotEdge(e, offset);
    }
    v = v->next;
  } while (v && v != ring);
  gPlotLineStyle(kPlotSolid);
}
