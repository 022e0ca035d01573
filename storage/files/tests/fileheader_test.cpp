/*
 * fileheader_test.cpp: which headers the readers accept, and what they show for the others.
 */
#include "storage/files/fileheader.h"

#include <gtest/gtest.h>

#include <string>

#include "memfile.h"
#include "services/util/environment.h"
#include "services/ui/messages.h"

namespace {

using Bytes = std::vector<unsigned char>;

/* Version (big-endian), the flag byte and a tag. */
Bytes header(int version, const char *tag) {
  // The casts keep the low eight bits of each half, so 3000 (0x0BB8) becomes 0x0B, 0xB8 and then
  // the flag byte 0.
  Bytes b{static_cast<unsigned char>(version >> 8), static_cast<unsigned char>(version), 0};
  // strlen leaves out the terminating zero: a four-letter tag makes a header of exactly 7 bytes.
  b.insert(b.end(), tag, tag + strlen(tag));
  return b;
}

// In the table below a refused file has either an error or a message, not both; param is compared
// only when error is nonzero.
struct HeaderCase {
  const char *what;
  Bytes bytes;
  int accepted;        /* acceptFileHeader's result */
  short error;         /* entry of list 1000 shown, 0 none */
  const char *param;   /* its parameter */
  short message;       /* entry of list 1001 shown, 0 none */
};

TEST(FileHeader, AcceptsPatternDocumentsOf3000To3134Only) {
  const std::vector<HeaderCase> cases = {
      {"current document", {0x0C, 0x3E, 0x00, 'P', 'A', 'T', 'W'}, 1, 0, "", 0},
      {"oldest accepted", header(3000, "PATW"), 1, 0, "", 0},
      {"fourth letter unchecked", header(3134, "PATX"), 1, 0, "", 0},
      {"a garment's tag", header(3134, "GARW"), 0, 0, "", 41},
      {"2999 is too old", header(2999, "PATW"), 0, 26, "", 0},
      {"1011: no flag byte", {0x03, 0xF3, 'P', 'A', 'T', 'W'}, 0, 26, "", 0},
      {"3135 is too new", header(3135, "PATW"), 0, 16, "(version 3135)", 0},
      {"top bit set: unsigned, too new", header(0x8001, "PATW"), 0, 16, "(version 32769)", 0},
      {"stored 0xFFFF is a version", header(0xFFFF, "PATW"), 0, 16, "(version 65535)", 0},
      {"0xFFFF without its flag byte", {0xFF, 0xFF}, 0, 26, "", 0},
      {"empty file", {}, 0, 26, "", 0},
      {"version only", {0x0C, 0x3E}, 0, 26, "", 0},
      {"cut inside the tag", {0x0C, 0x3E, 0x00, 'P', 'A'}, 0, 26, "", 0},
  };
  for (const HeaderCase &c : cases) {
    MemFile f(c.bytes);
    alertLogClear();
    clearMessageLog();
    // 1 is a marker that none of the accepted versions equals. A refused header must leave it in
    // place, an accepted one must replace it with its own version.
    gReadFileVersion = 1;
    long version = 0;
    EXPECT_EQ(acceptFileHeader(f.ref, 'P', 'A', 'T', kMsgNotPatDoc, &version), c.accepted)
        << c.what;
    if (c.accepted) {
      EXPECT_EQ(gReadFileVersion, version) << c.what;
      // 2 bytes of version, 1 flag byte and 4 of tag.
      EXPECT_EQ(f.mem.iPos, 7) << c.what << ": nothing past the header is read";
    } else {
      EXPECT_EQ(gReadFileVersion, 1) << c.what;
    }
    EXPECT_EQ(gMessageCount, c.message ? 1 : 0) << c.what;
    if (c.message) {
      EXPECT_EQ(gLastMessage, c.message) << c.what;
    }
    // With no error expected there is nothing to find, so found starts true and the loop only has
    // to catch error entries that should not be there.
    bool found = c.error == 0;
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec rec;
      if (!alertLogGet(i, &rec) || rec.kind != kAlertLogError) continue;
      if (c.error != 0 && rec.entry == c.error) {
        found = true;
        // The logged text is a Pascal string: its length is in text[0] and the characters start at
        // text + 1.
        EXPECT_EQ(std::string(reinterpret_cast<char *>(rec.text) + 1, rec.text[0]), c.param)
            << c.what;
      }
      EXPECT_TRUE(c.error != 0) << c.what << ": no error expected, got " << rec.entry;
    }
    EXPECT_TRUE(found) << c.what << ": error " << c.error << " shown";
  }
}

TEST(FileHeader, WritesTheCurrentVersionAndFlagByte) {
  MemFile f;
  gWriteFileVersion = 0;
  // The flag shows up as the third byte, 0x01, and is put back to 0 right after the write so that
  // later tests do not inherit it.
  gNeedsFPU = 1;
  EXPECT_EQ(writeFileHeader(f.ref), 1);
  gNeedsFPU = 0;
  EXPECT_EQ(gWriteFileVersion, kCurFileVersion);
  EXPECT_EQ(f.bytes(), (Bytes{0x0C, 0x3E, 0x01}));
  f.mem.iPos = 0;
  EXPECT_EQ(readFileHeader(f.ref), 3134);
}

TEST(FileHeader, ReadsNoFlagByteBefore1012) {
  // 0x03F3 is 1011, one below the first version with a flag byte, so 0x77 must stay unread and the
  // position stop at 2.
  MemFile f({0x03, 0xF3, 0x77});
  EXPECT_EQ(readFileHeader(f.ref), 1011);
  EXPECT_EQ(f.mem.iPos, 2);
}

TEST(FileHeader, TellsAShortReadFromAStoredValue) {
  // 65535 is a version that needs a flag byte: with the byte it is returned as stored, without it
  // the result is -1. Version 0 needs none, so two bytes are enough.
  const std::vector<std::pair<Bytes, long>> cases = {
      {{0xFF, 0xFF, 0x00}, 65535}, {{0x00, 0x00}, 0}, {{0xFF, 0xFF}, -1}, {{0xFF}, -1}, {{}, -1}};
  for (const auto &[bytes, expected] : cases) {
    MemFile f(bytes);
    EXPECT_EQ(readFileHeader(f.ref), expected) << bytes.size() << " bytes";
  }
}

}  // namespace
