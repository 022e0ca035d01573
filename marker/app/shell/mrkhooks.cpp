/*
 * mrkhooks.cpp: the defaults of the marker shell's service table (see mrkhooks.h).
 */
#include "marker/app/shell/mrkhooks.h"

#include <stdio.h>
#include <string.h>

#include "marker/app/commands/mrksources.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "shell/app/startup.h"

WindowPtr gMarkerWindow = nullptr;
long gMrkAutosaveCount = 0;

namespace {

FileInfo gaOpenLog[kMrkOpenLogKept];
long gnOpenLog = 0;

/* Records the request; the file's host path also counts among the paths asked to be opened,
   which is what an event script waits for ("opened PATH"). */
int recordOpenRequest(const FileInfo *info) {
  if (!info) return 0;
  gaOpenLog[gnOpenLog % kMrkOpenLogKept] = *info;
  gnOpenLog++;
  char zFolder[kPathBytes], zName[256];
  CopyPascalStringToC(info->name, zName);
  if (DirIDToPath((int16_t)info->vRefNum, info->dirID, zFolder, sizeof zFolder) == noErr) {
    char zPath[kPathBytes * 2];
    snprintf(zPath, sizeof zPath, "%s%s%s", zFolder,
             zFolder[0] && zFolder[strlen(zFolder) - 1] == '/' ? "" : "/", zName);
    if (strlen(zPath) < (size_t)kPathBytes) noteOpenedPath(zPath);
  }
  return 0;
}

int noFileOpen(const FileInfo *) { return 0; }
int nothingToClose(WindowPtr) { return 1; }
void noWindow(void) {}
MrkDoc **noMarker(WindowPtr) { return nullptr; }
void noReadout(WindowPtr) {}

int changedFlag(MrkDoc **doc) {
  if (!doc || !*doc || !(*doc)->patDoc || !(*(*doc)->patDoc)->state) return 0;
  return ((*(*(*doc)->patDoc)->state)->flags & kMrkStateDirty) != 0;
}

int recordAutosave(MrkDoc **) {
  gMrkAutosaveCount++;
  return 0;
}

void noJobs(const EventRecord *) {}
void noThreads(void) {}
int quitAllowed(int) { return 1; }
int busyByte(MrkDoc **doc) { return doc && *doc && (*doc)->busy; }
int noQueuedJob(MrkDoc **) { return 0; }
void noSettings(void) {}

} // namespace

MrkAppHooks gMrkAppHooks = {
    recordOpenRequest, noFileOpen, nothingToClose, noWindow, noMarker, noReadout, changedFlag,
    recordAutosave, noJobs, noThreads, quitAllowed, busyByte, noQueuedJob, noSettings,
};

long mrkOpenLogCount(void) { return gnOpenLog; }

const FileInfo *mrkOpenLogAt(long index) {
  if (index < 0 || index >= gnOpenLog || index < gnOpenLog - kMrkOpenLogKept) return nullptr;
  return &gaOpenLog[index % kMrkOpenLogKept];
}

void mrkOpenLogClear(void) { gnOpenLog = 0; }

static int confirmWithoutVersions(MrkDoc **doc) {
  if (!doc || (*doc)->versionCount == 0) return 1;
  internalMessageC("The marker's saved versions cannot be discarded from here yet; it is left as it is.");
  return 0;
}

int (*gConfirmDiscardVersionsHook)(MrkDoc **doc) = confirmWithoutVersions;

void (*gWarnSourcesChangedHook)(MrkDoc **doc) = skipSourcesCheck;

long gRetargetNestJobCount = 0;

static void countRetarget(MrkDoc **, MrkDoc **) { gRetargetNestJobCount++; }

void (*gRetargetNestJobHook)(MrkDoc **from, MrkDoc **to) = countRetarget;
