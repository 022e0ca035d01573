/*
 * cutpathfold.cpp: the knife path of folded pieces and of fold-cut pieces (see cutpathInt.h).
 *
 * A folded piece (orientation 5 to 8) lies with its fold line, the segment from point 0 to
 * point 1, on a fabric edge; that segment is never cut, and neither is a notch at point n (the
 * other end of the fold). The rest is cut in two runs that meet at a split point in the half of
 * the piece away from the fold: from both ends of the fold towards it, or from it outwards.
 * Each run may start and end with a lead along its first and last segment.
 *
 * A fold-cut piece is cut as the two halves of its outline folded along the middle of its box
 * (makeFoldedPoly), each half from one end of the fold line round to the other, the fold line
 * itself not cut. A point on the fold line that both halves hold is cut by the first half; the
 * second skips it.
 *
 * Leaves the runs and leads to cutpathruns.cpp.
 */
#include <math.h>

#include "geometry/lines.h"
#include "marker/files/cutcmds.h"
#include "marker/files/cutpathInt.h"
#include "marker/files/cutprefs.h"
#include "marker/model/outlinexform.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/strutils.h"

namespace {

/* Cosine bounds of a split point: 45 to 135 degrees. */
constexpr double kSplitCos = 0.7071;
/* A split point has a neighbour farther than this (squared marker units) in pass 1. */
constexpr double kSplitNeighbourSq = 0.25;

void freeHalf(PieceOutlineRec **rec) {
  if (!rec) return;
  freeOutlineData(rec);
  DisposeHandle((Handle)rec);
}

}  // namespace

bool findFoldSplitVertex(const DPoint *points, DPoint pos, int32_t from, int32_t to, double minY,
                         double maxY, bool flipped, int32_t *split) {
  if (!points || from < 1) return false;
  const double h = (maxY - minY) / 2.0;
  for (int pass = 1; pass <= 3; pass++) {
    for (int32_t v = from; v <= to - 1; v++) {
      const DPoint p = points[v], prev = points[v - 1], next = points[v + 1];
      const double y = p.y + pos.y;
      /* Away from the fold: the fold of an unflipped piece lies on the far fabric edge. */
      if (flipped ? !(y > h) : !(y < gCutWriter.widthUnits - h)) continue;
      if (pass == 1 && !(distSqDPt(prev, p) > kSplitNeighbourSq ||
                         distSqDPt(next, p) > kSplitNeighbourSq))
        continue;
      if (pass <= 2) {
        int side;
        const double c = cosAngleAtPts(p, prev, next, &side) * side;
        if (!(c > -kSplitCos && c < kSplitCos)) continue;
      }
      *split = v;
      return true;
    }
  }
  return false;
}

int cutFoldedOutline(const CutRing *r, DPoint pos, double minY, double maxY, bool flipped) {
  const int32_t n = r->n;
  const DPoint *p = r->points;
  const int32_t skip = n;   /* the far end of the fold line */
  const bool leads = gFoldLeads != 0;
  if (n < 3) return cutRunForward(r, skip, pos, 2, n, true, true, true, true);
  int32_t s = -1;
  if (!findFoldSplitVertex(p, pos, 2, n, minY, maxY, flipped, &s)) {
    if (leads && !cutLeadInOut(p[1], p[2], pos, false)) return 0;
    if (!cutRunForward(r, skip, pos, 2, n, true, !leads, true, true)) return 0;
    return !leads || cutLeadInOut(p[n - 1], p[n], pos, true);
  }
  if (gFoldRunsFromEnds) {
    if (leads && !cutLeadInOut(p[1], p[2], pos, false)) return 0;
    if (!cutRunForward(r, skip, pos, 2, s, true, true, true, true)) return 0;
    if (leads && !cutLeadInOut(p[n], p[n - 1], pos, false)) return 0;
    /* The forward run has cut the split point's notch. */
    return cutRunBackwardTo(r, skip, pos, n, s, false, false, true, true);
  }
  if (!cutRunBackward(r, skip, pos, s, 1, true, true, !leads)) return 0;
  if (leads && !cutLeadInOut(p[2], p[1], pos, true)) return 0;
  if (!cutRunForward(r, skip, pos, s + 1, n, true, !leads, true, true)) return 0;
  return !leads || cutLeadInOut(p[n - 1], p[n], pos, true);
}

int cutFoldPieceHalves(PieceOutlineRec **rec, DPoint pos, int32_t code, bool bufferBit,
                       const char *pieceName) {
  if (!outlineHoldsData(rec)) return 0;
  /* A cut polygon, notch shapes built in, is folded in place of the piece polygon. */
  PiecePolyRec *const savedMain = (*rec)->main, *const savedSew = (*rec)->sew;
  const bool useCutPoly = (*rec)->cutPoly != nullptr;
  if (useCutPoly) {
    (*rec)->main = (*rec)->cutPoly;
    (*rec)->sew = nullptr;
  }
  PieceOutlineRec **first = nullptr;
  PieceOutlineRec **second = makeFoldedPoly(rec, &first, 0, 0, code, 0, 0.0);
  (*rec)->main = savedMain;
  (*rec)->sew = savedSew;
  if (!second || !first) {
    freeHalf(first);
    freeHalf(second);
    Str255 name;
    cStrToPStr(pieceName ? pieceName : "", name);
    errorMessage(kCutErrCannotUnfold, name);
    return 0;
  }
  if (code != 1 && code != 2) {
    PieceOutlineRec **t = first;
    first = second;
    second = t;
  }
  /* A half's buffered polygon is main when it has a sew polygon beside it. */
  auto halfPoly = [&](PieceOutlineRec **h) -> const PiecePolyRec * {
    const PieceOutlineRec *hr = *h;
    if (!hr->sew) return hr->main;
    return bufferBit || useCutPoly ? hr->sew : hr->main;
  };
  CutRing ring;
  int ok = 1;
  if (cutRingOf(halfPoly(first), &ring))
    ok = cutRunForward(&ring, -1, pos, 2, ring.n, true, true, true, true);
  if (ok && cutRingOf(halfPoly(second), &ring))
    ok = cutRunBackward(&ring, 1, pos, ring.n, 1, true, true, true);
  freeHalf(first);
  freeHalf(second);
  return ok;
}
