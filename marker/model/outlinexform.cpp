/*
 * outlinexform.cpp: outline records turned, mirrored and moved, with their inner polygons and
 * annotations (see outlinexform.h). The fold is in outlinefold.cpp.
 */
#include "marker/model/outlinexform.h"

#include <math.h>

#include <initializer_list>

#include "geometry/dpoint.h"
#include "marker/model/annotxform.h"
#include "marker/model/matchlink.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/pointxform.h"
#include "marker/model/polyxform.h"
#include "marker/model/xformcontext.h"
#include "patmodel/annot.h"
#include "patmodel/patlinks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

// Makes turned and mirrored copies of an outline record and moves a record in place. The copying
// builders first set a shared transform (setRotateTransform or setFlipAxis), which the polygon,
// point and annotation operations then use, so that call must come before them. Parts gather in
// local variables until newPieceOutline joins them into a record; any failure jumps to one exit
// that releases what exists so far. The link helpers set no transform themselves and rely on the
// one their caller set.
constexpr double kTurnTol = 0.0001;

/* The label rectangle's centre lies this far from its spot. */
constexpr double kLabelHalfW = 5.0, kLabelHalfH = -2.5;

void releaseChains(AttachLinkRec **inner, AttachLinkRec **annots) {
  // The seven nil arguments stand for the other parts of a record, so only the two chains are
  // released here.
  releaseOutlineParts(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, *inner,
                      *annots);
  *inner = *annots = nullptr;
}

/* Turned or mirrored copies of every inner polygon and annotation, pushed. */
template <class PolyOp, class AnnotOp>
int mapLinks(const PieceOutlineRec &r, PolyOp polyOp, AnnotOp annotOp, AttachLinkRec **inner,
             AttachLinkRec **annots) {
  *inner = *annots = nullptr;
  for (const AttachLinkRec *l = r.innerLinks; l; l = l->next) {
    // Bit 0x02 of the link flags reaches the operation as its open argument; the link flags
    // themselves are copied unchanged to the new link.
    PiecePolyRec *p = polyOp((const PiecePolyRec *)l->object, (l->linkFlags & 0x02) != 0);
    if (!p || !pushOutlineLink(inner, p, l->linkFlags, l->linkFlags2)) {
      // A copy that could not be pushed belongs to no chain yet, so it has to be freed apart from
      // them.
      freePiecePoly(p);
      releaseChains(inner, annots);
      return 0;
    }
  }
  for (const AttachLinkRec *l = r.annotLinks; l; l = l->next) {
    AnnotRec *a = annotOp((const AnnotRec *)l->object);
    if (!a || !pushOutlineLink(annots, a, l->linkFlags, l->linkFlags2)) {
      disposeAnnot(a);
      // A failing annotation also discards the finished inner polygons, so the caller gets both
      // chains or neither.
      releaseChains(inner, annots);
      return 0;
    }
  }
  return 1;
}

// These wrappers give the V and H operations the signatures mapLinks calls, with the axis fixed in
// each.
PiecePolyRec *flipLinkPolyV(const PiecePolyRec *p, bool open) { return flipPolyV(p, open); }
PiecePolyRec *flipLinkPolyH(const PiecePolyRec *p, bool open) { return flipPolyH(p, open); }
AnnotRec *flipAnnotV(const AnnotRec *a) { return flippedAnnotCopy(a, 1); }
AnnotRec *flipAnnotH(const AnnotRec *a) { return flippedAnnotCopy(a, 0); }

/* Concavity and bump information of a new polygon; false when they cannot be made. */
bool finishPoly(PiecePolyRec *p, Handle *bump) {
  *bump = nullptr;
  // A piece without a sew polygon passes with nil bump information, so callers need not test for
  // it.
  if (!p) return true;
  updateIsConcave(p);
  // Failure shows as a missing isconcave. The polygon is not freed here; it stays with the caller,
  // whose exit releases it.
  if (!p->isconcave) return false;
  *bump = makeVertexBumpInfo(p);
  return *bump != nullptr;
}

}  // namespace

// A half turn takes precedence over shrunk for polygons and annotations alike. 0 also comes back
// when the record holds no data.
int rotateOutlineLinks(PieceOutlineRec **rec, int halfTurn, int shrunk,
                       AttachLinkRec **innerLinks, AttachLinkRec **annotLinks) {
  *innerLinks = *annotLinks = nullptr;
  if (!outlineHoldsData(rec)) return 0;
  // This copy is shallow: its pointers still lead to the source's own parts, which are read and
  // never changed here.
  const PieceOutlineRec r = **rec;
  PiecePolyRec *(*op)(const PiecePolyRec *) =
      halfTurn ? halfTurnPoly : shrunk ? rotatePolyShrunk : rotatePoly;
  // The open flag is dropped because the turning operations take the polygon alone.
  return mapLinks(r, [op](const PiecePolyRec *p, bool) { return op(p); },
                  shrunk && !halfTurn ? rotatedAnnotCopyShrunk : rotatedAnnotCopy, innerLinks,
                  annotLinks);
}

// Any axis other than 1 mirrors y here; mirrorPieceOutline refuses values besides 0 and 1 before
// it calls this.
int mirrorOutlineLinks(PieceOutlineRec **rec, int axis, AttachLinkRec **innerLinks,
                       AttachLinkRec **annotLinks) {
  *innerLinks = *annotLinks = nullptr;
  if (!outlineHoldsData(rec)) return 0;
  const PieceOutlineRec r = **rec;
  return axis == 1 ? mapLinks(r, flipLinkPolyV, flipAnnotV, innerLinks, annotLinks)
                   : mapLinks(r, flipLinkPolyH, flipAnnotH, innerLinks, annotLinks);
}

// Changes the linked objects themselves and allocates nothing, so unlike the copying helpers it
// has no failure to report.
void translateOutlineLinks(PieceOutlineRec **rec, double dx, double dy) {
  if (!outlineHoldsData(rec)) return;
  for (AttachLinkRec *l = (*rec)->innerLinks; l; l = l->next)
    translatePoly((PiecePolyRec *)l->object, dx, dy);
  for (AttachLinkRec *l = (*rec)->annotLinks; l; l = l->next)
    offsetAnnot((AnnotRec *)l->object, makeDPt(dx, dy));
}

PieceOutlineRec **rotatePieceOutline(PieceOutlineRec **rec, double cosA, double sinA) {
  if (!outlineHoldsData(rec) || !(*rec)->main) return nullptr;
  const PieceOutlineRec r = **rec;
  const DPoint c = makeDPt((r.box[0] + r.box[2]) / 2.0, (r.box[1] + r.box[3]) / 2.0);
  // Within the tolerance the turn is treated as exactly 180 degrees, which selects the half-turn
  // operations and keeps the box unchanged.
  const bool halfTurn = fabs(cosA + 1.0) < kTurnTol && fabs(sinA) < kTurnTol;
  double angle = M_PI;
  if (!halfTurn) {
    angle = atan2(sinA, cosA);
    // atan2 gives -pi to pi; negative angles are brought into 0 to 2 pi, so cos 0 with sin -1
    // becomes 3 pi / 2 instead of -pi / 2.
    if (angle < 0) angle += 2.0 * M_PI;
  }
  // Scaling along the axes commutes with a half turn, so the shrunk frame would make no difference
  // there.
  const bool shrunk = !halfTurn && outlineShrinkageOn();
  // Has to precede the polygon, point and link operations below, which work from this centre and
  // angle.
  setRotateTransform(c.x, c.y, angle, cosA, sinA);
  PiecePolyRec *(*polyOp)(const PiecePolyRec *) =
      halfTurn ? halfTurnPoly : shrunk ? rotatePolyShrunk : rotatePoly;
  Handle (*innerOp)(int32_t, Handle) =
      halfTurn ? halfTurnInnerPts : shrunk ? rotateInnerPtsShrunk : rotateInnerPts;
  MatchLinkRec *(*matchOp)(int32_t, const MatchLinkRec *) =
      halfTurn ? halfTurnMatchLinks : shrunk ? rotateMatchLinksShrunk : rotateMatchLinks;

  // Every part starts as nil before the first goto: the exit passes them all on for release, and
  // C++ forbids jumping past an initialisation.
  PiecePolyRec *main = nullptr, *sew = nullptr;
  Handle inner = nullptr, bump = nullptr, sewBump = nullptr;
  MatchLinkRec *matches = nullptr;
  RgnHandle region = nullptr;
  AttachLinkRec *innerLinks = nullptr, *annotLinks = nullptr;
  double box[4] = {r.box[0], r.box[1], r.box[2], r.box[3]};
  // The label takes part by its centre, so that the upright rectangle is carried round with the
  // piece and not swung about its corner.
  DPoint pts[5] = {makeDPt(r.labelSpot.x + kLabelHalfW, r.labelSpot.y + kLabelHalfH), r.origin,
                   r.grain[0], r.grain[1], r.grain[2]};
  PieceOutlineRec **out = nullptr;

  if (!(main = polyOp(r.main))) goto failed;
  // Optional parts fail only when the source has them and the copy cannot be made.
  if (r.sew && !(sew = polyOp(r.sew))) goto failed;
  if (r.innerPoints && !(inner = innerOp(r.innerCount, r.innerPoints))) goto failed;
  if (r.matchCount > 0 && r.matches && !(matches = matchOp(r.matchCount, r.matches))) goto failed;
  if (!finishPoly(main, &bump) || !finishPoly(sew, &sewBump)) goto failed;
  // A half turn maps the box onto itself; any other angle changes the extents, so they are
  // measured from the turned main polygon.
  if (!halfTurn) polyBounds(main, &box[0], &box[1], &box[2], &box[3]);
  if (!(region = polyToRegion(main))) goto failed;
  for (DPoint &p : pts) p = shrunk ? xformRotateShrunkPt(p) : xformRotatePt(p);
  // Goes back from the centre to the corner. In a half turn about (50, 50) the spot (20, 30) has
  // its centre at (25, 27.5), which lands on (75, 72.5) and gives the spot (70, 75).
  pts[0] = makeDPt(pts[0].x - kLabelHalfW, pts[0].y - kLabelHalfH);
  if (!rotateOutlineLinks(rec, halfTurn, shrunk, &innerLinks, &annotLinks)) goto failed;
  // Counts are passed as 0 when their array is nil, so the two always agree. Of the source's flags
  // only the cut-line and own-grain bits are handed on.
  out = newPieceOutline(box, main, sew, inner ? r.innerCount : 0, inner, region, pts[0], pts[1],
                        pts[2], pts[3], pts[4], bump, sewBump, innerLinks, annotLinks,
                        matches ? r.matchCount : 0, matches, (r.flags & kOutlineCutLineLinks) != 0,
                        (r.flags & kOutlineOwnGrain) != 0);
  if (out) return out;
// Also reached by falling through when newPieceOutline gives nil; the parts are then still held
// here and must be released.
failed:
  releaseOutlineParts(main, sew, inner, bump, sewBump, matches, region, innerLinks, annotLinks);
  return nullptr;
}

PieceOutlineRec **mirrorPieceOutline(PieceOutlineRec **rec, int axis) {
  if (!outlineHoldsData(rec) || !(*rec)->main || (axis != 0 && axis != 1)) return nullptr;
  const PieceOutlineRec r = **rec;
  const bool vertical = axis == 1;
  // Minimum plus maximum, so that a - v mirrors about the middle: with a box from 10 to 50, a is
  // 60 and 10 maps to 50. The box itself therefore stays the same.
  const double a = vertical ? r.box[0] + r.box[2] : r.box[1] + r.box[3];
  // The flips of polygons, inner points, matches and links below all use this value, so it must be
  // set before them.
  setFlipAxis(a);
  PiecePolyRec *main = nullptr, *sew = nullptr;
  Handle inner = nullptr, bump = nullptr, sewBump = nullptr;
  MatchLinkRec *matches = nullptr;
  RgnHandle region = nullptr;
  AttachLinkRec *innerLinks = nullptr, *annotLinks = nullptr;
  DPoint label = r.labelSpot, origin = r.origin, grain[3] = {r.grain[0], r.grain[1], r.grain[2]};
  PieceOutlineRec **out = nullptr;

  if (!(main = vertical ? flipPolyV(r.main, 0) : flipPolyH(r.main, 0))) goto failed;
  if (r.sew && !(sew = vertical ? flipPolyV(r.sew, 0) : flipPolyH(r.sew, 0))) goto failed;
  if (r.innerPoints &&
      !(inner = vertical ? flipInnerPtsV(r.innerCount, r.innerPoints)
                         : flipInnerPtsH(r.innerCount, r.innerPoints)))
    goto failed;
  if (r.matchCount > 0 && r.matches &&
      !(matches = vertical ? flipMatchLinksV(r.matchCount, r.matches)
                           : flipMatchLinksH(r.matchCount, r.matches)))
    goto failed;
  if (!finishPoly(main, &bump) || !finishPoly(sew, &sewBump)) goto failed;
  if (!(region = polyToRegion(main))) goto failed;
  /* The label spot is the corner of a 10 by 5 label: the mirror keeps the rectangle, not the
     corner. */
  if (vertical) {
    // With a = 60 and x = 20 the rectangle 20 to 30 becomes 30 to 40, and its left edge is 60 - 20
    // - 10 = 30.
    label.x = a - label.x - 2.0 * kLabelHalfW;
    origin.x = a - origin.x;
    for (DPoint &g : grain) g.x = a - g.x;
  } else {
    // kLabelHalfH is negative, so this adds 5: with a = 100 and y = 30 the rectangle 25 to 30
    // becomes 70 to 75 and the spot is 75.
    label.y = a - label.y - 2.0 * kLabelHalfH;
    origin.y = a - origin.y;
    for (DPoint &g : grain) g.y = a - g.y;
  }
  if (!mirrorOutlineLinks(rec, axis, &innerLinks, &annotLinks)) goto failed;
  out = newPieceOutline(r.box, main, sew, inner ? r.innerCount : 0, inner, region, label, origin,
                        grain[0], grain[1], grain[2], bump, sewBump, innerLinks, annotLinks,
                        matches ? r.matchCount : 0, matches, (r.flags & kOutlineCutLineLinks) != 0,
                        (r.flags & kOutlineOwnGrain) != 0);
  if (out) return out;
failed:
  releaseOutlineParts(main, sew, inner, bump, sewBump, matches, region, innerLinks, annotLinks);
  return nullptr;
}

void translatePieceOutline(PieceOutlineRec **rec, double dx, double dy) {
  if (!outlineHoldsData(rec)) return;
  // Unlike the builders above, this works through a pointer to the record itself, so the changes
  // stay in it.
  PieceOutlineRec *r = *rec;
  translatePoly(r->main, dx, dy);
  translatePoly(r->sew, dx, dy);
  translateInnerPts(r->innerCount, r->innerPoints, dx, dy);
  r->box[0] += dx;
  r->box[2] += dx;
  r->box[1] += dy;
  r->box[3] += dy;
  // OffsetRgn takes whole short offsets, so the move is converted to integers and limited to that
  // range; polygons and points keep the fraction.
  if (r->region) {
    int32_t h, v;
    dPtToInts(makeDPt(dx, dy), &h, &v);
    OffsetRgn(r->region, saturateToShort((double)h), saturateToShort((double)v));
  }
  for (DPoint *p : {&r->labelSpot, &r->origin, &r->grain[0], &r->grain[1], &r->grain[2]}) {
    p->x += dx;
    p->y += dy;
  }
  // The test for nil matches sits in the loop condition because the count alone does not prove
  // that the array exists.
  for (int32_t i = 0; r->matches && i < r->matchCount; i++) {
    r->matches[i].point.x += dx;
    r->matches[i].point.y += dy;
  }
  /* The window polygons were made from the old position. */
  r->flags |= kOutlineDrawStale;
  // Inner polygons and annotations hang on separate chains and have to follow by the same offset
  // to stay in place on the piece.
  translateOutlineLinks(rec, dx, dy);
}
