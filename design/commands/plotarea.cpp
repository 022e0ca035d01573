/*
 * plotarea.cpp: picking the plot area (see plotarea.h).
 */
#include "design/commands/plotarea.h"

#include "design/tools/selsummary.h"
#include "design/tools/shapetools.h"
#include "output/draw/overlays.h"
#include "output/plot/plotcmds.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"

// Turns a dragged rectangle into the stored plot area: both corners go through viewPtToModel, the
// document's configuration takes them, and the frame is switched on and drawn. Without a rectangle
// nothing is stored and the mode goes on.
long setPlotArea(Point, DPoint pt, int16_t) {
  if (!gCurPatDoc || !(*gCurPatDoc)->plotConfig || !(*gCurPatDoc)->state) return 0;
  Rect r;
  if (!trackOutputRect(pt, &r)) return 0;
  DocStateRec *st = *(*gCurPatDoc)->state;
  // A frame already shown is invalidated while areaMin and areaMax still hold the old region.
  if (st->dispA & kDispAPlotFrame) invalPlotArea();
  DPoint lo, hi;
  viewPtToModel(Point{r.top, r.left}, &lo);
  viewPtToModel(Point{r.bottom, r.right}, &hi);
  PlotConfig *c = *(*gCurPatDoc)->plotConfig;
  c->areaMin = lo;
  c->areaMax = hi;
  c->areaSet = 1;
  st = *(*gCurPatDoc)->state;
  st->dispA = (uint8_t)(st->dispA | kDispAPlotFrame);
  drawPlotAreaFrame();
  endPlotAreaMode();
  setDocModified(gCurPatWindow);
  return 1;
}

void finishPlotAreaMode(void) { endPlotAreaMode(); }
