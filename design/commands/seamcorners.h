/*
 * seamcorners.h: the seam corner settings of the selected outline vertices (dialogs 447 and
 * 448, commands 96 and 59): how the cut line is formed at each corner, and the notch cut into
 * the seam allowance there.
 *
 * Dialog 447 serves corners where both edges carry seam allowance, dialog 448 corners where only
 * one does (one-sided); a one-sided corner whose outgoing edge has no seam takes the mirror of
 * the chosen type. Values that differ among the selected vertices are "mixed": the dialog shows
 * no choice for them (the notch length shows the preference) and OK or Apply leave each vertex's
 * own value unless the user set one. Apply applies at once: the first Apply of one use of the
 * dialog opens an undo step (command 59) that covers every later Apply of that use.
 *
 * Vertex fields: cornerType (0..13), cornerParam1 and cornerParam2 (the two corner lengths,
 * model units), cornerMode (notch kind 0..2, stored 3 or 4 for 1 or 2 with the notch-style
 * preference), cornerSide (notch side 0..2), cornerLength (notch length, centimetres, 0 the
 * notch-length preference gNotchLength).
 *
 * Owns the dialog state below.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_SEAMCORNERS_H
#define VESTAMO_DESIGN_COMMANDS_SEAMCORNERS_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "platform/toolbox/dialogs.h"
#include "services/prefs/shapeprefs.h"

struct VertexRec;

enum {
  kSeamCornerDialogId = 447,
  kSeamCornerOneSidedDialogId = 448,
  kCodeSeamCorners = 96,
  kCodeSeamCornerApply = 59,
  kCsOK = 1, kCsCancel = 2, kCsApply = 3, kCsLine = 5, kCsLen1 = 6, kCsLen2 = 7, kCsLenUnit = 8,
  kCsLenLabel = 9,
  kBeepBadCornerLength = 110,   /* string list 1006 */
  kTextCloseButton = 31         /* string list 1005: Cancel's title after an Apply */
};

constexpr int32_t kMixed = -1;

/* The notch-style preference gNotchStyle is services/prefs/shapeprefs.h's. */

extern int32_t gCornerType;       /* kMixed when mixed */
extern double gCornerLen1, gCornerLen2;  /* model units */
extern int32_t gCornerNotchKind;  /* kMixed when mixed */
extern int32_t gCornerNotchSide;  /* kMixed when mixed */
extern double gCornerNotchLen;    /* centimetres; kMixed when mixed and not typed */
extern uint8_t gCornerOneSided, gCornerConfirmed, gCornerFirstApply;

long doSeamCornerCmd(void);
int collectSeamCorners(void);     /* 1 when the dialog may open */
int isOneSidedSeamCorner(const VertexRec *v);
int32_t applySeamCornersToSel(void);
int32_t applySeamCornersCallback(CmdArgsRec args);
int applySeamCorner(VertexRec *v);
int32_t mirrorCornerType(int32_t type);
void seamCornerDlgProc(DialogPtr dialog);
void initSeamCornerDlg(DialogPtr dialog);
int readSeamCornerDlg(DialogPtr dialog);   /* 1 when valid, 0 after the beep */
int applySeamCornerNow(DialogPtr dialog);  /* 1 when applied */
void showCornerLengthItems(DialogPtr dialog, short typeItem);
void showCornerNotchItems(DialogPtr dialog, short notchItem);

#endif
