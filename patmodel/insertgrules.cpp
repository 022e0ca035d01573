/*
 * insertgrules.cpp: provisional grading of inserted vertices (see insertgrules.h).
 */
#include "patmodel/insertgrules.h"

#include "geometry/vertex.h"
#include "shell/ui/alerts.h"

static const unsigned char kNoDerivation[] = "\x32" "gradeVertexFromNeighbours: derivation is not built";
static_assert(sizeof kNoDerivation == 0x32 + 2, "length byte of kNoDerivation");

static bool isGraded(const VertexRec *v) {
  return v->gRule || v->gRuleAlt1 || v->gRuleAlt2;
}

int gradeVertexFromNeighbours(VertexRec *v) {
  if (!isGraded(v->prev) && !isGraded(v->next)) return 1;  /* ungraded neighbours: ungraded */
  internalMessage(kNoDerivation);
  return 0;
}
