/*
 * insertgrules.h: grade rules for a vertex inserted between two others.
 *
 * Owns gradeInsertedVertex.
 */
#ifndef VESTAMO_PATMODEL_INSERTGRULES_H
#define VESTAMO_PATMODEL_INSERTGRULES_H

struct VertexRec;

/* Gives v (just inserted between a and b, usually its previous and next vertex) the rule that
   keeps it, in every size, where it stands to the graded segment a-b (the same fraction along a
   straight edge, the same angles at both ends otherwise). A pattern with alternate grade-rule
   sets gets the rule in set 1, set 2 and their combination, the nodes switched out of the
   display mode and back. 1 when some set got a rule; 0 when neither a nor b is graded (v stays
   ungraded), when a and b coincide, or when the rule could not be made. */
int gradeInsertedVertex(VertexRec *v, VertexRec *a, VertexRec *b);

#endif
