// imagereport_test.cpp: the pages of the image report: their names and number
// per image and size, the figure's fitting, turns and mirrored copy, the system character
// set, and escaping checked by an HTML parser and a browser.
#include "svgtest.h"

#include "geometry/vertex.h"
#include "output/plot/outtext.h"
#include "output/svg/imagereport.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/mirrorline.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizename.h"

namespace {

using namespace svgtest;

// Adds a current garment and a pattern file name to the document of SvgDocTest, because both go
// into the names and texts of the pages. Each test lays out patterns and images in model units,
// then either writes whole pages through reportImageSizes or the bare figure through
// writeReportFigure.
class ImageReport : public SvgDocTest {
 protected:
  void SetUp() override {
    // The base fixture comes up first and goes down last, so the garment exists only while the
    // base's folder and document do.
    SvgDocTest::SetUp();
    garment = (GarmentRec **)NewHandleClear(sizeof(GarmentRec));
    CopyCStringToPascal("coat.gar", (*garment)->fileInfo.name);
    (*garment)->fileInfo.dirID = dirID;
    (*garment)->fileInfo.vRefNum = vol;
    (*garment)->styleName = (char *)NewPtrClear(8);
    strcpy((*garment)->styleName, "C-100");
    // The global is put back in TearDown, so no test leaves its garment behind for the next.
    savedGarment = gCurGarment;
    gCurGarment = garment;
    CopyCStringToPascal("coat.pat", fileName);
  }
  void TearDown() override {
    // Restored before the handle is disposed, so the global never refers to freed memory. The
    // style name is reached through the handle and must go before it.
    gCurGarment = savedGarment;
    DisposePtr((*garment)->styleName);
    DisposeHandle((Handle)garment);
    SvgDocTest::TearDown();
  }
  // Replaces the name the pattern has and hands the pattern back, so that the call can wrap
  // addPat.
  PatRec **named(PatRec **pat, const char *name) {
    DisposePtr((Ptr)(*pat)->name);
    (*pat)->name = (char *)NewPtr((Size)strlen(name) + 1);
    strcpy((*pat)->name, name);
    return pat;
  }
  std::string page(const char *name) { return readFile(dir / name); }
  std::vector<std::string> pages() {
    std::vector<std::string> out;
    for (auto &e : fs::directory_iterator(dir))
      if (e.path().extension() == ".html") out.push_back(e.path().filename());
    // A directory is listed in no fixed order; sorting lets the tests compare the whole list,
    // which also catches a page too many.
    std::sort(out.begin(), out.end());
    return out;
  }
  /* The figure's image elements and frames. */
  static long count(const std::string &text, const std::string &piece) {
    long n = 0;
    // The search resumes one character further on, not after the whole match, so overlapping
    // matches would count too.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
    return n;
  }

  GarmentRec **garment = nullptr, **savedGarment = nullptr;
  // A Pascal string, as reportImageSizes takes the pattern's file name.
  Str255 fileName;
};

TEST_F(ImageReport, OnePagePerImageNamedByGarmentPatternSizeAndNumber) {
  PatRec **front = named(addPat({{0, 0}, {100, 0}, {100, 80}, {0, 80}}), "FRONT");
  PatRec **back = named(addPat({{200, 0}, {300, 0}, {300, 80}, {200, 80}}), "BACK");
  // 20 by 10 model units; at 5 to the centimetre this is the 4.00 cm by 2.00 cm expected on the
  // page below.
  ImageObjRec *a = addImage("a.png", DRect{20, 20, 40, 30}, 0, front);
  ImageObjRec *b1 = addImage("b1.png", DRect{220, 20, 240, 30}, 0, back);
  ImageObjRec *b2 = addImage("b2.png", DRect{250, 40, 270, 50}, 0, back);
  EXPECT_EQ(reportImageSizes(gCurPatDoc, a, front, fileName, 1), 1);
  EXPECT_EQ(reportImageSizes(gCurPatDoc, b1, back, fileName, 1), 1);
  // The last argument is the number that ends the page's name. It keeps the second image of BACK
  // from overwriting the page of the first.
  EXPECT_EQ(reportImageSizes(gCurPatDoc, b2, back, fileName, 2), 1);
  EXPECT_EQ(pages(), (std::vector<std::string>{"coat-BACK-M-1.html", "coat-BACK-M-2.html",
                                               "coat-FRONT-M-1.html"}));
  EXPECT_EQ(openerCalls().size(), 3u);
  const std::string p = page("coat-FRONT-M-1.html");
  // Searching backwards from position 0 can match only at 0, so this tests how the page begins.
  EXPECT_EQ(p.rfind("<!DOCTYPE html><html><head>  <meta charset=\"UTF-8\">", 0), 0u);
  EXPECT_NE(p.find("-coat-FRONT-M-1</title>"), std::string::npos);
  /* The labels are the program's resources (the program test sees them); here each value
     follows its blank. */
  for (const char *text : {"<div class=\"div_patname\">    <p class=\"rep_label\"> FRONT</p>  </div>",
                           "<div class=\"div_sizes\">    <p class=\"rep_label\"> M</p>",
                           "<div class=\"div_garcode\">    <p class=\"rep_label\"> C-100</p>",
                           "<div class=\"div_patfile\">    <p class=\"rep_label\"> coat.pat</p>",
                           "<div class=\"div_artwidth\">    <p class=\"rep_label\">  4.00 cm</p>",
                           "<div class=\"div_artheight\">    <p class=\"rep_label\">  2.00 cm</p>",
                           "<div class=\"div_artref\">    <p class=\"rep_label\"> a.png</p>"})
    EXPECT_NE(p.find(text), std::string::npos) << text;
  EXPECT_NE(p.find("Content-Security-Policy"), std::string::npos);
  EXPECT_NE(p.find(" cm</text>"), std::string::npos) << "the figure's distances carry their unit";
  EXPECT_EQ(p.find('\n'), std::string::npos);
  // The closing tags of body and html are 7 characters each.
  EXPECT_EQ(p.substr(p.size() - 14), "</body></html>");
}

TEST_F(ImageReport, GradedPatternGetsAPagePerSizeItsListKeeps) {
  PatRec **pat = named(addPat({{0, 0}, {100, 0}, {100, 80}, {0, 80}}), "FRONT");
  const char *names[4] = {"S", "M", "L", "XL"};
  // Gives every outline vertex a rule whose shift is proportional to its position: S is 5%
  // smaller, M the base, L 5% and XL 10% larger. The corner (100, 80) moves by (-5, -4) in S and
  // by (10, 8) in XL.
  for (VertexRec *v = (*pat)->outline;;) {
    GRuleRec **r = newGRule(1, 4);
    uint8_t told = 0;
    for (int k = 0; k < 4; k++) {
      (*r)->deltas[k] = DPoint{(k - 1) * v->pos.x * 0.05, (k - 1) * v->pos.y * 0.05};
      (*r)->isExplicit[k] = k != 1;
      (*r)->sizeNames[k] = dupSizeName(names[k], &told);
    }
    v->gRule = r;
    // The outline is a ring, so the walk ends when it is back at the first vertex.
    if ((v = v->next) == (*pat)->outline) break;
  }
  ASSERT_NE((*pat)->sizeList, nullptr);
  (*pat)->sizeList->count = 0;
  (*pat)->sizeList->sizeFlags[2] = 1;  /* L switched off */
  ImageObjRec *image = addImage("a.png", DRect{20, 20, 40, 30}, 0, pat);
  // The result is the number of pages written: four sizes less the one switched off.
  EXPECT_EQ(reportImageSizes(gCurPatDoc, image, pat, fileName, 1), 3);
  EXPECT_EQ(pages(), (std::vector<std::string>{"coat-FRONT-M-1.html", "coat-FRONT-S-1.html",
                                               "coat-FRONT-XL-1.html"}));
  /* The figure of XL is drawn from the outline graded to XL: it is fitted the same, but the
     anchor distances grow with the piece. */
  EXPECT_NE(page("coat-FRONT-XL-1.html"), page("coat-FRONT-S-1.html"));
}

TEST_F(ImageReport, FigureIsFittedAndCentred) {
  /* 200 by 100: the width is the limit, 630 pixels, centred on 315; 10 pixels from the top. */
  PatRec **pat = named(addPat({{0, 0}, {200, 0}, {200, 100}, {0, 100}}), "WIDE");
  // The scale is 630 / 200 = 3.15 pixels a unit, so the outline is 315 high and runs from 10 to
  // 325. The image's corner lands at 20 * 3.15 = 63 across and 10 + 63 = 73 down; its size is 63
  // by 31.5, written as 32.
  ImageObjRec *image = addImage("a.png", DRect{20, 20, 40, 30}, 0, pat);
  std::string out;
  ASSERT_EQ(writeReportFigure(gCurPatDoc, pat, 0, image, out), 1);
  EXPECT_EQ(out.rfind("<polyline fill=\"none\" stroke-width=\"0.75\" stroke=\"black\" points=\""
                      "0,10 630,10 630,325 0,325 0,10 \" />",
                      0),
            0u);
  EXPECT_NE(out.find("<rect fill=\"none\" stroke = \"gray\" stroke-width=\"0.75\" x=\"63\" "
                     "y=\"73\" width=\"63\" height=\"32\" />"),
            std::string::npos);
  EXPECT_EQ(out.find("rotate"), std::string::npos) << "an unturned image has no transform";
  EXPECT_EQ(count(out, "<line "), 2);
}

TEST_F(ImageReport, TurnedImageCarriesItsTurnOnFrameAndImage) {
  PatRec **pat = named(addPat({{0, 0}, {200, 0}, {200, 100}, {0, 100}}), "WIDE");
  ImageObjRec *image = addImage("a.png", DRect{20, 20, 40, 30}, 30, pat);
  std::string out;
  ASSERT_EQ(writeReportFigure(gCurPatDoc, pat, 0, image, out), 1);
  // Two in all, one on the frame and one on the image; the searches below show that each element
  // has its own.
  EXPECT_EQ(count(out, "transform = \"rotate ( 30 "), 2);
  EXPECT_NE(out.find("<rect transform = \"rotate ( 30 "), std::string::npos);
  EXPECT_NE(out.find("<image preserveAspectRatio = \"xMinYMin\" transform = \"rotate ( 30 "),
            std::string::npos);
}

TEST_F(ImageReport, FoldedPatternShowsTheImageMirroredUnlessItsLinkForbids) {
  /* Folded along its left edge (x = 0): the unfolded piece runs from -100 to 100. */
  PatRec **pat = named(addPat({{0, 0}, {100, 0}, {100, 80}, {0, 80}}), "FOLDED");
  // Node 3, counted from 0, is (0, 80); its outgoing edge runs back to (0, 0) and so is the left
  // edge.
  ASSERT_EQ(setMirrorLineEdge(getNthNode((*pat)->outline, 3)->outEdge), 1);
  ImageObjRec *image = addImage("a.png", DRect{20, 20, 40, 30}, 0, pat);
  std::string out;
  ASSERT_EQ(writeReportFigure(gCurPatDoc, pat, 0, image, out), 1);
  EXPECT_EQ(count(out, "<image "), 2);
  EXPECT_EQ(count(out, "<rect "), 1) << "the mirrored copy has no frame";
  findImageLink(image)->linkFlags |= 0x20;
  // The figure is appended to out, so without this the count would include the images of the first
  // run.
  out.clear();
  ASSERT_EQ(writeReportFigure(gCurPatDoc, pat, 0, image, out), 1);
  EXPECT_EQ(count(out, "<image "), 1);
  /* The image and the document are as they were. */
  EXPECT_EQ(image->bounds.x0, 20);
  // The rectangle still has its four corners, so the unfolding has not stayed in the document's
  // pattern.
  EXPECT_EQ(countVertices((*(*gCurPatDoc)->firstPat)->outline), 4);
}

/* The page is UTF-8 and says so: the pattern's and the size's names from the program's set,
   the garment's and the pattern file's as the file system gives them, and the file is named
   in UTF-8 throughout. */
TEST_F(ImageReport, NamesBeyondAsciiAreUtf8AsThePageDeclares) {
  // The file names are given as UTF-8 bytes, the pattern's name in the program's one-byte set,
  // where 0x80 and 0xA7 must come out as C3 84 and C3 9F. The extension is in capitals here and
  // must still be dropped from the page's name.
  CopyCStringToPascal("Hemd-M\xC3\xBC\xC3\x9Fig.GAR", (*garment)->fileInfo.name);
  CopyCStringToPascal("\xC3\x84rmel.pat", fileName);
  PatRec **pat = named(addPat({{0, 0}, {100, 0}, {100, 80}, {0, 80}}), "\x80RMEL\xA7");
  ImageObjRec *image = addImage("a.png", DRect{20, 20, 40, 30}, 0, pat);
  EXPECT_EQ(reportImageSizes(gCurPatDoc, image, pat, fileName, 1), 1);
  const char *pageFile = "Hemd-M\xC3\xBC\xC3\x9Fig-\xC3\x84RMEL\xC3\x9F-M-1.html";
  ASSERT_EQ(pages(), std::vector<std::string>{pageFile});
  const std::string out = page(pageFile);
  EXPECT_EQ(out.rfind("<!DOCTYPE html><html><head>  <meta charset=\"UTF-8\">", 0), 0u);
  // A byte of the program's set copied without conversion would make the page invalid UTF-8.
  EXPECT_TRUE(isUtf8(out.data(), (long)out.size()));
  EXPECT_NE(out.find(" \xC3\x84RMEL\xC3\x9F</p>"), std::string::npos);
  EXPECT_NE(out.find(" \xC3\x84rmel.pat</p>"), std::string::npos);
  EXPECT_NE(out.find("-Hemd-M\xC3\xBC\xC3\x9Fig-\xC3\x84RMEL\xC3\x9F-M-1</title>"), std::string::npos);
}

TEST_F(ImageReport, HostileNamesShowAsTextInTheBrowser) {
  const char *hostile = "<img src=x onerror=alert(1)>";
  PatRec **pat = named(addPat({{0, 0}, {100, 0}, {100, 80}, {0, 80}}), hostile);
  ImageObjRec *image = addImage("a.png", DRect{20, 20, 40, 30}, 0, pat);
  // The first text would end a value in double quotes, the second one in single quotes; the
  // pattern's name tries plain element content.
  setImageObjName(&image->text1, "\"><script>alert(2)</script>");
  setImageObjName(&image->text2, "' onmouseover='alert(3)");
  EXPECT_EQ(reportImageSizes(gCurPatDoc, image, pat, fileName, 1), 1);
  const std::vector<std::string> files = pages();
  ASSERT_EQ(files.size(), 1u);
  // The slash is in the list because it would put the page in another folder.
  EXPECT_EQ(files[0].find_first_of("<>\"/"), std::string::npos) << files[0];
  const std::string file = (dir / files[0]).string();
  const std::string text = readFile(file);
  // The figure's own image elements do not match, since <image and <img differ in the fourth
  // letter.
  EXPECT_EQ(text.find("<img"), std::string::npos);
  EXPECT_EQ(text.find("<script"), std::string::npos);

  const std::string xmllint = findProgram("xmllint");
  if (!xmllint.empty()) {
    std::string out;
    EXPECT_EQ(runProgram({xmllint, "--html", "--noout", file}, &out), 0);
  }
  const std::string chromium = findProgram("chromium-headless-shell");
  // The skip comes after the checks on the text, so those run on every machine and only the
  // browser's part depends on the program.
  if (chromium.empty()) GTEST_SKIP() << "chromium-headless-shell is not installed";
  std::string dom;
  // The dump is the browser's parsed tree written out again: a name that had become an element
  // would appear as a tag, while one that stayed text appears escaped.
  runProgram({chromium, "--no-sandbox", "--disable-gpu",
              "--user-data-dir=" + (dir / "profile").string(), "--dump-dom", "file://" + file},
             &dom);
  // Asserted first, because the searches for absent tags would also succeed on an empty dump.
  ASSERT_NE(dom.find("</html>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("&lt;img src=x onerror=alert(1)&gt;</p>"), std::string::npos);
  EXPECT_EQ(dom.find("<img"), std::string::npos);
  EXPECT_EQ(dom.find("<script"), std::string::npos);
  EXPECT_NE(dom.find("http-equiv=\"Content-Security-Policy\""), std::string::npos);
}

TEST_F(ImageReport, EveryPageParsesAsHtml) {
  const std::string xmllint = findProgram("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
  // The ampersand, the blank in the image's file name and the turn of 15 degrees bring escaping,
  // link encoding and the rotate attribute into one page.
  PatRec **pat = named(addPat({{0, 0}, {100, 0}, {100, 80}, {0, 80}}), "A & B");
  ImageObjRec *image = addImage("my logo.png", DRect{20, 20, 40, 30}, 15, pat);
  // Asserted, since with no page written the loop below would check nothing and still pass.
  ASSERT_EQ(reportImageSizes(gCurPatDoc, image, pat, fileName, 1), 1);
  for (const std::string &f : pages()) {
    std::string errors;
    EXPECT_EQ(runProgram({xmllint, "--html", "--noout", (dir / f).string()}, &errors), 0) << f;
  }
}

}  // namespace
