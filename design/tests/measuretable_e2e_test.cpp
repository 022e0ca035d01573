// Pattern measurements and their table in the whole program, under event scripts: Tools > Add
// Dimensions with two vertex clicks and dialog 422 confirmed adds a measurement; Tools >
// Dimensions opens the pattern's table, where a renamed row is written back by OK and taken
// back by Edit > Undo, and the Print button prints the table into a PDF that poppler reads;
// File > Print of a piece prints its label lines inside its printed outline.
#include <time.h>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"
#include "patmodel/dims.h"
#include "platform/base/tests/commandoutput.h"

namespace {

using namespace patwin;

const std::vector<int> kToolsSeparators = {6, 9, 16, 18, 22, 27};
const std::string kUndo = menuChoice(kEditTitle, menuItemMiddle(1, {3, 8, 11, 14, 18}));
const std::string kAddDims = menuChoice(kToolsTitle, menuItemMiddle(23, {6, 9, 16, 18, 22, 27}));
const std::string kDimTable = menuChoice(kToolsTitle, menuItemMiddle(25, {6, 9, 16, 18, 22, 27}));

/* The table editor's first place: its content corner at (40, 50). */
constexpr int kTableLeft = 40, kTableTop = 50;

const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 220, 180}};
const std::vector<const char *> kazSize = {"S", "M", "L"};

/* The measurement along the top edge, added by the mode and its dialog, then the pattern
   selected and its table opened. */
std::string measureAndOpenTable() {
  return openDocument("box.PAT") + kAddDims + click(20, 20) + click(220, 20) + "key return\n" +
         "key a cmd\n" + kDimTable;
}

std::string firstDimName(PatDoc **doc) {
  PatRec **p = (*doc)->firstPat;
  return p && (*p)->dims && (*p)->dims->label ? (*p)->dims->label : "";
}

TEST(MeasureTableE2E, ARenameInTheTableIsWrittenByOKAndTakenBackByUndo) {
  std::string named[2];
  for (bool undo : {false, true}) {
    RunFolder folder(undo ? "dimundo" : "dimrename");
    ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1));
    folder.write("script.txt",
                 measureAndOpenTable() + shot(folder, "table") + "click " +
                     std::to_string(kTableLeft + 140) + " " + std::to_string(kTableTop + 110) +
                     "\ntext \"Q\"\nkey return\nwait seconds 1\n" +
                     (undo ? kUndo : std::string()) + "key s cmd\n");
    Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                        {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
    ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
    const std::string trace = readFile(folder.path("trace.txt"));
    EXPECT_EQ(countOf(trace, "doUndoableCmd 82 "), 1) << trace;
    EXPECT_EQ(countOf(trace, "doUndoableCmd 84 "), 1) << trace;
    PatDoc **doc = patfixture::readDocFile(folder.path("box.PAT"));
    ASSERT_NE(doc, nullptr);
    named[undo] = firstDimName(doc);
    disposePatDoc(doc);
  }
  EXPECT_NE(named[0].find('Q'), std::string::npos) << "OK wrote the renamed row: " << named[0];
  EXPECT_FALSE(named[1].empty()) << "Undo keeps the measurement";
  EXPECT_EQ(named[1].find('Q'), std::string::npos) << "Undo gave the old name back: " << named[1];
}

}  // namespace

namespace {

using namespace patwin;

/* The table's Print button (the third from the right of a table of three sizes), then the job
   dialog told to print into the run's PDF. */
std::string printTheTable(const RunFolder &folder) {
  const int width = 205 + 3 * 80;
  std::string s = "click " + std::to_string(kTableLeft + width - 205) + " " +
                  std::to_string(kTableTop + 25) + "\n";
  const DialogAt job{80, 80};
  s += clickAt(job, 110, 20, 128, 420);
  for (int i = 0; i < 40; i++) s += "key delete\n";
  s += "text \"" + folder.path("table.pdf") + "\"\n";
  return s + clickAt(job, 180, 350, 200, 420);
}

TEST(MeasureTableE2E, ThePrintButtonPrintsThePatternsTableIntoAPdf) {
  if (!testcmd::installed("pdfinfo") || !testcmd::installed("pdftotext")) GTEST_SKIP() << "poppler's tools are missing";
  RunFolder folder("dimprint");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1));
  folder.write("script.txt", measureAndOpenTable() + printTheTable(folder) + "wait seconds 1\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "printPatDimTable"), 1) << trace;
  const std::string pdf = folder.path("table.pdf");
  const std::string info = testcmd::output("pdfinfo '" + pdf + "' 2>/dev/null");
  /* one measurement in three sizes: one page across and one down */
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  const std::string text = testcmd::output("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  for (const char *word : {"front", "Measurement", "Page 1 of 1", "S", "M", "L"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " in\n" << text;
}

}  // namespace

namespace {

using namespace patwin;

/* The box of a word that pdftotext -bbox found on the first page, in points; false when the
   page has no word containing zPart. */
struct WordBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
bool findWord(const std::string &bbox, const char *zPart, WordBox *out) {
  const std::string firstPage = bbox.substr(0, bbox.find("</page>"));
  for (size_t at = firstPage.find("<word "); at != std::string::npos; at = firstPage.find("<word ", at + 1)) {
    const size_t end = firstPage.find("</word>", at);
    const std::string word = firstPage.substr(at, end - at);
    if (word.find(zPart, word.find('>')) == std::string::npos) continue;
    return std::sscanf(word.c_str(), "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &out->x0,
                       &out->y0, &out->x1, &out->y1) == 4;
  }
  return false;
}

/* File > Print into the PDF at path: the page set-up's OK, the job dialog's file field retyped,
   Print. */
std::string filePrintTo(const std::string &path) {
  const DialogAt setup{80, 80}, job{80, 80};
  std::string s = menuChoice(kFileLeft, itemMiddle(15)) + clickAt(setup, 160, 270, 180, 340) +
                  clickAt(job, 110, 20, 128, 420);
  for (int i = 0; i < 40; i++) s += "key delete\n";
  return s + "text \"" + path + "\"\n" + clickAt(job, 180, 350, 200, 420);
}

/* The frame of the page's long straight strokes (60 or more dark pixels in one run along a row
   or a column): the printed outline, whose grain line lies inside it and whose texts have no
   such runs. */
struct Frame {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Frame strokeFrame(const Image &im) {
  auto dark = [&](int x, int y) { return (im.at(x, y) & 0xFF) < 128; };
  Frame f;
  for (int y = 0; y < im.height; y++)
    for (int x = 0, run = 0; x < im.width; x++) {
      run = dark(x, y) ? run + 1 : 0;
      if (run == 60) f.y0 = std::min(f.y0, y), f.y1 = std::max(f.y1, y);
    }
  for (int x = 0; x < im.width; x++)
    for (int y = 0, run = 0; y < im.height; y++) {
      run = dark(x, y) ? run + 1 : 0;
      if (run == 60) f.x0 = std::min(f.x0, x), f.x1 = std::max(f.x1, x);
    }
  return f;
}

// File > Print of a piece graded over the garment's sizes: its label lines (the size and the
// pattern name, on by default) are printed, and their ink lies inside the printed outline.
TEST(MeasureTableE2E, FilePrintPutsThePiecesLabelLinesInsideItsPrintedOutline) {
  if (!testcmd::installed("pdftotext") || !testcmd::installed("pdftoppm")) GTEST_SKIP() << "poppler's tools are missing";
  RunFolder folder("labelprint");
  /* 4 to 20 cm along x and 4 to 16 cm across: the first page of the A4 grid alone */
  const std::vector<patfixture::Box> aBox = {{"front", 20, 20, 100, 80}};
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), aBox, {"XS", "S", "M", "L", "XL"}, 2));
  folder.write("script.txt", openDocument("box.PAT") + filePrintTo(folder.path("labels.pdf")));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string pdf = folder.path("labels.pdf");
  const std::string info = testcmd::output("pdfinfo '" + pdf + "' 2>/dev/null");
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << "the grid's empty pages stay unprinted:\n" << info;
  const std::string bbox = testcmd::output("pdftotext -bbox -f 1 -l 1 '" + pdf + "' - 2>/dev/null");
  ASSERT_EQ(std::system(("pdftoppm -r 72 -f 1 -l 1 -singlefile -png '" + pdf + "' '" +
                         folder.path("page") + "'").c_str()), 0);
  Image page;
  ASSERT_TRUE(readPng(folder.path("page.png"), page));
  const Frame outline = strokeFrame(page);
  ASSERT_GT(outline.x1 - outline.x0, 100) << "the outline is printed";
  ASSERT_GT(outline.y1 - outline.y0, 100) << "the outline is printed";
  /* the size line and the pattern's name */
  for (const char *zWord : {"M", "front"}) {
    WordBox w;
    ASSERT_TRUE(findWord(bbox, zWord, &w)) << zWord << " is printed:\n" << bbox;
    EXPECT_GT(w.x0, outline.x0) << zWord;
    EXPECT_LT(w.x1, outline.x1) << zWord;
    EXPECT_GT(w.y0, outline.y0) << zWord;
    EXPECT_LT(w.y1, outline.y1) << zWord;
    long ink = 0;
    for (int y = (int)w.y0; y <= (int)w.y1; y++)
      for (int x = (int)w.x0; x <= (int)w.x1; x++) ink += (page.at(x, y) & 0xFF) < 128;
    EXPECT_GT(ink, 20) << zWord << ": the letters are inked where pdftotext places them";
  }
}

// File > Print of a document with an annotation typed on it, on the default page grid (the
// pages along x, which show the model turned): the annotation is printed with the pattern, the
// size line and the pattern's name are two words on lines of their own, and the page header
// stays on the page with its scale and date.
TEST(MeasureTableE2E, FilePrintKeepsTheAnnotationTheLabelLinesAndTheHeaderOnThePage) {
  if (!testcmd::installed("pdftotext")) GTEST_SKIP() << "poppler's tools are missing";
  RunFolder folder("annotprint");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), {{"front", 20, 20, 100, 80}}, {"XS", "S", "M", "L", "XL"}, 2));
  folder.write("script.txt", openDocument("box.PAT") + "click " + at(toolButton(8)) + "\n" + click(200, 50) +
                                 "text \"FRONT cut 2\"\nkey enter\n" + click(400, 300) +
                                 filePrintTo(folder.path("annot.pdf")));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string pdf = folder.path("annot.pdf");
  const std::string text = testcmd::output("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  EXPECT_NE(text.find("FRONT cut 2"), std::string::npos) << text;
  const std::string bbox = testcmd::output("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
  /* the size line and the name: two lines, one above the other */
  WordBox name, size;
  ASSERT_TRUE(findWord(bbox, "front", &name)) << bbox;
  ASSERT_TRUE(findWord(bbox, "(0%)", &size)) << bbox;
  EXPECT_EQ(text.find("%)front"), std::string::npos) << "the size line and the name apart:\n" << text;
  EXPECT_TRUE(name.y1 <= size.y0 || size.y1 <= name.y0) << "on lines of their own:\n" << bbox;
  /* the header whole, its date last, on the A4 page (595 points wide) */
  WordBox garment, date;
  ASSERT_TRUE(findWord(bbox, "Garment", &garment)) << bbox;
  const std::string year = std::to_string(1900 + [] { time_t t = time(nullptr); struct tm tm; localtime_r(&t, &tm); return tm.tm_year; }());
  ASSERT_TRUE(findWord(bbox, year.c_str(), &date)) << "the date is on the page:\n" << bbox;
  EXPECT_LT(date.x1, 595.3);
  EXPECT_NEAR(date.y0, garment.y0, 2.0) << "one header line";
}

}  // namespace

namespace {

using namespace patwin;

/* The measurement in every size after the pop-up chose another kind of value: a cell whose
   text the new kind leaves as it was (the size names, the units, dy of a level edge) is drawn
   once, as it was, not printed over itself darker. */
TEST(MeasureTableE2E, ACellTheOtherKindLeavesAsItWasIsNotPrintedOverItself) {
  RunFolder folder("dimkinds");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1));
  const DialogAt table = ruled(420, 420);
  /* The distance tool (an option-click steps the group on from the pair tool) dragged along
     the top edge; then the kind pop-up's second item, "Relative to the base size". */
  const std::string popup = std::to_string(table.left + 240);
  folder.write("script.txt", openDocument("box.PAT") + "click " + at(toolButton(7), "option") + "\npress " +
                                 at(screenOf(20, 20)) + "\nmove " + at(screenOf(120, 20)) + "\nrelease " +
                                 at(screenOf(220, 20)) + "\nwait asleep\n" + shot(folder, "absolute") +
                                 "press " + popup + " " + std::to_string(table.top + 21) + "\nmove " + popup +
                                 " " + std::to_string(table.top + 44) + "\nrelease " + popup + " " +
                                 std::to_string(table.top + 44) + "\nwait asleep\n" + shot(folder, "relative"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const Image absolute = shotOf(folder, "absolute"), relative = shotOf(folder, "relative");
  ASSERT_EQ(absolute.width, relative.width);
  auto inkAndChange = [&](int top, int left, int bottom, int right, long *ink, long *changed) {
    *ink = *changed = 0;
    for (int y = table.top + top; y < table.top + bottom; y++)
      for (int x = table.left + left; x < table.left + right; x++) {
        *ink += (absolute.at(x, y) & 0xFF) < 128;
        *changed += absolute.at(x, y) != relative.at(x, y);
      }
  };
  const struct {
    const char *cell;
    int top, left, bottom, right;
  } kaCell[] = {{"the first size's name", 70, 20, 88, 90}, {"the base size's name", 92, 20, 110, 90},
                {"the first size's dy", 70, 280, 88, 360}, {"the last size's dy", 114, 280, 132, 360},
                {"the first row's unit", 70, 366, 88, 400}};
  for (const auto &c : kaCell) {
    long ink = 0, changed = 0;
    inkAndChange(c.top, c.left, c.bottom, c.right, &ink, &changed);
    EXPECT_GT(ink, 5) << c.cell << " holds its text";
    EXPECT_EQ(changed, 0) << c.cell << " is drawn as it was";
  }
  /* the length of a size other than the base changed: it is drawn anew */
  long ink = 0, changed = 0;
  inkAndChange(70, 100, 88, 180, &ink, &changed);
  EXPECT_GT(changed, 5) << "the first size's length shows its new figure";
}

}  // namespace
