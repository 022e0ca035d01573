/*
 * mrkexportcmds.cpp: the exports' menu names (see mrkexportcmds.h).
 */
#include "marker/files/mrkexportcmds.h"

#include <string.h>

#include "marker/app/shell/mrkmenus.h"
#include "marker/files/cutprefs.h"
#include "marker/files/mrkcostxml.h"
#include "marker/files/mrkdbfolder.h"
#include "marker/files/mrkhpglimport.h"
#include "marker/files/mrkpictures.h"
#include "marker/files/mrkpiecelist.h"
#include "services/menubar/cmdtrace.h"

namespace {

long (*sOtherCommands)(const char *zName, int32_t arg) = nullptr;

long runExportCommand(const char *zName, int32_t arg) {
  if (!strcmp(zName, "exportMarkerPictureSections")) return exportSectionPicturesCmd();
  if (!strcmp(zName, "exportCostingXml")) return exportMarkerCostingXml();
  if (!strcmp(zName, "exportPieceListText")) {
    /* The same fields as the cut labels: the cut and label files page's settings. */
    takeCutPrefs();
    return exportPieceList();
  }
  if (!strcmp(zName, "importHpglMarkerCmd")) return importHpglMarkerCmd();
  /* The transfer answers 0 when it ran; the menus read a result as "changed", which it never
     is. */
  if (!strcmp(zName, "exportMarkerDbFolder")) {
    exportMarkerDbFolder();
    return 0;
  }
  return sOtherCommands ? sOtherCommands(zName, arg) : notBuiltCmd(zName, arg);
}

}  // namespace

void installMarkerExports(void) {
  if (gMrkCmdHooks.run == runExportCommand) return;
  sOtherCommands = gMrkCmdHooks.run;
  gMrkCmdHooks.run = runExportCommand;
}
