/*
 * editcmdcallbacks.cpp: installing this folder's command callbacks (see editcmdcallbacks.h).
 */
#include "design/editcmds/editcmdcallbacks.h"

#include "design/commands/cmdregister.h"
#include "design/editcmds/arrange.h"
#include "design/editcmds/curvepoints.h"
#include "design/editcmds/grainedit.h"

// Registers three command bodies under kFormUsual; the code and form given here must match those
// passed when a command is run, or its body is not found.
void installEditCmdCallbacks(void) {
  installCmdCallback(kCurvePointCmdCode, kFormUsual, applyCurvePointSettings);
  installCmdCallback(kArrangeCmdCode, kFormUsual, arrangePatsCallback);
  installCmdCallback(kGrainDragCode, kFormUsual, grainHandleDragCallback);
}
