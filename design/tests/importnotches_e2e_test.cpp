// Notches of an AAMA DXF file through File > Import, then File > Export SVG and File > Plot as
// a user makes them: every notch cuts into its piece and no piece's drawn outline grows past
// its cut line. The file's notches point into the piece as the exchange format means them,
// whatever the file's ring direction (a notch without an angle takes its default direction
// from the ring) and whatever sense a file's angle or slit line has.
#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>

#include "design/exchange/tests/aamabuilder.h"
#include "design/tests/importmenu.h"
#include "design/tests/programrun.h"

namespace {

using Pt = AamaPt;

/* Two 200 x 150 mm pieces, one ring counter-clockwise, one clockwise; on each V notches (a
   width) and slits, some with an angle into the piece, some with an angle out of it, some
   without an angle, and slit lines drawn in and out. */
std::string notchedDxf() {
  AamaBuilder b;
  b.header("UNITS: METRIC");
  b.header("SAMPLE SIZE: M");
  b.beginBlock("CCW");
  b.polyline("1", {{0, 0}, {200, 0}, {200, 150}, {0, 150}}, true);
  b.point("4", {100, 0}, NAN, 90, 4);
  b.point("4", {200, 75}, NAN, 0, 4);
  b.point("4", {0, 75});
  b.point("4", {100, 150}, NAN, 90);
  b.point("4", {50, 0}, NAN, NAN, 4);
  b.text("1", {5, 5}, "Piece Name: CCW");
  b.text("1", {5, 9}, "Size: M");
  b.endBlock();
  b.beginBlock("CW");
  b.polyline("1", {{0, 0}, {0, 150}, {200, 150}, {200, 0}}, true);
  b.point("4", {100, 0}, NAN, 270, 4);
  b.point("4", {200, 75}, NAN, 180, 4);
  b.point("4", {0, 75});
  b.point("4", {100, 150}, NAN, NAN, 4);
  b.line("4", {150, 150}, {150, 160});
  b.line("4", {150, 0}, {150, 10});
  b.text("1", {5, 5}, "Piece Name: CW");
  b.text("1", {5, 9}, "Size: M");
  b.endBlock();
  b.insert("CCW", {0, 0});
  b.insert("CW", {500, 0});
  return b.text();
}
constexpr int kNotches = 5 + 6;  /* both pieces' */

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void add(Pt p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  /* Inside by more than tol, or inside or on within tol. */
  bool within(Pt p, double tol) const { return p.x >= x0 - tol && p.x <= x1 + tol && p.y >= y0 - tol && p.y <= y1 + tol; }
  bool inside(Pt p, double tol) const { return p.x > x0 + tol && p.x < x1 - tol && p.y > y0 + tol && p.y < y1 - tol; }
};

/* What a drawing holds of the pieces: each outline's points and the two-point slits drawn
   apart from it, in millimetres. */
struct Drawn {
  std::vector<std::vector<Pt>> outlines;
  std::vector<std::pair<Pt, Pt>> slits;
};

/* The SVG's polygons and polylines of the outline stroke (0.5 mm), read as a viewer reads
   their points attributes. */
Drawn svgDrawing(const std::string &svg) {
  Drawn d;
  const std::regex element(R"(<(polygon|polyline)\b([^>]*)/?>)");
  const std::regex points(R"(points\s*=\s*"([^"]*)\")"), width(R"(stroke-width\s*=\s*"([^"]*)\")");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
    const std::string attrs = (*it)[2];
    std::smatch m, w;
    if (!std::regex_search(attrs, m, points) || !std::regex_search(attrs, w, width) || std::stod(w[1]) < 0.4)
      continue;
    std::vector<Pt> pts;
    std::string list = m[1];
    std::replace(list.begin(), list.end(), ',', ' ');
    std::istringstream in(list);
    for (Pt p; in >> p.x >> p.y;) pts.push_back(p);
    if ((*it)[1] == "polygon") d.outlines.push_back(pts);
    else if (pts.size() == 2) d.slits.push_back({pts[0], pts[1]});
  }
  return d;
}

/* The HP-GL plot's pen-down runs, in millimetres at 40 plot units to the millimetre: closed
   runs are outlines, two-point runs slits. */
Drawn plotDrawing(const std::string &plt) {
  Drawn d;
  std::vector<Pt> run;
  auto endRun = [&] {
    if (run.size() >= 4 && run.front().x == run.back().x && run.front().y == run.back().y) d.outlines.push_back(run);
    else if (run.size() == 2) d.slits.push_back({run[0], run[1]});
    run.clear();
  };
  for (size_t i = 0; i + 1 < plt.size(); i++) {
    const bool pu = plt.compare(i, 2, "PU") == 0, pd = plt.compare(i, 2, "PD") == 0;
    if (!pu && !pd) {
      if (isupper((unsigned char)plt[i]) && isupper((unsigned char)plt[i + 1])) endRun();
      continue;
    }
    double x = 0, y = 0;
    int used = 0;
    if (sscanf(plt.c_str() + i + 2, " %lf,%lf%n", &x, &y, &used) != 2) continue;
    if (pu) endRun();
    run.push_back({x / 40, y / 40});
    i += 1 + (size_t)used;
  }
  endRun();
  return d;
}

/* Each outline's box is the 200 x 150 mm cut line's; every notch point lies inside it: the V
   tips on the outline and the slits' ends. */
void expectNotchesInside(const Drawn &d, const char *what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(d.outlines.size(), 2u);
  std::vector<Box> boxes;
  int tips = 0;
  for (const auto &o : d.outlines) {
    Box b;
    for (const Pt &p : o) b.add(p);
    const double w = b.x1 - b.x0, h = b.y1 - b.y0;
    EXPECT_NEAR(std::max(w, h), 200, 0.1) << "a notch outside the cut line grows the piece";
    EXPECT_NEAR(std::min(w, h), 150, 0.1) << "a notch outside the cut line grows the piece";
    for (const Pt &p : o) tips += b.inside(p, 0.5);
    boxes.push_back(b);
  }
  int slitsIn = 0;
  for (const auto &[a, z] : d.slits) {
    const Box *own = nullptr;
    for (const Box &b : boxes)
      if (b.within(a, 0.05) || b.within(z, 0.05)) own = &b;
    ASSERT_NE(own, nullptr) << "a slit at " << a.x << "," << a.y << " away from every piece";
    EXPECT_TRUE(own->within(a, 0.05) && own->within(z, 0.05)) << "a slit out of its piece at " << a.x << "," << a.y;
    slitsIn += own->inside(a, 0.5) || own->inside(z, 0.5);
  }
  /* The plot runs a slit out and back along the outline; the SVG draws it apart. */
  EXPECT_EQ(tips + slitsIn, kNotches) << "every notch cut into its piece";
}

TEST(ImportNotchesE2E, EveryNotchOfTheFileCutsIntoItsPieceInTheSvgAndThePlot) {
  RunFolder folder("importnotches");
  folder.write("notched.dxf", notchedDxf());
  const DialogAt device = ruled(420, 240);
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"start.GAR\"\nkey return\nkey escape\n" + importItem(1) +
                   "text \"notched.dxf\"\nkey return\ntext \"style.GAR\"\nkey return\n" +
                   menuChoice(kFileLeft, itemMiddle(7)) + "text \"style.PAT\"\nkey return\n" +
                   "menu 1002 17\nkey return\n" +  /* Export SVG, the base size */
                   menuChoice(kFileLeft, itemMiddle(14)) + clickAt(device, 200, 330, 220, 400) +
                   "text \"style.PLT\"\nkey return\n");  /* Plot, to a file */
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_OPENER_LOG=" + folder.path("opener.log")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string svg = readFile(folder.path("style-M.svg")), plt = readFile(folder.path("style.PLT"));
  ASSERT_FALSE(svg.empty()) << readFile(run.errPath);
  ASSERT_FALSE(plt.empty()) << readFile(run.errPath);
  expectNotchesInside(svgDrawing(svg), "SVG");
  expectNotchesInside(plotDrawing(plt), "HP-GL plot");
}

}  // namespace
