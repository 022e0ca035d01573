/*
 * rayprobe.cpp: ray probes against closed outlines (see rayprobe.h).
 *
 * The sixteen probes are one loop with a direction, a side filter, the side a vertex crossing
 * reports and whether the grazing filter applies; the named members only choose those.
 */
#include "marker/model/rayprobe.h"

#include <math.h>

#include "geometry/intersect.h"
#include "geometry/tolerances.h"

// Casts axis-parallel rays at a closed outline to find the nearest crossing and whether the ray
// enters or leaves there, and measures distances along polylines. The public probes pick settings
// and go through reporting or filtered into runProbe, which answers vertices on the ray's line
// itself and hands straddling edges to raySegmentHit. The inside test uses raySegmentHit too, but
// sends vertices on the line to lineRunCrossing and judges by the side of the nearest crossing, so
// its answer depends on the outline's winding. No state is kept between calls, and the probes and
// walkers leave their results unwritten when they return false.
static double cross(DPoint u, DPoint v) { return u.x * v.y - u.y * v.x; }

bool raySegmentHit(DPoint p, DPoint d, DPoint a, DPoint b, double *x, double *y, double *t,
                   bool verticalRay, bool *side) {
  const double e = kGeomTol;
  if (verticalRay && fabs(a.y - b.y) < e) {
    // An edge square to the ray must reach past it by more than the tolerance at both ends, so a
    // ray through an endpoint gives no hit here. For p (5, 5), ray (0, -10) and edge (0, 0) to
    // (10, 0), the hit is (5, 0) with t = (0 - 5) / -10 = 0.5; b.x > a.x and p.y < a.y is false,
    // so the ray leaves.
    if ((p.x + e >= a.x && p.x + e >= b.x) || (a.x + e >= p.x && b.x + e >= p.x)) return false;
    *x = p.x;
    *y = a.y;
    *t = (*y - p.y) / d.y;
    // With the origin on the edge, comparing p with the edge would decide on rounding noise, so
    // the ray's direction gives the side instead.
    if (fabs(*t) < e) *side = b.x <= a.x ? d.y < 0 : d.y > 0;
    else *side = b.x <= a.x ? p.y > a.y : p.y < a.y;
  } else if (!verticalRay && fabs(a.x - b.x) < e) {
    if ((p.y + e >= a.y && p.y + e >= b.y) || (a.y + e >= p.y && b.y + e >= p.y)) return false;
    *x = a.x;
    *y = p.y;
    *t = (*x - p.x) / d.x;
    if (fabs(*t) < e) *side = b.y <= a.y ? d.x > 0 : d.x < 0;
    else *side = b.y <= a.y ? p.x < a.x : p.x > a.x;
  } else {
    const DPoint q = makeDPt(p.x + d.x, p.y + d.y);
    if (!rayCrossSegment(p, q, a, b, x, y, t)) return false;
    // An origin on the edge makes the cross product from p nearly zero. The ray's tip q is used
    // instead; it lies on the far side of the edge, hence the reversed comparison.
    if (fabs(*t) < e) *side = cross(makeDPt(a.x - q.x, a.y - q.y), makeDPt(b.x - q.x, b.y - q.y)) > 0;
    else *side = cross(makeDPt(a.x - p.x, a.y - p.y), makeDPt(b.x - p.x, b.y - p.y)) < 0;
  }
  // The results are already written at this point, so a caller must not take them as a hit when
  // the answer is false.
  return *t + e >= 0;
}

namespace {

// The filter applies to edge crossings only; a vertex passes whatever the filter and reports the
// probe's vertexSide.
enum SideFilter { kSidesAll, kSidesEntering, kSidesLeaving };

struct Probe {
  DPoint dir;          /* length 10 along one axis */
  SideFilter filter;
  bool vertexSide;     /* the side a vertex crossing reports */
  bool grazing;        /* skip opposite extremes across the ray */
};

constexpr uint32_t kMaxX = 16, kMinX = 32, kMaxY = 64, kMinY = 128;

struct ProbeResult {
  DPoint hit;
  bool side;
  int32_t edgeIndex;
  bool atVertex;
};

/* The common loop; false when nothing was found. */
bool runProbe(const Probe &pr, DPoint p, int32_t start, int32_t n, const DPoint *pts,
              uint32_t moverFlags, const uint32_t *otherFlags, ProbeResult *out) {
  if (n < 1 || !pts) return false;
  // An out-of-range start falls back to 1. Since all n vertices are visited anyway, start only
  // settles ties: the first of two equal crossings is kept.
  if (start < 1 || start > n) start = 1;
  const double e = kGeomTol;
  const bool alongY = pr.dir.x == 0;
  // -1 stands for nothing found. Accepted parameters may be slightly negative but not below -e, so
  // best < -e cannot mistake a real hit for it.
  double best = -1, vertexT = 0;
  bool tookVertex = false;
  int32_t i = start;
  for (int32_t k = 0; k < n; k++, i = i == n ? 1 : i + 1) {
    const int32_t j = i == n ? 1 : i + 1;
    const DPoint v = pts[i];
    const double off = alongY ? v.x - p.x : v.y - p.y;        /* across the ray */
    const double ahead = alongY ? (v.y - p.y) * (pr.dir.y > 0 ? 1 : -1)
                                : (v.x - p.x) * (pr.dir.x > 0 ? 1 : -1);
    if (fabs(off) < e) {
      // The tolerance is in model units here, so a vertex may lie 0.0001 behind the origin,
      // whereas raySegmentHit applies it to t, which allows an edge 0.001 behind.
      if (ahead + e < 0) continue;
      if (pr.grazing && otherFlags) {
        const uint32_t o = otherFlags[i];
        // For a ray along y the extremes across it are those in x: a mover's min X vertex sliding
        // past a max X vertex only touches it. A mover with all bits set, as for a plain point,
        // skips each vertex that carries either flag.
        const uint32_t hi = alongY ? kMinX : kMaxY, lo = alongY ? kMaxX : kMinY;
        if (((moverFlags & hi) && (o & lo)) || ((moverFlags & lo) && (o & hi))) continue;
      }
      const double t = alongY ? (v.y - p.y) / pr.dir.y : (v.x - p.x) / pr.dir.x;
      if (best < -e || t < best) {
        best = t;
        out->hit = v;
        out->side = pr.vertexSide;
        out->edgeIndex = i;
        tookVertex = true;
        vertexT = t;
      }
      // The edge leaving this vertex is passed over as well, since it starts on the line; the edge
      // arriving is left to the straddle test from its own start.
      continue;
    }
    const DPoint w = pts[j];
    const double c = alongY ? p.x : p.y;
    const double vi = alongY ? v.x : v.y, wj = alongY ? w.x : w.y;
    if (!((vi < c && wj > c) || (vi > c && wj < c))) continue;
    double x, y, t;
    bool side;
    if (!raySegmentHit(p, pr.dir, v, w, &x, &y, &t, alongY, &side)) continue;
    // A rejected crossing does not end the search, so a filtered probe can answer with a farther
    // crossing of the wanted side.
    if ((pr.filter == kSidesEntering && !side) || (pr.filter == kSidesLeaving && side)) continue;
    if (best < -e || t < best) {
      best = t;
      out->hit = makeDPt(x, y);
      out->side = side;
      out->edgeIndex = i;
    }
  }
  if (best < -e) return false;
  // tookVertex stays set when a nearer edge later replaces the vertex, so the parameters are
  // compared to see whether the vertex is still the nearest.
  out->atVertex = tookVertex && fabs(vertexT - best) < e;
  return true;
}

const DPoint kLeft = {-10, 0}, kRight = {10, 0}, kUp = {0, -10}, kDown = {0, 10};

bool reporting(DPoint dir, DPoint p, int32_t start, int32_t n, const DPoint *points, DPoint *hit,
               int32_t *edgeIndex, bool *atVertex, bool *side) {
  ProbeResult r{};
  // Vertex crossings report side true here whichever way the outline runs, so side tells entering
  // from leaving only when atVertex is false.
  if (!runProbe({dir, kSidesAll, true, false}, p, start, n, points, 0, nullptr, &r)) return false;
  *hit = r.hit;
  *edgeIndex = r.edgeIndex;
  *atVertex = r.atVertex;
  *side = r.side;
  return true;
}

bool filtered(DPoint dir, SideFilter filter, bool vertexSide, DPoint p, int32_t start, int32_t n,
              const DPoint *points, uint32_t moverFlags, const uint32_t *otherFlags, DPoint *hit,
              bool *side) {
  ProbeResult r{};
  if (!runProbe({dir, filter, vertexSide, true}, p, start, n, points, moverFlags, otherFlags, &r))
    return false;
  *hit = r.hit;
  *side = r.side;
  return true;
}

// Only the four single codes match; a combination such as 3 fails and leaves dir unset.
bool dirOf(int code, DPoint *dir) {
  switch (code) {
    case kDirLeft: *dir = kLeft; return true;
    case kDirRight: *dir = kRight; return true;
    case kDirUp: *dir = kUp; return true;
    case kDirDown: *dir = kDown; return true;
    default: return false;
  }
}

}  // namespace

bool rayEdgeLeft(DPoint p, int32_t start, int32_t n, const DPoint *points, DPoint *hit,
                 int32_t *edgeIndex, bool *atVertex, bool *side) {
  return reporting(kLeft, p, start, n, points, hit, edgeIndex, atVertex, side);
}
bool rayEdgeRight(DPoint p, int32_t start, int32_t n, const DPoint *points, DPoint *hit,
                  int32_t *edgeIndex, bool *atVertex, bool *side) {
  return reporting(kRight, p, start, n, points, hit, edgeIndex, atVertex, side);
}
bool rayEdgeUp(DPoint p, int32_t start, int32_t n, const DPoint *points, DPoint *hit,
               int32_t *edgeIndex, bool *atVertex, bool *side) {
  return reporting(kUp, p, start, n, points, hit, edgeIndex, atVertex, side);
}
bool rayEdgeDown(DPoint p, int32_t start, int32_t n, const DPoint *points, DPoint *hit,
                 int32_t *edgeIndex, bool *atVertex, bool *side) {
  return reporting(kDown, p, start, n, points, hit, edgeIndex, atVertex, side);
}

#define FILTERED_PROBE(name, dir, filter, vertexSide)                                         \
  bool name(DPoint p, int32_t start, int32_t n, const DPoint *points, uint32_t moverFlags,  \
            const uint32_t *otherFlags, DPoint *hit, bool *side) {                          \
    return filtered(dir, filter, vertexSide, p, start, n, points, moverFlags, otherFlags, hit, \
                    side);                                                                  \
  }
// The vertex side agrees with the filter for the entry and exit probes. The rayAny probes report
// false at a vertex, so there false does not prove that the ray leaves.
FILTERED_PROBE(rayEntryLeft, kLeft, kSidesEntering, true)
FILTERED_PROBE(rayEntryRight, kRight, kSidesEntering, true)
FILTERED_PROBE(rayEntryUp, kUp, kSidesEntering, true)
FILTERED_PROBE(rayEntryDown, kDown, kSidesEntering, true)
FILTERED_PROBE(rayExitLeft, kLeft, kSidesLeaving, false)
FILTERED_PROBE(rayExitRight, kRight, kSidesLeaving, false)
FILTERED_PROBE(rayExitUp, kUp, kSidesLeaving, false)
FILTERED_PROBE(rayExitDown, kDown, kSidesLeaving, false)
FILTERED_PROBE(rayAnyLeft, kLeft, kSidesAll, false)
FILTERED_PROBE(rayAnyRight, kRight, kSidesAll, false)
FILTERED_PROBE(rayAnyUp, kUp, kSidesAll, false)
FILTERED_PROBE(rayAnyDown, kDown, kSidesAll, false)
#undef FILTERED_PROBE

bool rayEntryDir(int dir, DPoint p, int32_t n, const DPoint *points, uint32_t moverFlags,
                 const uint32_t *otherFlags, DPoint *hit, bool *side) {
  DPoint d;
  // The && keeps d from being read when dirOf refuses the code.
  return dirOf(dir, &d) &&
         filtered(d, kSidesEntering, true, p, 1, n, points, moverFlags, otherFlags, hit, side);
}
bool rayExitDir(int dir, DPoint p, int32_t n, const DPoint *points, uint32_t moverFlags,
                const uint32_t *otherFlags, DPoint *hit, bool *side) {
  DPoint d;
  return dirOf(dir, &d) &&
         filtered(d, kSidesLeaving, false, p, 1, n, points, moverFlags, otherFlags, hit, side);
}
bool rayAnyDir(int dir, DPoint p, int32_t n, const DPoint *points, uint32_t moverFlags,
               const uint32_t *otherFlags, DPoint *hit, bool *side) {
  DPoint d;
  return dirOf(dir, &d) &&
         filtered(d, kSidesAll, false, p, 1, n, points, moverFlags, otherFlags, hit, side);
}

/* A run of vertices on the ray's line (joined by edges along it) is one place where the
   outline may cross the line: it is answered once, at its last vertex, from the vertices before
   and after the run. A single vertex is a run of one. Answers whether the run counts, with its
   parameter and flag. */
static bool lineRunCrossing(DPoint p, int32_t n, const DPoint *pts, int32_t i, double *t,
                            bool *flag) {
  const double e = kGeomTol;
  auto onLine = [&](int32_t k) { return fabs(pts[k].y - p.y) < e; };
  const int32_t j = i == n ? 1 : i + 1;
  if (onLine(j)) return false;  /* not the run's last vertex */
  double minX = pts[i].x, maxX = pts[i].x;
  int32_t h = i == 1 ? n : i - 1;
  // Walks back over the run, wrapping from 1 to n, so a run across the end of the array is still
  // taken whole. It ends with h on the last vertex before the run.
  for (int32_t steps = 0; onLine(h); steps++) {
    if (steps >= n) return false;  /* every vertex on the line */
    minX = fmin(minX, pts[h].x);
    maxX = fmax(maxX, pts[h].x);
    h = h == 1 ? n : h - 1;
  }
  if (!(maxX - e > p.x)) return false;
  const double yh = pts[h].y, yj = pts[j].y;
  // Both neighbours on the same side mean the outline touches the line and turns back, which is no
  // crossing.
  if ((yh + e >= p.y && yj + e >= p.y) || (p.y + e >= yh && p.y + e >= yj)) return false;
  *t = (minX - p.x) / kRight.x;
  *flag = pts[i].y > yj;
  return true;
}

bool ptInPolyRay(DPoint p, int32_t n, const DPoint *pts) {
  if (n < 1 || !pts) return false;
  const double e = kGeomTol;
  double best = 0;
  bool found = false, flag = false;
  for (int32_t i = 1; i <= n; i++) {
    const int32_t j = i == n ? 1 : i + 1;
    const DPoint v = pts[i];
    double t;
    bool f;
    if (fabs(v.y - p.y) < e) {
      if (!lineRunCrossing(p, n, pts, i, &t, &f)) continue;
    } else {
      const DPoint w = pts[j];
      if (!((v.y < p.y && w.y > p.y) || (v.y > p.y && w.y < p.y))) continue;
      double x, y;
      if (!raySegmentHit(p, kRight, v, w, &x, &y, &t, false, &f)) continue;
    }
    if (!found || t < best) {
      found = true;
      best = t;
      flag = f;
    }
  }
  // The nearest crossing to the right must be a leaving one. In the square (0, 0), (10, 0), (10,
  // 10), (0, 10), p (4, 5) meets the right side at t = 0.6 with flag false and is inside; listed
  // in reverse order, the flag would be true. As t counts tens of units, best > e also excludes
  // points within 0.001 of that crossing.
  return found && best > e && !flag;
}

/* From points[start] towards point 0 (step -1) or point n (step 1). */
static bool walkPolyline(const DPoint *points, int32_t n, int32_t start, int step, double distance,
                         int32_t *index, DPoint *pt) {
  if (!points || start < 0 || start > n) return false;
  double remaining = distance;
  // Point 0 is read here, unlike in the probes, so the array must hold n + 1 points. The bounds
  // keep i + step within 0..n.
  for (int32_t i = start; step < 0 ? i >= 1 : i <= n - 1; i += step) {
    const DPoint a = points[i], b = points[i + step];
    const double len = sqrt(distSqDPt(a, b));
    // Tested before the shorter case, so rounding neither leaves a point just short of the vertex
    // nor carries a tiny remainder into the next segment.
    if (fabs(remaining - len) < kGeomTol) {
      *pt = b;
      *index = i + step;
      return true;
    }
    if (remaining < len) {
      // With points at x = 0, 10 and 20, start 0 and distance 15, the first segment takes 10, then
      // r = 5 / 10 gives x = 15 and index 2. For a distance of zero or more, len is above zero
      // here, so repeated points cause no division by zero.
      const double r = remaining / len;
      *pt = makeDPt(a.x + r * (b.x - a.x), a.y + r * (b.y - a.y));
      *index = i + step;
      return true;
    }
    remaining -= len;
  }
  return false;
}

bool ptBackAlongPolyline(const DPoint *points, int32_t n, int32_t start, double distance,
                         int32_t *index, DPoint *pt) {
  return walkPolyline(points, n, start, -1, distance, index, pt);
}

bool ptForwardAlongPolyline(const DPoint *points, int32_t n, int32_t start, double distance,
                            int32_t *index, DPoint *pt) {
  return walkPolyline(points, n, start, 1, distance, index, pt);
}
