// The seam helpers marker relies on: the fold-end search, carrying applied widths between
// parallel rings, the seam side and relative grade-rule pairs as marker decides them, and the
// swaps of sew and cut line before output.
#include <vector>

#include "docfixture.h"
#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/seamwidth.h"
#include "geometry/vertex.h"
#include "patmodel/grule.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/seam.h"
#include "patmodel/seamforms.h"
#include "seamtest.h"
#include "services/util/program.h"

namespace {

// Follows next i times from first, so 0 gives first itself. The rings are closed, so an index at
// or past the vertex count wraps round instead of ending in null.
VertexRec *nth(VertexRec *first, int i) {
  while (i-- > 0) first = first->next;
  return first;
}

class SeamForms : public DocTest {
 protected:
  // The option has to be cleared before the base fixture runs, so that the document and every
  // pattern made in it see it as 0.
  void SetUp() override {
    gNewPatOption = 0;
    DocTest::SetUp();
  }
  // A failed ASSERT leaves a test body at once, skipping the resets there. Restoring the program,
  // the forced step and the plot flag here keeps them from leaking into the next test.
  void TearDown() override {
    gProgram = kProgramDesign;
    gForceSeamStep = 0;
    gGeneratingPlot = 0;
    DocTest::TearDown();
    gNewPatOption = 1;
  }
  PatRec **hexagon() { return addPat({{0, 0}, {10, 0}, {20, 5}, {20, 15}, {10, 20}, {0, 15}}); }
};

// The search takes the first two marked vertices in ring order and looks no further: {0, 1, 3}
// stays false although 1 and 3 are apart. Vertices 0 and 5 are neighbours across the closing edge.
// A false answer still hands back what was found.
TEST_F(SeamForms, TheFirstTwoFoldEndsCountOnlyWhenTheyAreNoNeighbours) {
  struct Case {
    std::vector<int> marked;
    bool result;
    int first, second;  // -1: not found
  };
  const Case cases[] = {
      {{}, false, -1, -1},        {{2}, false, 2, -1},        {{1, 2}, false, 1, 2},
      {{0, 5}, false, 0, 5},      {{1, 4}, true, 1, 4},       {{0, 2, 4}, true, 0, 2},
      {{0, 1, 3}, false, 0, 1},
  };
  PatRec **pat = hexagon();
  VertexRec *ring = (*pat)->outline;
  for (const Case &c : cases) {
    // All cases share one ring, so the marks of the previous case must go first; the other bits of
    // flags2 stay.
    for (int i = 0; i < 6; i++) nth(ring, i)->flags2 &= (uint16_t)~kVFlag2MirrorEnd;
    for (int i : c.marked) nth(ring, i)->flags2 |= kVFlag2MirrorEnd;
    VertexRec *a = nullptr, *b = nullptr;
    EXPECT_EQ(findTwoMarkedVertices(ring, &a, &b), c.result) << c.marked.size();
    EXPECT_EQ(a, c.first < 0 ? nullptr : nth(ring, c.first));
    EXPECT_EQ(b, c.second < 0 ? nullptr : nth(ring, c.second));
  }
  // Both start non-null, so the checks below prove that a null ring clears the results rather than
  // leaving them as they were.
  VertexRec *a = ring, *b = ring;
  EXPECT_FALSE(findTwoMarkedVertices(nullptr, &a, &b));
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
}

TEST_F(SeamForms, AppliedWidthsGoAcrossInStepAndRingsOfOtherLengthsAreReported) {
  PatRec **a = hexagon(), **b = hexagon(), **c = square();
  for (int i = 0; i < 6; i++) {
    nth((*a)->outline, i)->outEdge->seamWidth = 1.0 + i;
    // A decoy on the source ring only: if the copy took this field too, the target would show 9
    // instead of 0.
    nth((*a)->outline, i)->outEdge->ringSeamWidth = 9;
  }
  EXPECT_TRUE(copyEdgeSeamWidths((*a)->outline, (*b)->outline));
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(nth((*b)->outline, i)->outEdge->seamWidth, 1.0 + i) << i;
    EXPECT_EQ(nth((*b)->outline, i)->outEdge->ringSeamWidth, 0) << "only the applied width";
  }
  // The square comes round after four edges, before the hexagon does.
  EXPECT_FALSE(copyEdgeSeamWidths((*a)->outline, (*c)->outline));
  // False does not mean untouched: the widths are written before the mismatch shows, so the square
  // holds 1 to 4 here.
  for (int i = 0; i < 4; i++) EXPECT_EQ(nth((*c)->outline, i)->outEdge->seamWidth, 1.0 + i);
  // The hexagon gets the square's four widths and then its first two again.
  EXPECT_FALSE(copyEdgeSeamWidths((*c)->outline, (*b)->outline));
  // Edge 5 takes the square's edge 5 - 4 = 1, whose width is 2. It held 6 from the first copy, so
  // the value was overwritten.
  EXPECT_EQ(nth((*b)->outline, 5)->outEdge->seamWidth, 2.0);
  EXPECT_FALSE(copyEdgeSeamWidths(nullptr, (*b)->outline));
}

// The inversion happens once even when both its reasons hold: the last case is negative, not
// exchanged and marked, giving 0 inverted to 1. In the third case design gives 0 from the mark,
// but 1 while plotting, when the mark is ignored.
TEST_F(SeamForms, TheSeamSideInMarkerIgnoresThePlotAndFollowsTheForcedStep) {
  struct Case {
    bool negative, exchanged, mark;
    int marker, design, designPlotting;
  };
  // Marker: not negative, inverted when not exchanged or marked. Design marks count only
  // while no plot is generated.
  const Case cases[] = {
      {false, false, false, 0, 0, 0}, {false, true, false, 1, 1, 1},
      {false, true, true, 0, 0, 1},   {true, false, false, 1, 1, 1},
      {true, true, false, 0, 0, 0},   {true, false, true, 1, 1, 1},
  };
  PatRec **pat = square();
  const VertexRec *v = (*pat)->outline;
  for (const Case &c : cases) {
    (*pat)->upkeep = c.negative ? kUpkeepNegSeam : 0;
    (*pat)->seamMode = (uint8_t)((c.exchanged ? kSeamExchanged : 0) | (c.mark ? kSeamCmdMark : 0));
    gProgram = kProgramMarker;
    EXPECT_EQ(patSeamSideFlag(v), c.marker) << c.negative << c.exchanged << c.mark;
    // The forced step overrides the pattern's own bits, so 1 is expected in every case, also where
    // marker alone gives 0. It is reset before the design checks, which expect the unforced
    // answer.
    gForceSeamStep = 1;
    EXPECT_EQ(patSeamSideFlag(v), 1);
    gForceSeamStep = 0;
    gProgram = kProgramDesign;
    EXPECT_EQ(patSeamSideFlag(v), c.design);
    gGeneratingPlot = 1;
    EXPECT_EQ(patSeamSideFlag(v), c.designPlotting);
    gGeneratingPlot = 0;
  }
}

TEST_F(SeamForms, MovingThePartnerFurtherFromItsReferenceRaisesItsRuleByTheDifference) {
  // v and w are the same corner of two rings; w's ring has its second vertex 5 units (one
  // centimetre) further along from the reference vertex.
  PatRec **sew = addPat({{0, 0}, {15, 0}, {30, 0}, {30, 30}, {0, 30}});
  // The second vertex lies 20 from the first here and 15 on the sew ring. The difference of 5
  // units is 1 cm, so distances 2, 3, 4 become 3, 4, 5.
  PatRec **cut = addPat({{0, 0}, {20, 0}, {30, 0}, {30, 30}, {0, 30}});
  // Each slot gets a record of its own. The rules are changed in place, so a shared one would
  // carry a change made through one slot into another.
  auto relRule = [](int32_t kind) {
    GRuleRec **r = newGRule(1, 3);
    (*r)->kind = kind;
    (*r)->refOffset = 1;
    for (int i = 0; i < 3; i++) (*r)->dists[i] = 2.0 + i;
    return r;
  };
  VertexRec *v = (*sew)->outline->next, *w = (*cut)->outline->next;
  v->gRule = relRule(kGRuleRelBefore);
  w->gRule = relRule(kGRuleRelBefore);
  w->gRuleAlt1 = relRule(kGRuleRelBefore);
  v->gRuleAlt1 = relRule(kGRuleRelBefore);
  (*sew)->upkeep |= kUpkeepAltSets;
  gProgram = kProgramMarker;
  fixRelativeGRules(v, w, (*cut)->outline);
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR((*w->gRule)->dists[i], 3.0 + i, 1e-9) << i;
    EXPECT_EQ((*w->gRuleAlt1)->dists[i], 2.0 + i) << "marker grades with the first rule";
  }
  gProgram = kProgramDesign;
  fixRelativeGRules(v, w, (*cut)->outline);
  EXPECT_NEAR((*w->gRuleAlt1)->dists[0], 3.0, 1e-9) << "design treats the further slots";

  // Forwards: from the vertex to its reference, which on the cut ring is 5 units closer.
  (*w->gRule)->kind = kGRuleRelAfter;
  (*v->gRule)->kind = kGRuleRelAfter;
  // Read afresh because the calls above may already have moved this distance; only the change made
  // by the next call is checked.
  const double before = (*w->gRule)->dists[1];
  // The reference is now the vertex at 30, which is 15 from v but 10 from w, so the distance falls
  // by 5 units, or 1 cm. The answer is 1 for a shifted rule and 0 for one left alone.
  EXPECT_EQ(shiftRelativeGRule(v, w, 0), 1);
  EXPECT_NEAR((*w->gRule)->dists[1], before - 1, 1e-9);
  // Absolute rules and a partner outside the ring are left alone.
  (*w->gRule)->kind = kGRuleAbsolute;
  EXPECT_EQ(shiftRelativeGRule(v, w, 0), 0);
  (*w->gRule)->kind = kGRuleRelBefore;
  const double kept = (*w->gRule)->dists[0];
  // The sew ring is passed although w belongs to the cut ring, so w is not found on it and its
  // rule must stay exactly as it was.
  fixRelativeGRules(v, w, (*sew)->outline);
  EXPECT_EQ((*w->gRule)->dists[0], kept);
}

TEST_F(SeamForms, TheWorkingRingInMarkerIsTheWholeOutlineWithSeamPointsMadeCorners) {
  PatRec **pat = addPat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  // The applied split runs from vertex 0 to vertex 2. Design works on one side of it, three
  // vertices, while marker takes all four.
  applyDiagonalSplit(pat);
  VertexRec *o = (*pat)->outline;
  VertexRec *made = o->prev;  /* (0, 100): on the part design keeps as well */
  made->flags2 |= kVFlag2SeamMade;
  made->cornerType = 4;
  made->kind = kVertexCurve;
  made->dirPoint = (DPoint *)NewPtrClear((Size)sizeof(DPoint));
  struct Case {
    ProgramKind program;
    int keepMarks;
    int vertices, madeKind, madeCornerType;
  };
  const Case cases[] = {
      {kProgramMarker, 0, 4, kVertexCorner, 0},
      {kProgramMarker, 1, 4, kVertexCurve, 4},
      {kProgramDesign, 0, 3, kVertexCorner, 0},
  };
  for (const Case &c : cases) {
    gProgram = c.program;
    // The ring returned is a separate copy that the caller must dispose of, as the end of the loop
    // does.
    VertexRec *w = makeSeamWorkRing(pat, c.keepMarks);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(countVertices(w), c.vertices) << c.program << c.keepMarks;
    // The search stops after one full round even if no vertex carries the mark, so the assertion
    // after it is what tells a find from a miss.
    VertexRec *m = w;
    while (!(m->flags2 & kVFlag2SeamMade) && m->next != w) m = m->next;
    ASSERT_TRUE(m->flags2 & kVFlag2SeamMade);
    EXPECT_EQ(m->kind, c.madeKind) << c.program << c.keepMarks;
    EXPECT_EQ(m->cornerType, c.madeCornerType) << c.program << c.keepMarks;
    disposeBound(w);
  }
  EXPECT_EQ(made->kind, kVertexCurve) << "the outline itself is untouched";
}

TEST_F(SeamForms, OutputAlongTheCutLineIsDecidedByTheParentOfALinkedCopy) {
  PatRec **parent = square(20);
  setRingSeamWidth((*parent)->outline, 2);
  ASSERT_EQ(buildCutLine(parent, parent, 0, 0, 0), 1);
  // A cut line alone is not enough: without the output bit the answer is false and the lines stay
  // where they are.
  EXPECT_FALSE(useCutLineForOutput(parent)) << "not asked for";
  (*parent)->seamMode |= kSeamCutLineOutput;
  // Both rings are remembered by address because the exchange swaps the pointers and copies no
  // vertices. The last check of the test uses sewLine again.
  VertexRec *sewLine = (*parent)->outline, *cutLine = (*parent)->cutLine;
  EXPECT_TRUE(useCutLineForOutput(parent));
  EXPECT_EQ((*parent)->outline, cutLine);
  EXPECT_EQ((*parent)->cutLine, sewLine);
  EXPECT_TRUE((*parent)->seamMode & kSeamExchanged);

  // The parent is already exchanged at this point, so the copy's outline is made from the parent's
  // cut line.
  PatRec **copy = addLinkedCopy(parent, copyBound((*parent)->outline, nullptr), 1, 0, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(useCutLineForOutput(copy)) << "no cut line of its own";
  (*copy)->cutLine = copyBound((*parent)->cutLine, copy);
  // The ring was copied from the parent's, so its owner is set to the pattern that now holds it.
  setBoundOwner((*copy)->cutLine, copy);
  (*parent)->seamMode &= (uint8_t)~kSeamCutLineOutput;
  (*copy)->seamMode |= kSeamCutLineOutput;
  EXPECT_FALSE(useCutLineForOutput(copy)) << "its own bit does not decide";
  (*parent)->seamMode |= kSeamCutLineOutput;
  (*copy)->seamMode = 0;
  VertexRec *own = (*copy)->outline;
  // The copy's own mode is 0 and the parent still carries its exchanged bit. The swap goes by the
  // parent's output bit, yet moves the copy's rings and marks the copy.
  EXPECT_TRUE(useCutLineForOutput(copy));
  EXPECT_EQ((*copy)->cutLine, own);
  EXPECT_TRUE((*copy)->seamMode & kSeamExchanged);

  (*parent)->seamMode = 0;
  // The swap itself needs no output bit. Clearing the mode by hand left the rings exchanged, so
  // this call brings the sew line back as the outline while still setting the exchanged bit.
  swapForOutput(parent);
  EXPECT_EQ((*parent)->outline, sewLine);
  EXPECT_EQ((*parent)->seamMode, kSeamExchanged);
}

}  // namespace
