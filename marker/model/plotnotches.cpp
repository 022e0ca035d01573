/*
 * plotnotches.cpp: notch shape tables and the notched stroke order (see plotnotches.h).
 */
#include "marker/model/plotnotches.h"

#include <cmath>
#include <vector>

#include "geometry/units.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/notchkind.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/plotpanels.h"
#include "marker/model/plotsettings.h"
#include "marker/model/rayprobe.h"
#include "output/plot/hpgl.h"
#include "patmodel/notches.h"
#include "patmodel/plotconfig.h"
#include "patmodel/patlinks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

uint8_t gNotchShapesBuilt = 0;

namespace {

NotchShapeRec *table(const PiecePolyRec *poly) {
  return poly && poly->notchShapes ? (NotchShapeRec *)*poly->notchShapes : nullptr;
}

/* Notched points among from..to (inclusive); none for an empty range. */
int32_t notchedIn(const uint8_t *marks, int32_t from, int32_t to) {
  int32_t k = 0;
  for (int32_t i = from < 0 ? 0 : from; i <= to; i++)
    if (marks[i] & kPolyMarkNotch) k++;
  return k;
}

int32_t notchKindAt(const PiecePolyRec *poly, int32_t g) {
  return poly->notchKinds ? poly->notchKinds[g] : kNotchDefault;
}

/* Half the notch's width along the outline, model units; default-kind notches take the
   configured width. */
double halfWidth(const PiecePolyRec *poly, int32_t g) {
  double w = gMrkPlotSwitches.notchWidth;
  if (notchKindAt(poly, g) != kNotchDefault && poly->notchWidths) w = poly->notchWidths[g];
  return kModelUnitsPerCm * w / 2;
}

/* The shape of notch point P with tip T between A and B: 2 (a slit, no shape), 3 or 4 points. */
int makeNotchShape(DPoint P, DPoint T, int32_t kind, DPoint A, DPoint B, DPoint out[4]) {
  if (std::fabs(P.x - T.x) < 1e-9 && std::fabs(P.y - T.y) < 1e-9) return 2;
  out[0] = A;
  out[1] = B;
  return notchGeometry(P, T, kind, &out[0], &out[1], &out[2], &out[3]);
}

bool storeShape(NotchShapeRec *e, int32_t start, int32_t end, const DPoint *pts, int count) {
  Handle h = NewHandle((Size)(count * sizeof(DPoint)));
  if (allocFailed(h)) return false;
  DPoint *d = (DPoint *)*h;
  for (int k = 0; k < count; k++) d[k] = pts[k];
  e->start = start;
  e->end = end;
  e->count = count;
  e->points = h;
  return true;
}

bool samePoint(DPoint a, DPoint b) {
  return std::fabs(a.x - b.x) < 0.0001 && std::fabs(a.y - b.y) < 0.0001;
}

bool isContinuousCutter(void) {
  if (gMrkOutputMode == kMrkOutputPrinter || !gCurPlotConfig || !*gCurPlotConfig) return false;
  int type = (*gCurPlotConfig)->deviceType;
  return type == 16 || type == 29 || type == 32;
}

/* The points of one notched stroke, the first a move; sent at the end so that a continuous
   cutter gets one pen-down command and one coordinate list for the whole outline. */
struct StrokeList {
  std::vector<DPoint> pts;
  void add(DPoint p) { pts.push_back(p); }
  void addShape(const NotchShapeRec &e, int from) {
    const DPoint *d = (const DPoint *)*e.points;
    for (int k = from; k < e.count; k++) pts.push_back(d[k]);
  }
  void send(DPoint offset, bool continuous) const {
    for (size_t k = 0; k < pts.size(); k++) {
      if (continuous && k > 0) {
        gHpglPenDownCmd = k == 1;
        gHpglPairEnd = k + 1 == pts.size();
      }
      LongPt d;
      markerToPlotPt(pts[k], offset, &d);
      plotClippedSegment(d.x, d.y, k ? 1 : 0);
    }
    gHpglPenDownCmd = 1;
    gHpglPairEnd = 1;
  }
};

}  // namespace

/* ---------------------------------------------------------------- queries */

bool polyHasPlotNotches(const PiecePolyRec *poly) {
  if (!poly || !gMrkPlotSwitches.plotNotches || poly->notchCount < 1) return false;
  int32_t style = gCurPlotConfig && *gCurPlotConfig ? (*gCurPlotConfig)->choiceA
                                                    : kDefNotchStyle;
  if (style != kNotchSlit) return true;
  for (int32_t g = 0; g < poly->notchCount; g++)
    if (notchKindAt(poly, g) != kNotchDefault) return true;
  return false;
}

PiecePolyRec *outlineOutputPoly(PieceOutlineRec **outline) {
  if (!outline || !*outline || !outlineHoldsData(outline)) return nullptr;
  return (*outline)->sew ? (*outline)->sew : (*outline)->main;
}

bool outlineHasPlotNotches(PieceOutlineRec **outline) {
  if (!gMrkPlotSwitches.plotNotches) return false;
  PiecePolyRec *poly = outlineOutputPoly(outline);
  return poly && polyHasPlotNotches(poly);
}

/* ---------------------------------------------------------------- building */

bool buildNotchShapes(PiecePolyRec *poly) {
  if (!poly || poly->notchCount < 1) return false;
  if (poly->notchShapes) return true;
  const DPoint *pts = polyPoints(poly), *tips = polyNotchTips(poly);
  const uint8_t *marks = polyMarks(poly);
  const int32_t n = poly->count, count = poly->notchCount;
  if (!pts || !tips || !marks || n < 1) return false;
  Handle h = NewHandleClear((Size)(count * sizeof(NotchShapeRec)));
  if (allocFailed(h)) return false;
  poly->notchShapes = h;
  for (int32_t g = 0; g < count; g++) table(poly)[g] = NotchShapeRec{-1, -1, 0, nullptr};

  bool ok = true;
  int32_t lo = 0, hi = n - 1, limit = n, g = 0;
  DPoint shape[4];
  if (marks[0] & kPolyMarkNotch) {
    lo = 1;
    g = 1;
    int32_t kind, ef, sb;
    DPoint A, B;
    /* Only a closed outline has a point 0 with outline on both sides. */
    if (count >= 2 && samePoint(pts[0], pts[n]) &&
        notchShapeKind(0, pts, marks, notchKindAt(poly, 0), false, &kind) &&
        ptForwardAlongPolyline(pts, n, 0, halfWidth(poly, 0), &ef, &B) &&
        ptBackAlongPolyline(pts, n, n, halfWidth(poly, 0), &sb, &A) && ef <= sb) {
      int k = makeNotchShape(pts[0], tips[0], kind, A, B, shape);
      if (k > 2) {
        /* Split at the tip: entry 0 from the tip on, the last entry up to it. */
        DPoint first[3], second[3];
        int nf = 0, ns = 0;
        if (k == 3) {
          first[nf++] = shape[1];
          first[nf++] = shape[2];
          second[ns++] = shape[0];
          second[ns++] = shape[1];
        } else {
          first[nf++] = tips[0];
          first[nf++] = shape[2];
          first[nf++] = shape[3];
          second[ns++] = shape[0];
          second[ns++] = shape[1];
          second[ns++] = tips[0];
        }
        gNotchShapesBuilt = 1;
        ok = storeShape(&table(poly)[0], 0, ef, first, nf) &&
             storeShape(&table(poly)[count - 1], sb, n, second, ns);
        lo = ef;
        hi = sb;
        limit = sb;
        g = 1 + notchedIn(marks, 1, ef - 1);
      }
    }
  }
  /* The walk: a shape must start at or after the last point stroked before it, so a notch
     whose half-width reaches back over a slit already walked, or over the pair at point 0,
     stays a slit. */
  int32_t floor = lo - 1;
  for (int32_t i = lo; ok && i <= hi;) {
    if (i > n) {
      ok = false;
      break;
    }
    if (!(marks[i] & kPolyMarkNotch)) {
      i++;
      continue;
    }
    if (g >= count) {
      ok = false;
      break;
    }
    int32_t kind, s, e;
    DPoint A, B;
    double d = halfWidth(poly, g);
    int k = 0;
    if (notchShapeKind(i, pts, marks, notchKindAt(poly, g), false, &kind) &&
        ptBackAlongPolyline(pts, n, i, d, &s, &A) && ptForwardAlongPolyline(pts, n, i, d, &e, &B) &&
        s >= floor && e <= limit)
      k = makeNotchShape(pts[i], tips[g], kind, A, B, shape);
    if (k > 2) {
      gNotchShapesBuilt = 1;
      if (!storeShape(&table(poly)[g], s, e, shape, k)) {
        ok = false;
        break;
      }
      g += notchedIn(marks, s + 1, e - 1);
      i = e;
      floor = e - 1;
    } else {
      floor = i;
      g++;
      i++;
    }
  }
  if (!ok) {
    freeNotchShapes(poly);
    return false;
  }
  return true;
}

bool buildOutlineNotchShapes(PieceOutlineRec **outline) {
  PiecePolyRec *poly = outlineOutputPoly(outline);
  return poly && buildNotchShapes(poly);
}

/* ---------------------------------------------------------------- stroking */

void plotNotchedPoly(const PiecePolyRec *poly, DPoint offset) {
  const NotchShapeRec *t = table(poly);
  const DPoint *pts = poly ? polyPoints(poly) : nullptr;
  const uint8_t *marks = poly ? polyMarks(poly) : nullptr;
  if (!t || !pts || !marks) return;
  const DPoint *tips = polyNotchTips(poly);
  const int32_t n = poly->count, count = poly->notchCount;
  const bool slits = gMrkPlotSwitches.plotNotches && tips;
  StrokeList out;
  int32_t first, last, g;
  if (!(marks[0] & kPolyMarkNotch)) {
    out.add(pts[0]);
    first = 1, last = n, g = 0;
  } else if (t[0].start < 0) {
    out.add(pts[0]);
    /* A closed outline draws point 0's slit at point n; an open line has no second chance. */
    if (!samePoint(pts[0], pts[n]) && slits) {
      out.add(tips[0]);
      out.add(pts[0]);
    }
    first = 1, last = n, g = 1;
  } else {
    out.addShape(t[0], 0);
    g = notchedIn(marks, 0, t[0].end - 1);
    first = t[0].end;
    last = t[count - 1].start;
  }
  for (int32_t i = first; i <= last;) {
    if (g < count && t[g].start >= 0 && i - 1 == t[g].start) {
      const NotchShapeRec &e = t[g];
      out.addShape(e, 0);
      g += notchedIn(marks, e.start + 1, e.end - 1);
      i = e.end;
      continue;
    }
    out.add(pts[i]);
    if ((marks[i] & kPolyMarkNotch) && tips && g < count) {
      if (slits) {
        out.add(tips[g]);
        out.add(pts[i]);
      }
      g++;
    }
    i++;
  }
  if (tips && (marks[n] & kPolyMarkNotch) && t[count - 1].start >= 0 && t[count - 1].end == n)
    out.addShape(t[count - 1], 0);
  out.send(offset, isContinuousCutter());
}

void plotNotchedOutline(PieceOutlineRec **outline, DPoint offset) {
  PiecePolyRec *poly = outlineOutputPoly(outline);
  if (poly) plotNotchedPoly(poly, offset);
}

/* ---------------------------------------------------------------- freeing */

void freeNotchShapes(PiecePolyRec *poly) {
  NotchShapeRec *t = table(poly);
  if (!t) return;
  for (int32_t g = 0; g < poly->notchCount; g++) DisposeHandle(t[g].points);
  DisposeHandle(poly->notchShapes);
  poly->notchShapes = nullptr;
}

void freeOutlineNotchShapes(PieceOutlineRec **outline) {
  if (!outline || !*outline || !outlineHoldsData(outline)) return;
  freeNotchShapes((*outline)->main);
  freeNotchShapes((*outline)->sew);
  for (AttachLinkRec *l = (*outline)->innerLinks; l; l = l->next)
    freeNotchShapes((PiecePolyRec *)l->object);
}

void freeMarkerNotchShapes(MrkDoc **doc) {
  if (!doc || !*doc) return;
  for (MrkListNode **node = (*doc)->outlines; node; node = (*node)->next)
    freeOutlineNotchShapes((PieceOutlineRec **)(*node)->item);
  /* Outlines a placed piece holds for itself (free turns) are not listed. Every placed piece
     is in the list by left side; the placement-order list exists only with a cut order. */
  for (MrkListNode **node = (*doc)->listByLeft; node; node = (*node)->next) {
    PatInstance **inst = (PatInstance **)(*node)->item;
    if (inst && *inst) freeOutlineNotchShapes((*inst)->outline);
  }
  /* The outlines each piece entry keeps per orientation (pair halves among them). */
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    freeOutlineNotchShapes((*e)->outline);
    for (int k = 1; k <= kMrkOutlineSlots; k++) freeOutlineNotchShapes(orientSlot(e, k));
  }
}

void freeAllNotchShapes(void) { freeMarkerNotchShapes(gCurMarker); }
