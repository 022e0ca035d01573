// Seam widths and switches, seam corners, the offset line parallel to an edge run, the offset
// dialog's checks and commands, the mirrored strip and the extraction of a split part: what
// the dialogs accept and refuse, what the geometry becomes, and that every command undoes.
#include "undofixture.h"

#include <math.h>

#include <algorithm>
#include <functional>

#include "design/commands/mirrorext.h"
#include "design/commands/offsetdlg.h"
#include "design/commands/offsetline.h"
#include "design/commands/seamcorners.h"
#include "design/commands/seamwidthcmd.h"
#include "design/tools/selection.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/seamwidth.h"
#include "patmodel/gradedbound.h"
#include "patmodel/patlinks.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"
#include "platform/toolbox/pstrings.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/pstrconcat.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/tests/dialogclicks.h"

namespace {

using namespace undotest;

// The vertices form a circular list, so the walk stops when it is back at the first one, and a
// null start is not allowed. Positions come out in ring order beginning with the vertex passed in,
// which lets callers compare counts and the first point before and after a command.
std::vector<DPoint> ringOf(VertexRec *first) {
  std::vector<DPoint> a;
  VertexRec *v = first;
  do {
    a.push_back(v->pos);
    v = v->next;
  } while (v != first);
  return a;
}

// These tables hold the dialog item numbers of a radio group. They are passed to setRadioGroup
// along with the item to switch on and the length of the table, so the length given there must
// match the array.
const short kaNotch447[3] = {25, 26, 27};
const short kaType448[7] = {10, 11, 12, 13, 14, 15, 16};

int patCount() {
  int n = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
  return n;
}

// Looks at the edges leaving each outline vertex in the current document; cut lines and split
// lines are not searched. Every pattern must have an outline, because the loop body reads the
// vertex before testing for the end. Tests use it to show that a command has left no working marks
// behind.
bool anyEdgeMarked() {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    VertexRec *v = (*p)->outline;
    do {
      if (isEdgeMarked(v->outEdge)) return true;
      v = v->next;
    } while (v != (*p)->outline);
  }
  return false;
}

// Fixture that swaps the base fixture's resources and document for ones carrying the strings,
// alerts and menu texts these commands need. It also builds patterns with seam allowance and runs
// offset commands without going through their dialog.
class SeamOffsetTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    // The document and resource file from the base SetUp are given up first, so that the sources
    // joined below are the ones in use and the new document is made after them.
    disposePatDoc(gCurPatDoc);
    if (refNum_ > 0) CloseResFile(refNum_);
    std::string source = readSource("strings.txt") + readSource("alerts.txt") +
                         readSource("editcmds.txt");
    useResources(source.c_str());
    // Texts and dialogs are brought up once before the block count is taken. Memory that stays
    // allocated after a first use is then already in the baseline, and does not look like growth
    // caused by a test.
    Str255 text;
    for (short list : {kUndoTextList, kRedoTextList})
      for (short i = 1; i <= 127; i++) GetIndString(text, list, i);
    for (short list : {1000, 1001, 1005, 1006})
      for (short i = 1; i <= 130; i++) GetIndString(text, list, i);
    Str255 name;
    makeQuotedNameMsg("x", name);  // the texts it reads stay loaded
    errorMessage(kErrOffsetNotGraded, name);
    doMessage(kMsgNoSeamAllowance);
    askByIndex(kQuestionMixedWidths, 4);
    for (short id : {(short)kSeamWidthDialogId, (short)kOffsetDialogId, (short)kPatSeamDialogId,
                     (short)kSeamCornerDialogId, (short)kSeamCornerOneSidedDialogId})
      withDialog(id, [](DialogPtr) {});
    // The warm-up calls above raise real messages, alerts and questions, so the logs are emptied
    // before a test counts or reads entries.
    alertLogClear();
    clearMessageLog();
    clearBeepLog();
    clearQuestionLog();
    // Taken after the warm-up and before newPatDoc, so the count includes the loaded resources but
    // not the document the test works on.
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    // These options are globals that outlive a test. Fixing them here means a test that sets one
    // to 1 and then stops at a failed ASSERT cannot change how the next one runs.
    gOffsetOptA9 = 0;
    gOffsetOptB9 = 1;
    gOffsetOptB10 = 0;
    gOffsetOptB15 = 0;
  }
  void TearDown() override {
    clearOffsetModes();
    gOffsetDist = gOffsetDist2 = 0.0;
    UndoTest::TearDown();
  }
  /* A pattern with its seam allowance switched on, its outline the sew line. */
  PatRec **seamPat(const std::vector<DPoint> &pts, const char *name = nullptr) {
    PatRec **p = addPat(pts, name);
    (*p)->seamMode = (uint8_t)(((*p)->seamMode | kSeamFollows) & ~kSeamExchanged);
    return p;
  }
  PatRec **rect(const char *name = nullptr) { return seamPat({{0, 0}, {100, 0}, {100, 40}, {0, 40}}, name); }
  // Edge k is the one leaving outline vertex k, so on rect() 0 is the bottom, 1 the right side, 2
  // the top and 3 the left. The edge is added to what is already selected; call deselectAll first
  // to replace the selection. The cached selection summary has to be invalidated afterwards or the
  // command may work from the old one.
  static void selectEdgeAt(PatRec **p, int k) {
    selectEdge(nthVertex(p, k)->outEdge, 1);
    invalSelSummary();
  }
  /* Command 56 or 58 run as the dialog would after OK: the mode's flags and the distance. */
  int32_t runOffset(int32_t mode, double typed, int32_t code = kCodeOffsetLine) {
    gOffsetMode = mode;
    // Flags from an earlier run are dropped before the new ones are set. Mode 4 needs two of them,
    // its own and that of mode 0.
    clearOffsetModes();
    if (mode == 0 || mode == 4) gLineOffsetMode0 = 1;
    if (mode == 1) gLineOffsetMode1 = 1;
    if (mode == 4) gLineOffsetMode4 = 1;
    // Typed distances are in centimetres and the model has 5 units to one, so 2 becomes 10. Modes
    // other than 4 ignore the sign typed and always pass a negative distance; mode 4 keeps it, so
    // 2 gives 10 and -2 gives -10.
    gOffsetDist = mode == 4 ? 5 * typed : -5 * fabs(typed);
    int32_t r = doUndoableCmd(code, 1, 1, offsetCmdCallback, cmdArgs(mode));
    // Cleared whether or not the command succeeded, so the next command or dialog in the same test
    // starts with no mode active.
    clearOffsetModes();
    gOffsetMode = -1;
    return r;
  }
  static void expectPt(DPoint p, double x, double y, const char *what) {
    EXPECT_NEAR(p.x, x, 1e-6) << what;
    EXPECT_NEAR(p.y, y, 1e-6) << what;
  }
};

/* ---------------------------------------------------------------- the offset line */

TEST_F(SeamOffsetTest, OffsetLineEndsWhereTheMovedRunMeetsTheOutline) {
  // Each case moves an edge 2 cm, that is 10 units, into the pattern. On the slanted shape the
  // left side runs from (0,0) to (20,40), so at y = 10 it has reached x = 5, and the right side
  // mirrors that at 95. In the collinear case only the middle piece from 30 to 70 is selected, yet
  // the line still runs from side to side.
  struct Case {
    const char *what;
    std::vector<DPoint> pts;
    int edge;
    DPoint a, b;
  } kaCase[] = {
      {"rectangle", {{0, 0}, {100, 0}, {100, 40}, {0, 40}}, 0, {0, 10}, {100, 10}},
      {"slanted sides", {{0, 0}, {100, 0}, {80, 40}, {20, 40}}, 0, {5, 10}, {95, 10}},
      {"collinear neighbours", {{0, 0}, {30, 0}, {70, 0}, {100, 0}, {100, 40}, {0, 40}}, 1,
       {0, 10}, {100, 10}},
  };
  for (const Case &c : kaCase) {
    PatRec **p = seamPat(c.pts, c.what);
    selectEdgeAt(p, c.edge);
    ASSERT_EQ(runOffset(0, 2.0), 1) << c.what;
    ASSERT_TRUE(patHasSplit(p)) << c.what;
    // The split's ring is circular too: ring is the line's start and ring->prev its end.
    VertexRec *r = (*p)->split->ring;
    expectPt(r->pos, c.a.x, c.a.y, c.what);
    expectPt(r->prev->pos, c.b.x, c.b.y, c.what);
    // Besides the coordinates, the split must name the outline edges its two ends rest on, since
    // those links are what later code cuts along.
    EXPECT_TRUE(isPtNearEdge(r->pos, (*p)->split->startEdge, 0.25)) << c.what;
    EXPECT_TRUE(isPtNearEdge(r->prev->pos, (*p)->split->endEdge, 0.25)) << c.what;
    EXPECT_EQ(patCount(), 1) << c.what << ": the working duplicate is gone";
    EXPECT_FALSE(anyEdgeMarked()) << c.what;
    // Undo takes the line away.
    ASSERT_EQ(undoCmd(gCurPatDoc), 1);
    EXPECT_FALSE(patHasSplit((*gCurPatDoc)->firstPat)) << c.what;
    // A fresh document for each case keeps firstPat and the count of one pattern meaningful on the
    // next pass.
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
  }
}

TEST_F(SeamOffsetTest, AnOffsetLineThatMeetsNothingFailsAndLeavesTheDocument) {
  PatRec **p = rect();
  selectEdgeAt(p, 0);
  // The serialised text covers the document as a whole, so comparing it catches a leftover
  // duplicate or a half-made split as well as moved points.
  const std::string before = serialise(gCurPatDoc);
  EXPECT_EQ(runOffset(0, 60.0), 0);  // 300 model units: beyond the top edge
  EXPECT_EQ(serialise(gCurPatDoc), before);
  // A command that fails must not leave a step in the undo list.
  EXPECT_EQ(list()->count, 0);
  EXPECT_FALSE(anyEdgeMarked());
}

TEST_F(SeamOffsetTest, AGradedLineFollowsEverySizeAndASizeEndingElsewhereIsReported) {
  // Sizes 0, 1 and 2 around the base: the right side moves 1 cm a size outward.
  auto grade = [](PatRec **p, std::vector<int> moving, DPoint step, int32_t base = 0) {
    // Gives every outline vertex its own rule for three sizes. Vertices whose index, counted from
    // the outline's first vertex, is in moving shift by step for each size away from the base; the
    // others get zero deltas.
    VertexRec *v = (*p)->outline;
    int i = 0;
    do {
      GRuleRec **r = newGRule(base, 3);
      bool moves = std::find(moving.begin(), moving.end(), i) != moving.end();
      for (int32_t s = 0; s < 3; s++) {
        // With base 0 the factors are 0, 1 and 2; with base 1 they are -1, 0 and 1, so the base
        // size itself never moves.
        const double k = s - base;
        (*r)->deltas[s] = moves ? DPoint{step.x * k, step.y * k} : DPoint{0, 0};
        (*r)->isExplicit[s] = 1;
        (*r)->sizeNames[s] = dupSizeName(s == 0 ? "S" : s == 1 ? "M" : "L", nullptr);
      }
      v->gRule = r;
      v = v->next;
      i++;
    } while (v != (*p)->outline);
  };
  PatRec **p = rect("graded");
  grade(p, {1, 2}, {1, 0});
  selectEdgeAt(p, 0);
  ASSERT_EQ(runOffset(0, 2.0), 1);
  VertexRec *a = (*p)->split->ring, *b = a->prev;
  for (int32_t s = 0; s < 3; s++) {
    expectPt(gradedVertexPos(a, s), 0, 10, "start");
    // Deltas are in centimetres, so each size adds 5 units: the end lies at 100, 105 and 110 while
    // the start stays at 0.
    expectPt(gradedVertexPos(b, s), 100 + 5 * s, 10, "end on the moved side");
  }
  EXPECT_EQ(alertLogCount(), 0);

  // With the base in the middle, the size below it is graded from its own outline: there the
  // bottom right corner moves 2 cm in and the top one stays, so the line meets the slanted side
  // a quarter of the way up.
  PatRec **m = seamPat({{0, 100}, {100, 100}, {100, 140}, {0, 140}}, "middle base");
  grade(m, {1, 2}, {1, 0}, 1);
  (*nthVertex(m, 1)->gRule)->deltas[0] = DPoint{-2, 0};
  (*nthVertex(m, 2)->gRule)->deltas[0] = DPoint{0, 0};
  // The edge chosen on the previous pattern would otherwise stay selected next to the new one.
  deselectAll(gCurPatDoc, 1);
  selectEdgeAt(m, 0);
  ASSERT_EQ(runOffset(0, 2.0), 1);
  b = (*m)->split->ring->prev;
  // In size 0 the right side runs from (90,100) to (100,140). The line at y = 110 is a quarter of
  // the way up, so it ends at 90 + 10 / 4 = 92.5. Size 1 is the base at 100, and size 2 moves out
  // by 1 cm to 105.
  const double wantX[3] = {92.5, 100, 105};
  for (int32_t s = 0; s < 3; s++) expectPt(gradedVertexPos(b, s), wantX[s], 110, "end");
  EXPECT_EQ(alertLogCount(), 0);

  // A point on the right side at y = 5 climbs 2 cm a size: in the larger sizes the line ends
  // on the edge below it, not on the one it ends on in the base size.
  PatRec **q = seamPat({{200, 0}, {300, 0}, {300, 5}, {300, 40}, {200, 40}}, "climbing");
  // Each size lifts the point by 10 units, to y = 5, 15 and 25. The line at y = 10 therefore
  // passes above it in the base size and below it in the other two.
  grade(q, {2}, {0, 2});
  deselectAll(gCurPatDoc, 1);
  selectEdgeAt(q, 0);
  // The command still counts as done; the missing grading is only reported through the error alert
  // checked below.
  ASSERT_EQ(runOffset(0, 2.0), 1);
  EXPECT_TRUE(patHasSplit(q)) << "the line stays, ungraded";
  ASSERT_GE(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(alertLogCount() - 1, &rec));
  EXPECT_EQ(rec.kind, kAlertLogError);
  EXPECT_EQ(rec.entry, kErrOffsetNotGraded);
  EXPECT_EQ(pstr(rec.text), "Pattern 'climbing'") << "the word and the quoted name apart";
}

/* ---------------------------------------------------------------- dialog 418 */

TEST_F(SeamOffsetTest, OffsetDialogChecksTheDistances) {
  // The smallest distance must be exceeded: 0.1 is refused and 0.11 accepted. Mode 0 takes no
  // negative amount, while mode 4 does and keeps the sign. Mode 2 reads two amounts of which the
  // first may not be larger, so 1 and 2 give -5 and -10. A first amount of 0 there turns the mode
  // into 3 with the second amount as the only distance.
  struct Case {
    int32_t mode;
    const char *d1, *d2;
    int ok;
    short beep;
    double dist, dist2;
    int32_t modeAfter;
  } kaCase[] = {
      {0, "0.1", "", 0, kBeepDistTooSmall, 0, 0, 0},
      {0, "0.11", "", 1, 0, -0.55, 0, 0},
      {0, "-2", "", 0, kBeepBadDistance, 0, 0, 0},
      {0, "x", "", 0, kBeepBadDistance, 0, 0, 0},
      {0, "0", "", 0, kBeepBadDistance, 0, 0, 0},
      {1, "2", "", 1, 0, -10, 0, 1},
      {4, "-2", "", 1, 0, -10, 0, 4},
      {4, "2", "", 1, 0, 10, 0, 4},
      {4, "0.05", "", 0, kBeepDistTooSmall, 0, 0, 4},
      {2, "3", "2", 0, kBeepFirstAmountLarger, 0, 0, 2},
      {2, "1", "2", 1, 0, -5, -10, 2},
      {2, "0", "2", 1, 0, -10, 0, 3},
      {2, "1", "0", 0, kBeepBadDistance, 0, 0, 2},
  };
  for (const Case &c : kaCase) {
    clearBeepLog();
    // Set again for every case, because readOffsetDlg can itself change the mode from 2 to 3.
    gOffsetMode = c.mode;
    clearOffsetModes();
    if (c.mode == 2) gLineOffsetMode2 = 1;
    int ok = -1;
    withDialog(kOffsetDialogId, [&](DialogPtr d) {
      initOffsetDlg(d);
      setText(d, kOdDist, c.d1);
      setText(d, kOdDist2, c.d2);
      ok = readOffsetDlg(d);
    });
    EXPECT_EQ(ok, c.ok) << c.mode << " " << c.d1 << " " << c.d2;
    EXPECT_EQ(gLastBeepMessage, c.beep) << c.mode << " " << c.d1 << " " << c.d2;
    // After a refusal the distances and mode are not compared, so the values in those rows of the
    // table have no effect.
    if (c.ok) {
      EXPECT_NEAR(gOffsetDist, c.dist, 1e-12) << c.mode << " " << c.d1;
      EXPECT_NEAR(gOffsetDist2, c.dist2, 1e-12) << c.mode << " " << c.d1;
      EXPECT_EQ(gOffsetMode, c.modeAfter) << c.mode << " " << c.d1;
      if (c.modeAfter == 3) {
        // The switch to mode 3 has to move the flag as well as the number, or the command would
        // see both modes as active.
        EXPECT_TRUE(gLineOffsetMode3 && !gLineOffsetMode2);
      }
    }
  }
  gOffsetMode = -1;
}

TEST_F(SeamOffsetTest, CancellingTheDialogClearsEveryFlagAndRecordsNothing) {
  PatRec **p = rect();
  selectEdgeAt(p, 0);
  // Indexed by mode, so the order must follow the mode numbers 0 to 4; modes 0 and 4 share one
  // command code.
  const int32_t aCode[5] = {kCodeOffsetLine, kCodeMirrorExtend, kCodeSpread, kCodeSpreadPivot, kCodeOffsetLine};
  for (int32_t mode : {0, 1, 2, 3, 4}) {
    EXPECT_EQ(doOffsetDlgCmd(aCode[mode], mode), 0);
    EXPECT_FALSE(lineOffsetModeActive()) << mode;
    EXPECT_FALSE(anyEdgeMarked()) << mode;
    EXPECT_EQ(list()->count, 0) << mode;
  }
  // A pattern without seam allowance may not be changed this way.
  (*p)->seamMode &= (uint8_t)~kSeamFollows;
  // Emptied so that the message checked below can only come from the call that follows.
  clearMessageLog();
  EXPECT_EQ(doOffsetDlgCmd(kCodeOffsetLine, 0), 0);
  EXPECT_EQ(gLastMessage, kMsgCannotChange);
}

TEST_F(SeamOffsetTest, MovingEdgesBySignedDistancesGoesBothWaysAndUndoes) {
  PatRec **p = rect();
  const std::vector<DPoint> before = ringOf((*p)->outline);
  for (double d : {2.0, -2.0}) {
    // The loop runs the command twice on one document, so whatever the last pass or its undo left
    // selected is cleared first.
    deselectAll(gCurPatDoc, 1);
    selectEdgeAt(p, 0);
    ASSERT_EQ(runOffset(4, d), 1) << d;
    // The bottom edge moved down (outward) for 2 and up for -2; the sides follow.
    std::vector<DPoint> after = ringOf((*p)->outline);
    ASSERT_EQ(after.size(), 4u) << d;
    // A distance of 2 puts the bottom edge at y = -10 and -2 puts it at y = 10. Two vertices at
    // that height in a ring of four mean the corners themselves moved and no new points were put
    // in.
    double y = -5 * d;
    int onBottom = 0;
    for (DPoint q : after)
      if (fabs(q.y - y) < 1e-6) onBottom++;
    EXPECT_EQ(onBottom, 2) << d;
    EXPECT_EQ((*p)->cutLine, nullptr) << "the old outline is no cut line";
    EXPECT_FALSE(anyEdgeMarked());
    ASSERT_EQ(undoCmd(gCurPatDoc), 1);
    // Fetched from the document again, as the pattern may not be the same handle after an undo,
    // and the next pass needs a valid one.
    p = (*gCurPatDoc)->firstPat;
    EXPECT_EQ(ringOf((*p)->outline).size(), before.size());
    expectPt((*p)->outline->pos, before[0].x, before[0].y, "undone");
  }
}

/* ---------------------------------------------------------------- strips */

TEST_F(SeamOffsetTest, MirrorStripContinuesOrMirrorsTheSides) {
  // The strip is 2 cm, or 10 units, deep on the top edge at y = 40. The trapezoid's right side
  // gains 20 in x over 40 in height, which is 5 over 10, so mirrored about the top it goes from
  // 100 back to 95 at y = 50, and the left one from 0 to 5.
  struct Case {
    const char *what;
    std::vector<DPoint> pts;
    double top;
    std::vector<DPoint> want;  // the strip's far corners
  } kaCase[] = {
      {"rectangle", {{0, 0}, {100, 0}, {100, 40}, {0, 40}}, 40, {{100, 50}, {0, 50}}},
      // Sides leaning outward toward the top: the strip's sides lean back inward.
      {"trapezoid", {{20, 0}, {80, 0}, {100, 40}, {0, 40}}, 40, {{95, 50}, {5, 50}}},
  };
  for (const Case &c : kaCase) {
    PatRec **p = seamPat(c.pts, c.what);
    selectEdgeAt(p, 2);
    ASSERT_EQ(runOffset(1, 2.0, kCodeMirrorExtend), 1) << c.what;
    ASSERT_EQ(patCount(), 1) << c.what;
    p = (*gCurPatDoc)->firstPat;
    std::vector<DPoint> ring = ringOf((*p)->outline);
    double maxY = -1;
    for (DPoint q : ring) maxY = std::max(maxY, q.y);
    EXPECT_NEAR(maxY, c.top + 10, 1e-6) << c.what;
    // Corners are looked up by position, so the test does not depend on where the ring starts or
    // which way it runs.
    for (DPoint w : c.want) {
      bool found = false;
      for (DPoint q : ring)
        if (fabs(q.x - w.x) < 1e-6 && fabs(q.y - w.y) < 1e-6) found = true;
      EXPECT_TRUE(found) << c.what << ": corner " << w.x << " " << w.y;
    }
    ASSERT_EQ(undoCmd(gCurPatDoc), 1);
    EXPECT_EQ(ringOf((*(*gCurPatDoc)->firstPat)->outline).size(), c.pts.size()) << c.what;
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
  }
}

TEST_F(SeamOffsetTest, StripSidePointsLieAsFarFromTheEdgeAsTheStripIsWide) {
  PatRec **p = rect();
  selectEdgeAt(p, 2);
  gOffsetOptB15 = 1;
  ASSERT_EQ(runOffset(1, 2.0, kCodeMirrorExtend), 1);
  gOffsetOptB15 = 0;
  p = (*gCurPatDoc)->firstPat;
  int found = 0;
  VertexRec *v = (*p)->outline;
  do {
    // The strip is 10 units wide and the edge lies at y = 40, so the extra points are expected at
    // y = 30, one on each side of the rectangle.
    if (fabs(v->pos.y - 30) < 1e-6 && (fabs(v->pos.x) < 1e-6 || fabs(v->pos.x - 100) < 1e-6)) {
      found++;
      EXPECT_EQ(v->kind, kVertexCurve) << v->pos.x;
    }
    EXPECT_FALSE(v->flags & kVFlagRunMark) << "no tag is left";
    v = v->next;
  } while (v != (*p)->outline);
  EXPECT_EQ(found, 2);
}

TEST_F(SeamOffsetTest, SeamCornerVariantGivesTheWidthAndMirroringCorners) {
  PatRec **p = rect();
  selectEdgeAt(p, 2);
  // With this option the command sets a seam width and corner settings on the chosen edge in place
  // of building a strip.
  gOffsetOptB10 = 1;
  ASSERT_EQ(runOffset(1, 2.0, kCodeMirrorExtend), 1);
  gOffsetOptB10 = 0;
  EXPECT_EQ(ringOf((*p)->outline).size(), 4u) << "no geometry added";
  EdgeRec *top = nthVertex(p, 2)->outEdge;
  // The width is stored as a positive amount, 2 cm times 5, although the distance passed to the
  // command was -10.
  EXPECT_NEAR(top->ringSeamWidth, 10, 1e-12);
  EXPECT_EQ(top->start->cornerType, kCornerTypeStart);
  EXPECT_EQ(top->end->cornerType, kCornerTypeEnd);
  EXPECT_EQ(top->start->cornerMode, 2);
  // The two ends get opposite sides, 1 for the start and 2 for the end, because each corner
  // mirrors toward its own neighbouring edge.
  EXPECT_EQ(top->start->cornerSide, 1);
  EXPECT_EQ(top->end->cornerSide, 2);
  EXPECT_EQ(gMirrorCornerSeam, 0);
}

TEST_F(SeamOffsetTest, ExtractingTakesThePartBeyondTheSplitAndUndoRemovesIt) {
  PatRec **p = rect("whole");
  // The line runs from the bottom edge, 0, to the top edge, 2, and cuts the rectangle into two
  // halves 50 wide.
  addSplitLine(p, {{50, 0}, {50, 40}}, 0, 2);
  selectWhole(p);
  invalSelSummary();
  ASSERT_EQ(doExtractSplitPartCmd(), 1);
  EXPECT_EQ(patCount(), 2);
  EXPECT_FALSE(patHasSplit(p));
  EXPECT_EQ(ringOf((*p)->outline).size(), 4u) << "the pattern itself keeps its outline";
  // The extracted part is put at the head of the document's list, so firstPat is no longer the
  // original pattern.
  PatRec **part = (*gCurPatDoc)->firstPat;
  ASSERT_NE(part, p);
  double minX = 1e9, maxX = -1e9;
  for (DPoint q : ringOf((*part)->outline)) {
    // The part's shift is kept in pendingOffset and not yet in its vertices, so it is added to get
    // real positions. Being the same for every vertex, it cancels out in the width.
    minX = std::min(minX, q.x + (*part)->pendingOffset.x);
    maxX = std::max(maxX, q.x + (*part)->pendingOffset.x);
  }
  EXPECT_NEAR(maxX - minX, 50, 1e-6) << "half of the pattern";
  EXPECT_TRUE(isPatSelected(part, 1));
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(patCount(), 1);
  // Undo has to bring the split line back as well as remove the part, since extracting used it up.
  EXPECT_TRUE(patHasSplit((*gCurPatDoc)->firstPat));
}

/* ---------------------------------------------------------------- dialog 411 */

TEST_F(SeamOffsetTest, SeamWidthDialogChecks) {
  // Zero and negative widths are allowed here, unlike a plain offset distance. Only small positive
  // amounts up to 0.1 are refused, while 0.11 passes.
  struct Case {
    const char *typed;
    int ok;
    short beep;
  } kaCase[] = {{"0", 1, 0}, {"0.05", 0, kBeepTooSmall}, {"0.1", 0, kBeepTooSmall},
                {"0.11", 1, 0}, {"-1", 1, 0}, {"x", 0, kBeepWidthUnreadable}};
  gEdgeStartWidth = 5;
  gEdgeSecondWidth = 5;
  for (const Case &c : kaCase) {
    clearBeepLog();
    int ok = -1;
    withDialog(kSeamWidthDialogId, [&](DialogPtr d) {
      initEdgeSeamWidthDlg(d, gEdgeSecondWidth);
      setText(d, kSwWidth, c.typed);
      ok = readEdgeSeamWidthDlg(d);
    });
    EXPECT_EQ(ok, c.ok) << c.typed;
    EXPECT_EQ(gLastBeepMessage, c.beep) << c.typed;
  }
  // The -5 comes from the accepted -1. The unreadable x was tried after it, so this also shows
  // that a refused entry leaves the last width alone.
  EXPECT_NEAR(gEdgeSeamWidth, -5, 1e-12);
}

TEST_F(SeamOffsetTest, DifferentWidthsAskAndThenOfferTheDefault) {
  PatRec **p = rect();
  nthVertex(p, 0)->outEdge->ringSeamWidth = 5;   // 1.0 cm
  nthVertex(p, 1)->outEdge->ringSeamWidth = 7.5; // 1.5 cm
  selectWhole(p);
  invalSelSummary();
  // Stands for the answer Yes, which accepts that one width will replace the different ones; the
  // default in centimetres is then offered, converted to model units.
  gQuestionAnswer = 1;
  ASSERT_EQ(collectEdgeSeamWidth(), 1);
  EXPECT_EQ(gLastQuestion, kQuestionMixedWidths);
  EXPECT_NEAR(gEdgeSeamWidth, 5 * gDefaultSeamWidth, 1e-12);
  gQuestionAnswer = 0;
  EXPECT_EQ(collectEdgeSeamWidth(), 0) << "No keeps the dialog closed";
  // Without seam allowance the dialog does not open.
  (*p)->seamMode &= (uint8_t)~kSeamFollows;
  clearMessageLog();
  EXPECT_EQ(collectEdgeSeamWidth(), 0);
  EXPECT_EQ(gLastMessage, kMsgNoSeamAllowance);
}

TEST_F(SeamOffsetTest, ANegativeWidthOnAPositivePatternIsRefusedEdgeByEdge) {
  PatRec **p = rect();
  setRingSeamWidth((*p)->outline, 5);
  (*p)->upkeep |= kUpkeepHasSeam;
  selectEdgeAt(p, 0);
  selectEdgeAt(p, 1);
  clearBeepLog();
  gEdgeSeamWidth = -5;
  gEdgeSeamInside = 0;
  EXPECT_EQ(applyEdgeSeamWidth(), 0);
  // One beep for each of the two selected edges: the sign is checked edge by edge, not once for
  // the whole command.
  EXPECT_EQ(gBeepCount, 2);
  EXPECT_EQ(gLastBeepMessage, kBeepWidthSign);
  EXPECT_EQ(nthVertex(p, 0)->outEdge->ringSeamWidth, 5);
  // A positive width is taken, and the cut line is built.
  gEdgeSeamWidth = 10;
  EXPECT_EQ(applyEdgeSeamWidth(), 1);
  EXPECT_EQ(nthVertex(p, 0)->outEdge->ringSeamWidth, 10);
  EXPECT_EQ(nthVertex(p, 1)->outEdge->ringSeamWidth, 10);
  EXPECT_EQ(nthVertex(p, 2)->outEdge->ringSeamWidth, 5);
  // The cut line lies 10 outside the outline at the two edges and 5 at the others.
  ASSERT_NE((*p)->cutLine, nullptr);
  // Only the vertical extremes are compared. With the outline from y = 0 to 40, a cut line from
  // -10 to 45 gives the 10 below and the 5 above.
  double cy0 = 1e9, cy1 = -1e9, oy0 = 1e9, oy1 = -1e9;
  for (DPoint q : ringOf((*p)->cutLine)) {
    cy0 = std::min(cy0, q.y);
    cy1 = std::max(cy1, q.y);
  }
  for (DPoint q : ringOf((*p)->outline)) {
    oy0 = std::min(oy0, q.y);
    oy1 = std::max(oy1, q.y);
  }
  EXPECT_NEAR(oy0 - cy0, 10, 1e-6) << "the bottom edge";
  EXPECT_NEAR(cy1 - oy1, 5, 1e-6) << "the top edge";
}

/* ---------------------------------------------------------------- dialog 431 */

TEST_F(SeamOffsetTest, SwitchingALinkedCopysSeamOffReachesItsParentAndItsCopies) {
  PatRec **parent = rect("parent");
  PatRec **copy1 = seamPat({{200, 0}, {300, 0}, {300, 40}, {200, 40}}, "copy 1");
  PatRec **copy2 = seamPat({{400, 0}, {500, 0}, {500, 40}, {400, 40}}, "copy 2");
  ASSERT_EQ(linkChildPat(copy1, parent, 0, 0), 1);
  ASSERT_EQ(linkChildPat(copy2, parent, 0, 0), 1);
  (*(*gCurPatDoc)->state)->dispB |= 0x08;  // linked copies may be selected
  selectWhole(copy1);
  invalSelSummary();
  // OK without a change records nothing.
  uitest::postKey('\r', 0x24);
  EXPECT_EQ(doPatSeamSettingsCmd(), 0);
  EXPECT_EQ(list()->count, 0);
  // Only the copy was selected, so the dialog must have followed the link up before reading the
  // settings.
  EXPECT_EQ(gPatSeamPat, parent) << "the copy stands for its parent";
  // Off through the command body, as OK with the box cleared would do.
  gPatSeamOn = 0;
  // The command reads its new settings from these globals, and gPatSeamPat still holds the parent
  // found by the dialog call above.
  gPatSeamOutlineIsCut = 0;
  ASSERT_EQ(doUndoableCmd(kCodePatSeamSettings, 1, 0, applyPatSeamSettingsCallback, cmdArgs(0)), 1);
  for (PatRec **p : {parent, copy1, copy2}) EXPECT_FALSE((*p)->seamMode & kSeamFollows) << (*p)->name;
}

/* ---------------------------------------------------------------- dialogs 447 and 448 */

TEST_F(SeamOffsetTest, MixedCornerValuesAreLeftAloneUnlessChosen) {
  PatRec **p = rect();
  setRingSeamWidth((*p)->outline, 5);
  (*p)->upkeep |= kUpkeepHasSeam;
  VertexRec *a = nthVertex(p, 0), *b = nthVertex(p, 1), *m = nthVertex(p, 2);
  // Types 2 and 7 and lengths 0.8 and 1.2 differ, so both settings count as mixed. The third
  // vertex ends a mirror line and is selected as well, to show that it is passed over.
  a->cornerType = 2;
  b->cornerType = 7;
  b->cornerParam1 = 4;
  a->cornerLength = 0.8;
  b->cornerLength = 1.2;
  m->flags2 |= kVFlag2MirrorEnd;
  m->cornerType = 2;
  selectVertex(a, 1);
  selectVertex(b, 1);
  selectVertex(m, 1);
  invalSelSummary();
  // Has to run before the dialog: it puts the selection's common settings, or kMixed where they
  // differ, in the globals checked below.
  ASSERT_EQ(collectSeamCorners(), 1);
  EXPECT_EQ(gCornerType, kMixed);
  EXPECT_EQ(gCornerOneSided, 0);
  withDialog(kSeamCornerDialogId, [&](DialogPtr d) {
    initSeamCornerDlg(d);
    // With a mixed type no type button may be on, since one shown as chosen would be written to
    // every corner on OK.
    for (short item = 10; item <= 23; item++) EXPECT_FALSE(isCtlItemOn(d, item)) << item;
    setRadioGroup(d, 26, 3, kaNotch447);  // a slit notch
    ASSERT_EQ(readSeamCornerDlg(d), 1);
  });
  ASSERT_EQ(doUndoableCmd(kCodeSeamCorners, 0, 0, applySeamCornersCallback, cmdArgs(0)), 1);
  EXPECT_EQ(a->cornerType, 2);
  EXPECT_EQ(b->cornerType, 7);
  EXPECT_EQ(b->cornerParam1, 4) << "the corner length of a mixed type stays";
  EXPECT_EQ(a->cornerMode, 1);
  EXPECT_EQ(b->cornerMode, 1);
  EXPECT_EQ(a->cornerLength, 0.8) << "mixed notch lengths survive OK";
  EXPECT_EQ(b->cornerLength, 1.2);
  EXPECT_EQ(m->cornerMode, 0) << "a mirror-line vertex never changes";
  // A notch length of 0 is refused.
  withDialog(kSeamCornerDialogId, [&](DialogPtr d) {
    initSeamCornerDlg(d);
    setRadioGroup(d, 26, 3, kaNotch447);
    setText(d, 32, "0");
    clearBeepLog();
    EXPECT_EQ(readSeamCornerDlg(d), 0);
    EXPECT_EQ(gLastBeepMessage, kBeepBadCornerLength);
  });
}

TEST_F(SeamOffsetTest, OneSidedTypeFollowsTheEdgeWithTheSeamAndApplyIsOneUndoStep) {
  PatRec **p = rect();
  nthVertex(p, 0)->outEdge->ringSeamWidth = 5;  // only the bottom edge has seam allowance
  (*p)->upkeep |= kUpkeepHasSeam;
  // The bottom edge leaves start and arrives at end. Each corner therefore has seam on just one of
  // its two edges, but on opposite sides.
  VertexRec *start = nthVertex(p, 0), *end = nthVertex(p, 1);
  EXPECT_TRUE(isOneSidedSeamCorner(start));
  EXPECT_TRUE(isOneSidedSeamCorner(end));
  selectVertex(start, 1);
  selectVertex(end, 1);
  invalSelSummary();
  ASSERT_EQ(collectSeamCorners(), 1);
  ASSERT_EQ(gCornerOneSided, 1);
  // Marks that no Apply has happened yet, so the first one opens the undo step and the later ones
  // replace its result without adding more.
  gCornerFirstApply = 1;
  withDialog(kSeamCornerOneSidedDialogId, [&](DialogPtr d) {
    initSeamCornerDlg(d);
    setRadioGroup(d, 14, 7, kaType448);  // type 3
    EXPECT_EQ(applySeamCornerNow(d), 1);
    setRadioGroup(d, 16, 7, kaType448);  // type 11
    EXPECT_EQ(applySeamCornerNow(d), 1);
    // Going back to the first choice after type 11 shows that the last Apply decides the result.
    setRadioGroup(d, 14, 7, kaType448);
    EXPECT_EQ(applySeamCornerNow(d), 1);
  });
  // Cancel after the Applies: the settings stay, one step takes them back.
  EXPECT_EQ(start->cornerType, 3) << "its outgoing edge carries the seam";
  EXPECT_EQ(end->cornerType, 4) << "its incoming edge carries it";
  EXPECT_EQ(list()->count, 1);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  p = (*gCurPatDoc)->firstPat;
  // Back to 0, the value before the first of the three Applies, and not to an intermediate one.
  EXPECT_EQ(nthVertex(p, 0)->cornerType, 0);
  EXPECT_EQ(nthVertex(p, 1)->cornerType, 0);
}


/* A click on one of the dialog's boxes switches it once: the box clicked comes back on, the
   others as they were (before, the handler switched it back). */
TEST_F(SeamOffsetTest, AClickedOffsetBoxIsSwitchedOnce) {
  PatRec **p = rect();
  selectVertex(nthVertex(p, 0), 1);
  invalSelSummary();
  // Both boxes start off, so a box switched once ends at 1 and one switched twice would be back at
  // 0.
  gOffsetOptB10 = 0;
  gOffsetOptB15 = 0;
  // The click, the typed distance and the Return key are queued before the dialog opens, and its
  // event loop takes them in that order. A valid distance is needed, as OK is refused without one.
  click(kDlog, kOffsetDialogId, kOdCheck10);
  retype(kOffsetDialogId, kOdDist, "1");
  uitest::postKey('\r', 0x24);
  doOffsetDlgCmd(kCodeOffsetLine, 1);
  // Drops events the dialog did not use, so they cannot reach a later test.
  FlushEvents(everyEvent, 0);
  EXPECT_EQ(gOffsetOptB10, 1);
  EXPECT_EQ(gOffsetOptB15, 0);
}

}  // namespace
