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

long clickInTextEdit(Point, DPoint, int16_t) { return notBuiltCmd("clickInTextEdit"); }
long clickSlashSpread(Point, DPoint, int16_t) { return notBuiltCmd("clickSlashSpread"); }
long doSpiralDialog(Point, DPoint, int16_t) { return notBuiltCmd("doSpiralDialog"); }

void finishNewAnnotText(void) { endUnbuiltMode("finishNewAnnotText"); }
void finishAnnotTextEdit(void) { endUnbuiltMode("finishAnnotTextEdit"); }
void exitAnnotFrameEdit(void) { endUnbuiltMode("exitAnnotFrameEdit"); }
void endSlashSpread(void) { endUnbuiltMode("endSlashSpread"); }

void drawFrameHandles(void) { traceCmd("drawFrameHandles", 0, 0, 0, 0); }

void enterAnnotFrameEdit(void) { notBuiltCmd("enterAnnotFrameEdit"); }
