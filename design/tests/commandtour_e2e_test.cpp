// A tour of the undoable commands in the whole program, under an event script: a command of the
// Edit, Pattern, Layout, Rotate, Grading and Cutting menus and of the shape tools on a graded
// two-pattern document, each followed by Undo and Redo from the Edit menu, whose items name that
// command's code; the whole tour undone gives back the bytes saved before it; the
// construction-line tool with the lines hidden records nothing.
#include <vector>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"

namespace {

using namespace patwin;

const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 220, 180}, {"back", 300, 20, 460, 160}};
const std::vector<const char *> kazSize = {"S", "M", "L"};

std::string saveAs(const std::string &name) {
  return menuChoice(kFileLeft, itemMiddle(7)) + "text \"" + name + "\"\nkey return\n";
}
std::string menu(int id, int item) { return "menu " + std::to_string(id) + " " + std::to_string(item) + "\n"; }
const std::string kSelectAll = "key a cmd\n";

struct Step {
  const char *zFamily;
  std::string script;
  int32_t code;
};

/* One command per family; each starts from everything selected. */
std::vector<Step> tour(void) {
  return {
      {"Edit menu: Duplicate", kSelectAll + menu(1003, 10), 23},
      {"Pattern menu: corners to notches", kSelectAll + menu(1004, 4), 28},
      {"Layout menu: Group", kSelectAll + menu(1007, 3), 108},
      {"Layout menu: seam role switch", kSelectAll + menu(1007, 18), 97},
      {"Rotate submenu: quarter turn", kSelectAll + menu(16, 1), 8},
      {"Grading rotate submenu", kSelectAll + menu(17, 1), 51},
      {"Grading menu: Remove Grading", kSelectAll + menu(1006, 16), 46},
      {"Pattern menu: reverse notches", kSelectAll + menu(1004, 7), 118},
      {"Cutting menu: hidden copies", kSelectAll + menu(1008, 7), 67},
      {"Edit menu: Hide", kSelectAll + menu(1003, 15), 26},
      {"Edit menu: Show All", menu(1003, 17), 27},
      {"Rectangle tool", "click " + at(toolButton(1)) + "\n" + click(40, 240) + click(140, 300), 3},
  };
}

/* The codes of the trace's records named zName, in order. */
std::vector<int32_t> codesOf(const std::string &trace, const char *zName) {
  std::vector<int32_t> out;
  const std::string key = std::string(zName) + " ";
  for (size_t at = trace.find(key); at != std::string::npos; at = trace.find(key, at + 1))
    if (at == 0 || trace[at - 1] == '\n') out.push_back(atoi(trace.c_str() + at + key.size()));
  return out;
}

/* The document's next pattern id in the trailer (page width and height, the units byte, then
   the id: 26 bytes in all) is not handed back by Undo; the rest must match. */
std::string withoutNextId(std::string b) {
  if (b.size() > 26) b.replace(b.size() - 26 + 9, 4, 4, '\0');
  return b;
}

TEST(CommandTourE2E, EachCommandNamesItsUndoAndTheUndoneTourSavesTheOriginalBytes) {
  RunFolder folder("cmdtour");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("tour.PAT"), kaBox, kazSize, 1));
  std::string script = openDocument("tour.PAT") + saveAs("base.PAT");
  const std::vector<Step> steps = tour();
  for (const Step &s : steps) script += s.script + menu(1003, 1) + menu(1003, 2);
  for (size_t i = 0; i < steps.size(); i++) script += menu(1003, 1);
  script += saveAs("undone.PAT");
  folder.write("script.txt", script);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));

  /* After each command Undo names it and Redo names it back; then the tour is undone from the
     last command to the first. */
  const std::vector<int32_t> undone = codesOf(trace, "undoCmd"), redone = codesOf(trace, "redoCmd");
  ASSERT_EQ(undone.size(), 2 * steps.size()) << trace;
  ASSERT_EQ(redone.size(), steps.size()) << trace;
  for (size_t i = 0; i < steps.size(); i++) {
    EXPECT_EQ(undone[i], steps[i].code) << steps[i].zFamily;
    EXPECT_EQ(redone[i], steps[i].code) << steps[i].zFamily;
    EXPECT_EQ(undone[steps.size() + i], steps[steps.size() - 1 - i].code) << "undoing the tour";
  }
  const std::string base = readFile(folder.path("base.PAT"));
  const std::string after = readFile(folder.path("undone.PAT"));
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(after.size(), base.size());
  EXPECT_TRUE(withoutNextId(after) == withoutNextId(base)) << "the undone tour saves the original bytes";
}

// With the construction lines hidden (View menu) the construction-line tool shows message 3
// and records nothing: Undo still names the command before it.
TEST(CommandTourE2E, ConstructionLineToolWithTheLinesHiddenLeavesUndoAsItWas) {
  RunFolder folder("cmdtour5");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("tour.PAT"), kaBox, kazSize, 1));
  const std::string script = openDocument("tour.PAT") + kSelectAll + menu(1003, 10) + menu(1005, 10) +
                             "click " + at(toolButton(5)) + "\n" + click(60, 240) +
                             "key return\n" + menu(1003, 1) + "key s cmd\n";
  folder.write("script.txt", script);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(codesOf(trace, "undoCmd"), std::vector<int32_t>{23}) << trace;
  EXPECT_EQ(countOf(trace, "doUndoableCmd 5 "), 1) << trace;
}

}  // namespace
