/*
 * overlays.cpp: construction lines, annotations and window overlays (see overlays.h).
 */
#include "output/draw/overlays.h"

#include <math.h>

#include "geometry/constrline.h"
#include "geometry/lineclip.h"
#include "geometry/units.h"
#include "output/draw/drawInt.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "patmodel/annot.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/plotconfig.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/prefsglobals.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "services/menubar/cmdtrace.h"

namespace {

// A rotated annotation uses the rectangle kept for its turned form, any other its text rectangle.
// The chosen one is copied to out first and converted there, so the annotation's stored rectangle
// stays as it was.
void annotViewBox(const AnnotRec *annot, Rect *out) {
  *out = (annot->flags & kAnnotRotated) ? annot->rotRect : annot->textRect;
  modelRectToView(out);
}

int noReadoutField(int, StringPtr *, Rect *) {
  traceHookDefault("gReadoutFieldHook");
  return 0;
}

// Tested in the flags of construction lines and of annotations alike, so this bit must keep one
// meaning in both records.
constexpr uint16_t kNotDrawn = 0x04;
constexpr uint16_t kConstrMarked = 0x08;
constexpr int kPenConstrMarked = 7;
constexpr int kPenAttachedAnnot = kPenCopy;
/* The frame's pen pattern: the toolbox has no system pattern list, so a broken line stands
   in for its stock pattern 26. */
const Pattern kFramePattern = {{0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}};

/* The layer choice of buffered windows. */
bool inLayer(bool inSel, int selected, int unselected) {
  // With selected 1 and unselected 0 an object passes only if inSel is true; with 0 and 0 nothing
  // passes.
  if (selected && unselected) return true;
  return inSel ? selected != 0 : unselected != 0;
}

bool linkedShown(void) { return (drawDispB() & kDispBEditCopies) != 0; }

// Null without a document state; the comparison in drawConstrLines then matches no line and the
// list is drawn in plain order.
ConstrLineRec *currentConstrLine(void) {
  DocStateRec *st = drawDocState();
  return st ? st->curConstrLine : nullptr;
}

// The layer arguments count only when buffered drawing and a drag redraw coincide. Drawing
// straight to the window in a drag redraw leaves out the selected lines, and outside a drag redraw
// the line is drawn whatever the arguments say.
void drawOneConstrLine(ConstrLineRec *c, int selected, int unselected) {
  if (gBufferedDrawing && gDragRedraw) {
    if (inLayer(isConstrSelected(c, 1) != 0, selected, unselected)) drawConstrLine(c);
  } else if (!(gDragRedraw && isConstrSelected(c, 1))) {
    drawConstrLine(c);
  }
}

Point viewOf(DPoint p) {
  Point out;
  modelToViewPt(p, &out);
  return out;
}

}  // namespace

/* ================================ Shared helpers ================================ */

int drawClipBox(GrafPtr port, Rect *out) {
  // Gives 0 for a null port, when no region can be allocated and when nothing of the clip lies
  // inside the port, so callers can simply skip drawing. The result is the clip's bounding box,
  // which can be larger than an irregular clip.
  if (port == nullptr) return 0;
  RgnHandle clip = NewRgn();
  if (allocFailed(clip)) return 0;
  GrafPtr saved = tbCurrentPort();
  // GetClip reads the current port, so the wanted port is made current just for this call and the
  // caller's port is put back before going on.
  if (saved != port) SetPort(port);
  GetClip(clip);
  if (saved != port) SetPort(saved);
  Rect box, bounds;
  GetRegionBounds(clip, &box);
  DisposeRgn(clip);
  GetPortBounds(port, &bounds);
  return SectRect(&box, &bounds, out) != 0;
}

// No port or no memory counts as not visible, so the caller draws nothing.
int rectMeetsVisible(const Rect *r) {
  GrafPtr port = tbCurrentPort();
  if (port == nullptr) return 0;
  RgnHandle vis = NewRgn();
  if (allocFailed(vis)) return 0;
  GetPortVisibleRegion(port, vis);
  int meets = RectInRgn(r, vis) != 0;
  DisposeRgn(vis);
  return meets;
}

static void defaultAnnotScreenRect(const AnnotRec *annot, Rect *out) { annotViewBox(annot, out); }

void (*gAnnotScreenRectHook)(const AnnotRec *, Rect *) = defaultAnnotScreenRect;
int (*gReadoutFieldHook)(int, StringPtr *, Rect *) = noReadoutField;

/* ================================ Construction lines ================================ */

void drawConstrLines(ConstrLineRec *first, int selected, int unselected) {
  ConstrLineRec *cur = currentConstrLine();
  bool curInList = false;
  for (ConstrLineRec *c = first; c != nullptr; c = c->next) {
    // The current line is held back and drawn after the loop, so that it lies on top of the
    // others. It is drawn only if it was met in this list.
    if (c == cur) {
      curInList = true;
      continue;
    }
    drawOneConstrLine(c, selected, unselected);
  }
  if (curInList) drawOneConstrLine(cur, selected, unselected);
}

void drawConstrLine(ConstrLineRec *line) {
  if (line == nullptr || (line->flags & kNotDrawn)) return;
  Rect clip;
  if (!drawClipBox(tbCurrentPort(), &clip)) return;
  DocStateRec *st = drawDocState();
  double zoom = st ? st->zoom : 1.0;
  DRect box = {(double)clip.left, (double)clip.top, (double)clip.right, (double)clip.bottom};
  DPoint p1, p2;
  // The line is clipped in window pixels. Zoom leaves the direction given by a and b alone and
  // scales only the constant: with c = 50 and zoom 2 the constant becomes 100.
  if (!clipLineToRect(line->a, line->b, line->c * zoom, &box, &p1, &p2)) return;
  // With a near zero the line is horizontal and with b near zero vertical. Both ends get the same
  // coordinate, so that rounding them separately cannot put a one-pixel step into the line.
  if (fabs(line->a) < 0.0001) p2.y = p1.y;
  if (fabs(line->b) < 0.0001) p2.x = p1.x;
  setPenColor((line->flags & kConstrMarked) ? kPenConstrMarked : kPenConstrLine);
  PenState ps;
  GetPenState(&ps);
  // The pen state was saved just before, so the gray pattern ends with this line. The colour is
  // set and restored by its own pair of calls.
  if (line->flags & kObjHideCmd) PenPat(&gPatGray);
  MoveTo(drawClampShort(nint(p1.x)), drawClampShort(nint(p1.y)));
  LineTo(drawClampShort(nint(p2.x)), drawClampShort(nint(p2.y)));
  SetPenState(&ps);
  restorePenColor();
}

void eraseConstrLines(ConstrLineRec *first) {
  EraseStyleRec es;
  beginEraseStyle(&es, 0);
  // Both layers are asked for, so the layer choice leaves no line out of the erasing.
  drawConstrLines(first, 1, 1);
  endEraseStyle(&es);
}

void eraseConstrLineWide(ConstrLineRec *line) {
  EraseStyleRec es;
  beginEraseStyle(&es, 0);
  // Set after the erase style has begun and kept by drawConstrLine, which changes only the pattern
  // and colour. The toolbox pen hangs down and to the right of its path, so the 20-pixel band is
  // not centred on the line.
  PenSize(20, 20);
  drawConstrLine(line);
  endEraseStyle(&es);
}

/* ================================ Annotations ================================ */

void drawAnnotList(AnnotRec *first, int selected, int unselected) {
  for (AnnotRec *a = first; a != nullptr; a = a->next) {
    // Without buffering the layer arguments are not looked at. A drag redraw then skips the
    // selected annotations, unless gSelectionDragging is set.
    if (!gBufferedDrawing) {
      if (gDragRedraw && !gSelectionDragging && isAnnotSelected(a, 1)) continue;
      drawAnnotInView(a);
      continue;
    }
    bool inSel = isAnnotSelected(a, 1) != 0;
    if (a->flags & kAnnotAttached) {
      PatRec **owner = a->owner;
      if (owner != nullptr && isPatSelected(owner, 1)) inSel = true;
    }
    if (inLayer(inSel, selected, unselected)) drawAnnotInView(a);
  }
}

void drawAnnotInView(AnnotRec *annot) {
  if (annot == nullptr || (annot->flags & kNotDrawn)) return;
  const bool attached = (annot->flags & kAnnotAttached) != 0;
  // Attached annotations follow the display setting of the linked copies and disappear with them.
  if (attached && !linkedShown()) return;
  Rect r;
  annotViewBox(annot, &r);
  // The second box reaches 20 pixels further down. With the visible part starting at 0, an
  // annotation whose box ends at -15 misses it, but the longer box ends at 5 and the annotation is
  // drawn.
  Rect r2 = r;
  r2.bottom = drawClampShort(r2.bottom + 20);
  if (!rectMeetsVisible(&r) && !rectMeetsVisible(&r2)) return;
  if (attached) setPenColor(kPenAttachedAnnot);
  renderAnnot(annot, &r, 1.0, 1.0, 0);
  if (attached) restorePenColor();
  if (annot->flags & kAnnotHideCmd) {
    PenState ps;
    GetPenState(&ps);
    // Painting light gray in this mode clears the pattern's dots out of the text just drawn, so
    // the annotation looks faded. It must therefore come after renderAnnot.
    PenMode(kModeBic);
    PenPat(&gPatLtGray);
    PaintRect(&r);
    SetPenState(&ps);
  }
}

void frameAnnotBox(AnnotRec *annot) {
  if (annot == nullptr || (annot->flags & kNotDrawn)) return;
  Rect r;
  annotViewBox(annot, &r);
  // The frame is 20 pixels wider than the box and uses the caller's pen and mode, so erasing it by
  // a second exclusive-or call needs an unchanged annotation and view.
  r.right = drawClampShort(r.right + 20);
  FrameRect(&r);
}

void eraseAnnotBox(AnnotRec *annot) {
  if (annot == nullptr || (annot->flags & kNotDrawn)) return;
  Rect r;
  // The rectangle comes through the hook and not from annotViewBox, so a view that installs its
  // own covering rectangle has all of that erased.
  gAnnotScreenRectHook(annot, &r);
  EraseRect(&r);
}

/* ================================ Window overlays ================================ */

void drawRulerOriginCross(DPoint o) {
  // Squared distance in centimetres: a zero point within 0.01 cm of the origin gets no cross.
  if (o.x * o.x + o.y * o.y < 0.0001) return;
  GrafPtr port = tbCurrentPort();
  // Buffered drawing keeps the current port for the clip box; otherwise the pattern window's port
  // is used when there is one.
  if (!gBufferedDrawing && gCurPatWindow != nullptr) port = GetWindowPort(gCurPatWindow);
  Rect box;
  if (!drawClipBox(port, &box)) return;
  Point p = viewOf(makeDPt(kModelUnitsPerCm * o.x, kModelUnitsPerCm * o.y));
  PenState ps;
  GetPenState(&ps);
  PenPat(&gPatGray);
  Point tl = {box.top, box.left}, br = {box.bottom, box.right};
  drawCrossLines(p, tl, br);
  SetPenState(&ps);
}

void drawCrossLines(Point p, Point topLeft, Point bottomRight) {
  MoveTo(p.h, topLeft.v);
  LineTo(p.h, bottomRight.v);
  MoveTo(topLeft.h, p.v);
  LineTo(bottomRight.h, p.v);
}

// The tip is halfway between a and b. For a = 100, b = 200, v = 50 it is at (150, 50), with
// strokes back to (143, 43) and (143, 57).
void drawArrowRight(short a, short b, short v) {
  short tip = (short)((a + b) / 2);
  MoveTo(tip, v);
  LineTo((short)(tip - 7), (short)(v - 7));
  MoveTo(tip, v);
  LineTo((short)(tip - 7), (short)(v + 7));
}

// For a = 100, b = 200, h = 50 the tip is at (50, 150), with strokes up to (43, 143) and (57,
// 143).
void drawArrowDown(short a, short b, short h) {
  short tip = (short)((a + b) / 2);
  MoveTo(h, tip);
  LineTo((short)(h - 7), (short)(tip - 7));
  MoveTo(h, tip);
  LineTo((short)(h + 7), (short)(tip - 7));
}

// True only when the two corners practically coincide (under 0.01 apart); an area with width but
// no height still counts as an area.
static bool degenerateArea(DPoint a, DPoint b) {
  double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy < 0.0001;
}

void drawPlotAreaFrameFor(const PlotFrameSpec *spec) {
  if (spec == nullptr || degenerateArea(spec->areaMin, spec->areaMax)) return;
  Point a = viewOf(spec->areaMin), b = viewOf(spec->areaMax);
  Rect r;
  // The corners may come in either order on both axes. Corners (300, 40) and (100, 90) give left
  // 100, top 40, right 300, bottom 90.
  SetRect(&r, a.h < b.h ? a.h : b.h, a.v < b.v ? a.v : b.v, a.h < b.h ? b.h : a.h,
          a.v < b.v ? b.v : a.v);
  PenState ps;
  GetPenState(&ps);
  PenSize(2, 2);
  PenPat(&kFramePattern);
  FrameRect(&r);
  const bool alongX = spec->orientation == 1;
  if (alongX) {
    drawArrowRight(r.left, r.right, r.top);
    drawArrowRight(r.left, r.right, r.bottom);
  } else {
    drawArrowDown(r.top, r.bottom, r.left);
    drawArrowDown(r.top, r.bottom, r.right);
  }
  DocStateRec *st = drawDocState();
  double zoom = st ? st->zoom : 1.0;
  // Paper width in pixels at the current zoom. Anything below one pixel truncates to 0 and is
  // skipped, since a step of 0 would never end the loops below.
  long s1 = (long)(kModelUnitsPerCm * spec->devWidth * zoom);
  if (s1 > 0) {
    if (alongX) {
      // Plots along x lie in strips stacked down the area: with top 0, bottom 250 and a width of
      // 100, lines fall at 100 and 200. The counter is a long, so stepping past the bottom cannot
      // overflow a short.
      for (long y = r.top + s1; y <= r.bottom; y += s1) {
        MoveTo(r.left, (short)y);
        LineTo(r.right, (short)y);
        drawArrowRight(r.left, r.right, (short)y);
      }
    } else {
      for (long x = r.left + s1; x <= r.right; x += s1) {
        MoveTo((short)x, r.top);
        LineTo((short)x, r.bottom);
        drawArrowDown(r.top, r.bottom, (short)x);
      }
    }
    // The page divisions cross the strips at right angles and carry no arrows. They are reached
    // only when the paper width gave a usable step.
    long s2 = (long)(kModelUnitsPerCm * spec->devLength * zoom);
    if (s2 > 0) {
      if (!alongX) {
        for (long y = r.top + s2; y <= r.bottom; y += s2) {
          MoveTo(r.left, (short)y);
          LineTo(r.right, (short)y);
        }
      } else {
        for (long x = r.left + s2; x <= r.right; x += s2) {
          MoveTo((short)x, r.top);
          LineTo((short)x, r.bottom);
        }
      }
    }
  }
  SetPenState(&ps);
}

/* The plot direction is not stored in the document yet (the output configuration keeps it
   once it exists); until then plots run along x. */
static int docPlotOrientation(void) { return 1; }

void drawPlotAreaFrame(void) {
  if (gCurPatDoc == nullptr || (*gCurPatDoc)->plotConfig == nullptr) return;
  PlotConfig *pc = *(*gCurPatDoc)->plotConfig;
  // Both device sizes start at 0, so without a valid default configuration the frame and its two
  // arrows appear without any divisions.
  PlotFrameSpec spec = {pc->areaMin, pc->areaMax, docPlotOrientation(), 0, 0};
  if (gPlotConfigs != nullptr && gPlotConfigDefault >= 0 && gPlotConfigDefault < gPlotConfigCount) {
    spec.devWidth = gPlotConfigs[gPlotConfigDefault].devWidth;
    spec.devLength = gPlotConfigs[gPlotConfigDefault].devLength;
  }
  drawPlotAreaFrameFor(&spec);
}

void invalPlotArea(void) {
  if (gCurPatDoc == nullptr || (*gCurPatDoc)->plotConfig == nullptr) return;
  PlotConfig *pc = *(*gCurPatDoc)->plotConfig;
  if (degenerateArea(pc->areaMin, pc->areaMax)) return;
  if (gCurPatWindow != nullptr) {
    GrafPtr port = GetWindowPort(gCurPatWindow);
    Rect bounds;
    GetPortBounds(port, &bounds);
    Point a = viewOf(pc->areaMin), b = viewOf(pc->areaMax);
    Rect r;
    SetRect(&r, a.h < b.h ? a.h : b.h, a.v < b.v ? a.v : b.v, a.h < b.h ? b.h : a.h,
            a.v < b.v ? b.v : a.v);
    // Negative insets grow the rectangle, here by 2 pixels on all four sides.
    InsetRect(&r, -2, -2);
    /* The window manager's rectangles are the port's own (origin 0) coordinates. */
    OffsetRect(&r, (short)-bounds.left, (short)-bounds.top);
    InvalWindowRect(gCurPatWindow, &r);
    /* An area at the zero point reaches under the rulers: the whole window, rulers included. */
    const double o2 = pc->areaMin.x * pc->areaMin.x + pc->areaMin.y * pc->areaMin.y;
    if (o2 < 2 * kModelUnitsPerCm) {
      Rect all = bounds;
      OffsetRect(&all, (short)-bounds.left, (short)-bounds.top);
      InvalWindowRect(gCurPatWindow, &all);
    }
  }
  gEraseOnUpdateHook();
}

void drawTracePolyline(void) {
  DocStateRec *st = drawDocState();
  if (st == nullptr || st->pointList == nullptr || st->pointCount <= 0) return;
  PenState ps;
  GetPenState(&ps);
  // In exclusive-or a second call with the same points and view removes the line again. A single
  // point moves the pen but draws nothing.
  PenMode(kModeXor);
  const DPoint *pts = (const DPoint *)*st->pointList;
  Point p = viewOf(pts[0]);
  MoveTo(p.h, p.v);
  for (int32_t i = 1; i < st->pointCount; i++) {
    // The handle is dereferenced again for each point, because its block may move in memory
    // between the drawing calls.
    p = viewOf(((const DPoint *)*st->pointList)[i]);
    LineTo(p.h, p.v);
  }
  SetPenState(&ps);
}

void clearReadouts(void) {
  GrafPtr port = tbCurrentPort();
  DocStateRec *st = drawDocState();
  if (port == nullptr || st == nullptr) return;
  Rect bounds;
  GetPortBounds(port, &bounds);
  RgnHandle savedClip = NewRgn();
  if (allocFailed(savedClip)) return;
  // The clip is saved before the origin changes and restored after the origin is back, because
  // SetOrigin does not shift the clip region along with the coordinates.
  GetClip(savedClip);
  SetOrigin(0, 0);
  for (int i = 0; i < st->readoutMode; i++) {
    StringPtr text = nullptr;
    Rect r;
    if (!gReadoutFieldHook(i, &text, &r)) continue;
    if (text != nullptr) {
      // Writes 13 bytes, the length and 12 spaces, so that the stored text is blank as well as its
      // place on the screen.
      text[0] = 12;
      for (int k = 1; k <= 12; k++) text[k] = ' ';
    }
    if (r.right > gPWinRects[0].right) r.right = gPWinRects[0].right;
    // Only this field's rectangle is open to erasing; the next field replaces the clip, and the
    // saved one returns after the loop.
    ClipRect(&r);
    EraseRect(&r);
  }
  SetOrigin(bounds.left, bounds.top);
  SetClip(savedClip);
  DisposeRgn(savedClip);
}
