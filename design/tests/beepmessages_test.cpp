// Every beep the program's code can give has its explanation in the resource sources: the
// numbers of the beep names (kBeep..., and any name or number handed to beepWithMessage) against
// the entries of the beep explanation list, so that "Why Did It Beep?" never comes up empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "design/tests/programrun.h"

namespace {

namespace fs = std::filesystem;

TEST(BeepMessages, EveryBeepTheCodeGivesHasItsExplanation) {
  const fs::path root = fs::path(VESTAMO_RESOURCE_SOURCES) / ".." / "..";
  std::map<std::string, std::set<long>> aValue;  /* name: the numbers it is given */
  std::set<std::string> aName;                   /* names that are beep explanations */
  std::map<long, std::string> aLiteral;          /* numbers handed over as they stand: a file */
  const std::regex kDefinition(R"(\b(k\w+)\s*=\s*(\d+))");
  const std::regex kBeepCall(R"(beepWithMessage\(\s*(k\w+|\d+)\s*\))");
  for (const char *zFolder : {"design", "services", "shell", "storage", "output", "patmodel", "platform"}) {
    for (const auto &entry : fs::recursive_directory_iterator(root / zFolder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      if (entry.path().string().find("/tests/") != std::string::npos) continue;
      const std::string text = readFile(entry.path().string());
      for (std::sregex_iterator it(text.begin(), text.end(), kDefinition), end; it != end; ++it) {
        const std::string name = (*it)[1];
        aValue[name].insert(std::stol((*it)[2]));
        if (name.rfind("kBeep", 0) == 0 && name != "kBeepStrList" && name != "kBeepTicks")
          aName.insert(name);
      }
      for (std::sregex_iterator it(text.begin(), text.end(), kBeepCall), end; it != end; ++it) {
        const std::string arg = (*it)[1];
        if (arg[0] == 'k') aName.insert(arg);
        else aLiteral[std::stol(arg)] = entry.path().filename().string();
      }
    }
  }
  /* The explanation list's entries in the resource sources. */
  const std::string strings = readFile((fs::path(VESTAMO_RESOURCE_SOURCES) / "strings.txt").string());
  const size_t at = strings.find("'STR#' 1006");
  ASSERT_NE(at, std::string::npos);
  const std::string list = strings.substr(at, strings.find("\n}", at) - at);
  std::set<long> aEntry;
  const std::regex kEntry(R"(\n\s+(\d+)\s+")");
  for (std::sregex_iterator it(list.begin(), list.end(), kEntry), end; it != end; ++it)
    aEntry.insert(std::stol((*it)[1]));
  ASSERT_GT(aEntry.size(), 20u);
  EXPECT_GT(aName.size(), 40u) << "the beep names were found";
  for (const std::string &name : aName) {
    ASSERT_TRUE(aValue.count(name)) << name << " has no number";
    for (long n : aValue[name]) EXPECT_TRUE(aEntry.count(n)) << name << " = " << n << " has no explanation";
  }
  for (const auto &[n, file] : aLiteral)
    EXPECT_TRUE(aEntry.count(n)) << "beep " << n << " in " << file << " has no explanation";
}

}  // namespace
