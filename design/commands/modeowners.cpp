/*
 * modeowners.cpp: provisional edit-mode routines (see modeowners.h).
 */
#include "design/commands/modeowners.h"

#include "design/commands/editmodes.h"
#include "services/menubar/cmdtrace.h"

namespace {

// Leaving the mode has to clear it even though there is no other work to undo; the name serves
// only the trace.
void endUnbuiltMode(const char *name) {
  traceCmd(name, 0, 0, 0, 0);
  clearEditMode();
}

}  // namespace

long clickSlashSpread(Point, DPoint, int16_t) { return notBuiltCmd("clickSlashSpread"); }
long doSpiralDialog(Point, DPoint, int16_t) { return notBuiltCmd("doSpiralDialog"); }

void endSlashSpread(void) { endUnbuiltMode("endSlashSpread"); }

