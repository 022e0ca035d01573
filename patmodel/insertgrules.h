/*
 * insertgrules.h: grade rules for a vertex inserted between two others.
 *
 * PROVISIONAL. Deriving the rules of a new outline vertex from its neighbours comes with the
 * grade-rule operations of grading; until then a vertex inserted next to a graded neighbour
 * stays ungraded and the gap is reported as an internal message, so it is seen rather than
 * filled with a guessed rule.
 *
 * Owns gradeVertexFromNeighbours until grading takes it over.
 */
#ifndef VESTAMO_PATMODEL_INSERTGRULES_H
#define VESTAMO_PATMODEL_INSERTGRULES_H

struct VertexRec;

/* Gives v (just inserted between v.prev and v.next) rules derived from its neighbours'. 1;
   0 when they could not be derived (v is left ungraded). */
int gradeVertexFromNeighbours(VertexRec *v);

#endif
