/*
 * polyline.cpp: polyline, polygon and rectangle intersections and point-in-polygon.
 *
 * Leaves the single-segment intersections to intersect.cpp and the memory-error alerts to the
 * shell.
 */
#include "geometry/polyline.h"

#include <string.h>

#include "geometry/intersect.h"
#include "geometry/lines.h"
#include "geometry/tolerances.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

/* Number of segments of n points, closed or open. */
static long segmentCount(long n, Boolean open) {
  if (n < 2) return 0;
  return open ? n - 1 : n;
}

/* End point of segment i (wraps to point 0 after the last point). */
static DPoint segEnd(const DPoint *pts, long n, long i) { return pts[i + 1 < n ? i + 1 : 0]; }

static int lineHitsPolygon(double a, double b, double c, long n, const DPoint *pts, double *x1,
                           double *y1, double *x2, double *y2) {
  double *xs[2] = {x1, x2}, *ys[2] = {y1, y2};
  int nFound = 0;
  for (long i = 0; i < n && nFound < 2; i++) {
    DPoint p0 = pts[i], p1 = segEnd(pts, n, i);
    int r = intsctLineEqSeg(a, b, c, p0, p1, xs[nFound], ys[nFound]);
    if (r == 2) {  /* the side lies on the line: its two ends are the answer */
      splitDPt(p0, x1, y1);
      splitDPt(p1, x2, y2);
      return 1;
    }
    if (r == 1) nFound++;
  }
  return nFound > 0;
}

int intsctLineEqPolygon(double a, double b, double c, long n, Handle pts, double *x1, double *y1,
                        double *x2, double *y2) {
  return lineHitsPolygon(a, b, c, n, (const DPoint *)*pts, x1, y1, x2, y2);
}

int intsctLineEqRect(double a, double b, double c, Point topLeft, Point botRight, double *x1,
                     double *y1, double *x2, double *y2) {
  const DPoint corners[4] = {makeDPt(topLeft.h, topLeft.v), makeDPt(botRight.h, topLeft.v),
                             makeDPt(botRight.h, botRight.v), makeDPt(topLeft.h, botRight.v)};
  return lineHitsPolygon(a, b, c, 4, corners, x1, y1, x2, y2);
}

/* Appends k points to the block of *count points; false when it cannot grow. */
static bool appendPts(Handle out, long *count, const DPoint *add, long k) {
  SetHandleSize(out, (*count + k) * (Size)sizeof(DPoint));
  if (MemError() != noErr) return false;
  memcpy((DPoint *)*out + *count, add, (size_t)k * sizeof(DPoint));
  *count += k;
  return true;
}

Handle intsctLineEqPolyline(double a, double b, double c, long n, Handle pts, Boolean open,
                            Handle out, long *count) {
  long nSeg = segmentCount(n, open);
  bool prevEndedAtEnd = false;  /* the last segment's hit was at its end point */
  *count = 0;
  for (long i = 0; i < nSeg; i++) {
    const DPoint *p = (const DPoint *)*pts;  /* reread: growing out may move memory */
    DPoint p0 = p[i], p1 = segEnd(p, n, i);
    DPoint hit[2];
    double t = -1;
    int r = intsctLineEqSegT(a, b, c, p0, p1, &hit[0].x, &hit[0].y, &t);
    if (r == 0) {
      prevEndedAtEnd = false;
      continue;
    }
    bool atStart = r == 2 || t == 0;
    bool atEnd = r == 2 || t == 1;
    if (!(atStart && prevEndedAtEnd)) {  /* a vertex on the line is reported once */
      long k = 1;
      if (r == 2) {
        hit[0] = p0;
        hit[1] = p1;
        k = 2;
      }
      if (!appendPts(out, count, hit, k)) {
        gMemFailed = 1;  /* callers that answer "no hit" on failure can still tell */
        reportResError();
        *count = 0;
        return nullptr;
      }
    }
    prevEndedAtEnd = atEnd;
  }
  return out;
}

int firstIntsctLineEqPolyline(double a, double b, double c, long n, Handle pts, Boolean open,
                              Boolean forward, double *x, double *y) {
  long nSeg = segmentCount(n, open);
  const DPoint *p = (const DPoint *)*pts;
  for (long k = 0; k < nSeg; k++) {
    long i = forward ? k : nSeg - 1 - k;
    if (intsctLineEqSeg(a, b, c, p[i], segEnd(p, n, i), x, y)) return 1;
  }
  return 0;
}

int intsctSegPolyline(DPoint p, DPoint second, Boolean ray, long n, Handle pts, Boolean open,
                      Boolean nearest, double *x, double *y, long *segIndex) {
  DPoint b = second;
  if (ray) ptAlongLineEq(p, second.x, second.y, kProbeStep, &b.x, &b.y);
  double dx = b.x - p.x, dy = b.y - p.y;
  double lenSq = dx * dx + dy * dy;
  long nSeg = segmentCount(n, open);
  const DPoint *q = (const DPoint *)*pts;
  bool found = false;
  double bestRank = 0;
  for (long i = 0; i < nSeg; i++) {
    double hx, hy, rank = 0;
    int r = ray ? intsctRaySegment(p, b, q[i], segEnd(q, n, i), &hx, &hy, &rank)
                : intsctSegmentsCode(p, b, q[i], segEnd(q, n, i), &hx, &hy);
    if (r == kIsctNone) continue;
    /* Segment mode ranks a hit by its parameter along P to B. */
    if (!ray) rank = lenSq > 0 ? ((hx - p.x) * dx + (hy - p.y) * dy) / lenSq : 0;
    if (found && (nearest ? rank >= bestRank : rank <= bestRank)) continue;
    found = true;
    bestRank = rank;
    *x = hx;
    *y = hy;
    *segIndex = i;
  }
  return found;
}

/* A growing pointer block of crossings; pointer blocks cannot grow in place, so a full one is
   replaced by one twice its size. */
struct CrossingListRec {
  DPoint *aPts;   /* the block, nil until the first crossing */
  long nPts;      /* crossings stored */
  long nRoom;     /* crossings the block holds */
};

static bool addCrossing(CrossingListRec *list, DPoint pt) {
  if (list->nPts == list->nRoom) {
    long nRoom = list->nRoom == 0 ? 8 : list->nRoom * 2;
    DPoint *aNew = (DPoint *)NewPtrClear(nRoom * (Size)sizeof(DPoint));
    if (allocFailed(aNew)) return false;
    if (list->aPts != nullptr) {
      memcpy(aNew, list->aPts, (size_t)list->nPts * sizeof(DPoint));
      DisposePtr((Ptr)list->aPts);
    }
    list->aPts = aNew;
    list->nRoom = nRoom;
  }
  list->aPts[list->nPts++] = pt;
  return true;
}

/* Calls visit on every crossing in order until it returns false; false when stopped. */
template <typename Visit>
static bool forEachCrossing(long n1, const DPoint *pts1, Boolean open1, long n2,
                            const DPoint *pts2, Boolean open2, Visit visit) {
  long nSeg1 = segmentCount(n1, open1), nSeg2 = segmentCount(n2, open2);
  for (long i = 0; i < nSeg1; i++)
    for (long j = 0; j < nSeg2; j++) {
      DPoint pt;
      if (intsctSegSeg(pts1[i], segEnd(pts1, n1, i), pts2[j], segEnd(pts2, n2, j), &pt.x, &pt.y) &&
          !visit(pt, i, j))
        return false;
    }
  return true;
}

DPoint *intsctPolylines(long n1, const DPoint *pts1, Boolean open1, long n2, const DPoint *pts2,
                        Boolean open2, long *count) {
  CrossingListRec list = {nullptr, 0, 0};
  bool complete = forEachCrossing(n1, pts1, open1, n2, pts2, open2,
                                  [&](DPoint pt, long, long) { return addCrossing(&list, pt); });
  *count = complete ? list.nPts : 0;
  if (!complete) {
    DisposePtr((Ptr)list.aPts);
    return nullptr;
  }
  return list.aPts;
}

int firstIntsctPolylines(long n1, const DPoint *pts1, Boolean open1, long n2, const DPoint *pts2,
                         Boolean open2, double *x, double *y, long *i, long *j) {
  bool none = forEachCrossing(n1, pts1, open1, n2, pts2, open2, [&](DPoint pt, long si, long sj) {
    splitDPt(pt, x, y);
    *i = si;
    *j = sj;
    return false;
  });
  return !none;
}

int ptInPolygonTol(DPoint p, const DPoint *pts, long n, double tol) {
  for (long i = 0; i < n; i++)
    if (distSqPtToSegment(p, pts[i], pts[i > 0 ? i - 1 : n - 1]) < tol) return kPolyOnBoundary;
  long nRight = 0, nLeft = 0;
  for (long i = 0; i < n; i++) {
    long j = i > 0 ? i - 1 : n - 1;
    double xi = pts[i].x - p.x, yi = pts[i].y - p.y;
    double xj = pts[j].x - p.x, yj = pts[j].y - p.y;
    if (xi > -tol && xi < tol && yi > -tol && yi < tol) return kPolyAtVertex;
    /* A side that straddles the x axis crosses it at x; the two half-open straddle tests count
       crossings to the right and to the left separately, and differing parities mean P lies on
       the boundary. */
    bool straddlesUp = (yi > 0) != (yj > 0);
    bool straddlesDown = (yi < 0) != (yj < 0);
    if (!straddlesUp && !straddlesDown) continue;
    double x = (xi * yj - xj * yi) / (yj - yi);
    if (straddlesUp && x > tol) nRight++;
    if (straddlesDown && x < -tol) nLeft++;
  }
  if ((nRight & 1) != (nLeft & 1)) return kPolyOnBoundary;
  return (nRight & 1) ? kPolyInside : kPolyOutside;
}
