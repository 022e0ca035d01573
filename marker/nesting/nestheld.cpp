/*
 * nestheld.cpp: the held group members of a nesting job (nestheld.h).
 */
#include "marker/nesting/nestheld.h"

#include <math.h>

#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"

DPoint heldDirection(PatInstance **piece) {
  if ((*piece)->orientation == kOrientNormal) return DPoint{1, 0};
  if ((*piece)->orientation == kOrientHalfTurn) return DPoint{-1, 0};
  const DPoint d{(*piece)->rotCos, (*piece)->rotSin};
  if (fabs(d.x) < 0.0001 && fabs(d.y) < 0.0001) return DPoint{1, 0};
  return d;
}

uint8_t heldAnchorTurned(MPieceRec **entry) {
  NestMarkerRec *m = nestMarkerRec(gCurMarker);
  if (!m || !m->heldMembers) return 0;
  for (int32_t k = 0; k < m->heldCount; k++) {
    const HeldMemberRec &r = m->heldMembers[k];
    if (r.anchorEntry != entry) continue;
    return fabs(r.anchorDir.x + 1.0) < 0.0001 && fabs(r.anchorDir.y) < 0.0001;
  }
  return 0;
}

uint8_t allSizeHeld(MrkDoc **doc) {
  if (!doc) return 0;
  MPieceRec **e = (*doc)->pieces;
  while (e) {
    MGarmentRec **g = (*e)->garment;
    const int32_t size = (*e)->sizeIndex;
    bool left = false;
    for (; e && (*e)->garment == g && (*e)->sizeIndex == size; e = (*e)->next)
      if (entryNestCount(e) > 0) left = true;
    if (!left) return 1;
  }
  return 0;
}
