/*
 * wincmds.cpp: provisional commands (see wincmds.h).
 */
#include "shell/windows/wincmds.h"

#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "shell/menubar/cmdtrace.h"
#include "shell/windows/furniture.h"

void endUnbuiltEditMode(const char *name) {
  traceCmd(name, 0, 0, 0, 0);
  if (gCurPatDoc && (*gCurPatDoc)->state) (*(*gCurPatDoc)->state)->editMode = 0;
  drawToolPalette();
}

long arrangePatsCmd(void) { return (long)notBuiltCmd("arrangePatsCmd"); }
long dateFilterDialog(void) { return (long)notBuiltCmd("dateFilterDialog"); }
long startGrainEdit(void) { return (long)notBuiltCmd("startGrainEdit"); }
long curvePointSettingsCmd(void) { return (long)notBuiltCmd("curvePointSettingsCmd"); }

long clickGrainHandle(Point, DPoint, int16_t) { return (long)notBuiltCmd("clickGrainHandle"); }
void endGrainEdit(void) { endUnbuiltEditMode("endGrainEdit"); }
void drawGrainHandles(void) { traceCmd("drawGrainHandles", 0, 0, 0, 0); }
