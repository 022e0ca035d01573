// The automatic-nesting settings in the marker program: the settings dialog, reached through
// the Automatic menu, changes the time limit and the product and saves them as the defaults;
// the settings file then holds them, and a second start reads them back for its new markers.
#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

namespace {

uint32_t be32(const std::string &b, size_t at) {
  return (uint32_t)(uint8_t)b[at] << 24 | (uint32_t)(uint8_t)b[at + 1] << 16 |
         (uint32_t)(uint8_t)b[at + 2] << 8 | (uint8_t)b[at + 3];
}

}  // namespace

TEST(NestSettingsRun, TheDialogSavesTheDefaultsThatTheNextStartReads) {
  RunFolder run("nestsettings");
  const std::string source = markerrun::sourceRoot();
  const std::string fixture = source + "/marker/files/tests/fixtures/rich-placed.MRK";
  const std::string prefs = run.at("data/vestamo/Vestamo KV Prefs 10.1");
  // The time limit is selected when the dialog opens: typing replaces it. The product pop-up
  // opens over its box with the current entry there; three entries lower is the fourth.
  run.put("script.txt",
          "click 5 740\ndrop " + fixture + "\nwait asleep\n"
          "press 410 9\nmove 420 46\nrelease 420 46\nwait asleep\n"
          "text \"45\"\npress 650 110\nmove 650 164\nrelease 650 164\nwait asleep\n"
          "click 326 536\nwait asleep\nclick 731 536\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  const std::string bytes = markerrun::contents(prefs);
  ASSERT_EQ(bytes.size(), 55u) << "no server folder: 55 bytes";
  EXPECT_EQ(be32(bytes, 0), 45u) << "the time limit";
  EXPECT_EQ(be32(bytes, 16), 3u) << "the product index of the fourth entry";
  EXPECT_EQ(be32(bytes, 20), 1u) << "the combination stays gear";

  // A second start reads the file and leaves it as it was.
  pid = run.start("", {"--check", fixture});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(markerrun::contents(prefs), bytes);
}

// Automatic > Queue and Start on a new marker of the shirt: the job runs on the worker while
// the event loop turns, the test clock passes its time limit, the poller finishes the run and
// saves the marker (save when done is a default); quitting afterwards asks nothing, and the
// program ends cleanly (nothing of the run is left behind).
TEST(NestQueueRun, QueueAndStartNestsSavesAndQuitsWithoutAQuestion) {
  RunFolder run("nestqueue");
  const std::string shirt = markerrun::sourceRoot() + "/marker/files/tests/fixtures/shirt/";
  for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"})
    run.put(f, markerrun::contents(shirt + f));
  const std::string marker = run.at("Q.MRK");
  pid_t pid = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", marker});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  const std::string before = markerrun::placedSection(markerrun::contents(marker));
  // The time limit is 30 minutes: the clock passes it in one step.
  run.put("script.txt", "click 5 740\ndrop " + marker + "\nwait asleep\n"
                        "press 410 9\nmove 420 118\nrelease 420 118\nwait asleep\n"
                        "wait seconds 1900\nwait asleep\nwait seconds 5\nwait asleep\nkey q cmd\n");
  pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid, 120), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  EXPECT_NE(markerrun::placedSection(markerrun::contents(marker)), before) << "the nested marker was saved";
  pid = run.start("", {"--check", marker});
  EXPECT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
}

// After a run, Automatic > Nesting Results lists the saved versions: the
// first row locked there and the marker saved keep their lock in the file, as `--check` shows.
TEST(NestQueueRun, AVersionLockedAfterTheRunIsKeptInTheSavedMarker) {
  RunFolder run("nestversions");
  const std::string shirt = markerrun::sourceRoot() + "/marker/files/tests/fixtures/shirt/";
  for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"})
    run.put(f, markerrun::contents(shirt + f));
  const std::string marker = run.at("V.MRK");
  pid_t pid = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", marker});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  /* Dialog 422 (460 x 360) stands centred across the screen, a fifth of the free height below
     the menu band: its list's first row, Lock and OK. */
  auto at = [](int h, int v) {
    return std::to_string((1024 - 460) / 2 + h) + " " + std::to_string(30 + (768 - 30 - 360) / 5 + v);
  };
  run.put("script.txt", "click 5 740\ndrop " + marker + "\nwait asleep\n"
                        "press 410 9\nmove 420 118\nrelease 420 118\nwait asleep\n"
                        "wait seconds 1900\nwait asleep\nwait seconds 5\nwait asleep\n"
                        "menu 1008 16\nwait asleep\nclick " + at(100, 52) + "\nwait asleep\nclick " + at(165, 332) +
                        "\nwait asleep\nclick " + at(400, 332) + "\nwait asleep\nkey s cmd\nwait asleep\nkey q cmd\n");
  pid = run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid, 120), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  EXPECT_NE(trace.find("nestResultsDialog"), std::string::npos) << "the results dialog was asked for";
  /* --check prints the versions newest first and the locked ones by their place. */
  const std::string out = run.at("check.txt");
  const std::string cmd = "VESTAMO_DISPLAY=headless XDG_DATA_HOME='" + run.at("data") + "' VESTAMO_RESOURCE_FILE='" +
                          std::string(VESTAMO_RESOURCE_FILE) + "' '" + VESTAMO_PROGRAM + "' --check '" + marker +
                          "' > '" + out + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string checked = markerrun::contents(out);
  EXPECT_EQ(checked.find("\"versions\": []"), std::string::npos) << checked;
  EXPECT_NE(checked.find("\"locked\": [0]"), std::string::npos) << checked;
  /* Each version the run kept is better than the one before it: newest first, falling. */
  std::vector<double> yields;
  const size_t from = checked.find("\"versions\": [");
  ASSERT_NE(from, std::string::npos);
  for (const char *c = checked.c_str() + from + 13; *c && *c != ']';) {
    char *end = nullptr;
    yields.push_back(strtod(c, &end));
    c = end;
    while (*c == ',' || *c == ' ') c++;
  }
  for (size_t k = 1; k < yields.size(); k++) EXPECT_LT(yields[k], yields[k - 1]) << checked;
  EXPECT_NE(checked.find("\"legal\": true"), std::string::npos) << checked;
}

// Nesting over the pieces placed by hand (Queue and Start, Keep Pieces) when the input ends
// while the run goes on: the program is asked to close, the question about the running job
// gets no answer and the program ends with the marker still open. What the run allocated for
// its pieces goes with the marker's nesting record then too: the sanitized build's leak check
// at the end finds nothing unreferenced.
TEST(NestQueueRun, AProgramThatEndsWhileItsMarkerNestsLeavesNoBlockOfTheRunBehind) {
  RunFolder run("nestend");
  const std::string marker = run.placedCopy();
  run.put("script.txt", "click 5 740\ndrop " + marker + "\nwait asleep\n"
                        "menu 1008 7\nwait dialog 437\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  EXPECT_EQ(markerrun::exitCode(pid, 120), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid).find("LeakSanitizer"), std::string::npos) << run.errors(pid);
}

// A disk that fills while the command-line runs write (a file-size limit, with its signal
// ignored, fails a write as a full disk does): --new-marker leaves no empty file behind, --nest
// keeps the marker it read as it was, and both say that the disk is full.
TEST(NestQueueRun, AFullDiskLeavesNoFileBehindAndIsToldAsSuch) {
  RunFolder run("fulldisk");
  const std::string shirt = markerrun::sourceRoot() + "/marker/files/tests/fixtures/shirt/";
  for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"})
    run.put(f, markerrun::contents(shirt + f));
  const std::string marker = run.at("F.MRK");
  const std::vector<std::string> limited = {"-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\"", VESTAMO_PROGRAM};
  auto startLimited = [&](std::vector<std::string> args) {
    args.insert(args.begin(), limited.begin(), limited.end());
    run.program = "/bin/sh";
    pid_t pid = run.start("", args);
    run.program = VESTAMO_PROGRAM;
    return pid;
  };
  const std::vector<std::string> make = {"--new-marker", run.at("SHIRT.GAR"), "--out", marker};
  pid_t pid = startLimited(make);
  EXPECT_EQ(markerrun::exitCode(pid), 1);
  EXPECT_NE(run.errors(pid).find("F.MRK could not be written: The disk is full."), std::string::npos)
      << run.errors(pid);
  struct stat st;
  EXPECT_NE(stat(marker.c_str(), &st), 0) << "no empty marker file is left";

  pid = run.start("", make);
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  const std::string made = markerrun::contents(marker);
  ASSERT_GT(made.size(), 8u * 1024u) << "the marker is larger than the limit";
  for (const std::string &out : {marker, run.at("G.MRK")}) {
    SCOPED_TRACE(out);
    pid = startLimited({"--nest", marker, "--seconds", "1", "--out", out});
    EXPECT_EQ(markerrun::exitCode(pid, 120), 1);
    EXPECT_NE(run.errors(pid).find("could not be saved in " + out + ": the disk is full."), std::string::npos)
        << run.errors(pid);
    EXPECT_EQ(markerrun::contents(marker), made);
    EXPECT_NE(stat(run.at("G.MRK").c_str(), &st), 0);
  }
}

// A job the engine refuses at once (Marker Settings' longest marker 1 m, the shirt needs
// about 3.7 m) tells why and gives every piece back: once the refusal is answered, the window
// shows what it showed before Queue and Start (the pieces the run had laid out for the engine
// gone from the pane, the palette's counts and the strip's figures as they were), and the saved
// marker has no length.
TEST(NestQueueRun, ARefusedJobLeavesTheWindowAsItWas) {
  RunFolder run("nestrefused");
  const std::string shirt = markerrun::sourceRoot() + "/marker/files/tests/fixtures/shirt/";
  for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"})
    run.put(f, markerrun::contents(shirt + f));
  const std::string marker = run.at("R.MRK");
  pid_t pid = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", marker});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  /* Marker Settings: the length field (metres) retyped. */
  std::string script = "click 5 740\ndrop " + marker + "\nwait asleep\nmenu 1004 1\nwait asleep\nclick 670 115\n";
  for (int i = 0; i < 6; i++) script += "key delete\n";
  script += "text \"1\"\nkey return\nwait asleep\nshot " + run.at("before.png") +
            "\nmenu 1008 7\nwait asleep\nwait asleep\nwait asleep\nshot " + run.at("refusal.png") +
            "\nkey return\nwait asleep\nshot " + run.at("after.png") + "\nkey s cmd\nwait asleep\nkey q cmd\n";
  run.put("script.txt", script);
  pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid, 120), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");
  markerrun::Picture before, refusal, after;
  ASSERT_TRUE(markerrun::loadPicture(run.at("before.png"), before));
  ASSERT_TRUE(markerrun::loadPicture(run.at("refusal.png"), refusal));
  ASSERT_TRUE(markerrun::loadPicture(run.at("after.png"), after));
  EXPECT_GT(markerrun::countDiffering(before, refusal, 310, 150, 715, 290), 1000) << "the refusal is shown";
  /* The palette band and the strip, and the marker pane right of the tool bar. */
  EXPECT_EQ(markerrun::countDiffering(before, after, 14, 57, 856, 231), 0);
  EXPECT_EQ(markerrun::countDiffering(before, after, 53, 256, 856, 637), 0);
  pid = run.start("", {"--check", marker}, "headless", {}, run.at("check.json"));
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  const std::string check = markerrun::contents(run.at("check.json"));
  EXPECT_NE(check.find("\"placed\": 0,"), std::string::npos) << check;
  EXPECT_NE(check.find("\"length\": 0.00,"), std::string::npos) << check.substr(0, 300);
}
