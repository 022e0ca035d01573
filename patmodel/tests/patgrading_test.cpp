// Grade rules on nodes and patterns, and the size queries of a pattern.
#include <string.h>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patsizes.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "patmodeltest.h"
#include "platform/toolbox/pstrings.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

// A current document with one square pattern; the current size list is S M L XL with base M,
// the second default list two sizes "A" "B" with base 1.
class PatGrading : public PatModelTest {
 protected:
  static void SetUpTestSuite() { makeToolboxPort(); }
  void SetUp() override {
    ASSERT_EQ(initSizeTables(), 1);  // the buffers live for the program, before the baseline
    PatModelTest::SetUp();
    const char *cur[] = {"S", "M", "L", "XL"};
    // The strings are copied into buffers that initSizeTables has to have set up first. The second
    // default list further down gets pointers instead.
    for (int i = 0; i < 4; i++) strcpy(gSizeNames[i], cur[i]);
    gSizeCount = 4;
    gBaseSize = 1;
    // These pointers lead into the fixture object itself, so TearDown nulls them before the
    // fixture is destroyed.
    gDefSizeNames2[0] = def2a;
    gDefSizeNames2[1] = def2b;
    gDefSizeCount2 = 2;
    gDefBaseSize2 = 1;
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    pat = newPat();
    ASSERT_NE(pat, nullptr);
    VertexRec *ring = makeRing({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, pat);
    ASSERT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
    (*pat)->status &= (uint8_t)~kStatusGradedStale;
  }
  void TearDown() override {
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    gCurGarment = nullptr;
    gDefSizeNames2[0] = gDefSizeNames2[1] = nullptr;
    gDefSizeCount2 = 0;
    // The neighbour test leaves this at 0 after its last case. SetUp does not set it, so it is put
    // back here for the tests that follow.
    gGradeNeighbourBelow = 1;
    PatModelTest::TearDown();
  }
  // Steps along next with no range check. The tests pass 0 to 3, the corners (0,0), (10,0),
  // (10,10) and (0,10).
  VertexRec *vertex(int i) {
    VertexRec *v = (*pat)->outline;
    while (i-- > 0) v = v->next;
    return v;
  }
  void setMode(int32_t mode) { (*(*gCurPatDoc)->state)->gradeMode = mode; }
  // SetUp clears this bit after adding the pattern, so a true answer means the test body caused
  // it.
  bool stale() { return ((*pat)->status & kStatusGradedStale) != 0; }
  char def2a[2] = "A", def2b[2] = "B";
  PatRec **pat = nullptr;
};

TEST_F(PatGrading, NewGRuleForPatTakesThePatternsSizesAndOneNeighbour) {
  // Exactly one size next to the base is expected to be explicit. With base 1 the lower neighbour
  // is 0 and the upper is 2. At an end of the list the other side is used: base 0 has nothing
  // below and gives 1, base 3 of four sizes has nothing above and gives 2.
  struct {
    const char *what;
    uint8_t below;
    int32_t count, base, neighbour;
  } cases[] = {
      {"below the base", 1, 4, 1, 0},
      {"below a base on size 0", 1, 4, 0, 1},
      {"above the base", 0, 4, 1, 2},
      {"above a base on the last size", 0, 4, 3, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    gGradeNeighbourBelow = c.below;
    gBaseSize = c.base;
    GRuleRec **r = newGRuleForPat(pat);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)->sizeCount, c.count);
    EXPECT_EQ((*r)->baseSize, c.base);
    EXPECT_EQ((*r)->kind, kGRuleAbsolute);
    EXPECT_EQ((*r)->refOffset, 1);
    EXPECT_EQ((*r)->formatMark, kGRuleFormatMark);
    // Runs to kMaxSizes, not to the rule's four sizes, so a flag set on an unused slot fails too.
    for (int i = 0; i < kMaxSizes; i++) EXPECT_EQ((*r)->isExplicit[i], i == c.neighbour) << i;
    EXPECT_STREQ((*r)->sizeNames[3], "XL");
    EXPECT_NE((*r)->sizeNames[3], gSizeNames[3]);  // own copies
    EXPECT_EQ((*r)->sizeNames[4], nullptr);
    disposeGRule(r);
  }
  GRuleRec **none = newGRuleForPat(nullptr);  // no pattern: no sizes
  ASSERT_NE(none, nullptr);
  EXPECT_EQ((*none)->sizeCount, 0);
  for (int i = 0; i < kMaxSizes; i++) EXPECT_EQ((*none)->isExplicit[i], 0);
  disposeGRule(none);
}

TEST_F(PatGrading, NewGRuleForPatOutOfMemoryLeavesNothing) {
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    GRuleRec **r = sweep.run([&] { return newGRuleForPat(pat); });
    bool fired = sweep.fired();
    if (!fired) {
      disposeGRule(r);
      return;
    }
    EXPECT_EQ(gMemFailed, 1);
    // Cleared in each failing run, so that the check for 1 in the next run reports that run's own
    // failure.
    gMemFailed = 0;
    disposeGRule(r);  // a rule with a missing name is still a whole rule
  });
}

// A vertex rule made for set 2 takes set 2's sizes, and the mode is restored.
TEST_F(PatGrading, NewVertexGRuleForSetUsesThatSetsSizes) {
  (*pat)->upkeep |= kUpkeepAltSets;
  VertexRec *v = vertex(0);
  GRuleRec **r2 = newVertexGRuleForSet(v, kGRuleSet2);
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(v->gRuleAlt2, r2);
  EXPECT_EQ((*r2)->sizeCount, 2);  // the second default list: no rule, no garment
  EXPECT_STREQ((*r2)->sizeNames[0], "A");
  EXPECT_EQ((*(*gCurPatDoc)->state)->gradeMode, 0);
  // The vertex now holds a two-size rule in gRuleAlt2. It must not influence the current set,
  // which still takes the four sizes of gSizeNames.
  GRuleRec **r0 = newVertexGRuleForSet(v, kGRuleSetCurrent);
  ASSERT_NE(r0, nullptr);
  EXPECT_EQ(v->gRule, r0);
  EXPECT_EQ((*r0)->sizeCount, 4);
}

TEST_F(PatGrading, RemoveVertexGRulesFreesSharedReferencesOnce) {
  VertexRec *v = vertex(1);
  EXPECT_EQ(removeVertexGRules(v), 0);
  EXPECT_FALSE(stale());
  v->gRule = newGRuleForPat(pat);
  v->gRuleAlt1 = v->gRule;                 // shares the current rule
  v->gRuleAlt2 = newGRuleForPat(pat);      // a rule of its own
  // gRule and gRuleAlt1 hold the same handle, so one disposal has to clear both fields. Disposing
  // once per field would free the record twice.
  EXPECT_EQ(removeVertexGRules(v), 1);
  EXPECT_EQ(v->gRule, nullptr);
  EXPECT_EQ(v->gRuleAlt1, nullptr);
  ASSERT_NE(v->gRuleAlt2, nullptr);        // not the current rule: stays
  EXPECT_TRUE(stale());
}

TEST_F(PatGrading, RemoveVertexDirGRulesOnACurvePoint) {
  VertexRec *v = vertex(2);
  v->kind = kVertexCurve;
  v->dirGRule = newGRuleForPat(pat);
  v->dirGRuleAlt2 = v->dirGRule;
  EXPECT_EQ(removeVertexDirGRules(v), 1);
  EXPECT_EQ(v->dirGRule, nullptr);
  EXPECT_EQ(v->dirGRuleAlt2, nullptr);
  EXPECT_TRUE(stale());
  v->kind = kVertexCorner;
  // The return value differs from removeVertexGRules, which answers 0 for a vertex without rules.
  EXPECT_EQ(removeVertexDirGRules(v), 1);  // nothing to do is still success
}

// Shared records are scaled, zeroed and reversed once, not once per reference.
TEST_F(PatGrading, SharedRulesChangeOnce) {
  VertexRec *v = vertex(0);
  GRuleRec **own = newGRuleForPat(pat), **shared = newGRuleForPat(pat);
  (*own)->deltas[2] = {1, 1};
  (*shared)->deltas[2] = {1, 1};
  (*shared)->kind = kGRuleRelBefore;
  v->gRule = own;
  v->gRuleAlt1 = shared;
  v->gRuleAlt2 = shared;  // both alternates the same record
  // One pass turns (1, 1) into (2, 3). Scaling once per reference would leave the shared record at
  // (4, 9).
  scaleVertexGRules(v, 2, 3);
  EXPECT_EQ((*shared)->deltas[2].x, 2);
  EXPECT_EQ((*shared)->deltas[2].y, 3);
  EXPECT_EQ((*own)->deltas[2].y, 3);
  // A second pass over the shared record would turn it back to kGRuleRelBefore, so this also shows
  // that it is visited once. Absolute rules are left alone.
  reverseRelativeGRules(v);
  EXPECT_EQ((*shared)->kind, kGRuleRelAfter);
  EXPECT_EQ((*own)->kind, kGRuleAbsolute);
  makeRelativeGRulesAbsolute(v);
  EXPECT_EQ((*shared)->kind, kGRuleAbsolute);
  EXPECT_EQ((*shared)->deltas[2].x, 2);  // deltas kept
  EXPECT_FALSE(vertexHasNoGrading(v));
  zeroVertexGRules(v);
  // This predicate goes by the deltas, while nodeHasNoGRule below looks for the rules themselves,
  // hence the drop between the two checks.
  EXPECT_TRUE(vertexHasNoGrading(v));
  EXPECT_EQ(dropZeroNodeGRules(v), 1);
  EXPECT_TRUE(nodeHasNoGRule(v));
}

TEST_F(PatGrading, PatternPredicatesAndDropping) {
  EXPECT_FALSE(patHasGRules(pat));
  EXPECT_FALSE(patNodesHaveGRules(pat));
  EXPECT_FALSE(patNodesHaveGRules(nullptr));
  EXPECT_EQ(countGradedVertices(nullptr), 0);
  EXPECT_EQ(dropPatGRules(pat), 0);
  vertex(1)->gRuleAlt1 = newGRuleForPat(pat);
  vertex(3)->gRule = newGRuleForPat(pat);
  (*vertex(3)->gRule)->deltas[0] = {0, 1};
  EXPECT_TRUE(patHasGRules(pat));
  // Vertex 1 has a rule only in gRuleAlt1 and vertex 3 only in gRule. Both count, so a rule in an
  // alternate set is enough.
  EXPECT_EQ(countGradedVertices(pat), 2);
  EXPECT_TRUE(patNodesHaveGRules(pat));
  EXPECT_TRUE(patHasAltSetGRules(pat, kGRuleSet1));
  EXPECT_FALSE(patHasAltSetGRules(pat, kGRuleSet2));
  // The single delta (0, 1) in size 0 is enough to keep the whole rule.
  EXPECT_EQ(dropZeroNodeGRules(vertex(3)), 0);  // a nonzero rule stays
  EXPECT_NE(vertex(3)->gRule, nullptr);
  // The rules were assigned straight to the fields and the last call dropped nothing, so nothing
  // has marked the graded outlines stale yet.
  EXPECT_FALSE(stale());
  EXPECT_EQ(dropPatGRules(pat), 1);
  EXPECT_EQ(countGradedVertices(pat), 0);
  EXPECT_TRUE(stale());
}

TEST_F(PatGrading, SizesComeFromRulesParentsModesAndTables) {
  int32_t count, base;
  char **names;
  getPatSizes(nullptr, &count, &base, &names);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(names, gSizeNames);
  getPatSizes(pat, &count, &base, &names);  // no rules: the current list
  EXPECT_EQ(names, gSizeNames);

  GRuleRec **r = newGRule(0, 3);
  vertex(2)->gRule = r;
  getPatSizes(pat, &count, &base, &names);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(base, 0);
  // The names are those inside the rule record, not a copy, so they must not be used after the
  // rule is disposed.
  EXPECT_EQ(names, (*r)->sizeNames);
  EXPECT_EQ(findFirstGRuleInPat(pat, kGRuleSetCurrent), r);
  EXPECT_EQ(findPatGRule(pat, kGRuleSet1), nullptr);
  // Starts at -1 so that the expected 0 can only come from the call.
  int32_t b = -1;
  getPatBaseSize(pat, &b);
  EXPECT_EQ(b, 0);
  getPatBaseSize(nullptr, &b);
  EXPECT_EQ(b, 1);

  // A linked copy without rules reports its parent's sizes.
  PatRec **copy = newPat();
  ASSERT_NE(copy, nullptr);
  (*copy)->attrs |= kAttrLinkedCopy;
  (*copy)->parent = pat;
  // Only the attribute and the parent pointer are set, with no link record on the parent, so the
  // copy can be disposed on its own afterwards.
  getPatSizes(copy, &count, &base, &names);
  EXPECT_EQ(count, 3);
  disposePat(copy);

  // Grading display mode 2 with alternate sets: no set-2 rule, no garment lists.
  (*pat)->upkeep |= kUpkeepAltSets;
  setMode(2);
  // The three-size rule on vertex 2 belongs to the current set, so mode 2 passes over it and falls
  // back to the second default list.
  getPatSizes(pat, &count, &base, &names);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names, gDefSizeNames2);
  setMode(1);
  getPatSizes(pat, &count, &base, &names);
  EXPECT_EQ(names, gSizeNames);
  GarmentRec **g = (GarmentRec **)NewHandleClear((Size)sizeof(GarmentRec));
  ASSERT_NE(g, nullptr);
  SizeListRec list = {};
  list.count = 5;
  (*g)->altSizes1 = &list;
  gCurGarment = g;
  // With no set 1 rule on the pattern, the garment's list is preferred to gSizeNames, which
  // answered the same query before the garment was current.
  getPatSizes(pat, &count, &base, &names);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(names, list.names);
  // Cleared before the handle goes, so that the global never names a freed garment. The size list
  // is a local variable, so only the handle itself is disposed.
  gCurGarment = nullptr;
  DisposeHandle((Handle)g);
  setMode(0);
}

// Rules are found on the outline first, then the inner points, then the cut line.
TEST_F(PatGrading, FindFirstGRuleSearchOrder) {
  VertexRec *cut = makeRing({{-1, -1}, {11, -1}, {11, 11}}, pat);
  VertexRec *inner = newVertex({5, 5}, kVertexInner);
  if (inner != nullptr) {
    inner->next = inner->prev = inner;
    inner->owner = pat;
  }
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(inner, nullptr);
  (*pat)->cutLine = cut;
  (*pat)->innerPoints = inner;
  // Rules are added in the reverse of the search order, so each new one must displace the one
  // found before. This one is not on the ring's first vertex, so the search has to walk the ring.
  cut->next->gRuleAlt2 = newGRule(1, 3);
  EXPECT_EQ(findFirstGRuleInPat(pat, kGRuleSet2), cut->next->gRuleAlt2);
  EXPECT_EQ(findFirstGRuleInPat(pat, 7), cut->next->gRuleAlt2);  // any other set is set 2
  inner->gRuleAlt2 = newGRule(1, 3);
  EXPECT_EQ(findFirstGRuleInPat(pat, kGRuleSet2), inner->gRuleAlt2);
  // Even the last outline vertex comes before the inner point.
  vertex(3)->gRuleAlt2 = newGRule(1, 3);
  EXPECT_EQ(findFirstGRuleInPat(pat, kGRuleSet2), vertex(3)->gRuleAlt2);
  EXPECT_EQ(findFirstGRuleInPat(nullptr, kGRuleSet2), nullptr);
}

TEST_F(PatGrading, SizeRangeTextAndUseCounts) {
  SizeListRec *list = (*pat)->sizeList;
  ASSERT_NE(list, nullptr);
  GRuleRec **r = newGRule(2, 5);
  const char *n5[] = {"XS", "S", "M", "L", "XL"};
  for (int i = 0; i < 5; i++) {
    (*r)->sizeNames[i] = NewPtr(3);
    strcpy((*r)->sizeNames[i], n5[i]);
  }
  vertex(0)->gRule = r;
  // A Pascal string: the first byte is the length, 3, followed by the characters.
  Str255 text = "\x03old";
  EXPECT_EQ(patSizeRangeText(pat, text), kMaxSizes);  // nothing flagged
  EXPECT_EQ(text[0], 3);                               // untouched
  // A set flag takes a size out. Of XS S M L XL, flags 0 and 4 leave three sizes.
  list->sizeFlags[0] = list->sizeFlags[4] = 1;
  EXPECT_EQ(patSizeRangeText(pat, text), 3);
  char c[256];
  CopyPascalStringToC(text, c);
  EXPECT_STREQ(c, "S M L");
  int32_t counters[kMaxSizes];
  clearSizeCounts(counters);
  countPatSizesInUse(pat, counters);
  countPatSizesInUse(pat, counters);
  EXPECT_EQ(counters[0], 0);
  EXPECT_EQ(counters[1], 2);
  // Each call adds one to every unflagged slot, including those beyond the rule's five sizes, so
  // two calls give 2 here and 0 at the flagged slot 0.
  EXPECT_EQ(counters[79], 2);
  getPatBaseSizeName(pat, text);
  CopyPascalStringToC(text, c);
  EXPECT_STREQ(c, "M");
}

}  // namespace
