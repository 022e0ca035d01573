// Alternative widths in the marker program: a saved marker of the shirt is opened, Automatic >
// Make Alternative Widths makes two alternatives of it (146 and 148 cm) and starts the queue;
// the test clock passes each job's time limit, the poller saves and closes each alternative
// and its result reaches the master's table, which the user saves. Each alternative's file
// then holds its width, and --check finds every piece placed and the layout legal.
#include <cstring>

#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

namespace {

uint32_t be32(const std::string &b, size_t at) {
  return (uint32_t)(uint8_t)b[at] << 24 | (uint32_t)(uint8_t)b[at + 1] << 16 |
         (uint32_t)(uint8_t)b[at + 2] << 8 | (uint8_t)b[at + 3];
}

double beDouble(const std::string &b, size_t at) {
  uint64_t u = 0;
  for (int i = 0; i < 8; i++) u = u << 8 | (uint8_t)b[at + i];
  double d = 0;
  std::memcpy(&d, &u, sizeof d);
  return d;
}

/* The fabric width (mm) of a marker file: the second field of its parameter section. */
double fileWidth(const std::string &file) {
  const size_t dir = markerrun::directoryAt(file);
  if (file.size() < dir + 24) return -1;
  const size_t params = be32(file, dir + 20);
  return params + 12 <= file.size() ? beDouble(file, params + 4) : -1;
}

/* The master's table entry of that name: width, length (cm) and efficiency; false when the
   file holds no such entry. */
bool tableEntry(const std::string &file, const std::string &name, double *width, double *length,
                double *efficiency) {
  const std::string key = std::string(1, (char)name.size()) + name;
  const size_t dir = markerrun::directoryAt(file);
  const size_t at = file.find(key, file.size() > dir + 24 ? be32(file, dir + 20) : 0);
  if (at == std::string::npos || at + key.size() + 32 > file.size()) return false;
  const size_t v = at + key.size();
  *width = beDouble(file, v);
  *length = beDouble(file, v + 8);
  *efficiency = beDouble(file, v + 24);
  return true;
}

std::string field(const std::string &json, const std::string &name) {
  const size_t at = json.find("\"" + name + "\": ");
  if (at == std::string::npos) return "";
  const size_t from = at + name.size() + 4;
  return json.substr(from, json.find_first_of(",}", from) - from);
}

std::string output(const std::string &program, const std::string &args) {
  const std::string command = "VESTAMO_DISPLAY=headless '" + program + "' " + args + " 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, pipe)) out += buf;
  pclose(pipe);
  return out;
}

}  // namespace

TEST(AltWidthRun, TwoAlternativesAreMadeQueuedNestedAndReportedToTheMaster) {
  RunFolder run("altwidths");
  const std::string shirt = markerrun::sourceRoot() + "/marker/files/tests/fixtures/shirt/";
  for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"}) run.put(f, markerrun::contents(shirt + f));
  const std::string master = run.at("M.MRK");
  pid_t pid = run.start("", {"--new-marker", run.at("SHIRT.GAR"), "--out", master});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  // Automatic > Make Alternative Widths: from 146 to 148 by 2, then make, queue and start.
  // Each job's time limit (30 minutes) passes in one step of the test clock; the master is
  // saved with its results before quitting.
  std::string script = "click 5 740\ndrop " + master + "\nwait asleep\n"
                       "press 410 9\nmove 420 73\nrelease 420 73\nwait asleep\n"
                       "text \"146\"\nkey tab\ntext \"148\"\nkey tab\ntext \"2\"\nkey return\nwait asleep\n";
  for (int job = 0; job < 2; job++) script += "wait seconds 1900\nwait asleep\nwait seconds 5\nwait asleep\n";
  /* The queue showed its job list in front: the master is brought forward (the Window menu's
     newest item) to be saved. */
  script += "menu 11 1\nwait asleep\nkey s cmd\nwait asleep\nkey q cmd\n";
  run.put("script.txt", script);
  pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid, 240), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "");

  const std::string table = markerrun::contents(master);
  for (const auto &[name, cm] : {std::pair<std::string, double>{"M-146.MRK", 146.0}, {"M-148.MRK", 148.0}}) {
    const std::string file = markerrun::contents(run.at(name));
    ASSERT_FALSE(file.empty()) << name << " was written";
    EXPECT_NEAR(fileWidth(file), cm * 10.0, 1e-6) << name;
    const std::string check = output(VESTAMO_PROGRAM, "--check '" + run.at(name) + "'");
    // The shirt in four sizes: nine pieces a size (two cuffs), every one of them placed.
    EXPECT_EQ(field(check, "placed"), "36") << name << ": " << check;
    EXPECT_EQ(field(check, "hidden"), "0") << check;
    EXPECT_EQ(field(check, "legal"), "true") << check;
    double width = 0, length = 0, efficiency = 0;
    ASSERT_TRUE(tableEntry(table, name, &width, &length, &efficiency)) << name << " in the master's table";
    EXPECT_DOUBLE_EQ(width, cm);
    EXPECT_GT(length, 0.0) << name << ": its result reached the master";
    EXPECT_GT(efficiency, 0.0);
    EXPECT_LE(efficiency, 100.0);
  }
}
