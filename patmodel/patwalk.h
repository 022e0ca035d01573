/*
 * patwalk.h: walks over the nodes of a pattern: outline and split-line vertices, inner points,
 * and a pattern together with its linked copies.
 *
 * The walks over outline and split line follow the split record's ring (its first field); the
 * walks over linked copies and attached annotations follow the owner's link lists
 * (patlinks.h).
 *
 * Owns these walks; the per-kind accessors that use them are in objkinds.h.
 */
#ifndef VESTAMO_PATMODEL_PATWALK_H
#define VESTAMO_PATMODEL_PATWALK_H

struct PatRec;
struct VertexRec;
struct EdgeRec;
struct DartRec;
struct AnnotRec;

/* The vertex after v along its pattern's outline, then along its split line. With pat given,
   nil after the pattern's last vertex; with pat nil the walk goes on with the outline of the
   next pattern of the list, nil after the last pattern. */
VertexRec *nextVertex(VertexRec *v, PatRec **pat);

/* The same walk over edges: the outline's, then the split line's from the outgoing edge of its
   first vertex up to, not including, the edge that closes its ring. */
EdgeRec *nextEdge(EdgeRec *e, PatRec **pat);

/* The pattern's first inner point; with pat nil that of the current document's first pattern
   that has any. */
VertexRec *firstPatPoint(PatRec **pat);

/* The pattern's first dart, or with pat nil that of the current document's first pattern that
   has any; nextDart goes on along the chain and, with pat nil, into the next patterns. */
DartRec *firstDart(PatRec **pat);
DartRec *nextDart(DartRec *d, PatRec **pat);

/* The inner point after p; with pat given nil after the last, with pat nil the walk goes on
   with the inner points of the next pattern that has any. */
VertexRec *nextPatPoint(VertexRec *p, PatRec **pat);

/* Calls callback on every vertex nextVertex visits for pat, then on every inner point, then on
   the nodes of each linked copy. When the callback gives 0 and stopOnFalse is set, stops and
   returns 0; else 1. 0 for a nil pattern. */
int forEachPatNode(PatRec **pat, int stopOnFalse, int (*callback)(VertexRec *node));

/* Calls patProc on pat and on each of its linked copies, then annotProc (when given) on each
   attached annotation; returns patProc's result for pat itself. */
int forPatAndCopies(PatRec **pat, int (*patProc)(PatRec **pat), void (*annotProc)(AnnotRec *));

/* forEachPatNode over one ring; 1 for a nil ring. */
int forEachRingNode(VertexRec *ring, int stopOnFalse, int (*callback)(VertexRec *node));

/* The callback on the outgoing edge of every vertex nextVertex visits for pat, then on the
   linked copies' edges; results as forEachPatNode. */
int forEachPatEdge(PatRec **pat, int stopOnFalse, int (*callback)(EdgeRec *edge));

/* forPatAndCopies without a result; a nil callback skips its part. */
void forPatAndCopiesNoResult(PatRec **pat, int (*patProc)(PatRec **pat),
                             void (*annotProc)(AnnotRec *));

#endif
