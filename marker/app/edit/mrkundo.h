/*
 * mrkundo.h: the marker's one undo record. The last command that changed placed pieces, guide
 * lines or the cut order can be undone, and undoing it once more does it again; there is no
 * undo list and no redo list.
 *
 * Undo works on the selection: before recording, each command copies the selected bit of every
 * piece and guide line into its marked bit (markSelection); an undo routine puts the selection
 * back from the marked bits and applies the inverse to the selected items. The record holds
 * only what the selection cannot tell, in a pointer block it owns: a vector, an angle, an axis,
 * the pieces a split made, an old cut order or an old outline. Deleted pieces stay hidden in
 * the lists while a record may bring them back; the release of that record purges them.
 *
 * Every release routine is idempotent: after it ran the record owns nothing. Whoever calls the
 * release (a recorder, clearMarkerUndo, releaseMarkerUndo) also installs the do-nothing release
 * and kind 0 at once, so that no path can release the same data twice. A recorder whose block
 * cannot be allocated leaves the record empty (kind 0).
 *
 * Owns these routines, gUndoRunning and gMrkUndoOps: the editing operations the undo routines
 * apply, which belong to the placement commands, groups, folds and splits. Until those install
 * theirs, a default uses the marker model's operation where there is one and otherwise records
 * itself in the command trace and changes nothing.
 */
#ifndef VESTAMO_MARKER_APP_EDIT_MRKUNDO_H
#define VESTAMO_MARKER_APP_EDIT_MRKUNDO_H

#include <stdint.h>

struct MrkDoc;
struct MrkListNode;
struct PatInstance;
struct PieceOutlineRec;

/* Kinds of the record. */
enum { kUndoNone = 0, kUndoGeneral = 1, kUndoMove = 2, kUndoGuideLine = 7, kUndoCutOrder = 8 };

struct MrkUndoOps {
  /* The selected pieces and guide lines taken off the marker and hidden; selection cleared. */
  void (*deleteSelection)(void);
  /* The selected hidden items put back (restore nonzero) or taken off. */
  void (*removeOrRestoreSelection)(int restore);
  /* Pieces, then guide lines, with redraw and overlap check. Default: the model's move. */
  void (*moveSelectionBy)(double dx, double dy);
  void (*movePieceRedraw)(PatInstance **piece, double dx, double dy);
  void (*pairPatInstances)(PatInstance **moved, PatInstance **onto);
  void (*unpairPatInstances)(PatInstance **moved, PatInstance **onto);
  void (*groupSelectedPieces)(void);
  void (*ungroupSelectedPieces)(void);
  int (*rotateSelection)(double cosA, double sinA);   /* default: the model's */
  int (*flipSelection)(int axis);                     /* default: the model's */
  int (*mirrorMarker)(MrkDoc **doc, int axis, int quiet);  /* default: the model's */
  int (*foldSelection)(int32_t flag);
  int (*moveSelectionFold)(int32_t direction);
  /* The outline and code put back on the first selected piece; the outline it replaced when
     the piece has a split partner, else nil. */
  PieceOutlineRec **(*restoreSelOutline)(PieceOutlineRec **outline, int32_t code);
  /* The reset again: the previous outline (nil when nothing was reset), its code and whether
     the piece is one half of a split piece. */
  PieceOutlineRec **(*resetSelOrientation)(int32_t *code, uint8_t *splitPartner);
  /* The overlap check of the selection. Default: the model's. */
  void (*checkOverlaps)(void);
  /* The cut-order tool made current without its preparation, unless it is current. */
  void (*selectCutOrderTool)(void);
  /* Hidden guide lines unlinked and freed. */
  void (*purgeHiddenLines)(MrkDoc **doc);
};
extern MrkUndoOps gMrkUndoOps;

extern uint8_t gUndoRunning;  /* 1 while an undo routine runs */

/* Runs the record's undo routine: 1 when there was one (the menu then marks the marker
   changed), 0 with nothing to undo. */
long performMarkerUndo(void);
/* The record released and emptied: kind 0, no undo routine, the do-nothing release. */
void clearMarkerUndo(void);
/* The same for any document (its data freed before the document goes). */
void releaseMarkerUndo(MrkDoc **doc);
/* The current marker's record's kind. */
int undoKindOf(MrkDoc **doc);

/* The stored vector when the record is a move, else (0, 0). */
void getLastMoveVector(double *dx, double *dy);

/* ---- Recorders: each releases the old record first (recordSplitUndo leaves that to its
   caller, who releases before splitting), then fills the record. ---- */
void recordPlaceUndo(void);
void recordDeleteUndo(void);
void recordSplitUndo(PatInstance **split, PatInstance **first, PatInstance **second);
void recordMoveUndo(double dx, double dy);
void recordCutOrderUndo(MrkListNode **previous);
void recordGroupUndo(void);
void recordUngroupUndo(void);
void recordPairUndo(double dx, double dy, PatInstance **onto, PatInstance **moved);
void recordGuideLineUndo(void);
void recordRotateUndo(double cosA, double sinA);
void recordFlipUndo(int axis);
void recordMirrorUndo(int axis);
void recordFoldUndo(int32_t flag);
void recordFoldMoveUndo(int8_t direction);
void recordResetUndo(PieceOutlineRec **previous, int32_t code, uint8_t splitPartner);

/* The release routines, which the nesting driver and the split command call directly. */
void freeMarkerUndoData(void);
void releaseDeleted(void);
void releaseSplitUndo(void);
void releaseCutOrderUndo(void);
void releaseResetUndo(void);

/* The marker's overlap flag from the selection: set when a selected piece overlaps, else the
   overlap and broken-match bits cleared. */
void updateOverlapFlag(void);

#endif
