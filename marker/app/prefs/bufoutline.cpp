/*
 * bufoutline.cpp: the buffered outline's kinds, flattening, side splits and box clip (see
 * bufoutline.h); the edge-wise offset is in bufedge.cpp.
 */
#include "marker/app/prefs/bufoutline.h"

#include <math.h>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "marker/app/prefs/rectclip.h"
#include "marker/app/prefs/ringcleanup.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "platform/toolbox/memory.h"

// Turns a closed vertex ring into its buffered outline. buildBufferedOutline checks the input and
// picks the kind: a box comes straight from the extent of the curves, while the other kinds run on
// a flattened, counter-clockwise copy. For side distances the copy's edges are shared out between
// four split vertices, edgeBuffer moves them, and the result is clipped to the enlarged bounds. A
// nil result means that no outline could be made. The flag below is raised in bufedge.cpp while
// self-intersections are removed.
int gBufferOffsetMode;

namespace {

bool finitePt(DPoint p) { return isfinite(p.x) && isfinite(p.y); }

/* Every vertex (and with distances set every edge distance) is a finite number. */
bool isFiniteRing(const VertexRec *ring, bool distances) {
  const VertexRec *v = ring;
  do {
    if (!finitePt(v->pos) || (distances && !isfinite(edgeDistance(v->outEdge)))) return false;
    v = v->next;
  } while (v != ring);
  return true;
}

/* The vertex nearest to (cx, cy) from `from` along the ring up to and including `to`, among
   those that may split the sides; the nearest of all when none may. */
VertexRec *nearestSplit(VertexRec *from, VertexRec *to, double cx, double cy, long n) {
  const DPoint c = {cx, cy};
  VertexRec *best = nullptr, *bestAny = from;
  double bestD = INFINITY, bestAnyD = INFINITY;
  VertexRec *v = from;
  for (long k = 0; k < n; k++) {
    const double d = distSqDPt(v->pos, c);
    if (d < bestAnyD) {
      bestAnyD = d;
      bestAny = v;
    }
    if (d < bestD && cornerTest(v) > 0) {
      bestD = d;
      best = v;
    }
    // Tested after the vertex is weighed, so `to` counts too and one candidate remains when from
    // equals to; n ends the walk if `to` is not met.
    if (v == to) break;
    v = v->next;
  }
  return best ? best : bestAny;
}

/* The offsets move edges to their right, which is outwards on a counter-clockwise ring: a
   clockwise ring (flattened: straight edges and corners only) is replaced by its reversed
   copy, every edge keeping its distances. Nil, the ring freed, when the copy cannot be made. */
VertexRec *counterClockwise(VertexRec *ring) {
  if (ringDoubleArea(ring) >= 0) return ring;
  const long n = countVertices(ring);
  Handle h = NewHandle((Size)(n * (long)sizeof(DPoint)));
  VertexRec *r = nullptr;
  if (h) {
    const VertexRec *v = ring;
    for (long i = 0; i < n; i++, v = v->prev) ((DPoint *)*h)[i] = v->pos;
    r = makeBoundFromPts(ring->owner, n, h);
    DisposeHandle(h);
  }
  if (r) {
    /* The new ring's i-th edge runs back along the edge that entered the i-th vertex. */
    const VertexRec *v = ring;
    // For A, B, C the copy runs A, C, B, and its edge A-C takes the distances of C-A. The pairing
    // needs r to be the vertex of the first point.
    VertexRec *w = r;
    for (long i = 0; i < n; i++, v = v->prev, w = w->next) {
      w->flags |= kVFlagSel1;
      w->outEdge->seamWidth = v->inEdge->seamWidth;
      w->outEdge->ringSeamWidth = v->inEdge->ringSeamWidth;
    }
  }
  disposeBound(ring);
  return r;
}

}  // namespace

// Looks at vertices alone, so a curve's bulge is missed; findSideSplits can use it because its
// ring is already flattened.
void ringBounds(const VertexRec *ring, double *xmin, double *ymin, double *xmax, double *ymax) {
  *xmin = *xmax = ring->pos.x;
  *ymin = *ymax = ring->pos.y;
  const VertexRec *v = ring->next;
  for (; v != ring; v = v->next) {
    *xmin = fmin(*xmin, v->pos.x);
    *xmax = fmax(*xmax, v->pos.x);
    *ymin = fmin(*ymin, v->pos.y);
    *ymax = fmax(*ymax, v->pos.y);
  }
}

int cornerTest(const VertexRec *v) {
  int side;
  const double c = cosAngleAtPts(v->pos, v->prev->pos, v->next->pos, &side);
  // Spikes (cosine near 1) and straight runs (near -1) go first, since rounding could decide their
  // side.
  if (fabs(c - 1) < kBufTol || fabs(c + 1) < kBufTol) return -2;
  if (side > 0) return 0;
  if (c <= kBufFlatCornerCos) return -3;
  return 1;
}

void findSideSplits(VertexRec *ring, SideSplits *s) {
  VertexRec *left = ring, *right = ring, *low = ring, *high = ring;
  long n = 0;
  VertexRec *v = ring;
  do {
    const DPoint p = v->pos;
    // The tie rules pick the last vertex of each flat side in counter-clockwise order: on a
    // rectangle, left is the lower left corner and low the lower right one.
    if (p.x < left->pos.x || (p.x == left->pos.x && p.y < left->pos.y)) left = v;
    if (p.x > right->pos.x || (p.x == right->pos.x && p.y > right->pos.y)) right = v;
    if (p.y < low->pos.y || (p.y == low->pos.y && p.x > low->pos.x)) low = v;
    if (p.y > high->pos.y || (p.y == high->pos.y && p.x < high->pos.x)) high = v;
    n++;
    v = v->next;
  } while (v != ring);
  ringBounds(ring, &s->xmin, &s->ymin, &s->xmax, &s->ymax);
  // The splits run lower left, lower right, upper right, upper left, each sought between two
  // neighbouring extremes.
  s->split[0] = nearestSplit(left, low, s->xmin, s->ymin, n);
  s->split[1] = nearestSplit(low, right, s->xmax, s->ymin, n);
  s->split[2] = nearestSplit(right, high, s->xmax, s->ymax, n);
  s->split[3] = nearestSplit(high, left, s->xmin, s->ymax, n);
}

VertexRec *flattenForBuffer(VertexRec *ring) {
  if (!flattenSplineEdges(ring)) return nullptr;
  VertexRec *v = ring;
  do {
    v->flags |= kVFlagSel1;
    // Must precede the change of kind below, which is what tells that a direction point has to be
    // freed.
    if (v->kind == kVertexCurve) {
      DisposePtr((Ptr)v->dirPoint);
      v->dirPoint = nullptr;
    }
    v->kind = kVertexCorner;
    v = v->next;
  } while (v != ring);
  cleanupRing(ring, kBufFlattenNearScale, kBufFlattenSpikeScale);
  return ring;
}

VertexRec *boxBuffer(VertexRec *ring, double left, double right, double bottom, double top) {
  /* The curves count: a spline bulging past its end vertices stays inside the box. */
  double x0, y0, x1, y1;
  boundCurveExtent(ring, &x0, &y0, &x1, &y1);
  // With extent 0..10 by 0..5 and distances 1, 2, 3, 4 the box runs from (-1, -3) to (12, 9),
  // counter-clockwise.
  const DPoint box[4] = {{x0 - left, y0 - bottom}, {x1 + right, y0 - bottom}, {x1 + right, y1 + top},
                         {x0 - left, y1 + top}};
  // Finite inputs can still overflow in the sums above.
  for (const DPoint &p : box)
    if (!finitePt(p)) return nullptr;
  Handle h = NewHandle((Size)sizeof box);
  if (!h) return nullptr;
  DPoint *pts = (DPoint *)*h;
  for (int i = 0; i < 4; i++) pts[i] = box[i];
  VertexRec *r = makeBoundFromPts(ring->owner, 4, h);
  DisposeHandle(h);
  return r;
}

// Takes over ring: it comes back unclipped when memory is short or nothing is left inside the box,
// otherwise it is freed and replaced.
VertexRec *clipRingToBox(VertexRec *ring, double xmin, double ymin, double xmax, double ymax) {
  long n = 0;
  Handle in = NewHandle(0);
  if (!in) return ring;
  if (!boundToPts(ring, &n, in) || n < 3) {
    DisposeHandle(in);
    return ring;
  }
  // Room for the first point repeated at the end, as the clipper gets a closed polygon: a square
  // goes in as 5 points.
  SetHandleSize(in, (Size)((n + 1) * (long)sizeof(DPoint)));
  Handle out = MemError() == noErr ? NewHandle((Size)(clipCapacity(n + 1) * (long)sizeof(DPoint)))
                                   : nullptr;
  if (!out) {
    DisposeHandle(in);
    return ring;
  }
  // Dereferenced only after the last allocation here, because allocating may move a handle's
  // block.
  DPoint *pts = (DPoint *)*in;
  pts[n] = pts[0];
  RectClip clip;
  setClipRect(&clip, xmin, ymin, xmax, ymax);
  const long m = clipPolygon(&clip, pts, n + 1, (DPoint *)*out);
  DisposeHandle(in);
  if (m == 0) {
    DisposeHandle(out);
    return ring;
  }
  // The clipped polygon is closed as well, so its last point is dropped.
  VertexRec *r = makeBoundFromPts(ring->owner, m - 1, out);
  DisposeHandle(out);
  disposeBound(ring);
  return r;
}

void assignSideDistances(const SideSplits *s, double left, double right, double bottom,
                         double top) {
  // In ring order from the lower left split, not in parameter order.
  const double dist[4] = {bottom, right, top, left};
  int side = 0;
  // Splits may share a vertex; the inner loop then steps over the side left without edges, so the
  // later distances stay on their own sides.
  VertexRec *v = s->split[0];
  do {
    while (side < 3 && v == s->split[side + 1]) side++;
    v->outEdge->ringSeamWidth = dist[side];
    v = v->next;
  } while (v != s->split[0]);
}

VertexRec *sideBuffer(VertexRec *ring, double left, double right, double bottom, double top) {
  SideSplits s;
  findSideSplits(ring, &s);
  assignSideDistances(&s, left, right, bottom, top);
  // No corner squaring: the clip below cuts off mitres that reach past the box.
  VertexRec *r = edgeBuffer(ring, 0);
  if (!r) return nullptr;
  return clipRingToBox(r, s.xmin - left, s.ymin - bottom, s.xmax + right, s.ymax + top);
}

VertexRec *buildBufferedOutline(VertexRec *ring, uint32_t flags, double left, double right,
                                double bottom, double top) {
  if (!ring || !isfinite(left) || !isfinite(right) || !isfinite(bottom) || !isfinite(top))
    return nullptr;
  if (!isFiniteRing(ring, false)) return nullptr;
  if (flags & kBufKindBox) return boxBuffer(ring, left, right, bottom, top);
  // Flattening and the side distances change a ring in place, hence the copy.
  VertexRec *copy = copyBound(ring, ring->owner);
  if (!copy) return nullptr;
  VertexRec *result = nullptr;
  // The order matters: flattening makes new points and its cleanup can drop vertices, so
  // finiteness and count are tested afterwards, and counterClockwise needs straight edges.
  if (flattenForBuffer(copy) && isFiniteRing(copy, true) && countVertices(copy) >= 3 &&
      (copy = counterClockwise(copy)) != nullptr) {
    // With several kind bits set, box wins, then sides, then one distance, which uses left all
    // round; with none, the edges' own distances apply.
    if (flags & kBufKindSides) result = sideBuffer(copy, left, right, bottom, top);
    else if (flags & kBufKindOneDistance) result = sideBuffer(copy, left, left, left, left);
    else result = edgeBuffer(copy, 1);
  }
  disposeBound(copy);
  return result;
}

// d holds left, right, bottom (smaller y) and top (larger y); all four must be finite, even those
// the kind ignores.
VertexRec *makeBufferedRingHook(VertexRec *ring, uint32_t mode, const double d[4]) {
  return buildBufferedOutline(ring, mode, d[0], d[1], d[2], d[3]);
}
