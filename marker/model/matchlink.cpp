/*
 * matchlink.cpp: matching records from vertex information (see matchlink.h).
 */
#include "marker/model/matchlink.h"

#include <cstring>

#include "geometry/pointinfo.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

// The offsets go from centimetres to millimetres to model units: 2.5 cm with mmPerUnit 2 gives
// 12.5 units. Without a usable mmPerUnit the value is in effect multiplied by kModelUnitsPerCm.
void matchLinkFromInfo(const PointInfoRec *src, DPoint point, MatchLinkRec *dst) {
  dst->matchId = src->number;
  memcpy(dst->name, src->name, sizeof(dst->name));
  memcpy(dst->reserved, src->reserved, sizeof(dst->reserved));
  dst->point = point;
  dst->kind = src->type;
  /* The vertex keeps its offsets in centimetres; the marker adds them to model coordinates. */
  const MrkParamRec *prm = gCurMarker && (*gCurMarker)->params ? *(*gCurMarker)->params : nullptr;
  const double mmPerUnit =
      prm && prm->mmPerUnit > 0 ? (double)prm->mmPerUnit : 10.0 / kModelUnitsPerCm;
  dst->offsetX = src->value1 * 10.0 / mmPerUnit;
  dst->offsetY = src->value2 * 10.0 / mmPerUnit;
  dst->modeX = src->choice1;
  dst->modeY = src->choice2;
}

void copyMatchLink(const MatchLinkRec *src, MatchLinkRec *dst) {
  // The copy goes field by field, so a field added to the record must be added here too or
  // findMatchPartner returns it unset.
  dst->matchId = src->matchId;
  memcpy(dst->name, src->name, sizeof(dst->name));
  memcpy(dst->reserved, src->reserved, sizeof(dst->reserved));
  dst->point = src->point;
  dst->kind = src->kind;
  dst->offsetX = src->offsetX;
  dst->offsetY = src->offsetY;
  dst->modeX = src->modeX;
  dst->modeY = src->modeY;
}

namespace {

/* Visits every vertex of the ring once (nil does nothing). */
template <typename F>
void forRing(const VertexRec *ring, F f) {
  const VertexRec *v = ring;
  if (!v) return;
  // The test comes after the step because a closed ring begins and ends at the same vertex; a
  // chain ending in nil stops there.
  do {
    f(v);
    v = v->next;
  } while (v && v != ring);
}

}  // namespace

MatchLinkRec *collectMatchRecords(const VertexRec *ring, const VertexRec *innerRing, DPoint ref,
                                  int32_t *count) {
  *count = 0;
  int32_t n = 0;
  // This test must stay the same as the one in addOne, since the count sizes the block that addOne
  // fills.
  auto countOne = [&](const VertexRec *v) { n += v->info ? 1 : 0; };
  forRing(ring, countOne);
  forRing(innerRing, countOne);
  if (n == 0) return nullptr;
  MatchLinkRec *out = (MatchLinkRec *)NewPtrClear((Size)(n * sizeof(MatchLinkRec)));
  if (allocFailed(out)) return nullptr;
  int32_t i = 0;
  auto addOne = [&](const VertexRec *v) {
    // A vertex at x 130 with ref at 100 is stored as 30; matchPos later adds the piece's position.
    if (v->info) matchLinkFromInfo(v->info, {v->pos.x - ref.x, v->pos.y - ref.y}, &out[i++]);
  };
  forRing(ring, addOne);
  forRing(innerRing, addOne);
  *count = n;
  return out;
}
