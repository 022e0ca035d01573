/*
 * patdims.cpp: the measurement operations of a pattern (see patdims.h).
 */
#include "design/garments/patdims.h"

#include <math.h>
#include <string.h>

#include "geometry/edgemeasure.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/dims.h"
#include "patmodel/gradedbound.h"
#include "patmodel/mirrorline.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/ui/questions.h"
#include "shell/views/screenbounds.h"

namespace {

// Keeps a pattern's measurements as a linked list and computes their values in centimetres. Adding
// a record first unlinks one of the same name, if the user agrees, and puts the new one at the
// head. Updating purges the list, gives each record a value block with one entry per size and has
// it filled by the measuring routine. That routine settles the doubling at the mirror line once,
// then measures the vertices themselves or their counterparts in the graded records.
constexpr double kCoefTol = 0.0001;

bool selVisPat(PatRec **pat) { return isPatVisible(pat) && isPatSelected(pat, 1); }

double straightDist(DPoint a, DPoint b) { return hypot(b.x - a.x, b.y - a.y); }

/* The length along the ring from a to b (excluding b's outgoing edge); a full turn when a is b. */
double lengthAlong(const VertexRec *a, const VertexRec *b) {
  double sum = 0;
  const VertexRec *v = a;
  // The test comes after the first step, so a equal to b gives a full turn instead of 0. Coming
  // back to a ends the walk even when b is not on this ring.
  do {
    if (v->outEdge) sum += edgeLength(v->outEdge);
    v = v->next;
  } while (v && v != b && v != a);
  return sum;
}

double measureOne(const VertexRec *a, const VertexRec *b, int32_t type, int inner, int dStraight,
                  int dHor, int dVert) {
  double value = 0;
  switch (type) {
    case kDimHorizontal:
      // With 5 units to the centimetre, x positions 10 and 35 give 25 / 5 = 5 cm, or 10 cm when
      // doubled.
      value = fabs(b->pos.x - a->pos.x) / (double)kModelUnitsPerCm;
      if (dHor) value *= 2;
      break;
    case kDimVertical:
      value = fabs(b->pos.y - a->pos.y) / (double)kModelUnitsPerCm;
      if (dVert) value *= 2;
      break;
    case kDimStraight:
      value = straightDist(a->pos, b->pos) / (double)kModelUnitsPerCm;
      if (dStraight) value *= 2;
      break;
    case kDimAlongOutline:
      // An inner point at either end leaves 0, in the current shape as in the graded ones.
      if (!inner) value = lengthAlong(a, b);
      if (dStraight) value *= 2;
      break;
    default: break;
  }
  return value;
}

/* The vertex standing for v in the graded record of size. */
VertexRec *gradedVertexOf(PatRec **pat, VertexRec *v, GradedBoundRec **rec, int32_t size) {
  if (v->kind == kVertexInner) {
    if (!(*rec)->innerPoints) return nullptr;
    return findGradedVertex(v, (*pat)->innerPoints, size, (*rec)->innerPoints);
  }
  if (!(*rec)->outline) return nullptr;
  return findGradedVertex(v, (*pat)->outline, size, (*rec)->outline);
}

} // namespace

int getDimDoubling(VertexRec *v1, VertexRec *v2, int *straight, int *horizontal, int *vertical) {
  if (!v1 || !v2 || !v1->owner) return 0;
  double a = 0, b = 0, c = 0;
  // With a = 1 and b = 0 only horizontal is set, with a = 0 and b = 1 only vertical, and with a =
  // 0.6 and b = 0.8 both. Straight is set in each of these cases.
  if (!getPatMirrorLineEq(v1->owner, &a, &b, &c, 0)) return 0;
  int m1 = (v1->flags2 & kVFlag2MirrorEnd) != 0;
  int m2 = (v2->flags2 & kVFlag2MirrorEnd) != 0;
  if (!m1 && !m2) return 0;
  if (m1 && m2 && v1->next == v2) return 0;
  *straight = 1;
  *horizontal = fabs(a) >= kCoefTol;
  *vertical = fabs(b) >= kCoefTol || (fabs(a - 1.0) >= kCoefTol && fabs(a + 1.0) >= kCoefTol);
  return 1;
}

PatRec **firstSelVisPat(void) {
  if (!gCurPatDoc) return nullptr;
  for (PatRec **pat = (*gCurPatDoc)->firstPat; pat; pat = (*pat)->next)
    if (selVisPat(pat)) return pat;
  return nullptr;
}

int selPatsHaveDims(void) {
  if (!gCurPatDoc) return 0;
  for (PatRec **pat = (*gCurPatDoc)->firstPat; pat; pat = (*pat)->next)
    if (selVisPat(pat) && !((*pat)->attrs & kAttrLinkedCopy) && (*pat)->dims) return 1;
  return 0;
}

int countPatDims(PatRec **pat) {
  int n = 0;
  if (pat)
    for (DimRec *d = (*pat)->dims; d; d = d->next) n++;
  return n;
}

DimRec *findPatDim(PatRec **pat, const char *name) {
  if (!pat || !name) return nullptr;
  for (DimRec *d = (*pat)->dims; d; d = d->next)
    if (d->label && strcmp(d->label, name) == 0) return d;
  return nullptr;
}

DimRec *addPatDim(char *name, VertexRec *v1, VertexRec *v2, int32_t type, int32_t keepSingle) {
  PatRec **pat = v1 ? v1->owner : nullptr;
  // The name belongs to this function from the call on, so each way out without a record frees it.
  if (!pat || !v2 || v2->owner != pat) {
    if (name) DisposePtr((Ptr)name);
    return nullptr;
  }
  // A null name is looked up as an empty one; records without a label never match.
  if (DimRec *old = findPatDim(pat, name ? name : "")) {
    if (askByIndexReverse(kDimReplaceQuestion, 2) != 1) {
      if (name) DisposePtr((Ptr)name);
      return nullptr;
    }
    // The search for the predecessor needs no end test, since old was found in this same list.
    if ((*pat)->dims == old) {
      (*pat)->dims = old->next;
    } else {
      DimRec *prev = (*pat)->dims;
      while (prev->next != old) prev = prev->next;
      prev->next = old->next;
    }
    old->next = nullptr;
    disposeDim(old);
  }
  DimRec *dim = newDim(name, v1, v2, type, keepSingle);
  if (!dim) {
    if (name) DisposePtr((Ptr)name);
    return nullptr;
  }
  dim->next = (*pat)->dims;
  (*pat)->dims = dim;
  return dim;
}

void measureDim(VertexRec *v1, VertexRec *v2, int32_t type, int32_t keepSingle, int32_t count,
                int32_t base, double *values) {
  if (!v1 || !v2 || !values || count < 1) return;
  int dStraight = 0, dHor = 0, dVert = 0;
  if (!keepSingle) getDimDoubling(v1, v2, &dStraight, &dHor, &dVert);
  int inner = v1->kind == kVertexInner || v2->kind == kVertexInner;
  if (count == 1) {
    values[0] = measureOne(v1, v2, type, inner, dStraight, dHor, dVert);
    return;
  }
  PatRec **pat = v1->owner;
  if (!pat || !(*pat)->gradedBounds) return;
  GradedBoundRec **rec = (*pat)->gradedBounds;
  // The graded chain runs from the highest size index down and has no record for the base size.
  // With count 4 and base 1 its records serve sizes 3, 2 and 0, while size 1 is measured on the
  // vertices themselves without advancing rec.
  for (int32_t i = count - 1; i >= 0; i--) {
    values[i] = 0;
    if (i == base) {
      values[i] = measureOne(v1, v2, type, inner, dStraight, dHor, dVert);
      continue;
    }
    if (!rec) continue;  /* a chain shorter than the size list leaves the rest 0 */
    VertexRec *g1 = gradedVertexOf(pat, v1, rec, i);
    VertexRec *g2 = gradedVertexOf(pat, v2, rec, i);
    if (g1 && g2) values[i] = measureOne(g1, g2, type, inner, dStraight, dHor, dVert);
    // The chain advances even when a vertex was not found; otherwise the remaining sizes would
    // read the wrong records.
    rec = (*rec)->next;
  }
}

int updatePatDimValues(PatRec **pat) {
  if (!pat) return 0;
  // Purging comes first so that the loop below does not measure stale records.
  purgePatDims(pat);
  int32_t count = 1, base = 0;
  if ((*pat)->gradedBounds) {
    char **names = nullptr;
    getPatSizes(pat, &count, &base, &names);
    if (count < 1) count = 1;
  }
  for (DimRec *d = (*pat)->dims; d; d = d->next) {
    // The old block cannot be reused, as the number of sizes may have changed since it was made.
    if (d->sizeValues) DisposePtr((Ptr)d->sizeValues);
    d->sizeValues = (double *)NewPtrClear((Size)(count * (int32_t)sizeof(double)));
    // This record is left without values; those after it keep the blocks they had.
    if (!d->sizeValues) return 0;
    measureDim(d->vertex1, d->vertex2, d->dimCode, d->dimValue, count,
               (*pat)->gradedBounds ? base : 0, d->sizeValues);
  }
  return 1;
}

int deleteSelPatDims(void) {
  if (askByIndex(kDimDeleteQuestion, 4) != 1) return 0;
  if (!firstSelVisPat()) return 0;
  gEraseOnUpdate = 1;
  int freed = 0;
  for (PatRec **pat = (*gCurPatDoc)->firstPat; pat; pat = (*pat)->next) {
    if (!selVisPat(pat) || !(*pat)->dims) continue;
    disposeDimList((*pat)->dims);
    (*pat)->dims = nullptr;
    freed = 1;
  }
  return freed;
}

// Whatever the result, the caller no longer owns name.
int doAddPatDim(char *name, VertexRec *v1, VertexRec *v2, int32_t type, int32_t keepSingle) {
  return addPatDim(name, v1, v2, type, keepSingle) != nullptr;
}
