// Keeping the cut line in step: the answers of ensurePatSeam, exchanging the sew and cut lines
// and back, the graded cut lines of every size and the grade rules the cut line derives from
// them (checked against the per-size cut lines themselves), with allocation failures in turn.
#include <math.h>
#include <string.h>

#include <vector>

#include "docfixture.h"
#include "seamtest.h"
#include "geometry/bound.h"
#include "geometry/boundcheck.h"
#include "geometry/dirpoint.h"
#include "geometry/edge.h"
#include "patmodel/gradedseam.h"
#include "geometry/ringedit.h"
#include "geometry/seamwidth.h"
#include "geometry/tests/splinetest.h"
#include "geometry/vertex.h"
#include "patmodel/gradedbound.h"
#include "patmodel/geommove.h"
#include "patmodel/patdoc.h"
#include "services/prefs/shapeprefs.h"
#include "patmodel/grule.h"
#include "patmodel/pattern.h"
#include "patmodel/seam.h"
#include "patmodel/objkinds.h"
#include "patmodel/seamupkeep.h"
#include "services/ui/messages.h"

namespace {

class SeamUpkeep : public DocTest {
 protected:
  /* Cut lines are built outside the outline here: new patterns keep the two lines in place. */
  void SetUp() override {
    gNewPatOption = 0;
    DocTest::SetUp();
  }
  void TearDown() override {
    tbMemFailAfter(0, 0);
    DocTest::TearDown();
    gNewPatOption = 1;
  }
};

VertexRec *nth(VertexRec *first, int i) {
  VertexRec *v = first;
  while (i-- > 0) v = v->next;
  return v;
}



// Five sizes (base 2), two spline edges, a curve point, mixed seam widths and an absolute rule
// on every vertex whose deltas differ by vertex and size.
class GradedSeam : public SeamUpkeep {
 protected:
  PatRec **pattern(int sizes = 5, int base = 2, bool splines = true) {
    PatRec **pat = addPat({{0, 0}, {100, 0}, {120, 60}, {100, 120}, {0, 120}, {-20, 60}});
    VertexRec *o = (*pat)->outline;
    if (splines) {
      bulgeEdge(nth(o, 1)->outEdge, 6);
      bulgeEdge(nth(o, 4)->outEdge, -5);
    }
    const double widths[6] = {5, 5, 2.5, 5, 7.5, 5};
    for (int k = 0; k < 6; k++) nth(o, k)->outEdge->ringSeamWidth = widths[k];
    makeNotchVertex(nth(o, 3), 1);
    for (int k = 0; k < 6; k++) {
      GRuleRec **r = newGRule(base, sizes);
      for (int i = 0; i < sizes; i++) {
        (*r)->deltas[i] = makeDPt((i - base) * (0.5 + 0.25 * (k % 3)), (i - base) * (k < 3 ? -0.4 : 0.6));
        (*r)->isExplicit[i] = 1;
      }
      nth(o, k)->gRule = r;
    }
    commitPatSeamWidths(pat);
    (*pat)->upkeep |= kUpkeepHasSeam;
    (*pat)->seamMode |= kSeamFollows;
    return pat;
  }
};

// The cut line's rule for each size must carry each cut vertex onto a vertex of that size's own
// cut line (the cut line of its graded outline).
void expectRulesReachTheSizeCutLines(PatRec **pat, int sizes, int base) {
  VertexRec *cut = (*pat)->cutLine;
  int idx = sizes - 1;
  for (GradedBoundRec **g = (*pat)->gradedBounds; g; g = (*g)->next, idx--) {
    if (idx == base) idx--;
    SCOPED_TRACE(idx);
    VertexRec *sizeCut = computeCutLineFor(pat, (*g)->outline, (*g)->innerPoints, nullptr);
    ASSERT_NE(sizeCut, nullptr);
    std::vector<DPoint> want = ringPoints(sizeCut);
    disposeBound(sizeCut);
    VertexRec *v = cut;
    do {
      ASSERT_NE(v->gRule, nullptr);
      DPoint d = (*v->gRule)->deltas[idx];
      DPoint p = makeDPt(v->pos.x + kGradeUnit * d.x, v->pos.y + kGradeUnit * d.y);
      double best = 1e18;
      for (DPoint q : want) best = fmin(best, distSqDPt(p, q));
      EXPECT_LT(best, 1e-6) << "vertex at " << v->pos.x << "," << v->pos.y;
      v = v->next;
    } while (v != cut);
  }
  EXPECT_EQ(idx, -1);
}

TEST_F(GradedSeam, EveryGradedOutlineGetsItsCutLineAndTheCutLineDerivesItsRulesFromThem) {
  PatRec **pat = pattern();
  ASSERT_EQ(refreshCutLine(pat), 1);
  long n = countVertices((*pat)->cutLine);
  (*pat)->options |= 0x08;
  ASSERT_EQ(buildGradedBounds(pat), 1);
  EXPECT_TRUE((*pat)->options & 0x08) << "the graded cut lines were built";
  int records = 0;
  std::vector<VertexRec *> outlines;
  std::vector<std::vector<DPoint>> outlinePts;
  for (GradedBoundRec **g = (*pat)->gradedBounds; g; g = (*g)->next, records++) {
    ASSERT_NE((*g)->cutLine, nullptr);
    EXPECT_EQ(countVertices((*g)->cutLine), n);
    EXPECT_TRUE(checkBound((*g)->cutLine));
    outlines.push_back((*g)->outline);
    outlinePts.push_back(ringPoints((*g)->outline));
  }
  EXPECT_EQ(records, 4);
  // The derivation answers 1 and gives the cut line rules reaching each size's cut line; the
  // graded outline records keep their own outlines.
  (*pat)->upkeep |= kUpkeepEdited;
  EXPECT_EQ(ensurePatSeam(pat, 0), 1);
  EXPECT_FALSE((*pat)->upkeep & kUpkeepSeamBook);
  EXPECT_FALSE((*pat)->upkeep & kUpkeepEdited);
  int k = 0;
  for (GradedBoundRec **g = (*pat)->gradedBounds; g; g = (*g)->next, k++) {
    EXPECT_EQ((*g)->outline, outlines[k]);
    std::vector<DPoint> now = ringPoints((*g)->outline);
    ASSERT_EQ(now.size(), outlinePts[k].size());
    for (size_t i = 0; i < now.size(); i++) EXPECT_EQ(distSqDPt(now[i], outlinePts[k][i]), 0.0);
  }
  expectRulesReachTheSizeCutLines(pat, 5, 2);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
  // Without graded outlines the derivation builds them for the while and frees them again.
  clearGradedBounds(pat);
  (*pat)->upkeep |= kUpkeepEdited;
  EXPECT_EQ(buildGradedCutLines(pat, 0), 1);
  EXPECT_EQ((*pat)->gradedBounds, nullptr);
  ASSERT_EQ(buildGradedBounds(pat), 1);
  expectRulesReachTheSizeCutLines(pat, 5, 2);
  EXPECT_EQ(alertLogCount(), 0);
}

TEST_F(GradedSeam, SizesWhoseCutLinesDifferInVertexCountFailTheDerivation) {
  PatRec **pat = pattern();
  ASSERT_EQ(refreshCutLine(pat), 1);
  ASSERT_EQ(buildGradedBounds(pat), 1);
  // One size gets an extra vertex in the middle of a straight edge.
  GradedBoundRec **g = (*pat)->gradedBounds;
  EdgeRec *e = (*g)->outline->outEdge;
  DPoint mid = makeDPt((e->start->pos.x + e->end->pos.x) / 2, (e->start->pos.y + e->end->pos.y) / 2);
  ASSERT_NE(splitEdgeAtPt(mid, e, kVertexCorner), nullptr);
  disposeEdge(e);
  VertexRec *c = computeCutLineFor(pat, (*g)->outline, (*g)->innerPoints, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(countVertices(c), countVertices((*pat)->cutLine) + 1);
  disposeBound(c);
  (*pat)->upkeep |= kUpkeepEdited;
  EXPECT_EQ(ensurePatSeam(pat, 0), -2);
  EXPECT_TRUE((*pat)->upkeep & kUpkeepSeamBook);
  // Until the next edit the failure stands.
  EXPECT_EQ(buildGradedCutLines(pat, 0), 0);
  // Rebuilding the graded outlines puts the sizes in step again.
  (*pat)->upkeep |= kUpkeepEdited;
  EXPECT_EQ(buildGradedCutLines(pat, 1), 0);
  (*pat)->upkeep |= kUpkeepEdited;
  EXPECT_EQ(buildGradedCutLines(pat, 0), 1);
  EXPECT_FALSE((*pat)->upkeep & kUpkeepSeamBook);
}

TEST_F(GradedSeam, WhatThereIsToDeriveDecidesTheAnswer) {
  struct Case {
    const char *what;
    bool rules, altSets, edited, failedBefore;
    int want;
    bool failedAfter;
  } cases[] = {
      {"no rules, edited: the cut line's rules go", false, false, true, false, 1, false},
      {"not edited since, no failure before", true, false, false, false, 1, false},
      {"not edited since, failed before", true, false, false, true, 0, true},
      {"alternate grade sets: nothing to derive", true, true, true, true, 1, false},
      {"edited: derived", true, false, true, true, 1, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    PatRec **pat = pattern();
    ASSERT_EQ(refreshCutLine(pat), 1);
    if (!k.rules) {
      VertexRec *v = (*pat)->outline;
      do {
        disposeGRule(v->gRule);
        v->gRule = nullptr;
        v = v->next;
      } while (v != (*pat)->outline);
      ASSERT_NE((*pat)->cutLine->gRule, nullptr) << "the cut line had rules of its own";
    }
    if (k.altSets) (*pat)->upkeep |= kUpkeepAltSets;
    if (k.edited) (*pat)->upkeep |= kUpkeepEdited;
    else (*pat)->upkeep &= (uint8_t)~kUpkeepEdited;
    if (k.failedBefore) (*pat)->upkeep |= kUpkeepSeamBook;
    alertLogClear();
    EXPECT_EQ(buildGradedCutLines(pat, 0), k.want);
    EXPECT_EQ(((*pat)->upkeep & kUpkeepSeamBook) != 0, k.failedAfter);
    if (!k.rules) {
      EXPECT_EQ((*pat)->cutLine->gRule, nullptr);
    }
    EXPECT_EQ(countErrorAlerts(46), 0);
    (*pat)->upkeep &= (uint8_t)~kUpkeepAltSets;
    deletePat(pat, 1);
  }
}

// With the n-th allocation failing for every n: the answer is 1, or 0 with the failure bit set;
// the graded outlines the pattern had are kept as they were; nothing leaks. (Straight edges:
// the spline paths have their own sweeps, and these builds run many times.)
TEST_F(GradedSeam, EveryAllocationFailureIsAFailureAndKeepsTheGradedOutlines) {
  for (bool haveGraded : {true, false}) {
    SCOPED_TRACE(haveGraded);
    PatRec **pat = pattern(3, 1, false);
    ASSERT_EQ(refreshCutLine(pat), 1);
    int failures = 0;
    for (long nth = 1;; nth++) {
      if (haveGraded && (*pat)->gradedBounds == nullptr) {
        ASSERT_EQ(buildGradedBounds(pat), 1);
      }
      if (!haveGraded) clearGradedBounds(pat);
      std::vector<std::vector<DPoint>> before;
      for (GradedBoundRec **g = (*pat)->gradedBounds; g; g = (*g)->next)
        before.push_back(ringPoints((*g)->outline));
      (*pat)->upkeep |= kUpkeepEdited;
      (*pat)->upkeep &= (uint8_t)~kUpkeepSeamBook;
      tbMemFailAfter(nth, 0);
      int r = buildGradedCutLines(pat, 0);
      bool fired = tbMemFaultFired();
      tbMemFailAfter(0, 0);
      gMemFailed = 0;
      if (r == 0) {
        failures++;
        EXPECT_TRUE((*pat)->upkeep & kUpkeepSeamBook) << nth;
      } else {
        EXPECT_FALSE((*pat)->upkeep & kUpkeepSeamBook) << nth;
      }
      size_t i = 0;
      for (GradedBoundRec **g = (*pat)->gradedBounds; g; g = (*g)->next, i++) {
        if (i >= before.size()) {
          ADD_FAILURE() << "a graded outline more than before";
          break;
        }
        std::vector<DPoint> now = ringPoints((*g)->outline);
        ASSERT_EQ(now.size(), before[i].size());
        for (size_t j = 0; j < now.size(); j++) EXPECT_EQ(distSqDPt(now[j], before[i][j]), 0.0);
      }
      if (!haveGraded) {
        EXPECT_EQ((*pat)->gradedBounds, nullptr);
      }
      if (!fired) {
        EXPECT_EQ(r, 1);
        break;
      }
    }
    EXPECT_GT(failures, 0);
    alertLogClear();
    deletePat(pat, 1);
  }
}

TEST_F(SeamUpkeep, EnsurePatSeamAnswersZeroWithoutASeamAndMinusOneWhenTheBuildFails) {
  PatRec **none = square(50);
  EXPECT_EQ(ensurePatSeam(none, 0), 0);
  EXPECT_EQ((*none)->cutLine, nullptr);
  PatRec **open = addPat({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, true);
  setRingSeamWidth((*open)->outline, 5);
  (*open)->upkeep |= kUpkeepHasSeam;
  EXPECT_EQ(ensurePatSeam(open, 0), 0);
  EXPECT_EQ((*open)->cutLine, nullptr);
  PatRec **pat = square(50);
  setRingSeamWidth((*pat)->outline, 5);
  commitPatSeamWidths(pat);
  (*pat)->upkeep |= kUpkeepHasSeam;
  (*pat)->seamMode |= kSeamFollows;
  tbMemFailAfter(1, 1);
  EXPECT_EQ(ensurePatSeam(pat, 0), -1);
  tbMemFailAfter(0, 0);
  gMemFailed = 0;
  EXPECT_EQ((*pat)->cutLine, nullptr);
  EXPECT_EQ(ensurePatSeam(pat, 0), 1);
  ASSERT_NE((*pat)->cutLine, nullptr);
  // A current cut line is not built again; a stale one that follows the outline is.
  VertexRec *cut = (*pat)->cutLine;
  EXPECT_EQ(ensurePatSeam(pat, 0), 1);
  EXPECT_EQ((*pat)->cutLine, cut);
  (*pat)->status |= kStatusSeamStale;
  EXPECT_EQ(ensurePatSeam(pat, 0), 1);
  EXPECT_FALSE((*pat)->status & kStatusSeamStale);
  alertLogClear();
}

TEST_F(SeamUpkeep, ExchangingTwiceExchangesOnceAndRestoringGivesBackTheRings) {
  PatRec **bare = square(30);
  std::vector<DPoint> bareRing = ringPoints((*bare)->outline);
  EXPECT_EQ(exchangeSewCutLines(bare), 0);
  EXPECT_EQ((*bare)->seamMode & kSeamExchanged, 0);
  EXPECT_EQ(ringPoints((*bare)->outline).size(), bareRing.size());

  PatRec **pat = addPat({{0, 0}, {100, 0}, {100, 80}, {0, 80}});
  bulgeEdge(nth((*pat)->outline, 1)->outEdge, 6);
  setRingSeamWidth((*pat)->outline, 5);
  commitPatSeamWidths(pat);
  (*pat)->upkeep |= kUpkeepHasSeam;
  (*pat)->seamMode |= kSeamFollows;
  ASSERT_EQ(refreshCutLine(pat), 1);
  VertexRec *sew = (*pat)->outline, *cut = (*pat)->cutLine;
  std::vector<DPoint> sewPts = ringPoints(sew), cutPts = ringPoints(cut);
  EXPECT_EQ(restoreSewCutLines(pat), 0) << "not exchanged: nothing to restore";
  EXPECT_EQ(exchangeSewCutLines(pat), 1);
  EXPECT_EQ((*pat)->outline, cut);
  EXPECT_EQ((*pat)->cutLine, sew);
  EXPECT_TRUE((*pat)->seamMode & kSeamExchanged);
  EXPECT_EQ(exchangeSewCutLines(pat), 0);
  EXPECT_EQ((*pat)->outline, cut);
  EXPECT_EQ(restoreSewCutLines(pat), 1);
  EXPECT_FALSE((*pat)->seamMode & kSeamExchanged);
  ASSERT_EQ((*pat)->outline, sew);
  ASSERT_EQ((*pat)->cutLine, cut);
  std::vector<DPoint> sewNow = ringPoints(sew), cutNow = ringPoints(cut);
  ASSERT_EQ(sewNow.size(), sewPts.size());
  ASSERT_EQ(cutNow.size(), cutPts.size());
  for (size_t i = 0; i < sewNow.size(); i++) EXPECT_EQ(distSqDPt(sewNow[i], sewPts[i]), 0.0);
  for (size_t i = 0; i < cutNow.size(); i++) EXPECT_EQ(distSqDPt(cutNow[i], cutPts[i]), 0.0);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
  uint8_t stale = 9, edited = 9;
  setPatSeamFlags(pat, 1, 0);
  getPatSeamFlags(pat, &stale, &edited);
  EXPECT_EQ(stale, 1);
  EXPECT_EQ(edited, 0);
  EXPECT_TRUE((*pat)->status & kStatusSeamStale);
  setPatSeamFlags(pat, 0, 1);
  getPatSeamFlags(pat, &stale, &edited);
  EXPECT_EQ(stale, 0);
  EXPECT_EQ(edited, 1);
}

TEST_F(SeamUpkeep, TheSeamErrorShowsTheEntryOfItsCode) {
  PatRec **pat = square(10);
  struct Case {
    int code;
    bool exchanged;
    short entry;
  } cases[] = {{-1, true, 34}, {-1, false, 47}, {-2, false, 46}, {-3, false, 51}, {0, false, 0},
               {1, true, 0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.code);
    alertLogClear();
    if (k.exchanged) (*pat)->seamMode |= kSeamExchanged;
    else (*pat)->seamMode &= (uint8_t)~kSeamExchanged;
    reportSeamError(pat, k.code);
    if (k.entry == 0) {
      EXPECT_EQ(alertLogCount(), 0);
    } else {
      EXPECT_EQ(alertLogCount(), 1);
      EXPECT_EQ(countErrorAlerts(k.entry), 1);
    }
  }
  (*pat)->seamMode &= (uint8_t)~kSeamExchanged;
  alertLogClear();
}

TEST_F(SeamUpkeep, ARingTurnedToAnotherStartIsAlignedToTheTemplate) {
  PatRec **a = addPat({{0, 0}, {40, 0}, {40, 30}, {20, 40}, {0, 30}});
  PatRec **b = addPat({{1, 1}, {41, 1}, {41, 31}, {21, 41}, {1, 31}});
  makeNotchVertex(nth((*a)->outline, 3), 1);
  makeNotchVertex(nth((*b)->outline, 3), 1);
  VertexRec *rings[2] = {(*a)->outline, nth((*b)->outline, 2)};
  ASSERT_EQ(alignGradedRings(rings, 2, 0), 1);
  EXPECT_EQ(rings[1], (*b)->outline);
  // A ring whose kinds match from no vertex near the template's start cannot be aligned.
  makeNotchVertex(nth((*b)->outline, 1), 1);
  rings[1] = (*b)->outline;
  EXPECT_EQ(alignGradedRings(rings, 2, 0), 0);
  EXPECT_EQ(rings[1], nullptr);
}

// What a document looks like from outside: its patterns in order, their ids, flags and rings.
struct DocShot {
  std::vector<PatRec **> pats;
  std::vector<int32_t> ids;
  std::vector<std::vector<DPoint>> outlines, cutLines;
};

DocShot shoot() {
  DocShot d;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    d.pats.push_back(p);
    d.ids.push_back((*p)->id);
    d.outlines.push_back(ringPoints((*p)->outline));
    d.cutLines.push_back((*p)->cutLine ? ringPoints((*p)->cutLine) : std::vector<DPoint>{});
  }
  return d;
}

void expectSameRings(const std::vector<DPoint> &a, const std::vector<DPoint> &b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) EXPECT_EQ(distSqDPt(a[i], b[i]), 0.0) << i;
}

// The pattern at the head of the list with a shown cut line and a pending width change on one
// edge (straight edges: the sweep below runs it many times).
PatRec **pendingSeamPattern(DocTest *) {
  PatRec **pat = (*gCurPatDoc)->firstPat;
  VertexRec *o = (*pat)->outline;
  setRingSeamWidth(o, 5);
  commitPatSeamWidths(pat);
  (*pat)->upkeep |= kUpkeepHasSeam;
  (*pat)->seamMode |= kSeamFollows;
  EXPECT_EQ(refreshCutLine(pat), 1);
  (*pat)->status |= kStatusSeamShown;
  nth(o, 1)->outEdge->ringSeamWidth = 8;
  (*pat)->status |= kStatusSeamStale;
  return pat;
}

TEST_F(SeamUpkeep, ApplyingWithoutASeamMakesNoCopyAndChangesNothing) {
  square(20);
  PatRec **pat = square(40);
  (*pat)->status |= kStatusSeamStale | kStatusSeamShown;
  DocShot before = shoot();
  long blocks = tbMemLiveBlocks();
  EXPECT_EQ(applyPatSeam(pat, 1), 0);
  EXPECT_EQ((*pat)->status & (kStatusSeamStale | kStatusSeamShown), 0);
  DocShot after = shoot();
  EXPECT_EQ(after.pats, before.pats);
  EXPECT_EQ(after.ids, before.ids);
  EXPECT_EQ(tbMemLiveBlocks(), blocks);
}

TEST_F(SeamUpkeep, ApplyingASeamShowsItsCutLineAndDeletesOnlyItsScratchCopy) {
  square(20);
  addPat({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
  PatRec **pat = pendingSeamPattern(this);
  square(30);
  DocShot before = shoot();
  int32_t nextId = (*gCurPatDoc)->nextPatId;
  EXPECT_EQ(applyPatSeam(pat, 0), 1);
  DocShot after = shoot();
  EXPECT_EQ(after.pats, before.pats);
  EXPECT_EQ(after.ids, before.ids);
  EXPECT_EQ((*gCurPatDoc)->nextPatId, nextId);
  EXPECT_TRUE((*pat)->status & kStatusSeamShown);
  ASSERT_NE((*pat)->cutLine, nullptr);
  EXPECT_FALSE(ringHasSeamChange((*pat)->outline));
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  alertLogClear();
}

// With the n-th allocation failing for every n: the list, the ids and every other pattern are
// as they were; with the restore option the pattern keeps its outline too; nothing leaks.
TEST_F(SeamUpkeep, AnAllocationFailureAtAnyStepOfApplyingDeletesNothingOfTheUsers) {
  for (int restore : {0, 1}) {
    SCOPED_TRACE(restore);
    int failures = 0;
    for (long n = 1;; n++) {
      square(20);
      addPat({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
      PatRec **pat = pendingSeamPattern(this);
      square(30);
      DocShot before = shoot();
      tbMemFailAfter(n, 0);
      int r = applyPatSeam(pat, restore);
      bool fired = tbMemFaultFired();
      tbMemFailAfter(0, 0);
      gMemFailed = 0;
      DocShot after = shoot();
      EXPECT_EQ(after.pats, before.pats) << n;
      EXPECT_EQ(after.ids, before.ids) << n;
      for (size_t i = 0; i < before.pats.size(); i++) {
        if (before.pats[i] == pat && r == 1) continue;
        if (before.pats[i] == pat && !restore) continue;
        SCOPED_TRACE(testing::Message() << "n " << n << " pattern " << i);
        expectSameRings(after.outlines[i], before.outlines[i]);
      }
      EXPECT_TRUE(checkPatDoc(gCurPatDoc)) << n;
      if (r != 1) failures++;
      while ((*gCurPatDoc)->firstPat) deletePat((*gCurPatDoc)->firstPat, 1);
      alertLogClear();
      if (!fired) {
        EXPECT_EQ(r, 1);
        break;
      }
    }
    EXPECT_GT(failures, 0);
  }
}

// The cut line is the one the outline has now.
void expectCurrentCutLine(PatRec **pat) {
  VertexRec *fresh = computeCutLineFor(pat, (*pat)->outline, (*pat)->innerPoints, nullptr);
  ASSERT_NE(fresh, nullptr);
  std::vector<DPoint> want = ringPoints(fresh);
  disposeBound(fresh);
  expectSameRings(ringPoints((*pat)->cutLine), want);
}

TEST_F(SeamUpkeep, AnEditMarksAHiddenSeamStaleAndShowingItRebuildsIt) {
  PatRec **pat = addPat({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
  setRingSeamWidth((*pat)->outline, 5);
  commitPatSeamWidths(pat);
  (*pat)->upkeep |= kUpkeepHasSeam;
  (*pat)->seamMode |= kSeamFollows;
  EXPECT_EQ(refreshPatSeam(pat), 0) << "no cut line yet";
  ASSERT_EQ(toggleSeamShown(pat), 1);
  ASSERT_TRUE((*pat)->status & kStatusSeamShown);
  ASSERT_NE((*pat)->cutLine, nullptr);
  ASSERT_EQ(toggleSeamShown(pat), 1);
  EXPECT_FALSE((*pat)->status & kStatusSeamShown);
  // Hidden: the edit only marks the seam stale and edited.
  moveVertex(nth((*pat)->outline, 2), 20, 0);
  VertexRec *old = (*pat)->cutLine;
  std::vector<DPoint> oldPts = ringPoints(old);
  EXPECT_EQ(refreshPatSeam(pat), 0);
  EXPECT_TRUE((*pat)->status & kStatusSeamStale);
  EXPECT_TRUE((*pat)->upkeep & kUpkeepEdited);
  expectSameRings(ringPoints((*pat)->cutLine), oldPts);
  // Showing it rebuilds it for the moved vertex.
  ASSERT_EQ(toggleSeamShown(pat), 1);
  EXPECT_FALSE((*pat)->status & kStatusSeamStale);
  expectCurrentCutLine(pat);
  // Shown: the edit rebuilds at once.
  moveVertex(nth((*pat)->outline, 2), 10, 0);
  EXPECT_EQ(refreshPatSeam(pat), 1);
  expectCurrentCutLine(pat);
  EXPECT_TRUE((*pat)->status & kStatusSeamShown);
  // A rebuild that fails keeps the old cut line, hides the seam and reports it.
  moveVertex(nth((*pat)->outline, 2), 10, 0);
  oldPts = ringPoints((*pat)->cutLine);
  tbMemFailAfter(1, 1);
  EXPECT_EQ(refreshPatSeam(pat), 0);
  tbMemFailAfter(0, 0);
  gMemFailed = 0;
  EXPECT_FALSE((*pat)->status & kStatusSeamShown);
  EXPECT_TRUE((*pat)->status & kStatusSeamStale);
  ASSERT_NE((*pat)->cutLine, nullptr);
  expectSameRings(ringPoints((*pat)->cutLine), oldPts);
  EXPECT_EQ(countErrorAlerts(47), 1);
  alertLogClear();
}

TEST_F(SeamUpkeep, ModesAndOptionsThatDoNotChangeLeaveThePatternAlone) {
  PatRec **pat = addPat({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
  setRingSeamWidth((*pat)->outline, 5);
  commitPatSeamWidths(pat);
  (*pat)->upkeep |= kUpkeepHasSeam;
  (*pat)->seamMode |= kSeamFollows;
  ASSERT_EQ(toggleSeamShown(pat), 1);
  PatRec before = **pat;
  EXPECT_EQ(setPatSeamMode(pat, 1, 0), 0);
  EXPECT_EQ(memcmp(&before, *pat, sizeof(PatRec)), 0);
  // Without graded outlines the graded seam option only flips.
  EXPECT_EQ(toggleGradedSeamShown(pat), 1);
  EXPECT_TRUE((*pat)->options & 0x08u);
  EXPECT_EQ(toggleGradedSeamShown(pat), 1);
  EXPECT_FALSE((*pat)->options & 0x08u);
  // Exchanging through the mode and back gives the rings back.
  VertexRec *sew = (*pat)->outline, *cut = (*pat)->cutLine;
  EXPECT_EQ(setPatSeamMode(pat, 1, 1), 1);
  EXPECT_EQ((*pat)->outline, cut);
  EXPECT_TRUE((*pat)->seamMode & kSeamExchanged);
  EXPECT_EQ(setPatSeamMode(pat, 1, 0), 1);
  EXPECT_EQ((*pat)->outline, sew);
  EXPECT_FALSE((*pat)->seamMode & kSeamExchanged);
  // The default split seam width: below the tolerance nothing happens.
  double saved = gSplitSeamDefault;
  gSplitSeamDefault = 0.00005;
  uint8_t status = (*pat)->status, upkeep = (*pat)->upkeep;
  addDefaultSplitSeam(pat);
  EXPECT_EQ((*pat)->status, status);
  EXPECT_EQ((*pat)->upkeep, upkeep);
  gSplitSeamDefault = saved;
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

// End to end: five sizes, spline edges, a curve point and seam widths; the graded outlines
// build with their cut lines shown, one per size matching the cut line; an edited vertex and
// the seam upkeep rebuild them.
TEST_F(GradedSeam, EditingAGradedPatternRebuildsItsGradedCutLines) {
  PatRec **pat = pattern();
  ASSERT_EQ(toggleSeamShown(pat), 1);
  ASSERT_EQ(buildGradedBounds(pat), 1);
  ASSERT_EQ(toggleGradedSeamShown(pat), 1);
  EXPECT_TRUE((*pat)->options & 0x08u);
  auto expectSizesMatch = [&]() {
    long n = countVertices((*pat)->cutLine);
    int sizes = 0;
    for (GradedBoundRec **g = (*pat)->gradedBounds; g; g = (*g)->next, sizes++) {
      ASSERT_NE((*g)->cutLine, nullptr);
      EXPECT_EQ(countVertices((*g)->cutLine), n);
    }
    EXPECT_EQ(sizes, 4);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  };
  expectSizesMatch();
  GradedBoundRec **top = (*pat)->gradedBounds;
  DPoint topBefore = nth((*top)->cutLine, 2)->pos;
  moveVertex(nth((*pat)->outline, 2), 10, 0);
  EXPECT_EQ(refreshPatSeam(pat), 1);
  updatePatAfterEdit(pat);
  EXPECT_TRUE((*pat)->options & 0x08u);
  expectSizesMatch();
  top = (*pat)->gradedBounds;
  EXPECT_GT(nth((*top)->cutLine, 2)->pos.x, topBefore.x + 9);
  // And the cut line derives its rules from the rebuilt sizes.
  EXPECT_EQ(ensurePatSeam(pat, 0), 1);
  expectRulesReachTheSizeCutLines(pat, 5, 2);
  EXPECT_EQ(alertLogCount(), 0);
}

// Applying the seam to the selection: what each kind of pattern gives, and the one note per
// kind of skip the user hears at the end.
TEST_F(SeamUpkeep, ApplyingToTheSelectionSkipsWhatItCannotTreatAndSaysSo) {
  struct Case {
    const char *what;
    bool open, manual;
    int autoOnly;
    int wantChange;
    short wantBeep, wantMessage;
  } cases[] = {
      {"a closed pattern with a pending seam", false, false, 0, 1, 0, 0},
      {"an open outline with a seam", true, false, 0, 0, kBeepOpenSeamSkipped, 0},
      {"a cut line that does not follow, automatic only", false, true, 1, 0, 0, kMsgSeamNotAutomatic},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    PatRec **pat = addPat({{0, 0}, {60, 0}, {60, 40}, {0, 40}}, k.open);
    setRingSeamWidth((*pat)->outline, 5);
    (*pat)->upkeep |= kUpkeepHasSeam;
    if (k.manual) (*pat)->seamMode &= (uint8_t)~kSeamFollows;
    else (*pat)->seamMode |= kSeamFollows;
    ASSERT_EQ(selectPat(pat, 1), 1);
    clearBeepLog();
    clearMessageLog();
    long pats = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) pats++;
    EXPECT_EQ(applySeamToSelected(k.autoOnly), k.wantChange);
    long after = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) after++;
    EXPECT_EQ(after, pats) << "no scratch copy left";
    EXPECT_EQ(gBeepCount, k.wantBeep ? 1 : 0);
    if (k.wantBeep) {
      EXPECT_EQ(gLastBeepMessage, k.wantBeep);
    }
    EXPECT_EQ(gMessageCount, k.wantMessage ? 1 : 0);
    if (k.wantMessage) {
      EXPECT_EQ(gLastMessage, k.wantMessage);
    }
    if (k.wantChange) {
      EXPECT_NE((*pat)->cutLine, nullptr);
      EXPECT_TRUE((*pat)->status & kStatusSeamShown);
    }
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    deletePat(pat, 1);
  }
  clearBeepLog();
  clearMessageLog();
  alertLogClear();
}

// A cut line that no longer follows the outline is graded like an outline: each size's cut line
// is the frozen cut line moved by its own vertices' rules.
TEST_F(GradedSeam, AFrozenCutLineIsGradedByItsOwnRules) {
  PatRec **pat = pattern(3, 1, false);
  ASSERT_EQ(refreshCutLine(pat), 1);
  (*pat)->seamMode &= (uint8_t)~kSeamFollows;
  (*pat)->options |= 0x08u;
  ASSERT_EQ(buildGradedBounds(pat), 1);
  ASSERT_TRUE((*pat)->options & 0x08u);
  VertexRec *cut = (*pat)->cutLine;
  int idx = 2;
  for (GradedBoundRec **g = (*pat)->gradedBounds; g; g = (*g)->next, idx--) {
    if (idx == 1) idx--;
    SCOPED_TRACE(idx);
    VertexRec *gc = (*g)->cutLine;
    ASSERT_NE(gc, nullptr);
    ASSERT_EQ(countVertices(gc), countVertices(cut));
    VertexRec *v = cut, *w = gc;
    do {
      DPoint d = v->gRule ? (*v->gRule)->deltas[idx] : makeDPt(0, 0);
      EXPECT_NEAR(w->pos.x, v->pos.x + kGradeUnit * d.x, 1e-9);
      EXPECT_NEAR(w->pos.y, v->pos.y + kGradeUnit * d.y, 1e-9);
      v = v->next;
      w = w->next;
    } while (v != cut);
  }
  EXPECT_EQ(idx, -1);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  alertLogClear();
}

// The command that makes the outline of the selected patterns their cut line, and its undo:
// the round trip gives back the mode and the widths to apply.
TEST_F(SeamUpkeep, ExchangingTheSelectedLinesAndUndoingItGivesBackModeAndWidths) {
  PatRec **pat = addPat({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
  setRingSeamWidth((*pat)->outline, 5);
  commitPatSeamWidths(pat);
  (*pat)->upkeep |= kUpkeepHasSeam;
  (*pat)->seamMode |= kSeamFollows;
  ASSERT_EQ(refreshCutLine(pat), 1);
  PatRec **other = addPat({{100, 0}, {160, 0}, {160, 40}, {100, 40}});  // nothing selected
  (*pat)->outline->outEdge->flags |= 0x0001;
  const uint8_t mode = (*pat)->seamMode, otherMode = (*other)->seamMode;
  exchangeSelectedLines(0);
  EXPECT_TRUE((*pat)->seamMode & kSeamExchanged);
  EXPECT_EQ((*other)->seamMode, otherMode);
  VertexRec *v = (*pat)->outline;
  do {
    EXPECT_EQ(v->outEdge->ringSeamWidth, -5);
    v = v->next;
  } while (v != (*pat)->outline);
  // Only patterns on the side the width names are taken.
  exchangeSelectedLines(-1);
  EXPECT_EQ((*pat)->outline->outEdge->ringSeamWidth, -5);
  unexchangeSelectedLines(0);
  EXPECT_EQ((*pat)->seamMode, mode);
  v = (*pat)->outline;
  do {
    EXPECT_EQ(v->outEdge->ringSeamWidth, 5);
    v = v->next;
  } while (v != (*pat)->outline);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

}  // namespace
