/*
 * modetools.cpp: tool services of the edit modes (see modetools.h); the measure marks are
 * drawn here, the others are still provisional.
 */
#include "design/tools/modetools.h"

#include "patmodel/current.h"
#include "design/tools/pairmeasure.h"
#include "output/draw/drawmarks.h"
#include "patmodel/patdoc.h"
#include "patmodel/viewmap.h"
#include "services/menubar/cmdtrace.h"
#include "shell/windows/wincmds.h"


long clickEditHandle(Point, DPoint, int16_t) { return notBuiltCmd("clickEditHandle"); }
long clickDartMode(Point, DPoint, int16_t) { return notBuiltCmd("clickDartMode"); }
void endSplineEdit(void) { endUnbuiltEditMode("endSplineEdit"); }
void endHandleEdit(void) { endUnbuiltEditMode("endHandleEdit"); }
void drawPointHandles(void) { traceCmd("drawPointHandles", 0, 0, 0, 0); }
void drawNotchHandle(void) { traceCmd("drawNotchHandle", 0, 0, 0, 0); }
/* The vertex-pair measurements while there are any, else the measure marks (the state's
   point list while a measurement table is up), each an exclusive-or cross at its window
   position. */
void drawMeasureMarks(void) {
  if (gMeasureRecCount > 0) {
    drawMeasureRecords();
    return;
  }
  if (!gCurPatDoc) return;
  DocStateRec *st = *(*gCurPatDoc)->state;
  if (!st->pointList) return;
  const long n = st->pointCount;
  for (long i = 0; i < n; i++) {
    Point p;
    modelToViewPt(((const DPoint *)*st->pointList)[i], &p);
    drawPointXMark(p);
  }
}

int getToolClick(Point *) {
  traceCmd("getToolClick", 0, 0, 0, 0);
  return 0;
}
