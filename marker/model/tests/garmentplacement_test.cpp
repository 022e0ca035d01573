// garmentplacement_test.cpp: the overlap and placement checks on a marker filled from a
// garment's files (FRONT, its mirrored partner and BACK over three sizes): pieces placed
// overlapping, abutting, apart and off the fabric give the overlap bits, the document's flag,
// the selection, the questions of the quiet check and the message of the interactive one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "garmentfixture.h"
#include "marker/model/mgarment.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/refresh.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"
#include "tools/rescomp/rescomp.h"

namespace {

class GarmentPlacementTest : public GarmentMarkerTest {
 protected:
  void SetUp() override {
    GarmentMarkerTest::SetUp();
    savedPlaced = gPlacedHooks;
    savedAnswer = gQuestionAnswer;
    clearQuestionLog();
    alertLogClear();
    g = readFixture(1, 0, 0, {2, 2, 2});
    ASSERT_EQ(refreshMarkerPieces(), 1);
    (*(*doc)->options)->fabricRect = {0, 0, 2000, 400};
  }
  /* The marker's own message list, compiled from its source and made the current file. */
  void useMarkerStrings() {
    std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/strings.txt");
    std::stringstream source;
    source << in.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(rescomp::compileResourceText(source.str(), "strings", bytes, error)) << error;
    path = ::testing::TempDir() + "placement_" + std::to_string(getpid()) + ".rsrc";
    ASSERT_TRUE(rescomp::saveResourceFile(path, bytes));
    ASSERT_EQ(OpenResFilePath(path.c_str(), &refNum), noErr);
  }
  void TearDown() override {
    if (refNum > 0) CloseResFile(refNum);
    if (!path.empty()) std::remove(path.c_str());
    gPlacedHooks = savedPlaced;
    gQuestionAnswer = savedAnswer;
    clearQuestionLog();
    GarmentMarkerTest::TearDown();
  }
  /* A piece of the entry (piece, size) placed with its box's top left corner at (left, top). */
  PatInstance **place(int32_t piece, int32_t size, double left, double top) {
    MPieceRec **e = (*g)->entries[piece][size];
    EXPECT_NE(e, nullptr);
    int32_t code = 0;
    takePieceFromStock(e, &code);
    const double *b = (*(*e)->outline)->box;
    PatInstance **p = newPatInstance(e, left - b[0], top - b[1], code, 1, doc);
    EXPECT_NE(p, nullptr);
    (*p)->flags &= (uint8_t)~kInstSelected;
    return p;
  }
  static void moveBoxTo(PatInstance **p, double left, double top) {
    const double *b = (*(*p)->outline)->box;
    movePatInstance(p, left - b[0] - (*p)->position.x, top - b[1] - (*p)->position.y);
    updatePatInstanceBox(p);
    gPlacedHooks.resortInstanceLists(gCurMarker);
  }
  static void select(PatInstance **p, bool on) {
    if (on) (*p)->flags |= kInstSelected;
    else (*p)->flags &= (uint8_t)~kInstSelected;
  }
  static bool overlaps(PatInstance **p) { return ((*p)->flags & kInstOverlaps) != 0; }
  static bool selected(PatInstance **p) { return ((*p)->flags & kInstSelected) != 0; }
  bool docOverlap() const { return ((*(*doc)->options)->flags & kMrkOptOverlap) != 0; }

  MGarmentRec **g = nullptr;
  PlacedHooks savedPlaced{};
  int savedAnswer = 0;
  short refNum = -1;
  std::string path;
};

TEST_F(GarmentPlacementTest, TheSelectionCheckMarksTheSelectedPiecesOnly) {
  // FRONT of size S is 150 x 90, BACK 120 x 80: BACK abutting FRONT's right side.
  PatInstance **front = place(0, 1, 0, 0), **back = place(backIndex, 1, 150, 5);
  PatInstance **other = place(backIndex, 1, 600, 0);
  select(back, true);
  select(other, true);
  checkSelectionOverlap();
  EXPECT_FALSE(overlaps(back) || overlaps(other) || overlaps(front)) << "abutting pieces";
  EXPECT_FALSE(docOverlap());

  struct Case {
    double left, top;
    bool overlap;
  } cases[] = {
      {149.96, 5, false},   // a sliver narrower than 0.05, though its 0.13 cm² pass the area limit
      {149.5, 5, true},     // half a unit across BACK's whole height
      {100, 20, true},      // well inside
      {150, 90, false},     // touching at FRONT's corner only
      {140, 89.5, true},    // a strip along FRONT's bottom edge
      {300, 0, false},      // apart again: every mark is cleared
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << ", " << c.top);
    moveBoxTo(back, c.left, c.top);
    checkSelectionOverlap();
    EXPECT_EQ(overlaps(back), c.overlap);
    EXPECT_EQ(overlaps(other), c.overlap) << "every selected piece is marked";
    EXPECT_FALSE(overlaps(front)) << "the unselected piece keeps its bit";
    EXPECT_EQ(docOverlap(), c.overlap);
  }
}

TEST_F(GarmentPlacementTest, AGradedSizeIsTestedOnItsOwnOutline) {
  // Size M's top right corner lies one unit out: beside BACK at the base size's edge, M's
  // FRONT reaches into it while S's only touches.
  PatInstance **back = place(backIndex, 1, 150, 5);
  for (int32_t size : {1, 2}) {
    SCOPED_TRACE(size);
    PatInstance **front = place(0, size, 0, 0);
    const double *b = (*(*front)->outline)->box;
    if (size == 1) EXPECT_NEAR(b[2] - b[0], 150, 1e-9);
    else EXPECT_GT(b[2] - b[0], 151);
    select(front, true);
    checkSelectionOverlap();
    EXPECT_EQ(overlaps(front), size == 2);
    checkAllOverlaps();
    EXPECT_EQ(overlaps(front), size == 2);
    EXPECT_EQ(overlaps(back), size == 2);
    EXPECT_EQ(removePatInstance(front, doc, 0), 1);
  }
}

TEST_F(GarmentPlacementTest, TheFullCheckMarksBothPiecesOfEveryPair) {
  PatInstance **front = place(0, 1, 0, 0), **partner = place(1, 1, 0, 100);
  PatInstance **back1 = place(backIndex, 1, 100, 50), **back2 = place(backIndex, 1, 400, 0);
  PatInstance **back3 = place(backIndex, 0, 400, 80);  // abuts back2 from below
  select(back2, true);
  checkAllOverlaps();
  // FRONT and its partner lie apart (90 high, at 0 and 100); BACK 1 lies over both, BACK 2
  // and BACK 3 only abut.
  EXPECT_TRUE(overlaps(front));
  EXPECT_TRUE(overlaps(partner));
  EXPECT_TRUE(overlaps(back1));
  EXPECT_FALSE(overlaps(back2));
  EXPECT_FALSE(overlaps(back3));
  EXPECT_TRUE(docOverlap());
  for (PatInstance **p : {front, partner, back1, back2, back3}) EXPECT_FALSE(selected(p));

  moveBoxTo(back1, 800, 0);
  checkAllOverlaps();
  for (PatInstance **p : {front, partner, back1, back2, back3}) EXPECT_FALSE(overlaps(p));
  EXPECT_FALSE(docOverlap());

  // The mirrored partner laid over FRONT.
  moveBoxTo(partner, 0, 0);
  checkAllOverlaps();
  EXPECT_TRUE(overlaps(front));
  EXPECT_TRUE(overlaps(partner));
  EXPECT_FALSE(overlaps(back1));
}

TEST_F(GarmentPlacementTest, OffTheFabricAtTheTopLeftAndBottom) {
  PatInstance **partner = place(1, 1, 10, 10);
  struct Case {
    double left, top;
    int out;
  } cases[] = {{10, -0.002, 0}, {10, -0.003, 1}, {-0.002, 10, 0},   {-0.003, 10, 1},
               {10, 310.002, 0}, {10, 310.003, 1}, {1950, 10, 0}};   // bottom at 400; right free
  for (const Case &c : cases) {
    moveBoxTo(partner, c.left, c.top);
    EXPECT_EQ(outsideFabric(partner), c.out) << c.left << ", " << c.top;
  }
}

TEST_F(GarmentPlacementTest, ThePlacementCheckAsksAndReports) {
  PatInstance **front = place(0, 1, 0, 10), **back = place(backIndex, 1, 200, 10);
  PatInstance **partner = place(1, 2, 400, 10);
  struct Case {
    double backLeft;    // 100 lies over FRONT
    double partnerTop;  // -5 sticks out at the top
    int answer;         // the unattended answer
    int quietResult;
    int questions;
    short lastQuestion;
    short message;      // of the interactive check
  } cases[] = {
      {200, 10, 0, 1, 0, 0, kMsgPlacementGood},
      {100, 10, 0, 0, 1, kAskOverlapGoOn, kMsgPlacementBad},
      {100, 10, 1, 1, 1, kAskOverlapGoOn, kMsgPlacementBad},
      {100, -5, 1, 1, 2, kAskOffFabricGoOn, kMsgPlacementBad},
      {100, -5, 0, 0, 1, kAskOverlapGoOn, kMsgPlacementBad},
      {200, -5, 0, 0, 1, kAskOffFabricGoOn, kMsgPlacementBad},
      {200, -5, 1, 1, 1, kAskOffFabricGoOn, kMsgPlacementBad},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.backLeft << " " << k.partnerTop << " " << k.answer);
    moveBoxTo(back, k.backLeft, 10);
    moveBoxTo(partner, 400, k.partnerTop);
    select(partner, true);  // an earlier selection does not survive the check
    gQuestionAnswer = k.answer;
    clearQuestionLog();
    EXPECT_EQ(checkMarkerPlacement(1), k.quietResult);
    EXPECT_EQ(gQuestionCount, k.questions);
    EXPECT_EQ(gLastQuestion, k.lastQuestion);
    EXPECT_EQ(docOverlap(), k.backLeft == 100);
    for (PatInstance **p : {front, back, partner}) EXPECT_FALSE(selected(p)) << "quiet";

    alertLogClear();
    clearQuestionLog();
    EXPECT_EQ(checkMarkerPlacement(0), 1);
    EXPECT_EQ(gQuestionCount, 0) << "the interactive check only reports";
    AlertLogRec rec{};
    ASSERT_TRUE(alertLogGet(alertLogCount() - 1, &rec));
    EXPECT_EQ(rec.kind, kAlertLogOwn);
    EXPECT_EQ(rec.entry, k.message);
    // The bad pieces are selected for the user, the good ones not.
    EXPECT_EQ(selected(front), k.backLeft == 100);
    EXPECT_EQ(selected(back), k.backLeft == 100);
    EXPECT_EQ(selected(partner), k.partnerTop < 0);
    EXPECT_EQ(overlaps(front), k.backLeft == 100);
    EXPECT_FALSE(overlaps(partner));
    for (PatInstance **p : {front, back, partner}) select(p, false);
  }
}

TEST_F(GarmentPlacementTest, EveryMessageAndQuestionOfTheCheckHasItsText) {
  useMarkerStrings();
  auto entry = [](short n) {
    Str255 text;
    GetIndString(text, kMessageStrList, n);
    return std::string((const char *)text + 1, text[0]);
  };
  for (short n : {kMsgPlacementGood, kMsgPlacementBad, kMsgMatchingBad})
    EXPECT_FALSE(entry(n).empty()) << n;
  for (short n : {kAskOverlapGoOn, kAskOffFabricGoOn, kAskNotAllPlaced}) {
    const std::string q = entry(n);
    ASSERT_FALSE(q.empty()) << n;
    EXPECT_EQ(q.back(), '?') << n << ": " << q;
  }
  EXPECT_NE(entry(kAskOffFabricGoOn), entry(kAskOverlapGoOn));
  EXPECT_NE(entry(kMsgPlacementGood), entry(kMsgPlacementBad));
}

}  // namespace
