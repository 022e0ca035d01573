/*
 * objkinds.cpp: the accessors of every object kind and the selection rules (see objkinds.h).
 *
 * Hit tests compare squared model distances with the pick tolerance 36 / zoom^2 of the current
 * document, after taking the owner pattern's pending translation off the query point, so that
 * hits follow what is drawn. Leaves the walks to patwalk, the document searches to the
 * geometry kernel's hittest.
 */
#include "patmodel/objkinds.h"

#include <cmath>

#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "geometry/polyline.h"
#include "geometry/tolerances.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/darts.h"
#include "patmodel/imageobj.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patview.h"
#include "patmodel/patwalk.h"
#include "patmodel/split.h"
#include "platform/toolbox/regions.h"
#include "services/util/program.h"
#include "services/ui/alerts.h"

/* ---------------------------------------------------------------- shared rules */

/* Every object record other than a pattern begins with its flag word. */
static uint16_t *flagWordOf(const void *obj) { return (uint16_t *)const_cast<void *>(obj); }

// True when at least one of the given bits is set, so a combined mask asks for any of them, not
// for all.
static int hasBits(const void *obj, uint16_t bits) { return (*flagWordOf(obj) & bits) != 0; }
static void setBits(void *obj, uint16_t bits) { *flagWordOf(obj) |= bits; }
// The complement is computed as an int, so the cast brings it back to the 16 bits of the flag word
// before the and.
static void clearBits(void *obj, uint16_t bits) { *flagWordOf(obj) &= (uint16_t)~bits; }

/* fn on every vertex of the ring until it gives false; false when it did. */
template <typename Fn>
static bool allRingVertices(VertexRec *ring, Fn fn) {
  // An empty ring passes the test, so a caller for which no ring must mean no has to check for nil
  // itself, as isRingSelected does.
  if (ring == nullptr) return true;
  VertexRec *v = ring;
  do {
    if (!fn(v)) return false;
    // The link is read after fn has run, so fn must leave v allocated and linked. The walk ends at
    // nil as well as back at the start, so it serves open chains and closed rings alike.
    v = v->next;
  } while (v != nullptr && v != ring);
  return true;
}

// These are bits of the pattern's status byte, not of a node's flag word; selFlagOf gives the
// node's bit for the same argument.
static uint8_t patSelBit(int sel) { return sel ? kStatusSel1 : kStatusSel2; }

// Without a document or its state the answer is 0, which makes linked copies and attached images
// count as frozen.
int linkedCopiesEditable(void) {
  if (gCurPatDoc == nullptr || (*gCurPatDoc)->state == nullptr) return 0;
  return ((*(*gCurPatDoc)->state)->dispB & kDispBEditCopies) != 0;
}

static int isLockedPat(PatRec **pat) { return pat != nullptr && ((*pat)->attrs & kAttrLocked); }

/* A linked copy whose nodes the document does not let the user touch. */
static int isFrozenCopy(PatRec **pat) {
  return pat != nullptr && ((*pat)->attrs & kAttrLinkedCopy) && !linkedCopiesEditable();
}

/* The nodes of pat may not be selected: a locked pattern or a frozen copy. */
static int nodesRefused(PatRec **pat) { return isLockedPat(pat) || isFrozenCopy(pat); }

// A vertex without an owner is not refused, since a nil pattern counts as neither locked nor a
// frozen copy.
static int vertexRefused(const VertexRec *v) { return nodesRefused(v->owner); }

VertexRec *patSplitRing(PatRec **pat) {
  if (pat == nullptr || (*pat)->split == nullptr) return nullptr;
  return (*pat)->split->ring;
}

// The flag of the ring's first vertex stands for the whole split line; the other vertices are not
// asked. A pattern without a split is not hidden, so visibleSplitRing then returns nil because
// there is no ring.
int isSplitRingHidden(PatRec **pat) {
  VertexRec *ring = patSplitRing(pat);
  return ring != nullptr && (ring->flags & kVFlagHidden);
}

static VertexRec *visibleSplitRing(PatRec **pat) {
  return isSplitRingHidden(pat) ? nullptr : patSplitRing(pat);
}

// Dividing by the squared zoom keeps the pick radius constant on screen: 36 at zoom 2 gives 36 / 4
// = 9, a radius of 3 model units. The 0 for a missing or non-positive zoom also keeps the division
// defined, and a strict less-than against it fails for every distance.
double zoomedTolSq(double pixelsSq) {
  double zoom;
  if (!getCurDocZoom(&zoom) || zoom <= 0) return 0;
  return pixelsSq / (zoom * zoom);
}

static double pickTolSq(void) { return zoomedTolSq(kPickPixelsSq); }

// Moving the query point back is equivalent to moving the geometry forward: with a pending offset
// of 10 in x, a click at x = 15 is compared with stored positions at x = 5. A nil pattern leaves
// the point as it is.
static DPoint lessOffset(double x, double y, PatRec **pat) {
  DPoint p = makeDPt(x, y);
  if (pat != nullptr) {
    p.x -= (*pat)->pendingOffset.x;
    p.y -= (*pat)->pendingOffset.y;
  }
  return p;
}

/* The refusals a node shares with its edges: hidden owner, hidden split line, frozen copy. */
static int nodeHideable(PatRec **owner, bool onSplit) {
  // 1 means the hit is refused. The caller passes onSplit from the element's own flags, so a
  // hidden split line does not block hits on the outline of the same pattern.
  if (owner == nullptr) return 0;
  if ((*owner)->status & kStatusHidden) return 1;
  if (onSplit && isSplitRingHidden(owner)) return 1;
  return isFrozenCopy(owner);
}

void *firstObject(int kind, PatRec **pat) {
  if (gCurPatDoc == nullptr) return nullptr;
  PatDoc *doc = *gCurPatDoc;
  // The fallback to the document's first pattern serves vertices, edges and patterns. Inner points
  // and darts hand pat on unchanged, nil included, and leave the choice to firstPatPoint and
  // firstDart.
  PatRec **first = pat != nullptr ? pat : doc->firstPat;
  switch (kind) {
    case kKindAnnot:
      return doc->objLists ? (void *)(*doc->objLists)->annots : nullptr;
    case kKindImage:
      return doc->objLists ? (void *)(*doc->objLists)->images : nullptr;
    case kKindInnerPoint:
      return firstPatPoint(pat);
    case kKindVertex:
      return first != nullptr ? (*first)->outline : nullptr;
    case kKindEdge:
      return first != nullptr && (*first)->outline != nullptr ? (*first)->outline->outEdge
                                                               : nullptr;
    case kKindDart:
      return firstDart(pat);
    case kKindPat:
      return first;
    case kKindConstrLine:
      // The display flag is in the document state, so the state is needed as well as the lists.
      // With the lines switched off the chain looks empty, and a walk that starts here does not
      // reach them.
      if (doc->objLists == nullptr || doc->state == nullptr) return nullptr;
      if (!((*doc->state)->dispA & kDispAConstrLines)) return nullptr;
      return (*doc->objLists)->constrLines;
    default:
      return nullptr;
  }
}

/* ---------------------------------------------------------------- kinds 1, 2 and 12 */

/* The three kinds with a flag word and no owner share their selection rules. */
static int selectFlagged(void *obj, int sel) {
  // Only the hide command's bit refuses; kObjHidden is not consulted here. On refusal nothing has
  // been written, so the object keeps its earlier bits.
  if (hasBits(obj, kObjHideCmd)) return 0;
  setBits(obj, selFlagOf(sel));
  return 1;
}

// The gesture always works on selection 1. With mark 0 the object is still selected and just loses
// its mark, so this is not a way to deselect.
static int selectMarkFlagged(void *obj, int mark) {
  if (hasBits(obj, kObjHideCmd)) return 0;
  setBits(obj, kObjSel1);
  if (mark)
    setBits(obj, kObjMark);
  else
    clearBits(obj, kObjMark);
  return 1;
}

// There is a single mark bit for both selections, so leaving either one drops it, even if the
// object stays in the other.
static void deselectFlagged(void *obj, int sel) { clearBits(obj, (uint16_t)(selFlagOf(sel) | kObjMark)); }


int isAnnotSelected(const AnnotRec *a, int sel) { return hasBits(a, selFlagOf(sel)); }
int isAnnotVisible(const AnnotRec *a) { return !hasBits(a, kObjHidden); }
int hitTestAnnot(double x, double y, const AnnotRec *a) {
  if (hasBits(a, kObjHidden)) return 0;
  // The rectangles are compared in integer Point coordinates, so the model point is converted
  // first. A rotated annotation is tested against rotRect, an upright one against textRect.
  Point pt;
  dPtToPt(makeDPt(x, y), &pt);
  return PtInRect(pt, (a->flags & kAnnotRotated) ? &a->rotRect : &a->textRect) ? 1 : 0;
}
int selectAnnot(AnnotRec *a, int sel) { return selectFlagged(a, sel); }
int selectMarkAnnot(AnnotRec *a, int mark) { return selectMarkFlagged(a, mark); }
void deselectAnnot(AnnotRec *a, int sel) { deselectFlagged(a, sel); }
AnnotRec *nextAnnot(const AnnotRec *a) { return a->next; }
int isAnnotScratch(const AnnotRec *a) { return hasBits(a, kObjScratch); }
void setAnnotScratch(AnnotRec *a) { setBits(a, kObjScratch); }
void clearAnnotScratch(AnnotRec *a) { clearBits(a, kObjScratch); }

static int imageFrozen(const ImageObjRec *img) {
  // Only images that carry the attached bit depend on the document's setting; free images are
  // never frozen.
  return hasBits(img, kObjAttached) && !linkedCopiesEditable();
}

int isImageSelected(const ImageObjRec *img, int sel) { return hasBits(img, selFlagOf(sel)); }
int isImageVisible(const ImageObjRec *img) { return !hasBits(img, kObjHidden); }
int hitTestImage(double x, double y, const ImageObjRec *img) {
  if (hasBits(img, kObjHidden) || imageFrozen(img)) return 0;
  constexpr double kTol = 6.0;
  // An angle this close to zero counts as upright, which lets the bounds answer directly without
  // computing corners.
  if (std::fabs(img->angle) < 0.0001) return ptInDRectTol(x, y, &img->bounds, kTol) ? 1 : 0;
  DPoint c[4];
  imageObjCorners(img, c);
  const DPoint p = makeDPt(x, y);
  // The polygon test runs with zero tolerance and settles points inside or on the border; the loop
  // below then adds the margin around the sides.
  if (ptInPolygonTol(p, c, 4, 0.0) != kPolyOutside) return 1;
  // The modulo closes the figure: for i = 3 the side runs from corner 3 back to corner 0. Squared
  // distances are compared with 6 * 6 = 36, which saves a root per side.
  for (int i = 0; i < 4; i++)
    if (distSqPtToSegment(p, c[i], c[(i + 1) % 4]) < kTol * kTol) return 1;
  return 0;
}
int selectImage(ImageObjRec *img, int sel) {
  if (imageFrozen(img)) return 0;
  return selectFlagged(img, sel);
}
int selectMarkImage(ImageObjRec *img, int mark) {
  if (imageFrozen(img)) return 0;
  return selectMarkFlagged(img, mark);
}
void deselectImage(ImageObjRec *img, int sel) { deselectFlagged(img, sel); }
ImageObjRec *nextImage(const ImageObjRec *img) { return img ? img->next : nullptr; }
int isImageScratch(const ImageObjRec *img) { return hasBits(img, kObjScratch); }
void setImageScratch(ImageObjRec *img) { setBits(img, kObjScratch); }
void clearImageScratch(ImageObjRec *img) { clearBits(img, kObjScratch); }

int isConstrSelected(const ConstrLineRec *c, int sel) { return (c->flags & selFlagOf(sel)) != 0; }
int isConstrVisible(const ConstrLineRec *c) { return !(c->flags & kObjHidden); }
int hitTestConstr(double x, double y, const ConstrLineRec *c) {
  if (c->flags & kObjHidden) return 0;
  // Construction lines have no owner pattern, so the point is used as it comes, without
  // lessOffset.
  return sqDistToLineEq(x, y, c->a, c->b, c->c) < pickTolSq();
}
// The shared routines write through the first word of the record while isConstrSelected reads
// c->flags. Both reach the same bits only as long as flags stays the first field of ConstrLineRec.
int selectConstr(ConstrLineRec *c, int sel) { return selectFlagged(c, sel); }
int selectMarkConstr(ConstrLineRec *c, int mark) { return selectMarkFlagged(c, mark); }
void deselectConstr(ConstrLineRec *c, int sel) { deselectFlagged(c, sel); }
ConstrLineRec *nextConstr(const ConstrLineRec *c) { return c->next; }
int isConstrScratch(const ConstrLineRec *c) { return (c->flags & kObjScratch) != 0; }
void setConstrScratch(ConstrLineRec *c) { c->flags |= kObjScratch; }
void clearConstrScratch(ConstrLineRec *c) { c->flags &= (uint16_t)~kObjScratch; }

/* ---------------------------------------------------------------- kinds 3 and 4 */

int isVertexSelected(const VertexRec *v, int sel) { return (v->flags & selFlagOf(sel)) != 0; }
int isVertexVisible(const VertexRec *v) { return !(v->flags & kVFlagHidden); }
int isVertexMarked(const VertexRec *v) { return (v->flags & kObjMark) != 0; }

int isVertexNearPt(double x, double y, const VertexRec *v) {
  if (nodeHideable(v->owner, (v->flags & kVFlagSplitLine) != 0)) return 0;
  return distSqDPt(lessOffset(x, y, v->owner), v->pos) < pickTolSq();
}

int selectVertex(VertexRec *v, int sel) {
  if (vertexRefused(v)) return 0;
  // The bit goes in through addNodeFlags because the node setters clear the owner's selection-free
  // mark. A direct write to v->flags could leave that mark claiming that nothing is selected.
  addNodeFlags(v, selFlagOf(sel));
  return 1;
}

int selectMarkVertex(VertexRec *v, int mark) {
  if (vertexRefused(v)) return 0;
  addNodeFlags(v, kObjSel1);
  // The mark may be written directly, since the selection-free mark speaks only of the two
  // selection bits.
  if (mark)
    v->flags |= kObjMark;
  else
    v->flags &= (uint16_t)~kObjMark;
  return 1;
}

// Marks without selecting: the selection bits and the owner's cached status stay as they were.
int markVertex(VertexRec *v) {
  if (vertexRefused(v)) return 0;
  v->flags |= kObjMark;
  return 1;
}

void deselectVertex(VertexRec *v, int sel) {
  // A plain write is enough here, because taking a selection bit away cannot make a selection-free
  // mark wrong.
  v->flags &= (uint16_t)~(selFlagOf(sel) | kObjMark);
  // The cached bit claims that the whole pattern is selected, which no longer holds once one node
  // has left. Selecting a vertex does not set it again; isPatSelected works it out when next
  // asked.
  if (v->owner != nullptr) (*v->owner)->status &= (uint8_t)~patSelBit(sel);
}

int isVertexScratch(const VertexRec *v) { return (v->flags & kObjScratch) != 0; }
void setVertexScratch(VertexRec *v) { v->flags |= kObjScratch; }
void clearVertexScratch(VertexRec *v) { v->flags &= (uint16_t)~kObjScratch; }

/* ---------------------------------------------------------------- kind 5 */

int isEdgeSelected(const EdgeRec *e, int sel) {
  return isVertexSelected(e->start, sel) && isVertexSelected(e->end, sel);
}
int isEdgeVisible(const EdgeRec *e) { return !(e->flags & kEFlagHidden); }

/* The geometric part of an edge hit, once the owner's refusals have been weighed. */
static int edgeGeometryHit(double x, double y, const EdgeRec *e) {
  // Both hitTestEdge and hitTestPatOutline come through here, so an edge with this flag is hit by
  // neither.
  if (e->edgeFlags & kEdgeGap) return 0;
  return isPtNearEdge(lessOffset(x, y, e->owner), e, pickTolSq());
}

int hitTestEdge(double x, double y, const EdgeRec *e) {
  if (nodeHideable(e->owner, (e->flags & kEFlagSplitLine) != 0)) return 0;
  return edgeGeometryHit(x, y, e);
}

int selectEdge(EdgeRec *e, int sel) {
  // Both ends are tried before the results are combined. Writing the calls directly into the &&
  // would skip the second end whenever the first was refused.
  int a = selectVertex(e->start, sel);
  int b = selectVertex(e->end, sel);
  return a && b;
}

int selectMarkEdge(EdgeRec *e, int mark) {
  int a = selectMarkVertex(e->start, mark);
  int b = selectMarkVertex(e->end, mark);
  return a && b;
}

// Edges are selected through their vertices, so the neighbouring edges that share these ends stop
// being selected too.
void deselectEdge(EdgeRec *e, int sel) {
  deselectVertex(e->start, sel);
  deselectVertex(e->end, sel);
  e->flags &= (uint16_t)~kObjMark;
}

/* ---------------------------------------------------------------- kind 10 */

static VertexRec *const *dartVertices(const DartRec *d, VertexRec *out[4]) {
  // Any of the four may be nil, so every loop over them checks. The tests and the setters treat a
  // gap differently: isDartSelected answers 0, while select and deselect pass over it.
  out[0] = d->tip;
  out[1] = d->mid;
  out[2] = d->legStart;
  out[3] = d->legEnd;
  return out;
}

// The tip stands for the whole dart; without one there is no owner, and then no refusal either.
static PatRec **dartOwner(const DartRec *d) { return d->tip != nullptr ? d->tip->owner : nullptr; }

int isDartSelected(const DartRec *d, int sel) {
  VertexRec *v[4];
  dartVertices(d, v);
  for (VertexRec *x : v)
    if (x == nullptr || !isVertexSelected(x, sel)) return 0;
  return 1;
}

int isDartVisible(const DartRec *d) { return !(d->flags & kDartHidden); }

int hitTestDart(double x, double y, const DartRec *d) {
  PatRec **owner = dartOwner(d);
  if ((d->flags & kDartHidden) || d->tip == nullptr || d->mid == nullptr) return 0;
  if (owner != nullptr && ((*owner)->status & kStatusHidden)) return 0;
  // Only the segment from tip to mid can be hit; a click on a leg away from that segment does not
  // count.
  return distSqPtToSegment(lessOffset(x, y, owner), d->tip->pos, d->mid->pos) < pickTolSq();
}

/* A dart's vertices are nodes of its pattern, so it is refused as they are. */
static int dartRefused(const DartRec *d) { return nodesRefused(dartOwner(d)); }

int selectDart(DartRec *d, int sel) {
  // The refusal is weighed once for the whole dart, so the loop can set the bits through
  // addNodeFlags without asking again for each vertex.
  if (dartRefused(d)) return 0;
  VertexRec *v[4];
  dartVertices(d, v);
  for (VertexRec *x : v)
    if (x != nullptr) addNodeFlags(x, selFlagOf(sel));
  return 1;
}

int selectMarkDart(DartRec *d, int mark) {
  if (dartRefused(d)) return 0;
  VertexRec *v[4];
  dartVertices(d, v);
  for (VertexRec *x : v) {
    if (x == nullptr) continue;
    addNodeFlags(x, kObjSel1);
    if (mark)
      x->flags |= kObjMark;
    else
      x->flags &= (uint16_t)~kObjMark;
  }
  return 1;
}

void deselectDart(DartRec *d, int sel) {
  VertexRec *v[4];
  dartVertices(d, v);
  for (VertexRec *x : v)
    if (x != nullptr) deselectVertex(x, sel);
}

/* ---------------------------------------------------------------- kind 11 */

int isPatSelected(PatRec **pat, int sel) {
  uint8_t bit = patSelBit(sel);
  // The cached bit answers without a walk, so code that takes a node out of a selection must clear
  // it, as deselectVertex does.
  if ((*pat)->status & bit) return 1;
  // Without this test an empty outline would pass the loop below unvisited and be cached as
  // selected.
  if ((*pat)->outline == nullptr) return 0;
  // nextVertex with the pattern goes on from the outline to the split line, so both must be
  // selected. Inner points are not asked.
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    if (!isVertexSelected(v, sel)) return 0;
  (*pat)->status |= bit;
  return 1;
}

int hitTestPat(double x, double y, PatRec **pat) {
  if ((*pat)->status & kStatusHidden) return 0;
  // An open outline encloses nothing, so it can only be picked by its edges, through
  // hitTestPatOutline.
  if ((*pat)->attrs & kAttrOpen) return 0;
  if ((*pat)->region == nullptr) return 0;  /* not built yet: nothing to be inside */
  Point pt;
  // The region is compared without the pending offset, so the offset is taken off the point before
  // it is rounded to integer coordinates.
  dPtToPt(lessOffset(x, y, pat), &pt);
  return PtInRgn(pt, (*pat)->region);
}

/* In marker the outline of a linked copy is hit whatever the document allows for editing
   copies; design refuses the copies its document does not let the user edit. An open outline's
   edges are tested under the same rule as the region of a closed one, so in marker they too
   skip the copy refusal of hitTestEdge. */
int hitTestPatOutline(double x, double y, PatRec **pat) {
  if ((*pat)->status & kStatusHidden) return 0;
  if (gProgram != kProgramMarker && isFrozenCopy(pat)) return 0;
  if ((*pat)->attrs & kAttrOpen) {
    VertexRec *first = (*pat)->outline;
    if (first == nullptr) return 0;
    VertexRec *v = first;
    // This walk follows the next links and so stays on the outline, whereas nextVertex would go on
    // to the split line.
    do {
      if (v->outEdge != nullptr && edgeGeometryHit(x, y, v->outEdge)) return 1;
      v = v->next;
    } while (v != nullptr && v != first);
    return 0;
  }
  if ((*pat)->region == nullptr) return 0;
  double zoom;
  if (!getCurDocZoom(&zoom) || zoom <= 0) return 0;
  // The pick radius is turned into model units first, so that converting the two opposite corners
  // gives a box of constant screen size: 6 pixels at zoom 2 are 3 units on each side of the point.
  double r = kPickPixels / zoom;
  Point a, b;
  dPtToPt(lessOffset(x - r, y - r, pat), &a);
  dPtToPt(lessOffset(x + r, y + r, pat), &b);
  Rect box;
  // The smaller and larger coordinates are chosen explicitly, so the box is well formed whichever
  // way the conversion orders the corners. The extra unit on each side makes up for rounding and
  // keeps the box from being empty: 94 and 106 give 93 to 107.
  box.left = (short)((a.h < b.h ? a.h : b.h) - 1);
  box.right = (short)((a.h < b.h ? b.h : a.h) + 1);
  box.top = (short)((a.v < b.v ? a.v : b.v) - 1);
  box.bottom = (short)((a.v < b.v ? b.v : a.v) + 1);
  return RectInRgn(&box, (*pat)->region);
}

int selectPat(PatRec **pat, int sel) {
  if (nodesRefused(pat)) return 0;
  selectPatNodes(pat, sel);
  return 1;
}

void selectPatNodes(PatRec **pat, int sel) {
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat)) selectVertex(v, sel);
  // Inner points are on a chain of their own that nextVertex does not visit, hence the second
  // loop.
  for (VertexRec *p = (*pat)->innerPoints; p != nullptr; p = nextPatPoint(p, pat))
    selectVertex(p, sel);
  (*pat)->status |= patSelBit(sel);
}

static void deselectPatNodes(PatRec **pat, int sel, bool keepMarks) {
  if ((*pat)->outline == nullptr) return;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat)) {
    // deselectVertex clears the mark along with the selection bit, so it is saved first. With
    // flags 0x0201 and selection 1, the call leaves 0 and the restore gives 0x0200.
    uint16_t mark = v->flags & kObjMark;
    deselectVertex(v, sel);
    if (keepMarks) v->flags |= mark;
  }
  for (VertexRec *p = (*pat)->innerPoints; p != nullptr; p = nextPatPoint(p, pat)) {
    uint16_t mark = p->flags & kObjMark;
    deselectVertex(p, sel);
    if (keepMarks) p->flags |= mark;
  }
  (*pat)->status &= (uint8_t)~patSelBit(sel);
}

void deselectPat(PatRec **pat, int sel) { deselectPatNodes(pat, sel, false); }
void deselectPatKeepMarks(PatRec **pat, int sel) { deselectPatNodes(pat, sel, true); }

int selectPatOfVertex(VertexRec *v) {
  // Vertices of the split line do not bring in their pattern. The result is 1 only when this call
  // did the selecting, so a pattern whose cached bit is already set gives 0 as well.
  if (v->flags & kVFlagSplitLine) return 0;
  PatRec **owner = v->owner;
  if (owner == nullptr || ((*owner)->status & kStatusSel1)) return 0;
  return selectPat(owner, 1);
}

PatRec **nextPat(PatRec **pat) { return (*pat)->next; }

/* ---------------------------------------------------------------- queries */

int patHasSelectedVertex(PatRec **pat, int sel) {
  // The cached bit means that every vertex is selected, so it settles the question without a walk.
  if ((*pat)->status & patSelBit(sel)) return 1;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    if (isVertexSelected(v, sel)) return 1;
  return 0;
}

int patHasSelectedNode(PatRec **pat, int sel) {
  // The selection-free mark spares the walk over the nodes, but it describes node bits only. A
  // cached status bit still counts as a selection, so both must agree before the early exit.
  if (isPatSelFree(pat) && !((*pat)->status & patSelBit(sel))) return 0;
  if (patHasSelectedVertex(pat, sel)) return 1;
  for (VertexRec *p = (*pat)->innerPoints; p != nullptr; p = nextPatPoint(p, pat))
    if (isVertexSelected(p, sel)) return 1;
  return 0;
}

int splitHasSelectedVertex(PatRec **pat, int sel) {
  VertexRec *ring = visibleSplitRing(pat);
  if (ring == nullptr) return 0;
  if ((*pat)->status & patSelBit(sel)) return 1;
  // The walk stops at the first selected vertex by returning false, so the negation turns an early
  // stop into 1.
  return !allRingVertices(ring, [&](VertexRec *v) { return !isVertexSelected(v, sel); });
}

int countUnselectedAtLeast(PatRec **pat, long n) {
  if ((*pat)->status & kStatusSel1) return 0;
  long count = 0;
  // Counting stops as soon as n is reached. With five vertices, two of them selected, and n = 3,
  // the count gets to 3 and the answer is 1; with n = 4 it ends at 3 and the answer is 0.
  // Split-line vertices count too.
  for (VertexRec *v = (*pat)->outline; v != nullptr && count < n; v = nextVertex(v, pat))
    if (!isVertexSelected(v, 1)) count++;
  return count >= n;
}

/* The split line's own ends, or the outline vertices they stand on. When the outline vertices
   at the ends are not both found, the candidates found and their predecessors count, since an
   end that lies inside an edge is guarded by both of the edge's vertices. */
int splitEndSelected(PatRec **pat) {
  VertexRec *ring = visibleSplitRing(pat);
  if (ring == nullptr) return 0;
  // In a closed ring the vertex before the first is the last one, so this covers both ends of the
  // split line before the outline has to be searched.
  if (isVertexSelected(ring, 1) || (ring->prev != nullptr && isVertexSelected(ring->prev, 1)))
    return 1;
  VertexRec *a, *b;
  int both = findSplitEnds(pat, &a, &b);
  if (isVertexSelected(a, 1) || isVertexSelected(b, 1)) return 1;
  return !both && (isVertexSelected(a->prev, 1) || isVertexSelected(b->prev, 1));
}

int dartHasSelectedVertex(PatRec **pat) {
  for (DartRec *d = (*pat)->darts; d != nullptr; d = d->next)
    if (isDartVisible(d) && dartHasVertexIn(d, kObjSel1)) return 1;
  return 0;
}

static VertexRec *ringOfRecord(const void *rec) {
  // The record is read as a pointer to its first field, so that field must remain the ring pointer
  // in every record type passed here.
  return rec != nullptr ? *(VertexRec *const *)rec : nullptr;
}

int isRingSelected(const void *rec, int sel) {
  VertexRec *ring = ringOfRecord(rec);
  return ring != nullptr &&
         allRingVertices(ring, [&](VertexRec *v) { return isVertexSelected(v, sel) != 0; });
}

void selectRing(const void *rec, int sel) {
  // Returning true whatever selectVertex answers keeps the walk going past refused vertices. A nil
  // record gives a nil ring and nothing happens.
  allRingVertices(ringOfRecord(rec), [&](VertexRec *v) { selectVertex(v, sel); return true; });
}

void deselectRing(VertexRec *ring, int sel) {
  allRingVertices(ring, [&](VertexRec *v) { deselectVertex(v, sel); return true; });
}

void deselectRingEdges(VertexRec *ring, int sel) {
  allRingVertices(ring, [&](VertexRec *v) {
    // A vertex shared by two edges is cleared twice, with the same result. Going through the edges
    // also drops each edge's own mark, which deselectRing leaves in place.
    if (v->outEdge != nullptr) deselectEdge(v->outEdge, sel);
    return true;
  });
}

void forEachSelectedVertex(VertexRec *v, void (*fn)(VertexRec *v)) {
  PatRec **pat = v != nullptr ? v->owner : nullptr;
  if (pat == nullptr) return;
  // v serves only to find the pattern; the walk starts at the outline's first vertex. The next
  // step is taken from x after fn returns, so fn may change its flags but must not free or unlink
  // it.
  for (VertexRec *x = (*pat)->outline; x != nullptr; x = nextVertex(x, pat))
    if (isVertexSelected(x, 1)) fn(x);
}

void deselectDocObjects(PatDoc **doc, int sel) {
  if (!doc) return;
  for (PatRec **pat = (*doc)->firstPat; pat; pat = nextPat(pat)) deselectPat(pat, sel);
  if (DocObjLists **lists = (*doc)->objLists) {
    for (AnnotRec *a = (*lists)->annots; a; a = nextAnnot(a)) deselectAnnot(a, sel);
    for (ImageObjRec *img = (*lists)->images; img; img = nextImage(img)) deselectImage(img, sel);
    for (ConstrLineRec *c = (*lists)->constrLines; c; c = nextConstr(c)) deselectConstr(c, sel);
  }
}

/* ---------------------------------------------------------------- selection-free marks */

void clearPatSelFree(PatRec **pat) {
  if (pat != nullptr) (*pat)->selFree = 0;
}

/* The node setters of the geometry clear marks through this hook; it is installed before the
   first mark is set, so no mark can outlive a write. */
void setPatSelFree(PatRec **pat) {
  gNodeOwnerSelectedHook = clearPatSelFree;
  (*pat)->selFree = 1;
}

int isPatSelFree(PatRec **pat) { return (*pat)->selFree != 0; }

// Tests the bits of both selections. It takes a nil chain as free, which covers patterns without a
// split line or inner points.
static bool ringSelFree(VertexRec *first) {
  return first == nullptr || allRingVertices(first, [](VertexRec *v) {
           return (v->flags & (kObjSel1 | kObjSel2)) == 0;
         });
}

// Only patterns that carry the mark are examined: a missing mark merely costs a walk, while a
// wrong one would hide a selection. No document counts as correct, so an assert on it passes.
int checkSelFreeMarks(PatDoc **doc) {
  if (!doc) return 1;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (isPatSelFree(p) && (!ringSelFree((*p)->outline) || !ringSelFree(patSplitRing(p)) ||
                            !ringSelFree((*p)->innerPoints)))
      return 0;
  return 1;
}
