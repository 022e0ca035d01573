// The printed reports as a user prints them: the placed fixture opened, the marker information
// dialog's Print button answered through page set-up and the job dialog into a PDF, then the
// piece lists of File > Marker Report; the PDFs read back with poppler's tools.
#include <gtest/gtest.h>

#include "platform/base/tests/commandoutput.h"

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "marker/tests/markerrun.h"

using markerrun::clickAt;
using markerrun::inDialog;
using markerrun::inPrintDialog;
using markerrun::printTo;
using markerrun::RunFolder;
using markerrun::Spot;
using markerrun::kCostW;
using markerrun::kCostH;
using markerrun::kListsW;
using markerrun::kListsH;

namespace {

std::string sh(const std::string &cmd) { return testcmd::output(cmd); }

}  // namespace

TEST(MarkerReportsRun, TheCostReportAndThePieceListsPrintToPdf) {
  if (sh("command -v pdftotext").empty() || sh("command -v pdfinfo").empty())
    GTEST_SKIP() << "poppler-utils missing";
  RunFolder run("reportsrun");
  const std::string marker = run.placedCopy("P.MRK");
  const std::string cost = run.at("cost.pdf"), lists = run.at("lists.pdf");
  run.put("script.txt",
          "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + marker +
              "\"\nkey return\nwait asleep\n"
              /* Marker > Information (by weight): the unplaced-pieces question answered, the
                 figures shown, then Print */
              "menu 1004 31\nwait asleep\nshot " + run.at("info.png") +
              "\n" + clickAt(inDialog(kCostW, kCostH, 55, 430)) + "wait asleep\n" +
              clickAt(inPrintDialog(305, 170)) + "wait asleep\n" + printTo(cost) +
              "key escape\nwait asleep\n"
              /* File > Marker Report: the piece lists with the dialog's options as they are */
              "menu 1002 13\nwait asleep\n" + clickAt(inDialog(kListsW, kListsH, 305, 170)) +
              "wait asleep\n" + printTo(lists));
  pid_t pid = run.start(run.at("script.txt"), {}, "headless",
                        {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::string trace = markerrun::contents(run.at("trace.txt"));
  EXPECT_NE(trace.find("printCostReport"), std::string::npos) << trace;
  EXPECT_NE(trace.find("doPrintPieceLists"), std::string::npos) << trace;

  ASSERT_TRUE(std::filesystem::exists(cost)) << trace;
  const std::string report = sh("pdftotext -layout '" + cost + "' -");
  EXPECT_NE(report.find("Vestamo-Marker - Fabric Cost:"), std::string::npos) << report;
  EXPECT_NE(report.find("P.MRK"), std::string::npos);
  std::smatch m;
  EXPECT_TRUE(std::regex_search(report, m, std::regex("Fabric per garment:\\s+([0-9]+\\.[0-9]{2})\\s+g")))
      << report;
  /* Every figure has its label: the fixture's four garments are the counted ones. */
  EXPECT_TRUE(std::regex_search(report, std::regex("Counted garments:\\s+4\\b"))) << report;

  ASSERT_TRUE(std::filesystem::exists(lists)) << trace;
  const std::string info = sh("pdfinfo '" + lists + "'");
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << "one garment, one list\n" << info;
  const std::string list = sh("pdftotext -layout '" + lists + "' -");
  for (const char *want : {"Piece list of", "P.MRK", "Required", "Placed", "FRONT", "SLEEVE"})
    EXPECT_NE(list.find(want), std::string::npos) << want << "\n" << list;
}

// An allowance typed by weight is not shown as the same number of centimetres by length: 5 g
// a garment on 200 g/m² fabric, seen in Marker Information by length, is the length of laid
// fabric that weighs 5 g, as the cost report printed from that view says.
TEST(MarkerReportsRun, AnAllowanceTypedInGramsIsShownByLengthAsTheFabricItWeighs) {
  if (sh("command -v pdftotext").empty()) GTEST_SKIP() << "poppler-utils missing";
  RunFolder run("allowance");
  const std::string marker = run.placedCopy("A.MRK"), cost = run.at("length.pdf");
  std::string clear;
  for (int i = 0; i < 10; i++) clear += "key delete\n";
  run.put("script.txt",
          "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + marker + "\"\nkey return\nwait asleep\n"
              /* by weight: the fabric's weight, the allowance in the next field, OK */
              "menu 1004 31\nwait asleep\ntext \"200\"\nkey tab\n" + clear + "text \"5\"\nkey return\nwait asleep\n"
              /* by length: Print, the page set-up's OK, the PDF */
              "menu 1004 32\nwait asleep\n" + clickAt(inDialog(kCostW, kCostH, 55, 430)) + "wait asleep\n" +
              clickAt(inPrintDialog(305, 170)) + "wait asleep\n" + printTo(cost) + "key escape\nwait asleep\n");
  pid_t pid = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::string report = sh("pdftotext -layout '" + cost + "' -");
  std::smatch allowance, width;
  ASSERT_TRUE(std::regex_search(report, allowance, std::regex("Allowance per garment:\\s+([0-9.]+)\\s+(\\S+)"))) << report;
  ASSERT_TRUE(std::regex_search(report, width, std::regex("Laid width:\\s+([0-9.]+)\\s+m"))) << report;
  EXPECT_EQ(allowance[2], "cm") << report;
  /* 5 g over 200 g/m² times the laid width, in centimetres of length */
  EXPECT_NEAR(std::stod(allowance[1]), 5.0 / (200.0 * std::stod(width[1]) / 100.0), 0.006) << report;
}
