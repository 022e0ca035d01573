/*
 * patlinks.h: a pattern's dependants: linked copies, attached annotations and attached images,
 * each kind in a list of AttachLinkRec links hanging off the owner pattern, and the operations
 * that make the dependants follow their owner.
 *
 * A linked copy is a whole pattern of its own; it shares no geometry with its parent, and the
 * commands that change a parent call the propagation routines below. A copy is always linked
 * to a root pattern (addLinkedCopy).
 *
 * PROVISIONAL for moving images with their owner: attaching, detaching and finding an image's
 * link work; the routines that would have to move an attached image's record report it as an
 * internal error and change nothing rather than guess at the object.
 *
 * Owns AttachLinkRec and these routines.
 */
#ifndef VESTAMO_PATMODEL_PATLINKS_H
#define VESTAMO_PATMODEL_PATLINKS_H

#include <stdint.h>

#include "patmodel/gradedbound.h"  /* graded outlines have their own module */

struct PatRec;
struct VertexRec;
struct AnnotRec;
struct ImageObjRec;

/* One link from an owner pattern to a dependant: a nonrelocatable block, zero-filled. A
   pattern's copy list keeps creation order (links appended); its annotation and image lists
   are in reverse order of attachment (links pushed at the head). */
struct AttachLinkRec {
  void *object;          /* the dependant: a PatRec handle, an AnnotRec or an ImageObjRec */
  uint8_t linkFlags;     /* kLinkOwned, kLinkOutputCopy */
  uint8_t linkFlags2;    /* given to linked copies by the creating command, kept in files */
  AttachLinkRec *next;   /* next link, nil at the end */
};

enum {
  kLinkOwned = 0x20,       /* the dependant is deleted together with its owner */
  kLinkOutputCopy = 0x40   /* a temporary copy made for plot or cut output */
};

/* ---- Links ---- */
AttachLinkRec *newAttachLink(void *object);            /* flags 0; nil on failure */
void disposeAttachLink(AttachLinkRec *link);           /* one link; nil does nothing */
void disposeAttachLinkList(AttachLinkRec *first);      /* the links only; nil does nothing */
AttachLinkRec *removeLink(AttachLinkRec *link);        /* frees it, returns the one after it */
AttachLinkRec *removeNextLink(AttachLinkRec *link);    /* frees the one after it, returns it */
/* Makes child a linked copy of parent: sets its linked-copy flag and parent and appends a link
   to the parent's copy list; 1, or 0 on allocation failure (child unchanged). */
int linkChildPat(PatRec **child, PatRec **parent, uint8_t linkFlags, uint8_t linkFlags2);
/* Takes the copy's link out of parent's copy list (nothing when either is nil or parent has no
   copies), clears its linked-copy flag and gives it parent's accumulated rotation. The parent
   reference itself stays. */
void unlinkCopy(PatRec **copy, PatRec **parent);
/* The link of a linked copy in its parent's list; nil for a pattern that is no linked copy,
   has no parent or is not in the list. */
AttachLinkRec *findCopyLink(PatRec **copy);
int attachAnnotToPat(AnnotRec *annot, PatRec **pat, uint8_t linkFlags);        /* 1 or 0 */
int attachImageToPat(ImageObjRec *image, PatRec **pat, uint8_t linkFlags);     /* 1 or 0 */
void detachAnnotFromPat(AnnotRec *annot, PatRec **pat);   /* pat may be nil */
void detachImageFromPat(ImageObjRec *image, PatRec **pat);
AttachLinkRec *findAnnotLink(AnnotRec *annot);            /* nil when not attached */
AttachLinkRec *findImageLink(ImageObjRec *image);
/* Unlinks every copy and detaches every annotation and image; the dependants survive as free
   objects and the three lists are empty. */
void detachAllAttachments(PatRec **pat);
/* Deletes every linked copy (deletePat without their own attachments), annotation and image
   of the pattern, then frees the three link lists and clears them. */
void deleteAllAttachments(PatRec **pat);
/* Deletes the pattern's attached images (out of the current document, freed) and frees and
   clears its image links. */
void deleteAttachedImages(PatRec **pat);
/* Deletes the dependants whose link has kLinkOwned; the others stay attached. */
void deleteOwnedAttachments(PatRec **pat);
/* The same for the owned annotations and images alone; the linked copies stay. */
void deleteOwnedAnnotsAndImages(PatRec **pat);

/* ---- Propagation from an owner ---- */
/* A new pattern at the head of the current list with ring as its outline (open unless closed
   is set), the alternate-set bit, pending translation and accumulated rotation of src, a
   reference point and a grain line, linked to src, or to src's parent when src is a linked
   copy itself. Nil on failure: nothing is left in the document and the ring is freed. */
PatRec **addLinkedCopy(PatRec **src, VertexRec *ring, int closed, uint8_t linkFlags,
                       uint8_t linkFlags2);
/* Adds (dx, dy) to every linked copy's pending translation through its setter; annotations and
   images would move by the same amount. */
void moveCopiesWithPat(PatRec **pat, double dx, double dy);
/* The same for the copies without a selected vertex or inner point (and the annotations and
   images that are not selected): the drag itself moves the selected ones. */
void moveUnselectedAttachments(PatRec **pat, double dx, double dy);
/* Applies the pending translation of every copy that has one (beyond 0.0001) to its geometry. */
void applyCopyOffsets(PatRec **pat);
/* Composes the rotation (cosA, sinA) into every copy's accumulated rotation. */
void xformCopies(PatRec **pat, double cosA, double sinA);
/* The post-edit refresh of every copy; with the pattern graded, also rebuildCopyGradedBounds
   on each copy (for the copies of copies). */
void updateCopiesAfterEdit(PatRec **pat);
/* Rebuilds every copy's region and, where it has them, its graded outlines; with the pattern
   graded, also rebuildCopyGradedBounds on each copy. */
void refreshCopyRgns(PatRec **pat);
void makeCopyRgns(PatRec **pat);           /* every copy's region only */
/* Every copy's graded outlines freed and built anew, in list order: 1; or, when one build
   fails, no copy keeps any and 0. */
int rebuildCopyGradedBounds(PatRec **pat);
/* The pattern's 80 size flags into the size list of every copy. */
void syncCopySizeFlags(PatRec **pat);
/* Each copy (and annotation and image) takes a fresh id from the current document's counters. */
void renumberAttachments(PatRec **pat);
/* Frees the point information records of the vertices and inner points of every copy. */
void disposeCopyVertexInfo(PatRec **pat);
/* Unlinks and deletes every copy whose link has kLinkOutputCopy. */
void deleteOutputCopies(PatRec **pat);
/* deleteOutputCopies on every pattern of the current document that is no linked copy (the
   plot's removeDartPieces after the emission). */
void deleteDocOutputCopies(void);

/* ---- Removal marks of a family ---- */
/* Sets (clears) the removal mark (kStatusHidden) on pat, its linked copies and its attached
   annotations (kAnnotHidden); the marked ones are out of view until the mark goes. 1. */
int markPatRemoved(PatRec **pat);
int unmarkPatRemoved(PatRec **pat);

/* ---- Selection of dependants, on the current document, selection 1 ---- */
/* Deselects every selected copy (and annotation and image) whose owner is not fully selected;
   1 when anything changed. */
int deselectStrayAttachments(void);
void unlockAttachmentsOfSelected(void);   /* dependants of fully selected owners unlocked */
void selectAttachmentsOfSelected(void);   /*   and selected with them */

#endif
