// marker's menus: the bar in marker's form, the enabled, checked and text maps of every item
// over a table of window and marker states, the routing of each enabled item to its command,
// the command-key rules and the toggles the menus make themselves.
#include <ctype.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/menubar/cmdtrace.h"
#include "services/menubar/menubar.h"
#include "services/ui/messages.h"
#include "services/util/program.h"

namespace {

// Reads a whole resource text in one go. A file that cannot be opened gives an empty string and no
// error here, so a wrong path shows up later, as missing menus or texts in the tests.
std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// GetMenuItemText fills a Pascal string: byte 0 holds the length and the characters start at byte
// 1, with no closing zero to rely on. Hence the string is built from pointer and length.
std::string itemText(short menuId, short item) {
  Str255 text;
  GetMenuItemText(menuOfId(menuId), item, text);
  return std::string(reinterpret_cast<const char *>(text + 1), text[0]);
}

// Any mark character counts as checked, not just a tick; mark starts at 0 so that an unmarked item
// reads as false.
bool isChecked(short menuId, short item) {
  short mark = 0;
  GetItemMark(menuOfId(menuId), item, &mark);
  return mark != 0;
}

/* "1 2 4": the enabled items of a menu. */
std::string enabledMap(short menuId) {
  // Items count from 1, and the separator goes in front of every number but the first. The result
  // has no trailing blank and can be compared as a whole string; a menu with nothing enabled gives
  // "".
  MenuHandle m = menuOfId(menuId);
  std::string out;
  for (short i = 1; i <= CountMItems(m); i++)
    if (IsMenuItemEnabled(m, i)) out += (out.empty() ? "" : " ") + std::to_string(i);
  return out;
}

constexpr short kBarMenus[] = {1002, 1003, 1004, 1005, 1006, 1007, 1008};

// Counts of the calls that reach the two hook functions below. SetUp zeroes both, and a test that
// checks one zeroes it again just before the step it measures.
int gnErased = 0, gnDirty = 0;
void countErase(MrkDoc **) { gnErased++; }
void countDirty(WindowPtr) { gnDirty++; }

// Builds the real menu bar from the resource texts and puts recording functions in place of the
// commands. A test may leave a marker in gCurMarker, which TearDown disposes; a test that disposes
// it itself must set gCurMarker to nullptr, or it would be disposed twice.
class MrkMenus : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    gProgram = kProgramMarker;
    ClearMenuBar();
    // The three texts are joined into one resource source, and this comes before setupMenuBar so
    // that the bar is set up with them in place.
    useResources((readSource("menus.txt") + readSource("strings.txt") + readSource("alerts.txt"))
                     .c_str());
    setupMenuBar();
    // Both hook sets are copied before anything is replaced; copied later, they would hold the
    // test's own functions and TearDown would put those back.
    savedHooks_ = gMrkMenuHooks;
    savedRun_ = gMrkCmdHooks;
    /* No module is installed here: each command only records its name and argument (the end
       of the chain would show its internal message and wait for an answer). */
    gMrkCmdHooks.run = [](const char *zName, int32_t arg) -> long {
      // The argument ends up in the record's code field, which the routing test compares with its
      // table.
      traceCmd(zName, arg, 0, 0, 0);
      return 0;
    };
    gMrkMenuHooks.eraseMeasureLine = countErase;
    gMrkMenuHooks.setMarkerDirty = countDirty;
    gnErased = gnDirty = 0;
    // Cleared last, so that nothing traced during set-up is taken for a test's command.
    clearCmdTrace();
  }
  // The hooks go back first, so the marker and the menus are disposed with the original functions
  // in place. The program is then set to design for the tests that follow.
  void TearDown() override {
    gMrkMenuHooks = savedHooks_;
    gMrkCmdHooks = savedRun_;
    if (gCurMarker) disposeMarkerDoc(gCurMarker);
    gCurMarker = nullptr;
    disposeMenus();
    gProgram = kProgramDesign;
    UiTest::TearDown();
  }
  MrkCmdHooks savedRun_{};
  MrkMenuHooks savedHooks_{};
};

/* A marker window in front on an empty, untitled marker. */
MrkMenuState markerFront() {
  // The braces zero every field, so only those that differ from 0 are set below. firstOrient is
  // the exception to zero as "nothing": with no selection it is -1, because 0 is a real
  // orientation, as withPieces shows.
  MrkMenuState s{};
  s.kind = kMrkKindMarker;
  s.markerWindowExists = 1;
  s.untitled = 1;
  s.jobsEmpty = 1;
  s.guidesShown = 1;
  s.metric = 1;
  s.firstOrient = -1;
  return s;
}

// Extends markerFront with pieces and keeps the selection fields in step. withPieces(0) gives
// kMrkSelNone and firstOrient -1; withPieces(1) gives kMrkSelOnePiece and 0; withPieces(2) gives
// kMrkSelSeveral with selCount and selectedPlaced both 2. A test that alters selKind afterwards
// must adjust the counts itself.
MrkMenuState withPieces(int selected) {
  MrkMenuState s = markerFront();
  s.visiblePieces = 1;
  s.pieceEntries = 4;
  s.garments = 1;
  s.paletteEntries = 4;
  s.selCount = selected;
  s.selectedPlaced = selected;
  s.selKind = selected == 0 ? kMrkSelNone : selected == 1 ? kMrkSelOnePiece : kMrkSelSeveral;
  s.firstOrient = selected ? 0 : -1;
  return s;
}

TEST_F(MrkMenus, BarHoldsTheElevenMenusAndTheReplacedTexts) {
  // Walks the handles and the id table side by side, so both must keep the same order; menuIndexOf
  // has to lead each id back to its own index. The ASSERT stops the test before a null handle is
  // asked for its id.
  for (int i = 0; i < kMrkMenuCount; i++) {
    ASSERT_NE(gMrkMenus[i], nullptr) << i;
    EXPECT_EQ(GetMenuID(gMrkMenus[i]), kMrkMenuIds[i]);
    EXPECT_EQ(menuIndexOf(kMrkMenuIds[i]), i);
  }
  EXPECT_EQ(menuIndexOf(15), -1);  /* design's window menu is not marker's */
  EXPECT_EQ(itemText(1002, 11), "Print Setup...");
  EXPECT_EQ(itemText(1002, 30), "Exit Vestamo Marker");
  EXPECT_EQ(itemText(1004, 6), "Add Garment...");
  EXPECT_EQ(itemText(1004, 34), "Rectangle Piece...");
  EXPECT_EQ(itemText(1004, 35), "Remove All Marker-Made Pieces");
  /* The two cut-flag toggles are named for what they do. */
  EXPECT_EQ(itemText(1007, 3), "Cut on Fold");
  EXPECT_EQ(itemText(1007, 4), "Do Not Cut Selected Pieces");
  // Every table in these tests names items by position. An item added to or taken out of a menu
  // moves those after it, so these counts fail first and the routes and maps need renumbering.
  EXPECT_EQ(CountMItems(menuOfId(1002)), 30);
  EXPECT_EQ(CountMItems(menuOfId(1004)), 35);
  EXPECT_EQ(CountMItems(menuOfId(1006)), 26);
  EXPECT_EQ(CountMItems(menuOfId(1008)), 19);
}

// One row of the state table: the label for failures, the state to apply, and the expected maps
// keyed by menu id. The maps are compared as text, so they must be written as enabledMap writes
// them: ascending, one blank between numbers.
struct StateCase {
  const char *name;
  MrkMenuState state;
  std::map<short, std::string> enabled;  /* menus not named: compared only where given */
};

// Most states are copies of an earlier one with a few fields changed, so a change to a base state
// also reaches the rows derived from it.
std::vector<StateCase> stateCases() {
  std::vector<StateCase> v;
  MrkMenuState none{};
  none.jobsEmpty = 1;
  none.metric = 1;
  v.push_back({"no window", none,
               {{1002, "1 2 30"}, {1003, "13"}, {1004, ""}, {1005, ""}, {1006, "9"},
                {1007, ""}, {1008, "19"}}});
  MrkMenuState job = none;
  job.kind = kMrkKindJob;
  job.jobsEmpty = 0;
  v.push_back({"job window", job,
               {{1002, "1 2 4 5 30"}, {1003, "4 13"}, {1004, ""}, {1006, "9"}, {1007, ""},
                {1008, "10 19"}}});
  v.push_back({"empty marker", markerFront(),
               {{1002, "1 2 4 5 6 7 10 11 23 30"}, {1003, "13"},
                {1004, "1 2 4 5 6 11 28 29"}, {1005, "1 2 3 6 7 8 10"},
                {1006, "1 3 8 9 13 14 15 16 17 18 19 20 21 22 23 24 25 26"},
                {1007, "1"}, {1008, "9 19"}}});
  v.push_back({"pieces, none selected", withPieces(0),
               {{1002, "1 2 4 5 6 7 10 11 12 13 14 16 17 18 20 21 22 25 27 28 30"},
                {1003, "4 8 9 13"},
                {1004, "1 2 3 4 5 6 7 10 11 12 14 28 29 31 32 34 35"},
                {1005, "1 2 3 6 7 8 10 12 16 17 19"},
                {1007, "1 3 6 7 9 10 11"}, {1008, "1 2 4 7 8 9 19"}}});
  v.push_back({"one piece", withPieces(1),
               {{1003, "4 6 8 9 11 13"},
                {1004, "1 2 3 4 5 6 7 10 11 12 14 15 21 23 24 28 29 31 32 34 35"},
                {1007, "1 3 4 6 7 9 10 11"}}});
  // selCount is 1 but selectedPlaced stays 0: something is selected, yet no piece. Compared with
  // one piece, menu 1004 loses items 21 and 24 and keeps 15 and 23, while the map of 1003 is the
  // same.
  MrkMenuState oneGuide = withPieces(0);
  oneGuide.selCount = 1;
  oneGuide.selKind = kMrkSelOneGuide;
  oneGuide.guideCount = 1;
  v.push_back({"one guide line", oneGuide,
               {{1003, "4 6 8 9 11 13"},
                {1004, "1 2 3 4 5 6 7 10 11 12 14 15 23 28 29 31 32 34 35"}}});
  // Against the single piece, menu 1004 gains 17 to 20; against no selection, menu 1005 gains 14.
  MrkMenuState several = withPieces(2);
  several.selSecond = 1;
  several.groupBelongs = 1;
  several.foldingSet = 1;
  v.push_back({"several", several,
               {{1004, "1 2 3 4 5 6 7 10 11 12 14 15 17 18 19 20 21 23 24 28 29 31 32 34 35"},
                {1005, "1 2 3 6 7 8 10 12 14 16 17 19"}}});
  // Starts from a selected piece and saved versions on purpose: busy must outweigh both. Menu 1002
  // falls back to what a job window offers, and 1004, 1005 and 1007 become empty.
  MrkMenuState busy = withPieces(1);
  busy.busy = 1;
  busy.versions = 2;
  v.push_back({"busy", busy,
               {{1002, "1 2 4 5 30"}, {1003, "13"}, {1004, ""}, {1005, ""}, {1006, "9"},
                {1007, ""}, {1008, "9 19"}}});
  // Differs from the busy row in menu 1008, where 10 and 11 join 9 and 19. The job window, also
  // with jobsEmpty 0 but without queueFlag, has 10 and not 11.
  MrkMenuState queued = withPieces(0);
  queued.busy = 1;  /* a job for it waits: the same as being nested */
  queued.jobsEmpty = 0;
  queued.queueFlag = 1;
  v.push_back({"queued", queued,
               {{1002, "1 2 4 5 30"}, {1006, "9"}, {1007, ""}, {1008, "9 10 11 19"}}});
  // With the lock bit set, two guide lines change nothing in menu 1003: its map equals that of
  // pieces without guide lines. Once unlocked, item 10 appears; item 4 goes in that row along with
  // the visible pieces.
  MrkMenuState locked = withPieces(0);
  locked.guideCount = 2;
  locked.markedGuides = 1;
  locked.options = kMrkOptGuidesLocked;
  v.push_back({"locked lines", locked, {{1003, "4 8 9 13"}}});
  MrkMenuState unlocked = locked;
  unlocked.options = 0;
  unlocked.visiblePieces = 0;
  v.push_back({"unlocked lines, no pieces", unlocked, {{1003, "8 9 10 13"}}});
  // Mode 2 gives the same maps as the plain state with pieces. Modes 1 and 3 each lose item 14 of
  // menu 1004 and item 3 of menu 1007.
  for (int mode = 1; mode <= 3; mode++) {
    MrkMenuState p = withPieces(0);
    p.paletteMode = mode;
    p.paletteAllows = 1;
    v.push_back({mode == 1 ? "palette mode 1" : mode == 2 ? "palette mode 2" : "palette mode 3",
                 p,
                 {{1004, mode == 2 ? "1 2 3 4 5 6 7 10 11 12 14 28 29 31 32 34 35"
                                   : "1 2 3 4 5 6 7 10 11 12 28 29 31 32 34 35"},
                  {1007, mode == 2 ? "1 3 6 7 9 10 11" : "1 6 7 9 10 11"}}});
  }
  // Compared with the untitled marker with pieces, menu 1002 gains item 8, and menu 1008 gains 5,
  // 14, 16 and 17.
  MrkMenuState versions = withPieces(0);
  versions.versions = 3;
  versions.changed = 1;
  versions.untitled = 0;
  versions.serverFolder = 1;
  versions.altWidths = 1;
  v.push_back({"saved versions, changed", versions,
               {{1002, "1 2 4 5 6 7 8 10 11 12 13 14 16 17 18 20 21 22 25 27 28 30"},
                {1008, "1 2 4 5 7 8 9 14 16 17 19"}}});
  // Only changed differs from the row before, and it adds item 13 to menu 1008.
  MrkMenuState saved = versions;
  saved.changed = 0;
  v.push_back({"saved, unchanged", saved, {{1008, "1 2 4 5 7 8 9 13 14 16 17 19"}}});
  // A pending undo brings item 1 of menu 1003. The two option bits show in 1005, which gains item
  // 4, and in 1006, which lacks the item 24 that an empty marker offers.
  MrkMenuState undo = withPieces(0);
  undo.undoKind = 2;
  undo.options = kMrkOptEndLineOff | kMrkOptMatchAllowed;
  v.push_back({"undo pending, end line off", undo,
               {{1003, "1 4 8 9 13"}, {1005, "1 2 3 4 6 7 8 10 12 16 17 19"},
                {1006, "1 2 3 5 6 8 9 13 14 15 16 17 18 19 20 21 22 23 25 26"}}});
  // allDimmed alone must empty all the menus named here, preference and unit menus included,
  // although the selected piece would otherwise enable many items.
  for (int dim = 0; dim < 3; dim++) {
    MrkMenuState d = withPieces(1);
    d.allDimmed = 1;
    v.push_back({dim == 0 ? "table open" : dim == 1 ? "tracking" : "mode 54", d,
                 {{1001, ""}, {1002, ""}, {1003, ""}, {1004, ""}, {1005, ""}, {1006, ""},
                  {1007, ""}, {1008, ""}, {11, ""}, {12, ""}, {13, ""}}});
  }
  return v;
}

TEST_F(MrkMenus, EnabledMapsFollowTheStateTable) {
  for (const StateCase &c : stateCases()) {
    // Each row starts from an enabled bar, not from what the row before left, so that its maps
    // depend on its own state.
    enableMenuBar();
    applyMrkMenuState(&c.state);
    for (const auto &[menu, expected] : c.enabled)
      EXPECT_EQ(enabledMap(menu), expected) << c.name << ", menu " << menu;
  }
}

/* A closed table, the end of a drag or of a value entry brings back every preference page. */
TEST_F(MrkMenus, ThePreferencePagesComeBackAfterEveryMenuWasDimmed) {
  // enableMenuBar is not called between the steps, so applyMrkMenuState itself has to bring the
  // pages back. The zeroed state at the end shows that they depend neither on a marker nor on a
  // window.
  MrkMenuState dimmed = withPieces(1);
  dimmed.allDimmed = 1;
  applyMrkMenuState(&dimmed);
  EXPECT_EQ(enabledMap(12), "");
  MrkMenuState back = withPieces(1);
  applyMrkMenuState(&back);
  EXPECT_EQ(enabledMap(12), "1 2 3 4 5 6");
  MrkMenuState none{};
  applyMrkMenuState(&none);
  EXPECT_EQ(enabledMap(12), "1 2 3 4 5 6") << "without a marker too";
}

TEST_F(MrkMenus, TextsAndChecksFollowTheMarker) {
  MrkMenuState s = withPieces(1);
  applyMrkMenuState(&s);
  EXPECT_EQ(itemText(1003, 1), "Can't Undo");
  EXPECT_EQ(itemText(1004, 24), "Rotate Garment 180 Degrees");
  EXPECT_EQ(itemText(1004, 29), "Lock Guide Lines");
  EXPECT_TRUE(isChecked(1005, 1));
  EXPECT_TRUE(isChecked(1005, 6));
  EXPECT_TRUE(isChecked(1005, 10));  /* the end line is shown */
  EXPECT_TRUE(isChecked(1006, 24));
  EXPECT_TRUE(isChecked(13, 1));
  EXPECT_FALSE(isChecked(13, 2));

  // The same state is changed and applied over the first result, so old checks must be removed as
  // well as new ones set.
  s.undoKind = 2;
  s.pairingTwo = 1;
  s.options = kMrkOptGuidesLocked | kMrkOptEndLineOff | kMrkOptGrain | kMrkOptGuideTexts;
  // The modes count from 0 and the items from 1: match mode 3 checks item 4 of menu 1005. The bump
  // modes start at item 6, so mode 2 checks item 8.
  s.matchMode = 3;
  s.bumpMode = 2;
  s.guidesShown = 0;
  s.metric = 0;
  applyMrkMenuState(&s);
  EXPECT_EQ(itemText(1003, 1), "Undo");
  EXPECT_EQ(itemText(1004, 24), "Rotate Pair 180 Degrees");
  EXPECT_EQ(itemText(1004, 29), "Unlock Guide Lines");
  for (short item : {1, 2, 3, 6, 7}) EXPECT_FALSE(isChecked(1005, item)) << item;
  EXPECT_TRUE(isChecked(1005, 4));
  EXPECT_TRUE(isChecked(1005, 8));
  EXPECT_FALSE(isChecked(1005, 10));
  // Covers the whole run of items and not just the two expected ones, so item 24, checked by the
  // first state, must have been cleared.
  for (short item = 13; item <= 25; item++)
    EXPECT_EQ(isChecked(1006, item), item == 18 || item == 25) << item;
  EXPECT_TRUE(isChecked(13, 2));
}

/* Hiding every guide line and every output item changed a marker under a nesting run, and
   dereferenced a missing marker. */
TEST_F(MrkMenus, HideGuideLinesAndOutputNeedAMarkerNotBusy) {
  MrkMenuState s = withPieces(2);
  applyMrkMenuState(&s);
  EXPECT_TRUE(IsMenuItemEnabled(menuOfId(1006), 26));
  EXPECT_EQ(enabledMap(1007), "1 3 4 6 7 9 10 11");
  // Only busy changes between the two applications, so the loss of item 26 and of all of menu 1007
  // is due to it and not to the selection.
  s.busy = 1;
  applyMrkMenuState(&s);
  EXPECT_FALSE(IsMenuItemEnabled(menuOfId(1006), 26));
  EXPECT_EQ(enabledMap(1007), "");
  MrkMenuState none{};
  applyMrkMenuState(&none);
  EXPECT_FALSE(IsMenuItemEnabled(menuOfId(1006), 26));
}

// An item with the command name and argument its first trace record must carry.
struct Route {
  short menu, item;
  const char *name;
  int32_t arg;
};

TEST_F(MrkMenus, EachEnabledItemReachesItsCommand) {
  gCurMarker = newMarkerDoc();
  ASSERT_NE(gCurMarker, nullptr);
  // Several items share a command and are told apart by the argument: items 12 and 14 of menu 1002
  // both print, with 0 and 1. Menu 12 passes its item number as the page, item 1 of menu 1007
  // passes -1, and setMatchMode takes a mode counted from 0, so item 2 passes 1.
  static const Route kRoutes[] = {
      {1002, 2, "openMarkerCmd", 0},      {1002, 4, "closeMarkerWindow", 0},
      {1002, 6, "savePatternCmd", 0},     {1002, 12, "printMarkerCmd", 0},
      {1002, 14, "printMarkerCmd", 1},      {1002, 20, "exportMarkerPictureSections", 0},
      {1002, 23, "importHpglMarkerCmd", 0}, {1002, 27, "exportMarkerDbFolder", 0},
      {1003, 1, "performMarkerUndo", 0},  {1003, 6, "deleteSelectionCmd", 0},
      {1003, 9, "selectAllPaletteEntries", 0}, {1004, 6, "doAddGarment", 0},
      {1004, 17, "groupCmd", 0},          {1004, 21, "splitPieceCmd", 0},
      {1004, 29, "toggleGuideLock", 0},   {1004, 32, "markerReportCmd", 1},
      {1004, 34, "doAddRectPiece", 0},    {1004, 35, "doRemoveMarkerMadeGarments", 0},
      {1005, 2, "setMatchMode", 1},       {1005, 10, "setEndLine", 1},
      {1005, 17, "mirrorMarkerCmd", 1},   {1006, 1, "showBaseView", 0},
      {1006, 6, "scrollToMarkerEnd", 0},  {1006, 26, "removeAllLinesCmd", 0},
      {1007, 1, "doMrkPrefsDialog", -1},  {1007, 7, "setCutOrderCmd", 1},
      {1008, 1, "pieceTableCmd", 0},      {1008, 19, "showJobWindow", 0},
      {12, 2, "doMrkPrefsDialog", 2},     {12, 4, "doMrkPrefsDialog", 4},
      {12, 6, "doMrkPrefsDialog", 6},     {13, 2, "setMarkerUnits", 2}};
  for (const Route &r : kRoutes) {
    clearCmdTrace();
    // A choice packs the menu id in the high 16 bits and the item in the low 16: menu 1004, item
    // 29 is 1004 * 65536 + 29 = 65798173. The result 1 is expected for every route.
    EXPECT_EQ(doMrkMenuChoice(((long)r.menu << 16) | r.item, false), 1);
    ASSERT_GE(cmdTraceCount(), 1) << r.menu << "/" << r.item;
    // Only the first record is compared; a command may trace more after it. The ASSERT above keeps
    // an empty trace from being read.
    const CmdTraceRec *rec = cmdTraceAt(0);
    EXPECT_STREQ(rec->name, r.name) << r.menu << "/" << r.item;
    EXPECT_EQ(rec->code, r.arg) << r.name;
  }
}

// Edit > Cut and Paste are never offered; chosen all the same, each says so with message 6 of
// the message list and reaches no command.
TEST_F(MrkMenus, CutAndPasteSayTheyAreNotOffered) {
  gCurMarker = newMarkerDoc();
  ASSERT_NE(gCurMarker, nullptr);
  for (short item : {3, 5}) {
    clearCmdTrace();
    clearMessageLog();
    // The key is queued before the choice, because the message waits for its answer inside the
    // call and the test could not post one afterwards.
    uitest::postKey(13, 0x24); /* Return answers the message */
    EXPECT_EQ(doMrkMenuChoice((1003L << 16) | item, false), 1);
    EXPECT_EQ(gMessageCount, 1) << item;
    EXPECT_EQ(gLastMessage, 6) << item;
    // Exactly one record, the message itself, shows that no command ran before or after it.
    ASSERT_EQ(cmdTraceCount(), 1) << item;
    EXPECT_STREQ(cmdTraceAt(0)->name, "doMessage") << item;
  }
}

TEST_F(MrkMenus, CommandKeysAndTheMeasureLine) {
  gCurMarker = newMarkerDoc();
  /* A keyed choice runs its own item, as the menu shows: Automatic 16 (Ctrl+E) is Nesting
     Results, never a save; the keys of Edit 9 and Marker 21 run their items too. */
  const struct {
    long choice;
    const char *name;
  } kaKeyed[] = {{(1008L << 16) | 16, "nestResultsDialog"},
                 {(1003L << 16) | 9, "selectAllPaletteEntries"},
                 {(1004L << 16) | 21, "splitPieceCmd"}};
  for (const auto &k : kaKeyed) {
    clearCmdTrace();
    doMrkMenuChoice(k.choice, true);
    ASSERT_GE(cmdTraceCount(), 1) << k.name;
    EXPECT_STREQ(cmdTraceAt(0)->name, k.name);
    // Looks through the whole trace, since a save could also follow the right command.
    for (long i = 0; i < cmdTraceCount(); i++)
      EXPECT_STRNE(cmdTraceAt(i)->name, "savePatternCmd") << k.name;
  }

  /* A command other than a View command erases the measure line first. */
  gnErased = 0;
  // An option item and a view command of menu 1006 both leave the count at 0. The lock item of
  // menu 1004 then raises it to 1, and a choice whose low word is 0 leaves it there.
  doMrkMenuChoice((1006L << 16) | 18, false);
  doMrkMenuChoice((1006L << 16) | 1, false);
  EXPECT_EQ(gnErased, 0);
  doMrkMenuChoice((1004L << 16) | 29, false);
  EXPECT_EQ(gnErased, 1);
  doMrkMenuChoice(1004L << 16, false);  /* no item: no command */
  EXPECT_EQ(gnErased, 1);
}

/* Every command key the marker's menus show claims that item, and typed it runs what a click
   on the item runs; no two items show the same key. */
TEST_F(MrkMenus, EveryShownCommandKeyRunsTheItemThatShowsIt) {
  gCurMarker = newMarkerDoc();
  // Maps each key, in upper case, to the packed choice of the item showing it. Folding the case
  // makes "e" and "E" one key, so showing both counts as a duplicate.
  std::map<short, long> shownOn;
  for (short id : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 11, 12, 13}) {
    MenuHandle m = GetMenuHandle(id);
    if (!m) continue;
    // Item 0 stands for the menu as a whole. MenuKey passes over disabled menus and items, so the
    // menu is enabled here and each item just before its key is tried.
    EnableItem(m, 0);
    for (short i = 1; i <= CountMItems(m); i++) {
      short key = 0;
      GetItemCmd(m, i, &key);
      if (key == 0 || key == 0x1B) continue;  /* none, or the mark of a submenu */
      EXPECT_EQ(shownOn.count((short)toupper(key)), 0u) << (char)key << " is shown twice";
      shownOn[(short)toupper(key)] = ((long)id << 16) | i;
    }
  }
  for (const auto &k : shownOn) {
    const short id = (short)(k.second >> 16), item = (short)(k.second & 0xFFFF);
    if (id == 1002 && item == 30) continue;  /* quitting is tested with the program */
    EnableItem(GetMenuHandle(id), item);
    EXPECT_EQ(MenuKey(k.first), k.second) << (char)k.first;
    /* Cut and Paste answer with a message; Return closes it. */
    const bool message = id == 1003 && (item == 3 || item == 5);
    clearCmdTrace();
    if (message) uitest::postKey(13, 0x24);
    doMrkMenuChoice(k.second, false);
    ASSERT_GE(cmdTraceCount(), 1) << (char)k.first;
    // Copied into a string before the trace is cleared for the keyed run, so the comparison does
    // not depend on the old record.
    const std::string byMouse = cmdTraceAt(0)->name;
    clearCmdTrace();
    // The clicked run used up the first Return; the keyed run shows a message of its own and needs
    // another.
    if (message) uitest::postKey(13, 0x24);
    doMrkMenuChoice(MenuKey(k.first), true);
    ASSERT_GE(cmdTraceCount(), 1) << (char)k.first;
    EXPECT_EQ(cmdTraceAt(0)->name, byMouse) << "Ctrl+" << (char)k.first;
  }
  // Without a lower limit the test would pass with no keys found, as the loop above would have
  // nothing to check.
  EXPECT_GE(shownOn.size(), 15u) << "the menus' command keys were found";
}

TEST_F(MrkMenus, QueueAndStartStaysOfferedWhenTheListHoldsOnlyFinishedJobs) {
  /* A finished job stays listed; only a job that waits or runs keeps Queue and Start dimmed. */
  const MrkMenuHooks kept = gMrkMenuHooks;
  // Describes a list that has entries, none of them waiting or running: the two answers must reach
  // the state as separate fields.
  gMrkMenuHooks.jobListEmpty = [] { return 0; };
  gMrkMenuHooks.jobWaitsOrRuns = [] { return 0; };
  gCurMarker = newMarkerDoc();
  ASSERT_NE(gCurMarker, nullptr);
  MrkMenuState s;
  readMrkMenuState(&s);
  EXPECT_EQ(s.jobsEmpty, 0);
  EXPECT_EQ(s.jobWaitsOrRuns, 0);
  // Only this answer changes, and the second read must show it, so the state has to ask the hook
  // each time.
  gMrkMenuHooks.jobWaitsOrRuns = [] { return 1; };
  readMrkMenuState(&s);
  EXPECT_EQ(s.jobWaitsOrRuns, 1);
  disposeMarkerDoc(gCurMarker);
  gCurMarker = nullptr;
  gMrkMenuHooks = kept;
}

TEST_F(MrkMenus, MenusReadAndChangeTheCurrentMarker) {
  gCurMarker = newMarkerDoc();
  ASSERT_NE(gCurMarker, nullptr);
  // Points into the marker's own option record, so the checks below see what the commands wrote
  // and the cases can set the flags directly.
  MrkOptionRec *o = *(*gCurMarker)->options;
  o->flags = 0;
  MrkMenuState s;
  readMrkMenuState(&s);
  EXPECT_EQ(s.visiblePieces, 0);
  EXPECT_EQ(s.options, 0u);

  /* Lock toggles the bit, marks the marker changed and switches the item's text. */
  gnDirty = 0;
  doMrkMenuChoice((1004L << 16) | 29, false);
  EXPECT_EQ(o->flags & kMrkOptGuidesLocked, (uint32_t)kMrkOptGuidesLocked);
  EXPECT_EQ(gnDirty, 1);
  // The choice changes the option bit; the text is checked only after adjustMrkMenus has brought
  // the menus in line with the marker.
  adjustMrkMenus();
  EXPECT_EQ(itemText(1004, 29), "Unlock Guide Lines");
  doMrkMenuChoice((1004L << 16) | 29, false);
  adjustMrkMenus();
  EXPECT_EQ(itemText(1004, 29), "Lock Guide Lines");

  /* The three colourings exclude one another. */
  struct {
    short item;
    // The whole flag word is compared, so a stray bit fails the case. Item 14 from plain gives
    // translucent and filled with plain cleared; from translucent and filled it drops only
    // translucent. Item 13 from those two clears both, giving 0.
    uint32_t before, after;
  } kCases[] = {{14, 0, kMrkOptTranslucent | kMrkOptFilled},
                {14, kMrkOptPlain, kMrkOptTranslucent | kMrkOptFilled},
                {15, kMrkOptFilled | kMrkOptTranslucent, kMrkOptPlain},
                {13, kMrkOptPlain, kMrkOptFilled},
                {13, kMrkOptFilled | kMrkOptTranslucent, 0},
                {14, kMrkOptFilled | kMrkOptTranslucent, kMrkOptFilled},
                {16, 0, kMrkOptInternal},
                {23, kMrkOptDirection, 0}};
  for (const auto &c : kCases) {
    // Set anew for every row, so no case depends on the result of the one before.
    o->flags = c.before;
    doMrkMenuChoice((1006L << 16) | c.item, false);
    EXPECT_EQ(o->flags, c.after) << c.item << " from " << c.before;
  }

  /* Units change the marker's unit byte. */
  doMrkMenuChoice((13L << 16) | 2, false);
  // Unit 2 reads back as metric 0, the value for which menu 13 checks item 2 instead of item 1.
  EXPECT_EQ((*(*gCurMarker)->patDoc)->units, 2);
  readMrkMenuState(&s);
  EXPECT_EQ(s.metric, 0);
}

TEST_F(MrkMenus, FoldOrUnfoldIsOfferedOnFoldedFabricOnly) {
  gCurMarker = newMarkerDoc();
  ASSERT_NE(gCurMarker, nullptr);
  ASSERT_NE((*gCurMarker)->params, nullptr);
  MrkMenuState s;
  for (int32_t layout : {kFabricOpen, kFabricFolded, kFabricTubular, kFabricStepAcross}) {
    (*(*gCurMarker)->params)->fabricLayout = layout;
    // Read again for each layout: the open fabric must give 0, and folded, tubular and step-across
    // must each give 1.
    readMrkMenuState(&s);
    EXPECT_EQ(s.foldingSet, layout != kFabricOpen) << layout;
  }
  // Disposed here, so the pointer is cleared for TearDown, which disposes whatever marker it still
  // finds.
  disposeMarkerDoc(gCurMarker);
  gCurMarker = nullptr;
}

} // namespace
