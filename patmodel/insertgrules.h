/*
 * insertgrules.h: grade rules for a vertex inserted between two others.
 *
 * Owns gradeVertexFromNeighbours.
 */
#ifndef VESTAMO_PATMODEL_INSERTGRULES_H
#define VESTAMO_PATMODEL_INSERTGRULES_H

struct VertexRec;

/* Gives v (just inserted between v.prev and v.next) the rule that keeps it, in every size and
   every grade set, where it stands to the graded segment between its neighbours (the same
   fraction along a straight edge). 1, also when neither neighbour is graded (v then stays
   ungraded); 0 when the rule could not be made (v is left ungraded). */
int gradeVertexFromNeighbours(VertexRec *v);

#endif
