/*
 * outlinespots.cpp: grain line and label spot of outline records (see outlinespots.h).
 */
#include "marker/model/outlinespots.h"

#include <cmath>

#include "marker/model/mrkdoc.h"
#include "marker/model/piecepoly.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/rayprobe.h"
#include "output/plot/labelgrid.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"

namespace {

// Places the grain line and the label spot of a piece outline and gives the marker's shrink
// factors. For the grain, makeDefaultGrainLine and turnOutlineGrain settle an angle and go through
// grainLineAt, which lays the longest suitable scan line across the polygon. For the label,
// refitOutlineLabel runs findLabelSpot with smaller and smaller sizes, and labelRectScore rates
// the rectangles it tries. The marker parameters are read from gCurMarker at each call, so results
// follow the marker that is current then; without one the angle is 0 and the factors are 1.
const MrkParamRec *currentParams() {
  return gCurMarker && (*gCurMarker)->params ? *(*gCurMarker)->params : nullptr;
}

/* The entry-exit segment of a rightward ray at height y, or false. */
bool scanAt(const PiecePolyRec *poly, double minX, double y, DPoint *a, DPoint *b) {
  const DPoint *pts = polyPoints(poly);
  DPoint hit;
  int32_t edge;
  bool atVertex, side;
  // The ray starts 10 units left of the box, so it begins outside the polygon and its first hit
  // has to be an entry (side set).
  if (!rayEdgeRight({minX - 10, y}, 1, poly->count, pts, &hit, &edge, &atVertex, &side) ||
      !side)
    return false;
  DPoint out;
  // Starting 1 unit past the entry keeps the second ray from hitting the same edge again.
  if (!rayEdgeRight({hit.x + 1.0, y}, 1, poly->count, pts, &out, &edge, &atVertex, &side))
    return false;
  // At a vertex the side is not relied on, so such a hit still counts as the exit.
  if (side && !atVertex) return false; /* a second entry: no exit found */
  *a = hit;
  *b = out;
  return true;
}

DPoint rotateAbout(DPoint p, DPoint c, double cs, double sn) {
  const double dx = p.x - c.x, dy = p.y - c.y;
  return {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
}

}  // namespace

void findGrainScanline(const PiecePolyRec *poly, const double box[4], DPoint *p1, DPoint *p2) {
  const double minX = box[0], minY = box[1], maxX = box[2], maxY = box[3];
  const double ys[3] = {(minY + maxY) / 2, (2 * minY + maxY) / 3, (minY + 2 * maxY) / 3};
  DPoint a[3], b[3];
  double len[3];
  bool any = false;
  for (int i = 0; i < 3; i++) {
    // A height without a crossing keeps length 0 and leaves its two points unset; the choice below
    // then cannot pick it while another height has a crossing.
    len[i] = 0;
    if (scanAt(poly, minX, ys[i], &a[i], &b[i])) {
      const double dx = b[i].x - a[i].x, dy = b[i].y - a[i].y;
      // Squared lengths suffice for comparing and save the root.
      len[i] = dx * dx + dy * dy;
      any = true;
    }
  }
  if (!any) {
    *p1 = {minX, ys[0]};
    *p2 = {maxX, ys[0]};
    return;
  }
  /* The middle line unless one of the thirds is more than twice as long. */
  int pick = 0;
  // As the lengths are squared, a third wins from about 1.41 times the middle line: 100 against
  // 150 gives 20000 < 22500. When the lower third qualifies, the longer of the two thirds is
  // taken, and a tie goes to the upper one.
  if (2 * len[0] < len[1]) pick = len[1] <= len[2] ? 2 : 1;
  else if (2 * len[0] < len[2]) pick = 2;
  *p1 = a[pick];
  *p2 = b[pick];
}

namespace {

/* The computed grain line of the polygon laid along the direction of a degrees. */
int grainLineAt(double a, int swap, int arrowSide, const PiecePolyRec *poly, const double box[4],
                DPoint grain[3]) {
  // Below this angle the polygon is scanned as it stands, which saves the copy and its possible
  // failure.
  const bool turned = std::fabs(a) >= 0.0001;
  const PiecePolyRec *scan = poly;
  PiecePolyRec *copy = nullptr;
  double b[4] = {box[0], box[1], box[2], box[3]};
  if (turned) {
    /* Scan the polygon turned back by the angle, then turn the line forward. */
    copy = copyPiecePoly(poly);
    if (!copy) return 0;
    const DPoint c = {(box[0] + box[2]) / 2, (box[1] + box[3]) / 2};
    const double r = -a * M_PI / 180;
    // The loop runs through index count, so the point stored after the last counted one turns with
    // the rest and the outline stays closed.
    for (int32_t i = 0; i <= copy->count; i++)
      polyPoints(copy)[i] = rotateAbout(polyPoints(copy)[i], c, std::cos(r), std::sin(r));
    // The turned copy has other extents, so the scan heights must come from its own bounds and not
    // from the caller's box.
    polyBounds(copy, &b[0], &b[1], &b[2], &b[3]);
    scan = copy;
  }
  DPoint p1, p2;
  findGrainScanline(scan, b, &p1, &p2);
  if (swap) std::swap(p1, p2);
  // The step carries the sign of the direction, so both ends move inward even after a swap: 0 to
  // 80 becomes 10 to 70, and 80 to 0 becomes 70 to 10. Only x changes because the line is still
  // horizontal here.
  const double d = (p2.x - p1.x) * 0.125;
  p1.x += d;
  p2.x -= d;
  /* The arrow point: 5 units from point 2 along the perpendicular of the line. */
  const double lx = p2.x - p1.x, ly = p2.y - p1.y, l = std::hypot(lx, ly);
  // An arrowSide of 0 counts as negative. For a line from (10, 0) to (70, 0) a positive side puts
  // the arrow point at (70, 5), and swapping the ends puts it on the other side in y.
  const double s = arrowSide > 0 ? 5.0 : -5.0;
  DPoint p3 = l > 0 ? DPoint{p2.x - ly / l * s, p2.y + lx / l * s} : DPoint{p2.x, p2.y + s};
  grain[0] = p1;
  grain[1] = p2;
  grain[2] = p3;
  if (turned) {
    freePiecePoly(copy);
    const DPoint m = {(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
    const double r = a * M_PI / 180;
    for (int i = 0; i < 3; i++) grain[i] = rotateAbout(grain[i], m, std::cos(r), std::sin(r));
  }
  return 1;
}

double fabricGrainAngle() {
  const MrkParamRec *prm = currentParams();
  return prm ? prm->grainAngle : 0;
}

}  // namespace

int makeDefaultGrainLine(PatRec **pat, DPoint ref, int compute, int swap, int arrowSide,
                         const PiecePolyRec *poly, const double box[4], DPoint grain[3]) {
  // The pattern's own points are only shifted by ref: swap, arrowSide and the marker's grain angle
  // have no effect on them.
  if (pat && ((*pat)->options & 0x40) && !compute) {
    grain[0] = {(*pat)->grainStart.x - ref.x, (*pat)->grainStart.y - ref.y};
    grain[1] = {(*pat)->grainEnd.x - ref.x, (*pat)->grainEnd.y - ref.y};
    grain[2] = {(*pat)->grainArrow.x - ref.x, (*pat)->grainArrow.y - ref.y};
    return 1;
  }
  return grainLineAt(fabricGrainAngle(), swap, arrowSide, poly, box, grain);
}

int turnOutlineGrain(PieceOutlineRec **rec, double degrees) {
  // Having nothing to turn counts as success; 0 is kept for a failed polygon copy.
  if (!rec || std::fabs(degrees) < 0.0001 || ((*rec)->flags & kOutlineOwnGrain)) return 1;
  // The sew polygon takes precedence over the main one, and the box is measured from whichever is
  // used.
  const PiecePolyRec *shape = (*rec)->sew ? (*rec)->sew : (*rec)->main;
  if (!shape) return 1;
  double box[4];
  polyBounds(shape, &box[0], &box[1], &box[2], &box[3]);
  DPoint grain[3];
  // The line goes into a local array first, so a failure leaves the record's grain points as they
  // were.
  if (!grainLineAt(fabricGrainAngle() + degrees, 0, -1, shape, box, grain)) return 0;
  for (int i = 0; i < 3; i++) (*rec)->grain[i] = grain[i];
  return 1;
}

int labelRectScore(double left, double top, double right, double bottom,
                   const PiecePolyRec *poly) {
  const double mx = (left + right) / 2, my = (top + bottom) / 2;
  const DPoint test[8] = {{left, top},  {right, top},    {right, bottom}, {left, bottom},
                          {mx, top},    {mx, bottom},    {left, my},      {right, my}};
  int score = 0;
  for (const DPoint &p : test) score += ptInPolyRay(p, poly->count, polyPoints(poly)) ? 1 : 0;
  return score;
}

namespace {

// Adapts labelRectScore to the untyped piece pointer that scanLabelCells hands through.
int polyLabelProbe(double left, double top, double right, double bottom, const void *piece) {
  return labelRectScore(left, top, right, bottom, (const PiecePolyRec *)piece);
}

}  // namespace

DPoint findLabelSpot(const PiecePolyRec *poly, const double box[4], double h, double w,
                     bool *found, bool *turned, bool *memShort) {
  const LabelBox b = {(int32_t)std::lround(box[0]), (int32_t)std::lround(box[1]),
                      (int32_t)std::lround(box[2]), (int32_t)std::lround(box[3])};
  DPoint spot = {(b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0};
  // The best score carries over from level to level and into the turned pass, so a later rectangle
  // replaces the spot only by scoring strictly higher; on a tie the upright label stays.
  int best = 0;
  *found = *turned = *memShort = false;
  for (int pass = 0; pass < 2 && !*found && !*memShort; pass++) {
    const bool turn = pass == 1;
    // Each pass starts again at level 1. Leaving this loop because the cells got small ends only
    // the current pass, while a find or a memory shortage ends both.
    for (int level = 1; level <= 16 && !*found; level++) {
      int32_t cellW, cellH;
      LabelGridRec **grid = makeLabelGrid(b, level, &cellW, &cellH);
      if (!grid) {
        *memShort = true;
        break;
      }
      const int before = best;
      // The turned pass searches with height and width exchanged.
      DPoint anchor = spot;
      *found = scanLabelCells(grid, turn ? w : h, turn ? h : w, polyLabelProbe, poly, 0, turn,
                              &best, &anchor) != 0;
      disposeLabelGrid(grid);
      if (best > before) {
        spot = anchor;
        *turned = turn;
      }
      /* Finer grids only while the cells stay above two pick radii. */
      if (cellW < 10 || cellH < 10) break;
    }
  }
  return spot;
}

// Tries the label at full, half and then quarter size, and records the size and turn in the flags.
// Each search overwrites found and turned, so the turned flag belongs to the last search made.
void refitOutlineLabel(PieceOutlineRec **rec, double h, double w) {
  if (!outlineHoldsData(rec) || !(*rec)->main) return;
  (*rec)->flags &= (uint8_t) ~(kOutlineLabelHalf | kOutlineLabelQuarter | kOutlineLabelTurned);
  const PiecePolyRec *poly = (*rec)->main;
  double box[4];
  for (int i = 0; i < 4; i++) box[i] = (*rec)->box[i];
  bool found, turned, memShort;
  DPoint spot = findLabelSpot(poly, box, h, w, &found, &turned, &memShort);
  uint8_t flags = 0;
  if (!found) {
    spot = findLabelSpot(poly, box, h / 2, w / 2, &found, &turned, &memShort);
    if (found) flags |= kOutlineLabelHalf;
  }
  if (!found) {
    // A quarter-size label under 4 units high is not tried: h = 12 would give 3, so the half-size
    // spot and flag are kept although nothing fitted. With h = 20 the quarter is 5, and its flag
    // is set whether or not it fits.
    if (h / 4 < 4.0) {
      flags |= kOutlineLabelHalf;
    } else {
      spot = findLabelSpot(poly, box, h / 4, w / 4, &found, &turned, &memShort);
      flags |= kOutlineLabelQuarter;
    }
  }
  if (turned) flags |= kOutlineLabelTurned;
  (*rec)->labelSpot = spot;
  (*rec)->flags |= flags;
}

// The offsets are percentages: 4 gives 100 / 96, about 1.0417. An offset of 100 would divide by
// zero.
void shrinkFactors(double *sx, double *sy) {
  const MrkParamRec *p = currentParams();
  *sx = p ? 100.0 / (100.0 - p->offsetX) : 1.0;
  *sy = p ? 100.0 / (100.0 - p->offsetY) : 1.0;
}

// The inverse of shrinkFactors: an offset of 4 gives 0.96.
void unshrinkFactors(double *sx, double *sy) {
  const MrkParamRec *p = currentParams();
  *sx = p ? (100.0 - p->offsetX) / 100.0 : 1.0;
  *sy = p ? (100.0 - p->offsetY) / 100.0 : 1.0;
}
