// The single instance: the socket's folder is the user's alone (and refused when it is not), a
// later start hands its files over as absolute paths and is told to end, and requests that
// cannot be trusted whole come out refused (empty) instead of cut.
#include "platform/winsvc/instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct RuntimeFolder {
  std::string root;
  std::string saved;
  bool bHadSaved = false;
  explicit RuntimeFolder(const char *zName) {
    root = ::testing::TempDir() + "instance_" + zName + "_" + std::to_string(getpid());
    std::system(("rm -rf '" + root + "'").c_str());
    mkdir(root.c_str(), 0700);
    if (const char *z = std::getenv("XDG_RUNTIME_DIR")) {
      saved = z;
      bHadSaved = true;
    }
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  }
  ~RuntimeFolder() {
    instanceStop();
    if (bHadSaved) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    std::system(("rm -rf '" + root + "'").c_str());
  }
};

/* The socket's path for the test program, as the instance names it. */
std::string testSocketPath() {
  char z[512];
  EXPECT_TRUE(instanceSocketPath("testprog", z, sizeof z));
  return z;
}

/* Takes the next request, waiting (bounded) for the listener to queue it. */
bool nextRequest(std::string &path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char z[256];
  while (std::chrono::steady_clock::now() < deadline) {
    if (instanceNextRequest(z, sizeof z)) {
      path = z;
      return true;
    }
    sched_yield();
  }
  return false;
}

/* In a child process (another start of the program): hand these files over and exit with
   the role a later start gets. */
int roleOfLaterStart(const std::vector<const char *> &aFile, const char *zCwd) {
  pid_t pid = fork();
  if (pid == 0) {
    if (zCwd && chdir(zCwd) != 0) _exit(99);
    bool bTaken = instanceHandOver("testprog", static_cast<int>(aFile.size()), aFile.data());
    _exit(bTaken ? kInstanceHandedOver : kInstanceAlone);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Instance, ALaterStartHandsItsFilesOverAndEnds) {
  RuntimeFolder folder("handover");
  ASSERT_EQ(instanceStart("testprog", 0, nullptr), kInstanceFirst);
  struct stat st;
  ASSERT_EQ(lstat((folder.root + "/vestamo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());

  EXPECT_EQ(roleOfLaterStart({"a.PAT", "/abs/b.GAR", "\"c d.MRK\"", "\"/abs/e f.MRK\""},
                             folder.root.c_str()), kInstanceHandedOver);
  std::string path;
  ASSERT_TRUE(nextRequest(path));
  EXPECT_EQ(path, folder.root + "/a.PAT") << "made absolute in the later start's folder";
  ASSERT_TRUE(nextRequest(path));
  EXPECT_EQ(path, "/abs/b.GAR");
  /* A quoted path keeps its quotes, made absolute inside them. */
  ASSERT_TRUE(nextRequest(path));
  EXPECT_EQ(path, "\"" + folder.root + "/c d.MRK\"");
  ASSERT_TRUE(nextRequest(path));
  EXPECT_EQ(path, "\"/abs/e f.MRK\"");
  EXPECT_EQ(instanceRequestCount(), 4);

  /* A path too long for the taker's buffer comes out refused rather than cut. */
  std::string longPath = "/" + std::string(300, 'p') + ".PAT";
  EXPECT_EQ(roleOfLaterStart({longPath.c_str()}, nullptr), kInstanceHandedOver);
  ASSERT_TRUE(nextRequest(path));
  EXPECT_EQ(path, "");
}

TEST(Instance, ADamagedRequestIsRefusedAndTheListenerGoesOn) {
  RuntimeFolder folder("damaged");
  ASSERT_EQ(instanceStart("testprog", 0, nullptr), kInstanceFirst);
  std::string socketPath = testSocketPath();
  struct Case {
    std::vector<uint8_t> aByte;
  } aCase[] = {
      {{0xFF, 0xFF, 0xFF, 0x7F}},   /* a length beyond any path */
      {{5, 0, 0, 0, '/', 'a'}},     /* fewer bytes than the length says */
      {{3, 0, 0, 0, '/', 0, 'b'}},  /* a zero byte inside */
      {{0, 0, 0, 0}},               /* an empty path */
  };
  for (const Case &c : aCase) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socketPath.c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(write(fd, c.aByte.data(), c.aByte.size()), static_cast<ssize_t>(c.aByte.size()));
    shutdown(fd, SHUT_WR);
    std::string path = "unset";
    EXPECT_TRUE(nextRequest(path));
    EXPECT_EQ(path, "");
    close(fd);
  }
  EXPECT_EQ(roleOfLaterStart({"/x/ok.PAT"}, nullptr), kInstanceHandedOver);
  std::string path;
  ASSERT_TRUE(nextRequest(path));
  EXPECT_EQ(path, "/x/ok.PAT");
}

TEST(Instance, AFolderOthersMayEnterIsRefusedAndTheProgramRunsAlone) {
  RuntimeFolder folder("open");
  mkdir((folder.root + "/vestamo").c_str(), 0700);
  chmod((folder.root + "/vestamo").c_str(), 0755);
  EXPECT_EQ(instanceStart("testprog", 0, nullptr), kInstanceAlone);
  char zFolder[512], zError[512];
  EXPECT_FALSE(instanceSocketFolder(zFolder, sizeof zFolder, zError, sizeof zError));
  EXPECT_NE(std::string(zError).find("open to other users"), std::string::npos) << zError;
  /* A link in its place is refused too, whatever it points at. */
  rmdir((folder.root + "/vestamo").c_str());
  mkdir((folder.root + "/elsewhere").c_str(), 0700);
  ASSERT_EQ(symlink((folder.root + "/elsewhere").c_str(), (folder.root + "/vestamo").c_str()), 0);
  EXPECT_EQ(instanceStart("testprog", 0, nullptr), kInstanceAlone);
}

TEST(Instance, ASocketLeftByAnEndedProgramIsTakenOver) {
  RuntimeFolder folder("stale");
  mkdir((folder.root + "/vestamo").c_str(), 0700);
  std::string socketPath = testSocketPath();
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  close(fd);  /* bound, never listening: what a crashed program leaves */
  EXPECT_EQ(instanceStart("testprog", 0, nullptr), kInstanceFirst);
  EXPECT_EQ(roleOfLaterStart({"/y.PAT"}, nullptr), kInstanceHandedOver);
  std::string path;
  EXPECT_TRUE(nextRequest(path));
}

// One running copy per display and configuration: a later start on another display (the
// headless one among them) or with another configuration folder is not taken in and runs on
// its own; its socket has a name of its own in the same private folder.
TEST(Instance, AStartOnAnotherDisplayOrConfigurationNeverHandsOver) {
  RuntimeFolder folder("displays");
  const char *zNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "VESTAMO_DISPLAY", "XDG_CONFIG_HOME"};
  std::vector<std::pair<std::string, bool>> saved;
  for (const char *z : zNames) {
    const char *v = std::getenv(z);
    saved.emplace_back(v ? v : "", v != nullptr);
  }
  setenv("DISPLAY", ":7", 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("VESTAMO_DISPLAY");
  setenv("XDG_CONFIG_HOME", (folder.root + "/config").c_str(), 1);
  ASSERT_EQ(instanceStart("testprog", 0, nullptr), kInstanceFirst);
  const std::string first = testSocketPath();
  EXPECT_EQ(first.rfind(folder.root + "/vestamo/testprog-", 0), 0u) << first;
  struct Case {
    const char *what, *name, *value;
  };
  const Case cases[] = {{"another X display", "DISPLAY", ":8"},
                        {"the headless display", "VESTAMO_DISPLAY", "headless"},
                        {"another configuration folder", "XDG_CONFIG_HOME", "/elsewhere/config"}};
  for (const Case &c : cases) {
    const char *v = std::getenv(c.name);
    const std::string before = v ? v : "";
    const bool had = v != nullptr;
    setenv(c.name, c.value, 1);
    EXPECT_NE(testSocketPath(), first) << c.what;
    EXPECT_EQ(roleOfLaterStart({"/x/a.PAT"}, nullptr), kInstanceAlone) << c.what;
    if (had) setenv(c.name, before.c_str(), 1);
    else unsetenv(c.name);
  }
  /* The same display and configuration: handed over. */
  EXPECT_EQ(testSocketPath(), first);
  EXPECT_EQ(roleOfLaterStart({"/x/b.PAT"}, nullptr), kInstanceHandedOver);
  std::string path;
  ASSERT_TRUE(nextRequest(path));
  EXPECT_EQ(path, "/x/b.PAT");
  for (size_t i = 0; i < saved.size(); i++) {
    if (saved[i].second) setenv(zNames[i], saved[i].first.c_str(), 1);
    else unsetenv(zNames[i]);
  }
}

} // namespace
