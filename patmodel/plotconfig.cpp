/*
 * plotconfig.cpp: provisional output settings (see plotconfig.h).
 */
#include "patmodel/plotconfig.h"

#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"

PlotConfig **gCurPlotConfig;

void initPlotConfig(PatDoc **doc, PlotConfig **config) {
  if (!config || !*config) return;
  PlotConfig *c = *config;
  /* Factory values of the output settings; the preference-dependent bytes stay 0 until the
     device configuration fills them from the preferences. */
  c->unitsMetric = 1;
  c->plotWidth = 90.0;
  c->plotLength = 50.0;
  c->labelSize = 0.5;
  c->headerSize = 1.5;
  c->gapX = 2.0;
  c->gapY = 2.0;
  c->notchWidth = kDefNotchWidth;
  c->notchStyle = kDefNotchStyle;
  static const uint8_t kOpts[kPlotOptBytes] = {1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1};
  for (int i = 0; i < 9; i++) c->optLabels[i] = kOpts[i];
  for (int i = 0; i < 3; i++) c->optLabels2[i] = kOpts[9 + i];
  c->spareByte = -1;
  c->choiceB = 2;
  c->distanceB = 0.5;
  c->choiceC = 2;
  c->distanceC = 0.5;
  c->scaleX = c->scaleY = 1.0;
  c->reserved1 = c->reserved2 = -1.0;
  c->reserved3 = c->reserved4 = 1;
  c->deviceType = 7;
  c->dashLength = 20.0;
  c->dashGap = 0.1;
  c->cutToolNumber = 1;
  c->penToolNumber = 2;
  c->baseSize = -1;
  if (!doc) {  /* the program's default configuration: no page until a document gives one */
    c->pageWidth = 0;
    c->pageHeight = 0;
    return;
  }
  c->pageWidth = (*doc)->pageWidth;
  c->pageHeight = (*doc)->pageHeight;
}

void disposePlotConfig(PlotConfig **config) {
  if (!config) return;
  if (*config && (*config)->sizeSelected) DisposePtr((Ptr)(*config)->sizeSelected);
  DisposeHandle((Handle)config);
}
