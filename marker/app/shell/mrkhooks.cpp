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
#include "services/util/hooktrace.h"
#include "shell/app/startup.h"

// Supplies defaults for the calls the marker shell makes through gMrkAppHooks, so an entry can be
// used before a real routine is assigned to it. Some defaults answer a neutral value, some read
// the marker's own fields, and others keep a record in place of acting. Open requests go into a
// ring that mrkOpenLogAt reads back by request number. The single hook pointers at the end follow
// the same scheme.
WindowPtr gMarkerWindow = nullptr;
long gMrkAutosaveCount = 0;

namespace {

FileInfo gaOpenLog[kMrkOpenLogKept];
long gnOpenLog = 0;

/* Records the request; the file's host path also counts among the paths asked to be opened,
   which is what an event script waits for ("opened PATH"). */
int recordOpenRequest(const FileInfo *info) {
  if (!info) return 0;
  // gnOpenLog counts requests, not slots, so the 17th request (count 16) goes to slot 0 and
  // replaces the first.
  gaOpenLog[gnOpenLog % kMrkOpenLogKept] = *info;
  gnOpenLog++;
  char zFolder[kPathBytes], zName[256];
  CopyPascalStringToC(info->name, zName);
  if (DirIDToPath((int16_t)info->vRefNum, info->dirID, zFolder, sizeof zFolder) == noErr) {
    char zPath[kPathBytes * 2];
    // The test of zFolder[0] comes first because strlen minus 1 would wrap on an empty folder.
    // Folder "/a" with name "b" gives "/a/b", and folder "/" gives "/b".
    snprintf(zPath, sizeof zPath, "%s%s%s", zFolder,
             zFolder[0] && zFolder[strlen(zFolder) - 1] == '/' ? "" : "/", zName);
    if (strlen(zPath) < (size_t)kPathBytes) noteOpenedPath(zPath);
  }
  return 0;
}

int noFileOpen(const FileInfo *) {
  traceHookDefault("gMrkAppHooks.noFileOpen");
  return 0;
}
int nothingToClose(WindowPtr) {
  traceHookDefault("gMrkAppHooks.nothingToClose");
  return 1;
}
void noWindow(void) {}
MrkDoc **noMarker(WindowPtr) {
  traceHookDefault("gMrkAppHooks.noMarker");
  return nullptr;
}
void noReadout(WindowPtr) {
  traceHookDefault("gMrkAppHooks.noReadout");
}

int changedFlag(MrkDoc **doc) {
  if (!doc || !*doc || !(*doc)->patDoc || !(*(*doc)->patDoc)->state) return 0;
  return ((*(*(*doc)->patDoc)->state)->flags & kMrkStateDirty) != 0;
}

int recordAutosave(MrkDoc **) {
  traceHookDefault("gMrkAppHooks.recordAutosave");
  gMrkAutosaveCount++;
  return 0;
}

void noJobs(const EventRecord *) {
  traceHookDefault("gMrkAppHooks.noJobs");
}
void noThreads(void) {
  traceHookDefault("gMrkAppHooks.noThreads");
}
int quitAllowed(int) {
  traceHookDefault("gMrkAppHooks.quitAllowed");
  return 1;
}
int busyByte(MrkDoc **doc) {
  traceHookDefault("gMrkAppHooks.busyByte");
  return doc && *doc && (*doc)->busy;
}
int noQueuedJob(MrkDoc **) {
  traceHookDefault("gMrkAppHooks.noQueuedJob");
  return 0;
}
void noSettings(void) {
  traceHookDefault("gMrkAppHooks.noSettings");
}
int noKeep(MrkDoc **, WindowPtr) {
  traceHookDefault("gMrkAppHooks.noKeep");
  return 0;
}
int noKeptMarkers(void) {
  traceHookDefault("gMrkAppHooks.noKeptMarkers");
  return 0;
}

} // namespace

// The initialisers are positional and must keep the field order of MrkAppHooks.
MrkAppHooks gMrkAppHooks = {
    recordOpenRequest, noFileOpen, nothingToClose, noWindow, noMarker, noReadout, changedFlag,
    recordAutosave, noJobs, noThreads, quitAllowed, busyByte, noQueuedJob, noSettings,
    noKeep, noKeptMarkers,
};

long mrkOpenLogCount(void) { return gnOpenLog; }

const FileInfo *mrkOpenLogAt(long index) {
  // After 20 requests the indexes 4 to 19 are still held, index 19 in slot 3; index 3 has been
  // overwritten and answers nil.
  if (index < 0 || index >= gnOpenLog || index < gnOpenLog - kMrkOpenLogKept) return nullptr;
  return &gaOpenLog[index % kMrkOpenLogKept];
}

// Resetting the count is enough: the old entries stay in the array, but mrkOpenLogAt refuses an
// index at or above the count.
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
