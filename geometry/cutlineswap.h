/*
 * cutlineswap.h: exchanging a pattern's sew line and cut line, and the cut line a pattern would
 * have with another ring as its outline.
 *
 * PROVISIONAL, partly. swapSewCutLines is built. computeCutLineFor needs the cut-line builder,
 * which is not built yet: it reports that and answers nil, leaving the pattern as it was.
 *
 * Owns these two routines until the seam-allowance module takes them over.
 */
#ifndef VESTAMO_GEOMETRY_CUTLINESWAP_H
#define VESTAMO_GEOMETRY_CUTLINESWAP_H

struct PatRec;
struct VertexRec;
struct DartRec;

/* Exchanges outline and cutLine and the two dart lists, and re-anchors the attached images;
   1. The seam-mode bits are the callers' to keep in step. */
int swapSewCutLines(PatRec **pat);
/* The cut line pat would have with ring (and inner points inner) as its outline, as a new ring
   owned by the caller, with its dart list through darts when that is given; nil when it cannot
   be built. The pattern is left exactly as it was. */
VertexRec *computeCutLineFor(PatRec **pat, VertexRec *ring, VertexRec *inner, DartRec **darts);

#endif
