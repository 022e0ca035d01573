/*
 * outputcmds.cpp: the document drawing call of the menus and the provisional commands (see
 * outputcmds.h).
 */
#include "output/draw/outputcmds.h"

#include "output/draw/hilite.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "services/menubar/cmdtrace.h"

void drawPatDoc(void) {
  traceCmd("drawPatDoc", 0, 0, 0, 0);
  if (gCurPatDoc) hiliteSelection(gCurPatDoc);
}
void redrawSelectedObjects(void) { traceCmd("redrawSelectedObjects", 0, 0, 0, 0); }
long resetPagePlacement(void) { return (long)notBuiltCmd("resetPagePlacement"); }
int isPagePlaced(PatDoc **) { return 0; }
