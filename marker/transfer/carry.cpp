/*
 * carry.cpp: re-creating the placed pieces of one marker in another (see carry.h).
 */
#include "marker/transfer/carry.h"
#include "marker/transfer/transferInt.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "marker/app/commands/splitpiece.h"
#include "marker/app/edit/foldcmds.h"
#include "marker/app/edit/groupcmds.h"
#include "marker/model/bundles.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "patmodel/garment.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"

int32_t gSavedLinkMode = 0;

namespace {

constexpr double kAngleTol = 0.0001;

/* The three names an entry is matched by; empty texts where a record is missing. */
struct EntryNames {
  const char *garment = "";
  const char *size = "";
  const char *piece = "";
};

EntryNames namesOf(MPieceRec **e) {
  EntryNames n;
  MGarmentRec **g = (*e)->garment;
  if (!g) return n;
  GarmentRec **rec = (*g)->garmentRec;
  if (rec) {
    if ((*rec)->styleName) n.garment = (*rec)->styleName;
    const int32_t s = (*e)->sizeIndex;
    if (s >= 0 && s < (*rec)->sizeCount && s < kMaxSizes && (*rec)->sizeNames[s])
      n.size = (*rec)->sizeNames[s];
  }
  const int32_t p = (*e)->pieceIndex;
  if (p >= 0 && p < kMrkMaxPieces && (*g)->piecePats[p] && (*(*g)->piecePats[p])->name)
    n.piece = (*(*g)->piecePats[p])->name;
  return n;
}

bool sameNames(const EntryNames &a, const EntryNames &b) {
  return strcmp(a.garment, b.garment) == 0 && strcmp(a.size, b.size) == 0 &&
         strcmp(a.piece, b.piece) == 0;
}

/* The entry is the first of a mirrored pair: its partner is the entry after it. */
bool firstOfPair(MPieceRec **e) { return (*e)->partner && (*e)->next == (*e)->partner; }

void boxCentre(PatInstance **p, double *x, double *y) {
  const double *box = (*(*p)->outline)->box;
  *x = (*p)->position.x + (box[0] + box[2]) / 2;
  *y = (*p)->position.y + (box[1] + box[3]) / 2;
}

/* A piece records the one-way direction for its garment copy when it is the first of it. */
bool isFlipAllowedForLinks(PatInstance **piece, int32_t orientation) {
  return isFirstOfBundle(piece, orientation) != 0;
}

/* The garment copy of the new piece: the source's own where it is free, else none (-1, filled
   at the end), or in a merge the source's number behind the target's copies. */
void carryCopyNumber(PatInstance **made, PatInstance **src, const CarryMerge *merge) {
  MrkDoc **doc = gCurMarker;
  MGarmentRec **srcGarment = (*(*src)->entry)->garment;
  const bool merges = merge && merge->mergeFlag && srcGarment && merge->mergeFlag(srcGarment);
  if (!merges) {
    if ((*made)->bundle == (*src)->bundle) return;
    releaseBundle(made, doc);
    (*made)->bundle = -1;
    if ((*src)->bundle >= 0 && canTakeBundle(made, (*src)->bundle, doc)) {
      (*made)->bundle = (*src)->bundle;
      retakeBundle(made, doc);
    }
    return;
  }
  MPieceRec **e = (*made)->entry;
  const int32_t offset = merge->lastCopyScratch ? merge->lastCopyScratch(e) : 0;
  const int32_t copies = garmentCopyCount(e);
  int32_t *counts = (*e)->copyCounts;
  if (counts && (*made)->bundle >= 0 && (*made)->bundle < copies) counts[(*made)->bundle]++;
  (*made)->bundle = (*src)->bundle + offset;
  if (counts && (*made)->bundle >= 0 && (*made)->bundle < copies) counts[(*made)->bundle]--;
}

/* A half the carry can cut again: it records its side and was cut from a piece in one of the
   four plain orientations, which a new piece can be given without changing its stock or area.
   Halves read from a file record no side. */
bool cutsAgain(PatInstance **half) {
  const PatInstance &h = **half;
  return h.splitSide >= 1 && h.splitSide <= 4 && h.splitOrientation >= kOrientNormal &&
         h.splitOrientation < kOrientFree;
}

/* The whole piece given the orientation the source piece had before it was cut, its code and
   its flips. The halves cut from it then lie as the source halves lay when they were cut, and
   matchSourceAngle has only what was done to them since to repeat. (Flips taken from the code,
   2 left-right and 3 top-bottom, would mirror the halves of a piece laid flipped from the
   palette, which has the code without the flip.) */
int takeOrientationBeforeSplit(PatInstance **whole, PatInstance **src) {
  const int32_t code = (*src)->splitOrientation;
  if ((*whole)->orientation != code && !SetpatINstancePolyData(whole, code, nullptr)) return 0;
  const uint8_t axes = kParityTopBottom | kParityLeftRight;
  (*whole)->flipParity = (uint8_t)(((*whole)->flipParity & ~axes) | ((*src)->splitFlips & axes));
  updatePatInstanceBox(whole);
  return 1;
}

/* A half that records no cut: its outline is a copy of the source half's, already turned and
   flipped as that one is, so only what the half records of its turn and flips is taken over. */
void takeSourceHalfAngle(PatInstance **half, PatInstance **srcHalf) {
  (*half)->rotCos = (*srcHalf)->rotCos;
  (*half)->rotSin = (*srcHalf)->rotSin;
  if (fabs((*half)->rotCos - 1) < kAngleTol && fabs((*half)->rotSin) < kAngleTol) {
    (*half)->rotCos = 1;
    (*half)->rotSin = 0;
  }
  (*half)->flipParity = (*srcHalf)->flipParity;
}

/* The whole piece replaced by copies of the source halves' outlines (first half srcA, second
   srcB), for halves that record no cut: 1 with both halves made, unselected, and the whole piece
   hidden; 0 with the halves made hidden for the purge. */
int copySourceHalves(PatInstance **whole, PatInstance **srcA, PatInstance **srcB,
                     PatInstance ***a, PatInstance ***b) {
  *a = *b = nullptr;
  MrkDoc **doc = gCurMarker;
  if (!doc || !whole || !outlineHoldsData((*srcA)->outline) || !outlineHoldsData((*srcB)->outline))
    return 0;
  const DPoint at = (*whole)->position;
  PieceOutlineRec **outB = copyPieceOutline((*srcB)->outline);
  if (!outB) return 0;
  PatInstance **hb = newSplitHalf(whole, outB, at.x, at.y);
  if (!hb) return 0;
  PieceOutlineRec **outA = copyPieceOutline((*srcA)->outline);
  PatInstance **ha = outA ? newSplitHalf(whole, outA, at.x, at.y) : nullptr;
  if (!ha) {
    (*hb)->flags |= kInstHidden;
    return 0;
  }
  for (PatInstance **h : {ha, hb}) {
    PatInstance **from = h == ha ? srcA : srcB;
    (*h)->splitSide = (*from)->splitSide;
    (*h)->splitPos = (*from)->splitPos;
    (*h)->splitGap = (*from)->splitGap;
    (*h)->splitOrientation = (*from)->splitOrientation;
    (*h)->splitFlips = (*from)->splitFlips;
    (*h)->flags &= (uint8_t)~kInstSelected;
  }
  joinSplitHalves(ha, hb);
  /* Hidden in the lists until the purge. */
  takeOffSplitPiece(whole, 0);
  *a = ha;
  *b = hb;
  return 1;
}

}  // namespace

int isSplitHalf(PatInstance **piece) {
  if (!piece || (*piece)->orientation != kOrientFree) return 0;
  PatInstance **other = (*piece)->link;
  return other && other != piece && (*other)->link == piece ? 1 : 0;
}

void centreLikeSource(PatInstance **made, PatInstance **src, double dx, double dy) {
  double sx, sy, nx, ny;
  boxCentre(src, &sx, &sy);
  boxCentre(made, &nx, &ny);
  double mx = sx - nx, my = sy - ny;
  if (mx * mx + my * my < 1e-6) mx = my = 0;
  movePatInstance(made, mx + dx, my + dy);
}

void applySourceAngle(PatInstance **made, PatInstance **src) {
  double c = (*src)->rotCos, s = (*src)->rotSin;
  if ((*made)->orientation == kOrientHalfTurn) {
    c = -c;
    s = -s;
  }
  if ((*src)->flipParity & kParityTopBottom) flipPatInstance(made, 0, 0);
  if ((*src)->flipParity & kParityLeftRight) {
    flipPatInstance(made, 1, 0);
    c = -c;
    s = -s;
  }
  rotatePatInstance(made, c, s);
}

void matchSourceAngle(PatInstance **half, PatInstance **srcHalf) {
  double c = (*half)->rotCos, s = (*half)->rotSin;
  if ((*half)->flipParity & kParityLeftRight) {
    c = -c;
    s = -s;
  }
  if (fabs(c - 1) >= kAngleTol || fabs(s) >= kAngleTol) rotatePatInstance(half, c, -s);
  /* Flips about perpendicular axes commute and each undoes itself: undoing the half's flips and
     making the source's comes to flipping about the axes where the two differ. */
  const uint8_t differ = (uint8_t)(((*half)->flipParity ^ (*srcHalf)->flipParity) &
                                   (kParityTopBottom | kParityLeftRight));
  if (differ & kParityTopBottom) flipPatInstance(half, 0, 0);
  if (differ & kParityLeftRight) flipPatInstance(half, 1, 0);
  c = (*srcHalf)->rotCos;
  s = (*srcHalf)->rotSin;
  if ((*srcHalf)->flipParity & kParityLeftRight) {
    c = -c;
    s = -s;
  }
  if (fabs(c - 1) >= kAngleTol || fabs(s) >= kAngleTol) rotatePatInstance(half, c, s);
}

MPieceRec **findMatchingPieceEntry(MPieceRec **e, MrkDoc **marker) {
  if (!e || !marker) return nullptr;
  const EntryNames want = namesOf(e);
  const bool hasPartner = (*e)->partner != nullptr;
  const bool second = hasPartner && !firstOfPair(e);
  MPieceRec **remembered = nullptr;
  for (MPieceRec **c = (*marker)->pieces; c; c = (*c)->next) {
    if (!sameNames(namesOf(c), want)) continue;
    if (firstOfPair(c) && !hasPartner) continue;
    if (!second) return c;
    if (!remembered) remembered = c;
    else return c;
  }
  return remembered;
}

MPieceRec **findEntryInCurMarker(PatInstance **src) {
  return findMatchingPieceEntry((*src)->entry, gCurMarker);
}

int carryPatInstance(PatInstance **src, double dx, double dy, CarryLookupProc lookup,
                     int *unmatched, int *purge, int pass, PatInstance ***made, CarryState *state) {
  *made = nullptr;
  MrkDoc **doc = gCurMarker;
  if ((*src)->flags & kInstHidden) return 1;
  int32_t o = (*src)->orientation;
  if ((pass == 0) == (o == kOrientFree)) return 1;
  const bool pair = isSplitHalf(src) != 0;
  if (pair && !(*src)->linkCounts) return 1;
  PatInstance **partner = pair ? (*src)->link : nullptr;
  MPieceRec **entry = lookup(src);
  if (!entry) {
    *unmatched = 1;
    return 1;
  }
  if ((*entry)->remaining <= 0 && (*(*src)->entry)->remaining >= 0) {
    *unmatched = 1;
    return 1;
  }
  bool freeAngle = false;
  if (o == kOrientFree) {
    o = kOrientNormal;
    freeAngle = true;
  }
  takePieceFromStock(entry, &o);
  PatInstance **n = newPatInstance(entry, (*src)->position.x, (*src)->position.y, o, 1, doc);
  if (!n) {
    returnPieceToStock(entry, o, 0);
    return 0;
  }
  (*n)->flags &= (uint8_t)~kInstSelected;
  const int32_t srcCode = (*src)->orientation;
  if (((*src)->flags & kInstSingleOfPair) && (*n)->orientation >= kOrientFoldFirst &&
      (*n)->orientation <= kOrientFoldSecondX && srcCode < kOrientFoldFirst) {
    foldPatInstance(n, kFoldAuto, 0, 0);
    (*entry)->remaining++;
    (*n)->flags |= kInstSingleOfPair;
    if (srcCode < kOrientFree) SetpatINstancePolyData(n, srcCode, nullptr);
  }
  if ((*n)->orientation == kOrientMirrorX) (*n)->flipParity |= kParityLeftRight;
  if ((*n)->orientation == kOrientMirrorY) (*n)->flipParity |= kParityTopBottom;
  if (!pair) {
    if (freeAngle) applySourceAngle(n, src);
    centreLikeSource(n, src, dx, dy);
  }
  carryCopyNumber(n, src, state->merge);
  if (!pair) {
    state->carried[src] = n;
    *made = n;
    return 1;
  }
  /* Halves that record their cut are cut again from the new piece, so that a changed outline
     is cut where the source was; others take copies of the source halves' outlines. */
  PatInstance **a = nullptr, **b = nullptr;
  const bool again = cutsAgain(src);
  const bool split = again ? takeOrientationBeforeSplit(n, src) && splitLikeSource(src, n, &a, &b)
                           : copySourceHalves(n, src, partner, &a, &b) != 0;
  if (!split) {
    /* The whole piece goes back to stock and out of the marker. */
    removePatInstance(n, doc, 0);
    *purge = 1;
    return 0;
  }
  if (again) {
    matchSourceAngle(a, src);
    matchSourceAngle(b, partner);
  } else {
    takeSourceHalfAngle(a, src);
    takeSourceHalfAngle(b, partner);
  }
  centreLikeSource(a, src, dx, dy);
  centreLikeSource(b, partner, dx, dy);
  movePatInstance(b, (*partner)->position.x - (*b)->position.x + dx,
                  (*partner)->position.y - (*b)->position.y + dy);
  state->carried[src] = a;
  state->carried[partner] = b;
  *purge = 1;
  *made = nullptr;
  return 1;
}

int carryGroups(MrkDoc **source, CarryState *state) {
  int complete = 1;
  MrkDoc **doc = gCurMarker;
  std::unordered_map<PatInstance **, bool> visited;
  auto copyOf = [&](PatInstance **p) -> PatInstance ** {
    auto it = state->carried.find(p);
    return it == state->carried.end() ? nullptr : it->second;
  };
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, source, &c); p; p = getNextPatInstance(&c)) {
    if (!(*p)->groupNext || visited[p]) continue;
    visited[p] = true;
    PatInstance **first = copyOf(p);
    if (!first) {
      complete = 0;
      continue;
    }
    (*first)->flags |= kInstSelected;
    for (PatInstance **m = (*p)->groupNext; m && m != p; m = (*m)->groupNext) {
      visited[m] = true;
      PatInstance **mc = copyOf(m);
      if (!mc) {
        complete = 0;
        break;
      }
      (*mc)->flags |= kInstSelected;
    }
    groupSelectedPieces();
    /* A pair counts once: the smaller of the two is left out of the placed area. */
    PatInstance **mate = (*first)->groupNext;
    if (((*first)->flags & kInstSingleOfPair) && mate && mate != first) {
      PatInstance **smaller = (*(*mate)->entry)->area < (*(*first)->entry)->area ? mate : first;
      if (!((*smaller)->flags & kInstSetAside)) {
        (*smaller)->flags |= kInstSetAside;
        const double area = (*(*smaller)->entry)->area;
        (*(*doc)->params)->usedArea -= (*smaller)->orientation < kOrientFoldFirst ? area : area / 2;
      }
    }
    gMrkShellHooks.clearAllSelection(1);
  }
  return complete;
}

int mergeMarkerPlacements(double dx, double dy, CarryLookupProc lookup, MrkDoc **source,
                          const CarryMerge *merge) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !source || !lookup) return 0;
  CarryState state;
  state.merge = merge;
  int unmatched = 0, purge = 0;
  /* The list may grow while pieces are made in the target only; the source's is read. */
  std::vector<PatInstance **> order;
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, source, &c); p; p = getNextPatInstance(&c))
    order.push_back(p);
  int ok = 1;
  for (int pass = 0; pass < 2 && ok; pass++) {
    for (PatInstance **p : order) {
      PatInstance **made = nullptr;
      if (!carryPatInstance(p, dx, dy, lookup, &unmatched, &purge, pass, &made, &state)) {
        ok = 0;
        break;
      }
      if (pass == 0 && gSavedLinkMode) {
        MrkParamRec *prm = *(*doc)->params;
        prm->napMode = (uint8_t)gSavedLinkMode;
        if (made && isFlipAllowedForLinks(made, (*made)->orientation))
          setPieceFlipFlags(made, (*made)->orientation);
        (*(*doc)->params)->napMode = 0;
      }
    }
  }
  if (ok) carryGroups(source, &state);
  if (unmatched) showTransferAlert(kMsgPiecesNotCarried, kTransferEmpty);
  if (purge) gPlacedHooks.purgeHiddenInstances(doc);
  if (!ok) return 0;
  assignMissingBundles(doc);
  return 1;
}
