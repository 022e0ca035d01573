// The marker colour table and its foreground routines, drawn into an offscreen world: size
// colours by remainder, the save slot, and what happens without colour drawing.
#include <gtest/gtest.h>

#include "marker/app/draw/mrkcolors.h"
#include "output/draw/drawcolors.h"
#include "platform/toolbox/offscreen.h"
#include "services/util/environment.h"

namespace {

// Checks the marker colour table through the foreground colour that its routines leave in the
// current port. The fixture makes a small 32-bit offscreen world current for each test, so nothing
// has to be drawn: fore() reads the port's colour back and same() compares it exactly, channel by
// channel. The tests share the globals gColorOn and gCurColorIndex with the routines they call.
bool same(RGBColor a, RGBColor b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

class MrkColors : public ::testing::Test {
 protected:
  void SetUp() override {
    gColorOn = 1;
    initMarkerColors();
    Rect r = {0, 0, 8, 8};
    ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), 0);
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld((CGrafPtr)world, nullptr);
  }
  void TearDown() override {
    // The saved port becomes current again before the world is disposed, so the current port never
    // points at freed memory.
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    gColorOn = 1;
  }
  RGBColor fore() {
    RGBColor c;
    GetForeColor(&c);
    return c;
  }
  GWorldPtr world = nullptr;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
};

TEST_F(MrkColors, SizeColoursGoByTheRemainderOfTen) {
  struct Case {
    // 13 leaves 3 and gets entry 21; multiples of ten, -10 included, get 31. The C++ remainder
    // keeps the sign, so -3 stays -3 and gets entry 0, not the entry for 7.
    int32_t size, entry;
  } aCase[] = {{13, 21}, {-3, 0}, {0, 31}, {10, 31}, {20, 31}, {8, 9}, {1, 22}, {9, 27}, {-10, 31}};
  for (const Case &c : aCase) {
    EXPECT_EQ(garmentColorEntry(c.size), c.entry) << c.size;
    setGarmentColor(c.size);
    EXPECT_EQ(gCurColorIndex, c.entry);
    EXPECT_TRUE(same(fore(), gMrkColorTable[c.entry])) << c.size;
    restoreForeColor();
  }
  EXPECT_TRUE(same(gMrkColorTable[21], RGBColor{0x6AFF, 0xCBFE, 0x56FF}));
  EXPECT_TRUE(same(gPaneBackColor, RGBColor{0xF332, 0xF332, 0xF332}));
}

TEST_F(MrkColors, TheIndexRoutinesSaveAndRestoreTheForeground) {
  RGBColor start = {100, 200, 300};
  RGBForeColor(&start);
  setColorIndex(kMrkRed);
  EXPECT_TRUE(same(fore(), gMrkColorTable[kMrkRed]));
  restoreForeColor();
  EXPECT_TRUE(same(fore(), start));
  /* applyColorIndex saves nothing: the restore goes back to the earlier save. */
  setForeRGB(RGBColor{1, 2, 3});
  // Had this call saved too, the restore below would give {1, 2, 3} instead of start.
  applyColorIndex(kMrkGreen);
  EXPECT_EQ(gCurColorIndex, kMrkGreen);
  EXPECT_TRUE(same(fore(), gMrkColorTable[kMrkGreen]));
  restoreForeColor();
  EXPECT_TRUE(same(fore(), start));
}

TEST_F(MrkColors, WithoutColourDrawingOnlyTheDirectRoutinesChangeTheForeground) {
  RGBColor start = {100, 200, 300};
  RGBForeColor(&start);
  gColorOn = 0;
  // With colour off the index is still recorded, though the port's foreground stays as it was.
  setColorIndex(kMrkRed);
  EXPECT_EQ(gCurColorIndex, kMrkRed);
  EXPECT_TRUE(same(fore(), start));
  applyColorIndex(kMrkBlue);
  EXPECT_TRUE(same(fore(), start));
  setForeRGB(RGBColor{1, 2, 3});
  EXPECT_TRUE(same(fore(), RGBColor{1, 2, 3}));
  restoreForeColor();
  EXPECT_TRUE(same(fore(), RGBColor{1, 2, 3})) << "the restore does nothing";
  setForeYellow();
  EXPECT_TRUE(same(fore(), gMrkColorTable[kMrkYellow]));
  setForeBlueGrey();
  EXPECT_TRUE(same(fore(), gMrkColorTable[kMrkGreyCyan]));
}

} // namespace
