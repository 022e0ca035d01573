/*
 * splinegrules.cpp: the per-node grade-rule arrays of spline edges (see splinegrules.h).
 */
#include "patmodel/splinegrules.h"

#include "geometry/edge.h"
#include "geometry/spline.h"
#include "patmodel/grule.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

/* Copy mode of dupGRule that copies every size of the rule. */
static const int kDupAllSizes = 2;

static Handle newRuleArray(long n) {
  if (n < 0) n = 0;
  Handle h = NewHandleClear((Size)(n * (long)sizeof(GRuleRec **)));
  if (allocFailed(h)) return nullptr;
  return h;
}

long splineGRuleCount(Handle array) {
  return array ? (long)(GetHandleSize(array) / (Size)sizeof(GRuleRec **)) : 0;
}

GRuleRec ***splineGRuleEntries(Handle array) { return array ? (GRuleRec ***)*array : nullptr; }

Handle newSplineGRuleArray(const SplineRec *spline) {
  if (!spline || spline->count < 3) return nullptr;
  return newRuleArray(spline->count - 3);
}

void disposeSplineGRuleArray(Handle array) {
  if (!array) return;
  long n = splineGRuleCount(array);
  for (long i = 0; i < n; i++) disposeGRule(splineGRuleEntries(array)[i]);
  DisposeHandle(array);
}

/* Copy of one entry into slot i of dst; 0 when the copy failed. */
static int copyEntry(Handle src, long i, Handle dst, long j) {
  GRuleRec **rule = splineGRuleEntries(src)[i];
  if (!rule) return 1;
  GRuleRec **copy = dupGRule(rule, nullptr, kDupAllSizes);
  if (!copy) return 0;
  splineGRuleEntries(dst)[j] = copy;
  return 1;
}

Handle dupSplineGRuleArray(Handle array, long count) {
  if (!array) return nullptr;
  Handle h = newRuleArray(count);
  if (!h) return nullptr;
  long n = splineGRuleCount(array);
  for (long i = 0; i < count && i < n; i++) {
    if (!copyEntry(array, i, h, i)) {
      disposeSplineGRuleArray(h);
      return nullptr;
    }
  }
  return h;
}

void setSplineGRules(EdgeRec *edge, Handle array) { edge->splineGRules = array; }

Handle getSplineGRules(const EdgeRec *edge) { return edge ? (Handle)edge->splineGRules : nullptr; }

Handle makeSplineGRules(EdgeRec *, const SplineRec *) { return nullptr; }

void ignoreSplineGRules(EdgeRec *, Handle, const SplineRec *) {}

void disposeSplineGRules(EdgeRec *edge) {
  if (edge == nullptr || edge->curveType != kCurveSpline || edge->splineGRules == nullptr) return;
  disposeSplineGRuleArray(getSplineGRules(edge));
  setSplineGRules(edge, nullptr);
}

/* Gives target the new array, freeing the one it had unless that is the same block. */
static void replaceArray(EdgeRec *target, Handle array) {
  Handle old = getSplineGRules(target);
  if (old && old != array) disposeSplineGRuleArray(old);
  setSplineGRules(target, array);
}

int copySplineGRules(const EdgeRec *src, EdgeRec *target) {
  Handle array = getSplineGRules(src);
  if (!array || src == target) return 1;
  long count = src->spline ? src->spline->count - 3 : splineGRuleCount(array);
  Handle copy = dupSplineGRuleArray(array, count);
  if (!copy) return 0;
  replaceArray(target, copy);
  return 1;
}

int reverseSplineGRules(EdgeRec *src, EdgeRec *target, int move) {
  Handle array = getSplineGRules(src);
  if (!array) return 1;
  long n = splineGRuleCount(array);
  Handle rev = newRuleArray(n);
  if (!rev) return 0;
  for (long i = 0; i < n; i++) {
    if (move) continue;
    if (!copyEntry(array, i, rev, n - 1 - i)) {
      disposeSplineGRuleArray(rev);
      return 0;
    }
  }
  if (move) {  /* nothing can fail from here on, so the records change hands only now */
    for (long i = 0; i < n; i++) {
      splineGRuleEntries(rev)[n - 1 - i] = splineGRuleEntries(array)[i];
      splineGRuleEntries(array)[i] = nullptr;
    }
  }
  replaceArray(target, rev);
  return 1;
}

/* The new array of count - 3 entries for the edge's present spline, filled by copying old
   entry from(j) into slot j; from(j) < 0 leaves slot j nil. */
static Handle remapArray(const EdgeRec *edge, long index, int inserting) {
  Handle old = getSplineGRules(edge);
  if (!old || !edge->spline) return nullptr;
  long n = edge->spline->count - 3, nOld = splineGRuleCount(old);
  Handle h = newRuleArray(n);
  if (!h) return nullptr;
  for (long j = 0; j < n; j++) {
    long from;
    if (inserting) from = j <= index ? j : (j == index + 1 ? -1 : j - 1);
    else from = j < index ? j : j + 1;
    if (from < 0 || from >= nOld) continue;
    if (!copyEntry(old, from, h, j)) {
      disposeSplineGRuleArray(h);
      return nullptr;
    }
  }
  return h;
}

Handle removeSplineGRuleAt(const EdgeRec *edge, long index) { return remapArray(edge, index, 0); }

Handle insertSplineGRuleAt(const EdgeRec *edge, long index) { return remapArray(edge, index, 1); }
