// The character tables by region: the fixed pairs turn every byte there and back, the quoted
// positions land where they must, other regions load 'MAPC' 129 and 130 or translate nothing,
// and only directions 1 and 2 translate.
#include "services/util/chartables.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/toolbox/codetables.h"
#include "platform/toolbox/resources.h"
#include "services/util/versioninfo.h"
#include "tools/rescomp/rescomp.h"

namespace {

// A one-byte buffer is enough because the call overwrites it in place, so the translated byte
// comes back in the same variable.
unsigned char toFile(unsigned char c) {
  translateChars(1, &c, kToFileChars);
  return c;
}

unsigned char toHost(unsigned char c) {
  translateChars(1, &c, kToHostChars);
  return c;
}

TEST(CharTables, FixedPairsRoundTripEveryByte) {
  struct Case {
    short region;
    // Each pair is the host byte first and the file byte second. For region 49, host 0xC0 must
    // become 0x80 and file 0x80 must come back as 0xC0.
    std::vector<std::pair<int, int>> aHostToFile;  /* quoted positions */
  } aCase[] = {
      {49, {{0xC0, 0x80}, {0xDF, 0x9F}, {0xFF, 0xDF}, {0x80, 0xAB}, {0xA4, 0xFF}, {0xE9, 0xE9}, {'A', 'A'}}},
      {72, {{0xC0, 0x80}, {0xFF, 0xDF}, {0xBC, 0xC0}}},
      {25, {{0x8A, 0xA9}, {0xA9, 0x8A}, {0x8E, 0xAE}, {0x9A, 0xB9}, {0x9E, 0xBE}, {0xE9, 0xE9}, {0x80, 0x80}}},
  };
  for (const Case &c : aCase) {
    gRegionCode = c.region;
    initCharTables();
    ASSERT_EQ(gTranslateChars, 1) << c.region;
    // With 256 inputs and no result seen twice, the map is one to one, so each file byte is
    // reached as well. Without this, two host bytes could share a file byte and only one of them
    // could come back.
    std::vector<bool> seen(256, false);
    for (int b = 0; b < 256; b++) {
      unsigned char f = toFile((unsigned char)b);
      EXPECT_FALSE(seen[f]) << "region " << c.region << ": two bytes go to " << int(f);
      seen[f] = true;
      EXPECT_EQ(toHost(f), b) << "region " << c.region << " byte " << b;
      if (b < 128) {
        EXPECT_EQ(f, b);
      }
    }
    for (auto [host, file] : c.aHostToFile) {
      EXPECT_EQ(toFile((unsigned char)host), file) << c.region << " " << host;
      EXPECT_EQ(toHost((unsigned char)file), host) << c.region << " " << file;
    }
  }
}

TEST(CharTables, OtherDirectionsAndTranslationOffLeaveTheBuffer) {
  gRegionCode = 49;
  initCharTables();
  unsigned char buf[3] = {0xC0, 0xFF, 0x41};
  // The buffer is not refilled between directions, for each pass must leave it as it was.
  for (short direction : {0, 3, -1}) {
    translateChars(3, buf, direction);
    EXPECT_EQ(buf[0], 0xC0);
    EXPECT_EQ(buf[1], 0xFF);
  }
  translateChars(3, nullptr, kToFileChars);  /* nothing to do, no fault */
  gTranslateChars = 0;
  translateChars(3, buf, kToFileChars);
  EXPECT_EQ(buf[0], 0xC0);
}

// Both maps are the identity but for one byte: 129 sends 0x41 to 0x42 and 130 sends 0x42 to 0x41.
// The two differ, so the checks below would notice if they were swapped.
TEST(CharTables, OtherRegionsTakeTheMapResourcesOrNone) {
  std::string table129 = "'MAPC' 129 { hex \"", table130 = "'MAPC' 130 { hex \"";
  char z[4];
  for (int i = 0; i < 256; i++) {
    snprintf(z, sizeof z, "%02X", i == 0x41 ? 0x42 : i);
    table129 += z;
    snprintf(z, sizeof z, "%02X", i == 0x42 ? 0x41 : i);
    table130 += z;
  }
  table129 += "\" }\n";
  table130 += "\" }\n";
  struct Case {
    std::string source;
    int nWantOn;
  } aCase[] = {{table129 + table130, 1}, {table129, 0}, {table130, 0}, {"'STR ' 1 { \"x\" }", 0}};
  for (const Case &c : aCase) {
    std::vector<uint8_t> aBytes;
    std::string error;
    ASSERT_TRUE(rescomp::compileResourceText(c.source, "maps", aBytes, error)) << error;
    std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_maps.rsrc";
    ASSERT_TRUE(rescomp::saveResourceFile(path, aBytes));
    short refNum = -1;
    ASSERT_EQ(OpenResFilePath(path.c_str(), &refNum), noErr);
    gRegionCode = 0;
    // Set to on beforehand, so that a 0 afterwards can only come from initCharTables.
    gTranslateChars = 1;
    initCharTables();
    EXPECT_EQ(gTranslateChars, c.nWantOn);
    if (c.nWantOn) {
      EXPECT_EQ(toHost('A'), 'B');
      EXPECT_EQ(toFile('B'), 'A');
    }
    // Closed within the loop, or the next case could still find this file's maps and a missing one
    // would go unnoticed.
    CloseResFile(refNum);
  }
}

TEST(CharTables, TheLayerGetsTheSamePairForItsHostText) {
  gRegionCode = 25;
  installCodeTables();
  ASSERT_TRUE(tbHasCodeTables());
  uint8_t text[2] = {0x8A, 0xE9};
  tbTranslateToDocument(text, 2);  /* host to file set */
  EXPECT_EQ(text[0], 0xA9);
  tbTranslateToHost(text, 2);
  EXPECT_EQ(text[0], 0x8A);
  EXPECT_EQ(text[1], 0xE9);
  // The layer's tables outlast the test, so they are taken out again.
  tbSetCodeTables(nullptr, nullptr);
}

} // namespace
