/*
 * osdialogs.cpp: file dialogs by document kind (see osdialogs.h).
 */
#include "services/ui/osdialogs.h"

#include "services/ui/dialogrunner.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/strutils.h"
#include "services/util/chartables.h"
#include "services/util/progtext.h"

namespace {

// Runs the toolbox file dialogs for a document kind and turns the chosen path into a name, volume
// and directory. runFileDialog fills a dialog record, takes filter and default extension from
// setFileDialogFilter, runs the dialog, corrects the extension of a saved name and sends the path
// through pathToFileReply to splitWinPath. askAnyFile and browseForFolder build their own records
// instead. A title left by setNextFileDialogPrompt waits in a file-wide string until the next
// runFileDialog takes it.
struct KindFilter {
  short kind;
  const char *desc, *pattern, *ext;
};

const KindFilter kFilters[] = {
    {0, "Pattern File (*.PAT)", "*.pat", "PAT"},
    {3, "Pattern File (*.PAT)", "*.pat", "PAT"},
    {1, "Grade Rule File (*.GRL)", "*.grl", "GRL"},
    {2, "Marker File (*.MRK)", "*.mrk", "MRK"},
    {4, "Garment File (*.GAR)", "*.gar", "GAR"},
    {5, "Garment File (*.GAR)", "*.gar", "GAR"},
    {6, "Text File (*.TXT)", "*.txt", "TXT"},
    {7, "AAMA-DXF File (*.DXF)", "*.dxf", "DXF"},
    {10, "HP-GL File (*.PLT,*.HPG,*.HPGL)", "*.plt;*.hpg;*.hpgl", "PLT"},
    {13, "VET File (*.VET)", "*.vet", "VET"},
    {14, "IBA File (*.IBA)", "*.iba", "IBA"},
    {15, "PCE File (*.PCE)", "*.pce", "PCE"},
    {16, "EXP File (*.EXP)", "*.exp", "EXP"},
    {17, "EXP or PGS File (*.EXP,*.PGS)", "*.exp;*.pgs", "EXP"},
    /* With the point, so that only names ending in .bmp match. */
    {18, "Image File (*.PNG,*.JPG,*.BMP)", "*.png;*.jpg;*.bmp", "PNG"},
};

/* Appends s and its zero byte at *n, within size. */
void put(char *buf, int *n, int size, const std::string &s) {
  // A string that does not fit whole, zero byte included, is skipped and *n stays put, so the list
  // never holds a cut entry.
  if (*n + static_cast<int>(s.size()) + 1 > size) return;
  memcpy(buf + *n, s.c_str(), s.size() + 1);
  *n += static_cast<int>(s.size()) + 1;
}

std::string pstr(ConstStringPtr p) { return std::string(reinterpret_cast<const char *>(p) + 1, p[0]); }

void fileErrorText(const char *path, long code) {
  char text[600];
  snprintf(text, sizeof text, "File (%s) Error: %ld", path, code);
  internalMessageC(text);
}

}  // namespace

int setFileDialogFilter(short kind, FileDialogRec *rec, char *buf, char *ext) {
  // One less than the 201 bytes runFileDialog passes, which leaves room for the closing zero when
  // the strings fill all 200.
  enum { kBufSize = 200 };
  int n = 0;
  ext[0] = 0;
  rec->defExt = nullptr;
  if (kind == kFileKindPlot || kind == kFileKindCut) {
    const char *dot = strrchr(rec->file, '.');
    const char *slash = strrchr(rec->file, '/');
    // The dot must come after the last slash, so the one in "/a.b/plot" does not count. The
    // extension may have 1 to 7 characters, because ext holds 8 bytes with its zero.
    if (dot && (!slash || dot > slash) && dot[1] && strlen(dot + 1) < 8) {
      strcpy(ext, dot + 1);
      std::string what = kind == kFileKindPlot ? "Plot File (*." : "Cut File (*.";
      // For a plot file named "x.plt" the two strings are "Plot File (*.plt)" and "*.plt".
      put(buf, &n, kBufSize, what + ext + ")");
      put(buf, &n, kBufSize, std::string("*.") + ext);
    }
  } else {
    for (const KindFilter &f : kFilters) {
      if (f.kind != kind) continue;
      put(buf, &n, kBufSize, f.desc);
      put(buf, &n, kBufSize, f.pattern);
      strcpy(ext, f.ext);
      break;
    }
  }
  // A kind missing from kFilters, or a plot or cut name without a usable extension, gets only this
  // pair and no default extension.
  put(buf, &n, kBufSize, "All");
  put(buf, &n, kBufSize, "*.*");
  buf[n] = 0;  /* the closing zero pair */
  rec->filter = buf;
  rec->filterIndex = 1;
  if (ext[0]) rec->defExt = ext;
  return n;
}

int splitWinPath(const char *path, StringPtr name, int16_t *vol, int32_t *dirID) {
  if (path == nullptr || path[0] == 0) return 0;
  std::string p = path;
  if (p[0] == '"') {
    // Text after the closing quote is dropped: "/a/b.pat" in quotes followed by more words leaves
    // /a/b.pat. Without a closing quote the whole rest is taken.
    size_t close = p.find('"', 1);
    p = p.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  size_t slash = p.find_last_of('/');
  if (p.empty() || slash == std::string::npos) return 0;
  // A file directly under the root keeps "/" as its folder; cutting at the slash would leave an
  // empty path.
  std::string folder = slash == 0 ? "/" : p.substr(0, slash);
  std::string file = p.substr(slash + 1);
  // The lookup writes to locals, so the caller's values stay as they were when the folder is not
  // found.
  int16_t v;
  int32_t d;
  if (PathToDirID(folder.c_str(), &v, &d) != noErr) return 0;
  if (file.size() > 255) file.resize(255);
  name[0] = static_cast<unsigned char>(file.size());
  memcpy(name + 1, file.data(), file.size());
  *vol = v;
  *dirID = d;
  return 1;
}

int pathToFileReply(const char *path, FileReplyRec *reply) {
  reply->good = 0;
  Str255 name;
  int16_t vol;
  int32_t dirID;
  if (!splitWinPath(path, name, &vol, &dirID)) return 0;
  memcpy(reply->name, name, static_cast<size_t>(name[0]) + 1);
  reply->vol = vol;
  reply->dirID = dirID;
  reply->good = 1;
  return 1;
}

namespace {
std::string gNextPrompt;  /* the title of the next file dialog; empty: the dialog's own */
}  // namespace

void setNextFileDialogPrompt(ConstStringPtr prompt) { gNextPrompt = prompt ? pstr(prompt) : ""; }

int runFileDialog(short kind, ConstStringPtr defaultName, FileReplyRec *reply, Boolean open) {
  FileDialogRec rec{};
  std::string prompt;
  // The swap empties gNextPrompt before the dialog runs, so a cancelled dialog uses the title up
  // as well. The local string must outlive the dialog, because rec.title points into it.
  prompt.swap(gNextPrompt);  /* for this dialog only */
  if (!prompt.empty()) rec.title = prompt.c_str();
  char filter[201], ext[8];
  reply->good = 0;
  if (!open && defaultName) {
    /* The dialog takes file names as the file system has them: UTF-8. */
    const std::string name = fileNameToUtf8(defaultName);
    snprintf(rec.file, sizeof rec.file, "%s", name.c_str());
  }
  rec.flags = open ? kFdFileMustExist : (kFdSave | kFdOverwritePrompt);
  // This has to follow the copy of the default name, since plot and cut kinds read their extension
  // from rec.file.
  setFileDialogFilter(kind, &rec, filter, ext);
  /* A document of ours is saved under its own extension, and asked about under it too. */
  if (!open && rec.defExt && isNativeExtension(rec.defExt)) rec.flags |= kFdForceExtension;
  gFileDialogBackUpdate = updateWindowUnderModal;
  if (!runToolboxFileDialog(&rec)) return 0;
  // In "/d/shirt.gar" extOffset is 9 and "gar" is compared with "GAR". Case is ignored, so the
  // typed spelling stays; "txt" there would be replaced. An extOffset of 0 skips the correction.
  if (!open && rec.defExt && rec.extOffset > 0 && isNativeExtension(rec.defExt) &&
      strcasecmp(rec.file + rec.extOffset, rec.defExt) != 0)
    setFileExtension(rec.file, rec.extOffset, rec.defExt);
  if (pathToFileReply(rec.file, reply)) return 1;
  fileErrorText(rec.file, fnfErr);
  reply->good = 0;
  // fnfErr is nonzero like the success value, so callers tell the two apart by comparing with 1 or
  // by reading reply->good.
  return fnfErr;
}

int askOpenFile(short kind, FileReplyRec *reply) {
  const unsigned char aEmpty[] = {0};
  return runFileDialog(kind, aEmpty, reply, 1);
}

int askSaveFile(short kind, ConstStringPtr defaultName, FileReplyRec *reply) {
  return runFileDialog(kind, defaultName, reply, 0);
}

int askAnyFile(FileReplyRec *reply) {
  Str255 title, filterText, start;
  GetIndString(title, kPromptStrList, 49);
  GetIndString(filterText, kPromptStrList, 50);
  GetIndString(start, kPromptStrList, 51);
  // Both texts are converted in place before pstr copies them, so the dialog gets host characters.
  translateChars(title[0], title + 1, kToHostChars);
  translateChars(filterText[0], filterText + 1, kToHostChars);
  std::string t = pstr(title), f = pstr(filterText);
  char filter[300];
  int n = 0;
  put(filter, &n, sizeof filter - 1, f.empty() ? "All" : f);
  put(filter, &n, sizeof filter - 1, "*.*");
  filter[n] = 0;
  FileDialogRec rec{};
  rec.filter = filter;
  rec.filterIndex = 1;
  rec.title = t.empty() ? nullptr : t.c_str();
  rec.flags = 0;
  reply->good = 0;
  if (!runToolboxFileDialog(&rec)) return 0;
  if (!pathToFileReply(rec.file, reply)) {
    fileErrorText(rec.file, fnfErr);
    return fnfErr;
  }
  return 1;
}

int browseForFolder(StringPtr name, int16_t *vol, int32_t *dirID) {
  FileDialogRec rec{};
  rec.flags = kFdPickFolder;
  if (!runToolboxFileDialog(&rec) || rec.file[0] == 0) return 0;
  std::string path = rec.file;
  // A longer path is refused, not cut, because a cut path would name another folder.
  if (path.size() > 255) return 0;
  name[0] = static_cast<unsigned char>(path.size());
  memcpy(name + 1, path.data(), path.size());
  // The last character, the trailing slash, is dropped for the lookup: "/a/b/" becomes "/a/b",
  // while "/" stays whole. name is already filled by now, even if the lookup then fails.
  std::string folder = path.size() > 1 ? path.substr(0, path.size() - 1) : path;
  return PathToDirID(folder.c_str(), vol, dirID) == noErr ? 1 : 0;
}
