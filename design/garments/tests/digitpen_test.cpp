/*
 * digitpen_test.cpp: pieces in a pattern window from the two batch sources of digitizing: a
 * folder of digital-pen files replayed with its log and its "processed" move, and a whole piece
 * of the large-format tablet fed from its packets.
 */
#include <gtest/gtest.h>

#include "shell/windows/tests/windowstest.h"

#include <dirent.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "design/garments/digitmode.h"
#include "design/garments/digitmodels.h"
#include "design/garments/digitpacket.h"
#include "design/garments/digitpen.h"
#include "design/garments/digitsettings.h"
#include "design/garments/digitwork.h"
#include "geometry/vertex.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/alerts.h"
#include "tools/rescomp/tests/compileonce.h"

namespace {

std::string source(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
std::vector<std::string> listFolder(const std::string &path) {
  std::vector<std::string> names;
  if (DIR *d = opendir(path.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class BatchDigitizing : public WindowsTest {
 protected:
  static void SetUpTestSuite() { initSizeTables(); }
  void SetUp() override {
    WindowsTest::SetUp();
    std::vector<uint8_t> bytes;
    std::string error, text = source("strings.txt") + source("alerts.txt") + source("digitizer.txt");
    ASSERT_TRUE(rescomptest::compileResourceTextOnce(text, "test", bytes, error)) << error;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    rsrcPath_ = ::testing::TempDir() + "pen_" + std::to_string(getpid()) + "_" + name + ".rsrc";
    ASSERT_TRUE(rescomp::saveResourceFile(rsrcPath_, bytes));
    ASSERT_EQ(OpenResFilePath(rsrcPath_.c_str(), &refNum_), noErr);
    tbAdvanceTestClock(0);
    gSizeCount = 1;
    gBaseSize = 0;
    gSizeFlags[0] = 1;
    window_ = openWindow();
    (*(*gCurPatDoc)->state)->editMode = 50;
    folder_ = ::testing::TempDir() + "penfolder_" + std::to_string(getpid()) + "_" + name;
    std::system(("rm -rf '" + folder_ + "'").c_str());
    mkdir(folder_.c_str(), 0755);
    defaultDigitSettings(&gDigitSettings);
    gDigitSettings.inputKind = kDigitKindPen;
    gDigitSettings.penFolder[0] = (unsigned char)folder_.size();
    memcpy(gDigitSettings.penFolder + 1, folder_.data(), folder_.size());
    alertLogClear();
  }
  void TearDown() override {
    disposeDigitContext();
    gDigitModel = gDigitModel32 = 0;
    std::system(("rm -rf '" + folder_ + "'").c_str());
    if (refNum_ > 0) CloseResFile(refNum_);
    WindowsTest::TearDown();
  }
  void write(const std::string &name, const std::string &text) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << text;
  }
  std::vector<PatRec **> pats() const {
    std::vector<PatRec **> v;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) v.push_back(p);
    return v;
  }
  static std::vector<DPoint> ring(PatRec **pat) {
    std::vector<DPoint> pts;
    VertexRec *first = (*pat)->outline, *v = first;
    do {
      pts.push_back(v->pos);
      v = v->next;
    } while (v && v != first);
    return pts;
  }
  std::string log() const { return slurp(folder_ + "/Vestamo_digipen_log.txt"); }
  WindowPtr window_ = nullptr;
  std::string rsrcPath_, folder_;
  short refNum_ = -1;
};

/* A square of 1000 pen units (10 cm) with its direction line, finished closed. */
const char kSquare[] =
    "AREA Dir 1 - 7\r\nX:0 Y:0\r\nX:0 Y:1000\r\n"
    "AREA Corner 1 - 1\r\nX:0 Y:0\r\nX:1000 Y:0\r\nX:1000 Y:1000\r\nX:0 Y:1000\r\n"
    "AREA Nothing 3 - 1\r\nAREA Closed 2 - 1\r\n";
/* Two outline points and the end of the file: too few to close. */
const char kShort[] = "AREA Dir 1 - 7\nX:0 Y:0\nX:0 Y:1000\nAREA Corner 1 - 1\nX:0 Y:0\nX:500 Y:0\n";

TEST_F(BatchDigitizing, PenFolderReplaysLogsAndMoves) {
  write("A.DAT", kSquare);
  write("B.DAT", kShort);
  write("notes.txt", "X:0 Y:0\n");
  gDigitizingOn = 1;
  EXPECT_EQ(handleDigitizerInput(), 0) << "the tool does not stay selected";
  ASSERT_EQ(pats().size(), 1u);
  const std::vector<DPoint> pts = ring(pats()[0]);
  ASSERT_EQ(pts.size(), 4u);
  double minX = 1e9, maxX = -1e9;
  for (const DPoint &p : pts) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  }
  EXPECT_NEAR(maxX - minX, 50, 1e-9) << "X:1000 lies 50 model units right of X:0";
  EXPECT_EQ(listFolder(folder_), (std::vector<std::string>{"Vestamo_digipen_log.txt", "notes.txt", "processed"}));
  EXPECT_EQ(listFolder(folder_ + "/processed"), (std::vector<std::string>{"A.DAT", "B.DAT"}));
  /* The log: one run header, two file headers, the square made, the short outline refused. */
  uint32_t secs;
  GetDateTime(&secs);
  DateTimeRec d;
  SecondsToDate(secs, &d);
  char when[80];
  snprintf(when, sizeof when, "%02d-%02d-%d, %02d:%02d:%02d", d.day, d.month, d.year, d.hour, d.minute, d.second);
  const std::string h50(50, '-'), h25(25, '-');
  const std::string expected =
      h50 + "\r\n" + h50 + "\r\nDigital pen import " + when + "\r\n" + h50 + "\r\n" +
      h25 + "\r\nPen file A.DAT\r\n" + h25 + "\r\n" + "Pattern 1_1\r\n\tPattern made.\r\nFile read.\r\n" +
      h25 + "\r\nPen file B.DAT\r\n" + h25 + "\r\n" + "Pattern 1_2\r\n" +
      "\tWarning: a closed outline needs at least three points.\r\n"
      "\tWarning: the last pattern could not be closed.\r\nFile read.\r\n";
  /* The default names follow the document's numbering. */
  EXPECT_EQ(log(), expected);
  /* Problems were logged: error 55 once at the end. */
  EXPECT_EQ(alertLogCount(), 1);
}

TEST_F(BatchDigitizing, PenLinesAndAreas) {
  EXPECT_EQ(lookupPenArea(2, 1), 32768);
  EXPECT_EQ(lookupPenArea(1, 6), 16);
  EXPECT_EQ(lookupPenArea(3, 1), -1);
  EXPECT_EQ(lookupPenArea(1, 9), -1);
  /* A comment line stops its file: the points after it are not performed. */
  const std::string data = std::string("AREA D 1 - 1\nX:0 Y:0\n# comment\nX:1000 Y:0\n");
  EXPECT_EQ(readPenData("c.dat", (const uint8_t *)data.data(), data.size()), 0);
  /* A byte FF ends the file quietly. */
  const std::string ff = std::string("AREA D 1 - 1\nX:0 Y:0\xFF\nX:1000 Y:0\n");
  EXPECT_EQ(readPenData("f.dat", (const uint8_t *)ff.data(), ff.size()), 1);
  /* Overlong values and area names are refused, not overrun. */
  const std::string wide = "AREA " + std::string(500, 'N') + " 1 - 1\n";
  EXPECT_EQ(readPenData("w.dat", (const uint8_t *)wide.data(), wide.size()), 0);
}

TEST_F(BatchDigitizing, ManyPenFilesAllMove) {
  for (int i = 0; i < 300; i++) write("p" + std::to_string(1000 + i) + ".dat", "");
  /* A file of the same name already processed is never replaced: that one stays. */
  mkdir((folder_ + "/processed").c_str(), 0755);
  write("processed/p1000.dat", "old");
  gDigitizingOn = 1;
  EXPECT_EQ(handleDigitizerInput(), 0);
  EXPECT_EQ(listFolder(folder_ + "/processed").size(), 300u);
  EXPECT_EQ(slurp(folder_ + "/processed/p1000.dat"), "old");
  EXPECT_EQ(listFolder(folder_), (std::vector<std::string>{"Vestamo_digipen_log.txt", "p1000.dat", "processed"}));
}

TEST_F(BatchDigitizing, PenFolderErrors) {
  gDigitSettings.penFolder[0] = 0;
  gDigitizingOn = 1;
  EXPECT_EQ(handleDigitizerInput(), 0);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.entry, 52);
  /* An empty folder: error 54. */
  gDigitSettings.penFolder[0] = (unsigned char)folder_.size();
  EXPECT_EQ(handleDigitizerInput(), 0);
  ASSERT_TRUE(alertLogGet(1, &rec));
  EXPECT_EQ(rec.entry, 54);
}

/* Model 14: a piece after an 8A packet brings its direction line and ends as one closed
   pattern; without 8A it is refused with message 14. */
TEST_F(BatchDigitizing, PacketPieceBecomesOneClosedPattern) {
  gDigitSettings.model = 14;
  ASSERT_EQ(setupDigitModel(), 1);
  ASSERT_EQ(newDigitContext(), 1);
  ASSERT_EQ(startPacketMachine(), 1);
  auto pt = [](uint16_t x, uint16_t y) {
    return std::vector<uint8_t>{0, (uint8_t)(x >> 8), (uint8_t)x, 0, (uint8_t)(y >> 8), (uint8_t)y};
  };
  auto piece = [&](bool withEnd) {
    std::vector<uint8_t> s;
    if (withEnd) s = {0x8A, 0, 0, 0, 0, 0, 0x04};
    s.insert(s.end(), {0x88, 0, 0, 0x9E, 0x81, 0, 0, 6});
    for (auto p : {pt(0, 0), pt(0, 1000), pt(0, 0), pt(2000, 0), pt(2000, 1000), pt(0, 1000)})
      s.insert(s.end(), p.begin(), p.end());
    s.insert(s.end(), {0x30, 0, 0, 0, 0, 0});
    return s;
  };
  std::vector<uint8_t> s = piece(false);
  receivePacketChunk(s.data(), s.size());
  ASSERT_TRUE(packetPieceReady());
  EXPECT_EQ(gDigitRecordState.load(), kDigitRecordWaiting);
  EXPECT_TRUE(pollDigitRecord());
  EXPECT_EQ(pats().size(), 0u);
  EXPECT_EQ((*gDigitContext)->lastMessage, 14);
  /* The same piece with its direction line. */
  ASSERT_EQ(newDigitContext(), 1);
  s = piece(true);
  receivePacketChunk(s.data(), s.size());
  EXPECT_TRUE(pollDigitRecord());
  ASSERT_EQ(pats().size(), 1u);
  EXPECT_EQ(ring(pats()[0]).size(), 4u);
  EXPECT_EQ(gDigitRecordState.load(), kDigitRecordReady);
  disposePacketEntries();
}

}  // namespace
