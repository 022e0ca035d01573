// bumpbands_test.cpp: merging a span into a band (every case of the two ends inside or not),
// and the band list's invariant after every insertion of random pieces in all four directions,
// checked against an independent coverage oracle.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "marker/model/bumpbands.h"
#include "markertest.h"

namespace {

using Spans = std::vector<std::pair<int32_t, int32_t>>;

// Follows the links in list order without sorting, so a comparison with the expected spans also
// checks the order the band keeps them in.
Spans spansOf(const BumpBandRec *b) {
  Spans out;
  for (const BumpSpanRec *s = b->spans; s; s = s->next) out.push_back({s->lo, s->hi});
  return out;
}

class BumpBandsTest : public MarkerTest {};

TEST_F(BumpBandsTest, ASpanMergesByWhereItsEndsFall) {
  struct Case {
    const char *what;
    int32_t lo, hi;
    Spans after;
  } cases[] = {
      {"into the gap: both neighbours kept", 22, 28, {{10, 20}, {22, 28}, {30, 40}}},
      {"before the head", 0, 5, {{0, 5}, {10, 20}, {30, 40}}},
      {"after the end", 50, 60, {{10, 20}, {30, 40}, {50, 60}}},
      {"both ends inside two spans", 15, 35, {{10, 40}}},
      {"lo inside, hi in the gap", 15, 25, {{10, 25}, {30, 40}}},
      {"hi inside, lo before", 5, 35, {{5, 40}}},
      {"neither inside, covering both", 5, 45, {{5, 45}}},
      {"neither inside, covering the first", 5, 25, {{5, 25}, {30, 40}}},
      {"touching both: spans stay apart", 20, 30, {{10, 30}, {30, 40}}},
      {"wholly inside one span", 12, 18, {{10, 20}, {30, 40}}},
      {"lo at a span's start", 10, 25, {{10, 25}, {30, 40}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BumpBandRec *b = newBumpBandWithSpan(1, 30, 40, 0, 0);
    ASSERT_NE(b, nullptr);
    // This span goes in front of the first one, so each case starts from 10..20 and 30..40 with a
    // gap of 20..30 between them.
    ASSERT_TRUE(addSpanToBand(10, 20, b));
    ASSERT_TRUE(addSpanToBand(c.lo, c.hi, b));
    EXPECT_EQ(spansOf(b), c.after);
    // The count and bounds are stored beside the list, so a merge that swallows spans must update
    // them too: 15..35 leaves the single span 10..40, with count 1, min 10 and max 40.
    EXPECT_EQ(b->count, (int32_t)c.after.size());
    EXPECT_EQ(b->min, c.after.front().first);
    EXPECT_EQ(b->max, c.after.back().second);
    freeBumpBands(b);
  }
}

TEST_F(BumpBandsTest, HidingNeedsOneSpanThatHoldsTheWholeSpan) {
  BumpBandRec *b = newBumpBandWithSpan(2, 0, 10, 0, 50);
  ASSERT_TRUE(addSpanToBand(11, 20, b));
  EXPECT_EQ(b->key, 50) << "the high side keys directions 2 and 8";
  EXPECT_TRUE(bandHidesSpan(b, 2, 8));
  EXPECT_FALSE(bandHidesSpan(b, 5, 15)) << "two spans hide nothing across their gap";
  EXPECT_FALSE(bandHidesSpan(b, -1, 5));
  // The band's min and max are exactly 0 and 20 here, so comparing bounds alone would wrongly say
  // yes; the gap 10..11 has to count.
  EXPECT_FALSE(bandHidesAll(b, 0, 20));
  EXPECT_TRUE(reachesPastBand(2, b, 49, 60));
  // The near side must lie strictly below the key in direction 2: 49 reaches past 50, an equal 50
  // does not.
  EXPECT_FALSE(reachesPastBand(2, b, 50, 60));
  freeBumpBands(b);
}

/* Checks the list against the pieces added so far: keys in the direction's order, one band per
   key, each band's spans sorted and apart with their count and bounds, and covering exactly the
   pieces at or beyond its key. */
void checkInvariant(int dir, const BumpBandRec *bands,
                    const std::vector<std::vector<int32_t>> &pieces) {
  // Directions 1 and 4 key a band by a piece's low side and run upwards, 2 and 8 by its high side
  // and run downwards.
  const bool asc = dir == 1 || dir == 4;
  std::vector<int32_t> keys;
  for (const BumpBandRec *b = bands; b; b = b->next) {
    keys.push_back(b->key);
    if (b->next) {
      // The comparison is strict, so two bands with the same key fail as well as two out of order.
      ASSERT_TRUE(asc ? b->key < b->next->key : b->key > b->next->key);
    }
    Spans s = spansOf(b);
    ASSERT_EQ((int32_t)s.size(), b->count);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(b->min, s.front().first);
    EXPECT_EQ(b->max, s.back().second);
    for (size_t i = 0; i < s.size(); i++) {
      ASSERT_LT(s[i].first, s[i].second);
      if (i + 1 < s.size()) {
        // Equality is allowed because touching spans are not joined, as 10..30 and 30..40 above.
        ASSERT_LE(s[i].second, s[i + 1].first);
      }
    }
    // Samples run from -0.75 to 120.25 in steps of a half. They never fall on a whole number, so
    // span ends need no special case.
    for (int32_t v2 = -2; v2 <= 2 * 120; v2++) {
      const double v = v2 / 2.0 + 0.25;
      bool inBand = false, inPieces = false;
      for (auto &sp : s) inBand |= sp.first < v && v < sp.second;
      for (auto &p : pieces) {
        // In direction 1 with pieces keyed 10 and 40, band 10 must cover both and band 40 only its
        // own.
        const bool beyond = asc ? p[0] >= b->key : p[0] <= b->key;
        inPieces |= beyond && p[1] < v && v < p[2];
      }
      ASSERT_EQ(inBand, inPieces) << "key " << b->key << " at " << v;
    }
  }
  // The loop above visits existing bands only, so a missing band would go unnoticed without this.
  for (auto &p : pieces) {
    bool found = false;
    for (int32_t k : keys) found |= k == p[0];
    ASSERT_TRUE(found) << "every piece's key has its band";
  }
}

TEST_F(BumpBandsTest, EveryInsertionKeepsTheInvariant) {
  std::mt19937 rng(128);
  for (int dir : {1, 2, 4, 8}) {
    for (int round = 0; round < 20; round++) {
      BumpBandRec *bands = nullptr;
      std::vector<std::vector<int32_t>> pieces;
      for (int k = 0; k < 12; k++) {
        const int32_t lo = (int32_t)(rng() % 100), hi = lo + 1 + (int32_t)(rng() % 20);
        // Twelve pieces share eight possible positions, so every round repeats keys and adds to
        // existing bands as well as making new ones.
        const int32_t alongLo = (int32_t)(rng() % 8) * 10, alongHi = alongLo + 5;
        bands = addSpanToBands(dir, lo, hi, alongLo, alongHi, bands);
        ASSERT_NE(bands, nullptr);
        pieces.push_back({dir == 1 || dir == 4 ? alongLo : alongHi, lo, hi});
        checkInvariant(dir, bands, pieces);
        // An ASSERT in checkInvariant returns from that function only, so the test must stop
        // itself here and free the list.
        if (HasFatalFailure()) {
          freeBumpBands(bands);
          return;
        }
      }
      BumpBandRec *copy = copyBumpBands(bands);
      checkInvariant(dir, copy, pieces);
      freeBumpBands(copy);
      freeBumpBands(bands);
    }
  }
}

TEST_F(BumpBandsTest, AFailedAllocationFreesTheListAndFlagsIt) {
  // Each round fails a later allocation. A count beyond what the two insertions allocate never
  // fires, which is why the flag is checked conditionally.
  for (long nth = 1; nth <= 6; nth++) {
    SCOPED_TRACE(nth);
    BumpBandRec *bands = addSpanToBands(1, 0, 10, 5, 9, nullptr);
    bands = addSpanToBands(1, 20, 30, 15, 19, bands);
    // Cleared after the two setup insertions, so a set flag can only come from the armed ones.
    gMemFailed = 0;
    tbMemFailAfter(nth, false);
    bands = addSpanToBands(1, 5, 25, 10, 12, bands);
    bands = addSpanToBands(1, 40, 50, 1, 3, bands);
    tbMemFailAfter(0, false);
    if (tbMemFaultFired()) {
      EXPECT_NE(gMemFailed, 0);
    }
    freeBumpBands(bands);
    gMemFailed = 0;
  }
}

}  // namespace
