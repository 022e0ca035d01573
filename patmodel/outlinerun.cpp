/*
 * outlinerun.cpp: mirroring and rotating runs of outlines (see outlinerun.h).
 */
#include "patmodel/outlinerun.h"

#include "geometry/edge.h"
#include "geometry/edgemirror.h"
#include "geometry/nodexform.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/gradedbound.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/patxform.h"
#include "patmodel/ringtrace.h"
#include "platform/toolbox/regions.h"
#include "services/ui/memfail.h"
#include "patmodel/objkinds.h"

// Mirrors or rotates part of an outline ring in place, taking along the inner points inside the
// area that part encloses. The mirrors and the rotation first record that area as a region, while
// the run still has its old shape, then move vertices and edges, and only then test the points
// against it; recording later would select by the new shape. Both mirrors share one worker and
// differ only in the flag bit that remembers which inner points went along. Recording works
// through the current document's zoom and a global trace flag, both put back before the region is
// returned.
RgnHandle outlineRunRegion(VertexRec *first, VertexRec *last, VertexRec *middle, PatRec **,
                           int mode) {
  RgnHandle rgn = NewRgn();
  // Leaving here needs no restoring, because the zoom and the trace flag have not been touched
  // yet.
  if (allocFailed(rgn)) return nullptr;
  if (mode == 2) first = first->prev;
  if (mode == 3) last = last->next;
  /* The region is in model units: recorded at zoom 1, from plain paths without marks. */
  DocStateRec *st = gCurPatDoc ? *(*gCurPatDoc)->state : nullptr;
  double zoom = st ? st->zoom : 1.0;
  if (st) st->zoom = 1.0;
  gRegionTrace = 1;
  OpenRgn();
  drawRunEdges(first, last);
  // The run is an open path, so a line from its end back to its start closes the shape before
  // recording stops.
  if (middle) drawLineVia(last, middle, first); else drawLineBetween(last, first);
  CloseRgn(rgn);
  gRegionTrace = 0;
  if (st) (*(*gCurPatDoc)->state)->zoom = zoom;
  return rgn;
}

// The point must still be at its position from before the move, since the region was recorded from
// the unmoved run.
static bool inRegion(const VertexRec *p, RgnHandle rgn) {
  Point pt;
  dPtToPt(p->pos, &pt);
  return PtInRgn(pt, rgn);
}

/* The work of both mirrors: the run, then the inner points, marked by bit in the flag word
   that word names. */
static int mirrorRunMarking(VertexRec *first, VertexRec *last, double a, double b, double d,
                            uint16_t VertexRec::*word, uint16_t bit) {
  // A run without two distinct ends counts as done, so the caller gets 1 and nothing moves.
  if (first == last || !first || !last) return 1;
  PatRec **pat = first->owner;
  RgnHandle rgn = nullptr;
  if ((*pat)->innerPoints) {
    rgn = outlineRunRegion(first, last, nullptr, pat, 1);
    if (!rgn) return 0;
  }
  // The test for last sits between the vertex and its outgoing edge, so the edge leaving the run
  // is not mirrored. For a run A, B, C the vertices A, B, C and the edges AB and BC change.
  for (VertexRec *v = first;; v = v->next) {
    mirrorNodeAboutLine(v, a, b, d);
    if (v == last) break;
    mirrorEdgeAboutLine(v->outEdge, a, b, d);
  }
  bool splitApplied = ((*pat)->attrs & kAttrSplitApplied) != 0;
  for (VertexRec *p = (*pat)->innerPoints; p; p = nextPatPoint(p, pat)) {
    // The first fold chooses points by area and marks them. With the split applied the marks
    // decide instead, because the area of the folded run need not hold the same points.
    if (!splitApplied && inRegion(p, rgn)) {
      mirrorNodeAboutLine(p, a, b, d);
      p->*word |= bit;
    } else if (splitApplied && (p->*word & bit)) {
      mirrorNodeAboutLine(p, a, b, d);
      p->*word &= (uint16_t)~bit;
    }
  }
  DisposeRgn(rgn);
  return 1;
}

int mirrorOutlineRun(VertexRec *first, VertexRec *last, double a, double b, double d) {
  return mirrorRunMarking(first, last, a, b, d, &VertexRec::flags, kVFlagSel1);
}

int mirrorOutlineSpan(VertexRec *first, VertexRec *last, double a, double b, double d) {
  return mirrorRunMarking(first, last, a, b, d, &VertexRec::flags2, kVFlag2FoldMirrored);
}

int rotateOutlineRun(VertexRec *first, VertexRec *last, VertexRec *excluded, DPoint centre,
                     double c, double s, int mode) {
  // Unlike the mirrors, a nil end is a failure here, while a run of one vertex is valid and turns
  // that vertex alone.
  if (!first || !last) return 0;
  PatRec **pat = first->owner;
  RgnHandle rgn = nullptr;
  if ((*pat)->innerPoints || (*pat)->copyLinks) {
    rgn = outlineRunRegion(first, last, excluded, pat, mode);
    if (!rgn) return 0;
  }
  // The old end positions are kept because the neighbouring splines are dragged by the difference
  // between new and old.
  DPoint firstAt = first->pos, lastAt = last->pos;
  for (VertexRec *v = first;; v = v->next) {
    rotateNode(v, centre, c, s);
    if (v == last) break;
    rotateEdge(v->outEdge, centre, c, s);
  }
  /* The splines just outside the run keep their far ends and follow the moved ones. */
  if (last->outEdge && last->outEdge->curveType == kCurveSpline)
    dragSplineEnd(last->outEdge, last->pos.x - lastAt.x, last->pos.y - lastAt.y, 1);
  if (first->inEdge && first->inEdge->curveType == kCurveSpline)
    dragSplineEnd(first->inEdge, first->pos.x - firstAt.x, first->pos.y - firstAt.y, 2);
  if (rgn) {
    for (VertexRec *p = (*pat)->innerPoints; p; p = nextPatPoint(p, pat))
      if (p != excluded && inRegion(p, rgn)) rotateNode(p, centre, c, s);
    DPoint off = (*pat)->pendingOffset;
    // A copy has its own pending offset, so region and centre are shifted into its coordinates.
    // With offsets of 10 for the pattern and 4 for the copy in x, the shift is 6 and a centre at x
    // 100 becomes 106.
    for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
      PatRec **copy = (PatRec **)l->object;
      DPoint shift = makeDPt(off.x - (*copy)->pendingOffset.x, off.y - (*copy)->pendingOffset.y);
      int32_t dh, dv;
      dPtToInts(shift, &dh, &dv);
      OffsetRgn(rgn, (short)dh, (short)dv);
      Rect bounds;
      if ((*copy)->region) {
        GetRegionBounds((*copy)->region, &bounds);
        if (RectInRgn(&bounds, rgn)) {
          rotatePat(copy, makeDPt(centre.x + shift.x, centre.y + shift.y), c, s);
          // Graded bounds were built from the copy's shape before the turn, so they are made
          // again.
          if ((*copy)->gradedBounds) {
            clearGradedBounds(copy);
            buildGradedBounds(copy);
          }
        }
      }
      // The shift is undone with the same integers, so the next copy starts from the region's
      // original place.
      OffsetRgn(rgn, (short)-dh, (short)-dv);
    }
  }
  DisposeRgn(rgn);
  return 1;
}
