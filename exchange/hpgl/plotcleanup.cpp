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

bool isGap(const EdgeRec *e) { return e && (e->edgeFlags & kEdgeGap); }
bool isStraight(const EdgeRec *e) { return e && e->curveType == kCurveLine; }
bool isOpen(PatRec **p) { return ((*p)->attrs & kAttrOpen) != 0; }
bool isSel(const VertexRec *v) { return (v->flags & kVFlagSel1) != 0; }
double dist(DPoint a, DPoint b) { return hypot(a.x - b.x, a.y - b.y); }
DPoint plus(DPoint a, DPoint d) { return makeDPt(a.x + d.x, a.y + d.y); }
DPoint minus(DPoint a, DPoint d) { return makeDPt(a.x - d.x, a.y - d.y); }

/* The scratch words of the information block: the frame flag, the inner level and the mark. */
bool isFrame(PatRec **p) { return getPatInfoFrame(p) != 0; }
int32_t levelOf(PatRec **p) { return (*p)->importInfo ? (*p)->importInfo->containment : 0; }
int32_t markOf(PatRec **p) { return (*p)->importInfo ? (*p)->importInfo->values[0] : 0; }
void setMark(PatRec **p, int32_t kind) {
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
EdgeRec *edgeNear(PatRec **pat, DPoint p) {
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
bool findEdgeNearPtInPat(DPoint on, DPoint inside, NotchPlace *place) {
  for (PatRec **q : docPats()) {
    if (!holds(q, inside)) continue;
    if (EdgeRec *e = edgeNear(q, on)) {
      place->target = q;
      place->edge = e;
      place->point = minus(on, (*q)->pendingOffset);
      place->dir = minus(inside, (*q)->pendingOffset);
      return true;
    }
  }
  return false;
}

bool placeSlitNotch(PatRec **mark, NotchPlace *place) {
  const std::vector<VertexRec *> ring = ringVertices((*mark)->outline);
  const DPoint a = plus(ring[0]->pos, (*mark)->pendingOffset), b = plus(ring[1]->pos, (*mark)->pendingOffset);
  return findEdgeNearPtInPat(a, b, place) || findEdgeNearPtInPat(b, a, place);
}

bool placeVNotch(PatRec **mark, NotchPlace *place) {
  const std::vector<VertexRec *> ring = ringVertices((*mark)->outline);
  const DPoint o = (*mark)->pendingOffset;
  const DPoint a = plus(ring[0]->pos, o), b = plus(ring[1]->pos, o), c = plus(ring[2]->pos, o);
  const DPoint m = makeDPt((a.x + c.x) / 2, (a.y + c.y) / 2);
  for (PatRec **q : docPats()) {
    if (!holds(q, b) || !edgeNear(q, a) || !edgeNear(q, c)) continue;
    if (EdgeRec *e = edgeNear(q, m)) {
      place->target = q;
      place->edge = e;
      place->point = minus(m, (*q)->pendingOffset);
      place->dir = minus(b, (*q)->pendingOffset);
      return true;
    }
  }
  return false;
}

bool attachMarkAsNotch(PatRec **mark, int32_t kind) {
  NotchPlace place;
  if (!(kind == kMarkSlit ? placeSlitNotch(mark, &place) : placeVNotch(mark, &place))) return false;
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
    if (isStubAngle(s->pos, f->pos, along(s->pos, s->next->pos, kStubTangent))) {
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
    if (isStubAngle(k->pos, l->pos, along(k->pos, k->prev->pos, kStubTangent))) {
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

bool vertexBox(PatRec **pat, double *x0, double *y0, double *x1, double *y1) {
  bool any = false;
  const DPoint o = (*pat)->pendingOffset;
  for (VertexRec *v : ringVertices((*pat)->outline)) {
    const DPoint p = plus(v->pos, o);
    if (!any) *x0 = *x1 = p.x, *y0 = *y1 = p.y;
    *x0 = fmin(*x0, p.x), *x1 = fmax(*x1, p.x), *y0 = fmin(*y0, p.y), *y1 = fmax(*y1, p.y);
    any = true;
  }
  return any;
}

/* ---- Labels ---- */

void labelToAnnot(const HpglLabel &label, double unitsPerCm) {
  const size_t len = strlen(label.text);
  Handle text = NewHandle((Size)len + 1);
  if (!text) return;
  memcpy(*text, label.text, len + 1);
  AnnotRec *before = (*(*gCurPatDoc)->objLists)->annots;
  makeAnnot(gCurPatDoc, (int32_t)len, text, label.height / unitsPerCm * 10.0);
  DisposeHandle(text);
  AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots;
  if (!a || a == before) return;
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
    setMark(p, kind);
    if (kind == kMarkNone) continue;
    (*p)->status |= kStatusHidden;
    marks.push_back(p);
  }
  std::vector<PatRec **> placed;
  for (PatRec **m : marks)
    if (attachMarkAsNotch(m, markOf(m))) placed.push_back(m);
  for (PatRec **p : docPats()) (*p)->status &= ~kStatusHidden;
  for (PatRec **m : placed) deletePat(m, 1);
}

void convertEndStubsAll(void) {
  traceCmd("convertEndStubsAll", 0, 0, 0, 0);
  for (PatRec **p : docPats()) convertEndStubsToNotches(p);
}

int markFramePats(void) {
  traceCmd("markFramePats", 0, 0, 0, 0);
  if (!gCurPatDoc) return 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  for (PatRec **p : docPats()) {
    if (getPatInfoFrame(p)) setPatInfoFrame(p, 0);
    double a, b, c, d;
    if (!vertexBox(p, &a, &b, &c, &d)) continue;
    if (!any) x0 = a, y0 = b, x1 = c, y1 = d;
    x0 = fmin(x0, a), y0 = fmin(y0, b), x1 = fmax(x1, c), y1 = fmax(y1, d);
    any = true;
  }
  const double w = x1 - x0, h = y1 - y0;
  int found = 0;
  for (PatRec **p : docPats()) {
    double a, b, c, d;
    if (ringVertices((*p)->outline).size() != 4 || !vertexBox(p, &a, &b, &c, &d)) continue;
    if (c - a >= kFrameShare * w && d - b >= kFrameShare * h && setPatInfoFrame(p, 1)) found = 1;
  }
  return found;
}

void linkInnerPats(int mode) {
  traceCmd("linkInnerPats", mode, 0, 0, 0);
  if (!gCurPatDoc) return;
  const std::vector<PatRec **> pats = docPats();
  for (PatRec **p : pats)
    if (levelOf(p)) setPatInfoContainment(p, kLevelNone);
  for (PatRec **p : pats)
    for (PatRec **q : pats)
      if (q != p && !isFrame(q) && patInsidePat(p, q)) {
        setPatInfoContainment(p, kLevelInside);
        break;
      }
  const char *style = mode == 1 && gCurGarment && (*gCurGarment)->styleName ? (*gCurGarment)->styleName : nullptr;
  for (PatRec **q : pats) {
    if (levelOf(q) != kLevelNone || isOpen(q) || isFrame(q) || ((*q)->attrs & kAttrLinkedCopy)) continue;
    for (PatRec **p : pats) {
      if (p == q || levelOf(p) != kLevelInside || ((*p)->attrs & kAttrLinkedCopy) || !patInsidePat(p, q))
        continue;
      if (!linkChildPat(p, q, 0, 0)) continue;
      setPatInfoContainment(p, kLevelLinked);
      /* The piece takes the name that carries the style. */
      if (style && style[0] && (*p)->name && (*q)->name && !strstr((*p)->name, style) &&
          strstr((*q)->name, style)) {
        char *pn = (*p)->name;
        (*p)->name = (*q)->name;
        (*q)->name = pn;
      }
    }
  }
}

void smoothAllPats(void) {
  traceCmd("smoothAllPats", 0, 0, 0, 0);
  for (PatRec **p : docPats()) {
    VertexRec *first = (*p)->outline;
    if (!first) continue;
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
      if (VertexRec *start = runsToSplines(first, 0)) (*p)->outline = start;
      updatePatAfterEdit(p);
    }
    deselectPat(p, 1);
  }
}

void labelsToAnnots(const HpglPlotRec *record) {
  traceCmd("labelsToAnnots", 0, 0, 0, 0);
  if (!gCurPatDoc || !record) return;
  const double u = gHpglUnitsPerCm > 0 ? gHpglUnitsPerCm : 400.0;
  for (int32_t i = 0; i < record->labelCount; i++)
    if (record->labels[i].text && record->labels[i].text[0]) labelToAnnot(record->labels[i], u);
}
