/*
 * pick.cpp: picking, widening and rubber-band selection (see pick.h).
 */
#include "design/tools/pick.h"

#include "design/tools/selection.h"
#include "design/tools/shapetools.h"
#include "design/tools/toolsInt.h"
#include "geometry/constrline.h"
#include "geometry/lineclip.h"
#include "geometry/vertex.h"
#include "output/draw/drawcolors.h"
#include "output/draw/hilite.h"
#include "output/images/imagegeom.h"
#include "patmodel/annot.h"
#include "patmodel/groups.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/split.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"

namespace {

// Virtual key codes for keyHeld, which reads the keyboard as it is now, not the modifier word
// stored with the click.
constexpr int kKeyCommand = 55;
constexpr int kKeyOption = 58;

// GetKeys returns one bit per key code, so the code splits into a byte and a bit: 55 is byte 6,
// bit 7, and 58 is byte 7, bit 2.
bool keyHeld(int code) {
  KeyMap keys;
  GetKeys(keys);
  return ((keys[code / 8] >> (code % 8)) & 1) != 0;
}

// Without a document or its state the answer is 0, which pickModeFor treats like tool 0.
int curTool(void) {
  return gCurPatDoc != nullptr && (*gCurPatDoc)->state != nullptr ? (*(*gCurPatDoc)->state)->tool
                                                                  : 0;
}

// Call it in pairs around a change: the first call acts on the old selection, the second on the
// new one. A return between the two would leave the highlight out of step with the selection.
void toggleHilites(void) { hiliteSelection(gCurPatDoc); }

/* The pattern under pt for the node kinds: linked copies first, then the others, locked ones
   never. */
PatRec **patUnder(DPoint pt) {
  if (gCurPatDoc == nullptr) return nullptr;
  for (int copies = 1; copies >= 0; copies--)
    for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next) {
      bool isCopy = ((*p)->attrs & kAttrLinkedCopy) != 0;
      if (isCopy != (copies == 1) || ((*p)->attrs & kAttrLocked)) continue;
      if (hitTestPatOutline(pt.x, pt.y, p)) return p;
    }
  return nullptr;
}

// hitOfKind reads the first 16 bits of these kinds' records as flags, so a kind added here must
// begin with such a word.
bool isHideable(int kind) {
  return kind == kKindAnnot || kind == kKindImage || kind == kKindConstrLine;
}

/* The object of kind under pt (for kinds 3 to 11 only those of pat), or nil. */
void *hitOfKind(int kind, DPoint pt, PatRec **pat) {
  ObjCursor *c = openObjCursor(kind, kind == kKindPat ? pat : pat);
  // A pattern is not searched for in the cursor's list: the one patUnder chose is tested, so its
  // order and its lock rule hold here too.
  if (kind == kKindPat) return c->hitTest(pt.x, pt.y, pat) ? (void *)pat : nullptr;
  for (void *o = c->obj; o != nullptr; o = c->next(o, pat)) {
    if (isHideable(kind) && (*(uint16_t *)o & kObjHideCmd)) continue;
    if (c->hitTest(pt.x, pt.y, o)) return o;
  }
  return nullptr;
}

/* Applies the rubber-band rule to one object that is inside or not. */
template <typename Sel, typename Desel, typename IsSel>
void bandRule(bool inside, int toggle, IsSel isSel, Sel sel, Desel desel) {
  // Without toggle the band replaces the selection: what is outside is dropped and what is inside
  // ends up selected. With toggle the outside is left alone and a selected object inside is
  // dropped.
  if (!inside) {
    if (isSel() && !toggle) desel();
  } else if (!isSel()) {
    sel();
  } else if (toggle) {
    desel();
  }
}

// Hidden vertices, and split-line vertices while the pattern's split ring is hidden, count as
// outside, so a band without toggle deselects them.
bool vertexInsideBand(VertexRec *v, PatRec **pat, const Rect *r) {
  if (v->flags & kVFlagHidden) return false;
  if ((v->flags & kVFlagSplitLine) && isSplitRingHidden(pat)) return false;
  // The pending offset is added to the stored position: with pos.x 10 and an offset of 5 the band
  // is tested at x 15.
  DPoint at = makeDPt(v->pos.x + (*pat)->pendingOffset.x, v->pos.y + (*pat)->pendingOffset.y);
  return toolPtIn(toolWindowPt(at), r);
}

// The mapped corners are sorted per axis, so the result has its smaller coordinates first
// whichever way the view mapping runs.
DRect modelRectOf(const Rect *r) {
  DPoint a, b;
  viewToModelDPt(r->left, r->top, &a);
  viewToModelDPt(r->right, r->bottom, &b);
  return DRect{a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x < b.x ? b.x : a.x,
               a.y < b.y ? b.y : a.y};
}

bool docHasObjects(void) {
  if (gCurPatDoc == nullptr) return false;
  DocObjLists *l = *(*gCurPatDoc)->objLists;
  return (*gCurPatDoc)->firstPat != nullptr || l->annots != nullptr || l->constrLines != nullptr ||
         l->images != nullptr;
}

/* Selects every attachment of pat: its linked copies, annotations and images. */
void selectAttachments(PatRec **pat) {
  // The link's object is a pattern handle for copies but a plain record pointer for annotations
  // and images, hence the different casts.
  for (AttachLinkRec *l = (*pat)->copyLinks; l != nullptr; l = l->next) selectPat((PatRec **)l->object, 1);
  for (AttachLinkRec *l = (*pat)->annotLinks; l != nullptr; l = l->next) selectAnnot((AnnotRec *)l->object, 1);
  for (AttachLinkRec *l = (*pat)->imageLinks; l != nullptr; l = l->next) selectImage((ImageObjRec *)l->object, 1);
}

}  // namespace

// Option alone turns the tool's usual mode around: tool 0 goes from 0 to 1, tool 51 from 1 to 0,
// tool 52 from 2 to 0. Option with command gives 0 for these tools. Once optionUsed is set, option
// alone no longer counts, so tool 51 stays at 1.
int pickModeFor(int tool, int option, int command, int optionUsed) {
  bool optionAlone = option && !command && !optionUsed;
  if (tool == 0) return optionAlone ? 1 : 0;
  if (tool == 51 || tool == 52) {
    if (optionAlone || (option && command)) return 0;
    return tool == 51 ? 1 : 2;
  }
  return 0;
}

// Tries the kinds in a fixed order and handles the first hit; with no hit it falls back to a
// rubber band or to clearing the selection. Whatever happened, the result then passes through
// widenPickedSelection. Shift comes from the click's modifiers, option and command from the live
// keyboard.
int pickObjectAt(DPoint pt, short modifiers, int *bothKeys, int noWidening, int optionUsed) {
  const bool shift = (modifiers & kModShift) != 0;
  const bool option = keyHeld(kKeyOption), command = keyHeld(kKeyCommand);
  int both = option && command;
  int mode = noWidening ? 0 : pickModeFor(curTool(), option, command, optionUsed);
  if (mode != 0) both = 0;
  if (bothKeys != nullptr) *bothKeys = both;
  invalSelSummary();

  int result = 0;
  bool hit = false;
  PatRec **pat = nullptr;
  bool patLooked = false;
  // The order is the priority: where a vertex and an edge lie under the same point, the vertex
  // wins, and a pattern is tried only after its own points, edges and darts.
  const int kinds[] = {kKindAnnot, kKindImage, kKindInnerPoint, kKindVertex, kKindEdge,
                       kKindDart, kKindPat, kKindConstrLine};
  for (int kind : kinds) {
    bool nodeKind = kind != kKindAnnot && kind != kKindImage && kind != kKindConstrLine;
    if (nodeKind) {
      // The pattern is looked up once and shared by the node kinds.
      if (!patLooked) {
        patLooked = true;
        pat = patUnder(pt);
        // Inside an already selected pattern a click without shift keeps the selection and returns
        // 1, so several selected patterns can be dragged together. Its vertices and edges are then
        // not picked singly.
        if (pat != nullptr && isPatSelected(pat, 1) && !shift) {
          result = 1;
          hit = true;
          break;
        }
      }
      if (pat == nullptr) continue;
    }
    void *obj = hitOfKind(kind, pt, pat);
    if (obj == nullptr) continue;
    hit = true;
    ObjCursor *c = openObjCursor(kind, pat);
    if (c->isSelected(obj, 1)) {
      // Shift on a selected object removes it and returns 0, so no drag starts from it; without
      // shift the whole selection stays as it is.
      if (shift) {
        toggleHilites();
        c->deselect(obj, 1);
        invalSelSummary();
        toggleHilites();
        result = 0;
      } else {
        result = 1;
      }
    } else {
      toggleHilites();
      if (!shift) deselectAll(gCurPatDoc, 1);
      c = openObjCursor(kind, pat);
      // Only vertices and edges take the option-and-command state as their mark; the other kinds
      // go plainly into selection 1.
      if (kind == kKindVertex || kind == kKindEdge)
        c->selectMark(obj, both);
      else
        c->select(obj, 1);
      invalSelSummary();
      toggleHilites();
      result = 1;
    }
    break;
  }
  if (result == 1) FlushEvents(mDownMask | mUpMask | keyDownMask | keyUpMask, 0);
  if (!hit) {
    // With the button still down on empty ground a band starts. If it is already up, the click
    // clears the selection, unless shift is held.
    if (Button()) {
      rubberBandSelect(pt, shift, both);
    } else if (!shift) {
      toggleHilites();
      deselectAll(gCurPatDoc, 1);
      toggleHilites();
    }
  }
  widenPickedSelection(mode);
  return result;
}

void widenPickedSelection(int mode) {
  if (gCurPatDoc == nullptr || isNothingSelected()) return;
  toggleHilites();
  PatDoc **doc = gCurPatDoc;
  if (mode == 1) {
    // One selected node is enough to take in its whole pattern. This pass must finish before the
    // next, which looks for selected copies.
    for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next)
      if (patHasSelectedNode(p, 1)) selectPat(p, 1);
    for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next) {
      if (!((*p)->attrs & kAttrLinkedCopy) || !isPatSelected(p, 1)) continue;
      PatRec **parent = (*p)->parent;
      if (parent == nullptr) continue;
      // A selected copy brings in its parent and, through the parent's links, the sibling copies,
      // annotations and images.
      selectPat(parent, 1);
      selectAttachments(parent);
    }
  } else if (mode == 2) {
    for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next) {
      bool copy = ((*p)->attrs & kAttrLinkedCopy) != 0;
      bool splitSel = false, otherSel = false;
      for (VertexRec *v = (*p)->outline; v != nullptr; v = nextVertex(v, p)) {
        if (!isVertexSelected(v, 1)) continue;
        if (v->flags & kVFlagSplitLine)
          splitSel = true;
        else
          otherSel = true;
      }
      // For a copy, only its parent's attachments are selected; the ring and inner-point steps
      // below are skipped.
      if (copy && (splitSel || otherSel)) {
        if ((*p)->parent != nullptr) selectAttachments((*p)->parent);
        continue;
      }
      // Split-line vertices select the split ring, other outline vertices the whole pattern; both
      // can apply to one pattern.
      if (splitSel && (*p)->split != nullptr) selectRing((*p)->split, 1);
      if (otherSel) selectPat(p, 1);
      // One selected inner point extends to the pattern's other inner points.
      bool pointSel = false;
      for (VertexRec *v = (*p)->innerPoints; v != nullptr; v = nextPatPoint(v, p))
        if (isVertexSelected(v, 1)) pointSel = true;
      if (pointSel)
        for (VertexRec *v = (*p)->innerPoints; v != nullptr; v = nextPatPoint(v, p))
          selectVertex(v, 1);
    }
  }
  // Groups are completed in mode 0 as well, so a plain pick also passes through here.
  if (mode != 2) selectWholeGroups();
  invalSelSummary();
  /* The reference point follows its pattern's selection. */
  for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next) {
    VertexRec *ref = (*p)->refPoint;
    // Patterns that are not visible are skipped and their reference point keeps its state. On a
    // visible, unselected pattern a reference point picked by itself is deselected again.
    if (ref == nullptr || !isPatVisible(p)) continue;
    if (isPatSelected(p, 1))
      selectVertex(ref, 1);
    else
      deselectVertex(ref, 1);
  }
  invalSelSummary();
  toggleHilites();
}

void rubberBandSelect(DPoint pt, int toggle, int markFlag) {
  if (CursHandle cross = GetCursor(crossCursor)) SetCursor(*cross);
  Rect r;
  Point start = toolWindowPt(pt);
  trackDragRect(&start, &r);
  Cursor arrow;
  GetQDGlobalsArrow(&arrow);
  SetCursor(&arrow);
  selectInRect(&r, toggle, markFlag);
}

void selectInRect(const Rect *r, int toggle, int markFlag) {
  if (gCurPatDoc == nullptr) return;
  // A rectangle without area, say left 40 and right 40, takes this path and no object is tested.
  if (r->right <= r->left || r->bottom <= r->top || !docHasObjects()) {
    toggleHilites();
    deselectAll(gCurPatDoc, 1);
    toggleHilites();
    return;
  }
  toggleHilites();
  PatDoc *doc = *gCurPatDoc;
  for (PatRec **p = doc->firstPat; p != nullptr; p = (*p)->next) {
    // Hidden patterns are still walked, with their vertices counted as outside, so that a band
    // without toggle drops them from the selection.
    bool patHidden = !isPatVisible(p);
    for (VertexRec *v = (*p)->outline; v != nullptr; v = nextVertex(v, p)) {
      bool inside = !patHidden && vertexInsideBand(v, p, r);
      bandRule(inside, toggle, [&] { return isVertexSelected(v, 1) != 0; },
               [&] { selectMarkVertex(v, markFlag); }, [&] { deselectVertex(v, 1); });
    }
    for (VertexRec *v = (*p)->innerPoints; v != nullptr; v = nextPatPoint(v, p)) {
      bool inside = !patHidden && vertexInsideBand(v, p, r);
      bandRule(inside, toggle, [&] { return isVertexSelected(v, 1) != 0; },
               [&] { selectVertex(v, 1); }, [&] { deselectVertex(v, 1); });
    }
  }
  DocObjLists *lists = *doc->objLists;
  for (AnnotRec *a = lists->annots; a != nullptr; a = a->next) {
    // The rectangle is mapped to the view first, because r is in window coordinates. Both opposite
    // corners must be in the band, so an annotation only partly covered is not taken.
    Rect box = (a->flags & kAnnotRotated) ? a->rotRect : a->textRect;
    modelRectToView(&box);
    Point tl = {box.top, box.left}, br = {box.bottom, box.right};
    bool inside = isAnnotVisible(a) && toolPtIn(tl, r) && toolPtIn(br, r);
    bandRule(inside, toggle, [&] { return isAnnotSelected(a, 1) != 0; },
             [&] { selectMarkAnnot(a, markFlag); }, [&] { deselectAnnot(a, 1); });
  }
  for (ImageObjRec *img = lists->images; img != nullptr; img = img->next) {
    DPoint c[4];
    imageObjCorners(img, c);
    Point w[4];
    bool all = true;
    // Unlike an annotation, an image is also taken when its outline merely crosses the band.
    for (int i = 0; i < 4; i++) {
      w[i] = toolWindowPt(c[i]);
      all = all && toolPtIn(w[i], r);
    }
    bool inside = isImageVisible(img) && (all || toolOutlineCrossesRect(w, 4, r));
    bandRule(inside, toggle, [&] { return isImageSelected(img, 1) != 0; },
             [&] { selectMarkImage(img, markFlag); }, [&] { deselectImage(img, 1); });
  }
  // With the display of these lines switched off they count as outside and are deselected unless
  // toggle is set.
  const bool linesShown = ((*doc->state)->dispA & kDispAConstrLines) != 0;
  DRect box = modelRectOf(r);
  for (ConstrLineRec *c = lists->constrLines; c != nullptr; c = c->next) {
    DPoint a, b;
    // The test is made in model coordinates, hence the converted box: a line is inside when
    // clipping leaves some part of it within the box.
    bool inside = linesShown && isConstrVisible(c) && clipLineToRect(c->a, c->b, c->c, &box, &a, &b);
    bandRule(inside, toggle, [&] { return isConstrSelected(c, 1) != 0; },
             [&] { selectMarkConstr(c, markFlag); }, [&] { deselectConstr(c, 1); });
  }
  invalSelSummary();
  toggleHilites();
}
