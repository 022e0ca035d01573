/*
 * mrkundo.cpp: the marker's undo record, its recorders, undo routines and releases (see
 * mrkundo.h).
 */
#include "marker/app/edit/mrkundo.h"

#include <initializer_list>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/edit/mrklists.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"

// Undo here is a single record per marker whose undo routine leaves behind its own reversal. A
// recorder fills the record through fill, performMarkerUndo runs the stored routine, and that
// routine applies the inverse to the restored selection. It then flips the data block in place,
// installs a partner routine or records the opposite command, so a second undo does the command
// again. The record is reached through gCurMarker, so undo and release routines work only on the
// current marker. Replacing or clearing a record runs its release, which frees the block and
// purges hidden items where that record kept them.
uint8_t gUndoRunning = 0;

namespace {

/* ---- The data blocks ---- */
struct SplitData {
  // The split piece and its two halves. One side is on the marker and the other is taken off, so
  // the same three handles serve undo and redo.
  PatInstance **split, **first, **second;
};
struct MoveData {
  // The vector last applied to the selection; undoMove negates it before each use.
  double dx, dy;
};
struct CutOrderData {
  // The cut order that is not in use. The block owns this chain until a swap hands it to the
  // document.
  MrkListNode **list;
};
struct PairData {
  // The vector last applied to the moved piece, and whether the two pieces are paired now. Both
  // change on each undo.
  double dx, dy;
  PatInstance **onto, **moved;
  uint8_t paired;
};
struct RotateData {
  double cosA, sinA;
};
struct AxisData {
  uint8_t axis;
};
struct FoldData {
  int32_t flag;
};
struct FoldMoveData {
  int8_t direction;
};
struct ResetData {
  // The outline to put back, its orientation code, and whether the piece is half of a split piece,
  // which decides how redo works.
  PieceOutlineRec **outline;
  int32_t code;
  uint8_t splitPartner;
};

MrkUndoRec *recOf(MrkDoc **doc) {
  // A document without a pattern document or state has no undo record, so callers must expect nil.
  if (!doc || !(*doc)->patDoc || !(*(*doc)->patDoc)->state) return nullptr;
  return &(*(*(*doc)->patDoc)->state)->undo;
}
MrkUndoRec *rec(void) { return recOf(gCurMarker); }

// The cast is unchecked. It holds because a recorder installs an undo routine together with the
// block type that routine reads.
template <class T>
T *dataOf(void) {
  MrkUndoRec *r = rec();
  return r ? (T *)r->data : nullptr;
}

/* Calls the record's release and leaves it empty with the do-nothing release. */
void releaseAndEmpty(MrkUndoRec *r) {
  // The fields are emptied before the release runs, so a release that gets back here finds nothing
  // to call twice. The data pointer stays, because the release still needs it to free the block.
  void (*release)(void) = r->releaseProc;
  r->releaseProc = nullptr;
  r->undoProc = nullptr;
  r->kind = kUndoNone;
  if (release) release();
}

/* Releases the old record and fills the new one; a block of bytes when bytes > 0. Nil data
   and kind 0 when the block cannot be had. */
void *fill(uint8_t kind, void (*undo)(void), void (*release)(void), Size bytes, bool releaseOld) {
  MrkUndoRec *r = rec();
  if (!r) return nullptr;
  if (releaseOld) releaseAndEmpty(r);
  void *block = nullptr;
  if (bytes > 0) {
    // The old record is already released at this point, so a failed allocation loses the previous
    // undo as well as the new one.
    block = NewPtrClear(bytes);
    if (allocFailed(block)) {
      /* Nothing half-recorded stays behind: the record is empty. */
      r->data = nullptr;
      r->kind = kUndoNone;
      r->undoProc = nullptr;
      r->releaseProc = nullptr;
      return nullptr;
    }
  }
  r->data = (Ptr)block;
  r->kind = kind;
  r->undoProc = undo;
  r->releaseProc = release;
  // Without a block the record's own address is returned, so nil means failure in both cases. Only
  // recorders that asked for bytes may write through the result.
  return block ? block : (void *)r;
}

// Changes only the undo routine; kind, block and release stay, which lets two routines take turns
// on one block.
void install(void (*undo)(void)) {
  if (MrkUndoRec *r = rec()) r->undoProc = undo;
}

/* The two steps most undo routines begin with. */
void commonSteps(void) {
  // The present selection is invalidated first, while its bits still tell which items need
  // redrawing; the marked bits then replace it.
  invalSelection();
  restoreMrkSelection();
}

bool linesLocked(void) {
  return gCurMarker && (*gCurMarker)->options &&
         ((*(*gCurMarker)->options)->flags & kMrkOptLinesLocked);
}

void resort(void) { resortInstanceLists(gCurMarker); }

/* ---- Undo routines ---- */
void undoByDeleting(void);
void undoByRestoring(void);
void undoSplit(void);
void redoSplit(void);
void undoMove(void);
void swapCutOrderUndo(void);
void undoGroup(void);
void undoUngroup(void);
void togglePairUndo(void);
void undoGuideLine(void);
void toggleRotateUndo(void);
void toggleFlipUndo(void);
void toggleMirrorUndo(void);
void toggleFoldUndo(void);
void toggleFoldMoveUndo(void);
void undoResetOrientation(void);
void redoResetOrientation(void);

// Undoes a placement by deleting the placed items, then records that deletion, so the next undo
// goes to undoByRestoring and the two alternate.
void undoByDeleting(void) {
  commonSteps();
  gMrkUndoOps.deleteSelection();
  recordDeleteUndo();
}

void undoByRestoring(void) {
  commonSteps();
  gMrkUndoOps.removeOrRestoreSelection(1);
  // Locked guide lines may come back with the pieces, but must not stay selected afterwards.
  if (linesLocked()) clearLineSelection(1);
  updateOverlapFlag();
  /* The old release (releaseDeleted) purges only what is still hidden. */
  recordPlaceUndo();
}

void afterSplitSwap(void) {
  gMrkRedrawHooks.invalMarkerPane();
  gMrkRedrawHooks.invalStatusStrip();
  invalMrkSelSummary();
}

// Hides the halves and shows the split piece again. Nothing is freed, since redoSplit needs the
// same handles; releaseSplitUndo purges whichever side is hidden when the record goes.
void undoSplit(void) {
  SplitData *d = dataOf<SplitData>();
  if (!d) return;
  const SplitData s = *d;
  removePatInstance(s.first, gCurMarker, 1);
  removePatInstance(s.second, gCurMarker, 1);
  restorePatInstance(s.split, gCurMarker);
  clearAllSelection(1);
  selectPatInstance(s.split);
  gMrkUndoOps.checkOverlaps();
  install(redoSplit);
  afterSplitSwap();
}

void redoSplit(void) {
  SplitData *d = dataOf<SplitData>();
  if (!d) return;
  const SplitData s = *d;
  removePatInstance(s.split, gCurMarker, 1);
  restorePatInstance(s.first, gCurMarker);
  restorePatInstance(s.second, gCurMarker);
  clearAllSelection(1);
  selectPatInstance(s.first);
  gMrkUndoOps.checkOverlaps();
  selectPatInstance(s.second);
  install(undoSplit);
  afterSplitSwap();
}

void undoMove(void) {
  commonSteps();
  MoveData *d = dataOf<MoveData>();
  if (!d) return;
  // Negated in place before the move: a recorded (5, -2) becomes (-5, 2) and is applied, and the
  // next undo turns it back to (5, -2).
  d->dx = -d->dx;
  d->dy = -d->dy;
  const MoveData m = *d;
  gMrkUndoOps.moveSelectionBy(m.dx, m.dy);
  if (linesLocked()) clearLineSelection(1);
  // The instance lists are sorted by position, so they are put in order again after the pieces
  // moved.
  resort();
}

void swapCutOrderUndo(void) {
  CutOrderData *d = dataOf<CutOrderData>();
  MrkDoc **doc = gCurMarker;
  if (!d || !doc) return;
  MrkListNode **stored = d->list;
  // The document's chain and the stored one change places, so each chain keeps exactly one owner
  // and the next undo swaps them back.
  d->list = (*doc)->listPlaced;
  (*doc)->listPlaced = stored;
  gMrkUndoOps.selectCutOrderTool();
  // The stored order may have been empty; a fresh cut order is then built instead of leaving the
  // document without one.
  if (!(*doc)->listPlaced) resetCutOrder(doc, 1);
  gMrkRedrawHooks.invalMarkerPane();
}

void undoGroup(void) {
  commonSteps();
  gMrkUndoOps.ungroupSelectedPieces();
  recordUngroupUndo();
}

void undoUngroup(void) {
  commonSteps();
  gMrkUndoOps.groupSelectedPieces();
  recordGroupUndo();
}

void togglePairUndo(void) {
  commonSteps();
  PairData *d = dataOf<PairData>();
  if (!d) return;
  // With (3, 0) and paired 1, the piece moves by (-3, 0) and is unpaired, leaving paired 0. The
  // next undo moves it by (3, 0) and pairs it again.
  d->dx = -d->dx;
  d->dy = -d->dy;
  const PairData p = *d;
  gMrkUndoOps.movePieceRedraw(p.moved, p.dx, p.dy);
  if (p.paired) gMrkUndoOps.unpairPatInstances(p.moved, p.onto);
  else gMrkUndoOps.pairPatInstances(p.moved, p.onto);
  // Looked up afresh because the operations above run through hooks, after which d may no longer
  // be the record's block.
  if (PairData *again = dataOf<PairData>()) again->paired = !p.paired;
  gMrkRedrawHooks.invalStatusStrip();
  gMrkUndoOps.checkOverlaps();
  resort();
}

void undoGuideLine(void) {
  commonSteps();
  gMrkUndoOps.deleteSelection();
  recordDeleteUndo();
}

void toggleRotateUndo(void) {
  commonSteps();
  RotateData *d = dataOf<RotateData>();
  if (!d) return;
  // Negating the sine alone gives the opposite angle, as the cosine is the same for both: (0.866,
  // 0.5) for 30 degrees becomes (0.866, -0.5).
  d->sinA = -d->sinA;
  const RotateData r = *d;
  gMrkUndoOps.rotateSelection(r.cosA, r.sinA);
  resort();
}

void toggleFlipUndo(void) {
  commonSteps();
  AxisData *d = dataOf<AxisData>();
  if (!d) return;
  // A flip is its own inverse, so the stored axis is used unchanged every time.
  gMrkUndoOps.flipSelection(d->axis);
  resort();
}

void toggleMirrorUndo(void) {
  commonSteps();
  AxisData *d = dataOf<AxisData>();
  if (!d) return;
  gMrkUndoOps.mirrorMarker(gCurMarker, d->axis, 0);
  resort();
}

void toggleFoldUndo(void) {
  commonSteps();
  FoldData *d = dataOf<FoldData>();
  if (!d) return;
  gMrkUndoOps.foldSelection(d->flag);
  resort();
}

// Swaps 8 with 4 and 1 with 2, so applying it twice gives the first direction back. Any other
// value becomes 0 and stays 0.
int8_t oppositeFoldDirection(int8_t d) {
  switch (d) {
    case 8: return 4;
    case 4: return 8;
    case 1: return 2;
    case 2: return 1;
    default: return 0;
  }
}

void toggleFoldMoveUndo(void) {
  commonSteps();
  FoldMoveData *d = dataOf<FoldMoveData>();
  if (!d) return;
  d->direction = oppositeFoldDirection(d->direction);
  gMrkUndoOps.moveSelectionFold(d->direction);
  resort();
}

void undoResetOrientation(void) {
  commonSteps();
  ResetData *d = dataOf<ResetData>();
  if (!d) return;
  // The stored outline goes back to the piece and the block keeps what the call returns: the
  // replaced outline for a split partner, otherwise nil. The release therefore cannot free an
  // outline the piece is using again.
  d->outline = gMrkUndoOps.restoreSelOutline(d->outline, d->code);
  install(redoResetOrientation);
}

void redoResetOrientation(void) {
  ResetData *d = dataOf<ResetData>();
  if (!d) return;
  if (d->splitPartner) {
    /* The two halves' outlines are exchanged once more. */
    undoResetOrientation();
    // undoResetOrientation has just installed the redo routine; this overrides it so that the two
    // keep alternating.
    install(undoResetOrientation);
    return;
  }
  int32_t code = 0;
  uint8_t partner = 0;
  if (PieceOutlineRec **previous = gMrkUndoOps.resetSelOrientation(&code, &partner)) {
    // The next undo rebuilds the selection from the marked bits, so they must match the pieces
    // just reset. When nothing was reset, the record stays as it is.
    markSelection();
    recordResetUndo(previous, code, partner);
  }
}

/* ---- Defaults of the operations ---- */
void traceOnly(const char *zName, int32_t a = 0, int32_t b = 0) { traceCmd(zName, a, b, 0, 0); }
// The trace-only defaults change nothing on the marker, yet the undo routines still go on to their
// next record or flipped block.
void opDelete(void) { traceOnly("deleteSelection"); }
void opRemoveOrRestore(int restore) { traceOnly("removeOrRestoreSelection", restore); }
void opMoveSelection(double dx, double dy) { moveSelected(dx, dy); }
void opMovePiece(PatInstance **piece, double dx, double dy) {
  if (piece) movePatInstance(piece, dx, dy);
}
void opPair(PatInstance **, PatInstance **) { traceOnly("pairPatInstances"); }
void opUnpair(PatInstance **, PatInstance **) { traceOnly("unpairPatInstances"); }
void opGroup(void) { traceOnly("groupSelectedPieces"); }
void opUngroup(void) { traceOnly("ungroupSelectedPieces"); }
int opFold(int32_t flag) {
  traceOnly("foldSelection", flag);
  return 0;
}
int opFoldMove(int32_t direction) {
  traceOnly("moveSelectionFold", direction);
  return 0;
}
PieceOutlineRec **opRestoreOutline(PieceOutlineRec **, int32_t code) {
  traceOnly("restoreSelOutline", code);
  return nullptr;
}
PieceOutlineRec **opReset(int32_t *, uint8_t *) {
  traceOnly("resetSelOrientation");
  return nullptr;
}
void opCutOrderTool(void) { traceOnly("setMarkerTool", 12); }
void opPurgeLines(MrkDoc **) { traceOnly("purgeHiddenLines"); }

}  // namespace

// Filled by position, so the entries must keep the order of the members in MrkUndoOps.
MrkUndoOps gMrkUndoOps = {opDelete,        opRemoveOrRestore, opMoveSelection, opMovePiece,
                          opPair,          opUnpair,          opGroup,         opUngroup,
                          rotateSelected,  flipSelected,      mirrorMarker,    opFold,
                          opFoldMove,      opRestoreOutline,  opReset,         checkSelectionOverlap,
                          opCutOrderTool,  opPurgeLines};

/* ---------------------------------------------------------------- the record */

long performMarkerUndo(void) {
  MrkUndoRec *r = rec();
  if (!r || r->kind == kUndoNone || !r->undoProc) return 0;
  // Set only around the routine itself, and already 0 again when the status is rechecked.
  gUndoRunning = 1;
  r->undoProc();
  gUndoRunning = 0;
  /* Whatever the step put back, the strip shows the marker as it now is. */
  recheckMarkerStatus(gCurMarker);
  return 1;
}

void clearMarkerUndo(void) {
  if (MrkUndoRec *r = rec()) releaseAndEmpty(r);
}

void releaseMarkerUndo(MrkDoc **doc) {
  if (!recOf(doc)) return;
  // The release routines find their data through gCurMarker, so doc is made current for the call
  // and the former marker is put back.
  MrkDoc **saved = gCurMarker;
  gCurMarker = doc;
  clearMarkerUndo();
  gCurMarker = saved;
}

int undoKindOf(MrkDoc **doc) {
  MrkUndoRec *r = recOf(doc);
  return r ? (int)r->kind : (int)kUndoNone;
}

// After an undo this gives the reversed vector, since undoMove negates the block: a recorded (5,
// -2) then reads as (-5, 2).
void getLastMoveVector(double *dx, double *dy) {
  *dx = *dy = 0;
  MrkUndoRec *r = rec();
  if (!r || r->kind != kUndoMove || !r->data) return;
  *dx = ((MoveData *)r->data)->dx;
  *dy = ((MoveData *)r->data)->dy;
}

/* ---------------------------------------------------------------- releases */

void freeMarkerUndoData(void) {
  MrkUndoRec *r = rec();
  if (!r || !r->data) return;
  DisposePtr(r->data);
  // Cleared so that a second call finds nothing to dispose of.
  r->data = nullptr;
}

// Purges every hidden piece and line of the current marker, not only those of one command, so it
// must run before a new command hides items it wants to bring back.
void releaseDeleted(void) {
  purgeHiddenInstances(gCurMarker);
  gMrkUndoOps.purgeHiddenLines(gCurMarker);
}

void releaseSplitUndo(void) {
  releaseDeleted();
  freeMarkerUndoData();
}

void releaseCutOrderUndo(void) {
  if (CutOrderData *d = dataOf<CutOrderData>()) {
    disposeMrkNodeChain(d->list);
    d->list = nullptr;
  }
  freeMarkerUndoData();
}

void releaseResetUndo(void) {
  ResetData *d = dataOf<ResetData>();
  // Only a free-angle outline is freed, and the document's count drops only when freeOutlineData
  // reports success. For other codes the pointer is simply dropped with the block.
  if (d && d->code == kOrientFree && d->outline) {
    /* A free-angle piece's outline is its own. */
    if (freeOutlineData(d->outline) && gCurMarker) (*gCurMarker)->outlineCount--;
    d->outline = nullptr;
  }
  freeMarkerUndoData();
}

/* ---------------------------------------------------------------- recorders */

void recordPlaceUndo(void) { fill(kUndoGeneral, undoByDeleting, nullptr, 0, true); }

void recordDeleteUndo(void) { fill(kUndoGeneral, undoByRestoring, releaseDeleted, 0, true); }

void recordSplitUndo(PatInstance **split, PatInstance **first, PatInstance **second) {
  // The old record is not released here: the split piece is already hidden, and a releaseDeleted
  // at this point would purge it.
  if (auto *d = (SplitData *)fill(kUndoGeneral, undoSplit, releaseSplitUndo, sizeof(SplitData),
                                  false))
    *d = SplitData{split, first, second};
}

void recordMoveUndo(double dx, double dy) {
  if (auto *d = (MoveData *)fill(kUndoMove, undoMove, freeMarkerUndoData, sizeof(MoveData), true))
    *d = MoveData{dx, dy};
  // Runs even when no record could be made, because the move itself has already changed the
  // positions.
  resort();
}

void recordCutOrderUndo(MrkListNode **previous) {
  auto *d = (CutOrderData *)fill(kUndoCutOrder, swapCutOrderUndo, releaseCutOrderUndo,
                                 sizeof(CutOrderData), true);
  /* Without a record the old list has no owner left. */
  if (d) d->list = previous;
  else disposeMrkNodeChain(previous);
}

void recordGroupUndo(void) { fill(kUndoGeneral, undoGroup, nullptr, 0, true); }
void recordUngroupUndo(void) { fill(kUndoGeneral, undoUngroup, nullptr, 0, true); }

void recordPairUndo(double dx, double dy, PatInstance **onto, PatInstance **moved) {
  // The parameters name onto before moved, while the pairing operations take moved first. The pair
  // already exists when this is recorded, hence paired 1.
  if (auto *d = (PairData *)fill(kUndoGeneral, togglePairUndo, freeMarkerUndoData,
                                 sizeof(PairData), true))
    *d = PairData{dx, dy, onto, moved, 1};
  resort();
}

// Has its own kind, so undoKindOf can tell a new guide line from other commands; once undone, the
// record becomes a general deletion.
void recordGuideLineUndo(void) { fill(kUndoGuideLine, undoGuideLine, nullptr, 0, true); }

void recordRotateUndo(double cosA, double sinA) {
  if (auto *d = (RotateData *)fill(kUndoGeneral, toggleRotateUndo, freeMarkerUndoData,
                                   sizeof(RotateData), true))
    *d = RotateData{cosA, sinA};
  resort();
}

void recordFlipUndo(int axis) {
  if (auto *d = (AxisData *)fill(kUndoGeneral, toggleFlipUndo, freeMarkerUndoData,
                                 sizeof(AxisData), true))
    d->axis = (uint8_t)axis;
  resort();
}

void recordMirrorUndo(int axis) {
  if (auto *d = (AxisData *)fill(kUndoGeneral, toggleMirrorUndo, freeMarkerUndoData,
                                 sizeof(AxisData), true))
    d->axis = (uint8_t)axis;
  resort();
}

void recordFoldUndo(int32_t flag) {
  if (auto *d = (FoldData *)fill(kUndoGeneral, toggleFoldUndo, freeMarkerUndoData,
                                 sizeof(FoldData), true))
    d->flag = flag;
  resort();
}

void recordFoldMoveUndo(int8_t direction) {
  if (auto *d = (FoldMoveData *)fill(kUndoGeneral, toggleFoldMoveUndo, freeMarkerUndoData,
                                     sizeof(FoldMoveData), true))
    d->direction = direction;
}

void recordResetUndo(PieceOutlineRec **previous, int32_t code, uint8_t splitPartner) {
  if (auto *d = (ResetData *)fill(kUndoGeneral, undoResetOrientation, releaseResetUndo,
                                  sizeof(ResetData), true))
    *d = ResetData{previous, code, splitPartner};
}

void updateOverlapFlag(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !(*doc)->options) return;
  bool overlap = false;
  for (MrkListNode **n = (*doc)->listByLeft; n && !overlap; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    // Both bits must be set on the same piece; an overlapping piece that is not selected does not
    // count.
    overlap = ((*p)->flags & (kInstSelected | kInstOverlaps)) == (kInstSelected | kInstOverlaps);
  }
  // Setting the overlap bit leaves the broken-match bit as it was, while finding no overlap clears
  // both.
  if (overlap) (*(*doc)->options)->flags |= kMrkOptOverlap;
  else (*(*doc)->options)->flags &= ~(uint32_t)(kMrkOptOverlap | kMrkOptMatchBroken);
}
