/*
 * cutpathnotch.cpp: the cut polygon of a notched piece polygon, with every notch that the
 * cutter cuts as a V or box built into the outline (see cutpathInt.h).
 *
 * A shaped notch at point i of half width d (in marker units) replaces the outline between B,
 * d before point i along the ring, and A, d after it, by the shape's points (B, tip, A for a V;
 * B, the feet of B and A on the line through the tip across the notch, A for a box). The
 * points the shape covers are dropped, and so are the notch records of those points: a notch
 * that lies within half a shaped notch's width of it disappears with its point, and the
 * records of the notches after it stay with their own points.
 *
 * Positions along the ring are compared as arc lengths from point 0. A shape whose B would lie
 * before the end of the shape before it, or whose A would reach past the start of point 0's
 * shape, overlaps its neighbour: it is not built, the notch is cut as a slit and the
 * notch-shape warning is raised, as for a shape that cannot be made at all.
 *
 * A shape at point 0 of a closed ring opens the ring at its A: A becomes the first point, and
 * at the end the shape's points replace the points before point n, the last of them A again.
 * At the ends of an open line no shape fits: a notch there is cut as a slit.
 *
 * Leaves the shape decision to notchShapeKind (marker/model/notchkind.h), the shape points to
 * notchGeometry (patmodel/notches.h) and the walks to polywalk.h.
 */
#include <math.h>

#include <vector>

#include "marker/files/cutcmds.h"
#include "marker/files/cutpathInt.h"
#include "marker/files/cutprefs.h"
#include "marker/model/notchkind.h"
#include "marker/model/piecepoly.h"
#include "marker/model/polywalk.h"
#include "patmodel/notches.h"
#include "platform/toolbox/memory.h"

namespace {

/* Arc positions closer than this (marker units) are the same place on the ring. */
constexpr double kArcTol = 1e-7;
/* The width of a notch whose record holds none, cm. */
constexpr double kUnsetNotchWidth = 0.5;

struct CutPolyBuild {
  const PiecePolyRec *src;
  const DPoint *pts;
  const uint8_t *mk;
  const DPoint *tips;
  int32_t n, notches;
  PiecePolyRec *out;
  int32_t room;               /* points the result holds */
  std::vector<double> cum;    /* arc length of each source point from point 0 */
  std::vector<double> outArc; /* arc position of each written point */
  int32_t k = 0;              /* points written */
  int32_t q = 0;              /* notch records written */
  double lastShapeEnd = -1;   /* arc of the last shape's A; nothing may be rolled back past it */
  double barrier;             /* arc of point 0's shape's B: no later shape may reach past it */

  DPoint *op() { return polyPoints(out); }
  uint8_t *om() { return polyMarks(out); }

  int32_t kindOf(int32_t j) const { return src->notchKinds ? src->notchKinds[j] : kNotchDefault; }
  double widthOf(int32_t j) const {
    return src->notchWidths ? src->notchWidths[j] : kUnsetNotchWidth;
  }

  bool put(DPoint p, uint8_t flags, double arc) {
    if (k >= room) return false;
    op()[k] = p;
    om()[k] = flags;
    outArc[(size_t)k] = arc;
    k++;
    return true;
  }
  /* A slit notch at source point i with record j. */
  bool putSlit(int32_t i, int32_t j, DPoint at, uint8_t flags, double arc) {
    if (q >= src->notchCount || !put(at, (uint8_t)(flags | kCutFlagNotch), arc)) return false;
    polyNotchTips(out)[q] = stretchShortSlit(pts[i], tips[j]);
    out->notchKinds[q] = kindOf(j);
    out->notchWidths[q] = widthOf(j);
    q++;
    return true;
  }
  /* Drops the written points beyond arc (and their notch records). */
  void rollBackTo(double arc) {
    while (k > 0 && outArc[(size_t)k - 1] > arc + kArcTol) {
      k--;
      if (om()[k] & kCutFlagNotch) q--;
    }
  }
  static uint8_t kept(uint8_t m) { return (uint8_t)(m & (kCutFlagMeeting | kCutFlagNoCut)); }

  /* The half width of notch record j at point i in marker units, and its shape kind; false
     when the notch is cut as a slit. */
  bool shapeOf(int32_t i, int32_t j, int32_t *shape, double *d) const {
    if (!notchShapeKind(i, pts, mk, kindOf(j), true, shape)) return false;
    const bool defaultWidth = kindOf(j) == kNotchDefault || gCutAllNotchesAsV;
    *d = (defaultWidth ? gDefaultNotchWidth : widthOf(j)) / 2.0 * 5.0;
    return true;
  }

  /* The shape points of the notch at point i (half width d): B first, A last; its count, or 0
     when a walk or the shape fails. aAfter is the point after A (A's own when on it), bBefore
     the one before B. backFrom is the point the walk to B starts from (n for point 0). */
  int makeShape(int32_t i, int32_t backFrom, int32_t j, int32_t shape, double d, DPoint sp[4],
                int32_t *aAfter, int32_t *bBefore) const {
    DPoint a, b;
    if (d <= kArcTol) return 0;   /* a shape needs a width */
    if (!pointForwardAlongPoly(pts, n, i, d, &a, aAfter)) return 0;
    if (!pointBackAlongPoly(pts, backFrom, d, &b, bBefore)) return 0;
    const DPoint tip = stretchShortSlit(pts[i], tips[j]);
    sp[0] = b;
    sp[1] = a;
    const int c = notchGeometry(pts[i], tip, shape, &sp[0], &sp[1], &sp[2], &sp[3]);
    return c == 3 || c == 4 ? c : 0;
  }
};

}  // namespace

PiecePolyRec *buildNotchedCutPoly(const PiecePolyRec *poly) {
  if (!poly || poly->notchCount <= 0 || !polyNotchTips(poly) || !polyPoints(poly) ||
      !polyMarks(poly) || poly->count < 1)
    return nullptr;
  CutPolyBuild bd{};
  bd.src = poly;
  bd.pts = polyPoints(poly);
  bd.mk = polyMarks(poly);
  bd.tips = polyNotchTips(poly);
  bd.n = poly->count;
  bd.notches = poly->notchCount;
  bd.room = bd.n + 1 + 3 * bd.notches;
  const int32_t n = bd.n;

  PiecePolyRec *out = newPiecePoly(bd.room - 1);
  if (out) {
    out->notchTips = NewHandleClear((Size)bd.notches * (Size)sizeof(DPoint));
    out->notchKinds = out->notchTips ? (int32_t *)NewPtrClear((Size)bd.notches * 4) : nullptr;
    out->notchWidths =
        out->notchKinds ? (double *)NewPtrClear((Size)bd.notches * (Size)sizeof(double)) : nullptr;
  }
  if (!out || !out->notchWidths) {
    freePiecePoly(out);
    gCutWriter.warnAlloc = 1;
    return nullptr;
  }
  bd.out = out;
  bd.cum.assign((size_t)n + 1, 0.0);
  for (int32_t i = 1; i <= n; i++)
    bd.cum[(size_t)i] = bd.cum[(size_t)i - 1] + sqrt(distSqDPt(bd.pts[i - 1], bd.pts[i]));
  bd.outArc.assign((size_t)bd.room, 0.0);
  bd.barrier = bd.cum[(size_t)n];
  const bool folded = gCutWriter.foldedMode != 0;
  const uint8_t *mk = bd.mk;
  /* Only a closed ring repeats point 0 at n; an open line's ends are ends. */
  const bool closed = distSqDPt(bd.pts[0], bd.pts[n]) < kArcTol * kArcTol;
  const bool notch0 = closed && (mk[0] & kCutFlagNotch) != 0;

  /* Point 0's shape, saved for the end when it opens the ring. */
  bool opened = false;
  DPoint endShape[4];
  int endCount = 0;
  double endB = 0;
  uint8_t firstFlags = 0;

  bool ok = true;
  int32_t j = 0;      /* the source's notch record of the point at hand */
  int32_t cont = 0;   /* source points before this one are covered by a shape */
  for (int32_t i = 0; i <= n && ok; i++) {
    const bool isNotch = (mk[i] & kCutFlagNotch) && j < bd.notches;
    const double arc = bd.cum[(size_t)i];
    if (i < cont && i < n) {   /* covered by the shape before: the point and its notch go */
      if (isNotch) j++;
      continue;
    }
    if (folded && isNotch && ((notch0 && (i == 0 || i == n)) || i == 1)) {
      /* A notch on the fold line is not cut: the point stays, its record goes. */
      j++;
      ok = bd.put(bd.pts[i], CutPolyBuild::kept(mk[i]), arc);
      continue;
    }
    if (i == n) {
      if (opened) {
        /* The shape of point 0 closes the ring: its B..A replace the points before n. */
        if (isNotch) j++;
        bd.rollBackTo(endB);
        for (int c = 0; c < endCount && ok; c++)
          ok = bd.put(endShape[c], c == endCount - 1 ? firstFlags : 0,
                      c == 0 ? endB : bd.cum[(size_t)n]);
        continue;
      }
      if (notch0) {
        /* The closing point repeats point 0, with a slit record of its own when notched. */
        const uint8_t f = (uint8_t)(CutPolyBuild::kept(mk[0]));
        ok = isNotch ? bd.putSlit(i, j++, bd.op()[0], f, arc) : bd.put(bd.op()[0], f, arc);
        continue;
      }
    }
    if (!isNotch) {
      ok = bd.put(bd.pts[i], CutPolyBuild::kept(mk[i]), arc);
      continue;
    }
    int32_t shape;
    double d;
    if (!bd.shapeOf(i, j, &shape, &d)) {
      ok = bd.putSlit(i, j++, bd.pts[i], CutPolyBuild::kept(mk[i]), arc);
      continue;
    }
    DPoint sp[4];
    int32_t aAfter = -1, bBefore = -1;
    const int count =
        bd.makeShape(i, i == 0 && closed ? n : i, j, shape, d, sp, &aAfter, &bBefore);
    if (i == 0 && closed) {
      const double arcA = d, arcB = bd.cum[(size_t)n] - d;
      if (count && arcB > arcA + kArcTol) {
        /* The ring opens at A. */
        opened = true;
        endCount = count;
        for (int c = 0; c < count; c++) endShape[c] = sp[c];
        endB = arcB;
        bd.barrier = arcB;
        firstFlags = (uint8_t)((mk[aAfter - 1] & kCutFlagNoCut) | (mk[0] & kCutFlagMeeting));
        ok = bd.put(sp[count - 1], firstFlags, arcA);
        bd.lastShapeEnd = arcA;
        cont = aAfter;
        j++;
        continue;
      }
      /* Not built: point 0 stays a plain point; the ring's closing point cuts its notch as a
         slit. */
      gCutWriter.warnNotchShape = 1;
      j++;
      ok = bd.put(bd.pts[0], CutPolyBuild::kept(mk[0]), arc);
      continue;
    }
    const double arcA = arc + d, arcB = arc - d;
    if (!count || arcB < bd.lastShapeEnd - kArcTol || arcA > bd.barrier - kArcTol) {
      gCutWriter.warnNotchShape = 1;
      ok = bd.putSlit(i, j++, bd.pts[i], CutPolyBuild::kept(mk[i]), arc);
      continue;
    }
    bd.rollBackTo(arcB);
    for (int c = 0; c < count && ok; c++) {
      const bool last = c == count - 1;
      const uint8_t f =
          last ? (uint8_t)((mk[aAfter - 1] & kCutFlagNoCut) | (mk[i] & kCutFlagMeeting)) : 0;
      ok = bd.put(sp[c], f, c == 0 ? arcB : last ? arcA : arc);
    }
    bd.lastShapeEnd = arcA;
    cont = aAfter;
    j++;
  }
  if (!ok || bd.k < 2) {
    /* Cannot happen within the room reserved; keep the piece's own polygon. */
    freePiecePoly(out);
    gCutWriter.warnNotchShape = 1;
    return nullptr;
  }
  out->count = bd.k - 1;
  out->notchCount = bd.q;
  double *ang = polyAngles(out);
  for (int32_t i = 1; i <= out->count; i++) ang[i] = pointDirAngle(out, i);
  ang[0] = ang[out->count];
  return out;
}
