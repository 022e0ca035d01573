/*
 * gradetosize.cpp: reshaping a pattern family to one size (see gradetosize.h).
 *
 * The graded ring of the size is built as the graded outlines build theirs, on a copy; the
 * copy's vertices stand in step with the source's until relative vertices are placed again, so
 * the positions of all other vertices are taken from the copy before the placement and those
 * of the relative vertices after it, at their distance from their graded reference vertex.
 */
#include "patmodel/gradetosize.h"

#include <math.h>

#include <vector>

#include "geometry/bound.h"
#include "geometry/cutlineswap.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/sizeedits.h"
#include "patmodel/split.h"

namespace {

/* Where one source vertex goes: its graded position and, for a curve point, its graded
   direction point. */
struct Placed {
  VertexRec *source;
  DPoint pos;
  DPoint dir;
  bool hasDir;
};

int32_t clampSize(GRuleRec **rule, int32_t size) {
  const int32_t last = ((*rule)->sizeCount < kMaxSizes ? (*rule)->sizeCount : kMaxSizes) - 1;
  return size > last ? last : (size < 0 ? 0 : size);
}

/* The graded places of ring's vertices (inner, for the outline, the inner-point ring graded
   with it for the darts). false when memory ran short; nothing is changed. */
bool gradedPlaces(PatRec **pat, VertexRec *ring, VertexRec *inner, int32_t size,
                  std::vector<Placed> &out, std::vector<Placed> *innerOut, int *warning) {
  VertexRec *copy = copyBound(ring, pat);
  if (!copy) return false;
  VertexRec *innerCopy = inner ? duplicateVertexRing(inner, pat) : nullptr;
  if (inner && !innerCopy) {
    disposeBound(copy);
    return false;
  }
  int failed = 0;
  const int relative = patHasRelativeGRules(pat, &failed);
  recomputeDerivedGRules(pat, failed);
  /* Graded without the relative placement (its flag left 0), so the copy stays in step. */
  int noRelative = 0, noFail = 0, dartError = 0;
  gradeBoundForSize(pat, copy, innerCopy, size, 0, 0, nullptr, &noRelative, &noFail, &dartError);
  if (failed) *warning = 1;
  if (dartError) *warning = 2;
  std::vector<VertexRec *> copies;
  VertexRec *s = ring, *c = copy;
  do {
    Placed p = {s, c->pos, makeDPt(0, 0), false};
    if (s->kind == kVertexCurve && c->dirPoint) {
      p.dir = *c->dirPoint;
      p.hasDir = true;
    }
    out.push_back(p);
    copies.push_back(c);
    s = s->next;
    c = c->next;
  } while (s != ring);
  if (innerCopy && innerOut) {
    VertexRec *si = inner, *ci = innerCopy;
    do {
      innerOut->push_back(Placed{si, ci->pos, makeDPt(0, 0), false});
      si = si->next;
      ci = ci->next;
    } while (si != inner);
  }
  if (relative && !failed) {
    /* The copies of the relative vertices go and come back at their distances; every other
       copy stays, so a reference is found by its place in the source ring. */
    std::vector<long> refIndex(out.size(), -1);
    for (size_t i = 0; i < out.size(); i++) {
      VertexRec *v = out[i].source;
      if (!isRelativeGRule(v)) continue;
      VertexRec *ref = getGRuleRefVertex(v, v->gRule);
      for (size_t k = 0; k < out.size(); k++)
        if (out[k].source == ref) refIndex[i] = (long)k;
    }
    copy = placeRelativeVertices(pat, copy, size, 0);
    for (size_t i = 0; i < out.size(); i++) {
      VertexRec *v = out[i].source;
      if (refIndex[i] < 0 || isRelativeGRule(out[(size_t)refIndex[i]].source)) continue;
      GRuleRec **rule = v->gRule;
      DPoint at;
      const double dist = fabs((*rule)->dists[clampSize(rule, size)]);
      if (!ptAtDistFromVertex(copies[(size_t)refIndex[i]], dist,
                              (*rule)->kind == kGRuleRelBefore, &at))
        continue;
      const DPoint moved = {at.x - out[i].pos.x, at.y - out[i].pos.y};
      out[i].pos = at;
      if (out[i].hasDir) out[i].dir = makeDPt(out[i].dir.x + moved.x, out[i].dir.y + moved.y);
    }
  }
  disposeBound(copy);
  if (innerCopy) disposeVertexRing(innerCopy);
  return true;
}

/* Moves every vertex of ring to its place; the spline edges follow their ends. */
bool placeRing(PatRec **pat, VertexRec *ring, const std::vector<Placed> &places, int32_t size) {
  VertexRec *before = copyBound(ring, pat);
  if (!before) return false;
  bool changed = false;
  for (const Placed &p : places) {
    VertexRec *v = p.source;
    if (p.pos.x != v->pos.x || p.pos.y != v->pos.y) changed = true;
    v->pos = p.pos;
    if (p.hasDir && v->dirPoint) *v->dirPoint = p.dir;
  }
  gradeSplineEdges(before, ring, size);
  disposeBound(before);
  return changed;
}

bool placeInner(const std::vector<Placed> &places) {
  bool changed = false;
  for (const Placed &p : places) {
    if (p.pos.x != p.source->pos.x || p.pos.y != p.source->pos.y) changed = true;
    p.source->pos = p.pos;
  }
  return changed;
}

/* One pattern of the family; -1 when memory ran short before anything changed. */
int reshapeOne(PatRec **pat, int32_t size, int *warning) {
  if (!(*pat)->outline) return 0;
  std::vector<Placed> outline, inner;
  if (!gradedPlaces(pat, (*pat)->outline, (*pat)->innerPoints, size, outline, &inner, warning))
    return -1;
  /* A cut line of its own is graded as the outline, exchanged with it for the while. */
  std::vector<Placed> cut;
  const bool ownCut = (*pat)->cutLine && !((*pat)->seamMode & kSeamFollows);
  if (ownCut) {
    swapSewCutLines(pat);
    const bool ok = gradedPlaces(pat, (*pat)->outline, nullptr, size, cut, nullptr, warning);
    swapSewCutLines(pat);
    if (!ok) return -1;
  }
  if ((*pat)->split) {
    disposePatSplit((*pat)->split);
    (*pat)->split = nullptr;
  }
  bool changed = placeRing(pat, (*pat)->outline, outline, size);
  if (placeInner(inner)) changed = true;
  if (ownCut) {
    swapSewCutLines(pat);
    if (placeRing(pat, (*pat)->outline, cut, size)) changed = true;
    swapSewCutLines(pat);
  }
  if (changed) (*pat)->status |= kStatusRgnStale | kStatusSeamStale | kStatusGradedStale;
  return changed ? 1 : 0;
}

}  // namespace

int gradePatToSize(PatRec **pat, int32_t size) {
  if (!pat) return 0;
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  if (size < 0 || size >= count) {
    gGradeWarning = 2;
    return 0;
  }
  int warning = 0;
  int r = reshapeOne(pat, size, &warning);
  if (r < 0) return 0;
  bool changed = r > 0;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (reshapeOne((PatRec **)l->object, size, &warning) > 0) changed = true;
  if (setPatBaseSize(pat, size)) changed = true;
  if (warning) gGradeWarning = warning;
  return changed ? 1 : 0;
}
