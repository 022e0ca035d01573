/*
 * ringutil.cpp: positions, measures, containment, start vertex and lookup on a pattern's rings
 * (see ringutil.h).
 *
 * Every ring walk stops when it comes back to its first node or meets a broken link, so a node
 * of another ring gives "absent" after one turn instead of a walk for ever. Containment tests
 * use the target pattern's screen region, which is built without the pending translation, so
 * each tested point is moved by the difference of the two translations.
 */
#include "patmodel/ringutil.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/ringedit.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/dims.h"
#include "patmodel/gradedbound.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "geometry/pickradius.h"

/* ---------------------------------------------------------------- positions */

long getNodeIndex(const VertexRec *v, const VertexRec *first) {
  if (!first || !v) return -1;
  long i = 0;
  const VertexRec *p = first;
  do {
    if (p == v) return i;
    i++;
    p = p->next;
  } while (p && p != first);
  return -1;
}

static PatRec **ownerOr(const VertexRec *v, PatRec **pat) {
  return pat != nullptr ? pat : (v != nullptr ? v->owner : nullptr);
}

long getVertexIndex(const VertexRec *v, PatRec **pat) {
  PatRec **p = ownerOr(v, pat);
  return p ? getNodeIndex(v, (*p)->outline) : -1;
}

long getPointIndex(const VertexRec *v, PatRec **pat) {
  PatRec **p = ownerOr(v, pat);
  return p ? getNodeIndex(v, (*p)->innerPoints) : -1;
}

long getNodeIndexInRing(const VertexRec *v, int ring) {
  PatRec **p = ownerOr(v, nullptr);
  if (p == nullptr) return -1;
  switch (ring) {
    case kRingOutline:
      return getNodeIndex(v, (*p)->outline);
    case kRingInnerPoints:
      return getNodeIndex(v, (*p)->innerPoints);
    default:
      return getNodeIndex(v, (*p)->cutLine);
  }
}

VertexRec *getNthNode(VertexRec *first, long n) {
  if (n < 0) return nullptr;
  VertexRec *p = first;
  for (long i = 0; p && i < n; i++) p = p->next;
  return p;
}

VertexRec *findNodeNearPt(DPoint p, VertexRec *first, double tolSq) {
  if (first == nullptr) return nullptr;
  VertexRec *v = first;
  do {
    if (isNearDPt(p, v->pos, tolSq)) return v;
    v = v->next;
  } while (v != nullptr && v != first);
  return nullptr;
}

int isNodeInRing(const VertexRec *v, const VertexRec *first) { return getNodeIndex(v, first) >= 0; }

/* The rings are searched by address before the vertex is read: a measurement can still hold a
   vertex that an edit has freed, and purging such measurements must not touch it. */
int isVertexOnPat(const VertexRec *v, PatRec **pat) {
  if (v == nullptr || pat == nullptr) return 0;
  if (getNodeIndex(v, (*pat)->innerPoints) >= 0) return v->kind == kVertexInner;
  if (getNodeIndex(v, (*pat)->outline) >= 0) return v->kind != kVertexInner;
  return 0;
}

int isNodeInSpan(const VertexRec *v, const VertexRec *first, const VertexRec *last) {
  if (v == nullptr) return 0;
  if (v == first || v == last) return 1;
  if (first == nullptr || last == first || first->next == last) return 0;
  for (const VertexRec *p = first->next; p != nullptr && p != last && p != first; p = p->next)
    if (p == v) return 1;
  return 0;
}

int isVertexBefore(const VertexRec *a, const VertexRec *b) {
  if (a == nullptr || b == nullptr) return 0;
  PatRec **pat = a->owner;
  if (pat == nullptr) return 0;
  bool open = ((*pat)->attrs & kAttrOpen) != 0;
  if (!open && (patSplitRing(pat) == nullptr || !(a->flags & kVFlagSplitLine) ||
                !(b->flags & kVFlagSplitLine)))
    return 0;
  if (b->owner != pat) return 0;
  if (a == b) return 1;
  const VertexRec *start = open ? (*pat)->outline : patSplitRing(pat);
  if (start == nullptr) return 0;
  const VertexRec *last = start->prev;  /* its outgoing edge closes the line's ring */
  for (const VertexRec *p = a; p != nullptr; p = p->next) {
    if (p == last) return p == a ? 1 : p != b;
    if (p != a && p == b) return 0;
    if (p->next == a) break;  /* a is not on the path: round once and stop */
  }
  return 1;
}

/* ---------------------------------------------------------------- measures */

double ringDoubleAreaErr(const VertexRec *first, double *rounding) {
  *rounding = 0;
  if (first == nullptr) return 0;
  DPoint p0 = first->pos;
  double a = 0, px = 0, py = 0, size = 0;
  long terms = 0;
  auto add = [&](DPoint q) {
    double qx = q.x - p0.x, qy = q.y - p0.y;
    a += (py + qy) * (px - qx);
    size += (fabs(py) + fabs(qy)) * (fabs(px) + fabs(qx));
    terms++;
    px = qx;
    py = qy;
  };
  const VertexRec *v = first;
  do {
    const EdgeRec *e = v->outEdge;
    if (e == nullptr) break;
    if (e->curveType == kCurveSpline && e->spline != nullptr && e->spline->pts != nullptr) {
      const DPoint *pts = (const DPoint *)*e->spline->pts;
      long n = splinePtCount(e->spline);
      for (long k = 0; k < n; k++) add(pts[k]);
    } else if (e->end != nullptr) {
      add(e->end->pos);
    }
    v = e->end;
  } while (v != nullptr && v != first);
  /* The coordinates are rounded once taken from the first point, so a sum or difference of
     two is off by the epsilon of their sizes, not of the result; each addition is off by the
     epsilon of its partial sum. The sum of those sizes over the terms bounds both. */
  *rounding = (double)(terms + 4) * DBL_EPSILON * size;
  return a;
}

double ringDoubleArea(const VertexRec *first) {
  double rounding;
  return ringDoubleAreaErr(first, &rounding);
}

static const double kSqCmPerSqUnit = 1.0 / (2.0 * gPickRadius * gPickRadius);

double calcPatArea(PatRec **pat) {
  const VertexRec *first = pat ? (*pat)->outline : nullptr;
  return first ? ringDoubleArea(first) * kSqCmPerSqUnit : 0.0;
}

void calcPatArea(PatRec **pat, double *area, double *perimeter, long *edgeCount) {
  *area = 0;
  *perimeter = 0;
  *edgeCount = 0;
  const VertexRec *first = pat ? (*pat)->outline : nullptr;
  if (first == nullptr) return;
  *area = ringDoubleArea(first) * kSqCmPerSqUnit;
  const VertexRec *v = first;
  do {
    if (v->outEdge == nullptr) break;
    *perimeter += edgeLength(v->outEdge);
    (*edgeCount)++;
    v = v->next;
  } while (v != nullptr && v != first);
}

int getPatCenter(PatRec **pat, DPoint *centre) {
  if (pat == nullptr || (*pat)->region == nullptr) return 0;
  Rect r;
  GetRegionBounds((*pat)->region, &r);
  *centre = makeDPt((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  return 1;
}

int patExtent(PatRec **pat, double *minX, double *minY, double *maxX, double *maxY) {
  const VertexRec *first = pat ? (*pat)->outline : nullptr;
  if (first == nullptr) return 0;
  DPoint off = (*pat)->pendingOffset;
  *minX = *maxX = first->pos.x + off.x;
  *minY = *maxY = first->pos.y + off.y;
  for (const VertexRec *v = first->next; v != nullptr && v != first; v = v->next) {
    double x = v->pos.x + off.x, y = v->pos.y + off.y;
    if (x < *minX) *minX = x;
    if (x > *maxX) *maxX = x;
    if (y < *minY) *minY = y;
    if (y > *maxY) *maxY = y;
  }
  return 1;
}

int docExtent(PatDoc **doc, double *minX, double *minY, double *maxX, double *maxY) {
  if (doc == nullptr) return 0;
  int any = 0;
  for (PatRec **pat = (*doc)->firstPat; pat != nullptr; pat = (*pat)->next) {
    double x0, y0, x1, y1;
    if (!patExtent(pat, &x0, &y0, &x1, &y1)) continue;
    if (!any || x0 < *minX) *minX = x0;
    if (!any || y0 < *minY) *minY = y0;
    if (!any || x1 > *maxX) *maxX = x1;
    if (!any || y1 > *maxY) *maxY = y1;
    any = 1;
  }
  return any;
}

int patSize(PatRec **pat, double *width, double *height, DPoint *centre) {
  double x0, y0, x1, y1;
  if (!patExtent(pat, &x0, &y0, &x1, &y1)) return 0;
  *width = x1 - x0;
  *height = y1 - y0;
  *centre = makeDPt((x0 + x1) / 2, (y0 + y1) / 2);
  return 1;
}

int patSizeScaled(PatRec **pat, double *width, double *height, DPoint *centre) {
  if (!patSize(pat, width, height, centre)) return 0;
  *width /= gPickRadius;
  *height /= gPickRadius;
  return 1;
}

/* ---------------------------------------------------------------- containment */

/* Is the point of pattern `from` (nil: a point without translation) in target's region? */
static bool ptInPatRgn(DPoint p, PatRec **from, PatRec **target) {
  DPoint q = p;
  if (from != nullptr) {
    q.x += (*from)->pendingOffset.x;
    q.y += (*from)->pendingOffset.y;
  }
  q.x -= (*target)->pendingOffset.x;
  q.y -= (*target)->pendingOffset.y;
  Point pt;
  dPtToPt(q, &pt);
  return PtInRgn(pt, (*target)->region);
}

/* Counts a's outline vertices in b's region, stopping early once the answer is known. */
static int vertsInPat(PatRec **a, PatRec **b, bool all) {
  if (a == nullptr || b == nullptr || (*b)->region == nullptr) return 0;
  const VertexRec *first = (*a)->outline;
  if (first == nullptr) return 0;
  const VertexRec *v = first;
  do {
    bool in = ptInPatRgn(v->pos, a, b);
    if (all && !in) return 0;
    if (!all && in) return 1;
    v = v->next;
  } while (v != nullptr && v != first);
  return all ? 1 : 0;
}

int patTouchesPat(PatRec **a, PatRec **b) { return vertsInPat(a, b, false); }
int isPatInsidePat(PatRec **a, PatRec **b) { return vertsInPat(a, b, true); }


/* The rectangle an annotation shows: its rotated bounds when rotated. */
static const Rect &annotRect(const AnnotRec *annot) {
  return (annot->flags & kAnnotRotated) ? annot->rotRect : annot->textRect;
}

int annotTouchesPat(const AnnotRec *annot, PatRec **pat) {
  if (annot == nullptr || pat == nullptr || (*pat)->region == nullptr) return 0;
  const Rect &r = annotRect(annot);
  const DPoint corners[4] = {makeDPt(r.left, r.top), makeDPt(r.right, r.top),
                             makeDPt(r.right, r.bottom), makeDPt(r.left, r.bottom)};
  for (const DPoint &c : corners)
    if (ptInPatRgn(c, nullptr, pat)) return 1;
  return 0;
}

int imageTouchesPat(const ImageObjRec *image, PatRec **pat) {
  if (image == nullptr || pat == nullptr || (*pat)->region == nullptr) return 0;
  DPoint corners[4];
  imageObjCorners(image, corners);
  for (const DPoint &c : corners)
    if (ptInPatRgn(c, nullptr, pat)) return 1;
  return 0;
}

int annotCentreInPat(const AnnotRec *annot, PatRec **pat) {
  if (annot == nullptr || pat == nullptr || (*pat)->region == nullptr) return 0;
  const Rect &r = annotRect(annot);
  return ptInPatRgn(makeDPt(((double)r.left + r.right) / 2.0, ((double)r.top + r.bottom) / 2.0),
                    nullptr, pat) ? 1 : 0;
}

/* ---------------------------------------------------------------- start vertex */

static bool canStartAt(const VertexRec *v) {
  PatRec **pat = v->owner;
  return pat != nullptr && v != (*pat)->outline && !(v->flags & kVFlagSplitLine) &&
         !((*pat)->attrs & kAttrOpen);
}

int markSecondPoint(VertexRec *v) {
  if (v == nullptr || !canStartAt(v)) return 0;
  clearSecondPoints(v->owner);
  v->flags2 |= kVFlag2StartMark;
  return 1;
}

int setOutlineStart(VertexRec *v) {
  if (v == nullptr || !canStartAt(v) || (v->flags2 & kVFlag2StartMark)) return 0;
  PatRec **pat = v->owner;
  (*pat)->outline = v;
  if ((*pat)->gradedBounds != nullptr) {
    (*pat)->status |= kStatusSeamStale;
    clearGradedBounds(pat);
    buildGradedBounds(pat);
  }
  return 1;
}

static void clearRingStartMarks(VertexRec *first) {
  if (first == nullptr) return;
  VertexRec *v = first;
  do {
    v->flags2 &= (uint16_t)~kVFlag2StartMark;
    v = v->next;
  } while (v != nullptr && v != first);
}

int clearSecondPoints(PatRec **pat) {
  if (pat == nullptr) return 0;
  int found = 0;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    if (v->flags2 & kVFlag2StartMark) {
      v->flags2 &= (uint16_t)~kVFlag2StartMark;
      found = 1;
      break;
    }
  clearRingStartMarks((*pat)->cutLine);
  clearRingStartMarks((*pat)->innerPoints);
  return found;
}

int hasSecondPoint(PatRec **pat) {
  if (pat == nullptr) return 0;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    if (v->flags2 & kVFlag2StartMark) return 1;
  return 0;
}

/* ---------------------------------------------------------------- resolution, position, name */


/* Context of the walks over a pattern and its copies, which call back with the pattern only.
   Everything runs on the event loop's thread. */
static int32_t sSplineRes;       /* the resolution being set */
static int sSplineResFailed;     /* some spline edge's resolution could not be set */

/* Every spline edge of the outline, going on after a failure so that as many as possible get
   the new resolution. */
static int setOutlineSplineRes(PatRec **pat) {
  VertexRec *first = (*pat)->outline;
  if (first == nullptr) return 1;
  VertexRec *v = first;
  do {
    EdgeRec *e = v->outEdge;
    if (e != nullptr && e->curveType == kCurveSpline && e->spline != nullptr &&
        !setSplineRes(e->spline, sSplineRes))
      sSplineResFailed = 1;
    v = v->next;
  } while (v != nullptr && v != first);
  return 1;
}

int setPatSplineRes(PatRec **pat, int32_t res) {
  if (pat == nullptr) return 0;
  sSplineRes = res;
  sSplineResFailed = 0;
  forPatAndCopiesNoResult(pat, setOutlineSplineRes, nullptr);
  return !sSplineResFailed;
}

static const unsigned char kNotCleaned[] =
    "\x3e" "cleanPatRings: patterns with darts or a split line not cleaned";

/* Darts and split lines hold outline vertices and edges that the clean-up may free; until they
   can be re-pointed such a pattern is left as it is. Measurements purge themselves, and graded
   outlines, which follow the outline vertex for vertex, go when it lost vertices (they are
   built again when next needed). */
static int cleanOutline(PatRec **pat) {
  if ((*pat)->outline == nullptr) return 1;
  if ((*pat)->darts != nullptr || (*pat)->split != nullptr) {
    internalMessage(kNotCleaned);
    return 1;
  }
  long before = countVertices((*pat)->outline);
  (*pat)->outline = removeCoincidentVertices((*pat)->outline);
  if (countVertices((*pat)->outline) == before) return 1;
  purgePatDims(pat);
  if ((*pat)->gradedBounds != nullptr) clearGradedBounds(pat);
  return 1;
}

int cleanPatRings(PatRec **pat) {
  if (pat != nullptr) forPatAndCopiesNoResult(pat, cleanOutline, nullptr);
  return 1;
}

/* The copies are cleaned with their parents, so they are not visited on their own. */
int cleanDocOutlines(void) {
  if (gCurPatDoc == nullptr) return 1;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next)
    if (!((*p)->attrs & kAttrLinkedCopy)) cleanPatRings(p);
  return 1;
}

int alignPatCentres(PatRec **a, PatRec **b) {
  if (a == nullptr || b == nullptr) return 0;
  DPoint ca, cb;
  if (!getPatCenter(a, &ca) || !getPatCenter(b, &cb)) return 0;
  DPoint offA = (*a)->pendingOffset, offB = (*b)->pendingOffset;
  double dx = cb.x + offB.x - ca.x, dy = cb.y + offB.y - ca.y;
  /* The copies move by the change of a's translation, taken before the setter may apply it. */
  setPatOffset(a, dx, dy);
  moveCopiesWithPat(a, dx - offA.x, dy - offA.y);
  return 1;
}

PatRec **findPatWithSameName(PatRec **pat, PatRec **first, int withCopies) {
  if (pat == nullptr || (*pat)->name == nullptr) return nullptr;
  for (PatRec **p = first; p != nullptr; p = (*p)->next) {
    if (!withCopies && ((*p)->attrs & kAttrLinkedCopy)) continue;
    if ((*p)->name != nullptr && strcmp((*p)->name, (*pat)->name) == 0) return p;
  }
  return nullptr;
}
