/*
 * sizesets.cpp: the stored size sets, their file and the two confirmation dialogs.
 */
#include "shell/prefsfile/sizesets.h"

#include <ctype.h>
#include <string.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "shell/prefsfile/prefsstore.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"

// Reads, writes and edits a name-ordered linked list of size sets. Reading looks for the file
// under its current and then its older name, builds the list record by record and drops all of it
// if one set is bad; a list found under the older name is written again under the current one.
// readSizeSet depends on gSizeSetFileVersion, which readSizeSetData sets from the file's first
// word. Insertion and removal return the list's head, which may have changed, so callers must
// store it.
SizeSetRec *gSizeSets = nullptr;
long gSizeSetCount = 0;
int16_t gSizeSetFileVersion = 0;

namespace {

enum { kNameList = 1003, kSetsName = 6, kOldSetsName = 13, kOldBlockSize = 112 };

/* The list the temporary-file writer writes. */
long gWriteCount = 0;
// Set just before saveThroughTempFile runs and cleared after it; the list still belongs to the
// caller.
SizeSetRec *gWriteHead = nullptr;

// The temporary-file writer calls back with nothing but the file reference, so the list reaches
// writeSizeSetData through the two variables above.
int writeRemembered(short ref) { return writeSizeSetData(gWriteCount, gWriteHead, ref); }

// The low byte comes first: the bytes 34 12 (hex) give 0x1234. On a failed read *v keeps its
// value.
int readLE16(int16_t *v, short ref) {
  uint8_t b[2];
  if (!readFileBlock(b, 2, ref)) return 0;
  *v = static_cast<int16_t>(b[0] | (b[1] << 8));
  return 1;
}
int writeLE16(int16_t v, short ref) {
  uint16_t u = static_cast<uint16_t>(v);
  uint8_t b[2] = {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>(u >> 8)};
  return writeFileBlock(b, 2, ref);
}

/* The toolbox's text comparison: -1, 0 or 1, letters compared without their case. */
int compareNames(const char *a, const char *b) {
  // The end of a string counts as 0, so a name sorts before its own extensions: "S" comes before
  // "SM", while "xl" and "XL" are equal. The unsigned char casts keep toupper defined for
  // characters above 127.
  for (;; a++, b++) {
    int ca = toupper(static_cast<unsigned char>(*a)), cb = toupper(static_cast<unsigned char>(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

// The base size is an index from 0: with 5 sizes 0 to 4 pass, and an empty set must have base 0.
// Readers call this before count is used to fill the fixed arrays.
bool fits(int16_t count, int16_t base) {
  if (count < 0 || count > kMaxPrefSizes) return false;
  return count == 0 ? base == 0 : (base >= 0 && base < count);
}

void freeNames(SizeSetRec *set) {
  // Runs over every slot, not just count, so a half-read set is freed as well. This needs a record
  // that was zeroed when allocated. Clearing each pointer lets disposeSizeSet call this again
  // after readNames has already done so.
  for (int i = 0; i < kMaxPrefSizes; i++)
    if (set->sizeNames[i]) {
      DisposePtr(set->sizeNames[i]);
      set->sizeNames[i] = nullptr;
    }
  if (set->setName) DisposePtr(set->setName);
  set->setName = nullptr;
}

/* The set's name and count size names; 0 after freeing what was read. */
int readNames(SizeSetRec *set, short ref) {
  long saved = gReadFileVersion;
  // The version that name reading goes by is a global shared with other files, so it is replaced
  // only for these names and restored on success and failure alike.
  gReadFileVersion = 2001;
  int ok = 1;
  char *s = readName(ref);
  // The failure mark is a special pointer value, not a string. It must not be stored in the set,
  // or freeNames would try to free it.
  if (s == kReadNameFailed || !s) ok = 0;
  else set->setName = s;
  for (int i = 0; ok && i < set->count; i++) {
    s = readName(ref);
    if (s == kReadNameFailed || !s) ok = 0;
    else set->sizeNames[i] = s;
  }
  gReadFileVersion = saved;
  if (!ok) freeNames(set);
  return ok;
}

int readOldSizeSet(SizeSetRec *set, short ref) {
  uint8_t block[kOldBlockSize];
  if (!readFileBlock(block, kOldBlockSize, ref)) return 0;
  set->count = static_cast<int16_t>(block[0] | (block[1] << 8));
  set->baseSize = static_cast<int16_t>(block[2] | (block[3] << 8));
  if (!fits(set->count, set->baseSize)) return 0;
  // The block has 108 flag bytes, more than the record can hold. Only count of them are copied,
  // and fits has already limited count to the array.
  memcpy(set->flags, block + 4, static_cast<size_t>(set->count));
  return readNames(set, ref);
}

OSErr openQuiet(ConstStringPtr name, short vol, long dirID, short *ref) {
  if (vol == 0 && dirID == 0) return fnfErr;
  gQuietFileErrors++;
  OSErr err = static_cast<OSErr>(openDocFile(name, vol, dirID, ref, kOpenReadWrite3, kBufNone));
  gQuietFileErrors--;
  return err;
}

}  // namespace

// Does not unlink the set; the caller must first take it out of its list.
void disposeSizeSet(SizeSetRec *set) {
  if (!set) return;
  freeNames(set);
  DisposePtr(reinterpret_cast<Ptr>(set));
}

void disposeSizeSets(SizeSetRec *head) {
  while (head) {
    // The link is read before the record that holds it is freed.
    SizeSetRec *next = head->next;
    disposeSizeSet(head);
    head = next;
  }
}

int writeSizeSet(const SizeSetRec *set, short ref) {
  if (!writeBEShort(set->count, ref) || !writeBEShort(set->baseSize, ref)) return 0;
  // An empty set has no flag block, and readSizeSet skips it under the same condition.
  if (set->count > 0 && !writeFileBlock(set->flags, set->count, ref)) return 0;
  if (!saveName(set->setName ? set->setName : "", ref)) return 0;
  // A missing size name is written as an empty one, so that the number of names still matches
  // count.
  for (int i = 0; i < set->count; i++)
    if (!saveName(set->sizeNames[i] ? set->sizeNames[i] : "", ref)) return 0;
  return 1;
}

int readSizeSet(SizeSetRec *set, short ref) {
  if (gSizeSetFileVersion < 2) return readOldSizeSet(set, ref);
  if (!readBEShort(&set->count, ref) || !readBEShort(&set->baseSize, ref)) return 0;
  if (!fits(set->count, set->baseSize)) return 0;
  if (set->count > 0 && !readFileBlock(set->flags, set->count, ref)) return 0;
  return readNames(set, ref);
}

// The header takes its number from count while the loop follows the links, so count must equal the
// list's length: the reader fetches exactly that many sets.
int writeSizeSetData(long count, SizeSetRec *head, short ref) {
  if (!writeLE16(kSizeSetFileVersion, ref) || !writeLE16(static_cast<int16_t>(count), ref))
    return 0;
  for (SizeSetRec *s = head; s; s = s->next)
    if (!writeSizeSet(s, ref)) return 0;
  return 1;
}

// All or nothing: *countOut stays 0 until every set has been read. A valid file with no sets also
// returns nil with count 0.
SizeSetRec *readSizeSetData(short ref, long *countOut) {
  *countOut = 0;
  int16_t n = 0;
  gQuietAlerts++;
  bool ok = readLE16(&gSizeSetFileVersion, ref) && readLE16(&n, ref) && n >= 0;
  SizeSetRec *head = nullptr, *tail = nullptr;
  for (int16_t i = 0; ok && i < n; i++) {
    // Zeroed memory is required: it makes next nil at the list's end and lets a partly read set be
    // disposed.
    SizeSetRec *s = reinterpret_cast<SizeSetRec *>(NewPtrClear(sizeof(SizeSetRec)));
    if (allocFailed(s)) {
      ok = false;
      break;
    }
    if (!readSizeSet(s, ref)) {
      // The set is not linked in yet, so disposing the list below would miss it.
      disposeSizeSet(s);
      ok = false;
      break;
    }
    if (tail) tail->next = s;
    else head = s;
    // Appending at the tail keeps the order of the file; the sets are not sorted again here.
    tail = s;
  }
  gQuietAlerts--;
  if (!ok) {
    disposeSizeSets(head);
    return nullptr;
  }
  *countOut = n;
  return head;
}

SizeSetRec *readSizeSets(long *countOut) {
  *countOut = 0;
  Str255 name6, name13;
  GetIndString(name6, kNameList, kSetsName);
  GetIndString(name13, kNameList, kOldSetsName);
  short vol, fVol;
  long dir, fDir;
  findPrefsFolder(&vol, &dir, kPrefsFolderUser);
  short ref = 0;
  bool toMove = false;
  OSErr err = openQuiet(name6, vol, dir, &ref);
  if (err != noErr) {
    err = openQuiet(name13, vol, dir, &ref);
    // The older name is looked for in the user folder first, and in the fallback folder only when
    // it does not open there.
    if (err != noErr) {
      findPrefsFolder(&fVol, &fDir, kPrefsFolderFallback);
      err = openQuiet(name13, fVol, fDir, &ref);
    }
    toMove = err == noErr;
  }
  if (err != noErr) return nullptr;
  SizeSetRec *head = readSizeSetData(ref, countOut);
  closeDocFile(ref, 0);
  // Only a list with at least one set is carried over to the current name.
  if (toMove && head) writeSizeSets(*countOut, head);
  return head;
}

// The list stays the caller's. As with the preferences, dupFNErr from the create step selects
// replacement through a temporary file, and otherwise the newly created file is written directly.
OSErr writeSizeSets(long count, SizeSetRec *head) {
  Str255 name;
  GetIndString(name, kNameList, kSetsName);
  short vol;
  long dir;
  findPrefsFolder(&vol, &dir, kPrefsFolderUser);
  if (vol == 0 && dir == 0) return fnfErr;
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(dir), name, &spec);
  if (err != noErr && err != fnfErr) return err;
  err = FSpCreate(&spec, FOUR_CC('d', 'a', 'v', 'u'), FOUR_CC('s', 'z', 'g', 'r'), 0);
  gQuietAlerts++;
  if (err == dupFNErr) {
    gWriteCount = count;
    gWriteHead = head;
    short ref = 0;
    int ok = saveThroughTempFile(name, vol, dir, &ref, false, kBufWrite, writeRemembered);
    gWriteHead = nullptr;
    gQuietAlerts--;
    if (ok) return noErr;
    return gLastFileErr ? static_cast<OSErr>(gLastFileErr) : static_cast<OSErr>(ioErr);
  }
  if (err != noErr) {
    gQuietAlerts--;
    return err;
  }
  short ref = 0;
  gQuietFileErrors++;
  OSErr openErr = static_cast<OSErr>(openDocFile(name, vol, dir, &ref, kOpenReadWrite3, kBufWrite));
  gQuietFileErrors--;
  int ok = openErr == noErr && writeSizeSetData(count, head, ref);
  // Closing comes first in the expression so that an opened file is closed even when writing
  // failed.
  if (openErr == noErr) ok = closeDocFile(ref, vol) && ok;
  if (!ok) {
    gQuietDeleteErrors++;
    deleteDocFile(name, vol, dir);
    gQuietDeleteErrors--;
  }
  gQuietAlerts--;
  if (ok) return noErr;
  // The most specific code wins: the open error, then the file layer's last code, then ioErr, so a
  // failure is not reported as 0.
  return openErr != noErr ? openErr : (gLastFileErr ? static_cast<OSErr>(gLastFileErr) : static_cast<OSErr>(ioErr));
}

// On success the list owns set. When the user declines a replacement, *indexOut is -1, the list is
// unchanged and set remains the caller's to dispose. *isNewOut is false whenever the name was
// already there, whatever the answer.
SizeSetRec *insertSizeSet(SizeSetRec *set, SizeSetRec *head, long *indexOut, Boolean *isNewOut) {
  *isNewOut = true;
  set->next = nullptr;
  if (!head) {
    *indexOut = 0;
    return set;
  }
  SizeSetRec *prev = nullptr, *cur = head;
  long index = 0;
  while (cur) {
    int c = compareNames(set->setName ? set->setName : "", cur->setName ? cur->setName : "");
    if (c == 0) {
      *isNewOut = false;
      if (askReplaceSizeSet(cur) == 1) {
        // The new set takes over the old one's link and position before the old one is freed, so
        // the index and the order stay the same.
        set->next = cur->next;
        if (prev) prev->next = set;
        else head = set;
        disposeSizeSet(cur);
        *indexOut = index;
      } else {
        *indexOut = -1;
      }
      return head;
    }
    // The list is ascending, so the first larger name marks the place. Inserting "B" into "A", "C"
    // passes "A", stops at "C" and gives index 1.
    if (c < 0) break;
    prev = cur;
    cur = cur->next;
    index++;
  }
  set->next = cur;
  if (prev) prev->next = set;
  else head = set;
  *indexOut = index;
  return head;
}

// n counts from 0; an n outside the list changes nothing. gSizeSetCount is not adjusted here.
SizeSetRec *removeSizeSet(SizeSetRec *head, long n) {
  SizeSetRec *prev = nullptr, *cur = head;
  for (long i = 0; cur && i < n; i++) {
    prev = cur;
    cur = cur->next;
  }
  // A negative n never enters the loop and leaves cur at the head, so without this test the first
  // set would be removed.
  if (!cur || n < 0) return head;
  if (prev) prev->next = cur->next;
  else head = cur->next;
  disposeSizeSet(cur);
  return head;
}

// Returns 1 only for item 2. The other item, or a dialog that could not be made, gives 0, so the
// stored set is kept.
short askSizeSetDialog(short dialogId, const SizeSetRec *set) {
  positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), dialogId);
  DialogPtr d = GetNewDialog(dialogId, nullptr, reinterpret_cast<WindowPtr>(-1));
  fatalIfNil(d);
  if (!d) return 0;
  Str255 name;
  cStrToPStr(set && set->setName ? set->setName : "", name);
  SetDialogItemText(d, 4, name);
  /* Item 2 replaces or deletes the set: unanswered, the dialog keeps it. */
  SetDialogUnattendedItem(d, 1);
  showDialogWindow(d);
  short item = 0;
  do {
    // Clicks on other items keep the dialog open; item 0 ends the loop as well and counts as a
    // refusal.
    ModalDialog(nullptr, &item);
  } while (item != 1 && item != 2 && item != 0);
  DisposeDialog(d);
  return item == 2 ? 1 : 0;
}

short askReplaceSizeSet(const SizeSetRec *set) { return askSizeSetDialog(kReplaceSizeSetDialog, set); }
short askDeleteSizeSet(const SizeSetRec *set) { return askSizeSetDialog(kDeleteSizeSetDialog, set); }
