/*
 * plotconfig.h: a document's output (plot and cut) settings.
 *
 * PROVISIONAL. Only the page size, the notch defaults and the stroke-text option of the record
 * are here, since the device settings and the drivers come with the output subsystem;
 * initPlotConfig fills what it knows, the page size of the document and the notch defaults,
 * and leaves the device fields (strokeText among them, 0 until a device sets it) to that
 * module.
 *
 * Owns PlotConfig and gCurPlotConfig.
 */
#ifndef VESTAMO_PATMODEL_PLOTCONFIG_H
#define VESTAMO_PATMODEL_PLOTCONFIG_H

#include <stdint.h>

struct PatDoc;

struct PlotConfig {
  int32_t pageWidth;   /* page width of the document, in its units */
  int32_t pageHeight;  /* page height */
  double notchWidth;   /* width of a notch whose curve point has no width of its own, in cm */
  int32_t notchStyle;  /* style of such a notch: 1 slit, 2 V, 3 box */
  uint8_t strokeText;  /* texts are drawn as stroke-font strokes, on the printer too */
};

/* The configuration of the output under way; nil while none is. */
extern PlotConfig **gCurPlotConfig;

/* The notch defaults of a new configuration. */
constexpr double kDefNotchWidth = 0.5;
constexpr int32_t kDefNotchStyle = 1;

void initPlotConfig(PatDoc **doc, PlotConfig **config);  /* doc nil: the program's default */
void disposePlotConfig(PlotConfig **config);  /* nil does nothing */

#endif
