// Length-prefixed strings and four-character codes: truncation, in-place conversion, packing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/toolbox/pstrings.h"

namespace {

TEST(PStrings, CToPascalTruncatesAt255AndRoundTrips) {
  struct Case {
    std::string text;
    size_t nExpected;
  } aCases[] = {{"", 0}, {"BLOUSE.PAT", 10}, {std::string(255, 'x'), 255},
                {std::string(256, 'y'), 255}, {std::string(1000, 'z'), 255}};
  for (const Case &c : aCases) {
    Str255 p;
    // The filler keeps stale bytes from passing for a length or text that the conversion never
    // wrote.
    std::memset(p, 0xEE, sizeof p);
    CopyCStringToPascal(c.text.c_str(), p);
    EXPECT_EQ(p[0], c.nExpected) << c.text.size();
    EXPECT_EQ(std::memcmp(p + 1, c.text.data(), c.nExpected), 0);
    // Room for the longest Pascal string, 255 characters, and the terminator.
    char back[256];
    CopyPascalStringToC(p, back);
    EXPECT_EQ(std::string(back), c.text.substr(0, c.nExpected));
  }
  Str255 p;
  CopyCStringToPascal(nullptr, p);
  EXPECT_EQ(p[0], 0);
}

TEST(PStrings, InPlaceConversionsKeepTheTextAndStayInsideTheBuffer) {
  char aBuf[400];
  std::memset(aBuf, 'q', sizeof aBuf);
  aBuf[399] = '\0';  // a C string of 399 characters
  // The length byte takes index 0 and the text moves up by one, so the 399 characters are cut to
  // 255 and the last one kept sits at index 255. Converting back moves them down again and puts
  // the terminator there.
  c2pstr(aBuf);
  EXPECT_EQ(static_cast<unsigned char>(aBuf[0]), 255);
  EXPECT_EQ(aBuf[255], 'q');
  p2cstr(reinterpret_cast<StringPtr>(aBuf));
  EXPECT_EQ(std::strlen(aBuf), 255u);

  char aShort[16] = "Summer";
  StringPtr p = c2pstr(aShort);
  EXPECT_EQ(p[0], 6);
  EXPECT_EQ(std::memcmp(p + 1, "Summer", 6), 0);
  EXPECT_STREQ(p2cstr(p), "Summer");
}

TEST(PStrings, FourCharacterCodesPackFirstCharacterHighest) {
  EXPECT_EQ(TextToOSType("PATT"), FOUR_CC('P', 'A', 'T', 'T'));
  EXPECT_EQ(TextToOSType("PATTERN"), FOUR_CC('P', 'A', 'T', 'T'));  // only four count
  // Text shorter than four characters is filled up with spaces on the right.
  EXPECT_EQ(TextToOSType("fs"), FOUR_CC('f', 's', ' ', ' '));
  EXPECT_EQ(TextToOSType(""), FOUR_CC(' ', ' ', ' ', ' '));
  // Four characters and the terminator.
  char aText[5];
  OSTypeToText(FOUR_CC('D', 'A', 'V', 'U'), aText);
  EXPECT_STREQ(aText, "DAVU");
  OSTypeToText(TextToOSType("????"), aText);
  EXPECT_STREQ(aText, "????");
}

}  // namespace
