// Size lists: comparison of two lists and the per-size counters.
#include "patmodel/sizelists.h"
#include "patmodeltest.h"

namespace {

using SizeLists = PatModelTest;

// Each case is compared with the same list of S, M and L with base 1. The name reason also comes
// back when the lists match, so a reason says something only when the result is 0.
TEST_F(SizeLists, SameSizeListsReasons) {
  char s[] = "S", m[] = "M", l[] = "L", lower[] = "m";
  char *abc[] = {s, m, l};
  char *abcCopy[] = {s, m, l};
  char *caseDiffers[] = {s, lower, l};
  struct {
    const char *what;
    int count2, base2;
    char **names2;
    Boolean ignoreBase;
    int result, reason;
  } cases[] = {
      {"equal", 3, 1, abcCopy, 0, 1, kSizeListsNameDiffers},
      {"count differs", 2, 1, abcCopy, 0, 0, kSizeListsCountDiffers},
      {"only the base differs", 3, 2, abcCopy, 0, 0, kSizeListsBaseDiffers},
      {"base ignored", 3, 2, abcCopy, 1, 1, kSizeListsNameDiffers},
      {"a name differs in case", 3, 1, caseDiffers, 1, 0, kSizeListsNameDiffers},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t reason = -1;
    EXPECT_EQ(sameSizeLists(3, 1, abc, c.count2, c.base2, c.names2, c.ignoreBase, &reason), c.result);
    EXPECT_EQ(reason, c.reason);
  }
}

// The value is the first count above zero and the index is where the walk stopped. Zeros are
// skipped, so 0, 3, 0, 3 gives value 3 and index 4, the full length, while 3, 2 stops at index 1.
// All zeros also reach the end but give result 0.
TEST_F(SizeLists, SameSizeCounts) {
  struct {
    const char *what;
    int32_t sizeCount;
    std::initializer_list<int32_t> counts;
    int result;
    int32_t value, index;
  } cases[] = {
      {"all zero", 4, {0, 0, 0, 0}, 0, 0, 4},
      {"zeros between equal counts", 4, {0, 3, 0, 3}, 1, 3, 4},
      {"a count differs", 2, {3, 2}, 0, 3, 1},
      {"counters beyond the current list are not read", 2, {1, 1, 5}, 1, 1, 2},
      {"no sizes", 0, {7}, 0, 0, 0},
  };
  int32_t saved = gSizeCount;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t counters[kMaxSizes];
    for (int i = 0; i < kMaxSizes; i++) counters[i] = 99;
    clearSizeCounts(counters);
    int i = 0;
    // Each case lists at least sizeCount counts, so the compared range is wholly its own.
    for (int32_t v : c.counts) counters[i++] = v;
    gSizeCount = c.sizeCount;
    // No case expects -1, so an output left unwritten fails.
    int32_t value = -1, index = -1;
    EXPECT_EQ(sameSizeCounts(counters, &value, &index), c.result);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(index, c.index);
  }
  gSizeCount = saved;
}

TEST_F(SizeLists, LongNamesAreShortenedOnACharacterBoundary) {
  char buf[kSizeNameBytes + 8];
  memset(buf, 'x', sizeof buf);
  uint8_t told = 0;
  EXPECT_EQ(fitSizeName(buf, "38 long", &told), 0);
  EXPECT_STREQ(buf, "38 long");
  // 30 ASCII characters and a two-byte character would need 32 bytes: the whole character
  // goes, not half of it.
  std::string name(30, 'a');
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape before it.
  name += "\xC3\xA9" "b";
  EXPECT_EQ(fitSizeName(buf, name.c_str(), &told), 1);
  EXPECT_EQ(std::string(buf), std::string(30, 'a'));
  EXPECT_EQ(buf[kSizeNameBytes], 'x');  // nothing written past the stored form
  std::string ascii(40, 'z');
  // With one-byte characters the cut falls exactly at the limit. The flag is already set by the
  // call before, so this shortening raises no second alert.
  EXPECT_EQ(fitSizeName(buf, ascii.c_str(), &told), 1);
  EXPECT_EQ(strlen(buf), (size_t)kSizeNameMax);
  // Told once for the document, however many names it brings.
  EXPECT_EQ(told, 1);
  EXPECT_EQ(countErrorAlerts(kErrSizeNameShortened), 1);
}

}  // namespace
