// Every undoable command of the register is reached by a menu item, a tool or an edit mode, and
// every command the menus record names a register entry with its flags: a table of where the
// user reaches each entry (none unreached, none dangling), and every enabled item of every menu
// chosen from two states with the recorded codes and flags checked against the register.
#include "menustate.h"

#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "design/commands/cmdregister.h"
#include "design/commands/undocmd.h"
#include "design/menus/dispatch.h"
#include "design/menus/enabling.h"

namespace {

enum Via { kMenu, kTool, kMode, kDialog, kKey };

// Code and form together identify a register entry; how where and item are read depends on via. In
// {8, kFormPivot, kTool, 10, 0} the 10 is a tool number, while in {8, kFormUsual, kMenu, 16, 1}
// the 16 is a menu and the 1 its item.
struct Reach {
  int32_t code, form;
  Via via;
  int32_t where, item;  /* menu and item, tool number, edit mode, dialog id */
};

/* Where the user reaches each register entry. */
const Reach kaReach[] = {
    {2, kFormUsual, kMenu, 1003, 7},
    {3, kFormUsual, kTool, 1, 0},
    {3, kFormSpiral, kMode, 75, 0},
    {3, kFormPicture, kMenu, 28, 1},
    {4, kFormUsual, kMode, 51, 0},
    {5, kFormUsual, kTool, 5, 0},
    {6, kFormUsual, kMode, 53, 0},
    {7, kFormUsual, kTool, 9, 0},
    {8, kFormUsual, kMenu, 16, 1},
    {8, kFormPivot, kTool, 10, 0},
    {8, kFormCenter, kTool, 1001, 0},
    {8, kFormQuarter, kTool, 1002, 0},
    {9, kFormUsual, kTool, 11, 0},
    {9, kFormMirror, kTool, 1102, 0},
    {10, kFormUsual, kTool, 6, 0},
    {11, kFormUsual, kTool, 601, 0},
    {12, kFormUsual, kTool, 602, 0},
    {13, kFormUsual, kTool, 1201, 0},
    {14, kFormUsual, kTool, 12, 0},
    {15, kFormUsual, kTool, 4, 0},
    {15, kFormEvenVertices, kTool, 4, 8},
    {16, kFormUsual, kTool, 401, 0},
    {17, kFormUsual, kTool, 402, 0},
    {18, kFormUsual, kTool, 4, 1},
    {18, kFormInnerPoint, kTool, 402, 1},
    {19, kFormUsual, kTool, 0, 0},
    {19, kFormArrowDrag, kKey, 0, 0},
    {20, kFormUsual, kMode, 48, 0},
    {21, kFormUsual, kMenu, 1003, 13},
    {22, kFormUsual, kMenu, 1004, 8},
    {23, kFormUsual, kMenu, 1003, 10},
    {24, kFormUsual, kMenu, 1003, 4},
    {25, kFormUsual, kMenu, 1003, 6},
    {26, kFormUsual, kMenu, 1003, 15},
    {27, kFormUsual, kMenu, 1003, 17},
    {27, kFormClick, kMode, 78, 0},
    {28, kFormUsual, kMenu, 1004, 4},
    {29, kFormUsual, kMode, 52, 0},
    {29, kFormTypedLength, kMode, 52, 1},
    {30, kFormUsual, kMenu, 1004, 10},
    {31, kFormUsual, kMenu, 1004, 10},
    {32, kFormUsual, kMode, 41, 0},
    {33, kFormUsual, kTool, 13, 0},
    {33, kFormPickedEdges, kMode, 44, 0},
    {34, kFormUsual, kTool, 1302, 0},
    {34, kFormPickedEdges, kMode, 45, 0},
    {35, kFormUsual, kTool, 1301, 0},
    {35, kFormPickedEdges, kMode, 46, 0},
    {36, kFormUsual, kMode, 71, 0},
    {37, kFormUsual, kMenu, 1004, 20},
    {38, kFormUsual, kMenu, 1004, 22},
    {39, kFormUsual, kMenu, 1004, 27},
    {40, kFormUsual, kMenu, 1006, 5},
    {41, kFormUsual, kMenu, 1006, 8},
    {42, kFormUsual, kMenu, 1006, 9},
    {43, kFormUsual, kMode, 42, 0},
    {44, kFormUsual, kMode, 60, 0},
    {45, kFormUsual, kMode, 43, 0},
    {46, kFormUsual, kMenu, 1006, 16},
    {47, kFormUsual, kMode, 72, 0},
    {48, kFormUsual, kMode, 70, 0},
    {49, kFormUsual, kMenu, 1006, 21},
    {50, kFormUsual, kMenu, 20, 1},
    {51, kFormUsual, kMenu, 17, 1},
    {52, kFormUsual, kMenu, 1006, 25},
    {53, kFormUsual, kMenu, 1006, 30},
    {53, kFormSizesSwitch, kDialog, 424, 0},
    {54, kFormUsual, kMenu, 1007, 7},
    {55, kFormUsual, kMenu, 1007, 8},
    {56, kFormUsual, kMenu, 1007, 11},
    {57, kFormUsual, kMenu, 1007, 12},
    {58, kFormUsual, kMenu, 1007, 13},
    {58, kFormFoldOut, kMenu, 1007, 13},
    {59, kFormUsual, kMenu, 1007, 15},
    {59, kFormSeamCorner, kDialog, 447, 0},
    {60, kFormUsual, kMenu, 1007, 17},
    {61, kFormUsual, kMenu, 1007, 20},
    {62, kFormUsual, kMenu, 1007, 21},
    {63, kFormUsual, kMenu, 1007, 28},
    {64, kFormUsual, kMenu, 1008, 1},
    {64, kFormFoldLine, kMode, 76, 0},
    {65, kFormUsual, kMode, 67, 0},
    {66, kFormUsual, kMode, 73, 0},
    {67, kFormUsual, kMenu, 1008, 7},
    {68, kFormUsual, kMenu, 1008, 8},
    {69, kFormUsual, kMenu, 1008, 10},
    {70, kFormUsual, kMenu, 1008, 11},
    {71, kFormUsual, kMenu, 1008, 12},
    {72, kFormUsual, kMenu, 1008, 13},
    {73, kFormUsual, kMode, 57, 0},
    {74, kFormUsual, kMenu, 19, 2},
    {75, kFormUsual, kMode, 58, 0},
    {76, kFormUsual, kMode, 65, 0},
    {77, kFormUsual, kMode, 64, 0},
    {78, kFormUsual, kMode, 68, 0},
    {79, kFormUsual, kMenu, 1007, 25},
    {80, kFormUsual, kMenu, 1008, 19},
    {81, kFormUsual, kMenu, 1007, 26},
    {82, kFormUsual, kMode, 56, 0},
    {83, kFormUsual, kMenu, 1008, 24},
    {84, kFormUsual, kMenu, 1008, 25},
    {85, kFormUsual, kMenu, 1008, 28},
    {86, kFormUsual, kMenu, 1008, 29},
    {87, kFormUsual, kMode, 69, 0},
    {88, kFormUsual, kMenu, 1008, 31},
    {89, kFormUsual, kMode, 63, 0},
    {91, kFormUsual, kMenu, 1004, 6},
    {92, kFormUsual, kMode, 74, 0},
    {93, kFormUsual, kMenu, 26, 2},
    {94, kFormUsual, kMenu, 27, 1},
    {95, kFormUsual, kMenu, 27, 2},
    {96, kFormUsual, kMenu, 1007, 16},
    {97, kFormUsual, kMenu, 1007, 18},
    {98, kFormUsual, kMenu, 19, 5},
    {99, kFormUsual, kMenu, 1008, 20},
    {100, kFormUsual, kMenu, 1008, 21},
    {101, kFormUsual, kMenu, 1006, 19},
    {102, kFormUsual, kMenu, 1004, 26},
    {103, kFormUsual, kMenu, 1004, 25},
    {104, kFormUsual, kMenu, 1004, 11},
    {105, kFormUsual, kMenu, 1005, 7},
    {106, kFormUsual, kMenu, 19, 6},
    {107, kFormUsual, kMenu, 1004, 2},
    {108, kFormUsual, kMenu, 1007, 3},
    {109, kFormUsual, kMenu, 1007, 4},
    {110, kFormUsual, kMenu, 1004, 17},
    {111, kFormUsual, kMenu, 1004, 18},
    {112, kFormUsual, kMenu, 1009, 1},
    {113, kFormUsual, kMenu, 1004, 1},
    {114, kFormUsual, kMode, 79, 0},
    {115, kFormUsual, kTool, 16, 0},
    {116, kFormUsual, kMenu, 1009, 4},
    {117, kFormUsual, kMenu, 1009, 5},
    {118, kFormUsual, kMenu, 1004, 7},
    {119, kFormUsual, kMenu, 1007, 30},
    {120, kFormUsual, kMenu, 1007, 29},
    {121, kFormUsual, kMenu, 1004, 24},
    {122, kFormUsual, kMenu, 28, 2},
    {123, kFormUsual, kMode, 80, 0},
    {124, kFormUsual, kMenu, 1009, 7},
    {125, kFormUsual, kMenu, 1009, 3},
    {126, kFormUsual, kMenu, 30, 1},
    {127, kFormUsual, kMode, 81, 0},
};

// The comparison runs both ways: first each row of the table must resolve to a register entry,
// then each register entry must be among the pairs collected from the rows. Adding a command or a
// form to the register therefore fails here until a row for it is added. Only the pair is
// compared; where and item are not checked in this test.
TEST(CommandReach, EveryRegisterEntryIsReachedAndEveryReachNamesAnEntry) {
  std::set<std::pair<int32_t, int32_t>> reached;
  for (const Reach &r : kaReach) {
    EXPECT_NE(findCmdEntry(r.code, r.form), nullptr)
        << "dangling: code " << r.code << " form " << r.form;
    // The set's insert reports false for a pair it already holds, so a second row with the same
    // code and form fails. Code 8 may stand in four rows because each has a form of its own.
    EXPECT_TRUE(reached.insert({r.code, r.form}).second) << "twice: " << r.code << "/" << r.form;
  }
  int n = 0;
  const CmdRegEntry *all = cmdRegister(&n);
  for (int i = 0; i < n; i++)
    EXPECT_TRUE(reached.count({all[i].code, all[i].form}))
        << "unreached: code " << all[i].code << " form " << all[i].form << " ("
        << all[i].zCommand << ")";
}

// Builds a choice as the menu calls return it, menu in the high 16 bits and item in the low 16:
// menu 1003 item 7 gives 1003 * 65536 + 7 = 65732615. The item must not be negative, or its sign
// bits would overwrite the menu.
long pack(short menu, short item) { return ((long)menu << 16) | item; }

class CommandReachMenus : public menutest::TwoPatternMenuTest {
 protected:
  // The edit mode is put back to 0 first, since an item chosen earlier in the sweep may have left
  // another mode on.
  void selectA() {
    state()->editMode = 0;
    select();
  }
  /* Every enabled item chosen from the state reset makes; the (code, invalBefore,
     restoreOnFail) of every command recorded, by the item that recorded it. */
  std::map<std::pair<short, short>, std::vector<std::tuple<int, int, int>>> recorded(
      const std::function<void()> &reset) {
    std::map<std::pair<short, short>, std::vector<std::tuple<int, int, int>>> out;
    for (MenuHandle m : gMenus) {
      const short id = GetMenuID(m);
      for (short i = 1; i <= CountMItems(m); i++) {
        // The enable bit is read before reset runs, so it reflects whatever adjusted the menus
        // last, not the state reset is about to make. A caller that changes the state must call
        // adjustMenus before the sweep, as the edge pass below does.
        if (!IsMenuItemEnabled(m, i)) continue;
        if (id == 1002 && i == 20) continue;  // quitting is tested with the event loop
        if (id == 1001 && i == 2) continue;   // the explanation dialog waits for the user
        // The reset comes before the clearing of the trace, so anything the selecting records is
        // not credited to the item. Running it for each item also keeps one command's changes to
        // the selection from deciding what the next one does.
        reset();
        clearCmdTrace();
        doMenuChoice(pack(id, i), 0);
        // One choice can leave several records, and each undoable command among them is kept,
        // repeats included. A null record is passed over.
        for (long k = 0; k < cmdTraceCount(); k++) {
          const CmdTraceRec *r = cmdTraceAt(k);
          if (r && strcmp(r->name, "doUndoableCmd") == 0)
            out[{id, i}].push_back({r->code, r->flagA, r->flagB});
          /* A built command never answers "not available yet" through a register stand-in. */
          if (r && strcmp(r->name, "registeredCallback") == 0)
            ADD_FAILURE() << id << "/" << i << " reached a placeholder";
        }
      }
    }
    // An item that recorded no undoable command has no key at all, because the map gains an entry
    // only when a record is pushed. The test relies on this when it takes the keys as the set of
    // recording items.
    return out;
  }
  /* The recorded (code, flags) is one form of the code in the register. */
  static bool namesAnEntry(const std::tuple<int, int, int> &rec) {
    // Code and both flags must match on the same entry; a right code with the flags of another
    // code's entry is not enough. The trace carries no form, so where a code has several forms, as
    // 8 has, a match with one of them suffices, and two forms with equal flags cannot be told
    // apart.
    int n = 0;
    const CmdRegEntry *all = cmdRegister(&n);
    for (int i = 0; i < n; i++)
      if (all[i].code == std::get<0>(rec) && cmdInvalBefore(&all[i]) == std::get<1>(rec) &&
          all[i].restoreOnFail == std::get<2>(rec))
        return true;
    return false;
  }
};

TEST_F(CommandReachMenus, EveryCommandTheMenusRecordIsARegisterEntryWithItsFlags) {
  // Sweeps the menus from one state, checks each recorded command against the register, and
  // returns the items that recorded something, so that the later checks can ask which items were
  // active.
  auto check = [&](const std::function<void()> &reset) {
    const auto got = recorded(reset);
    std::set<std::pair<short, short>> recordingItems;
    for (const auto &item : got) {
      recordingItems.insert(item.first);
      for (const auto &rec : item.second)
        EXPECT_TRUE(namesAnEntry(rec))
            << item.first.first << "/" << item.first.second << " recorded code "
            << std::get<0>(rec) << " with flags " << std::get<1>(rec) << "," << std::get<2>(rec);
    }
    return recordingItems;
  };
  const auto withPattern = check([&] { selectA(); });
  // The edge is selected before adjustMenus so that the enabling rules see it. Without this the
  // second sweep would go by enable bits left from the first and could pass over items that need
  // an edge.
  selectEdgeOfA();
  adjustMenus();
  const auto withEdge = check([&] { selectEdgeOfA(); });
  /* The menu items of the reach table that record at once from one of the two states. */
  const std::set<std::pair<short, short>> kaDirect = {
      {1003, 7},  {1003, 10}, {1003, 15}, {1004, 4},  {1004, 7},
      {1006, 16}, {1006, 25}, {1007, 18}, {1008, 7},  {1009, 3}, {1009, 4},
      {1009, 7},  {16, 1},    {17, 1},    {26, 2},    {27, 1},   {27, 2},
  };
  // Recording in one of the two states is enough, so an item that works only on an edge may stay
  // silent in the pattern sweep. This catches an item that has become disabled or no longer
  // reaches its command, which the flag check alone would miss because it looks only at what was
  // recorded.
  for (const auto &item : kaDirect)
    EXPECT_TRUE(withPattern.count(item) || withEdge.count(item))
        << item.first << "/" << item.second << " recorded nothing";
  // Ties the direct items back to the reach table: {1008, 7} is found through the row of code 67.
  // Only menu rows count, since a tool or mode row could hold the same numbers with another
  // meaning. The recorded code is not compared with the row's code.
  for (const auto &item : kaDirect) {
    bool listed = false;
    for (const Reach &r : kaReach)
      if (r.via == kMenu && r.where == item.first && r.item == item.second) listed = true;
    EXPECT_TRUE(listed) << item.first << "/" << item.second << " is not in the reach table";
  }
}

}  // namespace
