// Every menu item of every menu, every palette button and every shortcut of the whole program,
// run under event scripts on a document with graded patterns, a dart, a saved state and a
// hidden pattern, with everything selected and, for the menus of points, with one corner
// selected: none of them reaches a command that is only a stand-in ("not available yet") or
// the default of a hook the program should have installed, and the program ends normally.
// Dialogs, file dialogs and edit modes the items open are left with Escape and a click in an
// empty part of the window (and, in a second tour, accepted with Return first), and the
// document is reverted to its saved form after every item.
#include <string>
#include <vector>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"

#include "patmodel/innerpts.h"

namespace {

using namespace patwin;

const std::vector<patfixture::Box> kaBox = {{"front", 100, 200, 200, 260},
                                            {"back", 300, 200, 380, 300},
                                            {"yoke", 420, 200, 480, 240}};

/* The front gets an inner point in its middle, the apex of its dart. */
void prepare(PatRec **pat, const patfixture::Box &box) {
  if (box.x0 == 100) addPatPoint(150, 230, pat);
}

/* The menus and their item counts. The items that end the run or leave it without a document
   are left out: New Pattern, Close, Close All, Revert and Exit of the File menu, New, Open and
   Close Garment and the database export of the Garment menu. */
struct MenuItems {
  int id, count;
  std::vector<int> skip;
};
const std::vector<MenuItems> kaMenu = {
    {1001, 2, {}},  {1002, 20, {1, 4, 5, 9, 20}}, {1003, 19, {}}, {1004, 27, {}}, {1005, 30, {}},
    {1006, 30, {}}, {1007, 30, {}}, {1008, 31, {}}, {1009, 7, {}},  {1010, 10, {}},
    {1011, 21, {1, 2, 4, 21}}, {15, 2, {}}, {16, 7, {}}, {17, 7, {}}, {18, 2, {}}, {19, 7, {}},
    {20, 2, {}}, {22, 9, {}}, {23, 3, {}}, {24, 18, {}}, {26, 3, {}}, {27, 2, {}}, {28, 3, {}},
    {29, 3, {}}, {30, 1, {}}, {31, 1, {}},
};

/* Whatever an item opened is left: dialogs and file dialogs with Escape, an edit mode with a
   click where nothing lies and Escape. */
std::string leave(void) { return "key escape\nkey escape\n" + click(700, 560) + "key escape\n"; }
/* The document back as saved (Revert, its question answered), so that every item meets it. */
const std::string kRevert = "menu 1002 9\nkey return\n";
const std::string kSelectAll = "key a cmd\n";

std::string menu(int id, int item) {
  return "menu " + std::to_string(id) + " " + std::to_string(item) + "\n";
}

/* The document of the tour, made once by the program itself: the boxes, a dart on the front
   (Darts > Insert: apex, two corners, a click beside, the remembered width), a saved state and
   the yoke hidden. Its bytes; empty when the run failed. */
std::string tourDocument(void) {
  static std::string bytes;
  if (!bytes.empty()) return bytes;
  RunFolder folder("menutourdoc");
  if (!patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, {"S", "M", "L"}, 1, prepare)) return "";
  const std::string setUp = menu(19, 7) + click(150, 230) + click(100, 200) + click(200, 260) +
                            click(250, 150) + "key return\n" + menu(1010, 1) + "key return\n" +
                            click(450, 220) + menu(1003, 15) + "key s cmd\n";
  folder.write("script.txt", openDocument("boxes.PAT") + setUp);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  if (finish(run) != 0) return "";
  bytes = readFile(folder.path("boxes.PAT"));
  return bytes;
}

/* The steps run on the tour document; the trace's stand-in lines (empty when none) and the
   number of undoable commands recorded. */
struct Tour {
  int code = -1;
  std::string err, standIns, trace;
  long commands = 0;
};
Tour runTour(const std::string &name, const std::string &steps) {
  Tour t;
  const std::string doc = tourDocument();
  EXPECT_FALSE(doc.empty()) << "the tour document was not made";
  if (doc.empty()) return t;
  RunFolder folder(name);
  folder.write("tour.PAT", doc);
  const TracedRun run = runTraced(folder, openDocument("tour.PAT") + steps);
  t.code = run.code;
  t.err = run.err;
  const std::string &trace = run.trace;
  t.trace = trace;
  t.commands = countOf(trace, "doUndoableCmd ");
  /* A stand-in's record, and the record of a hook's default that the program left in place. */
  for (const char *zMark : {"notBuiltCmd ", "hookDefault "})
    for (size_t at = trace.find(zMark); at != std::string::npos; at = trace.find(zMark, at + 1))
      if (at == 0 || trace[at - 1] == '\n') {
        const std::string line = trace.substr(at, trace.find('\n', at) - at) + "\n";
        if (t.standIns.find(line) == std::string::npos) t.standIns += line;  /* each once */
      }
  return t;
}

/* The document the tours start from holds what they are meant to meet. */
TEST(MenuTourDocument, HoldsADartASavedStateAndAHiddenPattern) {
  const std::string doc = tourDocument();
  ASSERT_FALSE(doc.empty());
  RunFolder folder("menutourcheck");
  folder.write("tour.PAT", doc);
  PatDoc **d = patfixture::readDocFile(folder.path("tour.PAT"));
  ASSERT_NE(d, nullptr);
  bool dart = false, hidden = false;
  for (PatRec **p = (*d)->firstPat; p; p = (*p)->next) {
    dart = dart || (*p)->darts != nullptr;
    hidden = hidden || ((*p)->attrs & kAttrLocked);
  }
  EXPECT_TRUE(dart);
  EXPECT_TRUE(hidden);
  EXPECT_EQ((*d)->savedStateCount, 1);
  disposePatDoc(d);
}

/* The items of the menu a tour runs: all but those the table leaves out. */
std::vector<int> itemsOf(const MenuItems &m) {
  std::vector<int> items;
  for (int i = 1; i <= m.count; i++) {
    bool skipped = false;
    for (int k : m.skip) skipped = skipped || k == i;
    if (!skipped) items.push_back(i);
  }
  return items;
}

std::string menuName(const ::testing::TestParamInfo<MenuItems> &info) {
  return "Menu" + std::to_string(info.param.id);
}

class MenuTourE2E : public ::testing::TestWithParam<MenuItems> {};

/* Every item of the menu, each on the saved document with everything selected and then, for
   the menus of points and patterns, with one corner selected. */
TEST_P(MenuTourE2E, NoItemReachesAStandIn) {
  const MenuItems &m = GetParam();
  const bool corner = m.id == 1004 || m.id == 1006 || m.id == 1008 || m.id == 1009 || m.id == 20;
  std::string steps;
  for (int i : itemsOf(m)) {
    steps += kSelectAll + menu(m.id, i) + leave() + kRevert;
    if (corner) steps += click(700, 560) + click(300, 200) + menu(m.id, i) + leave() + kRevert;
  }
  const Tour t = runTour("menutour" + std::to_string(m.id), steps);
  ASSERT_EQ(t.code, 0) << t.err;
  EXPECT_EQ(t.standIns, "");
}

INSTANTIATE_TEST_SUITE_P(EveryMenu, MenuTourE2E, ::testing::ValuesIn(kaMenu), menuName);

/* The same items with their dialogs accepted as they open (Return), so that the commands
   behind an OK are reached as well, on the document with everything selected. */
class MenuAcceptTourE2E : public ::testing::TestWithParam<MenuItems> {};

TEST_P(MenuAcceptTourE2E, NoAcceptedItemReachesAStandIn) {
  const MenuItems &m = GetParam();
  std::string steps;
  for (int i : itemsOf(m)) {
    steps += kSelectAll + menu(m.id, i) + "key return\n" + leave() + kRevert;
  }
  const Tour t = runTour("menuaccept" + std::to_string(m.id), steps);
  ASSERT_EQ(t.code, 0) << t.err;
  EXPECT_EQ(t.standIns, "");
}

INSTANTIATE_TEST_SUITE_P(EveryMenu, MenuAcceptTourE2E, ::testing::ValuesIn(kaMenu), menuName);

/* Every palette button (both columns), each with a click in the window, and every letter and
   digit with the command key, alone and with shift, but those that close the window or quit. */
TEST(ToolAndKeyTourE2E, NoPaletteToolOrShortcutReachesAStandIn) {
  std::string steps;
  for (int group = 0; group < 17; group++)
    for (int column = 0; column < 2; column++) {
      const Pix b = toolButton(group);
      steps += kSelectAll + "click " + std::to_string(b.x + column * 27) + " " + std::to_string(b.y) +
               "\n" + click(640, 520) + click(150, 230) + leave() + kRevert;
    }
  steps += "click " + at(toolButton(0)) + "\n";
  for (char c : std::string("abcdefghijklmnoprstuvxyz0123456789"))
    for (const char *mods : {"cmd", "cmd shift"})
      steps += kSelectAll + "key " + std::string(1, c) + " " + mods + "\n" + leave() + kRevert;
  const Tour t = runTour("tooltour", steps);
  ASSERT_EQ(t.code, 0) << t.err;
  EXPECT_GT(t.commands, 5) << "the tools and keys reached their commands";
  EXPECT_EQ(t.standIns, "");
}

}  // namespace
