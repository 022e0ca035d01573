/*
 * plotemit.h: the emission of the current pattern document to one output (a plot or cut file,
 * or a printed document): page grid, plot items, pages.
 *
 * PROVISIONAL. The emission is not written yet: emitPlotFile reports that and answers 0, so
 * the plot and print commands stop before anything is written.
 *
 * Owns emitPlotFile.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PLOTEMIT_H
#define VESTAMO_OUTPUT_PLOT_PLOTEMIT_H

#include "geometry/dpoint.h"

/* Emits the current document over the plot area lo..hi through the installed driver slots:
   1 on success, 0 when the output could not be opened, an item could not be built or a page
   slot failed. */
int emitPlotFile(DPoint lo, DPoint hi);

#endif
