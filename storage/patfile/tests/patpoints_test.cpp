/*
 * patpoints_test.cpp: the point list of a ring in the pattern record.
 */
#include "storage/patfile/patpoints.h"

#include <gtest/gtest.h>

#include <string.h>

#include "geometry/bound.h"
#include "platform/toolbox/memory.h"
#include "storage/files/tests/memfile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds a closed ring from a list of points and keeps the list, so that a test can compare what
// it reads with what went in. The handle is only a carrier for makeBoundFromPts and is disposed at
// once; the ring itself lives until the destructor.
struct Ring {
  explicit Ring(std::vector<DPoint> pts) : points(pts) {
    Handle h = NewHandle((long)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    first = makeBoundFromPts(nullptr, (long)pts.size(), h);
    DisposeHandle(h);
  }
  ~Ring() { disposeBound(first); }
  std::vector<DPoint> points;
  VertexRec *first;
};

class PatPoints : public ::testing::Test {
 protected:
  void SetUp() override { alertLogClear(); }
};

TEST_F(PatPoints, TheRingsPositionsRoundTripInRingOrder) {
  Ring ring({{0, 0}, {10.5, 0}, {10.5, -4}, {1, 2}});
  ASSERT_NE(ring.first, nullptr);
  MemFile f;
  ASSERT_EQ(writeBoundPts(ring.first, f.ref), 1);
  Bytes b = f.bytes();
  // A four-byte count, then x and y as 8-byte doubles for each of the 4 points: 68 bytes. The
  // second point therefore starts at 4 + 16 = 20.
  ASSERT_EQ(b.size(), 4u + 4 * 16);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0, 0, 0, 4}));
  /* x of the second point, 10.5 */
  EXPECT_EQ(Bytes(b.begin() + 20, b.begin() + 28), (Bytes{0x40, 0x25, 0, 0, 0, 0, 0, 0}));
  MemFile in(b);
  long n = -1;
  Handle h = readBoundPts(in.ref, &n);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(n, 4);
  for (long i = 0; i < n; i++) {
    EXPECT_EQ(((DPoint *)*h)[i].x, ring.points[i].x) << i;
    EXPECT_EQ(((DPoint *)*h)[i].y, ring.points[i].y) << i;
  }
  DisposeHandle(h);
  EXPECT_EQ(alertLogCount(), 0);
}

TEST_F(PatPoints, BadCountsAndTruncatedListsAreRefusedWithAMessage) {
  Ring ring({{0, 0}, {1, 0}, {1, 1}});
  MemFile f;
  ASSERT_EQ(writeBoundPts(ring.first, f.ref), 1);
  const Bytes good = f.bytes();
  std::vector<Bytes> bad;
  for (size_t len = 0; len < good.size(); len++) bad.emplace_back(good.begin(), good.begin() + len);
  // The counts are zero, -1, one far too large for the data, and 4 where only 3 points follow. The
  // last is refused because the list ends too early.
  for (Bytes count : {Bytes{0, 0, 0, 0}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}, Bytes{0x7F, 0, 0, 0},
                      Bytes{0, 0, 0, 4}}) {
    Bytes b = good;
    std::copy(count.begin(), count.end(), b.begin());
    bad.push_back(b);
  }
  for (const Bytes &b : bad) {
    alertLogClear();
    MemFile in(b);
    long n = -1;
    EXPECT_EQ(readBoundPts(in.ref, &n), nullptr) << b.size();
    // n starts at -1, so this shows that the reader sets the count to 0 when it refuses, instead
    // of leaving it untouched.
    EXPECT_EQ(n, 0);
    EXPECT_GE(alertLogCount(), 1) << b.size();
  }
}

TEST_F(PatPoints, AFailedWriteReturnsZero) {
  Ring ring({{0, 0}, {1, 0}, {1, 1}});
  gQuietAlerts = 1;
  // The whole list takes 4 + 3 * 16 = 52 bytes, so each capacity from 0 to 51 cuts it off
  // somewhere, in the count or in a point.
  for (long cap = 0; cap < 4 + 3 * 16; cap++) {
    MemFile f;
    f.limitTo(cap);
    EXPECT_EQ(writeBoundPts(ring.first, f.ref), 0) << cap;
  }
  gQuietAlerts = 0;
}

}  // namespace
