/*
 * patedges_test.cpp: one edge record of the pattern record.
 */
#include "storage/patfile/patedges.h"

#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <iterator>

#include "geometry/edge.h"
#include "geometry/spline.h"
#include "patmodel/grule.h"
#include "patmodel/splinegrules.h"
#include "platform/toolbox/memory.h"
#include "storage/files/fileheader.h"
#include "storage/files/tests/memfile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Both widths get distinct values that a double holds exactly, so the tests can compare them with
// ==. A spline edge also gets a recognisable third point and a rule array with one entry. The
// point count is set before the arrays are allocated, because the allocation is given nothing but
// the spline. The caller disposes the edge.
EdgeRec *makeEdge(bool spline, uint16_t flags) {
  EdgeRec *e = newEdge();
  e->flags = flags;
  e->seamWidth = 1.25;
  e->ringSeamWidth = -0.5;
  if (spline) {
    e->curveType = kCurveSpline;
    e->spline = newEdgeSpline();
    e->spline->count = 4;
    e->spline->resolution = 3;
    EXPECT_EQ(allocSplineArraysPts(e->spline, 0), 1);
    ((DPoint *)*e->spline->pts)[2] = DPoint{7, 8};
    Handle a = newSplineGRuleArray(e->spline);
    splineGRuleEntries(a)[0] = newGRule(0, 2);
    setSplineGRules(e, a);
  }
  return e;
}

Bytes written(EdgeRec *e) {
  MemFile f;
  EXPECT_EQ(writeEdgeRecord(e, f.ref), 1);
  return f.bytes();
}

/* nil when refused; then the edge was left straight without curve data or rules */
EdgeRec *readBack(const Bytes &b) {
  MemFile f(b);
  EdgeRec *e = newEdge();
  if (!readEdgeRecord(e, f.ref)) {
    EXPECT_EQ(e->curveType, kCurveLine);
    EXPECT_EQ(e->spline, nullptr);
    EXPECT_EQ(e->splineGRules, nullptr);
    disposeEdge(e);
    return nullptr;
  }
  // The edge now belongs to the caller, who must dispose it.
  return e;
}

class PatEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    alertLogClear();
    // readEdgeRecord takes the file version from this global, not from the record. Tests that
    // lower it rely on TearDown to set it back.
    gReadFileVersion = kCurFileVersion;
  }
  void TearDown() override { gReadFileVersion = kCurFileVersion; }
};

// The writer stores all the flag bits, but the reader keeps only 0x2000: 0x2010 is read back as
// 0x2000, and 0x0011 as 0.
TEST_F(PatEdges, RoundTripKeepsCurveWidthsAndOnlyTheStoredCurveFlag) {
  struct Case { bool spline; uint16_t flags; uint16_t readFlags; };
  for (Case c : {Case{false, 0x2000, 0x2000}, Case{false, 0x0011, 0}, Case{true, 0x2010, 0x2000},
                 Case{true, 0, 0}}) {
    EdgeRec *e = makeEdge(c.spline, c.flags);
    Bytes b = written(e);
    // The record starts with a four-byte kind, 4 for a spline and 1 for a straight edge, then the
    // flags with the high byte first: 0x2010 gives 0x20, 0x10.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 6),
              (Bytes{0, 0, 0, (unsigned char)(c.spline ? 4 : 1), (unsigned char)(c.flags >> 8),
                     (unsigned char)c.flags}));
    if (!c.spline) {
      // 4 bytes of kind, 2 of flags and two widths of 8 bytes each make 22.
      EXPECT_EQ(b.size(), 22u);
    }
    EdgeRec *back = readBack(b);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->flags, c.readFlags);
    EXPECT_EQ(back->curveType, e->curveType);
    EXPECT_EQ(back->seamWidth, 1.25);
    EXPECT_EQ(back->ringSeamWidth, -0.5);
    if (c.spline) {
      ASSERT_NE(back->spline, nullptr);
      EXPECT_EQ(((DPoint *)*back->spline->pts)[2].y, 8.0);
      ASSERT_EQ(splineGRuleCount(getSplineGRules(back)), 1);
      EXPECT_TRUE(equalGRules(splineGRuleEntries(getSplineGRules(back))[0],
                              splineGRuleEntries(getSplineGRules(e))[0]));
    }
    // The reader dropped some flag bits, so they are restored before the second write; otherwise
    // the bytes could not match.
    back->flags = e->flags;
    EXPECT_EQ(written(back), b);
    disposeEdge(back);
    disposeEdge(e);
  }
  EXPECT_EQ(alertLogCount(), 0);
}

TEST_F(PatEdges, BeforeVersion3128TheFlagsAreAbsent) {
  EdgeRec *e = makeEdge(true, 0x2000);
  Bytes b = written(e);
  // Cuts out the two flag bytes behind the kind, which turns the current record into one of the
  // older layout.
  b.erase(b.begin() + 4, b.begin() + 6);
  gReadFileVersion = kVerEdgeFlags - 1;
  EdgeRec *back = readBack(b);
  ASSERT_NE(back, nullptr);
  // The edge was made with 0x2000, the one bit that survives reading, so 0 shows that no flags
  // were read. The width check below shows that the fields behind them were not shifted by two
  // bytes.
  EXPECT_EQ(back->flags, 0);
  EXPECT_EQ(back->ringSeamWidth, -0.5);
  disposeEdge(back);
  disposeEdge(e);
}

TEST_F(PatEdges, TruncatedOrUnknownRecordsAreRefusedAndLeaveAStraightEdge) {
  for (bool spline : {false, true}) {
    EdgeRec *e = makeEdge(spline, 0);
    const Bytes good = written(e);
    for (size_t len = 0; len < good.size(); len++) {
      alertLogClear();
      EXPECT_EQ(readBack(Bytes(good.begin(), good.begin() + len)), nullptr) << len;
      EXPECT_GE(alertLogCount(), 1) << len;
    }
    disposeEdge(e);
  }
  EdgeRec *e = makeEdge(false, 0);
  Bytes unknown = written(e);
  // Changes the low byte of the kind from 1 to 3, a kind the reader does not know. The length
  // stays right, so the kind alone causes the refusal.
  unknown[3] = 3;
  alertLogClear();
  EXPECT_EQ(readBack(unknown), nullptr);
  EXPECT_GE(alertLogCount(), 1);
  disposeEdge(e);
}

TEST_F(PatEdges, AFailedWriteReturnsZero) {
  EdgeRec *e = makeEdge(true, 0);
  const long length = (long)written(e).size();
  gQuietAlerts = 1;
  for (long cap = 0; cap < length; cap++) {
    MemFile f;
    f.limitTo(cap);
    EXPECT_EQ(writeEdgeRecord(e, f.ref), 0) << cap;
  }
  gQuietAlerts = 0;
  // The failed writes must leave the edge able to produce a record of the same length as before.
  EXPECT_EQ(written(e).size(), (size_t)length);
  disposeEdge(e);
}

TEST_F(PatEdges, TheFuzzSeedsAreWholeRecordsOfTheirVersion) {
  struct Seed { const char *name; long version; int edges; };
  const Seed seeds[] = {{"straight_and_spline", kCurFileVersion, 2},
                        {"before_edge_flags", kVerEdgeFlags - 1, 2},
                        {"before_fixed_count", kVerSplineFixed - 1, 1}};
  for (const Seed &s : seeds) {
    std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/storage/patfile/fuzz/edge_record/corpus/" +
                         s.name, std::ios::binary);
    Bytes b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(b.size(), 1u) << s.name;
    gReadFileVersion = s.version;
    // The first byte of a seed is not part of the record, so it is skipped; the version comes from
    // the table above instead.
    MemFile f(Bytes(b.begin() + 1, b.end()));
    for (int i = 0; i < s.edges; i++) {
      EdgeRec *e = newEdge();
      EXPECT_EQ(readEdgeRecord(e, f.ref), 1) << s.name << " " << i;
      EXPECT_EQ(e->ringSeamWidth, -0.5) << s.name << " " << i;
      disposeEdge(e);
    }
    long pos = -1;
    getDocFilePos(f.ref, &pos);
    // The edges must use up the seed exactly. A reader that took too few bytes for the version
    // would pass the checks above and be caught here.
    EXPECT_EQ(pos, (long)b.size() - 1) << s.name;
  }
  EXPECT_EQ(alertLogCount(), 0);
}

}  // namespace
