// The nesting job list window in the marker program. Two shirt markers are queued from the
// Automatic menu, which shows the list in front with a row for each. Headless: the second
// marker's window is closed while its job waits; its row selected, the open button opens it
// again from its file and brings its window to the front (a double click takes the same road;
// its timing is tested with the window's own tests, where no second process sets the pace). Under a virtual X server: the list on the
// screen (the grey band, the button pictures, the header and the rows where the layout puts
// them), and Edit > Copy puts the list on the system clipboard as tab-separated text that
// another program reads.
#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>

#include "marker/tests/markerrun.h"

using markerrun::Picture;
using markerrun::RunFolder;

namespace {

/* The job list window's content: 650 x 286, centred on the frame (1024 x 768 headless), a fifth
   of the free height below the 30-pixel band. */
int kLeft = (1024 - 650) / 2, kTop = 30 + (768 - 30 - 286) / 5;
void frameIs(const Picture &p) {
  kLeft = (p.width - 650) / 2;
  kTop = 30 + (p.height - 30 - 286) / 5;
}

std::string at(int h, int v) { return std::to_string(kLeft + h) + " " + std::to_string(kTop + v); }
/* The middle of row r of the list. */
std::string rowAt(int r) { return at(100, 61 + 15 * r + 7); }

/* Dark pixels of the rectangle (window coordinates): text drawn there. */
int ink(const Picture &p, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = kTop + top; y < kTop + bottom; y++)
    for (int x = kLeft + left; x < kLeft + right; x++) {
      const uint32_t c = p(x, y);
      if (((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60) n++;
    }
  return n;
}
uint32_t pixel(const Picture &p, int h, int v) { return p(kLeft + h, kTop + v); }

/* Two new shirt markers, A and B, in the run's folder. */
void makeMarkers(RunFolder &run) {
  for (const char *n : {"A", "B"}) {
    const pid_t maker = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", run.at(std::string(n) + ".MRK")});
    ASSERT_EQ(markerrun::exitCode(maker), 0) << run.errors(maker);
  }
}

/* Both markers opened and queued (Automatic > Queue): the list is in front. */
std::string queueBoth(const RunFolder &run) {
  return "click 5 740\ndrop " + run.at("A.MRK") + "\nwait asleep\nmenu 1008 8\nwait asleep\n"
         "drop " + run.at("B.MRK") + "\nwait asleep\nmenu 1008 8\nwait asleep\n";
}

/* What another X client finds on the clipboard; the program owning it keeps running meanwhile. */
std::string readXClipboard() {
  std::string text;
  if (FILE *f = popen("timeout 30 xclip -selection clipboard -o 2>/dev/null", "r")) {
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    pclose(f);
  }
  return text;
}

/* The left ends of the words of a text line of the window (rows top to bottom, columns from
   4 to 620, short of the scroll bar): runs of columns with ink, split where five blank columns or more lie between. */
std::vector<int> wordStarts(const Picture &p, int top, int bottom) {
  std::vector<int> out;
  int blank = 99;
  for (int x = 4; x < 620; x++) {
    const bool inked = ink(p, x, top, x + 1, bottom) > 0;
    if (inked && blank >= 5) out.push_back(x);
    blank = inked ? 0 : blank + 1;
  }
  return out;
}

/* The job list as the script leaves it in front: the run is ended then (its queued jobs
   would ask before quitting); false when no shot came or the list is not in front. */
bool listShot(RunFolder &run, const std::string &script, Picture &out) {
  run.put("script.txt", script + "shot " + run.at("list.png") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  const bool shot = markerrun::within([&] { return markerrun::loadPicture(run.at("list.png"), out); });
  kill(pid, SIGTERM);
  markerrun::exitCode(pid);
  EXPECT_TRUE(shot) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait of the script was met";
  return shot && pixel(out, 200, 20) == 0xDDDDDDu;
}

/* The untitled marker of the start and a second one from File > New each take the shirt with
   one garment of a size and are queued (Automatic > Queue). */
std::string queueTwoUntitled(const RunFolder &run) {
  const std::string setUp = "menu 1004 6\nwait asleep\ntext \"" + run.at("SHIRT.GAR") +
                            "\"\nkey return\nwait asleep\nmenu 1004 3\nwait asleep\ntext \"1\"\nkey return\n"
                            "wait asleep\nkey return\nwait asleep\nmenu 1008 8\nwait asleep\n";
  return "click 5 740\nwait asleep\n" + setUp + "menu 1002 1\nwait asleep\n" + setUp;
}

}  // namespace

// Two untitled markers queued: each row names its own marker ("Untitled Marker1", "Untitled
// Marker2": the rows differ only in the row number and the marker's number), and every value
// of a row stands under its heading, drawn in the header's font.
TEST(NestJobWindowRun, UntitledMarkersAreListedByTheirOwnNamesWithTheValuesUnderTheHeadings) {
  RunFolder run("jobuntitled");
  Picture list;
  ASSERT_TRUE(listShot(run, queueTwoUntitled(run), list));

  /* The names: "1. Untitled Marker1" has ink all along, and the second row differs from it in
     two narrow places only (a cell of the row number, one of the marker's number). */
  EXPECT_GT(ink(list, 40, 61, 140, 76), 60) << "the first row names its marker";
  std::vector<std::pair<int, int>> differ;
  for (int x = 4; x < 320; x++) {
    bool d = false;
    for (int y = 61; y < 76 && !d; y++) d = pixel(list, x, y) != pixel(list, x, y + 15);
    if (!d) continue;
    if (!differ.empty() && x - differ.back().second <= 2) differ.back().second = x;
    else differ.push_back({x, x});
  }
  ASSERT_EQ(differ.size(), 2u) << "the rows differ in the row number and the marker's number";
  for (const auto &[from, to] : differ) EXPECT_LE(to - from, 12) << from << " to " << to;

  /* Every value after the name starts where a heading starts, or within two characters of it
     (numbers are right-aligned in their field). */
  const std::vector<int> headings = wordStarts(list, 42, 57);
  ASSERT_GE(headings.size(), 8u);
  for (int row = 0; row < 2; row++) {
    std::vector<int> values = wordStarts(list, 61 + 15 * row, 76 + 15 * row);
    ASSERT_GE(values.size(), 9u) << "row " << row;
    for (size_t k = 4; k < values.size(); k++) {
      const bool under = std::any_of(headings.begin(), headings.end(),
                                     [&](int h) { return values[k] >= h && values[k] <= h + 16; });
      EXPECT_TRUE(under) << "row " << row << ": the value at " << values[k] << " stands under no heading";
    }
  }
}

/* The rows of the picture's ink in the rectangle (window coordinates) from the first to the
   last: 1 or 2 for a dash, the height of a digit for a number. */
int inkHeight(const Picture &p, int left, int top, int right, int bottom) {
  int first = -1, last = -1;
  for (int y = top; y < bottom; y++)
    if (ink(p, left, y, right, y + 1) > 0) {
      if (first < 0) first = y;
      last = y;
    }
  return first < 0 ? 0 : last - first + 1;
}

// A finished job shows the minutes it ran and those of its best version, not "---".
TEST(NestJobWindowRun, AFinishedJobShowsItsElapsedAndBestMinutes) {
  RunFolder run("jobdone");
  const pid_t maker = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", run.at("D.MRK")});
  ASSERT_EQ(markerrun::exitCode(maker), 0) << run.errors(maker);
  /* Automatic > Queue and Start; the test clock passes the 30-minute limit in one step; then
     Automatic > Job List. */
  Picture done;
  ASSERT_TRUE(listShot(run,
                       "click 5 740\ndrop " + run.at("D.MRK") + "\nwait asleep\n"
                       "press 410 9\nmove 420 118\nrelease 420 118\nwait asleep\n"
                       "wait seconds 1900\nwait asleep\nwait seconds 5\nwait asleep\nmenu 1008 19\nwait asleep\n",
                       done));
  /* The headings: Marker, State, Elapsed min, Best min, ... */
  const std::vector<int> headings = wordStarts(done, 42, 57);
  ASSERT_GE(headings.size(), 6u);
  EXPECT_GE(inkHeight(done, headings[2], 61, headings[2] + 40, 76), 6) << "the elapsed minutes";
  EXPECT_GE(inkHeight(done, headings[4], 61, headings[4] + 40, 76), 6) << "the best version's minutes";
  /* No value of the row is a dash, wherever the columns stand. */
  const std::vector<int> values = wordStarts(done, 61, 76);
  for (size_t k = 0; k < values.size(); k++) {
    const int right = k + 1 < values.size() ? values[k + 1] : 620;
    EXPECT_GE(inkHeight(done, values[k], 61, right, 76), 4) << "the value at " << values[k] << " is a dash";
  }
}

TEST(NestJobWindowRun, TheOpenButtonOpensAClosedMarkerFromItsFileInFront) {
  RunFolder run("jobwindow");
  makeMarkers(run);
  /* B in front (the Window menu's newest item) and closed, saving the settings the checks
     stored; the list is in front again. B's row selected, then the open button. */
  const std::string script = queueBoth(run) + "shot " + run.at("queued.png") +
                             "\nmenu 11 1\nwait asleep\nkey w cmd\nkey return\nwait asleep\nshot " + run.at("closed.png") +
                             "\nclick " + rowAt(1) + "\nwait asleep\nclick " + at(116 + 16, 5 + 16) + "\nwait asleep\nshot " + run.at("reopened.png") +
                             "\nmenu 1008 19\nwait asleep\nshot " + run.at("shown.png") + "\n";
  run.put("script.txt", script);
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  /* Left running after the script: the queued jobs would ask before quitting. */
  Picture shown;
  ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("shown.png"), shown); })) << run.errors(pid);
  kill(pid, SIGTERM);
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait of the script was met";

  Picture queued, closed, reopened;
  ASSERT_TRUE(markerrun::loadPicture(run.at("queued.png"), queued));
  ASSERT_TRUE(markerrun::loadPicture(run.at("closed.png"), closed));
  ASSERT_TRUE(markerrun::loadPicture(run.at("reopened.png"), reopened));
  /* The list in front with its grey band after each queue and after B closed; B's window over
     it after the open button; in front again from Automatic > Job List. */
  EXPECT_EQ(pixel(queued, 200, 20), 0xDDDDDDu);
  EXPECT_EQ(pixel(closed, 200, 20), 0xDDDDDDu);
  EXPECT_NE(pixel(reopened, 200, 20), 0xDDDDDDu) << "the reopened marker's window is in front";
  EXPECT_EQ(pixel(shown, 200, 20), 0xDDDDDDu);
  for (const Picture *p : {&queued, &closed, &shown}) {
    EXPECT_GT(ink(*p, 4, 61, 200, 76), 20) << "A's row";
    EXPECT_GT(ink(*p, 4, 76, 200, 91), 20) << "B's row";
    EXPECT_EQ(ink(*p, 4, 91, 200, 106), 0) << "no third row";
  }
  const std::vector<std::string> names = markerrun::traceNames(run.at("trace.txt"));
  const auto close = std::find(names.begin(), names.end(), "closeMarkerWindow");
  ASSERT_NE(close, names.end());
  EXPECT_NE(std::find(close, names.end(), "openMarkerDoc"), names.end()) << "B opened from its file";
}

// Under a virtual X server: the list as the screen shows it, and its text on the clipboard.
TEST(SdlProgram, TheJobListIsOnTheScreenAndItsTextReachesTheSystemClipboard) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  ASSERT_EQ(std::system("command -v xclip >/dev/null"), 0) << "xclip is missing (scripts/deps.sh)";
  RunFolder run("sdljobwindow");
  makeMarkers(run);
  pid_t seed = run.start("", {});
  ASSERT_EQ(markerrun::exitCode(seed), 0) << run.errors(seed);
  run.put("script.txt", queueBoth(run) + "menu 1003 4\nwait asleep\nshot " + run.at("list.png") + "\nwait file " +
                            run.at("read") + "\n");
  pid_t pid = run.start(run.at("script.txt"), {}, "sdl");
  Picture list;
  ASSERT_TRUE(markerrun::within([&] { return markerrun::loadPicture(run.at("list.png"), list); })) << run.errors(pid);
  const std::string copied = readXClipboard();
  run.put("read", "");
  /* The queued jobs and the changed markers would ask before the program ends. */
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  frameIs(list);

  /* One record per job, each of nine fields ending in a tab: the row number, the file name, the
     state, the minutes, the best version's efficiency and length, the limit and stop yield. */
  std::vector<std::vector<std::string>> records;
  std::istringstream in(copied);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      fields.push_back(line.substr(from, tab - from));
    EXPECT_EQ(from, line.size()) << "every field ends in a tab: " << line;
    records.push_back(fields);
  }
  ASSERT_EQ(records.size(), 2u) << copied;
  for (size_t k = 0; k < 2; k++) {
    ASSERT_EQ(records[k].size(), 9u) << copied;
    EXPECT_EQ(records[k][0], std::to_string(k + 1));
    EXPECT_EQ(records[k][1], k == 0 ? "A.MRK" : "B.MRK");
    EXPECT_EQ(records[k][2], "queued");
    EXPECT_EQ(records[k][3], "---");
    EXPECT_EQ(records[k][5], "0.0");
  }

  /* The grey band with the lines under it; the queue is stopped: pause dimmed, run enabled
     (its green mark), remove and open dimmed; the header and two rows. */
  EXPECT_EQ(pixel(list, 200, 20), 0xDDDDDDu);
  EXPECT_EQ(pixel(list, 300, 58), 0x000000u);
  EXPECT_EQ(pixel(list, 300, 59), 0xDDDDDDu);
  EXPECT_EQ(pixel(list, 300, 60), 0x000000u);
  EXPECT_EQ(pixel(list, 5 + 11, 5 + 15), 0xA0A0A0u) << "pause, dimmed";
  EXPECT_EQ(pixel(list, 42 + 14, 5 + 16), 0x148228u) << "run, enabled";
  EXPECT_EQ(pixel(list, 79 + 15, 5 + 15), 0xA0A0A0u) << "remove, dimmed";
  EXPECT_EQ(pixel(list, 116 + 9, 5 + 15), 0xA0A0A0u) << "open, dimmed";
  EXPECT_GT(ink(list, 4, 42, 400, 57), 40) << "the header";
  EXPECT_GT(ink(list, 4, 61, 200, 76), 20) << "A's row";
  EXPECT_GT(ink(list, 4, 76, 200, 91), 20) << "B's row";
  EXPECT_EQ(ink(list, 4, 91, 200, 106), 0) << "no third row";
}
