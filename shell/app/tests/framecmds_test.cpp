// The frame's help commands: which section of the manual each opens (the call recorded, not
// run), the commands that open nothing, the Help menu's items, a missing manual said, and a
// browser that cannot be found said at idle time.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/winsvc/opener.h"
#include "shell/app/startup.h"
#include "services/ui/alerts.h"

namespace {

std::string readFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FrameCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "framecmds_" + std::to_string(getpid());
    ASSERT_EQ(system(("mkdir -p '" + dir_ + "'").c_str()), 0);
    std::ofstream(dir_ + "/Manual.html") << "<html></html>";
    snprintf(gManualPath, sizeof gManualPath, "%s/Manual.html", dir_.c_str());
    log_ = dir_ + "/calls.txt";
    setenv("VESTAMO_OPENER_LOG", log_.c_str(), 1);
    alertLogClear();
  }
  void TearDown() override {
    unsetenv("VESTAMO_OPENER_LOG");
    gManualPath[0] = 0;
    ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  std::string dir_, log_;
};

TEST_F(FrameCommands, EachHelpCommandOpensItsSectionOfTheManual) {
  struct Case {
    int command;
    const char *zAnchor;  /* nil: nothing opens */
  } aCase[] = {{130, "command"}, {131, "glossary"}, {132, nullptr}, {133, "procedures"},
               {134, "windows"}, {135, nullptr},   {136, "usinghelp"}, {137, nullptr}};
  for (const Case &c : aCase) {
    std::remove(log_.c_str());
    doFrameCommand(c.command);
    const std::string want = c.zAnchor ? "xdg-open file://" + dir_ + "/Manual.html#" + c.zAnchor + "\n" : "";
    EXPECT_EQ(readFile(log_), want) << c.command;
  }
  EXPECT_EQ(alertLogCount(), 0);
  /* The Help menu's items, a separator between Windows and How to Use Help. */
  const int aMenu[] = {0, 130, 131, 133, 134, 0, 136, 0};
  for (short item = 0; item < 8; item++) EXPECT_EQ(frameHelpMenuCommand(item), aMenu[item]) << item;
}

TEST_F(FrameCommands, AMissingManualIsSaidAndNothingStarts) {
  std::remove((dir_ + "/Manual.html").c_str());
  doFrameCommand(130);
  EXPECT_EQ(readFile(log_), "");
  AlertLogRec rec;
  ASSERT_EQ(alertLogCount(), 1);
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(rec.text + 1), rec.text[0]),
            "The manual is missing beside the program.");
}

/* xdg-open (a stand-in on PATH) finds no browser: idle time says so, once. */
TEST_F(FrameCommands, NoBrowserIsSaidAtIdleTime) {
  unsetenv("VESTAMO_OPENER_LOG");
  ASSERT_EQ(system(("mkdir -p '" + dir_ + "/bin'").c_str()), 0);
  std::ofstream(dir_ + "/bin/xdg-open") << "#!/bin/sh\necho 'no method available' >&2\nexit 3\n";
  ASSERT_EQ(chmod((dir_ + "/bin/xdg-open").c_str(), 0755), 0);
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (dir_ + "/bin").c_str(), 1);
  takeOpenerFailure();
  doFrameCommand(130);
  awaitOpenerChildren();
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(alertLogCount(), 0);
  reportBrowserFailure();
  reportBrowserFailure();
  AlertLogRec rec;
  ASSERT_EQ(alertLogCount(), 1);
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(rec.text + 1), rec.text[0]),
            "No web browser was found to show the page.");
}

}  // namespace
