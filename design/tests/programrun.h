// What the whole-program tests share: a run's own folders, starting the program with an event
// script and its environment, waiting for it (bounded), and reading the screenshots and files
// it wrote.
#ifndef VESTAMO_DESIGN_TESTS_PROGRAMRUN_H
#define VESTAMO_DESIGN_TESTS_PROGRAMRUN_H

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> aPixel;  /* 0xRRGGBB, rows top down */
  uint32_t at(int x, int y) const { return aPixel[static_cast<size_t>(y) * width + x]; }
};

inline bool readPng(const std::string &path, Image &out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> a(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, a.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.aPixel.resize(static_cast<size_t>(out.width) * out.height);
  for (size_t i = 0; i < out.aPixel.size(); i++)
    out.aPixel[i] = (uint32_t(a[3 * i]) << 16) | (uint32_t(a[3 * i + 1]) << 8) | a[3 * i + 2];
  return true;
}

inline std::string readFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/* Every "key=value" of every section, as "SECTION.key". */
inline std::map<std::string, std::string> readProfile(const std::string &path) {
  std::map<std::string, std::string> keys;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.size() > 2 && line.front() == '[') section = line.substr(1, line.size() - 2);
    else if (line.find('=') != std::string::npos)
      keys[section + "." + line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
  }
  return keys;
}

/* A folder of the run's own: configuration, runtime (0700) and the files it reads and writes. */
struct RunFolder {
  std::string root;
  explicit RunFolder(const std::string &name) {
    root = ::testing::TempDir() + "design_" + name + "_" + std::to_string(getpid());
    std::system(("rm -rf '" + root + "'").c_str());
    mkdir(root.c_str(), 0755);
    mkdir((root + "/config").c_str(), 0755);
    mkdir((root + "/data").c_str(), 0755);
    mkdir((root + "/runtime").c_str(), 0700);
  }
  ~RunFolder() { std::system(("rm -rf '" + root + "'").c_str()); }
  std::string path(const std::string &name) const { return root + "/" + name; }
  std::string profile() const { return root + "/config/Vestamo/Vestamo-Design.INI"; }
  void write(const std::string &name, const std::string &text) const {
    std::ofstream(path(name)) << text;
  }
};

/* A started program: its pid, and its standard error in a file. */
struct Started {
  pid_t pid = -1;
  std::string errPath;
};

/* Standard output goes to outPath when one is given, else nowhere. */
inline Started start(const RunFolder &folder, const std::string &script, const std::vector<std::string> &aArg,
          const char *zDisplay = "headless", const std::string &cwd = "",
          const std::vector<std::string> &aExtraEnv = {}, const std::string &outPath = "",
          const std::vector<std::string> &aPrefix = {}) {
  static int nRun = 0;
  Started run;
  run.errPath = folder.path("stderr" + std::to_string(++nRun) + ".txt");
  std::vector<std::string> aEnv;
  for (char **p = environ; *p; p++) {
    std::string e = *p;
    if (e.rfind("XDG_", 0) == 0 || e.rfind("VESTAMO_", 0) == 0) continue;
    aEnv.push_back(e);
  }
  aEnv.push_back(std::string("VESTAMO_DISPLAY=") + zDisplay);
  aEnv.push_back(std::string("VESTAMO_RESOURCE_FILE=") + VESTAMO_RESOURCE_FILE);
  aEnv.push_back("XDG_CONFIG_HOME=" + folder.path("config"));
  aEnv.push_back("XDG_DATA_HOME=" + folder.path("data"));
  aEnv.push_back("XDG_RUNTIME_DIR=" + folder.path("runtime"));
  if (!script.empty()) aEnv.push_back("VESTAMO_EVENT_SCRIPT=" + script);
  aEnv.insert(aEnv.end(), aExtraEnv.begin(), aExtraEnv.end());
  std::vector<char *> env, argv;
  for (std::string &e : aEnv) env.push_back(e.data());
  env.push_back(nullptr);
  /* A prefix runs the program through another command (setpriv, to run it as another user). */
  std::vector<std::string> prefix = aPrefix;
  for (std::string &a : prefix) argv.push_back(a.data());
  std::string program = VESTAMO_PROGRAM;
  argv.push_back(program.data());
  std::vector<std::string> args = aArg;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, run.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (outPath.empty()) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  else posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  EXPECT_EQ(posix_spawn(&run.pid, prefix.empty() ? program.c_str() : prefix[0].c_str(), &actions,
                        nullptr, argv.data(), env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

/* Waits (bounded) for the program to end; its exit code, or -1 when it did not end in time or
   ended by a signal. The wait blocks on the process's descriptor, so on a small machine the
   program is not starved by its test. */
inline int finish(const Started &run, int nSeconds = 60) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, run.pid, 0));
  int status = 0;
  int code = -1;
  for (;;) {
    pid_t r = waitpid(run.pid, &status, WNOHANG);
    if (r == run.pid) {
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(run.pid, SIGKILL);
      waitpid(run.pid, &status, 0);
      break;
    }
    if (pidFd >= 0) {
      struct pollfd ended = {pidFd, POLLIN, 0};
      poll(&ended, 1, static_cast<int>(left.count()));
    } else {
      sched_yield();
    }
  }
  if (pidFd >= 0) close(pidFd);
  return code;
}

/* A headless run of the script in the folder with the command trace on: its exit code (-1
   when it had to be stopped), its error output and its trace. */
struct TracedRun {
  int code = -1;
  std::string err, trace;
};
inline TracedRun runTraced(const RunFolder &folder, const std::string &script, int nSeconds = 60) {
  folder.write("script.txt", script);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  TracedRun r;
  r.code = finish(run, nSeconds);
  r.err = readFile(run.errPath);
  r.trace = readFile(folder.path("trace.txt"));
  return r;
}

/* The script line that ends a run as its user does: the File menu's Exit, by its key. A
   headless run also quits when its input runs out; a program on a real display runs on after
   its script, so the script of an SDL run ends with this line. */
inline const std::string kQuit = "key q cmd\n";
inline std::string quitAtEnd(const char *zDisplay) { return std::string(zDisplay) == "headless" ? "" : kQuit; }

/* How often what occurs in text (a command trace, say). */
inline long countOf(const std::string &text, const std::string &what) {
  long n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

/* Whether the garment file's bytes hold an article of the name: the length-prefixed,
   zero-ended name as the garment file stores it. */
inline bool hasArticle(const std::string &garment, const std::string &name) {
  return garment.find(std::string(1, (char)name.size()) + name + std::string(1, '\0')) !=
         std::string::npos;
}

/* Polls (bounded) until check() holds; false when it never did. The bound is generous: a
   sanitizer build of the program under a virtual X server on a loaded machine can take half a
   minute to reach its last screenshot, and the bound only matters when something hangs. */
template <typename F>
inline bool eventually(F check, int nSeconds = 120) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (check()) return true;
    poll(nullptr, 0, 1);  /* the processor to the program between looks */
  }
  return check();
}


/* The menu bar as start-up lays it out: titles from 10 pixels in, 7 pixels a character plus
   16; a menu drops below the 20-pixel bar from its title's left edge, 18 pixels an item and 9
   a separator line (File items 3, 10, 16 and 19; the Garment menu's first is item 5). */
constexpr int kFileLeft = 75, kGarmentLeft = 569, kBarHeight = 20, kItemHeight = 18;
inline int fileItemTop(int item) {
  int y = kBarHeight;
  for (int i = 1; i < item; i++) y += (i == 3 || i == 10 || i == 16 || i == 19) ? 9 : kItemHeight;
  return y;
}
inline int itemMiddle(int item) { return fileItemTop(item) + kItemHeight / 2; }

/* The middle of item n of a menu whose separator lines (9 pixels) are the items listed. */
inline int menuItemMiddle(int item, std::initializer_list<int> aSeparator) {
  int y = kBarHeight;
  for (int i = 1; i < item; i++) {
    bool bSep = false;
    for (int s : aSeparator) bSep = bSep || s == i;
    y += bSep ? 9 : kItemHeight;
  }
  return y + kItemHeight / 2;
}

/* The script line that saves a screenshot named name in the folder, and that screenshot read
   back (a 1 x 1 black image when it is missing, after a failed expectation). */
inline std::string shot(const RunFolder &folder, const std::string &name) {
  return "shot " + folder.path(name + ".png") + "\n";
}
inline Image shotOf(const RunFolder &folder, const std::string &name) {
  Image im;
  EXPECT_TRUE(readPng(folder.path(name + ".png"), im)) << name;
  if (im.width == 0) {
    im.width = im.height = 1;
    im.aPixel.assign(1, 0);
  }
  return im;
}

/* A click at a dialog item's middle: the dialog placed by the rule (centred across the 1024 x
   768 screen, a fifth of the free height below the menu band) or at its template's place. */
struct DialogAt {
  int left, top;
};
inline DialogAt ruled(int width, int height) { return DialogAt{(1024 - width) / 2, 30 + (768 - 30 - height) / 5}; }
inline std::string clickAt(DialogAt d, int top, int left, int bottom, int right) {
  return "click " + std::to_string(d.left + (left + right) / 2) + " " +
         std::to_string(d.top + (top + bottom) / 2) + "\n";
}

/* A press on a menu title, a move to the item's middle and the release there. */
inline std::string menuChoice(int titleLeft, int itemMiddleV) {
  std::string v = std::to_string(itemMiddleV);
  return "press " + std::to_string(titleLeft + 10) + " 10\nmove " + std::to_string(titleLeft + 30) +
         " " + v + "\nrelease " + std::to_string(titleLeft + 30) + " " + v + "\n";
}

/* A preferences file in the folder's data home, so that a backend that waits for real input
   never meets the question asked when there is none: a headless run without input writes a
   fresh one, which is copied in. */
inline void seedPrefs(const RunFolder &folder) {
  RunFolder seed(folder.root.substr(folder.root.rfind('/') + 1) + "_seed");
  Started run = start(seed, "", {});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string kName = "/vestamo/Vestamo Design Preferences";
  std::ifstream in(seed.path("data") + kName, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no preferences file written by the headless run";
  mkdir((folder.path("data") + "/vestamo").c_str(), 0700);
  std::ofstream(folder.path("data") + kName, std::ios::binary) << in.rdbuf();
}

/* Edit > Preferences > item n: the Edit menu drops from its title at 119, Preferences is its
   item 19 (thirteen items of 18 pixels and five separators of 9 below the 20-pixel bar), and
   the submenu opens at that item's top, right of the Edit menu's 258 pixels. */
inline std::string preferencesItem(int n) {
  const int top = 20 + 13 * 18 + 5 * 9, v = top + 18 * (n - 1) + 9;
  return "press 129 10\nmove 149 " + std::to_string(top + 9) + "\nmove 400 " + std::to_string(v) +
         "\nrelease 400 " + std::to_string(v) + "\n";
}

#endif
