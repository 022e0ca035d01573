// Menu choices reaching their commands: every enabled item's routine with its undo code and
// flags (against a golden trace), keyed choices, the Shift and Option tables, help mode and
// the refusal of disabled items.
#include "menustate.h"

#include <ctype.h>
#include <math.h>

#include <functional>
#include <map>

#include "design/commands/undocmd.h"
#include "design/menus/dispatch.h"
#include "design/menus/enabling.h"
#include "design/menus/menukeys.h"

namespace {

using menutest::expectGolden;

long pack(short menu, short item) { return ((long)menu << 16) | item; }

/* The trace since the last clear, one record per "; ". */
std::string trace() {
  std::string out;
  for (long i = 0; i < cmdTraceCount(); i++) {
    const CmdTraceRec *r = cmdTraceAt(i);
    if (!r) continue;
    char buf[96];
    snprintf(buf, sizeof buf, "%s%s %d %d %d %d", out.empty() ? "" : "; ", r->name, r->code,
             r->flagA, r->flagB, r->arg);
    out += buf;
  }
  return out;
}

/* The trace without the drawing calls that only record themselves, and without what a callback
   ran under the recorder: that is the command's own work, tested with the command. */
std::string commands() {
  std::string all = trace(), out;
  size_t i = 0;
  bool inCallback = false;
  while (i < all.size()) {
    size_t j = all.find("; ", i);
    if (j == std::string::npos) j = all.size();
    std::string rec = all.substr(i, j - i);
    bool recorder = rec.rfind("doUndoableCmd", 0) == 0;
    if (recorder) inCallback = true;
    else if (inCallback && rec.rfind("undoCmd", 0) != 0 && rec.rfind("redoCmd", 0) != 0) rec.clear();
    if (!rec.empty() && rec.rfind("drawPatDoc", 0) != 0 && rec.rfind("setOriginFromScroll", 0) != 0 &&
        rec.rfind("drawToolPalette", 0) != 0 && rec.rfind("redrawSelectedObjects", 0) != 0)
      out += (out.empty() ? "" : "; ") + rec;
    i = j + 2;
  }
  return out;
}

EventRecord commandKey(char ch, EventModifiers more = 0) {
  EventRecord e = {};
  e.what = keyDown;
  e.message = (unsigned char)ch;
  e.modifiers = (EventModifiers)(cmdKey | more);
  return e;
}

class Dispatch : public menutest::TwoPatternMenuTest {};

/* Every enabled item chosen in turn from the same state, one line per item with what it ran. */
std::string dispatchEveryEnabledItem(const std::function<void()> &reset) {
  std::string log;
  for (MenuHandle m : gMenus) {
    short id = GetMenuID(m);
    for (short i = 1; i <= CountMItems(m); i++) {
      if (!IsMenuItemEnabled(m, i)) continue;
      if (id == 1002 && i == 20) continue;   // quitting is tested with the event loop
      if (id == 1001 && i == 2) continue;    // the explanation dialog waits for the user
      clearCmdTrace();
      reset();
      EXPECT_EQ(doMenuChoice(pack(id, i), 0), 1);
      char head[32];
      snprintf(head, sizeof head, "%4d %2d ", id, i);
      log += head + commands() + "\n";
    }
  }
  return log;
}

TEST_F(Dispatch, EveryEnabledItemReachesItsRoutine) {
  std::string log = dispatchEveryEnabledItem([&] {
    state()->editMode = 0;
    select();
  });
  expectGolden("dispatch_garment_with_articles", log);
}

TEST_F(Dispatch, EveryEnabledItemWithAnEdgeSelectedReachesItsRoutine) {
  selectEdgeOfA();
  adjustMenus();
  expectGolden("dispatch_edge_selected", dispatchEveryEnabledItem([&] { selectEdgeOfA(); }));
}

TEST_F(Dispatch, HandlersPassTheCodesAndFlagsTheTablesName) {
  struct Case {
    short menu, item;
    const char *want;
  } kaCase[] = {
      {1003, 4, "doUndoableCmd 24 0 0 0"},
      {1003, 10, "doUndoableCmd 23 1 0 0"},
      {1007, 3, "doUndoableCmd 108 1 0 0"},
      {1007, 17, "doUndoableCmd 60 1 1 0"},
      {1008, 7, "doUndoableCmd 67 0 0 0"},
      {1004, 14, "seamDialogCmd 56 4 0 0"},
      {1008, 11, "doUndoableCmd 70 0 1 2"},
  };
  for (const Case &c : kaCase) {
    if (!IsMenuItemEnabled(menuOfId(c.menu), c.item)) continue;
    clearCmdTrace();
    select();
    doMenuChoice(pack(c.menu, c.item), 0);
    EXPECT_NE(commands().find(c.want), std::string::npos) << c.menu << " " << c.item << ": " << trace();
  }
  // The rotation items pass their unit vectors; 180 degrees is exactly (-1, 0).
  struct Turn {
    short item;
    double x, y;
  } kaTurn[] = {{1, sqrt(3.0) / 2.0, 0.5}, {2, sqrt(2.0) / 2.0, sqrt(2.0) / 2.0},
                {3, 0.5, sqrt(3.0) / 2.0}, {4, 0.0, 1.0}, {5, -1.0, 0.0}};
  for (const Turn &t : kaTurn) {
    for (int variant = 0; variant <= 1; variant++) {
      clearCmdTrace();
      doRotateSubmenu(t.item, variant);
      EXPECT_EQ(commands(), variant ? "doUndoableCmd 51 1 0 0" : "doUndoableCmd 8 1 0 0");
      EXPECT_EQ(lastCmdArgs()->pt3.x, t.x) << t.item;
      EXPECT_EQ(lastCmdArgs()->pt3.y, t.y) << t.item;
    }
  }
  clearCmdTrace();
  doRotateSubmenu(6, 0);
  EXPECT_EQ(trace(), "");
}

TEST_F(Dispatch, SplitItemRunsAtOnceOnlyWhenTheEnablingSawASplit) {
  EnableItem(menuOfId(1007), 13);
  gSplitItemMode = 1;
  clearCmdTrace();
  doMenuChoice(pack(1007, 13), 0);
  EXPECT_EQ(commands(), "doUndoableCmd 58 1 1 0");
  gSplitItemMode = 0;
  clearCmdTrace();
  doMenuChoice(pack(1007, 13), 0);
  EXPECT_EQ(commands(), "seamDialogCmd 58 1 0 0");
}

TEST_F(Dispatch, AKeyedChoiceRunsItsOwnItemAsTheMenuShowsIt) {
  // A command key stands on the item it runs: a keyed choice runs what the same item chosen
  // with the mouse runs, whatever the item.
  const long aChoice[] = {pack(1008, 7), pack(1003, 10), pack(1008, 26), pack(1007, 3),
                          pack(1011, 17), pack(1004, 12)};
  for (long choice : aChoice) {
    adjustMenus();
    select();
    clearCmdTrace();
    doMenuChoice(choice, 0);
    const std::string byMouse = trace();
    adjustMenus();
    select();
    clearCmdTrace();
    doMenuChoice(choice, 1);
    EXPECT_EQ(trace(), byMouse) << (choice >> 16) << " " << (choice & 0xFFFF);
  }
  // The keys the menus show for Redo and the duplicate, typed: Ctrl+Y redoes, Ctrl+D
  // duplicates (it stands on Duplicate, not on the hidden copy).
  EnableItem(menuOfId(1003), 2);
  clearCmdTrace();
  EventRecord e = commandKey('y');
  ASSERT_EQ(MenuKey('Y'), pack(1003, 2));
  doMenuChoice(MenuKey('Y'), 1);
  EXPECT_EQ(commands(), "redoCmd 0 0 0 0");
  adjustMenus();
  select();
  clearCmdTrace();
  e = commandKey('d');
  EXPECT_EQ(doMenuKey(&e), 1);
  EXPECT_EQ(commands(), "doUndoableCmd 23 1 0 0");
}

/* Every command key a menu shows, typed, claims that item and runs what a click on the item
   runs; no two items show the same key. */
TEST_F(Dispatch, EveryShownCommandKeyRunsTheItemThatShowsIt) {
  std::map<short, long> shownOn;
  for (MenuHandle m : gMenus) {
    const short id = GetMenuID(m);
    for (short i = 1; i <= CountMItems(m); i++) {
      short key = 0;
      GetItemCmd(m, i, &key);
      if (key == 0 || key == 0x1B) continue;  /* none, or the mark of a submenu */
      EXPECT_EQ(shownOn.count((short)toupper(key)), 0u) << (char)key << " is shown twice";
      shownOn[(short)toupper(key)] = pack(id, i);
      if (id == 1002 && i == 20) continue;  /* quitting is tested with the event loop */
      adjustMenus();
      state()->editMode = 0;
      select();
      const bool enabled = IsMenuItemEnabled(m, 0) && IsMenuItemEnabled(m, i);
      if (enabled) {
        EXPECT_EQ(MenuKey(key), pack(id, i)) << (char)key << " shown on " << id << " " << i;
      }
      clearCmdTrace();
      doMenuChoice(pack(id, i), 0);
      const std::string byMouse = enabled ? trace() : "";
      adjustMenus();
      state()->editMode = 0;
      select();
      clearCmdTrace();
      EventRecord e = commandKey((char)key);
      doMenuKey(&e);
      EXPECT_EQ(trace(), byMouse) << "Ctrl+" << (char)key << " against " << id << " " << i;
    }
  }
  EXPECT_GE(shownOn.size(), 20u) << "the menus' command keys were found";
}

TEST_F(Dispatch, DisabledItemsAreRefusedBelowItem32Only) {
  DisableItem(menuOfId(1002), 1);
  clearCmdTrace();
  EXPECT_EQ(doMenuChoice(pack(1002, 1), 0), 1);
  EXPECT_EQ(trace(), "");
  EXPECT_EQ(doMenuChoice(pack(0, 0), 0), 1);      // nothing chosen
  EXPECT_EQ(doMenuChoice(pack(21, 1), 0), 1);     // no such menu
  EXPECT_EQ(trace(), "");
  // Item 33 of a long Windows menu is not tested against the mask.
  MenuHandle windows = menuOfId(15);
  while (CountMItems(windows) < 33) AppendMenu(windows, (ConstStringPtr) "\x06Window");
  DisableItem(windows, 33);
  doMenuChoice(pack(15, 33), 0);
  EXPECT_EQ(commands(), "doWindowsMenu 33 0 0 0");
}

TEST_F(Dispatch, HelpModeShowsHelpAndRunsNothing) {
  gHelpMode = 1;
  adjustMenus();
  long before = gMenuHelpCount;
  clearCmdTrace();
  doMenuChoice(pack(1003, 4), 0);
  EXPECT_EQ(trace(), "");
  EXPECT_EQ(gMenuHelpCount, before + 1);
  EXPECT_EQ(gMenuHelpMenu, 1003);
  EXPECT_EQ(gMenuHelpItem, 4);
  EXPECT_EQ(state()->editMode, 0);
}

TEST_F(Dispatch, ShiftAndOptionTablesChooseTheirItems) {
  struct Case {
    char ch;
    EventModifiers mods;
    long result;
    const char *want;
  } kaCase[] = {
      {'z', shiftKey, 0, ""},                                 // Edit 2 is disabled: no undo yet
      {'D', shiftKey, 1, "doUndoableCmd 67 0 0 0"},           // menu 1008 item 7, not remapped
      {'g', shiftKey, 1, "garmentDimsCmd 0 0 0 0"},           // 1008 item 26 with articles
      {'x', shiftKey, 0, ""},
      {'4', shiftKey, 0, ""},
      {'.', shiftKey, 1, "zoomStepCentred 1 0 0 0"},
      {',', shiftKey, 1, "zoomStepCentred 0 0 0 0"},
      {'1', optionKey, 1, "doUndoableCmd 93 0 0 1"},          // grading display mode 2
      {'u', optionKey, 0, ""},                                // ungroup needs a group
      {'q', optionKey, 0, ""},
  };
  for (const Case &c : kaCase) {
    adjustMenus();
    clearCmdTrace();
    select();
    EventRecord e = commandKey(c.ch, c.mods);
    EXPECT_EQ(doMenuKey(&e), c.result) << c.ch;
    EXPECT_EQ(commands(), c.want) << c.ch;
  }
  clearCmdTrace();
  EventRecord e = commandKey('0', optionKey);
  EXPECT_EQ(doMenuKey(&e), 1);
  EXPECT_EQ(commands(), "");   // choosing the current grading display mode changes nothing
}

TEST_F(Dispatch, PlainCommandKeyGoesThroughTheItemsOwnKey) {
  clearCmdTrace();
  EventRecord e = commandKey('n');
  EXPECT_EQ(doMenuKey(&e), 1);
  EXPECT_EQ(commands(), "newUntitledPWindow 0 0 0 0");
  clearCmdTrace();
  e = commandKey('d');   // the duplicate's key
  EXPECT_EQ(doMenuKey(&e), 1);
  EXPECT_EQ(commands(), "doUndoableCmd 23 1 0 0");
  clearCmdTrace();
  e = commandKey('}');   // no item claims it
  EXPECT_EQ(doMenuKey(&e), 1);
  EXPECT_EQ(trace(), "");
}

} // namespace

namespace {
/* A delete of the selected patterns as a test command: the delete command itself comes with
   the edit commands. */
int32_t deleteSelectedPats(CmdArgsRec) {
  int32_t any = 0;
  for (bool again = true; again;) {
    again = false;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      if (isPatSelected(p, 1)) {
        deletePat(p, 0);
        any = again = true;
        break;
      }
  }
  return any;
}
}  // namespace

TEST_F(Dispatch, UndoAndRedoFromTheEditMenuSwitchTheDocumentAndNameTheCommand) {
  MenuHandle edit = menuOfId(1003);
  EXPECT_EQ(menutest::itemText(edit, 1), "Can't Undo");
  EXPECT_FALSE(IsMenuItemEnabled(edit, 1));
  /* the pattern no article names */
  deselectAll(gCurPatDoc, 1);
  ASSERT_EQ(selectPat(b_, 1), 1);
  invalSelSummary();
  int32_t id = (*b_)->id;
  ASSERT_EQ(doUndoableCmd(2, 1, 0, deleteSelectedPats, cmdArgs(0)), 1);
  EXPECT_EQ(findPatByID(id, gCurPatDoc), nullptr);
  adjustMenus();
  EXPECT_EQ(menutest::itemText(edit, 1), "Undo Delete");
  EXPECT_TRUE(IsMenuItemEnabled(edit, 1));
  EXPECT_FALSE(IsMenuItemEnabled(edit, 2));
  EXPECT_EQ(doMenuChoice(pack(1003, 1), 0), 1);
  PatRec **back = findPatByID(id, gCurPatDoc);
  ASSERT_NE(back, nullptr) << "the deleted pattern is back";
  EXPECT_TRUE(isPatSelected(back, 1)) << "selected as it was";
  adjustMenus();
  EXPECT_EQ(menutest::itemText(edit, 2), "Redo Delete");
  EXPECT_TRUE(IsMenuItemEnabled(edit, 2));
  EXPECT_EQ(menutest::itemText(edit, 1), "Can't Undo");
  EXPECT_EQ(doMenuChoice(pack(1003, 2), 0), 1);
  EXPECT_EQ(findPatByID(id, gCurPatDoc), nullptr);
  adjustMenus();
  EXPECT_EQ(menutest::itemText(edit, 1), "Undo Delete");
}
