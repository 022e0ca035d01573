/*
 * undorec.cpp: undo records and snapshots (see undorec.h).
 */
#include "design/commands/undorec.h"

#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "geometry/constrline.h"
#include "geometry/vertex.h"
#include "output/images/imagedup.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/groups.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "shell/views/screenbounds.h"

namespace {

/* ---- Small helpers ---- */

/* The selection bit of a selection number (1 or 2); every record begins with its flag word. */
uint16_t selBit(int which) { return which == 1 ? kObjSel1 : kObjSel2; }

UndoObjEntry *objEntries(UndoRec *r, int kind, int32_t *count) {
  switch (kind) {
    case kUndoAnnots: *count = r->annotCount; return r->annots;
    case kUndoConstrs: *count = r->constrCount; return r->constrs;
    case kUndoImages: *count = r->imageCount; return r->images;
    default: *count = 0; return nullptr;
  }
}

void *objNext(int kind, void *obj) {
  switch (kind) {
    case kUndoAnnots: return ((AnnotRec *)obj)->next;
    case kUndoConstrs: return ((ConstrLineRec *)obj)->next;
    case kUndoImages: return ((ImageObjRec *)obj)->next;
    default: return nullptr;
  }
}

void setObjNext(int kind, void *obj, void *next) {
  switch (kind) {
    case kUndoAnnots: ((AnnotRec *)obj)->next = (AnnotRec *)next; break;
    case kUndoConstrs: ((ConstrLineRec *)obj)->next = (ConstrLineRec *)next; break;
    case kUndoImages: ((ImageObjRec *)obj)->next = (ImageObjRec *)next; break;
    default: break;
  }
}

/* The head of the document's list of an object kind. */
void **objHead(PatDoc **doc, int kind) {
  DocObjLists *lists = *(*doc)->objLists;
  switch (kind) {
    case kUndoAnnots: return (void **)&lists->annots;
    case kUndoConstrs: return (void **)&lists->constrLines;
    case kUndoImages: return (void **)&lists->images;
    default: return nullptr;
  }
}

uint16_t objFlags(void *obj) { return *(uint16_t *)obj; }

void disposeObj(int kind, void *obj) {
  switch (kind) {
    case kUndoAnnots: disposeAnnot((AnnotRec *)obj); break;
    case kUndoConstrs: DisposePtr((Ptr)obj); break;
    case kUndoImages: disposeImageObj((ImageObjRec *)obj); break;
    default: break;
  }
}

/* The document's objects of each kind, sorted, so that a record's entries are tested for
   membership without walking a list once per entry. */
struct DocMembers {
  std::vector<void *> sorted[kUndoKinds];
};

void collectDocMembers(PatDoc **doc, DocMembers *m) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) m->sorted[kUndoPats].push_back(p);
  for (int kind = kUndoAnnots; kind < kUndoKinds; kind++)
    for (void *o = *objHead(doc, kind); o; o = objNext(kind, o)) m->sorted[kind].push_back(o);
  for (std::vector<void *> &v : m->sorted) std::sort(v.begin(), v.end());
}

bool isDocMember(const DocMembers *m, int kind, void *obj) {
  return std::binary_search(m->sorted[kind].begin(), m->sorted[kind].end(), obj);
}

void disposeSnapshotPat(PatRec **pat) {
  clearGroupLink(pat);
  disposePat(pat);
}

void freeSelCopy(UndoSelCopy *s) {
  DisposePtr((Ptr)s->nodes);
  DisposePtr((Ptr)s->annots);
  DisposePtr((Ptr)s->constrs);
  DisposePtr((Ptr)s->images);
  *s = UndoSelCopy{};
}

/* The record's arrays and block, nothing they name. */
void freeUndoRecBlocks(UndoRec **rec) {
  UndoRec *r = *rec;
  DisposePtr((Ptr)r->pats);
  DisposePtr((Ptr)r->annots);
  DisposePtr((Ptr)r->constrs);
  DisposePtr((Ptr)r->images);
  freeSelCopy(&(*rec)->sel[0]);
  freeSelCopy(&(*rec)->sel[1]);
  DisposeHandle((Handle)rec);
}

/* ---- Affected rules ---- */

bool attachmentsSelected(PatRec **pat, int sel) {
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next)
    if (isAnnotSelected((AnnotRec *)l->object, sel)) return true;
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next)
    if (isImageSelected((ImageObjRec *)l->object, sel)) return true;
  return false;
}

bool familyHasSelection(PatRec **root, int sel) {
  if (patHasSelectedNode(root, sel) || attachmentsSelected(root, sel)) return true;
  for (AttachLinkRec *l = (*root)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    if (patHasSelectedNode(copy, sel) || attachmentsSelected(copy, sel)) return true;
  }
  return false;
}

/* ---- Snapshots ---- */

/* The flag bits and cache marks a snapshot keeps from its source beyond what a duplicate
   takes: it must read back exactly as the source did when it is put back. The linked-copy bit
   comes with the relinking, and a duplicate owns its cut line, so never takes the shared-seam
   bit. */
void takeSnapshotFlags(PatRec **src, PatRec **copy) {
  const PatRec *s = *src;
  PatRec *c = *copy;
  c->status = (uint8_t)((s->status & ~(kStatusSel1 | kStatusSel2)) | (c->status & kStatusRgnStale));
  c->attrs = (uint8_t)((s->attrs & ~kAttrLinkedCopy) | (c->attrs & kAttrLinkedCopy));
  c->seamMode = s->seamMode;
  c->upkeep = (uint8_t)((s->upkeep & ~kUpkeepSharedSeam) | (c->upkeep & kUpkeepPolyStale));
  c->options = s->options;
  c->bounds = s->bounds;
}

/* Duplicates one pattern alone (its attachment lists set aside meanwhile) at the head of the
   current list, with its graded outlines rebuilt when it has them. Nil on failure. */
PatRec **snapshotPat(PatRec **src) {
  AttachLinkRec *copies = (*src)->copyLinks, *annots = (*src)->annotLinks,
                *images = (*src)->imageLinks;
  (*src)->copyLinks = (*src)->annotLinks = (*src)->imageLinks = nullptr;
  int ok = dupPatFamily(src);
  (*src)->copyLinks = copies;
  (*src)->annotLinks = annots;
  (*src)->imageLinks = images;
  if (!ok) return nullptr;
  PatRec **copy = (*gCurPatDoc)->firstPat;
  takeSnapshotFlags(src, copy);
  if ((*src)->gradedBounds) {
    if ((*copy)->gradedBounds) clearGradedBounds(copy);
    if (!buildGradedBounds(copy)) {
      gMemFailed = 1;
      return nullptr;
    }
  }
  return copy;
}

/* ---- Finding the patterns without selected nodes ---- */

/* The rings a pattern's nodes lie on: outline, split line, inner points. */
VertexRec *patRing(PatRec **pat, int ring) {
  switch (ring) {
    case 0: return (*pat)->outline;
    case 1: return patSplitRing(pat);
    default: return (*pat)->innerPoints;
  }
}

/* One walk in progress: pattern index, the ring after the present one, its first node and
   the node to test next. */
struct RingLane {
  int32_t idx;
  int nextRing;
  VertexRec *first;
  VertexRec *v;
};

/* Sets free[i] to 1 for every pattern pats[i] (nil entries are passed over) whose status has
   none of statusBits and no node of whose outline, split line or inner-point ring has any of
   bits; other entries are left as they are. A pattern with its selection-free mark has none
   of either selection and is not walked. A document's nodes are separate blocks reached one
   pointer at a time, so a walk waits on memory at every node: several patterns are walked in
   step, each lane one node per round, so that their waits overlap. */
void findSelFreePats(PatRec **const *pats, int32_t n, uint16_t bits, uint8_t statusBits,
                     uint8_t *free) {
  enum { kLanes = 8 };
  RingLane lanes[kLanes];
  int active = 0;
  int32_t next = 0;
  /* The lane's next non-empty ring; false when its pattern has none left. */
  auto nextRingOf = [&](RingLane *l) {
    while (l->nextRing < 3) {
      VertexRec *f = patRing(pats[l->idx], l->nextRing++);
      if (f) {
        l->first = l->v = f;
        return true;
      }
    }
    return false;
  };
  /* The lane takes the next pattern that needs a walk; false when none is left. */
  auto load = [&](RingLane *l) {
    while (next < n) {
      l->idx = next++;
      l->nextRing = 0;
      if (!pats[l->idx] || ((*pats[l->idx])->status & statusBits)) continue;
      if (!isPatSelFree(pats[l->idx]) && nextRingOf(l)) return true;
      free[l->idx] = 1;
    }
    return false;
  };
  while (active < kLanes && load(&lanes[active])) active++;
  while (active > 0) {
    for (int i = 0; i < active;) {
      RingLane *l = &lanes[i];
      bool done = false;
      if (l->v->flags & bits) {
        done = true;
      } else {
        VertexRec *v = l->v->next;
        if (v && v != l->first) {
          l->v = v;
        } else if (!nextRingOf(l)) {
          free[l->idx] = 1;
          done = true;
        }
      }
      if (done && !load(l)) {
        lanes[i] = lanes[--active];
        continue;
      }
      i++;
    }
  }
}

/* A pattern that is neither a linked copy nor has copies: its own nodes and attachments
   decide whether it is affected. */
bool isSinglePat(PatRec **pat) {
  return !(((*pat)->attrs & kAttrLinkedCopy) && (*pat)->parent) && !(*pat)->copyLinks;
}

int snapshotPatList(PatDoc **doc, UndoRec **rec, int withSel) {
  PatRec **sources = (*doc)->firstPat;
  (*doc)->firstPat = nullptr;
  int32_t n = 0;
  for (PatRec **p = sources; p; p = (*p)->next) n++;
  UndoPatEntry *e = nullptr;
  bool ok = true;
  if (n > 0) {
    e = (UndoPatEntry *)NewPtrClear((Size)(n * sizeof(UndoPatEntry)));
    if (allocFailed(e)) ok = false;
  }
  if (ok) {
    int32_t i = 0;
    for (PatRec **p = sources; p; p = (*p)->next, i++) e[i].source = p;
    /* A pattern without a node in selection 1 (nor the cached bit) has no selected node, so
       only its attachments can make a single pattern affected; the rest take the full rule. */
    std::vector<PatRec **> pats((size_t)n);
    std::vector<uint8_t> free((size_t)n, 0);
    for (i = 0; i < n; i++) pats[(size_t)i] = e[i].source;
    if (withSel) findSelFreePats(pats.data(), n, kObjSel1, kStatusSel1, free.data());
    for (i = 0; i < n && withSel; i++) {
      PatRec **p = e[i].source;
      const bool byAttachments = free[(size_t)i] && isSinglePat(p);
      e[i].copied = (uint8_t)(byAttachments ? attachmentsSelected(p, 1) : isPatAffected(p, 1));
    }
    for (i = 0; i < n && ok; i++) {
      if (!e[i].copied) {
        e[i].snapshot = e[i].source;
        continue;
      }
      e[i].snapshot = snapshotPat(e[i].source);
      if (!e[i].snapshot) ok = false;
    }
    for (i = 0; i < n && ok; i++) {
      PatRec **next = (*e[i].source)->groupNext;
      e[i].groupNextId = next ? (*next)->id : 0;
    }
  }
  if (!ok) {
    disposePatList((*doc)->firstPat, 1);
    DisposePtr((Ptr)e);
    e = nullptr;
    n = 0;
  }
  (*doc)->firstPat = sources;
  (*rec)->patCount = n;
  (*rec)->pats = e;
  return ok;
}

/* Duplicates one annotation, construction line or image at the head of its (detached) list;
   the duplicate keeps the source's flag word but for the attachment, which the relinking
   gives. */
void *snapshotObj(PatDoc **doc, int kind, void *src) {
  void **head = objHead(doc, kind);
  switch (kind) {
    case kUndoAnnots: {
      if (!cloneAnnot((AnnotRec *)src)) return nullptr;
      AnnotRec *a = (AnnotRec *)*head, *s = (AnnotRec *)src;
      a->flags = (uint16_t)((s->flags & ~(kAnnotAttached | kAnnotRotated)) |
                            (a->flags & kAnnotRotated));
      /* The copy's rotation was set anew about its centre; the source keeps the centre and
         box it was last rotated with, and so must the snapshot. */
      a->rotCentre = s->rotCentre;
      a->rotRect = s->rotRect;
      return a;
    }
    case kUndoConstrs: {
      if (!dupConstrLine((ConstrLineRec *)src)) return nullptr;
      ConstrLineRec *c = (ConstrLineRec *)*head, *s = (ConstrLineRec *)src;
      c->flags = s->flags;
      return c;
    }
    case kUndoImages: {
      if (!duplicateImageObj((ImageObjRec *)src)) return nullptr;
      ImageObjRec *img = (ImageObjRec *)*head, *s = (ImageObjRec *)src;
      img->flags = (uint16_t)(s->flags & ~kImageAttached);
      return img;
    }
    default: return nullptr;
  }
}

int objAffected(int kind, void *obj) {
  switch (kind) {
    case kUndoAnnots: return isAnnotAffected((AnnotRec *)obj, 1);
    case kUndoConstrs: return isConstrSelected((ConstrLineRec *)obj, 1);
    case kUndoImages: return isImageAffected((ImageObjRec *)obj, 1);
    default: return 0;
  }
}

void disposeObjChain(int kind, void *first) {
  switch (kind) {
    case kUndoAnnots: disposeAnnotList((AnnotRec *)first); break;
    case kUndoConstrs: disposeNodeChain((ConstrLineRec *)first); break;
    case kUndoImages: disposeImageObjList((ImageObjRec *)first); break;
    default: break;
  }
}

int snapshotObjList(PatDoc **doc, UndoRec **rec, int kind, int withSel) {
  void **head = objHead(doc, kind);
  void *sources = *head;
  *head = nullptr;
  int32_t n = 0;
  for (void *o = sources; o; o = objNext(kind, o)) n++;
  UndoObjEntry *e = nullptr;
  bool ok = true;
  if (n > 0) {
    e = (UndoObjEntry *)NewPtrClear((Size)(n * sizeof(UndoObjEntry)));
    if (allocFailed(e)) ok = false;
  }
  if (ok) {
    int32_t i = 0;
    for (void *o = sources; o; o = objNext(kind, o), i++) {
      e[i].source = o;
      e[i].copied = withSel ? (uint8_t)objAffected(kind, o) : 0;
    }
    for (i = 0; i < n && ok; i++) {
      if (!e[i].copied) {
        e[i].snapshot = e[i].source;
        continue;
      }
      e[i].snapshot = snapshotObj(doc, kind, e[i].source);
      if (!e[i].snapshot) ok = false;
    }
  }
  head = objHead(doc, kind);
  if (!ok) {
    disposeObjChain(kind, *head);
    DisposePtr((Ptr)e);
    e = nullptr;
    n = 0;
  }
  *head = sources;
  UndoRec *r = *rec;
  switch (kind) {
    case kUndoAnnots: r->annotCount = n; r->annots = e; break;
    case kUndoConstrs: r->constrCount = n; r->constrs = e; break;
    case kUndoImages: r->imageCount = n; r->images = e; break;
    default: break;
  }
  return ok;
}

/* ---- Relinking the duplicates to each other ---- */

int32_t findPatEntry(UndoRec *r, PatRec **source) {
  for (int32_t i = 0; i < r->patCount; i++)
    if (r->pats[i].source == source) return i;
  return -1;
}

int32_t findObjEntry(const UndoObjEntry *e, int32_t n, void *source) {
  for (int32_t i = 0; i < n; i++)
    if (e[i].source == source) return i;
  return -1;
}

/* Attaches the duplicates of the annotations (or images) of one owner's link list to the
   owner's snapshot. Links are pushed at the head, so the list is walked from its end: the
   snapshot's list then reads as the source's. */
bool relinkAttached(UndoRec **rec, int kind, AttachLinkRec *link, PatRec **owner) {
  if (!link) return true;
  if (!relinkAttached(rec, kind, link->next, owner)) return false;
  int32_t n = 0;
  UndoObjEntry *e = objEntries(*rec, kind, &n);
  int32_t k = findObjEntry(e, n, link->object);
  if (k < 0 || !e[k].copied) return true;
  if (kind == kUndoAnnots)
    return attachAnnotToPat((AnnotRec *)e[k].snapshot, owner, link->linkFlags) != 0;
  return attachImageToPat((ImageObjRec *)e[k].snapshot, owner, link->linkFlags) != 0;
}

/* The duplicates of one record are linked to each other as their sources are: each copied
   linked copy to its parent's snapshot, each copied attached annotation and image to its
   owner's snapshot, in the order of the owner's link lists. 0 when a link could not be made. */
int relinkSnapshotAttachments(UndoRec **rec) {
  for (int32_t i = 0; i < (*rec)->patCount; i++) {
    UndoPatEntry pe = (*rec)->pats[i];
    for (AttachLinkRec *l = (*pe.source)->copyLinks; l; l = l->next) {
      int32_t k = findPatEntry(*rec, (PatRec **)l->object);
      if (k < 0 || !(*rec)->pats[k].copied) continue;
      if (!linkChildPat((*rec)->pats[k].snapshot, pe.snapshot, l->linkFlags, l->linkFlags2))
        return 0;
    }
    if (!pe.copied) continue;
    if (!relinkAttached(rec, kUndoAnnots, (*pe.source)->annotLinks, pe.snapshot)) return 0;
    if (!relinkAttached(rec, kUndoImages, (*pe.source)->imageLinks, pe.snapshot)) return 0;
  }
  return 1;
}

/* The entry indices of a record of count entries in the order a search for the namesake of
   the pattern at place i of the document's list tries them: i first (a record mostly lists
   the document's patterns in the same order), then every other index from 0. After -1 the
   first, after the last -1. */
int32_t sameEntryFirst(int32_t count, int32_t i, int32_t after) {
  const bool hint = i >= 0 && i < count;
  if (after < 0) return hint ? i : (count > 0 ? 0 : -1);
  int32_t k = (hint && after == i) ? 0 : after + 1;
  if (hint && k == i) k++;
  return k < count ? k : -1;
}

/* Every object of the remembered lists that is no longer in the document and that no record
   names is disposed. */
void disposeLeftObjects(PatDoc **doc, UndoList **list, UndoRec **rec,
                        const std::vector<PatRec **> &pats,
                        const std::vector<void *> (&objs)[kUndoKinds]) {
  DocMembers in;
  collectDocMembers(doc, &in);
  for (PatRec **p : pats)
    if (!isDocMember(&in, kUndoPats, p) && !isRefInOtherRecs(list, rec, p, kUndoPats))
      disposeSnapshotPat(p);
  for (int kind = kUndoAnnots; kind < kUndoKinds; kind++)
    for (void *o : objs[kind])
      if (!isDocMember(&in, kind, o) && !isRefInOtherRecs(list, rec, o, kind)) disposeObj(kind, o);
}

/* The node references of both selections, in one walk: entry by entry, the outline ring and
   then the inner points, each from its first node. With selFree, the entries shared with the
   document that hold no node of either selection are noted (recordUndoSelectionsNoting). */
void collectSelNodes(UndoRec *r, std::vector<UndoNodeRef> (&out)[2], uint8_t *selFree) {
  /* The shared snapshots without a node of either selection first, all together: most of a
     large document, and none of them gives a reference. */
  std::vector<PatRec **> shared((size_t)r->patCount, nullptr);
  std::vector<uint8_t> free((size_t)r->patCount, 0);
  for (int32_t e = 0; e < r->patCount; e++)
    if (!r->pats[e].copied && r->pats[e].snapshot == r->pats[e].source)
      shared[(size_t)e] = r->pats[e].snapshot;
  findSelFreePats(shared.data(), r->patCount, kObjSel1 | kObjSel2, 0, free.data());
  for (int32_t e = 0; e < r->patCount; e++) {
    PatRec **pat = r->pats[e].snapshot;
    if (!pat) continue;
    if (free[(size_t)e]) {
      setPatSelFree(pat);  /* walked, or marked already */
      if (selFree) selFree[e] = 1;
      continue;
    }
    VertexRec *rings[2] = {(*pat)->outline, (*pat)->innerPoints};
    for (int ring = 0; ring < 2; ring++) {
      VertexRec *first = rings[ring];
      if (!first) continue;
      int32_t k = 0;
      VertexRec *v = first;
      do {
        if (v->flags & (kObjSel1 | kObjSel2)) {
          const UndoNodeRef ref{e, k, (uint8_t)(ring == 0 ? 1 : 0)};
          if (v->flags & kObjSel1) out[0].push_back(ref);
          if (v->flags & kObjSel2) out[1].push_back(ref);
        }
        k++;
        v = v->next;
      } while (v && v != first);
    }
  }
}

int32_t collectSelObjs(const UndoObjEntry *e, int32_t count, uint16_t bit, int32_t *out) {
  int32_t n = 0;
  for (int32_t i = 0; i < count; i++)
    if (e[i].snapshot && (objFlags(e[i].snapshot) & bit)) {
      if (out) out[n] = i;
      n++;
    }
  return n;
}

} // namespace

/* ---- Affected rules ---- */

int isPatAffected(PatRec **pat, int sel) {
  if (!pat) return 0;
  PatRec **root = pat;
  if (((*pat)->attrs & kAttrLinkedCopy) && (*pat)->parent) root = (*pat)->parent;
  return familyHasSelection(root, sel) ? 1 : 0;
}

int isAnnotAffected(AnnotRec *annot, int sel) {
  if (!annot) return 0;
  if (isAnnotSelected(annot, sel)) return 1;
  return (annot->flags & kAnnotAttached) && annot->owner && isPatAffected(annot->owner, sel);
}

int isImageAffected(ImageObjRec *image, int sel) {
  if (!image) return 0;
  if (isImageSelected(image, sel)) return 1;
  return (image->flags & kImageAttached) && image->owner && isPatAffected(image->owner, sel);
}

int dupConstrLine(ConstrLineRec *line) {
  if (!line || !gCurPatDoc) return 0;
  ConstrLineRec *c = newConstrLine(line->a, line->b, line->c);
  if (allocFailed(c)) return 0;
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  c->next = lists->constrLines;
  lists->constrLines = c;
  c->flags = (uint16_t)((c->flags & ~(kObjSel1 | kObjSel2)) |
                        (line->flags & (kObjSel1 | kObjSel2)));
  return 1;
}

/* ---- Records ---- */

UndoRec **newUndoRec(PatDoc **doc, int32_t code, int withSel) {
  (void)code;  /* the list stores the code when it keeps the record */
  if (!doc) return nullptr;
  gDisposeUndoRecHook = disposeUndoRec;
  UndoRec **rec = (UndoRec **)NewHandleClear((Size)sizeof(UndoRec));
  if (allocFailed(rec)) return nullptr;
  bool ok = snapshotPatList(doc, rec, withSel);
  for (int kind = kUndoAnnots; ok && kind < kUndoKinds; kind++)
    ok = snapshotObjList(doc, rec, kind, withSel);
  if (!ok) {
    disposeUndoRec(nullptr, rec, doc);
    return nullptr;
  }
  /* A record whose duplicates could not all be linked as their sources are would put back a
     document with free copies and lost attachments: it is given up like any other failure. */
  if (withSel && !relinkSnapshotAttachments(rec)) {
    gMemFailed = 1;
    disposeUndoRec(nullptr, rec, doc);
    return nullptr;
  }
  if (withSel) (*rec)->gradeMode = (*(*doc)->state)->gradeMode;
  return rec;
}

int isRefInOtherRecs(UndoList **list, UndoRec **rec, void *object, int kind) {
  if (!list || !object) return 0;
  for (int i = 0; i < kMaxUndoRecs; i++) {
    UndoRec **other = (*list)->recs[i];
    if (!other || other == rec) continue;
    UndoRec *o = *other;
    if (kind == kUndoPats) {
      for (int32_t k = 0; k < o->patCount; k++)
        if (o->pats[k].snapshot == object) return 1;
      continue;
    }
    int32_t n = 0;
    const UndoObjEntry *e = objEntries(o, kind, &n);
    for (int32_t k = 0; k < n; k++)
      if (e[k].snapshot == object) return 1;
  }
  return 0;
}

void disposeUndoRec(UndoList **list, UndoRec **rec, PatDoc **doc) {
  if (!rec) return;
  DocMembers in;
  if (doc) collectDocMembers(doc, &in);
  for (int32_t i = 0; i < (*rec)->patCount; i++) {
    UndoPatEntry e = (*rec)->pats[i];
    if (!e.snapshot) continue;
    if (doc && isDocMember(&in, kUndoPats, e.snapshot)) continue;
    if (isRefInOtherRecs(list, rec, e.snapshot, kUndoPats)) continue;
    disposeSnapshotPat(e.snapshot);
  }
  for (int kind = kUndoAnnots; kind < kUndoKinds; kind++) {
    int32_t n = 0;
    UndoObjEntry *e = objEntries(*rec, kind, &n);
    for (int32_t i = 0; i < n; i++) {
      if (!e[i].snapshot) continue;
      if (doc && isDocMember(&in, kind, e[i].snapshot)) continue;
      if (isRefInOtherRecs(list, rec, e[i].snapshot, kind)) continue;
      disposeObj(kind, e[i].snapshot);
      e = objEntries(*rec, kind, &n);
    }
  }
  freeUndoRecBlocks(rec);
}

void discardUndoRec(UndoRec **rec) {
  if (rec) freeUndoRecBlocks(rec);
}

void installUndoRec(PatDoc **doc, UndoRec **rec) {
  if (!doc || !rec) return;
  UndoRec *r = *rec;
  PatRec **first = nullptr, **last = nullptr;
  for (int32_t i = 0; i < r->patCount; i++) {
    PatRec **p = r->pats[i].snapshot;
    (*p)->next = nullptr;
    if (last) (*last)->next = p;
    else first = p;
    last = p;
  }
  (*doc)->firstPat = first;
  for (int32_t i = 0; i < r->patCount; i++) {
    int32_t id = (*rec)->pats[i].groupNextId;
    (*(*rec)->pats[i].snapshot)->groupNext = id ? findPatByID(id, doc) : nullptr;
  }
  for (int kind = kUndoAnnots; kind < kUndoKinds; kind++) {
    int32_t n = 0;
    UndoObjEntry *e = objEntries(*rec, kind, &n);
    void *head = nullptr, *tail = nullptr;
    for (int32_t i = 0; i < n; i++) {
      setObjNext(kind, e[i].snapshot, nullptr);
      if (tail) setObjNext(kind, tail, e[i].snapshot);
      else head = e[i].snapshot;
      tail = e[i].snapshot;
    }
    *objHead(doc, kind) = head;
  }
}

void revertFailedCmd(PatDoc **doc, UndoRec **rec) {
  if (!doc || !rec) return;
  UndoList **list = (*doc)->undoList;
  redirectSharedRefs(rec, list, 1);
  std::vector<PatRec **> pats;
  std::vector<void *> objs[kUndoKinds];
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) pats.push_back(p);
  for (int kind = kUndoAnnots; kind < kUndoKinds; kind++)
    for (void *o = *objHead(doc, kind); o; o = objNext(kind, o)) objs[kind].push_back(o);
  installUndoRec(doc, rec);
  disposeLeftObjects(doc, list, rec, pats, objs);
}

void redirectSharedRefs(UndoRec **rec, UndoList **list, int includeNewest) {
  if (!rec || !list) return;
  /* Per kind, the sources this record duplicated with their duplicates, sorted by source:
     each older entry is looked up once instead of being compared with every duplicate. A
     duplicate is never the source of another entry, so one lookup per entry suffices. */
  typedef std::pair<void *, void *> Redirect;
  std::vector<Redirect> moves[kUndoKinds];
  for (int32_t i = 0; i < (*rec)->patCount; i++) {
    UndoPatEntry e = (*rec)->pats[i];
    if (e.copied && e.snapshot != e.source) moves[kUndoPats].push_back({e.source, e.snapshot});
  }
  for (int kind = kUndoAnnots; kind < kUndoKinds; kind++) {
    int32_t n = 0;
    UndoObjEntry *e = objEntries(*rec, kind, &n);
    for (int32_t i = 0; i < n; i++)
      if (e[i].copied && e[i].snapshot != e[i].source)
        moves[kind].push_back({e[i].source, e[i].snapshot});
  }
  for (std::vector<Redirect> &m : moves) std::sort(m.begin(), m.end());
  /* The duplicate of what stands at *snapshot, or nil when this record duplicated nothing
     there. */
  auto lookUp = [&moves](int kind, void *snapshot) -> void * {
    const std::vector<Redirect> &m = moves[kind];
    auto it = std::lower_bound(m.begin(), m.end(), Redirect{snapshot, nullptr});
    return it != m.end() && it->first == snapshot ? it->second : nullptr;
  };
  const int last = includeNewest ? 0 : 1;
  for (int r = (*list)->count - 1; r >= last; r--) {
    UndoRec **other = (*list)->recs[r];
    if (!other || other == rec) continue;
    if (!moves[kUndoPats].empty())
      for (int32_t k = 0; k < (*other)->patCount; k++) {
        UndoPatEntry *f = &(*other)->pats[k];
        if (void *dup = lookUp(kUndoPats, f->snapshot)) {
          f->snapshot = (PatRec **)dup;
          f->copied = 1;
        }
      }
    for (int kind = kUndoAnnots; kind < kUndoKinds; kind++) {
      if (moves[kind].empty()) continue;
      int32_t m = 0;
      UndoObjEntry *f = objEntries(*other, kind, &m);
      for (int32_t k = 0; k < m; k++)
        if (void *dup = lookUp(kind, f[k].snapshot)) {
          f[k].snapshot = dup;
          f[k].copied = 1;
        }
    }
  }
}

int recordUndoSelections(UndoRec **rec) { return recordUndoSelectionsNoting(rec, nullptr); }

int recordUndoSelectionsNoting(UndoRec **rec, uint8_t *selFree) {
  if (!rec) return 0;
  freeSelCopy(&(*rec)->sel[0]);
  freeSelCopy(&(*rec)->sel[1]);
  std::vector<UndoNodeRef> found[2];
  collectSelNodes(*rec, found, selFree);
  for (int which = 1; which <= 2; which++) {
    const int32_t n = (int32_t)found[which - 1].size();
    if (n > 0) {
      UndoNodeRef *nodes = (UndoNodeRef *)NewPtr((Size)(n * sizeof(UndoNodeRef)));
      if (allocFailed(nodes)) return 0;
      memcpy(nodes, found[which - 1].data(), (size_t)n * sizeof(UndoNodeRef));
      (*rec)->sel[which - 1].nodes = nodes;
      (*rec)->sel[which - 1].nodeCount = n;
    }
  }
  for (int kind = kUndoAnnots; kind < kUndoKinds; kind++) {
    for (int which = 1; which <= 2; which++) {
      int32_t count = 0;
      UndoObjEntry *e = objEntries(*rec, kind, &count);
      int32_t n = collectSelObjs(e, count, selBit(which), nullptr);
      if (n == 0) continue;
      int32_t *idx = (int32_t *)NewPtr((Size)(n * sizeof(int32_t)));
      if (allocFailed(idx)) return 0;
      e = objEntries(*rec, kind, &count);
      collectSelObjs(e, count, selBit(which), idx);
      UndoSelCopy *s = &(*rec)->sel[which - 1];
      switch (kind) {
        case kUndoAnnots: s->annots = idx; s->annotCount = n; break;
        case kUndoConstrs: s->constrs = idx; s->constrCount = n; break;
        default: s->images = idx; s->imageCount = n; break;
      }
    }
  }
  return 1;
}

void restoreUndoSelection(UndoRec **rec, int which, int as) {
  if (!rec || which < 1 || which > 2) return;
  const uint16_t bit = selBit(as);
  UndoRec *r = *rec;
  const UndoSelCopy *s = &r->sel[which - 1];
  for (int32_t i = 0; i < s->nodeCount; i++) {
    UndoNodeRef ref = s->nodes[i];
    if (ref.entry < 0 || ref.entry >= r->patCount || ref.node < 0) continue;
    PatRec **pat = r->pats[ref.entry].snapshot;
    VertexRec *first = ref.kind == 1 ? (*pat)->outline : (*pat)->innerPoints;
    if (!first) continue;
    VertexRec *v = first;
    for (int32_t k = 0; k < ref.node && v; k++) {
      v = v->next;
      if (v == first) v = nullptr;
    }
    if (v) addNodeFlags(v, bit);
    clearPatSelFree(pat);
  }
  const int32_t counts[kUndoKinds] = {0, s->annotCount, s->constrCount, s->imageCount};
  const int32_t *lists[kUndoKinds] = {nullptr, s->annots, s->constrs, s->images};
  for (int kind = kUndoAnnots; kind < kUndoKinds; kind++) {
    int32_t n = 0;
    UndoObjEntry *e = objEntries(r, kind, &n);
    for (int32_t i = 0; i < counts[kind]; i++) {
      int32_t k = lists[kind][i];
      if (k < 0 || k >= n || !e[k].snapshot) continue;
      *(uint16_t *)e[k].snapshot |= bit;
    }
  }
}

int invalChangedPats(UndoRec **rec) {
  PatDoc **doc = gCurPatDoc;
  if (!doc || !rec) return 0;
  int any = 0;
  /* Ids are unique within one list, so the first namesake is the only one; the search tries
     the pattern's own place in the list first. */
  int32_t j = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next, j++) {
    const int32_t n = (*rec)->patCount;
    for (int32_t i = sameEntryFirst(n, j, -1); i >= 0; i = sameEntryFirst(n, j, i)) {
      PatRec **q = (*rec)->pats[i].snapshot;
      if ((*q)->id != (*p)->id) continue;
      bool seamDiffers = (((*p)->status ^ (*q)->status) & kStatusSeamShown) != 0;
      bool gradedDiffers = ((*p)->gradedBounds == nullptr) != ((*q)->gradedBounds == nullptr);
      if (seamDiffers || gradedDiffers) {
        invalPat(p);
        any = 1;
      }
      break;
    }
  }
  if (any) gEraseOnUpdate = 1;
  return any;
}
