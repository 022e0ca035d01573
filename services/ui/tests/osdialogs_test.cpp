// The file dialogs by document kind, driven by posted keys on the headless display; the owner,
// the application-data folder, colours and colour icons.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "platform/winsvc/colorchooser.h"
#include "platform/winsvc/ossvc.h"
#include "services/ui/alerts.h"
#include "services/ui/colors.h"
#include "services/ui/osdialogs.h"
#include "services/util/ospaths.h"
#include "services/util/tests/pstrtest.h"

namespace {

namespace fs = std::filesystem;
using uitest::postKey;

std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void typeText(const std::string &s) {
  for (char c : s) postKey(static_cast<unsigned char>(c), 0);
}
void postReturn() { postKey(13, 0x24); }
void postEscape() { postKey(27, 0x35); }
void postDown() { postKey(0x1F, 0x7D); }

class OsDialogs : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("alerts.txt") + readSource("strings.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    root = fs::temp_directory_path() / ("vestamo-osdlg-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "a" / "b");
    std::ofstream(root / "a" / "b" / "file.pat") << "x";
    std::ofstream(root / "a" / "b" / "aaa.pat") << "hidden";
    std::ofstream(root / "a" / "b" / "notes.txt") << "y";
    alertLogClear();
  }
  void TearDown() override {
    fs::remove_all(root);
    UiTest::TearDown();
  }
  void hide(const fs::path &p) {
    int16_t vol;
    int32_t dir;
    ASSERT_EQ(PathToDirID(p.parent_path().c_str(), &vol, &dir), noErr);
    FSSpec spec;
    ASSERT_EQ(FSMakeFSSpec(vol, dir, PStr(p.filename().string()).b, &spec), noErr);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    info.fdFlags |= kIsInvisible;
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
  }
  int32_t dirOf(const fs::path &p) {
    int16_t vol;
    int32_t dir = 0;
    PathToDirID(p.c_str(), &vol, &dir);
    return dir;
  }
  fs::path root;
};

// The filter names the kind's files and every file; plot and cut files take the extension of
// the name in the dialog.
TEST_F(OsDialogs, EachDocumentKindHasItsFilter) {
  struct {
    short kind;
    const char *file;
    std::vector<std::string> parts;
    const char *ext;
  } cases[] = {
      {0, "", {"Pattern File (*.PAT)", "*.pat", "All", "*.*"}, "PAT"},
      {5, "", {"Garment File (*.GAR)", "*.gar", "All", "*.*"}, "GAR"},
      {10, "", {"HP-GL File (*.PLT,*.HPG,*.HPGL)", "*.plt;*.hpg;*.hpgl", "All", "*.*"}, "PLT"},
      {11, "/tmp/jacket.hpgl", {"Plot File (*.hpgl)", "*.hpgl", "All", "*.*"}, "hpgl"},
      {12, "/tmp/jacket", {"All", "*.*"}, ""},
      {18, "", {"Image File (*.PNG,*.JPG,*.BMP)", "*.png;*.jpg;*.bmp", "All", "*.*"}, "PNG"},
      {99, "", {"All", "*.*"}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    FileDialogRec rec{};
    strcpy(rec.file, c.file);
    char buf[201], ext[8];
    int n = setFileDialogFilter(c.kind, &rec, buf, ext);
    std::vector<std::string> parts;
    for (const char *p = buf; *p; p += strlen(p) + 1) parts.push_back(p);
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(buf[n], 0);
    EXPECT_STREQ(ext, c.ext);
    EXPECT_EQ(rec.defExt == nullptr, c.ext[0] == 0);
  }
}

// Keys alone open a file two folders down; an invisible file is not listed; the next dialog
// starts where this one ended; Escape cancels.
TEST_F(OsDialogs, ScriptedOpenDialogs) {
  hide(root / "a" / "b" / "aaa.pat");
  ASSERT_EQ(chdir(root.c_str()), 0);
  typeText("a");
  postReturn();
  typeText("b");
  postReturn();
  postDown();  // ".."
  postDown();  // the first file listed: file.pat, since aaa.pat is invisible
  postReturn();
  FileReplyRec reply{};
  EXPECT_EQ(askOpenFile(kFileKindPattern, &reply), 1);
  EXPECT_EQ(reply.good, 1);
  EXPECT_EQ(pstr(reply.name), "file.pat");
  EXPECT_EQ(reply.dirID, dirOf(root / "a" / "b"));
  EXPECT_EQ(std::string(lastDialogFolder()), (root / "a" / "b").string());
  // The next dialog starts in that folder; a name that is not there is not taken.
  ASSERT_EQ(chdir("/"), 0);
  typeText("missing.pat");
  postReturn();
  postEscape();
  EXPECT_EQ(askOpenFile(kFileKindPattern, &reply), 0);
  EXPECT_EQ(reply.good, 0);
  postDown();
  postDown();
  postReturn();
  EXPECT_EQ(askOpenFile(kFileKindPattern, &reply), 1);
  EXPECT_EQ(pstr(reply.name), "file.pat");
  // The text filter lists only text files.
  postDown();
  postDown();
  postReturn();
  EXPECT_EQ(askOpenFile(kFileKindText, &reply), 1);
  EXPECT_EQ(pstr(reply.name), "notes.txt");
  EXPECT_EQ(alertLogCount(), 0);
}

// A garment typed with the extension txt is saved as GAR; a text file keeps csv. An existing
// file is replaced only after the question.
TEST_F(OsDialogs, SaveDialogsSetTheNativeExtension) {
  postReturn();  // the proposed name in the folder of the last dialog
  FileReplyRec reply{};
  ASSERT_EQ(chdir((root / "a").c_str()), 0);
  EXPECT_EQ(askSaveFile(kFileKindGarment, PStr("shirt.txt").b, &reply), 1);
  EXPECT_EQ(pstr(reply.name), "shirt.GAR");
  postReturn();
  EXPECT_EQ(askSaveFile(kFileKindText, PStr("notes.csv").b, &reply), 1);
  EXPECT_EQ(pstr(reply.name), "notes.csv");
  postReturn();
  EXPECT_EQ(askSaveFile(kFileKindGarment, PStr("coat").b, &reply), 1);
  EXPECT_EQ(pstr(reply.name), "coat.GAR");  // no extension: the default is added
  // Saving over file.pat: Cancel in the question keeps the dialog; Escape then cancels it.
  typeText((root / "a" / "b").string());
  postReturn();
  postReturn();  // in b the proposed "file.pat" is back in the field, and exists: the question
  postEscape();  // no, do not replace
  postEscape();  // and cancel the dialog
  EXPECT_EQ(askSaveFile(kFileKindPattern, PStr("file.pat").b, &reply), 0);
  typeText((root / "a" / "b").string());
  postReturn();
  postReturn();
  postReturn();  // yes, replace
  EXPECT_EQ(askSaveFile(kFileKindPattern, PStr("file.pat").b, &reply), 1);
  EXPECT_EQ(reply.dirID, dirOf(root / "a" / "b"));
  EXPECT_EQ(pstr(reply.name), "file.pat");
}

TEST_F(OsDialogs, FolderBrowserAndPaths) {
  typeText((root / "a").string());  // a folder typed as a path is opened
  postReturn();
  postKey(13, 0x24);  // nothing selected, no name: the folder shown is taken
  Str255 name;
  int16_t vol;
  int32_t dir;
  EXPECT_EQ(browseForFolder(name, &vol, &dir), 1);
  EXPECT_EQ(pstr(name), (root / "a").string() + "/");
  EXPECT_EQ(dir, dirOf(root / "a"));
  postEscape();
  EXPECT_EQ(browseForFolder(name, &vol, &dir), 0);

  FileReplyRec reply{};
  std::string quoted = "\"" + (root / "a" / "b" / "file.pat").string() + "\" extra";
  EXPECT_EQ(pathToFileReply(quoted.c_str(), &reply), 1);
  EXPECT_EQ(pstr(reply.name), "file.pat");
  EXPECT_EQ(pathToFileReply("", &reply), 0);
  EXPECT_EQ(reply.good, 0);
  EXPECT_EQ(pathToFileReply("/no/such/folder/x.pat", &reply), 0);

  // Path forms both ways, the drive part left alone.
  unsigned char path[] = "/home:ann:Shirts:";
  long n = (long)strlen((char *)path);
  macPathToWinPath(n, path);
  EXPECT_STREQ((char *)path, "/home/ann/Shirts/");
  winPathToMacPath(n, path);
  EXPECT_STREQ((char *)path, "/home:ann:Shirts:");
}

struct EnvGuard {
  EnvGuard(const char *name, const char *value) : name_(name) {
    const char *old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value, 1);
  }
  ~EnvGuard() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }
  const char *name_;
  bool had_ = false;
  std::string old_;
};

TEST_F(OsDialogs, AppDataFolderAndOwner) {
  {
    EnvGuard data("XDG_DATA_HOME", (root / "data").c_str());
    int16_t vol = 0;
    int32_t dir = 0;
    getAppDataFolder(&vol, &dir);
    EXPECT_NE(dir, 0);
    EXPECT_TRUE(fs::is_directory(root / "data" / "vestamo"));  // made when missing
    EXPECT_EQ(dir, dirOf(root / "data" / "vestamo"));
  }
  // The setting first; without it the account's full name, else its login name.
  std::string file = (root / "owner.ini").string();
  gOwnerFilePath = file.c_str();
  std::ofstream(file) << "[Owner]\nRegisteredOwner=Atelier Nord\n";
  Str255 owner;
  EXPECT_EQ(getRegisteredOwner(owner), 1);
  EXPECT_EQ(pstr(owner), "Atelier Nord");
  std::ofstream(file) << "[Owner]\n";
  char buf[256];
  EXPECT_EQ(regQueryLocalMachine(0, "RegisteredOwner", buf), kOwnerNotFound);
  const passwd *pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  std::string gecos = pw->pw_gecos ? pw->pw_gecos : "";
  std::string want = gecos.substr(0, gecos.find(','));
  if (want.empty()) want = pw->pw_name;
  EXPECT_EQ(getRegisteredOwner(owner), 1);
  EXPECT_EQ(pstr(owner), want.substr(0, 255));
  EXPECT_EQ(regQueryLocalMachine(7, "RegisteredOwner", buf), kOwnerNoKey);
  gOwnerFilePath = nullptr;
}

TEST_F(OsDialogs, ColoursAndColourIcons) {
  initColorTable();
  EXPECT_TRUE(equalRGB(gColorTable[0], RGBColor{65535, 65535, 35980}));
  EXPECT_FALSE(equalRGB(gColorTable[0], RGBColor{65535, 65535, 35981}));
  RGBColor c{65535, 32896, 0}, back{};
  COLORREF ref = rgbToColorRef(c);
  EXPECT_EQ(ref & 0xFF, 255u);
  EXPECT_EQ((ref >> 8) & 0xFF, 128u);
  EXPECT_EQ((ref >> 16) & 0xFF, 0u);
  colorRefToRgb(ref, &back);
  EXPECT_TRUE(equalRGB(back, c));

  CIconHandle one = tbNewCIcon(16, 16, 1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(setCIconColor(one, 1, c), -50);  // a one-entry table: entry 1 is outside
  EXPECT_EQ(setCIconColor(one, -1, c), -50);
  long table = tbCIconColorTableOffset(one);
  ASSERT_GT(table, 0);
  long seed = ((*one)[table] & 0xFF) << 24 | ((*one)[table + 1] & 0xFF) << 16 |
              ((*one)[table + 2] & 0xFF) << 8 | ((*one)[table + 3] & 0xFF);
  EXPECT_EQ(setCIconColor(one, 0, c), 0);
  const unsigned char *e = (const unsigned char *)*one + table + 8;
  EXPECT_EQ((e[2] << 8) | e[3], 65535);
  EXPECT_EQ((e[4] << 8) | e[5], 32896);
  long seed2 = ((*one)[table] & 0xFF) << 24 | ((*one)[table + 1] & 0xFF) << 16 |
               ((*one)[table + 2] & 0xFF) << 8 | ((*one)[table + 3] & 0xFF);
  EXPECT_NE(seed2, seed);  // a new seed: drawing takes the new colour
  DisposeCIcon(one);
  EXPECT_EQ(setCIconColor(nullptr, 0, c), nilHandleErr);

  // The program's colour icons: painted in the colour, drawn in it inside their frame.
  useResources(readSource("icons.txt").c_str());
  ASSERT_EQ(setColorIcon(c, 1), noErr);
  CIconHandle icon = colorIconFor(1);
  ASSERT_NE(icon, nullptr);
  Rect bounds{100, 100, 200, 300};
  WindowPtr w = NewCWindow(nullptr, &bounds, nullptr, true, 0, kWindowInFront, false, 0);
  SetPortWindowPort(w);
  Rect at{10, 10, 22, 26};
  PlotCIcon(&at, icon);
  PixMapHandle pm = tbGetFramePixMap();
  const unsigned char *base = (const unsigned char *)GetPixBaseAddr(pm);
  int rb = GetPixRowBytes(pm);
  auto px = [&](int v, int h) { return *(const uint32_t *)(base + (100 + v) * rb + (100 + h) * 4) & 0xFFFFFF; };
  EXPECT_EQ(px(15, 15), 0xFF8000u);  // inside: the colour
  EXPECT_EQ(px(10, 10), 0x000000u);  // the frame
  DisposeWindow(w);
  EXPECT_EQ(setColorIcon(c, 9), resNotFound);  // no icon 126
}

// Choosing the custom entry opens the chooser; cancelling it leaves colour and icon as they
// were, and confirming takes the typed colour.
TEST_F(OsDialogs, TheCustomColourCanBeCancelledOrChosen) {
  useResources((readSource("alerts.txt") +
                "'DLOG' 960 { bounds 100 100 200 300 proc 1 items 960 title \"\" }"
                "'DITL' 960 { button 60 100 80 180 \"OK\" popup 20 20 40 180 menu 961 }")
                   .c_str());
  MenuHandle m = NewMenu(961, PStr("Colour").b);
  for (int i = 0; i < 10; i++) AppendMenu(m, PStr("c").b);
  InsertMenu(m, hierMenu);
  DialogPtr d = GetNewDialog(960, nullptr, reinterpret_cast<WindowPtr>(-1));
  ASSERT_NE(d, nullptr);
  RGBColor colour{1000, 2000, 3000};
  SetDialogItemValue(d, 2, 10);
  short choice = 0;
  postEscape();
  colorPopupClick(d, 0, 2, 10, &choice, &colour);
  EXPECT_EQ(choice, 10);
  EXPECT_TRUE(equalRGB(colour, RGBColor{1000, 2000, 3000}));
  EXPECT_EQ(colorIconFor(0), nullptr);  // no icon was painted
  // Confirming with typed components takes them.
  postKey(0x7F, 0x75);  // the red field is selected: typing replaces it
  typeText("255");
  postKey(9, 0x30);
  typeText("128");
  postKey(9, 0x30);
  typeText("0");
  postReturn();
  colorPopupClick(d, 0, 2, 10, &choice, &colour);
  EXPECT_TRUE(equalRGB(colour, RGBColor{65535, 32896, 0}));
  // Another entry than the custom one opens nothing.
  SetDialogItemValue(d, 2, 3);
  colorPopupClick(d, 0, 2, 10, &choice, &colour);
  EXPECT_EQ(choice, 3);
  EXPECT_TRUE(equalRGB(colour, RGBColor{65535, 32896, 0}));
  DisposeDialog(d);
  DisposeMenu(m);
}

}  // namespace
