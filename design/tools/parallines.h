/*
 * parallines.h: parallel copies of the selected construction line at distances the user
 * lists in dialog 427 (menu 1004, item 22).
 *
 * Dialog 427: 1 OK, 2 Cancel, 3 the distance field, 4 its unit (string list 1005 entry 4 for
 * imperial documents, else entry 2), 5 Add, 6 Delete the selected rows (dimmed while no row is
 * selected), 8 the list (one column, rows as typed, several selectable by dragging), 10 a
 * separator. '+' typed in the field adds its text without the '+'. OK turns the rows into
 * model lengths (parseLengthText, times kModelUnitsPerCm); a distance typed but not added is
 * ignored. A distance that does not parse beeps 54 and is not added.
 *
 * The copies keep the line's (a, b); a positive distance moves a copy toward increasing y, or
 * increasing x for a vertical line (b = 0). They are pushed at the head of the document's
 * list in the order listed, so the last distance's line comes first. Undoable command 38.
 *
 * Owns gDistanceList, gDistanceCount and the dialog's list.
 */
#ifndef VESTAMO_DESIGN_TOOLS_PARALLINES_H
#define VESTAMO_DESIGN_TOOLS_PARALLINES_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/lists.h"

struct ConstrLineRec;

enum { kParallelLinesDialogId = 427, kCmdParallelLines = 38 };
enum { kBeepUnreadDistance = 54 };
enum {
  kDistItemOK = 1, kDistItemCancel = 2, kDistItemField = 3, kDistItemUnit = 4, kDistItemAdd = 5,
  kDistItemDelete = 6, kDistItemList = 8, kDistItemSeparator = 10
};

extern Handle gDistanceList;      /* doubles, model lengths; nil until OK collected them */
extern long gDistanceCount;
extern ListHandle gDistanceRows;  /* the dialog's list while it is open */
extern long gDistanceRowCount;

/* The menu command: nonzero when lines were added. */
long parallelConstrLinesCmd(void);
/* Command 38's body: one line per listed distance; frees the list; 1. */
int makeParallelConstrLines(ConstrLineRec *line);

/* ---- Dialog 427 ---- */
void runDistanceListDialog(DialogPtr dialog);
int setupDistanceListDialog(DialogPtr dialog);
void addDistanceFromField(DialogPtr dialog, int dropLast);
void deleteSelectedDistances(void);
void updateDeleteDistanceItem(DialogPtr dialog);
int collectDistances(void);
Boolean distanceListFilter(DialogPtr dialog, EventRecord *event, short *itemHit);

#endif
