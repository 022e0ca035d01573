// Insertion, merging and thinning of arrays of doubles and points, with the clamping of indices.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/realarrays.h"

namespace {

TEST(RealArrays, InsertClampsTheIndexAndTheCount) {
  const double src[] = {1, 2, 3};
  struct {
    long m, after;
    std::vector<double> want;
  } cases[] = {{2, 0, {1, 9, 9, 2, 3}}, {1, -1, {9, 1, 2, 3}}, {1, -7, {9, 1, 2, 3}},
               {1, 2, {1, 2, 3, 9}},    {1, 50, {1, 2, 3, 9}}, {-3, 1, {1, 2, 3}},
               {0, 1, {1, 2, 3}},       {-1, 0, {1, 2, 3}},    {3, 1, {1, 2, 9, 9, 9, 3}}};
  for (const auto &c : cases) {
    std::vector<double> dst(c.want.size() + 2, -1);
    insertDoubles(src, 3, c.m, 9, c.after, dst.data());
    dst.resize(c.want.size());
    EXPECT_EQ(dst, c.want) << c.m << " after " << c.after;
  }
}

// The point form clamps the same way; a count of 0 or -1 copies the source alone, and nothing
// is written past the n + m entries the caller made room for.
TEST(RealArrays, InsertDPointsAtEveryPositionAndCount) {
  const DPoint src[] = {{1, 0}, {2, 0}, {3, 0}};
  struct {
    long m, after;
    std::vector<double> wantX;
  } cases[] = {{1, 0, {1, 9, 2, 3}},  {2, 1, {1, 2, 9, 9, 3}}, {1, 2, {1, 2, 3, 9}},
               {1, 8, {1, 2, 3, 9}},  {1, -1, {9, 1, 2, 3}},   {0, 1, {1, 2, 3}},
               {-1, 1, {1, 2, 3}},    {-1, 9, {1, 2, 3}}};
  for (const auto &c : cases) {
    std::vector<DPoint> dst(c.wantX.size() + 1, makeDPt(-1, -1));
    insertDPoints(src, 3, c.m, makeDPt(9, 7), c.after, dst.data());
    std::vector<double> xs;
    for (size_t i = 0; i < c.wantX.size(); i++) xs.push_back(dst[i].x);
    EXPECT_EQ(xs, c.wantX) << c.m << " after " << c.after;
    EXPECT_EQ(dst[c.wantX.size()].x, -1) << "written past the end: " << c.m << " after " << c.after;
  }
  DPoint one[1];
  insertDPoints(nullptr, 0, 1, makeDPt(4, 5), 3, one);  // into an empty array
  EXPECT_EQ(one[0].y, 5);
}

TEST(RealArrays, MergePlacesEachValueAfterItsPositionAndNeverReadsPastTheSource) {
  const double src[] = {10, 20, 30, 40};
  const double vals[] = {1, 2, 3, 4};
  const long pos[] = {-2, 1, 1, 9};  // before the start, twice after 20, beyond the end
  double dst[8];
  insertDoublesAt(src, 4, 4, vals, pos, dst);
  EXPECT_EQ(std::vector<double>(dst, dst + 8), (std::vector<double>{1, 10, 20, 2, 3, 30, 40, 4}));
  insertDoublesAt(src, 4, -1, vals, pos, dst);
  EXPECT_EQ(std::vector<double>(dst, dst + 4), (std::vector<double>{10, 20, 30, 40}));
  const DPoint psrc[] = {{0, 0}, {1, 0}};
  const DPoint pvals[] = {{0.5, 0}, {7, 0}};
  const long ppos[] = {0, 5};
  DPoint pdst[4];
  insertDPointsAt(psrc, 2, 2, pvals, ppos, pdst);
  EXPECT_EQ(pdst[1].x, 0.5);
  EXPECT_EQ(pdst[2].x, 1);
  EXPECT_EQ(pdst[3].x, 7);
}

// Each point is compared with the last one kept, not with its neighbour: a creeping run of
// close steps is thinned until the distance from the kept point reaches the tolerance.
TEST(RealArrays, RemoveNearDuplicatesComparesWithTheLastPointKept) {
  DPoint pts[] = {{0, 0}, {0.3, 0}, {0.6, 0}, {0.9, 0}, {5, 5}, {5, 5.2}, {9, 9}};
  long dropped[6] = {-1, -1, -1, -1, -1, -1};
  EXPECT_EQ(removeNearDuplicates(pts, 7, 0.64, dropped), 3);  // within 0.8 of the kept point
  EXPECT_EQ(std::vector<long>(dropped, dropped + 3), (std::vector<long>{1, 2, 5}));
  const double wantX[] = {0, 0.9, 5, 9};
  for (int i = 0; i < 4; i++) EXPECT_EQ(pts[i].x, wantX[i]) << i;
  // The test is strict (a point exactly at the tolerance stays); no index list is fine too.
  DPoint edge[] = {{0, 0}, {1, 0}, {1, 0}};
  EXPECT_EQ(removeNearDuplicates(edge, 3, 1.0, nullptr), 1);
  EXPECT_EQ(removeNearDuplicates(edge, 0, 1.0, nullptr), 0);
}

TEST(RealArrays, BytesRemovalsSortAndSearch) {
  const uint8_t bytes[] = {1, 2, 3};
  uint8_t out[6] = {};
  insertBytes(bytes, 3, 2, 9, 0, out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{1, 9, 9, 2, 3}));
  struct {
    long at;
    std::vector<uint8_t> want;
  } removals[] = {{1, {1, 3}}, {0, {2, 3}}, {-4, {2, 3}}, {7, {1, 2}}};
  for (const auto &c : removals) {
    uint8_t r[2] = {};
    removeByte(bytes, 3, c.at, r);
    EXPECT_EQ(std::vector<uint8_t>(r, r + 2), c.want) << c.at;
  }
  const DPoint pts[] = {{0, 0}, {1, 1}, {2, 2}};
  DPoint pout[2];
  removeDPoint(pts, 3, 2, pout);
  EXPECT_EQ(pout[1].x, 1);
  const double reals[] = {0, 1, 2, 3, 4};
  const long gone[] = {0, 3};
  double rout[5] = {-1, -1, -1, -1, -1};
  removeDoublesAt(reals, 5, gone, 2, rout);
  EXPECT_EQ(std::vector<double>(rout, rout + 3), (std::vector<double>{1, 2, 4}));
  removeDoublesAt(reals, 5, gone, 0, rout);  // k below 1: nothing happens
  EXPECT_EQ(rout[0], 1);
  double v[] = {3, 1, 2, 1};
  int32_t tags[] = {30, 10, 20, 11};
  sortRealsWithTags(v, tags, 4);
  EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{1, 1, 2, 3}));
  EXPECT_EQ(std::vector<int32_t>(tags, tags + 4), (std::vector<int32_t>{10, 11, 20, 30}));
  const int16_t shorts[] = {5, -2, 7, -2};
  EXPECT_EQ(indexOfShort(shorts, 4, -2), 1);
  EXPECT_EQ(indexOfShort(shorts, 4, 8), -1);
  EXPECT_EQ(indexOfShort(shorts, 0, 5), -1);
}

}  // namespace
