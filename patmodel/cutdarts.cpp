/*
 * cutdarts.cpp: darts carried to a new ring (see cutdarts.h).
 */
#include "patmodel/cutdarts.h"

#include <math.h>

#include <initializer_list>

#include "geometry/dartgeom.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/pickradius.h"
#include "geometry/ringedit.h"
#include "geometry/seamwidth.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/geommove.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/pattern.h"
#include "patmodel/grainline.h"
#include "patmodel/ringutil.h"
#include "services/prefs/shapeprefs.h"

// Set when a dart with both legs and a middle point could not be capped. The transfers here only
// ever set it, so it must be cleared before a run whose outcome is to be read from it.
uint8_t gCutDartFailed;

namespace {

// A squared distance, so half a unit.
constexpr double kDartHitTolSq = 0.25;

bool isVisibleDart(const DartRec *d) { return !(d->flags & kDartHidden); }
// Gives d itself when it is visible; to advance, pass the next dart.
DartRec *firstVisible(DartRec *d) {
  while (d && !isVisibleDart(d)) d = d->next;
  return d;
}

bool edgeHasWidth(const EdgeRec *e) { return e && fabs(e->ringSeamWidth) >= kSeamWidthTol; }

bool legsHaveWidth(const DartRec *d) {
  for (const VertexRec *v : {d->legStart, d->legEnd})
    if (v && (edgeHasWidth(v->inEdge) || edgeHasWidth(v->outEdge))) return true;
  return false;
}

// The pattern is found through the dart's points: the first one that has an owner decides.
PatRec **dartPattern(const DartRec *d) {
  for (const VertexRec *v : {d->legStart, d->legEnd, d->mid, d->tip})
    if (v && v->owner) return v->owner;
  return nullptr;
}

/* Moves v to pt, its spline ends dragged along. */
void moveOnto(VertexRec *v, DPoint pt) {
  if (v->pos.x == pt.x && v->pos.y == pt.y) return;
  double dx = pt.x - v->pos.x, dy = pt.y - v->pos.y;
  moveVertexPosition(v, dx, dy);
  // The last argument names the end being dragged: v is the end (2) of its incoming edge and the
  // start (1) of its outgoing one.
  if (v->inEdge && v->inEdge->curveType == kCurveSpline) dragSplineEnd(v->inEdge, dx, dy, 2);
  if (v->outEdge && v->outEdge->curveType == kCurveSpline) dragSplineEnd(v->outEdge, dx, dy, 1);
}

}  // namespace

// Casts a line from the old dart's tip through one of its points (1 start leg, 2 end leg,
// otherwise the middle) and makes the place where it meets ring the same point of to. On 0 the
// slot in to is unchanged.
int projectDartPoint(VertexRec *ring, DartRec *from, DartRec *to, int which) {
  VertexRec *src = which == 1 ? from->legStart : which == 2 ? from->legEnd : from->mid;
  VertexRec **slot = which == 1 ? &to->legStart : which == 2 ? &to->legEnd : &to->mid;
  if (src == nullptr || from->tip == nullptr || ring == nullptr) return 0;
  DPoint hit;
  EdgeRec *edge = nullptr;
  VertexRec *at = nullptr;
  if (!lineBoundIntsct(from->tip->pos, src->pos, ring, 0, kDartHitTolSq, &hit, &edge,
                       &at))
    return 0;
  const bool leg = which != 3;
  if (at) {
    moveOnto(at, hit);
  } else {
    // No vertex at the hit, so the edge is split there; the old edge record is then disposed and
    // must not be used again.
    at = splitEdgeAtPt(hit, edge, leg ? kVertexCurve : kVertexCorner);
    if (at == nullptr) return 0;
    disposeEdge(edge);
  }
  VertexRec *old = *slot;
  // A vertex outside this ring is left alone, and so is at itself, which would otherwise be
  // reduced to a plain corner below.
  if (old && old != at && isNodeInRing(old, ring)) {
    /* The vertex the dart named hands its curve point and, for a leg, its rules on. */
    if (old->kind == kVertexCurve && old->dirPoint) {
      if (at->kind != kVertexCurve) makeNotchVertex(at, 0);
      if (at->dirPoint) {
        // The curve point keeps its offset: from a vertex at (10, 20) with its point at (13, 24),
        // a vertex at (50, 60) gets (53, 64).
        at->dirPoint->x = at->pos.x + (old->dirPoint->x - old->pos.x);
        at->dirPoint->y = at->pos.y + (old->dirPoint->y - old->pos.y);
      }
    }
    if (leg && (old->gRule || old->gRuleAlt1 || old->gRuleAlt2)) {
      if (at->gRule) removeVertexGRules(at);
      disposeVertexGRules(at);
      copyVertexGradeRules(old, at);
    }
    // Only after handing everything on does the old vertex lose its kind and its dart marks.
    makeCornerVertex(old);
    old->flags &= (uint16_t)~kDartMarks;
  } else if (leg && old != at) {
    /* A new leg point looks away from the tip along the leg. */
    if (at->kind != kVertexCurve) makeNotchVertex(at, 0);
    if (at->dirPoint) {
      // The length comes from the source leg's own curve point, or from the notch preference when
      // it has none. With length 5, the tip at (0, 0) and the hit at (30, 40), the offset is (3,
      // 4).
      double len = src->dirPoint ? sqrt(distSqDPt(src->pos, *src->dirPoint)) : gPickRadius * gNotchLength;
      double dx = hit.x - from->tip->pos.x, dy = hit.y - from->tip->pos.y, l = hypot(dx, dy);
      if (l > 0.0) {
        at->dirPoint->x = at->pos.x + len * dx / l;
        at->dirPoint->y = at->pos.y + len * dy / l;
      }
      at->dirMode = 0;
    }
  }
  *slot = at;
  // A vertex carries one leg mark at a time, so setting one clears the other.
  if (which == 1) at->flags = (uint16_t)((at->flags | kDartLegStartMark) & ~kDartLegEndMark);
  else if (which == 2) at->flags = (uint16_t)((at->flags | kDartLegEndMark) & ~kDartLegStartMark);
  else at->flags |= kDartMarks;
  return 1;
}

int closeCutLineDart(DartRec *dart, int cutLine) {
  PatRec **pat = dartPattern(dart);
  if (pat == nullptr) return 0;
  // The duplicate has its own dart records, so the dart is found there by its index.
  long i = dartIndex(dart, pat, cutLine);
  if (i < 0) return 0;
  /* The cap is tried on a scratch copy first; the copy goes on every path. */
  if (!dupPatFamily(pat)) return 0;
  PatRec **dup = (*gCurPatDoc)->firstPat;
  if (dup == pat) return 0;
  DartRec *d = dartAtIndex(i, dup, cutLine);
  // The order matters: the real dart is rebuilt only once the copy's cap has succeeded.
  int ok = d && rebuildDartCap(d, cutLine) && rebuildDartCap(dart, cutLine);
  deletePat(dup, 1);
  return ok ? 1 : 0;
}

// Answers 1 even when a projection or the cap fails; a failed cap shows in gCutDartFailed alone.
int transferDartToCutLine(VertexRec *, VertexRec *to, DartRec *from, DartRec *target, int cutLine) {
  if (!gLineOffsetMode4 && !legsHaveWidth(from)) return 1;
  PatRec **pat = to->owner;
  // Read anew for each use, since a projection may split edges of the ring and a head held from
  // before could be stale.
  auto ring = [&]() { return pat ? (cutLine ? (*pat)->cutLine : (*pat)->outline) : to; };
  projectDartPoint(ring(), from, target, 1);
  projectDartPoint(ring(), from, target, 2);
  projectDartPoint(ring(), from, target, 3);
  validateDartRefs(target, ring(), nullptr);
  if (target->legStart && target->legEnd && !closeCutLineDart(target, cutLine) && target->mid)
    gCutDartFailed = 1;
  return 1;
}

// Pairs the visible darts of both lists by position, the first with the first and so on; surplus
// ones on either side are not projected.
int transferDartsToCutLine(VertexRec *from, VertexRec *to, DartRec *fromDarts, DartRec **toDarts,
                           int mode) {
  if (lineOffsetModeActive() && !gLineOffsetMode4) return 1;
  if (*toDarts == nullptr || to == nullptr) return 1;
  const int cutLine = mode == kDartsToCutLine;
  PatRec **pat = to->owner;
  DartRec *s = firstVisible(fromDarts), *t = firstVisible(*toDarts);
  while (s && t) {
    transferDartToCutLine(from, to, s, t, cutLine);
    if (pat) to = cutLine ? (*pat)->cutLine : (*pat)->outline;
    s = firstVisible(s->next);
    t = firstVisible(t->next);
  }
  // Darts left without usable points are hidden first and purged afterwards, so the walk never
  // steps through a removed record. Without an owning pattern they merely stay hidden.
  for (DartRec *d = *toDarts; d; d = d->next)
    if (isVisibleDart(d) && (isDartIncomplete(d) || validateDartRefs(d, to, nullptr))) hideDart(d);
  if (pat == nullptr) return 1;
  if (cutLine) purgeHiddenCutDarts(pat);
  else purgeHiddenDarts(pat);
  return 1;
}
