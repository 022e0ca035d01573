/*
 * safesave.cpp: temporary files, and saving a document through one.
 *
 * Every file the programs replace or make by name is written as a temporary file beside it
 * that takes the name only once it is complete and on the disk (see docfiles.h). Temporary
 * files are made new and exclusive under unpredictable names, never through a link, and carry
 * the permissions of the file they become from the start, so that another user of a shared
 * folder can neither plant a name the writer then writes through nor read a private document
 * while it is written. A name that is a link is decided once, here: a link of this user's own
 * is followed and the file it names is written in its own folder, keeping that file's
 * permissions (the link stays a link); a link another user made is refused. Temporary files a
 * killed run left for the same file are removed by the next save of it.
 *
 * A document the program may not write (locked, as the host sees it) is refused before
 * anything is written, with the error its opening for writing gives; so is a file another
 * program has open for writing, and a document that was read while one had. Otherwise the writer
 * never writes the target itself. It writes the temporary file, which is closed and then,
 * with the folder entry that names it, flushed to the disk (fsync) before anything happens to
 * the target; only then do the contents change places:
 *   - with file exchange (gCanExchangeFiles), the temporary file's contents and the target's are
 *     exchanged, so the target keeps its name, folder, labels and permissions, and the old
 *     contents are deleted with the temporary name;
 *   - without it, the temporary file takes the target's type, creator and Finder flags and is
 *     renamed over the target in one step.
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

/* permErr when the host will not let this program write the target, as opening it to write
   would say; a rename would need only the folder's permission. */
OSErr checkTargetWritable(const FSSpec *pTarget) {
  CatInfo cat;
  OSErr err = FSpGetCatInfo(pTarget, &cat);
  if (err == noErr && (cat.attributes & kioFlAttribLockedMask)) err = permErr;
  return err;
}

}  // namespace

OSErr beginTempDocFile(ConstStringPtr name, short vol, long dirID, int kind, int bufMode,
                       TempDocFile *t, const FSSpec *modeOf) {
  *t = TempDocFile{};
  OSType creator = 0, type = 0;
  if (!docFileKindCodes(kind, &creator, &type)) return paramErr;
  FSSpec named;
  OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &named);
  if (err != noErr && err != fnfErr) return err;
  err = FSpResolveLink(&named, &t->target);
  if (err != noErr) return err;
  /* Another program working on the file would save over this one's file, or this one over
     its work: the file is its until it lets go. */
  err = FSpCheckNotOpenElsewhere(&t->target);
  if (err != noErr) return err;
  FSpRemoveStaleTemps(&t->target);
  int16_t ref = 0;
  err = FSpCreateTemp(&t->target, creator, type, &t->temp, &ref);
  if (err != noErr) return err;
  t->made = 1;
  t->ref = ref;
  /* The owner group and permissions the finished file is to have: the existing file's (or
     those of the file the caller names), so that the others of a shared folder's group can go
     on changing it; else a new file's. When the group cannot be kept (this user is not one of
     it), the group's bits would reach another group: the file then gets no more than a new
     file of this user would have. */
  uint16_t mode = NewFilePermissions();
  uint16_t existing = 0;
  const FSSpec *pModeOf = modeOf ? modeOf : &t->target;
  if (FSpGetPermissions(pModeOf, &existing, nullptr) == noErr)
    mode = SetFGroupOf(ref, pModeOf) == noErr ? existing : uint16_t(existing & mode);
  err = SetFPermissions(ref, mode);
  if (err != noErr) {
    endTempDocFile(t, vol);
    return err;
  }
  setupFileBuffers(ref, bufMode);
  return noErr;
}

OSErr closeTempDocFile(TempDocFile *t, short vol) {
  if (t->ref == 0) return noErr;
  const short ref = t->ref;
  t->ref = 0;
  return closeDocFile(ref, vol) ? OSErr(noErr) : OSErr(kCloseFailedErr);
}

OSErr placeTempDocFile(TempDocFile *t, Boolean exchange) {
  if (!t->made || t->ref != 0) return paramErr;
  /* Nothing of the new contents is saved until it is on the disk. */
  OSErr err = FSpFlushFile(&t->temp);
  if (err == noErr) err = FlushDir(t->temp.vRefNum, t->temp.parID);
  if (err != noErr) return err;
  if (exchange) return FSpExchangeFiles(&t->temp, &t->target);
  FInfo info;
  if (FSpGetFInfo(&t->target, &info) == noErr) {
    err = FSpSetFInfo(&t->temp, &info);
    if (err != noErr) return err;
  }
  err = FSpRenameReplacing(&t->temp, &t->target);
  if (err == noErr) t->made = 0;
  return err;
}

OSErr endTempDocFile(TempDocFile *t, short vol) {
  if (t->ref != 0) {
    FSClose(t->ref);
    t->ref = 0;
    (void)vol;
  }
  if (!t->made) return noErr;
  t->made = 0;
  OSErr err = FSpDelete(&t->temp);
  return err == fnfErr ? OSErr(noErr) : err;
}

int writeFileThroughTemp(ConstStringPtr name, short vol, long dirID, int kind, int bufMode,
                         int (*write)(short ref, void *ctx), void *ctx, OSErr *failure,
                         const FSSpec *modeOf) {
  *failure = noErr;
  TempDocFile t;
  OSErr err = beginTempDocFile(name, vol, dirID, kind, bufMode, &t, modeOf);
  if (err != noErr) {
    *failure = err;
    return 0;
  }
  int ok = write(t.ref, ctx);
  err = closeTempDocFile(&t, vol);
  if (err == kCloseFailedErr) ok = 0;  /* closeDocFile has said why */
  else if (ok && err == noErr) err = placeTempDocFile(&t, 0);
  if (ok && err != noErr) {
    *failure = err;
    ok = 0;
  }
  endTempDocFile(&t, vol);
  freeFileBuffers();
  return ok;
}

Boolean canExchangeFiles(void) {
  if (!gHasGestalt) return 0;
  long fs = 0, folders = 0;
  if (Gestalt(gestaltFSAttr, &fs) != noErr || !(fs & gestaltFSExchangeFiles)) return 0;
  return Gestalt(gestaltFindFolderAttr, &folders) == noErr && (folders & gestaltFindFolderPresent);
}

int saveThroughTempFile(ConstStringPtr name, short vol, long dirID, short *ref, Boolean keepOpen,
                        int bufMode, DocWriterProc writer) {
  OSErr err = noErr;     /* the first platform step that failed */
  int result = 0;        /* the writer's result */
  bool bShown = false;   /* the failure has been shown already */
  TempDocFile t;
  t.made = 0;
  t.ref = 0;

  FSSpec named;
  err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &named);
  if (err == noErr) {
    FSSpec real;
    err = FSpResolveLink(&named, &real);
    if (err == noErr) err = checkTargetWritable(&real);
  }
  /* A document read while another program had its file open to work on is not saved over
     that file, even once the other let go: it may have saved its own work meanwhile. */
  if (err == noErr && *ref != 0 && GetFWriteRefusal(*ref) == opWrErr) err = opWrErr;
  if (err == noErr) err = beginTempDocFile(name, vol, dirID, kTempFileKind, bufMode, &t);
  if (err == noErr) {
    result = writer(t.ref);
    err = closeTempDocFile(&t, vol);
    if (err == kCloseFailedErr) bShown = true;  /* closeDocFile has shown what failed */
  }
  if (result) {
    if (*ref != 0) {
      FSClose(*ref);
      *ref = 0;
    }
    if (err == noErr) err = placeTempDocFile(&t, gCanExchangeFiles);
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
  /* After the exchange the temporary name holds the old contents; after a failure, the
     unfinished new ones. Either way it goes. */
  OSErr delErr = endTempDocFile(&t, vol);
  if (delErr != noErr) {
    Str255 param;
    codeMessageText("DELETE Error: ", delErr, param);
    gLastFileErr = delErr;
    fileErrorMessage(kErrWriteFailed, param);
  }
  if (err != noErr) {
    result = 0;
    if (!bShown) reportFileError(err, kFileOpWrite, kNoName, vol, dirID);
  }
  freeFileBuffers();
  return result;
}
