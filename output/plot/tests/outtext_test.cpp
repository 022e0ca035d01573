/*
 * outtext_test.cpp: the program's texts in each output's character set: UTF-8 for markup,
 * file names read as UTF-8, program text back from UTF-8, and the ASCII spelling of plotted
 * and cut labels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "output/plot/outtext.h"
#include "output/plot/strokefont.h"
#include "platform/toolbox/pstrings.h"
#include "services/util/versioninfo.h"

namespace {

/* "ÄÖÜäöüßéèç" in the program's (Mac) set and in UTF-8. */
const char kMacNames[] = "\x80\x85\x86\x8A\x9A\x9F\xA7\x8E\x8F\x8D";
const char kUtf8Names[] =
    "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA8\xC3\xA7";

TEST(OutText, ProgramTextAndFileNamesReachUtf8) {
  EXPECT_EQ(programTextToUtf8(kMacNames, (long)strlen(kMacNames)), kUtf8Names);
  EXPECT_EQ(programTextToUtf8("\xDB 5", 3), "\xE2\x82\xAC 5") << "the euro sign of the set";
  struct Case {
    const char *name, *utf8;
  };
  const Case cases[] = {
      {"Hemd-M\xC3\xBC\xC3\x9Fig.GAR", "Hemd-M\xC3\xBC\xC3\x9Fig.GAR"},  /* from a folder */
      {"Hemd-M\x9F\xA7ig.GAR", "Hemd-M\xC3\xBC\xC3\x9Fig.GAR"},          /* typed in */
      {"plain.gar", "plain.gar"},
      {"\xC0\xAF", "\xC2\xBF\xC3\x98"},  /* overlong: not UTF-8, so program text */
  };
  for (const Case &c : cases) EXPECT_EQ(fileNameToUtf8(c.name, (long)strlen(c.name)), c.utf8) << c.name;
  Str255 p;
  p[0] = 4;
  memcpy(p + 1, "\xC3\x84rm", 4);
  EXPECT_EQ(fileNameToUtf8(p), "\xC3\x84rm");
}

TEST(OutText, Utf8BecomesProgramTextWithQuestionMarksForTheRest) {
  EXPECT_EQ(utf8ToProgramText(kUtf8Names), kMacNames);
  EXPECT_EQ(utf8ToProgramText("a\xD0\x96z"), "a?z") << "no Cyrillic in the set";
  EXPECT_EQ(fileNameToProgramText("Hemd-M\xC3\xBC\xC3\x9Fig", 12), "Hemd-M\x9F\xA7ig");
  EXPECT_EQ(fileNameToProgramText("M\x9F", 2), "M\x9F") << "already program text";
  Str255 in, out;
  CopyCStringToPascal("\xC3\x84RMEL\xC3\x9F.GAR", in);
  fileNameToProgramText(in, out);
  EXPECT_EQ(std::string((const char *)out + 1, out[0]), "\x80RMEL\xA7.GAR");
  for (const char *bad : {"\xC3", "\xED\xA0\x80", "\xE0\x80\xAF", "\xF5\x80\x80\x80", "a\x80"})
    EXPECT_FALSE(isUtf8(bad, (long)strlen(bad))) << bad;
  EXPECT_TRUE(isUtf8(kUtf8Names, (long)strlen(kUtf8Names)));
}

/* The plot resources' map gives plain letters; the letters a plain letter would misspell are
   written out, in the case of the word around them. */
TEST(OutText, DeviceTextSpellsOutWhatThePlotterLacks) {
  uint8_t saved[128];
  memcpy(saved, gHighCharMap, sizeof saved);
  const char plain[] = "AOUaousee";  /* the map's plain letters of kMacNames but the last */
  const uint8_t codes[] = {0x80, 0x85, 0x86, 0x8A, 0x9A, 0x9F, 0xA7, 0x8E, 0x8F};
  for (size_t i = 0; i < sizeof codes; i++) gHighCharMap[codes[i] - 128] = (uint8_t)plain[i];
  gHighCharMap[0x8D - 128] = 'c';
  struct Case {
    const char *text, *device;
  };
  const Case cases[] = {
      {"\x80RMEL\xA7", "AERMELSS"},
      {"\x80rmel-Gr\x9A\xA7" "e-\x8E", "Aermel-Groesse-e"},
      {"Hemd-M\x9F\xA7ig.GAR", "Hemd-Muessig.GAR"},
      {kMacNames, "AEOEUeaeoeuesseec"},
      {"\x80", "AE"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(deviceText((const uint8_t *)c.text, (long)strlen(c.text)), c.device) << c.text;
  gHighCharMap[0x80 - 128] = 0x8E;  /* a device whose own set has the letter keeps it */
  EXPECT_EQ(deviceText((const uint8_t *)"\x80", 1), "\x8E");
  gRegionCode = 20;  /* the Greek set's upper half is not the Mac set's */
  EXPECT_EQ(deviceText((const uint8_t *)"\x9F", 1), "u");
  gRegionCode = 0;
  memcpy(gHighCharMap, saved, sizeof saved);
}

}  // namespace
