/*
 * modetools.cpp: provisional tool services of the edit modes (see modetools.h).
 */
#include "design/tools/modetools.h"

#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "services/menubar/cmdtrace.h"
#include "shell/windows/wincmds.h"


long clickEditHandle(Point, DPoint, int16_t) { return notBuiltCmd("clickEditHandle"); }
long clickDartMode(Point, DPoint, int16_t) { return notBuiltCmd("clickDartMode"); }
void endSplineEdit(void) { endUnbuiltEditMode("endSplineEdit"); }
void endHandleEdit(void) { endUnbuiltEditMode("endHandleEdit"); }
void drawPointHandles(void) { traceCmd("drawPointHandles", 0, 0, 0, 0); }
void drawNotchHandle(void) { traceCmd("drawNotchHandle", 0, 0, 0, 0); }
void drawMeasureMarks(void) { traceCmd("drawMeasureMarks", 0, 0, 0, 0); }

int getToolClick(Point *) {
  traceCmd("getToolClick", 0, 0, 0, 0);
  return 0;
}
