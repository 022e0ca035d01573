/*
 * insertgrules.cpp: grading of inserted vertices (see insertgrules.h).
 */
#include "patmodel/insertgrules.h"

#include "geometry/vertex.h"
#include "patmodel/proprules.h"

// A rule in any one of the three fields is enough, so a vertex graded only in an alternate set
// still counts.
static bool isGraded(const VertexRec *v) {
  return v && (v->gRule || v->gRuleAlt1 || v->gRuleAlt2);
}

int gradeInsertedVertex(VertexRec *v, VertexRec *a, VertexRec *b) {
  if (!v || !a || !b) return 0;
  if (!isGraded(a) && !isGraded(b)) return 0;  /* ungraded neighbours: v stays ungraded */
  return computeProportionalGRule(v, a, b) != 0;
}

// Skips the isGraded test, which looks across all three rule fields and so could not tell whether
// this one set has a rule.
int gradeBetweenAnchorsForSet(VertexRec *v, VertexRec *a, VertexRec *b, int32_t set) {
  if (!v || !a || !b) return 0;
  return computeProportionalGRuleForSet(v, a, b, set);
}
