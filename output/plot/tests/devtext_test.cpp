/*
 * devtext_test.cpp: label bytes, stroked texts through the page window, annotations line by
 * line, and texts placed along a line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "output/plot/devtext.h"
#include "output/plot/plotfile.h"
#include "output/plot/strokefont.h"
#include "output/plot/textcmd.h"
#include "patmodel/annot.h"
#include "plottest.h"
#include "platform/toolbox/resources.h"
#include "services/util/versioninfo.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "tools/rescomp/rescomp.h"

namespace {

using Log = std::vector<std::string>;

/* Label bytes written to a stream in memory. */
class LabelBytes : public ::testing::Test {
 protected:
  void SetUp() override { ref = memStreamOpen(&mem, nullptr, 0); }
  void TearDown() override {
    closeDocFile(ref, 0);
    memStreamFree(&mem);
    gRegionCode = 0;
    std::memset(gHighCharMap, ' ', sizeof gHighCharMap);
  }
  std::string bytes() const { return std::string((const char *)mem.aData, (size_t)mem.nLen); }

  MemStreamRec mem;
  short ref = 0;
};

TEST_F(LabelBytes, HighCharactersGoThroughTheMapOrTheGreekSpelling) {
  const uint8_t text[] = {'A', 163, 'b', 165, 190, 227, 234, 245, 200};
  gHighCharMap[200 - 128] = 'e';
  gHighCharMap[163 - 128] = '#';
  gRegionCode = 20;
  writeLabelChars(text, sizeof text, ref);
  EXPECT_EQ(bytes(), "ATHbKSPSpsksthe");
  mem.nLen = 0;
  setDocFilePos(ref, 0);
  gRegionCode = 0;
  writeLabelChars(text, 2, ref);
  EXPECT_EQ(bytes(), "A#") << "other regions take the map's entry";
  gHighCharMap[163 - 128] = ' ';
  mem.nLen = 0;
  setDocFilePos(ref, 0);
  writeLabelChars(text, 2, ref);
  EXPECT_EQ(bytes(), "A ") << "a blank until the map is loaded";
}

/* Stroked texts and annotations through a recording pen. */
class Stroked : public PlotConfigFixture {
 protected:
  static void SetUpTestSuite() { buildStrokeFont(); }
  void SetUp() override {
    PlotConfigFixture::SetUp();
    gPlotPenTo = recordPen;
    gPlotMoveTo = recordMove;
    gStrokeUnit = 0.1;
    gStrokeSize = 0.7;
  }
};

TEST_F(Stroked, GlyphPointsMoveAwayFromZero) {
  GlyphRec g = {};
  g.count = 3;
  const int32_t x[] = {2, -2, 0};
  for (int i = 0; i < 3; i++) {
    g.x[i] = x[i];
    g.y[i] = -x[i];
    g.pen[i] = (uint8_t)(i > 0);
  }
  gStrokeUnit = 10;  /* 0.2, -0.2 and 0 glyph units */
  emitGlyph(&g);
  EXPECT_EQ(gRecorded, Log({"P 1 -1 0", "P -1 1 1", "P 0 0 1", "P 0 0 0"}));
}

TEST_F(Stroked, TextsAdvanceByTheirPitchAndSkipWhatHasNoGlyph) {
  /* Size 10 on a text-command device: height 7, pitch 0.7 x 7 = 4.9 */
  cfg()->deviceType = 1;
  const uint8_t text[] = {'-', ' ', '-'};
  ASSERT_EQ(plotStrokeText(100, 50, text, 3, 10, kTextAlongX, 0, 0), 1);
  /* '-' is (0,10)-(10,10): at height 7 from (10, 5) it runs (10, 8.5)-(13.5, 8.5), stroked
     to whole glyph units (10, 9)-(14, 9); the third character starts 9.8 further on */
  EXPECT_EQ(gRecorded, Log({"P 100 90 0", "P 140 90 1", "P 140 90 0",
                            "P 200 90 0", "P 230 90 1", "P 230 90 0"}));
  /* Other devices double the height */
  cfg()->deviceType = 7;
  gRecorded.clear();
  plotStrokeText(0, 0, text, 1, 10, kTextAlongY, 0, 0);
  ASSERT_EQ(gRecorded.size(), 3u);
  EXPECT_EQ(gRecorded[1], "P -70 70 1") << "upward, 14 high";
}

TEST_F(Stroked, AnAnnotationWritesALabelPerLine) {
  ScratchFolder folder;
  cfg()->deviceType = 1;
  gDevPerModel = DPoint{20, 20};
  gPageWidthModel = 450;
  gPlotTransform = textCmdTransform1;
  MemStreamRec mem;
  gTextCmdPlotRef = memStreamOpen(&mem, nullptr, 0);
  gPlotMoveTo = [](int32_t x, int32_t y) {
    recordMove(x, y);
    writePlotCStr("U ", gTextCmdPlotRef);
  };
  AnnotRec annot = {};
  char text[] = "ONE\rTWO\rTHREE";
  annot.text = text;
  annot.textLen = (int32_t)std::strlen(text);
  annot.style.size = 12;
  annot.hScale = annot.vScale = 1;
  annot.rotCos = 1;
  SetRect(&annot.textRect, 100, 40, 200, 90);
  plotAnnotLines(&annot, DPoint{0, 0});
  std::string out((const char *)mem.aData, (size_t)mem.nLen);
  ASSERT_EQ(gRecorded.size(), 3u);
  int labels = 0;
  for (size_t at = out.find("S(S"); at != std::string::npos; at = out.find("S(S", at + 1)) labels++;
  EXPECT_EQ(labels, 3);
  EXPECT_NE(out.find("ONE\3"), std::string::npos);
  EXPECT_NE(out.find("THREE\3"), std::string::npos);
  int32_t pitch = annotLineHeight(&annot);  /* the same points in model units */
  double p = std::round(pitch / 80.0 * 2.54 * 25);
  EXPECT_EQ(gRecorded[0], "M 2000 " + std::to_string((int)((450 - 40 - p) * 20)))
      << "one pitch below the frame's top";
  EXPECT_EQ(gRecorded[2], "M 2000 " + std::to_string((int)((450 - 40 - 3 * p) * 20)));
  /* Turned a quarter about its frame's corner: the lines go along the turned direction */
  gRecorded.clear();
  mem.nLen = 0;
  setDocFilePos(gTextCmdPlotRef, 0);
  annot.flags = kAnnotRotated;
  annot.rotCos = 0;
  annot.rotSin = 1;
  annot.rotCentre = DPoint{100, 40};
  plotAnnotLines(&annot, DPoint{0, 0});
  out.assign((const char *)mem.aData, (size_t)mem.nLen);
  EXPECT_EQ(gRecorded[0], "M " + std::to_string((int)((100 - p) * 20)) + " " +
                              std::to_string((450 - 40) * 20));
  EXPECT_NE(out.find(",NI,,X0,Y-200)ONE"), std::string::npos) << out;
  closeDocFile(gTextCmdPlotRef, 0);
  memStreamFree(&mem);
  gTextCmdPlotRef = 0;
}

TEST_F(Stroked, TextsAlongALineStandBesideItAndFollowIt) {
  gDevPerModel = DPoint{20, 20};
  gPageWidthModel = 450;
  gPlotTransform = textCmdTransform1;
  gOrientAlongX = 1;
  DPoint anchor;
  double c, s;
  int32_t dx, dy;
  /* Along +x: the anchor 2.5 units (half a centimetre) off the line, the text along it */
  textAlongLine(DPoint{100, 100}, DPoint{200, 100}, 0, 10, &anchor, &c, &s, &dx, &dy);
  EXPECT_NEAR(std::fabs(anchor.y - 100), 2.5, 1e-9);
  EXPECT_EQ(anchor.x, 100);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(dx, 200);
  EXPECT_EQ(dy, 0);
  /* The second line one line height further */
  DPoint second;
  textAlongLine(DPoint{100, 100}, DPoint{200, 100}, 1, 10, &second, &c, &s, &dx, &dy);
  EXPECT_NEAR(std::fabs(second.y - 100), 12.5, 1e-9);
  /* Along +y: a quarter turn */
  textAlongLine(DPoint{100, 100}, DPoint{100, 200}, 0, 10, &anchor, &c, &s, &dx, &dy);
  EXPECT_NEAR(c, 0, 1e-9);
  EXPECT_NEAR(std::fabs(s), 1, 1e-9);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(std::abs(dy), 200);
  /* The SVG export asks for no device direction */
  gSvgExporting = 1;
  dx = dy = 5;
  textAlongLine(DPoint{100, 100}, DPoint{100, 200}, 0, 10, &anchor, &c, &s, &dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  gSvgExporting = 0;
}

}  // namespace

namespace {

/* The program's map: accented letters write their plain letters; the map stays as it was when
   no resource is there. */
TEST(HighCharMap, TheProgramsMapLoadsWhenAPlotFileOpens) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/plot.txt");
  std::string source((std::istreambuf_iterator<char>(in)), {});
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(rescomp::compileResourceText(source, "plot", bytes, error)) << error;
  std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_plot.rsrc";
  ASSERT_TRUE(rescomp::saveResourceFile(path, bytes));
  std::memset(gHighCharMap, '#', sizeof gHighCharMap);
  loadHighCharMap();
  EXPECT_EQ(gHighCharMap[0], '#') << "no resource: unchanged";
  short ref = -1;
  ASSERT_EQ(OpenResFilePath(path.c_str(), &ref), noErr);
  loadHighCharMap();
  CloseResFile(ref);
  std::remove(path.c_str());
  EXPECT_EQ(gHighCharMap[0x8E - 128], 'e');  /* e acute of the program's character set */
  EXPECT_EQ(gHighCharMap[0x80 - 128], 'A');
  EXPECT_EQ(gHighCharMap[0xA7 - 128], 's');
  EXPECT_EQ(gHighCharMap[0xCA - 128], ' ');
  std::memset(gHighCharMap, ' ', sizeof gHighCharMap);
}

}  // namespace
