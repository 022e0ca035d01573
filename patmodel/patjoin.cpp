/*
 * patjoin.cpp: joining patterns along a line and unfolding about a mirror line (see
 * patjoin.h).
 */
#include "patmodel/patjoin.h"

#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/pointinfo.h"
#include "geometry/seamwidth.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/altsets.h"
#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/geommove.h"
#include "patmodel/gradedbound.h"
#include "patmodel/gradeops.h"
#include "patmodel/grainline.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/mirrorline.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdup.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/ringcopy.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"
#include "shell/util/program.h"

/* PatRec.options bit: the user fixed the grain line, so it is not recomputed. */
static const uint32_t kOptionGrainFixed = 0x40;

/* ---- Grading across the line ---- */

/* The turn of each size that straightening a line applied: (1, 0) where nothing turned. */
struct SizeTurns {
  int32_t count;
  double cosA[kMaxSizes];
  double sinA[kMaxSizes];
};

static void straightenLine(VertexRec *a, VertexRec *b, SizeTurns *turns) {
  SizeTurns scratch;
  SizeTurns *t = turns ? turns : &scratch;
  t->count = 0;
  for (int i = 0; i < kMaxSizes; i++) {
    t->cosA[i] = 1.0;
    t->sinA[i] = 0.0;
  }
  alignSizesToLine(a, b, &t->count, t->cosA, t->sinA);
}

static DocStateRec *docState(void) { return gCurPatDoc ? *(*gCurPatDoc)->state : nullptr; }

/* Runs work once per grade-rule set of p (slot 0 without alternate sets; slots 0 and 1 for
   sets 1 and 2 otherwise), with p and q moved to that set and the document's mode set to it. */
template <typename Work>
static void inEachSet(PatRec **p, PatRec **q, Work work) {
  DocStateRec *st = docState();
  if (!((*p)->upkeep & kUpkeepAltSets) || !st) {
    work(0);
    return;
  }
  int32_t mode = st->gradeMode;
  for (int32_t set = 1; set <= 2; set++) {
    if (set == mode) {
      work(set - 1);
      continue;
    }
    switchPatGradingSet(mode, set, p);
    if ((*q)->upkeep & kUpkeepAltSets) switchPatGradingSet(mode, set, q);
    (*docState()).gradeMode = set;
    work(set - 1);
    switchPatGradingSet(set, mode, p);
    if ((*q)->upkeep & kUpkeepAltSets) switchPatGradingSet(set, mode, q);
    (*docState()).gradeMode = mode;
  }
}

/* ---- Moving the second half ---- */

static void moveSecondHalf(PatRec **p, PatRec **q, VertexRec *b1, VertexRec *b2, double dx,
                           double dy) {
  for (VertexRec *v = b2;; v = v->next) {
    moveVertexPosition(v, dx, dy);
    if (v == b1) break;
  }
  for (VertexRec *v = b2; v != b1; v = v->next) moveSplineEdge(v->outEdge, dx, dy);
  VertexRec *first = (*q)->innerPoints;
  for (VertexRec *v = first; v;) {
    moveVertexPosition(v, dx, dy);
    v = v->next;
    if (v == first) break;
  }
  DPoint offP = (*p)->pendingOffset, offQ = (*q)->pendingOffset;
  moveCopiesWithPat(q, dx - offQ.x + offP.x, dy - offQ.y + offP.y);
}

/* ---- Cutting and splicing the rings ---- */

/* Frees the edges from `from` to `to` and the vertices strictly between them. */
static void freeLineBetween(VertexRec *from, VertexRec *to) {
  VertexRec *v = from->next;
  disposeEdge(from->outEdge);
  while (v != to) {
    VertexRec *next = v->next;
    disposeEdge(v->outEdge);
    disposeVertex(v);
    v = next;
  }
}

/* True when e is an edge of the run from `from` to `to` (the edges that are about to go). */
static bool isEdgeOfRun(const EdgeRec *e, VertexRec *from, VertexRec *to) {
  for (VertexRec *v = from; v != to; v = v->next)
    if (v->outEdge == e) return true;
  return false;
}

static void appendLinks(AttachLinkRec **head, AttachLinkRec *more) {
  while (*head) head = &(*head)->next;
  *head = more;
}

static void appendDarts(DartRec **head, DartRec *more) {
  while (*head) head = &(*head)->next;
  *head = more;
}

static void appendPointRing(PatRec **p, VertexRec *ring) {
  VertexRec *mine = (*p)->innerPoints;
  if (!ring) return;
  if (!mine) {
    (*p)->innerPoints = ring;
    return;
  }
  VertexRec *myLast = mine->prev, *theirLast = ring->prev;
  myLast->next = ring;
  ring->prev = myLast;
  theirLast->next = mine;
  mine->prev = theirLast;
}

static void spliceRings(VertexRec *a1, VertexRec *a2, VertexRec *b1, VertexRec *b2) {
  EdgeRec *out = b2->outEdge, *in = b1->inEdge;
  joinByEdge(a1, b2->next, out);
  joinByEdge(b1->prev, a2, in);
  out->prev = a1->inEdge;
  if (a1->inEdge) a1->inEdge->next = out;
  in->next = a2->outEdge;
  if (a2->outEdge) a2->outEdge->prev = in;
  if (out->curveType == kCurveSpline) setSplineEnd(out, a1->pos, 1);
  if (in->curveType == kCurveSpline) setSplineEnd(in, a2->pos, 0);
  disposeVertex(b1);
  disposeVertex(b2);
}

int joinPatsAtLine(int mode, VertexRec *a1, VertexRec *a2, VertexRec *b1, VertexRec *b2) {
  PatRec **p = a1->owner, **q = b2->owner;
  VertexRec *temp = addPatPoint(0, 0, p);  /* keeps P's grade origin through the join */
  if (!temp) return 0;                      /* nothing changed yet */

  double dx = a1->pos.x - b2->pos.x, dy = a1->pos.y - b2->pos.y;
  moveSecondHalf(p, q, b1, b2, dx, dy);

  SizeTurns turns[2];
  if (mode != kJoinKeepGrading) {
    inEachSet(p, q, [&](int slot) {
      straightenLine(b1, b2, nullptr);
      straightenLine(a1, a2, &turns[slot]);
    });
  }
  makeVertexGradeOrigin(p, a1);
  makeVertexGradeOrigin(q, b2);

  /* Dimensions may end at the vertices that go; a split may stand on an edge that goes. */
  clearPatDims(p);
  SplitRec *split = (*p)->split;
  if (split && (isEdgeOfRun(split->startEdge, a1, a2) || isEdgeOfRun(split->endEdge, a1, a2))) {
    disposePatSplit(split);
    (*p)->split = nullptr;
    (*p)->attrs &= (uint8_t)~kAttrSplitApplied;
  }
  freeLineBetween(a1, a2);
  freeLineBetween(b1, b2);
  spliceRings(a1, a2, b1, b2);
  (*p)->outline = a1;
  (*q)->outline = nullptr;

  if ((*q)->refPoint) removePatPoint((*q)->refPoint, q);
  appendPointRing(p, (*q)->innerPoints);
  (*q)->innerPoints = nullptr;
  appendDarts(&(*p)->darts, (*q)->darts);
  (*q)->darts = nullptr;
  appendLinks(&(*p)->copyLinks, (*q)->copyLinks);
  appendLinks(&(*p)->annotLinks, (*q)->annotLinks);
  appendLinks(&(*p)->imageLinks, (*q)->imageLinks);
  (*q)->copyLinks = (*q)->annotLinks = (*q)->imageLinks = nullptr;
  fixPatOwnerLinks(p);

  if (mode == kJoinCarryGrading) {
    inEachSet(p, q, [&](int slot) {
      const SizeTurns &t = turns[slot];
      for (int32_t i = 0; i < t.count; i++)
        if (t.cosA[i] >= -1.0 && t.cosA[i] < 1.0)
          rotatePatSizeGRules(p, i, a1->pos, t.cosA[i], -t.sinA[i]);
    });
  }
  makeVertexGradeOrigin(p, temp);
  zeroRefPointGRules(p);
  removePatPoint(temp, p);

  disposeCutLine(p, 0);
  updatePatAfterEdit(p);
  updateCopiesAfterEdit(p);
  if (gProgram != kProgramMarker && lineOffsetModeActive() && ((*q)->options & kOptionGrainFixed) &&
      !((*p)->options & kOptionGrainFixed)) {
    (*p)->grainStart = (*q)->grainStart;
    (*p)->grainEnd = (*q)->grainEnd;
    (*p)->grainArrow = (*q)->grainArrow;
    (*p)->options |= kOptionGrainFixed;
  }
  calcPatGrainLine(gCurPatDoc, p);
  selectPat(p, 1);
  if (!(*p)->gradedBounds && (*q)->gradedBounds) {
    buildGradedBounds(p);
    for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next) {
      PatRec **copy = (PatRec **)l->object;
      clearGradedBounds(copy);
      buildGradedBounds(copy);
    }
  }
  deletePat(q, 0);
  return 1;
}

/* ---- Unfolding ---- */

static EdgeRec *edgeForward(PatRec **pat, long k) {
  VertexRec *v = (*pat)->outline;
  while (k-- > 0) v = v->next;
  return v->outEdge;
}

static EdgeRec *edgeBackward(PatRec **pat, long k) {
  VertexRec *v = (*pat)->outline;
  while (k-- > 0) v = v->prev;
  return v->inEdge;
}

static long edgeIndex(PatRec **pat, const EdgeRec *edge) {
  VertexRec *first = (*pat)->outline, *v = first;
  long k = 0;
  do {
    if (v->outEdge == edge) return k;
    k++;
    v = v->next;
  } while (v != first);
  return -1;
}

int unfoldPatAtLine(PatRec **first, PatRec **second, EdgeRec *edge, double a, double b,
                    double, int gradeFlag) {
  long k = edgeIndex(second, edge);
  if (k < 0) return 1;
  mirrorPatAbout(second, a, b, 0.0);
  EdgeRec *e0 = edgeForward(first, k), *e1 = edgeBackward(second, k);
  VertexRec *a1 = e0->start, *a2 = e0->end;
  joinPatsAtLine(gradeFlag ? kJoinStraightenOnly : kJoinCarryGrading, a1, a2, e1->start, e1->end);
  if (gradeFlag) forEachGRuleSet(first, a1, a2);
  return 1;
}

/* The point information records of the outline's vertices and of the inner points. */
static void disposeRingInfo(VertexRec *ring) {
  for (VertexRec *v = ring; v;) {
    disposeInfoRec(v->info);
    v->info = nullptr;
    v = v->next;
    if (v == ring) break;
  }
}
static void disposePatPointInfo(PatRec **pat) {
  disposeRingInfo((*pat)->outline);
  disposeRingInfo((*pat)->innerPoints);
}

PatRec **makeUnfoldedCopy(PatRec **pat) {
  VertexRec *m1, *m2;
  if (!getPatMirrorLine(pat, &m1, &m2, 1)) return pat;
  double a, b, c;
  if (!normLineFromPts(m1->pos, m2->pos, &a, &b, &c)) return pat;
  EdgeRec *fold = m1->next == m2 ? m1->outEdge : m2->outEdge;
  if (!dupPatFamily(pat)) return nullptr;
  PatRec **dup = (*gCurPatDoc)->firstPat;
  deleteOwnedAttachments(pat);
  disposePatPointInfo(pat);
  VertexRec *firstVertex = (*dup)->outline;
  unfoldPatAtLine(dup, pat, fold, a, b, c, 0);
  /* marker gives the copy back the first vertex it had; design starts it at the fold. */
  if (gProgram == kProgramMarker) {
    for (VertexRec *v = (*dup)->outline;; v = v->next) {
      if (v == firstVertex) {
        (*dup)->outline = firstVertex;
        break;
      }
      if (v->next == (*dup)->outline) break;
    }
  }
  return dup;
}
