/*
 * foldcmds.h: turning, flipping, resetting and folding the selected placed pieces of the current
 * marker, and the marker's fold mode.
 *
 * On folded fabric (fold mode, the parameter record's fabricLayout: 1 folded at the top edge, 2
 * at the bottom edge, 3 both) every placed piece stands for two cut pieces; a piece in a folded
 * code (5 to 12) lies with half its shape against a fold edge and counts one unit and half its
 * entry's area. Folding and unfolding keep the stock, the used area and the bundles in step;
 * folding the same selection twice gives every piece its former code (seated against the fold
 * edge), which is how a fold is undone.
 *
 * Each operation redraws what it changed, runs the overlap check and leaves the lists to the
 * next re-sort. Refusals sound the alert beep.
 *
 * Owns these routines. The set-aside garments' counts on a fold mode change and the question
 * whether to place beyond the ordered count belong to the marker's files and the piece palette:
 * gMrkPlaceHooks (placecmds.h).
 */
#ifndef VESTAMO_MARKER_APP_EDIT_FOLDCMDS_H
#define VESTAMO_MARKER_APP_EDIT_FOLDCMDS_H

#include <stdint.h>

struct MrkDoc;
struct PatInstance;
struct PieceOutlineRec;

/* Modes of foldPatInstance. */
enum { kFoldTop = 1, kFoldBottom = 2, kFoldAuto = 3, kFoldLeft = 4, kFoldEnd = 5 };

int rotateSelection(double cosA, double sinA);
int flipSelection(int axis);
/* The first selected piece back to its base orientation: its previous outline (nil when nothing
   changed), code and whether it is a split half. */
PieceOutlineRec **resetSelOrientation(int32_t *code, uint8_t *splitPartner);
/* The outline and code put on the first selected piece; its former outline when it is a split
   half, else nil. */
PieceOutlineRec **restoreSelOutline(PieceOutlineRec **outline, int32_t code);

/* The new code of a fold or unfold by mode (1, 2, 4 or 5): -1 when refused. */
int32_t foldedCodeFor(int32_t code, int32_t mode);
int foldPatInstance(PatInstance **piece, int32_t mode, int checkStock, int sideEdges);
int foldSelectedPieces(int32_t mode, int sideEdges);
int foldSelection(int32_t flag);
/* direction 1 up, 2 down: the piece moved to the other fold edge or refused (and deselected). */
int moveFoldedPiece(PatInstance **piece, int32_t direction);
int moveSelectedFolds(int32_t direction);
/* direction 4 up, 8 down; anything else does nothing (0). */
int moveSelectionFold(int32_t direction);

void setFoldMode(int32_t mode);
/* Every entry's remaining count from its total and the visible placed pieces, every bundle
   taken again. */
void recountPieceEntries(MrkDoc **doc);

#endif
