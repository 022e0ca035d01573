/*
 * proprules.cpp: proportional and relative grade rules (see proprules.h).
 *
 * Proportional deltas are derived size by size: the anchors' graded positions give the graded
 * segment, and the vertex is carried onto it with the angles it makes with the base segment at
 * both ends (mapPtToSegment). Relative deltas are only written by the placement in graded
 * outlines, which measures along the graded outline itself.
 *
 * Owns these derivations; the alternate-set switches are in altsets.h.
 */
#include "patmodel/proprules.h"

#include <math.h>

#include "geometry/lines.h"
#include "geometry/edgemeasure.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/altsets.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patsizes.h"
#include "patmodel/patwalk.h"

/* Below this distance from the line P-N (unit normal), V counts as lying on it. */
static const double kOnSegmentLine = 0.005;

static bool isRelativeKind(int32_t kind) {
  return kind == kGRuleRelBefore || kind == kGRuleRelAfter;
}

static GRuleRec **ruleOfSet(VertexRec *v, int32_t set) {
  if (set == kGRuleSetCurrent) return v->gRule;
  return set == kGRuleSet1 ? v->gRuleAlt1 : v->gRuleAlt2;
}

/* ================================ Relative references ================================ */

int isRelativeGRule(const VertexRec *v) {
  return v != nullptr && v->gRule != nullptr && isRelativeKind((*v->gRule)->kind);
}

static VertexRec *stepFrom(VertexRec *v, int32_t kind, int32_t offset) {
  for (int32_t i = 0; i < offset && v != nullptr; i++)
    v = kind == kGRuleRelAfter ? v->next : v->prev;
  return v;
}

VertexRec *getGRuleRefVertex(VertexRec *v, GRuleRec **rule) {
  if (v == nullptr || rule == nullptr) return v;
  return stepFrom(v, (*rule)->kind, (*rule)->refOffset);
}

int refIsRelative(VertexRec *v, int32_t kind, int32_t offset) {
  if (!isRelativeKind(kind)) return 0;
  return isRelativeGRule(stepFrom(v, kind, offset));
}

int patHasRelativeGRules(PatRec **pat, int *failed) {
  *failed = 0;
  VertexRec *first = pat != nullptr ? (*pat)->outline : nullptr;
  if (first == nullptr) return 0;
  int any = 0;
  VertexRec *v = first;
  do {
    if (isRelativeGRule(v)) {
      any = 1;
      if (refIsRelative(v, (*v->gRule)->kind, (*v->gRule)->refOffset)) *failed = 1;
    }
    v = v->next;
  } while (v != first);
  return any;
}

int docHasRelativeGRules(PatDoc **doc) {
  int failed;
  for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next)
    if (patHasRelativeGRules(p, &failed)) return 1;
  return 0;
}

/* ================================ Proportional rules ================================ */

/* A vertex graded on its own: no rule or an absolute one, and not a dart's tip or cap. */
static bool isAnchor(const VertexRec *w) {
  bool dartPoint = (w->flags & kDartLegStartMark) && (w->flags & kDartLegEndMark);
  return !dartPoint && (w->gRule == nullptr || (*w->gRule)->kind == kGRuleAbsolute);
}

static VertexRec *findAnchor(VertexRec *v, bool forward) {
  for (VertexRec *w = forward ? v->next : v->prev; w != nullptr && w != v;
       w = forward ? w->next : w->prev)
    if (isAnchor(w)) return w;
  return nullptr;
}

VertexRec *findAnchorBackward(VertexRec *v) { return findAnchor(v, false); }
VertexRec *findAnchorForward(VertexRec *v) { return findAnchor(v, true); }

int recomputeProportionalGRule(VertexRec *v, GRuleRec **rule) {
  VertexRec *a = findAnchorBackward(v), *b = findAnchorForward(v);
  if (a != nullptr && b != nullptr && a != b) {
    GRuleRec **saved = v->gRule;
    v->gRule = rule;
    int ok = computeProportionalGRule(v, a, b);
    v->gRule = saved;
    if (ok) return 1;
  } else if (a != nullptr && a == b && a->gRule != nullptr) {
    mergeGRule(a->gRule, rule, kGRuleAxisBoth, kGRuleOpCopy);
    return 1;
  }
  zeroGRule(rule);
  return 1;
}

int computeProportionalGRule(VertexRec *v, VertexRec *a, VertexRec *b) {
  PatRec **pat = v->owner;
  if (pat == nullptr || !((*pat)->upkeep & kUpkeepAltSets))
    return computeProportionalGRuleForSet(v, a, b, kGRuleSetCurrent);
  int32_t mode = gCurPatDoc != nullptr ? (*(*gCurPatDoc)->state)->gradeMode : 0;
  VertexRec *nodes[3] = {v, a, b};
  for (VertexRec *n : nodes) switchNodeSet(mode, kGRuleSetCurrent, n);
  int ok = computeProportionalGRuleForSet(v, a, b, kGRuleSet1);
  ok |= computeProportionalGRuleForSet(v, a, b, kGRuleSet2);
  ok |= computeProportionalGRuleForSet(v, a, b, kGRuleSetCurrent);
  for (VertexRec *n : nodes) switchNodeSet(kGRuleSetCurrent, mode, n);
  return ok;
}

/* The position of w as drawn: plus its pattern's pending translation. */
static DPoint shownPos(const VertexRec *w) {
  DPoint off = w->owner != nullptr ? (*w->owner)->pendingOffset : makeDPt(0, 0);
  return makeDPt(w->pos.x + off.x, w->pos.y + off.y);
}

int computeProportionalGRuleForSet(VertexRec *v, VertexRec *a, VertexRec *b, int32_t set) {
  GRuleRec **ra = ruleOfSet(a, set), **rb = ruleOfSet(b, set);
  if (ra == nullptr && rb == nullptr) return 0;
  if (fabs(a->pos.x - b->pos.x) < kGeomTol && fabs(a->pos.y - b->pos.y) < kGeomTol) return 0;
  GRuleRec **rv = ruleOfSet(v, set);
  if (rv == nullptr) rv = newVertexGRuleForSet(v, set);
  if (rv == nullptr) return 0;
  DPoint V = shownPos(v), P = shownPos(a), N = shownPos(b);
  /* The anchors' rules are indexed with the vertex rule's count (all hold kMaxSizes slots). */
  for (int32_t i = 0; i < (*rv)->sizeCount; i++) {
    DPoint pg = P, ng = N;
    if (ra != nullptr) {
      pg = makeDPt(P.x + kGradeUnit * (*ra)->deltas[i].x, P.y + kGradeUnit * (*ra)->deltas[i].y);
      if ((*ra)->isExplicit[i]) (*rv)->isExplicit[i] = 1;
    }
    if (rb != nullptr) {
      ng = makeDPt(N.x + kGradeUnit * (*rb)->deltas[i].x, N.y + kGradeUnit * (*rb)->deltas[i].y);
      if ((*rb)->isExplicit[i]) (*rv)->isExplicit[i] = 1;
    }
    DPoint w;
    mapPtToSegment(P, pg, N, ng, V, &w);
    (*rv)->deltas[i] = makeDPt((w.x - V.x) / kGradeUnit, (w.y - V.y) / kGradeUnit);
  }
  return 1;
}

int recomputeDerivedGRules(PatRec **pat, int failed) {
  int any = 0;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat)) {
    if (v->gRule == nullptr) continue;
    int32_t kind = (*v->gRule)->kind;
    if (kind == kGRuleProportional || (!failed && isRelativeKind(kind))) {
      recomputeProportionalGRule(v, v->gRule);
      any = 1;
    }
  }
  return any;
}

/* The point on the line Pg-Ng at the same signed fraction of the segment as V's projection
   on P-N: negative behind P, above 1 beyond N. */
static DPoint mapAlongSegment(DPoint p, DPoint pg, DPoint n, DPoint ng, DPoint v) {
  double t = ((v.x - p.x) * (n.x - p.x) + (v.y - p.y) * (n.y - p.y)) / distSqDPt(p, n);
  return makeDPt(pg.x + t * (ng.x - pg.x), pg.y + t * (ng.y - pg.y));
}

void initSegmentMap(SegmentMapRec *map, DPoint p, DPoint pg, DPoint n, DPoint ng) {
  map->p = p;
  map->pg = pg;
  map->n = n;
  map->ng = ng;
  map->lineOk = normLineFromPts(p, n, &map->a1, &map->b1, &map->c1);
  map->gradedOk = normLineFromPts(pg, ng, &map->a2, &map->b2, &map->c2);
  map->mPg = map->mNg = 0;
  if (map->gradedOk) {
    map->mPg = map->a2 * pg.y - map->b2 * pg.x;
    map->mNg = map->a2 * ng.y - map->b2 * ng.x;
  }
}

/* GCC's straight-line vectoriser pairs the two lines P-V and N-V, and the two turned lines,
   into vector operations whose halves it puts together through memory: the map then took more
   instructions and more time (a twentieth of reading a graded document) than in scalar code. */
#if defined(__GNUC__) && !defined(__clang__)
#define SEGMENT_MAP_SCALAR __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define SEGMENT_MAP_SCALAR
#endif

/* The lines P-V and N-V need only their directions, and the graded line turned about Pg or Ng
   (rotateLineEqAbout) differs from point to point only in the angle, so both are worked out
   here with the same operations in the same order as normLineFromPts, rotateLineEqAbout and
   intsctLineEqs, and the results are the same to the bit: every control point of every graded
   curve is mapped through here. The angles of PV against PN and of NV against NP come from
   P, N and V alone (segmentAnglesOf), the rest from the graded segment (mapPtsWithAngles). */
[[gnu::always_inline]] static inline SEGMENT_MAP_SCALAR void anglesOf(
    const SegmentMapRec *map, DPoint v, SegmentAnglesRec *ang) {
  DPoint p = map->p, n = map->n;
  double a3, b3, a4, b4, len;
  ang->cos1 = ang->sin1 = ang->cos2 = ang->sin2 = 0;
  if (!map->lineOk) {
    ang->kind = kSegmentKeep;
    return;
  }
  if (!normLineDirFromPts(p, v, &a3, &b3, &len)) {
    ang->kind = kSegmentAtStart;
    return;
  }
  if (!normLineDirFromPts(n, v, &a4, &b4, &len)) {
    ang->kind = kSegmentAtEnd;
    return;
  }
  double a1 = map->a1, b1 = map->b1, c1 = map->c1;
  if (fabs(a1 * v.x + b1 * v.y + c1) < kOnSegmentLine) {
    ang->kind = kSegmentAlong;
    return;
  }
  ang->kind = kSegmentTurned;
  ang->cos1 = b1 * b3 + a1 * a3;
  ang->sin1 = b3 * a1 - b1 * a3;
  a1 = -a1;
  b1 = -b1;
  ang->cos2 = b1 * b4 + a1 * a4;
  ang->sin2 = b4 * a1 - b1 * a4;
}

[[gnu::always_inline]] static inline SEGMENT_MAP_SCALAR void mapWithAngles(
    const SegmentMapRec *map, DPoint v, const SegmentAnglesRec *ang, DPoint *w) {
  DPoint p = map->p, pg = map->pg, n = map->n, ng = map->ng;
  if (ang->kind == kSegmentKeep) {
    *w = v;
    return;
  }
  if (!map->gradedOk || ang->kind == kSegmentAtStart) {
    *w = pg;
    return;
  }
  if (ang->kind == kSegmentAtEnd) {
    *w = ng;
    return;
  }
  if (ang->kind == kSegmentAlong) {
    *w = mapAlongSegment(p, pg, n, ng, v);
    return;
  }
  /* Each angle carried onto the graded line, turned about Pg and about Ng. */
  double a2 = map->a2, b2 = map->b2, c2 = map->c2;
  double cosA = ang->cos1, sinA = ang->sin1;
  double la = a2 * cosA - b2 * sinA, lb = a2 * sinA + b2 * cosA;
  double lc = c2 * cosA - map->mPg * sinA;
  cosA = ang->cos2;
  sinA = ang->sin2;
  double ma = a2 * cosA - b2 * sinA, mb = a2 * sinA + b2 * cosA;
  double mc = c2 * cosA - map->mNg * sinA;
  double det = la * mb - ma * lb;
  if (fabs(det) < kGeomTol) {
    *w = mapAlongSegment(p, pg, n, ng, v);
    return;
  }
  w->x = (lb * mc - mb * lc) / det;
  w->y = (ma * lc - la * mc) / det;
}

SEGMENT_MAP_SCALAR void segmentAnglesOf(const SegmentMapRec *map, DPoint v,
                                        SegmentAnglesRec *ang) {
  anglesOf(map, v, ang);
}

SEGMENT_MAP_SCALAR void mapPtsWithAngles(const SegmentMapRec *map, const DPoint *v,
                                         const SegmentAnglesRec *ang, long count, DPoint *w) {
  for (long i = 0; i < count; i++) mapWithAngles(map, v[i], &ang[i], &w[i]);
}

/* Both halves in one: the angles are not kept. */
SEGMENT_MAP_SCALAR void mapPtWithSegment(const SegmentMapRec *map, DPoint v, DPoint *w) {
  SegmentAnglesRec ang;
  anglesOf(map, v, &ang);
  mapWithAngles(map, v, &ang, w);
}

int mapPtToSegment(DPoint p, DPoint pg, DPoint n, DPoint ng, DPoint v, DPoint *w) {
  SegmentMapRec map;
  initSegmentMap(&map, p, pg, n, ng);
  mapPtWithSegment(&map, v, w);
  return 1;
}

/* ================================ Base distances ================================ */

static double dirLength(const VertexRec *v) { return sqrt(distSqDPt(v->pos, *v->dirPoint)); }

void storeRelativeBaseDistance(VertexRec *v, GRuleRec **rule) {
  if (!isRelativeGRule(v) || rule == nullptr) return;
  GRuleRec **cur = v->gRule;
  VertexRec *r = getGRuleRefVertex(v, cur);
  double d = (*cur)->kind == kGRuleRelBefore ? boundLengthBetween(r, v) : boundLengthBetween(v, r);
  (*rule)->dists[(*rule)->baseSize] = d;
  (*cur)->dists[(*cur)->baseSize] = d;
}

void storeDirPointBaseDist(VertexRec *v, GRuleRec **rule) {
  if (v->kind != kVertexCurve || v->dirPoint == nullptr || v->dirGRule == nullptr) return;
  double d = dirLength(v) / kGradeUnit;
  if (rule != nullptr) (*rule)->dists[(*rule)->baseSize] = d;
  (*v->dirGRule)->dists[(*v->dirGRule)->baseSize] = d;
}

static void storeBaseDist(GRuleRec **rule, GRuleRec **pointRule, double d) {
  if (rule != nullptr) (*rule)->dists[(*rule)->baseSize] = d;
  if (pointRule != nullptr && pointRule != rule) (*pointRule)->dists[(*pointRule)->baseSize] = d;
}

double measureRelativeBase(VertexRec *v, GRuleRec **rule, GRuleRec **pointRule) {
  if (v == nullptr || rule == nullptr || !isRelativeKind((*rule)->kind)) return 0;
  VertexRec *r = getGRuleRefVertex(v, rule);
  double d = (*rule)->kind == kGRuleRelBefore ? boundLengthBetween(r, v) : boundLengthBetween(v, r);
  storeBaseDist(rule, pointRule, d);
  return d;
}

double measureNotchDirBase(VertexRec *v, GRuleRec **rule, GRuleRec **pointRule) {
  double d = v != nullptr && v->dirPoint != nullptr ? dirLength(v) / kGradeUnit : 0;
  storeBaseDist(rule, pointRule, d);
  return d;
}

void resolveRelativeBaseDistances(PatRec **pat) {
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat)) {
    if (v->gRule == nullptr) continue;
    if (isRelativeGRule(v)) storeRelativeBaseDistance(v, v->gRule);
    if (v->kind == kVertexCurve) storeDirPointBaseDist(v, v->dirGRule);
  }
}

GRuleRec **makeRelativeDirGRule(VertexRec *v) {
  if (v->kind != kVertexCurve || v->dirPoint == nullptr) return nullptr;
  GRuleRec **rule = newGRuleForPat(v->owner);
  if (rule == nullptr) return nullptr;
  (*rule)->kind = kGRuleRelAfter;
  double d = dirLength(v) / kGradeUnit;
  for (int32_t i = 0; i < (*rule)->sizeCount; i++) (*rule)->dists[i] = d;
  removeVertexDirGRules(v);  /* the rule it replaces is not left behind */
  v->dirGRule = rule;
  return rule;
}

/* Brings the relative deltas of one pattern up to date; 1 when it has relative rules. */
/* 1 when pat has relative rules; their deltas are brought up to date by a build of its graded
   outlines, and *buildFailed is set when that build ran out of memory. */
static int fixRelativeDeltas(PatRec **pat, int *buildFailed) {
  int failed;
  if (!patHasRelativeGRules(pat, &failed)) return 0;
  if ((*pat)->gradedBounds == nullptr) {
    if (buildGradedBounds(pat)) clearGradedBounds(pat);
    else *buildFailed = 1;
  }
  return 1;
}

static int makeNodeRelativeAbsolute(VertexRec *node) {
  makeRelativeGRulesAbsolute(node);
  return 1;
}

int makePatRelativeGRulesAbsolute(PatRec **pat) {
  /* Every pattern of the family is brought up to date, and a copy with relative rules counts
     even when its parent has none. */
  int buildFailed = 0;
  int had = fixRelativeDeltas(pat, &buildFailed);
  for (AttachLinkRec *l = (*pat)->copyLinks; l != nullptr; l = l->next)
    had |= fixRelativeDeltas((PatRec **)l->object, &buildFailed);
  /* Deltas that could not be brought up to date would be frozen wrong: then the rules stay
     relative (the memory failure is flagged by the build). */
  if (had && !buildFailed) forEachPatNode(pat, 0, makeNodeRelativeAbsolute);
  return had;
}

/* ================================ Direction-point rules ================================ */

/* The direction-point rule of v, made in the pattern's sizes when missing; nil when short. */
static GRuleRec **ensureDirGRule(VertexRec *v) {
  if (v->dirGRule == nullptr) v->dirGRule = newGRuleForPat(v->owner);
  return v->dirGRule;
}

void rotateSizeDirGRule(VertexRec *v, int32_t size, DPoint centre, double cosA, double sinA,
                        DPoint d1, DPoint d2) {
  if (v->kind != kVertexCurve || v->dirPoint == nullptr) return;
  GRuleRec **hr = v->dirGRule;
  DPoint t = makeDPt(v->dirPoint->x + kGradeUnit * d1.x, v->dirPoint->y + kGradeUnit * d1.y);
  if (hr != nullptr) {
    t.x += kGradeUnit * (*hr)->deltas[size].x;
    t.y += kGradeUnit * (*hr)->deltas[size].y;
  }
  DPoint h;
  rotateDPtAbout(centre, t, cosA, sinA, &h.x, &h.y);
  DPoint e = makeDPt((h.x - v->dirPoint->x - kGradeUnit * d2.x) / kGradeUnit,
                     (h.y - v->dirPoint->y - kGradeUnit * d2.y) / kGradeUnit);
  if (hr == nullptr && e.x * e.x + e.y * e.y < kGeomTol) return;
  if ((hr = ensureDirGRule(v)) == nullptr) return;
  (*hr)->deltas[size] = e;
  (*hr)->isExplicit[size] = 1;
}


void alignDirGRuleToSegment(VertexRec *a, VertexRec *b, int which) {
  VertexRec *c = which == 1 ? a : b;
  if (c->kind != kVertexCurve || c->dirPoint == nullptr) return;
  GRuleRec **sizes = a->gRule != nullptr ? a->gRule : b->gRule;
  if (sizes == nullptr) return;
  int32_t count = (*sizes)->sizeCount, base = (*sizes)->baseSize;
  double len = dirLength(c);
  DPoint dir0 = makeDPt(c->dirPoint->x - c->pos.x, c->dirPoint->y - c->pos.y);
  for (int32_t i = 0; i < count; i++) {
    if (i == base) continue;
    DPoint ga = gradedVertexPos(a, i), gb = gradedVertexPos(b, i), gc = which == 1 ? ga : gb;
    double la, lb, lc;
    if (!normLineFromPts(ga, gb, &la, &lb, &lc)) continue;
    /* The line runs from ga towards gb: beyond a is backward, beyond b forward. */
    DPoint h;
    ptAlongLineEq(gc, la, lb, which == 1 ? -len : len, &h.x, &h.y);
    DPoint e = makeDPt(h.x - gc.x - dir0.x, h.y - gc.y - dir0.y);
    if (c->dirGRule == nullptr && e.x * e.x + e.y * e.y < kGeomTol) continue;
    GRuleRec **hr = ensureDirGRule(c);
    if (hr == nullptr) return;
    (*hr)->deltas[i] = makeDPt(e.x / kGradeUnit, e.y / kGradeUnit);
    (*hr)->isExplicit[i] = 1;
  }
}

void keepDirGRuleOnDistChange(VertexRec *v, double d) {
  GRuleRec **hr = v->dirGRule;
  if (hr == nullptr || v->kind != kVertexCurve || v->dirPoint == nullptr) return;
  int32_t count = (*hr)->sizeCount, base = (*hr)->baseSize;
  if (isRelativeKind((*hr)->kind)) {
    for (int32_t i = 0; i < count; i++)
      if (i != base) (*hr)->dists[i] += d / kGradeUnit;
    return;
  }
  double a, b, c;
  if (!normLineFromPts(v->pos, *v->dirPoint, &a, &b, &c)) return;
  DPoint h0;
  ptAlongLineEq(*v->dirPoint, a, b, -d, &h0.x, &h0.y);
  for (int32_t i = 0; i < count; i++) {
    if (i == base) continue;
    DPoint gp = gradedVertexPos(v, i);
    DPoint vd = makeDPt(gp.x - v->pos.x, gp.y - v->pos.y);
    DPoint old = makeDPt(h0.x + vd.x + kGradeUnit * (*hr)->deltas[i].x,
                         h0.y + vd.y + kGradeUnit * (*hr)->deltas[i].y);
    double ga, gb, gc;
    if (!normLineFromPts(gp, old, &ga, &gb, &gc)) continue;
    DPoint nw;
    ptAlongLineEq(old, ga, gb, d, &nw.x, &nw.y);
    (*hr)->deltas[i] = makeDPt((nw.x - v->dirPoint->x - vd.x) / kGradeUnit,
                               (nw.y - v->dirPoint->y - vd.y) / kGradeUnit);
    (*hr)->isExplicit[i] = 1;
  }
}
