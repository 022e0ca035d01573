/*
 * edgedraw.cpp: edges and vertex marks (see edgedraw.h).
 */
#include "output/draw/edgedraw.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/pointinfo.h"
#include "geometry/spline.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "output/draw/drawInt.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "output/draw/drawmarks.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/patdraw.h"
#include "patmodel/notches.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/ringtrace.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/resources.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"

namespace {

/* Inner points beyond this many model units from the origin get no mark: their circle could
   leave the 16-bit window range. */
constexpr double kInnerMarkLimit = 31767.0;

double zoom(void) { const DocStateRec *s = drawDocState(); return s ? s->zoom : 1.0; }

Point viewPt(DPoint p) {
  Point q;
  modelToViewPt(p, &q);
  return q;
}

short roundShort(double d) {
  double r = d >= 0 ? floor(d + 0.5) : -floor(-d + 0.5);
  if (r > 32767) r = 32767;
  if (r < -32767) r = -32767;
  return (short)r;
}

bool isLinkedCopy(PatRec **owner) { return owner && ((*owner)->attrs & kAttrLinkedCopy); }

/* The linked-copy colour around a mark or edge; true when it was set. */
bool beginCopyColour(PatRec **owner, bool forEdge) {
  if (gDrawingGraded || gDrawingCutLine || (forEdge && gHilitingEdge)) return false;
  if (!isLinkedCopy(owner)) return false;
  setPenColor(((*owner)->seamMode & kSeamAltCopyColour) ? kPenCopyAlt : kPenCopy);
  return true;
}
void endCopyColour(bool set) {
  if (set) restorePenColor();
}

/* Sets a foreground directly (not through the save slot) unless colours are suppressed. */
struct DirectColour {
  bool set = false;
  RGBColor saved;
  void apply(int index) {
    if (gNoColorChange) return;
    if (!set) GetForeColor(&saved);
    set = true;
    RGBForeColor(&gPenColors[index]);
  }
  ~DirectColour() {
    if (set) RGBForeColor(&saved);
  }
};

/* The ring round a corner vertex at p. */
Rect cornerRingRect(Point p) {
  return Rect{(short)(p.v - 3), (short)(p.h - 3), (short)(p.v + 4), (short)(p.h + 4)};
}

/* The ring round a corner vertex at p, in the pen as it stands. */
void frameCornerRing(Point p) {
  Rect r = cornerRingRect(p);
  FrameOval(&r);
}

/* Lines gathered into polylines: a MoveTo to where the last line ended continues the
   polyline, any other starts a new one. Direct, every call goes out at once as MoveTo and
   LineTo (while the port records, so that the recording is what it always was). */
class LineRun {
 public:
  explicit LineRun(bool direct) : bDirect(direct) {}
  ~LineRun() { flush(); }
  LineRun(const LineRun &) = delete;
  LineRun &operator=(const LineRun &) = delete;
  void moveTo(Point p) {
    if (bDirect) {
      MoveTo(p.h, p.v);
      return;
    }
    if (nPt > 0 && aPt[nPt - 1].h == p.h && aPt[nPt - 1].v == p.v) return;
    flush();
    aPt[nPt++] = p;
  }
  void lineTo(Point p) {
    if (bDirect) {
      LineTo(p.h, p.v);
      return;
    }
    if (nPt == kMaxPts) {  /* full: the next polyline goes on from the last point */
      Point last = aPt[nPt - 1];
      flush();
      aPt[nPt++] = last;
    }
    aPt[nPt++] = p;
  }
  /* A corner ring in the lines' pen, gathered with them. */
  void ring(Point p) {
    if (nRing == kMaxPts) flush();
    aRing[nRing++] = cornerRingRect(p);
  }
  /* Draws what is gathered; before anything else is drawn in between. */
  void flush() {
    if (nPt > 0) tbPolyLine(aPt, nPt);
    nPt = 0;
    if (nRing > 0) tbFrameOvals(aRing, nRing);
    nRing = 0;
  }
  bool direct() const { return bDirect; }
 private:
  static constexpr long kMaxPts = 512;
  const bool bDirect;     /* no gathering */
  long nPt = 0;           /* points gathered, the first one moved to */
  Point aPt[kMaxPts];
  long nRing = 0;         /* corner rings gathered */
  Rect aRing[kMaxPts];
};

/* Gathering pays while nothing records what the port draws. */
bool runsDirect(void) { return gRegionTrace || tbPortRecording(); }

/* A spline edge's evaluated points. A line to a point where the pen stands draws its one
   pixel, so a curve shorter than a pixel still shows; runs of points in one pixel add nothing
   more. */
void splineLines(const EdgeRec *e, const ViewXform &xf, LineRun &run) {
  const SplineRec *rec = e->spline;
  long n = rec ? splinePtCount(rec) : 0;
  if (!rec || !rec->pts || n <= 0) return;
  const DPoint *pts = (const DPoint *)*rec->pts;
  Point prev = viewXformPt(&xf, pts[0]);
  run.moveTo(prev);
  for (long i = 1; i < n; i++) {
    Point p = viewXformPt(&xf, pts[i]);
    if (i > 1 && p.h == prev.h && p.v == prev.v) continue;
    run.lineTo(p);
    prev = p;
  }
}

void lineToView(DPoint p) {
  Point q = viewPt(p);
  LineTo(q.h, q.v);
}

/* Labels, numbers and pictures are left out while the selection is dragged (still erased),
   while feedback is drawn and in mirror images. */
bool vertexExtrasAllowed(void) {
  if (gDragRedraw || gFeedbackDrawing || gFeedbackXorDrawing || gDrawingMirroredHalf) return false;
  if (gSelectionDragging && !gNoColorChange) return false;
  return true;
}

PicHandle pictureById(short id) { return (PicHandle)GetResource(FOUR_CC('P', 'I', 'C', 'T'), id); }

/* The mark of one vertex; numbered marks carry n. */
void markVertex(VertexRec *v, bool numbered, long n) {
  PatRec **owner = v->owner;
  const bool inner = v->kind == kVertexInner;
  if (numbered && inner && (v->flags & kVFlagHidden)) return;
  PenState ps;
  GetPenState(&ps);
  if (gDrawingLocked) PenPat(&gPatBlack);
  Point p = viewPt(v->pos);
  bool coloured = v->kind != kVertexCorner && beginCopyColour(owner, false);
  if (v->kind == kVertexCorner) {
    if (drawDispA() & kDispACornerMarks) frameCornerRing(p);
  } else if (v->kind == kVertexCurve) {
    if (v->dirPoint) {
      MoveTo(p.h, p.v);
      lineToView(*v->dirPoint);
    }
    drawNotchShape(v);
  } else if (inner) {
    bool isRef = owner && (*owner)->refPoint == v;
    bool inRange = numbered ||
                   (fabs(v->pos.x) <= kInnerMarkLimit && fabs(v->pos.y) <= kInnerMarkLimit);
    if (!(v->flags & kVFlagHidden) && !isRef && inRange) {
      MoveTo(p.h, p.v);
      LineTo(p.h, p.v);
      short r = roundShort(kModelUnitsPerCm * zoom() / 2.0);
      Rect box;
      SetRect(&box, (short)(p.h - r), (short)(p.v - r), (short)(p.h + r + 1), (short)(p.v + r + 1));
      FrameOval(&box);
      if (v->flags2 & kVFlag2Boxed) {
        FrameRect(&box);
      } else if (v->flags2 & kVFlag2Crossed) {
        MoveTo(box.left, box.top);
        LineTo(box.right, box.bottom);
        MoveTo(box.left, box.bottom);
        LineTo(box.right, box.top);
      }
    }
  }
  endCopyColour(coloured);
  if (numbered && !gDrawingGraded && !gDrawingMirroredHalf && !gDrawingPicture) {
    bool c = beginCopyColour(owner, false);
    Str255 text;
    char buf[32];
    snprintf(buf, sizeof buf, "%ld", n);
    text[0] = (unsigned char)strlen(buf);
    memcpy(text + 1, buf, text[0]);
    short w = StringWidth(text);
    MoveTo((short)(p.h + 5 - roundShort(w / 2.0)), (short)(p.v - 5));
    DrawString(text);
    endCopyColour(c);
  }
  drawPointInfoLabel(v);
  if (owner && (*owner)->outline == v) drawStartMark(v);
  if (v->flags2 & kVFlag2MarkedPoint) drawMarkedPointMark(v);
  SetPenState(&ps);
}

/* The outline's cut line is shown and is a seam-allowance one. */
bool showsSeamCutLine(PatRec **owner) {
  if (!owner) return false;
  const PatRec *p = *owner;
  return (p->status & kStatusSeamShown) && p->cutLine && (p->seamMode & kSeamFollows);
}

}  // namespace

/* ================================ Vertex marks ================================ */

void drawVertexMark(VertexRec *v) {
  if (v) markVertex(v, false, 0);
}

void drawNumberedVertexMark(VertexRec *v, long n) {
  if (v) markVertex(v, true, n);
}

void eraseVertexMark(VertexRec *v) {
  EraseStyleRec es;
  beginEraseStyle(&es, 1);
  drawVertexMark(v);
  endEraseStyle(&es);
}

void drawNotchShape(VertexRec *v) {
  DPoint a[4];
  double half;
  int n = notchShape(v, &a[0], &a[1], &a[2], &a[3], &half, 0, 0);
  if (n < 1) return;
  DirectColour colour;
  colour.apply(kPenNotchShape);
  Point p = viewPt(a[0]);
  MoveTo(p.h, p.v);
  if (n > 1) lineToView(a[1]);
  if (n > 2) lineToView(a[2]);
  if (n > 3) lineToView(a[3]);
}

void drawPointInfoLabel(VertexRec *v) {
  if (!v->info || !(drawDispB() & kDispBPointInfo) || gDrawingPicture || !vertexExtrasAllowed())
    return;
  /* The record's name, its type as the kind and, for a measured point, its first choice as
     the sub-kind. */
  const PointInfoRec *info = v->info;
  ConstStringPtr name = info->name;
  const int kind = info->type, subKind = info->type == 2 ? info->choice1 : 0;
  const bool erasing = gNoColorChange != 0;
  Point p = viewPt(v->pos);
  Point q = {(short)(p.v - 3), (short)(p.h + 6)};
  short id = kind == 1 ? kPictInfoKind1
             : kind == 2 ? ((subKind == 3 || subKind == 4) ? kPictInfoKind2Sub34 : kPictInfoKind2)
                         : 0;
  PicHandle pic = id ? pictureById(id) : nullptr;
  Rect frame = {0, 0, 0, 0};
  if (pic) {
    QDGetPictureBounds(pic, &frame);
    OffsetRect(&frame, (short)(q.h - frame.right), (short)(q.v - frame.bottom));
    if (erasing) EraseRect(&frame);
    else DrawPicture(pic, &frame);
  }
  short w = StringWidth(name);
  if (erasing) {
    Rect r;
    if (pic) SetRect(&r, (short)(frame.right - 2), (short)(frame.top - 2),
                     (short)(frame.right + w + 2), (short)(frame.bottom + 2));
    else SetRect(&r, (short)(q.h - 2), (short)(q.v - gLabelSizeLarge - 2), (short)(q.h + w + 4),
                 (short)(q.v + 4));
    EraseRect(&r);
  } else {
    MoveTo((short)(q.h + 2), q.v);
    DrawString(name);
  }
}

void drawStartMark(VertexRec *v) {
  if ((drawDispB() & kDispBStartMarks) && vertexExtrasAllowed()) drawVertexPicture(v, 1);
}

void drawMarkedPointMark(VertexRec *v) {
  if ((drawDispB() & kDispBStartMarks) && vertexExtrasAllowed()) drawVertexPicture(v, 2);
}

void drawVertexPicture(VertexRec *v, int which) {
  PicHandle pic = pictureById(which == 1 ? kPictStartMark : kPictMarkedPoint);
  if (!pic) return;
  Rect r;
  QDGetPictureBounds(pic, &r);
  OffsetRect(&r, (short)-r.left, (short)-r.top);
  short w = r.right, h = r.bottom;
  Point p = viewPt(v->pos);
  if (which == 1) OffsetRect(&r, (short)(p.h - 5 - w), (short)(p.v + 6 - h));
  else OffsetRect(&r, (short)(p.h - w / 2), (short)(p.v - h / 2));
  if (gNoColorChange) EraseRect(&r);
  else DrawPicture(pic, &r);
}

/* ================================ Edges ================================ */

void drawEdge(EdgeRec *e) {
  if (!e || (e->flags & kEFlagHidden) || (e->edgeFlags & kEdgeGap)) return;
  switch (e->curveType) {
    case kCurveLine: drawStraightEdge(e); break;
    case kCurveArc: drawArcEdge(e); break;
    case kCurveSpline: drawSplineEdge(e); break;
    default: break;  /* kCurveNoLine and unknown types draw no line */
  }
  drawEdgeLabels(e);
  drawEdgeCentreMark(e);
}

void drawStraightEdge(EdgeRec *e) {
  bool coloured = beginCopyColour(e->owner, true);
  bool edit = (e->start->flags2 & kVFlag2EditMark) && (e->end->flags2 & kVFlag2EditMark) &&
              !gDrawingGraded && !gDrawingCutLine;
  PenState ps;
  DirectColour colour;
  if (edit) {
    GetPenState(&ps);
    PenSize(2, 2);
    colour.apply(kPenEditEdge);
  }
  Point a = viewPt(e->start->pos), b = viewPt(e->end->pos);
  MoveTo(a.h, a.v);
  LineTo(b.h, b.v);  /* from a to a: a zero-length edge still shows a dot */
  if (edit) {
    colour.apply(kPenNotchShape);
    for (VertexRec *v : {e->start, e->end}) {
      if (v->kind != kVertexCurve || !v->dirPoint) continue;
      Point p = viewPt(v->pos);
      MoveTo(p.h, p.v);
      lineToView(*v->dirPoint);
    }
    SetPenState(&ps);
  }
  endCopyColour(coloured);
}

void drawSplineEdge(EdgeRec *e) {
  bool coloured = beginCopyColour(e->owner, true);
  {
    LineRun run(runsDirect());
    splineLines(e, curViewXform(), run);
  }
  endCopyColour(coloured);
}

void drawArcEdge(EdgeRec *e) { drawArcShape(e, nullptr); }

void drawArcShape(EdgeRec *e, const ArcRec *arc) {
  /* Traced outlines, missing records, and circles too large for the window range or for the
     arc drawing's precision take the chord. */
  if (gRegionTrace || !arc) {
    drawStraightEdge(e);
    return;
  }
  double z = zoom();
  double r = arc->radius * z, cx = arc->cx * z, cy = arc->cy * z;
  if (r > 1000.0 || r < -1000.0) {
    drawStraightEdge(e);
    return;
  }
  const double ends[4] = {cx - r, cy - r, cx + r, cy + r};
  for (double d : ends)
    if (d > 32767.0 || d < -32767.0) {
      drawStraightEdge(e);
      return;
    }
  Rect box;
  SetRect(&box, roundShort(cx - r), roundShort(cy - r), roundShort(cx + r), roundShort(cy + r));
  double extent = arc->endAngle - arc->startAngle;
  if (arc->startAngle > arc->endAngle) extent += 360.0;
  /* The record's angles start at 3 o'clock; the arc drawing's at the top. */
  FrameArc(&box, roundShort(arc->startAngle + 90.0), roundShort(extent));
}

void redrawEdge(EdgeRec *e, int xorMode) {
  if (!e) return;
  PenState ps;
  GetPenState(&ps);
  uint8_t noChange = gNoColorChange;
  EraseStyleRec es;
  if (xorMode) PenMode(kModeXor);
  else beginEraseStyle(&es, 0);
  PatRec **owner = e->owner;
  short h = 0, v = 0;
  if (owner) patViewPos(owner, &h, &v);
  shiftOrigin((short)-h, (short)-v);
  if (e->curveType == kCurveLine) drawStraightEdge(e);
  else if (e->curveType == kCurveSpline) drawSplineEdge(e);
  if (owner && (*owner)->split && (*owner)->split->ring && (*owner)->split->ring->outEdge == e)
    drawSplitEdge(e, 1, 1);
  shiftOrigin(h, v);
  if (!xorMode) endEraseStyle(&es);
  SetPenState(&ps);
  gNoColorChange = noChange;
}

void eraseEdge(EdgeRec *e) {
  if (!e) return;
  EraseStyleRec es;
  beginEraseStyle(&es, 1);
  uint16_t hidden = e->flags & kEFlagHidden;
  e->flags &= (uint16_t)~kEFlagHidden;
  drawEdge(e);
  e->flags |= hidden;
  endEraseStyle(&es);
}

Point edgeLabelPos(const EdgeRec *e) {
  double x = 0, y = 0;
  if (!ptAtLengthOnEdge(e, 0.5, &x, &y)) {
    x = (e->start->pos.x + e->end->pos.x) / 2.0;
    y = (e->start->pos.y + e->end->pos.y) / 2.0;
  }
  return viewPt(makeDPt(x, y));
}

void drawEdgeLabels(EdgeRec *e) {
  if (gFeedbackDrawing || gFeedbackXorDrawing) return;
  const uint8_t b = drawDispB(), c = drawDispC();
  if (!(b & kDispBSeamWidths) && !(c & kDispCEdgeLengths)) return;
  Point q = edgeLabelPos(e);
  Str255 text;
  if (gDrawingCutLine) {
    if (!(b & kDispBSeamWidths) || !e->owner || !((*e->owner)->seamMode & kSeamFollows)) return;
    double w = e->ringSeamWidth / kModelUnitsPerCm;
    if (fabs(w) < 0.0001) return;
    inchesToText(w, text, 22);
    drawBoxedLabel(text, q, 0, 1, gPenColors[kPenSeamCutLine], 1, gPenColors[kPenLabelBox]);
  } else if ((c & kDispCEdgeLengths) && (e->edgeFlags & kEdgeLengthShown)) {
    inchesToText(edgeLength(e), text, 52);
    drawBoxedLabel(text, q, 0, 1, gPenColors[kPenBlack], 1, gPenColors[kPenLabelBox]);
  }
}

void drawEdgeCentreMark(EdgeRec *e) {
  if (!(e->flags & kEFlagCentreMark) || gFeedbackDrawing || gFeedbackXorDrawing) return;
  PatRec **owner = e->owner;
  if (gDrawingGraded && !(owner && ((*owner)->options & kOptGradedCutLines))) return;
  if (showsSeamCutLine(owner)) {
    bool cutting = ((*owner)->seamMode & kSeamExchanged) != 0;
    if (gDrawingCutLine ? !cutting : (cutting && !gDrawingGraded)) return;
  }
  DirectColour colour;
  colour.apply(kPenCentreMark);
  drawXMark(edgeLabelPos(e));
}

/* ================================ Rings ================================ */

namespace {

/* What the marks of one ring depend on, read once per ring. */
struct RingMarkState {
  int eMarks;        /* kRing... */
  bool rings;        /* corner rings are shown */
  bool lockedRings;  /*   and drawn black in a grey pen */
  bool pointInfo;    /* point-information labels are shown */
  bool startMarks;   /* start and marked-point pictures are shown */
};

/* Whether the mark drawn at v before its outgoing edge is at most a corner ring in the pen as
   it stands: no other ink, text or picture. The display bits are tested before the vertex's
   fields, which then need not be read at all. */
bool ringMarkIsPen(const VertexRec *v, const RingMarkState &m) {
  switch (m.eMarks) {
    case kRingVertexMarks:
    case kRingUnselectedParts: break;
    case kRingGradedNotches:
    case kRingCurveMarks: return v->kind != kVertexCurve;
    default: return false;   /* numbers are text */
  }
  if (v->kind != kVertexCorner || m.lockedRings) return false;
  if (m.pointInfo && v->info) return false;
  if (m.startMarks &&
      ((v->flags2 & kVFlag2MarkedPoint) || (v->owner && (*v->owner)->outline == v)))
    return false;
  return true;
}

/* Whether drawEdge(e) draws the edge's lines in the pen as it stands and nothing else: no
   copy colour, edit highlight, label or centre mark. labels: edge labels are shown. */
bool edgeIsPenLines(const EdgeRec *e, bool labels) {
  if (e->curveType != kCurveLine && e->curveType != kCurveSpline && e->curveType != kCurveArc)
    return false;
  if (!(gDrawingGraded || gDrawingCutLine || gHilitingEdge) && isLinkedCopy(e->owner)) return false;
  if (e->curveType != kCurveSpline && (e->start->flags2 & kVFlag2EditMark) &&
      (e->end->flags2 & kVFlag2EditMark) && !gDrawingGraded && !gDrawingCutLine)
    return false;
  if (labels) return false;
  if ((e->flags & kEFlagCentreMark) && !(gFeedbackDrawing || gFeedbackXorDrawing)) return false;
  return true;
}

void drawRingMark(VertexRec *v, int eMarks, long n) {
  switch (eMarks) {
    case kRingNumberedMarks: drawNumberedVertexMark(v, n); break;
    case kRingGradedNotches: drawGradedNotch(v); break;
    case kRingCurveMarks:
      if (v->kind == kVertexCurve) drawVertexMark(v);
      break;
    default: drawVertexMark(v); break;
  }
}

}  // namespace

void drawRingEdges(VertexRec *first, int eMarks) {
  if (!first) return;
  LineRun run(runsDirect());
  const uint8_t dispB = drawDispB();
  const bool labels = !(gFeedbackDrawing || gFeedbackXorDrawing) &&
                      ((dispB & kDispBSeamWidths) || (drawDispC() & kDispCEdgeLengths));
  const bool unselectedOnly = eMarks == kRingUnselectedParts;
  const bool rings = (eMarks == kRingVertexMarks || unselectedOnly) &&
                     (drawDispA() & kDispACornerMarks);
  const RingMarkState marks = {eMarks, rings, rings && gDrawingLocked != 0,
                               (dispB & kDispBPointInfo) != 0, (dispB & kDispBStartMarks) != 0};
  /* Each vertex is converted once, at the zoom read once: as the end of one edge, its ring and
     the next edge's start. */
  const ViewXform xf = curViewXform();
  VertexRec *known = nullptr;
  Point knownPt = {0, 0};
  auto ptOf = [&](VertexRec *v) {
    if (v != known) {
      known = v;
      knownPt = viewXformPt(&xf, v->pos);
    }
    return knownPt;
  };
  long n = 1;
  VertexRec *v = first;
  do {
    const bool skipped = unselectedOnly && (v->flags & kVFlagSel1);
    if (skipped) {
      /* neither its mark nor its outgoing edge */
    } else if (!ringMarkIsPen(v, marks)) {
      run.flush();
      drawRingMark(v, eMarks, n);
    } else if (rings) {
      /* Everything drawn between two flushes uses one ink, and drawing with one ink gives the
         same pixels in any order (in xor and blend too: each pixel is changed as many times),
         so the ring is gathered with the run and framed when its lines are drawn. */
      if (run.direct()) drawVertexMark(v);
      else run.ring(ptOf(v));
    }
    n++;
    EdgeRec *e = v->outEdge;
    if (!e) break;
    if (skipped || (unselectedOnly && (e->end->flags & kVFlagSel1))) {
      /* an edge that moves with the selection */
    } else if ((e->flags & kEFlagHidden) || (e->edgeFlags & kEdgeGap)) {
      /* drawEdge draws nothing */
    } else if (!edgeIsPenLines(e, labels)) {
      run.flush();
      drawEdge(e);
    } else if (e->curveType == kCurveSpline) {
      splineLines(e, xf, run);
    } else {
      run.moveTo(ptOf(e->start));
      run.lineTo(ptOf(e->end));
    }
    v = e->end;
  } while (v && v != first);
}
