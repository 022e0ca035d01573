// Name lists of the import warnings: separators, duplicates and the "..." once at the limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/util/namelist.h"

namespace {

TEST(NameList, JoinsWithCommaAndSkipsEmptyAndRepeatedNames) {
  char list[kNameListBytes] = "";
  for (const char *name : {"A", "", "B", "A", (const char *)nullptr, "B"}) appendNameToList(list, name);
  EXPECT_STREQ(list, "A, B");
  // A name contained in another one already listed counts as present.
  appendNameToList(list, "FRONT");
  appendNameToList(list, "RON");
  EXPECT_STREQ(list, "A, B, FRONT");
}

TEST(NameList, FullListGetsEllipsisOnceAndNeverOverruns) {
  struct {
    size_t nBefore, nName;
    std::string wantTail;  // what the list ends with afterwards
    size_t nAfter;
  } cases[] = {
      {249, 2, "xx", 253},    // 251 exactly still fits, with its separator
      {249, 3, "...", 252},   // one more does not: "..." instead
      {251, 1, "...", 254},   // at 251 characters
      {252, 1, "a", 252},     // 252 and more: nothing at all
      {254, 1, "a", 254},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.nBefore * 100 + c.nName);
    char list[kNameListBytes + 8];
    memset(list, '#', sizeof list);
    std::string before(c.nBefore, 'a');
    memcpy(list, before.c_str(), before.size() + 1);
    appendNameToList(list, std::string(c.nName, 'x').c_str());
    std::string after = list;
    EXPECT_EQ(after.size(), c.nAfter);
    EXPECT_EQ(after.substr(after.size() - c.wantTail.size()), c.wantTail);
    EXPECT_EQ(list[kNameListBytes], '#');  // nothing written past the buffer
    // "..." comes once: later names add nothing.
    appendNameToList(list, std::string(40, 'y').c_str());
    appendNameToList(list, "z");
    EXPECT_EQ(std::string(list), after);
  }
  // A list without a terminator in its buffer is cut inside the buffer, never read past it.
  char raw[kNameListBytes + 8];
  memset(raw, 'q', sizeof raw);
  appendNameToList(raw, "n");
  EXPECT_EQ(strlen(raw), size_t{kNameListBytes - 1});
}

}  // namespace
