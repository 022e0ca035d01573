// The profile file: values read back as written, other lines kept, names without regard to
// case, defaults for what is missing or not a number, and a failed write that leaves the old
// file whole.
#include "platform/winsvc/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string tempFolder(const char *zName) {
  std::string folder = ::testing::TempDir() + "profile_" + zName + "_" + std::to_string(getpid());
  std::system(("rm -rf '" + folder + "'").c_str());
  return folder;
}

std::string readFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Profile, ReadsBackWhatWasWrittenAndKeepsEveryOtherLine) {
  std::string folder = tempFolder("roundtrip");
  std::string path = folder + "/sub/Program.INI";  /* both folders are made */
  std::ofstream();
  ASSERT_TRUE(writeProfileInt("FRAME", "left", -4, path.c_str()));
  struct stat st;
  ASSERT_EQ(stat((folder + "/sub").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  {
    std::ofstream out(path, std::ios::app);
    out << "; a comment\n[Other]\nkey=text value\n";
  }
  ASSERT_TRUE(writeProfileInt("FRAME", "top", 12, path.c_str()));
  ASSERT_TRUE(writeProfileInt("frame", "LEFT", 7, path.c_str()));  /* replaces left */
  ASSERT_TRUE(writeProfileInt("MDI", "3D", 0, path.c_str()));
  ASSERT_TRUE(writeProfileString("Other", "more", "x=y", path.c_str()));
  EXPECT_EQ(readFile(path), "[FRAME]\nleft=7\ntop=12\n; a comment\n[Other]\nkey=text value\nmore=x=y\n"
                            "\n[MDI]\n3D=0\n");
  struct Case {
    const char *zSection, *zKey;
    int nDefault, nWant;
  } aCase[] = {
      {"FRAME", "left", 99, 7}, {"Frame", "Top", 99, 12}, {"MDI", "3D", 1, 0},
      {"MDI", "ScrollBars", 1, 1},       /* missing key */
      {"NoSuch", "left", -1, -1},        /* missing section */
      {"Other", "key", 5, 5},            /* not a number */
      {"Other", "left", 3, 3},           /* a key of another section */
  };
  for (const Case &c : aCase)
    EXPECT_EQ(readProfileInt(c.zSection, c.zKey, c.nDefault, path.c_str()), c.nWant)
        << c.zSection << "." << c.zKey;
  EXPECT_EQ(readProfileInt("FRAME", "left", 42, (folder + "/none.INI").c_str()), 42);
  std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(Profile, AFailedWriteLeavesTheFileAsItWas) {
  std::string folder = tempFolder("failed");
  mkdir(folder.c_str(), 0700);
  std::string path = folder + "/Program.INI";
  ASSERT_TRUE(writeProfileInt("FRAME", "left", 1, path.c_str()));
  std::string before = readFile(path);
  /* Values and names that would break the file's lines are refused. */
  EXPECT_FALSE(writeProfileString("FRAME", "left", "1\n[Evil]", path.c_str()));
  EXPECT_FALSE(writeProfileString("FRAME", "a=b", "1", path.c_str()));
  EXPECT_FALSE(writeProfileString("FR]AME", "left", "1", path.c_str()));
  /* A folder where a file stands: nothing can be written. */
  std::string blocked = folder + "/file/Program.INI";
  std::ofstream(folder + "/file") << "x";
  EXPECT_FALSE(writeProfileInt("FRAME", "left", 2, blocked.c_str()));
  EXPECT_EQ(readFile(path), before);
  /* No temporary file is left behind. */
  std::string listing = folder + "/listing";
  std::system(("ls -A '" + folder + "' > '" + listing + "'").c_str());
  EXPECT_EQ(readFile(listing), "Program.INI\nfile\nlisting\n");
  std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace
