/*
 * primitives_test.cpp: the big-endian fields byte for byte, and their failures.
 */
#include "storage/files/primitives.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "memfile.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "storage/files/fileheader.h"

namespace {

using Bytes = std::vector<unsigned char>;

// One field to write: the call, given the file's reference number, and the bytes it must produce.
// The byte-for-byte test and the full-disk test share the table, so a case added there is covered
// by both.
struct WriteCase {
  const char *what;
  std::function<int(short)> write;
  Bytes expect;
};

// The stored form of a Pascal string of n equal characters. n must not exceed 255, the most its
// single length byte can hold.
Bytes pstr(int n, unsigned char c) {
  Bytes b{static_cast<unsigned char>(n)};
  b.insert(b.end(), n, c);
  return b;
}

std::vector<WriteCase> writeCases() {
  // The lambdas use these strings after writeCases has returned, and without capturing them, which
  // works only because they are static.
  static Str255 empty = {0};
  static Str255 ab = {2, 'a', 'b'};
  static Str255 full;
  full[0] = 255;
  memset(full + 1, 'x', 255);
  // Points go out x first, but a DRect puts y before x in each corner. Rect sides are shorts
  // widened to four bytes with their sign, so -400 ends up as FF FF FE 70, while colour parts are
  // widened with zeros. A text style is 2 + 1 + 2 + 12 = 17 bytes.
  return {
      {"long 1", [](short r) { return writeBELong(1, r); }, {0, 0, 0, 1}},
      {"long -2", [](short r) { return writeBEInt32(-2, r); }, {0xFF, 0xFF, 0xFF, 0xFE}},
      {"short -1", [](short r) { return writeBEShort(-1, r); }, {0xFF, 0xFF}},
      {"short 0x0C3E", [](short r) { return writeBEShort(0x0C3E, r); }, {0x0C, 0x3E}},
      {"byte", [](short r) { return writeFileByte(0xA5, r); }, {0xA5}},
      {"double 1.0", [](short r) { return writeBEDouble(1.0, r); },
       {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
      {"point (1, -2)", [](short r) { return writeBEDoublePair(DPoint{1.0, -2.0}, r); },
       {0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
      {"DRect (1,2)-(3,4) as 2, 1, 4, 3",
       [](short r) { return writeBEDRect(DRect{1.0, 2.0, 3.0, 4.0}, r); },
       {0x40, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0,
        0x40, 0x10, 0, 0, 0, 0, 0, 0, 0x40, 0x08, 0, 0, 0, 0, 0, 0}},
      {"Rect with top -1", [](short r) { return writeBERect(Rect{-1, 2, 300, -400}, r); },
       {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0, 0, 0x01, 0x2C, 0xFF, 0xFF, 0xFE, 0x70}},
      {"RGB zero-extended", [](short r) { return writeBERGBColor(RGBColor{0xFFFF, 0x8000, 1}, r); },
       {0, 0, 0xFF, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 1}},
      {"text style, 17 bytes",
       [](short r) { return writeTextStyle(TextStyle{3, 0x05, 12, {1, 2, 3}}, r); },
       {0, 3, 0x05, 0, 12, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}},
      {"string ab", [](short r) { return writePString(ab, r); }, {2, 'a', 'b'}},
      {"string chars ab", [](short r) { return writePStringChars(ab, r); }, {'a', 'b'}},
      {"empty string", [](short r) { return writePString(empty, r); }, {0}},
      {"255 characters", [](short r) { return writePString(full, r); }, pstr(255, 'x')},
      {"tag PAT", [](short r) { return writeFileTag('P', 'A', 'T', r); }, {'P', 'A', 'T', 'W'}},
      {"long array", [](short r) {
         int32_t a[2] = {1, -1};
         return writeBELongArray(a, 2, r);
       }, {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
}

class Primitives : public ::testing::Test {
 protected:
  void SetUp() override { alertLogClear(); }
};

TEST_F(Primitives, WriteTheFieldsByteForByteAndReadThemBack) {
  for (const WriteCase &c : writeCases()) {
    // A new stream for each case, so the bytes compared are those of this field alone.
    MemFile f;
    EXPECT_EQ(c.write(f.ref), 1) << c.what;
    EXPECT_EQ(f.bytes(), c.expect) << c.what;
  }
  EXPECT_EQ(alertLogCount(), 0);
}

TEST_F(Primitives, ReadsGiveTheWrittenValues) {
  MemFile f;
  Str255 name = {3, 'B', 'a', 'c'};
  // A negative font and a face with its top bit set show whether the short is read as signed and
  // the byte as unsigned.
  TextStyle style{-7, 0x81, 24, {65535, 0, 4660}};
  DPoint pts[3] = {{1.5, -2.25}, {0, 1e300}, {-0.0, 3}};
  // The file does not mark where a field begins or what it is, so the reads below must come in
  // exactly this order.
  ASSERT_TRUE(writeBEShort(-12345, f.ref) && writeBELong(-123456789, f.ref) &&
              writeBEDouble(-3.75, f.ref) && writeBEDRect(DRect{-1, -2, 3, 4}, f.ref) &&
              writeBERect(Rect{-5, 6, 7, -8}, f.ref) && writeTextStyle(style, f.ref) &&
              writePString(name, f.ref) && writeBEDPointArray(pts, 3, f.ref));
  // 131 bytes in all: the string takes 3 characters and a length byte, the three points 16 bytes
  // each.
  ASSERT_EQ(f.mem.nLen, 2 + 4 + 8 + 32 + 16 + 17 + 4 + 48);
  f.mem.iPos = 0;
  int16_t s = 0;
  int32_t l = 0;
  double d = 0;
  DRect dr{};
  Rect r{};
  TextStyle ts{};
  Str255 back;
  DPoint ptsBack[3];
  ASSERT_TRUE(readBEShort(&s, f.ref) && readBELong(&l, f.ref) && readBEDouble(&d, f.ref) &&
              readBEDRect(&dr, f.ref) && readBERect(&r, f.ref) && readTextStyle(&ts, f.ref) &&
              readPString(back, f.ref) && readBEDPointArray(ptsBack, 3, f.ref));
  EXPECT_EQ(s, -12345);
  EXPECT_EQ(l, -123456789);
  EXPECT_EQ(d, -3.75);
  EXPECT_TRUE(dr.x0 == -1 && dr.y0 == -2 && dr.x1 == 3 && dr.y1 == 4);
  EXPECT_TRUE(r.top == -5 && r.left == 6 && r.bottom == 7 && r.right == -8);
  EXPECT_TRUE(ts.tsFont == -7 && ts.tsFace == 0x81 && ts.tsSize == 24 &&
              ts.tsColor.red == 65535 && ts.tsColor.blue == 4660);
  // Only the length byte and the three characters are compared; the rest of back was never set.
  EXPECT_EQ(memcmp(back, name, 4), 0);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(ptsBack[i].x == pts[i].x && ptsBack[i].y == pts[i].y);
}

TEST_F(Primitives, RectAndColourReadsKeepTheLow16Bits) {
  // The first long, 0x0001FFFF, keeps 0xFFFF, which is -1 as a signed short. After the 16 bytes of
  // the Rect comes red, 0x12345678, which keeps 0x5678.
  MemFile f({0x00, 0x01, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
             0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0, 0, 0, 0, 0});
  Rect r{};
  RGBColor c{};
  ASSERT_TRUE(readBERect(&r, f.ref));
  ASSERT_TRUE(readBERGBColor(&c, f.ref));
  EXPECT_EQ(r.top, -1);
  EXPECT_EQ(c.red, 0x5678);
}

TEST_F(Primitives, EveryReaderFailsOnAShortRead) {
  /* Each reader gets one byte less than its field. */
  struct ReadCase {
    const char *what;
    long size;
    std::function<int(short)> read;
  };
  // Static so that the string reader's lambda can use it without a capture.
  static Str255 buf;
  const std::vector<ReadCase> cases = {
      {"byte", 1, [](short r) { uint8_t b; return readFileByte(&b, r); }},
      {"short", 2, [](short r) { int16_t v; return readBEShort(&v, r); }},
      {"long", 4, [](short r) { int32_t v; return readBELong(&v, r); }},
      {"double", 8, [](short r) { double v; return readBEDouble(&v, r); }},
      {"point", 16, [](short r) { DPoint p; return readBEDoublePair(&p, r); }},
      {"DRect", 32, [](short r) { DRect v; return readBEDRect(&v, r); }},
      {"Rect", 16, [](short r) { Rect v; return readBERect(&v, r); }},
      {"RGB", 12, [](short r) { RGBColor v; return readBERGBColor(&v, r); }},
      {"text style", 17, [](short r) { TextStyle v; return readTextStyle(&v, r); }},
      {"tag", 4, [](short r) { unsigned char a, b, c, d; return readFileTag(&a, &b, &c, &d, r); }},
      {"string of 3", 4, [](short r) { return readPString(buf, r); }},
      {"long array", 8, [](short r) { int32_t a[2]; return readBELongArray(a, 2, r); }},
      {"double array", 16, [](short r) { double a[2]; return readBEDoubleArray(a, 2, r); }},
      {"point array", 32, [](short r) { DPoint a[2]; return readBEDPointArray(a, 2, r); }},
      {"block", 5, [](short r) { char a[5]; return readFileBlock(a, 5, r); }},
  };
  for (const ReadCase &c : cases) {
    // The filler value 3 matters for the string case: its first byte is read as a length of 3, and
    // only two characters follow.
    Bytes bytes(static_cast<size_t>(c.size - 1), 3);
    MemFile f(bytes);
    alertLogClear();
    EXPECT_EQ(c.read(f.ref), 0) << c.what;
    // Exactly one entry, so a reader made of several fields must not report again for the parts
    // after the one that failed.
    EXPECT_EQ(shownErrors(), std::vector<short>{10}) << c.what << ": one read error";
  }
}

TEST_F(Primitives, EveryWriterFailsOnAFullDisk) {
  for (const WriteCase &c : writeCases()) {
    /* Room for all but the last byte, and for nothing at all. */
    for (long room : {static_cast<long>(c.expect.size()) - 1, 0L}) {
      MemFile f;
      f.limitTo(room);
      alertLogClear();
      EXPECT_EQ(c.write(f.ref), 0) << c.what << " with room for " << room;
      EXPECT_FALSE(shownErrors().empty()) << c.what;
      // Only the first entry is fixed, since a writer of several parts may go on and report more
      // than one error.
      EXPECT_EQ(shownErrors()[0], 6) << c.what << ": disk full";
    }
  }
}

TEST_F(Primitives, ArrayWritersLeaveTheCallersDataInHostOrder) {
  DPoint pts[2] = {{1.25, -7}, {1e-9, 42}};
  double ds[2] = {0.5, -0.125};
  // A capacity of 10 runs out inside the second double of the first point, so the writer fails
  // with part of the array already out.
  for (long room : {-1L, 10L}) {  /* unlimited, and failing part-way */
    MemFile f;
    f.limitTo(room);
    int okPts = writeBEDPointArray(pts, 2, f.ref);
    int okDs = writeBEDoubleArray(ds, 2, f.ref);
    EXPECT_EQ(okPts && okDs, room < 0 ? 1 : 0);
    // Exact comparison is right here: the values were never computed with, so a difference means
    // the writer left bytes swapped.
    EXPECT_TRUE(pts[0].x == 1.25 && pts[0].y == -7 && pts[1].x == 1e-9 && pts[1].y == 42);
    EXPECT_TRUE(ds[0] == 0.5 && ds[1] == -0.125);
  }
}

TEST_F(Primitives, PointPairWritesYEvenWhenXFailed) {
  MemFile f;
  f.limitTo(0);
  EXPECT_EQ(writeBEDoublePair(DPoint{1, 2}, f.ref), 0);
  // One error for each double: y is still tried after x has failed, and the result is 0 all the
  // same.
  EXPECT_EQ(shownErrors().size(), 2u) << "both halves were tried";
}

// A name is a length byte, its characters and a zero byte; the length byte is signed for every
// reader of the format, so a stored name holds at most 127 characters.
TEST_F(Primitives, NamesAreStoredWithASignedLengthByte) {
  long savedVersion = gReadFileVersion;
  // readName picks the stored form by this version, so it is set to a current one here and the
  // former value put back at the end.
  gReadFileVersion = 3134;
  struct {
    std::string name;
    size_t stored;
  } cases[] = {{"ab", 2}, {"", 0}, {std::string(127, 'n'), 127}, {std::string(128, 'n'), 127},
               {std::string(200, 'z'), 127}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name.size());
    MemFile f;
    ASSERT_EQ(saveName(c.name.c_str(), f.ref), 1);
    // The expected bytes for a name of 128 characters are the length 127, the first 127 characters
    // and the zero byte, 129 in all; a name of exactly 127 is stored whole.
    Bytes want{static_cast<unsigned char>(c.stored)};
    want.insert(want.end(), c.name.begin(), c.name.begin() + c.stored);
    want.push_back(0);
    EXPECT_EQ(f.bytes(), want);
    MemFile g(f.bytes());
    char *p = readName(g.ref);
    // The two checks tell apart two failures: kReadNameFailed for bytes that cannot be read, nil
    // for a block that cannot be allocated. Any other pointer belongs to the caller, who disposes
    // it.
    ASSERT_NE(p, kReadNameFailed);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p), c.name.substr(0, c.stored));
    DisposePtr(p);
  }
  // A nil name is reported and stored empty.
  MemFile f;
  EXPECT_EQ(saveName(nullptr, f.ref), 1);
  EXPECT_EQ(f.bytes(), (Bytes{0, 0}));
  // The log was last cleared in SetUp, so a count of one also shows that shortening the long names
  // above raised no alert.
  EXPECT_EQ(alertLogCount(), 1);
  gReadFileVersion = savedVersion;
}

TEST_F(Primitives, ANameRunningPastTheEndFailsWithoutAllocating) {
  long savedVersion = gReadFileVersion;
  gReadFileVersion = 3134;
  struct {
    const char *what;
    Bytes bytes;
  } cases[] = {{"length past the end", {5, 'a', 'b', 0}},
               {"length byte 200 read unsigned", Bytes{200, 'a', 'b', 0}},
               {"terminator missing", {2, 'a', 'b'}},
               {"no length byte", {}}};
  for (const auto &c : cases) {
    MemFile f(c.bytes);
    // The number of live blocks must be the same after the failed read, so no block is left behind
    // that nobody could free.
    long live = tbMemLiveBlocks();
    EXPECT_EQ(readName(f.ref), kReadNameFailed) << c.what;
    EXPECT_EQ(tbMemLiveBlocks(), live) << c.what;
  }
  // Files of version 2000 and older hold the characters and a zero byte only.
  gReadFileVersion = 2000;
  // The 'x' after the zero byte must not become part of the name: in this form only the zero byte
  // ends it.
  MemFile old({'o', 'l', 'd', 0, 'x'});
  char *p = readName(old.ref);
  ASSERT_NE(p, kReadNameFailed);
  EXPECT_STREQ(p, "old");
  DisposePtr(p);
  // With no zero byte before the end of the file the name has no end, and the read fails instead
  // of returning "ol".
  MemFile unended({'o', 'l'});
  EXPECT_EQ(readName(unended.ref), kReadNameFailed);
  gReadFileVersion = savedVersion;
}

/* A holder that rewrites its names in place asks for blocks of a least size: the block has
   room for that many bytes however short the stored name, and for the whole name when it is
   longer, from either name form. */
TEST_F(Primitives, ANameReadIntoABlockHasRoomForTheLeastSizeAskedFor) {
  long savedVersion = gReadFileVersion;
  const std::string longer(40, 'w');
  struct {
    long version;
    Bytes bytes;
    std::string name;
  } cases[] = {{3134, {2, 'a', 'b', 0}, "ab"},
               {3134, {0, 0}, ""},
               {3134, Bytes{40}, longer},
               {2000, {'a', 'b', 0}, "ab"}};
  // The third case has only its length byte, 40, in the table; its characters and zero byte are
  // added here.
  cases[2].bytes.insert(cases[2].bytes.end(), longer.begin(), longer.end());
  cases[2].bytes.push_back(0);
  for (auto &c : cases) {
    SCOPED_TRACE(c.name.size());
    gReadFileVersion = c.version;
    MemFile f(c.bytes);
    char *p = readNameBlock(f.ref, 32);
    ASSERT_NE(p, kReadNameFailed);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p), c.name);
    // The larger of the least size and the name with its zero byte: 32 for "ab" and for the empty
    // name, 41 for the name of 40 characters.
    const size_t room = c.name.size() + 1 > 32 ? c.name.size() + 1 : 32;
    // Writes to every byte the block should have, the last one being the zero set on the next
    // line.
    memset(p, 'x', room - 1);  /* the sanitizer tree reports a block shorter than room */
    p[room - 1] = 0;
    DisposePtr(p);
  }
  gReadFileVersion = savedVersion;
}

/* Names read one after another each leave the mark right after their terminator byte, also a
   damaged one (a name ends at its length however the next byte reads); a block that cannot be
   allocated costs the length byte only, as the name's bytes are never read then. */
TEST_F(Primitives, NamesInARowEachEndAfterTheirTerminator) {
  long savedVersion = gReadFileVersion;
  gReadFileVersion = 3134;
  // The names end at 4, 6, 11 and 14. "cde" has 'X' where its zero byte should be; that byte is
  // still passed over, so the next length read is the 1 before 'f'. The closing 0x5A shows that
  // the last name took no byte too many.
  MemFile f({2, 'a', 'b', 0, 0, 0, 3, 'c', 'd', 'e', 'X', 1, 'f', 0, 0x5A});
  const char *want[] = {"ab", "", "cde", "f"};
  for (const char *w : want) {
    char *p = readNameBlock(f.ref, 32);
    ASSERT_NE(p, kReadNameFailed) << w;
    ASSERT_NE(p, nullptr) << w;
    EXPECT_STREQ(p, w);
    DisposePtr(p);
  }
  uint8_t last = 0;
  ASSERT_EQ(readFileByte(&last, f.ref), 1);
  EXPECT_EQ(last, 0x5A);

  MemFile g({2, 'g', 'h', 0});
  // Makes the allocation inside readNameBlock fail. The result is then nil and not
  // kReadNameFailed, since the file itself is sound.
  tbMemFailAfter(1, 0);
  EXPECT_EQ(readNameBlock(g.ref, 32), nullptr);
  EXPECT_TRUE(gMemFailed);
  // Cleared by hand so that later tests do not start with a memory failure pending.
  gMemFailed = 0;
  uint8_t next = 0;
  ASSERT_EQ(readFileByte(&next, g.ref), 1);
  // Reading goes on at the name's first character, so a caller that carries on after nil is not
  // placed at the next field.
  EXPECT_EQ(next, 'g');
  gReadFileVersion = savedVersion;
}

}  // namespace

namespace {

/* The fields added for the marker file: their bytes, their values read back, and the refusal of
   a field that runs past the end of the file. */
TEST(PrimitivesMarkerFields, WriteReadAndRefuseWhatPassesTheEnd) {
  MemFile f;
  int16_t shorts[3] = {1, -2, 0x1234};
  double quad[4] = {1.0, -2.0, 0.5, 3.0};
  ASSERT_EQ(writeBEShortArray(shorts, 3, f.ref), 1);
  EXPECT_EQ(shorts[2], 0x1234);  /* host order again */
  ASSERT_EQ(writeBEQuadDouble(quad, f.ref), 1);
  // A flag byte and four longs are what readFlagBox reads as one field. The second box has no flag
  // byte and is read by readBELongQuad.
  ASSERT_EQ(writeFileByte(7, f.ref), 1);
  int32_t box[4] = {-1, 2, 70000, 4};
  ASSERT_EQ(writeBELongArray(box, 4, f.ref), 1);
  ASSERT_EQ(writeBELongArray(box, 4, f.ref), 1);
  Bytes b = f.bytes();
  // 6 bytes of shorts, 32 of doubles, the flag byte and two boxes of 16 each.
  ASSERT_EQ(b.size(), 6u + 32u + 1u + 32u);
  EXPECT_EQ((Bytes{b.begin(), b.begin() + 6}), (Bytes{0, 1, 0xFF, 0xFE, 0x12, 0x34}));

  ASSERT_EQ(setDocFilePos(f.ref, 0), 1);
  int16_t s2[3] = {};
  double q2[4] = {};
  ASSERT_EQ(readBEShortArray(s2, 3, f.ref), 1);
  EXPECT_EQ(s2[1], -2);
  ASSERT_EQ(readBEQuadDouble(q2, f.ref), 1);
  EXPECT_EQ(q2[1], -2.0);
  EXPECT_EQ(q2[3], 3.0);
  uint8_t flag = 0;
  int32_t b2[4] = {};
  ASSERT_EQ(readFlagBox(&flag, b2, f.ref), 1);
  EXPECT_EQ(flag, 7);
  // 70000 does not fit in 16 bits: the box keeps it as a long, while the Rect read next keeps only
  // the low half, 4464.
  EXPECT_EQ(b2[2], 70000);
  Rect r{};
  ASSERT_EQ(readBELongQuad(&r, f.ref), 1);
  EXPECT_EQ(r.top, -1);
  EXPECT_EQ(r.bottom, static_cast<short>(70000 & 0xFFFF));

  /* At the end: every one refuses, and a huge or negative count reads nothing. */
  alertLogClear();
  EXPECT_EQ(readBEShortArray(s2, 1, f.ref), 0);
  EXPECT_EQ(readBEShortArray(s2, -1, f.ref), 0);
  EXPECT_EQ(readBEQuadDouble(q2, f.ref), 0);
  EXPECT_EQ(readFlagBox(&flag, b2, f.ref), 0);
  EXPECT_EQ(readBELongQuad(&r, f.ref), 0);
  // Back at the start there are 71 bytes to read, so the refusal below comes from the count alone.
  // 0x40000000 shorts would be 2147483648 bytes, one more than a signed 32-bit length can hold,
  // and s2 has room for three.
  ASSERT_EQ(setDocFilePos(f.ref, 0), 1);
  EXPECT_EQ(readBEShortArray(s2, 0x40000000L, f.ref), 0);
  // A count of zero is no error: nothing is read and the call succeeds.
  EXPECT_EQ(readBEShortArray(s2, 0, f.ref), 1);
}

}  // namespace
