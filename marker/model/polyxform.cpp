/*
 * polyxform.cpp: turns, mirrors, start shift and move of piece polygons (see polyxform.h).
 */
#include "marker/model/polyxform.h"

#include <math.h>
#include <string.h>

#include "marker/model/piecepoly.h"
#include "marker/model/xformcontext.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
constexpr double kStartNearSq = 0.000001;

/* Points and notch tips through the map, angles raised by turn and brought back by one step. */
PiecePolyRec *turnedCopy(const PiecePolyRec *poly, DPoint (*map)(DPoint), double turn,
                         bool halfTurn) {
  // Works on a full copy, so marks, vertex numbers and notch kinds and widths carry over
  // unchanged; only points, notch tips and angles are rewritten.
  if (!poly) return nullptr;
  PiecePolyRec *c = copyPiecePoly(poly);
  if (!c) return nullptr;
  DPoint *pt = polyPoints(c);
  // Index count is included because the polygon stores count + 1 points, the last one closing the
  // ring.
  for (int32_t i = 0; i <= c->count; i++) pt[i] = map(pt[i]);
  DPoint *tips = polyNotchTips(c);
  for (int32_t k = 0; tips && k < c->notchCount; k++) tips[k] = map(tips[k]);
  double *an = polyAngles(c);
  for (int32_t i = 0; an && i <= c->count; i++) {
    // One step of 2 pi is enough only while the stored angles lie within 0 to 2 pi and the turn is
    // less than a full one either way.
    double a = an[i] + turn;
    // The two ranges differ at the upper end. A half turn takes pi to 2 pi and leaves it there,
    // and 3 pi / 2 to pi / 2; the other turns bring a sum of exactly 2 pi back to 0.
    if (halfTurn) {
      /* A direction of exactly 2 pi stays: only what passes it comes back. */
      if (a > kTwoPi) a -= kTwoPi;
    } else if (a < 0) {
      a += kTwoPi;
    } else if (a >= kTwoPi) {
      a -= kTwoPi;
    }
    an[i] = a;
  }
  return c;
}

DPoint mirrorX(DPoint p) { return makeDPt(xformMirror(p.x), p.y); }
DPoint mirrorY(DPoint p) { return makeDPt(p.x, xformMirror(p.y)); }

// Mirrors a direction and keeps it at or above 0. About a vertical axis pi / 4 becomes 3 pi / 4,
// and 3 pi / 2 gives -pi / 2, which is raised to 3 pi / 2 again. About a horizontal axis pi / 2
// becomes 3 pi / 2, while 0 is kept apart so that it does not become 2 pi.
double mirroredAngle(double a, bool vertical) {
  if (vertical) {
    double r = M_PI - a;
    return r < 0 ? r + kTwoPi : r;
  }
  return a == 0 ? 0 : kTwoPi - a;
}

/* Notch blocks of room entries for poly; false when memory is short. */
bool allocNotchBlocks(PiecePolyRec *poly, int32_t room) {
  // Each block is stored in the polygon as soon as it is made, so after a failure the caller
  // releases the earlier ones by freeing the polygon.
  poly->notchTips = NewHandleClear((Size)room * (Size)sizeof(DPoint));
  if (allocFailed(poly->notchTips)) return false;
  poly->notchKinds = (int32_t *)NewPtrClear((Size)room * (Size)sizeof(int32_t));
  if (allocFailed(poly->notchKinds)) return false;
  poly->notchWidths = (double *)NewPtrClear((Size)room * (Size)sizeof(double));
  return !allocFailed(poly->notchWidths);
}

PiecePolyRec *flipPoly(const PiecePolyRec *src, int keepOrder, bool vertical) {
  if (!src || !src->points) return nullptr;
  const int32_t n = src->count;
  /* One notch entry of room beyond the source's for the start shift. */
  PiecePolyRec *p = newPolyShapedLike(src, n, src->notchCount + 1);
  if (!p) return nullptr;
  p->vertexCount = src->vertexNumbers ? src->vertexCount : 0xFFFF;
  // A vertical axis changes x and a horizontal one changes y.
  DPoint (*map)(DPoint) = vertical ? mirrorX : mirrorY;
  const DPoint *sp = polyPoints(src);
  DPoint *dp = polyPoints(p);
  const uint8_t *sm = polyMarks(src);
  uint8_t *dm = polyMarks(p);
  const double *sa = polyAngles(src);
  double *da = polyAngles(p);
  const int32_t k = src->notchTips ? src->notchCount : 0;
  // Without notch tips the count is 0, so the notch loops below never touch blocks that
  // newPolyShapedLike did not make.
  p->notchCount = k;
  const DPoint *stip = polyNotchTips(src);
  DPoint *dtip = polyNotchTips(p);
  if (!keepOrder) {
    // Reverses the ring about its closing point: with n = 4, new points 1 to 4 come from source
    // points 3, 2, 1 and 0.
    for (int32_t i = 1; i <= n; i++) dp[i] = map(sp[n - i]);
    // When the source's ends meet within the tolerance, point 0 is copied from point n, so the new
    // ring closes exactly; otherwise the gap is kept.
    dp[0] = isNearDPt(sp[0], sp[n], kStartNearSq) ? dp[n] : map(sp[n]);
    for (int32_t i = 0; i <= n; i++) {
      if (sm && dm) dm[i] = sm[n - i];
      if (src->isconcave) p->isconcave[i] = src->isconcave[n - i];
    }
    // Notch entries are held in point order, so the list has to be reversed along with the points.
    // Missing kinds and widths are filled with 0 and 0.5.
    for (int32_t j = 0; j < k; j++) {
      dtip[j] = map(stip[k - 1 - j]);
      p->notchKinds[j] = src->notchKinds ? src->notchKinds[k - 1 - j] : 0;
      p->notchWidths[j] = src->notchWidths ? src->notchWidths[k - 1 - j] : 0.5;
    }
    if (sa && da) {
      // The index is one higher than for the points because an angle goes with an edge. The new
      // edge from i - 1 to i is the source edge between n - i and n - i + 1, and takes the angle
      // at the higher of the two: with n = 4, new angle 1 comes from source angle 4.
      for (int32_t i = 1; i <= n; i++) da[i] = mirroredAngle(sa[n - i + 1], vertical);
      da[0] = da[n];
    }
    copyReversedVertexNumbers(p, src);
    // Has to follow the copying of the marks above, since it replaces the edge bit that came along
    // with the vertex bits from source mark n - i.
    mirrorEdgeFlags(p, src);
    // Comes last because it moves every per-point array and the notch list together. After it
    // point i holds source point n - i + 1, and applying that rule twice gives i again. A failure
    // frees the half-finished polygon.
    if (!outlineBuildBusy() && !shiftPolyStart(p)) {
      freePiecePoly(p);
      return nullptr;
    }
  } else {
    /* An open line keeps its order: every per-point value stays where it is. */
    for (int32_t i = 0; i <= n; i++) {
      dp[i] = map(sp[i]);
      if (sm && dm) dm[i] = sm[i];
      if (src->isconcave) p->isconcave[i] = src->isconcave[i];
      if (sa && da) da[i] = mirroredAngle(sa[i], vertical);
    }
    for (int32_t j = 0; j < k; j++) {
      dtip[j] = map(stip[j]);
      p->notchKinds[j] = src->notchKinds ? src->notchKinds[j] : 0;
      p->notchWidths[j] = src->notchWidths ? src->notchWidths[j] : 0.5;
    }
    if (p->vertexNumbers && src->vertexNumbers)
      memcpy(polyVertexNumbers(p), polyVertexNumbers(src), ((size_t)n + 1) * sizeof(int16_t));
  }
  return p;
}

/* Room for at least need notch entries in every notch block; false when it cannot be had. */
bool ensureNotchRoom(PiecePolyRec *poly, int32_t need) {
  // Grows the blocks one after another. A failure part way leaves blocks that are larger than
  // needed but still valid, with notchCount untouched, so the polygon can still be used and freed.
  const Size tipBytes = (Size)need * (Size)sizeof(DPoint);
  if (!poly->notchTips || !poly->notchKinds || !poly->notchWidths) return false;
  if (GetHandleSize(poly->notchTips) < tipBytes) {
    SetHandleSize(poly->notchTips, tipBytes);
    if (MemError() != 0) return false;
  }
  // Gives back the same block when it is large enough. Otherwise the old block is disposed of
  // after copying, so the result must be stored in the polygon before anything else can fail.
  auto grow = [need](void *block, Size each) -> void * {
    if (GetPtrSize((Ptr)block) >= (Size)need * each) return block;
    Ptr b = NewPtr((Size)need * each);
    if (allocFailed(b)) return nullptr;
    memcpy(b, block, (size_t)GetPtrSize((Ptr)block));
    DisposePtr((Ptr)block);
    return b;
  };
  void *kinds = grow(poly->notchKinds, (Size)sizeof(int32_t));
  if (!kinds) return false;
  poly->notchKinds = (int32_t *)kinds;
  void *widths = grow(poly->notchWidths, (Size)sizeof(double));
  if (!widths) return false;
  poly->notchWidths = (double *)widths;
  return true;
}

}  // namespace

// The result has empty contents: the caller fills in the points and arrays and sets notchCount.
// Starts from a complete polygon and drops the blocks src lacks, so that code testing for a null
// block treats both polygons alike.
PiecePolyRec *newPolyShapedLike(const PiecePolyRec *src, int32_t n, int32_t notchRoom) {
  PiecePolyRec *p = newPiecePoly(n);
  if (!p) return nullptr;
  p->vertexCount = src->vertexCount;
  if (!src->vertexNumbers) {
    DisposeHandle(p->vertexNumbers);
    p->vertexNumbers = nullptr;
  }
  if (!src->angle) {
    DisposeHandle(p->angle);
    p->angle = nullptr;
  }
  bool ok = true;
  if (src->isconcave) {
    p->isconcave = (uint8_t *)NewPtrClear((Size)n + 1);
    ok = !allocFailed(p->isconcave);
  }
  // All three notch blocks are made together, even if src has no kinds or widths; callers then
  // supply default values. Without notches in src none is made, whatever notchRoom says.
  if (ok && src->notchCount > 0 && src->notchTips) ok = allocNotchBlocks(p, notchRoom);
  if (!ok) {
    freePiecePoly(p);
    return nullptr;
  }
  return p;
}

// The context's angle and the parameters used by the point map must belong to the same turn, so
// the context has to be set before the call.
PiecePolyRec *rotatePolyShrunk(const PiecePolyRec *poly) {
  return turnedCopy(poly, xformRotateShrunkPt, outlineXformContext()->angle, false);
}

PiecePolyRec *rotatePoly(const PiecePolyRec *poly) {
  return turnedCopy(poly, xformRotatePt, outlineXformContext()->angle, false);
}

PiecePolyRec *halfTurnPoly(const PiecePolyRec *poly) {
  return turnedCopy(poly, xformHalfTurnPt, M_PI, true);
}

PiecePolyRec *flipPolyV(const PiecePolyRec *poly, int keepOrder) {
  return flipPoly(poly, keepOrder, true);
}

PiecePolyRec *flipPolyH(const PiecePolyRec *poly, int keepOrder) {
  return flipPoly(poly, keepOrder, false);
}

int shiftPolyStart(PiecePolyRec *poly) {
  if (!poly || !poly->points || poly->count < 1) return 0;
  const int32_t n = poly->count;
  uint8_t *mk = polyMarks(poly);
  /* The notch list first, as it is the only part that can fail. */
  const bool firstNotched = mk && (mk[0] & kPolyMarkNotch);
  // Point n - 1 becomes point 0 as well as point n, so a notch there needs an entry at both ends
  // of the list.
  const bool closingNotched = mk && (mk[n - 1] & kPolyMarkNotch);
  int32_t k = poly->notchTips ? poly->notchCount : 0;
  if (k > 0 && (firstNotched || closingNotched)) {
    // Room for one more entry is needed only when point 0 has no notch; otherwise dropping its
    // repeat makes the room. The tip pointer is fetched after this call because resizing the
    // handle can move its block.
    if (!firstNotched && !ensureNotchRoom(poly, k + 1)) return 0;
    DPoint *tip = polyNotchTips(poly);
    if (firstNotched) k--;  /* the repeat of point 0's entry at the end goes */
    // By now the last entry belongs to old point n - 1, and a copy of it goes to the front. With n
    // = 4 and notches on points 0 and 3 the list is e0, e3, e0; dropping the repeat leaves e0, e3,
    // and the copy gives e3, e0, e3 for new points 0, 1 and 4.
    if (closingNotched && k > 0) {
      memmove(tip + 1, tip, (size_t)k * sizeof(DPoint));
      memmove(poly->notchKinds + 1, poly->notchKinds, (size_t)k * sizeof(int32_t));
      memmove(poly->notchWidths + 1, poly->notchWidths, (size_t)k * sizeof(double));
      tip[0] = tip[k];
      poly->notchKinds[0] = poly->notchKinds[k];
      poly->notchWidths[0] = poly->notchWidths[k];
      k++;
    }
    poly->notchCount = k;
  }
  DPoint *pt = polyPoints(poly);
  double *an = polyAngles(poly);
  int16_t *num = polyVertexNumbers(poly);
  uint8_t *cc = poly->isconcave;
  // Runs downwards so that each value is read before it is overwritten. Old point n is lost, which
  // is harmless for a closed ring where it repeats point 0.
  for (int32_t i = n; i >= 1; i--) {
    pt[i] = pt[i - 1];
    if (mk) mk[i] = mk[i - 1];
    if (an) an[i] = an[i - 1];
    if (cc) cc[i] = cc[i - 1];
    if (num) num[i] = num[i - 1];
  }
  // Old point n - 1 now sits at n; copying it to 0 keeps both ends of every array equal.
  pt[0] = pt[n];
  if (mk) mk[0] = mk[n];
  if (an) an[0] = an[n];
  if (cc) cc[0] = cc[n];
  if (num) num[0] = num[n];
  return 1;
}

void mirrorEdgeFlags(PiecePolyRec *newPoly, const PiecePolyRec *src) {
  if (!newPoly || !src || !newPoly->marks || !src->marks) return;
  const int32_t n = newPoly->count;
  // A source with fewer points than the new polygon would be read past its last mark, so nothing
  // is changed then.
  if (src->count < n || n < 1) return;
  uint8_t *dm = polyMarks(newPoly);
  const uint8_t *sm = polyMarks(src);
  // The edge bit belongs to the edge that starts at its index. New edge i to i + 1 is source edge
  // n - 1 - i to n - i, so with n = 4 new mark 0 takes its bit from source mark 3. The other bits
  // stay.
  for (int32_t i = 0; i < n; i++)
    dm[i] = (uint8_t)((dm[i] & ~kPolyMarkEdge) | (sm[n - 1 - i] & kPolyMarkEdge));
  dm[n] = (uint8_t)((dm[n] & ~kPolyMarkEdge) | (dm[0] & kPolyMarkEdge));
}

// Changes the polygon in place. Angles, marks and vertex numbers do not depend on position and
// need no update; the notch tips are stored as positions and must move along.
void translatePoly(PiecePolyRec *poly, double dx, double dy) {
  if (!poly || !poly->points) return;
  DPoint *pt = polyPoints(poly);
  for (int32_t i = 0; i <= poly->count; i++) {
    pt[i].x += dx;
    pt[i].y += dy;
  }
  DPoint *tip = polyNotchTips(poly);
  for (int32_t k = 0; tip && k < poly->notchCount; k++) {
    tip[k].x += dx;
    tip[k].y += dy;
  }
}
