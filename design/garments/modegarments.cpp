/*
 * modegarments.cpp: provisional edit-mode routines of digitizing (see modegarments.h); the
 * measurement pick mode is dimpick.cpp's.
 */
#include "design/garments/modegarments.h"

#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "services/menubar/cmdtrace.h"
#include "shell/windows/wincmds.h"


void exitDigitizing(void) { endUnbuiltEditMode("exitDigitizing"); }
void drawDigitArea(void) { traceCmd("drawDigitArea", 0, 0, 0, 0); }
void drawDigitMarks(void) { traceCmd("drawDigitMarks", 0, 0, 0, 0); }
