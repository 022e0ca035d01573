/*
 * patwalk.h: walks over the nodes of a pattern: outline and split-line vertices, inner points,
 * and a pattern together with its linked copies.
 *
 * PROVISIONAL. These are the walkers of the object-kind accessors and of the ring utilities,
 * declared here before those modules exist. Split lines and linked copies cannot be made yet
 * (their records are not built), so the walks cover the outline and the inner points; a
 * pattern that nevertheless holds a split line or copy links is reported as an internal error
 * rather than walked on a guess.
 *
 * Owns nothing; each routine moves to its module.
 */
#ifndef VESTAMO_PATMODEL_PATWALK_H
#define VESTAMO_PATMODEL_PATWALK_H

struct PatRec;
struct VertexRec;
struct AnnotRec;

/* The vertex after v along its pattern's outline (then its split line). With pat given, nil
   after the pattern's last vertex; with pat nil the walk goes on with the outline of the next
   pattern of the list, nil after the last pattern. */
VertexRec *nextVertex(VertexRec *v, PatRec **pat);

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

#endif
