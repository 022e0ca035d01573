/*
 * ibatranslate.cpp: the IBA translation (see ibatranslate.h): the outline with its spline runs
 * and notches, inner points, the grading of every entity, internal and cut-out lines and the
 * notches placed from inner entities.
 *
 * Every walk over vertices or inner points counts the points each entity really gave, so an
 * entity without points, an unhandled type or a spline run that could not be made never moves
 * the later entities onto the wrong vertex.
 */
#include "design/exchange/ibatranslate.h"

#include <string.h>

#include <string>
#include <vector>

#include "design/exchange/dxfgrade.h"
#include "design/exchange/notchgrade.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizename.h"
#include "patmodel/splineruns.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "storage/commands/orientation.h"

uint8_t gIbaPatNamePref = 1;

namespace {

/* The cut-out mark of a linked line (seamMode). */
constexpr uint8_t kIbaLineCutOut = 0x10;

struct Ctx {
  const char *alert;
  const IbaTables *tb;
  int32_t count(int32_t i) const { return tb->blocks[i].count; }
  DPoint point(int32_t i, int32_t j) const {
    const int16_t *p = tb->blocks[i].points;
    return ibaPointToModel(p[2 * j], p[2 * j + 1]);
  }
  const IbaEntity &entity(int32_t i) const { return tb->entities[i]; }
};

/* The vertices an entity gives an outline or line: its points, a notch's second point left out. */
int32_t vertexCount(const Ctx &c, int32_t i) {
  const int32_t n = c.count(i);
  return c.entity(i).pointType == 6 && n >= 2 ? n - 1 : n;
}

/* The inner points from the head in ring order, the reference point left out. */
std::vector<VertexRec *> innerPointsInOrder(PatRec **pat) {
  std::vector<VertexRec *> points;
  VertexRec *head = (*pat)->innerPoints;
  for (VertexRec *p = head; p; p = p->next) {
    if (p != (*pat)->refPoint) points.push_back(p);
    if (p->next == head) break;
  }
  return points;
}

}  // namespace

DPoint ibaPointToModel(int32_t x, int32_t y) {
  return DPoint{x * (double)kModelUnitsPerCm * 0.01, y * (double)kModelUnitsPerCm * 0.01};
}

PatRec **addPattern(const char *alertName, const IbaTables *tb, int32_t first, int32_t end, int open,
                    int lineFlag) {
  Ctx c{alertName, tb};
  std::vector<DPoint> pts;
  std::vector<int32_t> spans;  /* vertices each entity gave */
  for (int32_t i = first; i < end; i++) {
    const uint8_t t = c.entity(i).pointType;
    if (!(t == 1 || t == 6 || t == 11 || t == 7 || (lineFlag && (t == 3 || t == 8))))
      ibaNamedAlert(alertName, "Unknown external point type");
    for (int32_t j = 0; j < c.count(i); j++)
      if (!(t == 6 && j == 1)) pts.push_back(c.point(i, j));
    spans.push_back(vertexCount(c, i));
  }
  if (pts.size() > (size_t)kIbaMaxPoints) {
    ibaNamedAlert(alertName, "more than 1000 points in one pattern - can't handle.");
    return nullptr;
  }
  Handle h = NewHandle((Size)(pts.size() ? pts.size() : 1) * (Size)sizeof(DPoint));
  if (allocFailed(h)) return nullptr;
  if (!pts.empty()) memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  const int made = pts.size() >= 2 && makePatFromPoints(gCurPatDoc, (long)pts.size(), h, open);
  DisposeHandle(h);
  if (!made) {
    ibaNamedAlert(alertName, "addPattern failed.");
    return nullptr;
  }
  PatRec **pat = (*gCurPatDoc)->firstPat;
  deselectPat(pat, 1);

  /* Spline runs: an entity of more than one vertex runs from its first vertex to the first
     vertex of the next entity. spans[k] becomes the vertices the entity keeps. */
  VertexRec *v = (*pat)->outline;
  const int32_t n = end - first;
  for (int32_t k = 0; k < n; k++) {
    const int32_t m = spans[(size_t)k];
    if (m <= 1) {
      if (m == 1) v = v->next;
      continue;
    }
    /* An open line's last run ends at its own last vertex, there being no next entity. */
    const bool lastOpen = open && k == n - 1;
    VertexRec *to = v;
    for (int32_t s = 0; s < (lastOpen ? m - 1 : m); s++) to = to->next;
    if (lastOpen && m == 2) {
      v = to->next;
      continue;
    }
    if (to != v && splineEdgeFromRun(v, to)) {
      spans[(size_t)k] = lastOpen ? 2 : 1;
    } else {
      ibaNamedAlert(alertName, "failure to make spline.");
    }
    v = lastOpen ? to->next : to;
  }
  /* Notches: the first vertex of a type-6 entity with its second point as the end point. */
  v = (*pat)->outline;
  for (int32_t k = 0; k < n; k++) {
    const int32_t i = first + k;
    if (spans[(size_t)k] >= 1 && c.entity(i).pointType == 6 && c.count(i) >= 2) {
      if (v->kind != kVertexCurve && !makeNotchVertex(v, 0)) return pat;
      *v->dirPoint = c.point(i, 1);
      v->dirMode = 1;
    }
    for (int32_t s = 0; s < spans[(size_t)k]; s++) v = v->next;
  }
  return pat;
}

GRuleRec **newIbaSizeRule(const IbaSizeRec *s) {
  GRuleRec **rule = newGRule(s->baseIndex, s->count);
  if (!rule) return nullptr;
  for (int32_t k = 0; k < s->count; k++) {
    (*rule)->isExplicit[k] = 0;
    (*rule)->sizeNames[k] = s->names[k] ? dupSizeName(s->names[k], nullptr) : nullptr;
  }
  return rule;
}

int gradeIbaNode(const char *alertName, VertexRec *v, const IbaSizeRec *s, const IbaEntity *e) {
  const int g = e->gradeType;
  if (g == 1 || e->gradeCount == 0) return 1;
  if (g != 3 && g != 4 && g != 5) {
    ibaNamedAlert(alertName, "Unknown Grading Type.");
    return 1;
  }
  GRuleRec **rule = newIbaSizeRule(s);
  if (allocFailed(rule)) return 0;
  const int32_t n = s->count, b = s->baseIndex, q = s->thirdIndex, last = n - 1;
  auto point = [&](int32_t j) { return DPoint{e->gradePts[2 * j], e->gradePts[2 * j + 1]}; };
  auto set = [&](int32_t k, DPoint d) {
    (*rule)->deltas[k] = d;
    (*rule)->isExplicit[k] = 1;
  };
  if (g == 3) {
    if (b != 0) set(0, point(0));
    if (b != last && e->gradeCount >= 2) set(last, point(1));
    if (s->step2 != s->step3 && s->step2 != 0 && s->step3 != 0 && s->last != s->second &&
        (*rule)->isExplicit[last] && q != b && q != last) {
      const double f = (double)(s->third - s->second) / (double)(s->last - s->second);
      set(q, DPoint{(*rule)->deltas[last].x * f, (*rule)->deltas[last].y * f});
    }
  } else if (g == 4) {
    if (e->gradeCount != 3) {
      ibaNamedAlert(alertName, "grade type 4 with unexpected num of grade pts");
    } else {
      if (b != 0) set(0, point(0));
      if (b != last) {
        set(q, point(1));
        set(last, point(2));
      }
    }
  } else {
    const int32_t expected = b != 0 ? n - 1 : n;
    if (e->gradeCount != expected)
      ibaNamedAlert(alertName, "grade type 5 with unexpected num of grade pts");
    int32_t j = 0;
    for (int32_t k = 0; k < n; k++) {
      if (k == b) {
        if (expected == n) j++;
        continue;
      }
      if (j >= e->gradeCount) break;
      set(k, point(j++));
    }
  }
  (*rule)->deltas[b] = DPoint{0, 0};
  interpolateGRule(rule);
  if (v->gRule) removeVertexGRules(v);
  v->gRule = rule;
  return 1;
}

void gradeIbaPattern(const char *alertName, PatRec **pat, const IbaTables *tb, int32_t first,
                     int32_t end, int32_t outlineEnd) {
  Ctx c{alertName, tb};
  /* The outline: each entity's first vertex, then past the vertices it kept. */
  VertexRec *v = (*pat)->outline;
  for (int32_t i = first; i < outlineEnd && v; i++) {
    if (c.count(i) == 0) continue;
    if (!gradeIbaNode(alertName, v, tb->sizes, &c.entity(i))) return;
    /* After the spline runs an entity of more than one vertex holds one (a failed run keeps
       them all: those vertices stay ungraded). */
    const int32_t m = vertexCount(c, i);
    if (m > 1 && v->outEdge && v->outEdge->curveType == kCurveSpline) {
      v = v->next;
    } else {
      for (int32_t s = 0; s < m; s++) v = v->next;
    }
  }
  /* The inner points: the first point of each inner entity carries its rule. */
  std::vector<VertexRec *> points = innerPointsInOrder(pat);
  size_t at = 0;
  for (int32_t i = outlineEnd; i < end && at < points.size(); i++) {
    if (c.count(i) == 0) continue;
    if (!gradeIbaNode(alertName, points[at], tb->sizes, &c.entity(i))) return;
    at += (size_t)c.count(i);
  }
  VertexRec *ref = (*pat)->refPoint;
  if (ref) {
    GRuleRec **rule = newIbaSizeRule(tb->sizes);
    if (allocFailed(rule)) return;
    if (ref->gRule) removeVertexGRules(ref);
    ref->gRule = rule;
    SizeListRec *list = (*pat)->sizeList ? (*pat)->sizeList : newSizeList();
    if (allocFailed(list)) return;
    (*pat)->sizeList = list;
    setOwnSizeOnly(list, tb->sizes->count, tb->sizes->baseIndex, (*rule)->sizeNames);
  }
}

VertexRec *appendInnerPoint(DPoint pt, PatRec **pat) {
  VertexRec *head = (*pat)->innerPoints;
  VertexRec *p = tryAddPatPoint(pt.x, pt.y, pat);
  if (!p) return nullptr;
  /* tryAddPatPoint put it at the ring's end and made it the head: give the head back. */
  if (head) (*pat)->innerPoints = head;
  p->flags &= (uint16_t)~kVFlagSel1;
  return p;
}

int buildIbaPattern(const char *alertName, const IbaTables *tb) {
  if (!gCurPatDoc) return 0;
  const int32_t e = tb->entityCount, k = tb->outlineCount;
  PatRec **pat = addPattern(alertName, tb, 0, k, 0, 0);
  if (!pat) return 0;
  /* The name by the preference; an empty first name always gives the second. */
  std::string first((const char *)tb->firstName + 1, tb->firstName[0]);
  std::string second((const char *)tb->secondName + 1, tb->secondName[0]);
  std::string name;
  switch (first.empty() ? 1 : gIbaPatNamePref) {
    case 1: name = second; break;
    case 3: name = second + " " + first; break;
    case 4: name = first + " " + second; break;
    default: name = first; break;
  }
  char *copy = (char *)NewPtrClear((Size)name.size() + 1);
  if (!allocFailed(copy)) {
    memcpy(copy, name.data(), name.size());
    DisposePtr((Ptr)(*pat)->name);
    (*pat)->name = copy;
  }
  /* The inner entities' points after the reference point, which then goes to the end. */
  Ctx c{alertName, tb};
  VertexRec *oldHead = (*pat)->innerPoints;
  for (int32_t i = k; i < e; i++)
    for (int32_t j = 0; j < c.count(i); j++)
      if (!appendInnerPoint(c.point(i, j), pat)) return 1;
  if (oldHead && oldHead->next != oldHead) (*pat)->innerPoints = oldHead->next;
  gradeIbaPattern(alertName, pat, tb, 0, e, k);
  makeIbaLines(alertName, pat, tb);
  applyIbaMarks(alertName, pat, tb);
  VertexRec *outline = removeCoincidentVertices((*pat)->outline);
  if (outline) (*pat)->outline = outline;
  assureCcwise(pat);
  flipPat(pat, 2);
  unrotatePat(pat);
  gradeNotchesByDistance(pat, 1);
  updatePatAfterEdit(pat);
  return 1;
}

int makeIbaLine(const char *alertName, PatRec **piece, const IbaTables *tb, int32_t first, int32_t last) {
  PatRec **line = addPattern(alertName, tb, first, last + 1, 1, 1);
  if (!line) return 0;
  gradeIbaPattern(alertName, line, tb, first, last + 1, last + 1);
  assureCcwise(line);
  updatePatAfterEdit(line);
  if (!linkChildPat(line, piece, 0, 0)) return 0;
  if (tb->entities[first].pointType == 8) (*line)->seamMode |= kIbaLineCutOut;
  return 1;
}

int makeIbaLines(const char *alertName, PatRec **piece, const IbaTables *tb) {
  const int32_t e = tb->entityCount;
  for (int32_t i = tb->outlineCount; i < e; i++) {
    const IbaEntity &en = tb->entities[i];
    if (en.pointType == 7) {
      int32_t j = i;
      while (j < e - 1 && tb->entities[j].pointType != 3) j++;
      if (!makeIbaLine(alertName, piece, tb, i, j)) return 0;
      i = j;
    } else if (en.pointType == 8 && en.valueB == 0 && i < e - 1 &&
               tb->entities[i + 1].pointType == 8 && tb->entities[i + 1].valueB == 0) {
      if (!makeIbaLine(alertName, piece, tb, i, i + 1)) return 0;
      i++;
    }
  }
  return 1;
}

namespace {

/* The outline edge nearest to p (straight edges by their segment, splines by their ends'
   segment) within a few centimetres, or nil. */
EdgeRec *outlineEdgeNear(PatRec **pat, DPoint p) {
  EdgeRec *best = nullptr;
  double bestSq = 25.0 * kModelUnitsPerCm * kModelUnitsPerCm;
  VertexRec *v = (*pat)->outline;
  if (!v) return nullptr;
  VertexRec *start = v;
  do {
    EdgeRec *edge = v->outEdge;
    if (edge && edge->end) {
      const DPoint a = v->pos, b = edge->end->pos;
      const double dx = b.x - a.x, dy = b.y - a.y, ll = dx * dx + dy * dy;
      double t = ll > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / ll : 0;
      t = t < 0 ? 0 : (t > 1 ? 1 : t);
      const double qx = a.x + t * dx - p.x, qy = a.y + t * dy - p.y, d = qx * qx + qy * qy;
      if (d < bestSq) {
        bestSq = d;
        best = edge;
      }
    }
    v = v->next;
  } while (v && v != start);
  return best;
}

double distSq(DPoint a, DPoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

/* A notch at the outline vertex on P1 (or on the edge near it) towards P2; 1 when placed. */
int placeIbaNotch(const char *alertName, PatRec **pat, VertexRec *p1, VertexRec *p2) {
  VertexRec *v = nullptr;
  for (VertexRec *w = (*pat)->outline, *s = w; w; w = w->next) {
    if (distSq(w->pos, p1->pos) <= 0.25) {
      v = w;
      break;
    }
    if (w->next == s) break;
  }
  if (!v) {
    EdgeRec *edge = outlineEdgeNear(pat, p1->pos);
    if (!edge) {
      ibaNamedAlert(alertName, "type 9 entity not near an edge");
      return 0;
    }
    if (distSq(edge->start->pos, p1->pos) <= 0.25)
      v = edge->start;
    else if (distSq(edge->end->pos, p1->pos) <= 0.25)
      v = edge->end;
    else
      v = addVertexOnEdge(p1->pos, edge, kVertexCurve, 0.25, 0);
    if (!v) return 0;
    v->flags &= (uint16_t)~kVFlagSel1;
  }
  if (v->kind != kVertexCurve && !makeNotchVertex(v, 0)) return 0;
  *v->dirPoint = p2->pos;
  v->dirMode = 1;
  if (v->gRule) removeVertexGRules(v);
  v->gRule = p1->gRule ? dupGRule(p1->gRule, nullptr, kGRuleAxisBoth) : nullptr;
  v->flags |= kVFlagNotchRunMark;
  return 1;
}

}  // namespace

int addIbaTextAnnot(PatRec **pat, const char *text, DPoint pt) {
  if (!gCurPatDoc) return 0;
  const size_t n = strlen(text);
  Handle copy = NewHandle((Size)(n ? n : 1));
  if (allocFailed(copy)) return 0;
  memcpy(*copy, text, n);
  DocObjLists **lists = (*gCurPatDoc)->objLists;
  AnnotRec *const before = lists ? (*lists)->annots : nullptr;
  makeAnnot(gCurPatDoc, (int32_t)n, copy, 0.0);
  DisposeHandle(copy);
  AnnotRec *a = lists ? (*lists)->annots : nullptr;
  if (!a || a == before) return 0;
  offsetAnnot(a, DPoint{pt.x - a->textRect.left, pt.y - a->textRect.top});
  return attachAnnotToPat(a, pat, 0);
}

void applyIbaMarks(const char *alertName, PatRec **pat, const IbaTables *tb) {
  /* The inner points in entity order (the reference point is last). */
  std::vector<VertexRec *> points = innerPointsInOrder(pat);
  std::vector<uint8_t> drop(points.size(), 0);
  size_t at = 0;  /* first point of the current entity */
  bool inLine = false;
  for (int32_t i = tb->outlineCount; i < tb->entityCount && at <= points.size(); i++) {
    const IbaEntity &en = tb->entities[i];
    const int32_t n = tb->blocks[i].count;
    auto dropAll = [&]() {
      for (int32_t s = 0; s < n && at + (size_t)s < points.size(); s++) drop[at + (size_t)s] = 1;
    };
    if (n > 0 && i < tb->outlineCount + 2) drop[at] = 1;
    switch (en.pointType) {
      case 1:
        if (inLine)
          dropAll();
        else if (n > 0)
          ibaNamedAlert(alertName, "type 1 interior entity, not an annotation");
        break;
      case 3:
        if (inLine && n > 0) dropAll();
        inLine = false;
        break;
      case 7:
        dropAll();
        inLine = true;
        break;
      case 8:
        dropAll();
        break;
      case 9:
        if (en.text) {
          if (n != 2)
            ibaNamedAlert(alertName, "type 9 text entity with unexpected number of data pts.");
          else if (addIbaTextAnnot(pat, en.text, points[at]->pos))
            dropAll();
          else
            ibaNamedAlert(alertName, "error adding text annotation");
        } else if (n != 2) {
          ibaNamedAlert(alertName, "type 9 entity with unexpected number of data pts.");
        } else if (placeIbaNotch(alertName, pat, points[at], points[at + 1])) {
          dropAll();
        }
        break;
      default:
        break;
    }
    at += (size_t)n;
  }
  for (size_t j = 0; j < points.size(); j++)
    if (drop[j]) removePatPoint(points[j], pat);
}
