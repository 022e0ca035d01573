/*
 * mrkgarmentcmds.cpp: the garment commands of the Marker menu (see mrkgarmentcmds.h).
 */
#include "marker/files/mrkgarmentcmds.h"

#include <string.h>

#include "marker/app/shell/mrkmenus.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkmarkermade.h"
#include "marker/files/mrkremove.h"

namespace {

// Matches a command name against four garment commands and runs the routine; any other name
// passes, with its argument, to the handler saved at installation.
long (*gOtherCommands)(const char *zName, int32_t arg) = nullptr;

long runGarmentCommand(const char *zName, int32_t arg) {
  if (strcmp(zName, "doAddGarment") == 0) return doAddGarment();
  if (strcmp(zName, "removeGarmentsCmd") == 0) return doRemoveGarment();
  if (strcmp(zName, "doAddRectPiece") == 0) return doAddRectPiece();
  if (strcmp(zName, "doRemoveMarkerMadeGarments") == 0) return doRemoveMarkerMadeGarments();
  // With no earlier handler saved, an unmatched name returns 0.
  return gOtherCommands ? gOtherCommands(zName, arg) : 0;
}

}  // namespace

void installGarmentCommands(void) {
  // A repeated install would save runGarmentCommand as its own fallback, and an unmatched name
  // would then recurse without end.
  if (gMrkCmdHooks.run == runGarmentCommand) return;
  gOtherCommands = gMrkCmdHooks.run;
  gMrkCmdHooks.run = runGarmentCommand;
}
