/*
 * patlabel.cpp: placing a pattern's label inside its outline (see patlabel.h).
 */
#include "output/plot/patlabel.h"

#include <cmath>

#include "output/plot/devtext.h"
#include "output/plot/labelgrid.h"
#include "output/plot/plotitems.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/regions.h"

namespace {

/* Cells under this size are finer than the pick radius can tell apart. */
constexpr int32_t kMinLabelCell = 10;
// Level n splits a side of the box into 2 to the power n cells. This bounds the search apart from
// the cell size limit.
constexpr int kMaxLabelLevel = 16;
/* Below this quarter height a label is not worth shrinking a second time. */
constexpr double kMinQuarterHeight = 4.0;

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. The result must fit a short.
short roundAway(double x) { return (short)std::lround(x); }

// A toolbox Point holds the vertical coordinate first, hence y before x.
bool probeInside(double x, double y, RgnHandle rgn) {
  Point pt{roundAway(y), roundAway(x)};
  return PtInRgn(pt, rgn);
}

// Fits countLabelProbesInside to the probe callback of scanLabelCells. The untyped argument is the
// pattern handle that findLabelSpot passes along, so the two casts must agree.
int regionProbe(double left, double top, double right, double bottom, const void *piece) {
  return countLabelProbesInside(left, top, right, bottom, (PatRec **)piece);
}

int labelOrientation(void) { return gCurPatDoc ? (*gCurPatDoc)->grainDir : 0; }

/* The cell sizes level would give over the box, without making its grid. */
bool cellsTooSmall(const LabelBox &box, int level) {
  const double cells = (double)(1 << level);
  // One short side is enough to refuse the level. A side of 1000 gives cells of 16 at level 6,
  // which pass, and of 8 at level 7, which do not.
  return std::lround(std::fabs((double)box.right - box.left) / cells) < kMinLabelCell ||
         std::lround(std::fabs((double)box.bottom - box.top) / cells) < kMinLabelCell;
}

}  // namespace

// The result runs from 0 to 8, where 8 means that the four corners and four side midpoints are all
// inside. A pattern without a region gives 0.
int countLabelProbesInside(double left, double top, double right, double bottom, PatRec **pat) {
  RgnHandle rgn = (*pat)->region;
  if (!rgn) return 0;
  const double mx = std::lround((left + right) / 2), my = std::lround((top + bottom) / 2);
  const double pts[8][2] = {{left, top},  {right, bottom}, {left, bottom}, {right, top},
                            {mx, top},    {mx, bottom},    {left, my},     {right, my}};
  int n = 0;
  for (const auto &p : pts) n += probeInside(p[0], p[1], rgn);
  return n;
}

// Searches ever finer grids with the text horizontal, then again with it turned if nothing fitted.
// The pattern must already have a region, which placePatLabel sees to.
int findLabelSpot(double height, double width, PatRec **pat, DPoint *anchor, int *vertical) {
  const Rect &r = (**(*pat)->region).rgnBBox;
  const LabelBox box{r.left, r.top, r.right, r.bottom};
  const int orient = labelOrientation();
  // The centre of the box is the answer if no cell improves on it, so the anchor is set even when
  // the search fails.
  DPoint best = makeDPt((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  const DPoint centre = best;
  int score = 0, found = 0;
  int32_t cw = 0, ch = 0;
  *vertical = 0;

  int level = 1;
  LabelGridRec **grid = makeLabelGrid(box, level, &cw, &ch);
  found = scanLabelCells(grid, height, width, regionProbe, pat, orient, 0, &score, &best);
  // The cell sizes tested are those of the grid just scanned, so one grid finer than the limit can
  // still be tried: after cells of 16, those of 8 are scanned before the loop ends.
  while (!found && level < kMaxLabelLevel && cw >= kMinLabelCell && ch >= kMinLabelCell) {
    disposeLabelGrid(grid);
    grid = makeLabelGrid(box, ++level, &cw, &ch);
    if (!grid) break;
    found = scanLabelCells(grid, height, width, regionProbe, pat, orient, 0, &score, &best);
  }

  if (!found) {
    /* the text turned: height and width change places */
    DPoint cand = centre;
    level = 1;
    disposeLabelGrid(grid);
    grid = makeLabelGrid(box, level, &cw, &ch);
    for (;;) {
      // The score carries over from the horizontal search, so a turned spot replaces the
      // horizontal one only by beating it. Against a horizontal score of 5, a turned 5 changes
      // nothing and a 6 takes over. Until then the result stays in cand.
      const int before = score;
      found = scanLabelCells(grid, width, height, regionProbe, pat, orient, 1, &score, &cand);
      if (score > before) {
        best = cand;
        *vertical = 1;
      }
      if (found) break;
      // Here the next level is tested before its grid is made, unlike in the horizontal search.
      if (++level >= kMaxLabelLevel || cellsTooSmall(box, level)) break;
      disposeLabelGrid(grid);
      grid = makeLabelGrid(box, level, &cw, &ch);
      if (!grid) break;
    }
  }
  disposeLabelGrid(grid);
  *anchor = best;
  return found;
}

// Tries full, half and quarter size in turn. A pattern needs a region that is not empty even when
// its label goes along the grain.
int placePatLabel(PatRec **pat, double height, double width, DPoint *anchor, uint8_t *scale) {
  if (!pat || !*pat) return 0;
  if (!(*pat)->region && !makePatRgn(pat)) return 0;
  if (!(*pat)->region || EmptyRgn((*pat)->region)) return 0;
  (*pat)->options &= ~(uint32_t)kPatOptLabelTurned;
  *scale = kLabelFull;
  if ((*pat)->options & kPatOptLabelAlongGrain) {
    double c = 0, s = 0;
    int32_t dx = 0, dy = 0;
    // Only the anchor is kept; the direction and the offsets are discarded. The label stays full
    // size and no fit is checked.
    textAlongLine((*pat)->grainStart, (*pat)->grainEnd, 0, height, anchor, &c, &s, &dx, &dy);
    return 1;
  }
  double h = height, w = width;
  // With swapped orientation a block 20 high and 100 wide is searched as 100 by 20, and the
  // quarter-height limit below then applies to the swapped height.
  if (labelOrientation() == kLabelOrientationSwapped) {
    h = width;
    w = height;
  }
  int vertical = 0;
  if (!findLabelSpot(h, w, pat, anchor, &vertical)) {
    DPoint half;
    // Height 12 that fails at half size has a quarter height of 3, under the limit, so the best
    // half-size spot is kept. Height 16 gives 4 and goes on to quarter size.
    if (findLabelSpot(h / 2, w / 2, pat, &half, &vertical)) {
      *anchor = half;
      *scale = kLabelHalf;
    } else if (h / 4 < kMinQuarterHeight) {
      *anchor = half;
      *scale = kLabelHalf;
    } else {
      // The result is not tested, since this is the last size: its best spot is taken whether or
      // not it fits.
      findLabelSpot(h / 4, w / 4, pat, anchor, &vertical);
      *scale = kLabelQuarter;
    }
  }
  // Each findLabelSpot call resets vertical, and the last call made is the one whose anchor was
  // kept, so the bit matches the anchor.
  if (vertical) (*pat)->options |= kPatOptLabelTurned;
  return 1;
}
