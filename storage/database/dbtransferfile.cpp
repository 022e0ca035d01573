/*
 * dbtransferfile.cpp: the transfer files of the DB folder (see dbtransferfile.h).
 */
#include "storage/database/dbtransferfile.h"

#include <string.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "storage/database/dbprefs.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileinfo.h"

// Builds a text in memory, writes it to a file and can wait until that file is gone.
// newTransferText has to come first, the append calls extend the text, and it stays allocated
// after writing until freeTransferText or the next newTransferText. gTransferLen is the length of
// the text, not the size of its handle. findDbFolder records the folder in the volume and
// directory globals, and the path helpers shorten paths below the database root.
Handle gTransferText = nullptr;
long gTransferLen = 0;
int16_t gTransferVol = 0;
int32_t gTransferDir = 0;

/* ------------------------------------------------------------------------------------------ */
/* The transfer text                                                                          */
/* ------------------------------------------------------------------------------------------ */

int newTransferText(void) {
  // Also sets the length back to 0, so the first append starts at the beginning of the new block.
  freeTransferText();
  gTransferText = NewHandle(kTransferTextStep);
  if (allocFailed(gTransferText)) {
    gTransferText = nullptr;
    return 0;
  }
  (*gTransferText)[0] = 0;
  return 1;
}

int appendTransferText(const char *text, long length) {
  if (!gTransferText || length < 0) return 0;
  if (length == 0) return 1;
  // The length moves on only after the text was placed, so a failed append leaves the earlier text
  // valid. With 10 bytes present, 5 more go to offset 10 and the length becomes 15.
  if (!putTextInHandle(text, length, gTransferText, gTransferLen)) return 0;
  gTransferLen += length;
  return 1;
}

// A nil text counts as empty, which succeeds as long as a transfer text exists.
int appendTransferTextC(const char *text) { return appendTransferText(text, text ? (long)strlen(text) : 0); }

void freeTransferText(void) {
  if (gTransferText) DisposeHandle(gTransferText);
  gTransferText = nullptr;
  gTransferLen = 0;
}

// Refuses a field holding a tab, a carriage return or a line feed: "red\tblue" gives 0, a nil
// field gives 1.
int transferFieldIsClean(const char *text) { return !text || !strpbrk(text, "\t\r\n"); }

/* ------------------------------------------------------------------------------------------ */
/* Files                                                                                      */
/* ------------------------------------------------------------------------------------------ */

/* Writes the text into the open file and cuts it there. */
static int dbWriteTextInto(short ref, void *) {
  // A copy, because writeDocFile takes the count by address and gTransferLen must keep its value.
  long nCount = gTransferLen;
  if (nCount > 0 && !writeDocFile(ref, &nCount, *gTransferText)) return 0;
  long nPos = 0;
  // If the position cannot be read, the text's length stands in for it.
  if (getDocFilePos(ref, &nPos) != noErr) nPos = gTransferLen;
  return setDocFileEnd(ref, nPos);
}

int writeDbTransferFile(int kind, ConstStringPtr name, short vol, long dirID) {
  if (!gTransferText) return 0;
  OSErr err = noErr;
  if (writeFileThroughTemp(name, vol, dirID, kind, kBufNone, dbWriteTextInto, nullptr, &err))
    return 1;
  // When the write fails with err still noErr, 0 is returned without a report.
  if (err != noErr) reportFileError(err, kFileOpWrite, name, vol, dirID);
  return 0;
}

/* This is the form the file layer's pathToVolDir already has; a folder that is not there is a
   failure here, so that no file goes to a default folder instead. */
int folderPathToSpec(StringPtr path, short *vol, long *dirID) {
  *vol = 0;
  *dirID = 0;
  if (!path || !path[0]) return 0;
  return pathToVolDir(path, vol, dirID) == noErr && *dirID != 0;
}

int findDbFolder(char *zHostPath, size_t nCap) {
  if (nCap) zHostPath[0] = 0;
  if (!gDbFolderPath[0]) return 0;
  Str255 path;
  // The path is copied because folderPathToSpec takes a writable string; the preference itself
  // stays as it is.
  memcpy(path, gDbFolderPath, (size_t)gDbFolderPath[0] + 1);
  short vol = 0;
  long dirID = 0;
  if (!folderPathToSpec(path, &vol, &dirID)) return 0;
  // Set only once the folder is found, so a failed lookup leaves the former values.
  gTransferVol = vol;
  gTransferDir = (int32_t)dirID;
  return DirIDToPath(vol, (int32_t)dirID, zHostPath, nCap) == noErr;
}

static void dbPollPause(void) {
  EventRecord event;
  // The empty event mask takes no events out of the queue; the call just gives up time for up to 6
  // ticks, a tenth of a second.
  WaitNextEvent(0, &event, 6, nullptr);
}

// The waiting loop calls its pause through this pointer, so another step can be put in its place.
// It must not be nil.
void (*gTransferPollStep)(void) = dbPollPause;

int waitForTransferFileGone(ConstStringPtr name, short vol, long dirID) {
  const uint32_t nStart = TickCount();
  while (fileExists(name, vol, dirID) == noErr) {
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ticks. A file already gone returns 1 without any pause.
    if (TickCount() - nStart >= (uint32_t)kTransferWaitTicks) return 0;
    gTransferPollStep();
  }
  return 1;
}

/* ------------------------------------------------------------------------------------------ */
/* Paths                                                                                      */
/* ------------------------------------------------------------------------------------------ */

int stripPrefix(StringPtr path, ConstStringPtr prefix, long prefixLength) {
  /* An empty DB root is no root: nothing is taken off, and the path counts as a full one. */
  if (prefixLength <= 0 || prefixLength > path[0] || prefixLength > prefix[0]) return 1;
  // The comparison is byte for byte, so case counts. A result of 1 means the path was left whole,
  // 0 that the prefix was taken off.
  if (memcmp(path + 1, prefix + 1, (size_t)prefixLength) != 0) return 1;
  long nRest = path[0] - prefixLength;
  // The two ranges can overlap, hence memmove. Taking "DB:" off "DB:Styles:A" moves 8 bytes and
  // sets the length from 11 to 8.
  memmove(path + 1, path + 1 + prefixLength, (size_t)nRest);
  path[0] = (unsigned char)nRest;
  return 0;
}

int stripDbRootFolder(StringPtr path) { return stripPrefix(path, gDbRootPath, gDbRootPath[0]); }
