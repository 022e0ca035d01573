/*
 * patlinks.h: what a pattern holds of other modules that are not built yet: attachment links
 * (linked copies, attached annotations and images) and the grain line.
 *
 * PROVISIONAL. Each routine is the one its module will provide. Graded outlines have their own
 * module (gradedbound.h) and split lines theirs (split.h). The grain-line refresh does nothing,
 * which is exact while no pattern shows one. The seam rebuild is the seam module's (seam.h).
 *
 * Links: the link record, the link services that creating, deleting and disposing patterns
 * need, and moving the copies with their owner are built. Annotations and images have no
 * records yet, so a pattern cannot hold links to them; where a routine meets such a link it
 * reports it as an internal error and leaves it alone rather than guess at the object. Linked
 * copies are patterns and are handled in full.
 *
 * Owns AttachLinkRec until the link module takes it over.
 */
#ifndef VESTAMO_PATMODEL_PATLINKS_H
#define VESTAMO_PATMODEL_PATLINKS_H

#include <stdint.h>

#include "patmodel/gradedbound.h"  /* graded outlines have their own module */

struct PatRec;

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
void disposeAttachLinkList(AttachLinkRec *first);      /* the links only; nil does nothing */
/* Makes child a linked copy of parent: sets its linked-copy flag and parent and appends a link
   to the parent's copy list; 1, or 0 on allocation failure (child unchanged). */
int linkChildPat(PatRec **child, PatRec **parent, uint8_t linkFlags, uint8_t linkFlags2);
/* Deletes every linked copy (deletePat without their own attachments), annotation and image
   of the pattern, then frees the three link lists and clears them. */
void deleteAllAttachments(PatRec **pat);
/* Deletes the dependants whose link has kLinkOwned: copies are unlinked and deleted (without
   their own attachments); the others stay attached. */
void deleteOwnedAttachments(PatRec **pat);

/* ---- Propagation from an owner ---- */
/* Adds (dx, dy) to every linked copy's pending translation through its setter; annotations and
   images would move by the same amount. */
void moveCopiesWithPat(PatRec **pat, double dx, double dy);
/* Composes the rotation (cosA, sinA) into every copy's accumulated rotation. */
void xformCopies(PatRec **pat, double cosA, double sinA);
/* Rebuilds every copy's region and, where it has them, its graded outlines. Copies are always
   linked to a root pattern, so no copy has copies of its own to rebuild. */
void refreshCopyRgns(PatRec **pat);
/* The post-edit refresh (updatePatAfterEdit) of every copy. */
void updateCopiesAfterEdit(PatRec **pat);

/* ---- Selection of dependants, on the current document, selection 1 ---- */
/* Deselects every selected copy (and annotation and image) whose owner is not fully selected;
   1 when anything changed. */
int deselectStrayAttachments(void);
void unlockAttachmentsOfSelected(void);   /* dependants of fully selected owners unlocked */
void selectAttachmentsOfSelected(void);   /*   and selected with them */

/* ---- Other modules ---- */
void calcPatGrainLine(PatRec **pat);                   /* grain line */

#endif
