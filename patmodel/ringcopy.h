/*
 * ringcopy.h: reversed copies of a pattern's rings.
 *
 * Owns revBound, copyBoundWithRules and copyBoundToPat.
 */
#ifndef VESTAMO_PATMODEL_RINGCOPY_H
#define VESTAMO_PATMODEL_RINGCOPY_H

struct VertexRec;
struct PatRec;

/* The ring a, b, c as a new ring c, b, a owned by pat: each vertex's data, grade rules (moved
   when moveRules is set, else copied, relative kinds swapped), corner attributes, dart
   references and reversed edges with their per-node spline rules in reverse order go to its
   image. open is not used. Nil, with nothing left, on failure. */
VertexRec *revBound(VertexRec *ring, PatRec **pat, int open, int moveRules);

/* A copy of the ring owned by pat: every vertex with its data and grade rules, every edge with
   its curve and seam widths; nothing else of pat changes. Nil, with nothing left, on failure. */
VertexRec *copyBoundWithRules(VertexRec *ring, PatRec **pat);

/* copyBoundWithRules, and the darts of pat that name vertices of the ring are re-pointed at
   their images, and pat's reference point follows when it is one of them. Nil, with nothing
   left and no dart changed, on failure. */
VertexRec *copyBoundToPat(VertexRec *ring, PatRec **pat);

#endif
