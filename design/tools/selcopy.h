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

void copySel1ToSel2(void);
void copySel2ToSel1(void);

#endif
