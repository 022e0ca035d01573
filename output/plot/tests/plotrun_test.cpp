/*
 * plotrun_test.cpp: the plot run and the verification of plot files: segments measured on
 * synthetic files at and beside the limits, and the repeat loop over a test emission that
 * writes a file whose page segments grow with the page length.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "output/plot/plotfile.h"
#include "output/plot/plotrun.h"
#include "platform/toolbox/pstrings.h"
#include "plottest.h"

namespace {

/* ---- Segments ---- */

TEST(PlotSegments, EndAtFFAndASemicolonOrACarriageReturn) {
  struct Case {
    std::string bytes;
    long pos;
    long len;
    int atEnd;
  } cases[] = {
      {"PD1,2;FF;PD3;", 0, 9, 0},
      {"PD1,2;FF\rPD3;", 0, 9, 0},
      {"PD1,2;FF\nPD3;", 0, 13, 1},   /* a line feed does not end a segment */
      {"FF;", 0, 3, 0},
      {"FF;", 1, 2, 1},                /* the search starts at the segment's third byte */
      {"ab", 1, 1, 1},                 /* on the last byte: length 1 */
      {"ab", 2, 0, 1},                 /* at the end: length 0 */
      {"xFF;FF;", 4, 3, 0},
      {"F;FF", 0, 4, 1},
  };
  for (const Case &c : cases) {
    long len = -1;
    int r = scanPlotSegment((const uint8_t *)c.bytes.data(), &len, c.pos, (long)c.bytes.size());
    EXPECT_EQ(len, c.len) << c.bytes << " at " << c.pos;
    EXPECT_EQ(r, c.atEnd) << c.bytes << " at " << c.pos;
  }
}

class PlotRun : public PlotConfigFixture {
 protected:
  void SetUp() override {
    PlotConfigFixture::SetUp();
    CopyCStringToPascal("coat.PLT", gLastPlotFile.name);
    gLastPlotFile.vol = folder.vol;
    gLastPlotFile.dirID = folder.dirID;
    savedEmit = gEmitPlotProc;
    gEmitPlotProc = testEmission;
    gEmissions.clear();
    gFailEmissionAt = 0;
    gSegmentsPerCm = 0;
  }
  void TearDown() override {
    gEmitPlotProc = savedEmit;
    tbMemFailAfter(0, 0);
    gLastPlotFile.name[0] = 0;
    PlotConfigFixture::TearDown();
  }
  /* A page segment of n bytes, "FF;" included. */
  static std::string segment(long n) { return std::string((size_t)(n - 3), 'x') + "FF;"; }

  /* The test emission: records the page length and the repeat flag, and writes three pages
     whose segments are gSegmentsPerCm bytes per centimetre of page length. */
  static int testEmission(DPoint, DPoint) {
    gEmissions.push_back({(*gCurPlotConfig)->plotLength, gReplotPass});
    if (gFailEmissionAt && (int)gEmissions.size() == gFailEmissionAt) return 0;
    if (gSegmentsPerCm) {
      long n = (long)((*gCurPlotConfig)->plotLength * gSegmentsPerCm);
      gFolder->write("coat.PLT", segment(n) + segment(n) + segment(n));
    }
    return 1;
  }

  struct Emission {
    double length;
    uint8_t replot;
  };
  static inline std::vector<Emission> gEmissions;
  static inline int gFailEmissionAt = 0;
  static inline long gSegmentsPerCm = 0;
  static inline ScratchFolder *gFolder = nullptr;

  ScratchFolder folder;
  EmitPlotProc savedEmit = nullptr;
  void useFolder() { gFolder = &folder; }
};

std::string lastInternalMessage() {
  AlertLogRec rec;
  long n = alertLogCount();
  if (n == 0 || !alertLogGet(n - 1, &rec)) return "";
  return std::string((const char *)rec.text + 1, rec.text[0]);
}

TEST_F(PlotRun, SegmentsPassUpToTheLimitOfTheDeviceType) {
  struct Case {
    int type;
    std::string file;
    int passes;
  } cases[] = {
      {16, segment(24500) + segment(100) + "PU;", 1},
      {16, segment(100) + segment(24501), 0},
      {21, segment(35600) + segment(35600), 1},
      {21, segment(35601), 0},
      {16, std::string(24500, 'x'), 1},  /* no terminator: one segment */
      {16, std::string(24501, 'x'), 0},
      {16, std::string(24400, 'x') + "FF\n" + std::string(200, 'x'), 0},
      {16, "", 1},
  };
  for (const Case &c : cases) {
    folder.write("coat.PLT", c.file);
    alertLogClear();
    EXPECT_EQ(verifyPlotFile(c.type), c.passes) << c.type << " " << c.file.size();
    EXPECT_EQ(alertLogCount(), 0) << "a verdict shows nothing";
  }
}

TEST_F(PlotRun, AFileThatCannotBeReadBackDoesNotPass) {
  EXPECT_EQ(verifyPlotFile(16), 0);
  EXPECT_EQ(lastInternalMessage(), "Error finding plot file - cannot verify plot.");
  folder.write("coat.PLT", segment(100));
  alertLogClear();
  /* The buffer of the file is the run's first allocation. */
  int result = -1;
  for (long nth = 1; nth <= 4 && result != 0; nth++) {
    tbMemFailAfter(nth, 0);
    result = verifyPlotFile(16);
    tbMemFailAfter(0, 0);
  }
  EXPECT_EQ(result, 0) << "unchecked is not passed";
  EXPECT_EQ(lastInternalMessage(), "Not enough memory to verify plot.");
  gMemFailed = 0;
}

TEST_F(PlotRun, OtherDevicesAndThePrinterEmitOnceAndReadNothing) {
  for (int type : {7, 11, 29}) {
    cfg()->deviceType = (uint8_t)type;
    gEmissions.clear();
    EXPECT_EQ(runPlotJob(DPoint{0, 0}, DPoint{100, 100}), 1);
    EXPECT_EQ(gEmissions.size(), 1u);
  }
  cfg()->deviceType = 16;
  gOutputKind = kOutputPrinter;
  gPlotUnitScale = 1.5;
  gEmissions.clear();
  EXPECT_EQ(runPlotJob(DPoint{0, 0}, DPoint{100, 100}), 1) << "no file is looked for";
  EXPECT_EQ(gEmissions.size(), 1u);
  EXPECT_EQ(gPlotUnitScale, 1.0);
  EXPECT_EQ(alertLogCount(), 0);
}

TEST_F(PlotRun, AFileFailingAt50AndPassingAt25IsEmittedTwice) {
  useFolder();
  cfg()->deviceType = 16;
  cfg()->plotLength = 50.75;
  gSegmentsPerCm = 600;  /* 30450 bytes a page at 50.75 cm, 15000 at 25 */
  EXPECT_EQ(runPlotJob(DPoint{0, 0}, DPoint{100, 100}), 1);
  ASSERT_EQ(gEmissions.size(), 2u);
  EXPECT_EQ(gEmissions[0].length, 50.75);
  EXPECT_EQ(gEmissions[0].replot, 0);
  EXPECT_EQ(gEmissions[1].length, 25);
  EXPECT_EQ(gEmissions[1].replot, 1) << "the repeat rewrites the same file";
  EXPECT_EQ(cfg()->plotLength, 50) << "the integer part of the length it had";
  EXPECT_EQ(gReplotPass, 0);
  EXPECT_EQ(alertLogCount(), 0);
}

TEST_F(PlotRun, FailingDownToTwoWarnsAndGivesNothing) {
  useFolder();
  cfg()->deviceType = 21;
  cfg()->plotLength = 50;
  gSegmentsPerCm = 20000;  /* 40000 bytes even at 2 cm */
  EXPECT_EQ(runPlotJob(DPoint{0, 0}, DPoint{100, 100}), 0);
  std::vector<double> lengths;
  for (const Emission &e : gEmissions) lengths.push_back(e.length);
  EXPECT_EQ(lengths, (std::vector<double>{50, 25, 13, 7, 4, 2}));
  EXPECT_EQ(lastInternalMessage(), "Plot file did not pass verification. May have problems plotting");
  EXPECT_EQ(cfg()->plotLength, 50);
  EXPECT_EQ(gReplotPass, 0);
}

TEST_F(PlotRun, FailedEmissionsEndTheRun) {
  useFolder();
  cfg()->deviceType = 16;
  cfg()->plotLength = 50;
  gFailEmissionAt = 1;
  EXPECT_EQ(runPlotJob(DPoint{0, 0}, DPoint{100, 100}), 0);
  EXPECT_EQ(gEmissions.size(), 1u) << "the first failure ends at once";
  EXPECT_EQ(cfg()->plotLength, 50);
  /* A repeat that fails leaves the old file, which still fails: the loop goes on, and the
     last emission's result counts. */
  gEmissions.clear();
  gFailEmissionAt = 2;
  gSegmentsPerCm = 600;
  EXPECT_EQ(runPlotJob(DPoint{0, 0}, DPoint{100, 100}), 1);
  EXPECT_EQ(gEmissions.size(), 3u);
  EXPECT_EQ(cfg()->plotLength, 50);
  /* A failing last repeat is carried to the result after the loop. */
  gEmissions.clear();
  gFailEmissionAt = 6;
  gSegmentsPerCm = 20000;
  EXPECT_EQ(runPlotJob(DPoint{0, 0}, DPoint{100, 100}), 0);
  EXPECT_EQ(gEmissions.size(), 6u);
  EXPECT_EQ(cfg()->plotLength, 50);
  EXPECT_EQ(gReplotPass, 0);
}

}  // namespace
