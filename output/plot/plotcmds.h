/*
 * plotcmds.h: the File menu's output commands of design: plot (or cut) to a plot file, print,
 * page set-up, and the plot area the output covers.
 *
 * Every output runs through runPlotJob with the document's configuration as gCurPlotConfig.
 * The commands put back what a run may change: the grading display mode (output is drawn in
 * mode 0), the page length and, for printing, the paper width; the paper width of a plot
 * stays the chosen device's.
 *
 * The plot area is areaMin..areaMax of the configuration (model units); edit mode 55 picks it
 * with a rectangle (setPlotArea, design/commands/plotarea.h), clearPlotArea sets it back to
 * the whole page.
 *
 * Owns gOutputKind's setting by the commands, and these routines.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PLOTCMDS_H
#define VESTAMO_OUTPUT_PLOT_PLOTCMDS_H

#include <stdint.h>

#include "patmodel/plotconfig.h"

enum {
  kModePlotArea = 55,     /* the edit mode of picking the plot area */
  kAskPlotScale = 71      /* string list 1001: the scale is not 100 % */
};

/* The menu commands: File > Plot (to a plot file, dialog 421) and File > Print. 1 when output
   was produced. */
long plotCommand(void);
long printCommand(void);
/* The dispatcher's names of the two commands (File items 14 and 15). */
long cutPatDocCmd(void);
long plotPatDocCmd(void);

/* 1 to go on: the scales are 100 % (within 0.0001), or the user agreed to plot at another. */
int checkPlotScale(PlotConfig **config);

/* Edit mode 55 on (start) and off (end), the palette redrawn; 1. */
int startPlotAreaMode(void);
int endPlotAreaMode(void);
/* The plot area of the current document back to its whole page; the frame is taken off the
   screen when shown. */
void clearPlotArea(void);
/* File > Place on Page: 1 when the document's output has a placed area (a plot area picked
   with edit mode 55), so that the item offers to reset it. */
int isPagePlaced(PatDoc **doc);
/* The placement reset (clearPlotArea); 1 (the document changed), or 0 when nothing was
   placed. */
long resetPagePlacement(void);

#endif
