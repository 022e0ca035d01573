/*
 * splitlinetool.cpp: the cutting tools and their command (see splitlinetool.h). The tracking
 * loop's parts are rubberband.h's, the point list's step back outlinetool.h's.
 */
#include "design/tools/splitlinetool.h"

#include "design/tools/constraints.h"
#include "design/tools/entryfields.h"
#include "design/tools/outlinetool.h"
#include "design/tools/rubberband.h"
#include "design/tools/selection.h"
#include "design/tools/snapping.h"
#include "design/tools/toolentries.h"
#include "geometry/edge.h"
#include "geometry/edgeproject.h"
#include "geometry/hittest.h"
#include "geometry/vertex.h"
#include "output/draw/cutlinedraw.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/patdraw.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/groups.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/split.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "shell/views/screenbounds.h"

namespace {

// Draws a cutting line across one pattern by tracking clicks and, depending on the command's mode,
// adds a seam or separates the piece. splitToolClick checks the pattern and issues a registered
// command; splitCmdWork does the work through splitLineTool, which finds the start again from the
// clicked point. The tracking loop feeds clicks to HandleCuttingClick, which appends points to a
// shared handle and returns the edge that ends the line. Stored points are in pattern coordinates,
// without the pending offset, while hit tests and drawing use shifted ones. Inserting vertices and
// splitting go through gSplitToolHooks.
constexpr double kSamePointSq = 1.0;  /* closer than one model unit */

// Default hook: it reports the command as not built and returns nil, so a cut that starts or ends
// on an edge away from a vertex is dropped.
VertexRec *noInsertVertex(DPoint p, EdgeRec *, long) {
  notBuiltCmd("insertVertexAtClick", (int32_t)p.x, (int32_t)p.y);
  return nullptr;
}
int noSplitPat(PatRec **, int graded) { return (int)notBuiltCmd("splitPatAlongSplit", graded); }

DocStateRec *curState(void) { return gCurPatDoc ? *(*gCurPatDoc)->state : nullptr; }

bool isLocked(PatRec **pat) { return ((*pat)->attrs & kAttrLocked) != 0; }

void storePoints(Handle points, long count) {
  if (DocStateRec *st = curState()) {
    st->pointList = points;
    st->pointCount = (int32_t)count;
  }
}

/* The vertex or edge a cutting tool starts from under p: with snapping off or on vertices an
   outline vertex (unless it belongs to a locked pattern and an edge lies near), else the edge
   near p. Nil for both when there is no outline there. */
void findSplitStart(DPoint p, VertexRec **vertex, EdgeRec **edge, long *seg) {
  *vertex = nullptr;
  *edge = nullptr;
  *seg = 0;
  const int32_t mode = curSnapMode();
  if (mode == kSnapOff || mode == 5) {
    VertexRec *v = findBoundVertexAtPt(p);
    if (v) {
      // A locked pattern's vertex gives way to an edge nearby, which may belong to another pattern
      // that can be cut. Without such an edge the locked vertex is returned, and findPatForSplit
      // refuses it.
      if (v->owner && isLocked(v->owner) && (*edge = findEdgeNearPt(p, seg)) != nullptr) return;
      *vertex = v;
      return;
    }
  }
  *edge = findEdgeNearPt(p, seg);
}

/* A band of kind 2 from the window position of the model point q, tied to the snap line there
   in the line snap modes. */
RubberBandRec *startBandAt(DPoint q) {
  Point anchor;
  double x, y;
  modelToViewPt(q, &anchor);
  modelToViewXY(q.x, q.y, &x, &y);
  RubberBandRec *band = initRubberBand(kBandLine2, anchor, x, y);
  const int32_t mode = curSnapMode();
  // The constraint is set from the view coordinates of modelToViewXY, not from model units;
  // HandleCuttingClick scales the line back.
  if (mode >= 0 && mode < 4) constrainToSnapEdge(makeDPt(x, y));
  return band;
}

/* The position parameter of the point q (pattern coordinates) along e. */
double paramOn(EdgeRec *e, DPoint q) {
  double x, y, t = 0;
  if (!projectPtOnEdge(q, e, &x, &y, &t)) t = 0;
  return t;
}

}  // namespace

SplitToolHooks gSplitToolHooks = {noInsertVertex, noSplitPat};

void resetSplitToolHooks(void) { gSplitToolHooks = SplitToolHooks{noInsertVertex, noSplitPat}; }

PatRec **findPatForSplit(DPoint p) {
  VertexRec *v;
  EdgeRec *e;
  long seg;
  findSplitStart(p, &v, &e, &seg);
  PatRec **pat = v ? v->owner : e ? e->owner : nullptr;
  if (!pat) {
    beepWithMessage(kBeepSplitNoEdge);
    return nullptr;
  }
  if (isLocked(pat)) {
    beepWithMessage(kBeepSplitLocked);
    return nullptr;
  }
  if ((*pat)->split) {
    if (patHasSplit(pat)) {
      beepWithMessage(kBeepSplitExists);
      return nullptr;
    }
    disposePatSplit((*pat)->split);  /* a hidden line counts as none */
    (*pat)->split = nullptr;
  }
  if ((*pat)->attrs & kAttrLinkedCopy) {
    beepWithMessage(kBeepSplitLinkedCopy);
    return nullptr;
  }
  if ((*pat)->attrs & kAttrOpen) {
    beepWithMessage(kBeepSplitOpen);
    return nullptr;
  }
  if (!((*pat)->seamMode & kSeamFollows)) {
    doMessage(kMsgSplitNotEligible);
    return nullptr;
  }
  return pat;
}

long splitToolClick(DPoint p, int32_t variant, int32_t code) {
  // This search serves the checks, their beeps and the selection: splitCmdWork does not read ref1
  // and lets splitLineTool find the pattern from pt1 again.
  PatRec **pat = findPatForSplit(p);
  if (!pat) return 0;
  selectPat(pat, 1);
  CmdArgsRec args = {};
  args.pt1 = p;
  args.mode = variant;
  args.ref1 = (intptr_t)pat;
  return gToolEntries.doRegisteredCmd(code, 0, args);
}

int32_t splitCmdWork(CmdArgsRec args) {
  PatRec **pat = splitLineTool(args.pt1);
  if (!pat) return 0;
  const int32_t mode = args.mode;
  // Mode 1 adds the seam, 2 adds it and splits, 3 splits and deletes the cut-off piece; another
  // value leaves just the drawn line.
  if (mode == 1 || mode == 2) addDefaultSplitSeam(pat);
  if (mode == 2 || mode == 3) {
    if (!gSplitToolHooks.splitPatAlongSplit(pat, (*pat)->gradedBounds != nullptr)) return 0;
    PatRec **piece = (*gCurPatDoc)->firstPat;  /* the cut-off piece comes first */
    // Comparing with pat keeps the original from being deleted when no new piece stands at the
    // head of the list.
    if (mode == 3 && piece && piece != pat) {
      invalPat(piece);
      deletePat(piece, 1);
      selectPat(pat, 1);
    } else if (mode == 2 && piece && piece != pat && (*pat)->groupNext) {
      addToGroupOf(piece, pat);
    }
  }
  gEraseOnUpdate = 1;
  return 1;
}

PatRec **splitLineTool(DPoint p) {
  DocStateRec *st = curState();
  if (!st) return nullptr;
  VertexRec *start;
  EdgeRec *edge;
  long seg;
  findSplitStart(p, &start, &edge, &seg);
  if (!start && !edge) {
    beepWithMessage(kBeepSplitNoEdge);
    return nullptr;
  }
  PatRec **pat = start ? start->owner : edge->owner;
  deselectPat(pat, 1);

  /* Starting on an edge: the graded outlines are kept aside while the vertex goes in, so that
     the insertion does not grade against outlines that no longer match the ring. */
  GradedBoundRec **heldGraded = nullptr;
  if (!start) {
    heldGraded = (*pat)->gradedBounds;
    (*pat)->gradedBounds = nullptr;
    start = gSplitToolHooks.insertVertexAtClick(p, edge, seg);
    // Nothing was inserted, so the outlines set aside still match the ring and go back.
    if (!start) {
      (*pat)->gradedBounds = heldGraded;
      return nullptr;
    }
    drawGradedOutlines(pat);
    drawCutLine(pat);
    deselectVertex(start, 1);
  }

  // The start is remembered by the edge that ends at it; HandleCuttingClick gets the vertex back
  // as startEdge->end.
  EdgeRec *startEdge = start->inEdge;
  Handle points = NewHandle((Size)sizeof(DPoint));
  fatalIfNil(points);
  if (!points) return nullptr;
  ((DPoint *)*points)[0] = start->pos;
  long count = 1;
  storePoints(points, count);
  commitEntryField();
  st = curState();
  st->entryMode = 100;

  const DPoint off = (*pat)->pendingOffset;
  TrackLoop loop;
  beginTrackLoop(&loop);
  RubberBandRec *band = startBandAt(makeDPt(start->pos.x + off.x, start->pos.y + off.y));
  Point a = band->anchor;
  band->draw(band, a, band->anchorX, band->anchorY, kBandStart);
  band->draw(band, a, band->anchorX, band->anchorY, kBandMove);
  loop.lastMoved = trackMousePt(&loop);

  EdgeRec *endEdge = nullptr;
  bool cancelled = false;
  // HandleCuttingClick starts the band of the next segment itself and does not return it, so the
  // loop goes on through gRubberBand instead of band.
  while (!endEdge && !cancelled) {
    Point where;
    switch (nextTrackEvent(&loop, &where)) {
      case kTrackClick:
        if (!trackClaims(&loop))
          endEdge = HandleCuttingClick(where, &gRubberBand, &count, points, startEdge, off.x, off.y);
        else
          trackSnapModeCheck(&loop, &gRubberBand, 1);
        break;
      case kTrackKey: {
        if (((loop.event.message & keyCodeMask) >> 8) == kEscapeKeyCode) {
          cancelled = true;
          break;
        }
        // A key can place a point at the mouse position or, with kToolKeyCancel, take the last
        // point back; Escape above gives up the whole line.
        const int r = toolKey(&loop);
        if (r > 0)
          endEdge = HandleCuttingClick(trackMousePt(&loop), &gRubberBand, &count, points, startEdge,
                                       off.x, off.y);
        else if (r == kToolKeyCancel)
          removeLastToolPoint(trackMousePt(&loop), &gRubberBand, &count, points, off.x, off.y);
        if (!endEdge) trackSnapModeCheck(&loop, &gRubberBand, 0);
        break;
      }
      case kTrackEnd:
        cancelled = true;  /* no more input can come: the line is abandoned */
        break;
      case kTrackIdle:
        trackIdleStep(&loop, &gRubberBand, where);
        break;
      default:
        break;
    }
  }

  if (!cancelled) {
    (*pat)->status |= kStatusSeamStale;
    const DPoint *pts = (const DPoint *)*points;
    const double startParam = paramOn(startEdge, pts[0]);
    // When the line ends at a locked pattern's vertex lying over this outline, the last point can
    // fall inside endEdge, so its parameter is measured and not assumed to be the edge's end.
    const double endParam = paramOn(endEdge, pts[count - 1]);
    newPatSplit(count, points, startEdge, endEdge, startParam, endParam);
    markSplitEnds(pat);
  }
  // The document state refers to this same handle, so its pointer and count are cleared along with
  // it.
  DisposeHandle(points);
  st = curState();
  st->pointList = nullptr;
  st->pointCount = 0;
  if (cancelled) eraseRubberBand(&gRubberBand);

  // The outlines held aside were built for the ring without the new vertex, so they are discarded
  // and built anew. This also runs after a cancel, since the inserted start vertex stays.
  if (heldGraded) {
    disposeGradedBoundList(heldGraded);
    buildGradedBounds(pat);
    rebuildCopyGradedBounds(pat);
  }
  selectPat(pat, 1);
  deselectAttachmentsOfSel();
  if (gBufferedDrawing) {
    invalPat(pat);
  } else {
    drawPat(pat);
    drawCutLine(pat);
  }
  if (cancelled) {
    invalPat(pat);
    gEraseOnUpdate = 1;
    return nullptr;
  }
  return pat;
}

// Returns the edge that ends the line, or nil both for a refused click and for an accepted inner
// point; the two differ in count, which grows when a point is taken. Refusals return before the
// point list is touched.
EdgeRec *HandleCuttingClick(Point p, RubberBandRec *band, long *count, Handle points,
                            EdgeRec *startEdge, double dx, double dy) {
  PatRec **pat = startEdge->owner;
  Point cp;
  double x, y;
  DPoint m;
  constrainFromAnchor(band, p, &cp, &x, &y, &m);
  const int32_t mode = curSnapMode();
  if (!snapPointToPattern(mode, &cp, &m)) return nullptr;

  DPoint P = m;         /* model coordinates until inPat */
  bool inPat = false;
  long seg = 0;
  EdgeRec *E = findEdgeNearPt(P, &seg);
  VertexRec *V = nullptr;
  if (mode == kSnapOff || mode == 5) V = findBoundVertexAtPt(P);
  if (V) {
    PatRec **owner = V->owner;
    const DPoint voff = owner ? (*owner)->pendingOffset : makeDPt(0, 0);
    // An unlocked vertex must belong to this pattern, and the line then ends on it. A vertex that
    // is locked or has no owner just lends its position: the line ends there if an edge of this
    // pattern is near, otherwise it is an inner point.
    if (owner && !isLocked(owner)) {
      if (owner != pat) {
        beepWithMessage(kBeepSplitOutside);
        return nullptr;
      }
      E = V->inEdge;
      P = V->pos;
      inPat = true;
    } else {
      if (E && E->owner != pat) E = nullptr;
      P = makeDPt(V->pos.x + voff.x, V->pos.y + voff.y);
    }
    if (mode != 5) {
      const DPoint shown = inPat ? makeDPt(P.x + dx, P.y + dy) : P;
      Point at;
      double sx, sy;
      modelToViewPt(shown, &at);
      modelToViewXY(shown.x, shown.y, &sx, &sy);
      band->draw(band, at, sx, sy, kBandMove);
      cp = at;
    }
    if (!inPat && E) {
      P = makeDPt(P.x - dx, P.y - dy);
      inPat = true;
    }
  }

  VertexRec *startV = startEdge->end;
  // The first segment may not end on the edge into the start. On the edge out of it a straight one
  // is refused, since the segment would lie on the outline itself, whereas a chord across a curve
  // encloses an area.
  if (*count == 1 && E &&
      (E == startEdge || (E == startV->outEdge && E->curveType == kCurveLine))) {
    beepWithMessage(kBeepSplitOwnEdge);
    return nullptr;
  }
  if (!E || E->owner != pat) {
    const DPoint shown = inPat ? makeDPt(P.x + dx, P.y + dy) : P;
    if (!hitTestPat(shown.x, shown.y, pat)) {
      beepWithMessage(kBeepSplitOutside);
      return nullptr;
    }
    E = nullptr;
  }

  const DPoint Ppat = inPat ? P : makeDPt(P.x - dx, P.y - dy);
  if (*count == 1 && E && E->curveType == kCurveLine &&
      (isNearDPt(Ppat, startV->pos, kSamePointSq) || isNearDPt(Ppat, startV->prev->pos, kSamePointSq) ||
       isNearDPt(Ppat, startV->next->pos, kSamePointSq)))
    return nullptr;
  // A repeat of the last point, as a double click gives, is dropped silently, so that no segment
  // has zero length.
  if (isNearDPt(Ppat, ((const DPoint *)*points)[*count - 1], kSamePointSq)) return nullptr;

  if (E && !V) {
    P = Ppat;
    inPat = true;
    // Away from a vertex the point is first put on the edge: by projection with snapping off, or
    // where the constraint line crosses it in modes 0 to 3. In other modes it stays as snapped.
    if (mode == kSnapOff) {
      double px, py, t;
      if (projectPtOnEdgePoly(P, E, seg, &px, &py, &t)) P = makeDPt(px, py);
    } else if (mode >= 0 && mode < 4) {
      double a, b, c;
      if (getSnapLineConstraint(&a, &b, &c)) {
        const double zoom = curState()->zoom;
        double ix, iy;
        // Scaling c alone converts the line from zoomed to model coordinates: at zoom 2, x - 100 =
        // 0 becomes x - 50 = 0. The crossing is in model coordinates too, hence the offset taken
        // off.
        if (intsctLineWithEdge(E, seg, a, b, c / zoom, &ix, &iy)) P = makeDPt(ix - dx, iy - dy);
      } else {
        internalMessageC("HandleCuttingClick: no constrain line");
      }
    }
    VertexRec *nv = gSplitToolHooks.insertVertexAtClick(makeDPt(P.x + dx, P.y + dy), E, seg);
    if (!nv) return nullptr;
    deselectVertex(nv, 1);
    // E becomes the edge that ends at the new vertex, the same form as for an existing unlocked
    // vertex.
    E = nv->inEdge;
    P = nv->pos;
  }
  if (!inPat && !E) P = makeDPt(P.x - dx, P.y - dy);
  else if (!inPat) P = Ppat;

  *count += 1;
  SetHandleSize(points, (Size)(*count * (long)sizeof(DPoint)));
  if (OSErr err = MemError()) fatalErrorAlert(err);
  ((DPoint *)*points)[*count - 1] = P;
  storePoints(points, *count);

  const DPoint shown = makeDPt(P.x + dx, P.y + dy);
  Point at;
  modelToViewPt(shown, &at);
  modelToViewXY(shown.x, shown.y, &x, &y);
  band->draw(band, at, x, y, kBandFinish);  /* the segment stays drawn */
  if (E) return E;
  // An inner point anchors the next segment; a click that ended the line has returned above and
  // starts no new band.
  RubberBandRec *next = startBandAt(shown);
  next->draw(next, next->anchor, next->anchorX, next->anchorY, kBandStart);
  next->draw(next, cp, x, y, kBandMove);
  return nullptr;
}
