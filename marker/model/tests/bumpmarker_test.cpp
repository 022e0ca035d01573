// bumpmarker_test.cpp: the arrow keys on a marker filled from a garment read back from its
// files: each key moves the selected piece to its neighbour or the fabric's edge, records one
// undo move and clears the overlap and broken-match bits.
#include <gtest/gtest.h>

#include <vector>

#include "garmentfixture.h"
#include "bumpfixture.h"
#include "marker/model/bump.h"
#include "marker/model/markerhooks.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"

namespace {

class BumpFilledMarker : public GarmentMarkerTest {
 protected:
  void SetUp() override {
    GarmentMarkerTest::SetUp();
    // Saved after the base set-up and put back before the base tear-down, because the test
    // replaces a hook in this global record.
    hooks_ = gMrkShellHooks;
  }
  void TearDown() override {
    gMrkShellHooks = hooks_;
    GarmentMarkerTest::TearDown();
  }
  MrkShellHooks hooks_{};
};

TEST_F(BumpFilledMarker, EachArrowMovesTheSelectionAndRecordsOneUndoMove) {
  readFixture(1, 0, 0, {1, 4, 2});
  ASSERT_EQ(refreshMarkerPieces(), 1);
  std::vector<PatInstance **> placed;
  const double x = placeRow(&placed);
  for (PatInstance **p : placed) (*p)->flags &= (uint8_t)~kInstSelected;
  ASSERT_GE(placed.size(), 5u);
  MrkOptionRec *opt = *(*doc)->options;
  opt->fabricRect = {0, 0, 3000, 400};
  opt->markerLength = x;
  PatInstance **s = placed[3];
  (*s)->flags |= kInstSelected;

  // The hook is a plain function pointer, so its lambda cannot capture locals; the counter and the
  // original hook are static instead.
  static int undos;
  static void (*keep)(double, double);
  undos = 0;
  keep = gMrkShellHooks.recordMoveUndo;
  // Counts the call and passes it on, so that the undo record checked below is still written.
  gMrkShellHooks.recordMoveUndo = [](double dx, double dy) {
    undos++;
    keep(dx, dy);
  };
  /* Left and right to the neighbours: touching, and overlapping a little further on. */
  struct Case {
    // The cases run in sequence on the same piece, each starting where the last one stopped: the
    // right arrow sets out from contact with the left neighbour, and up crosses from the lower
    // edge to the upper.
    int key;
    PatInstance **neighbour;
    int dir;
  } cases[] = {{kKeyArrowLeft, placed[2], 1}, {kKeyArrowRight, placed[4], 2},
               {kKeyArrowDown, nullptr, 8}, {kKeyArrowUp, nullptr, 4}};
  const PieceOutlineRec *o = *(*s)->outline;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    // Both bits are set again before every key, otherwise the later cases would find them already
    // clear and prove nothing.
    opt->flags |= 0x1 | 0x40000;
    const DPoint before = (*s)->position;
    undos = 0;
    ASSERT_TRUE(doBumpKey(c.key, false));
    const DPoint now = (*s)->position, move = {now.x - before.x, now.y - before.y};
    if (c.neighbour) {
      EXPECT_EQ(move.y, 0);
      EXPECT_GT(std::fabs(move.x), 9.9) << "at least the gap of the boxes";
      EXPECT_LT(std::fabs(move.x), 25);
      const PiecePolyRec *a = o->main, *b = (*(*c.neighbour)->outline)->main;
      EXPECT_LE(overlapArea(a, now, b, (*c.neighbour)->position), 0.1);
      // Another 0.05 in the same direction must overlap, which shows that the piece stopped at
      // contact and not short of it.
      const DPoint further = {now.x + (c.dir == 1 ? -0.05 : 0.05), now.y};
      EXPECT_GT(overlapArea(a, further, b, (*c.neighbour)->position), 0);
    } else {
      EXPECT_EQ(move.x, 0);
      // The box is relative to the position and y grows downwards: going down, the box's bottom
      // rests on 400, going up, its top rests on 0.
      EXPECT_NEAR(c.dir == 8 ? now.y + o->box[3] : now.y + o->box[1], c.dir == 8 ? 400 : 0, 1e-9);
    }
    EXPECT_EQ(undos, 1);
    MrkStateRec **st = (*(*doc)->patDoc)->state;
    EXPECT_EQ((*st)->undo.kind, 2);
    EXPECT_DOUBLE_EQ((*st)->undo.displacement.x, move.x);
    EXPECT_DOUBLE_EQ((*st)->undo.displacement.y, move.y);
    EXPECT_EQ(opt->flags & (0x1 | 0x40000), 0u);
  }
  for (PatInstance **p : placed) {
    if (p != s) {
      EXPECT_EQ((*p)->flags & kInstMoved, 0) << "only the selection moved";
    }
  }
}

}  // namespace
