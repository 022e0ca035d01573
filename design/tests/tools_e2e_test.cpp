// The drawing tools in the whole program, under event scripts: tools chosen on the palette,
// snap modes stepped with the arrow keys, clicks snapped onto a construction line, a count
// typed into the snap-value field and refused, shapes, outlines and construction lines drawn
// with the mouse and undone; the saved document read back by the program's own reader.
#include <math.h>

#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"
#include "geometry/constrline.h"

namespace {

/* The window of place 0 on the 1024 x 768 headless screen: content from (30, 50); the view
   starts 81 pixels right (palette and ruler) and 52 down (read-out bar and ruler). At zoom 1,
   unscrolled, a model unit is a pixel. */
constexpr int kContentLeft = 30, kContentTop = 50;
constexpr int kViewLeft = kContentLeft + 81, kViewTop = kContentTop + 52;

struct Pix {
  int x, y;
};
Pix screenOf(double mx, double my) { return Pix{kViewLeft + (int)lround(mx), kViewTop + (int)lround(my)}; }
std::string at(Pix p, const char *zMods = "") {
  return std::to_string(p.x) + " " + std::to_string(p.y) + (*zMods ? " " : "") + zMods;
}

/* The palette's button of tool group g: the tool column's 24-pixel buttons, 3 pixels in from
   the window's left and top edges and 27 pixels apart. */
Pix paletteButton(int group) {
  return Pix{kContentLeft + 3 + 12, kContentTop + 3 + group * 27 + 12};
}

/* The new garment "shirt.GAR" (its first pattern's Save As cancelled and the window closed),
   then File > Open of the run's document, which takes the window's place 0. */
std::string openDocument(const std::string &name) {
  return "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
         "key w cmd\nkey o cmd\ntext \"" + name + "\"\nkey return\n";
}

/* The pixels of a screen rectangle, row by row. */
std::vector<uint32_t> pixelsOf(const Image &im, int left, int top, int right, int bottom) {
  std::vector<uint32_t> a;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++) a.push_back(im.at(x, y));
  return a;
}

/* The outline vertices of a pattern, in ring order from its first. */
std::vector<DPoint> outlineOf(PatRec **pat) {
  std::vector<DPoint> a;
  VertexRec *first = (*pat)->outline, *v = first;
  if (!v) return a;
  do {
    a.push_back(v->pos);
    v = v->next;
  } while (v && v != first && a.size() < 1000);
  return a;
}

/* One box crossed by a slanted construction line: -0.6 x + 0.8 y + 4 = 0 runs through (80, 55)
   and (160, 115), both inside the box. */
const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 220, 180}};
const std::vector<const char *> kazSize = {"XS", "S", "M", "L", "XL"};
const patfixture::Line kSlant = {-0.6, 0.8, 4.0};

// Snap mode 4 puts a clicked point exactly on the construction line under it. The open outline
// tool is chosen on the palette (an option-click on group 3's button steps it to its second
// variant); the down arrow steps the snap mode from off through 0 and 1 to 4 (2 and 3 need a
// reference line); two clicks 5 pixels off the line, on either side, and Return make a
// two-point outline whose points are the feet on the line.
TEST(DesignToolsE2E, SnapMode4PutsClickedPointsExactlyOnAConstructionLine) {
  RunFolder folder("snapline");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("lines.PAT"), kaBox, kazSize, 2, {kSlant}));
  /* 5 model units from the feet (80, 55) and (160, 115) along the line's normal (-0.6, 0.8). */
  const Pix first = screenOf(80 - 3, 55 + 4), second = screenOf(160 + 3, 115 - 4);
  folder.write("script.txt", openDocument("lines.PAT") +
                                 "click " + at(paletteButton(3), "option") + "\n"
                                 "key down\nkey down\nkey down\n" + shot(folder, "before") +
                                 "click " + at(first) + "\n" +
                                 "click " + at(second) + "\n" +
                                 "key return\n" + shot(folder, "drawn") + "key s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath) << readFile(folder.path("trace.txt"));
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_NE(trace.find("doToolPaletteClick 3 2048 0 0\n"), std::string::npos) << trace;
  EXPECT_EQ(countOf(trace, "doUndoableCmd 3 "), 1) << trace;

  PatDoc **doc = patfixture::readDocFile(folder.path("lines.PAT"));
  ASSERT_NE(doc, nullptr);
  std::vector<DPoint> drawn;
  int nPat = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next, nPat++)
    if (outlineOf(p).size() == 2) drawn = outlineOf(p);
  disposePatDoc(doc);
  EXPECT_EQ(nPat, 2) << "the box and the new outline";
  ASSERT_EQ(drawn.size(), 2u) << "a two-point open outline";
  /* Both points on the line, at the feet of the perpendiculars (in either ring order). */
  for (const DPoint &p : drawn) EXPECT_NEAR(kSlant.a * p.x + kSlant.b * p.y + kSlant.c, 0.0, 1e-9);
  const DPoint lo = drawn[0].x < drawn[1].x ? drawn[0] : drawn[1];
  const DPoint hi = drawn[0].x < drawn[1].x ? drawn[1] : drawn[0];
  EXPECT_NEAR(lo.x, 80, 1e-9);
  EXPECT_NEAR(lo.y, 55, 1e-9);
  EXPECT_NEAR(hi.x, 160, 1e-9);
  EXPECT_NEAR(hi.y, 115, 1e-9);
  /* The new outline is drawn on the line between the two feet. */
  const Image before = shotOf(folder, "before"), after = shotOf(folder, "drawn");
  const Pix mid = screenOf(120, 85);
  EXPECT_NE(pixelsOf(before, mid.x - 3, mid.y - 3, mid.x + 4, mid.y + 4),
            pixelsOf(after, mid.x - 3, mid.y - 3, mid.x + 4, mid.y + 4));
}

// With the vertex insertion tool and snap mode 8 the snap-value field holds the count of parts
// (2 at first); a typed 0 committed with Return is refused with beep 51 and the field shows 2
// again, as it did when the mode came on.
TEST(DesignToolsE2E, ACountOfZeroForDividingAnEdgeBeepsAndKeepsTwo) {
  RunFolder folder("snapcount");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("lines.PAT"), kaBox, kazSize, 2, {kSlant}));
  folder.write("script.txt", openDocument("lines.PAT") +
                                 "click " + at(paletteButton(4)) + "\n"
                                 "key down\nkey down\nkey down\nkey down\n" + shot(folder, "shown") +
                                 "key 0\n" + shot(folder, "typed") +
                                 "key return\nwait beep 51\n" + shot(folder, "refused"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath).find("not met"), std::string::npos) << readFile(run.errPath);
  /* Field 6 of the read-out bar, 95 pixels a field from 22 pixels right of the palette. */
  const int left = kContentLeft + 57 + 22 + 95 * 6, top = kContentTop + 5;
  const int right = kContentLeft + 57 + 93 + 95 * 6, bottom = kContentTop + 24;
  const Image shown = shotOf(folder, "shown"), typed = shotOf(folder, "typed"), refused = shotOf(folder, "refused");
  const std::vector<uint32_t> two = pixelsOf(shown, left, top, right, bottom);
  long nDark = 0;
  for (uint32_t c : two) nDark += c != 0xFFFFFF;
  EXPECT_GT(nDark, 10) << "the field shows the count";
  EXPECT_NE(pixelsOf(typed, left, top, right, bottom), two) << "the typed 0";
  EXPECT_EQ(pixelsOf(refused, left, top, right, bottom), two) << "2 again";
  /* The field's highlight is drawn in the bar alone, not again at the view's origin. */
  EXPECT_EQ(pixelsOf(refused, left + 81, top + 52, right + 81, bottom + 52),
            pixelsOf(shown, left + 81, top + 52, right + 81, bottom + 52)) << "no highlight in the view";
}

/* ---- Drawing with the shape, outline and construction-line tools ---- */

/* A box out of the way of what the run draws. */
const std::vector<patfixture::Box> kaFarBox = {{"back", 500, 400, 560, 450}};
const DPoint kRectA = {40, 40}, kRectB = {140, 100};
const DPoint kaTriangle[3] = {{200, 40}, {300, 40}, {250, 120}};
const DPoint kLineA = {60, 200}, kLineB = {400, 260};

/* The rectangle tool (group 1) from corner to corner, two clicks, and Undo; the closed outline
   tool (group 3) through the triangle's corners and back onto the first; the construction-line
   tool (group 5) by two clicks. A successful tool hands back to the arrow, so each is chosen
   again. Screenshots after each step; the document saved at the end. */
std::string drawingScript(const RunFolder &folder) {
  auto click = [](DPoint p) { return "click " + at(screenOf(p.x, p.y)) + "\n"; };
  return openDocument("drawing.PAT") + shot(folder, "before") +
         "click " + at(paletteButton(1)) + "\n" + click(kRectA) + click(kRectB) + shot(folder, "rect") +
         "key z cmd\n" + shot(folder, "undone") +
         "click " + at(paletteButton(3)) + "\n" + click(kaTriangle[0]) + click(kaTriangle[1]) +
         click(kaTriangle[2]) + click(kaTriangle[0]) + shot(folder, "triangle") +
         "click " + at(paletteButton(5)) + "\n" + click(kLineA) + click(kLineB) + shot(folder, "line") +
         "key s cmd\n" + shot(folder, "saved");
}

/* The view's pixels: inside the rulers, the scroll bars and the window's frame. */
std::vector<uint32_t> viewPixels(const Image &im) { return pixelsOf(im, kViewLeft, kViewTop, 797, 743); }

/* How many of the points every 4 pixels from a to b (model points), ends left out, are not
   white: the pixel itself or one beside it. */
int markedAlong(const Image &im, DPoint a, DPoint b, int &nSampled) {
  int n = 0;
  nSampled = 0;
  const double len = hypot(b.x - a.x, b.y - a.y);
  for (double t = 8; t < len - 8; t += 4, nSampled++) {
    const Pix p = screenOf(a.x + (b.x - a.x) * t / len, a.y + (b.y - a.y) * t / len);
    bool marked = false;
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++) marked = marked || im.at(p.x + dx, p.y + dy) != 0xFFFFFF;
    n += marked;
  }
  return n;
}

/* What the screenshots of drawingScript show. */
void expectDrawingShown(const RunFolder &folder) {
  const Image before = shotOf(folder, "before"), rect = shotOf(folder, "rect"), undone = shotOf(folder, "undone");
  const Image triangle = shotOf(folder, "triangle"), line = shotOf(folder, "line");
  int nSampled = 0;
  const DPoint kaRectCorner[4] = {kRectA, {kRectB.x, kRectA.y}, kRectB, {kRectA.x, kRectB.y}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(markedAlong(before, kaRectCorner[i], kaRectCorner[(i + 1) % 4], nSampled), 0) << "side " << i;
    EXPECT_EQ(markedAlong(rect, kaRectCorner[i], kaRectCorner[(i + 1) % 4], nSampled), nSampled) << "side " << i;
  }
  EXPECT_EQ(viewPixels(undone), viewPixels(before)) << "Undo takes the rectangle away";
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(markedAlong(undone, kaTriangle[i], kaTriangle[(i + 1) % 3], nSampled), 0) << "edge " << i;
    EXPECT_EQ(markedAlong(triangle, kaTriangle[i], kaTriangle[(i + 1) % 3], nSampled), nSampled) << "edge " << i;
  }
  /* The construction line runs across the whole view, beyond both clicks. */
  const double dx = kLineB.x - kLineA.x, dy = kLineB.y - kLineA.y;
  const DPoint farLeft = {5, kLineA.y - dy * (kLineA.x - 5) / dx}, farRight = {650, kLineA.y + dy * (650 - kLineA.x) / dx};
  EXPECT_EQ(markedAlong(triangle, farLeft, farRight, nSampled), 0);
  EXPECT_EQ(markedAlong(line, farLeft, farRight, nSampled), nSampled);
}

/* What the saved document holds: the far box and the triangle at the clicked points (the
   rectangle undone), and the construction line through both clicks. */
void expectDrawingSaved(const RunFolder &folder) {
  PatDoc **doc = patfixture::readDocFile(folder.path("drawing.PAT"));
  ASSERT_NE(doc, nullptr);
  std::vector<std::vector<DPoint>> aOutline;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) aOutline.push_back(outlineOf(p));
  std::vector<ConstrLineRec> aLine;
  for (ConstrLineRec *l = (*(*doc)->objLists)->constrLines; l; l = l->next) aLine.push_back(*l);
  disposePatDoc(doc);
  ASSERT_EQ(aOutline.size(), 2u) << "the box and the triangle";
  std::vector<DPoint> tri;
  for (const std::vector<DPoint> &o : aOutline)
    if (o.size() == 3) tri = o;
  ASSERT_EQ(tri.size(), 3u);
  for (const DPoint &corner : kaTriangle) {
    bool found = false;
    for (const DPoint &p : tri) found = found || (fabs(p.x - corner.x) < 1e-9 && fabs(p.y - corner.y) < 1e-9);
    EXPECT_TRUE(found) << corner.x << ", " << corner.y;
  }
  ASSERT_EQ(aLine.size(), 1u);
  for (const DPoint &p : {kLineA, kLineB})
    EXPECT_NEAR(aLine[0].a * p.x + aLine[0].b * p.y + aLine[0].c, 0.0, 1e-9);
}

// A rectangle drawn corner to corner is one command that one Undo takes away; three clicks and
// a click back on the first make a closed triangle; two clicks make a construction line across
// the window. The screen shows each, the saved document holds the triangle and the line.
TEST(DesignToolsE2E, DrawsARectangleUndoesItThenATriangleAndAConstructionLine) {
  RunFolder folder("drawing");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("drawing.PAT"), kaFarBox, kazSize, 2));
  folder.write("script.txt", drawingScript(folder));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath) << readFile(folder.path("trace.txt"));
  const std::string trace = readFile(folder.path("trace.txt"));
  const size_t rect = trace.find("doUndoableCmd 3 0 0 1\n"), undo = trace.find("undoCmd", rect);
  const size_t tri = trace.find("doUndoableCmd 3 0 0 3\n", undo), line = trace.find("doUndoableCmd 5 ", tri);
  ASSERT_NE(rect, std::string::npos) << trace;
  ASSERT_NE(undo, std::string::npos) << trace;
  ASSERT_NE(tri, std::string::npos) << trace;
  ASSERT_NE(line, std::string::npos) << trace;
  expectDrawingShown(folder);
  expectDrawingSaved(folder);
}

// The rectangle tool by a drag: press at one corner, move, release at the other makes the
// rectangle as two clicks do, leaves no rubber band behind, and the next palette click is the
// palette's (the outline tool chosen, which a click of its own then uses).
TEST(DesignToolsE2E, ARectangleDraggedCornerToCornerIsMadeAndLeavesNothingBehind) {
  RunFolder folder("rectdrag");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("drawing.PAT"), kaFarBox, kazSize, 2));
  const DPoint mid = {(kRectA.x + kRectB.x) / 2 + 30, (kRectA.y + kRectB.y) / 2 + 40};
  folder.write("script.txt", openDocument("drawing.PAT") + shot(folder, "before") +
                                 "click " + at(paletteButton(1)) + "\n" +
                                 "press " + at(screenOf(kRectA.x, kRectA.y)) + "\n" +
                                 "move " + at(screenOf(mid.x, mid.y)) + "\n" +
                                 "move " + at(screenOf(kRectB.x, kRectB.y)) + "\n" +
                                 "release " + at(screenOf(kRectB.x, kRectB.y)) + "\n" +
                                 "move 600 600\n" + shot(folder, "rect") +
                                 "click " + at(paletteButton(3)) + "\n" + shot(folder, "palette"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "doUndoableCmd 3 0 0 1\n"), 1) << trace;
  const Image before = shotOf(folder, "before"), rect = shotOf(folder, "rect"), palette = shotOf(folder, "palette");
  int nSampled = 0;
  const DPoint kaCorner[4] = {kRectA, {kRectB.x, kRectA.y}, kRectB, {kRectA.x, kRectB.y}};
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(markedAlong(rect, kaCorner[i], kaCorner[(i + 1) % 4], nSampled), nSampled) << "side " << i;
  /* Nothing of the band to the middle point is left: the view away from the rectangle is as
     it was before. */
  long nLeft = 0;
  const Pix a = screenOf(kRectA.x - 6, kRectA.y - 6), b = screenOf(kRectB.x + 6, kRectB.y + 6);
  for (int y = kViewTop; y < 700; y++)
    for (int x = kViewLeft; x < 790; x++) {
      if (x >= a.x && x <= b.x && y >= a.y && y <= b.y) continue;
      nLeft += rect.at(x, y) != before.at(x, y);
    }
  EXPECT_EQ(nLeft, 0) << "the rubber band is gone";
  /* The palette click chose the outline tool: its button is drawn as the chosen one. */
  const Pix button = paletteButton(3);
  EXPECT_NE(pixelsOf(palette, button.x - 10, button.y - 10, button.x + 10, button.y + 10),
            pixelsOf(rect, button.x - 10, button.y - 10, button.x + 10, button.y + 10))
      << "the palette took its click";
}

// A document saved, closed and opened again draws as it did before it was saved (nothing
// selected, since selections are not kept in the file).
TEST(DesignToolsE2E, AReopenedDocumentDrawsAsBeforeItsSave) {
  RunFolder folder("reopen");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("drawing.PAT"), kaFarBox, kazSize, 2));
  auto click = [](DPoint p) { return "click " + at(screenOf(p.x, p.y)) + "\n"; };
  folder.write("script.txt", openDocument("drawing.PAT") + "click " + at(paletteButton(1)) + "\n" +
                                 click(kRectA) + click(kRectB) + click({400, 300}) + "move 700 650\n" +
                                 "key s cmd\n" + shot(folder, "saved") + "key w cmd\n" +
                                 "key o cmd\ntext \"drawing.PAT\"\nkey return\nmove 700 650\n" +
                                 shot(folder, "reopened"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const Image saved = shotOf(folder, "saved"), reopened = shotOf(folder, "reopened");
  const Pix a = screenOf(kRectA.x - 6, kRectA.y - 6), b = screenOf(kRectB.x + 6, kRectB.y + 6);
  EXPECT_EQ(pixelsOf(reopened, a.x, a.y, b.x, b.y), pixelsOf(saved, a.x, a.y, b.x, b.y))
      << "the rectangle as it was drawn";
  const Pix c = screenOf(kaFarBox[0].x0 - 6, kaFarBox[0].y0 - 6), d = screenOf(kaFarBox[0].x1 + 6, kaFarBox[0].y1 + 6);
  EXPECT_EQ(pixelsOf(reopened, c.x, c.y, d.x, d.y), pixelsOf(saved, c.x, c.y, d.x, d.y))
      << "the box read from the file";
}

// The outline tool by typed lengths and angles: from a clicked first point, Tab steps through
// the read-out fields to the length and the angle, Return ends each edge there, and Return with
// nothing typed closes the outline. While the fields are stepped through in the drag, each one's
// selected text is highlighted in the read-out bar only, never again inside the drawing.
TEST(DesignToolsE2E, AnOutlineByTypedLengthsAndAnglesKeepsTheViewClean) {
  RunFolder folder("typedoutline");
  auto edge = [](const char *zLength, const char *zAngle) {
    return std::string("key tab\nkey tab\nkey tab\nkey tab\nkey tab\ntext \"") + zLength +
           "\"\nkey tab\ntext \"" + zAngle + "\"\n";
  };
  /* A new garment and its first pattern document, drawn in from nothing. */
  folder.write("script.txt", "click 5 740\nkey n cmd shift\ntext \"skirt.GAR\"\nkey return\n"
                             "text \"front.PAT\"\nkey return\n" + shot(folder, "before") +
                                 "click " + at(paletteButton(3)) + "\nclick 311 202\nmove 700 202\n" + edge("25", "0") +
                                 shot(folder, "typing") + "key return\n" + edge("60", "-90") +
                                 "key return\n" + edge("25", "180") + "key return\nkey return\nkey s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  /* The view's band under the ruler, where a highlight drawn at the view's origin lands (the
     rubber band runs from the first point towards the pointer, to the right below it). */
  const Image before = shotOf(folder, "before"), typing = shotOf(folder, "typing");
  EXPECT_EQ(pixelsOf(typing, kViewLeft, kViewTop, kViewLeft + 600, kViewTop + 30),
            pixelsOf(before, kViewLeft, kViewTop, kViewLeft + 600, kViewTop + 30))
      << "no field highlighted in the view";
  PatDoc **doc = patfixture::readDocFile(folder.path("front.PAT"));
  ASSERT_NE(doc, nullptr);
  ASSERT_NE((*doc)->firstPat, nullptr);
  const std::vector<DPoint> drawn = outlineOf((*doc)->firstPat);
  disposePatDoc(doc);
  ASSERT_EQ(drawn.size(), 4u) << "a closed outline of four corners";
  /* The corners relative to the first: angle 0 to the right, -90 downwards on the screen. */
  const DPoint o = drawn[0];
  double minX = o.x, minY = o.y, maxX = o.x, maxY = o.y;
  for (const DPoint &q : drawn) {
    minX = fmin(minX, q.x), maxX = fmax(maxX, q.x), minY = fmin(minY, q.y), maxY = fmax(maxY, q.y);
  }
  EXPECT_GT(maxX - minX, 0.0);
  EXPECT_NEAR(maxY - minY, 60.0 / 25.0 * (maxX - minX), 1e-6) << "60 down, 25 across";
  EXPECT_EQ(minX, o.x) << "the first edge runs to the right";
  EXPECT_EQ(minY, o.y) << "the second one down";
}

// The same drawing on the screen of a virtual X server through the SDL backend.
TEST(SdlProgram, ShowsARectangleUndoneATriangleAndAConstructionLine) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  RunFolder folder("drawing_sdl");
  seedPrefs(folder);
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("drawing.PAT"), kaFarBox, kazSize, 2));
  folder.write("script.txt", drawingScript(folder) + kQuit);
  Started run = start(folder, folder.path("script.txt"), {}, "sdl", folder.root);
  Image saved;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("saved.png"), saved); }));
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  expectDrawingShown(folder);
  expectDrawingSaved(folder);
}

}  // namespace

// A palette button's tip shows after the mouse rests on it and, once the mouse moves on, goes
// without a trace: the palette, the snap column and the ruler under it are drawn again.
TEST(DesignToolsE2E, ATipThatClosesLeavesThePaletteAndRulerAsTheyWere) {
  RunFolder folder("tipclose");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("drawing.PAT"), kaFarBox, kazSize, 2));
  const Pix button = paletteButton(2);
  folder.write("script.txt", openDocument("drawing.PAT") + "move 600 600\nwait asleep\n" +
                                 shot(folder, "before") + "move " + at(button) + "\n" +
                                 "wait seconds 2\nwait asleep\n" + shot(folder, "tip") +
                                 "move 600 600\nwait asleep\n" + shot(folder, "after"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root, {});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const Image before = shotOf(folder, "before"), tip = shotOf(folder, "tip"), after = shotOf(folder, "after");
  long nTip = 0, nLeft = 0;
  for (int y = 0; y < 768; y++)
    for (int x = 0; x < 1024; x++) {
      nTip += tip.at(x, y) != before.at(x, y);
      nLeft += after.at(x, y) != before.at(x, y);
    }
  EXPECT_GT(nTip, 50) << "the tip was shown";
  EXPECT_EQ(nLeft, 0) << "closing the tip restored what was under it";
}
