// The whole program, started as a user starts it: headless with a script of input and folders
// of its own, it shows the splash where start-up places it, takes a click to dismiss it, quits
// at the end of its input with the profile written; a second start hands its files to the first
// and ends; SIGTERM closes it like its close box; under a virtual X server the SDL backend shows
// the same splash on the screen.
#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "design/tests/programrun.h"
#include "shell/prefsfile/tests/prefsfixture.h"

namespace {

/* Where start-up puts the splash on a screen of that size: centred across, at height / 2.3. */
void splashOrigin(int screenWidth, int screenHeight, const Image &picture, int &left, int &top) {
  left = screenWidth / 2 - picture.width / 2;
  top = static_cast<int>(screenHeight / 2.3) - picture.height / 2;
}

/* The picture's pixels away from the version texts (which start 174 pixels in, from 190 down)
   must all be on the screen at the splash's place. */
void expectSplashShown(const Image &screen, const Image &picture) {
  int left = 0, top = 0;
  splashOrigin(screen.width, screen.height, picture, left, top);
  ASSERT_GE(left, 0);
  ASSERT_GE(top, 0);
  ASSERT_LE(left + picture.width, screen.width);
  ASSERT_LE(top + picture.height, screen.height);
  long nWrong = 0;
  for (int y = 0; y < picture.height; y++)
    for (int x = 0; x < picture.width; x++) {
      if (y >= 180 && x >= 170) continue;
      nWrong += screen.at(left + x, top + y) != picture.at(x, y);
    }
  EXPECT_EQ(nWrong, 0);
  /* The program's name is drawn in its title colour on the first text line. */
  long nTitle = 0;
  for (int y = 195; y < 220; y++)
    for (int x = 174; x < 400; x++) nTitle += screen.at(left + x, top + y) == 0x2D5479;
  EXPECT_GT(nTitle, 20);
}

Image splashPicture() {
  Image picture;
  EXPECT_TRUE(readPng(std::string(VESTAMO_RESOURCE_SOURCES) + "/splash.png", picture));
  return picture;
}

TEST(DesignProgram, ShowsTheSplashUntilAClickAndQuitsWithTheProfileWritten) {
  RunFolder folder("splash");
  folder.write("script.txt", "shot " + folder.path("first.png") + "\n" +
                                 "click 5 740\n" +
                                 "shot " + folder.path("second.png") + "\n");
  Started run = start(folder, folder.path("script.txt"), {});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");

  Image picture = splashPicture(), first, second;
  ASSERT_TRUE(readPng(folder.path("first.png"), first));
  ASSERT_TRUE(readPng(folder.path("second.png"), second));
  EXPECT_EQ(first.width, 1024);
  EXPECT_EQ(first.height, 768);
  expectSplashShown(first, picture);
  int left = 0, top = 0;
  splashOrigin(second.width, second.height, picture, left, top);
  EXPECT_EQ(second.at(left + 20, top + 20), 0x808080u) << "the click leaves the desk";

  std::map<std::string, std::string> keys = readProfile(folder.profile());
  std::map<std::string, std::string> expected = {
      {"FRAME.left", "0"},  {"FRAME.top", "0"},   {"FRAME.right", "1024"}, {"FRAME.bottom", "768"},
      {"FRAME.Maximized", "1"}, {"MDI.3D", "1"}, {"MDI.ScrollBars", "1"}};
  EXPECT_EQ(keys, expected);
  struct stat st;
  ASSERT_EQ(stat((folder.root + "/config/Vestamo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

/* Without a click the splash stands two seconds once start-up is done, and then goes by
   itself (the test clock lets the seconds pass). */
TEST(DesignProgram, TheSplashGoesByItselfOnceStartUpIsDone) {
  RunFolder folder("splashgoes");
  folder.write("script.txt", shot(folder, "first") + "wait seconds 1\n" + shot(folder, "second") +
                                 "wait seconds 2\n" + shot(folder, "third"));
  Started run = start(folder, folder.path("script.txt"), {});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  Image picture = splashPicture();
  expectSplashShown(shotOf(folder, "first"), picture);
  expectSplashShown(shotOf(folder, "second"), picture);
  const Image third = shotOf(folder, "third");
  int left = 0, top = 0;
  splashOrigin(third.width, third.height, picture, left, top);
  EXPECT_EQ(third.at(left + 20, top + 20), 0x808080u) << "the splash has gone by itself";
}

TEST(DesignProgram, KeepsTheProfilesOwnKeysAndReadsItsMDISettings) {
  RunFolder folder("profile");
  mkdir(folder.path("config/Vestamo").c_str(), 0700);
  folder.write("config/Vestamo/Vestamo-Design.INI",
               "; written by hand\n[MDI]\n3D=0\nScrollBars=0\n[Recent]\nfile1=/x/a.PAT\n");
  Started run = start(folder, "", {});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  std::string text = readFile(folder.profile());
  EXPECT_NE(text.find("; written by hand\n"), std::string::npos) << text;
  std::map<std::string, std::string> keys = readProfile(folder.profile());
  EXPECT_EQ(keys["MDI.3D"], "0");
  EXPECT_EQ(keys["MDI.ScrollBars"], "0");
  EXPECT_EQ(keys["Recent.file1"], "/x/a.PAT");
  EXPECT_EQ(keys["FRAME.right"], "1024");
}

/* The hand-over between copies that show windows on one display (headless starts never hand
   over, see below): both copies run with the SDL backend on the virtual X server. */
TEST(SdlProgram, ASecondStartHandsItsFilesToTheFirstAndEnds) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder folder("instance");
  seedPrefs(folder);
  folder.write("a.PAT", "pattern");
  folder.write("b.gar", "garment");
  folder.write("c.PAT", "pattern");
  folder.write("notes.txt", "text");
  mkdir(folder.path("folder.PAT").c_str(), 0755);
  /* The first takes its own command-line file once the splash is gone, a dropped one, then the
     two handed-over starts: one good file, and four it must refuse. A pattern file asks for its
     garment first (cancelled here); the dropped "garment" is not one, which the program says. */
  folder.write("script.txt", "click 5 740\n"
                             "wait opened " + folder.path("c.PAT") + "\n" +
                             "shot " + folder.path("ready.png") + "\n" +
                             "key escape\n" +  /* a pattern asks for its garment first */
                             "drop " + folder.path("b.gar") + "\n" +
                             "wait opened " + folder.path("b.gar") + "\n" +
                             "key return\n" +  /* not a garment file: the message */
                             "wait opened " + folder.path("a.PAT") + "\n" +
                             "key escape\n" +
                             "wait refused 4\n" + kQuit);
  Started first = start(folder, folder.path("script.txt"), {folder.path("c.PAT")}, "sdl");
  /* The socket: "design-" and a digest of the display and configuration, in the private
     folder. */
  auto findSocket = [&] {
    std::string found = folder.path("runtime/vestamo/design-none.sock");
    if (DIR *d = opendir(folder.path("runtime/vestamo").c_str())) {
      while (struct dirent *e = readdir(d)) {
        const std::string n = e->d_name;
        if (n.rfind("design-", 0) == 0 && n.size() > 5 && n.compare(n.size() - 5, 5, ".sock") == 0)
          found = folder.path("runtime/vestamo/" + n);
      }
      closedir(d);
    }
    return found;
  };
  std::string socket;
  struct stat st;
  ASSERT_TRUE(eventually([&] { return stat((socket = findSocket()).c_str(), &st) == 0; }));
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  ASSERT_EQ(stat(folder.path("runtime/vestamo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());

  /* The handed-over files come once the first has taken its own. */
  ASSERT_TRUE(eventually([&] { return stat(folder.path("ready.png").c_str(), &st) == 0; }));
  Started second = start(folder, "", {"a.PAT"}, "sdl", folder.root);  /* relative to its folder */
  EXPECT_EQ(finish(second), 0);
  /* It says nothing (the sanitizer may list the display library's suppressed leaks). */
  EXPECT_EQ(readFile(second.errPath).find("rror"), std::string::npos) << readFile(second.errPath);
  Started third = start(folder, "", {folder.path("missing.PAT"), folder.path("notes.txt"),
                                 folder.path("folder.PAT"), "/" + std::string(300, 'x') + ".PAT"},
                        "sdl");
  EXPECT_EQ(finish(third), 0);

  ASSERT_EQ(finish(first), 0) << readFile(first.errPath);
  std::string err = readFile(first.errPath);
  EXPECT_EQ(err.find("event script"), std::string::npos) << err;
  /* Refused: the missing file, the text file, the folder and the overlong path. */
  size_t nRefused = 0;
  for (size_t at = err.find("Error: Unable to open file\n"); at != std::string::npos;
       at = err.find("Error: Unable to open file\n", at + 1))
    nRefused++;
  EXPECT_EQ(nRefused, 4u) << err;
  /* The accepted ones reached the file commands (the script's "opened" waits were met). */
  EXPECT_NE(stat(socket.c_str(), &st), 0) << "the socket goes with the program";
  EXPECT_NE(stat(findSocket().c_str(), &st), 0);
}

/* A headless start (a script, a test, a command line) runs on its own: no copy listens for the
   files of later starts, and a later headless start opens its file itself instead of handing
   it to a copy whose window nobody sees. */
TEST(DesignProgram, AHeadlessStartNeverHandsItsFilesToAnotherCopy) {
  RunFolder folder("instance_headless");
  folder.write("a.PAT", readFile(std::string(VESTAMO_SOURCE_DIR) +
                                 "/storage/patfile/fuzz/pat_document/corpus/full_document.pat"));
  folder.write("first.txt", "click 5 740\nshot " + folder.path("ready.png") + "\nwait forever\n");
  Started first = start(folder, folder.path("first.txt"), {});
  struct stat st;
  ASSERT_TRUE(eventually([&] { return stat(folder.path("ready.png").c_str(), &st) == 0; }));
  bool listening = false;
  if (DIR *d = opendir(folder.path("runtime/vestamo").c_str())) {
    while (struct dirent *e = readdir(d)) listening |= std::string(e->d_name).find(".sock") != std::string::npos;
    closedir(d);
  }
  EXPECT_FALSE(listening) << "a headless copy takes no files of later starts";
  /* The second opens a.PAT itself (its script's wait is met) and ends when its script does. */
  folder.write("second.txt", "click 5 740\nwait opened " + folder.path("a.PAT") + "\nshot " +
                                 folder.path("opened.png") + "\n");
  Started second = start(folder, folder.path("second.txt"), {folder.path("a.PAT")});
  EXPECT_EQ(finish(second), 0) << readFile(second.errPath);
  EXPECT_EQ(stat(folder.path("opened.png").c_str(), &st), 0) << readFile(second.errPath);
  EXPECT_EQ(readFile(second.errPath).find("event script"), std::string::npos) << readFile(second.errPath);
  kill(first.pid, SIGTERM);
  ASSERT_EQ(finish(first), 0) << readFile(first.errPath);
}

TEST(DesignProgram, SigtermClosesTheFrameAndTheProfileIsWritten) {
  RunFolder folder("sigterm");
  folder.write("script.txt", "click 5 740\nshot " + folder.path("ready.png") +
                                 "\nwait forever\n");
  Started run = start(folder, folder.path("script.txt"), {});
  Image ready;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("ready.png"), ready); }));
  kill(run.pid, SIGTERM);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");
  EXPECT_EQ(readProfile(folder.profile())["FRAME.Maximized"], "1");
}

// A termination request while a modal dialog waits for its answer ends the dialog like its
// Cancel and the program with it (nothing to save); before, the dialog swallowed the close and
// waited on, and every later request with it.
TEST(DesignProgram, SigtermEndsAModalDialogAndTheProgram) {
  RunFolder folder("sigterm_modal");
  folder.write("script.txt", "click 5 740\n" + preferencesItem(1) + "shot " +
                                 folder.path("dialog.png") + "\nwait forever\n");
  Started run = start(folder, folder.path("script.txt"), {});
  Image shot;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("dialog.png"), shot); }));
  kill(run.pid, SIGTERM);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readProfile(folder.profile())["FRAME.Maximized"], "1") << "the frame was closed as usual";
}

/* The File menu open over the desk with item 13 under the pointer, and the screen after it
   closed without a choice: its items are drawn, the dimmed ones in grey, and the desk below
   comes back. */
void expectFileMenuShownAndRestored(const Image &before, const Image &open, const Image &after) {
  auto count = [](const Image &im, int top, int bottom, int left, int right, auto pred) {
    long n = 0;
    for (int y = top; y < bottom; y++)
      for (int x = left; x < right; x++) n += pred(im.at(x, y));
    return n;
  };
  auto black = [](uint32_t c) { return c == 0; };
  auto white = [](uint32_t c) { return c == 0xFFFFFF; };
  auto grey = [](uint32_t c) {
    int r = (int)(c >> 16), g = (int)((c >> 8) & 0xFF), b = (int)(c & 0xFF);
    return r == g && g == b && r >= 0x40 && r <= 0xC0 && c != 0x808080;
  };
  int left = kFileLeft + 3, right = kFileLeft + 150;
  auto rowTop = [](int item) { return fileItemTop(item) + 2; };
  // Item 1 (New Pattern) is dimmed without a garment: grey text, no black.
  EXPECT_GT(count(open, rowTop(1), rowTop(1) + 14, left, right, grey), 20);
  EXPECT_EQ(count(open, rowTop(1), rowTop(1) + 14, left, right, black), 0);
  EXPECT_GT(count(open, rowTop(1), rowTop(1) + 14, left, right, white), 500);
  // Item 13 (the page setup) is enabled and under the pointer: inverted.
  EXPECT_GT(count(open, rowTop(13), rowTop(13) + 14, left, right, black), 1000);
  // Item 20 (Exit) is enabled: black text on white.
  EXPECT_GT(count(open, rowTop(20), rowTop(20) + 14, left, right, black), 20);
  // Closed: everything below the bar as before.
  ASSERT_EQ(after.aPixel.size(), before.aPixel.size());
  long nDiffer = 0;
  for (int y = kBarHeight; y < after.height; y++)
    for (int x = 0; x < after.width; x++) nDiffer += after.at(x, y) != before.at(x, y);
  EXPECT_EQ(nDiffer, 0);
}

std::string fileMenuScript(const RunFolder &folder) {
  return "shot " + folder.path("before.png") + "\n" +
         "press " + std::to_string(kFileLeft + 10) + " 10\n" +
         "move " + std::to_string(kFileLeft + 30) + " " + std::to_string(itemMiddle(13)) + "\n" +
         "shot " + folder.path("open.png") + "\n" +
         "release 900 700\n" +
         "shot " + folder.path("after.png") + "\n";
}

TEST(DesignProgram, AMenuChoiceByMouseReachesTheCommandItsKeyReaches) {
  RunFolder folder("menus");
  // Garment item 1 (New Garment, above the first separator) by mouse, then by its key,
  // Shift+Ctrl+N.
  folder.write("script.txt", "click 5 740\n" + fileMenuScript(folder) +
                                 "press " + std::to_string(kGarmentLeft + 10) + " 10\n" +
                                 "move " + std::to_string(kGarmentLeft + 30) + " " + std::to_string(itemMiddle(1)) + "\n" +
                                 "release " + std::to_string(kGarmentLeft + 30) + " " + std::to_string(itemMiddle(1)) + "\n" +
                                 "key escape\n"  /* the new garment's file dialog cancelled */
                                 "key n cmd shift\n"
                                 "key escape\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", "",
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");
  EXPECT_EQ(readFile(folder.path("trace.txt")), "saveGarmentCmd 1 0 0 0\nsaveGarmentCmd 1 0 0 0\n");
  Image before, open, after;
  ASSERT_TRUE(readPng(folder.path("before.png"), before));
  ASSERT_TRUE(readPng(folder.path("open.png"), open));
  ASSERT_TRUE(readPng(folder.path("after.png"), after));
  expectFileMenuShownAndRestored(before, open, after);
}

TEST(DesignProgram, WritesAFreshPreferencesFileAndRewritesItUnchangedAtQuit) {
  RunFolder folder("prefs");
  const std::string path = folder.path("data") + "/vestamo/Vestamo Design Preferences";
  Started first = start(folder, "", {});
  ASSERT_EQ(finish(first), 0) << readFile(first.errPath);
  const std::string fresh = readFile(path);
  ASSERT_GE(fresh.size(), 2u);
  /* The version word, low byte first. */
  EXPECT_EQ(static_cast<unsigned char>(fresh[0]), 48);
  EXPECT_EQ(static_cast<unsigned char>(fresh[1]), 0);
  /* The second run reads the file and writes its settings back at quit, byte for byte. */
  Started second = start(folder, "", {});
  ASSERT_EQ(finish(second), 0) << readFile(second.errPath);
  EXPECT_EQ(readFile(path), fresh);
  EXPECT_EQ(readFile(second.errPath), "");
}

/* A preferences file of the user's own (imperial units, three sizes, one device) is read at
   start and written back at quit unchanged; one of an older program, without the tail of the
   settings the version-48 layout has no field for, comes back the same with that tail after. */
TEST(DesignProgram, KeepsTheUsersPreferencesFileThroughARun) {
  for (int tail : {1, 0}) {
    SCOPED_TRACE(tail);
    RunFolder folder("ownprefs");
    prefsfixture::Fix f;
    f.devs.resize(1);
    f.devDefault = 0;
    f.pageDim1 = f.pageDim2 = 118 * 2.54;
    f.tailVersion = tail;
    const prefsfixture::Bytes bytes = f.bytes();
    const std::string file(bytes.begin(), bytes.end());
    mkdir((folder.path("data") + "/vestamo").c_str(), 0700);
    const std::string path = folder.path("data") + "/vestamo/Vestamo Design Preferences";
    std::ofstream(path, std::ios::binary) << file;
    folder.write("script.txt", "click 5 740\n");
    Started run = start(folder, folder.path("script.txt"), {});
    ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
    EXPECT_EQ(readFile(run.errPath), "");
    const std::string after = readFile(path);
    if (tail) {
      EXPECT_TRUE(after == file) << after.size() << " bytes against " << file.size();
    } else {
      ASSERT_GT(after.size(), file.size());
      EXPECT_EQ(after.substr(0, file.size()), file);
      EXPECT_EQ(after.substr(file.size(), 4), "VXTR");
    }
    struct stat st;
    EXPECT_NE(stat((path + " (unreadable)").c_str(), &st), 0) << "the file was read, not set aside";
  }
}

TEST(SdlProgram, ShowsTheSplashOnTheScreenAndEndsWhenClosed) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder folder("sdl");
  seedPrefs(folder);
  folder.write("script.txt", "shot " + folder.path("screen.png") + "\n");
  Started run = start(folder, folder.path("script.txt"), {}, "sdl");
  Image screen;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("screen.png"), screen); }));
  kill(run.pid, SIGTERM);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  expectSplashShown(screen, splashPicture());
  std::map<std::string, std::string> keys = readProfile(folder.profile());
  EXPECT_EQ(keys.count("FRAME.left"), 1u);
  EXPECT_EQ(keys.count("FRAME.Maximized"), 1u);
  EXPECT_EQ(keys["MDI.3D"], "1");
}

TEST(SdlProgram, ShowsTheOpenFileMenuOnTheScreenAndPutsTheScreenBack) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder folder("sdlmenu");
  seedPrefs(folder);
  folder.write("script.txt", "click 5 740\n" + fileMenuScript(folder) + "shot " + folder.path("done.png") + "\n" + kQuit);
  Started run = start(folder, folder.path("script.txt"), {}, "sdl");
  Image before, open, after, done;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("done.png"), done); }));
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  ASSERT_TRUE(readPng(folder.path("before.png"), before));
  ASSERT_TRUE(readPng(folder.path("open.png"), open));
  ASSERT_TRUE(readPng(folder.path("after.png"), after));
  expectFileMenuShownAndRestored(before, open, after);
}

/* ---- The file commands, end to end ---- */

/* A pattern document with patterns, copied into a run's folder. */
void copyFixture(const RunFolder &folder, const std::string &name) {
  std::ifstream in(std::string(VESTAMO_RESOURCE_SOURCES) +
                       "/../../storage/patfile/fuzz/pat_document/corpus/full_document.pat",
                   std::ios::binary);
  ASSERT_TRUE(in.good());
  std::ofstream(folder.path(name), std::ios::binary) << in.rdbuf();
}

/* Titles 7 pixels a character plus 16 from the File menu on: Edit ... Points, States. */
constexpr int kStatesLeft = kGarmentLeft - (6 * 7 + 16);
constexpr int kImportStateMiddle = 20 + 2 * 18 + 9 + 9;  /* States item 4 */
/* View item 1, restacking the pattern windows: quick, traced, no dialog, no change. */
constexpr int kViewMenuLeft = 228;

/* The new garment with its first pattern saved beside it, then changed: another document's
   patterns imported into it as a saved state. */
std::string newGarmentAndChangedPattern(const std::string &other) {
  return "key n cmd shift\n"       /* New Garment: the save dialog */
         "text \"shirt.GAR\"\n"
         "key return\n"            /* the garment; its pattern's save dialog proposes "shirt" */
         "key return\n" +          /* shirt.PAT */
         menuChoice(kStatesLeft, kImportStateMiddle) +
         "text \"" + other + "\"\n"
         "key return\n";
}

/* The pixels of a square of the screen, row by row. */
std::vector<uint32_t> squareOf(const Image &im, int cx, int cy, int half) {
  std::vector<uint32_t> out;
  for (int y = cy - half; y <= cy + half; y++)
    for (int x = cx - half; x <= cx + half; x++) out.push_back(im.at(x, y));
  return out;
}
/* Pixels of the changed mark's grey in the right part of the read-out bar. */
long markPixels(const Image &im) {
  long n = 0;
  for (int y = 50; y < 78; y++)
    for (int x = 600; x < 800; x++) n += im.at(x, y) == 0x616161;
  return n;
}

// The tools end to end: in a pattern window (the fixture's patterns, at the window's place on
// the 1024 x 768 frame), the inner point tool is chosen on the palette (two option-clicks on
// the vertex group's button step it to its third variant) and again by its letter; a click
// inside the first pattern adds an inner point, a shift-click takes it away, and the Edit
// menu's Undo, twice, brings it back and takes it away again. The changed mark appears in the
// read-out bar with the first change.
TEST(DesignTools, InnerPointAddedRemovedAndUndoneThroughTheEditMenu) {
  RunFolder folder("tools");
  folder.write("script1.txt", "click 5 740\n"
                              "key n cmd shift\n"
                              "text \"shirt.GAR\"\n"
                              "key return\n"
                              "key return\n");
  Started first = start(folder, folder.path("script1.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(first), 0) << readFile(first.errPath);
  copyFixture(folder, "shirt.PAT");
  const int kEditLeft = 119, kUndoMiddle = 20 + 9;
  const std::string undo = menuChoice(kEditLeft, kUndoMiddle);
  /* The vertex tools' button: group 4, the fifth of the tool column's 24-pixel buttons 3 pixels
     apart, in a window whose content starts at (30, 50). */
  const std::string kPaletteVertexButton = "45 173", kInside = "300 180";
  folder.write("script2.txt", "click 5 740\n"
                              "drop " + folder.path("shirt.GAR") + "\n"
                              "wait opened " + folder.path("shirt.GAR") + "\n"
                              "drop " + folder.path("shirt.PAT") + "\n"
                              "wait opened " + folder.path("shirt.PAT") + "\n"
                              "shot " + folder.path("before.png") + "\n"
                              "click " + kPaletteVertexButton + " option\n"
                              "click " + kPaletteVertexButton + " option\n"
                              "click " + kInside + "\n"
                              "shot " + folder.path("added.png") + "\n"
                              "key v\n"
                              "click " + kInside + " shift\n"
                              "shot " + folder.path("removed.png") + "\n" + undo +
                              "shot " + folder.path("undo1.png") + "\n" + undo +
                              "shot " + folder.path("undo2.png") + "\n"
                              "key s cmd\n");
  Started run = start(folder, folder.path("script2.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  const size_t cycled = trace.find("doToolPaletteClick 4 2048 0 0\n", trace.find("doToolPaletteClick 4 2048 0 0\n") + 1);
  const size_t added = trace.find("doUndoableCmd 17 ");
  const size_t removed = trace.find("doUndoableCmd 18 ");
  const size_t undone = trace.find("undoCmd", removed);
  ASSERT_NE(cycled, std::string::npos) << trace;
  ASSERT_NE(added, std::string::npos) << trace;
  ASSERT_NE(removed, std::string::npos) << trace;
  ASSERT_NE(undone, std::string::npos) << trace;
  EXPECT_NE(trace.find("undoCmd", undone + 1), std::string::npos) << trace;
  EXPECT_LT(cycled, added);
  EXPECT_LT(added, removed);
  Image before, withPoint, without, undo1, undo2;
  ASSERT_TRUE(readPng(folder.path("before.png"), before));
  ASSERT_TRUE(readPng(folder.path("added.png"), withPoint));
  ASSERT_TRUE(readPng(folder.path("removed.png"), without));
  ASSERT_TRUE(readPng(folder.path("undo1.png"), undo1));
  ASSERT_TRUE(readPng(folder.path("undo2.png"), undo2));
  /* The point's mark at the click, and only while the point is there. */
  const std::vector<uint32_t> plain = squareOf(before, 300, 180, 6);
  EXPECT_NE(squareOf(withPoint, 300, 180, 6), plain);
  EXPECT_EQ(squareOf(without, 300, 180, 6), plain);
  EXPECT_NE(squareOf(undo1, 300, 180, 6), plain);
  EXPECT_EQ(squareOf(undo2, 300, 180, 6), plain);
  /* The diamond of the changed mark: 5 pixels from its centre to each corner. */
  EXPECT_GT(markPixels(withPoint), markPixels(before) + 30);
}

// New garment, new pattern, Save As, a change and Save; the saved file opens from File > Open
// into its window and is saved onto itself (Save As, Replace); opened again as a dropped file
// and saved the same way, it is written back byte for byte.
TEST(DesignFiles, NewGarmentSaveOpenAndSaveAgainWriteTheSameBytes) {
  RunFolder folder("filecmds");
  copyFixture(folder, "coat.PAT");
  /* Saved onto itself (Save As, the proposed name, Replace): what a file read gives back. */
  const std::string saveOntoItself = menuChoice(kFileLeft, itemMiddle(7)) + "key return\nkey return\n";
  folder.write("script1.txt", "click 5 740\n" + newGarmentAndChangedPattern("coat.PAT") +
                                  "key s cmd\n"
                                  "key w cmd\n"   /* saved, so it closes without a question */
                                  "key o cmd\n"
                                  "text \"shirt.PAT\"\n"
                                  "key return\n"
                                  "shot " + folder.path("open.png") + "\n" + saveOntoItself +
                                  "key n cmd\n"); /* File > New Pattern, now that a garment is open */
  Started run = start(folder, folder.path("script1.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace1.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  std::string trace = readFile(folder.path("trace1.txt"));
  EXPECT_NE(trace.find("saveGarmentCmd 1 0 0 0\nnewUntitledPWindow 0 0 0 0\nsaveAsPatternCmd"),
            std::string::npos) << trace;
  EXPECT_NE(trace.find("savePatternCmd 0 0 0 0\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("openPatternCmd 0 0 0 0\n"), std::string::npos) << trace;
  EXPECT_NE(trace.rfind("newUntitledPWindow 0 0 0 0\n"), trace.find("newUntitledPWindow 0 0 0 0\n"))
      << "File > New Pattern is offered with a garment open: " << trace;
  EXPECT_FALSE(readFile(folder.path("shirt.GAR")).empty());
  const std::string saved = readFile(folder.path("shirt.PAT"));
  ASSERT_GT(saved.size(), 1000u) << "the imported patterns are in it";
  Image shot;
  EXPECT_TRUE(readPng(folder.path("open.png"), shot));

  folder.write("script2.txt", "click 5 740\n"
                              "drop " + folder.path("shirt.GAR") + "\n"
                              "wait opened " + folder.path("shirt.GAR") + "\n"
                              "drop " + folder.path("shirt.PAT") + "\n"
                              "wait opened " + folder.path("shirt.PAT") + "\n" + saveOntoItself);
  Started again = start(folder, folder.path("script2.txt"), {}, "headless", folder.root,
                        {"VESTAMO_COMMAND_TRACE=" + folder.path("trace2.txt")});
  ASSERT_EQ(finish(again), 0) << readFile(again.errPath);
  EXPECT_NE(readFile(folder.path("trace2.txt")).find("saveAsPatternCmd"), std::string::npos)
      << readFile(folder.path("trace2.txt"));
  EXPECT_EQ(readFile(folder.path("shirt.PAT")), saved) << "written back byte for byte";
}

/* The output settings as a pattern file stores them (version 3134: all 54 fields before the
   size selection, big-endian), written from a list of values independently of the program. */
struct OutSetting {
  char kind;     /* 'B' byte, 'D' double, 'L' 32-bit, 'P' two doubles */
  double a, b;   /* the value (b: the second double of a point) */
};
std::string outSettingsBytes(const std::vector<OutSetting> &fields) {
  std::string out;
  auto put64 = [&](double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 7; i >= 0; i--) out += char((u >> (8 * i)) & 0xFF);
  };
  for (const OutSetting &f : fields) {
    if (f.kind == 'B') out += char((int)f.a & 0xFF);
    else if (f.kind == 'D') put64(f.a);
    else if (f.kind == 'P') put64(f.a), put64(f.b);
    else for (int i = 3; i >= 0; i--) out += char(((uint32_t)(int32_t)f.a >> (8 * i)) & 0xFF);
  }
  return out;
}
/* A new document's settings: the factory plot defaults, the 300 cm page as its area. */
std::vector<OutSetting> factoryOutSettings() {
  std::vector<OutSetting> f = {{'B', 1, 0}, {'D', 90, 0}, {'D', 50, 0}, {'D', 0.5, 0},
                               {'D', 1.5, 0}, {'D', 2, 0}, {'B', 0, 0}};
  for (int opt : {1, 1, 1, 1, 0, 1, 1, 1, 0}) f.push_back({'B', (double)opt, 0});
  f.push_back({'B', 0, 0});   /* 17 */
  f.push_back({'B', -1, 0});  /* 18, the spare byte */
  for (int opt : {1, 0, 1}) f.push_back({'B', (double)opt, 0});
  const std::vector<OutSetting> rest = {
      {'B', 0, 0}, {'B', 0, 0}, {'B', 0, 0}, {'D', 2, 0}, {'D', 0.5, 0},        /* 22-26 */
      {'L', 1, 0}, {'B', 0, 0}, {'L', 2, 0}, {'D', 0.5, 0}, {'L', 2, 0},         /* 27-31 */
      {'D', 0.5, 0}, {'B', 0, 0}, {'B', 0, 0}, {'P', 0, 0}, {'P', 1500, 1500},   /* 32-36 */
      {'D', 1, 0}, {'D', 1, 0}, {'D', -1, 0}, {'D', -1, 0}, {'B', 1, 0},         /* 37-41 */
      {'B', 1, 0}, {'B', 7, 0}, {'D', 20, 0}, {'D', 0.1, 0}, {'B', 0, 0},        /* 42-46 */
      {'B', 1, 0}, {'L', 0, 0}, {'L', 1, 0}, {'L', 2, 0}, {'B', 0, 0},           /* 47-51 */
      {'D', 0, 0}, {'L', 0, 0}, {'L', -1, 0}};                                  /* 52-54 */
  f.insert(f.end(), rest.begin(), rest.end());
  return f;
}

// A new pattern's saved output settings are the factory ones; changed in its file to values
// unlike any default, they come back from File > Open and Save As field for field.
TEST(DesignFiles, APatternsOutputSettingsSurviveSaveAndOpen) {
  RunFolder folder("plotconfig");
  folder.write("script1.txt", "click 5 740\n"
                              "key n cmd shift\n"
                              "text \"shirt.GAR\"\n"
                              "key return\n"
                              "key return\n"  /* shirt.PAT, a new pattern document */
                              "key s cmd\n");
  Started run = start(folder, folder.path("script1.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  std::string file = readFile(folder.path("shirt.PAT"));
  std::vector<OutSetting> fields = factoryOutSettings();
  ASSERT_EQ(fields.size(), 54u);
  std::string factory = outSettingsBytes(fields);
  size_t at = file.find(factory);
  ASSERT_NE(at, std::string::npos) << "the factory settings, in the file's order and kinds";
  EXPECT_EQ(file.find(factory, at + 1), std::string::npos);

  /* Every field another value: lengths, options, notch and mark choices, the stroke-text and
     area flags, the area, scales, device type and tools */
  std::vector<OutSetting> changed = fields;
  for (size_t i = 0; i < changed.size(); i++) {
    OutSetting &f = changed[i];
    if (i == 52 || i == 53) continue;  /* the size selection's count and base stay */
    if (f.kind == 'B') f.a = (i == 42) ? 23 : (int(f.a) & 0xFF) == 0 ? 1 : 0;
    else if (f.kind == 'D') f.a = f.a * 1.5 + 0.125;
    else if (f.kind == 'L') f.a = f.a + 2;
    else f.a += 10.5, f.b += 20.25;
  }
  std::string patched = outSettingsBytes(changed);
  file.replace(at, factory.size(), patched);
  folder.write("shirt.PAT", file);

  const std::string saveOntoItself = menuChoice(kFileLeft, itemMiddle(7)) + "key return\nkey return\n";
  folder.write("script2.txt", "click 5 740\n"
                              "drop " + folder.path("shirt.GAR") + "\n"
                              "wait opened " + folder.path("shirt.GAR") + "\n"
                              "drop " + folder.path("shirt.PAT") + "\n"
                              "wait opened " + folder.path("shirt.PAT") + "\n" + saveOntoItself);
  Started again = start(folder, folder.path("script2.txt"), {}, "headless", folder.root,
                        {"VESTAMO_COMMAND_TRACE=" + folder.path("trace2.txt")});
  ASSERT_EQ(finish(again), 0) << readFile(again.errPath);
  EXPECT_NE(readFile(folder.path("trace2.txt")).find("saveAsPatternCmd"), std::string::npos)
      << readFile(folder.path("trace2.txt"));
  std::string saved = readFile(folder.path("shirt.PAT"));
  ASSERT_GT(saved.size(), at + patched.size());
  for (size_t i = 0, pos = at; i < changed.size(); i++) {
    size_t n = changed[i].kind == 'B' ? 1 : changed[i].kind == 'L' ? 4 : changed[i].kind == 'D' ? 8 : 16;
    EXPECT_EQ(saved.substr(pos, n), patched.substr(pos - at, n)) << "field " << i + 1;
    pos += n;
  }
  EXPECT_EQ(saved, file) << "written back byte for byte";
}

// Changed work is saved automatically after more than the interval of idle time (not at
// 600 s), survives a kill, and is offered when the document opens again; Recover takes it.
// Closed and opened again, it is not offered again. Then Revert, the save question's Cancel
// on closing, and Cancel at Quit keep the program running.
TEST(DesignFiles, AutosaveSurvivesAKillAndIsOfferedOnOpening) {
  RunFolder folder("autosave");
  copyFixture(folder, "coat.PAT");
  folder.write("script1.txt", "click 5 740\n"
                              "wait seconds 0\n" +  /* from here on the clock moves by the script */
                              newGarmentAndChangedPattern("coat.PAT") +
                              "wait seconds 600\n" +
                              menuChoice(kViewMenuLeft, itemMiddle(1)) +
                              "wait seconds 1\n"
                              "wait autosaved 1\n" +
                              menuChoice(kViewMenuLeft, itemMiddle(1)) +
                              "shot " + folder.path("saved.png") + "\n"
                              "wait forever\n");
  Started run = start(folder, folder.path("script1.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace1.txt")});
  Image shot;
  bool bSaved = eventually([&] { return readPng(folder.path("saved.png"), shot); });
  kill(run.pid, SIGKILL);
  finish(run);
  std::string trace = readFile(folder.path("trace1.txt"));
  ASSERT_TRUE(bSaved) << trace << readFile(run.errPath);
  size_t firstSort = trace.find("restackPWindows");
  size_t autosave = trace.find("autosavePatDoc");
  ASSERT_NE(firstSort, std::string::npos) << trace;
  ASSERT_NE(autosave, std::string::npos) << trace;
  EXPECT_LT(firstSort, autosave) << "nothing saved at 600 s: " << trace;
  EXPECT_EQ(trace.find("autosavePatDoc", autosave + 1), std::string::npos) << trace;
  const std::string document = readFile(folder.path("shirt.PAT"));
  const std::string autosaved = readFile(folder.path("~shirt.PAT"));
  ASSERT_GT(autosaved.size(), document.size()) << "the change is in the autosave file only";

  /* Started again: opening the document offers the automatically saved version; Recover takes
     it; the next open offers nothing. Then Revert (Yes); Close and Quit with a changed document, both cancelled. */
  folder.write("script2.txt", "click 5 740\n"
                              "drop " + folder.path("shirt.GAR") + "\n"
                              "wait opened " + folder.path("shirt.GAR") + "\n"
                              "drop " + folder.path("shirt.PAT") + "\n"
                              "wait opened " + folder.path("shirt.PAT") + "\n"
                              "key return\n" +  /* alert 511: Recover */
                              "shot " + folder.path("recovered.png") + "\n"
                              "key w cmd\n"    /* closed and opened again: nothing is offered */
                              "key o cmd\n"
                              "text \"shirt.PAT\"\n"
                              "key return\n"
                              "shot " + folder.path("reopened.png") + "\n" +
                              menuChoice(kStatesLeft, kImportStateMiddle) +  /* a change */
                              "text \"coat.PAT\"\n"
                              "key return\n" +
                              menuChoice(kFileLeft, itemMiddle(9)) +  /* Revert to Saved */
                              "key return\n" +  /* yes */
                              menuChoice(kStatesLeft, kImportStateMiddle) +  /* another */
                              "text \"coat.PAT\"\n"
                              "key return\n"
                              "key w cmd\n"
                              "key escape\n"    /* the save question: Cancel keeps the window */
                              "key q cmd\n"
                              "key escape\n"    /* the save question at quit: Cancel */
                              "shot " + folder.path("running.png") + "\n");
  Started again = start(folder, folder.path("script2.txt"), {}, "headless", folder.root,
                        {"VESTAMO_COMMAND_TRACE=" + folder.path("trace2.txt")});
  ASSERT_EQ(finish(again), 0) << readFile(again.errPath);
  trace = readFile(folder.path("trace2.txt"));
  EXPECT_NE(trace.find("revertPatternCmd"), std::string::npos) << trace;
  EXPECT_EQ(readFile(folder.path("shirt.PAT")), autosaved) << "the recovered contents";
  EXPECT_FALSE(std::ifstream(folder.path("~shirt.PAT")).good()) << "revert deleted the autosave file";
  Image running, recovered, reopened;
  EXPECT_TRUE(readPng(folder.path("running.png"), running)) << "still running after Cancel at Quit";
  ASSERT_TRUE(readPng(folder.path("recovered.png"), recovered));
  ASSERT_TRUE(readPng(folder.path("reopened.png"), reopened));
  /* The view of the window in place 0 (inside its rulers and scroll bars) is as it was. */
  long nDiffer = 0;
  for (int y = 102; y < 743; y++)
    for (int x = 111; x < 797; x++) nDiffer += recovered.at(x, y) != reopened.at(x, y);
  EXPECT_EQ(nDiffer, 0) << "no recovery alert over the reopened window";
  EXPECT_EQ(countOf(trace, "openPatternCmd"), 1) << trace;
}

// A termination request ends the program at once with its changed work kept: the changed
// document goes into its autosave file (the document itself is not written), which the next
// open offers back; a save question that was up is cancelled, not waited on. With nothing
// unsaved no autosave file is left.
TEST(DesignFiles, SigtermKeepsChangedWorkForTheNextOpen) {
  struct Case {
    const char *zName;
    const char *zAfterChange;  /* script lines between the change and the signal */
    bool bKept;                /* an autosave file is to be left and offered */
  };
  const Case aCase[] = {
      {"question", "key w cmd\n", true},  /* the save question of Close is up */
      {"changed", "", true},
      {"behind", "click 900 400\n", true},  /* the garment window brought in front of it */
      {"saved", "key s cmd\n", false},
  };
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.zName);
    RunFolder folder(std::string("sigterm_keep_") + c.zName);
    copyFixture(folder, "coat.PAT");
    folder.write("script1.txt", "click 5 740\n" + newGarmentAndChangedPattern("coat.PAT") +
                                    c.zAfterChange + "shot " + folder.path("ready.png") +
                                    "\nwait forever\n");
    Started run = start(folder, folder.path("script1.txt"), {}, "headless", folder.root);
    Image ready;
    ASSERT_TRUE(eventually([&] { return readPng(folder.path("ready.png"), ready); }));
    kill(run.pid, SIGTERM);
    ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
    EXPECT_EQ(readFile(run.errPath), "");
    EXPECT_EQ(readProfile(folder.profile())["FRAME.Maximized"], "1") << "the frame was closed as usual";
    const std::string document = readFile(folder.path("shirt.PAT"));
    const std::string autosaved = readFile(folder.path("~shirt.PAT"));
    if (!c.bKept) {
      EXPECT_FALSE(std::ifstream(folder.path("~shirt.PAT")).good()) << "nothing was unsaved";
      continue;
    }
    ASSERT_GT(autosaved.size(), document.size()) << "the change is in the autosave file only";

    /* Opened again, the kept version is offered (message 72) and Recover takes it. The
       document was saved within the same second: it is dated an hour back, as a document saved
       before the work of a session would be, so that the autosave file is the newer one. */
    struct timeval aTime[2];
    gettimeofday(&aTime[0], nullptr);
    aTime[0].tv_sec -= 3600;
    aTime[1] = aTime[0];
    ASSERT_EQ(utimes(folder.path("shirt.PAT").c_str(), aTime), 0);
    folder.write("script2.txt", "click 5 740\n"
                                "drop " + folder.path("shirt.GAR") + "\n"
                                "wait opened " + folder.path("shirt.GAR") + "\n"
                                "drop " + folder.path("shirt.PAT") + "\n"
                                "wait message 72\n"
                                "key return\n"  /* Recover */
                                "wait opened " + folder.path("shirt.PAT") + "\n"
                                "key s cmd\n");
    Started again = start(folder, folder.path("script2.txt"), {}, "headless", folder.root);
    ASSERT_EQ(finish(again), 0) << readFile(again.errPath);
    EXPECT_EQ(readFile(again.errPath).find("event script"), std::string::npos) << readFile(again.errPath);
    EXPECT_TRUE(readFile(folder.path("shirt.PAT")) == autosaved) << "the recovered contents were saved";
  }
}

// An untitled document has no folder for an autosave file: at a termination request a changed
// one is kept in the Autosave folder of the preferences, and the next start offers it back
// (message 98). Recover asks for a garment, as any pattern opened without one does, and opens
// the document untitled and changed: Save asks for its name. The kept file is then gone.
TEST(DesignFiles, SigtermKeepsAChangedUntitledDocumentForTheNextStart) {
  RunFolder folder("sigterm_untitled");
  copyFixture(folder, "coat.PAT");
  const std::string keptFolder = folder.path("config/Vestamo/Autosave");
  auto keptFiles = [&] {
    std::vector<std::string> names;
    if (DIR *d = opendir(keptFolder.c_str())) {
      while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  };
  /* The garment and its first pattern saved; then File > New Pattern, changed by a state
     imported into it. */
  folder.write("script1.txt", "click 5 740\n" + newGarmentAndChangedPattern("coat.PAT") + "key s cmd\nkey n cmd\n" +
                                  menuChoice(kStatesLeft, kImportStateMiddle) + "text \"coat.PAT\"\nkey return\nshot " +
                                  folder.path("ready.png") + "\nwait forever\n");
  Started run = start(folder, folder.path("script1.txt"), {}, "headless", folder.root);
  Image ready;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("ready.png"), ready); }));
  kill(run.pid, SIGTERM);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");
  const std::vector<std::string> kept = keptFiles();
  ASSERT_EQ(kept.size(), 1u) << "the untitled document is kept; the saved one is not";
  EXPECT_EQ(kept[0].substr(kept[0].size() - 4), ".PAT");
  const std::string keptBytes = readFile(keptFolder + "/" + kept[0]);
  ASSERT_NE(keptBytes.find("Front bodice"), std::string::npos) << "it holds the imported state";

  folder.write("script2.txt", "wait message 98\n"
                              "key return\n" /* Recover: the garment's open dialog */
                              "text \"" + folder.path("shirt.GAR") + "\"\n"
                              "key return\n"
                              "key s cmd\n" /* untitled: the save dialog */
                              "text \"" + folder.path("back.PAT") + "\"\n"
                              "key return\n");
  Started again = start(folder, folder.path("script2.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(again), 0) << readFile(again.errPath);
  EXPECT_EQ(readFile(again.errPath).find("event script"), std::string::npos) << readFile(again.errPath);
  EXPECT_TRUE(keptFiles().empty()) << "the recovered file is deleted";
  EXPECT_NE(readFile(folder.path("back.PAT")).find("Front bodice"), std::string::npos) << "the recovered document saved";
}

/* ---- The edit commands, end to end ---- */

/* The Edit menu's title follows File's: 7 pixels a character plus 16. */
constexpr int kEditLeft = kFileLeft + 4 * 7 + 16;
int editItemMiddle(int item) {
  int y = kBarHeight;
  for (int i = 1; i < item; i++) y += (i == 3 || i == 8 || i == 11 || i == 14) ? 9 : kItemHeight;
  return y + kItemHeight / 2;
}

// A document saved onto itself, then opened again (in a garment of its own each time): Select All, Duplicate, Delete (Clear) and
// two Undos leave it as it was, so that saving it writes the same bytes.
TEST(DesignEdit, SelectAllDuplicateDeleteAndTwoUndosSaveTheSameBytes) {
  RunFolder folder("editcmds");
  /* A document of patterns, a construction line and annotations, without images: the model
     does not yet duplicate or delete patterns' attached images. */
  std::ifstream in(std::string(VESTAMO_RESOURCE_SOURCES) +
                       "/../../storage/patfile/fuzz/pat_document/corpus/objects_and_states.pat",
                   std::ios::binary);
  ASSERT_TRUE(in.good());
  std::ofstream(folder.path("coat.PAT"), std::ios::binary) << in.rdbuf();
  const std::string saveOntoItself = menuChoice(kFileLeft, itemMiddle(7)) + "key return\nkey return\n";
  /* A garment first: a pattern document opens into the current garment. */
  auto open = [&folder](const std::string &garment) {
    return "click 5 740\nkey n cmd shift\ntext \"" + garment + ".GAR\"\nkey return\nkey return\n"
           "drop " + folder.path("coat.PAT") + "\nwait opened " + folder.path("coat.PAT") + "\n";
  };
  folder.write("script1.txt", open("shirt") + saveOntoItself);
  Started first = start(folder, folder.path("script1.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(first), 0) << readFile(first.errPath);
  const std::string saved = readFile(folder.path("coat.PAT"));
  ASSERT_GT(saved.size(), 100u);
  folder.write("script2.txt", open("dress") + "key a cmd\n" + menuChoice(kEditLeft, editItemMiddle(10)) +
                                  menuChoice(kEditLeft, editItemMiddle(7)) +
                                  "key z cmd\nkey z cmd\n" + saveOntoItself);
  Started again = start(folder, folder.path("script2.txt"), {}, "headless", folder.root,
                        {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(again), 0) << readFile(again.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_NE(trace.find("openDroppedFiles 1 "), std::string::npos) << "the drop's own route";
  const size_t dup = trace.find("doUndoableCmd 23 1 0 0"), del = trace.find("doUndoableCmd 2 1 0 0");
  ASSERT_NE(dup, std::string::npos) << trace;
  ASSERT_NE(del, std::string::npos) << trace;
  EXPECT_LT(dup, del) << trace;
  const size_t undo1 = trace.find("undoCmd", del);
  ASSERT_NE(undo1, std::string::npos) << trace;
  EXPECT_NE(trace.find("undoCmd", undo1 + 1), std::string::npos) << trace;
  EXPECT_EQ(readFile(folder.path("coat.PAT")), saved) << "the document is as it was";
}

/* An option-click on palette button 6 of a new garment's pattern window steps the button to
   its next variant and chooses it: the button's pixels change, the arrow's button loses its
   highlight, and nothing else of the palette changes. */
void expectOptionClickChangesTheButton(const char *zDisplay) {
  RunFolder folder(std::string("palette_") + zDisplay);
  seedPrefs(folder);
  /* The garment's first pattern window has its content at (30, 50) of the frame; the tool
     column's 24-pixel buttons start 3 pixels in and follow each other 27 pixels apart: button 6
     is the seventh, the arrow's the first. */
  const int left = 30, top = 50;
  const int x = left + 3 + 12, y = top + 3 + 6 * 27 + 12;
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  folder.write("script.txt", "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey return\n"
                             "shot " + folder.path("before.png") + "\n"
                             "click " + at + " option\n"
                             "shot " + folder.path("after.png") + "\n" + quitAtEnd(zDisplay));
  Started run = start(folder, folder.path("script.txt"), {}, zDisplay, folder.root);
  Image before, after;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("after.png"), after); }));
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  ASSERT_TRUE(readPng(folder.path("before.png"), before));
  int changed = 0, outside = 0;
  for (int v = top; v < top + 462; v++)
    for (int h = left; h < left + 57; h++) {
      if (before.at(h, v) == after.at(h, v)) continue;
      if (h >= x - 12 && h < x + 12 && v >= y - 12 && v < y + 12) changed++;
      /* The arrow's button loses its highlight: the chosen tool is now group 6's. */
      else if (!(h >= x - 12 && h < x + 12 && v >= top + 3 && v < top + 27)) outside++;
    }
  EXPECT_GT(changed, 10) << "the button shows another picture";
  EXPECT_EQ(outside, 0) << "no other button changed";
}

TEST(DesignPalette, AnOptionClickOnAButtonChangesItsPicture) { expectOptionClickChangesTheButton("headless"); }

TEST(SdlProgram, AnOptionClickOnAPaletteButtonChangesItsPicture) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  expectOptionClickChangesTheButton("sdl");
}

} // namespace
