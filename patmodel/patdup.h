/*
 * patdup.h: duplicating a pattern into the current document.
 *
 * PROVISIONAL. The pattern copies (a pattern alone, and with its family of linked copies and
 * attachments) come with the ring-copy module of splits, inner points and grain lines. Until
 * then dupPat copies a pattern with everything it owns (outline, cut line, darts, split, inner
 * points, dimensions, flags, names and times) but not its linked copies or attachments, and
 * rolls back what it made when a step fails. The seam upkeep uses it for its scratch copies.
 *
 * Owns nothing; the copy belongs to the current document's list.
 */
#ifndef VESTAMO_PATMODEL_PATDUP_H
#define VESTAMO_PATMODEL_PATDUP_H

struct PatRec;

/* Puts a copy of src (same id; the document's nextPatId unchanged) at the head of the current
   document's list: 1, or 0 with the document as it was. */
int dupPat(PatRec **src);

#endif
