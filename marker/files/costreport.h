/*
 * costreport.h: the printed fabric cost report of the marker information dialog (its Print
 * button): one marker page with a picture of the marker and the dialog's figures in four
 * blocks, then, when the marker holds two models or more, model pages of one block per model.
 *
 * The report draws into the printing port at a fixed resolution (the printer's best, at most
 * 360 dots per inch) and lays everything out in centimetres (u dots each) and points (whole
 * dots). Every page reaches the program: pages outside the range chosen in the job dialog are
 * laid out into a small offscreen world, so page breaks and numbering are those of a full
 * print.
 *
 * The report's blocks pair each label of dialog 403 with its value and unit, as the dialog
 * shows them (the item numbers are the dialog's; kReportStrings holds the texts the dialog
 * has no item for: block headings and the pieces and sizes labels).
 *
 * Owns the report's layout globals below, the page routines the printed piece lists share
 * (beginReportPage, endReportPage, setReportTextSize); the report's font is the preferences' gReportFont and these routines.
 */
#ifndef VESTAMO_MARKER_FILES_COSTREPORT_H
#define VESTAMO_MARKER_FILES_COSTREPORT_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/printing.h"

enum {
  kReportStrings = 2600,   /* labels of the printed reports the dialogs have no item for */
  kReportMaxDpi = 360
};
/* Entries of list kReportStrings. */
enum {
  kRepMarkerHeading = 1, kRepMeasuresHeading = 2, kRepOrderHeading = 4, kRepSizesLabel = 5,
  kRepPiecesLabel = 6, kRepPro = 7, kRepPieceListTitle = 12
};

extern int32_t gReportDpi;           /* resolution of the report, dots per inch */
extern double gDotsPerCm;            /* u: gReportDpi / 2.54 */
extern double gCmPerDot;
extern int32_t gReportDotsPerPoint;  /* gReportDpi / 72, whole-number division */
extern double gReportPageWidthCm, gReportPageHeightCm;
extern double gReportFontScale;      /* factor of point sizes on this printer */
extern int32_t gReportFirstPage, gReportLastPage;  /* the range chosen in the job dialog */
extern double gReportColumnWidth;    /* cm, set by columnWidthOfText */

/* The Print button of dialog 403: reads the dialog's inputs and prints the report of the
   current marker. Nothing when the job is cancelled or the range is empty. */
void printCostReport(DialogPtr dialog);
/* Page set-up, the job dialog, the resolution (at most 360) and the page measures; the job is
   set to every page. 1 to go on, landscape out. */
int setUpReportPrinting(uint8_t *landscape);
/* Closes the printing document (and prints a spooled job), the printing system and puts the
   saved port back; any error left is reported. */
void finishReportPrinting(TPPrPort port, GrafPtr savedPort);
/* The resolution-dependent measures from the validated print record. */
void takeReportMeasures(void);

void printCostPages(DialogPtr dialog, uint8_t landscape, short copies);
/* A printed page opens a printer page (1); any other is drawn into a 100 x 100 offscreen
   world (1), or 0 when that world cannot be made. */
int beginReportPage(int printed);
void endReportPage(int printed);
/* 1 when a page is chosen in the job dialog's range. */
int reportPageChosen(int32_t page);

/* The marker picture's scale: the fabric at most 5.5 cm across (3.0 cm landscape) and the
   marker at most the page's width along. */
double costPagePictureScale(uint8_t landscape);
PicHandle makeCostPagePicture(uint8_t landscape);
void drawCostPage(DialogPtr dialog, uint8_t landscape, short *x0, short *y);
void drawModelPage(DialogPtr dialog, uint8_t landscape, short x0, short *y);
/* The block of the model at the report's model position; 1 when the page is full, 0 when the
   block was drawn or every model is done (reportModelsDone then tells). */
int drawModelBlock(DialogPtr dialog, short *y, short x0);
int modelBlockFits(short y);
int reportModelsDone(void);
void drawReportFooter(short x0);

/* Column cells: the next column, or the first of the next line 14 points lower. */
void nextReportColumn(int *column, short *y, int columns);
void setReportTextSize(short points);
/* n points in dots. */
short reportPoints(int32_t n);
/* A position in centimetres from the page's left or top edge, in dots. */
short reportCm(double cm);
/* Draws the fields of text (split at runs of four spaces) from x on, gReportColumnWidth apart. */
void drawColumnsText(short x, short y, ConstStringPtr text);
/* The longest field's length x 0.25 cm, at least 1.2 cm; stored in gReportColumnWidth. */
double columnWidthOfText(ConstStringPtr text);
/* 1 when n spaces start at position (from 1) of text, -1 when the text ends before n
   characters, 0 otherwise. */
int isSpaceRun(ConstStringPtr text, int position, int n);
/* Draws a length-prefixed text at (x, y) in the current font. */
void drawReportText(short x, short y, ConstStringPtr text);
void drawReportCText(short x, short y, const char *text);

/* Puts printCostReport behind dialog 403's Print button and the piece lists command
   (doPrintPieceLists) in front of the marker shell's command hook. */
void installReportCommands(void);

#endif
