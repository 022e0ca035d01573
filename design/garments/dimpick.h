/*
 * dimpick.h: adding a measurement by picking its two vertices (edit mode 56) and the
 * measurement dialog (422) that names it and chooses its type.
 *
 * The first click of the mode picks the first vertex; the mode then waits for the second tool
 * click. Both vertices must belong to one pattern. The dialog shows the chosen type's value for
 * the current shape; OK adds the measurement as command 82 through the undo recorder. The mode
 * ends after every attempt. The second click with the command key held makes the measurement
 * one that is never doubled at a mirror line.
 *
 * The undo recorder lives above this folder: the program installs it in gDimUndoableCmd at
 * start-up (design/main.cpp). Its default records the call and runs nothing (answers 0).
 *
 * Owns startDimPickMode, pickDimVertices, endDimPickMode (declared in modegarments.h) and the
 * dialog's routines.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_DIMPICK_H
#define VESTAMO_DESIGN_GARMENTS_DIMPICK_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "platform/toolbox/dialogs.h"

struct VertexRec;

enum { kDimDialogId = 422, kDimEditMode = 56, kCodeAddDim = 82 };
/* Beeps (string list 1006) */
enum { kBeepDimNoFirst = 126, kBeepDimNoSecond = 127, kBeepDimSameVertex = 4,
       kBeepDimOtherPat = 24 };
/* Dialog 422's items */
enum {
  kDimItemName = 4, kDimItemFirstType = 5, kDimItemFirstLabel = 9, kDimItemValue = 14,
  kDimItemUnit = 15
};

extern int32_t (*gDimUndoableCmd)(int32_t code, uint8_t invalBefore, uint8_t restoreOnFail,
                                  CmdCallback callback, CmdArgsRec args);

/* Sets the document's edit mode to 56 (and 0 again). */
void startDimPickMode(void);

/* The dialog on the two vertices: 1 when confirmed, with the new name (a pointer block the
   caller owns) and the chosen type. */
int runDimDialog(VertexRec *v1, VertexRec *v2, int32_t keepSingle, char **name, int32_t *type);
/* Fills the dialog for the two vertices; the default type is 3, or 0 when an end is an inner
   point (then type 3 is hidden). Answers the default type. */
int32_t initDimDialog(DialogPtr dialog, VertexRec *v1, VertexRec *v2, int32_t keepSingle);
/* Turns on the radio button of type and shows its value. */
void selectDimType(DialogPtr dialog, int32_t type, VertexRec *v1, VertexRec *v2,
                   int32_t keepSingle);
/* The value of type for the current shape, in the document's unit, into item 14. */
void showDimValue(DialogPtr dialog, int32_t type, VertexRec *v1, VertexRec *v2,
                  int32_t keepSingle);

#endif
