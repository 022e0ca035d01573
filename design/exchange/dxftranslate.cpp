/*
 * dxftranslate.cpp: the exchange model into patterns (see dxftranslate.h).
 *
 * Sections: import information of a pattern; header texts; checks of hostile values; outline
 * helpers; polylines to patterns; notches; curves from layer 3 points and from bulges; rule
 * numbers; texts; mirror, grain, drill holes and position; internals; the AAMA block; the
 * plain drawing.
 */
#include "design/exchange/dxftranslate.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "design/commands/patscale.h"
#include "design/exchange/dxfgrade.h"
#include "design/exchange/dxfmessages.h"
#include "design/exchange/dxfreader.h"
#include "design/exchange/importstate.h"
#include "design/tools/circlepat.h"
#include "design/tools/selection.h"
#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/nodexform.h"
#include "geometry/ringedit.h"
#include "geometry/spline.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/grule.h"
#include "patmodel/importnums.h"
#include "patmodel/innerpts.h"
#include "patmodel/notches.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/patxform.h"
#include "patmodel/pattern.h"
#include "patmodel/splineruns.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/shapeprefs.h"
#include "services/ui/memfail.h"
#include "storage/files/progress.h"

namespace {

enum { kProgressTexts = 1004, kProgressDxfRead = 12 };
constexpr double kNear = 0.01;          /* a file point "on" a vertex, in X and in Y */
constexpr long kMinFreeMem = 100 * 1024;
constexpr double kPi = 3.14159265358979323846;

/* ---------------------------------------------------------------- hostile values */

bool finiteCoord(double v) { return isfinite(v) && fabs(v) <= kDxfCoordLimit; }
bool finitePt(double x, double y) { return finiteCoord(x) && finiteCoord(y); }

template <typename T>
T *at(const DxfList &list, int32_t i) {
  return dxfAt<T>(list, i);
}

DxfLayerSet *slotSet(const DxfBlock *block, int32_t slot) {
  if (!block || slot < 0 || slot >= kDxfLayerSlots) return nullptr;
  return block->layers[slot];
}

bool nearPt(DPoint a, double x, double y) { return fabs(a.x - x) < kNear && fabs(a.y - y) < kNear; }

/* ---------------------------------------------------------------- outline helpers */

/* Calls f on each vertex of the ring once, in ring order. */
template <typename F>
void forRing(VertexRec *first, F f) {
  if (!first) return;
  VertexRec *v = first;
  long guard = 0;
  do {
    VertexRec *next = v->next;
    f(v);
    v = next;
  } while (v && v != first && ++guard < 10000000);
}

VertexRec *vertexAt(PatRec **pat, double x, double y) {
  VertexRec *hit = nullptr;
  forRing((*pat)->outline, [&](VertexRec *v) {
    if (!hit && nearPt(v->pos, x, y)) hit = v;
  });
  return hit;
}

bool isNotch(const VertexRec *v) { return v->kind == kVertexCurve; }

bool onSlotPoint(const DxfBlock *block, int32_t slot, DPoint p, bool exact) {
  DxfLayerSet *set = slotSet(block, slot);
  if (!set) return false;
  for (int32_t i = 0; i < set->points.count; i++) {
    DxfPoint *q = at<DxfPoint>(set->points, i);
    if (exact ? (q->x == p.x && q->y == p.y) : nearPt(p, q->x, q->y)) return true;
  }
  return false;
}

bool hasRuleNumber(const VertexRec *v) { return vertexRuleLabel(v) != dxfNoRuleNumber(); }

/* The first grade label of the set standing exactly on p (labels name their point by its
   position), or nil. */
const DxfText *gradeLabelAt(const DxfLayerSet *set, DPoint p) {
  for (int32_t i = 0; set && i < set->gradeLabels.count; i++) {
    const DxfText *t = at<DxfText>(set->gradeLabels, i);
    if (t->x == p.x && t->y == p.y) return t;
  }
  return nullptr;
}

int32_t labelNumber(const char *s) {
  if (!s || s[0] != '#') return 0;
  s++;
  while (*s == ' ' || *s == ':') s++;
  return (int32_t)strtol(s, nullptr, 10);
}

void copyText(char *dst, const char *src) {
  snprintf(dst, kDxfValueBytes, "%s", src ? src : "");
}

/* The bulges of the boundary polyline being translated, one per vertex. */
struct BulgeArray {
  double *values = nullptr;
  long count = 0;
  ~BulgeArray() { free(values); }
  void set(const DxfPolyline *pl) {
    free(values);
    values = nullptr;
    count = 0;
    long n = pl->vertices.count;
    if (n <= 0) return;
    values = (double *)calloc((size_t)n, sizeof(double));
    if (!values) return;
    for (long i = 0; i < n; i++) values[i] = at<DxfVertex>(pl->vertices, (int32_t)i)->bulge;
    count = n;
  }
};
BulgeArray gaBulges;


}  // namespace

/* ---------------------------------------------------------------- import information */

DxfPatInfo *dxfPatInfo(PatRec **pat, int make) {
  if (!pat) return nullptr;
  if (!(*pat)->importInfo) {
    if (!make || !newPatInfoBlock(pat)) return nullptr;
  }
  PatInfoBlock *info = (*pat)->importInfo;
  if (!info->blocks[0] && make) {
    info->blocks[0] = NewPtrClear(sizeof(DxfPatInfo));
    if (allocFailed(info->blocks[0])) {
      dxfOutOfMemory();
      return nullptr;
    }
  }
  return (DxfPatInfo *)info->blocks[0];
}

const char *dxfPatText(PatRec **pat, DxfPatText which) {
  DxfPatInfo *info = dxfPatInfo(pat, 0);
  return info && which >= 0 && which < kDxfInfoTexts ? info->texts[which] : "";
}

int setPatInfoAttr(PatRec **pat, DxfPieceAttrKey key, const char *value) {
  DxfPatInfo *info = dxfPatInfo(pat, 1);
  if (!info) return 0;
  int slot = -1;
  switch (key) {
    case kDxfAttrQuantity: slot = kDxfInfoQuantity; break;
    case kDxfAttrPieceName: slot = kDxfInfoPieceName; break;
    case kDxfAttrAnnotation: slot = kDxfInfoAnnotation; break;
    case kDxfAttrCategory: slot = kDxfInfoCategory; break;
    case kDxfAttrSize: slot = kDxfInfoSize; break;
    case kDxfAttrMaterial:
      slot = kDxfInfoMaterial1;
      while (slot < kDxfInfoMaterial3 && info->texts[slot][0]) slot++;
      break;
    case kDxfAttrRotation: slot = kDxfInfoRotation; break;
    case kDxfAttrFlip: slot = kDxfInfoFlip; break;
    case kDxfAttrTilt: slot = kDxfInfoTilt; break;
    case kDxfAttrFold: slot = kDxfInfoFold; break;
    default: return 1;
  }
  copyText(info->texts[slot], value);
  return 1;
}

int setPatInfoOffset(PatRec **pat, DPoint point) {
  DxfPatInfo *info = dxfPatInfo(pat, 1);
  if (!info) return 0;
  info->position = point;
  (*pat)->importInfo->importOffset = point;
  return 1;
}

/* ---------------------------------------------------------------- header texts */

void interpretDxfHeaderTexts(long count, DxfText *const *texts) {
  for (long i = 0; i < count; i++) {
    const char *s = texts[i] ? texts[i]->string : nullptr;
    if (!s) continue;
    const char *value = nullptr;
    DxfHeaderKey key = dxfHeaderKey(s, &value);
    if (key == kDxfHeaderNone || key == kDxfHeaderProduct || !value) continue;
    if (key == kDxfHeaderRuleTable && !value[0]) continue;
    snprintf(gDxfImport.headerValues[key], kDxfHeaderValueBytes, "%s", value);
  }
  const char *author = dxfHeaderValue(kDxfHeaderAuthor);
  gDxfOrigin = author[0] ? (int32_t)dxfAuthorSystem(author) : (int32_t)kDxfOriginUnknown;
  const char *units = dxfHeaderValue(kDxfHeaderUnits);
  gDxfImport.metric = units[0] ? (uint8_t)dxfUnitsMetric(units) : 1;
  gDxfImport.scale = dxfImportScale(gDxfImport.metric, (DxfAuthor)gDxfOrigin);
  gDxfImport.astmVersion = dxfAstmVersion(dxfHeaderValue(kDxfHeaderAstm));
  const char *version = dxfHeaderValue(kDxfHeaderVersion);
  gDxfImport.newerAccumark =
      gDxfOrigin == kDxfOriginGerber &&
      dxfNewerAccumark(author, version[0] ? version : nullptr);
}

namespace {

/* A two-point pattern from a to b, first in the document and deselected; nil on failure. */
PatRec **twoPointPat(DPoint a, DPoint b, int open) {
  Handle pts = NewHandle(2 * (Size)sizeof(DPoint));
  if (allocFailed(pts)) {
    dxfOutOfMemory();
    return nullptr;
  }
  ((DPoint *)*pts)[0] = a;
  ((DPoint *)*pts)[1] = b;
  int made = makePatFromPoints(gCurPatDoc, 2, pts, open);
  DisposeHandle(pts);
  if (!made) {
    if (gMemFailed) dxfOutOfMemory();
    return nullptr;
  }
  PatRec **pat = (*gCurPatDoc)->firstPat;
  deselectPat(pat, 1);
  return pat;
}

}  // namespace

/* ---------------------------------------------------------------- polylines to patterns */

int patFromDxfPolyline(const DxfPolyline *polyline, int open, int *skip) {
  *skip = 0;
  long n = polyline ? polyline->vertices.count : 0;
  if (n < 2) {
    dxfWarn(nullptr, kDxfMsgNoBoundary);
    *skip = 1;
    return 0;
  }
  for (long i = 0; i < n; i++) {
    DxfVertex *v = at<DxfVertex>(polyline->vertices, (int32_t)i);
    if (!finitePt(v->x, v->y) || !isfinite(v->bulge)) return 0;
  }
  Handle pts = NewHandle((Size)(n * (long)sizeof(DPoint)));
  if (allocFailed(pts)) {
    dxfOutOfMemory();
    return 0;
  }
  DPoint *p = (DPoint *)*pts;
  for (long i = 0; i < n; i++) {
    DxfVertex *v = at<DxfVertex>(polyline->vertices, (int32_t)i);
    p[i] = makeDPt(v->x, v->y);
  }
  gaBulges.set(polyline);
  for (long i = 0; i < gaBulges.count; i++)
    if (gaBulges.values[i] != 0.0) gDxfImport.noBulge = 0;
  /* First and last point together: a closed outline whatever was asked, the last dropped. */
  long count = n;
  if (fabs(p[0].x - p[n - 1].x) < kNear && fabs(p[0].y - p[n - 1].y) < kNear) {
    open = 0;
    if (n > 2) count = n - 1;
  }
  if (FreeMem() < kMinFreeMem) {
    DisposeHandle(pts);
    dxfOutOfMemory();
    return 0;
  }
  int made = makePatFromPoints(gCurPatDoc, count, pts, open);
  DisposeHandle(pts);
  if (!made) {
    if (gMemFailed) dxfOutOfMemory();
    return 0;
  }
  PatRec **pat = (*gCurPatDoc)->firstPat;
  deselectPat(pat, 1);
  int32_t number = 1;
  int32_t none = dxfNoRuleNumber();
  forRing((*pat)->outline, [&](VertexRec *v) {
    v->flags &= (uint16_t)~kVFlagSel1;
    setVertexPointNumber(v, number++);
    setVertexRuleLabel(v, none);
  });
  gDxfImport.inFileUnits = 1;
  return 1;
}

int32_t joinDxfPolylines(DxfLayerSet *set) {
  int32_t n = set->polylines.count;
  if (n < 2) return n == 1 ? 0 : -1;
  int32_t *order = (int32_t *)calloc((size_t)n, sizeof(int32_t));
  char *used = (char *)calloc((size_t)n, 1);
  int32_t result = -1;
  if (order && used) {
    order[0] = 0;
    used[0] = 1;
    bool ok = true;
    for (int32_t i = 1; i < n && ok; i++) {
      DxfPolyline *prev = at<DxfPolyline>(set->polylines, order[i - 1]);
      ok = false;
      if (prev->vertices.count == 0) break;
      DxfVertex *last = at<DxfVertex>(prev->vertices, prev->vertices.count - 1);
      for (int32_t j = 0; j < n && !ok; j++) {
        if (used[j]) continue;
        DxfPolyline *cand = at<DxfPolyline>(set->polylines, j);
        if (cand->vertices.count == 0) continue;
        DxfVertex *first = at<DxfVertex>(cand->vertices, 0);
        if (first->x == last->x && first->y == last->y) {
          order[i] = j;
          used[j] = 1;
          ok = true;
        }
      }
    }
    if (ok) {
      DxfPolyline *joined = copyDxfPolyline(at<DxfPolyline>(set->polylines, 0));
      for (int32_t i = 1; joined && i < n; i++) {
        DxfPolyline *pl = at<DxfPolyline>(set->polylines, order[i]);
        /* The joint stands once: its first vertex is the last one of the polyline before. A
           doubled joint would give the fold edge of a half piece a zero-length edge beside
           it, and its mirror line would not find two neighbours. */
        if (pl->vertices.count > 0 && joined->vertices.count > 0)
          at<DxfVertex>(joined->vertices, joined->vertices.count - 1)->bulge =
              at<DxfVertex>(pl->vertices, 0)->bulge;
        for (int32_t k = 1; k < pl->vertices.count; k++) {
          DxfVertex *copy = copyDxfVertex(at<DxfVertex>(pl->vertices, k));
          if (!copy || !appendDxfVertex(joined, copy)) {
            disposeDxfVertex(copy);
            disposeDxfPolyline(joined);
            joined = nullptr;
            dxfOutOfMemory();
            break;
          }
        }
      }
      if (joined) {
        if (appendDxfPolyline(set, joined)) result = set->polylines.count - 1;
        else disposeDxfPolyline(joined);
      }
    }
  }
  free(order);
  free(used);
  return result;
}

/* ---------------------------------------------------------------- notches */

namespace {

/* The notch of point q on vertex v. */
void makeNotch(VertexRec *v, const DxfPoint *q, int32_t slot) {
  if (!makeNotchVertex(v, 1)) {
    if (gMemFailed) dxfOutOfMemory();
    return;
  }
  double L = isfinite(q->z) ? q->z : 0.0;
  double angle = isfinite(q->angle) ? q->angle : (double)kDxfNoValue;
  bool angleGiven = angle != (double)kDxfNoValue;
  switch (gDxfOrigin) {
    case kDxfOriginDesigncad:
      if (fabs(q->z - 30.0) < 0.0001) L = 0;
      break;
    case kDxfOriginTesan:
      if (fabs(L + 431602080.0) < 0.0001) L = 0;
      break;
    case kDxfOriginVetigraph:
      L = 0;
      angleGiven = false;
      break;
    case kDxfOriginInvestr:
      if (fabs(angle) < 0.0001) angleGiven = false;
      break;
    default:
      break;
  }
  if (fabs(L) < 0.0001 && q->elevation != (double)kDxfNoValue && isfinite(q->elevation))
    L = q->elevation;
  if (!finiteCoord(L)) L = 0;
  double s = gDxfImport.scale;
  /* The outline is still in file units; the finishing scales the positions, and a direction
     point only moves with its vertex (scaling keeps its length). So the notch length is set in
     model units here: the file's length times the import scale, or the default length. */
  const double defaultLen = (double)kModelUnitsPerCm * gNotchLength;
  if (!angleGiven) {
    setDefaultNotchDir(v, v->inEdge);
    setDirPointDist(v, fabs(L) >= 0.0001 ? L * s : defaultLen);
  } else {
    double a = angle * kPi / 180.0;
    double d = L * s;
    if (fabs(L) < 0.0001) {
      d = defaultLen;
      dxfWarn(nullptr, kDxfMsgNotchZeroLength);
    }
    double x = 0, y = 0;
    ptAlongLineEq(v->pos, -sin(a), cos(a), d, &x, &y);
    *v->dirPoint = makeDPt(x, y);
    v->dirMode = 1;
  }
  double thick = q->thickness;
  bool thickGiven = thick != (double)kDxfNoValue && isfinite(thick) && fabs(thick) >= 0.0001;
  if (slot == kDxfSlotNotches && thickGiven) {
    v->curveKind = 2;
    v->curveParam = thick * s / 5.0;
  } else if (slot == kDxfSlotCastleNotches) {
    v->curveKind = 3;
    if (thickGiven) v->curveParam = thick * s / 5.0;
  }
  /* T, check and U notches keep their kind for the export; a check notch its width. */
  if (slot == kDxfSlotTNotches) setNotchExchangeKind(v, kDxfNotchT);
  if (slot == kDxfSlotCheckNotches) {
    setNotchExchangeKind(v, kDxfNotchCheck);
    if (thickGiven) v->curveParam = thick * s / 5.0;
  }
  if (slot == kDxfSlotUNotches) setNotchExchangeKind(v, kDxfNotchU);
}

}  // namespace

namespace {

const int32_t kaNotchSlots[] = {kDxfSlotNotches, kDxfSlotTNotches, kDxfSlotCastleNotches,
                                kDxfSlotCheckNotches, kDxfSlotUNotches};

/* The outline vertices numbered 1, 2, 3, ... in ring order again, after vertices were added:
   the sizes of a nest are matched by these numbers, and every size gets the same notches. */
void renumberOutline(PatRec **pat) {
  int32_t number = 1;
  forRing((*pat)->outline, [&](VertexRec *v) { setVertexPointNumber(v, number++); });
}

/* The point of the outline nearest to p: its distance, and the edge it lies on (nil when the
   nearest point is a vertex, then *vertex). The outline is straight edges while notches are
   placed. */
double nearestOnOutline(PatRec **pat, DPoint p, EdgeRec **edge, VertexRec **vertex, DPoint *at) {
  double best = -1;
  *edge = nullptr;
  *vertex = nullptr;
  forRing((*pat)->outline, [&](VertexRec *v) {
    if (!v->outEdge || !v->next) return;
    if (((*pat)->attrs & kAttrOpen) && v->next == (*pat)->outline) return;
    const DPoint a = v->pos, b = v->next->pos;
    double x = 0, y = 0, t = 0;
    projectPtOnLine(p, a, b, &x, &y, &t);
    DPoint foot = makeDPt(x, y);
    VertexRec *end = nullptr;
    if (t <= 0) foot = a, end = v;
    else if (t >= 1) foot = b, end = v->next;
    const double d = hypot(p.x - foot.x, p.y - foot.y);
    if (best < 0 || d < best) {
      best = d;
      *at = foot;
      *edge = end ? nullptr : v->outEdge;
      *vertex = end;
    }
  });
  return best;
}

/* True when the point stands exactly on a vertex of an internal polyline of the block: such a
   notch belongs to the internal, not to the boundary. */
bool onInternalVertex(const DxfBlock *block, const DxfPoint *q) {
  for (int32_t slot : {(int32_t)kDxfSlotInternals, (int32_t)kDxfSlotCutOuts, (int32_t)kDxfSlotSewLine, 20, 21, 22}) {
    const DxfLayerSet *set = slotSet(block, slot);
    for (int32_t i = 0; set && i < set->polylines.count; i++) {
      const DxfPolyline *pl = at<DxfPolyline>(set->polylines, i);
      for (int32_t k = 0; k < pl->vertices.count; k++) {
        const DxfVertex *v = at<DxfVertex>(pl->vertices, k);
        if (v->x == q->x && v->y == q->y) return true;
      }
    }
  }
  return false;
}

/* The rule number of the first grade label standing exactly on p, on the layers whose labels
   grade the outline, given to v. */
void ruleNumberFromLabelAt(VertexRec *v, const DxfBlock *block, DPoint p) {
  for (int32_t slot : {kDxfSlotBoundary, kDxfSlotTurnPoints, kDxfSlotNotches, kDxfSlotCurvePoints})
    if (const DxfText *t = gradeLabelAt(slotSet(block, slot), p)) {
      setVertexRuleLabel(v, labelNumber(t->string));
      return;
    }
}

/* The slit notches of the block: LINEs of the notch layer with one end on the outline (within
   tol). The notch stands at that end and points at the other; *used marks the lines taken. */
/* The distance from p to the nearest polyline of the set (straight between its vertices), or
   -1 when the set has none. */
double distToPolylines(const DxfLayerSet *set, DPoint p) {
  double best = -1;
  for (int32_t i = 0; set && i < set->polylines.count; i++) {
    const DxfPolyline *pl = at<DxfPolyline>(set->polylines, i);
    for (int32_t k = 0; k + 1 < pl->vertices.count; k++) {
      const DxfVertex *a = at<DxfVertex>(pl->vertices, k), *b = at<DxfVertex>(pl->vertices, k + 1);
      double x = 0, y = 0, t = 0;
      projectPtOnLine(p, makeDPt(a->x, a->y), makeDPt(b->x, b->y), &x, &y, &t);
      if (t <= 0) x = a->x, y = a->y;
      else if (t >= 1) x = b->x, y = b->y;
      const double d = hypot(p.x - x, p.y - y);
      if (best < 0 || d < best) best = d;
    }
  }
  return best;
}

/* A point d from the outline belongs to it: within the tolerance, or, while the outline is the
   sew line, on the file's cut line. */
bool withinReach(double d, DPoint p, double tol, const DxfLayerSet *cutLine) {
  if (d < 0) return false;
  if (d <= tol) return true;
  if (!cutLine) return false;
  const double c = distToPolylines(cutLine, p);
  return c >= 0 && c <= tol;
}

void slitNotchesFromLines(PatRec **pat, const DxfBlock *block, double tol, bool *added,
                          const DxfLayerSet *cutLine) {
  const DxfLayerSet *set = slotSet(block, kDxfSlotNotches);
  for (int32_t i = 0; set && i < set->lines.count; i++) {
    const DxfLine *l = at<DxfLine>(set->lines, i);
    if (!finitePt(l->x1, l->y1) || !finitePt(l->x2, l->y2)) continue;
    const DPoint a = makeDPt(l->x1, l->y1), b = makeDPt(l->x2, l->y2);
    EdgeRec *ea = nullptr, *eb = nullptr;
    VertexRec *va = nullptr, *vb = nullptr;
    DPoint pa, pb;
    const double da = nearestOnOutline(pat, a, &ea, &va, &pa);
    const double db = nearestOnOutline(pat, b, &eb, &vb, &pb);
    const bool reachA = withinReach(da, a, tol, cutLine), reachB = withinReach(db, b, tol, cutLine);
    if (!reachA && !reachB) {
      dxfWarn(block, kDxfMsgNotchOffBoundary);
      continue;
    }
    const bool atA = reachA && reachB ? da <= db : reachA;
    /* A notch the file gave as a point there already is drawn by the line, not a second one. */
    const DPoint at0 = atA ? pa : pb;
    bool drawn = false;
    forRing((*pat)->outline, [&](VertexRec *v) {
      drawn |= isNotch(v) && hypot(v->pos.x - at0.x, v->pos.y - at0.y) <= tol;
    });
    if (drawn) continue;
    DxfPoint q;
    memset(&q, 0, sizeof q);
    const DPoint from = atA ? a : b, to = atA ? b : a;
    q.x = from.x;
    q.y = from.y;
    q.angle = atan2(to.y - from.y, to.x - from.x) * 180.0 / kPi;
    q.elevation = q.thickness = (double)kDxfNoValue;
    VertexRec *v = placeNotchVertex(pat, atA ? ea : eb, atA ? va : vb, atA ? pa : pb, tol);
    if (!v) continue;
    /* The length is in file units, the scale is applied by makeNotch. */
    q.z = hypot(to.x - from.x, to.y - from.y);
    makeNotch(v, &q, kDxfSlotNotches);
    v->curveKind = kNotchSlit;
    setNotchExchangeKind(v, kDxfNotchSlitLine);
    if ((atA ? da : db) <= tol && !hasRuleNumber(v)) ruleNumberFromLabelAt(v, block, from);
    *added = true;
  }
}

}  // namespace

/* The file's notch kind lives in the vertex's second spare word, which the vertex copies carry. */
void setNotchExchangeKind(VertexRec *v, int32_t kind) { v->auxLong2 = kind; }
int32_t notchExchangeKind(const VertexRec *v) {
  return v->kind == kVertexCurve && v->auxLong2 > 0 && v->auxLong2 <= kDxfNotchU ? v->auxLong2 : 0;
}

VertexRec *placeNotchVertex(PatRec **, EdgeRec *edge, VertexRec *vertex, DPoint at, double tol) {
  /* A vertex within the tolerance that is no notch yet takes the notch; a notch vertex there
     already gets a new vertex beside it, so that close notches stay distinct. */
  if (!vertex && edge) {
    if (hypot(edge->start->pos.x - at.x, edge->start->pos.y - at.y) <= tol && !isNotch(edge->start))
      vertex = edge->start;
    else if (hypot(edge->end->pos.x - at.x, edge->end->pos.y - at.y) <= tol && !isNotch(edge->end))
      vertex = edge->end;
  }
  if (vertex && !isNotch(vertex)) return vertex;
  if (!edge && vertex) {
    /* The nearest point is a notch vertex itself: the new one goes on its outgoing edge. */
    edge = vertex->outEdge;
    const double len = hypot(vertex->next->pos.x - vertex->pos.x, vertex->next->pos.y - vertex->pos.y);
    if (!edge || len <= 2 * tol) return nullptr;
    at = makeDPt(vertex->pos.x + (vertex->next->pos.x - vertex->pos.x) * tol / len,
                 vertex->pos.y + (vertex->next->pos.y - vertex->pos.y) * tol / len);
  }
  if (!edge) return nullptr;
  VertexRec *v = splitEdgeAtPt(at, edge, kVertexCorner);
  if (!v) {
    if (gMemFailed) dxfOutOfMemory();
    return nullptr;
  }
  disposeEdge(edge);
  v->flags &= (uint16_t)~kVFlagSel1;
  setVertexRuleLabel(v, dxfNoRuleNumber());
  return v;
}

void notchesFromSlots(PatRec **pat, const DxfBlock *block, int boundary, const DxfLayerSet *cutLine) {
  bool added = false;
  const double tol = dxfFileTolerance();
  for (int32_t slot : kaNotchSlots) {
    DxfLayerSet *set = slotSet(block, slot);
    if (!set || set->points.count == 0) continue;
    std::vector<char> used((size_t)set->points.count, 0);
    forRing((*pat)->outline, [&](VertexRec *v) {
      if (isNotch(v)) return;
      for (int32_t i = 0; i < set->points.count; i++) {
        DxfPoint *q = at<DxfPoint>(set->points, i);
        if (used[(size_t)i] || !finitePt(q->x, q->y)) continue;
        if (equalDPt(v->pos, makeDPt(q->x, q->y))) {
          makeNotch(v, q, slot);
          used[(size_t)i] = 1;
          return;
        }
      }
    });
    if (!boundary) continue;
    /* Notches between the boundary's vertices: on the nearest boundary point within the file's
       tolerance, a vertex made there. */
    for (int32_t i = 0; i < set->points.count; i++) {
      DxfPoint *q = at<DxfPoint>(set->points, i);
      if (used[(size_t)i] || !finitePt(q->x, q->y)) continue;
      const DPoint p = makeDPt(q->x, q->y);
      bool onNotch = false;
      forRing((*pat)->outline, [&](VertexRec *v) { onNotch |= isNotch(v) && equalDPt(v->pos, p); });
      if (onNotch) continue;  /* the same notch given twice */
      EdgeRec *edge = nullptr;
      VertexRec *vertex = nullptr;
      DPoint foot;
      const double d = nearestOnOutline(pat, p, &edge, &vertex, &foot);
      if (!withinReach(d, p, tol, cutLine)) {
        if (!onInternalVertex(block, q)) dxfWarn(block, kDxfMsgNotchOffBoundary);
        continue;
      }
      /* A notch given on both lines (the cut line's beside the sew line's) is one notch. */
      bool given = false;
      if (d > tol)
        forRing((*pat)->outline, [&](VertexRec *v) {
          given |= isNotch(v) && hypot(v->pos.x - foot.x, v->pos.y - foot.y) <= tol;
        });
      if (given) continue;
      VertexRec *v = placeNotchVertex(pat, edge, vertex, foot, tol);
      if (!v) continue;
      makeNotch(v, q, slot);
      /* The notch's grade label stands where the file put the notch, which the rounding of
         the file's numbers leaves a little beside the edge: it grades the vertex made on the
         edge, else that notch would stay put in every other size. */
      if (d <= tol && !hasRuleNumber(v)) ruleNumberFromLabelAt(v, block, p);
      added = true;
    }
  }
  if (boundary) slitNotchesFromLines(pat, block, tol, &added, cutLine);
  if (added) renumberOutline(pat);
}

double dxfFileTolerance(void) {
  const char *text = dxfHeaderValue(kDxfHeaderTolerance);
  char *end = nullptr;
  const double t = text[0] ? strtod(text, &end) : 0.0;
  if (end && end != text && isfinite(t) && t > 0 && t < 100) return t;
  return gDxfImport.metric ? 0.152 : 0.006;
}

/* ---------------------------------------------------------------- curves */

namespace {

/* The selected vertices of the outline become spline nodes. */
void selectedToCurvePoints(PatRec **pat) {
  if (((*pat)->attrs & kAttrOpen) && (*pat)->outline) (*pat)->outline->prev->flags &= (uint16_t)~kVFlagSel1;
  VertexRec *first = selVerticesToCurvePoints((*pat)->outline, 0);
  if (first) (*pat)->outline = first;
  else if (gMemFailed) dxfOutOfMemory();
  forRing((*pat)->outline, [](VertexRec *v) { v->flags &= (uint16_t)~kVFlagSel1; });
}

void curvesFromLayer3(PatRec **pat, const DxfBlock *block) {
  int o = gDxfOrigin;
  bool ruleA = (o == kDxfOriginLectra && gDxfImport.astmVersion > 3) || o == kDxfOriginOpti;
  bool ruleB = o == kDxfOriginOpti || o == kDxfOriginAssyst;
  bool ruleC = o == kDxfOriginAssyst || o == kDxfOriginPad || o == kDxfOriginTravenix ||
               o == kDxfOriginTesan;
  bool any = false;
  forRing((*pat)->outline, [&](VertexRec *v) {
    bool onCurvePt = onSlotPoint(block, kDxfSlotCurvePoints, v->pos, true);
    /* The sizes of a nest are graded vertex by vertex from their outlines: a curve point stays
       a vertex, marked as a graded curve point, so that every size keeps it where its block
       has it (a spline node between two graded ends would only follow them). */
    if (gDxfImport.sizeBlocks && onCurvePt && !isNotch(v)) {
      v->flags |= kVFlagGradedCurvePt;
      return;
    }
    bool byRuleA = ruleA && !isNotch(v) && !onSlotPoint(block, kDxfSlotTurnPoints, v->pos, false);
    if (!onCurvePt && !byRuleA) return;
    if (isNotch(v)) {
      if (ruleB) v->flags2 |= kVFlag2NotchOnCurve;
      dxfWarn(nullptr, kDxfMsgNotchOnCurve);
    } else if (!hasRuleNumber(v) || ruleC) {
      v->flags |= kVFlagSel1;
      any = true;
    } else {
      v->flags |= kVFlagGradedCurvePt;
      dxfWarn(nullptr, kDxfMsgGradedCurvePoint);
    }
  });
  if (any) selectedToCurvePoints(pat);
}

void rotatePt(DPoint c, DPoint p, double a, DPoint *out) {
  double dx = p.x - c.x, dy = p.y - c.y;
  out->x = c.x + dx * cos(a) - dy * sin(a);
  out->y = c.y + dx * sin(a) + dy * cos(a);
}

double normAngle(double a) {
  if (a < -2 * kPi) a += 2 * kPi;
  if (a < 0) a += 2 * kPi;
  if (a > 2 * kPi) a -= 2 * kPi;
  return a;
}

}  // namespace

int dxfBulgeArc(DPoint p, DPoint q, double b, DxfArcRec *arc) {
  double x1 = p.x, y1 = p.y, x2 = q.x, y2 = q.y;
  if (!isfinite(b) || b == 0.0 || !finitePt(x1, y1) || !finitePt(x2, y2)) return 0;
  if (x1 == x2 && y1 == y2) return 0;
  double phi;
  if (y1 == y2) phi = x1 <= x2 ? 3 * kPi / 2 : kPi / 2;
  else if (x1 == x2) phi = y2 <= y1 ? 2 * kPi : kPi;
  else phi = atan((x1 - x2) / (y2 - y1));
  double start, end, r;
  DPoint c;
  if (b == 1.0 || b == -1.0) {
    c = makeDPt((x1 + x2) / 2, (y1 + y2) / 2);
    r = hypot(x2 - c.x, y2 - c.y);
    start = phi - kPi / 2;
    end = start + kPi;
  } else {
    double h = atan(2 * b / (1 - b * b));
    /* From Q - P = 2 r sin h (-sin phi, cos phi): a vertical chord takes its radius from the
       Y difference as Q minus P (P minus Q would put the centre on the wrong side). */
    if (x1 == x2) r = (y2 - y1) / (2 * cos(phi) * sin(h));
    else r = (x1 - x2) / (2 * sin(phi) * sin(h));
    start = phi - h;
    end = phi + h;
    c = makeDPt(x1 - r * cos(start), y1 - r * sin(start));
    if (r < 0) {
      h += kPi;
      start = phi - h;
      end = phi + h;
      r = -r;
    }
  }
  if (!isfinite(r) || !finitePt(c.x, c.y)) return 0;
  start = normAngle(start);
  end = normAngle(end);
  if (b < 0) {
    double t = start;
    start = end;
    end = t;
  }
  arc->centre = c;
  arc->radius = r;
  arc->start = start;
  arc->end = end;
  return 1;
}

int dxfBulgeArcPoints(DPoint p, DPoint q, double b, DPoint *pts) {
  DxfArcRec arc;
  if (!dxfBulgeArc(p, q, b, &arc)) return 0;
  double s = arc.start * 180 / kPi, e = arc.end * 180 / kPi;
  if (e < s) e += 360;
  double span = e - s;
  double nf = span / 90 * 10;
  int n = (int)lround(nf < 3 ? 3 : nf);
  if (n > kDxfArcPointsMax) n = kDxfArcPointsMax;
  /* The points run from p towards q: the turn about the centre from p has the sign that brings
     p to q the short way round for |b| < 1 (and the long way for |b| > 1). */
  double sweep = 4 * atan(fabs(b));
  double dirSign = b > 0 ? 1.0 : -1.0;
  double step = dirSign * sweep / (n + 1);
  for (int k = 1; k <= n; k++) rotatePt(arc.centre, p, step * k, &pts[k - 1]);
  return n;
}

namespace {

/* Arcs from the bulges of the boundary (or internal) polyline just made. */
void arcsFromBulges(PatRec **pat, const DxfBlock *block) {
  long nb = gaBulges.count;
  if (nb == 0) return;
  /* The outline runs in the polyline's order from its first vertex. */
  VertexRec *first = (*pat)->outline;
  long nv = 0;
  forRing(first, [&](VertexRec *) { nv++; });
  VertexRec **ring = (VertexRec **)calloc((size_t)nv, sizeof(VertexRec *));
  uint8_t *arcOut = (uint8_t *)calloc((size_t)nv + 1, 1);
  if (!ring || !arcOut) {
    free(ring);
    free(arcOut);
    dxfOutOfMemory();
    return;
  }
  long k = 0;
  forRing(first, [&](VertexRec *v) { ring[k++] = v; });
  bool open = ((*pat)->attrs & kAttrOpen) != 0;
  long limit = nv < nb ? nv : nb;
  for (long i = 0; i < limit; i++)
    if (gaBulges.values[i] != 0.0 && (!open || i < nv - 1)) arcOut[i] = 1;
  auto selectIfSmooth = [&](long i) {
    VertexRec *v = ring[i];
    long prev = (i + nv - 1) % nv;
    if (isNotch(v) || onSlotPoint(block, kDxfSlotTurnPoints, v->pos, false)) return;
    if (!arcOut[prev] || !arcOut[i] || !hasRuleNumber(v)) return;
    DxfArcRec in, out;
    if (!dxfBulgeArc(ring[prev]->pos, v->pos, -gaBulges.values[prev], &in) ||
        !dxfBulgeArc(v->pos, ring[(i + 1) % nv]->pos, -gaBulges.values[i], &out))
      return;
    /* The tangents at v are perpendicular to the radii from the two centres. */
    double ax = v->pos.x - in.centre.x, ay = v->pos.y - in.centre.y;
    double bx = v->pos.x - out.centre.x, by = v->pos.y - out.centre.y;
    double la = hypot(ax, ay), lb = hypot(bx, by);
    if (la <= 0 || lb <= 0) return;
    double cosT = fabs((ax * bx + ay * by) / (la * lb));
    if (cosT > 0.996194698091746) v->flags |= kVFlagSel1;
  };
  for (long i = 1; i < limit; i++) selectIfSmooth(i);
  if (limit > 0 && gaBulges.values[0] != 0.0 && !open) selectIfSmooth(0);
  /* Each arc edge gets its points, which become the curve's interior nodes. */
  bool any = false;
  for (long i = 0; i < limit; i++) {
    if (!arcOut[i]) continue;
    VertexRec *a = ring[i];
    VertexRec *b = ring[(i + 1) % nv];
    DPoint pts[kDxfArcPointsMax];
    int n = dxfBulgeArcPoints(a->pos, b->pos, -gaBulges.values[i], pts);
    EdgeRec *edge = a->outEdge;
    for (int j = 0; j < n && edge; j++) {
      VertexRec *nvtx = splitEdgeAtPt(pts[j], edge, kVertexCorner);
      if (!nvtx) {
        dxfOutOfMemory();
        break;
      }
      disposeEdge(edge);
      nvtx->flags |= kVFlagSel1;
      setVertexPointNumber(nvtx, 0);
      setVertexRuleLabel(nvtx, dxfNoRuleNumber());
      edge = nvtx->outEdge;
      any = true;
    }
  }
  free(ring);
  free(arcOut);
  if (any) selectedToCurvePoints(pat);
}

void curvesForPat(PatRec **pat, const DxfBlock *block) {
  if (gDxfImport.noBulge) curvesFromLayer3(pat, block);
  else arcsFromBulges(pat, block);
}

}  // namespace

/* ---------------------------------------------------------------- rule numbers */

void ruleNumbersFromLabels(PatRec **pat, const DxfBlock *block, int32_t slot, int inner) {
  DxfLayerSet *set = slotSet(block, slot);
  if (!set || set->gradeLabels.count == 0) return;
  VertexRec *first = inner ? (*pat)->innerPoints : (*pat)->outline;
  forRing(first, [&](VertexRec *v) {
    if (v == (*pat)->refPoint || hasRuleNumber(v)) return;
    if (const DxfText *t = gradeLabelAt(set, v->pos)) setVertexRuleLabel(v, labelNumber(t->string));
  });
}

/* ---------------------------------------------------------------- texts */

namespace {

/* The part of a piece text's place that its frame, held in whole file units until the
   finishing scales the piece, could not take; given back after the scaling. */
struct TextRemainder {
  PatRec **pat;
  AnnotRec *annot;
  DPoint rest;  /* file units */
};
std::vector<TextRemainder> sTextRemainders;

}  // namespace

void clearDxfTextRemainders(void) { sTextRemainders.clear(); }
long dxfTextRemainderCount(void) { return (long)sTextRemainders.size(); }
int dxfTextRemainderAt(long i, PatRec ***pat, AnnotRec **annot, DPoint *rest) {
  if (i < 0 || i >= (long)sTextRemainders.size()) return 0;
  *pat = sTextRemainders[(size_t)i].pat;
  *annot = sTextRemainders[(size_t)i].annot;
  *rest = sTextRemainders[(size_t)i].rest;
  return 1;
}

int annotFromDxfText(const DxfText *text, PatRec **pat) {
  if (!text || !text->string || !gCurPatDoc) return 0;
  if (!finitePt(text->x, text->y)) return 0;
  DPoint ins = makeDPt(text->x, text->y);
  if (pat) {
    DxfPatInfo *info = dxfPatInfo(pat, 0);
    if (info) ins = makeDPt(ins.x + info->position.x, ins.y + info->position.y);
  } else {
    ins = makeDPt(ins.x * gDxfImport.scale, ins.y * gDxfImport.scale);
  }
  /* An annotation's frame is held in whole model units of the drawing's range. */
  if (fabs(ins.x) > kPatOffsetLimit || fabs(ins.y) > kPatOffsetLimit) return 0;
  size_t n = strlen(text->string);
  Handle h = NewHandle((Size)(n ? n : 1));
  if (allocFailed(h)) {
    dxfOutOfMemory();
    return 0;
  }
  for (size_t i = 0; i < n; i++) (*h)[i] = text->string[i] == '\\' ? '\r' : text->string[i];
  DocObjLists **lists = (*gCurPatDoc)->objLists;
  AnnotRec *before = lists ? (*lists)->annots : nullptr;
  makeAnnot(gCurPatDoc, (int32_t)n, h, 0);
  DisposeHandle(h);
  AnnotRec *a = lists ? (*lists)->annots : nullptr;
  if (!a || a == before) {
    if (gMemFailed) dxfOutOfMemory();
    return 0;
  }
  /* The file's point is the text's baseline: its top lies a text height above. A piece's
     text stands in file units until the finishing scales the piece with its annotations, so
     its height is taken in file units there. */
  double height = (double)a->textRect.bottom - a->textRect.top;
  if (pat && gDxfImport.scale > 0) height /= gDxfImport.scale;
  offsetAnnot(a, makeDPt(ins.x - a->textRect.left, ins.y - height - a->textRect.top));
  double rot = text->rotation;
  const bool turned = isfinite(rot) && fabs(rot) >= 0.0001;
  if (pat && !turned) {
    const DPoint rest = makeDPt(ins.x - a->textRect.left, ins.y - height - a->textRect.top);
    if (fabs(rest.x) > 1e-9 || fabs(rest.y) > 1e-9) sTextRemainders.push_back({pat, a, rest});
  }
  if (turned) {
    double t = -rot * kPi / 180.0;
    DPoint c = makeDPt(((double)a->textRect.left + a->textRect.right) / 2,
                       ((double)a->textRect.top + a->textRect.bottom) / 2);
    DPoint tl = makeDPt(a->textRect.left, a->textRect.top), tl2;
    rotatePt(c, tl, t, &tl2);
    if (rotateAnnot(a, cos(t), sin(t), 0)) offsetAnnot(a, makeDPt(tl2.x - tl.x, tl2.y - tl.y));
  }
  deselectAnnot(a, 1);
  a->hScale = a->vScale = 1.0 / gDxfImport.scale;
  if (pat && !attachAnnotToPat(a, pat, kLinkOwned)) {
    dxfOutOfMemory();
    return 0;
  }
  return 1;
}

namespace {

void textToAnnot(const DxfText *t, PatRec **pat) {
  if (!annotFromDxfText(t, pat)) dxfWarn(nullptr, kDxfMsgTextFailed);
}

/* The texts of slots 0 and 14 of a block; plain is the plain drawing's rule. */
void textsToAnnots(const DxfBlock *block, PatRec **pat, bool plain) {
  if (!plain && !gImportInternalLines) return;
  if (DxfLayerSet *set = slotSet(block, kDxfSlotAnnotations))
    for (int32_t i = 0; i < set->texts.count; i++) textToAnnot(at<DxfText>(set->texts, i), pat);
  /* The texts of the internal lines' layer (not Gerber's, whose letters mark cut-outs) become
     annotations of the piece, linked so that the export writes them on that layer again. */
  if (DxfLayerSet *set = slotSet(block, kDxfSlotInternals); set && pat && !plain && gDxfOrigin != kDxfOriginGerber)
    for (int32_t i = 0; i < set->texts.count; i++) {
      AttachLinkRec *before = (*pat)->annotLinks;
      textToAnnot(at<DxfText>(set->texts, i), pat);
      if ((*pat)->annotLinks && (*pat)->annotLinks != before) (*pat)->annotLinks->linkFlags |= kDxfLinkInternalText;
    }
  DxfLayerSet *set = slotSet(block, kDxfSlotBoundary);
  if (!set) return;
  int o = gDxfOrigin;
  for (int32_t i = 0; i < set->texts.count; i++) {
    DxfText *t = at<DxfText>(set->texts, i);
    if (!t->string) continue;
    const char *value = nullptr;
    DxfPieceAttrKey key = dxfPieceAttrKey(t->string, &value);
    if (plain && key == kDxfAttrPieceName) {
      PatRec **named = pat ? pat : (gCurPatDoc ? (*gCurPatDoc)->firstPat : nullptr);
      if (named && value) setPatName(named, value);
      continue;
    }
    if (plain && !gImportInternalLines) continue;
    if (o == kDxfOriginGerber && strcmp(t->string, "ANNOTATION") == 0) continue;
    /* A piece's texts are linked so that the export writes them back on this layer, the
       ANNOTATION and CATEGORY values with their keys. */
    auto mark = [&](AttachLinkRec *before, uint8_t bits) {
      if (pat && !plain && (*pat)->annotLinks && (*pat)->annotLinks != before)
        (*pat)->annotLinks->linkFlags |= (uint8_t)(kDxfLinkPieceText | bits);
    };
    AttachLinkRec *before = pat ? (*pat)->annotLinks : nullptr;
    if (key == kDxfAttrAnnotation || (key == kDxfAttrCategory && !plain)) {
      if (key == kDxfAttrAnnotation &&
          (o == kDxfOriginAssyst || o == kDxfOriginBrowzwear || o == kDxfOriginGerber))
        continue;
      if (o == kDxfOriginTravenix || !value || !value[0]) continue;
      DxfText copy = *t;
      copy.string = const_cast<char *>(value);
      textToAnnot(&copy, pat);
      mark(before, key == kDxfAttrAnnotation ? kDxfLinkAnnotationKey : kDxfLinkCategoryKey);
    } else if (key == kDxfAttrNone) {
      textToAnnot(t, pat);
      mark(before, 0);
    }
  }
}

}  // namespace

/* ---------------------------------------------------------------- internals */

namespace {

struct InternalRun {
  PatRec **parent;
  const DxfBlock *block;
  int32_t index;
  int32_t counter;
  int32_t boundarySlot;  /* the slot the boundary came from, whose polylines are no internals */
};

bool gerberTextMark(const DxfLayerSet *set, DPoint p, bool exact) {
  for (int32_t i = 0; i < set->texts.count; i++) {
    DxfText *t = at<DxfText>(set->texts, i);
    if (!t->string) continue;
    bool here = exact ? (t->x == p.x && t->y == p.y)
                      : (fabs(t->x - p.x) < 0.0001 && fabs(t->y - p.y) < 0.0001);
    if (!here) continue;
    if (exact) {
      if (strchr(t->string, 'J')) return true;
    } else {
      for (const char *c = t->string; *c; c++)
        if (*c >= 'A' && *c <= 'Z') {
          if (strchr(gInternalMarkLetters, *c)) return true;
          break;
        }
    }
  }
  return false;
}

/* Links the internal just made (first in the document) to the parent. 0 when memory is short. */
int linkInternal(InternalRun *run, int32_t slot, bool cutOut) {
  PatRec **child = (*gCurPatDoc)->firstPat;
  DxfPatInfo *info = dxfPatInfo(child, 1);
  DxfPatInfo *pinfo = dxfPatInfo(run->parent, 1);
  if (!info || !pinfo) return 0;
  info->blockIndex = run->index;
  setPatInfoOffset(child, pinfo->position);
  setPatOffset(child, pinfo->position.x, pinfo->position.y);
  run->counter++;
  if (pinfo->texts[kDxfInfoPieceName][0]) {
    /* 240 characters of the parent's name and the counter (at most 11) fit one text. */
    char name[kDxfValueBytes];
    snprintf(name, sizeof name, "%.240s%3d", pinfo->texts[kDxfInfoPieceName], (int)run->counter);
    copyText(info->texts[kDxfInfoPieceName], name);
    setPatName(child, name);
  }
  if (pinfo->texts[kDxfInfoSize][0]) copyText(info->texts[kDxfInfoSize], pinfo->texts[kDxfInfoSize]);
  if (slot == kDxfSlotCutOuts || slot == 21 || cutOut) info->marks |= kDxfPatCutOut;
  /* A sew line is linked with bit 0 of its link's flags, which the export writes back on the
     sew line's layer. */
  const bool sew = slot == kDxfSlotSewLine || slot == 22;
  if (!linkChildPat(child, run->parent, (uint8_t)(kLinkOwned | (sew ? kDxfLinkSewLine : 0)), 0)) {
    dxfOutOfMemory();
    return 0;
  }
  return 1;
}

/* The polylines of slot as internals; 0 when one failed (which ends the block's internals). */
int internalPolylines(InternalRun *run, int32_t slot) {
  DxfLayerSet *set = slotSet(run->block, slot);
  if (!set) return 1;
  for (int32_t i = 0; i < set->polylines.count; i++) {
    DxfPolyline *pl = at<DxfPolyline>(set->polylines, i);
    int skip = 0;
    if (!patFromDxfPolyline(pl, 1, &skip)) {
      if (skip) continue;
      return 0;
    }
    PatRec **pat = (*gCurPatDoc)->firstPat;
    notchesFromSlots(pat, run->block, 0);
    ruleNumbersFromLabels(pat, run->block, slot, 0);
    ruleNumbersFromLabels(pat, run->block, kDxfSlotTurnPoints, 0);
    ruleNumbersFromLabels(pat, run->block, kDxfSlotNotches, 0);
    ruleNumbersFromLabels(pat, run->block, kDxfSlotCurvePoints, 0);
    curvesForPat(pat, run->block);
    DxfVertex *v0 = at<DxfVertex>(pl->vertices, 0);
    bool mark = gDxfOrigin == kDxfOriginGerber && gerberTextMark(set, makeDPt(v0->x, v0->y), true);
    if (!linkInternal(run, slot, mark)) return 0;
  }
  return 1;
}

int internalLines(InternalRun *run, int32_t slot) {
  DxfLayerSet *set = slotSet(run->block, slot);
  if (!set) return 1;
  for (int32_t i = 0; i < set->lines.count; i++) {
    DxfLine *l = at<DxfLine>(set->lines, i);
    if (!finitePt(l->x1, l->y1) || !finitePt(l->x2, l->y2)) return 0;
    if (fabs(l->x1 - l->x2) < 0.0001 && fabs(l->y1 - l->y2) < 0.0001) continue;
    PatRec **pat = twoPointPat(makeDPt(l->x1, l->y1), makeDPt(l->x2, l->y2), 1);
    if (!pat) return 0;
    int32_t number = 1;
    forRing((*pat)->outline, [&](VertexRec *v) {
      setVertexPointNumber(v, number++);
      setVertexRuleLabel(v, dxfNoRuleNumber());
    });
    ruleNumbersFromLabels(pat, run->block, slot, 0);
    ruleNumbersFromLabels(pat, run->block, kDxfSlotTurnPoints, 0);
    bool mark = gDxfOrigin == kDxfOriginGerber && !gGerberTextMarksOff &&
                gerberTextMark(set, makeDPt(l->x1, l->y1), false);
    if (!linkInternal(run, slot, mark)) return 0;
  }
  return 1;
}

void translateInternals(InternalRun *run) {
  auto polySlot = [&](int32_t slot, int32_t lectra) {
    DxfLayerSet *alt = slotSet(run->block, lectra);
    if (gDxfOrigin == kDxfOriginLectra && gDxfImport.astmVersion > 3 && alt && alt->polylines.count)
      return lectra;
    return slot;
  };
  bool ok = internalPolylines(run, polySlot(kDxfSlotCutOuts, 21));
  if (ok && gImportInternalLines) ok = internalPolylines(run, polySlot(kDxfSlotInternals, 20));
  if (ok) ok = internalLines(run, kDxfSlotCutOuts);
  if (ok && gImportInternalLines) ok = internalLines(run, kDxfSlotInternals);
  /* A sew line that is the boundary already (files that give the sew line as their piece) is
     not taken a second time as an internal. */
  const int32_t sewSlot = polySlot(kDxfSlotSewLine, 22);
  if (ok && gImportSewLines && sewSlot != run->boundarySlot) ok = internalPolylines(run, sewSlot);
  if (ok && gImportSewLines) ok = internalLines(run, kDxfSlotSewLine);
}

}  // namespace

/* ---------------------------------------------------------------- the AAMA block */

namespace {

bool isVerticalRotation(double c, double s) {
  return fabs(c) < 0.0001 && (fabs(s - 1) < 0.0001 || fabs(s + 1) < 0.0001);
}

/* The block's pattern as its INSERT places it: scaled by the insert's factors and turned by its
   rotation about the block's base point (the origin of the block's coordinates), its family
   and annotations with it. The grain turns with the piece. A mirroring (negative) scale is
   not taken. */
void placeAsInserted(PatRec **pat, const DxfInsert *ins) {
  const double sx = ins->xScale, sy = ins->yScale;
  /* A piece the insert scales or turns keeps its texts' frames as they are turned with it. */
  if (fabs(sx - 1) > 1e-9 || fabs(sy - 1) > 1e-9 || (isfinite(ins->rotation) && fabs(fmod(ins->rotation, 360.0)) >= 1e-9))
    std::erase_if(sTextRemainders, [pat](const TextRemainder &r) { return r.pat == pat; });
  /* The scaled outline must stay within the coordinates the import takes at all. */
  double reach = 0;
  forRing((*pat)->outline, [&](VertexRec *v) { reach = fmax(reach, fmax(fabs(v->pos.x), fabs(v->pos.y))); });
  const bool scaled = isfinite(sx) && isfinite(sy) && sx > 1e-4 && sy > 1e-4 &&
                      (fabs(sx - 1) > 1e-9 || fabs(sy - 1) > 1e-9) && reach * fmax(sx, sy) <= kDxfCoordLimit;
  if (scaled) scalePatAll(pat, sx, sy, 0, 1, 0);
  double c = 1, s = 0;
  if (isfinite(ins->rotation) && fabs(fmod(ins->rotation, 360.0)) >= 1e-9) {
    /* Counter-clockwise with the file's y up is clockwise here, where y points down. */
    const double a = -ins->rotation * kPi / 180.0;
    const bool wasVertical = isVerticalRotation((*pat)->rotCos, (*pat)->rotSin);
    if (rotatePat(pat, makeDPt(0, 0), cos(a), sin(a))) {
      c = cos(a), s = sin(a);
      addPatFamilyRotation(pat, c, s, 0);
      const bool vertical = isVerticalRotation((*pat)->rotCos, (*pat)->rotSin);
      if (wasVertical != vertical) gDxfImport.verticalGrains += vertical ? 1 : -1;
    }
  }
  if (!scaled && s == 0 && c == 1) return;
  /* The grade rules come later (from the RUL table, in the block's coordinates): the piece and
     its internals keep what was done to them. */
  auto keep = [&](PatRec **p) {
    DxfPatInfo *info = dxfPatInfo(p, 1);
    if (!info) return;
    info->inserted = 1;
    info->insertScaleX = scaled ? sx : 1;
    info->insertScaleY = scaled ? sy : 1;
    info->insertCos = c;
    info->insertSin = s;
  };
  keep(pat);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) keep((PatRec **)l->object);
}

}  // namespace

namespace {

/* The first insert of each block name, while translateDXFModel goes through the blocks: a
   file of thousands of pieces is then not searched once for every block. */
const std::unordered_map<std::string, const DxfInsert *> *sFirstInserts = nullptr;

std::unordered_map<std::string, const DxfInsert *> firstInsertsOfModel(void) {
  std::unordered_map<std::string, const DxfInsert *> first;
  for (int32_t i = 0; i < gDxfModel->inserts.count; i++) {
    const DxfInsert *ins = at<DxfInsert>(gDxfModel->inserts, i);
    if (ins->blockName) first.emplace(ins->blockName, ins);
  }
  return first;
}

/* The first insert of the model that places the block named name; nil when none does. */
const DxfInsert *firstInsertOf(const char *name) {
  if (sFirstInserts) {
    auto found = sFirstInserts->find(name);
    return found == sFirstInserts->end() ? nullptr : found->second;
  }
  for (int32_t i = 0; i < gDxfModel->inserts.count; i++) {
    const DxfInsert *ins = at<DxfInsert>(gDxfModel->inserts, i);
    if (ins->blockName && strcmp(ins->blockName, name) == 0) return ins;
  }
  return nullptr;
}

/* The two neighbouring outline vertices that both lie on the line l (within tol of it),
   when there are such; *a and *b are left as they are otherwise. */
void foldEdgeOnLine(PatRec **pat, const DxfLine *l, double tol, VertexRec **a, VertexRec **b) {
  double la = 0, lb = 0, lc = 0;
  if (!normLineFromPts(makeDPt(l->x1, l->y1), makeDPt(l->x2, l->y2), &la, &lb, &lc)) return;
  auto onLine = [&](const VertexRec *v) { return fabs(la * v->pos.x + lb * v->pos.y + lc) <= tol; };
  VertexRec *first = (*pat)->outline;
  for (VertexRec *v = first; v && v->next;) {
    if (onLine(v) && onLine(v->next)) {
      *a = v;
      *b = v->next;
      return;
    }
    if ((v = v->next) == first) break;
  }
}

/* The file's cut line of a piece whose outline is the sew line: one internal (its polylines
   chained when there are several), marked so that the finishing makes it the seam allowance.
   0 when memory ran out. */
int cutLineInternal(InternalRun *run, DxfLayerSet *set) {
  DxfPolyline *pl = at<DxfPolyline>(set->polylines, 0);
  if (set->polylines.count > 1) {
    const int32_t j = joinDxfPolylines(set);
    if (gDxfMemFailed) return 0;
    if (j >= 0) pl = at<DxfPolyline>(set->polylines, j);
  }
  int skip = 0;
  if (!patFromDxfPolyline(pl, 0, &skip)) return skip || !gDxfMemFailed;
  PatRec **cut = (*gCurPatDoc)->firstPat;
  if (!linkInternal(run, kDxfSlotBoundary, false)) return 0;
  DxfPatInfo *info = dxfPatInfo(cut, 1);
  if (!info) return 0;
  info->marks |= kDxfPatCutLine;
  /* No piece name: the sizes of a nest are matched by piece name, and the cut line is no
     internal to grade with them (the seam allowance it becomes follows the graded sew line). */
  info->texts[kDxfInfoPieceName][0] = 0;
  return 1;
}

}  // namespace

int translateDXFBlock(DxfBlock *block, int32_t index) {
  /* 1. The boundary. */
  int32_t bslot = kDxfSlotBoundary;
  DxfLayerSet *sew = slotSet(block, kDxfSlotSewLine);
  /* The sew line is the piece's outline in newer ASTM files of the author that gives its
     pieces so, and with the setting that asks for it; the cut line beside it (layer 1) then
     becomes the seam allowance between the two. */
  if (sew && sew->polylines.count &&
      ((gDxfOrigin == kDxfOriginLectra && gDxfImport.astmVersion > 3) ||
       gImportSewLines == kImportSewLinesAsOutline))
    bslot = kDxfSlotSewLine;
  DxfLayerSet *cutLine = nullptr;
  if (bslot == kDxfSlotSewLine) {
    cutLine = slotSet(block, kDxfSlotBoundary);
    if (cutLine && cutLine->polylines.count == 0) cutLine = nullptr;
  }
  DxfLayerSet *set = slotSet(block, bslot);
  if (!set) return 0;
  DxfPolyline *boundary = nullptr;
  bool fromInternals = false;
  bool joined = false;  /* several polylines chained into one */
  if (set->polylines.count == 0) {
    DxfLayerSet *internals = slotSet(block, kDxfSlotInternals);
    if (gDxfOrigin == kDxfOriginInvestr && internals && internals->polylines.count == 1) {
      boundary = at<DxfPolyline>(internals->polylines, 0);
      fromInternals = true;
    } else {
      dxfWarn(block, kDxfMsgNoBoundary);
      return 0;
    }
  } else if (set->polylines.count > 1) {
    dxfWarn(block, kDxfMsgNotOneBoundary);
    int32_t j = joinDxfPolylines(set);
    joined = j >= 0;
    boundary = at<DxfPolyline>(set->polylines, joined ? j : 0);
    if (gDxfMemFailed) return 0;
  } else {
    boundary = at<DxfPolyline>(set->polylines, 0);
  }
  int skip = 0;
  if (!patFromDxfPolyline(boundary, 0, &skip)) return skip ? 1 : 0;
  PatRec **pat = (*gCurPatDoc)->firstPat;
  DxfPatInfo *info = dxfPatInfo(pat, 1);
  if (!info) return 0;
  /* 2. The name. */
  if (block->name) setPatName(pat, block->name);
  /* 3. Notches. */
  notchesFromSlots(pat, block, 1, cutLine);
  /* The notches of a sew line stay on it: the seam allowance's builder carries a point whose
     direction is set to the cut line along that direction, which for a notch pointing into
     the piece is the far side of the cut line. */
  if (cutLine)
    forRing((*pat)->outline, [](VertexRec *v) {
      if (isNotch(v)) v->dirMode = 0;
    });
  /* 4. Piece attributes. */
  DxfLayerSet *attrs = slotSet(block, kDxfSlotBoundary);
  for (int32_t i = 0; attrs && i < attrs->texts.count; i++) {
    DxfText *t = at<DxfText>(attrs->texts, i);
    const char *value = nullptr;
    DxfPieceAttrKey key = t->string ? dxfPieceAttrKey(t->string, &value) : kDxfAttrNone;
    if (key != kDxfAttrNone && !setPatInfoAttr(pat, key, value)) return 0;
  }
  /* 5. Rule numbers of the outline. */
  if (bslot != kDxfSlotBoundary) ruleNumbersFromLabels(pat, block, bslot, 0);
  for (int32_t slot : {kDxfSlotBoundary, kDxfSlotTurnPoints, kDxfSlotNotches, kDxfSlotCurvePoints})
    ruleNumbersFromLabels(pat, block, slot, 0);
  /* 6. A block without a name takes the piece name. */
  if (!block->name && info->texts[kDxfInfoPieceName][0]) {
    size_t n = strlen(info->texts[kDxfInfoPieceName]);
    char *copy = (char *)NewPtr((Size)n + 1);
    if (allocFailed(copy)) {
      dxfOutOfMemory();
      return 0;
    }
    memcpy(copy, info->texts[kDxfInfoPieceName], n + 1);
    block->name = copy;
    setPatName(pat, copy);
  }
  /* 7. Curves. */
  if (gDxfImport.noBulge) {
    curvesFromLayer3(pat, block);
  } else {
    const char *sample = dxfHeaderValue(kDxfHeaderSampleSize);
    const char *size = info->texts[kDxfInfoSize];
    bool sampleSize = !(sample[0] && size[0] && strcmp(sample, size) != 0);
    if (sampleSize) {
      /* Several boundary polylines that did not chain into one give no arcs. */
      if (set->polylines.count != 1 && !fromInternals && !joined) {
        dxfWarn(block, kDxfMsgNotOneBoundary);
        return 0;
      }
      arcsFromBulges(pat, block);
    }
  }
  /* 8. Mirror line. */
  if (DxfLayerSet *mirror = slotSet(block, kDxfSlotMirror); mirror && mirror->lines.count) {
    DxfLine *l = at<DxfLine>(mirror->lines, 0);
    VertexRec *a = vertexAt(pat, l->x1, l->y1);
    VertexRec *b = vertexAt(pat, l->x2, l->y2);
    /* A fold line drawn along the cut line: the sew line's fold edge is the edge of two
       neighbours on it. */
    if ((!a || !b) && cutLine) foldEdgeOnLine(pat, l, dxfFileTolerance(), &a, &b);
    if (a && b) {
      a->flags2 |= kVFlag2MirrorEnd;
      b->flags2 |= kVFlag2MirrorEnd;
    } else {
      dxfWarn(block, kDxfMsgMirrorOffVertices);
    }
  }
  /* A notch of an exchange file cuts into its piece: a direction the file gives pointing out
     of the cut line (an angle of the other sense, a slit line drawn outward), or the default
     direction of a ring running the other way round, is turned in about the notch, with its
     curves in place so that the test is against the outline as cut. */
  turnRingNotchesInward((*pat)->outline);
  /* 9. Drill holes. */
  if (DxfLayerSet *holes = slotSet(block, kDxfSlotDrillHoles)) {
    for (int32_t i = 0; i < holes->points.count; i++) {
      DxfPoint *q = at<DxfPoint>(holes->points, i);
      if (!finitePt(q->x, q->y)) continue;
      VertexRec *v = tryAddPatPoint(q->x, q->y, pat);
      if (!v) {
        dxfOutOfMemory();
        return 0;
      }
      v->flags &= (uint16_t)~kVFlagSel1;
      setVertexRuleLabel(v, dxfNoRuleNumber());
    }
  }
  /* 10. Rule numbers of the inner points. */
  ruleNumbersFromLabels(pat, block, kDxfSlotTurnPoints, 1);
  ruleNumbersFromLabels(pat, block, kDxfSlotDrillHoles, 1);
  /* 11. Grain line. */
  if (DxfLayerSet *grain = slotSet(block, kDxfSlotGrain); grain && grain->lines.count) {
    if (grain->lines.count > 1) dxfWarn(block, kDxfMsgManyGrainLines);
    DxfLine *l = at<DxfLine>(grain->lines, 0);
    double a = 0, b = 0, c = 0;
    if (finitePt(l->x1, l->y1) && finitePt(l->x2, l->y2) &&
        normLineFromPts(makeDPt(l->x1, l->y1), makeDPt(l->x2, l->y2), &a, &b, &c)) {
      (*pat)->rotCos = b;
      (*pat)->rotSin = a;
      if (fabs(b) < 0.0001 && (fabs(a - 1) < 0.0001 || fabs(a + 1) < 0.0001))
        gDxfImport.verticalGrains++;
    }
  }
  /* 12. Position. */
  if (!block->name) {
    dxfWarn(block, kDxfMsgNoBlockName);
    return 0;
  }
  DPoint pos = makeDPt(0, 0);
  const DxfInsert *placed = firstInsertOf(block->name);
  if (placed && finitePt(placed->x, placed->y)) {
    double s = gDxfOrigin == kDxfOriginPad ? 1.0 : gDxfImport.scale;
    pos = makeDPt(placed->x * s, placed->y * s);
  }
  setPatInfoOffset(pat, pos);
  setPatOffset(pat, pos.x, pos.y);
  /* 13. Texts. */
  textsToAnnots(block, pat, false);
  /* 14. Block index. */
  info->blockIndex = index;
  /* 15. Internals. */
  if (!fromInternals) {
    InternalRun run = {pat, block, index, 0, bslot};
    if (cutLine && !cutLineInternal(&run, cutLine)) return 0;
    translateInternals(&run);
    if (gDxfMemFailed) return 0;
  }
  /* The insert's scale and turn, about the block's base point, with everything attached. */
  if (placed) placeAsInserted(pat, placed);
  /* 16. The pattern with its attachments selected. */
  selectPat(pat, 1);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) selectPat((PatRec **)l->object, 1);
  return 1;
}

void placeGRuleAsInserted(PatRec **pat, GRuleRec **rule) {
  const DxfPatInfo *info = dxfPatInfo(pat, 0);
  if (!rule || !info || !info->inserted) return;
  if (info->insertScaleX != 1 || info->insertScaleY != 1) scaleGRule(rule, info->insertScaleX, info->insertScaleY);
  if (info->insertCos != 1 || info->insertSin != 0) rotateGRule(rule, info->insertCos, info->insertSin);
}

/* ---------------------------------------------------------------- the whole model */

namespace {

/* The model and paper space blocks a drawing program writes ("$MODEL_SPACE", "*Paper_Space"):
   no piece, nothing to say about them, as long as they hold no boundary. */
bool isLayoutBlock(const DxfBlock *block) {
  if (!block->name || (block->name[0] != '$' && block->name[0] != '*')) return false;
  const DxfLayerSet *set = slotSet(block, kDxfSlotBoundary);
  return !set || set->polylines.count == 0;
}

/* Some piece name on two blocks of the model: the file gives a piece's sizes as blocks. */
bool hasSizeBlocks(void) {
  std::unordered_set<std::string> names;
  for (int32_t i = 0; i < gDxfModel->blocks.count; i++) {
    const DxfLayerSet *set = slotSet(at<DxfBlock>(gDxfModel->blocks, i), kDxfSlotBoundary);
    for (int32_t k = 0; set && k < set->texts.count; k++) {
      const DxfText *t = at<DxfText>(set->texts, k);
      const char *value = nullptr;
      if (!t->string || dxfPieceAttrKey(t->string, &value) != kDxfAttrPieceName || !value[0]) continue;
      if (!names.insert(value).second) return true;
      break;
    }
  }
  return false;
}

/* Blocks that gave no piece (a drawing's layout blocks alone, or boundaries of a kind the
   import does not read) leave the user an empty window: the file is said to have no patterns.
   New patterns come first in the document's list. */
void warnWhenNoPatternMade(void) {
  PatRec **first = (*gCurPatDoc)->firstPat;
  if (!first || (*first)->id < gDxfImport.firstNewPatId) dxfWarn(nullptr, kDxfMsgNoPatterns);
}

void openBlockProgress(long total) {
  Str255 title;
  GetIndString(title, kProgressTexts, kProgressDxfRead);
  openProgressDlog(title, 0, total);
}

}  // namespace

int translateDXFModel(short vol, long dirID) {
  if (!gCurPatDoc || !gDxfModel) return 0;
  (*gCurPatDoc)->grainDir = 1;
  gDxfImport.firstNewPatId = (*gCurPatDoc)->nextPatId;
  for (int32_t i = 0; i < gDxfModel->headerTexts.count; i++) {
    DxfText *t = at<DxfText>(gDxfModel->headerTexts, i);
    const char *value = nullptr;
    if (t->string && dxfHeaderKey(t->string, &value) != kDxfHeaderNone) continue;
    if (!annotFromDxfText(t, nullptr)) dxfWarn(nullptr, kDxfMsgTextFailed);
    if (gDxfMemFailed) return 0;
  }
  if (gDxfReadMode == kDxfReadPlain) return translatePlainDXFModel();
  if (gDxfModel->blocks.count == 0) {
    dxfWarn(nullptr, kDxfMsgNoPatterns);
    return 1;
  }
  gDxfImport.sizeBlocks = !dxfHeaderValue(kDxfHeaderRuleTable)[0] && hasSizeBlocks();
  openBlockProgress(gDxfModel->blocks.count);
  deselectAll(gCurPatDoc, 1);
  const std::unordered_map<std::string, const DxfInsert *> firstInserts = firstInsertsOfModel();
  sFirstInserts = &firstInserts;
  /* Whichever way the loop ends, the index goes with it. */
  struct IndexEnd {
    ~IndexEnd() { sFirstInserts = nullptr; }
  } indexEnd;
  for (int32_t i = 0; i < gDxfModel->blocks.count; i++) {
    DxfBlock *block = at<DxfBlock>(gDxfModel->blocks, i);
    if (isLayoutBlock(block)) {
      advanceProgress(1);
      continue;
    }
    gDxfImport.pieceBlocks++;
    /* A termination request ends the import between two pieces. */
    if (tbTerminationRequested()) {
      closeProgressDlog();
      return 0;
    }
    PatRec **before = (*gCurPatDoc)->firstPat;
    if (!translateDXFBlock(block, i)) {
      dxfWarn(block, kDxfMsgBlockFailed);
      if (gDxfMemFailed) {
        closeProgressDlog();
        return 0;
      }
    }
    /* A block of the file that gave no pattern (damaged, or without a boundary) is a piece
       the cutting room would miss: said, naming it. */
    if ((*gCurPatDoc)->firstPat == before) dxfWarn(block, kDxfMsgPieceLeftOut);
    advanceProgress(1);
  }
  closeProgressDlog();
  warnWhenNoPatternMade();
  if ((*gCurPatDoc)->firstPat) gradeImportedPats(vol, dirID);
  keepDxfFileState();
  return 1;
}

void keepDxfFileState(void) {
  if (!gCurPatDoc) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    DxfPatInfo *info = dxfPatInfo(p, 0);
    if (!info || info->fileKept) continue;
    info->fileKept = 1;
    info->fileScale = gDxfImport.scale;
    info->fileRulResult = gDxfImport.rulResult;
    info->fileOrigin = gDxfOrigin;
  }
}

/* ---------------------------------------------------------------- the plain drawing */

namespace {

/* A plain polyline as a pattern; 1 made, 0 failed, -1 no pattern without an error. */
int plainPolyline(const DxfPolyline *pl, const DxfBlock *block) {
  int skip = 0;
  if (!patFromDxfPolyline(pl, (pl->flags & 1) ? 0 : 1, &skip)) return skip ? -1 : 0;
  PatRec **pat = (*gCurPatDoc)->firstPat;
  bool bulge = false;
  for (long i = 0; i < gaBulges.count; i++) bulge |= gaBulges.values[i] != 0.0;
  if (bulge) arcsFromBulges(pat, block);
  deselectPat(pat, 1);
  return 1;
}

int plainLine(const DxfLine *l) {
  if (!finitePt(l->x1, l->y1) || !finitePt(l->x2, l->y2)) return 0;
  if (l->x1 == l->x2 && l->y1 == l->y2) return -1;
  return twoPointPat(makeDPt(l->x1, l->y1), makeDPt(l->x2, l->y2), 1) ? 1 : 0;
}

int plainSpline(const DxfSpline *sp) {
  int32_t nc = sp->controlCount;
  if (sp->degree != 3 || nc < 4 || sp->knotCount != nc + 4 || sp->controlsRead != nc ||
      sp->knotsRead != sp->knotCount || !sp->controls || !sp->knots)
    return -1;
  for (int32_t i = 0; i < nc; i++)
    if (!finitePt(sp->controls[i].x, sp->controls[i].y)) return 0;
  for (int32_t i = 0; i < sp->knotCount; i++)
    if (!isfinite(sp->knots[i]) || (i && sp->knots[i] < sp->knots[i - 1])) return 0;
  DPoint a = sp->controls[0], b = sp->controls[nc - 1];
  if (equalDPt(a, b)) return -1;
  PatRec **pat = twoPointPat(a, b, (sp->flags & 2) ? 0 : 1);
  if (!pat) return 0;
  /* The record's count is its node count plus one: for an order-4 spline of nc control points,
     nc - 3 spans and nc - 2 nodes. */
  SplineRec rec;
  memset(&rec, 0, sizeof rec);
  initSpline(&rec, nc - 1);
  if (!allocSplineArraysPts(&rec, 0)) {
    dxfOutOfMemory();
    return 0;
  }
  memcpy(*rec.ctrlPts, sp->controls, (size_t)nc * sizeof(DPoint));
  memcpy(*rec.knots, sp->knots, (size_t)sp->knotCount * sizeof(double));
  if (!nodesFromCtrl(&rec) || !refreshNewSpline(&rec) ||
      !setEdgeSpline((*pat)->outline->outEdge, &rec)) {
    freeSplineArrays(&rec);
    dxfOutOfMemory();
    return 0;
  }
  return 1;
}

/* A light polyline with bulges as the polyline of its points and bulges: its curved edges
   become arcs as a polyline's do. 1 made, 0 failed, -1 no pattern without an error. */
int plainBulgedLwPolyline(const DxfLwPolyline *lw, long n, const DxfBlock *block) {
  DxfPolyline *pl = newDxfPolyline();
  if (!pl) {
    dxfOutOfMemory();
    return 0;
  }
  pl->flags = lw->flags & 1;
  for (long i = 0; i < n; i++) {
    DxfVertex *v = newDxfVertex();
    if (!v || !appendDxfVertex(pl, v)) {
      disposeDxfVertex(v);
      disposeDxfPolyline(pl);
      dxfOutOfMemory();
      return 0;
    }
    v->x = lw->points[i].x;
    v->y = lw->points[i].y;
    v->bulge = lw->bulges[i];
  }
  int made = plainPolyline(pl, block);
  disposeDxfPolyline(pl);
  return made;
}

int plainLwPolyline(const DxfLwPolyline *lw, const DxfBlock *block) {
  long n = lw->pointsRead < lw->pointCount ? lw->pointsRead : lw->pointCount;
  if (!lw->points || n < 2) return -1;
  for (long i = 0; i < n; i++)
    if (!finitePt(lw->points[i].x, lw->points[i].y)) return 0;
  bool bulged = false;
  for (long i = 0; lw->bulges && i < n; i++) {
    if (!isfinite(lw->bulges[i])) return 0;
    bulged |= lw->bulges[i] != 0.0;
  }
  if (bulged) return plainBulgedLwPolyline(lw, n, block);
  Handle pts = NewHandle((Size)(n * (long)sizeof(DPoint)));
  if (allocFailed(pts)) {
    dxfOutOfMemory();
    return 0;
  }
  memcpy(*pts, lw->points, (size_t)n * sizeof(DPoint));
  int made = makePatFromPoints(gCurPatDoc, n, pts, (lw->flags & 1) ? 0 : 1);
  DisposeHandle(pts);
  if (!made) return 0;
  deselectPat((*gCurPatDoc)->firstPat, 1);
  return 1;
}

PatRec **firstPat(void) { return gCurPatDoc ? (*gCurPatDoc)->firstPat : nullptr; }

int plainCircle(const DxfCircle *c) {
  if (!finitePt(c->x, c->y) || !finiteCoord(c->radius) || c->radius <= 0) return 0;
  if (!makeCirclePat(makeDPt(c->x, c->y), c->radius)) return 0;
  deselectPat(firstPat(), 1);
  return 1;
}

int plainArc(const DxfArc *a) {
  if (!finitePt(a->x, a->y) || !finiteCoord(a->radius) || a->radius <= 0 ||
      !isfinite(a->startAngle) || !isfinite(a->endAngle))
    return 0;
  /* The clockwise arc of the system's coordinates (Y down) at angle t is the file's point at
     angle t (Y up): the file's counter-clockwise arc from start to end is that arc. */
  PatRec **before = firstPat();
  auto deg = [](double a) {
    double d = fmod(a, 360.0);
    return d < 0 ? d + 360.0 : d;
  };
  if (!makeArcCwPat(makeDPt(a->x, a->y), a->radius, deg(a->startAngle), deg(a->endAngle)))
    return 0;
  if (firstPat() == before) return 0;
  deselectPat(firstPat(), 1);
  return 1;
}

/* Whether the block holds an entity the plain translation would make a pattern of, or had
   one that the block's reading passed over. */
bool holdsOutlines(const DxfBlock *block) {
  const DxfLayerSet *set = slotSet(block, kDxfSlotBoundary);
  return block->outlinesPassedOver > 0 ||
         (set && (set->polylines.count || set->lines.count || set->splines.count || set->lwPolylines.count ||
                  set->circles.count || set->arcs.count));
}

/* The plain translation takes one block, the drawing's own entities: every other block the
   drawing places by an INSERT and that holds outlines is named, once; so is the block taken
   when its reading passed over some of its outlines. */
void warnInsertedBlocksLeftOut(const DxfBlock *translated) {
  if (translated->outlinesPassedOver > 0) dxfWarn(translated, kDxfMsgInsertedBlockLeftOut);
  std::unordered_set<std::string> said;
  for (int32_t i = 0; i < gDxfModel->inserts.count; i++) {
    const DxfInsert *ins = at<DxfInsert>(gDxfModel->inserts, i);
    if (!ins->blockName || !said.insert(ins->blockName).second) continue;
    for (int32_t b = 0; b < gDxfModel->blocks.count; b++) {
      const DxfBlock *block = at<DxfBlock>(gDxfModel->blocks, b);
      if (block == translated || !block->name || strcmp(block->name, ins->blockName) != 0) continue;
      if (holdsOutlines(block)) dxfWarn(block, kDxfMsgInsertedBlockLeftOut);
      break;
    }
  }
}

}  // namespace

int translatePlainDXFModel(void) {
  gDxfImport.firstNewPatId = (*gCurPatDoc)->nextPatId;
  if (gDxfModel->blocks.count == 0) {
    dxfWarn(nullptr, kDxfMsgNoPatterns);
    return 1;
  }
  DxfBlock *block = at<DxfBlock>(gDxfModel->blocks, 0);
  DxfLayerSet *set = slotSet(block, kDxfSlotBoundary);
  if (!set) {
    warnWhenNoPatternMade();
    return 1;
  }
  long total = (long)set->polylines.count + set->lines.count + set->splines.count +
               set->lwPolylines.count + set->circles.count + set->arcs.count;
  openBlockProgress(total);
  deselectAll(gCurPatDoc, 1);
  /* An entity that gives no pattern is skipped with message 32; the rest of the drawing is
     translated. */
  auto step = [&](int result) {
    if (result <= 0) dxfWarn(nullptr, kDxfMsgBlockFailed);
    advanceProgress(1);
    return !gDxfMemFailed;
  };
  bool ok = true;
  for (int32_t i = 0; ok && i < set->polylines.count; i++)
    ok = step(plainPolyline(at<DxfPolyline>(set->polylines, i), block));
  for (int32_t i = 0; ok && i < set->lines.count; i++) ok = step(plainLine(at<DxfLine>(set->lines, i)));
  for (int32_t i = 0; ok && i < set->splines.count; i++)
    ok = step(plainSpline(at<DxfSpline>(set->splines, i)));
  for (int32_t i = 0; ok && i < set->lwPolylines.count; i++)
    ok = step(plainLwPolyline(at<DxfLwPolyline>(set->lwPolylines, i), block));
  for (int32_t i = 0; ok && i < set->circles.count; i++)
    ok = step(plainCircle(at<DxfCircle>(set->circles, i)));
  for (int32_t i = 0; ok && i < set->arcs.count; i++) ok = step(plainArc(at<DxfArc>(set->arcs, i)));
  if (ok) textsToAnnots(block, nullptr, true);
  closeProgressDlog();
  if (gDxfMemFailed) return 0;
  warnInsertedBlocksLeftOut(block);
  warnWhenNoPatternMade();
  for (PatRec **p = firstPat(); p; p = (*p)->next) {
    if ((*p)->id < gDxfImport.firstNewPatId) break;
    deselectPat(p, 1);
    gDxfImport.inFileUnits = 1;  /* every entity's pattern is still in file units */
  }
  return 1;
}
