/*
 * offsetline.cpp: the offset line parallel to an edge run (see offsetline.h).
 */
#include "design/commands/offsetline.h"

#include <math.h>

#include "design/commands/offsetdlg.h"
#include "design/tools/selection.h"
#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/dpoint.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/hittest.h"
#include "geometry/pickradius.h"
#include "geometry/ringedit.h"
#include "geometry/seamwidth.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/geommove.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grainline.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/ringutil.h"
#include "patmodel/seam.h"
#include "patmodel/seamoffset.h"
#include "patmodel/split.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "services/prefs/shapeprefs.h"
#include "services/ui/alerts.h"
#include "services/util/pstrconcat.h"

// Builds a split line parallel to a marked run of outline edges by letting the seam builder offset
// a duplicate of the pattern and cutting the moved run out of the result. The cut line stays a
// closed ring: its first vertex is the start, the vertex before it the end, and the edge joining
// them a mere gap. Each end is then fitted to an outline edge, and those two edges travel with the
// line through grading, notching and attaching. The edges must be marked and a line-offset mode
// set beforehand, and the duplicate must stay the document's first pattern until it is deleted.
unsigned char gSpreadSlideStart = 0;

namespace {

// Tolerances are squared distances: 0.25 means within 0.5 units.
constexpr double kOnEdgeTolSq = 0.25;   /* a point on an edge, an end on a vertex */
// Squared as well, so two points count as the same within 0.001 units.
constexpr double kSameTolSq = 0.000001;

bool runEdgeSelected(const EdgeRec *e) { return isEdgeSelected(e, 1) && isEdgeVisible(e); }

int markProc(void *obj) {
  markEdge((EdgeRec *)obj);
  return 1;
}

/* Every edge of the ring without its offset mark. */
void unmarkRing(VertexRec *ring) {
  if (!ring) return;
  VertexRec *v = ring;
  do {
    if (v->outEdge) unmarkEdge(v->outEdge);
    v = v->next;
  } while (v && v != ring);
}

VertexRec *lastOfRing(VertexRec *ring) { return ring->prev; }

/* Moves v onto p, dragging the ends of its splines along. */
void moveEndTo(VertexRec *v, DPoint p) {
  moveVertexWithSplineEnds(v, p.x - v->pos.x, p.y - v->pos.y);
}

}  // namespace

void reportOffsetGradeFailure(PatRec **pat) {
  Str255 name;
  makeQuotedNameMsg((*pat)->name, name);
  errorMessage(kErrOffsetNotGraded, name);
}

// Works on whatever pattern heads the list, so nothing may be put in front of the duplicate before
// this call.
void deleteDocFirstPat(void) {
  PatRec **first = (*gCurPatDoc)->firstPat;
  if (first) (*gCurPatDoc)->firstPat = deleteFirstPat(first, 1);
}

/* ---------------------------------------------------------------- mode 0 */

int findSelEdgeRun(EdgeRec *edge, VertexRec **first, VertexRec **last) {
  VertexRec *head = (*edge->owner)->outline;
  if (!head) return 0;
  VertexRec *s = nullptr;
  // When the first vertex's edge is selected, the run may begin before it, so the search steps
  // back to the true start. With six vertices 0 to 5 and the edges leaving 5 and 0 selected, it
  // steps back to 5, and the forward walk below ends at 1.
  if (runEdgeSelected(head->outEdge)) {
    s = head;
    while (runEdgeSelected(s->inEdge)) {
      s = s->prev;
      if (s == head) return 0;  /* the whole ring */
    }
  } else {
    for (VertexRec *v = head->next; v != head; v = v->next)
      if (runEdgeSelected(v->outEdge)) {
        s = v;
        break;
      }
    if (!s) return 0;
  }
  VertexRec *e = s;
  while (runEdgeSelected(e->outEdge)) {
    e = e->next;
    if (e == s) return 0;
  }
  *first = s;
  *last = e;
  return 1;
}

int makeOffsetSplitLine(void) {
  EdgeRec *e = (EdgeRec *)getFirstSelVisObj(kKindEdge);
  if (!e) return 0;
  PatRec **pat = e->owner;
  // This marks selected edges in whatever patterns hold them, while the line is built only in the
  // pattern of the first one. That is why the marks are later taken off every pattern of the
  // document, also after a failure.
  forEachSelObj(kKindEdge, markProc);
  VertexRec *first = nullptr, *last = nullptr;
  int ok = 0;
  if (!findSelEdgeRun(e, &first, &last)) {
    SysBeep(1);
  } else {
    ok = buildOffsetSplit(pat, first, last, 1);
    if (ok) selectPat(pat, 1);
  }
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) unmarkRing((*p)->outline);
  if (gOffsetGradeFailed) reportOffsetGradeFailure(pat);
  if (gOffsetOptA9) {
    // The mode goes off before the update, which would otherwise still run in line-offset mode.
    gLineOffsetMode0 = 0;
    updatePatAfterEdit(pat);
  }
  return ok;
}

/* ---------------------------------------------------------------- the line */

int buildOffsetSplit(PatRec **pat, VertexRec *first, VertexRec *last, int extend) {
  gOffsetGradeFailed = 0;
  if (!dupPatFamily(pat)) return 0;
  PatRec **dup = (*gCurPatDoc)->firstPat;
  VertexRec *line = nullptr;
  EdgeRec *es = nullptr, *ee = nullptr;
  if (offsetOutlineInto(pat, dup) < 1) {
    deleteDocFirstPat();
    return 0;
  }
  // On failure, line is set if the run had already been cut out. The old outline ring is gone by
  // then, so the duplicate is given the line to dispose of in its place.
  if (!extractOffsetLine((*pat)->outline, (*dup)->outline, first, last, extend, &line, &es, &ee)) {
    /* What is left of the offset outline goes with the duplicate. */
    if (line) (*dup)->outline = line;
    deleteDocFirstPat();
    return 0;
  }
  /* The line was cut out of the duplicate's offset outline: it is the pattern's now. */
  (*dup)->outline = nullptr;
  deleteDocFirstPat();
  // The old split goes only now that the new line exists, so the failures above leave it in place.
  if ((*pat)->split) {
    disposePatSplit((*pat)->split);
    (*pat)->split = nullptr;
  }
  // The order matters from here: the line's ends become notches first, grading then gives them
  // rules, and only then are notch and rules copied to the outline. Adding outline vertices
  // earlier could also shift the vertex indices that grading relies on.
  const bool notches = gLineOffsetMode0 && gOffsetOptA9;
  if (notches) {
    setOffsetEndNotch(line, 1);
    setOffsetEndNotch(line, 0);
  }
  if (patHasGRules(pat) && !gLineOffsetMode4 && !gradeOffsetLine(pat, first, last, line, es, ee))
    gOffsetGradeFailed = 1;
  if (notches) addOutlineNotches(line, &es, &ee);
  if (!attachPatSplit(line, es, ee, 1.0, 0.0)) {
    disposeBound(line);
    return 0;
  }
  if (gLineOffsetMode0) markSplitEnds(pat);
  (*pat)->status |= kStatusRgnStale;
  return 1;
}

VertexRec *cutMarkedRun(VertexRec *offsetOutline, VertexRec **first) {
  VertexRec *head = offsetOutline, *v = nullptr;
  if (!head) return nullptr;
  // As with the selected run, a marked first edge means the run may start further back in the
  // ring.
  if (isEdgeMarked(head->outEdge)) {
    v = head;
    while (isEdgeMarked(v->inEdge)) {
      v = v->prev;
      if (v == head) return nullptr;
    }
  } else {
    for (VertexRec *u = head->next; u != head; u = u->next)
      if (isEdgeMarked(u->outEdge)) {
        v = u;
        break;
      }
    if (!v) return nullptr;
  }
  VertexRec *w = v;
  while (isEdgeMarked(w->outEdge)) {
    // The moved edges become an inner line, so they keep no seam width of their own.
    w->outEdge->seamWidth = 0.0;
    w->outEdge->ringSeamWidth = 0.0;
    w = w->next;
    if (w == v) return nullptr;
  }
  // If the last vertex already leads to the first, one edge closes the ring and nothing needs
  // cutting away.
  if (w->next != v && !connectVertices(w, v)) return nullptr;
  *first = v;
  return w;
}

int extractOffsetLine(VertexRec *outline, VertexRec *offsetOutline, VertexRec *first,
                      VertexRec *last, int extend, VertexRec **line, EdgeRec **startEdge,
                      EdgeRec **endEdge) {
  VertexRec *v = nullptr;
  *line = nullptr;
  if (!cutMarkedRun(offsetOutline, &v)) return 0;
  *line = v;
  const DPoint a = v->pos, b = lastOfRing(v)->pos;
  // The scan starts after the run's first edge and stops on it when no other edge is near. Getting
  // that edge back therefore means the end touches no neighbour, which fitOffsetEnd tests for; the
  // far end does the same with the run's last edge.
  EdgeRec *es = first->outEdge->next;
  while (es != first->outEdge && !isPtNearEdge(a, es, kOnEdgeTolSq)) es = es->next;
  EdgeRec *ee = last->outEdge;
  while (ee != last->inEdge && !isPtNearEdge(b, ee, kOnEdgeTolSq)) ee = ee->next;
  if (!fitOffsetEnd(outline, first, line, &es, 1, extend) ||
      !fitOffsetEnd(outline, last, line, &ee, 0, extend))
    return 0;
  PatRec **pat = outline->owner;
  setBoundOwner(*line, pat);
  if (fabs(gOffsetDist2) >= 0.0001) slideOffsetEnd(*line, es);
  VertexRec *u = *line;
  do {
    clearVertexAttrs(u);
    u->outEdge->flags = 0;
    u->outEdge->edgeFlags = 0;
    u = u->next;
  } while (u != *line);
  *startEdge = es;
  *endEdge = ee;
  return 1;
}

// Fits one end of the line in one of three ways: onto the edge already found, by extension to the
// outline, or by an added vertex at the run's own end. When the end lands on a vertex, edge is the
// one that ends there, as slideOffsetEnd expects.
int fitOffsetEnd(VertexRec *outline, VertexRec *runEnd, VertexRec **line, EdgeRec **edge,
                 int start, int extend) {
  VertexRec *end = start ? *line : lastOfRing(*line);
  EdgeRec *runEdge = start ? runEnd->outEdge : runEnd->inEdge;
  EdgeRec *found = *edge;
  if (found != runEdge) {
    const DPoint to = found->end->pos;
    if (end->pos.x == to.x && end->pos.y == to.y) return 1;
    if (distSqDPt(end->pos, to) <= kOnEdgeTolSq) {
      moveEndTo(end, to);
      return 1;
    }
    DPoint near;
    if (nearestPtOnEdge(found, end->pos, &near)) moveEndTo(end, near);
    return 1;
  }
  if (extend) {
    DPoint hit;
    EdgeRec *hitEdge = nullptr;
    VertexRec *hitVertex = nullptr;
    if (!extendEdgeToBound(end, outline, start ? 0 : 1, 0, kOnEdgeTolSq, &hit, &hitEdge,
                           &hitVertex))
      return 0;
    *edge = hitVertex ? hitVertex->inEdge : hitEdge;
    moveEndTo(end, hitVertex ? hitVertex->pos : hit);
    return 1;
  }
  /* The line runs back to the run's end along the gap between its two ends. */
  EdgeRec *gap = start ? end->inEdge : end->outEdge;
  // The new vertex lies on the gap. For the start it must become the line's first vertex; for the
  // far end it already is the last one, as it precedes the first.
  VertexRec *nv = splitEdgeAtPt(runEnd->pos, gap, kVertexCorner);
  if (!nv) return 0;
  disposeEdge(gap);
  if (start) {
    *line = nv;
    *edge = runEdge->prev;
  } else {
    *edge = runEdge;
  }
  return 1;
}

void slideOffsetEnd(VertexRec *v, EdgeRec *e) {
  // An end sitting on a vertex belongs to the next edge, whose start is that vertex.
  if (distSqDPt(v->pos, e->end->pos) <= kSameTolSq) e = e->next;
  if (!gSpreadSlideStart) {
    moveEndTo(v, e->start->pos);
    return;
  }
  /* Straight edges only: a spline's start stays where the line put it. */
  if (e->curveType == kCurveSpline) return;
  const double len = sqrt(distSqDPt(e->start->pos, e->end->pos));
  if (len < 0.0001) return;
  const double dx = e->end->pos.x - e->start->pos.x, dy = e->end->pos.y - e->start->pos.y;
  // f is the end's position along the edge as a fraction of its length. On an edge of length 10
  // with the end 4 from its start, f is 0.4; distances of 1 and 3 add 2/10, so the end moves to
  // 0.6. A second distance of 8 would give 1.1, which is held at 0.9999 to stay short of the
  // edge's end.
  double f = ((v->pos.x - e->start->pos.x) * dx + (v->pos.y - e->start->pos.y) * dy) / (len * len);
  double t = f + (gOffsetDist2 - gOffsetDist) / len;
  if (t < 0.0001) t = 0.0001;
  if (t > 0.9999) t = 0.9999;
  const DPoint p = makeDPt(e->start->pos.x + t * dx, e->start->pos.y + t * dy);
  if (distSqDPt(p, v->pos) >= 0.0001 * 0.0001) moveEndTo(v, p);
}

/* ---------------------------------------------------------------- notches */

void setOffsetEndNotch(VertexRec *line, int start) {
  VertexRec *v = start ? line : lastOfRing(line);
  EdgeRec *e = start ? v->outEdge : v->inEdge;
  VertexRec *other = start ? e->end : e->start;
  if (v->kind != kVertexCurve && !makeNotchVertex(v, 0)) return;
  // The notch points along the line, toward the end's neighbour.
  setNotchDirToward(v, v->pos, other->pos, gPickRadius * gNotchLength);
}

namespace {

/* The outline vertex at the line end's place on edge (split there when none is near), made a
   notch like the line end, which becomes a corner again. The vertex's incoming edge is the
   found edge afterwards. */
void addOutlineNotch(VertexRec *end, EdgeRec **edge) {
  // A split may replace the edge passed in, so the caller's pointer is renewed from the vertex
  // below.
  VertexRec *v = addVertexOnEdge(end->pos, *edge, kVertexCorner, kOnEdgeTolSq, 0);
  if (!v) return;
  if (v->kind != kVertexCurve) makeNotchVertex(v, 0);
  if (v->dirPoint) {
    if (end->kind == kVertexCurve && end->dirPoint) {
      *v->dirPoint = *end->dirPoint;
      v->dirMode = end->dirMode;
    } else {
      setDefaultNotchDir(v, v->inEdge);
      v->dirMode = 1;
    }
  }
  // With the same rules, the outline notch follows the line's end through the sizes.
  if (end->gRule) copyVertexGradeRules(end, v);
  if (v->owner) (*v->owner)->status |= kStatusSeamStale;
  *edge = v->inEdge;
  makeCornerVertex(end);
}

}  // namespace

void addOutlineNotches(VertexRec *line, EdgeRec **startEdge, EdgeRec **endEdge) {
  addOutlineNotch(line, startEdge);
  addOutlineNotch(lastOfRing(line), endEdge);
}

/* ---------------------------------------------------------------- grading */

int gradeOffsetLine(PatRec **pat, VertexRec *first, VertexRec *last, VertexRec *line,
                    EdgeRec *startEdge, EdgeRec *endEdge) {
  const bool hadGraded = (*pat)->gradedBounds != nullptr;
  if (hadGraded) clearGradedBounds(pat);
  // Option bit 0x08 is off while the sizes are built here and is restored before the pattern's own
  // graded bounds are rebuilt.
  const uint32_t options = (*pat)->options;
  (*pat)->options &= ~0x08u;
  int result = 0;
  int32_t n = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &n, &base, &names);
  const long lineCount = countVertices(line);
  // Graded outlines are matched to the base outline by vertex index, so the run and the two end
  // edges are remembered as indices.
  const long iFirst = getVertexIndex(first, pat), iLast = getVertexIndex(last, pat);
  const long iStart = getVertexIndex(startEdge->start, pat);
  const long iEnd = getVertexIndex(endEdge->start, pat);
  VertexRec *sizeLines[kMaxSizes] = {};
  bool failed = false;
  // Without graded bounds there is nothing to derive, which counts as success.
  if (!buildGradedBounds(pat) || !(*pat)->gradedBounds) {
    result = 1;
    goto cleanup;
  }
  {
    /* The records run from the highest size down and hold none for the base size. */
    int32_t s = n - 1;
    for (GradedBoundRec **r = (*pat)->gradedBounds; r && !failed; r = (*r)->next, s--) {
      // With 5 sizes and base 2, the four records belong to sizes 4, 3, 1 and 0; the index skips 2
      // to stay in step.
      if (s == base) s--;
      if (s < 0) break;
      VertexRec *ring = (*r)->outline;
      VertexRec *f = getNthNode(ring, iFirst), *l = getNthNode(ring, iLast);
      VertexRec *u = ring;
      do {
        unmarkEdge(u->outEdge);
        u = u->next;
      } while (u != ring);
      for (VertexRec *w = f; w != l; w = w->next) markEdge(w->outEdge);
      VertexRec *offset = computeCutLineFor(pat, ring, (*r)->innerPoints, nullptr);
      for (VertexRec *w = f; w != l; w = w->next) unmarkEdge(w->outEdge);
      if (!offset) {
        failed = true;
        break;
      }
      VertexRec *sl = nullptr;
      EdgeRec *ses = nullptr, *see = nullptr;
      if (!extractOffsetLine(ring, offset, f, l, 1, &sl, &ses, &see)) {
        // Once the run is cut out, the line is what remains of the offset ring, so just one of the
        // two is freed.
        disposeBound(sl ? sl : offset);
        failed = true;
        break;
      }
      // Stored before the check so that the cleanup frees it even when the check fails.
      sizeLines[s] = sl;
      // Vertices are paired by position in the line, so each size must have as many of them and
      // end on the same outline edges as the base line.
      if (getNodeIndex(ses->start, ring) != iStart || getNodeIndex(see->start, ring) != iEnd ||
          countVertices(sl) != lineCount)
        failed = true;
    }
  }
  if (!failed) {
    bool derive = false;
    // One vertex with a new or non-relative rule is enough to have the deltas of the whole line
    // derived.
    for (VertexRec *v = line;;) {
      if (!v->gRule) {
        v->gRule = newGRuleForPat(pat);
        if (!v->gRule) {
          failed = true;
          break;
        }
        derive = true;
      } else if (!isRelativeGRule(v)) {
        derive = true;
      }
      v = v->next;
      if (v == line) break;
    }
    if (!failed && derive) {
      long k = 0;
      for (VertexRec *v = line;; k++) {
        GRuleRec *r = *v->gRule;
        for (int32_t s = 0; s < n && s < r->sizeCount; s++) {
          if (s == base || !sizeLines[s]) continue;
          VertexRec *w = getNthNode(sizeLines[s], k);
          // Deltas are kept in units of gPickRadius: a vertex 6 units right of the base one gives
          // an x delta of 3 when gPickRadius is 2.
          r->deltas[s] = makeDPt((w->pos.x - v->pos.x) / gPickRadius, (w->pos.y - v->pos.y) / gPickRadius);
          r->isExplicit[s] = 1;
        }
        v = v->next;
        if (v == line) break;
      }
      result = 1;
    }
  }
cleanup:
  for (VertexRec *sl : sizeLines) disposeBound(sl);
  clearGradedBounds(pat);
  (*pat)->options = options;
  // The bounds built above served only this calculation; a pattern that had its own gets them
  // built afresh.
  if (hadGraded) buildGradedBounds(pat);
  (*pat)->status |= kStatusGradedStale;
  return result;
}
