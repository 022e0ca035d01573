// The file side of the DXF exchange on a recording stand-in of the reader and the writer: which
// files of a folder are read (DXF in any case, no subfolders, the first starting a new model),
// a folder without DXF files, the one-file command, and the export's mode pair by format, its
// proposed name and the garment without articles.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tests/pixels.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/osdialogs.h"
#include "services/ui/questions.h"
#include "services/util/tests/pstrtest.h"
#include "services/ui/tests/dialogclicks.h"
#include "storage/commands/dxfcmds.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"

namespace {

namespace fs = std::filesystem;

std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/* What the stand-ins saw. */
struct Read {
  std::string name, text;
  bool first;
};
std::vector<Read> gaRead;
int gAfter = 0, gFinish = 0, gEnd = 0, gRedraw = 0, gWrites = 0, gEmptyReports = 0;
uint8_t gSeenModeA = 9, gSeenModeB = 9;
std::string gSeenBase;

int recordRead(Ptr text, long size, ConstStringPtr name, short, long, Boolean first) {
  gaRead.push_back({pstr(name), std::string(text, (size_t)size), first != 0});
  DisposePtr(text);
  return 1;
}
void recordAfter(void) { gAfter++; }
void recordFinish(short, long) { gFinish++; }
void recordEnd(void) { gEnd++; }
void recordRedraw(void) { gRedraw++; }
void recordEmptyReport(void) { gEmptyReports++; }
int recordWrite(short, ConstStringPtr base, short, long) {
  gWrites++;
  gSeenModeA = gDxfRulTable;
  gSeenModeB = gDxfGradedNest;
  gSeenBase = pstr(base);
  return 1;
}

std::vector<std::string> gaAnswer;
std::vector<std::string> gaProposed;
int standInDialog(short, ConstStringPtr defaultName, FileReplyRec *reply, Boolean) {
  gaProposed.push_back(defaultName ? pstr(defaultName) : "");
  if (gaAnswer.empty()) return 0;
  std::string path = gaAnswer.front();
  gaAnswer.erase(gaAnswer.begin());
  return path.empty() ? 0 : pathToFileReply(path.c_str(), reply);
}

class DxfCommands : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("alerts.txt") + readSource("strings.txt") + readSource("editcmds.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    initFileGlobals();
    gFileDialogProc = standInDialog;
    gaAnswer.clear();
    gaProposed.clear();
    gaRead.clear();
    gAfter = gFinish = gEnd = gRedraw = gWrites = gEmptyReports = 0;
    gSeenModeA = gSeenModeB = 9;
    resetDxfHooks();
    gDxfHooks.readDxfData = recordRead;
    gDxfHooks.afterDxfFile = recordAfter;
    gDxfHooks.finishDxfImport = recordFinish;
    gDxfHooks.endDxfImport = recordEnd;
    gDxfHooks.redrawAndFit = recordRedraw;
    gDxfHooks.writeDxfGarment = recordWrite;
    gDxfHooks.reportEmptyGarment = recordEmptyReport;
    root = fs::temp_directory_path() / ("vestamo-dxf-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    gCurPatDoc = newPatDoc();
    alertLogClear();
    clearBeepLog();
    clearQuestionLog();
  }
  void TearDown() override {
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    if (gCurGarment) disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    resetDxfHooks();
    gFileDialogProc = runFileDialog;
    fs::remove_all(root);
    UiTest::TearDown();
  }
  void write(const fs::path &p, const std::string &text) { std::ofstream(p) << text; }
  void folderOf(const fs::path &dir, short *vol, long *dirID) {
    int16_t v = 0;
    int32_t d = 0;
    ASSERT_EQ(PathToDirID(dir.string().c_str(), &v, &d), noErr);
    *vol = v;
    *dirID = d;
  }
  fs::path root;
};

TEST_F(DxfCommands, AFolderImportReadsEveryDxfFileButNotSubfolders) {
  write(root / "A.DXF", "first");
  write(root / "b.dxf", "second");
  write(root / "c.txt", "not a dxf");
  write(root / "notes.dxf.bak", "not a dxf either");
  fs::create_directories(root / "inner.dxf");
  write(root / "inner.dxf" / "d.dxf", "in a subfolder");
  short vol = 0;
  long dirID = 0;
  folderOf(root, &vol, &dirID);
  EXPECT_EQ(importDxfFolder(vol, dirID), 1);
  ASSERT_EQ(gaRead.size(), 2u);
  EXPECT_EQ(gaRead[0].name, "A.DXF");
  EXPECT_EQ(gaRead[0].text, "first");
  EXPECT_TRUE(gaRead[0].first);
  EXPECT_EQ(gaRead[1].name, "b.dxf");
  EXPECT_FALSE(gaRead[1].first);
  EXPECT_EQ(gAfter, 2);
  EXPECT_EQ(gFinish, 1);
  EXPECT_EQ(gRedraw, 1);
  EXPECT_EQ(gEnd, 1);
}

TEST_F(DxfCommands, AFolderWithoutDxfFilesGivesNothingAndNoMessage) {
  write(root / "c.txt", "text");
  short vol = 0;
  long dirID = 0;
  folderOf(root, &vol, &dirID);
  EXPECT_EQ(importDxfFolder(vol, dirID), 0);
  EXPECT_TRUE(gaRead.empty());
  EXPECT_EQ(gFinish, 0);
  EXPECT_EQ(alertLogCount(), 0);
  EXPECT_EQ(gBeepCount, 0);
  /* A reader that takes nothing: no finishing either. */
  write(root / "x.dxf", "bad");
  gDxfHooks.readDxfData = [](Ptr t, long, ConstStringPtr, short, long, Boolean) {
    DisposePtr(t);
    return 0;
  };
  EXPECT_EQ(importDxfFolder(vol, dirID), 0);
  EXPECT_EQ(gFinish, 0);
}

TEST_F(DxfCommands, TheOneFileCommandReadsTheChosenFileAsANewModel) {
  write(root / "shirt.Dxf", "model");
  gaAnswer.push_back((root / "shirt.Dxf").string());
  EXPECT_EQ(importDxfFileCmd(), 1);
  ASSERT_EQ(gaRead.size(), 1u);
  EXPECT_TRUE(gaRead[0].first);
  EXPECT_EQ(gaRead[0].text, "model");
  EXPECT_EQ(gFinish, 1);
  EXPECT_EQ(gAfter, 0);
  /* Cancelled: nothing. */
  EXPECT_EQ(importDxfFileCmd(), 0);
  EXPECT_EQ(gaRead.size(), 1u);
}

TEST_F(DxfCommands, DxfNamesInAnyCase) {
  struct Case {
    const char *name;
    int dxf;
  } const aCase[] = {{"A.DXF", 1}, {"a.dxf", 1}, {"b.DxF", 1}, {".dxf", 1}, {"dxf", 0},
                     {"a.dxf.txt", 0}, {"a_dxf", 0}, {"", 0}};
  for (const Case &c : aCase) EXPECT_EQ(isDxfFileName(PStr(c.name).b), c.dxf) << c.name;
}

TEST_F(DxfCommands, TheExportFormatSetsTheWritersModePair) {
  gCurGarment = newGarment(0);
  ASSERT_NE(gCurGarment, nullptr);
  setFileInfoName(&(*gCurGarment)->fileInfo, PStr("Shirt.GAR").b);
  /* No article: nothing is asked or written, and the user is told why. */
  EXPECT_EQ(exportDxfFile(), 0);
  EXPECT_TRUE(gaProposed.empty());
  EXPECT_EQ(gWrites, 0);
  EXPECT_EQ(gEmptyReports, 1);
  (*gCurGarment)->articleCount = 1;
  struct Case {
    int32_t format;
    uint8_t a, b;
  } const aCase[] = {{3, 1, 0}, {2, 0, 1}};
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.format);
    gDxfExportMode = c.format;
    gDxfCutLineBoundary = 0;
    gaAnswer.push_back((root / "Shirt.DXF").string());
    uitest::postKey('\r', 0x24);
    EXPECT_EQ(exportDXFCmd(), 1);
    EXPECT_EQ(gSeenModeA, c.a);
    EXPECT_EQ(gSeenModeB, c.b);
    EXPECT_EQ(gaProposed.back(), "Shirt.DXF");
    EXPECT_EQ(gSeenBase, "Shirt");
    EXPECT_TRUE(fs::exists(root / "Shirt.DXF"));
  }
  EXPECT_EQ(gWrites, 2);
  /* Format 1 without a chosen size: nothing written. */
  gDxfExportMode = 1;
  gDxfHooks.chooseDxfSizes = [] { return 0; };
  uitest::postKey('\r', 0x24);
  EXPECT_EQ(exportDXFCmd(), 0);
  EXPECT_EQ(gWrites, 2);
  /* Option A asks question 86; "no" stops. */
  gDxfExportMode = 3;
  gDxfCutLineBoundary = 1;
  gQuestionAnswer = 0;
  uitest::postKey('\r', 0x24);
  EXPECT_EQ(exportDXFCmd(), 0);
  EXPECT_EQ(gLastQuestion, kQuestionDxfCutLinesOnly);
  EXPECT_EQ(gWrites, 2);
  gDxfCutLineBoundary = 0;
  EXPECT_EQ(gEmptyReports, 1) << "a garment with articles is not reported empty";
}

/* A click on an option box switches it once: the cut-line layer box clicked comes back on
   (before, the handler switched each box back, so neither option could be chosen). */
TEST_F(DxfCommands, AClickedOptionBoxIsSwitchedOnce) {
  gCurGarment = newGarment(0);
  ASSERT_NE(gCurGarment, nullptr);
  setFileInfoName(&(*gCurGarment)->fileInfo, PStr("Shirt.GAR").b);
  (*gCurGarment)->articleCount = 1;
  gDxfExportMode = 3;
  gDxfCutLineBoundary = 0;
  gDxfCutLineInternal = 0;
  gaAnswer.push_back((root / "Shirt.DXF").string());
  click(kDlog, kDxfExportDialogId, 10);  // cut lines as a layer of their own
  uitest::postKey('\r', 0x24);
  EXPECT_EQ(exportDXFCmd(), 1);
  EXPECT_EQ(gDxfCutLineInternal, 1);
  EXPECT_EQ(gDxfCutLineBoundary, 0);
  gDxfCutLineInternal = 0;
}

/* The dialog's option frame is the dialog's own drawing: the port its caller had current (the
   pattern window behind it) gets nothing of it. Before, the frame's two long sides were drawn
   across the pattern window, and the dialog showed no frame. */
TEST_F(DxfCommands, TheOptionFrameIsDrawnInTheDialogOnly) {
  gCurGarment = newGarment(0);
  ASSERT_NE(gCurGarment, nullptr);
  setFileInfoName(&(*gCurGarment)->fileInfo, PStr("Shirt.GAR").b);
  (*gCurGarment)->articleCount = 1;
  gDxfExportMode = 3;
  gDxfCutLineBoundary = 0;
  tbtest::World behind(32, Rect{0, 0, 240, 480});
  const std::vector<uint32_t> before = behind.snapshot();
  gaAnswer.push_back((root / "Shirt.DXF").string());
  uitest::postKey('\r', 0x24);
  EXPECT_EQ(exportDXFCmd(), 1);
  EXPECT_TRUE(behind.snapshot() == before) << "the dialog drew into the port behind it";
}

}  // namespace
