/*
 * pagelayout.h: the page grid of an emission: the page window over the plot area, its
 * advance, the page range written, and the label block and text sizes the pages share.
 *
 * The page window runs from gPageOrigin to gPageEnd (model units) inside the plot area; pages
 * fill the area in rows (plot direction 1, pages advance along x) or columns (direction 2),
 * and the last page of a row or column is cut to the area. The window's extents and device
 * sizes the drivers read are plotdriver.h's (gPageLenModel, gPageLenDev, ...).
 *
 * Owns the page-window corners, the page count and range, the first-size pass, the label
 * block and the four text sizes, and the layout routines.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PAGELAYOUT_H
#define VESTAMO_OUTPUT_PLOT_PAGELAYOUT_H

#include <stdint.h>

#include "geometry/dpoint.h"

extern DPoint gPageOrigin;        /* lower corner of the current page, model units */
extern DPoint gPageEnd;           /* its upper corner, cut to the plot area */
extern int32_t gPageTotal;        /* pages the progress display counts */
extern int32_t gFirstPage;        /* page range written (the output settings set it); */
extern int32_t gLastPage;         /*   1 and 32767 until then */
extern uint8_t gFirstSizePass;    /* 1 while the first selected size is output */
extern double gLabelLineHeight;   /* label line step, model units */
extern int32_t gLabelTextSize;    /* the four sizes gPlotGetTextSizes gave, device units */
extern int32_t gLabelCharWidth;
extern int32_t gHeaderTextSize;
extern int32_t gHeaderCharWidth;

/* The plot direction of the current document: 1 pages advance along x, 2 along y. */
int plotDirection(void);

/* Computes the page extents, the page count, the device sizes and scale, and puts the window
   on the first page; chooses gPlotNextPage and gPlotTransform. 0, with nothing changed, when
   a scale is 0 or below or a page extent rounds to 0 model units (the page count would divide
   by it), or when the current driver family has no transform for the direction. */
int setupPlotLayout(DPoint lo, DPoint hi);
/* Whether the configuration gives a page at all (the refusals of setupPlotLayout but the
   transform). */
bool layoutPossible(void);
/* Puts the page window back on the first page. */
void resetPageWindow(DPoint lo, DPoint hi);
/* Move the window to the next page of the area lo..hi: 1 when the area is exhausted. */
int advancePageAlongX(DPoint lo, DPoint hi);
int advancePageAlongY(DPoint lo, DPoint hi);

/* Whether the two boxes meet (borders included). */
bool rectsMeet(DRect a, DRect b);
/* The page window as a box. */
DRect pageWindowRect(void);

#endif
