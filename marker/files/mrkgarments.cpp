/*
 * mrkgarments.cpp: the garment section of the marker file: every garment entry in list order
 * with its garment record, its pieces (pattern records) and its per-size and per-piece tables;
 * the full group tables at the end of the file; the conversions that touch garment entries
 * (the second total counts of 3016 to 3035, the mirrored partners of 3050 and the applied seam
 * widths of files before 3014).
 *
 * The garment record is the garment file's own form (storage/garfile), header and all, written
 * and read through a window onto the marker file that starts where the record does, so the
 * garment layer sees a file of its own.
 */
#include <string.h>

#include <vector>

#include "marker/files/mrkfabrics.h"
#include "marker/files/mrkfile.h"
#include "marker/files/mrkfileInt.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "geometry/edge.h"
#include "geometry/seamwidth.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"
#include "storage/garfile/garfile.h"
#include "storage/patfile/patrecord.h"

/* ---------------------------------------------------------------- the window stream */

namespace {

struct Window {
  const DocStreamRec *parent;
  long base;
};

OSErr winRead(void *c, long *n, void *buf) {
  Window *w = (Window *)c;
  return w->parent->xRead(w->parent->pCtx, n, buf);
}
OSErr winWrite(void *c, long *n, const void *buf) {
  Window *w = (Window *)c;
  return w->parent->xWrite(w->parent->pCtx, n, buf);
}
OSErr winGetPos(void *c, long *pos) {
  Window *w = (Window *)c;
  OSErr err = w->parent->xGetPos(w->parent->pCtx, pos);
  *pos -= w->base;
  return err;
}
OSErr winSetPos(void *c, long pos) {
  Window *w = (Window *)c;
  if (pos < 0) return posErr;
  return w->parent->xSetPos(w->parent->pCtx, w->base + pos);
}
OSErr winGetEOF(void *c, long *eof) {
  Window *w = (Window *)c;
  OSErr err = w->parent->xGetEOF(w->parent->pCtx, eof);
  *eof = *eof > w->base ? *eof - w->base : 0;
  return err;
}
/* The record never cuts the marker file: the marker writer sets its end itself. */
OSErr winSetEOF(void *, long) { return noErr; }
OSErr winClose(void *) { return noErr; }

/* Runs io on a window starting at the current position of ref; the position of ref ends
   behind what io moved. */
int throughWindow(short ref, int (*io)(short sub)) {
  if (!flushWriteBuffer(ref)) return 0;
  /* A copy of the file's stream record: the one docStreamOf hands out for a file is shared,
     and a file the garment layer opens meanwhile (a pattern file's preview) would take it. */
  const DocStreamRec *parent = docStreamOf(ref);
  if (!parent) return 0;
  const DocStreamRec own = *parent;
  Window w{&own, 0};
  if (w.parent->xGetPos(w.parent->pCtx, &w.base) != noErr) return 0;
  DocStreamRec s{winRead, winWrite, winGetPos, winSetPos, winGetEOF, winSetEOF, winClose, &w};
  short sub = docStreamAttach(&s);
  if (!sub) return mrkNoMemory();
  long savedRead = gReadFileVersion;
  int ok = io(sub);
  docStreamDetach(sub);
  gReadFileVersion = savedRead;
  return ok;
}

int writeGarmentRecord(short sub) { return writeGarment(sub); }
int readGarmentRecord(short sub) {
  int converted = 0;
  return readGarment(sub, &converted);
}

/* Older per-piece marks of files from 3016 to 3035, per garment entry, for the conversion
   after reading. */
struct OldMarks {
  MGarmentRec **garment;
  std::vector<uint8_t> marks;
};
std::vector<OldMarks> gOldMarks;

/* Header version from which files of 3023 on hold 80 values per size (before: 40). */
const long kHeader80Sizes = 3016;

/* Values per size in rows 2 to 5, 22 and the group runs. */
int32_t sizeTableCount(void) {
  if (gMrkFileVersion < kMrkVerSizeTables80) return 20;
  return gMrkHeaderVersion < kHeader80Sizes ? 40 : kMrkMaxSizes;
}

}  // namespace

void keepOldPieceMarks(MGarmentRec **g, const uint8_t *marks, int32_t n) {
  gOldMarks.push_back(OldMarks{g, std::vector<uint8_t>(marks, marks + n)});
}

void freeOldPieceMarks(void) { std::vector<OldMarks>().swap(gOldMarks); }

void resetSecondTotalCounts(MrkDoc **doc) {
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    int32_t k = (*e)->pieceIndex;
    bool marked = false;
    for (const OldMarks &m : gOldMarks)
      if (m.garment == (*e)->garment && k >= 0 && k < (int32_t)m.marks.size()) marked = m.marks[k];
    (*e)->requested = marked ? 0 : (*e)->total;
  }
}

/* ---------------------------------------------------------------- writing */

static int writeMGarment(MGarmentRec **g, short ref) {
  GarmentRec **saved = gCurGarment;
  GarmentRec **own = (*g)->garmentRec;
  GarmentRec **temp = nullptr;
  if (!own) {
    temp = newDefaultGarment();
    if (!temp) return 0;
    own = temp;
  }
  gCurGarment = own;
  int ok = throughWindow(ref, writeGarmentRecord);
  gCurGarment = saved;
  disposeGarment(temp);
  if (!ok) return 0;
  MGarmentRec *r = *g;
  if (!writeBELongArray(r->sizeQty, kMrkMaxSizes, ref) ||
      !writeBELongArray((*g)->sizeWords, kMrkMaxSizes, ref) ||
      !writeBELongArray((*g)->sizeIds, kMrkMaxSizes, ref) ||
      !writeFileBlock((*g)->sizeBytes, kMrkMaxSizes, ref))
    return 0;
  int32_t n = (*g)->pieceCount;
  if (!writeBELong(n, ref)) return 0;
  Boolean savedSkip = gMarkerSkipHiddenObjs;
  gMarkerSkipHiddenObjs = false;  /* every piece is stored: the count says so */
  for (int32_t i = n - 1; i >= 0; i--) {
    Boolean skip = false;
    if (!(*g)->piecePats[i] || !writePat((*g)->piecePats[i], ref, &skip)) {
      gMarkerSkipHiddenObjs = savedSkip;
      return 0;
    }
  }
  gMarkerSkipHiddenObjs = savedSkip;
  int32_t m = (*g)->bundleCount;
  if (!writeBELong(m, ref)) return 0;
  int32_t sizes = (*g)->garmentRec ? (*(*g)->garmentRec)->sizeCount : 0;
  for (int32_t s = 0; m > 0 && s < sizes; s++) {
    std::vector<int32_t> copy(m, 0);
    if ((*g)->bundleReversed[s]) memcpy(copy.data(), (*g)->bundleReversed[s], (size_t)m * 4);
    if (!writeBELongArray(copy.data(), m, ref)) return 0;
  }
  for (int side = 0; side < 4; side++)
    if (!writeBEDoubleArray(bufferSides(*g, side), n, ref)) return 0;
  MGarmentRec *q = *g;
  if (!writeBELongArray((int32_t *)q->pieceFlags, n, ref) ||
      !writeFileBlock((*g)->pieceByte1, n, ref) || !writeFileBlock((*g)->pieceByte2, n, ref) ||
      !writeBELongArray((*g)->rotationStep, n, ref) || !writeBELongArray((*g)->pieceZero, n, ref) ||
      !writeBEShortArray((*g)->pieceOnes, n, ref) || !writeFileBlock((*g)->pieceByte3, n, ref) ||
      !writeBELong((int32_t)(*g)->flags, ref) || !writeBELong((*g)->index, ref) ||
      !writeBELong((*g)->filesWord, ref) || !saveName((*g)->note ? (*g)->note : "", ref) ||
      !writeBELongArray((*g)->firstBundle, kMrkMaxSizes, ref) ||
      !writeBELongArray((int32_t *)(*g)->pieceLayerBits, n, ref) ||
      !writeBEDoubleArray((*g)->pieceDouble, n, ref))
    return 0;
  int32_t k = (*(*gCurMarker)->params)->layerCount;
  for (int32_t run = 0; run < k; run++)
    if (!writeBELongArray(&(*g)->layerCounts[0][0] + 6 * run, kMrkMaxSizes, ref)) return 0;
  return 1;
}

int writeMrkGarments(short ref) {
  if (!writeBELong((*gCurMarker)->garmentCount, ref)) return 0;
  int32_t n = 0;
  for (MGarmentRec **g = (*gCurMarker)->garments; g; g = (*g)->next, n++)
    if (!writeMGarment(g, ref)) return 0;
  /* The count written must be the entries that follow. */
  return n == (*gCurMarker)->garmentCount ? 1 : mrkRefuseDamaged();
}

/* ---------------------------------------------------------------- reading */

/* Reads count values of each of the per-piece arrays; kind 1 bytes, 2 shorts, 4 longs, 8 doubles. */
static int readPieceArray(void *dst, int kind, int32_t n, short ref) {
  switch (kind) {
    case 1: return readFileBlock(dst, n, ref);
    case 2: return readBEShortArray((int16_t *)dst, n, ref);
    case 4: return readBELongArray((int32_t *)dst, n, ref);
    default: return readBEDoubleArray((double *)dst, n, ref);
  }
}

static int readMGarment(short ref) {
  MrkDoc **doc = gCurMarker;
  GarmentRec **garment = newDefaultGarment();
  if (!garment) return mrkNoMemory();
  GarmentRec **saved = gCurGarment;
  gCurGarment = garment;
  int ok = throughWindow(ref, readGarmentRecord);
  gCurGarment = saved;
  PatDoc **pats = ok ? newPatDoc() : nullptr;
  if (!ok || !pats) {
    disposeGarment(garment);
    return ok ? mrkNoMemory() : 0;
  }
  MGarmentRec **tail = appendMGarment(pats, doc);
  if (tail == (MGarmentRec **)-1) {
    disposePatDoc(pats);
    disposeGarment(garment);
    return 0;
  }
  MGarmentRec **g = tail ? (*tail)->next : (*doc)->garments;
  (*g)->garmentRec = garment;
  long v = gMrkFileVersion;
  int32_t count = sizeTableCount();
  if (!readBELongArray((*g)->sizeQty, count, ref) || !readBELongArray((*g)->sizeWords, count, ref) ||
      !readBELongArray((*g)->sizeIds, count, ref) || !readFileBlock((*g)->sizeBytes, count, ref))
    return 0;
  int32_t n = 0;
  if (!readBELong(&n, ref) || !mrkCheckCount(n, kMrkMaxPieces, 1, ref)) return 0;
  PatDoc **savedDoc = gCurPatDoc;
  gCurPatDoc = pats;
  for (int32_t i = n - 1; i >= 0; i--) {
    if (!readPat(ref)) {
      gCurPatDoc = savedDoc;
      return 0;
    }
    (*g)->piecePats[i] = (*pats)->firstPat;
    (*g)->pieceCount = n - i;
  }
  gCurPatDoc = savedDoc;
  (*g)->pieceCount = n;
  if (v >= kMrkVerCopyArrays) {
    int32_t m = 0;
    int32_t sizes = (*garment)->sizeCount;
    if (!readBELong(&m, ref) || !mrkCheckCount(m, 0x7FFFFFFF / 4, (long)sizes * 4, ref)) return 0;
    (*g)->bundleCount = m;
    for (int32_t s = 0; m > 0 && s < sizes && s < kMrkMaxSizes; s++) {
      int32_t *block = (int32_t *)NewPtrClear((Size)m * 4);
      if (allocFailed(block)) return 0;
      (*g)->bundleReversed[s] = block;
      if (!readBELongArray(block, m, ref)) return 0;
    }
  }
  if (v >= kMrkVerBufferModes) {
    for (int side = 0; side < 4; side++)
      if (!readBEDoubleArray(bufferSides(*g, side), n, ref)) return 0;
    if (!readBELongArray((int32_t *)(*g)->pieceFlags, n, ref)) return 0;
  } else if (v >= kMrkVerInnerPoly) {
    if (!readBEDoubleArray((*g)->bufferLeft, n, ref)) return 0;
    for (int side = 1; side < 4; side++)
      memcpy(bufferSides(*g, side), (*g)->bufferLeft, (size_t)n * sizeof(double));
    memset((*g)->pieceFlags, 0, sizeof (*g)->pieceFlags);
  }
  struct Row {
    long from;
    int kind;
    void *dst;
  };
  MGarmentRec *r = *g;
  const Row rows[] = {{kMrkVerPieceFlags, 1, r->pieceByte1}, {kMrkVerMirrorBytes, 1, r->pieceByte2},
                      {kMrkVerPieceMarks, 4, r->rotationStep}, {kMrkVerL3W1, 4, r->pieceZero},
                      {kMrkVerL3W1, 2, r->pieceOnes}};
  for (const Row &row : rows)
    if (v >= row.from && !readPieceArray(row.dst, row.kind, n, ref)) return 0;
  if (v >= kMrkVerPieceMarks && v <= kMrkVerE6) {
    std::vector<uint8_t> old((size_t)n);
    if (n > 0 && !readFileBlock(old.data(), n, ref)) return 0;
    keepOldPieceMarks(g, old.data(), n);
  }
  if (v >= kMrkVerPieceMarks && !readFileBlock((*g)->pieceByte3, n, ref)) return 0;
  int32_t word = 0;
  if (v >= kMrkVerGarmentFlags) {
    if (!readBELong(&word, ref)) return 0;
    (*g)->flags = (uint32_t)word;
  }
  if (v >= kMrkVerGarmentIndex && !readBELong(&(*g)->index, ref)) return 0;
  if (v >= kMrkVerTimeStamp && !readBELong(&(*g)->filesWord, ref)) return 0;
  DisposePtr((*g)->note);
  (*g)->note = nullptr;
  if (v >= kMrkVerGarmentFabric) {
    char *name = readName(ref);
    if (name == kReadNameFailed || allocFailed(name)) return 0;
    (*g)->note = name;
  } else {
    const char *fabric = (*(*doc)->params)->fabricName;
    char *copy = newCStrCopy(fabric ? fabric : "");
    if (!copy) return 0;
    (*g)->note = copy;
  }
  /* The entry's fabric is the one the file names: matching, merging and the marker's own
     fabric read it. */
  if (!setFabricFromCStr(&(*g)->fabricName, (*g)->note, 0)) return 0;
  if (v >= kMrkVerQ5) {
    if (!readBELongArray((*g)->firstBundle, count, ref)) return 0;
    if (v == kMrkVerQ5) {
      long pos = 0;
      if (!mrkCheckCount(n, kMrkMaxPieces, 1, ref) || getDocFilePos(ref, &pos) != noErr ||
          !setDocFilePos(ref, pos + n))
        return 0;
    }
  }
  if (v >= kMrkVerL4 && !readBELongArray((int32_t *)(*g)->pieceLayerBits, n, ref)) return 0;
  if (v >= kMrkVerSpacing && !readBEDoubleArray((*g)->pieceDouble, n, ref)) return 0;
  if (v >= kMrkVerGroups) {
    int32_t k = (*(*doc)->params)->layerCount;
    for (int32_t run = 0; run < k; run++)
      if (!readBELongArray(&(*g)->layerCounts[0][0] + 6 * run, count, ref)) return 0;
  }
  return 1;
}

int readMrkGarments(short ref) {
  int32_t n = 0;
  if (!readBELong(&n, ref) || !mrkCheckCount(n, 100000, 8, ref)) return 0;
  for (int32_t i = 0; i < n; i++)
    if (!readMGarment(ref)) return 0;
  return 1;
}

/* ---------------------------------------------------------------- full group tables */

static const int32_t kGroupValues = kMrkMaxSizes * kMrkMaxLayers;

/* The first value of the group table that the runs of the garment section do not hold. */
static int32_t firstValueBeyondRuns(void) {
  int32_t k = (*(*gCurMarker)->params)->layerCount;
  return k > 0 ? 6 * (k - 1) + kMrkMaxSizes : 0;
}

int writeMrkGroupTables(short ref) {
  int32_t from = firstValueBeyondRuns();
  /* Nothing beyond the runs to keep: no block, as in the older layout. */
  bool any = false;
  for (MGarmentRec **g = (*gCurMarker)->garments; g && !any; g = (*g)->next)
    for (int32_t i = from; i < kGroupValues && !any; i++) any = (&(*g)->layerCounts[0][0])[i] != 0;
  if (!any) return 1;
  if (!writeFileTag('G', 'R', 'P', ref) || !writeBELong((*gCurMarker)->garmentCount, ref)) return 0;
  for (MGarmentRec **g = (*gCurMarker)->garments; g; g = (*g)->next)
    if (!writeBELongArray(&(*g)->layerCounts[0][0] + from, kGroupValues - from, ref)) return 0;
  return 1;
}

int readMrkGroupTables(short ref) {
  /* Bytes after the linked items that are not our block are left alone, as every reader of the
     older layout leaves them. */
  long left = docFileBytesLeft(ref);
  if (left < 4) return 1;
  unsigned char c[4];
  if (!readFileTag(&c[0], &c[1], &c[2], &c[3], ref)) return 0;
  if (c[0] != 'G' || c[1] != 'R' || c[2] != 'P') return 1;
  int32_t n = 0;
  if (!readBELong(&n, ref)) return 0;
  if (n != (*gCurMarker)->garmentCount) return mrkRefuseDamaged();
  int32_t from = firstValueBeyondRuns();
  if (!mrkCheckCount(n, 100000, (long)(kGroupValues - from) * 4, ref)) return 0;
  for (MGarmentRec **g = (*gCurMarker)->garments; g; g = (*g)->next)
    if (!readBELongArray(&(*g)->layerCounts[0][0] + from, kGroupValues - from, ref)) return 0;
  return 1;
}

/* ---------------------------------------------------------------- files of 3050 */

/* Marks a generated mirrored partner again, with its linked copies and annotations. */
static void markMirrorFamily(PatRec **pat) {
  (*pat)->options |= kPatOptionMarkerHidden;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (l->object) (*(PatRec **)l->object)->options |= kPatOptionMarkerHidden;
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next)
    if (l->object) ((AnnotRec *)l->object)->flags |= kAnnotMarkerHidden;
}

void fixVersion3050Pats(MrkDoc **doc) {
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) {
    if (!(*g)->patDoc) continue;
    for (PatRec **p = (*(*g)->patDoc)->firstPat; p; p = (*p)->next)
      if ((*p)->options & kPatOptionMarkerHidden) markMirrorFamily(p);
  }
}

/* ---------------------------------------------------------------- files before 3014 */

/* The seam width an outline edge already reflects is a value kept with the cut line, and the
   files before 3014 held no sound one: it is set to 0 on every outline edge of every pattern of
   the marker (the width to apply is kept). */
static void resetAppliedWidths(PatRec **pat) {
  for (; pat; pat = (*pat)->next)
    if ((*pat)->outline) restoreAppliedSeamWidths((*pat)->outline, 0);
}

void resetVertexCacheValues(MrkDoc **doc) {
  if ((*doc)->patDoc) resetAppliedWidths((*(*doc)->patDoc)->patterns);
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    if ((*g)->patDoc) resetAppliedWidths((*(*g)->patDoc)->firstPat);
}
