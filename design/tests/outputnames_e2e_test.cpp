// Names beyond ASCII in every output of design, in the whole program under an event script: a
// garment named by typing "Hemd-ÄÖÜäöüßéèç.GAR" (the script's UTF-8 typed as the keyboard
// sends it), a pattern document whose patterns are "ÄRMELß" and "ÄÖÜäöüßéèç" with an image
// each; then File > Export SVG, the garment's image report, File > Plot (HP-GL) and File >
// Print (PDF). Each file is read as its format declares: the SVG through an XML parser, the
// report as the UTF-8 its page declares, the PDF's text through pdftotext, the HP-GL labels as
// the plotter's ASCII with the letters it lacks spelled out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"
#include "patmodel/imageobj.h"
#include "patmodel/patlinks.h"
#include "patmodel/plotconfig.h"
#include "platform/base/tests/plotlabels.h"

namespace {

namespace fs = std::filesystem;

/* The names in the program's (Mac) character set and in UTF-8. */
const char kMacArm[] = "\x80RMEL\xA7";
const char kUtf8Arm[] = "\xC3\x84RMEL\xC3\x9F";
const char kMacAll[] = "\x80\x85\x86\x8A\x9A\x9F\xA7\x8E\x8F\x8D";
const char kUtf8All[] = "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA8\xC3\xA7";

bool have(const char *tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string output(const std::string &command) {
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

/* Each box gets an image and every label and the page header are on. */
void labelAndLogo(PatRec **pat, const patfixture::Box &b) {
  ImageObjRec *image = newImageObj();
  setImageObjName(&image->fileName, "logo.png");
  image->bounds = DRect{b.x0 + 10, b.y0 + 10, b.x0 + 30, b.y0 + 20};
  image->naturalWidth = 20;
  image->naturalHeight = 10;
  addImageObjToDoc(gCurPatDoc, image);
  image->flags &= (uint16_t)~kImageSel1;
  attachImageToPat(image, pat, 0);
  anchorImageToPat(image, pat);
  PlotConfig *c = *(*gCurPatDoc)->plotConfig;
  for (int n : {kOptSizeLabel, kOptPatLabel, kOptGarmentLabel, kOptPageHeader}) *plotOption(c, n) = 1;
}

int garmentItem(int item) { return menuItemMiddle(item, {5, 13, 19}); }

/* Replaces an edit text: the caret at its end, what was there deleted, the new text typed. */
std::string retype(DialogAt d, int top, int right, int bottom, const std::string &text) {
  std::string s = "click " + std::to_string(d.left + right - 3) + " " +
                  std::to_string(d.top + (top + bottom) / 2) + "\n";
  for (int i = 0; i < 40; i++) s += "key delete\n";
  return s + "text \"" + text + "\"\n";
}

TEST(DesignOutputNames, EveryOutputReadsTheNamesBackAsTheyWere) {
  RunFolder folder("outputnames");
  fs::copy_file(fs::path(VESTAMO_RESOURCE_SOURCES) / "../../platform/imagelib/tests/data/rgb3x2.png",
                folder.path("logo.png"));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"),
                                     {{kMacArm, 20, 20, 140, 100}, {kMacAll, 160, 20, 300, 100}},
                                     {"XS", "S", "M", "L", "XL"}, 2, labelAndLogo));
  const DialogAt device = ruled(420, 240);
  const DialogAt setup{80, 80}, job{80, 80};
  const std::string script =
      "click 5 740\nkey n cmd shift\ntext \"Hemd-" + std::string(kUtf8All) + ".GAR\"\nkey return\n"
      "key escape\nkey w cmd\n" + menuChoice(kGarmentLeft, garmentItem(17)) +
      "text \"a.PAT\"\nkey return\nkey escape\nkey o cmd\ntext \"a.PAT\"\nkey return\n"
      "menu 28 3\n"                                               /* the image report */
      "menu 1002 17\nkey return\n" +                              /* Export SVG, the base size */
      menuChoice(kFileLeft, itemMiddle(14)) + clickAt(device, 200, 330, 220, 400) +
      "text \"a.PLT\"\nkey return\n" +                            /* Plot */
      menuChoice(kFileLeft, itemMiddle(15)) + clickAt(setup, 160, 270, 180, 340) +
      retype(job, 110, 420, 128, folder.path("a.pdf")) + clickAt(job, 180, 350, 200, 420);
  folder.write("script.txt", script);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_OPENER_LOG=" + folder.path("opener.log"),
                       "VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));

  /* The SVG: an XML parser finds both pattern names in the labels. */
  const std::string svg = folder.path("a-M.svg");
  ASSERT_TRUE(fs::exists(svg)) << trace;
  if (have("xmllint")) {
    auto count = [&](const std::string &text) {
      return output("xmllint --xpath \"count(//*[local-name()='text'][.='" + text + "'])\" '" + svg + "'");
    };
    EXPECT_EQ(count(kUtf8Arm), "1\n");
    EXPECT_EQ(count(kUtf8All), "1\n");
  }

  /* The report: a page per pattern, named and titled in UTF-8, as its page declares. */
  const std::string page = "Hemd-" + std::string(kUtf8All) + "-" + kUtf8Arm + "-M-1.html";
  ASSERT_TRUE(fs::exists(folder.path(page))) << trace;
  const std::string html = readFile(folder.path(page));
  EXPECT_NE(html.find("<meta charset=\"UTF-8\">"), std::string::npos);
  EXPECT_NE(html.find(std::string(" ") + kUtf8Arm + "</p>"), std::string::npos);
  EXPECT_NE(html.find("-Hemd-" + std::string(kUtf8All) + "-" + kUtf8Arm + "-M-1</title>"), std::string::npos);

  /* The PDF's text, decoded through its fonts. */
  const std::string pdf = folder.path("a.pdf");
  ASSERT_TRUE(fs::exists(pdf)) << trace;
  if (have("pdftotext")) {
    const std::string text = output("pdftotext -enc UTF-8 '" + pdf + "' -");
    EXPECT_NE(text.find(kUtf8Arm), std::string::npos) << text;
    EXPECT_NE(text.find(kUtf8All), std::string::npos) << text;
    EXPECT_NE(text.find("Hemd-" + std::string(kUtf8All) + ".GAR"), std::string::npos) << text;
  }

  /* The plot's labels (LB ... ETX) in the plotter's ASCII. */
  const std::string plt = readFile(folder.path("a.PLT"));
  ASSERT_FALSE(plt.empty()) << trace;
  const std::vector<std::string> labels = testplot::labels(plt);
  for (const std::string &l : labels)
    for (unsigned char ch : l) EXPECT_LT(ch, 0x80) << l;
  auto has = [&](const std::string &want) { return testplot::anyHolds(labels, want); };
  EXPECT_TRUE(has("AERMELSS")) << plt.substr(0, 2000);
  EXPECT_TRUE(has("AEOEUeaeoeuesseec"));
  EXPECT_TRUE(has("Hemd-AEOEUeaeoeuesseec.GAR"));
}

}  // namespace
