// Starting the marker program as a user does, for the whole-program tests: a run folder with
// its own configuration, data and runtime folders, the program started with an event script
// and that environment, a bounded wait for its end, and what it left behind (its standard
// error, screenshots, the profile).
#ifndef VESTAMO_MARKER_TESTS_MARKERRUN_H
#define VESTAMO_MARKER_TESTS_MARKERRUN_H

#include <dirent.h>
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
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace markerrun {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  /* 0xRRGGBB, top row first */
  uint32_t operator()(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

/* The PNG at path; false when it cannot be read (yet). */
inline bool loadPicture(const std::string &path, Picture &out) {
  png_image im{};
  im.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&im, path.c_str())) return false;
  im.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(im));
  bool ok = png_image_finish_read(&im, nullptr, bytes.data(), 0, nullptr) != 0;
  if (!ok) {
    png_image_free(&im);
    return false;
  }
  out.width = static_cast<int>(im.width);
  out.height = static_cast<int>(im.height);
  out.rgb.assign(bytes.size() / 3, 0);
  for (size_t i = 0; i < out.rgb.size(); i++)
    out.rgb[i] = (uint32_t(bytes[3 * i]) << 16) | (uint32_t(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
  return true;
}

/* Pixels of the rectangle where the two pictures differ. */
inline int countDiffering(const Picture &a, const Picture &b, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++)
      if (a(x, y) != b(x, y)) n++;
  return n;
}

/* Near-black pixels of a menu item's text row: an enabled item is drawn in black, a dimmed one
   in grey. The row is the item's baseline area, left x to right x. */
inline int menuInk(const Picture &p, int left, int right, int y) {
  int n = 0;
  for (int yy = y - 5; yy <= y + 5; yy++)
    for (int x = left; x < right; x++) {
      const uint32_t c = p(x, yy);
      if (((c >> 16) & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) < 0x40) n++;
    }
  return n;
}

inline std::string contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/* The source tree: two folders above the program's resource sources. */
inline std::string sourceRoot() {
  std::string source = VESTAMO_RESOURCE_SOURCES;
  return source.substr(0, source.rfind("/resources/"));
}

/* The length of a marker file's thumbnail (bytes 9-12) and where its section directory starts
   (right after the thumbnail): 0 and 13 for a file too short to tell. */
inline size_t thumbnailLength(const std::string &file) {
  if (file.size() < 13) return 0;
  return (uint32_t)(uint8_t)file[9] << 24 | (uint32_t)(uint8_t)file[10] << 16 |
         (uint32_t)(uint8_t)file[11] << 8 | (uint8_t)file[12];
}
inline size_t directoryAt(const std::string &file) { return 13 + thumbnailLength(file); }

/* The placed-piece section of a marker file: from its offset (the fifth entry of the section
   directory, which follows the thumbnail) to the parameter section's; empty when the header
   does not hold them. */
inline std::string fileSection(const std::string &file, int n);
inline std::string placedSection(const std::string &file) { return fileSection(file, 4); }

/* One placed piece of a marker file's placed section, in the file's order. */
struct PlacedRecord {
  uint8_t flags = 0;
  int32_t orientation = 0, id = 0, link = -1;
  double x = 0, y = 0;
  std::string bytes;  /* the whole record */
};

/* The records of the placed section (nothing when it is malformed): a next id and a count, the
   records of equal size, and the cut order's flag byte; the file's with a cut order is not read. */
inline std::string fileSection(const std::string &file, int n);
inline std::vector<PlacedRecord> placedRecords(const std::string &file) {
  const std::string s = fileSection(file, 4);
  auto be32 = [&](size_t at) {
    return (int32_t)((uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 |
                     (uint32_t)(uint8_t)s[at + 2] << 8 | (uint8_t)s[at + 3]);
  };
  auto beDouble = [&](size_t at) {
    uint64_t u = 0;
    for (int i = 0; i < 8; i++) u = u << 8 | (uint8_t)s[at + i];
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
  };
  std::vector<PlacedRecord> out;
  if (s.size() < 9 || s.back() != '\0') return out;
  const int32_t count = be32(4);
  if (count <= 0 || (s.size() - 9) % (size_t)count) return out;
  const size_t size = (s.size() - 9) / (size_t)count;
  for (int32_t k = 0; k < count; k++) {
    const size_t at = 8 + (size_t)k * size;
    PlacedRecord r;
    r.flags = (uint8_t)s[at];
    r.orientation = be32(at + 17);
    r.x = beDouble(at + 21);
    r.y = beDouble(at + 29);
    r.id = be32(at + 37);
    r.link = be32(at + size - 4);
    r.bytes = s.substr(at, size);
    out.push_back(r);
  }
  return out;
}

/* A section of the file by its place in the header's directory (0 settings, 1 garments, 2
   outlines, 3 piece entries, 4 placed pieces, 5 parameters, 6 guide lines), from its offset to
   the next one's; empty when the header does not hold them. */
inline std::string fileSection(const std::string &file, int n) {
  auto be32 = [&](size_t at) {
    return (uint32_t)(uint8_t)file[at] << 24 | (uint32_t)(uint8_t)file[at + 1] << 16 |
           (uint32_t)(uint8_t)file[at + 2] << 8 | (uint8_t)file[at + 3];
  };
  if (file.size() < 45 || n < 0 || n > 6) return "";
  const uint32_t thumb = be32(9);
  const size_t dir = 13 + thumb;
  if (file.size() < dir + 32) return "";
  const size_t from = be32(dir + 4 * n), to = be32(dir + 4 * (n + 1));
  if (from > to || to > file.size()) return "";
  return file.substr(from, to - from);
}

/* The command names of a command trace, in order, without the redraw requests and the records
   of hook defaults (the shared layers' hooks this program leaves to their defaults). */
inline std::vector<std::string> traceNames(const std::string &path) {
  std::vector<std::string> out;
  std::istringstream in(contents(path));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("inval", 0) != 0 && line.rfind("hookDefault ", 0) != 0)
      out.push_back(line.substr(0, line.find(' ')));
  return out;
}

/* "SECTION.key" to value, for every key of the profile. */
inline std::map<std::string, std::string> profileKeys(const std::string &path) {
  std::map<std::string, std::string> out;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (!line.empty() && line[0] == '[' && line.back() == ']') section = line.substr(1, line.size() - 2);
    else if (eq != std::string::npos) out[section + "." + line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

/* The run's folders, removed again at the end. */
/* Global points of dialog items: the templates are centred across the 1024-pixel screen, a
   fifth of the free height below the menu band. */
struct Spot {
  int h, v;
};
inline Spot inDialog(int width, int height, int h, int v, int screenWidth = 1024, int screenHeight = 768) {
  const int left = (screenWidth - width) / 2, top = 30 + (screenHeight - 30 - height) / 5;
  return Spot{left + h, top + v};
}
inline std::string clickAt(Spot s) { return "click " + std::to_string(s.h) + " " + std::to_string(s.v) + "\n"; }

/* The cost report's dialog (Marker > Information) and the piece lists' dialog (File > Marker
   Report), as the program places their templates. */
constexpr int kCostW = 644, kCostH = 460, kListsW = 360, kListsH = 200;
/* The printing manager shows its page set-up and job dialogs where their templates say. */
inline Spot inPrintDialog(int h, int v) { return Spot{80 + h, 80 + v}; }
/* The job dialog: the PDF's path typed into its file field (a click past the end of its text
   puts the caret at its end), then Print. */
inline std::string printTo(const std::string &pdf) {
  std::string out = clickAt(inPrintDialog(415, 119));
  for (int i = 0; i < 120; i++) out += "key delete\n";
  return out + "text \"" + pdf + "\"\n" + clickAt(inPrintDialog(385, 190)) + "wait asleep\n";
}

class RunFolder {
 public:
  explicit RunFolder(const std::string &name)
      : root_(::testing::TempDir() + "marker_" + name + "_" + std::to_string(getpid())) {
    std::system(("rm -rf '" + root_ + "'").c_str());
    for (const char *sub : {"", "/config", "/data"}) mkdir((root_ + sub).c_str(), 0755);
    mkdir((root_ + "/runtime").c_str(), 0700);
    putShirtSources();
  }
  ~RunFolder() { std::system(("rm -rf '" + root_ + "'").c_str()); }
  const std::string &root() const { return root_; }
  std::string at(const std::string &name) const { return root_ + "/" + name; }
  std::string profile() const { return at("config/Vestamo/Vestamo-Marker.INI"); }
  /* The program's socket in the run's private folder ("marker-" and a digest of the display
     and configuration, then ".sock"); a name that is not there while there is none. */
  std::string socket() const {
    if (DIR *d = opendir(at("runtime/vestamo").c_str())) {
      std::string found;
      while (struct dirent *e = readdir(d)) {
        const std::string n = e->d_name;
        if (n.rfind("marker-", 0) == 0 && n.size() > 5 && n.compare(n.size() - 5, 5, ".sock") == 0)
          found = n;
      }
      closedir(d);
      if (!found.empty()) return at("runtime/vestamo/" + found);
    }
    return at("runtime/vestamo/marker-none.sock");
  }
  void put(const std::string &name, const std::string &text) const { std::ofstream(at(name)) << text; }
  /* A copy of the placed fixture in the run's folder; its path. */
  std::string placedCopy(const std::string &name = "placed.MRK") const {
    put(name, contents(sourceRoot() + "/marker/files/tests/fixtures/placed.MRK"));
    return at(name);
  }

  /* Starts the program with the script (none when empty) and the arguments; its standard
     error goes to a file of the run, its output to outPath (nowhere when empty); extraEnv adds
     settings (such as VESTAMO_COMMAND_TRACE) to the cleaned environment. */
  pid_t start(const std::string &script, const std::vector<std::string> &args,
              const std::string &display = "headless", const std::vector<std::string> &extraEnv = {},
              const std::string &outPath = "") {
    std::string errPath = at("stderr" + std::to_string(errPaths_.size() + 1) + ".txt");
    std::vector<std::string> env;
    for (char **p = environ; *p; p++) {
      std::string e = *p;
      if (e.rfind("XDG_", 0) != 0 && e.rfind("VESTAMO_", 0) != 0) env.push_back(e);
    }
    env.push_back("VESTAMO_DISPLAY=" + display);
    env.push_back("VESTAMO_RESOURCE_FILE=" + resourceFile);
    env.push_back("XDG_CONFIG_HOME=" + at("config"));
    env.push_back("XDG_DATA_HOME=" + at("data"));
    env.push_back("XDG_RUNTIME_DIR=" + at("runtime"));
    if (!script.empty()) env.push_back("VESTAMO_EVENT_SCRIPT=" + script);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char *> cEnv, cArgv;
    for (std::string &e : env) cEnv.push_back(e.data());
    for (std::string &a : argv) cArgv.push_back(a.data());
    cEnv.push_back(nullptr);
    cArgv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (outPath.empty()) posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    else posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, cArgv[0], &fa, nullptr, cArgv.data(), cEnv.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    errPaths_[pid] = errPath;
    return pid;
  }
  /* What the started process wrote to its standard error. */
  std::string errors(pid_t pid) const {
    auto it = errPaths_.find(pid);
    return it == errPaths_.end() ? "" : contents(it->second);
  }

  /* The program start() runs and its resource file: marker's, or design's after useDesign()
     for a run that opens what marker wrote. */
  std::string program = VESTAMO_PROGRAM, resourceFile = VESTAMO_RESOURCE_FILE;
  void useDesign() {
    const std::string built = VESTAMO_PROGRAM, folder = built.substr(0, built.rfind("/marker/"));
    program = folder + "/design/design";
    resourceFile = folder + "/design/design.rsrc";
  }

 private:
  /* The placed fixture was made from the shirt's garment and pattern files in a folder that is
     gone; a marker opened from the run's folder finds them beside itself. They are dated long
     before the marker was made, so that showing it warns of no changed source file. */
  void putShirtSources() const {
    namespace fs = std::filesystem;
    const std::string shirt = sourceRoot() + "/marker/files/tests/fixtures/shirt/";
    for (const char *name : {"SHIRT.GAR", "SHIRT.PAT"}) {
      put(name, contents(shirt + name));
      std::error_code ec;
      fs::last_write_time(at(name), fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20), ec);
    }
  }
  std::string root_;
  std::map<pid_t, std::string> errPaths_;
};

/* The exit code once the process has ended (bounded); -1 when it was killed or ran too long.
   The wait blocks on the process's descriptor, so a long run leaves the processor to it. */
inline int exitCode(pid_t pid, int nSeconds = 60) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
  const int pidFd = (int)syscall(SYS_pidfd_open, pid, 0);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      if (pidFd >= 0) close(pidFd);
      return -1;
    }
    if (pidFd >= 0) {
      struct pollfd ended = {pidFd, POLLIN, 0};
      poll(&ended, 1, (int)left.count());
    } else {
      sched_yield();
    }
  }
  if (pidFd >= 0) close(pidFd);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/* Polls (bounded, generously for a sanitizer build on a loaded machine) until test() holds.
   Between looks the poller gives up the processor for a millisecond, so on a small machine the
   program under test is not starved by the test waiting for it. */
template <typename Test>
inline bool within(Test test, int nSeconds = 120) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
  while (!test()) {
    if (std::chrono::steady_clock::now() > end) return false;
    poll(nullptr, 0, 1);
  }
  return true;
}

/* The script line that ends a run as its user does: the File menu's Exit, by its key. A
   headless run also quits when its input runs out; a program on a real display runs on after
   its script, so the script of an SDL run ends with this line. A changed marker would ask
   whether to save it first and wait for the answer for ever: such a script saves before. */
inline const std::string kQuit = "key q cmd\n";

/* An SDL run whose script ends with kQuit: waits (bounded) for the program to end, then reads
   the shot at path into out; true when the program ended with 0 and the shot is there. */
inline bool finishSdlRun(const RunFolder &run, pid_t pid, const std::string &path, Picture &out) {
  const int code = exitCode(pid, 180);
  const bool shot = loadPicture(path, out);
  EXPECT_TRUE(shot) << path;
  EXPECT_EQ(code, 0) << run.errors(pid);
  return shot && code == 0;
}

} // namespace markerrun

#endif
