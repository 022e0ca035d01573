/*
 * fixedconstraints.cpp: kept pieces, keep-out band, stripe links, zones and dividing lines
 * (fixedconstraints.h).
 */
#include "marker/nesting/fixedconstraints.h"

#include <math.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "marker/model/pointxform.h"
#include "marker/model/nestqueries.h"
#include "marker/model/matchlink.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/nesting/nestconstraints.h"
#include "marker/nesting/nestconstraintsInt.h"
#include "marker/nesting/nestpolygons.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

// Used for both spread fields of a band entry, so that only lower and upper limit the polygon.
const double kUnbounded = 1e20;

NestMarkerRec *curLines() { return nestMarkerRec(gCurMarker); }

// On folded fabric the bands are measured on half the width: a request of 150 gives 75 with a fold
// and 150 without one.
double surfaceHalf(const NestBuild &b) {
  return b.fold ? b.req->surfaceWidth / 2.0 : b.req->surfaceWidth;
}

// Gives the garment's nesting tables together with the piece's index into them. The range test
// comes first because callers index the per-piece arrays with *piece unchecked; nullptr means that
// neither may be used.
NestGarmentRec *tablesOf(PatInstance **p, int32_t *piece) {
  MPieceRec **e = (*p)->entry;
  *piece = (*e)->pieceIndex;
  if (*piece < 0 || *piece >= kMrkMaxPieces) return nullptr;
  return nestGarmentRec((*e)->garment);
}

// A negative allowance means that dividing lines do not restrict the piece. A piece without tables
// gets -1 and so falls under the same rule.
double lineAllowance(PatInstance **p) {
  int32_t piece;
  NestGarmentRec *g = tablesOf(p, &piece);
  return g ? g->pieceLineAllowance[piece] : -1.0;
}

/* Re-lays a kept piece in the orientation and rebuilds its polygon. */
int relayKept(NestRequest *req, PatInstance **p, int32_t orientation, int32_t i) {
  if (!SetpatINstancePolyData(p, orientation, nullptr)) return 0;
  updatePatInstanceBox(p);
  return replacePiecePolygon(req, p, i);
}

// The codes swap in pairs, so applying this twice gives the original code back. Codes outside the
// two pairs, the folded ones among them, pass through unchanged.
int32_t mirroredCode(int32_t code) {
  switch (code) {
    case kOrientNormal: return kOrientMirrorY;
    case kOrientMirrorY: return kOrientNormal;
    case kOrientHalfTurn: return kOrientMirrorX;
    case kOrientMirrorX: return kOrientHalfTurn;
    default: return code;
  }
}

/* Fills entries from k while there is room; counts what it added. */
struct BandSink {
  NestRequest *req;
  int32_t k, end;
  bool failed = false;
  int32_t added = 0;
  void band(int32_t polygon, double lower, double upper) {
    // Running out of room is not a failure: further bands are dropped and added stays as it is.
    // Only a failed allocation sets failed, and after that nothing more is written.
    if (failed || k >= end) return;
    if (!addFixedBand(k, polygon, req, lower, upper)) {
      failed = true;
      return;
    }
    k++;
    added++;
  }
};

// Zone z is bit z of the mask, counted from 1, so bit 0 plays no part. With fewer than two zones
// there is nothing to choose between and the mask is not read.
bool allowedEverywhere(NestGarmentRec *g, int32_t piece, int32_t zones) {
  if (zones < 2) return true;
  for (int32_t z = 1; z <= zones; z++)
    if (!(g->pieceSectionMask[piece] & (1u << z))) return false;
  return true;
}

/* The dividing lines alone for polygon i with extent h and allowance a. */
void dividingLinesOnly(BandSink &sink, int32_t i, double Wl, double h, double a) {
  NestMarkerRec *m = curLines();
  const int32_t L = m->dividingLineCount;
  const int32_t before = sink.added;
  for (int32_t j = 0; j <= L; j++) {
    double gl, gh;
    uint8_t inner;
    gapBand(j, Wl, a, &gl, &gh, &inner);
    // The gap must be strictly larger than the extent, so a piece of exactly the gap's height gets
    // no band here.
    if (gh - gl > h) sink.band(i, gl, gh);
  }
  if (sink.added != before) return;
  /* Too tall for every gap: widen the allowance so that the piece fits the widest one. */
  double w;
  uint8_t inner;
  widestGap(Wl, &w, &inner);
  // With Wl 100 and one line of width 2 at 50, both gaps are 49.005 wide. A piece of height 60
  // gets a = 60 - 49.005 + 0.1 = 11.095, which makes gap 0 run from 0 to 60.1.
  a = h - w + 0.1;
  // An inner gap grows by the allowance at both of its ends, so half of it gives the same gain.
  if (inner) a /= 2.0;
  for (int32_t j = 0; j <= L; j++) {
    double gl, gh;
    uint8_t in;
    gapBand(j, Wl, a, &gl, &gh, &in);
    if (gh - gl > h) sink.band(i, gl, gh);
  }
}

/* A zone band [zl, zh] of polygon i combined with the dividing lines. */
void zoneWithLines(BandSink &sink, int32_t i, double Wl, double zl, double zh, double h,
                   double extent, double a) {
  NestMarkerRec *m = curLines();
  const int32_t L = m->dividingLineCount;
  bool touched = false;
  const int32_t before = sink.added;
  for (int32_t j = 0; j <= L; j++) {
    int32_t side;
    // A gap none of whose lines meets the zone is passed over. If that holds for every gap, the
    // zone lies clear of the lines and is used unchanged below.
    if (!bandTouchesLine(j, (int32_t)zl, (int32_t)zh, &side)) continue;
    touched = true;
    double gl, gh;
    uint8_t inner;
    gapBand(j, Wl, a, &gl, &gh, &inner);
    // At the touched line the band ends where the gap ends, allowance included, even if that is a
    // little outside the zone. The other end is the tighter of zone and gap. Zone 0 to 60,
    // allowance 0 and a line of width 2 at 50 give 0 to 49.005 in gap 0 and 50.995 to 60 in gap 1.
    const double lo = side == 0 ? gl : std::max(zl, gl);
    const double hi = side == 0 ? std::min(zh, gh) : gh;
    if (hi - lo > h) sink.band(i, lo, hi);
  }
  if (!touched) {
    sink.band(i, zl, zh);
    return;
  }
  if (sink.added != before) return;
  // The lines cut the zone into parts too small for the piece. The zone's limits are now given up
  // in favour of the gaps that overlap it most and are themselves tall enough.
  std::vector<double> lengths(L + 1, 0.0);
  std::vector<double> gapLo(L + 1), gapHi(L + 1);
  bool overlapped = false;
  for (int32_t j = 0; j <= L; j++) {
    uint8_t inner;
    gapBand(j, Wl, a, &gapLo[j], &gapHi[j], &inner);
    // The length stays 0 for a gap that cannot hold the piece, which keeps it out of the choice
    // below.
    if (gapHi[j] - gapLo[j] <= h) continue;
    const double zone[2] = {zl, zh}, gap[2] = {gapLo[j], gapHi[j]};
    double out[2];
    if (intersectBands(zone, gap, out)) {
      lengths[j] = out[1] - out[0];
      overlapped = true;
    }
  }
  if (!overlapped) {
    // No usable gap overlaps the zone, so the zone is dropped altogether. The plain extent is
    // passed, since h already holds the extra room added by buildZones.
    dividingLinesOnly(sink, i, Wl, extent, a);
    return;
  }
  std::vector<double> sorted = lengths;
  std::sort(sorted.begin(), sorted.end(), std::greater<double>());
  std::vector<double> taken{sorted[0]};
  // The second-best gap is taken too when its overlap is nearly as long: 12 and 10 have the ratio
  // 1.2 and both count, while 12 and 8 have 1.5 and only the first does.
  if (sorted.size() > 1 && sorted[1] > 1.0 && sorted[0] / sorted[1] < 1.35)
    taken.push_back(sorted[1]);
  for (int32_t j = 0; j <= L; j++) {
    bool match = false;
    // Gaps are found again by their length, so several gaps with the same overlap all get a band.
    for (double t : taken) match = match || (lengths[j] > 0 && fabs(lengths[j] - t) < 0.0001);
    if (!match) continue;
    // The band is just high enough for the piece and lies at the end of the gap nearer the zone.
    // Zone 30 to 60, h 20.2 and a gap from 0 to 49.005 give 28.705 to 49.005, pressed against the
    // line instead of spread over the whole gap.
    if (zl < gapLo[j]) sink.band(i, gapLo[j], gapLo[j] + h + 0.1);
    else sink.band(i, gapHi[j] - h - 0.1, gapHi[j]);
  }
}

/* The band of zones [f, l] widened to h. */
void zoneBand(int32_t f, int32_t l, int32_t N, double Wl, double h, double *lower,
              double *upper) {
  NestMarkerRec *m = curLines();
  const double margin = m->zoneMargin;
  // boundary(k) is the upper edge of zone k, so zone f starts at boundary(f - 1). Indexes outside
  // the table read as 0.
  auto boundary = [&](int32_t k) { return k >= 1 && k < kNestMaxZones ? m->zoneBoundary[k] : 0.0; };
  if (f == 1 && l == N) {
    *lower = 0;
    *upper = Wl;
    return;
  }
  if (f == 1) {
    *lower = 0;
    *upper = std::min(Wl, boundary(l) + margin);
    // A run at an edge of the fabric keeps that edge and grows only inwards.
    if (*upper - *lower < h) *upper = h + 0.0001;
  } else if (l == N) {
    *lower = std::max(0.0, boundary(f - 1) - margin);
    *upper = Wl;
    if (*upper - *lower < h) *lower = Wl - h - 0.0002;
  } else {
    *lower = std::max(0.0, boundary(f - 1) - margin);
    *upper = std::min(Wl, boundary(l) + margin);
    if (*upper - *lower < h) {
      // An inner run grows equally at both ends. Boundaries 20 and 40 with margin 2 give 18 to 42
      // for zone 2; with h 30 each end moves by about 3, to 15 and 45.
      const double d = (h - (*upper - *lower)) / 2.0 + 0.000001;
      *lower -= d;
      *upper += d;
    }
  }
}

// A kept piece already has its fixed point, and the right member of a fold pair gets no band of
// its own. The counting routines do not apply this test, so they may reserve more entries than are
// filled.
bool eligibleForBands(const NestBuild &b, int32_t i) {
  return polygonPiece(b, i) && !polygonKept(b, i) && !isRightOfFoldPair(i, b.foldPairEnd, b.req);
}

}  // namespace

/* ---- Helpers ---- */

int addFixedPoint(int32_t k, int32_t polygon, double x, double y, NestRequest *req) {
  // Type and data are set only after the allocation has succeeded, so a failure leaves entry k as
  // it was. The record then belongs to the entry; no other pointer to it is kept.
  FixedPositionData *d = (FixedPositionData *)NewPtrClear((Size)sizeof(FixedPositionData));
  if (allocFailed(d)) return 0;
  *d = FixedPositionData{polygon, x, y, 0, 0, 0, 0};
  req->constraints[k].type = FIXED_POSITION;
  req->constraints[k].data = d;
  return 1;
}

int addFixedBand(int32_t k, int32_t polygon, NestRequest *req, double lower, double upper) {
  // The same record as in the point form, but x and y carry no position here: the y limits are in
  // the last two fields.
  FixedPositionData *d = (FixedPositionData *)NewPtrClear((Size)sizeof(FixedPositionData));
  if (allocFailed(d)) return 0;
  *d = FixedPositionData{polygon, 0, 0, kUnbounded, kUnbounded, lower, upper};
  req->constraints[k].type = FIXED_POSITION;
  req->constraints[k].data = d;
  return 1;
}

// The lines must be in ascending order for gap j to lie between lines j - 1 and j. A positive
// allowance lets a piece reach over a line's edge, and 0.005 is added as slack. Lines of width 2
// at 30 and 60 with allowance 0.5 give gap 1 from 30.495 to 59.505.
void gapBand(int32_t j, double Wl, double a, double *lower, double *upper, uint8_t *inner) {
  NestMarkerRec *m = curLines();
  const int32_t L = m->dividingLineCount;
  *lower = j == 0 ? 0.0 : m->linePosition[j - 1] + m->lineWidth[j - 1] / 2.0 - a - 0.005;
  *upper = j == L ? Wl : m->linePosition[j] - m->lineWidth[j] / 2.0 + a + 0.005;
  *inner = j != 0 && j != L;
}

void widestGap(double Wl, double *width, uint8_t *inner) {
  NestMarkerRec *m = curLines();
  *width = -1e99;
  *inner = 0;
  for (int32_t j = 0; j <= m->dividingLineCount; j++) {
    double lo, hi;
    uint8_t in;
    gapBand(j, Wl, 0.0, &lo, &hi, &in);
    // The strict comparison keeps the lowest of several equally wide gaps.
    if (hi - lo > *width) {
      *width = hi - lo;
      *inner = in;
    }
  }
}

uint8_t bandTouchesLine(int32_t j, int32_t lower, int32_t upper, int32_t *side) {
  NestMarkerRec *m = curLines();
  const int32_t L = m->dividingLineCount;
  auto touches = [&](int32_t k) {
    if (k < 0 || k >= L) return false;
    const double half = m->lineWidth[k] / 2.0, pos = m->linePosition[k];
    // Contact at the very edge does not count: a band from 0 to 49 misses a line of width 2 at 50,
    // since 50 is not below 49 + 1.
    return lower - half < pos && pos < upper + half;
  };
  // *side is not set on this path, so it may be read only after a result of 1.
  if (L < 1) return 0;
  if (j == 0) {
    *side = 1;
    return touches(0);
  }
  if (j == L) {
    *side = 0;
    return touches(L - 1);
  }
  // If both lines of an inner gap touch the band, the lower one is reported. zoneWithLines then
  // still limits the upper end by taking the smaller of zone and gap.
  if (touches(j - 1)) {
    *side = 0;
    return 1;
  }
  *side = 1;
  return touches(j);
}

uint8_t intersectBands(const double a[2], const double b[2], double out[2]) {
  const double lo = std::max(a[0], b[0]), hi = std::min(a[1], b[1]);
  // Bands that only meet, such as 0 to 10 and 10 to 20, have no overlap, and out keeps its old
  // contents.
  if (hi - lo <= 0.0) return 0;
  out[0] = lo;
  out[1] = hi;
  return 1;
}

// Sees only entries already filled in, so the order in which groups are built affects the answer.
// Band entries count as well as points, because only the type is compared.
uint8_t groupHasFixedMember(int32_t polygon, const NestRequest *req) {
  if (!req || !req->constraints) return 0;
  for (int32_t k = 0; k < req->constraintCount; k++) {
    if (req->constraints[k].type != SIMULT_ROTATION) continue;
    const SimultRotationData *d = (const SimultRotationData *)req->constraints[k].data;
    bool member = false;
    for (int32_t c = 0; c < d->count; c++) member = member || d->polygons[c] == polygon;
    if (!member) continue;
    for (int32_t c = 0; c < d->count; c++)
      for (int32_t f = 0; f < req->constraintCount; f++)
        if (req->constraints[f].type == FIXED_POSITION &&
            ((const FixedPositionData *)req->constraints[f].data)->polygon == d->polygons[c])
          return 1;
  }
  return 0;
}

void polygonYRange(const NestRequest *req, int32_t polygon, double *ymin, double *ymax) {
  *ymin = 1e99;
  *ymax = -1e99;
  // For a polygon that cannot be read the range stays inverted (1e99, -1e99), and an extent
  // computed from it is negative.
  if (!req || polygon < 0 || polygon >= req->polyCount || !req->polygonPoints[polygon]) return;
  const double *p = req->polygonPoints[polygon];
  for (int32_t v = 0; v < req->vertexCounts[polygon]; v++) {
    *ymin = std::min(*ymin, p[2 * v + 1]);
    *ymax = std::max(*ymax, p[2 * v + 1]);
  }
}

/* ---- Kept pieces ---- */

int32_t countKeptPieces(const NestBuild &b) {
  int32_t n = 0;
  for (int32_t i = 0; i < b.req->polyCount; i++)
    if (polygonKept(b, i)) n++;
  // On folded fabric each kept piece reserves a second entry for its fold partner. Pieces without
  // a usable partner leave theirs unfilled.
  return b.fold ? 2 * n : n;
}

int buildKeptPieces(NestBuild &b, int32_t start, int32_t count) {
  NestRequest *req = b.req;
  int32_t k = start;
  for (int32_t i = 0; i < req->polyCount && k < start + count; i++) {
    if (!polygonKept(b, i)) continue;
    PatInstance **p = polygonPiece(b, i);
    const int32_t o = (*p)->orientation;
    if (o == kOrientFoldSecond || o == kOrientFoldSecondX) {
      /* A folded piece is nested whole. */
      if (!relayKept(req, p, o == kOrientFoldSecond ? kOrientNormal : kOrientMirrorX, i))
        return 0;
      (*(*p)->entry)->remaining--;
    }
    // Read only after the piece may have been laid again above, since the fixed point has to be
    // the first vertex of the outline that is nested.
    const DPoint *first = polyPoints((*(*p)->outline)->main);
    const double x = ((*p)->position.x + first[0].x) / kNestCoordFactor;
    const double y = ((*p)->position.y + first[0].y) / kNestCoordFactor;
    if (!addFixedPoint(k++, i, x, y, req)) return 0;
    // A full turn changes nothing, so the polygon keeps the orientation its fixed point was
    // computed for.
    req->rotAngles[i] = 360.0;
    if (!b.fold || k >= start + count) continue;
    uint8_t isLeft = 0;
    const int32_t j = findFoldPartner(i, req, &isLeft);
    if (j < 0 || (isLeft && !(*(*p)->entry)->partner)) continue;
    PatInstance **q = polygonPiece(b, j);
    /* A new member of a pair whose second entry is turned to be cut as its partner's mirror:
       laid by the kept piece's code it would not be that piece's mirror, so it is turned onto
       the mirror (and laid so again with the solution, kind 5) and fixed where the mirror lies
       across the fold, its box on the kept piece's mirrored box. */
    double c, s, fx = x, fy = req->surfaceWidth - y - 0.00001;
    // c and s hold a usable turn only when this is true. Without it the partner is fixed at the
    // kept point mirrored across the width: y 30 on a width of 150 gives 119.99999.
    const bool turned = q && ((*q)->flipParity & kNestMade) && foldMirrorTurnOntoKept((*q)->entry, p, &c, &s);
    if (turned) {
      // The partner goes back to the normal orientation first, because the turn is applied to
      // whatever outline the instance has at that moment. The box and the polygon follow the turn,
      // as the extents below are read from the rebuilt polygon.
      if ((*q)->orientation != kOrientNormal && !SetpatINstancePolyData(q, kOrientNormal, nullptr)) return 0;
      if (!rotatePatInstance(q, c, s)) return 0;
      updatePatInstanceBox(q);
      if (!replacePiecePolygon(req, q, j)) return 0;
      if (b.m->nestPieceKinds && j < b.m->nestPieceRoom) b.m->nestPieceKinds[j] = 5;
      double pLow, pHigh, qLow, qHigh;
      polygonYRange(req, i, &pLow, &pHigh);
      polygonYRange(req, j, &qLow, &qHigh);
      const double *P = req->polygonPoints[i], *Q = req->polygonPoints[j];
      double pLeft = P[0], qLeft = Q[0];
      for (int32_t v = 1; v < req->vertexCounts[i]; v++) pLeft = std::min(pLeft, P[2 * v]);
      for (int32_t v = 1; v < req->vertexCounts[j]; v++) qLeft = std::min(qLeft, Q[2 * v]);
      /* The kept polygon lies with its first point at (x, y). */
      fx = x - P[0] + pLeft - qLeft + Q[0];
      // The lower edge of the kept piece becomes the upper edge of its mirror. With width 150, y
      // 30, P[1] 5 and pLow 0 the kept edge is at 25 and the mirrored one at 125; qHigh 20 and
      // Q[1] 8 then put the first vertex at 113, less the small slack.
      fy = req->surfaceWidth - (y - P[1] + pLow) - qHigh + Q[1] - 0.00001;
    }
    if (!addFixedPoint(k++, j, fx, fy, req)) return 0;
    req->rotAngles[j] = 360.0;
    if (!q || turned) continue;
    // An entry with a partner takes the kept piece's own code; without one the same entry is cut
    // again and needs the mirrored code. It is laid again only if the code changes.
    const int32_t code = (*(*q)->entry)->partner ? (*p)->orientation : mirroredCode((*p)->orientation);
    if (code != (*q)->orientation && !relayKept(req, q, code, j)) return 0;
    (*q)->flipParity &= (uint8_t)~kNestKept;
  }
  return 1;
}

/* ---- Keep-out band ---- */

int32_t countKeepOutBand(const NestBuild &b) {
  if (b.fold || b.m->keepOutWidth <= 0.0001) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < b.req->polyCount; i++)
    if (polygonPiece(b, i) && !polygonOnFold(b, i)) n++;
  return 2 * n;
}

int buildKeepOutBand(NestBuild &b, int32_t start, int32_t count) {
  // Centre 750 and width 40 become 75 and a half width of 2. On a width of 150 that leaves the
  // bands 0 to 73 and 77 to 150.
  const double c = b.m->keepOutCentre / 10.0, h = b.m->keepOutWidth / 10.0 / 2.0;
  BandSink sink{b.req, start, start + count};
  for (int32_t i = 0; i < b.req->polyCount; i++) {
    if (!polygonPiece(b, i) || polygonOnFold(b, i)) continue;
    // The two bands do not overlap, so they are alternatives: the polygon lies wholly below the
    // keep-out strip or wholly above it.
    sink.band(i, 0.0, c - h);
    sink.band(i, c + h, b.req->surfaceWidth);
  }
  return sink.failed ? 0 : 1;
}

/* ---- Stripe links ---- */

namespace {

// Counting and building both ask this routine, which keeps the reserved entries equal to the
// filled ones.
const MatchLinkRec *stripeLinkOf(const NestBuild &b, int32_t i) {
  PatInstance **p = polygonPiece(b, i);
  if (!p || polygonKept(b, i)) return nullptr;
  if (b.fold && ((*p)->flipParity & kParityTopBottom)) return nullptr;
  return findStripeLink((*p)->outline);
}

}  // namespace

int32_t countStripeLinks(const NestBuild &b) {
  if (!b.m->stripeLinks) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < b.req->polyCount; i++)
    if (stripeLinkOf(b, i)) n++;
  return n;
}

int buildStripeLinks(NestBuild &b, int32_t start, int32_t count) {
  NestRequest *req = b.req;
  int32_t k = start;
  const double Wl = surfaceHalf(b);
  for (int32_t i = 0; i < req->polyCount && k < start + count; i++) {
    const MatchLinkRec *s = stripeLinkOf(b, i);
    if (!s) continue;
    const int32_t side = s->modeY;
    const double d = s->point.y / kNestCoordFactor, t = s->offsetY / kNestCoordFactor;
    // The third entry, for the half turn, exists only if the polygon may turn by 180 degrees and
    // nothing in its rotation group is already fixed.
    const int32_t n = req->rotAngles[i] == 180.0 && !groupHasFixedMember(i, req) ? 3 : 2;
    double a, top;
    polygonYRange(req, i, &a, &top);
    const double h = top - a;
    FixedStripeData *f = (FixedStripeData *)NewPtrClear((Size)sizeof(FixedStripeData));
    if (allocFailed(f)) return 0;
    // The record is attached before its arrays are allocated, so after a failure further down the
    // request still holds it, with nil for the arrays that are missing.
    req->constraints[k].type = FIXED_STRIPE_FLIP_ROT_DEP;
    req->constraints[k].data = f;
    k++;
    f->polygon = i;
    f->count = n;
    f->ymin = (double *)NewPtrClear((Size)n * (Size)sizeof(double));
    f->ymax = (double *)NewPtrClear((Size)n * (Size)sizeof(double));
    f->flip = (int32_t *)NewPtrClear((Size)n * (Size)sizeof(int32_t));
    f->angle = (double *)NewPtrClear((Size)n * (Size)sizeof(double));
    if (allocFailed(f->ymin) || allocFailed(f->ymax) || allocFailed(f->flip) ||
        allocFailed(f->angle))
      return 0;
    if (side == kMatchSideNear) {
      // Puts the stripe point at distance t from the lower edge. A polygon from 10 to 30 with its
      // point at 15 and t 40 gets y0 35, so the point lies at 40. For the half turn on Wl 150 the
      // range is mirrored to about 95 to 115.
      const double y0 = t - d + a;
      for (int32_t e = 0; e < 2; e++) f->ymin[e] = y0, f->ymax[e] = y0 + h + 0.0001;
      if (n == 3) f->ymin[2] = Wl - y0 - h - 0.0001, f->ymax[2] = Wl - y0;
    } else {
      // Here t counts from the upper edge. The same polygon gets its top at 150 - 40 + 15 = 125,
      // which puts the point at 110.
      const double y1 = (Wl - t) + (h - (d - a));
      for (int32_t e = 0; e < 2; e++) f->ymin[e] = y1 - h - 0.0001, f->ymax[e] = y1;
      if (n == 3) f->ymin[2] = Wl - y1, f->ymax[2] = Wl - y1 + h + 0.0001;
    }
    f->angle[0] = 0.0;
    f->angle[1] = 360.0;
    if (n == 3) f->angle[2] = 180.0;
  }
  return 1;
}

/* ---- Zones ---- */

int32_t countZones(const NestBuild &b) {
  const int32_t N = b.m->sectionDefCount, L = b.m->dividingLineCount;
  if (N < 1) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < b.req->polyCount; i++) {
    PatInstance **p = polygonPiece(b, i);
    if (!p) continue;
    /* Every run of zones may give a band per gap, and the lines alone one per gap. */
    const int32_t runs = (N + 1) / 2 + 1;
    // An upper bound: with 5 zones at most 3 separate runs exist, and one is added. For 2 lines
    // this gives 4 * 4 + 3 = 19 entries per piece.
    n += runs * (L + 2) + (L + 1);
  }
  return n;
}

int buildZones(NestBuild &b, int32_t start, int32_t count) {
  NestRequest *req = b.req;
  const int32_t N = b.m->sectionDefCount, L = b.m->dividingLineCount;
  const double Wl = surfaceHalf(b);
  BandSink sink{req, start, start + count};
  for (int32_t i = 0; i < req->polyCount && !sink.failed; i++) {
    if (!eligibleForBands(b, i)) continue;
    PatInstance **p = polygonPiece(b, i);
    int32_t piece;
    NestGarmentRec *g = tablesOf(p, &piece);
    if (!g) continue;
    const int32_t size = (*(*p)->entry)->sizeIndex;
    const uint32_t assigned = size >= 0 && size < kMrkMaxSizes ? g->sizeZones[size] : 0;
    const double allowance = g->pieceLineAllowance[piece];
    double ylo, yhi;
    polygonYRange(req, i, &ylo, &yhi);
    const double extent = yhi - ylo;
    // Zones do not restrict this piece, which leaves only the dividing lines to observe.
    if (allowedEverywhere(g, piece, N)) {
      if (L > 0 && allowance >= 0) dividingLinesOnly(sink, i, Wl, extent, allowance);
      continue;
    }
    // With no zone assigned to the size and no lines, the piece stays free, whatever its own mask
    // holds.
    if (!assigned && L < 1) continue;
    const double h = extent + 0.2;
    auto emit = [&](int32_t f, int32_t l) {
      double lower, upper;
      zoneBand(f, l, N, Wl, h, &lower, &upper);
      if (L > 0 && allowance >= 0) {
        zoneWithLines(sink, i, Wl, lower, upper, h, extent, allowance);
      } else if (!(fabs(lower) < 0.0001 && fabs(upper - Wl) < 0.0001)) {
        sink.band(i, lower, upper);
      }
    };
    bool made = false;
    // Neighbouring allowed zones are joined into one run, so that a piece may lie across the
    // boundary between them. Zones 1, 2 and 4 allowed give the runs 1 to 2 and 4 to 4.
    for (int32_t z = 1; z <= N;) {
      const auto allowed = [&](int32_t k) {
        return (assigned & (1u << k)) || (g->pieceSectionMask[piece] & (1u << k));
      };
      if (!allowed(z)) {
        z++;
        continue;
      }
      int32_t l = z;
      while (l + 1 <= N && allowed(l + 1)) l++;
      emit(z, l);
      made = true;
      z = l + 1;
    }
    // No zone is allowed and none assigned: the piece may use the whole width, but still has to
    // respect the lines.
    if (!made && !assigned && L > 0) emit(1, N);
  }
  return sink.failed ? 0 : 1;
}

/* ---- Dividing lines without zones ---- */

int32_t countDividingLines(const NestBuild &b) {
  const int32_t L = b.m->dividingLineCount;
  // As soon as zones are defined, buildZones handles the lines too; counting them here as well
  // would restrict the pieces twice.
  if (b.m->sectionDefCount >= 1 || L < 1) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < b.req->polyCount; i++) {
    PatInstance **p = polygonPiece(b, i);
    // One entry per gap is enough, because the widened second pass of dividingLinesOnly runs only
    // if the first added nothing.
    if (p && lineAllowance(p) >= 0) n += L + 1;
  }
  return n;
}

int buildDividingLines(NestBuild &b, int32_t start, int32_t count) {
  NestRequest *req = b.req;
  const double Wl = surfaceHalf(b);
  BandSink sink{req, start, start + count};
  for (int32_t i = 0; i < req->polyCount && !sink.failed; i++) {
    if (!eligibleForBands(b, i)) continue;
    const double a = lineAllowance(polygonPiece(b, i));
    if (a < 0) continue;
    double ylo, yhi;
    polygonYRange(req, i, &ylo, &yhi);
    dividingLinesOnly(sink, i, Wl, yhi - ylo, a);
  }
  return sink.failed ? 0 : 1;
}
