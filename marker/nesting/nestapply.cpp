/*
 * nestapply.cpp: applying a solution to the marker's placed pieces (nestapply.h).
 */
#include "marker/nesting/nestapply.h"

#include <math.h>

#include "geometry/lines.h"
#include "marker/app/edit/foldcmds.h"
#include "marker/model/bundles.h"
#include "marker/model/groupring.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placedlists.h"
#include "marker/model/versions.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestheld.h"
#include "marker/nesting/nestpolygons.h"
#include "marker/nesting/nestsections.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/hooktrace.h"

namespace {

// Puts a solved layout onto the placed pieces, one polygon at a time. Unplaced pieces are taken
// off, kept ones stay where they are, and the others go through placeNestPiece, which undoes
// earlier turns, repeats the turn or flip the polygon was built with and then applies the
// solution's turn and move. foldCheck follows each placement because it reads the piece's final
// top and bottom. Held members wait until after the loop, since they are laid from their anchors'
// new positions. Turns and shifts below kTol are not carried out.
constexpr double kTol = 0.0001;

int recordFold(PatInstance **, int) {
  traceHookDefault("gNestFoldPiece");
  return 0;
}

void moveTo(PatInstance **p, double x, double y) {
  movePatInstance(p, x - (*p)->position.x, y - (*p)->position.y);
}

DPoint boxCentre(PatInstance **p) {
  const double *b = (*(*p)->outline)->box;
  return DPoint{(*p)->position.x + (b[0] + b[2]) / 2, (*p)->position.y + (b[1] + b[3]) / 2};
}

DPoint firstOutlinePoint(PatInstance **p) {
  const DPoint v = polyPoints((*(*p)->outline)->main)[0];
  return DPoint{(*p)->position.x + v.x, (*p)->position.y + v.y};
}

// About 0 or 360 degrees counts as no turn: 359.99995 is dropped, 359.99 is carried out.
bool isTurn(double degrees) { return fabs(degrees) >= kTol && fabs(degrees - 360.0) >= kTol; }

/* Folded fabric: a piece across the fold line is folded, one on the mirrored half taken off. */
void foldCheck(PatInstance **p, MrkDoc **doc, double W, int32_t refMode) {
  if (!nestFolded(doc)) return;
  const double top = (*p)->top, bottom = (*p)->bottom;
  // The margin of 3 marker units leaves alone a piece that barely crosses the line. With W = 750,
  // a piece from 700 to 800 is folded, one from 700 to 752 stays as it is, and one starting at 748
  // is taken off.
  if (top < W - 3.0) {
    if (bottom > W + 3.0) gNestFoldPiece(p, kNestFoldAtLine);
    else if (refMode && top < -3.0 && bottom > 3.0) gNestFoldPiece(p, kNestFoldLowerEdge);
  } else {
    removePatInstance(p, doc, 1);
  }
}

/* The direction of a piece as its group turns measure it. */
DPoint groupDirection(PatInstance **a) {
  switch ((*a)->orientation) {
    case kOrientNormal: return DPoint{1, 0};
    case kOrientHalfTurn: return DPoint{-1, 0};
    case kOrientFree: return DPoint{(*a)->rotCos, (*a)->rotSin};
    default: return heldDirection(a);
  }
}

}  // namespace

int (*gNestFoldPiece)(PatInstance **piece, int mode) = recordFold;

int foldNestPiece(PatInstance **piece, int mode) {
  const int32_t how = mode == kNestFoldLowerEdge ? kFoldTop : mode == kNestFoldAtLine ? kFoldBottom : kFoldAuto;
  return foldPatInstance(piece, how, 0, 0);
}
uint8_t gNestBrowsingVersions = 0;

// Folded pieces stay folded; the X forms only go back to their plain fold code. The parity is
// cleared before the early return, so old flip bits never survive, and kNestKept goes with them: a
// piece that is to stay kept must not come here.
void resetNestOrientation(PatInstance **piece, MrkDoc **doc) {
  (*piece)->flipParity = 0;
  const int32_t o = (*piece)->orientation;
  if (o == kOrientNormal || o == kOrientFoldFirst || o == kOrientFoldSecond) return;
  const int32_t to = o == kOrientFoldFirstX ? kOrientFoldFirst
                     : o == kOrientFoldSecondX ? kOrientFoldSecond : kOrientNormal;
  // A free outline is counted in the document, so it leaves the count while the piece still has
  // it, before SetpatINstancePolyData changes the outline data.
  if (o == kOrientFree && (*piece)->outline && freeOutlineData((*piece)->outline) && doc)
    (*doc)->outlineCount--;
  SetpatINstancePolyData(piece, to, nullptr);
  (*piece)->rotCos = 1.0;
  (*piece)->rotSin = 0.0;
  updatePatInstanceBox(piece);
}

// The member must be in its plain orientation first, as layHeldMembers sees to, because the flips
// and the turn add to what is there. A copy with any code not handled here leaves the member as it
// is.
void orientLikeCopy(PatInstance **m, PatInstance **c) {
  const int32_t code = (*c)->orientation;
  if (code >= kOrientHalfTurn && code <= kOrientMirrorY) {
    SetpatINstancePolyData(m, code, nullptr);
    updatePatInstanceBox(m);
    return;
  }
  if (code != kOrientFree) return;
  double cosA = (*c)->rotCos, sinA = (*c)->rotSin;
  if ((*c)->flipParity & kParityTopBottom) flipPatInstance(m, 0, 0);
  if ((*c)->flipParity & kParityLeftRight) {
    flipPatInstance(m, 1, 0);
    // Changing both signs adds a half turn: 0.6, 0.8 becomes -0.6, -0.8.
    cosA = -cosA;
    sinA = -sinA;
  }
  rotatePatInstance(m, cosA, sinA);
  const DPoint cc = boxCentre(c), mc = boxCentre(m);
  const double dx = cc.x - mc.x, dy = cc.y - mc.y;
  if (fabs(dx) >= kTol || fabs(dy) >= kTol) movePatInstance(m, dx, dy);
}

void turnGroupWithAnchor(PatInstance **a, double cosA, double sinA) {
  const DPoint d = groupDirection(a);
  // The cosine and sine of the turn from the given direction to the anchor's present one; both
  // must have length 1. From 1, 0 to 0, 1 they come to 0 and 1, a quarter turn.
  const double c = d.x * cosA + d.y * sinA, s = d.y * cosA - d.x * sinA;
  // A half turn has s = 0 as well, so c must also be near 1 before the turn is dropped.
  if (fabs(s) < kTol && fabs(c - 1.0) < kTol) return;
  gPlacedHooks.rotateGroup(a, c, s);
}

PatInstance **findOtherGroupedPiece(MPieceRec **entry, PatInstance **piece, MrkDoc **doc) {
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &cur); p;
       p = getNextPatInstance(&cur))
    if ((*p)->entry == entry && p != piece && !((*p)->flags & kInstMarked) && (*p)->groupNext)
      return p;
  return nullptr;
}

/* Polygon i's piece laid as the engine laid the polygon. */
static void placeNestPiece(PatInstance **p, int32_t kind, MrkDoc **doc, double x, double y,
                           double rot, const DPoint *ref, int32_t refMode, PatInstance **mate) {
  const bool folded = nestFolded(doc);
  if ((*p)->flags & kInstHidden) restorePatInstance(p, doc);
  // Unfolding comes first because resetNestOrientation keeps the fold codes.
  if (folded && (*p)->orientation >= kOrientFoldFirst && (*p)->orientation <= kOrientFoldSecondX)
    gNestFoldPiece(p, kNestUnfold);
  moveTo(p, 0, 0);
  resetNestOrientation(p, doc);
  MPieceRec **e = (*p)->entry;
  NestEntryRec *ne = nestEntryRec(e);
  // Both flips together amount to a half turn. Only an entry whose partner directly follows it
  // gets them, and the moves bring the position back to 0, 0 after each flip.
  if (folded && ne && ne->paired && (*e)->partner && (*e)->partner == (*e)->next && !refMode) {
    flipPatInstance(p, 0, 0);
    moveTo(p, 0, 0);
    flipPatInstance(p, 1, 0);
    moveTo(p, 0, 0);
  }
  /* The kind the polygon was made in: a half turn (1), a half turn and a flip (2; the flip of
     the build is repeated too, else the piece would lie mirrored against its polygon), or a
     flip about axis 0 (3), or the turn onto the mirror of its partner (4). */
  if (kind == 1 || kind == 2) rotatePatInstance(p, -1.0, 0.0);
  if (kind == 2 || kind == 3) {
    flipPatInstance(p, 0, 0);
    moveTo(p, 0, 0);
  }
  double turnCos, turnSin;
  if (kind == 4 && foldMirrorTurn(e, &turnCos, &turnSin)) {
    rotatePatInstance(p, turnCos, turnSin);
    moveTo(p, 0, 0);
  }
  /* Or the turn onto the mirror of its partner's kept piece (5), which lies where it lay. */
  if (kind == 5 && foldMirrorTurnOntoKept(e, mate, &turnCos, &turnSin)) {
    rotatePatInstance(p, turnCos, turnSin);
    moveTo(p, 0, 0);
  }
  const double a = rot * M_PI / 180.0;
  if (!refMode) {
    // The solution turns about outline point 0, while the correction below reckons with a turn
    // about the box centre. With P0 at 0, 0, C at 10, 5 and a half turn, point 0 lands at 20, 10
    // and the shift of -20, -10 puts it back. Only the distance between the two points matters, so
    // both may be taken before the move.
    const DPoint P0 = firstOutlinePoint(p), C = boxCentre(p);
    movePatInstance(p, kNestCoordFactor * x, kNestCoordFactor * y);
    if (isTurn(rot)) {
      rotatePatInstance(p, cos(a), sin(a));
      double px, py;
      rotateDPtAbout(C, P0, cos(a), sin(a), &px, &py);
      movePatInstance(p, P0.x - px, P0.y - py);
    }
  } else {
    // Here point 0 is not brought back after the turn; the reference point is subtracted instead.
    // With x = 30 and a reference x of 10 the piece moves by 5 x 20 = 100.
    if (isTurn(rot)) rotatePatInstance(p, cos(a), sin(a));
    DPoint T{kNestCoordFactor * x, kNestCoordFactor * y};
    if (ref) {
      T.x -= kNestCoordFactor * ref->x;
      T.y -= kNestCoordFactor * ref->y;
    }
    movePatInstance(p, T.x, T.y);
  }
}

/* The held members laid beside their anchors again, their groups turned with the anchors. */
static void layHeldMembers(MrkDoc **doc, NestMarkerRec *m) {
  auto wanted = [&](const HeldMemberRec &r) {
    return r.copy && (gNestBrowsingVersions || isInCurrentSection(r.copy));
  };
  // All recreated members are laid before any group is turned, because the offsets and the copies'
  // orientations belong to the unturned group.
  for (int32_t k = 0; k < m->heldCount; k++) {
    const HeldMemberRec &r = m->heldMembers[k];
    if (!wanted(r) || !r.recreated) continue;
    PatInstance **a = findPlacedOfEntry(r.anchorEntry, doc);
    if (!a) continue;
    moveTo(r.recreated, 0, 0);
    resetNestOrientation(r.recreated, doc);
    orientLikeCopy(r.recreated, r.copy);
    movePatInstance(r.recreated, (*a)->position.x + r.offset.x, (*a)->position.y + r.offset.y);
  }
  PatInstance **previous = nullptr;
  for (int32_t k = 0; k < m->heldCount; k++) {
    const HeldMemberRec &r = m->heldMembers[k];
    if (!wanted(r)) continue;
    PatInstance **a = findPlacedOfEntry(r.anchorEntry, doc);
    if (!a) continue;
    PatInstance **loose = nullptr, **found = a;
    // An anchor outside a ring takes the place of another piece of its entry that is in one, so
    // that the group follows the piece just laid. If the exchange fails, the group turns with the
    // piece already in the ring.
    if (!(*a)->groupNext) {
      loose = a;
      found = findOtherGroupedPiece(r.anchorEntry, a, doc);
    }
    if (!found || found == previous) continue;
    previous = found;
    PatInstance **anchor = found;
    if (loose && replaceInGroupRing(found, loose)) anchor = loose;
    turnGroupWithAnchor(anchor, r.anchorDir.x, r.anchorDir.y);
  }
}

void applyNestSolution(MrkDoc **doc, const int32_t *placed, const double *x, const double *y,
                       const double *rot, const DPoint *refPoints, int32_t refMode) {
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!placed || !m || !m->nestPieceInsts) return;
  const double W = kNestCoordFactor * nestFabricWidth(doc);
  // Kept so that a caller who had already set busy finds it still set afterwards.
  const uint8_t busy = (*doc)->busy;
  (*doc)->busy = 1;
  for (int32_t i = 0; i < m->nestPieceCount && i < m->nestPieceRoom; i++) {
    PatInstance **p = m->nestPieceInsts[i];
    if (!p) continue;
    // Tested before placed[i], so a kept piece stays even when the solution leaves its polygon
    // out.
    if ((*p)->flipParity & kNestKept) {
      movePatInstance(p, 0, 0);
      countNestSelected(doc);
      foldCheck(p, doc, W, refMode);
      continue;
    }
    if (!placed[i]) {
      if (!((*p)->flags & kInstHidden)) removePatInstance(p, doc, 1);
      continue;
    }
    const int32_t kind = m->nestPieceKinds ? m->nestPieceKinds[i] : 0;
    const int32_t mate = kind == 5 ? foldMatePolygon(doc, i) : -1;
    placeNestPiece(p, kind, doc, x[i], y[i], rot[i], refPoints ? &refPoints[i] : nullptr, refMode,
                   mate >= 0 ? m->nestPieceInsts[mate] : nullptr);
    countNestSelected(doc);
    foldCheck(p, doc, W, refMode);
    // Comes after foldCheck, because folding can change the orientation the flags are set from.
    setPieceFlipFlags(p, (*p)->orientation);
  }
  if (m->heldCount > 0 && m->heldMembers) layHeldMembers(doc, m);
  // foldCheck may have taken pieces off, so the copy counts and bundles are renewed once all
  // pieces are laid.
  if (nestFolded(doc)) {
    resetAllGarmentCopyCounts(doc);
    reassignBundlesVisibleFirst(doc);
  }
  (*doc)->busy = busy;
}

