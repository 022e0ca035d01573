// Typed values: duration texts, the texts of every type (long doubles need long blocks), the
// missing values of copies, rounding from doubles, the string table and the getters' coverage.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "nestengine/foundation/datatypes.h"

namespace {

// Exercises operations on values whose type is given by a number. A getter looks up the function
// for a type and returns 0, or 1 if the type has none; the function then works through void
// pointers. Texts and copies come back in allocated blocks that the caller frees, and a block
// already held in the target pointer can be passed in again.
std::string text_of(int32_t type, const void *pValue) {
  DatatypeText xText = nullptr;
  EXPECT_EQ(get_text_op(type, &xText), 0);
  char *zText = nullptr;
  EXPECT_EQ(xText(pValue, &zText), 0);
  std::string s = zText;
  free(zText);
  return s;
}

TEST(Datatypes, DurationTextsInTheThreeModes) {
  char zText[DURATION_TEXT_SIZE] = "untouched";
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Mode 2 drops the hours instead of turning
  // them into 62 minutes, and hours run on past a day: 360000 seconds give 100:00:00.
  struct Case {
    int64_t seconds;
    int32_t mode;
    const char *expected;
  } aCases[] = {{3725, 1, "1:02:05"}, {3725, 2, "02:05"}, {3725, 3, "1:02"},
                {59, 1, "0:00:59"},   {360000, 1, "100:00:00"}};
  for (const Case &c : aCases) {
    format_duration(c.seconds, zText, c.mode);
    EXPECT_STREQ(zText, c.expected) << c.seconds << " mode " << c.mode;
  }
  strcpy(zText, "untouched");
  format_duration(3725, zText, 4);
  // An unknown mode writes nothing, so the caller's buffer keeps its old text.
  EXPECT_STREQ(zText, "untouched");
}

TEST(Datatypes, TextsOfEachType) {
  int32_t i = -42;
  double d = 2.5;
  double minutes = 90.0;
  int32_t ms = 1500;
  char c = 'x';
  EXPECT_EQ(text_of(1, &i), "-42");
  EXPECT_EQ(text_of(2, &i), "-42");
  EXPECT_EQ(text_of(4, &d), "2.500");
  EXPECT_EQ(text_of(5, &c), "x");
  EXPECT_EQ(text_of(6, "word"), "word");
  // Type 43 holds minutes in a double, so 90 gives an hour and a half; type 45 holds milliseconds
  // in an int32_t, and the half second of 1500 is cut, not rounded up.
  EXPECT_EQ(text_of(43, &minutes), "1:30:00");
  EXPECT_EQ(text_of(45, &ms), "0:00:01");
  // The missing double prints with about 100 digits before the point: the text block is as
  // long as the text, not a fixed small block.
  double missing = 1e99;
  std::string s = text_of(4, &missing);
  EXPECT_GT(s.size(), 100u);
  EXPECT_EQ(s.substr(s.size() - 4), ".000");
}

TEST(Datatypes, CopiesOfMissingSourcesAndRoundingFromDoubles) {
  DatatypeCopy xCopy = nullptr;
  DatatypeFree xFree = nullptr;
  // This one free function, fetched for type 1, also releases the double and string blocks below.
  // It sets the pointer to null, so the next copy starts without a block of another type's size.
  ASSERT_EQ(get_free_op(1, &xFree), 0);

  void *pValue = nullptr;
  ASSERT_EQ(get_copy_op(1, &xCopy), 0);
  xCopy(&pValue, nullptr);
  EXPECT_EQ(*(int32_t *)pValue, 2147483647);
  xFree(&pValue);
  EXPECT_EQ(pValue, nullptr);

  ASSERT_EQ(get_copy_op(42, &xCopy), 0);
  xCopy(&pValue, nullptr);
  EXPECT_EQ(*(double *)pValue, 1e99);
  xFree(&pValue);

  ASSERT_EQ(get_copy_op(6, &xCopy), 0);
  xCopy(&pValue, nullptr);
  EXPECT_STREQ((char *)pValue, "");
  xCopy(&pValue, "a longer string");  // the existing block grows to fit
  EXPECT_STREQ((char *)pValue, "a longer string");
  xFree(&pValue);

  DatatypeFromDouble xFrom = nullptr;
  ASSERT_EQ(get_from_double_op(1, &xFrom), 0);
  struct Case {
    // Halves round upwards, not away from zero: 2.5 gives 3 but -2.5 gives -2. The missing double
    // 1e99 becomes the missing integer 2147483647, as it would not fit an int32_t.
    double x;
    int32_t expected;
  } aCases[] = {{2.5, 3}, {-2.5, -2}, {2.4, 2}, {1e99, 2147483647}};
  for (const Case &c : aCases) {
    xFrom(c.x, &pValue);
    EXPECT_EQ(*(int32_t *)pValue, c.expected) << c.x;
  }
  xFree(&pValue);
}

TEST(Datatypes, StringTableNumbersStrings) {
  DatatypeToDouble xTo = nullptr;
  DatatypeFromDouble xFrom = nullptr;
  ASSERT_EQ(get_to_double_op(6, &xTo), 0);
  ASSERT_EQ(get_from_double_op(6, &xFrom), 0);
  double first = -1.0, second = -1.0, again = -1.0;
  xTo("alpha-datatypes", &first);
  xTo("beta-datatypes", &second);
  xTo("alpha-datatypes", &again);
  // Only the difference is checked, because strings numbered earlier in the same process would
  // shift the absolute numbers. Repeating a string returns its old number.
  EXPECT_EQ(second, first + 1.0);
  EXPECT_EQ(again, first);
  void *pValue = nullptr;
  xFrom(second, &pValue);
  EXPECT_STREQ((char *)pValue, "beta-datatypes");
  xFrom(second + 0.5, &pValue);  // not a whole number: the empty string
  EXPECT_STREQ((char *)pValue, "");
  // A whole number that no string has been given also yields the empty string.
  xFrom(1e6, &pValue);
  EXPECT_STREQ((char *)pValue, "");
  free(pValue);
}

TEST(Datatypes, GettersNumericTestCompareAndDigits) {
  DatatypeCompare xCompare = nullptr;
  for (int32_t type : {0, 3, 10, 20, 41, 46}) EXPECT_EQ(get_compare_op(type, &xCompare), 1);
  for (int32_t type : {1, 2, 4, 5, 6, 7, 42, 43, 44, 45})
    EXPECT_EQ(get_compare_op(type, &xCompare), 0);
  // Being numeric does not imply a compare function: type 3 has none above, while type 5 has one
  // and is not numeric.
  EXPECT_EQ(datatype_is_numeric(3), 1);
  EXPECT_EQ(datatype_is_numeric(45), 1);
  EXPECT_EQ(datatype_is_numeric(5), 0);
  EXPECT_EQ(datatype_is_numeric(10), 0);

  int32_t aInts[] = {3, -1, 2};
  qsort(aInts, 3, sizeof aInts[0], compare_int);
  EXPECT_EQ(aInts[0], -1);
  EXPECT_EQ(aInts[2], 3);
  get_compare_op(6, &xCompare);
  // Exactly -1 and 1 are expected, whereas strcmp promises only the sign.
  EXPECT_EQ(xCompare("abc", "abd"), -1);
  EXPECT_EQ(xCompare("b", "a"), 1);

  EXPECT_EQ(digit_value('0'), 0);
  EXPECT_EQ(digit_value('9'), 9);
  EXPECT_EQ(digit_value('a'), -1);
}

}  // namespace
