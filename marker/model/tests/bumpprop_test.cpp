// bumpprop_test.cpp: random concave (star-shaped) pieces with spacing buffers bumped against each
// other in all four directions and with each outline choice. The polygon clipper is the oracle:
// where the bump stops the pieces share no more than a sliver, and 0.05 units further they
// overlap. A failing allocation in the bookkeeping changes no move.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "bumpfixture.h"
#include "marker/model/bump.h"
#include "marker/model/pieceoutline.h"

namespace {

using BumpProperty = BumpTest;

constexpr double kMaxSliver = 0.004 * 25.0;  /* 0.004 square centimetres in model units */

/* A star-shaped outline round (50, 50) and its buffer, the same rays grown by 3 units, so that
   the buffer holds the outline. */
void randomStar(std::mt19937 &rng, std::vector<DPoint> *pts, std::vector<DPoint> *buffer) {
  std::uniform_real_distribution<double> radius(8, 40), jitter(0.15, 0.85);
  const int n = 5 + (int)(rng() % 8);
  pts->clear();
  buffer->clear();
  for (int k = 0; k < n; k++) {
    const double a = 2 * M_PI * (k + jitter(rng)) / n, r = radius(rng);
    pts->push_back({50 + r * cos(a), 50 + r * sin(a)});
    buffer->push_back({50 + (r + 3) * cos(a), 50 + (r + 3) * sin(a)});
  }
}

struct Polys {
  const PiecePolyRec *main, *sew;
};

Polys polysOf(PatInstance **p) { return {(*(*p)->outline)->main, (*(*p)->outline)->sew}; }

DPoint along(int dir, double d) {
  switch (dir) {
    case 1: return {-d, 0};
    case 2: return {d, 0};
    case 4: return {0, -d};
    default: return {0, d};
  }
}

TEST_F(BumpProperty, ABumpStopsAtContact) {
  std::mt19937 rng(20261216);
  std::uniform_real_distribution<double> across(-45, 45);
  int contacts = 0, runs = 0;
  for (int pair = 0; pair < 40; pair++) {
    std::vector<DPoint> pa, ba, pb, bb;
    randomStar(rng, &pa, &ba);
    randomStar(rng, &pb, &bb);
    const double shift = across(rng);
    for (uint8_t choice : {0, 1, 2}) {
      for (int dir : {1, 2, 4, 8}) {
        SCOPED_TRACE(::testing::Message() << "pair " << pair << " choice " << (int)choice
                                          << " dir " << dir);
        BumpMarker m;
        m.fabric(0, 0, 3000, 3000, 3000);
        m.opts()->showFlag = choice;
        MPieceRec **ea = m.shape(0, pa, ba), **eb = m.shape(1, pb, bb);
        PatInstance **b = m.put(eb, 1000, 1000);
        const DPoint start = {pa[0].x - pb[0].x, pa[0].y - pb[0].y};
        const DPoint back = along(bumpOppositeDir(dir), 150);
        const DPoint side = dir <= 2 ? DPoint{0, shift} : DPoint{shift, 0};
        PatInstance **a = m.put(ea, 1000 + start.x + back.x + side.x,
                                1000 + start.y + back.y + side.y, true);
        DPoint move;
        int overlapping = 0;
        ASSERT_EQ(bumpSelectionDir(dir, &move, &overlapping), 1);
        EXPECT_EQ(overlapping, 0);
        runs++;

        const Polys A = polysOf(a), B = polysOf(b);
        ASSERT_TRUE(A.sew && B.sew);
        const DPoint at = {(*a)->position.x + move.x, (*a)->position.y + move.y};
        const DPoint bp = (*b)->position;
        if (choice == 0) {
          EXPECT_LE(overlapArea(A.sew, at, B.main, bp), kMaxSliver);
          EXPECT_LE(overlapArea(A.main, at, B.sew, bp), kMaxSliver);
        } else if (choice == 1) {
          EXPECT_LE(overlapArea(A.main, at, B.main, bp), kMaxSliver);
        } else {
          EXPECT_LE(overlapArea(A.sew, at, B.sew, bp), kMaxSliver);
        }

        /* Stopped short of the edge: it touches, so a little further overlaps. */
        double edgeT;
        DPoint edgeMove;
        ASSERT_TRUE(edgeTravel(dir, a, &edgeT, &edgeMove));
        if (std::fabs(move.x - edgeMove.x) + std::fabs(move.y - edgeMove.y) > 1e-6) {
          contacts++;
          const DPoint d = along(dir, 0.05);
          const DPoint further = {at.x + d.x, at.y + d.y};
          const double over = choice == 2 ? overlapArea(A.sew, further, B.sew, bp)
                                          : overlapArea(A.main, further, B.main, bp);
          EXPECT_GT(over, 1e-9);
        }

        /* The bookkeeping failing at any of its first allocations changes nothing. (With the
           mixed choice the overlap tests allocate too, so there a failure is not the
           bookkeeping's.) */
        for (long nth = 1; choice != 0 && nth <= 3; nth++) {
          DPoint again;
          overlapping = 0;
          tbMemFailAfter(nth, false);
          ASSERT_EQ(bumpSelectionDir(dir, &again, &overlapping), 1);
          tbMemFailAfter(0, false);
          gMemFailed = 0;
          EXPECT_EQ(again.x, move.x);
          EXPECT_EQ(again.y, move.y);
        }
      }
    }
  }
  EXPECT_GT(contacts, runs / 2) << "most bumps meet the other piece";
}

}  // namespace
