/*
 * mrkplotpieces.h: what a marker plot page holds besides its frame, edges and guide lines: the
 * placed pieces and the marker information (the line, the block and the printed sheet).
 *
 * The page writer (plotpages.h) calls these for every page; they write through the plot
 * driver's slots with the page's offset (the zero point less the page origin) and the state of
 * the page that plotpages.h keeps (first piece of the page, contour flags, text size).
 *
 * Owns the declarations; the pieces are mrkplotpieces.cpp's (its steps mrkplotoutline.h), the
 * information mrkplotinfo.cpp's.
 */
#ifndef VESTAMO_MARKER_FILES_MRKPLOTPIECES_H
#define VESTAMO_MARKER_FILES_MRKPLOTPIECES_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatInstance;

/* Tool arguments of plotPlacedPiece: the tool of gPlotSelectCut, of gPlotSelectPen, or the
   pass left out. */
enum { kPlotToolCut = 1, kPlotToolPen = 2, kPlotToolNone = 3 };

/* One placed piece of the current page: its outline pass with outlineTool and its marks pass
   with marksTool. In strip mode the strips up to the piece's right end come first
   (advanceStrips, plotedges.h). */
void plotPlacedPiece(PatInstance **piece, int outlineTool, int marksTool);

/* The line height of the information texts (marker units) in *lineHeight, and as the result
   one line height (withBlock 0) or the height of the information block. */
double infoBlockHeight(double *lineHeight, uint8_t withBlock);
/* The one-line information at a marker position. */
void plotInfoLine(DPoint position, DPoint pageOffset);
/* The information block downwards from a marker position, or with fitToPage the information
   sheet of a print fitted to one page. */
void plotInfoBlock(DPoint position, double lineHeight, DPoint pageOffset, uint8_t fitToPage);
/* The information sheet of a print fitted to one page. */
void printInfoSheet(DPoint pageOffset);

#endif
