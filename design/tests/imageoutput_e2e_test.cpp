// The SVG export and the image report in the whole program, under event scripts: File > Export
// SVG with dialog 419 answered writes one drawing per selected size beside the document and
// hands each to the opener once; the image report of a garment writes one page per image and
// size beside the garment file.
#include <gtest/gtest.h>

#include <filesystem>

#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"
#include "patmodel/imageobj.h"
#include "patmodel/patlinks.h"

namespace {

namespace fs = std::filesystem;

int garmentItem(int item) { return menuItemMiddle(item, {5, 13, 19}); }

/* The opener's log of the run, one line per file handed to it. */
std::vector<std::string> openerLines(const RunFolder &folder) {
  std::vector<std::string> lines;
  std::ifstream in(folder.path("opener.log"));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

/* Each box gets an image, 4 by 2 cm, inside it. */
void addLogo(PatRec **pat, const patfixture::Box &b) {
  ImageObjRec *image = newImageObj();
  setImageObjName(&image->fileName, "logo.png");
  image->bounds = DRect{b.x0 + 10, b.y0 + 10, b.x0 + 30, b.y0 + 20};
  image->naturalWidth = 20;
  image->naturalHeight = 10;
  setImageObjName(&image->text1, "Print");
  addImageObjToDoc(gCurPatDoc, image);
  image->flags &= (uint16_t)~kImageSel1;
  attachImageToPat(image, pat, 0);
  anchorImageToPat(image, pat);
}

/* The size list a new garment starts with. */
const std::vector<const char *> kSizes = {"XS", "S", "M", "L", "XL"};

/* A new garment first, as a user starts; then the document opened in its place. */
const std::string kOpenBoxes =
    "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
    "key w cmd\nkey o cmd\ntext \"boxes.PAT\"\nkey return\n";

Started runScript(const RunFolder &folder, const std::string &script) {
  folder.write("script.txt", script);
  return start(folder, folder.path("script.txt"), {}, "headless", folder.root,
               {"VESTAMO_OPENER_LOG=" + folder.path("opener.log"),
                "VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt"),
                "VESTAMO_ALERT_TRACE=" + folder.path("alerts.txt")});
}

// File > Export SVG: dialog 419 in its SVG mode, the first size added to the base size with a
// command-click on its row, then OK: two drawings, each opened once.
TEST(DesignImageOutput, SvgExportWritesOneFilePerSelectedSize) {
  RunFolder folder("svgexport");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), {{"front", 20, 20, 60, 60}},
                                     kSizes, 2));
  /* Dialog 419 (620 by 480) as the dialogs are placed; its size list from (20, 100), 16
     pixels a row. */
  const DialogAt settings = ruled(620, 480);
  const std::string script =
      kOpenBoxes + "menu 1002 17\n" +
      std::string("click ") + std::to_string(settings.left + 60) + " " +
      std::to_string(settings.top + 100 + 8) + " cmd\n" + "key return\n";
  Started run = runScript(folder, script);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(countOf(readFile(folder.path("trace.txt")), "exportSvgCmd"), 1);
  const std::vector<std::string> calls = openerLines(folder);
  std::vector<std::string> svgs;
  for (auto &e : fs::directory_iterator(folder.root))
    if (e.path().extension() == ".svg") svgs.push_back(e.path().filename());
  std::sort(svgs.begin(), svgs.end());
  EXPECT_EQ(svgs, (std::vector<std::string>{"boxes-M.svg", "boxes-XS.svg"}));
  ASSERT_EQ(calls.size(), svgs.size());
  for (const std::string &s : svgs) {
    long n = 0;
    for (const std::string &c : calls) n += c.find(folder.path(s)) != std::string::npos;
    EXPECT_EQ(n, 1) << s;
    const std::string text = readFile(folder.path(s));
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><svg ", 0), 0u) << s;
    EXPECT_NE(text.find("<polygon"), std::string::npos) << s << " shows the piece";
  }
  /* The sizes differ: XS is the smaller piece. */
  EXPECT_NE(readFile(folder.path("boxes-XS.svg")), readFile(folder.path("boxes-M.svg")));
}

// Cancelling dialog 419 writes nothing and opens nothing.
TEST(DesignImageOutput, CancelledSvgExportWritesNothing) {
  RunFolder folder("svgcancel");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), {{"front", 20, 20, 60, 60}},
                                     {"S", "M", "L"}, 1));
  Started run = runScript(folder, kOpenBoxes + "menu 1002 17\nkey escape\n");
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  for (auto &e : fs::directory_iterator(folder.root)) EXPECT_NE(e.path().extension(), ".svg");
  EXPECT_TRUE(openerLines(folder).empty());
}

// The image report of a garment of one pattern file of two pieces (two articles), each graded
// over the garment's five sizes with one image, chosen with one of the pattern windows in front (the item needs a document with
// images): a page per piece, size and image beside the garment file, with the program's labels.
TEST(DesignImageOutput, ImageReportWritesItsPagesBesideTheGarment) {
  RunFolder folder("imagereport");
  fs::copy_file(fs::path(VESTAMO_RESOURCE_SOURCES) / "../../platform/imagelib/tests/data/rgb3x2.png",
                folder.path("logo.png"));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"),
                                     {{"front", 20, 20, 120, 100}, {"back", 160, 20, 260, 100}},
                                     kSizes, 2, addLogo));
  const std::string script = "click 5 740\nkey n cmd shift\ntext \"coat.GAR\"\nkey return\n"
                             "key escape\nkey w cmd\n" +
                             menuChoice(kGarmentLeft, garmentItem(17)) +
                             "text \"a.PAT\"\nkey return\nkey escape\nkey o cmd\ntext \"a.PAT\"\nkey return\nmenu 28 3\n";
  Started run = runScript(folder, script);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  std::vector<std::string> pages;
  for (auto &e : fs::directory_iterator(folder.root))
    if (e.path().extension() == ".html") pages.push_back(e.path().filename());
  std::sort(pages.begin(), pages.end());
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "imageSpecReportCmd"), 1) << trace;
  EXPECT_EQ(readFile(folder.path("alerts.txt")), "");
  std::vector<std::string> expected;
  for (const char *piece : {"back", "front"})
    for (const char *size : {"L", "M", "S", "XL", "XS"})
      expected.push_back(std::string("coat-") + piece + "-" + size + "-1.html");
  EXPECT_EQ(pages, expected);
  EXPECT_EQ(openerLines(folder).size(), pages.size());
  if (pages.empty()) return;
  const std::string page = readFile(folder.path("coat-front-M-1.html"));
  for (const char *text : {"Pattern: front", "Size: M", "Pattern file: a.PAT", "Width:  4.00 cm",
                           "Height:  2.00 cm", "Reference: logo.png", "Type: Print"})
    EXPECT_NE(page.find(text), std::string::npos) << text;
}

}  // namespace
