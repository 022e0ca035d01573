// The dialog of a new guide line, driven by posted input: the four choices, the refusals that
// keep the dialog open, and the split-line box.
#include <gtest/gtest.h>

#include <string>

#include "marker/model/guidedialog.h"
#include "marker/model/guidelines.h"
#include "markerdialogtest.h"
#include "services/prefs/newdocprefs.h"

namespace {

class GuideDialogTest : public MarkerDialogTest {
 protected:
  void SetUp() override {
    MarkerDialogTest::SetUp();
    setMarker(MrkDRect{0, 0, 1000, 400}, 800);
  }
  GuideLineRec **head() { return (*doc())->guides; }
  int lines() {
    int n = 0;
    for (GuideLineRec **g = head(); g; g = (*g)->next) n++;
    return n;
  }
  static void choose(short item) { click(kNewGuideDialogId, item); }
  static void distance(const std::string &text) { retype(kNewGuideDialogId, kNewGuideDistance, text); }
};

TEST_F(GuideDialogTest, EachChoicePlacesItsLine) {
  struct Case {
    short choice;
    const char *text;
    double position;
    uint8_t flags;
  } cases[] = {
      {kNewGuideFromStart, "10", 50, kGuideSelected},
      {kNewGuideFromEnd, "10", 750, kGuideSelected},
      {kNewGuideFromTop, "10", 50, kGuideSelected | kGuideAlong},
      {kNewGuideFromBottom, "10", 350, kGuideSelected | kGuideAlong},
      {kNewGuideFromStart, "200", 1000, kGuideSelected},  // on the fabric's far side: still on it
      {kNewGuideFromBottom, "80", 0, kGuideSelected | kGuideAlong},
  };
  for (const Case &c : cases) {
    distance(c.text);
    choose(c.choice);
    choose(1);
    EXPECT_TRUE(runNewGuideLineDialog()) << c.choice;
    ASSERT_NE(head(), nullptr);
    EXPECT_EQ((*head())->position, c.position) << c.choice;
    EXPECT_EQ((*head())->flags, c.flags) << c.choice;
    EXPECT_EQ((*(*(*doc())->patDoc)->state)->selectedGuides, 1) << "the new line alone";
  }
  EXPECT_EQ(beeps(), 0);
  // An imperial marker reads inches.
  (*(*doc())->patDoc)->units = kUnitsImperial;
  distance("1");
  choose(1);
  EXPECT_TRUE(runNewGuideLineDialog());
  EXPECT_NEAR((*head())->position, 2.54 * 5, 1e-9);
}

TEST_F(GuideDialogTest, RefusedDistancesBeepAndKeepTheDialogOpen) {
  struct Case {
    short choice;
    const char *text;
  } cases[] = {
      {kNewGuideFromStart, "-1"},  {kNewGuideFromStart, "x"},    {kNewGuideFromStart, "200.1"},
      {kNewGuideFromEnd, "160.1"}, {kNewGuideFromTop, "80.1"},   {kNewGuideFromBottom, "80.1"},
  };
  for (const Case &c : cases) {
    distance(c.text);
    choose(c.choice);
    choose(1);
  }
  choose(2);
  EXPECT_FALSE(runNewGuideLineDialog());
  EXPECT_EQ(beeps(), 6);
  EXPECT_EQ(lines(), 0);
  // After a refusal the dialog still takes a good value.
  distance("-5");
  choose(1);
  distance("5");
  choose(1);
  EXPECT_TRUE(runNewGuideLineDialog());
  EXPECT_EQ(beeps(), 7);
  EXPECT_EQ(lines(), 1);
}

TEST_F(GuideDialogTest, TheSplitBoxMakesASplitLineAcrossTheFabric) {
  // Along the fabric chosen, then the box: the choice goes back to the start of the marker and
  // the choices along the fabric are hidden, so a click where they stood does nothing.
  // 90 cm lies beyond the fabric's width, so a choice along it would be refused.
  distance("90");
  choose(kNewGuideFromBottom);
  const Point top = itemPoint(kNewGuideDialogId, kNewGuideFromTop);
  choose(kNewGuideSplitBox);
  uitest::postDown(top);
  uitest::postUp(top);
  choose(1);
  choose(2);  // only reached when OK was refused
  EXPECT_TRUE(runNewGuideLineDialog());
  EXPECT_EQ(beeps(), 0);
  EXPECT_EQ((*head())->flags, kGuideSelected | kGuideSplit);
  EXPECT_EQ((*head())->position, 450.0);
  FlushEvents(everyEvent, 0);
  // Clearing the box shows them again.
  distance("20");
  choose(kNewGuideSplitBox);
  choose(kNewGuideSplitBox);
  choose(kNewGuideFromTop);
  choose(1);
  EXPECT_TRUE(runNewGuideLineDialog());
  EXPECT_EQ((*head())->flags, kGuideSelected | kGuideAlong);
  // The end of the marker with the box set is a split line at the marker length less d.
  distance("20");
  choose(kNewGuideSplitBox);
  choose(kNewGuideFromEnd);
  choose(1);
  EXPECT_TRUE(runNewGuideLineDialog());
  EXPECT_EQ((*head())->flags, kGuideSelected | kGuideSplit);
  EXPECT_EQ((*head())->position, 700.0);
}

}  // namespace
