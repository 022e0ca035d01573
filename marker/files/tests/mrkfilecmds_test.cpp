/*
 * mrkfilecmds_test.cpp: the marker file commands on the headless display with marker's own
 * alerts and strings, in real folders: Save As (with the proposed name, onto its own file, and
 * failing), Open (and the already-open check), Revert (what it takes from the file and what it
 * keeps, and a failed read), Save failing at every write, Close All with Cancel, the idle
 * autosave on the test clock and its recovery offer, and the copy and open by folder.
 *
 * Marker windows are made the simplest way: a toolbox window with its marker beside it.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mrkfixture.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkevents.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/files/mrkfilecmds.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/messages.h"
#include "services/ui/osdialogs.h"
#include "services/ui/questions.h"
#include "services/util/tests/pstrtest.h"
#include "storage/commands/autosave.h"
#include "storage/commands/doccommands.h"
#include "marker/app/shell/mrkmenus.h"
#include "services/util/program.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/fileinfo.h"

namespace {

namespace fs = std::filesystem;
using uitest::postKey;

std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Bytes bytesOf(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string pstr(ConstStringPtr s) { return std::string((const char *)s + 1, s[0]); }

/* ---- Marker windows: a toolbox window and its marker ---- */
std::map<WindowPtr, MrkDoc **> gaShown;

MrkDoc **shownBy(WindowPtr w) {
  auto it = gaShown.find(w);
  return it == gaShown.end() ? nullptr : it->second;
}
WindowPtr testNewWindow(void) {
  Rect b{40, 40, 300, 400};
  WindowPtr w = NewCWindow(nullptr, &b, PStr("").b, 0, zoomDocProc, kWindowInFront, 1, 0);
  MrkDoc **doc = newMarkerDoc();
  if (!w || !doc) return nullptr;
  gaShown[w] = doc;
  gCurMarker = doc;
  gMarkerWindow = w;
  return w;
}
void testDispose(WindowPtr w) {
  MrkDoc **doc = shownBy(w);
  gaShown.erase(w);
  if (gCurMarker == doc) gCurMarker = nullptr;
  if (gMarkerWindow == w) gMarkerWindow = nullptr;
  disposeMarkerDoc(doc);
  DisposeWindow(w);
}
void testSetMarker(WindowPtr w, MrkDoc **doc) { gaShown[w] = doc; }

/* The file dialogs answer from this list: a path chosen, or "" for Cancel. */
std::vector<std::string> gaAnswer;
std::vector<std::string> gaProposed;
int standInDialog(short, ConstStringPtr defaultName, FileReplyRec *reply, Boolean) {
  gaProposed.push_back(defaultName ? pstr(defaultName) : "");
  if (gaAnswer.empty()) return 0;
  std::string path = gaAnswer.front();
  gaAnswer.erase(gaAnswer.begin());
  if (path.empty()) return 0;
  return pathToFileReply(path.c_str(), reply);
}

void setDirty(MrkDoc **doc) { (*(*(*doc)->patDoc)->state)->flags |= kMrkStateDirty; }

class MrkFileCmds : public uitest::UiTest {
 protected:
  static void SetUpTestSuite() {
    initSizeTables();
    resetPendingLinks();
    growPendingLinks();
  }
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("alerts.txt") + readSource("filecmds.txt") + readSource("strings.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    initFileGlobals();
    savedWindows = gMrkWindowServices;
    savedApp = gMrkAppHooks;
    gMrkWindowServices.newMarkerWindow = testNewWindow;
    gMrkWindowServices.disposeMarkerWindow = testDispose;
    gMrkWindowServices.setWindowMarker = testSetMarker;
    gMrkAppHooks.frontMarker = shownBy;
    installMarkerFileCmds();
    gFileDialogProc = standInDialog;
    gaAnswer.clear();
    gaProposed.clear();
    root = fs::temp_directory_path() / ("vestamo-mrkcmds-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    alertLogClear();
    clearMessageLog();
    gQuestionAnswer = 0;
    openFiles = tbFileOpenCount();
  }
  void TearDown() override {
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, noErr, 0);
    while (!gaShown.empty()) {
      WindowPtr w = gaShown.begin()->first;
      MrkDoc **doc = gaShown.begin()->second;
      short ref = (short)(*(*doc)->patDoc)->fileInfo.fileRef;
      if (ref) closeDocFile(ref, 0);
      testDispose(w);
    }
    EXPECT_EQ(tbFileOpenCount(), openFiles) << "no file is left open";
    gMrkWindowServices = savedWindows;
    gMrkAppHooks = savedApp;
    gFileDialogProc = runFileDialog;
    gQuestionAnswer = 0;
    fs::remove_all(root);
    const short ours = refNum_;
    UiTest::TearDown();
    /* The file's tests that follow run without resources: their alerts are only logged. */
    if (ours == 0 && CurResFile() == 0) CloseResFile(0);
    EXPECT_EQ(CurResFile(), -1);
    SetPort(nullptr);  /* nor a port to draw text records into */
  }
  /* A new untitled window with a small marker whose first garment has the name. */
  WindowPtr untitled(const char *garmentName) {
    WindowPtr w = testNewWindow();
    MrkDoc **doc = shownBy(w);
    MGarmentRec **g = testGarment(doc, 1, 2, false, 3);
    FileInfo &gi = (*(*g)->garmentRec)->fileInfo;
    gi.name[0] = (unsigned char)strlen(garmentName);
    memcpy(gi.name + 1, garmentName, gi.name[0]);
    addPieceOutline(testOutline(0, (*g)->patDoc), doc);
    testEntry(doc, g, 0, 0, 0, findOutlineByIndex(0, doc), nullptr, nullptr);
    (*(*doc)->params)->layerCount = 2;
    for (int s = 0; s < kMrkMaxSizes; s++)
      for (int l = 0; l < kMrkMaxLayers; l++) (*g)->layerCounts[s][l] = 0;
    setDirty(doc);
    return w;
  }
  /* An untitled window saved as name in the run's folder. */
  WindowPtr saved(const std::string &name) {
    WindowPtr w = untitled("Shirt");
    gaAnswer.push_back((root / name).string());
    EXPECT_EQ(saveMarkerAsCmd(w), 1);
    return w;
  }
  WindowPtr open(const fs::path &p) {
    gaAnswer.push_back(p.string());
    return openMarkerCmd() ? gMarkerWindow : nullptr;
  }
  FileInfo &location(WindowPtr w) { return (*(*shownBy(w))->patDoc)->fileInfo; }
  std::string lastInternalText() {
    AlertLogRec rec;
    long n = alertLogCount();
    return n > 0 && alertLogGet(n - 1, &rec) ? pstr(rec.text) : "";
  }

  MrkWindowServices savedWindows;
  MrkAppHooks savedApp;
  fs::path root;
  long openFiles = 0;
};

TEST_F(MrkFileCmds, SaveAsProposesTheGarmentsNameAsAMarker) {
  /* The garment's name with the marker's extension, never the garment's file. */
  const struct {
    const char *garment, *proposed;
  } kaCase[] = {{"SHIRT.GAR", "SHIRT.MRK"}, {"A/B:C", "A-B-C.MRK"}, {"trousers.v2.gar", "trousers.v2.MRK"}};
  for (const auto &c : kaCase) {
    WindowPtr w = untitled(c.garment);
    gaAnswer.push_back((root / "proposed.MRK").string());
    ASSERT_EQ(saveMarkerAsCmd(w), 1);
    ASSERT_FALSE(gaProposed.empty());
    EXPECT_EQ(gaProposed.back(), c.proposed) << c.garment;
    ASSERT_EQ(closeMarkerWindow(w), 1);
  }
}

TEST_F(MrkFileCmds, SaveAsProposesTheGarmentNameAndOpenRefusesAFileAlreadyShown) {
  WindowPtr w = untitled("A/B:C");
  gaAnswer.push_back((root / "first.MRK").string());
  ASSERT_EQ(saveMarkerAsCmd(w), 1);
  ASSERT_FALSE(gaProposed.empty());
  EXPECT_EQ(gaProposed.back(), "A-B-C.MRK");
  MrkDoc **doc = shownBy(w);
  EXPECT_FALSE(isMarkerUntitled(doc));
  EXPECT_FALSE(isMarkerDirty(doc));
  EXPECT_NE(location(w).fileRef, 0);
  Str255 title;
  GetWTitle(w, title);
  EXPECT_EQ(pstr(title), "first.MRK");
  EXPECT_TRUE(fs::exists(root / "first.MRK"));
  /* The same file again: message 42, nothing opened. */
  size_t windows = gaShown.size();
  EXPECT_EQ(open(root / "first.MRK"), nullptr);
  EXPECT_EQ(gLastMessage, kMrkMsgAlreadyOpen);
  EXPECT_EQ(gaShown.size(), windows);
  /* Closed, it opens again through the dialog with what was saved. */
  ASSERT_EQ(closeMarkerWindow(w), 1);
  EXPECT_TRUE(gaShown.empty());
  EXPECT_EQ(tbFileOpenCount(), openFiles);
  WindowPtr again = open(root / "first.MRK");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ((*shownBy(again))->garmentCount, 1);
  EXPECT_EQ((*shownBy(again))->pieceCount, 1);
  GetWTitle(again, title);
  EXPECT_EQ(pstr(title), "first.MRK");
  EXPECT_TRUE((*(*shownBy(again))->options)->flags & 0x200000);
}

TEST_F(MrkFileCmds, SaveAsOntoItsOwnFileKeepsANewReferenceThatRevertReads) {
  WindowPtr w = saved("own.MRK");
  setDirty(shownBy(w));
  gaAnswer.push_back((root / "own.MRK").string());
  ASSERT_EQ(saveMarkerAsCmd(w), 1);
  EXPECT_NE(location(w).fileRef, 0);
  EXPECT_EQ(tbFileOpenCount(), openFiles + 1) << "only the new reference is held";
  gQuestionAnswer = 1;
  EXPECT_EQ(revertMarkerCmd(w), 1);
  /* Another window's Save As onto that file is refused: it is held by this one. */
  WindowPtr other = untitled("Other");
  gaAnswer.push_back((root / "own.MRK").string());
  clearMessageLog();
  EXPECT_EQ(saveMarkerAsCmd(other), 0);
  EXPECT_EQ(gLastMessage, kMrkMsgAlreadyOpen);
  EXPECT_TRUE(isMarkerUntitled(shownBy(other)));
}

TEST_F(MrkFileCmds, RevertTakesTheFilesOptionsAndKeepsTheWindowsOwn) {
  WindowPtr w = saved("revert.MRK");
  MrkDoc **before = shownBy(w);
  MrkOptionRec *o = *(*before)->options;
  const uint32_t fileFlags = o->flags;
  const double fileLength = o->markerLength;
  o->flags ^= 0x10;
  o->markerLength = 4321;
  o->prefWords[0] = 7;
  o->prefWords[1] = 8;
  o->paneRect = MrkDRect{5, 6, 700, 800};
  o->zoomStep = 0.7;
  (*(*(*before)->patDoc)->state)->scale = 2.5;
  setDirty(before);
  /* No: nothing changes. */
  EXPECT_EQ(revertMarkerCmd(w), 0);
  EXPECT_EQ(shownBy(w), before);
  gQuestionAnswer = 1;
  ASSERT_EQ(revertMarkerCmd(w), 1);
  MrkDoc **after = shownBy(w);
  ASSERT_NE(after, before);
  EXPECT_EQ(gCurMarker, after);
  EXPECT_FALSE(isMarkerDirty(after));
  const MrkOptionRec *n = *(*after)->options;
  EXPECT_EQ(n->flags, fileFlags);
  EXPECT_EQ(n->markerLength, fileLength);
  EXPECT_NE(n->prefWords[0], 7);
  EXPECT_NE(n->prefWords[1], 8);
  EXPECT_EQ(n->paneRect.left, 5) << "the window's own rectangle stays";
  EXPECT_EQ(n->paneRect.bottom, 800);
  EXPECT_EQ(n->zoomStep, 0.7) << "the other option values stay";
  EXPECT_EQ((*(*(*after)->patDoc)->state)->scale, 2.5) << "the view stays";
  EXPECT_NE(location(w).fileRef, 0);
  EXPECT_EQ((*after)->garmentCount, 1);
}

TEST_F(MrkFileCmds, AFailedReadDisposesTheWindowAndAFailedRevertKeepsTheMarker) {
  WindowPtr w = saved("good.MRK");
  Bytes good = bytesOf(root / "good.MRK");
  std::ofstream(root / "half.MRK", std::ios::binary)
      .write((const char *)good.data(), (std::streamsize)good.size() / 2);
  const long files = tbFileOpenCount();
  const size_t windows = gaShown.size();
  gQuietAlerts = 1;
  EXPECT_EQ(open(root / "half.MRK"), nullptr);
  EXPECT_EQ(gaShown.size(), windows) << "the window is disposed";
  EXPECT_EQ(tbFileOpenCount(), files) << "the file is closed";
  /* The held file cut short under the open marker: Revert fails and keeps the marker. */
  MrkDoc **before = shownBy(w);
  (*(*before)->options)->markerLength = 999;
  fs::resize_file(root / "good.MRK", good.size() / 3);
  gQuestionAnswer = 1;
  alertLogClear();
  EXPECT_EQ(revertMarkerCmd(w), 0);
  EXPECT_EQ(shownBy(w), before);
  EXPECT_EQ(gCurMarker, before);
  EXPECT_EQ((*(*before)->options)->markerLength, 999);
  EXPECT_EQ(lastInternalText(), "Couldn't read saved version!");
  gQuietAlerts = 0;
}

TEST_F(MrkFileCmds, ASaveFailingAtEveryWriteLeavesTheFileAndTheMarkerUnsaved) {
  WindowPtr w = saved("keep.MRK");
  MrkDoc **doc = shownBy(w);
  Bytes old = bytesOf(root / "keep.MRK");
  (*(*doc)->options)->markerLength = 1234.5;
  gQuietAlerts = 1;
  gQuestionAnswer = 1;
  long n = 1;
  for (; n < 2000; n++) {
    SCOPED_TRACE(n);
    setDirty(doc);
    tbFileFailAfter(tbFileOpWrite, n, dskFulErr, 0);
    long ok = saveMarkerCmd(w);
    tbFileFailAfter(tbFileOpWrite, 0, noErr, 0);
    if (ok) break;
    ASSERT_EQ(bytesOf(root / "keep.MRK"), old);
    ASSERT_TRUE(isMarkerDirty(doc));
    ASSERT_NE(location(w).fileRef, 0);
    if (n % 50 == 1) {
      ASSERT_EQ(revertMarkerCmd(w), 1) << "the held file still reads";
      doc = shownBy(w);
      (*(*doc)->options)->markerLength = 1234.5;
    }
  }
  ASSERT_LT(n, 2000) << "a save never succeeded";
  EXPECT_FALSE(isMarkerDirty(doc));
  EXPECT_NE(bytesOf(root / "keep.MRK"), old);
  gQuietAlerts = 0;
}

TEST_F(MrkFileCmds, AFailedSaveAsLeavesTheAutosaveCopyAndAWorkingRevert) {
  WindowPtr w = saved("base.MRK");
  MrkDoc **doc = shownBy(w);
  setDirty(doc);
  ASSERT_EQ(autosaveMarker(doc), 1);
  ASSERT_TRUE(fs::exists(root / "~base.MRK"));
  gQuietAlerts = 1;
  for (const char *target : {"other.MRK", "base.MRK"}) {
    SCOPED_TRACE(target);
    tbFileFailAfter(tbFileOpWrite, 3, dskFulErr, 1);
    gaAnswer.push_back((root / target).string());
    EXPECT_EQ(saveMarkerAsCmd(w), 0);
    tbFileFailAfter(tbFileOpWrite, 0, noErr, 0);
    EXPECT_TRUE(fs::exists(root / "~base.MRK"));
    EXPECT_FALSE(fs::exists(root / "other.MRK")) << "no empty file is left";
    EXPECT_TRUE(isMarkerDirty(shownBy(w)));
    EXPECT_EQ(pstr(location(w).name), "base.MRK");
    ASSERT_NE(location(w).fileRef, 0);
  }
  gQuestionAnswer = 1;
  EXPECT_EQ(revertMarkerCmd(w), 1);
  gQuietAlerts = 0;
}

TEST_F(MrkFileCmds, CloseAllGoesFromTheBackAndStopsAtCancel) {
  WindowPtr back = saved("back.MRK");
  WindowPtr second = untitled("Second");
  WindowPtr front = untitled("Front");
  ShowWindow(back);
  ShowWindow(second);
  ShowWindow(front);
  SelectWindow(front);
  ASSERT_FALSE(isMarkerDirty(shownBy(back)));
  postKey(27, 0x35);  /* Escape: Cancel in the question of the second window */
  EXPECT_EQ(closeAllMrkWindows(FrontWindow()), 0);
  EXPECT_EQ(shownBy(back), nullptr) << "the back window closed";
  EXPECT_NE(shownBy(second), nullptr);
  EXPECT_NE(shownBy(front), nullptr);
  EXPECT_EQ(tbFileOpenCount(), openFiles);
}

TEST_F(MrkFileCmds, AnIdleChangedMarkerIsAutosavedAndOfferedAfterAKill) {
  WindowPtr w = saved("auto.MRK");
  ShowWindow(w);
  SelectWindow(w);
  MrkDoc **doc = shownBy(w);
  const int32_t interval = gAutoSaveSeconds;
  gAutoSaveSeconds = 60;
  (*(*doc)->options)->markerLength = 777.25;
  setDirty(doc);
  mrkIdleWork();
  EXPECT_FALSE(fs::exists(root / "~auto.MRK")) << "not before the interval";
  tbAdvanceTestClock(61);
  mrkIdleWork();
  ASSERT_TRUE(fs::exists(root / "~auto.MRK"));
  gAutoSaveSeconds = interval;
  Bytes autoBytes = bytesOf(root / "~auto.MRK");
  MrkDoc **current = gCurMarker;
  gCurMarker = newMarkerDoc();
  ASSERT_EQ(readMarkerBytes(autoBytes), 1);
  EXPECT_EQ((*(*gCurMarker)->options)->markerLength, 777.25);
  disposeMarkerDoc(gCurMarker);
  gCurMarker = current;
  /* Killed: the window goes without its close, the autosave copy stays. */
  closeDocFile((short)location(w).fileRef, 0);
  location(w).fileRef = 0;
  testDispose(w);
  postKey(27, 0x35);  /* Cancel in the offer */
  EXPECT_EQ(open(root / "auto.MRK"), nullptr);
  EXPECT_EQ(gLastMessage, kMsgUseAutosave);
  postKey(13, 0x24);  /* Recover */
  WindowPtr again = open(root / "auto.MRK");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ((*(*shownBy(again))->options)->markerLength, 777.25);
}

TEST_F(MrkFileCmds, ACopyLeavesTheMarkersLocationAndOpensInItsFolder) {
  WindowPtr w = saved("main.MRK");
  MrkDoc **doc = shownBy(w);
  const FileInfo before = location(w);
  gCurMarker = doc;
  ASSERT_EQ(saveMarkerCopy(&before, PStr("wide.MRK").b), 1);
  EXPECT_TRUE(fs::exists(root / "wide.MRK"));
  EXPECT_EQ(pstr(location(w).name), "main.MRK");
  EXPECT_EQ(location(w).fileRef, before.fileRef);
  EXPECT_EQ(tbFileOpenCount(), openFiles + 1) << "the copy is not kept open";
  ASSERT_EQ(openMarkerInFolder(&before, PStr("wide.MRK").b), 1);
  WindowPtr copy = gMarkerWindow;
  ASSERT_NE(copy, w);
  EXPECT_EQ(pstr(location(copy).name), "wide.MRK");
  EXPECT_EQ(location(copy).dirID, before.dirID);
  EXPECT_EQ((*shownBy(copy))->garmentCount, 1);
}

TEST_F(MrkFileCmds, TheMenuNamesAndTheSharedDocumentCommandsReachTheMarkerForms) {
  WindowPtr w = saved("menu.MRK");
  ShowWindow(w);
  SelectWindow(w);
  MrkDoc **doc = shownBy(w);
  const ProgramKind program = gProgram;
  gProgram = kProgramMarker;
  setDirty(doc);
  EXPECT_EQ(gMrkCmdHooks.run("savePatternCmd", 0), 1);
  EXPECT_FALSE(isMarkerDirty(doc));
  setDirty(doc);
  EXPECT_EQ(savePatternCmd(w), 1) << "the shared Save in its marker form";
  EXPECT_FALSE(isMarkerDirty(doc));
  EXPECT_EQ(closeDocWindow(w), 1);
  EXPECT_EQ(shownBy(w), nullptr);
  gProgram = program;
}

}  // namespace
