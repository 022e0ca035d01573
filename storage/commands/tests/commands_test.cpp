// The document commands on the headless display with the program's alerts: Save As, Save,
// open, close with the save question, revert, the already-open check through a link, failed
// saves that leave the file alone, automatic saving and recovery on the test clock, the file
// dialogs' answers and the garment list's sort and row removal.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/patwindow.h"
#include "patmodel/sizelists.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/alerts.h"
#include "services/ui/messages.h"
#include "services/ui/osdialogs.h"
#include "services/ui/questions.h"
#include "services/util/tests/pstrtest.h"
#include "storage/commands/autosave.h"
#include "storage/commands/cmdhooks.h"
#include "storage/commands/doccommands.h"
#include "storage/commands/filedialogs.h"
#include "storage/commands/garmentcmds.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"

namespace {

namespace fs = std::filesystem;
using uitest::postKey;

std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string bytesOf(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/* ---- Pattern windows made the simplest way: a toolbox window with its record ---- */
std::set<WindowPtr> gaOwn;

WindowInfoRec **testInfo(WindowPtr w) {
  return gaOwn.count(w) ? (WindowInfoRec **)GetWRefCon(w) : nullptr;
}
int testNewPWindow(ConstStringPtr title) {
  Rect b{40, 40, 300, 400};
  WindowPtr w = NewCWindow(nullptr, &b, title, 0, zoomDocProc, kWindowInFront, 1, 0);
  WindowInfoRec **info = newWindowInfo();
  if (!w || !info) return 0;
  SetWRefCon(w, (long)info);
  gaOwn.insert(w);
  gCurPatWindow = w;
  return 1;
}
void testDisposePWindow(WindowPtr w) {
  WindowInfoRec **info = testInfo(w);
  gaOwn.erase(w);
  disposeWindowInfo(info);
  DisposeWindow(w);
  gCurPatWindow = nullptr;
  for (WindowPtr x = GetWindowList(); x; x = GetNextWindow(x))
    if (gaOwn.count(x)) {
      gCurPatWindow = x;
      break;
    }
  gCurPatDoc = gCurPatWindow ? (*testInfo(gCurPatWindow))->doc : nullptr;
}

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

void setModified(PatDoc **doc) {
  (*(*doc)->state)->dispA |= kDispAModified;
  (*(*doc)->state)->autosaveDirty = 1;
}

class DocCommands : public uitest::UiTest {
 protected:
  static void SetUpTestSuite() { initSizeTables(); }
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("alerts.txt") + readSource("strings.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    initFileGlobals();
    saved = gDocCmdHooks;
    gDocCmdHooks.windowInfo = testInfo;
    gDocCmdHooks.newPWindow = testNewPWindow;
    gDocCmdHooks.disposePWindow = testDisposePWindow;
    gFileDialogProc = standInDialog;
    gaAnswer.clear();
    gaProposed.clear();
    root = fs::temp_directory_path() / ("vestamo-cmds-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    alertLogClear();
    clearMessageLog();
    clearQuestionLog();
    gQuestionAnswer = 0;
  }
  void TearDown() override {
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, noErr, 0);
    while (!gaOwn.empty()) {
      WindowPtr w = *gaOwn.begin();
      PatDoc **doc = (*testInfo(w))->doc;
      if (doc && (*doc)->fileInfo.fileRef) closeDocFile((short)(*doc)->fileInfo.fileRef, 0);
      testDisposePWindow(w);
    }
    gDocCmdHooks = saved;
    gFileDialogProc = runFileDialog;
    fs::remove_all(root);
    UiTest::TearDown();
  }
  /* A new untitled window whose document is saved as name in the run's folder. */
  WindowPtr savedWindow(const std::string &name) {
    EXPECT_EQ(testNewPWindow(PStr("Untitled 1").b), 1);
    WindowPtr w = gCurPatWindow;
    gaAnswer.push_back((root / name).string());
    EXPECT_EQ(saveAsPatternCmd(w), 1);
    return w;
  }
  PatDoc **docOf(WindowPtr w) { return (*testInfo(w))->doc; }
  /* Opens the file as File > Open does; the new window, or nil. */
  WindowPtr open(const fs::path &p) {
    gaAnswer.push_back(p.string());
    return openPatternCmd() ? gCurPatWindow : nullptr;
  }
  DocCmdHooks saved;
  fs::path root;
};

// Save As proposes the document's name with the nine characters no file name takes replaced,
// writes the file, takes its name as the title and keeps it open; Save then writes it back
// byte for byte, and the file opens again in a window of its own.
TEST_F(DocCommands, SaveAsSaveAndOpenRoundTrip) {
  ASSERT_EQ(testNewPWindow(PStr("Untitled 1").b), 1);
  WindowPtr w = gCurPatWindow;
  setFileInfoName(&(*docOf(w))->fileInfo, PStr("A/B:C<>?|*\"\\.PAT").b);
  gaAnswer.push_back((root / "shirt.PAT").string());
  ASSERT_EQ(saveAsPatternCmd(w), 1);
  EXPECT_EQ(gaProposed.back(), "A-B-C-------.PAT");
  Str255 title;
  GetWTitle(w, title);
  EXPECT_EQ(pstr(title), (root / "shirt.PAT").string()) << "the file's path";
  EXPECT_NE((*docOf(w))->fileInfo.fileRef, 0);
  EXPECT_FALSE(patDocModified(docOf(w)));
  std::string first = bytesOf(root / "shirt.PAT");
  ASSERT_FALSE(first.empty());
  setModified(docOf(w));
  ASSERT_EQ(savePatternCmd(w), 1);
  EXPECT_EQ(bytesOf(root / "shirt.PAT"), first);
  EXPECT_FALSE(patDocModified(docOf(w)));
  // Closed and opened again: the same bytes come back through a save.
  ASSERT_EQ(closeDocWindow(w), 1);
  WindowPtr again = open(root / "shirt.PAT");
  ASSERT_NE(again, nullptr);
  setModified(docOf(again));
  ASSERT_EQ(savePatternCmd(again), 1);
  EXPECT_EQ(bytesOf(root / "shirt.PAT"), first);
  // Cancelling a dialog opens and saves nothing.
  gaAnswer.push_back("");
  EXPECT_EQ(openPatternCmd(), 0);
  gaAnswer.push_back("");
  EXPECT_EQ(saveAsPatternCmd(again), 0);
}

// A save that fails at any write leaves the existing file byte for byte and says so; the
// document stays modified, with its file still open.
TEST_F(DocCommands, AFailedSaveLeavesTheFileAndSaysSo) {
  WindowPtr w = savedWindow("coat.PAT");
  std::string before = bytesOf(root / "coat.PAT");
  for (OSErr code : {OSErr(dskFulErr), OSErr(ioErr)}) {
    SCOPED_TRACE(code);
    setModified(docOf(w));
    long errorsBefore = alertLogCount();
    tbFileFailAfter(tbFileOpWrite, 1, code, 0);
    EXPECT_EQ(savePatternCmd(w), 0);
    EXPECT_EQ(bytesOf(root / "coat.PAT"), before);
    EXPECT_GT(alertLogCount(), errorsBefore) << "the failure is shown";
    EXPECT_TRUE(patDocModified(docOf(w)));
    EXPECT_NE((*docOf(w))->fileInfo.fileRef, 0);
  }
  // Save As onto its own file that fails: the document keeps its file open as before.
  tbFileFailAfter(tbFileOpWrite, 1, dskFulErr, 0);
  gaAnswer.push_back((root / "coat.PAT").string());
  EXPECT_EQ(saveAsPatternCmd(w), 0);
  EXPECT_EQ(bytesOf(root / "coat.PAT"), before);
  EXPECT_NE((*docOf(w))->fileInfo.fileRef, 0);
  tbFileFailAfter(tbFileOpWrite, 0, noErr, 0);
  EXPECT_EQ(savePatternCmd(w), 1);
}

// The same file is not opened twice: by its location, nor by a link to it (message 65).
TEST_F(DocCommands, TheSameFileThroughALinkIsRefusedAsAlreadyOpen) {
  savedWindow("skirt.PAT");
  fs::create_directories(root / "elsewhere");
  fs::create_symlink(root / "skirt.PAT", root / "elsewhere" / "link.PAT");
  size_t windows = gaOwn.size();
  for (fs::path p : {root / "skirt.PAT", root / "elsewhere" / "link.PAT"}) {
    SCOPED_TRACE(p.string());
    clearMessageLog();
    EXPECT_EQ(open(p), nullptr);
    EXPECT_EQ(gLastMessage, kMsgAlreadyOpen);
    EXPECT_EQ(gaOwn.size(), windows);
  }
}

// Closing: an unchanged window closes without the question; a changed one asks, and Escape
// (Cancel) keeps it, Return saves and closes; a shown saved state keeps the window.
TEST_F(DocCommands, CloseAsksOnlyForChangedDocuments) {
  WindowPtr w = savedWindow("dress.PAT");
  long messages = gMessageCount;
  EXPECT_EQ(closeDocWindow(w), 1);
  EXPECT_EQ(gMessageCount, messages);
  EXPECT_EQ(gaOwn.size(), 0u);

  w = open(root / "dress.PAT");
  ASSERT_NE(w, nullptr);
  setModified(docOf(w));
  postKey(27, 0x35);  // Escape: Cancel
  EXPECT_EQ(closeDocWindow(w), 0);
  EXPECT_EQ(gaOwn.count(w), 1u);
  postKey('.', 0x2F, cmdKey);  // Command-period: Cancel
  EXPECT_EQ(closeAllPatWindows(FrontWindow()), 0);
  EXPECT_EQ(gaOwn.count(w), 1u);
  (*docOf(w))->shownState = 0;
  EXPECT_EQ(closeDocWindow(w), 0);
  (*docOf(w))->shownState = -1;
  auto modTime = fs::last_write_time(root / "dress.PAT");
  tbAdvanceTestClock(5);  // the rewritten file carries a later date
  postKey(13, 0x24);  // Return: Save
  EXPECT_EQ(closeAllPatWindows(FrontWindow()), 1);
  EXPECT_EQ(gaOwn.size(), 0u);
  EXPECT_GT(fs::last_write_time(root / "dress.PAT"), modTime);
  EXPECT_EQ(tbFileOpenCount(), 0) << "no file is left open";
}

// The save question's keys; others are not taken.
TEST_F(DocCommands, SaveQuestionKeys) {
  struct {
    unsigned code;
    unsigned char ch;
    EventModifiers mods;
    short item;
  } cases[] = {{36, 13, 0, kSaveQSave}, {76, 3, 0, kSaveQSave}, {53, 27, 0, kSaveQCancel},
               {0x2F, '.', cmdKey, kSaveQCancel}, {0x2F, '.', 0, 0}, {0, 'a', 0, 0},
               {0x2D, 'n', 0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ch);
    EventRecord e{};
    e.what = keyDown;
    e.message = (c.code << 8) | c.ch;
    e.modifiers = c.mods;
    short item = 0;
    EXPECT_EQ(saveQuestionFilter(nullptr, &e, &item) != 0, c.item != 0);
    EXPECT_EQ(item, c.item);
  }
  gSaveQuestionKeys[1] = 0x2D;  // an extra key for Don't Save
  EventRecord e{};
  e.what = keyDown;
  e.message = (0x2Du << 8) | 'n';
  short item = 0;
  EXPECT_TRUE(saveQuestionFilter(nullptr, &e, &item));
  EXPECT_EQ(item, kSaveQDontSave);
  gSaveQuestionKeys[1] = 0;
}

// Revert reads the file again into a new document, keeping the view; "no" keeps everything.
TEST_F(DocCommands, RevertReadsTheSavedVersion) {
  WindowPtr w = savedWindow("vest.PAT");
  PatDoc **before = docOf(w);
  setModified(before);
  (*(*before)->state)->zoom = 2.5;
  gQuestionAnswer = 0;
  EXPECT_EQ(revertPatternCmd(w), 0);
  EXPECT_EQ(docOf(w), before);
  gQuestionAnswer = 1;
  ASSERT_EQ(revertPatternCmd(w), 1);
  PatDoc **after = docOf(w);
  EXPECT_EQ(gCurPatDoc, after);
  EXPECT_FALSE(patDocModified(after));
  EXPECT_EQ((*(*after)->state)->zoom, 2.5);
  EXPECT_NE((*after)->fileInfo.fileRef, 0);
  setModified(after);
  EXPECT_EQ(savePatternCmd(w), 1);
}

// The autosave file's name: "~" and the name, cut to 255 between letters with the extension
// kept.
TEST_F(DocCommands, AutosaveNames) {
  std::string longName(300, 'x');
  struct {
    std::string name, expect;
  } cases[] = {{"shirt.PAT", "~shirt.PAT"},
               {std::string(250, 'y') + ".PAT", "~" + std::string(250, 'y') + ".PAT"},
               {std::string(251, 'y') + ".PAT", "~" + std::string(250, 'y') + ".PAT"},
               {std::string(255, 'z'), "~" + std::string(254, 'z')},
               /* The cut falls between letters: a two- or three-byte letter across it goes. */
               {std::string(253, 'a') + "\xC3\xA9", "~" + std::string(253, 'a')},
               {std::string(252, 'a') + "\xE2\x82\xAC", "~" + std::string(252, 'a')},
               {std::string(251, 'a') + "\xE2\x82\xAC" + "b", "~" + std::string(251, 'a') + "\xE2\x82\xAC"},
               {std::string(249, 'a') + "\xC3\xA9.PAT", "~" + std::string(249, 'a') + ".PAT"},
               {std::string(248, 'a') + "\xE2\x82\xAC.PAT", "~" + std::string(248, 'a') + ".PAT"},
               {std::string(248, 'a') + "\xC3\xA9" + "b.PAT", "~" + std::string(248, 'a') + "\xC3\xA9.PAT"}};
  int16_t vol;
  int32_t dirID;
  ASSERT_EQ(PathToDirID(root.c_str(), &vol, &dirID), noErr);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name.size());
    FileInfo info{};
    setFileInfo(&info, PStr("a").b, vol, dirID);
    memcpy(info.name, PStr(c.name).b, sizeof info.name);
    Str255 out;
    short v = 0;
    long d = 0;
    ASSERT_EQ(getAutosaveLocation(info, out, &v, &d), 1);
    EXPECT_EQ(pstr(out), c.expect);
    EXPECT_EQ(d, dirID);
  }
  FileInfo untitled{};
  setFileInfoName(&untitled, PStr("Untitled 1").b);
  Str255 out;
  short v;
  long d;
  EXPECT_EQ(getAutosaveLocation(untitled, out, &v, &d), 0);
}

// Automatic saving: a never-saved document is not saved; a saved one is written into a hidden
// "~" file, replaced the next time; when it is newer than the document, opening offers it,
// item 1 takes its contents, and the next open does not offer it again.
TEST_F(DocCommands, AutosaveAndRecovery) {
  ASSERT_EQ(testNewPWindow(PStr("Untitled 1").b), 1);
  setModified(gCurPatDoc);
  long count = gAutosaveCount;
  autosavePatDoc(gCurPatDoc);
  EXPECT_EQ(gAutosaveCount, count) << "no file, no autosave";

  WindowPtr w = savedWindow("jacket.PAT");
  PatDoc **doc = docOf(w);
  std::string savedBytes = bytesOf(root / "jacket.PAT");
  (*doc)->pageWidth += 10;  // a change the saved file does not have
  setModified(doc);
  tbAdvanceTestClock(601);
  gCurPatDoc = doc;
  autosavePatDoc(doc);
  EXPECT_EQ(gAutosaveCount, count + 1);
  fs::path autoPath = root / "~jacket.PAT";
  ASSERT_TRUE(fs::exists(autoPath));
  EXPECT_FALSE(needsAutosave(doc));
  uint32_t now = 0;
  GetDateTime(&now);
  EXPECT_EQ(lastAutosaveTime(doc), now);
  // Hidden from the file dialogs.
  int16_t vol;
  int32_t dirID;
  ASSERT_EQ(PathToDirID(root.c_str(), &vol, &dirID), noErr);
  FSSpec spec;
  FInfo finfo;
  ASSERT_EQ(FSMakeFSSpec(vol, dirID, PStr("~jacket.PAT").b, &spec), noErr);
  ASSERT_EQ(FSpGetFInfo(&spec, &finfo), noErr);
  EXPECT_TRUE(finfo.fdFlags & kIsInvisible);
  // A second autosave replaces it.
  setModified(doc);
  tbAdvanceTestClock(601);
  autosavePatDoc(doc);
  EXPECT_EQ(gAutosaveCount, count + 2);
  std::string autoBytes = bytesOf(autoPath);
  EXPECT_NE(autoBytes, savedBytes);

  int32_t changedWidth = (*doc)->pageWidth;
  // The "crash": the window goes without its file being closed or the autosave deleted.
  short ref = (short)(*doc)->fileInfo.fileRef;
  (*doc)->fileInfo.fileRef = 0;
  closeDocFile(ref, 0);
  testDisposePWindow(w);
  ASSERT_TRUE(fs::exists(autoPath));

  // Cancel in the offer opens nothing.
  clearMessageLog();
  postKey(27, 0x35);
  EXPECT_EQ(open(root / "jacket.PAT"), nullptr);
  EXPECT_EQ(gLastMessage, kMsgUseAutosave);
  // Item 1: the autosaved contents open; the old ones are in the hidden file.
  postKey(13, 0x24);
  WindowPtr again = open(root / "jacket.PAT");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ((*docOf(again))->pageWidth, changedWidth);
  EXPECT_EQ(bytesOf(root / "jacket.PAT"), autoBytes);
  EXPECT_EQ(bytesOf(autoPath), savedBytes);
  ASSERT_EQ(FSMakeFSSpec(vol, dirID, PStr("jacket.PAT").b, &spec), noErr);
  ASSERT_EQ(FSpGetFInfo(&spec, &finfo), noErr);
  EXPECT_FALSE(finfo.fdFlags & kIsInvisible);
  // Closing deletes the autosave file; before that the next check would not offer it.
  FileInfo info{};
  copyFileInfo((*docOf(again))->fileInfo, &info);
  clearMessageLog();
  EXPECT_EQ(checkAutosaveRecovery(&info), 1);
  EXPECT_EQ(gMessageCount, 0);
  EXPECT_EQ(closeDocWindow(again), 1);
  EXPECT_FALSE(fs::exists(autoPath));
}

// A run killed while it wrote the autosave copy leaves the copy's half-written temporary
// file beside the document; it goes when the document is done with, as the copy does, and
// nothing of another running program's is touched.
TEST_F(DocCommands, WhatAKilledAutosaveLeftGoesWithTheDocument) {
  WindowPtr w = savedWindow("jacket.PAT");
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  int status = 0;
  waitpid(dead, &status, 0);
  const fs::path left = root / (".~jacket.PAT." + std::to_string(dead) + "-00112233445566aa.tmp");
  const fs::path running = root / (".~jacket.PAT." + std::to_string(getppid()) + "-00112233445566aa.tmp");
  std::ofstream(left) << "half an autos";
  std::ofstream(running) << "being written";
  EXPECT_EQ(closeDocWindow(w), 1);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(running)) << "a running program's file stays";
  EXPECT_TRUE(fs::exists(root / "jacket.PAT"));
}

// An alert that a termination request's close ends gives the answer its caller names for
// nobody answering (the offer of an autosave: open the saved document), not its second button.
TEST_F(DocCommands, ATerminationRequestGivesTheAlertsUnattendedAnswer) {
  tbNoteTerminationSignal();
  EXPECT_EQ(askUseAutosave(), kRecoveryUseSaved);
  tbTerminationAnswered();
  FlushEvents(everyEvent, 0);
}

// An autosave file no newer than the document is not offered.
TEST_F(DocCommands, AnAutosaveFileOfTheSameDateIsNotOffered) {
  WindowPtr w = savedWindow("cape.PAT");
  fs::copy_file(root / "cape.PAT", root / "~cape.PAT");
  fs::last_write_time(root / "~cape.PAT", fs::last_write_time(root / "cape.PAT"));
  FileInfo info{};
  copyFileInfo((*docOf(w))->fileInfo, &info);
  clearMessageLog();
  EXPECT_EQ(checkAutosaveRecovery(&info), 1);
  EXPECT_EQ(gMessageCount, 0);
}

// The autosave of a private document is private too; and under the autosave name only this
// user's own file is ever offered back: a link, or a newer file another user put there, is
// not, and the next autosave replaces it without writing through it.
TEST_F(DocCommands, AutosaveIsAsPrivateAsItsDocumentAndOnlyItsOwnIsOffered) {
  const mode_t mask = umask(022);
  WindowPtr w = savedWindow("vest.PAT");
  PatDoc **doc = docOf(w);
  fs::permissions(root / "vest.PAT", fs::perms(0600));
  const fs::path autoPath = root / "~vest.PAT";
  setModified(doc);
  tbAdvanceTestClock(601);
  gCurPatDoc = doc;
  autosavePatDoc(doc);
  ASSERT_TRUE(fs::exists(autoPath));
  EXPECT_EQ(fs::status(autoPath).permissions(), fs::perms(0600));
  umask(mask);

  fs::create_directories(root / "other");
  std::ofstream(root / "other" / "planted.PAT") << bytesOf(root / "vest.PAT");
  struct Plant {
    const char *what;
    bool link;
  };
  std::vector<Plant> plants = {{"a link to a newer file", true}};
  if (geteuid() == 0) plants.push_back({"another user's newer file", false});
  for (const Plant &p : plants) {
    fs::remove(autoPath);
    if (p.link) {
      fs::create_symlink(root / "other" / "planted.PAT", autoPath);
    } else {
      fs::copy_file(root / "other" / "planted.PAT", autoPath);
      fs::permissions(autoPath, fs::perms(0666));
      ASSERT_EQ(chown(autoPath.c_str(), 4321, 4321), 0);
    }
    fs::last_write_time(root / "other" / "planted.PAT",
                        fs::last_write_time(root / "vest.PAT") + std::chrono::hours(1));
    if (!p.link) fs::last_write_time(autoPath, fs::last_write_time(root / "vest.PAT") + std::chrono::hours(1));
    FileInfo info{};
    copyFileInfo((*doc)->fileInfo, &info);
    clearMessageLog();
    postKey(27, 0x35);  // answers the offer, should there be one
    EXPECT_EQ(checkAutosaveRecovery(&info), 1) << p.what;
    EXPECT_EQ(gMessageCount, 0) << p.what << ": not offered";
    FlushEvents(everyEvent, 0);
    setModified(doc);
    tbAdvanceTestClock(601);
    autosavePatDoc(doc);
    EXPECT_FALSE(fs::is_symlink(autoPath)) << p.what;
    struct stat st;
    ASSERT_EQ(lstat(autoPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid()) << p.what;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << p.what;
    EXPECT_EQ(bytesOf(root / "other" / "planted.PAT"), bytesOf(root / "vest.PAT")) << p.what;
  }
}

/* ---- The garment list, through a list kept here ---- */
std::vector<std::string> gaRows;
short gSel = -1;
short rowFind(const char *name) {
  for (size_t i = 0; i < gaRows.size(); i++)
    if (gaRows[i].size() >= 6 && gaRows[i].substr(6) == name) return (short)i;
  return -1;
}
void rowAdd(int32_t n, const char *name) {
  char t[300];
  garmentRowText(n, name, t, sizeof t);
  gaRows.push_back(t);
}
short rowSel(void) { return gSel; }
void rowText(short r, char *t, int cap) { snprintf(t, (size_t)cap, "%s", gaRows[r].c_str()); }
void rowClear(short r) { gaRows[r].clear(); }
void rowInsert(short r, int32_t n, const char *name) {
  char t[300];
  garmentRowText(n, name, t, sizeof t);
  gaRows[r] = t;
}
void rowDelete(short r) { gaRows.erase(gaRows.begin() + r); }
void rowSelect(short r) { gSel = r; }
int removeArticleNamed(const char *name, short) {
  ArticleRec ***link = &(*gCurGarment)->articles;
  while (*link && strcmp((**link)->name, name) != 0) link = &(**link)->next;
  if (!*link) return 0;
  *link = removeArticle(*link);
  return 1;
}
void refill(void) {
  gaRows.clear();
  int n = 0;
  for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next) rowAdd(++n, (*a)->name);
}

class GarmentCmds : public DocCommands {
 protected:
  void SetUp() override {
    DocCommands::SetUp();
    gDocCmdHooks.findGarmentListRow = rowFind;
    gDocCmdHooks.addGarmentListRow = rowAdd;
    gDocCmdHooks.getSelGarmentRow = rowSel;
    gDocCmdHooks.getGarmentListRowText = rowText;
    gDocCmdHooks.clearGarmentListRow = rowClear;
    gDocCmdHooks.insertGarmentListRow = rowInsert;
    gDocCmdHooks.deleteGarmentListRow = rowDelete;
    gDocCmdHooks.selectGarmentRow = rowSelect;
    gDocCmdHooks.removePatFromGarment = removeArticleNamed;
    gDocCmdHooks.refreshGarmentList = refill;
    gaRows.clear();
    gSel = -1;
    gCurGarment = newDefaultGarment();
    ASSERT_NE(gCurGarment, nullptr);
  }
  void TearDown() override {
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    DocCommands::TearDown();
  }
  static void addArticleTo(GarmentRec **g, const char *name, const char *text2) {
    ArticleRec **a = newArticle();
    DisposePtr((Ptr)(*a)->name);
    DisposePtr((Ptr)(*a)->text2);
    (*a)->name = (char *)NewPtr((long)strlen(name) + 1);
    strcpy((*a)->name, name);
    (*a)->text2 = (char *)NewPtr((long)strlen(text2) + 1);
    strcpy((*a)->text2, text2);
    ArticleRec ***link = &(*g)->articles;
    while (*link) link = &(**link)->next;
    *link = a;
    (*g)->articleCount++;
  }
  std::vector<std::string> names() {
    std::vector<std::string> v;
    for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next) v.push_back((*a)->name);
    return v;
  }
};

// Sorting by second text, then name: (B x, A z, A y) gives A y, A z, B x, rows rewritten.
TEST_F(GarmentCmds, SortingBySecondTextThenName) {
  addArticleTo(gCurGarment, "x", "B");
  addArticleTo(gCurGarment, "z", "A");
  addArticleTo(gCurGarment, "y", "A");
  addArticleTo(gCurGarment, "w", "C");
  addArticleTo(gCurGarment, "v", "A");
  EXPECT_EQ(sortGarmentArticles(), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"v", "y", "z", "x", "w"}));
  EXPECT_EQ(gaRows.front(), "  1.  v");
  EXPECT_EQ(getGarmentArticleAt(2), (*(*(*gCurGarment)->articles)->next)->next);
  EXPECT_EQ(getGarmentArticleAt(5), nullptr);
}

// Removing row 2 of 4 takes its article and renumbers the rows behind it.
TEST_F(GarmentCmds, RemovingARowRenumbersTheRest) {
  for (const char *n : {"front", "back", "sleeve", "collar"}) addArticleTo(gCurGarment, n, "");
  refill();
  gSel = 1;
  EXPECT_EQ(removeSelGarmentRow(), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"front", "sleeve", "collar"}));
  EXPECT_EQ(gaRows, (std::vector<std::string>{"  1.  front", "  2.  sleeve", "  3.  collar"}));
  EXPECT_EQ((*gCurGarment)->articleCount, 3);
  gSel = -1;
  EXPECT_EQ(removeSelGarmentRow(), 0);
}

// Appending another garment's articles: into an empty one the sizes come along; another size
// list adds nothing and shows message 78; names already listed are skipped with message 79.
TEST_F(GarmentCmds, AppendingAnotherGarment) {
  GarmentRec **src = newDefaultGarment();
  addArticleTo(src, "front", "");
  addArticleTo(src, "back", "");
  char a[] = "S", b[] = "M", c[] = "L";
  char *three[] = {a, b, c};
  ASSERT_EQ(setGarmentSizes(3, 1, three, src), 1);
  EXPECT_EQ(appendGarmentArticles(src, gCurGarment), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"front", "back"}));
  EXPECT_EQ((*gCurGarment)->sizeCount, 3);
  // The same again: both names are there already.
  clearMessageLog();
  EXPECT_EQ(appendGarmentArticles(src, gCurGarment), 1);
  EXPECT_EQ(gMessageCount, 2);
  EXPECT_EQ(gLastMessage, kMsgArticleExists);
  EXPECT_EQ((*gCurGarment)->articleCount, 2);
  // Another size list.
  char *two[] = {a, b};
  ASSERT_EQ(setGarmentSizes(2, 0, two, src), 1);
  addArticleTo(src, "sleeve", "");
  clearMessageLog();
  EXPECT_EQ(appendGarmentArticles(src, gCurGarment), 0);
  EXPECT_EQ(gLastMessage, kMsgSizeMismatch);
  EXPECT_EQ((*gCurGarment)->articleCount, 2);
  disposeGarment(src);
  GarmentRec **empty = newDefaultGarment();
  EXPECT_EQ(appendGarmentArticles(empty, gCurGarment), 0);
  disposeGarment(empty);
}

} // namespace
