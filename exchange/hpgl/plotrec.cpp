/*
 * plotrec.cpp: the plot record, its growable arrays and the cut into polylines (see plotrec.h).
 */
#include "exchange/hpgl/plotrec.h"

#include <math.h>
#include <string.h>

#include "geometry/dpoint.h"
#include "geometry/pickradius.h"
#include "services/ui/memfail.h"

// Stores what a plot read produces and turns its point list into scaled polylines. During a read,
// points and labels are appended to the record in gCurPlotRec, and each array moves to a larger
// block when full. After the read, splitPlotPolylines cuts the points at each pen-up move, and
// addPlotPolyline trims, scales and flips each run into a handle of its own. Labels stay in
// plotter units. The cut takes its record as an argument because the reader has already cleared
// gCurPlotRec by then.
HpglPlotRec *gCurPlotRec = nullptr;
double gHpglUnitsPerCm = 400.0;

namespace {

// Each step is both the array's first capacity and the amount it grows by, except that points
// switch to doubling.
constexpr int32_t kPolylineStep = 500, kLabelStep = 100, kPointStep = 10;

/* Grows a block of count used elements of size bytes by step elements: the new block, or nil
   with the old one kept. */
void *growBlock(void *block, int32_t count, int32_t capacity, int32_t step, size_t size) {
  // The sum is taken in 32 bits before widening, so callers check the capacity against INT32_MAX
  // first. The old block is released only after the copy, so a failed growth loses nothing.
  Ptr p = NewPtr((Size)((size_t)(capacity + step) * size));
  if (!p) return nullptr;
  if (count > 0) memcpy(p, block, (size_t)count * size);
  DisposePtr((Ptr)block);
  return p;
}

bool samePoint(const HpglPoint &a, const HpglPoint &b) {
  // Coordinates are whole numbers, so the tolerance amounts to exact equality; widening to double
  // keeps the subtraction from overflowing.
  return fabs((double)a.x - b.x) < 0.0001 && fabs((double)a.y - b.y) < 0.0001;
}

}  // namespace

HpglPlotRec *newPlotRec(void) {
  // The cleared block starts all counts, flags and pointers at zero, so an empty record can be
  // disposed of at once.
  HpglPlotRec *rec = (HpglPlotRec *)NewPtrClear(sizeof(HpglPlotRec));
  if (!rec) return nullptr;
  rec->polylines = (HpglPolyline *)NewPtr(kPolylineStep * (Size)sizeof(HpglPolyline));
  rec->labels = (HpglLabel *)NewPtr(kLabelStep * (Size)sizeof(HpglLabel));
  rec->points = (HpglPoint *)NewPtr(kPointStep * (Size)sizeof(HpglPoint));
  if (!rec->polylines || !rec->labels || !rec->points) {
    DisposePtr((Ptr)rec->polylines);
    DisposePtr((Ptr)rec->labels);
    DisposePtr((Ptr)rec->points);
    DisposePtr((Ptr)rec);
    return nullptr;
  }
  rec->polylineCapacity = kPolylineStep;
  rec->labelCapacity = kLabelStep;
  rec->pointCapacity = kPointStep;
  return rec;
}

void disposePlotRec(HpglPlotRec *rec) {
  if (!rec) return;
  // Handles and texts are reachable only through their arrays, so they go first.
  for (int32_t i = 0; i < rec->polylineCount; i++) DisposeHandle(rec->polylines[i].points);
  DisposePtr((Ptr)rec->polylines);
  for (int32_t i = 0; i < rec->labelCount; i++) DisposePtr((Ptr)rec->labels[i].text);
  DisposePtr((Ptr)rec->labels);
  DisposePtr((Ptr)rec->points);
  if (gCurPlotRec == rec) gCurPlotRec = nullptr;
  DisposePtr((Ptr)rec);
}

int addPlotPoint(int32_t x, int32_t y, uint8_t move) {
  HpglPlotRec *rec = gCurPlotRec;
  if (!rec) return 0;
  if (rec->pointCount >= kHpglMaxPlotPoints) {
    // The reader tests this flag after each command and ends the read as too large; a failed
    // growth returns 0 without setting it.
    rec->overLimit = 1;
    return 0;
  }
  if (rec->pointCount >= rec->pointCapacity) {
    /* Past a few thousand points the fixed step would copy the array quadratically often;
       the step grows with the array so that a large plot stays linear. */
    int32_t step = rec->pointCapacity < 1000 ? kPointStep : rec->pointCapacity;
    // Capacity runs 10, 20 and so on to 1000, then doubles to 2000, 4000 and beyond.
    if (rec->pointCapacity > INT32_MAX / 2 - step) return 0;
    void *p = growBlock(rec->points, rec->pointCount, rec->pointCapacity, step, sizeof(HpglPoint));
    if (!p) return 0;
    rec->points = (HpglPoint *)p;
    rec->pointCapacity += step;
  }
  HpglPoint &pt = rec->points[rec->pointCount++];
  pt.move = move;
  pt.x = x;
  pt.y = y;
  return 1;
}

HpglPlotRec *addPlotLabel(double x, double y, double direction, double height, double width,
                          const char *text) {
  HpglPlotRec *rec = gCurPlotRec;
  if (!rec) return nullptr;
  if (rec->labelCount >= kHpglMaxPlotLabels) {
    rec->overLimit = 1;
    return nullptr;
  }
  if (rec->labelCount >= rec->labelCapacity) {
    if (rec->labelCapacity > INT32_MAX / 2) return nullptr;
    void *p = growBlock(rec->labels, rec->labelCount, rec->labelCapacity, kLabelStep, sizeof(HpglLabel));
    if (!p) return nullptr;
    rec->labels = (HpglLabel *)p;
    rec->labelCapacity += kLabelStep;
  }
  HpglLabel &l = rec->labels[rec->labelCount++];
  l.x = x;
  l.y = y;
  l.direction = direction;
  l.width = width;
  l.height = height;
  // The label is already counted, so a failed text copy leaves it in place with nil text.
  l.text = nullptr;
  if (text) {
    size_t n = strlen(text);
    l.text = (char *)NewPtr((Size)(n + 1));
    if (l.text) memcpy(l.text, text, n + 1);
  }
  return rec;
}

void splitPlotPolylines(HpglPlotRec *rec) {
  if (!rec) return;
  int32_t start = -1;
  // With moves at 0 and 3 among six points, the runs are 0..2 and 3..5. Points before the first
  // move belong to no run, and a move at the very end draws nothing.
  for (int32_t i = 0; i < rec->pointCount; i++) {
    if (!rec->points[i].move) continue;
    if (start >= 0) addPlotPolyline(rec, start, i - 1);
    start = i;
  }
  if (start >= 0 && rec->pointCount > 0 && !rec->points[rec->pointCount - 1].move)
    addPlotPolyline(rec, start, rec->pointCount - 1);
}

int32_t trimRetrace(const HpglPlotRec *rec, int32_t first, int32_t last) {
  const HpglPoint *p = rec->points;
  int32_t found = -1;
  for (int32_t j = first + 1; j <= last - 1; j++) {
    /* A return to the start, not a repeat of it: a plot that marks its start with a dot
       (M A, D A, D B ...) would otherwise lose every stroke after the dot. */
    if (!samePoint(p[j], p[first]) || samePoint(p[j - 1], p[first])) continue;
    // For A B C A B C the return is at index 3, B matches B, and the run ends at 3. A differing
    // point keeps the whole run.
    for (int32_t i = 0; j + 1 + i < last; i++)
      if (!samePoint(p[j + 1 + i], p[first + 1 + i])) return last;
    found = j;
  }
  return found >= 0 ? found : last;
}

void addPlotPolyline(HpglPlotRec *rec, int32_t first, int32_t last) {
  if (last <= first) return;
  const bool closed = samePoint(rec->points[first], rec->points[last]);
  if (!closed) last = trimRetrace(rec, first, last);
  // A square drawn as A B C D A is stored as four points with open 0. A dot, A drawn to A, becomes
  // one closed point.
  const int32_t end = closed ? last - 1 : last;
  const int32_t count = end - first + 1;
  if (rec->polylineCount >= rec->polylineCapacity) {
    if (rec->polylineCapacity > INT32_MAX / 2) return;
    void *p = growBlock(rec->polylines, rec->polylineCount, rec->polylineCapacity, kPolylineStep,
                        sizeof(HpglPolyline));
    if (allocFailed(p)) return;
    rec->polylines = (HpglPolyline *)p;
    rec->polylineCapacity += kPolylineStep;
  }
  Handle h = NewHandle((Size)count * (Size)sizeof(DPoint));
  if (allocFailed(h)) return;
  const double k = gPickRadius / gHpglUnitsPerCm;
  // The handle is dereferenced after the last allocation, and nothing in the loop allocates, so
  // the pointer stays valid.
  DPoint *out = (DPoint *)*h;
  for (int32_t i = 0; i < count; i++) {
    out[i].x = rec->points[first + i].x * k;
    out[i].y = -(double)rec->points[first + i].y * k;
  }
  // The count rises only once the points exist, so an earlier return leaves no half-filled entry
  // for disposePlotRec to release.
  HpglPolyline &pl = rec->polylines[rec->polylineCount++];
  pl.count = count;
  pl.points = h;
  pl.open = closed ? 0 : 1;
}
