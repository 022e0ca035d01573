/*
 * plotconfig.cpp: provisional output settings (see plotconfig.h).
 */
#include "patmodel/plotconfig.h"

#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"

void initPlotConfig(PatDoc **doc, PlotConfig **config) {
  (*config)->pageWidth = (*doc)->pageWidth;
  (*config)->pageHeight = (*doc)->pageHeight;
}

void disposePlotConfig(PlotConfig **config) { DisposeHandle((Handle)config); }
