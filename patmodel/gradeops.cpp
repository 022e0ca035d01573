/*
 * gradeops.cpp: grade-rule operations on whole patterns (see gradeops.h).
 *
 * Rules from per-size outlines pair the vertices of the target outline with those of each size
 * outline in ring order. Relative vertices of the target and the vertices that relative
 * placement inserted into a graded outline (kVFlag2RelInserted) stand at other places in the
 * two rings, so they are stepped over in the first walk and paired with each other in a second
 * one, whose distances are measured from the partner of their reference vertex.
 *
 * A linked copy has rings of its own, so the operations that act on a whole pattern and its
 * copies (turning a size, moving the grade origin) walk the parent's copy list and repeat the
 * work on each copy's own nodes.
 *
 * Owns these operations.
 */
#include "patmodel/gradeops.h"

#include <math.h>

#include "geometry/bound.h"
#include "geometry/lines.h"
#include "geometry/edgemeasure.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patsizes.h"
#include "patmodel/patwalk.h"
#include "patmodel/proprules.h"
#include "patmodel/split.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

/* Direction vectors closer than this (squared, 0.5 model units) are the same direction. */
static const double kSameDirSq = 0.25;

static bool hasAnyGRule(const VertexRec *v) {
  return v->gRule != nullptr || v->gRuleAlt1 != nullptr || v->gRuleAlt2 != nullptr;
}

/* ================================ Rules from outlines ================================ */

static bool isInserted(const VertexRec *w) { return (w->flags2 & kVFlag2RelInserted) != 0; }

void setSizeDirDeltaFromPair(PatRec **targetPat, int32_t size, VertexRec *v, VertexRec *w) {
  DPoint d = makeDPt((w->dirPoint->x - w->pos.x) - (v->dirPoint->x - v->pos.x),
                     (w->dirPoint->y - w->pos.y) - (v->dirPoint->y - v->pos.y));
  if (d.x * d.x + d.y * d.y < kSameDirSq) return;
  if (v->dirGRule == nullptr) v->dirGRule = newGRuleForPat(targetPat);
  if (v->dirGRule == nullptr) return;
  (*v->dirGRule)->deltas[size] = makeDPt(d.x / kGradeUnit, d.y / kGradeUnit);
  (*v->dirGRule)->isExplicit[size] = 1;
}

void setSizeDeltaFromPair(PatRec **targetPat, PatRec **sizePat, int32_t size, VertexRec *v,
                          VertexRec *w, const GradePairRec *pairs, long pairCount) {
  GRuleRec **rule = v->gRule;
  if (rule == nullptr || size < 0 || size >= kMaxSizes) return;
  if (isRelativeGRule(v)) {
    VertexRec *ref = getGRuleRefVertex(v, rule), *q = nullptr;
    for (long i = 0; i < pairCount && q == nullptr; i++)
      if (pairs[i].target == ref) q = pairs[i].sized;
    if (q == nullptr) return;
    (*rule)->dists[size] =
        (*rule)->kind == kGRuleRelAfter ? boundLengthBetween(w, q) : boundLengthBetween(q, w);
  } else {
    DPoint to = (*sizePat)->pendingOffset, from = (*targetPat)->pendingOffset;
    (*rule)->deltas[size] = makeDPt((to.x + w->pos.x - from.x - v->pos.x) / kGradeUnit,
                                    (to.y + w->pos.y - from.y - v->pos.y) / kGradeUnit);
  }
  (*rule)->isExplicit[size] = 1;
  if (v->kind == kVertexCurve && w->kind == kVertexCurve && v->dirPoint != nullptr &&
      w->dirPoint != nullptr)
    setSizeDirDeltaFromPair(targetPat, size, v, w);
}

/* The first walk over one size outline; returns the relative vertices stepped over in r and the
   inserted ones in ins. Pairs go into the table when one is given. */
static void pairSizeOutline(PatRec **pat, VertexRec *t, VertexRec *o, int32_t size, int skip,
                            GradePairRec *pairs, long *pairCount, long *r, long *ins) {
  *pairCount = *r = *ins = 0;
  long n = countVertices(t), m = countVertices(o);
  VertexRec *w = o;
  long seen = 0;  /* vertices of o visited */
  VertexRec *v = t;
  for (long i = 0; i < n; i++, v = v->next) {
    if (skip && isRelativeGRule(v)) {
      (*r)++;
      continue;
    }
    while (skip && seen < m && isInserted(w)) {
      (*ins)++;
      w = w->next;
      seen++;
    }
    if (seen >= m) break;
    if (pairs != nullptr) pairs[(*pairCount)++] = GradePairRec{v, w};
    setSizeDeltaFromPair(pat, w->owner, size, v, w, nullptr, 0);
    w = w->next;
    seen++;
  }
  for (; skip && seen < m; seen++, w = w->next)
    if (isInserted(w)) (*ins)++;
}

/* The second walk: the k-th relative vertex of t with the k-th inserted vertex of o. */
static void pairRelativeVertices(PatRec **pat, VertexRec *t, VertexRec *o, int32_t size, long r,
                                 const GradePairRec *pairs, long pairCount) {
  VertexRec *v = t, *w = o;
  long n = countVertices(t), m = countVertices(o), iv = 0, iw = 0;
  for (long k = 0; k < r; k++) {
    while (iv < n && !isRelativeGRule(v)) v = v->next, iv++;
    while (iw < m && !isInserted(w)) w = w->next, iw++;
    if (iv >= n || iw >= m) return;
    setSizeDeltaFromPair(pat, w->owner, size, v, w, pairs, pairCount);
    v = v->next, iv++;
    w = w->next, iw++;
  }
}

static void pairInnerPoints(PatRec **pat, PatRec **sizePat, int32_t size) {
  VertexRec *p = (*pat)->innerPoints, *q = sizePat != nullptr ? (*sizePat)->innerPoints : nullptr;
  if (p == nullptr || q == nullptr) return;
  VertexRec *v = p, *w = q;
  do {
    setSizeDeltaFromPair(pat, sizePat, size, v, w, nullptr, 0);
    v = v->next;
    w = w->next;
  } while (v != p && w != q);
}

int gradeRulesFromSizePatterns(VertexRec **outlines, int32_t count, int32_t base, int update,
                               int32_t target) {
  VertexRec *t = outlines[target];
  PatRec **pat = t->owner;
  GradePairRec *pairs = nullptr;
  if (!update) {
    pairs = (GradePairRec *)NewPtrClear((Size)countVertices(t) * (Size)sizeof(GradePairRec));
    if (allocFailed(pairs)) return 0;
  }
  int missing = 0;
  int32_t k = 0;
  for (int32_t s = 0; s < count; s++) {
    bool handled;
    if (!update) {
      handled = s != base;
      k = s;
    } else {
      handled = s != base && t->gRule != nullptr && (*t->gRule)->isExplicit[s];
      if (!handled && s != base) missing = 1;
    }
    if (handled) {
      VertexRec *o = outlines[k];
      long pairCount, r, ins;
      pairSizeOutline(pat, t, o, s, !update, pairs, &pairCount, &r, &ins);
      if (!update && r >= 1 && r == ins)
        pairRelativeVertices(pat, outlines[base], o, s, r, pairs, pairCount);
      if (update) pairInnerPoints(pat, o->owner, s);
    }
    if (update && (handled || s == base)) k++;
  }
  DisposePtr((Ptr)pairs);
  if (update && missing) interpolatePatGRules(pat, 0);
  return 1;
}

static int interpolateOutlineGRules(PatRec **pat) {
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    if (v->gRule != nullptr) interpolateGRule(v->gRule);
  return 1;
}

void interpolatePatGRules(PatRec **pat, int withCopies) {
  if (withCopies) forPatAndCopies(pat, interpolateOutlineGRules, nullptr);
  else interpolateOutlineGRules(pat);
  for (VertexRec *p = (*pat)->innerPoints; p != nullptr; p = nextPatPoint(p, pat))
    if (p->gRule != nullptr) interpolateGRule(p->gRule);
}

/* ================================ Turning sizes ================================ */


void alignSizesToLine(VertexRec *a, VertexRec *b, int32_t *count, double *cosOut,
                      double *sinOut) {
  if (a->gRule == nullptr && b->gRule == nullptr) return;
  PatRec **pat = a->owner;
  if (pat != nullptr && ((*pat)->attrs & kAttrLinkedCopy) && (*pat)->parent != nullptr)
    pat = (*pat)->parent;
  int32_t n = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &n, &base, &names);
  *count = n;
  double a0, b0, c0;
  if (!normLineFromPts(a->pos, b->pos, &a0, &b0, &c0)) return;
  for (int32_t i = 0; i < n; i++) {
    double cosA = 1, sinA = 0, ai, bi, ci;
    if (i != base && normLineFromPts(gradedVertexPos(a, i), gradedVertexPos(b, i), &ai, &bi, &ci)) {
      cosA = cosBetweenDirs(a0, b0, ai, bi);
      sinA = b0 * ai - bi * a0;
    }
    if (cosOut != nullptr) cosOut[i] = cosA;
    if (sinOut != nullptr) sinOut[i] = sinA;
    if (i != base && cosA >= -1 && cosA < 1) rotatePatSizeGRules(pat, i, a->pos, cosA, sinA);
  }
}

void rotatePatSizeGRules(PatRec **pat, int32_t size, DPoint centre, double cosA, double sinA) {
  rotateSizeGRules(pat, size, centre, cosA, sinA);
  /* Each copy turns about the same point of the sheet, which lies elsewhere in its own model
     coordinates when the two patterns have different pending translations. */
  DPoint off = (*pat)->pendingOffset;
  for (AttachLinkRec *l = (*pat)->copyLinks; l != nullptr; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    DPoint c = makeDPt(centre.x + off.x - (*copy)->pendingOffset.x,
                       centre.y + off.y - (*copy)->pendingOffset.y);
    rotateSizeGRules(copy, size, c, cosA, sinA);
  }
}

static void rotateNodeSize(PatRec **pat, VertexRec *v, int32_t size, DPoint centre, double cosA,
                           double sinA) {
  DPoint d1 = v->gRule != nullptr ? (*v->gRule)->deltas[size] : makeDPt(0, 0);
  DPoint g = makeDPt(v->pos.x + kGradeUnit * d1.x, v->pos.y + kGradeUnit * d1.y), h;
  rotateDPtAbout(centre, g, cosA, sinA, &h.x, &h.y);
  if (v->gRule == nullptr) v->gRule = newGRuleForPat(pat);
  if (v->gRule == nullptr) return;  /* this point keeps its place in the size */
  DPoint d2 = makeDPt((h.x - v->pos.x) / kGradeUnit, (h.y - v->pos.y) / kGradeUnit);
  (*v->gRule)->deltas[size] = d2;
  (*v->gRule)->isExplicit[size] = 1;
  if (v->kind == kVertexCurve) rotateSizeDirGRule(v, size, centre, cosA, sinA, d1, d2);
}

void rotateSizeGRules(PatRec **pat, int32_t size, DPoint centre, double cosA, double sinA) {
  if (size < 0 || size >= kMaxSizes) return;
  VertexRec *ref = (*pat)->refPoint;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    if (v != ref) rotateNodeSize(pat, v, size, centre, cosA, sinA);
  for (VertexRec *p = (*pat)->innerPoints; p != nullptr; p = nextPatPoint(p, pat))
    if (p != ref) rotateNodeSize(pat, p, size, centre, cosA, sinA);
}

/* ================================ Grade origin ================================ */

void subtractGRule(GRuleRec **a, GRuleRec **b) {
  if (a == nullptr || b == nullptr) return;
  for (int32_t i = 0; i < (*a)->sizeCount; i++) {
    if (i == (*a)->baseSize) continue;
    (*a)->deltas[i].x -= (*b)->deltas[i].x;
    (*a)->deltas[i].y -= (*b)->deltas[i].y;
    if ((*b)->isExplicit[i]) (*a)->isExplicit[i] = 1;
  }
}

static GRuleRec **setRule(VertexRec *w, int32_t set) {
  if (set == kGRuleSetCurrent) return w->gRule;
  return set == kGRuleSet1 ? w->gRuleAlt1 : w->gRuleAlt2;
}

void subtractVertexGRules(VertexRec *w, VertexRec *v) {
  if (w->gRule == nullptr) newVertexGRuleForSet(w, kGRuleSetCurrent);
  subtractGRule(w->gRule, v->gRule);
  PatRec **pat = w->owner;
  if (pat == nullptr || !((*pat)->upkeep & kUpkeepAltSets)) return;
  for (int32_t set = kGRuleSet1; set <= kGRuleSet2; set++) {
    if (setRule(w, set) == w->gRule) continue;  /* shared with the current record: done */
    if (setRule(w, set) == nullptr) newVertexGRuleForSet(w, set);
    subtractGRule(setRule(w, set), setRule(v, set));
  }
}

void subtractVertexGRuleFromPat(PatRec **pat, VertexRec *v) {
  /* The two ends of the split line are left out: the first vertex of its ring and the vertex
     before it, its last. */
  VertexRec *splitFirst = (*pat)->split != nullptr ? (*pat)->split->ring : nullptr;
  VertexRec *splitLast = splitFirst != nullptr ? splitFirst->prev : nullptr;
  for (VertexRec *w = (*pat)->outline; w != nullptr; w = nextVertex(w, pat))
    if (w != v && w != splitFirst && w != splitLast) subtractVertexGRules(w, v);
  for (VertexRec *p = (*pat)->innerPoints; p != nullptr; p = nextPatPoint(p, pat))
    if (p != v) subtractVertexGRules(p, v);
}

int makeVertexGradeOrigin(PatRec **pat, VertexRec *v) {
  if (!hasAnyGRule(v)) return 0;
  subtractVertexGRuleFromPat(pat, v);
  for (AttachLinkRec *l = (*pat)->copyLinks; l != nullptr; l = l->next)
    subtractVertexGRuleFromPat((PatRec **)l->object, v);
  zeroVertexGRules(v);
  return 1;
}

int zeroRefPointGRules(PatRec **pat) {
  VertexRec *ref = (*pat)->refPoint;
  if (ref == nullptr) return 1;
  if (!hasAnyGRule(ref)) return 0;
  zeroVertexGRules(ref);
  return 1;
}

/* ================================ Sliding along a line ================================ */

int projectDeltasOnLineX(GRuleRec **rule, double a, double b) {
  if (fabs(a) < kGeomTol) return 0;
  for (int32_t i = 0; i < (*rule)->sizeCount; i++)
    (*rule)->deltas[i].x = -(*rule)->deltas[i].y * (b / a);
  return 1;
}

int projectDeltasOnLineY(GRuleRec **rule, double a, double b) {
  if (fabs(b) < kGeomTol) return 0;
  for (int32_t i = 0; i < (*rule)->sizeCount; i++)
    (*rule)->deltas[i].y = -(*rule)->deltas[i].x * (a / b);
  return 1;
}

/* Up to half of the unit normal along x, the line is nearer horizontal: dx is kept. */
static const double kMostlyHorizontal = 0.5;

/* The numbers of from into the scratch rule to; the size names stay behind, since the
   scratch is only ever merged from and merging leaves names alone. */
static void copyRuleNumbers(GRuleRec **from, GRuleRec **to) {
  const GRuleRec *s = *from;
  GRuleRec *t = *to;
  t->kind = s->kind;
  t->refOffset = s->refOffset;
  t->sizeCount = s->sizeCount;
  t->baseSize = s->baseSize;
  for (int i = 0; i < kMaxSizes; i++) {
    t->deltas[i] = s->deltas[i];
    t->dists[i] = s->dists[i];
    t->isExplicit[i] = s->isExplicit[i];
  }
}

GRuleRec **newSlideScratch(void) { return newGRule(0, 0); }

int slideGRuleAlongLineWith(PatRec **pat, VertexRec *a, VertexRec *b, GRuleRec **along) {
  if (!hasAnyGRule(a) && !hasAnyGRule(b)) return 0;
  VertexRec *s = hasAnyGRule(a) ? a : b;
  double la, lb, lc;
  if (!normLineFromPts(a->pos, b->pos, &la, &lb, &lc)) return 0;
  if (s->gRule == nullptr) return 0;  /* graded only in another set: nothing here to slide */
  copyRuleNumbers(s->gRule, along);
  if (fabs(la) <= kMostlyHorizontal) projectDeltasOnLineY(along, la, lb);
  else projectDeltasOnLineX(along, la, lb);
  mergeGRule(along, s->gRule, kGRuleAxisBoth, kGRuleOpSubtract);
  makeVertexGradeOrigin(pat, s);
  mergeGRule(along, s->gRule, kGRuleAxisBoth, kGRuleOpCopy);
  return 1;
}

int slideGRuleAlongLine(PatRec **pat, VertexRec *a, VertexRec *b) {
  if (!hasAnyGRule(a) && !hasAnyGRule(b)) return 0;
  GRuleRec **along = newSlideScratch();
  if (along == nullptr) return 0;
  int done = slideGRuleAlongLineWith(pat, a, b, along);
  disposeGRule(along);
  return done;
}
