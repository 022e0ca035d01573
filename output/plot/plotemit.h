/*
 * plotemit.h: the emission of the current pattern document to one output (a plot or cut file,
 * or a printed document): the preparation of the document, the plot items of every selected
 * size, and the page loops.
 *
 * An emission adds temporary patterns to the document (unfolded copies of mirrored patterns,
 * marked kSeamCmdMark, and dart pieces) and removes them again before it returns, on success
 * and on failure; the document's id counters are put back with them, so that the document
 * after an emission is the one before it.
 *
 * Owns emitPlotFile and its steps; the page grid is pagelayout.h's,
 * the items plotitems.h's, the pieces plotpiece.h's and the page extras pageextras.h's.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PLOTEMIT_H
#define VESTAMO_OUTPUT_PLOT_PLOTEMIT_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "output/plot/pagelayout.h"

struct PatRec;

/* Emits the current document over the plot area lo..hi through the installed driver slots:
   1 on success, 0 when the output could not be opened, the layout was refused, an item could
   not be built or a page slot failed. The document is as it was on every path. */
int emitPlotFile(DPoint lo, DPoint hi);

/* Writes every page of the area with the items of gPlotItems (size index size): 1, or 0 when a
   page slot failed. */
int plotPages(DPoint lo, DPoint hi, int32_t size);

/* ---- Preparing and restoring the document ---- */
/* 1, or 0 when memory ran short (the originals are then hidden until restoreAfterPlot). */
int unfoldMirroredForPlot(DPoint lo, DPoint hi);
void placeLabelsForPlot(DPoint lo, DPoint hi, double height, double width);
void prepareSeamsForPlot(DPoint lo, DPoint hi);
void restoreAfterPlot(void);
/* The label block's height and width (model units); sets gLabelLineHeight and gCharAspect. */
void measureLabelBlock(double *height, double *width);
/* Whether the pattern's box, moved by its pending translation, meets the area. */
bool patInPlotArea(PatRec **pat, DPoint lo, DPoint hi);

/* ---- Alerts ---- */
void alertSizeMissing(const char *patName, const char *sizeName);
void alertSizeMismatch(const char *patName, const char *sizeName);

#endif
