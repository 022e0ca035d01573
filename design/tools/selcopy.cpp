/*
 * selcopy.cpp: copying one selection onto the other (see selcopy.h).
 */
#include "design/tools/selcopy.h"

#include "design/tools/selsummary.h"
#include "geometry/constrline.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"

namespace {

uint16_t copyBit(uint16_t flags, uint16_t from, uint16_t to) {
  return (uint16_t)((flags & ~to) | ((flags & from) ? to : 0));
}

void copyRing(VertexRec *first, uint16_t from, uint16_t to) {
  if (!first) return;
  VertexRec *v = first;
  do {
    v->flags = copyBit(v->flags, from, to);
    v = v->next;
  } while (v && v != first);
}

void copySelection(uint16_t from, uint16_t to, uint8_t patCacheBit,
                   int (*skip)(PatRec **pat, void *ctx), void *ctx) {
  PatDoc **doc = gCurPatDoc;
  if (!doc) return;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    (*p)->status &= (uint8_t)~patCacheBit;
    if (skip && skip(p, ctx)) continue;
    copyRing((*p)->outline, from, to);
    copyRing(patSplitRing(p), from, to);
    copyRing((*p)->innerPoints, from, to);
  }
  DocObjLists *lists = *(*doc)->objLists;
  for (ConstrLineRec *c = lists->constrLines; c; c = c->next) c->flags = copyBit(c->flags, from, to);
  for (AnnotRec *a = lists->annots; a; a = a->next) a->flags = copyBit(a->flags, from, to);
  for (ImageObjRec *i = lists->images; i; i = i->next) i->flags = copyBit(i->flags, from, to);
  invalSelSummary();
}

} // namespace

void copySel1ToSel2(void) { copySelection(kObjSel1, kObjSel2, kStatusSel2, nullptr, nullptr); }

void copySel2ToSel1(void) { copySelection(kObjSel2, kObjSel1, kStatusSel1, nullptr, nullptr); }

void copySel1ToSel2Skipping(int (*skip)(PatRec **pat, void *ctx), void *ctx) {
  copySelection(kObjSel1, kObjSel2, kStatusSel2, skip, ctx);
}
