// dragmarker_test.cpp: on a marker filled from a garment's files (FRONT with its mirrored
// partner and BACK over three sizes, one piece of every entry placed in a row), a scripted drag,
// a held-key nudge and a duplication beyond the stock leave the stock counts, the sorted lists,
// the bundles and the overlap bits as a count from scratch gives them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "garmentfixture.h"
#include "marker/model/bundles.h"
#include "marker/model/dragpieces.h"
#include "marker/model/mrklist.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/piecegroups.h"
#include "marker/model/placedlists.h"
#include "patmodel/viewmap.h"
#include "platform/display/display.h"
#include "platform/display/headless.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/questions.h"
#include "services/util/program.h"
#include "shell/app/apphooks.h"

namespace {

void resetInput() {
  displayStart();
  uitest::disposeAllWindows();
  FlushEvents(everyEvent, 0);
  EventRecord e;
  while (GetNextEvent(everyEvent, &e)) {}
  headlessReset();
}

std::vector<EventKind> gKeys;
Boolean nextKey(EventMask, EventRecord *e, uint32_t, RgnHandle, short) {
  if (gKeys.empty()) return false;
  *e = EventRecord{gKeys.front(), 0x7D << 8, 0, Point{0, 0}, 0};
  gKeys.erase(gKeys.begin());
  return true;
}

class DragMarkerTest : public GarmentMarkerTest {
 protected:
  void SetUp() override {
    port_ = tbCurrentPort();
    resetInput();
    GarmentMarkerTest::SetUp();
    program_ = gProgram;
    scale_ = gMarkerViewScale;
    answer_ = gQuestionAnswer;
    app_ = gAppHooks;
    const Rect bounds = {0, 0, 600, 1200};
    ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld((CGrafPtr)world_, nullptr);
  }
  void TearDown() override {
    displayRunScript("/dev/null");
    if (!path_.empty()) unlink(path_.c_str());
    SetPort(port_);
    DisposeGWorld(world_);
    gProgram = program_;
    gMarkerViewScale = scale_;
    gQuestionAnswer = answer_;
    gAppHooks = app_;
    GarmentMarkerTest::TearDown();
    resetInput();
    SetPort(port_);
  }
  MrkStateRec *state() { return *(*(*doc)->patDoc)->state; }
  void selectOnly(PatInstance **p) {
    MrkCursor c;
    for (PatInstance **q = getFirstPatInstance(kOrderLeft, doc, &c); q; q = getNextPatInstance(&c))
      (*q)->flags &= (uint8_t)~kInstSelected;
    (*p)->flags |= kInstSelected;
    state()->selectedPieces = 1;
  }

  /* The stock, bundles, lists and overlap bits against a count from scratch. */
  void expectConsistent(const char *after) {
    SCOPED_TRACE(after);
    std::map<MPieceRec **, int32_t> placed;
    std::vector<PatInstance **> pieces;
    MrkCursor c;
    for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p; p = getNextVisPatInstance(&c)) {
      placed[(*p)->entry]++;
      pieces.push_back(p);
      /* The integer box the lists sort by follows the piece. */
      const double *b = (*(*p)->outline)->box;
      EXPECT_EQ((*p)->left, (int32_t)floor(b[0] + (*p)->position.x));
      EXPECT_EQ((*p)->right, (int32_t)ceil(b[2] + (*p)->position.x));
      EXPECT_EQ((*p)->top, (int32_t)floor(b[1] + (*p)->position.y));
      EXPECT_EQ((*p)->bottom, (int32_t)ceil(b[3] + (*p)->position.y));
    }
    for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
      const int32_t n = placed.count(e) ? placed[e] : 0;
      EXPECT_EQ((*e)->remaining, (*e)->total - n) << "entry " << (*e)->id;
      const int32_t copies = garmentCopyCount(e);
      int32_t open = 0;
      for (int32_t j = 0; j < copies && (*e)->copyCounts; j++) open += (*e)->copyCounts[j];
      const int32_t inBundles = n < (*e)->total ? n : (*e)->total;
      EXPECT_EQ(open, copies * (*e)->perGarment - inBundles) << "entry " << (*e)->id;
    }
    /* Each sorted list holds every piece once, in its order. */
    for (int order : {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom}) {
      int32_t n = 0, last = 0;
      bool first = true;
      for (PatInstance **p = getFirstVisPatInstance(order, doc, &c); p; p = getNextVisPatInstance(&c), n++) {
        const int32_t key = order == kOrderLeft ? (*p)->left : order == kOrderRight ? (*p)->right
                            : order == kOrderTop ? (*p)->top : (*p)->bottom;
        if (!first) {
          if (order == kOrderLeft || order == kOrderTop) EXPECT_GE(key, last) << "order " << order;
          else EXPECT_LE(key, last) << "order " << order;
        }
        first = false;
        last = key;
      }
      EXPECT_EQ(n, (int32_t)pieces.size()) << "order " << order;
    }
    /* The full check marks exactly the pieces that overlap another. */
    checkAllOverlaps();
    for (PatInstance **p : pieces) {
      bool any = false;
      for (PatInstance **q : pieces) any = any || (q != p && piecesOverlap(p, q));
      EXPECT_EQ(((*p)->flags & kInstOverlaps) != 0, any);
    }
  }

  GrafPtr port_ = nullptr;
  GWorldPtr world_ = nullptr;
  ProgramKind program_ = kProgramDesign;
  double scale_ = 1;
  int answer_ = 0;
  AppHooks app_{};
  std::string path_;
};

TEST_F(DragMarkerTest, ADragANudgeAndADuplicationKeepStockListsAndBundlesInStep) {
  readFixture(1, 0, 0, {1, 2, 2});
  ASSERT_EQ(refreshMarkerPieces(), 1);
  (*(*doc)->options)->fabricRect = {0, 0, 4000, 400};
  std::vector<PatInstance **> row;
  const double end = placeRow(&row);
  (*(*doc)->options)->markerLength = end;
  gProgram = kProgramMarker;
  gMarkerViewScale = 1;
  state()->scale = 1;
  ASSERT_GE(row.size(), 6u);
  expectConsistent("the row");

  /* The first piece dragged down by 200 and along by 40. */
  selectOnly(row[0]);
  const DPoint before = (*row[0])->position;
  path_ = ::testing::TempDir() + "dragmarker_" + std::to_string(getpid()) + ".txt";
  std::ofstream(path_) << "press 20 20\nmove 40 120\nmove 60 220\nrelease 60 220\n";
  displayRunScript(path_.c_str());
  EventRecord e;
  Point start = {0, 0};
  for (int i = 0; i < 50; i++)
    if (GetNextEvent(mDownMask, &e)) {
      start = e.where;
      break;
    }
  DPoint total;
  PatInstance **onto = nullptr;
  ASSERT_TRUE(dragSelection(start, kDragEndAtMouseUp, &total, &onto));
  EXPECT_DOUBLE_EQ(total.x, 40);
  EXPECT_DOUBLE_EQ(total.y, 200);
  EXPECT_DOUBLE_EQ((*row[0])->position.x, before.x + 40);
  expectConsistent("the drag");

  /* The second piece nudged down three times. */
  selectOnly(row[1]);
  const double y = (*row[1])->position.y;
  gAppHooks.waitEvent = nextKey;
  headlessPostEvent(keyDown, 0x7D << 8, Point{0, 0}, 0);
  GetNextEvent(keyDownMask, &e);
  gKeys = {autoKey, autoKey, keyUp};
  ASSERT_TRUE(nudgeSelectionKey(0x7D));
  EXPECT_DOUBLE_EQ((*row[1])->position.y, y + 3);
  expectConsistent("the nudge");

  /* Every piece duplicated to the end, beyond the stock where it has none. */
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p; p = getNextVisPatInstance(&c))
    (*p)->flags |= kInstSelected;
  state()->selectedPieces = (int32_t)row.size();
  gQuestionAnswer = 1;
  clearQuestionLog();
  ASSERT_TRUE(duplicateSelection());
  EXPECT_EQ(gQuestionCount, 1);
  int32_t visible = 0;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p; p = getNextVisPatInstance(&c)) visible++;
  EXPECT_EQ(visible, 2 * (int32_t)row.size());
  expectConsistent("the duplication");
}

}  // namespace
