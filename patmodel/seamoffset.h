/*
 * seamoffset.h: the seam builder used to offset an outline: the edge commands that build lines
 * parallel to marked edges (geometry/seamwidth.h, the line-offset modes) build the seam line of
 * one pattern's outline and take it as another pattern's outline.
 *
 * Owns offsetOutlineInto.
 */
#ifndef VESTAMO_PATMODEL_SEAMOFFSET_H
#define VESTAMO_PATMODEL_SEAMOFFSET_H

struct PatRec;

/* Builds the seam line of source's outline (edge offsets from the edge-offset rule, so under a
   line-offset mode the marked edges moved by the distance) as destination's cut line, then
   exchanges destination's outline and cut line and its two dart lists: destination's outline
   is the offset outline, its old outline is its cut line. source and destination are the same
   pattern or a duplicate of it. 1 on success; 0 or less with destination as it was. */
int offsetOutlineInto(PatRec **source, PatRec **destination);

#endif
