/*
 * edgechainpat.cpp: the pattern made from a picked edge chain (see edgechainpat.h).
 *
 * Leaves the picking and the join kinds to edgepick.cpp.
 */
#include "design/commands/edgechainpat.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "design/commands/edgepick.h"
#include "design/commands/links.h"
#include "design/tools/selsummary.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/hittest.h"
#include "geometry/polyline.h"
#include "geometry/spline.h"
#include "geometry/splinetrim.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/darts.h"
#include "patmodel/geommove.h"
#include "patmodel/innerpts.h"
#include "patmodel/imageobj.h"
#include "patmodel/insertgrules.h"
#include "patmodel/modelhooks.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/seam.h"
#include "patmodel/seamupkeep.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/memfail.h"

namespace {

constexpr int32_t kToolChainWithInner = 1401;
constexpr double kSamePtSq = 0.25;

DPoint offsetOf(PatRec **pat) { return pat ? (*pat)->pendingOffset : DPoint{0, 0}; }

// Patterns can carry a pending offset, so points of different patterns are comparable only after
// it is added. The new pattern's corners are in these document coordinates.
DPoint docPos(const VertexRec *v) {
  DPoint o = offsetOf(v->owner);
  return DPoint{v->pos.x + o.x, v->pos.y + o.y};
}

int hasAnyRule(const VertexRec *v) { return v->gRule || v->gRuleAlt1 || v->gRuleAlt2; }

/* The new vertex's position for picked edge i. */
DPoint joinPoint(int32_t i, const double *x, const double *y, const int32_t *kind) {
  EdgeRec *e = pickedEdge(i);
  // A crossing uses the point computed by the caller; the two end kinds take the picked edge's end
  // and all other kinds its start.
  switch (kind[i]) {
    case kJoinCross: return DPoint{x[i], y[i]};
    case kJoinEndOnStart:
    case kJoinEndNear: return docPos(e->end);
    default: return docPos(e->start);
  }
}

/* Vertex data and grade rules of the new corner v for picked edge i. */
/* The outline of pat as the polygon of its evaluated points: every vertex and the inner
   points of every spline edge's polyline. */
std::vector<DPoint> outlinePolygon(PatRec **pat) {
  std::vector<DPoint> a;
  VertexRec *first = (*pat)->outline, *v = first;
  if (!v) return a;
  do {
    a.push_back(v->pos);
    const EdgeRec *e = v->outEdge;
    if (e && e->curveType == kCurveSpline && e->spline && e->spline->pts) {
      const DPoint *pts = (const DPoint *)*e->spline->pts;
      const long n = splinePtCount(e->spline);
      // The first and last polyline points are left out because they coincide with the vertices,
      // which are pushed themselves: with n = 5 the loop adds points 1, 2 and 3.
      for (long k = 1; k + 1 < n; k++) a.push_back(pts[k]);
    }
    v = v->next;
  } while (v && v != first);
  return a;
}

void fillCorner(VertexRec *v, int32_t i, int32_t n, const int32_t *kind) {
  EdgeRec *e = pickedEdge(i);
  DPoint o = offsetOf(e->owner);
  // A crossing has no single source vertex. It takes the rules of the edge's start or the previous
  // edge's start when it falls on one of them; otherwise rules are worked out between the ends of
  // the edge it lies on, the previous edge being tried first.
  if (kind[i] == kJoinCross) {
    // The chain is closed, so edge 0 follows edge n - 1.
    EdgeRec *prev = pickedEdge(i == 0 ? n - 1 : i - 1);
    if (isNearDPt(docPos(e->start), v->pos, kSamePtSq)) {
      copyVertexGradeRules(e->start, v);
    } else if (isNearDPt(docPos(prev->start), v->pos, kSamePtSq)) {
      copyVertexGradeRules(prev->start, v);
    } else {
      DPoint po = offsetOf(prev->owner);
      // The corner is in document coordinates while the edge test works in the previous pattern's
      // own, so that pattern's offset is taken off.
      DPoint inPrev = {v->pos.x - po.x, v->pos.y - po.y};
      if (isPtNearEdge(inPrev, prev, kSamePtSq) && (hasAnyRule(prev->start) || hasAnyRule(prev->end)))
        gradeInsertedVertex(v, prev->start, prev->end);
      else if (hasAnyRule(e->start) || hasAnyRule(e->end))
        gradeInsertedVertex(v, e->start, e->end);
    }
    return;
  }
  VertexRec *src = (kind[i] == kJoinEndOnStart || kind[i] == kJoinEndNear) ? e->end : e->start;
  // The full copy brings the source's position in its own pattern's coordinates, so the join point
  // is saved here and put back afterwards.
  DPoint at = v->pos;
  copyVertexFull(src, v);
  v->pos = at;
  // The run mark serves as a message to fixStrayNotchDirs. One carried over from the source would
  // wrongly exempt this corner, so it is cleared before being set on purpose below.
  v->flags &= (uint16_t)~kVFlagRunMark;
  if (src->kind == kVertexCurve && v->dirPoint) {
    v->dirPoint->x += o.x;
    v->dirPoint->y += o.y;
    /* A notch that points out of its own piece on purpose keeps its direction. */
    if (isNotchDirOutside(src)) v->flags |= kVFlagRunMark;
  }
}

/* P's edge from v to v->next takes picked edge i's curve, the way P runs. */
int fillEdge(EdgeRec *pe, int32_t i) {
  EdgeRec *e = pickedEdge(i);
  // The edge's other data is still copied for a straight source; only the curve is then dropped.
  if (e->curveType != kCurveSpline || !e->spline) {
    int ok = copyEdge(e, pe);
    disposeEdgeCurve(pe);
    pe->curveType = kCurveLine;
    return ok;
  }
  DPoint o = offsetOf(e->owner);
  double x, y, t0 = 0, t1 = 0;
  // The two new corners are projected onto the source edge to learn which way the new outline runs
  // along it. With parameters 0.8 at the start and 0.2 at the end it runs backwards, and the
  // spline is copied reversed.
  projectPtOnEdge(DPoint{pe->start->pos.x - o.x, pe->start->pos.y - o.y}, e, &x, &y, &t0);
  projectPtOnEdge(DPoint{pe->end->pos.x - o.x, pe->end->pos.y - o.y}, e, &x, &y, &t1);
  // The new edge's own flags are held across the copy and put back.
  uint16_t keepFlags = pe->flags;
  int ok = t1 < t0 ? copyEdgeReversed(e, pe) : copyEdge(e, pe);
  pe->flags = keepFlags;
  if (!ok) return 0;
  // The copied spline is still in the source pattern's coordinates, so it moves by the offset to
  // meet the new corners.
  offsetSpline(pe, o.x, o.y);
  return 1;
}

/* A spline edge cut back to its two vertices. */
int trimToVertices(EdgeRec *pe) {
  if (pe->curveType != kCurveSpline || !pe->spline) return 1;
  double x, y;
  if (!trimSplineToPt(pe, pe->start->pos, 1, &x, &y)) return 0;
  if (!trimSplineToPt(pe, pe->end->pos, 0, &x, &y)) return 0;
  // After both cuts the ends are set to the exact vertex positions, so that neighbouring edges
  // meet without a remainder from the trimming.
  setSplineEndPt(pe, pe->start->pos, 1);
  setSplineEndPt(pe, pe->end->pos, 0);
  return 1;
}

/* P is taken out of the document and freed. */
void dropNewPat(PatRec **P) {
  (*gCurPatDoc)->firstPat = (*P)->next;
  (*P)->next = nullptr;
  // The lines above replace the head of the list without searching, so this works only while the
  // new pattern is still first. Its link is cut before it is freed.
  disposePat(P);
}

/* The opening of an open result: the gap run becomes one gap edge; 0 when all is gap. */
int makeGapOpening(PatRec **P) {
  VertexRec *first = (*P)->outline;
  VertexRec *runStart = nullptr;
  VertexRec *v = first;
  do {
    // A run starts where a kept edge comes in and a gap edge goes out. A ring that is gap all
    // round has no such vertex, which gives the 0 below.
    if ((v->outEdge->edgeFlags & kEdgeGap) && !(v->inEdge->edgeFlags & kEdgeGap)) {
      runStart = v;
      break;
    }
    v = v->next;
  } while (v != first);
  if (!runStart) return 0;
  VertexRec *runEnd = runStart->next;
  while (runEnd->outEdge->edgeFlags & kEdgeGap) {
    runEnd = runEnd->next;
    if (runEnd == runStart) return 0;
  }
  removeVerticesBetween(runStart, runEnd);
  // The merged edge is marked as a gap again and the outline then begins at the run's end, which
  // puts the opening last. With vertices A to E and gaps on B-C and C-D, C is removed, B-D is the
  // opening and the outline reads D, E, A, B.
  runStart->outEdge->edgeFlags |= kEdgeGap;
  (*P)->outline = runEnd;
  (*P)->attrs |= kAttrOpen;
  return 1;
}

}  // namespace

void gradeNewRefPoint(PatRec **src, PatRec **P) {
  VertexRec *ref = (*P)->refPoint;
  if (!ref || !src) return;
  GRuleRec **rule = newGRuleForPat(src);
  if (!rule) return;
  ref->gRule = rule;
  int32_t mode = (*(*gCurPatDoc)->state)->gradeMode;
  // With alternate sets in use, the rule is also stored in the slot of the current grading mode.
  // Both slots then hold the same rule handle, not two copies.
  if ((*P)->upkeep & kUpkeepAltSets) {
    if (mode == 1) ref->gRuleAlt1 = rule;
    else if (mode == 2) ref->gRuleAlt2 = rule;
  }
}

void copyDartOfPoint(VertexRec *src, VertexRec *copy) {
  PatRec **S = src->owner;
  PatRec **P = copy->owner;
  int made = 0;
  for (DartRec *d = S ? (*S)->darts : nullptr; d; d = d->next) {
    if ((d->flags & kDartHidden) || d->tip != src) continue;
    // The dart's other three points are looked up by document position, so they must already be
    // corners or points of P. A dart with one of them missing is skipped.
    VertexRec *m = findVertexNearPt(docPos(d->mid), P);
    VertexRec *a = findVertexNearPt(docPos(d->legStart), P);
    VertexRec *b = findVertexNearPt(docPos(d->legEnd), P);
    if (!m || !a || !b) continue;
    if (addDart(copy, m, a, b, P)) {
      markDartVertices((*P)->darts);
      made = 1;
    }
  }
  // The full vertex copy brought the dart marks along; without a dart in P they would point to
  // nothing, so they are taken off.
  if (!made) copy->flags &= (uint16_t)~kDartMarks;
}

void copyInnerPointsInto(PatRec **P) {
  if (!(*P)->region && !makePatRgn(P)) return;
  for (PatRec **S = (*gCurPatDoc)->firstPat; S; S = (*S)->next) {
    if (S == P || !isPatVisible(S)) continue;
    for (VertexRec *p = firstPatPoint(S); p; p = nextPatPoint(p, S)) {
      // P has a reference point of its own, so those of the source patterns are not copied.
      if (p == (*S)->refPoint) continue;
      DPoint at = docPos(p);
      // A toolbox Point holds the vertical coordinate first, hence y before x. A position of x =
      // 10.6, y = 3.2 becomes v = 3, h = 11.
      Point q = {(short)lround(at.y), (short)lround(at.x)};
      if (!(*P)->region || !PtInRgn(q, (*P)->region)) continue;
      VertexRec *c = addPatPoint(at.x, at.y, P);
      if (!c) return;
      copyVertexFull(p, c);
      // Set after the full copy, which brings the source's own coordinates.
      c->pos = at;
      // All of the dart mark bits must be set, not just one of them.
      if ((p->flags & kDartMarks) == kDartMarks) copyDartOfPoint(p, c);
    }
  }
}

/* The name of pat becomes one that no other pattern of the document has: its own, else with
   " 2", " 3" ... appended. */
static void giveUniqueName(PatRec **pat) {
  const char *name = (*pat)->name;
  if (!name || !findOtherPatByName(name, gCurPatDoc, pat)) return;
  char buffer[kPatNameMax + 1];
  for (int k = 2; k < 1000; k++) {
    // The name is cut to leave room for the space and up to three digits. If every number up to
    // 999 is taken, the name stays as it was.
    snprintf(buffer, sizeof buffer, "%.*s %d", (int)(kPatNameMax - 5), (*pat)->name, k);
    if (!findOtherPatByName(buffer, gCurPatDoc, pat)) {
      setPatName(pat, buffer);
      return;
    }
  }
}

void copyAttachmentsInto(PatRec **P) {
  if (!(*P)->region && !makePatRgn(P)) return;
  PatDoc **doc = gCurPatDoc;
  bool madeCopy = false;
  /* Copies made here go to the head of the list, so the walk never meets them. */
  for (PatRec **S = (*doc)->firstPat; S; S = (*S)->next) {
    if (S == P || !isPatVisible(S)) continue;
    for (AttachLinkRec *l = (*S)->copyLinks; l; l = l->next) {
      PatRec **copy = (PatRec **)l->object;
      if (!copy || !copyLiesInPat(copy, P)) continue;
      if (!dupPatFamily(copy)) return;
      PatRec **dup = (*doc)->firstPat;
      (*dup)->id = (*doc)->nextPatId++;
      (*dup)->attrs &= (uint8_t)~kAttrLinkedCopy;
      (*dup)->parent = nullptr;
      giveUniqueName(dup);
      // If the link cannot be made, the duplicate is deleted again and the walk stops; whatever
      // was attached before that stays with P.
      if (!linkChildPat(dup, P, l->linkFlags, l->linkFlags2)) {
        deletePat(dup, 1);
        return;
      }
      deselectPat(copy, 1);
      madeCopy = true;
    }
    for (AttachLinkRec *l = (*S)->annotLinks; l; l = l->next) {
      AnnotRec *a = (AnnotRec *)l->object;
      if (!a || !annotLiesInPat(a, P) || !cloneAnnot(a)) continue;
      // The clone is picked up as the head of its list, so this must directly follow the cloning.
      // Images below work the same way.
      AnnotRec *dup = (*(*doc)->objLists)->annots;
      dup->id = (*doc)->nextAnnotId++;
      deselectAnnot(dup, 1);
      if (!attachAnnotToPat(dup, P, l->linkFlags)) return;
    }
    for (AttachLinkRec *l = (*S)->imageLinks; l; l = l->next) {
      ImageObjRec *i = (ImageObjRec *)l->object;
      if (!i || !imageLiesInPat(i, P) || !gDuplicateImageObjHook(i)) continue;
      ImageObjRec *dup = (*(*doc)->objLists)->images;
      dup->id = (*doc)->nextImageId++;
      deselectImage(dup, 1);
      if (!attachImageToPat(dup, P, l->linkFlags)) return;
    }
  }
  if (madeCopy) sendPatToBack(P);
}

int isNotchDirOutside(VertexRec *v) {
  if (!v || v->kind != kVertexCurve || !v->dirPoint || !v->owner) return 0;
  PatRec **pat = v->owner;
  if (!isPatVisible(pat) || ((*pat)->attrs & kAttrOpen)) return 0;
  const std::vector<DPoint> poly = outlinePolygon(pat);
  // Fewer than three points enclose no area, so no direction counts as outside.
  if (poly.size() < 3) return 0;
  return ptInPolygonTol(*v->dirPoint, poly.data(), (long)poly.size(), kSamePtSq) == kPolyOutside;
}

int fixStrayNotchDirs(PatRec **pat) {
  int changed = 0;
  for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat)) {
    // Tagged notches were handled above, so this sees just those that pointed inside their source
    // or were never tagged.
    if (v->flags & kVFlagRunMark) {
      v->flags &= (uint16_t)~kVFlagRunMark;
      continue;
    }
    if (!isNotchDirOutside(v)) continue;
    turnNotchDirection(v);
    // Turning the notch round may still leave it outside, for instance in a narrow place, so it is
    // tested a second time.
    if (isNotchDirOutside(v)) setDefaultNotchDir(v, v->inEdge);
    changed = 1;
  }
  return changed;
}

int makePatFromEdgeChain(const double *x, const double *y, const int32_t *kind, int32_t seamSide,
                         int32_t gapFlag, int32_t altGrading) {
  int32_t n = pickedEdgeCount();
  if (n < 3) return 0;
  Handle pts = NewHandle((Size)(n * sizeof(DPoint)));
  if (allocFailed(pts)) return 0;
  for (int32_t i = 0; i < n; i++) ((DPoint *)*pts)[i] = joinPoint(i, x, y, kind);
  int ok = makePatFromPoints(gCurPatDoc, n, pts, 0);
  DisposeHandle(pts);
  if (!ok) return 0;
  PatRec **P = (*gCurPatDoc)->firstPat;
  deselectPat(P, 1);
  // This flag has to be set before gradeNewRefPoint, which reads it to decide whether to fill an
  // alternate slot.
  if (altGrading) (*P)->upkeep |= kUpkeepAltSets;
  gradeNewRefPoint(pickedEdge(0)->owner, P);
  if (seamSide == 1) (*P)->seamMode |= kSeamExchanged;
  else if (seamSide == 2) (*P)->seamMode &= (uint8_t)~kSeamExchanged;

  // Vertex i of the fresh outline belongs to picked edge i. The loops here rely on that pairing,
  // so they run before assureCcwise and before any vertex is removed.
  VertexRec *v = (*P)->outline;
  for (int32_t i = 0; i < n; i++, v = v->next) fillCorner(v, i, n, kind);
  v = (*P)->outline;
  for (int32_t i = 0; i < n; i++, v = v->next) {
    if (!fillEdge(v->outEdge, i)) {
      dropNewPat(P);
      return 0;
    }
    // Gap and split-line flags that came with the source edge do not apply to the new outline; a
    // gap is set again just where the pick marked one.
    v->outEdge->edgeFlags &= (uint8_t)~kEdgeGap;
    v->outEdge->flags &= (uint16_t)~kEFlagSplitLine;
    if (gapFlag && pickedEdgeMark(i)) v->outEdge->edgeFlags |= kEdgeGap;
  }
  v = (*P)->outline;
  for (int32_t i = 0; i < n; i++, v = v->next)
    if (!trimToVertices(v->outEdge)) {
      dropNewPat(P);
      return 0;
    }
  if (!gapFlag) {
    assureCcwise(P);
    updatePatAfterEdit(P);
    if ((*(*gCurPatDoc)->state)->tool == kToolChainWithInner) {
      copyInnerPointsInto(P);
      copyAttachmentsInto(P);
    }
    // Uses up the tags set in fillCorner, so it has to come after the corners are filled.
    fixStrayNotchDirs(P);
    if (patHasSeamWidth(P)) {
      (*P)->upkeep |= kUpkeepHasSeam;
      for (VertexRec *w = (*P)->outline; w; w = nextVertex(w, P))
        if (w->outEdge && w->outEdge->ringSeamWidth < 0) (*P)->upkeep |= kUpkeepNegSeam;
      applyPatSeam(P, 0);
    }
  } else {
    assureCcwise(P);
    // The opening is made after the direction is settled, because the run is found and the new
    // head chosen by following the outline forwards.
    if (!makeGapOpening(P)) {
      /* Every edge a gap: no outline is left to keep. */
      dropNewPat(P);
      return 0;
    }
    updatePatAfterEdit(P);
  }
  selectPat(P, 1);
  invalSelSummary();
  return 1;
}
