// The exchange of scrap items with the system clipboard: text in both directions with its line
// ends and characters, runs longer than one conversion, the zero-terminated import, bitmaps as
// pictures and the private items that stay in the process.
#include "shell/app/clipexchange.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/display/display.h"
#include "platform/toolbox/backend.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/sysclip.h"
#include "shell/app/eventloop.h"

namespace {

constexpr ResType kText = FOUR_CC('T', 'E', 'X', 'T');
constexpr ResType kPict = FOUR_CC('P', 'I', 'C', 'T');
constexpr ResType kPrivate = FOUR_CC('D', 'A', 'V', 'U');

class ClipExchange : public ::testing::Test {
 protected:
  /* The headless backend's clipboard, for these tests only: the other tests of the program
     run without a display backend. */
  static void SetUpTestSuite() {
    prev_ = displayBackend();
    displayStart();
    backend_ = displayBackend();
  }
  void SetUp() override {
    installDisplayBackend(backend_);
    installClipExchange();
  }
  void TearDown() override {
    tbSetScrapExchange(nullptr);
    installDisplayBackend(prev_);
  }
  static inline const DisplayBackend *prev_ = nullptr, *backend_ = nullptr;

  static std::string hostText() {
    size_t n = displayBackend()->xGetClipboardText(nullptr, 0);
    std::string s(n, '\0');
    displayBackend()->xGetClipboardText(s.data(), n);
    return s;
  }
  static void setHostText(const std::string &s) {
    displayBackend()->xPutClipboardText(s.data(), s.size());
  }
  /* What a paste of 'TEXT' takes from the host clipboard. */
  static std::string imported(long *pResult = nullptr) {
    Handle h = NewHandle(0);
    long size = 0;
    long ok = layerCallback(kScrapImport, kClipText, nullptr, h, kText, nullptr, &size);
    if (pResult) *pResult = ok;
    std::string s(*h, static_cast<size_t>(GetHandleSize(h)));
    EXPECT_EQ(size, static_cast<long>(s.size()));
    DisposeHandle(h);
    return s;
  }
};

TEST_F(ClipExchange, TextCrossesBothWaysWithLineEndsAndCharacters) {
  struct Case {
    std::string program, host;
  } aCase[] = {
      {"a\rb", "a\nb"},
      {"", ""},
      {"\r\r", "\n\n"},
      {"Caf\x8E 90\xA1", "Caf\xC3\xA9 90\xC2\xB0"},  /* é and ° */
      {"\xA5\xAA\xD0", "\xE2\x80\xA2\xE2\x84\xA2\xE2\x80\x93"},
  };
  for (const auto &c : aCase) {
    SCOPED_TRACE(c.host);
    long size = static_cast<long>(c.program.size());
    EXPECT_EQ(layerCallback(kScrapExport, 0, nullptr, nullptr, kText, c.program.data(), &size),
              1);
    EXPECT_EQ(hostText(), c.host);
    if (!c.host.empty()) {
      EXPECT_EQ(imported(), c.program);
    }
  }
}

TEST_F(ClipExchange, ImportTurnsEveryLineEndIntoOneReturn) {
  struct Case {
    std::string host, program;
  } aCase[] = {
      {"a\r\n", "a\r"},
      {"a\r\nb\r\n", "a\rb\r"},
      {"a\nb", "a\rb"},
      {"a\rb", "a\rb"},
      {"a\n\nb", "a\r\rb"},
      {"x\xFF\xC3", "x??"},   /* malformed UTF-8 does not stop the text */
      {"\xE2\x82\xAC 5", "\xDB 5"},  /* the euro sign */
      {"\xE4\xB8\xAD", "?"},  /* a character the set lacks */
  };
  for (const auto &c : aCase) {
    SCOPED_TRACE(c.host);
    setHostText(c.host);
    long ok = 0;
    EXPECT_EQ(imported(&ok), c.program);
    EXPECT_EQ(ok, 1);
  }
}

TEST_F(ClipExchange, LongLinesCrossInSeveralRunsUnchanged) {
  std::string line;
  for (int i = 0; i < 20000; i++) line += static_cast<char>('a' + i % 26);
  /* A line of two-byte characters puts a run end inside a character of the UTF-8 text. */
  std::string accented(kClipRun + 7, '\x8E');
  for (const std::string &text : {line, line + "\r" + line, accented}) {
    long size = static_cast<long>(text.size());
    EXPECT_EQ(exportScrapData(size, kText, text.data()), 1);
    std::string host = hostText();
    EXPECT_EQ(host.find('\r'), std::string::npos);
    EXPECT_EQ(imported(), text);
  }
  EXPECT_EQ(hostText().size(), 2 * accented.size());
}

TEST_F(ClipExchange, ImportedTextEndsAtItsZeroByteOrTheBlock) {
  /* 40,000 bytes with no zero: the whole block, nothing read past it. */
  std::string big(40000, 'q');
  setHostText(big);
  EXPECT_EQ(imported(), big);
  long size = 0;
  EXPECT_TRUE(importClipboardData(kClipText, nullptr, nullptr, kText, &size));
  EXPECT_EQ(size, 40000);
  /* A zero byte inside the block ends the text, in every text format. */
  for (uint32_t format : {uint32_t(kClipText), uint32_t(kClipOemText), uint32_t(kClipDspText)}) {
    setHostText(std::string("ab\0cd", 5));
    size = 0;
    EXPECT_TRUE(importClipboardData(format, nullptr, nullptr, kText, &size));
    EXPECT_EQ(size, 2);
  }
  /* Text asked for as another type is measured but not taken. */
  EXPECT_FALSE(importClipboardData(kClipText, nullptr, nullptr, kPict, &size));
}

TEST_F(ClipExchange, MissingFormatsAnswerNoType) {
  setHostText("");
  tbEmptyClipboard();
  for (uint32_t format : {uint32_t(kClipText), uint32_t(kClipDib), uint32_t(kClipBitmap), 0xBEEFu}) {
    long size = 0;
    EXPECT_FALSE(importClipboardData(format, nullptr, nullptr, kText, &size)) << format;
    EXPECT_EQ(size, noTypeErr) << format;
  }
  EXPECT_EQ(clipDataSize(kClipText), 1);
  EXPECT_EQ(clipDataSize(0xBEEFu), 0);
}

TEST_F(ClipExchange, BitmapsBecomePicturesOfPaddedBottomUpRows) {
  EXPECT_EQ(bitmapRowSize(3), 12);
  EXPECT_EQ(bitmapRowSize(4), 12);
  EXPECT_EQ(bitmapRowSize(1), 4);
  EXPECT_EQ(bitmapPictureSize(3, 2), 12 * 2 + 50);
  /* Two rows of three pixels: red, green, blue on top, white below. */
  const uint8_t aRgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  Handle h = NewHandle(0);
  ASSERT_EQ(makeBitmapPicture(3, 2, aRgb, h), noErr);
  ASSERT_EQ(GetHandleSize(h), 74);
  auto *p = reinterpret_cast<const uint8_t *>(*h);
  auto u16 = [&](int at) { int16_t v; memcpy(&v, p + at, 2); return v; };
  auto u32 = [&](int at) { int32_t v; memcpy(&v, p + at, 4); return v; };
  EXPECT_EQ(u16(0), 74);
  EXPECT_EQ(u16(6), 2);
  EXPECT_EQ(u16(8), 3);
  EXPECT_EQ(u32(10), 40);
  EXPECT_EQ(u32(14), 3);
  EXPECT_EQ(u32(18), 2);
  EXPECT_EQ(u16(22), 1);
  EXPECT_EQ(u16(24), 24);
  EXPECT_EQ(u32(30), 24);
  EXPECT_EQ(u32(34), 2800);
  EXPECT_EQ(u32(38), 2800);
  /* The bottom row first, blue-green-red per pixel, padded with zeros. */
  EXPECT_EQ(p[50], 255);
  EXPECT_EQ(p[50 + 9], 0);
  EXPECT_EQ(p[62], 0);   /* red pixel: blue byte */
  EXPECT_EQ(p[64], 255); /* red pixel: red byte */
  EXPECT_EQ(p[62 + 6], 255);  /* blue pixel: blue byte */

  /* A device-independent bitmap in the process clipboard imports as the same picture. */
  ASSERT_TRUE(tbPutClipData(kClipDib, p + 10, 64));
  long size = 0;
  EXPECT_EQ(clipDataSize(kClipDib), 1);
  EXPECT_EQ(InfoScrap()->scrapSize, 74);
  Handle hPict = NewHandle(0);
  EXPECT_TRUE(importClipboardData(kClipDib, nullptr, hPict, kPict, &size));
  EXPECT_EQ(size, 74);
  ASSERT_EQ(GetHandleSize(hPict), 74);
  EXPECT_EQ(memcmp(*hPict, *h, 74), 0);
  EXPECT_EQ(makeBitmapPicture(0, 2, aRgb, h), paramErr);
  DisposeHandle(hPict);
  DisposeHandle(h);
}

TEST_F(ClipExchange, PicturesAndPrivateItemsStayInTheProcess) {
  setHostText("before");
  const char aPriv[] = "\x01\x02\x00\x03";
  long size = 4;
  EXPECT_EQ(layerCallback(kScrapExport, 0, nullptr, nullptr, kPrivate, aPriv, &size), 1);
  ASSERT_NE(gPrivateClipFormat, 0u);
  EXPECT_EQ(gPrivateClipFormat, tbRegisterClipFormat("DAVU"));
  Handle h = NewHandle(0);
  EXPECT_TRUE(importClipboardData(gPrivateClipFormat, nullptr, h, kPrivate, &size));
  EXPECT_EQ(size, 4);
  EXPECT_EQ(std::string(*h, 4), std::string(aPriv, 4));
  size = 3;
  EXPECT_EQ(exportScrapData(3, kPict, "pic"), 1);
  EXPECT_EQ(exportScrapData(3, FOUR_CC('s', 't', 'y', 'l'), "abc"), 0);
  EXPECT_EQ(hostText(), "before");
  DisposeHandle(h);
}

TEST_F(ClipExchange, BackgroundAndForegroundSetTheSleep) {
  EXPECT_EQ(layerCallback(kScrapBackground, 0, nullptr, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(gSleepTicks, 120u);
  EXPECT_EQ(layerCallback(kScrapForeground, 0, nullptr, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(gSleepTicks, 0u);
  EXPECT_EQ(layerCallback(9, 0, nullptr, nullptr, 0, nullptr, nullptr), 0);
}

TEST_F(ClipExchange, TheScrapCrossesThroughTheExchange) {
  ZeroScrap();
  ASSERT_EQ(PutScrap(4, kText, "\x8E\rx\r"), noErr);
  EXPECT_EQ(hostText(), "\xC3\xA9\nx\n");
  setHostText("Hem\r\nYoke \xC2\xB0");
  Handle h = NewHandle(0);
  long offset;
  ASSERT_EQ(GetScrap(h, kText, &offset), 10);
  EXPECT_EQ(std::string(*h, 10), "Hem\rYoke \xA1");
  DisposeHandle(h);
}

} // namespace
