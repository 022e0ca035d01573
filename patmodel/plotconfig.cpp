/*
 * plotconfig.cpp: provisional output settings (see plotconfig.h).
 */
#include "patmodel/plotconfig.h"

#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"

PlotConfig **gCurPlotConfig;

void initPlotConfig(PatDoc **doc, PlotConfig **config) {
  if (!config || !*config) return;
  (*config)->notchWidth = kDefNotchWidth;
  (*config)->notchStyle = kDefNotchStyle;
  if (!doc) {  /* the program's default configuration: no page until a document gives one */
    (*config)->pageWidth = 0;
    (*config)->pageHeight = 0;
    return;
  }
  (*config)->pageWidth = (*doc)->pageWidth;
  (*config)->pageHeight = (*doc)->pageHeight;
}

void disposePlotConfig(PlotConfig **config) { DisposeHandle((Handle)config); }
