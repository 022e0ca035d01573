// Resource compiler: sources compiled and read back through the resource manager, the exact
// bytes of the layout, and the errors a mistyped source gives.
#include "tools/rescomp/rescomp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"

namespace {

// Turns a Pascal string, a length byte followed by the text, into a std::string. The length comes
// from p[0] and not from a terminator, so zero bytes inside the text would survive too.
std::string pstr(const unsigned char *p) {
  return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

// A raw literal, so that escapes such as \xC0 reach the resource compiler as written and are not
// decoded by C++. The tests depend on its details: entry 2 of the string list is left out, the
// 'vers' fields are out of order, byte i of the 'MAPC' table is i, and 'ALRT' 500 stands before
// -4.
const char *kSource = R"(
# A comment, then resources of every settled kind.
'STR#' 1000 "Errors" {
    1  "First message."
    3  "Quote \" backslash \\ tab\t byte \xC0."   # entry 2 is skipped
}
'STR ' 1281 { "Single string" }
'vers' 1 {
    long "Vestamo Design 10.2.0"
    version 10 2 0
    region 49
    short "10.2.0"
}
'MAPC' 129 {
    hex "000102030405060708090A0B0C0D0E0F 101112131415161718191A1B1C1D1E1F"
    hex "202122232425262728292A2B2C2D2E2F 303132333435363738393A3B3C3D3E3F"
    hex "404142434445464748494A4B4C4D4E4F 505152535455565758595A5B5C5D5E5F"
    hex "606162636465666768696A6B6C6D6E6F 707172737475767778797A7B7C7D7E7F"
    hex "808182838485868788898A8B8C8D8E8F 909192939495969798999A9B9C9D9E9F"
    hex "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF B0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF"
    hex "C0C1C2C3C4C5C6C7C8C9CACBCCCDCECF D0D1D2D3D4D5D6D7D8D9DADBDCDDDEDF"
    hex "E0E1E2E3E4E5E6E7E8E9EAEBECEDEEEF F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF"
}
'ALRT' 500 "Fatal" { hex "0028 0028" }
'ALRT' -4 "Second" { hex "ff" }
)";

// Compiles kSource, saves it and opens it through the resource manager afresh for each test, then
// closes it again. Tests can leave the handles they fetch to the closing of the file, but a block
// they allocate themselves must be freed before TearDown compares the live count with the
// baseline.
class CompiledFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counted before the file is opened, so that whatever opening and reading it allocates shows
    // up in the comparison in TearDown.
    baseline = tbMemLiveBlocks();
    std::vector<uint8_t> aBytes;
    std::string error;
    ASSERT_TRUE(rescomp::compileResourceText(kSource, "test.txt", aBytes, error)) << error;
    // The process id keeps test processes that run at the same time from writing over each other's
    // file.
    path = ::testing::TempDir() + std::to_string(getpid()) + "_rescomp_roundtrip.rsrc";
    ASSERT_TRUE(rescomp::saveResourceFile(path, aBytes));
    ASSERT_EQ(OpenResFilePath(path.c_str(), &refNum), noErr);
  }
  void TearDown() override {
    CloseResFile(refNum);
    EXPECT_EQ(tbMemLiveBlocks(), baseline) << "closing the file must free what it loaded";
  }
  std::string path;
  short refNum = -1;
  long baseline = 0;
};

TEST_F(CompiledFile, StringListReadsBackWithEscapesAndEmptyAbsentEntries) {
  Str255 text;
  GetIndString(text, 1000, 1);
  EXPECT_EQ(pstr(text), "First message.");
  GetIndString(text, 1000, 3);
  EXPECT_EQ(pstr(text), "Quote \" backslash \\ tab\t byte \xC0.");
  // Entry 2 was skipped in the source, 4 lies past the count of 3, 0 and -1 lie below the first
  // index, and list 999 does not exist. All five must read as an empty string.
  struct {
    short list, index;
  } aAbsent[] = {{1000, 2}, {1000, 4}, {1000, 0}, {1000, -1}, {999, 1}};
  for (auto absent : aAbsent) {
    // Fills the buffer so that its length byte is 'x' (120). A call that left the buffer untouched
    // would then fail the check for 0.
    std::memset(text, 'x', sizeof text);
    GetIndString(text, absent.list, absent.index);
    EXPECT_EQ(text[0], 0) << "list " << absent.list << " entry " << absent.index;
  }
}

TEST_F(CompiledFile, SingleStringVersionAndTableKeepTheirLayout) {
  StringHandle hString = GetString(1281);
  ASSERT_NE(hString, nullptr);
  EXPECT_EQ(pstr(*hString), "Single string");

  Handle hVers = GetResource(kVersionResType, 1);
  ASSERT_NE(hVers, nullptr);
  const auto *p = reinterpret_cast<const unsigned char *>(*hVers);
  // Three version bytes, a zero at byte 3, then the region as a big-endian 16-bit number at bytes
  // 4 and 5: 49 is 0, 49.
  EXPECT_EQ(std::vector<unsigned char>(p, p + 6), (std::vector<unsigned char>{10, 2, 0, 0, 0, 49}));
  EXPECT_EQ(pstr(p + 6), "10.2.0");
  // The long text follows the short one without padding: "10.2.0" takes a length byte and 6
  // characters, so the long text starts at 6 + 7 = 13.
  EXPECT_EQ(pstr(p + 6 + 7), "Vestamo Design 10.2.0");

  Handle hMap = GetResource(kMapCharsResType, 129);
  ASSERT_NE(hMap, nullptr);
  ASSERT_EQ(GetHandleSize(hMap), 256);
  // The cast is needed because plain char may be signed, and bytes from 128 up would then compare
  // as negative numbers.
  for (int i = 0; i < 256; i++) ASSERT_EQ(static_cast<unsigned char>((*hMap)[i]), i);
}

TEST_F(CompiledFile, NamesCountsAndIndexedAccess) {
  const ResType alrt = FOUR_CC('A', 'L', 'R', 'T');
  // The literal is split after the length byte because a hex escape takes in all hex digits that
  // follow: "\x05Fatal" would read F and a as part of the number.
  Handle hFatal = GetNamedResource(alrt, reinterpret_cast<const unsigned char *>("\x05"
                                                                                 "Fatal"));
  ASSERT_NE(hFatal, nullptr);
  EXPECT_EQ(hFatal, GetResource(alrt, 500)) << "the same resource gives the same handle";
  // Names match by exact case: "fatal" does not find "Fatal".
  EXPECT_EQ(GetNamedResource(alrt, reinterpret_cast<const unsigned char *>("\x05"
                                                                           "fatal")),
            nullptr);
  EXPECT_EQ(ResError(), resNotFound);

  EXPECT_EQ(CountResources(alrt), 2);
  EXPECT_EQ(CountResources(FOUR_CC('M', 'E', 'N', 'U')), 0);
  short id = 0;
  ResType type = 0;
  Str255 name;
  GetResInfo(GetIndResource(alrt, 1), &id, &type, name); // in number order: -4 first
  EXPECT_EQ(id, -4);
  EXPECT_EQ(type, alrt);
  EXPECT_EQ(pstr(name), "Second");
  // Indices run from 1 to the count, so with two 'ALRT' resources 3 is the first one past the end.
  EXPECT_EQ(GetIndResource(alrt, 3), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  GetResInfo(GetResource(kStringResType, 1281), &id, nullptr, name);
  EXPECT_EQ(pstr(name), "") << "an unnamed resource has an empty name";
}

// The layout, byte for byte, for one named and one unnamed resource: the writer and the reader's
// table must agree without the reader's help.
TEST(ResourceLayout, MatchesTheDocumentedTable) {
  std::vector<uint8_t> aBytes;
  std::string error;
  // The resources are given in the opposite order to the one expected in the file: 'STR ' -2 is
  // written second here but comes first in the index and in the data.
  ASSERT_TRUE(rescomp::compileResourceText("'zzzz' 7 \"N\" { hex \"AB\" } 'STR ' -2 { \"hi\" }",
                                           "t", aBytes, error))
      << error;
  // Numbers are big-endian. An index entry takes 20 bytes: type (4), number (2), two zero bytes,
  // data offset (4), data length (4) and name offset (4), with both offsets counted from the start
  // of their area. 'STR ' has data offset 0, length 3 and name offset 0xFFFFFFFF, meaning no name;
  // 'zzzz' has data offset 3, length 1 and name offset 0.
  const std::vector<uint8_t> aExpected = {
      'V', 'R', 'E',  'S',  0,    1,    0,   0, // magic, version, reserved
      0,   0,   0,    2,                        // two resources
      0,   0,   0,    32,                       // index right after the header
      0,   0,   0,    72,   0,    0,    0,   2, // names at 32 + 2 * 20, two bytes
      0,   0,   0,    74,   0,    0,    0,   4, // data after the names, four bytes
      'S', 'T', 'R',  ' ',  0xFF, 0xFE, 0,   0,   0,   0,   0, 0, 0, 0,
      0,   3,   0xFF, 0xFF, 0xFF, 0xFF, 'z', 'z', 'z', 'z', 0, 7, 0, 0,
      0,   0,   0,    3,    0,    0,    0,   1,   0,   0,   0, 0, 1, 'N', // name area
      2,   'h', 'i',  0xAB,                                               // data area
  };
  EXPECT_EQ(aBytes, aExpected);
}

TEST(ResourceSourceErrors, NameTheLineAndTheFault) {
  struct Case {
    const char *zSource;
    const char *zError; // expected start of the message
  } aCase[] = {
      {"'STR#' 1 {\n 1 \"open", "s.txt:2: string not closed on its line"},
      {"'STR' 1 { }", "s.txt:1: a type is four characters"},
      {"'STR#' 1 { 2 \"b\"\n 2 \"c\" }", "s.txt:2: entry indices must increase"},
      {"'STR#' 1 { 0 \"a\" }", "s.txt:1: entry index out of range"},
      {"'STR#' 40000 { }", "s.txt:1: resource number out of range"},
      {"'STR ' 1 { \"\xC3\xA9\" }", "s.txt:1: only printable ASCII"},
      {"'STR ' 1 { \"\\q\" }", "s.txt:1: unknown escape"},
      {"'MAPC' 129 { hex \"00\" }", "s.txt:1: 'MAPC' needs exactly 256 bytes, has 1"},
      {"'PICT' 1 { hex \"0\" }", "s.txt:1: hex digits come in pairs"},
      {"'PICT' 1 { hex \"0g\" }", "s.txt:1: not a hex digit"},
      {"'vers' 1 { version 1 2 3 region 0 short \"a\" }", "s.txt:1: 'vers' needs its 'long' field"},
      {"'vers' 1 { region 0 region 1 }", "s.txt:1: 'region' given twice"},
      {"'STR ' 1 {\n\n \"a\" ", "s.txt:3: unexpected end of source; expected '}'"},
      {"'STR ' 010x { \"a\" }", "s.txt:1: bad number"},
  };
  for (const Case &c : aCase) {
    std::vector<uint8_t> aBytes;
    std::string error;
    EXPECT_FALSE(rescomp::compileResourceText(c.zSource, "s.txt", aBytes, error)) << c.zSource;
    // rfind with position 0 can match only at the start of the message, so this is a prefix test;
    // details may follow the expected text.
    EXPECT_EQ(error.rfind(c.zError, 0), 0u) << "source: " << c.zSource << "\nerror: " << error;
  }
  // One more than the 255 characters a length byte can count, so this is the shortest text that
  // must be refused.
  std::string longText(256, 'a');
  std::vector<uint8_t> aBytes;
  std::string error;
  EXPECT_FALSE(
      rescomp::compileResourceText("'STR ' 1 { \"" + longText + "\" }", "s", aBytes, error));
  EXPECT_EQ(error, "s:1: string longer than 255 bytes");
}

TEST(ResourceSourceErrors, SameResourceInTwoSourcesNamesBothPlaces) {
  std::vector<rescomp::Resource> aResource;
  std::string error;
  ASSERT_TRUE(rescomp::parseResourceSource("'STR ' 5 { \"a\" }", "a.txt", aResource, error));
  // Parsing appends to the same list and does not look for duplicates, so both calls succeed. The
  // clash is found only when buildResourceFile sees all the resources together.
  ASSERT_TRUE(rescomp::parseResourceSource("\n'STR ' 5 { \"b\" }", "b.txt", aResource, error));
  std::vector<uint8_t> aBytes;
  EXPECT_FALSE(rescomp::buildResourceFile(aResource, aBytes, error));
  EXPECT_EQ(error, "b.txt:2: 'STR ' 5 is already defined at a.txt:1");
}

} // namespace
