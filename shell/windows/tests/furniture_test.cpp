// Tests of the pattern window's furniture: the palette strip's layout and pictures, the snap
// buttons dimmed outside the tool's range, the modified mark, and the window's tooltips; with
// the program's own pictures and string lists compiled into a resource file.
#include "shell/windows/furniture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/toolbox/resources.h"
#include "platform/toolbox/tooltips.h"
#include "shell/windows/pwintips.h"
#include "shell/windows/tests/windowstest.h"
#include "tools/rescomp/rescomp.h"

namespace {

std::string readSource(const char *name) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FurnitureTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    const std::string source = readSource("palette.txt") + readSource("strings.txt");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(rescomp::compileResourceText(
        source, std::string(VESTAMO_SOURCE_DIR) + "/resources/design/palette.txt", bytes, error))
        << error;
    // The process id in the name keeps test processes that run at the same time from overwriting
    // or unlinking one another's file.
    path_ = ::testing::TempDir() + "furniture_" + std::to_string(getpid()) + ".rsrc";
    ASSERT_TRUE(rescomp::saveResourceFile(path_, bytes));
    ASSERT_EQ(OpenResFilePath(path_.c_str(), &refNum_), noErr);
    gFurniturePicturesRequired = 1;
    // WindowsTest::SetUp has already run this once, before the resource file was open; it runs
    // again now that the pictures can be found and are required.
    initDocWindows();
  }
  // The base class disposes of the windows while the resource file is still open, and only then is
  // the file closed and unlinked. The digitizer hook goes back to returning 0 because a test may
  // have replaced it.
  void TearDown() override {
    gFurniturePicturesRequired = 0;
    gDigitizerSetUpHook = [] { return 0; };
    tbTooltipsHide();
    WindowsTest::TearDown();
    CloseResFile(refNum_);
    unlink(path_.c_str());
  }
  static DocStateRec *st() { return *(*gCurPatDoc)->state; }
  /* The window drawn again from scratch. */
  static void redraw(WindowPtr w) {
    Rect port;
    GetWindowPortBounds(w, &port);
    InvalWindowRect(w, &port);
    settle();
  }
  // The pixels come row by row, so the point (h, v) is entry v * width + h: in a window 800 wide,
  // (770, 14) is entry 11970. The mask drops the top byte and leaves 24 bits to compare.
  static uint32_t pixel(WindowPtr w, short h, short v) {
    Rect r;
    GetWindowContentRect(w, &r);
    std::vector<uint32_t> all = pixelsOf(w);
    return all[(size_t)v * (size_t)(r.right - r.left) + (size_t)h] & 0xFFFFFF;
  }
  // Right and bottom are exclusive. Unlike pixel, this keeps the top byte, so compare a block with
  // another block and not with a 24-bit colour.
  static std::vector<uint32_t> block(WindowPtr w, const Rect &b) {
    Rect r;
    GetWindowContentRect(w, &r);
    std::vector<uint32_t> all = pixelsOf(w), out;
    for (short v = b.top; v < b.bottom; v++)
      for (short h = b.left; h < b.right; h++) out.push_back(all[(size_t)v * (size_t)(r.right - r.left) + (size_t)h]);
    return out;
  }
  /* Where the mouse rests long enough for a tip: its text, "" for none. */
  static std::string tipAt(WindowPtr w, const Rect &local) {
    // A tip left by an earlier call is hidden first so that it can't be taken for this one's. The
    // two idle calls pass made-up tick counts for the same point, the second one tick past the
    // hover time, so the test need not wait.
    tbTooltipsHide();
    Point g = global(w, (short)((local.left + local.right) / 2), (short)((local.top + local.bottom) / 2));
    tbTooltipIdle(g, 1000);
    tbTooltipIdle(g, 1000 + kTooltipHoverTicks + 1);
    Rect box;
    const char *text = tbShownTooltip(&box);
    return text ? text : "";
  }
  std::string path_;
  short refNum_ = -1;
};

// Buttons are 24 pixels square and repeat every 27. Button 4 starts at 3 + 4 * 27 = 111; button 17
// begins the second column at left 30. Seventeen rows need 17 * 27 + 3 = 462 pixels and two
// columns 2 * 27 + 3 = 57.
TEST_F(FurnitureTest, TheStripIsLaidOutFromTheButtonPicture) {
  EXPECT_EQ(gPaletteWidth, 57);
  EXPECT_EQ(gPaletteRect.bottom - gPaletteRect.top, 462);
  EXPECT_EQ(gPaletteRect.right, 57);
  struct Case {
    int index;
    Rect r;
  } cases[] = {{0, {3, 3, 27, 27}},     {4, {111, 3, 135, 27}},   {16, {435, 3, 459, 27}},
               {17, {3, 30, 27, 54}},   {27, {273, 30, 297, 54}}, {33, {435, 30, 459, 54}}};
  for (const Case &c : cases) {
    const Rect &r = gButtonRects[c.index];
    EXPECT_EQ(r.top, c.r.top) << c.index;
    EXPECT_EQ(r.left, c.r.left) << c.index;
    EXPECT_EQ(r.bottom, c.r.bottom) << c.index;
    EXPECT_EQ(r.right, c.r.right) << c.index;
  }
  EXPECT_EQ(gPWinRects[5].right, 27);
  EXPECT_EQ(gPWinRects[6].left, 28);
  EXPECT_EQ(gPWinRects[9].left, 57);
  EXPECT_EQ(gPWinRects[9].bottom, 28);
  EXPECT_EQ(gPWinRects[10].left, 57);
  EXPECT_EQ(gPWinRects[10].top, 28);
  EXPECT_EQ(gPWinRects[10].right, 81);
  // The fields start 22 pixels right of the 57-pixel strip and repeat every 95, so field 7 starts
  // at 79 + 570 = 649.
  EXPECT_EQ(gReadoutRects[1].left, 79);
  EXPECT_EQ(gReadoutRects[1].right, 150);
  EXPECT_EQ(gReadoutRects[7].left, 57 + 22 + 95 * 6);
  EXPECT_EQ(gReadoutRects[7].top, 5);
  EXPECT_EQ(gReadoutRects[7].bottom, 24);
  EXPECT_EQ(gZoomControlWidth, 57);
  EXPECT_EQ(gZoomControlHeight, 40);
  int sum = 0;
  for (int32_t n : gGroupToolCount) sum += n;
  EXPECT_EQ(sum, 37);
}

// A group's pictures start at 20600 + 100 * group, and the variant's place in the group is added:
// 402 gives 21000 + 2 = 21002. Group 0 has the variants 51 and 52, which give 20601 and 20602.
TEST_F(FurnitureTest, GroupButtonsShowTheirRememberedVariant) {
  WindowPtr w = openWindow();
  struct Case {
    int group;
    int32_t variant;
    int32_t picture;
  } cases[] = {{4, 402, 21002}, {4, 401, 21001}, {4, 4, 21000}, {0, 52, 20602},
               {0, 51, 20601}, {0, 0, 20600},    {6, 603, 21203}, {1, 1, 20700}};
  for (const Case &c : cases) {
    st()->groupTool[c.group] = c.variant;
    EXPECT_EQ(groupButtonPicture(c.group), c.picture) << c.variant;
  }
  EXPECT_EQ(groupButtonPicture(16), 22201);  /* no digitizer: the dimmed look */
  gDigitizerSetUpHook = [] { return 1; };
  EXPECT_EQ(groupButtonPicture(16), 22200);
  EXPECT_EQ(groupButtonPicture(17), 0);

  /* On screen: the button of group 4 holds picture 21002 pixel for pixel. */
  st()->groupTool[4] = 402;
  redraw(w);
  // Button 4 occupies {111, 3, 135, 27}. Its first row and column are left out here and in the
  // spare copy below, which leaves 23 by 23 pixels to compare.
  const std::vector<uint32_t> shown = block(w, Rect{112, 4, 135, 27});
  SetPortWindowPort(w);
  Rect spare = {200, 200, 224, 224};
  drawPictureScaled(21002, &spare);
  EXPECT_EQ(block(w, Rect{201, 201, 224, 224}), shown);
}

// A button counts as dimmed when its rows from the window's own update differ from the same rows
// after drawSnapButton(k, 0). Tool 4 has the range 5 to 10 in edit mode 0, hence five d and six
// dots. Button 8 is expected dimmed for tools 0, 2 and 5 although it lies inside their mode 0
// range.
TEST_F(FurnitureTest, SnapButtonsOutsideTheToolsRangeAreDimmed) {
  WindowPtr w = openWindow();
  struct Case {
    int32_t tool;
    const char *dimmed;   /* one letter per snap button: d dimmed */
  } cases[] = {{8, "ddddddddddd"}, {5, "........d.."}, {4, "ddddd......"},
               {2, "dddd....d.."}, {401, "ddddd......"}, {0, "........d.."}};
  for (const Case &c : cases) {
    st()->tool = c.tool;
    st()->snapMode = 64;
    redraw(w);
    // The column starts at the window's top row, so a button's top and bottom serve as row numbers
    // in the block without an offset.
    const Rect column = {0, gButtonRects[kSnapButtonBase].left, gButtonRects[kSnapButtonBase + 10].bottom,
                         gButtonRects[kSnapButtonBase].right};
    const std::vector<uint32_t> drawn = block(w, column);
    SetPortWindowPort(w);
    SetOrigin(0, 0);
    for (short k = 0; k < 11; k++) drawSnapButton(k, 0);
    const std::vector<uint32_t> plain = block(w, column);
    /* Button k's rows of the column. */
    const size_t rowLen = (size_t)(column.right - column.left);
    std::string got;
    for (int k = 0; k < 11; k++) {
      const Rect &b = gButtonRects[kSnapButtonBase + k];
      bool differs = false;
      for (size_t i = (size_t)b.top * rowLen; i < (size_t)b.bottom * rowLen; i++) differs |= drawn[i] != plain[i];
      got += differs ? 'd' : '.';
    }
    EXPECT_EQ(got, c.dimmed) << "tool " << c.tool;
  }
}

// The edit mode can override the tool: mode 47 gives 4 to 10 even for tool 8, which has nothing in
// mode 0, and mode 41 gives nothing to tool 5, which has the full range in mode 0. An empty range
// is 0 and -1, so a loop from first to last runs no times.
TEST_F(FurnitureTest, SnapRangeOfEveryToolAndEditMode) {
  struct Case {
    int32_t tool, mode;
    short first, last;
  } cases[] = {
      {0, 41, 0, 10},   {51, 41, 0, 10},  {52, 41, 0, 10},  {5, 41, 0, -1},   {0, 42, 0, -1},
      {0, 46, 0, -1},   {0, 49, 0, -1},   {0, 50, 0, -1},   {0, 55, 0, -1},   {0, 69, 0, -1},
      {0, 73, 0, -1},   {0, 75, 0, -1},   {0, 78, 0, -1},   {0, 80, 0, -1},   {0, 47, 4, 10},
      {8, 47, 4, 10},   {0, 52, 0, 3},    {0, 48, 0, 10},   {0, 0, 0, 10},    {3, 0, 0, 10},
      {5, 0, 0, 10},    {6, 0, 0, 10},    {10, 0, 0, 10},   {15, 0, 0, 10},   {51, 0, 0, 10},
      {52, 0, 0, 10},   {301, 0, 0, 10},  {601, 0, 0, 10},  {1201, 0, 0, 10}, {1, 0, 4, 10},
      {2, 0, 4, 10},    {7, 0, 4, 10},    {17, 0, 4, 10},   {1001, 0, 4, 10}, {4, 0, 5, 10},
      {401, 0, 5, 10},  {402, 0, 5, 10},  {701, 0, 5, 10},  {8, 0, 0, -1},    {9, 0, 0, -1},
      {11, 0, 0, -1},   {12, 0, 0, -1},   {13, 0, 0, -1},   {14, 0, 0, -1},   {16, 0, 0, -1},
      {602, 0, 0, -1},  {702, 0, 0, -1},  {1002, 0, 0, -1}, {1401, 0, 0, -1}};
  for (const Case &c : cases) {
    short first = -7, last = -7;
    snapRangeFor(c.tool, c.mode, &first, &last);
    EXPECT_EQ(first, c.first) << c.tool << " in " << c.mode;
    EXPECT_EQ(last, c.last) << c.tool << " in " << c.mode;
  }
  short first = -7, last = -7;
  getSnapRange(&first, &last);  /* no document */
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, -1);
}

// The narrowest width that shows the mark grows by one field's pitch: 665 with six fields and 665
// + 95 = 760 with seven. One pixel less shows none.
TEST_F(FurnitureTest, ModifiedMarkIsDrawnOnlyRightOfTheLastField) {
  WindowPtr w = openWindow();
  st()->dispA |= kDispAModified;
  const uint32_t frame = 0x616161, back = 0xF3F3F3;
  struct Case {
    short width;
    int fields;
    bool drawn;
  } cases[] = {{800, 6, true}, {665, 6, true}, {664, 6, false}, {500, 6, false},
               {800, 7, true}, {760, 7, true}, {759, 7, false}};
  for (const Case &c : cases) {
    st()->readoutMode = c.fields;
    SizeWindow(w, c.width, 500, 1);
    redraw(w);
    const short h = (short)(c.width - 15 - 15);
    const uint32_t at = pixel(w, h, 14);
    if (c.drawn) {
      EXPECT_EQ(at, frame) << c.width << " with " << c.fields;
    } else {
      EXPECT_NE(at, frame) << c.width << " with " << c.fields;
      if (c.fields == 6) {
        EXPECT_EQ(at, back) << c.width;
      }
    }
  }
  // With seven fields the mark was drawn at width 800, so its absence here comes from the flag and
  // not from the width.
  st()->dispA &= (uint8_t)~kDispAModified;
  SizeWindow(w, 800, 500, 1);
  redraw(w);
  EXPECT_NE(pixel(w, 800 - 30, 14), frame);
}

// Entries are numbered from 1 through the groups in order, with a group's variants side by side:
// group 0 takes 1 to 3, group 1 starts at 4, and 402 is the third of group 4, at 8 + 2 = 10.
TEST_F(FurnitureTest, ToolTipsFollowTheGroupsVariant) {
  WindowPtr w = openWindow();
  struct Case {
    int group;
    int32_t variant;
    int entry;
  } cases[] = {{4, 4, 8}, {4, 401, 9}, {4, 402, 10}, {0, 0, 1}, {0, 51, 2}, {0, 52, 3},
               {1, 1, 4}, {6, 603, 15}, {16, 16, 37}};
  for (const Case &c : cases) {
    st()->groupTool[c.group] = c.variant;
    EXPECT_EQ(toolTooltipIndex(c.group, w), c.entry) << c.variant;
  }
  for (int g = 0; g < 17; g++) st()->groupTool[g] = g;
  EXPECT_EQ(tipAt(w, gButtonRects[0]), "Select");
  st()->groupTool[0] = 52;
  updateToolTooltip(52, w);
  EXPECT_EQ(tipAt(w, gButtonRects[0]), "Select split lines, patterns and inner points");
  EXPECT_EQ(tipAt(w, gButtonRects[4]), "Add a corner");
  EXPECT_EQ(tipAt(w, gButtonRects[kSnapButtonBase + 2]), "Parallel to the reference line");
}

// The state is written directly here, so setTooltipActive follows each change to bring the slot
// into line before the tip is read.
TEST_F(FurnitureTest, RulerCornerAndEntryFieldTipsFollowWhatIsShown) {
  WindowPtr w = openWindow();
  st()->dispA &= (uint8_t)~kDispARulers;
  setTooltipActive(kRulerCornerTipSlot, w);
  EXPECT_EQ(tipAt(w, gPWinRects[10]), "");
  st()->dispA |= kDispARulers;
  setTooltipActive(kRulerCornerTipSlot, w);
  EXPECT_EQ(tipAt(w, gPWinRects[10]), "Ruler origin: drag to move the rulers' zero");

  st()->readoutMode = 6;
  setTooltipActive(kEntryFieldTipSlot, w);
  EXPECT_EQ(tipAt(w, gReadoutRects[7]), "");
  EXPECT_EQ(tipAt(w, gReadoutRects[1]), "Horizontal position");
  st()->readoutMode = 7;
  setTooltipActive(kEntryFieldTipSlot, w);
  EXPECT_EQ(tipAt(w, gReadoutRects[7]), "Value: type it and press Return");
  st()->readoutMode = 6;
  setTooltipActive(kEntryFieldTipSlot, w);
  EXPECT_EQ(tipAt(w, gReadoutRects[7]), "");
}

TEST_F(FurnitureTest, WindowPartTipsMoveWithTheLayout) {
  WindowPtr w = openWindow();
  SizeWindow(w, 700, 520, 1);
  redraw(w);
  EXPECT_EQ(tipAt(w, gPWinRects[4]), "Real size");
  EXPECT_EQ(tipAt(w, gPWinRects[8]), "Scale all patterns by a percentage");
  /* Each zone of the zoom control has its tip inside the control. */
  const Rect &z = gPWinRects[2];
  // tipAt aims at the middle of the rectangle it is given, so a 6-pixel strip at either end of the
  // control tests the point 3 pixels in from that end.
  EXPECT_EQ(tipAt(w, Rect{z.top, z.left, z.bottom, (short)(z.left + 6)}), "Zoom out");
  EXPECT_EQ(tipAt(w, Rect{z.top, (short)(z.right - 6), z.bottom, z.right}), "Zoom in");
  EXPECT_EQ(tipAt(w, Rect{z.top, (short)(z.left + 20), z.bottom, (short)(z.right - 20)}),
            "Zoom mode: drag a rectangle to zoom to");
}

}  // namespace
