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
long exportSvgCmd(PatDoc **) { return (long)notBuiltCmd("exportSvgCmd"); }
long resetPagePlacement(void) { return (long)notBuiltCmd("resetPagePlacement"); }
long insertImageCmd(void) { return (long)notBuiltCmd("insertImageCmd"); }
long imageDialogCmd(void) { return (long)notBuiltCmd("imageDialogCmd"); }
long imageSpecReportCmd(int32_t flag) { return (long)notBuiltCmd("imageSpecReportCmd", flag); }
int isPagePlaced(PatDoc **) { return 0; }

namespace {
void endUnbuiltMode(const char *name) {
  traceCmd(name, 0, 0, 0, 0);
  if (gCurPatDoc && (*gCurPatDoc)->state) (*(*gCurPatDoc)->state)->editMode = 0;
}
}  // namespace

long endImagePlacementClick(Point, DPoint, int16_t) {
  endImagePlacement();
  return 0;
}
void endImagePlacement(void) { endUnbuiltMode("endImagePlacement"); }
