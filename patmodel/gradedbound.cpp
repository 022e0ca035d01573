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

#include <math.h>

#include "geometry/bound.h"
#include "geometry/dartgrade.h"
#include "geometry/dirpoint.h"
#include "geometry/edgemeasure.h"
#include "patmodel/gradedseam.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "geometry/spline.h"
#include "geometry/splineedit.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/docview.h"
#include "patmodel/grule.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/ringutil.h"
#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"

/* Size index clamped to the rule's range: a size beyond a rule's count uses its last size. The
   range never reaches past the rule's kMaxSizes slots, whatever count a damaged rule holds. */
static int32_t ruleSize(GRuleRec **rule, int32_t size) {
  int32_t last = ((*rule)->sizeCount < kMaxSizes ? (*rule)->sizeCount : kMaxSizes) - 1;
  if (size > last) size = last;
  return size < 0 ? 0 : size;
}

int32_t gGradeWarning = 0;

/* ================================ Records ================================ */

/* A record whose outline is made by copy from pat's outline and whose inner points are a copy
   of its inner-point ring; nil when an allocation fails (what was copied is freed again). */
static GradedBoundRec **makeGradedBound(PatRec **pat,
                                        VertexRec *(*copy)(const VertexRec *, PatRec **)) {
  if (NEVER(pat == nullptr)) return nullptr;
  GradedBoundRec **rec = (GradedBoundRec **)NewHandleClear((Size)sizeof(GradedBoundRec));
  if (allocFailed(rec)) return nullptr;
  VertexRec *outline = copy((*pat)->outline, pat);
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

GradedBoundRec **newGradedBound(PatRec **pat) { return makeGradedBound(pat, copyBound); }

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
  /* marker draws no graded outlines, so there is nothing on screen to erase. */
  if ((*pat)->gradedBounds != nullptr && gProgram != kProgramMarker)
    gEraseGradedOutlinesHook(pat);
  disposeGradedBoundList((*pat)->gradedBounds);
  (*pat)->gradedBounds = nullptr;
}

int rebuildGradedBounds(PatRec **pat) {
  if ((*pat)->gradedBounds == nullptr) return 1;
  clearGradedBounds(pat);
  return buildGradedBounds(pat);
}

static VertexRec *gradeCopyForSize(PatRec **pat, VertexRec *outline, VertexRec *inner,
                                   int32_t size, int first, int dup, int freshCurves,
                                   SplineShareRec *shares, int *relative, int *failed,
                                   int *error, int *noMemory);

/* The spline edges of ring: the curves each size re-shapes, in ring order. */
static long countSplineEdges(const VertexRec *ring) {
  long n = 0;
  const VertexRec *v = ring;
  do {
    if (v->outEdge->curveType == kCurveSpline && v->outEdge->spline != nullptr) n++;
    v = v->next;
  } while (v != ring);
  return n;
}

/* One share per spline edge of the outline for the sizes' copies of its curve (see
   remapSplineCopyShared); nil when there are none or the block cannot be had (each copy is
   then made on its own). */
static SplineShareRec *newSplineShares(PatRec **pat, long *count) {
  *count = countSplineEdges((*pat)->outline);
  if (*count == 0) return nullptr;
  return (SplineShareRec *)NewPtrClear((Size)(*count * (long)sizeof(SplineShareRec)));
}

static void disposeSplineShares(SplineShareRec *shares, long count) {
  if (shares == nullptr) return;
  for (long i = 0; i < count; i++) freeSplineShare(&shares[i]);
  DisposePtr((Ptr)shares);
}

int buildGradedBounds(PatRec **pat) {
  disposeGradedBoundList((*pat)->gradedBounds);
  (*pat)->gradedBounds = nullptr;
  if ((*pat)->outline == nullptr) return 1;
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  int relative = 0, failed = 0, first = 1;
  long shareCount = 0;
  SplineShareRec *shares = count > 2 ? newSplineShares(pat, &shareCount) : nullptr;
  for (int32_t i = 0; i < count; i++) {
    if (i == base) continue;
    /* The outline is copied without its curves: each spline edge gets its spline when the
       grading knows where its ends went, re-shaped from the pattern's own or copied. */
    GradedBoundRec **rec = makeGradedBound(pat, copyBoundShape);
    if (rec != nullptr) {
      (*rec)->next = (*pat)->gradedBounds;
      (*pat)->gradedBounds = rec;
    }
    int error = 0, noMemory = rec == nullptr;
    if (rec != nullptr)
      (*rec)->outline = gradeCopyForSize(pat, (*rec)->outline, (*rec)->innerPoints, i, first, 0,
                                         1, shares, &relative, &failed, &error, &noMemory);
    if (noMemory) {
      disposeSplineShares(shares, shareCount);
      disposeGradedBoundList((*pat)->gradedBounds);
      (*pat)->gradedBounds = nullptr;
      return 0;
    }
    first = 0;
    if (failed) gGradeWarning = 1;
    if (error) gGradeWarning = 2;
  }
  disposeSplineShares(shares, shareCount);
  /* marker neither cuts graded sizes nor lets them widen the pattern's box. */
  bool marker = gProgram == kProgramMarker;
  if (!marker && ((*pat)->options & 0x08) && !rebuildGradedCutLines(pat))
    (*pat)->options &= ~0x08u;
  (*pat)->status &= (uint8_t)~kStatusGradedStale;
  if (!marker) setPatBBox(pat);
  return 1;
}

/* The document-wide builds: each pattern without a chain that passes the test. */
static int buildDocGradedBounds(PatDoc **doc, int (*wanted)(PatRec **pat)) {
  int built = 0;
  for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next) {
    if ((*p)->gradedBounds != nullptr || !wanted(p)) continue;
    if (buildGradedBounds(p)) built = 1;  /* a failed build leaves the pattern without */
  }
  return built;
}

static int anyPat(PatRec **) { return 1; }
static int relativePat(PatRec **p) {
  int failed = 0;
  return patHasRelativeGRules(p, &failed);
}
static int shownPat(PatRec **p) { return ((*p)->options & 0x02) != 0; }

int buildMissingGradedBounds(PatDoc **doc) { return buildDocGradedBounds(doc, anyPat); }
int buildRelGradedBounds(PatDoc **doc) { return buildDocGradedBounds(doc, relativePat); }
int buildShownGradedBounds(PatDoc **doc) { return buildDocGradedBounds(doc, shownPat); }

/* ================================ One size ================================ */

VertexRec *gradeBoundForSize(PatRec **pat, VertexRec *outline, VertexRec *inner, int32_t size,
                             int first, int dup, GradedBoundRec **, int *relative, int *failed,
                             int *error) {
  int noMemory = 0;
  return gradeCopyForSize(pat, outline, inner, size, first, dup, 0, nullptr, relative, failed,
                          error, &noMemory);
}

/* Whether the graded copy ge of the spline edge se gets se's curve re-shaped to its ends:
   when an end moved or the curve has node rules; otherwise it keeps se's curve as it is. */
static bool splineReshaped(const EdgeRec *se, const EdgeRec *ge) {
  bool endsKept = fabs(ge->start->pos.x - se->start->pos.x) < kGeomTol &&
                  fabs(ge->start->pos.y - se->start->pos.y) < kGeomTol &&
                  fabs(ge->end->pos.x - se->end->pos.x) < kGeomTol &&
                  fabs(ge->end->pos.y - se->end->pos.y) < kGeomTol;
  return se->splineGRules != nullptr || !endsKept;
}

/* Gives every spline edge of graded, a copy by copyBoundShape whose vertices are graded, the
   spline gradeSplineEdges would leave on a full copy: the source's re-shaped to the graded ends
   where they moved or the curve has node rules, else the source's as it is. 0 when memory is
   short (the edges from there on stay without splines). shares, when given, holds one share per
   spline edge of source in ring order, which the copies of each curve for every size share. */
static int gradeFreshSplineEdges(const VertexRec *source, VertexRec *graded,
                                 SplineShareRec *shares) {
  const VertexRec *s = source;
  VertexRec *g = graded;
  long k = 0;
  do {
    EdgeRec *ge = g->outEdge;
    const EdgeRec *se = s->outEdge;
    if (se->curveType == kCurveSpline && se->spline != nullptr) {
      SplineShareRec *share = shares != nullptr ? &shares[k++] : nullptr;
      int ok = !splineReshaped(se, ge) ? copyEdge(se, ge)
               : share != nullptr      ? remapSplineCopyShared(se, ge, share)
                                       : remapSplineCopy(se, ge);
      if (!ok) return 0;
    }
    s = s->next;
    g = g->next;
  } while (s != source);
  return 1;
}

/* gradeBoundForSize on a copy made by copyBound, or with freshCurves on one made by
   copyBoundShape (its splines are made here; *noMemory is set when they could not be, and the
   copy is then returned as it is). */
static VertexRec *gradeCopyForSize(PatRec **pat, VertexRec *outline, VertexRec *inner,
                                   int32_t size, int first, int dup, int freshCurves,
                                   SplineShareRec *shares, int *relative, int *failed,
                                   int *error, int *noMemory) {
  if (first) {
    *relative = patHasRelativeGRules(pat, failed);
    recomputeDerivedGRules(pat, *failed);
  }
  gradeRingForSize((*pat)->outline, outline, size);
  if (!freshCurves) {
    gradeSplineEdges((*pat)->outline, outline, size);
  } else if (!gradeFreshSplineEdges((*pat)->outline, outline, shares)) {
    *noMemory = 1;
    return outline;
  }
  if ((*pat)->innerPoints != nullptr && inner != nullptr)
    gradeRingForSize((*pat)->innerPoints, inner, size);
  if ((*pat)->darts != nullptr && (*pat)->innerPoints != nullptr && inner != nullptr &&
      !gradeDartsForSize((*pat)->outline, (*pat)->innerPoints, outline, inner, size))
    *error = 1;
  if (!*relative || *failed) return outline;
  return placeRelativeVertices(pat, outline, size, dup);
}

void gradeRingForSize(VertexRec *source, VertexRec *graded, int32_t size) {
  if (source == nullptr || graded == nullptr) return;
  VertexRec *s = source;
  VertexRec *g = graded;
  do {
    gradeVertexForSize(s, g, size);
    s = s->next;
    g = g->next;
  } while (s != source && s != nullptr && g != nullptr);
}

/* G times the delta of the rule for size, (0, 0) without a rule. */
static DPoint ruleOffset(GRuleRec **rule, int32_t size) {
  if (rule == nullptr) return makeDPt(0, 0);
  DPoint d = (*rule)->deltas[ruleSize(rule, size)];
  return makeDPt(kGradeUnit * d.x, kGradeUnit * d.y);
}

DPoint gradedVertexPos(const VertexRec *v, int32_t size) {
  DPoint d = ruleOffset(v->gRule, size);
  return makeDPt(v->pos.x + d.x, v->pos.y + d.y);
}

void gradePointPosition(const VertexRec *s, VertexRec *g, int32_t size) {
  g->pos = gradedVertexPos(s, size);
}

void gradeVertexForSize(VertexRec *s, VertexRec *g, int32_t size) {
  if (s->flags & kVFlagHidden) g->flags |= kVFlagHidden;
  /* The source's inserted mark is a left-over of an earlier placement: it is cleared too. */
  s->flags2 &= (uint16_t)~kVFlag2RelInserted;
  g->flags2 &= (uint16_t)~kVFlag2RelInserted;
  DPoint d = ruleOffset(s->gRule, size);
  g->pos = makeDPt(s->pos.x + d.x, s->pos.y + d.y);
  if (s->kind == kVertexCurve && s->dirPoint != nullptr && g->dirPoint != nullptr) {
    *g->dirPoint = makeDPt(s->dirPoint->x + d.x, s->dirPoint->y + d.y);
    GRuleRec **hr = s->dirGRule;
    if (hr != nullptr) {
      int32_t k = ruleSize(hr, size);
      if ((*hr)->kind == kGRuleRelBefore || (*hr)->kind == kGRuleRelAfter) {
        GRuleRec **saved = g->dirGRule;
        g->dirGRule = nullptr;  /* the length is set as such, no rule follows it */
        setDirPointDist(g, kGradeUnit * (*hr)->dists[k]);
        g->dirGRule = saved;
        (*hr)->deltas[k] = makeDPt((g->dirPoint->x - s->dirPoint->x - d.x) / kGradeUnit,
                                   (g->dirPoint->y - s->dirPoint->y - d.y) / kGradeUnit);
      } else {
        g->dirPoint->x += kGradeUnit * (*hr)->deltas[k].x;
        g->dirPoint->y += kGradeUnit * (*hr)->deltas[k].y;
      }
    }
  }
  g->kind = s->kind;
}

void gradeSplineEdges(const VertexRec *source, VertexRec *graded, int32_t) {
  if (source == nullptr || graded == nullptr) return;
  const VertexRec *s = source;
  VertexRec *g = graded;
  do {
    EdgeRec *ge = g->outEdge;
    const EdgeRec *se = s->outEdge;
    if (ge->curveType == kCurveSpline && ge->spline != nullptr) {
      if (splineReshaped(se, ge)) remapSplineToEnds(se, ge);
    }
    s = s->next;
    g = g->next;
  } while (s != source);
}

/* ================================ Relative vertices ================================ */

/* What is needed to put one relative vertex back into a graded outline. */
struct RelEntry {
  VertexRec *ref;      /* the graded reference vertex */
  VertexRec *source;   /* the pattern's vertex */
  VertexRec *copy;     /* its graded copy, taken out of the ring */
  double dist;         /* distance along the outline from ref, in cm */
  int forward;         /* kind 2: measured forward from ref; kind 3 backward */
  int32_t kind;        /* vertex kind of the copy */
  int isStart;         /* the copy was the graded outline's start */
  int removed;         /* the copy could be taken out (else it stays and is not re-inserted) */
  DPoint dirVec;       /* direction point minus position of the new vertex */
  int32_t curveKind;
  double curveParam;
  int32_t dirMode;
};

/* The direction vector a re-inserted curve point gets for size. */
static DPoint relDirVector(const VertexRec *s, int32_t size) {
  if (s->kind != kVertexCurve || s->dirPoint == nullptr) return makeDPt(0, 0);
  GRuleRec **hr = s->dirGRule;
  if (hr == nullptr) return makeDPt(s->dirPoint->x - s->pos.x, s->dirPoint->y - s->pos.y);
  int32_t k = ruleSize(hr, size);
  if ((*hr)->kind == kGRuleRelBefore || (*hr)->kind == kGRuleRelAfter) {
    double a, b, c;
    if (!normLineFromPts(s->pos, *s->dirPoint, &a, &b, &c))
      return makeDPt(s->dirPoint->x - s->pos.x, s->dirPoint->y - s->pos.y);
    double x, y;
    ptAlongLineEq(s->pos, a, b, kGradeUnit * (*hr)->dists[k], &x, &y);
    return makeDPt(x - s->pos.x, y - s->pos.y);
  }
  return makeDPt(-kGradeUnit * (*hr)->deltas[k].x, -kGradeUnit * (*hr)->deltas[k].y);
}

VertexRec *placeRelativeVertices(PatRec **pat, VertexRec *graded, int32_t size, int dup) {
  VertexRec *src = (*pat)->outline;
  if (src == nullptr || graded == nullptr) return graded;
  /* The table is sized to the outline's relative vertices, however many there are. */
  long n = 0;
  const VertexRec *s = src;
  do {
    if (isRelativeGRule(s)) n++;
    s = s->next;
  } while (s != src);
  if (n == 0) return graded;
  RelEntry *table = (RelEntry *)NewPtrClear((Size)n * (Size)sizeof(RelEntry));
  if (allocFailed(table)) return graded;
  long k = 0;
  VertexRec *v = src, *g = graded;
  do {
    if (isRelativeGRule(v) && k < n) {
      GRuleRec **rule = v->gRule;
      RelEntry *e = &table[k++];
      e->ref = getGRuleRefVertex(g, rule);
      e->source = v;
      e->copy = g;
      e->dist = fabs((*rule)->dists[ruleSize(rule, size)]);
      e->forward = (*rule)->kind == kGRuleRelBefore;
      e->kind = g->kind;
      e->isStart = g == graded;
      e->dirVec = relDirVector(v, size);
      e->curveKind = v->curveKind;
      e->curveParam = v->curveParam;
      e->dirMode = g->dirMode;
    }
    v = v->next;
    g = g->next;
  } while (v != src);

  /* A reference that is itself a copy about to go (only through a refOffset that reaches past
     the reference's own relative neighbours) cannot anchor anything. */
  for (long i = 0; i < n; i++) table[i].copy->flags2 |= kVFlag2RelInserted;
  for (long i = 0; i < n; i++)
    if (table[i].ref->flags2 & kVFlag2RelInserted) table[i].ref = nullptr;
  for (long i = 0; i < n; i++) table[i].copy->flags2 &= (uint16_t)~kVFlag2RelInserted;

  VertexRec *start = graded;
  for (long i = 0; i < n; i++) {
    VertexRec *c = table[i].copy;
    EdgeRec *in = c->inEdge, *out = c->outEdge;
    refineSplineEdge(in);
    refineSplineEdge(out);
    VertexRec *prev = c->prev;
    if (!unlinkVertex(c, nullptr)) continue;
    if (c == start) start = prev;
    table[i].removed = 1;
    disposeEdge(in);
    disposeEdge(out);
    disposeVertex(c);
  }

  for (long i = 0; i < n; i++) {
    RelEntry *e = &table[i];
    if (!e->removed || e->ref == nullptr) continue;
    VertexRec *nv = splitBoundAtDist(e->ref, e->kind, e->dirVec, e->dist, e->forward, 0,
                                     e->curveKind, e->curveParam);
    if (nv == nullptr) continue;  /* that vertex is missing from this size */
    if (e->isStart) start = nv;
    nv->dirMode = e->dirMode;
    nv->flags &= (uint16_t)~kVFlagSel1;
    GRuleRec **rule = e->source->gRule;
    if (size < (*rule)->sizeCount && size < kMaxSizes)
      (*rule)->deltas[size] = makeDPt((nv->pos.x - e->source->pos.x) / kGradeUnit,
                                      (nv->pos.y - e->source->pos.y) / kGradeUnit);
    if (dup) {
      nv->gRule = dupGRule(rule, nullptr, kGRuleAxisBoth);
      recountRefOffset(nv, size);
    }
    nv->flags2 |= kVFlag2RelInserted;
  }
  DisposePtr((Ptr)table);
  return start;
}

/* Nodes closer than this along a spline (cm) keep its shape when a neighbour goes. */
static const double kRefineSpacing = 2.5;

void refineSplineEdge(EdgeRec *edge) {
  if (edge == nullptr || edge->curveType != kCurveSpline || edge->spline == nullptr) return;
  double len = edgeLength(edge);
  long spans = edge->spline->count - 2;  /* node count minus 1 */
  if (spans > 0 && len / spans > kRefineSpacing) return;
  long extra = (long)(ceil(len / kRefineSpacing) - 1);
  for (long j = 0; j < extra; j++) {
    DPoint p;
    long interval;
    if (ptAtLengthOnEdge(edge, (double)(j + 1) / (double)(extra + 1), &p.x, &p.y))
      insertSplineNodeNear(p, edge, &interval);
  }
}

void recountRefOffset(VertexRec *v, int32_t size) {
  GRuleRec **rule = v->gRule;
  if (rule == nullptr) return;
  int32_t kind = (*rule)->kind;
  if (kind != kGRuleRelBefore && kind != kGRuleRelAfter) return;
  double want = (*rule)->dists[ruleSize(rule, size)];
  int32_t k = 1;
  for (VertexRec *w = kind == kGRuleRelBefore ? v->prev : v->next; w != v;
       w = kind == kGRuleRelBefore ? w->prev : w->next, k++) {
    double len = kind == kGRuleRelBefore ? boundLengthBetween(w, v) : boundLengthBetween(v, w);
    if (fabs(want - len) < kGeomTol) {
      (*rule)->refOffset = k;
      return;
    }
  }
}

/* ================================ Finding vertices ================================ */

static VertexRec *vertexNear(VertexRec *h, DPoint p, double tolSq) {
  if (h == nullptr) return nullptr;
  VertexRec *w = h;
  do {
    if (isNearDPt(w->pos, p, tolSq)) return w;
    w = w->next;
  } while (w != h);
  return nullptr;
}

VertexRec *findGradedRulePoint(VertexRec *v, int32_t size, VertexRec *h) {
  return vertexNear(h, gradedVertexPos(v, size), kGeomTol);
}

VertexRec *findGradedVertex(VertexRec *v, VertexRec *r, int32_t size, VertexRec *h) {
  VertexRec *found = nullptr;
  GRuleRec **rule = v->gRule;
  if (rule == nullptr) {
    found = vertexNear(h, v->pos, kGeomTol);
  } else if ((*rule)->kind == kGRuleAbsolute || (*rule)->kind == kGRuleProportional) {
    found = findGradedRulePoint(v, size, h);
  } else {
    VertexRec *ref = findGradedRulePoint(getGRuleRefVertex(v, rule), size, h);
    DPoint p;
    if (ref != nullptr &&
        ptAtDistFromVertex(ref, (*rule)->dists[ruleSize(rule, size)],
                           (*rule)->kind == kGRuleRelBefore, &p) != nullptr)
      found = vertexNear(h, p, 0.25);
  }
  if (found == nullptr) {
    long i = getNodeIndex(v, r);
    if (i >= 0) found = getNthNode(h, i);
  }
  return found;
}
