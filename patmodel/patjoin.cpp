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
#include "patmodel/patsizes.h"
#include "patmodel/patwalk.h"
#include "patmodel/nodegrules.h"
#include "patmodel/ringcopy.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"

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

/* ---- Making the rules before anything changes ---- */

/* One rule slot that giveMissingGRules filled: set 0 current, 1 and 2 the alternates. */
struct MadeRule {
  VertexRec *node;
  int32_t set;
};

/* The rules of the nodes the join grades, made in advance: straightening, moving the grade
   origin and carrying the turns give every node of both patterns and their copies a rule, and
   would otherwise make them one by one, so that a failure could leave the grading partly done. */
struct RuleReserve {
  MadeRule *made;
  long count;
};

static bool hasAnyRule(const VertexRec *v) {
  return v->gRule != nullptr || v->gRuleAlt1 != nullptr || v->gRuleAlt2 != nullptr;
}

template <typename Visit>
static void forEachGradedNode(PatRec **pat, Visit visit) {
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat)) visit(v, pat);
  for (VertexRec *v = (*pat)->innerPoints; v != nullptr; v = nextPatPoint(v, pat)) visit(v, pat);
}

/* pat, then each of its linked copies. */
template <typename Visit>
static void forPatAndCopies(PatRec **pat, Visit visit) {
  forEachGradedNode(pat, visit);
  for (AttachLinkRec *l = (*pat)->copyLinks; l != nullptr; l = l->next)
    forEachGradedNode((PatRec **)l->object, visit);
}

static void undoMissingGRules(RuleReserve *r) {
  for (long i = r->count - 1; i >= 0; i--) {
    VertexRec *v = r->made[i].node;
    GRuleRec ***slot = r->made[i].set == kGRuleSetCurrent ? &v->gRule
                       : r->made[i].set == kGRuleSet1     ? &v->gRuleAlt1
                                                          : &v->gRuleAlt2;
    disposeGRule(*slot);
    *slot = nullptr;
  }
  DisposePtr((Ptr)r->made);
  r->made = nullptr;
  r->count = 0;
}

/* When any node of p or q is graded, gives every node of both and of their copies that lacks
   one a rule in each set the pattern keeps. 1 when done (or nothing is graded); 0 when memory
   ran short, with every rule it made freed again. */
static int giveMissingGRules(PatRec **p, PatRec **q, RuleReserve *r) {
  r->made = nullptr;
  r->count = 0;
  bool graded = false;
  long slots = 0;
  auto look = [&](VertexRec *v, PatRec **) {
    graded = graded || hasAnyRule(v);
    slots += 3;
  };
  forPatAndCopies(p, look);
  forPatAndCopies(q, look);
  if (!graded) return 1;
  r->made = (MadeRule *)NewPtrClear((Size)(slots * (long)sizeof(MadeRule)));
  if (allocFailed(r->made)) return 0;
  int32_t failedBefore = gMemFailed;
  gMemFailed = 0;
  bool ok = true;
  auto give = [&](VertexRec *v, PatRec **owner) {
    if (!ok) return;
    bool alt = ((*owner)->upkeep & kUpkeepAltSets) != 0;
    for (int32_t set = kGRuleSetCurrent; set <= kGRuleSet2 && ok; set++) {
      if (set != kGRuleSetCurrent && !alt) break;
      GRuleRec **have = set == kGRuleSetCurrent ? v->gRule
                        : set == kGRuleSet1     ? v->gRuleAlt1
                                                : v->gRuleAlt2;
      if (have != nullptr) continue;
      /* Records the slot first, so that a rule made without all its size names goes too. */
      GRuleRec **rule = newVertexGRuleForSet(v, set);
      if (rule == nullptr) {
        ok = false;
        break;
      }
      r->made[r->count++] = {v, set};
      if (gMemFailed) ok = false;
    }
  };
  forPatAndCopies(p, give);
  forPatAndCopies(q, give);
  if (!ok) undoMissingGRules(r);
  gMemFailed = gMemFailed || failedBefore;
  return ok ? 1 : 0;
}

static void keepMissingGRules(RuleReserve *r) {
  DisposePtr((Ptr)r->made);
  r->made = nullptr;
  r->count = 0;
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

/* What a join allocates before it changes anything: the point that keeps P's grade origin
   through the join, and the rules the grading steps would otherwise make as they go. 1 when
   done; 0 when memory ran short, with nothing changed. Then either cancelJoin undoes it or
   finishJoin does the join. */
struct JoinPrep {
  VertexRec *temp;
  RuleReserve reserve;
  CombinedRuleKeep keep;  /* in the combined mode: the nodes' combinations through the work
                             done once per set */
};

static int prepareJoin(PatRec **p, PatRec **q, JoinPrep *prep) {
  /* A shortage here is the caller's to report: nothing has changed yet. */
  prep->temp = tryAddPatPoint(0, 0, p);
  if (!prep->temp) return 0;
  if (!giveMissingGRules(p, q, &prep->reserve)) {
    removePatPoint(prep->temp, p);
    prep->temp = nullptr;
    return 0;
  }
  if (!reserveCombinedRules(&prep->keep, p, q)) {
    undoMissingGRules(&prep->reserve);
    removePatPoint(prep->temp, p);
    prep->temp = nullptr;
    return 0;
  }
  useCombinedRules(&prep->keep);
  return 1;
}

static void cancelJoin(PatRec **p, JoinPrep *prep) {
  releaseCombinedRules(&prep->keep);
  undoMissingGRules(&prep->reserve);
  removePatPoint(prep->temp, p);
  prep->temp = nullptr;
}

/* After finishJoin and whatever work follows it per set. */
static void endJoin(JoinPrep *prep) { releaseCombinedRules(&prep->keep); }

/* The join proper, after prepareJoin: from here on nothing it does can fail halfway. */
static void finishJoin(int mode, VertexRec *a1, VertexRec *a2, VertexRec *b1, VertexRec *b2,
                       JoinPrep *prep) {
  PatRec **p = a1->owner, **q = b2->owner;
  VertexRec *temp = prep->temp;
  keepMissingGRules(&prep->reserve);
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
    /* The join itself is done: graded outlines that cannot be built now are left marked for
       the next rebuild, and the shortage is reported. */
    if (!buildGradedBounds(p)) {
      (*p)->status |= kStatusGradedStale;
      gMemFailed = 1;
    }
    for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next) {
      PatRec **copy = (PatRec **)l->object;
      clearGradedBounds(copy);
      if (!buildGradedBounds(copy)) {
        (*copy)->status |= kStatusGradedStale;
        gMemFailed = 1;
      }
    }
  }
  deletePat(q, 0);
}

int joinPatsAtLine(int mode, VertexRec *a1, VertexRec *a2, VertexRec *b1, VertexRec *b2) {
  JoinPrep prep;
  if (!prepareJoin(a1->owner, b2->owner, &prep)) return 0;
  finishJoin(mode, a1, a2, b1, b2, &prep);
  endJoin(&prep);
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

/* The line an unfold joins along, found once second is mirrored. */
struct UnfoldLine {
  VertexRec *a1, *a2, *b1, *b2;
  JoinPrep prep;
};

/* Prepares the join of second to first, then mirrors second and finds the images of edge in
   both. 1 when the join can go ahead; 0 (edge not on second, or memory short) with both
   patterns as they were. The join is prepared first because a mirror and its undoing give
   the outline new blocks. */
static int startUnfold(PatRec **first, PatRec **second, EdgeRec *edge, double a, double b,
                       UnfoldLine *line) {
  long k = edgeIndex(second, edge);
  if (k < 0) return 0;
  if (!prepareJoin(first, second, &line->prep)) return 0;
  if (!mirrorPatAbout(second, a, b, 0.0)) {
    cancelJoin(first, &line->prep);
    return 0;
  }
  EdgeRec *e0 = edgeForward(first, k), *e1 = edgeBackward(second, k);
  line->a1 = e0->start;
  line->a2 = e0->end;
  line->b1 = e1->start;
  line->b2 = e1->end;
  return 1;
}

int unfoldPatAtLine(PatRec **first, PatRec **second, EdgeRec *edge, double a, double b,
                    double, int gradeFlag) {
  /* The fold line's grading step slides in each set with a scratch rule per set, made here
     so that it cannot leave one set slid and the other not after the join is done. */
  GRuleSetScratch scratch = {{nullptr, nullptr}};
  if (gradeFlag && !reserveGRuleSetScratch(&scratch)) return 0;
  UnfoldLine l;
  if (!startUnfold(first, second, edge, a, b, &l)) {
    releaseGRuleSetScratch(&scratch);
    return 0;
  }
  finishJoin(gradeFlag ? kJoinStraightenOnly : kJoinCarryGrading, l.a1, l.a2, l.b1, l.b2, &l.prep);
  if (gradeFlag) forEachGRuleSetWith(first, l.a1, l.a2, &scratch);
  endJoin(&l.prep);
  releaseGRuleSetScratch(&scratch);
  return 1;
}

/* The point information records of the outline's vertices and of the inner points. */
static void disposeRingInfo(VertexRec *ring) {
  for (VertexRec *v = ring; v;) {
    disposePointInfoRec(v->info);
    v->info = nullptr;
    v = v->next;
    if (v == ring) break;
  }
}
static void disposePatPointInfo(PatRec **pat) {
  disposeRingInfo((*pat)->outline);
  disposeRingInfo((*pat)->innerPoints);
}

/* The duplicates of pat's copies take fresh ids: pat's own copies are not deleted but pass
   with pat to the unfolded piece, so the duplicates must not keep their ids. The duplicate's
   copy links carry the flags of pat's. */
static void renumberDuplicateCopies(PatRec **dup) {
  for (AttachLinkRec *l = (*dup)->copyLinks; l; l = l->next)
    (*(PatRec **)l->object)->id = (*gCurPatDoc)->nextPatId++;
}

PatRec **makeUnfoldedCopy(PatRec **pat) {
  VertexRec *m1, *m2;
  if (!getPatMirrorLine(pat, &m1, &m2, 1)) return pat;
  double a, b, c;
  if (!normLineFromPts(m1->pos, m2->pos, &a, &b, &c)) return pat;
  EdgeRec *fold = m1->next == m2 ? m1->outEdge : m2->outEdge;
  PatDoc *d = *gCurPatDoc;
  const int32_t patIds = d->nextPatId, annotIds = d->nextAnnotId, imageIds = d->nextImageId;
  if (!dupPatFamily(pat)) return nullptr;
  PatRec **dup = (*gCurPatDoc)->firstPat;
  VertexRec *firstVertex = (*dup)->outline;
  UnfoldLine l;
  if (!startUnfold(dup, pat, fold, a, b, &l)) {
    /* Short of memory: the copy goes again and the document is as it was. */
    deletePat(dup, 1);
    d = *gCurPatDoc;
    d->nextPatId = patIds;
    d->nextAnnotId = annotIds;
    d->nextImageId = imageIds;
    return nullptr;
  }
  /* The half's copies (its internal lines among them) were mirrored with it and pass to the
     unfolded piece, so the whole piece has its owned ones on both sides; its owned texts and
     images go with the half, the duplicate has them once. */
  renumberDuplicateCopies(dup);
  deleteOwnedAnnotsAndImages(pat);
  disposePatPointInfo(pat);
  finishJoin(kJoinCarryGrading, l.a1, l.a2, l.b1, l.b2, &l.prep);
  endJoin(&l.prep);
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
