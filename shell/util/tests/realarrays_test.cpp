// Insertion and merging into arrays of doubles and points, with the clamping of indices.
#include <gtest/gtest.h>

#include <vector>

#include "shell/util/realarrays.h"

namespace {

// Runs the insert and merge routines on small arrays and compares the resulting order. In the
// insertion cases the value 9 goes in after the given source index: -1 or lower puts it in front,
// 50 puts it behind the last element, and a count of -3 inserts nothing.
TEST(RealArrays, InsertClampsTheIndexAndTheCount) {
  const double src[] = {1, 2, 3};
  struct {
    long m, after;
    std::vector<double> want;
  } cases[] = {{2, 0, {1, 9, 9, 2, 3}}, {1, -1, {9, 1, 2, 3}}, {1, -7, {9, 1, 2, 3}},
               {1, 2, {1, 2, 3, 9}},    {1, 50, {1, 2, 3, 9}}, {-3, 1, {1, 2, 3}}};
  for (const auto &c : cases) {
    std::vector<double> dst(c.want.size() + 2, -1);
    insertRealsAt(src, 3, c.m, 9, c.after, dst.data());
    dst.resize(c.want.size());
    EXPECT_EQ(dst, c.want) << c.m << " after " << c.after;
  }
  const DPoint pts[] = {{0, 0}, {1, 1}};
  DPoint out[3];
  insertDPtsAt(pts, 2, 1, makeDPt(5, 5), 0, out);
  EXPECT_EQ(out[1].x, 5);
  EXPECT_EQ(out[2].x, 1);
}

TEST(RealArrays, MergePlacesEachValueAfterItsPositionAndNeverReadsPastTheSource) {
  const double src[] = {10, 20, 30, 40};
  const double vals[] = {1, 2, 3, 4};
  const long pos[] = {-2, 1, 1, 9};  // before the start, twice after 20, beyond the end
  double dst[8];
  // Position 1 occurs twice, and 2 and 3 land after 20 in the order they have in vals.
  mergeRealsAt(src, 4, 4, vals, pos, dst);
  EXPECT_EQ(std::vector<double>(dst, dst + 8), (std::vector<double>{1, 10, 20, 2, 3, 30, 40, 4}));
  // With a negative count the result is just the four source values.
  mergeRealsAt(src, 4, -1, vals, pos, dst);
  EXPECT_EQ(std::vector<double>(dst, dst + 4), (std::vector<double>{10, 20, 30, 40}));
  const DPoint psrc[] = {{0, 0}, {1, 0}};
  const DPoint pvals[] = {{0.5, 0}, {7, 0}};
  const long ppos[] = {0, 5};
  DPoint pdst[4];
  mergeDPtsAt(psrc, 2, 2, pvals, ppos, pdst);
  EXPECT_EQ(pdst[1].x, 0.5);
  EXPECT_EQ(pdst[2].x, 1);
  EXPECT_EQ(pdst[3].x, 7);
}

}  // namespace
