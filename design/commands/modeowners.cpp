/*
 * modeowners.cpp: provisional edit-mode routines (see modeowners.h).
 */
#include "design/commands/modeowners.h"

#include "design/commands/editmodes.h"
#include "services/menubar/cmdtrace.h"

namespace {

void endUnbuiltMode(const char *name) {
  traceCmd(name, 0, 0, 0, 0);
  clearEditMode();
}

}  // namespace

long clickCopyGradeSource(Point, DPoint, int16_t) { return notBuiltCmd("clickCopyGradeSource"); }
long clickGradeBetween(Point, DPoint, int16_t) { return notBuiltCmd("clickGradeBetween"); }
long clickInTextEdit(Point, DPoint, int16_t) { return notBuiltCmd("clickInTextEdit"); }
long clickCopyGradeRun(Point, DPoint, int16_t) { return notBuiltCmd("clickCopyGradeRun"); }
long clickGradeByRatio(Point, DPoint, int16_t) { return notBuiltCmd("clickGradeByRatio"); }
long clickGradeFromSizePats(Point, DPoint, int16_t) { return notBuiltCmd("clickGradeFromSizePats"); }
long clickSlashSpread(Point, DPoint, int16_t) { return notBuiltCmd("clickSlashSpread"); }
long doSpiralDialog(Point, DPoint, int16_t) { return notBuiltCmd("doSpiralDialog"); }

void exitCopyGradeMode(void) { endUnbuiltMode("exitCopyGradeMode"); }
void exitGradeBetweenMode(void) { endUnbuiltMode("exitGradeBetweenMode"); }
void finishNewAnnotText(void) { endUnbuiltMode("finishNewAnnotText"); }
void finishAnnotTextEdit(void) { endUnbuiltMode("finishAnnotTextEdit"); }
void exitCopyGradeRunMode(void) { endUnbuiltMode("exitCopyGradeRunMode"); }
void exitAnnotFrameEdit(void) { endUnbuiltMode("exitAnnotFrameEdit"); }
void endSlashSpread(void) { endUnbuiltMode("endSlashSpread"); }

void drawFrameHandles(void) { traceCmd("drawFrameHandles", 0, 0, 0, 0); }

void enterAnnotFrameEdit(void) { notBuiltCmd("enterAnnotFrameEdit"); }
