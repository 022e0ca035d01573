/*
 * patdup.cpp: duplicating patterns and pattern families (see patdup.h).
 */
#include "patmodel/patdup.h"

#include "patmodel/annot.h"

#include "geometry/bound.h"
#include "geometry/cutlineswap.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/grainline.h"
#include "patmodel/imageobj.h"
#include "patmodel/innerpts.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/ringcopy.h"
#include "patmodel/sizelist.h"
#include "patmodel/split.h"
#include "patmodel/splinegrules.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"

uint8_t gDupFamilyOrder = 0;

/* seamMode bits a duplicate takes over that have no name of their own in the model */
enum { kSeamMode04 = 0x04, kSeamMode10 = 0x10, kSeamMode20 = 0x20, kSeamMode40 = 0x40 };

/* Copies the bits of mask from src to dst, set or cleared as in src. */
static uint8_t takeBits(uint8_t dst, uint8_t src, uint8_t mask) {
  return (uint8_t)((dst & ~mask) | (src & mask));
}

/* Takes pat out of the current list (wherever it stands) and frees it. */
static void discardPat(PatRec **pat) {
  for (PatRec ***link = &(*gCurPatDoc)->firstPat; *link; link = &(**link)->next)
    if (*link == pat) {
      *link = (*pat)->next;
      break;
    }
  disposePat(pat);
}

/* The per-node grade rules of the spline edges of ring src go to the same edges of dst, a
   copy of the ring made vertex by vertex. The ring copies take the vertices' rules only, and
   a duplicate that dropped the edges' would save and restore without them. 1, or 0 when a
   copy failed. */
static int copyRingSplineGRules(const VertexRec *src, VertexRec *dst) {
  if (src == nullptr || dst == nullptr) return 1;
  const VertexRec *v = src;
  VertexRec *w = dst;
  do {
    if (v->inEdge != nullptr && w->inEdge != nullptr && !copySplineGRules(v->inEdge, w->inEdge))
      return 0;
    v = v->next;
    w = w->next;
  } while (v != src && w != dst);
  return 1;
}

/* The copy's cut line and its darts, copied with the two lines of both patterns exchanged so
   that the ring copy and the dart remapping work on the outline slot. 1, or 0 with the copy
   still without a cut line. */
static int copyCutLine(PatRec **src, PatRec **copy) {
  swapSewCutLines(src);
  swapSewCutLines(copy);
  int ok = copyPatDarts((*src)->darts, copy);
  VertexRec *ring = ok ? copyBoundToPat((*src)->outline, copy) : nullptr;
  if (ring) {
    (*copy)->outline = ring;
    if (!copyRingSplineGRules((*src)->outline, ring)) ring = nullptr;
    copyBoundDartMarks((*src)->innerPoints, (*copy)->innerPoints, 3);
  } else {
    disposeDartList((*copy)->darts);
    (*copy)->darts = nullptr;
  }
  swapSewCutLines(copy);
  swapSewCutLines(src);
  return ring != nullptr;
}

/* The steps of dupPat that can fail; the copy is at the head of the list once the outline is
   in. 0 when a step failed (the caller takes the copy back). */
static int fillDup(PatRec **src, PatRec **copy, bool *listed) {
  if (!addBlankDarts(src, copy)) return 0;
  copyDartRefs((*src)->darts, (*copy)->darts);
  VertexRec *ring = copyBoundToPat((*src)->outline, copy);
  if (!ring) return 0;
  if (!copyRingSplineGRules((*src)->outline, ring)) {
    (*copy)->outline = ring;  /* freed with the copy */
    return 0;
  }
  /* addPatWithBound frees the copy when it fails. */
  if (!addPatWithBound(gCurPatDoc, copy, ring, ((*src)->attrs & kAttrOpen) != 0)) return -1;
  *listed = true;
  if (!copySplitToPat(src, copy)) return 0;
  if ((*src)->split && (*copy)->split &&
      !copyRingSplineGRules((*src)->split->ring, (*copy)->split->ring))
    return 0;
  if (!copyPatPoints(src, copy) || !copyPatDims(src, copy)) return 0;

  PatRec *s = *src;
  (*copy)->pendingOffset = s->pendingOffset;
  (*copy)->rotCos = s->rotCos;
  (*copy)->rotSin = s->rotSin;
  char *name = newCStrCopy(s->name);
  if (s->name && !name) return 0;
  DisposePtr((*copy)->name);
  (*copy)->name = name;
  (*copy)->id = s->id;
  copyGrainLine(src, copy);

  PatRec *c = *copy;
  c->attrs = takeBits(c->attrs, s->attrs, kAttrLocked | kAttrSplitApplied);
  c->seamMode = takeBits(c->seamMode, s->seamMode, kSeamFollows | kSeamExchanged | kSeamMode04);
  c->upkeep = takeBits(c->upkeep, s->upkeep,
                       kUpkeepAltSets | kUpkeepMirrored | kUpkeepHasSeam | kUpkeepNegSeam |
                           kUpkeepEdited | kUpkeepSeamBook);
  c->status = takeBits(c->status, s->status, kStatusSeamStale);
  if (s->seamMode & kSeamMode10) c->seamMode |= kSeamMode10;
  if (s->seamMode & kSeamMode40) c->seamMode |= kSeamMode40;
  else if (s->seamMode & kSeamMode20) c->seamMode |= kSeamMode20;
  c->options = s->options;
  c->colorIndex = s->colorIndex;
  c->color = s->color;

  if ((*src)->cutLine) {
    if (!copyCutLine(src, copy)) return 0;
    if ((*src)->status & kStatusSeamShown) {
      (*copy)->status |= kStatusSeamShown;
      if (!makePatRgn(copy)) return 0;
    }
  }
  c = *copy;
  s = *src;
  c->modTime = s->modTime;
  c->createTime = s->createTime;
  c->shrinkAlong = s->shrinkAlong;
  c->shrinkAcross = s->shrinkAcross;
  copySizeFlags(s->sizeList, c->sizeList);
  c->status &= (uint8_t)~kStatusSel1;
  return 1;
}

/* dupPat's body. An allocation that fails anywhere inside, even one that a step below gets
   over by doing less, fails the whole copy: a duplicate is exact or not made. */
static PatRec **dupOne(PatRec **src) {
  PatDoc *d = *gCurPatDoc;
  const int32_t nextId = d->nextPatId;
  const int32_t memFailed = gMemFailed;
  gMemFailed = 0;
  PatRec **copy = newPat();
  bool listed = false;
  int ok = copy ? fillDup(src, copy, &listed) : 0;
  if (ok == 1 && gMemFailed) ok = 0;
  if (ok == 0 && copy) {
    if (listed) discardPat(copy);
    else disposePat(copy);
  }
  if (ok != 1) copy = nullptr;
  (*gCurPatDoc)->nextPatId = nextId;
  gMemFailed |= memFailed;
  return copy;
}

int dupPat(PatRec **src) { return dupOne(src) != nullptr; }

/* Takes back a family made by dupPatFamily: the copies linked to parent, a copy that could
   not be linked, then parent itself (taking it first would leave the copies naming a freed
   pattern). */
static void discardFamily(PatRec **parent, PatRec **stray) {
  if (stray) discardPat(stray);
  if (!parent) return;
  for (AttachLinkRec *l = (*parent)->annotLinks; l; l = l->next) deleteAnnot((AnnotRec *)l->object);
  deleteAttachedImages(parent);
  for (AttachLinkRec *l = (*parent)->copyLinks; l; l = l->next) discardPat((PatRec **)l->object);
  discardPat(parent);
}

int dupPatFamily(PatRec **src) {
  PatDoc *d = *gCurPatDoc;
  const int32_t nextIds[3] = {d->nextPatId, d->nextAnnotId, d->nextImageId};
  const int32_t memFailed = gMemFailed;
  gMemFailed = 0;
  int ok = 1;
  PatRec **parent = dupOne(src), **stray = nullptr;
  if (!parent) ok = 0;
  for (AttachLinkRec *l = ok ? (*src)->copyLinks : nullptr; l && ok; l = l->next) {
    PatRec **old = (PatRec **)l->object;
    PatRec **copy = dupOne(old);
    if (!copy) {
      ok = 0;
    } else if (!linkChildPat(copy, parent, l->linkFlags, l->linkFlags2)) {
      stray = copy;
      ok = 0;
    } else {
      if ((*old)->gradedBounds) (*copy)->status |= kStatusGradedStale;
      if (gDupFamilyOrder) moveFirstPatBehindThird();
      else swapFirstTwoPats();
    }
  }
  for (AttachLinkRec *l = ok ? (*src)->annotLinks : nullptr; l && ok; l = l->next) {
    const AnnotRec *old = (const AnnotRec *)l->object;
    if (!cloneAnnot(old)) {
      ok = 0;
      break;
    }
    d = *gCurPatDoc;
    AnnotRec *clone = (*d->objLists)->annots;
    clone->id = d->nextAnnotId++;
    if (!attachAnnotToPat(clone, parent, l->linkFlags)) {
      deleteAnnot(clone);
      ok = 0;
      break;
    }
    clone->flags = (uint16_t)((clone->flags & ~kAnnotHideCmd) | (old->flags & kAnnotHideCmd));
  }
  /* The images attached to src, each copied with src's link byte and a new id; the copy
     keeps the source's flags, its hide bit among them. */
  for (AttachLinkRec *l = ok ? (*src)->imageLinks : nullptr; l && ok; l = l->next) {
    ImageObjRec *old = (ImageObjRec *)l->object;
    if (!gDuplicateImageObjHook(old)) {
      ok = 0;
      break;
    }
    d = *gCurPatDoc;
    ImageObjRec *copy = (*d->objLists)->images;
    copy->id = d->nextImageId++;
    if (!attachImageToPat(copy, parent, l->linkFlags)) {
      removeImageObj(copy);
      ok = 0;
      break;
    }
  }
  if (ok && gMemFailed) ok = 0;
  if (!ok) {
    discardFamily(parent, stray);
    d = *gCurPatDoc;
    d->nextPatId = nextIds[0];
    d->nextAnnotId = nextIds[1];
    d->nextImageId = nextIds[2];
  }
  gMemFailed |= memFailed;
  gDupFamilyOrder = 0;
  return ok;
}
