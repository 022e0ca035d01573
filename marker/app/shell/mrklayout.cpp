/*
 * mrklayout.cpp: the marker window's panes and scale arithmetic (see mrklayout.h).
 */
#include "marker/app/shell/mrklayout.h"

#include <algorithm>
#include <cmath>

#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"

// Computes where the parts of a marker window lie and how its display scale may change.
// layoutMarkerPanes fills the shared gMrkPanes, which markerPaneAt then searches, so a layout must
// have run before a hit test means anything. The scale functions keep no state.
Rect gMrkPanes[kMrkPaneCount];
short gMrkValueBoxCentre = 0;

namespace {

Rect rectOf(int top, int left, int bottom, int right) {
  return Rect{(short)top, (short)left, (short)bottom, (short)right};
}

} // namespace

// The order of assignments matters: pane 3 hangs below pane 2, pane 6 starts at the right edge of
// pane 7, and pane 5 at that of pane 6.
void layoutMarkerPanes(const Rect *w, short b, short t, short h) {
  const Rect &m = *w;
  Rect *p = gMrkPanes;
  p[0] = rectOf(w->top + b, w->left + t, w->bottom + 50, w->right - 20);
  p[1] = rectOf(0, 0, b - 20, m.right - 20);
  p[2] = rectOf(m.bottom - 53, m.left + 7, m.bottom - 22, m.left + 42);
  p[3] = rectOf(p[2].bottom + 1, m.left, m.bottom - 1, m.left + 50);
  p[4] = rectOf(b, 0, b + h, t);
  p[7] = rectOf(b - 20, 0, b, 200);
  // The maximum keeps pane 6 from getting a negative width: a right edge of 210 gives 200 to 200,
  // which is empty.
  p[6] = rectOf(b - 20, p[7].right, b, std::max<int>(p[7].right, m.right - 20));
  p[5] = rectOf(b - 20, p[6].right, b - 12, m.right);
  p[8] = rectOf(m.top - 1, m.right - 20, b - 21, m.right + 1);
  p[9] = rectOf(m.bottom - 19, m.left + 51, m.bottom - 1, m.left + 699);
  gMrkValueBoxCentre = (short)((p[3].left + p[3].right) / 2);
  gGrowLimits.top = (short)(b + 70);
  gGrowLimits.left = kMrkMinWindowWidth;
}

int markerPaneAt(Point pt) {
  // Panes can overlap and the lowest index wins; right and bottom edges are outside.
  for (int i = 0; i < kMrkPaneCount; i++) {
    const Rect &r = gMrkPanes[i];
    if (pt.v >= r.top && pt.v < r.bottom && pt.h >= r.left && pt.h < r.right) return i;
  }
  return -1;
}

double maxMarkerScale(double fabricWidth, double fabricHeight, double offsetH, double offsetV) {
  // At least 1, so an empty fabric cannot divide by zero.
  const double w = std::max<int32_t>(1, roundHalfAway(fabricWidth));
  const double hgt = std::max<int32_t>(1, roundHalfAway(fabricHeight));
  return 0.97 * std::min((32737 - roundHalfAway(offsetH)) / w, (32687 - roundHalfAway(offsetV)) / hgt);
}

double minMarkerScale(double usedLength) {
  return usedLength < 10.0 ? 0.02 : 100.0 / (5.0 * usedLength);
}

bool checkZoomScale(double scale, double minScale, double maxScale) {
  return scale > minScale && scale < maxScale;
}

double zoomStepScale(double scale, int direction) {
  return direction == 1 ? scale * 1.2 : scale * 0.833333333333333;
}

void anchorScrollDelta(Point anchor, int32_t originH, int32_t originV, double factor,
                       int32_t *dh, int32_t *dv) {
  // Anchor 100 with origin 50 and factor 1.2 gives 180 - 150, a change of 30.
  const int32_t h = anchor.h + originH, v = anchor.v + originV;
  *dh = roundHalfAway(h * factor) - h;
  *dv = roundHalfAway(v * factor) - v;
}
