/*
 * lists.h: the list manager: scrolling lists of text cells in a window, with a vertical scroll
 * bar, selection by mouse with the modifier keys the selection flags allow, and drawing.
 *
 * A list shows its cells in the view rectangle (local to its window), one row of cells each
 * cell-height pixels high; the scroll bar stands just right of the view. Cells are addressed
 * (v = row, h = column) from 0; dataBounds holds the rows and columns that exist.
 *
 * Clicks. A plain click selects the cell under the mouse and deselects the rest; dragging
 * selects the cells passed over instead (with lExtendDrag, the run from where the press began).
 * Shift extends the selection over the run from the last cell clicked to this one, unless
 * lNoExtend is set, when Shift acts like Command. Command turns the clicked cell over and keeps
 * the rest; with lUseSense, the cells dragged over afterwards all take the clicked cell's new
 * state. lOnlyOne keeps a single selected cell and lNoDisjoint lets no modifier keep others.
 * LClick answers true for the second click on the same cell within the double-click time (GetDblTime, events.h).
 *
 * This file owns list records and their behaviour; the bar is a control of controls.h.
 */
#ifndef VESTAMO_TOOLBOX_LISTS_H
#define VESTAMO_TOOLBOX_LISTS_H

#include "platform/toolbox/controls.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ListRec *ListHandle;
typedef struct Point Cell;

/* Selection flags */
enum {
  lOnlyOne = 0x80,
  lExtendDrag = 0x40,
  lNoDisjoint = 0x20,
  lNoExtend = 0x10,
  lNoRect = 0x08,      /* drags select what the mouse passes over (always so in one column) */
  lUseSense = 0x04,
  lNoNilHilite = 0x02  /* accepted; empty cells are highlighted like others */
};

/* Making and disposing */
ListHandle LNew(const struct Rect *rView, const struct Rect *dataBounds, struct Point cSize,
                short theProc, WindowPtr theWindow, Boolean drawIt, Boolean hasGrow,
                Boolean scrollHoriz, Boolean scrollVert); /* cSize.v 0: the font's line height;
                                      cSize.h 0: the view's width over the columns. nil for a
                                      window not ours, or bounds beyond 32767 rows */
void LDispose(ListHandle lHandle);

/* Rows and cells */
short LAddRow(short count, short rowNum, ListHandle lHandle); /* before rowNum (past the end:
                                      at the end); returns the first new row */
void LDelRow(short count, short rowNum, ListHandle lHandle);  /* count 0: all rows */
void LSetCell(const void *dataPtr, short dataLen, Cell theCell, ListHandle lHandle);
void LGetCell(void *dataPtr, short *dataLen, Cell theCell, ListHandle lHandle); /* *dataLen in:
                                      room, out: bytes copied (0 for a cell that is not there) */

/* Selection */
Boolean LGetSelect(Boolean next, Cell *theCell, ListHandle lHandle); /* next: the first selected
                                      cell at or after *theCell (row by row); else whether
                                      *theCell is selected */
void LSetSelect(Boolean setIt, Cell theCell, ListHandle lHandle);
Boolean LClick(struct Point pt, EventModifiers modifiers, ListHandle lHandle); /* local point */
Cell LLastClick(ListHandle lHandle);
void SetListSelectionFlags(ListHandle lHandle, short selectionFlags);
short GetListSelectionFlags(ListHandle lHandle);

/* Showing */
void LDoDraw(Boolean drawIt, ListHandle lHandle);
void LDraw(Cell theCell, ListHandle lHandle);
void LUpdate(RgnHandle theRgn, ListHandle lHandle);   /* nil: all of it */
void LActivate(Boolean act, ListHandle lHandle);
void LScroll(short dCols, short dRows, ListHandle lHandle);
void LAutoScroll(ListHandle lHandle);                 /* brings the first selected cell into view */
void LSize(short listWidth, short listHeight, ListHandle lHandle);

/* Properties */
void GetListViewBounds(ListHandle lHandle, struct Rect *pView);
void GetListDataBounds(ListHandle lHandle, struct Rect *pBounds);
void GetListCellSize(ListHandle lHandle, struct Point *pSize);
void GetListVisibleCells(ListHandle lHandle, struct Rect *pVisible);
ControlHandle GetListVerticalScrollBar(ListHandle lHandle);   /* nil without one */
long GetListRefCon(ListHandle lHandle);
/* The font and size the cells are drawn in (the system font at 12 points unless set). */
void SetListTextFont(ListHandle lHandle, short font, short size);
void SetListRefCon(ListHandle lHandle, long data);

#ifdef __cplusplus
}
#endif

#endif
