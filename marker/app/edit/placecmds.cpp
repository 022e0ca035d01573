/*
 * placecmds.cpp: the placement commands with undo, the defaults of gMrkPlaceHooks and the
 * installation of the placement services (see placecmds.h).
 */
#include "marker/app/edit/placecmds.h"

#include <math.h>
#include <string.h>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/commands/splitpiece.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/foldcmds.h"
#include "marker/app/edit/groupcmds.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/edit/mrkundo.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/model/matchcheck.h"
#include "marker/model/guidedialog.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "marker/model/queries.h"
#include "platform/toolbox/sound.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/hooktrace.h"

namespace {

/* ---- Defaults of the hooks ---- */
void trace(const char *zName, int32_t a = 0) { traceCmd(zName, a, 0, 0, 0); }

// Returning nil makes placePieceFromPalette stop before it takes anything from the stock, so with
// this default a palette placement changes nothing.
MPieceRec **noPaletteEntry(int32_t item) {
  traceHookDefault("gMrkPlaceHooks.noPaletteEntry");
  trace("paletteItemEntry", item);
  return nullptr;
}
int allowExtraPiece(MPieceRec **) {
  traceHookDefault("gMrkPlaceHooks.allowExtraPiece");
  trace("confirmExtraPiece");
  return 1;
}
// The point is left unset on 0, so a caller may read it only after a nonzero result.
// placePieceFromPalette answers 0 by giving the piece back to the stock.
int noPane(Point *) {
  traceHookDefault("gMrkPlaceHooks.noPane");
  trace("waitForPane");
  return 0;
}
// scaledToModel divides by this value, so a missing marker and a zero, negative or tiny scale all
// give 1.0. At scale 0.5 the window point 100 becomes 200 in the model, and 200 becomes 100 again
// on the way back.
double displayScale(void) {
  MrkDoc **d = gCurMarker;
  const double s = d && (*d)->patDoc && (*(*d)->patDoc)->state ? (*(*(*d)->patDoc)->state)->scale
                                                                 : 1.0;
  return s > 0.0001 ? s : 1.0;
}
DPoint scaledToModel(Point where) {
  traceHookDefault("gMrkPlaceHooks.scaledToModel");
  const double s = displayScale();
  return makeDPt(where.h / s, where.v / s);
}
// Rounds to the nearest whole window unit, so a trip to the window and back is not exact: at scale
// 0.5 the model value 101 gives 50.5, rounded to 51, which reads back as 102.
Point scaledToWindow(DPoint p) {
  traceHookDefault("gMrkPlaceHooks.scaledToWindow");
  const double s = displayScale();
  Point w;
  w.h = (short)lround(p.x * s);
  w.v = (short)lround(p.y * s);
  return w;
}
// Vector and extra piece are cleared as well, so a caller that reads them after the 0 finds no
// movement. dragSelectionCmd then records no undo, and placePieceFromPalette makes its own overlap
// check.
int noDrag(Point, int, double *dx, double *dy, PatInstance ***extra) {
  traceHookDefault("gMrkPlaceHooks.noDrag");
  trace("trackDragPieces");
  *dx = *dy = 0;
  *extra = nullptr;
  return 0;
}
int noDuplicate(void) {
  traceHookDefault("gMrkPlaceHooks.noDuplicate");
  trace("duplicateSelection");
  return 0;
}
/* The marker's files install these four at start-up. */
void tracePrepareFold(MrkDoc **) { traceHookDefault("prepareSetAsideFold"); }
void traceRevertFold(MrkDoc **) { traceHookDefault("revertSetAsideFold"); }
int noCutOrderPoint(Point) {
  traceHookDefault("cutOrderFromPoint");
  return 0;
}
/* The lane margin of the marker's parameters (the settings dialog's item 72), centimetres. */
double markerLaneMargin(MrkDoc **doc) {
  return doc && (*doc)->params ? (*(*doc)->params)->laneMargin : 0;
}
int noDialog419(void) {
  traceHookDefault("selectionDialog419");
  return 0;
}

// Follows the handles afresh from the current marker at each call and gives nil as soon as one
// link is absent, so callers must test the result.
MrkStateRec *stateOf(void) {
  MrkDoc **d = gCurMarker;
  return d && (*d)->patDoc && (*(*d)->patDoc)->state ? *(*(*d)->patDoc)->state : nullptr;
}
MrkParamRec *params(void) {
  return gCurMarker && (*gCurMarker)->params ? *(*gCurMarker)->params : nullptr;
}
bool linesLocked(void) {
  return gCurMarker && (*gCurMarker)->options &&
         ((*(*gCurMarker)->options)->flags & kMrkOptLinesLocked);
}

// Raises the selected count by hand along with the flag. The early return for a piece already
// selected keeps the count from rising twice for one piece.
void selectExtra(PatInstance **extra) {
  if (!extra || ((*extra)->flags & kInstSelected)) return;
  (*extra)->flags |= kInstSelected;
  if (MrkStateRec *st = stateOf()) st->selectedPieces++;
  invalMrkSelSummary();
}

/* ---- The undo record's operations in the form it calls them ---- */
void opRemoveOrRestore(int restore) { removeOrRestoreSelection(restore ? 0 : 1); }
void opDelete(void) { deleteSelection(); }
// The selection is invalidated before and after the move so that both the places left and the
// places reached are redrawn. Overlap is checked last, on the final positions.
void opMoveSelection(double dx, double dy) {
  invalSelection();
  moveSelected(dx, dy);
  moveSelectedGuideLines(dx, dy);
  invalSelection();
  checkSelectionOverlap();
}
void opPair(PatInstance **moved, PatInstance **onto) { pairPatInstances(moved, onto); }
void opGroup(void) { groupSelectedPieces(); }
void opUngroup(void) { ungroupSelectedPieces(); }
int opFoldMove(int32_t direction) { return moveSelectionFold(direction); }

/* ---- The menus' names of the commands ---- */
long (*gPreviousRun)(const char *, int32_t) = nullptr;

// Looks the name up in the table from top to bottom. A name not found here goes on to the routine
// that was installed before this one, or gives 0 when there was none, so commands of other parts
// keep working.
long runPlacementCommand(const char *zName, int32_t arg) {
  struct Entry {
    const char *name;
    long (*run)(int32_t);
  };
  // The entries adapt commands of different signatures to one form, and most ignore the argument.
  // The rotation passes cosine 0 and sine 1, a quarter turn. The guide line passes mode -1, which
  // opens the dialog, so its zero point is not used.
  static const Entry kCommands[] = {
      {"deleteSelectionCmd", [](int32_t) -> long { return deleteSelectionCmd(); }},
      {"duplicateSelectionCmd", [](int32_t) -> long { return duplicateSelectionCmd(); }},
      {"removeAllPiecesCmd", [](int32_t) -> long { return removeAllPiecesCmd(); }},
      {"takeBackGarmentsCmd", [](int32_t) -> long { return takeBackGarmentsCmd(); }},
      {"removeAllLinesCmd", [](int32_t) -> long { return removeAllLinesCmd(); }},
      {"splitPieceCmd", [](int32_t) -> long { return splitPieceCmd(); }},
      {"rotateSelectionCmd", [](int32_t) -> long { return rotateSelectionCmd(0, 1); }},
      {"rotateGarment180Cmd", [](int32_t) -> long { return rotateGarment180Cmd(); }},
      {"foldSelectionCmd", [](int32_t a) -> long { return foldSelectionCmd(a); }},
      {"resetOrientationCmd", [](int32_t) -> long { return resetOrientationCmd(); }},
      {"groupCmd", [](int32_t) -> long { return groupCmd(1); }},
      {"selectionDialog419", [](int32_t) -> long { return gMrkPlaceHooks.selectionDialog419(); }},
      {"ungroupCmd", [](int32_t) -> long { return ungroupCmd(); }},
      {"pairPiecesCmd", [](int32_t) -> long { return pairPiecesCmd(); }},
      {"mirrorMarkerCmd", [](int32_t a) -> long { return mirrorMarkerCmd(a); }},
      {"addGuideLineCmd", [](int32_t) -> long { return addGuideLineCmd(Point{0, 0}, -1, 0); }},
      {"setCutOrderCmd", [](int32_t a) -> long {
         // Argument 0 asks for copy 1 and every other argument for copy 0. With fromList set, the
         // point is not read.
         const long done = setCutOrderCmd(Point{0, 0}, 1, a == 0 ? 1 : 0);
         if (done) gMrkUndoOps.selectCutOrderTool();
         return done;
       }},
  };
  for (const Entry &e : kCommands) {
    if (strcmp(zName, e.name) != 0) continue;
    traceCmd(zName, arg, 0, 0, 0);
    return e.run(arg);
  }
  return gPreviousRun ? gPreviousRun(zName, arg) : 0;
}

}  // namespace

// The values are matched to the fields of MrkPlaceHooks by position, so a hook added or moved in
// the struct must be added or moved here at the same place.
MrkPlaceHooks gMrkPlaceHooks = {noPaletteEntry,  allowExtraPiece,  noPane,
                                scaledToModel,   scaledToWindow,   noDrag,
                                matchCorrection, noDuplicate,      tracePrepareFold,
                                traceRevertFold, noCutOrderPoint,  markerLaneMargin,
                                noDialog419};

/* ---------------------------------------------------------------- the commands */

int placeFromPaletteCmd(int32_t item, int16_t modifiers) {
  PatInstance **extra = nullptr;
  // The mouse tracking and the drag happen inside this call. The piece the drop was adjusted
  // against joins the selection only at the end, so the undo record and markSelection run before
  // this command selects it.
  if (!placePieceFromPalette(item, modifiers, &extra)) return 0;
  recordPlaceUndo();
  markSelection();
  selectExtra(extra);
  return 1;
}

// Split partners are selected first so that the record and the deletion both work on the widened
// selection. The record must come before deleteSelection, which ends by clearing the selection.
int deleteSelectionCmd(void) {
  if (isMrkSelEmpty()) return 0;
  selectSplitPartners(gCurMarker);
  recordDeleteUndo();
  markSelection();
  deleteSelection();
  return 1;
}

int duplicateSelectionCmd(void) {
  if (!gMrkPlaceHooks.duplicateSelection()) return 0;
  recordPlaceUndo();
  markSelection();
  return 1;
}

int removeAllPiecesCmd(void) {
  recordDeleteUndo();
  selectAllPieces(1);
  invalSelection();
  // Lines are deselected before markSelection so that only pieces are selected when it runs;
  // removeAllLinesCmd does the reverse with the pieces.
  clearLineSelection(1);
  markSelection();
  clearMarker(1);
  return 1;
}

// Replaces the user's selection by the visible set-aside pieces and hands it to
// deleteSelectionCmd, which adds split partners and records the one undo step. The earlier
// selection is gone even when nothing is found.
int takeBackGarmentsCmd(void) {
  if (!gCurMarker) return 0;
  invalSelection();
  clearAllSelection(1);
  for (MrkListNode **n = (*gCurMarker)->listByLeft; n; n = (*n)->next) {
    // Hidden pieces are still in the list although they are off the marker, so they must be passed
    // over or they would count as something to take back.
    PatInstance **p = (PatInstance **)(*n)->item;
    if (p && !((*p)->flags & kInstHidden) && isSetAside(p)) selectPatInstance(p);
  }
  invalMrkSelSummary();
  if (isMrkSelEmpty()) {
    SysBeep(1);
    return 0;
  }
  invalSelection();
  return deleteSelectionCmd();
}

int removeAllLinesCmd(void) {
  recordDeleteUndo();
  // The lock is lifted before the lines are selected and is not set again here, so lines stay
  // unlocked after the command.
  if (MrkOptionRec *o = gCurMarker && (*gCurMarker)->options ? *(*gCurMarker)->options : nullptr)
    o->flags &= ~(uint32_t)kMrkOptLinesLocked;
  selectAllLines(1);
  invalSelection();
  clearPieceSelection(1);
  markSelection();
  hideAllLines();
  return 1;
}

int splitPieceCmd(void) {
  PatInstance **piece = getFirstSelPatInstance();
  if (!piece) return 0;
  /* A folded or paired piece, or a half, would change what its halves count in the stock. */
  if ((*piece)->orientation > kOrientFree || ((*piece)->flags & kInstSingleOfPair) ||
      (*piece)->link) {
    SysBeep(1);
    return 0;
  }
  // The question comes before the old undo record is cleared, so a user who cancels the split can
  // still undo the previous command.
  if (!askSplitPiece(piece)) return 0;
  /* The old record goes first: its release may purge hidden pieces, never the new halves. */
  clearMarkerUndo();
  PatInstance **first = nullptr, **second = nullptr;
  if (!splitPieceInTwo(piece, &first, &second)) {
    SysBeep(1);
    clearMarkerUndo();
    return 0;
  }
  recordSplitUndo(piece, first, second);
  markSelection();
  return 1;
}

// Passes the tracker's result through. Only a nonzero result is recorded, with the vector the
// tracker reported, so a click without movement leaves the previous undo record alone.
int dragSelectionCmd(Point where) {
  double dx = 0, dy = 0;
  PatInstance **extra = nullptr;
  const int r = gMrkPlaceHooks.trackDragPieces(where, 1, &dx, &dy, &extra);
  if (!r) return r;
  markSelection();
  recordMoveUndo(dx, dy);
  if (extra) {
    selectExtra(extra);
    invalPatInstance(extra);
    invalSelection();
  }
  return r;
}

// The angle is given as cosine and sine: (0, 1) is a quarter turn and (-1, 0) a half turn. When
// nothing was rotated, no record replaces the earlier one.
int rotateSelectionCmd(double cosA, double sinA) {
  const int r = rotateSelection(cosA, sinA);
  if (r) {
    markSelection();
    recordRotateUndo(cosA, sinA);
  }
  return r;
}

// Widens the selection from its first piece, in the left order, to the pieces that belong with it,
// then turns them all by a half turn through rotateSelectionCmd, which also records the undo.
int rotateGarment180Cmd(void) {
  PatInstance **piece = nullptr;
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p && !piece;
       p = getNextPatInstance(&c))
    if ((*p)->flags & kInstSelected) piece = p;
  if (!piece) return 0;
  invalSelection();
  clearAllSelection(1);
  // Nap mode 3 limits the turn to the same copy of the garment; in any other mode, or without
  // parameters, the pieces of the same size are taken.
  if (params() && params()->napMode == 3) selectSameGarmentCopy(piece);
  else selectSameSize(piece);
  if (MrkStateRec *st = stateOf()) setSelectionKind(st->selectedPieces, st->selectedGuides);
  invalSelection();
  return rotateSelectionCmd(-1, 0);
}

int flipSelectionCmd(int axis) {
  const int r = flipSelection(axis);
  if (r) {
    markSelection();
    recordFlipUndo(axis);
  }
  return r;
}

int foldSelectionCmd(int32_t flag) {
  const int r = foldSelection(flag);
  if (r) {
    markSelection();
    recordFoldUndo(flag);
  }
  return r;
}

int moveFoldCmd(int8_t direction) {
  const int r = moveSelectionFold(direction);
  if (r) {
    markSelection();
    recordFoldMoveUndo(direction);
  }
  return r;
}

// A nil outline means nothing was reset. Otherwise the outline, code and partner describe the
// state before the reset and go to the undo record together.
int resetOrientationCmd(void) {
  int32_t code = 0;
  uint8_t partner = 0;
  PieceOutlineRec **previous = resetSelOrientation(&code, &partner);
  if (!previous) return 0;
  markSelection();
  recordResetUndo(previous, code, partner);
  return 1;
}

// A nonzero check refuses, with a beep, a selection for which twoSetAsideSelected holds; the menu
// command passes 1. Zero skips the test.
int groupCmd(int check) {
  if (check && twoSetAsideSelected()) {
    SysBeep(1);
    return 0;
  }
  groupSelectedPieces();
  markSelection();
  recordGroupUndo();
  return 1;
}

int ungroupCmd(void) {
  ungroupSelectedPieces();
  markSelection();
  recordUngroupUndo();
  return 1;
}

int pairPiecesCmd(void) {
  double dx = 0, dy = 0;
  PatInstance **onto = nullptr, **moved = nullptr;
  if (!pairSelectedPieces(&dx, &dy, &onto, &moved)) return 0;
  markSelection();
  recordPairUndo(dx, dy, onto, moved);
  return 1;
}

int mirrorMarkerCmd(int axis) {
  const int r = mirrorMarker(gCurMarker, axis, 0);
  if (r) {
    markSelection();
    recordMirrorUndo(axis);
  }
  // The pieces are deselected whether or not the mirror succeeded, but only after the undo has
  // been recorded.
  clearPieceSelection(1);
  return r;
}

// A negative mode takes the line from the dialog and ignores the point and flag. Otherwise the
// point is converted from window to model units first.
int addGuideLineCmd(Point where, int32_t mode, int flag) {
  int r;
  if (mode < 0) r = runNewGuideLineDialog() ? 1 : 0;
  else r = addGuideLineAt(gMrkPlaceHooks.windowToModel(where), mode, flag);
  if (r) {
    recordGuideLineUndo();
    markSelection();
  }
  // A new line is selected when it is made. With lines locked it must not stay selected, but the
  // undo record and markSelection still need it, so the deselection comes after them.
  if (linesLocked()) clearLineSelection(1);
  return r;
}

int setCutOrderCmd(Point where, int fromList, int copy) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  // The order is copied before either path can change it. The copy goes to the undo record when
  // the order was set and is disposed here when it was not, so each way out must do exactly one of
  // the two.
  MrkListNode **kept = copyMrkList((*doc)->listPlaced);
  int done;
  if (fromList) {
    resetCutOrder(doc, copy);
    done = 1;
  } else {
    done = gMrkPlaceHooks.cutOrderFromPoint(where);
  }
  if (done) {
    recordCutOrderUndo(kept);
    clearAllSelection(1);
    gMrkRedrawHooks.invalMarkerPane();
  } else {
    disposeMrkNodeChain(kept);
  }
  return done;
}

/* ---------------------------------------------------------------- installation */

void installMarkerPlacement(void) {
  gPlacedHooks.rotateGroup = rotateGroup;
  gPlacedHooks.flipGroup = flipGroup;
  gPlacedHooks.selectGroup = selectGroupHook;
  gPlacedHooks.inSameGroup = inSameGroupHook;
  gMrkSelectHooks.selectGroupMates = selectGroupMates;
  gMrkSelectHooks.deselectGroupMates = deselectGroupMates;
  // The op routines stand in where the undo record's signature or meaning differs from the model
  // routine; the others are installed directly.
  gMrkUndoOps.deleteSelection = opDelete;
  gMrkUndoOps.removeOrRestoreSelection = opRemoveOrRestore;
  gMrkUndoOps.moveSelectionBy = opMoveSelection;
  gMrkUndoOps.movePieceRedraw = movePieceRedraw;
  gMrkUndoOps.pairPatInstances = opPair;
  gMrkUndoOps.unpairPatInstances = unpairPatInstances;
  gMrkUndoOps.groupSelectedPieces = opGroup;
  gMrkUndoOps.ungroupSelectedPieces = opUngroup;
  gMrkUndoOps.rotateSelection = rotateSelection;
  gMrkUndoOps.flipSelection = flipSelection;
  gMrkUndoOps.foldSelection = foldSelection;
  gMrkUndoOps.moveSelectionFold = opFoldMove;
  gMrkUndoOps.restoreSelOutline = restoreSelOutline;
  gMrkUndoOps.resetSelOrientation = resetSelOrientation;
  gMrkUndoOps.purgeHiddenLines = purgeDeletedGuideLines;
  // A second installation must not save this routine as its own predecessor, or an unknown command
  // name would call it without end.
  if (gMrkCmdHooks.run != runPlacementCommand) {
    gPreviousRun = gMrkCmdHooks.run;
    gMrkCmdHooks.run = runPlacementCommand;
  }
}
