/*
 * onpolygon.h: the check that a placed piece lies where the engine laid its polygon: every
 * vertex of the piece's outline (marker units) on a vertex of the polygon as the independent
 * layout rebuild places it, times 5, within 1e-6.
 */
#ifndef VESTAMO_MARKER_NESTING_TESTS_ONPOLYGON_H
#define VESTAMO_MARKER_NESTING_TESTS_ONPOLYGON_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/nesting/layoutcheck/layoutcheck.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestpolygons.h"

/* Each vertex of the piece's outline (marker units) lies on some vertex of polygon i as the
   engine lays it, times 5, within 1e-6; and the counts agree. */
inline void expectOnPolygon(PatInstance **p, const NestRequest *r, int32_t i) {
  const LayoutInput in{r->polygonPoints, r->vertexCounts, r->polyCount, r->outPlaced,
                       r->outX, r->outY, r->outRot, r->outFlip, r->surfaceWidth};
  const std::vector<double> poly = placedLayoutPolygon(in, i);
  const PiecePolyRec *main = (*(*p)->outline)->main;
  const DPoint *pts = polyPoints(main);
  int32_t n = nestVertexCount(p);
  ASSERT_EQ(2 * n, (int32_t)poly.size()) << "polygon " << i;
  for (int32_t k = 0; k < n; k++) {
    const double x = (*p)->position.x + pts[k].x, y = (*p)->position.y + pts[k].y;
    double best = 1e99;
    for (size_t j = 0; j < poly.size(); j += 2)
      best = std::min(best, std::hypot(x - 5 * poly[j], y - 5 * poly[j + 1]));
    EXPECT_LT(best, 1e-6) << "polygon " << i << " vertex " << k << " at " << x << ", " << y;
  }
}

#endif
