/*
 * pattables.cpp: the object tables of a pattern document file and the deferred links
 * (pattables.h).
 *
 * The tables are the section index's first record, which readSectionIndex has already
 * checked against the file; each entry is checked again before it is sought, because the
 * tables outlive that read and are public. A record read by id must end where its entry
 * says, as in the whole-document reader, or it is taken out again and refused.
 */
#include "storage/patfile/pattables.h"

#include "patmodel/annot.h"
#include "patmodel/gradedbound.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/strutils.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileheader.h"
#include "storage/files/fileinfo.h"
#include "storage/patfile/patdocfileInt.h"
#include "storage/patfile/patrecord.h"

#include <string.h>

SectionIndexList gPatObjTables[kIndexLists];
PendingLinkTable gDeferredLinks[kPendingTables];
Boolean gDeferAttachLists = 0;

namespace {

const char kDetachedMsg[] =
    "Some annotations, images or linked copies of the patterns read could not be joined to "
    "their patterns.";

void freeTables(void) {
  for (SectionIndexList &l : gPatObjTables) {
    DisposePtr(reinterpret_cast<Ptr>(l.entries));
    l = SectionIndexList{0, nullptr, 0};
  }
}

void emptyDeferredLinks(void) {
  for (PendingLinkTable &t : gDeferredLinks) t.count = 0;
}

/* The entry of the table with the id; nil when there is none. */
const SectionIndexEntry *findEntry(int kind, int32_t id) {
  /* 16-bit ids before 32-bit ones were kept: the index holds them sign-extended. */
  if (gReadFileVersion < kVerLongIndexIds) id = (int16_t)id;
  const SectionIndexList &l = gPatObjTables[kind];
  for (int i = 0; i < l.count; i++)
    if (l.entries[i].id == id) return &l.entries[i];
  return nullptr;
}

/* Sets the mark to the record of e after checking that the record lies in the file; 0 after
   the damaged-file message. */
bool entryInFile(const SectionIndexEntry &e, short ref) {
  long fileLen = docFileLength(ref);
  return fileLen >= 0 && e.offset >= 0 && e.length >= 0 &&
         (long long)e.offset + (long long)e.length <= (long long)fileLen;
}

int seekEntry(const SectionIndexEntry &e, short ref) {
  if (!entryInFile(e, ref)) return refuseDamagedDoc();
  return setDocFilePos(ref, e.offset);
}

/* Reads the pattern of e into the head of the list with the entry's id; 1, or 0 with nothing
   added. */
int readEntryPat(const SectionIndexEntry &e, short ref) {
  PatDoc **doc = gCurPatDoc;
  PatRec **before = (*doc)->firstPat;
  if (!seekEntry(e, ref) || !readPat(ref)) return 0;
  if ((*doc)->firstPat == before) return 0;
  if (!endsAtEntry(e, ref) || e.id > kMaxReadPatId) {
    dropHeadPat();
    return refuseDamagedDoc();
  }
  (*(*doc)->firstPat)->id = e.id;
  if (e.id >= (*doc)->nextPatId && e.id < 0x7fffffff) (*doc)->nextPatId = e.id + 1;
  return 1;
}

/* A read object that could not be joined loses its link marks, so that it is consistent as a
   free object. */
void detachCopy(PatRec **copy) {
  (*copy)->attrs &= (uint8_t)~kAttrLinkedCopy;
  (*copy)->parent = nullptr;
}

}  // namespace

int addDeferredLink(int list, int32_t id, uint8_t linkFlags, uint8_t linkFlags2) {
  if (list < 0 || list >= kPendingTables) return 0;
  return appendLinkEntry(&gDeferredLinks[list], nullptr, id, linkFlags, linkFlags2);
}

int readPatObjTables(short ref) {
  freeTables();
  emptyDeferredLinks();
  resetPendingLinks();
  long version = 0;
  if (!setDocFilePos(ref, 0) ||
      !acceptFileHeader(ref, 'P', 'A', 'T', kMsgNotPatDoc, &version) ||
      !skipPreviewBlock(version, ref))
    return 0;
  int ok = readSectionIndex(ref);
  if (ok) {
    /* The tables take over the first record's lists. */
    for (int k = 0; k < kIndexLists; k++) {
      gPatObjTables[k] = gSectionIndex[0].lists[k];
      gSectionIndex[0].lists[k] = SectionIndexList{0, nullptr, 0};
    }
  }
  freeSectionIndex(gSectionIndexCount);
  return ok;
}

void freePatObjTables(void) {
  freeTables();
  freeLinkTables(gDeferredLinks);
}

int readAllTablePats(short ref) {
  const SectionIndexList &l = gPatObjTables[kIndexPats];
  /* Every pattern is read: copies are linked by their own parent references, as in the
     whole-document read, and nothing is deferred. */
  for (int i = l.count - 1; i >= 0; i--) {
    if (!readEntryPat(l.entries[i], ref)) {
      showPatNotRead();
      continue;
    }
    deselectPat((*gCurPatDoc)->firstPat, 1);
  }
  if (l.count == 0) return 1;
  /* Behind the pattern section, when its last entry lies in the file. */
  const SectionIndexEntry &last = l.entries[l.count - 1];
  if (entryInFile(last, ref)) seekBehindList(&l, ref);
  return 1;
}

int readTablePatById(int32_t id, Boolean keep, short ref) {
  const SectionIndexEntry *e = findEntry(kIndexPats, id);
  if (e == nullptr) return -1;
  long kept[kPendingTables];
  for (int k = 0; k < kPendingTables; k++) kept[k] = gDeferredLinks[k].count;
  Boolean wasDeferring = gDeferAttachLists;
  gDeferAttachLists = 1;
  int result = readEntryPat(*e, ref);
  gDeferAttachLists = wasDeferring;
  if (keep)
    for (int k = 0; k < kPendingTables; k++) gDeferredLinks[k].count = kept[k];
  return result;
}

int readTableAnnotById(int32_t id, short ref) {
  const SectionIndexEntry *e = findEntry(kIndexAnnots, id);
  if (e == nullptr) return -1;
  if (!seekEntry(*e, ref) || !readAnnotation(ref)) return 0;
  if (!endsAtEntry(*e, ref)) {
    dropHeadAnnot();
    return refuseDamagedDoc();
  }
  (*(*gCurPatDoc)->objLists)->annots->id = e->id;
  return 1;
}

int readTableImageById(int32_t id, short ref) {
  const SectionIndexEntry *e = findEntry(kIndexImages, id);
  if (e == nullptr) return -1;
  ImageObjRec *img = nullptr;
  if (!seekEntry(*e, ref) || !readImageRecord(ref, &img)) return 0;
  if (!endsAtEntry(*e, ref)) {
    dropHeadImage();
    return refuseDamagedDoc();
  }
  img->id = e->id;
  return 1;
}

int resolveDeferredLinks(PatRec **owner, short ref) {
  int ok = 1;
  PatDoc **doc = gCurPatDoc;
  /* Entries are copied before each read: reading may grow (and move) the lists. */
  for (long i = 0; owner != nullptr && i < gDeferredLinks[kPendingCopies].count; i++) {
    PendingLinkRec e = gDeferredLinks[kPendingCopies].entries[i];
    if (readTablePatById(e.patId, 1, ref) != 1) {
      ok = 0;
      continue;
    }
    PatRec **copy = (*doc)->firstPat;
    /* The copy's own parent reference is made here, not again by id. */
    dropPendingLinksOf(copy);
    detachCopy(copy);
    if (!linkChildPat(copy, owner, e.linkFlags, e.linkFlags2)) {
      ok = 0;
    }
    deselectPat(copy, 1);
    if (!rebuildGradedBounds(copy)) ok = 0;
  }
  for (long i = 0; owner != nullptr && i < gDeferredLinks[kPendingAnnots].count; i++) {
    PendingLinkRec e = gDeferredLinks[kPendingAnnots].entries[i];
    if (readTableAnnotById(e.patId, ref) != 1) {
      ok = 0;
      continue;
    }
    AnnotRec *a = (*(*doc)->objLists)->annots;
    dropPendingLinksOf(a);
    a->flags &= (uint16_t)~kAnnotAttached;
    if (!attachAnnotToPat(a, owner, e.linkFlags)) {
      a->flags &= (uint16_t)~kAnnotAttached;
      a->owner = nullptr;
      ok = 0;
    }
    deselectAnnot(a, 1);
  }
  for (long i = 0; owner != nullptr && i < gDeferredLinks[kPendingImages].count; i++) {
    PendingLinkRec e = gDeferredLinks[kPendingImages].entries[i];
    if (readTableImageById(e.patId, ref) != 1) {
      ok = 0;
      continue;
    }
    ImageObjRec *img = (*(*doc)->objLists)->images;
    dropPendingLinksOf(img);
    img->flags &= (uint16_t)~kImageAttached;
    if (!attachImageToPat(img, owner, e.linkFlags)) {
      img->flags &= (uint16_t)~kImageAttached;
      img->owner = nullptr;
      ok = 0;
    }
    deselectImage(img, 1);
  }
  if (owner != nullptr) retransformPatImages(owner);
  emptyDeferredLinks();
  /* What the objects read name themselves (a pattern read by id that is a linked copy, an
     annotation read on its own): joined by id, or left free with a message. */
  if (!resolvePendingLinks()) {
    internalMessageC(kDetachedMsg);
    ok = 0;
  }
  resetPendingLinks();
  return ok;
}

long findPStrIndex(const Str255 *names, long count, const char *name) {
  if (names == nullptr || name == nullptr) return -1;
  Str255 wanted;
  CopyCStringToPascal(name, wanted);
  for (long i = 0; i < count; i++)
    if (equalTextIgnoringCaseAndMarks(names[i], wanted)) return i;
  return -1;
}
