/*
 * insertgrules.cpp: grading of inserted vertices (see insertgrules.h).
 */
#include "patmodel/insertgrules.h"

#include "geometry/vertex.h"
#include "patmodel/proprules.h"

static bool isGraded(const VertexRec *v) {
  return v->gRule || v->gRuleAlt1 || v->gRuleAlt2;
}

int gradeVertexFromNeighbours(VertexRec *v) {
  if (!isGraded(v->prev) && !isGraded(v->next)) return 1;  /* ungraded neighbours: ungraded */
  return computeProportionalGRule(v, v->prev, v->next);
}
