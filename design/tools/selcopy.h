/*
 * selcopy.h: making one selection of the current document equal to the other.
 *
 * Every copy takes the membership of every outline and split-line vertex, inner point,
 * construction line, annotation and image from one selection bit to the other (objkinds.h),
 * setting and clearing it, and leaves the selection summary stale. The patterns' cached bits
 * for the target selection are either cleared, so that the next question recounts them, or
 * copied from the source selection's, which the cache's rule keeps true: a pattern whose every
 * node is in the source selection has every node in the target one afterwards.
 *
 * Owns these routines; saveSelection and restoreSelection (selection.h) are copies too.
 */
#ifndef VESTAMO_DESIGN_TOOLS_SELCOPY_H
#define VESTAMO_DESIGN_TOOLS_SELCOPY_H

struct PatRec;

/* The one copy: selection from onto selection to (1 or 2); copyCache nonzero copies the
   patterns' cached bits, zero clears the target's. The nodes of every pattern for which skip
   (nil: none) answers nonzero are passed over: the caller knows those hold no node of either
   selection, so only their cached bit changes. */
void copySelBits(int from, int to, int copyCache, int (*skip)(PatRec **pat, void *ctx), void *ctx);

void copySel1ToSel2(void);  /* cached bits of selection 2 cleared */
void copySel2ToSel1(void);  /* cached bits of selection 1 cleared */
/* copySel1ToSel2 passing over the patterns for which skip answers nonzero (copySelBits). */
void copySel1ToSel2Skipping(int (*skip)(PatRec **pat, void *ctx), void *ctx);

#endif
