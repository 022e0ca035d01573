/*
 * patsplines_test.cpp: spline data and spline grade rules of the pattern record.
 */
#include "storage/patfile/patsplines.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

#include "geometry/edge.h"
#include "geometry/spline.h"
#include "patmodel/grule.h"
#include "patmodel/splinegrules.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/fileheader.h"
#include "storage/files/grulerec.h"
#include "storage/files/tests/memfile.h"

namespace {

using Bytes = std::vector<unsigned char>;


/* A spline edge of count nodes+1 with every array entry distinct; fixed 0 = uniform. */
EdgeRec *splineEdge(int32_t count, int32_t res, int32_t fixed) {
  // The spline record has to be attached and its count and resolution set before the arrays are
  // allocated, because the array sizes follow from these numbers.
  EdgeRec *e = newEdge();
  e->curveType = kCurveSpline;
  e->spline = newEdgeSpline();
  e->spline->count = count;
  e->spline->resolution = res;
  EXPECT_EQ(allocSplineArraysPts(e->spline, fixed), 1);
  long c, n, k, p;
  splineSizes(e->spline, &c, &n, &k, &p);
  // The numbering runs on from one point array into the next, so a value written to the wrong
  // place or the wrong array shows up in the comparison.
  double v = 1.0;
  for (Handle h : {e->spline->nodes, e->spline->ctrlPts, e->spline->pts}) {
    long cnt = GetHandleSize(h) / (long)sizeof(DPoint);
    for (long i = 0; i < cnt; i++, v += 1.0) ((DPoint *)*h)[i] = DPoint{v, -v / 4};
  }
  for (long i = 0; i < k; i++) ((double *)*e->spline->knots)[i] = 0.5 * i;
  return e;
}

/* Per-node rules at the given places (the others nil). */
void addRules(EdgeRec *e, std::vector<int> at) {
  // The array takes its number of places from the spline, so the spline must be complete first.
  // With count 5 there are two places, so only 0 and 1 may be asked for.
  Handle a = newSplineGRuleArray(e->spline);
  for (int i : at) {
    GRuleRec **r = newGRule(1, 3);
    (*r)->deltas[2] = DPoint{0.5, -0.25 * i};
    (*r)->sizeNames[0] = dupSizeName("36", nullptr);
    splineGRuleEntries(a)[i] = r;
  }
  setSplineGRules(e, a);
}

Bytes writeEdgeCurve(EdgeRec *e) {
  MemFile f;
  // The data goes before the rules because readEdgeCurve takes them in that order from one stream.
  EXPECT_EQ(writeSplineData(e->spline, f.ref), 1);
  EXPECT_EQ(writeSplineGRules(e, f.ref), 1);
  return f.bytes();
}

/* Reads curve data and rules into a new spline edge; nil (nothing left) when refused. */
EdgeRec *readEdgeCurve(const Bytes &b) {
  MemFile f(b);
  EdgeRec *e = newEdge();
  // readEdgeData chooses what to read by the curve type, so the type is set before the call. A
  // refusal must turn the edge back into a line without a spline.
  e->curveType = kCurveSpline;
  if (!readEdgeData(e, f.ref)) {
    EXPECT_EQ(e->curveType, kCurveLine);
    EXPECT_EQ(e->spline, nullptr);
    disposeEdge(e);
    return nullptr;
  }
  if (!readSplineGRules(e, f.ref)) {
    EXPECT_EQ(getSplineGRules(e), nullptr);
    disposeEdge(e);
    return nullptr;
  }
  // Stopping short or running over would throw off whatever follows in a real file, so the
  // position has to equal the length of the bytes given.
  long pos = -1;
  getDocFilePos(f.ref, &pos);
  EXPECT_EQ(pos, (long)b.size()) << "the readers stop at the end of what they read";
  return e;
}

// The ASSERT lines leave only this helper, not the calling test. The test runs on and still
// disposes its edges.
void expectSameCurve(EdgeRec *a, EdgeRec *b) {
  SplineRec *s = a->spline, *t = b->spline;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(s->count, t->count);
  EXPECT_EQ(s->resolution, t->resolution);
  EXPECT_EQ(s->fixedPtCount, t->fixedPtCount);
  for (auto [h, g] : {std::pair{s->nodes, t->nodes}, {s->ctrlPts, t->ctrlPts}, {s->pts, t->pts},
                      {s->knots, t->knots}}) {
    // Equal sizes are required first, so that memcmp stays inside both blocks. Comparing bytes
    // also lets a NaN equal itself, which matters when altered files are read.
    ASSERT_EQ(GetHandleSize(h), GetHandleSize(g));
    EXPECT_EQ(memcmp(*h, *g, GetHandleSize(h)), 0);
  }
  Handle ra = getSplineGRules(a), rb = getSplineGRules(b);
  ASSERT_EQ(splineGRuleCount(ra), splineGRuleCount(rb));
  // Presence is compared apart from the count, so that a missing array does not pass for an empty
  // one.
  ASSERT_EQ(ra == nullptr, rb == nullptr);
  for (long i = 0; i < splineGRuleCount(ra); i++)
    EXPECT_TRUE(equalGRules(splineGRuleEntries(ra)[i], splineGRuleEntries(rb)[i])) << i;
}

class PatSplines : public ::testing::Test {
 protected:
  void SetUp() override {
    alertLogClear();
    gReadFileVersion = kCurFileVersion;
  }
  // The version and the quiet flag are globals that some tests change. Resetting them here also
  // covers a test that an ASSERT ended early.
  void TearDown() override {
    gReadFileVersion = kCurFileVersion;
    gQuietAlerts = 0;
  }
};

TEST_F(PatSplines, FiveNodesAtResolutionSevenStoreArraysOf4_6_22_10AndReadBackTheSame) {
  EdgeRec *e = splineEdge(5, 7, 0);
  addRules(e, {0, 1});
  Bytes b = writeEdgeCurve(e);
  // For count 5 and resolution 7 this gives 12 + 512 + 80 = 604 bytes. Each rule takes 80, so the
  // whole is 604 + 1 + 160 = 765.
  const long data = 12 + 16 * (4 + 6 + 22) + 8 * 10;
  const long rule = 1 + 71 + 3 * 2 + 2;  /* flag, 3 sizes, names "36", "", "" */
  ASSERT_EQ((long)b.size(), data + 1 + 2 * rule);
  // The header is three longs, high byte first: count, resolution and fixed count.
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 12), (Bytes{0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 0}));
  EXPECT_EQ(b[data], 1) << "presence";
  EXPECT_EQ(b[data + 1], 1) << "flag of place 0";
  EXPECT_EQ(b[data + 1 + rule], 1) << "flag of place 1";
  EdgeRec *back = readEdgeCurve(b);
  ASSERT_NE(back, nullptr);
  expectSameCurve(e, back);
  EXPECT_EQ(writeEdgeCurve(back), b);
  EXPECT_EQ(alertLogCount(), 0);
  disposeEdge(back);
  disposeEdge(e);
}

TEST_F(PatSplines, RoundTripsKeepFixedCountsEmptyPlacesAndMissingArrays) {
  struct Case { int32_t count, res, fixed; std::vector<int> rules; bool array; };
  // Count 3 is tried without an array and with one that has no rules, since the two must stay
  // distinct. Count 6 fills only the last of its three places, so the nil places before it must
  // keep their position.
  const Case cases[] = {
      {3, 4, 0, {}, false}, {3, 4, 0, {}, true}, {6, 2, 0, {2}, true},
      {4, 9, 17, {0}, true}, {8, 1, 0, {}, true},
  };
  for (const Case &c : cases) {
    EdgeRec *e = splineEdge(c.count, c.res, c.fixed);
    if (c.array) addRules(e, c.rules);
    Bytes b = writeEdgeCurve(e);
    EdgeRec *back = readEdgeCurve(b);
    ASSERT_NE(back, nullptr) << c.count;
    expectSameCurve(e, back);
    EXPECT_EQ(writeEdgeCurve(back), b) << c.count;
    disposeEdge(back);
    disposeEdge(e);
  }
}

TEST_F(PatSplines, BeforeVersion3035TheFixedCountIsAbsentAndThePolylineUniform) {
  EdgeRec *e = splineEdge(5, 7, 0);
  Bytes b = writeEdgeCurve(e);
  // Bytes 8 to 11 hold the fixed count, the third long of the header. Cutting them out gives the
  // older layout, which the version set below announces.
  b.erase(b.begin() + 8, b.begin() + 12);
  gReadFileVersion = kVerSplineFixed - 1;
  EdgeRec *back = readEdgeCurve(b);
  ASSERT_NE(back, nullptr);
  expectSameCurve(e, back);
  disposeEdge(back);
  disposeEdge(e);
}

TEST_F(PatSplines, DamagedCountsAndFlagsAreRefusedWithTheirMessage) {
  EdgeRec *e = splineEdge(5, 7, 0);
  addRules(e, {1});
  const Bytes good = writeEdgeCurve(e);
  const size_t data = 12 + 16 * 32 + 80;
  // The bytes are passed by value, so each case damages its own copy of the good file. The cast to
  // unsigned gives negative numbers their two's complement bytes: -2 becomes FF FF FF FE.
  auto setLong = [](Bytes b, size_t at, int32_t v) {
    for (int k = 0; k < 4; k++) b[at + k] = (unsigned char)((uint32_t)v >> (24 - 8 * k));
    return b;
  };
  auto setByte = [](Bytes b, size_t at, unsigned char v) {
    b[at] = v;
    return b;
  };
  struct Case { const char *what; Bytes bytes; const char *message; };
  // Place 0 has no rule here, so it is a single flag byte at data + 1 and the flag of place 1
  // follows directly at data + 2. A null message means that any alert will do.
  const Case cases[] = {
      {"node count 2", setLong(good, 0, 2), nullptr},
      {"node count -5", setLong(good, 0, -5), nullptr},
      {"node count huge", setLong(good, 0, 0x7FFFFFFF), nullptr},
      {"resolution huge", setLong(good, 4, 0x7FFFFFFF), nullptr},
      {"resolution -1", setLong(good, 4, -1), nullptr},
      {"fixed count past the end", setLong(good, 8, 1000), nullptr},
      {"fixed count -2", setLong(good, 8, -2), nullptr},
      {"presence 2", setByte(good, data, 2), "ReadSplineGRules Failed"},
      {"place flag 2", setByte(good, data + 1, 2), "ReadSplineGRules Failed"},
      {"second place flag 2", setByte(good, data + 2, 2), nullptr},
  };
  for (const Case &c : cases) {
    alertLogClear();
    EXPECT_EQ(readEdgeCurve(c.bytes), nullptr) << c.what;
    ASSERT_GE(alertLogCount(), 1) << c.what;
    if (c.message) {
      AlertLogRec log;
      ASSERT_TRUE(alertLogGet(0, &log));
      // The logged text is a Pascal string: its length is in byte 0 and the characters start at
      // byte 1.
      EXPECT_EQ(std::string((const char *)log.text + 1, log.text[0]), c.message) << c.what;
    }
  }
  disposeEdge(e);
}

TEST_F(PatSplines, AnUnknownCurveTypeFailsAndLeavesAStraightEdge) {
  // There are bytes to read, so the exact message is needed to show that the type caused the
  // failure and not the end of the file.
  MemFile f(Bytes(64, 0));
  EdgeRec *e = newEdge();
  e->curveType = 3;
  EXPECT_EQ(readEdgeData(e, f.ref), 0);
  EXPECT_EQ(e->curveType, kCurveLine);
  EXPECT_EQ(e->spline, nullptr);
  AlertLogRec log;
  ASSERT_TRUE(alertLogGet(0, &log));
  EXPECT_EQ(std::string((const char *)log.text + 1, log.text[0]),
            "ReadEdgeData Failed: Unknown curve type");
  disposeEdge(e);
}

TEST_F(PatSplines, EveryTruncatedPrefixIsRefusedWithAMessage) {
  EdgeRec *e = splineEdge(5, 7, 0);
  addRules(e, {0, 1});
  const Bytes good = writeEdgeCurve(e);
  // The lengths run from an empty file to one byte short. At 604 the curve data is whole and only
  // the presence byte is missing, which must be refused too.
  for (size_t len = 0; len < good.size(); len++) {
    alertLogClear();
    EXPECT_EQ(readEdgeCurve(Bytes(good.begin(), good.begin() + len)), nullptr) << len;
    EXPECT_GE(alertLogCount(), 1) << len;
  }
  disposeEdge(e);
}

TEST_F(PatSplines, EverySingleByteChangeIsRefusedOrReadsBackEqualAfterRewriting) {
  gQuietAlerts = 1;
  EdgeRec *e = splineEdge(4, 3, 0);
  addRules(e, {0});
  const Bytes good = writeEdgeCurve(e);
  for (size_t at = 0; at < good.size(); at++) {
    // Added modulo 256, these raise the byte by one, flip its top bit and lower it by one. A flag
    // of 1 thus becomes 2, 0x81 or 0.
    for (unsigned char delta : {0x01, 0x80, 0xFF}) {
      Bytes b = good;
      b[at] = (unsigned char)(b[at] + delta);
      MemFile f(b);
      EdgeRec *back = newEdge();
      back->curveType = kCurveSpline;
      // readEdgeCurve is not used for the altered bytes because a change may be valid and yet make
      // the readers stop early, as when a flag turns to 0. The rules are read only after the data
      // succeeded, since a refused edge has no spline.
      if (readEdgeData(back, f.ref) && readSplineGRules(back, f.ref)) {
        EdgeRec *again = readEdgeCurve(writeEdgeCurve(back));
        ASSERT_NE(again, nullptr) << at;
        expectSameCurve(back, again);
        disposeEdge(again);
      }
      disposeEdge(back);
    }
  }
  disposeEdge(e);
}

TEST_F(PatSplines, AFailedWriteReturnsZeroAndLeavesTheArraysInHostOrder) {
  EdgeRec *e = splineEdge(5, 7, 0);
  addRules(e, {1});
  // This copy is taken before any write fails and serves as the reference for the arrays
  // afterwards.
  EdgeRec *copy = readEdgeCurve(writeEdgeCurve(e));
  ASSERT_NE(copy, nullptr);
  const long length = (long)writeEdgeCurve(e).size();
  gQuietAlerts = 1;
  for (long cap = 0; cap < length; cap++) {
    MemFile f;
    f.limitTo(cap);
    // From a cap of 604 on the curve data fits, so the failure must come from the rules.
    EXPECT_EQ(writeSplineData(e->spline, f.ref) && writeSplineGRules(e, f.ref), 0) << cap;
    // The same edge is used for each cap, so an array left in file byte order would differ from
    // the copy here.
    expectSameCurve(copy, e);
  }
  disposeEdge(copy);
  disposeEdge(e);
}

}  // namespace
