// Alternate grade sets: the grid combination, mode switches and their sharing, enabling and
// disabling, and proportional rules derived in every set.
#include <string.h>

#include <string>

#include "docfixture.h"
#include "patmodel/altsets.h"
#include "geometry/ringedit.h"
#include "patmodel/gradedbound.h"
#include "patmodel/innerpts.h"
#include "patmodel/insertgrules.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/proprules.h"
#include "patmodel/sizelists.h"

namespace {

// A rule with the given deltas (all explicit) and names.
GRuleRec **ruleOf(int32_t base, std::initializer_list<DPoint> deltas,
                  std::initializer_list<const char *> names = {}) {
  GRuleRec **r = newGRule(base, (int32_t)deltas.size());
  int i = 0;
  for (DPoint d : deltas) {
    (*r)->deltas[i] = d;
    (*r)->isExplicit[i] = 1;
    i++;
  }
  i = 0;
  for (const char *n : names) (*r)->sizeNames[i++] = dupSizeName(n, nullptr);
  return r;
}

// A rule of count sizes with base whose size i lies i - base grade units along d.
GRuleRec **linearRule(int32_t count, int32_t base, DPoint d) {
  GRuleRec **r = newGRule(base, count);
  for (int32_t i = 0; i < count; i++) {
    (*r)->deltas[i] = makeDPt((i - base) * d.x, (i - base) * d.y);
    (*r)->isExplicit[i] = 1;
  }
  return r;
}

class AltSets : public DocTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(initSizeTables(), 1);
    DocTest::SetUp();
  }
  void setMode(int32_t m) { (*(*gCurPatDoc)->state)->gradeMode = m; }
  // Gives v set-1 and set-2 rules in mode 1 (current shares set 1).
  void giveSets(VertexRec *v, GRuleRec **r1, GRuleRec **r2) {
    v->gRuleAlt1 = r1;
    v->gRuleAlt2 = r2;
    v->gRule = r1;
  }
};

// Grid size (i, j) of the combination moves by set 1's delta of i plus set 2's of j; the grid is
// count1 x count2 sizes (at most 80) with base base1 * count2 + base2, named "name1-name2".
TEST_F(AltSets, CombinationIsTheSumGrid) {
  struct {
    const char *what;
    int32_t c1, b1, c2, b2, count, base;
  } cases[] = {
      {"3 x 4", 3, 1, 4, 2, 12, 6},
      {"9 x 10 cut to 80", 9, 4, 10, 3, 80, 43},
      {"9 x 10 with the base beyond 79", 9, 8, 10, 9, 80, 79},
      {"set 2 of one size", 3, 0, 1, 0, 3, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    PatRec **pat = square();
    (*pat)->upkeep |= kUpkeepAltSets;
    VertexRec *v = (*pat)->outline;
    GRuleRec **r1 = linearRule(c.c1, c.b1, makeDPt(1, 0.5));
    GRuleRec **r2 = linearRule(c.c2, c.b2, makeDPt(-0.25, 2));
    giveSets(v, r1, r2);
    setMode(1);
    switchNodeSet(1, 0, v);
    ASSERT_NE(v->gRule, nullptr);
    EXPECT_NE(v->gRule, r1);
    EXPECT_EQ(v->gRuleAlt1, r1);
    GRuleRec *g = *v->gRule;
    EXPECT_EQ(g->sizeCount, c.count);
    EXPECT_EQ(g->baseSize, c.base);
    if (c.base == c.b1 * c.c2 + c.b2)
      for (int32_t k = 0; k < c.count; k++) {
        int32_t i = k / c.c2, j = k % c.c2;
        EXPECT_NEAR(g->deltas[k].x, (*r1)->deltas[i].x + (*r2)->deltas[j].x, 1e-9) << k;
        EXPECT_NEAR(g->deltas[k].y, (*r1)->deltas[i].y + (*r2)->deltas[j].y, 1e-9) << k;
      }
    switchNodeSet(0, 1, v);
    deletePat(pat, 1);
  }
}

TEST_F(AltSets, CombinationNamesAndMissingSet) {
  PatRec **pat = square();
  (*pat)->upkeep |= kUpkeepAltSets;
  VertexRec *v = (*pat)->outline;
  giveSets(v, ruleOf(1, {{-1, 0}, {0, 0}, {2, 0}}, {"S", "M", "L"}),
           ruleOf(0, {{0, 0}, {0, 3}}, {"short", "long"}));
  setMode(1);
  switchNodeSet(1, 0, v);
  const char *want[] = {"S-short", "S-long", "M-short", "M-long", "L-short", "L-long"};
  for (int k = 0; k < 6; k++) EXPECT_STREQ((*v->gRule)->sizeNames[k], want[k]);
  EXPECT_EQ((*v->gRule)->deltas[5].x, 2);
  EXPECT_EQ((*v->gRule)->deltas[5].y, 3);

  // Without set 2 the grid runs over set 2's sizes of the pattern and only set 1 moves.
  VertexRec *w = v->next;
  w->gRuleAlt1 = ruleOf(1, {{-1, 0}, {0, 0}, {2, 0}});
  recombineNodeSets(w);
  ASSERT_NE(w->gRule, nullptr);
  GRuleRec *g = *w->gRule;
  EXPECT_EQ(g->sizeCount, 6);  // set 2's sizes come from v's set-2 rule
  EXPECT_EQ(g->deltas[0].x, -1);
  EXPECT_EQ(g->deltas[1].x, -1);
  EXPECT_EQ(g->deltas[5].x, 2);
  EXPECT_EQ(g->deltas[5].y, 0);
  // Both sets gone: the combination goes with them.
  dropAltSet1(w);
  recombineNodeSets(w);
  EXPECT_EQ(w->gRule, nullptr);
}

// Running out of memory while recombining keeps the node's rule: the vertex never drops back
// to the base size because its combination could not be made.
TEST_F(AltSets, AFailedCombinationKeepsTheRuleItHad) {
  PatRec **pat = square();
  (*pat)->upkeep |= kUpkeepAltSets;
  VertexRec *v = (*pat)->outline;
  GRuleRec **r1 = linearRule(3, 1, makeDPt(1, 0.5));
  giveSets(v, r1, linearRule(2, 0, makeDPt(0, 2)));
  setMode(0);
  bool sawFailure = false;
  for (long nth = 1; nth < 200; nth++) {
    SCOPED_TRACE(nth);
    v->gRule = r1;  // set 1's rule stands as the current one
    gMemFailed = 0;
    tbMemFailAfter(nth, false);
    recombineNodeSets(v);
    bool fired = tbMemFaultFired();
    tbMemFailAfter(0, false);
    ASSERT_NE(v->gRule, nullptr);
    EXPECT_NE((*v->gRule)->sizeCount, 0);
    if (v->gRule != r1) disposeGRule(v->gRule);
    v->gRule = r1;
    if (!fired) break;
    sawFailure = true;
  }
  EXPECT_TRUE(sawFailure);
  gMemFailed = 0;
  deletePat(pat, 1);
}

// 1 -> 2 -> 1 keeps the set records themselves and their contents; 1 -> 0 -> 1 frees what the
// combination made, and recombining in mode 0 frees the combination it replaces.
TEST_F(AltSets, ModeSwitchesShareAndFree) {
  PatRec **pat = square();
  (*pat)->upkeep |= kUpkeepAltSets;
  VertexRec *v = (*pat)->outline;
  GRuleRec **r1 = ruleOf(1, {{-1, 0}, {0, 0}, {1, 0}});
  GRuleRec **r2 = ruleOf(0, {{0, 0}, {0, 1}});
  giveSets(v, r1, r2);
  VertexRec *p = addPatRefPoint(pat);  // an inner point switches too
  giveSets(p, ruleOf(0, {{0, 0}, {1, 1}, {2, 2}}), ruleOf(0, {{0, 0}, {3, 3}}));
  setMode(1);
  GRuleRec **p1 = p->gRuleAlt1;
  long inMode1 = tbMemLiveBlocks();

  EXPECT_EQ(setGradingMode(gCurPatDoc, 2), 2);
  EXPECT_EQ(v->gRule, r2);
  EXPECT_EQ(p->gRule, p->gRuleAlt2);
  EXPECT_EQ(v->gRuleAlt1, r1);
  setGradingMode(gCurPatDoc, 1);
  EXPECT_EQ(v->gRule, r1);
  EXPECT_EQ(v->gRuleAlt1, r1);
  EXPECT_EQ(v->gRuleAlt2, r2);
  EXPECT_EQ(p->gRule, p1);
  EXPECT_EQ((*r1)->deltas[2].x, 1);
  EXPECT_EQ((*r1)->deltas[0].x, -1);
  EXPECT_EQ(tbMemLiveBlocks(), inMode1);

  setGradingMode(gCurPatDoc, 0);
  EXPECT_EQ((*(*gCurPatDoc)->state)->gradeMode, 0);
  EXPECT_NE(v->gRule, r1);
  EXPECT_NE(v->gRule, r2);
  EXPECT_EQ((*v->gRule)->sizeCount, 6);
  long inMode0 = tbMemLiveBlocks();
  EXPECT_GT(inMode0, inMode1);
  recombinePatSets(pat);
  EXPECT_EQ(tbMemLiveBlocks(), inMode0);
  setGradingMode(gCurPatDoc, 1);
  EXPECT_EQ(v->gRule, r1);
  EXPECT_EQ(tbMemLiveBlocks(), inMode1);
  // 0 -> 2 directly, then 2 -> 0 builds a new combination again.
  setGradingMode(gCurPatDoc, 0);
  setGradingMode(gCurPatDoc, 2);
  EXPECT_EQ(v->gRule, r2);
  EXPECT_EQ(tbMemLiveBlocks(), inMode1);
}

TEST_F(AltSets, LinkedCopiesSwitchWithTheirOriginal) {
  PatRec **pat = square();
  PatRec **copy = square(20);
  ASSERT_EQ(linkChildPat(copy, pat, 0, 0), 1);
  (*pat)->upkeep |= kUpkeepAltSets;
  (*copy)->upkeep |= kUpkeepAltSets;
  VertexRec *w = (*copy)->outline;
  giveSets(w, ruleOf(0, {{0, 0}, {1, 0}}), ruleOf(0, {{0, 0}, {0, 1}}));
  setMode(1);
  setGradingMode(gCurPatDoc, 2);
  EXPECT_EQ(w->gRule, w->gRuleAlt2);  // the copy is switched through its original only once
  setGradingMode(gCurPatDoc, 1);
  EXPECT_EQ(w->gRule, w->gRuleAlt1);
}

TEST_F(AltSets, EnableAndDisable) {
  struct {
    const char *what;
    int32_t mode;
    uint8_t keepSet1;
    double wantX;  // size 1 of the first vertex after disabling
  } cases[] = {
      {"mode 1, current kept", 1, 0, 1},
      {"mode 2, current kept", 2, 0, 5},
      {"mode 2, set 1 kept", 2, 1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    PatRec **pat = square();
    VertexRec *v = (*pat)->outline;
    v->gRule = ruleOf(0, {{0, 0}, {1, 0}});
    setMode(1);
    EXPECT_EQ(enablePatAltGrading(pat), 1);
    EXPECT_EQ(enablePatAltGrading(pat), 0);
    EXPECT_TRUE((*pat)->upkeep & kUpkeepAltSets);
    EXPECT_TRUE((*pat)->status & kStatusGradedStale);
    EXPECT_EQ(v->gRuleAlt1, v->gRule);
    EXPECT_EQ(v->gRuleAlt2, nullptr);
    if (c.mode == 2) {
      v->gRuleAlt2 = ruleOf(0, {{0, 0}, {5, 0}});
      setGradingMode(gCurPatDoc, 2);
    }
    gKeepSet1OnDisable = c.keepSet1;
    EXPECT_EQ(disablePatAltGrading(pat), 1);
    EXPECT_EQ(disablePatAltGrading(pat), 0);
    EXPECT_FALSE((*pat)->upkeep & kUpkeepAltSets);
    EXPECT_EQ(v->gRuleAlt1, nullptr);
    EXPECT_EQ(v->gRuleAlt2, nullptr);
    ASSERT_NE(v->gRule, nullptr);
    EXPECT_EQ((*v->gRule)->deltas[1].x, c.wantX);
    gKeepSet1OnDisable = 0;
    deletePat(pat, 1);
    setMode(1);
  }
  // In mode 0 the current rule moves into set 1 and a combination takes its place; a pattern
  // without rules gets a zero rule on its reference point first.
  PatRec **pat = square();
  VertexRec *v = (*pat)->outline;
  GRuleRec **r = ruleOf(0, {{0, 0}, {1, 0}});
  v->gRule = r;
  setMode(0);
  enablePatAltGrading(pat);
  EXPECT_EQ(v->gRuleAlt1, r);
  ASSERT_NE(v->gRule, nullptr);
  EXPECT_NE(v->gRule, r);
  PatRec **bare = square();
  addPatRefPoint(bare);
  EXPECT_EQ(enablePatAltGrading(bare), 1);
  EXPECT_NE((*bare)->refPoint->gRuleAlt1, nullptr);
}

// Proportional rules derived on a pattern with alternate sets: v at (5, 5) over a (0, 0) and
// b (10, 0). Set 1 stretches the segment about its middle (size 0 to half, size 2 to double:
// v's triangle is scaled with it), set 2 lifts it by 2 units in size 1. The combination lifts
// each grid size by the sum.
TEST_F(AltSets, ProportionalRulesInEveryMode) {
  const double v1[] = {-0.5, 0, 1};  // v's set-1 dy per size
  const double v2[] = {0, 2};        // v's set-2 dy per size
  for (int32_t mode = 0; mode <= 2; mode++) {
    SCOPED_TRACE(mode);
    PatRec **pat = addPat({{0, 0}, {10, 0}, {5, 5}});
    (*pat)->upkeep |= kUpkeepAltSets;
    VertexRec *a = (*pat)->outline, *b = a->next, *v = b->next;
    giveSets(a, ruleOf(1, {{0.5, 0}, {0, 0}, {-1, 0}}), ruleOf(0, {{0, 0}, {0, 2}}));
    giveSets(b, ruleOf(1, {{-0.5, 0}, {0, 0}, {1, 0}}), ruleOf(0, {{0, 0}, {0, 2}}));
    setMode(1);
    setGradingMode(gCurPatDoc, mode);
    EXPECT_EQ(computeProportionalGRule(v, a, b), 1);
    ASSERT_NE(v->gRuleAlt1, nullptr);
    ASSERT_NE(v->gRuleAlt2, nullptr);
    for (int i = 0; i < 3; i++) {
      EXPECT_NEAR((*v->gRuleAlt1)->deltas[i].x, 0, 1e-9) << i;
      EXPECT_NEAR((*v->gRuleAlt1)->deltas[i].y, v1[i], 1e-9) << i;
    }
    for (int j = 0; j < 2; j++) EXPECT_NEAR((*v->gRuleAlt2)->deltas[j].y, v2[j], 1e-9) << j;
    ASSERT_NE(v->gRule, nullptr);
    if (mode == 0) {
      EXPECT_EQ((*v->gRule)->sizeCount, 6);
      for (int k = 0; k < 6; k++)
        EXPECT_NEAR((*v->gRule)->deltas[k].y, v1[k / 2] + v2[k % 2], 1e-9) << k;
    } else {
      EXPECT_EQ(v->gRule, mode == 1 ? v->gRuleAlt1 : v->gRuleAlt2);
    }
    // The anchors are back in the mode, their sets untouched.
    EXPECT_EQ((*a->gRuleAlt1)->deltas[2].x, -1);
    if (mode != 0) {
      EXPECT_EQ(a->gRule, mode == 1 ? a->gRuleAlt1 : a->gRuleAlt2);
    }
    deletePat(pat, 1);
    setMode(0);
  }
}

// A vertex inserted on a straight edge between graded neighbours lies, in every size of every
// grade set and of the grid, on the graded edge at the fraction where it was inserted.
TEST_F(AltSets, AnInsertedVertexFollowsTheGradedEdgeInEverySet) {
  for (int32_t mode = -1; mode <= 2; mode++) {  // -1: a pattern without alternate sets
    SCOPED_TRACE(mode);
    PatRec **pat = addPat({{0, 0}, {10, 0}, {5, 5}});
    VertexRec *a = (*pat)->outline, *b = a->next;
    if (mode < 0) {
      a->gRule = ruleOf(1, {{0.5, 0}, {0, 0}, {-1, 1}});
      b->gRule = ruleOf(1, {{-0.5, 0}, {0, 0}, {1, 2}});
    } else {
      (*pat)->upkeep |= kUpkeepAltSets;
      giveSets(a, ruleOf(1, {{0.5, 0}, {0, 0}, {-1, 1}}), ruleOf(0, {{0, 0}, {0, 2}}));
      giveSets(b, ruleOf(1, {{-0.5, 0}, {0, 0}, {1, 2}}), ruleOf(0, {{0, 0}, {2, -1}}));
      setMode(1);
      setGradingMode(gCurPatDoc, mode);
    }
    VertexRec *v = addVertexOnEdge(makeDPt(2.5, 0), a->outEdge, kVertexCorner, 0.01, 0);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->prev, a);
    ASSERT_NE(v->gRule, nullptr);
    auto switchAll = [&](int32_t from, int32_t to) {
      for (VertexRec *n : {a, b, v}) switchNodeSet(from, to, n);
    };
    // In mode m, each set in turn is made current and back (the grid is current in mode 0).
    int32_t sets[3] = {mode < 0 ? 0 : mode, kGRuleSet1, kGRuleSet2};
    for (int32_t set : sets) {
      bool other = mode >= 0 && set != mode;
      if (mode < 0 && set != 0) continue;
      if (other) switchAll(mode, set);
      ASSERT_NE(v->gRule, nullptr);
      for (int32_t i = 0; i < (*v->gRule)->sizeCount; i++) {
        DPoint pa = gradedVertexPos(a, i), pb = gradedVertexPos(b, i), pv = gradedVertexPos(v, i);
        EXPECT_NEAR(pv.x, pa.x + 0.25 * (pb.x - pa.x), 1e-9) << set << " " << i;
        EXPECT_NEAR(pv.y, pa.y + 0.25 * (pb.y - pa.y), 1e-9) << set << " " << i;
      }
      if (other) switchAll(set, mode);
    }
    deletePat(pat, 1);
    setMode(0);
  }
}

TEST_F(AltSets, TheCommandSwitchesTheSelectedPatternsAndAsksBeforeDisabling) {
  PatRec **sel = square(), **other = square(20);
  selectPat(sel, 1);
  ASSERT_EQ(altGradingCommand(1), 1);
  EXPECT_TRUE((*sel)->upkeep & kUpkeepAltSets);
  EXPECT_FALSE((*other)->upkeep & kUpkeepAltSets);
  int (*old)(void) = gAskAltGradingDisableHook;
  static int answer;
  static int asked;
  gAskAltGradingDisableHook = [] { asked++; return answer; };
  answer = 0;  // cancel: nothing changes
  EXPECT_EQ(altGradingCommand(0), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE((*sel)->upkeep & kUpkeepAltSets);
  setMode(2);
  answer = 1;
  EXPECT_EQ(altGradingCommand(0), 1);
  EXPECT_FALSE((*sel)->upkeep & kUpkeepAltSets);
  EXPECT_EQ((*(*gCurPatDoc)->state)->gradeMode, 0);  // the grid mode before the sets go
  gAskAltGradingDisableHook = old;
  // Without the question installed, nothing is switched off.
  ASSERT_EQ(altGradingCommand(1), 1);
  EXPECT_EQ(altGradingCommand(0), 0);
  EXPECT_TRUE((*sel)->upkeep & kUpkeepAltSets);
}

}  // namespace
