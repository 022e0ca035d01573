// A pattern maker's first hour in one run of the whole program: a new garment given a document
// of two patterns graded over five sizes as its pattern file, a notch made on the front's corner through Points > New
// Point Information, an annotation typed with the text tool, Undo and Redo of it, the document
// saved, closed and opened again; then Export DXF, Export SVG, File > Plot (HP-GL) and File >
// Print (PDF). The saved document is read back for the notch and the annotation, each output
// for every pattern and, where it writes texts, the annotation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"
#include "patmodel/annot.h"
#include "platform/base/tests/commandoutput.h"

namespace {

using namespace patwin;
namespace fs = std::filesystem;

const std::vector<patfixture::Box> kaBox = {{"front", 100, 200, 200, 260}, {"back", 240, 200, 340, 260}};
constexpr double kCornerX = 200, kCornerY = 260;  /* the front's bottom right, notched */
const char kAnnot[] = "FRONT cut 2";

std::string menu(int id, int item) { return "menu " + std::to_string(id) + " " + std::to_string(item) + "\n"; }

/* The outline vertex of any pattern at the point; nil when there is none. */
VertexRec *vertexAt(PatDoc **doc, double x, double y) {
  for (PatRec **p = doc ? (*doc)->firstPat : nullptr; p; p = (*p)->next)
    for (VertexRec *v = (*p)->outline; v; v = v->next) {
      if (v->pos.x == x && v->pos.y == y) return v;
      if (v->next == (*p)->outline) break;
    }
  return nullptr;
}

TEST(FirstHourE2E, EveryOutputHoldsEveryPatternAndTheAnnotation) {
  RunFolder folder("firsthour");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("hour.PAT"), kaBox, {"XS", "S", "M", "L", "XL"}, 2));
  const DialogAt device = ruled(420, 240), setup{80, 80}, job{80, 80};
  /* the garment, the document added to it as its pattern file, the document opened */
  std::string s = "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\nkey w cmd\n" +
                  menuChoice(kGarmentLeft, menuItemMiddle(17, {5, 13, 19})) +
                  "text \"hour.PAT\"\nkey return\nkey escape\nkey o cmd\ntext \"hour.PAT\"\nkey return\n" +
                  /* the notch: the corner clicked, a marked point of the kind Notch */
                  click(kCornerX, kCornerY) + menu(1008, 28) + "key return\n" +
                  /* the annotation, off the patterns; Undo takes it back, Redo brings it */
                  "click " + at(toolButton(8)) + "\n" + click(200, 120) + "text \"" + kAnnot +
                  "\"\nkey enter\nclick " + at(toolButton(0)) + "\n" + click(600, 500) +
                  "key z cmd\nkey z cmd shift\n"
                  /* saved, closed and opened again */
                  "key s cmd\nkey w cmd\nkey o cmd\ntext \"hour.PAT\"\nkey return\n" +
                  /* Export DXF with dialog 454's defaults, Export SVG of the base size */
                  menu(1002, 8) + "key return\ntext \"hour.DXF\"\nkey return\n" +
                  menu(1002, 17) + "key return\n" +
                  /* Plot to a file, Print to a PDF */
                  menuChoice(kFileLeft, itemMiddle(14)) + clickAt(device, 200, 330, 220, 400) +
                  "text \"hour.PLT\"\nkey return\n" + menuChoice(kFileLeft, itemMiddle(15)) +
                  clickAt(setup, 160, 270, 180, 340) + clickAt(job, 110, 20, 128, 420);
  for (int i = 0; i < 40; i++) s += "key delete\n";
  s += "text \"" + folder.path("hour.pdf") + "\"\n" + clickAt(job, 180, 350, 200, 420);
  folder.write("script.txt", s);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run, 120), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));

  /* The saved document: the notch and the annotation kept. */
  PatDoc **doc = patfixture::readDocFile(folder.path("hour.PAT"));
  ASSERT_NE(doc, nullptr) << trace;
  VertexRec *corner = vertexAt(doc, kCornerX, kCornerY);
  EXPECT_TRUE(corner && corner->kind == kVertexCurve) << "the corner is a notch";
  int annots = 0;
  for (AnnotRec *a = (*doc)->objLists ? (*(*doc)->objLists)->annots : nullptr; a; a = a->next)
    annots += a->text && std::string(a->text, (size_t)a->textLen) == kAnnot;
  EXPECT_EQ(annots, 1) << "Redo brought the annotation back once";
  disposePatDoc(doc);

  /* DXF: a block per pattern, named as the pattern; the rule table beside it. */
  const std::string dxf = readFile(folder.path("hour.DXF"));
  std::string files;
  for (auto &e : fs::directory_iterator(folder.root)) files += e.path().filename().string() + " ";
  ASSERT_FALSE(dxf.empty()) << files << trace;
  for (const char *name : {"front", "back"}) EXPECT_NE(dxf.find(std::string("\n") + name), std::string::npos) << name;
  EXPECT_FALSE(readFile(folder.path("hour.RUL")).empty());

  /* SVG of the base size: both patterns' labels and the annotation. */
  std::string svg;
  for (auto &e : fs::directory_iterator(folder.root))
    if (e.path().extension() == ".svg") svg += readFile(e.path());
  ASSERT_FALSE(svg.empty()) << trace;
  for (const char *name : {">front<", ">back<", ">FRONT cut 2<"}) EXPECT_NE(svg.find(name), std::string::npos) << name;

  /* HP-GL: the labels of both patterns. */
  const std::string plt = readFile(folder.path("hour.PLT"));
  ASSERT_FALSE(plt.empty()) << trace;
  for (const char *name : {"front", "back"}) EXPECT_NE(plt.find(name), std::string::npos) << name;

  /* PDF: both patterns' names, the annotation, the header. */
  if (testcmd::installed("pdftotext")) {
    const std::string text = testcmd::output("pdftotext -layout '" + folder.path("hour.pdf") + "' - 2>/dev/null");
    for (const char *want : {"front", "back", kAnnot, "Garment: shirt.GAR"})
      EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  }
}

}  // namespace
