/*
 * mrkplotinfo.h: the information about the marker on its plots and prints: the one-line
 * summary, the information block with its garment table, and the information sheet of a print
 * fitted to one page (infoBlockHeight, plotInfoLine, plotInfoBlock and printInfoSheet are
 * declared in mrkplotpieces.h, where the page writer finds them).
 *
 * Texts: the labels are entries 1 to 20 of string list kInfoLabelList; units are entries of
 * list 1005 with one blank in front: centimetres for widths and lengths of a metric marker,
 * inches for the width and feet for the length of an imperial one (inches for guide-line
 * positions). Numbers are written "%6.2f", counts in decimal, the date as day-month-year
 * without leading zeros. Every text goes through translateChars (towards the plot's character
 * set) and gPlotText with the information text size the driver reported, direction 2 on a plot
 * file and 1 on the printer.
 *
 * On a plot the block's lines follow one another along the marker length, one information
 * line height apart; the garment table's rows stand infoTextHeight x 1.35 cm apart and its
 * columns 20 + 12 c cm across from the first. The sheet is laid out in cells of 3 cm by 0.5 cm
 * in printer dots below the marker picture, with new pages where its rows run out.
 *
 * Owns these routines; the page and its state are plotpages.h's, the statistics the marker
 * shell's (calcMarkerStats), the section table sections.h's.
 */
#ifndef VESTAMO_MARKER_FILES_MRKPLOTINFO_H
#define VESTAMO_MARKER_FILES_MRKPLOTINFO_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct MGarmentRec;

/* The string list of the information labels, entries 1 to 20, and the unit entries of
   list 1005. */
enum {
  kInfoLabelList = 2250,
  kInfoUnitList = 1005,
  kInfoUnitCm = 2,
  kInfoUnitInch = 4,
  kInfoUnitFoot = 5
};

/* The labels by their entry. */
enum {
  kInfoDate = 1, kInfoMarker = 2, kInfoWidth = 3, kInfoLength = 4, kInfoScaleX = 5,
  kInfoPieces = 6, kInfoEfficiency = 7, kInfoText1 = 8, kInfoText2 = 9, kInfoScaleY = 10,
  kInfoScale = 11, kInfoGarments = 12, kInfoShrinkX = 13, kInfoShrinkY = 14, kInfoGuides = 15,
  kInfoVersions = 16, kInfoTimeLimit = 17, kInfoBestVersion = 18, kInfoResultTime = 19,
  kInfoSections = 20
};

/* The garment table from a marker position (plot) or the sheet origin (printed), its rows
   counted in *row: two rows per garment that is not made in the marker. */
void plotGarmentTable(DPoint position, int32_t *row, DPoint pageOffset, uint8_t printed);
/* A cell of the plotted garment table. */
void plotTableCell(DPoint position, int32_t row, int32_t column, DPoint pageOffset,
                   ConstStringPtr text);
/* A cell of the information sheet: column may hold a fraction (the value column 5.3). */
void printSheetCell(double row, double column, ConstStringPtr text);
/* The comment lines of the sheet from a row on (a new page when they would not fit). */
void printComments(int32_t row);
/* Comment line `line` of `count` in its frame. */
void printCommentBox(int32_t row, int32_t line, int32_t count, ConstStringPtr text);
/* The comment lines that are not empty, 0 to 4. */
int32_t countComments(void);
/* Guide lines neither hidden, along the marker nor split; 0 when guide lines are not plotted. */
int32_t countPlainGuideLines(void);
/* Visible placed pieces of the garment in the size. */
int32_t countPlacedOfSize(MGarmentRec **garment, int32_t size);
/* Whether the garment table writes the placed pieces beside the garment counts (a preference
   of the plot output page). */
bool infoShowsPlacedPieces(void);

#endif
