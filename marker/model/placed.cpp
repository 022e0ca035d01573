/*
 * placed.cpp: placed pieces (see placed.h).
 */
#include "marker/model/placed.h"

#include <math.h>

#include "geometry/lines.h"
#include "marker/model/bundles.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/outlinexform.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "marker/model/xformcontext.h"
#include "patmodel/grule.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

// Creates placed pieces and moves, turns, mirrors, hides and restores them. A placed piece has a
// position, an orientation code and an outline relative to that position. For fixed codes the
// outline belongs to the piece's entry, is built at first need and may be shared by several placed
// pieces; a freely turned piece has an outline of its own. New orientations go through
// SetpatINstancePolyData, which changes the piece only once the outline exists. The integer box
// follows from outline and position, so it must be refreshed after either changes. Removal and
// restoring mirror each other in stock, bundles and used area.
uint8_t gLiftOneWayForTurns = 0;
// This flag lifts the nap refusal both in flipIn and for the half turn in rotateIn, while the
// turns flag counts in rotateIn alone. It also makes flipSelected flip grouped pieces one by one.
uint8_t gLiftOneWayForFlips = 0;

namespace {

// One tolerance serves cosines and sines, areas and grain lengths alike, so a change here shifts
// all these tests.
constexpr double kTol = 0.0001;
constexpr double kUnitsPerCm = 5.0;

MrkParamRec *paramsOf(MrkDoc **doc) { return doc && (*doc)->params ? *(*doc)->params : nullptr; }

bool garmentSetAside(MPieceRec **e) {
  return e && (*e)->garment && ((*(*e)->garment)->flags & kGarmentSetAside);
}

/* The piece counts in the stock: not a linked piece that leaves the counting to its link. */
bool countsInStock(PatInstance **inst) { return !(*inst)->link || (*inst)->linkCounts; }

/* Lists a newly built outline; a record that cannot be listed is freed and nil given. */
PieceOutlineRec **listed(PieceOutlineRec **rec) {
  // Takes over rec: after a nil result the caller must not use or free it. Without a current
  // marker nothing can be listed, so the record is freed then too.
  if (!rec) return nullptr;
  if (gCurMarker && addPieceOutline(rec, gCurMarker)) return rec;
  freeOutlineData(rec);
  DisposeHandle((Handle)rec);
  return nullptr;
}

/* Frees a listed outline's data, counting it out of the current marker. */
void dropListedOutline(PieceOutlineRec **rec) {
  // Only the data goes, not the record's handle. The count drops only when freeOutlineData reports
  // success.
  if (freeOutlineData(rec) && gCurMarker) (*gCurMarker)->outlineCount--;
}

bool partnerFollows(MPieceRec **e) { return (*e)->partner && (*e)->partner == (*e)->next; }

/* Fills the two fold slots from the source; false when the fold fails. */
bool foldInto(MPieceRec **e, PieceOutlineRec **src, int axis, int32_t code, int firstSlot,
              int secondSlot) {
  if (!src) return false;
  PieceOutlineRec **first = nullptr;
  // One fold yields both halves: the second as the result, the first through the pointer. Each is
  // listed separately, and the caller gets true only when both slots are filled.
  PieceOutlineRec **second = makeFoldedPoly(src, &first, axis, 0, code, partnerFollows(e), 0);
  if (!second) return false;
  orientSlot(e, firstSlot) = listed(first);
  orientSlot(e, secondSlot) = listed(second);
  return orientSlot(e, firstSlot) && orientSlot(e, secondSlot);
}

// Mirrors about the axis, then shifts in x by the source's own box width times moveSign (-1, 0 or
// 1). The source stays as it is; the copy is listed.
PieceOutlineRec **mirrorMoved(PieceOutlineRec **src, int axis, int moveSign) {
  if (!src) return nullptr;
  PieceOutlineRec **m = mirrorPieceOutline(src, axis);
  if (m && moveSign) translatePieceOutline(m, moveSign * ((*src)->box[2] - (*src)->box[0]), 0);
  return listed(m);
}

/* Makes the slot of the orientation when empty; false when it cannot be made. */
bool buildSlotFor(MPieceRec **e, int32_t o) {
  PieceOutlineRec **base = (*e)->outline;
  switch (o) {
    case 1:
      // Cosine -1 and sine 0 make the half turn. The slot numbers differ from the codes: code 1
      // uses slot 3 and code 3 uses slot 1.
      if (!orientSlot(e, 3)) orientSlot(e, 3) = listed(rotatePieceOutline(base, -1, 0));
      return orientSlot(e, 3) != nullptr;
    case 2:
      if (!orientSlot(e, 2)) orientSlot(e, 2) = listed(mirrorPieceOutline(base, 1));
      return orientSlot(e, 2) != nullptr;
    case 3:
      if (!orientSlot(e, 1)) orientSlot(e, 1) = listed(mirrorPieceOutline(base, 0));
      return orientSlot(e, 1) != nullptr;
    case 5:
    case 6:
      if (orientSlot(e, 4) && orientSlot(e, 5)) return true;
      return foldInto(e, base, 0, o, 4, 5);
    case 7:
    case 8: {
      const int slot = o == 7 ? 6 : 7, from = o == 7 ? 4 : 5;
      if (orientSlot(e, slot)) return true;
      // A half folded earlier for code 5 or 6 is mirrored left to right rather than folded anew:
      // slot 4 gives slot 6, slot 5 gives slot 7.
      if (orientSlot(e, from)) {
        orientSlot(e, slot) = mirrorMoved(orientSlot(e, from), 1, 0);
        return orientSlot(e, slot) != nullptr;
      }
      // With no half to mirror, the fold starts from the half-turned or the left-right mirrored
      // outline. One of them must already have been built, otherwise the call fails with a
      // message.
      PieceOutlineRec **src = orientSlot(e, 3) ? orientSlot(e, 3) : orientSlot(e, 2);
      if (!src) {
        internalMessageC("SetpatINstancePolyData Problem");
        return false;
      }
      return foldInto(e, src, 0, o, 6, 7);
    }
    case 9:
    case 10:
      if (orientSlot(e, 8) && orientSlot(e, 9) && orientSlot(e, 10) && orientSlot(e, 13))
        return true;
      // The argument order matters: the first half goes to slot 9, the second to slot 8.
      if (!orientSlot(e, 8) || !orientSlot(e, 9))
        if (!foldInto(e, base, 1, o, 9, 8)) return false;
      // The mirrored halves are shifted by one width in opposite directions. With halves 40 wide,
      // slot 13 is slot 9 mirrored and moved by 40, and slot 10 is slot 8 mirrored and moved by
      // -40.
      if (!orientSlot(e, 13)) orientSlot(e, 13) = mirrorMoved(orientSlot(e, 9), 1, 1);
      if (!orientSlot(e, 10)) orientSlot(e, 10) = mirrorMoved(orientSlot(e, 8), 1, -1);
      return orientSlot(e, 13) && orientSlot(e, 10);
    case 11:
    case 12:
      if (orientSlot(e, 11) && orientSlot(e, 12) && orientSlot(e, 14) && orientSlot(e, 15))
        return true;
      // When the halves of codes 9 and 10 exist, top-bottom mirroring gives the four slots: 8 to
      // 11, 9 to 14, 13 to 15 and 10 to 12. Slots already filled are kept.
      if (orientSlot(e, 8)) {
        const int to[4] = {11, 14, 15, 12}, from[4] = {8, 9, 13, 10};
        for (int k = 0; k < 4; k++)
          if (!orientSlot(e, to[k]) && orientSlot(e, from[k]))
            orientSlot(e, to[k]) = mirrorMoved(orientSlot(e, from[k]), 0, 0);
      } else {
        // Otherwise the half-turned outline is folded into slots 12 and 15, and their left-right
        // mirrors, shifted by a width, become slots 11 and 14.
        if (!orientSlot(e, 3)) orientSlot(e, 3) = listed(rotatePieceOutline(base, -1, 0));
        if (!foldInto(e, orientSlot(e, 3), 1, o, 12, 15)) return false;
        orientSlot(e, 11) = mirrorMoved(orientSlot(e, 12), 1, 1);
        orientSlot(e, 14) = mirrorMoved(orientSlot(e, 15), 1, -1);
      }
      return orientSlot(e, 11) && orientSlot(e, 12) && orientSlot(e, 14) && orientSlot(e, 15);
    default:
      return true;
  }
}

/* The used area the piece adds now. */
void addUsedArea(PatInstance **inst, MrkDoc **doc, double sign, int own) {
  // A set-aside piece never enters the used area, so its removal must not subtract anything
  // either.
  if ((*inst)->flags & kInstSetAside) return;
  MrkParamRec *prm = paramsOf(doc);
  if (prm) prm->usedArea += sign * patInstanceArea(inst, own);
}

uint8_t napModeOf(MrkDoc **doc) {
  const MrkParamRec *p = paramsOf(doc);
  return p ? p->napMode : 0;
}

void markMoved(PatInstance **inst, MrkDoc **doc) {
  (*inst)->flags |= kInstMoved;
  if (doc && (*doc)->options) (*(*doc)->options)->flags |= kMrkOptMoved;
}

/* Applies the orientation and its outline; mirrors keep the mirrored order for a piece that
   was in one of the four plain orientations. */
int applyOrientation(PatInstance **inst, int32_t oldOrientation, int32_t orientation,
                     PieceOutlineRec **own) {
  // The earlier busy state is put back rather than cleared, so that a caller which had already set
  // it keeps it.
  const uint8_t saved = outlineBuildBusy();
  if (oldOrientation < 4) setOutlineBuildBusy(1);
  const int ok = SetpatINstancePolyData(inst, orientation, own);
  setOutlineBuildBusy(saved);
  return ok;
}

// Result of a flip: the new orientation code, and the shift in box widths and heights of the
// outline before the flip.
struct FlipMove {
  int32_t to;
  int dx, dy; /* in widths and heights */
};

// Indexed by the old code. The entries come in pairs that undo each other: 5 becomes 6 and moves
// one height down the y axis, 6 becomes 5 and moves back.
const FlipMove kFlipTopBottom[13] = {{3, 0, 0}, {2, 0, 0},  {1, 0, 0},   {0, 0, 0}, {4, 0, 0},
                                     {6, 0, 1}, {5, 0, -1}, {8, 0, 1},   {7, 0, -1}, {11, 0, 0},
                                     {12, 0, 0}, {9, 0, 0}, {10, 0, 0}};
// A piece with code 9 and width 40 becomes code 10 and moves by 40 in x; flipping it again gives
// code 9 and a move of -40.
const FlipMove kFlipLeftRight[13] = {{2, 0, 0}, {3, 0, 0}, {0, 0, 0},  {1, 0, 0},  {4, 0, 0},
                                     {7, 0, 0}, {8, 0, 0}, {5, 0, 0},  {6, 0, 0},  {10, 1, 0},
                                     {9, -1, 0}, {12, 1, 0}, {11, -1, 0}};

int flipIn(PatInstance **inst, int axis, int checkNoFlip, MrkDoc **doc) {
  MPieceRec **e = (*inst)->entry;
  const MrkParamRec *prm = paramsOf(doc);
  const int32_t old = (*inst)->orientation;
  // The range test also guards the table lookup below.
  if (!e || old < 0 || old > 12) return 0;
  // The entry's noFlip counts only on open fabric, or when the marker has no parameters to tell
  // the layout.
  if (checkNoFlip && (*e)->noFlip && (!prm || prm->fabricLayout == kFabricOpen)) {
    SysBeep(1);
    return 0;
  }
  // The nap rule looks at the axis as the caller gave it, so it must stay ahead of the swap below.
  // From nap mode 2 on, a left-right flip needs isFirstOfBundle or the lifting flag.
  if (axis == 1 && napModeOf(doc) >= 2 && !gLiftOneWayForFlips && !isFirstOfBundle(inst, old)) {
    SysBeep(1);
    return 0;
  }
  // From here on axis is the swapped one: table, mirror, flip flags and parity all use it.
  if ((*e)->axesSwapped) axis = axis ? 0 : 1;
  const FlipMove &m = (axis == 1 ? kFlipLeftRight : kFlipTopBottom)[old];
  PieceOutlineRec **cur = (*inst)->outline;
  // Width and height are read before the orientation changes, because the table's shifts are meant
  // in the old outline's size.
  const double w = (*cur)->box[2] - (*cur)->box[0], h = (*cur)->box[3] - (*cur)->box[1];
  PieceOutlineRec **own = nullptr;
  if (old == kOrientFree) {
    own = mirrorPieceOutline(cur, axis);
    if (!own) return 0;
  }
  // Nothing needs undoing on failure: listed has already freed own, and the piece still has its
  // old code and outline.
  if (!applyOrientation(inst, old, m.to, own)) return 0;
  if (axis == 1) setPieceFlipFlags(inst, m.to);
  if (m.dx || m.dy) movePatInstance(inst, m.dx * w, m.dy * h);
  // The old outline may go only now that the piece points to the new one. For fixed codes cur
  // belongs to the entry and must stay.
  if (old == kOrientFree) dropListedOutline(cur);
  (*inst)->flipParity ^= axis == 1 ? kParityLeftRight : kParityTopBottom;
  updatePatInstanceBox(inst);
  return 1;
}

int rotateIn(PatInstance **inst, double cosA, double sinA, MrkDoc **doc) {
  const int32_t old = (*inst)->orientation;
  // Folded and paired pieces (codes 5 to 12) cannot be turned.
  if (old > 4 || old < 0) {
    SysBeep(1);
    return 0;
  }
  // Any turn other than an unlinked piece's half turn ends in the free orientation, even one by
  // zero degrees.
  int32_t to = kOrientFree;
  const bool halfTurn = !(*inst)->link && fabs(cosA + 1) < kTol && fabs(sinA) < kTol;
  if (halfTurn) {
    if (napModeOf(doc) > 1 && !gLiftOneWayForTurns && !gLiftOneWayForFlips &&
        !isFirstOfBundle(inst, old)) {
      SysBeep(1);
      return 0;
    }
    // The half turn swaps 0 with 1 and 2 with 3, so these pieces stay on the entry's outlines. A
    // free piece remains free and gets a newly rotated outline.
    static const int32_t kTurned[5] = {1, 0, 3, 2, 4};
    to = kTurned[old];
  }
  PieceOutlineRec **cur = (*inst)->outline, **own = nullptr;
  if (to == kOrientFree) {
    // The present outline is rotated, not the entry's base, so successive turns add up and a
    // mirrored piece stays mirrored.
    own = rotatePieceOutline(cur, cosA, sinA);
    if (!own) return 0;
    markMoved(inst, doc);
  }
  if (!applyOrientation(inst, old, to, own)) return 0;
  if (halfTurn) setPieceFlipFlags(inst, to);
  if (old == kOrientFree) dropListedOutline(cur);
  updatePatInstanceBox(inst);
  return 1;
}

// The outline's box is relative to the position. This uses the exact doubles, not the rounded
// integer box.
DPoint boxCentre(PatInstance **inst) {
  const double *b = (*(*inst)->outline)->box;
  return makeDPt((*inst)->position.x + (b[0] + b[2]) / 2, (*inst)->position.y + (b[1] + b[3]) / 2);
}

}  // namespace

/* The two outline slots of each pair code (9 to 12): the piece lies in the larger, its partner
   half is the other. */
const int kPairSlots[4][2] = {{8, 13}, {9, 10}, {11, 15}, {14, 12}};

// Looks up without building, so the result is nil until buildSlotFor has filled the slot. The free
// code also gives nil, because such an outline belongs to the placed piece.
PieceOutlineRec **cachedOutlineFor(MPieceRec **e, int32_t o) {
  if (!e) return nullptr;
  switch (o) {
    case 0: return (*e)->outline;
    case 1: return orientSlot(e, 3);
    case 2: return orientSlot(e, 2);
    case 3: return orientSlot(e, 1);
    case 5: return orientSlot(e, 4);
    case 6: return orientSlot(e, 5);
    case 7: return orientSlot(e, 6);
    case 8: return orientSlot(e, 7);
    case 9: case 10: case 11: case 12: {
      const int *slots = kPairSlots[o - kOrientPair];
      return largerOutline(orientSlot(e, slots[0]), orientSlot(e, slots[1]));
    }
    default: return nullptr;
  }
}

PieceOutlineRec **pairPartnerOutline(MPieceRec **e, int32_t o, PieceOutlineRec **own) {
  if (!e || o < kOrientPair || o > kOrientPairSecondY) return nullptr;
  const int *slots = kPairSlots[o - kOrientPair];
  PieceOutlineRec **a = orientSlot(e, slots[0]), **b = orientSlot(e, slots[1]);
  // The partner is found by identity: own must be one of the two halves of this code, otherwise
  // the result is nil.
  if (own == a) return b;
  if (own == b) return a;
  return nullptr;
}

double patInstanceArea(PatInstance **inst, int own) {
  const PatInstance &p = **inst;
  double a = p.entry ? (*p.entry)->area : 0;
  // An own area counts only for the plain and free codes, and only from 0.0001 on; below that it
  // is taken as not set. Folded and paired pieces cover half the entry's area.
  if (p.orientation <= 4) {
    if (own && fabs(p.ownArea) >= kTol) a = p.ownArea;
    return a;
  }
  return a / 2.0;
}

// Rounds outwards so that the integer box encloses the outline: with x 100 and an outline from
// -10.3 to 10.3, left is 89 and right is 111. An outline without data leaves the box unchanged.
void updatePatInstanceBox(PatInstance **inst) {
  noteMrkListEdit();
  PieceOutlineRec **o = (*inst)->outline;
  if (!outlineHoldsData(o)) return;
  const double *b = (*o)->box;
  const DPoint p = (*inst)->position;
  (*inst)->left = (int32_t)floor(b[0] + p.x);
  (*inst)->right = (int32_t)ceil(b[2] + p.x);
  (*inst)->top = (int32_t)floor(b[1] + p.y);
  (*inst)->bottom = (int32_t)ceil(b[3] + p.y);
}

int SetpatINstancePolyData(PatInstance **inst, int32_t orientation, PieceOutlineRec **ownOutline) {
  if (!inst || !(*inst)->entry || orientation < 0 || orientation > 12) return 0;
  MPieceRec **e = (*inst)->entry;
  if (orientation == kOrientFree) {
    // The free code needs an outline from the caller, and ownership passes here. For the fixed
    // codes ownOutline is ignored.
    PieceOutlineRec **own = ownOutline ? listed(ownOutline) : nullptr;
    if (!own) return 0;
    (*inst)->orientation = orientation;
    (*inst)->outline = own;
    double c, s;
    // The rotation is measured on the new outline, so the outline must be assigned first.
    computeFreeRotation(inst, &c, &s);
    (*inst)->rotCos = c;
    (*inst)->rotSin = s;
    return 1;
  }
  // Both tests come before the piece is touched, so a failed change leaves its code and outline as
  // they were.
  if (!buildSlotFor(e, orientation) || !cachedOutlineFor(e, orientation)) {
    if (orientation >= 5) SysBeep(1);
    return 0;
  }
  (*inst)->orientation = orientation;
  (*inst)->outline = cachedOutlineFor(e, orientation);
  return 1;
}

PatInstance **newPatInstance(MPieceRec **entry, double x, double y, int32_t orientation,
                             int addSorted, MrkDoc **doc) {
  if (!entry || !doc) return nullptr;
  PatInstance **inst = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
  if (allocFailed(inst)) return nullptr;
  (*inst)->entry = entry;
  (*inst)->position = makeDPt(x, y);
  (*inst)->flags = kInstSelected;
  (*inst)->bundle = -1;
  (*inst)->rotCos = 1;
  // While the document is busy no bundle is assigned here, and the failure paths below then
  // release none.
  const bool keepBooks = !(*doc)->busy;
  if (keepBooks) assignBundle(inst, orientation, doc);
  const MrkParamRec *prm = paramsOf(doc);
  // Runs before the outline is chosen, because applyFlipFlag gets the orientation by address and
  // may change it.
  if (prm && prm->napMode > 1) {
    if (isFirstOfBundle(inst, orientation)) setPieceFlipFlags(inst, orientation);
    else applyFlipFlag(inst, &orientation);
  }
  if (!SetpatINstancePolyData(inst, orientation, nullptr)) {
    if (keepBooks) releaseBundle(inst, doc);
    DisposeHandle((Handle)inst);
    return nullptr;
  }
  updatePatInstanceBox(inst);
  // The piece is counted and numbered only after it is in the lists; a failure up to here gives
  // the bundle back and uses up no id.
  if (!gPlacedHooks.addInstanceToLists(inst, addSorted, doc)) {
    if (keepBooks) releaseBundle(inst, doc);
    DisposeHandle((Handle)inst);
    return nullptr;
  }
  // The flag replaces the area booking: addUsedArea tests it, so later removal and restoring skip
  // the piece as well.
  if (garmentSetAside(entry)) (*inst)->flags |= kInstSetAside;
  else addUsedArea(inst, doc, 1, 0);
  (*doc)->instanceCount++;
  (*inst)->id = (*doc)->nextInstanceId++;
  return inst;
}

// Frees outline data only for a free piece, since the other outlines belong to the entry. Stock,
// used area and bundle are not touched; removePatInstance settles those.
void disposePatInstance(PatInstance **piece, MrkDoc **doc) {
  if (!piece) return;
  noteMrkListEdit();
  if ((*piece)->orientation == kOrientFree && (*piece)->outline &&
      freeOutlineData((*piece)->outline) && doc)
    (*doc)->outlineCount--;
  disposeGRule((*piece)->anchorLink);
  DisposeHandle((Handle)piece);
  if (doc) (*doc)->instanceCount--;
}

// The record stays in the lists and is only hidden, so restorePatInstance can bring it back. Stock
// and bundle change only for a piece that counts in the stock, the used area in either case.
int removePatInstance(PatInstance **inst, MrkDoc **doc, int redraw) {
  const bool counts = countsInStock(inst);
  if (counts) returnPieceToStock((*inst)->entry, (*inst)->orientation, redraw);
  addUsedArea(inst, doc, -1, 1);
  if (counts) {
    // Takes one off the entry's remaining count after the return to stock; restorePatInstance adds
    // it again.
    if ((*inst)->flags & kInstSingleOfPair) (*(*inst)->entry)->remaining--;
    if (!(*doc)->busy) releaseBundle(inst, doc);
  }
  (*inst)->flags |= kInstHidden;
  return 1;
}

int restorePatInstance(PatInstance **inst, MrkDoc **doc) {
  const bool counts = countsInStock(inst);
  MPieceRec **e = (*inst)->entry;
  if (counts) {
    int32_t o = (*inst)->orientation;
    takePieceFromStock(e, &o);
    if (o != (*inst)->orientation) {
      /* No second piece for the two layers: the piece keeps its orientation and takes it
         anyway, from the partner when there is one. */
      MPieceRec **from = (*e)->partner ? (*e)->partner : e;
      (*from)->remaining--;
      if ((*e)->partner) gMrkShellHooks.redrawPaletteEntry(from);
    }
  }
  addUsedArea(inst, doc, 1, 1);
  if (counts) {
    if ((*inst)->flags & kInstSingleOfPair) (*e)->remaining++;
    if (!(*doc)->busy) retakeBundle(inst, doc);
  }
  (*inst)->flags &= (uint8_t)~kInstHidden;
  return 1;
}

// Only the box sides along an axis that really moved are recomputed. The position changes even
// when the outline holds no data.
void movePatInstance(PatInstance **inst, double dx, double dy) {
  noteMrkListEdit();
  (*inst)->position.x += dx;
  (*inst)->position.y += dy;
  markMoved(inst, gCurMarker);
  PieceOutlineRec **o = (*inst)->outline;
  if (!outlineHoldsData(o)) return;
  const double *b = (*o)->box;
  const DPoint p = (*inst)->position;
  if (dx != 0) {
    (*inst)->left = (int32_t)floor(b[0] + p.x);
    (*inst)->right = (int32_t)ceil(b[2] + p.x);
  }
  if (dy != 0) {
    (*inst)->top = (int32_t)floor(b[1] + p.y);
    (*inst)->bottom = (int32_t)ceil(b[3] + p.y);
  }
}

int rotatePatInstance(PatInstance **inst, double cosA, double sinA) {
  return inst ? rotateIn(inst, cosA, sinA, gCurMarker) : 0;
}

int flipPatInstance(PatInstance **inst, int axis, int checkNoFlip) {
  return inst ? flipIn(inst, axis, checkNoFlip, gCurMarker) : 0;
}

bool pointInPatInstance(double x, double y, PatInstance **inst) {
  if (!inst || ((*inst)->flags & kInstHidden)) return false;
  // The outline is stored relative to the position, so the point is shifted into the same frame.
  return isPointInOutline(makeDPt(x - (*inst)->position.x, y - (*inst)->position.y),
                          (*inst)->outline);
}

// Gives the first hit in the order of the walk, or with last set the final one. The walk only
// offers candidates; the outline test decides.
PatInstance **findPatInstanceAt(double x, double y, int last) {
  if (!gCurMarker) return nullptr;
  int dir;
  MrkCursor c;
  PatInstance **found = nullptr;
  for (PatInstance **p = firstPatInstanceAtPoint(gCurMarker, x, y, &dir, &c); p;
       p = nextPatInstanceAtPoint(gCurMarker, x, y, dir, &c)) {
    if (!pointInPatInstance(x, y, p)) continue;
    found = p;
    if (!last) break;
  }
  return found;
}

// Measures the turn as the angle between the entry's grain line and the placed outline's. Missing
// data or a grain shorter than the tolerance leaves the result at no turn.
void computeFreeRotation(PatInstance **inst, double *cosA, double *sinA) {
  *cosA = 1;
  *sinA = 0;
  MPieceRec **e = (*inst)->entry;
  if (!e || !outlineHoldsData((*e)->outline) || !outlineHoldsData((*inst)->outline)) return;
  const DPoint *g0 = (*(*e)->outline)->grain, *g1 = (*(*inst)->outline)->grain;
  const double ax = g0[1].x - g0[0].x, ay = g0[1].y - g0[0].y;
  const double bx = g1[1].x - g1[0].x, by = g1[1].y - g1[0].y;
  const double la = hypot(ax, ay), lb = hypot(bx, by);
  if (la < kTol || lb < kTol) return;
  double c = (ax * bx + ay * by) / (la * lb);
  // Rounding can push the quotient just past 1, which would make the square root below take a
  // negative number.
  if (c > 1) c = 1;
  if (c < -1) c = -1;
  // The cross product supplies the sign the cosine lacks: for grains (10, 0) and (0, 10) it is
  // 100, so the result is cosine 0 and sine 1.
  const double side = ax * by - ay * bx < 0 ? -1.0 : 1.0;
  *cosA = c;
  *sinA = side * sqrt(1 - c * c);
}

void computeTurnedPlacedValues(MrkDoc **doc) {
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p; p = getNextPatInstance(&c))
    if ((*p)->orientation == kOrientFree) computeFreeRotation(p, &(*p)->rotCos, &(*p)->rotSin);
}

// Fetches the outlines again after entries changed. A free piece keeps its own outline, and only
// its box is refreshed.
void refreshPlacedFromEntries(MrkDoc **doc) {
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p; p = getNextPatInstance(&c)) {
    if (!(*p)->entry) continue;
    const int32_t o = (*p)->orientation;
    if (o != kOrientFree) SetpatINstancePolyData(p, o, nullptr);
    updatePatInstanceBox(p);
  }
}

// A free piece is never reported as current, so refreshPatInstanceOutlines rebuilds it on each
// run.
int outlineIsCurrent(PatInstance **inst) {
  if (!outlineHoldsData((*inst)->outline) || (*inst)->orientation == kOrientFree) return 0;
  MPieceRec **e = (*inst)->entry;
  const int32_t o = (*inst)->orientation;
  static const int kPairSlots[4][2] = {{8, 13}, {9, 10}, {11, 15}, {14, 12}};
  // Either half of the pair counts as current, not just the larger one that cachedOutlineFor would
  // pick. This table must stay equal to the one at file level.
  if (o >= 9 && o <= 12)
    return (*inst)->outline == orientSlot(e, kPairSlots[o - 9][0]) ||
           (*inst)->outline == orientSlot(e, kPairSlots[o - 9][1]);
  return (*inst)->outline == cachedOutlineFor(e, o);
}

void moveSelected(double dx, double dy) {
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c))
    if (((*p)->flags & (kInstSelected | kInstHidden)) == kInstSelected) movePatInstance(p, dx, dy);
}

void moveMarkedHidden(double dx, double dy) {
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c))
    if (((*p)->flags & (kInstMarked | kInstHidden)) == (kInstMarked | kInstHidden))
      movePatInstance(p, dx, dy);
}

int rotateSelected(double cosA, double sinA) {
  int any = 0;
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c)) {
    if (((*p)->flags & (kInstSelected | kInstHidden)) != kInstSelected) continue;
    const int done = (*p)->groupNext ? gPlacedHooks.rotateGroup(p, cosA, sinA)
                                     : rotatePatInstance(p, cosA, sinA);
    if (done) any = 1;
  }
  return any;
}

// The result is 1 even when no piece was flipped, so it tells nothing about success.
int flipSelected(int axis) {
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c)) {
    if (((*p)->flags & (kInstSelected | kInstHidden)) != kInstSelected) continue;
    if ((*p)->groupNext && !gLiftOneWayForFlips) gPlacedHooks.flipGroup(p, axis);
    else flipPatInstance(p, axis, 1);
  }
  return 1;
}

int mirrorMarker(MrkDoc **doc, int axis, int quiet) {
  MrkParamRec *prm = paramsOf(doc);
  if (!prm || !(*doc)->options) return 0;
  const double cx = (*(*doc)->options)->markerLength / 2.0;
  // Half the fabric width in marker units: a fabricWidth of 1500 gives 5 * 150 / 2 = 375.
  const double cy = kUnitsPerCm * (prm->fabricWidth / 10.0) / 2.0;
  const uint8_t nap = prm->napMode;
  // Nap mode 0 keeps flipIn from refusing pieces. It must be restored after the loop, and the loop
  // has no early return.
  prm->napMode = 0;
  int any = 0;
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p; p = getNextPatInstance(&c)) {
    /* The centre is taken from the outline's own box, so that mirroring twice gives every
       piece back exactly. */
    const DPoint before = boxCentre(p);
    if (!flipIn(p, axis, 0, doc)) continue;
    any = 1;
    const DPoint now = boxCentre(p);
    // Brings the centre to 2 * cx - before.x, whatever shift the flip itself made: with cx 100,
    // before 30 and now 40 the move is 130, and the centre lands at 170.
    if (axis == 1) movePatInstance(p, 2 * cx - before.x - now.x, 0);
    else movePatInstance(p, 0, 2 * cy - before.y - now.y);
    // movePatInstance marks the current marker; this marks doc, which may be another one.
    markMoved(p, doc);
    updatePatInstanceBox(p);
  }
  prm->napMode = nap;
  (*(*doc)->options)->flags |= kMrkOptMoved;
  if (any && !quiet) {
    gPlacedHooks.selectAllPieces(doc);
    checkSelectionOverlap();
    gPlacedHooks.redrawMarker(doc);
  } else if (quiet) {
    gPlacedHooks.resortInstanceLists(doc);
  }
  mirrorGuideLines((*doc)->guides, cx, cy, axis == 1);
  return any;
}

void refreshPatInstanceOutlines(MrkDoc **doc) {
  bool any = false;
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p; p = getNextPatInstance(&c)) {
    if (outlineIsCurrent(p)) continue;
    MPieceRec **e = (*p)->entry;
    PieceOutlineRec **own = nullptr;
    const int32_t o = (*p)->orientation;
    if (o == kOrientFree) {
      // A free piece's outline is thrown away and made again from the entry's base, the stored
      // flip parity and the stored rotation.
      if ((*p)->outline) dropListedOutline((*p)->outline);
      (*p)->outline = nullptr;
      double cs = (*p)->rotCos, sn = (*p)->rotSin;
      PieceOutlineRec **start = (*e)->outline, **mirrored = nullptr;
      if ((*p)->flipParity & kParityLeftRight) {
        mirrored = mirrorPieceOutline(start, 1);
        // The stored angle runs from the unmirrored grain. A left-right mirror reverses a grain
        // along x, so a merely mirrored piece has cosine -1 stored; negating both values gives 1
        // and 0, no further turn.
        cs = -cs;
        sn = -sn;
      } else if ((*p)->flipParity & kParityTopBottom) {
        mirrored = mirrorPieceOutline(start, 0);
      }
      own = rotatePieceOutline(mirrored ? mirrored : start, cs, sn);
      if (mirrored) {
        // The mirrored copy is only a step on the way and was never listed, so data and handle are
        // both freed here without touching the outline count.
        freeOutlineData(mirrored);
        DisposeHandle((Handle)mirrored);
      }
      if (!own) continue;
    }
    if (!SetpatINstancePolyData(p, o, own)) continue;
    markMoved(p, doc);
    updatePatInstanceBox(p);
    any = true;
  }
  if (!any) return;
  checkSelectionOverlap();
  gPlacedHooks.redrawMarker(doc);
  gPlacedHooks.resortInstanceLists(doc);
}

// Makes the selected bit equal to the marked bit. The selected count changes only when the bit
// does, so repeated calls do not count twice.
void syncSelectedFromMarked(PatInstance **inst, MrkDoc **doc) {
  MrkStateRec **state = doc && (*doc)->patDoc ? (*(*doc)->patDoc)->state : nullptr;
  const uint8_t f = (*inst)->flags;
  if ((f & kInstMarked) && !(f & kInstSelected)) {
    (*inst)->flags |= kInstSelected;
    if (state) (*state)->selectedPieces++;
  } else if ((f & kInstSelected) && !(f & kInstMarked)) {
    (*inst)->flags &= (uint8_t)~kInstSelected;
    if (state) (*state)->selectedPieces--;
  }
}

// The opposite direction: the selected bit is only read, so the selected count needs no change.
void syncMarkedFromSelected(PatInstance **inst) {
  if ((*inst)->flags & kInstSelected) (*inst)->flags |= kInstMarked;
  else (*inst)->flags &= (uint8_t)~kInstMarked;
}
