/*
 * hiding.cpp: hiding and showing (see hiding.h).
 */
#include "design/tools/hiding.h"

#include "design/commands/cmdregister.h"

#include "design/tools/pick.h"
#include "design/tools/selection.h"
#include "design/tools/shapetools.h"
#include "design/tools/toolsInt.h"
#include "geometry/constrline.h"
#include "geometry/lineclip.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "output/images/imagegeom.h"
#include "patmodel/annot.h"
#include "patmodel/imageobj.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"

namespace {

// Set by hidePat only on a pattern that has gradedBounds, and cleared without that test whenever a
// pattern is shown again.
constexpr uint32_t kOptGradedGreyed = 0x02;
/* The mark of a hidden pattern that the show-in-rectangle command shows again: the
   selection cache bit of flag byte 0, so that the marked pattern counts as selected until the
   command has run. */
constexpr uint8_t kHiddenMark = kStatusSel1;

// Null without a current document. The callers that use the result unchecked have tested
// gCurPatDoc first, and so it is with curLists.
DocStateRec *curState(void) {
  return gCurPatDoc != nullptr ? *(*gCurPatDoc)->state : nullptr;
}
DocObjLists *curLists(void) {
  return gCurPatDoc != nullptr ? *(*gCurPatDoc)->objLists : nullptr;
}

// Called in pairs around a selection change: the first call takes the highlights off while the old
// selection still stands, the second draws those of the new one. An early return between the two
// must make the second call itself.
void toggleHilites(void) { hiliteSelection(gCurPatDoc); }

/* The whole window drawn again (a construction line spans it). */
void invalWholeWindow(void) { gDocRedrawHook(); }

// The selection bit goes off as the hide bit goes on, which leaves kObjSel1 free on a hidden
// object to mean "picked for showing"; markHiddenInRect sets it and unhideMarked reads it.
void hideFlagged(uint16_t *flags) {
  *flags &= (uint16_t)~(kObjSel1 | kObjMark);
  *flags |= kObjHideCmd;
}

bool isPatHidden(PatRec **p) { return ((*p)->attrs & kAttrLocked) != 0; }

// Writes the bit directly, because a locked pattern refuses the ordinary selection.
void setHiddenMark(PatRec **p) { (*p)->status |= kHiddenMark; }

// Only nodes count: a rectangle that crosses an edge between two nodes does not find the pattern.
// Stored positions lack the pending translation, so it is added before the change to window
// coordinates.
bool patHasNodeIn(PatRec **p, const Rect *r) {
  DPoint off = (*p)->pendingOffset;
  auto in = [&](VertexRec *v) {
    return toolPtIn(toolWindowPt(makeDPt(v->pos.x + off.x, v->pos.y + off.y)), r);
  };
  for (VertexRec *v = (*p)->outline; v != nullptr; v = nextVertex(v, p))
    if (in(v)) return true;
  for (VertexRec *v = (*p)->innerPoints; v != nullptr; v = nextPatPoint(v, p))
    if (in(v)) return true;
  return false;
}

}  // namespace

// Relinks the pattern list as a stable three-way partition. With A selected, B hidden, C plain and
// D selected, the list A B C D becomes C A D B. An empty list counts as success.
int sendSelPatsToBack(void) {
  if (gCurPatDoc == nullptr) return 1;
  PatDoc *doc = *gCurPatDoc;
  long n = 0;
  for (PatRec **p = doc->firstPat; p != nullptr; p = (*p)->next) n++;
  if (n == 0) return 1;
  PatRec ***table = (PatRec ***)NewPtr((Size)(n * (long)sizeof(PatRec **)));
  // Nothing has been relinked yet, so a failed allocation leaves the list as it was.
  if (allocFailed(table)) return 0;
  /* The list order: unselected visible patterns, then the selected ones, then the hidden. */
  long k = 0;
  for (int pass = 0; pass < 3; pass++)
    for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next) {
      // Hidden is tested before selected, so each pattern falls into exactly one group and the
      // three passes fill all n entries.
      int group = isPatHidden(p) ? 2 : isPatSelected(p, 1) ? 1 : 0;
      if (group == pass) table[k++] = p;
    }
  // The links are rewritten only now, since the passes above still walk the old ones.
  for (long i = 0; i < n; i++) (*table[i])->next = i + 1 < n ? table[i + 1] : nullptr;
  (*gCurPatDoc)->firstPat = table[0];
  DisposePtr((Ptr)table);
  return 1;
}

void hidePat(PatRec **pat) {
  deselectPat(pat, 1);
  (*pat)->attrs |= kAttrLocked;
  gInvalPatHook(pat);
  if ((*pat)->gradedBounds != nullptr) (*pat)->options |= kOptGradedGreyed;
}

// Goes one level deep: linked patterns are hidden even when they are not selected, but their own
// links are not followed.
void hidePatWithAttachments(PatRec **pat) {
  hidePat(pat);
  for (AttachLinkRec *l = (*pat)->copyLinks; l != nullptr; l = l->next) hidePat((PatRec **)l->object);
  for (AttachLinkRec *l = (*pat)->annotLinks; l != nullptr; l = l->next)
    hideFlagged(&((AnnotRec *)l->object)->flags);
  for (AttachLinkRec *l = (*pat)->imageLinks; l != nullptr; l = l->next)
    hideFlagged(&((ImageObjRec *)l->object)->flags);
}

long hideSelection(void) {
  if (gCurPatDoc == nullptr) return 0;
  // Comes first because it can fail, so a return of 0 leaves selection and flags unchanged. It
  // also needs the selection, which hiding takes away.
  if (!sendSelPatsToBack()) return 0;
  toggleHilites();
  gDeselectAttachmentsOfSelHook();
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next)
    if (!isPatHidden(p) && isPatSelected(p, 1)) hidePatWithAttachments(p);
  DocObjLists *l = curLists();
  for (ConstrLineRec *c = l->constrLines; c != nullptr; c = c->next)
    if (isConstrSelected(c, 1)) hideFlagged(&c->flags);
  for (AnnotRec *a = l->annots; a != nullptr; a = a->next)
    if (isAnnotSelected(a, 1)) hideFlagged(&a->flags);
  for (ImageObjRec *i = l->images; i != nullptr; i = i->next)
    if (isImageSelected(i, 1)) hideFlagged(&i->flags);
  /* A hidden line spans the window, and annotations and images change their look in place:
     the window is drawn again. */
  invalWholeWindow();
  invalSelSummary();
  // doShowHiddenInRect does nothing unless this bit is set.
  curState()->dispA |= kDispASomeHidden;
  toggleHilites();
  return 1;
}

long showAllHidden(void) {
  if (gCurPatDoc == nullptr) return 0;
  toggleHilites();
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next) {
    if (!isPatHidden(p)) continue;
    (*p)->attrs &= (uint8_t)~kAttrLocked;
    (*p)->options &= ~kOptGradedGreyed;
    // Must follow the clearing of the locked flag, as a locked pattern refuses selection.
    selectPat(p, 1);
    gInvalPatHook(p);
  }
  DocObjLists *l = curLists();
  // Only the hide bit is cleared, so objects that reselectHiddenObjs has selected come back
  // selected.
  for (ConstrLineRec *c = l->constrLines; c != nullptr; c = c->next) c->flags &= (uint16_t)~kObjHideCmd;
  for (AnnotRec *a = l->annots; a != nullptr; a = a->next) a->flags &= (uint16_t)~kObjHideCmd;
  for (ImageObjRec *i = l->images; i != nullptr; i = i->next) i->flags &= (uint16_t)~kObjHideCmd;
  curState()->dispA &= (uint8_t)~kDispASomeHidden;
  invalWholeWindow();
  invalSelSummary();
  toggleHilites();
  return 1;
}

int markHiddenInRect(const Rect *r) {
  if (gCurPatDoc == nullptr) return 0;
  toggleHilites();
  deselectAll(gCurPatDoc, 1);
  DocObjLists *l = curLists();
  // A click without a drag, say left and right both 40, gives an empty rectangle. The old
  // selection is gone by then all the same.
  bool empty = r->right <= r->left || r->bottom <= r->top;
  if (empty || ((*gCurPatDoc)->firstPat == nullptr && l->annots == nullptr &&
                l->constrLines == nullptr)) {
    toggleHilites();
    return 0;
  }
  int any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next) {
    (*p)->status &= (uint8_t)~kHiddenMark;
    if (isPatHidden(p) && patHasNodeIn(p, r)) {
      setHiddenMark(p);
      any = 1;
    }
  }
  // Construction lines are tested in document units, so the rectangle is converted once here. A
  // line given by a, b and c has no ends; it is met when clipping leaves a piece of it.
  DPoint a, b;
  viewToModelDPt(r->left, r->top, &a);
  viewToModelDPt(r->right, r->bottom, &b);
  DRect box = {a.x, a.y, b.x, b.y};
  for (ConstrLineRec *c = l->constrLines; c != nullptr; c = c->next) {
    DPoint p1, p2;
    if ((c->flags & kObjHideCmd) && clipLineToRect(c->a, c->b, c->c, &box, &p1, &p2)) {
      c->flags |= kObjSel1;
      any = 1;
    }
  }
  for (ImageObjRec *img = l->images; img != nullptr; img = img->next) {
    if (!(img->flags & kObjHideCmd)) continue;
    DPoint c[4];
    imageObjCorners(img, c);
    Point w[4];
    for (int i = 0; i < 4; i++) w[i] = toolWindowPt(c[i]);
    // If the outline does not cross the rectangle, it lies wholly inside or wholly outside, so one
    // corner settles which.
    if (toolPtIn(w[0], r) || toolOutlineCrossesRect(w, 4, r)) {
      img->flags |= kObjSel1;
      any = 1;
    }
  }
  for (AnnotRec *an = l->annots; an != nullptr; an = an->next) {
    if (!(an->flags & kObjHideCmd)) continue;
    // A copy, so the conversion to view coordinates leaves the annotation's own rectangle alone.
    Rect box2 = (an->flags & kAnnotRotated) ? an->rotRect : an->textRect;
    modelRectToView(&box2);
    if (toolSegmentsMeet(Point{box2.top, box2.left}, Point{box2.bottom, box2.right},
                     Point{r->top, r->left}, Point{r->bottom, r->right})) {
      an->flags |= kObjSel1;
      any = 1;
    }
  }
  invalSelSummary();
  toggleHilites();
  return any;
}

long unhideMarked(void) {
  if (gCurPatDoc == nullptr) return 0;
  toggleHilites();
  long any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next) {
    // Works from the marks markHiddenInRect left. The mark comes off before selectPat makes the
    // real selection.
    if (!isPatHidden(p) || !((*p)->status & kHiddenMark)) continue;
    (*p)->status &= (uint8_t)~kHiddenMark;
    (*p)->attrs &= (uint8_t)~kAttrLocked;
    (*p)->options &= ~kOptGradedGreyed;
    selectPat(p, 1);
    gInvalPatHook(p);
    any = 1;
  }
  DocObjLists *l = curLists();
  auto unhide = [&](uint16_t *flags) {
    // Both bits are needed, and kObjSel1 stays on, so the object reappears selected.
    if ((*flags & kObjHideCmd) && (*flags & kObjSel1)) {
      *flags &= (uint16_t)~kObjHideCmd;
      any = 1;
    }
  };
  for (ConstrLineRec *c = l->constrLines; c != nullptr; c = c->next) unhide(&c->flags);
  for (AnnotRec *a = l->annots; a != nullptr; a = a->next) unhide(&a->flags);
  for (ImageObjRec *i = l->images; i != nullptr; i = i->next) unhide(&i->flags);
  invalWholeWindow();
  invalSelSummary();
  toggleHilites();
  return any;
}

long doShowHiddenInRect(DPoint where) {
  DocStateRec *st = curState();
  if (st == nullptr || !(st->dispA & kDispASomeHidden)) return 0;
  Point start;
  modelToViewPt(where, &start);
  Rect r;
  trackDragRect(&start, &r);
  long result = 0;
  // With nothing marked, no command runs and the result stays 0.
  if (markHiddenInRect(&r)) {
    result = gToolEntries.doRegisteredCmd(27, kFormClick, cmdArgs(0));
  }
  // Takes the mark off patterns that are still hidden, for instance when the command did not show
  // them. Shown patterns are passed over, because there the same bit belongs to their real
  // selection.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next)
    if (isPatHidden(p)) (*p)->status &= (uint8_t)~kHiddenMark;
  st->editMode = 0;
  return result;
}

void reselectHiddenObjs(void) {
  if (gCurPatDoc == nullptr) return;
  toggleHilites();
  deselectAll(gCurPatDoc, 1);
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next)
    if (isPatHidden(p)) selectPatNodes(p, 1);
  DocObjLists *l = curLists();
  for (ConstrLineRec *c = l->constrLines; c != nullptr; c = c->next)
    if (c->flags & kObjHideCmd) c->flags |= kObjSel1;
  for (AnnotRec *a = l->annots; a != nullptr; a = a->next)
    if (a->flags & kObjHideCmd) a->flags |= kObjSel1;
  for (ImageObjRec *i = l->images; i != nullptr; i = i->next)
    if (i->flags & kObjHideCmd) i->flags |= kObjSel1;
  invalSelSummary();
  toggleHilites();
}
