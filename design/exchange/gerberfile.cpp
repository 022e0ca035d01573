/*
 * gerberfile.cpp: buffer readers, catalogs, directories and export data of Gerber AccuMark
 * storage areas (see gerberfile.h).
 */
#include "design/exchange/gerberfile.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <bit>

#include "design/exchange/gerberalerts.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "storage/files/docfiles.h"

namespace {

// The files store the low byte first, so only a big-endian host has to swap: 0x1234 becomes
// 0x3412. The test is settled at compile time.
uint16_t hostOrder16(uint16_t v) {
  if constexpr (std::endian::native == std::endian::big) return (uint16_t)((v >> 8) | (v << 8));
  return v;
}

uint32_t hostOrder32(uint32_t v) {
  if constexpr (std::endian::native == std::endian::big)
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
  return v;
}

void ignoreSkippedByte(uint8_t) {}

// Subtracts rather than adding n to the position, so a huge n cannot overflow the sum. A position
// past the end leaves a negative remainder and fails; reading 0 bytes exactly at the end succeeds.
bool fits(const long *pos, long end, long n) { return *pos >= 0 && n >= 0 && n <= end - *pos; }

// Copied bytewise because a field may start at an odd address, where a direct 16-bit read is not
// allowed on every processor.
uint16_t le16(const uint8_t *p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return gGerberOrder16(v);
}

uint32_t le32(const uint8_t *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return gGerberOrder32(v);
}

// dst needs n + 1 bytes. Zero bytes inside the field are copied too, so the string may end before
// n.
void copyField(char *dst, const uint8_t *src, long n) {
  memcpy(dst, src, (size_t)n);
  dst[n] = 0;
}

// One kind of object: its catalog's file name, and the parts put around a file number to name a
// data file.
struct KindRec {
  int32_t kind;
  const char *catalog;
  const char *word;
  const char *extension;
};

const KindRec kaKinds[] = {
    {kGerberAlteration, "alter.ctl", "alter", ".alt"},
    {kGerberModel, "model.ctl", "model", ".mod"},
    {kGerberOrder, "order.ctl", "order", ".ord"},
    {kGerberPiece, "piece.ctl", "piece", ".pce"},
    {kGerberSizeCode, "sizpt.ctl", "sizpt", ".siz"},
};

const KindRec *kindRec(int32_t kind) {
  for (const KindRec &k : kaKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// True for a length of 0, so callers must check the length themselves where it matters.
bool allDigits(const char *s, long n) {
  for (long i = 0; i < n; i++)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

/* The whole file name opened in the folder, nil when it cannot be opened or read. With quiet,
   the file layer shows nothing and *openErr tells whether the open failed. */
Ptr readWholeFile(const char *name, short vol, long dirID, bool quiet, long *size,
                  bool *openFailed) {
  *size = 0;
  if (openFailed) *openFailed = false;
  Str255 pname;
  CopyCStringToPascal(name, pname);
  short ref = 0;
  // The flag belongs to the whole program, so the earlier value is put back right after the open,
  // before any exit.
  long wasQuiet = gQuietFileErrors;
  gQuietFileErrors = quiet ? 1 : 0;
  int rc = openDocFile(pname, vol, dirID, &ref, kOpenRead, kBufNone);
  gQuietFileErrors = wasQuiet;
  // The success code of openDocFile depends on the quiet flag: 0 when quiet, 1 otherwise.
  bool opened = quiet ? rc == 0 : rc == 1;
  if (!opened) {
    if (openFailed) *openFailed = true;
    return nullptr;
  }
  // Runs with the caller's quiet setting restored. The file is closed whether or not the reading
  // worked.
  Ptr bytes = readWholeDocFile(ref, size);
  closeDocFile(ref, vol);
  return bytes;
}

// Adds a fixed number of zeroed entries. When realloc fails, the old block and capacity still
// stand, so the catalog can be disposed of as usual. Pointers to entries do not survive a call.
bool growCatalog(GerberCatalog *cat) {
  int32_t cap = cat->capacity + kGerberExportGrow;
  void *p = realloc(cat->entries, sizeof(GerberCatalogEntry) * (size_t)cap);
  if (!p) return false;
  cat->entries = (GerberCatalogEntry *)p;
  memset(cat->entries + cat->capacity, 0, sizeof(GerberCatalogEntry) * kGerberExportGrow);
  cat->capacity = cap;
  return true;
}

GerberCatalog *newCatalog(int32_t capacity) {
  GerberCatalog *cat = (GerberCatalog *)calloc(1, sizeof(GerberCatalog));
  if (!cat) return nullptr;
  // A capacity of 0 leaves entries null, which realloc in growCatalog accepts as a first
  // allocation.
  if (capacity > 0) {
    cat->entries = (GerberCatalogEntry *)calloc((size_t)capacity, sizeof(GerberCatalogEntry));
    if (!cat->entries) {
      free(cat);
      return nullptr;
    }
  }
  cat->capacity = capacity;
  return cat;
}

bool endsWithTmp(ConstStringPtr name) {
  if (name[0] < 4) return false;
  // The length byte comes first, so the last four characters start at name + 1 + length - 4. For
  // "a.tmp", of length 5, that is name + 2. The comparison is case-sensitive.
  return memcmp(name + 1 + name[0] - 4, ".tmp", 4) == 0;
}

}  // namespace

// le16 and le32 go through these pointers, so replacing one changes the byte order for all the
// buffer readers.
uint16_t (*gGerberOrder16)(uint16_t v) = hostOrder16;
uint32_t (*gGerberOrder32)(uint32_t v) = hostOrder32;
void (*gGerberSkippedByteHook)(uint8_t byte) = ignoreSkippedByte;

/* ---------------------------------------------------------------- buffer readers */

int bufReadBytes(const uint8_t *buf, long *pos, long end, long n, void *dst) {
  // The readers share one rule: when the bytes do not fit, they return 0 and leave both position
  // and destination alone. Callers can therefore chain them with && and test once.
  if (!fits(pos, end, n)) return 0;
  if (n > 0) memcpy(dst, buf + *pos, (size_t)n);
  *pos += n;
  return 1;
}

int bufReadShort(const uint8_t *buf, long *pos, long end, int16_t *dst) {
  if (!fits(pos, end, 2)) return 0;
  *dst = (int16_t)le16(buf + *pos);
  *pos += 2;
  return 1;
}

int bufReadLong(const uint8_t *buf, long *pos, long end, int32_t *dst) {
  if (!fits(pos, end, 4)) return 0;
  *dst = (int32_t)le32(buf + *pos);
  *pos += 4;
  return 1;
}

int bufReadName20(const uint8_t *buf, long *pos, long end, char *dst) {
  // Takes 21 bytes but keeps the first 20; dst needs room for 21 with the terminator.
  if (!fits(pos, end, 21)) return 0;
  copyField(dst, buf + *pos, 20);
  *pos += 21;
  return 1;
}

int bufReadString(const uint8_t *buf, long *pos, long end, long n, char *dst) {
  if (!fits(pos, end, n)) return 0;
  copyField(dst, buf + *pos, n);
  *pos += n;
  return 1;
}

// Moves past n bytes and reports those that are neither zero nor blank to the hook, which by
// default does nothing. Such bytes do not make the skip fail.
int bufSkip(const uint8_t *buf, long *pos, long end, long n) {
  if (!fits(pos, end, n)) return 0;
  for (long i = 0; i < n; i++) {
    uint8_t b = buf[*pos + i];
    if (b != 0 && b != ' ') gGerberSkippedByteHook(b);
  }
  *pos += n;
  return 1;
}

/* ---------------------------------------------------------------- catalogs */

void disposeGerberCatalog(GerberCatalog *cat) {
  if (!cat) return;
  // The catalog comes from calloc and realloc, so it goes back through free, not DisposePtr like
  // the file buffers.
  free(cat->entries);
  free(cat);
}

const char *gerberCatalogName(int32_t kind) {
  const KindRec *k = kindRec(kind);
  return k ? k->catalog : nullptr;
}

// Joins word, file number and extension: an alteration with number "012" gives "alter012.alt". A
// number that is not exactly three digits gives 0.
int gerberDataFileName(int32_t kind, const char *fileNumber, char *out, long outSize) {
  const KindRec *k = kindRec(kind);
  if (!k || !fileNumber || strlen(fileNumber) != 3 || !allDigits(fileNumber, 3)) return 0;
  int n = snprintf(out, (size_t)outSize, "%s%s%s", k->word, fileNumber, k->extension);
  // snprintf returns the length it wanted, so a result of outSize or more means the name was cut,
  // and that is refused.
  return n > 0 && n < outSize;
}

GerberCatalog *parseGerberCatalog(const char *name, const uint8_t *bytes, long size) {
  // A file of a single record has no entries, because the last record is not counted as one.
  if (size <= kGerberCtlRecord) {
    gerberNamedAlert(name, kGerberEmptyCtl);
    return nullptr;
  }
  if (size % kGerberCtlRecord != 0) {
    gerberNamedAlert(name, kGerberCorruptCtl);
    return nullptr;
  }
  // The last record is left out: a file of five records gives four entries.
  long n = size / kGerberCtlRecord - 1;
  // Keeps the table's size within 32 bits and the count fit for the int32_t it is cast to.
  if (n > INT32_MAX / (long)sizeof(GerberCatalogEntry)) {
    gerberNamedAlert("", kGerberNoMemCtl);
    return nullptr;
  }
  GerberCatalog *cat = newCatalog((int32_t)n);
  if (!cat) {
    gerberNamedAlert("", kGerberNoMemCtl);
    return nullptr;
  }
  for (long i = 0; i < n; i++) {
    GerberCatalogEntry *e = &cat->entries[i];
    long pos = i * kGerberCtlRecord;
    // Each record is its own limit, so a field cannot run on into the next one. The position is
    // worked out from i again each time, and bytes behind the last field are passed over.
    long end = pos + kGerberCtlRecord;
    int16_t key = 0, length = 0;
    int32_t created = 0;
    uint8_t slot = 0;
    bool ok = bufReadString(bytes, &pos, end, 20, e->name) &&
              bufReadString(bytes, &pos, end, 3, e->fileNumber) &&
              bufReadBytes(bytes, &pos, end, 1, &slot) && bufReadShort(bytes, &pos, end, &key) &&
              bufReadLong(bytes, &pos, end, &created) && bufSkip(bytes, &pos, end, 4) &&
              bufReadShort(bytes, &pos, end, &length);
    /* The file number becomes part of a file name: only digits are a catalog's. */
    if (!ok || !allDigits(e->fileNumber, 3)) {
      gerberNamedAlert(name, kGerberCorruptCtl);
      disposeGerberCatalog(cat);
      return nullptr;
    }
    e->slot = slot;
    e->versionKey = (uint16_t)key;
    e->created = (uint32_t)created;
    e->length = length;
    // Raised only after the record has been checked, so count covers finished entries.
    cat->count++;
  }
  return cat;
}

// *err is set only when the file could not be opened or read, which shows no message of the file
// layer. A file that was read but refused has already had its alert, and *err stays as it was.
GerberCatalog *readGerberCatalog(const char *name, short vol, long dirID, long *err) {
  long size = 0;
  bool openFailed = false;
  Ptr bytes = readWholeFile(name, vol, dirID, true, &size, &openFailed);
  if (!bytes) {
    if (err) *err = -1;
    return nullptr;
  }
  GerberCatalog *cat = parseGerberCatalog(name, (const uint8_t *)bytes, size);
  DisposePtr(bytes);
  return cat;
}

/* ---------------------------------------------------------------- data files */

int readDirEntry(long *pos, const uint8_t *buf, long size, GerberDirEntry *out) {
  // Works on a copy of the position, so an entry cut off by the end of the file leaves *pos where
  // it was.
  long p = *pos;
  int16_t key = 0;
  int32_t modified = 0, created = 0;
  bool ok = bufReadBytes(buf, &p, size, 16, out->flags) &&
            bufReadLong(buf, &p, size, &out->offset) && bufReadLong(buf, &p, size, &out->length) &&
            bufReadString(buf, &p, size, 20, out->name) && bufReadShort(buf, &p, size, &key) &&
            bufReadLong(buf, &p, size, &modified) && bufReadLong(buf, &p, size, &created) &&
            bufSkip(buf, &p, size, 10);
  if (!ok) return 0;
  out->versionKey = (uint16_t)key;
  out->modified = (uint32_t)modified;
  out->created = (uint32_t)created;
  *pos = p;
  return 1;
}

// Goes through the entries until the first without offset or name, and counts those before it. On
// failure an alert has been shown, and the table may hold the entries accepted so far.
int checkGerberDirectory(const uint8_t *buf, long size, GerberDirTable *out) {
  memset(out, 0, sizeof *out);
  long pos = 0;
  uint8_t type = 0;
  for (int i = 0; i < kGerberDirEntries; i++) {
    GerberDirEntry *e = &out->entries[i];
    if (!readDirEntry(&pos, buf, size, e)) {
      gerberAlert(kGerberPastEof);
      return 0;
    }
    int from = 0;
    if (i == 0) {
      // The first flag byte of the first entry gives the type of the whole directory, which
      // decides how the flags of later entries are tested.
      type = e->flags[0];
      if (type != 3 && type != 4) {
        gerberAlert(kGerberWrongType);
        return 0;
      }
      // The type byte itself is not zero, so the check for zero flags starts behind it.
      from = 1;
    } else {
      // Type 3 wants all 16 flag bytes zero; with type 4 the first four may hold anything.
      from = type == 3 ? 0 : 4;
    }
    for (int b = from; b < 16; b++)
      if (e->flags[b] != 0) {
        gerberAlert(kGerberWrongType);
        return 0;
      }
    // The flags of this ending entry have already been tested, so stray flag bytes are refused
    // even here.
    if (e->offset == 0 || e->name[0] == 0) break;
    /* An object must lie behind the directory and inside the file. */
    if (e->offset < 0 || e->length < 0 || e->offset > size || e->length > size - e->offset) {
      gerberAlert(kGerberPastEof);
      return 0;
    }
    out->count = i + 1;
  }
  return 1;
}

int locateGerberObject(const uint8_t *buf, long size, const GerberCatalogEntry *entry,
                       const char *fileName, long *start, long *end, uint32_t *created,
                       uint32_t *modified) {
  // The catalog's slot counts directory entries of the same size as a catalog record, so the entry
  // is read directly without walking the directory.
  long pos = (long)entry->slot * kGerberCtlRecord;
  GerberDirEntry d;
  if (pos > size || !readDirEntry(&pos, buf, size, &d)) {
    gerberAlert(kGerberPastEof);
    return 0;
  }
  // Catalog and data file are separate files and may disagree. Name, version key, creation date
  // and length must all match, and the object must lie inside the file, before its offset is used.
  bool match = strcmp(d.name, entry->name) == 0 && d.versionKey == entry->versionKey &&
               d.created == entry->created && d.length == (int32_t)entry->length &&
               d.offset >= 0 && d.length >= 0 && d.offset <= size && d.length <= size - d.offset;
  if (!match) {
    gerberNamedAlert(entry->name, kGerberNotInFile, fileName);
    return 0;
  }
  *start = d.offset;
  *end = (long)d.offset + d.length;
  // Both dates are optional; the start and end are not. The end is the first byte behind the
  // object.
  if (created) *created = d.created;
  if (modified) *modified = d.modified;
  return 1;
}

// Returns the whole data file, with *start and *end marking the object inside it. The caller
// releases the block with DisposePtr. On nil there is nothing to release.
Ptr openGerberObject(int32_t kind, short vol, long dirID, long index, const GerberCatalog *cat,
                     long *start, long *end, uint32_t *created, uint32_t *modified) {
  if (!cat || index < 0 || index >= cat->count) return nullptr;
  const GerberCatalogEntry *entry = &cat->entries[index];
  char fileName[32];
  if (!gerberDataFileName(kind, entry->fileNumber, fileName, sizeof fileName)) {
    gerberNamedAlert(gerberCatalogName(kind), kGerberCorruptCtl);
    return nullptr;
  }
  long size = 0;
  // Not quiet, so the file layer reports a failed open itself and no alert is added here.
  Ptr bytes = readWholeFile(fileName, vol, dirID, false, &size, nullptr);
  if (!bytes) return nullptr;
  if (!locateGerberObject((const uint8_t *)bytes, size, entry, fileName, start, end, created,
                          modified)) {
    DisposePtr(bytes);
    return nullptr;
  }
  return bytes;
}

/* ---------------------------------------------------------------- export data */

Ptr readFileHead(short ref, long *count) {
  // A count of 0 asks for the whole file, and *count then receives its size.
  if (*count == 0) return readWholeDocFile(ref, count);
  long length = docFileLength(ref);
  // A file shorter than the bytes asked for is a failure, not a short read.
  if (*count < 0 || length < *count || !setDocFilePos(ref, 0)) return nullptr;
  Ptr p = NewPtr(*count);
  if (!p) return nullptr;
  long n = *count;
  if (!readDocFile(ref, &n, p)) {
    DisposePtr(p);
    return nullptr;
  }
  *count = n;
  return p;
}

// Returns 1 when the file was added, 0 when it is not export data of this kind, and -1 after an
// alert when memory ran out. A 0 lets the scan go on to the next file.
int addExportEntry(GerberCatalog *cat, int32_t kind, const uint8_t *head, long headSize,
                   ConstStringPtr fileName) {
  long pos = 0;
  char sig[17];
  char name[21];
  int16_t k = 0, length = 0;
  // Of the 16 bytes read, only the first 13 have to match.
  if (!bufReadString(head, &pos, headSize, 16, sig) || memcmp(sig, "GGT IXPORT DB", 13) != 0)
    return 0;
  // The fields are read at fixed offsets: name at 21, kind at 42, length at 46. What lies between
  // them is not looked at.
  pos = 21;
  if (!bufReadString(head, &pos, headSize, 20, name)) return 0;
  pos = 42;
  if (!bufReadShort(head, &pos, headSize, &k) || k != kind) return 0;
  pos = 46;
  if (!bufReadShort(head, &pos, headSize, &length)) return 0;
  // Grows only after the header has passed, so files of other kinds cost no memory.
  if (cat->count >= cat->capacity && !growCatalog(cat)) {
    gerberNamedAlert("", kGerberNoMemDir);
    return -1;
  }
  GerberCatalogEntry *e = &cat->entries[cat->count++];
  memset(e, 0, sizeof *e);
  memcpy(e->name, name, sizeof name);
  e->length = length;
  e->versionKey = 0;
  // A Pascal string: the length byte and its characters, so a name of 8 characters copies 9 bytes.
  memcpy(e->fileName, fileName, (size_t)fileName[0] + 1);
  return 1;
}

// Looks at each ".tmp" file of the folder and collects those of the wanted kind, sorted by name.
// Nil means either a failure or nothing found; *err becomes -1 only when a file could not be
// opened or read.
GerberCatalog *scanGerberExportData(int32_t kind, short vol, long dirID, long *err) {
  long wasQuiet = gQuietFileErrors;
  gQuietFileErrors = 1;
  GerberCatalog *cat = newCatalog(kGerberExportGrow);
  bool failed = !cat;
  CatInfo info;
  // Folder indexes start at 1, and the scan ends when no file has the index. The test i > 0 also
  // ends it should the 16-bit index wrap round.
  for (int16_t i = 1; !failed && i > 0 && GetCatInfoByIndex(vol, (int32_t)dirID, i, &info) == noErr;
       i++) {
    if ((info.attributes & kioFlAttribDirMask) || !endsWithTmp(info.name)) continue;
    short ref = 0;
    // The quiet flag is set for the whole scan, so success is 0 here.
    if (openDocFile(info.name, vol, dirID, &ref, kOpenRead, kBufNone) != 0) {
      if (err) *err = -1;
      failed = true;
      break;
    }
    /* A file shorter than the header is not export data; it is passed over. */
    long length = docFileLength(ref);
    Ptr head = nullptr;
    long n = kGerberExportHead;
    if (length >= kGerberExportHead) {
      head = readFileHead(ref, &n);
      if (!head) {
        closeDocFile(ref, vol);
        if (err) *err = -1;
        failed = true;
        break;
      }
    }
    closeDocFile(ref, vol);
    if (head) {
      int added = addExportEntry(cat, kind, (const uint8_t *)head, n, info.name);
      DisposePtr(head);
      if (added < 0) failed = true;
    }
  }
  gQuietFileErrors = wasQuiet;
  if (failed || cat->count == 0) {
    disposeGerberCatalog(cat);
    return nullptr;
  }
  // Stable, so objects of the same name stay in the order in which the folder listed them.
  std::stable_sort(cat->entries, cat->entries + cat->count,
                   [](const GerberCatalogEntry &a, const GerberCatalogEntry &b) {
                     return strcmp(a.name, b.name) < 0;
                   });
  return cat;
}

Ptr openExportObject(short vol, long dirID, long index, const GerberCatalog *cat, long *start,
                     long *end) {
  if (!cat || index < 0 || index >= cat->count) return nullptr;
  const GerberCatalogEntry *entry = &cat->entries[index];
  char fileName[256];
  CopyPascalStringToC(entry->fileName, fileName);
  long size = 0;
  Ptr bytes = readWholeFile(fileName, vol, dirID, false, &size, nullptr);
  if (!bytes) return nullptr;
  // The length was noted during the scan and the file is read anew here, so it is checked against
  // the present size. The object starts right behind the header.
  if (entry->length >= 0 && size >= kGerberExportHead && entry->length <= size - kGerberExportHead) {
    *start = kGerberExportHead;
    *end = kGerberExportHead + entry->length;
    return bytes;
  }
  gerberNamedAlert(entry->name, kGerberNotInFile, fileName);
  DisposePtr(bytes);
  return nullptr;
}
