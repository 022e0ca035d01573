/*
 * piecepoly.cpp: the piece polygon and its making from a boundary ring (see piecepoly.h).
 */
#include "marker/model/piecepoly.h"

#include <math.h>
#include <string.h>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/ringutil.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

/* Points closer than this (squared) to the point whose direction is asked do not fix it. */
static constexpr double kDirStepBackSq = 0.001;

/* ---------------------------------------------------------------- life cycle */

static Handle newClearedHandle(Size bytes) {
  // Turns a failed allocation into nil, so callers can test the handle itself.
  Handle h = NewHandleClear(bytes);
  return allocFailed(h) ? nullptr : h;
}

// n is the highest point index, not the number of points: n = 4 gives five entries in each block,
// enough for a four-cornered outline with its closing point. The notch blocks and isconcave stay
// nil until they are needed.
PiecePolyRec *newPiecePoly(int32_t n) {
  if (n < 0) return nullptr;
  PiecePolyRec *p = (PiecePolyRec *)NewPtrClear((Size)sizeof(PiecePolyRec));
  if (allocFailed(p)) return nullptr;
  const Size m = (Size)n + 1;
  p->count = n;
  p->points = newClearedHandle(m * (Size)sizeof(DPoint));
  // Each block is requested only when the one before it was made, so testing the last one tells
  // whether all four exist.
  p->marks = p->points ? newClearedHandle(m) : nullptr;
  p->angle = p->marks ? newClearedHandle(m * (Size)sizeof(double)) : nullptr;
  p->vertexNumbers = p->angle ? newClearedHandle(m * (Size)sizeof(int16_t)) : nullptr;
  if (!p->vertexNumbers) {
    freePiecePoly(p);
    return nullptr;
  }
  int16_t *num = polyVertexNumbers(p);
  // -1 means no pattern vertex; 0 cannot serve for that because it is a vertex number.
  for (Size i = 0; i < m; i++) num[i] = -1;
  return p;
}

// Points, tips, angles, marks and vertex numbers are handles, while isconcave and the notch widths
// and kinds are pointer blocks, and each needs its own kind of release. The record goes last
// because its fields are still read until then.
void freePiecePoly(PiecePolyRec *poly) {
  if (!poly) return;
  DisposeHandle(poly->points);
  DisposeHandle(poly->notchTips);
  DisposeHandle(poly->angle);
  DisposePtr((Ptr)poly->isconcave);
  DisposeHandle(poly->marks);
  DisposeHandle(poly->vertexNumbers);
  DisposePtr((Ptr)poly->notchWidths);
  DisposePtr((Ptr)poly->notchKinds);
  DisposePtr((Ptr)poly);
}

/* A copy of h (nil for nil); *ok cleared when it cannot be made. */
static Handle dupHandle(Handle h, bool *ok) {
  // A cleared ok makes this and later calls do nothing, so copyPiecePoly can ask for its blocks in
  // a row and test once at the end.
  if (!h || !*ok) return nullptr;
  // HandToHand replaces the handle in the variable it is given by that of the copy, so it gets a
  // local and h stays as it was.
  Handle c = h;
  if (HandToHand(&c) != 0 || allocFailed(c)) {
    *ok = false;
    return nullptr;
  }
  return c;
}

static Ptr dupBlock(const void *src, Size bytes, bool *ok) {
  if (!src || !*ok) return nullptr;
  // At least one byte is requested, so an empty source block still gets a copy that is not nil.
  Ptr c = NewPtr(bytes > 0 ? bytes : 1);
  if (allocFailed(c)) {
    *ok = false;
    return nullptr;
  }
  memcpy(c, src, (size_t)bytes);
  return c;
}

PiecePolyRec *copyPiecePoly(const PiecePolyRec *poly) {
  if (!poly) return nullptr;
  PiecePolyRec *c = (PiecePolyRec *)NewPtrClear((Size)sizeof(PiecePolyRec));
  bool ok = !allocFailed(c);
  if (ok) {
    // Handles are copied at their own size, but pointer blocks need a length worked out from the
    // counts: count + 1 bytes for isconcave, notchCount entries for the notch kinds and widths.
    const Size m = (Size)poly->count + 1;
    c->count = poly->count;
    c->notchCount = poly->notchCount;
    c->vertexCount = poly->vertexCount;
    c->points = dupHandle(poly->points, &ok);
    c->notchTips = dupHandle(poly->notchTips, &ok);
    c->marks = dupHandle(poly->marks, &ok);
    c->angle = dupHandle(poly->angle, &ok);
    if (poly->notchKinds) {
      const Size k = (Size)poly->notchCount;
      c->notchKinds = (int32_t *)dupBlock(poly->notchKinds, k * (Size)sizeof(int32_t), &ok);
      c->notchWidths = (double *)dupBlock(poly->notchWidths, k * (Size)sizeof(double), &ok);
    }
    c->isconcave = (uint8_t *)dupBlock(poly->isconcave, m, &ok);
    c->vertexNumbers = dupHandle(poly->vertexNumbers, &ok);
  }
  if (!ok) {
    // Fields not reached are still nil from the clearing, so the half-made copy can be released
    // like a finished one.
    freePiecePoly(c);
    static const unsigned char kNoParam[] = {0};
    errorMessage(3, kNoParam);
    return nullptr;
  }
  return c;
}

// Vertex 0 stays the start when the direction is reversed and the others count from the far end:
// with m = 5, 1 becomes 4 and 4 becomes 1. A negative number stays -1.
int32_t reversedVertexNumber(int32_t i, int32_t m) {
  if (i < 0) return -1;
  if (i == 0) return 0;
  return m - i;
}

// Reverses twice: the entry is read from the mirrored position and its number is mirrored too.
// With n = 4 and three vertices, 0 -1 1 2 0 becomes 0 1 2 -1 0. dst and src must be different
// arrays, since early entries are written before their mirror entries are read.
void reverseVertexNumbers(int16_t *dst, const int16_t *src, int32_t n, int32_t vertexCount) {
  if (n < 0) return;
  for (int32_t i = 0; i < n; i++)
    dst[i] = (int16_t)reversedVertexNumber(src[reversedVertexNumber(i, n)], vertexCount);
  // The closing entry repeats the start.
  dst[n] = dst[0];
}

void copyReversedVertexNumbers(PiecePolyRec *dst, const PiecePolyRec *src) {
  if (!dst || !src || !dst->vertexNumbers || !src->vertexNumbers) return;
  if (src->count < dst->count) return;  /* src must hold every index read */
  // The count and vertexCount of dst are used, so both must be set before the call.
  reverseVertexNumbers(polyVertexNumbers(dst), polyVertexNumbers(src), dst->count,
                       dst->vertexCount);
}

/* ---------------------------------------------------------------- rounding */

double roundToDecimals(double v, int decimals) {
  /* Outside the 32-bit range of the whole part nothing below the unit is kept anyway. */
  if (!(fabs(v) < 2147483647.0)) return v;
  double scale = 1.0;
  for (int k = 0; k < decimals; k++) scale *= 10.0;
  // The whole part is split off and the fraction is cut to one digit more than wanted before it is
  // rounded. 12.345678 to 4 decimals gives t = 12, f = 34567, r = 3457 and so 12.3457. The cast
  // goes toward zero, so a negative value keeps a negative fraction and rounds the same way.
  const int32_t t = (int32_t)v;
  const double f = trunc((v - t) * scale * 10.0);
  const double r = (double)nint(f / 10.0);
  return t + r / scale;
}

/* ---------------------------------------------------------------- building */

long countPolyNodes(const VertexRec *ring, long *notchVertices) {
  long nodes = 0, notches = 0;
  const VertexRec *v = ring;
  if (v) do {
      const EdgeRec *e = v->outEdge;
      // A spline's end points are the ring's vertices and its last one is counted with the next
      // edge. Three straight edges and a spline of 6 points give 3 + 5 = 8.
      if (e && e->curveType == kCurveSpline && e->spline) nodes += splinePtCount(e->spline) - 1;
      else nodes += 1;
      if (v->kind == kVertexCurve) notches++;
      v = v->next;
    } while (v && v != ring);
  if (notchVertices) *notchVertices = notches;
  return nodes;
}

// Gives the direction of the normal of the line arriving at point i, in radians from 0 up to 2 pi.
// Point 0 has no earlier point to look back to, so its stored angle is answered.
double pointDirAngle(const PiecePolyRec *poly, int32_t i) {
  const DPoint *pts = polyPoints(poly);
  const double *ang = polyAngles(poly);
  if (i < 1) return ang[0];
  DPoint q = pts[i];
  // Steps back past points that lie almost on top of this one, as a line through them would have a
  // meaningless direction. If no line can be made even so, the angle of the previous point is
  // taken over.
  int32_t j = i - 1;
  while (j > 0 && distSqDPt(pts[j], q) < kDirStepBackSq) j--;
  double a, b, c;
  if (!normLineFromPts(pts[j], q, &a, &b, &c)) return ang[i - 1];
  double angle = atan2(b, a);
  if (angle < 0) angle += 2.0 * M_PI;
  return angle;
}

namespace {

/* The state of one patternToPoly fill. */
struct PolyFill {
  PiecePolyRec *poly;
  long capacity;     /* the highest slot index that may be written */
  long notchRoom;    /* entries of the notch blocks */
  DPoint ref;
  int32_t i;         /* the slot the next point goes to */
  bool overflow;     /* a write would have passed the bound */

  DPoint *pts() const { return polyPoints(poly); }
  uint8_t *marks() const { return polyMarks(poly); }
  double *angles() const { return polyAngles(poly); }
  int16_t *nums() const { return polyVertexNumbers(poly); }

  // The polygon has capacity + 1 slots, so i may equal capacity. Once overflow is set it stays
  // set, which stops the later writes of the same fill.
  bool room() {
    if (i > capacity) overflow = true;
    return !overflow;
  }

  // Notches are stored in ring order, independent of the slots: the entry for the start comes
  // first and the one for the closing point last. patternToPoly relies on this when it drops the
  // closing point.
  void addNotch(const VertexRec *v) {
    if (poly->notchCount >= notchRoom) {
      overflow = true;
      return;
    }
    int32_t k = poly->notchCount++;
    // The tip is the vertex's dirPoint when it has one, else the vertex itself, made relative to
    // the reference like the points.
    DPoint tip = v->dirPoint ? *v->dirPoint : v->pos;
    polyNotchTips(poly)[k] = makeDPt(tip.x - ref.x, tip.y - ref.y);
    poly->notchKinds[k] = v->curveKind;
    poly->notchWidths[k] = v->curveParam;
  }

  /* Adds a point at slot i by the merge rule; with force it is always kept. atVertex tells how a
     drop of the previous point moves the slot's data. Answers whether it was kept at i. */
  bool add(DPoint p, bool atVertex, bool force) {
    if (!room()) return false;
    DPoint *pt = pts();
    uint8_t *mk = marks();
    double *an = angles();
    // The candidate is written before the decision because pointDirAngle reads it from the slot.
    // If it is not kept, i stays put and the next candidate overwrites it.
    pt[i] = makeDPt(p.x - ref.x, p.y - ref.y);
    an[i] = pointDirAngle(poly, i);
    // The first point after the start is kept, otherwise a merge would overwrite the start itself.
    bool keep = force || i == 1;
    if (!keep) {
      const uint8_t protect = kPolyMarkNotch | kPolyMarkStart | kPolyMarkEdge;
      // A merge replaces the previous point, so one with a notch, start or edge mark must not be
      // merged away. Neither may the point that follows an edge mark.
      keep = (mk[i - 1] & protect) || (i > 1 && (mk[i - 2] & kPolyMarkEdge));
    }
    if (!keep)
      keep = fabs(an[i] - an[i - 1]) >= kGeomTol &&
             !(fabs(pt[i].x - pt[i - 1].x) < kGeomTol && fabs(pt[i].y - pt[i - 1].y) < kGeomTol);
    if (keep) {
      i++;
      return true;
    }
    // The new point takes the place of the previous one. After (0,0) and an unmarked (10,0), the
    // point (20,0) has the same direction and slot 1 becomes (20,0), which keeps straight runs
    // down to their ends.
    pt[i - 1] = pt[i];
    if (atVertex) {
      // The marks set ahead for this vertex move down with it, and slot i is cleared so that they
      // do not stick to the next point.
      mk[i - 1] = mk[i];
      mk[i] = 0;
    } else {
      an[i - 1] = an[i];
    }
    return false;
  }

  /* Marks set on the slot about to be written. */
  void markSlot(uint8_t bits) {
    // Called before addVertex, while i is still the vertex's slot; add then carries the marks
    // along if the vertex is merged downward.
    if (room()) marks()[i] |= bits;
  }

  void addVertex(const VertexRec *v, bool force) {
    // After a kept point i has moved on, so its slot is i - 1.
    if (add(v->pos, true, force)) {
      marks()[i - 1] |= kPolyMarkVertex;
      nums()[i - 1] = v->auxShort;
    }
  }

  /* Polyline points first..last of a spline edge, by the merge rule. */
  void addCurvePts(const EdgeRec *e, long first, long last) {
    const DPoint *cp = (const DPoint *)*e->spline->pts;
    for (long k = first; k <= last && !overflow; k++) {
      DPoint p = cp[k];
      add(p, false, false);
    }
  }
};

// Also asks for the points block, because the callers read the spline's points through it.
bool isSplineEdge(const EdgeRec *e) {
  return e && e->curveType == kCurveSpline && e->spline && e->spline->pts;
}

bool edgeMarked(const EdgeRec *e) { return e && (e->flags & kEFlagReverseMark); }
bool startMarked(const VertexRec *v) { return (v->flags2 & kVFlag2StartMark) != 0; }

/* Fills the polygon from the ring; the index of the last point. */
int32_t fillPolyFromRing(PolyFill &f, const VertexRec *ring) {
  const VertexRec *s = ring;
  DPoint *pt = f.pts();
  pt[0] = makeDPt(s->pos.x - f.ref.x, s->pos.y - f.ref.y);
  // The line arriving at the start is not known until the ring is closed; the real angle is put in
  // at the end.
  f.angles()[0] = kPolyNoAngle;
  if (s->kind == kVertexCurve) {
    f.marks()[0] |= kPolyMarkNotch;
    f.addNotch(s);
  }
  f.i = 1;
  const EdgeRec *first = s->outEdge;
  if (isSplineEdge(first)) {
    // Points 0 and n - 1 of the spline are the vertices, so the inner points are 1 to n - 2 and a
    // spline of 2 points has none.
    long n = splinePtCount(first->spline);
    if (n > 2) {
      // Point 1 is forced into slot 1. addCurvePts passes it again, where it has the same position
      // and direction and is merged into that slot.
      f.add(((const DPoint *)*first->spline->pts)[1], false, true);
      f.addCurvePts(first, 1, n - 2);
    }
  }
  const VertexRec *e = s->next;
  if (e->kind == kVertexCurve) {
    f.markSlot(kPolyMarkNotch);
    f.addNotch(e);
  }
  f.addVertex(e, f.i == 1);
  // Stops before the marks below are written by index.
  if (f.overflow) return f.i - 1;
  // Set after the first edge is filled: add keeps any candidate for slot 2 while slot 0 has an
  // edge mark, so an earlier mark would also keep the repeated curve point.
  if (edgeMarked(s->outEdge)) f.marks()[0] |= kPolyMarkEdge;
  // Slot i - 1 holds the newest point whether it was kept or merged, so the marks of e belong
  // there in both cases.
  if (edgeMarked(e->outEdge)) f.marks()[f.i - 1] |= kPolyMarkEdge;
  if (startMarked(e)) f.marks()[f.i - 1] |= kPolyMarkStart;
  // A ring of one vertex is already closed at this point. Otherwise the loop runs until the start
  // has been added a second time as the closing point.
  if (e != s) {
    const VertexRec *v = e;
    do {
      v = v->next;
      // The curve points leading to v come before v itself to keep the outline order.
      if (isSplineEdge(v->inEdge)) f.addCurvePts(v->inEdge, 1, splinePtCount(v->inEdge->spline) - 2);
      uint8_t bits = 0;
      if (v->kind == kVertexCurve) {
        bits |= kPolyMarkNotch;
        f.addNotch(v);
      }
      if (startMarked(v)) bits |= kPolyMarkStart;
      if (edgeMarked(v->outEdge)) bits |= kPolyMarkEdge;
      f.markSlot(bits);
      f.addVertex(v, false);
    } while (v != s && !f.overflow);
  }
  int32_t last = f.i - 1;
  // Slot 0 and the last slot are the same point, so the start takes over the angle and number
  // found on arrival.
  f.angles()[0] = f.angles()[last];
  f.nums()[0] = f.nums()[last];
  return last;
}

/* Shrinks a handle to n elements of the size; false when memory refused (it never should). */
bool shrinkHandle(Handle h, long n, Size size) {
  // A nil handle has nothing to shrink and counts as success.
  if (!h) return true;
  SetHandleSize(h, (Size)n * size);
  return MemError() == 0;
}

}  // namespace

PiecePolyRec *patternToPoly(const VertexRec *ring, double refX, double refY, uint8_t dropClosing) {
  if (!ring) return nullptr;
  // The work is done on a copy because adaptRingSplines changes the ring it is given.
  VertexRec *copy = copyBound(ring, ring->owner);
  if (!copy) return nullptr;
  {
    const VertexRec *v = ring;
    VertexRec *w = copy;
    // Both rings are walked in step to carry the vertex numbers over, since addVertex reads them
    // from auxShort.
    do {
      w->auxShort = v->auxShort;
      v = v->next;
      w = w->next;
    } while (v != ring);
  }
  const VertexRec *work = copy;
  // If the splines cannot be adapted the given ring is used unchanged; the copy is still disposed
  // at the end.
  if (!adaptRingSplines(copy)) work = ring;

  long notches = 0;
  // An upper limit: merging can leave fewer points, and the blocks are then shrunk to fit.
  const long numnodes = countPolyNodes(work, &notches);
  PiecePolyRec *poly = newPiecePoly((int32_t)numnodes);
  bool ok = poly != nullptr;
  long room = 0;
  if (ok) {
    poly->vertexCount = (uint16_t)countVertices(work);
    if (notches > 0) {
      // A notch on the start vertex is stored twice, at slot 0 and at the closing point. Three
      // notches with one on the start need 4 entries.
      room = notches + (work->kind == kVertexCurve ? 1 : 0);
      poly->notchTips = newClearedHandle((Size)room * (Size)sizeof(DPoint));
      poly->notchKinds = (int32_t *)NewPtrClear((Size)room * (Size)sizeof(int32_t));
      ok = poly->notchTips && !allocFailed(poly->notchKinds);
      poly->notchWidths = ok ? (double *)NewPtrClear((Size)room * (Size)sizeof(double)) : nullptr;
      ok = ok && !allocFailed(poly->notchWidths);
    }
  }
  int32_t realsize = 0;
  if (ok) {
    PolyFill f{poly, numnodes, room, makeDPt(refX, refY), 1, false};
    realsize = fillPolyFromRing(f, work);
    if (f.overflow) {
      /* numnodes bounds every write; a ring that breaks that is refused whole. */
      internalMessageC("patternToPoly: uh,oh, realsize > numnodes");
      ok = false;
    }
  }
  if (ok && dropClosing) {
    // The start's notch was stored again with the closing point as the last entry, so it goes too.
    // The kinds and widths keep their block size; notchCount limits what is used.
    if ((polyMarks(poly)[0] & kPolyMarkNotch) && poly->notchCount > 0) {
      poly->notchCount--;
      shrinkHandle(poly->notchTips, poly->notchCount, (Size)sizeof(DPoint));
    }
    // A square then has count 3, with its points at 0 to 3 and no repeated start.
    realsize--;
  }
  if (ok && realsize != numnodes) {
    poly->count = realsize;
    const long m = (long)realsize + 1;
    ok = shrinkHandle(poly->points, m, (Size)sizeof(DPoint)) &&
         shrinkHandle(poly->marks, m, 1) && shrinkHandle(poly->angle, m, (Size)sizeof(double)) &&
         shrinkHandle(poly->vertexNumbers, m, (Size)sizeof(int16_t));
  }
  if (ok) {
    // Rounding waits until the points are chosen, so the merge tests and the angles work on the
    // full coordinates.
    DPoint *pt = polyPoints(poly);
    for (int32_t k = 0; k <= poly->count; k++) {
      pt[k].x = roundToDecimals(pt[k].x, 4);
      pt[k].y = roundToDecimals(pt[k].y, 4);
    }
  }
  // work may point to this copy, so it is disposed after its last use, on success and failure
  // alike.
  disposeBound(copy);
  if (!ok) {
    freePiecePoly(poly);
    return nullptr;
  }
  return poly;
}

/* ---------------------------------------------------------------- derived data */

int isConcaveTurn(double a, double b) {
  // A point on a straight run counts as concave, which keeps makeVertexBumpInfo from treating it
  // as a corner.
  if (fabs(a - b) < kGeomTol) return 1;
  const double d = b - a;
  // A clockwise turn is concave, also across the jump at 2 pi: from 0.1 to 6.2 the difference 6.1
  // exceeds pi and gives 1, while from 6.2 to 0.1 it is -6.1 and gives 0.
  return (d > -M_PI && d < 0) || d > M_PI;
}

void updateIsConcave(PiecePolyRec *poly) {
  if (!poly) return;
  if (!poly->angle) {
    internalMessageC("updateIsConcave: p->angle is NIL");
    return;
  }
  const int32_t n = poly->count;
  // An existing block is used again at its old size, so count must not have grown since it was
  // made.
  if (!poly->isconcave) {
    poly->isconcave = (uint8_t *)NewPtrClear((Size)n + 1);
    if (allocFailed(poly->isconcave)) return;
  }
  uint8_t *c = poly->isconcave;
  memset(c, 0, (size_t)n + 1);
  // A triangle cannot have a concave corner, so the cleared flags stand.
  if (n <= 3) return;
  const double *a = polyAngles(poly);
  // a[i] belongs to the line arriving at point i and a[i + 1] to the one leaving it. For point 0
  // this needs the closing angle that the fill copies there.
  for (int32_t i = 0; i < n; i++) c[i] = (uint8_t)isConcaveTurn(a[i], a[i + 1]);
  c[n] = c[0];
}

// Gives each point one word: the class of the segment arriving at it and, for convex corners, the
// extremes and open sides. updateIsConcave must have run on the polygon first.
Handle makeVertexBumpInfo(const PiecePolyRec *poly) {
  if (!poly) return nullptr;
  if (!poly->isconcave) {
    internalMessageC("can't get vertex bump info. isconcave == nil");
    return nullptr;
  }
  const int32_t n = poly->count;
  Handle h = newClearedHandle(((Size)n + 1) * (Size)sizeof(uint32_t));
  if (!h || n < 1) return h;
  uint32_t *w = (uint32_t *)*h;
  const DPoint *pt = polyPoints(poly);
  const double e = kGeomTol;
  for (int32_t i = 1; i <= n; i++) {
    const DPoint p = pt[i];
    // Points 0 and n are the same, so the neighbours skip the duplicate: 1 follows n, and n
    // precedes 1.
    const DPoint nx = pt[i == n ? 1 : i + 1];
    const DPoint q = pt[i == 1 ? n : i - 1];
    uint32_t bits;
    // The order matters: the later tests assume a slanting segment. From (0,0) to (10,5) neither
    // of the first two holds and y does not fall, so the result is kBumpSegXGrows.
    if (fabs(p.x - q.x) < e) bits = kBumpSegVertical;
    else if (fabs(p.y - q.y) < e) bits = kBumpSegHorizontal;
    else if (p.x > q.x && p.y < q.y) bits = kBumpSegXGrowYFalls;
    else if (p.x > q.x) bits = kBumpSegXGrows;
    else if (p.y > q.y) bits = kBumpSegYGrows;
    else bits = kBumpSegOther;
    // A concave point cannot be the first to touch a neighbour, so it gets the segment class
    // alone.
    if (!poly->isconcave[i]) {
      // Neighbours level with the point still make it an extreme, but leave the bit for their side
      // off. Corner (10,10) of a counter-clockwise square from (0,0) gets kBumpMaxY with
      // kBumpSideRight here, and kBumpMaxX with kBumpSideDown in the x tests.
      if (q.y <= p.y + e && nx.y <= p.y + e) {
        bits |= kBumpMaxY;
        if (fabs(nx.y - p.y) >= e) bits |= kBumpSideLeft;
        if (fabs(q.y - p.y) >= e) bits |= kBumpSideRight;
      } else if (q.y + e >= p.y && nx.y + e >= p.y) {
        bits |= kBumpMinY;
        if (fabs(q.y - p.y) >= e) bits |= kBumpSideLeft;
        if (fabs(nx.y - p.y) >= e) bits |= kBumpSideRight;
      } else {
        // The outline passes through this height without turning back, so the direction of the
        // next point decides the one open side.
        if (nx.y < p.y) bits |= kBumpSideLeft;
        if (nx.y > p.y) bits |= kBumpSideRight;
      }
      if (q.x <= p.x + e && nx.x <= p.x + e) {
        bits |= kBumpMaxX;
        if (fabs(nx.x - p.x) >= e) bits |= kBumpSideDown;
        if (fabs(q.x - p.x) >= e) bits |= kBumpSideUp;
      } else if (q.x + e >= p.x && nx.x + e >= p.x) {
        bits |= kBumpMinX;
        if (fabs(nx.x - p.x) >= e) bits |= kBumpSideUp;
        if (fabs(q.x - p.x) >= e) bits |= kBumpSideDown;
      } else {
        if (nx.x < p.x) bits |= kBumpSideDown;
        if (nx.x > p.x) bits |= kBumpSideUp;
      }
    }
    w[i] = bits;
  }
  w[0] = w[n];
  return h;
}

void polyBounds(const PiecePolyRec *poly, double *minX, double *minY, double *maxX, double *maxY) {
  // Needs a polygon with at least one point. The loop stops before index count, so the box is
  // complete when the last point repeats the first. Minimum and maximum start equal, so one point
  // cannot move both and the else is enough.
  const DPoint *pt = polyPoints(poly);
  *minX = *maxX = pt[0].x;
  *minY = *maxY = pt[0].y;
  for (int32_t i = 1; i < poly->count; i++) {
    if (pt[i].x < *minX) *minX = pt[i].x;
    else if (pt[i].x > *maxX) *maxX = pt[i].x;
    if (pt[i].y < *minY) *minY = pt[i].y;
    else if (pt[i].y > *maxY) *maxY = pt[i].y;
  }
}

RgnHandle polyToRegion(const PiecePolyRec *poly) {
  if (!poly) return nullptr;
  // Made before OpenRgn, so that running out of memory does not leave a recording open.
  RgnHandle rgn = NewRgn();
  if (allocFailed(rgn)) return nullptr;
  const DPoint *pt = polyPoints(poly);
  Point p;
  OpenRgn();
  // Region corners are whole numbers, so the region follows the polygon just to that accuracy.
  dPtToPt(pt[0], &p);
  MoveTo(p.h, p.v);
  for (int32_t i = 1; i <= poly->count; i++) {
    dPtToPt(pt[i], &p);
    LineTo(p.h, p.v);
  }
  CloseRgn(rgn);
  return rgn;
}

// Answers the lowest marked index from 0 to count - 2, so with count 5 it looks at points 0 to 3.
// -1 stands for no mark there, a nil polygon or missing marks.
int32_t findMarkedPolyVertex(const PiecePolyRec *poly) {
  if (!poly || !poly->marks) return -1;
  const uint8_t *mk = polyMarks(poly);
  for (int32_t i = 0; i <= poly->count - 2; i++)
    if (mk[i] & kPolyMarkStart) return i;
  return -1;
}
