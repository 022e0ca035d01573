/*
 * patdocindex.cpp: the section index of the pattern document file (see patdocfile.h).
 *
 * Every count, offset and length read is checked against the file before it is used: a
 * record must lie wholly inside the file, so that the readers can seek to it blindly.
 */
#include "storage/patfile/patdocfile.h"

#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patdocfileInt.h"

// Holds the table that tells where each record of a pattern document lies, one index record for
// the document and one per saved state. Reading allocates the table, fills it list by list and
// makes record 0 current; the section readers then seek through gCurSectionIndex. Writing happens
// last, back at gSectionIndexPos, once the offsets and lengths are known. All of this state is
// global, so one index exists at a time and must be freed before the next is allocated.
SectionIndexRec *gSectionIndex = nullptr;
long gSectionIndexCount = 0;
SectionIndexRec *gCurSectionIndex = nullptr;
long gSectionIndexPos = 0;

int allocSectionIndex(long count) {
  gSectionIndex = nullptr;
  gSectionIndexCount = 0;
  gCurSectionIndex = nullptr;
  // Cleared memory gives every list count 0 and nil entries, which freeSectionIndex relies on
  // after a read that stopped halfway.
  SectionIndexRec *index = (SectionIndexRec *)NewPtrClear((Size)(count * (long)sizeof(SectionIndexRec)));
  if (allocFailed(index)) return 0;
  gSectionIndex = index;
  gSectionIndexCount = count;
  gCurSectionIndex = index;
  return 1;
}

void freeSectionIndex(long count) {
  if (!gSectionIndex) return;
  for (long r = 0; r < count && r < gSectionIndexCount; r++)
    for (int l = 0; l < kIndexLists; l++)
      if (gSectionIndex[r].lists[l].entries) DisposePtr((Ptr)gSectionIndex[r].lists[l].entries);
  DisposePtr((Ptr)gSectionIndex);
  gSectionIndex = nullptr;
  gSectionIndexCount = 0;
  gCurSectionIndex = nullptr;
}

int refuseDamagedDoc(void) {
  static const unsigned char kEmpty[] = {0};
  fileErrorMessage(kErrReadFailed, kEmpty);
  return 0;
}

/* One list of a record: S count, then per entry id, offset and length. */
static int readIndexList(SectionIndexList *list, long fileLen, short ref) {
  int16_t count;
  if (!readBEShort(&count, ref)) return 0;
  // Ids take 4 or 2 bytes, offset and length 4 each: 100 entries need 1200 or 1000 bytes. A
  // negative byte count left skips the size test.
  long entrySize = gReadFileVersion >= kVerLongIndexIds ? 12 : 10;
  long left = docFileBytesLeft(ref);
  if (count < 0 || (left >= 0 && (long)count * entrySize > left))
    return refuseDamagedDoc();
  list->count = 0;
  if (count == 0) return 1;
  SectionIndexEntry *e = (SectionIndexEntry *)NewPtrClear((Size)(count * (long)sizeof(SectionIndexEntry)));
  if (allocFailed(e)) return 0;
  list->entries = e;
  for (int i = 0; i < count; i++) {
    if (gReadFileVersion >= kVerLongIndexIds) {
      if (!readBELong(&e[i].id, ref)) return 0;
    } else {
      int16_t id;
      if (!readBEShort(&id, ref)) return 0;
      e[i].id = id;
    }
    if (!readBELong(&e[i].offset, ref) || !readBELong(&e[i].length, ref)) return 0;
    // The sum is taken in 64 bits: 2000000000 + 2000000000 would overflow 32.
    if (e[i].offset < 0 || e[i].length < 0 ||
        (long long)e[i].offset + (long long)e[i].length > (long long)fileLen)
      return refuseDamagedDoc();
    // The count grows with each checked entry, so it never covers an unread one.
    list->count = (int16_t)(i + 1);
  }
  return 1;
}

int readSectionIndex(short ref) {
  long fileLen = docFileLength(ref);
  if (fileLen < 0) return 0;
  int32_t count = 1;
  if (gReadFileVersion >= kVerSavedStates) {
    if (!readBELong(&count, ref)) return 0;
    if (count < 1 || count > kMaxSavedStates + 1)
      return refuseDamagedDoc();
  }
  if (!allocSectionIndex(count)) return 0;
  for (long r = 0; r < count; r++) {
    SectionIndexRec *rec = &gSectionIndex[r];
    if (!readIndexList(&rec->lists[kIndexPats], fileLen, ref)) return 0;
    if (gReadFileVersion >= kVerAnnotIndex && !readIndexList(&rec->lists[kIndexAnnots], fileLen, ref))
      return 0;
    if (gReadFileVersion >= kVerImageIndex && !readIndexList(&rec->lists[kIndexImages], fileLen, ref))
      return 0;
  }
  gCurSectionIndex = &gSectionIndex[0];
  return 1;
}

int writeSectionIndex(long count, short ref) {
  if (!flushWriteBuffer(ref)) return 0;
  long end = 0;
  if (getDocFilePos(ref, &end) != noErr) return refuseDamagedDoc();
  // Cuts off anything an earlier, longer content left behind the data.
  if (!setDocFileEnd(ref, end)) return 0;
  // The index overwrites space set aside earlier and moves nothing, so it must not outgrow it: one
  // record with two patterns takes 4 + 3 * 2 + 2 * 12 = 34 bytes.
  if (!setDocFilePos(ref, gSectionIndexPos)) return 0;
  if (!writeBELong((int32_t)count, ref)) return 0;
  for (long r = 0; r < count; r++) {
    for (int l = 0; l < kIndexLists; l++) {
      const SectionIndexList *list = &gSectionIndex[r].lists[l];
      if (!writeBEShort(list->count, ref)) return 0;
      for (int i = 0; i < list->count; i++) {
        const SectionIndexEntry *e = &list->entries[i];
        if (!writeBELong(e->id, ref) || !writeBELong(e->offset, ref) ||
            !writeBELong(e->length, ref))
          return 0;
      }
    }
  }
  if (!flushWriteBuffer(ref)) return 0;
  /* Leave the mark at the end of the data, where a caller would go on. */
  return setDocFilePos(ref, end);
}
