// gradingfixture.h: the grading commands' tests: the undo fixture with a window to post the
// second clicks of the multi-click commands into, and rules built from tables of deltas.
#ifndef VESTAMO_DESIGN_COMMANDS_TESTS_GRADINGFIXTURE_H
#define VESTAMO_DESIGN_COMMANDS_TESTS_GRADINGFIXTURE_H

#include "undofixture.h"

#include <string.h>

#include <string>
#include <vector>

#include "patmodel/garmentadd.h"
#include "patmodel/grule.h"
#include "patmodel/sizelists.h"
#include "patmodel/sizename.h"
#include "platform/display/headless.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"
#include "services/ui/messages.h"

namespace gradingtest {

using namespace undotest;

class GradingTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    /* The messages and reports these commands show stay loaded once read: read them before
       the blocks are counted. */
    const long before = tbMemLiveBlocks();
    ASSERT_EQ(initSizeTables(), 1);
    savedCount = gSizeCount;
    savedBase = gBaseSize;
    memcpy(savedFlags, gSizeFlags, sizeof savedFlags);
    for (int i = 0; i < kMaxSizes; i++) savedNames[i] = gSizeNames[i];
    char *names[1] = {nullptr};
    for (int32_t reason : {kSizeListsNameDiffers, kSizeListsCountDiffers, kSizeListsBaseDiffers})
      reportSizeMismatch(reason, 1, 0, names, kMsgRuleSizesDiffer, nullptr);
    for (short m : {48, 64, 70, 93}) doMessage(m);
    clearMessageLog();
    alertLogClear();
    clearBeepLog();
    live += tbMemLiveBlocks() - before;
    Rect bounds = {100, 100, 500, 700};
    window = NewCWindow(nullptr, &bounds, (ConstStringPtr) "\x04Test", 1, 0, (WindowPtr)-1, 0, 0);
    ASSERT_NE(window, nullptr);
    SetPortWindowPort(window);
    (*(*doc())->state)->zoom = 1.0;
  }
  void TearDown() override {
    gSizeCount = savedCount;
    gBaseSize = savedBase;
    memcpy(gSizeFlags, savedFlags, sizeof savedFlags);
    for (int i = 0; i < kMaxSizes; i++)
      strncpy(gSizeNames[i], savedNames[i].c_str(), kSizeNameBytes - 1);
    alertLogClear();
    DisposeWindow(window);
    UndoTest::TearDown();
  }
  /* A click at the model point m (zoom 1, no scrolling), for a command's next pick. */
  static void click(DPoint m) {
    Point p = {(short)m.y, (short)m.x};
    LocalToGlobal(&p);
    headlessPostEvent(mouseDown, 0, p, 0);
    headlessPostEvent(mouseUp, 0, p, 0);
  }
  /* A rule over names.size() sizes with the base; deltas by size (missing ones zero), every
     size but the base explicit unless explicitSizes is given. */
  static GRuleRec **rule(const std::vector<const char *> &names, int32_t base,
                         const std::vector<DPoint> &deltas,
                         const std::vector<int> &explicitSizes = {-1}) {
    const int32_t n = (int32_t)names.size();
    GRuleRec **r = newGRule(base, n);
    for (int32_t i = 0; i < n; i++) {
      (*r)->sizeNames[i] = dupSizeName(names[(size_t)i], nullptr);
      (*r)->deltas[i] = i < (int32_t)deltas.size() ? deltas[(size_t)i] : DPoint{0, 0};
      (*r)->isExplicit[i] = i != base;
    }
    if (explicitSizes.size() != 1 || explicitSizes[0] != -1) {
      for (int32_t i = 0; i < n; i++) (*r)->isExplicit[i] = 0;
      for (int i : explicitSizes) (*r)->isExplicit[i] = 1;
    }
    return r;
  }
  static std::vector<const char *> fiveSizes() { return {"XS", "S", "M", "L", "XL"}; }
  /* Every outline vertex of pat: a zero rule over the sizes (so the pattern has them). */
  static void zeroRules(PatRec **pat, const std::vector<const char *> &names, int32_t base) {
    VertexRec *v = (*pat)->outline;
    do {
      if (!v->gRule) v->gRule = rule(names, base, {});
      v = v->next;
    } while (v != (*pat)->outline);
  }
  long undoRecords() { return list()->count; }
  /* The program-wide sizes: names, base and in-use flags. */
  static void setProgramSizes(const std::vector<const char *> &names, int32_t base,
                              const std::vector<uint8_t> &inUse) {
    gSizeCount = (int32_t)names.size();
    gBaseSize = base;
    for (size_t i = 0; i < names.size(); i++) {
      strncpy(gSizeNames[i], names[i], kSizeNameBytes - 1);
      gSizeFlags[i] = i < inUse.size() ? inUse[i] : 1;
    }
  }
  int32_t savedCount = 0, savedBase = 0;
  uint8_t savedFlags[kMaxSizes] = {};
  std::string savedNames[kMaxSizes];
  WindowPtr window = nullptr;
};

}  // namespace gradingtest

#endif
