// The launcher: a program started from an argument vector in a working folder, every argument
// reaching it exactly as given (no shell between), and the refusals before anything starts.
#include "platform/winsvc/launcher.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string fileText(const std::string &path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TempFolder {
  std::string path;
  TempFolder() {
    char tmpl[256];
    snprintf(tmpl, sizeof tmpl, "%slauncher_%d_XXXXXX", ::testing::TempDir().c_str(), (int)getpid());
    path = mkdtemp(tmpl) ? tmpl : "";
  }
  ~TempFolder() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
};

TEST(Launcher, ArgumentsReachTheProgramAsTheyAreInItsFolder) {
  TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  // The program records its arguments, one a line, and its folder; the arguments would do
  // harm if anything between read them as shell text.
  const char *azArg[] = {"/bin/sh", "-c", "printf '%s\\n' \"$@\" > args.txt; pwd >> args.txt", "sh",
                         "two words", "$(touch pwned)", "; touch pwned2", "`touch pwned3`", nullptr};
  int err = -1;
  ASSERT_EQ(launchProgram(azArg, folder.path.c_str(), &err), kLaunchStarted);
  EXPECT_EQ(err, 0);
  launchWaitForChildren();
  EXPECT_EQ(fileText(folder.path + "/args.txt"),
            "two words\n$(touch pwned)\n; touch pwned2\n`touch pwned3`\n" + folder.path + "\n");
  for (const char *name : {"pwned", "pwned2", "pwned3"})
    EXPECT_NE(access((folder.path + "/" + name).c_str(), F_OK), 0) << name;
}

TEST(Launcher, RefusesWhatCannotBeStartedSafely) {
  TempFolder folder;
  const char *relative[] = {"sh", nullptr};
  const char *missing[] = {"/no/such/program", nullptr};
  const char *ok[] = {"/bin/true", nullptr};
  int err = 0;
  EXPECT_EQ(launchProgram(relative, folder.path.c_str(), &err), kLaunchBadProgram);
  EXPECT_EQ(launchProgram(nullptr, folder.path.c_str(), &err), kLaunchBadProgram);
  EXPECT_EQ(launchProgram(ok, (folder.path + "/none").c_str(), &err), kLaunchNoFolder);
  EXPECT_EQ(launchProgram(missing, folder.path.c_str(), &err), kLaunchFailed);
  EXPECT_EQ(err, ENOENT);
  launchWaitForChildren();
}

}  // namespace
