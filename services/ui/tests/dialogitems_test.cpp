// The dialog item helpers, pop-up items, the scratch worlds and edit texts, driven by posted
// events on the headless display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/dialogitems.h"
#include "services/ui/popupitems.h"
#include "services/util/numbertext.h"
#include "services/util/tests/pstrtest.h"

namespace {

using uitest::pt;
using uitest::postDown;
using uitest::postKey;
using uitest::postMove;
using uitest::postUp;

const char kResources[] = R"(
'DLOG' 950 { bounds 100 100 400 500 proc 1 items 950 title "Items" }
'DITL' 950 {
  button 260 300 280 380 "OK"
  button 260 200 280 280 "Cancel"
  edit 20 20 38 200 ""
  edit 60 20 78 200 ""
  check 100 20 118 200 "Check"
  radio 130 20 148 120 "One"
  radio 150 20 168 120 "Two"
  radio 170 20 188 120 "Three"
  user 20 300 40 390
  user 100 220 180 380
}
'DLOG' 951 { bounds 100 100 300 400 proc 1 items 951 title "Rows" }
'DITL' 951 {
  button 160 200 180 280 "OK"
  edit 20 20 38 200 ""
  edit 40 20 58 200 ""
  edit 60 20 78 200 ""
}
)";

class DialogItems : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    useResources(kResources);
    SetFrameSize(1024, 768);
    d = GetNewDialog(950, nullptr, reinterpret_cast<WindowPtr>(-1));
    ASSERT_NE(d, nullptr);
    ShowWindow(d);
    SetPortWindowPort(d);
    DrawDialog(d);
  }
  void TearDown() override {
    if (d) DisposeDialog(d);
    UiTest::TearDown();
  }
  void setText(short item, const char *s) { setItemText(d, item, PStr(s).b); }
  std::string text(short item) {
    Str255 t;
    getItemText(d, item, t);
    return pstr(t);
  }
  /* The global point at character offset off of edit text item, mid-height. */
  Point at(short item, int off) {
    short kind;
    Handle h;
    Rect box;
    GetDialogItem(d, item, &kind, &h, &box);
    std::string s = text(item);
    TextFont(systemFont);
    TextSize(12);
    /* a read-only item's text starts where its frame would be */
    short left = static_cast<short>(box.left - (IsDialogItemReadOnly(d, item) ? kEditBorderWidth + kEditEdgeWidth : 0));
    Point p{static_cast<short>((box.top + box.bottom) / 2),
            static_cast<short>(left + TextWidth(s.data(), 0, static_cast<short>(off)))};
    LocalToGlobalWindow(d, &p);
    return p;
  }
  /* The colour of the screen at the dialog's local point (v, h). */
  uint32_t screen(int v, int h) {
    Point g{static_cast<short>(v), static_cast<short>(h)};
    LocalToGlobalWindow(d, &g);
    PixMapHandle pm = tbGetFramePixMap();
    const unsigned char *base = (const unsigned char *)GetPixBaseAddr(pm);
    return *(const uint32_t *)(base + g.v * GetPixRowBytes(pm) + g.h * 4) & 0xFFFFFF;
  }
  /* The ink inside the frame of item 4 (box 60, 20, 78, 200; frame 3 pixels outside). */
  std::vector<uint32_t> inside() {
    std::vector<uint32_t> px;
    for (int v = 58; v < 80; v++)
      for (int h = 18; h < 202; h++) px.push_back(screen(v, h));
    return px;
  }
  /* The updates a program's event loop would handle. */
  void settle() {
    EventRecord e;
    while (GetNextEvent(updateMask, &e)) {
      BeginUpdate(GetEventWindow(&e));
      DrawDialog(d);
      EndUpdate(GetEventWindow(&e));
    }
  }
  /* Runs the modal loop until Return chose item 1. */
  void runUntilOK() {
    short hit = 0;
    do ModalDialog(nullptr, &hit);
    while (hit != 1);
  }
  DialogPtr d = nullptr;
};

TEST_F(DialogItems, ControlsAndRadioGroups) {
  setCtlItemValue(d, 5, 2);
  EXPECT_EQ(toggleCtlItem(d, 5), 1);  // any value but 1 becomes 1
  EXPECT_TRUE(isCtlItemOn(d, 5));
  EXPECT_EQ(toggleCtlItem(d, 5), 0);
  const short group[] = {6, 7, 8};
  EXPECT_EQ(getRadioGroupItem(d, 3, group), -1);
  setRadioGroup(d, 7, 3, group);
  EXPECT_EQ(getRadioGroupItem(d, 3, group), 7);
  EXPECT_EQ(GetDialogItemValue(d, 6), 0);
  EXPECT_EQ(itemInList(d, 8, 3, group), 1);
  EXPECT_EQ(itemInList(d, 5, 3, group), 0);
  enableCtlItem(d, 5, false);
  postDown(at(3, 0));  // a dimmed item takes no click: the check box stays off
  postUp(at(3, 0));
  enableCtlItem(d, 5, true);
  Rect before, after;
  short kind;
  Handle h;
  GetDialogItem(d, 6, &kind, &h, &before);
  moveItemRange(d, 6, 8, 10, -5);
  GetDialogItem(d, 8, &kind, &h, &after);
  EXPECT_EQ(after.left, before.left + 10);
  EXPECT_EQ(after.top, 170 - 5);
  EXPECT_TRUE(IsDialogItemVisible(d, 7));
}

TEST_F(DialogItems, FlashButtonShowsThePressFor10Ticks) {
  uint32_t start = TickCount();
  flashButton(d, 1);
  EXPECT_GE(TickCount() - start, 10u);
  uint32_t again = TickCount();
  flashButton(d, 3);  // an edit text is not button-like: no flash
  EXPECT_LT(TickCount() - again, 10u);
}

TEST_F(DialogItems, NumbersAreCheckedBeforeTheyAreTaken) {
  struct {
    const char *typed;
    bool negOK, zeroOK;
    int realOK;
    double real;
    int longOK;
    long value;
  } cases[] = {
      {"12", true, true, 1, 12, 1, 12},      {"12.5", true, true, 1, 12.5, 0, 0},
      {"-4", false, true, 0, 0, 0, 0},       {"-4", true, true, 1, -4, 1, -4},
      {"0,0", true, false, 0, 0, 0, 0},      {"0", true, true, 1, 0, 1, 0},
      {"0", true, false, 0, 0, 0, 0},        {"", true, true, 0, 0, 0, 0},
      {"1.5.5", true, true, 0, 0, 0, 0},     {"3,5", true, true, 1, 3.5, 0, 0},
      {"abc", true, true, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    setText(3, c.typed);
    double r = 99;
    EXPECT_EQ(getItemReal(d, 3, nullptr, c.negOK, c.zeroOK, &r), c.realOK);
    EXPECT_DOUBLE_EQ(r, c.realOK ? c.real : 99);
    long v = 99;
    EXPECT_EQ(getItemLong(d, 3, nullptr, c.negOK, c.zeroOK, &v), c.longOK);
    EXPECT_EQ(v, c.longOK ? c.value : 99);
  }
  // A parser that refuses makes the entry invalid; one that reads lengths takes feet and inches.
  setText(3, "1/0");
  double r = 99;
  EXPECT_EQ(getItemReal(d, 3, parseLengthText, true, true, &r), 0);
  setText(3, "1'20");
  EXPECT_EQ(getItemReal(d, 3, parseLengthText, true, true, &r), 1);
  EXPECT_DOUBLE_EQ(r, 120.0);
  setItemReal(d, 4, nullptr, 3.14159);
  EXPECT_EQ(text(4), "3.1");
  setItemLong(d, 4, -42);
  EXPECT_EQ(text(4), "-42");
}

TEST_F(DialogItems, ListRowsMoveStepAndDrag) {
  Rect view{100, 220, 180, 364};  // item 10's box less the scroll bar: 4 rows of 20
  Rect bounds{0, 0, 4, 1};
  ListHandle list = LNew(&view, &bounds, Point{20, 0}, 0, d, true, false, false, true);
  ASSERT_NE(list, nullptr);
  SetListSelectionFlags(list, lOnlyOne);
  auto fill = [&] {
    for (short r = 0; r < 4; r++) {
      char s[2] = {static_cast<char>('A' + r), 0};
      LSetCell(s, 1, Cell{r, 0}, list);
    }
  };
  auto rows = [&] {
    std::string s;
    for (short r = 0; r < 4; r++) {
      char c[8];
      short len = 8;
      LGetCell(c, &len, Cell{r, 0}, list);
      s.append(c, static_cast<size_t>(len));
    }
    return s;
  };
  auto selected = [&] {
    Cell c{0, 0};
    return LGetSelect(1, &c, list) ? c.v : -1;
  };
  fill();
  moveListRow(list, 0, 3);
  EXPECT_EQ(rows(), "BCDA");
  moveListRow(list, 3, 0);
  EXPECT_EQ(rows(), "ABCD");
  short row = -1;
  EXPECT_EQ(listRowAt(105, list, 0, &row), 1);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(listRowAt(175, list, 0, &row), 1);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(listRowAt(179 + 40, list, 0, &row), 1);  // below the rows: the last one
  EXPECT_EQ(row, 3);
  // Scrolled by one or two rows, the last visible rows and the space below them are the last
  // row, never one past it (a drop there moved a row that does not exist).
  for (short scroll = 1; scroll <= 2; scroll++) {
    EXPECT_EQ(listRowAt(175, list, scroll, &row), 1);
    EXPECT_EQ(row, 3) << "scrolled by " << scroll;
    EXPECT_EQ(listRowAt(179 + 40, list, scroll, &row), 1);
    EXPECT_EQ(row, 3) << "scrolled by " << scroll;
  }
  EXPECT_EQ(listRowAt(105, list, 1, &row), 1);
  EXPECT_EQ(row, 1);
  // Drag row 2 of 4 to the end: it lands there and is selected.
  Point press{125, 250}, release{175, 250};
  Point gPress = press, gRelease = release;
  LocalToGlobalWindow(d, &gPress);
  LocalToGlobalWindow(d, &gRelease);
  postUp(gRelease);
  short from = -1, to = -1;
  EXPECT_EQ(dragListRow(press, list, kListDropMove, &from, &to), 1);
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 3);
  EXPECT_EQ(rows(), "ACDB");
  EXPECT_EQ(selected(), 3);
  // Released outside the list: no drop.
  Point outside{20, 20};
  LocalToGlobalWindow(d, &outside);
  postUp(outside);
  EXPECT_EQ(dragListRow(press, list, kListDropMove, &from, &to), 0);
  // Stepping the selection stops at the edges.
  LSetSelect(0, Cell{static_cast<short>(selected()), 0}, list);
  LSetSelect(1, Cell{0, 0}, list);
  listSelectNext(list, true);
  EXPECT_EQ(selected(), 0);
  listSelectNext(list, false);
  EXPECT_EQ(selected(), 1);
  LSetSelect(0, Cell{1, 0}, list);
  listSelectNext(list, false);  // nothing selected: the first row
  EXPECT_EQ(selected(), 0);
  LDispose(list);
}

TEST_F(DialogItems, PopupMenusOfDialogItems) {
  MenuHandle m = NewMenu(300, PStr("Size").b);
  InsertMenu(m, hierMenu);
  Str255 names[5];
  for (int i = 0; i < 5; i++) CopyCStringToPascal(std::to_string(36 + 2 * i).c_str(), names[i]);
  // A pop-up item of the template kind reaches its menu by number.
  useResources("'DLOG' 951 { bounds 100 100 200 300 proc 1 items 951 title \"\" }"
               "'DITL' 951 { button 60 100 80 180 \"OK\" popup 20 20 40 180 menu 300 }");
  DialogPtr p = GetNewDialog(951, nullptr, reinterpret_cast<WindowPtr>(-1));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetDialogItemMaximum(p, 2), 0);  // the menu was still empty
  fillPopupMenu(p, 2, names, 5, 9);
  EXPECT_EQ(GetDialogItemValue(p, 2), 5);  // the choice is clamped to the last entry
  EXPECT_EQ(CountMItems(m), 5);
  EXPECT_EQ(GetDialogItemMaximum(p, 2), 6);
  insertPopupItem(p, 2, PStr("34").b, 0);
  EXPECT_EQ(GetDialogItemMaximum(p, 2), 7);
  Str255 t;
  GetMenuItemText(m, 1, t);
  EXPECT_EQ(pstr(t), "34");
  setPopupIndex(p, 2, 2);
  EXPECT_EQ(getPopupIndex(p, 2), 2);
  setPopupIndex(p, 2, 20);  // beyond the maximum: lowered to it
  EXPECT_EQ(GetDialogItemValue(p, 2), 7);
  deletePopupItem(p, 2, 1);
  EXPECT_EQ(CountMItems(m), 5);
  EXPECT_EQ(GetDialogItemMaximum(p, 2), 6);
  EXPECT_EQ(GetDialogItemValue(p, 2), 5);  // the choice beyond the menu: its last entry
  setPopupIndex(p, 2, 4);                  // and the last entry can still be chosen
  EXPECT_EQ(getPopupIndex(p, 2), 4);
  // A lower maximum lowers the value; a button has no maximum.
  SetDialogItemMaximum(p, 2, 3);
  EXPECT_EQ(GetDialogItemValue(p, 2), 3);
  EXPECT_EQ(GetDialogItemMaximum(p, 1), 0);
  checkPopupMenuItem(p, 2, 3);
  short mark = 0;
  GetItemMark(m, 3, &mark);
  EXPECT_NE(mark, 0);
  uncheckPopupMenuItem(p, 2, 3);
  GetItemMark(m, 3, &mark);
  EXPECT_EQ(mark, 0);
  EXPECT_EQ(getItemPopupMenu(p, 1), nullptr);
  DisposeDialog(p);
  // Made while its menu holds entries, a pop-up item starts with their count as maximum.
  p = GetNewDialog(951, nullptr, reinterpret_cast<WindowPtr>(-1));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetDialogItemMaximum(p, 2), 5);
  SetDialogItemValue(p, 2, 9);
  EXPECT_EQ(GetDialogItemValue(p, 2), 5);
  DisposeDialog(p);
  DisposeMenu(m);
}

int inkIn(const Rect &local, WindowPtr w) {
  PixMapHandle pm = tbGetFramePixMap();
  const unsigned char *base = (const unsigned char *)GetPixBaseAddr(pm);
  int rb = GetPixRowBytes(pm), n = 0;
  Point o{local.top, local.left};
  LocalToGlobalWindow(w, &o);
  for (int v = 0; v < local.bottom - local.top; v++)
    for (int h = 0; h < local.right - local.left; h++) {
      uint32_t px = *(const uint32_t *)(base + (o.v + v) * rb + (o.h + h) * 4);
      if ((px & 0xFFFFFF) == 0) n++;
    }
  return n;
}

// The pop-up shows its title, the choice cut with an ellipsis, the triangle and the shadow, and
// a posted click on another menu entry changes the choice.
TEST_F(DialogItems, APopupItemDrawsAndTakesAChoice) {
  MenuHandle m = NewMenu(301, PStr("Fabric").b);
  AppendMenu(m, PStr("Cotton").b);
  AppendMenu(m, PStr("A very long fabric name that cannot fit the box").b);
  AppendMenu(m, PStr("Wool").b);
  PopupItemRec table[] = {{9, 301, m, 1}, {10, 302, nullptr, 1}, {0, 0, nullptr, 0}};
  setupPopupItems(d, table);
  Rect box;
  short kind;
  Handle h;
  GetDialogItem(d, 9, &kind, &h, &box);
  EXPECT_EQ(box.right, 390);  // the menu is wider than the box: the box keeps its width
  FontInfo info;
  GetFontInfo(&info);
  EXPECT_EQ(box.bottom - box.top, info.ascent + info.descent + info.leading);
  EXPECT_EQ(findPopupRec(10)->menu, nullptr);
  EXPECT_EQ(findPopupRec(4), nullptr);

  table[0].choice = 2;
  redrawPopupItem(d, 9);
  // The triangle: 5 rows above the baseline, widest at the top, in the dialog's port.
  short baseline = static_cast<short>(box.top + info.ascent);
  Rect tri{static_cast<short>(baseline - 5), static_cast<short>(box.right - 14), baseline,
           static_cast<short>(box.right - 14 + 10)};
  EXPECT_EQ(inkIn(tri, d), 2 + 4 + 6 + 8 + 10);
  // The text never runs into the triangle's column, and ends in the ellipsis.
  Str255 longText;
  GetMenuItemText(m, 2, longText);
  EXPECT_GT(StringWidth(longText), box.right - box.left);
  Rect shadow{static_cast<short>(box.bottom + 2), static_cast<short>(box.left + 1),
              static_cast<short>(box.bottom + 3), static_cast<short>(box.right + 2)};
  EXPECT_GE(inkIn(shadow, d), box.right - box.left - 2);
  Rect title{box.top, static_cast<short>(box.left - 60), box.bottom, static_cast<short>(box.left - 2)};
  EXPECT_GT(inkIn(title, d), 10);  // "Fabric" left of the box

  // Choosing the current entry answers false; another one is taken.
  Point inBox{static_cast<short>(box.top + 5), static_cast<short>(box.left + 10)};
  LocalToGlobalWindow(d, &inBox);
  postDown(inBox);
  postUp(inBox);
  EventRecord e = uitest::takeDown();
  short hit = 0;
  EXPECT_FALSE(popupItemClick(d, &e, &hit));
  EXPECT_EQ(table[0].choice, 2);
  Rect wool;
  GetMenuItemRect(m, 3, &wool);  // where the menu showed its third entry
  Point onWool{static_cast<short>((wool.top + wool.bottom) / 2), static_cast<short>(wool.left + 10)};
  postDown(inBox);
  postMove(onWool);
  postUp(onWool);
  e = uitest::takeDown();
  EXPECT_TRUE(popupItemClick(d, &e, &hit));
  EXPECT_EQ(hit, 9);
  EXPECT_EQ(table[0].choice, 3);
  // A click elsewhere is no pop-up click.
  Point away{200, 200};
  LocalToGlobalWindow(d, &away);
  postDown(away);
  postUp(away);
  e = uitest::takeDown();
  EXPECT_FALSE(popupItemClick(d, &e, &hit));
  FlushEvents(everyEvent, 0);
  disposePopupItems();
  EXPECT_EQ(table[0].menu, nullptr);
}

WindowPtr gWorldWindow = nullptr;
WindowPtr worldWindow(void) { return gWorldWindow; }

// What lies under temporary drawing is saved and put back pixel for pixel.
TEST_F(DialogItems, ABackWorldSavesAndRestoresAnAreaPixelForPixel) {
  Rect bounds{60, 60, 360, 560};
  WindowPtr w = NewCWindow(nullptr, &bounds, nullptr, true, 0, reinterpret_cast<WindowPtr>(-1),
                           false, 0);
  SetPortWindowPort(w);
  for (short i = 0; i < 40; i++) {
    MoveTo(static_cast<short>(i * 7), 0);
    LineTo(static_cast<short>(300 - i * 3), 200);
  }
  gWorldWindow = w;
  gBackWorldWindow = worldWindow;
  Rect area{20, 30, 120, 230};
  auto snapshot = [&] {
    std::vector<uint32_t> px;
    PixMapHandle pm = tbGetFramePixMap();
    const unsigned char *base = (const unsigned char *)GetPixBaseAddr(pm);
    int rb = GetPixRowBytes(pm);
    Point o{area.top, area.left};
    LocalToGlobalWindow(w, &o);
    for (int v = 0; v < 100; v++)
      for (int h = 0; h < 200; h++)
        px.push_back(*(const uint32_t *)(base + (o.v + v) * rb + (o.h + h) * 4));
    return px;
  };
  std::vector<uint32_t> before = snapshot();
  ASSERT_EQ(newBackGWorld(area.left, area.top, area.right, area.bottom), 1);
  EXPECT_NE(gBackGWorld1, nullptr);
  EXPECT_EQ(tbCurrentPort(), GetWindowPort(w));  // the port of before is current again
  saveUnderToBackGWorld(srcCopy, &area, &area);
  PaintRect(&area);  // temporary drawing over the area
  EXPECT_NE(snapshot(), before);
  blitBackGWorld(srcCopy, &area, &area);
  EXPECT_EQ(snapshot(), before);
  // A second world takes slot 2, which the copies then use and which is freed first.
  ASSERT_EQ(newBackGWorld(0, 0, 10, 10), 1);
  EXPECT_NE(gBackGWorld2, nullptr);
  disposeBackGWorld();
  EXPECT_EQ(gBackGWorld2, nullptr);
  EXPECT_NE(gBackGWorld1, nullptr);
  disposeBackGWorld();
  EXPECT_EQ(gBackGWorld1, nullptr);
  gBackWorldWindow = nullptr;
  gBackWorldWindow = [](void) -> WindowPtr { return nullptr; };
  DisposeWindow(w);
}

// Typing, selecting by dragging, and copy and paste between two edit texts; a read-only item
// takes no keys and no paste but can still be selected and copied.
TEST_F(DialogItems, EditTextsTypeSelectCopyAndPaste) {
  SelectDialogItemText(d, 3, 0, 32767);
  for (char c : std::string("hello")) postKey(static_cast<unsigned char>(c), 0);
  postKey(13, 0x24);
  runUntilOK();
  EXPECT_EQ(text(3), "hello");
  postDown(at(3, 1));  // drag over "ell"
  postMove(at(3, 3));
  postUp(at(3, 4));
  postKey('c', 0x08, cmdKey);
  postDown(at(4, 0));
  postUp(at(4, 0));
  postKey('v', 0x09, cmdKey);
  postKey('v', 0x09, cmdKey);
  postKey(13, 0x24);
  runUntilOK();
  EXPECT_EQ(text(3), "hello");
  EXPECT_EQ(text(4), "ellell");
  short a, b;
  GetDialogItemSelection(d, 3, &a, &b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 4);

  setItemReadOnly(d, 4, true);
  EXPECT_TRUE(IsDialogItemReadOnly(d, 4));
  setText(4, "fixed");
  ZeroScrap();
  postDown(at(4, 0));
  postUp(at(4, 5));
  postKey('x', 0x07);           // ignored
  postKey('v', 0x09, cmdKey);   // ignored
  postKey('x', 0x07, cmdKey);   // cut removes nothing
  postKey('c', 0x08, cmdKey);   // but the text can be copied
  postKey(13, 0x24);
  runUntilOK();
  EXPECT_EQ(text(4), "fixed");
  Handle h = NewHandle(0);
  long offset = 0;
  ASSERT_EQ(GetScrap(h, FOUR_CC('T', 'E', 'X', 'T'), &offset), 5);
  EXPECT_EQ(std::string(*h, 5), "fixed");
  DisposeHandle(h);
  // Made editable again, it takes keys once more.
  setItemReadOnly(d, 4, false);
  SelectDialogItemText(d, 4, 0, 32767);
  postKey('z', 0x06);
  postKey(13, 0x24);
  runUntilOK();
  EXPECT_EQ(text(4), "z");
}

// Made read-only, an edit text loses its frame but its text stays on the same pixels: the box
// moves right and down by the frame's widths, and back when it is made editable again.
TEST_F(DialogItems, ReadOnlyTextStaysWhereItStood) {
  setText(4, "Seam 1,5 cm");
  DrawDialog(d);
  settle();
  std::vector<uint32_t> text = inside();
  ASSERT_NE(std::count(text.begin(), text.end(), 0xFFFFFFu), (long)text.size()) << "no text drawn";
  EXPECT_EQ(screen(57, 100), 0x000000u);  // the frame's top edge
  EXPECT_EQ(screen(70, 17), 0x000000u);   // and its left edge
  short kind;
  Handle h;
  Rect box;
  setItemReadOnly(d, 4, true);
  settle();
  GetDialogItem(d, 4, &kind, &h, &box);
  EXPECT_EQ(box.top, 63);
  EXPECT_EQ(box.left, 23);
  EXPECT_EQ(box.bottom, 81);
  EXPECT_EQ(box.right, 203);
  EXPECT_EQ(screen(57, 100), 0xFFFFFFu);  // no frame
  EXPECT_EQ(screen(70, 17), 0xFFFFFFu);
  EXPECT_TRUE(inside() == text) << "the text moved";
  setItemReadOnly(d, 4, true);  // already read-only: nothing moves
  GetDialogItem(d, 4, &kind, &h, &box);
  EXPECT_EQ(box.left, 23);
  setItemReadOnly(d, 4, false);
  settle();
  GetDialogItem(d, 4, &kind, &h, &box);
  EXPECT_EQ(box.top, 60);
  EXPECT_EQ(box.left, 20);
  EXPECT_EQ(screen(57, 100), 0x000000u);
  EXPECT_TRUE(inside() == text) << "the text moved";
  // a check box is no edit text: nothing moves
  Rect check;
  GetDialogItem(d, 5, &kind, &h, &check);
  setItemReadOnly(d, 5, true);
  GetDialogItem(d, 5, &kind, &h, &box);
  EXPECT_EQ(box.left, check.left);
}

// Edit texts in rows 20 pixels apart: each frame reaches 3 pixels beyond its box, into the
// row below, whose white ground must not take the bottom edge of the frame above away.
TEST_F(DialogItems, EditFramesInCloseRowsKeepTheirBottomEdges) {
  DialogPtr rows = GetNewDialog(951, nullptr, reinterpret_cast<WindowPtr>(-1));
  ASSERT_NE(rows, nullptr);
  ShowWindow(rows);
  DrawDialog(rows);
  std::swap(d, rows);  // screen() reads the dialog in d
  for (short item = 2; item <= 3; item++) {
    short kind;
    Handle h;
    Rect box;
    GetDialogItem(d, item, &kind, &h, &box);
    const int bottom = box.bottom + kEditBorderWidth + kEditEdgeWidth - 1;
    EXPECT_EQ(screen(bottom, 100), 0x000000u) << "item " << item << ": no bottom edge";
  }
  // A read-only field paints its ground as well; the frame above it stays.
  setItemReadOnly(d, 3, true);
  DrawDialog(d);
  EXPECT_EQ(screen(40, 100), 0x000000u) << "item 3 read-only: item 2 lost its bottom edge";
  std::swap(d, rows);
  DisposeDialog(rows);
}

// A read-only field's text starts where its frame would be, left of its box: a new text must
// take the whole of the old one away, not leave the strip left of the box standing.
TEST_F(DialogItems, ANewTextInAReadOnlyFieldLeavesNothingOfTheOld) {
  setText(4, "0.00");
  setItemReadOnly(d, 4, true);
  settle();
  setText(4, "-1.00");
  settle();
  const std::vector<uint32_t> shown = inside();
  Rect all;
  GetWindowPortBounds(d, &all);
  InvalWindowRect(d, &all);
  settle();
  EXPECT_TRUE(inside() == shown) << "the old text shows beside the new";
}

// What a dialog's items become shows at its next update, as the size dialog's rows and
// columns need: a hidden item leaves its place blank, a button dimmed or made active again is
// drawn so.
TEST_F(DialogItems, HiddenAndDimmedItemsShowAtTheNextUpdate) {
  auto pixels = [&](const Rect &r) {
    std::vector<uint32_t> px;
    for (int v = r.top; v < r.bottom; v++)
      for (int h = r.left; h < r.right; h++) px.push_back(screen(v, h));
    return px;
  };
  const uint32_t ground = screen(220, 20);  /* no item there */
  auto inked = [&](const Rect &r) {
    const std::vector<uint32_t> px = pixels(r);
    return std::count_if(px.begin(), px.end(), [&](uint32_t c) { return c != ground; });
  };
  settle();
  struct Hidden {
    short item;
    Rect box;  /* what the item draws on, its frame included */
  };
  for (const Hidden &c : {Hidden{5, {100, 20, 118, 200}}, Hidden{6, {130, 20, 148, 120}},
                          Hidden{3, {17, 17, 41, 203}}}) {
    SCOPED_TRACE(c.item);
    ASSERT_GT(inked(c.box), 0);
    HideDialogItem(d, c.item);
    settle();
    EXPECT_EQ(inked(c.box), 0) << "the hidden item still shows";
  }
  const Rect cancel = {260, 200, 280, 280};
  const std::vector<uint32_t> active = pixels(cancel);
  enableCtlItem(d, 2, false);
  settle();
  EXPECT_FALSE(pixels(cancel) == active) << "the dimmed button is drawn as it was";
  enableCtlItem(d, 2, true);
  settle();
  EXPECT_TRUE(pixels(cancel) == active) << "the button made active again stays dimmed";
}

TEST_F(DialogItems, BusyCursorStepsEvery30Ticks) {
  for (int i = 0; i < kBusyFrames; i++) gBusyCursors[i].hotSpot = Point{static_cast<short>(i), 0};
  startBusyCursor();
  EXPECT_EQ(gBusyFrame, 1);
  EXPECT_EQ(tbCurrentCursor()->hotSpot.v, 0);
  // Called every 10 ticks, the frame changes every third call.
  std::vector<short> frames;
  for (int call = 1; call <= 7; call++) {
    gBusyTick -= 10;  // 10 ticks have passed since the last call
    animateBusyCursor();
    frames.push_back(gBusyFrame);
  }
  EXPECT_EQ(frames, (std::vector<short>{1, 1, 2, 2, 2, 3, 3}));
  useArrowCursor();
  Cursor arrow;
  GetQDGlobalsArrow(&arrow);
  EXPECT_EQ(memcmp(&gCurCursor, &arrow, sizeof arrow), 0);
}

}  // namespace
