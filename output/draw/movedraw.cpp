/*
 * movedraw.cpp: drawing and erasing what moves with the selection (see movedraw.h).
 */
#include "output/draw/movedraw.h"

#include <math.h>
#include <string.h>

#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "output/draw/cutlinedraw.h"
#include "output/draw/drawInt.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "output/draw/edgedraw.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/overlays.h"
#include "output/draw/patdraw.h"
#include "output/draw/pattexts.h"
#include "patmodel/annot.h"
#include "patmodel/darts.h"
#include "patmodel/objkinds.h"
#include "patmodel/patlinks.h"
#include "patmodel/selmove.h"
#include "patmodel/split.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/strutils.h"

namespace {

// Drawing of whatever moves with the selection, and erasing of it by drawing it again in an erase
// style at a given offset. Wholly selected patterns are handled as one piece, while partly
// selected ones have just the edges, darts and marks touched by selected nodes drawn, with the
// origin moved to the pattern. To erase at another place the model itself is shifted for the
// length of the drawing and then restored from saved copies, so each shift must be paired with its
// restore. Windows without layers that show names or dates have boxes cleared and invalidated
// instead, and eraseSelectionAt does nothing when drawing is buffered.
constexpr int32_t kOriginReach = 31000;  /* patterns farther from the origin are not erased */

bool sel(const VertexRec *v) { return v && (v->flags & kVFlagSel1); }

VertexRec *splitRingOf(PatRec **pat) {
  SplitRec *s = (*pat)->split;
  // The hidden flag on the ring's first node stands for the whole ring. Callers pass the null on
  // to the ring routines, which do nothing with it.
  if (!s || !s->ring || (s->ring->flags & kVFlagHidden)) return nullptr;
  return s->ring;
}

/* Names or dates are shown in a window without layers: their pixels cannot be erased by
   drawing, so areas are cleared and invalidated. */
bool labelsNeedClearing(void) {
  if (gBufferedDrawing) return false;
  return (drawDispA() & kDispAPatNames) || (drawDispB() & kDispBDates);
}

/* The current port's rectangle r (port coordinates) erased and invalidated in the window. */
void eraseAndInval(Rect r) {
  EraseRect(&r);
  // In a port other than the current window's own, the area is only erased.
  if (!gCurPatWindow || tbCurrentPort() != GetWindowPort(gCurPatWindow)) return;
  Rect port;
  GetPortBounds(tbCurrentPort(), &port);
  // Invalidation takes coordinates counted from the window's corner, so a moved origin is taken
  // out: with port.left = -200, a left side of 10 becomes 210.
  OffsetRect(&r, (short)-port.left, (short)-port.top);
  InvalWindowRect(gCurPatWindow, &r);
}

/* The window rectangle of pat's region box with its origin at (x, y) model units, grown by the
   label margin; 0 when the pattern has no region. */
int regionBoxAt(PatRec **pat, double x, double y, Rect *out) {
  RgnHandle rgn = (*pat)->region;
  if (!rgn) return 0;
  Rect b;
  GetRegionBounds(rgn, &b);
  if (EmptyRect(&b)) return 0;
  int32_t l, t, r, bt;
  // The region is kept relative to the pattern, so the position is added in model units before the
  // conversion and the zoom applies to both. A caller that has already moved the origin to the
  // pattern passes 0, 0.
  modelToViewInts(b.left + x, b.top + y, &l, &t);
  modelToViewInts(b.right + x, b.bottom + y, &r, &bt);
  // The margin is added after the conversion and is therefore in pixels, the same at each zoom.
  SetRect(out, drawClampShort(l - kLabelEraseMargin), drawClampShort(t - kLabelEraseMargin),
          drawClampShort(r + kLabelEraseMargin), drawClampShort(bt + kLabelEraseMargin));
  return 1;
}

/* An annotation moved by d for one call and put back exactly. */
template <typename Fn>
void withAnnotAt(AnnotRec *a, DPoint d, Fn fn) {
  if (fabs(d.x) < kEraseMoveTol && fabs(d.y) < kEraseMoveTol) {
    fn(a);
    return;
  }
  // Saved copies are put back instead of moving by -d, since these rectangles hold whole numbers
  // and two opposite moves could round differently. The bounds of the rotated picture are saved
  // with them.
  const Rect text = a->textRect, rot = a->rotRect;
  const DPoint centre = a->rotCentre;
  PixMapHandle pm = (a->flags & kAnnotRotated) && a->rotPicture ? GetGWorldPixMap(a->rotPicture) : nullptr;
  const Rect pmBounds = pm ? (*pm)->bounds : Rect{0, 0, 0, 0};
  offsetAnnot(a, d);
  fn(a);
  a->textRect = text;
  a->rotRect = rot;
  a->rotCentre = centre;
  if (pm) (*pm)->bounds = pmBounds;
}

/* A pattern drawn at its position plus d for one call; the position is put back exactly. */
template <typename Fn>
void withPatAt(PatRec **pat, DPoint d, Fn fn) {
  // Adding d and subtracting it again could leave a small floating-point difference, which would
  // build up over a drag.
  const DPoint saved = (*pat)->pendingOffset;
  (*pat)->pendingOffset.x += d.x;
  (*pat)->pendingOffset.y += d.y;
  fn();
  (*pat)->pendingOffset = saved;
}

/* ---- What the selected nodes of a pattern move, kept so that it can be put back exactly ---- */

struct NodeSave {
  VertexRec *v;
  DPoint pos;
  // The contents of the node's dirPoint, or zeros when it has none.
  DPoint dir;
};

struct HandleSave {
  Handle *field;  /* the record's field: an evaluation may replace the handle it holds */
  // A private copy of the bytes, owned by this record; null when there were none to copy.
  Ptr data;
  Size size;
  bool had;       /* the field held a handle */
};

// What is needed to put one spline back: its two counts and the contents of its three handles.
struct SplineSave {
  SplineRec *rec;
  int32_t resolution, fixedPtCount;
  HandleSave ctrl, nodes, pts;
};

// One pattern's state from before a temporary move. It owns both arrays and the copies within the
// splines. After a successful saveParts it must go through restoreParts, which also frees it.
struct PartsSave {
  PatRec **pat;
  uint8_t status, attrs;
  double startParam, endParam;
  NodeSave *nodes;
  long nodeCount;
  SplineSave *splines;
  long splineCount;
};

// Calls fn once for each node of a ring, and stops as well at a null next, so an open chain works.
// The next link is read after fn returns, so fn must not free the node. There is no early exit;
// callers that want one keep a flag.
template <typename Fn>
void forRing(VertexRec *first, Fn fn) {
  if (!first) return;
  VertexRec *v = first;
  do {
    fn(v);
    v = v->next;
  } while (v && v != first);
}

// A spline is touched when either end is selected, since moving one end reshapes the whole curve.
bool touchedSpline(const EdgeRec *e) {
  return e && e->curveType == kCurveSpline && e->spline && e->start && e->end &&
         (sel(e->start) || sel(e->end));
}

bool saveHandle(Handle *field, HandleSave *out) {
  out->field = field;
  out->data = nullptr;
  out->had = *field != nullptr;
  out->size = *field ? GetHandleSize(*field) : 0;
  // A null or empty handle needs no copy and counts as saved; the had field tells the two apart on
  // restoring.
  if (out->size == 0) return true;
  out->data = NewPtr(out->size);
  if (!out->data) return false;
  memcpy(out->data, **field, (size_t)out->size);
  return true;
}

void restoreHandle(const HandleSave *s) {
  // A reference to the record's own field, so that a handle disposed of or created here is also
  // changed in the spline.
  Handle &h = *s->field;
  // The field was null before, so a handle made since then is released.
  if (!s->had) {
    if (h) DisposeHandle(h);
    h = nullptr;
    return;
  }
  if (!h) h = NewHandle(s->size);
  if (!h) return;
  if (GetHandleSize(h) != s->size) SetHandleSize(h, s->size);
  // The size is tested again because resizing can fail. The copy is then skipped, as it would
  // write past the end of the block.
  if (s->data && GetHandleSize(h) == s->size) memcpy(*h, s->data, (size_t)s->size);
}

void freeParts(PartsSave *s) {
  // Also used on a half-filled record: splineCount includes the spline whose copying failed, and
  // its data pointers not yet reached are still null from the cleared allocation.
  for (long i = 0; i < s->splineCount; i++) {
    DisposePtr(s->splines[i].ctrl.data);
    DisposePtr(s->splines[i].nodes.data);
    DisposePtr(s->splines[i].pts.data);
  }
  DisposePtr((Ptr)s->nodes);
  DisposePtr((Ptr)s->splines);
  s->nodes = nullptr;
  s->splines = nullptr;
}

bool saveParts(PatRec **pat, PartsSave *s) {
  memset(s, 0, sizeof *s);
  s->pat = pat;
  s->status = (*pat)->status;
  s->attrs = (*pat)->attrs;
  if ((*pat)->split) {
    // Without a split these stay zero from the memset and are not read back.
    s->startParam = (*pat)->split->startParam;
    s->endParam = (*pat)->split->endParam;
  }
  // The split ring is taken directly and not through splitRingOf, so a hidden one is saved too.
  VertexRec *rings[3] = {(*pat)->outline, (*pat)->split ? (*pat)->split->ring : nullptr,
                         (*pat)->innerPoints};
  long nodes = 0, splines = 0;
  // First pass: count, so that the arrays can be allocated at full size. The second passes must
  // use the same tests, or they would write past the end.
  for (int r = 0; r < 3; r++)
    forRing(rings[r], [&](VertexRec *v) {
      if (sel(v)) nodes++;
      // Each spline is found through the out edge of its start node, so it is counted once. The
      // third ring, the inner points, is not searched for edges.
      if (r < 2 && touchedSpline(v->outEdge)) splines++;
    });
  // One spare element keeps the request above zero bytes when nothing is selected, so a null
  // result can only mean failure.
  s->nodes = (NodeSave *)NewPtrClear((Size)((nodes + 1) * (long)sizeof(NodeSave)));
  s->splines = (SplineSave *)NewPtrClear((Size)((splines + 1) * (long)sizeof(SplineSave)));
  if (!s->nodes || !s->splines) {
    freeParts(s);
    return false;
  }
  for (int r = 0; r < 3; r++)
    forRing(rings[r], [&](VertexRec *v) {
      if (sel(v)) {
        NodeSave &n = s->nodes[s->nodeCount++];
        n.v = v;
        n.pos = v->pos;
        n.dir = v->dirPoint ? *v->dirPoint : makeDPt(0, 0);
      }
    });
  bool ok = true;
  for (int r = 0; r < 2 && ok; r++)
    forRing(rings[r], [&](VertexRec *v) {
      // The ring walk cannot be broken off, so after a failed copy the remaining nodes are passed
      // over here.
      if (!ok || !touchedSpline(v->outEdge)) return;
      SplineRec *rec = v->outEdge->spline;
      SplineSave &sp = s->splines[s->splineCount++];
      sp.rec = rec;
      sp.resolution = rec->resolution;
      sp.fixedPtCount = rec->fixedPtCount;
      ok = saveHandle(&rec->ctrlPts, &sp.ctrl) && saveHandle(&rec->nodes, &sp.nodes) &&
           saveHandle(&rec->pts, &sp.pts);
    });
  if (!ok) freeParts(s);
  return ok;
}

// Puts back what saveParts recorded and then frees it, so it may be called only once per save. The
// nodes and splines must still exist, because the record points to them.
void restoreParts(PartsSave *s) {
  for (long i = 0; i < s->nodeCount; i++) {
    NodeSave &n = s->nodes[i];
    n.v->pos = n.pos;
    if (n.v->dirPoint) *n.v->dirPoint = n.dir;
  }
  for (long i = 0; i < s->splineCount; i++) {
    SplineSave &sp = s->splines[i];
    restoreHandle(&sp.ctrl);
    restoreHandle(&sp.nodes);
    restoreHandle(&sp.pts);
    sp.rec->resolution = sp.resolution;
    sp.rec->fixedPtCount = sp.fixedPtCount;
  }
  PatRec **pat = s->pat;
  (*pat)->status = s->status;
  (*pat)->attrs = s->attrs;
  if ((*pat)->split) {
    (*pat)->split->startParam = s->startParam;
    (*pat)->split->endParam = s->endParam;
  }
  freeParts(s);
}

/* The selected nodes of pat moved by d for the drawing; inner points move plainly (a dart
   apex is not split or rebuilt for a picture). */
void moveNodesForDrawing(PatRec **pat, DPoint d) {
  // The vertices move first, and the splines are then adjusted to their moved ends. This changes
  // the real outline, so the caller must have saved the parts.
  moveSelVertices((*pat)->outline, d);
  adjustSplinesOfMovedVerts((*pat)->outline, d);
  forRing((*pat)->innerPoints, [&](VertexRec *v) {
    if (!sel(v)) return;
    v->pos.x += d.x;
    v->pos.y += d.y;
  });
}

bool hasSelNode(PatRec **pat) {
  bool any = false;
  // Only a visible split ring counts here, unlike in saveParts, because a hidden one has nothing
  // to draw.
  VertexRec *rings[3] = {(*pat)->outline, splitRingOf(pat), (*pat)->innerPoints};
  for (int r = 0; r < 3 && !any; r++)
    forRing(rings[r], [&](VertexRec *v) { any = any || sel(v); });
  return any;
}

/* The moving parts of a partly selected pattern, origin at its position. */
void drawPatMovingParts(PatRec **pat) {
  // Edges and darts come before the marks, so the marks end up on top of the lines that meet
  // there.
  drawMovingEdges((*pat)->outline);
  drawMovingEdges(splitRingOf(pat));
  drawSelDarts((*pat)->darts);
  drawSelVertexMarks((*pat)->outline);
  drawSelVertexMarks(splitRingOf(pat));
  drawSelPointMarks(pat);
}

/* The pattern's position lies within reach of the port origin. */
bool patWithinReach(PatRec **pat, int32_t limit, short *h, short *v) {
  int32_t x, y;
  modelToViewInts((*pat)->pendingOffset.x, (*pat)->pendingOffset.y, &x, &y);
  Rect port;
  GetPortBounds(tbCurrentPort(), &port);
  // Measured from the port's present origin. With port.left 0 and a limit of 31000, x = 30999
  // passes and x = 31000 does not. The outputs h and v are set only when the result is true.
  const int32_t ox = port.left - x, oy = port.top - y;
  if (!(ox > -limit && ox < limit && oy > -limit && oy < limit)) return false;
  *h = drawClampShort(x);
  *v = drawClampShort(y);
  return true;
}

/* A selected pattern erased as drawn at d from its place. With labels the region box (grown
   by the margin) is cleared and invalidated for the labels; the cut line, graded outlines and
   followers, which reach beyond it, are erased by drawing as without labels. */
void eraseSelPatAt(PatRec **pat, DPoint d) {
  Rect box;
  // The box is wanted at the place being erased, so d is added here. If the pattern has no region,
  // boxed is false and the pattern is erased by drawing after all.
  const bool boxed = labelsNeedClearing() &&
      regionBoxAt(pat, (*pat)->pendingOffset.x + d.x, (*pat)->pendingOffset.y + d.y, &box);
  if (boxed) eraseAndInval(box);
  EraseStyleRec es;
  beginEraseStyle(&es, 1);
  withPatAt(pat, d, [&] {
    if (!boxed) drawPat(pat);
    eraseCutLine(pat);
  });
  // Called outside withPatAt because it applies d to each follower itself.
  eraseFollowersAt(pat, d.x, d.y);
  withPatAt(pat, d, [&] { drawGradedOutlines(pat); });
  endEraseStyle(&es);
}

} // namespace

/* ================================ Drawing what moves ================================ */

void drawMovingEdges(VertexRec *ring) {
  // As in splitRingOf, a hidden first node hides the whole ring.
  if (!ring || (ring->flags & kVFlagHidden)) return;
  const bool split = (ring->flags & kVFlagSplitLine) != 0;
  VertexRec *v = ring;
  do {
    EdgeRec *e = v->outEdge;
    /* The edge that closes a split line's ring is no part of the line. */
    const bool closing = split && v == ring->prev;
    // One selected end is enough, because the edge then changes shape or place. Hidden edges, gaps
    // and edges without an end node are passed over.
    if (e && !closing && !(e->flags & kEFlagHidden) && !(e->edgeFlags & kEdgeGap) && e->end &&
        (sel(v) || sel(e->end))) {
      if (e->flags & kEFlagSplitLine) {
        setPenColor(kPenSplitLine);
        // The second argument marks the first edge of the split line, the one leaving the ring's
        // first node.
        drawSplitEdge(e, v == ring ? 1 : 0, 0);
        restorePenColor();
      } else {
        drawEdge(e);
      }
    }
    v = v->next;
  } while (v && v != ring);
}

void drawSelDarts(DartRec *first) {
  for (DartRec *d = first; d; d = d->next)
    if (!(d->flags & kDartHidden) &&
        (sel(d->tip) || sel(d->mid) || sel(d->legStart) || sel(d->legEnd)))
      drawDart(d);
}

void drawSelVertexMarks(VertexRec *ring) {
  forRing(ring, [](VertexRec *v) {
    if (sel(v)) drawVertexMark(v);
  });
}

void drawSelPointMarks(PatRec **pat) {
  forRing((*pat)->innerPoints, [](VertexRec *v) {
    if (sel(v)) drawVertexMark(v);
  });
}

void drawSelConstrLines(ConstrLineRec *first) {
  for (ConstrLineRec *c = first; c; c = c->next)
    if (isConstrSelected(c, 1)) drawConstrLine(c);
}

void drawSelAnnots(AnnotRec *first) {
  for (AnnotRec *a = first; a; a = a->next)
    if (isAnnotSelected(a, 1)) drawAnnotInView(a);
}

void eraseSelAnnots(AnnotRec *first) {
  for (AnnotRec *a = first; a; a = a->next)
    if (isAnnotSelected(a, 1)) eraseAnnotBox(a);
}

void xorSelAnnotFrames(AnnotRec *first) {
  PenState ps;
  GetPenState(&ps);
  // Only the pattern is set here. The pen mode is the caller's, so the frames toggle only if
  // exclusive-or was set before, as xorMovingFeedback does.
  PenPat(&gPatGray);
  for (AnnotRec *a = first; a; a = a->next)
    if (isAnnotSelected(a, 1)) frameAnnotBox(a);
  SetPenState(&ps);
}

void drawMovingParts(void) {
  if (!gCurPatDoc) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if ((*p)->status & kStatusHidden) continue;
    if (isPatSelected(p, 1)) {
      // gDragRedraw is off while a whole pattern and its followers are drawn, and is then put back
      // to its earlier value.
      const uint8_t redraw = gDragRedraw;
      gDragRedraw = 0;
      drawPat(p);
      drawCutLine(p);
      drawUnselectedFollowers(p);
      gDragRedraw = redraw;
      continue;
    }
    short h, v;
    // Patterns without selected nodes do not move. For the others the position has to fit a short,
    // since the origin is moved by it.
    if (!hasSelNode(p) || !patWithinReach(p, 32767, &h, &v)) continue;
    shiftOrigin((short)-h, (short)-v);
    drawPatMovingParts(p);
    shiftOrigin(h, v);
  }
  if (drawDispA() & kDispAConstrLines) drawSelConstrLines((*(*gCurPatDoc)->objLists)->constrLines);
}

void drawMovingSelection(void) {
  drawMovingParts();
  if (gCurPatDoc) drawSelAnnots((*(*gCurPatDoc)->objLists)->annots);
}

void drawMovingFeedback(void) {
  // The earlier value is put back, not zero, so a call made while the flag is already set does not
  // clear it.
  const uint8_t was = gFeedbackDrawing;
  gFeedbackDrawing = 1;
  drawMovingParts();
  gFeedbackDrawing = was;
  if (gCurPatDoc) xorSelAnnotFrames((*(*gCurPatDoc)->objLists)->annots);
}

void xorMovingFeedback(void) {
  PenState ps;
  GetPenState(&ps);
  // The mode is set before anything is drawn and covers the parts and the annotation frames, so a
  // second call with the same geometry takes the picture away.
  PenMode(kModeXor);
  const uint8_t was = gFeedbackXorDrawing;
  gFeedbackXorDrawing = 1;
  drawMovingParts();
  if (gCurPatDoc) xorSelAnnotFrames((*(*gCurPatDoc)->objLists)->annots);
  gFeedbackXorDrawing = was;
  SetPenState(&ps);
}

void eraseSelConstrLinesAt(ConstrLineRec *first, DPoint d) {
  const bool inPlace = fabs(d.x) < kEraseMoveTol && fabs(d.y) < kEraseMoveTol;
  for (ConstrLineRec *c = first; c; c = c->next) {
    if (!isConstrSelected(c, 1)) continue;
    const double saved = c->c;
    // A parallel shift leaves a and b as they are and changes only the constant, so saving c is
    // enough to restore the line exactly.
    if (!inPlace) translateLineEq(c->a, c->b, &c->c, d.x, d.y);
    eraseConstrLineWide(c);
    c->c = saved;
  }
}

void eraseSelAnnotsAt(AnnotRec *first, DPoint d) {
  for (AnnotRec *a = first; a; a = a->next)
    if (isAnnotSelected(a, 1)) withAnnotAt(a, d, [](AnnotRec *x) { eraseAnnotBox(x); });
}

/* ================================ Erasing the moved selection ================================ */

void eraseSelectionAt(double dx, double dy) {
  if (gBufferedDrawing || !gCurPatDoc) return;
  // Both globals are saved at entry and put back at the end, so the erasing state does not reach
  // later drawing.
  const uint8_t erasing = gErasingPat, noColour = gNoColorChange;
  gErasingPat = 1;
  const DPoint d = makeDPt(dx, dy);
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if ((*p)->status & kStatusHidden) continue;
    if (isPatSelected(p, 1)) {
      eraseSelPatAt(p, d);
      continue;
    }
    short h, v;
    // Parts are erased at the pattern's own origin, whereas the whole patterns above are drawn
    // from the window's origin.
    if (!hasSelNode(p) || !patWithinReach(p, kOriginReach, &h, &v)) continue;
    shiftOrigin((short)-h, (short)-v);
    eraseMovedPartsAt(p, dx, dy);
    shiftOrigin(h, v);
  }
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  eraseSelConstrLinesAt(lists->constrLines, d);
  eraseSelAnnotsAt(lists->annots, d);
  gErasingPat = erasing;
  gNoColorChange = noColour;
}

void eraseLockedPats(void) {
  if (!gCurPatDoc) return;
  const uint8_t erasing = gErasingPat, noColour = gNoColorChange;
  gErasingPat = 1;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    // Only the lock decides here; whether the pattern is hidden or selected is not tested.
    if (!((*p)->attrs & kAttrLocked)) continue;
    Rect box;
    const bool boxed = labelsNeedClearing() &&
        regionBoxAt(p, (*p)->pendingOffset.x, (*p)->pendingOffset.y, &box);
    if (boxed) eraseAndInval(box);
    EraseStyleRec es;
    beginEraseStyle(&es, 1);
    // The box has already cleared the pattern itself. The cut line, linked annotations and graded
    // outlines are still erased by drawing, as in eraseSelPatAt.
    if (!boxed) drawPat(p);
    eraseCutLine(p);
    for (AttachLinkRec *l = (*p)->annotLinks; l; l = l->next) eraseAnnotBox((AnnotRec *)l->object);
    drawGradedOutlines(p);
    endEraseStyle(&es);
  }
  gErasingPat = erasing;
  gNoColorChange = noColour;
}

void eraseMovedPartsAt(PatRec **pat, double dx, double dy) {
  if (!pat || !(*pat)->outline) return;
  EraseStyleRec es;
  beginEraseStyle(&es, 1);
  const DPoint d = makeDPt(dx, dy);
  const bool marks = hasSelNode(pat);
  PartsSave saved;
  // The order matters: the save is tried only for a real move, and the nodes are moved only after
  // it succeeds. For a tiny move or a failed save the parts are drawn where they are, and saved is
  // not used.
  if ((fabs(dx) >= kEraseMoveTol || fabs(dy) >= kEraseMoveTol) && saveParts(pat, &saved)) {
    moveNodesForDrawing(pat, d);
    drawPatMovingParts(pat);
    restoreParts(&saved);
  } else {
    drawPatMovingParts(pat);
  }
  if (marks) {
    Rect box;
    // The offset is 0, 0 because the caller has already moved the origin to the pattern.
    if (labelsNeedClearing() && regionBoxAt(pat, 0, 0, &box)) {
      eraseAndInval(box);
    } else {
      drawPatTexts(pat);
      short h, v;
      patViewPos(pat, &h, &v);
      // Takes the origin back to the window's own for the cut line, which the other callers here
      // also erase from there, and then returns to the pattern for the caller.
      shiftOrigin(h, v);
      eraseCutLine(pat);
      shiftOrigin((short)-h, (short)-v);
    }
  }
  endEraseStyle(&es);
}

void eraseFollowersAt(PatRec **pat, double dx, double dy) {
  if (!pat || (!(*pat)->copyLinks && !(*pat)->annotLinks)) return;
  EraseStyleRec es;
  beginEraseStyle(&es, 0);
  const DPoint d = makeDPt(dx, dy);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    // A selected copy is passed over, since it moves as part of the selection and eraseSelectionAt
    // erases it in its own turn. The same holds for selected annotations below.
    if (isPatSelected(copy, 1)) continue;
    withPatAt(copy, d, [&] {
      drawPat(copy);
      drawGradedOutlines(copy);
    });
  }
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next) {
    AnnotRec *a = (AnnotRec *)l->object;
    if (!isAnnotSelected(a, 1)) withAnnotAt(a, d, [](AnnotRec *x) { eraseAnnotBox(x); });
  }
  endEraseStyle(&es);
}
