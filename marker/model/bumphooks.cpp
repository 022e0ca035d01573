/*
 * bumphooks.cpp: the defaults of the bump command's and measuring tool's shell services (see
 * bumphooks.h).
 */
#include "marker/model/bumphooks.h"

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/sound.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/hooktrace.h"

namespace {

// Three of these defaults trace their call: the step refuses with a beep, and the two read-outs
// store their values and raise a counter. The pane query answers from the current port.
bool refuseStep(int code) {
  traceHookDefault("gBumpHooks.refuseStep");
  traceCmd("stepSelectionAcross", code, 0, 0, 0);
  SysBeep(1);
  return false;
}

void keepSpan(double h, double v) {
  traceHookDefault("gBumpHooks.keepSpan");
  gBumpReadouts.spanH = h;
  gBumpReadouts.spanV = v;
  gBumpReadouts.spanCount++;
}

void keepMeasure(double dx, double dy, double distance) {
  traceHookDefault("gBumpHooks.keepMeasure");
  gBumpReadouts.dx = dx;
  gBumpReadouts.dy = dy;
  gBumpReadouts.distance = distance;
  gBumpReadouts.measureCount++;
}

void portPane(Rect *pane) {
  GrafPtr port = nullptr;
  GetPort(&port);
  // With no current port the pane becomes an empty rectangle, so it does not keep the caller's old
  // contents.
  if (port) GetPortBounds(port, pane);
  else *pane = Rect{0, 0, 0, 0};
}

}  // namespace

BumpHooks gBumpHooks = {refuseStep, keepSpan, keepMeasure, portPane};
BumpReadouts gBumpReadouts = {};
