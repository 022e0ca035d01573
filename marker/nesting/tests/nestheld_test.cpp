/*
 * nestheld_test.cpp: held group members: recorded with their offset and directions when a job
 * starts and not nested; re-created and grouped with their anchors for a request; their
 * rotation tied to the anchor (turn-with-anchor) or their anchors joined to the members'
 * simultaneous-rotation group.
 */
#include <gtest/gtest.h>

#include <vector>

#include "nestfixture.h"
#include "marker/app/edit/mrkundo.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/placedhooks.h"
#include "marker/nesting/nestapply.h"
#include "marker/nesting/nestheld.h"
#include "platform/toolbox/memory.h"

namespace {

/* The shell's grouping: the selected visible pieces become one ring. */
void ringOfSelection() {
  std::vector<PatInstance **> sel;
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, gCurMarker, &cur); p;
       p = getNextVisPatInstance(&cur))
    if ((*p)->flags & kInstSelected) sel.push_back(p);
  if (sel.size() < 2) return;
  for (size_t k = 0; k < sel.size(); k++) (*sel[k])->groupNext = sel[(k + 1) % sel.size()];
}

}  // namespace

class HeldTest : public NestTest {
 protected:
  void SetUp() override {
    savedGroup = gMrkUndoOps.groupSelectedPieces;
    gMrkUndoOps.groupSelectedPieces = ringOfSelection;
    /* A flagged garment's piece grouped with a piece of the ordered garment. */
    member = fx.entry(0, 50, 100, 2);
    setRotation(member, 180);
    MGarmentRec **ordered = fx.garment;
    appendMGarment(nullptr, fx.doc);
    flagged = (*ordered)->next;
    fx.garment = flagged;
    anchorEntry = fx.entry(0, 30, 40, 1);
    (*flagged)->flags |= kGarmentSetAside;
    (*flagged)->rotationStep[0] = 180;
    fx.garment = ordered;
    anchor = fx.place(anchorEntry, 100, 40, kOrientNormal);
    onMarker = fx.place(member, 200, 60, kOrientNormal);
    (*anchor)->groupNext = onMarker;
    (*onMarker)->groupNext = anchor;
  }
  void TearDown() override {
    gMrkUndoOps.groupSelectedPieces = savedGroup;
    releaseHeldMembers(count, held, fx.doc);
    nm().heldMembers = nullptr;
    nm().heldCount = 0;
    NestTest::TearDown();
  }
  /* The members held as a job starts, the pieces on the marker taken off, rotation mode 2. */
  void holdForRun(uint8_t turnWithAnchor) {
    held = holdGroupMembers(&count, fx.doc);
    ASSERT_EQ(count, 1);
    (*onMarker)->flags |= kInstHidden;
    (*anchor)->flags |= kInstHidden;
    for (MPieceRec **e : {member, anchorEntry}) (*e)->remaining = (*e)->total;
    nm().heldMembers = held;
    nm().heldCount = count;
    nm().rotationMode = 2;
    nm().nestTurnWithAnchor = turnWithAnchor;
  }
  void (*savedGroup)(void) = nullptr;
  MGarmentRec **flagged = nullptr;
  MPieceRec **member = nullptr, **anchorEntry = nullptr;
  PatInstance **anchor = nullptr, **onMarker = nullptr;
  HeldMemberRec *held = nullptr;
  int32_t count = 0;
};

TEST_F(HeldTest, MembersAreHeldWithTheirOffsetAndNotNested) {
  held = holdGroupMembers(&count, fx.doc);
  ASSERT_EQ(count, 1);
  const HeldMemberRec &r = held[0];
  EXPECT_EQ(r.anchorEntry, anchorEntry);
  EXPECT_EQ(r.offset.x, 100);
  EXPECT_EQ(r.offset.y, 20);
  EXPECT_EQ(r.anchorDir.x, 1);
  EXPECT_EQ(r.memberDir.x, 1);
  EXPECT_TRUE((*r.copy)->flags & kInstHidden);
  EXPECT_EQ(nestEntryRec(member)->heldCount, 1);
  EXPECT_EQ(heldAnchorTurned(anchorEntry), 0);
  (*onMarker)->flags |= kInstHidden;  /* the job takes the pieces off before it nests */
  (*anchor)->flags |= kInstHidden;
  for (MPieceRec **e : {member, anchorEntry}) (*e)->remaining = (*e)->total;
  ASSERT_EQ(build(false), 1);
  EXPECT_EQ(req->polyCount, 2) << "one member held, one anchor and one member nested";
}

// Re-created for a request, the member is grouped with the new anchor piece and, with
// turn-with-anchor in rotation mode 2, the pieces of its garment size keep the anchor's turn.
TEST_F(HeldTest, RestoredMembersRideOnTheirAnchorsTurn) {
  holdForRun(1);
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(restoreHeldMembers(count, held, req), 1);
  PatInstance **r = held[0].recreated;
  ASSERT_NE(r, nullptr);
  ASSERT_NE((*r)->groupNext, nullptr) << "grouped with its anchor";
  EXPECT_EQ((*(*r)->groupNext)->entry, anchorEntry);
  for (int32_t i = 0; i < req->polyCount; i++) {
    if ((*piece(i))->entry != member) continue;
    EXPECT_EQ(req->rotAngles[i], 360.0) << i;
  }
}

// Without turn-with-anchor the grouped anchor joins the members' simultaneous-rotation group
// and takes its rotation.
TEST_F(HeldTest, AnchorsJoinTheMembersSimultaneousRotation) {
  holdForRun(0);
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(req->constraintCount, 1);
  ASSERT_EQ(restoreHeldMembers(count, held, req), 1);
  const SimultRotationData &d = data<SimultRotationData>(0);
  int32_t anchorPolygon = -1;
  for (int32_t i = 0; i < req->polyCount; i++)
    if ((*piece(i))->entry == anchorEntry) anchorPolygon = i;
  ASSERT_GE(anchorPolygon, 0);
  ASSERT_EQ(d.count, 2);
  EXPECT_EQ(d.polygons[1], anchorPolygon);
  EXPECT_EQ(req->rotAngles[anchorPolygon], req->rotAngles[d.polygons[0]]);
}

namespace {

std::vector<std::pair<double, double>> gGroupTurns;
int recordGroupTurn(PatInstance **, double cosA, double sinA) {
  gGroupTurns.push_back({cosA, sinA});
  return 1;
}

}  // namespace

// Applying a solution lays the held member at its anchor's position plus its recorded offset,
// and turns the group by the anchor's change of direction since the job started: not at all
// when the anchor lies as it did, a quarter turn when the anchor was turned by 90 degrees.
TEST_F(HeldTest, AppliedSolutionsLayMembersBesideTheirAnchors) {
  holdForRun(1);
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(restoreHeldMembers(count, held, req), 1);
  PatInstance **m = held[0].recreated;
  ASSERT_NE(m, nullptr);
  const auto saved = gPlacedHooks.rotateGroup;
  gPlacedHooks.rotateGroup = recordGroupTurn;
  std::vector<int32_t> placed(req->polyCount, 1);
  std::vector<double> x(req->polyCount), y(req->polyCount, 10), rot(req->polyCount, 0);
  int32_t a = -1;
  for (int32_t i = 0; i < req->polyCount; i++) {
    x[i] = 40.0 * i + 20;
    if ((*piece(i))->entry == anchorEntry) a = i;
  }
  ASSERT_GE(a, 0);
  for (const double turn : {0.0, 90.0}) {
    SCOPED_TRACE(turn);
    gGroupTurns.clear();
    rot[a] = turn;
    applyNestSolution(fx.doc, placed.data(), x.data(), y.data(), rot.data(), nullptr, 0);
    PatInstance **anchorNow = piece(a);
    EXPECT_NEAR((*m)->position.x, (*anchorNow)->position.x + 100, 1e-9);
    EXPECT_NEAR((*m)->position.y, (*anchorNow)->position.y + 20, 1e-9);
    if (turn == 0.0) {
      EXPECT_TRUE(gGroupTurns.empty());
    } else {
      ASSERT_EQ(gGroupTurns.size(), 1u);
      EXPECT_NEAR(gGroupTurns[0].first, 0.0, 1e-9);
      EXPECT_NEAR(gGroupTurns[0].second, 1.0, 1e-9);
    }
  }
  gPlacedHooks.rotateGroup = saved;
}
