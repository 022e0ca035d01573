/*
 * labelgrid.cpp: the label search grid and its scan (see labelgrid.h).
 */
#include "output/plot/labelgrid.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"

namespace {

int32_t roundAway(double x) { return (int32_t)std::lround(x); }

/* The largest grid a block may hold. */
constexpr int64_t kMaxGridNodes = 1 << 24;

}  // namespace

LabelGridRec **makeLabelGrid(const LabelBox &box, int level, int32_t *cellWidth,
                             int32_t *cellHeight) {
  // A level below 1 gives one cell and so no nodes; one above 16 counts as 16.
  const int32_t cells = level < 1 ? 1 : level > 16 ? 1 << 16 : 1 << level;
  const int32_t cw = roundAway(std::fabs((double)box.right - box.left) / cells);
  const int32_t ch = roundAway(std::fabs((double)box.bottom - box.top) / cells);
  *cellWidth = cw;
  *cellHeight = ch;
  // Counted in 64 bits because level 16 gives 65535 squared, about 4.29 billion. Level 12 (4095
  // squared, 16769025) still fits the limit; level 13 is refused.
  const int64_t n = (int64_t)(cells - 1) * (cells - 1);
  if (n > kMaxGridNodes) {
    gMemFailed = 1;
    return nullptr;
  }
  const Size bytes = (Size)(offsetof(LabelGridRec, nodes) + (n ? n : 1) * sizeof(LabelGridPt));
  LabelGridRec **grid = (LabelGridRec **)NewHandle(bytes);
  if (allocFailed(grid)) return nullptr;
  (*grid)->count = (int32_t)n;
  LabelGridPt *p = (*grid)->nodes;
  // This order settles ties in scanLabelCells: the rightmost column comes first, and in it the
  // largest v. A box 10 wide at level 2 has cells of 2.5 rounded to 3, so its columns stand at
  // left + 9, + 6 and + 3.
  for (int32_t i = cells - 1; i >= 1; i--)
    for (int32_t j = cells - 1; j >= 1; j--) *p++ = {box.left + i * cw, box.top + j * ch};
  return grid;
}

int scanLabelCells(LabelGridRec **grid, double height, double width, LabelProbeProc probe,
                   const void *piece, int orientation, int vertical, int *best, DPoint *anchor) {
  if (!grid) return 0;
  const int32_t hh = roundAway(height / 2), hw = roundAway(width / 2);
  const bool swapped = gProgram != kProgramMarker && orientation == kLabelOrientationSwapped;
  for (int32_t k = 0; k < (*grid)->count; k++) {
    // The node is copied and the handle dereferenced afresh on each pass, so no pointer into the
    // block is held across the probe call.
    const LabelGridPt c = (*grid)->nodes[k];
    const double top = c.v - hh, bottom = c.v + hh, left = c.h - hw, right = c.h + hw;
    const int score = probe(left, top, right, bottom, piece);
    // The caller sets *best beforehand. Starting from 0, a rectangle that scores 0 never sets the
    // anchor.
    if (score <= *best) continue;
    *best = score;
    if (!swapped)
      *anchor = vertical ? makeDPt(right, bottom) : makeDPt(left, bottom);
    else
      *anchor = vertical ? makeDPt(left, bottom) : makeDPt(left, top);
    if (score == 8) return 1;
  }
  // No full fit, but *best and *anchor still describe the best rectangle found, if one beat the
  // starting score.
  return 0;
}

void disposeLabelGrid(LabelGridRec **grid) {
  if (grid) DisposeHandle((Handle)grid);
}
