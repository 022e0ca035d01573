// Garments of other CAD systems taken the whole way a cutting room takes them: a small AAMA DXF
// file of each structure those systems write is imported by `design --import`, made into a
// marker by `marker --new-marker`, nested by `marker --nest`, read back by `marker --check`,
// then cut and plotted from the marker window. Every piece the marker holds must be the
// design piece's whole cut line (area and box), every piece placed, the saved layout legal,
// and the cut file and the plot must hold each piece's own outline with its notches inside it.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "marker/tests/cutplot.h"
#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

namespace {

using cutplot::CutPiece;
using cutplot::Pt;
using cutplot::cutPieces;
using cutplot::plotOutlines;

/* ---- DXF text ---- */

std::string groups(std::initializer_list<std::pair<int, std::string>> g) {
  std::string s;
  for (const auto &[code, value] : g) s += std::to_string(code) + "\n" + value + "\n";
  return s;
}
std::string num(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}
std::string polyline(int layer, const std::vector<Pt> &pts, bool closed) {
  std::string s = groups({{0, "POLYLINE"}, {8, std::to_string(layer)}, {66, "1"}, {70, closed ? "1" : "0"}});
  for (const Pt &p : pts)
    s += groups({{0, "VERTEX"}, {8, std::to_string(layer)}, {10, num(p.x)}, {20, num(p.y)}});
  return s + groups({{0, "SEQEND"}});
}
std::string line(int layer, Pt a, Pt b) {
  return groups({{0, "LINE"}, {8, std::to_string(layer)}, {10, num(a.x)}, {20, num(a.y)}, {11, num(b.x)},
                 {21, num(b.y)}});
}
/* A notch on layer 4 at a boundary point: its angle, and its width (a V) when not 0. */
std::string notch(Pt p, double angle, double width) {
  std::string s = groups({{0, "POINT"}, {8, "4"}, {10, num(p.x)}, {20, num(p.y)}, {50, num(angle)}});
  return width > 0 ? s + groups({{39, num(width)}}) : s;
}
std::string text(int layer, Pt p, const std::string &t) {
  return groups({{0, "TEXT"}, {8, std::to_string(layer)}, {10, num(p.x)}, {20, num(p.y)}, {40, "2"}, {1, t}});
}

/* One piece block: its entities, and the texts naming the piece, its size and fabric. */
struct Block {
  std::string name, material, entities;
};

std::string dxfFile(const std::vector<Block> &blocks) {
  std::string s = groups({{0, "SECTION"}, {2, "BLOCKS"}});
  for (const Block &b : blocks) {
    s += groups({{0, "BLOCK"}, {8, "1"}, {2, b.name}, {10, "0"}, {20, "0"}, {70, "0"}}) + b.entities;
    s += text(1, {5, 5}, "Piece Name: " + b.name) + text(1, {5, 9}, "Size: M");
    if (!b.material.empty()) s += text(1, {5, 13}, "Material: " + b.material);
    s += groups({{0, "ENDBLK"}});
  }
  s += groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
  double x = 0;
  for (const Block &b : blocks) {
    s += groups({{0, "INSERT"}, {8, "1"}, {2, b.name}, {10, num(x)}, {20, "0"}});
    x += 500;
  }
  s += text(1, {0, -50}, "UNITS: METRIC") + text(1, {0, -60}, "SAMPLE SIZE: M");
  return s + groups({{0, "ENDSEC"}, {0, "EOF"}});
}

/* ---- The fixtures ---- */

/* What a piece is once unfolded, in centimetres: its box sides (smaller first) and its area
   without the V notches cut into it. */
struct Expected {
  std::string name, fabric;
  double side1, side2, area;
  int vNotches;  /* each cuts at most 0.5 cm^2 out of the piece, never adds to it */
  int lines;     /* internal lines and darts, those of a half on both sides once unfolded */
};

struct Fixture {
  const char *name;
  std::vector<Block> blocks;
  std::vector<Expected> pieces;  /* the pieces the marker lays */
  const char *fabric;            /* --fabric, or nil */
  bool halves = false;           /* a piece is a half with a mirror line in design */
};

/* Open boundaries chained from two polylines, internal lines, a grain line and V notches, two
   of them drawn pointing out of the piece. BACK is the half of a piece cut on the fold, its
   centre back (x = 0) a mirror line on layer 6: design keeps the half with its mirror line, the
   pattern file keeps the line, and the marker lays the piece whole, 40 x 30 cm, its notches and
   internal line on both sides. */
Fixture tankTop() {
  Block back{"BACK", "", ""};
  back.entities = polyline(1, {{0, 0}, {100, 0}, {200, 0}, {200, 150}, {200, 300}}, false) +
                  polyline(1, {{200, 300}, {0, 300}, {0, 0}}, false) +
                  notch({100, 0}, 90, 4) + notch({200, 150}, 180, 4) + line(8, {50, 100}, {150, 100}) +
                  line(7, {100, 50}, {100, 250}) + line(6, {0, 0}, {0, 300});
  Block front{"FRONT", "", ""};
  front.entities = polyline(1, {{0, 0}, {90, 0}, {180, 0}, {180, 250}}, false) +
                   polyline(1, {{180, 250}, {90, 280}, {0, 250}, {0, 125}, {0, 0}}, false) +
                   notch({90, 0}, 270, 0) + notch({0, 125}, 0, 4) +
                   polyline(8, {{40, 40}, {60, 60}, {80, 40}}, false) + line(8, {90, 100}, {90, 200});
  return {"tank", {back, front}, {{"BACK", "", 30, 40, 1200, 4, 2}, {"FRONT", "", 18, 28, 477, 1, 2}}, nullptr, true};
}

/* A one-size file of slit notches and a small seven-point internal polyline inside a piece. */
Fixture oneSize() {
  Block panel{"PANEL", "", ""};
  panel.entities = polyline(1, {{0, 0}, {60, 0}, {120, 0}, {120, 80}, {0, 80}}, true) +
                   notch({60, 0}, 90, 0) + notch({120, 80}, 270, 0) +
                   polyline(8, {{50, 30}, {52, 34}, {55, 37}, {57.5, 40}, {55, 43}, {52, 42}, {50, 45}},
                            false);
  return {"onesize", {panel}, {{"PANEL", "", 8, 12, 96, 0, 1}}, nullptr};
}

/* An R12 skirt: darts drawn as internal lines and a closed sew line inside the cut line; the
   piece is its cut line, the darts and the sew line its three inner lines. */
Fixture skirt() {
  Block skirt{"SKIRT", "", ""};
  skirt.entities = polyline(1, {{0, 0}, {300, 0}, {330, 500}, {-30, 500}}, true) +
                   polyline(8, {{70, 0}, {80, 90}, {90, 0}}, false) +
                   polyline(8, {{210, 0}, {220, 90}, {230, 0}}, false) +
                   polyline(14, {{10, 10}, {290, 10}, {319, 490}, {-19, 490}}, true);
  return {"skirt", {skirt}, {{"SKIRT", "", 36, 50, 1650, 0, 3}}, nullptr};
}

/* Two fabrics: the marker of the rib lays the rib's pieces only. */
Fixture twoFabrics() {
  Block body{"BODY", "SHELL", polyline(1, {{0, 0}, {200, 0}, {200, 300}, {0, 300}}, true)};
  Block cuff{"CUFF", "RIB", polyline(1, {{0, 0}, {120, 0}, {120, 60}, {0, 60}}, true)};
  Block band{"BAND", "RIB", polyline(1, {{0, 0}, {300, 0}, {300, 40}, {0, 40}}, true)};
  return {"fabrics", {body, cuff, band}, {{"CUFF", "RIB", 6, 12, 72, 0, 0}, {"BAND", "RIB", 4, 30, 120, 0, 0}}, "RIB"};
}

/* ---- Runs ---- */

struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
};

ProgramRun runProgram(RunFolder &run, bool design, const std::vector<std::string> &args) {
  static int n = 0;
  const std::string outPath = run.at("out" + std::to_string(++n) + ".txt");
  const std::string program = run.program, resources = run.resourceFile;
  if (design) run.useDesign();
  const pid_t pid = run.start("", args, "headless", {}, outPath);
  ProgramRun r;
  r.exitCode = markerrun::exitCode(pid);
  r.out = markerrun::contents(outPath);
  r.err = run.errors(pid);
  run.program = program;
  run.resourceFile = resources;
  return r;
}

nlohmann::json parsed(const ProgramRun &r) {
  nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << "not one JSON line: " << r.out << "\n" << r.err;
  return j.is_discarded() ? nlohmann::json::object() : j;
}

const Expected *expectedPiece(const Fixture &f, const std::string &name) {
  for (const Expected &e : f.pieces)
    if (e.name == name) return &e;
  return nullptr;
}

/* The piece whose box sides these are, within tol; nil for none. */
const Expected *pieceOfSides(const Fixture &f, double a, double b, double tol) {
  if (a > b) std::swap(a, b);
  for (const Expected &e : f.pieces)
    if (std::fabs(a - e.side1) <= tol && std::fabs(b - e.side2) <= tol) return &e;
  return nullptr;
}

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void add(Pt p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
};

bool inside(Pt p, const std::vector<Pt> &poly) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

/* Whether p lies inside the polygon or on its outline (within tol). */
bool insideOrOn(Pt p, const std::vector<Pt> &poly, double tol) {
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const double dx = poly[i].x - poly[j].x, dy = poly[i].y - poly[j].y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - poly[j].x) * dx + (p.y - poly[j].y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    if (std::hypot(poly[j].x + t * dx - p.x, poly[j].y + t * dy - p.y) <= tol) return true;
  }
  return inside(p, poly);
}

class ImportedGarment : public ::testing::TestWithParam<Fixture (*)()> {};

TEST_P(ImportedGarment, IsLaidCutAndPlottedPieceByPieceAsDesignHoldsIt) {
  const Fixture f = GetParam()();
  RunFolder run(std::string("import_") + f.name);
  const std::string base = run.at(f.name);
  run.put(std::string(f.name) + ".dxf", dxfFile(f.blocks));
  const double tol = 0.05;  /* centimetres: the file's millimetres, rounded */

  /* design: every piece whole, as the expectation has it */
  ProgramRun imported = runProgram(run, true, {"--import", base + ".dxf", "--print-summary", "--out", base + ".PAT"});
  ASSERT_EQ(imported.exitCode, 0) << imported.out << imported.err;
  const nlohmann::json summary = parsed(imported);
  for (const auto &p : summary["pieces"]) {
    const Expected *e = expectedPiece(f, p.value("name", ""));
    if (!e) continue;
    EXPECT_TRUE(pieceOfSides(f, p.value("w", 0.0), p.value("h", 0.0), tol) == e) << p.dump();
    /* design holds a half with its mirror line, the lines of the half alone */
    EXPECT_EQ(p.value("internals", -1) * (p.value("mirror", false) ? 2 : 1), e->lines) << p.dump();
  }

  std::vector<std::string> made = {"--new-marker", base + ".GAR", "--out", base + ".MRK"};
  if (f.fabric) made.insert(made.end(), {"--fabric", f.fabric});
  ProgramRun marker = runProgram(run, false, made);
  ASSERT_EQ(marker.exitCode, 0) << marker.err;

  ProgramRun nested = runProgram(run, false, {"--nest", base + ".MRK", "--seconds", "2", "--seed", "1"});
  EXPECT_EQ(nested.exitCode, 0) << nested.out << nested.err;
  nlohmann::json nest = parsed(nested);
  EXPECT_GT(nest.value("pieces", 0), 0);
  EXPECT_EQ(nest.value("placed", -1), nest.value("pieces", 0)) << nested.out;
  EXPECT_TRUE(nest.value("legal", false)) << nested.out << nested.err;
  EXPECT_TRUE(nest.value("saved", false)) << "the legal layout is saved: " << nested.out;

  ProgramRun checked = runProgram(run, false, {"--check", base + ".MRK"});
  ASSERT_EQ(checked.exitCode, 0) << checked.out << checked.err;
  nlohmann::json check = parsed(checked);
  EXPECT_TRUE(check.value("legal", false));
  const int pieces = check.value("pieces", 0);
  EXPECT_EQ(check.value("placed", -1), pieces) << "every piece placed";
  ASSERT_EQ(check["entries"].size(), (size_t)pieces);
  std::map<std::string, int> perPiece;
  for (const auto &entry : check["entries"]) {
    const std::string name = entry.value("piece", "");
    const Expected *e = expectedPiece(f, name);
    ASSERT_NE(e, nullptr) << "a piece of the file, of the marker's fabric: " << entry.dump();
    perPiece[name]++;
    if (!e->fabric.empty()) {
      EXPECT_EQ(entry.value("fabric", ""), e->fabric);
    }
    const auto &b = entry["box"];
    EXPECT_EQ(pieceOfSides(f, b[2].get<double>() - b[0].get<double>(), b[3].get<double>() - b[1].get<double>(), tol),
              e)
        << "the whole piece's box: " << entry.dump();
    const double area = entry.value("area", 0.0);
    EXPECT_LE(area, e->area + 0.05) << "the whole piece's area, no notch outside: " << entry.dump();
    EXPECT_GE(area, e->area - 0.5 * e->vNotches - 0.05) << "the whole piece's area: " << entry.dump();
    EXPECT_EQ(entry.value("lines", -1), e->lines) << "its internal lines are its marks: " << entry.dump();
  }
  for (const Expected &e : f.pieces) EXPECT_GT(perPiece[e.name], 0) << e.name << " is laid";

  /* The summary of the run is the saved marker's: its versions' yields, oldest first, one for
     each version made, and the efficiency of its pieces over its length on the 150 cm fabric. */
  const auto &kept = check["versions"];
  const auto &yields = nest["yields"];
  ASSERT_EQ(yields.size(), kept.size()) << nested.out << "\n" << checked.out;
  EXPECT_EQ((int)yields.size(), nest.value("versions_made", -1)) << nested.out;
  for (size_t k = 0; k < yields.size(); k++)
    EXPECT_NEAR(yields[k].get<double>(), kept[kept.size() - 1 - k].get<double>(), 0.006) << k;
  double laid = 0;
  for (const auto &entry : check["entries"]) laid += entry.value("area", 0.0);
  const double length = nest.value("length", 0.0);
  ASSERT_GT(length, 0);
  EXPECT_NEAR(nest.value("efficiency", 0.0), laid * 100 / (length * 150), 0.01) << nested.out;
  if (f.halves) {
    bool anyHalf = false;
    for (const auto &p : summary["pieces"]) anyHalf |= p.value("mirror", false);
    EXPECT_TRUE(anyHalf) << "design holds a half with its mirror line: " << imported.out;
  }

  /* The cut file and the plot of the nested marker, from its window. */
  const std::string cut = base + ".ICT", plot = base + ".PLT";
  run.put("script.txt", cutplot::cutAndPlotScript(base + ".MRK", cut, plot));
  const pid_t gui = run.start(run.at("script.txt"), {});
  ASSERT_EQ(markerrun::exitCode(gui), 0) << run.errors(gui);
  EXPECT_EQ(run.errors(gui), "") << "every wait met";

  const std::vector<CutPiece> knife = cutPieces(markerrun::contents(cut));
  EXPECT_EQ(knife.size(), (size_t)pieces) << "one block per placed piece";
  for (const CutPiece &c : knife) {
    Box box;
    for (const Pt &p : c.outline) box.add(p);
    EXPECT_NE(pieceOfSides(f, box.x1 - box.x0, box.y1 - box.y0, tol), nullptr)
        << "the knife cuts a piece's own outline, no notch outside it: " << box.x1 - box.x0 << " x "
        << box.y1 - box.y0;
    for (const auto &[from, to] : c.slits)
      EXPECT_TRUE(insideOrOn(to, c.outline, 0.01)) << "a slit cuts into its piece at " << from.x << "," << from.y;
  }

  const std::vector<std::vector<Pt>> drawn = plotOutlines(markerrun::contents(plot));
  int outlines = 0;
  for (const auto &o : drawn) {
    Box box;
    for (const Pt &p : o) box.add(p);
    if (box.x1 - box.x0 > 100) continue;  /* the fabric's frame */
    outlines++;
    EXPECT_NE(pieceOfSides(f, box.x1 - box.x0, box.y1 - box.y0, tol), nullptr)
        << "the plot draws a piece's own outline: " << box.x1 - box.x0 << " x " << box.y1 - box.y0;
  }
  EXPECT_EQ(outlines, pieces) << "one outline per placed piece";
}

INSTANTIATE_TEST_SUITE_P(Structures, ImportedGarment, ::testing::Values(tankTop, oneSize, skirt, twoFabrics),
                         [](const ::testing::TestParamInfo<Fixture (*)()> &info) {
                           return std::string(info.param().name);
                         });

}  // namespace
