/*
 * piecelists.h: the printed piece lists of the File menu: for every garment of the current
 * marker that was not made in the marker, one row per size in use and piece with the pieces
 * required, placed and to cut for the plies chosen, and a box to tick; short rows show their
 * placed count in red. Options in dialog 439, kept for the run.
 *
 * Pages go through the report's page routines (costreport.h). Page numbers count the pages of
 * one copy as they come out, a continued list included, from 1 for every copy of every job, so
 * a page range picks the same pages in every run.
 *
 * Owns the options, the row tables of the garment being listed, gPieceListPage and these
 * routines.
 */
#ifndef VESTAMO_MARKER_FILES_PIECELISTS_H
#define VESTAMO_MARKER_FILES_PIECELISTS_H

#include <stdint.h>

#include "marker/model/mgarment.h"
#include "platform/toolbox/dialogs.h"

enum { kPieceListDialogId = 439 };
/* Items of dialog 439. */
enum {
  kPieceListOK = 1, kPieceListCancel = 2, kPieceListPlies = 6, kPieceListRequired = 7,
  kPieceListCut = 8, kPieceListTickBox = 9, kPieceListFrame = 10
};

extern uint8_t gPieceListShowRequired, gPieceListShowCut, gPieceListShowTickBox;
extern int32_t gPieceListPlies;
/* The page the lists have reached in the copy being printed. */
extern int32_t gPieceListPage;

/* The row tables of one garment entry. */
struct PieceListRows {
  int32_t count;
  unsigned char (*sizeNames)[256];
  unsigned char (*pieceNames)[256];
  int32_t *required, *placed, *cut;
};
extern PieceListRows gPieceListRows;

void doPrintPieceLists(void);
short pieceListOptionsProc(DialogPtr dialog);
void fillPieceListOptions(DialogPtr dialog);
/* 1 when the plies are a whole number (then the options are stored), 0 with a beep. */
int readPieceListOptions(DialogPtr dialog);

void printPieceLists(uint8_t landscape, short copies);
/* The rows of one garment entry: sizes in use x pieces; 0 when it has none or memory is short. */
int32_t buildPieceListRows(MGarmentRec **garment);
int allocPieceListRows(int32_t n);
void freePieceListRows(void);

void drawPieceListHeader(MGarmentRec **garment);
void drawPieceListTable(MGarmentRec **garment, int32_t rows, short *y);
void drawPieceListRow(int header, int complete, short y, short cellHeight, const short widths[5],
                      ConstStringPtr texts[6]);
void drawTableCell(ConstStringPtr text, int noText, int highlight, short x, short y, short width,
                   short height);

#endif
