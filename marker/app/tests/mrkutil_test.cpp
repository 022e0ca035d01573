// The marker's small shared routines: conversions, the fold opening, strings within their
// limits, the Greek texts of label files within the buffer they are given, and the point
// lists skipped in pattern files.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "marker/app/commands/mrkutil.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "storage/files/primitives.h"
#include "services/util/versioninfo.h"

namespace {

// A Pascal string keeps its length in byte 0 and its characters from byte 1 on, with no
// terminator, so the length is passed explicitly and bytes of any value survive the conversion.
std::string text(ConstStringPtr s) { return std::string((const char *)s + 1, s[0]); }

// Both separators count in the same path, whichever comes last. When the leaf itself exceeds 255
// characters, the result is cut from the start of the whole path, not from the leaf: 3 characters
// of "C:\" and 252 of the 260 y's.
TEST(MrkUtil, PathLeafIsTheTextAfterTheLastSlashOrBackslashOrTheFirst255Characters) {
  struct Case {
    std::string path, leaf;
  } aCase[] = {
      {"C:\\markers\\shirts\\a.MRK", "a.MRK"},
      {"/home/cutting/markers/CUT.HPGL", "CUT.HPGL"},
      {"/home/a\\b/c\\d.PLT", "d.PLT"},
      {"a.MRK", "a.MRK"},
      {std::string(300, 'x'), std::string(255, 'x')},
      {"C:\\" + std::string(260, 'y'), "C:\\" + std::string(252, 'y')},  /* a leaf too long */
      {"", ""},
  };
  for (const Case &c : aCase) {
    Str255 out;
    fileNameFromPath(c.path.c_str(), out);
    EXPECT_EQ(text(out), c.leaf) << c.path.size();
  }
}

TEST(MrkUtil, ConversionsTruncateTowardZeroAndKeepTheRectangleOrder) {
  Point p;
  dPtToPtTrunc(-1.7, 2.9, &p);
  EXPECT_EQ(p.h, -1);
  EXPECT_EQ(p.v, 2);
  double x0, y0, x1, y1;
  // A Point lists v before h, so {10, 20} means y 10 and x 20; the doubles come out x first.
  rectToDoubles(Point{10, 20}, Point{30, 40}, &x0, &y0, &x1, &y1);
  EXPECT_EQ(x0, 20);
  EXPECT_EQ(y0, 10);
  EXPECT_EQ(x1, 40);
  EXPECT_EQ(y1, 30);
  EXPECT_EQ(signLike(2.0, -1.0), -2.0);
  // Negative zero does not count as negative here, unlike with copysign, which would give -2.0.
  EXPECT_EQ(signLike(2.0, -0.0), 2.0);
  // A positive second argument returns the first unchanged; it does not make a negative value
  // positive.
  EXPECT_EQ(signLike(-2.0, 3.0), -2.0);
  EXPECT_FALSE(isNotRightAngle(DPoint{5, 0}, DPoint{0, 0}, DPoint{0, 5}, 0.01));
  // The middle point is the corner. This triangle does have a right angle, but at (5, 0), the
  // first point, so it must not count.
  EXPECT_TRUE(isNotRightAngle(DPoint{5, 0}, DPoint{0, 0}, DPoint{5, 5}, 0.01));
  // With an arm of length zero the dot product is 0 as well, which alone would look like a right
  // angle.
  EXPECT_TRUE(isNotRightAngle(DPoint{0, 0}, DPoint{0, 0}, DPoint{5, 5}, 0.01));  /* no line */
}

// The limit is 254 although a Str255 can hold 255: 250 + 4 passes, 250 + 5 is refused. A count of
// zero or less is refused too, and a refusal leaves the length as it was.
TEST(MrkUtil, PaddingStopsAt254Characters) {
  struct Case {
    int length;
    long n;
    int ok;
  } aCase[] = {{250, 4, 1}, {250, 5, 0}, {0, 0, 0}, {0, -3, 0}, {10, 1, 1}};
  for (const Case &c : aCase) {
    Str255 s;
    s[0] = (unsigned char)c.length;
    memset(s + 1, 'a', (size_t)c.length);
    EXPECT_EQ(padPStr(s, c.n), c.ok) << c.length << " + " << c.n;
    EXPECT_EQ(s[0], c.ok ? c.length + c.n : c.length);
    if (c.ok) {
      EXPECT_EQ(s[s[0]], ' ');
    }
  }
}

TEST(MrkUtil, MirrorAcrossVerticalHorizontalAndSlantedLines) {
  struct Case {
    DPoint p, a, b, expect;
  } aCase[] = {
      {{3, 1}, {0, 0}, {0, 5}, {-3, 1}},
      {{3, 1}, {0, 2}, {7, 2}, {3, 3}},
      {{2, 0}, {0, 0}, {1, 1}, {0, 2}},
      {{2, 2}, {0, 0}, {1, 1}, {2, 2}},  /* on the line: itself */
  };
  for (const Case &c : aCase) {
    // The start values match no expected result, so an output left unwritten fails the test.
    double x = 99, y = 99;
    EXPECT_EQ(mirrorPtAcrossLine(c.p, c.a, c.b, &x, &y), 1);
    EXPECT_NEAR(x, c.expect.x, 1e-9);
    EXPECT_NEAR(y, c.expect.y, 1e-9);
  }
}

TEST(MrkUtil, UnfoldingARingAboutItsFoldEdgeMirrorsTheOtherPoints) {
  /* A square with its fold edge from point 0 (0, 0) to point 1 (0, 10). */
  const DPoint aSquare[4] = {{0, 0}, {0, 10}, {5, 10}, {5, 0}};
  Handle h = NewHandle(sizeof aSquare);
  memcpy(*h, aSquare, sizeof aSquare);
  long count = 0;
  // The two ends of the fold edge lie on the mirror line and appear once, the other points twice:
  // 2 * 4 - 2 = 6. The new ring starts at the edge's second point, runs through the original to
  // its first, then takes the mirrored points in reverse order, (5, 0) as (-5, 0) before (5, 10)
  // as (-5, 10).
  Handle out = unfoldPolyAtEdge(h, 4, 0, &count);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(count, 6);
  ASSERT_EQ(GetHandleSize(out), (Size)(6 * sizeof(DPoint)));
  const DPoint aExpect[6] = {{0, 10}, {5, 10}, {5, 0}, {0, 0}, {-5, 0}, {-5, 10}};
  const DPoint *p = (const DPoint *)*out;
  for (int i = 0; i < 6; i++) {
    EXPECT_NEAR(p[i].x, aExpect[i].x, 1e-9) << i;
    EXPECT_NEAR(p[i].y, aExpect[i].y, 1e-9) << i;
  }
  // The result is a new handle owned by the caller; the input ring stays valid and is used again
  // below.
  DisposeHandle(out);
  /* A fold edge outside the ring gives nothing; so does a ring shorter than its count. */
  EXPECT_EQ(unfoldPolyAtEdge(h, 4, 4, &count), nullptr);
  EXPECT_EQ(unfoldPolyAtEdge(h, 4, -1, &count), nullptr);
  // The handle holds four points, so a count of five must be caught from its size before anything
  // is read past the end.
  EXPECT_EQ(unfoldPolyAtEdge(h, 5, 0, &count), nullptr);
  DisposeHandle(h);
}

TEST(MrkUtil, HighCharactersBecomeSpaces) {
  unsigned char a[] = {'A', 0x80, 0xFF, 'z', 0xC9};
  // The count alone sets the end: the fifth byte is high too, but stays because only four are
  // passed.
  blankHighChars(a, 4);
  EXPECT_EQ(std::string((const char *)a, 5), std::string("A  z\xC9"));
}

// The region code is a global that switches the transliteration on, so it is put back to 0 after
// each test.
class Greek : public ::testing::Test {
 protected:
  void SetUp() override { gRegionCode = 20; }
  void TearDown() override { gRegionCode = 0; }
};

TEST_F(Greek, LettersBecomeTwoAndOtherRegionsLeaveTheText) {
  char a[32] = "\xA3\xA5\xBE-\xF5\xEA\xE3.";
  transliterateGreek(a, sizeof a);
  EXPECT_STREQ(a, "THKSPS-thksps.");
  gRegionCode = 1;
  char b[8] = "\xA3x";
  transliterateGreek(b, sizeof b);
  EXPECT_STREQ(b, "\xA3x");
}

TEST_F(Greek, TheResultStaysWithinTheBufferAndTheInputLimit) {
  /* Capacity 6: five characters; the replacement that would take the sixth is left out. */
  char a[6 + 4];
  memset(a, '#', sizeof a);
  // The four characters and their terminator fill 5 bytes. "abTH" fits in 6, but a second "TH"
  // would need 7 with the terminator, so it is dropped whole rather than split.
  memcpy(a, "ab\xA3\xA3", 5);
  transliterateGreek(a, 6);
  EXPECT_STREQ(a, "abTH");
  EXPECT_EQ(a[6], '#') << "nothing beyond the capacity";
  /* 300 thetas in a large buffer: input stops once 256 characters are written. */
  std::string many(300, '\xA3');
  char big[600];
  memcpy(big, many.c_str(), many.size() + 1);
  transliterateGreek(big, sizeof big);
  EXPECT_EQ(strlen(big), 256u);
  /* At exactly the capacity of a plain text: capped at capacity - 1. */
  char c[5] = "abcd";
  transliterateGreek(c, 3);
  EXPECT_STREQ(c, "ab");
}

TEST(MrkUtil, ShortsBecomeSignExtendedLongs) {
  const int16_t a[3] = {-1, 32767, -32768};
  int32_t b[3] = {};
  // The sign must be carried into the upper half: -1 stays -1 and does not become 65535.
  copyShortsToLongs(a, b, 3);
  EXPECT_EQ(b[0], -1);
  EXPECT_EQ(b[1], 32767);
  EXPECT_EQ(b[2], -32768);
  Handle hs = NewHandle(sizeof a), hl = NewHandleClear(sizeof b);
  memcpy(*hs, a, sizeof a);
  // The destination handle is already large enough for three longs before the call.
  copyShortsToLongsH(hs, hl, 3);
  EXPECT_EQ(((int32_t *)*hl)[2], -32768);
  DisposeHandle(hs);
  DisposeHandle(hl);
}

} // namespace

#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/offscreen.h"
#include "storage/files/tests/memfile.h"

namespace {

/* The big-endian bytes of a point list: the count, then per record three doubles and a byte. */
std::vector<unsigned char> pointList(int32_t count, int records) {
  // The count and the number of records are given separately, so a list can claim more than it
  // holds. Two records make 4 + 2 * 25 = 54 bytes.
  std::vector<unsigned char> a;
  // The cast to unsigned keeps the shifts well defined for a negative count; -4 is written as FF
  // FF FF FC.
  for (int shift = 24; shift >= 0; shift -= 8) a.push_back((unsigned char)((uint32_t)count >> shift));
  for (int i = 0; i < records; i++) {
    for (int j = 0; j < 24; j++) a.push_back((unsigned char)(j == 0 ? 0x3F : 0));
    a.push_back(1);
  }
  return a;
}

// A zero or negative count is an empty list, and only the four count bytes are consumed. A count
// of 3 needs 75 bytes, but two records and the byte after them give 51. The largest count times 25
// overflows 32 bits and must still fail.
TEST(MrkUtil, PointListsAreSkippedWholeAndShortOnesFail) {
  struct Case {
    int32_t count;
    int records;
    int ok;
    long left;  /* bytes after it, when it was read whole */
  } aCase[] = {{2, 2, 1, 0}, {0, 0, 1, 0}, {-4, 0, 1, 0}, {3, 2, 0, -1}, {0x7FFFFFFF, 1, 0, -1}};
  for (const Case &c : aCase) {
    std::vector<unsigned char> bytes = pointList(c.count, c.records);
    // No byte of a record has this value, so a reader that stops short cannot pass by chance.
    bytes.push_back(0x55);  /* what follows the list */
    MemFile file(bytes);
    EXPECT_EQ(skipPointRecords(file.ref), c.ok) << c.count;
    if (c.ok) {
      uint8_t b = 0;
      EXPECT_TRUE(readFileByte(&b, file.ref));
      EXPECT_EQ(b, 0x55) << "the reader stands after the list";
    }
  }
  MemFile empty;
  EXPECT_EQ(skipPointRecords(empty.ref), 0);
}

TEST(MrkUtil, ATextTooWideForItsCellEndsInTheEllipsis) {
  GWorldPtr world = nullptr;
  Rect r = {0, 0, 8, 8};
  ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), 0);
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  // StringWidth measures with the font of the current port, so the test needs a port of its own
  // and restores the previous one before disposing of it.
  SetGWorld((CGrafPtr)world, nullptr);
  Str255 s;
  CopyCStringToPascal("Front panel", s);
  short width = StringWidth(s);
  // A width exactly equal to the text's counts as fitting.
  fitPStrToWidth(s, width);
  EXPECT_EQ(text(s), "Front panel") << "a text that fits is left alone";
  fitPStrToWidth(s, (short)(width / 2));
  ASSERT_GT(s[0], 1);
  EXPECT_EQ(s[s[0]], 0xC9);
  EXPECT_LE(StringWidth(s), width / 2);
  // Characters are removed from the end only: what stands before the ellipsis is still the
  // beginning of the original.
  EXPECT_EQ(text(s).substr(0, s[0] - 1), std::string("Front panel").substr(0, s[0] - 1));
  // The ellipsis stays even where it is wider than the cell, so at very small widths the result
  // can exceed the width asked for.
  fitPStrToWidth(s, 0);
  EXPECT_EQ(text(s), "\xC9") << "nothing left but the ellipsis";
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
}

} // namespace
