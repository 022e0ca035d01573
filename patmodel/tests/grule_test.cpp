// Grade rules: construction, interpolation, steps, copies and merges.
#include <math.h>
#include <string.h>

#include "patmodel/grule.h"
#include "patmodeltest.h"

namespace {

using GRule = PatModelTest;

// ---- Interpolation and extrapolation ----

struct InterpCase {
  const char *what;
  int n, base;
  std::initializer_list<int> explicitSizes;
  std::initializer_list<DPoint> given;   // deltas before, size by size
  std::initializer_list<DPoint> expect;  // deltas after
  int result;
};

TEST_F(GRule, InterpolationTable) {
  const InterpCase cases[] = {
      {"span then first span's slope below", 5, 2, {2, 4},
       {{9, 9}, {9, 9}, {0, 0}, {9, 9}, {2, 4}},
       {{-2, -4}, {-1, -2}, {0, 0}, {1, 2}, {2, 4}}, 1},
      {"only the base: everything zero", 5, 2, {},
       {{3, 1}, {7, 7}, {0, 0}, {-4, 2}, {2, 4}},
       {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, 1},
      {"base flag clear still counts", 3, 0, {2},
       {{0, 0}, {5, 5}, {4, -2}},
       {{0, 0}, {2, -1}, {4, -2}}, 1},
      {"last span's slope above", 5, 0, {1},
       {{0, 0}, {1, 3}, {0, 0}, {0, 0}, {0, 0}},
       {{0, 0}, {1, 3}, {2, 6}, {3, 9}, {4, 12}}, 1},
      {"accumulated steps over a long span", 4, 0, {3},
       {{0, 0}, {0, 0}, {0, 0}, {3, -6}},
       {{0, 0}, {1, -2}, {2, -4}, {3, -6}}, 1},
      {"all explicit: untouched, result 0", 3, 1, {0, 2},
       {{-1, 5}, {0, 0}, {2, 7}},
       {{-1, 5}, {0, 0}, {2, 7}}, 0},
  };
  for (const InterpCase &c : cases) {
    SCOPED_TRACE(c.what);
    GRuleRec **rule = ruleWithExplicit(c.n, c.base, c.explicitSizes);
    ASSERT_NE(rule, nullptr);
    int i = 0;
    for (DPoint d : c.given) (*rule)->deltas[i++] = d;
    EXPECT_EQ(interpolateGRule(rule), c.result);
    i = 0;
    for (DPoint d : c.expect) {
      EXPECT_DOUBLE_EQ((*rule)->deltas[i].x, d.x) << "size " << i;
      EXPECT_DOUBLE_EQ((*rule)->deltas[i].y, d.y) << "size " << i;
      i++;
    }
    disposeGRule(rule);
  }
}

TEST_F(GRule, RelativeRuleInterpolatesDistancesPositiveAndKeepsSignedDeltas) {
  // Distance 10 at the base, 6 below it: the size above extrapolates to 14.
  GRuleRec **rule = ruleWithExplicit(3, 1, {0});
  ASSERT_NE(rule, nullptr);
  (*rule)->kind = kGRuleRelBefore;
  (*rule)->dists[0] = 6;
  (*rule)->dists[1] = 10;
  (*rule)->deltas[0] = DPoint{-2, 3};
  (*rule)->deltas[2] = DPoint{1, -4};
  EXPECT_EQ(interpolateGRule(rule), 1);
  EXPECT_DOUBLE_EQ((*rule)->dists[2], 14);
  EXPECT_EQ((*rule)->isExplicit[0], 1);
  EXPECT_EQ((*rule)->isExplicit[1], 0);  // the base keeps its own flag
  EXPECT_EQ((*rule)->isExplicit[2], 1);
  // Deltas are not interpolated for the relative kinds: they keep their values and signs.
  EXPECT_DOUBLE_EQ((*rule)->deltas[0].x, -2);
  EXPECT_DOUBLE_EQ((*rule)->deltas[0].y, 3);
  EXPECT_DOUBLE_EQ((*rule)->deltas[2].x, 1);
  EXPECT_DOUBLE_EQ((*rule)->deltas[2].y, -4);

  // A negative extrapolated distance is stored as its absolute value.
  (*rule)->kind = kGRuleRelAfter;
  for (int i = 0; i < kMaxSizes; i++) (*rule)->isExplicit[i] = 0;
  (*rule)->isExplicit[0] = 1;
  (*rule)->dists[0] = 30;
  (*rule)->dists[1] = 10;
  EXPECT_EQ(interpolateGRule(rule), 1);
  EXPECT_DOUBLE_EQ((*rule)->dists[2], 10);  // 10 - 20 = -10
  disposeGRule(rule);
}

// ---- Steps ----

TEST_F(GRule, StepsRoundTripAndStepsOverGaps) {
  GRuleRec **rule = ruleWithExplicit(6, 2, {0, 1, 3, 4, 5});
  ASSERT_NE(rule, nullptr);
  const DPoint abs[6] = {{-5, 1}, {-2, 0.5}, {0, 0}, {1.5, -1}, {4, -3}, {4.25, 8}};
  memcpy((*rule)->deltas, abs, sizeof abs);
  gRuleToSteps(rule);
  // Each size now holds the difference to its neighbour on the base side.
  EXPECT_DOUBLE_EQ((*rule)->deltas[0].x, -3);
  EXPECT_DOUBLE_EQ((*rule)->deltas[1].x, -2);
  EXPECT_DOUBLE_EQ((*rule)->deltas[4].y, -2);
  EXPECT_DOUBLE_EQ((*rule)->deltas[5].x, 0.25);
  gRuleFromSteps(rule);
  for (int i = 0; i < 6; i++) {
    EXPECT_DOUBLE_EQ((*rule)->deltas[i].x, abs[i].x) << "size " << i;
    EXPECT_DOUBLE_EQ((*rule)->deltas[i].y, abs[i].y) << "size " << i;
  }

  // A step at an explicit size beyond a non-explicit one counts once per size of the gap,
  // and the non-explicit size keeps its value for the caller to interpolate.
  (*rule)->isExplicit[3] = 0;
  (*rule)->deltas[3] = DPoint{7, 7};
  (*rule)->deltas[4] = DPoint{1, -1};
  gRuleFromSteps(rule);
  EXPECT_DOUBLE_EQ((*rule)->deltas[3].x, 7);
  EXPECT_DOUBLE_EQ((*rule)->deltas[4].x, 2);
  EXPECT_DOUBLE_EQ((*rule)->deltas[4].y, -2);
  disposeGRule(rule);
}

// Steps between breaks, put relative to the base and summed: the sizes below the base walk
// back over the steps below it, and a zero step below the base stays +0.
TEST_F(GRule, RuleFromBreakStepsRelativeToTheBase) {
  const DPoint steps[3] = {{0, 0}, {2, 1}, {5, -1}};  // before break 1, up to break 3, beyond
  const long breaks[2] = {1, 3};
  EXPECT_EQ(makeGRuleFromBreaks(steps, breaks, 2, 0), nullptr);
  GRuleRec **rule = makeGRuleFromBreaks(steps, breaks, 2, 6);
  ASSERT_NE(rule, nullptr);
  (*rule)->baseSize = 2;
  rebaseStepGRule(rule);
  EXPECT_FALSE(signbit((*rule)->deltas[0].x));
  gRuleFromSteps(rule);
  const DPoint want[6] = {{-2, -1}, {-2, -1}, {0, 0}, {2, 1}, {7, 0}, {12, -1}};
  for (int s = 0; s < 6; s++) {
    EXPECT_DOUBLE_EQ((*rule)->deltas[s].x, want[s].x) << "size " << s;
    EXPECT_DOUBLE_EQ((*rule)->deltas[s].y, want[s].y) << "size " << s;
    EXPECT_EQ((*rule)->isExplicit[s], 1) << "size " << s;
  }
  disposeGRule(rule);
}

// ---- Merges ----

struct MergeCase {
  const char *what;
  int sourceKind, targetKind, axes, op;
  double expectDx, expectDy;  // size 1, target (1, 2) merged with source (10, 20)
  int expectKind;
};

TEST_F(GRule, MergeByKindAxesAndOp) {
  const MergeCase cases[] = {
      {"add y: relative source keeps the target's kind", 2, 1, kGRuleAxisY, kGRuleOpAdd, 1, 22, 1},
      {"add y: absolute source makes it absolute", 0, 1, kGRuleAxisY, kGRuleOpAdd, 1, 22, 0},
      {"subtract both", 3, 2, kGRuleAxisBoth, kGRuleOpSubtract, -9, -18, 2},
      {"copy x only keeps the kind", 1, 3, kGRuleAxisX, kGRuleOpCopy, 10, 2, 3},
      {"copy both takes the source's kind", 2, 0, kGRuleAxisBoth, kGRuleOpCopy, 10, 20, 2},
      {"unknown op changes no size", 0, 1, kGRuleAxisBoth, 7, 1, 2, 0},
  };
  for (const MergeCase &c : cases) {
    SCOPED_TRACE(c.what);
    GRuleRec **s = ruleWithExplicit(3, 0, {2});
    GRuleRec **t = ruleWithExplicit(3, 0, {1});
    ASSERT_TRUE(s != nullptr && t != nullptr);
    (*s)->kind = c.sourceKind;
    (*s)->refOffset = 4;
    (*s)->deltas[1] = DPoint{10, 20};
    (*s)->dists[1] = 33;
    (*t)->kind = c.targetKind;
    (*t)->deltas[1] = DPoint{1, 2};
    EXPECT_EQ(mergeGRule(s, t, c.axes, c.op), 1);
    EXPECT_DOUBLE_EQ((*t)->deltas[1].x, c.expectDx);
    EXPECT_DOUBLE_EQ((*t)->deltas[1].y, c.expectDy);
    EXPECT_EQ((*t)->kind, c.expectKind);
    EXPECT_EQ((*t)->refOffset, 4);
    bool sizesChanged = c.op >= 1 && c.op <= 3;
    EXPECT_DOUBLE_EQ((*t)->dists[1], sizesChanged ? 33 : 0);
    EXPECT_EQ((*t)->isExplicit[1], 1);  // flags are only added, never cleared
    EXPECT_EQ((*t)->isExplicit[2], sizesChanged ? 1 : 0);
    disposeGRule(s);
    disposeGRule(t);
  }
}

TEST_F(GRule, MergeWithNilSourceOrTarget) {
  GRuleRec **t = ruleWithExplicit(3, 0, {});
  ASSERT_NE(t, nullptr);
  (*t)->deltas[2] = DPoint{5, 6};
  EXPECT_EQ(mergeGRule(nullptr, nullptr, kGRuleAxisBoth, kGRuleOpCopy), 0);
  // A nil source is a zero rule: copying it zeroes the target.
  EXPECT_EQ(mergeGRule(nullptr, t, kGRuleAxisBoth, kGRuleOpCopy), 1);
  EXPECT_TRUE(isZeroGRule(t));
  // Without memory for the zero rule nothing changes.
  (*t)->deltas[2] = DPoint{5, 6};
  tbMemFailAfter(1, 0);
  EXPECT_EQ(mergeGRule(nullptr, t, kGRuleAxisBoth, kGRuleOpCopy), 0);
  EXPECT_EQ(gMemFailed, 1);
  EXPECT_DOUBLE_EQ((*t)->deltas[2].x, 5);
  disposeGRule(t);
}

TEST_F(GRule, DupOrMergeNegatesTheFlippedAxisOfANewCopy) {
  GRuleRec **s = ruleWithExplicit(3, 1, {0, 2});
  ASSERT_NE(s, nullptr);
  (*s)->deltas[0] = DPoint{-1, 2};
  (*s)->deltas[1] = DPoint{0, 0};
  (*s)->deltas[2] = DPoint{3, -4};
  EXPECT_EQ(dupOrMergeGRule(nullptr, s, kGRuleAxisX, kGRuleOpSubtract), nullptr);
  GRuleRec **c = dupOrMergeGRule(s, nullptr, kGRuleAxisX, kGRuleOpSubtract);
  ASSERT_NE(c, nullptr);
  EXPECT_DOUBLE_EQ((*c)->deltas[0].x, 1);
  EXPECT_DOUBLE_EQ((*c)->deltas[2].x, -3);
  EXPECT_DOUBLE_EQ((*c)->deltas[2].y, 0);  // mode x copies no y
  // With a target it merges into it and returns the target.
  EXPECT_EQ(dupOrMergeGRule(s, c, kGRuleAxisBoth, kGRuleOpAdd), c);
  EXPECT_DOUBLE_EQ((*c)->deltas[2].x, 0);
  EXPECT_DOUBLE_EQ((*c)->deltas[2].y, -4);
  disposeGRule(s);
  disposeGRule(c);
}

// ---- Copies, equality, construction ----

TEST_F(GRule, CopiesOwnTheirNamesAndCompareEqual) {
  GRuleRec **s = newGRule(1, 3);
  ASSERT_NE(s, nullptr);
  const char *names[3] = {"S", "M", "L"};
  for (int i = 0; i < 3; i++) (*s)->sizeNames[i] = dupSizeName(names[i], nullptr);
  (*s)->kind = kGRuleRelAfter;
  (*s)->deltas[2] = DPoint{1, 2};
  (*s)->dists[2] = 7;
  (*s)->formatMark = 9;
  GRuleRec **c = dupGRule(s, nullptr, kGRuleAxisBoth);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ((*c)->formatMark, kGRuleFormatMark);
  EXPECT_FALSE(equalGRules(s, c));  // the mark takes part in the comparison
  (*s)->formatMark = kGRuleFormatMark;
  EXPECT_TRUE(equalGRules(s, c));
  for (int i = 0; i < 3; i++) {
    EXPECT_STREQ((*c)->sizeNames[i], names[i]);
    EXPECT_NE((*c)->sizeNames[i], (*s)->sizeNames[i]);
  }
  (*c)->dists[2] = 7.0000001;
  EXPECT_FALSE(equalGRules(s, c));
  // Copying over a rule with names replaces them (the old ones are freed: no leak).
  copyGRule(s, c, kGRuleAxisY);
  EXPECT_TRUE(equalGRules(s, c));
  EXPECT_EQ(dupGRule(nullptr, nullptr, kGRuleAxisBoth), nullptr);
  disposeGRule(s);
  disposeGRule(c);
  disposeGRule(nullptr);
}

TEST_F(GRule, NewRulesAndOutOfMemory) {
  GRuleRec **a = newGRule(0, 4);
  GRuleRec **b = newGRule(3, 4);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  EXPECT_EQ((*a)->isExplicit[0] + (*a)->isExplicit[1], 2);  // base 0: size 1 is its neighbour
  EXPECT_EQ((*b)->isExplicit[2] + (*b)->isExplicit[3], 2);
  EXPECT_EQ((*a)->refOffset, 1);
  EXPECT_EQ((*a)->formatMark, kGRuleFormatMark);
  disposeGRule(a);
  disposeGRule(b);
  // The block every rule starts from is zero in every byte, also where it reuses memory that
  // was just full of data.
  Ptr junk = NewPtr((Size)sizeof(GRuleRec));
  ASSERT_NE(junk, nullptr);
  memset(junk, 0xA5, sizeof(GRuleRec));
  DisposePtr(junk);
  GRuleRec **zero = newZeroGRule();
  ASSERT_NE(zero, nullptr);
  static const unsigned char zeros[sizeof(GRuleRec)] = {};
  EXPECT_EQ(memcmp(*zero, zeros, sizeof zeros), 0);
  disposeGRule(zero);
  tbMemFailAfter(1, 0);
  EXPECT_EQ(newGRule(0, 4), nullptr);
  EXPECT_EQ(gMemFailed, 1);
}

TEST_F(GRule, RuleFromSizeTableFillsForward) {
  const int32_t indexes[] = {3, 0, 80, 6};
  const DPoint points[] = {{1, 1}, {2, 3}, {9, 9}, {9, 9}, {4, 5}};
  GRuleRec **rule = newGRuleFromSizeTable(5, indexes, points);
  ASSERT_NE(rule, nullptr);
  GRuleRec *r = *rule;
  EXPECT_EQ(r->sizeCount, kMaxSizes);
  EXPECT_EQ(r->baseSize, kMaxSizes - 1);
  EXPECT_DOUBLE_EQ(r->deltas[2].x, 1);   // takes size 0's delta
  EXPECT_DOUBLE_EQ(r->deltas[3].y, 3);
  EXPECT_DOUBLE_EQ(r->deltas[5].x, 2);   // indexes 0 and 80 are out of range and skipped
  EXPECT_DOUBLE_EQ(r->deltas[6].y, 5);
  EXPECT_DOUBLE_EQ(r->deltas[79].x, 4);
  int nExplicit = 0;
  for (int i = 0; i < kMaxSizes; i++) nExplicit += r->isExplicit[i];
  EXPECT_EQ(nExplicit, 3);
  disposeGRule(rule);
}

TEST_F(GRule, ScaleUsesTheMeanForDistancesWhenUneven) {
  GRuleRec **rule = newGRule(0, 2);
  ASSERT_NE(rule, nullptr);
  (*rule)->deltas[1] = DPoint{2, 3};
  (*rule)->dists[1] = 10;
  scaleGRule(rule, 2, 4);
  EXPECT_DOUBLE_EQ((*rule)->deltas[1].x, 4);
  EXPECT_DOUBLE_EQ((*rule)->deltas[1].y, 12);
  EXPECT_DOUBLE_EQ((*rule)->dists[1], 30);
  scaleGRule(rule, 0.5, 0.50001);
  EXPECT_DOUBLE_EQ((*rule)->dists[1], 15);
  EXPECT_FALSE(isZeroGRule(rule));
  zeroGRule(rule);
  EXPECT_TRUE(isZeroGRule(rule));
  EXPECT_TRUE(isZeroGRule(nullptr));
  scaleGRule(nullptr, 2, 2);
  zeroGRule(nullptr);
  disposeGRule(rule);
}

}  // namespace
