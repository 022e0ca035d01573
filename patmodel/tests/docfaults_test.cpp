// Document handling under failure: a revert to a saved state that runs out of memory while
// copying, the refresh after an edit that cannot rebuild the graded outlines, an unfold that
// cannot go ahead, and the marked construction line when the document's list of lines is
// replaced.
#include "docfixture.h"

#include "platform/base/tests/alloc_sweep.h"

#include "geometry/constrline.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "patmodel/constrbuild.h"
#include "patmodel/gradedbound.h"
#include "patmodel/patjoin.h"
#include "patmodel/ringutil.h"
#include "patmodel/savedstate.h"
#include "patsnapshot.h"

#include <algorithm>

namespace {

class DocFaults : public DocTest {
 protected:
  void TearDown() override {
    tbMemFailAfter(0, 0);
    gMemFailed = 0;
    DocTest::TearDown();
  }
  static VertexRec *vtx(PatRec **p, int i) { return getNthNode((*p)->outline, i); }
  static int countPats() {
    int n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
    return n;
  }
  static ConstrLineRec *lines() { return (*(*gCurPatDoc)->objLists)->constrLines; }
  static DocStateRec *st() { return *(*gCurPatDoc)->state; }
  /* A square graded over three sizes at its second vertex. */
  PatRec **gradedSquare(double s) {
    PatRec **p = square(s);
    vtx(p, 1)->gRule = threeSizeRule(1, 0.5);
    return p;
  }
  static ConstrLineRec *addLine(double a, double b, double c) {
    EXPECT_EQ(addConstrLine(gCurPatDoc, a, b, c), 1);
    return lines();
  }
};

/* Under the n-th allocation failing for every n, a revert either replaces the work by the
   state's copies or leaves the work, its blocks and its id counters exactly as they were. */
TEST_F(DocFaults, RestoringAStateIsAllOrNothing) {
  gradedSquare(10);
  square(20);
  gNewStateName[0] = 0;
  ASSERT_EQ(saveState(), 1);
  /* The work moves on after the state was saved. */
  square(30);
  ConstrLineRec *line = addLine(1, 0, -5);
  const int32_t counters[4] = {(*gCurPatDoc)->nextPatId, (*gCurPatDoc)->nextAnnotId,
                               (*gCurPatDoc)->nextImageId, (*gCurPatDoc)->nextMarkNumber};
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const Snapshot before = snapDoc(gCurPatDoc);
    const int ok = sweep.run([] { return restoreState(0); });
    gMemFailed = 0;
    if (!ok) {
      EXPECT_TRUE(sweep.fired());
      EXPECT_TRUE(snapDoc(gCurPatDoc) == before);
      EXPECT_EQ(countPats(), 3);
      EXPECT_EQ(lines(), line);
      const int32_t now[4] = {(*gCurPatDoc)->nextPatId, (*gCurPatDoc)->nextAnnotId,
                              (*gCurPatDoc)->nextImageId, (*gCurPatDoc)->nextMarkNumber};
      EXPECT_TRUE(std::equal(now, now + 4, counters));
      return;
    }
    EXPECT_EQ(countPats(), 2);
    EXPECT_EQ(lines(), nullptr);
    int32_t most = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) most = std::max(most, (*p)->id);
    EXPECT_GT((*gCurPatDoc)->nextPatId, most);
  });
}

/* A refresh that cannot build the graded outlines again says so: the pattern is left without
   them, marked for a rebuild, and the shortage is flagged for the command's report. */
TEST_F(DocFaults, RefreshThatLosesTheGradedOutlinesSaysSo) {
  PatRec **p = gradedSquare(10);
  ASSERT_EQ(buildGradedBounds(p), 1);
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    if (!(*p)->gradedBounds) {
      ASSERT_EQ(buildGradedBounds(p), 1);
    }
    gMemFailed = 0;
    const int ok = sweep.run([&] { return updatePatAfterEdit(p); });
    if ((*p)->gradedBounds) {
      EXPECT_EQ(ok, 1);
    } else {
      EXPECT_TRUE(sweep.fired());
      EXPECT_EQ(ok, 0);
      EXPECT_NE(gMemFailed, 0);
      EXPECT_TRUE((*p)->status & kStatusGradedStale);
    }
    gMemFailed = 0;
  });
}

/* An unfold that does not happen answers 0 and changes nothing: an edge that is not on the
   half, and a shortage at the first allocation. */
TEST_F(DocFaults, UnfoldThatCannotGoAheadAnswersZero) {
  PatRec **second = square(10), **first = square(10), **other = square(5);
  double a, b, c;
  ASSERT_EQ(normLineFromPts(makeDPt(0, 10), makeDPt(0, 0), &a, &b, &c), 1);
  const Snapshot before = snapDoc(gCurPatDoc);
  EXPECT_EQ(unfoldPatAtLine(first, second, vtx(other, 3)->outEdge, a, b, c, 0), 0);
  EXPECT_TRUE(snapDoc(gCurPatDoc) == before);
  for (int gradeFlag : {0, 1}) {
    tbMemFailAfter(1, 0);
    EXPECT_EQ(unfoldPatAtLine(first, second, vtx(second, 3)->outEdge, a, b, c, gradeFlag), 0);
    tbMemFailAfter(0, 0);
    EXPECT_TRUE(snapDoc(gCurPatDoc) == before);
    gMemFailed = 0;
  }
  EXPECT_EQ(unfoldPatAtLine(first, second, vtx(second, 3)->outEdge, a, b, c, 0), 1);
  EXPECT_EQ(countPats(), 2);
}

/* The marked line follows the list of lines on view: none while a saved state (which has no
   lines) is shown, the marked one of the own lines again when they come back, none after a
   revert disposed them. */
TEST_F(DocFaults, MarkedConstructionLineFollowsTheListOnView) {
  square(10);
  addLine(1, 0, -5);
  ConstrLineRec *marked = addLine(0, 1, -5);
  addLine(1, 0, -7);
  marked->flags |= kConstrLineMarked;
  resetMarkedConstrLine(gCurPatDoc);
  EXPECT_EQ(st()->curConstrLine, marked);
  gNewStateName[0] = 0;
  ASSERT_EQ(saveState(), 1);
  ASSERT_EQ(switchShownState(0, -1), 1);
  EXPECT_EQ(st()->curConstrLine, nullptr);
  ASSERT_EQ(switchShownState(-1, -1), 1);
  EXPECT_EQ(st()->curConstrLine, marked);
  ASSERT_EQ(restoreState(0), 1);
  EXPECT_EQ(lines(), nullptr);
  EXPECT_EQ(st()->curConstrLine, nullptr);
}

}  // namespace
