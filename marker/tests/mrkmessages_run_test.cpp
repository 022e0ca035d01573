// What the marker program tells its user when a file lets it down, read from the alert trace as
// the user saw it: a marker file cut off half way, one the user may not read, one whose garment
// file is gone, a plot file named by a whole path. Each message says in words what happened, with its placeholders filled, and the
// program goes on: a good marker opened afterwards is saved under a new name.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

namespace {

std::vector<std::string> lines(const std::string &path) {
  std::vector<std::string> out;
  std::istringstream in(markerrun::contents(path));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

/* A file opened by dropping it on the program, and the alert it brings dismissed. */
std::string openAndDismiss(const std::string &path) {
  return "drop " + path + "\nwait asleep\nkey return\nwait asleep\n";
}

/* The plot dialog offers the marker's name with its plot extension, "GOOD.PLT": erased key by
   key from the end of the field. */
std::string eraseName() {
  std::string keys;
  for (int i = 0; i < 8; i++) keys += "key delete\n";
  return keys;
}
const std::string kEraseName = eraseName();

/* Where the tests run as the superuser, whom permissions do not bind, the program runs as
   nobody, which owns the run's folders but not the unreadable file: the arguments that start
   it so (none otherwise). */
std::vector<std::string> runAsNobody(RunFolder &run, const std::string &unreadable) {
  if (geteuid() != 0) return {};
  run.program = "/usr/bin/setpriv";
  EXPECT_EQ(std::system(("chown -R 65534:65534 '" + run.root() + "' && chown 0:0 '" + unreadable + "'").c_str()), 0);
  return {"--reuid=65534", "--regid=65534", "--clear-groups", VESTAMO_PROGRAM};
}

}  // namespace

TEST(MarkerMessagesRun, FileFailuresAreToldInWordsAndTheProgramGoesOn) {
  RunFolder run("messages");
  const std::string good = markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/placed.MRK");
  ASSERT_GT(good.size(), 100u);
  run.put("CUT.MRK", good.substr(0, good.size() / 2));
  run.put("LOCKED.MRK", good);
  ASSERT_EQ(chmod(run.at("LOCKED.MRK").c_str(), 0), 0);
  /* A marker in a folder of its own: its garment and pattern files are neither where the file
     says nor beside it. */
  mkdir(run.at("lone").c_str(), 0755);
  run.put("lone/LONE.MRK", good);
  run.placedCopy("GOOD.MRK");
  const std::string plotPath = run.at("GOOD.PLT");

  std::vector<std::string> args = runAsNobody(run, run.at("LOCKED.MRK"));
  run.put("script.txt", "click 5 740\nwait asleep\n" + openAndDismiss(run.at("CUT.MRK")) +
                            openAndDismiss(run.at("LOCKED.MRK")) + openAndDismiss(run.at("lone/LONE.MRK")) +
                            "drop " + run.at("GOOD.MRK") + "\nwait asleep\n" +
                            /* File > Plot: the placement check's all-clear answered; in the plot
                               dialog (420 x 240) the file named below ticked and its name replaced by a path, then
                               Plot; the refusal dismissed and the dialog cancelled. */
                            "key p cmd\nwait asleep\nkey return\nwait asleep\n" +
                            markerrun::clickAt(markerrun::inDialog(420, 240, 30, 125)) +
                            markerrun::clickAt(markerrun::inDialog(420, 240, 250, 153)) + kEraseName + "text \"" + plotPath +
                            "\"\nkey return\nwait asleep\nkey return\nwait asleep\nkey escape\nwait asleep\n"
                            "menu 1002 7\nwait asleep\ntext \"" + run.at("SAVED.MRK") +
                            "\"\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), args, "headless", {"VESTAMO_ALERT_TRACE=" + run.at("alerts.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  const std::string all = markerrun::contents(run.at("alerts.txt"));

  struct Told {
    const char *what;
    std::string said;  /* the whole line of the trace that tells it */
  };
  const std::vector<Told> told = {
      {"the cut-off file",
       "Error 68: The marker file ends too soon: it was cut off, perhaps while it was being copied or saved, and "
       "cannot be opened."},
      {"the unreadable file",
       "Error 41: The file cannot be read: you do not have permission to open it.   (\"LOCKED.MRK\")"},
      {"the missing garment file", "Alert 51: A garment or pattern file of the marker LONE.MRK cannot be found."},
      {"the plot file named by a path",
       "Error 36: " + plotPath + " cannot be used as a file name: a plot file name must not be empty or contain any "
       "of / \\ : * ? \" < > |."},
  };
  const std::vector<std::string> said = lines(run.at("alerts.txt"));
  for (const Told &t : told)
    EXPECT_NE(std::find(said.begin(), said.end(), t.said), said.end()) << t.what << "\n" << all;
  for (const std::string &line : said)
    for (const char *wrong : {"Internal Message", "EOF problem", "^0", "^1", "in use by another program"})
      EXPECT_EQ(line.find(wrong), std::string::npos) << line;
  /* The program was usable after each: the good marker was opened and saved again. */
  run.program = VESTAMO_PROGRAM;
  pid = run.start("", {"--check", run.at("SAVED.MRK")});
  EXPECT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
}

// File names outside ASCII, which the file system holds as UTF-8, read in the messages as they
// are written: in the program's own set (the alert trace shows its bytes), not as the UTF-8
// bytes taken for characters of that set ("Lage-M\u221A\u00BA\u221A\u00FCig.MRK").
TEST(MarkerMessagesRun, FileNamesOutsideAsciiReadRightInTheMessages) {
  RunFolder run("utf8names");
  const std::string good = markerrun::contents(markerrun::sourceRoot() + "/marker/files/tests/fixtures/placed.MRK");
  ASSERT_GT(good.size(), 100u);
  const std::string locked = run.at("Gesperrt-M\xC3\xBC\xC3\x9Fig.MRK");
  run.put("Gesperrt-M\xC3\xBC\xC3\x9Fig.MRK", good);
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  mkdir(run.at("lone").c_str(), 0755);
  run.put("lone/Lage-\xC3\x84rmel.MRK", good);
  std::vector<std::string> args = runAsNobody(run, locked);
  run.put("script.txt", "click 5 740\nwait asleep\n" + openAndDismiss(locked) +
                            openAndDismiss(run.at("lone/Lage-\xC3\x84rmel.MRK")));
  pid_t pid = run.start(run.at("script.txt"), args, "headless", {"VESTAMO_ALERT_TRACE=" + run.at("alerts.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  const std::vector<std::string> said = lines(run.at("alerts.txt"));
  const char *const told[] = {
      "Error 41: The file cannot be read: you do not have permission to open it.   (\"Gesperrt-M\x9F\xA7ig.MRK\")",
      "Alert 51: A garment or pattern file of the marker Lage-\x80rmel.MRK cannot be found."};
  for (const char *t : told)
    EXPECT_NE(std::find(said.begin(), said.end(), std::string(t)), said.end())
        << t << "\n" << markerrun::contents(run.at("alerts.txt"));
}

// A marker of another user's that this user may read but not change, in a folder this user may
// write (a shared cutting-room folder): it opens and shows its layout; a save of a change is
// refused as locked, leaving the file as it was and the change in the window, which Save As
// then keeps under a new name.
TEST(MarkerMessagesRun, AReadOnlySharedMarkerOpensAndItsChangeIsSavedElsewhere) {
  RunFolder run("readonly");
  const std::string shared = run.placedCopy("SHARED.MRK");
  const std::string before = markerrun::contents(shared);
  std::vector<std::string> args = runAsNobody(run, shared);
  ASSERT_EQ(chmod(shared.c_str(), 0644), 0);
  /* Select All and Delete put every piece back in the palette; Save is refused and its
     message dismissed; Save As names the copy. */
  run.put("script.txt", "click 5 740\nwait asleep\ndrop " + shared +
                            "\nwait asleep\nmenu 1003 8\nwait asleep\nmenu 1003 6\nwait asleep\n"
                            "key s cmd\nwait asleep\nkey return\nwait asleep\nmenu 1002 7\nwait asleep\ntext \"" +
                            run.at("COPY.MRK") + "\"\nkey return\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), args, "headless", {"VESTAMO_ALERT_TRACE=" + run.at("alerts.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  const std::vector<std::string> said = lines(run.at("alerts.txt"));
  EXPECT_EQ(said, std::vector<std::string>{"Error 8: The file is locked or you do not have permission to change it."})
      << markerrun::contents(run.at("alerts.txt"));
  EXPECT_EQ(markerrun::contents(shared), before) << "the shared marker is as it was";
  run.program = VESTAMO_PROGRAM;
  const std::string out = run.at("check.txt");
  pid = run.start("", {"--check", run.at("COPY.MRK")}, "headless", {}, out);
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_NE(markerrun::contents(out).find("\"placed\": 0,"), std::string::npos) << markerrun::contents(out);
}
