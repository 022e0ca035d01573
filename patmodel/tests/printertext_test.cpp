/*
 * Printer text: sizes scaled for the printer, the stroke-font path and the port path, the
 * printer's size factor and the print error table.
 */
#include "docfixture.h"

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "patmodel/plotconfig.h"
#include "patmodel/printertext.h"
#include "patmodel/textstate.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "services/util/program.h"

namespace {

struct StrokeCall {
  int32_t x, y;
  std::string text;
  double height;
  uint8_t angle;
  double p1, p2;
};
std::vector<StrokeCall> gStrokes;

void recordStroke(int32_t x, int32_t y, const unsigned char *text, int32_t length, double height,
                  uint8_t angle, double p1, double p2) {
  gStrokes.push_back({x, y, std::string((const char *)text, (size_t)length), height, angle, p1, p2});
}

}  // namespace

class PrinterTextTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    gStrokes.clear();
    savedHook = gDrawStrokeTextHook;
    gDrawStrokeTextHook = recordStroke;
    gCurPlotConfig = (*gCurPatDoc)->plotConfig;
    TextFont(applFont);
    TextSize(9);
    TextMode(srcOr);
    TextFace(0);
    saveTextState(&before);
  }
  void TearDown() override {
    gDrawStrokeTextHook = savedHook;
    gCurPlotConfig = nullptr;
    gPrinterFontScale = 1.0;
    gProgram = kProgramDesign;
    DocTest::TearDown();
  }
  void expectTextStateKept() {
    TextStateRec now;
    saveTextState(&now);
    EXPECT_EQ(memcmp(&now, &before, sizeof now), 0);
  }
  DrawStrokeTextProc savedHook = nullptr;
  TextStateRec before{};
};

/* Sizes are scaled and rounded half away from zero; stroke text is half the size high (the
   size itself in marker) at (x, y) with the direction code; both kinds of string give their
   characters; an empty text draws nothing; the text state is kept every time. */
TEST_F(PrinterTextTest, StrokeTextSizesAndStrings) {
  (*gCurPlotConfig)->strokeText = 1;
  gPrinterFontScale = 0.5;
  printerPlotText("\x03" "abc", 10, 20, 0, 11, 99, 2);
  expectTextStateKept();
  ASSERT_EQ(gStrokes.size(), 1u);
  EXPECT_EQ(gStrokes[0].text, "abc");
  EXPECT_EQ(gStrokes[0].height, 3.0) << "11 x 0.5 = 5.5 rounds to 6, half of it";
  EXPECT_EQ(gStrokes[0].x, 10);
  EXPECT_EQ(gStrokes[0].y, 20);
  EXPECT_EQ(gStrokes[0].angle, 2);
  EXPECT_EQ(gStrokes[0].p1, 0.0);
  EXPECT_EQ(gStrokes[0].p2, 0.0);

  gProgram = kProgramMarker;
  printerPlotText("zero-ended", 0, 0, kPlotTextCString, 11, 0, 1);
  ASSERT_EQ(gStrokes.size(), 2u);
  EXPECT_EQ(gStrokes[1].text, "zero-ended");
  EXPECT_EQ(gStrokes[1].height, 6.0);

  printerPlotText("", 0, 0, 0, 11, 0, 1);
  printerPlotText("", 0, 0, kPlotTextCString, 11, 0, 1);
  EXPECT_EQ(gStrokes.size(), 2u);
  expectTextStateKept();
}

/* Without stroke text the text is drawn in the port's font at the printer's size from the
   pen position, unrotated, and the caller's zero-terminated text is left as it was. */
TEST_F(PrinterTextTest, PortTextFromThePen) {
  gPrinterFontScale = 2.0;
  TextSize(20);
  const short width = StringWidth((const unsigned char *)"\x05" "Front");
  TextSize(9);
  char text[] = "Front";
  MoveTo(30, 40);
  printerPlotText(text, 500, 600, kPlotTextCString, 10, 0, 3);
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 30 + width);
  EXPECT_EQ(pen.v, 40);
  EXPECT_STREQ(text, "Front");
  EXPECT_TRUE(gStrokes.empty());
  expectTextStateKept();
}

/* At 72 dpi both measurements agree and the factor is 1; at other resolutions the factor
   follows whichever width of "0000000" lies closer to 1.5 cm, reversed in marker. */
TEST_F(PrinterTextTest, PrinterSizeFactor) {
  EXPECT_EQ(printerFontScale(72), 1.0);
  for (int32_t dpi : {150, 300, 600, 1200}) {
    for (ProgramKind program : {kProgramDesign, kProgramMarker}) {
      SCOPED_TRACE(dpi);
      const double k = dpi / 72.0;
      TextFont(applFont);
      TextSize(12);
      const double a = StringWidth((const unsigned char *)"\x07" "0000000") * 2.54 / dpi;
      TextSize((short)(12 * k));
      const double b = StringWidth((const unsigned char *)"\x07" "0000000") * 2.54 / dpi;
      const bool smallCloser = fabs(a - 1.5) < fabs(b - 1.5);
      gProgram = program;
      const double want = program == kProgramDesign ? (smallCloser ? 1.0 / k : 1.0)
                                                    : (smallCloser ? 1.0 : k);
      EXPECT_EQ(printerFontScale(dpi), want);
      TextState ts;
      GetPortTextState(&ts);
      EXPECT_EQ(ts.txSize, (short)(12 * k)) << "the size is left as measured last";
    }
  }
  gProgram = kProgramDesign;
}

/* The print error table. */
TEST_F(PrinterTextTest, PrintErrorTable) {
  struct Case {
    int32_t code;
    short kind;  /* 0: nothing shown */
    short entry;
    const char *text;
  };
  const Case cases[] = {
      {0, 0, 0, ""},
      {-27, 0, 0, ""},
      {128, 0, 0, ""},
      {-108, kAlertLogError, 17, ""},
      {-1, kAlertLogError, 18, ""},
      {-4101, kAlertLogInternal, 0, "print error: -4101"},
      {7, kAlertLogInternal, 0, "print error: 7"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    alertLogClear();
    reportPrintError(c.code);
    if (c.kind == 0) {
      EXPECT_EQ(alertLogCount(), 0);
      continue;
    }
    ASSERT_EQ(alertLogCount(), 1);
    AlertLogRec rec;
    ASSERT_TRUE(alertLogGet(0, &rec));
    EXPECT_EQ(rec.kind, c.kind);
    EXPECT_EQ(rec.entry, c.entry);
    EXPECT_EQ(std::string((const char *)rec.text + 1, rec.text[0]), c.text);
  }
}

/* Until the output module installs its stroke font, stroke text is reported, not drawn. */
TEST_F(PrinterTextTest, MissingStrokeFontIsReported) {
  gDrawStrokeTextHook = savedHook;
  (*gCurPlotConfig)->strokeText = 1;
  printerPlotText("\x01" "a", 0, 0, 0, 10, 0, 1);
  EXPECT_EQ(alertLogCount(), 1);
  expectTextStateKept();
}
