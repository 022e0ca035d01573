/*
 * grule.cpp: grade-rule records, copies and merges, interpolation over the sizes and the step
 * form that the grading editors show.
 *
 * All per-size loops run over the sizes below sizeCount; the slots above hold zeros and no
 * names, and nothing here reads them.
 *
 * Owns the rules it makes; the vertex and pattern level (which rules a node holds, the stale
 * flag of the owner pattern) is in nodegrules.cpp.
 */
#include "patmodel/grule.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

uint8_t gGradeNeighbourBelow = 1;

/* ---- Making and freeing ---- */

GRuleRec **newZeroGRule(void) {
  GRuleRec **rule = (GRuleRec **)NewHandle((Size)sizeof(GRuleRec));
  if (allocFailed(rule)) return nullptr;
  /* Cleared array by array rather than as one block: a rule is 2.7 KB, which the C library
     clears as one string store, and every rule read from a file or made while grading starts
     here. Each array on its own is cleared with vector stores. */
  GRuleRec *r = *rule;
  memset(r, 0, offsetof(GRuleRec, sizeNames));
  memset(r->sizeNames, 0, sizeof r->sizeNames);
  memset(r->deltas, 0, sizeof r->deltas);
  memset(r->dists, 0, sizeof r->dists);
  memset(r->isExplicit, 0, sizeof r->isExplicit);
  static_assert(offsetof(GRuleRec, isExplicit) + sizeof r->isExplicit == sizeof(GRuleRec),
                "the arrays cleared above reach the end of the record");
  return rule;
}

/* The fields of a zero-filled record as every constructor sets them. */
static void initGRuleFields(GRuleRec *r, int32_t baseSize, int32_t sizeCount) {
  r->kind = kGRuleAbsolute;
  r->refOffset = 1;
  r->sizeCount = sizeCount;
  r->baseSize = baseSize;
  r->formatMark = kGRuleFormatMark;
}

static GRuleRec **allocGRule(int32_t baseSize, int32_t sizeCount) {
  GRuleRec **rule = newZeroGRule();
  if (rule == nullptr) return nullptr;
  initGRuleFields(*rule, baseSize, sizeCount);
  return rule;
}

/* The base and its neighbour explicit, as a new rule has them. */
static void markNewRuleExplicit(GRuleRec *r, int32_t baseSize) {
  r->isExplicit[baseSize] = 1;
  /* The neighbour makes a new rule interpolate to a straight grade from the start. */
  int32_t neighbour = baseSize == 0 ? 1 : baseSize - 1;
  if (neighbour < kMaxSizes) r->isExplicit[neighbour] = 1;
}

GRuleRec **newGRule(int32_t baseSize, int32_t sizeCount) {
  if (NEVER(sizeCount < 0 || sizeCount > kMaxSizes || baseSize < 0 || baseSize >= kMaxSizes))
    return nullptr;
  GRuleRec **rule = allocGRule(baseSize, sizeCount);
  if (rule == nullptr) return nullptr;
  markNewRuleExplicit(*rule, baseSize);
  return rule;
}

void resetGRuleKeepNames(GRuleRec **rule, int32_t baseSize, int32_t sizeCount) {
  if (NEVER(sizeCount < 0 || sizeCount > kMaxSizes || baseSize < 0 || baseSize >= kMaxSizes))
    return;
  GRuleRec *r = *rule;
  char *names[kMaxSizes];
  memcpy(names, r->sizeNames, sizeof names);
  memset(r, 0, sizeof *r);
  memcpy(r->sizeNames, names, sizeof names);
  initGRuleFields(r, baseSize, sizeCount);
  markNewRuleExplicit(r, baseSize);
}

static void disposeGRuleNames(GRuleRec *r) {
  for (int i = 0; i < kMaxSizes; i++) disposeSizeName(&r->sizeNames[i]);
}

void disposeGRule(GRuleRec **rule) {
  if (rule == nullptr) return;
  disposeGRuleNames(*rule);
  DisposeHandle((Handle)rule);
}

GRuleRec **newGRuleFromSizeTable(int32_t count, const int32_t *indexes, const DPoint *points) {
  GRuleRec **rule = allocGRule(kMaxSizes - 1, kMaxSizes);
  if (rule == nullptr) return nullptr;
  GRuleRec *r = *rule;
  if (count > 0) {
    r->deltas[0] = points[0];
    r->isExplicit[0] = 1;
  }
  for (int32_t j = 0; j < count - 1; j++) {
    int32_t i = indexes[j];
    if (i < 1 || i >= kMaxSizes) continue;
    r->deltas[i] = points[j + 1];
    r->isExplicit[i] = 1;
  }
  for (int i = 1; i < kMaxSizes; i++)
    if (!r->isExplicit[i]) r->deltas[i] = r->deltas[i - 1];
  return rule;
}

/* ---- Copies ---- */

static int copiesX(int mode) { return mode == kGRuleAxisX || mode == kGRuleAxisBoth; }
static int copiesY(int mode) { return mode == kGRuleAxisY || mode == kGRuleAxisBoth; }

void copyGRule(GRuleRec **source, GRuleRec **target, int mode) {
  if (NEVER(source == nullptr || target == nullptr) || source == target) return;
  GRuleRec *s = *source, *t = *target;
  /* The target's own names go first: a copy never shares names, and overwriting would leak. */
  disposeGRuleNames(t);
  t->kind = s->kind;
  t->refOffset = s->refOffset;
  t->sizeCount = s->sizeCount;
  t->baseSize = s->baseSize;
  t->formatMark = kGRuleFormatMark;
  for (int i = 0; i < kMaxSizes; i++) {
    /* A failed name copy leaves a nil name (and gMemFailed set); the rule itself is whole. */
    if (i < s->sizeCount && s->sizeNames[i] != nullptr)
      t->sizeNames[i] = dupSizeName(s->sizeNames[i], nullptr);
    if (copiesX(mode)) t->deltas[i].x = s->deltas[i].x;
    if (copiesY(mode)) t->deltas[i].y = s->deltas[i].y;
    t->dists[i] = s->dists[i];
    t->isExplicit[i] = s->isExplicit[i];
  }
}

GRuleRec **dupGRule(GRuleRec **source, GRuleRec ** /*unused*/, int mode) {
  if (source == nullptr) return nullptr;
  GRuleRec **copy = newZeroGRule();
  if (copy == nullptr) return nullptr;
  copyGRule(source, copy, mode);
  return copy;
}

GRuleRec **dupOrMergeGRule(GRuleRec **source, GRuleRec **target, int mode, int op) {
  if (source == nullptr) return nullptr;
  if (target != nullptr) {
    mergeGRule(source, target, mode, op);
    return target;
  }
  GRuleRec **copy = dupGRule(source, nullptr, mode);
  if (copy == nullptr || op != kGRuleOpSubtract) return copy;
  GRuleRec *c = *copy;
  for (int i = 0; i < c->sizeCount; i++) {
    if (i == c->baseSize) continue;
    if (copiesX(mode)) c->deltas[i].x = -c->deltas[i].x;
    if (copiesY(mode)) c->deltas[i].y = -c->deltas[i].y;
  }
  return copy;
}

static double mergeValue(double target, double source, int op) {
  if (op == kGRuleOpAdd) return target + source;
  if (op == kGRuleOpSubtract) return target - source;
  return source;
}

int mergeGRule(GRuleRec **source, GRuleRec **target, int axes, int op) {
  if (target == nullptr) return 0;
  GRuleRec **zero = nullptr;
  if (source == nullptr) {
    zero = newGRule((*target)->baseSize, (*target)->sizeCount);
    if (zero == nullptr) return 0;
    source = zero;
  }
  GRuleRec *s = *source, *t = *target;
  if (op >= kGRuleOpCopy && op <= kGRuleOpSubtract) {
    for (int i = 0; i < s->sizeCount; i++) {
      if (copiesX(axes)) t->deltas[i].x = mergeValue(t->deltas[i].x, s->deltas[i].x, op);
      if (copiesY(axes)) t->deltas[i].y = mergeValue(t->deltas[i].y, s->deltas[i].y, op);
      t->dists[i] = s->dists[i];
      if (s->isExplicit[i]) t->isExplicit[i] = 1;  /* flags are only ever added */
    }
  }
  /* Only a full copy takes the source's kind; otherwise an absolute contribution makes the
     result absolute and any other keeps the target's kind. */
  if (op == kGRuleOpCopy && axes == kGRuleAxisBoth)
    t->kind = s->kind;
  else if (s->kind == kGRuleAbsolute)
    t->kind = kGRuleAbsolute;
  t->refOffset = s->refOffset;
  disposeGRule(zero);
  return 1;
}

int equalGRules(GRuleRec **a, GRuleRec **b) {
  if (a == nullptr || b == nullptr) return a == b;
  const GRuleRec *p = *a, *q = *b;
  if (p->kind != q->kind || p->refOffset != q->refOffset || p->sizeCount != q->sizeCount ||
      p->baseSize != q->baseSize || p->formatMark != q->formatMark)
    return 0;
  for (int i = 0; i < p->sizeCount; i++) {
    if (p->isExplicit[i] != q->isExplicit[i] || p->dists[i] != q->dists[i] ||
        p->deltas[i].x != q->deltas[i].x || p->deltas[i].y != q->deltas[i].y)
      return 0;
  }
  return 1;
}

/* ---- Interpolation ---- */

/* Fills the per-size series v over n sizes from the explicit indexes ex[0..m-1], m >= 2. */
static void fillSeries(double *v, const int *ex, int m, int n) {
  for (int k = 0; k + 1 < m; k++) {
    int a = ex[k], b = ex[k + 1];
    if (b - a < 2) continue;
    /* Accumulated steps, so that the values match what the grading editors have stored. */
    double step = (v[b] - v[a]) / (double)(b - a);
    for (int i = a + 1; i < b; i++) v[i] = v[i - 1] + step;
  }
  /* Beyond the explicit range the nearest span's slope goes on (taken after the spans were
     filled, so it is the slope of the first or last size step). */
  int f = ex[0], l = ex[m - 1];
  if (f > 0) {
    double slope = v[f + 1] - v[f];
    for (int j = 0; j < f; j++) v[j] = v[f] - (double)(f - j) * slope;
  }
  if (l < n - 1) {
    double slope = v[l] - v[l - 1];
    for (int j = l + 1; j < n; j++) v[j] = v[l] + (double)(j - l) * slope;
  }
}

/* fillSeries on one component of the deltas. */
static void fillDeltaComponent(GRuleRec *r, int useY, const int *ex, int m, int n) {
  double v[kMaxSizes];
  for (int i = 0; i < n; i++) v[i] = useY ? r->deltas[i].y : r->deltas[i].x;
  fillSeries(v, ex, m, n);
  for (int i = 0; i < n; i++) (useY ? r->deltas[i].y : r->deltas[i].x) = v[i];
}

static int isRelativeKind(int32_t kind) { return kind == kGRuleRelBefore || kind == kGRuleRelAfter; }

int interpolateGRule(GRuleRec **rule) {
  if (rule == nullptr) return 0;
  GRuleRec *r = *rule;
  int n = r->sizeCount;
  if (NEVER(n < 0 || n > kMaxSizes)) return 0;
  int ex[kMaxSizes];  /* explicit indexes in increasing order, the base among them */
  int m = 0;
  for (int i = 0; i < n; i++)
    if (i == r->baseSize || r->isExplicit[i]) ex[m++] = i;
  if (m == 1) {
    for (int i = 0; i < n; i++) r->deltas[i] = DPoint{0, 0};
  } else if (m >= 2 && m < n) {
    if (isRelativeKind(r->kind)) {
      fillSeries(r->dists, ex, m, n);
      for (int i = 0; i < n; i++) {
        r->dists[i] = fabs(r->dists[i]);
        if (i != r->baseSize) r->isExplicit[i] = 1;
      }
    } else {
      fillDeltaComponent(r, 0, ex, m, n);
      fillDeltaComponent(r, 1, ex, m, n);
    }
  }
  /* A relative rule's deltas are the displacements last placed, signs and all: they are left
     as they are. */
  return m != n;
}

/* ---- Steps ---- */

static void subDPt(DPoint *a, DPoint b) {
  a->x -= b.x;
  a->y -= b.y;
}

void gRuleToSteps(GRuleRec **rule) {
  if (rule == nullptr) return;
  GRuleRec *r = *rule;
  /* Each loop runs away from the neighbour it subtracts, so it always reads an absolute value. */
  for (int i = 0; i < r->baseSize; i++) subDPt(&r->deltas[i], r->deltas[i + 1]);
  for (int i = r->sizeCount - 1; i > r->baseSize; i--) subDPt(&r->deltas[i], r->deltas[i - 1]);
}

/* One side of gRuleFromSteps: from the base outwards by dir (-1 or +1), up to limit excluded. */
static void accumulateSteps(GRuleRec *r, int dir, int limit) {
  int anchor = r->baseSize;
  double k = 1;
  for (int i = r->baseSize + dir; i != limit; i += dir) {
    if (!r->isExplicit[i]) {
      k += 1;
      continue;
    }
    r->deltas[i].x = k * r->deltas[i].x + r->deltas[anchor].x;
    r->deltas[i].y = k * r->deltas[i].y + r->deltas[anchor].y;
    anchor = i;
    k = 1;
  }
}

void gRuleFromSteps(GRuleRec **rule) {
  if (rule == nullptr) return;
  GRuleRec *r = *rule;
  accumulateSteps(r, -1, -1);
  accumulateSteps(r, +1, r->sizeCount);
}

GRuleRec **makeGRuleFromBreaks(const DPoint *steps, const long *breaks, int32_t n, int32_t count) {
  if (count < 1 || count > kMaxSizes || n < 0) return nullptr;
  GRuleRec **rule = newGRule(0, count);
  if (rule == nullptr) return nullptr;
  GRuleRec *r = *rule;
  for (int32_t j = 0; j + 1 < count; j++) {
    int32_t i = 0;
    while (i < n && breaks[i] <= j) i++;
    r->deltas[j] = steps[i];
  }
  for (int32_t j = 0; j < count; j++) r->isExplicit[j] = 1;
  return rule;
}

void rebaseStepGRule(GRuleRec **rule) {
  if (rule == nullptr) return;
  GRuleRec *r = *rule;
  const int32_t base = r->baseSize;
  for (int32_t s = r->sizeCount - 1; s > base; s--) r->deltas[s] = r->deltas[s - 1];
  if (base >= 0 && base < r->sizeCount) r->deltas[base] = DPoint{0, 0};
  for (int32_t s = 0; s < base && s < r->sizeCount; s++) {
    /* -0.0 would print as "-0" where the table said 0. */
    if (r->deltas[s].x != 0) r->deltas[s].x = -r->deltas[s].x;
    if (r->deltas[s].y != 0) r->deltas[s].y = -r->deltas[s].y;
  }
  for (int32_t s = 0; s < r->sizeCount; s++) r->isExplicit[s] = 1;
}

/* ---- Scaling and zero rules ---- */

void scaleGRule(GRuleRec **rule, double sx, double sy) {
  if (rule == nullptr) return;
  GRuleRec *r = *rule;
  /* Distances run along the outline in no one direction, so an uneven scale uses the mean. */
  double sd = fabs(sx - sy) < 0.0001 ? sx : (sx + sy) / 2;
  for (int i = 0; i < r->sizeCount; i++) {
    r->deltas[i].x *= sx;
    r->deltas[i].y *= sy;
    r->dists[i] *= sd;
  }
}

void zeroGRule(GRuleRec **rule) {
  if (rule == nullptr) return;
  GRuleRec *r = *rule;
  for (int i = 0; i < r->sizeCount; i++) r->deltas[i] = DPoint{0, 0};
}

int isZeroGRule(GRuleRec **rule) {
  if (rule == nullptr) return 1;
  const GRuleRec *r = *rule;
  for (int i = 0; i < r->sizeCount; i++)
    if (r->deltas[i].x != 0 || r->deltas[i].y != 0) return 0;
  return 1;
}
