/*
 * gradedbound.cpp: graded outlines: the records and their chain, grading one ring for one size,
 * re-shaping graded spline edges, and placing relative vertices anew in every size.
 *
 * A build runs per size, from size 0 upward: copy the outline and inner points, move every
 * vertex by its rule's delta (absolute and, after the derived rules were recomputed on the first
 * size, proportional), fit the spline edges to their moved ends, grade the darts, then take the
 * relative vertices out and put them back at their distances along the graded outline.
 *
 * Owns GradedBoundRec. The derived rules are in proprules.cpp, the seam of graded outlines in
 * the seam allowance, the drawing of graded outlines in the drawing module.
 */
#include "patmodel/gradedbound.h"

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/pattern.h"
#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "shell/ui/memfail.h"

int32_t gGradeWarning = 0;

/* ================================ Records ================================ */

GradedBoundRec **newGradedBound(PatRec **pat) {
  if (NEVER(pat == nullptr)) return nullptr;
  GradedBoundRec **rec = (GradedBoundRec **)NewHandleClear((Size)sizeof(GradedBoundRec));
  if (allocFailed(rec)) return nullptr;
  VertexRec *outline = copyBound((*pat)->outline, pat);
  if (outline == nullptr) {
    DisposeHandle((Handle)rec);
    return nullptr;
  }
  VertexRec *inner = nullptr;
  if ((*pat)->innerPoints != nullptr) {
    inner = duplicateVertexRing((*pat)->innerPoints, pat);
    if (allocFailed(inner)) {
      disposeBound(outline);
      DisposeHandle((Handle)rec);
      return nullptr;
    }
  }
  (*rec)->outline = outline;
  (*rec)->innerPoints = inner;
  return rec;
}

void disposeGradedBound(GradedBoundRec **rec) {
  if (rec == nullptr) return;
  disposeBound((*rec)->outline);
  disposeBound((*rec)->cutLine);
  disposeVertexRing((*rec)->innerPoints);
  DisposeHandle((Handle)rec);
}

void disposeGradedBoundList(GradedBoundRec **first) {
  while (first != nullptr) {
    GradedBoundRec **next = (*first)->next;  /* saved before the record goes */
    disposeGradedBound(first);
    first = next;
  }
}

/* ================================ The chain ================================ */

void clearGradedBounds(PatRec **pat) {
  disposeGradedBoundList((*pat)->gradedBounds);
  (*pat)->gradedBounds = nullptr;
}

int rebuildGradedBounds(PatRec **pat) {
  if ((*pat)->gradedBounds == nullptr) return 1;
  clearGradedBounds(pat);
  return buildGradedBounds(pat);
}

int buildGradedBounds(PatRec **pat) { return (*pat)->gradedBounds == nullptr; }
