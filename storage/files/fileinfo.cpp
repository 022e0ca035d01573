/*
 * fileinfo.cpp: FileInfo records, colon-form paths and finding pattern files again.
 *
 * Folder paths are kept in colon form (services/util/ospaths.h) and turned into host paths only at
 * the calls of the file manager. Directory ids are the file manager's stable ids, so two
 * spellings of one folder resolve to one id; equalFileInfo relies on that.
 *
 * This file leaves opening and writing files to docfiles.cpp and name tests to filenames.cpp.
 */
#include "storage/files/fileinfo.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "patmodel/current.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/util/chartables.h"
#include "services/prefs/displayflags.h"
#include "services/util/ospaths.h"
#include "services/util/progtext.h"
#include "services/util/pstrconcat.h"
#include "services/ui/strutils.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileerrors.h"
#include "storage/files/filenames.h"

int32_t gAppVolume = 0;
int32_t gAppDirID = 0;
uint8_t gCanExchangeFiles = 0;
Str255 gAppFolderPath = {0};

namespace {

/* The record at the start of the current garment, nil without one. */
FileInfo *curGarmentInfo(void) {
  return gCurGarment && *gCurGarment ? reinterpret_cast<FileInfo *>(*gCurGarment) : nullptr;
}

/* Case-insensitive comparison of n bytes (ASCII letters only, like the name tests). */
bool sameNoCase(const unsigned char *a, const unsigned char *b, int n) {
  for (int i = 0; i < n; i++) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

/* ---- Strings ---- */

void appendPStr(StringPtr a, ConstStringPtr b) { concatPStrMax(a, b, a); }

void lastPathComponent(ConstStringPtr src, StringPtr dst) {
  int iStart = 1;
  for (int i = 1; i <= src[0]; i++) {
    if (src[i] == ':') iStart = i + 1;
  }
  int n = src[0] - iStart + 1;
  memmove(dst + 1, src + iStart, static_cast<size_t>(n));
  dst[0] = static_cast<unsigned char>(n);
}

Boolean hasPathPrefix(ConstStringPtr path, ConstStringPtr prefix) {
  return path[0] >= prefix[0] && memcmp(path + 1, prefix + 1, prefix[0]) == 0;
}

/* ---- The platform's folders ---- */

void pathFromDirID(long dirID, short vol, StringPtr out) {
  char aPath[1024];
  out[0] = 0;
  if (DirIDToPath(vol, static_cast<int32_t>(dirID), aPath, sizeof aPath) != noErr) return;
  if (strlen(aPath) > 254) return;  /* leaves room for the closing ':' */
  CopyCStringToPascal(aPath, out);
  winPathToMacPath(out[0], out + 1);
  if (out[0] == 1 && out[1] == '/') return;  /* the root is its own closing separator */
  out[++out[0]] = ':';
}

OSErr pathToVolDir(StringPtr path, short *volOut, long *dirIDOut) {
  char aPath[1024];
  int16_t vol = 0;
  int32_t dirID = 0;
  macPathToWinPath(path[0], path + 1);
  CopyPascalStringToC(path, aPath);
  OSErr err = PathToDirID(aPath, &vol, &dirID);
  *volOut = vol;
  *dirIDOut = dirID;
  return err;
}

void dirIDFromWDRefNum(long wd, long *dirIDOut, short *volOut) {
  /* The file manager knows one working directory: the default one, named by the default
     volume or by 0. */
  int16_t vol = 0;
  int32_t dirID = 0;
  if (GetDefaultVolDir(&vol, &dirID) != noErr || (wd != 0 && wd != vol)) {
    fileInternalMessage("dirIDFromWDRefNum: file error", 0);
    return;
  }
  *dirIDOut = dirID;
  *volOut = vol;
}

void initFileGlobals(void) {
  int16_t vol = 0;
  int32_t dirID = 0;
  GetDefaultVolDir(&vol, &dirID);
  gAppVolume = vol;
  gAppDirID = dirID;
  pathFromDirID(gAppDirID, (short)gAppVolume, gAppFolderPath);
  gCanExchangeFiles = canExchangeFiles();
}

/* ---- Filling and comparing records ---- */

int setFileInfo(FileInfo *info, ConstStringPtr name, long volOrWD, long dirID) {
  info->locFlags = 0;
  if (volOrWD == 0) {
    setFileInfoName(info, name);
    return 1;
  }
  if (dirID == 0) {
    long wdDir = 0;
    short wdVol = 0;
    dirIDFromWDRefNum(volOrWD, &wdDir, &wdVol);
    info->dirID = static_cast<int32_t>(wdDir);
    info->vRefNum = wdVol;
  } else {
    info->vRefNum = static_cast<int32_t>(volOrWD);
    info->dirID = static_cast<int32_t>(dirID);
  }
  copyPStr(name, info->name);
  if (name[0] > 0 && name[1] == ':') {
    lastPathComponent(name, info->name);
    copyPStr(name, info->folderPath);
    const FileInfo *pGar = curGarmentInfo();
    if (pGar && info->dirID == pGar->dirID) info->locFlags |= kGarmentRelative;
    else if (info->dirID == gAppDirID) info->locFlags |= kAppRelative;
    else fileInternalMessage("setFileInfo: Unexpected case ", info->dirID);
    return 1;
  }
  pathFromDirID(info->dirID, static_cast<short>(info->vRefNum), info->folderPath);
  return 0;
}

void setFileInfoFolderFlags(FileInfo *info, ConstStringPtr name, long vol, long dirID) {
  if (setFileInfo(info, name, vol, dirID) != 0) return;
  FileInfo *pGar = curGarmentInfo();
  if (!pGar || pGar == info) return;
  if (hasPathPrefix(info->folderPath, pGar->folderPath)) {
    info->locFlags |= kGarmentRelative;
    info->dirID = pGar->dirID;
  } else if (hasPathPrefix(info->folderPath, gAppFolderPath)) {
    info->locFlags |= kAppRelative;
    info->dirID = gAppDirID;
  }
}

Boolean equalFileInfo(FileInfo a, FileInfo b) {
  int nA = a.name[0], nB = b.name[0];
  if (nA != nB) return 0;
  int nExt = nA < 4 ? 0 : 4;  /* the extension is compared without regard to case */
  if (!sameNoCase(a.name + 1 + nA - nExt, b.name + 1 + nB - nExt, nExt)) return 0;
  if (memcmp(a.name + 1, b.name + 1, static_cast<size_t>(nA - nExt)) != 0) return 0;
  if (memcmp(a.folderPath, b.folderPath, a.folderPath[0] + 1u) == 0) return 1;
  /* Two spellings of one folder (a link, a doubled separator) are still one folder: compare
     the folders the file manager resolves them to, so the same file is not opened twice. */
  if (a.folderPath[0] == 0 || b.folderPath[0] == 0 || a.folderPath[1] == ':' ||
      b.folderPath[1] == ':')
    return 0;
  short volA = 0, volB = 0;
  long dirA = 0, dirB = 0;
  if (pathToVolDir(a.folderPath, &volA, &dirA) != noErr) return 0;
  if (pathToVolDir(b.folderPath, &volB, &dirB) != noErr) return 0;
  return volA == volB && dirA == dirB;
}

/* The file's own identity on its disk (device and inode); 0 when it cannot be found. */
static int fileIdentity(FileInfo info, struct stat *st) {
  Str255 name;
  short vol = 0;
  long dir = 0;
  resolveFileInfoDir(info, name, &vol, &dir);
  FSSpec spec;
  if (FSMakeFSSpec(vol, static_cast<int32_t>(dir), name, &spec) != noErr) return 0;
  char path[4096];
  if (FSpGetPath(&spec, path, sizeof path) != noErr) return 0;
  return stat(path, st) == 0;
}

Boolean sameFileOnDisk(FileInfo a, FileInfo b) {
  if (equalFileInfo(a, b)) return 1;
  struct stat stA, stB;
  if (!fileIdentity(a, &stA) || !fileIdentity(b, &stB)) return 0;
  return stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

Boolean docHasNoFile(PatDoc **doc) {
  return reinterpret_cast<const FileInfo *>(*doc)->dirID == 0;
}

Boolean isGarmentRelative(const FileInfo *info) { return (info->locFlags & kGarmentRelative) != 0; }
Boolean isAppRelative(const FileInfo *info) { return (info->locFlags & kAppRelative) != 0; }

/* ---- Names and paths of a record ---- */

void getFileInfoName(FileInfo info, StringPtr out) { copyPStr(info.name, out); }

void getFileInfoPathName(FileInfo info, StringPtr out) {
  copyPStr(info.folderPath, out);
  appendPStr(out, info.name);
}

void getFileInfoFolderPath(FileInfo info, StringPtr out) {
  const FileInfo *pGar = curGarmentInfo();
  ConstStringPtr pBase = nullptr;
  if ((info.locFlags & kGarmentRelative) && pGar) pBase = pGar->folderPath;
  else if (info.locFlags & kAppRelative) pBase = gAppFolderPath;
  /* A record made by setFileInfoFolderFlags keeps its whole folder path beside the flag;
     only a relative name (":sub:name") is completed from the base folder. */
  bool bRelativeName = info.folderPath[0] > 0 && info.folderPath[1] == ':';
  if (!pBase || !bRelativeName) {
    copyPStr(info.folderPath, out);
    return;
  }
  copyPStr(pBase, out);
  if (out[0] > 0 && out[out[0]] == ':') out[0]--;
  appendPStr(out, info.folderPath);
  int nCut = info.name[0] + 1;
  out[0] = static_cast<unsigned char>(out[0] > nCut ? out[0] - nCut : 0);
}

void docWindowTitle(FileInfo info, StringPtr out) {
  if (!gShowPathInTitles && (info.locFlags & (kGarmentRelative | kAppRelative))) {
    if (info.locFlags & kGarmentRelative) {
      copyPStr(info.name, out);
    } else {
      out[0] = 1;
      out[1] = '<';
      appendPStr(out, info.name);
      const unsigned char aClose[] = {1, '>'};
      appendPStr(out, aClose);
    }
  } else {
    Str255 full;
    getFileInfoPathName(info, full);
    /* Keep the root and first folder, then "...", then the last folder and the name. */
    int iSecondLast = 0, nColons = 0, iFirst = 0;
    for (int i = full[0]; i >= 1; i--) {
      if (full[i] != ':') continue;
      if (++nColons == 2) iSecondLast = i;
    }
    for (int i = 1; i <= full[0]; i++) {
      if (full[i] == ':') {
        iFirst = i;
        if (i < full[0] && full[i + 1] == ':') iFirst = i + 1;  /* two leading ':' are kept */
        break;
      }
    }
    if (nColons < 2 || iFirst >= iSecondLast) {
      copyPStr(full, out);
    } else {
      memcpy(out + 1, full + 1, static_cast<size_t>(iFirst));
      out[0] = static_cast<unsigned char>(iFirst);
      const unsigned char aDots[] = {3, '.', '.', '.'};
      appendPStr(out, aDots);
      Str255 rest;
      rest[0] = static_cast<unsigned char>(full[0] - iSecondLast + 1);
      memcpy(rest + 1, full + iSecondLast, rest[0]);
      appendPStr(out, rest);
    }
  }
  if (info.dirID != 0) fileNameToTitle(out, out);
  macPathToWinPath(out[0], out + 1);
}

char *curDocWinPath(void) {
  if (!gCurPatDoc || !*gCurPatDoc) return nullptr;
  const FileInfo *pInfo = reinterpret_cast<const FileInfo *>(*gCurPatDoc);
  Str255 path;
  getFileInfoPathName(*pInfo, path);
  macPathToWinPath(path[0], path + 1);
  char *p = NewPtr(path[0] + 1);
  if (p) CopyPascalStringToC(path, p);
  return p;
}

/* ---- Finding files again ---- */

void resolveFileInfoDir(FileInfo info, StringPtr nameOut, short *volOut, long *dirIDOut) {
  copyPStr(info.name, nameOut);
  Str255 folder;
  getFileInfoFolderPath(info, folder);
  pathToVolDir(folder, volOut, dirIDOut);
  macPathToWinPath(nameOut[0], nameOut + 1);
}

long checkPatFile(ConstStringPtr name, short vol, long dirID) {
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &spec);
  FInfo finfo;
  if (err == noErr) err = FSpGetFInfo(&spec, &finfo);
  switch (err) {
    case noErr: return isPatFileName(&finfo, name) ? 0 : 19;
    case fnfErr: return 11;
    case nsvErr: return 12;
    case dirNFErr: return 13;
    default: return err;
  }
}

long locatePatFile(ConstStringPtr name, short vol, long dirID, Boolean search, long *dirIDOut) {
  (void)search;  /* no caller asks for a search of subfolders */
  *dirIDOut = dirID;
  return checkPatFile(name, vol, dirID);
}

OSErr resolveFileInfoFolder(FileInfo *info, StringPtr nameOut, short *volOut, long *dirIDOut,
                            short vol, long dirID, Boolean *moved) {
  Boolean bMoved = 0;
  long foundDir = dirID;
  short foundVol = vol;
  copyPStr(info->name, nameOut);
  long code = locatePatFile(info->name, vol, dirID, 0, &foundDir);
  if (code == 0) {
    short ownVol = 0;
    long ownDir = 0;
    Str255 ownName;
    resolveFileInfoDir(*info, ownName, &ownVol, &ownDir);
    bMoved = ownDir != dirID || ownVol != vol;
  } else {
    resolveFileInfoDir(*info, nameOut, &foundVol, &foundDir);
    code = locatePatFile(info->name, foundVol, foundDir, 0, &foundDir);
  }
  if (code != 0) return static_cast<OSErr>(code);
  if (bMoved) {
    setFileInfoFolderFlags(info, info->name, foundVol, foundDir);
    *moved = 1;
  }
  *volOut = foundVol;
  *dirIDOut = foundDir;
  info->locFlags |= kLocResolved;
  pathFromDirID(foundDir, foundVol, info->folderPath);
  return noErr;
}
