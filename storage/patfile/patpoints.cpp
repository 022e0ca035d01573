/*
 * patpoints.cpp: the point list of a ring (layout in patpoints.h).
 */
#include "storage/patfile/patpoints.h"

#include "geometry/bound.h"
#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "storage/files/fileerrors.h"
#include "storage/files/primitives.h"

#include <math.h>

int checkStoredValues(const double *values, long n) {
  for (long i = 0; i < n; i++) {
    // The isfinite test is needed because a NaN compares false with the limit and would pass the
    // second test.
    if (!isfinite(values[i]) || fabs(values[i]) > kMaxStoredCoord) {
      // The number shown counts doubles from 1, not points: a bad y in the third point is index 5
      // and shows as 6.
      fileInternalMessage("Damaged pattern: a coordinate out of range at ", i + 1);
      return 0;
    }
  }
  return 1;
}

int checkStoredPoints(const DPoint *pts, long n) {
  static_assert(sizeof(DPoint) == 2 * sizeof(double), "a point is two doubles");
  return checkStoredValues(reinterpret_cast<const double *>(pts), 2 * n);
}

int writeBoundPts(const VertexRec *first, short ref) {
  Handle h = NewHandle(0);
  if (allocFailed(h)) return 0;
  long n = 0;
  int ok = boundToPts(first, &n, h) != nullptr;
  if (!ok) allocFailed(nullptr);
  // The handle is dereferenced only after boundToPts has filled it, since a handle's block can
  // move when it grows.
  ok = ok && writeBELong((int32_t)n, ref) &&
       writeBEDPointArray(reinterpret_cast<DPoint *>(*h), n, ref);
  DisposeHandle(h);
  return ok;
}

Handle readBoundPts(short ref, long *count) {
  if (NEVER(count == nullptr)) return nullptr;
  *count = 0;
  int32_t n;
  if (!readBELong(&n, ref)) return nullptr;
  long left = docFileBytesLeft(ref);
  // A point takes 16 bytes, so a count of 10 with 100 bytes left is refused before anything is
  // allocated. A negative left skips that comparison.
  if (n < 1 || (left >= 0 && 16L * n > left)) {
    fileInternalMessage("Damaged pattern: point count ", n);
    return nullptr;
  }
  Handle h = NewHandle(16L * n);
  if (allocFailed(h)) return nullptr;
  if (!readBEDPointArray(reinterpret_cast<DPoint *>(*h), n, ref) ||
      !checkStoredPoints(reinterpret_cast<DPoint *>(*h), n)) {
    DisposeHandle(h);
    return nullptr;
  }
  *count = n;
  // The caller now owns the handle; on every failure count stays 0.
  return h;
}
