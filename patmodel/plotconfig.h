/*
 * plotconfig.h: a document's output (plot and cut) settings.
 *
 * PROVISIONAL. Only the page size of the record is here, since the device settings and the
 * drivers come with the output subsystem; initPlotConfig fills what it knows, the page size
 * of the document, and leaves the device fields to that module.
 *
 * Owns PlotConfig.
 */
#ifndef VESTAMO_PATMODEL_PLOTCONFIG_H
#define VESTAMO_PATMODEL_PLOTCONFIG_H

#include <stdint.h>

struct PatDoc;

struct PlotConfig {
  int32_t pageWidth;   /* page width of the document, in its units */
  int32_t pageHeight;  /* page height */
};

void initPlotConfig(PatDoc **doc, PlotConfig **config);
void disposePlotConfig(PlotConfig **config);  /* nil does nothing */

#endif
