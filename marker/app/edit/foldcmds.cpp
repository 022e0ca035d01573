/*
 * foldcmds.cpp: turning, flipping, resetting and folding the selection (see foldcmds.h).
 */
#include "marker/app/edit/foldcmds.h"

#include <math.h>

#include <map>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/commands/splitpiece.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/edit/mrkundo.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/model/bundles.h"
#include "marker/model/matchcheck.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "platform/toolbox/sound.h"

namespace {

constexpr double kTol = 0.0001;

MrkParamRec *params(void) {
  return gCurMarker && (*gCurMarker)->params ? *(*gCurMarker)->params : nullptr;
}
MrkOptionRec *options(void) {
  return gCurMarker && (*gCurMarker)->options ? *(*gCurMarker)->options : nullptr;
}
int32_t foldMode(void) { return params() ? params()->fabricLayout : 0; }
uint8_t linkMode(void) { return params() ? params()->napMode : 0; }

MrkStateRec *stateOf(void) {
  MrkDoc **d = gCurMarker;
  return d && (*d)->patDoc && (*(*d)->patDoc)->state ? *(*(*d)->patDoc)->state : nullptr;
}

bool selectedVisible(PatInstance **p) {
  return ((*p)->flags & (kInstSelected | kInstHidden)) == kInstSelected;
}

void markMoved(PatInstance **p) {
  (*p)->flags |= kInstMoved;
  if (MrkOptionRec *o = options()) o->flags |= kMrkOptMoved;
}

/* The redraw frame of the selection operations: the old selection area, the operation, the new
   area. */
template <class Op>
int framed(Op op) {
  invalSelection();
  const int r = op();
  if (r != 1) return r;
  invalSelection();
  return r;
}

void afterChange(void) {
  gMrkRedrawHooks.invalStatusStrip();
  checkSelectionOverlap();
}

/* With the pieces matched (matching mode 3), a turned, flipped or folded piece is moved back
   onto its matches; onlyY limits the move to y (a piece folded against a side edge), else to x
   for a fold against the top or bottom edge. Each piece's move is kept by its running id, so
   that the undo of the operation (which runs it again, or its inverse) first takes the moves
   back and then leaves the pieces where the operation puts them: undo and redo give the
   placements before and after exactly. */
std::map<int32_t, DPoint> gMatchMoves;
bool gMatchMoved = false;

void keepMatches(int fold, int onlyY) {
  gMatchMoves.clear();
  gMatchMoved = false;
  MrkOptionRec *o = options();
  if (!o || o->matchMode != 3) return;
  std::map<int32_t, DPoint> before;
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c))
    if (selectedVisible(p)) before[(*p)->id] = (*p)->position;
  if (fold) snapSelectedToMatchesOneAxis(onlyY);
  else snapSelectedToMatches();
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c)) {
    auto it = before.find((*p)->id);
    if (it == before.end()) continue;
    const DPoint d = {(*p)->position.x - it->second.x, (*p)->position.y - it->second.y};
    if (d.x != 0 || d.y != 0) gMatchMoves[(*p)->id] = d;
  }
  gMatchMoved = true;
  invalSelection();
}

/* Before an undo of a matched operation: every selected piece is moved back by the move its
   matches gave it. True when it did (the operation then moves nothing onto the matches). */
bool takeBackMatchMoves(void) {
  if (!gUndoRunning || !gMatchMoved) return false;
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c)) {
    if (!selectedVisible(p)) continue;
    auto it = gMatchMoves.find((*p)->id);
    if (it != gMatchMoves.end()) movePatInstance(p, -it->second.x, -it->second.y);
  }
  gMatchMoves.clear();
  gMatchMoved = false;
  return true;
}

/* The piece seated against the edge of the mode, keeping the other coordinate. */
void seatAgainst(PatInstance **p, int32_t mode) {
  MrkOptionRec *o = options();
  if (!o) return;
  const double *b = (*(*p)->outline)->box;
  switch (mode) {
    case kFoldTop: (*p)->position.y = o->fabricRect.top - b[1]; break;
    case kFoldBottom: (*p)->position.y = o->fabricRect.bottom - b[3]; break;
    case kFoldLeft: (*p)->position.x = o->fabricRect.left - b[0]; break;
    case kFoldEnd: (*p)->position.x = o->markerLength - b[2]; break;
    default: break;
  }
  updatePatInstanceBox(p);
  /* A side laid on an edge is that edge, truncated toward zero. */
  switch (mode) {
    case kFoldTop: (*p)->top = (int32_t)o->fabricRect.top; break;
    case kFoldBottom: (*p)->bottom = (int32_t)o->fabricRect.bottom; break;
    case kFoldLeft: (*p)->left = (int32_t)o->fabricRect.left; break;
    case kFoldEnd: (*p)->right = (int32_t)o->markerLength; break;
    default: break;
  }
}

/* The new code's bundle: the old one again when it can be had, else the first free one. */
void rebundle(PatInstance **p, int32_t oldBundle) {
  MrkDoc **doc = gCurMarker;
  if (oldBundle >= 0 && canTakeBundle(p, oldBundle, doc)) {
    (*p)->bundle = oldBundle;
    retakeBundle(p, doc);
  } else {
    assignBundle(p, (*p)->orientation, doc);
  }
}

bool nothingLeft(PatInstance **p) {
  MPieceRec **e = (*p)->entry;
  if (!e) return false;
  MPieceRec **from = (*e)->partner ? (*e)->partner : e;
  return (*from)->remaining < 1;
}

bool setAside(PatInstance **p) { return ((*p)->flags & kInstSetAside) != 0; }

}  // namespace

/* ---------------------------------------------------------------- turn and flip */

/* A free-angle piece turned back to no angle at all takes its base code again, so that a turn
   and its undo leave the piece as it was. */
void settleFreeAngles(void) {
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c)) {
    if (!selectedVisible(p) || (*p)->orientation != kOrientFree || (*p)->link ||
        (*p)->flipParity)
      continue;
    double cs, sn;
    computeFreeRotation(p, &cs, &sn);
    if (fabs(cs - 1) > 1e-9 || fabs(sn) > 1e-9) continue;
    PieceOutlineRec **own = (*p)->outline;
    if (!SetpatINstancePolyData(p, kOrientNormal, nullptr)) continue;
    if (freeOutlineData(own) && gCurMarker) (*gCurMarker)->outlineCount--;
    updatePatInstanceBox(p);
  }
}

int rotateSelection(double cosA, double sinA) {
  return framed([&] {
    const bool undoing = takeBackMatchMoves();
    const int r = rotateSelected(cosA, sinA);
    if (r == 1) {
      settleFreeAngles();
      if (!undoing) keepMatches(0, 0);
      afterChange();
    }
    return r;
  });
}

int flipSelection(int axis) {
  return framed([&] {
    const bool undoing = takeBackMatchMoves();
    int any = 0;
    MrkCursor c;
    for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
         p = getNextPatInstance(&c)) {
      if (!selectedVisible(p)) continue;
      const int done = (*p)->groupNext && !gSelectSiblings ? gPlacedHooks.flipGroup(p, axis)
                                                           : flipPatInstance(p, axis, 1);
      if (done) any = 1;
    }
    if (any) {
      if (!undoing) keepMatches(0, 0);
      afterChange();
    }
    return 1;
  });
}

/* ---------------------------------------------------------------- reset */

PieceOutlineRec **resetSelOrientation(int32_t *code, uint8_t *splitPartner) {
  *code = 0;
  *splitPartner = 0;
  PatInstance **p = getFirstSelPatInstance();
  if (!p) return nullptr;
  const int32_t o = (*p)->orientation;
  *code = o;
  *splitPartner = (*p)->link ? 1 : 0;
  if (o == 0 || o == 5 || o == 6 || o == 9 || o == 10) return nullptr;
  if (linkMode() > 1 && o != kOrientFree) return nullptr;
  int32_t to = 0;
  if (linkMode() <= 1) {
    switch (o) {
      case 7: to = 5; break;
      case 8: to = 6; break;
      case 11: to = 9; break;
      case 12: to = 10; break;
      default: to = 0; break;
    }
  } else {
    /* On one-way fabric the base code of the bundle's direction. */
    applyFlipFlag(p, &to);
  }
  PieceOutlineRec **previous = (*p)->outline;
  invalPatInstance(p);
  if ((*p)->link && o == kOrientFree) {
    if (!rebuildSplitHalfOutline(p, to)) return nullptr;
  } else {
    if (!SetpatINstancePolyData(p, to, nullptr)) return nullptr;
  }
  markMoved(p);
  updatePatInstanceBox(p);
  invalPatInstance(p);
  return previous;
}

PieceOutlineRec **restoreSelOutline(PieceOutlineRec **outline, int32_t code) {
  PatInstance **p = getFirstSelPatInstance();
  if (!p || !outline) return nullptr;
  PieceOutlineRec **result = (*p)->link ? (*p)->outline : nullptr;
  invalPatInstance(p);
  (*p)->outline = outline;
  (*p)->orientation = code;
  markMoved(p);
  updatePatInstanceBox(p);
  invalPatInstance(p);
  return result;
}

/* ---------------------------------------------------------------- folding */

int32_t foldedCodeFor(int32_t code, int32_t mode) {
  const bool edge = mode == kFoldTop || mode == kFoldBottom;
  const bool side = mode == kFoldLeft || mode == kFoldEnd;
  if (!edge && !side) return -1;
  const int k = edge ? (mode == kFoldTop ? 0 : 1) : (mode == kFoldLeft ? 2 : 3);
  static const int32_t kTable[13][4] = {
      {5, 6, 9, 10},   {7, 8, 11, 12}, {7, 8, 9, 10},  {5, 6, 11, 12}, {-1, -1, -1, -1},
      {0, 0, -1, -1},  {0, 0, -1, -1}, {1, 1, -1, -1}, {1, 1, -1, -1}, {-1, -1, 0, 0},
      {-1, -1, 0, 0},  {-1, -1, 3, 3}, {-1, -1, 3, 3}};
  if (code < 0 || code > 12) return -1;
  return kTable[code][k];
}

int foldPatInstance(PatInstance **piece, int32_t mode, int checkStock, int sideEdges) {
  MrkOptionRec *o = options();
  MrkDoc **doc = gCurMarker;
  if (!piece || !o || !(*piece)->entry) return 0;
  const int32_t code = (*piece)->orientation;
  if (checkStock && code > 4 && nothingLeft(piece) &&
      !gMrkPlaceHooks.confirmExtraPiece((*piece)->entry))
    return 0;
  if (mode == kFoldAuto) {
    if (!sideEdges) {
      const int32_t mid = ((*piece)->top + (*piece)->bottom) / 2;
      mode = fabs(mid - o->fabricRect.top) < fabs(o->fabricRect.bottom - mid) ? kFoldTop
                                                                              : kFoldBottom;
    } else {
      const int32_t mid = ((*piece)->left + (*piece)->right) / 2;
      mode = fabs(mid - o->fabricRect.left) < fabs(o->markerLength - mid) ? kFoldLeft : kFoldEnd;
    }
  }
  const int32_t to = foldedCodeFor(code, mode);
  /* Open fabric has no fold: a piece there counts one unit in any code. */
  if (to < 0 || foldMode() == kFabricOpen) {
    SysBeep(1);
    return 0;
  }
  const bool books = !gMrkAppHooks.isMarkerBusy(doc);
  const int32_t oldBundle = (*piece)->bundle;
  if (books) releaseBundle(piece, doc);
  if (!SetpatINstancePolyData(piece, to, nullptr)) {
    if (books) rebundle(piece, oldBundle);
    return 0;
  }
  if (books) rebundle(piece, oldBundle);
  seatAgainst(piece, mode);
  markMoved(piece);
  MPieceRec **e = (*piece)->entry;
  MPieceRec **from = (*e)->partner ? (*e)->partner : e;
  const double half = (*e)->area / 2;
  if (to < 5) {
    (*from)->remaining--;
    if (!setAside(piece) && params()) params()->usedArea += half;
  } else {
    (*from)->remaining++;
    if (!setAside(piece) && params()) params()->usedArea -= half;
  }
  gMrkShellHooks.redrawPaletteEntry(from);
  return 1;
}

namespace {

/* Where each piece of the last fold lay before it and the code it got, by running id: undoing
   the fold (folding again) puts the pieces back where they were, not only against the edge. */
struct FoldPlace {
  DPoint before;
  int32_t code;
};
std::map<int32_t, FoldPlace> gFoldPlaces;

}  // namespace

int foldSelectedPieces(int32_t mode, int sideEdges) {
  if (gSelectSiblings) return 1;
  if (!gUndoRunning) gFoldPlaces.clear();
  bool skipped = false;
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c)) {
    if (!selectedVisible(p)) continue;
    if ((*p)->groupNext) {
      skipped = true;
      continue;
    }
    const DPoint before = (*p)->position;
    const int32_t code = (*p)->orientation;
    if (!foldPatInstance(p, mode, 1, sideEdges)) continue;
    auto it = gFoldPlaces.find((*p)->id);
    if (gUndoRunning && it != gFoldPlaces.end() && it->second.code == code) {
      movePatInstance(p, it->second.before.x - (*p)->position.x,
                      it->second.before.y - (*p)->position.y);
      updatePatInstanceBox(p);
    }
    gFoldPlaces[(*p)->id] = FoldPlace{before, (*p)->orientation};
  }
  if (skipped) SysBeep(1);
  return 1;
}

int foldSelection(int32_t flag) {
  const int32_t fm = foldMode();
  const int32_t mode = fm == 1 && flag == 0 ? kFoldTop : fm == 2 && flag == 0 ? kFoldBottom
                                                                              : kFoldAuto;
  return framed([&] {
    const bool undoing = takeBackMatchMoves();
    const int r = foldSelectedPieces(mode, flag);
    if (r == 1) {
      if (!undoing) keepMatches(1, flag != 0);
      afterChange();
    }
    return r;
  });
}

int moveFoldedPiece(PatInstance **piece, int32_t direction) {
  MrkOptionRec *o = options();
  if (!piece || !o) return 0;
  const int32_t code = (*piece)->orientation;
  int32_t to = -1;
  if (direction == 1) {
    if ((code == 5 || code == 7) && (*piece)->top != 0) to = code;
    else if (code == 6 || code == 8) to = code - 1;
  } else if (direction == 2) {
    if (code == 5 || code == 7) to = code + 1;
    else if ((code == 6 || code == 8) &&
             fabs((*piece)->bottom - o->fabricRect.bottom) >= kTol)
      to = code;
  }
  if (to < 0 || !SetpatINstancePolyData(piece, to, nullptr)) {
    (*piece)->flags &= (uint8_t)~kInstSelected;
    if (MrkStateRec *st = stateOf()) {
      st->selectedPieces--;
      setSelectionKind(st->selectedPieces, st->selectedGuides);
    }
    return 0;
  }
  seatAgainst(piece, to == 5 || to == 7 ? kFoldTop : kFoldBottom);
  markMoved(piece);
  return 1;
}

int moveSelectedFolds(int32_t direction) {
  int moved = 0;
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c))
    if (selectedVisible(p) && !(*p)->groupNext && moveFoldedPiece(p, direction)) moved = 1;
  if (!moved) SysBeep(1);
  return moved;
}

int moveSelectionFold(int32_t direction) {
  int32_t d;
  if (direction == 4) d = 1;
  else if (direction == 8) d = 2;
  else return 0;
  return framed([&] {
    const int r = moveSelectedFolds(d);
    if (r == 1) afterChange();
    return r;
  });
}

/* ---------------------------------------------------------------- fold mode */

void recountPieceEntries(MrkDoc **doc) {
  if (!doc) return;
  const int32_t layout = (*doc)->params ? (*(*doc)->params)->fabricLayout : 0;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) (*e)->remaining = (*e)->total;
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p;
       p = getNextVisPatInstance(&c)) {
    MPieceRec **e = (*p)->entry;
    if (!e || ((*p)->link && !(*p)->linkCounts)) continue;
    if (layout == kFabricOpen || (*p)->orientation >= 5) {
      (*e)->remaining--;
    } else if ((*e)->partner) {
      (*e)->remaining--;
      (*(*e)->partner)->remaining--;
    } else {
      (*e)->remaining -= 2;
    }
    if ((*p)->flags & kInstSingleOfPair) (*e)->remaining++;
  }
  /* Every copy slot is handed out again from full counts: reassigning over the counts the
     pieces already hold found none free and left every piece without its garment copy. */
  if (!(*doc)->busy) {
    resetAllGarmentCopyCounts(doc);
    reassignAllBundles(doc);
  }
}

void setFoldMode(int32_t mode) {
  MrkParamRec *prm = params();
  MrkDoc **doc = gCurMarker;
  if (!prm || mode == prm->fabricLayout) return;
  const int32_t old = prm->fabricLayout;
  /* Pieces may be taken off and purged, and what the undo record would toggle changes
     meaning: the record goes first. */
  clearMarkerUndo();
  bool recount = false, tookOff = false;
  MrkCursor c;
  if (old == kFabricOpen) {
    gMrkPlaceHooks.prepareSetAsideFold(doc);
    for (PatInstance **p = getFirstVisPatInstance(kOrderRight, doc, &c); p;
         p = getNextVisPatInstance(&c)) {
      MPieceRec **e = (*p)->entry;
      if (!e || ((*p)->link && !(*p)->linkCounts)) continue;
      MPieceRec **from = (*e)->partner ? (*e)->partner : e;
      if ((*from)->remaining >= 1) {
        (*from)->remaining--;
      } else {
        removePatInstance(p, doc, 1);
        tookOff = true;
      }
    }
    recount = true;
  } else if (mode == kFabricOpen) {
    gMrkPlaceHooks.revertSetAsideFold(doc);
    for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p;
         p = getNextVisPatInstance(&c)) {
      const bool wasFolded = (*p)->orientation >= 5;
      if (wasFolded) foldPatInstance(p, kFoldAuto, 0, (*p)->orientation >= 9);
      MPieceRec **e = (*p)->entry;
      if (!e || ((*p)->link && !(*p)->linkCounts)) continue;
      if ((*e)->garment && ((*(*e)->garment)->flags & kGarmentSetAside)) continue;
      MPieceRec **to = !wasFolded && (*e)->partner ? (*e)->partner : e;
      (*to)->remaining++;
    }
    recount = true;
  } else if (mode == kFabricFolded || mode == kFabricTubular) {
    /* Only one fold edge is left: the pieces on the other one are unfolded or taken off. */
    const int32_t a = mode == kFabricFolded ? 6 : 5, b = mode == kFabricFolded ? 8 : 7;
    for (PatInstance **p = getFirstVisPatInstance(kOrderRight, doc, &c); p;
         p = getNextVisPatInstance(&c)) {
      if ((*p)->orientation != a && (*p)->orientation != b) continue;
      if (nothingLeft(p)) {
        removePatInstance(p, doc, 1);
        tookOff = true;
      } else {
        foldPatInstance(p, kFoldAuto, 0, 0);
      }
    }
  }
  if (tookOff) {
    purgeHiddenInstances(doc);
    updateMarkerLength(doc);
  }
  prm->fabricLayout = mode;
  if (recount) recountPieceEntries(doc);
  gPlacedHooks.resortInstanceLists(doc);
  gMrkRedrawHooks.invalStatusStrip();
}
