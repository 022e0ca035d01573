/*
 * doccommands.cpp: the pattern document commands (see doccommands.h).
 */
#include "storage/commands/doccommands.h"

#include <string.h>

#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/questions.h"
#include "services/util/chartables.h"
#include "services/util/program.h"
#include "storage/commands/autosave.h"
#include "storage/commands/cmdhooks.h"
#include "storage/commands/cmdmessages.h"
#include "storage/commands/filedialogs.h"
#include "storage/commands/garmentcmds.h"
#include "storage/files/docfiles.h"
#include "storage/patfile/patdocfile.h"
#include "services/ui/osdialogs.h"

namespace {

const unsigned char kEmpty[] = {0};
constexpr int32_t kDigitizingMode = 50;
constexpr int32_t kDigitizingTool = 16;

DocStateRec *stateOf(PatDoc **doc) { return doc && (*doc)->state ? *(*doc)->state : nullptr; }

/* The open file of the document closed and its autosave file deleted: the document is done
   with. */
void releaseDocFile(PatDoc **doc) {
  FileInfo &info = (*doc)->fileInfo;
  if (info.fileRef != 0) {
    closeDocFile((short)info.fileRef, (short)info.vRefNum);
    info.fileRef = 0;
    deleteAutosaveFile(doc);
  }
}

/* A save that wrote the document: it is unmodified, and has nothing for the autosave to keep. */
void noteSaved(WindowPtr window, PatDoc **doc) {
  clearDocModified(window);
  setNeedsAutosave(doc, 0);
  stampAutosaveTime(doc);
  gDocCmdHooks.patDocSaved(doc);
}

/* The tidy-up every save does first; a failure is told, and the save goes on. */
void removeExtraPoints(PatDoc **doc) {
  if (!gDocCmdHooks.removeExtraInterPts(doc))
    internalMessageC("failure to remove extraneous inter pts.");
}

/* A document kept for an older version asks first. */
int targetVersionAgreed(PatDoc **doc) {
  return (*doc)->writeVersion == -1 || askByIndex(kAskTargetVersion, 4);
}

/* The name Save As proposes: characters that cannot stand in a file name become '-'. */
void proposedSaveName(WindowPtr window, PatDoc **doc, StringPtr out) {
  memcpy(out, (*doc)->fileInfo.name, (size_t)(*doc)->fileInfo.name[0] + 1);
  if (docHasNoFile(doc)) {
    if (out[0] == 0) GetWTitle(window, out);
    translateChars(out[0], out + 1, kToHostChars);
  }
  static const char kBad[] = "<>:/\\?|*\"";
  for (int i = 1; i <= out[0]; i++)
    if (strchr(kBad, out[i]) && out[i] != 0) out[i] = '-';
}

int sameName(ConstStringPtr a, ConstStringPtr b) { return a[0] == b[0] && memcmp(a + 1, b + 1, a[0]) == 0; }

/* Closing a pattern window once its document may go: steps shared by the save question's
   answers. */
void closePatWindowNow(WindowPtr window, PatDoc **doc) {
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = doc;
  gDocCmdHooks.endTool();
  releaseDocFile(doc);
  gCurPatDoc = saved == doc ? nullptr : saved;
  gDocCmdHooks.disposePWindow(window);
}

} // namespace

Boolean patDocModified(PatDoc **doc) {
  DocStateRec *state = stateOf(doc);
  return state && (state->dispA & kDispAModified) != 0;
}

void clearDocModified(WindowPtr window) {
  DocStateRec *state = stateOf(docOfPWindow(window));
  if (!state) return;
  state->dispA = (uint8_t)(state->dispA & ~kDispAModified);
  /* The read-out bar loses the changed mark at the next update. */
  InvalWindowRect(window, &gPWinRects[9]);
}

namespace {
long markerSaveNotBuilt(WindowPtr) { return notBuiltCmd("savePatternCmd"); }
int markerCloseNotBuilt(WindowPtr) { return (int)notBuiltCmd("closeWindowCmd"); }
int markerCloseFromNotBuilt(WindowPtr) { return (int)notBuiltCmd("closeWindowsFrom"); }
}  // namespace

MarkerDocCmds gMarkerDocCmds = {markerSaveNotBuilt, markerCloseNotBuilt, markerCloseFromNotBuilt};

int closeDocWindow(WindowPtr window) {
  if (gProgram == kProgramMarker) return gMarkerDocCmds.closeWindow(window);
  if (!window) return 1;
  if (GetWindowKind(window) < 0) return 1;  /* a desk accessory's: the platform has none */
  int type = ownWindowType(window);
  if (type == 0) return 1;
  if (type == kWinPatternAlt) {
    gDocCmdHooks.disposePWindow(window);
    return 1;
  }
  if (type != kWinPattern) return 1;
  PatDoc **doc = docOfPWindow(window);
  if (!doc) return 1;
  if ((*doc)->shownState != -1) {
    beepWithMessage(kBeepStateShown);
    return 0;
  }
  DocStateRec *state = stateOf(doc);
  if (state && state->editMode != 0) {
    if (state->editMode != kDigitizingMode) gDocCmdHooks.exitEditMode();
    else if (!gDocCmdHooks.confirmDigitizingClose()) return 0;
  }
  if ((*doc)->fileInfo.noSaveAsk) {
    /* Nothing to ask; the document's file is let go all the same. */
    releaseDocFile(doc);
    gDocCmdHooks.disposePWindow(window);
    return 1;
  }
  if (!patDocModified(doc)) {
    releaseDocFile(doc);
    gDocCmdHooks.disposePWindow(window);
    return 1;
  }
  Str255 title;
  GetWTitle(window, title);
  short item = runCmdAlertText(kSaveQuestionAlertId, title, 4, saveQuestionFilter, kSaveQCancel);
  int result = 1;
  if (item == kSaveQSave) {
    result = patDocSaveNeedsName(doc) ? (int)saveAsPatternCmd(window) : (int)savePatternCmd(window);
  } else if (item == kSaveQCancel) {
    state = stateOf(doc);
    if (state && state->tool == kDigitizingTool && !gDocCmdHooks.digitizerKeepsInput()) {
      state->editMode = 0;
      gDocCmdHooks.returnToArrowTool();
    }
    return 0;
  }
  if (!result) return 0;
  closePatWindowNow(window, doc);
  return 1;
}

int closeWindowsFrom(WindowPtr window) {
  if (gProgram == kProgramMarker) return gMarkerDocCmds.closeWindowsFrom(window);
  if (!window) return 1;
  /* Back to front: the window behind goes first. */
  if (!closeWindowsFrom(GetNextWindow(window))) return 0;
  return closeDocWindow(window);
}

int closeAllPatWindows(WindowPtr window) {
  if (!closeWindowsFrom(window)) return 0;
  return gCurPatWindow == nullptr;
}

long savePatternCmd(WindowPtr window) {
  if (gProgram == kProgramMarker) return gMarkerDocCmds.save(window);
  traceCmd("savePatternCmd", 0, 0, 0, 0);
  PatDoc **doc = docOfPWindow(window);
  if (!doc) return 0;
  removeExtraPoints(doc);
  if (patDocSaveNeedsName(doc)) return saveAsPatternCmd(window);
  if (!targetVersionAgreed(doc)) return 0;
  Str255 name;
  short vol = 0;
  long dirID = 0;
  resolveFileInfoDir((*doc)->fileInfo, name, &vol, &dirID);
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = doc;
  short ref = (short)(*doc)->fileInfo.fileRef;
  int ok = saveThroughTempFile(name, vol, dirID, &ref, 1, kBufWrite4, writePatDoc);
  (*doc)->fileInfo.fileRef = ref;
  gCurPatDoc = saved;
  if (ok) noteSaved(window, doc);
  return ok;
}

long saveAsPatternCmd(WindowPtr window) {
  traceCmd("saveAsPatternCmd", 0, 0, 0, 0);
  PatDoc **doc = docOfPWindow(window);
  if (!doc) return 0;
  FileInfo oldInfo;
  copyFileInfo((*doc)->fileInfo, &oldInfo);
  Str255 name;
  proposedSaveName(window, doc, name);
  short vol = 0;
  long dirID = 0;
  if (!askSaveFileName(kFileKindPattern, name, &vol, &dirID)) return 0;
  if (!targetVersionAgreed(doc)) return 0;
  if ((*doc)->fileInfo.fileRef != 0) deleteAutosaveFile(doc);
  removeExtraPoints(doc);

  Str255 oldName;
  short oldVol = 0;
  long oldDir = 0;
  resolveFileInfoDir(oldInfo, oldName, &oldVol, &oldDir);
  bool bSameFile = false;
  if ((*doc)->fileInfo.fileRef != 0 && oldVol == vol && oldDir == dirID && sameName(oldName, name)) {
    bSameFile = true;
    if (closeDocFile((short)(*doc)->fileInfo.fileRef, (short)(*doc)->fileInfo.vRefNum))
      (*doc)->fileInfo.fileRef = 0;
  }

  PatDoc **saved = gCurPatDoc;
  bool bNewFile = fileExists(name, vol, dirID) != noErr;
  int ok = createDocFile(kPatFileKind, name, vol, dirID);
  if (ok) {
    gCurPatDoc = doc;
    short ref = (short)(*doc)->fileInfo.fileRef;
    ok = saveThroughTempFile(name, vol, dirID, &ref, 1, kBufWrite4, writePatDoc);
    if (ok) (*doc)->fileInfo.fileRef = ref;
    /* A file made for this save and left empty by its failure goes again. */
    if (!ok && bNewFile) {
      gQuietDeleteErrors = 1;
      deleteDocFile(name, vol, dirID);
      gQuietDeleteErrors = 0;
    }
  }
  if (ok) {
    setFileInfoFolderFlags(&(*doc)->fileInfo, name, vol, dirID);
    (*doc)->readIncomplete = 0;  /* the new file holds all the document has */
    Str255 title;
    patDocWindowTitle(doc, title);
    SetWTitle(window, title);
    gDocCmdHooks.removeWindowMenuItem(window);
    gDocCmdHooks.addPWindowMenuItem(window);
    renameArticleFiles(oldInfo, (*doc)->fileInfo);
    gCurPatDoc = saved;
    noteSaved(window, doc);
    return 1;
  }
  gCurPatDoc = saved;
  if (bSameFile && (*doc)->fileInfo.fileRef == 0) {
    short ref = 0;
    gQuietFileErrors = 1;
    if (openDocFile(oldName, oldVol, oldDir, &ref, kOpenReadWrite, kBufNone) == noErr)
      (*doc)->fileInfo.fileRef = ref;
    gQuietFileErrors = 0;
  }
  return 0;
}

long openPatternCmd(void) {
  traceCmd("openPatternCmd", 0, 0, 0, 0);
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!askOpenFileName(kFileKindPattern, name, &vol, &dirID)) return 0;
  FileInfo info;
  memset(&info, 0, sizeof info);
  setFileInfoFolderFlags(&info, name, vol, dirID);
  if (!checkNotAlreadyOpen(&info)) return 0;
  if (!openPatternFile(name, vol, dirID, &info)) return 0;
  ShowWindow(gCurPatWindow);
  SelectWindow(gCurPatWindow);
  return 1;
}

WindowPtr findPatWindowForFile(const FileInfo *info) {
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    if (ownWindowType(w) != kWinPattern) continue;
    PatDoc **doc = docOfPWindow(w);
    if (!doc) continue;
    if (equalFileInfo((*doc)->fileInfo, *info) || sameFileOnDisk((*doc)->fileInfo, *info)) return w;
  }
  return nullptr;
}

int checkNotAlreadyOpen(const FileInfo *info) {
  if (!findPatWindowForFile(info)) return 1;
  InitCursor();
  showCmdMessage(kMsgAlreadyOpen, kEmpty, 2);
  return 0;
}

namespace {

/* Any grade rule on a ring of vertices (outline or inner points). */
bool ringGraded(VertexRec *first) {
  VertexRec *v = first;
  for (long n = 0; v && n < 1000000; n++) {
    if (v->gRule || v->gRuleAlt1 || v->gRuleAlt2) return true;
    v = v->next;
    if (v == first) break;
  }
  return false;
}

/* A document just read shows the graded outlines of its graded patterns only: a pattern
   without a grade rule was drawn in its own colour before it was saved, and its sizes all lie
   on its outline, where their colours would hide it. */
void showGradedOfGradedOnly(PatDoc **doc) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if ((*p)->gradedBounds && !ringGraded((*p)->outline) && !ringGraded((*p)->innerPoints))
      clearGradedBounds(p);
}

}  // namespace

int openPatternFile(ConstStringPtr name, short vol, long dirID, FileInfo *info) {
  if (!checkAutosaveRecovery(info)) return 0;
  CursHandle watch = GetCursor(watchCursor);
  if (watch) SetCursor(*watch);
  short ref = 0;
  if (openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufNone) != 1) {
    InitCursor();
    return 0;
  }
  info->fileRef = ref;
  info->noSaveAsk = 0;
  if (!gDocCmdHooks.newPWindow(kEmpty)) {
    closeDocFile(ref, vol);
    InitCursor();
    return 0;
  }
  WindowPtr window = gCurPatWindow;
  PatDoc **doc = gCurPatDoc;
  copyFileInfo(*info, &(*doc)->fileInfo);
  if (!readPatDoc(ref)) {
    /* The reader has told why; the window and its document go, the file is let go. */
    (*doc)->fileInfo.fileRef = 0;
    gDocCmdHooks.disposePWindow(window);
    closeDocFile(ref, vol);
    InitCursor();
    return 0;
  }
  showGradedOfGradedOnly(doc);
  Str255 title;
  patDocWindowTitle(doc, title);
  SetWTitle(window, title);
  gDocCmdHooks.setupPWindowScroll(window);
  gDocCmdHooks.setupPWindowRulers(window);
  gDocCmdHooks.addPWindowMenuItem(window);
  InitCursor();
  gDocCmdHooks.newWindowBuffers(window);
  stampAutosaveTime(doc);
  return 1;
}

long revertPatternCmd(WindowPtr window) {
  traceCmd("revertPatternCmd", 0, 0, 0, 0);
  PatDoc **oldDoc = docOfPWindow(window);
  if (!oldDoc || (*oldDoc)->fileInfo.fileRef == 0) return 0;
  WindowInfoRec **info = gDocCmdHooks.windowInfo(window);
  if (!askByIndex(kAskRevert, 4)) return 0;
  deleteAutosaveFile(oldDoc);
  PatDoc **newDoc = newPatDoc();
  if (!newDoc) {
    gCurPatDoc = oldDoc;
    return 0;
  }
  gCurPatDoc = newDoc;
  copyFileInfo((*oldDoc)->fileInfo, &(*newDoc)->fileInfo);
  (*info)->doc = newDoc;
  if (!readPatDoc((short)(*newDoc)->fileInfo.fileRef)) {
    internalMessageC("Couldn't read saved version!");
    (*newDoc)->fileInfo.fileRef = 0;  /* the file stays the old document's */
    disposePatDoc(newDoc);
    gCurPatDoc = oldDoc;
    (*info)->doc = oldDoc;
    return 0;
  }
  showGradedOfGradedOnly(newDoc);
  DocStateRec *from = stateOf(oldDoc), *to = stateOf(newDoc);
  if (from && to) {
    to->zoom = from->zoom;
    to->prevZoom = from->prevZoom;
    to->maxZoom = from->maxZoom;
    to->pixelsPerCm = from->pixelsPerCm;
    to->lastView = from->lastView;
    to->unitView = from->unitView;
  }
  (*oldDoc)->fileInfo.fileRef = 0;  /* the file goes on with the new document */
  disposePatDoc(oldDoc);
  /* The window's tips lived in the old document's state and went with it. */
  gDocCmdHooks.addPWindowTooltips(window);
  invalidateAllPatRgns(newDoc);
  stampAutosaveTime(newDoc);
  gDocCmdHooks.redrawPWindow(window);
  return 1;
}
