/*
 * startup.cpp: the program's entry, the frame and its profile, open commands and dropped files
 * (see startup.h).
 */
#include "shell/app/startup.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/display/display.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/highlevel.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/programfile.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/startrec.h"
#include "platform/winsvc/instance.h"
#include "platform/winsvc/opener.h"
#include "platform/winsvc/profile.h"
#include "shell/app/apphooks.h"
#include "shell/app/clipexchange.h"
#include "shell/app/eventloop.h"
#include "shell/app/init.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/program.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/ui/dialogrunner.h"
#include "patmodel/windowinfo.h"
#include "storage/commands/autosave.h"
#include "storage/commands/doccommands.h"
#include "storage/commands/garmentcmds.h"
#include "storage/files/fileinfo.h"

char gStartDir[kPathBytes] = "";
char gCmdLine[kCmdLineBytes] = "";
int gInstance = kInstanceAlone;
char gHelpFilePath[kPathBytes] = "";
char gManualPath[kPathBytes] = "";
char gProfilePath[kProfilePathBytes] = "";
uint32_t gFrameFlags = 0x29;
int gScrollBars = 1;
DocTypeRec gDocTypes[kDocTypeCount + 1];
long gOpenByPathCount = 0;
long gOpenRefusedCount = 0;

namespace {

const uint32_t kFrame3DFlag = 0x100000;
const short kStrFrameTitle = 2176;
const short kStrHelpFile = 2177;
const short kStrFirstDocType = 4096;
const short kGarmentMenuID = 1011;
const char kSectionFrame[] = "FRAME";
const char kSectionMDI[] = "MDI";

int gArgc = 0;
char **gArgv = nullptr;
bool gFrameWnd = false;  /* the frame stands (false once it is gone): its placement is written
                            when it goes */

/* The paths that reached openFileByPath or an open request, the latest kKeptPaths of them. */
constexpr int kKeptPaths = 16;
char gaOpened[kKeptPaths][kPathBytes];

/* String n of the program's string table as a C string; empty when it is missing. */
void loadString(short n, char *z, size_t cap) {
  z[0] = 0;
  StringHandle h = GetString(n);
  if (!h || !*h) return;
  size_t len = (*h)[0];
  if (len >= cap) len = cap - 1;
  memcpy(z, *h + 1, len);
  z[len] = 0;
}


/* Wait conditions of an event script: "opened PATH", "refused N", "requests N", "autosaved N"
   (documents saved automatically since start), "message N" (the last message of the
   messages list shown is N, and it came after the last such wait was met; it may still be
   up), "beep N" (the last beep's explanation is N, and the beep came after the last such wait
   was met), "file PATH" (the file exists: what a test that works beside the program writes
   when it is done). */
Boolean scriptCondition(const char *zCondition) {
  if (strncmp(zCondition, "file ", 5) == 0) return access(zCondition + 5, F_OK) == 0;
  if (strncmp(zCondition, "message ", 8) == 0) {
    static long nSeen = 0;  /* messages shown when the last such wait was met */
    if (gMessageCount <= nSeen || gLastMessage != atol(zCondition + 8)) return 0;
    nSeen = gMessageCount;
    return 1;
  }
  if (strncmp(zCondition, "beep ", 5) == 0) {
    static long nSeen = 0;  /* beeps given when the last such wait was met */
    if (gBeepCount <= nSeen || gLastBeepMessage != atol(zCondition + 5)) return 0;
    nSeen = gBeepCount;
    return 1;
  }
  if (strncmp(zCondition, "opened ", 7) == 0) return wasOpenedByPath(zCondition + 7);
  if (strncmp(zCondition, "refused ", 8) == 0) return gOpenRefusedCount >= atol(zCondition + 8);
  if (strncmp(zCondition, "requests ", 9) == 0) return instanceRequestCount() >= atol(zCondition + 9);
  if (strncmp(zCondition, "autosaved ", 10) == 0) return gAutosaveCount >= atol(zCondition + 10);
  /* "dialog N": the dialog of template N is being run. */
  if (strncmp(zCondition, "dialog ", 7) == 0) return gCurDialogId != 0 && gCurDialogId == atol(zCondition + 7);
  return 0;
}

/* The frame's handler (frameWndProc). In the one-surface toolbox the frame has one message of
   its own, its close box (and the session's end): the document windows are asked, then the
   layer answers the quit command with the quit request, which runs doQuit with its save
   questions; cancelling one keeps the program running. A termination request ends the program
   without questions (quitForTermination). The frame's Help commands go to
   doFrameCommand and the files dropped on it to openDroppedFiles. */
OSErr frameWndProc(const AppleEvent *, AppleEvent *, long) {
  /* A termination request that brought the close is taken up here. It asks nothing: a session
     that ends cannot wait for an answer, so the changed documents go into their autosave files
     and the program ends. A question that was up when it came has already been cancelled by
     the close. */
  const Boolean bTerminating = tbTerminationRequested();
  tbTerminationAnswered();
  if (bTerminating) {
    quitForTermination();
    return noErr;
  }
  if (!queryCloseChildren()) return noErr;
  PostEvent(kHighLevelEvent, kAEQuitApplication);
  return noErr;
}

/* The resource types of the start record, in the order resTypeCallback's index counts them. */
const OSType kaStartResType[kStartResTypes] = {
    FOUR_CC('D', 'A', 'V', 'U'), FOUR_CC('H', 'E', 'X', '#'), FOUR_CC('E', 'v', 'E', ' '),
    FOUR_CC('i', 'c', 'l', '4'), FOUR_CC('i', 'c', 's', '#'), FOUR_CC('i', 'c', 's', '8'),
    FOUR_CC('i', 'c', 's', '4'), FOUR_CC('M', 'a', 'p', 'C'), FOUR_CC('M', 'A', 'P', 'C')};

void refuseOpenCommand(void) {
  gOpenRefusedCount++;
  fputs("Error: Unable to open file\n", stderr);
}

} // namespace

int nameEndsWithNoCase(const char *name, const char *zEnd) {
  size_t n = strlen(name), m = strlen(zEnd);
  return n >= m && strcasecmp(name + n - m, zEnd) == 0;
}

int unquotePath(const char *path, char *dest, size_t cap) {
  if (cap == 0) return 0;
  dest[0] = 0;
  if (!path) return 0;
  const char *p = path;
  size_t n = strlen(p);
  if (p[0] == '"') {
    p++;
    const char *q = strchr(p, '"');
    n = q ? (size_t)(q - p) : strlen(p);
  }
  if (n == 0 || n >= cap) return 0;
  memcpy(dest, p, n);
  dest[n] = 0;
  return 1;
}

int makeProgramFilePathFrom(char *dest, const char *modulePath, const char *name) {
  dest[0] = 0;
  if (!name || !modulePath) return 0;
  char result[kPathBytes * 2];
  if (name[0] == '/') {
    snprintf(result, sizeof result, "%s", name);
  } else if (name[0] == '.') {
    const char *slash = strrchr(modulePath, '/');
    const char *dot = strrchr(modulePath, '.');
    size_t keep = dot && (!slash || dot > slash) ? (size_t)(dot - modulePath) : strlen(modulePath);
    snprintf(result, sizeof result, "%.*s%s", (int)keep, modulePath, name);
  } else {
    const char *slash = strrchr(modulePath, '/');
    size_t folder = slash ? (size_t)(slash - modulePath) + 1 : 0;
    snprintf(result, sizeof result, "%.*s%s", (int)folder, modulePath, name);
  }
  /* A folder too long for the destination gives no path at all rather than a wrong one. */
  size_t len = strlen(result);
  if (len >= (size_t)kPathBytes || len >= sizeof result - 1) return 0;
  memcpy(dest, result, len + 1);
  return 1;
}

int makeProgramFilePath(char *dest, const char *name) {
  char module[kPathBytes * 2];
  if (!tbProgramFilePath(module, sizeof module)) {
    dest[0] = 0;
    return 0;
  }
  return makeProgramFilePathFrom(dest, module, name);
}

int WinMain(int argc, char **argv) {
  gArgc = argc;
  gArgv = argv;
  joinCmdLine(argc, argv, gCmdLine, sizeof gCmdLine);
  if (!getcwd(gStartDir, sizeof gStartDir)) gStartDir[0] = 0;
  const char *zProgram = gProgram == kProgramMarker ? "marker" : "design";
  /* A later start hands its files to the running program and ends. A headless start (a
     script, a test, a command line) runs on its own: it neither hands its files to a copy that
     happens to run nor takes those of later starts, whose user sees no window of it. */
  const bool bHeadless = strcmp(displayBackendName(), "headless") == 0;
  gInstance = bHeadless ? kInstanceAlone : instanceStart(zProgram, argc > 1 ? argc - 1 : 0, argv + 1);
  if (gInstance == kInstanceHandedOver) return 0;
  if (gInstance == kInstanceAlone && !bHeadless) {
    /* Said once: later starts will not find this copy, and each runs on its own. */
    char zFolder[512], zError[512];
    if (!instanceSocketFolder(zFolder, sizeof zFolder, zError, sizeof zError))
      fprintf(stderr, "%s: the single-instance folder cannot be used (%s); this copy runs on its own\n",
              zProgram, zError);
  }
  displaySetScriptCondition(scriptCondition);
  gpFatalQuit = fatalQuit;
  /* The layer's start opens the resource file; a failure is told by checkResourceFile. */
  char zResFile[32];
  snprintf(zResFile, sizeof zResFile, "%s.rsrc", zProgram);
  OpenAppResFile(zResFile, nullptr);
  if (!registerWindowClasses(0x1000)) return 0;
  if (initInstance()) appMain();
  if (gFrameWnd) saveFramePlacement();
  instanceStop();
  return 0;
}

void appMain(void) {
  initToolbox();
  initApplication();
  /* The launch request: the files of the command line come as a drop on the frame, else the
     program is asked to open itself. */
  if (gArgc > 1) displayDropFiles(gArgc - 1, gArgv + 1);
  else PostEvent(kHighLevelEvent, kAEOpenApplication);
  displayStartScript();
  eventLoop();
}

int registerWindowClasses(uint32_t styleBits) {
  /* The frame, its sub windows and dialogs all live in the toolbox's one frame surface, so
     there is no class to register with the host; the style bits have no host meaning. */
  (void)styleBits;
  return 1;
}

int initInstance(void) {
  /* The third type is the program's own document: design's grade-rule files, marker's
     markers. */
  const uint32_t kaType[kDocTypeCount] = {
      FOUR_CC('G', 'A', 'R', 'M'), FOUR_CC('P', 'A', 'T', 'T'),
      gProgram == kProgramMarker ? FOUR_CC('M', 'A', 'R', 'K') : FOUR_CC('G', 'R', 'U', 'L')};
  memset(gDocTypes, 0, sizeof gDocTypes);
  for (int i = 0; i < kDocTypeCount; i++) {
    char z[64];
    gDocTypes[i].fileType = kaType[i];
    loadString((short)(kStrFirstDocType + 2 * i), z, sizeof z);
    snprintf(gDocTypes[i].extension, sizeof gDocTypes[i].extension, "%.3s", z);
    loadString((short)(kStrFirstDocType + 2 * i + 1), gDocTypes[i].filter, sizeof gDocTypes[i].filter);
  }
  memcpy(gDocTypes[kDocTypeCount].extension, "???", 4);
  char zTitle[82];
  loadString(kStrFrameTitle, zTitle, sizeof zTitle);
  Str255 title;
  CopyCStringToPascal(zTitle, title);
  return createFrameWindow(title);
}

int createFrameWindow(ConstStringPtr title) {
  (void)title;  /* the host window keeps the program's own name */
  /* The help file beside the program; the profile of the same name, "INI" for its last
        three characters, in the user's preferences folder. */
  char zHelp[kPathBytes];
  loadString(kStrHelpFile, zHelp, sizeof zHelp);
  makeProgramFilePath(gHelpFilePath, zHelp);
  /* The manual has the help file's name with the extension ".html". */
  char zManual[kPathBytes];
  snprintf(zManual, sizeof zManual, "%s", zHelp);
  if (char *dot = strrchr(zManual, '.')) *dot = 0;
  if (zManual[0] && strlen(zManual) + 6 < sizeof zManual) {
    strcat(zManual, ".html");
    makeProgramFilePath(gManualPath, zManual);
  }
  gProfilePath[0] = 0;
  size_t nHelp = strlen(zHelp);
  char zFolder[kProfilePathBytes] = "";
  int16_t vRef = 0;
  int32_t dirID = 0;
  if (nHelp >= 3) {
    zHelp[nHelp - 3] = 0;
    FindPrefsFolder(zFolder, sizeof zFolder, &vRef, &dirID);
    size_t nFolder = strlen(zFolder);
    if (nFolder > 0 && nFolder + nHelp + 2 < sizeof gProfilePath) {
      memcpy(gProfilePath, zFolder, nFolder);
      gProfilePath[nFolder] = '/';
      memcpy(gProfilePath + nFolder + 1, zHelp, nHelp - 3);
      memcpy(gProfilePath + nFolder + 1 + nHelp - 3, "INI", 4);
    }
  }
  /* The frame's look. */
  if (readProfileInt(kSectionMDI, "3D", 1, gProfilePath)) gFrameFlags |= kFrame3DFlag;
  else gFrameFlags &= ~kFrame3DFlag;
  gScrollBars = readProfileInt(kSectionMDI, "ScrollBars", 1, gProfilePath);
  /* The stored rectangle, when it lies within the permitted area; else the host chooses. */
  Rect desk;
  short caption = 0;
  displayDesktopArea(&desk, &caption);
  Rect area = desk;
  area.bottom = (short)(area.top + caption + (desk.bottom - desk.top));
  Rect stored;
  stored.left = (short)readProfileInt(kSectionFrame, "left", area.left, gProfilePath);
  stored.top = (short)readProfileInt(kSectionFrame, "top", area.top, gProfilePath);
  stored.right = (short)readProfileInt(kSectionFrame, "right", area.right, gProfilePath);
  stored.bottom = (short)readProfileInt(kSectionFrame, "bottom", area.bottom, gProfilePath);
  bool bInside = stored.left >= area.left && stored.top >= area.top && stored.right <= area.right &&
                 stored.bottom <= area.bottom && stored.right > stored.left && stored.bottom > stored.top;
  readProfileInt(kSectionFrame, "Maximized", 0, gProfilePath);
  /* The frame, its client and the layer; the frame is shown maximised in every case. */
  displayPlaceFrame(bInside ? &stored : nullptr, 1);
  AEInstallEventHandler(kCoreEventClass, kAECloseFrame, frameWndProc, 0, 0);
  if (!startToolboxLayer()) return 0;
  gFrameWnd = true;
  return 1;
}

long resTypeCallback(short index, Ptr data, long size) {
  if (index < 0 || index >= kStartResTypes) return 0;
  if (kaStartResType[index] == FOUR_CC('H', 'E', 'X', '#')) {
    /* The count at the start is stored big-endian: to the host's order. */
    if (data && size >= 2) {
      uint8_t *p = (uint8_t *)data;
      uint16_t v = (uint16_t)((p[0] << 8) | p[1]);
      memcpy(p, &v, 2);
    }
    return 1;
  }
  /* The character tables and the other types load as they are stored. */
  return 1;
}

ResTypeProc getResTypeCallback(void) { return resTypeCallback; }

void fillStartResTypes(StartRec *rec) {
  rec->resTypeCallback = getResTypeCallback();
  memcpy(rec->resTypes, kaStartResType, sizeof rec->resTypes);
}

void joinCmdLine(int argc, char **argv, char *dest, size_t cap) {
  if (cap == 0) return;
  dest[0] = 0;
  size_t used = 0;
  for (int i = 1; i < argc && argv && argv[i]; i++) {
    int n = snprintf(dest + used, cap - used, "%s%s", i > 1 ? " " : "", argv[i]);
    if (n < 0 || (size_t)n >= cap - used) {
      dest[used] = 0;  /* an argument that does not fit is left out whole */
      return;
    }
    used += (size_t)n;
  }
}

int startToolboxLayer(void) {
  /* The layer's managers are ready on first use; the start hands it the program's procedures,
     its resource types and its command line. */
  StartRec rec = {};
  rec.recSize = sizeof rec;
  rec.version = kStartRecVersion;
  initStartHooks(&rec);
  rec.layerCallback = layerCallback;
  gAppHooks.startResTypes(&rec);
  rec.cmdLine = gCmdLine;
  rec.startDir = gStartDir;
  return tbStartLayer(&rec);
}

int saveFramePlacement(void) {
  gFrameWnd = false;
  tbStopLayer();
  clearStartHooks();
  if (!gProfilePath[0]) return 1;
  Rect r;
  Boolean bMax = 0;
  displayFramePlacement(&r, &bMax);
  bool bOk = writeProfileInt(kSectionFrame, "Maximized", bMax ? 1 : 0, gProfilePath) &&
             writeProfileInt(kSectionFrame, "left", r.left, gProfilePath) &&
             writeProfileInt(kSectionFrame, "top", r.top, gProfilePath) &&
             writeProfileInt(kSectionFrame, "right", r.right, gProfilePath) &&
             writeProfileInt(kSectionFrame, "bottom", r.bottom, gProfilePath) &&
             /* The MDI keys go back as they were read, so the file shows what can be set. */
             writeProfileInt(kSectionMDI, "3D", (gFrameFlags & kFrame3DFlag) ? 1 : 0, gProfilePath) &&
             writeProfileInt(kSectionMDI, "ScrollBars", gScrollBars, gProfilePath);
  if (!bOk) fprintf(stderr, "The window placement could not be saved in %s.\n", gProfilePath);
  return 1;
}

namespace {

void openManual(const char *zAnchor) {
  traceCmd("openManual", 0, 0, 0, 0);
  switch (openFileAtAnchor(gManualPath, zAnchor)) {
    /* xdg-open's own failure comes later, when it ends: idle time looks for it soon. */
    case kOpenerStarted: tbWakeIn(60); break;
    case kOpenerNoFile: internalMessageC("The manual is missing beside the program."); break;
    default: internalMessageC("The manual cannot be shown: xdg-open could not be started."); break;
  }
}

} // namespace

void reportBrowserFailure(void) {
  switch (takeOpenerFailure()) {
    case 0: break;
    case 3: internalMessageC("No web browser was found to show the page."); break;
    default: internalMessageC("The web browser could not show the page."); break;
  }
}

namespace {

MenuHandle gFrameHelpMenu = nullptr;  /* the frame's, for the program's whole run */

/* The Help menu's items by number: the frame command each one sends. */
const int kaHelpMenuCommand[] = {0, 130, 131, 133, 134, 0, 136};

} // namespace

void doFrameCommand(int command) {
  switch (command) {
    case 129: doBeepMessage((short)gBeepErrNum); break;
    case 130: openManual("command"); break;
    case 131: openManual("glossary"); break;
    case 133: openManual("procedures"); break;
    case 134: openManual("windows"); break;
    case 136: openManual("usinghelp"); break;
    /* 132: the layer's menu command 0, which no menu choice answers. */
    default: break;
  }
}

int frameHelpMenuCommand(short item) {
  if (item < 1 || item >= (short)(sizeof kaHelpMenuCommand / sizeof kaHelpMenuCommand[0])) return 0;
  return kaHelpMenuCommand[item];
}

void installFrameMenu(void) {
  if (gFrameHelpMenu) return;
  gFrameHelpMenu = GetMenu(kFrameHelpMenu);
  if (gFrameHelpMenu) {
    InsertMenu(gFrameHelpMenu, 0);
    DrawMenuBar();
  }
}

int queryCloseChildren(void) {
  /* Every document window agrees to close; the save questions come with the quit. */
  return 1;
}

void noteOpenedPath(const char *path) {
  snprintf(gaOpened[gOpenByPathCount % kKeptPaths], kPathBytes, "%s", path);
  gOpenByPathCount++;
}

int wasOpenedByPath(const char *path) {
  long n = gOpenByPathCount < kKeptPaths ? gOpenByPathCount : kKeptPaths;
  for (long i = 0; i < n; i++)
    if (strcmp(gaOpened[i], path) == 0) return 1;
  return 0;
}

int splitOpenPath(const char *path, StringPtr name, int16_t *vRef, int32_t *dirID) {
  name[0] = 0;
  /* A quoted path runs to the closing quote, or to its end without one. */
  char copy[kPathBytes];
  if (!unquotePath(path, copy, sizeof copy)) return 0;
  /* Folder and name; a bare name lies in the folder the program started in. */
  char *slash = strrchr(copy, '/');
  const char *zName = slash ? slash + 1 : copy;
  char zFolder[kPathBytes];
  if (!slash) snprintf(zFolder, sizeof zFolder, "%s", gStartDir);
  else if (slash == copy) snprintf(zFolder, sizeof zFolder, "/");
  else snprintf(zFolder, sizeof zFolder, "%.*s", (int)(slash - copy), copy);
  if (!zName[0] || strlen(zName) > 255) return 0;
  if (PathToDirID(zFolder, vRef, dirID) != noErr) return 0;
  CopyCStringToPascal(zName, name);
  return 1;
}

void openFileByPath(const char *path) {
  if (!path || !path[0]) return;
  noteOpenedPath(path);
  Str255 name;
  int16_t vRef = 0;
  int32_t dirID = 0;
  if (!splitOpenPath(path, name, &vRef, &dirID)) return;
  char zName[256];
  CopyPascalStringToC(name, zName);
  FileInfo info = {};
  if (nameEndsWithNoCase(zName, ".GAR")) {
    if (isGarmentOpen() && !closeGarment()) return;
    setFileInfoFolderFlags(&info, name, vRef, dirID);
    if (openGarmentFile(name, vRef, dirID, &info)) {
      ShowWindow(gGarmentWindow);
      SelectWindow(gGarmentWindow);
    }
  } else if (nameEndsWithNoCase(zName, ".PAT")) {
    if (!isGarmentOpen()) {
      HiliteMenu(kGarmentMenuID);
      int bOpened = openGarmentCmd();
      HiliteMenu(0);
      if (!bOpened) return;
    }
    setFileInfoFolderFlags(&info, name, vRef, dirID);
    if (!checkNotAlreadyOpen(&info)) return;
    if (openPatternFile(name, vRef, dirID, &info)) {
      ShowWindow(gCurPatWindow);
      SelectWindow(gCurPatWindow);
    }
  }
}

void openDroppedFiles(WindowPtr window) {
  long count = displayDroppedFileCount();
  traceCmd("openDroppedFiles", (int32_t)count, window ? 1 : 0, 0, 0);
  if (count <= 0) return;
  /* Only the files of this drop: one dropped while a file opens waits for its own event. */
  for (long i = 0; i < count; i++) {
    char zPath[kPathBytes];
    if (!displayNextDroppedFile(zPath, sizeof zPath)) break;
    gAppHooks.openPath(zPath);
  }
}

int isPatternOrGarmentName(const char *name) {
  return nameEndsWithNoCase(name, ".PAT") || nameEndsWithNoCase(name, ".GAR");
}

int isOpenablePath(const char *path) {
  char z[kPathBytes];
  if (!unquotePath(path, z, sizeof z) || strlen(z) > 255) return 0;
  if (!gAppHooks.isOpenableName(z)) return 0;
  struct stat st;
  return stat(z, &st) == 0 && S_ISREG(st.st_mode);
}

void takeOpenCommands(void) {
  char zPath[kPathBytes];
  while (instanceNextRequest(zPath, sizeof zPath)) {
    if (isOpenablePath(zPath)) gAppHooks.openPath(zPath);
    else if (!gAppHooks.ignoresPath(zPath)) refuseOpenCommand();
  }
}
