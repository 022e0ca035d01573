/*
 * aehandlers.cpp: the handlers of the system's requests (see aehandlers.h).
 */
#include "shell/app/aehandlers.h"

#include <string.h>
#include <strings.h>

#include "platform/toolbox/files.h"
#include "platform/toolbox/highlevel.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/sysenv.h"
#include "platform/toolbox/windows.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "shell/app/apphooks.h"
#include "shell/app/eventloop.h"
#include "shell/app/init.h"
#include "shell/app/startup.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/messages.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/autosave.h"
#include "storage/commands/doccommands.h"
#include "storage/commands/garmentcmds.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"

namespace {

const short kGarmentMenu = 1011, kFileMenu = 1002;
enum { kMsgSecondGarment = 15, kMsgGradeRuleFile = 16, kMsgOtherFile = 17 };

/* The file name of a reference ends in suffix, in any case. */
bool nameEndsWith(const FSSpec &spec, const char *suffix) {
  size_t n = spec.name[0], k = strlen(suffix);
  return n >= k && strncasecmp((const char *)spec.name + 1 + n - k, suffix, k) == 0;
}

/* Item i of the list as a file reference; false when it is none. */
bool itemSpec(const AEDescList *list, long i, FSSpec *spec) {
  AEKeyword keyword;
  DescType type;
  long size = 0;
  return AEGetNthPtr(list, i, typeFSS, &keyword, &type, spec, (long)sizeof *spec, &size) == noErr;
}

/* What the scripted runs wait for: the path the item was handed over as. */
void noteItemPath(const AEDescList *list, long i) {
  char path[kPathBytes];
  if (AEGetNthPath(list, i, path, sizeof path)) noteOpenedPath(path);
}

/* Item i, the garment of the request, in place of the current garment. */
void openFoundGarment(const FSSpec &spec, long i) {
  HiliteMenu(kGarmentMenu);
  int opened = 0;
  if (!isGarmentOpen() || closeGarment()) {
    FileInfo info = {};
    setFileInfoFolderFlags(&info, spec.name, spec.vRefNum, spec.parID);
    opened = openGarmentFile(spec.name, spec.vRefNum, spec.parID, &info);
    if (opened) {
      ShowWindow(gGarmentWindow);
      SelectWindow(gGarmentWindow);
    }
  }
  HiliteMenu(0);
  traceCmd("openRequestGarment", (int32_t)i, opened, 0, 0);
}

void openPatternItem(const FSSpec &spec, long i) {
  HiliteMenu(kFileMenu);
  FileInfo info = {};
  setFileInfoFolderFlags(&info, spec.name, spec.vRefNum, spec.parID);
  int opened = 0;
  if (checkNotAlreadyOpen(&info) && openPatternFile(spec.name, spec.vRefNum, spec.parID, &info)) {
    ShowWindow(gCurPatWindow);
    opened = 1;
  }
  if (gCurPatWindow) SelectWindow(gCurPatWindow);
  HiliteMenu(0);
  traceCmd("openRequestPattern", (int32_t)i, opened, 0, 0);
}

/* The windows opened so far are drawn before a message goes over them: the message's own loop
   serves its dialog only. */
void updateOpenedWindows(void) {
  EventRecord e;
  while (GetNextEvent(updateMask, &e)) dispatchEvent(&e);
}

void reportFile(short message) {
  updateOpenedWindows();
  doMessage(message);
}

/* A kept untitled pattern document opened in a window of its own (with a garment: the user
   is asked for one first when none is open) and made an untitled document with unsaved
   changes; its file is let go, for the caller deletes it. */
int openKeptPattern(ConstStringPtr name, short vol, long dirID) {
  if (!isGarmentOpen()) {
    HiliteMenu(kGarmentMenu);
    openGarmentCmd();
    HiliteMenu(0);
    if (!isGarmentOpen()) return 0;
  }
  FileInfo info = {};
  setFileInfo(&info, name, vol, dirID);
  if (!openPatternFile(name, vol, dirID, &info)) return 0;
  WindowPtr window = gCurPatWindow;
  PatDoc **doc = gCurPatDoc;
  if ((*doc)->fileInfo.fileRef) closeDocFile((short)(*doc)->fileInfo.fileRef, vol);
  (*doc)->fileInfo = FileInfo{};
  removeWindowMenuItem(window);
  Str255 title;
  nextUntitledTitle(title);
  gUntitledCount++;
  SetWTitle(window, title);
  addPWindowMenuItem(window);
  if ((*doc)->state) (*(*doc)->state)->dispA |= kDispAModified;
  setNeedsAutosave(doc, 1);
  SelectWindow(window);
  ShowWindow(window);
  return 1;
}

/* The untitled pattern documents the last session kept at its end, offered once a run. */
void offerKeptPatternsOnce(void) {
  static Boolean bOffered = 0;
  if (bOffered) return;
  bOffered = 1;
  offerKeptUntitledDocs(".PAT", openKeptPattern);
}

} // namespace

OSErr checkRequiredParams(const AppleEvent *event) {
  DescType type;
  AEKeyword missed;
  long size = 0;
  OSErr err = AEGetAttributePtr(event, keyMissedKeywordAttr, typeWildCard, &type, &missed,
                                (long)sizeof missed, &size);
  if (err == errAEDescNotFound) return noErr;
  if (err == noErr) return errAEParamMissed;
  return err;
}

OSErr getRequestDocList(const AppleEvent *event, AEDescList *list, long *count) {
  *list = AEDescList{0, 0, nullptr};
  *count = 0;
  OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, list);
  if (err != noErr) return err;
  err = checkRequiredParams(event);
  if (err != noErr) {
    internalMessageC("AE check params failed");
    AEDisposeDesc(list);
    return err;
  }
  err = AECountItems(list, count);
  if (err != noErr) {
    internalMessageC("AE count items failed");
    AEDisposeDesc(list);
  }
  return err;
}

OSErr handleOpenApp(const AppleEvent *, AppleEvent *, long) {
  /* The program starts without a garment: the Garment menu makes or opens one, and opening
     pattern files asks for one first. */
  dismissSplash();
  offerKeptPatternsOnce();
  return noErr;
}

OSErr handleOpenDocs(const AppleEvent *event, AppleEvent *, long) {
  dismissSplash();
  AEDescList list;
  long count = 0;
  OSErr err = getRequestDocList(event, &list, &count);
  if (err != noErr) return err;
  for (long i = 1; i <= count; i++) noteItemPath(&list, i);
  /* The garment first: pattern files open into it. */
  long garment = 0;
  FSSpec spec;
  for (long i = 1; i <= count && !garment; i++)
    if (itemSpec(&list, i, &spec) && nameEndsWith(spec, ".GAR")) garment = i;
  if (garment) {
    itemSpec(&list, garment, &spec);
    openFoundGarment(spec, garment);
    if (count == 1) {
      offerKeptPatternsOnce();
      return AEDisposeDesc(&list);
    }
  } else if (!isGarmentOpen()) {
    HiliteMenu(kGarmentMenu);
    int opened = openGarmentCmd();
    HiliteMenu(0);
    traceCmd("openRequestAsksGarment", opened, 0, 0, 0);
  }
  if (isGarmentOpen()) {
    for (long i = 1; i <= count; i++) {
      if (i == garment || !itemSpec(&list, i, &spec)) continue;
      if (nameEndsWith(spec, ".PAT")) {
        openPatternItem(spec, i);
      } else if (nameEndsWith(spec, ".GAR")) {
        reportFile(kMsgSecondGarment);
      } else if (nameEndsWith(spec, ".GRL")) {
        reportFile(kMsgGradeRuleFile);
      } else {
        FInfo finfo = {};
        if (FSpGetFInfo(&spec, &finfo) == noErr && finfo.fdType != 0) reportFile(kMsgOtherFile);
      }
    }
  }
  /* After the request's garment, so that a recovered pattern needs no question for one. */
  offerKeptPatternsOnce();
  return AEDisposeDesc(&list);
}

OSErr handlePrintDocs(const AppleEvent *event, AppleEvent *, long) {
  /* Accepted and not acted on: the documents are read so that none counts as missed. */
  AEDescList list = {0, 0, nullptr};
  if (AEGetParamDesc(event, keyDirectObject, typeAEList, &list) == noErr) AEDisposeDesc(&list);
  return noErr;
}

OSErr handleQuitApp(const AppleEvent *, AppleEvent *, long) {
  /* A cancelled save question keeps the program running; the request is answered either way. */
  if (!doQuit()) traceCmd("quitCancelled", 0, 0, 0, 0);
  return noErr;
}

void installAEHandlers(void) {
  long response = 0;
  if (Gestalt(gestaltAppleEventsAttr, &response) != noErr) {
    internalMessageC("Error returned by Gestalt");
    return;
  }
  if (!(response & gestaltAppleEventsPresent)) {
    internalMessageC("Apple Events not supported");
    return;
  }
  if (AEInstallEventHandler(kCoreEventClass, kAEOpenApplication, gAppHooks.openAppHandler, 0, 0) != noErr)
    internalMessageC("Error installing 'oapp' handler");
  if (AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, gAppHooks.openDocsHandler, 0, 0) != noErr)
    internalMessageC("Error installing 'odoc' handler");
  if (AEInstallEventHandler(kCoreEventClass, kAEPrintDocuments, gAppHooks.printDocsHandler, 0, 0) != noErr)
    internalMessageC("Error installing 'pdoc' handler");
  if (AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, gAppHooks.quitHandler, 0, 0) != noErr)
    internalMessageC("Error installing 'qapp' handler");
  if (AEObjectInit() != noErr) internalMessageC("Error initializing Object Support Library");
}
