// Every beep the program's code can give has its explanation in the resource sources: the
// numbers of the beep names (kBeep..., and any name or number handed to beepWithMessage) against
// the entries of the beep explanation list, so that "Why Did It Beep?" never comes up empty.
#include <gtest/gtest.h>

#include <ctype.h>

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

bool isWordChar(char c) { return isalnum((unsigned char)c) || c == '_'; }
bool isSpaceChar(char c) { return isspace((unsigned char)c) != 0; }

/* Calls found(name, number) for every definition "kName = 123" of the text: the matches of
   \b(k\w+)\s*=\s*(\d+), found from each '=' outward. The word before an '=' is taken whole, so
   that a name is only found where the pattern's word boundary would start it. Matching the
   pattern itself over the whole text is a matter of minutes under the sanitizers. */
template <class Found>
void forEachDefinition(const std::string &text, Found found) {
  for (size_t eq = text.find('='); eq != std::string::npos; eq = text.find('=', eq + 1)) {
    size_t end = eq;
    while (end > 0 && isSpaceChar(text[end - 1])) end--;
    size_t start = end;
    while (start > 0 && isWordChar(text[start - 1])) start--;
    if (end - start < 2 || text[start] != 'k') continue;
    size_t digits = eq + 1;
    while (digits < text.size() && isSpaceChar(text[digits])) digits++;
    size_t stop = digits;
    while (stop < text.size() && isdigit((unsigned char)text[stop])) stop++;
    if (stop == digits) continue;
    found(text.substr(start, end - start), text.substr(digits, stop - digits));
  }
}

TEST(BeepMessages, EveryBeepTheCodeGivesHasItsExplanation) {
  const fs::path root = fs::path(VESTAMO_RESOURCE_SOURCES) / ".." / "..";
  std::map<std::string, std::set<long>> aValue;  /* name: the numbers it is given */
  std::set<std::string> aName;                   /* names that are beep explanations */
  std::map<long, std::string> aLiteral;          /* numbers handed over as they stand: a file */
  const std::string kBeepCallName = "beepWithMessage(";
  const std::regex kBeepCall(R"(beepWithMessage\(\s*(k\w+|\d+)\s*\))");
  for (const char *zFolder : {"design", "services", "shell", "storage", "output", "patmodel", "platform"}) {
    for (const auto &entry : fs::recursive_directory_iterator(root / zFolder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      if (entry.path().string().find("/tests/") != std::string::npos) continue;
      const std::string text = readFile(entry.path().string());
      forEachDefinition(text, [&](const std::string &name, const std::string &number) {
        aValue[name].insert(std::stol(number));
        if (name.rfind("kBeep", 0) == 0 && name != "kBeepStrList" && name != "kBeepTicks")
          aName.insert(name);
      });
      /* The call pattern is tried only where a call's name stands. */
      std::smatch m;
      for (size_t at = text.find(kBeepCallName); at != std::string::npos;
           at = text.find(kBeepCallName, at + 1)) {
        if (!std::regex_search(text.cbegin() + (long)at, text.cend(), m, kBeepCall,
                               std::regex_constants::match_continuous))
          continue;
        const std::string arg = m[1];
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
