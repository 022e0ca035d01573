// The track constraint: one table of typed-field sequences (commits and clears) from a drag
// origin, each with the kind and numbers of the constraint it leaves and where a mouse
// position goes under it; and the line snap modes.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "design/tools/constraints.h"
#include "design/tools/entryfields.h"
#include "geometry/constrline.h"
#include "patmodel/patdoc.h"
#include "patmodel/tests/docfixture.h"
#include "patmodel/tracking.h"
#include "services/ui/beeps.h"

namespace {

// Window pixels: zoom 1, five pixels to the centimetre, rulers' zero at the model origin.
const DPoint kOrigin = {100, 100};

struct Step {
  int field;     // the field committed, or cleared when clear is set
  double value;
  bool clear;
};

struct Case {
  const char *name;
  std::vector<Step> steps;
  int kind;
  std::vector<double> d;   // the kind's numbers (2 for a point, 3 for a line or circle, 4)
  Point mouse;             // (v, h)
  double x, y;             // where it goes
  std::vector<std::pair<int, int>> states;  // (field, state) afterwards
};

Step put(int f, double v) { return Step{f, v, false}; }
Step clr(int f) { return Step{f, 0, true}; }

class TrackTableTest : public DocTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    resetTrackConstraints();
    gCommittedField = kEntryModeNone;
    gKeysOutsideDrag = 0;
    gDragGrabOffset = makeDPt(0, 0);
  }
  DocStateRec *st() { return *(*gCurPatDoc)->state; }
  void commit(int f, double v) {
    gEntryValues[f] = v;
    gEntryStates[f] = kEntryStateCommitted;
    gCommittedField = f;
    DPoint o = kOrigin;
    ASSERT_EQ(buildTrackConstraint(&o), 1);
    EXPECT_EQ(gCommittedField, kEntryModeNone);
  }
  void clear(int f) {
    st()->entryMode = f;
    clearEntryField();
    st()->entryMode = kEntryModeNone;
  }
};

TEST_P(TrackTableTest, CombinesAndMaps) {
  const Case &c = GetParam();
  for (const Step &s : c.steps) {
    if (s.clear) clear(s.field);
    else commit(s.field, s.value);
  }
  ASSERT_EQ(gTrackConstraint.kind, c.kind);
  const double got[4] = {gTrackConstraint.d1, gTrackConstraint.d2, gTrackConstraint.d3,
                         gTrackConstraint.d4};
  for (size_t i = 0; i < c.d.size(); i++) EXPECT_NEAR(got[i], c.d[i], 1e-9) << "d" << i + 1;
  Point out;
  double x = 0, y = 0;
  int r = applyTrackConstraint(kOrigin, c.mouse, &out, &x, &y);
  EXPECT_EQ(r, c.kind == kTrackFree ? 0 : 1);
  EXPECT_NEAR(x, c.x, 1e-9);
  EXPECT_NEAR(y, c.y, 1e-9);
  EXPECT_EQ(out.h, (short)lround(c.x));
  EXPECT_EQ(out.v, (short)lround(c.y));
  for (auto [f, state] : c.states) EXPECT_EQ(gEntryStates[f], state) << "field " << f;
}

const double kR2 = 50.0 / sqrt(2.0);

INSTANTIATE_TEST_SUITE_P(
    Sequences, TrackTableTest,
    ::testing::Values(
        // X 30 cm is the vertical line x = 150; its DX (10 from the origin) is shown committed.
        Case{"X", {put(kEntryX, 30)}, kTrackLine, {1, 0, -150}, {7, 3}, 150, 7,
             {{kEntryX, 2}, {kEntryDX, 2}}},
        // Then Y 10: the point where the lines meet; the mouse no longer moves it.
        Case{"XthenY", {put(kEntryX, 30), put(kEntryY, 10)}, kTrackPoint, {150, 50}, {300, 300},
             150, 50, {{kEntryY, 2}, {kEntryDY, 2}}},
        // A length of 10 cm is a circle of 50 px about the origin; x = 250 misses it: the line
        // stays, the length goes.
        Case{"LengthThenXMisses", {put(kEntryLength, 10), put(kEntryX, 50)}, kTrackLine,
             {1, 0, -250}, {0, 0}, 250, 0, {{kEntryLength, 0}, {kEntryX, 2}}},
        // x = 150 touches it at one point.
        Case{"LengthThenXTouches", {put(kEntryLength, 10), put(kEntryX, 30)}, kTrackPoint,
             {150, 100}, {0, 0}, 150, 100, {{kEntryLength, 2}}},
        // x = 100 crosses it twice; a mouse as far from both goes to the second.
        Case{"LengthThenXTwiceTie", {put(kEntryLength, 10), put(kEntryX, 20)}, kTrackTwoPoints,
             {100, 150, 100, 50}, {100, 0}, 100, 50, {}},
        Case{"LengthThenXTwiceNearer", {put(kEntryLength, 10), put(kEntryX, 20)},
             kTrackTwoPoints, {100, 150, 100, 50}, {140, 97}, 100, 150, {}},
        // Angle 90 points up the screen; then length 10: 50 px above the origin.
        Case{"AngleThenLength", {put(kEntryAngle, 90), put(kEntryLength, 10)}, kTrackPoint,
             {100, 50}, {0, 0}, 100, 50, {}},
        Case{"AngleAlone", {put(kEntryAngle, 0)}, kTrackAngleLine, {0, 1, -100}, {30, 170}, 170,
             100, {}},
        // The second angle replaces the first.
        Case{"AngleThenAngle", {put(kEntryAngle, 0), put(kEntryAngle, 90)}, kTrackAngleLine,
             {1, 0, -100}, {30, 170}, 100, 30, {}},
        // DX 10 is x = 150 (X becomes 30, committed); angle 45 up-right meets it at (150, 50).
        Case{"DXThenAngle", {put(kEntryDX, 10), put(kEntryAngle, 45)}, kTrackPoint, {150, 50},
             {0, 0}, 150, 50, {{kEntryX, 2}, {kEntryDX, 2}}},
        // The length alone with the mouse on the origin: 45 degrees up and to the left.
        Case{"LengthMouseOnCentre", {put(kEntryLength, 10)}, kTrackCircle, {100, 100, 50},
             {100, 100}, 100.0002 - kR2, 100.0002 - kR2, {}},
        // A circle and then another length: the radius changes, the centre stays.
        Case{"LengthThenLength", {put(kEntryLength, 10), put(kEntryLength, 4)}, kTrackCircle,
             {100, 100, 20}, {100, 200}, 120, 100, {}},
        // Y, then DX (point), then DX cleared: X goes back to 0 and the constraint is rebuilt
        // from Y alone.
        Case{"ClearDXRebuilds", {put(kEntryY, 10), put(kEntryDX, 10), clr(kEntryDX)}, kTrackLine,
             {0, 1, -50}, {20, 80}, 80, 50,
             {{kEntryX, 0}, {kEntryDX, 0}, {kEntryY, 2}, {kEntryDY, 2}}},
        // X and a length crossing twice, then the length cleared: the line of X is back, and X
        // keeps its partner committed.
        Case{"ClearLengthKeepsX", {put(kEntryX, 20), put(kEntryLength, 10), clr(kEntryLength)},
             kTrackLine, {1, 0, -100}, {20, 80}, 100, 20, {{kEntryX, 2}, {kEntryDX, 2}}},
        // X, length (two points), then an angle: the angle wins, the rest is dropped.
        Case{"TwoPointsThenAngle", {put(kEntryX, 20), put(kEntryLength, 10), put(kEntryAngle, 0)},
             kTrackAngleLine, {0, 1, -100}, {20, 80}, 80, 100, {{kEntryX, 0}, {kEntryLength, 0}}},
        // Everything cleared: no constraint, the mouse as it is.
        Case{"ClearOnlyField", {put(kEntryLength, 10), clr(kEntryLength)}, kTrackFree, {},
             {20, 80}, 80, 20, {{kEntryLength, 0}}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

class TrackTest : public TrackTableTest {};

TEST_F(TrackTest, NothingPendingChangesNothing) {
  commit(kEntryX, 30);
  TrackConstraintRec before = gTrackConstraint;
  DPoint o = kOrigin;
  EXPECT_EQ(buildTrackConstraint(&o), 0);
  EXPECT_EQ(gTrackConstraint.kind, before.kind);
  EXPECT_EQ(gTrackConstraint.d3, before.d3);
}

TEST_F(TrackTest, AbsoluteFieldsCountFromTheRulersZeroLessTheGrabOffset) {
  st()->readoutOrigin = makeDPt(4, 0);
  gDragGrabOffset = makeDPt(1, 0);
  commit(kEntryX, 10);  // 10 + (4 - 1) cm = 65 px
  EXPECT_NEAR(gTrackConstraint.d3, -65, 1e-9);
  EXPECT_NEAR(gEntryValues[kEntryDX], 13 - 100 / 5.0, 1e-9);
  gDragGrabOffset = makeDPt(0, 0);
}

TEST_F(TrackTest, KeyHandlerCommitsXWithoutDragOrigin) {
  gKeysOutsideDrag = 1;
  gEntryValues[kEntryX] = 30;
  gEntryStates[kEntryX] = kEntryStateCommitted;
  gCommittedField = kEntryX;
  gTrackOrigin = makeDPt(7, 8);
  EXPECT_EQ(buildTrackConstraint(nullptr), 1);
  EXPECT_EQ(gTrackConstraint.kind, kTrackLine);
  EXPECT_EQ(gEntryStates[kEntryDX], kEntryStateEmpty);  // no origin, no offset
  EXPECT_EQ(gTrackOrigin.x, 7);
  gKeysOutsideDrag = 0;
}

TEST_F(TrackTest, SnapModeZeroThroughTheAnchor) {
  st()->snapMode = 0;
  constrainToSnapEdge(makeDPt(10, 20));
  double a = 9, b = 9, c = 9;
  ASSERT_EQ(getSnapLineConstraint(&a, &b, &c), 1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, -20);
  Point out;
  double x, y;
  applyTrackConstraint(makeDPt(10, 20), Point{55, 33}, &out, &x, &y);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(x, 33);
}

TEST_F(TrackTest, ReferenceLineModesNeedTheLine) {
  st()->snapMode = 3;
  constrainToSnapEdge(makeDPt(10, 20));
  EXPECT_EQ(gLastBeepMessage, 16);
  EXPECT_EQ(st()->snapMode, 64);
  EXPECT_EQ(gTrackConstraint.kind, kTrackFree);
  // With a reference line along (a, b) = (0.6, 0.8): mode 3 runs along (b, -a).
  ConstrLineRec *ref = newConstrLine(0.6, 0.8, -3);
  (*(*gCurPatDoc)->objLists)->constrLines = ref;
  st()->refLine = ref;
  st()->snapMode = 3;
  constrainToSnapEdge(makeDPt(10, 20));
  EXPECT_EQ(gTrackConstraint.kind, kTrackLine);
  EXPECT_NEAR(gTrackConstraint.d1, 0.8, 1e-12);
  EXPECT_NEAR(gTrackConstraint.d2, -0.6, 1e-12);
  EXPECT_NEAR(gTrackConstraint.d3, -0.8 * 10 + 0.6 * 20, 1e-12);
  // A reference line that has left the document is no reference.
  (*(*gCurPatDoc)->objLists)->constrLines = nullptr;
  disposeNodeChain(ref);
  st()->snapMode = 2;
  clearTrackConstraint();
  constrainToSnapEdge(makeDPt(10, 20));
  EXPECT_EQ(gTrackConstraint.kind, kTrackFree);
  EXPECT_EQ(st()->refLine, nullptr);
}

TEST_F(TrackTest, LineThatMissesDropsOtherFieldsAndSnapping) {
  st()->snapMode = 7;
  commit(kEntryLength, 10);
  commit(kEntryY, 60);  // y = 300: misses the circle
  EXPECT_EQ(gTrackConstraint.kind, kTrackLine);
  EXPECT_EQ(gEntryStates[kEntryLength], kEntryStateEmpty);
  EXPECT_EQ(st()->snapMode, 7);  // the circle case (old kind 4) keeps the snap mode
  commit(kEntryLength, 10);      // line then circle that misses: keepOnly, snapping off
  EXPECT_EQ(gTrackConstraint.kind, kTrackCircle);
  EXPECT_EQ(st()->snapMode, 64);
  EXPECT_EQ(gEntryStates[kEntryY], kEntryStateEmpty);
  EXPECT_EQ(gEntryStates[kEntryDY], kEntryStateEmpty);
}

}  // namespace
