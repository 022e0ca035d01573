/*
 * tableeditor.h: the modal table editor: a column of row titles, an optional column of row
 * marks and a grid of cells under column titles, scrollable both ways, with OK, Cancel and
 * Print buttons along its top. It changes the caller's table blocks in place and tells which
 * button ended it and whether a row title or mark was touched; applying the changes is the
 * caller's business.
 *
 * The table blocks are parallel relocatable blocks: column widths (int32_t pixels per column),
 * column flags (one byte per column, kTableColReadOnly), column titles, row titles, row marks
 * and cells (Str255 each, cells row by row). Cells are shown, never edited: every column the
 * program builds is read only.
 *
 * Window (window coordinates): the button band above y = 50, closed by a line at y = 49; column
 * titles 14 high from y = 67, the first at x = 190, 80 apart; row titles from x = 10 to 145, the
 * first from y = 105, 14 a row; row marks from x = 146 to 180; the cell grid from (191, 106).
 * The window shows min(rows, (screen height - 220) / 14) rows and min(columns, (screen width -
 * 285) / 80) columns and opens where the last editor of the run was left (first at 40, 50).
 * Scrolling moves the pixels and draws only the rows or columns it uncovers.
 *
 * Keys: Return or Enter end as OK (a title being edited is stored first); Escape ends with
 * result 1 and nothing reported changed; F5 copies the table as tab-separated text; the help
 * key shows the table window's help. A button acts when a press on a button is released over
 * a button (the one released over). Input that runs out ends the editor as Cancel.
 *
 * Controls 142 and 143 (the measuring tool's kind and quantity pop-ups, shown without Print)
 * refill the cells through gTableMeasureHooks and colour the rows while 143 is shown.
 *
 * Owns TableRec, gCurTable, gTableWindow, gTableMeasureHooks, the editor state and every routine
 * here.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_TABLEEDITOR_H
#define VESTAMO_DESIGN_GARMENTS_TABLEEDITOR_H

#include <stdint.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/textedit.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

enum { kTableColReadOnly = 0x01 };
/* Results: the reference value of the button that ended the editor (1 also for a key). */
enum { kTableOK = 1, kTableCancel = 2, kTablePrint = 3 };
/* Control templates. */
enum { kCntlTableOK = 201, kCntlTableCancel = 202, kCntlTablePrint = 203,
       kCntlTableKind = 142, kCntlTableQuantity = 143 };
/* Layout, window pixels. */
enum {
  kTableBandBottom = 50, kTableColTitleTop = 67, kTableColTitleBottom = 81, kTableFirstColX = 190,
  kTableColStep = 80, kTableRowTitleLeft = 10, kTableRowTitleRight = 145, kTableMarkLeft = 146,
  kTableMarkRight = 180, kTableFirstRowY = 105, kTableRowHeight = 14, kTableCellX = 191,
  kTableCellY = 106, kTableExtraWidth = 205, kTableExtraHeight = 120, kTableScreenMarginV = 220,
  kTableScreenMarginH = 285
};
enum { kTableNoEditedRow = -100 };
enum { kTableF5KeyCode = 0x60, kTableEscapeKeyCode = 0x35 };

/* The blocks of one table and its size. */
struct TableBlocks {
  Handle colWidths;   /* int32_t per column */
  Handle colFlags;    /* uint8_t per column */
  Handle colTitles;   /* Str255 per column */
  Handle rowTitles;   /* Str255 per row */
  Handle rowMarks;    /* Str255 per row */
  Handle cells;       /* Str255 per cell, row by row */
  int32_t rows;
  int32_t cols;
};

/* One column as the editor keeps it. */
struct TableColDesc {
  uint8_t flags;
  int32_t width;
};

/* The open editor's table (a pointer block). The blocks other than the column descriptors are
   the caller's. */
struct TableRec {
  int32_t rows;
  int32_t cols;
  TableColDesc **colDescs;
  Handle rowEmphasis;   /* one byte per row, 1 bold, or nil */
  Handle cells;
  Handle colTitles;
  Handle rowTitles;
  Handle rowMarks;
  TEHandle editText;    /* the row title being edited */
  int32_t editedRow;    /* kTableNoEditedRow for none */
};

/* The measuring tool's refill of the cells (the values of 142, or 1, and of 143) and its row
   colours. The defaults leave the cells as they are and draw every row black. */
struct TableMeasureHooks {
  void (*refill)(TableRec *table, int kind, int quantity);
  void (*rowColour)(long row, long rowCount, RGBColor *colour);
};
extern TableMeasureHooks gTableMeasureHooks;

extern TableRec *gCurTable;
extern WindowPtr gTableWindow;
extern Point gTableWindowPlace;   /* top-left, global; kept from one editor to the next */

/* Runs the editor on t (rowEmphasis: one byte per row, 1 for bold cells, or nil); result and
   changed as above. When the window or its records cannot be made nothing runs: result
   kTableCancel, changed 0. */
void runTableEditor(TableBlocks *t, Handle rowEmphasis, int titlesEditable, int marksEditable,
                    int withCancel, int withPrint, int marksShown, int measuringOptions,
                    int32_t *result, int32_t *changed);

/* ---- Window and layout ---- */
int openTableWindow(TableBlocks *t, Handle rowEmphasis);   /* 1 when open */
void closeTableWindow(void);
TableRec *newTableRec(TableBlocks *t, Handle rowEmphasis); /* nil when memory is short */
void disposeTableRec(TableRec *table);
void addTableButtons(int withCancel, int withPrint, int measuringOptions);
void setupTableScroll(void);
int32_t tableVisibleRows(void);
int32_t tableVisibleCols(void);
int32_t tableFirstRow(void);   /* the scroll bars' first visible row and column */
int32_t tableFirstCol(void);

/* ---- Drawing ---- */
void updateTableWindow(WindowPtr window);
void drawTableControls(void);
void drawTableHeaders(void);
void drawTableRowMarks(void);
void drawTableCells(void);
void drawTableCellText(int32_t row, int32_t col, const Rect &box);
void setTableCellOrigin(void);
void resetTableOrigin(void);
/* Moves the first visible row and column to (row, col), scrolling the pixels and drawing
   what that uncovers. */
void scrollTableTo(int32_t row, int32_t col);

/* ---- Events: 1 when the editor ends ---- */
void tableEventLoop(void);
int handleTableEvent(const EventRecord *event);
int tableMouseDown(const EventRecord *event, Point local);
int tableMouseUp(const EventRecord *event, Point local);
int tableKeyDown(const EventRecord *event);
void tableIdle(void);
void copyTableAsText(void);

/* ---- Titles and marks ---- */
int clickTableRowTitle(Point local);   /* 1 when the click was taken */
void startTableRowTitleEdit(int32_t row, Point local);
void finishTableRowTitleEdit(void);
int toggleTableRowMark(Point local);   /* 1 when the click was taken */

#endif
