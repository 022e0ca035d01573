/*
 * filedialog.cpp: the open, save and folder dialogs (see filedialog.h).
 *
 * Items of template 7100: 1 OK, 2 Cancel, 3 the folder (static text), 4 the list (user item:
 * its box holds the list and its scroll bar), 5 the name (edit text), 6 the type (pop-up on menu
 * 7100, filled from the filter). Template 7101 asks whether to replace a file: 1 Replace,
 * 2 Cancel, ^0 the name.
 */
#include "platform/winsvc/filedialog.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/toolbox/codetables.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/lists.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"

namespace {
void validateWindow(WindowPtr window) {
  BeginUpdate(window);
  EndUpdate(window);
}
}  // namespace

void (*gFileDialogBackUpdate)(WindowPtr window) = validateWindow;

namespace {

enum { kOK = 1, kCancel = 2, kFolderText = 3, kListBox = 4, kNameField = 5, kTypePopup = 6 };
enum { kUpArrow = 0x1E, kDownArrow = 0x1F };
constexpr unsigned kReturnKey = 0x24, kEnterKey = 0x4C, kEscapeKey = 0x35;

std::string gLastFolder;

struct Entry {
  std::string name;
  bool bFolder;
};

struct Run {
  FileDialogRec *rec = nullptr;
  std::string proposed;  /* the name a save dialog proposed, kept across folders */
  DialogPtr d = nullptr;
  ListHandle list = nullptr;
  MenuHandle types = nullptr;
  std::string folder;
  std::vector<Entry> entries;
  std::vector<std::pair<std::string, std::string>> filters;  /* description, patterns */
  bool bDone = false, bOK = false;
};

Run *gpRun = nullptr;

/* Names and paths of the file system are UTF-8; the dialog's items show the toolbox's (Mac)
   text. A path as shown, its last 255 characters; bytes that are not UTF-8 are shown as they
   are. */
void toShown(const std::string &s, StringPtr out) {
  tbShownFileName(s.data(), static_cast<long>(s.size()), out);
}

void setText(DialogPtr d, short item, const std::string &s) {
  Str255 p;
  toShown(s, p);
  SetDialogItemText(d, item, p);
}

/* What an item holds as the UTF-8 of a file name. */
std::string itemText(DialogPtr d, short item) {
  Str255 p;
  GetDialogItemText(d, item, p);
  std::string utf8(static_cast<size_t>(p[0]) * 3, '\0');
  utf8.resize(static_cast<size_t>(tbMacToUtf8(p + 1, p[0], utf8.data(), static_cast<long>(utf8.size()))));
  return utf8;
}

std::string join(const std::string &folder, const std::string &name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool isFolder(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

/* A glob of '*' and '?', without regard to case. */
bool globMatch(const char *p, const char *s) {
  if (*p == 0) return *s == 0;
  if (*p == '*') return globMatch(p + 1, s) || (*s && globMatch(p, s + 1));
  if (*s == 0) return false;
  if (*p != '?' && tolower(static_cast<unsigned char>(*p)) != tolower(static_cast<unsigned char>(*s)))
    return false;
  return globMatch(p + 1, s + 1);
}

bool matchesType(const Run &r, const std::string &name) {
  if (r.filters.empty()) return true;
  size_t i = static_cast<size_t>(std::max(1, r.rec->filterIndex)) - 1;
  if (i >= r.filters.size()) i = 0;
  const std::string &patterns = r.filters[i].second;
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string one = patterns.substr(start, end - start);
    if (!one.empty() && (one == "*.*" || globMatch(one.c_str(), name.c_str()))) return true;
    start = end + 1;
  }
  return false;
}

/* Whether the file's Finder flags hide it. */
bool invisible(const std::string &folder, const std::string &name) {
  int16_t vol;
  int32_t dir;
  if (PathToDirID(folder.c_str(), &vol, &dir) != noErr || name.size() > 255) return false;
  Str255 pname;
  CopyCStringToPascal(name.c_str(), pname);
  FSSpec spec;
  FInfo info;
  if (FSMakeFSSpec(vol, dir, pname, &spec) != noErr || FSpGetFInfo(&spec, &info) != noErr)
    return false;
  return (info.fdFlags & kIsInvisible) != 0;
}

void fillList(Run &r) {
  r.entries.clear();
  if (r.folder != "/") r.entries.push_back({"..", true});
  std::vector<Entry> folders, files;
  if (DIR *dir = opendir(r.folder.c_str())) {
    while (dirent *e = readdir(dir)) {
      std::string name = e->d_name;
      if (name.empty() || name[0] == '.') continue;
      if (isFolder(join(r.folder, name))) folders.push_back({name, true});
      else if (!(r.rec->flags & kFdPickFolder) && matchesType(r, name) && !invisible(r.folder, name))
        files.push_back({name, false});
    }
    closedir(dir);
  }
  auto byName = [](const Entry &a, const Entry &b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  r.entries.insert(r.entries.end(), folders.begin(), folders.end());
  r.entries.insert(r.entries.end(), files.begin(), files.end());
  LDelRow(0, 0, r.list);
  if (!r.entries.empty()) LAddRow(static_cast<short>(r.entries.size()), 0, r.list);
  for (size_t i = 0; i < r.entries.size(); i++) {
    std::string shown = r.entries[i].bFolder && r.entries[i].name != ".." ? r.entries[i].name + "/"
                                                                          : r.entries[i].name;
    Str255 cell;
    toShown(shown, cell);
    LSetCell(cell + 1, cell[0], Cell{static_cast<short>(i), 0}, r.list);
  }
  /* A dialog with a prompt of its caller's says what it asks for before the folder it shows
     (the window's frame has no title bar to show it). */
  setText(r.d, kFolderText, r.rec->title ? std::string(r.rec->title) + ":  " + r.folder : r.folder);
  Rect box;
  short kind;
  Handle h;
  GetDialogItem(r.d, kListBox, &kind, &h, &box);
  InvalWindowRect(r.d, &box);
}

int selectedRow(const Run &r) {
  Cell c{0, 0};
  return LGetSelect(1, &c, r.list) ? c.v : -1;
}

void selectRow(Run &r, int row) {
  int now = selectedRow(r);
  if (now >= 0) LSetSelect(0, Cell{static_cast<short>(now), 0}, r.list);
  if (row < 0 || row >= static_cast<int>(r.entries.size())) return;
  LSetSelect(1, Cell{static_cast<short>(row), 0}, r.list);
  LAutoScroll(r.list);
  if (!r.entries[static_cast<size_t>(row)].bFolder && !(r.rec->flags & kFdPickFolder)) {
    setText(r.d, kNameField, r.entries[static_cast<size_t>(row)].name);
    SelectDialogItemText(r.d, kNameField, 0, 32767);
  }
}

void enterFolder(Run &r, const std::string &name) {
  if (name == "..") {
    size_t slash = r.folder.find_last_of('/');
    r.folder = slash == 0 || slash == std::string::npos ? "/" : r.folder.substr(0, slash);
  } else {
    r.folder = name[0] == '/' ? name : join(r.folder, name);
  }
  if (r.folder.size() > 1 && r.folder.back() == '/') r.folder.pop_back();
  setText(r.d, kNameField, r.proposed);
  SelectDialogItemText(r.d, kNameField, 0, 32767);
  fillList(r);
}

bool askReplace(const std::string &name) {
  Str255 p;
  toShown(name, p);
  ParamText(p, nullptr, nullptr, nullptr);
  return CautionAlert(kReplaceAlertId, nullptr) == 1;
}

/* The folder of a typed path is not there: the note says which, and nothing is taken. */
void tellNoFolder(const std::string &folder) {
  Str255 p;
  toShown(folder, p);
  ParamText(p, nullptr, nullptr, nullptr);
  NoteAlert(kNoFolderAlertId, nullptr);
}

void finish(Run &r, const std::string &path) {
  if (path.size() >= sizeof r.rec->file) {
    SysBeep(10);
    return;
  }
  strcpy(r.rec->file, path.c_str());
  size_t slash = path.find_last_of('/');
  r.rec->fileOffset = static_cast<int>(slash == std::string::npos ? 0 : slash + 1);
  size_t dot = path.find_last_of('.');
  r.rec->extOffset = dot != std::string::npos && dot > slash ? static_cast<int>(dot + 1) : 0;
  /* The next dialog starts in the folder of the file chosen, also when its name was typed
     with a folder of its own. */
  if (!(r.rec->flags & kFdNoChangeDir))
    gLastFolder = slash == std::string::npos ? r.folder : slash == 0 ? std::string("/") : path.substr(0, slash);
  r.bDone = r.bOK = true;
}

/* Return, Enter or OK: a folder opens, a name is taken. */
void accept(Run &r) {
  std::string name = itemText(r.d, kNameField);
  int row = selectedRow(r);
  const Entry *sel = row >= 0 ? &r.entries[static_cast<size_t>(row)] : nullptr;
  /* The field showing the selected file's name is that file, also when its name has
     characters the toolbox's text cannot show. */
  if (sel && !sel->bFolder) {
    Str255 shown, typed;
    toShown(sel->name, shown);
    GetDialogItemText(r.d, kNameField, typed);
    if (memcmp(shown, typed, static_cast<size_t>(shown[0]) + 1) == 0) name = sel->name;
  }
  if (sel && sel->bFolder && (name.empty() || name == sel->name)) {
    enterFolder(r, sel->name);
    return;
  }
  if (r.rec->flags & kFdPickFolder) {
    if (!name.empty() && isFolder(name[0] == '/' ? name : join(r.folder, name))) enterFolder(r, name);
    else finish(r, r.folder + "/");
    return;
  }
  if (name.empty()) return;
  /* A typed absolute path is taken as it stands; any other name, "/" and all, is a path from
     the folder shown. */
  std::string path = name[0] == '/' ? name : join(r.folder, name);
  if (name == ".." || isFolder(path)) {
    enterFolder(r, name);
    return;
  }
  const std::string folder = path.substr(0, std::max<size_t>(1, path.find_last_of('/')));
  if (!isFolder(folder)) {
    tellNoFolder(folder);
    SelectDialogItemText(r.d, kNameField, 0, 32767);
    return;
  }
  if (r.rec->flags & kFdSave) {
    if (r.rec->defExt && r.rec->defExt[0] && name.find('.') == std::string::npos) {
      path += std::string(".") + r.rec->defExt;
    } else if (r.rec->defExt && r.rec->defExt[0] && (r.rec->flags & kFdForceExtension)) {
      /* The file written is the one asked about: a file of another type is never replaced. */
      const size_t dot = path.find_last_of('.');
      const std::string ext = path.substr(dot + 1);
      if (ext.size() <= 4 && strcasecmp(ext.c_str(), r.rec->defExt) != 0)
        path = path.substr(0, dot + 1) + r.rec->defExt;
    }
    if ((r.rec->flags & kFdOverwritePrompt) && exists(path) &&
        !askReplace(path.substr(path.find_last_of('/') + 1)))
      return;
  } else if ((r.rec->flags & kFdFileMustExist) && !exists(path)) {
    SysBeep(10);
    return;
  }
  finish(r, path);
}

void drawList(DialogPtr, short) {
  if (gpRun) LUpdate(nullptr, gpRun->list);
}

Boolean filter(DialogPtr d, EventRecord *e, short *itemHit) {
  Run &r = *gpRun;
  if (e->what == updateEvt && GetEventWindow(e) != d) {
    /* A window behind the dialog is redrawn by its program (or at least marked drawn), so
       its update does not come back for ever. */
    gFileDialogBackUpdate(GetEventWindow(e));
    return 0;
  }
  if (e->what == keyDown || e->what == autoKey) {
    unsigned key = (e->message & keyCodeMask) >> 8;
    unsigned char c = static_cast<unsigned char>(e->message & charCodeMask);
    if (key == kReturnKey || key == kEnterKey) {
      *itemHit = kOK;
      return 1;
    }
    if (key == kEscapeKey || (c == '.' && (e->modifiers & cmdKey))) {
      *itemHit = kCancel;
      return 1;
    }
    if (c == kUpArrow || c == kDownArrow) {
      int row = selectedRow(r);
      int last = static_cast<int>(r.entries.size()) - 1;
      row = row < 0 ? 0 : c == kUpArrow ? std::max(0, row - 1) : std::min(last, row + 1);
      selectRow(r, row);
      return 0;
    }
    return 0;
  }
  if (e->what == mouseDown) {
    Point local = e->where;
    GlobalToLocalWindow(d, &local);
    Rect view;
    GetListViewBounds(r.list, &view);
    Rect box;
    short kind;
    Handle h;
    GetDialogItem(d, kListBox, &kind, &h, &box);
    if (local.v >= box.top && local.v < box.bottom && local.h >= box.left && local.h < box.right) {
      bool bDouble = LClick(local, e->modifiers, r.list);
      int row = selectedRow(r);
      if (row >= 0) selectRow(r, row);
      /* A double click on a folder (".." among them) opens it, whatever the name field holds;
         on a file it is OK. */
      if (bDouble && row >= 0 && r.entries[static_cast<size_t>(row)].bFolder &&
          !(r.rec->flags & kFdPickFolder)) {
        enterFolder(r, std::string(r.entries[static_cast<size_t>(row)].name));
        *itemHit = kListBox;
        return 1;
      }
      if (bDouble && row >= 0) {
        *itemHit = kOK;
        return 1;
      }
      *itemHit = kListBox;
      return 1;
    }
    GetDialogItem(d, kTypePopup, &kind, &h, &box);
    if (r.types && local.v >= box.top && local.v < box.bottom && local.h >= box.left &&
        local.h < box.right) {
      Point g{box.top, box.left};
      LocalToGlobalWindow(d, &g);
      long chosen = PopUpMenuSelect(r.types, g.v, g.h, GetDialogItemValue(d, kTypePopup));
      short entry = static_cast<short>(chosen & 0xFFFF);
      if (entry > 0 && entry != r.rec->filterIndex) {
        r.rec->filterIndex = entry;
        SetDialogItemValue(d, kTypePopup, entry);
        fillList(r);
      }
      *itemHit = kTypePopup;
      return 1;
    }
  }
  return 0;
}

std::vector<std::pair<std::string, std::string>> parseFilter(const char *filter) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!filter) return out;
  const char *p = filter;
  while (*p) {
    std::string desc = p;
    p += desc.size() + 1;
    std::string pattern = p;
    p += pattern.size() + 1;
    out.emplace_back(desc, pattern);
  }
  return out;
}

}  // namespace

const char *lastDialogFolder(void) { return gLastFolder.c_str(); }

bool runToolboxFileDialog(FileDialogRec *rec) {
  Run r;
  r.rec = rec;
  r.filters = parseFilter(rec->filter);
  r.d = GetNewDialog(kFileDialogId, nullptr, reinterpret_cast<WindowPtr>(-1));
  if (r.d == nullptr) return false;
  GrafPtr saved = tbCurrentPort();
  SetPortWindowPort(r.d);
  Run *pOuter = gpRun;
  gpRun = &r;
  if (rec->title) {
    Str255 t;
    CopyCStringToPascal(rec->title, t);
    SetWTitle(r.d, t);
  }
  /* Where to start: the caller's folder, else where the last dialog ended, else the current. */
  if (rec->initialDir && isFolder(rec->initialDir)) r.folder = rec->initialDir;
  else if (!gLastFolder.empty() && isFolder(gLastFolder)) r.folder = gLastFolder;
  else {
    char cwd[1024];
    r.folder = getcwd(cwd, sizeof cwd) ? cwd : "/";
  }
  if (r.folder.size() > 1 && r.folder.back() == '/') r.folder.pop_back();
  Rect box;
  short kind;
  Handle h;
  GetDialogItem(r.d, kListBox, &kind, &h, &box);
  Rect view{box.top, box.left, box.bottom, static_cast<short>(box.right - 16)};
  Rect bounds{0, 0, 0, 1};
  r.list = LNew(&view, &bounds, Point{0, 0}, 0, r.d, 1, 0, 0, 1);
  SetListSelectionFlags(r.list, lOnlyOne);
  SetDialogItemProc(r.d, kListBox, drawList);
  r.types = NewMenu(kFileTypeMenuId, reinterpret_cast<ConstStringPtr>("\x04Type"));
  if (r.types) {
    for (const auto &f : r.filters) {
      AppendMenu(r.types, reinterpret_cast<ConstStringPtr>("\x01x"));
      Str255 t;
      CopyCStringToPascal(f.first.substr(0, 255).c_str(), t);
      SetMenuItemText(r.types, CountMItems(r.types), t);
    }
    InsertMenu(r.types, hierMenu);
    rec->filterIndex = std::max(1, std::min<int>(rec->filterIndex, CountMItems(r.types)));
    SetDialogItemMaximum(r.d, kTypePopup, CountMItems(r.types));
    SetDialogItemValue(r.d, kTypePopup, static_cast<short>(rec->filterIndex));
  }
  if (rec->flags & kFdPickFolder) HideDialogItem(r.d, kTypePopup);
  fillList(r);
  r.proposed = (rec->flags & kFdSave) ? std::string(rec->file) : "";
  setText(r.d, kNameField, r.proposed);
  SelectDialogItemText(r.d, kNameField, 0, 32767);
  ShowWindow(r.d);
  while (!r.bDone) {
    short hit = 0;
    ModalDialog(filter, &hit);
    if (hit == kOK) accept(r);
    else if (hit == kCancel) r.bDone = true;
  }
  LDispose(r.list);
  if (r.types) DisposeMenu(r.types);
  DisposeDialog(r.d);
  gpRun = pOuter;
  if (saved) SetPort(saved);
  return r.bOK;
}
