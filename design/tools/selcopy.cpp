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

// Makes one of two selection marks equal to the other throughout the current document: on the
// nodes of each pattern's three rings, then on construction lines, annotations and images. For a
// single flag word the target bit is cleared and set again only if the source bit is set, so old
// target marks vanish and other flags stay. copySelBits walks the lists; the short functions after
// it fix the direction.
uint16_t copyBit(uint16_t flags, uint16_t from, uint16_t to) {
  return (uint16_t)((flags & ~to) | ((flags & from) ? to : 0));
}

/* Node flags go through the checked setter: a bit set here clears the owner's mark. */
void copyRing(VertexRec *first, uint16_t from, uint16_t to) {
  if (!first) return;
  VertexRec *v = first;
  // Stops on returning to first in a closed ring, or at nil in an open chain.
  do {
    setNodeFlags(v, copyBit(v->flags, from, to));
    v = v->next;
  } while (v && v != first);
}

uint8_t patCacheBit(int sel) { return sel == 1 ? kStatusSel1 : kStatusSel2; }

} // namespace

void copySelBits(int from, int to, int copyCache, int (*skip)(PatRec **pat, void *ctx),
                 void *ctx) {
  PatDoc **doc = gCurPatDoc;
  if (!doc) return;
  const uint16_t fromBit = selFlagOf(from == 1), toBit = selFlagOf(to == 1);
  const uint8_t fromCache = patCacheBit(from), toCache = patCacheBit(to);
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    // Without copyCache the target's status bit is cleared even where the source's is set. This
    // happens before skip is asked, so it also affects skipped patterns.
    const bool cached = copyCache && ((*p)->status & fromCache);
    (*p)->status = (uint8_t)(cached ? (*p)->status | toCache : (*p)->status & ~toCache);
    // A skipped pattern's nodes keep their previous target marks.
    if (skip && skip(p, ctx)) continue;
    copyRing((*p)->outline, fromBit, toBit);
    copyRing(patSplitRing(p), fromBit, toBit);
    copyRing((*p)->innerPoints, fromBit, toBit);
  }
  if (DocObjLists **lists = (*doc)->objLists) {
    for (ConstrLineRec *c = (*lists)->constrLines; c; c = c->next)
      c->flags = copyBit(c->flags, fromBit, toBit);
    for (AnnotRec *a = (*lists)->annots; a; a = a->next)
      a->flags = copyBit(a->flags, fromBit, toBit);
    for (ImageObjRec *i = (*lists)->images; i; i = i->next)
      i->flags = copyBit(i->flags, fromBit, toBit);
  }
  invalSelSummary();
}

void copySel1ToSel2(void) { copySelBits(1, 2, 0, nullptr, nullptr); }

void copySel2ToSel1(void) { copySelBits(2, 1, 0, nullptr, nullptr); }

void copySel1ToSel2Skipping(int (*skip)(PatRec **pat, void *ctx), void *ctx) {
  copySelBits(1, 2, 0, skip, ctx);
}
