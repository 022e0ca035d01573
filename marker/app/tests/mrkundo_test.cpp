// The marker's one undo record: every kind undone, redone and undone again with the editing
// operations replaced by small stand-ins, the move vector the drag asks for, what happens to
// deleted and restored pieces at the next command, releases that may run twice, and a recorder
// without memory.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "editfixture.h"

namespace {

/* What the stand-in operations change besides the pieces. */
struct World {
  // Sum of the turns in radians; a quarter turn adds half of pi and its undo must bring the sum
  // back to zero.
  double angle = 0;
  int mirrored = 0, paired = 0, grouped = 0, cutToolCalls = 0;
} gWorld;

// Visits the selected pieces that are not hidden. The next node is read after fn returns, so fn
// must leave the links of this list alone.
template <class Fn>
void eachSelected(Fn fn) {
  for (MrkListNode **n = (*gCurMarker)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (((*p)->flags & (kInstSelected | kInstHidden)) == kInstSelected) fn(p);
  }
}

// Hides the pieces and leaves them in the lists, because the undo record may still bring them
// back. The selection is cleared at the end, so an undo has to select the deleted pieces again
// from the marked copy.
void stubDelete(void) {
  eachSelected([](PatInstance **p) { (*p)->flags |= kInstHidden; });
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next)
    if ((*g)->flags & kGuideSelected) (*g)->flags |= kGuideHidden;
  clearAllSelection(1);
}
// Does its own walk because eachSelected skips hidden pieces, and those are just the ones a
// restore has to reach.
void stubRemoveOrRestore(int restore) {
  for (MrkListNode **n = (*gCurMarker)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (!((*p)->flags & kInstSelected)) continue;
    if (restore) (*p)->flags &= (uint8_t)~kInstHidden;
    else (*p)->flags |= kInstHidden;
  }
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next)
    if ((*g)->flags & kGuideSelected) (*g)->flags &= (uint8_t)~kGuideHidden;
}
// Leaves the pieces alone and only adds up the angle, so a wrong sign on undo shows as a sum that
// does not return to its old value.
int stubRotate(double c, double s) {
  gWorld.angle += atan2(s, c);
  return 1;
}
int stubFlip(int axis) {
  // Exclusive-or makes the flip its own inverse, so undo and redo can pass the same axis. Axis 1
  // toggles the bit with value 2.
  eachSelected([axis](PatInstance **p) { (*p)->flipParity ^= (uint8_t)(1 << axis); });
  return 1;
}
int stubMirror(MrkDoc **, int, int) {
  gWorld.mirrored ^= 1;
  return 1;
}
int stubFold(int32_t) {
  eachSelected([](PatInstance **p) { (*p)->orientation = (*p)->orientation == 5 ? 0 : 5; });
  return 1;
}
// Directions 8 and 4 are opposites, one unit up and one down in y, and others move nothing.
// Undoing a move in direction 8 must therefore ask for 4.
int stubFoldMove(int32_t dir) {
  const double dy = dir == 8 ? 1 : dir == 4 ? -1 : 0;
  eachSelected([dy](PatInstance **p) { movePatInstance(p, 0, dy); });
  return 1;
}
// Group and ungroup, like pair and unpair below, set a fixed value instead of toggling, so calling
// the wrong one of the two on undo shows in the snapshot.
void stubGroup(void) { gWorld.grouped = 1; }
void stubUngroup(void) { gWorld.grouped = 0; }
void stubPair(PatInstance **, PatInstance **) { gWorld.paired = 1; }
void stubUnpair(PatInstance **, PatInstance **) { gWorld.paired = 0; }
// Works on the first selected piece, so the undo has to bring back the selection before it calls
// this.
PieceOutlineRec **stubRestoreOutline(PieceOutlineRec **outline, int32_t code) {
  PatInstance **p = getFirstSelPatInstance();
  (*p)->outline = outline;
  (*p)->orientation = code;
  return nullptr;
}
PieceOutlineRec **gPlainOutline = nullptr;
// Gives the caller the outline and orientation the piece had, which is what a later restore needs.
// Null means there was nothing to reset: no piece selected, or orientation already 0.
PieceOutlineRec **stubReset(int32_t *code, uint8_t *partner) {
  PatInstance **p = getFirstSelPatInstance();
  if (!p || (*p)->orientation == 0) return nullptr;
  PieceOutlineRec **previous = (*p)->outline;
  *code = (*p)->orientation;
  *partner = 0;
  (*p)->outline = gPlainOutline;
  (*p)->orientation = 0;
  return previous;
}
void stubNoCheck(void) {}
void stubCutTool(void) { gWorld.cutToolCalls++; }

using Shot = std::vector<std::tuple<int32_t, double, double, int32_t, int, int, void *>>;

/* The visible state: pieces, guide lines, the cut order and the stand-ins' world. */
std::string snapshot(const BareMarker &m) {
  Shot s;
  for (MrkListNode **n = (*m.doc)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    // A hidden piece counts as gone, so a delete changes the text although the piece is still in
    // the list.
    if ((*p)->flags & kInstHidden) continue;
    s.emplace_back((*p)->id, (*p)->position.x, (*p)->position.y, (*p)->orientation,
                   (*p)->flipParity, (*p)->flags & kInstSelected, (void *)(*p)->outline);
  }
  // Sorted by id first, so the piece part of the text does not depend on the order of the list.
  // The cut order further down keeps its order on purpose.
  std::sort(s.begin(), s.end());
  std::string out;
  for (auto &t : s)
    out += std::to_string(std::get<0>(t)) + "@" + std::to_string(std::get<1>(t)) + "," +
           std::to_string(std::get<2>(t)) + " o" + std::to_string(std::get<3>(t)) + " f" +
           std::to_string(std::get<4>(t)) + " s" + std::to_string(std::get<5>(t)) + " " +
           std::to_string((long)(intptr_t)std::get<6>(t) % 1000) + "; ";
  for (GuideLineRec **g = (*m.doc)->guides; g; g = (*g)->next)
    if (!((*g)->flags & kGuideHidden))
      out += "line " + std::to_string((*g)->position) + " s" +
             std::to_string((*g)->flags & kGuideSelected) + "; ";
  /* No cut order of its own is list 1's order. */
  for (PatInstance **p : m.list((*m.doc)->listPlaced ? kOrderPlaced : kOrderLeft))
    if (!((*p)->flags & kInstHidden)) out += "cut " + std::to_string((*p)->id) + " ";
  out += " a" + std::to_string(gWorld.angle) + " m" + std::to_string(gWorld.mirrored) + " p" +
         std::to_string(gWorld.paired) + " g" + std::to_string(gWorld.grouped);
  return out;
}

class MrkUndo : public ::testing::Test {
 public:
  void SetUp() override {
    gWorld = World{};
    gMrkUndoOps = MrkUndoOps{stubDelete,  stubRemoveOrRestore, moveSelected, movePatInstance,
                             stubPair,    stubUnpair,          stubGroup,    stubUngroup,
                             stubRotate,  stubFlip,            stubMirror,   stubFold,
                             stubFoldMove, stubRestoreOutline, stubReset,    stubNoCheck,
                             stubCutTool, [](MrkDoc **) {}};
    a = m.add(0, 0);
    b = m.add(30, 5);
    c = m.add(60, 10);
    gPlainOutline = m.outlines[0];
  }
  void TearDown() override { gPlainOutline = nullptr; }
  // The kind is set from the counters once all pieces are in, because selectPatInstance is called
  // here piece by piece.
  void select(std::initializer_list<PatInstance **> pieces) {
    clearAllSelection(1);
    for (PatInstance **p : pieces) selectPatInstance(p);
    setSelectionKind(m.state()->selectedPieces, m.state()->selectedGuides);
  }
  MrkUndoRec &rec() { return m.state()->undo; }
  // Declared before the marker so that it is built first and destroyed last: the marker is still
  // taken down with the services in place.
  EditServices services;
  BareMarker m;
  PatInstance **a, **b, **c;
};

TEST_F(MrkUndo, EveryKindUndoesRedoesAndUndoesAgain) {
  /* prepare selects what the command works on (the marked copy is taken after it); act does
     the command and records it. */
  struct Case {
    const char *name;
    int kind;
    std::function<void(MrkUndo &)> prepare, act;
  };
  auto none = [](MrkUndo &) { clearAllSelection(1); };
  // The cases run in this order on one marker, so each record also replaces the one the case
  // before left behind. The kind is 2 for a move, 7 for a guide line, 8 for the cut order and 1
  // for the others.
  const Case aCase[] = {
      {"place", 1, none,
       [](MrkUndo &t) {
         PatInstance **p = t.m.add(90, 0);
         t.select({p});
         // The loop marked the selection before this piece existed, so the command marks it again;
         // otherwise the record would have no piece to remove.
         markSelection();
         recordPlaceUndo();
       }},
      {"delete", 1, [](MrkUndo &t) { t.select({t.m.add(120, 0)}); },
       [](MrkUndo &) {
         // Works on a piece of its own because the next recording disposes what was deleted; a, b
         // and c are still needed by later cases.
         stubDelete();
         recordDeleteUndo();
       }},
      {"move", 2, [](MrkUndo &t) { t.select({t.a, t.c}); },
       [](MrkUndo &) {
         moveSelected(3, 4);
         recordMoveUndo(3, 4);
       }},
      {"cut order", 8, none,
       [](MrkUndo &t) {
         // The copy is taken before the reset replaces the order. It then belongs to the undo
         // record, which frees it on release.
         MrkListNode **previous = copyMrkList((*t.m.doc)->listPlaced);
         resetCutOrder(t.m.doc, 1);
         moveCutOrderAfter(findCutOrderNode(t.c, t.m.doc), findCutOrderNode(t.a, t.m.doc));
         recordCutOrderUndo(previous);
       }},
      {"group", 1, [](MrkUndo &t) { t.select({t.a, t.b}); },
       [](MrkUndo &) {
         stubGroup();
         recordGroupUndo();
       }},
      {"pair", 1, [](MrkUndo &t) { t.select({t.b}); },
       [](MrkUndo &t) {
         // Pairing also shifts the piece, so the record takes the vector (-2, 1) along with both
         // pieces, and an undo has to take back the move as well as the pair.
         movePatInstance(t.b, -2, 1);
         stubPair(t.b, t.a);
         recordPairUndo(-2, 1, t.a, t.b);
       }},
      {"guide line", 7, none,
       [](MrkUndo &t) {
         GuideLineRec **g = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
         (*g)->position = 44;
         (*g)->flags = kGuideSelected;
         addGuideLine(g, t.m.doc);
         // The new line is counted by hand before the selection is marked, so that the summary
         // agrees with the flag set on it.
         setSelectionKind(0, ++t.m.state()->selectedGuides);
         markSelection();
         recordGuideLineUndo();
       }},
      {"rotate", 1, [](MrkUndo &t) { t.select({t.a}); },
       [](MrkUndo &) {
         stubRotate(0, 1);
         recordRotateUndo(0, 1);
       }},
      {"flip", 1, [](MrkUndo &t) { t.select({t.a, t.b}); },
       [](MrkUndo &) {
         stubFlip(1);
         recordFlipUndo(1);
       }},
      {"mirror", 1, none,
       [](MrkUndo &t) {
         stubMirror(t.m.doc, 0, 0);
         recordMirrorUndo(0);
       }},
      {"fold", 1, [](MrkUndo &t) { t.select({t.c}); },
       [](MrkUndo &) {
         stubFold(0);
         recordFoldUndo(0);
       }},
      {"fold-edge move", 1, [](MrkUndo &t) { t.select({t.c}); },
       [](MrkUndo &) {
         stubFoldMove(8);
         recordFoldMoveUndo(8);
       }},
      {"reset orientation", 1,
       [](MrkUndo &t) {
         t.select({t.b});
         (*t.b)->outline = t.m.outlines[1];
         (*t.b)->orientation = 2;
       },
       [](MrkUndo &) {
         int32_t code;
         uint8_t partner;
         // The old outline travels from the piece to the record, together with the code and
         // partner needed to put it back.
         PieceOutlineRec **previous = stubReset(&code, &partner);
         recordResetUndo(previous, code, partner);
       }},
  };
  for (const Case &k : aCase) {
    SCOPED_TRACE(k.name);
    k.prepare(*this);
    markSelection();
    const std::string before = snapshot(m);
    k.act(*this);
    const std::string after = snapshot(m);
    // If the command changed nothing, an undo that did nothing would pass all the checks below.
    ASSERT_NE(before, after);
    EXPECT_EQ(undoKindOf(m.doc), k.kind);
    // The same call undoes and redoes: the first must give the state before, the second the state
    // after, the third the state before again. This catches a record that turns around only once.
    for (const std::string *want : {&before, &after, &before}) {
      ASSERT_EQ(performMarkerUndo(), 1);
      EXPECT_EQ(gUndoRunning, 0);
      // Undone moves may leave the lists out of order, and the cut part of the snapshot reads a
      // list as it stands.
      resortInstanceLists(m.doc);
      EXPECT_EQ(snapshot(m), *want);
    }
    /* Back to the state after the command for the next case. */
    ASSERT_EQ(performMarkerUndo(), 1);
    EXPECT_EQ(snapshot(m), after);
  }
  clearMarkerUndo();
  EXPECT_EQ(performMarkerUndo(), 0);
}

TEST_F(MrkUndo, UndoingAQuarterTurnTurnsBackByTheNegatedSine) {
  // Static so that the lambda, which captures nothing, can write to them.
  static double lastCos, lastSin;
  gMrkUndoOps.rotateSelection = [](double c, double s) {
    lastCos = c;
    lastSin = s;
    return 1;
  };
  select({a});
  markSelection();
  recordRotateUndo(0, 1);
  // The inverse of a rotation keeps the cosine and negates the sine: (0, 1) is undone by (0, -1),
  // and the redo passes (0, 1) again.
  performMarkerUndo();
  EXPECT_EQ(lastCos, 0);
  EXPECT_EQ(lastSin, -1);
  performMarkerUndo();
  EXPECT_EQ(lastSin, 1);
}

// The vector follows the direction the record was last run in: (5, -2) after the command, (-5, 2)
// after its undo. A record of another kind, here a flip, gives zero and not the stale move.
TEST_F(MrkUndo, TheLastMoveVectorIsTheMovesThenItsInverseThenZero) {
  double dx, dy;
  select({a});
  markSelection();
  recordMoveUndo(5, -2);
  getLastMoveVector(&dx, &dy);
  EXPECT_EQ(dx, 5);
  EXPECT_EQ(dy, -2);
  performMarkerUndo();
  getLastMoveVector(&dx, &dy);
  EXPECT_EQ(dx, -5);
  EXPECT_EQ(dy, 2);
  recordFlipUndo(0);
  getLastMoveVector(&dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  /* The model reaches the same through its hook. */
  recordMoveUndo(1, 1);
  gMrkEditHooks.lastUndoMove(&dx, &dy);
  EXPECT_EQ(dx, 1);
}

TEST_F(MrkUndo, RestoredPiecesSurviveTheNextCommandDeletedOnesAreDisposed) {
  select({b});
  markSelection();
  stubDelete();
  recordDeleteUndo();
  performMarkerUndo();  /* b is back */
  select({a});
  markSelection();
  // Recording a new command releases the old record. The delete had been undone, so the release
  // must leave b alone, and all three pieces stay.
  recordMoveUndo(1, 0);
  EXPECT_EQ(m.list(kOrderLeft).size(), 3u);
  EXPECT_FALSE((*b)->flags & kInstHidden);

  select({c});
  markSelection();
  stubDelete();
  recordDeleteUndo();
  EXPECT_EQ(m.list(kOrderLeft).size(), 3u);  /* kept hidden while the record may bring it back */
  select({a});
  markSelection();
  recordMoveUndo(1, 0);  /* c is disposed here: ASan would see a second disposal */
  EXPECT_EQ(m.list(kOrderLeft).size(), 2u);
  // Disposal has to take the piece out of the second list and out of the count too; a node left
  // behind would point to a piece that is gone.
  EXPECT_EQ(m.list(kOrderBottom).size(), 2u);
  EXPECT_EQ((*m.doc)->instanceCount, 2);
}

TEST_F(MrkUndo, SplitUndoSelectsTheWholeRedoBothHalves) {
  /* Pieces that count in no stock and no used area, as the split's stand-ins. */
  PatInstance **whole = m.add(100, 0), **h1 = m.add(100, 0, 5, 10), **h2 = m.add(105, 0, 5, 10);
  // Each piece links to itself, a ring of one. The whole piece is then hidden, which is how the
  // marker looks right after a split.
  for (PatInstance **p : {whole, h1, h2}) {
    (*p)->flags |= kInstSetAside;
    (*p)->link = p;
  }
  (*whole)->flags |= kInstHidden;
  clearMarkerUndo();
  recordSplitUndo(whole, h1, h2);
  // Undo shows and selects the whole and hides both halves; the second call turns that around,
  // with two pieces selected.
  performMarkerUndo();
  EXPECT_FALSE((*whole)->flags & (kInstHidden));
  EXPECT_TRUE((*whole)->flags & kInstSelected);
  EXPECT_TRUE(((*h1)->flags & kInstHidden) && ((*h2)->flags & kInstHidden));
  EXPECT_TRUE(isMrkSelKind(kMrkKindPiece));
  performMarkerUndo();
  EXPECT_TRUE((*whole)->flags & kInstHidden);
  EXPECT_TRUE(((*h1)->flags & kInstSelected) && ((*h2)->flags & kInstSelected));
  EXPECT_EQ(m.state()->selectedPieces, 2);
  /* The next command disposes the side that is hidden: the whole piece. */
  recordMoveUndo(0, 0);
  // Three pieces from the set-up plus the two halves make five. Had the split been left undone,
  // the halves would have been the hidden side.
  EXPECT_EQ(m.list(kOrderLeft).size(), 5u);
}

TEST_F(MrkUndo, ReleasesRunTwiceWithoutHarm) {
  /* The split command calls the current release itself and, when the split fails, empties the
     record, which releases once more. */
  ASSERT_TRUE(resetCutOrder(m.doc, 1));
  recordCutOrderUndo(copyMrkList((*m.doc)->listPlaced));
  // Called directly, so clearMarkerUndo comes to a record whose data is already released and must
  // find nothing left to free.
  rec().releaseProc();
  clearMarkerUndo();
  EXPECT_EQ(rec().data, nullptr);
  EXPECT_EQ(undoKindOf(m.doc), 0);

  /* A free-angle piece's own outline, freed once and counted out once. */
  PieceOutlineRec **own = (PieceOutlineRec **)NewHandleClear((Size)sizeof(PieceOutlineRec));
  (*m.doc)->outlineCount = 1;
  // The code kOrientFree marks the outline as the piece's own, so its release counts it out. Three
  // releases follow, and the count must go from 1 to 0 and not below.
  recordResetUndo(own, kOrientFree, 0);
  rec().releaseProc();
  clearMarkerUndo();
  releaseMarkerUndo(m.doc);
  EXPECT_EQ((*m.doc)->outlineCount, 0);
  EXPECT_EQ(rec().releaseProc, nullptr);
  DisposeHandle((Handle)own);

  /* A record left in place goes with its document. */
  recordCutOrderUndo(copyMrkList((*m.doc)->listByLeft));
}

TEST_F(MrkUndo, ARecorderWithoutMemoryLeavesNothingToUndo) {
  select({a});
  markSelection();
  // Leaves a good record first, so the test also shows that a recorder which fails does not leave
  // the older move to be undone in its place.
  recordMoveUndo(2, 2);
  gMemFailed = 0;
  // Failure is switched on for this one recorder and off again right after it, and gMemFailed is
  // cleared before, so the flag seen below comes from recordRotateUndo.
  tbMemFailAfter(1, false);
  recordRotateUndo(0, 1);
  tbMemFailAfter(0, false);
  EXPECT_NE(gMemFailed, 0);
  gMemFailed = 0;
  EXPECT_EQ(undoKindOf(m.doc), 0);
  EXPECT_EQ(rec().undoProc, nullptr);
  EXPECT_EQ(rec().data, nullptr);
  EXPECT_EQ(performMarkerUndo(), 0);
  MrkMenuState s;
  readMrkMenuState(&s);
  EXPECT_EQ(s.undoKind, 0);  /* Edit > Undo is dimmed and reads "Undo" */
}

TEST_F(MrkUndo, TheEditMenusCommandsReachTheRecordAndTheSelection) {
  select({a});
  moveSelected(4, 0);
  markSelection();
  recordMoveUndo(4, 0);
  MrkMenuState s;
  readMrkMenuState(&s);
  EXPECT_EQ(s.undoKind, 2);
  // The command is found by name through the hook the menus use. Piece a was added at x 0 and
  // moved to 4, so the undo must bring it back to 0.
  EXPECT_EQ(gMrkCmdHooks.run("performMarkerUndo", 0), 1);
  EXPECT_EQ((*a)->position.x, 0);

  clearAllSelection(1);
  EXPECT_EQ(gMrkCmdHooks.run("selectAllCmd", 0), 0);
  readMrkMenuState(&s);
  EXPECT_EQ(s.selKind, kMrkSelSeveral);  /* Group and the other many-piece items */
  EXPECT_EQ(s.selCount, 3);
  EXPECT_EQ(s.undoKind, 2);  /* selecting records nothing */

  /* A length-marker line alone; a summary made stale is recounted for the menus. */
  GuideLineRec **g = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
  (*g)->flags = kGuideSplit;
  addGuideLine(g, m.doc);
  // All three pieces were selected before this. The menus now see one guide line alone, so the
  // command must have dropped the pieces from the selection.
  gMrkCmdHooks.run("selectLinesWithBit7", 0);
  readMrkMenuState(&s);
  EXPECT_EQ(s.selKind, kMrkSelOneGuide);
  (*a)->flags |= kInstSelected;
  // The flag was set on the piece directly, past the counters, so the summary has to be made stale
  // before it is read. One piece and one line together count as several.
  invalMrkSelSummary();
  readMrkMenuState(&s);
  EXPECT_EQ(s.selKind, kMrkSelSeveral);

  /* Other commands go on to what was installed before. */
  EXPECT_EQ(gMrkCmdHooks.run("copyMarkerPicture", 0), services.cmd.run("copyMarkerPicture", 0));
}

}  // namespace
