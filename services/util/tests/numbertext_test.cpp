// Lengths as text in both unit systems and what the user types read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "services/prefs/newdocprefs.h"
#include "services/util/numbertext.h"
#include "services/util/tests/pstrtest.h"

namespace {

uint8_t gUnits = 0;
uint8_t testUnits(void) { return gUnits; }


// Puts testUnits in place of the function that reports the current document's units, so a test
// picks the units by setting gUnits and needs no document.
class NumberText : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gCurDocUnits;
    gCurDocUnits = testUnits;
    gUnits = kUnitsImperial;
    gFormatAsLength = 1;
    gDefUnits = kUnitsMetric;
  }
  // The function pointer is shared by the whole process; left in place, it would have later tests
  // outside this fixture ask testUnits too.
  void TearDown() override {
    gCurDocUnits = saved_;
    gFormatAsLength = 1;
  }
  static std::string text(double v, short code = 52) {
    unsigned char out[256];
    inchesToText(v, out, code);
    return pstr(out);
  }
  uint8_t (*saved_)(void) = nullptr;
};

TEST_F(NumberText, LengthsShowInTheDocumentsUnits) {
  struct {
    uint8_t units, asLength;
    double value;
    const char *want;
  } cases[] = {
      {kUnitsImperial, 1, 2.54, "1"},
      {kUnitsImperial, 1, 3.81, "1 1/2"},
      {kUnitsImperial, 1, 0.79375, "5/16"},
      {kUnitsImperial, 1, -0.3175, "-1/8"},
      {kUnitsImperial, 1, -3.81, "-1 1/2"},
      {kUnitsImperial, 1, 0.0, "0"},
      {kUnitsImperial, 0, 0.99, "31/32"},  // the fraction is cut, not rounded
      {kUnitsImperial, 0, 2.9999999, "3"}, // a hair below a whole inch reaches it
      {kUnitsMetric, 1, 7.5, " 7.50"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    gUnits = c.units;
    gFormatAsLength = c.asLength;
    EXPECT_EQ(text(c.value), c.want);
  }
}

// In 52, 62, 64 and 82 the tens digit is the least width and the units digit the decimals, so 52
// pads 3.14 to five characters. Code 81 gives five characters, not eight, and 99 and 0 give one
// decimal without padding.
TEST_F(NumberText, FormatCodesChooseTheirFormat) {
  struct {
    short code;
    const char *want;
  } cases[] = {{22, "3.14"}, {52, " 3.14"}, {62, "  3.14"}, {64, "3.1416"},
               {81, "  3.1"}, {82, "    3.14"}, {99, "3.1"}, {0, "3.1"}};
  for (const auto &c : cases) {
    unsigned char out[256];
    realToFormatText(3.14159, out, c.code);
    EXPECT_EQ(pstr(out), c.want) << c.code;
  }
}

// In imperial units 2'6 is 30 inches, stored as 76.2 cm when asLength is on. In metric units the
// mark stands for 100, so 1'20 reads as 120. A leading minus covers the whole length: -2'6 is -30,
// not -18.
TEST_F(NumberText, TypedLengthsAndNumbersReadBack) {
  struct {
    uint8_t units, asLength;
    const char *typed;
    double want;
    int ok;
  } cases[] = {
      {kUnitsImperial, 1, "2'6", 76.2, 1},
      {kUnitsImperial, 0, "2'6", 30.0, 1},
      {kUnitsImperial, 0, "-2'6", -30.0, 1},
      {kUnitsImperial, 0, "1 1/2", 1.5, 1},
      {kUnitsImperial, 0, "3'", 36.0, 1},
      {kUnitsMetric, 1, "1'20", 120.0, 1},
      {kUnitsMetric, 1, "3,5", 3.5, 1},
      {kUnitsMetric, 1, "abc", 0.0, 0},
      {kUnitsMetric, 1, "1/0", 0.0, 0},
      {0, 1, "1'5", 105.0, 1},  // no document: the units of new documents (metric)
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    gUnits = c.units;
    gFormatAsLength = c.asLength;
    PStr t(c.typed);
    // An impossible start value shows that a failed parse writes 0 rather than leaving the result
    // untouched.
    double v = -99.0;
    EXPECT_EQ(parseLengthText(t.b, &v), c.ok);
    EXPECT_NEAR(v, c.want, 1e-9);
    EXPECT_EQ(pstr(t.b), c.typed);  // the caller's text is given back as it was
  }
  struct {
    const char *typed;
    double want;
    int ok;
  } numbers[] = {{"3,5", 3.5, 1}, {"-1 1/4", -1.25, 1}, {"3/8", 0.375, 1}, {"12", 12.0, 1},
                 {"", 0.0, 0},    {"x", 0.0, 0},       {"2/0", 0.0, 0}};
  for (const auto &c : numbers) {
    double v = -99.0;
    EXPECT_EQ(parseNumberText(c.typed, &v), c.ok) << c.typed;
    EXPECT_NEAR(v, c.want, 1e-12) << c.typed;
  }
}

// Every length on a 1/32-inch grid from -20 to 20 inches reads back as itself, and so does the
// text of any length in between to within the 1/32 the text can show.
TEST_F(NumberText, FormatThenParseIsStableTo132Inch) {
  gUnits = kUnitsImperial;
  // The steps are thirty-seconds of an inch, so 640 of them make 20 inches; k = 48 is 1 1/2
  // inches, or 3.81 cm.
  for (int k = -640; k <= 640; k++) {
    double cm = k / 32.0 * 2.54;
    unsigned char out[256];
    inchesToText(cm, out, 52);
    double back = 0;
    ASSERT_EQ(parseLengthText(out, &back), 1) << pstr(out);
    ASSERT_NEAR(back, cm, 1e-9) << k << " " << pstr(out);
    // Moves 0.37 of a step away from zero on either side. As the fraction is cut, 5.37
    // thirty-seconds still shows as 5/32, and the loss stays under the one step allowed below.
    double between = cm + 0.37 / 32.0 * 2.54 * (k < 0 ? -1 : 1);
    inchesToText(between, out, 52);
    ASSERT_EQ(parseLengthText(out, &back), 1);
    ASSERT_LE(std::fabs(back - between), 2.54 / 32.0) << pstr(out);
    // Parsing what was shown and showing it again gives the same text.
    unsigned char again[256];
    inchesToText(back, again, 52);
    ASSERT_EQ(pstr(again), pstr(out));
  }
}

TEST_F(NumberText, TextChecksAndSmallHelpers) {
  struct {
    const char *s;
    bool real, longText, signedInt;
  } cases[] = {
      {"1'6 1/2\"", true, true, false}, {"1.5.5", false, false, false},
      {"-3", true, false, true},        {"12.5", true, true, false},
      {"  42", true, true, true},       {"", false, false, false},
      {"0,0", true, true, false},       {"-", false, false, false},
      {"4a", false, false, false},
  };
  for (const auto &c : cases) {
    PStr t(c.s);
    EXPECT_EQ(isRealText(t.b), c.real) << c.s;
    EXPECT_EQ(isLongText(t.b), c.longText) << c.s;
    EXPECT_EQ(isSignedIntegerText(t.b), c.signedInt) << c.s;
  }
  // With false as its second argument the sign is refused, although isSignedIntegerText accepts
  // the same text above.
  EXPECT_FALSE(isIntegerText(PStr("-3").b, false));
  EXPECT_TRUE(isEven(-4));
  // In C++ the remainder of -3 by 2 is -1, so a test for a remainder of 1 would miss negative odd
  // numbers.
  EXPECT_TRUE(isOdd(-3));
  EXPECT_FALSE(isOdd(0));
  unsigned char out[256];
  twoDigitText(7, out);
  EXPECT_EQ(pstr(out), "07");
  twoDigitText(12, out);
  EXPECT_EQ(pstr(out), "12");
  twoDigitText(0, out);
  EXPECT_EQ(pstr(out), "00");
  double r;
  // 2.25 is exact in binary and so a true tie; ties go away from zero for both signs.
  roundToTenths(2.25, 1, &r);
  EXPECT_DOUBLE_EQ(r, 2.3);
  roundToTenths(-2.25, 1, &r);
  EXPECT_DOUBLE_EQ(r, -2.3);
  gUnits = kUnitsMetric;
  // The value is rounded to tenths first, 7.46 to 7.5, and only then shown with the two decimals
  // of code 52.
  roundedLengthText(7.46, out, 52, 1);
  EXPECT_EQ(pstr(out), " 7.50");
}

}  // namespace
