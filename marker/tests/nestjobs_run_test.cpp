// The nesting queue as a user works it, in one run of the program with the real engine and the
// test clock (nothing sleeps): five new shirt markers are queued from the Automatic menu.
// "Queue" leaves the queue stopped while time passes; after the list is cleared "Queue and Start"
// runs the first marker, and the other four are queued with "Queue" while it runs: the third
// is closed while it waits, the fourth is closed and its file deleted. Exit while the first
// runs asks (message 46) and Cancel keeps it running; the second is stopped from the run dialog
// that the space bar brings up; the third is reopened from its file for its turn; the fourth
// cannot be reopened and the queue goes on to the fifth.
//
// What the run leaves shows what happened: each marker saved after its run carries the test
// clock's time of that save, so the order and the moment of the runs can be read from the files.
#include <sys/stat.h>

#include <regex>

#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

namespace {

/* The file's modification time in seconds since 1970; 0 when it is not there. */
long long modifiedAt(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? (long long)st.st_mtime : 0;
}

/* "KEY": NUMBER of marker --check's line, or -1. */
long checkValue(const std::string &checked, const std::string &key) {
  std::smatch m;
  if (!std::regex_search(checked, m, std::regex("\"" + key + "\": ([0-9]+)"))) return -1;
  return std::stol(m[1]);
}

/* What marker --check prints for the file. */
std::string checkMarker(const RunFolder &run, const std::string &path) {
  const std::string out = path + ".check.txt";
  const std::string cmd = "VESTAMO_DISPLAY=headless XDG_DATA_HOME='" + run.at("data") + "' VESTAMO_RESOURCE_FILE='" +
                          std::string(VESTAMO_RESOURCE_FILE) + "' '" + VESTAMO_PROGRAM + "' --check '" + path +
                          "' > '" + out + "' 2>&1";
  return std::system(cmd.c_str()) == 0 ? markerrun::contents(out) : "";
}

/* Idle turns of the event loop: each null event lets the queue take a step and the worker run
   until the engine asks whether to stop. */
std::string turns(int n) {
  std::string s;
  for (int k = 0; k < n; k++) s += "wait asleep\n";
  return s;
}

}  // namespace

TEST(NestJobsRun, FiveQueuedMarkersRunStopReopenAndSkipAsTheUserAsks) {
  RunFolder run("nestjobs");
  const std::vector<std::string> names = {"A", "B", "C", "D", "E"};
  std::map<std::string, std::string> file, before;
  for (const std::string &n : names) file[n] = run.at(n + ".MRK");
  for (const std::string &n : names) {
    const pid_t maker = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", file[n]});
    ASSERT_EQ(markerrun::exitCode(maker), 0) << run.errors(maker);
  }
  for (const std::string &n : names) {
    before[n] = markerrun::placedSection(markerrun::contents(file[n]));
    ASSERT_FALSE(markerrun::contents(file[n]).empty()) << n;
  }
  const auto open = [&](const std::string &n) { return "drop " + file[n] + "\nwait asleep\n"; };
  /* The checks before queueing store the nesting settings in the marker, so closing it asks
     to save (Return: Save); the queue itself asks nothing about a marker that only waits. */
  const std::string queue = "menu 1008 8\nwait asleep\n", close = "key w cmd\nkey return\nwait asleep\n";
  /* Queueing shows the job list in front; the newest marker (the Window menu's first item)
     comes forward again for the commands that work on it. */
  const std::string newest = "menu 11 1\nwait asleep\n";
  const std::string script =
      "click 5 740\nwait asleep\n" +
      /* Queue on an empty list leaves the queue stopped: time passes and A does not run */
      open("A") + queue + "wait seconds 1000\n" + turns(3) + "shot " + run.at("sync1.png") +
      "\nwait file " + run.at("go1") + "\n" +
      /* the list cleared (message 44, Remove All); Queue and Start runs A */
      "menu 1008 10\nwait message 44\nkey return\nwait asleep\n" + newest + "menu 1008 7\n" + turns(2) +
      /* while A runs: B queued; C queued and closed; D queued, closed and its file deleted by
         the test once the program has shown this screen; E queued */
      open("B") + queue + open("C") + queue + newest + close + open("D") + queue + newest + close + "shot " +
      run.at("sync2.png") + "\nwait file " + run.at("go2") + "\n" + open("E") + queue + turns(2) +
      /* File > Exit while A runs asks; Cancel keeps the program and the run going */
      "menu 1002 30\nwait message 46\nkey escape\n" + turns(1) +
      /* A's time is up: done and saved; B's turn */
      "wait seconds 1900\n" + turns(6) +
      /* the space bar held during B's run brings up the run dialog; Escape is Stop Run */
      "keydown space\nwait asleep\nkeyup space\nkey escape\n" + turns(6) +
      /* C reopened from its file and run; its time is up */
      "wait seconds 1900\n" + turns(6) +
      /* D cannot be reopened; E runs; its time is up */
      "wait seconds 1900\n" + turns(6) +
      /* the stopped B, never saved by its run, saved from the Window menu's second item (the
         newest window first: E, B, A, Untitled); nothing waits or runs: Exit asks nothing */
      "menu 11 2\nwait asleep\nmenu 1002 6\nwait asleep\nmenu 1002 30\n";
  run.put("script.txt", script);

  const long long started = (long long)time(nullptr);
  pid_t pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  /* A failed check below leaves no program behind. */
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
  } reaper{pid};
  ASSERT_TRUE(markerrun::within([&] { return modifiedAt(run.at("sync1.png")) != 0; }, 600)) << run.errors(pid);
  EXPECT_EQ(markerrun::placedSection(markerrun::contents(file["A"])), before["A"])
      << "A waited while the queue was stopped";
  run.put("go1", "");
  ASSERT_TRUE(markerrun::within([&] { return modifiedAt(run.at("sync2.png")) != 0; }, 600)) << run.errors(pid);
  std::filesystem::remove(file["D"]);
  run.put("go2", "");
  const int code = markerrun::exitCode(pid, 900);
  reaper.pid = -1;
  ASSERT_EQ(code, 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait of the script was met";

  /* A file written under the test clock carries its time: 1000 s idle, then 1900 s for each run
     that ends by its time (A, C, E); B ends when it is stopped, with no time passing. */
  const long long a = modifiedAt(file["A"]), b = modifiedAt(file["B"]), c = modifiedAt(file["C"]),
                  e = modifiedAt(file["E"]);
  EXPECT_GE(a - started, 2900) << "A ran after Queue and Start, to its time limit";
  EXPECT_LE(a - started, 2900 + ((long long)time(nullptr) - started));
  EXPECT_EQ(c - a, 1900) << "C, reopened from its file, ran right after B was stopped";
  EXPECT_EQ(e - c, 1900) << "E ran after C, past the missing D";
  EXPECT_EQ(b, e) << "B, stopped, was not saved by its run but by the user at the end";
  EXPECT_FALSE(std::filesystem::exists(file["D"]));

  const std::string trace = markerrun::contents(run.at("trace.txt"));
  EXPECT_NE(trace.find("queueAndShowJob"), std::string::npos) << trace;
  EXPECT_NE(trace.find("queueAndStartJob"), std::string::npos) << trace;

  /* Every nested marker holds a new, legal placement of all its pieces. */
  long placed = -1;
  for (const char *n : {"A", "B", "C", "E"}) {
    const std::string bytes = markerrun::contents(file[n]);
    EXPECT_NE(markerrun::placedSection(bytes), before[n]) << n << " holds the nested placement";
    const std::string checked = checkMarker(run, file[n]);
    EXPECT_NE(checked.find("\"legal\": true"), std::string::npos) << n << ": " << checked;
    if (std::string(n) == "B") continue;  // stopped early: its best version may leave pieces out
    const long p = checkValue(checked, "placed");
    EXPECT_GT(p, 0) << n << ": " << checked;
    if (placed < 0) placed = p;
    EXPECT_EQ(p, placed) << n << ": the same shirt, every piece placed";
  }
}
