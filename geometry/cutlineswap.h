/*
 * cutlineswap.h: exchanging a pattern's sew line and cut line.
 *
 * The cut line a pattern would have with another ring as its outline (computeCutLineFor) is
 * built by the seam module, patmodel/seam.h, beside the builder it runs.
 *
 * Owns swapSewCutLines.
 */
#ifndef VESTAMO_GEOMETRY_CUTLINESWAP_H
#define VESTAMO_GEOMETRY_CUTLINESWAP_H

struct PatRec;

/* Exchanges outline and cutLine and the two dart lists, and re-anchors the attached images;
   1. The seam-mode bits are the callers' to keep in step. */
int swapSewCutLines(PatRec **pat);

#endif
