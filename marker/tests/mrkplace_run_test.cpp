// Hand placement in the program as a user does it on the placed shirt marker: Select All,
// Marker > Rotate 90° and Undo three times (undo, redo, undo), Ungroup and Group, Edit >
// Delete and Undo, then Save As. The copy, reopened and saved again, holds the same placement
// piece for piece, and it is the turned one the script left. Then the split through its dialog,
// the mirror, folding on fabric folded at both edges, and the turn on the SDL screen.
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

TEST(MarkerPlaceRun, TurnUndoGroupDeleteThenSavedAndReopenedKeepsThePlacement) {
  RunFolder run("placing");
  const std::string original =
      markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/placed.MRK");
  run.put("P.MRK", original);
  auto open = [&](const char *name) {
    return "key o cmd\ntext \"" + run.at(name) + "\"\nkey return\nwait asleep\n";
  };
  /* File > Save As (item 7), the new name typed over the proposed one. */
  auto saveAs = [&](const char *name) {
    return std::string("press 91 10\nmove 120 136\nrelease 120 136\nwait asleep\ntext \"") + name +
           "\"\nkey return\nwait asleep\n";
  };
  run.put("script.txt", "click 5 740\n" + open("P.MRK") +
                            "key a cmd\nwait asleep\nkey r cmd\nwait asleep\n"
                            "key z cmd\nwait asleep\nkey z cmd\nwait asleep\nkey z cmd\nwait asleep\n"
                            "key u cmd\nwait asleep\nkey g cmd\nwait asleep\n"
                            /* Edit > Delete (item 6), then Undo */
                            "press 137 10\nmove 150 109\nrelease 150 109\nwait asleep\nkey z cmd\nwait asleep\n" +
                            saveAs("A.MRK") + "key w cmd\nwait asleep\n" + open("A.MRK") + saveAs("B.MRK"));
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  const std::vector<std::string> names = markerrun::traceNames(run.at("trace.txt"));
  const std::vector<std::string> expected = {
      "openMarkerCmd", "openMarkerDoc", "afterReadWorkTool", "selectAllCmd", "rotateSelectionCmd",
      "performMarkerUndo", "performMarkerUndo", "performMarkerUndo", "ungroupCmd", "groupCmd",
      "deleteSelectionCmd", "performMarkerUndo", "saveMarkerAsCmd", "closeMarkerWindow",
      "openMarkerCmd", "openMarkerDoc", "afterReadWorkTool", "saveMarkerAsCmd"};
  ASSERT_GE(names.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + (long)expected.size()), expected);

  const std::string a = markerrun::placedSection(markerrun::contents(run.at("A.MRK")));
  const std::string b = markerrun::placedSection(markerrun::contents(run.at("B.MRK")));
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(b, a) << "the reopened copy holds the placement the script left";
  EXPECT_NE(a, markerrun::placedSection(original)) << "the turn stands after undo, redo, undo";
  EXPECT_EQ(a.size(), markerrun::placedSection(original).size()) << "every piece is still placed";
}

namespace {

/* File > Save As (item 7), the new name typed over the proposed one. */
std::string saveAsScript(const RunFolder &run, const char *name) {
  return "press 91 10\nmove 120 136\nrelease 120 136\nwait asleep\ntext \"" + run.at(name) +
         "\"\nkey return\nwait asleep\n";
}
std::string openScript(const RunFolder &run, const char *name) {
  return "key o cmd\ntext \"" + run.at(name) + "\"\nkey return\nwait asleep\n";
}

/* The same placement: the same pieces in the same order, where their records differ only in
   the selected, marked and moved bits (0x13 of the flag byte) that a command and its undo
   leave as they happen to be. */
bool samePlacement(const std::vector<markerrun::PlacedRecord> &a, const std::vector<markerrun::PlacedRecord> &b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); k++) {
    const std::string &x = a[k].bytes, &y = b[k].bytes;
    if (x.size() != y.size() || ((x[0] ^ y[0]) & ~0x13) || x.compare(1, std::string::npos, y, 1) != 0)
      return false;
  }
  return true;
}

/* The same pieces (by id) in the same orientations and places within 1e-6, with the same
   partners: what a mirror and its inverse leave, which re-sort the lists, round the positions
   in their last bits and give the halves' own outlines new places. */
bool samePositions(std::vector<markerrun::PlacedRecord> a, std::vector<markerrun::PlacedRecord> b) {
  auto byId = [](const auto &x, const auto &y) { return x.id < y.id; };
  std::sort(a.begin(), a.end(), byId);
  std::sort(b.begin(), b.end(), byId);
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); k++)
    if (a[k].id != b[k].id || a[k].orientation != b[k].orientation || a[k].link != b[k].link ||
        std::fabs(a[k].x - b[k].x) > 1e-6 || std::fabs(a[k].y - b[k].y) > 1e-6)
      return false;
  return true;
}

int countSelected(const std::vector<markerrun::PlacedRecord> &r) {
  return (int)std::count_if(r.begin(), r.end(), [](const markerrun::PlacedRecord &p) { return p.flags & 0x01; });
}

}  // namespace

// Marker > Split Piece on the first selected piece, dialog 429 answered by typed keys (40 % from
// the top side), then Undo and Undo; a click on one half selects its partner too, and Edit >
// Delete takes both, Undo; Piece > Mirror Marker Lengthwise three times. Saved after each step:
// the split replaces the piece by two linked halves, the first Undo gives the placement back,
// the second the split again; the mirror moves the pieces and leaves nothing selected, mirrored again the
// placement is the split one. The copy reopened and saved again holds what the script left.
TEST(MarkerPlaceRun, SplitWithItsDialogUndoRedoThenMirrorAndReopen) {
  RunFolder run("splitting");
  run.placedCopy("P.MRK");
  const std::string editDelete = "press 137 10\nmove 150 109\nrelease 150 109\nwait asleep\n";
  run.put("script.txt",
          "click 5 740\nkey w cmd\nwait asleep\n" + openScript(run, "P.MRK") + "menu 1003 8\nwait asleep\n" +
              saveAsScript(run, "O.MRK") +
              /* Marker > Split Piece (the menu only): dialog 429, the value's text selected and
                 typed over */
              "menu 1004 21\nwait asleep\ntext \"40\"\nkey return\nwait asleep\n" + saveAsScript(run, "S.MRK") +
              "key z cmd\nwait asleep\n" + saveAsScript(run, "U1.MRK") + "key z cmd\nwait asleep\n" +
              saveAsScript(run, "U2.MRK") +
              /* the split piece lay at the fabric's top left corner: its upper half (the top 40 %)
                 at window (44..115, 240..312) is clicked alone */
              "click 80 270\nwait asleep\n" + saveAsScript(run, "C.MRK") + editDelete + saveAsScript(run, "D.MRK") + "key z cmd\nwait asleep\n" +
              saveAsScript(run, "DU.MRK") + "menu 1005 17\nwait asleep\n" + saveAsScript(run, "M1.MRK") +
              "menu 1005 17\nwait asleep\n" + saveAsScript(run, "M2.MRK") + "menu 1005 17\nwait asleep\n" +
              saveAsScript(run, "A.MRK") + "key w cmd\nwait asleep\n" + openScript(run, "A.MRK") +
              saveAsScript(run, "B.MRK"));
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  auto records = [&](const char *name) { return markerrun::placedRecords(markerrun::contents(run.at(name))); };
  const auto o = records("O.MRK"), s = records("S.MRK"), u1 = records("U1.MRK"), u2 = records("U2.MRK"),
             d = records("D.MRK"), du = records("DU.MRK"), m1 = records("M1.MRK"), m2 = records("M2.MRK"),
             a = records("A.MRK"), b = records("B.MRK"), c = records("C.MRK");
  ASSERT_EQ(o.size(), 36u);

  /* The split: one piece fewer of the fixture's, two halves of the free-angle code linked to
     each other, both selected. */
  ASSERT_EQ(s.size(), o.size() + 1);
  std::map<int32_t, markerrun::PlacedRecord> byId;
  for (const auto &r : s) byId[r.id] = r;
  std::vector<markerrun::PlacedRecord> halves;
  for (const auto &r : s)
    if (r.link >= 0) halves.push_back(r);
  ASSERT_EQ(halves.size(), 2u);
  EXPECT_EQ(halves[0].link, halves[1].id);
  EXPECT_EQ(halves[1].link, halves[0].id);
  for (const auto &h : halves) {
    EXPECT_EQ(h.orientation, 4);
    EXPECT_TRUE(h.flags & 0x01) << "the halves are the selection";
  }
  EXPECT_EQ(countSelected(s), 2);
  EXPECT_TRUE(samePlacement(u1, o)) << "Undo gave the piece back where it was";
  EXPECT_TRUE(samePlacement(u2, s)) << "the second Undo split it again";

  /* A click on one half selects the two; Delete takes both off, Undo brings both back. */
  ASSERT_EQ(c.size(), s.size());
  int selectedHalves = 0;
  for (const auto &r : c) selectedHalves += (r.flags & 0x01) && r.link >= 0;
  EXPECT_EQ(selectedHalves, 2) << "a click on one half selects its partner too";
  EXPECT_EQ(countSelected(c), 2) << "and nothing else";
  EXPECT_EQ(d.size(), s.size() - 2);
  for (const auto &r : d) EXPECT_LT(r.link, 0) << "no half is left";
  EXPECT_TRUE(samePlacement(du, s));

  /* The mirror moves the pieces along the marker and selects nothing; twice gives the split
     placement back exactly, three times is the first mirror again. */
  ASSERT_EQ(m1.size(), s.size());
  EXPECT_EQ(countSelected(m1), 0);
  int moved = 0;
  for (size_t k = 0; k < m1.size(); k++) moved += m1[k].x != s[k].x;
  EXPECT_GT(moved, 30);
  EXPECT_TRUE(samePositions(m2, s));
  EXPECT_TRUE(samePositions(a, m1));
  EXPECT_TRUE(samePlacement(b, a)) << "the reopened copy holds the placement the script left";

  const std::vector<std::string> names = markerrun::traceNames(run.at("trace.txt"));
  std::vector<std::string> commands;
  for (const std::string &n : names)
    if (n.find("Cmd") != std::string::npos || n == "performMarkerUndo") commands.push_back(n);
  const std::vector<std::string> expected = {
      "openMarkerCmd", "selectAllCmd", "saveMarkerAsCmd", "splitPieceCmd", "saveMarkerAsCmd",
      "performMarkerUndo", "saveMarkerAsCmd", "performMarkerUndo", "saveMarkerAsCmd"};
  ASSERT_GE(commands.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + (long)expected.size()), expected);
}

namespace {

/* The stock of every piece entry of a marker file's piece-entry section, by entry id: its total,
   remaining and per-garment counts and its copy counts. */
std::map<int32_t, std::vector<int32_t>> entryCounts(const std::string &file) {
  const std::string s = markerrun::fileSection(file, 3);
  auto be32 = [&](size_t at) {
    return (int32_t)((uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 |
                     (uint32_t)(uint8_t)s[at + 2] << 8 | (uint8_t)s[at + 3]);
  };
  /* flags, size and piece index, total, remaining, per garment, four and two doubles, area,
     perimeter, E5, creation value, requested, E8, two bytes, id, garment, partner, 16 outline
     slots, then total / per garment copy counts */
  constexpr size_t kTotal = 9, kId = 107, kFixed = 183;
  std::map<int32_t, std::vector<int32_t>> out;
  if (s.size() < 4) return out;
  size_t at = 4;
  for (int32_t n = be32(0); n > 0; n--) {
    if (at + kFixed > s.size()) return {};
    std::vector<int32_t> v = {be32(at + kTotal), be32(at + kTotal + 4), be32(at + kTotal + 8)};
    const int32_t copies = v[2] ? std::max(0, v[0] / v[2]) : 0;
    if (at + kFixed + 4 * (size_t)copies > s.size()) return {};
    for (int32_t c = 0; c < copies; c++) v.push_back(be32(at + kFixed + 4 * (size_t)c));
    out[be32(at + kId)] = v;
    at += kFixed + 4 * (size_t)copies;
  }
  if (at != s.size()) return {};
  return out;
}

}  // namespace

// Marker > Fold or Unfold on a copy of the placed fixture whose fabric is folded at both edges
// (fold mode 3, set in the copy's parameters): with every piece selected the first Fold folds
// the pieces, the second unfolds them, and the garments' and piece entries' counts are those of
// the start again.
TEST(MarkerPlaceRun, FoldAndUnfoldOnFabricFoldedAtBothEdgesKeepTheCounts) {
  RunFolder run("folding");
  run.placedCopy("P.MRK");
  /* Marker > Marker Settings (dialog 402): "Folded at both edges" (radio 28), OK, and the
     question before the fold mode of a marker with pieces changes answered with OK. */
  const std::string foldedAtBothEdges = "menu 1004 1\nwait asleep\n" +
                                        markerrun::clickAt(markerrun::inDialog(640, 526, 130, 159)) +
                                        "key return\nwait asleep\nkey return\nwait asleep\n";
  run.put("script.txt", "click 5 740\nkey w cmd\nwait asleep\n" + openScript(run, "P.MRK") + foldedAtBothEdges +
                            "menu 1003 8\nwait asleep\n" + saveAsScript(run, "O.MRK") + "menu 1004 20\nwait asleep\n" +
                            saveAsScript(run, "F.MRK") + "menu 1004 20\nwait asleep\n" + saveAsScript(run, "U.MRK"));
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  const std::string o = markerrun::contents(run.at("O.MRK")), f = markerrun::contents(run.at("F.MRK")),
                    u = markerrun::contents(run.at("U.MRK"));
  const auto ro = markerrun::placedRecords(o), rf = markerrun::placedRecords(f), ru = markerrun::placedRecords(u);
  ASSERT_FALSE(ro.empty());
  ASSERT_EQ(rf.size(), ro.size());
  ASSERT_EQ(ru.size(), ro.size());
  auto bundle = [](const markerrun::PlacedRecord &r) {
    const std::string &b = r.bytes;  /* after flags, box, code, position, id, entry, outline, group */
    return (int32_t)((uint32_t)(uint8_t)b[53] << 24 | (uint32_t)(uint8_t)b[54] << 16 |
                     (uint32_t)(uint8_t)b[55] << 8 | (uint8_t)b[56]);
  };
  std::map<int32_t, const markerrun::PlacedRecord *> unfolded;
  for (const auto &r : ru) unfolded[r.id] = &r;
  for (const auto &r : rf) EXPECT_GE(r.orientation, 5) << "piece " << r.id << " folded";
  for (const auto &r : ro) {
    ASSERT_TRUE(unfolded.count(r.id)) << r.id;
    const markerrun::PlacedRecord &back = *unfolded[r.id];
    EXPECT_EQ(back.orientation, r.orientation) << "piece " << r.id << " unfolded";
    /* The piece keeps its garment copy, and one that had none before has one now. */
    if (bundle(r) >= 0) {
      EXPECT_EQ(bundle(back), bundle(r)) << "piece " << r.id;
    }
    EXPECT_GE(bundle(back), 0) << "piece " << r.id;
  }
  /* What every piece entry still needs, per entry: the same before the fold and after the
     unfold; the fold itself gave units back. */
  const auto co = entryCounts(o), cf = entryCounts(f), cu = entryCounts(u);
  ASSERT_FALSE(co.empty());
  ASSERT_EQ(cu.size(), co.size());
  int given = 0;
  for (const auto &[id, v] : co) {
    ASSERT_TRUE(cu.count(id) && cf.count(id)) << id;
    EXPECT_EQ(std::vector<int32_t>(cu.at(id).begin(), cu.at(id).begin() + 3),
              std::vector<int32_t>(v.begin(), v.begin() + 3))
        << "entry " << id << ": total, remaining and per garment";
    given += cf.at(id)[1] - v[1];
  }
  EXPECT_GT(given, 0);
  EXPECT_EQ(markerrun::fileSection(u, 1), markerrun::fileSection(o, 1)) << "the garments as before";

}

// Marker > Rotate 90 Degrees on the SDL screen: with every piece of the placed fixture selected,
// the turn redraws the pieces in the pane turned (the pane's pixels change widely, the screen
// below the window stays as it was), and Undo gives the picture of the
// selection back.
TEST(SdlProgram, TheTurnedPiecesShowOnTheScreenAndUndoGivesThePictureBack) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder run("sdlturn");
  /* A first run headless leaves the preferences file, so that no question about a missing one
     waits for an answer on the screen. */
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  const std::string marker = run.placedCopy("P.MRK");
  auto shot = [&](const char *name) { return "shot " + run.at(name) + "\n"; };
  /* Saved at the end, so that ending the program asks nothing. */
  run.put("script.txt", "drop " + marker + "\nwait asleep\nmenu 1003 8\nwait asleep\n" + shot("selected.png") +
                            "menu 1004 23\nwait asleep\n" + shot("turned.png") + "key z cmd\nwait asleep\n" +
                            shot("undone.png") + "key s cmd\nwait asleep\n" + shot("saved.png") + markerrun::kQuit);
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  markerrun::Picture selected, turned, undone, saved;
  ASSERT_TRUE(markerrun::finishSdlRun(run, pid, run.at("saved.png"), saved));
  ASSERT_TRUE(markerrun::loadPicture(run.at("selected.png"), selected));
  ASSERT_TRUE(markerrun::loadPicture(run.at("turned.png"), turned));
  ASSERT_TRUE(markerrun::loadPicture(run.at("undone.png"), undone));
  /* The pane of the dropped marker's window (the second place) below its status strip. */
  constexpr int kLeft = 52, kTop = 256, kRight = 846, kBottom = 630;
  EXPECT_GT(markerrun::countDiffering(selected, turned, kLeft, kTop, kRight, kBottom), 5000) << "the pieces turned";
  /* The window ends at 656 with the cursor read-out, which names the piece under the pointer. */
  EXPECT_EQ(markerrun::countDiffering(selected, turned, 0, 660, selected.width, selected.height), 0)
      << "below the window nothing changed";
  EXPECT_EQ(markerrun::countDiffering(selected, undone, kLeft, kTop, kRight, kBottom), 0) << "Undo turned them back";
}
