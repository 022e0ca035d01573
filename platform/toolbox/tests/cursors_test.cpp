// Cursors from resources and built in, the key map by classic key code, and the mouse in local
// coordinates.
#include "platform/toolbox/cursors.h"

#include "platform/toolbox/tests/uiTestSupport.h"
#include "platform/toolbox/uiReadInt.h"

namespace {

using uitest::pt;

// Loads cursors from scripted resource text and makes them current, then checks the key map and
// mouse position that posted events leave behind. ResError and tbTemplateError are read right
// after the load that failed, before another load can replace the result. Input is posted before
// GetKeys or GetMouse is asked for it.
class Cursors : public uitest::UiTest {};

// Key codes pick single bits, lowest bit of a byte first: 0x3A is 58, so byte 7, bit 2.
bool held(const KeyMap map, unsigned code) { return (map[code / 8] >> (code % 8)) & 1; }

TEST_F(Cursors, FromResourcesBuiltInAndDamaged) {
  // A full record is 16 image words, 16 mask words, then the hot spot as v and h. 506 stops after
  // two words; 507 has v = 16, one past the last row, 15.
  useResources(
      "'CURS' 505 { hex \"FFFF 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "
      "0000 0000 FFFF FFFF 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "
      "0003 0007\" }\n"
      "'CURS' 506 { hex \"FFFF 0000\" }\n"
      "'CURS' 507 { hex \"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "
      "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "
      "0010 0000\" }\n");
  CursHandle h = GetCursor(505);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ((**h).data[0], 0xFFFF);
  EXPECT_EQ((**h).mask[1], 0xFFFF);
  EXPECT_EQ((**h).hotSpot.v, 3);
  EXPECT_EQ((**h).hotSpot.h, 7);
  EXPECT_EQ(GetCursor(505), h);  /* kept: the same handle again */
  SetCursor(*h);
  EXPECT_EQ(tbCurrentCursor()->hotSpot.h, 7);
  EXPECT_EQ(GetCursor(506), nullptr);
  EXPECT_EQ(ResError(), mapReadErr);
  EXPECT_EQ(GetCursor(507), nullptr);  /* hot spot outside the image */
  EXPECT_NE(std::string(tbTemplateError()).find("hot spot"), std::string::npos);
  EXPECT_EQ(GetCursor(999), nullptr);
  CursHandle watch = GetCursor(watchCursor);
  ASSERT_NE(watch, nullptr);
  SetCursor(*watch);
  EXPECT_EQ(tbCurrentCursor()->data[0], (**watch).data[0]);
  InitCursor();
  Cursor arrow;
  GetQDGlobalsArrow(&arrow);
  EXPECT_EQ(tbCurrentCursor()->mask[0], arrow.mask[0]);
}

TEST_F(Cursors, KeyMapFollowsKeysAndModifiers) {
  KeyMap map;
  uitest::postKey('s', 0x01, 0);
  GetKeys(map);
  EXPECT_TRUE(held(map, 0x01));
  EXPECT_FALSE(held(map, 0x3A));
  // Option and Shift reach the map through the modifiers of this key-up; no key-down is posted for
  // either.
  headlessPostEvent(keyUp, (0x01 << 8) | 's', pt(0, 0), optionKey | shiftKey);
  GetKeys(map);
  EXPECT_FALSE(held(map, 0x01));
  EXPECT_TRUE(held(map, 0x3A));  /* Option */
  EXPECT_TRUE(held(map, 0x38));  /* Shift */
  EXPECT_FALSE(held(map, 0x37));
}

TEST_F(Cursors, MouseIsReadInTheCurrentPortsCoordinates) {
  Rect r{100, 200, 300, 500};
  WindowPtr w = NewCWindow(nullptr, &r, nullptr, 1, documentProc, kWindowInFront, 0, 0);
  SetPortWindowPort(w);
  uitest::postDown(pt(150, 260));
  Point p;
  GetMouse(&p);
  // The content starts at global (100, 200), so 150 - 100 = 50 and 260 - 200 = 60.
  EXPECT_EQ(p.v, 50);
  EXPECT_EQ(p.h, 60);
  EXPECT_EQ(GetDblTime(), 30u);
  uitest::postUp(pt(150, 260));
}

} // namespace
