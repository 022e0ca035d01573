/*
 * selection.cpp: the selection model (see selection.h).
 *
 * The cursor's slots wrap the per-kind accessors of the pattern model (objkinds.h) under one
 * signature; visibility adds to an object's own hidden flag that of its pattern, so that a
 * hidden pattern counts with none of its nodes.
 */
#include "design/tools/selection.h"

#include <math.h>

#include "design/tools/selcopy.h"
#include "design/tools/selsummary.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/split.h"
#include "geometry/constrline.h"

// Answers questions about the selection of the current document and changes it in bulk. A table of
// function slots lets one loop walk annotations, images, vertices, edges, darts, patterns or
// construction lines, and a single shared cursor holds that table. Counts and kind bits are kept
// in the document's state as a summary, recounted at the first question after invalSelSummary, so
// code that changes selection 1 must call that before anyone asks again. Questions the summary
// does not cover walk the visible patterns until one settles the answer.
ObjCursor gObjCursor;
unsigned char gCanRepeatCmd = 0;

namespace {

/* ---------------------------------------------------------------- accessor slots */

PatRec **patOf(void *obj) { return (PatRec **)obj; }
// An object without an owning pattern has nothing that could hide it, so it counts as visible.
bool ownerVisible(PatRec **owner) { return owner == nullptr || isPatVisible(owner); }

int annotIsSel(void *o, int s) { return isAnnotSelected((AnnotRec *)o, s); }
int annotIsMarked(void *o) { return (((AnnotRec *)o)->flags & kAnnotMark) != 0; }
int annotIsTagged(void *o) { return isAnnotScratch((AnnotRec *)o); }
int annotIsVis(void *o) { return isAnnotVisible((AnnotRec *)o); }
int annotHit(double x, double y, void *o) { return hitTestAnnot(x, y, (AnnotRec *)o); }
int annotSel(void *o, int s) { return selectAnnot((AnnotRec *)o, s); }
int annotSelMark(void *o, int m) { return selectMarkAnnot((AnnotRec *)o, m); }
void annotDesel(void *o, int s) { deselectAnnot((AnnotRec *)o, s); }
void annotTag(void *o) { setAnnotScratch((AnnotRec *)o); }
void annotUntag(void *o) { clearAnnotScratch((AnnotRec *)o); }
void annotHilite(void *o) { hiliteAnnot((AnnotRec *)o); }
void *annotNext(void *o, PatRec **) { return nextAnnot((AnnotRec *)o); }

int imageIsSel(void *o, int s) { return isImageSelected((ImageObjRec *)o, s); }
int imageIsMarked(void *o) { return (((ImageObjRec *)o)->flags & kObjMark) != 0; }
int imageIsTagged(void *o) { return isImageScratch((ImageObjRec *)o); }
int imageIsVis(void *o) { return isImageVisible((ImageObjRec *)o); }
int imageHit(double x, double y, void *o) { return hitTestImage(x, y, (ImageObjRec *)o); }
int imageSel(void *o, int s) { return selectImage((ImageObjRec *)o, s); }
int imageSelMark(void *o, int m) { return selectMarkImage((ImageObjRec *)o, m); }
void imageDesel(void *o, int s) { deselectImage((ImageObjRec *)o, s); }
void imageTag(void *o) { setImageScratch((ImageObjRec *)o); }
void imageUntag(void *o) { clearImageScratch((ImageObjRec *)o); }
void imageHilite(void *o) { hiliteImage((ImageObjRec *)o); }
void *imageNext(void *o, PatRec **) { return nextImage((ImageObjRec *)o); }

VertexRec *vx(void *o) { return (VertexRec *)o; }
int vertIsSel(void *o, int s) { return isVertexSelected(vx(o), s); }
int vertIsMarked(void *o) { return isVertexMarked(vx(o)); }
int vertIsTagged(void *o) { return isVertexScratch(vx(o)); }
// A vertex is shown when neither its own flag nor its pattern hides it; one on a split line also
// needs that line's ring to be shown.
int vertIsVis(void *o) {
  VertexRec *v = vx(o);
  if (!isVertexVisible(v) || !ownerVisible(v->owner)) return 0;
  return !((v->flags & kVFlagSplitLine) && isSplitRingHidden(v->owner));
}
int vertHit(double x, double y, void *o) { return isVertexNearPt(x, y, vx(o)); }
int vertSel(void *o, int s) { return selectVertex(vx(o), s); }
int vertSelMark(void *o, int m) { return selectMarkVertex(vx(o), m); }
int vertMark(void *o) { return markVertex(vx(o)); }
void vertDesel(void *o, int s) { deselectVertex(vx(o), s); }
void vertTag(void *o) { setVertexScratch(vx(o)); }
void vertUntag(void *o) { clearVertexScratch(vx(o)); }
void vertHilite(void *o) { hiliteVertex(vx(o)); }
void *vertNext(void *o, PatRec **pat) { return nextVertex(vx(o), pat); }
void *pointNext(void *o, PatRec **pat) { return nextPatPoint(vx(o), pat); }

EdgeRec *ex(void *o) { return (EdgeRec *)o; }
int edgeIsSel(void *o, int s) { return isEdgeSelected(ex(o), s); }
int edgeIsMarked(void *o) { return (ex(o)->flags & kObjMark) != 0; }
int edgeIsVis(void *o) {
  EdgeRec *e = ex(o);
  if (!isEdgeVisible(e) || !ownerVisible(e->owner)) return 0;
  return !((e->flags & kEFlagSplitLine) && isSplitRingHidden(e->owner));
}
int edgeHit(double x, double y, void *o) { return hitTestEdge(x, y, ex(o)); }
int edgeSel(void *o, int s) { return selectEdge(ex(o), s); }
int edgeSelMark(void *o, int m) { return selectMarkEdge(ex(o), m); }
void edgeDesel(void *o, int s) { deselectEdge(ex(o), s); }
void edgeHilite(void *o) { hiliteEdgeEnds(ex(o)); }
void *edgeNext(void *o, PatRec **pat) { return nextEdge(ex(o), pat); }

DartRec *dx(void *o) { return (DartRec *)o; }
int dartIsSel(void *o, int s) { return isDartSelected(dx(o), s); }
// A dart reaches its pattern through its tip. Without a tip its own visibility decides alone.
int dartIsVis(void *o) {
  DartRec *d = dx(o);
  return isDartVisible(d) && (d->tip == nullptr || ownerVisible(d->tip->owner));
}
int dartHit(double x, double y, void *o) { return hitTestDart(x, y, dx(o)); }
int dartSel(void *o, int s) { return selectDart(dx(o), s); }
int dartSelMark(void *o, int m) { return selectMarkDart(dx(o), m); }
void dartDesel(void *o, int s) { deselectDart(dx(o), s); }
void dartHilite(void *o) { hiliteDart(dx(o)); }
void *dartNext(void *o, PatRec **pat) { return nextDart(dx(o), pat); }

int patIsSel(void *o, int s) { return isPatSelected(patOf(o), s); }
int patIsVis(void *o) { return isPatVisible(patOf(o)); }
int patHit(double x, double y, void *o) { return hitTestPat(x, y, patOf(o)); }
int patSel(void *o, int s) { return selectPat(patOf(o), s); }
void patDesel(void *o, int s) { deselectPat(patOf(o), s); }
void patHilite(void *o) { hilitePatVertices(patOf(o)); }
// Inside a given pattern there is no next pattern, so such a walk ends after its first object.
void *patNext(void *o, PatRec **pat) { return pat != nullptr ? nullptr : (void *)nextPat(patOf(o)); }

ConstrLineRec *cx(void *o) { return (ConstrLineRec *)o; }
int constrIsSel(void *o, int s) { return isConstrSelected(cx(o), s); }
int constrIsMarked(void *o) { return (cx(o)->flags & kObjMark) != 0; }
int constrIsTagged(void *o) { return isConstrScratch(cx(o)); }
int constrIsVis(void *o) { return isConstrVisible(cx(o)); }
int constrHit(double x, double y, void *o) { return hitTestConstr(x, y, cx(o)); }
int constrSel(void *o, int s) { return selectConstr(cx(o), s); }
int constrSelMark(void *o, int m) { return selectMarkConstr(cx(o), m); }
void constrDesel(void *o, int s) { deselectConstr(cx(o), s); }
void constrTag(void *o) { setConstrScratch(cx(o)); }
void constrUntag(void *o) { clearConstrScratch(cx(o)); }
void constrHilite(void *o) { hiliteConstrLine(cx(o)); }
void *constrNext(void *o, PatRec **) { return nextConstr(cx(o)); }

// The initialisers below are positional and must follow the order of the members of ObjCursor. A
// slot left nil means that the kind lacks the operation, as edges, darts and patterns lack the tag
// slots, so callers have to test such a slot before using it.
void fillSlots(ObjCursor *c, int kind) {
  // Kept aside because the cursor is wiped on the next line, which clears the slots of the
  // previous kind.
  void *obj = c->obj;
  *c = ObjCursor{};
  c->kind = kind;
  c->obj = obj;
  switch (kind) {
    case kKindAnnot:
      *c = {kind, obj, annotIsSel, annotIsMarked, annotIsTagged, annotIsVis, annotHit, annotSel,
            annotSelMark, nullptr, annotDesel, annotTag, annotUntag, annotHilite, annotNext};
      break;
    case kKindImage:
      *c = {kind, obj, imageIsSel, imageIsMarked, imageIsTagged, imageIsVis, imageHit, imageSel,
            imageSelMark, nullptr, imageDesel, imageTag, imageUntag, imageHilite, imageNext};
      break;
    // Inner points and vertices share the same record and accessors; the two kinds differ just in
    // the function that finds the next one.
    case kKindInnerPoint:
    case kKindVertex:
      *c = {kind, obj, vertIsSel, vertIsMarked, vertIsTagged, vertIsVis, vertHit, vertSel,
            vertSelMark, vertMark, vertDesel, vertTag, vertUntag, vertHilite,
            kind == kKindVertex ? vertNext : pointNext};
      break;
    case kKindEdge:
      *c = {kind, obj, edgeIsSel, edgeIsMarked, nullptr, edgeIsVis, edgeHit, edgeSel,
            edgeSelMark, nullptr, edgeDesel, nullptr, nullptr, edgeHilite, edgeNext};
      break;
    case kKindDart:
      *c = {kind, obj, dartIsSel, nullptr, nullptr, dartIsVis, dartHit, dartSel, dartSelMark,
            nullptr, dartDesel, nullptr, nullptr, dartHilite, dartNext};
      break;
    case kKindPat:
      *c = {kind, obj, patIsSel, nullptr, nullptr, patIsVis, patHit, patSel, nullptr, nullptr,
            patDesel, nullptr, nullptr, patHilite, patNext};
      break;
    case kKindConstrLine:
      *c = {kind, obj, constrIsSel, constrIsMarked, constrIsTagged, constrIsVis, constrHit,
            constrSel, constrSelMark, nullptr, constrDesel, constrTag, constrUntag,
            constrHilite, constrNext};
      break;
    default:
      break;
  }
}

bool hasObjects(int kind) {
  return (kind >= kKindAnnot && kind <= kKindEdge) || kind == kKindDart || kind == kKindPat ||
         kind == kKindConstrLine;
}

bool isGap(const EdgeRec *e) { return (e->edgeFlags & kEdgeGap) != 0; }

DocStateRec *curState(void) {
  return gCurPatDoc != nullptr && (*gCurPatDoc)->state != nullptr ? *(*gCurPatDoc)->state
                                                                  : nullptr;
}

/* The summary word, recounted when stale; 0 without a document. */
uint32_t summaryWord(void) {
  computeSelSummary();
  DocStateRec *st = curState();
  return st != nullptr ? (uint32_t)st->selSummary : 0;
}

/* Set while computeSelSummary counts: the tests it runs read the kind bits counted so far
   instead of asking for the summary again. */
bool gCounting = false;

/* Is kind k selected: from the summary, or while it is being counted from its kind bits. */
bool kindSel(int k) {
  if (!gCounting) return isKindSelected(k) != 0;
  DocStateRec *st = curState();
  return st != nullptr && (((uint32_t)st->selSummary >> k) & 1u);
}

/* Kinds 6 to 9 stand for edges of one curve type. */
int baseKind(int kind, int *curveType) {
  *curveType = 0;
  if (kind >= 6 && kind <= 9) {
    *curveType = kind - 5;
    return kKindEdge;
  }
  return kind;
}

// Uses the shared cursor, so a walk already under way with that cursor loses its place and its
// slots. Gap edges are passed over even when they are selected.
void *firstSel(int kind, bool visibleOnly) {
  int type;
  int base = baseKind(kind, &type);
  if (!hasObjects(base)) return nullptr;
  ObjCursor *c = openObjCursor(base, nullptr);
  for (void *o = c->obj; o != nullptr; o = c->next(o, nullptr)) {
    if (!c->isSelected(o, 1)) continue;
    if (visibleOnly && !c->isVisible(o)) continue;
    if (base == kKindEdge) {
      if (isGap(ex(o))) continue;
      if (type != 0 && ex(o)->curveType != type) continue;
    }
    return o;
  }
  return nullptr;
}

// Visits the whole list whatever fn answers; the result is 1 when at least one call returned
// nonzero. The next object is read after the call, so fn must not free the object it is given.
// Unlike firstSel, this also hands over selected gap edges.
int forEachSel(int kind, int (*fn)(void *), bool visibleOnly) {
  int type;
  int base = baseKind(kind, &type);
  if (!hasObjects(base) || fn == nullptr) return 0;
  ObjCursor *c = openObjCursor(base, nullptr);
  int any = 0;
  void *o = c->obj;
  while (o != nullptr) {
    bool take = c->isSelected(o, 1) && (!visibleOnly || c->isVisible(o));
    if (take && base == kKindEdge && type != 0 && ex(o)->curveType != type) take = false;
    if (take && fn(o)) any = 1;
    /* The callback may have used the cursor's slots: they are those of this kind again. */
    fillSlots(c, base);
    o = c->next(o, nullptr);
  }
  return any;
}

/* ---------------------------------------------------------------- the chain test */

/* Result of one ring of the chain test. */
enum RingResult { kRingNoRun, kRingOneRun, kRingFail };

// A missing edge and a gap both count as unselected, so a run of edges ends there.
bool edgeInChain(const EdgeRec *e) { return e != nullptr && !isGap(e) && isEdgeSelected(e, 1); }

/* The edges of a ring in order: first's outgoing edge up to (not including) stop's, or once
   round when stop is first. */
template <typename Fn>
void ringEdgeWalk(VertexRec *first, bool isSplit, Fn fn) {
  // An empty ring gives no calls. The walk follows outEdge and end, so it also stops where an edge
  // is missing.
  if (first == nullptr) return;
  VertexRec *v = first;
  do {
    EdgeRec *e = v->outEdge;
    if (e == nullptr) break;
    if (isSplit && e->end == first) break; /* the edge that closes the split's ring */
    fn(e);
    v = e->end;
  } while (v != nullptr && v != first);
}

// Judges one ring by its runs of consecutive selected edges. Edges 2 and 3 of six make one run;
// edges 2 and 4 make two, which is a failure. The flag behind straight is cleared at a curved edge
// and never set here, so one variable can collect the answer over several rings.
RingResult chainOfRing(PatRec **pat, VertexRec *first, bool isSplit, bool *straight) {
  long n = 0, selCountEdges = 0, runs = 0;
  bool prevSel = false, firstSel = false, lastSel = false, fail = false;
  ringEdgeWalk(first, isSplit, [&](EdgeRec *e) {
    bool s = edgeInChain(e);
    if (s) {
      selCountEdges++;
      if (e->curveType != kCurveLine) *straight = false;
    }
    /* A selected vertex must lie on a selected edge of this ring. */
    VertexRec *v = e->start;
    // When the outgoing edge is not selected, the vertex can still be the far end of a run, so the
    // incoming edge decides. A vertex selected on its own fails the test.
    if (!fail && isVertexSelected(v, 1) && !s) {
      EdgeRec *in = v->inEdge;
      // The first vertex of a split line has no incoming edge that belongs to the line, so
      // whatever its inEdge holds is disregarded.
      bool inPart = in != nullptr && !(isSplit && v == first);
      if (!inPart || !edgeInChain(in)) fail = true;
    }
    if (s && !prevSel) runs++;
    if (n == 0) firstSel = s;
    lastSel = s;
    prevSel = s;
    n++;
  });
  if (fail) return kRingFail;
  /* The last vertex of a split line has no outgoing edge in the line. */
  if (isSplit && first != nullptr && first->prev != nullptr) {
    VertexRec *last = first->prev;
    if (isVertexSelected(last, 1) && !edgeInChain(last->inEdge)) return kRingFail;
  }
  // Nothing selected on the edges is no run rather than a failure, so other rings can still supply
  // the chain.
  if (n == 0 || selCountEdges == 0) return kRingNoRun;
  // With all edges selected, a closed ring has no beginning or end and is not a chain; an open
  // outline or a split line is one.
  if (selCountEdges == n) {
    bool open = ((*pat)->attrs & kAttrOpen) != 0;
    return (open || isSplit) ? kRingOneRun : kRingNoRun;
  }
  if (runs == 1) return kRingOneRun;
  // Edges 1, 2 and 5 of a five-edge ring count as two runs, yet edge 5 leads back into edge 1, so
  // they form a single chain. A split line does not close and gets no such allowance.
  if (runs == 2 && !isSplit && firstSel && lastSel) return kRingOneRun;  /* wraps past the start */
  return kRingFail;
}

}  // namespace

/* ================================================================ iteration */

ObjCursor *openObjCursor(int kind, PatRec **pat) {
  // A kind outside this range leaves the shared cursor as it was, with the slots and object of its
  // last use, so firstSel and forEachSel check the kind before they open it.
  if (kind < 1 || kind > 12) return &gObjCursor;
  gObjCursor.obj = hasObjects(kind) ? firstObject(kind, pat) : nullptr;
  fillSlots(&gObjCursor, kind);
  if (!hasObjects(kind)) gObjCursor.next = nullptr;
  return &gObjCursor;
}

// The cursor is a global and holds nothing that needs releasing.
void closeObjCursor(ObjCursor *) {}

/* ================================================================ summary */

/* Counts the selected, visible objects that cursor c walks from its first object (with pat
   given, inside that pattern). */
static void countKind(DocStateRec *st, int k, PatRec **pat, uint32_t *bits, long *any) {
  ObjCursor *c = openObjCursor(k, pat);
  for (void *o = c->obj; o != nullptr; o = c->next(o, pat)) {
    if (!c->isSelected(o, 1) || !c->isVisible(o)) continue;
    (*any)++;
    if (k == kKindEdge) {
      EdgeRec *e = ex(o);
      // The gap edge has already been counted in any, so a selected gap makes the selection
      // non-empty without setting a kind bit or raising a count.
      if (isGap(e)) continue;
      int t = kKindEdge + (int)e->curveType;
      // An edge counts twice, under the edge kind and under the kind for its curve type; a type
      // that leads outside the range counts as an edge alone.
      if (t > kKindEdge && t <= 9) {
        st->selCounts[t]++;
        *bits |= 1u << t;
      }
    }
    st->selCounts[k]++;
    *bits |= 1u << k;
  }
}

// Does nothing while the summary is valid, which makes it cheap to call before each question.
// Otherwise it counts the kinds first and then derives the chain, split and group bits from them;
// the valid bit goes in last, with the finished word.
void computeSelSummary(void) {
  DocStateRec *st = curState();
  if (st == nullptr || (st->selSummary & kSumValid)) return;
  for (int32_t &n : st->selCounts) n = 0;
  uint32_t bits = 0;
  long any = 0;
  /* The nodes of a hidden pattern are never visible, so the node kinds are walked pattern by
     pattern and hidden patterns passed over; the other kinds walk their lists. */
  const int nodeKinds[] = {kKindInnerPoint, kKindVertex, kKindEdge, kKindDart};
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next) {
    if (!isPatVisible(p)) continue;
    for (int k : nodeKinds) countKind(st, k, p, &bits, &any);
  }
  const int listKinds[] = {kKindAnnot, kKindImage, kKindPat, kKindConstrLine};
  for (int k : listKinds) countKind(st, k, nullptr, &bits, &any);
  st->anySelected = any ? -1 : 0;
  // Stored without the valid bit. The tests below read it through kindSel; if they went through
  // isKindSelected instead, that would find the summary stale and start this count again without
  // end.
  st->selSummary = (int32_t)bits;  /* the kind bits, for the tests below */
  gCounting = true;
  if (anySelPatHasSplit()) bits |= kSumPatHasSplit;
  int straight = 0;
  if (isSelSingleEdgeChain(&straight)) {
    bits |= kSumOneChain;
    // The straight bit is set just together with the chain bit, and isOnlyKindSelected builds its
    // expected words on that.
    if (straight) bits |= kSumChainStraight;
  }
  if (isSplitSelected()) bits |= kSumSplitWhole;
  if (isGroupedPatSelected()) bits |= kSumGrouped;
  gCounting = false;
  st->selSummary = (int32_t)(bits | kSumValid);
}

// Clears the valid bit and nothing else in the summary: the old counts stay in place until the
// next question, so they must not be read directly. The repeat and spline toggle states are reset
// even when there is no document.
void invalSelSummary(void) {
  DocStateRec *st = curState();
  if (st != nullptr) st->selSummary &= ~kSumValid;
  gCanRepeatCmd = 0;
  gSplineToggleState = 0;
}

// The range reaches past the object kinds, so the derived bits of the summary that lie within it
// can be asked for in the same way.
int isKindSelected(int kind) {
  if (kind < 0 || kind > 17) return 0;
  return (summaryWord() >> kind) & 1u;
}

// Compares the whole summary word, not one bit, so another selected kind or a grouped pattern
// makes the answer 0.
int isOnlyKindSelected(int kind) {
  uint32_t word = summaryWord();
  uint32_t expect = (1u << kind) | kSumValid;
  // Selected edges bring further bits with them. A chain of edges of kind 8 sets bits 4, 5 and 8,
  // the chain bit and the valid bit, and the expected word must hold exactly these; kind 6 adds
  // the straight bit.
  if (kind == 6 || kind == 8 || kind == 9) {
    expect |= (1u << 4) | (1u << 5) | kSumOneChain;
    if (kind == 6) expect |= kSumChainStraight;
  } else if (kind == 15) {
    /* A straight chain always is one chain (bit 16), and its edges are straight ones. */
    expect |= (1u << 4) | (1u << 5) | (1u << 6) | kSumOneChain;
  }
  // A wholly selected split line is tolerated: its bit is copied into the expected word when it is
  // present, so it cannot cause a mismatch.
  if (word & kSumSplitWhole) expect |= kSumSplitWhole;
  return word == expect;
}

// Looks at anySelected rather than at the kind bits, so a selected gap edge, which sets no kind
// bit, still counts. Without a document the answer is 1.
int isNothingSelected(void) {
  computeSelSummary();
  DocStateRec *st = curState();
  return st == nullptr || st->anySelected == 0;
}

long selCount(int kind) {
  if (kind < 1 || kind > 13) return 0;
  computeSelSummary();
  DocStateRec *st = curState();
  return st != nullptr ? st->selCounts[kind] : 0;
}

/* ================================================================ first and for each */

void *getFirstSelObj(int kind) { return firstSel(kind, false); }
void *getFirstSelVisObj(int kind) { return firstSel(kind, true); }
int forEachSelObj(int kind, int (*fn)(void *obj)) { return forEachSel(kind, fn, true); }
int forEachSelObjAll(int kind, int (*fn)(void *obj)) { return forEachSel(kind, fn, false); }

// Counts along the outline ring; vertices on a split line are not included. Hidden patterns are
// counted like others, since visibility is not tested here.
long countSelVertices(PatRec **pat) {
  if (pat == nullptr || (*pat)->outline == nullptr) return 0;
  long n = 0;
  VertexRec *first = (*pat)->outline, *v = first;
  do {
    if (isVertexSelected(v, 1)) n++;
    v = v->next;
  } while (v != nullptr && v != first);
  return n;
}

static EdgeRec *firstOutlineEdgeWith(PatRec **pat, int sel, bool straightOnly) {
  if (pat == nullptr || (*pat)->outline == nullptr) return nullptr;
  EdgeRec *found = nullptr;
  ringEdgeWalk((*pat)->outline, false, [&](EdgeRec *e) {
    // The ring walk cannot be stopped from here, so once an edge is found the remaining ones are
    // passed over and the first one wins.
    if (found || isGap(e) || !isEdgeSelected(e, sel)) return;
    if (straightOnly && e->curveType != kCurveLine) return;
    found = e;
  });
  return found;
}

EdgeRec *firstSelEdgeOfPat(PatRec **pat) { return firstOutlineEdgeWith(pat, 1, false); }
int patHasSelEdge(PatRec **pat, int sel) { return firstOutlineEdgeWith(pat, sel, false) != nullptr; }
// With anyType zero just straight edges count, hence the negation.
int patHasSelEdgeOfType(PatRec **pat, int anyType, int sel) {
  return firstOutlineEdgeWith(pat, sel, !anyType) != nullptr;
}

/* ================================================================ changing */

static DocObjLists *listsOf(PatDoc **doc) {
  return doc != nullptr && (*doc)->objLists != nullptr ? *(*doc)->objLists : nullptr;
}

// The summary is asked for the current document, so changes in another document leave it valid, as
// does a sel of 0.
static void changedIn(PatDoc **doc, int sel) {
  if (sel && doc == gCurPatDoc) invalSelSummary();
}

void selectAllPats(PatDoc **doc, int sel) {
  if (doc == nullptr) return;
  for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next) selectPat(p, sel);
  changedIn(doc, sel);
}

void selectAllConstrLines(PatDoc **doc, int sel) {
  DocObjLists *l = listsOf(doc);
  if (l == nullptr) return;
  for (ConstrLineRec *c = l->constrLines; c != nullptr; c = c->next) selectConstr(c, sel);
  changedIn(doc, sel);
}

void selectAllAnnots(PatDoc **doc, int sel) {
  DocObjLists *l = listsOf(doc);
  if (l == nullptr) return;
  for (AnnotRec *a = l->annots; a != nullptr; a = a->next) selectAnnot(a, sel);
  changedIn(doc, sel);
}

void selectAllImages(PatDoc **doc, int sel) {
  DocObjLists *l = listsOf(doc);
  if (l == nullptr) return;
  for (ImageObjRec *i = l->images; i != nullptr; i = i->next) selectImage(i, sel);
  changedIn(doc, sel);
}

// Safe without a document in the sense that each of the four calls returns at once when given nil.
void selectAllObjects(int sel) {
  selectAllPats(gCurPatDoc, sel);
  selectAllConstrLines(gCurPatDoc, sel);
  selectAllAnnots(gCurPatDoc, sel);
  selectAllImages(gCurPatDoc, sel);
}

void selectAllPatNodes(PatDoc **doc, int sel) {
  if (doc == nullptr) return;
  for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next) selectPatNodes(p, sel);
  changedIn(doc, sel);
}

void deselectAllPats(PatDoc **doc, int sel) {
  if (doc == nullptr) return;
  for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next) deselectPat(p, sel);
  changedIn(doc, sel);
}

void deselectAllPatsKeepMarks(PatDoc **doc, int sel) {
  if (doc == nullptr) return;
  for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next) deselectPatKeepMarks(p, sel);
  changedIn(doc, sel);
}

void deselectAllConstrLines(PatDoc **doc, int sel) {
  DocObjLists *l = listsOf(doc);
  if (l == nullptr) return;
  for (ConstrLineRec *c = l->constrLines; c != nullptr; c = c->next) deselectConstr(c, sel);
  changedIn(doc, sel);
}

void deselectAllAnnots(PatDoc **doc, int sel) {
  DocObjLists *l = listsOf(doc);
  if (l == nullptr) return;
  for (AnnotRec *a = l->annots; a != nullptr; a = a->next) deselectAnnot(a, sel);
  changedIn(doc, sel);
}

void deselectAllImages(PatDoc **doc, int sel) {
  DocObjLists *l = listsOf(doc);
  if (l == nullptr) return;
  for (ImageObjRec *i = l->images; i != nullptr; i = i->next) deselectImage(i, sel);
  changedIn(doc, sel);
}

void deselectAll(PatDoc **doc, int sel) {
  deselectAllPats(doc, sel);
  deselectAllConstrLines(doc, sel);
  deselectAllAnnots(doc, sel);
  deselectAllImages(doc, sel);
}

// Keeping marks matters for patterns alone; the other three kinds go through their ordinary
// deselection.
void deselectAllKeepMarks(int sel) {
  deselectAllPatsKeepMarks(gCurPatDoc, sel);
  deselectAllConstrLines(gCurPatDoc, sel);
  deselectAllAnnots(gCurPatDoc, sel);
  deselectAllImages(gCurPatDoc, sel);
}

// Patterns selected as a whole keep their vertices; in the others the selected vertices are
// dropped one by one. The result is 1 when something changed, and the summary goes stale just in
// that case.
long deselectVertsOfUnselPats(PatDoc **doc, int32_t sel) {
  if (doc == nullptr) return 0;
  if (doc == gCurPatDoc && sel && !isKindSelected(kKindVertex)) return 0;
  long any = 0;
  for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next) {
    if (isPatSelected(p, sel)) continue;
    for (VertexRec *v = (*p)->outline; v != nullptr; v = nextVertex(v, p))
      if (isVertexSelected(v, sel)) {
        deselectVertex(v, sel);
        any = 1;
      }
  }
  if (any) changedIn(doc, sel);
  return any;
}

// Works in list order while it changes the selection. If two selected patterns link to each other
// as copies, the first deselects the second, which is then passed over at the test below; the
// first stays selected and the second's own attachments are left alone.
long deselectAttachmentsOfSel(void) {
  if (gCurPatDoc == nullptr) return 0;
  long any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next) {
    if (!isPatSelected(p, 1)) continue;
    for (AttachLinkRec *l = (*p)->copyLinks; l != nullptr; l = l->next) {
      PatRec **copy = (PatRec **)l->object;
      // The link list may name the pattern itself; without this test a selected pattern would
      // deselect itself.
      if (copy != p && patHasSelectedNode(copy, 1)) {
        deselectPat(copy, 1);
        any = 1;
      }
    }
    for (AttachLinkRec *l = (*p)->annotLinks; l != nullptr; l = l->next)
      if (isAnnotSelected((AnnotRec *)l->object, 1)) {
        deselectAnnot((AnnotRec *)l->object, 1);
        any = 1;
      }
    for (AttachLinkRec *l = (*p)->imageLinks; l != nullptr; l = l->next)
      if (isImageSelected((ImageObjRec *)l->object, 1)) {
        deselectImage((ImageObjRec *)l->object, 1);
        any = 1;
      }
  }
  if (any) invalSelSummary();
  return any;
}

// Selection 2 is the one place to save to, so a second save overwrites the first. The cached
// pattern bits are copied too and need no recount.
void saveSelection(void) { copySelBits(1, 2, 1, nullptr, nullptr); }

// Selection 2 keeps its contents, so the same saved selection can be restored more than once.
void restoreSelection(void) { copySelBits(2, 1, 1, nullptr, nullptr); }

// Visits hidden patterns as well, so their marked vertices are treated like the visible ones.
static void forAllVertices(void (*fn)(VertexRec *v)) {
  if (gCurPatDoc == nullptr) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next)
    for (VertexRec *v = (*p)->outline; v != nullptr; v = nextVertex(v, p)) fn(v);
}

void unselectMarkedVertices(void) {
  forAllVertices([](VertexRec *v) {
    if (!isVertexMarked(v) || !isVertexSelected(v, 1)) return;
    deselectVertex(v, 1);
    // Set again after the deselection, so that reselectMarkedVertices finds the vertex whatever
    // deselectVertex does to the mark.
    v->flags |= kVFlagMark;
  });
  invalSelSummary();
}

// Goes by the mark alone and keeps no list of what unselectMarkedVertices took out, so marks must
// not be changed between the two calls.
void reselectMarkedVertices(void) {
  forAllVertices([](VertexRec *v) {
    if (isVertexMarked(v)) selectVertex(v, 1);
  });
  invalSelSummary();
}

// A pattern with a split, or one that is a linked copy, passes just when the matching argument is
// nonzero; both conditions must hold.
static bool patAllowed(PatRec **p, int allowSplit, int allowCopies) {
  if (!allowSplit && (*p)->split != nullptr) return false;
  if (!allowCopies && ((*p)->attrs & kAttrLinkedCopy)) return false;
  return true;
}

// Narrows the selection to patterns with exactly two selected outline vertices and a selected
// edge. Two neighbouring edges have three vertices between them, so such a pattern is deselected
// altogether. With anyEdge zero the edge must be a straight one.
void keepPatsWithSelEdge(int allowSplit, int anyEdge, int allowCopies) {
  if (gCurPatDoc == nullptr) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next) {
    bool keep = countSelVertices(p) == 2 && patHasSelEdgeOfType(p, anyEdge, 1) &&
                patAllowed(p, allowSplit, allowCopies);
    if (!keep) deselectPat(p, 1);
  }
  invalSelSummary();
}

// Patterns with no selected outline vertex, or with two or more, lose their selection entirely.
void keepPatsWithOneSelVertex(int allowSplit, int allowCopies) {
  if (gCurPatDoc == nullptr) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next) {
    bool keep = countSelVertices(p) == 1 && patAllowed(p, allowSplit, allowCopies);
    if (!keep) deselectPat(p, 1);
  }
  invalSelSummary();
}

/* ================================================================ predicates */

/* fn on every visible pattern of the current document until it answers true. */
template <typename Fn>
static bool someVisiblePat(Fn fn) {
  // Stops at the first pattern for which fn answers true. Several callers gather results in
  // captured variables and return true just to break off the walk.
  if (gCurPatDoc == nullptr) return false;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next)
    if (isPatVisible(p) && fn(p)) return true;
  return false;
}

int anySelPatHasSplit(void) {
  // A quick no when no visible pattern is selected. It goes through kindSel because
  // computeSelSummary calls this function while it is counting.
  if (!kindSel(kKindPat)) return 0;
  return someVisiblePat([](PatRec **p) { return isPatSelected(p, 1) && (*p)->split != nullptr; });
}

/* Has the ring a vertex in selection 1? A quick look before the chain test walks it. */
static bool ringHasSelected(VertexRec *first) {
  // Reads the selection bit straight from the flags and stops at the first hit.
  if (first == nullptr) return false;
  VertexRec *v = first;
  do {
    if (v->flags & kObjSel1) return true;
    v = v->next;
  } while (v != nullptr && v != first);
  return false;
}

// Answers 1 when the selected edges in all visible patterns together form one unbroken chain,
// whether on an outline or on a split line. When allStraight is given it is written on both ways
// out, and is 1 just for a chain without curves.
int isSelSingleEdgeChain(int *allStraight) {
  bool straight = true;
  int runs = 0;
  bool fail = false;
  /* While the summary is counted: no selected vertex, no chain. */
  if (gCounting && !kindSel(kKindVertex)) {
    if (allStraight != nullptr) *allStraight = 0;
    return 0;
  }
  /* A closed outline wholly selected is never a run and breaks no rule; only its curve types
     count, and only when a chain is found elsewhere, so it is looked at last. */
  auto wholeClosed = [](PatRec **p) {
    return ((*p)->status & kStatusSel1) && !((*p)->attrs & kAttrOpen);
  };
  someVisiblePat([&](PatRec **p) {
    /* A ring without a selected vertex holds no run and breaks no rule. */
    RingResult r = kRingNoRun;
    // The skip relies on the pattern's cached bit and merely saves time: if that bit is clear
    // although the whole outline is selected, chainOfRing finds no run there either.
    if (!wholeClosed(p) && ringHasSelected((*p)->outline))
      r = chainOfRing(p, (*p)->outline, false, &straight);
    if (r == kRingFail) return fail = true;
    runs += r == kRingOneRun;
    VertexRec *split = isSplitRingHidden(p) ? nullptr : patSplitRing(p);
    if (split != nullptr && ringHasSelected(split)) {
      r = chainOfRing(p, split, true, &straight);
      if (r == kRingFail) return fail = true;
      runs += r == kRingOneRun;
    }
    // Runs are added up over all rings, so one selected edge in each of two patterns gives 2 and
    // settles the answer.
    if (runs > 1) return fail = true;
    return false;
  });
  // The skipped outlines matter just for the straight flag, so they are walked when there is a
  // chain and no curve has been met; the first curve ends the walk.
  if (!fail && runs == 1 && straight)
    someVisiblePat([&](PatRec **p) {
      if (wholeClosed(p)) chainOfRing(p, (*p)->outline, false, &straight);
      return !straight;
    });
  bool one = !fail && runs == 1;
  if (allStraight != nullptr) *allStraight = one && straight;
  return one;
}

// The whole ring of the split line must be selected, not just a part, and the line must be shown.
int isSplitSelected(void) {
  return someVisiblePat([](PatRec **p) {
    return (*p)->split != nullptr && !isSplitRingHidden(p) && isRingSelected((*p)->split, 1);
  });
}

// A pattern belongs to a group when it has a groupNext link. Like anySelPatHasSplit, this runs
// during the count and so asks kindSel first.
int isGroupedPatSelected(void) {
  if (!kindSel(kKindPat)) return 0;
  if (gCurPatDoc == nullptr) return 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next)
    if ((*p)->groupNext != nullptr && isPatSelected(p, 1)) return 1;
  return 0;
}

// Asks whether any visible pattern has selected nodes without being selected itself. An empty
// selection and one of annotations alone therefore answer 1, while a selected construction line
// answers 0 at once. beginSelectionDrag chooses the feedback by this.
int allSelPointsInSelPats(void) {
  if (isKindSelected(kKindConstrLine)) return 0;
  return !someVisiblePat([](PatRec **p) {
    if (isPatSelected(p, 1)) return false;
    return patHasSelectedNode(p, 1) != 0;
  });
}

// Remembers the first pattern with a visible selected vertex and breaks off at a second one. No
// selected vertex at all answers 0, because owner is still nil.
int selVertsInOnePat(void) {
  PatRec **owner = nullptr;
  bool two = someVisiblePat([&](PatRec **p) {
    for (VertexRec *v = (*p)->outline; v != nullptr; v = nextVertex(v, p)) {
      if (!vertIsVis(v) || !isVertexSelected(v, 1)) continue;
      if (owner != nullptr && owner != p) return true;
      owner = p;
    }
    return false;
  });
  return !two && owner != nullptr;
}

// The test is for a visible selected outline vertex of kind kVertexCurve; vertices of a split line
// are not looked at.
int isNotchSelected(void) {
  return someVisiblePat([](PatRec **p) {
    VertexRec *first = (*p)->outline, *v = first;
    if (v == nullptr) return false;
    do {
      if (v->kind == kVertexCurve && isVertexSelected(v, 1) && isVertexVisible(v)) return true;
      v = v->next;
    } while (v != nullptr && v != first);
    return false;
  });
}

// One visible selected inner point other than the pattern's refPoint is enough. Other kinds in the
// selection are not examined, so a 1 does not mean that nothing else is selected.
int isInnerPointOnlySelected(void) {
  if (!isKindSelected(kKindInnerPoint)) return 0;
  return someVisiblePat([](PatRec **p) {
    for (VertexRec *v = (*p)->innerPoints; v != nullptr; v = nextPatPoint(v, p))
      if (v != (*p)->refPoint && isVertexSelected(v, 1) && isVertexVisible(v)) return true;
    return false;
  });
}

// A pattern selected as a whole is left out, so this reports just a split end picked without its
// pattern; beginSelectionDrag refuses a drag in that case.
int isSplitEndSelected(void) {
  return someVisiblePat([](PatRec **p) {
    return (*p)->split != nullptr && !isPatSelected(p, 1) && splitEndSelected(p);
  });
}

int isCopyNodeSelected(void) {
  return someVisiblePat(
      [](PatRec **p) { return ((*p)->upkeep & 0x02) && patHasSelectedNode(p, 1); });
}

int isDartVertexSelected(void) {
  return someVisiblePat(
      [](PatRec **p) { return !isPatSelected(p, 1) && dartHasSelectedVertex(p); });
}

// The selection must hold exactly one inner point and no vertex, and that point must be the tip of
// one of its pattern's darts. beginSelectionDrag then lets the drag go ahead in spite of a
// selected dart vertex.
int isDartPointSelected(void) {
  if (selCount(kKindInnerPoint) != 1 || selCount(kKindVertex) != 0) return 0;
  VertexRec *pt = (VertexRec *)getFirstSelVisObj(kKindInnerPoint);
  if (pt == nullptr || pt->owner == nullptr) return 0;
  for (DartRec *d = (*pt->owner)->darts; d != nullptr; d = d->next)
    if (d->tip == pt) return 1;
  return 0;
}

// One selected outline vertex is enough here; the pattern need not be selected as a whole.
int isOpenPatSelected(void) {
  return someVisiblePat([](PatRec **p) {
    if (!((*p)->attrs & kAttrOpen)) return false;
    return isPatSelected(p, 1) || countSelVertices(p) > 0;
  });
}

// Covers open patterns and patterns with a split. Selecting the whole pattern suffices; otherwise
// a selected edge that is not a gap is needed, and selected vertices without such an edge do not
// count.
int isOpenOrSplitEdgeSelected(void) {
  return someVisiblePat([](PatRec **p) {
    if (!((*p)->attrs & kAttrOpen) && (*p)->split == nullptr) return false;
    if (isPatSelected(p, 1)) return true;
    if ((*p)->outline == nullptr) return false;
    for (EdgeRec *e = (*p)->outline->outEdge; e != nullptr; e = nextEdge(e, p))
      if (!isGap(e) && isEdgeSelected(e, 1)) return true;
    return false;
  });
}

int isPlainPatSelected(void) {
  return someVisiblePat(
      [](PatRec **p) { return isPatSelected(p, 1) && !((*p)->attrs & kAttrLinkedCopy); });
}

int isPercentPatSelected(void) {
  return someVisiblePat([](PatRec **p) {
    if (!isPatSelected(p, 1) || ((*p)->attrs & kAttrLinkedCopy)) return false;
    return fabs((*p)->shrinkAlong) >= 0.0001 || fabs((*p)->shrinkAcross) >= 0.0001;
  });
}

int isDimPatSelected(void) {
  return someVisiblePat([](PatRec **p) {
    return isPatSelected(p, 1) && !((*p)->attrs & kAttrLinkedCopy) && (*p)->dims != nullptr;
  });
}
