/*
 * selcopy.h: making one selection of the current document equal to the other.
 *
 * Both copy the membership of every outline and split-line vertex, inner point, construction
 * line, annotation and image from one selection bit to the other (objkinds.h), setting and
 * clearing it, and leave the selection summary stale. The patterns' cached bits for the
 * target selection are cleared, so that the next question recounts them.
 *
 * Owns these two routines.
 */
#ifndef VESTAMO_DESIGN_TOOLS_SELCOPY_H
#define VESTAMO_DESIGN_TOOLS_SELCOPY_H

struct PatRec;

void copySel1ToSel2(void);
void copySel2ToSel1(void);
/* copySel1ToSel2 passing over the nodes of every pattern for which skip answers nonzero: the
   caller knows those hold no node of either selection, so only their cached bit changes. */
void copySel1ToSel2Skipping(int (*skip)(PatRec **pat, void *ctx), void *ctx);

#endif
