/*
 * printtables.h: printing the measurement tables on the system printer. printDimTable prints
 * table blocks (the selection and garment tables) in a fixed grid of pages, across the columns
 * first and then down the rows; printPatDimTable prints a pattern's own table under a header
 * with a small picture of the pattern, fitting sizes and measurements page by page.
 *
 * Positions are centimetres from the printable page's top-left corner, converted to printer
 * dots. Texts are in the label font at (resolution / 72) x 10 points times the printer's text
 * scale. Pages before the job's first asked-for page are laid out but not printed.
 *
 * Every page holds at least one column and one row: a row title too wide for the page is cut
 * to the width that leaves one column, so a narrow page still advances through the table.
 *
 * Owns the print-job values (TablePrintJob) and these routines.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_PRINTTABLES_H
#define VESTAMO_DESIGN_GARMENTS_PRINTTABLES_H

#include <stdint.h>

#include "platform/toolbox/printing.h"
#include "platform/toolbox/types.h"

struct PatRec;
struct TableBlocks;

/* String lists and entries of the printed texts. */
enum { kPrintStrList = 1009, kPrintGarmentText = 5, kPrintDateText = 7, kPrintPageText = 8,
       kPrintOfText = 9 };
enum { kProgressStrList = 1004, kProgressPatternText = 7, kProgressPrintingText = 12 };
enum { kPrintValueCode = 82 };

/* The values of one print job. */
struct TablePrintJob {
  int32_t dpi;            /* dots per inch */
  double pixPerCm, cmPerPix;
  double pageWidth, pageHeight;   /* printable page, cm */
  int32_t firstPage, lastPage;    /* asked for in the job dialog */
  double textScale;               /* 1.0 outside printing */
};
extern TablePrintJob gTablePrint;

/* 1 when printing can start (job dialog confirmed, resolution and page known). */
int startTablePrintJob(void);
/* 1 with a page open, 0 when the printing layer reports an error. */
int openTablePrintPage(TPPrPort doc);
void endTablePrintJob(TPPrPort doc, GrafPtr savedPort);
void cmToPrintPt(double x, double y, Point *pt);

/* The grid of the table-block pages for a title column of titleWidth cm: columns and rows per
   page (each at least 1) and the page count. */
int32_t dimTablePageGrid(int32_t rows, int32_t cols, double titleWidth, int32_t *colsPerPage,
                         int32_t *rowsPerPage);
/* Measures the row titles in the current port (the widest, in cm, plus 0.2, cut to what leaves
   one column) and lays out the pages: the page count. */
int32_t layoutDimTablePages(int32_t rows, int32_t cols, Handle rowTitles, double *titleWidth,
                            int32_t *colsPerPage, int32_t *rowsPerPage);
void drawDimTablePage(int32_t firstRow, int32_t firstCol, int32_t rows, int32_t cols,
                      double titleWidth, int32_t rowsPerPage, int32_t colsPerPage,
                      int32_t pageCount, int32_t page, Handle rowTitles, Handle colTitles,
                      Handle cells, ConstStringPtr titleLine);
void drawDimTableGrid(int32_t rowsOnPage, int32_t colsOnPage, double titleWidth,
                      int withPicture);
/* 1 when printed. */
int printDimTable(const TableBlocks *t);

/* The single-pattern table: pages across the sizes times pages down the measurements. */
int32_t layoutPatDimTablePages(int32_t dimCount, int32_t sizeCount, char **names,
                               double *titleWidth);
/* One page, drawn when draw is 1; the counters move on the same way either way. */
void drawPatDimTablePage(PatRec **pat, int32_t sizeCount, int32_t base, char **sizeNames,
                         int32_t dimCount, char **names, double titleWidth,
                         ConstStringPtr titleLine, int32_t *colCounter, int32_t *rowCounter,
                         int32_t page, int32_t pageCount, int draw);
/* pat's table (its measurements in list order, a column per size); 1 when printed. */
int printPatDimTable(PatRec **pat);

/* The date line: text 7 of list 1009 and day-month-year. */
void tablePrintTitleLine(StringPtr line);

#endif
