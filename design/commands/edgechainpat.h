/*
 * edgechainpat.h: a new pattern whose outline follows a closed chain of picked edges
 * (command 66 of tools 14 and 1401).
 *
 * The chain and its join kinds come from the edge pick (edgepick.h). The new outline has one
 * vertex per picked edge: the join point of the edge with the one before it. Every edge keeps
 * its source's shape (splines copied the way the new outline runs and trimmed to the new
 * corners), the corners take the source vertices' data and grade rules, and the edges picked
 * with a gap mark become the opening of an open outline. With tool 1401 the inner points lying
 * inside are copied too, with the darts whose other points all are corners of the new outline,
 * and so are the linked copies, annotations and images attached to other patterns there. A
 * copied notch whose direction now points out of the new piece is turned back inside, unless it
 * pointed out of its source piece already.
 *
 * Owns the pattern-from-chain command.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_EDGECHAINPAT_H
#define VESTAMO_DESIGN_COMMANDS_EDGECHAINPAT_H

#include <stdint.h>

struct PatRec;
struct VertexRec;

/* 1, or 0 when memory ran short or every edge is a gap; nothing of a failed pattern stays in
   the document. */
int makePatFromEdgeChain(const double *x, const double *y, const int32_t *kind, int32_t seamSide,
                         int32_t gapFlag, int32_t altGrading);
/* P's reference point takes a zero rule over the sizes of src. */
void gradeNewRefPoint(PatRec **src, PatRec **P);
/* The inner points of the document's visible patterns that lie inside P, copied into it. */
void copyInnerPointsInto(PatRec **P);
/* The linked copies, attached annotations and attached images of the document's visible
   patterns that lie in P, copied and attached to P with their links' flags (the copies with
   fresh ids and names of their own; P then goes to the back of the drawing list). */
void copyAttachmentsInto(PatRec **P);
/* 1 when v is a notch of a visible pattern with a closed outline whose direction point lies
   outside that outline (neither inside nor on it); else 0. */
int isNotchDirOutside(VertexRec *v);
/* Every notch of pat whose direction point strays outside pat is turned to point inside, or,
   when that is outside too, given its computed direction; a notch tagged kVFlagRunMark (one
   that pointed out of its source piece already) is only untagged. 1 when any changed. */
int fixStrayNotchDirs(PatRec **pat);
/* The darts of src's pattern at src, made again in P around copy where P has their points. */
void copyDartOfPoint(VertexRec *src, VertexRec *copy);

#endif
