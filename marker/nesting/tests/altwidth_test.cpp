/*
 * altwidth_test.cpp: alternative-width markers. The names of a run, as one table of widths,
 * steps, counts and master names; then, on a saved master of the shirt shown in a window of
 * the headless display: the alternatives written beside it and opened again with their widths
 * and counts, the checks that stop a run before anything is written (an untitled master, a name
 * open in a window, an unrelated file of a generated name), the master's table filled as the
 * alternatives are made, results written back only while the master is open, the list's order
 * and its clipboard text, and making an alternative the master without losing the old one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "marker/app/commands/mrkutil.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/files/tests/mrkfixture.h"
#include "marker/files/tests/shirtfixture.h"
#include "marker/model/alignchoice.h"
#include "marker/model/mgarment.h"
#include "marker/model/refresh.h"
#include "marker/nesting/altlist.h"
#include "marker/nesting/altwidth.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestinstall.h"
#include "marker/nesting/nestjobs.h"
#include "marker/nesting/nestprefs.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestserver.h"
#include "platform/display/display.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/scrap.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "services/util/ospaths.h"
#include "services/ui/tests/dialogclicks.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "tools/rescomp/rescomp.h"

namespace fs = std::filesystem;

namespace {

std::string pstr(ConstStringPtr s) { return std::string((const char *)s + 1, s[0]); }

std::vector<std::string> planNames(const char *master, bool imperial, double from, double to,
                                   double step, int32_t c1, int32_t c2, int32_t *n) {
  static AltWidthPlan plan[kMaxAltWidths];
  Str255 name;
  CopyCStringToPascal(master, name);
  *n = planAltWidths(name, imperial, from, to, step, c1, c2, plan);
  std::vector<std::string> out;
  for (int32_t i = 0; i < *n; i++) out.push_back(pstr(plan[i].name));
  return out;
}

}  // namespace

TEST(AltWidthNames, OneTableOfWidthsStepsCountsAndMasterNames) {
  using V = std::vector<std::string>;
  struct Case {
    const char *master;
    bool imperial;
    double from, to, step;
    int32_t c1, c2;
    int32_t count;
    V names;  /* all of them, or the first ones */
  } cases[] = {
      {"SHIRT.MRK", false, 146, 153, 2, 1, 1, 5,
       {"SHIRT-146.MRK", "SHIRT-148.MRK", "SHIRT-150.MRK", "SHIRT-152.MRK", "SHIRT-154.MRK"}},
      {"SHIRT.MRK", false, 146, 147.5, 0.5, 1, 1, 4,
       {"SHIRT-146.MRK", "SHIRT-146-1.MRK", "SHIRT-147.MRK", "SHIRT-147-1.MRK"}},
      {"SHIRT.MRK", false, 146, 146.75, 0.25, 1, 1, 4,
       {"SHIRT-146.MRK", "SHIRT-146-1.MRK", "SHIRT-146-2.MRK", "SHIRT-146-3.MRK"}},
      {"SHIRT.MRK", false, 100, 300, 1, 1, 1, kAltPlanTooMany, {}},
      {"SHIRT.MRK", false, 100, 200, 1, 1, 2, kAltPlanTooMany, {}},
      {"SHIRT.MRK", false, 100, 199, 1, 1, 2, 200, {"SHIRT-100-(x1).MRK", "SHIRT-100-(x2).MRK"}},
      {"SHIRT.MRK", true, 146, 154, 2, 1, 1, 5,
       {"SHIRT-57.MRK", "SHIRT-58.MRK", "SHIRT-59.MRK", "SHIRT-59-1.MRK", "SHIRT-60.MRK"}},
      {"SHIRT.MRK", false, 146, 150, 0, 1, 1, kAltPlanTooMany, {}},
      {"SHIRT.MRK", false, 146, 150, 2, 2, 2, 3, {"SHIRT-146.MRK", "SHIRT-148.MRK", "SHIRT-150.MRK"}},
      {"SHIRT.MRK", false, 146, 146, 0, 1, 2, 0, {}},
      {"SHIRT.MRK", false, 146, 150, 2, 1, 2, 6,
       {"SHIRT-146-(x1).MRK", "SHIRT-146-(x2).MRK", "SHIRT-148-(x1).MRK", "SHIRT-148-(x2).MRK",
        "SHIRT-150-(x1).MRK", "SHIRT-150-(x2).MRK"}},
      {"SHIRT.MRK", false, 146, 146.5, 0.5, 1, 2, 4,
       {"SHIRT-146-(x1).MRK", "SHIRT-146-(x2).MRK", "SHIRT-146-1-(x1).MRK", "SHIRT-146-1-(x2).MRK"}},
      {"shirt.mrk", false, 146, 148, 2, 1, 1, 2, {"shirt-146.MRK", "shirt-148.MRK"}},
      {"SHIRT", false, 146, 148, 2, 1, 1, 2, {"SHIRT-146", "SHIRT-148"}},
      {"A.MRK.BAK", false, 146, 146, 1, 1, 1, 1, {"A.MRK.BAK-146"}},
      {"SHIRT.MRK", false, 146, 146.5, 1, 1, 1, 2, {"SHIRT-146.MRK", "SHIRT-147.MRK"}},
  };
  for (const Case &c : cases) {
    int32_t n = 0;
    V names = planNames(c.master, c.imperial, c.from, c.to, c.step, c.c1, c.c2, &n);
    SCOPED_TRACE(std::string(c.master) + " " + std::to_string(c.from) + ".." + std::to_string(c.to) +
                 " by " + std::to_string(c.step) + " counts " + std::to_string(c.c1) + "-" +
                 std::to_string(c.c2));
    EXPECT_EQ(n, c.count);
    for (size_t i = 0; i < c.names.size() && i < names.size(); i++) EXPECT_EQ(names[i], c.names[i]);
  }
  // A name that would pass 255 bytes is refused rather than cut (two could then collide).
  int32_t n = 0;
  planNames((std::string(248, 'L') + ".MRK").c_str(), false, 146, 148, 2, 1, 2, &n);
  EXPECT_EQ(n, kAltPlanNameTooLong);
  planNames((std::string(245, 'L') + ".MRK").c_str(), false, 146, 148, 2, 1, 1, &n);
  EXPECT_EQ(n, 2) << "245 + \"-146.MRK\" is 253 bytes";
}

/* ---------------------------------------------------------------- on files */

class AltWidths : public MrkFileTest {
 protected:
  void SetUp() override {
    MrkFileTest::SetUp();
    base = gCurMarker;
    savedServices = gMrkWindowServices;
    displayStart();
    installMarkerWindows();
    gMrkWindowServices.newMarkerWindow = newMarkerWindow;
    gMrkWindowServices.disposeMarkerWindow = disposeMarkerWindow;
    gMrkWindowServices.setWindowMarker = setWindowMarker;
    gMrkWindowServices.layoutMarkerWindow = layoutMarkerWindow;
    gMrkWindowServices.invalMarkerWindow = invalMarkerWindow;
    installMarkerFileCmds();
    installNestJobs();
    gQuestionAnswer = 0;
    clearQuestionLog();
    dir = fs::temp_directory_path() / ("vestamo-alt-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"}) fs::copy_file(shirtFixtureDir() / f, dir / f);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    masterWindow = makeSavedMarker("M.MRK");
    ASSERT_NE(masterWindow, nullptr);
    master = windowMarker(masterWindow);
  }
  void TearDown() override {
    while (gNestJobs) unlinkNestJob(gNestJobs);
    for (WindowPtr w = GetWindowList(), next = nullptr; w; w = next) {
      next = GetNextWindow(w);
      if (windowMarker(w)) {
        forgetNestRunRec(windowMarker(w));
        forgetNestRecords(windowMarker(w));
        disposeMarkerWindow(w);
      }
    }
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, 0, false);
    gMrkWindowServices = savedServices;
    gQuestionAnswer = 0;
    gNestQueueRunning = 1;
    fs::remove_all(dir);
    disposeMarkerDoc(base);
    gCurMarker = nullptr;
    gMarkerWindow = nullptr;
    /* The window machinery keeps blocks of its own for the program (its layers' pools). */
    live = tbMemLiveBlocks();
    MrkFileTest::TearDown();
  }
  /* A marker of the shirt in four sizes, saved as name in the folder and shown in front. */
  WindowPtr makeSavedMarker(const char *name) {
    WindowPtr w = newMarkerWindow();
    if (!w) return nullptr;
    Str255 gar, file;
    CopyCStringToPascal("SHIRT.GAR", gar);
    MGarmentRec **g = addGarmentFile(gar, vol, dirID, 0);
    EXPECT_NE(g, nullptr);
    if (!g) return nullptr;
    for (int s = 0; s < 4; s++) (*g)->sizeQty[s] = 1;
    EXPECT_EQ(refreshMarkerPieces(), 1);
    CopyCStringToPascal(name, file);
    setFileInfo(&(*(*gCurMarker)->patDoc)->fileInfo, file, vol, dirID);
    EXPECT_TRUE(createDocFile(kMrkFileKind, file, vol, dirID));
    EXPECT_NE(saveMarkerCmd(w), 0);
    ShowWindow(w);
    SelectWindow(w);
    return w;
  }
  /* The alternative of that name opened in a window of its own: its marker, or nil. */
  MrkDoc **openAlternative(const char *name) {
    Str255 file;
    CopyCStringToPascal(name, file);
    FileInfo info = (*(*master)->patDoc)->fileInfo;
    if (!openMarkerInFolder(&info, file)) return nullptr;
    return gCurMarker;
  }
  void current() {
    gCurMarker = master;
    gMarkerWindow = masterWindow;
  }
  MrkParamRec *mp() { return altParams(master); }
  std::vector<std::string> tableNames() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < mp()->altCount; i++) out.push_back(pstr(mp()->altTable[i].name));
    return out;
  }

  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  MrkDoc **base = nullptr, **master = nullptr;
  WindowPtr masterWindow = nullptr;
  MrkWindowServices savedServices{};
};

TEST_F(AltWidths, EachAlternativeIsWrittenAndOpensWithItsWidthAndCount) {
  current();
  ASSERT_EQ(makeAltWidthMarkers(146, 148, 2, 1, 2, 2, 2, 1), 2);
  EXPECT_EQ(tableNames(), (std::vector<std::string>{"M-146.MRK", "M-148.MRK"}));
  EXPECT_EQ((mp())->reportVariant, 1);
  EXPECT_TRUE(isMarkerDirty(master)) << "the master's new table is unsaved";
  EXPECT_EQ(gCurMarker, master);
  EXPECT_EQ(gNestJobs, nullptr) << "making only queues nothing";
  for (const auto &[name, cm] : {std::pair<const char *, double>{"M-146.MRK", 146}, {"M-148.MRK", 148}}) {
    MrkDoc **alt = openAlternative(name);
    ASSERT_NE(alt, nullptr) << name;
    MrkParamRec *p = altParams(alt);
    EXPECT_DOUBLE_EQ(p->fabricWidth, cm * 10.0) << name;
    EXPECT_EQ(p->isAlternative, 1);
    EXPECT_EQ(pstr(p->masterName), "M.MRK");
    EXPECT_EQ(p->countFactor, 2);
    EXPECT_EQ(p->reportVariant, 1);
    EXPECT_EQ(p->altCount, 0) << "an alternative carries no alternatives";
    EXPECT_EQ(nestSaveWhenDone(*alt), 1);
    EXPECT_EQ((*(*alt)->garments)->sizeQty[0], 2) << "counts 2 to 2 double every quantity";
    EXPECT_FALSE(isMarkerDirty(alt));
  }
}

TEST_F(AltWidths, ARunIsStoppedBeforeWritingAnything) {
  // An untitled master.
  WindowPtr untitled = newMarkerWindow();
  ASSERT_NE(untitled, nullptr);
  alertLogClear();
  EXPECT_EQ(makeAltWidthMarkers(146, 148, 2, 0, 1, 1, 1, 1), 0);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(alertLogCount() - 1, &rec));
  EXPECT_EQ(pstr(rec.text), "Must save master marker first");
  // A generated name open in a window.
  current();
  ASSERT_EQ(makeAltWidthMarkers(146, 146, 1, 0, 1, 1, 1, 1), 1);
  ASSERT_NE(openAlternative("M-146.MRK"), nullptr);
  const auto before = fs::last_write_time(dir / "M-146.MRK");
  current();
  alertLogClear();
  EXPECT_EQ(makeAltWidthMarkers(144, 146, 2, 0, 1, 1, 1, 1), 0);
  ASSERT_TRUE(alertLogGet(alertLogCount() - 1, &rec));
  EXPECT_NE(pstr(rec.text).find("M-146.MRK is already open"), std::string::npos) << pstr(rec.text);
  EXPECT_FALSE(fs::exists(dir / "M-144.MRK")) << "nothing is written";
  EXPECT_EQ(fs::last_write_time(dir / "M-146.MRK"), before);
  EXPECT_EQ(tableNames(), std::vector<std::string>{"M-146.MRK"}) << "the table stays";
}

TEST_F(AltWidths, AnUnrelatedFileOfAGeneratedNameIsReplacedOnlyWhenTheUserAgrees) {
  std::ofstream(dir / "M-148.MRK") << "someone else's file";
  current();
  gQuestionAnswer = 0;
  EXPECT_EQ(makeAltWidthMarkers(146, 148, 2, 0, 1, 1, 1, 1), 0);
  EXPECT_EQ(gQuestionCount, 1);
  EXPECT_FALSE(fs::exists(dir / "M-146.MRK")) << "nothing is written before the answer";
  std::ifstream in(dir / "M-148.MRK");
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "someone else's file");
  gQuestionAnswer = 1;
  EXPECT_EQ(makeAltWidthMarkers(146, 148, 2, 0, 1, 1, 1, 1), 2);
  EXPECT_EQ(gQuestionCount, 2);
  // The master's own alternatives are replaced without a question when made again.
  EXPECT_EQ(makeAltWidthMarkers(146, 148, 2, 0, 1, 1, 1, 1), 2);
  EXPECT_EQ(gQuestionCount, 2);
  // Equal widths, no step and counts on make none: the table is emptied.
  EXPECT_EQ(makeAltWidthMarkers(146, 146, 0, 1, 1, 2, 1, 1), 0);
  EXPECT_EQ(mp()->altCount, 0);
}

TEST_F(AltWidths, AStopPartWayLeavesEveryQueuedAlternativeItsEntry) {
  current();
  // The second alternative's file cannot be created (the first takes a temporary file for its
  // copy and one for its save): the first is made and queued, and the master's table holds its
  // entry, so its result has somewhere to go.
  tbFileFailAfter(tbFileOpCreate, 3, ioErr, true);
  gQuietAlerts = 1;
  EXPECT_EQ(makeAltWidthMarkers(146, 148, 2, 0, 1, 1, 1, 2), 1);
  gQuietAlerts = 0;
  tbFileFailAfter(tbFileOpCreate, 0, 0, false);
  EXPECT_EQ(tableNames(), std::vector<std::string>{"M-146.MRK"});
  ASSERT_NE(gNestJobs, nullptr);
  EXPECT_EQ(pstr(gNestJobs->fileInfo.name), "M-146.MRK");
  EXPECT_EQ(gNestJobs->next, nullptr);
  EXPECT_EQ(gCurMarker, master);
}

TEST_F(AltWidths, ResultsReachTheMasterOnlyWhileItIsOpen) {
  current();
  ASSERT_EQ(makeAltWidthMarkers(146, 150, 2, 0, 1, 1, 1, 1), 3);
  MrkDoc **alt = openAlternative("M-148.MRK");
  ASSERT_NE(alt, nullptr);
  (*(*alt)->options)->markerLength = 1000;  /* 200 cm */
  EXPECT_EQ(recordAltWidthResult(alt), 1);
  AltWidthRec *e = &mp()->altTable[1];
  EXPECT_DOUBLE_EQ(e->length, 200.0);
  EXPECT_DOUBLE_EQ(e->efficiency, calcMarkerEfficiency(alt));
  EXPECT_EQ(e->count, 1);
  EXPECT_EQ(mp()->altTable[0].length, 0.0) << "only its own entry";
  // The master closed (saved with its table): nothing is recorded; the job's start opens it
  // again.
  ASSERT_NE(saveMarkerCmd(masterWindow), 0);
  ASSERT_NE(closeMarkerWindow(masterWindow), 0);
  master = nullptr;
  EXPECT_EQ(recordAltWidthResult(alt), 0);
  EXPECT_EQ(ensureMasterMarkerOpen(alt), 1);
  EXPECT_EQ(gCurMarker, alt) << "the alternative stays current";
  Str255 name;
  CopyCStringToPascal("M.MRK", name);
  FileInfo info = (*(*alt)->patDoc)->fileInfo;
  memcpy(info.name, name, name[0] + 1);
  WindowPtr w = findMarkerFileWindow(&info);
  ASSERT_NE(w, nullptr);
  master = windowMarker(w);
  masterWindow = w;
  EXPECT_EQ(recordAltWidthResult(alt), 1);
  EXPECT_EQ(ensureMasterMarkerOpen(alt), 1) << "open already: nothing more is opened";
}

/* marker's alerts, strings and these dialogs as the current resource file while it lives. */
class AltResources {
 public:
  AltResources() {
    std::string text;
    for (const char *name : {"alerts.txt", "strings.txt", "altwidths.txt"}) {
      std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + name);
      std::stringstream ss;
      ss << in.rdbuf();
      text += ss.str() + "\n";
    }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(rescomp::compileResourceText(text, "altwidths", bytes, error)) << error;
    path_ = ::testing::TempDir() + "altwidths_" + std::to_string(getpid()) + ".rsrc";
    EXPECT_TRUE(rescomp::saveResourceFile(path_, bytes));
    EXPECT_EQ(OpenResFilePath(path_.c_str(), &ref_), noErr);
  }
  ~AltResources() {
    if (ref_ != -1) CloseResFile(ref_);
    fs::remove(path_);
  }

 private:
  std::string path_;
  short ref_ = -1;
};

void (*gAfterShow)(void) = nullptr;
void showThenPost(DialogPtr dialog) {
  showDialogWithDefault(dialog);
  if (gAfterShow) gAfterShow();
}

/* A click on row (from 0) of the list of dialog 436, with the modifiers. */
void clickRow(short row, EventModifiers mods = 0) {
  Point o = templateOrigin(kDlog, kAltListDialogId);
  Rect b = itemBox(kAltListDialogId, kAltListItem);
  Point g = {(short)(o.v + b.top + row * 16 + 8), (short)(o.h + b.left + 20)};
  uitest::postDown(g, mods);
  uitest::postUp(g, mods);
}

std::string scrapText() {
  Handle h = NewHandle(0);
  long offset = 0;
  const long n = GetScrap(h, FOUR_CC('T', 'E', 'X', 'T'), &offset);
  std::string out = n > 0 ? std::string(*h, (size_t)n) : "";
  DisposeHandle(h);
  return out;
}

class AltList : public AltWidths {
 protected:
  void SetUp() override {
    AltWidths::SetUp();
    savedShow = gShowDialogWithDefault;
    gShowDialogWithDefault = showThenPost;
    gAfterShow = nullptr;
    current();
    ASSERT_EQ(makeAltWidthMarkers(146, 152, 2, 0, 1, 1, 1, 1), 4);
    const double eff[] = {80.0, 85.5, 80.0, 90.25};
    for (int i = 0; i < 4; i++) {
      mp()->altTable[i].efficiency = eff[i];
      mp()->altTable[i].length = 100.0 + i;
      mp()->altTable[i].reportFigure = 1.5;
    }
  }
  void TearDown() override {
    gShowDialogWithDefault = savedShow;
    gAfterShow = nullptr;
    AltWidths::TearDown();
  }
  void (*savedShow)(DialogPtr) = nullptr;
};

TEST_F(AltList, RowsGoBestFirstAndF5CopiesTheTableWhileTheDialogStays) {
  AltResources res;
  gAfterShow = [] {
    uitest::postKey(0x10, kAltListF5KeyCode);
    escape();
  };
  showAltListCmd();
  // Equal efficiencies (the first and third entries) keep their table order.
  EXPECT_EQ(std::vector<int32_t>(gAltOrder, gAltOrder + 4), (std::vector<int32_t>{3, 1, 0, 2}));
  EXPECT_EQ(scrapText(),
            "Width\tLength\tEfficiency\tPer garment\tFile\r"
            "152.00\t103.00\t 90.25\t  1.50\tM-152.MRK\r"
            "148.00\t101.00\t 85.50\t  1.50\tM-148.MRK\r"
            "146.00\t100.00\t 80.00\t  1.50\tM-146.MRK\r"
            "150.00\t102.00\t 80.00\t  1.50\tM-150.MRK\r");
  Str255 line;
  altListRowText(1, line);
  EXPECT_EQ(pstr(line), "148.00          101.00                       85.50                 1.50            M-148.MRK");
  (mp())->altUseCounts = 1;
  altListRowText(1, line);
  EXPECT_EQ(pstr(line), "148.00          101.00            1         85.50                 1.50            M-148.MRK");
}

TEST_F(AltList, MakeMasterAsksFirstAndAFailedWriteKeepsTheMasterWithItsTable) {
  AltResources res;
  ASSERT_TRUE(isMarkerDirty(master));
  // Make Master with no row selected beeps and stays; then one row is chosen, and the question
  // about the unsaved master is answered no: nothing changes.
  gAfterShow = [] {
    clickItem(kAltListDialogId, kAltListMakeMaster);
    clickRow(0);
    clickItem(kAltListDialogId, kAltListMakeMaster);
  };
  gQuestionAnswer = 0;
  showAltListCmd();
  EXPECT_EQ(gQuestionCount, 1);
  EXPECT_EQ(windowMarker(masterWindow), master);
  EXPECT_EQ(mp()->altCount, 4);
  // Yes saves the master; the new master's write then fails: the old one stays open, with
  // its table, and its file keeps the old master.
  gQuestionAnswer = 1;
  tbFileFailAfter(tbFileOpCreate, 2, ioErr, true);
  gQuietAlerts = 1;
  showAltListCmd();
  gQuietAlerts = 0;
  tbFileFailAfter(tbFileOpCreate, 0, 0, false);
  EXPECT_EQ(windowMarker(masterWindow), master);
  EXPECT_EQ(mp()->altCount, 4);
  EXPECT_FALSE(isMarkerDirty(master)) << "it was saved before";
  EXPECT_EQ(gCurMarker, master) << "the master stays in front";
  // Everything works: the best alternative (M-152.MRK) becomes M.MRK with the table.
  alertLogClear();
  showAltListCmd();
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec)) ADD_FAILURE() << pstr(rec.text);
  }
  Str255 name;
  CopyCStringToPascal("M.MRK", name);
  FileInfo info = (*(*base)->patDoc)->fileInfo;
  setFileInfo(&info, name, vol, dirID);
  WindowPtr w = findMarkerFileWindow(&info);
  ASSERT_NE(w, nullptr);
  MrkDoc **now = windowMarker(w);
  MrkParamRec *p = altParams(now);
  EXPECT_DOUBLE_EQ(p->fabricWidth, 1520.0);
  EXPECT_EQ(p->isAlternative, 0);
  EXPECT_EQ(pstr(p->masterName), "");
  EXPECT_EQ(p->altCount, 4);
  EXPECT_DOUBLE_EQ(p->altTable[3].efficiency, 90.25) << "the results came along";
  EXPECT_TRUE(fs::exists(dir / "M-152.MRK")) << "the alternative's file stays";
  master = now;
  masterWindow = w;
}

/* ---------------------------------------------------------------- the server folder */

class ServerFolder : public AltWidths {
 protected:
  void SetUp() override {
    AltWidths::SetUp();
    savedJobs = gMrkJobServices;
    copyPStr(gServerFolder, savedFolder);
    log = dir / "handover.log";
    setenv("VESTAMO_HANDOVER_LOG", log.c_str(), 1);
    current();
  }
  void TearDown() override {
    unsetenv("VESTAMO_HANDOVER_LOG");
    copyPStr(savedFolder, gServerFolder);
    gMrkJobServices = savedJobs;
    AltWidths::TearDown();
  }
  void setFolder(const std::string &path) {
    Str255 s;
    CopyCStringToPascal(path.c_str(), s);
    winPathToMacPath(s[0], s + 1);
    copyPStr(s, gServerFolder);
  }
  std::string logText() {
    std::ifstream in(log);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  bool masterOpen() {
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
      if (w == masterWindow && windowMarker(w) == master) return true;
    return false;
  }
  fs::path log;
  MrkJobServices savedJobs{};
  Str255 savedFolder;
};

TEST_F(ServerFolder, TheMarkerIsHandedOverAsThreeArgumentsAndItsWindowCloses) {
  const fs::path server = dir / "server folder";
  fs::create_directories(server);
  setFolder(server.string());
  const int32_t before = handOversStarted();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  char *folder = getServerFolder();
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(std::string(folder), server.string());
  DisposePtr(folder);
  EXPECT_EQ(sendMarkerToServer(master, masterWindow), 1);
  EXPECT_FALSE(masterOpen());
  master = nullptr;
  masterWindow = nullptr;
  ASSERT_EQ(handOversStarted(), before + 1);
  ASSERT_TRUE(waitForHandOvers(before + 1, 60000));
  EXPECT_EQ(logText(), std::string("cwd=") + cwd + "\nargc=3\narg=" + (dir / "M.MRK").string() +
                           "\narg=" + server.string() + "\narg=M.MRK.lnk\n");
}

// A marker whose name begins with '-' would reach the hand-over program where an option can
// stand (its shortcut's name, the third argument): it is refused as unsafe and nothing starts.
TEST_F(ServerFolder, AMarkerNameThatReadsAsAnOptionIsNotHandedOver) {
  const fs::path server = dir / "server";
  fs::create_directories(server);
  setFolder(server.string());
  WindowPtr w = makeSavedMarker("-M.MRK");
  ASSERT_NE(w, nullptr);
  MrkDoc **doc = windowMarker(w);
  const int32_t before = handOversStarted();
  alertLogClear();
  EXPECT_EQ(handMarkerToServer(doc, w), kHandOverRefused);
  EXPECT_EQ(handOversStarted(), before) << "nothing was started";
  EXPECT_FALSE(fs::exists(log));
}

TEST_F(ServerFolder, UnsafeOrMissingFoldersUnsavedMarkersAndRefusedClosesHandNothingOver) {
  const int32_t before = handOversStarted();
  // A quote in the folder's name.
  const fs::path quoted = dir / "say \"hi\"";
  fs::create_directories(quoted);
  setFolder(quoted.string());
  EXPECT_EQ(sendMarkerToServer(master, masterWindow), 0);
  EXPECT_TRUE(masterOpen());
  // A plain file where the folder should be: the missing-folder message, once.
  std::ofstream(dir / "plain") << "x";
  setFolder((dir / "plain").string());
  alertLogClear();
  EXPECT_EQ(sendAllMarkersToServer(), 0);
  ASSERT_EQ(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_NE(pstr(rec.text).find("cannot be found"), std::string::npos);
  EXPECT_TRUE(masterOpen());
  // Unsaved changes: error entry 67 with the file's name.
  const fs::path server = dir / "server";
  fs::create_directories(server);
  setFolder(server.string());
  setMarkerDirty(masterWindow);
  alertLogClear();
  EXPECT_EQ(sendMarkerToServer(master, masterWindow), 0);
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.kind, kAlertLogError);
  EXPECT_EQ(rec.entry, 67);
  EXPECT_EQ(pstr(rec.text), "M.MRK");
  clearMarkerDirty(masterWindow);
  // A window that refuses to close starts nothing, and the command says so.
  gMrkJobServices.confirmCloseWithJobs = [](MrkDoc **) { return 0; };
  EXPECT_EQ(handMarkerToServer(master, masterWindow), kHandOverNotClosed);
  EXPECT_EQ(sendMarkerToServer(master, masterWindow), 0);
  EXPECT_TRUE(masterOpen());
  EXPECT_EQ(handOversStarted(), before) << "nothing was started";
  EXPECT_FALSE(fs::exists(log));
}
