// The alternate size lists of a garment: the grid of the two lists, the lists a grading mode
// reads, enabling them, and installing a pattern's sizes with and without alternate sets.
#include <string>
#include <vector>

#include "docfixture.h"
#include "patmodel/altsets.h"
#include "patmodel/garment.h"
#include "patmodel/patsizes.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "patmodel/sizename.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

// Tests how a garment's own size list is derived from its two alternate lists and how the grading
// modes choose among the three. The fixture sets two default names for list 2 and makes one
// garment current, and the tests then work on it through gCurGarment. They fill the alternate
// lists, combine them into the own list and read the result directly or by mode. The last two
// tests reach the same state from the other side, by enabling alternate grading and by installing
// a pattern's sizes.
std::vector<std::string> namesOf(const char *prefix, int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; i++) v.push_back(prefix + std::to_string(i));
  return v;
}

// The pointers lead into the strings of names, so that vector must outlive their use and stay
// unchanged meanwhile.
std::vector<char *> ptrs(std::vector<std::string> &names) {
  std::vector<char *> p;
  for (std::string &s : names) p.push_back(s.data());
  return p;
}

class GarmentAlt : public DocTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(initSizeTables(), 1);
    DocTest::SetUp();
    defaults2 = namesOf("L", 2);
    for (int i = 0; i < 2; i++) gDefSizeNames2[i] = defaults2[i].data();
    gDefSizeCount2 = 2;
    gDefBaseSize2 = 1;
    gCurGarment = newGarment(1);
    ASSERT_NE(gCurGarment, nullptr);
  }
  // Runs after a failed assertion too, so it also turns off any allocation failure a test left
  // armed. The global name pointers are cleared here because they point into defaults2, which dies
  // with the fixture.
  void TearDown() override {
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    for (int i = 0; i < 2; i++) gDefSizeNames2[i] = nullptr;
    gDefSizeCount2 = 0;
    tbMemFailAfter(0, 0);
    DocTest::TearDown();
  }
  // Gives the current garment alternate lists of c1 and c2 sizes named A<i> and B<j>.
  void giveLists(int c1, int b1, int c2, int b2) {
    ASSERT_EQ(allocAltSizeLists(), 1);
    (*gCurGarment)->altSizesOn = 1;
    // These names end with this function, yet the tests read the lists afterwards, so the lists
    // must hold their own copies.
    std::vector<std::string> a = namesOf("A", c1), b = namesOf("B", c2);
    ASSERT_EQ(setSizeListFromNames(c1, b1, ptrs(a).data(), gCurGarment, 1), 1);
    ASSERT_EQ(setSizeListFromNames(c2, b2, ptrs(b).data(), gCurGarment, 2), 1);
  }
  std::vector<std::string> defaults2;
};

// Size i of list 1 and size j of list 2 land at index i * c2 + j. Bases 1 and 2 with c2 = 4 give 1
// * 4 + 2 = 6. Nine by ten sizes would be 90, so the grid is cut at 80, and base 8 * 10 + 5 = 85
// is clamped to 79.
TEST_F(GarmentAlt, TheOwnListIsTheGridOfTheTwoLists) {
  struct {
    int c1, b1, c2, b2, count, base;
  } cases[] = {
      {3, 1, 4, 2, 12, 6},
      {9, 4, 10, 3, 80, 43},
      {9, 8, 10, 5, 80, 79},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.c1 * 100 + c.c2);
    giveLists(c.c1, c.b1, c.c2, c.b2);
    (*gCurGarment)->altSizes2->sizeFlags[1] = 0;  // a size of list 2 not in use
    ASSERT_EQ(combineGarmentAltLists(), 1);
    GarmentRec *g = *gCurGarment;
    EXPECT_EQ(g->sizeCount, c.count);
    EXPECT_EQ(g->baseSize, c.base);
    EXPECT_STREQ(g->sizeNames[0], "A0-B0");
    EXPECT_STREQ(g->sizeNames[c.c2 + 1], "A1-B1");
    // A combined size is out of use when its list 2 part is: index c2 + 1 is A1-B1, while its
    // neighbour A1-B2 stays in use.
    EXPECT_EQ(g->sizeFlags[c.c2 + 1], 0);
    EXPECT_EQ(g->sizeFlags[c.c2 + 2], 1);
    EXPECT_STREQ(g->sizeNames[kMaxSizes - 1], c.count == kMaxSizes ? "A7-B9" : "");
  }
}

// With one list empty the own list takes the other's names without a joined suffix.
TEST_F(GarmentAlt, AnEmptyOrMissingListLeavesTheOtherOrNothing) {
  giveLists(3, 1, 0, 0);
  ASSERT_EQ(combineGarmentAltLists(), 1);
  EXPECT_EQ((*gCurGarment)->sizeCount, 3);
  EXPECT_EQ((*gCurGarment)->baseSize, 1);
  EXPECT_STREQ((*gCurGarment)->sizeNames[2], "A2");
  giveLists(0, 0, 4, 2);
  ASSERT_EQ(combineGarmentAltLists(), 1);
  EXPECT_EQ((*gCurGarment)->sizeCount, 4);
  EXPECT_STREQ((*gCurGarment)->sizeNames[3], "B3");
  // list 2 missing: the own list stays, and the modes read it.
  disposeSizeList((*gCurGarment)->altSizes2);
  (*gCurGarment)->altSizes2 = nullptr;
  ASSERT_EQ(combineGarmentAltLists(), 1);
  EXPECT_EQ((*gCurGarment)->sizeCount, 4);
  EXPECT_EQ(getModeSizeCount(1), 4);
  EXPECT_EQ(getModeSizeNames(1), (*gCurGarment)->sizeNames);
}

// Mode 0 reads the grid, whose base is 1 * 5 + 2 = 7, and mode 7 reads list 2 just as mode 2 does.
TEST_F(GarmentAlt, EachModeReadsItsList) {
  giveLists(3, 1, 5, 2);
  ASSERT_EQ(combineGarmentAltLists(), 1);
  const struct { int32_t mode, count, base; } cases[] = {{0, 15, 7}, {1, 3, 1}, {2, 5, 2}, {7, 5, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(getModeSizeCount(c.mode), c.count);
    EXPECT_EQ(getModeBaseSize(c.mode), c.base);
  }
  EXPECT_STREQ(getModeSizeNames(2)[4], "B4");
  EXPECT_EQ(getModeSizeFlags(1), (*gCurGarment)->altSizes1->sizeFlags);
  (*gCurGarment)->altSizesOn = 0;
  // With alternate sizes off, mode 1 falls back on the own list although list 1 still exists.
  EXPECT_EQ(getModeSizeCount(1), 15);
}

TEST_F(GarmentAlt, EnablingKeepsTheGarmentsSizesAsList1OrLeavesNoLists) {
  std::vector<std::string> own = namesOf("G", 3);
  ASSERT_EQ(setGarmentSizes(3, 1, ptrs(own).data(), gCurGarment), 1);
  // Counted after the own sizes are set, so each failed run must return to exactly this number of
  // blocks.
  const long live0 = tbMemLiveBlocks();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    int ok = sweep.run([] { return enableGarmentAltGrading(); });
    GarmentRec *g = *gCurGarment;
    if (!sweep.fired()) {
      ASSERT_EQ(ok, 1);
      EXPECT_EQ(g->altSizes1->count, 3);
      EXPECT_EQ(g->altSizes1->baseSize, 1);
      EXPECT_STREQ(g->altSizes1->names[2], "G2");
      // List 2 comes from the default names set up by the fixture.
      EXPECT_EQ(g->altSizes2->count, 2);
      EXPECT_EQ(g->altSizes2->baseSize, 1);
      EXPECT_STREQ(g->altSizes2->names[1], "L1");
      return;
    }
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(g->altSizes1, nullptr);
    EXPECT_EQ(g->altSizes2, nullptr);
    ASSERT_EQ(tbMemLiveBlocks(), live0);
  });
  gMemFailed = 0;
  alertLogClear();
}

// A rule of n sizes named <prefix><i>, base 0.
GRuleRec **namedRule(int n, const char *prefix) {
  GRuleRec **r = newGRule(0, n);
  for (int i = 0; i < n; i++) {
    // The name the new rule came with is released before its slot is overwritten, or it would
    // leak.
    disposeSizeName(&(*r)->sizeNames[i]);
    (*r)->sizeNames[i] = dupSizeName((prefix + std::to_string(i)).c_str(), nullptr);
  }
  return r;
}

// Sizes of a pattern with two grade sets go to the list of the mode; the other lists come from
// the sets, and the own list is always the grid.
TEST_F(GarmentAlt, APatternsSetsBecomeTheGarmentsLists) {
  for (int32_t mode = 0; mode <= 2; mode++) {
    SCOPED_TRACE(mode);
    PatRec **pat = square();
    (*pat)->upkeep |= kUpkeepAltSets;
    VertexRec *v = (*pat)->outline;
    v->gRuleAlt1 = namedRule(2, "S");
    v->gRuleAlt2 = namedRule(3, "T");
    // The current rule is one of the two alternate rules itself, not a copy.
    v->gRule = mode == 1 ? v->gRuleAlt1 : mode == 2 ? v->gRuleAlt2 : nullptr;
    (*(*gCurPatDoc)->state)->gradeMode = mode;
    if (mode == 0) {
      // Mode 0 needs a combined rule, so the pattern starts in mode 1 with set 1 current, and the
      // switch to 0 builds the combination.
      v->gRule = v->gRuleAlt1;
      (*(*gCurPatDoc)->state)->gradeMode = 1;
      setGradingMode(gCurPatDoc, 0);  // the combination becomes current
    }
    int32_t count, base;
    char **names;
    getPatSizes(pat, &count, &base, &names);
    ASSERT_EQ(installPatSizesInGarment(count, base, names, gCurGarment, pat), 1);
    GarmentRec *g = *gCurGarment;
    EXPECT_TRUE(g->altSizesOn);
    ASSERT_NE(g->altSizes1, nullptr);
    EXPECT_EQ(g->altSizes1->count, 2);
    EXPECT_STREQ(g->altSizes1->names[1], "S1");
    EXPECT_EQ(g->altSizes2->count, 3);
    EXPECT_STREQ(g->altSizes2->names[2], "T2");
    EXPECT_EQ(g->sizeCount, 6);
    // The last of 2 * 3 sizes: 1 * 3 + 2 = 5.
    EXPECT_STREQ(g->sizeNames[5], "S1-T2");
    EXPECT_EQ(gSizeCount, 6);
    deletePat(pat, 1);
  }
  // A pattern without sets takes the garment's alternate grading away.
  PatRec **plain = square();
  std::vector<std::string> n = namesOf("P", 4);
  // The garment still has both lists from the loop, so this shows them being removed.
  ASSERT_EQ(installPatSizesInGarment(4, 1, ptrs(n).data(), gCurGarment, plain), 1);
  EXPECT_FALSE((*gCurGarment)->altSizesOn);
  EXPECT_EQ((*gCurGarment)->altSizes1, nullptr);
  EXPECT_EQ((*gCurGarment)->sizeCount, 4);
  EXPECT_STREQ((*gCurGarment)->sizeNames[3], "P3");
}

}  // namespace
