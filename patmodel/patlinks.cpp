/*
 * patlinks.cpp: links from a pattern to its linked copies, annotations and images, and the
 * propagation of edits to them (see patlinks.h).
 */
#include "patmodel/patlinks.h"

#include "geometry/bound.h"
#include "geometry/pointinfo.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grainline.h"
#include "patmodel/imageobj.h"
#include "patmodel/innerpts.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/sizelist.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

/* ---- Links ---- */

AttachLinkRec *newAttachLink(void *object) {
  // NewPtrClear zeroes the record, so next starts null and both flag bytes start at 0; callers
  // fill in only what they need.
  AttachLinkRec *link = (AttachLinkRec *)NewPtrClear(sizeof(AttachLinkRec));
  if (allocFailed(link)) return nullptr;
  link->object = object;
  return link;
}

// Frees the link record alone. The object it names lives on, and the caller must already have
// bypassed the link in its chain.
void disposeAttachLink(AttachLinkRec *link) { DisposePtr((Ptr)link); }

/* Iteratively, so that a long chain cannot exhaust the stack. */
void disposeAttachLinkList(AttachLinkRec *first) {
  while (first) {
    // The successor is read before the record that holds it is freed.
    AttachLinkRec *next = first->next;
    DisposePtr((Ptr)first);
    first = next;
  }
}

// Cannot mend the chain by itself: it returns the successor, which the caller must store in
// whatever pointed at link (a list head or the next field before it).
AttachLinkRec *removeLink(AttachLinkRec *link) {
  AttachLinkRec *next = link->next;
  disposeAttachLink(link);
  return next;
}

AttachLinkRec *removeNextLink(AttachLinkRec *link) {
  if (link->next) link->next = removeLink(link->next);
  return link;
}

/* Removes the first link of the list that holds object; 1 when there was one. */
static int removeObjectLink(AttachLinkRec **head, void *object) {
  if (!*head) return 0;
  // The first link has no predecessor, so its removal changes the head itself; later ones go
  // through the link before them.
  if ((*head)->object == object) {
    *head = removeLink(*head);
    return 1;
  }
  for (AttachLinkRec *l = *head; l->next; l = l->next)
    if (l->next->object == object) {
      removeNextLink(l);
      return 1;
    }
  return 0;
}

int linkChildPat(PatRec **child, PatRec **parent, uint8_t linkFlags, uint8_t linkFlags2) {
  // Allocated before either pattern is touched, so a return of 0 leaves child and parent
  // unchanged.
  AttachLinkRec *link = newAttachLink(child);
  if (!link) return 0;
  link->linkFlags = linkFlags;
  link->linkFlags2 = linkFlags2;
  // Goes to the tail, so copyLinks keeps the order in which copies were linked; annotations and
  // images are put at the head of their lists instead.
  AttachLinkRec **tail = &(*parent)->copyLinks;
  while (*tail) tail = &(*tail)->next;
  *tail = link;
  (*child)->attrs |= kAttrLinkedCopy;
  (*child)->parent = parent;
  return 1;
}

// The copy becomes a pattern of its own and takes over the parent's current rotation. Its parent
// field is not cleared, so kAttrLinkedCopy decides whether that field counts: test the attribute
// before following parent, as findCopyLink and addLinkedCopy do.
void unlinkCopy(PatRec **copy, PatRec **parent) {
  if (!copy || !parent) return;
  removeObjectLink(&(*parent)->copyLinks, copy);
  (*copy)->attrs &= (uint8_t)~kAttrLinkedCopy;
  (*copy)->rotCos = (*parent)->rotCos;
  (*copy)->rotSin = (*parent)->rotSin;
}

AttachLinkRec *findCopyLink(PatRec **copy) {
  // The attribute is tested first because parent means nothing without it.
  if (!((*copy)->attrs & kAttrLinkedCopy) || !(*copy)->parent) return nullptr;
  for (AttachLinkRec *l = (*(*copy)->parent)->copyLinks; l; l = l->next)
    if (l->object == copy) return l;
  return nullptr;
}

static ImageObjRec *linkedImage(const AttachLinkRec *l) { return (ImageObjRec *)l->object; }

static AnnotRec *linkedAnnot(const AttachLinkRec *l) { return (AnnotRec *)l->object; }

/* An image whose link is gone: detached, out of the document and freed. */
static void deleteAttachedImage(ImageObjRec *image) {
  // The callers have already taken the link off the pattern's list. Flag and owner go before
  // removeImageObj, so it gets an image that no longer names a pattern.
  image->flags &= (uint16_t)~kImageAttached;
  image->owner = nullptr;
  removeImageObj(image);
}

int attachAnnotToPat(AnnotRec *annot, PatRec **pat, uint8_t linkFlags) {
  if (annot == nullptr || pat == nullptr) return 0;
  // Comes before any change to the annotation, so a failed allocation leaves it as it was. An
  // annotation holds a single owner and no earlier link is removed here, so it should come in
  // detached.
  AttachLinkRec *link = newAttachLink(annot);
  if (!link) return 0;
  link->linkFlags = linkFlags;
  link->next = (*pat)->annotLinks;
  (*pat)->annotLinks = link;
  annot->flags |= kAnnotAttached;
  annot->owner = pat;
  return 1;
}

int attachImageToPat(ImageObjRec *image, PatRec **pat, uint8_t linkFlags) {
  AttachLinkRec *link = newAttachLink(image);
  if (!link) return 0;
  link->linkFlags = linkFlags;
  link->next = (*pat)->imageLinks;
  (*pat)->imageLinks = link;
  image->flags |= kImageAttached;
  image->owner = pat;
  anchorImageToPat(image, pat);
  return 1;
}

/* The owner is forgotten with the flag, so that a detached annotation never names a pattern
   that may go before it does. */
void detachAnnotFromPat(AnnotRec *annot, PatRec **pat) {
  if (annot == nullptr) return;
  // With a null pat only the annotation's own flag and owner are reset; no list is searched.
  if (pat) removeObjectLink(&(*pat)->annotLinks, annot);
  annot->flags &= (uint16_t)~kAnnotAttached;
  annot->owner = nullptr;
}

void detachImageFromPat(ImageObjRec *image, PatRec **pat) {
  if (pat) {
    // Walks the address of each pointer instead of the link, so removing the first link needs no
    // special case. When the image is not found, *at ends null and the list stays as it is.
    AttachLinkRec **at = &(*pat)->imageLinks;
    while (*at && (*at)->object != image) at = &(*at)->next;
    if (*at) *at = removeLink(*at);
  }
  image->flags &= (uint16_t)~kImageAttached;
  image->owner = nullptr;
}

AttachLinkRec *findAnnotLink(AnnotRec *annot) {
  if (annot == nullptr || !(annot->flags & kAnnotAttached) || annot->owner == nullptr)
    return nullptr;
  for (AttachLinkRec *l = (*annot->owner)->annotLinks; l; l = l->next)
    if (l->object == annot) return l;
  return nullptr;
}

AttachLinkRec *findImageLink(ImageObjRec *image) {
  if (!(image->flags & kImageAttached) || !image->owner) return nullptr;
  for (AttachLinkRec *l = (*image->owner)->imageLinks; l; l = l->next)
    if (l->object == image) return l;
  return nullptr;
}

/* The annotation is deleted from the current document's list; one that is not there (it lies
   in a list that is not on view) is only detached, so that it never names a freed owner. */
static void deleteAttachedAnnot(AnnotRec *annot) {
  // Without a current document or object lists the head is null, the search finds nothing and the
  // annotation is just detached.
  AnnotRec *head = gCurPatDoc && (*gCurPatDoc)->objLists ? (*(*gCurPatDoc)->objLists)->annots : nullptr;
  for (AnnotRec *a = head; a; a = a->next)
    if (a == annot) {
      // Return at once: the loop step would read next from the annotation just deleted.
      deleteAnnot(annot);
      return;
    }
  annot->flags &= (uint16_t)~kAnnotAttached;
  annot->owner = nullptr;
}

// Breaks every tie but deletes no object. The copy loop ends because unlinkCopy takes the head
// link off on each pass.
void detachAllAttachments(PatRec **pat) {
  while ((*pat)->copyLinks) unlinkCopy((PatRec **)(*pat)->copyLinks->object, pat);
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next) {
    linkedAnnot(l)->flags &= (uint16_t)~kAnnotAttached;
    linkedAnnot(l)->owner = nullptr;
  }
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next) {
    ((ImageObjRec *)l->object)->flags &= (uint16_t)~kImageAttached;
    ((ImageObjRec *)l->object)->owner = nullptr;
  }
  // The links were needed above to reach the objects, so the lists can be freed only after that
  // walk.
  disposeAttachLinkList((*pat)->annotLinks);
  disposeAttachLinkList((*pat)->imageLinks);
  (*pat)->annotLinks = (*pat)->imageLinks = nullptr;
}

void deleteAllAttachments(PatRec **pat) {
  /* Take the list off the pattern first: deleting a copy must not see it half walked. */
  AttachLinkRec *copies = (*pat)->copyLinks;
  (*pat)->copyLinks = nullptr;
  // The links stay allocated through this walk, in a chain only this function still holds, and are
  // freed together afterwards.
  for (AttachLinkRec *l = copies; l; l = l->next) deletePat((PatRec **)l->object, 0);
  disposeAttachLinkList(copies);
  AttachLinkRec *annots = (*pat)->annotLinks;
  (*pat)->annotLinks = nullptr;
  for (AttachLinkRec *l = annots; l; l = l->next) deleteAttachedAnnot(linkedAnnot(l));
  disposeAttachLinkList(annots);
  deleteAttachedImages(pat);
}

void deleteAttachedImages(PatRec **pat) {
  AttachLinkRec *images = (*pat)->imageLinks;
  (*pat)->imageLinks = nullptr;
  // As with the copies, the pattern's list is already empty while the images are being deleted.
  for (AttachLinkRec *l = images; l; l = l->next) deleteAttachedImage((ImageObjRec *)l->object);
  disposeAttachLinkList(images);
}

/* Unlinks and deletes the copies whose link has any of the flag bits. */
static void deleteCopiesFlagged(PatRec **pat, uint8_t flags) {
  // One shared bit is enough: a link with flags 0x05 matches a mask of 0x04 but not one of 0x02.
  for (AttachLinkRec *l = (*pat)->copyLinks; l;) {
    if (!(l->linkFlags & flags)) {
      l = l->next;
      continue;
    }
    PatRec **copy = (PatRec **)l->object;
    l = l->next;  /* unlinking frees the link */
    // Unlinked before it is deleted, so the pattern's list never holds a link to a freed copy.
    unlinkCopy(copy, pat);
    deletePat(copy, 0);
  }
}

void deleteOwnedAttachments(PatRec **pat) {
  deleteCopiesFlagged(pat, kLinkOwned);
  deleteOwnedAnnotsAndImages(pat);
}

void deleteOwnedAnnotsAndImages(PatRec **pat) {
  // link is the address of the pointer under test. After a removal that pointer already holds the
  // successor, so the loop tests it again without advancing: with an owned A before an unowned B,
  // removing A leaves *link at B, which is then skipped.
  for (AttachLinkRec **link = &(*pat)->annotLinks; *link;) {
    if (!((*link)->linkFlags & kLinkOwned)) {
      link = &(*link)->next;
      continue;
    }
    // Fetched first, since removeLink frees the record that names the annotation.
    AnnotRec *annot = linkedAnnot(*link);
    *link = removeLink(*link);
    deleteAttachedAnnot(annot);
  }
  for (AttachLinkRec **link = &(*pat)->imageLinks; *link;) {
    if (!((*link)->linkFlags & kLinkOwned)) {
      link = &(*link)->next;
      continue;
    }
    ImageObjRec *image = (ImageObjRec *)(*link)->object;
    *link = removeLink(*link);
    deleteAttachedImage(image);
  }
}

void deleteOutputCopies(PatRec **pat) { deleteCopiesFlagged(pat, kLinkOutputCopy); }

void deleteDocOutputCopies(void) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p;) {
    /* Deleting a copy may take the next pattern of the list: keep a pattern that stays. */
    if (!((*p)->attrs & kAttrLinkedCopy)) deleteOutputCopies(p);
    // Read only after the deletions, so it names a pattern still in the list; p itself stays, as
    // only its copies were deleted.
    p = (*p)->next;
  }
}

/* ---- Propagation from an owner ---- */

PatRec **addLinkedCopy(PatRec **src, VertexRec *ring, int closed, uint8_t linkFlags,
                       uint8_t linkFlags2) {
  PatDoc **doc = gCurPatDoc;
  // Kept so that a failure can put the id counter back and the document loses no number.
  const int32_t nextId = (*doc)->nextPatId;
  PatRec **copy = newPat();
  if (!copy) {
    // The ring belongs to this call from the start, so it must be freed even when there is no
    // pattern to hold it.
    disposeBound(ring);
    return nullptr;
  }
  /* A failed addPatWithBound frees the pattern with the ring. */
  if (!addPatWithBound(doc, copy, ring, !closed)) {
    (*doc)->nextPatId = nextId;
    return nullptr;
  }
  (*copy)->upkeep = (uint8_t)(((*copy)->upkeep & ~kUpkeepAltSets) | ((*src)->upkeep & kUpkeepAltSets));
  // Keeps the family one level deep: a copy made from copy C of pattern P is linked to P, not to
  // C. Offset and rotation are still taken from src, here C.
  PatRec **root = ((*src)->attrs & kAttrLinkedCopy) && (*src)->parent ? (*src)->parent : src;
  // By now the pattern is in the document's list, so a failure must take it out too. Moving
  // firstPat past it relies on addPatWithBound having put it at the head.
  if (!addPatRefPoint(copy) || !linkChildPat(copy, root, linkFlags, linkFlags2)) {
    (*doc)->firstPat = (*copy)->next;
    disposePat(copy);
    (*doc)->nextPatId = nextId;
    return nullptr;
  }
  (*copy)->pendingOffset = (*src)->pendingOffset;
  (*copy)->rotCos = (*src)->rotCos;
  (*copy)->rotSin = (*src)->rotSin;
  calcPatGrainLine(doc, copy);
  return copy;
}

// Copies are not moved point by point: the shift is added to their pending offset, so repeated
// moves add up. A copy pending (3, 0) that is moved by (2, 1) then has (5, 1) pending, until
// applyCopyOffsets settles it.
void moveCopiesWithPat(PatRec **pat, double dx, double dy) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    setPatOffset(copy, (*copy)->pendingOffset.x + dx, (*copy)->pendingOffset.y + dy);
  }
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next)
    offsetAnnot(linkedAnnot(l), makeDPt(dx, dy));
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next) offsetImageObj(linkedImage(l), dx, dy);
}

void moveUnselectedAttachments(PatRec **pat, double dx, double dy) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    // One selected node is enough to leave the whole copy where it is.
    if (patHasSelectedNode(copy, 1)) continue;
    setPatOffset(copy, (*copy)->pendingOffset.x + dx, (*copy)->pendingOffset.y + dy);
  }
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next)
    if (!isAnnotSelected(linkedAnnot(l), 1)) offsetAnnot(linkedAnnot(l), makeDPt(dx, dy));
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next)
    if (!isImageSelected(linkedImage(l), 1)) offsetImageObj(linkedImage(l), dx, dy);
}

void applyCopyOffsets(PatRec **pat) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    DPoint d = (*copy)->pendingOffset;
    // Compares squared length, so the threshold is a distance of 0.01. An offset of (0.03, 0)
    // gives 0.0009 and is applied; (0.005, 0) gives 0.000025 and stays pending.
    if (d.x * d.x + d.y * d.y >= 0.0001) applyPatOffset(copy);
  }
}

void xformCopies(PatRec **pat, double cosA, double sinA) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    addPatRotation((PatRec **)l->object, cosA, sinA);
}

void updateCopiesAfterEdit(PatRec **pat) {
  bool graded = (*pat)->gradedBounds != nullptr;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    updatePatAfterEdit(copy);
    if (graded) rebuildCopyGradedBounds(copy);
  }
}

void refreshCopyRgns(PatRec **pat) {
  bool graded = (*pat)->gradedBounds != nullptr;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    refreshPatRgn(copy);
    if (graded) rebuildCopyGradedBounds(copy);
  }
}

void makeCopyRgns(PatRec **pat) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) makePatRgn((PatRec **)l->object);
}

/* A build that got over a shortage by doing less counts as failed too: the copies are either
   all fresh or all without graded outlines. */
int rebuildCopyGradedBounds(PatRec **pat) {
  // The flag is cleared so that a shortage during this build can be told from an earlier one, and
  // the old value is merged back at the end. An earlier failure thus stays reported even when this
  // call returns 1.
  const int32_t memFailed = gMemFailed;
  gMemFailed = 0;
  int ok = 1;
  // Stops at the first failure. With three copies and a shortage on the second, the third is not
  // tried, and the loop below clears all three, including the one that was built. Without copies
  // the result is 1.
  for (AttachLinkRec *l = (*pat)->copyLinks; l && ok; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    clearGradedBounds(copy);
    ok = buildGradedBounds(copy) && !gMemFailed;
  }
  if (!ok)
    for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) clearGradedBounds((PatRec **)l->object);
  gMemFailed |= memFailed;
  return ok;
}

void syncCopySizeFlags(PatRec **pat) {
  // Flags pass only between patterns that both have a size list; a copy without one is skipped.
  if (!(*pat)->sizeList) return;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    if ((*copy)->sizeList) copySizeFlags((*pat)->sizeList, (*copy)->sizeList);
  }
}

// Each object takes the counter's present value, then the counter steps: with nextPatId at 12, two
// copies get 12 and 13 and the counter ends at 14. The pattern's own id is not changed.
void renumberAttachments(PatRec **pat) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    (*(PatRec **)l->object)->id = (*gCurPatDoc)->nextPatId++;
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next)
    linkedAnnot(l)->id = (*gCurPatDoc)->nextAnnotId++;
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next)
    linkedImage(l)->id = (*gCurPatDoc)->nextImageId++;
}

static void disposeRingInfo(VertexRec *ring) {
  if (!ring) return;
  VertexRec *v = ring;
  // The ring ends where it began, so the test comes after the step. The null check also lets an
  // open chain end normally.
  do {
    disposePointInfoRec(v->info);
    // The vertex outlives its record, so the pointer must not be left behind.
    v->info = nullptr;
    v = v->next;
  } while (v && v != ring);
}

void disposeCopyVertexInfo(PatRec **pat) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec *c = *(PatRec **)l->object;
    disposeRingInfo(c->outline);
    disposeRingInfo(c->innerPoints);
  }
}

/* ---- Selection of dependants ---- */

/* A pattern counts as fully selected by its cached bit, which is what deleting the selected
   patterns goes by. */
static bool isOwnerSelected(PatRec **pat) { return (*pat)->status & kStatusSel1; }

int deselectStrayAttachments(void) {
  int changed = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    // The attachments of a fully selected owner keep their selection; those of any other owner
    // lose it.
    if (isOwnerSelected(p)) continue;
    for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next) {
      PatRec **copy = (PatRec **)l->object;
      if (!patHasSelectedNode(copy, 1)) continue;
      // Even a single selected node counts, and the copy is then deselected as a whole.
      deselectPat(copy, 1);
      changed = 1;
    }
    for (AttachLinkRec *l = (*p)->annotLinks; l; l = l->next) {
      if (!isAnnotSelected(linkedAnnot(l), 1)) continue;
      deselectAnnot(linkedAnnot(l), 1);
      changed = 1;
    }
    for (AttachLinkRec *l = (*p)->imageLinks; l; l = l->next) {
      if (!isImageSelected(linkedImage(l), 1)) continue;
      deselectImage(linkedImage(l), 1);
      changed = 1;
    }
  }
  return changed;
}

void unlockAttachmentsOfSelected(void) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isOwnerSelected(p)) continue;
    for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next)
      (*(PatRec **)l->object)->attrs &= (uint8_t)~kAttrLocked;
    for (AttachLinkRec *l = (*p)->annotLinks; l; l = l->next)
      linkedAnnot(l)->flags &= (uint16_t)~kAnnotHideCmd;
    for (AttachLinkRec *l = (*p)->imageLinks; l; l = l->next)
      linkedImage(l)->flags &= (uint16_t)~kImageLocked;
  }
}

void selectAttachmentsOfSelected(void) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isOwnerSelected(p)) continue;
    for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next) selectPatNodes((PatRec **)l->object, 1);
    for (AttachLinkRec *l = (*p)->annotLinks; l; l = l->next) selectAnnot(linkedAnnot(l), 1);
    for (AttachLinkRec *l = (*p)->imageLinks; l; l = l->next) selectImage(linkedImage(l), 1);
  }
}


/* ---------------------------------------------------------------- removal marks */

int markPatRemoved(PatRec **pat) {
  (*pat)->status |= kStatusHidden;
  // Only status bits change: nothing is freed or unlinked, so unmarkPatRemoved can find the same
  // copies and annotations through the same lists.
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    (*(PatRec **)l->object)->status |= kStatusHidden;
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next)
    ((AnnotRec *)l->object)->flags |= kAnnotHidden;
  return 1;
}

int unmarkPatRemoved(PatRec **pat) {
  (*pat)->status &= (uint8_t)~kStatusHidden;
  // Reaches the copies through the links as they are now, so a copy unlinked since the marking is
  // not restored here.
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    (*(PatRec **)l->object)->status &= (uint8_t)~kStatusHidden;
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next)
    ((AnnotRec *)l->object)->flags &= (uint16_t)~kAnnotHidden;
  return 1;
}
