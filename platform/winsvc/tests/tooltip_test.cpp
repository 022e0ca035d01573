// Tooltips over a palette window: shown after the hover delay, gone after 8,000 ms, driven with
// the test's own ticks.
#include "platform/winsvc/tooltip.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/toolbox/tests/uiTestSupport.h"

namespace {

class Tooltips : public uitest::UiTest {};

TEST_F(Tooltips, ShowAfterTheHoverDelayAndGoAfter8Seconds) {
  SetFrameSize(1024, 768);
  Rect bounds{100, 100, 300, 400};
  WindowPtr w = NewCWindow(nullptr, &bounds, nullptr, true, 0, kWindowInFront, false, 0);
  Rect tool{10, 10, 40, 40}, other{10, 50, 40, 80};
  ToolInfoRec rec{}, rec2{};
  TooltipPtr tip = createTooltip(w, &tool, "Select", &rec);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(rec.size, kToolInfoSize);
  TooltipPtr tip2 = createTooltip(w, &other, "Rectangle", &rec2);
  Point over{static_cast<short>(100 + 20), static_cast<short>(100 + 20)};
  Point away{static_cast<short>(100 + 150), static_cast<short>(100 + 150)};
  Point onOther{static_cast<short>(100 + 20), static_cast<short>(100 + 60)};
  Rect box;
  uint32_t t = 1000;
  tbTooltipIdle(over, t);
  tbTooltipIdle(over, t + kTooltipHoverTicks - 1);
  EXPECT_EQ(tbShownTooltip(&box), nullptr);
  tbTooltipIdle(over, t + kTooltipHoverTicks);
  ASSERT_NE(tbShownTooltip(&box), nullptr);
  EXPECT_EQ(std::string(tbShownTooltip(&box)), "Select");
  EXPECT_GT(box.top, over.v);  // below the pointer
  uint32_t shown = t + kTooltipHoverTicks;
  tbTooltipIdle(over, shown + 8000 * 60 / 1000 - 1);
  EXPECT_NE(tbShownTooltip(nullptr), nullptr);
  tbTooltipIdle(over, shown + 8000 * 60 / 1000);
  EXPECT_EQ(tbShownTooltip(nullptr), nullptr);
  tbTooltipIdle(over, shown + 2000);  // resting on: it does not come back
  EXPECT_EQ(tbShownTooltip(nullptr), nullptr);
  // Another tool, after its own delay; a new text shows next time; leaving hides it.
  setTooltipText(tip2, &rec2, "Box");
  tbTooltipIdle(onOther, 5000);
  tbTooltipIdle(onOther, 5000 + kTooltipHoverTicks);
  ASSERT_NE(tbShownTooltip(nullptr), nullptr);
  EXPECT_EQ(std::string(tbShownTooltip(nullptr)), "Box");
  tbTooltipIdle(away, 5100);
  EXPECT_EQ(tbShownTooltip(nullptr), nullptr);
  // An inactive tooltip shows nothing; a moved tool answers at its new place.
  activateTooltip(tip, &rec, 0);
  tbTooltipIdle(over, 6000);
  tbTooltipIdle(over, 6000 + kTooltipHoverTicks);
  EXPECT_EQ(tbShownTooltip(nullptr), nullptr);
  activateTooltip(tip, &rec, 1);
  Rect moved{100, 100, 130, 130};
  setTooltipRect(tip, &rec, &moved);
  Point overMoved{static_cast<short>(100 + 110), static_cast<short>(100 + 110)};
  tbTooltipIdle(overMoved, 7000);
  tbTooltipIdle(overMoved, 7000 + kTooltipHoverTicks);
  EXPECT_NE(tbShownTooltip(nullptr), nullptr);
  tbTooltipsHide();  // a key or a click
  EXPECT_EQ(tbShownTooltip(nullptr), nullptr);
  tbDisposeTooltip(tip);
  tbDisposeTooltip(tip2);
  DisposeWindow(w);
}

// Tip texts are in the documents' character set: they reach the record and the screen through
// the installed translation, for a new tooltip and for a changed text alike.
TEST_F(Tooltips, TextsGoThroughTheInstalledTranslation) {
  SetFrameSize(1024, 768);
  Rect bounds{100, 100, 300, 400};
  WindowPtr w = NewCWindow(nullptr, &bounds, nullptr, true, 0, kWindowInFront, false, 0);
  // a stand-in table: the file set's 0x80 and 0x8A are the host's 0xC4 and 0xE4
  gTooltipTextHook = [](long count, unsigned char *text) {
    for (long i = 0; i < count; i++) text[i] = text[i] == 0x80 ? 0xC4 : text[i] == 0x8A ? 0xE4 : text[i];
  };
  Rect tool{10, 10, 40, 40};
  ToolInfoRec rec{};
  TooltipPtr tip = createTooltip(w, &tool, "\x80rmel", &rec);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::string(rec.text), "\xC4rmel");
  Point over{static_cast<short>(100 + 20), static_cast<short>(100 + 20)};
  tbTooltipIdle(over, 1000);
  tbTooltipIdle(over, 1000 + kTooltipHoverTicks);
  ASSERT_NE(tbShownTooltip(nullptr), nullptr);
  EXPECT_EQ(std::string(tbShownTooltip(nullptr)), "\xC4rmel");
  setTooltipText(tip, &rec, "L\x8Ange");
  EXPECT_EQ(std::string(rec.text), "L\xE4nge");
  tbTooltipIdle(Point{250, 250}, 2900);  // away and back
  tbTooltipIdle(over, 3000);
  tbTooltipIdle(over, 3000 + kTooltipHoverTicks);
  ASSERT_NE(tbShownTooltip(nullptr), nullptr);
  EXPECT_EQ(std::string(tbShownTooltip(nullptr)), "L\xE4nge");
  // without a translation the text stays as given
  gTooltipTextHook = nullptr;
  setTooltipText(tip, &rec, "\x80");
  EXPECT_EQ(std::string(rec.text), "\x80");
  tbDisposeTooltip(tip);
  DisposeWindow(w);
}

}  // namespace
