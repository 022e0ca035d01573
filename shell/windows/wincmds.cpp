/*
 * wincmds.cpp: the end of an unbuilt edit mode (see wincmds.h).
 */
#include "shell/windows/wincmds.h"

#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "services/menubar/cmdtrace.h"
#include "shell/windows/furniture.h"

void endUnbuiltEditMode(const char *name) {
  traceCmd(name, 0, 0, 0, 0);
  if (gCurPatDoc && (*gCurPatDoc)->state) (*(*gCurPatDoc)->state)->editMode = 0;
  drawToolPalette();
}
