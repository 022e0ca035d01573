/*
 * printerdrv.h: the printer driver (output kind 2).
 *
 * PROVISIONAL. Printing through the platform's print services is not written yet: opening
 * the printer document reports that and fails, so a print stops before any page; the texts
 * go to printerPlotText (patmodel/printertext.h) and the annotations to the stroked-text
 * layout, as the finished driver will have them. No transforms yet.
 *
 * Owns kPrinterDriverProcs.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PRINTERDRV_H
#define VESTAMO_OUTPUT_PLOT_PRINTERDRV_H

#include "output/plot/plotdriver.h"

extern const PlotDriverProcs kPrinterDriverProcs;
extern int32_t gPrinterDPI;  /* resolution of the print job, dots per inch; 72 until one runs */

#endif
