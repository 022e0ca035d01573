/*
 * wincmds.cpp: provisional commands (see wincmds.h).
 */
#include "shell/windows/wincmds.h"

#include "shell/menubar/cmdtrace.h"

void drawToolPalette(void) { traceCmd("drawToolPalette", 0, 0, 0, 0); }
long zoomToFit(int32_t selectedOnly) { return (long)notBuiltCmd("zoomToFit", selectedOnly); }
long resetViewCmd(void) { return (long)notBuiltCmd("resetViewCmd"); }
long zoomStepCentred(int32_t in) { return (long)notBuiltCmd("zoomStepCentred", in); }
long arrangePatsCmd(void) { return (long)notBuiltCmd("arrangePatsCmd"); }
long doPageSizeDialog(void) { return (long)notBuiltCmd("doPageSizeDialog"); }
long dateFilterDialog(void) { return (long)notBuiltCmd("dateFilterDialog"); }
long startGrainEdit(void) { return (long)notBuiltCmd("startGrainEdit"); }
long curvePointSettingsCmd(void) { return (long)notBuiltCmd("curvePointSettingsCmd"); }
