/*
 * plotfile.cpp: naming, opening, writing and closing plot files (see plotfile.h).
 *
 * One plot file is open at a time. While it is open, gPending knows the temporary file the
 * driver writes and the name it will take; a write that fails marks it, and closePlotFile then
 * deletes it instead of putting it in place.
 */
#include "output/plot/plotfile.h"

#include <cstdio>
#include <cstring>

#include "output/plot/strokefont.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/plotconfig.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/strutils.h"
#include "services/util/chartables.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileinfo.h"
#include "storage/files/filenames.h"

Str255 gPlotFileName = {0};
uint8_t gUseNamedPlotFile = 0;
int32_t gPlotFileNumber = 0;
uint8_t gPageFileFollows = 0;
uint8_t gReplotPass = 0;
LastPlotFile gLastPlotFile = {{0}, 0, 0};

namespace {

/* String list 1000: a name that cannot be a file name. */
constexpr short kErrBadFileName = 36;
/* The resource that replaces characters 128 to 255 in plotted texts. */
const ResType kHighCharMapType = FOUR_CC('M', 'A', 'P', 'C');
constexpr short kHighCharMapId = 131;

/* The plot file being written. */
struct PendingPlotFile {
  short ref;          /* 0 when none is open */
  short vol;
  long dirID;
  TempDocFile file;   /* what the driver writes, and what it becomes */
  Str255 name;        /* the name it takes */
  bool failed;        /* a write failed: the file is not kept */
};
PendingPlotFile gPending = {};

bool plainFileName(ConstStringPtr name) {
  if (name[0] == 0 || !isValidFileName(name)) return false;
  /* "." and ".." name folders, not files */
  return !(name[1] == '.' && (name[0] == 1 || (name[0] == 2 && name[2] == '.')));
}

/* Creates a temporary file in (vol, dirID) for name and opens it to write. */
int createPending(ConstStringPtr name, short vol, long dirID, short *ref) {
  if (!plainFileName(name)) {
    errorMessage(kErrBadFileName, name);
    return 0;
  }
  if (gPending.ref) discardPlotFile(gPending.ref);
  TempDocFile file;
  OSErr err = beginTempDocFile(name, vol, dirID, kTextFileKind, kBufWrite, &file);
  if (err != noErr) {
    reportFileError(err, kFileOpWrite, name, vol, dirID);
    return 0;
  }
  const short r = file.ref;
  gPending.ref = r;
  gPending.vol = vol;
  gPending.dirID = dirID;
  gPending.file = file;
  copyPStr(name, gPending.name);
  gPending.failed = false;
  *ref = r;
  return 1;
}

int noteWrite(int ok, short ref) {
  if (!ok && ref == gPending.ref) gPending.failed = true;
  return ok;
}

void clearPending(void) {
  gPending.ref = 0;
  gPending.failed = false;
}

}  // namespace

void currentPlotFileName(StringPtr name) {
  name[0] = 0;
  if (gCurPatDoc) getFileInfoName((*gCurPatDoc)->fileInfo, name);
  char suffix[256];
  CopyPascalStringToC(gPlotFileSuffix, suffix);
  makePlotFileName(name, suffix);
}

namespace {

/* The folder of a named plot file: the device's own folder, or, for a device that names none
   (the factory device), the folder of the document being plotted, else the working folder. */
void namedPlotFolder(StringPtr folder) {
  copyPStr(gPlotOutFolder, folder);
  if (folder[0] > 0) return;
  if (gCurPatDoc && !docHasNoFile(gCurPatDoc)) {
    getFileInfoFolderPath((*gCurPatDoc)->fileInfo, folder);
    if (folder[0] > 0) return;
  }
  short vol = 0;
  long dirID = 0;
  dirIDFromWDRefNum(0, &dirID, &vol);
  pathFromDirID(dirID, vol, folder);
}

}  // namespace

int openPlotFile(StringPtr name, short *ref, short *vol, long *dirID, Boolean allowNamed,
                 short prompt) {
  if (gCurPatDoc && docHasNoFile(gCurPatDoc)) translateChars(name[0], name + 1, 1);
  if (gReplotPass) {
    /* The repeat goes into the same file without asking. */
    if (!createPending(gLastPlotFile.name, gLastPlotFile.vol, gLastPlotFile.dirID, ref))
      return 0;
    copyPStr(gLastPlotFile.name, name);
    *vol = gLastPlotFile.vol;
    *dirID = gLastPlotFile.dirID;
    return 1;
  }
  if (gPageFileFollows) {
    /* Further pages: "2-SHIRT.PLT" beside the first file, which stays the last plot file. */
    gPlotFileNumber++;
    char head[16];
    int n = std::snprintf(head, sizeof head, "%ld-", (long)gPlotFileNumber);
    Str255 pageName;
    int len = n + gLastPlotFile.name[0] > 255 ? 255 - n : gLastPlotFile.name[0];
    pageName[0] = (unsigned char)(n + len);
    std::memcpy(pageName + 1, head, (size_t)n);
    std::memcpy(pageName + 1 + n, gLastPlotFile.name + 1, (size_t)len);
    if (!createPending(pageName, gLastPlotFile.vol, gLastPlotFile.dirID, ref)) return 0;
    copyPStr(pageName, name);
    *vol = gLastPlotFile.vol;
    *dirID = gLastPlotFile.dirID;
    return 1;
  }
  short v = 0;
  long d = 0;
  if (allowNamed && gUseNamedPlotFile) {
    if (!plainFileName(gPlotFileName)) {
      errorMessage(kErrBadFileName, gPlotFileName);
      return 0;
    }
    Str255 folder;
    namedPlotFolder(folder);
    if (!canCreateInFolder(gPlotFileName, folder, &v, &d)) return 0;
    copyPStr(gPlotFileName, name);
  } else if (!askSaveFileName(prompt, name, &v, &d)) {
    return 0;
  }
  if (!createPending(name, v, d, ref)) return 0;
  loadHighCharMap();
  copyPStr(name, gLastPlotFile.name);
  gLastPlotFile.vol = v;
  gLastPlotFile.dirID = d;
  *vol = v;
  *dirID = d;
  return 1;
}

void loadHighCharMap(void) {
  Handle h = GetResource(kHighCharMapType, kHighCharMapId);
  if (!h) return;
  if (GetHandleSize(h) >= (Size)sizeof gHighCharMap)
    std::memcpy(gHighCharMap, *h, sizeof gHighCharMap);
  ReleaseResource(h);
}

int closePlotFile(short ref, short vol) {
  if (ref == 0) return 0;
  if (ref != gPending.ref) return closeDocFile(ref, vol);
  PendingPlotFile p = gPending;
  clearPending();
  OSErr err = closeTempDocFile(&p.file, vol);
  const bool ok = err == noErr && !p.failed;
  if (ok) {
    /* The new contents reach the disk before they take the name. */
    err = placeTempDocFile(&p.file, 0);
    if (err == noErr) return 1;
    reportFileError(err, kFileOpWrite, p.name, p.vol, p.dirID);
  }
  endTempDocFile(&p.file, p.vol);
  return 0;
}

void discardPlotFile(short ref) {
  if (ref == 0) return;
  if (ref != gPending.ref) {
    closeDocFile(ref, 0);
    return;
  }
  PendingPlotFile p = gPending;
  clearPending();
  closeTempDocFile(&p.file, p.vol);
  endTempDocFile(&p.file, p.vol);
}

int writePlotBytes(const void *data, long count, short ref) {
  if (count <= 0) return 1;
  long n = count;
  return noteWrite(writeDocFile(ref, &n, data) == 1 && n == count, ref);
}

int writePlotCStr(const char *text, short ref) {
  if (!text) return 1;
  return writePlotBytes(text, (long)std::strlen(text), ref);
}

int writePlotPStr(ConstStringPtr text, short ref) { return writePlotBytes(text + 1, text[0], ref); }

int writePlotChar(uint8_t c, short ref) { return writePlotBytes(&c, 1, ref); }

long plotFilePos(short ref) {
  long pos = 0;
  return getDocFilePos(ref, &pos) == noErr ? pos : -1;
}

int endPlotFileHere(short ref) {
  long pos = plotFilePos(ref);
  /* Cutting flushes the waiting bytes first: a failure there is a failed write. */
  return noteWrite(pos >= 0 && setDocFileEnd(ref, pos) == 1, ref);
}
