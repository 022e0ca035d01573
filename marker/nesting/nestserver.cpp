/*
 * nestserver.cpp: handing markers to the server folder (nestserver.h).
 */
#include "marker/nesting/nestserver.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/model/mrkdoc.h"
#include "marker/nesting/nestjobs.h"
#include "marker/nesting/nestprefs.h"
#include "marker/nesting/nestqueuecheck.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/programfile.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "services/util/ospaths.h"
#include "storage/commands/cmdmessages.h"
#include "storage/files/fileinfo.h"

extern char **environ;

namespace {

enum {
  kMsgUnsavedMarker = 67,       /* list 1000, ^0 the marker's file name */
  kMsgHandOverUnsafe = 89,      /* list 1001, ^1 the marker's file name */
  kMsgHandedOver = 90,          /* list 1001, ^1 the number handed over */
  kMsgNotHandedOver = 91        /* list 1001, ^1 the names of those that were not */
};

std::mutex gEndsLock;
std::condition_variable gEndsSignal;
int32_t gStarted = 0, gEnded = 0;

/* Quotes and control characters have no place in a path or name handed over, and none may
   begin with '-', where the program would read it as an option. */
bool plainText(const std::string &s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '`') return false;
  return !s.empty() && s[0] != '-';
}

std::string hostPath(ConstStringPtr colonForm) {
  Str255 s;
  copyPStr(colonForm, s);
  macPathToWinPath(s[0], s + 1);
  return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

std::string pstr(ConstStringPtr s) { return std::string(reinterpret_cast<const char *>(s + 1), s[0]); }

/* The server folder's host path: empty when it is not a folder the user can write into. */
std::string serverFolderPath(void) {
  if (gServerFolder[0] == 0) return "";
  const std::string path = hostPath(gServerFolder);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(path.c_str(), W_OK | X_OK) != 0)
    return "";
  return path;
}

void showFolderMissing(void) {
  internalMessageC("The folder specified for the Kelvora Pro Server cannot be found");
}

/* The hand-over program beside the running program: empty when its path does not fit or it
   cannot be run. */
std::string handOverProgramPath(void) {
  char folder[512];
  if (!tbProgramFolderPath(folder, sizeof folder)) return "";
  char path[512];
  const int n = snprintf(path, sizeof path, "%s%s%s", folder,
                         folder[strlen(folder) - 1] == '/' ? "" : "/", kHandOverProgram);
  if (n < 0 || (size_t)n >= sizeof path) return "";
  if (access(path, X_OK) != 0) return "";
  return path;
}

/* Starts the program with the three arguments: true when it was started. The child is
   reaped when it ends. */
bool startHandOver(const std::string &program, const std::string &marker,
                   const std::string &folder, const std::string &shortcut) {
  std::string a0 = program, a1 = marker, a2 = folder, a3 = shortcut;
  char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return false;
  {
    std::lock_guard<std::mutex> hold(gEndsLock);
    gStarted++;
  }
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> hold(gEndsLock);
    gEnded++;
    gEndsSignal.notify_all();
  }).detach();
  return true;
}

/* The report of a command: how many were handed over, and which were not. */
void reportHandOvers(int32_t handed, const std::string &failed) {
  Str255 text;
  cStrToPStr(std::to_string(handed).c_str(), text);
  showCmdMessage(kMsgHandedOver, text, 4);
  if (!failed.empty()) {
    cStrToPStr(failed.substr(0, 255).c_str(), text);
    showCmdMessage(kMsgNotHandedOver, text, 4);
  }
}

void noteFailed(std::string *failed, const std::string &name) {
  if (!failed->empty()) *failed += ", ";
  *failed += name;
}

bool windowExists(WindowPtr window) {
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
    if (w == window) return true;
  return false;
}

}  // namespace

char *getServerFolder(void) {
  const std::string path = serverFolderPath();
  if (path.empty()) {
    showFolderMissing();
    return nullptr;
  }
  char *out = NewPtrClear((Size)path.size() + 1);
  if (allocFailed(out)) return nullptr;
  memcpy(out, path.c_str(), path.size());
  return out;
}

int32_t handMarkerToServer(MrkDoc **doc, WindowPtr window) {
  if (!doc) return kHandOverRefused;
  char *folder = getServerFolder();
  if (!folder) return kHandOverRefused;
  const std::string server = folder;
  DisposePtr(folder);
  if (isMarkerNestBusy(doc) || findQueuedJobOfMarker(doc) || (*doc)->pieceCount == 0 ||
      isMarkerUntitled(doc))
    return kHandOverRefused;
  const FileInfo info = (*(*doc)->patDoc)->fileInfo;
  if (isMarkerDirty(doc)) {
    errorMessage(kMsgUnsavedMarker, info.name);
    return kHandOverRefused;
  }
  MrkDoc **keep = gCurMarker;
  WindowPtr keepWindow = gMarkerWindow;
  gCurMarker = doc;
  gMarkerWindow = window;
  uint8_t wasEmpty = 0;
  const int32_t passed = checkMarkerForNesting(&wasEmpty, 1);
  gCurMarker = keep;
  gMarkerWindow = keepWindow;
  if (!passed) return kHandOverRefused;
  /* The server reads the file: what the checks corrected is saved into it first. */
  if (isMarkerDirty(doc) && (!saveMarkerCmd(window) || isMarkerDirty(doc))) {
    errorMessage(kMsgUnsavedMarker, info.name);
    return kHandOverRefused;
  }
  Str255 folderPath;
  getFileInfoFolderPath(info, folderPath);
  std::string markerPath = hostPath(folderPath);
  if (!markerPath.empty() && markerPath.back() != '/') markerPath += '/';
  markerPath += pstr(info.name);
  const std::string shortcut = pstr(info.name) + ".lnk";
  const std::string program = handOverProgramPath();
  if (!plainText(markerPath) || !plainText(server) || !plainText(shortcut) || program.empty()) {
    showCmdMessage(kMsgHandOverUnsafe, info.name, 4);
    return kHandOverRefused;
  }
  if (!closeMarkerWindow(window) || windowExists(window)) return kHandOverNotClosed;
  if (startHandOver(program, markerPath, server, shortcut)) return kHandOverStarted;
  /* Nothing reached the server: the saved marker comes back in a window. */
  Str255 name;
  short vol = 0;
  long dirID = 0;
  FileInfo again = info;
  again.fileRef = 0;
  resolveFileInfoDir(again, name, &vol, &dirID);
  if (openMarkerDoc(name, vol, dirID, &again) && gMarkerWindow) {
    ShowWindow(gMarkerWindow);
    SelectWindow(gMarkerWindow);
  }
  return kHandOverFailed;
}

int32_t sendMarkerToServer(MrkDoc **doc, WindowPtr window) {
  if (!doc) return 0;
  Str255 name;
  copyPStr((*(*doc)->patDoc)->fileInfo.name, name);
  const int32_t r = handMarkerToServer(doc, window);
  if (r == kHandOverRefused) return 0;
  std::string failed;
  if (r != kHandOverStarted) failed = pstr(name);
  reportHandOvers(r == kHandOverStarted ? 1 : 0, failed);
  return r == kHandOverStarted ? 1 : 0;
}

int32_t sendAllMarkersToServer(void) {
  if (serverFolderPath().empty()) {
    showFolderMissing();
    return 0;
  }
  int32_t handed = 0;
  std::string failed;
  WindowPtr next = nullptr;
  for (WindowPtr w = GetWindowList(); w; w = next) {
    next = GetNextWindow(w);
    MrkDoc **doc = windowMarker(w);
    if (!doc) continue;
    MrkDoc **former = gCurMarker;
    WindowPtr formerWindow = gMarkerWindow;
    gCurMarker = doc;
    gMarkerWindow = w;
    const std::string name = pstr((*(*doc)->patDoc)->fileInfo.name);
    const int32_t r = handMarkerToServer(doc, w);
    if (r == kHandOverStarted) handed++;
    else if (r != kHandOverRefused) noteFailed(&failed, name);
    /* The former current marker comes back while its window is still there. */
    const bool formerOpen = formerWindow && windowExists(formerWindow) && windowMarker(formerWindow) == former;
    gCurMarker = formerOpen ? former : nullptr;
    gMarkerWindow = formerOpen ? formerWindow : nullptr;
  }
  gCurMarker = nullptr;
  gMarkerWindow = nullptr;
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
    if (MrkDoc **doc = windowMarker(w)) {
      gCurMarker = doc;
      gMarkerWindow = w;
      invalMarkerWindow(w);
      break;
    }
  reportHandOvers(handed, failed);
  return handed > 0 ? 1 : 0;
}

int32_t handOversStarted(void) {
  std::lock_guard<std::mutex> hold(gEndsLock);
  return gStarted;
}

bool waitForHandOvers(int32_t count, int32_t milliseconds) {
  std::unique_lock<std::mutex> hold(gEndsLock);
  return gEndsSignal.wait_for(hold, std::chrono::milliseconds(milliseconds),
                              [count] { return gEnded >= count; });
}
