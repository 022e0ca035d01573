/*
 * cutpathruns.cpp: the outline runs of a piece's knife path, the start corner of a closed
 * outline, notch slits and leads (see cutpathInt.h).
 *
 * A run walks the ring point by point with the knife down, lifting it over segments that are
 * not cut and lowering it again (with a move to the segment's start) at the next cut segment.
 * Notch slits are cut where the run reaches their point, or all before the outline with
 * gCutNotchesFirst. A run is responsible for the notches of the points it walks to, not for
 * the one at the point it starts from, so that two runs joined end to start cut each notch
 * once.
 *
 * Leaves the choice of polygon and of runs to cutpath.cpp and cutpathfold.cpp, the shaped
 * notches to cutpathnotch.cpp.
 */
#include <math.h>

#include "geometry/lines.h"
#include "marker/files/cutcmds.h"
#include "marker/files/cutpathInt.h"
#include "marker/files/cutprefs.h"
#include "marker/model/piecepoly.h"

namespace {

/* Cosine bounds of a corner where a closed cut may start: 22.5 to 157.5 degrees. */
constexpr double kCornerCos = 0.92388;
/* A slit whose notch point lies closer to its outline point than this (squared marker units)
   is not cut. */
constexpr double kMinSlitSq = 0.05;
/* In a folded piece a notch point this close (marker units) to a fabric edge lies on the fold
   and is not cut. */
constexpr double kFoldEdgeNotchTol = 0.5;
/* Slit lengths are compared in centimetres with this allowance, so that a slit of exactly the
   stretch limit counts as reaching it. */
constexpr double kStretchCmTol = 1e-9;

bool isNotchPoint(const CutRing *r, int32_t i) {
  return i >= 0 && i <= r->n && (r->flags[i] & kCutFlagNotch) != 0;
}

/* The record index of point i's notch: the notch points before it. */
int32_t notchIndexBefore(const CutRing *r, int32_t i) {
  int32_t k = 0;
  for (int32_t v = 0; v < i && v <= r->n; v++)
    if (r->flags[v] & kCutFlagNotch) k++;
  return k;
}

bool ringClosed(const CutRing *r) {
  return r->n > 0 && distSqDPt(r->points[0], r->points[r->n]) < 1e-12;
}

/* The segment i -> i + 1 is cut. After the last point of a closed ring comes point 1, so its
   segment is 0 -> 1; an open ring has none. */
bool segCutAfter(const CutRing *r, int32_t i) {
  if (i < 0) return false;
  if (i < r->n) return !(r->flags[i] & kCutFlagNoCut);
  return ringClosed(r) && !(r->flags[0] & kCutFlagNoCut);
}
/* The segment i - 1 -> i is cut; before point 0 of a closed ring lies n - 1 -> n. */
bool segCutBefore(const CutRing *r, int32_t i) {
  if (i > 0 && i <= r->n) return !(r->flags[i - 1] & kCutFlagNoCut);
  return i == 0 && ringClosed(r) && r->n > 0 && !(r->flags[r->n - 1] & kCutFlagNoCut);
}

LongPt filePt(const CutRing *r, int32_t i, DPoint pos) { return cutPointOf(r->points[i], pos); }

int moveToPt(const CutRing *r, int32_t i, DPoint pos) {
  const LongPt p = filePt(r, i, pos);
  return cutCmdMove(p.x, p.y);
}

/* The slit of point i with record k, when that record exists. */
int slitAt(const CutRing *r, int32_t i, int32_t k, DPoint pos) {
  if (!r->tips || k < 0 || k >= r->notchCount) return 1;
  return cutNotchSlit(filePt(r, i, pos), pos, r->points[i], r->tips[k]);
}

}  // namespace

bool cutRingOf(const PiecePolyRec *poly, CutRing *ring) {
  *ring = CutRing{};
  if (!poly || !polyPoints(poly) || !polyMarks(poly) || poly->count < 1) return false;
  ring->points = polyPoints(poly);
  ring->flags = polyMarks(poly);
  ring->n = poly->count;
  ring->tips = polyNotchTips(poly);
  ring->notchCount = ring->tips ? poly->notchCount : 0;
  return true;
}

/* ---- Slits ---- */

DPoint stretchShortSlit(DPoint a, DPoint b) {
  if (!gStretchShortSlits) return b;
  const double cm = sqrt(distSqDPt(a, b)) / 5.0;
  if (cm < 0.01 - kStretchCmTol || cm > gSlitStretchLimit + kStretchCmTol) return b;
  double la, lb, lc;
  if (!normLineFromPts(a, b, &la, &lb, &lc)) {
    gCutWriter.warnSlitEnd = 1;
    return b;
  }
  DPoint end;
  ptAlongLineEq(a, la, lb, gSlitStretchLength * 5.0, &end.x, &end.y);
  return end;
}

int cutNotchSlit(LongPt here, DPoint pos, DPoint a, DPoint b) {
  if (gCutWriter.foldedMode) {
    const double y = a.y + pos.y;
    if (fabs(y) < kFoldEdgeNotchTol || fabs(y - gCutWriter.widthUnits) < kFoldEdgeNotchTol)
      return 1;
  }
  if (distSqDPt(a, b) < kMinSlitSq) return 1;
  if (gCutReplunge && !cutCmdPlunge(here.x, here.y)) return 0;
  const LongPt end = cutPointOf(stretchShortSlit(a, b), pos);
  if (!cutCmdSlit() || !cutCmdMove(end.x, end.y) || !cutCmdKnifeUp()) return 0;
  if (!gCutNotchesFirst && (!cutCmdMove(here.x, here.y) || !cutCmdKnifeDown())) return 0;
  return 1;
}

/* ---- Runs ---- */

int cutRunForward(const CutRing *r, int32_t skip, DPoint pos, int32_t a, int32_t b,
                  bool liftFirst, bool liftLast, bool doNotches, bool doCut) {
  if (a < 1) a = 1;   /* a run cuts the segment into its first point */
  if (b > r->n) b = r->n;
  const int32_t k0 = notchIndexBefore(r, a);
  if (!liftFirst && doCut && !segCutBefore(r, a)) liftFirst = true;
  if (liftFirst && !cutCmdKnifeUp()) return 0;

  if (gCutNotchesFirst && doNotches) {
    int32_t k = k0;
    for (int32_t i = a; i <= b; i++) {
      if (!isNotchPoint(r, i)) continue;
      if (i != skip && !slitAt(r, i, k, pos)) return 0;
      k++;
    }
  }
  const bool slitsHere = doNotches && !gCutNotchesFirst;

  if (doCut) {
    /* Start at the end of the first segment that is cut: s - 1 -> s. */
    int32_t s = a;
    while (s <= b && !segCutBefore(r, s)) s++;
    int32_t k = k0;
    for (int32_t i = a; i < s - 1; i++)   /* passed over: both sides uncut */
      if (isNotchPoint(r, i)) k++;
    if (s <= b) {
      if (!moveToPt(r, s - 1, pos) || !cutCmdKnifeDown()) return 0;
      bool down = true;
      /* The run's start moved on to a later point: its notch lies on the cut that begins
         there and is this run's. */
      if (s - 1 >= a && isNotchPoint(r, s - 1)) {
        if (slitsHere && s - 1 != skip && !slitAt(r, s - 1, k, pos)) return 0;
        k++;
      }
      for (int32_t i = s; i <= b; i++) {
        if (segCutBefore(r, i)) {
          if (!down && (!moveToPt(r, i - 1, pos) || !cutCmdKnifeDown())) return 0;
          down = true;
          if (!moveToPt(r, i, pos)) return 0;
        } else {
          if (!cutCmdKnifeUp()) return 0;
          down = false;
        }
        if (!isNotchPoint(r, i)) continue;
        if (slitsHere && i != skip) {
          if (down) {
            if (!slitAt(r, i, k, pos)) return 0;
          } else if (segCutAfter(r, i)) {
            if (!moveToPt(r, i, pos) || !cutCmdKnifeDown()) return 0;
            down = true;
            if (!slitAt(r, i, k, pos)) return 0;
          }
        }
        k++;
      }
    }
  }
  if (liftLast && !cutCmdKnifeUp()) return 0;
  return 1;
}

int cutRunBackwardTo(const CutRing *r, int32_t skip, DPoint pos, int32_t a, int32_t b,
                     bool startNotch, bool endNotch, bool liftFirst, bool liftLast) {
  if (a > r->n) a = r->n;
  if (b < 0) b = 0;
  /* Whether the run cuts the notch of point i. */
  auto owns = [&](int32_t i) {
    return isNotchPoint(r, i) && i != skip && (i != a || startNotch) && (i != b || endNotch);
  };
  auto slit = [&](int32_t i) { return slitAt(r, i, notchIndexBefore(r, i), pos); };
  if (!liftFirst && !segCutAfter(r, a)) liftFirst = true;
  if (liftFirst && !cutCmdKnifeUp()) return 0;

  if (gCutNotchesFirst) {
    for (int32_t i = a; i >= b; i--)
      if (owns(i) && !slit(i)) return 0;
  }
  const bool slitsHere = !gCutNotchesFirst;

  /* Start at the upper end of the first segment that is cut: s -> s - 1. */
  int32_t s = a;
  while (s > b && !segCutBefore(r, s)) s--;
  if (s > b) {
    if (slitsHere && s < a && owns(a) && segCutAfter(r, a)) {
      /* The start point's notch lies on the segment after it, not on this run's cut: cut it
         on its own before going to the start. */
      if (!moveToPt(r, a, pos) || !cutCmdKnifeDown() || !slit(a) || !cutCmdKnifeUp()) return 0;
    }
    if (!moveToPt(r, s, pos) || !cutCmdKnifeDown()) return 0;
    bool down = true;
    if (slitsHere && (s < a ? isNotchPoint(r, s) && s != skip : owns(s)) && !slit(s)) return 0;
    for (int32_t i = s; i > b; i--) {
      const int32_t v = i - 1;
      if (segCutBefore(r, i)) {
        if (!down && (!moveToPt(r, i, pos) || !cutCmdKnifeDown())) return 0;
        down = true;
        if (!moveToPt(r, v, pos)) return 0;
      } else {
        if (!cutCmdKnifeUp()) return 0;
        down = false;
      }
      if (!slitsHere || !owns(v)) continue;
      if (down) {
        if (!slit(v)) return 0;
      } else if (segCutBefore(r, v)) {
        if (!moveToPt(r, v, pos) || !cutCmdKnifeDown()) return 0;
        down = true;
        if (!slit(v)) return 0;
      }
    }
  }
  if (liftLast && !cutCmdKnifeUp()) return 0;
  return 1;
}

int cutRunBackward(const CutRing *r, int32_t skip, DPoint pos, int32_t a, int32_t b,
                   bool startNotch, bool liftFirst, bool liftLast) {
  return cutRunBackwardTo(r, skip, pos, a, b, startNotch, true, liftFirst, liftLast);
}

int cutClosedOutline(const CutRing *r, int32_t skip, DPoint pos, int32_t a, int32_t b) {
  int32_t c = a;
  /* An open line has no corner to come back to: it is cut from its first point. Its first
     point is no closing point either, whose run would cut its notch: that slit comes first. */
  if (!ringClosed(r) && isNotchPoint(r, a - 1) && a - 1 != skip && segCutAfter(r, a - 1)) {
    if (!cutCmdKnifeUp() || !moveToPt(r, a - 1, pos) || !cutCmdKnifeDown() ||
        !slitAt(r, a - 1, notchIndexBefore(r, a - 1), pos) || !cutCmdKnifeUp())
      return 0;
  }
  if (!gCutFromFirstVertex && ringClosed(r)) c = findCutStartCorner(r->points, a, b, r->n);
  if (c == a) return cutRunForward(r, skip, pos, a, b, true, true, true, true);
  if (!cutCmdKnifeUp()) return 0;
  if (!gCutNotchesFirst) {
    if (!cutRunForward(r, skip, pos, c, b, false, false, true, true) ||
        !cutRunForward(r, skip, pos, a, c - 1, false, false, true, true))
      return 0;
  } else {
    if (!cutRunForward(r, skip, pos, c, b, false, false, true, false) ||
        !cutRunForward(r, skip, pos, a, c - 1, false, false, true, false) ||
        !cutRunForward(r, skip, pos, c, b, false, false, false, true) ||
        !cutRunForward(r, skip, pos, a, c - 1, false, false, false, true))
      return 0;
  }
  return cutCmdKnifeUp();
}

/* ---- The start corner ---- */

bool isCutCorner(int32_t i, const DPoint *points, int32_t n) {
  if (!points || n < 2 || i < 0 || i > n) return false;
  const DPoint prev = i == 0 ? points[n - 1] : points[i - 1];
  const DPoint next = i == n ? points[1] : points[i + 1];
  int side;
  const double c = cosAngleAtPts(points[i], prev, next, &side);
  return c > -kCornerCos && c < kCornerCos;
}

int32_t findCutStartCorner(const DPoint *points, int32_t a, int32_t b, int32_t n) {
  if (isCutCorner(a - 1, points, n)) return a;
  for (int32_t v = a; v <= b - 2; v++)
    if (isCutCorner(v, points, n)) return v + 1;
  return a;
}

/* ---- Leads ---- */

int cutLeadInOut(DPoint a, DPoint b, DPoint pos, bool leadOut) {
  double la, lb, lc;
  if (!normLineFromPts(a, b, &la, &lb, &lc)) return leadOut ? cutCmdKnifeUp() : 1;
  const double e = gFoldLeadLength * 5.0;
  DPoint p;
  if (leadOut) {
    ptAlongLineEq(b, la, lb, e, &p.x, &p.y);
    const LongPt q = cutPointOf(p, pos);
    return cutCmdMove(q.x, q.y) && cutCmdKnifeUp();
  }
  ptAlongLineEq(a, la, lb, -e, &p.x, &p.y);
  const LongPt q = cutPointOf(p, pos), at = cutPointOf(a, pos);
  return cutCmdKnifeUp() && cutCmdMove(q.x, q.y) && cutCmdKnifeDown() &&
         cutCmdMove(at.x, at.y);
}
