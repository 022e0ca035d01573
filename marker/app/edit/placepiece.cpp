/*
 * placepiece.cpp: placing pieces from the palette or at a point, and taking the selection off
 * the marker and putting it back (see placecmds.h). The commands themselves are placecmds.cpp's.
 */
#include "marker/app/edit/placecmds.h"

#include <math.h>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/draw/mrkdraw.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "platform/toolbox/sound.h"

namespace {

MrkParamRec *paramsOf(MrkDoc **doc) { return doc && (*doc)->params ? *(*doc)->params : nullptr; }
MrkOptionRec *optionsOf(MrkDoc **doc) {
  return doc && (*doc)->options ? *(*doc)->options : nullptr;
}
MrkStateRec *stateOf(MrkDoc **doc) {
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->state ? *(*(*doc)->patDoc)->state : nullptr;
}

// Both bits describe the layout as it was before pieces were added or taken off, so they are
// dropped after such a change. The other option bits are kept.
void clearOverlapBits(MrkDoc **doc) {
  if (MrkOptionRec *o = optionsOf(doc)) o->flags &= ~(uint32_t)(kMrkOptOverlap | kMrkOptMatchBroken);
}

/* The selected-piece count raised for a new selected piece, with the summary's mask bits. */
void countNewSelected(PatInstance **p, MrkDoc **doc) {
  MrkStateRec *st = stateOf(doc);
  if (!st) return;
  st->selectedPieces++;
  // The kind is set from the counts first and the fold and pair bits are added to it afterwards,
  // so this order must stay. Orientation 6 adds the folded bit and 9 the pair bit; 4 adds neither.
  setSelectionKind(st->selectedPieces, st->selectedGuides);
  if ((*p)->orientation >= 5 && (*p)->orientation <= 8) st->selectionKind |= kMrkSelFolded;
  if ((*p)->orientation > 8) st->selectionKind |= kMrkSelPair;
}

/* The outline the entry has (or will have) for the code, for its bounds. */
PieceOutlineRec **boundsOutline(MPieceRec **entry, int32_t code) {
  // A cached outline may exist without data yet. The entry's own outline then serves for the
  // bounds, whatever the orientation code asks for.
  PieceOutlineRec **o = cachedOutlineFor(entry, code);
  return o && outlineHoldsData(o) ? o : (*entry)->outline;
}


}  // namespace

/* ---------------------------------------------------------------- placing */

int32_t chooseDropOrientation(MPieceRec **entry) {
  // Each tool asks for one orientation. A case that the piece, the nap mode or the fabric forbids
  // breaks out of the switch to the beep, and the piece is still placed, in its normal
  // orientation. Without parameters the nap mode and the layout both count as 0.
  const int32_t tool = gMrkDrawHooks.currentTool();
  const MrkParamRec *prm = paramsOf(gCurMarker);
  const uint8_t link = prm ? prm->napMode : 0;
  const int32_t fold = prm ? prm->fabricLayout : 0;
  switch (tool) {
    case kToolFlipH:
      if ((*entry)->noFlip || link == 1) break;
      return kOrientMirrorX;
    case kToolFlipV:
      if ((*entry)->noFlip) break;
      return kOrientMirrorY;
    case kToolRotate180:
      if (link == 1) break;
      return kOrientHalfTurn;
    case kToolFold:
      if (fold == kFabricOpen) break;
      // Tubular fabric takes the second fold and every other layout that is not open takes the
      // first.
      return fold == kFabricTubular ? kOrientFoldSecond : kOrientFoldFirst;
    default:
      return kOrientNormal;
  }
  SysBeep(1);
  return kOrientNormal;
}

// Finds the position that puts the piece's box, not its origin, against the chosen edges. The box
// holds left, top, right and bottom, so the offset is subtracted: with marker length 100 and a box
// starting at 2, x is 98 and the left edge lands on 100.
void findFreePosition(MPieceRec **entry, int32_t code, DPoint *position, MrkDoc **doc) {
  const MrkOptionRec *o = optionsOf(doc);
  const double *b = (*boundsOutline(entry, code))->box;
  const double length = o ? o->markerLength : 0;
  const double top = o ? o->fabricRect.top : 0, bottom = o ? o->fabricRect.bottom : 0;
  if (code > 4) {
    /* On its fold edge at the end of the marker, flush against the edge. */
    const bool topEdge = code == kOrientFoldFirst || code == kOrientFoldFirstX;
    *position = makeDPt(length - b[0], topEdge ? top - b[1] : bottom - b[3]);
    return;
  }
  if (PatInstance **last = findLastPlacedPiece(doc)) {
    const double *lb = (*(*last)->outline)->box;
    const double lastBottom = lb[3] + (*last)->position.y;
    // The piece goes under the last one when the height left over is enough, an exact fit
    // included. With the fabric bottom at 150 and the last piece ending at 90, a piece 60 high
    // fits and 61 does not. It is aligned with the last piece's left edge; otherwise it starts at
    // the marker's end, at the top.
    if (bottom - lastBottom >= b[3] - b[1]) {
      *position = makeDPt(lb[0] + (*last)->position.x - b[0], lastBottom - b[1]);
      return;
    }
  }
  *position = makeDPt(length - b[0], top - b[1]);
}

// Starts from the first visible piece in the right order and looks for the lowest one among those
// that share its stretch of the marker. The candidate changes on the way, so later pieces are
// measured against the left edge of the new one.
PatInstance **findLastPlacedPiece(MrkDoc **doc) {
  MrkCursor c;
  PatInstance **cand = getFirstVisPatInstance(kOrderRight, doc, &c);
  if (!cand) return nullptr;
  for (PatInstance **p = getNextVisPatInstance(&c); p; p = getNextVisPatInstance(&c)) {
    const int32_t reach = (*p)->right - (*cand)->left;
    // The walk can stop at the first piece that ends at or before the candidate's left edge only
    // because the list is ordered by right edges.
    if (reach < 1) break;
    // A difference of 1 between whole-number bounds may come from rounding alone, so the exact
    // edges decide: a piece ending at 50.3 does not reach a candidate starting at 50.6 and is
    // skipped.
    if (reach == 1) {
      const double exactRight = (*(*p)->outline)->box[2] + (*p)->position.x;
      const double exactLeft = (*(*cand)->outline)->box[0] + (*cand)->position.x;
      if (exactRight < exactLeft) continue;
    }
    if ((*p)->bottom > (*cand)->bottom) cand = p;
  }
  return cand;
}

// The caller must already have taken the piece from the stock, since a failed creation gives it
// back here. With automatic set, x and y are ignored and the free position is used.
PatInstance **placePieceAt(MPieceRec **entry, int32_t code, double x, double y, int automatic,
                           MrkDoc **doc) {
  if (!entry || !doc) return nullptr;
  if (automatic) {
    DPoint at;
    findFreePosition(entry, code, &at, doc);
    x = at.x;
    y = at.y;
  }
  PatInstance **p = newPatInstance(entry, x, y, code, 1, doc);
  if (!p) {
    returnPieceToStock(entry, code, 1);
    return nullptr;
  }
  const MrkOptionRec *o = optionsOf(doc);
  double dx = 0, dy = 0;
  // The correction is asked for only in match mode 3. Moving the piece changes its bounds, so the
  // sorted lists are put in order again afterwards.
  if (o && o->matchMode == 3 && gMrkPlaceHooks.matchCorrection(p, &dx, &dy)) {
    movePatInstance(p, dx, dy);
    resortInstanceLists(doc);
  }
  countNewSelected(p, doc);
  invalPatInstance(p);
  clearOverlapBits(doc);
  gMrkRedrawHooks.invalStatusStrip();
  return p;
}

// Moves the piece so that its origin lies under the cursor horizontally and its box touches the
// top of the fabric. With the fabric top at 0 and the box top at -5, it moves down by 5. The point
// is then rewritten to the piece's origin, so the drag starts from where the piece really is.
void seatPieceAtCursor(Point *where, PatInstance **piece, MrkDoc **doc) {
  const MrkOptionRec *o = optionsOf(doc);
  const DPoint m = gMrkPlaceHooks.windowToModel(*where);
  PieceOutlineRec **out = (*piece)->outline;
  const DPoint ref = makeDPt((*out)->origin.x + (*piece)->position.x,
                             (*out)->origin.y + (*piece)->position.y);
  const double top = o ? o->fabricRect.top : 0;
  movePatInstance(piece, m.x - ref.x, top - ((*out)->box[1] + (*piece)->position.y));
  *where = gMrkPlaceHooks.modelToWindow(makeDPt((*out)->origin.x + (*piece)->position.x,
                                                (*out)->origin.y + (*piece)->position.y));
}

PatInstance **placePieceFromPalette(int32_t item, int16_t modifiers, PatInstance ***extra) {
  *extra = nullptr;
  MrkDoc **doc = gCurMarker;
  MPieceRec **entry = doc ? gMrkPlaceHooks.paletteItemEntry(item) : nullptr;
  if (!entry) return nullptr;
  int32_t code = (modifiers & kModOption) ? kOrientNormal : chooseDropOrientation(entry);
  // The code is passed by address and may come back changed. The same variable must be used for
  // the new piece and for every return to the stock, so that what is given back matches what was
  // taken.
  takePieceFromStock(entry, &code);
  if (modifiers & kModShift) return placePieceAt(entry, code, 0, 0, 1, doc);
  /* The button is tracked until it is in the pane; released outside it, nothing is placed. */
  Point where;
  if (!gMrkPlaceHooks.waitForPane(&where)) {
    returnPieceToStock(entry, code, 1);
    return nullptr;
  }
  PatInstance **p = newPatInstance(entry, 0, 0, code, 0, doc);
  if (!p) {
    returnPieceToStock(entry, code, 1);
    return nullptr;
  }
  countNewSelected(p, doc);
  seatPieceAtCursor(&where, p, doc);
  // Seating put the piece against the top edge, but a second-fold piece belongs on the bottom one.
  // A piece ending at 60 on fabric ending at 150 is moved down by 90.
  if ((*p)->orientation == kOrientFoldSecond || (*p)->orientation == kOrientFoldSecondX) {
    const MrkOptionRec *o = optionsOf(doc);
    const double bottom = (*(*p)->outline)->box[3] + (*p)->position.y;
    if (o) movePatInstance(p, 0, o->fabricRect.bottom - bottom);
  }
  double dx = 0, dy = 0;
  // A result of 0 does not cancel the placement: the piece stays where it was seated, and the
  // overlap check and status update are done here instead.
  if (!gMrkPlaceHooks.trackDragPieces(where, 1, &dx, &dy, extra)) {
    checkSelectionOverlap();
    gMrkRedrawHooks.invalStatusStrip();
  }
  resortInstanceLists(doc);
  return p;
}

/* ---------------------------------------------------------------- taking off */

void removeOrRestoreSelection(int remove) {
  MrkDoc **doc = gCurMarker;
  MrkStateRec *st = stateOf(doc);
  if (!doc || !st) return;
  if (st->selectedPieces > 0) {
    // The end line is invalidated before and after the length is updated so that both its old and
    // its new place are redrawn.
    gMrkRedrawHooks.invalEndLine(gMarkerWindow);
    if (!remove) {
      MrkCursor c;
      for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p;
           p = getNextPatInstance(&c))
        if (((*p)->flags & (kInstSelected | kInstHidden)) == (kInstSelected | kInstHidden))
          restorePatInstance(p, doc);
      invalSelection();
    } else {
      // Pieces are invalidated while they are still visible; in the restoring branch this waits
      // until they are shown again.
      invalSelection();
      MrkCursor c;
      for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p;
           p = getNextPatInstance(&c))
        if (((*p)->flags & (kInstSelected | kInstHidden)) == kInstSelected)
          removePatInstance(p, doc, 1);
    }
    gMrkRedrawHooks.invalStatusStrip();
    updateMarkerLength(doc);
    gMrkRedrawHooks.invalEndLine(gMarkerWindow);
  }
  if (st->selectedGuides > 0) {
    for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next) {
      if (!((*g)->flags & kGuideMarked)) continue;
      if (remove) (*g)->flags |= kGuideHidden;
      else (*g)->flags &= (uint8_t)~kGuideHidden;
      invalGuideLine(g);
    }
  }
}

// The selection is cleared only after the removal, which finds its pieces and lines by their
// selection. The result is 1 even when nothing was selected.
int deleteSelection(void) {
  removeOrRestoreSelection(1);
  clearAllSelection(1);
  clearOverlapBits(gCurMarker);
  return 1;
}

int clearMarker(int redraw) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  if (redraw) {
    gMrkRedrawHooks.invalPaletteCounts();
    gMrkRedrawHooks.invalEndLine(gMarkerWindow);
  }
  removeAllPieces(redraw);
  // With no pieces left, the stored length and used area must go to 0 along with them.
  if (MrkOptionRec *o = optionsOf(doc)) o->markerLength = 0;
  if (MrkParamRec *prm = paramsOf(doc)) prm->usedArea = 0;
  clearOverlapBits(doc);
  if (redraw) gMrkRedrawHooks.invalStatusStrip();
  return 1;
}

int addGuideLineAt(DPoint where, int32_t mode, int flag) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  // The display of guide lines is switched on first, as a line added while they are off could not
  // be seen.
  if (MrkStateRec *st = stateOf(doc)) st->flags |= kMrkStateGuidesShown;
  clearAllSelection(1);
  GuideLineRec **line = newGuideLine(where, mode == 1);
  if (!line) return 0;
  if (flag) (*line)->flags |= kGuideSplit;
  addGuideLineCounted(line, doc);
  invalGuideLine(line);
  return 1;
}
