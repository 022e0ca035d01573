// Every command of the marker program as a user reaches it, through the headless backend with
// the command trace on: every item of every menu, every command key with Ctrl and with
// Ctrl+Shift, on a marker with placed and grouped pieces and an end line, on one with saved
// versions, hidden and stored pieces, and on a new empty one. No input may reach a stand-in
// ("notBuiltCmd" in the trace), a hook the program never installed ("hookDefault") or the end
// of the command chain (its internal message). Then the commands that used to stop at one:
// each shows its
// dialog or its result.
#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

namespace {

/* The items of each menu that run a command, separators and submenu titles left out. The ones
   that take pieces off, remove garments or end the marker come last, in destructiveItems. */
const std::vector<std::pair<int, std::vector<int>>> kMenuItems = {
    {1001, {1}},
    {1002, {10, 11, 12, 13, 14, 16, 17, 18, 20, 21, 22, 25, 27, 28, 2, 7}},
    {1003, {1, 4, 8, 9, 10, 11, 1}},
    {1004, {1, 2, 3, 4, 5, 8, 10, 11, 12, 14, 15, 17, 19, 18, 20, 21, 23, 24, 26, 28, 29, 29, 31, 32, 34, 8}},
    {1005, {1, 2, 3, 4, 6, 7, 8, 10, 14, 16, 17, 19, 10}},
    {1006, {1, 2, 3, 5, 6, 8, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 24, 25, 26}},
    {1007, {1, 3, 4, 6, 7, 9, 10, 11}},
    {1008, {1, 2, 4, 5, 8, 9, 16, 19}},
    {12, {1, 2, 3, 4, 5, 6}},
    {13, {2, 1}},
};
const std::vector<std::pair<int, int>> kDestructiveItems = {
    {1008, 17}, {1004, 35}, {1004, 7}, {1003, 6}, {1005, 12}};

/* After each command: whatever dialog, question or file dialog it opened is cancelled. */
const std::string kDismiss = "wait asleep\nkey escape\nwait asleep\nkey escape\nwait asleep\n";
const std::string kSelectAll = "key a cmd\nwait asleep\n";

std::string menu(int id, int item) {
  return "menu " + std::to_string(id) + " " + std::to_string(item) + "\n" + kDismiss;
}

/* Every menu item, each on the whole selection, then every command key with Ctrl and with
   Ctrl+Shift but those that open a window, close one or quit (they come at the end). */
std::string tourOfTheMarker(void) {
  std::string s;
  for (const auto &[id, items] : kMenuItems)
    for (int item : items) s += kSelectAll + menu(id, item);
  for (const char *mods : {"cmd", "cmd shift"}) {
    for (char c = 'a'; c <= 'z'; c++) {
      if (c == 'n' || c == 'w' || c == 'q' || c == 'o') continue;
      s += kSelectAll + "key " + std::string(1, c) + " " + mods + "\n" + kDismiss;
    }
    for (char c : std::string("0123456789,.")) s += "key " + std::string(1, c) + " " + mods + "\n" + kDismiss;
  }
  for (const auto &[id, item] : kDestructiveItems) s += kSelectAll + menu(id, item);
  return s;
}

/* A record of a stand-in: a command not built, or a hook the program never installed. The
   shared dialog filter asks the help system about every key in a dialog and the about box's
   other button shows the dialog's help page; marker has no help file, so those two hooks keep
   their answers ("not a help key", no page) and are not counted. */
bool isStandIn(const std::string &line) {
  if (line.rfind("notBuiltCmd ", 0) == 0) return true;
  if (line.rfind("hookDefault ", 0) != 0) return false;
  return line.rfind("hookDefault gDialogHelpKeyHook ", 0) != 0 && line.rfind("hookDefault gHelpHooks.dialogPage ", 0) != 0;
}

std::vector<std::string> lines(const std::string &path) {
  std::vector<std::string> out;
  std::istringstream in(markerrun::contents(path));
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

}  // namespace

TEST(MarkerCommandTour, NoMenuItemOrCommandKeyReachesAStandIn) {
  RunFolder run("commandtour");
  const std::string placed = run.placedCopy();
  const std::string rich = run.at("rich.MRK");
  run.put("rich.MRK", markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/rich-placed.MRK"));
  /* The placed marker gets a group, its end line and a piece made round the selection (a
     set-aside garment) first, so that the group, guide-line and set-aside commands have
     something to work on. */
  std::string script = "drop " + placed + "\nwait asleep\n" + kSelectAll + menu(1004, 17) + menu(1005, 10) +
                       kSelectAll + "menu 1004 34\nwait dialog 419\nkey return\nwait asleep\n" +
                       tourOfTheMarker() + "drop " + rich + "\nwait asleep\n" + tourOfTheMarker() +
                       /* A new empty marker, where importing a plot is offered. */
                       "key n cmd\nwait asleep\n" + menu(1002, 23) + tourOfTheMarker() +
                       "key o cmd\n" + kDismiss + "key w cmd\n" + kDismiss + "key w cmd shift\n" + kDismiss +
                       "key q cmd\n" + kDismiss + menu(1002, 5) + menu(1002, 4) + menu(1002, 30);
  run.put("script.txt", script);
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt"), "VESTAMO_ALERT_TRACE=" + run.at("alerts.txt")});
  ASSERT_EQ(markerrun::exitCode(pid, 300), 0) << run.errors(pid);
  /* A command name that no module takes reaches the end of the command chain, which says so. */
  for (const std::string &line : lines(run.at("alerts.txt")))
    EXPECT_EQ(line.find("No routine runs the command"), std::string::npos) << line;

  std::set<std::string> reached;
  std::vector<std::string> standIns;
  for (const std::string &line : lines(run.at("trace.txt"))) {
    const std::string name = line.substr(0, line.find(' '));
    reached.insert(name);
    if (isStandIn(line)) standIns.push_back(line);
  }
  std::string all;
  for (const std::string &s : standIns) all += s + "\n";
  EXPECT_TRUE(standIns.empty()) << "inputs that reached a stand-in:\n" << all;
  /* The commands that used to stop at the stand-in run their own routines now. */
  for (const char *name : {"doAboutBox", "guideLinesDialog", "copyMarkerPicture", "placementVersionsCmd",
                           "setEndLine", "checkMarkerPlacement", "menuKeyTable"})
    EXPECT_TRUE(reached.count(name)) << name;
}

// Marker > Saved Versions... and Piece > Check Placement each show something: a message on a
// new marker without versions, the versions dialog on markers with saved versions, and the
// check's verdict (the clean placement of one, the overlapping pieces of the other).
// Ctrl+Shift+V and Ctrl+Shift+C reach the same two commands.
TEST(MarkerCommandTour, SavedVersionsAndCheckPlacementShowTheirDialogOrResult) {
  RunFolder run("versionscheck");
  const std::string placed = run.placedCopy();
  const std::string rich = run.at("rich.MRK");
  run.put("rich.MRK", markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/rich-placed.MRK"));
  run.put("script.txt", "key n cmd\nwait asleep\nmenu 1004 2\nwait message 97\nwait asleep\nkey return\nwait asleep\n"
                            "drop " + placed + "\nwait asleep\n" +
                            "menu 1004 2\nwait dialog 422\nkey escape\nwait asleep\n" +
                            "menu 1005 19\nwait asleep\nkey return\nwait asleep\n" +
                            "drop " + rich + "\nwait asleep\n" +
                            "menu 1004 2\nwait dialog 422\nkey escape\nwait asleep\n" +
                            "key v cmd shift\nwait dialog 422\nkey escape\nwait asleep\n" +
                            "menu 1005 19\nwait asleep\nkey return\nwait asleep\n" +
                            "key c cmd shift\nwait asleep\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt"), "VESTAMO_ALERT_TRACE=" + run.at("alerts.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  /* A wait that was not met says so on standard error. */
  EXPECT_EQ(run.errors(pid), "");
  std::vector<std::string> checks;
  for (const std::string &line : lines(run.at("alerts.txt")))
    if (line.rfind("Alert 7:", 0) == 0 || line.rfind("Alert 8:", 0) == 0) checks.push_back(line.substr(0, 7));
  EXPECT_EQ(checks, (std::vector<std::string>{"Alert 7", "Alert 8", "Alert 8"}))
      << markerrun::contents(run.at("alerts.txt"));
  for (const std::string &line : lines(run.at("trace.txt"))) EXPECT_NE(line.rfind("notBuiltCmd", 0), 0u) << line;
}

// The marker stays as it was drawn behind the Saved Versions dialog: the pieces the dialog
// prepares at the origin draw no end line (a black line across the fabric at the longest
// piece's length, 120 pixels in, stood there before) and erase nothing.
TEST(MarkerCommandTour, TheMarkerBehindSavedVersionsStaysAsItWasDrawn) {
  RunFolder run("versionsbehind");
  const std::string placed = run.placedCopy("P.MRK");
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + placed +
                            "\"\nkey return\nwait asleep\nshot " + run.at("before.png") +
                            "\nmenu 1004 2\nwait dialog 422\nshot " + run.at("dialog.png") +
                            "\nkey escape\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  markerrun::Picture before, dialog;
  ASSERT_TRUE(markerrun::loadPicture(run.at("before.png"), before));
  ASSERT_TRUE(markerrun::loadPicture(run.at("dialog.png"), dialog));
  /* The marker pane left of the dialog (which stands from x 280). */
  EXPECT_EQ(markerrun::countDiffering(before, dialog, 42, 216, 278, 620), 0);
}

namespace {

/* Left edges of the runs of dark text in the rows top to bottom between x left and right; runs
   closer than 9 pixels count as one (the letters and figures of one column). */
std::vector<int> textRunStarts(const markerrun::Picture &p, int left, int right, int top, int bottom) {
  std::vector<int> starts;
  int last = -100;
  for (int x = left; x < right; x++) {
    bool ink = false;
    for (int y = top; y < bottom && !ink; y++) {
      const uint32_t c = p(x, y);
      ink = ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
    }
    if (!ink) continue;
    if (x - last > 8) starts.push_back(x);
    last = x;
  }
  return starts;
}

}  // namespace

// The headings of the Saved Versions list stand over their columns: a version's number,
// minutes, efficiency and length each start under their own heading (the efficiency heading
// stood over the lengths before).
TEST(MarkerCommandTour, TheSavedVersionsHeadingsStandOverTheirColumns) {
  RunFolder run("versionsheadings");
  run.put("rich.MRK", markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/rich-placed.MRK"));
  run.put("script.txt", "drop " + run.at("rich.MRK") + "\nwait asleep\nmenu 1004 2\nwait dialog 422\nshot " +
                            run.at("dialog.png") + "\nkey escape\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  markerrun::Picture dialog;
  ASSERT_TRUE(markerrun::loadPicture(run.at("dialog.png"), dialog));
  /* The heading row and the first version's row, inside the frames of the heading box and
     the list. */
  const std::vector<int> headings = textRunStarts(dialog, 298, 708, 120, 136);
  const std::vector<int> row = textRunStarts(dialog, 298, 708, 150, 164);
  ASSERT_EQ(headings.size(), 4u);
  /* Number, minutes, efficiency, length and the lock mark of the locked version. */
  ASSERT_EQ(row.size(), 5u);
  for (size_t i = 0; i < headings.size(); i++)
    EXPECT_LE(std::abs(headings[i] - row[i]), 8) << "column " << i << ": heading at " << headings[i]
                                                 << ", text at " << row[i];
}

// Marker > Take Back Set-Aside Garments: a rectangle piece made round the selection is placed in
// a garment entry set aside; the command is then offered and takes that piece back off the
// marker (the shirt's pieces stay), and Undo puts it back.
TEST(MarkerCommandTour, TakeBackSetAsideGarmentsTakesTheirPiecesOff) {
  RunFolder run("takeback");
  const std::string placed = run.placedCopy();
  const std::string made = run.at("made.MRK"), taken = run.at("taken.MRK"), undone = run.at("undone.MRK");
  auto saveAs = [](const std::string &path) {
    return "menu 1002 7\nwait asleep\ntext \"" + path + "\"\nkey return\nwait asleep\n";
  };
  run.put("script.txt", "drop " + placed + "\nwait asleep\n" + kSelectAll +
                            "menu 1004 34\nwait dialog 419\nkey return\nwait asleep\n" + saveAs(made) +
                            "menu 1004 8\nwait asleep\n" + saveAs(taken) + "key z cmd\nwait asleep\n" +
                            saveAs(undone));
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt"), "VESTAMO_ALERT_TRACE=" + run.at("alerts.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  auto placedCount = [&](const std::string &file) {
    const std::string out = run.at("check.txt");
    pid_t check = run.start("", {"--check", file}, "headless", {}, out);
    EXPECT_EQ(markerrun::exitCode(check), 0) << run.errors(check);
    std::smatch m;
    const std::string json = markerrun::contents(out);
    return std::regex_search(json, m, std::regex("\"placed\": ([0-9]+)")) ? std::stoi(m[1]) : -1;
  };
  EXPECT_EQ(placedCount(made), 37) << "the shirt's 36 pieces and the rectangle";
  EXPECT_EQ(placedCount(taken), 36);
  EXPECT_EQ(placedCount(undone), 37);
  const std::vector<std::string> trace = markerrun::traceNames(run.at("trace.txt"));
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "takeBackGarmentsCmd"), 1);
}

// Marker > Remove Garments... on a marker of three garments and no saved versions: its list
// dialog shows with the first garment chosen, and Remove hands that garment to the removal,
// which refuses it with error 52 while its pieces lie on the marker. (The dialog never showed:
// the command ended as if cancelled.)
TEST(MarkerCommandTour, RemoveGarmentsShowsItsListAndHandsOnTheChosenGarment) {
  RunFolder run("removegarment");
  const std::string three = run.at("three.MRK");
  run.put("three.MRK", markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/three-garments.MRK"));
  run.put("script.txt", "drop " + three + "\nwait asleep\nmenu 1004 7\nwait asleep\nkey return\nwait asleep\n"
                            "key return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_ALERT_TRACE=" + run.at("alerts.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  EXPECT_NE(markerrun::contents(run.at("alerts.txt")).find("Error 52: The garment"), std::string::npos)
      << markerrun::contents(run.at("alerts.txt"));
}

// Every tool in the marker pane and every key without the command key: each tool chosen by its
// key, then a click on a piece, a drag from it, a double click and a click on the empty fabric;
// then the zoom, nudge and delete keys. No input may reach a stand-in.
TEST(MarkerCommandTour, NoToolOrPaneKeyReachesAStandIn) {
  RunFolder run("tooltour");
  const std::string placed = run.placedCopy();
  /* The placed marker alone in the window's first place: a piece at window (150, 330), the
     fabric empty at (700, 300). */
  std::string script = "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + placed +
                       "\"\nkey return\nwait asleep\n";
  const std::string onPiece = "click 150 330\nwait asleep\n" + kDismiss +
                              "press 150 330\nmove 180 330\nmove 230 331\nrelease 230 331\nwait asleep\n" +
                              kDismiss + "click 230 331\nclick 230 331\nwait asleep\n" + kDismiss +
                              "click 700 300\nwait asleep\n" + kDismiss;
  /* The bump tool's click measures from the point to the next click, which it waits for (a
     press held shows the free space round the point until the release, which the headless
     backend does not deliver while the program polls the button). */
  const std::string measure = "click 150 330\nclick 700 300\nwait asleep\n" + kDismiss +
                              "click 700 300\nclick 150 330\nwait asleep\n" + kDismiss;
  /* The polyline tool takes points until Return, then asks for the new piece's name. */
  const std::string polyline = "click 600 250\nclick 700 250\nclick 700 350\nkey return\nwait asleep\n" + kDismiss;
  /* The cut-order tool, first while the piece is where the file has it, links the piece
     pressed on to the next piece clicked, or Escape ends it; the press is held, because the
     headless backend hands out no further line while a click's release waits in the queue. */
  const std::string cutOrder = "press 150 330\nclick 160 335\nrelease 160 335\nwait asleep\n" + kDismiss +
                               "press 150 330\nkey escape\nrelease 150 330\nwait asleep\n" + kDismiss;
  for (char tool : std::string("c0.12345678=/*"))
    script += "key " + std::string(1, tool) + "\nwait asleep\n" +
              (tool == '=' ? measure : tool == '/' ? polyline : tool == 'c' ? cutOrder : onPiece);
  script += "key 0\nwait asleep\nclick 230 331\nwait asleep\n";
  for (const char *key : {"+", "-", "left", "right", "up", "down"})
    script += std::string("key ") + key + "\nwait asleep\nkey " + key + " shift\nwait asleep\n";
  script += "keydown s\nkey right\nkeyup s\nwait asleep\nkey delete\nwait asleep\n" + kDismiss;
  run.put("script.txt", script);
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt"), "VESTAMO_ALERT_TRACE=" + run.at("alerts.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every line of the script taken";
  for (const std::string &line : lines(run.at("alerts.txt")))
    EXPECT_EQ(line.find("No routine runs the command"), std::string::npos) << line;
  std::set<std::string> reached;
  std::string standIns;
  for (const std::string &line : lines(run.at("trace.txt"))) {
    reached.insert(line.substr(0, line.find(' ')));
    if (isStandIn(line)) standIns += line + "\n";
  }
  EXPECT_EQ(standIns, "") << "inputs that reached a stand-in";
  EXPECT_TRUE(reached.count("trackDragPieces"));
}

// The items whose menu state was never filled in: each is offered where it applies (the
// selection items not while nothing is selected) and runs its command. Select All Palette Pieces on the placed marker (it has palette entries); Duplicate
// Group with the pieces grouped and the marker's one guide line selected beside them; Piece
// Around Selection shows dialog 419 and, answered, adds the marker-made piece.
TEST(MarkerCommandTour, ItemsOfferedOnlyWithTheirSelectionRunTheirCommands) {
  RunFolder run("selectionitems");
  const std::string placed = run.placedCopy();
  const std::string made = run.at("made.MRK");
  struct Case {
    const char *what, *setup;
    int menu, item;
    const char *wait, *after, *command;
  };
  const Case kCases[] = {
      {"Select All Palette Pieces", "", 1003, 9, "wait asleep\n", "", "selectAllPaletteEntries"},
      {"Duplicate Group", "key a cmd\nwait asleep\nmenu 1004 17\nwait asleep\nkey a cmd\nwait asleep\n", 1004,
       19, "wait asleep\n", "", "duplicateGroupCmd"},
      {"Piece Around Selection", "key a cmd\nwait asleep\n", 1004, 15, "wait dialog 419\n",
       "key return\nwait asleep\n", "selectionDialog419"},
  };
  /* Nothing selected yet: the two selection items are dimmed, so choosing them runs nothing. */
  std::string script = "drop " + placed + "\nwait asleep\nmenu 1004 19\nwait asleep\nmenu 1004 15\nwait asleep\n";
  for (const Case &c : kCases)
    script += std::string(c.setup) + "menu " + std::to_string(c.menu) + " " + std::to_string(c.item) + "\n" +
              c.wait + c.after;
  script += "menu 1002 7\nwait asleep\ntext \"" + made + "\"\nkey return\nwait asleep\n";
  run.put("script.txt", script);
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt"), "VESTAMO_ALERT_TRACE=" + run.at("alerts.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met, the dialog shown";
  const std::vector<std::string> trace = markerrun::traceNames(run.at("trace.txt"));
  for (const Case &c : kCases)
    EXPECT_EQ(std::count(trace.begin(), trace.end(), c.command), 1) << c.what << " offered and run";
  const std::string out = run.at("check.txt");
  pid_t check = run.start("", {"--check", made}, "headless", {}, out);
  ASSERT_EQ(markerrun::exitCode(check), 0) << run.errors(check);
  EXPECT_NE(markerrun::contents(out).find("\"placed\": 37,"), std::string::npos)
      << "the shirt's 36 pieces and the one round them: " << markerrun::contents(out).substr(0, 200);
}
