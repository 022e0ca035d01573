/*
 * fileerrors.cpp: the file layer's error table and message helpers (see fileerrors.h).
 *
 * The table goes from the most specific codes to the generic ones; the generic code of a
 * failure is reported by what was being done (open, write, read, close, volume flush). The
 * parameters that name a file or folder are shown as window titles show file names, in host
 * form, quoted, after two spaces.
 */
#include "storage/files/fileerrors.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "services/util/ospaths.h"
#include "services/util/progtext.h"
#include "services/ui/strutils.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"

namespace {

/* "  (\"" text "\")", the name as the program shows file names (UTF-8 from the file system
   in the program's set) and in host form. */
void quotedParam(ConstStringPtr text, StringPtr out) {
  Str255 shown;
  fileNameToTitle(text, shown);
  macPathToWinPath(shown[0], shown + 1);
  const unsigned char aOpen[] = {4, ' ', ' ', '(', '"'};
  const unsigned char aClose[] = {2, '"', ')'};
  copyPStr(aOpen, out);
  appendPStr(out, shown);
  appendPStr(out, aClose);
}

}  // namespace

const char *fileErrorReason(long code) {
  struct Reason {
    long code;
    const char *zText;
  };
  static const Reason kaReason[] = {
      {dirFulErr, "the folder is full"},
      {dskFulErr, "the disk is full"},
      {nsvErr, "the volume is not there"},
      {ioErr, "the disk could not be read or written"},
      {bdNamErr, "the name cannot be used"},
      {fnOpnErr, "the file is not open"},
      {eofErr, "the file ends too soon: it is empty or cut short"},
      {tmfoErr, "too many files are open"},
      {fnfErr, "the file is not there"},
      {wPrErr, "the volume is write-protected"},
      {fLckdErr, "the file is locked"},
      {vLckdErr, "the volume is locked"},
      {fBsyErr, "the file is busy"},
      {dupFNErr, "a file of that name is there already"},
      {opWrErr, "the file is open for writing elsewhere"},
      {permErr, "permission was refused"},
      {wrPermErr, "the file or its folder is write-protected"},
      {memFullErr, "there is not enough memory"},
      {dirNFErr, "the folder is not there"},
  };
  for (const Reason &r : kaReason)
    if (r.code == code) return r.zText;
  return nullptr;
}

void codeMessageText(const char *text, long code, StringPtr out) {
  char aText[300];
  const char *zReason = fileErrorReason(code);
  if (zReason) {
    /* The plain reason leads, as a sentence; what was being done and the code follow in
       brackets, for a report ("Create File Error: " becomes "Create File Error -61"). */
    size_t n = strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == ':')) n--;
    snprintf(aText, sizeof aText, "%c%s (%.*s %ld).", toupper((unsigned char)zReason[0]), zReason + 1,
             (int)n, text, code);
  } else {
    snprintf(aText, sizeof aText, "%s%ld", text, code);
  }
  CopyCStringToPascal(aText, out);
}

void fileErrorMessage(short n, ConstStringPtr param) {
  if (gQuietAlerts) return;
  errorMessage(n, param);
}

void fileInternalMessage(const char *text, long code) {
  if (gQuietAlerts) return;
  Str255 msg;
  if (code != 0) codeMessageText(text, code, msg);
  else CopyCStringToPascal(text, msg);
  internalMessage(msg);
}

namespace {

/* Whether the host refuses this user new files in the folder (dirID 0: no folder known). */
bool folderLocked(short vol, long dirID) {
  char path[1024];
  FSSpec folder;
  CatInfo cat;
  return dirID != 0 && DirIDToPath(vol, static_cast<int32_t>(dirID), path, sizeof path) == noErr &&
         PathToFSSpec(path, &folder) == noErr && FSpGetCatInfo(&folder, &cat) == noErr &&
         (cat.attributes & kioFlAttribDirMask) && (cat.attributes & kioFlAttribLockedMask);
}

}  // namespace

void reportFileError(long code, int op, ConstStringPtr name, short vol, long dirID) {
  gLastFileErr = code;
  Str255 param;
  const unsigned char aEmpty[] = {0};
  switch (code) {
    case dirNFErr: {
      Str255 folder;
      pathFromDirID(dirID, vol, folder);
      quotedParam(folder, param);
      fileErrorMessage(kErrFolderNotFound, param);
      return;
    }
    /* The host refused access: a file that could not be written is shown as locked, one
       that could not be opened as unreadable; neither is in use elsewhere. A save writes a
       new file beside its target, so a folder this user may not make files in refuses it
       even where the file itself could be changed: that is told as the folder's refusal. */
    case wrPermErr:
    case fLckdErr:
      fileErrorMessage(folderLocked(vol, dirID) ? kErrNoFolderWrite : kErrFileLocked, aEmpty);
      return;
    case permErr:
      if (op == kFileOpWrite) {
        fileErrorMessage(folderLocked(vol, dirID) ? kErrNoFolderWrite : kErrFileLocked, aEmpty);
      } else {
        quotedParam(name ? name : aEmpty, param);
        fileErrorMessage(kErrNoReadAccess, param);
      }
      return;
    case opWrErr: fileErrorMessage(kErrFileBusy, aEmpty); return;
    case wPrErr: fileErrorMessage(kErrWriteProtected, aEmpty); return;
    case fnfErr:
      quotedParam(name ? name : aEmpty, param);
      fileErrorMessage(kErrFileNotFound, param);
      return;
    case nsvErr: fileErrorMessage(kErrNoSuchVolume, aEmpty); return;
    case dskFulErr: fileErrorMessage(kErrDiskFull, aEmpty); return;
    default: break;
  }
  switch (op) {
    case kFileOpOpen: fileInternalMessage("Open File Error: ", code); break;
    case kFileOpWrite:
      codeMessageText("Write Error: ", code, param);
      fileErrorMessage(kErrWriteFailed, param);
      break;
    case kFileOpRead:
      codeMessageText("Read Error: ", code, param);
      fileErrorMessage(kErrReadFailed, param);
      break;
    case kFileOpClose: fileInternalMessage("Close File Error: ", code); break;
    case kFileOpFlushVol: fileInternalMessage("Flush Volume Error: ", code); break;
    default: break;  /* kFileOpSilent */
  }
}
