/*
 * screenbounds.cpp: screen rectangles, invalidation and two-pass drawing (see screenbounds.h).
 */
#include "shell/views/screenbounds.h"

#include "geometry/constrline.h"
#include "output/draw/cutlinedraw.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/patdraw.h"
#include "patmodel/current.h"
#include "patmodel/docview.h"
#include "patmodel/gradedbound.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/memfail.h"
#include "services/menubar/cmdtrace.h"

// Turns the model boxes of patterns, annotations and images into rectangles of the scrolled view,
// passes them to the window's update area, and paints the document from back to front. A pattern's
// box goes from calcPatBounds through patBoxScreenRect to invalPortRect, which takes off the
// port's origin before the window sees it. For drawing, drawDocContents hands its moving and still
// flags down to the ForPass functions, where selection 1 decides which patterns and images belong
// to a single pass. All of it works on the shared current document and window, so these must be
// set first.
unsigned char gEraseOnUpdate = 1;

namespace {

/* The view's defaults record that no program installed the entry. */
#define VIEW_DEFAULT(kind, name) [](void) -> kind { traceHookDefault("gViewHooks." name); return kind(); }

// Saturates instead of wrapping, so a far edge stays on its own side: 40000 becomes 32767, where a
// plain cast would give -25536. The lower limit is -32767, which keeps the range symmetric.
short clampShort(int32_t v) { return (short)(v > 32767 ? 32767 : v < -32767 ? -32767 : v); }

// A negative d shrinks the rectangle. Each side is clamped on its own, so growing and then
// shrinking gives the old rectangle back only if no side reached the limit.
void growRect(Rect *r, int32_t d) {
  r->left = clampShort(r->left - d);
  r->top = clampShort(r->top - d);
  r->right = clampShort(r->right + d);
  r->bottom = clampShort(r->bottom + d);
}

void moveRect(Rect *r, int32_t dh, int32_t dv) {
  r->left = clampShort(r->left + dh);
  r->right = clampShort(r->right + dh);
  r->top = clampShort(r->top + dv);
  r->bottom = clampShort(r->bottom + dv);
}

/* The offset from the current port's coordinates of window to its own (origin 0) ones. */
bool portOffset(WindowPtr window, short *dh, short *dv) {
  // The port's left and top hold the scroll position, so callers subtract them: scrolled by 200, a
  // view column of 250 is window column 50. False means there is no port, and the outputs are then
  // left unset.
  GrafPtr port = window ? GetWindowPort(window) : nullptr;
  if (!port) return false;
  *dh = port->portRect.left;
  *dv = port->portRect.top;
  return true;
}

/* Widened as every annotation and image rectangle is: 20 more right and down, 3 all round. */
void widenObjectRect(Rect *r) {
  r->right = clampShort(r->right + 20);
  r->bottom = clampShort(r->bottom + 20);
  growRect(r, 3);
}

// Reads the first two bytes of the record, so it serves only records that begin with their 16-bit
// flags word.
uint16_t objFlags(const void *rec) { return *(const uint16_t *)rec; }

enum { kImageUnder = 0x0010 };

int patInSel1(PatRec **pat) { return isPatSelected(pat, 1) || patHasSelectedNode(pat, 1); }

} // namespace

// The entries are matched by position: their order must be that of the members of ViewHooks, and a
// new member needs its default at the same place. The int defaults return 0.
ViewHooks gViewHooks = {VIEW_DEFAULT(int, "isDragging"),
                        VIEW_DEFAULT(int, "isGradingDialogOpen"),
                        VIEW_DEFAULT(void, "redrawEditedEdge"),
                        VIEW_DEFAULT(void, "drawModeFeedback"),
                        VIEW_DEFAULT(void, "drawEdgeEditFeedback"),
                        VIEW_DEFAULT(void, "drawMeasureMarks"),
                        VIEW_DEFAULT(void, "drawEditObjectFeedback"),
                        VIEW_DEFAULT(void, "drawGradePointFeedback"),
                        VIEW_DEFAULT(void, "redrawTypedAnnotText")};
#undef VIEW_DEFAULT

// The cast cuts towards zero, so half is added on the number's own side first: 2.5 becomes 3 and
// -2.5 becomes -3. Adding 0.5 to both would turn -2.5 into -2.
int32_t roundHalfAway(double d) { return (int32_t)(d > 0 ? d + 0.5 : d - 0.5); }

void invalPortRect(WindowPtr window, const Rect *r) {
  short dh, dv;
  if (!r || EmptyRect(r) || !portOffset(window, &dh, &dv)) return;
  // Shifted as a copy, because the caller's rectangle has to stay in port coordinates.
  Rect local = *r;
  moveRect(&local, -dh, -dv);
  InvalWindowRect(window, &local);
}

void validPortRect(WindowPtr window, const Rect *r) {
  short dh, dv;
  if (!r || !portOffset(window, &dh, &dv)) return;
  Rect local = *r;
  moveRect(&local, -dh, -dv);
  ValidWindowRect(window, &local);
}

int patScreenRect(PatRec **pat, Rect *out) {
  *out = Rect{0, 0, 0, 0};
  if (!pat) return 0;
  Rect r;
  calcPatBounds(pat, &r);
  patBoxScreenRect(pat, &r, out);
  return 1;
}

void patBoxScreenRect(PatRec **pat, const Rect *box, Rect *out) {
  Rect r = *box;
  // The margin of 1 is in model units and scales with the zoom; the 30 added after the conversion
  // are pixels and do not. The pending offset is in model units too, so it has to go in before
  // modelRectToView. isPatOnScreen repeats this sum in 32 bits, and the two must change together.
  growRect(&r, 1);
  moveRect(&r, roundHalfAway((*pat)->pendingOffset.x), roundHalfAway((*pat)->pendingOffset.y));
  modelRectToView(&r);
  growRect(&r, 30);
  *out = r;
}

void invalPat(PatRec **pat) {
  Rect r;
  // For a null pattern the rectangle comes back empty and nothing is invalidated, though
  // gEraseOnUpdate is still cleared.
  patScreenRect(pat, &r);
  invalPortRect(gCurPatWindow, &r);
  gEraseOnUpdate = 0;
}

void invalPatBox(PatRec **pat, const Rect *box) {
  Rect r;
  patBoxScreenRect(pat, box, &r);
  invalPortRect(gCurPatWindow, &r);
  gEraseOnUpdate = 0;
}

void annotScreenRect(const AnnotRec *annot, Rect *out) {
  /* annotBounds is the model rectangle already widened; the window rectangle converts the
     unwidened one and widens it in pixels. Both are empty while annotations have no layout. */
  Rect r;
  annotBounds(annot, &r);
  // Tested before the margins are taken off: an empty rectangle that is shrunk, scaled down and
  // widened again in pixels could come out with an area.
  if (EmptyRect(&r)) {
    *out = Rect{0, 0, 0, 0};
    return;
  }
  growRect(&r, -3);
  r.right = clampShort(r.right - 20);
  r.bottom = clampShort(r.bottom - 20);
  modelRectToView(&r);
  widenObjectRect(&r);
  *out = r;
}

void imageScreenRect(const ImageObjRec *image, Rect *out) {
  Rect r;
  imageBounds(image, &r);
  if (EmptyRect(&r)) {
    *out = Rect{0, 0, 0, 0};
    return;
  }
  // Takes off the margins that imageBounds put on in model units, so that widenObjectRect can add
  // them back in pixels: a right side of 100 arrives as 123 and returns to 100 before the
  // conversion. Otherwise the margin would grow and shrink with the zoom.
  growRect(&r, -3);
  r.right = clampShort(r.right - 20);
  r.bottom = clampShort(r.bottom - 20);
  modelRectToView(&r);
  widenObjectRect(&r);
  *out = r;
}

void invalImageObj(ImageObjRec *image) {
  if (!image) return;
  Rect r;
  imageScreenRect(image, &r);
  invalPortRect(gCurPatWindow, &r);
  gEraseOnUpdate = 0;
}

void selectionScreenRect(Rect *out, int which) {
  *out = Rect{0, 0, 0, 0};
  if (!gCurPatDoc) return;
  // Any value of which other than 1 asks the selection calls for selection 0, so the header's 2
  // arrives there as 0.
  int sel = which == 1 ? 1 : 0;
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  for (ConstrLineRec *c = (ConstrLineRec *)firstObject(kKindConstrLine, nullptr); c; c = nextConstr(c)) {
    if (!isConstrSelected(c, sel)) continue;
    // One selected construction line settles the result: the whole drawing area is returned and
    // the other objects are not measured. That area is the current clip's bounds, or the window's
    // first rectangle during a buffered drag. If the region cannot be allocated, the result stays
    // empty.
    if (!gBufferedDrawing || !gViewHooks.isDragging()) {
      RgnHandle clip = NewRgn();
      if (allocFailed(clip)) return;
      GetClip(clip);
      GetRegionBounds(clip, out);
      DisposeRgn(clip);
    } else {
      *out = gPWinRects[0];
    }
    return;
  }
  Rect r = {0, 0, 0, 0};
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatSelected(p, sel) && !patHasSelectedNode(p, sel)) continue;
    Rect pr;
    patScreenRect(p, &pr);
    unionNonEmpty(&r, &pr);
  }
  for (AnnotRec *a = lists->annots; a; a = nextAnnot(a)) {
    if (!isAnnotSelected(a, sel)) continue;
    Rect ar;
    annotScreenRect(a, &ar);
    unionNonEmpty(&r, &ar);
  }
  for (ImageObjRec *img = lists->images; img; img = nextImage(img)) {
    if (!isImageSelected(img, sel)) continue;
    Rect ir;
    imageScreenRect(img, &ir);
    unionNonEmpty(&r, &ir);
  }
  *out = r;
}

void selectionBounds(double *left, double *top, double *right, double *bottom) {
  *left = *top = *right = *bottom = 0.0;
  if (!gCurPatDoc) return;
  // The first box replaces the zeros instead of being merged with them; otherwise a lone box
  // starting at 100 would give a left side of 0. With nothing selected all four results stay 0.
  bool first = true;
  auto add = [&](const Rect &r) {
    if (first) {
      *left = r.left, *top = r.top, *right = r.right, *bottom = r.bottom;
      first = false;
      return;
    }
    if (r.left < *left) *left = r.left;
    if (r.top < *top) *top = r.top;
    if (r.right > *right) *right = r.right;
    if (r.bottom > *bottom) *bottom = r.bottom;
  };
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!patInSel1(p)) continue;
    Rect r;
    // These are model coordinates without the pending offset, which patBoxScreenRect adds only for
    // the screen. Construction lines do not count towards the result.
    calcPatBounds(p, &r);
    add(r);
  }
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  for (AnnotRec *a = lists->annots; a; a = nextAnnot(a)) {
    if (!isAnnotSelected(a, 1)) continue;
    Rect r;
    annotBounds(a, &r);
    add(r);
  }
  for (ImageObjRec *img = lists->images; img; img = nextImage(img)) {
    if (!isImageSelected(img, 1)) continue;
    Rect r;
    imageBounds(img, &r);
    add(r);
  }
}

// The flag tested is kAttrLocked; selection plays no part. Without a document or a locked pattern
// the result is empty.
void flaggedPatsScreenRect(Rect *out) {
  Rect r = {0, 0, 0, 0};
  if (gCurPatDoc)
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
      if (!((*p)->attrs & kAttrLocked)) continue;
      Rect pr;
      patScreenRect(p, &pr);
      unionNonEmpty(&r, &pr);
    }
  *out = r;
}

int isPatOnScreen(PatRec **pat) {
  if (!pat) return 0;
  // When the test cannot be made, the answer is 1, so that a pattern is drawn needlessly rather
  // than left out. This covers a missing region, one whose bounds are all zero, and a missing
  // window or port.
  Rect box = {0, 0, 0, 0};
  if ((*pat)->region) GetRegionBounds((*pat)->region, &box);
  if (box.left == 0 && box.top == 0 && box.right == 0 && box.bottom == 0) return 1;
  GrafPtr drawing = tbCurrentPort();
  if (!gCurPatWindow || !drawing) return 1;
  /* patScreenRect in 32 bits: at a high zoom a piece's far side lies past the 16-bit range
     (its rectangle would wrap) while its near side is in view. */
  Rect b;
  calcPatBounds(pat, &b);
  const int32_t dh = roundHalfAway((*pat)->pendingOffset.x), dv = roundHalfAway((*pat)->pendingOffset.y);
  int32_t left, top, right, bottom;
  modelToViewInts(b.left - 1 + dh, b.top - 1 + dv, &left, &top);
  modelToViewInts(b.right + 1 + dh, b.bottom + 1 + dv, &right, &bottom);
  /* In the local coordinates of the port drawn into, whose origin is the scroll position: the
     window itself, or the layer buffer it is drawn in with buffered drawing (the window's own
     origin then stays at 0, so the window's port would place every piece a scroll away). */
  const int32_t oh = drawing->portRect.left, ov = drawing->portRect.top;
  Rect port;
  GetWindowPortBounds(gCurPatWindow, &port);
  const int32_t width = port.right - port.left, height = port.bottom - port.top;
  /* modelRectToView's one pixel added to every side, then 30 pixels round. */
  left += 1 - 30 - oh, right += 1 + 30 - oh, top += 1 - 30 - ov, bottom += 1 + 30 - ov;
  return left < width && right > 0 && top < height && bottom > 0 && left < right && top < bottom;
}

void drawPatForPass(PatRec **pat, int moving, int still) {
  if (!pat || (!moving && !still)) return;
  if (!(moving && still)) {
    int inMoving;
    // A linked copy goes with its parent: the whole-pattern selection is asked of the parent and
    // not of the copy, while a selected node in the copy itself still counts.
    if ((*pat)->attrs & kAttrLinkedCopy) {
      PatRec **parent = (*pat)->parent;
      inMoving = patHasSelectedNode(pat, 1) || (parent && isPatSelected(parent, 1));
    } else {
      inMoving = patHasSelectedNode(pat, 1) || isPatSelected(pat, 1);
    }
    if (still ? inMoving : !inMoving) return;
  }
  // Stale graded outlines are rebuilt here, just before they are drawn, and only for patterns that
  // already have some. A pattern left out of this pass keeps its stale ones until it is drawn.
  if ((*pat)->gradedBounds && ((*pat)->status & kStatusGradedStale)) {
    clearGradedBounds(pat);
    buildGradedBounds(pat);
  }
  drawPat(pat);
  drawCutLine(pat);
  drawGradedOutlines(pat);
}

void drawPatsForPass(int moving, int still) {
  if (!gCurPatDoc || !(*gCurPatDoc)->firstPat || (!moving && !still)) return;
  long count = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) count++;
  // The list is followed through next only, and painting has to run from its end, so the handles
  // are gathered in an array first. The list is known to be non-empty here, so the size is never
  // 0.
  PatRec ***pats = (PatRec ***)NewPtr((Size)(count * (long)sizeof(PatRec **)));
  if (allocFailed(pats)) return;
  long n = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) pats[n++] = p;
  for (int copies = 0; copies < 2; copies++)
    for (long i = count - 1; i >= 0; i--) {
      PatRec **p = pats[i];
      // The first round skips linked copies and the second skips all the others, so copies lie on
      // top. Within a round the last pattern in the list is painted first: the list A, copy C, B
      // is drawn as B, A, C.
      if (((*p)->attrs & kAttrLinkedCopy) ? !copies : copies) continue;
      if (((*p)->status & kStatusHidden) || !isPatOnScreen(p)) continue;
      drawPatForPass(p, moving, still);
    }
  DisposePtr((Ptr)pats);
}

void drawImageForPass(ImageObjRec *image, int moving, int still) {
  if (!image || (!moving && !still) || !isImageVisible(image)) return;
  /* An attached image moves with its pattern as well as with its own selection. */
  if (!(moving && still)) {
    int inMoving = isImageSelected(image, 1) ||
                   ((image->flags & kImageAttached) && image->owner && isPatSelected(image->owner, 1));
    if (still ? inMoving : !inMoving) return;
  }
  drawImage(image);
}

void drawImagesForPass(int moving, int still, int under) {
  if (!gCurPatDoc || (!moving && !still)) return;
  ImageObjRec *first = (*(*gCurPatDoc)->objLists)->images;
  if (!first) return;
  long count = 0;
  for (ImageObjRec *i = first; i; i = nextImage(i)) count++;
  ImageObjRec **images = (ImageObjRec **)NewPtr((Size)(count * (long)sizeof(ImageObjRec *)));
  if (allocFailed(images)) return;
  long n = 0;
  for (ImageObjRec *i = first; i; i = nextImage(i)) images[n++] = i;
  for (long i = count - 1; i >= 0; i--) {
    bool isUnder = (objFlags(images[i]) & kImageUnder) != 0;
    // Each call draws one of the two image layers, so a full picture takes two calls, one before
    // the patterns and one after them. As with patterns, the first image in the list ends up on
    // top.
    if (isUnder != (under != 0)) continue;
    drawImageForPass(images[i], moving, still);
  }
  DisposePtr((Ptr)images);
}

void drawDocContents(int moving, int still) {
  if (!gCurPatDoc) return;
  PatDoc *doc = *gCurPatDoc;
  DocStateRec *st = *doc->state;
  DocObjLists *lists = *doc->objLists;
  if (still) drawGridAndOrigin(st->readoutOrigin.x, st->readoutOrigin.y, st->editMode);
  // An empty document with no mode or overlay active is finished once the grid is drawn; the
  // validation further down is then skipped as well.
  if (!doc->firstPat && !lists->constrLines && !lists->annots && !lists->images &&
      st->viewExtra == 0 && st->editMode == 0 && !(st->dispA & 0x80))
    return;
  if (lists->constrLines && (st->dispA & kDispAConstrLines))
    drawConstrLinesForPass(lists->constrLines, moving, still);
  drawImagesForPass(moving, still, 1);
  drawPatsForPass(moving, still);
  drawImagesForPass(moving, still, 0);
  drawAnnotsForPass(lists->annots, moving, still);
  if (st->textField) gViewHooks.redrawTypedAnnotText();
  if (st->dispA & 0x80) drawExtraOverlay();
  int mode = st->editMode;
  // In a buffered still pass feedback has to stay out, or it would become part of the base layer.
  // A mode whose branch needs direct then falls on to the last two branches: mode 41, with no
  // grading dialog and no drag, only has the window marked valid.
  bool direct = moving || !gBufferedDrawing;
  if (mode == 41 && direct) {
    gViewHooks.redrawEditedEdge();
    gViewHooks.drawModeFeedback();
    gViewHooks.drawEdgeEditFeedback();
  } else if ((mode == 44 || mode == 45 || mode == 46 || mode == 48 || mode == 52 || mode == 73 ||
              mode == 74 || mode == 79 || st->tool == 16) &&
             direct) {
    gViewHooks.drawModeFeedback();
  } else if (mode == 61 || mode == 62) {
    gViewHooks.drawMeasureMarks();
  } else if (mode == 63 && direct) {
    gViewHooks.drawEditObjectFeedback();
  } else if (!gViewHooks.isGradingDialogOpen()) {
    if (!gViewHooks.isDragging()) {
      if (moving) drawPatDoc(gCurPatDoc);
      // gPWinRects[0] is already in window coordinates, so it goes straight to the window without
      // the origin shift of validPortRect.
      if (gCurPatWindow) ValidWindowRect(gCurPatWindow, &gPWinRects[0]);
    }
  } else {
    gViewHooks.drawGradePointFeedback();
    if (moving) drawPatDoc(gCurPatDoc);
    if (gCurPatWindow) ValidWindowRect(gCurPatWindow, &gPWinRects[0]);
  }
  int tool = st->tool;
  if (tool == 3 || tool == 301 || tool == 6 || tool == 601) drawToolExtraFeedback();
}
