// Drawing of the frame: a menu bar, two document windows one in front of the other and a stop
// alert, rendered into the frame surface, written to PNG and checked pixel by pixel where a
// person would look: frames, title bars and titles, the covered corner, the alert and its icon.
#include <cstring>
#include <string>

#include "platform/toolbox/controls.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pngout.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "platform/toolbox/uiReadInt.h"

namespace {

using uitest::pt;

const char *kResources = R"(
'MENU' 128 { title "File" item "New Pattern" key "N" item "Open..." key "O" }
'MENU' 129 { title "Edit" item "Undo" key "Z" }
'ALRT' 502 { bounds 300 250 420 610 items 502 }
'DITL' 502 {
    button 86 270 106 340 "OK"
    static 10 70 60 340 "The pattern ^0 could not be graded."
}
)";

/* Colour of frame pixel (h, v). */
uint32_t pixel(int h, int v) {
  PixMap *pm = *tbGetFramePixMap();
  const uint8_t *row = reinterpret_cast<const uint8_t *>(pm->baseAddr) + v * (pm->rowBytes & rowBytesMask);
  uint32_t px;
  std::memcpy(&px, row + 4 * h, 4);
  return px & 0xFFFFFF;
}

/* Pixels darker than mid grey in the rectangle: the strokes of text. */
int darkPixels(const Rect &r) {
  int n = 0;
  for (int v = r.top; v < r.bottom; v++)
    for (int h = r.left; h < r.right; h++) {
      uint32_t p = pixel(h, v);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x60) n++;
    }
  return n;
}

class FrameDraw : public uitest::UiTest {};

int gnAlertChecks = 0;

/* The alert's filter draws it on its update, checks it and answers OK. */
Boolean checkAlertFilter(DialogPtr d, EventRecord *e, short *itemHit) {
  if (e->what != updateEvt || GetEventWindow(e) != d) return 0;
  BeginUpdate(d);
  DrawDialog(d);
  EndUpdate(d);
  std::string path = ::testing::TempDir() + "frame_with_alert.png";
  EXPECT_EQ(tbWritePixMapPNG(reinterpret_cast<const BitMap *>(*tbGetFramePixMap()), path.c_str()), noErr);
  Rect s;
  GetWindowStructureRect(d, &s);
  EXPECT_EQ(pixel(s.left, s.top + 40), 0x000000u);         /* the dialog frame */
  EXPECT_EQ(pixel(250 + 20 + 16, 300 + 10 + 8), 0xD02020u);  /* stop icon, red */
  EXPECT_GT(darkPixels(Rect{386, 520, 406, 590}), 8);      /* "OK" inside its button */
  EXPECT_GT(darkPixels(Rect{310, 320, 330, 590}), 40);     /* the message */
  gnAlertChecks++;
  *itemHit = 1;
  return 1;
}

TEST_F(FrameDraw, MenuBarWindowsAndAlertLookAsAPersonExpects) {
  useResources(kResources);
  SetFrameSize(800, 600);
  InitMenus();
  MenuHandle aMenu[2] = {GetMenu(128), GetMenu(129)};
  for (MenuHandle m : aMenu) InsertMenu(m, 0);
  DrawMenuBar();
  Rect rBack{80, 40, 380, 440}, rFront{160, 200, 460, 640};
  NewCWindow(nullptr, &rBack, reinterpret_cast<ConstStringPtr>("\x0CJacket front"), 1,
             zoomDocProc, kWindowInFront, 1, 0);
  WindowPtr front = NewCWindow(nullptr, &rFront, reinterpret_cast<ConstStringPtr>("\x0BSleeve back"), 1,
                               zoomDocProc, kWindowInFront, 1, 0);
  Rect rBar{0, 424, 284, 440};
  NewControl(front, &rBar, nullptr, 1, 0, 0, 10, scrollBarProc, 40);
  /* Each window draws its content on its update: a black square in the middle. */
  EventRecord e;
  while (GetNextEvent(everyEvent, &e)) {
    WindowPtr w = GetEventWindow(&e);
    if (e.what != updateEvt || !w) continue;
    BeginUpdate(w);
    SetPortWindowPort(w);
    Rect sq{100, 100, 140, 140};
    PaintRect(&sq);
    DrawControls(w);
    DrawGrowIcon(w);
    EndUpdate(w);
  }
  std::string path = ::testing::TempDir() + "frame_two_windows.png";
  ASSERT_EQ(tbWritePixMapPNG(reinterpret_cast<const BitMap *>(*tbGetFramePixMap()), path.c_str()), noErr);

  struct Probe {
    const char *zWhat;
    int h, v;
    uint32_t colour;
  } aProbe[] = {
      {"desk", 5, 590, 0x808080},
      {"menu bar", 300, 5, 0xFFFFFF},
      {"line under the bar", 300, 19, 0x000000},
      {"front frame, left", 199, 300, 0x000000},
      {"front title bar, active", 230, 150, 0xC8D0DC},
      {"back title bar, inactive", 60, 70, 0xEEEEEE},
      {"back frame, grey", 39, 200, 0x808080},
      {"back content", 60, 100, 0xFFFFFF},
      {"back content drawn", 160, 200, 0x000000},
      {"front covers back", 390, 300, 0xFFFFFF},
      {"front content drawn", 320, 280, 0x000000},
      {"scroll bar frame", 624, 300, 0x000000},
  };
  for (const Probe &p : aProbe) EXPECT_EQ(pixel(p.h, p.v), p.colour) << p.zWhat;
  /* Titles: dark strokes in the middle of each title bar; the back one is grey, not black. */
  EXPECT_GT(darkPixels(Rect{145, 370, 158, 470}), 20);
  EXPECT_EQ(darkPixels(Rect{65, 180, 78, 300}), 0);
  int nGreyTitle = 0;
  for (int h = 180; h < 300; h++)
    for (int v = 65; v < 78; v++) nGreyTitle += pixel(h, v) != 0xEEEEEE;
  EXPECT_GT(nGreyTitle, 20);
  /* Menu titles in the bar. */
  Rect rFile;
  GetMenuTitleRect(128, &rFile);
  EXPECT_GT(darkPixels(rFile), 10);

  ParamText(reinterpret_cast<ConstStringPtr>("\x06" "Collar"), nullptr, nullptr, nullptr);
  EXPECT_EQ(StopAlert(502, checkAlertFilter), 1);
  EXPECT_EQ(gnAlertChecks, 1);
  /* The alert is gone: what it covered waits for its update, white until then. */
  EXPECT_EQ(pixel(400, 400), 0xFFFFFFu);
  for (MenuHandle m : aMenu) DisposeMenu(m);
  SetFrameSize(1024, 768);
}

TEST_F(FrameDraw, WindowPortsDrawOnlyWhereTheWindowShows) {
  SetFrameSize(800, 600);
  Rect rBack{100, 100, 300, 400}, rFront{150, 150, 350, 450};
  WindowPtr back = NewCWindow(nullptr, &rBack, nullptr, 1, documentProc, kWindowInFront, 1, 0);
  NewCWindow(nullptr, &rFront, nullptr, 1, documentProc, kWindowInFront, 1, 0);
  SetPortWindowPort(back);
  Rect all{0, 0, 200, 300};
  PaintRect(&all);  /* outside an update: everything of back that shows */
  EXPECT_EQ(pixel(120, 120), 0x000000u);
  EXPECT_EQ(pixel(200, 200), 0xFFFFFFu);  /* the front window's content stays */
  SetOrigin(50, 50);                        /* local (50, 50) is the content's top-left now */
  Rect corner{50, 50, 60, 60};
  RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  PaintRect(&corner);
  EXPECT_EQ(pixel(105, 105), 0xFF0000u);
  /* Between BeginUpdate and EndUpdate only the update area takes ink. */
  SetOrigin(0, 0);
  Rect part{0, 0, 5, 5};
  BeginUpdate(back);  /* what showing it asked for is done */
  EndUpdate(back);
  InvalWindowRect(back, &part);
  BeginUpdate(back);
  SetPortWindowPort(back);
  ForeColor(blackColor);
  PaintRect(&all);
  EndUpdate(back);
  EXPECT_EQ(pixel(102, 102), 0x000000u);
  EXPECT_EQ(pixel(107, 107), 0xFF0000u);
  SetFrameSize(1024, 768);
}

} // namespace
