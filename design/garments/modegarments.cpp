/*
 * modegarments.cpp: provisional edit-mode routines of measurements and digitizing (see
 * modegarments.h).
 */
#include "design/garments/modegarments.h"

#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "services/menubar/cmdtrace.h"
#include "shell/windows/wincmds.h"


long pickDimVertices(Point, DPoint, int16_t) { return notBuiltCmd("pickDimVertices"); }
void endDimPickMode(void) { endUnbuiltEditMode("endDimPickMode"); }
void exitDigitizing(void) { endUnbuiltEditMode("exitDigitizing"); }
void drawDigitArea(void) { traceCmd("drawDigitArea", 0, 0, 0, 0); }
void drawDigitMarks(void) { traceCmd("drawDigitMarks", 0, 0, 0, 0); }
