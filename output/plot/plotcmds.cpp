/*
 * plotcmds.cpp: the plot, print and plot-area commands (see plotcmds.h).
 */
#include "output/plot/plotcmds.h"

#include <cmath>

#include "output/draw/overlays.h"
#include "output/plot/outputdlg.h"
#include "output/plot/plotdriver.h"
#include "output/plot/plotrun.h"
#include "output/plot/printerdrv.h"
#include "patmodel/altsets.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/questions.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/wincmds.h"

namespace {

/* Alert kind of the scale question */
constexpr short kQuestionStyle = 4;
// A scale of 1.00005 still counts as full size, while 1.0002 brings up the question.
constexpr double kScaleTolerance = 0.0001;

// Null without a document or when the document has no state; callers must test it.
DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

/* Output is drawn in grading mode 0: the mode shown before, or -1 when it was 0 already. */
int32_t enterGradingModeZero(void) {
  DocStateRec *st = curState();
  // The -1 also stands for a document without state, so leaveGradingModeZero does nothing in
  // either case.
  if (!st || st->gradeMode == 0) return -1;
  int32_t was = st->gradeMode;
  changeGradingMode(gCurPatDoc, 0);
  return was;
}

// Takes what enterGradingModeZero returned, and has to run on each way out of a command that
// called it.
void leaveGradingModeZero(int32_t was) {
  if (was < 0) return;
  changeGradingMode(gCurPatDoc, was);
  if (gCurPatWindow) {
    Rect all = {-32767, -32767, 32767, 32767};
    InvalWindowRect(gCurPatWindow, &all);
  }
}

void redrawWindow(void) {
  if (!gCurPatWindow) return;
  Rect all = {-32767, -32767, 32767, 32767};
  InvalWindowRect(gCurPatWindow, &all);
}

/* Makes the current document's configuration the one in use; 0 without a document. */
int useDocConfig(void) {
  if (!gCurPatDoc || !(*gCurPatDoc)->plotConfig) return 0;
  // The size refresh and the commands below work on gCurPlotConfig, so this comes before them.
  gCurPlotConfig = (*gCurPatDoc)->plotConfig;
  return 1;
}

}  // namespace

int checkPlotScale(PlotConfig **config) {
  if (!config || !*config) return 0;
  const PlotConfig *c = *config;
  // Both axes must be at full size to skip the question: 1 across and 0.5 down still asks.
  if (std::fabs(c->scaleX - 1) < kScaleTolerance && std::fabs(c->scaleY - 1) < kScaleTolerance)
    return 1;
  return askByIndexReverse(kAskPlotScale, kQuestionStyle);
}

long plotCommand(void) {
  if (!useDocConfig()) return 0;
  // Asked before the grading mode is changed, so a refusal leaves nothing to put back.
  if (!checkPlotScale(gCurPlotConfig)) return 0;
  int32_t mode = enterGradingModeZero();
  long result = 0;
  if (refreshPlotSizes(gCurPlotConfig, 1)) {
    PlotConfig *c = *gCurPlotConfig;
    // Copies taken before the dialog, so the job covers the area as it stood then, even if the
    // dialog alters the configuration.
    DPoint lo = c->areaMin, hi = c->areaMax;
    double length = c->plotLength;
    if (runPlotDeviceDialog()) {
      gOutputKind = kOutputFile;
      result = runPlotJob(lo, hi);
    }
    /* The chosen device's width stays; the page length is the document's own. */
    (*gCurPlotConfig)->plotLength = length;
  }
  leaveGradingModeZero(mode);
  return result;
}

// Unlike plotCommand, this asks no scale question, and it puts back the width as well as the
// length after the job.
long printCommand(void) {
  if (!useDocConfig()) return 0;
  int32_t mode = enterGradingModeZero();
  if (!refreshPlotSizes(gCurPlotConfig, 1)) {
    leaveGradingModeZero(mode);
    return 0;
  }
  PlotConfig *c = *gCurPlotConfig;
  double length = c->plotLength, width = c->plotWidth;
  if (!doPageSetup()) {
    leaveGradingModeZero(mode);
    return 0;
  }
  long result = 0;
  uint8_t landscape = 0;
  if (!openPrintJob(&landscape)) {
    // No job was opened, so nothing is output and the document's edit mode goes back to 0.
    endPlotAreaMode();
  } else {
    gOutputKind = kOutputPrinter;
    // Read again because the configuration may have changed since it was fetched above; the job
    // takes the area as it is now.
    c = *gCurPlotConfig;
    result = runPlotJob(c->areaMin, c->areaMax);
  }
  (*gCurPlotConfig)->plotLength = length;
  (*gCurPlotConfig)->plotWidth = width;
  leaveGradingModeZero(mode);
  redrawWindow();
  return result;
}

// Goes through the device dialog and writes to a file.
long cutPatDocCmd(void) {
  traceCmd("cutPatDocCmd", 0, 0, 0, 0);
  return plotCommand();
}

// Goes to the printer by way of page setup, not through the plot device dialog.
long plotPatDocCmd(void) {
  traceCmd("plotPatDocCmd", 0, 0, 0, 0);
  return printCommand();
}

int startPlotAreaMode(void) {
  DocStateRec *st = curState();
  if (st) st->editMode = kModePlotArea;
  drawToolPalette();
  return 1;
}

int endPlotAreaMode(void) {
  DocStateRec *st = curState();
  if (st) st->editMode = 0;
  drawToolPalette();
  return 1;
}

// Puts the area back to one page from 0,0 and marks it as not placed, after taking any visible
// frame off the window.
void clearPlotArea(void) {
  if (!gCurPatDoc || !(*gCurPatDoc)->plotConfig) return;
  DocStateRec *st = curState();
  if (st && (st->dispA & kDispAPlotFrame) && gCurPatWindow) {
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(gCurPatWindow);
    // The port and its scrolled origin must be set before the area is invalidated, and this
    // happens while the configuration still holds the old area, which is overwritten below.
    setOriginFromScroll(gCurPatWindow);
    invalPlotArea();
    st->dispA = (uint8_t)(st->dispA & ~kDispAPlotFrame);
    // The origin returns to 0,0 before the bounds are read, so that the clip covers the port in
    // unscrolled coordinates.
    SetOrigin(0, 0);
    Rect bounds;
    GetPortBounds(GetWindowPort(gCurPatWindow), &bounds);
    ClipRect(&bounds);
    SetPort(saved);
  }
  PlotConfig *c = *(*gCurPatDoc)->plotConfig;
  c->areaSet = 0;
  c->areaMin = DPoint{0, 0};
  c->areaMax = plotPageExtent(gCurPatDoc);
}

// False for a null handle or a document without a configuration.
int isPagePlaced(PatDoc **doc) {
  return doc && (*doc)->plotConfig && (*(*doc)->plotConfig)->areaSet;
}

// Gives 1 only when there was a placement to clear.
long resetPagePlacement(void) {
  traceCmd("resetPagePlacement", 0, 0, 0, 0);
  if (!isPagePlaced(gCurPatDoc)) return 0;
  clearPlotArea();
  return 1;
}
