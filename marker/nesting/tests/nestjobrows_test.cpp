/*
 * nestjobrows_test.cpp: the job list's texts: the padding rule, rows in monospaced and
 * proportional fonts (names cut, extensions dropped, state texts of every state), a job that
 * never ran, a running job's best version, and the list as tab-separated text read back by a
 * small TSV reader.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "marker/model/mrkdoc.h"
#include "marker/model/tests/placedfixture.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestjobrows.h"
#include "marker/nesting/nestjobs.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsections.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tests/uiTestSupport.h"

namespace {

/* The state texts with one longer than its column, to show the cut. */
const char kTexts[] =
    "'STR#' 1008 \"Job list\" {\n"
    "  9 \"queued\"\n 10 \"running\"\n 11 \"done\"\n 12 \"failed for good now\"\n"
    "  13 \"Marker\"\n 14 \"Limit\"\n 17 \"Stop\"\n 19 \"State\"\n 20 \"paused\"\n 21 \"Best\"\n"
    "  22 \"Yield\"\n 23 \"Elapsed\"\n 24 \"stopped\"\n 25 \"Length\"\n 26 \"missing\"\n}\n";

// Fixture for tests that need the text resources and the global job list. A test builds records
// with job(), which links them into gNestJobs, and reads the formatted line back through row().
// The globals that change the texts are set before each test, so no test depends on what another
// left in them.
class JobRows : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    useResources(kTexts);
    gJobListMono = 0;
    // With the queue marked as not running, a job in the running state would read "paused" instead
    // of "running".
    gNestQueueRunning = 1;
    gNestStopQueueAfterRun = 0;
  }
  // The loop ends because unlinking the head moves gNestJobs on to the next job. It runs before
  // the base teardown, so no job is left for the next test.
  void TearDown() override {
    while (gNestJobs) unlinkNestJob(gNestJobs);
    gJobListMono = 0;
    UiTest::TearDown();
  }
  NestJobRec *job(const char *name, int32_t state = kJobQueued, MrkDoc **doc = nullptr) {
    // The cleared record gives a null next, which ends the list, and zeros for the elapsed minutes
    // and best values that the rows print.
    NestJobRec *j = (NestJobRec *)NewPtrClear((Size)sizeof(NestJobRec));
    // The name is a Pascal string: a length byte, then the characters without a terminator.
    // Nothing checks the length here, so test names must fit the field.
    j->fileInfo.name[0] = (unsigned char)strlen(name);
    memcpy(j->fileInfo.name + 1, name, strlen(name));
    j->state = state;
    j->marker = doc;
    j->nestTimeMin = 30;
    j->nestStopYield = 100;
    // Walking the address of each link appends without a special case for an empty list, and keeps
    // the jobs in the order they were made.
    NestJobRec **tail = &gNestJobs;
    while (*tail) tail = &(*tail)->next;
    *tail = j;
    return j;
  }
  // The row number is whatever the caller passes, not the job's place in the list.
  static std::string row(NestJobRec *j, int32_t n) {
    Str255 r;
    formatJobRow(j, n, r);
    return std::string((const char *)r + 1, r[0]);
  }
};

TEST(JobColumns, ProportionalFontsWidenThePaddingByItsRule) {
  gJobListMono = 0;
  struct Case {
    // The result counts the text's own characters: 4 of 14 gives 21 cells, so 17 spaces follow. A
    // text of 12 in a width of 10 gets 12, so it is not cut, while the monospaced checks below
    // return the width itself.
    int32_t n, w, cells;
  } cases[] = {{4, 14, 21}, {3, 20, 37}, {0, 20, 42}, {10, 12, 12}, {7, 12, 13}, {12, 10, 12}, {9, 15, 19}};
  for (const Case &c : cases) EXPECT_EQ(padColumnWidth(c.n, c.w), c.cells) << c.n << " " << c.w;
  gJobListMono = 1;
  EXPECT_EQ(padColumnWidth(4, 14), 14);
  EXPECT_EQ(padColumnWidth(30, 14), 14);
  gJobListMono = 0;
}

TEST_F(JobRows, RowsPadCutAndDropTheExtension) {
  NestJobRec *longName = job("A VERY LONG MARKER NAME.MRK");
  std::string r = row(longName, 3);
  ASSERT_EQ(r.size(), 250u);
  // Fifteen characters of the name remain after "3. ", and the extension goes with the cut.
  EXPECT_EQ(r.substr(0, 26), "3. A VERY LONG MAR        ");
  // A new job: "---" for the minutes, 0.00 for its efficiency and length.
  EXPECT_NE(r.find("---"), std::string::npos);
  EXPECT_NE(r.find(" 0.00"), std::string::npos);

  struct Case {
    const char *name, *first;
  } cases[] = {{"X.mrk", "1. X"}, {"Y.MrK", "1. Y"}, {"Z.MRKS", "1. Z.MRKS"}, {"MRK", "1. MRK"}};
  for (const Case &c : cases) {
    NestJobRec *j = job(c.name);
    const std::string text = row(j, 1);
    // The search starts at index 3 to skip the space after "1.", so it finds the end of the name.
    EXPECT_EQ(text.substr(0, text.find(' ', 3)), c.first) << c.name;
  }

  // A proportional font and a 4-character state text: d = 10, 21 cells.
  NestJobRec *done = job("D.MRK", kJobDoneHandled);
  r = row(done, 2);
  const size_t first = (size_t)padColumnWidth(4, 20);  // "2. D"
  EXPECT_EQ(r.substr(first, 21), "done" + std::string(17, ' '));
  /* A finished job shows the minutes it ran. */
  EXPECT_EQ(r.substr(first + 21, 4), " 0.0");
}

TEST_F(JobRows, AMonospacedFontGivesEveryColumnItsWidthAndCutsLongerTexts) {
  gJobListMono = 1;
  NestJobRec *j = job("M.MRK", kJobFailed);
  const std::string r = row(j, 1);
  EXPECT_EQ(r.substr(0, 20), "1. M" + std::string(16, ' '));
  // The 19-character state text is cut to its column's 14, so no space separates it from the next
  // column.
  EXPECT_EQ(r.substr(20, 14), "failed for goo");
  EXPECT_EQ(r.substr(34, 15), "---" + std::string(12, ' '));
  // The offsets are running sums of the widths: 20 + 14 + 15 + 12 + 12 + 12 = 85, and the next
  // column starts at 95.
  EXPECT_EQ(r.substr(85, 10), "30" + std::string(8, ' '));
  EXPECT_EQ(r.substr(95, 10), "100" + std::string(7, ' '));
  formatJobHeader();
  EXPECT_EQ(gJobListHeader[0], 20 + 14 + 15 + 12 + 12 + 12 + 10 + 10);
  EXPECT_EQ(std::string((const char *)gJobListHeader + 1, 26), "Marker              State ");
}

TEST_F(JobRows, EveryStateShowsItsText) {
  struct Case {
    int32_t state;
    uint8_t running, stopAfter;
    const char *text;
  } cases[] = {
      {1, 1, 0, "queued"}, {2, 1, 0, "running"}, {2, 1, 1, "* running"}, {2, 0, 0, "paused"},
      {3, 1, 0, "done"}, {5, 1, 0, "done"}, {4, 1, 0, "failed for good now"},
      {6, 1, 0, "failed for good now"}, {8, 1, 0, "stopped"}, {9, 1, 0, "stopped"},
      {10, 1, 0, "missing"}, {7, 1, 0, ""}, {0, 1, 0, ""},
  };
  for (const Case &c : cases) {
    gNestQueueRunning = c.running;
    gNestStopQueueAfterRun = c.stopAfter;
    Str255 t;
    getJobStateText(c.state, t);
    // The text comes back whole, even when longer than its column; the cut belongs to the row.
    // States 7 and 0 give an empty string.
    EXPECT_EQ(std::string((const char *)t + 1, t[0]), c.text) << c.state;
  }
}

TEST_F(JobRows, ARunningJobShowsItsBestVersionAndMinutes) {
  MarkerFixture fx;
  MrkVersionRec *v = addMarkerVersion(fx.doc, 0);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(setNestVersionValues(v, (*fx.doc)->versionPieceCount, 4.5, 87.25, 3661.0), 1);
  (*fx.doc)->busy = 1;
  NestJobRec *j = job("RUN.MRK", kJobRunning, fx.doc);
  j->elapsedMinutes = 2.25;
  gJobListMono = 1;
  const std::string r = row(j, 1);
  // 2.25 is exact in binary, so the tie rounds to the even digit, 2.2; the width of 4 adds the
  // leading space.
  EXPECT_EQ(r.substr(34, 15), " 2.2" + std::string(11, ' '));  // "%4.1f"
  EXPECT_EQ(r.substr(49, 12), " 4.5" + std::string(8, ' '));
  EXPECT_EQ(r.substr(61, 12), "87.25" + std::string(7, ' '));
  EXPECT_EQ(r.substr(73, 12), "366.10" + std::string(6, ' '));  // centimetres
  EXPECT_DOUBLE_EQ(j->bestLength, 366.1);
  // An imperial marker shows feet.
  (*(*fx.doc)->patDoc)->units = 2;
  // Called for its side effect: formatting a row also stores bestLength in the job, here 366.1 cm
  // as about 12.01 feet.
  row(j, 1);
  EXPECT_NEAR(j->bestLength, 366.1 / 2.54 / 12.0, 1e-9);
  (*fx.doc)->busy = 0;
  // The job points at fx.doc, so it goes before that marker's versions and run record do.
  unlinkNestJob(j);
  disposeMarkerVersions(fx.doc, 0);
  forgetNestRunRec(fx.doc);
}

/* A reader of tab-separated text with CR line ends: records of fields. */
std::vector<std::vector<std::string>> readTsv(const std::string &text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields;
  std::string field;
  for (char c : text) {
    // Only a tab completes a field, so two tabs in a row yield an empty one.
    if (c == '\t') {
      fields.push_back(field);
      field.clear();
    } else if (c == '\r') {
      // EXPECT is needed because ASSERT cannot be used in a function that returns a value. An
      // unfinished field is reported but not cleared, so its characters would begin the next
      // record.
      EXPECT_TRUE(field.empty()) << "every field ends in a tab";
      records.push_back(fields);
      fields.clear();
    } else {
      field += c;
    }
  }
  EXPECT_TRUE(fields.empty() && field.empty()) << "the text ends with a line end";
  return records;
}

TEST_F(JobRows, TheListAsTextHasOneRecordPerJobWithTheHeadersColumns) {
  long length = 0;
  EXPECT_EQ(jobListText(&length), nullptr) << "no jobs: no text";
  job("ONE.MRK");
  job("TWO.mrk", kJobDoneHandled)->bestEfficiency = 81.26;
  job("THREE.MRK", kJobMarkerMissing);
  Handle h = jobListText(&length);
  ASSERT_NE(h, nullptr);
  // The byte count bounds the copy, which must be made before the handle is disposed.
  const std::string text(*h, (size_t)length);
  DisposeHandle(h);
  const auto records = readTsv(text);
  ASSERT_EQ(records.size(), 3u);
  for (const auto &r : records) EXPECT_EQ(r.size(), 8u + 1u) << "the header's eight columns and the row number";
  EXPECT_EQ(records[0], (std::vector<std::string>{"1", "ONE.MRK", "queued", "---", "---", "0.0", "0.0", "30", "100"}));
  EXPECT_EQ(records[1][1], "TWO.mrk") << "the extension stays";
  // The list as text rounds to one decimal, so 81.26 becomes 81.3, where a row shows two.
  EXPECT_EQ(records[1][5], "81.3");
  EXPECT_EQ(records[2][2], "missing");
}

}  // namespace
