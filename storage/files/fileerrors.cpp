/*
 * fileerrors.cpp: the file layer's error table and message helpers (see fileerrors.h).
 *
 * The table goes from the most specific codes to the generic ones; the generic code of a
 * failure is reported by what was being done (open, write, read, close, volume flush). The
 * parameters that name a file or folder are translated to the file character set and shown
 * in host form, quoted, after two spaces.
 */
#include "storage/files/fileerrors.h"

#include <stdio.h>
#include <string.h>

#include "platform/toolbox/pstrings.h"
#include "services/util/chartables.h"
#include "services/ui/alerts.h"
#include "services/util/ospaths.h"
#include "services/ui/strutils.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"

namespace {

/* "  (\"" text "\")", the text translated and in host form. */
void quotedParam(ConstStringPtr text, StringPtr out) {
  Str255 shown;
  copyPStr(text, shown);
  translateChars(shown[0], shown + 1, kToFileChars);
  macPathToWinPath(shown[0], shown + 1);
  const unsigned char aOpen[] = {4, ' ', ' ', '(', '"'};
  const unsigned char aClose[] = {2, '"', ')'};
  copyPStr(aOpen, out);
  appendPStr(out, shown);
  appendPStr(out, aClose);
}

}  // namespace

void codeMessageText(const char *text, long code, StringPtr out) {
  char aText[300];
  snprintf(aText, sizeof aText, "%s%ld", text, code);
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
    case wrPermErr:
    case fLckdErr: fileErrorMessage(kErrFileLocked, aEmpty); return;
    case permErr:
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
