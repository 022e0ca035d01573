/*
 * patedges.cpp: one edge record of the pattern record (layout in patedges.h).
 */
#include "storage/patfile/patedges.h"

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/splinegrules.h"
#include "platform/base/checks.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patsplines.h"

namespace {

/* What a failed read leaves: a straight edge without curve data or rules. */
int failStraight(EdgeRec *edge) {
  disposeSplineGRules(edge);
  disposeEdgeCurve(edge);
  edge->curveType = kCurveLine;
  return 0;
}

}  // namespace

int writeEdgeRecord(EdgeRec *edge, short ref) {
  if (NEVER(edge == nullptr)) return 0;
  int curved = edge->curveType != kCurveLine;
  // Straight and spline are the only curve types written, and a spline edge must already hold its
  // spline data.
  if (NEVER(curved && (edge->curveType != kCurveSpline || edge->spline == nullptr))) return 0;
  // The mirror bit is cleared first, so what is stored depends on the start vertex alone, even if
  // edge->flags happens to have that bit set.
  uint16_t stored = (uint16_t)(edge->flags & ~kStoredEdgeMirrorStart);
  if (edge->start != nullptr && (edge->start->flags2 & kVFlag2MirrorEnd)) stored |= kStoredEdgeMirrorStart;
  if (!writeBELong(edge->curveType, ref) || !writeBEShort((int16_t)stored, ref)) return 0;
  if (curved && (!writeSplineData(edge->spline, ref) || !writeSplineGRules(edge, ref))) return 0;
  return writeBEDouble(edge->seamWidth, ref) && writeBEDouble(edge->ringSeamWidth, ref);
}

int readEdgeRecord(EdgeRec *edge, short ref) {
  if (NEVER(edge == nullptr || edge->spline != nullptr)) return 0;
  int32_t curveType;
  // A plain return is enough up to the point where curveType is set, because the edge is still as
  // the caller passed it.
  if (!readBELong(&curveType, ref)) return 0;
  if (gReadFileVersion >= kVerEdgeFlags) {
    int16_t stored;
    if (!readBEShort(&stored, ref)) return 0;
    // The reverse mark is replaced by the stored one, set or clear; the other flags in memory stay
    // as they were.
    edge->flags = (uint16_t)((edge->flags & ~kEFlagReverseMark) |
                             ((uint16_t)stored & kEFlagReverseMark));
    // The mark is only ever added here: a clear bit leaves the vertex's flag alone.
    if (((uint16_t)stored & kStoredEdgeMirrorStart) && edge->start != nullptr)
      edge->start->flags2 |= kVFlag2MirrorEnd;
  }
  edge->curveType = curveType;
  if (curveType != kCurveLine) {
    if (!readEdgeData(edge, ref) || !readSplineGRules(edge, ref)) return failStraight(edge);
  }
  // A failure here also discards curve data that was read successfully.
  if (!readBEDouble(&edge->seamWidth, ref) || !readBEDouble(&edge->ringSeamWidth, ref))
    return failStraight(edge);
  return 1;
}
