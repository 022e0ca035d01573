/*
 * grainline.cpp: the grain line of a pattern and the line-against-outline intersections (see
 * grainline.h).
 */
#include "patmodel/grainline.h"

#include <math.h>

#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/intersect.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/splinegeom.h"
#include "geometry/vertex.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "platform/toolbox/regions.h"
#include "services/prefs/newdocprefs.h"

/* ---- The grain line ---- */

/* The line through the middle of the unrotated pattern; its region is the unrotated one. */
static void computeGrainLine(PatDoc **doc, PatRec **pat) {
  Rect box;
  GetRegionBounds((*pat)->region, &box);
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  // p0 lies 10 units outside the box and p1 on its edge, so every crossing has t above 0 and the
  // nearer one comes first. With a box from y 50 to 150, the top edge is at t = 1 and the bottom
  // at t = 11.
  bool vertical = (*doc)->grainDir == kGrainVertical;
  DPoint p0 = vertical ? makeDPt(cx, box.top - 10.0) : makeDPt(box.left - 10.0, cy);
  DPoint p1 = vertical ? makeDPt(cx, box.top) : makeDPt(box.left, cy);
  DPoint first, second;
  // The clip fails when fewer than two crossings count, for instance when the line runs exactly
  // through a vertex. The extent of the box then stands in, so a pattern with a region still gets
  // a line.
  if (!clipLineToOutline(p0, p1, pat, &first, &second)) {
    first = vertical ? makeDPt(cx, box.top) : makeDPt(box.left, cy);
    second = vertical ? makeDPt(cx, box.bottom) : makeDPt(box.right, cy);
  }
  if (vertical) {
    // Both ends move by the same d, worked out before either changes: from 50 to 150 d is 12.5,
    // which leaves 62.5 to 137.5.
    double d = 0.125 * (second.y - first.y);
    first.y += d;
    second.y -= d;
  } else {
    double d = 0.125 * (second.x - first.x);
    first.x += d;
    second.x -= d;
  }
  (*pat)->grainStart = first;
  (*pat)->grainEnd = second;
  // The arrow point is derived from both ends, so it comes after the shortening.
  calcGrainArrow(pat);
}

void calcPatGrainLine(PatDoc **doc, PatRec **pat) {
  // Tested before the display flag, so a fixed grain line sets the rotation even while grain lines
  // are hidden.
  if ((*pat)->options & kOptGrainFixed) {
    setRotationFromGrain(pat, (*pat)->grainStart, (*pat)->grainEnd);
    return;
  }
  if (!((*(*doc)->state)->dispC & kDispCGrainLines)) return;
  if (!(*pat)->outline) return;
  if (!(*pat)->region && !makePatRgn(pat)) return;
  if (isIdentityRotation((*pat)->rotCos, (*pat)->rotSin)) {
    computeGrainLine(doc, pat);
    return;
  }
  /* Turned back, measured, turned again: the grain line turns with the geometry. */
  Rect box;
  // The centre is taken once, from the bounds of the turned region, and serves both turns. A
  // centre measured again after the first turn could differ and leave the pattern displaced.
  GetRegionBounds((*pat)->region, &box);
  DPoint centre = makeDPt((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0);
  double c = (*pat)->rotCos, s = (*pat)->rotSin;
  // The negated sine is the inverse turn: a rotation (0, 1) is undone by (0, -1).
  rotatePatGeometry(pat, centre, c, -s);
  // The region of the turned pattern is put aside and the field emptied, because computeGrainLine
  // measures whatever region the pattern holds. The temporary one is disposed of below and the
  // kept one put back.
  RgnHandle kept = (*pat)->region;
  (*pat)->region = nullptr;
  // Without a region for the turned-back outline nothing is computed, and the geometry is still
  // turned forward again below.
  if (makePatRgn(pat)) computeGrainLine(doc, pat);
  DisposeRgn((*pat)->region);
  (*pat)->region = kept;
  rotatePatGeometry(pat, centre, c, s);
  (*pat)->status &= (uint8_t)~kStatusRgnStale;
}

void calcPatGrainLineNow(PatDoc **doc, PatRec **pat) {
  DocStateRec *st = *(*doc)->state;
  bool shown = st->dispC & kDispCGrainLines;
  st->dispC |= kDispCGrainLines;
  calcPatGrainLine(doc, pat);
  // The flag is cleared only if it was off on entry. The state is reached through its handle
  // again, so nothing relies on st still pointing at the record after the call.
  if (!shown) (*(*doc)->state)->dispC &= (uint8_t)~kDispCGrainLines;
}

void calcAllGrainLines(PatDoc **doc) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) calcPatGrainLineNow(doc, p);
}

void calcGrainArrow(PatRec **pat) {
  PatRec *p = *pat;
  double a, b, c;
  /* The perpendicular through grainEnd; a line without length has none. */
  if (!perpLineEqAtPt(p->grainEnd, p->grainStart, p->grainEnd, &a, &b, &c)) {
    p->grainArrow = p->grainEnd;
    return;
  }
  // The sign picks the side of the line. A change to one end or to the mirrored flag leaves
  // grainArrow out of date until this routine runs again.
  double t = (p->upkeep & kUpkeepMirrored) ? 5.0 : -5.0;
  ptAlongLineEq(p->grainEnd, a, b, t, &p->grainArrow.x, &p->grainArrow.y);
}

void moveGrainLine(PatRec **pat, double dx, double dy) {
  PatRec *p = *pat;
  // All three points take the same shift, so the length and the right angle at the arrow hold and
  // calcGrainArrow need not run.
  DPoint *grain[3] = {&p->grainStart, &p->grainEnd, &p->grainArrow};
  for (DPoint *g : grain) {
    g->x += dx;
    g->y += dy;
  }
}

void copyGrainLine(PatRec **src, PatRec **dst) {
  (*dst)->grainStart = (*src)->grainStart;
  (*dst)->grainEnd = (*src)->grainEnd;
  (*dst)->grainArrow = (*src)->grainArrow;
}

int grainInsidePat(PatRec **pat) {
  DPoint off = (*pat)->pendingOffset, s = (*pat)->grainStart, e = (*pat)->grainEnd;
  // Only the two ends are tested. A line that leaves a concave outline and enters it again between
  // them still counts as inside.
  return hitTestPat(s.x + off.x, s.y + off.y, pat) && hitTestPat(e.x + off.x, e.y + off.y, pat);
}

/* (cos, sin) of the angle at start from the axis point to end; the sine takes the side. */
static void angleFromAxis(DPoint start, DPoint axisPt, DPoint end, double *c, double *s) {
  int side;
  *c = cosAngleAtPts(start, axisPt, end, &side);
  // Rounding can put the cosine slightly beyond 1, which makes sq negative; it is taken as 0 so
  // that sqrt never gives a NaN.
  double sq = 1.0 - *c * *c;
  *s = side * sqrt(sq > 0 ? sq : 0);
}

int setRotationFromGrain(PatRec **pat, DPoint start, DPoint end) {
  double dx = start.x - end.x, dy = start.y - end.y, c, s;
  // The axis is read from gCurPatDoc, which must be set and must be the document the pattern
  // belongs to.
  bool vertical = (*gCurPatDoc)->grainDir == kGrainVertical;
  if (!vertical) {
    // Directions along an axis get exact 0 and 1 values instead of going through the angle
    // routine. A line from (0, 0) to (0, 20) gives c = 0, s = 1, which turns +x onto +y.
    if (fabs(dy) < 0.0001) {
      s = 0;
      c = start.x >= end.x ? -1 : 1;
    } else if (fabs(dx) >= 0.0001) {
      // The axis point only marks the +x direction from start. For an end at (30, 40) it is (30,
      // 0), and the cosine is 30/50 = 0.6.
      angleFromAxis(start, makeDPt(start.x + fabs(dx), start.y), end, &c, &s);
    } else {
      c = 0;
      s = start.y >= end.y ? -1 : 1;
    }
  } else {
    if (fabs(dy) < 0.0001) {
      c = 0;
      // A turn (c, s) takes +y to (-s, c), so a line pointing to +x needs s = -1, the opposite
      // sign to the horizontal case.
      s = start.x >= end.x ? 1 : -1;
    } else if (fabs(dx) >= 0.0001) {
      angleFromAxis(start, makeDPt(start.x, start.y + fabs(dy)), end, &c, &s);
    } else {
      s = 0;
      c = start.y >= end.y ? -1 : 1;
    }
  }
  (*pat)->rotCos = c;
  (*pat)->rotSin = s;
  return 1;
}

/* ---- Lines against outlines ---- */

/* The crossing of the line p0 + t d with the segment a-b: 1 with t when the segment parameter
   lies in [0.0001, 0.9999) and t >= -0.0001; parallel segments never cross. */
static int lineSegHit(DPoint p0, DPoint d, DPoint a, DPoint b, double *t) {
  double ex = b.x - a.x, ey = b.y - a.y;
  // Solves p0 + t d = a + s e by cross products. det grows with both lengths as well as with the
  // angle between them, so a very short segment is refused like a parallel one.
  double det = d.x * ey - d.y * ex;
  if (fabs(det) < 0.0001) return 0;
  double wx = a.x - p0.x, wy = a.y - p0.y;
  double s = (wx * d.y - wy * d.x) / det;
  double tt = (wx * ey - wy * ex) / det;
  // Leaving out both ends keeps a shared vertex from being counted once for each of its edges. A t
  // between -0.0001 and 0 passes here but is dropped by keepTwoNearest.
  if (s < 0.0001 || s >= 0.9999 || tt < -0.0001) return 0;
  *t = tt;
  return 1;
}

/* Keeps the two smallest t above 0 in t1 <= t2. */
static void keepTwoNearest(double t, double *t1, double *t2, int *n) {
  if (t <= 0) return;
  // For 11, 1, 4 in turn the pair becomes 11 alone, then 1 and 11, then 1 and 4. While n is 0 or
  // 1, t2 holds no crossing, which is why n is tested before t2 is compared.
  if (*n == 0 || t < *t1) {
    *t2 = *t1;
    *t1 = t;
  } else if (*n == 1 || t < *t2) {
    *t2 = t;
  }
  if (*n < 2) (*n)++;
}

int clipLineToOutline(DPoint p0, DPoint p1, PatRec **pat, DPoint *first, DPoint *second) {
  VertexRec *ring = (*pat)->outline;
  if (!ring) return 0;
  DPoint d = makeDPt(p1.x - p0.x, p1.y - p0.y);
  double t1 = 0, t2 = 0, t;
  int n = 0;
  VertexRec *v = ring;
  do {
    const EdgeRec *e = v->outEdge;
    if (!e) break;
    if (e->curveType == kCurveSpline && e->spline && e->spline->pts) {
      /* Each edge gives at most its two nearest crossings. */
      double s1 = 0, s2 = 0;
      int m = 0;
      const DPoint *pts = (const DPoint *)*e->spline->pts;
      long count = splinePtCount(e->spline);
      for (long i = 0; i + 1 < count; i++)
        if (lineSegHit(p0, d, pts[i], pts[i + 1], &t)) keepTwoNearest(t, &s1, &s2, &m);
      // The two nearest crossings of the whole outline are always among the two nearest of their
      // own edges, so passing on only s1 and s2 loses nothing.
      if (m > 0) keepTwoNearest(s1, &t1, &t2, &n);
      if (m > 1) keepTwoNearest(s2, &t1, &t2, &n);
    } else if (lineSegHit(p0, d, e->start->pos, e->end->pos, &t)) {
      keepTwoNearest(t, &t1, &t2, &n);
    }
    v = v->next;
  } while (v && v != ring);
  // first and second are not written on failure, so the caller must supply its own values.
  if (n < 2) return 0;
  *first = makeDPt(p0.x + t1 * d.x, p0.y + t1 * d.y);
  *second = makeDPt(p0.x + t2 * d.x, p0.y + t2 * d.y);
  return 1;
}

/* The number of polyline segments lineBoundIntsct tries on an edge. */
static long edgeSegments(const EdgeRec *e) {
  if (e->curveType != kCurveSpline || !e->spline) return 1;
  long n = splinePtCount(e->spline) - 1;
  return n > 0 ? n : 0;
}

int lineBoundIntsct(DPoint p0, DPoint p1, VertexRec *ring, int mode, double tol, DPoint *hit,
                    EdgeRec **edge, VertexRec **vertex) {
  double a, b, c;
  if (!ring || !normLineFromPts(p0, p1, &a, &b, &c)) return 0;
  DPoint hits[kMaxLineHits];
  EdgeRec *hitEdges[kMaxLineHits];
  int n = 0;
  VertexRec *v = ring;
  do {
    EdgeRec *e = v->outEdge;
    if (!e) break;
    for (long seg = 0, segs = edgeSegments(e); seg < segs && n < kMaxLineHits; seg++) {
      double x, y;
      if (!intsctLineWithEdge(e, seg, a, b, c, &x, &y)) continue;
      hits[n] = makeDPt(x, y);
      hitEdges[n++] = e;
    }
    v = v->next;
  } while (v && v != ring && n < kMaxLineHits);
  if (n == 0) return 0;
  int best = 0;
  if (n > 1) {
    // The position along the line is measured on y when the x values nearly agree, as dividing by
    // that x span would be useless. From (10, 0) towards (10, 5), hits at y = -20, 15 and 40 have
    // t = -4, 3 and 8, and y = 15 is chosen.
    bool byY = fabs(p0.x - p1.x) < 0.0001;
    double span = byY ? p1.y - p0.y : p1.x - p0.x;
    best = -1;
    double bestT = 0;
    for (int i = 0; i < n; i++) {
      double t = byY ? (hits[i].y - p0.y) / span : (hits[i].x - p0.x) / span;
      bool ok = t > 0 || (mode == kLineHitAtStart && fabs(t) < 0.0001);
      if (ok && (best < 0 || t < bestT)) {
        best = i;
        bestT = t;
      }
    }
    if (best < 0) return 0;
  }
  *hit = hits[best];
  *edge = hitEdges[best];
  // When both ends lie within tol the start vertex wins. Callers should set vertex beforehand,
  // since a hit away from both ends does not clear it.
  if (isNearDPt(*hit, (*edge)->start->pos, tol)) *vertex = (*edge)->start;
  else if (isNearDPt(*hit, (*edge)->end->pos, tol)) *vertex = (*edge)->end;
  return 1;
}

int extendEdgeToBound(VertexRec *v, VertexRec *ring, int backwards, int mode, double tol,
                      DPoint *hit, EdgeRec **edge, VertexRec **vertex) {
  EdgeRec *e = backwards ? v->inEdge : v->outEdge;
  if (!e) return 0;
  double dx, dy;
  if (e->curveType == kCurveSpline && e->spline) {
    /* The tangent at v's end of the spline, turned to point away from the spline. */
    double a, b, c;
    bool atStart = !backwards;
    if (!splineEndTangent(e->spline, atStart, &a, &b, &c)) return 0;
    // (b, -a) runs along the line a x + b y + c = 0 but may point either way.
    dx = b;
    dy = -a;
    VertexRec *other = backwards ? e->start : e->end;
    // A positive dot product means the direction leads back towards the edge's other end, so it is
    // reversed.
    if (dx * (other->pos.x - v->pos.x) + dy * (other->pos.y - v->pos.y) > 0) {
      dx = -dx;
      dy = -dy;
    }
  } else {
    VertexRec *other = backwards ? e->start : e->end;
    dx = v->pos.x - other->pos.x;
    dy = v->pos.y - other->pos.y;
    double len = sqrt(dx * dx + dy * dy);
    if (len < 0.0001) return 0;
    dx /= len;
    dy /= len;
  }
  // q only gives the direction; the hit may lie far beyond it.
  DPoint q = makeDPt(v->pos.x + 5 * dx, v->pos.y + 5 * dy);
  return lineBoundIntsct(v->pos, q, ring, mode, tol, hit, edge, vertex);
}

long ringLineHits(VertexRec *ring, double a, double b, double c, DPoint *points,
                  EdgeRec **edges) {
  long n = 0;
  if (!ring) return 0;
  VertexRec *v = ring;
  do {
    EdgeRec *e = v->outEdge;
    if (!e) break;
    DPoint found[kMaxLineHits];
    long m = 0;
    if (e->curveType == kCurveSpline && e->spline) {
      // A line that misses the control polygon is taken to have no hits, which spares the search
      // along the curve.
      if (lineCrossesCtrlPoly(e->spline, a, b, c))
        splineLineHits(e->spline, a, b, c, found, kMaxLineHits, &m);
    } else {
      double x, y;
      int r = intsctLineEqSeg(a, b, c, e->start->pos, e->end->pos, &x, &y);
      if (r == 1) {
        found[m++] = makeDPt(x, y);
      } else if (r == 2) {
        found[m++] = e->start->pos;
        found[m++] = e->end->pos;
      }
    }
    // An edge's hits are stored all together or not at all: with 99 stored and 2 more found, 99 is
    // returned.
    if (n + m > kMaxLineHits) return n;
    for (long i = 0; i < m; i++) {
      points[n] = found[i];
      edges[n++] = e;
    }
    v = v->next;
  } while (v && v != ring);
  return n;
}

void rotateRectBounds(Rect *rect, DPoint centre, double cosA, double sinA) {
  const DPoint corners[4] = {makeDPt(rect->left, rect->top), makeDPt(rect->right, rect->top),
                             makeDPt(rect->right, rect->bottom), makeDPt(rect->left, rect->bottom)};
  Rect r = {0, 0, 0, 0};
  for (int i = 0; i < 4; i++) {
    double x, y;
    rotateDPtAbout(centre, corners[i], cosA, sinA, &x, &y);
    /* A corner turned past the 16-bit plane stops at its edge. */
    short h = platformCoord(x), vv = platformCoord(y);
    // The first corner sets all four sides, so the zero rectangle never draws the bounds towards
    // the origin. A 10 by 20 rectangle turned a quarter about its centre becomes 20 by 10.
    if (i == 0 || h < r.left) r.left = h;
    if (i == 0 || h > r.right) r.right = h;
    if (i == 0 || vv < r.top) r.top = vv;
    if (i == 0 || vv > r.bottom) r.bottom = vv;
  }
  *rect = r;
}
