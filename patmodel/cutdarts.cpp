/*
 * cutdarts.cpp: darts carried to a new ring (see cutdarts.h).
 */
#include "patmodel/cutdarts.h"

#include <math.h>

#include "geometry/dartgeom.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/pickradius.h"
#include "geometry/ringedit.h"
#include "geometry/seamwidth.h"
#include "geometry/spline.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/geommove.h"
#include "patmodel/grainline.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/viewmap.h"
#include "shell/prefs/shapeprefs.h"

uint8_t gCutDartFailed = 0;

namespace {

/* Squared distance within which a line hit counts as the vertex there. */
constexpr double kDartHitVertexSq = 0.25;

PatRec **dartPat(const DartRec *d) {
  const VertexRec *vs[4] = {d->tip, d->legStart, d->legEnd, d->mid};
  for (const VertexRec *v : vs)
    if (v && v->owner) return v->owner;
  return nullptr;
}

bool noSeamAt(const VertexRec *v) {
  return !v || (fabs(v->inEdge->ringSeamWidth) < kGeomTol &&
                fabs(v->outEdge->ringSeamWidth) < kGeomTol);
}

VertexRec **targetRef(DartRec *d, int which) {
  return which == kDartPointLegStart ? &d->legStart
         : which == kDartPointLegEnd ? &d->legEnd
                                      : &d->mid;
}

const VertexRec *sourcePoint(const DartRec *d, int which) {
  return which == kDartPointLegStart ? d->legStart : which == kDartPointLegEnd ? d->legEnd : d->mid;
}

}  // namespace

int projectDartPoint(VertexRec *ring, const DartRec *from, DartRec *to, int which) {
  const VertexRec *sp = sourcePoint(from, which);
  if (!ring || !sp || !from->tip) return 0;
  DPoint hit;
  EdgeRec *edge = nullptr;
  VertexRec *at = nullptr;
  if (!lineBoundIntsct(from->tip->pos, sp->pos, ring, 0, kDartHitVertexSq, &hit, &edge, &at))
    return 0;
  bool leg = which != kDartPointMid;
  VertexRec *nv = at;
  if (nv) {
    if (nv->pos.x != hit.x || nv->pos.y != hit.y) {
      /* A cut-line vertex: the pattern's region and orientation do not depend on it. */
      double dx = hit.x - nv->pos.x, dy = hit.y - nv->pos.y;
      moveVertexPosition(nv, dx, dy);
      dragSplineEnd(nv->inEdge, dx, dy, 2);
      dragSplineEnd(nv->outEdge, dx, dy, 1);
    }
  } else {
    nv = splitEdgeAtPt(hit, edge, leg ? kVertexCurve : kVertexCorner);
    if (!nv) return 0;
    disposeEdge(edge);
  }
  VertexRec **ref = targetRef(to, which);
  VertexRec *old = *ref;
  /* old may name a vertex of a ring that is gone: only a pointer comparison is safe before
     it is found in this ring. */
  bool oldInRing = old && old != nv && isNodeInRing(old, ring);
  if (oldInRing) {
    if (old->kind == kVertexCurve && old->dirPoint) {
      DPoint off = makeDPt(old->dirPoint->x - old->pos.x, old->dirPoint->y - old->pos.y);
      if (nv->kind != kVertexCurve && !makeCurveVertex(nv, 0)) return 0;
      *nv->dirPoint = makeDPt(nv->pos.x + off.x, nv->pos.y + off.y);
    }
    if (leg) {
      disposeVertexGRules(nv);
      moveVertexGRules(old, nv);
    }
    makeCornerVertex(old);
    old->flags &= (uint16_t)~kDartMarks;
  } else if (old != nv && leg) {
    if (nv->kind != kVertexCurve && !makeCurveVertex(nv, 0)) return 0;
    double d = (double)gPickRadius * gDirPointLen;
    if (sp->kind == kVertexCurve && sp->dirPoint) calcPtDistance(sp->pos, *sp->dirPoint, &d);
    double len = sqrt(distSqDPt(nv->pos, from->tip->pos));
    if (len > 0) {
      *nv->dirPoint = makeDPt(nv->pos.x + (nv->pos.x - from->tip->pos.x) / len * d,
                              nv->pos.y + (nv->pos.y - from->tip->pos.y) / len * d);
    }
    nv->dirMode = 0;
  }
  *ref = nv;
  if (which == kDartPointLegStart)
    nv->flags = (uint16_t)((nv->flags | kDartLegStartMark) & ~kDartLegEndMark);
  else if (which == kDartPointLegEnd)
    nv->flags = (uint16_t)((nv->flags | kDartLegEndMark) & ~kDartLegStartMark);
  else
    nv->flags |= kDartMarks;
  return 1;
}

int closeCutLineDart(DartRec *dart, int mode) {
  int cutList = mode == kDartsToCutLine;
  PatRec **pat = dartPat(dart);
  long i = pat ? dartIndex(dart, pat, cutList) : -1;
  if (i < 0) return 0;
  if (!dupPatFamily(pat)) return 0;
  /* The duplicate stands at the head of the document's list; it goes again on every path. */
  PatRec **dup = (*gCurPatDoc)->firstPat;
  int ok = 0;
  DartRec *trial = dartAtIndex(i, dup, cutList);
  if (trial && rebuildDartCap(trial, cutList)) ok = rebuildDartCap(dart, cutList);
  (*gCurPatDoc)->firstPat = deleteFirstPat(dup, 1);
  return ok;
}

int transferDartToCutLine(VertexRec *, VertexRec *to, DartRec *from, DartRec *toDart, int mode) {
  if (!gLineOffsetMode4 && noSeamAt(from->legStart) && noSeamAt(from->legEnd)) return 1;
  projectDartPoint(to, from, toDart, kDartPointLegStart);
  projectDartPoint(to, from, toDart, kDartPointLegEnd);
  projectDartPoint(to, from, toDart, kDartPointMid);
  validateDartRefs(toDart, to, nullptr);
  if (toDart->legStart && toDart->legEnd && !closeCutLineDart(toDart, mode) && toDart->mid)
    gCutDartFailed = 1;
  return 1;
}

int transferDartsToCutLine(VertexRec *from, VertexRec *to, DartRec *fromDarts, DartRec **toDarts,
                           int mode) {
  if (lineOffsetModeActive() && !gLineOffsetMode4) return 1;
  if (!*toDarts) return 1;
  PatRec **pat = to ? to->owner : nullptr;
  VertexRec *ring = to;
  DartRec *s = fromDarts, *t = *toDarts;
  for (; s && t; s = s->next, t = t->next) {
    transferDartToCutLine(from, ring, s, t, mode);
    /* Placing a dart can change the ring's first vertex. */
    if (pat) ring = mode == kDartsToCutLine ? (*pat)->cutLine : (*pat)->outline;
  }
  for (DartRec *d = *toDarts; d; d = d->next) {
    int cleared = validateDartRefs(d, ring, nullptr);
    if (cleared || isDartIncomplete(d)) hideDart(d);
  }
  purgeHiddenDartChain(toDarts);
  return 1;
}
