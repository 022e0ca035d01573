/*
 * garfile.cpp: the garment file reader and writer (layout in garfile.h).
 */
#include "storage/garfile/garfile.h"

#include <string.h>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizename.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileheader.h"
#include "storage/files/fileinfo.h"
#include "storage/files/primitives.h"

uint8_t gPreviewChanged = 0;
long gAutosaving = 0;

/* A count or field that cannot be what the file says: the file is damaged. */
static int refuseDamagedGarment(void) {
  static const unsigned char kEmpty[] = {0};
  fileErrorMessage(kErrReadFailed, kEmpty);
  return 0;
}

int writeFileInfoRec(const FileInfo *info, short ref) {
  return writePString(info->name, ref) && writeBELong(info->vRefNum, ref) &&
         writeBELong(info->dirID, ref) && writePString(info->folderPath, ref) &&
         writeFileByte(info->locFlags, ref);
}

int readFileInfoRec(FileInfo *info, short ref) {
  Str255 name, folder;
  int32_t vol, dir;
  uint8_t flags;
  if (!readPString(name, ref) || !readBELong(&vol, ref) || !readBELong(&dir, ref) ||
      !readPString(folder, ref) || !readFileByte(&flags, ref))
    return 0;
  memcpy(info->name, name, sizeof(Str255));
  memcpy(info->folderPath, folder, sizeof(Str255));
  info->vRefNum = vol;
  info->dirID = dir;
  info->locFlags = flags;
  return 1;
}

/* ---- Writing ---- */

/* The preview block of a pattern file, read quietly: a pattern file that is missing, older
   than the preview or damaged gives no preview. A new pointer block and its length, or nil. */
static Ptr readPatPreview(const FileInfo *patInfo, const FileInfo *garInfo, long *lenOut) {
  *lenOut = 0;
  FileInfo info;
  copyFileInfo(*patInfo, &info);
  Str255 name;
  short vol = 0;
  long dir = 0;
  Boolean moved = 0;
  if (resolveFileInfoFolder(&info, name, &vol, &dir, (short)garInfo->vRefNum, garInfo->dirID,
                            &moved) != noErr)
    return nullptr;
  short pref = 0;
  long savedQuiet = gQuietFileErrors;
  gQuietFileErrors = 1;
  OSErr err = (OSErr)openDocFile(name, vol, dir, &pref, kOpenRead, kBufNone);
  gQuietFileErrors = savedQuiet;
  if (err != noErr || pref == 0) return nullptr;
  Ptr bytes = nullptr;
  long total = docFileLength(pref);
  /* Every read below is checked against the length first, so that a short pattern file is
     told apart without a read error being shown. */
  if (total >= 11) {
    long savedVersion = gReadFileVersion;
    long version = readFileHeader(pref);
    gReadFileVersion = savedVersion;
    unsigned char t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    int32_t n = 0;
    if (version >= kVerPreview && readFileTag(&t1, &t2, &t3, &t4, pref) && t1 == 'P' &&
        t2 == 'A' && t3 == 'T' && readBELong(&n, pref) && n > 0 && n <= docFileBytesLeft(pref)) {
      bytes = NewPtr(n);
      if (allocFailed(bytes)) {
        bytes = nullptr;
      } else if (!readFileBlock(bytes, n, pref)) {
        DisposePtr(bytes);
        bytes = nullptr;
      } else {
        *lenOut = n;
      }
    }
  }
  closeDocFile(pref, vol);
  return bytes;
}

static int writePreview(GarmentRec **garment, short ref) {
  ArticleRec **first = (*garment)->articles;
  if (first == nullptr) return writeBELong(0, ref);
  FileInfo patInfo, garInfo;
  copyFileInfo((*first)->fileInfo, &patInfo);
  copyFileInfo((*garment)->fileInfo, &garInfo);
  long n = 0;
  Ptr bytes = readPatPreview(&patInfo, &garInfo, &n);
  int ok = writeBELong((int32_t)n, ref) && (n == 0 || writeFileBlock(bytes, n, ref));
  if (bytes) DisposePtr(bytes);
  return ok;
}

static int writeArticle(ArticleRec **article, short ref) {
  FileInfo info;
  copyFileInfo((*article)->fileInfo, &info);
  const ArticleRec *a = *article;
  int32_t quantity = a->quantity, value3 = a->value3, flags = a->value1,
          quantity2 = a->quantity2, patId = a->patId;
  return writeFileInfoRec(&info, ref) && saveName((*article)->name, ref) &&
         saveName((*article)->text2, ref) && writeBELong(quantity, ref) &&
         writeBELong(value3, ref) && writeBELong(flags, ref) && writeBELong(quantity2, ref) &&
         writeBELong(patId, ref);
}

/* The articles behind `article` first, then `article`: the list's last article comes first.
   Iterative over a collected table, since a garment may hold many articles. */
static int writeArticles(GarmentRec **garment, short ref) {
  int32_t count = 0;
  for (ArticleRec **a = (*garment)->articles; a; a = (*a)->next) count++;
  if (!writeBELong(count, ref)) return 0;
  if (count == 0) return 1;
  ArticleRec ***table = (ArticleRec ***)NewPtr((Size)count * (Size)sizeof(ArticleRec **));
  if (allocFailed(table)) return 0;
  int32_t i = 0;
  for (ArticleRec **a = (*garment)->articles; a; a = (*a)->next) table[i++] = a;
  int ok = 1;
  while (ok && i > 0) ok = writeArticle(table[--i], ref);
  DisposePtr((Ptr)table);
  return ok;
}

static int writeAltList(const SizeListRec *list, short ref) {
  if (list == nullptr) return writeFileByte(0, ref);
  int32_t count = list->count < 0 ? 0 : (list->count > kMaxSizes ? kMaxSizes : list->count);
  if (!writeFileByte(1, ref) || !writeBELong(count, ref) || !writeBELong(list->baseSize, ref))
    return 0;
  for (int32_t i = 0; i < count; i++)
    if (!saveName(list->names[i] ? list->names[i] : "", ref)) return 0;
  uint8_t flags[kMaxSizes];
  memcpy(flags, list->sizeFlags, sizeof flags);
  return count == 0 || writeFileBlock(flags, count, ref);
}

static int writeSizes(GarmentRec **garment, short ref) {
  GarmentRec *g = *garment;
  int32_t count = g->sizeCount < 0 ? 0 : (g->sizeCount > kMaxSizes ? kMaxSizes : g->sizeCount);
  if (!writeBELong(count, ref) || !writeBELong(g->baseSize, ref)) return 0;
  for (int32_t i = 0; i < count; i++)
    if (!saveName((*garment)->sizeNames[i] ? (*garment)->sizeNames[i] : "", ref)) return 0;
  return writeFileByte((*garment)->altSizesOn, ref) && writeAltList((*garment)->altSizes1, ref) &&
         writeAltList((*garment)->altSizes2, ref);
}

int writeGarment(short ref) {
  GarmentRec **garment = gCurGarment;
  if (garment == nullptr) return 0;
  if (!setDocFilePos(ref, 0) || !writeFileHeader(ref) || !writeFileTag('G', 'A', 'R', ref))
    return 0;
  if (!writePreview(garment, ref)) return 0;
  if (!saveName((*garment)->styleName ? (*garment)->styleName : "", ref) ||
      !saveName((*garment)->text2 ? (*garment)->text2 : "", ref) ||
      !saveName((*garment)->text3 ? (*garment)->text3 : "", ref))
    return 0;
  if (!writeArticles(garment, ref) || !writeSizes(garment, ref)) return 0;
  FileInfo own;
  copyFileInfo((*garment)->fileInfo, &own);
  if (!writeFileInfoRec(&own, ref)) return 0;
  long end = 0;
  if (getDocFilePos(ref, &end) != noErr || !setDocFileEnd(ref, end)) return 0;
  gPreviewChanged = 0;
  return 1;
}

/* ---- Reading ---- */

/* A name read into *slot, replacing what it held. 1, or 0 with *slot nil. */
static int readNameInto(char **slot, short ref) {
  char *name = readName(ref);
  if (*slot) DisposePtr(*slot);
  *slot = nullptr;
  if (name == kReadNameFailed) return refuseDamagedGarment();
  if (name == nullptr) return 0;
  *slot = name;
  return 1;
}

/* A count read from the file that must lie in 0 ... max and fit in the bytes left at `each`
   bytes an entry. */
static int readCount(int32_t *count, int32_t max, long each, short ref) {
  if (!readBELong(count, ref)) return 0;
  long left = docFileBytesLeft(ref);
  if (*count < 0 || *count > max || (left >= 0 && (long)*count * each > left))
    return refuseDamagedGarment();
  return 1;
}

/* A base-size index read from the file for a list of count sizes: it names one of them (0 for
   an empty list), else the file is damaged. The whole program takes the garment's base as its
   current size, and the alternate lists' bases are multiplied when the lists are combined. */
static int readBase(int32_t *base, int32_t count, short ref) {
  if (!readBELong(base, ref)) return 0;
  if (*base < 0 || *base >= (count > 0 ? count : 1)) return refuseDamagedGarment();
  return 1;
}

static int readArticle(ArticleRec **article, short ref) {
  FileInfo info;
  copyFileInfo((*article)->fileInfo, &info);
  if (!readFileInfoRec(&info, ref)) return 0;
  copyFileInfo(info, &(*article)->fileInfo);
  if (!readNameInto(&(*article)->name, ref) || !readNameInto(&(*article)->text2, ref)) return 0;
  int32_t quantity, value3, flags, quantity2 = 0, patId;
  if (!readBELong(&quantity, ref) || !readBELong(&value3, ref) || !readBELong(&flags, ref))
    return 0;
  if (gReadFileVersion >= kVerArticleQty2 && !readBELong(&quantity2, ref)) return 0;
  if (!readBELong(&patId, ref)) return 0;
  ArticleRec *a = *article;
  a->quantity = quantity;
  a->value3 = value3;
  a->value1 = flags;
  a->quantity2 = quantity2;
  a->patId = patId;
  return 1;
}

/* Smallest article record: a file reference of empty strings (11 bytes), two empty names
   (2 bytes each) and five 32-bit fields. */
enum { kMinArticleBytes = 11 + 4 + 20, kMinNameBytes = 2 };

static int readArticles(GarmentRec **garment, short ref) {
  int32_t count;
  if (!readCount(&count, 0x7fffffff, kMinArticleBytes - 4, ref)) return 0;
  disposeArticleList((*garment)->articles);
  (*garment)->articles = nullptr;
  (*garment)->articleCount = 0;
  for (int32_t i = 0; i < count; i++) {
    ArticleRec **article = newArticle();
    if (article == nullptr) return 0;
    if (!readArticle(article, ref)) {
      disposeArticle(article);
      return 0;
    }
    (*article)->next = (*garment)->articles;
    (*garment)->articles = article;
    (*garment)->articleCount++;
  }
  return 1;
}

static void freeNameTable(char **names, int32_t count) {
  for (int32_t i = 0; i < count; i++)
    if (names[i]) DisposePtr(names[i]);
}

/* count names into names (nil-filled first); 1, or 0 with the names read so far in it. */
static int readNameTable(char **names, int32_t count, short ref) {
  for (int32_t i = 0; i < count; i++) names[i] = nullptr;
  for (int32_t i = 0; i < count; i++)
    if (!readNameInto(&names[i], ref)) return 0;
  return 1;
}

/* An alternate list; a present list replaces the garment's. 1, or 0 when it could not be read
   (the garment's list is then as it was). */
static int readAltList(SizeListRec **slot, uint8_t *told, short ref) {
  uint8_t present;
  if (!readFileByte(&present, ref)) return 0;
  if (present == 0) return 1;
  int32_t count, base;
  if (!readCount(&count, kMaxSizes, kMinNameBytes + 1, ref) || !readBase(&base, count, ref))
    return 0;
  SizeListRec *list = newSizeList();
  if (list == nullptr) return 0;
  char *names[kMaxSizes];
  int ok = readNameTable(names, count, ref);
  uint8_t flags[kMaxSizes];
  ok = ok && (count == 0 || readFileBlock(flags, count, ref));
  for (int32_t i = 0; ok && i < count; i++) {
    list->names[i] = dupSizeName(names[i], told);
    if (list->names[i] == nullptr) ok = 0;
    list->sizeFlags[i] = flags[i];
  }
  freeNameTable(names, count);
  list->count = ok ? count : 0;
  if (!ok) {
    for (int32_t i = 0; i < count; i++)
      if (list->names[i]) DisposePtr(list->names[i]);
    disposeSizeList(list);
    return 0;
  }
  list->baseSize = base;
  if (*slot) disposeSizeList(*slot);
  *slot = list;
  return 1;
}

static int readSizes(GarmentRec **garment, short ref) {
  int32_t count, base;
  if (!readCount(&count, kMaxSizes, kMinNameBytes, ref) || !readBase(&base, count, ref)) return 0;
  char *names[kMaxSizes];
  int ok = readNameTable(names, count, ref);
  /* The garment takes the names fitted to the size-name limit; every other slot an empty
     name, every flag 1. */
  ok = ok && setGarmentSizes(count, base, names, garment);
  freeNameTable(names, count);
  if (!ok) return 0;
  if (gReadFileVersion < kVerGarAltLists) return 1;
  uint8_t option;
  if (!readFileByte(&option, ref)) return 0;
  (*garment)->altSizesOn = option;
  /* The alternate lists do not decide the result; a damaged one is left out. */
  GarmentRec *g = *garment;
  uint8_t told = g->shortNamesTold;
  SizeListRec *l1 = g->altSizes1, *l2 = g->altSizes2;
  if (readAltList(&l1, &told, ref)) readAltList(&l2, &told, ref);
  g = *garment;
  g->altSizes1 = l1;
  g->altSizes2 = l2;
  g->shortNamesTold = told;
  return 1;
}

int readGarmentFileInfo(short ref) {
  GarmentRec **garment = gCurGarment;
  if (garment == nullptr) return 0;
  FileInfo info;
  copyFileInfo((*garment)->fileInfo, &info);
  if (!readFileInfoRec(&info, ref)) return 0;
  copyFileInfo(info, &(*garment)->fileInfo);
  return 1;
}

int readGarment(short ref, int *converted) {
  *converted = 0;
  GarmentRec **garment = gCurGarment;
  if (garment == nullptr) return 0;
  if (!setDocFilePos(ref, 0)) return 0;
  long version = 0;
  if (!acceptFileHeader(ref, 'G', 'A', 'R', kMsgNotGarFile, &version)) return 0;
  if (version < kCurFileVersion) {
    if (!askByIndex(kAskConvertOld, 4)) return 0;
    *converted = 1;
  }
  if (version >= kVerPreview) {
    int32_t n;
    if (!readBELong(&n, ref)) return 0;
    long left = docFileBytesLeft(ref);
    if (n < 0 || (left >= 0 && n > left)) return refuseDamagedGarment();
    long pos = 0;
    if (n > 0 && (getDocFilePos(ref, &pos) != noErr || !setDocFilePos(ref, pos + n))) return 0;
  }
  if (!readNameInto(&(*garment)->styleName, ref) || !readNameInto(&(*garment)->text2, ref) ||
      !readNameInto(&(*garment)->text3, ref))
    return 0;
  if (!readArticles(garment, ref) || !readSizes(garment, ref)) return 0;
  return readGarmentFileInfo(ref);
}
