/*
 * wincmds.cpp: provisional commands (see wincmds.h).
 */
#include "shell/windows/wincmds.h"

#include "shell/menubar/cmdtrace.h"

void drawToolPalette(void) { traceCmd("drawToolPalette", 0, 0, 0, 0); }
long arrangePatsCmd(void) { return (long)notBuiltCmd("arrangePatsCmd"); }
long dateFilterDialog(void) { return (long)notBuiltCmd("dateFilterDialog"); }
long startGrainEdit(void) { return (long)notBuiltCmd("startGrainEdit"); }
long curvePointSettingsCmd(void) { return (long)notBuiltCmd("curvePointSettingsCmd"); }
