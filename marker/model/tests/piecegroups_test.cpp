// piecegroups_test.cpp: duplication with its single stock question (a refusal ends it, stock and
// selection unchanged), the turn kept by a freely turned copy, the members a group fill refuses,
// the member offset's axis table row by row, and the group fill on a marker filled from a
// garment's files: every size with stock laid again, each member at its graded distance, the
// guide lines, saved settings and anchor rules put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "garmentfixture.h"
#include "platform/base/tests/alloc_sweep.h"
#include "placedfixture.h"
#include "marker/model/draghooks.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/piecegroups.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"

namespace {

/* The error list entries the alerts recorded, in order. */
std::vector<int> errorEntries() {
  std::vector<int> out;
  // Entries the log cannot hand out and entries of another kind are skipped. A comparison with a
  // one-element list therefore demands exactly one error and says nothing about other kinds of
  // alert.
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec) && rec.kind == kAlertLogError) out.push_back(rec.entry);
  }
  return out;
}

// Follows two handles and returns a plain pointer into the state record. The tests use it inside a
// single expression and do not keep it across calls that may allocate, since a handle's block may
// move.
MrkStateRec *stateOf(MrkDoc **doc) { return *(*(*doc)->patDoc)->state; }

// Keeps the selected flag and the selection counter in step: the counter rises only when the flag
// was clear, so selecting the same piece twice counts it once.
void select(PatInstance **p, MrkDoc **doc) {
  if (!((*p)->flags & kInstSelected)) stateOf(doc)->selectedPieces++;
  (*p)->flags |= kInstSelected;
}

// Originals and copies are counted alike, so the expected numbers below include the pieces a test
// placed itself: two placed and two copied give 4.
int32_t visibleCount(MrkDoc **doc) {
  int32_t n = 0;
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p; p = getNextVisPatInstance(&c)) n++;
  return n;
}

// Saves the drag hooks and the stock answer, both globals, and puts them back after each test, so
// a test may replace them freely. The base fixture is set up first and torn down last, and the
// question log is emptied at both ends.
class GroupTest : public MarkerTest {
 protected:
  void SetUp() override {
    MarkerTest::SetUp();
    dragHooks = gMrkDragHooks;
    answer = gQuestionAnswer;
    clearQuestionLog();
  }
  void TearDown() override {
    gMrkDragHooks = dragHooks;
    gQuestionAnswer = answer;
    clearQuestionLog();
    MarkerTest::TearDown();
  }
  MrkDragHooks dragHooks{};
  int answer = 0;
};

// Each entry has a stock of 1, which placing the piece uses up, so both copies would draw on empty
// stock. One answer covers the whole duplication: allowed, each stock goes from 0 to -1; refused,
// the work stops at the first piece and the second is not asked about.
TEST_F(GroupTest, EmptyStockIsAskedOnceAndARefusalEndsTheWholeDuplication) {
  for (int yes : {0, 1}) {
    SCOPED_TRACE(yes ? "allowed" : "refused");
    MarkerFixture m;
    (*(*m.doc)->options)->markerLength = 500;
    MPieceRec **a = m.entry(0, 50, 40, 1), **b = m.entry(1, 30, 20, 1);
    PatInstance **pa = m.place(a, 100, 100, 0), **pb = m.place(b, 200, 100, 0);
    (*pa)->flags &= (uint8_t)~kInstSelected;
    (*pb)->flags &= (uint8_t)~kInstSelected;
    // The flags are cleared just above so that select() finds both pieces unselected and raises
    // the counter to 2. With a flag already set it would leave the counter alone, and the counts
    // checked below would not hold.
    select(pa, m.doc);
    select(pb, m.doc);
    ASSERT_EQ((*a)->remaining, 0);
    gQuestionAnswer = yes;
    clearQuestionLog();
    EXPECT_EQ(duplicateSelection(), yes == 1);
    EXPECT_EQ(gQuestionCount, 1) << "one question for both pieces";
    EXPECT_EQ((*a)->remaining, yes ? -1 : 0);
    EXPECT_EQ((*b)->remaining, yes ? -1 : 0);
    EXPECT_EQ(visibleCount(m.doc), yes ? 4 : 2);
    EXPECT_EQ(stateOf(m.doc)->selectedPieces, yes ? 2 : 1)
        << "the copies are selected; a refusal deselects only the piece it asked for";
    if (yes) {
      /* The copies start at the used length: the leftmost copy's left side at 500. */
      PatInstance **first = getFirstSelPatInstance();
      // The selection counter was just found to be 2 with four pieces visible, so the originals
      // have lost their selection and the first selected piece is a copy.
      ASSERT_NE(first, nullptr);
      EXPECT_DOUBLE_EQ((*first)->position.x, 500);
    }
  }
}

// On folded fabric each cut takes two pieces: of 3, placing leaves 1. The copy needs two again, so
// the question comes although the stock is not yet zero. Allowed, 1 - 2 gives -1; refused, the
// remaining 1 must be intact, with nothing half taken.
TEST_F(GroupTest, TheLastPieceOnTwoLayersAsksAndARefusalGivesItBack) {
  for (int yes : {0, 1}) {
    SCOPED_TRACE(yes ? "allowed" : "refused");
    MarkerFixture m(kFabricFolded);
    MPieceRec **a = m.entry(0, 50, 40, 3);
    PatInstance **pa = m.place(a, 100, 100, 0);
    (*pa)->flags &= (uint8_t)~kInstSelected;
    select(pa, m.doc);
    ASSERT_EQ((*a)->remaining, 1) << "two pieces for each cut";
    gQuestionAnswer = yes;
    clearQuestionLog();
    gStockAnswer = 0;
    PatInstance **copy = duplicatePatInstance(pa, 0, 100, 1);
    EXPECT_EQ(gQuestionCount, 1);
    EXPECT_EQ(copy != nullptr, yes == 1);
    EXPECT_EQ((*a)->remaining, yes ? -1 : 1);
    if (copy) {
      EXPECT_EQ((*copy)->orientation, kOrientNormal) << "not on the fold";
    }
  }
}

// A copy of a freely turned piece must repeat the angle instead of falling back to one of the
// fixed orientations. The piece is turned by 0.5 radians and copied under nap modes 0 and 2; of a
// stock of 4, the original and its copy leave 2.
TEST_F(GroupTest, AFreelyTurnedPieceKeepsItsTurnUnderEveryOneWayRule) {
  for (uint8_t nap : {0, 2}) {
    SCOPED_TRACE("napMode " + std::to_string(nap));
    MarkerFixture m(kFabricOpen, nap);
    MPieceRec **a = m.entry(0, 50, 40, 4);
    PatInstance **pa = m.place(a, 100, 100, 0);
    ASSERT_EQ(rotatePatInstance(pa, cos(0.5), sin(0.5)), 1);
    ASSERT_EQ((*pa)->orientation, kOrientFree);
    PatInstance **copy = duplicatePatInstance(pa, 300, 0, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ((*copy)->orientation, kOrientFree);
    EXPECT_NE((*copy)->outline, (*pa)->outline) << "an outline of its own";
    EXPECT_NEAR((*copy)->rotCos, (*pa)->rotCos, 1e-12);
    EXPECT_NEAR((*copy)->rotSin, (*pa)->rotSin, 1e-12);
    // Equal handles were ruled out above, so the shapes are compared by the width of their boxes.
    // An outline made afresh without the turn would give another width.
    EXPECT_DOUBLE_EQ((*(*copy)->outline)->box[2] - (*(*copy)->outline)->box[0],
                     (*(*pa)->outline)->box[2] - (*(*pa)->outline)->box[0]);
    EXPECT_EQ((*copy)->left, (*pa)->left + 300);
    EXPECT_EQ((*a)->remaining, 2);
  }
}

TEST_F(GroupTest, MembersThatCannotBeLaidAgainAreRefusedWithTheirMessages) {
  MarkerFixture m;
  MPieceRec **a = m.entry(0, 50, 40, 4);
  PatInstance **p = m.place(a, 100, 100, 0), **q = m.place(a, 200, 100, 0);
  PatInstance **members[2] = {p, q};
  const PiecePolyRec *poly = (*(*p)->outline)->main;
  ASSERT_NE(polyVertexNumbers(poly), nullptr);
  // Shows that the untouched pair is accepted, so each refusal below comes from the one property
  // its row changes.
  EXPECT_EQ(checkGroupable(members, 2), 1);
  struct Row {
    const char *what;
    int entry;
  } rows[] = {{"turned", kErrGroupNotGroupable}, {"linked", kErrGroupNotGroupable},
              {"no pattern vertex", kErrGroupNoVertexNumbers}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    alertLogClear();
    // One number more than the count is saved, because the polygon also holds a number for its
    // closing point. The whole array is put back after the row, so the next row starts from a
    // groupable pair again.
    std::vector<int16_t> saved(polyVertexNumbers(poly), polyVertexNumbers(poly) + poly->count + 1);
    if (std::string(r.what) == "turned") (*q)->orientation = kOrientFree;
    if (std::string(r.what) == "linked") (*q)->link = p;
    if (std::string(r.what) == "no pattern vertex")
      for (int32_t k = 0; k <= poly->count; k++) polyVertexNumbers(poly)[k] = -1;
    EXPECT_EQ(checkGroupable(members, 2), 0);
    EXPECT_EQ(errorEntries(), std::vector<int>{r.entry});
    (*q)->orientation = kOrientNormal;
    (*q)->link = nullptr;
    std::copy(saved.begin(), saved.end(), polyVertexNumbers(poly));
  }
}

// Walks three refusals on one marker. The two members form a ring through groupNext, each pointing
// to the other, and the ring is undone at the end before the marker goes away.
TEST_F(GroupTest, TheFillRefusesTwoSetAsideMembersAndAGroupWithAMemberOutsideTheSelection) {
  MarkerFixture m;
  MPieceRec **a = m.entry(0, 50, 40, 4);
  PatInstance **p = m.place(a, 100, 100, 0), **q = m.place(a, 400, 100, 0);
  (*p)->groupNext = q;
  (*q)->groupNext = p;
  for (PatInstance **x : {p, q}) (*x)->flags &= (uint8_t)~kInstSelected;
  GuideLineRec **line = newGuideLine(DPoint{90, 0}, 0);
  addGuideLineCounted(line, m.doc);

  /* Nothing selected: a beep, nothing else. */
  alertLogClear();
  EXPECT_EQ(fillWithGroup(), 0);
  EXPECT_TRUE(errorEntries().empty());

  /* Only p selected: q lies outside the selection's box. */
  select(p, m.doc);
  // The ring leads from p to q, but q stands at 400 while the box of the selection reaches only
  // around p. The group is incomplete, so nothing may be laid and the two placed pieces remain the
  // only ones.
  EXPECT_EQ(fillWithGroup(), 0);
  EXPECT_EQ(countInternal("cannot duplicate group, missing pieces."), 1);
  EXPECT_EQ(visibleCount(m.doc), 2);

  /* Both of a set-aside garment. */
  alertLogClear();
  (*m.garment)->flags |= kGarmentSetAside;
  EXPECT_EQ(fillWithGroup(), 0);
  // Nothing here has selected q since the step before, yet the set-aside refusal is the one error
  // entry reported. Both members count as set aside because the flag sits on the garment they
  // share.
  EXPECT_EQ(errorEntries(), std::vector<int>{kErrGroupTwoSetAside});
  (*m.garment)->flags &= ~(uint32_t)kGarmentSetAside;
  (*p)->groupNext = (*q)->groupNext = nullptr;
}

// Sets the garment's byte2, the next entry's axesSwapped and an orientation for each row, and
// compares the offset with box sums taken beforehand. Rows expecting zero matter as much as the
// others: they pin down which combinations add nothing.
TEST_F(GroupTest, TheMemberOffsetAxisTableRowByRow) {
  MarkerFixture m;
  MPieceRec **present = m.entry(0, 50, 40, 4), **next = m.entry(1, 70, 90, 4);
  PatInstance **p = m.place(present, 100, 100, 0);
  const double *ob = (*(*p)->outline)->box, *nb = (*(*next)->outline)->box;
  PieceOutlineRec **half = orientSlot(present, kOrientHalfTurnSlot);
  ASSERT_NE(half, nullptr);
  const double *hb = (*half)->box;
  // Sums of opposite sides are subtracted without halving, so the result is twice the distance
  // between the box centres. Sides at 0 and 50 against 0 and 70 give 70 - 50 = 20.
  const double dx = (nb[0] + nb[2]) - (ob[0] + ob[2]), dy = (nb[1] + nb[3]) - (ob[1] + ob[3]);
  // The same sums against the half-turned outline. Just two rows expect them, {1, 0, 1} and {1, 1,
  // 1}; the other non-zero rows measure from the outline as placed.
  const double hdx = (nb[0] + nb[2]) - (hb[0] + hb[2]), hdy = (nb[1] + nb[3]) - (hb[1] + hb[3]);
  // Were the two differences equal, a row that put its offset on the wrong axis with the right
  // amount would be harder to tell from a correct one.
  ASSERT_NE(dx, dy);
  struct Row {
    uint8_t byte2, swapped;
    int32_t orientation;
    double x, y;
  } rows[] = {
      {0, 0, 1, 0, dy},   {0, 0, 3, 0, dy},   {0, 0, 11, 0, dy},  {0, 0, 12, 0, dy},
      {0, 0, 2, dx, 0},   {0, 0, 7, dx, 0},   {0, 0, 8, dx, 0},   {0, 1, 1, dx, 0},
      {0, 1, 3, dx, 0},   {0, 1, 11, dx, 0},  {0, 1, 12, dx, 0},  {0, 1, 2, 0, dy},
      {0, 1, 7, 0, dy},   {0, 1, 8, 0, dy},   {1, 0, 0, 0, dy},   {1, 0, 1, hdx, 0},
      {1, 0, 2, dx, 0},   {1, 0, 7, dx, 0},   {1, 0, 8, dx, 0},   {1, 1, 0, dx, 0},
      {1, 1, 1, 0, hdy},  {1, 1, 3, 0, dy},   {1, 1, 11, 0, dy},  {1, 1, 12, 0, dy},
      /* Everything else adds nothing. */
      {0, 0, 0, 0, 0},    {0, 0, 4, 0, 0},    {0, 1, 0, 0, 0},    {1, 0, 3, 0, 0},
      {1, 1, 2, 0, 0},    {1, 0, 5, 0, 0},    {0, 0, 9, 0, 0},    {1, 1, 10, 0, 0},
  };
  // The swapped flag often exchanges the axis, as {0, 0, 1} gives dy and {0, 1, 1} gives dx, but
  // not as a general rule: {1, 0, 2} gives dx while {1, 1, 2} gives nothing. Hence the table is
  // checked row by row.
  for (const Row &r : rows) {
    SCOPED_TRACE("byte2 " + std::to_string(r.byte2) + " swapped " + std::to_string(r.swapped) +
                 " orientation " + std::to_string(r.orientation));
    (*m.garment)->pieceByte2[0] = r.byte2;
    (*next)->axesSwapped = r.swapped;
    DPoint off;
    // The point is handed over uninitialised, so memberOffset() has to write both coordinates,
    // also in the rows that add nothing.
    memberOffset(&off, p, next, 0, r.orientation);
    EXPECT_DOUBLE_EQ(off.x, r.x);
    EXPECT_DOUBLE_EQ(off.y, r.y);
  }
}

// The hooks are plain function pointers without a context argument, so their calls are counted in
// globals. The sweep sets both back to zero before each run.
int gFillSaves = 0, gFillRestores = 0;
void saveForSweep(FillSettingsRec *s) {
  gFillSaves++;
  *s = FillSettingsRec{{1, 2, 3, 4}};
}
void restoreForSweep(const FillSettingsRec *) { gFillRestores++; }

TEST_F(GroupTest, EveryAllocationFailureOfTheFillPutsEverythingBackAndLeaksNothing) {
  gMrkDragHooks.saveFillSettings = saveForSweep;
  gMrkDragHooks.restoreFillSettings = restoreForSweep;
  // The marker, its pieces and its guide line are built anew inside the body, so what one failed
  // run laid or used up cannot reach the next.
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    MarkerFixture m;
    (*(*m.doc)->options)->fabricRect = {0, 0, 3000, 400};
    (*(*m.doc)->options)->markerLength = 200;
    MPieceRec **a = m.entry(0, 50, 40, 3), **b = m.entry(1, 30, 20, 3);
    PatInstance **p = m.place(a, 0, 0, 0), **q = m.place(b, 60, 0, 0);
    (*p)->groupNext = q;
    (*q)->groupNext = p;
    stateOf(m.doc)->selectedPieces = 2;
    GuideLineRec **line = newGuideLine(DPoint{0, 30}, 1);
    ASSERT_NE(line, nullptr);
    addGuideLineCounted(line, m.doc);
    gFillSaves = gFillRestores = 0;
    gMemFailed = 0;
    const int done = sweep.run([&] { return fillWithGroup(); });
    gMemFailed = 0;
    // A failed allocation does not show in the return value: the fill still reports 1, and
    // settings are saved and restored once each. What a failure costs is seen in the number of
    // pieces laid.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(gFillSaves, 1);
    EXPECT_EQ(gFillRestores, 1);
    EXPECT_EQ((*m.doc)->guides, line);
    EXPECT_EQ((*line)->next, nullptr);
    EXPECT_EQ((*p)->anchorLink, nullptr);
    /* Whatever was laid took its stock, and nothing else did. */
    int32_t laid[2] = {0, 0};
    MrkCursor c;
    for (PatInstance **x = getFirstVisPatInstance(kOrderLeft, m.doc, &c); x; x = getNextVisPatInstance(&c))
      laid[(*x)->entry == a ? 0 : 1]++;
    // The laid pieces include the two originals, so stock and marker must always add up to 3 per
    // entry. A run that laid one more of the first entry has 2 laid and 1 remaining.
    EXPECT_EQ((*a)->remaining, 3 - laid[0]);
    EXPECT_EQ((*b)->remaining, 3 - laid[1]);
    // When no allocation failed, the full result is demanded: stock 3 per entry allows the
    // original and two copies, which uses it up.
    if (!sweep.fired()) {
      EXPECT_EQ(laid[0], 3) << "the group laid twice more";
      EXPECT_EQ(laid[1], 3);
    }
    (*p)->groupNext = (*q)->groupNext = nullptr;
  });
}

// One piece is freely turned and one is not, so failures are also tried while a turned copy gets
// its outline. With a stock of 4 and two placed, a run that manages one copy must end with 3 laid,
// 1 remaining and 1 selected.
TEST_F(GroupTest, EveryAllocationFailureOfADuplicationKeepsTheStockInStepAndLeaksNothing) {
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    MarkerFixture m;
    (*(*m.doc)->options)->markerLength = 400;
    MPieceRec **a = m.entry(0, 50, 40, 4);
    PatInstance **p = m.place(a, 0, 0, 0);
    ASSERT_EQ(rotatePatInstance(p, cos(0.3), sin(0.3)), 1);
    PatInstance **q = m.place(a, 100, 0, 0);
    stateOf(m.doc)->selectedPieces = 2;
    gMemFailed = 0;
    const bool any = sweep.run([&] { return duplicateSelection(); });
    gMemFailed = 0;
    int32_t laid = 0;
    MrkCursor c;
    for (PatInstance **x = getFirstVisPatInstance(kOrderLeft, m.doc, &c); x; x = getNextVisPatInstance(&c)) laid++;
    EXPECT_EQ((*a)->remaining, 4 - laid);
    EXPECT_EQ(stateOf(m.doc)->selectedPieces, laid - 2) << "the copies, and only they, are selected";
    if (!sweep.fired()) {
      EXPECT_TRUE(any);
      EXPECT_EQ(laid, 4);
    }
    (void)q;
  });
}

/* ---- The fill on a marker filled from a garment's files ---- */

int gSaves = 0, gRestores = 0;
// Writes recognisable values that countRestore() looks for. A restore is counted only when the
// first and last of them come back, so a count of 1 also shows that the saved record itself was
// handed over.
void countSave(FillSettingsRec *s) {
  gSaves++;
  *s = FillSettingsRec{{7, 8, 9, 10}};
}
void countRestore(const FillSettingsRec *s) {
  if (s->value[0] == 7 && s->value[3] == 10) gRestores++;
}

class GroupFillTest : public GarmentMarkerTest {
 protected:
  void SetUp() override {
    GarmentMarkerTest::SetUp();
    dragHooks = gMrkDragHooks;
    gSaves = gRestores = 0;
    gMrkDragHooks.saveFillSettings = countSave;
    gMrkDragHooks.restoreFillSettings = countRestore;
  }
  void TearDown() override {
    gMrkDragHooks = dragHooks;
    GarmentMarkerTest::TearDown();
  }
  MrkDragHooks dragHooks{};
  MGarmentRec **g = nullptr;

  /* The piece of the entry (piece, size) with its box's top left corner at (left, top),
     selected and counted. */
  PatInstance **place(int32_t piece, int32_t size, double left, double top) {
    MPieceRec **e = (*g)->entries[piece][size];
    EXPECT_NE(e, nullptr);
    int32_t code = 0;
    // Stock is taken first because the call fills in the code that newPatInstance() needs.
    takePieceFromStock(e, &code);
    const double *b = (*(*e)->outline)->box;
    // The position is that of the outline's own origin, so the box's offset is taken off. With a
    // box starting at -5, a left side wanted at 160 needs position 165.
    PatInstance **p = newPatInstance(e, left - b[0], top - b[1], code, 1, doc);
    EXPECT_NE(p, nullptr);
    stateOf(doc)->selectedPieces++;
    return p;
  }
  /* The marker point of the piece's outline vertex with that vertex number. */
  static DPoint vertexAt(PatInstance **p, int16_t number) {
    // Searches through the closing point as well and takes the first match. The polygon is
    // relative to the piece, so its position is added. A missing number is recorded as a failure
    // without ending the test, and the origin is returned so that the caller can go on.
    const PiecePolyRec *poly = (*(*p)->outline)->main;
    for (int32_t k = 0; k <= poly->count; k++)
      if (polyVertexNumbers(poly)[k] == number)
        return DPoint{polyPoints(poly)[k].x + (*p)->position.x, polyPoints(poly)[k].y + (*p)->position.y};
    ADD_FAILURE() << "no vertex " << number;
    return DPoint{0, 0};
  }
};

TEST_F(GroupFillTest, EverySizeWithStockIsLaidAgainAtTheGradedDistanceAndEverythingIsPutBack) {
  g = readFixture(0, 0, 0, {1, 4, 2});  /* FRONT and BACK without partners */
  ASSERT_EQ(refreshMarkerPieces(), 1);
  (*(*doc)->options)->fabricRect = {0, 0, 4000, 400};
  (*(*doc)->options)->markerLength = 300;
  /* FRONT (its vertex 2 graded) and BACK of size S lie side by side, grouped; the guide line
     runs along the marker at y 95. */
  PatInstance **front = place(0, 1, 0, 0), **back = place(backIndex, 1, 160, 0);
  (*front)->groupNext = back;
  (*back)->groupNext = front;
  GuideLineRec **line = newGuideLine(DPoint{0, 95}, 1);
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE((*line)->flags & kGuideAlong);
  addGuideLineCounted(line, doc);
  // Measured before the fill and used as the yardstick for every copy; the fixed value 10 next to
  // it shows that the two vertices really differ in height.
  const double rise = vertexAt(front, 2).y - vertexAt(back, 2).y;
  ASSERT_DOUBLE_EQ(rise, 10);

  ASSERT_EQ(fillWithGroup(), 1);
  EXPECT_EQ(gSaves, 1);
  EXPECT_EQ(gRestores, 1);
  EXPECT_EQ((*doc)->guides, line) << "the document's guide lines are back";
  EXPECT_EQ((*line)->next, nullptr);
  EXPECT_EQ((*front)->anchorLink, nullptr);
  EXPECT_EQ((*back)->anchorLink, nullptr);

  /* XS once, S three times more, M twice: then FRONT has no stock left in any size. */
  for (int32_t s = 0; s < 3; s++) {
    // FRONT starts with 1, 4 and 2 pieces, and the placed S leaves 3, so 1 + 3 + 2 = 6 groups can
    // be laid, or 12 pieces. BACK ends with as many as FRONT began with, for example 8 - 1 - 3 = 4
    // in size S.
    EXPECT_EQ((*(*g)->entries[0][s])->remaining, 0) << "FRONT size " << s;
    const int32_t backLeft[3] = {1, 4, 2};
    EXPECT_EQ((*(*g)->entries[backIndex][s])->remaining, backLeft[s]) << "BACK size " << s;
  }
  EXPECT_EQ(visibleCount(doc), 2 + 12);
  // BACK still has pieces in each size, but a size counts only if the whole group can be laid from
  // it, so none is found.
  EXPECT_EQ(findSizeForGroup(front, g), -1);

  /* In each size the graded FRONT vertex keeps its height over BACK's bottom corner. */
  std::vector<PatInstance **> fronts, backs;
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p; p = getNextVisPatInstance(&c)) {
    if (p == front || p == back) continue;
    ((*(*p)->entry)->pieceIndex == 0 ? fronts : backs).push_back(p);
  }
  /* In the order they were laid: each FRONT with the BACK laid after it. */
  auto byId = [](PatInstance **a, PatInstance **b) { return (*a)->id < (*b)->id; };
  // Pairing by index relies on ids rising in the order of laying. The size comparison below would
  // expose most mismatched pairs before their distances are judged.
  std::sort(fronts.begin(), fronts.end(), byId);
  std::sort(backs.begin(), backs.end(), byId);
  ASSERT_EQ(fronts.size(), 6u);
  ASSERT_EQ(backs.size(), 6u);
  int xs = 0;
  for (size_t i = 0; i < fronts.size(); i++) {
    SCOPED_TRACE("copy " + std::to_string(i));
    EXPECT_EQ((*(*fronts[i])->entry)->sizeIndex, (*(*backs[i])->entry)->sizeIndex);
    EXPECT_NEAR(vertexAt(fronts[i], 2).y - vertexAt(backs[i], 2).y, rise, 1e-9);
    if ((*(*fronts[i])->entry)->sizeIndex == 0) xs++;
  }
  EXPECT_EQ(xs, 1);
  checkAllOverlaps();
  EXPECT_FALSE((*(*doc)->options)->flags & kMrkOptOverlap) << "the copies were bumped clear";
}

// The counterpart with the guide line across the marker: now the x distance between the two first
// vertices is what each copy has to keep. The y distance is not checked here.
TEST_F(GroupFillTest, AcrossTheMarkerTheMembersKeepTheirDistanceAlongIt) {
  g = readFixture(0, 0, 0, {1, 4, 2});
  ASSERT_EQ(refreshMarkerPieces(), 1);
  (*(*doc)->options)->fabricRect = {0, 0, 4000, 400};
  (*(*doc)->options)->markerLength = 300;
  /* BACK below FRONT, 30 units further along; the guide line crosses the marker at x 140. */
  PatInstance **front = place(0, 1, 0, 0), **back = place(backIndex, 1, 30, 100);
  (*front)->groupNext = back;
  (*back)->groupNext = front;
  GuideLineRec **line = newGuideLine(DPoint{140, 0}, 0);
  addGuideLineCounted(line, doc);
  const double along = vertexAt(back, 1).x - vertexAt(front, 1).x;
  ASSERT_EQ(fillWithGroup(), 1);
  EXPECT_EQ(gSaves, 1);
  EXPECT_EQ(gRestores, 1);
  EXPECT_EQ((*doc)->guides, line);
  std::vector<PatInstance **> fronts, backs;
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p; p = getNextVisPatInstance(&c))
    if (p != front && p != back) ((*(*p)->entry)->pieceIndex == 0 ? fronts : backs).push_back(p);
  auto byId = [](PatInstance **a, PatInstance **b) { return (*a)->id < (*b)->id; };
  std::sort(fronts.begin(), fronts.end(), byId);
  std::sort(backs.begin(), backs.end(), byId);
  ASSERT_EQ(fronts.size(), 6u);
  ASSERT_EQ(backs.size(), 6u);
  for (size_t i = 0; i < fronts.size(); i++)
    EXPECT_NEAR(vertexAt(backs[i], 1).x - vertexAt(fronts[i], 1).x, along, 1e-9) << "copy " << i;
  checkAllOverlaps();
  EXPECT_FALSE((*(*doc)->options)->flags & kMrkOptOverlap);
}

// The pieces are placed while the fabric is still open, so size M loses one FRONT and its stock
// stands at 1, 4, 1. The layout is changed afterwards, which leaves those numbers alone and
// changes only what the search requires.
TEST_F(GroupFillTest, OnTwoLayersAMemberWithoutAPartnerNeedsTwiceItsCount) {
  g = readFixture(0, 0, 0, {1, 4, 2});
  ASSERT_EQ(refreshMarkerPieces(), 1);
  PatInstance **front = place(0, 2, 0, 0), **back = place(backIndex, 2, 160, 0);
  (*front)->groupNext = back;
  (*back)->groupNext = front;
  // The two members come from different entries and the result is still 1, so this is not the
  // number of members in the group.
  EXPECT_EQ(countGroupEntries(front), 1);
  EXPECT_EQ(findSizeForGroup(front, g), 0) << "open fabric: one XS FRONT is enough";
  (*(*doc)->params)->fabricLayout = kFabricFolded;
  EXPECT_EQ(findSizeForGroup(front, g), 1) << "two layers: XS has one FRONT, two are needed";
  (*(*g)->entries[0][1])->remaining = 1;
  (*(*g)->entries[0][2])->remaining = 1;
  // With a single FRONT in each size, no size can supply the two that folded fabric needs.
  EXPECT_EQ(findSizeForGroup(front, g), -1);
}

}  // namespace
