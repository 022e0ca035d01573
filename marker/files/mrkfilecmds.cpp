/*
 * mrkfilecmds.cpp: the marker file commands (see mrkfilecmds.h). The marker file itself is
 * mrkcontainer.cpp's; the windows, their layout and palette are the shell's and the job checks
 * the nesting driver's, reached through the service tables defined here.
 *
 * Save As writes into the new file with a reference of its own, so the held file stays open
 * until the new one is in place: a failed Save As leaves the marker on its old file (reopened
 * for reading and writing when it had to be closed because it was the target), its autosave
 * copy untouched and Revert working. The autosave copy of the old location is deleted only
 * after the save succeeded.
 */
#include "marker/files/mrkfilecmds.h"

#include <string.h>

#include "marker/app/commands/mrksources.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/shell/mrkevents.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/files/mrkfile.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "patmodel/garment.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"
#include "services/util/chartables.h"
#include "services/util/progtext.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/autosave.h"
#include "storage/files/fileerrors.h"
#include "storage/commands/cmdmessages.h"
#include "storage/commands/doccommands.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"

namespace {

const unsigned char kEmpty[] = {0};

WindowPtr noWindow(void) {
  traceCmd("newMarkerWindow", 0, 0, 0, 0);
  return nullptr;
}
void noDispose(WindowPtr) { traceCmd("disposeMarkerWindow", 0, 0, 0, 0); }
void noSetMarker(WindowPtr, MrkDoc **) {}
void noWindowStep(WindowPtr) {}
void noDocStep(MrkDoc **) {}
void noWorkTool(MrkDoc **, long version) {
  traceCmd("afterReadWorkTool", 0, 0, 0, (int32_t)version);
}
void copyScale(MrkDoc **from, MrkDoc **to) {
  MrkStateRec **a = (*(*from)->patDoc)->state, **b = (*(*to)->patDoc)->state;
  if (a && b) (*b)->scale = (*a)->scale;
}
int noJobsToConfirm(MrkDoc **) { return 1; }
void noJobsToRemove(MrkDoc **) {}

MrkDoc **markerOf(WindowPtr window) { return window ? gMrkAppHooks.frontMarker(window) : nullptr; }

FileInfo locationOf(MrkDoc **doc) { return (*(*doc)->patDoc)->fileInfo; }
void setLocation(MrkDoc **doc, const FileInfo &info) { (*(*doc)->patDoc)->fileInfo = info; }
void setHeldRef(MrkDoc **doc, short ref) { (*(*doc)->patDoc)->fileInfo.fileRef = ref; }

void busyCursor(void) {
  if (CursHandle watch = GetCursor(watchCursor)) SetCursor(*watch);
}

/* The file name as the program's text, for a window title. */
void platformTitle(ConstStringPtr name, StringPtr out) { fileNameToTitle(name, out); }

/* The autosave file of a location, deleted quietly when there is one. */
void deleteMarkerAutosave(const FileInfo &info) { deleteAutosaveAt(info); }

/* A save that wrote the marker: no unsaved changes, and the autosave waits a whole interval. */
void noteSaved(MrkDoc **doc) {
  clearMarkerDirty(doc);
  uint32_t now = 0;
  GetDateTime(&now);
  noteMarkerSaved(doc, now);
}

/* The name Save As proposes: the location's, or for an untitled marker with garment entries
   its first garment's name, with the characters no file name may hold made hyphens. */
void proposedName(WindowPtr window, MrkDoc **doc, StringPtr out) {
  FileInfo info = locationOf(doc);
  if (info.name[0]) memcpy(out, info.name, (size_t)info.name[0] + 1);
  else GetWTitle(window, out);
  MGarmentRec **g = (*doc)->garments;
  if (!isMarkerUntitled(doc) || !g || !(*g)->garmentRec) return;
  GarmentRec *gar = *(*g)->garmentRec;
  if (gar->fileInfo.name[0]) {
    memcpy(out, gar->fileInfo.name, (size_t)gar->fileInfo.name[0] + 1);
  } else if (gar->styleName && gar->styleName[0]) {
    size_t n = strlen(gar->styleName);
    if (n > 255) n = 255;
    out[0] = (unsigned char)n;
    memcpy(out + 1, gar->styleName, n);
  } else {
    return;
  }
  translateChars(out[0], out + 1, 2);
  for (int i = 1; i <= out[0]; i++)
    if (strchr("<>:/\\?|*\"", out[i]) && out[i] != 0) out[i] = '-';
  /* The marker takes the garment's name, never its file: the name ends in the marker's own
     extension, so that saving it cannot land on the garment file. */
  int end = out[0];
  for (int i = out[0]; i >= 1; i--)
    if (out[i] == '.') {
      end = i - 1;
      break;
    }
  static const char kzExt[] = ".MRK";
  if (end > 255 - 4) end = 255 - 4;
  memcpy(out + 1 + end, kzExt, 4);
  out[0] = (unsigned char)(end + 4);
}

/* The folder a location lies in. */
void folderOf(const FileInfo &info, short *vol, long *dirID) {
  Str255 name;
  resolveFileInfoDir(info, name, vol, dirID);
}

bool sameName(ConstStringPtr a, ConstStringPtr b) { return memcmp(a, b, (size_t)a[0] + 1) == 0; }

/* Opens the file for reading and writing into the location record: 1 when open. */
int holdFile(const FileInfo &info, MrkDoc **doc) {
  short ref = 0;
  gQuietFileErrors = 1;
  int err = openDocFile(info.name, (short)info.vRefNum, info.dirID, &ref, kOpenReadWrite, kBufNone);
  gQuietFileErrors = 0;
  if (err != noErr) return 0;
  setHeldRef(doc, ref);
  return 1;
}

long runFileCommand(const char *zName, int32_t arg);
long (*gPreviousRun)(const char *, int32_t) = nullptr;

}  // namespace

MrkWindowServices gMrkWindowServices = {noWindow,     noDispose,    noSetMarker,  noWindowStep,
                                        noDocStep,    noWorkTool,   noWindowStep, noWindowStep,
                                        noWindowStep, noWindowStep, noWindowStep, copyScale};
MrkJobServices gMrkJobServices = {noJobsToConfirm, noJobsToRemove};

int isMarkerUntitled(MrkDoc **doc) { return doc && (*(*doc)->patDoc)->fileInfo.dirID == 0; }

int isMarkerDirty(MrkDoc **doc) {
  MrkStateRec **st = doc ? (*(*doc)->patDoc)->state : nullptr;
  return st && ((*st)->flags & kMrkStateDirty) != 0;
}

void clearMarkerDirty(MrkDoc **doc) {
  MrkStateRec **st = doc ? (*(*doc)->patDoc)->state : nullptr;
  if (st) (*st)->flags = (uint8_t)((*st)->flags & ~kMrkStateDirty);
}

WindowPtr findMarkerFileWindow(const FileInfo *info) {
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    MrkDoc **doc = markerOf(w);
    if (!doc || isMarkerUntitled(doc)) continue;
    FileInfo have = locationOf(doc);
    if (equalFileInfo(have, *info) || sameFileOnDisk(have, *info)) return w;
  }
  return nullptr;
}

/* ---------------------------------------------------------------- open */

int openMarkerDoc(ConstStringPtr name, short vol, long dirID, FileInfo *info) {
  traceCmd("openMarkerDoc", 0, 0, 0, 0);
  if (!checkAutosaveRecovery(info)) return 0;
  short ref = 0;
  if (openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufNone) != 1) return 0;
  info->fileRef = ref;
  info->noSaveAsk = 0;
  WindowPtr w = gMrkWindowServices.newMarkerWindow();
  MrkDoc **doc = w ? gCurMarker : nullptr;
  if (!doc) {
    closeDocFile(ref, vol);
    info->fileRef = 0;
    return 0;
  }
  gMarkerWindow = w;
  if (!readMarkerDoc(ref)) {
    gMrkWindowServices.disposeMarkerWindow(w);
    closeDocFile(ref, vol);
    info->fileRef = 0;
    return 0;
  }
  freeFileBuffers();
  setLocation(doc, *info);
  Str255 title;
  platformTitle(name, title);
  gMrkWindowServices.layoutMarkerWindow(w);
  SetWTitle(w, title);
  if ((*doc)->garments) gMrkWindowServices.orderPalettePieces(doc);
  gMrkWindowServices.afterReadWorkTool(doc, gMrkFileVersion);
  gMrkWindowServices.addWindowMenuItem(w);
  adjustPaneBottom(doc);
  calcMarkerScale(doc);
  gMrkWindowServices.setupScrollBars(w);
  /* The overlap flag the file holds may be out of date: the strip shows the placement's own. */
  recheckMarkerOverlaps(doc);
  (*(*doc)->options)->flags |= kMrkOptSourcesPending;
  uint32_t now = 0;
  GetDateTime(&now);
  noteMarkerSaved(doc, now);
  return 1;
}

long openMarkerCmd(void) {
  traceCmd("openMarkerCmd", 0, 0, 0, 0);
  Str255 name;
  name[0] = 0;
  short vol = 0;
  long dirID = 0;
  if (!askOpenFileName(kMrkFileKind, name, &vol, &dirID)) return 0;
  FileInfo info;
  memset(&info, 0, sizeof info);
  setFileInfo(&info, name, vol, dirID);
  if (findMarkerFileWindow(&info)) {
    InitCursor();
    showCmdMessage(kMrkMsgAlreadyOpen, kEmpty, 2);
    return 0;
  }
  if (gMarkerWindow) gMrkWindowServices.redrawMarkerWindow(gMarkerWindow);
  busyCursor();
  if (!openMarkerDoc(name, vol, dirID, &info)) {
    InitCursor();
    return 0;
  }
  ShowWindow(gMarkerWindow);
  SelectWindow(gMarkerWindow);
  InitCursor();
  return 1;
}

int openMarkerInFolder(const FileInfo *info, ConstStringPtr name) {
  short vol = 0;
  long dirID = 0;
  folderOf(*info, &vol, &dirID);
  FileInfo there = *info;
  memcpy(there.name, name, (size_t)name[0] + 1);
  there.fileRef = 0;
  return openMarkerDoc(name, vol, dirID, &there);
}

/* ---------------------------------------------------------------- save */

long saveMarkerCmd(WindowPtr window) {
  traceCmd("savePatternCmd", 0, 0, 0, 0);
  MrkDoc **doc = markerOf(window);
  if (!doc) return 0;
  if (isMarkerUntitled(doc)) return saveMarkerAsCmd(window);
  Str255 name;
  short vol = 0;
  long dirID = 0;
  resolveFileInfoDir(locationOf(doc), name, &vol, &dirID);
  MrkDoc **previous = gCurMarker;
  gCurMarker = doc;
  busyCursor();
  (*(*doc)->options)->outlineState = 0;
  short ref = (short)locationOf(doc).fileRef;
  int ok = saveThroughTempFile(name, vol, dirID, &ref, true, kBufWrite4, writeMarkerDoc);
  setHeldRef(doc, ref);
  gCurMarker = previous;
  if (ok) noteSaved(doc);
  InitCursor();
  return ok;
}

long saveMarkerAsCmd(WindowPtr window) {
  traceCmd("saveMarkerAsCmd", 0, 0, 0, 0);
  MrkDoc **doc = markerOf(window);
  if (!doc) return 0;
  Str255 name;
  proposedName(window, doc, name);
  short vol = 0;
  long dirID = 0;
  if (!askSaveFileName(kMrkFileKind, name, &vol, &dirID)) return 0;
  /* A file another marker window holds is not written over under it. */
  FileInfo chosen;
  memset(&chosen, 0, sizeof chosen);
  setFileInfo(&chosen, name, vol, dirID);
  WindowPtr holder = findMarkerFileWindow(&chosen);
  if (holder && holder != window) {
    InitCursor();
    showCmdMessage(kMrkMsgAlreadyOpen, kEmpty, 2);
    return 0;
  }
  const FileInfo old = locationOf(doc);
  Str255 oldName;
  short oldVol = 0;
  long oldDir = 0;
  resolveFileInfoDir(old, oldName, &oldVol, &oldDir);
  /* The held file is closed first when it is the one written. */
  const bool ontoHeld = old.fileRef != 0 && oldVol == vol && oldDir == dirID && sameName(oldName, name);
  if (ontoHeld) {
    closeDocFile((short)old.fileRef, oldVol);
    setHeldRef(doc, 0);
  }
  const bool existed = fileExists(name, vol, dirID) == noErr;
  MrkDoc **previous = gCurMarker;
  short newRef = 0;
  int ok = createDocFile(kMrkFileKind, name, vol, dirID);
  if (ok) {
    gCurMarker = doc;
    (*(*doc)->options)->outlineState = 0;
    busyCursor();
    ok = saveThroughTempFile(name, vol, dirID, &newRef, true, kBufWrite4, writeMarkerDoc);
    gCurMarker = previous;
  }
  if (!ok) {
    if (newRef) closeDocFile(newRef, vol);
    if (!existed) {
      gQuietDeleteErrors = 1;
      deleteDocFile(name, vol, dirID);
      gQuietDeleteErrors = 0;
    }
    if (ontoHeld) holdFile(old, doc);
    InitCursor();
    return 0;
  }
  if (!ontoHeld && old.fileRef) closeDocFile((short)old.fileRef, oldVol);
  if (old.fileRef) deleteMarkerAutosave(old);
  FileInfo now = old;
  setFileInfoFolderFlags(&now, name, vol, dirID);
  now.fileRef = newRef;
  setLocation(doc, now);
  gMrkWindowServices.removeWindowMenuItem(window);
  Str255 title;
  platformTitle(name, title);
  SetWTitle(window, title);
  gMrkWindowServices.addWindowMenuItem(window);
  noteSaved(doc);
  InitCursor();
  return 1;
}

int saveMarkerCopy(const FileInfo *info, ConstStringPtr name) {
  short vol = 0;
  long dirID = 0;
  folderOf(*info, &vol, &dirID);
  return writeMarkerFileAt(gCurMarker, name, vol, dirID);
}

namespace {

int runMarkerWriter(short ref, void *) { return writeMarkerDoc(ref); }

}  // namespace

int writeMarkerFileAt(MrkDoc **doc, ConstStringPtr name, short vol, long dirID) {
  MrkDoc **previous = gCurMarker;
  gCurMarker = doc;
  OSErr err = noErr;
  const int ok = writeFileThroughTemp(name, vol, dirID, kMrkFileKind, kBufWrite4, runMarkerWriter,
                                      nullptr, &err);
  gCurMarker = previous;
  if (!ok && err != noErr) reportFileError(err, kFileOpWrite, name, vol, dirID);
  return ok;
}

int autosaveMarker(MrkDoc **doc) {
  if (!doc || isMarkerUntitled(doc)) return 0;
  traceCmd("autosaveMarker", 0, 0, 0, 0);
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!getAutosaveLocation(locationOf(doc), name, &vol, &dirID)) return 0;
  MrkDoc **previous = gCurMarker;
  gCurMarker = doc;
  gQuietFileErrors = 1;
  gQuietDeleteErrors = 1;
  /* The option record's outline state belongs to real saves: kept as it was. */
  const uint8_t state = (*(*doc)->options)->outlineState;
  const int ok = writeAutosaveFile(locationOf(doc), kMrkFileKind, kBufWrite4, writeMarkerDoc);
  (*(*doc)->options)->outlineState = state;
  gQuietFileErrors = 0;
  gQuietDeleteErrors = 0;
  gCurMarker = previous;
  return ok;
}

int keepUntitledMarker(MrkDoc **doc, WindowPtr window) {
  if (!doc || !window || !isMarkerUntitled(doc)) return 0;
  traceCmd("keepUntitledMarker", 0, 0, 0, 0);
  Str255 title;
  GetWTitle(window, title);
  MrkDoc **previous = gCurMarker;
  gCurMarker = doc;
  const uint8_t state = (*(*doc)->options)->outlineState;
  const int ok = keepUntitledDoc(title, ".MRK", kMrkFileKind, kBufWrite4, writeMarkerDoc);
  (*(*doc)->options)->outlineState = state;
  gCurMarker = previous;
  return ok;
}

namespace {

/* The kept file opened, then made an untitled marker with unsaved changes: the file is let go
   (it is deleted next) and the window takes the next untitled title. */
int openKeptMarker(ConstStringPtr name, short vol, long dirID) {
  FileInfo info;
  memset(&info, 0, sizeof info);
  setFileInfo(&info, name, vol, dirID);
  if (!openMarkerDoc(name, vol, dirID, &info)) return 0;
  WindowPtr w = gMarkerWindow;
  MrkDoc **doc = gCurMarker;
  const FileInfo held = locationOf(doc);
  if (held.fileRef) closeDocFile((short)held.fileRef, vol);
  FileInfo none;
  memset(&none, 0, sizeof none);
  setLocation(doc, none);
  gMrkWindowServices.removeWindowMenuItem(w);
  Str255 title;
  nextUntitledTitle(title);
  gUntitledCount++;
  SetWTitle(w, title);
  gMrkWindowServices.addWindowMenuItem(w);
  MrkStateRec **st = (*(*doc)->patDoc)->state;
  if (st) (*st)->flags = (uint8_t)((*st)->flags | kMrkStateDirty);
  ShowWindow(w);
  SelectWindow(w);
  return 1;
}

}  // namespace

int offerKeptMarkers(void) { return offerKeptUntitledDocs(".MRK", openKeptMarker); }

/* ---------------------------------------------------------------- revert */

long revertMarkerCmd(WindowPtr window) {
  traceCmd("revertMarkerCmd", 0, 0, 0, 0);
  MrkDoc **old = markerOf(window);
  if (!old || isMarkerUntitled(old)) return 0;
  if (!askByIndex(kMrkAskRevert, 4)) return 0;
  const FileInfo info = locationOf(old);
  deleteMarkerAutosave(info);
  if (gMrkAppHooks.findQueuedNestJob(old)) gMrkJobServices.removeJobsOfMarker(old);
  MrkDoc **fresh = newMarkerDoc();
  if (!fresh) return 0;
  gMrkWindowServices.copyViewSettings(old, fresh);
  gCurMarker = fresh;
  gMrkWindowServices.setWindowMarker(window, fresh);
  busyCursor();
  if (!info.fileRef || !readMarkerDoc((short)info.fileRef)) {
    internalMessageC("Couldn't read saved version!");
    gMrkWindowServices.setWindowMarker(window, old);
    gCurMarker = old;
    disposeMarkerDoc(fresh);
    InitCursor();
    return 0;
  }
  freeFileBuffers();
  setLocation(fresh, info);
  /* The marker keeps its option record, with the file's used length, option flag word and
     palette values. */
  MrkOptionRec **kept = (*old)->options, **read = (*fresh)->options;
  (*kept)->markerLength = (*read)->markerLength;
  (*kept)->flags = (*read)->flags;
  (*kept)->prefWords[0] = (*read)->prefWords[0];
  (*kept)->prefWords[1] = (*read)->prefWords[1];
  (*fresh)->options = kept;
  (*old)->options = read;
  if ((*fresh)->garments) gMrkWindowServices.orderPalettePieces(fresh);
  calcMarkerScale(fresh);
  gMrkWindowServices.copyViewSettings(old, fresh);
  recheckMarkerOverlaps(fresh);
  /* The old marker goes; its file is the new one's now. */
  setHeldRef(old, 0);
  disposeMarkerDoc(old);
  gMrkWindowServices.invalMarkerWindow(window);
  uint32_t now = 0;
  GetDateTime(&now);
  noteMarkerSaved(fresh, now);
  InitCursor();
  return 1;
}

/* ---------------------------------------------------------------- close */

int closeWindowCmd(WindowPtr window) {
  if (!window) return 1;
  const int kind = gMrkMenuHooks.windowKind(window);
  if (kind == kMrkKindDeskAcc) {
    CloseWindow(window);
    return 1;
  }
  if (kind == kMrkKindJob) {
    gMrkWindowServices.disposeMarkerWindow(window);
    return 1;
  }
  MrkDoc **doc = markerOf(window);
  if (kind != kMrkKindMarker || !doc) return 1;
  if (!gMrkJobServices.confirmCloseWithJobs(doc)) return 0;
  if (isMarkerDirty(doc)) {
    Str255 title;
    GetWTitle(window, title);
    InitCursor();
    short item = runCmdAlertText(kMrkSaveAlertId, title, 4, saveQuestionFilter, kSaveQCancel);
    if (item == kSaveQCancel) return 0;
    if (item == kSaveQSave) {
      long saved = isMarkerUntitled(doc) ? saveMarkerAsCmd(window) : saveMarkerCmd(window);
      if (!saved) return 0;
    }
  }
  const FileInfo info = locationOf(doc);
  if (info.fileRef) {
    closeDocFile((short)info.fileRef, (short)info.vRefNum);
    setHeldRef(doc, 0);
    deleteMarkerAutosave(info);
  }
  gMrkWindowServices.removeWindowMenuItem(window);
  gMrkWindowServices.disposeMarkerWindow(window);
  return 1;
}

int closeMarkerWindow(WindowPtr window) {
  traceCmd("closeMarkerWindow", 0, 0, 0, 0);
  return closeWindowCmd(window);
}

int closeAllMrkWindows(WindowPtr front) {
  traceCmd("closeAllMrkWindows", 0, 0, 0, 0);
  if (!front) return 1;
  /* Back to front: the window behind goes first. */
  if (!closeAllMrkWindows(GetNextWindow(front))) return 0;
  return closeWindowCmd(front);
}

/* ---------------------------------------------------------------- installing */

namespace {

long runFileCommand(const char *zName, int32_t arg) {
  WindowPtr front = FrontWindow();
  if (!strcmp(zName, "openMarkerCmd")) return openMarkerCmd();
  if (!strcmp(zName, "closeMarkerWindow")) return closeMarkerWindow(front);
  if (!strcmp(zName, "closeAllMrkWindows")) return closeAllMrkWindows(front);
  if (!strcmp(zName, "savePatternCmd")) return saveMarkerCmd(front);
  if (!strcmp(zName, "saveMarkerAsCmd")) return saveMarkerAsCmd(front);
  if (!strcmp(zName, "revertMarkerCmd")) return revertMarkerCmd(front);
  return gPreviousRun ? gPreviousRun(zName, arg) : notBuiltCmd(zName, arg);
}

int (*gRecordOpenRequest)(const FileInfo *) = nullptr;

int openByLocation(const FileInfo *info) {
  /* The shell's own routine records the request (what event scripts wait for). */
  if (gRecordOpenRequest) gRecordOpenRequest(info);
  FileInfo copy = *info;
  Str255 name;
  short vol = 0;
  long dirID = 0;
  resolveFileInfoDir(copy, name, &vol, &dirID);
  if (findMarkerFileWindow(&copy)) {
    showCmdMessage(kMrkMsgAlreadyOpen, kEmpty, 2);
    return 0;
  }
  return openMarkerDoc(name, vol, dirID, &copy);
}

int markerFileOpen(const FileInfo *info) { return findMarkerFileWindow(info) != nullptr; }

}  // namespace

void installMarkerFileCmds(void) {
  if (gMrkCmdHooks.run != runFileCommand) {
    gPreviousRun = gMrkCmdHooks.run;
    gMrkCmdHooks.run = runFileCommand;
  }
  if (gMrkAppHooks.openMarkerDoc != openByLocation) {
    gRecordOpenRequest = gMrkAppHooks.openMarkerDoc;
    gMrkAppHooks.openMarkerDoc = openByLocation;
  }
  gMrkAppHooks.isMarkerFileOpen = markerFileOpen;
  gMrkAppHooks.closeAllMrkWindows = closeAllMrkWindows;
  gMrkAppHooks.autosaveMarker = autosaveMarker;
  gMrkAppHooks.keepUntitledMarker = keepUntitledMarker;
  gMrkAppHooks.offerKeptMarkers = offerKeptMarkers;
  gMarkerDocCmds.save = saveMarkerCmd;
  gMarkerDocCmds.closeWindow = closeWindowCmd;
  gMarkerDocCmds.closeWindowsFrom = closeAllMrkWindows;
}
