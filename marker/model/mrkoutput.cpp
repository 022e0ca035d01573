/*
 * mrkoutput.cpp: the marker's own output settings record.
 */
#include "marker/model/mrkoutput.h"

#include "marker/model/mrkdoc.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

// Only the bare record is allocated, so plotOptionsOf answers nil for it until the handle has been
// grown and its options filled.
MrkOutputRec **newMrkOutputRec(void) {
  // The cleared handle leaves the fields not set below at zero.
  MrkOutputRec **h = (MrkOutputRec **)NewHandleClear((Size)sizeof(MrkOutputRec));
  if (allocFailed(h)) return nullptr;
  MrkOutputRec *r = *h;
  r->plot.scaleX = r->plot.scaleY = 1.0;
  r->outMetric = 1;
  r->plot.markSize = 0.5;
  r->plot.choiceA = r->plot.choiceB = r->plot.choiceC = 1;
  r->lengthTarget = r->widthTarget = -1.0;
  r->factorsAsPercent = 1;
  return h;
}

void disposeMrkOutputRec(MrkOutputRec **rec) {
  if (!rec) return;
  // Must run before DisposeHandle, while the plot part can still be reached.
  clearPlotConfigSizes(&(*rec)->plot);
  DisposeHandle((Handle)rec);
}

MrkOutputRec **markerOutputRec(MrkDoc **doc) {
  if (!doc || !(*doc)->patDoc) return nullptr;
  MrkPatDoc **header = (*doc)->patDoc;
  // The record is stored in the header, so later calls return the same one.
  if (!(*header)->outputRec) {
    MrkOutputRec **rec = newMrkOutputRec();
    if (!rec) return nullptr;
    (*rec)->outMetric = (*header)->units == 1 ? 1 : 0;
    (*header)->outputRec = rec;
  }
  return (*header)->outputRec;
}

MrkPlotOptions *plotOptionsOf(PlotConfig **config) {
  constexpr Size kWithOptions = (Size)(sizeof(MrkOutputRec) + sizeof(MrkPlotOptions));
  Handle h = (Handle)config;
  // The size is tested first; reading magic in a shorter handle would run past its end.
  if (!h || GetHandleSize(h) < kWithOptions) return nullptr;
  MrkPlotOptions *o = (MrkPlotOptions *)(*h + sizeof(MrkOutputRec));
  return o->magic == kPlotOptionsMagic ? o : nullptr;
}
