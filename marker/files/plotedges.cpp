/*
 * plotedges.cpp: fabric edges, edge marks, guide lines, split marks and strips of a marker
 * plot page (see plotedges.h).
 */
#include "marker/files/plotedges.h"

#include <algorithm>

#include "marker/files/plotpages.h"
#include "marker/files/plotsetup.h"
#include "marker/model/guidelines.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/plotpanels.h"
#include "marker/model/plotsettings.h"
#include "marker/model/sections.h"
#include "output/plot/plotdriver.h"

namespace {

bool toPrinter(void) { return gOutputKind == kOutputPrinter; }
/* The decorations of a page: never on a plot file for the two-tool devices. */
bool decorations(void) { return !isTwoToolDevice(); }
const MrkPlotOptions *options(void) { return curPlotOptions(); }

// On these rows y0 lies inside the fabric, so the page's lower side gets edge marks; on the others
// y0 is the fabric edge itself and gets a line. firstOrMiddleRow answers the same question for the
// upper side, y1.
bool middleOrLastRow(void) {
  return gPageRow == kPanelRowMiddle || gPageRow == kPanelRowLast;
}
bool firstOrMiddleRow(void) {
  return gPageRow == kPanelRowFirst || gPageRow == kPanelRowMiddle;
}

/* A line between two marker points; nudge moves both device points along x (the printer's
   one dot back). */
void pageLine(DPoint a, DPoint b, int32_t nudge) {
  int32_t x, y;
  pagePoint(a, &x, &y);
  // nudge is added after pagePoint, so it counts device units, not marker units.
  gPlotPenTo(x + nudge, y, 0);
  pagePoint(b, &x, &y);
  gPlotPenTo(x + nudge, y, 1);
}

/* The band moves of the edge lines on a page that starts before the marker: the start point
   always, the end point when the page is shorter than a page length. */
void bandMoves(double *xFrom, double *xTo) {
  double band = bandShift();
  if (band == 0) return;
  *xFrom += band;
  // The 0.0001 keeps rounding from turning a full-length page into a short one. On a full-length
  // page just the start moves and the end stays at xTo.
  if (gPlotPanel.x1 - gPlotPanel.x0 < gPlotPanel.panelLength - 0.0001) *xTo += band;
}

/* Dashes along one axis from a to b: 1 cm dashes, 0.75 cm gaps. along: x varies. drawOn: after
   the last gap the line is drawn on to b. */
void dashes(double a, double b, double fixed, bool along, bool drawOn) {
  auto at = [&](double v) { return along ? DPoint{v, fixed} : DPoint{fixed, v}; };
  double v = a;
  pageStroke(at(v), 0);
  for (;;) {
    // From 0 to 12: a dash 0 to 5, a gap to 8.75, then the next dash would end at 13.75, so it is
    // cut at 12 and the line is done.
    double end = v + kDashLength;
    if (end >= b) {
      pageStroke(at(b), 1);
      return;
    }
    pageStroke(at(end), 1);
    double next = end + kDashGap;
    if (next > b) {
      // Here b falls inside a gap. From 0 to 8 the dash ends at 5 and the next would start at
      // 8.75: with drawOn the line goes on from 5 to 8, without it the pen stops at 5.
      if (drawOn) pageStroke(at(b), 1);
      return;
    }
    pageStroke(at(next), 0);
    v = next;
  }
}

}  // namespace

/* ---------------------------------------------------------------- fabric edges */

void plotEdgeLine(double xFrom, double xTo, double y, DPoint pageOffset) {
  // The drawing helpers take no offset of their own, so the caller's goes into gPageOffset for
  // these strokes and the old one must come back before returning.
  DPoint saved = gPageOffset;
  gPageOffset = pageOffset;
  bandMoves(&xFrom, &xTo);
  pageLine(DPoint{xFrom, y}, DPoint{xTo, y}, toPrinter() ? -1 : 0);
  gPageOffset = saved;
}

void plotEdgeMarks(double xFrom, double xTo, double y, DPoint pageOffset, uint8_t upwards) {
  DPoint saved = gPageOffset;
  gPageOffset = pageOffset;
  double sign = upwards ? 1.0 : -1.0;
  // The band moves the first tip alone; the second is measured from the unmoved xTo. For a span 0
  // to 200 with no band the tips are at 25 and 175.
  double tips[2] = {xFrom + kEdgeMarkInset + bandShift(), xTo - kEdgeMarkInset};
  for (double tx : tips) {
    DPoint tip{tx, y};
    int32_t x, yy;
    pageStroke(tip, 0);
    // The tip touches the edge and the base lies inside the page: upwards with the tip at (25, 0),
    // the pen goes to (27.5, 5), (22.5, 5) and back to (25, 0).
    pageStroke(DPoint{tx + kEdgeMarkHalfWidth, y + sign * kEdgeMarkDepth}, 1);
    pagePoint(DPoint{tx - kEdgeMarkHalfWidth, y + sign * kEdgeMarkDepth}, &x, &yy);
    gPlotPenTo(x, toPrinter() ? yy - 1 : yy, 1);
    pageStroke(tip, 1);
  }
  gPageOffset = saved;
}

void plotLowerEdge(int32_t page, uint8_t fitToPage) {
  const MrkPlotOptions *o = options();
  // With the fabric edges switched off the page number is left out too, since it is written
  // further down.
  if (!decorations() || !o || !o->plotFabricEdges) return;
  const PlotPanelState &s = gPlotPanel;
  const PlotConfig *c = gCurPlotConfig ? *gCurPlotConfig : nullptr;
  /* Device 22 had its page number from the header on the first page of a row. */
  if (c && c->deviceType == 22 && s.x0 < 0.0001) return;
  if (!fitToPage) plotPageNumber(page, gPageOffset);
  if (middleOrLastRow()) plotEdgeMarks(s.x0, s.x1, s.y0, gPageOffset, 1);
  else plotEdgeLine(s.x0, s.x1, s.y0, gPageOffset);
}

void plotUpperEdge(void) {
  const MrkPlotOptions *o = options();
  if (!decorations() || !o || !o->plotFabricEdges) return;
  const PlotPanelState &s = gPlotPanel;
  if (firstOrMiddleRow()) {
    plotEdgeMarks(s.x0, s.x1, toPrinter() ? s.y1 - 1 : s.y1, gPageOffset, 0);
    return;
  }
  double xFrom = s.x0, xTo = s.x1;
  bandMoves(&xFrom, &xTo);
  pageLine(DPoint{xFrom, s.y1}, DPoint{xTo, s.y1}, 0);
}

/* ---------------------------------------------------------------- guide lines */

void plotDashedGuide(double x) { dashes(gPlotPanel.y0, gPlotPanel.y1, x, false, false); }

void plotDashedSpan(double xFrom, double xTo, double y, DPoint pageOffset) {
  DPoint saved = gPageOffset;
  gPageOffset = pageOffset;
  dashes(xFrom, xTo, y, true, true);
  gPageOffset = saved;
}

void plotLengthGuide(double position) {
  // Both ends move by the band here, whereas bandMoves leaves the end of a full-length page alone.
  double band = bandShift();
  plotDashedSpan(gPlotPanel.x0 + band, gPlotPanel.x1 + band, position, gPageOffset);
}

void plotSplitMark(double xFrom, double xTo, uint8_t side) {
  const MrkPlotOptions *o = options();
  // The margin is in centimetres and becomes marker units: 2 gives 10 units on either side. Zero
  // or less leaves the box as wide as the zone.
  double m = o && o->splitMarkMargin > 0 ? o->splitMarkMargin * 5.0 : 0;
  double lower, upper;
  if (side == 0) {
    // Side 0 is beyond the far fabric edge: with an extent of 750 the box runs from 752.5 to
    // 762.5. The other side lies below zero, from -12.5 to -2.5.
    lower = gPlotExtent.y + kSplitBoxGap;
    upper = lower + kSplitBoxHeight;
  } else {
    upper = 0.0 - kSplitBoxGap;
    lower = upper - kSplitBoxHeight;
  }
  double a = xFrom - m, b = xTo + m;
  pageStroke(DPoint{a, lower}, 0);
  // Both flags are cleared around the first drawn stroke and set around the last, so the strokes
  // between go out with both at 0. Keep each assignment on its side of its pageStroke.
  gContourStart = 0;
  pageStroke(DPoint{b, lower}, 1);
  gContourEnd = 0;
  pageStroke(DPoint{b, upper}, 1);
  pageStroke(DPoint{a, upper}, 1);
  pageStroke(DPoint{a, lower}, 1);
  /* The bow tie across the split zone itself. */
  pageStroke(DPoint{xFrom, lower}, 1);
  pageStroke(DPoint{xTo, upper}, 1);
  pageStroke(DPoint{xTo, lower}, 1);
  pageStroke(DPoint{xFrom, upper}, 1);
  gContourStart = 1;
  pageStroke(DPoint{xFrom, lower}, 1);
  gContourEnd = 1;
}

int splitZoneStart(GuideLineRec **line, double *start) {
  if (!line || !gCurMarker) return 0;
  uint8_t flags = (*line)->flags;
  if (!(flags & kGuideSplit) || (flags & kGuideHidden)) return 0;
  double cut = 0;
  bool found = false;
  if (!splitCutPosition(gCurMarker, line, &cut, &found)) return 0;
  *start = cut;
  return 1;
}

void plotGuideLines(double x0, double, double x1, double) {
  const MrkPlotOptions *o = options();
  // In strip mode plotStripFrame draws the guides instead, strip by strip.
  if (gStripMode.on || !decorations() || !o || !o->plotGuideLinesOpt || !gCurMarker) return;
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next) {
    uint8_t flags = (*g)->flags;
    double pos = (*g)->position;
    if (flags & kGuideHidden) continue;
    if (flags & kGuideAlong) {
      plotLengthGuide(pos);
    } else if (flags & kGuideSplit) {
      double start = 0;
      // Either end of the zone on the page is enough. A zone from 490 to 510 is marked on the page
      // 0 to 500 through its start and on the page 500 to 1000 through the line's own position.
      if (splitZoneStart(g, &start) &&
          ((start >= x0 && start <= x1) || (pos >= x0 && pos <= x1)))
        plotSplitMark(start, pos, o->splitMarkSide);
    } else if (pos >= x0 && pos <= x1) {
      plotDashedGuide(pos);
    }
  }
}

/* ---------------------------------------------------------------- strips */

void plotStripFrame(double x0, double x1) {
  const MrkPlotOptions *o = options();
  if (!decorations() || !o) return;
  const PlotPanelState &s = gPlotPanel;
  if (o->plotFabricEdges) {
    if (middleOrLastRow()) plotEdgeMarks(x0, x1, s.y0, gPageOffset, 1);
    else plotEdgeLine(x0, x1, s.y0, gPageOffset);
    if (firstOrMiddleRow()) plotEdgeMarks(x0, x1, s.y1, gPageOffset, 0);
    else plotEdgeLine(x0, x1, s.y1, gPageOffset);
  }
  if (!o->plotGuideLinesOpt || !gCurMarker) return;
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next) {
    uint8_t flags = (*g)->flags;
    double pos = (*g)->position;
    if (flags & kGuideHidden) continue;
    if (flags & kGuideAlong) plotDashedSpan(x0, x1, pos, gPageOffset);
    else if (pos >= x0 && pos <= x1) plotDashedGuide(pos);
  }
}

int advanceStrips(PatInstance **piece) {
  if (!piece || !(*piece)->outline) return 1;
  double e = (*(*piece)->outline)->box[2] + (*piece)->position.x;
  StripModeState &t = gStripMode;
  // counter is the number of strips framed so far, so a piece ending inside them needs nothing
  // more.
  if (t.counter * kStripLength >= e) return 1;
  int32_t last = (int32_t)(e / kStripLength);
  double limit = gPlotPanel.x1 + bandShift();
  // With counter 1 and a piece ending at 1200, last is 2: strips 500 to 1000 and 1000 to 1500 are
  // framed, the latter cut at limit, and counter becomes 3.
  for (int32_t k = t.counter; k <= last; k++) {
    plotStripFrame(k * kStripLength, std::min((k + 1) * kStripLength, limit));
    t.counter = k + 1;
  }
  return 1;
}
