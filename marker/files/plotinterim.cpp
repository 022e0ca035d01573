/*
 * plotinterim.cpp: the least of the page writer's state (plotpages.h), the strips
 * (plotedges.h) and the marker's plot options (plotsetup.h) that the piece and information
 * output read, until the page writer lands: the run flags and page offset as plain globals,
 * the line height of the information texts, the device groups, the options kept behind a
 * marker's output record, and strips that frame nothing. The page writer's own files replace
 * this one whole.
 */
#include <initializer_list>

#include "marker/files/plotedges.h"
#include "marker/files/plotpages.h"
#include "marker/files/plotsetup.h"
#include "marker/model/mrkoutput.h"
#include "marker/model/plotsettings.h"
#include "platform/toolbox/memory.h"

uint8_t gFirstPieceOfPage = 0;
uint8_t gContourStart = 1;
uint8_t gContourEnd = 1;
DPoint gPageOffset = {0, 0};
int32_t gPlotPageNumber = 0;

namespace {

bool onPlotFile(void) { return gMrkOutputMode != kMrkOutputPrinter; }
int deviceType(void) { return gCurPlotConfig && *gCurPlotConfig ? (*gCurPlotConfig)->deviceType : 0; }
bool typeIn(int t, std::initializer_list<int> types) {
  for (int k : types)
    if (k == t) return true;
  return false;
}

}  // namespace

bool isTwoToolDevice(void) {
  return onPlotFile() && typeIn(deviceType(), {4, 8, 10, 12, 14, 18, 27});
}

double infoLineHeight(void) {
  const PlotConfig *c = gCurPlotConfig ? *gCurPlotConfig : nullptr;
  if (!c) return 0;
  double scale = c->scaleX > 0 ? c->scaleX : 1.0;
  double h = c->headerSize * 1.35;
  return h * scale > 0.25 ? h * 5 : 5 * 0.25 / scale;
}

MrkPlotOptions *plotOptionsOf(PlotConfig **config) {
  const Size record = (Size)sizeof(MrkOutputRec);
  if (!config || GetHandleSize((Handle)config) < record + (Size)sizeof(MrkPlotOptions)) return nullptr;
  MrkPlotOptions *o = (MrkPlotOptions *)((char *)*config + record);
  return o->magic == kPlotOptionsMagic ? o : nullptr;
}

MrkPlotOptions *curPlotOptions(void) { return plotOptionsOf(gCurPlotConfig); }

int advanceStrips(PatInstance **) { return 1; }
