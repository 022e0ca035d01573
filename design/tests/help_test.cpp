// The program's high-level requests and help, end to end: files named on the command line
// open garment first, the files that are neither garments nor pattern documents are reported,
// and pattern files without a garment ask for one first; the quit request with a cancelled
// save question keeps the program running; F1 in a dialog shows the dialog's text of the help
// file beside the program, and the Help menu opens the manual beside it at its sections; under
// a virtual X server, text copied from a dialog's entry field reaches another program's
// clipboard reader (xclip) and text set by it pastes back.
#include <sys/xattr.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "programrun.h"

namespace {

/* A pattern document of the fuzz corpus, copied into the run's folder as name. */
void copyCorpusDoc(const RunFolder &folder, const std::string &corpus, const std::string &name) {
  std::ifstream in(std::string(VESTAMO_RESOURCE_SOURCES) +
                       "/../../storage/patfile/fuzz/pat_document/corpus/" + corpus,
                   std::ios::binary);
  ASSERT_TRUE(in.good()) << corpus;
  std::ofstream(folder.path(name), std::ios::binary) << in.rdbuf();
}

/* The file's type as the toolbox keeps it (type, creator, flags); false where the file system
   keeps no extended attributes. */
bool giveFileType(const std::string &path, const char type[4]) {
  unsigned char a[10] = {(unsigned char)type[0], (unsigned char)type[1], (unsigned char)type[2],
                         (unsigned char)type[3], 0, 0, 0, 0, 0, 0};
  return setxattr(path.c_str(), "user.vestamo.finfo", a, sizeof a, 0) == 0;
}

/* A garment shirt.GAR with its first pattern shirt.PAT, made by the program in folder. */
void makeGarment(const RunFolder &folder) {
  folder.write("make.txt", "click 5 740\n"
                           "key n cmd shift\n"
                           "text \"shirt.GAR\"\n"
                           "key return\n"
                           "key return\n");
  Started run = start(folder, folder.path("make.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
}

size_t at(const std::string &trace, const std::string &line) { return trace.find(line + "\n"); }

TEST(OpenRequest, TheGarmentOpensFirstAndOtherFilesAreReported) {
  RunFolder folder("openreq");
  makeGarment(folder);
  copyCorpusDoc(folder, "full_document.pat", "a.PAT");
  copyCorpusDoc(folder, "objects_and_states.pat", "b.PAT");
  folder.write("other.GAR", "a second garment");
  folder.write("sizes.GRL", "rules");
  folder.write("notes.txt", "text");
  folder.write("plain.dat", "no type");
  const bool typed = giveFileType(folder.path("notes.txt"), "TEXT");
  std::string script = "click 5 740\n"
                       "wait message 15\n"
                       "key return\n"
                       "wait message 16\n"
                       "key return\n";
  if (typed) script += "wait message 17\nkey return\n";
  script += "shot " + folder.path("opened.png") + "\n";
  folder.write("script.txt", script);
  /* The garment stands second: it still opens before either pattern document. */
  Started run = start(folder, folder.path("script.txt"),
                      {folder.path("a.PAT"), folder.path("shirt.GAR"), folder.path("b.PAT"),
                       folder.path("other.GAR"), folder.path("sizes.GRL"),
                       folder.path("notes.txt"), folder.path("plain.dat")},
                      "headless", folder.root, {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath) << readFile(folder.path("trace.txt"));
  const std::string trace = readFile(folder.path("trace.txt"));
  const size_t garment = at(trace, "openRequestGarment 2 1 0 0");
  const size_t first = at(trace, "openRequestPattern 1 1 0 0");
  const size_t second = at(trace, "openRequestPattern 3 1 0 0");
  ASSERT_NE(garment, std::string::npos) << trace;
  ASSERT_NE(first, std::string::npos) << trace;
  ASSERT_NE(second, std::string::npos) << trace;
  EXPECT_LT(garment, first);
  EXPECT_LT(first, second);
  EXPECT_EQ(trace.find("openRequestAsksGarment"), std::string::npos) << trace;
  Image shot;
  EXPECT_TRUE(readPng(folder.path("opened.png"), shot)) << "the script ran to its end";
}

TEST(OpenRequest, PatternFilesWithoutAGarmentAskForOneAndCancelOpensNothing) {
  RunFolder folder("openreqcancel");
  copyCorpusDoc(folder, "full_document.pat", "a.PAT");
  copyCorpusDoc(folder, "objects_and_states.pat", "b.PAT");
  folder.write("script.txt", "click 5 740\n"
                             "key escape\n");  /* the open-garment dialog */
  Started run = start(folder, folder.path("script.txt"), {folder.path("a.PAT"), folder.path("b.PAT")},
                      "headless", folder.root, {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_NE(at(trace, "openRequestAsksGarment 0 0 0 0"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("openRequestPattern"), std::string::npos) << trace;
}

/* The program's folder, where its help file and manual lie. */
std::string programFolder() {
  std::string program = VESTAMO_PROGRAM;
  return program.substr(0, program.rfind('/'));
}

/* The texts of the help file by topic. */
std::map<int, std::string> helpTexts() {
  std::map<int, std::string> out;
  const std::string bytes = readFile(programFolder() + "/Vestamo-Design.HLP");
  auto u8 = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  auto be16 = [&](size_t i) { return (u8(i) << 8) | u8(i + 1); };
  auto be32 = [&](size_t i) { return (be16(i) << 16) | be16(i + 2); };
  if (bytes.size() < 2) return out;
  for (uint32_t i = 0, n = be16(0); i <= n && 12 + 10 * i <= bytes.size(); i++) {
    uint32_t offset = be32(12 + 10 * i - 8), length = be32(12 + 10 * i - 4);
    if (offset + length <= bytes.size()) out[static_cast<int>(be16(2 + 10 * i))] = bytes.substr(offset, length);
  }
  return out;
}

/* The last trace line of the command, split into its five fields; empty when there is none. */
std::vector<long> lastTraced(const std::string &trace, const std::string &name) {
  size_t at = trace.rfind(name + " ");
  if (at == std::string::npos) return {};
  std::istringstream in(trace.substr(at + name.size(), trace.find('\n', at) - at - name.size()));
  std::vector<long> a;
  for (long v; in >> v;) a.push_back(v);
  return a;
}

/* The garment shirt.GAR with the fixture's patterns in shirt.PAT, opened by drops. */
std::string openFixtureScript(const RunFolder &folder) {
  return "click 5 740\n"
         "drop " + folder.path("shirt.GAR") + "\n"
         "wait opened " + folder.path("shirt.GAR") + "\n"
         "drop " + folder.path("shirt.PAT") + "\n"
         "wait opened " + folder.path("shirt.PAT") + "\n";
}
void makeFixture(const RunFolder &folder) {
  makeGarment(folder);
  copyCorpusDoc(folder, "full_document.pat", "shirt.PAT");
}

constexpr int kHelpLeft = kGarmentLeft + 7 * 7 + 16;  /* the Help menu behind Garment */
constexpr int kViewLeft = 228;
const int kPageSizeMiddle = menuItemMiddle(30, {4, 9, 23, 25, 28});  /* View item 30 */

TEST(Help, F1InADialogShowsTheDialogsTextOfTheHelpFile) {
  RunFolder folder("helpdialog");
  makeFixture(folder);
  folder.write("script.txt", openFixtureScript(folder) + menuChoice(kFileLeft, itemMiddle(12)) +
                                 shot(folder, "dialog") + "key f1\n" + shot(folder, "help") +
                                 "key space\n"     /* closes the help window */
                                 "key escape\n");  /* and the dialog */
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  const std::vector<long> shown = lastTraced(trace, "helpWindow");
  ASSERT_EQ(shown.size(), 4u) << trace;
  const std::map<int, std::string> texts = helpTexts();
  ASSERT_TRUE(texts.count(static_cast<int>(shown[0]))) << "topic " << shown[0];
  const std::string &text = texts.at(static_cast<int>(shown[0]));
  EXPECT_EQ(text.rfind("Sets the output of the document", 0), 0u) << text;
  /* The dialog's name as the title line, then the text without its last byte. */
  EXPECT_EQ(shown[1], static_cast<long>(std::string("Output Settings").size() + 1 + text.size() - 1));
  EXPECT_EQ(shown[2], 3102);
  /* The help window covers part of the dialog's screen. */
  const Image dialog = shotOf(folder, "dialog"), help = shotOf(folder, "help");
  ASSERT_EQ(dialog.aPixel.size(), help.aPixel.size());
  long nChanged = 0;
  for (size_t i = 0; i < help.aPixel.size(); i++) nChanged += help.aPixel[i] != dialog.aPixel[i];
  EXPECT_GT(nChanged, 20000);  /* its frame, title and text over the dialog */
}

/* Every help window of the trace, in order, as the start of the text it showed. */
std::vector<std::string> shownTexts(const std::string &trace) {
  const std::map<int, std::string> texts = helpTexts();
  std::vector<std::string> out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("helpWindow ", 0) != 0) continue;
    int topic = std::atoi(line.c_str() + 11);
    out.push_back(texts.count(topic) ? texts.at(topic).substr(0, 24) : "topic " + std::to_string(topic));
  }
  return out;
}

TEST(Help, InHelpModeAClickExplainsWhatItLandsOn) {
  RunFolder folder("helpmode");
  makeFixture(folder);
  /* The pattern window's content starts at (30, 50), the garment window lies beside it. */
  const char *azClick[] = {"804 400",   /* the vertical scroll bar */
                           "400 90",    /* the horizontal ruler */
                           "500 500",   /* the drawing area */
                           "900 300",   /* the garment window, behind */
                           "45 173",    /* tool group 4 */
                           "72 65",     /* snap mode 0 */
                           "130 65"};   /* read-out field 1 */
  std::string script = openFixtureScript(folder);
  for (const char *zClick : azClick) script += std::string("key help\nclick ") + zClick + "\nkey space\n";
  folder.write("script.txt", script);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  const std::vector<std::string> want = {
      "Move the view of the pat", "Show positions in centim", "Shows the patterns of th",
      "A window behind the fron", "Click an edge to insert ", "Horizontal: a drag from ",
      "The horizontal position "};
  EXPECT_EQ(shownTexts(trace), want) << trace;
  /* The help key outside an edit mode only starts help mode: a click did nothing else. */
  EXPECT_EQ(trace.find("doToolPaletteClick"), std::string::npos) << trace;
}

TEST(Help, TheHelpMenuOpensTheManualAtItsSections) {
  RunFolder folder("helpmenu");
  const std::string log = folder.path("opened.txt");
  folder.write("script.txt", "click 5 740\n" + menuChoice(kHelpLeft, menuItemMiddle(1, {5})) +
                                 menuChoice(kHelpLeft, menuItemMiddle(2, {5})) +
                                 menuChoice(kHelpLeft, menuItemMiddle(6, {5})));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_OPENER_LOG=" + log});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string url = "xdg-open file://" + programFolder() + "/Vestamo-Design.html#";
  EXPECT_EQ(readFile(log), url + "command\n" + url + "glossary\n" + url + "usinghelp\n");
  const std::string manual = readFile(programFolder() + "/Vestamo-Design.html");
  for (const char *zId : {"command", "glossary", "usinghelp"})
    EXPECT_NE(manual.find(std::string("id=\"") + zId + "\""), std::string::npos) << zId;
}

TEST(QuitRequest, ACancelledSaveKeepsTheProgramRunningAndIsAnswered) {
  RunFolder folder("quitcancel");
  makeFixture(folder);
  const std::string before = readFile(folder.path("shirt.PAT"));
  /* An inner point added with the vertex group's third tool changes the document. */
  folder.write("script.txt", openFixtureScript(folder) +
                                 "click 45 173 option\nclick 45 173 option\nclick 300 180\n"
                                 "close\n"
                                 "key escape\n" +    /* the save question: Cancel */
                                 shot(folder, "running") +
                                 "close\n"
                                 "key return\n");     /* Save */
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "quitCancelled 0 0 0 0\n"), 1) << trace;
  Image running;
  EXPECT_TRUE(readPng(folder.path("running.png"), running)) << "the program ran on after the cancel";
  EXPECT_NE(readFile(folder.path("shirt.PAT")), before) << "the second quit saved the change";
}

/* The X clipboard as another program reads it; "" when xclip has nothing. */
std::string xclipOut() {
  FILE *p = popen("xclip -o -selection clipboard 2>/dev/null", "r");
  if (!p) return "";
  std::string out;
  char buf[256];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(SdlProgram, DialogTextCrossesTheClipboardWithOtherPrograms) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  if (std::system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "xclip is not installed";
  RunFolder folder("sdlclip");
  seedPrefs(folder);
  makeFixture(folder);
  const std::string go = folder.path("pasteready"), done = folder.path("checked");
  /* The page size dialog's first field, selected by two tabs (its two fields in turn), copied;
     once the test has set the clipboard, pasted over, selected again and copied back. Each
     screenshot tells the test that the copy before it has been made. */
  folder.write("script.txt", openFixtureScript(folder) + menuChoice(kViewLeft, kPageSizeMiddle) +
                                 "key tab\nkey tab\nkey c cmd\n" + shot(folder, "copied1") +
                                 "wait file " + go + "\n"
                                 "key v cmd\nkey tab\nkey tab\nkey c cmd\n" + shot(folder, "copied2") +
                                 "wait file " + done + "\n"
                                 "key escape\n" + shot(folder, "closed") + kQuit);
  Started run = start(folder, folder.path("script.txt"), {}, "sdl", folder.root);
  Image im;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("copied1.png"), im); })) << readFile(run.errPath);
  const std::string copied = xclipOut();
  EXPECT_NE(copied.find_first_of("0123456789"), std::string::npos) << "the page width: " << copied;
  /* Text from another program, with characters beyond ASCII, in UTF-8. */
  const std::string other = "41.5 \xC3\xA9\xC2\xB0";
  folder.write("other.txt", other);
  EXPECT_EQ(std::system(("xclip -selection clipboard -i '" + folder.path("other.txt") + "' 2>/dev/null").c_str()), 0);
  EXPECT_TRUE(eventually([&] { return xclipOut() == other; }));
  folder.write("pasteready", "");
  EXPECT_TRUE(eventually([&] { return readPng(folder.path("copied2.png"), im); })) << readFile(run.errPath);
  EXPECT_EQ(xclipOut(), other) << "pasted into the field and copied back";
  folder.write("checked", "");
  EXPECT_TRUE(eventually([&] { return readPng(folder.path("closed.png"), im); }));
  EXPECT_EQ(finish(run), 0) << readFile(run.errPath);
}

}  // namespace
