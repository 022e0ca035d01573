/*
 * pieceoutline.cpp: the piece outline record's release (see pieceoutline.h).
 */
#include "marker/model/pieceoutline.h"

#include <cmath>
#include <cstring>

#include "marker/model/matchlink.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/piecepoly.h"
#include "marker/model/plotnotches.h"
#include "marker/model/rayprobe.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "services/ui/alerts.h"
#include "patmodel/annot.h"
#include "patmodel/patlinks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

// The chain does not say what its objects are, so annots must match the way it was built: the
// pointer is simply cast, to an annotation when true and to a piece polygon when false.
void freeLinks(AttachLinkRec *l, bool annots) {
  while (l) {
    // Read before the block is disposed, since the link is gone afterwards.
    AttachLinkRec *next = l->next;
    if (annots) disposeAnnot((AnnotRec *)l->object);
    else freePiecePoly((PiecePolyRec *)l->object);
    DisposePtr((Ptr)l);
    l = next;
  }
}

}  // namespace

// Takes loose parts and not a record, so that copyPieceOutline can hand over a half-finished set.
// The drawing polygons and the cutter's polygon are not among the parts; freeOutlineData releases
// those itself.
void releaseOutlineParts(PiecePolyRec *main, PiecePolyRec *sew, Handle innerPoints,
                         Handle bumpInfo, Handle sewBumpInfo, MatchLinkRec *matches,
                         RgnHandle region, AttachLinkRec *innerLinks, AttachLinkRec *annotLinks) {
  freePiecePoly(main);
  freePiecePoly(sew);
  DisposeHandle(innerPoints);
  DisposeHandle(bumpInfo);
  DisposeHandle(sewBumpInfo);
  DisposePtr((Ptr)matches);
  DisposeRgn(region);
  freeLinks(innerLinks, false);
  freeLinks(annotLinks, true);
}

// Clearing leaves the pointers nil and the counts 0. Such a record already counts as holding data,
// because outlineHoldsData looks at the block size and not at the contents.
PieceOutlineRec **newEmptyPieceOutline(void) {
  PieceOutlineRec **rec = (PieceOutlineRec **)NewHandleClear((Size)sizeof(PieceOutlineRec));
  if (allocFailed(rec)) return nullptr;
  (*rec)->index = -1;
  return rec;
}

int makeOutlineRegion(PieceOutlineRec **rec) {
  if (!outlineHoldsData(rec) || !(*rec)->main) return 0;
  // The new region is made before the old one is disposed, so a failure leaves the record with the
  // region it had. rec is dereferenced again afterwards because the allocation may move its block.
  RgnHandle region = polyToRegion((*rec)->main);
  if (allocFailed(region)) return 0;
  if ((*rec)->region) DisposeRgn((*rec)->region);
  (*rec)->region = region;
  return 1;
}

// Nil and a handle shrunk by freeOutlineData both answer false. True does not promise a main
// polygon, which is why makeOutlineRegion and isPointInOutline test main as well.
bool outlineHoldsData(PieceOutlineRec **rec) {
  return rec && GetHandleSize((Handle)rec) >= (Size)sizeof(PieceOutlineRec);
}

int freeOutlineData(PieceOutlineRec **rec) {
  if (!outlineHoldsData(rec)) return 0;
  /* A plot's notch shapes go with their polygons, also when an outline is rebuilt during it. */
  freeOutlineNotchShapes(rec);
  // A plain pointer into the record's block, good until the block is resized; the resize therefore
  // comes after the last use of r.
  PieceOutlineRec *r = *rec;
  KillPoly(r->mainDraw);
  KillPoly(r->sewDraw);
  freePiecePoly(r->cutPoly);
  releaseOutlineParts(r->main, r->sew, r->innerPoints, r->bumpInfo, r->sewBumpInfo, r->matches,
                      r->region, r->innerLinks, r->annotLinks);
  // With size 0 the record no longer holds data, so a second call stops at the first test and
  // frees nothing twice.
  SetHandleSize((Handle)rec, 0);
  return 1;
}

int outlineMeasures(PieceOutlineRec **rec, double *area, double *perimeter, double *third) {
  *area = *perimeter = *third = 0;
  if (!outlineHoldsData(rec)) return 0;
  /* The sew polygon is the piece itself; the buffered one only spaces it. */
  const PiecePolyRec *poly = (*rec)->sew ? (*rec)->sew : (*rec)->main;
  const DPoint *p = poly ? polyPoints(poly) : nullptr;
  if (!p) return 0;
  /* Five marker units to the centimetre: lengths /5, areas /25. The trapezoid sum is taken
     relative to point 0's height to keep large coordinates from swamping the small terms. */
  const double y0 = p[0].y;
  // The sum runs over the edges between points 0 and count, so the last edge is included when the
  // last point repeats the first. A counter-clockwise square of 10 units from (0,0) gives a = 200
  // and len = 40: 0.5 * 200 / 25 = 4 square centimetres and 40 / 5 = 8 centimetres.
  double a = 0, len = 0;
  for (int32_t i = 1; i <= poly->count; i++) {
    a += (p[i - 1].x - p[i].x) * ((p[i - 1].y - y0) + (p[i].y - y0));
    len += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  }
  *area = 0.5 * a / 25.0;
  *perimeter = len / 5.0;
  return 1;
}

namespace {

/* Deep copies of the chain in its order, keeping both flag bytes; nil when memory is short
   (the copies made so far released) or the chain is empty. */
bool copyOutlineLinks(const AttachLinkRec *src, bool annots, AttachLinkRec **out) {
  *out = nullptr;
  // tail is the address of the pointer the next copy goes into: first *out, then the next field of
  // the last link. This keeps the source order without a special case for the first link.
  AttachLinkRec **tail = out;
  for (const AttachLinkRec *l = src; l; l = l->next) {
    void *obj = nullptr;
    if (annots) {
      AnnotRec *a = newAnnot();
      // An annotation is made in two steps. When its data cannot be copied the empty one is
      // disposed and obj stays nil, which joins the failure path below.
      if (a && !copyAnnotData((const AnnotRec *)l->object, a)) {
        disposeAnnot(a);
        a = nullptr;
      }
      obj = a;
    } else {
      obj = copyPiecePoly((const PiecePolyRec *)l->object);
    }
    // Without an object no link is requested and n stays nil, so one test covers both failures.
    // The cleared block also gives each link a nil next, so a partly built chain can be walked by
    // freeLinks.
    AttachLinkRec *n = obj ? (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec)) : nullptr;
    if (allocFailed(n)) {
      // This object is not in the chain yet, so freeLinks would miss it.
      if (annots) disposeAnnot((AnnotRec *)obj);
      else freePiecePoly((PiecePolyRec *)obj);
      freeLinks(*out, annots);
      *out = nullptr;
      return false;
    }
    n->object = obj;
    n->linkFlags = l->linkFlags;
    n->linkFlags2 = l->linkFlags2;
    *tail = n;
    tail = &n->next;
  }
  return true;
}

}  // namespace

// Gathers the parts in locals that start as nil, so that a failure at any step can release exactly
// what was made so far. The record is assembled by newPieceOutline at the end.
PieceOutlineRec **copyPieceOutline(PieceOutlineRec **rec) {
  if (!outlineHoldsData(rec)) return nullptr;
  /* A copy of the fields: the allocations below may move the record's block. */
  const PieceOutlineRec src = **rec;
  const PieceOutlineRec *r = &src;
  PiecePolyRec *main = nullptr, *sew = nullptr;
  Handle inner = nullptr, bump = nullptr, sewBump = nullptr;
  MatchLinkRec *matches = nullptr;
  RgnHandle region = nullptr;
  AttachLinkRec *innerLinks = nullptr, *annotLinks = nullptr;
  PieceOutlineRec **out = nullptr;
  // main is required: copyPiecePoly answers nil for nil, so a record without a main polygon cannot
  // be copied. The sew polygon is optional and its presence is tested first.
  if (!(main = copyPiecePoly(r->main))) goto failed;
  if (r->sew && !(sew = copyPiecePoly(r->sew))) goto failed;
  if (r->innerPoints) {
    inner = NewHandle(GetHandleSize(r->innerPoints));
    if (allocFailed(inner)) {
      internalMessageC("copy patpoly - inter pts mem error");
      goto failed;
    }
    memcpy(*inner, *r->innerPoints, (size_t)GetHandleSize(r->innerPoints));
  }
  if (r->matchCount > 0 && r->matches) {
    matches = (MatchLinkRec *)NewPtr((Size)(r->matchCount * sizeof(MatchLinkRec)));
    if (allocFailed(matches)) goto failed;
    for (int32_t i = 0; i < r->matchCount; i++) copyMatchLink(&r->matches[i], &matches[i]);
  }
  // The bump information is worked out from the copied polygon, which must have its isconcave
  // block; copyPiecePoly brings that along from the source.
  if (!(bump = makeVertexBumpInfo(main))) goto failed;
  if (sew && !(sewBump = makeVertexBumpInfo(sew))) goto failed;
  if (r->region) {
    region = NewRgn();
    if (allocFailed(region)) goto failed;
    CopyRgn(r->region, region);
  }
  if (!copyOutlineLinks(r->innerLinks, false, &innerLinks)) goto failed;
  if (!copyOutlineLinks(r->annotLinks, true, &annotLinks)) goto failed;
  // Each count is passed together with its block, so a count without a block becomes 0. Of the
  // flags just the cut line and own grain bits are handed on; the label bits are not.
  out = newPieceOutline(r->box, main, sew, inner ? r->innerCount : 0, inner, region,
                        r->labelSpot, r->origin, r->grain[0], r->grain[1], r->grain[2], bump,
                        sewBump, innerLinks, annotLinks, matches ? r->matchCount : 0, matches,
                        (r->flags & kOutlineCutLineLinks) != 0,
                        (r->flags & kOutlineOwnGrain) != 0);
  // On nil the parts are still released below, so this relies on newPieceOutline leaving them to
  // the caller when it fails.
  if (out) return out;
failed:
  releaseOutlineParts(main, sew, inner, bump, sewBump, matches, region, innerLinks, annotLinks);
  return nullptr;
}

namespace {

// MoveTo and LineTo are recorded into the polygon between OpenPoly and ClosePoly, so nothing may
// return between the two. A count of 4 gives one MoveTo and four LineTo.
PolyHandle viewPolyOf(const PiecePolyRec *poly) {
  if (!poly || !poly->points) return nullptr;
  PolyHandle h = OpenPoly();
  if (allocFailed(h)) return nullptr;
  for (int32_t i = 0; i <= poly->count; i++) {
    Point v;
    modelToViewPt(polyPoints(poly)[i], &v);
    if (i == 0) MoveTo(v.h, v.v);
    else LineTo(v.h, v.v);
  }
  ClosePoly();
  return h;
}

}  // namespace

PolyHandle getOutlineDrawPoly(PieceOutlineRec **rec) {
  if (!outlineHoldsData(rec)) return nullptr;
  if (!((*rec)->flags & kOutlineDrawStale)) return (*rec)->mainDraw;
  // Both old polygons are killed and their fields set to nil before new ones are made, so the
  // record does not hold a disposed handle while memory is being allocated.
  KillPoly((*rec)->mainDraw);
  KillPoly((*rec)->sewDraw);
  (*rec)->mainDraw = (*rec)->sewDraw = nullptr;
  // The result goes through a local because making it allocates and may move the record; the field
  // is then reached through a fresh dereference.
  PolyHandle m = viewPolyOf((*rec)->main);
  (*rec)->mainDraw = m;
  PolyHandle s = viewPolyOf((*rec)->sew);
  (*rec)->sewDraw = s;
  (*rec)->flags &= (uint8_t)~kOutlineDrawStale;
  return (*rec)->mainDraw;
}

// Areas are compared with their sign, so a clockwise outline, whose area is negative, loses to an
// empty record with area 0. Equal areas give b.
PieceOutlineRec **largerOutline(PieceOutlineRec **a, PieceOutlineRec **b) {
  double areaA, areaB, per, third;
  outlineMeasures(a, &areaA, &per, &third);
  outlineMeasures(b, &areaB, &per, &third);
  return areaB < areaA ? a : b;
}

// The sew polygon is not consulted: on a buffered piece a point in the strip between the sew line
// and the buffer counts as inside.
bool isPointInOutline(DPoint p, PieceOutlineRec **rec) {
  if (!outlineHoldsData(rec) || !(*rec)->main) return false;
  return ptInPolyRay(p, (*rec)->main->count, polyPoints((*rec)->main));
}
