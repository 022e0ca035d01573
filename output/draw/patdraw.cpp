/*
 * patdraw.cpp: drawing a pattern (see patdraw.h).
 */
#include "output/draw/patdraw.h"

#include "output/images/imagedraw.h"

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/edgeproject.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "output/draw/cutlinedraw.h"
#include "output/draw/drawInt.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "output/draw/edgedraw.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/hilite.h"
#include "output/draw/overlays.h"
#include "output/draw/pattexts.h"
#include "patmodel/darts.h"
#include "patmodel/mirrorline.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/ringtrace.h"
#include "patmodel/seam.h"
#include "patmodel/gradetosize.h"
#include "patmodel/patsizes.h"
#include "patmodel/split.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/polygons.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/colors.h"
#include "services/ui/strutils.h"
#include "services/menubar/cmdtrace.h"

namespace {

// Reporting failure makes drawMirrorGradedOutlines pass over the sizes, so no graded mirror
// outlines appear until a real routine is installed.
int noDupIntoDoc(PatRec **, const char *, int) {
  traceHookDefault("gDupPatIntoDocHook");
  return 0;
}

/* The document's id counters, put back after temporary copies that consumed ids. */
struct DocCounters {
  int32_t pats, annots, images;
  // Call before copying, and restore after the copies are deleted. If nextPatId is 12 and a copy
  // with one linked copy takes 12 and 13, restore sets it back to 12, so redrawing uses up no ids.
  // A current document is required.
  void save() {
    PatDoc *d = *gCurPatDoc;
    pats = d->nextPatId;
    annots = d->nextAnnotId;
    images = d->nextImageId;
  }
  void restore() const {
    PatDoc *d = *gCurPatDoc;
    d->nextPatId = pats;
    d->nextAnnotId = annots;
    d->nextImageId = images;
  }
};

/* Deletes the temporary copy at the head of the list with its linked copies and attachments. */
void dropTempCopy(PatRec **copy) {
  if ((*gCurPatDoc)->firstPat != copy) {
    deletePat(copy, 1);  /* not at the head after all: taken out wherever it is */
    return;
  }
  (*gCurPatDoc)->firstPat = deleteFirstPat(copy, 1);
}

// The link's object is untyped, so this is right only for links from copyLinks; those in
// imageLinks lead to image records.
PatRec **linkedPat(const AttachLinkRec *l) { return (PatRec **)l->object; }

}  // namespace

int (*gDupPatIntoDocHook)(PatRec **, const char *, int) = noDupIntoDoc;

/* ================================ A pattern ================================ */

void drawPat(PatRec **pat) {
  if (!pat || !gCurPatDoc) return;
  PatRec *p = *pat;
  if (p->status & kStatusHidden) return;
  const bool copy = (p->attrs & kAttrLinkedCopy) != 0;
  if (copy && !(drawDispB() & kDispBEditCopies)) return;
  // Comes first so that the pattern lies on top of its mirror image, and before gDrawingLocked is
  // set, since the nested drawPat clears that flag. The handle is dereferenced afresh from here
  // on, as making copies may move its block.
  drawPatMirrorImage(pat);
  short h, v;
  patViewPos(pat, &h, &v);
  PenState ps;
  GetPenState(&ps);
  // Locked patterns are drawn gray, except when a drag redraw goes straight to the window.
  if (((*pat)->attrs & kAttrLocked) && (!gDragRedraw || gBufferedDrawing)) {
    gDrawingLocked = 1;
    PenPat(&gPatGray);
  }
  // Only closed patterns that are not linked copies are filled, and only in buffered drawing. The
  // fill precedes the outline so that it does not cover the lines.
  if (gBufferedDrawing && !copy && !((*pat)->attrs & kAttrOpen)) {
    PolyHandle poly = getPatPolygon(pat);
    if (poly) {
      PenState fillPen;
      GetPenState(&fillPen);
      setPatFillColor(pat);
      OffsetPoly(poly, h, v);
      PaintPoly(poly);
      // The polygon is moved back by the same amount, leaving it in the pattern's own coordinates
      // as it was received.
      OffsetPoly(poly, (short)-h, (short)-v);
      SetPenState(&fillPen);
      restorePenColor();
    }
  }
  // From here to the opposite shift at the end everything is in the pattern's coordinates: for a
  // pattern at (100, 40) its point (0, 0) lands there. An early return in between would leave the
  // port displaced.
  shiftOrigin((short)-h, (short)-v);
  // In a drag redraw on the window an unselected pattern may still have selected nodes; the parts
  // that move with them are left out here.
  if (gDragRedraw && !gBufferedDrawing && !isPatSelected(pat, 1))
    drawRingUnselectedParts((*pat)->outline);
  else
    drawOutlineRing((*pat)->outline);
  drawSplitLine((*pat)->split);
  drawInnerPoints((*pat)->innerPoints);
  drawDarts((*pat)->darts);
  drawPatTexts(pat);
  SetPenState(&ps);
  gDrawingLocked = 0;
  shiftOrigin(h, v);
}

// Changes the pen's colour and mode and leaves them set, so the caller must save the pen state
// before and restore both state and colour afterwards.
void setPatFillColor(PatRec **pat) {
  RGBColor colour;
  int16_t index = (*pat)->colorIndex;
  // A negative index means the general pattern colour, 0 to kStdColors - 1 an entry of the table,
  // and anything higher the pattern's own colour.
  if (index < 0) colour = gPatColor;
  else if (index < kStdColors) colour = gColorTable[index];
  else colour = (*pat)->color;
  /* Unblended against the background the window really has: white unless the window
     background preference is on. */
  RGBColor back = gWindowBackOn ? gWindowBackColor : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  setPenRGB(unblendColor(colour, back));
  OpColor(&gFillOpColor);
  PenMode(kModeCopy);
  PenMode(kModeBlend);
}

void erasePat(PatRec **pat) {
  // The old value is put back at the end instead of 0, so that nested erasing works. While the
  // flag is set drawDart keeps the erase pen for its legs; gray would leave some of their pixels
  // standing.
  uint8_t was = gErasingPat;
  gErasingPat = 1;
  EraseStyleRec es;
  beginEraseStyle(&es, 1);
  drawPat(pat);
  endEraseStyle(&es);
  gErasingPat = was;
}

void drawPatMirrorImage(PatRec **pat) {
  double a, b, c;
  // The flag stops recursion: the copy made below goes through drawPat too and would otherwise be
  // mirrored again without end.
  if (gDrawingMirroredHalf || !getPatMirrorLineEq(pat, &a, &b, &c, 0)) return;
  gDrawingMirroredHalf = 1;
  DocCounters counters;
  counters.save();
  if (!dupPatFamily(pat)) {
    gDrawingMirroredHalf = 0;
    return;
  }
  // dupPatFamily leaves the new copy at the head of the document's list, which is how it is found
  // here.
  PatRec **copy = (*gCurPatDoc)->firstPat;
  deselectPat(copy, 1);
  deleteOwnedAttachments(copy);
  // The reflection takes two steps: first about the line with constant 0, then a move that uses
  // the real constant c to bring the copy to its place.
  mirrorPatAbout(copy, a, b, 0.0);
  movePatToMirrorLine(copy, a, b, c);
  (*copy)->attrs |= kAttrLocked;
  drawPat(copy);
  for (AttachLinkRec *l = (*copy)->copyLinks; l; l = l->next) {
    PatRec **lc = linkedPat(l);
    // The linked copies are drawn locked, hence gray. Only this one bit is remembered and put
    // back, so other attributes keep their current values.
    uint8_t locked = (*lc)->attrs & kAttrLocked;
    (*lc)->attrs |= kAttrLocked;
    if ((*lc)->options & kOptGradedCutLines) {
      // The flag is lowered for the cut line only. It must be up again before drawPat(lc), which
      // could otherwise start mirroring the linked copy.
      gDrawingMirroredHalf = 0;
      drawCutLine(lc);
      gDrawingMirroredHalf = 1;
    }
    drawPat(lc);
    (*lc)->attrs = (uint8_t)(((*lc)->attrs & ~kAttrLocked) | locked);
  }
  drawMirrorGradedOutlines(pat, copy);
  for (AttachLinkRec *l = (*copy)->imageLinks; l; l = l->next) drawImage((ImageObjRec *)l->object);
  // Any graded copies made in between have been put at the head and removed again, so this copy is
  // normally the first once more. The id counters go back only after it is gone.
  dropTempCopy(copy);
  counters.restore();
  gDrawingMirroredHalf = 0;
}

namespace {

/* The outline of a graded temporary copy (its cut line with the cut-line-in-use flag), and its
   inner points, at its own position. */
void drawGradedCopyRings(PatRec **pat, PatRec **tmp, bool cutInUse) {
  short h, v;
  patViewPos(tmp, &h, &v);
  shiftOrigin((short)-h, (short)-v);
  if (cutInUse) {
    // A cut line that follows the outline is brought up to date first, because grading and
    // mirroring have just changed the outline it depends on.
    if ((*tmp)->seamMode & kSeamFollows) refreshCutLine(tmp);
    drawOutlineRing((*tmp)->cutLine);
  } else {
    drawOutlineRing((*tmp)->outline);
  }
  drawInnerPoints((*tmp)->innerPoints);
  shiftOrigin(h, v);
  (void)pat;
}

}  // namespace

void drawMirrorGradedOutlines(PatRec **pat, PatRec **copy) {
  (void)copy;
  // A pattern without graded bounds has no graded outlines to show.
  if (!(*pat)->gradedBounds) return;
  uint8_t wasGraded = gDrawingGraded;
  gDrawingGraded = 1;
  PenState ps;
  GetPenState(&ps);
  PenPat(&gPatGray);
  DocStateRec *st = *(*gCurPatDoc)->state;
  // Only the corner-mark bit is kept. It is cleared while the graded outlines are drawn and OR-ed
  // back at the end, so a setting that was off stays off.
  const uint8_t corners = st->dispA & kDispACornerMarks;
  st->dispA &= (uint8_t)~kDispACornerMarks;
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  // Colours count down together with the sizes and leave out the base size: with 5 sizes and base
  // 2, sizes 4, 3, 1, 0 get colours 3, 2, 1, 0.
  for (int32_t i = count - 1, c = count - 2; i >= 0; i--) {
    if (i == base) continue;
    // Counted before the test for shown sizes, so hiding one size does not change the colours of
    // the others.
    const int colour = c--;
    if (!isGradedSizeShown(pat, i)) continue;
    setSizePenColor(colour);
    DocCounters counters;
    counters.save();
    if (!gDupPatIntoDocHook(pat, "_X", 0)) {
      restorePenColor();
      continue;
    }
    PatRec **tmp = (*gCurPatDoc)->firstPat;
    /* The temporary copies follow the pattern's own copies in step. */
    AttachLinkRec *src = (*pat)->copyLinks, *dst = (*tmp)->copyLinks;
    // Walks both lists in parallel, which relies on the duplicate having its linked copies in the
    // same order; it stops at the end of the shorter one.
    for (; src && dst; src = src->next, dst = dst->next) {
      PatRec **s = linkedPat(src), **d = linkedPat(dst);
      if ((*s)->gradedBounds) (*d)->options |= kOptGradedShown;
      else (*d)->options &= ~(uint32_t)kOptGradedShown;
      if (((*s)->options & kOptGradedCutLines) && ((*tmp)->seamMode & kSeamFollows))
        (*d)->options |= kOptGradedCutLines;
    }
    deleteOwnedAttachments(tmp);
    // A size that cannot be graded is dropped with its copy, and the loop goes on with the next
    // one.
    if (!gradePatToSize(tmp, i)) {
      dropTempCopy(tmp);
      counters.restore();
      restorePenColor();
      continue;
    }
    double a, b, lc;
    // The mirror line is taken from the graded copy, not from the pattern, since grading can move
    // it. Without a mirror line nothing is drawn, but the copy is still removed below.
    if (getPatMirrorLineEq(tmp, &a, &b, &lc, 0)) {
      makePatRgn(tmp);
      mirrorPatAbout(tmp, a, b, 0.0);
      movePatToMirrorLine(tmp, a, b, lc);

      drawGradedCopyRings(pat, tmp, ((*pat)->options & kOptGradedCutLines) != 0);
      for (AttachLinkRec *l = (*tmp)->copyLinks; l; l = l->next) {
        PatRec **lcp = linkedPat(l);
        if (!((*lcp)->options & kOptGradedShown)) continue;
        drawGradedCopyRings(pat, lcp, ((*lcp)->options & kOptGradedCutLines) != 0);
      }
    }
    dropTempCopy(tmp);
    counters.restore();
    restorePenColor();
  }
  SetPenState(&ps);
  // The state is fetched again through its handles, because the copying in the loop may have moved
  // the block.
  st = *(*gCurPatDoc)->state;
  st->dispA |= corners;
  gDrawingGraded = wasGraded;
}

void drawUnselectedFollowers(PatRec **pat) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **lc = linkedPat(l);
    // Selected followers are passed over here, so a caller that draws the selection itself does
    // not get them twice.
    if (!isPatSelected(lc, 1)) drawPat(lc);
  }
  /* Attached annotations are drawn by the annotation drawing, which is not built yet. */
}

/* ================================ Rings ================================ */

void drawOutlineRing(VertexRec *first) {
  // The hidden flag of the first vertex stands for the whole ring.
  if (!first || (first->flags & kVFlagHidden)) return;
  // While a region is being traced the ring goes to traceRing, and neither edges nor marks are
  // drawn.
  if (gRegionTrace) {
    traceRing(first);
    return;
  }
  drawRingEdges(first, (drawDispB() & kDispBNumbered) ? kRingNumberedMarks : kRingVertexMarks);
}

void drawRingUnselectedParts(VertexRec *first) {
  if (!first || (first->flags & kVFlagHidden)) return;
  drawRingEdges(first, kRingUnselectedParts);
}

void drawInnerPoints(VertexRec *first) {
  if (!first) return;
  const bool numbered = (drawDispB() & kDispBNumbered) != 0;
  long n = 1;
  // Inner points are numbered on from the outline: after 12 outline vertices the first inner point
  // is 13. Without an owner or outline the count starts at 1.
  if (numbered && first->owner && (*first->owner)->outline)
    n = countVertices((*first->owner)->outline) + 1;
  VertexRec *v = first;
  do {
    if (numbered) drawNumberedVertexMark(v, n++);
    else drawVertexMark(v);
    v = v->next;
  } while (v && v != first);
}

void drawDarts(DartRec *first) {
  for (DartRec *d = first; d; d = d->next) drawDart(d);
}

void drawDart(DartRec *dart) {
  // A dart needs all four of its vertices; with one missing nothing is drawn, not even the centre
  // line.
  if (!dart || (dart->flags & kDartHidden) || !dart->tip || !dart->mid || !dart->legStart ||
      !dart->legEnd)
    return;
  PenState ps;
  GetPenState(&ps);
  Point tip, mid, a, b;
  modelToViewPt(dart->tip->pos, &tip);
  modelToViewPt(dart->mid->pos, &mid);
  modelToViewPt(dart->legStart->pos, &a);
  modelToViewPt(dart->legEnd->pos, &b);
  MoveTo(tip.h, tip.v);
  LineTo(mid.h, mid.v);
  // The centre line from tip to mid keeps the caller's pen and only the two legs turn gray. The
  // saved state is put back after them.
  if (!gErasingPat) PenPat(&gPatGray);
  MoveTo(tip.h, tip.v);
  LineTo(a.h, a.v);
  MoveTo(tip.h, tip.v);
  LineTo(b.h, b.v);
  SetPenState(&ps);
}

/* ================================ Split line ================================ */

void drawSplitLine(SplitRec *split) {
  if (!split || !split->ring || (split->ring->flags & kVFlagHidden)) return;
  VertexRec *first = split->ring;
  setPenColor(kPenSplitLine);
  /* The split line's own ring runs from its first to its last vertex; the edge that closes
     the ring back to the first is not part of the line. */
  bool arrow = true;
  // For a ring A, B, C this draws A-B with the arrow and B-C without. A single vertex gives no
  // edge, only its mark.
  for (VertexRec *v = first; v->outEdge && v != first->prev;) {
    drawSplitEdge(v->outEdge, arrow ? 1 : 0, 0);
    arrow = false;
    v = v->outEdge->end;
  }
  // The colour is restored before the marks, so they appear in the caller's colour and not in the
  // split line's.
  restorePenColor();
  VertexRec *v = first;
  do {
    drawVertexMark(v);
    v = v->next;
  } while (v && v != first);
}

void drawSplitEdge(EdgeRec *edge, int withArrow, int noEdge) {
  if (!edge) return;
  // With noEdge set only the arrow is drawn; with withArrow 0 as well the call does nothing.
  if (!noEdge) drawEdge(edge);
  if (!withArrow) return;
  DPoint arm1, middle, arm2;
  if (!calcSplitArrow(edge, &arm1, &middle, &arm2)) return;
  Point p;
  modelToViewPt(arm1, &p);
  MoveTo(p.h, p.v);
  modelToViewPt(middle, &p);
  LineTo(p.h, p.v);
  modelToViewPt(arm2, &p);
  LineTo(p.h, p.v);
}

// Returns 0 and leaves the three points unset when the edge yields no midpoint or no
// perpendicular.
int calcSplitArrow(const EdgeRec *edge, DPoint *arm1, DPoint *middle, DPoint *arm2) {
  double mx, my;
  if (!edgeMidPt(edge, &mx, &my)) return 0;
  DPoint m = makeDPt(mx, my);
  DPoint off = edge->owner ? (*edge->owner)->pendingOffset : makeDPt(0, 0);
  double a, b, c;
  // The pending offset only shifts the point handed to the perpendicular search. The arrow starts
  // at m itself and takes just the direction from a and b, so the constants c1 and c2 go unused.
  if (!edgePerpLineAt(makeDPt(mx + off.x, my + off.y), edge, &a, &b, &c, 1)) return 0;
  /* Arms 30 degrees either side of the perpendicular, 2 mm long, pointing back from m. */
  const double kCos30 = 0.866, kSin30 = 0.5, kArm = -10.0;
  double a1, b1, c1, a2, b2, c2;
  rotateLineEqAbout(a, b, c, m.x, m.y, kCos30, kSin30, &a1, &b1, &c1);
  rotateLineEqAbout(a, b, c, m.x, m.y, kCos30, -kSin30, &a2, &b2, &c2);
  *middle = m;
  // The negative length runs back against the line's direction. For a direction of (0, 1) the arm
  // ends lie 5 units to either side of m and 8.66 units behind it.
  ptAlongLineEq(m, a1, b1, kArm, &arm1->x, &arm1->y);
  ptAlongLineEq(m, a2, b2, kArm, &arm2->x, &arm2->y);
  return 1;
}

/* ================================ The document's other objects ================================ */

/* The grid is not built yet; the rulers' zero cross is. */
void drawGridAndOrigin(double originX, double originY, int) {
  drawRulerOriginCross(makeDPt(originX, originY));
}
// What moves is passed as the selected layer and what stays still as the unselected one.
void drawConstrLinesForPass(ConstrLineRec *first, int moving, int still) {
  drawConstrLines(first, moving, still);
}
void drawAnnotsForPass(AnnotRec *first, int moving, int still) {
  drawAnnotList(first, moving, still);
}
void drawImage(ImageObjRec *image) { drawImageObj(image); }
void drawExtraOverlay(void) { drawPlotAreaFrame(); }
void drawPatDoc(PatDoc **doc) {
  // The flag tells the highlighting that it runs inside a redraw. It goes back to 0, not to its
  // former value, so these calls must not be nested.
  gHiliteInRedraw = 1;
  drawSelectionHilites(doc);
  gHiliteInRedraw = 0;
}
// The polyline is drawn in exclusive-or, so calling this twice without a change takes it away
// again.
void drawToolExtraFeedback(void) { drawTracePolyline(); }
