/*
 * plotcleanup.cpp: the steps that rebuild a plot's structure in the current document (see
 * plotcleanup.h).
 */
#include "exchange/hpgl/plotcleanup.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "exchange/hpgl/plotrec.h"
#include "exchange/hpgl/ringlist.h"
#include "geometry/dirpoint.h"
#include "geometry/dpoint.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/ringedit.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/splineruns.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"

namespace {

/* Squared distance within which the pen came back to where it left. */
constexpr double kSpikeBackSq = 0.25;
/* A mark's longest stroke, and how much the two legs of a V may differ. */
constexpr double kMarkMaxLen = 2.0;
constexpr double kVLegsDiffer = 0.01;
/* The edge search of the marks: 6 pixels at the zoom 9. */
constexpr double kMarkReach = 6.0 / 9.0;
/* End stubs: shorter than this, at an angle whose cosine lies strictly inside +-kStubCos, the
   direction taken 5 model units along the next edge. */
constexpr double kStubMaxLen = 1.01;
constexpr double kStubCos = 0.87;
constexpr double kStubTangent = 5.0;
/* A frame covers at least this share of the drawing both ways. */
constexpr double kFrameShare = 0.99;
/* Vertices straighter than this (cosine of the angle) become curve points. */
constexpr double kFlatCos = -0.99;

enum { kLevelNone = 0, kLevelInside = 1, kLevelLinked = 2 };
enum { kMarkNone = 0, kMarkSlit = 1, kMarkV = 2 };

std::vector<PatRec **> docPats(void) {
  std::vector<PatRec **> v;
  if (gCurPatDoc)
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) v.push_back(p);
  return v;
}

DPoint plus(DPoint a, DPoint d) { return makeDPt(a.x + d.x, a.y + d.y); }

/* The box around a pattern's outline vertices with its pending translation: false when it has
   none. */
bool patVertexExtents(PatRec **pat, double *x0, double *y0, double *x1, double *y1) {
  bool any = false;
  const DPoint o = (*pat)->pendingOffset;
  VertexRec *first = (*pat)->outline, *v = first;
  if (!first) return false;
  do {
    const DPoint p = plus(v->pos, o);
    if (!any) *x0 = *x1 = p.x, *y0 = *y1 = p.y;
    *x0 = fmin(*x0, p.x), *x1 = fmax(*x1, p.x), *y0 = fmin(*y0, p.y), *y1 = fmax(*y1, p.y);
    any = true;
    v = v->next;
  } while (v && v != first);
  return any;
}

/* The document's patterns in list order with their vertex boxes, and a grid over the drawing
   that answers which patterns' boxes may hold a point. The searches of the marks and of the
   inner patterns ask it instead of trying every pattern for every candidate, which made a plot
   of many strokes quadratic. A region test may accept a point a little outside the vertices
   (whole model units, spline bulges), so every box is grown by kBoxMargin. */
class PatIndex {
 public:
  struct Entry {
    PatRec **pat;
    bool any;
    double x0, y0, x1, y1;
    bool covers(DPoint p) const {
      return any && p.x >= x0 - kBoxMargin && p.x <= x1 + kBoxMargin && p.y >= y0 - kBoxMargin &&
             p.y <= y1 + kBoxMargin;
    }
    /* Every point of o's box lies in this box. */
    bool holdsBox(const Entry &o) const {
      return any && o.any && o.x0 >= x0 - kBoxMargin && o.x1 <= x1 + kBoxMargin && o.y0 >= y0 - kBoxMargin &&
             o.y1 <= y1 + kBoxMargin;
    }
  };

  PatIndex() {
    for (PatRec **p : docPats()) {
      Entry e{p, false, 0, 0, 0, 0};
      e.any = patVertexExtents(p, &e.x0, &e.y0, &e.x1, &e.y1);
      if (e.any) {
        if (!any_) bx0_ = e.x0, by0_ = e.y0, bx1_ = e.x1, by1_ = e.y1;
        bx0_ = fmin(bx0_, e.x0), by0_ = fmin(by0_, e.y0), bx1_ = fmax(bx1_, e.x1), by1_ = fmax(by1_, e.y1);
        any_ = true;
      }
      entries_.push_back(e);
    }
    /* About one cell per pattern; a box over more than kMaxCells cells goes to the list every
       query takes (a frame, a long rule line). */
    const double n = (double)entries_.size();
    side_ = n > 1 ? (int32_t)fmin(1024.0, ceil(sqrt(n))) : 1;
    cw_ = any_ ? fmax((bx1_ - bx0_ + 2 * kBoxMargin) / side_, 1e-6) : 1;
    ch_ = any_ ? fmax((by1_ - by0_ + 2 * kBoxMargin) / side_, 1e-6) : 1;
    cells_.assign((size_t)side_ * (size_t)side_, {});
    for (int32_t i = 0; i < (int32_t)entries_.size(); i++) {
      const Entry &e = entries_[(size_t)i];
      if (!e.any) continue;
      const int32_t cx0 = cellX(e.x0 - kBoxMargin), cx1 = cellX(e.x1 + kBoxMargin);
      const int32_t cy0 = cellY(e.y0 - kBoxMargin), cy1 = cellY(e.y1 + kBoxMargin);
      if ((int64_t)(cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMaxCells) {
        wide_.push_back(i);
        continue;
      }
      for (int32_t cy = cy0; cy <= cy1; cy++)
        for (int32_t cx = cx0; cx <= cx1; cx++) cells_[(size_t)cy * (size_t)side_ + (size_t)cx].push_back(i);
    }
  }

  const std::vector<Entry> &entries() const { return entries_; }

  /* The indices, in list order, of the patterns whose grown box holds p. */
  void near(DPoint p, std::vector<int32_t> *out) const {
    out->clear();
    if (!any_) return;
    const std::vector<int32_t> *cell = nullptr;
    if (p.x >= bx0_ - kBoxMargin && p.x <= bx1_ + kBoxMargin && p.y >= by0_ - kBoxMargin && p.y <= by1_ + kBoxMargin)
      cell = &cells_[(size_t)cellY(p.y) * (size_t)side_ + (size_t)cellX(p.x)];
    size_t a = 0, b = 0;
    const size_t na = cell ? cell->size() : 0, nb = wide_.size();
    while (a < na || b < nb) {
      int32_t i;
      if (b >= nb || (a < na && (*cell)[a] < wide_[b])) i = (*cell)[a++];
      else i = wide_[b++];
      if (entries_[(size_t)i].covers(p)) out->push_back(i);
    }
  }

 private:
  static constexpr double kBoxMargin = 1.0;
  static constexpr int64_t kMaxCells = 64;
  int32_t cellX(double x) const {
    const double c = floor((x - (bx0_ - kBoxMargin)) / cw_);
    return (int32_t)fmax(0.0, fmin((double)(side_ - 1), c));
  }
  int32_t cellY(double y) const {
    const double c = floor((y - (by0_ - kBoxMargin)) / ch_);
    return (int32_t)fmax(0.0, fmin((double)(side_ - 1), c));
  }
  std::vector<Entry> entries_;
  std::vector<std::vector<int32_t>> cells_;
  std::vector<int32_t> wide_;
  bool any_ = false;
  double bx0_ = 0, by0_ = 0, bx1_ = 0, by1_ = 0, cw_ = 1, ch_ = 1;
  int32_t side_ = 1;
};

bool isGap(const EdgeRec *e) { return e && (e->edgeFlags & kEdgeGap); }
bool isStraight(const EdgeRec *e) { return e && e->curveType == kCurveLine; }
bool isOpen(PatRec **p) { return ((*p)->attrs & kAttrOpen) != 0; }
bool isSel(const VertexRec *v) { return (v->flags & kVFlagSel1) != 0; }
double dist(DPoint a, DPoint b) { return hypot(a.x - b.x, a.y - b.y); }
DPoint minus(DPoint a, DPoint d) { return makeDPt(a.x - d.x, a.y - d.y); }

/* The scratch words of the information block: the frame flag, the inner level and the mark. */
bool isFrame(PatRec **p) { return getPatFrameFlag(p) != 0; }
int32_t levelOf(PatRec **p) { return (*p)->importInfo ? (*p)->importInfo->containment : 0; }
int32_t markOf(PatRec **p) { return (*p)->importInfo ? (*p)->importInfo->values[0] : 0; }
void setPatMarkKind(PatRec **p, int32_t kind) {
  if (!(*p)->importInfo && !newPatInfoBlock(p)) return;
  (*p)->importInfo->values[0] = kind;
}

/* v becomes a notch pointing at the point (the pattern's own coordinates). */
void makeNotchAt(VertexRec *v, DPoint point) {
  makeNotchVertex(v, 0);
  if (!v->dirPoint) return;
  *v->dirPoint = point;
  v->dirMode = 1;
}

/* An outline edge of the pattern within reach of p (document coordinates), nil when none. */
EdgeRec *edgeNearPtInPat(PatRec **pat, DPoint p) {
  const DPoint local = minus(p, (*pat)->pendingOffset);
  for (VertexRec *v : ringVertices((*pat)->outline))
    if (v->outEdge && !isGap(v->outEdge) && isPtNearEdge(local, v->outEdge, kMarkReach * kMarkReach))
      return v->outEdge;
  return nullptr;
}

bool holds(PatRec **pat, DPoint p) {
  return !isOpen(pat) && isPatVisible(pat) && hitTestPat(p.x, p.y, pat);
}

/* ---- Spikes ---- */

/* The vertices the pen went out to and came back from. */
std::vector<VertexRec *> markSpikes(PatRec **pat) {
  std::vector<VertexRec *> marked;
  const std::vector<VertexRec *> ring = ringVertices((*pat)->outline);
  if (ring.size() < 3) return marked;
  for (VertexRec *v : ring)
    if (!isGap(v->inEdge) && !isGap(v->outEdge) && isNearDPt(v->prev->pos, v->next->pos, kSpikeBackSq))
      marked.push_back(v);
  return marked;
}

void spikesToNotches(PatRec **pat, const std::vector<VertexRec *> &marked) {
  VertexRec *last = (*pat)->outline ? (*pat)->outline->prev : nullptr;
  for (VertexRec *v : marked) {
    if (isSel(v) || isSel(v->prev)) continue;
    VertexRec *a = v->prev, *b = v->next;
    if (isOpen(pat) && b == last) std::swap(a, b);
    makeNotchAt(a, v->pos);
    v->flags |= kVFlagSel1;
    b->flags |= kVFlagSel1;
  }
}

/* ---- Marks ---- */

int32_t classifyMarkPat(PatRec **pat) {
  if (!isOpen(pat)) return kMarkNone;
  const std::vector<VertexRec *> ring = ringVertices((*pat)->outline);
  if (ring.size() == 2 && isStraight(ring[0]->outEdge) && dist(ring[0]->pos, ring[1]->pos) <= kMarkMaxLen)
    return kMarkSlit;
  if (ring.size() == 3 && isStraight(ring[0]->outEdge) && isStraight(ring[1]->outEdge)) {
    const double a = dist(ring[0]->pos, ring[1]->pos), b = dist(ring[1]->pos, ring[2]->pos);
    if (fabs(a - b) <= kVLegsDiffer && a <= kMarkMaxLen) return kMarkV;
  }
  return kMarkNone;
}

struct NotchPlace {
  PatRec **target = nullptr;
  EdgeRec *edge = nullptr;
  DPoint point{0, 0}, dir{0, 0};  /* the target's own coordinates */
};

/* The first visible piece holding inside with an edge within reach of on. */
bool findEdgeNearPtInPat(const PatIndex &index, DPoint on, DPoint inside, NotchPlace *place) {
  std::vector<int32_t> near;
  index.near(inside, &near);
  for (int32_t i : near) {
    PatRec **q = index.entries()[(size_t)i].pat;
    if (!holds(q, inside)) continue;
    if (EdgeRec *e = edgeNearPtInPat(q, on)) {
      place->target = q;
      place->edge = e;
      place->point = minus(on, (*q)->pendingOffset);
      place->dir = minus(inside, (*q)->pendingOffset);
      return true;
    }
  }
  return false;
}

bool placeSlitNotch(const PatIndex &index, PatRec **mark, NotchPlace *place) {
  const std::vector<VertexRec *> ring = ringVertices((*mark)->outline);
  const DPoint a = plus(ring[0]->pos, (*mark)->pendingOffset), b = plus(ring[1]->pos, (*mark)->pendingOffset);
  return findEdgeNearPtInPat(index, a, b, place) || findEdgeNearPtInPat(index, b, a, place);
}

bool placeVNotch(const PatIndex &index, PatRec **mark, NotchPlace *place) {
  const std::vector<VertexRec *> ring = ringVertices((*mark)->outline);
  const DPoint o = (*mark)->pendingOffset;
  const DPoint a = plus(ring[0]->pos, o), b = plus(ring[1]->pos, o), c = plus(ring[2]->pos, o);
  const DPoint m = makeDPt((a.x + c.x) / 2, (a.y + c.y) / 2);
  std::vector<int32_t> near;
  index.near(b, &near);
  for (int32_t i : near) {
    PatRec **q = index.entries()[(size_t)i].pat;
    if (!holds(q, b) || !edgeNearPtInPat(q, a) || !edgeNearPtInPat(q, c)) continue;
    if (EdgeRec *e = edgeNearPtInPat(q, m)) {
      place->target = q;
      place->edge = e;
      place->point = minus(m, (*q)->pendingOffset);
      place->dir = minus(b, (*q)->pendingOffset);
      return true;
    }
  }
  return false;
}

bool attachMarkAsNotch(const PatIndex &index, PatRec **mark, int32_t kind) {
  NotchPlace place;
  if (!(kind == kMarkSlit ? placeSlitNotch(index, mark, &place) : placeVNotch(index, mark, &place))) return false;
  VertexRec *v = addVertexOnEdge(place.point, place.edge, kVertexCurve, kSpikeBackSq, 1);
  if (!v) return false;
  v->flags &= (uint16_t)~kVFlagSel1;
  if (!v->dirPoint) makeNotchVertex(v, 0);
  if (v->dirPoint) {
    *v->dirPoint = place.dir;
    v->dirMode = 1;
  }
  updatePatAfterEdit(place.target);
  return true;
}

/* ---- End stubs ---- */

/* The point d model units from v along the direction to w. */
DPoint along(DPoint v, DPoint w, double d) {
  const double len = dist(v, w);
  if (len <= 0) return v;
  return makeDPt(v.x + (w.x - v.x) * d / len, v.y + (w.y - v.y) * d / len);
}

/* The point d model units from one end of the edge along the edge's direction there: for a
   curve the direction of its first (or last) drawn step, for a line the line's. */
DPoint edgeEndTangentPt(const EdgeRec *e, int atStart, double d) {
  const DPoint from = atStart ? e->start->pos : e->end->pos;
  DPoint toward = atStart ? e->end->pos : e->start->pos;
  if (e->curveType == kCurveSpline && e->spline && e->spline->pts) {
    const long n = splinePtCount(e->spline);
    const DPoint *pts = (const DPoint *)*e->spline->pts;
    if (n >= 2) toward = atStart ? pts[1] : pts[n - 2];
  }
  return along(from, toward, d);
}

bool isStubAngle(DPoint at, DPoint stubEnd, DPoint onward) {
  int side = 0;
  const double c = cosAngleAtPts(at, stubEnd, onward, &side);
  return c > -kStubCos && c < kStubCos;
}

void convertEndStubsToNotches(PatRec **pat) {
  if (!isOpen(pat) || ringVertices((*pat)->outline).size() < 3) return;
  VertexRec *f = (*pat)->outline;
  if (isStraight(f->outEdge) && dist(f->pos, f->next->pos) < kStubMaxLen) {
    VertexRec *s = f->next;
    if (isStubAngle(s->pos, f->pos, edgeEndTangentPt(s->outEdge, 1, kStubTangent))) {
      const DPoint tip = f->pos;
      (*pat)->outline = s;
      if (deleteVertex(f)) {
        makeNotchAt(s, tip);
        if (s->inEdge) s->inEdge->edgeFlags |= kEdgeGap;
      } else {
        (*pat)->outline = f;
      }
    }
  }
  if (ringVertices((*pat)->outline).size() < 3) return;
  VertexRec *l = (*pat)->outline->prev;
  if (isStraight(l->inEdge) && dist(l->pos, l->prev->pos) < kStubMaxLen) {
    VertexRec *k = l->prev;
    if (isStubAngle(k->pos, l->pos, edgeEndTangentPt(k->inEdge, 0, kStubTangent))) {
      const DPoint tip = l->pos;
      if (deleteVertex(l)) {
        makeNotchAt(k, tip);
        if (k->outEdge) k->outEdge->edgeFlags |= kEdgeGap;
      }
    }
  }
  updatePatAfterEdit(pat);
}

/* ---- Frames ---- */

/* The box around every outline vertex of the document: false when there is none. */
bool docPatExtents(const std::vector<PatRec **> &pats, double *x0, double *y0, double *x1, double *y1) {
  bool any = false;
  for (PatRec **p : pats) {
    double a, b, c, d;
    if (!patVertexExtents(p, &a, &b, &c, &d)) continue;
    if (!any) *x0 = a, *y0 = b, *x1 = c, *y1 = d;
    *x0 = fmin(*x0, a), *y0 = fmin(*y0, b), *x1 = fmax(*x1, c), *y1 = fmax(*y1, d);
    any = true;
  }
  return any;
}

/* ---- Curves ---- */

/* The largest distance from a point of a to the polyline b, squared, for two polylines that run
   along the same curve in the same direction: each point of a is measured against the stretch
   of b around where the point before it was nearest, which keeps the walk linear. */
double farthestSq(const DPoint *a, long na, const DPoint *b, long nb) {
  if (nb == 1) {
    double worst = 0;
    for (long i = 0; i < na; i++) worst = fmax(worst, distSqDPt(a[i], b[0]));
    return worst;
  }
  const long reach = 2 + 2 * (nb / (na > 0 ? na : 1));
  double worst = 0;
  long at = 0;
  for (long i = 0; i < na; i++) {
    double best = INFINITY;
    long bestAt = at;
    const long from = at > 2 ? at - 2 : 0, to = at + reach < nb - 1 ? at + reach : nb - 1;
    for (long j = from; j < to; j++) {
      const double d = distSqPtToSegment(a[i], b[j], b[j + 1]);
      if (d < best) best = d, bestAt = j;
    }
    at = bestAt;
    worst = fmax(worst, best);
  }
  return worst;
}

/* The spline's drawn polyline strays from the polyline of its nodes (the strokes it was made
   from) by more than the clean-up's tolerance, either way. */
bool curveLeavesNodes(const SplineRec *spline) {
  if (!spline || !spline->nodes || !spline->pts || spline->count < 3) return false;
  const long nn = spline->count - 1, np = splinePtCount(spline);
  const DPoint *nodes = (const DPoint *)*spline->nodes, *pts = (const DPoint *)*spline->pts;
  if (np < 1) return false;
  return farthestSq(pts, np, nodes, nn) > kHpglCleanupTolSq || farthestSq(nodes, nn, pts, np) > kHpglCleanupTolSq;
}

/* ---- Labels ---- */

bool labelToAnnot(const HpglLabel &label, double unitsPerCm) {
  const size_t len = strlen(label.text);
  Handle text = NewHandle((Size)len + 1);
  if (!text) return false;
  memcpy(*text, label.text, len + 1);
  AnnotRec *before = (*(*gCurPatDoc)->objLists)->annots;
  makeAnnot(gCurPatDoc, (int32_t)len, text, label.height / unitsPerCm * 10.0);
  DisposeHandle(text);
  AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots;
  if (!a || a == before) return false;
  offsetAnnot(a, makeDPt(-a->textRect.left, -a->textRect.top));
  offsetAnnot(a, makeDPt(label.x * kModelUnitsPerCm / unitsPerCm, -label.y * kModelUnitsPerCm / unitsPerCm));
  const double h = a->textRect.bottom - a->textRect.top;
  const DPoint centre = makeDPt((double)(int32_t)((a->textRect.left + a->textRect.right) / 2.0),
                                (double)(int32_t)((a->textRect.top + a->textRect.bottom) / 2.0));
  offsetAnnot(a, makeDPt(0, -0.7 * h));
  if (fabs(label.direction) >= 0.0001) {
    const double c = cos(label.direction), s = -sin(label.direction);
    const DPoint q = makeDPt(a->textRect.left, a->textRect.bottom);
    double rx = 0, ry = 0;
    rotateDPtAbout(centre, q, c, s, &rx, &ry);
    rotateAnnot(a, c, s, 0);
    offsetAnnot(a, makeDPt(rx - centre.x, ry - centre.y));
  }
  deselectAnnot(a, 1);
  return true;
}

}  // namespace

void convertSpikesToNotches(void) {
  traceCmd("convertSpikesToNotches", 0, 0, 0, 0);
  if (!gCurPatDoc) return;
  bool any = false;
  for (PatRec **p : docPats()) {
    for (VertexRec *v : ringVertices((*p)->outline)) v->flags &= (uint16_t)~kVFlagSel1;
    const std::vector<VertexRec *> marked = markSpikes(p);
    if (marked.empty()) continue;
    spikesToNotches(p, marked);
    any = true;
  }
  if (any) deleteSelectedVertices(gCurPatDoc);
}

void convertMarkPatsToNotches(void) {
  traceCmd("convertMarkPatsToNotches", 0, 0, 0, 0);
  if (!gCurPatDoc) return;
  std::vector<PatRec **> marks;
  for (PatRec **p : docPats()) {
    const int32_t kind = classifyMarkPat(p);
    setPatMarkKind(p, kind);
    if (kind == kMarkNone) continue;
    (*p)->status |= kStatusHidden;
    marks.push_back(p);
  }
  if (marks.empty()) return;
  const PatIndex index;
  bool any = false;
  for (PatRec **p : docPats()) deselectPat(p, 1);
  for (PatRec **m : marks)
    if (attachMarkAsNotch(index, m, markOf(m))) {
      selectPat(m, 1);
      any = true;
    }
  for (PatRec **p : docPats()) (*p)->status &= ~kStatusHidden;
  if (any) deleteSelectedPats((*gCurPatDoc)->firstPat);
}

void convertEndStubsAll(void) {
  traceCmd("convertEndStubsAll", 0, 0, 0, 0);
  for (PatRec **p : docPats()) convertEndStubsToNotches(p);
}

int markFramePats(void) {
  traceCmd("markFramePats", 0, 0, 0, 0);
  if (!gCurPatDoc) return 0;
  const std::vector<PatRec **> pats = docPats();
  for (PatRec **p : pats)
    if (getPatFrameFlag(p)) setPatFrameFlag(p, 0);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  docPatExtents(pats, &x0, &y0, &x1, &y1);
  const double w = x1 - x0, h = y1 - y0;
  int found = 0;
  for (PatRec **p : pats) {
    double a, b, c, d;
    if (ringVertices((*p)->outline).size() != 4 || !patVertexExtents(p, &a, &b, &c, &d)) continue;
    if (c - a >= kFrameShare * w && d - b >= kFrameShare * h && setPatFrameFlag(p, 1)) found = 1;
  }
  return found;
}

void linkInnerPats(int mode) {
  traceCmd("linkInnerPats", mode, 0, 0, 0);
  if (!gCurPatDoc) return;
  const PatIndex index;
  const std::vector<PatIndex::Entry> &pats = index.entries();
  for (const PatIndex::Entry &e : pats)
    if (levelOf(e.pat)) setPatInnerLevel(e.pat, kLevelNone);
  /* The patterns that may hold p: those whose box holds p's box, found through the grid cell
     of p's first vertex, in list order. */
  std::vector<int32_t> near;
  auto holders = [&](const PatIndex::Entry &p) {
    near.clear();
    if (p.any) index.near(makeDPt(p.x0, p.y0), &near);
  };
  for (const PatIndex::Entry &p : pats) {
    holders(p);
    for (int32_t i : near) {
      const PatIndex::Entry &q = pats[(size_t)i];
      if (q.pat != p.pat && q.holdsBox(p) && !isFrame(q.pat) && isPatInsidePat(p.pat, q.pat)) {
        setPatInnerLevel(p.pat, kLevelInside);
        break;
      }
    }
  }
  /* Each inner pattern is linked to the first piece in list order that holds it: a free,
     closed, unlinked pattern that is no frame. The pieces' copy lists get their inner patterns
     in list order. */
  const char *style = mode == 1 && gCurGarment && (*gCurGarment)->styleName ? (*gCurGarment)->styleName : nullptr;
  for (const PatIndex::Entry &p : pats) {
    if (levelOf(p.pat) != kLevelInside || ((*p.pat)->attrs & kAttrLinkedCopy)) continue;
    holders(p);
    for (int32_t i : near) {
      PatRec **q = pats[(size_t)i].pat;
      if (q == p.pat || levelOf(q) != kLevelNone || isOpen(q) || isFrame(q) || ((*q)->attrs & kAttrLinkedCopy) ||
          !pats[(size_t)i].holdsBox(p) || !isPatInsidePat(p.pat, q))
        continue;
      if (!linkChildPat(p.pat, q, 0, 0)) continue;
      setPatInnerLevel(p.pat, kLevelLinked);
      /* The piece takes the name that carries the style. */
      char *pn = (*p.pat)->name, *qn = (*q)->name;
      if (style && style[0] && pn && qn && !strstr(pn, style) && strstr(qn, style)) {
        (*p.pat)->name = qn;
        (*q)->name = pn;
      }
      break;
    }
  }
}

void smoothFlatVertices(PatRec **pat) {
  VertexRec *first = (*pat)->outline;
  if (!first) return;
  bool any = false;
  for (VertexRec *v : ringVertices(first)) {
    v->flags &= (uint16_t)~kVFlagSel1;
    if (v->kind == kVertexCurve || isGap(v->inEdge) || isGap(v->outEdge)) continue;
    int side = 0;
    if (cosAngleAtPts(v->pos, v->next->pos, v->prev->pos, &side) < kFlatCos) {
      v->flags |= kVFlagSel1;
      any = true;
    }
  }
  if (any) {
    if (VertexRec *start = selVerticesToCurvePoints(first, 0)) (*pat)->outline = start;
    /* A curve may not leave the strokes it replaces by more than the clean-up's tolerance:
       one that does goes back to its points. */
    for (VertexRec *v : ringVertices((*pat)->outline))
      if (v->outEdge && v->outEdge->curveType == kCurveSpline && curveLeavesNodes(v->outEdge->spline))
        splineEdgeToNodes(v->outEdge);
    updatePatAfterEdit(pat);
  }
  deselectPat(pat, 1);
}

void smoothAllPats(void) {
  traceCmd("smoothAllPats", 0, 0, 0, 0);
  for (PatRec **p : docPats()) smoothFlatVertices(p);
}

int labelsToAnnots(const HpglPlotRec *record) {
  traceCmd("labelsToAnnots", 0, 0, 0, 0);
  if (!gCurPatDoc || !record) return 0;
  const double u = gHpglUnitsPerCm > 0 ? gHpglUnitsPerCm : 400.0;
  int made = 0;
  for (int32_t i = 0; i < record->labelCount; i++)
    if (record->labels[i].text && record->labels[i].text[0] && labelToAnnot(record->labels[i], u)) made++;
  return made;
}
