/*
 * hilite.cpp: selection highlights (see hilite.h).
 */
#include "output/draw/hilite.h"

#include <math.h>

#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/edgemirror.h"
#include "geometry/lineclip.h"
#include "geometry/lines.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "output/draw/drawInt.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "output/draw/drawmarks.h"
#include "output/draw/edgedraw.h"
#include "output/images/imagegeom.h"
#include "patmodel/annot.h"
#include "patmodel/darts.h"
#include "patmodel/imageobj.h"
#include "patmodel/mirrorline.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patwalk.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "services/menubar/cmdtrace.h"

namespace {

// Drawing of the marks that show what is selected, mostly by exclusive-or toggling in the current
// port. hiliteSelection decides the route: a window's own port in layered drawing goes to the
// redraw hook, while other ports go to drawSelectionHilites. That walks the visible patterns for
// node handles, then doc's object lists for lines, annotations and images. Node handles are drawn
// in pattern coordinates, so they pass through atPatPosition, which moves the origin and puts it
// back, while list objects are drawn at the origin the caller left. The drawing routines save and
// restore the pen, so they can be called in a row.
void noRedraw(void) { traceHookDefault("gHiliteRedrawHook"); }

/* Pen colours of the edge highlight */
constexpr int kPenHiliteSel = 6;
constexpr int kPenHiliteOther = 11;
/* Patterns farther than this from the window origin get no handles: the origin moved to them
   would leave the 16-bit coordinate range. */
constexpr int32_t kHandleReach = 31000;
constexpr uint8_t kDispAConstrHilites = 0x02;

// Ints are clamped to the short range before the rectangle is set, so a point near the limit gives
// a cut-off rectangle and not one that wraps round to the other side.
Rect rectOf(int left, int top, int right, int bottom) {
  Rect r;
  SetRect(&r, drawClampShort(left), drawClampShort(top), drawClampShort(right),
          drawClampShort(bottom));
  return r;
}

/* The toggle lands on a window that keeps its picture in offscreen layers: the layers are
   drawn again instead (the overlay pass draws the highlights). */
bool toggleGoesToLayers(void) {
  if (!gBufferedDrawing) return false;
  GrafPtr port = tbCurrentPort();
  // An offscreen port belongs to no window, so the overlay pass gets false here and really draws.
  // Without this test the pass would call the redraw hook from within the redraw.
  return port != nullptr && GetWindowFromPort(port) != nullptr;
}

bool linkedShown(void) { return (drawDispB() & kDispBEditCopies) != 0; }

/* Runs fn with the origin moved to pat's position; false (nothing run) when the position is
   beyond the handles' reach. */
template <typename Fn>
bool atPatPosition(PatRec **pat, Fn fn) {
  GrafPtr port = tbCurrentPort();
  if (port == nullptr || pat == nullptr) return false;
  int32_t h, v;
  modelToViewInts((*pat)->pendingOffset.x, (*pat)->pendingOffset.y, &h, &v);
  Rect bounds;
  GetPortBounds(port, &bounds);
  // The distances are taken from the port's present left and top, so they hold for a port whose
  // origin is not zero. With bounds.left 0, a pattern at h = 30999 is accepted and one at 31000 is
  // refused.
  int32_t dh = bounds.left - h, dv = bounds.top - v;
  if (dh <= -kHandleReach || dh >= kHandleReach || dv <= -kHandleReach || dv >= kHandleReach)
    return false;
  // fn must leave the origin as it finds it, since the shift is undone by the same amounts and not
  // by restoring a saved origin.
  shiftOrigin((short)-h, (short)-v);
  fn();
  shiftOrigin((short)h, (short)v);
  return true;
}

void handleAtOwner(VertexRec *v) {
  if (v == nullptr) return;
  // A vertex without an owner gets no handle, because atPatPosition returns false for a null
  // pattern before it runs the drawing.
  atPatPosition(v->owner, [&] { drawVertexHandle(v); });
}

Point viewPt(DPoint p) {
  Point out;
  modelToViewPt(p, &out);
  return out;
}

}  // namespace

void (*gHiliteRedrawHook)(void) = noRedraw;
uint8_t gHiliteInRedraw = 0;

void hiliteSelection(PatDoc **doc) {
  // The patterns come from gCurPatDoc and the object lists from doc, so both are needed before
  // anything is drawn.
  if (doc == nullptr || gCurPatDoc == nullptr) return;
  if (toggleGoesToLayers()) {
    gHiliteRedrawHook();
    return;
  }
  drawSelectionHilites(doc);
}

void drawSelectionHilites(PatDoc **doc) {
  if (doc == nullptr || gCurPatDoc == nullptr) return;
  for (PatRec **pat = (*gCurPatDoc)->firstPat; pat != nullptr; pat = (*pat)->next) {
    if ((*pat)->status & kStatusHidden) continue;
    // The result is ignored on purpose of the walk: a pattern out of reach is skipped and the next
    // one is still tried.
    atPatPosition(pat, [&] {
      hiliteSelVertices((*pat)->outline);
      hiliteSelInnerPoints((*pat)->innerPoints);
    });
  }
  DocObjLists **lists = (*doc)->objLists;
  if (lists == nullptr) return;
  hiliteSelConstrLines((*lists)->constrLines);
  hiliteSelAnnots((*lists)->annots);
  hiliteSelImages((*lists)->images);
}

void rehiliteSelection(PatDoc **doc) { hiliteSelection(doc); }

void drawVertexHandle(VertexRec *v) {
  if (v == nullptr) return;
  PatRec **owner = v->owner;
  // These two tests must give the same answer for both halves of a toggle. If the visibility of
  // split lines or linked copies changes between them, a handle stays on the screen.
  if ((v->flags & kVFlagSplitLine) && isSplitRingHidden(owner)) return;
  if (owner != nullptr && ((*owner)->attrs & kAttrLinkedCopy) && !linkedShown()) return;
  Point p = viewPt(v->pos);
  PenState ps;
  GetPenState(&ps);
  PenMode(kModeXor);
  const bool marked = (v->flags & kVFlagMark) != 0;
  if (v->kind == kVertexCorner) {
    if (marked) {
      drawHandleSlash(p);
    } else {
      if (drawDispA() & kDispACornerMarks) {
        // The right and bottom sides of a Rect lie outside it, hence 3 on one side and 4 on the
        // other: for p.h = 100 the ring covers pixels 97 to 103, centred on 100.
        Rect ring = rectOf(p.h - 3, p.v - 3, p.h + 4, p.v + 4);
        FrameOval(&ring);
      }
      drawDiscMark(p);
    }
  } else if (v->kind == kVertexCurve) {
    if (marked)
      drawHandleSlash(p);
    else
      drawDiscMark(p);
  } else if (v->kind == kVertexInner) {
    // The pattern's reference point gets no ring here, and neither does a hidden inner point.
    bool ref = owner != nullptr && (*owner)->refPoint == v;
    if (!ref && !(v->flags & kVFlagHidden)) {
      DocStateRec *st = drawDocState();
      double pixelsPerCm = kModelUnitsPerCm * (st ? st->zoom : 1.0);
      // The ring is about one centimetre across at the current zoom. At 40 pixels per centimetre r
      // is 19, so the rectangle is 39 pixels wide with p in its middle.
      int r = nint(pixelsPerCm / 2.0) - 1;
      PenSize(3, 3);
      Rect ring = rectOf(p.h - r, p.v - r, p.h + r + 1, p.v + r + 1);
      FrameOval(&ring);
    }
  }
  SetPenState(&ps);
}

void hiliteVertex(VertexRec *v) { handleAtOwner(v); }

void hiliteEdgeEnds(EdgeRec *e) {
  if (e == nullptr) return;
  handleAtOwner(e->start);
  handleAtOwner(e->end);
}

void hilitePatVertices(PatRec **pat) {
  if (pat == nullptr) return;
  atPatPosition(pat, [&] {
    for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
      drawVertexHandle(v);
    for (VertexRec *p = (*pat)->innerPoints; p != nullptr; p = nextPatPoint(p, pat))
      drawVertexHandle(p);
  });
}

void hiliteDart(DartRec *d) {
  if (d == nullptr || d->tip == nullptr) return;
  // The tip is required because its owner gives the position for the whole dart; the other three
  // vertices may be missing and are then passed over.
  atPatPosition(d->tip->owner, [&] {
    VertexRec *v[4] = {d->tip, d->mid, d->legStart, d->legEnd};
    for (VertexRec *x : v)
      if (x != nullptr) drawVertexHandle(x);
  });
}

void hiliteSelVertices(VertexRec *first) { forEachSelectedVertex(first, drawVertexHandle); }

void hiliteSelInnerPoints(VertexRec *first) {
  if (first == nullptr) return;
  PatRec **pat = first->owner;
  // Without an owner there is no way to step on, so only the first point is tested.
  for (VertexRec *p = first; p != nullptr; p = pat ? nextPatPoint(p, pat) : nullptr)
    if (isVertexSelected(p, 1)) drawVertexHandle(p);
}

void hiliteSelConstrLines(ConstrLineRec *first) {
  // Both display bits must be on: lines that are not shown get no squares, and shown lines get
  // them only when their highlights are on too.
  const uint8_t need = kDispAConstrLines | kDispAConstrHilites;
  if ((drawDispA() & need) != need) return;
  for (ConstrLineRec *c = first; c != nullptr; c = c->next)
    if (isConstrSelected(c, 1) && isConstrVisible(c)) hiliteConstrLine(c);
}

void hiliteConstrLine(ConstrLineRec *line) {
  if (line == nullptr) return;
  Rect clip;
  if (!drawClipBox(tbCurrentPort(), &clip)) return;
  PenState ps;
  GetPenState(&ps);
  PenSize(5, 5);
  PenMode(kModeXor);
  DocStateRec *st = drawDocState();
  double zoom = st ? st->zoom : 1.0;
  DRect box = {(double)clip.left, (double)clip.top, (double)clip.right, (double)clip.bottom};
  DPoint p1, p2;
  double a, b, c;
  // Scaling the coordinates by the zoom leaves a and b alone and scales only the constant: at zoom
  // 2 a c of 10 becomes 20. A line that misses the clip box gets no squares.
  if (clipLineToRect(line->a, line->b, line->c * zoom, &box, &p1, &p2) &&
      normLineFromPts(p1, p2, &a, &b, &c)) {
    DPoint q1, q2;
    // The equation is rebuilt from the clipped ends, so that distances run from p1 towards p2.
    // Thus +10 from the first end and -10 from the second both lead inwards, away from the border
    // of the clip box.
    ptAlongLineEq(p1, a, b, 10.0, &q1.x, &q1.y);
    ptAlongLineEq(p2, a, b, -10.0, &q2.x, &q2.y);
    // A line that is practically horizontal or vertical gets exactly equal coordinates, so
    // rounding cannot put its two squares one pixel apart.
    if (fabs(line->a) < 0.0001) q2.y = q1.y;
    if (fabs(line->b) < 0.0001) q2.x = q1.x;
    const DPoint squares[2] = {q1, q2};
    for (DPoint q : squares) {
      // The pen hangs to the right of and below its position, so a line of no length paints a 5 x
      // 5 square. Starting 2 earlier centres it: for q.x = 100 it covers 98 to 102.
      short h = drawClampShort(nint(q.x - 2.0)), v = drawClampShort(nint(q.y - 2.0));
      MoveTo(h, v);
      LineTo(h, v);
    }
  }
  SetPenState(&ps);
}

void hiliteSelAnnots(AnnotRec *first) {
  for (AnnotRec *a = first; a != nullptr; a = a->next)
    if (isAnnotSelected(a, 1) && isAnnotVisible(a)) hiliteAnnot(a);
}

void hiliteAnnot(AnnotRec *annot) {
  if (annot == nullptr) return;
  PenState ps;
  GetPenState(&ps);
  PenMode(kModeXor);
  // A rotated annotation is framed by its rotated box, not by the box of its unrotated text.
  Rect box = (annot->flags & kAnnotRotated) ? annot->rotRect : annot->textRect;
  modelRectToView(&box);
  // Visibility is tested on a box 3 pixels larger on each side, so handles at the edge of the view
  // are not dropped; the handles themselves use the box as it is.
  Rect grown = box;
  InsetRect(&grown, -3, -3);
  if (rectMeetsVisible(&grown)) drawBoxHandles(&box);
  SetPenState(&ps);
}

/* Every selected visible image, each attached one only while linked objects are shown (the
   test is made per image, so that free images keep their highlights whatever the list's first
   image is). */
void hiliteSelImages(ImageObjRec *first) {
  for (ImageObjRec *img = first; img != nullptr; img = img->next) {
    if (!isImageSelected(img, 1) || !isImageVisible(img)) continue;
    const bool attached = (img->flags & kImageAttached) != 0;
    if (attached && !linkedShown()) continue;
    hiliteImage(img);
    /* The frame of an attached image is drawn, not toggled: outside a redraw the owner's area
       is invalidated so that the next redraw takes an old frame away. Inside a redraw that
       would ask for the same redraw again, without end. */
    if (attached && img->owner != nullptr && !gHiliteInRedraw) gInvalPatHook(img->owner);
  }
}

void hiliteImage(ImageObjRec *image) {
  if (image == nullptr) return;
  DPoint corners[4];
  imageObjCorners(image, corners);
  PenState ps;
  GetPenState(&ps);
  if (image->flags & kImageAttached) {
    setPenRGB(gGrayMid);
    Point last = viewPt(corners[3]);
    // Starting at the last corner makes the four lines of the loop close the frame.
    MoveTo(last.h, last.v);
    for (const DPoint &c : corners) {
      Point p = viewPt(c);
      LineTo(p.h, p.v);
    }
    restorePenColor();
    drawImageAnchor(image, 0, corners);
    drawImageAnchor(image, 1, corners);
  } else {
    PenMode(kModeXor);
    for (const DPoint &c : corners) drawDiscMark(viewPt(c));
  }
  SetPenState(&ps);
}

void drawImageAnchor(ImageObjRec *image, int k, const DPoint corners[4]) {
  DPoint from, to;
  Point label;
  Str255 text;
  // An anchor for which no label can be made is left out whole, its line included.
  if (image == nullptr || !imageAnchorLabel(image, k, corners, &from, &to, &label, text)) return;
  PenState ps;
  GetPenState(&ps);
  PenPat(&gPatBlack);
  setPenRGB(gGrayMid);
  Point a = viewPt(from), b = viewPt(to);
  MoveTo(a.h, a.v);
  LineTo(b.h, b.v);
  drawBoxedLabel(text, label, 0, 1, gPenColors[kPenBlack], 1, gPenColors[kPenLabelBox]);
  restorePenColor();
  SetPenState(&ps);
}

void hiliteEdge(EdgeRec *e, int selColor, int useColor, int withMirror) {
  if (e == nullptr || e->owner == nullptr) return;
  PatRec **owner = e->owner;
  // The flag covers both drawEdge calls and is cleared at the end, not put back to an earlier
  // value, so calls must not be nested.
  gHilitingEdge = 1;
  PenState ps;
  GetPenState(&ps);
  int32_t h, v;
  modelToViewInts((*owner)->pendingOffset.x, (*owner)->pendingOffset.y, &h, &v);
  // One pixel less centres the 3 x 3 pen on the edge: with h = 200 a point at 10 is painted over
  // 209 to 211, around 210.
  short dh = drawClampShort(h - 1), dv = drawClampShort(v - 1);
  shiftOrigin((short)-dh, (short)-dv);
  PenSize(3, 3);
  if (useColor) setPenColor(selColor ? kPenHiliteSel : kPenHiliteOther);
  drawEdge(e);
  double a, b, c;
  if (withMirror && getPatMirrorLineEq(owner, &a, &b, &c, 0)) {
    if (e->curveType == kCurveLine) {
      // The real end nodes are reflected for the drawing, and reflecting them a second time about
      // the same line brings them back. Nothing may leave between the two pairs of calls.
      mirrorNodeAboutLine(e->start, a, b, c);
      mirrorNodeAboutLine(e->end, a, b, c);
      drawEdge(e);
      mirrorNodeAboutLine(e->start, a, b, c);
      mirrorNodeAboutLine(e->end, a, b, c);
    } else if (mirrorEdgeAboutLine(e, a, b, c)) {
      drawEdge(e);
      mirrorEdgeAboutLine(e, a, b, c);
    }
  }
  shiftOrigin(dh, dv);
  SetPenState(&ps);
  if (useColor) restorePenColor();
  gHilitingEdge = 0;
}
