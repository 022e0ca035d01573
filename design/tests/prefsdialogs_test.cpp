// The preference dialogs in the running program: Edit > Preferences > General chosen by posted
// menu input, its choice confirmed into the preferences file and into a new document, or
// cancelled without a trace; and the output dialog's device pop-up as the screen shows it, with
// its default entry checked (headless, and on the SDL backend under a virtual X server).
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "design/tests/programrun.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

/* A run of the program in a folder of its own: configuration, data and runtime folders. */
struct RunDir {
  std::string root;
  explicit RunDir(const std::string &name) {
    root = ::testing::TempDir() + "design_prefsdlg_" + name + "_" + std::to_string(getpid());
    std::system(("rm -rf '" + root + "'").c_str());
    for (const char *z : {"", "/config", "/data", "/data/vestamo"}) mkdir((root + z).c_str(), 0755);
    mkdir((root + "/runtime").c_str(), 0700);
  }
  ~RunDir() { std::system(("rm -rf '" + root + "'").c_str()); }
  std::string path(const std::string &name) const { return root + "/" + name; }
  std::string prefs() const { return root + "/data/vestamo/Vestamo Design Preferences"; }
};

/* Starts the program on a script, in the run's folder; its pid. Standard error goes to a file. */
pid_t start(const RunDir &run, const std::string &script, const char *zDisplay) {
  std::vector<std::string> aEnv;
  for (char **p = environ; *p; p++) {
    std::string e = *p;
    if (e.rfind("XDG_", 0) != 0 && e.rfind("VESTAMO_", 0) != 0) aEnv.push_back(e);
  }
  std::ofstream(run.path("script.txt")) << script;
  aEnv.push_back(std::string("VESTAMO_DISPLAY=") + zDisplay);
  aEnv.push_back(std::string("VESTAMO_RESOURCE_FILE=") + VESTAMO_RESOURCE_FILE);
  aEnv.push_back("XDG_CONFIG_HOME=" + run.path("config"));
  aEnv.push_back("XDG_DATA_HOME=" + run.path("data"));
  aEnv.push_back("XDG_RUNTIME_DIR=" + run.path("runtime"));
  aEnv.push_back("VESTAMO_EVENT_SCRIPT=" + run.path("script.txt"));
  std::vector<char *> env, argv;
  for (std::string &e : aEnv) env.push_back(e.data());
  env.push_back(nullptr);
  std::string program = VESTAMO_PROGRAM;
  argv.push_back(program.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, run.path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, run.root.c_str());
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

/* Its exit code once it ended (bounded), -1 when it had to be killed or died by a signal. */
int finish(pid_t pid, int nSeconds = 120) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    sched_yield();
  }
}



/* Where a dialog of that size stands on a frame of that size: centred across, a fifth of the
   free height below the 30-pixel menu band. */
struct Place {
  int left, top;
};
Place dialogPlace(int frameWidth, int frameHeight, int width, int height) {
  return Place{(frameWidth - width) / 2, 30 + (frameHeight - 30 - height) / 5};
}
std::string clickAt(Place p, int h, int v) {
  return "click " + std::to_string(p.left + h) + " " + std::to_string(p.top + v) + "\n";
}

/* Dialog 414 is 620 by 482: 6 metric and 7 imperial at (80, 31) and (220, 31), OK at (575,
   462), Cancel at (495, 462). */
const Place kGeneral = dialogPlace(1024, 768, 620, 482);
std::string metric() { return clickAt(kGeneral, 80, 31); }
std::string imperial() { return clickAt(kGeneral, 220, 31); }
std::string generalOk() { return clickAt(kGeneral, 575, 462); }
std::string generalCancel() { return clickAt(kGeneral, 495, 462); }

uint32_t be32(const std::string &s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

TEST(DesignPrefsDialogs, ImperialConfirmedInTheGeneralDialogReachesTheFileAndANewDocument) {
  RunDir run("general");
  pid_t pid = start(run, "click 5 740\n" + preferencesItem(1) + imperial() + generalOk() +
                             "key n cmd shift\n"        /* New Garment: its save dialog */
                             "text \"shirt.GAR\"\n"
                             "key return\n"             /* the first document's save dialog */
                             "key return\n",
                   "headless");
  ASSERT_EQ(finish(pid), 0) << readFile(run.path("stderr.txt"));
  EXPECT_EQ(readFile(run.path("stderr.txt")), "");
  const std::string prefs = readFile(run.prefs());
  ASSERT_GT(prefs.size(), 10u);
  EXPECT_EQ(prefs[10], 2) << "the unit system of new documents";
  /* The document's trailer ends its file: page width and height, then the unit byte. */
  const std::string doc = readFile(run.path("shirt.PAT"));
  ASSERT_GT(doc.size(), 26u);
  EXPECT_EQ(doc[doc.size() - 18], 2);
  EXPECT_EQ(be32(doc, doc.size() - 26), 118u) << "300 cm in inches";
}

TEST(DesignPrefsDialogs, CancelInTheGeneralDialogLeavesTheFileAsItWas) {
  RunDir run("cancel");
  pid_t first = start(run, "click 5 740\n" + preferencesItem(1) + imperial() + generalOk(), "headless");
  ASSERT_EQ(finish(first), 0) << readFile(run.path("stderr.txt"));
  const std::string before = readFile(run.prefs());
  ASSERT_GT(before.size(), 10u);
  ASSERT_EQ(before[10], 2);
  pid_t second = start(run, "click 5 740\n" + preferencesItem(1) + metric() + generalCancel(), "headless");
  ASSERT_EQ(finish(second), 0) << readFile(run.path("stderr.txt"));
  EXPECT_EQ(readFile(run.prefs()), before);
}

/* Dialog 423 is 730 by 500; its device pop-up (item 86) has its box at (470, 12). The pop-up is
   opened and the pointer moved off it, so that no entry is highlighted; entry 1 is the default,
   the separator 9 pixels, then "New Device...". */
void expectDevicePopupShown(const Image &shot) {
  Place p = dialogPlace(shot.width, shot.height, 730, 500);
  const int left = p.left + 470, top = p.top + 12;
  auto dark = [&](int x0, int x1, int y0, int y1) {
    long n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        uint32_t c = shot.at(x, y);
        n += ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
      }
    return n;
  };
  EXPECT_GT(dark(left + 2, left + 15, top + 2, top + 16), 4) << "the check mark of the default";
  EXPECT_GT(dark(left + 16, left + 70, top + 2, top + 16), 20) << "the default's name";
  EXPECT_EQ(dark(left + 2, left + 15, top + 29, top + 43), 0) << "no mark on New Device";
  EXPECT_GT(dark(left + 16, left + 90, top + 29, top + 43), 20) << "the New Device entry";
}

std::string devicePopupScript(const RunDir &run, int frameWidth, int frameHeight) {
  Place p = dialogPlace(frameWidth, frameHeight, 730, 500);
  const std::string in = std::to_string(p.left + 555) + " " + std::to_string(p.top + 21);
  const std::string away = std::to_string(p.left + 150) + " " + std::to_string(p.top + 400);
  return "click 5 740\n" + preferencesItem(3) + "press " + in + "\nmove " + away + "\nshot " +
         run.path("popup.png") + "\nrelease " + away + "\nkey escape\n";
}

TEST(DesignPrefsDialogs, TheDevicePopUpShowsTheDefaultEntryChecked) {
  RunDir run("popup");
  pid_t pid = start(run, devicePopupScript(run, 1024, 768), "headless");
  ASSERT_EQ(finish(pid), 0) << readFile(run.path("stderr.txt"));
  Image shot;
  ASSERT_TRUE(readPng(run.path("popup.png"), shot));
  ASSERT_EQ(shot.width, 1024);
  expectDevicePopupShown(shot);
}

TEST(SdlProgram, ShowsTheOutputDialogsDevicePopUpWithTheDefaultChecked) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunDir run("sdlpopup");
  /* A first run learns the frame's size, which places the dialog; it leaves a preferences file,
     so that the second run meets no question about a missing one. */
  pid_t first = start(run, "click 5 740\n", "headless");
  ASSERT_EQ(finish(first), 0);
  pid_t probe = start(run, "click 5 740\nshot " + run.path("frame.png") + "\n" + kQuit, "sdl");
  Image frame;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!readPng(run.path("frame.png"), frame) && std::chrono::steady_clock::now() < deadline) sched_yield();
  ASSERT_EQ(finish(probe), 0) << readFile(run.path("stderr.txt"));
  ASSERT_GT(frame.width, 800);
  std::remove(run.path("frame.png").c_str());
  pid_t pid = start(run, devicePopupScript(run, frame.width, frame.height) + "shot " +
                             run.path("done.png") + "\n" + kQuit, "sdl");
  Image done, shot;
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!readPng(run.path("done.png"), done) && std::chrono::steady_clock::now() < deadline) sched_yield();
  ASSERT_EQ(finish(pid), 0) << readFile(run.path("stderr.txt"));
  ASSERT_TRUE(readPng(run.path("popup.png"), shot));
  expectDevicePopupShown(shot);
}

}  // namespace
