/*
 * dbprefs.cpp: the database preferences (see dbprefs.h).
 */
#include "storage/database/dbprefs.h"

#include <string.h>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/winsvc/ossvc.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"

// Fills two global paths from a preferences file: readDbPreferences loads the whole file, then
// parseDbPreferences takes both paths in order, moving one shared offset.
Str255 gDbFolderPath = {0};
Str255 gDbRootPath = {0};
unsigned char gDbFolderSet = 0;

static const char kDbPrefsCorrupted[] = " File corrupted. Do set the DB Preferences.";

/* One length-prefixed path at *offset into dest; false when the bytes end before it does. */
static bool dbReadPrefsPath(const unsigned char *aBytes, long nBytes, long *offset, StringPtr dest) {
  if (*offset >= nBytes) return false;
  long nLength = aBytes[*offset];
  // Checked before dest is touched, so a short file leaves it unchanged: with 5 bytes from the
  // offset, length 4 fits and length 5 fails.
  if (*offset + 1 + nLength > nBytes) return false;
  dest[0] = (unsigned char)nLength;
  memcpy(dest + 1, aBytes + *offset + 1, (size_t)nLength);
  *offset += 1 + nLength;
  return true;
}

void parseDbPreferences(const unsigned char *aBytes, long nBytes) {
  long iOffset = 0;
  // A failed first path skips the second, whose start would be unknown.
  if (!dbReadPrefsPath(aBytes, nBytes, &iOffset, gDbFolderPath) ||
      !dbReadPrefsPath(aBytes, nBytes, &iOffset, gDbRootPath))
    internalMessageC(kDbPrefsCorrupted);
  // Taken from the global even after a failure, so a folder path read before a damaged root, or
  // kept from earlier, still counts.
  gDbFolderSet = gDbFolderPath[0] != 0;
}

void readDbPreferences(void) {
  Str255 name;
  GetIndString(name, kDbPrefsNameList, kDbPrefsNameEntry);
  int16_t vol = 0;
  int32_t dirID = 0;
  getAppDataFolder(&vol, &dirID);
  if (!name[0] || (vol == 0 && dirID == 0)) return;
  short ref = 0;
  // Raised around the open alone and lowered before any return.
  gQuietFileErrors++;
  int err = openDocFile(name, vol, dirID, &ref, kOpenRead, kBufNone);
  gQuietFileErrors--;
  if (err != 0) return;   /* no file: the paths stay as they are */
  long nBytes = 0;
  Ptr pBytes = readWholeDocFile(ref, &nBytes);
  closeDocFile(ref, vol);
  if (!pBytes) {
    internalMessageC(kDbPrefsCorrupted);
    return;
  }
  parseDbPreferences((const unsigned char *)pBytes, nBytes);
  DisposePtr(pBytes);
}
