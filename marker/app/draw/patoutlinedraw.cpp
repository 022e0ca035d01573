/*
 * patoutlinedraw.cpp: pattern rings, vertex marks, the work piece and the mirror hatch in the
 * marker program. Leaves placed pieces to piecedraw.cpp.
 */
#include "marker/app/draw/patoutlinedraw.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "marker/app/draw/mrkcolors.h"
#include "marker/app/draw/piecedraw.h"
#include "marker/model/mrkdoc.h"
#include "patmodel/mirrorline.h"
#include "patmodel/pattern.h"
#include "patmodel/ringtrace.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/regions.h"

namespace {

float sixPixels(void) { return 6.0f; }
uint8_t sideOne(void) { return 1; }

Point px(DPoint p) {
  Point q;
  modelToViewPt(p, &q);
  return q;
}

bool hiddenVertex(const VertexRec *v) { return (v->flags & kVFlagHidden) != 0; }
bool hiddenEdge(const EdgeRec *e) { return (e->flags & kEFlagHidden) != 0; }

bool vertexMarksShown(void) {
  return gCurMarker && ((*(*(*gCurMarker)->patDoc)->state)->flags & kMrkStateVertexMarks);
}

double displayScale(void) {
  return gCurMarker ? (*(*(*gCurMarker)->patDoc)->state)->scale : 1.0;
}

/* The circle of a plain vertex: inscribed in the rectangle from the point less 3 to plus 4. */
void vertexCircle(Point p) {
  Rect r = {(short)(p.v - 3), (short)(p.h - 3), (short)(p.v + 4), (short)(p.h + 4)};
  FrameOval(&r);
}

void handleLine(const VertexRec *v) {
  if (!v->dirPoint) return;
  const Point a = px(v->pos), b = px(*v->dirPoint);
  MoveTo(a.h, a.v);
  LineTo(b.h, b.v);
}

/* Every edge of the ring from first's outgoing one round to first again. */
template <typename Fn>
void forEachRingEdge(VertexRec *first, Fn fn) {
  // The callback runs before the end test, so a ring of one edge is visited once. In a triangle A,
  // B, C the walk stops after CA, because the next edge starts at A again. An open chain ends at
  // its null link, and the guard bounds a ring that never returns to first.
  EdgeRec *e = first->outEdge;
  for (long guard = 0; e && guard < 1000000; guard++) {
    fn(e);
    if (!e->next || e->next->start == first) break;
    e = e->next;
  }
}

}  // namespace

float (*gMrkVertexMarkSize)(void) = sixPixels;
uint8_t (*gMrkHatchSide)(void) = sideOne;

// Draws from wherever the pen stands, so the caller must already have brought it to the edge's
// start.
void lineToEdgeEnd(EdgeRec *edge) {
  const Point p = px(edge->end->pos);
  LineTo(p.h, p.v);
}

// A spline edge without its spline record is drawn straight. A hidden edge returns without moving
// the pen, so the next line starts where the pen was left.
void drawPatRingEdge(EdgeRec *edge) {
  if (!edge || hiddenEdge(edge)) return;
  if (edge->curveType == kCurveSpline && edge->spline) traceEdge(edge);
  else lineToEdgeEnd(edge);
}

void drawPatRingOutline(VertexRec *first) {
  if (!first || hiddenVertex(first)) return;
  const Point p = px(first->pos);
  // The only pen move of the outline; the edges then join into one continuous path, which an open
  // polygon recording can take as its shape.
  MoveTo(p.h, p.v);
  forEachRingEdge(first, [](EdgeRec *e) { drawPatRingEdge(e); });
}

// Moves to its own start, so it does not depend on the edge before it. The LineTo on the same
// point puts a pen-sized dot there.
void drawPatLineEdge(EdgeRec *edge) {
  const Point a = px(edge->start->pos), b = px(edge->end->pos);
  MoveTo(a.h, a.v);
  LineTo(a.h, a.v);
  LineTo(b.h, b.v);
}

// The path comes from the stored spline points alone; without any, nothing is drawn, where
// drawPatRingEdge would fall back to a straight line.
void drawPatCurveEdge(EdgeRec *edge) {
  const SplineRec *s = edge->spline;
  if (!s || !s->pts) return;
  const long n = splinePtCount(s);
  const DPoint *pts = (const DPoint *)*s->pts;
  if (n < 1) return;
  Point p = px(pts[0]);
  MoveTo(p.h, p.v);
  for (long i = 1; i < n; i++) {
    p = px(pts[i]);
    LineTo(p.h, p.v);
  }
}

void drawPatEdge(EdgeRec *edge) {
  if (!edge || hiddenEdge(edge)) return;
  if (edge->curveType == kCurveSpline) drawPatCurveEdge(edge);
  else drawPatLineEdge(edge);
}

// Marks may move the pen between edges, which does no harm because drawPatEdge begins each edge
// with its own MoveTo. A hidden edge leaves a gap, but its start vertex is still passed to the
// marking.
void tracePatOutline(VertexRec *first) {
  if (!first || hiddenVertex(first)) return;
  forEachRingEdge(first, [](EdgeRec *e) {
    drawPatVertexMark(e->start);
    drawPatEdge(e);
  });
}

void drawPatVertexMark(VertexRec *v) {
  if (!v || !vertexMarksShown()) return;
  const Point p = px(v->pos);
  if (v->kind == kVertexCorner) {
    // A circle drawn while a region is being traced would become part of the region's shape.
    if (!gRegionTrace) vertexCircle(p);
  } else if (v->kind == kVertexCurve) {
    if (!gRegionTrace) handleLine(v);
  } else if (v->kind == kVertexInner && !hiddenVertex(v)) {
    MoveTo(p.h, p.v);
    LineTo(p.h, p.v);
    // At the default size 6 the radius is 3, which gives a circle 7 pixels wide around the centre
    // dot.
    frameDot(p, (short)nint(gMrkVertexMarkSize() / 2.0));
  }
}

void drawPatVertexMarks(VertexRec *first) {
  if (!first) return;
  VertexRec *v = first;
  for (long guard = 0; v && guard < 1000000; guard++) {
    drawPatVertexMark(v);
    v = v->next;
    if (v == first) break;
  }
}

void drawPatOutlineRed(VertexRec *v) {
  if (!v || hiddenVertex(v)) return;
  setColorIndex(kMrkRed);
  EdgeRec *e = v->outEdge;
  for (long guard = 0; e && guard < 1000000; guard++) {
    drawPatEdge(e);
    // The walk ends on the edge that comes back to v, after that edge has been drawn.
    if (e->end == v) break;
    e = e->next;
  }
  restoreForeColor();
  // Marks follow the colour's restoration, so only the edges are red.
  drawPatVertexMarks(v);
}

// Draws the vertex's mark whether or not the marker's vertex mark flag is on.
void drawWorkVertex(VertexRec *v, long number) {
  const Point p = px(v->pos);
  if (v->kind == kVertexCorner) vertexCircle(p);
  else if (v->kind == kVertexCurve) handleLine(v);
  unsigned char text[32];
  // The text is a Pascal string: digits from byte 1, the length in byte 0. The buffer holds any
  // long, so n is the true length.
  const int n = snprintf((char *)text + 1, sizeof text - 1, "%ld", number);
  text[0] = (unsigned char)n;
  // The number is centred 5 pixels right of the vertex with its baseline 5 above: at h 100 a text
  // 12 wide starts at 99.
  MoveTo((short)(p.h + 5 - nint(StringWidth(text) / 2.0)), (short)(p.v - 5));
  DrawString(text);
}

void drawWorkPiece(VertexRec *outline, PolyHandle mainPoly, PolyHandle secondPoly) {
  if (!outline) return;
  // The second polygon is painted first, so the main one covers it where they overlap, and the
  // numbered vertices come on top of both.
  if (secondPoly) {
    setForeYellow();
    PaintPoly(secondPoly);
    applyColorIndex(kMrkBlack);
    FramePoly(secondPoly);
  }
  if (mainPoly) {
    setForeBlueGrey();
    PaintPoly(mainPoly);
    applyColorIndex(kMrkBlack);
    FramePoly(mainPoly);
  }
  VertexRec *v = outline;
  long number = 1;
  for (long guard = 0; v && guard < 1000000; guard++) {
    drawWorkVertex(v, number++);
    const Point p = px(v->pos);
    // DrawString leaves the pen after the text; this returns it to the vertex.
    MoveTo(p.h, p.v);
    v = v->next;
    if (v == outline) break;
  }
}

void drawPatMirrorHatch(PatRec **pat) {
  VertexRec *a = nullptr, *b = nullptr;
  if (!pat || !getPatMirrorLine(pat, &a, &b, 0) || !a || !b) return;
  RgnHandle kept = NewRgn(), clip = NewRgn();
  GetClip(kept);
  const double s = displayScale();
  // The stored region is used only at scale 1; at other scales the outline is traced anew so that
  // the clip fits what is drawn.
  if (fabs(s - 1.0) < 0.0001 && (*pat)->region) {
    SectRgn((*pat)->region, kept, clip);
  } else {
    /* The region at the display scale, traced from the outline as makePatRgn traces it. */
    RgnHandle scaled = NewRgn();
    // The flag is saved, not simply cleared afterwards, so a call made during another trace leaves
    // that trace's setting intact.
    const uint8_t tracing = gRegionTrace;
    gRegionTrace = 1;
    OpenRgn();
    traceRing((*pat)->outline);
    CloseRgn(scaled);
    gRegionTrace = tracing;
    SectRgn(scaled, kept, clip);
    DisposeRgn(scaled);
  }
  SetClip(clip);
  const DPoint p0 = a->pos, p1 = b->pos;
  Point q0 = px(p0), q1 = px(p1);
  MoveTo(q0.h, q0.v);
  LineTo(q1.h, q1.v);
  // The strokes have a fixed pixel length and turn with the pattern. Unrotated (cosine 1, sine 0),
  // 3.75 rounds to 4, so on side 1 each mark runs 4 left and 4 down, then 4 left and 4 up; on the
  // other side both strokes go up, one to each side.
  const double d = 5 * 0.75, c = (*pat)->rotCos, sn = (*pat)->rotSin;
  DPoint v1 = {-d, d}, v2 = {-d, -d};
  if (gMrkHatchSide() != 1) {
    v1 = {-d, -d};
    v2 = {d, -d};
  }
  auto turn = [&](DPoint v) {
    return Point{(short)nint(v.x * sn + v.y * c), (short)nint(v.x * c - v.y * sn)};
  };
  const Point s1 = turn(v1), s2 = turn(v2);  /* Point is (v, h) */
  const double len = hypot(p1.x - p0.x, p1.y - p0.y);
  const long steps = nint(len);
  if (len > 0) {
    for (long t = 10; t <= steps; t += 10) {
      const Point q = px({p0.x + (p1.x - p0.x) * t / len, p0.y + (p1.y - p0.y) * t / len});
      MoveTo(q.h, q.v);
      Line(s1.h, s1.v);
      MoveTo(q.h, q.v);
      Line(s2.h, s2.v);
    }
  }
  // The caller's clip goes back before the region that holds it is disposed of.
  SetClip(kept);
  DisposeRgn(kept);
  DisposeRgn(clip);
}
