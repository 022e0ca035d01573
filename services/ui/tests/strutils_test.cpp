// The string, text-buffer and quadratic routines over their edge cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/scrap.h"
#include "services/ui/alerts.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "services/util/tests/pstrtest.h"

namespace {


// Runs the text, number, memory-block, picture, scrap and date helpers on boundary inputs and
// compares the exact results. Many tests walk a table of cases, and output variables often start
// with a wrong value so that a call that writes nothing is noticed. Plain TEST cases need no
// display, while those on StrUtilsUi open a window and make it the current port before drawing or
// editing. Allocation failures are injected with tbMemFailAfter, and the shared gMemFailed is
// cleared afterwards so that later tests start clean.
TEST(StrUtils, LengthPrefixedStrings) {
  unsigned char s[256];
  struct {
    long n;
    // The count is clamped to what one length byte can hold: 300 gives 255 blanks and -5 gives
    // none.
    size_t want;
  } blanks[] = {{300, 255}, {255, 255}, {1, 1}, {0, 0}, {-5, 0}};
  for (const auto &c : blanks) {
    makeBlankPStr(c.n, s);
    EXPECT_EQ(pstr(s), std::string(c.want, ' ')) << c.n;
  }
  PStr a("a");
  // Each append returns the new length, so the calls build on one another: 1 + 1 + 1 + 2 + 2 = 7.
  EXPECT_EQ(appendTab(a.b), 2);
  EXPECT_EQ(appendSpace(a.b), 3);
  EXPECT_EQ(appendCRLF(a.b), 5);
  EXPECT_EQ(appendLineEnd(a.b), 7);
  EXPECT_EQ(pstr(a.b), "a\t \r\n\r\n");
  PStr path("C:\\a\\b");
  escapeBackslashes(path.b);
  EXPECT_EQ(pstr(path.b), "C:\\\\a\\\\b");
  char text[] = "one\ntwo\rthree";
  // The line feed at index 3 does not stop the count, but the carriage return at index 7 does.
  // With a limit of 5 no return is met, and the limit itself comes back.
  EXPECT_EQ(countToCR(text, 0, 13), 7);
  EXPECT_EQ(countToCR(text, 0, 5), 5);
  lineBreaksToSpaces(0, 8, text);
  EXPECT_STREQ(text, "one two three");
}

TEST(StrUtils, TextToRealTakesACommaAndKeepsThePoint) {
  struct {
    const char *typed, *after;
    double want;
  } cases[] = {{"3,5", "3.5", 3.5}, {"abc", "abc", 0.0}, {"-2.25", "-2.25", -2.25},
               {"", "", 0.0}};
  for (const auto &c : cases) {
    PStr t(c.typed);
    // Starts at -1 so that the cases expecting 0.0 show that unreadable and empty text still store
    // a value.
    double v = -1;
    textToReal(t.b, &v);
    EXPECT_DOUBLE_EQ(v, c.want) << c.typed;
    EXPECT_EQ(pstr(t.b), c.after);
  }
  unsigned char out[256];
  realToText1(3.14159, out);
  EXPECT_EQ(pstr(out), "3.1");
  // The result is padded on the left to eight characters, with two decimals.
  realToText82(3.14159, out);
  EXPECT_EQ(pstr(out), "    3.14");
  realToText33(2.0, out);
  EXPECT_EQ(pstr(out), "2.000");
}

TEST(StrUtils, ZeroTerminatedStrings) {
  char list[256] = "";
  appendToNameList(list, "front");
  EXPECT_STREQ(list, "front");  // no leading separator
  appendToNameList(list, "back");
  // A name already in the list, an empty name and a null pointer each leave the list as it was.
  appendToNameList(list, "front");
  appendToNameList(list, "");
  appendToNameList(list, nullptr);
  EXPECT_STREQ(list, "front, back");
  std::string long240(241, 'x');  // 11 + 241 passes 251
  appendToNameList(list, long240.c_str());  // does not fit
  // The first name that does not fit adds the three dots; this second one must not add them again.
  appendToNameList(list, long240.c_str());
  EXPECT_STREQ(list, "front, back...");

  struct {
    const char *name;
    // Index of the first character behind the dot, 6 in shirt.txt. With 0 or -1 the name counts as
    // having no extension, so a.b keeps its own dot and becomes a.b.GAR.
    long pos;
    const char *want;
  } exts[] = {{"shirt.txt", 6, "shirt.GAR"},
              {"shirt", 0, "shirt.GAR"},
              {"shirt.backup", 6, "shirt.backup.GAR"},  // more than 4 behind the dot
              {"a.b", -1, "a.b.GAR"}};
  for (const auto &c : exts) {
    char name[64];
    strcpy(name, c.name);
    setFileExtension(name, c.pos, "GAR");
    EXPECT_STREQ(name, c.want) << c.name;
  }

  char s[] = "a-b-c";
  EXPECT_EQ(replaceChar(s, '-', '+'), s);
  EXPECT_STREQ(s, "a+b+c");
  replaceChars(s, "ab", '_');
  EXPECT_STREQ(s, "_+_+c");
  replaceChars(s, nullptr, '?');
  EXPECT_STREQ(s, "_+_+c");
  // The result is a new block that the caller releases with DisposePtr.
  char *p = copyWithoutChar("a+b+c", '+');
  EXPECT_STREQ(p, "abc");
  DisposePtr(p);
  EXPECT_EQ(copyWithoutChar(nullptr, '+'), nullptr);
  EXPECT_EQ(newCStrCopy(nullptr), nullptr);
  gMemFailed = 0;
  // The armed failure hits the copy of "abc" alone; newCStrFromPStr below succeeds without any
  // disarming.
  tbMemFailAfter(1, false);
  EXPECT_EQ(newCStrCopy("abc"), nullptr);
  EXPECT_EQ(gMemFailed, 1);
  gMemFailed = 0;
  PStr ps("hello");
  p = newCStrFromPStr(ps.b);
  EXPECT_STREQ(p, "hello");
  DisposePtr(p);
}

TEST(StrUtils, PutTextInHandleGrowsByOneStep) {
  Handle h = NewHandle(1024);
  std::string piece(600, 'p');
  EXPECT_EQ(putTextInHandle(piece.c_str(), 600, h, 0), 1);
  EXPECT_EQ(GetHandleSize(h), 1024);
  EXPECT_EQ(putTextInHandle(piece.c_str(), 600, h, 600), 1);  // grows to 2,048
  EXPECT_EQ(GetHandleSize(h), 2048);
  // This string is built up to the first zero byte, so it also checks that a terminator follows
  // the 1200 characters.
  EXPECT_EQ(std::string(*h), piece + piece);
  std::string big(3000, 'b');
  // A piece longer than one step grows the block by as many steps as it needs.
  EXPECT_EQ(putTextInHandle(big.c_str(), 3000, h, 1200), 1);
  // 1200 + 3000 = 4200 bytes is more than four steps of 1024 (4096), so the block grows to five,
  // 5120.
  EXPECT_EQ(GetHandleSize(h), 5120);
  EXPECT_EQ(std::string(*h + 1200), big);
  DisposeHandle(h);
  // A handle of size zero is refused with 0 rather than grown.
  Handle empty = NewHandle(0);
  EXPECT_EQ(putTextInHandle("x", 1, empty, 0), 0);
  DisposeHandle(empty);
}

TEST(StrUtils, SolveQuadratic) {
  struct {
    double a, b, c;
    // Number of roots expected. A zero a leaves a linear equation: 2x - 4 gives the single root 2.
    // A b of 0.00001 then counts as zero too, so no root is reported instead of -100000. The
    // double root of 1, 2, 1 is reported once.
    int n;
    double r0, r1;
  } cases[] = {{1, -3, 2, 2, 2, 1},      {0, 2, -4, 1, 2, 0},  {0, 0.00001, 1, 0, 0, 0},
               {1, 2, 1, 1, -1, 0},      {1, 0, 1, 0, 0, 0},   {2, 0, -8, 2, 2, -2}};
  for (const auto &c : cases) {
    double r[2] = {99, 99};
    ASSERT_EQ(solveQuadratic(c.a, c.b, c.c, r), c.n) << c.a << " " << c.b << " " << c.c;
    if (c.n >= 1) { EXPECT_NEAR(r[0], c.r0, 1e-12); }
    if (c.n == 2) { EXPECT_NEAR(r[1], c.r1, 1e-12); }
  }
}

class StrUtilsUi : public uitest::UiTest {};

TEST_F(StrUtilsUi, GetTETextTakesTheFirst255Characters) {
  Rect bounds{50, 50, 250, 450};
  WindowPtr w = NewCWindow(nullptr, &bounds, nullptr, true, 0, reinterpret_cast<WindowPtr>(-1),
                           false, 0);
  SetPortWindowPort(w);
  Rect r{10, 10, 100, 300};
  TEHandle te = TENew(&r, &r);
  std::string text(300, 'q');
  // Marks the 255th character, the last one that fits, so a result cut short or shifted by one
  // would differ.
  text[254] = 'E';
  TESetText(text.c_str(), 300, te);
  unsigned char out[256];
  getTEText(te, out);
  EXPECT_EQ(pstr(out), text.substr(0, 255));
  TEDispose(te);
  DisposeWindow(w);
}

}  // namespace

namespace {

// Drawing between openOffscreen and closeOffscreen lands in a picture framed by the window
// rectangle, with the window's coordinates; the window itself is untouched.
TEST_F(StrUtilsUi, OffscreenDrawingBecomesAPictureInWindowCoordinates) {
  Rect bounds{50, 50, 250, 450};
  WindowPtr w = NewCWindow(nullptr, &bounds, nullptr, true, 0, reinterpret_cast<WindowPtr>(-1),
                           false, 0);
  SetPortWindowPort(w);
  GrafPtr before = tbCurrentPort();
  Rect r{100, 200, 140, 260};
  PicHandle pic = openOffscreen(&r, 0);
  ASSERT_NE(pic, nullptr);
  EXPECT_NE(tbCurrentPort(), before);
  EXPECT_EQ(openOffscreen(&r, 0), nullptr);  // one world at a time
  Rect sq{110, 210, 120, 220};
  PaintRect(&sq);
  closeOffscreen();
  EXPECT_EQ(tbCurrentPort(), before);
  closeOffscreen();  // nothing open: nothing happens
  Rect frame;
  QDGetPictureBounds(pic, &frame);
  EXPECT_EQ(frame.top, 100);
  EXPECT_EQ(frame.left, 200);
  EXPECT_EQ(frame.bottom, 140);
  EXPECT_EQ(frame.right, 260);
  // Played back into an 8-bit world of the frame's size, the square stands where it was drawn.
  GWorldPtr check = nullptr;
  // The frame's top left (100, 200) maps to (0, 0) here, so the square drawn at rows 110 to 120
  // and columns 210 to 220 lands at 10 to 20 both ways. Pixel (15, 15) is inside it and (30, 40)
  // is not.
  Rect local{0, 0, 40, 60};
  ASSERT_EQ(NewGWorld(&check, 8, &local, nullptr, nullptr, 0), noErr);
  SetGWorld(reinterpret_cast<CGrafPtr>(check), nullptr);
  DrawPicture(pic, &local);
  PixMapHandle pm = GetGWorldPixMap(check);
  const unsigned char *base = (const unsigned char *)GetPixBaseAddr(pm);
  short rb = GetPixRowBytes(pm);
  EXPECT_NE(base[15 * rb + 15], base[0]);   // inside the square
  EXPECT_EQ(base[30 * rb + 40], base[0]);   // outside it
  // Makes the window current again before the world is disposed, so the current port does not
  // refer to a released world.
  SetPortWindowPort(w);
  DisposeGWorld(check);
  KillPicture(pic);
  DisposeWindow(w);
  // Too little memory for the world: error message 3 and no world left open.
  alertLogClear();
  tbMemFailAfter(1, true);
  EXPECT_EQ(openOffscreen(&r, 0), nullptr);
  tbMemFailAfter(0, false);
  EXPECT_GE(alertLogCount(), 1);
  gMemFailed = 0;
}

TEST_F(StrUtilsUi, CopyTextToScrapPutsTheText) {
  Rect bounds{50, 50, 250, 450};
  WindowPtr w = NewCWindow(nullptr, &bounds, nullptr, true, 0, reinterpret_cast<WindowPtr>(-1),
                           false, 0);
  SetPortWindowPort(w);
  const char kTable[] = "Size\t38\t40\rWaist\t70\t74";
  Handle h = NewHandle(sizeof kTable - 1);
  // Copies the text without its terminating zero, since the scrap is given an explicit length.
  memcpy(*h, kTable, sizeof kTable - 1);
  // Empties the scrap first, so the text read back can only come from copyTextToScrap.
  ZeroScrap();
  copyTextToScrap(sizeof kTable - 1, h);
  // Starts empty because GetScrap resizes the handle to the data it delivers.
  Handle out = NewHandle(0);
  long offset = 0;
  ASSERT_EQ(GetScrap(out, FOUR_CC('T', 'E', 'X', 'T'), &offset), (long)(sizeof kTable - 1));
  EXPECT_EQ(std::string(*out, sizeof kTable - 1), kTable);
  DisposeHandle(out);
  DisposeHandle(h);
  DisposeWindow(w);
}

TEST(StrUtils, DatesAsTextReadBack) {
  LongDateRec rec{};
  rec.year = 2026;
  rec.month = 3;
  rec.day = 7;
  rec.hour = 9;
  rec.minute = 5;
  rec.second = 59;
  uint32_t secs = 0;
  EXPECT_EQ(dateRecToSeconds(&rec, &secs), 1);
  unsigned char date[256], time[256], both[256];
  secondsToDateText(secs, date, time);
  EXPECT_EQ(pstr(date), "2026-03-07");
  EXPECT_EQ(pstr(time), "09:05:59");
  secondsToDateTimeText(secs, both);
  EXPECT_EQ(pstr(both), "2026-03-07 09:05:59");
  uint32_t back = 1;
  // Both texts are length-prefixed: the characters start at byte 1 and byte 0 holds their number.
  EXPECT_EQ(textToSeconds((char *)date + 1, date[0], (char *)time + 1, time[0], &back), 1);
  EXPECT_EQ(back, secs);
  struct {
    const char *date, *time;
  } bad[] = {{"2026-13-01", "10:00:00"}, {"yesterday", "10:00:00"}, {"2026-03-07", "25:00:00"},
             {"2026-03-07", "10:00"},    {"", "10:00:00"}};
  for (const auto &c : bad) {
    // Reset to 1 for each case, because a rejected text must also store 0, not just return 0.
    back = 1;
    EXPECT_EQ(textToSeconds(c.date, (long)strlen(c.date), c.time, (long)strlen(c.time), &back), 0)
        << c.date << " " << c.time;
    EXPECT_EQ(back, 0u);
  }
}

}  // namespace
