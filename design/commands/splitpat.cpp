/*
 * splitpat.cpp: cutting a pattern along its split line and the split-line commands (see
 * splitpat.h).
 */
#include "design/commands/splitpat.h"

#include "design/commands/cmdregister.h"
#include <math.h>

#include <initializer_list>

#include "design/commands/links.h"
#include "design/tools/selection.h"
#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "geometry/seamwidth.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grainline.h"
#include "patmodel/groups.h"
#include "patmodel/innerpts.h"
#include "patmodel/insertgrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/ringcopy.h"
#include "patmodel/seam.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/sizelist.h"
#include "patmodel/split.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "shell/views/screenbounds.h"

namespace {

constexpr double kEndTolSq = 0.25;  /* squared model distance: a split end on an outline vertex */
constexpr double kSeamTol = 0.0001;

double distSq(DPoint a, DPoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

/* Some edge's seam width to apply differs from the first edge's. */
int ringHasUnevenSeam(const VertexRec *first) {
  if (!first) return 0;
  const double w = first->outEdge->ringSeamWidth;
  const VertexRec *v = first;
  do {
    if (fabs(v->outEdge->ringSeamWidth - w) >= kSeamTol) return 1;
    v = v->next;
  } while (v != first);
  return 0;
}

/* One end of the split line on the outline: the outline vertex the end takes the place of,
   either one that was there or one split into the edge for the cut. */
struct SplitEnd {
  VertexRec *at = nullptr;   /* the outline vertex replaced by the two ends */
  EdgeRec *cutEdge = nullptr;/* the edge split for a new vertex (out of the ring), or nil */
  bool existing = false;
};

/* The vertex of e within the tolerance of p, or a new vertex split into e at p. */
bool findOrSplitEnd(EdgeRec *e, DPoint p, SplitEnd *end) {
  if (distSq(e->start->pos, p) <= kEndTolSq) {
    end->at = e->start;
    end->existing = true;
    return true;
  }
  if (distSq(e->end->pos, p) <= kEndTolSq) {
    end->at = e->end;
    end->existing = true;
    return true;
  }
  VertexRec *v = splitEdgeAtPt(p, e, kVertexCorner);
  if (!v) return false;
  end->at = v;
  end->cutEdge = e;
  return true;
}

/* Puts an edge split by findOrSplitEnd back in place of its two halves. */
void unlinkSplitEndsInEdge(SplitEnd *end) {
  if (!end->cutEdge) return;
  VertexRec *v = end->at;
  EdgeRec *in = v->inEdge, *out = v->outEdge;
  EdgeRec *e = end->cutEdge;
  VertexRec *a = in->start, *b = out->end;
  e->flags &= (uint16_t)~kEFlagHidden;
  e->start = a;
  e->end = b;
  a->outEdge = e;
  a->next = b;
  b->inEdge = e;
  b->prev = a;
  e->prev = a->inEdge;
  e->next = b->outEdge;
  a->inEdge->next = e;
  b->outEdge->prev = e;
  disposeEdge(in);
  disposeEdge(out);
  disposeVertex(v);
  end->cutEdge = nullptr;
  end->at = nullptr;
}

/* The vertex v takes the place between the edges in (ending at v) and out (leaving it). */
void linkBetween(VertexRec *v, EdgeRec *in, EdgeRec *out) {
  v->inEdge = in;
  v->outEdge = out;
  in->end = v;
  out->start = v;
  v->prev = in->start;
  v->next = out->end;
  in->start->next = v;
  out->end->prev = v;
  in->next = out;
  out->prev = in;
}

/* The outline vertex at leaves the outline: the edge ending at it now ends at toIn, the edge
   leaving it starts at toOut. The vertex is set aside (hidden) until the cut is complete. */
void replaceBoundVertexBySplitEnd(VertexRec *at, VertexRec *toIn, VertexRec *toOut) {
  EdgeRec *in = at->inEdge, *out = at->outEdge;
  linkBetween(toIn, in, toIn->outEdge);
  linkBetween(toOut, toOut->inEdge, out);
  at->flags |= kVFlagHidden;
}

/* The split ring (first r, last r->prev) and its reversed copy rev (first the twin of r->prev,
   last the twin of r) take the places of the outline vertices s and e: r and rev's first vertex
   close the pattern's and the new piece's rings at s and e. The ends move onto the outline
   vertices, take the attributes of those that were there, and the gap edges that closed the
   two open rings go. */
void spliceSplitEnds(VertexRec *r, VertexRec *rev, SplitEnd *s, SplitEnd *e) {
  VertexRec *last = r->prev, *revFirst = rev, *revLast = rev->prev;
  r->pos = revLast->pos = s->at->pos;
  last->pos = revFirst->pos = e->at->pos;
  if (s->existing) {
    copyVertexAttrs(s->at, r);
    copyVertexAttrs(s->at, revLast);
  }
  if (e->existing) {
    copyVertexAttrs(e->at, last);
    copyVertexAttrs(e->at, revFirst);
  }
  EdgeRec *gap = r->inEdge, *revGap = revLast->outEdge;
  replaceBoundVertexBySplitEnd(s->at, r, revLast);
  replaceBoundVertexBySplitEnd(e->at, revFirst, last);
  disposeEdge(gap);
  disposeEdge(revGap);
  r->flags &= (uint16_t)~kVFlagHidden;
}

/* The split's last end found or cut into endEdge, then both ends spliced; a failure (or both
   ends on one vertex) puts back the edges cut for either end. */
bool spliceSplitEndOn(EdgeRec *endEdge, VertexRec *r, VertexRec *rev, SplitEnd *s, SplitEnd *e) {
  bool ok = findOrSplitEnd(endEdge, r->prev->pos, e);
  if (ok && e->at == s->at) {
    unlinkSplitEndsInEdge(e);
    ok = false;
  }
  if (!ok) {
    unlinkSplitEndsInEdge(s);
    return false;
  }
  spliceSplitEnds(r, rev, s, e);
  return true;
}

/* The split starts on es and ends on another edge ee: each end takes the place of the outline
   vertex within the tolerance, or of one cut into its edge (a spline's curve is cut there). */
bool spliceSplitIntoBound(EdgeRec *es, EdgeRec *ee, VertexRec *r, VertexRec *rev, SplitEnd *s,
                          SplitEnd *e) {
  if (!findOrSplitEnd(es, r->pos, s)) return false;
  return spliceSplitEndOn(ee, r, rev, s, e);
}

/* Both ends on one edge: the end is cut into the half of the edge that holds it. When the
   split's first vertex lies toward the edge's start vertex from its last, the pattern keeps the
   outline with the split line in place of the edge's middle part and the bite goes to the new
   piece; otherwise the pattern keeps the bite (the split line closed by the middle part). */
bool spliceSplitOnOneEdge(EdgeRec *edge, VertexRec *r, VertexRec *rev, SplitEnd *s, SplitEnd *e) {
  if (!findOrSplitEnd(edge, r->pos, s)) return false;
  EdgeRec *endEdge = edge;
  if (s->cutEdge) {
    const DPoint pa = edge->start->pos, pb = edge->end->pos, last = r->prev->pos;
    const bool towardA = (r->pos.x - last.x) * (pb.x - pa.x) < 0 ||
                         (r->pos.y - last.y) * (pb.y - pa.y) < 0;
    endEdge = towardA ? s->at->outEdge : s->at->inEdge;
  }
  return spliceSplitEndOn(endEdge, r, rev, s, e);
}

/* Grade rules the split line's ends lack, interpolated on the outline edges they lie on, then
   a copy of every split vertex's rules for its twin in the reversed copy. */
void copySplitGRules(SplitRec *split, VertexRec *rev) {
  VertexRec *r = split->ring, *last = r->prev;
  if (!r->gRule && split->startEdge)
    gradeInsertedVertex(r, split->startEdge->start, split->startEdge->end);
  if (!last->gRule && split->endEdge)
    gradeInsertedVertex(last, split->endEdge->start, split->endEdge->end);
  VertexRec *v = r, *twin = rev->prev;
  do {
    if (v->gRule && !twin->gRule) copyVertexGradeRules(v, twin);
    v = v->next;
    twin = twin->prev;
  } while (v != r);
}

int ringHasNegSeam(const VertexRec *first) {
  const VertexRec *v = first;
  do {
    if (v->outEdge->ringSeamWidth <= -kSeamTol) return 1;
    v = v->next;
  } while (v != first);
  return 0;
}

bool ptInPatRgn(PatRec **pat, DPoint p) {
  if (!(*pat)->region) return false;
  Point q;
  dPtToPt(p, &q);
  return PtInRgn(q, (*pat)->region) != 0;
}

bool belongsTo(const VertexRec *v, PatRec **pat) {
  return v && v->owner == pat && !(v->flags & kVFlagHidden);
}

/* The vertex to be replaced and the edges its neighbours leave behind: both set aside. */
void disposeReplaced(SplitEnd *end) {
  if (end->cutEdge) disposeEdge(end->cutEdge);
  end->cutEdge = nullptr;
  if (end->at) disposeVertex(end->at);
  end->at = nullptr;
}

}  // namespace

int ringHasSelfLoop(const VertexRec *first) {
  if (!first) return 0;
  const VertexRec *v = first;
  do {
    if (v->next == v) return 1;
    v = v->next;
  } while (v != first);
  return 0;
}

void reverseNotchDirections(VertexRec *first) {
  if (!first) return;
  for (VertexRec *v = first->next; v != first->prev; v = v->next)
    if (v->kind == kVertexCurve && v->dirPoint) turnNotchDirection(v);
}

void distributeInnerPoints(PatRec **pat, PatRec **newPat) {
  VertexRec *first = (*pat)->innerPoints;
  if (!first) return;
  VertexRec *keep = nullptr, *keepLast = nullptr, *move = nullptr, *moveLast = nullptr;
  VertexRec *v = first;
  do {
    VertexRec *next = v->next;
    const bool stays = v == (*pat)->refPoint ? false : ptInPatRgn(pat, v->pos);
    VertexRec **head = stays ? &keep : &move;
    VertexRec **tail = stays ? &keepLast : &moveLast;
    if (!*head) {
      *head = v;
    } else {
      (*tail)->next = v;
      v->prev = *tail;
    }
    *tail = v;
    if (!stays) v->owner = newPat;
    v = next;
  } while (v != first);
  if (keep) {
    keepLast->next = keep;
    keep->prev = keepLast;
  }
  if (move) {
    moveLast->next = move;
    move->prev = moveLast;
  }
  (*pat)->innerPoints = keep;
  (*newPat)->innerPoints = move;
}

int duplicateRefPoint(PatRec **pat, PatRec **newPat) {
  VertexRec *ref = (*pat)->refPoint;
  (*newPat)->refPoint = ref;
  (*pat)->refPoint = nullptr;
  if (!ref) return 1;
  VertexRec *p = tryAddPatPoint(ref->pos.x, ref->pos.y, pat);
  if (!p) return 0;
  p->flags &= (uint16_t)~kVFlagSel1;
  if (ref->gRule && !copyVertexGradeRules(ref, p)) return 0;
  (*pat)->refPoint = p;
  return 1;
}

int splitDarts(PatRec **pat, PatRec **newPat) {
  DartRec *d = (*pat)->darts;
  DartRec *toP = nullptr, *toN = nullptr;
  while (d) {
    DartRec *next = d->next;
    VertexRec *vs[4] = {d->tip, d->mid, d->legStart, d->legEnd};
    int inP = 0, inN = 0;
    for (VertexRec *v : vs) {
      inP += belongsTo(v, pat);
      inN += belongsTo(v, newPat);
    }
    if (inP == 4) {
      d->next = toP;
      toP = d;
    } else if (inN == 4) {
      d->next = toN;
      toN = d;
    } else {
      /* A dart across the cut (or on a vertex the cut replaced) cannot be kept in either piece.
         One whose first vertex is in neither is a fault of the dart list; it goes as well and
         the others are still distributed. */
      if (belongsTo(d->tip, pat) || belongsTo(d->tip, newPat))
        doMessage(kMsgDartCut);
      else
        internalMessageC("splitDarts: no owner");
      d->next = nullptr;
      unmarkDartVertices(d);
      for (VertexRec *v : vs)
        if (v) v->flags &= (uint16_t)~kDartMarks;
      disposeDart(d);
    }
    d = next;
  }
  (*pat)->darts = toP;
  (*newPat)->darts = toN;
  for (DartRec *k = toP; k; k = k->next) markDartVertices(k);
  for (DartRec *k = toN; k; k = k->next) markDartVertices(k);
  return 1;
}

int splitPatAtSplit(PatRec **pat, int graded) {
  if (!((*pat)->seamMode & kSeamFollows)) {
    doMessage(kMsgSeamNotAutomatic);
    return 0;
  }
  SplitRec *split = (*pat)->split;
  if (!split || !split->ring || !split->startEdge || !split->endEdge) return 0;
  VertexRec *r = split->ring, *last = r->prev;
  if (r == last) return 0;
  const int hadSeam = ringHasSeamWidth(r);
  const int uneven = ringHasUnevenSeam((*pat)->outline);
  EdgeRec *es = split->startEdge, *ee = split->endEdge;

  unmarkSplitRing(r);
  double a = 0, b = 0, c = 0;
  normLineFromPts(r->pos, last->pos, &a, &b, &c);
  const DPoint sep = gCurPatDoc ? (*(*gCurPatDoc)->state)->splitSeparation : makeDPt(0, 0);
  const double dx = sep.x * a, dy = sep.y * b;

  PatRec **np = newPat();
  if (!np) {
    markSplitRing(r);
    return 0;
  }
  (*np)->seamMode = (uint8_t)(((*np)->seamMode & ~(kSeamFollows | kSeamExchanged)) |
                              ((*pat)->seamMode & (kSeamFollows | kSeamExchanged)));
  VertexRec *rev = revBound(r, np, 0, 0);
  if (!rev) {
    disposePat(np);
    markSplitRing(r);
    return 0;
  }
  reverseNotchDirections(rev);
  copySplitGRules(split, rev);

  SplitEnd s, e;
  const bool ok = es == ee ? spliceSplitOnOneEdge(es, r, rev, &s, &e)
                           : spliceSplitIntoBound(es, ee, r, rev, &s, &e);
  if (!ok) {
    disposeBound(rev);
    disposePat(np);
    markSplitRing(r);
    return 0;
  }
  /* The spread at the split line cannot go on from a ring that closed on one vertex; its
     command runs under the recorder, which puts the pattern back. */
  if (gLineOffsetMode2 && (ringHasSelfLoop(rev) || ringHasSelfLoop(r))) {
    (*pat)->split = nullptr;
    (*pat)->outline = nullptr;
    DisposePtr((Ptr)split);
    disposePat(np);
    return 0;
  }

  (*pat)->outline = r;
  (*pat)->split = nullptr;
  DisposePtr((Ptr)split);
  (*pat)->status |= kStatusRgnStale;
  /* The new piece goes first in the list, its outline the reversed copy. */
  (*np)->outline = rev;
  (*np)->next = (*gCurPatDoc)->firstPat;
  (*gCurPatDoc)->firstPat = np;
  setBoundOwner((*pat)->outline, pat);
  setBoundOwner(rev, np);
  setPatOffset(np, (*pat)->pendingOffset.x - dx, (*pat)->pendingOffset.y - dy);
  (*np)->rotCos = (*pat)->rotCos;
  (*np)->rotSin = (*pat)->rotSin;

  clearPatDims(pat);
  clearPatDims(np);
  disposeCutLine(pat, 0);
  if ((*pat)->status & kStatusSeamStale) (*np)->status |= kStatusSeamStale;
  int memOk = makePatRgn(pat);
  memOk &= makePatRgn(np);
  makeCopyRgns(pat);

  distributeInnerPoints(pat, np);
  memOk &= duplicateRefPoint(pat, np);
  fixPatOwnerLinks(np);
  fixPatOwnerLinks(pat);
  splitDarts(pat, np);
  disposeReplaced(&s);
  disposeReplaced(&e);

  selectPat(pat, 1);
  selectPat(np, 1);
  if (((*pat)->upkeep & kUpkeepHasSeam) || hadSeam) {
    for (PatRec **p : {pat, np}) {
      if (!patHasSeamWidth(p)) {
        (*p)->upkeep &= (uint8_t)~(kUpkeepHasSeam | kUpkeepNegSeam);
      } else {
        (*p)->upkeep |= kUpkeepHasSeam;
        if (ringHasNegSeam((*p)->outline)) (*p)->upkeep |= kUpkeepNegSeam;
      }
    }
  }
  if ((*pat)->options & 0x08) (*np)->options |= 0x08;
  if (!lineOffsetModeActive() && (((*pat)->status & kStatusSeamShown) || hadSeam || uneven)) {
    if (applyPatSeam(pat, 1) < 0) memOk = 0;
    if (applyPatSeam(np, 1) < 0) memOk = 0;
  } else {
    (*pat)->status |= kStatusSeamStale;
    (*np)->status |= kStatusSeamStale;
  }
  setPatColor(np, (*pat)->colorIndex, &(*pat)->color);
  moveAttachmentsToPat(pat, np);
  moveCopiesWithPat(np, -dx, -dy);
  deselectAttachmentsOfSel();
  if ((*pat)->upkeep & kUpkeepAltSets) (*np)->upkeep |= kUpkeepAltSets;
  if ((*pat)->sizeList && (*np)->sizeList) copySizeFlags((*pat)->sizeList, (*np)->sizeList);
  if (graded) {
    if (!buildGradedBounds(pat)) memOk = 0;
    if (!buildGradedBounds(np)) memOk = 0;
  }
  gEraseOnUpdate = 1;
  calcPatGrainLineNow(gCurPatDoc, pat);
  calcPatGrainLineNow(gCurPatDoc, np);
  return memOk ? 1 : 0;
}

int reverseOrDeletePatSplit(PatRec **pat, int reverse) {
  if (!pat || !patHasSplit(pat) || ((*pat)->attrs & kAttrSplitApplied)) {
    if (pat) deselectPat(pat, 1);
    return 0;
  }
  SplitRec *split = (*pat)->split;
  if (!reverse) {
    disposePatSplit(split);
    (*pat)->split = nullptr;
    invalPat(pat);
    return 1;
  }
  VertexRec *old = split->ring;
  VertexRec *rev = revBound(old, pat, 0, 1);
  if (!rev) return 0;
  reverseNotchDirections(rev);
  disposeBound(old);
  split->ring = rev;
  markSplitRing(rev);
  EdgeRec *e = split->startEdge;
  split->startEdge = split->endEdge;
  split->endEdge = e;
  const double t = split->startParam;
  split->startParam = split->endParam;
  split->endParam = t;
  invalPat(pat);
  return 1;
}

int isSplitEndVertex(const VertexRec *v, PatRec **pat) {
  if (!v || !pat || !patHasSplit(pat)) return 0;
  const VertexRec *r = (*pat)->split->ring;
  if (v == r || v == r->prev) return 1;
  VertexRec *a = nullptr, *b = nullptr;
  if (findSplitEnds(pat, &a, &b)) return v == a || v == b;
  return v == a || v == b || (a && v == a->prev) || (b && v == b->prev);
}

int32_t splitPatCallback(CmdArgsRec args) {
  return splitPatAtSplit((PatRec **)args.ref1, args.mode) ? 1 : 0;
}

int32_t splitLineCallback(CmdArgsRec args) {
  return reverseOrDeletePatSplit((PatRec **)args.ref1, args.mode);
}

long doSplitPatCmd(void) {
  PatRec **pat = (PatRec **)getFirstSelVisObj(kKindPat);
  if (!pat) return 0;
  if (!patHasSplit(pat)) {
    deselectPat(pat, 1);
    return 0;
  }
  if (!((*pat)->seamMode & kSeamFollows)) {
    doMessage(kMsgSeamNotAutomatic);
    deselectPat(pat, 1);
    return 0;
  }
  CmdArgsRec args = cmdArgs((*pat)->gradedBounds ? 1 : 0);
  args.ref1 = (intptr_t)pat;
  /* The recorder puts the document back when the cut fails half-way (memory), so a failed cut
     never leaves a half-split pattern behind. */
  const int32_t ok = doRegisteredCmd(kCodeSplitPat, kFormUsual, args);
  if (!ok) {
    beepWithMessage(kBeepSplitFailed);
    return 0;
  }
  PatRec **piece = (*gCurPatDoc)->firstPat;
  if ((*pat)->groupNext && piece != pat) addToGroupOf(piece, pat);
  return 1;
}

long doSplitLineCmd(int32_t reverse) {
  PatRec **pat = (PatRec **)getFirstSelVisObj(kKindPat);
  if (!pat) return 0;
  CmdArgsRec args = cmdArgs(reverse ? 1 : 0);
  args.ref1 = (intptr_t)pat;
  const int32_t ok = doRegisteredCmd(reverse ? kCodeReverseSplit : kCodeDeleteSplit, kFormUsual, args);
  if (ok) invalPat(pat);
  return ok;
}
