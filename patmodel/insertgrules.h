/*
 * insertgrules.h: grade rules for a vertex inserted between two others.
 *
 * Owns gradeInsertedVertex and gradeBetweenAnchorsForSet.
 */
#ifndef VESTAMO_PATMODEL_INSERTGRULES_H
#define VESTAMO_PATMODEL_INSERTGRULES_H

#include <stdint.h>

struct VertexRec;

/* Gives v (just inserted between a and b, usually its previous and next vertex) the rule that
   keeps it, in every size, where it stands to the graded segment a-b (the same fraction along a
   straight edge, the same angles at both ends otherwise). A pattern with alternate grade-rule
   sets gets the rule in set 1, set 2 and their combination, the nodes switched out of the
   display mode and back. 1 when some set got a rule; 0 when neither a nor b is graded (v stays
   ungraded), when a and b coincide, or when the rule could not be made. */
int gradeInsertedVertex(VertexRec *v, VertexRec *a, VertexRec *b);

/* The step of gradeInsertedVertex for one set (kGRuleSet...): nothing (0) when neither a nor b
   has a rule in the set or they lie at the same place (both coordinate differences below
   0.0001); else v gets a rule in the set when it has none, every size puts v where it stands
   to the graded segment a-b (pattern offsets included), and the sizes explicit in a's or b's
   rule become explicit in v's; 1. */
int gradeBetweenAnchorsForSet(VertexRec *v, VertexRec *a, VertexRec *b, int32_t set);

#endif
