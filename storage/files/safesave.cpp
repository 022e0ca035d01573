/*
 * safesave.cpp: saving a document through a temporary file.
 *
 * A document the program may not write (locked, as the host sees it) is refused before
 * anything is written, with the error its opening for writing gives. Otherwise the writer
 * never writes the target itself. It writes a fresh temporary file in the target's folder,
 * which is closed and then, with the folder entry that names it, flushed to the disk (fsync)
 * before anything happens to the target; only then do the contents change places:
 *   - with file exchange (gCanExchangeFiles), the temporary file's contents and the target's are
 *     exchanged, so the target keeps its name, folder, labels and permissions, and the old
 *     contents are deleted with the temporary name;
 *   - without it, the temporary file first takes the target's type, creator, Finder flags and
 *     permissions; the target is renamed aside, the temporary file renamed into its place and
 *     the old file deleted; a failed step renames back.
 * So a failed or interrupted writer leaves the old file as it was, and a shorter document
 * leaves no bytes of a longer old one behind. A failure is shown once: a close that failed
 * has shown its own message.
 *
 * The document's own open file (*ref) is closed before the contents change, and reopened
 * afterwards when the caller keeps it open. This file leaves the format writers to storage/.
 */
#include <stdio.h>

#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sysenv.h"
#include "platform/toolbox/tbtime.h"
#include "services/util/environment.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileinfo.h"

namespace {

const unsigned char kNoName[] = {0};

/* Gives the temporary file what the target's name carries besides its contents: type,
   creator, Finder flags, then the permissions (last, as they may forbid writing the rest). */
OSErr takeTargetLabels(const FSSpec *pTarget, const FSSpec *pTemp) {
  FInfo info;
  OSErr err = FSpGetFInfo(pTarget, &info);
  if (err == noErr) err = FSpSetFInfo(pTemp, &info);
  if (err == noErr) err = FSpCopyPermissions(pTarget, pTemp);
  return err;
}

/* permErr when the host will not let this program write the target, as opening it to write
   would say; a rename would need only the folder's permission. */
OSErr checkTargetWritable(const FSSpec *pTarget) {
  CatInfo cat;
  OSErr err = FSpGetCatInfo(pTarget, &cat);
  if (err == noErr && (cat.attributes & kioFlAttribLockedMask)) err = permErr;
  return err;
}

/* Puts the temporary file's contents under the target's name by renames: the target aside,
   the temporary file into its place, then the old contents deleted. When the second rename
   fails the first is undone, so the target keeps its old contents. */
OSErr renameIntoPlace(const FSSpec *pTemp, const FSSpec *pTarget) {
  Str255 aside;
  makeTempFileName(aside);
  FSSpec asideSpec;
  OSErr err = FSMakeFSSpec(pTarget->vRefNum, pTarget->parID, aside, &asideSpec);
  if (err != fnfErr) return err == noErr ? OSErr(dupFNErr) : err;
  err = FSpRename(pTarget, aside);
  if (err != noErr) return err;
  err = FSpRename(pTemp, pTarget->name);
  if (err != noErr) {
    FSpRename(&asideSpec, pTarget->name);
    return err;
  }
  FSpDelete(&asideSpec);  /* the save has succeeded; a leftover here loses nothing */
  return noErr;
}

}  // namespace

OSErr putFileInPlace(const FSSpec *pTemp, const FSSpec *pTarget) {
  FSSpec existing;
  OSErr err = FSMakeFSSpec(pTarget->vRefNum, pTarget->parID, pTarget->name, &existing);
  if (err == fnfErr) return FSpRename(pTemp, pTarget->name);
  if (err != noErr) return err;
  return renameIntoPlace(pTemp, pTarget);
}

Boolean canExchangeFiles(void) {
  if (!gHasGestalt) return 0;
  long fs = 0, folders = 0;
  if (Gestalt(gestaltFSAttr, &fs) != noErr || !(fs & gestaltFSExchangeFiles)) return 0;
  return Gestalt(gestaltFindFolderAttr, &folders) == noErr && (folders & gestaltFindFolderPresent);
}

void makeTempFileName(StringPtr out) {
  uint32_t secs = 0;
  GetDateTime(&secs);
  char aName[40];
  snprintf(aName, sizeof aName, "%lld.tmp",
           static_cast<long long>(secs) + static_cast<long long>(gTempFileCounter));
  gTempFileCounter++;
  CopyCStringToPascal(aName, out);
}

int saveThroughTempFile(ConstStringPtr name, short vol, long dirID, short *ref, Boolean keepOpen,
                        int bufMode, DocWriterProc writer) {
  OSErr err = noErr;     /* the first platform step that failed */
  int result = 0;        /* the writer's result */
  bool bShown = false;   /* the failure has been shown already */
  FSSpec target, temp;
  bool bTempMade = false;
  short tempRef = 0;

  err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &target);
  if (err == noErr) err = checkTargetWritable(&target);
  if (err == noErr) {
    Str255 tempName;
    makeTempFileName(tempName);
    err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), tempName, &temp);
    if (err == fnfErr) err = noErr;             /* the expected answer: no such file yet */
    else if (err == noErr) err = dupFNErr;      /* never write over a file that is not ours */
  }
  if (err == noErr) {
    const OSType kTrash = FOUR_CC('t', 'r', 's', 'h');
    err = FSpCreate(&temp, kTrash, kTrash, smSystemScript);
    bTempMade = err == noErr;
  }
  if (err == noErr) {
    int16_t r = 0;
    err = FSpOpenDF(&temp, fsRdWrPerm, &r);
    tempRef = r;
  }
  if (err == noErr) {
    setupFileBuffers(tempRef, bufMode);
    result = writer(tempRef);
    if (!closeDocFile(tempRef, vol)) {
      err = kCloseFailedErr;
      bShown = true;  /* closeDocFile has shown what failed */
    }
    tempRef = 0;
  }
  if (result) {
    if (*ref != 0) {
      FSClose(*ref);
      *ref = 0;
    }
    if (err == noErr && !gCanExchangeFiles) err = takeTargetLabels(&target, &temp);
    /* Nothing of the new contents is saved until it is on the disk. */
    if (err == noErr) err = FSpFlushFile(&temp);
    if (err == noErr) err = FlushDir(temp.vRefNum, temp.parID);
    if (err == noErr) {
      err = gCanExchangeFiles ? FSpExchangeFiles(&temp, &target) : renameIntoPlace(&temp, &target);
    }
    if (keepOpen) {
      short reopened = 0;
      int opened = openDocFile(name, vol, dirID, &reopened, kOpenReadWrite, bufMode);
      if (opened == (gQuietFileErrors ? int(noErr) : 1)) {
        *ref = reopened;
      } else if (err == noErr) {
        /* Saved, but the document has lost its file: the caller must not go on with it.
           openDocFile has shown why (or kept quiet, as asked). */
        result = 0;
      }
    }
  }
  if (bTempMade) {
    /* After the exchange the temporary name holds the old contents; after a failure, the
       unfinished new ones. Either way it goes. */
    OSErr delErr = FSpDelete(&temp);
    if (delErr != noErr && delErr != fnfErr) {
      Str255 param;
      codeMessageText("DELETE Error: ", delErr, param);
      gLastFileErr = delErr;
      fileErrorMessage(kErrWriteFailed, param);
    }
  }
  if (err != noErr) {
    result = 0;
    if (!bShown) reportFileError(err, kFileOpWrite, kNoName, vol, dirID);
  }
  freeFileBuffers();
  return result;
}
