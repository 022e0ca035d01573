/*
 * dirmarks.cpp: outline direction marks and the cut order path. Leaves the pieces themselves to
 * piecedraw.cpp.
 */
#include "marker/app/draw/dirmarks.h"

#include <math.h>

#include "marker/app/draw/mrkcolors.h"
#include "marker/app/draw/piecedraw.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/piecepoly.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/rayprobe.h"
#include "output/draw/drawmarks.h"
#include "geometry/lines.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/polygons.h"

namespace {

constexpr double kBarbRadians = 35.0 * M_PI / 180.0;

Point pixelOf(DPoint p) {
  Point q;
  modelToViewPt(p, &q);
  return q;
}

DPoint moved(DPoint p, DPoint by) { return {p.x + by.x, p.y + by.y}; }

bool outerOnlyOf(PatInstance **piece, bool *sideArrows) {
  MPieceRec **e = (*piece)->entry;
  MGarmentRec **g = e ? (*e)->garment : nullptr;
  *sideArrows = false;
  if (!g || (*e)->pieceIndex < 0 || (*e)->pieceIndex >= kMrkMaxPieces) return false;
  *sideArrows = ((*g)->pieceByte1[(*e)->pieceIndex] & 0x1) != 0;
  return ((*g)->pieceFlags[(*e)->pieceIndex] & 0x2) != 0;
}

const PiecePolyRec *directionPolyline(PatInstance **piece, int outerOnly) {
  PieceOutlineRec **o = (*piece)->outline;
  if (!o || !outlineHoldsData(o)) return nullptr;
  if (!outerOnly && (*o)->sew) return (*o)->sew;
  return (*o)->main;
}

void arrowHead(DPoint p, DPoint q, Point *tip, Point *barb1, Point *barb2) {
  double a = 0, b = 0, c = 0;
  normLineFromPts(p, q, &a, &b, &c);
  const DPoint u = {b, -a};
  double mx, my;
  modelToViewXY((p.x + q.x) / 2, (p.y + q.y) / 2, &mx, &my);
  const DPoint m = {mx, my}, t = {mx + 10 * u.x, my + 10 * u.y};
  double x1, y1, x2, y2;
  rotateDPtByAngle(t, m, kBarbRadians, &x1, &y1);
  rotateDPtByAngle(t, m, -kBarbRadians, &x2, &y2);
  *tip = {(short)trunc(t.y), (short)trunc(t.x)};
  *barb1 = {(short)trunc(y1), (short)trunc(x1)};
  *barb2 = {(short)trunc(y2), (short)trunc(x2)};
}

/* The blue arrow from s towards a, pen 2 x 2: a line to the tip, on to one barb, and from the
   tip to the other. */
void strokeArrow(DPoint s, DPoint a) {
  Point tip, b1, b2;
  makeDirectionArrowHead(s, a, &tip, &b1, &b2);
  const Point from = pixelOf(s);
  PenSize(2, 2);
  MoveTo(from.h, from.v);
  LineTo(tip.h, tip.v);
  LineTo(b1.h, b1.v);
  MoveTo(tip.h, tip.v);
  LineTo(b2.h, b2.v);
}

}  // namespace

void makeDirectionArrowHead(DPoint p, DPoint q, Point *tip, Point *barb1, Point *barb2) {
  arrowHead(p, q, tip, barb1, barb2);
}

void makeOrderArrowHead(DPoint p, DPoint q, Point *tip, Point *barb1, Point *barb2) {
  arrowHead(p, q, tip, barb1, barb2);
}

int32_t findFirstFlaggedPoint(const PiecePolyRec *poly) {
  if (!poly || !poly->marks) return -1;
  const uint8_t *marks = (const uint8_t *)*poly->marks;
  for (int32_t k = 1; k <= poly->count; k++)
    if (marks[k] & kPolyMarkStart) return k;
  return -1;
}

bool getSideArrowStart(PatInstance **piece, int outerOnly, DPoint *out) {
  PieceOutlineRec **o = (*piece)->outline;
  const double *box = (*o)->box;
  const double y = (box[1] + box[3]) / 2;
  *out = {(box[0] + box[2]) / 2, y};
  const PiecePolyRec *poly = directionPolyline(piece, outerOnly);
  if (!poly || !poly->points) return false;
  DPoint hit;
  int32_t edge;
  bool atVertex, side;
  const int32_t code = (*piece)->orientation;
  const bool found =
      (code == kOrientHalfTurn || code == kOrientMirrorX)
          ? rayEdgeLeft({box[2] + 10, y}, 1, poly->count, polyPoints(poly), &hit, &edge, &atVertex,
                        &side)
          : rayEdgeRight({box[0] - 10, y}, 1, poly->count, polyPoints(poly), &hit, &edge,
                         &atVertex, &side);
  if (found) *out = hit;
  return found;
}

void drawOutlineDirection(PatInstance **piece) {
  bool sideArrows;
  const int outerOnly = outerOnlyOf(piece, &sideArrows) ? 1 : 0;
  const DPoint pos = (*piece)->position;
  const PiecePolyRec *poly = directionPolyline(piece, outerOnly);
  DPoint s, a;
  if (!sideArrows) {
    if (!poly || !poly->points || poly->count < 1) return;
    s = moved(polyPoints(poly)[0], pos);
    a = moved(polyPoints(poly)[1], pos);
  } else {
    if (!(*piece)->outline || !outlineHoldsData((*piece)->outline)) return;
    getSideArrowStart(piece, outerOnly, &s);
    s = moved(s, pos);
    a = {s.x, s.y - 10};
  }
  setColorIndex(kMrkBlue);
  const Point sp = pixelOf(s);
  Rect sq = {(short)(sp.v - 3), (short)(sp.h - 3), (short)(sp.v + 3), (short)(sp.h + 3)};
  PaintRect(&sq);
  strokeArrow(s, a);
  if (sideArrows) strokeArrow(s, {s.x, s.y + 10});
  PenSize(1, 1);
  restoreForeColor();
  if (sideArrows) return;
  const int32_t k = findFirstFlaggedPoint(poly);
  if (k > 0) {
    setColorIndex(kMrkRed);
    paintDot(pixelOf(moved(polyPoints(poly)[k], pos)), 5);
    restoreForeColor();
    setColorIndex(kMrkBlue);
    strokeArrow(s, moved(polyPoints(poly)[poly->count - 1], pos));
    PenSize(1, 1);
    restoreForeColor();
  }
}

void drawCutOrder(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return;
  MrkCursor cursor = nullptr;
  bool first = true;
  DPoint prev = {0, 0};
  Point prevPx = {0, 0};
  for (PatInstance **p = getFirstPatInstance(kOrderPlaced, doc, &cursor); p;
       p = getNextPatInstance(&cursor)) {
    if (((*p)->flags & kInstHidden) || !(*p)->outline || !outlineHoldsData((*p)->outline)) continue;
    const DPoint at = moved((*(*p)->outline)->labelSpot, (*p)->position);
    const Point px = pixelOf(at);
    if (first) {
      setColorIndex(kMrkRose);
      drawXMark(px);
      setColorIndex(kMrkBlack);
      first = false;
    } else {
      MoveTo(prevPx.h, prevPx.v);
      LineTo(px.h, px.v);
      Point tip, b1, b2;
      makeOrderArrowHead(prev, at, &tip, &b1, &b2);
      if (PolyHandle head = OpenPoly()) {
        MoveTo(tip.h, tip.v);
        LineTo(b1.h, b1.v);
        LineTo(b2.h, b2.v);
        LineTo(tip.h, tip.v);
        ClosePoly();
        PaintPoly(head);
        KillPoly(head);
      }
      setColorIndex(kMrkRose);
      MPieceRec **e = (*p)->entry;
      MGarmentRec **g = e ? (*e)->garment : nullptr;
      if (g && ((*g)->flags & kGarmentSetAside)) frameDot(px, 5);
      else drawBarNotchMark(px);
      setColorIndex(kMrkBlack);
    }
    MoveTo(px.h, px.v);
    prev = at;
    prevPx = px;
  }
}
