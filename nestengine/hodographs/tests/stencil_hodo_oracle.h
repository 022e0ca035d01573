/*
 * stencil_hodo_oracle.h: the stencil hodograph judged by Clipper.
 *
 * Stencil A (with its KBF holes) and stencil B are placed as bestimme_schabl_hodograph_
 * vergroebert places them, independently of the engine: B is enlarged by its rectangle frame
 * (Clipper's Minkowski sum), flipped, turned and scaled about its reference point; A flipped,
 * turned and mirrored about its own. For sampled positions p of B's reference point, away from
 * every boundary of the result: p inside the outer boundary and inside no free region (the
 * hodograph's holes and the inner fits of A's holes) must mean that the two overlap, any other
 * p that they do not. A free position inside one of A's holes that no region covers is wrong
 * like any other.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_STENCIL_HODO_ORACLE_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_STENCIL_HODO_ORACLE_H

#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <string>
#include <vector>

#include "hodograph_oracle.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/hodographs/stencil_hodograph.h"

namespace shoracle {

struct Pose {
  int32_t flip = 0;
  double angle = 0.0;
  int32_t mirror = 0;   /* A only */
  double scale = 1.0;   /* B only */
};

/* The stencil hodograph copied out of the engine's arrays. */
struct StencilHodo {
  int32_t rc = -1;
  std::vector<Points> polys;
  std::vector<std::vector<int32_t>> extremes;
};

inline StencilHodo run(int32_t a, const Pose &pa, int32_t b, const Pose &pb, double fx, double fy,
                       int32_t type = STENCIL_HODO_TWO_STENCILS, int32_t coarsening = 0,
                       double dxA = 0.0, double dyA = 0.0, double dxB = 0.0, double dyB = 0.0) {
  double **aaPolys = nullptr, **aaAngles = nullptr, *aAreas = nullptr;
  int32_t *aCounts = nullptr, **aaExtremes = nullptr, n = 0;
  StencilHodo h;
  h.rc = bestimme_schabl_hodograph_vergroebert(a, pa.flip, pa.angle, dxA, dyA, pa.mirror, b,
                                               pb.flip, pb.angle, dxB, dyB, pb.scale, fx, fy,
                                               type, &aaPolys, &aCounts, &aaAngles, &aAreas,
                                               &aaExtremes, &n, 1, coarsening);
  for (int32_t i = 0; i < n; i++) {
    h.polys.push_back(points_of(aaPolys[i], aCounts[i]));
    h.extremes.push_back(std::vector<int32_t>(aaExtremes[i], aaExtremes[i] + 4));
  }
  free_stencil_hodograph(aaPolys, aCounts, aaAngles, aAreas, aaExtremes, n);
  return h;
}

inline Points placed(Points p, double rx, double ry, const Pose &pose, bool bStencilB) {
  int32_t n = point_count(p);
  if (pose.flip) flip_polygon(p.data(), nullptr, n, rx, ry, pose.flip);
  if (pose.angle != 0.0) rotate_polygon_about(p.data(), n, rx, ry, pose.angle, 1);
  if (!bStencilB && pose.mirror)
    for (size_t i = 1; i < p.size(); i += 2) p[i] = 2.0 * ry - p[i];
  if (bStencilB && pose.scale != 1.0)
    for (size_t i = 0; i < p.size(); i += 2) {
      p[i] = rx + (p[i] - rx) * pose.scale;
      p[i + 1] = ry + (p[i + 1] - ry) * pose.scale;
    }
  return p;
}

inline Points points_of_path(const ClipperLib::Path &path) {
  Points p;
  for (const ClipperLib::IntPoint &q : path)
    p.insert(p.end(), {(double)q.X / kClipperScale, (double)q.Y / kClipperScale});
  return p;
}

inline Points outline_of(const StencilOutlineRec *o) { return points_of(o->pts, o->count); }

/* Samples positions and compares the result with Clipper; returns the positions judged. */
inline int check(int32_t a, const Pose &pa, int32_t b, const Pose &pb, double fx, double fy,
                 std::mt19937 &rng, int samples, const std::string &what) {
  const StencilRec *pA = &stencil_table[a], *pB = &stencil_table[b];
  StencilHodo h = run(a, pa, b, pb, fx, fy);
  EXPECT_EQ(h.rc, 0) << what;
  if (h.rc != 0 || h.polys.empty()) return 0;

  /* The solid A: its outer outline minus its holes, placed. */
  ClipperLib::Paths outer = paths_of(
      {placed(outline_of(pA->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0]), pA->ref_x,
              pA->ref_y, pa, false)});
  std::vector<Points> holes;
  for (int32_t j = 0; j < pA->outline_counts[STENCIL_KIND_KBF][STENCIL_SLOT_HOLES]; j++)
    holes.push_back(placed(outline_of(pA->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_HOLES][j]),
                           pA->ref_x, pA->ref_y, pa, false));
  ClipperLib::Paths solid = holes.empty()
                                ? clipper_op(ClipperLib::ctUnion, outer, {})
                                : clipper_op(ClipperLib::ctDifference, outer, paths_of(holes));

  /* B enlarged by its frame, then placed. */
  Points b0 = outline_of(pB->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0]);
  std::vector<Points> moving;
  if (fx > 0.0 || fy > 0.0) {
    Points r = {fx, -fy, -fx, -fy, -fx, fy, fx, fy};
    ClipperLib::Paths grown = minkowski_oracle(b0, r, nullptr);
    for (const ClipperLib::Path &path : grown) moving.push_back(points_of_path(path));
  } else {
    moving.push_back(b0);
  }
  ClipperLib::Paths movingPaths;
  for (Points &m : moving) {
    Points q = placed(m, pB->ref_x, pB->ref_y, pb, true);
    movingPaths.push_back(clipper_path(q.data(), point_count(q)));
  }
  movingPaths = clipper_op(ClipperLib::ctUnion, movingPaths, {});

  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (size_t i = 0; i < h.polys[0].size(); i += 2) {
    x0 = fmin(x0, h.polys[0][i]);
    x1 = fmax(x1, h.polys[0][i]);
    y0 = fmin(y0, h.polys[0][i + 1]);
    y1 = fmax(y1, h.polys[0][i + 1]);
  }
  double delta = 0.01 * hypot(x1 - x0, y1 - y0);
  std::uniform_real_distribution<double> ux(x0 - 0.1 * (x1 - x0), x1 + 0.1 * (x1 - x0));
  std::uniform_real_distribution<double> uy(y0 - 0.1 * (y1 - y0), y1 + 0.1 * (y1 - y0));
  int judged = 0, wrong = 0;
  for (int s = 0; s < samples && wrong < 3; s++) {
    double px = ux(rng), py = uy(rng);
    if (distance_to_boundaries(px, py, h.polys) < delta) continue;
    judged++;
    bool bForbidden = inside_polygon(px, py, h.polys[0]);
    for (size_t i = 1; i < h.polys.size() && bForbidden; i++)
      if (inside_polygon(px, py, h.polys[i])) bForbidden = false;
    ClipperLib::Paths moved = movingPaths;
    ClipperLib::cInt ddx = (ClipperLib::cInt)llround((px - pB->ref_x) * kClipperScale);
    ClipperLib::cInt ddy = (ClipperLib::cInt)llround((py - pB->ref_y) * kClipperScale);
    for (ClipperLib::Path &path : moved)
      for (ClipperLib::IntPoint &q : path) q.X += ddx, q.Y += ddy;
    double area = clipper_paths_area(clipper_op(ClipperLib::ctIntersection, solid, moved));
    if (bForbidden != (area > 1e-9)) {
      wrong++;
      ADD_FAILURE() << what << ": at p = (" << px << ", " << py << ") the hodograph says "
                    << (bForbidden ? "overlap" : "free") << ", the overlap area is " << area;
    }
  }
  return judged;
}

}  // namespace shoracle

#endif
