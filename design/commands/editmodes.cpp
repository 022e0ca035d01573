/*
 * editmodes.cpp: provisional edit-mode routines (see editmodes.h).
 */
#include "design/commands/editmodes.h"

#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "shell/menubar/cmdtrace.h"

void exitEditMode(void) {
  PatDoc **doc = gCurPatDoc;
  int32_t mode = doc && (*doc)->state ? (*(*doc)->state)->editMode : 0;
  traceCmd("exitEditMode", mode, 0, 0, 0);
  if (mode) (*(*doc)->state)->editMode = 0;
}

void enterNotchDirEdit(void) { notBuiltCmd("enterNotchDirEdit"); }

void enterAnnotFrameEdit(void) { notBuiltCmd("enterAnnotFrameEdit"); }

void doGradeHandleTool(DPoint) { notBuiltCmd("doGradeHandleTool"); }

void toggleShrinkAxes(void) { notBuiltCmd("toggleShrinkAxes"); }
