/*
 * mrkplaced.cpp: the placed-piece section, the placement block and the linked-items block of
 * the marker file.
 *
 * The linked items (the linked-copy patterns and the attached annotations of the marker's own
 * pattern document) are written and read whole. Placed pieces, saved placement versions and
 * the stored placed pieces of the placement block wait for the placed-piece records of the
 * marker model: until then a marker that has any is not written (the write fails with a
 * message, and the attempt is recorded in the command trace), a file that holds any is refused
 * the same way, and the run values of the placement block are written as 0 and skipped when
 * read, so a marker keeps the run values it was made with.
 */
#include "marker/files/mrkfile.h"
#include "marker/files/mrkfileInt.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/patrecord.h"

enum {
  kMrkVerCutOrder = 3101,
  kMrkVerPlacement = 3015,
  kMrkVerRun1 = 3017,
  kMrkVerRun7 = 3030,
  kMrkVerStored = 3046,
  kMrkVerRun18 = 3057,
  kMrkVerRun8 = 3092,
  kMrkVerRun10 = 3102,
  kMrkVerRun11 = 3104,
  kMrkVerRun13 = 3120,
  kMrkVerRun16 = 3122,
  kMrkVerRun17 = 3123
};

static const char kPlacedNotYet[] =
    "Placed pieces and saved placement versions cannot be stored in marker files yet.";

static int placedNotYet(const char *what, int32_t count) {
  traceCmd(what, 0, 0, 0, count);
  return mrkRefuseInternal(kPlacedNotYet);
}

/* ---------------------------------------------------------------- placed pieces */

int writeMrkInstances(short ref) {
  MrkDoc **doc = gCurMarker;
  int32_t visible = 0;
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) visible++;
  if (visible > 0) return placedNotYet("writeMrkInstances", visible);
  return writeBELong((*doc)->nextInstanceId, ref) && writeBELong(0, ref) && writeFileByte(0, ref);
}

int readMrkInstances(short ref) {
  int32_t counter = 0, v = 0;
  if (!readBELong(&counter, ref) || !readBELong(&v, ref)) return 0;
  if (v < 0) return mrkRefuseDamaged();
  if (v > 0) return placedNotYet("readMrkInstances", v);
  (*gCurMarker)->nextInstanceId = counter;
  if (gMrkFileVersion >= kMrkVerCutOrder) {
    uint8_t cutOrder = 0;
    if (!readFileByte(&cutOrder, ref)) return 0;
  }
  return 1;
}

/* ---------------------------------------------------------------- placement block */

int writeMrkPlacementBlock(short ref) {
  MrkDoc **doc = gCurMarker;
  if ((*doc)->versionCount > 0 || (*doc)->storedCount > 0)
    return placedNotYet("writeMrkPlacementBlock", (*doc)->versionCount + (*doc)->storedCount);
  /* P, the limit, W; no version piece table without versions. */
  if (!writeBELong(0, ref) || !writeBELong((*doc)->versionLimit, ref) || !writeBELong(0, ref))
    return 0;
  int32_t runLongs[6] = {0, 0, 0, 0, 0, 0};
  return writeBELongArray(runLongs, 6, ref) && writeFileByte(0, ref) &&     /* R1 to R7 */
         writeBEDouble(0, ref) && writeBELong(0, ref) && writeFileByte(0, ref) &&  /* R8 to R10 */
         writeBEDouble(-1.0, ref) && writeBELong(-1, ref) && writeFileByte(0, ref) &&
         writeBEDouble(0, ref) && writeBEDouble(0, ref) && writeFileByte(0, ref) &&
         writeFileByte(0, ref) &&                                           /* R11 to R17 */
         writeBELong(0, ref) && writeBELong(0, ref);                        /* R18, S */
}

int readMrkPlacementBlock(short ref) {
  long v = gMrkFileVersion;
  if (v < kMrkVerPlacement) return 1;
  int32_t p = 0, limit = 0, w = 0;
  if (!readBELong(&p, ref) || !readBELong(&limit, ref) || !readBELong(&w, ref)) return 0;
  if (!mrkCheckCount(p, 0x7FFFFFFF / 4, 4, ref) || w < 0) return mrkRefuseDamaged();
  if (w > 0) return placedNotYet("readMrkPlacementBlock", w);
  /* The version piece table means nothing without versions: skipped. */
  for (int32_t i = 0; i < p; i++) {
    int32_t x;
    if (!readBELong(&x, ref)) return 0;
  }
  (*gCurMarker)->versionLimit = limit;
  int32_t l;
  double d;
  uint8_t b;
  if (v >= kMrkVerRun1)
    for (int i = 0; i < 6; i++)
      if (!readBELong(&l, ref)) return 0;
  if (v >= kMrkVerRun7 && !readFileByte(&b, ref)) return 0;
  if (v >= kMrkVerRun8 && (!readBEDouble(&d, ref) || !readBELong(&l, ref))) return 0;
  if (v >= kMrkVerRun10 && !readFileByte(&b, ref)) return 0;
  if (v >= kMrkVerRun11 && (!readBEDouble(&d, ref) || !readBELong(&l, ref))) return 0;
  if (v >= kMrkVerRun13 && (!readFileByte(&b, ref) || !readBEDouble(&d, ref) || !readBEDouble(&d, ref)))
    return 0;
  if (v >= kMrkVerRun16 && !readFileByte(&b, ref)) return 0;
  if (v >= kMrkVerRun17 && !readFileByte(&b, ref)) return 0;
  if (v >= kMrkVerRun18 && !readBELong(&l, ref)) return 0;
  if (v >= kMrkVerStored) {
    int32_t s = 0;
    if (!readBELong(&s, ref)) return 0;
    if (s < 0) return mrkRefuseDamaged();
    if (s > 0) return placedNotYet("readMrkPlacementBlock", s);
  }
  return 1;
}

/* ---------------------------------------------------------------- linked items */

int writeMrkLinkedItems(short ref) {
  PatDoc **doc = markerFilesDoc(gCurMarker);
  if (!doc) return 0;
  int32_t copies = 0, annots = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if ((*p)->attrs & kAttrLinkedCopy) copies++;
  for (AnnotRec *a = (*(*doc)->objLists)->annots; a; a = a->next)
    if (a->flags & kAnnotAttached) annots++;
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = doc;
  Boolean savedSkip = gMarkerSkipHiddenObjs;
  gMarkerSkipHiddenObjs = false;
  int ok = writeBELong(copies, ref);
  for (PatRec **p = (*doc)->firstPat; ok && p; p = (*p)->next) {
    Boolean skip = false;
    if ((*p)->attrs & kAttrLinkedCopy) ok = writePat(p, ref, &skip);
  }
  ok = ok && writeBELong(annots, ref);
  for (AnnotRec *a = (*(*doc)->objLists)->annots; ok && a; a = a->next) {
    Boolean skip = false;
    if (a->flags & kAnnotAttached) ok = writeAnnotation(a, ref, &skip);
  }
  gMarkerSkipHiddenObjs = savedSkip;
  gCurPatDoc = saved;
  return ok;
}

int readMrkLinkedItems(short ref) {
  if (gMrkFileVersion < kMrkVerLinks) return 1;
  PatDoc **doc = markerFilesDoc(gCurMarker);
  if (!doc) return 0;
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = doc;
  int32_t n = 0;
  int ok = readBELong(&n, ref) && mrkCheckCount(n, 100000, 1, ref);
  for (int32_t i = 0; ok && i < n; i++) ok = readPat(ref);
  ok = ok && readBELong(&n, ref) && mrkCheckCount(n, 1000000, 1, ref);
  for (int32_t i = 0; ok && i < n; i++) ok = readAnnotation(ref);
  gCurPatDoc = saved;
  return ok;
}
