// Spiral patterns: the band by turns and the line by length with its closing pattern; dialogs
// 444 and 443 from the program's resources, driven by posted keys.
#include <math.h>

#include "design/commands/slashspread.h"
#include "design/commands/spiralpat.h"
#include "design/commands/tests/undofixture.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/pickradius.h"
#include "geometry/spline.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/newdocprefs.h"
#include "services/util/numbertext.h"

namespace {

using namespace undotest;

double polyArea(VertexRec *first) {
  double a = 0;
  VertexRec *v = first;
  do {
    const bool spline = v->outEdge->curveType == kCurveSpline && v->outEdge->spline;
    if (spline) {
      const long n = splinePtCount(v->outEdge->spline);
      const DPoint *p = (const DPoint *)*v->outEdge->spline->pts;
      for (long k = 0; k + 1 < n; k++) a += p[k].x * p[k + 1].y - p[k + 1].x * p[k].y;
    } else {
      a += v->pos.x * v->next->pos.y - v->next->pos.x * v->pos.y;
    }
    v = v->next;
  } while (v != first);
  return fabs(a) / 2;
}

class SpiralTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    disposePatDoc(gCurPatDoc);
    std::string source = readSource("strings.txt") + readSource("alerts.txt") +
                         readSource("editcmds.txt") + readSource("spreaddialogs.txt");
    useResources(source.c_str());
    Str255 text;
    for (short list : {kUndoTextList, kRedoTextList})
      for (short i = 1; i <= 127; i++) GetIndString(text, list, i);
    for (short list : {1001, 1005, 1006})
      for (short i = 1; i <= 130; i++) GetIndString(text, list, i);
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    gSpiralWidth = 5.0;
    gSpiralLength = 100.0;
    gSpiralHalfTurns = 5;
    gSpiralGap = 0.2;
    gSpiralByLength = 0;
    unitsWas_ = gCurDocUnits;
    gCurDocUnits = curPatDocUnits;  /* as the program installs it */
  }
  void TearDown() override {
    gCurDocUnits = unitsWas_;
    for (short id : {(short)kSpiralDialogId, (short)kSpreadDialogId})
      for (ResType type : {ResType('D' << 24 | 'L' << 16 | 'O' << 8 | 'G'),
                           ResType('D' << 24 | 'I' << 16 | 'T' << 8 | 'L')})
        ReleaseResource(GetResource(type, id));
    gSpiralHalfTurns = 5;
    UndoTest::TearDown();
  }
  static void keys(const char *s) {
    for (; *s; s++) {
      if (*s == '\t') uitest::postKey(0x09, 0x30);
      else if (*s == '\r') uitest::postKey(0x0D, 0x24);
      else if (*s == 27) uitest::postKey(0x1B, 0x35);
      else uitest::postKey((uint8_t)*s, 0x00);
    }
  }
  uint8_t (*unitsWas_)(void) = nullptr;
  int countPats() {
    int n = 0;
    for (PatRec **p = (*doc())->firstPat; p; p = (*p)->next) n++;
    return n;
  }
};

// One half turn: a closed half-ring band D wide, between half circles of radius D/2 and 3D/2.
TEST_F(SpiralTest, OneHalfTurnIsAClosedHalfRingBand) {
  const double D = gPickRadius * 5.0;
  gSpiralHalfTurns = 1;
  CmdArgsRec args = cmdArgs(0);
  args.pt1 = makeDPt(200, 200);
  args.pt3 = makeDPt(gPickRadius * 100.0, D);
  ASSERT_EQ(doUndoableCmd(kCodeNewSpiral, 1, 0, spiralCmdCallback, args), 1);
  ASSERT_EQ(countPats(), 1);
  PatRec **p = (*doc())->firstPat;
  EXPECT_FALSE((*p)->attrs & kAttrOpen);
  VertexRec *first = (*p)->outline;
  ASSERT_EQ(countVertices(first), 4);
  int straight = 0;
  VertexRec *v = first;
  do {
    if (v->outEdge->curveType != kCurveSpline) {
      straight++;
      EXPECT_NEAR(hypot(v->next->pos.x - v->pos.x, v->next->pos.y - v->pos.y), D, 1e-6);
      EXPECT_NEAR(v->pos.y, 200, 1e-6) << "the band's ends lie on the centre's line";
    }
    v = v->next;
  } while (v != first);
  EXPECT_EQ(straight, 2);
  EXPECT_NEAR(polyArea(first), M_PI * D * D, M_PI * D * D * 0.01);
  EXPECT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(countPats(), 0);
}

// A length just above the first half circle: the line has two arcs, the second partial, and
// the turn beyond it is a closed pattern the line is a linked copy of. A length the first half
// circle already covers cannot be built: beep 103, nothing added.
TEST_F(SpiralTest, ByLengthJustAboveTheFirstHalfCircle) {
  const double D = gPickRadius * 5.0, first = M_PI * D / 2;
  ASSERT_EQ(makeSpiralByLength(makeDPt(0, 0), first + 10, D, 1), 1);
  ASSERT_EQ(countPats(), 2);
  PatRec **line = (*doc())->firstPat, **turn = (*line)->next;
  EXPECT_TRUE((*line)->attrs & kAttrOpen);
  EXPECT_EQ((*line)->parent, turn);
  EXPECT_TRUE((*line)->attrs & kAttrLinkedCopy);
  EXPECT_FALSE((*turn)->attrs & kAttrOpen);
  ASSERT_EQ(countVertices((*line)->outline), 3) << "start, first arc's end, the cut";
  double along = 0;
  int arcs = 0;
  VertexRec *v = (*line)->outline;
  do {
    if (v->outEdge->curveType == kCurveSpline) {
      arcs++;
      along += gPickRadius * edgeLength(v->outEdge);
    }
    v = v->next;
  } while (v != (*line)->outline);
  EXPECT_EQ(arcs, 2);
  EXPECT_NEAR(along, first + 10, 1.0);

  clearBeepLog();
  ASSERT_EQ(makeSpiralByLength(makeDPt(0, 0), first - 1, D, 1), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepSpiralNotBuilt);
  EXPECT_EQ(countPats(), 2);
}

// Dialog 444: 11 half turns beep 104 and a length below pi times the width beeps 102, the dialog
// staying open; an imperial document shows the width as 1.97, which reads back as 1.97 in.
TEST_F(SpiralTest, SpiralDialogChecksAndImperialWidth) {
  keys("5\t100\t11\r\x1b");
  EXPECT_EQ(runSpiralDialog(), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepSpiralTooMany);
  clearBeepLog();
  gSpiralHalfTurns = 5;
  gSpiralByLength = 1;
  keys("5\t15\r\x1b");
  EXPECT_EQ(runSpiralDialog(), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepSpiralTooShort);
  EXPECT_EQ(gSpiralLength, 100.0) << "nothing is stored from a refused dialog";
  (*doc())->units = kUnitsImperial;
  gSpiralByLength = 0;
  keys("\r");
  EXPECT_EQ(runSpiralDialog(), 1);
  EXPECT_NEAR(gSpiralWidth, 1.97 * 2.54, 1e-9);
}

// Dialog 443: a count of 0 beeps 51, amount 1 of 0.05 beeps 113, 4 and 3 beep 114; 2, 1 and 1
// are stored.
TEST_F(SpiralTest, SpreadDialogChecks) {
  struct Case {
    const char *keys;
    short beep;
  } const aCase[] = {{"0\r\x1b", kBeepSpreadCount},
                     {"1\t0.05\t1\r\x1b", kBeepSpreadSmall},
                     {"1\t4\t3\r\x1b", kBeepSpreadOrder}};
  for (const Case &c : aCase) {
    clearBeepLog();
    keys(c.keys);
    EXPECT_EQ(runSpreadDialog(), 0) << c.beep;
    EXPECT_EQ(gLastBeepMessage, c.beep);
  }
  keys("2\t1\t1\r");
  EXPECT_EQ(runSpreadDialog(), 1);
  EXPECT_EQ(gSlashCount, 2);
  EXPECT_EQ(gSpreadAmount1, 1.0);
  EXPECT_EQ(gSpreadAmount2, 1.0);
}

}  // namespace
