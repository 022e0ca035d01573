// What a new user meets on the first day, in the whole program: the messages of files that
// cannot be read or written, text typed into dialogs, command keys, plotting to a file, the
// rectangle tool's drag, documents reopened, alerts over dialogs, the tools not built yet and
// the first steps of a garment and its first pattern.
#include <sys/stat.h>
#include <unistd.h>

#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

namespace {

const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 120, 100}};
const std::vector<const char *> kazSize = {"XS", "S", "M", "L", "XL"};  /* the garment's own */

/* The splash dismissed and a garment made in the working folder, its first pattern's name
   question cancelled. */
const char *const kzNewGarment = "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n";

/* The lines of the alert trace (VESTAMO_ALERT_TRACE) that start with what. */
std::vector<std::string> traceLines(const std::string &trace, const std::string &what) {
  std::vector<std::string> a;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(what, 0) == 0) a.push_back(line);
  return a;
}

/* Runs the program as an unprivileged user when the test runs as root, so that file
   permissions bind it; the run's folder becomes that user's. */
std::vector<std::string> unprivileged(const RunFolder &folder) {
  if (geteuid() != 0) return {};
  std::system(("chown -R 65534:65534 '" + folder.root + "'").c_str());
  return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

TEST(NewUser, AFileThatMayNotBeReadGivesThePermissionMessageEveryTime) {
  RunFolder folder("unreadable");
  seedPrefs(folder);
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, kazSize, 2));
  chmod(folder.path("boxes.PAT").c_str(), 0);
  const std::string open = "key o cmd\ntext \"boxes.PAT\"\nkey return\nkey return\n";
  folder.write("script.txt", std::string(kzNewGarment) + open + open);
  std::vector<std::string> prefix = unprivileged(folder);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_ALERT_TRACE=" + folder.path("alerts.txt")}, "", prefix);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("alerts.txt"));
  std::vector<std::string> aError = traceLines(trace, "Error");
  ASSERT_EQ(aError.size(), 2u) << trace;
  EXPECT_EQ(aError[0], aError[1]) << "the same message both times";
  EXPECT_NE(aError[0].find("permission"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("too old"), std::string::npos) << trace;
}

}  // namespace

namespace {

/* Runs an X client command line (xdotool) against the virtual X server; false when it failed. */
bool xInput(const std::string &args) { return std::system(("xdotool " + args).c_str()) == 0; }

}  // namespace

/* Keys typed while the program is busy reach it in one batch, the Control key's release
   included: Ctrl+O must still be the command key, not the letter. */
TEST(SdlProgram, TheControlKeyTravelsWithItsKeyWhenInputComesInABatch) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool missing";
  RunFolder folder("ctrlbatch");
  seedPrefs(folder);
  folder.write("script.txt", std::string(kzNewGarment) + shot(folder, "ready") + "wait file " +
                                 folder.path("sent") + "\nkey escape\n" + shot(folder, "done") + kQuit);
  Started run = start(folder, folder.path("script.txt"), {}, "sdl", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  Image im;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("ready.png"), im); }));
  /* Stopped, the program reads nothing: the four key events wait for it together. */
  kill(run.pid, SIGSTOP);
  bool bSent = xInput("mousemove 500 400") && xInput("key ctrl+o");
  kill(run.pid, SIGCONT);
  folder.write("sent", "");
  EXPECT_TRUE(bSent);
  EXPECT_TRUE(eventually([&] { return readPng(folder.path("done.png"), im); }));
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(countOf(readFile(folder.path("trace.txt")), "openPatternCmd"), 1)
      << readFile(folder.path("trace.txt"));
}

namespace {

/* Pixels that differ between two screenshots of the same size. */
long pixelsDiffering(const Image &a, const Image &b) {
  if (a.width != b.width || a.height != b.height) return -1;
  long n = 0;
  for (size_t i = 0; i < a.aPixel.size(); i++) n += a.aPixel[i] != b.aPixel[i];
  return n;
}

/* Typed into the new garment's name field, the text shows at once: the screen changes with the
   keys, and does not change when the field is clicked afterwards. */
void expectTypedTextDrawn(const char *zDisplay) {
  RunFolder folder(std::string("typed") + zDisplay);
  seedPrefs(folder);
  folder.write("script.txt", "click 5 740\nkey n cmd shift\n" + shot(folder, "empty") +
                                 "text \"WWWWWW\"\n" + shot(folder, "typed") + "key escape\n" +
                                 shot(folder, "done") + quitAtEnd(zDisplay));
  Started run = start(folder, folder.path("script.txt"), {}, zDisplay, folder.root);
  Image im;
  if (std::string(zDisplay) == "sdl") {
    EXPECT_TRUE(eventually([&] { return readPng(folder.path("done.png"), im); }));
  }
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const Image empty = shotOf(folder, "empty"), typed = shotOf(folder, "typed");
  EXPECT_GT(pixelsDiffering(empty, typed), 100) << "six W drawn in the name field";
}

}  // namespace

TEST(NewUser, TextTypedIntoADialogFieldIsDrawnAsItComes) { expectTypedTextDrawn("headless"); }

TEST(SdlProgram, TextTypedIntoADialogFieldIsDrawnAsItComes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  expectTypedTextDrawn("sdl");
}

namespace {

std::string deletes(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += "key delete\n";
  return s;
}

/* A dark pixel: text drawn with smoothing is dark, not always black. */
bool dark(uint32_t c) { return (c >> 16) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80; }

/* The pattern document boxes.PAT in the run's folder, opened into the new garment's place. */
std::string openBoxes(const RunFolder &folder) {
  EXPECT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, kazSize, 2));
  return std::string(kzNewGarment) + "key w cmd\nkey o cmd\ntext \"boxes.PAT\"\nkey return\n";
}

}  // namespace

/* File > Plot on fresh preferences: the device pop-up shows the factory device, and a plot
   to the file named in the dialog is written beside the document. */
TEST(NewUser, PlotToTheFileNamedInTheDialogWritesIt) {
  RunFolder folder("plotnamed");
  const DialogAt device = ruled(420, 240);
  folder.write("script.txt", openBoxes(folder) + menuChoice(kFileLeft, itemMiddle(14)) +
                                 shot(folder, "device") +
                                 clickAt(device, 116, 20, 134, 60) +  /* Write to the file */
                                 "click " + std::to_string(device.left + 397) + " " + std::to_string(device.top + 153) + "\n" +
                                 deletes(20) + "text \"p2.PLT\"\n" +
                                 clickAt(device, 200, 330, 220, 400) + /* Plot */
                                 shot(folder, "after"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_ALERT_TRACE=" + folder.path("alerts.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(folder.path("alerts.txt")), "");
  const std::string plt = readFile(folder.path("p2.PLT"));
  EXPECT_EQ(plt.substr(0, 7), "IN\rCS0\r") << "the factory device's HP-GL file";
  /* The pop-up names the factory device. */
  const Image shown = shotOf(folder, "device");
  long nInk = 0;
  for (int y = device.top + 20; y < device.top + 36; y++)
    for (int x = device.left + 104; x < device.left + 380; x++) nInk += dark(shown.at(x, y));
  EXPECT_GT(nInk, 30) << "the device pop-up names the device";
}

/* A save into a folder that may not be written, and an empty file opened: the coded messages
   say what their code means, and the open document stays as it was. */
TEST(NewUser, FileMessagesWithCodesSayWhatTheCodeMeans) {
  RunFolder folder("codedmessages");
  seedPrefs(folder);
  mkdir(folder.path("ro").c_str(), 0755);
  folder.write("empty.PAT", "");
  const std::string script = openBoxes(folder) + menuChoice(kFileLeft, itemMiddle(7)) +
                             "text \"" + folder.path("ro/copy.PAT") + "\"\nkey return\nkey return\n" +
                             "key o cmd\ntext \"" + folder.path("empty.PAT") + "\"\nkey return\nkey return\n" +
                             shot(folder, "after");
  folder.write("script.txt", script);
  std::vector<std::string> prefix = unprivileged(folder);
  chmod(folder.path("ro").c_str(), 0555);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_ALERT_TRACE=" + folder.path("alerts.txt"),
                       "VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")},
                      "", prefix);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("alerts.txt"));
  EXPECT_NE(trace.find("The file or its folder is write-protected (Create File Error -61)."),
            std::string::npos) << trace;
  EXPECT_NE(trace.find("The file ends too soon: it is empty or cut short (Read Error -39)."),
            std::string::npos) << trace;
  struct stat st;
  EXPECT_NE(stat(folder.path("ro/copy.PAT").c_str(), &st), 0);
  EXPECT_EQ(readFile(folder.path("empty.PAT")), "");
}

/* Ink in the line above a file dialog's list, where the prompt stands before the folder. */
long inkOfPromptLine(const Image &im) {
  long n = 0;
  for (int y = 52; y < 70; y++)
    for (int x = 60; x < 500; x++) n += dark(im.at(x, y));
  return n;
}

/* New Garment asks for the garment's name and then its first pattern's, each dialog with its
   prompt; the second starts in the folder the first chose. */
TEST(NewUser, TheNewGarmentsTwoDialogsSayWhatTheyNameAndShareTheFolder) {
  RunFolder folder("newgarment");
  seedPrefs(folder);
  mkdir(folder.path("sub").c_str(), 0755);
  folder.write("script.txt", "click 5 740\nkey n cmd shift\n" + shot(folder, "garment") +
                                 "text \"" + folder.path("sub/shirt.GAR") + "\"\nkey return\n" + shot(folder, "pattern") +
                                 "text \"first\"\nkey return\nkey o cmd\n" + shot(folder, "open") +
                                 "key escape\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  struct stat st;
  EXPECT_EQ(stat(folder.path("sub/shirt.GAR").c_str(), &st), 0);
  EXPECT_EQ(stat(folder.path("sub/first.PAT").c_str(), &st), 0) << "the pattern beside its garment";
  /* The line above the file list: the prompt before the folder; the open dialog that follows
     has a prompt of its own. */
  const Image garment = shotOf(folder, "garment"), pattern = shotOf(folder, "pattern"), open = shotOf(folder, "open");
  long nDiffer = 0;
  for (int y = 52; y < 70; y++)
    for (int x = 60; x < 500; x++) nDiffer += dark(pattern.at(x, y)) != dark(open.at(x, y));
  EXPECT_GT(nDiffer, 80) << "\"Name its first pattern\", then the open dialog's own prompt";
  EXPECT_GT(inkOfPromptLine(garment), 80) << "\"Name the new garment\"";
}

/* With nothing to do the program waits for input instead of asking for it again at once: the
   script's "asleep" wait is met (else it gives up after 30 seconds and says so). */
TEST(NewUser, AnIdleProgramWaitsForInput) {
  RunFolder folder("idle");
  seedPrefs(folder);
  folder.write("script.txt", "click 5 740\nwait asleep\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath).find("not met"), std::string::npos) << readFile(run.errPath);
}

/* The first beep opens the audio device; where there is none, the beep is silent and nothing
   is written on standard error (the garment size dialog's Save without a name beeps). */
TEST(SdlProgram, ABeepWithoutASoundCardIsQuiet) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder folder("quietbeep");
  seedPrefs(folder);
  /* Dialog 424 placed by the rule on the 1280 x 1024 screen: its Save at 280 340 300 430. */
  const DialogAt sizes = {(1280 - 560) / 2, 30 + (1024 - 30 - 490) / 5};
  folder.write("script.txt", std::string(kzNewGarment) +
                                 menuChoice(kGarmentLeft, menuItemMiddle(6, {5, 13, 19})) +
                                 clickAt(sizes, 280, 340, 300, 430) + "wait beep 128\nkey escape\n" +
                                 shot(folder, "done") + kQuit);
  Started run = start(folder, folder.path("script.txt"), {}, "sdl", folder.root);
  Image im;
  EXPECT_TRUE(eventually([&] { return readPng(folder.path("done.png"), im); }));
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string err = readFile(run.errPath);
  EXPECT_EQ(err.find("ALSA"), std::string::npos) << err;
  EXPECT_EQ(err.find("not met"), std::string::npos) << err;
}

/* A tooltip that closes gives back what was under it: the palette's snap column and the ruler
   beside it look as they did before the tip came. */
void expectClosedTipLeavesNothing(const char *zDisplay) {
  RunFolder folder(std::string("tipgone") + zDisplay);
  seedPrefs(folder);
  const int arrowX = 30 + 15, arrowY = 50 + 15;  /* the arrow button of the window in place 0 */
  const std::string hover = "move " + std::to_string(arrowX) + " " + std::to_string(arrowY) +
                            "\nwait seconds 1\nwait seconds 1\nwait seconds 1\n";
  folder.write("script.txt", openBoxes(folder) + "move 600 400\nwait seconds 1\n" +
                                 shot(folder, "before") + hover + shot(folder, "tip") +
                                 "move 600 400\nwait seconds 1\n" + shot(folder, "after") +
                                 quitAtEnd(zDisplay));
  Started run = start(folder, folder.path("script.txt"), {}, zDisplay, folder.root);
  Image im;
  if (std::string(zDisplay) == "sdl") {
    EXPECT_TRUE(eventually([&] { return readPng(folder.path("after.png"), im); }));
  }
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const Image before = shotOf(folder, "before"), tip = shotOf(folder, "tip"), after = shotOf(folder, "after");
  /* Where the tip stood: from 8 pixels right of the pointer and 20 below it. */
  long nTip = 0, nLeft = 0;
  for (int y = arrowY + 20; y < arrowY + 40; y++)
    for (int x = arrowX + 8; x < arrowX + 60; x++) {
      nTip += tip.at(x, y) != before.at(x, y);
      nLeft += after.at(x, y) != before.at(x, y);
    }
  EXPECT_GT(nTip, 100) << "the tip was shown";
  EXPECT_EQ(nLeft, 0) << "what was under the tip is back";
}

TEST(NewUser, AClosedTooltipLeavesNothingBehind) { expectClosedTipLeavesNothing("headless"); }

TEST(SdlProgram, AClosedTooltipLeavesNothingBehind) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  expectClosedTipLeavesNothing("sdl");
}

/* The patterns drawn in the garment's first pattern document are the garment's: saved with
   File > Save or through the close question, each is an article of the saved garment file,
   which lists them when it is opened again. */
TEST(NewUser, TheGarmentKeepsThePatternsOfItsFirstPatternDocument) {
  RunFolder folder("firstpattern");
  seedPrefs(folder);
  /* The rectangle tool (the palette's second button) from corner to corner. */
  auto rectangle = [](int x0, int y0) {
    return "click 45 92\nclick " + std::to_string(x0) + " " + std::to_string(y0) + "\nclick " +
           std::to_string(x0 + 100) + " " + std::to_string(y0 + 60) + "\n";
  };
  folder.write("script1.txt", "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\n"
                              "key return\n" +  /* the first pattern shirt.PAT */
                                  rectangle(150, 340) + "key s cmd\n" + rectangle(300, 340) +
                                  "key w cmd\nkey return\n");  /* the close question's Save */
  Started run = start(folder, folder.path("script1.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  std::string garment = readFile(folder.path("shirt.GAR"));
  EXPECT_TRUE(hasArticle(garment, "shirt_1")) << "saved with File > Save";
  EXPECT_TRUE(hasArticle(garment, "shirt_2")) << "saved through the close question";
  /* Reopened, the garment lists both. */
  folder.write("script2.txt", "click 5 740\ndrop " + folder.path("shirt.GAR") + "\nwait opened " +
                                  folder.path("shirt.GAR") + "\n" + shot(folder, "reopened"));
  run = start(folder, folder.path("script2.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  long nInk = 0;
  const Image reopened = shotOf(folder, "reopened");
  for (int y = 52; y < 90; y++)
    for (int x = 840; x < 1000; x++) nInk += dark(reopened.at(x, y));
  EXPECT_GT(nInk, 100) << "the garment window lists its articles";
  /* Another document is not the garment's: its patterns wait for Add Selected Patterns. */
  folder.write("script3.txt", "click 5 740\ndrop " + folder.path("shirt.GAR") + "\nwait opened " +
                                  folder.path("shirt.GAR") + "\nkey n cmd\n" + rectangle(150, 340) +
                                  "key s cmd\ntext \"other.PAT\"\nkey return\n");
  run = start(folder, folder.path("script3.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  struct stat st;
  EXPECT_EQ(stat(folder.path("other.PAT").c_str(), &st), 0);
  EXPECT_FALSE(hasArticle(readFile(folder.path("shirt.GAR")), "other_1"));
}

/* In the plot dialog's file field, Command-A and a triple click each select the whole name,
   so that the name typed next replaces it. */
TEST(NewUser, CommandAAndATripleClickSelectTheWholeFieldText) {
  struct Case {
    const char *zName, *zSelect, *zFile;
  };
  const DialogAt device = ruled(420, 240);
  const std::string field = "click " + std::to_string(device.left + 330) + " " + std::to_string(device.top + 153) + "\n";
  for (const Case &c : {Case{"selectall", "key a cmd\n", "p3.PLT"}, Case{"tripleclick", "", "p4.PLT"}}) {
    SCOPED_TRACE(c.zName);
    RunFolder folder(c.zName);
    const std::string select = *c.zSelect ? field + c.zSelect : field + field + field;
    folder.write("script.txt", openBoxes(folder) + menuChoice(kFileLeft, itemMiddle(14)) +
                                   clickAt(device, 116, 20, 134, 60) +  /* Write to the file */
                                   select + "text \"" + c.zFile + "\"\n" +
                                   clickAt(device, 200, 330, 220, 400));  /* Plot */
    Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                        {"VESTAMO_ALERT_TRACE=" + folder.path("alerts.txt")});
    ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
    EXPECT_EQ(readFile(folder.path("alerts.txt")), "");
    EXPECT_EQ(readFile(folder.path(c.zFile)).substr(0, 7), "IN\rCS0\r") << "the plot went to the typed name";
  }
}

/* The file dialogs of File > Open, File > Save As, Garment > Add Pattern File and the open
   dialog that follows Garment > Close Garment each say what they are for: their prompt line
   holds more than the folder that an import's dialog shows alone. */
TEST(NewUser, TheMenusFileDialogsSayWhatTheyAreFor) {
  RunFolder folder("prompts");
  seedPrefs(folder);
  const std::initializer_list<int> kaGarmentSeparators = {5, 13, 19};
  const std::string importDxf = "press 85 10\nmove 105 " + std::to_string(fileItemTop(18) + kItemHeight / 2) +
                                "\nmove 420 " + std::to_string(fileItemTop(18) + kItemHeight / 2) + "\nrelease 420 " +
                                std::to_string(fileItemTop(18) + kItemHeight / 2) + "\n";
  folder.write("script.txt", std::string(kzNewGarment) + importDxf + shot(folder, "none") + "key escape\n" +
                                 "key o cmd\n" + shot(folder, "open") + "key escape\n" +
                                 menuChoice(kFileLeft, itemMiddle(7)) + shot(folder, "saveas") + "key escape\n" +
                                 menuChoice(kGarmentLeft, menuItemMiddle(17, kaGarmentSeparators)) +
                                 shot(folder, "addfile") + "key escape\n" +
                                 menuChoice(kGarmentLeft, menuItemMiddle(4, kaGarmentSeparators)) +
                                 shot(folder, "closed") + "key escape\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const long nFolderAlone = inkOfPromptLine(shotOf(folder, "none"));
  EXPECT_GT(nFolderAlone, 20) << "the import's dialog shows its folder";
  for (const char *zShot : {"open", "saveas", "addfile", "closed"})
    EXPECT_GT(inkOfPromptLine(shotOf(folder, zShot)), nFolderAlone + 80) << zShot;
}
