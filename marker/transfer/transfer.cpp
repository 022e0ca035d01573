/*
 * transfer.cpp: the start-up of the marker's transfer commands (see transfer.h).
 */
#include "marker/transfer/transfer.h"

#include <string.h>

#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/model/overlapcheck.h"
#include "marker/transfer/merge.h"
#include "marker/transfer/recover.h"
#include "marker/transfer/sources.h"
#include "marker/transfer/update.h"
#include "services/menubar/cmdtrace.h"
#include "storage/patfile/patrecord.h"

namespace {

// The command handler that was in place before this one; it is filled in before runTransferCommand
// can be reached through the hook.
long (*sOtherCommands)(const char *zName, int32_t arg) = nullptr;

long runTransferCommand(const char *zName, int32_t arg) {
  if (strcmp(zName, "updateMarkerCmd") == 0) {
    traceCmd(zName, 0, 0, 0, 0);
    return updateMarkerCmd();
  }
  if (strcmp(zName, "doMergeMarker") == 0) return doMergeMarker();
  if (strcmp(zName, "appendMarkerCmd") == 0) return appendMarkerCmd();
  if (strcmp(zName, "recoverPatterns") == 0) {
    traceCmd(zName, 0, 0, 0, 0);
    return recoverPatterns();
  }
  // Names not handled here go on to the earlier handler, so the modules form a chain.
  return sOtherCommands(zName, arg);
}

}  // namespace

void installMarkerTransfer(void) {
  // A second call must not save runTransferCommand as its own successor: an unknown command would
  // then call itself without end. The hooks below are simply assigned again.
  if (gMrkCmdHooks.run != runTransferCommand) {
    sOtherCommands = gMrkCmdHooks.run;
    gMrkCmdHooks.run = runTransferCommand;
  }
  gWarnSourcesChangedHook = warnSourcesChanged;
  gOverlapHooks.warnSourcesChanged = warnSourcesChanged;
  gInstallPatGarmentSizesHook = installPatGarmentSizes;
  gWritePatBoundsHook = writePatBoundsMrk;
}
