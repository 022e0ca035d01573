/*
 * mrktable.h: the marker's table control, a modal window that shows a grid of text (and
 * picture) cells under a header, lets the user edit them with the keyboard and the mouse, and
 * closes on OK or Cancel. The caller describes the columns, fills the cell texts, runs the table
 * once with runTableDialog and reads the edited texts back from the same cells after OK.
 *
 * Cells are length-prefixed strings of 256 bytes, row-major (index = row x colCount + column),
 * in a handle the caller owns; so are the titles and the optional totals line (colCount each).
 * Pictures, when given, are one handle per cell; closing the table disposes them (the handle
 * holding them stays the caller's).
 *
 * Window geometry: a button band of 50 pixels at the top (OK, Cancel and up to two more
 * buttons at its right), the header from header bottom - 18 - second line to header bottom
 * (70, 90 with a totals line), and the cells from header bottom + 6 down, 10 pixels from the
 * left edge, at most 28 rows at once, with a vertical scroll bar of one row a unit. In table
 * coordinates (focusTableCells) cell (r, c) spans the widths of the columns before c and rows
 * r x rowHeight to (r + 1) x rowHeight.
 *
 * While the table runs gTableOpen is 1 (every menu is dimmed), and its loop yields to other
 * threads on every turn. One table at a time: its state is global.
 *
 * Owns TableModelRec, TableColumnRec, gTableWindow, gTableModel, gTableOpen, gSkipTableSums and
 * every routine here.
 */
#ifndef VESTAMO_MARKER_APP_TABLES_MRKTABLE_H
#define VESTAMO_MARKER_APP_TABLES_MRKTABLE_H

#include <stddef.h>
#include <stdint.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/textedit.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct MrkWindowRec;

/* Column flags */
enum : uint32_t {
  kColReadOnly = 0x1,     /* never edited or reached by Tab and arrows; grey frames */
  kColSigned = 0x2,       /* digits, "-", backspace; a cell "---" is locked */
  kColDecimal = 0x4,      /* digits, backspace, "-", "." */
  kColToggle = 0x10,      /* a click flips "  X" and fifteen spaces; "  -" stays */
  kColPicture = 0x20,     /* the cell shows its picture */
  kColNumberList = 0x40,  /* digits, backspace, "," */
  kColUnsigned = 0x80,    /* digits and backspace */
  kColSummed = 0x100,     /* the totals line shows the column's sum */
  kColSumCheck = 0x200    /* its number must equal the sum of columns sumFirst..sumLast */
};

enum { kTableMaxRows = 28, kNoTableCell = -100 };
/* Control templates of the buttons; OK and Cancel answer 1 and 2. */
enum { kCntlTableOK = 201, kCntlTableCancel = 202 };
enum { kTableOK = 1, kTableCancel = 2 };

struct TableColumnRec {
  uint32_t flags;
  int32_t width;
  int32_t sumFirst, sumLast;   /* the sum range, -1 for none */
  int32_t fillStart, fillEnd;  /* rows of a running fill drag, -1 for none */
};

struct TableModelRec {
  int32_t rowCount, colCount;
  Handle columns;              /* colCount TableColumnRec, owned */
  Handle cells, titles, totals, pictures;  /* the caller's; totals and pictures may be nil */
  TEHandle displayText;        /* draws the cells not edited and the header */
  TEHandle editText;           /* the cell being edited */
  int32_t currentCell;         /* kNoTableCell when no edit is open */
  short lineHeight;            /* of both text records: 25 for rows of 18, else 18 */
};

/* The routine of an extra button: 1 closes the table, 0 keeps it open. */
typedef int32_t (*TableButtonProc)(TableModelRec *model);

extern WindowPtr gTableWindow;
extern TableModelRec *gTableModel;
extern uint8_t gTableOpen;
extern uint8_t gSkipTableSums;

/* Runs the table until OK, Cancel or a closing button; *result holds the answer (1 OK, 2
   Cancel, else a button's reference value) and stays as it was when the table cannot open. */
void runTableDialog(int32_t rowCount, int32_t colCount, int32_t visibleRows, int32_t rowHeight,
                    Handle widths, Handle flags, Handle titles, Handle totals, Handle sumFirsts,
                    Handle sumLasts, Handle cells, Handle pictures, int32_t firstRow, int32_t firstCol,
                    int32_t *result, int32_t buttonA, TableButtonProc routineA, int32_t buttonB,
                    TableButtonProc routineB);

/* ---- The window ---- */
int openTableWindow(int32_t rowCount, int32_t colCount, int32_t visibleRows, Handle widths, Handle flags,
                    Handle titles, Handle totals, Handle sumFirsts, Handle sumLasts, Handle cells,
                    Handle pictures, int32_t firstRow, int32_t firstCol, int32_t buttonA, int32_t buttonB);
void closeTableWindow(void);
void makeTableButtons(int32_t buttonA, int32_t buttonB);
/* The table's info record (kind 2) with its model, or nil when memory ran out. */
MrkWindowRec **newTableWindowInfo(int32_t rowCount, int32_t colCount, Handle widths, Handle flags,
                                  Handle titles, Handle totals, Handle sumFirsts, Handle sumLasts,
                                  int32_t firstRow, int32_t firstCol, Handle cells, Handle pictures,
                                  int32_t *topRow);
TableModelRec *newTableModel(int32_t rowCount, int32_t colCount, Handle widths, Handle flags,
                             Handle titles, Handle totals, Handle sumFirsts, Handle sumLasts,
                             int32_t firstRow, int32_t firstCol, Handle cells, Handle pictures,
                             int32_t *topRow);
void disposeTableModel(TableModelRec *model);
void disposeTableInfo(MrkWindowRec **info);
void newTableScrollInfo(WindowPtr window, int32_t rowCount);

/* ---- Drawing ---- */
void drawTable(void);
void redrawTable(void);
void drawTableHeaders(void);
void drawTableControls(void);
void drawFillFrame(void);

/* ---- Events: nonzero when the table is to close ---- */
int tableKeyDown(const EventRecord *event);
int tableMouseDown(const EventRecord *event, Point windowPt);
int tableMouseUp(const EventRecord *event, Point windowPt);
void tableIdle(void);

/* ---- Cells ---- */
/* The origin and clip of the cell area; *topRow the first visible row. */
void focusTableCells(int32_t *topRow);
/* The scroll bar's value: the first row shown. */
int32_t tableFirstVisibleRow(void);
void resetTableFocus(void);
void startTableCellEdit(TableModelRec *model, int32_t row, int32_t column, int selectAll);
void finishTableCellEdit(int redraw);
void toggleTableCell(int32_t row, int32_t column);
/* The cell under a point in table coordinates: false outside every cell. */
bool tableCellAtPt(Point pt, int32_t *row, int32_t *column);
void tableCellRect(int32_t row, int32_t column, Rect *r);
void applyFillDrag(void);
void resetFillDrag(void);
bool isCharAllowedInCell(unsigned char ch, int32_t column);
bool isCellLocked(int32_t row, int32_t column);
/* The cell text as a C string, and set from one. */
void tableCellText(const TableModelRec *model, int32_t row, int32_t column, char *out, size_t size);
void setTableCellText(TableModelRec *model, int32_t row, int32_t column, const char *text);

/* ---- Totals and sums ---- */
void updateTableTotals(void);
long sumTableColumn(int32_t column);
bool hasSummedColumn(void);
int32_t findSumColumnFor(int32_t column);
bool isRowSumOk(int32_t row, int32_t column);
bool isCellSumBad(int32_t row, int32_t column);
bool checkTableSums(void);

/* The number a cell text holds (decimal, optional sign; 0 for none), held to the 32-bit range
   the cells' fields store: more digits than that give the nearest 32-bit number, never one
   of the other sign. */
long tableCellNumber(const unsigned char *cell);
/* A 256-byte cell set to the text (cut to 255 bytes) or to the number in decimal. */
void putTableCellText(unsigned char *cell, const char *text);
void putTableCellNumber(unsigned char *cell, long n);

/* The table's state for the menus (gTableOpen) and the update of its window. */
void installTableControl(void);

#endif
