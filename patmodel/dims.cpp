/*
 * dims.cpp: dimension records and keeping them on their pattern's rings (see dims.h).
 *
 * Chains are freed iteratively, so a long chain cannot exhaust the stack.
 */
#include "patmodel/dims.h"

#include <string.h>

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

DimRec *newDim(char *label, VertexRec *vertex1, VertexRec *vertex2, int32_t dimCode,
               int32_t dimValue) {
  DimRec *dim = (DimRec *)NewPtrClear(sizeof(DimRec));
  if (allocFailed(dim)) return nullptr;
  dim->label = label;
  dim->vertex1 = vertex1;
  dim->vertex2 = vertex2;
  dim->dimCode = dimCode;
  dim->dimValue = dimValue;
  return dim;
}

void disposeDim(DimRec *dim) {
  if (!dim) return;
  DisposePtr(dim->label);
  DisposePtr((Ptr)dim->sizeValues);
  DisposePtr((Ptr)dim);
}

void disposeDimList(DimRec *first) {
  while (first) {
    DimRec *next = first->next;
    disposeDim(first);
    first = next;
  }
}

void clearPatDims(PatRec **pat) {
  disposeDimList((*pat)->dims);
  (*pat)->dims = nullptr;
}

DimRec *removeDim(DimRec *dim) {
  DimRec *next = dim->next;
  disposeDim(dim);
  return next;
}

DimRec *removeNextDim(DimRec *dim) {
  DimRec *gone = dim->next;
  if (gone) {
    dim->next = gone->next;
    disposeDim(gone);
  }
  return dim;
}

/* Unlinks and frees every record of the pattern's chain for which isStale holds; 1 if any. */
template <typename Pred>
static int removeDimsWhere(PatRec **pat, Pred isStale) {
  int removed = 0;
  DimRec **link = &(*pat)->dims;
  while (*link) {
    if (isStale(*link)) {
      *link = removeDim(*link);
      removed = 1;
    } else {
      link = &(*link)->next;
    }
  }
  return removed;
}

void removeDimsAtVertex(VertexRec *v) {
  if (!v || !v->owner || !(*v->owner)->dims) return;
  removeDimsWhere(v->owner, [v](const DimRec *d) { return d->vertex1 == v || d->vertex2 == v; });
}

int purgePatDims(PatRec **pat) {
  return removeDimsWhere(pat, [pat](const DimRec *d) {
    return !isVertexOnPat(d->vertex1, pat) || !isVertexOnPat(d->vertex2, pat);
  });
}

static char *copyLabel(const char *label) {
  if (!label) return nullptr;
  size_t n = strlen(label) + 1;
  char *copy = NewPtr((Size)n);
  if (allocFailed(copy)) return nullptr;
  memcpy(copy, label, n);
  return copy;
}

/* The vertex of dst at the position that v has in src: inner points by their place in the
   inner-point ring, other vertices by their place in the outline. */
static VertexRec *correspondingNode(const VertexRec *v, PatRec **src, PatRec **dst) {
  if (v->kind == kVertexInner) return getNthNode((*dst)->innerPoints, getPointIndex(v, src));
  return getNthNode((*dst)->outline, getVertexIndex(v, src));
}

int copyPatDims(PatRec **src, PatRec **dst) {
  clearPatDims(dst);
  if (!(*src)->dims) return 1;
  purgePatDims(src);
  DimRec **tail = &(*dst)->dims;
  for (const DimRec *d = (*src)->dims; d; d = d->next) {
    char *label = copyLabel(d->label);
    DimRec *copy = (d->label && !label) ? nullptr : newDim(label, nullptr, nullptr, d->dimCode,
                                                           d->dimValue);
    if (!copy) {
      DisposePtr(label);
      clearPatDims(dst);
      return 0;
    }
    copy->vertex1 = correspondingNode(d->vertex1, src, dst);
    copy->vertex2 = correspondingNode(d->vertex2, src, dst);
    *tail = copy;
    tail = &copy->next;
  }
  return 1;
}

/* The records move onto the new ring as they are, so the per-size values typed into the
   measurement table survive flips, reversals and seam rebuilds, and no allocation can fail. */
void remapPatDims(PatRec **pat, VertexRec *newRing, int reversed) {
  purgePatDims(pat);
  if (!(*pat)->dims) return;
  long n = countVertices((*pat)->outline);
  if (n != countVertices(newRing)) {
    internalMessageC("unecpected num of vertices - loss of dimension data");
    clearPatDims(pat);
    return;
  }
  for (DimRec *d = (*pat)->dims; d; d = d->next) {
    VertexRec **ends[2] = {&d->vertex1, &d->vertex2};
    for (VertexRec **end : ends) {
      if ((*end)->kind == kVertexInner) continue;  /* inner points are not replaced */
      long i = getVertexIndex(*end, pat);
      *end = getNthNode(newRing, reversed ? (n - i) % n : i);
    }
    if (reversed) {
      VertexRec *t = d->vertex1;
      d->vertex1 = d->vertex2;
      d->vertex2 = t;
    }
  }
}

bool checkPatDims(PatRec **pat) {
  for (const DimRec *d = (*pat)->dims; d; d = d->next)
    if (!isVertexOnPat(d->vertex1, pat) || !isVertexOnPat(d->vertex2, pat)) return false;
  return true;
}
