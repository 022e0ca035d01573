/*
 * patlinks.cpp: provisional stand-ins of later pattern modules, and the attachment links that
 * the pattern record needs now (see patlinks.h).
 */
#include "patmodel/patlinks.h"

#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "shell/ui/alerts.h"
#include "shell/ui/memfail.h"

static void reportUnsupported(const char *what) {
  internalMessageC(what);
}

/* ---- Links ---- */

AttachLinkRec *newAttachLink(void *object) {
  AttachLinkRec *link = (AttachLinkRec *)NewPtrClear(sizeof(AttachLinkRec));
  if (allocFailed(link)) return nullptr;
  link->object = object;
  return link;
}

/* Iteratively, so that a long chain cannot exhaust the stack. */
void disposeAttachLinkList(AttachLinkRec *first) {
  while (first) {
    AttachLinkRec *next = first->next;
    DisposePtr((Ptr)first);
    first = next;
  }
}

int linkChildPat(PatRec **child, PatRec **parent, uint8_t linkFlags, uint8_t linkFlags2) {
  AttachLinkRec *link = newAttachLink(child);
  if (!link) return 0;
  link->linkFlags = linkFlags;
  link->linkFlags2 = linkFlags2;
  AttachLinkRec **tail = &(*parent)->copyLinks;
  while (*tail) tail = &(*tail)->next;
  *tail = link;
  (*child)->attrs |= kAttrLinkedCopy;
  (*child)->parent = parent;
  return 1;
}

/* Annotations and images cannot be made yet, so no link to one can be genuine. */
static void reportObjectLinks(PatRec **pat, const char *what) {
  if ((*pat)->annotLinks || (*pat)->imageLinks) reportUnsupported(what);
}

void deleteAllAttachments(PatRec **pat) {
  /* Take the list off the pattern first: deleting a copy must not see it half walked. */
  AttachLinkRec *copies = (*pat)->copyLinks;
  (*pat)->copyLinks = nullptr;
  for (AttachLinkRec *l = copies; l; l = l->next) deletePat((PatRec **)l->object, 0);
  disposeAttachLinkList(copies);
  reportObjectLinks(pat, "deleteAllAttachments: annotations and images not supported yet");
  disposeAttachLinkList((*pat)->annotLinks);
  disposeAttachLinkList((*pat)->imageLinks);
  (*pat)->annotLinks = (*pat)->imageLinks = nullptr;
}

void deleteOwnedAttachments(PatRec **pat) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l;) {
    AttachLinkRec *next = l->next;  /* deleting the copy frees its link */
    if (l->linkFlags & kLinkOwned) deletePat((PatRec **)l->object, 0);
    l = next;
  }
  reportObjectLinks(pat, "deleteOwnedAttachments: annotations and images not supported yet");
}

/* ---- Propagation from an owner ---- */

void moveCopiesWithPat(PatRec **pat, double dx, double dy) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    setPatOffset(copy, (*copy)->pendingOffset.x + dx, (*copy)->pendingOffset.y + dy);
  }
  reportObjectLinks(pat, "moveCopiesWithPat: annotations and images not supported yet");
}

void xformCopies(PatRec **pat, double cosA, double sinA) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    addPatRotation((PatRec **)l->object, cosA, sinA);
}

void refreshCopyRgns(PatRec **pat) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) refreshPatRgn((PatRec **)l->object);
}

void updateCopiesAfterEdit(PatRec **pat) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) updatePatAfterEdit((PatRec **)l->object);
}

/* ---- Selection of dependants ---- */

/* A pattern counts as fully selected by its cached bit, which is what deleting the selected
   patterns goes by. */
static bool isOwnerSelected(PatRec **pat) { return (*pat)->status & kStatusSel1; }

int deselectStrayAttachments(void) {
  int changed = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (isOwnerSelected(p)) continue;
    for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next) {
      PatRec **copy = (PatRec **)l->object;
      if (!patHasSelectedNode(copy, 1)) continue;
      deselectPat(copy, 1);
      changed = 1;
    }
    reportObjectLinks(p, "deselectStrayAttachments: annotations and images not supported yet");
  }
  return changed;
}

void unlockAttachmentsOfSelected(void) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isOwnerSelected(p)) continue;
    for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next)
      (*(PatRec **)l->object)->attrs &= (uint8_t)~kAttrLocked;
    reportObjectLinks(p, "unlockAttachmentsOfSelected: annotations and images not supported yet");
  }
}

void selectAttachmentsOfSelected(void) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isOwnerSelected(p)) continue;
    for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next) selectPatNodes((PatRec **)l->object, 1);
    reportObjectLinks(p, "selectAttachmentsOfSelected: annotations and images not supported yet");
  }
}

/* ---- Other modules ---- */

void calcPatGrainLine(PatRec **) {}
