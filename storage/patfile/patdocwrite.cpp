/*
 * patdocwrite.cpp: writing a pattern document file (see patdocfile.h).
 *
 * The index comes first in the file but can only be filled once every record is written: the
 * writer reserves its room, writes the sections while noting each record's position and
 * length, and finally goes back and writes the index over the reserved room. Saved states are
 * written with the same routines as the document's own content by putting each state on view
 * in turn.
 */
#include <utility>
#include <vector>

#include "geometry/constrline.h"
#include "patmodel/altsets.h"
#include "patmodel/annot.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/savedstate.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/patdocfileInt.h"
#include "storage/patfile/patrecord.h"

static int writeEmptyPreview(PatDoc **, short ref) { return writeBELong(0, ref); }

int (*gWritePatPreviewHook)(PatDoc **doc, short ref) = writeEmptyPreview;

static bool isWrittenPat(PatRec **p) { return !((*p)->status & kStatusHidden); }
static bool isWrittenAnnot(const AnnotRec *a) { return !(a->flags & kAnnotHidden); }
static bool isWrittenImage(const ImageObjRec *i) { return !(i->flags & kImageHidden); }

/* The largest list an index can describe: its count is 16 bits. */
static int allocIndexList(SectionIndexList *list, long count) {
  list->count = 0;
  list->room = 0;
  list->entries = nullptr;
  if (count > 32767) return refuseDamagedDoc();
  if (count == 0) return 1;
  list->entries = (SectionIndexEntry *)NewPtrClear((Size)(count * (long)sizeof(SectionIndexEntry)));
  if (allocFailed(list->entries)) return 0;
  list->room = (int16_t)count;
  return 1;
}

/* The lists of one index record for the content on view; their size in the file. */
static int buildSectionIndexLists(SectionIndexRec *rec, long *bytes) {
  PatDoc *d = *gCurPatDoc;
  long pats = 0, annots = 0, images = 0;
  for (PatRec **p = d->firstPat; p; p = (*p)->next) pats += isWrittenPat(p);
  DocObjLists *lists = *d->objLists;
  for (AnnotRec *a = lists->annots; a; a = a->next) annots += isWrittenAnnot(a);
  for (ImageObjRec *i = lists->images; i; i = i->next) images += isWrittenImage(i);
  if (!allocIndexList(&rec->lists[kIndexPats], pats) ||
      !allocIndexList(&rec->lists[kIndexAnnots], annots) ||
      !allocIndexList(&rec->lists[kIndexImages], images))
    return 0;
  *bytes += 6 + 12 * (pats + annots + images);
  return 1;
}

static int writeZeros(long n, short ref) {
  static const unsigned char kZeros[256] = {};
  while (n > 0) {
    long chunk = n < (long)sizeof kZeros ? n : (long)sizeof kZeros;
    if (!writeFileBlock(kZeros, chunk, ref)) return 0;
    n -= chunk;
  }
  return 1;
}

int reserveSectionIndex(short ref) {
  if (getDocFilePos(ref, &gSectionIndexPos) != noErr) return refuseDamagedDoc();
  long bytes = 4;
  int ok = buildSectionIndexLists(&gSectionIndex[0], &bytes);
  PatDoc **doc = gCurPatDoc;
  for (int i = 0; ok && i < (*doc)->savedStateCount; i++) {
    switchShownState(i, -1);
    ok = buildSectionIndexLists(&gSectionIndex[i + 1], &bytes);
  }
  switchShownState(-1, -1);
  return ok && writeZeros(bytes, ref);
}

/* Notes the record just written in the next entry of a list of the current index record. */
static int noteEntry(int list, int32_t id, long start, short ref) {
  long end = 0;
  if (getDocFilePos(ref, &end) != noErr) return refuseDamagedDoc();
  SectionIndexList *l = &gCurSectionIndex->lists[list];
  if (l->count >= l->room || end > 0x7fffffffL) return refuseDamagedDoc();
  l->entries[l->count++] = SectionIndexEntry{id, (int32_t)start, (int32_t)(end - start)};
  return 1;
}

int writePats(short ref) {
  PatDoc **doc = gCurPatDoc;
  int32_t mode = (*(*doc)->state)->gradeMode;
  setGradingMode(doc, 0);
  int ok = 1;
  for (PatRec **p = (*doc)->firstPat; ok && p; p = (*p)->next) {
    if (!isWrittenPat(p)) continue;
    long start = 0;
    Boolean skip = 0;
    ok = getDocFilePos(ref, &start) == noErr && writePat(p, ref, &skip);
    if (ok && !skip) ok = noteEntry(kIndexPats, (*p)->id, start, ref);
  }
  setGradingMode(doc, mode);
  return ok;
}

/* Last to first: the reader puts each line at the head of the list, so the list comes back in
   its order. */
static int writeConstrLines(short ref) {
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  int32_t count = 0;
  for (ConstrLineRec *c = lists->constrLines; c; c = c->next) count += !(c->flags & kObjHidden);
  if (!writeBELong(count, ref)) return 0;
  if (count == 0) return 1;
  ConstrLineRec **written = (ConstrLineRec **)NewPtr((Size)(count * (long)sizeof(ConstrLineRec *)));
  if (allocFailed(written)) return 0;
  int32_t n = 0;
  for (ConstrLineRec *c = lists->constrLines; c; c = c->next)
    if (!(c->flags & kObjHidden)) written[n++] = c;
  int ok = 1;
  while (ok && n > 0) {
    const ConstrLineRec *c = written[--n];
    ok = writeBEDouble(c->a, ref) && writeBEDouble(c->b, ref) && writeBEDouble(c->c, ref) &&
         writeFileByte((uint8_t)(c->flags & kConstrFileLocked), ref);
  }
  DisposePtr((Ptr)written);
  return ok;
}

static int writeImageRecord(ImageObjRec *img, short ref) {
  uint16_t flags = (uint16_t)(img->flags & kImageFileFlags);
  if (!img->owner) flags &= (uint16_t)~kImageAttached;
  if (!writeBEShort((int16_t)flags, ref) || !writeBELong(img->id, ref) ||
      !saveName(img->fileName, ref) || !writeBEDRect(img->bounds, ref) ||
      !writeBEDouble(img->angle, ref) || !writeBEDouble(img->naturalWidth, ref) ||
      !writeBEDouble(img->naturalHeight, ref) || !saveName(img->text1, ref) ||
      !saveName(img->text2, ref))
    return 0;
  if (!(flags & kImageAttached)) return 1;
  AttachLinkRec *link = findImageLink(img);
  return writeBELong((*img->owner)->id, ref) && writeFileByte(link ? link->linkFlags : 0, ref);
}

static int writeImages(short ref) {
  for (ImageObjRec *img = (*(*gCurPatDoc)->objLists)->images; img; img = img->next) {
    if (!isWrittenImage(img)) continue;
    long start = 0;
    if (getDocFilePos(ref, &start) != noErr || !writeImageRecord(img, ref) ||
        !noteEntry(kIndexImages, img->id, start, ref))
      return 0;
  }
  return 1;
}

static int writeAnnots(short ref) {
  for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next) {
    if (!isWrittenAnnot(a)) continue;
    long start = 0;
    Boolean skip = 0;
    if (getDocFilePos(ref, &start) != noErr || !writeAnnotation(a, ref, &skip)) return 0;
    if (!skip && !noteEntry(kIndexAnnots, a->id, start, ref)) return 0;
  }
  return 1;
}

int writeObjLists(short ref) {
  return writeConstrLines(ref) && writeImages(ref) && writeAnnots(ref);
}

int writeSavedStates(short ref) {
  PatDoc **doc = gCurPatDoc;
  int32_t count = (*doc)->savedStateCount;
  if (!writeBELong(count, ref)) return 0;
  int ok = 1;
  for (int i = 0; ok && i < count; i++) {
    gCurSectionIndex = &gSectionIndex[i + 1];
    switchShownState(i, -1);
    /* A state on view has no construction lines: its count is written as 0. */
    ok = writePats(ref) && writeObjLists(ref);
  }
  switchShownState(-1, -1);
  gCurSectionIndex = &gSectionIndex[0];
  return ok;
}

/* marker's export numbers the patterns it writes 2, 3, ... in list order and sets the counter
   behind them, so that the file carries none of the marker's own ids; the ids and the counter
   are given back after the write. */
struct ExportIds {
  PatDoc **doc = nullptr;
  std::vector<std::pair<PatRec **, int32_t>> kept;
  int32_t counter = 0;
};

static bool exportsForMarker(void) { return gProgram == kProgramMarker && gMrkPatExport; }

static void renumberForExport(PatDoc **doc, ExportIds *ids) {
  ids->doc = doc;
  ids->counter = (*doc)->nextPatId;
  int32_t next = 2;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    ids->kept.emplace_back(p, (*p)->id);
    if (isWrittenPat(p) && !((*p)->options & kPatOptionMarkerHidden)) (*p)->id = next++;
  }
  (*doc)->nextPatId = next;
}

static void restoreExportIds(const ExportIds &ids) {
  for (const auto &k : ids.kept) (*k.first)->id = k.second;
  (*ids.doc)->nextPatId = ids.counter;
}

int writePatDoc(short ref) {
  PatDoc **doc = gCurPatDoc;
  ExportIds ids;
  if (exportsForMarker()) renumberForExport(doc, &ids);
  /* Edits made while a state is on view belong to that state: file its heads back first, so
     that the document's own content is what record 0 describes. */
  int32_t shown = (*doc)->shownState;
  if (shown != -1) switchShownState(-1, shown);
  long count = (*doc)->savedStateCount + 1;
  int ok = allocSectionIndex(count) && setDocFilePos(ref, 0) && writeFileHeader(ref) &&
           writeFileTag('P', 'A', 'T', ref) && gWritePatPreviewHook(doc, ref) &&
           reserveSectionIndex(ref);
  if (ok) {
    gCurSectionIndex = &gSectionIndex[0];
    ok = writePats(ref) && writeObjLists(ref) && writeSavedStates(ref) &&
         writeOutputSettings(ref) && writeStateDescs(ref) && writeDocTrailer(ref) &&
         writeSectionIndex(count, ref);
  }
  freeSectionIndex(count);
  if (shown != -1) switchShownState(shown, -1);
  if (ids.doc) restoreExportIds(ids);
  return ok;
}
