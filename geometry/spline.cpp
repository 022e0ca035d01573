/*
 * spline.cpp: provisional spline record lifecycle (counts, arrays, copies).
 *
 * Leaves fitting, flattening, evaluation and reversal to the spline module that completes this
 * file; copySplineReversed needs the flattening to rebuild the polyline and so refuses for now.
 */
#include "geometry/spline.h"

#include <string.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/memory.h"
#include "shell/ui/alerts.h"
#include "shell/ui/memfail.h"

long splinePtCount(const SplineRec *rec) {
  if (rec->fixedPtCount != 0) return rec->fixedPtCount;
  return (long)(rec->count - 2) * rec->resolution + 1;
}

/* A new block of n elements of the given size in *h; 0 (and gMemFailed) when it failed. */
static int newArray(Handle *h, long n, Size elemSize) {
  *h = NewHandle(n * elemSize);
  return !allocFailed(*h);
}

int allocSplineArraysPts(SplineRec *rec, long n) {
  long nPts = n != 0 ? n : (long)(rec->count - 2) * rec->resolution + 1;
  rec->knots = rec->ctrlPts = rec->pts = rec->nodes = nullptr;
  rec->fixedPtCount = 0;
  if (!newArray(&rec->knots, rec->count + 5, sizeof(double)) ||
      !newArray(&rec->ctrlPts, rec->count + 1, sizeof(DPoint)) ||
      !newArray(&rec->pts, nPts, sizeof(DPoint)) ||
      !newArray(&rec->nodes, rec->count - 1, sizeof(DPoint))) {
    freeSplineArrays(rec);
    return 0;
  }
  rec->fixedPtCount = (int32_t)n;
  return 1;
}

void freeSplineArrays(SplineRec *rec) {
  DisposeHandle(rec->nodes);
  DisposeHandle(rec->ctrlPts);
  DisposeHandle(rec->knots);
  DisposeHandle(rec->pts);
  rec->nodes = rec->ctrlPts = rec->knots = rec->pts = nullptr;
  rec->fixedPtCount = 0;
}

static void copyArray(Handle dst, Handle src, long n, Size elemSize) {
  memcpy(*dst, *src, (size_t)(n * elemSize));
}

int copySpline(const SplineRec *src, SplineRec *dst) {
  long nPts = splinePtCount(src);
  dst->count = src->count;
  dst->resolution = src->resolution;
  if (!allocSplineArraysPts(dst, nPts)) return 0;
  copyArray(dst->nodes, src->nodes, src->count - 1, sizeof(DPoint));
  copyArray(dst->ctrlPts, src->ctrlPts, src->count + 1, sizeof(DPoint));
  copyArray(dst->knots, src->knots, src->count + 5, sizeof(double));
  copyArray(dst->pts, src->pts, nPts, sizeof(DPoint));
  return 1;
}

static const unsigned char kNoReverse[] = "\x2C" "copySplineReversed: spline fitting not built";
static_assert(sizeof kNoReverse == 0x2C + 2, "length byte of kNoReverse");

int copySplineReversed(const SplineRec * /*src*/, SplineRec * /*dst*/) {
  internalMessage(kNoReverse);
  return 0;
}
