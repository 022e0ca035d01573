/*
 * wincmds.cpp: provisional commands (see wincmds.h).
 */
#include "shell/windows/wincmds.h"

#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "shell/menubar/cmdtrace.h"

namespace {
void noPalette(void) {}
}  // namespace

void endUnbuiltEditMode(const char *name) {
  traceCmd(name, 0, 0, 0, 0);
  if (gCurPatDoc && (*gCurPatDoc)->state) (*(*gCurPatDoc)->state)->editMode = 0;
  drawToolPalette();
}

void (*gDrawToolPaletteHook)(void) = noPalette;

void drawToolPalette(void) {
  traceCmd("drawToolPalette", 0, 0, 0, 0);
  gDrawToolPaletteHook();
}
