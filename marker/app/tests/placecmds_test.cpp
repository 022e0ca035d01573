// The placement commands on a small marker of real pieces: every command done, undone, redone
// and undone again with the placement compared each time (positions, codes, flips, counts, used
// area, list orders and selection), the drop orientations and free positions, folding and the
// fold mode, groups and pairs, and the split with its refusals.
#include <gtest/gtest.h>

#include <math.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editfixture.h"
#include "marker/app/commands/splitpiece.h"
#include "marker/app/draw/mrkdraw.h"
#include "marker/app/edit/foldcmds.h"
#include "marker/app/edit/groupcmds.h"
#include "marker/app/edit/placecmds.h"
#include "marker/model/alignchoice.h"
#include "marker/model/bundles.h"
#include "marker/model/guidelines.h"
#include "marker/model/matchcheck.h"
#include "marker/model/matchlink.h"
#include "marker/model/mgarment.h"
#include "marker/model/tests/placedfixture.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"

namespace {

// The stream copy takes the whole file in one step. A file that cannot be opened gives an empty
// string and no error here, so a wrong directory shows up later, when a test needs one of the
// resources.
std::string markerSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tool code that testTool reports. SetUp hooks testTool in as the current tool and sets this
// to 0, so a test picks a tool by assigning here instead of working the palette.
int32_t gTool = 0;
int32_t testTool(void) { return gTool; }

/* What one placed piece shows. */
struct PieceView {
  // Positions are compared within 1e-6, because an undo may reach the old place by arithmetic
  // rather than by copying it back. Everything else must be equal. groupNext holds the id of the
  // next piece in the ring, or -1 when there is none, so two snapshots can compare their rings
  // without comparing handles.
  double x, y;
  int32_t code;
  uint8_t flips, flags;
  int32_t groupNext;
  bool operator==(const PieceView &o) const {
    return fabs(x - o.x) < 1e-6 && fabs(y - o.y) < 1e-6 && code == o.code && flips == o.flips &&
           flags == o.flags && groupNext == o.groupNext;
  }
};

/* The visible placement of the marker. */
struct Snap {
  // The pieces are keyed by id, so a piece that undo brings back must return under its old id. The
  // lists keep the ids in the order the marker's four lists give them, which makes a wrong sort
  // order visible even when all positions are right.
  std::map<int32_t, PieceView> pieces;
  std::vector<std::vector<int32_t>> lists;
  std::vector<int32_t> remaining;
  std::vector<std::pair<double, uint8_t>> guides;
  double used = 0;
  int32_t selected = 0;
  // Set to false for commands whose undo is allowed to leave another selection than the one before
  // them. The selected bit and the selected count then stay out of the comparison.
  bool withSelection = true;
};

// The first snapshot is the expected one and its withSelection decides for both, so the argument
// order matters. Equal sizes plus finding each id of a in b prove that both hold the same set of
// pieces. A failed ASSERT leaves this function but not its caller.
void expectSame(const Snap &a, const Snap &b, const char *zWhen) {
  SCOPED_TRACE(zWhen);
  ASSERT_EQ(a.pieces.size(), b.pieces.size());
  for (const auto &[id, v] : a.pieces) {
    auto it = b.pieces.find(id);
    ASSERT_NE(it, b.pieces.end()) << "piece " << id;
    PieceView w = it->second, u = v;
    // The bit is cleared in the two local copies, so the snapshots themselves stay whole for the
    // next comparison.
    if (!a.withSelection) u.flags &= ~kInstSelected, w.flags &= ~kInstSelected;
    EXPECT_TRUE(u == w) << "piece " << id << ": (" << u.x << ", " << u.y << ") code " << u.code
                        << " flags " << (int)u.flags << " against (" << w.x << ", " << w.y
                        << ") code " << w.code << " flags " << (int)w.flags;
  }
  EXPECT_EQ(a.lists, b.lists);
  EXPECT_EQ(a.remaining, b.remaining);
  EXPECT_NEAR(a.used, b.used, 1e-6);
  EXPECT_EQ(a.guides, b.guides);
  if (a.withSelection) {
    EXPECT_EQ(a.selected, b.selected);
  }
}

class Placement : public uitest::UiTest {
 protected:
  void SetUp() override {
    // The port is saved before the base class sets up its own, and put back as the last act of
    // TearDown, after the base class has finished.
    port_ = tbCurrentPort();
    UiTest::SetUp();
    // Being static, the text is read from disk once and outlives every test, so the pointer handed
    // to useResources below stays valid for the whole run.
    static const std::string source = markerSource("alignchoice.txt") +
                                      markerSource("splitpiece.txt") +
                                      markerSource("strings.txt") + markerSource("alerts.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    services = new EditServices();
    // The hook tables are global. Their old contents are kept here so that TearDown can undo
    // whatever a test body assigns to them.
    drawTool = gMrkDrawHooks.currentTool;
    gMrkDrawHooks.currentTool = testTool;
    gTool = 0;
    placeHooks = gMrkPlaceHooks;
    // The virtual layout() is asked here and not in a constructor, where an override in a derived
    // fixture would not yet be reached.
    m = new MarkerFixture(layout());
    (*(*m->doc)->options)->fabricRect = MrkDRect{0, 0, 2000, 300};
    (*(*(*m->doc)->patDoc)->state)->scale = 1;
    // These are globals that keep their value from one test to the next, so a pairing or sibling
    // selection in an earlier test would otherwise leak into this one.
    gAlignChoice = -1;
    gSelectSiblings = 0;
    beeps0 = tbSoundBeepCount();
  }
  void TearDown() override {
    // The undo record is released while the marker it was made on still exists, and the services
    // are deleted after the marker.
    clearMarkerUndo();
    delete m;
    gMrkPlaceHooks = placeHooks;
    gMrkDrawHooks.currentTool = drawTool;
    delete services;
    FlushEvents(everyEvent, 0);
    UiTest::TearDown();
    SetPort(port_);
  }
  virtual int32_t layout() const { return kFabricOpen; }

  // The running number becomes the entry's piece index. The entry is also kept in entries, because
  // snap() and checkBooks() look at the stock of that list and would not notice an entry made
  // directly through the fixture.
  MPieceRec **entry(double w, double h, int32_t qty = 4) {
    MPieceRec **e = m->entry(nEntries++, w, h, qty);
    entries.push_back(e);
    return e;
  }
  /* Placed, unselected. */
  PatInstance **piece(MPieceRec **e, double x, double y, int32_t code = 0) {
    PatInstance **p = m->place(e, x, y, code);
    EXPECT_NE(p, nullptr);
    // The flag is cleared directly, without touching the marker's selection count. Code that needs
    // that count goes through select(), or through snap(), which recounts first.
    if (p) (*p)->flags &= (uint8_t)~kInstSelected;
    resortInstanceLists(m->doc);
    return p;
  }
  /* As a click would: the sibling selection ends. */
  void select(std::initializer_list<PatInstance **> ps) {
    gSelectSiblings = 0;
    clearAllSelection(1);
    // Selecting one member of a group brings in its whole ring, so the count can end up larger
    // than the number of pieces passed. The selection kind is therefore set afterwards, from the
    // counts.
    for (PatInstance **p : ps) selectPatInstance(p);
    setSelectionKind(st()->selectedPieces, st()->selectedGuides);
  }
  MrkStateRec *st() { return *(*(*m->doc)->patDoc)->state; }
  long beeps() const { return tbSoundBeepCount() - beeps0; }

  // Hidden pieces and hidden guide lines are left out. Undo hides an added line instead of freeing
  // it, so counting hidden ones would make a correct undo look different from the state before the
  // command.
  Snap snap() {
    Snap s;
    MrkCursor c;
    for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, m->doc, &c); p;
         p = getNextVisPatInstance(&c))
      s.pieces[(*p)->id] = PieceView{(*p)->position.x, (*p)->position.y, (*p)->orientation,
                                     (*p)->flipParity,
                                     (uint8_t)((*p)->flags & (kInstSelected | kInstSetAside |
                                                              kInstSingleOfPair)),
                                     (*p)->groupNext ? (*(*p)->groupNext)->id : -1};
    for (int order : {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom}) {
      std::vector<int32_t> ids;
      for (PatInstance **p = getFirstVisPatInstance(order, m->doc, &c); p;
           p = getNextVisPatInstance(&c))
        ids.push_back((*p)->id);
      s.lists.push_back(ids);
    }
    for (MPieceRec **e : entries) s.remaining.push_back((*e)->remaining);
    for (GuideLineRec **g = (*m->doc)->guides; g; g = (*g)->next)
      if (!((*g)->flags & kGuideHidden)) s.guides.push_back({(*g)->position, (*g)->flags & 0x11});
    s.used = (*(*m->doc)->params)->usedArea;
    // Pieces may have had their flag changed directly, so the stored count is brought up to date
    // before it is read.
    recountMrkSelection();
    s.selected = st()->selectedPieces;
    return s;
  }

  /* S0, the command, S1, Undo = S0, Undo = S1, Undo = S0. */
  void roundTrip(const char *zName, const std::function<int()> &command, bool selection = true) {
    // One call serves as undo and redo: performMarkerUndo swaps between the two states, so the
    // three calls give S0, S1 and S0 again. The marker thus ends as it was before the command, and
    // a test that wants the command's effect must run it once more.
    SCOPED_TRACE(zName);
    Snap s0 = snap();
    s0.withSelection = selection;
    ASSERT_NE(command(), 0);
    // The lists are sorted before S1 is taken, but not after the undo calls. Undo and redo must
    // therefore leave the lists in the right order by themselves.
    resortInstanceLists(m->doc);
    Snap s1 = snap();
    s1.withSelection = selection;
    ASSERT_EQ(performMarkerUndo(), 1);
    expectSame(s0, snap(), "first undo");
    ASSERT_EQ(performMarkerUndo(), 1);
    expectSame(s1, snap(), "second undo");
    ASSERT_EQ(performMarkerUndo(), 1);
    expectSame(s0, snap(), "third undo");
    /* The next command releases what the record kept. */
    clearAllSelection(1);
    addGuideLineCmd(Point{10, 10}, 0, 0);
    performMarkerUndo();
    clearMarkerUndo();
  }

  /* Units in use + remaining = total per entry (the model's stock rule, counted from scratch),
     used area = the sum of the visible pieces' areas, bundles within 0 and the garment's. */
  void checkBooks(const char *zWhen) {
    SCOPED_TRACE(zWhen);
    // The layout is read at every check rather than taken from layout(), because fold mode changes
    // and some tests alter it while a test runs.
    const int32_t lay = (*(*m->doc)->params)->fabricLayout;
    std::map<MPieceRec **, int32_t> used;
    double area = 0;
    MrkCursor c;
    for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, m->doc, &c); p;
         p = getNextVisPatInstance(&c)) {
      // The area is added before the linked halves are sorted out below: both halves of a split
      // cover fabric, though together they use one unit. A piece set aside by pairing adds
      // nothing.
      if (!((*p)->flags & kInstSetAside)) area += patInstanceArea(p, 1);
      MPieceRec **e = (*p)->entry;
      // Of two linked halves, the one with linkCounts stands for the unit. Without this line a
      // split piece would be counted twice.
      if ((*p)->link && !(*p)->linkCounts) continue;
      // On open fabric, or when folded (codes from 5 up), a piece uses one unit. Any other piece
      // on folded fabric is cut through two layers and uses two: one from its own entry and one
      // from the partner's, or both from its own entry when it has no partner.
      if (lay == kFabricOpen || (*p)->orientation >= 5) {
        used[e] += 1;
      } else if ((*e)->partner) {
        used[e] += 1;
        used[(*e)->partner] += 1;
      } else {
        used[e] += 2;
      }
      // A paired piece gives one unit back. On open fabric that is 1 - 1 = 0, and on folded fabric
      // without a partner entry 2 - 1 = 1.
      if ((*p)->flags & kInstSingleOfPair) used[e]--;
    }
    for (MPieceRec **e : entries) {
      // Entries with no visible piece are checked too. The map then yields 0, so their remaining
      // stock must equal the total.
      EXPECT_EQ(used[e] + (*e)->remaining, (*e)->total) << "entry " << (*e)->pieceIndex;
      // A count below 0 or above perGarment means that a unit was taken from or returned to the
      // wrong garment, which the sum checked above cannot show.
      for (int32_t j = 0; j < garmentCopyCount(e); j++) {
        EXPECT_GE((*e)->copyCounts[j], 0);
        EXPECT_LE((*e)->copyCounts[j], (*e)->perGarment);
      }
    }
    EXPECT_NEAR((*(*m->doc)->params)->usedArea, area, 1e-6);
  }

  EditServices *services = nullptr;
  MarkerFixture *m = nullptr;
  MrkPlaceHooks placeHooks;
  int32_t (*drawTool)(void) = nullptr;
  // The order of creation is also the order of Snap::remaining, so entries made between two
  // snapshots would make them differ.
  std::vector<MPieceRec **> entries;
  int32_t nEntries = 0;
  long beeps0 = 0;
  GrafPtr port_ = nullptr;
};

// Runs the same fixture on folded fabric, where an unfolded piece takes two units. That is why
// most of these tests ask for larger quantities.
class FoldedPlacement : public Placement {
 protected:
  int32_t layout() const override { return kFabricStepAcross; }
};

/* Answers the next modal dialog with its default button. */
void pressReturn(void) { uitest::postKey(13, 0x24); }

/* ---------------------------------------------------------------- round trips */

TEST_F(Placement, EveryCommandUndoesAndRedoes) {
  MPieceRec **a = entry(40, 20), **b = entry(30, 30), **c = entry(20, 10);
  PatInstance **p1 = piece(a, 0, 0), **p2 = piece(b, 50, 0), **p3 = piece(c, 100, 40);
  // Placed with code 2, so that resetting the orientation further down has something to change.
  PatInstance **p4 = piece(a, 150, 100, 2);
  checkBooks("placed");

  select({p1});
  roundTrip("delete", [] { return deleteSelectionCmd(); });
  checkBooks("after delete");
  select({p2, p3});
  /* Undo puts every piece back selected. */
  roundTrip("remove all pieces", [] { return removeAllPiecesCmd(); }, false);
  select({p1, p2});
  // The two arguments are the cosine and sine of the turn, so (0, 1) is 90 degrees and (-1, 0)
  // elsewhere is a half turn.
  roundTrip("rotate 90", [] { return rotateSelectionCmd(0, 1); });
  select({p3});
  /* The command selects the piece's whole size first. */
  roundTrip("garment half turn", [] { return rotateGarment180Cmd(); }, false);
  select({p1, p3});
  roundTrip("flip left-right", [] { return flipSelectionCmd(1); });
  roundTrip("flip top-bottom", [] { return flipSelectionCmd(0); });
  select({p4});
  roundTrip("reset orientation", [] { return resetOrientationCmd(); });
  select({p1, p2, p3});
  roundTrip("group", [] { return groupCmd(1); });
  select({p1, p2, p3});
  // The round trip before this ended with the pieces ungrouped. The group is made again for good,
  // and its undo record dropped, so that ungrouping can be tried on a real ring.
  groupCmd(1);
  clearMarkerUndo();
  select({p1});
  EXPECT_EQ(st()->selectedPieces, 3);  /* the whole ring */
  roundTrip("ungroup", [] { return ungroupCmd(); });
  ungroupCmd();
  clearMarkerUndo();
  // Mirroring ends with no piece selected, so the selection cannot be part of the comparison.
  roundTrip("mirror", [] { return mirrorMarkerCmd(1); }, false);
  clearAllSelection(1);
  roundTrip("guide line", [] { return addGuideLineCmd(Point{0, 500}, 0, 0); });
  // This line stays, which gives the removal below something to remove. The round trip of adding a
  // line left none visible.
  addGuideLineCmd(Point{0, 500}, 1, 0);
  clearMarkerUndo();
  roundTrip("remove all lines", [] { return removeAllLinesCmd(); });
  roundTrip("cut order", [] { return setCutOrderCmd(Point{0, 0}, 1, 0); });
  checkBooks("at the end");
}

TEST_F(Placement, MirrorGuideLinesAndCutOrderEdges) {
  MPieceRec **a = entry(40, 20);
  PatInstance **p1 = piece(a, 0, 0), **p2 = piece(a, 0, 50);
  (void)p2;
  /* Mirror marker ends with no piece selected. */
  select({p1});
  ASSERT_EQ(mirrorMarkerCmd(0), 1);
  EXPECT_EQ(st()->selectedPieces, 0);
  EXPECT_FALSE((*p1)->flags & kInstSelected);
  /* A guide line added while the lines are locked is not left selected, yet it undoes. */
  (*(*m->doc)->options)->flags |= kMrkOptLinesLocked;
  ASSERT_EQ(addGuideLineCmd(Point{0, 300}, 0, 0), 1);
  // The handle is kept because undo hides the line and leaves its record in place, so the flag can
  // still be read after the undo.
  GuideLineRec **line = (*m->doc)->guides;
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE((*line)->flags & kGuideSelected);
  EXPECT_EQ(st()->selectedGuides, 0);
  ASSERT_EQ(performMarkerUndo(), 1);
  EXPECT_TRUE((*line)->flags & kGuideHidden);
  (*(*m->doc)->options)->flags &= ~(uint32_t)kMrkOptLinesLocked;
  /* Output item 6: the cut order is list 1's; undo gives back none and makes the cut-order
     tool current. */
  static int sToolCalls;
  // Static, so that the lambda can reach it without capturing anything. It is set again here
  // because a static keeps its value if the test is repeated.
  sToolCalls = 0;
  gMrkUndoOps.selectCutOrderTool = [] { sToolCalls++; };
  // Run by name through the command table. The command itself makes the tool current once, and the
  // undo does it a second time, which accounts for the counts 1 and 2.
  ASSERT_EQ(gMrkCmdHooks.run("setCutOrderCmd", 0), 1);
  EXPECT_EQ(sameMrkLists((*m->doc)->listPlaced, (*m->doc)->listByLeft), 1);
  EXPECT_EQ(sToolCalls, 1);
  ASSERT_EQ(performMarkerUndo(), 1);
  EXPECT_EQ(sToolCalls, 2);
}

TEST_F(Placement, PaletteDropDragAndDuplicate) {
  MPieceRec **a = entry(40, 20);
  PatInstance **p1 = piece(a, 0, 0);
  // Static for the same reason as the tool counter above: the hook's lambda has no captures, so
  // the entry has to be reachable without one.
  static MPieceRec **sEntry;
  sEntry = a;
  gMrkPlaceHooks.paletteItemEntry = [](int32_t) { return sEntry; };
  // Returning 1 says that the mouse reached the pane, and the point is where the piece is dropped.
  // The drop fails in the test that leaves this hook unset.
  gMrkPlaceHooks.waitForPane = [](Point *w) {
    *w = Point{100, 300};
    return 1;
  };
  clearAllSelection(1);
  roundTrip("place from palette", [] { return placeFromPaletteCmd(0, 0); });
  checkBooks("placed from the palette");
  /* The drag moves the selection by its vector. */
  gMrkPlaceHooks.trackDragPieces = [](Point, int, double *dx, double *dy, PatInstance ***extra) {
    *dx = 15;
    *dy = 5;
    *extra = nullptr;
    moveSelected(15, 5);
    return 1;
  };
  select({p1});
  roundTrip("drag", [] { return dragSelectionCmd(Point{0, 0}); });
  /* Nothing duplicated: 0, and the previous record still undoes. */
  select({p1});
  // A half turn takes the code from 0 to 1 and leaves an undo record. The duplicate that fails
  // must not replace that record, so the undo afterwards still brings the code back to 0.
  ASSERT_EQ(rotateSelectionCmd(-1, 0), 1);
  EXPECT_EQ(duplicateSelectionCmd(), 0);
  EXPECT_EQ((*p1)->orientation, 1);
  performMarkerUndo();
  EXPECT_EQ((*p1)->orientation, 0);
}

// waitForPane is not set here, so the drop never gets a place in the pane. The unit already taken
// for the drag must go back, and no piece may be left in the marker.
TEST_F(Placement, ReleasedOutsideThePaneThePieceGoesBackToStock) {
  MPieceRec **a = entry(40, 20);
  static MPieceRec **sEntry;
  sEntry = a;
  gMrkPlaceHooks.paletteItemEntry = [](int32_t) { return sEntry; };
  const int32_t before = (*a)->remaining;
  EXPECT_EQ(placeFromPaletteCmd(0, 0), 0);
  EXPECT_EQ((*a)->remaining, before);
  EXPECT_EQ((*m->doc)->instanceCount, 0);
}

TEST_F(Placement, PairAndSplitThroughTheirDialogs) {
  MPieceRec **a = entry(40, 20), **b = entry(40, 20);
  PatInstance **p1 = piece(a, 0, 0), **p2 = piece(b, 100, 100);
  select({p1, p2});
  roundTrip("pair", [] {
    // The key is posted before the command, because the dialog runs inside the call and nothing
    // could answer it from outside. roundTrip runs the command once, so one key is enough.
    pressReturn();
    return pairPiecesCmd();
  });
  checkBooks("paired and back");

  MPieceRec **big = entry(100, 100);
  PatInstance **p3 = piece(big, 300, 0);
  select({p3});
  roundTrip("split", [] {
    pressReturn();
    return splitPieceCmd();
  });
  checkBooks("split and back");
}

TEST_F(FoldedPlacement, FoldAndFoldMovesUndo) {
  MPieceRec **a = entry(40, 20, 8), **b = entry(30, 30, 8);
  PatInstance **p1 = piece(a, 0, 100), **p2 = piece(b, 60, 100);
  checkBooks("placed on folded fabric");
  select({p1, p2});
  roundTrip("fold", [] { return foldSelectionCmd(0); });
  checkBooks("after fold round trip");
  select({p1, p2});
  // Folded once more to stay folded. Folding at the top turns code 0 into 5, which the fold move
  // below starts from.
  foldSelectionCmd(0);
  clearMarkerUndo();
  checkBooks("folded");
  select({p1});
  ASSERT_EQ((*p1)->orientation, 5);
  roundTrip("fold move", [] { return moveFoldCmd(8); });
  EXPECT_EQ(moveFoldCmd(1), 0);  /* the 1 and 2 are not directions here */
}

/* ---------------------------------------------------------------- placing */

TEST_F(Placement, DropOrientationsFollowTheTool) {
  MPieceRec **a = entry(40, 20);
  struct Case {
    int32_t tool, fold;
    uint8_t noFlip, link;
    int32_t code;
    // The columns are tool, fabric layout, the piece's noFlip, the nap mode, the expected code and
    // the expected beeps. Tools 2 and 3 flip and are refused for a piece that may not be flipped,
    // and tool 4 gives a half turn, refused under a nap. Tool 7 folds: code 6 in layout 2, code 5
    // in layouts 1 and 3, and a refusal on open fabric. A refusal beeps once and places the piece
    // with code 0.
    long beeps;
  } kCases[] = {{2, 0, 0, 0, 2, 0}, {2, 0, 1, 0, 0, 1}, {2, 0, 0, 1, 0, 1}, {3, 0, 0, 0, 3, 0},
                {3, 0, 1, 0, 0, 1}, {4, 0, 0, 0, 1, 0}, {4, 0, 0, 1, 0, 1}, {7, 0, 0, 0, 0, 1},
                {7, 2, 0, 0, 6, 0}, {7, 1, 0, 0, 5, 0}, {7, 3, 0, 0, 5, 0}, {0, 0, 0, 0, 0, 0}};
  for (const Case &k : kCases) {
    gTool = k.tool;
    (*(*m->doc)->params)->fabricLayout = k.fold;
    (*(*m->doc)->params)->napMode = k.link;
    (*a)->noFlip = k.noFlip;
    // Beeps are compared as a difference, so the refusals of earlier rows do not count in this
    // one.
    const long before = beeps();
    EXPECT_EQ(chooseDropOrientation(a), k.code) << "tool " << k.tool << " fold " << k.fold;
    EXPECT_EQ(beeps() - before, k.beeps) << "tool " << k.tool;
  }
}

TEST_F(Placement, OptionDropWithTheFlipToolPlacesUnflipped) {
  MPieceRec **a = entry(40, 20);
  static MPieceRec **sEntry;
  sEntry = a;
  gMrkPlaceHooks.paletteItemEntry = [](int32_t) { return sEntry; };
  gTool = kToolFlipH;
  // With Shift held the drop succeeds although waitForPane is not set. Option overrides the flip
  // tool, so the code stays 0.
  ASSERT_EQ(placeFromPaletteCmd(0, kModOption | kModShift), 1);
  PatInstance **p = getFirstSelPatInstance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((*p)->orientation, 0);
}

TEST_F(FoldedPlacement, FoldToolOnBottomFoldSlidesToTheBottomEdge) {
  MPieceRec **a = entry(40, 20, 8);
  static MPieceRec **sEntry;
  sEntry = a;
  gMrkPlaceHooks.paletteItemEntry = [](int32_t) { return sEntry; };
  gMrkPlaceHooks.waitForPane = [](Point *w) {
    *w = Point{50, 300};
    return 1;
  };
  (*(*m->doc)->params)->fabricLayout = kFabricTubular;
  gTool = kToolFold;
  ASSERT_EQ(placeFromPaletteCmd(0, 0), 1);
  PatInstance **p = getFirstSelPatInstance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((*p)->orientation, 6);
  // The outline's box is relative to the piece's position and holds left, top, right and bottom.
  // Bottom plus position must equal the fabric height of 300, although the mouse was released
  // elsewhere on the piece.
  EXPECT_NEAR((*(*p)->outline)->box[3] + (*p)->position.y, 300, 1e-9);
}

TEST_F(Placement, ShiftDropFindsTheStartOrTheRoomUnderTheLowestPiece) {
  MPieceRec **a = entry(40, 100, 8);
  // The unit is taken from stock first, as a drop does, or the books would be wrong at the end.
  // The lists are sorted after each piece so that the next search sees the pieces in order.
  auto place = [&] {
    int32_t code = 0;
    takePieceFromStock(a, &code);
    PatInstance **p = placePieceAt(a, code, 0, 0, 1, m->doc);
    resortInstanceLists(m->doc);
    return p;
  };
  PatInstance **p1 = place();
  ASSERT_NE(p1, nullptr);
  EXPECT_NEAR((*p1)->position.x, 0, 1e-9);
  EXPECT_NEAR((*(*p1)->outline)->box[1] + (*p1)->position.y, 0, 1e-9);
  /* 300 high fabric: two more fit under it, exactly the height at the last. */
  PatInstance **p2 = place();
  PatInstance **p3 = place();
  ASSERT_TRUE(p2 && p3);
  EXPECT_NEAR((*p2)->position.y, 100, 1e-9);
  // This piece covers 200 to 300 and ends exactly on the fabric's edge, so the test for room has
  // to accept an equal height and not just a smaller one.
  EXPECT_NEAR((*p3)->position.y, 200, 1e-9);
  EXPECT_NEAR((*p3)->position.x, 0, 1e-9);
  /* No room left: at the marker's end against the top edge. */
  PatInstance **p4 = place();
  ASSERT_NE(p4, nullptr);
  // One column of three pieces makes the marker 40 long, so the fourth starts at x = 40.
  EXPECT_NEAR((*p4)->position.x, 40, 1e-9);
  EXPECT_NEAR((*p4)->position.y, 0, 1e-9);
  checkBooks("placed automatically");
}

TEST_F(Placement, ClearMarkerLeavesNothingCounted) {
  MPieceRec **a = entry(40, 20);
  piece(a, 0, 0);
  piece(a, 50, 50, 1);
  EXPECT_EQ(clearMarker(1), 1);
  // Compared exactly: clearing must set the area to zero, and a rounding remainder from
  // subtracting piece by piece would fail.
  EXPECT_EQ((*(*m->doc)->params)->usedArea, 0);
  EXPECT_EQ((*(*m->doc)->options)->markerLength, 0);
  EXPECT_EQ((*a)->remaining, (*a)->total);
}

/* ---------------------------------------------------------------- folds */

TEST_F(FoldedPlacement, FoldTableAndResets) {
  // In these rows modes 1 and 2 lead to codes 5 to 8, and modes 4 and 5 to codes 9 to 12. Folding
  // a folded piece by a mode of its own kind opens it, so 5 by 2 gives 0 and 11 by 4 gives 3. A
  // mode of the other kind gives -1, as 6 by 4 does, and so does the free code 4.
  struct Case {
    int32_t code, mode, to;
  } kCases[] = {{0, 1, 5},  {0, 2, 6},  {0, 4, 9},  {0, 5, 10}, {1, 1, 7},   {1, 5, 12},
                {2, 2, 8},  {2, 4, 9},  {3, 1, 5},  {3, 4, 11}, {4, 1, -1},  {4, 4, -1},
                {5, 2, 0},  {6, 4, -1}, {7, 1, 1},  {8, 5, -1}, {9, 1, -1},  {10, 5, 0},
                {11, 4, 3}, {12, 1, -1}};
  for (const Case &k : kCases)
    EXPECT_EQ(foldedCodeFor(k.code, k.mode), k.to) << k.code << " by " << k.mode;

  MPieceRec **a = entry(40, 20, 8);
  PatInstance **free = piece(a, 0, 100);
  select({free});
  // Turning by 0.3 radians gives the free orientation, code 4, which has no folded form. Folding
  // it must beep once and change nothing.
  ASSERT_EQ(rotateSelectionCmd(cos(0.3), sin(0.3)), 1);
  ASSERT_EQ((*free)->orientation, 4);
  const long before = beeps();
  EXPECT_EQ(foldPatInstance(free, kFoldTop, 1, 0), 0);
  EXPECT_EQ(beeps() - before, 1);
  EXPECT_EQ((*free)->orientation, 4);

  /* Reset: 7 gives 5, 6 nothing. */
  PatInstance **p7 = piece(a, 100, 0, 2);
  // Code 2 folded at the top gives 7. The reset takes it to 5, so it removes the flip and keeps
  // the fold, while code 6 has no flip to remove and the command reports that it did nothing.
  ASSERT_EQ(foldPatInstance(p7, kFoldTop, 1, 0), 1);
  ASSERT_EQ((*p7)->orientation, 7);
  select({p7});
  EXPECT_EQ(resetOrientationCmd(), 1);
  EXPECT_EQ((*p7)->orientation, 5);
  PatInstance **p6 = piece(a, 200, 0);
  ASSERT_EQ(foldPatInstance(p6, kFoldBottom, 1, 0), 1);
  ASSERT_EQ((*p6)->orientation, 6);
  select({p6});
  EXPECT_EQ(resetOrientationCmd(), 0);
  checkBooks("after the resets");
}

TEST_F(FoldedPlacement, FoldModeChangesKeepEveryCount) {
  MPieceRec **a = entry(40, 20, 8), **b = entry(30, 60, 8);
  PatInstance **p1 = piece(a, 0, 0), **p2 = piece(b, 50, 0);
  piece(a, 100, 100);
  ASSERT_EQ(foldPatInstance(p1, kFoldTop, 1, 0), 1);
  ASSERT_EQ(foldPatInstance(p2, kFoldBottom, 1, 0), 1);
  checkBooks("folded");
  // The steps 1 to 3, 3 to 1 and 1 to 0 are each made twice, the second time after the fabric has
  // been open. A top fold, a bottom fold and an unfolded piece go through them together, since
  // they use different numbers of units.
  for (int32_t mode : {1, 3, 1, 0, 1, 3, 1, 0}) {
    setFoldMode(mode);
    checkBooks(("mode " + std::to_string(mode)).c_str());
  }
}

TEST_F(FoldedPlacement, AFoldedPieceAtTheTopCannotMoveUp) {
  MPieceRec **a = entry(40, 20, 8);
  PatInstance **p = piece(a, 0, 50);
  ASSERT_EQ(foldPatInstance(p, kFoldTop, 1, 0), 1);
  // Folding at the top moves the piece to the fabric's edge, so there is no room left for a move
  // upwards. The refusal beeps and also takes the piece out of the selection.
  ASSERT_EQ((*p)->top, 0);
  select({p});
  const long before = beeps();
  EXPECT_EQ(moveFoldCmd(4), 0);
  EXPECT_EQ(beeps() - before, 1);
  EXPECT_FALSE((*p)->flags & kInstSelected);
  EXPECT_EQ(st()->selectedPieces, 0);
}

/* With the pieces matched (matching mode 3) a turn, a flip or a fold brings the piece back onto
   its stripe; with matching off it stays where the operation left it. Either way the command's
   undo and redo give the placements before and after it. */
TEST_F(FoldedPlacement, TurnedFlippedAndFoldedPiecesKeepTheirMatches) {
  MrkParamRec *prm = *(*m->doc)->params;
  prm->mmPerUnit = 2;
  // The repeat is in millimetres and the marker has 2 mm to a unit, so 20 / 2 = 10 units.
  prm->stripeRepeatX = 20;  /* a stripe every 10 units along the marker */
  prm->stripeRepeatY = 16;
  prm->stripeStartX = prm->stripeStartY = 0;
  prm->matchX = prm->matchY = 1;
  MPieceRec **a = entry(40, 20, 16);
  /* Two records, one in each half of a fold, both to the x stripes; the turned outline made
     with the entry is made again with them. */
  PieceOutlineRec *base = *(*a)->outline;
  base->matches = (MatchLinkRec *)NewPtrClear((Size)(2 * sizeof(MatchLinkRec)));
  for (int k = 0; k < 2; k++) {
    base->matches[k].kind = 2;
    base->matches[k].modeX = 2;
    // The points lie at y 5 and 15 of a piece 20 high. Whichever half a fold keeps, one of them is
    // still there to match with.
    base->matches[k].point = makeDPt(20, 5 + 10 * k);
  }
  base->matchCount = 2;
  // The freed outline was included in the marker's count, so the count goes down with it. Clearing
  // the slot makes the next half turn build the outline from the base, this time with the match
  // records.
  if (freeOutlineData(orientSlot(a, kOrientHalfTurnSlot))) (*m->doc)->outlineCount--;
  orientSlot(a, kOrientHalfTurnSlot) = nullptr;
  // op performs the change without the command around it, so its result can be measured. command
  // is the undoable form of the same change and is run on a second piece.
  struct Case {
    const char *what;
    std::function<int()> op;
    std::function<int()> command;
  } kCases[] = {
      {"turn", [] { return rotateSelection(-1, 0); }, [] { return rotateSelectionCmd(-1, 0); }},
      {"flip", [] { return flipSelection(1); }, [] { return flipSelectionCmd(1); }},
      {"fold", [] { return foldSelection(0); }, [] { return foldSelectionCmd(0); }}};
  double y = 30;
  for (const Case &c : kCases) {
    for (uint8_t mode : {0, 3}) {
      SCOPED_TRACE(std::string(c.what) + (mode ? " matched" : " not matched"));
      (*(*m->doc)->options)->matchMode = mode;
      // The match point starts at 37 + 20 = 57, which is 3 units from the nearest stripe at 60. A
      // piece that is not matched therefore shows a clear offset. Moving y on by 20 each time
      // keeps the pieces from overlapping.
      PatInstance **p = piece(a, 37, y);
      y += 20;
      select({p});
      ASSERT_EQ(c.op(), 1);
      DPoint off = makeDPt(0, 0);
      int freeX = 0, freeY = 0;
      ASSERT_EQ(computeMatchOffset(p, &off, &freeX, &freeY), 1);
      if (mode == 3) EXPECT_NEAR(off.x, 0, 1e-9) << "at " << (*p)->position.x;
      else EXPECT_GT(fabs(off.x), 1) << "at " << (*p)->position.x;
      PatInstance **q = piece(a, 37, y);
      y += 20;
      select({q});
      roundTrip(c.what, c.command);
    }
  }
  checkBooks("after the matched operations");
}

/* ---------------------------------------------------------------- groups and pairs */

TEST_F(Placement, AGroupOfThreeTurnsEachMemberOnce) {
  MPieceRec **a = entry(40, 20);
  PatInstance **p[3] = {piece(a, 0, 0), piece(a, 60, 0), piece(a, 0, 60)};
  select({p[0], p[1], p[2]});
  groupCmd(1);
  double cx, cy;
  // The group has to turn about its common centre, so the centre must not move even though each
  // piece does.
  getGroupCenter(p[0], &cx, &cy);
  ASSERT_EQ(rotateSelectionCmd(0, 1), 1);
  double nx, ny;
  getGroupCenter(p[0], &nx, &ny);
  EXPECT_NEAR(nx, cx, 1e-6);
  EXPECT_NEAR(ny, cy, 1e-6);
  for (PatInstance **q : p) {
    const double *bx = (*(*q)->outline)->box;
    /* Turned by 90 degrees exactly once: 20 wide and 40 high. */
    EXPECT_NEAR(bx[2] - bx[0], 20, 1e-6);
    EXPECT_NEAR(bx[3] - bx[1], 40, 1e-6);
    // The mark is used while the ring is being processed and must not outlive the command.
    EXPECT_FALSE((*q)->flags & kInstGroupDone);
  }
  EXPECT_EQ(groupRingSize(p[0]), 3);
}

TEST_F(Placement, DuplicatingAGroupMakesARingOfCopies) {
  MPieceRec **a = entry(40, 20, 8), **b = entry(30, 30, 8);
  PatInstance **p1 = piece(a, 0, 0), **p2 = piece(b, 50, 0);
  select({p1, p2});
  groupCmd(1);
  // A free turn by 0.2 radians gives each piece an outline of its own. The copies must get
  // outlines of their own too, which the comparison of the two outlines below checks.
  ASSERT_EQ(rotateSelectionCmd(cos(0.2), sin(0.2)), 1);
  clearAllSelection(1);
  const int32_t ra = (*a)->remaining, rb = (*b)->remaining;
  ASSERT_EQ(duplicateGroup(p1, 0, 100), 1);
  EXPECT_EQ((*a)->remaining, ra - 1);
  EXPECT_EQ((*b)->remaining, rb - 1);
  PatInstance **c1 = nullptr;
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, m->doc, &c); p;
       p = getNextVisPatInstance(&c))
    if (p != p1 && p != p2 && (*p)->entry == a) c1 = p;
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(groupRingSize(c1), 2);
  EXPECT_FALSE(inSameGroup(c1, p1));
  EXPECT_EQ((*c1)->orientation, kOrientFree);
  EXPECT_NE((*c1)->outline, (*p1)->outline);
  EXPECT_NEAR((*c1)->position.y, (*p1)->position.y + 100, 1e-9);
  EXPECT_EQ(st()->selectedPieces, 2);
  checkBooks("duplicated");
}

TEST_F(Placement, RingsStayClosed) {
  MPieceRec **a = entry(20, 20, 8);
  PatInstance **p[5];
  for (int i = 0; i < 5; i++) p[i] = piece(a, 30.0 * i, 0);
  select({p[0], p[1], p[2]});
  groupSelectedPieces();
  /* Two of the ring grouped with another piece: the rest still closes. */
  clearAllSelection(1);
  (*p[1])->flags |= kInstSelected;
  (*p[3])->flags |= kInstSelected;
  // The flags were set directly, because selecting p[1] normally would have brought in its whole
  // ring. p[1] leaves for a new ring with p[3], and p[0] and p[2] must be linked to each other
  // again.
  groupSelectedPieces();
  EXPECT_EQ(groupRingSize(p[1]), 2);
  EXPECT_TRUE(inSameGroup(p[1], p[3]));
  EXPECT_EQ(groupRingSize(p[0]), 2);
  EXPECT_TRUE(inSameGroup(p[0], p[2]));
  /* Pairing two of one ring is refused; a moved piece of another ring leaves it. */
  const long before = beeps();
  EXPECT_EQ(pairPatInstances(p[0], p[2]), 0);
  EXPECT_EQ(beeps() - before, 1);
  // p[3] leaves p[1] behind. A ring of one is not kept, so p[1] ends with no next piece at all.
  EXPECT_EQ(pairPatInstances(p[3], p[4]), 1);
  EXPECT_EQ(groupRingSize(p[1]), 1);
  EXPECT_EQ((*p[1])->groupNext, nullptr);
  EXPECT_EQ(groupRingSize(p[4]), 2);
  unpairPatInstances(p[3], p[4]);
  checkBooks("paired and unpaired");
}

TEST_F(Placement, PairingEqualAreasAndAlignmentNine) {
  MPieceRec **a = entry(40, 20), **b = entry(40, 20);
  PatInstance **onto = piece(a, 0, 0), **moved = piece(b, 100, 100);
  // Kept so that the three changes below can be compared with it: pairing takes off one piece's
  // area, ungrouping returns it, and the undo takes it off again.
  const double used = (*(*m->doc)->params)->usedArea;
  const int32_t ra = (*a)->remaining, rb = (*b)->remaining;
  select({onto, moved});
  gAlignChoice = kAlignNoShift;
  pressReturn();
  ASSERT_EQ(pairPiecesCmd(), 1);
  EXPECT_NEAR((*moved)->position.x, 100, 1e-9);  /* alignment 9 does not move */
  // The moved piece is the one set aside, so its area is not counted a second time. Both entries
  // get a unit back, which is the 1 - 1 = 0 of checkBooks for paired pieces on open fabric.
  EXPECT_TRUE((*moved)->flags & kInstSetAside);
  EXPECT_FALSE((*onto)->flags & kInstSetAside);
  EXPECT_EQ((*a)->remaining, ra + 1);
  EXPECT_EQ((*b)->remaining, rb + 1);
  EXPECT_NEAR((*(*m->doc)->params)->usedArea, used - (*b)->area, 1e-6);
  checkBooks("paired");
  /* Ungroup dissolves the selected pair exactly. */
  select({onto});
  ungroupCmd();
  EXPECT_NEAR((*(*m->doc)->params)->usedArea, used, 1e-6);
  EXPECT_EQ((*a)->remaining, ra);
  EXPECT_FALSE((*moved)->flags & (kInstSetAside | kInstSingleOfPair));
  checkBooks("ungrouped");
  /* Its undo pairs them again, exactly. */
  ASSERT_EQ(performMarkerUndo(), 1);
  EXPECT_TRUE(inSameGroup(onto, moved));
  EXPECT_TRUE((*moved)->flags & kInstSetAside);
  EXPECT_NEAR((*(*m->doc)->params)->usedArea, used - (*b)->area, 1e-6);
  checkBooks("paired again");
}

TEST_F(Placement, PairingAFoldedOrPairedPieceIsRefused) {
  (*(*m->doc)->params)->fabricLayout = kFabricStepAcross;
  MPieceRec **a = entry(40, 20, 8);
  PatInstance **p1 = piece(a, 0, 0), **p2 = piece(a, 100, 100);
  // Folding p2 is what makes the pair impossible. The refusal is a message and not a beep, so the
  // test checks the message count and number.
  ASSERT_EQ(foldPatInstance(p2, kFoldTop, 1, 0), 1);
  select({p1, p2});
  const long messages = gMessageCount;
  pressReturn(); /* answers the message */
  EXPECT_EQ(pairPiecesCmd(), 0);
  EXPECT_EQ(gMessageCount, messages + 1);
  EXPECT_EQ(gLastMessage, 10);
  EXPECT_EQ((*p1)->groupNext, nullptr);
}

/* ---------------------------------------------------------------- splits */

TEST(SplitPosition, RangesOfTheDialog) {
  struct Case {
    double v;
    int32_t side;
    int percent;
    int32_t w, h;
    double lane;
    uint8_t unit;
    int ok;
    double pos;
  } kCases[] = {
      {50, 1, 1, 80, 100, 1, 1, 1, 50},     {50, 3, 1, 80, 100, 1, 1, 1, 40},
      {0, 1, 1, 80, 100, 1, 1, 0, 0},       {0.5, 1, 1, 80, 100, 1, 1, 0, 0},
      {99.5, 1, 1, 80, 100, 1, 1, 0, 0},    {20, 3, 0, 100, 100, 1, 1, 0, 0},
      {17, 3, 0, 100, 100, 1, 1, 1, 85},    {17, 4, 0, 100, 100, 1, 1, 1, 85},
      {5, 1, 0, 100, 100, 0, 2, 1, 63.5},   {8, 1, 0, 100, 100, 0, 2, 0, 0},
      {-3, 2, 0, 100, 100, 0, 1, 0, 0},
  };
  for (const Case &k : kCases) {
    // Starts at a value no valid answer has. It is checked only for accepted rows, since a refusal
    // promises nothing about it.
    double pos = -1;
    EXPECT_EQ(splitPositionFor(k.v, k.side, k.percent, k.w, k.h, k.lane, k.unit, &pos), k.ok)
        << k.v << " side " << k.side;
    if (k.ok) {
      EXPECT_NEAR(pos, k.pos, 1e-9) << k.v;
    }
  }
}

TEST_F(Placement, TheSplitDialogRefusesADistanceTooLongForThePiece) {
  MPieceRec **big = entry(100, 60);
  PatInstance **p = piece(big, 0, 0);
  gMrkPlaceHooks.laneMargin = [](MrkDoc **) { return 1.0; };
  /* The dialog opens with the last answers (it flushes mouse input as it shows): 20 cm from
     the left of a piece 100 units (20 cm) wide is refused and the dialog stays; Escape
     cancels it. */
  gLastSplitValue = 20;
  gLastSplitSide = 3;
  gLastSplitPercent = 0;
  // Both keys are queued beforehand. Return is used up by the refused answer, and Escape then ends
  // the dialog, which would otherwise wait for ever.
  pressReturn();
  uitest::postKey(27, 0x35);
  const long before = beeps();
  EXPECT_EQ(askSplitPiece(p), 0);
  EXPECT_EQ(beeps() - before, 1);
  /* 10 cm is accepted and remembered. */
  gLastSplitValue = 10;
  pressReturn();
  EXPECT_EQ(askSplitPiece(p), 1);
  EXPECT_EQ(gSplitSide, 3);
  EXPECT_NEAR(gSplitPos, 50, 1e-9);
  EXPECT_EQ(gLastSplitPercent, 0);
  EXPECT_NEAR(gLastSplitValue, 10, 1e-9);
  // The last answers are globals that outlive the test, so they are set to half the height in
  // percent before leaving.
  gLastSplitValue = 50;
  gLastSplitSide = 1;
  gLastSplitPercent = 1;
}

TEST_F(Placement, SplitHalvesReachBeyondTheLineAndGoTogether) {
  MPieceRec **big = entry(100, 100);
  PatInstance **p = piece(big, 0, 0);
  // A margin of 1 cm makes a gap of 5 units on both sides of the line, so the halves overlap by 10
  // around the cut at 50.
  gMrkPlaceHooks.laneMargin = [](MrkDoc **) { return 1.0; };
  gSplitSide = 1;
  gSplitPos = 50;
  select({p});
  PatInstance **a = nullptr, **b = nullptr;
  ASSERT_EQ(splitPieceInTwo(p, &a, &b), 1);
  /* First half from the cut at 45, second from the cut at 55. */
  EXPECT_NEAR((*(*a)->outline)->box[1], 45, 1e-6);
  EXPECT_NEAR((*(*a)->outline)->box[3], 100, 1e-6);
  EXPECT_NEAR((*(*b)->outline)->box[1], 0, 1e-6);
  EXPECT_NEAR((*(*b)->outline)->box[3], 55, 1e-6);
  EXPECT_EQ((*a)->link, b);
  EXPECT_EQ((*b)->link, a);
  /* Both halves record the cut and the piece's code before it. */
  for (PatInstance **h : {a, b}) {
    EXPECT_EQ((*h)->splitSide, 1);
    EXPECT_NEAR((*h)->splitPos, 50, 1e-9);
    EXPECT_NEAR((*h)->splitGap, 5, 1e-9);
    EXPECT_EQ((*h)->splitOrientation, kOrientNormal);
  }
  // Two pieces now lie in the marker, but together they still use the one unit of the uncut piece.
  EXPECT_EQ((*big)->remaining, (*big)->total - 1);
  checkBooks("split");
  // splitPieceInTwo is the step below the command, so the test makes the undo record itself, as
  // the split command's caller would expect to find one.
  recordSplitUndo(p, a, b);
  /* Deleting one half deletes both. */
  select({a});
  ASSERT_EQ(deleteSelectionCmd(), 1);
  EXPECT_TRUE((*a)->flags & kInstHidden);
  EXPECT_TRUE((*b)->flags & kInstHidden);
  EXPECT_EQ((*big)->remaining, (*big)->total);
  checkBooks("both halves off");
  performMarkerUndo();
  EXPECT_FALSE((*a)->flags & kInstHidden);
  EXPECT_FALSE((*b)->flags & kInstHidden);
  checkBooks("both halves back");
}

// The gap of a split is five times the marker's lane margin, as the marker's settings give it.
TEST_F(Placement, TheSplitGapIsTheMarkersLaneMargin) {
  struct Case {
    double laneCm, gap;
  } cases[] = {{2.0, 10}, {0.5, 2.5}, {0, 0}};
  // No laneMargin hook is set here, so the value comes from the marker's own parameters. At 2.0 cm
  // the gap is 10 and the first half begins at 50 - 10 = 40.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.laneCm);
    PatInstance **p = piece(entry(100, 100), 0, 0);
    (*(*m->doc)->params)->laneMargin = c.laneCm;
    gSplitSide = 1;
    gSplitPos = 50;
    select({p});
    PatInstance **a = nullptr, **b = nullptr;
    ASSERT_EQ(splitPieceInTwo(p, &a, &b), 1);
    EXPECT_NEAR((*a)->splitGap, c.gap, 1e-9);
    EXPECT_NEAR((*(*a)->outline)->box[1], 50 - c.gap, 1e-6);
  }
}

TEST_F(Placement, SplitWithoutAGapCutsOnce) {
  MPieceRec **big = entry(100, 60);
  PatInstance **p = piece(big, 0, 0);
  (*(*m->doc)->params)->laneMargin = 0;  /* no lane margin */
  gSplitSide = 3;
  gSplitPos = 30;
  select({p});
  PatInstance **a = nullptr, **b = nullptr;
  ASSERT_EQ(splitPieceInTwo(p, &a, &b), 1);
  EXPECT_NEAR((*(*a)->outline)->box[0], 30, 1e-6);
  EXPECT_NEAR((*(*b)->outline)->box[2], 30, 1e-6);
  // With no gap the halves meet at 30 without overlapping, so their areas add up to exactly the
  // whole piece.
  EXPECT_NEAR((*a)->ownArea + (*b)->ownArea, (*big)->area, 1e-6);
  checkBooks("split once");
}

TEST_F(Placement, SplitLikeSourceCutsAnotherPieceAsTheSourceWasCut) {
  MPieceRec **big = entry(100, 60);
  PatInstance **p = piece(big, 0, 0, kOrientHalfTurn);
  select({p});
  gSplitSide = 4;
  gSplitPos = 30;
  PatInstance **a = nullptr, **b = nullptr;
  ASSERT_EQ(splitPatInstance(p, 2.5, &a, &b), 1);
  EXPECT_EQ((*a)->splitOrientation, kOrientHalfTurn);
  PatInstance **other = piece(big, 300, 0, kOrientHalfTurn);
  select({other});
  /* The dialog's working values are not what the second cut follows. */
  gSplitSide = 1;
  gSplitPos = 10;
  PatInstance **c = nullptr, **d = nullptr;
  ASSERT_EQ(splitLikeSource(a, other, &c, &d), 1);
  EXPECT_TRUE((*other)->flags & kInstHidden);
  // The order of the results matters: the first new half has to correspond to the first half of
  // the source, including which of the two counts the unit. The boxes are relative to the
  // position, so they agree although the piece lies at x = 300.
  for (auto [made, from] : {std::pair{c, a}, std::pair{d, b}}) {
    EXPECT_FALSE((*made)->flags & kInstSelected);
    EXPECT_EQ((*made)->splitSide, 4);
    EXPECT_NEAR((*made)->splitPos, 30, 1e-9);
    EXPECT_NEAR((*made)->splitGap, 2.5, 1e-9);
    EXPECT_EQ((*made)->linkCounts, (*from)->linkCounts);
    for (int k = 0; k < 4; k++)
      EXPECT_NEAR((*(*made)->outline)->box[k], (*(*from)->outline)->box[k], 1e-6) << k;
  }
  EXPECT_EQ((*c)->link, d);
  EXPECT_EQ((*d)->link, c);
  checkBooks("cut like the source");

  /* A source that records no side, or a cut that cannot be made: nothing is added and the piece
     stays where it was. */
  struct Case {
    const char *zWhat;
    int32_t side;
    double gap;
  } refused[] = {{"no side recorded", 0, 2.5}, {"the gap takes the whole piece", 1, 500}};
  PatInstance **kept = piece(big, 600, 0);
  for (const Case &k : refused) {
    SCOPED_TRACE(k.zWhat);
    // A zeroed record with just the cut filled in is enough as a source. It is not one of the
    // marker's pieces, so the test disposes of it itself.
    PatInstance **src = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
    (*src)->splitSide = k.side;
    (*src)->splitPos = 30;
    (*src)->splitGap = k.gap;
    const Snap before = snap();
    const int32_t count = (*m->doc)->instanceCount;
    // Both results start at a real piece, to show that a refusal clears them and does not leave
    // the caller with an old handle.
    PatInstance **e1 = other, **e2 = other;
    EXPECT_EQ(splitLikeSource(src, kept, &e1, &e2), 0);
    EXPECT_EQ(e1, nullptr);
    EXPECT_EQ(e2, nullptr);
    EXPECT_FALSE((*kept)->flags & kInstHidden);
    EXPECT_EQ((*m->doc)->instanceCount, count);
    expectSame(before, snap(), "after the refusal");
    checkBooks("after the refusal");
    DisposeHandle((Handle)src);
  }
}

TEST_F(Placement, AFailedSplitBeepsAndLeavesThePiece) {
  MPieceRec **big = entry(100, 60);
  PatInstance **p = piece(big, 0, 0);
  select({p});
  // Leaves a general undo record behind. The failed split must have dropped it, since undo
  // afterwards would no longer belong to the last command.
  ASSERT_EQ(rotateSelectionCmd(-1, 0), 1);
  ASSERT_EQ(undoKindOf(m->doc), kUndoGeneral);
  /* The split line lies outside the piece: no halves can be made. */
  gLastSplitValue = 50;
  gLastSplitSide = 1;
  gLastSplitPercent = 1;
  const Snap before = snap();
  const int32_t count = (*m->doc)->instanceCount;
  // A margin of 100 cm is 500 units, far beyond a piece 60 high, so the answer passes the dialog
  // but both cuts miss the piece.
  gMrkPlaceHooks.laneMargin = [](MrkDoc **) { return 100.0; };
  const long beeps1 = beeps();
  pressReturn();
  EXPECT_EQ(splitPieceCmd(), 0);
  EXPECT_EQ(beeps() - beeps1, 1);
  EXPECT_EQ(undoKindOf(m->doc), kUndoNone);
  EXPECT_EQ((*m->doc)->instanceCount, count);
  Snap after = snap();
  expectSame(before, after, "after the failed split");
  checkBooks("after the failed split");
}

/* ---------------------------------------------------------------- property */

/* Random steps of placing, folding, unfolding, pairing, unpairing, splitting, deleting, undoing
   and fold mode changes, on open and folded fabric, with mirrored partner entries or without:
   the stock, the used area and the bundles stay right after every step. */
class RandomEditing : public Placement {
 protected:
  // A linear congruential generator in wrapping 32-bit arithmetic, so a run repeats exactly from
  // its seed. The low 8 bits are dropped because in such a generator they repeat after very few
  // steps, and the draws here are mostly taken modulo small numbers.
  uint32_t next() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  }
  std::vector<PatInstance **> visible(bool (*want)(PatInstance **)) {
    std::vector<PatInstance **> v;
    MrkCursor c;
    for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, m->doc, &c); p;
         p = getNextVisPatInstance(&c))
      if (want(p)) v.push_back(p);
    return v;
  }
  // Returns null when nothing qualifies, and the step is then skipped. In that case no number is
  // drawn, which also avoids a modulo by zero.
  PatInstance **pick(bool (*want)(PatInstance **)) {
    std::vector<PatInstance **> v = visible(want);
    return v.empty() ? nullptr : v[next() % v.size()];
  }
  /* A fresh marker for the run. */
  void restart(int32_t fabric) {
    // The undo record goes before the marker it belongs to, and the entry list is emptied because
    // its handles belong to the old marker. TearDown deletes whichever marker is current at the
    // end.
    clearMarkerUndo();
    delete m;
    entries.clear();
    nEntries = 0;
    m = new MarkerFixture(fabric);
    (*(*m->doc)->options)->fabricRect = MrkDRect{0, 0, 2000, 300};
    (*(*(*m->doc)->patDoc)->state)->scale = 1;
  }
  void run(int param);
  uint32_t seed = 1;
};

bool anyPiece(PatInstance **) { return true; }
// A piece with code 0 to 3, in no ring, not half of a split and not in a pair: what pairing and
// splitting can start from.
bool plain(PatInstance **p) {
  return (*p)->orientation < 4 && !(*p)->groupNext && !(*p)->link &&
         !((*p)->flags & kInstSingleOfPair);
}
// Folded pieces qualify as well, so the fold step also opens pieces. The free code 4 is left out
// because it has no folded form.
bool foldable(PatInstance **p) { return (*p)->orientation != 4 && !(*p)->groupNext; }
bool paired(PatInstance **p) { return ((*p)->flags & kInstSingleOfPair) != 0; }

void RandomEditing::run(int param) {
  SCOPED_TRACE("run " + std::to_string(param));
  // An odd param gives folded fabric, and param % 4 of 2 or 3 makes b and c partners. Sixteen runs
  // therefore go through the four combinations four times, each with its own seed.
  const int32_t fabric = param % 2 ? kFabricStepAcross : kFabricOpen;
  restart(fabric);
  auto layout = [&] { return (*(*m->doc)->params)->fabricLayout; };
  seed = 7919u * (uint32_t)(param + 1);
  MPieceRec **a = entry(40, 20, 6), **b = entry(30, 50, 6), **c = entry(60, 40, 6);
  if (param % 4 >= 2) {
    (*b)->partner = c;
    (*c)->partner = b;
  }
  gMrkPlaceHooks.laneMargin = [](MrkDoc **) { return 1.0; };
  MPieceRec **es[3] = {a, b, c};
  for (int step = 0; step < 120; step++) {
    // Placing and undoing have two numbers each, so they come up twice as often as the other steps
    // and the marker does not run empty.
    const uint32_t op = next() % 10;
    std::string what = "step " + std::to_string(step) + " op " + std::to_string(op);
    switch (op) {
      case 0:
      case 1: {
        MPieceRec **e = es[next() % 3];
        // On folded fabric about one piece in three is placed already folded. layout() is asked
        // each time, because the fold mode step may have changed the fabric since the start of the
        // run.
        int32_t code = next() % 3 == 0 && layout() != kFabricOpen ? 5 : (int32_t)(next() % 4);
        takePieceFromStock(e, &code);
        clearAllSelection(1);
        // When no piece could be placed there is nothing to record. The check after the step still
        // applies, so the unit taken above has to be back in stock.
        if (placePieceAt(e, code, 0, 0, 1, m->doc)) {
          markSelection();
          recordPlaceUndo();
        }
        break;
      }
      case 2:
        if (PatInstance **p = pick(foldable)) {
          select({p});
          foldSelectionCmd(next() % 2);
        }
        break;
      case 3: {
        PatInstance **p = pick(plain), **q = pick(plain);
        // The two draws are independent and may give the same piece, which cannot be paired with
        // itself.
        if (p && q && p != q) {
          // The pairing is called below the level of the command, so the old record, which
          // describes an earlier placement, is dropped here before the pieces change.
          clearMarkerUndo();
          if (pairPatInstances(p, q)) recordPairUndo(0, 0, q, p);
        }
        break;
      }
      case 4:
        if (PatInstance **p = pick(paired)) {
          select({p});
          ungroupCmd();
        }
        break;
      case 5:
        if (PatInstance **p = pick(plain)) {
          select({p});
          gSplitSide = 1 + (int32_t)(next() % 4);
          // 10 lies inside the smallest piece, which is 20 high, and leaves 5 on the near side
          // after the gap of 5.
          gSplitPos = 10;
          clearMarkerUndo();
          PatInstance **h1 = nullptr, **h2 = nullptr;
          if (splitPieceInTwo(p, &h1, &h2)) {
            recordSplitUndo(p, h1, h2);
            markSelection();
          }
        }
        break;
      case 6:
        if (PatInstance **p = pick(anyPiece)) {
          select({p});
          deleteSelectionCmd();
        }
        break;
      case 7:
      case 8:
        // Two of these in a row undo a step and redo it, so redoing is covered as well.
        performMarkerUndo();
        break;
      case 9:
        // On open fabric the mode is changed in one case out of three, so runs that start open
        // keep that layout for a while before they are folded.
        if (layout() != kFabricOpen || next() % 3 == 0) setFoldMode((int32_t)(next() % 4));
        (void)fabric;
        break;
    }
    resortInstanceLists(m->doc);
    checkBooks(what.c_str());
    // The first wrong step ends the run. Later steps would fail as a consequence and hide the step
    // whose number matters.
    if (HasFailure()) return;
  }
  /* 0 -> 1 -> 3 -> 1 -> 0 keeps every count. */
  clearMarkerUndo();
  // Checked once more in a fixed order with whatever the random steps left behind, including
  // pairs, split halves and folds.
  for (int32_t mode : {0, 1, 3, 1, 0}) {
    setFoldMode(mode);
    checkBooks(("fold mode " + std::to_string(mode)).c_str());
  }
}

TEST_F(RandomEditing, TheBooksStayRight) {
  // Stops after the first failing run, whose number stands in the trace and gives the seed to
  // repeat it.
  for (int param = 0; param < 16 && !HasFailure(); param++) run(param);
}

}  // namespace
