/*
 * garmentwindow.h: the garment window and its article list.
 *
 * The window (type 1) shows the current garment as one scrolling list gGarmentList, one row per
 * article in chain order, "%3d.  %s" (number from 1, name). A click selects a row, a double
 * click or Return opens the article's pattern, dragging a row moves its article, the arrow
 * keys step the selection and Delete removes the selected article. At most one row is selected.
 *
 * The garment file commands (storage/commands/garmentcmds.h) make, fill and close the window
 * through their hooks, which installGarmentWindowHooks fills together with the shell's window
 * hooks. Row numbers are 0-based; every row function does nothing without a list.
 *
 * Owns gGarmentList; gGarmentWindow is the garment commands'.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_GARMENTWINDOW_H
#define VESTAMO_DESIGN_GARMENTS_GARMENTWINDOW_H

#include <stdint.h>

#include "platform/toolbox/lists.h"
#include "platform/toolbox/windows.h"
#include "storage/commands/garmentcmds.h"  /* gGarmentWindow */

struct EventRecord;
struct GarmentRec;

extern ListHandle gGarmentList;

/* The window with a new default garment as gCurGarment and its list; 0 with neither left. */
int newGarmentWindow(ConstStringPtr name);
void disposeGarmentWindow(void);       /* the window, its list and gCurGarment */

/* ---- Rows ---- */
void fillGarmentList(void);            /* appends one row per article of gCurGarment */
void refreshGarmentList(void);         /* deselects and rewrites every row from the chain */
void renumberGarmentRowsFrom(short row);  /* rows row.. rewritten from their articles */
short garmentRowCount(void);
void getGarmentListRowText(short row, char *text, int cap);  /* at most 255 characters */
void addGarmentListRow(int32_t number, const char *name);    /* at the end */
void insertGarmentListRow(short row, int32_t number, const char *name);  /* rewrites an emptied
                                                                           row, else inserts */
void setGarmentListRow(short row, const char *name, int32_t number);
short findGarmentListRow(const char *name);   /* the first article of that name, -1 when none */
void selectGarmentRow(short row);             /* the only selected row; -1: none */
short getSelGarmentRow(void);                 /* -1 when none is selected */
int hasSelGarmentRow(void);
void deleteGarmentListRow(short row);
void clearGarmentListRow(short row);

/* ---- Mouse and keys ---- */
enum { kGarmentClickNone = 0, kGarmentClickDouble = 1, kGarmentClickDrag = 2 };
/* Follows a press at local point pt: 1 for a double click on a row (*from that row), 2 when a
   row was dragged onto another (*from, *to), else 0. */
int trackGarmentListClick(Point pt, EventModifiers modifiers, short *from, short *to);
/* A content click: 1 when the garment was changed and saved, or the pattern was shown. */
int clickGarmentWindow(const EventRecord *event);
/* Down (0) or up (1) one row, staying at the ends; row 0 when none is selected. */
void selectNextGarmentRow(int direction);

extern long gSizeMismatchShown;         /* calls of the size-list comparison */

void installGarmentWindowHooks(void);

#endif
