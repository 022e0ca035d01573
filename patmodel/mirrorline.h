/*
 * mirrorline.h: the mirror (fold) line of a pattern: a straight outline edge whose two end
 * vertices carry the mirror mark (VertexRec.flags2 kVFlag2MirrorEnd).
 *
 * PROVISIONAL, partly: finding the line and its equation are here; setting, clearing and
 * tidying the marks come with the pattern-attributes module. Until then the line is only
 * read: stray marks are left where they are, and a request to tidy them is reported.
 *
 * Owns these queries.
 */
#ifndef VESTAMO_PATMODEL_MIRRORLINE_H
#define VESTAMO_PATMODEL_MIRRORLINE_H

struct PatRec;
struct VertexRec;

/* The first marked outline vertex V and its marked neighbour along a straight edge (the one
   before V first, else the one after); 1 with the two ends, 0 when there is no such line. */
int getPatMirrorLine(PatRec **pat, VertexRec **first, VertexRec **second, int fix);
/* The normalised line through the two ends; 0 without a line or when its ends coincide. */
int getPatMirrorLineEq(PatRec **pat, double *a, double *b, double *c, int fix);

#endif
