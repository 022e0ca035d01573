/*
 * patsplines.cpp: spline data and spline grade rules of the pattern record (layout in
 * patsplines.h).
 */
#include "storage/patfile/patsplines.h"

#include "geometry/edge.h"
#include "geometry/spline.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/splinegrules.h"
#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileheader.h"
#include "storage/files/grulerec.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patpoints.h"

namespace {

// Dereferences the handle for the moment of the call only. The callers take the pointer afresh for
// each array, because a block behind a handle can move when memory is allocated.
DPoint *pointsOf(Handle h) { return reinterpret_cast<DPoint *>(*h); }
double *doublesOf(Handle h) { return reinterpret_cast<double *>(*h); }

// Shows the message and yields 0, so that a reader can refuse and return in one expression.
int refuse(const char *what, long value) {
  fileInternalMessage(what, value);
  return 0;
}

}  // namespace

int writeSplineData(SplineRec *spline, short ref) {
  if (NEVER(spline == nullptr || spline->count < 3)) return 0;
  long ctrl, nodes, knots, pts;
  // The array lengths are not stored: the reader derives them again from the count, resolution and
  // fixed point count, so the sizes given here must agree with its n - 1, n + 1, n + 5 and m.
  splineSizes(spline, &ctrl, &nodes, &knots, &pts);
  return writeBELong(spline->count, ref) && writeBELong(spline->resolution, ref) &&
         writeBELong(spline->fixedPtCount, ref) &&
         writeBEDPointArray(pointsOf(spline->nodes), nodes, ref) &&
         writeBEDPointArray(pointsOf(spline->ctrlPts), ctrl, ref) &&
         writeBEDPointArray(pointsOf(spline->pts), pts, ref) &&
         writeBEDoubleArray(doublesOf(spline->knots), knots, ref);
}

int readSplineData(SplineRec *spline, short ref) {
  if (NEVER(spline == nullptr)) return 0;
  int32_t n, res, fixed = 0;
  if (!readBELong(&n, ref) || !readBELong(&res, ref)) return 0;
  // In older records the field is absent and fixed stays 0, which selects the uniform polyline
  // below.
  if (gReadFileVersion >= kVerSplineFixed && !readBELong(&fixed, ref)) return 0;
  if (n < 3) return refuse("Damaged spline: node count ", n);
  if (res < 0) return refuse("Damaged spline: resolution ", res);
  if (fixed < 0) return refuse("Damaged spline: point count ", fixed);
  /* The record holds n - 1 nodes, n + 1 control points and m polyline points of 16 bytes and
     n + 5 knots of 8: 40 n + 40 + 16 m bytes. Each stored count is checked against the bytes
     left before it is multiplied: two 31-bit fields multiplied and then scaled by 16 overflow
     even 64 bits, and a wrapped size would pass the check and reach the allocation. */
  long left = docFileBytesLeft(ref);
  if (left >= 0) {
    // The extra 16 bytes stand for the one polyline point that even resolution 0 needs. With n = 4
    // the least size is 216 bytes: 216 left gives 160 / 40 = 4 and passes, 215 gives 3 and is
    // refused.
    if (n > (left - 40 - 16) / 40) return refuse("Damaged spline: too short for its nodes ", n);
    long room = (left - 40L * n - 40) / 16;  /* polyline points that fit after the rest, >= 1 */
    // Dividing avoids forming (n - 2) * res before it is known to be small. With n = 5 and 400
    // bytes left, room is 10 and the limit is 9 / 3 = 3: resolution 3 makes exactly 10 points, 4
    // would make 13.
    if (fixed > room || (fixed == 0 && res > (room - 1) / (n - 2)))
      return refuse("Damaged spline: too short for its points ", fixed != 0 ? fixed : res);
  }
  long m = fixed != 0 ? fixed : (long)(n - 2) * res + 1;
  // Both fields must be set before the allocation, which is handed only the spline and the fixed
  // count.
  spline->count = n;
  spline->resolution = res;
  if (!allocSplineArraysPts(spline, fixed)) return 0;  /* gMemFailed is set */
  // The order is that of writeSplineData. Values are checked once all four arrays are in, and any
  // failure frees them together.
  if (!readBEDPointArray(pointsOf(spline->nodes), n - 1L, ref) ||
      !readBEDPointArray(pointsOf(spline->ctrlPts), n + 1L, ref) ||
      !readBEDPointArray(pointsOf(spline->pts), m, ref) ||
      !readBEDoubleArray(doublesOf(spline->knots), n + 5L, ref) ||
      !checkStoredPoints(pointsOf(spline->nodes), n - 1L) ||
      !checkStoredPoints(pointsOf(spline->ctrlPts), n + 1L) ||
      !checkStoredPoints(pointsOf(spline->pts), m) ||
      !checkStoredValues(doublesOf(spline->knots), n + 5L)) {
    freeSplineArrays(spline);
    return 0;
  }
  return 1;
}

int writeSplineGRules(EdgeRec *edge, short ref) {
  Handle array = getSplineGRules(edge);
  if (array == nullptr) return writeFileByte(0, ref);
  if (NEVER(edge->spline == nullptr)) return 0;
  if (!writeFileByte(1, ref)) return 0;
  // The spline's count decides how many places are written, not the array's length: with count 6
  // and two rules held, the third place is written as empty.
  long places = edge->spline->count - 3L, held = splineGRuleCount(array);
  for (long i = 0; i < places; i++) {
    GRuleRec **rule = i < held ? splineGRuleEntries(array)[i] : nullptr;
    if (!writeFileByte(rule != nullptr ? 1 : 0, ref) || !writeGRule(rule, ref)) return 0;
  }
  return 1;
}

int readSplineGRules(EdgeRec *edge, short ref) {
  if (NEVER(edge == nullptr || edge->spline == nullptr)) return 0;
  uint8_t present;
  if (!readFileByte(&present, ref)) return 0;
  if (present == 0) {
    setSplineGRules(edge, nullptr);
    return 1;
  }
  if (present != 1) return refuse("ReadSplineGRules Failed", 0);
  // The array is sized from the spline, so the spline data must have been read first.
  Handle array = newSplineGRuleArray(edge->spline);
  if (array == nullptr) return 0;  /* gMemFailed is set */
  long places = splineGRuleCount(array);
  for (long i = 0; i < places; i++) {
    uint8_t flag;
    int ok = readFileByte(&flag, ref);
    if (ok && flag == 1) {
      GRuleRec **rule = newGRuleForPat(edge->owner);
      ok = rule != nullptr && readGRule(rule, ref);
      if (ok) {
        // A rule enters the array only when wholly read; until then it is disposed separately, and
        // the array's disposal below covers the earlier ones.
        splineGRuleEntries(array)[i] = rule;
      } else {
        disposeGRule(rule);
      }
    } else if (ok && flag != 0) {
      ok = refuse("ReadSplineGRules Failed", 0);
    }
    if (!ok) {
      disposeSplineGRuleArray(array);
      return 0;
    }
  }
  // Attached only after the last place is read, so the edge never holds a half-read array.
  setSplineGRules(edge, array);
  return 1;
}

int readEdgeData(EdgeRec *edge, short ref) {
  if (NEVER(edge == nullptr)) return 0;
  // Stays 0 for an unknown curve type, which thus shares the cleanup of a failed spline read.
  int ok = 0;
  if (edge->curveType == kCurveSpline) {
    edge->spline = newEdgeSpline();
    ok = edge->spline != nullptr && readSplineData(edge->spline, ref);
  } else {
    refuse("ReadEdgeData Failed: Unknown curve type", 0);
  }
  if (!ok) {
    disposeEdgeCurve(edge);
    edge->curveType = kCurveLine;
  }
  return ok;
}
