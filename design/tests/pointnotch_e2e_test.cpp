// A notch made from Points > New Point Information in the whole program, under event scripts: a
// marked point of the kind "Notch" on an outline corner makes the corner a notch with its
// default direction, which the window draws, the saved file keeps and the SVG export and the
// plot write; the notch settings give it each shape (the document's style, slit, V, box), each
// kept by the file and written into the SVG outline.
#include <filesystem>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"

#include "geometry/pointinfo.h"

namespace {

using namespace patwin;
namespace fs = std::filesystem;

const std::vector<patfixture::Box> kaBox = {{"front", 100, 200, 200, 260}};
/* The notched corner, the front's bottom right. */
constexpr double kCornerX = 200, kCornerY = 260;

std::string menu(int id, int item) {
  return "menu " + std::to_string(id) + " " + std::to_string(item) + "\n";
}

/* The corner clicked and given a marked point of the first kind (Notch) with dialog 432's
   defaults. */
std::string notchCorner(void) { return click(kCornerX, kCornerY) + menu(1008, 28) + "key return\n"; }

/* Dialog 440 (430 by 290) for the notch, which stays selected: the shape's radio button (0 the
   document's style, 1 slit, 2 V, 3 box) chosen and OK. */
std::string shapeNotch(int shape) {
  const DialogAt d = ruled(430, 290);
  return menu(1004, 6) + clickAt(d, 64 + 20 * shape, 20, 82 + 20 * shape, 40) +
         "key return\n";
}

struct Outputs {
  int code = -1;
  std::string err, trace, svg, plot;
  Image screen;
  PatDoc **doc = nullptr;
};

/* boxes.PAT opened, the steps, a screenshot, the document saved, exported as SVG (dialog 419
   taken as it is) and plotted to boxes.PLT. */
Outputs runNotch(const std::string &name, const std::string &steps) {
  RunFolder folder(name);
  EXPECT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, {"XS", "S", "M", "L", "XL"}, 2));
  const DialogAt device = ruled(420, 240);
  const TracedRun run =
      runTraced(folder, openDocument("boxes.PAT") + steps + click(600, 500) + "key f6\n" +
                            shot(folder, "screen") + "key s cmd\n" + "key a cmd\n" + menu(1002, 17) +
                            "key return\n" + menuChoice(kFileLeft, itemMiddle(14)) +
                            clickAt(device, 200, 330, 220, 400) + "text \"boxes.PLT\"\nkey return\n");
  Outputs o;
  o.code = run.code;
  o.err = run.err;
  o.trace = run.trace;
  for (auto &e : fs::directory_iterator(folder.root))
    if (e.path().extension() == ".svg") o.svg += readFile(e.path());
  o.plot = readFile(folder.path("boxes.PLT"));
  o.screen = shotOf(folder, "screen");
  o.doc = patfixture::readDocFile(folder.path("boxes.PAT"));
  return o;
}

VertexRec *vertexAt(PatDoc **doc, double x, double y) {
  if (!doc || !(*doc)->firstPat) return nullptr;
  PatRec **p = (*doc)->firstPat;
  for (VertexRec *v = (*p)->outline; v; v = v->next) {
    if (v->pos.x == x && v->pos.y == y) return v;
    if (v->next == (*p)->outline) break;
  }
  return nullptr;
}

/* Dark pixels of the screen within r pixels of the model point. */
long darkNear(const Image &im, double mx, double my, int r) {
  const Pix c = screenOf(mx, my);
  long n = 0;
  for (int y = c.y - r; y <= c.y + r; y++)
    for (int x = c.x - r; x <= c.x + r; x++)
      if (x >= 0 && y >= 0 && x < im.width && y < im.height && (im.at(x, y) & 0xFF) < 0x80) n++;
  return n;
}

TEST(PointNotchE2E, AMarkedNotchIsANotchOnScreenInTheFileTheSvgAndThePlot) {
  Outputs plain = runNotch("notchplain", "");
  ASSERT_EQ(plain.code, 0) << plain.err;
  Outputs made = runNotch("notchmade", notchCorner());
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(countOf(made.trace, "doUndoableCmd 85 "), 1) << made.trace;
  EXPECT_EQ(countOf(made.trace, "notBuiltCmd"), 0) << made.trace;

  /* The file: the corner is a notch whose direction point lies the notch length (1 cm, five
     model units) from it, inside the piece across the corner, and it keeps its record. */
  ASSERT_NE(made.doc, nullptr);
  VertexRec *v = vertexAt(made.doc, kCornerX, kCornerY);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->kind, kVertexCurve);
  ASSERT_NE(v->dirPoint, nullptr);
  EXPECT_NEAR(sqrt(distSqDPt(v->pos, *v->dirPoint)), 5.0, 1e-6);
  EXPECT_LT(v->dirPoint->x, kCornerX);
  EXPECT_LT(v->dirPoint->y, kCornerY);
  ASSERT_NE(v->info, nullptr);
  EXPECT_EQ(v->info->type, 1);
  EXPECT_EQ(v->info->choice1, 1);
  const DPoint dir = *v->dirPoint;
  disposePatDoc(made.doc);
  ASSERT_NE(plain.doc, nullptr);
  EXPECT_EQ(vertexAt(plain.doc, kCornerX, kCornerY)->kind, kVertexCorner);
  disposePatDoc(plain.doc);

  /* The window draws the notch line: more ink toward its inner end than without it. */
  const double mx = (kCornerX + dir.x) / 2 + (dir.x - kCornerX) / 4, my = (kCornerY + dir.y) / 2 + (dir.y - kCornerY) / 4;
  EXPECT_GT(darkNear(made.screen, mx, my, 1), darkNear(plain.screen, mx, my, 1));

  /* The SVG export and the plot write the notch: both differ from the plain document's. */
  ASSERT_FALSE(made.svg.empty()) << made.trace;
  EXPECT_NE(made.svg, plain.svg);
  ASSERT_FALSE(made.plot.empty()) << made.trace;
  EXPECT_GT(made.plot.size(), plain.plot.size());
}

TEST(PointNotchE2E, EachNotchShapeIsKeptByTheFileAndWrittenIntoTheSvg) {
  std::vector<std::string> svgs;
  for (int shape = 0; shape < 4; shape++) {
    SCOPED_TRACE(shape);
    Outputs o = runNotch("notchshape" + std::to_string(shape), notchCorner() + shapeNotch(shape));
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(countOf(o.trace, "doUndoableCmd 91 "), 1) << o.trace;
    ASSERT_NE(o.doc, nullptr);
    VertexRec *v = vertexAt(o.doc, kCornerX, kCornerY);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, kVertexCurve);
    EXPECT_EQ(v->curveKind, shape);
    disposePatDoc(o.doc);
    ASSERT_FALSE(o.svg.empty());
    svgs.push_back(o.svg);
  }
  /* Slit, V and box each write a shape of their own. */
  EXPECT_NE(svgs[1], svgs[2]);
  EXPECT_NE(svgs[2], svgs[3]);
  EXPECT_NE(svgs[1], svgs[3]);
}

}  // namespace
