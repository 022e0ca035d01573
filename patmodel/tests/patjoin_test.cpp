/*
 * patjoin_test.cpp: unfolding a half pattern about its fold edge and joining two patterns
 * along a line, with the grading carried across.
 */
#include "docfixture.h"

#include <math.h>

#include <vector>

#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "patmodel/altsets.h"
#include "patmodel/gradedbound.h"
#include "patmodel/innerpts.h"
#include "patmodel/mirrorline.h"
#include "patmodel/patjoin.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/ringutil.h"
#include "patmodel/split.h"
#include "platform/base/tests/alloc_sweep.h"
#include "services/util/program.h"
#include "patsnapshot.h"

namespace {

struct Rule {
  int vertex;
  double dx, dy;  /* the delta of size 2; size 0 gets the opposite, size 1 is the base */
};

}  // namespace

class PatJoinTest : public DocTest {
 protected:
  static VertexRec *vtx(PatRec **p, int i) { return getNthNode((*p)->outline, i); }
  /* A half piece and the copy of it that unfolding consumes. */
  PatRec **half(const std::vector<DPoint> &ring, const std::vector<Rule> &rules) {
    PatRec **p = addPat(ring);
    for (const Rule &r : rules) vtx(p, r.vertex)->gRule = threeSizeRule(r.dx, r.dy);
    makePatRgn(p);
    return p;
  }
  static int countPats() {
    int n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
    return n;
  }
  /* In every size, the graded outline is its own mirror image about the graded fold line
     through the graded positions of the two fold vertices. */
  static void expectSymmetricGrading(PatRec **p, DPoint foldA, DPoint foldB) {
    VertexRec *fa = nullptr, *fb = nullptr;
    std::vector<VertexRec *> vs;
    VertexRec *v = (*p)->outline;
    do {
      vs.push_back(v);
      if (equalDPt(v->pos, foldA)) fa = v;
      if (equalDPt(v->pos, foldB)) fb = v;
      v = v->next;
    } while (v != (*p)->outline);
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    for (int size = 0; size < 3; size++) {
      double a, b, c;
      ASSERT_EQ(normLineFromPts(gradedVertexPos(fa, size), gradedVertexPos(fb, size), &a, &b, &c), 1);
      for (VertexRec *w : vs) {
        DPoint g = gradedVertexPos(w, size);
        double d = a * g.x + b * g.y + c;
        DPoint m = makeDPt(g.x - 2 * d * a, g.y - 2 * d * b);
        double best = 1e30;
        for (VertexRec *u : vs) {
          DPoint h = gradedVertexPos(u, size);
          best = fmin(best, hypot(h.x - m.x, h.y - m.y));
        }
        EXPECT_LT(best, 1e-9) << "size " << size << " vertex (" << w->pos.x << ", " << w->pos.y << ")";
      }
    }
  }
  /* The graded positions of the outline in sizes 0 to sizes - 1, vertex by vertex. */
  static std::vector<double> gradedOutline(PatRec **p, int sizes = 3) {
    std::vector<double> out;
    VertexRec *v = (*p)->outline;
    do {
      for (int i = 0; i < sizes; i++) out.insert(out.end(), {gradedVertexPos(v, i).x, gradedVertexPos(v, i).y});
      v = v->next;
    } while (v != (*p)->outline);
    return out;
  }
  static bool hasEdgeOnLine(PatRec **p, double a, double b, double c) {
    VertexRec *v = (*p)->outline;
    do {
      double d0 = a * v->pos.x + b * v->pos.y + c, d1 = a * v->next->pos.x + b * v->next->pos.y + c;
      if (fabs(d0) < 1e-9 && fabs(d1) < 1e-9) return true;
      v = v->next;
    } while (v != (*p)->outline);
    return false;
  }
};

/* Unfolding about edge k: one pattern with both halves, no edge on the fold, the grading of
   every size symmetric about the graded fold, the copy consumed. */
TEST_F(PatJoinTest, UnfoldingAboutAnEdge) {
  struct Case {
    const char *what;
    std::vector<DPoint> ring;
    std::vector<Rule> rules;
    int foldEdge;
    std::vector<DPoint> whole;  /* the unfolded outline, in any order and start */
  } cases[] = {
      {"fold on the left side, fold ends graded upright",
       {{0, 0}, {10, 0}, {10, 20}, {0, 20}},
       {{1, 1, 0}, {2, 1, 1}, {3, 0, 1}},
       3,
       {{0, 0}, {10, 0}, {10, 20}, {0, 20}, {-10, 20}, {-10, 0}}},
      {"fold on the left side, a fold end graded askew",
       {{0, 0}, {10, 0}, {10, 20}, {0, 20}},
       {{1, 1, 0}, {2, 1, 1}, {3, 0.5, 1}},
       3,
       {{0, 0}, {10, 0}, {10, 20}, {0, 20}, {-10, 20}, {-10, 0}}},
      {"a diagonal fold",
       {{0, 0}, {20, 0}, {0, 20}},
       {{0, -1, -1}, {1, 1, 0}, {2, 0, 1}},
       1,
       {{0, 0}, {20, 0}, {20, 20}, {0, 20}}},
      {"fold on the bottom, the first edge",
       {{0, 0}, {30, 0}, {30, 10}, {0, 10}},
       {{2, 1, 1}, {3, -1, 1}, {1, 1, 0}},
       0,
       {{0, 0}, {30, 0}, {30, 10}, {0, 10}, {0, -10}, {30, -10}}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    PatRec **first = half(k.ring, k.rules), **second = half(k.ring, k.rules);
    VertexRec *fa = vtx(first, k.foldEdge), *fb = fa->next;
    DPoint foldA = fa->pos, foldB = fb->pos;
    double a, b, c;
    ASSERT_EQ(normLineFromPts(foldA, foldB, &a, &b, &c), 1);
    EdgeRec *edge = vtx(second, k.foldEdge)->outEdge;
    /* The first half's own graded outline, which the unfolded piece must keep. */
    std::vector<std::pair<DPoint, std::vector<DPoint>>> own;
    for (VertexRec *w = (*first)->outline;;) {
      std::vector<DPoint> sizes;
      for (int i = 0; i < 3; i++) sizes.push_back(gradedVertexPos(w, i));
      own.push_back({w->pos, sizes});
      if ((w = w->next) == (*first)->outline) break;
    }
    ASSERT_EQ(unfoldPatAtLine(first, second, edge, a, b, c, 0), 1);
    EXPECT_EQ(countPats(), 1);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    EXPECT_EQ(countVertices((*first)->outline), (long)k.whole.size());
    VertexRec *v = (*first)->outline;
    do {
      bool found = false;
      for (DPoint w : k.whole) found = found || (fabs(w.x - v->pos.x) < 1e-9 && fabs(w.y - v->pos.y) < 1e-9);
      EXPECT_TRUE(found) << v->pos.x << ", " << v->pos.y;
      EXPECT_EQ(v->owner, first);
      v = v->next;
    } while (v != (*first)->outline);
    EXPECT_FALSE(hasEdgeOnLine(first, a, b, c));
    EXPECT_GT(calcPatArea(first), 0);  /* still counter-clockwise */
    expectSymmetricGrading(first, foldA, foldB);
    for (auto &[at, sizes] : own) {
      VertexRec *w = (*first)->outline;
      while (!equalDPt(w->pos, at) && w->next != (*first)->outline) w = w->next;
      ASSERT_TRUE(equalDPt(w->pos, at));
      for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(gradedVertexPos(w, i).x, sizes[i].x, 1e-9) << at.x << "," << at.y << " size " << i;
        EXPECT_NEAR(gradedVertexPos(w, i).y, sizes[i].y, 1e-9) << at.x << "," << at.y << " size " << i;
      }
    }
    deletePat(first, 1);
  }
}

/* Joining two pieces along a common line: the second is moved onto the first, its inner
   points come along, the line's vertices go, and both halves are re-graded so that the joined
   half follows the first's graded line. */
TEST_F(PatJoinTest, JoiningTwoPieces) {
  /* P: 0:(0,0) 1:(10,0) 2:(10,10) 3:(0,10); Q elsewhere: its edge B1(50,50)-B2(50,40) is P's
     edge A1(10,0)-A2(10,10) run the other way, 10 units below. */
  PatRec **p = half({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{1, 1, 0}, {2, 1, 0.5}});
  PatRec **q = half({{50, 40}, {60, 40}, {60, 50}, {50, 50}}, {{1, 2, 0}, {2, 2, 1}});
  addPatPoint(55, 45, q);
  VertexRec *a1 = vtx(p, 1), *a2 = vtx(p, 2), *b1 = vtx(q, 3), *b2 = vtx(q, 0);
  ASSERT_EQ(joinPatsAtLine(kJoinCarryGrading, a1, a2, b1, b2), 1);
  EXPECT_EQ(countPats(), 1);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  EXPECT_EQ((*p)->outline, a1);
  EXPECT_EQ(countVertices((*p)->outline), 6L);
  std::vector<DPoint> want = {{10, 0}, {20, 0}, {20, 10}, {10, 10}, {0, 10}, {0, 0}};
  VertexRec *v = a1;
  for (DPoint w : want) {
    EXPECT_TRUE(equalDPt(v->pos, w)) << v->pos.x << ", " << v->pos.y;
    v = v->next;
  }
  /* Q's inner point moved with it and belongs to P. */
  bool found = false;
  for (VertexRec *r = (*p)->innerPoints; r;) {
    if (equalDPt(r->pos, makeDPt(15, 5))) found = r->owner == p;
    r = r->next;
    if (r == (*p)->innerPoints) break;
  }
  EXPECT_TRUE(found);
  /* A1 and A2 keep their graded line, so the joined half grades relative to it: the far
     corners of Q move by Q's own deltas on top of the line's. */
  DPoint g = gradedVertexPos(vtx(p, 1), 2);  /* (20, 0) */
  DPoint gA1 = gradedVertexPos(a1, 2);
  EXPECT_NEAR(g.x - gA1.x, 10 + 2 * 5, 1e-9);
  EXPECT_NEAR(gA1.x, 10 + 5, 1e-9);
}

TEST_F(PatJoinTest, UnfoldedCopyWithoutAMirrorLine) {
  PatRec **p = square();
  EXPECT_EQ(makeUnfoldedCopy(p), p);
  EXPECT_EQ(countPats(), 1);
}

/* Unfolding under allocation failures never leaks or breaks the document. */
TEST_F(PatJoinTest, UnfoldingUnderAllocationFailures) {
  std::vector<DPoint> ring = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
  std::vector<Rule> rules = {{1, 1, 0}, {2, 1, 1}, {3, 0.5, 1}};
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    PatRec **first = half(ring, rules), **second = half(ring, rules);
    double a, b, c;
    normLineFromPts(makeDPt(0, 20), makeDPt(0, 0), &a, &b, &c);
    EdgeRec *edge = vtx(second, 3)->outEdge;
    int ok = sweep.run([&] { return unfoldPatAtLine(first, second, edge, a, b, c, 0); });
    EXPECT_EQ(ok, countPats() == 1 ? 1 : 0) << "the answer tells whether it unfolded";
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    gMemFailed = 0;
    while ((*gCurPatDoc)->firstPat) deletePat((*gCurPatDoc)->firstPat, 1);
  });
}

/* With a mirror line the copy holds both halves and the half is consumed; marker gives the copy
   back the first vertex it had, design starts it at the fold. */
TEST_F(PatJoinTest, UnfoldedCopyOfAHalf) {
  for (ProgramKind program : {kProgramDesign, kProgramMarker}) {
    SCOPED_TRACE(program);
    PatRec **p = half({{0, 0}, {10, 0}, {10, 20}, {0, 20}}, {{1, 1, 0}, {2, 1, 1}});
    ASSERT_EQ(setMirrorLineEdge(vtx(p, 3)->outEdge), 1);
    gProgram = program;
    PatRec **u = makeUnfoldedCopy(p);
    gProgram = kProgramDesign;
    ASSERT_NE(u, nullptr);
    EXPECT_NE(u, p);
    EXPECT_EQ(countPats(), 1);
    EXPECT_EQ((*gCurPatDoc)->firstPat, u);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    EXPECT_EQ(countVertices((*u)->outline), 6L);
    DPoint start = (*u)->outline->pos;
    if (program == kProgramMarker) {
      EXPECT_TRUE(equalDPt(start, makeDPt(0, 0))) << start.x << "," << start.y;
    } else {
      EXPECT_TRUE(equalDPt(start, makeDPt(0, 20))) << start.x << "," << start.y;  /* the fold's start */
    }
    deletePat(u, 1);
  }
}

/* The half's internal lines (owned linked copies) come out on both sides of the unfolded
   piece: the duplicate's as they were, the half's mirrored about the fold, each with an id of
   its own. */
TEST_F(PatJoinTest, UnfoldedCopyCarriesTheInternalLinesOfBothHalves) {
  for (ProgramKind program : {kProgramDesign, kProgramMarker}) {
    SCOPED_TRACE(program);
    PatRec **p = half({{0, 0}, {10, 0}, {10, 20}, {0, 20}}, {});
    PatRec **line = addPat({{4, 5}, {8, 5}}, true);
    ASSERT_EQ(linkChildPat(line, p, kLinkOwned, 0), 1);
    ASSERT_EQ(setMirrorLineEdge(vtx(p, 3)->outEdge), 1);
    gProgram = program;
    PatRec **u = makeUnfoldedCopy(p);
    gProgram = kProgramDesign;
    ASSERT_NE(u, nullptr);
    ASSERT_NE(u, p);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    std::vector<double> mids;
    for (AttachLinkRec *l = (*u)->copyLinks; l; l = l->next) {
      PatRec **c = (PatRec **)l->object;
      EXPECT_EQ((*c)->parent, u);
      EXPECT_TRUE(l->linkFlags & kLinkOwned);
      double x0 = 1e9, x1 = -1e9;
      VertexRec *v = (*c)->outline;
      do {
        x0 = std::min(x0, v->pos.x), x1 = std::max(x1, v->pos.x);
        v = v->next;
      } while (v != (*c)->outline);
      mids.push_back((x0 + x1) / 2 + (*c)->pendingOffset.x);  /* a copy's move waits there */
    }
    std::sort(mids.begin(), mids.end());
    ASSERT_EQ(mids.size(), 2u) << "the line on each half";
    EXPECT_NEAR(mids[0], -6, 1e-9) << "mirrored about the fold at x = 0";
    EXPECT_NEAR(mids[1], 6, 1e-9);
    deletePat(u, 1);
  }
}

/* Under the n-th allocation failing for every n, a join, an unfold or an unfolded copy either
   completes, with the same outline and grading as a run without failures, or leaves the whole
   document exactly as it was. The halves are graded askew, so straightening turns their
   sizes. */
TEST_F(PatJoinTest, JoinAndUnfoldAreAllOrNothing) {
  std::vector<DPoint> ring = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
  std::vector<Rule> rules = {{1, 1, 0}, {2, 1, 1}, {3, 0.5, 1}};
  enum { kUnfold = -1, kUnfoldedCopy = -2 };
  struct Op {
    const char *what;
    int mode;  /* a join mode, kUnfold or kUnfoldedCopy */
  } ops[] = {{"unfold", kUnfold},
             {"unfolded copy", kUnfoldedCopy},
             {"join carrying the grading", kJoinCarryGrading},
             {"join straightening only", kJoinStraightenOnly}};
  for (const Op &op : ops) {
    SCOPED_TRACE(op.what);
    PatRec **first = nullptr, **second = nullptr;
    auto setUp = [&] {
      first = half(ring, rules);
      if (op.mode == kUnfoldedCopy) {
        ASSERT_EQ(setMirrorLineEdge(vtx(first, 3)->outEdge), 1);
      } else {
        second = half(ring, rules);
      }
    };
    /* The pattern that holds the result, or nil when the operation did not happen. */
    auto act = [&]() -> PatRec ** {
      double a, b, c;
      normLineFromPts(makeDPt(0, 20), makeDPt(0, 0), &a, &b, &c);
      switch (op.mode) {
        case kUnfold:
        {
          const int ok = unfoldPatAtLine(first, second, vtx(second, 3)->outEdge, a, b, c, 0);
          EXPECT_EQ(ok, countPats() == 1 ? 1 : 0);
          return countPats() == 1 ? first : nullptr;
        }
        case kUnfoldedCopy: {
          PatRec **u = makeUnfoldedCopy(first);
          return u != first ? u : nullptr;
        }
        default:
          return joinPatsAtLine(op.mode, vtx(first, 1), vtx(first, 2), vtx(second, 3), vtx(second, 0))
                     ? first
                     : nullptr;
      }
    };
    setUp();
    PatRec **done = act();
    ASSERT_NE(done, nullptr);
    const std::vector<double> want = gradedOutline(done);
    while ((*gCurPatDoc)->firstPat) deletePat((*gCurPatDoc)->firstPat, 1);
    sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
      setUp();
      const Snapshot before = snapDoc(gCurPatDoc);
      PatRec **result = sweep.run(act);
      gMemFailed = 0;
      EXPECT_TRUE(checkPatDoc(gCurPatDoc));
      EXPECT_EQ(countPats(), result ? 1 : (op.mode == kUnfoldedCopy ? 1 : 2));
      if (!result) {
        EXPECT_TRUE(sweep.fired());
        EXPECT_TRUE(snapDoc(gCurPatDoc) == before);
      } else {
        const std::vector<double> got = gradedOutline(result);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
      }
      while ((*gCurPatDoc)->firstPat) deletePat((*gCurPatDoc)->firstPat, 1);
    });
  }
}

/* The same sweep on a whole family: each half has a linked copy, a split line across it,
   graded outlines and two alternate grade sets (three sizes by two), graded in set 1 and in
   the combined mode, where every node's current rule is the grid of both sets (six sizes). The
   half an unfolded copy is made of owns its copy, which goes with it. */
TEST_F(PatJoinTest, JoinAndUnfoldOfAFamilyAreAllOrNothing) {
  std::vector<DPoint> ring = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
  enum { kUnfold = -1, kUnfoldRegrading = -2, kUnfoldedCopy = -3 };
  struct Op {
    const char *what;
    int mode;  /* a join mode or one of the unfolds above */
  } ops[] = {{"unfold", kUnfold},
             {"unfold re-grading the fold", kUnfoldRegrading},
             {"unfolded copy", kUnfoldedCopy},
             {"join carrying the grading", kJoinCarryGrading},
             {"join straightening only", kJoinStraightenOnly}};
  /* Set 1 grades the far side askew, set 2 lifts the top; the fold edge is graded too. */
  auto giveSets = [](VertexRec *v, int k) {
    static const DPoint d1[4] = {{0, 0}, {1, 0}, {1, 1}, {0.5, 1}};
    static const DPoint d2[4] = {{0, 0}, {0.2, 0}, {0.2, 2}, {0, 2}};
    GRuleRec **r1 = newGRule(1, 3), **r2 = newGRule(0, 2);
    for (int i = 0; i < 3; i++) (*r1)->deltas[i] = makeDPt(d1[k].x * (i - 1), d1[k].y * (i - 1));
    for (int j = 0; j < 2; j++) (*r2)->deltas[j] = makeDPt(d2[k].x * j, d2[k].y * j);
    v->gRuleAlt1 = v->gRule = r1;
    v->gRuleAlt2 = r2;
  };
  auto familyHalf = [&](bool mirrorLine) {
    PatRec **p = addPat(ring);
    for (int k = 0; k < 4; k++) giveSets(vtx(p, k), k);
    Handle h = NewHandle(2 * sizeof(DPoint));
    ((DPoint *)*h)[0] = makeDPt(5, 0);
    ((DPoint *)*h)[1] = makeDPt(5, 20);
    newPatSplit(2, h, vtx(p, 0)->outEdge, vtx(p, 2)->outEdge, 0.5, 0.5);
    DisposeHandle(h);
    PatRec **copy = addPat(ring);
    EXPECT_EQ(linkChildPat(copy, p, mirrorLine ? kLinkOwned : 0, 1), 1);
    for (PatRec **q : {p, copy}) (*q)->upkeep |= kUpkeepAltSets;
    makePatRgn(p);
    if (mirrorLine) {
      EXPECT_EQ(setMirrorLineEdge(vtx(p, 3)->outEdge), 1);
    }
    return p;
  };
  auto originals = [] {
    int n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      if (!((*p)->attrs & kAttrLinkedCopy)) n++;
    return n;
  };
  for (int32_t gradeMode : {kGRuleSet1, kGRuleSetCurrent}) {
    SCOPED_TRACE("grading mode " + std::to_string(gradeMode));
    const int sizes = gradeMode == kGRuleSetCurrent ? 6 : 3;
    for (const Op &op : ops) {
      SCOPED_TRACE(op.what);
      PatRec **first = nullptr, **second = nullptr;
      auto setUp = [&] {
        (*(*gCurPatDoc)->state)->gradeMode = kGRuleSet1;
        first = familyHalf(op.mode == kUnfoldedCopy);
        second = op.mode == kUnfoldedCopy ? nullptr : familyHalf(false);
        setGradingMode(gCurPatDoc, gradeMode);
        ASSERT_EQ(buildGradedBounds(first), 1);
        ASSERT_EQ(rebuildCopyGradedBounds(first), 1);
        ASSERT_TRUE(checkPatDoc(gCurPatDoc));
      };
      auto act = [&]() -> PatRec ** {
        double a, b, c;
        normLineFromPts(makeDPt(0, 20), makeDPt(0, 0), &a, &b, &c);
        switch (op.mode) {
          case kUnfold:
          case kUnfoldRegrading:
          {
            const int ok = unfoldPatAtLine(first, second, vtx(second, 3)->outEdge, a, b, c,
                                           op.mode == kUnfoldRegrading);
            EXPECT_EQ(ok, originals() == 1 ? 1 : 0);
            return originals() == 1 ? first : nullptr;
          }
          case kUnfoldedCopy: {
            PatRec **u = makeUnfoldedCopy(first);
            return u != first ? u : nullptr;
          }
          default:
            return joinPatsAtLine(op.mode, vtx(first, 1), vtx(first, 2), vtx(second, 3),
                                  vtx(second, 0))
                       ? first
                       : nullptr;
        }
      };
      setUp();
      PatRec **done = act();
      ASSERT_NE(done, nullptr);
      EXPECT_TRUE(checkPatDoc(gCurPatDoc));
      const std::vector<double> want = gradedOutline(done, sizes);
      const int patsAfter = countPats();
      while ((*gCurPatDoc)->firstPat) deletePat((*gCurPatDoc)->firstPat, 1);
      sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
        setUp();
        const Snapshot before = snapDoc(gCurPatDoc);
        const int patsBefore = countPats();
        PatRec **result = sweep.run(act);
        gMemFailed = 0;
        EXPECT_TRUE(checkPatDoc(gCurPatDoc));
        if (!result) {
          EXPECT_TRUE(sweep.fired());
          EXPECT_EQ(countPats(), patsBefore);
          EXPECT_TRUE(snapDoc(gCurPatDoc) == before);
        } else {
          EXPECT_EQ(countPats(), patsAfter);
          const std::vector<double> got = gradedOutline(result, sizes);
          ASSERT_EQ(got.size(), want.size());
          for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
        }
        while ((*gCurPatDoc)->firstPat) deletePat((*gCurPatDoc)->firstPat, 1);
      });
    }
  }
}

/* A half whose linked copy it does not own: the copy moves over to the unfolded piece with the
   half (mirrored with it), beside the duplicate of it that the unfolded piece got, and every
   copy names the unfolded piece as its parent. */
TEST_F(PatJoinTest, UnfoldedCopyKeepsAHalfsCopiesItDoesNotOwn) {
  PatRec **p = half({{0, 0}, {10, 0}, {10, 20}, {0, 20}}, {{1, 1, 0}, {2, 1, 1}});
  PatRec **copy = addPat({{0, 0}, {10, 0}, {10, 20}, {0, 20}});
  ASSERT_EQ(linkChildPat(copy, p, 0, 1), 1);
  makePatRgn(p);
  ASSERT_EQ(setMirrorLineEdge(vtx(p, 3)->outEdge), 1);
  PatRec **u = makeUnfoldedCopy(p);
  ASSERT_NE(u, nullptr);
  ASSERT_NE(u, p);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  int copies = 0;
  bool kept = false;
  for (AttachLinkRec *l = (*u)->copyLinks; l; l = l->next) {
    copies++;
    kept = kept || l->object == (void *)copy;
    EXPECT_EQ((*(PatRec **)l->object)->parent, u);
  }
  EXPECT_EQ(copies, 2);
  EXPECT_TRUE(kept);
  EXPECT_EQ(countPats(), 3);
  deletePat(u, 1);
  EXPECT_EQ(countPats(), 0);
}

/* A fold at a slant mirrors the copy through a rotation, a flip and the rotation back. Under
   the n-th allocation failing for every n, an unfold and an unfolded copy of a graded half
   with graded outlines either leave the document exactly as it was or match the run without
   failure: outline and grading, grain line, and graded outlines that are either the same or
   gone with the pattern marked for a rebuild and the failure reported. */
TEST_F(PatJoinTest, SlantedUnfoldUnderAllocationFailures) {
  std::vector<DPoint> ring = {{0, 0}, {20, 0}, {0, 20}};
  std::vector<Rule> rules = {{0, -1, -1}, {1, 1, 0}, {2, 0, 1}};
  struct Outcome {
    std::vector<double> graded, grain, bounds;
  };
  auto outcome = [&](PatRec **p) {
    Outcome o;
    o.graded = gradedOutline(p);
    o.grain = {(*p)->grainStart.x, (*p)->grainStart.y, (*p)->grainEnd.x, (*p)->grainEnd.y,
               (*p)->grainArrow.x, (*p)->grainArrow.y};
    for (GradedBoundRec **g = (*p)->gradedBounds; g; g = (*g)->next) {
      VertexRec *v = (*g)->outline;
      do {
        o.bounds.insert(o.bounds.end(), {v->pos.x, v->pos.y});
        v = v->next;
      } while (v != (*g)->outline);
    }
    return o;
  };
  auto expectNear = [](const std::vector<double> &got, const std::vector<double> &want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
  };
  for (bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "unfolded copy" : "unfold");
    PatRec **first = nullptr, **second = nullptr;
    auto setUp = [&] {
      first = half(ring, rules);
      ASSERT_EQ(buildGradedBounds(first), 1);
      if (copy) {
        ASSERT_EQ(setMirrorLineEdge(vtx(first, 1)->outEdge), 1);
      } else {
        second = half(ring, rules);
        ASSERT_EQ(buildGradedBounds(second), 1);
      }
    };
    auto act = [&]() -> PatRec ** {
      if (copy) {
        PatRec **u = makeUnfoldedCopy(first);
        return u != first ? u : nullptr;
      }
      double a, b, c;
      normLineFromPts(makeDPt(20, 0), makeDPt(0, 20), &a, &b, &c);
      const int ok = unfoldPatAtLine(first, second, vtx(second, 1)->outEdge, a, b, c, 0);
      EXPECT_EQ(ok, countPats() == 1 ? 1 : 0);
      return countPats() == 1 ? first : nullptr;
    };
    setUp();
    PatRec **done = act();
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE((*done)->gradedBounds == nullptr);
    const Outcome want = outcome(done);
    while ((*gCurPatDoc)->firstPat) deletePat((*gCurPatDoc)->firstPat, 1);
    sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
      setUp();
      const Snapshot before = snapDoc(gCurPatDoc);
      PatRec **result = sweep.run(act);
      const int32_t reported = gMemFailed;
      gMemFailed = 0;
      EXPECT_TRUE(checkPatDoc(gCurPatDoc));
      if (!result) {
        EXPECT_TRUE(sweep.fired());
        EXPECT_TRUE(snapDoc(gCurPatDoc) == before);
      } else {
        const Outcome got = outcome(result);
        expectNear(got.graded, want.graded);
        expectNear(got.grain, want.grain);
        if ((*result)->gradedBounds) {
          expectNear(got.bounds, want.bounds);
        } else {
          EXPECT_TRUE(sweep.fired());
          EXPECT_NE(reported, 0);
          EXPECT_TRUE((*result)->status & kStatusGradedStale);
        }
      }
      while ((*gCurPatDoc)->firstPat) deletePat((*gCurPatDoc)->firstPat, 1);
    });
  }
}
