// Grading for the tool tests: every outline vertex of a pattern gets an absolute rule of five
// sizes named A to E, base C, with the deltas (centimetres) that delta gives per vertex index
// and size; the graded outlines are built.
#ifndef VESTAMO_DESIGN_TOOLS_TESTS_GRADEDFIXTURE_H
#define VESTAMO_DESIGN_TOOLS_TESTS_GRADEDFIXTURE_H

#include <string.h>

#include "geometry/vertex.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"

inline int gradePat(PatRec **pat, DPoint (*delta)(int vertex, int size), int sizes = 5) {
  int i = 0;
  for (VertexRec *v = (*pat)->outline;; i++) {
    GRuleRec **rule = newGRule(2, sizes);
    for (int s = 0; s < sizes; s++) {
      (*rule)->deltas[s] = s == 2 ? makeDPt(0, 0) : delta(i, s);
      (*rule)->isExplicit[s] = 1;
      char *name = (char *)NewPtr(2);
      name[0] = (char)('A' + s);
      name[1] = 0;
      (*rule)->sizeNames[s] = name;
    }
    v->gRule = rule;
    if ((v = v->next) == (*pat)->outline) break;
  }
  return buildGradedBounds(pat);
}

#endif
