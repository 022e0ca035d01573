/*
 * picoutline.cpp: pattern outlines as polygons for pictures (see picoutline.h).
 */
#include "output/draw/picoutline.h"

#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "output/draw/drawcolors.h"
#include "output/draw/edgedraw.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/polygons.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/colors.h"

namespace {

// Records a ring's edges into an open polygon, then paints and frames that polygon. drawPicOutline
// opens it, moves to the first vertex and lets traceEdgeForPic add each edge's segments. The
// tracers add only the points after an edge's start, so they rely on the pen already standing
// there.
void lineToModel(DPoint p) {
  Point q;
  modelToViewPt(p, &q);
  LineTo(q.h, q.v);
}

RGBColor patColour(PatRec **pat) {
  const int16_t index = (*pat)->colorIndex;
  // A negative index means the default pattern colour, and one past the standard table means the
  // pattern's own stored colour.
  if (index < 0) return gPatColor;
  if (index < kStdColors) return gColorTable[index];
  return (*pat)->color;
}

}  // namespace

void traceStraightEdge(EdgeRec *edge) { lineToModel(edge->end->pos); }

void traceSplineEdge(EdgeRec *edge) {
  const SplineRec *rec = edge->spline;
  const long n = rec && rec->pts ? splinePtCount(rec) : 0;
  if (n > 0) {
    const DPoint *pts = (const DPoint *)*rec->pts;
    // The first point is where the pen stands and the last is replaced by the end vertex, so the
    // joint is exact. With n = 4, points 1 and 2 are traced; with no points the edge becomes its
    // chord.
    for (long i = 1; i < n - 1; i++) lineToModel(pts[i]);
  }
  lineToModel(edge->end->pos);
}

void traceEdgeForPic(EdgeRec *edge) {
  if (!edge || (edge->flags & kEFlagHidden) || (edge->edgeFlags & kEdgeGap)) return;
  if (edge->curveType == kCurveLine) traceStraightEdge(edge);
  else if (edge->curveType == kCurveSpline) traceSplineEdge(edge);
  /* arcs and edges without a line add nothing */
}

void drawPicOutline(VertexRec *first, int greyed, int framed) {
  if (!first || (first->flags & kVFlagHidden)) return;
  PatRec **owner = first->owner;
  PenSize(1, 1);
  PolyHandle poly = OpenPoly();
  if (!poly) return;
  Point start;
  modelToViewPt(first->pos, &start);
  MoveTo(start.h, start.v);
  VertexRec *v = first;
  do {
    traceEdgeForPic(v->outEdge);
    // An open chain ends at a vertex without an outgoing edge, a closed one on return to first.
    v = v->outEdge ? v->outEdge->end : nullptr;
  } while (v && v != first);
  ClosePoly();

  const bool open = owner && ((*owner)->attrs & kAttrOpen);
  const bool copy = owner && ((*owner)->attrs & kAttrLinkedCopy);
  if (gBufferedDrawing && owner && !open && !copy) {
    PenState ps;
    GetPenState(&ps);
    setPenRGB(greyed ? gColorTable[6] : patColour(owner));
    PenMode(patCopy);
    PaintPoly(poly);
    SetPenState(&ps);
    restorePenColor();
  }
  if (copy) setPenColor(((*owner)->seamMode & kSeamAltCopyColour) ? kPenCopyAlt : kPenCopy);
  PenState ps;
  GetPenState(&ps);
  PenSize(1, 1);
  if (greyed) PenPat(&gPatLtGray);
  FramePoly(poly);
  // Puts back the pen pattern, so the box below is not drawn grey.
  SetPenState(&ps);
  if (copy) restorePenColor();
  if (framed) {
    Rect box;
    GetPolyBounds(poly, &box);
    InsetRect(&box, -3, -3);
    box.right += 1;
    box.bottom += 1;
    setPenRGB(gPenColors[kPenLabelBox]);
    FrameRect(&box);
    restorePenColor();
  }
  KillPoly(poly);
}
