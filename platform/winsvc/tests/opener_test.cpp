// The manual opener: the URL handed to xdg-open (percent-encoded path, the anchor behind "#"),
// refusals before anything starts, the call recorded instead of run when tests ask, and the
// failure of an xdg-open that ran (a stand-in on PATH) kept for the program to take.
#include "platform/winsvc/opener.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Tests the opener at three depths: the URL as a plain string, the call written to a log instead
// of being run, and a real launch of a small shell script. The last two tests each work in a
// folder named with the process id and remove it at the end. They steer the opener through
// VESTAMO_OPENER_LOG and PATH, which belong to the whole process, so each sets what it depends on
// before it opens anything. A log that cannot be opened reads as an empty string.
std::string readFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Opener, TheUrlEncodesThePathAndKeepsThePlainAnchor) {
  struct Case {
    const char *zPath, *zAnchor, *zUrl;
  } aCase[] = {
      {"/opt/vestamo/Vestamo-Design.html", "command", "file:///opt/vestamo/Vestamo-Design.html#command"},
      {"/a b/x.html", nullptr, "file:///a%20b/x.html"},
      {"/a#b?c/%.html", "", "file:///a%23b%3Fc/%25.html"},
      {"/d\xC3\xA9j\xC3\xA0/m.html", "usinghelp", "file:///d%C3%A9j%C3%A0/m.html#usinghelp"},
      {"/x;rm -rf $HOME/m.html", "windows", "file:///x%3Brm%20-rf%20%24HOME/m.html#windows"},
  };
  for (const Case &c : aCase) {
    char zUrl[256];
    ASSERT_TRUE(fileUrlWithAnchor(zUrl, sizeof zUrl, c.zPath, c.zAnchor)) << c.zPath;
    EXPECT_STREQ(zUrl, c.zUrl);
  }
  char zUrl[16];
  // The whole URL would be 29 characters and a terminator, so 16 bytes cannot hold it and the
  // answer must be false.
  EXPECT_FALSE(fileUrlWithAnchor(zUrl, sizeof zUrl, "/a/very/long/path.html", nullptr));
  EXPECT_FALSE(fileUrlWithAnchor(zUrl, sizeof zUrl, "relative.html", nullptr));
  char zBig[256];
  // The buffer has room to spare, so it is the anchor's characters that must cause the refusal: a
  // space is encoded in a path but refused in an anchor.
  for (const char *zAnchor : {"a b", "x\"y", "sec#2", "a/b"})
    EXPECT_FALSE(fileUrlWithAnchor(zBig, sizeof zBig, "/m.html", zAnchor)) << zAnchor;
}

TEST(Opener, TestsSeeTheCallAndMissingFilesStartNothing) {
  const std::string dir = ::testing::TempDir() + "opener_" + std::to_string(getpid());
  const std::string manual = dir + "/My Manual.html", log = dir + "/calls.txt";
  ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
  std::ofstream(manual) << "<html></html>";
  setenv("VESTAMO_OPENER_LOG", log.c_str(), 1);
  EXPECT_EQ(openFileAtAnchor(manual.c_str(), "glossary"), kOpenerStarted);
  EXPECT_EQ(openFileAtAnchor(manual.c_str(), "procedures"), kOpenerStarted);
  EXPECT_EQ(openFileAtAnchor((dir + "/missing.html").c_str(), "command"), kOpenerNoFile);
  EXPECT_EQ(openFileAtAnchor(dir.c_str(), "command"), kOpenerNoFile);  /* a folder */
  EXPECT_EQ(openFileAtAnchor(manual.c_str(), "a b"), kOpenerRefused);
  const std::string url = "file://" + dir + "/My%20Manual.html";
  // Exactly two lines: the missing file, the folder and the bad anchor must add none.
  EXPECT_EQ(readFile(log), "xdg-open " + url + "#glossary\nxdg-open " + url + "#procedures\n");
  unsetenv("VESTAMO_OPENER_LOG");
  ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

/* An xdg-open on PATH that ends with each status: a failure is kept until taken, once; one
   that is missing from PATH cannot start. */
TEST(Opener, TheFailureOfXdgOpenIsKeptUntilTaken) {
  const std::string dir = ::testing::TempDir() + "openerrun_" + std::to_string(getpid());
  const std::string manual = dir + "/m.html";
  ASSERT_EQ(system(("mkdir -p '" + dir + "/bin'").c_str()), 0);
  std::ofstream(manual) << "<html></html>";
  // Copied into a string because the pointer from getenv may not survive the setenv below.
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  unsetenv("VESTAMO_OPENER_LOG");
  // With this folder alone on PATH, an xdg-open installed on the host cannot be picked up.
  setenv("PATH", (dir + "/bin").c_str(), 1);
  // Drops a failure an earlier test may have left, which would spoil the first case.
  takeOpenerFailure();
  struct Case {
    int status, kept;
  } aCase[] = {{0, 0}, {3, 3}, {4, 4}};
  for (const Case &c : aCase) {
    std::ofstream(dir + "/bin/xdg-open") << "#!/bin/sh\nexit " << c.status << "\n";
    ASSERT_EQ(chmod((dir + "/bin/xdg-open").c_str(), 0755), 0);
    EXPECT_EQ(openFileAtAnchor(manual.c_str(), "command"), kOpenerStarted) << c.status;
    // The exit status exists only once the child has ended, so the wait must come before the take.
    awaitOpenerChildren();
    EXPECT_EQ(takeOpenerFailure(), c.kept) << c.status;
    EXPECT_EQ(takeOpenerFailure(), 0) << c.status;
  }
  std::remove((dir + "/bin/xdg-open").c_str());
  EXPECT_EQ(openFileAtAnchor(manual.c_str(), "command"), kOpenerFailed);
  // PATH must be back before the next line, whose shell looks up rm there.
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
