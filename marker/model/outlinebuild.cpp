/*
 * outlinebuild.cpp: making outline records (see outlinebuild.h).
 */
#include "marker/model/outlinebuild.h"

#include <cmath>

#include "geometry/vertex.h"
#include "marker/model/matchlink.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinespots.h"
#include "marker/model/piecepoly.h"
#include "marker/model/pieceoutline.h"
#include "patmodel/darts.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"

namespace {

/* Inner point flag bits: the mark kind, and the pair that makes a dart point. */
constexpr uint16_t kInnerKind2 = 0x10;
constexpr uint16_t kInnerKind3 = 0x20;
constexpr uint16_t kInnerDartPoint = 0xC0;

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
    if (v == ring) return nullptr;
  }
  return v;
}

}  // namespace

Handle makeInnerPointList(PatRec **pat, const VertexRec *ring, const VertexRec *innerRing,
                          int32_t *count) {
  *count = 0;
  if (!innerRing || !ring) return nullptr;
  const DPoint ref = ring->pos;
  const MrkParamRec *prm = gCurMarker && (*gCurMarker)->params ? *(*gCurMarker)->params : nullptr;
  const double g = prm ? prm->dartPointOffset : 0;
  Handle list = NewHandle(0);
  if (allocFailed(list)) return nullptr;
  auto push = [&](uint8_t kind, DPoint pos) {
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
        if (getNodeIndex(d->tip, (*pat)->innerPoints) != index) continue;
        const VertexRec *w = ringAt(ring, getNodeIndex(d->mid, (*pat)->outline));
        if (!w) continue;
        const double dx = w->pos.x - v->pos.x, dy = w->pos.y - v->pos.y;
        const double len = std::hypot(dx, dy);
        const double s = len > 0 ? 5.0 * g / len : 0;
        if (!push(innerKind(v), {v->pos.x + dx * s, v->pos.y + dy * s})) goto failed;
        placed = true;
      }
    }
    if (!placed && !push(innerKind(v), v->pos)) goto failed;
    v = v->next;
    index++;
  } while (v && v != innerRing);
  return list;
failed:
  allocFailed(nullptr);
  DisposeHandle(list);
  *count = 0;
  return nullptr;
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

namespace {

/* Stand-in until the size rings of the cut line and of linked patterns can be made: records a
   pattern that has a cut line, linked copies or annotations, and gives no inner parts. */
int buildOutlineInnerParts(PatRec **pat, int32_t sizeIndex, AttachLinkRec **innerLinks,
                           AttachLinkRec **annotLinks, int *cutLine) {
  *innerLinks = *annotLinks = nullptr;
  *cutLine = 0;
  if ((*pat)->cutLine || (*pat)->copyLinks || (*pat)->annotLinks)
    traceCmd("buildOutlineInnerParts", (*pat)->id, sizeIndex, (*pat)->cutLine ? 1 : 0, 0);
  return 1;
}

}  // namespace

PieceOutlineRec **makePieceOutline(PatRec **pat, const VertexRec *ring,
                                   const VertexRec *bufferedRing, const VertexRec *innerRing,
                                   int32_t sizeIndex) {
  if (!pat || !ring) return nullptr;
  const DPoint ref = ring->pos;
  PiecePolyRec *main = nullptr, *sew = nullptr;
  Handle inner = nullptr, bump = nullptr, sewBump = nullptr;
  MatchLinkRec *matches = nullptr;
  RgnHandle region = nullptr;
  AttachLinkRec *innerLinks = nullptr, *annotLinks = nullptr;
  int32_t innerCount = 0, matchCount = 0;
  int cutLine = 0;
  double box[4], sewBox[4];
  DPoint grain[3], spot;
  bool found, turned;
  PieceOutlineRec **rec = nullptr;
  const PiecePolyRec *shape;

  main = patternToPoly(ring, ref.x, ref.y, 0);
  if (!main) goto failed;
  if (innerRing) {
    inner = makeInnerPointList(pat, ring, innerRing, &innerCount);
    if (!inner) goto failed;
  }
  matches = collectMatchRecords(ring, innerRing, ref, &matchCount);
  if (!matches && gMemFailed) goto failed;
  if (bufferedRing) {
    sew = main;
    main = patternToPoly(bufferedRing, ref.x, ref.y, 0);
    if (!main) goto failed;
  }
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
  if (gCurMarker && ((*(*gCurMarker)->options)->flags & kMrkOptShrinkage) &&
      ((*pat)->options & kPatOwnGrain)) {
    double sx, sy;
    shrinkFactors(&sx, &sy);
    for (DPoint &p : grain) p = {(p.x + ref.x) * sx - ref.x, (p.y + ref.y) * sy - ref.y};
  }
  region = polyToRegion(main);
  if (!region) goto failed;
  spot = findLabelSpot(shape, sewBox, 5, 10, &found, &turned);
  if (!buildOutlineInnerParts(pat, sizeIndex, &innerLinks, &annotLinks, &cutLine)) goto failed;
  rec = newPieceOutline(box, main, sew, innerCount, inner, region, spot, {sewBox[0], sewBox[1]},
                        grain[0], grain[1], grain[2], bump, sewBump, innerLinks, annotLinks,
                        matchCount, matches, cutLine, ((*pat)->options & kPatOwnGrain) != 0);
  if (rec) return rec;
failed:
  releaseOutlineParts(main, sew, inner, bump, sewBump, matches, region, innerLinks, annotLinks);
  return nullptr;
}
