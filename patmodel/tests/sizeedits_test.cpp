// Size edits of grade rules: rebasing, inserting and deleting sizes, names, pattern walks.
#include <string.h>

#include <string>
#include <vector>

#include "patmodel/current.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizeedits.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "patmodel/sizename.h"
#include "patmodeltest.h"

namespace {

using SizeEdits = PatModelTest;

// A rule of n sizes with the given base, x deltas as listed (y = 2x), explicit sizes listed.
GRuleRec **ruleOf(int n, int base, std::initializer_list<double> dx,
                  std::initializer_list<int> explicitSizes) {
  GRuleRec **r = ruleWithExplicit(n, base, explicitSizes);
  if (r == nullptr) return nullptr;
  int i = 0;
  for (double d : dx) {
    (*r)->deltas[i] = makeDPt(d, 2 * d);
    i++;
  }
  return r;
}

void expectDx(GRuleRec **r, std::initializer_list<double> dx) {
  ASSERT_EQ((*r)->sizeCount, (int)dx.size());
  int i = 0;
  for (double d : dx) {
    EXPECT_NEAR((*r)->deltas[i].x, d, 1e-12) << "size " << i;
    EXPECT_NEAR((*r)->deltas[i].y, 2 * d, 1e-12) << "size " << i;
    i++;
  }
}

TEST_F(SizeEdits, RebaseTable) {
  struct Case {
    const char *what;
    int n, base;
    std::initializer_list<double> dx;
    std::initializer_list<int> explicitSizes;
    int newBase;
    std::initializer_list<double> expect;
    int oldBaseExplicit;
  };
  const Case cases[] = {
      {"linear rule: neighbours cancel, old base stays implicit", 3, 1, {-1, 0, 1}, {0, 2}, 2,
       {-2, -1, 0}, 0},
      {"neighbours do not cancel: old base explicit", 3, 1, {-1, 0, 2}, {0, 2}, 2,
       {-3, -2, 0}, 1},
      {"base at the last size moved to the first", 3, 2, {-2, -1, 0}, {0, 1}, 0, {0, 1, 2}, 1},
      {"linear, new base the only explicit one: old base explicit", 3, 1, {-1, 0, 1}, {2}, 2,
       {-2, -1, 0}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    GRuleRec **r = ruleOf(c.n, c.base, c.dx, c.explicitSizes);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(setGRuleBase(r, c.newBase), 1);
    EXPECT_EQ((*r)->baseSize, c.newBase);
    EXPECT_EQ((*r)->isExplicit[c.newBase], 0);
    EXPECT_EQ((*r)->isExplicit[c.base], c.oldBaseExplicit);
    expectDx(r, c.expect);
    // Interpolating afterwards keeps every size where it was.
    interpolateGRule(r);
    expectDx(r, c.expect);
    disposeGRule(r);
  }
}

TEST_F(SizeEdits, RebaseRefusals) {
  GRuleRec **r = ruleOf(3, 1, {-1, 0, 1}, {0, 2});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(setGRuleBase(nullptr, 0), 0);
  EXPECT_EQ(setGRuleBase(r, 1), 0);
  EXPECT_EQ(setGRuleBase(r, 3), 0);
  EXPECT_EQ(setGRuleBase(r, -1), 0);
  expectDx(r, {-1, 0, 1});
  disposeGRule(r);
}

TEST_F(SizeEdits, RelativeRuleKeepsDeltasOnRebase) {
  GRuleRec **r = ruleOf(3, 1, {-1, 0, 2}, {0, 2});
  ASSERT_NE(r, nullptr);
  (*r)->kind = kGRuleRelAfter;
  EXPECT_EQ(setGRuleBase(r, 0), 1);
  EXPECT_DOUBLE_EQ((*r)->deltas[2].x, 2);
  EXPECT_DOUBLE_EQ((*r)->deltas[0].x, 0);
  disposeGRule(r);
}

// An insertion or deletion: the rule before, the size map, the base and x deltas after.
struct SizeCountCase {
  const char *what;
  int n, base;
  std::initializer_list<double> dx;
  std::initializer_list<int> explicitSizes;
  std::initializer_list<uint8_t> map;
  int newBase;
  std::initializer_list<double> expect;
};

TEST_F(SizeEdits, InsertTable) {
  const SizeCountCase cases[] = {
      {"between two explicit sizes: their mean", 3, 0, {0, 1, 3}, {1, 2}, {0, 0, 1, 0}, 0,
       {0, 1, 2, 3}},
      {"before the base: the base moves up", 3, 1, {-1, 0, 2}, {0, 2}, {1, 0, 0, 0}, 2,
       {-2, -1, 0, 2}},
      {"after the last: straight continuation", 3, 0, {0, 1, 3}, {1, 2}, {0, 0, 0, 1}, 0,
       {0, 1, 3, 5}},
      {"a kink kept: implicit size beside the new one stays", 4, 0, {0, 1, 2, 5}, {1, 3},
       {0, 0, 0, 1, 0}, 0, {0, 1, 2, 3.5, 5}},
  };
  for (const SizeCountCase &c : cases) {
    SCOPED_TRACE(c.what);
    GRuleRec **r = ruleOf(c.n, c.base, c.dx, c.explicitSizes);
    ASSERT_NE(r, nullptr);
    std::vector<uint8_t> map(c.map);
    EXPECT_EQ(changeGRuleSizeCount(r, (int)map.size(), map.data()), 1);
    EXPECT_EQ((*r)->baseSize, c.newBase);
    expectDx(r, c.expect);
    disposeGRule(r);
  }
}

TEST_F(SizeEdits, DeleteTable) {
  const SizeCountCase cases[] = {
      {"the base goes: the first kept size is the base", 5, 2, {-2, -1, 0, 1, 3}, {0, 4},
       {0, 0, 1, 0, 0}, 0, {0, 1, 3, 5}},
      {"sizes 2 and 4 of five", 5, 2, {-2, -1, 0, 1, 3}, {0, 4}, {0, 1, 0, 1, 0}, 1,
       {-2, 0, 3}},
      {"a kept implicit neighbour holds its value", 5, 0, {0, 1, 2, 4, 6}, {2, 4}, {0, 0, 0, 0, 1},
       0, {0, 1, 2, 4}},
  };
  for (const SizeCountCase &c : cases) {
    SCOPED_TRACE(c.what);
    GRuleRec **r = ruleOf(c.n, c.base, c.dx, c.explicitSizes);
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < c.n; i++) (*r)->sizeNames[i] = dupSizeName(std::to_string(i).c_str(), nullptr);
    std::vector<uint8_t> map(c.map);
    int kept = 0;
    for (uint8_t m : map) kept += m ? 0 : 1;
    EXPECT_EQ(changeGRuleSizeCount(r, kept, map.data()), 1);
    EXPECT_EQ((*r)->baseSize, c.newBase);
    expectDx(r, c.expect);
    // The kept sizes keep their names in order; nothing is left beyond the count.
    int k = 0;
    for (int i = 0; i < c.n; i++) {
      if (map[i]) continue;
      EXPECT_STREQ((*r)->sizeNames[k++], std::to_string(i).c_str());
    }
    for (int i = kept; i < kMaxSizes; i++) EXPECT_EQ((*r)->sizeNames[i], nullptr);
    disposeGRule(r);
  }
}

TEST_F(SizeEdits, SizeCountRefusals) {
  GRuleRec **r = ruleOf(3, 1, {-1, 0, 1}, {0, 2});
  ASSERT_NE(r, nullptr);
  const uint8_t all[3] = {1, 1, 1};
  const uint8_t wrong[4] = {1, 1, 0, 0};
  EXPECT_EQ(changeGRuleSizeCount(nullptr, 4, wrong), 0);
  EXPECT_EQ(changeGRuleSizeCount(r, 3, all), 0);
  EXPECT_EQ(deleteGRuleSizes(r, 0, all), 0);   // nothing would be left
  EXPECT_EQ(insertGRuleSizes(r, 4, wrong), 0); // the map inserts two, not one
  expectDx(r, {-1, 0, 1});
  disposeGRule(r);
}

TEST_F(SizeEdits, NamesAreCopied) {
  GRuleRec **r = ruleOf(2, 0, {0, 1}, {1});
  ASSERT_NE(r, nullptr);
  char a[] = "S", b[] = "M";
  char *names[] = {a, b};
  EXPECT_EQ(setGRuleNames(r, names), 1);
  a[0] = 'X';
  EXPECT_STREQ((*r)->sizeNames[0], "S");
  EXPECT_STREQ((*r)->sizeNames[1], "M");
  disposeGRule(r);
}

// A document pattern with a linked copy whose outline rules use five sizes.
class SizeEditsPat : public PatModelTest {
 protected:
  static void SetUpTestSuite() { makeToolboxPort(); }
  void SetUp() override {
    PatModelTest::SetUp();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    pat = newPat();
    ASSERT_NE(pat, nullptr);
    VertexRec *ring = makeRing({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, pat);
    ASSERT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
    VertexRec *v = (*pat)->outline;
    for (int i = 0; i < 4; i++, v = v->next) {
      v->gRule = ruleOf(5, 2, {-2.0 * i, -1.0 * i, 0, 1.0 * i, 2.0 * i}, {0, 4});
      ASSERT_NE(v->gRule, nullptr);
    }
    (*pat)->status &= (uint8_t)~kStatusGradedStale;
  }
  void TearDown() override {
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    PatModelTest::TearDown();
  }
  PatRec **pat = nullptr;
};

TEST_F(SizeEditsPat, RebaseWalksEveryRuleAndMarksStale) {
  EXPECT_EQ(setPatBaseSize(pat, 0), 1);
  VertexRec *v = (*pat)->outline;
  for (int i = 0; i < 4; i++, v = v->next) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*v->gRule)->baseSize, 0);
    expectDx(v->gRule, {0, 1.0 * i, 2.0 * i, 3.0 * i, 4.0 * i});
  }
  EXPECT_NE((*pat)->status & kStatusGradedStale, 0);
  EXPECT_EQ(setPatBaseSize(pat, 0), 0);
}

TEST_F(SizeEditsPat, DeletingSizesKeepsTheKeptInUseFlagsInOrder) {
  SizeListRec *list = (*pat)->sizeList;
  ASSERT_NE(list, nullptr);
  const uint8_t before[5] = {11, 12, 13, 14, 15};
  memcpy(list->sizeFlags, before, 5);
  const uint8_t map[5] = {0, 1, 0, 1, 0};
  EXPECT_EQ(changePatSizeCount(pat, 3, map), 1);
  EXPECT_EQ(list->sizeFlags[0], 11);
  EXPECT_EQ(list->sizeFlags[1], 13);
  EXPECT_EQ(list->sizeFlags[2], 15);
  EXPECT_EQ(list->sizeFlags[3], 0);
  EXPECT_EQ((*(*pat)->outline->gRule)->sizeCount, 3);
  // Inserting a size again puts an in-use byte at its place.
  const uint8_t ins[4] = {0, 1, 0, 0};
  EXPECT_EQ(changePatSizeCount(pat, 4, ins), 1);
  EXPECT_EQ(list->sizeFlags[0], 11);
  EXPECT_EQ(list->sizeFlags[1], 0);
  EXPECT_EQ(list->sizeFlags[2], 13);
  EXPECT_EQ(list->sizeFlags[3], 15);
  EXPECT_NE((*pat)->status & kStatusGradedStale, 0);
}

// With alternate sets in display mode 1, inserting a size of set 1 leaves set 2's rules alone
// and gives the combined in-use list a new row of combinations where the old rows keep their
// bytes: each new combination is in use when set 2's size is (some combination with it is),
// here set 2's first size but not its second.
TEST_F(SizeEditsPat, InsertingIntoOneAlternateSetExpandsTheCombinedFlags) {
  (*(*gCurPatDoc)->state)->gradeMode = 1;
  (*pat)->upkeep |= kUpkeepAltSets;
  VertexRec *v = (*pat)->outline;
  for (int i = 0; i < 4; i++, v = v->next) {
    v->gRuleAlt1 = v->gRule;
    v->gRuleAlt2 = ruleOf(2, 0, {0, 1.0 * i}, {1});
  }
  SizeListRec *list = (*pat)->sizeList;
  ASSERT_NE(list, nullptr);
  /* 5 x 2 combinations; (i, 0) at 2i, in use at i = 0, 2 and 4. */
  const uint8_t before[10] = {0, 11, 12, 13, 0, 15, 16, 17, 0, 19};
  memcpy(list->sizeFlags, before, sizeof before);
  const uint8_t map[6] = {0, 1, 0, 0, 0, 0};
  EXPECT_EQ(changePatSizeCount(pat, 6, map), 1);
  const uint8_t want[12] = {0, 11, 0, 1, 12, 13, 0, 15, 16, 17, 0, 19};
  for (int k = 0; k < 12; k++) EXPECT_EQ(list->sizeFlags[k], want[k]) << "combination " << k;
  v = (*pat)->outline;
  for (int i = 0; i < 4; i++, v = v->next) {
    EXPECT_EQ((*v->gRule)->sizeCount, 6);
    EXPECT_EQ(v->gRuleAlt1, v->gRule);
    EXPECT_EQ((*v->gRuleAlt2)->sizeCount, 2);
    EXPECT_EQ((*v->gRuleAlt2)->deltas[1].x, 1.0 * i);
  }
}

// With alternate sets, new names and a new base reach only the rules of the set shown: the
// other set has a size list of its own (here 5 sizes M..., and 2 named short and tall), whose
// names, base and deltas stay. The same holds whichever set is shown.
TEST_F(SizeEditsPat, NamesAndBaseReachOnlyTheAlternateSetShown) {
  (*pat)->upkeep |= kUpkeepAltSets;
  VertexRec *v = (*pat)->outline;
  for (int i = 0; i < 4; i++, v = v->next) {
    v->gRuleAlt1 = v->gRule;
    v->gRuleAlt2 = ruleOf(3, 0, {0, 1.0 * i, 2.0 * i}, {2});
    ASSERT_NE(v->gRuleAlt2, nullptr);
    for (const char *name : {"short", "tall", "long"}) {
      const int32_t k = name[0] == 's' ? 0 : name[0] == 't' ? 1 : 2;
      (*v->gRuleAlt2)->sizeNames[k] = dupSizeName(name, nullptr);
    }
  }
  char a[] = "A", b[] = "B", c[] = "C", d[] = "D", e[] = "E";
  char *names[kMaxSizes] = {a, b, c, d, e};
  for (int32_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    (*(*gCurPatDoc)->state)->gradeMode = mode;
    for (v = (*pat)->outline; v;) {
      v->gRule = mode == 1 ? v->gRuleAlt1 : v->gRuleAlt2;
      if ((v = v->next) == (*pat)->outline) break;
    }
    /* Before: what the hidden set holds. */
    std::vector<std::string> hiddenNames;
    std::vector<int32_t> hiddenBase;
    std::vector<double> hiddenDx;
    auto hidden = [mode](VertexRec *x) { return mode == 1 ? x->gRuleAlt2 : x->gRuleAlt1; };
    auto snapshot = [&](std::vector<std::string> &n, std::vector<int32_t> &bs,
                        std::vector<double> &dx) {
      v = (*pat)->outline;
      for (int i = 0; i < 4; i++, v = v->next) {
        GRuleRec **r = hidden(v);
        bs.push_back((*r)->baseSize);
        for (int32_t s = 0; s < (*r)->sizeCount; s++) {
          n.push_back((*r)->sizeNames[s] ? (*r)->sizeNames[s] : "");
          dx.push_back((*r)->deltas[s].x);
        }
      }
    };
    snapshot(hiddenNames, hiddenBase, hiddenDx);
    EXPECT_EQ(setPatSizeNames(pat, names), 1);
    EXPECT_EQ(setPatBaseSize(pat, 1), 1);
    std::vector<std::string> afterNames;
    std::vector<int32_t> afterBase;
    std::vector<double> afterDx;
    snapshot(afterNames, afterBase, afterDx);
    EXPECT_EQ(afterNames, hiddenNames);
    EXPECT_EQ(afterBase, hiddenBase);
    EXPECT_EQ(afterDx, hiddenDx);
    v = (*pat)->outline;
    for (int i = 0; i < 4; i++, v = v->next) {
      EXPECT_EQ((*v->gRule)->baseSize, 1);
      EXPECT_STREQ((*v->gRule)->sizeNames[0], "A");
      EXPECT_STREQ((*v->gRule)->sizeNames[(*v->gRule)->sizeCount - 1],
                   names[(*v->gRule)->sizeCount - 1]);
    }
  }
}

// Agreeing with the program-wide sizes: flat rules of another size list go; a pattern with a
// real rule keeps it and does not agree; only the base differing reshapes to the program's base.
class ConformSizes : public SizeEditsPat {
 protected:
  void SetUp() override {
    ASSERT_EQ(initSizeTables(), 1);  // the buffers live for the program, before the baseline
    SizeEditsPat::SetUp();
    savedCount = gSizeCount;
    savedBase = gBaseSize;
    const char *cur[] = {"XS", "S", "M", "L", "XL"};
    for (int i = 0; i < 5; i++) strcpy(gSizeNames[i], cur[i]);
    gSizeCount = 5;
    gBaseSize = 2;
  }
  void TearDown() override {
    gSizeCount = savedCount;
    gBaseSize = savedBase;
    SizeEditsPat::TearDown();
  }
  void nameRules(std::initializer_list<const char *> names) {
    VertexRec *v = (*pat)->outline;
    for (int i = 0; i < 4; i++, v = v->next) {
      int k = 0;
      for (const char *n : names) (*v->gRule)->sizeNames[k++] = dupSizeName(n, nullptr);
    }
  }
  int32_t savedCount = 0, savedBase = 0;
};

TEST_F(ConformSizes, FlatRulesGoRealOnesStayAndABaseMoveReshapes) {
  nameRules({"1", "2", "3", "4", "5"});
  VertexRec *v = (*pat)->outline;
  // A real rule on the third vertex: the first two lose their flat rules, then the walk stops.
  for (int i = 0; i < 4; i++, v = v->next)
    if (i != 2) zeroGRule(v->gRule);
  EXPECT_EQ(conformPatToSizes(pat), 0);
  v = (*pat)->outline;
  EXPECT_EQ(v->gRule, nullptr);
  EXPECT_EQ(v->next->gRule, nullptr);
  EXPECT_NE(v->next->next->gRule, nullptr);
  // All flat: every rule goes and the pattern agrees.
  zeroGRule(v->next->next->gRule);
  EXPECT_EQ(conformPatToSizes(pat), 1);
  for (int i = 0; i < 4; i++, v = v->next) EXPECT_EQ(v->gRule, nullptr);
  EXPECT_EQ(conformPatToSizes(pat), 1);
}

TEST_F(ConformSizes, OnlyTheBaseDifferingReshapesToTheProgramBase) {
  nameRules({"XS", "S", "M", "L", "XL"});
  gBaseSize = 4;
  VertexRec *v = (*pat)->outline->next;  /* moves 1 a size in x, 2 in y: size XL is (+2, +4) cm */
  const DPoint was = v->pos;
  EXPECT_EQ(conformPatToSizes(pat), 1);
  EXPECT_EQ((*v->gRule)->baseSize, 4);
  EXPECT_NEAR(v->pos.x, was.x + 2 * kGradeUnit, 1e-9);
  EXPECT_NEAR(v->pos.y, was.y + 4 * kGradeUnit, 1e-9);
}

}  // namespace
