/*
 * nestpolygons.cpp: the request's polygons and their placed pieces (nestpolygons.h).
 */
#include "marker/nesting/nestpolygons.h"

#include <math.h>
#include <string.h>

#include "marker/app/commands/mrkselect.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/nesting/nestheld.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

/* A block of the piece's outline points in engine units, or nil. */
double *enginePoints(PatInstance **piece, int32_t *count) {
  // This first call settles the point count and whether there is an outline at all; the pointer
  // itself is fetched again below. The caller owns the returned block.
  const DPoint *pts = nestOutlinePoints(piece, count);
  if (!pts) return nullptr;
  const int32_t n = *count;
  double *block = (double *)NewPtr((Size)(2 * n) * (Size)sizeof(double));
  if (allocFailed(block)) return nullptr;
  pts = nestOutlinePoints(piece, count);  /* the allocation may have moved the outline's block */
  for (int32_t k = 0; k < n; k++) {
    block[2 * k] = pts[k].x / kNestCoordFactor;
    block[2 * k + 1] = pts[k].y / kNestCoordFactor;
  }
  return block;
}

// Whole degrees are compared exactly and 0 is not in the set, so callers that force every other
// angle to 180 turn a 0 into 180 as well.
bool isHalfOrFullTurn(int32_t a) { return a == 180 || a == -180 || a == 360 || a == -360; }

// The walk ends at nil or on coming back to p, so it handles an open chain and a ring. p's own
// garment is not tested here; findReusableInstance tests it through the entry.
bool groupedWithFlagged(PatInstance **p) {
  for (PatInstance **q = (*p)->groupNext; q && q != p; q = (*q)->groupNext)
    if (isFlaggedGarment((*(*q)->entry)->garment)) return true;
  return false;
}

void moveToOrigin(PatInstance **p) {
  movePatInstance(p, -(*p)->position.x, -(*p)->position.y);
}

template <typename T>
T *clearedArray(int32_t n) {
  // The zeroing matters for the polygon table: replacePiecePolygon and addPiecePolygons dispose
  // any non-nil pointer found in a slot, so an unused slot must read as nil.
  T *a = (T *)NewPtrClear((Size)n * (Size)sizeof(T));
  return allocFailed(a) ? nullptr : a;
}

}  // namespace

void countNestSelected(MrkDoc **doc) {
  MrkPatDoc **hdr = (*doc)->patDoc;
  if (!hdr || !(*hdr)->state) return;
  MrkStateRec **st = (*hdr)->state;
  (*st)->selectedPieces++;
  setSelectionKind((*st)->selectedPieces, (*st)->selectedGuides);
}


double nestRotationArgument(MPieceRec **entry, MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  double a = entryRotation(entry);
  // Truncated to whole degrees for the half-turn test only. With axis factors 1.0 and 1.02 a table
  // value of 90 makes a 180, while 360 stays 360.
  const int32_t table = entryRotation(entry);
  /* Unequal axis factors allow only half turns; the garment's table stays as it is. */
  if (fabs(m->axisFactorX - m->axisFactorY) >= 0.0001 && !isHalfOrFullTurn(table)) a = 180;
  const bool flagged = isFlaggedGarment((*entry)->garment);
  if (m->rotationMode == 1) {
    // Mode 1 merges 0, 180 and 360 into the one argument 360; another angle, such as 90, passes
    // through unchanged.
    if (fabs(a) < 0.0001 || fabs(a - 180) < 0.0001 || fabs(a - 360) < 0.0001) return 360.0;
    return a;
  }
  if (m->rotationMode == 0 || !flagged) {
    if (nestFolded(doc) && !isHalfOrFullTurn((int32_t)a)) a = 180;
    return a;
  }
  // Reached only for a flagged garment in a mode other than 0 and 1. With nestTurnWithAnchor set,
  // the held anchor alone decides the result and the table's angle is dropped.
  if (!m->nestTurnWithAnchor) return a;
  return heldAnchorTurned(entry) ? -180.0 : 360.0;
}

PatInstance **findReusableInstance(MPieceRec **entry) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !entry) return nullptr;
  NestMarkerRec *m = nestMarkerRec(doc);
  const bool fold = nestFolded(doc);
  PatInstance **first = nullptr;
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &cur); p;
       p = getNextPatInstance(&cur)) {
    if ((*p)->entry != entry || ((*p)->flags & kInstHidden)) continue;
    if (!m->nestKeepGroups && (isFlaggedGarment((*entry)->garment) || groupedWithFlagged(p)))
      continue;
    // A piece already bound to a polygon carries one of these marks. Skipping it is what lets
    // buildNestPolygons call this once per copy and get a different piece each time.
    if ((*p)->flipParity & (kNestKept | kNestMade)) continue;
    if (!fold) return p;
    // On folded fabric a piece in a fold-second orientation wins over earlier ones in left order;
    // the first other candidate is returned only when no such piece turns up.
    if ((*p)->orientation == kOrientFoldSecond || (*p)->orientation == kOrientFoldSecondX)
      return p;
    if (!first) first = p;
  }
  return first;
}

int32_t countKeptInstances(MPieceRec **entry, uint8_t foldedOnly) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !entry) return 0;
  int32_t n = 0;
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &cur); p;
       p = getNextPatInstance(&cur)) {
    if ((*p)->entry != entry || ((*p)->flags & kInstHidden) || !((*p)->flipParity & kNestKept))
      continue;
    if (foldedOnly && (*p)->orientation != kOrientFoldSecond &&
        (*p)->orientation != kOrientFoldSecondX)
      continue;
    n++;
  }
  return n;
}

int addPiecePolygons(NestRequest *req, PatInstance **piece, int32_t n, int32_t at) {
  // The whole range must fit before anything is written: with polyCount 5 and at 3, n may be at
  // most 2.
  if (!req || n < 1 || at < 0 || at + n > req->polyCount) return 0;
  if (!replacePiecePolygon(req, piece, at)) return 0;
  const int32_t count = req->vertexCounts[at];
  for (int32_t k = 1; k < n; k++) {
    // Each slot needs a block of its own, because slots are disposed and replaced singly. A failed
    // allocation returns 0 with the earlier slots already filled.
    double *copy = (double *)NewPtr((Size)(2 * count) * (Size)sizeof(double));
    if (allocFailed(copy)) return 0;
    memcpy(copy, req->polygonPoints[at], (size_t)(2 * count) * sizeof(double));
    if (req->polygonPoints[at + k]) DisposePtr((Ptr)req->polygonPoints[at + k]);
    req->polygonPoints[at + k] = copy;
    req->vertexCounts[at + k] = count;
  }
  return 1;
}

int replacePiecePolygon(NestRequest *req, PatInstance **piece, int32_t i) {
  if (!req || i < 0 || i >= req->polyCount) return 0;
  int32_t count = 0;
  double *pts = enginePoints(piece, &count);
  if (!pts) return 0;
  if (req->polygonPoints[i]) DisposePtr((Ptr)req->polygonPoints[i]);
  req->polygonPoints[i] = pts;
  req->vertexCounts[i] = count;
  return 1;
}

// startNestJob calls this before it builds the request; marks left by an earlier run would make
// findReusableInstance pass over those pieces.
void clearNestMarks(MrkDoc **doc) {
  if (!doc) return;
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &cur); p;
       p = getNextPatInstance(&cur))
    (*p)->flipParity &= (uint8_t)~(kNestKept | kNestMade);
}

namespace {
/* The turn that takes a grain (a[0] to a[1]) onto the mirror across the length (y negated) of
   another (b[0] to b[1]); 0 when either has no length or no turn is needed. */
int turnOntoMirroredGrain(const DPoint *a, const DPoint *b, double *cosA, double *sinA) {
  const double ax = a[1].x - a[0].x, ay = a[1].y - a[0].y;
  const double bx = b[1].x - b[0].x, by = -(b[1].y - b[0].y);
  const double la = hypot(ax, ay), lb = hypot(bx, by);
  if (la < 1e-9 || lb < 1e-9) return 0;
  // c and s are the cosine and sine of the angle from a to the mirrored b. For a = (1, 0) and b =
  // (0, 1) the mirror is (0, -1), giving c = 0 and s = -1, a turn of -90 degrees.
  const double c = (ax * bx + ay * by) / (la * lb), s = (ax * by - ay * bx) / (la * lb);
  // The sign of c matters: grains pointing opposite ways also have s near 0, but c is then -1 and
  // a half turn is needed.
  if (fabs(s) < 1e-6 && c > 0) return 0;
  const double r = hypot(c, s);
  *cosA = c / r;
  *sinA = s / r;
  return 1;
}
}  // namespace

int foldMirrorTurn(MPieceRec **entry, double *cosA, double *sinA) {
  *cosA = 1;
  *sinA = 0;
  MPieceRec **first = entry ? (*entry)->partner : nullptr;
  // The links must be mutual and the partner must stand directly before the entry, so the first
  // member of a pair gets 0 and the nil turn.
  if (!first || (*first)->next != entry || (*first)->partner != entry) return 0;
  PieceOutlineRec **own = (*entry)->outline, **other = (*first)->outline;
  if (!outlineHoldsData(own) || !outlineHoldsData(other)) return 0;
  /* Two mirrors of one outline with the same grain direction are equal. */
  return turnOntoMirroredGrain((*own)->grain, (*other)->grain, cosA, sinA);
}

int foldMirrorTurnOntoKept(MPieceRec **entry, PatInstance **kept, double *cosA, double *sinA) {
  *cosA = 1;
  *sinA = 0;
  if (!entry || !kept || (*kept)->entry != (*entry)->partner || !isTurnedFoldPair(entry)) return 0;
  // The kept piece's own outline is used, not its entry's, so the turn follows the way that piece
  // now lies.
  PieceOutlineRec **own = (*entry)->outline, **other = (*kept)->outline;
  if (!outlineHoldsData(own) || !outlineHoldsData(other)) return 0;
  /* The mirror of a kept piece laid flipped has the entry's own sense of turning against the
     partner's: no turn lays the entry on it. */
  auto sense = [](PieceOutlineRec **o) {
    // The shoelace sum gives twice the signed area, and its sign is the direction in which the
    // outline runs: a counterclockwise unit square gives 2. The last step reads q[count], so the
    // points must include the closing one. Without a polygon the result is 0.
    const PiecePolyRec *poly = (*o)->main;
    const DPoint *q = poly ? polyPoints(poly) : nullptr;
    double twice = 0;
    for (int32_t k = 0; q && k < poly->count; k++) twice += q[k].x * q[k + 1].y - q[k + 1].x * q[k].y;
    return twice;
  };
  PieceOutlineRec **partnerOwn = (*(*entry)->partner)->outline;
  // Only a positive product means the same direction. A zero area on either side also ends here,
  // with the nil turn.
  if (outlineHoldsData(partnerOwn) && sense(other) * sense(partnerOwn) <= 0) return 0;
  return turnOntoMirroredGrain((*own)->grain, (*other)->grain, cosA, sinA);
}

int isTurnedFoldPair(MPieceRec **entry) {
  MPieceRec **partner = entry ? (*entry)->partner : nullptr;
  if (!partner || (*partner)->partner != entry) return 0;
  // Either member may be passed in; this picks the one that follows the other in the list, since
  // foldMirrorTurn accepts only that one. Partners that are not neighbours give nil and the result
  // 0.
  MPieceRec **second = (*partner)->next == entry ? entry : (*entry)->next == partner ? partner : nullptr;
  double c, s;
  return second && foldMirrorTurn(second, &c, &s);
}

int32_t foldMatePolygon(MrkDoc **doc, int32_t i) {
  NestMarkerRec *m = doc ? nestMarkerRec(doc) : nullptr;
  if (!m || !m->nestPieceInsts || i < 0 || i >= m->nestPieceCount || !m->nestPieceInsts[i]) return -1;
  const int32_t n = m->nestPieceCount;
  auto entryAt = [&](int32_t k) { return m->nestPieceInsts[k] ? (*m->nestPieceInsts[k])->entry : nullptr; };
  MPieceRec **e = entryAt(i), **partner = (*e)->partner;
  if (!partner) return -1;
  /* Each entry's polygons stand together, in entry order; a pair's polygons are matched copy
     for copy, as the fold pairs are made. */
  int32_t start = i;
  while (start > 0 && entryAt(start - 1) == e) start--;
  int32_t end = i + 1;
  while (end < n && entryAt(end) == e) end++;
  if ((*e)->next == partner) {
    // The step is the length of the entry's own run. With the entry at 4 to 6 and its partner from
    // 7, polygon 5 gives 5 + 3 = 8; the test below yields -1 if the partner has too few copies.
    const int32_t j = i + (end - start);
    return j < n && entryAt(j) == partner ? j : -1;
  }
  if ((*partner)->next == e) {
    int32_t before = start;
    while (before > 0 && entryAt(before - 1) == partner) before--;
    // The way back: for polygon 8 in a run starting at 7, with the partner's run starting at 4,
    // this gives 4 + (8 - 7) = 5.
    const int32_t j = before + (i - start);
    return j < start && entryAt(j) == partner ? j : -1;
  }
  return -1;
}

int buildNestPolygons(NestRequest *req) {
  MrkDoc **doc = req ? req->marker : gCurMarker;
  if (!doc) return 0;
  NestMarkerRec *m = nestMarkerRec(doc);
  const bool fold = nestFolded(doc);
  int32_t n = 0;
  for (MPieceRec **e = firstNestEntry(doc); e; e = (*e)->next)
    if (isInCurrentSection(e, doc) && entryNestCount(e) > 0) n += entryNestCount(e);

  /* The placed pieces and kinds of the run: renewed with every request, and in counting mode
     for a section after the first, each sized for this section's polygons. */
  const bool renew = req || !m->nestPieceInsts || m->sectionIndex > 1 || m->nestPieceRoom < n;
  if (req) {
    if (n < 1) return 0;
    req->polyCount = n;
    req->polygonPoints = clearedArray<double *>(n);
    req->vertexCounts = clearedArray<int32_t>(n);
    req->rotAngles = clearedArray<double>(n);
    req->flips = clearedArray<int32_t>(n);
    req->rotTolerances = clearedArray<double>(n);
    req->placeGroups = clearedArray<int32_t>(n);
    if (!req->polygonPoints || !req->vertexCounts || !req->rotAngles || !req->flips ||
        !req->rotTolerances || !req->placeGroups) {
      // Without the pointer array the count must not promise any slots. The other arrays stay with
      // the request.
      if (!req->polygonPoints) req->polyCount = 0;
      return 0;
    }
  }
  if (renew) {
    freeNestPieceArrays(m);
    if (n > 0) {
      m->nestPieceInsts = clearedArray<PatInstance **>(n);
      m->nestPieceKinds = clearedArray<int32_t>(n);
      if (!m->nestPieceInsts || !m->nestPieceKinds) return 0;
    }
  }
  if (renew) m->nestPieceRoom = n;
  m->nestPieceCount = n;
  const bool writeKinds = req || m->sectionIndex > 1 || renew;

  int32_t i0 = 0;
  bool stopKeeping = false;
  for (MPieceRec **e = firstNestEntry(doc); e; e = (*e)->next) {
    // Only in modes 0 and 1, off the fold and with no placed pieces kept, do an entry's copies
    // share one outline. Otherwise copies may lie differently, and each needs its own polygon.
    const bool perCopy = !((m->rotationMode == 0 || m->rotationMode == 1) && !fold &&
                           !m->nestKeepPlaced);
    // Read before the loop, because remaining falls as pieces are made. A total of 5 with 3
    // remaining means 2 were placed, so only copies 0 and 1 may be kept.
    const int32_t placedBefore = (*e)->total - (*e)->remaining;
    MPieceRec **partner = (*e)->partner;
    int32_t keptOfPartner = 0;
    // Applies to the second entry of a pair. The partner's kept pieces were marked earlier in this
    // same walk, and as many leading copies here are made new instead of kept.
    if (fold && partner && (*e)->next != partner) keptOfPartner = countKeptInstances(partner, 0);
    const uint8_t paired = nestEntryRec(e)->paired;
    int32_t count = isInCurrentSection(e, doc) ? entryNestCount(e) : 0;
    if (count < 0) count = 0;
    if (count > n - i0) count = n - i0;  /* never past the arrays */
    PatInstance **p = nullptr;
    DPoint turn{1, 0};
    for (int32_t j = 0; j < count; j++) {
      const int32_t i = i0 + j;
      int32_t kind = 0;
      PatInstance **kept = nullptr;
      if (j < placedBefore && !stopKeeping && m->nestKeepPlaced && j >= keptOfPartner)
        kept = findReusableInstance(e);
      if (kept) {
        p = kept;
        kind = (*p)->orientation;
        (*p)->flags |= kInstSelected;
        (*p)->flipParity |= kNestKept;
        // A kept piece without a partner makes the next copy a new one: copy 0 kept, copy 1 made
        // and, being odd, flipped unless the entry is paired; copy 2 may then be kept again.
        if (fold && (*p)->orientation < kOrientFree && !partner) stopKeeping = true;
      } else {
        (*e)->remaining--;
        // On folded fabric a new piece uses up two: one of the partner's, or a second of the
        // entry's own, so a remaining count of 4 becomes 2.
        if (fold) {
          if (partner) (*partner)->remaining--;
          else (*e)->remaining--;
        }
        p = newPatInstance(e, 0, 0, kOrientNormal, 1, doc);
        if (!p) return 0;
        (*p)->flipParity |= kNestMade;
        if ((*p)->orientation == kOrientHalfTurn) kind = 1;
        if (fold && (j & 1) && !paired && !partner) {
          flipPatInstance(p, 0, 0);
          moveToOrigin(p);
          kind = kind == 1 ? 2 : 3;
        } else if (fold && paired && partner == (*e)->next) {
          // Flipped about both axes in turn and moved back to the origin after each flip; kind
          // keeps the value set from the orientation.
          flipPatInstance(p, 0, 0);
          moveToOrigin(p);
          flipPatInstance(p, 1, 0);
          moveToOrigin(p);
        } else if (fold && kind == 0 && foldMirrorTurn(e, &turn.x, &turn.y)) {
          if (!rotatePatInstance(p, turn.x, turn.y)) return 0;
          moveToOrigin(p);
          kind = 4;
        }
        (*p)->flipParity &= (uint8_t)~kNestKept;
        stopKeeping = false;
      }
      countNestSelected(doc);
      m->nestPieceInsts[i] = p;
      if (writeKinds) m->nestPieceKinds[i] = kind;
      if (req && perCopy && !addPiecePolygons(req, p, 1, i)) return 0;
    }
    // One outline serves all copies, taken from the last piece made. The count test also keeps a
    // nil p out when the entry contributes nothing.
    if (req && !perCopy && count > 0 && !addPiecePolygons(req, p, count, i0)) return 0;
    if (req) {
      const double rot = nestRotationArgument(e, doc);
      NestGarmentRec *g = nestGarmentRec((*e)->garment);
      const int32_t piece = (*e)->pieceIndex;
      // The piece index is checked before it reaches the garment's tables; an unknown piece gets
      // tolerance 0 and placement group 1.
      const bool known = g && piece >= 0 && piece < kMrkMaxPieces;
      for (int32_t j = 0; j < count; j++) {
        const int32_t i = i0 + j;
        req->rotAngles[i] = rot;
        req->flips[i] = 0;
        req->rotTolerances[i] = known ? g->pieceRotTolerance[piece] : 0;
        req->placeGroups[i] = known ? g->piecePlaceGroup[piece] : 1;
      }
    }
    i0 += count;
  }
  return 1;
}
