/*
 * outlinebuild.cpp: making outline records (see outlinebuild.h).
 */
#include "marker/model/outlinebuild.h"

#include <cmath>

#include "geometry/bound.h"
#include "geometry/cutlineswap.h"
#include "geometry/vertex.h"
#include "marker/model/matchlink.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinespots.h"
#include "marker/model/pictureframes.h"
#include "marker/model/piecepoly.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/refresh.h"
#include "patmodel/annot.h"
#include "patmodel/darts.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/seamforms.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

/* Inner point flag bits: the mark kind, and the pair that makes a dart point. */
constexpr uint16_t kInnerKind2 = 0x10;
// Tested after 0x10 in innerKind, so a point carrying both bits counts as kind 2.
constexpr uint16_t kInnerKind3 = 0x20;
// Both bits, 0x40 and 0x80, must be set: the masked flags are compared with the whole mask, so a
// point with just one of them is not treated as a dart point.
constexpr uint16_t kInnerDartPoint = 0xC0;

// With this option set, makePieceOutline scales the grain line by the shrinkage factors and the
// finished record carries kOutlineOwnGrain.
constexpr uint32_t kPatOwnGrain = 0x40;

uint8_t innerKind(const VertexRec *v) {
  if (v->flags & kInnerKind2) return 2;
  if (v->flags & kInnerKind3) return 3;
  return 1;
}

/* The n-th vertex of a ring, or nil past its end. */
const VertexRec *ringAt(const VertexRec *ring, long n) {
  const VertexRec *v = ring;
  for (long i = 0; v && i < n; i++) {
    v = v->next;
    // The ring is circular, so meeting the start again means n lies beyond the last vertex: in a
    // ring of four, n = 3 gives the last vertex and n = 4 gives nil.
    if (v == ring) return nullptr;
  }
  return v;
}

}  // namespace

// Walks the inner ring once and grows the list record by record. The count rises only after the
// handle has grown, so the two agree at each step; a shortage throws the whole list away instead
// of returning part of it.
Handle makeInnerPointList(PatRec **pat, const VertexRec *ring, const VertexRec *innerRing,
                          int32_t *count) {
  *count = 0;
  if (!innerRing || !ring) return nullptr;
  const DPoint ref = ring->pos;
  // Without a current marker or its parameters the offset is 0, and dart points are then listed
  // where they stand.
  const MrkParamRec *prm = gCurMarker && (*gCurMarker)->params ? *(*gCurMarker)->params : nullptr;
  const double g = prm ? prm->dartPointOffset : 0;
  Handle list = NewHandle(0);
  if (allocFailed(list)) return nullptr;
  auto push = [&](uint8_t kind, DPoint pos) {
    // The handle is resized before r is taken from it, since resizing may move the block.
    SetHandleSize(list, (Size)((*count + 1) * sizeof(InnerPointRec)));
    if (MemError() != noErr) return false;
    InnerPointRec *r = (InnerPointRec *)*list + *count;
    r->kind = kind;
    r->pos = {pos.x - ref.x, pos.y - ref.y};
    r->second = {0, 0};
    ++*count;
    return true;
  };
  const VertexRec *v = innerRing;
  long index = 0;
  do {
    bool placed = false;
    if ((v->flags & kInnerDartPoint) == kInnerDartPoint && g != 0 && pat) {
      /* The working inner ring stands where the pattern's inner points do, index for index;
         so does the working ring for the outline. */
      for (DartRec *d = (*pat)->darts; d; d = d->next) {
        if ((d->flags & kDartHidden) || !d->tip || !d->mid) continue;
        // index counts along the inner ring in step with v, so comparing positions finds the darts
        // of this point although the pattern's ring and the working ring are separate lists.
        if (getNodeIndex(d->tip, (*pat)->innerPoints) != index) continue;
        const VertexRec *w = ringAt(ring, getNodeIndex(d->mid, (*pat)->outline));
        if (!w) continue;
        const double dx = w->pos.x - v->pos.x, dy = w->pos.y - v->pos.y;
        const double len = std::hypot(dx, dy);
        // The point moves five times the offset towards the outline vertex. With offset 0.2 and a
        // vertex 10 away, s is 0.1 and the move is 1.0. At distance 0 there is no direction, so s
        // is 0 and the point stays.
        const double s = len > 0 ? 5.0 * g / len : 0;
        if (!push(innerKind(v), {v->pos.x + dx * s, v->pos.y + dy * s})) goto failed;
        placed = true;
      }
    }
    // Also reached by a dart point whose darts were all skipped above, so each inner point leaves
    // at least one record.
    if (!placed && !push(innerKind(v), v->pos)) goto failed;
    v = v->next;
    index++;
  } while (v && v != innerRing);
  return list;
failed:
  // Called with nil to register the shortage, so that the caller finds gMemFailed set beside the
  // nil result.
  allocFailed(nullptr);
  DisposeHandle(list);
  *count = 0;
  return nullptr;
}

Handle appendInnerPoints(int32_t *count, Handle list, int32_t m, const InnerPointRec *entries,
                         DPoint offset) {
  const Size size = (Size)((*count + m) * sizeof(InnerPointRec));
  if (!list) {
    list = NewHandle(size);
    if (!list) {
      reportResError();
      return nullptr;
    }
  } else {
    SetHandleSize(list, size);
    if (reportResError()) return nullptr;
  }
  // The new records start behind the old ones; the address is taken only now because the resize
  // above may have moved the block.
  InnerPointRec *r = (InnerPointRec *)*list + *count;
  for (int32_t i = 0; i < m; i++) {
    r[i].kind = entries[i].kind;
    r[i].pos = {entries[i].pos.x - offset.x, entries[i].pos.y - offset.y};
    r[i].second = {entries[i].second.x - offset.x, entries[i].second.y - offset.y};
  }
  *count += m;
  return list;
}

MatchLinkRec *appendMatchRecords(int32_t *count, MatchLinkRec *old, int32_t m,
                                 const MatchLinkRec *records, DPoint offset) {
  // The new block is complete before the old one goes, so a failed allocation leaves old and the
  // count as they were. With 3 old and 2 new records, out holds 5 and the new ones start at index
  // 3.
  MatchLinkRec *out = (MatchLinkRec *)NewPtr((Size)((*count + m) * sizeof(MatchLinkRec)));
  if (allocFailed(out)) return nullptr;
  for (int32_t i = 0; i < *count; i++) copyMatchLink(&old[i], &out[i]);
  for (int32_t i = 0; i < m; i++) {
    MatchLinkRec *r = &out[*count + i];
    copyMatchLink(&records[i], r);
    r->point = {r->point.x - offset.x, r->point.y - offset.y};
  }
  DisposePtr((Ptr)old);
  *count += m;
  return out;
}

PieceOutlineRec **newPieceOutline(const double box[4], PiecePolyRec *main, PiecePolyRec *sew,
                                  int32_t innerCount, Handle innerPoints, RgnHandle region,
                                  DPoint labelSpot, DPoint origin, DPoint g1, DPoint g2,
                                  DPoint g3, Handle bumpInfo, Handle sewBumpInfo,
                                  AttachLinkRec *innerLinks, AttachLinkRec *annotLinks,
                                  int32_t matchCount, MatchLinkRec *matches, int cutLine,
                                  int ownGrain) {
  PieceOutlineRec **rec = newEmptyPieceOutline();
  if (!rec) return nullptr;
  // Nothing is allocated from here on, so r stays valid while it is filled. The parts are taken
  // over as pointers and not copied; the caller must not release them once this has succeeded.
  PieceOutlineRec *r = *rec;
  r->flags = (uint8_t)(kOutlineDrawStale | (cutLine ? kOutlineCutLineLinks : 0) |
                       (ownGrain ? kOutlineOwnGrain : 0));
  r->main = main;
  r->sew = sew;
  for (int i = 0; i < 4; i++) r->box[i] = box[i];
  r->region = region;
  r->labelSpot = labelSpot;
  r->origin = origin;
  r->grain[0] = g1;
  r->grain[1] = g2;
  r->grain[2] = g3;
  r->innerCount = innerCount;
  r->innerPoints = innerPoints;
  r->bumpInfo = bumpInfo;
  r->sewBumpInfo = sewBumpInfo;
  r->innerLinks = innerLinks;
  r->annotLinks = annotLinks;
  r->matchCount = matchCount;
  r->matches = matches;
  return rec;
}

AttachLinkRec *pushOutlineLink(AttachLinkRec **chain, void *object, uint8_t flags,
                               uint8_t flags2) {
  auto *l = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  if (allocFailed(l)) return nullptr;
  l->object = object;
  l->linkFlags = flags;
  l->linkFlags2 = flags2;
  l->next = *chain;
  *chain = l;
  return l;
}

namespace {

// Answers for the current marker and not for a pattern, so gCurMarker must be the marker being
// built. When it is false, callers leave sizes and positions unscaled.
bool shrinkageOn() {
  return gCurMarker && ((*(*gCurMarker)->options)->flags & offsetFlag);
}


/* Bits of a linked pattern that its inner polygon link carries: the line kinds of its seam
   mode byte and the mark of its options word. */
constexpr uint8_t kLinkedCutOut = 0x10;
constexpr uint8_t kLinkedKindA = 0x20;
constexpr uint8_t kLinkedKindB = 0x40;
constexpr uint32_t kLinkedMark = 0x01;

/* The two flag bytes of a linked pattern's inner polygon link. */
void linkedPatFlags(PatRec **p, uint8_t *flags, uint8_t *flags2) {
  const PatRec *r = *p;
  uint8_t f = 0;
  if (r->attrs & kAttrOpen) f |= kInnerLinkOpen;
  if (r->seamMode & kLinkedCutOut) f |= kInnerLinkCutOut;
  // Kind B wins when both kind bits are set: a seam mode of 0x70 gives cut-out and kind B, 0x14,
  // without kind A.
  if (r->seamMode & kLinkedKindB) f |= kInnerLinkKindB;
  else if (r->seamMode & kLinkedKindA) f |= kInnerLinkKindA;
  if (r->options & kLinkedMark) f |= kInnerLinkMarked;
  *flags = f;
  *flags2 = (r->options & kOptPictureFrame) ? kInnerLink2Frame : 0;
}

/* One linked pattern's polygon pushed onto the chain, its inner points and match records
   appended, all moved into the piece's frame by off. 0 when memory is short (the lists keep
   what they held, the chain what it had). */
int addLinkedPatPart(PatRec **p, int32_t sizeIndex, DPoint base, double sx, double sy,
                     int32_t *innerCount, Handle *inner, int32_t *matchCount,
                     MatchLinkRec **matches, AttachLinkRec **innerLinks) {
  VertexRec *ring = nullptr, *in = nullptr;
  if (!makeSizeRing(p, &ring, &in, sizeIndex, 0, 0)) return 0;
  // off is the point of the linked pattern's own coordinates that falls on the piece's reference
  // point. With reference x 100, pending offsets 10 for the piece and 4 for the linked pattern,
  // and factors of 1, base is 110 and off is 106.
  const DPoint off = {base.x - (*p)->pendingOffset.x * sx, base.y - (*p)->pendingOffset.y * sy};
  // The inner points and match records made below are already relative to the linked ring's first
  // vertex, so only the remainder is taken off. With that vertex at 90 and off at 106, shift is
  // 16: an inner point at 120 is listed as 30 and becomes 14, which is 120 - 106.
  const DPoint shift = {off.x - ring->pos.x, off.y - ring->pos.y};
  PiecePolyRec *poly = patternToPoly(ring, off.x, off.y, ((*p)->attrs & kAttrOpen) ? 1 : 0);
  bool ok = poly != nullptr;
  if (ok) {
    updateIsConcave(poly);
    ok = poly->isconcave != nullptr;
  }
  if (ok && in) {
    int32_t m = 0;
    Handle list = makeInnerPointList(p, ring, in, &m);
    if (!list && gMemFailed) ok = false;
    if (list && m > 0) {
      Handle grown = appendInnerPoints(innerCount, *inner, m, (const InnerPointRec *)*list, shift);
      // The caller's handle is replaced only on success, so it still holds a valid list to release
      // after a failure.
      if (grown) *inner = grown;
      else ok = false;
    }
    if (list) DisposeHandle(list);
  }
  if (ok) {
    int32_t m = 0;
    MatchLinkRec *found = collectMatchRecords(ring, in, ring->pos, &m);
    // Nil alone can mean that the linked pattern has no match records; only gMemFailed makes it a
    // failure.
    if (!found && gMemFailed) ok = false;
    if (found && m > 0) {
      MatchLinkRec *grown = appendMatchRecords(matchCount, *matches, m, found, shift);
      if (grown) *matches = grown;
      else ok = false;
    }
    if (found) DisposePtr((Ptr)found);
  }
  uint8_t flags, flags2;
  linkedPatFlags(p, &flags, &flags2);
  // The push is the last step that can fail. Once it succeeds the chain owns the polygon, so the
  // release below never frees one that is already linked.
  if (ok && !pushOutlineLink(innerLinks, poly, flags, flags2)) ok = false;
  if (!ok) freePiecePoly(poly);
  // The graded rings are working data for this size and are released on success and failure alike.
  disposeBound(ring);
  disposeVertexRing(in);
  return ok ? 1 : 0;
}

/* The cut line's polygon first on the inner polygon chain, then one per linked pattern (so the
   chain lists them in reverse, the cut line last), then the annotation copies placed relative
   to the reference point. */
int buildOutlineInnerParts(PatRec **pat, const VertexRec *cutRing, DPoint ref, int32_t sizeIndex,
                           int32_t *innerCount, Handle *inner, int32_t *matchCount,
                           MatchLinkRec **matches, AttachLinkRec **innerLinks,
                           AttachLinkRec **annotLinks, int *cutLine) {
  *innerLinks = *annotLinks = nullptr;
  *cutLine = 0;
  double sx = 1, sy = 1;
  if (shrinkageOn()) shrinkFactors(&sx, &sy);
  // base carries the piece's pending offset and reference point, so each linked pattern needs to
  // take off only its own pending offset.
  const DPoint base = {(*pat)->pendingOffset.x * sx + ref.x, (*pat)->pendingOffset.y * sy + ref.y};
  if (cutRing) {
    PiecePolyRec *p = patternToPoly(cutRing, ref.x, ref.y, 0);
    if (!p) goto failed;
    updateIsConcave(p);
    // Until the push succeeds no chain owns the polygon, so it is freed here before the common
    // cleanup.
    if (!p->isconcave || !pushOutlineLink(innerLinks, p, kInnerLinkCutLine, 0)) {
      freePiecePoly(p);
      goto failed;
    }
    *cutLine = 1;
  }
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (!addLinkedPatPart((PatRec **)l->object, sizeIndex, base, sx, sy, innerCount, inner,
                          matchCount, matches, innerLinks))
      goto failed;
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next) {
    const AnnotRec *src = (const AnnotRec *)l->object;
    AnnotRec *a = newAnnot();
    if (!a) goto failed;
    if (!copyAnnotData(src, a)) {
      disposeAnnot(a);
      goto failed;
    }
    const DPoint anchor = {(double)src->textRect.left, (double)src->textRect.top};
    // The text is moved but not scaled: its corner goes to the scaled anchor less base. With left
    // 50, factor 1.02 and base 20 the offset is 51 - 20 - 50 = -19, which takes the corner from 50
    // to 31.
    offsetAnnot(a, {anchor.x * sx - base.x - anchor.x, anchor.y * sy - base.y - anchor.y});
    if (!pushOutlineLink(annotLinks, a, l->linkFlags, l->linkFlags2)) {
      disposeAnnot(a);
      goto failed;
    }
  }
  return 1;
failed:
  // Only the two chains are undone here. The inner point and match lists may already have grown;
  // they stay in the caller's variables and are released by makePieceOutline.
  releaseOutlineParts(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, *innerLinks,
                      *annotLinks);
  *innerLinks = *annotLinks = nullptr;
  *cutLine = 0;
  return 0;
}

}  // namespace

// Collects the parts in locals that start as nil, so a failure at any step can jump to one cleanup
// that releases whatever exists by then. The order matters: the cut ring is needed for the match
// records and the inner polygons, concavity for the bump information, and the sew box for grain
// and label. newPieceOutline comes last and takes over all the parts together.
PieceOutlineRec **makePieceOutline(PatRec **pat, const VertexRec *ring,
                                   const VertexRec *bufferedRing, const VertexRec *innerRing,
                                   int32_t sizeIndex) {
  if (!pat || !ring) return nullptr;
  // The first vertex of the unbuffered ring is the origin for the buffered ring too, so both
  // polygons share one frame.
  const DPoint ref = ring->pos;
  PiecePolyRec *main = nullptr, *sew = nullptr;
  Handle inner = nullptr, bump = nullptr, sewBump = nullptr;
  MatchLinkRec *matches = nullptr;
  RgnHandle region = nullptr;
  AttachLinkRec *innerLinks = nullptr, *annotLinks = nullptr;
  int32_t innerCount = 0, matchCount = 0;
  int cutLine = 0;
  VertexRec *cutRing = nullptr;
  double box[4], sewBox[4];
  DPoint grain[3], spot;
  bool found, turned, memShort;
  PieceOutlineRec **rec = nullptr;
  const PiecePolyRec *shape;

  main = patternToPoly(ring, ref.x, ref.y, 0);
  if (!main) goto failed;
  if (innerRing) {
    inner = makeInnerPointList(pat, ring, innerRing, &innerCount);
    // Both rings are present here, so nil can only mean a shortage and not a piece without inner
    // points.
    if (!inner) goto failed;
  }
  /* The size's cut line, made the way the outline was (its inner points are the outline's). */
  if ((*pat)->cutLine) {
    VertexRec *cutInner = nullptr;
    // The lines are exchanged just for the makeSizeRing call. They are swapped back before made is
    // tested; leaving earlier would hand the pattern back with its sew and cut lines exchanged.
    swapSewCutLines(pat);
    const int made = makeSizeRing(pat, &cutRing, &cutInner, sizeIndex, 0, 0);
    swapSewCutLines(pat);
    disposeVertexRing(cutInner);
    if (!made) goto failed;
  }
  // When the cut line is the one that is output, the match records are collected from it, still
  // relative to the outline's reference point.
  matches = collectMatchRecords(cutRing && ((*pat)->seamMode & kSeamCutLineOutput) ? cutRing : ring,
                                innerRing, ref, &matchCount);
  if (!matches && gMemFailed) goto failed;
  if (bufferedRing) {
    // The unbuffered polygon moves to sew before main is replaced, so it is still released if the
    // buffered one cannot be made.
    sew = main;
    main = patternToPoly(bufferedRing, ref.x, ref.y, 0);
    if (!main) goto failed;
  }
  // Concavity must be worked out before the bump information; a nil isconcave afterwards is the
  // sign of failure.
  updateIsConcave(main);
  if (!main->isconcave || !(bump = makeVertexBumpInfo(main))) goto failed;
  if (sew) {
    updateIsConcave(sew);
    if (!sew->isconcave || !(sewBump = makeVertexBumpInfo(sew))) goto failed;
  }
  polyBounds(main, &box[0], &box[1], &box[2], &box[3]);
  if (sew) polyBounds(sew, &sewBox[0], &sewBox[1], &sewBox[2], &sewBox[3]);
  else for (int i = 0; i < 4; i++) sewBox[i] = box[i];
  /* Grain and label belong to the piece itself, not to its spacing. */
  shape = sew ? sew : main;
  if (!makeDefaultGrainLine(pat, ref, 0, 0, -1, shape, sewBox, grain)) goto failed;
  if (shrinkageOn() && ((*pat)->options & kPatOwnGrain)) {
    double sx, sy;
    shrinkFactors(&sx, &sy);
    // Grain points are relative to ref, but the factors apply to pattern coordinates, so ref is
    // added, the sum scaled and ref taken off again. With p at 10, ref at 100 and factor 1.1 the
    // result is 110 * 1.1 - 100 = 21.
    for (DPoint &p : grain) p = {(p.x + ref.x) * sx - ref.x, (p.y + ref.y) * sy - ref.y};
  }
  region = polyToRegion(main);
  if (!region) goto failed;
  spot = findLabelSpot(shape, sewBox, 5, 10, &found, &turned, &memShort);
  // Only a shortage stops the build; found and turned are not looked at, and the spot returned is
  // used either way.
  if (memShort) goto failed;
  if (!buildOutlineInnerParts(pat, cutRing, ref, sizeIndex, &innerCount, &inner, &matchCount,
                              &matches, &innerLinks, &annotLinks, &cutLine))
    goto failed;
  rec = newPieceOutline(box, main, sew, innerCount, inner, region, spot, {sewBox[0], sewBox[1]},
                        grain[0], grain[1], grain[2], bump, sewBump, innerLinks, annotLinks,
                        matchCount, matches, cutLine, ((*pat)->options & kPatOwnGrain) != 0);
  if (rec) {
    // The cut ring is no part of the record, so it is released on success as well.
    disposeBound(cutRing);
    return rec;
  }
// Also reached when newPieceOutline answers nil: the parts were not taken over and are still held
// by the locals.
failed:
  disposeBound(cutRing);
  releaseOutlineParts(main, sew, inner, bump, sewBump, matches, region, innerLinks, annotLinks);
  return nullptr;
}
