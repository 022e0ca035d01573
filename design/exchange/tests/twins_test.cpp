// The hidden twins of an imported piece follow it: only hidden patterns of the same piece name
// take the move, on their pending translation.
#include <gtest/gtest.h>

#include "dxftranslatetest.h"
#include "design/exchange/twins.h"

namespace {

class TwinsTest : public DxfTranslateTest {
 protected:
  /* A triangle at the head of the document, with the piece name ("" for none), hidden or not. */
  PatRec **addPiece(const char *piece, bool hidden) {
    DPoint pts[3] = {{0, 0}, {10, 0}, {0, 10}};
    Handle h = NewHandle(sizeof pts);
    memcpy(*h, pts, sizeof pts);
    EXPECT_EQ(makePatFromPoints(gCurPatDoc, 3, h, 0), 1);
    DisposeHandle(h);
    PatRec **p = (*gCurPatDoc)->firstPat;
    if (piece[0]) {
      EXPECT_EQ(setPatInfoAttr(p, kDxfAttrPieceName, piece), 1);
    }
    if (hidden) (*p)->attrs |= kAttrLocked;
    return p;
  }
};

TEST_F(TwinsTest, OnlyHiddenPatternsOfThePieceFollow) {
  PatRec **front = addPiece("FRONT", false);
  PatRec **twinS = addPiece("FRONT", true);
  PatRec **twinL = addPiece("FRONT", true);
  PatRec **otherFront = addPiece("FRONT", false);
  PatRec **backTwin = addPiece("BACK", true);
  PatRec **unnamed = addPiece("", true);
  /* Walking the document, and through the index of a whole layout's moves. */
  for (bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "indexed" : "walked");
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) setPatOffset(p, 0, 0);
    setPatOffset(twinL, 3, -2);
    if (indexed) beginTwinMoves();
    moveHiddenTwinPats(front, 2, 3);
    moveHiddenTwinPats(front, 3, 4);
    endTwinMoves();
    struct {
      const char *what;
      PatRec **pat;
      double x, y;
    } want[] = {{"the moved pattern itself", front, 0, 0},   {"a twin", twinS, 5, 7},
                {"a twin already offset", twinL, 8, 5},      {"a visible namesake", otherFront, 0, 0},
                {"a twin of another piece", backTwin, 0, 0}, {"a hidden pattern without piece", unnamed, 0, 0}};
    for (const auto &w : want) {
      SCOPED_TRACE(w.what);
      EXPECT_DOUBLE_EQ((*w.pat)->pendingOffset.x, w.x);
      EXPECT_DOUBLE_EQ((*w.pat)->pendingOffset.y, w.y);
    }
  }
}

TEST_F(TwinsTest, APatternWithoutPieceNameMovesNothing) {
  PatRec **twin = addPiece("", true);
  PatRec **plain = addPiece("", false);
  moveHiddenTwinPats(plain, 5, 7);
  moveHiddenTwinPats(nullptr, 5, 7);
  EXPECT_EQ((*twin)->pendingOffset.x, 0);
  EXPECT_EQ((*twin)->pendingOffset.y, 0);
}

}  // namespace
