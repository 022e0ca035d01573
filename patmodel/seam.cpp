/*
 * seam.cpp: building the cut line and its upkeep (see seam.h).
 */
#include "patmodel/seam.h"

#include <math.h>
#include <string.h>

#include "geometry/bound.h"
#include "geometry/cutlineswap.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "geometry/tolerances.h"
#include "geometry/seamcarry.h"
#include "geometry/seamcorner.h"
#include "geometry/seamcusp.h"
#include "geometry/seamwidth.h"
#include "geometry/splineoffset.h"
#include "geometry/vertex.h"
#include "patmodel/cutdarts.h"
#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/ringcopy.h"
#include "patmodel/ringutil.h"
#include "patmodel/seamforms.h"
#include "patmodel/split.h"
#include "platform/toolbox/memory.h"
#include "services/util/numbertext.h"
#include "services/util/program.h"
#include "services/ui/memfail.h"
#include "patmodel/objkinds.h"

void (*gEraseCutLineHook)(PatRec **pat) = nullptr;
uint8_t gSplineLoopPending;
uint8_t gGeneratingPlot;
int32_t gForceSeamStep;

double patEdgeSeamOffset(const EdgeRec *edge) {
  if (gProgram == kProgramMarker) return edgeSeamWidthDiff(edge);
  bool exchanged = edge->owner && ((*edge->owner)->seamMode & kSeamExchanged);
  return edgeSeamOffset(edge, exchanged);
}

void installSeamRules(void) { gEdgeSeamOffsetRule = patEdgeSeamOffset; }

/* ---------------------------------------------------------------- small walks */

template <typename Fn>
static void forEachVertex(VertexRec *first, Fn f) {
  if (first == nullptr) return;
  VertexRec *v = first;
  do {
    VertexRec *next = v->next;
    f(v);
    v = next;
  } while (v != nullptr && v != first);
}

template <typename Pred>
static int anyOutlineEdge(PatRec **pat, Pred p) {
  int any = 0;
  forEachVertex((*pat)->outline, [&](VertexRec *v) {
    if (v->outEdge && p(v->outEdge)) any = 1;
  });
  return any;
}

/* ---------------------------------------------------------------- the working ring */

VertexRec *makeSeamWorkRing(PatRec **pat, int variant) {
  if (gProgram == kProgramMarker) return seamWorkingRing(pat, variant);
  VertexRec *outline = (*pat)->outline;
  VertexRec *w = copyBoundToPat(outline, pat);
  if (w == nullptr) return nullptr;
  /* The split ends are found on the outline and met on the copy in step, before any vertex of
     the copy is merged away. */
  VertexRec *a = nullptr, *b = nullptr;
  if (((*pat)->attrs & kAttrSplitApplied) && (*pat)->split &&
      findSplitEnds(pat, &a, &b)) {
    VertexRec *wa = nullptr, *wb = nullptr, *o = outline, *c = w;
    do {
      if (o == a) wa = c;
      if (o == b) wb = c;
      o = o->next;
      c = c->next;
    } while (o != outline);
    if (wa && wb && wa != wb) {
      /* The edges between the ends go, so no vertex of them may be the ring's start. */
      if (!connectVertices(wa, wb)) {
        disposeBound(w);
        return nullptr;
      }
      w = wb;
    }
  }
  w = removeCoincidentVertices(w);
  if (variant) return w;
  forEachVertex(w, [](VertexRec *v) {
    if (!(v->flags2 & kVFlag2SeamMade)) return;
    clearVertexAttrs(v);
    if (v->kind == kVertexCurve && v->dirMode == 0) makeCornerVertex(v);
  });
  return w;
}

/* ---------------------------------------------------------------- spline edges */

int offsetSplineEdges(VertexRec *sew, VertexRec *offset) {
  gSplineLoopPending = 0;
  EdgeRec *ew = sew->outEdge, *ec = offset->outEdge;
  do {
    if (ec->curveType == kCurveSpline && ec->spline) {
      double d = getEdgeSeamOffset(ec);
      if (fabs(d) >= kSeamWidthTol) {
        uint8_t loop = 0;
        if (!offsetSplineEdge(ew, ec, d, &loop)) return 0;
        if (loop) {
          ec->flags |= kEFlagSplitLine;
          gSplineLoopPending = 1;
        }
      }
    }
    ew = ew->next;
    ec = ec->next;
  } while (ec->start != offset);
  return 1;
}

/* ---------------------------------------------------------------- relative rules */

static GRuleRec **ruleOfSlot(const VertexRec *v, int slot) {
  return slot == 0 ? v->gRule : slot == 1 ? v->gRuleAlt1 : v->gRuleAlt2;
}

static bool isRelativeKind(GRuleRec **g) {
  return g && ((*g)->kind == kGRuleRelBefore || (*g)->kind == kGRuleRelAfter);
}

int recordRelativeGRulePair(VertexRec *s, VertexRec *v, int slot, RelRulePairs *list) {
  if (!isRelativeKind(ruleOfSlot(v, slot))) return 0;
  if (list->count == list->capacity) {
    long cap = list->capacity ? 2 * list->capacity : 16;
    VertexRec **ns = (VertexRec **)NewPtr((Size)cap * (Size)sizeof(VertexRec *));
    VertexRec **no = (VertexRec **)NewPtr((Size)cap * (Size)sizeof(VertexRec *));
    if (allocFailed(ns) || allocFailed(no)) {
      DisposePtr((Ptr)ns);
      DisposePtr((Ptr)no);
      list->failed = 1;
      return 0;
    }
    if (list->count) {
      memcpy(ns, list->sew, (size_t)list->count * sizeof(VertexRec *));
      memcpy(no, list->offset, (size_t)list->count * sizeof(VertexRec *));
    }
    DisposePtr((Ptr)list->sew);
    DisposePtr((Ptr)list->offset);
    list->sew = ns;
    list->offset = no;
    list->capacity = cap;
  }
  list->sew[list->count] = s;
  list->offset[list->count] = v;
  list->count++;
  return 1;
}

void disposeRelRulePairs(RelRulePairs *list) {
  DisposePtr((Ptr)list->sew);
  DisposePtr((Ptr)list->offset);
  *list = RelRulePairs{};
}

int shiftRelativeGRule(VertexRec *s, VertexRec *v, int slot) {
  GRuleRec **g = ruleOfSlot(v, slot), **gs = ruleOfSlot(s, slot);
  if (!isRelativeKind(g) || gs == nullptr) return 0;
  VertexRec *rs = getGRuleRefVertex(s, gs), *rv = getGRuleRefVertex(v, g);
  if (rs == nullptr || rv == nullptr) return 0;
  double ls, lc;
  if ((*g)->kind == kGRuleRelBefore) {
    ls = boundLengthBetween(rs, s);
    lc = boundLengthBetween(rv, v);
  } else {
    ls = boundLengthBetween(s, rs);
    lc = boundLengthBetween(v, rv);
  }
  for (int32_t i = 0; i < (*g)->sizeCount && i < kMaxSizes; i++) (*g)->dists[i] += lc - ls;
  return 1;
}

void fixRelativeGRules(VertexRec *s, VertexRec *v, VertexRec *ring) {
  if (gProgram == kProgramMarker) {
    keepGradeRuleOnMove(s, v, ring);
    return;
  }
  bool sHas = s->gRule || s->gRuleAlt1 || s->gRuleAlt2;
  if (!sHas || !isNodeInRing(v, ring)) return;
  if (!(v->gRule || v->gRuleAlt1 || v->gRuleAlt2)) return;
  shiftRelativeGRule(s, v, 0);
  PatRec **owner = s->owner;
  if (owner && ((*owner)->upkeep & kUpkeepAltSets)) {
    if (s->gRuleAlt1 != s->gRule) shiftRelativeGRule(s, v, 1);
    if (s->gRuleAlt2 != s->gRule) shiftRelativeGRule(s, v, 2);
  }
}

/* ---------------------------------------------------------------- the offset ring */

VertexRec *buildOffsetRing(VertexRec *sew, VertexRec *offset) {
  long n = countVertices(sew);
  SeamVertexPair *pairs = nullptr;
  if (n >= 1) {
    pairs = (SeamVertexPair *)NewPtr((Size)n * (Size)sizeof(SeamVertexPair));
    if (allocFailed(pairs)) {
      disposeBound(offset);
      return nullptr;
    }
  }
  /* Corners and clean-up report their allocation failures through the shared flag; any of
     them fails the build, so that a cut line is never made from a partial construction. */
  int32_t memBefore = gMemFailed;
  gMemFailed = 0;
  RelRulePairs rel{};
  bool altSets = gProgram != kProgramMarker && sew->owner &&
                 ((*sew->owner)->upkeep & kUpkeepAltSets);
  long count = 0;
  bool failed = false;
  VertexRec *s = sew, *v = offset;
  do {
    pairs[count++] = {s, v};
    double w1 = getEdgeSeamOffset(v->inEdge), w2 = getEdgeSeamOffset(v->outEdge);
    if (fabs(w1) >= kSeamWidthTol || fabs(w2) >= kSeamWidthTol) {
      VertexRec *moved = buildSeamCorner(s, v);
      if (moved == nullptr || gMemFailed) {
        failed = true;
        break;
      }
      v = moved;
      double dx = v->pos.x - s->pos.x, dy = v->pos.y - s->pos.y;
      if (v->kind == kVertexCurve && v->dirPoint) {
        v->dirPoint->x += dx;
        v->dirPoint->y += dy;
      }
      if (gProgram == kProgramMarker) {
        collectGradedPair(s, v, &rel);
      } else if (!altSets) {
        recordRelativeGRulePair(s, v, 0, &rel);
      } else if (!recordRelativeGRulePair(s, v, 1, &rel)) {
        recordRelativeGRulePair(s, v, 2, &rel);
      }
    }
    v = v->next;
    s = s->next;
  } while (s != sew);
  VertexRec *ring = offset;
  if (failed || rel.failed) {
    disposeBound(ring);
    ring = nullptr;
  }
  if (ring) {
    if (gSplineLoopPending) gSplineLoopPending = !retryFlaggedSplineLoops(ring);
    transferCornerCurvePoints(sew, ring, pairs, count);
    if (!markReversedOffsetEdges(sew, ring)) ring = removeCusp(ring);
  }
  if (ring && gMemFailed) {
    disposeBound(ring);
    ring = nullptr;
  }
  if (ring) {
    ring = transferTiedCurvePoints(sew, ring, pairs, count);
    ring = removeCoincidentVertices(ring);
    ring = removeSelfIntersections(sew, ring);
  }
  if (ring && gMemFailed) {
    disposeBound(ring);
    ring = nullptr;
  }
  if (ring) {
    clearRingEdgeMarks(ring);
    if (gSplineLoopPending) {
      clearSplineLoopFlags(ring);
      gSplineLoopPending = 0;
    }
    for (long i = 0; i < rel.count; i++) fixRelativeGRules(rel.sew[i], rel.offset[i], ring);
  }
  gMemFailed |= memBefore;
  disposeRelRulePairs(&rel);
  DisposePtr((Ptr)pairs);
  return ring;
}

/* ---------------------------------------------------------------- half patterns (marker) */

/* A marker piece that holds both ends of its mirror line on the outline, not as neighbours,
   is a whole piece drawn from a folded one: its cut line is built for one half, closed along
   the mirror line with no seam there, and then unfolded. */
struct MirrorFold {
  bool active;
  double a, b, c;  /* the mirror line */
};

/* Cuts the working ring down to the half from the second mirror end back to the first. 1, or
   0 when the joining edge cannot be made (the ring is then as it was). */
static int foldHalfWorkRing(PatRec **pat, VertexRec *w, MirrorFold *fold) {
  fold->active = false;
  VertexRec *a = nullptr, *b = nullptr;
  if (!findTwoMarkedVertices(w, &a, &b)) return 1;
  if (!normLineFromPts(a->pos, b->pos, &fold->a, &fold->b, &fold->c)) return 1;
  /* Walking from w, a comes first, so w is not among the vertices between a and b. The
     build's dart list (a copy, dropped on failure) must not keep naming the vertices that
     go. */
  DartRec **link = &(*pat)->darts;
  while (*link) {
    DartRec *d = *link;
    bool gone = false;
    for (VertexRec *x = a->next; x != b; x = x->next)
      if (d->mid == x || d->legStart == x || d->legEnd == x) gone = true;
    if (!gone) {
      link = &d->next;
      continue;
    }
    *link = d->next;
    disposeDart(d);
  }
  if (!connectVertices(a, b)) return 0;
  a->outEdge->seamWidth = a->outEdge->ringSeamWidth = 0.0;
  fold->active = true;
  return 1;
}

static void reflectRingGeometry(VertexRec *ring, const MirrorFold *fold) {
  VertexRec *v = ring;
  do {
    v->pos = reflectPtInLine(v->pos, fold->a, fold->b, fold->c);
    if (v->dirPoint) *v->dirPoint = reflectPtInLine(*v->dirPoint, fold->a, fold->b, fold->c);
    if (v->outEdge->curveType == kCurveSpline && v->outEdge->spline)
      reflectSplinePtsInLine(v->outEdge->spline, fold->a, fold->b, fold->c);
    v = v->next;
  } while (v != ring);
}

/* The edge of the half cut line that lies along the mirror line: between the two vertices that
   carry the mirror mark, else the straight edge whose ends both lie on the line. */
static EdgeRec *findFoldEdge(VertexRec *ring, const MirrorFold *fold) {
  VertexRec *v = ring;
  do {
    if ((v->flags2 & kVFlag2MirrorEnd) && (v->next->flags2 & kVFlag2MirrorEnd)) return v->outEdge;
    v = v->next;
  } while (v != ring);
  do {
    if (v->outEdge->curveType == kCurveLine &&
        sqDistToLineEq(v->pos.x, v->pos.y, fold->a, fold->b, fold->c) < kSamePointSq &&
        sqDistToLineEq(v->next->pos.x, v->next->pos.y, fold->a, fold->b, fold->c) < kSamePointSq)
      return v->outEdge;
    v = v->next;
  } while (v != ring);
  return nullptr;
}

/* Unfolds the half cut line r about the mirror line: a mirrored copy replaces its edge along
   the line. The mirrored half carries the second half of the cut-line dart list (the target's
   dart list at this point) when the list holds an even number of darts. The whole ring, or nil
   (r freed) when the copy fails or no edge lies along the line. */
static VertexRec *unfoldHalfCutLine(PatRec **target, VertexRec *r, const MirrorFold *fold) {
  EdgeRec *foldEdge = findFoldEdge(r, fold);
  if (foldEdge == nullptr || countVertices(r) < 3) {
    disposeBound(r);
    return nullptr;
  }
  VertexRec *ra = foldEdge->start, *rb = foldEdge->end;
  /* Only the darts of the second half may follow the copy's vertices. */
  long n = 0;
  for (DartRec *d = (*target)->darts; d; d = d->next) n++;
  long stay = isEven((int32_t)n) ? n / 2 : n;
  DartRec *head = (*target)->darts, *tail = nullptr, *last = nullptr;
  if (stay > 0) {
    last = head;
    for (long i = 1; i < stay; i++) last = last->next;
    tail = last->next;
    last->next = nullptr;
    (*target)->darts = tail;
  }
  VertexRec *m = revBound(r, target, 0, 0);
  if (stay > 0) {
    last->next = tail;
    (*target)->darts = head;
  }
  if (m == nullptr) {
    disposeBound(r);
    return nullptr;
  }
  reflectRingGeometry(m, fold);
  /* In the reversed copy the images of ra and rb are joined by the image of the fold edge,
     running from rb's image to ra's; the path from ra's image on to rb's image is the
     mirrored half. */
  VertexRec *ma = m, *mb = nullptr;
  {
    VertexRec *s = r, *t = m->prev;  /* revBound: the source walks forwards, the copy back */
    do {
      if (s == ra) ma = t;
      if (s == rb) mb = t;
      s = s->next;
      t = t->prev;
    } while (s != r);
  }
  EdgeRec *e1 = ma->outEdge, *e2 = mb->inEdge, *mFold = ma->inEdge;
  VertexRec *first = ma->next, *lastM = mb->prev;
  for (DartRec *d = (*target)->darts; d; d = d->next) {
    if (d->legStart == ma) d->legStart = ra;
    if (d->legEnd == ma) d->legEnd = ra;
    if (d->mid == ma) d->mid = ra;
    if (d->legStart == mb) d->legStart = rb;
    if (d->legEnd == mb) d->legEnd = rb;
    if (d->mid == mb) d->mid = rb;
  }
  joinByEdge(ra, first, e1);
  joinByEdge(lastM, rb, e2);
  e1->prev = ra->inEdge;
  ra->inEdge->next = e1;
  e2->next = rb->outEdge;
  rb->outEdge->prev = e2;
  disposeEdge(foldEdge);
  disposeEdge(mFold);
  disposeVertex(ma);
  disposeVertex(mb);
  return r;
}

/* ---------------------------------------------------------------- the builder */

/* What a build must put back when it fails. */
struct SeamBuildState {
  DartRec *darts;      /* the target's own dart list, while a copy stands in for it */
  bool haveDarts;
};

static void restoreDarts(PatRec **target, SeamBuildState *st) {
  if (!st->haveDarts) return;
  disposeDartList((*target)->darts);
  (*target)->darts = st->darts;
  st->haveDarts = false;
}

/* A failed build frees only what it made: the pattern keeps its old cut line, its darts and
   its flags, so that running out of memory never costs the user the seam already there. */
static int failBuild(PatRec **target, SeamBuildState *st, VertexRec *w, VertexRec *c,
                     int result) {
  disposeBound(c);
  disposeBound(w);
  restoreDarts(target, st);
  return result == 0 ? 0 : -1;
}

static int buildCutLineOnce(PatRec **reference, PatRec **target, int variant, int intoOutline,
                            int refresh) {
  SeamBuildState st{};
  /* The darts are copied for the build: copying the rings re-points the copy (not the
     pattern's own list) at the new vertices, so it ends up naming the new ring. */
  st.darts = (*target)->darts;
  st.haveDarts = true;
  (*target)->darts = nullptr;
  if (!copyPatDarts(st.darts, target)) return failBuild(target, &st, nullptr, nullptr, -1);

  VertexRec *w = makeSeamWorkRing(target, variant);
  if (w == nullptr) return failBuild(target, &st, nullptr, nullptr, -1);
  MirrorFold fold{};
  if (gProgram == kProgramMarker && !foldHalfWorkRing(target, w, &fold))
    return failBuild(target, &st, w, nullptr, -1);
  VertexRec *c = copyBoundToPat(w, target);
  if (c == nullptr) return failBuild(target, &st, w, nullptr, -1);
  if (!intoOutline) {
    int applied = restoreAppliedSeamWidths(c, refresh);
    if (!applied && refresh) return failBuild(target, &st, w, c, 0);
  }
  /* A spline end that could not be extended for want of memory fails the build too. */
  if (!offsetSplineEdges(w, c) || gMemFailed) return failBuild(target, &st, w, c, -1);
  VertexRec *r = buildOffsetRing(w, c);
  if (r == nullptr) return failBuild(target, &st, w, nullptr, -1);
  r = transferFixedTangentPoints(w, r);
  if (gMemFailed) {
    disposeBound(r);
    return failBuild(target, &st, w, nullptr, -1);
  }
  disposeBound(w);
  if (fold.active) {
    r = unfoldHalfCutLine(target, r, &fold);
    if (r == nullptr) return failBuild(target, &st, nullptr, nullptr, -1);
  }

  PatRec **ref = reference ? reference : target;
  /* A dart that cannot be carried for want of memory fails the build like any other step:
     the pattern keeps its rings, dimensions, darts and flags. */
  const PatRec flagsBefore = **target;
  auto restoreFlags = [&]() {
    (*target)->status = flagsBefore.status;
    (*target)->attrs = flagsBefore.attrs;
    (*target)->seamMode = flagsBefore.seamMode;
    (*target)->upkeep = flagsBefore.upkeep;
  };
  if (intoOutline) {
    VertexRec *oldOutline = (*target)->outline;
    remapPatDims(target, r, 0);
    (*target)->outline = r;
    clearPatSelFree(target);
    transferDartsToCutLine((*ref)->outline, r, (*ref)->darts, &(*target)->darts,
                           kDartsToOutline);
    if (gMemFailed) {
      VertexRec *made = (*target)->outline;
      remapPatDims(target, oldOutline, 0);
      (*target)->outline = oldOutline;
      disposeBound(made);
      restoreDarts(target, &st);
      restoreFlags();
      return -1;
    }
    if (!((*target)->upkeep & kUpkeepSharedSeam)) disposeDartList(st.darts);
    st.haveDarts = false;
  } else {
    VertexRec *oldCut = (*target)->cutLine;
    DartRec *oldCutDarts = (*target)->cutDarts;
    (*target)->cutLine = r;
    (*target)->cutDarts = (*target)->darts;
    (*target)->darts = st.darts;
    st.haveDarts = false;
    transferDartsToCutLine((*target)->outline, r, (*target)->darts, &(*target)->cutDarts,
                           kDartsToCutLine);
    VertexRec *newCut = (*target)->cutLine;
    DartRec *newCutDarts = (*target)->cutDarts;
    (*target)->cutLine = oldCut;
    (*target)->cutDarts = oldCutDarts;
    if (gMemFailed) {
      disposeBound(newCut);
      disposeDartList(newCutDarts);
      restoreFlags();
      return -1;
    }
    disposeCutLine(target, ((*target)->status & kStatusSeamShown) != 0);
    (*target)->upkeep &= (uint8_t)~kUpkeepSharedSeam;
    (*target)->cutLine = newCut;
    (*target)->cutDarts = newCutDarts;
  }
  if (!lineOffsetModeActive()) (*target)->status &= (uint8_t)~kStatusSeamStale;
  return 1;
}

int buildCutLine(PatRec **reference, PatRec **target, int variant, int intoOutline, int refresh) {
  installSeamRules();
  /* The steps report some allocation failures only through the shared flag; it is watched
     from a clear start, and what it said before is kept. */
  int32_t memBefore = gMemFailed;
  gMemFailed = 0;
  int r = buildCutLineOnce(reference, target, variant, intoOutline, refresh);
  gMemFailed |= memBefore;
  return r;
}

/* ---------------------------------------------------------------- another ring */

/* Re-points the darts of the chain from the vertices of one ring to those of another walked in
   step with it (ring kind 1 for outline vertices, 3 for inner points). */
static void remapRingDarts(PatRec **pat, VertexRec *from, VertexRec *to, int ringKind) {
  if (!from || !to) return;
  VertexRec *a = from, *b = to;
  do {
    if (b->owner == pat) remapDartRefs(a, b, ringKind);
    else if (ringKind == 3) {
      for (DartRec *d = (*pat)->darts; d; d = d->next)
        if (d->tip == a) d->tip = b;
    } else {
      for (DartRec *d = (*pat)->darts; d; d = d->next) {
        if (d->legStart == a) d->legStart = b;
        if (d->legEnd == a) d->legEnd = b;
        if (d->mid == a) d->mid = b;
      }
    }
    a = a->next;
    b = b->next;
  } while (a && b && a != from && b != to);
}

VertexRec *computeCutLineFor(PatRec **pat, VertexRec *ring, VertexRec *inner, DartRec **darts) {
  if (darts) *darts = nullptr;
  PatRec saved = **pat;
  (*pat)->split = nullptr;
  (*pat)->darts = nullptr;
  if (saved.darts) {
    if (!copyPatDarts(saved.darts, pat)) {
      **pat = saved;
      return nullptr;
    }
    remapRingDarts(pat, saved.outline, ring, 1);
    remapRingDarts(pat, saved.innerPoints, inner, 3);
  }
  (*pat)->outline = ring;
  (*pat)->cutLine = nullptr;
  (*pat)->cutDarts = nullptr;
  (*pat)->innerPoints = inner;
  /* Nothing of the pattern's own is at stake, so the seam-shown bit must not erase anything. */
  (*pat)->status &= (uint8_t)~kStatusSeamShown;
  int r = buildCutLine(pat, pat, 1, 0, !lineOffsetModeActive());
  VertexRec *cut = r > 0 ? (*pat)->cutLine : nullptr;
  DartRec *cutDarts = r > 0 ? (*pat)->cutDarts : nullptr;
  disposeDartList((*pat)->darts);
  if (darts) *darts = cutDarts;
  else disposeDartList(cutDarts);
  /* Everything else goes back as it was, including the flag bytes the build touched. */
  **pat = saved;
  return cut;
}

/* ---------------------------------------------------------------- upkeep */

int refreshCutLine(PatRec **pat) {
  if (!((*pat)->upkeep & kUpkeepHasSeam) || ((*pat)->attrs & kAttrOpen)) return 0;
  return buildCutLine(pat, pat, ((*pat)->seamMode & kSeamExchanged) != 0, 0, 1);
}

int disposeCutLine(PatRec **pat, int erase) {
  if ((*pat)->cutLine == nullptr) return 1;
  if (erase && gProgram != kProgramMarker && gEraseCutLineHook) gEraseCutLineHook(pat);
  disposeBound((*pat)->cutLine);
  disposeDartList((*pat)->cutDarts);
  (*pat)->cutLine = nullptr;
  (*pat)->cutDarts = nullptr;
  return 1;
}

int buildSeamExchanged(PatRec **reference, PatRec **pat) {
  return buildCutLine(reference, pat, 1, 0, 0);
}

int applySeamChange(PatRec **reference, PatRec **pat, int mode) {
  if (mode == 0) {
    int r = buildSeamExchanged(reference, pat);
    if (r <= 0) return r;
    swapSewCutLines(pat);
    return 1;
  }
  if (!patHasSeamWidth(pat)) {
    removeSeamAllowance(pat);
    return 1;
  }
  (*pat)->upkeep |= kUpkeepEdited;
  if ((*reference)->seamMode & kSeamExchanged) return buildSeamExchanged(reference, pat);
  return applySeamToOutline(reference, pat);
}

/* The outline is the sew line: it stays where it was drawn, and a change of the widths builds
   the cut line from it again by the full widths (the builder starts from the outline alone). */
int applySeamToOutline(PatRec **reference, PatRec **pat) {
  if ((*pat)->cutLine && !((*pat)->status & kStatusSeamStale) && !patHasSeamChange(pat)) return 1;
  return buildCutLine(reference, pat, 0, 0, 0);
}

void removeSeamAllowance(PatRec **pat) {
  if (!((*pat)->seamMode & kSeamExchanged) && (*pat)->cutLine) {
    PatRec *p = *pat;
    if (!(p->status & kStatusSeamShown) && (p->status & kStatusSeamStale) &&
        (p->seamMode & kSeamFollows))
      refreshCutLine(pat);
    if ((*pat)->cutLine) swapSewCutLines(pat);
  }
  disposeCutLine(pat, 1);
  (*pat)->status &= (uint8_t)~kStatusSeamShown;
  clearSeamWidths(pat, 0);
  (*pat)->status &= (uint8_t)~kStatusSeamStale;
}

/* ---------------------------------------------------------------- widths of a pattern */

void commitPatSeamWidths(PatRec **pat) {
  commitRingSeamWidths((*pat)->outline);
  commitRingSeamWidths((*pat)->cutLine);
  for (GradedBoundRec **g = (*pat)->gradedBounds; g; g = (*g)->next) {
    commitRingSeamWidths((*g)->outline);
    commitRingSeamWidths((*g)->cutLine);
  }
}

void clearSeamWidths(PatRec **pat, int clearAttrs) {
  auto clearRing = [&](VertexRec *first) {
    forEachVertex(first, [&](VertexRec *v) {
      if (v->outEdge) v->outEdge->seamWidth = v->outEdge->ringSeamWidth = 0.0;
      if (clearAttrs) clearVertexAttrs(v);
    });
  };
  clearRing((*pat)->outline);
  clearRing((*pat)->cutLine);
  if ((*pat)->split) clearRing((*pat)->split->ring);
  (*pat)->upkeep &= (uint8_t)~(kUpkeepHasSeam | kUpkeepNegSeam | kUpkeepSeamBook);
}

int patHasEdgeSeamWidth(PatRec **pat) {
  return anyOutlineEdge(pat, [](EdgeRec *e) { return fabs(e->seamWidth) >= kSeamWidthTol; });
}

int patHasSeamWidth(PatRec **pat) {
  if (ringHasSeamWidth((*pat)->outline)) return 1;
  return (*pat)->split ? ringHasSeamWidth((*pat)->split->ring) : 0;
}

int patHasAnySeamWidth(PatRec **pat) {
  return anyOutlineEdge(pat, [](EdgeRec *e) {
    return fabs(e->seamWidth) >= kSeamWidthTol || fabs(e->ringSeamWidth) >= kSeamWidthTol;
  });
}

int patHasNegSeamWidth(PatRec **pat) {
  return anyOutlineEdge(pat, [](EdgeRec *e) { return e->seamWidth < 0.0 || e->ringSeamWidth < 0.0; });
}

int patHasSeamChange(PatRec **pat) { return ringHasSeamChange((*pat)->outline); }

int patSeamSideFlag(const VertexRec *v) {
  if (v == nullptr || v->owner == nullptr) return 0;
  const PatRec *p = *v->owner;
  bool r = !(p->upkeep & kUpkeepNegSeam);
  /* Marker has no plot exception and no offset modes. */
  if (gProgram == kProgramMarker) return seamStepApplies(v) ? 1 : 0;
  if (!(p->seamMode & kSeamExchanged) || ((p->seamMode & kSeamCmdMark) && !gGeneratingPlot)) r = !r;
  if (lineOffsetModeActive()) return 0;
  return r;
}
