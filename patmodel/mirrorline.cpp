/*
 * mirrorline.cpp: finding, setting and tidying a pattern's mirror line (see mirrorline.h).
 */
#include "patmodel/mirrorline.h"

#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/altsets.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"

/* A marked vertex lies on the line when its cross product against the line is strictly
   within this band (the band of the collinear-vertex test of ring editing). */
static const double kMirrorLineBand = 0.999848;

static bool isMirrorEnd(const VertexRec *v) { return (v->flags2 & kVFlag2MirrorEnd) != 0; }
static void setMark(VertexRec *v) { v->flags2 |= kVFlag2MirrorEnd; }
static bool clearMark(VertexRec *v) {
  if (!isMirrorEnd(v)) return false;
  v->flags2 &= (uint16_t)~kVFlag2MirrorEnd;
  return true;
}

/* ---- Finding ---- */

/* The line as the marks give it now, without tidying: 1 with its ends, 0 with marks that make
   no line (stray: the caller clears them), -1 without any mark. */
static int findMirrorLine(PatRec **pat, VertexRec **a, VertexRec **b) {
  VertexRec *start = (*pat)->outline;
  VertexRec *v = start;
  while (!isMirrorEnd(v)) {
    v = v->next;
    if (v == start) return -1;
  }
  if (isMirrorEnd(v->prev) && v->inEdge->curveType == kCurveLine) {
    *a = v->prev;
    *b = v;
    return 1;
  }
  if (isMirrorEnd(v->next) && v->outEdge->curveType == kCurveLine) {
    *a = v;
    *b = v->next;
    return 1;
  }
  return 0;
}

int getPatMirrorLine(PatRec **pat, VertexRec **first, VertexRec **second, int fix) {
  if (!pat || !(*pat)->outline) return 0;
  VertexRec *a, *b;
  int found = findMirrorLine(pat, &a, &b);
  if (found == 0) clearMirrorMarks(pat);
  if (found != 1) return 0;
  if (fix && first && second && cleanMirrorMarks(pat, a, b)) {
    /* Tidying may have removed an end of the line found: find it again. */
    if (findMirrorLine(pat, &a, &b) != 1) return 0;
  }
  if (first) *first = a;
  if (second) *second = b;
  return 1;
}

int getPatMirrorLineEq(PatRec **pat, double *a, double *b, double *c, int fix) {
  VertexRec *p, *q;
  if (!getPatMirrorLine(pat, &p, &q, fix)) return 0;
  return normLineFromPts(p->pos, q->pos, a, b, c);
}

/* ---- Setting and clearing ---- */

static bool clearRingMarks(VertexRec *ring) {
  bool cleared = false;
  if (!ring) return false;
  VertexRec *v = ring;
  do {
    cleared = clearMark(v) || cleared;
    v = v->next;
  } while (v && v != ring);
  return cleared;
}

int clearSplitMirrorMarks(PatRec **pat) {
  if (!patHasSplit(pat)) return 0;
  VertexRec *first = (*pat)->split->ring;
  bool cleared = clearMark(first);
  cleared = clearMark(first->prev) || cleared;
  return cleared ? 1 : 0;
}

int clearMirrorMarks(PatRec **pat) {
  bool cleared = clearRingMarks((*pat)->outline);
  cleared = clearRingMarks((*pat)->cutLine) || cleared;
  clearSplitMirrorMarks(pat);
  return cleared ? 1 : 0;
}

static bool hasAnyGRule(const VertexRec *v) { return v->gRule || v->gRuleAlt1 || v->gRuleAlt2; }

int setMirrorLineEdge(EdgeRec *edge) {
  if (!edge || edge->curveType != kCurveLine || !edge->owner) return 0;
  PatRec **pat = edge->owner;
  VertexRec *a = edge->start, *b = edge->end;
  clearMirrorMarks(pat);
  setMark(a);
  setMark(b);
  /* A fold is cut on the fold: it takes no seam allowance. */
  if (edge->seamWidth != 0 || edge->ringSeamWidth != 0) {
    edge->seamWidth = edge->ringSeamWidth = 0;
    if (!patHasAnySeamWidth(pat)) {
      disposeCutLine(pat, 1);
      (*pat)->upkeep &= (uint8_t)~(kUpkeepHasSeam | kUpkeepNegSeam);
    }
  }
  clearVertexAttrs(a);
  clearVertexAttrs(b);
  if (hasAnyGRule(a) || hasAnyGRule(b)) {
    int32_t count = 0;
    forEachGRuleSetLine(a, b, &count, nullptr, nullptr);
    forEachGRuleSet(pat, a, b);
  }
  edge->flags &= (uint16_t)~kEFlagReverseMark;
  updatePatAfterEdit(pat);
  updateCopiesAfterEdit(pat);
  return 1;
}

/* ---- Tidying ---- */

/* Removes v from its ring for good; the outline's start moves back when v was it. */
static bool removeLineVertex(PatRec **pat, VertexRec *v) {
  EdgeRec *in = v->inEdge, *out = v->outEdge;
  VertexRec *prev = v->prev;
  if (!unlinkVertex(v, nullptr)) return false;
  if ((*pat)->outline == v) (*pat)->outline = prev;
  disposeEdge(in);
  disposeEdge(out);
  disposeVertex(v);
  return true;
}

int cleanMirrorMarks(PatRec **pat, VertexRec *a, VertexRec *b) {
  bool changed = false;
  for (VertexRec *v = b->next; v != a; v = v->next)
    if (isMirrorEnd(v) && !ptOnLineTol(a->pos, b->pos, v->pos, kMirrorLineBand))
      changed = clearMark(v) || changed;
  VertexRec *from = a, *to = b;
  while (isMirrorEnd(from->prev) && from->prev != b) from = from->prev;
  while (isMirrorEnd(to->next) && to->next != a && to->next != from) to = to->next;
  if (from != a || to != b) {
    changed = true;
    for (VertexRec *v = to->next; v != from; v = v->next) clearMark(v);
    VertexRec *e1 = nullptr, *e2 = nullptr;
    if (patHasSplit(pat)) findSplitEnds(pat, &e1, &e2);
    for (VertexRec *v = from->next; v != to;) {
      VertexRec *next = v->next;
      if (v != e1 && v != e2 && !removeLineVertex(pat, v)) break;
      v = next;
    }
  }
  if (changed) updatePatAfterEdit(pat);
  return changed ? 1 : 0;
}

int markSplitOnMirrorLine(PatRec **pat) {
  if (!patHasSplit(pat)) return 0;
  VertexRec *first = (*pat)->split->ring, *last = first->prev;
  VertexRec *e1 = nullptr, *e2 = nullptr;
  int found = findSplitEnds(pat, &e1, &e2);
  bool changed = false;
  auto mark = [&](VertexRec *v) {
    if (v && !isMirrorEnd(v)) {
      setMark(v);
      changed = true;
    }
  };
  if (found) {
    bool neighbours = e1->next == e2 || e2->next == e1;
    if (!neighbours) {
      if (isMirrorEnd(e1->prev) && isMirrorEnd(e1->next)) {
        mark(e1);
        mark(first);
      }
      if (isMirrorEnd(e2->prev) && isMirrorEnd(e2->next)) {
        mark(e2);
        mark(last);
      }
    } else if ((isMirrorEnd(e1->prev) && isMirrorEnd(e2->next)) ||
               (isMirrorEnd(e1->next) && isMirrorEnd(e2->prev))) {
      mark(e1);
      mark(e2);
      mark(first);
      mark(last);
    }
  } else {
    if (e1 && isMirrorEnd(e1) && isMirrorEnd(e1->prev)) mark(first);
    if (e2 && isMirrorEnd(e2) && isMirrorEnd(e2->prev)) mark(last);
  }
  return changed ? 1 : 0;
}
