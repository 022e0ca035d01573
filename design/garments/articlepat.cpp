/*
 * articlepat.cpp: reaching an article's pattern (see articlepat.h).
 */
#include "design/garments/articlepat.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include "design/garments/articles.h"
#include "design/garments/garmentcmds.h"
#include "design/garments/garmentwindow.h"
#include "geometry/pickradius.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/ospaths.h"
#include "services/util/pstrconcat.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"
#include "shell/views/zoom.h"
#include "storage/commands/doccommands.h"
#include "storage/files/fileinfo.h"

namespace {

// Holds canonical paths, so one file reached by different spellings or links is asked about once.
// It lasts until forgetConfirmedArticlePaths clears it.
std::set<std::string> gaConfirmedPath;  /* outside files the user agreed to open */

// realpath fails for a path that does not exist; the empty string then stands for "cannot be
// resolved", and pathAllowed refuses it.
std::string canonical(const std::string &path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string hostFolder(short vol, long dirID) {
  char path[PATH_MAX];
  if (DirIDToPath(vol, (int32_t)dirID, path, sizeof path) != noErr) return std::string();
  return path;
}

std::string fromPStr(ConstStringPtr p) { return std::string((const char *)p + 1, p[0]); }

/* The garment file's folder, canonical; empty without a garment file. */
std::string garmentFolder(short *vol, long *dirID) {
  *vol = 0;
  *dirID = 0;
  if (!gCurGarment) return std::string();
  Str255 name;
  resolveFileInfoDir((*gCurGarment)->fileInfo, name, vol, dirID);
  return canonical(hostFolder(*vol, *dirID));
}

// Searches the visible windows from the front first, then the full window list, so a visible
// window wins over a hidden one showing the same file.
WindowPtr windowShowing(const FileInfo &info) {
  for (WindowPtr w = nextPWindow(FrontWindow()); w; w = nextPWindow(GetNextWindow(w))) {
    WindowInfoRec **wi = getWindowInfo(w);
    if (wi && (*wi)->doc && equalFileInfo((*(*wi)->doc)->fileInfo, info)) return w;
  }
  /* FrontWindow is the front visible one: hidden windows opened for other articles count too. */
  for (WindowPtr w = nextPWindow(GetWindowList()); w; w = nextPWindow(GetNextWindow(w))) {
    WindowInfoRec **wi = getWindowInfo(w);
    if (wi && (*wi)->doc && equalFileInfo((*(*wi)->doc)->fileInfo, info)) return w;
  }
  return nullptr;
}

/* A path for messages: translated for display, folders separated by backslashes. */
void displayPath(ConstStringPtr colonPath, StringPtr out) {
  copyPStr(colonPath, out);
  macPathToWinPath(out[0], out + 1);
}

// Builds the message from the quoted article name and, depending on the code, a path: the file's
// for 11 and 12, the folder's for 13, the given name for 19, none for 14. Other codes give an
// internal message instead.
void showReachError(ArticleRec **article, OSErr e, ConstStringPtr name, short vol, long dirID) {
  Str255 quotedName, path, pathMsg;
  makeQuotedNameMsg((*article)->name, quotedName);
  pathMsg[0] = 0;
  switch (e) {
    case 11: case 12: {
      Str255 full;
      getFileInfoPathName((*article)->fileInfo, full);
      displayPath(full, path);
      makeQuotedPathMsg(path, pathMsg);
      break;
    }
    case 13: {
      Str255 folder;
      // A relative file info is shown with the folder passed in by the caller; any other names its
      // own folder.
      if (isGarmentRelative(&(*article)->fileInfo) || isAppRelative(&(*article)->fileInfo))
        pathFromDirID(dirID, vol, folder);
      else getFileInfoFolderPath((*article)->fileInfo, folder);
      displayPath(folder, path);
      makeQuotedPathMsg(path, pathMsg);
      break;
    }
    case 14: break;
    case 19:
      displayPath(name, path);
      makeQuotedPathMsg(path, pathMsg);
      break;
    default: {
      char text[64];
      snprintf(text, sizeof text, "getArticleWindow: File error %d", (int)e);
      internalMessageC(text);
      return;
    }
  }
  useArrowCursor();
  if (pathMsg[0]) {
    const unsigned char aBlank[] = {1, ' '};
    concatPStrMax(quotedName, aBlank, quotedName);
    concatPStrMax(quotedName, pathMsg, quotedName);
  }
  errorMessage(e, quotedName);
}

/* Scrolls the current pattern window so that the pattern, with a margin of five pick radii, is
   in view when it is not. */
void scrollPatIntoView(PatRec **pat) {
  WindowPtr window = gCurPatWindow;
  if (!pat || !window || !gCurPatDoc) return;
  double x0, y0, x1, y1;
  if (!patExtent(pat, &x0, &y0, &x1, &y1)) return;
  const double margin = 5.0 * gPickRadius;
  const double zoom = (*(*gCurPatDoc)->state)->zoom;
  // The extent is taken without the pending translation, so px adds it before scaling to pixels.
  DPoint off = (*pat)->pendingOffset;
  short oh, ov;
  getScrollOrigin(window, &oh, &ov);
  Rect view = gPWinRects[0];
  // The view rectangle is shifted by the scroll origin, which puts it in the same coordinates as
  // the scaled pattern edges.
  OffsetRect(&view, oh, ov);
  auto px = [&](double m, double o) { return (int32_t)((m + o) * zoom); };
  int32_t left = px(x0 - margin, off.x), right = px(x1 + margin, off.x);
  int32_t top = px(y0 - margin, off.y), bottom = px(y1 + margin, off.y);
  int32_t dh = 0, dv = 0;
  // A pattern too wide for the view, or starting left of it, is aligned at its left edge;
  // otherwise just enough is scrolled to show the right edge. With a view from 100 to 500, a
  // pattern from 450 to 600 gives dh = 100, and one from 50 to 200 gives -50.
  if (left < view.left || right - left > view.right - view.left) dh = left - view.left;
  else if (right > view.right) dh = right - view.right;
  if (top < view.top || bottom - top > view.bottom - view.top) dv = top - view.top;
  else if (bottom > view.bottom) dv = bottom - view.bottom;
  if (dh || dv) scrollPWindowBy(window, dh, dv);
}

void deselectAllPats(PatDoc **doc) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) deselectPat(p, 1);
}

} // namespace

void makeQuotedPathMsg(ConstStringPtr path, StringPtr out) {
  GetIndString(out, 1004, 6);
  unsigned char quoted[256];
  size_t n = path ? path[0] : 0;
  // The blank and two quotes add three, so the length stays at 254 at most and the closing quote
  // at index n + 3 stays inside the buffer. A path of 3 characters gives length 6.
  if (n > 251) n = 251;
  quoted[0] = (unsigned char)(n + 3);
  quoted[1] = ' ';
  quoted[2] = '\'';
  if (n) memcpy(quoted + 3, path + 1, n);
  quoted[n + 3] = '\'';
  concatPStrMax(out, quoted, out);
}

void forgetConfirmedArticlePaths(void) { gaConfirmedPath.clear(); }

namespace {

/* Whether the host path (canonical) lies in the current garment's folder tree or was agreed
   to; asks question `question` (with the path) otherwise. */
int pathAllowed(const char *path, short question) {
  // An empty path means the file could not be resolved; it is refused without a question.
  if (!path || !*path) return 0;
  short vol;
  long dirID;
  std::string folder = garmentFolder(&vol, &dirID);
  // The character after the prefix must be a slash, or folder /a/b would also take in /a/bc/x. The
  // root folder already ends in its slash and is let through separately.
  if (!folder.empty() && strncmp(path, folder.c_str(), folder.size()) == 0 &&
      (path[folder.size()] == '/' || folder == "/"))
    return 1;
  if (gaConfirmedPath.count(path)) return 1;
  Str255 text, shown;
  GetIndString(text, kMessageStrList, question);
  std::string quoted = std::string(" '") + path + "'";
  CopyCStringToPascal(quoted.c_str(), shown);
  concatPStrMax(text, shown, text);
  useArrowCursor();
  // A refusal is not remembered, so the next try asks again. An agreement is, and it holds for
  // opening and saving alike because both use this set.
  if (!askText(text, 2)) return 0;
  gaConfirmedPath.insert(path);
  return 1;
}

} // namespace

int articlePathAllowed(const char *path) { return pathAllowed(path, kMsgOutsideGarment); }

int articleDocSaveAllowed(PatDoc **doc) {
  if (!doc) return 0;
  Str255 name;
  short vol = 0;
  long dirID = 0;
  resolveFileInfoDir((*doc)->fileInfo, name, &vol, &dirID);
  // The file must exist for its path to resolve; if it does not, the empty result makes
  // pathAllowed return 0 without asking.
  std::string path = canonical(hostFolder(vol, dirID) + "/" + fromPStr(name));
  return pathAllowed(path.c_str(), kMsgSaveOutsideGarment);
}

// Gives the window of the article's file, opening the file when no window shows it. *wasOpen is
// only ever set to 1 here, so the caller must clear it first.
WindowPtr getArticleWindow(ArticleRec **article, int *wasOpen) {
  if (!article || !gCurGarment) return nullptr;
  if (WindowPtr w = windowShowing((*article)->fileInfo)) {
    *wasOpen = 1;
    return w;
  }
  short garVol;
  long garDir;
  // The garment's folder is handed to the resolver as the base for the article's file; only vol
  // and dirID are needed, not the returned path.
  garmentFolder(&garVol, &garDir);
  Str255 name;
  short vol = 0;
  long dirID = 0;
  Boolean moved = 0;
  OSErr e = resolveFileInfoFolder(&(*article)->fileInfo, name, &vol, &dirID, garVol, garDir, &moved);
  if (e != noErr) {
    showReachError(article, e, name, garVol, garDir);
    return nullptr;
  }
  // After a move the article's file info may no longer be the one compared above, so the open
  // windows are searched again before a second window is opened for the same file.
  if (moved) {
    if (WindowPtr w = windowShowing((*article)->fileInfo)) {
      *wasOpen = 1;
      return w;
    }
  }
  // Resolving links first means the folder test judges the file that would really be opened.
  std::string path = canonical(hostFolder(vol, dirID) + "/" + fromPStr(name));
  if (path.empty()) {
    showReachError(article, 11, name, vol, dirID);
    return nullptr;
  }
  if (!articlePathAllowed(path.c_str())) return nullptr;
  startBusyCursor();
  // The open call gets a copy, so whatever it does to the info does not reach the article's
  // record.
  FileInfo info = (*article)->fileInfo;
  int opened = openPatternFile(name, vol, dirID, &info);
  useArrowCursor();
  return opened ? gCurPatWindow : nullptr;
}

// A null result with *window set means that the file is open but the pattern is not in it;
// openArticleFile relies on this to tell the two failures apart.
PatRec **getArticlePat(ArticleRec **article, WindowPtr *window, int *wasOpen) {
  *window = getArticleWindow(article, wasOpen);
  if (!*window) return nullptr;
  WindowInfoRec **wi = getWindowInfo(*window);
  PatDoc **doc = wi ? (*wi)->doc : nullptr;
  if (!doc) return nullptr;
  // The id is tried first and the name is the fallback. A match by name stores the found id and
  // saves the garment, so the next lookup succeeds by id.
  PatRec **pat = (*article)->patId > 0 ? findPatByID((*article)->patId, doc) : nullptr;
  if (!pat && (*article)->name) {
    pat = findPatByName((*article)->name, doc);
    if (pat) {
      (*article)->patId = (*pat)->id;
      saveGarmentFile();
    }
  }
  // A window opened just now is shown even when the pattern was not found.
  if (!*wasOpen) {
    ShowWindow(*window);
    SelectWindow(*window);
  }
  return pat;
}

int openArticleFile(short row) {
  // Rows count from 0: with three articles, row 2 passes (3 > 3 is false) and row 3 does not.
  if (!gCurGarment || row < 0 || row + 1 > (*gCurGarment)->articleCount) return 0;
  ArticleRec **article = articleAtRow(row);
  if (!article) {
    internalMessageC("openArticleFile: No such article ");
    return 0;
  }
  WindowPtr window = nullptr;
  int wasOpen = 0;
  PatRec **pat = getArticlePat(article, &window, &wasOpen);
  // No message here: a file that could not be reached was reported on the way, and a refused
  // question needs none.
  if (!window) return 0;
  if (!pat) {
    Str255 quoted;
    makeQuotedNameMsg((*article)->name, quoted);
    useArrowCursor();
    errorMessage(15, quoted);
    if (wasOpen) SelectWindow(window);
    return 0;
  }
  WindowInfoRec **wi = getWindowInfo(window);
  PatDoc **doc = (*wi)->doc;
  PatDoc **savedDoc = gCurPatDoc;
  WindowPtr savedWindow = gCurPatWindow;
  // The pattern's document and window are made current while the selection changes. A newly opened
  // window stays current; for one already open, the former pair is put back before the window is
  // activated.
  gCurPatDoc = doc;
  gCurPatWindow = window;
  deselectAllPats(doc);
  selectPat(pat, 1);
  if (wasOpen) {
    Rect r;
    GetWindowPortBounds(window, &r);
    InvalWindowRect(window, &r);
    gCurPatDoc = savedDoc;
    gCurPatWindow = savedWindow;
    if (nextPWindow(FrontWindow()) != window || FrontWindow() != window) {
      SelectWindow(window);
      activateWindowByType(window);
    }
  }
  useArrowCursor();
  // scrollPatIntoView works on the current window, so it is skipped when activation left a
  // different one current.
  if (gCurPatWindow == window) scrollPatIntoView(pat);
  traceCmd("openArticleFile", row, wasOpen, isPatSelected(pat, 1), 0);
  return 1;
}

void showAllArticlePats(void) {
  if (!gCurGarment) return;
  for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next) {
    WindowPtr window = nullptr;
    int wasOpen = 0;
    // The pattern itself is not needed, and one that is missing does not stop the loop. The call
    // opens the file, and the later ShowWindow also brings out a window that was open but hidden.
    getArticlePat(a, &window, &wasOpen);
    if (window) {
      ShowWindow(window);
      SelectWindow(window);
    }
  }
}
