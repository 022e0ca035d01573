// Files in the structures other systems write (a half piece chained from open polylines with its
// fold line, closed boundaries in inches, one size and fifteen, notches of every kind, drill
// holes, internal lines, grain lines, a drawing program's R12 file with its layout blocks),
// each imported, exported in every format, read by an independent reader (ezdxf, through
// dxfcheck.py) with no audit error, imported again and exported again: both exports hold the same pieces, layer by layer, within the file's
// tolerance, and the first holds what the file had.
#include <nlohmann/json.hpp>

#include <math.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "design/exchange/tests/aamabuilder.h"
#include "importrun.h"

namespace {

using nlohmann::json;

/* A half piece of 254 by 300 mm folded along x = 0, its boundary three open polylines chained
   end to end, with notches of every kind, a drill hole, an internal line with its text, a sew
   line, an annotation and a vertical grain. */
std::string foldedHalf() {
  AamaBuilder b;
  b.header("Units: Metric");
  b.header("Sample Size: M");
  b.header("Style Name: FOLDED");
  b.beginBlock("HALF");
  b.polyline("1", {{0, 0}, {254, 0}, {254, 300}});
  b.polyline("1", {{254, 300}, {0, 300}});
  b.polyline("1", {{0, 300}, {0, 0}});
  b.line("6", {0, 300}, {0, 0});
  b.point("4", {127, 0}, 6, 90);       // mid-edge
  b.point("4", {254, 300}, 5, 225);    // on a vertex
  b.point("80", {254, 150}, 6, 180);   // T
  b.point("82", {127, 300}, 5, 270, 3);  // check, 3 mm wide
  b.point("81", {60, 300}, 4, 270, 5);    // castle, 5 mm wide
  b.point("83", {200, 0}, 4, 90);         // U
  b.line("4", {254, 60}, {248, 60});   // slit drawn as a line
  b.point("4", {254, 100}, 5, 180);    // two notches 10 mm apart
  b.point("4", {254, 110}, 5, 180);
  b.point("13", {60, 150});            // drill hole
  b.line("8", {30, 40}, {30, 260});    // internal line
  b.text("8", {35, 150}, "POCKET");     // and its text
  b.text("15", {60, 200}, "CUT 2");     // an annotation
  b.polyline("14", {{0, 10}, {244, 10}, {244, 290}, {0, 290}});  // sew line, open at the fold
  b.line("7", {120, 50}, {120, 250});  // grain along y
  b.text("1", {100, 100}, "Piece Name: HALF");
  b.text("1", {100, 100}, "Size: M");
  b.text("1", {150, 220}, "Annotation: LEFT FRONT");  // the piece texts, each where it stands
  b.text("1", {150, 240}, "Category: SHELL");
  b.text("1", {150, 260}, "FUSED");
  b.endBlock();
  b.insert("HALF", {0, 0});
  return b.text();
}

/* Two closed pieces in inches, one size, one inserted turned a quarter. */
std::string inchPieces() {
  AamaBuilder b;
  b.header("Units: English");
  b.header("Style Name: CUFFS");
  for (const char *name : {"CUFF", "BAND"}) {
    const double w = name[0] == 'C' ? 10 : 16;
    b.beginBlock(name);
    b.polyline("1", {{0, 0}, {w, 0}, {w, 3}, {0, 3}, {0, 0}}, true);
    b.point("4", {w / 2, 0}, 0.25, 90);
    b.point("4", {w, 1.5}, 0.25, 180);
    b.point("13", {1, 1.5});
    b.line("7", {1, 1}, {w - 1, 1});
    b.text("1", {1, 1}, std::string("Piece Name: ") + name);
    b.text("1", {1, 1}, "Size: 50");
    if (name[0] == 'C') b.text("1", {5.3, 1.7}, "FUSED");  // a piece text between whole inches
    b.endBlock();
    b.insert(name, {name[0] == 'C' ? 0.0 : 20.0, 0}, name[0] == 'C' ? 0.0 : 90.0);  // BAND turned
  }
  return b.text();
}

/* One piece in fifteen sizes, a block each, in millimetres; its top is a curve through three
   layer-3 points whose rise grows unevenly from size to size. */
std::vector<AamaPt> sizeOutline(int i) {
  const double d = 4.0 * (i - 4), w = 300 + d, h = 500 + 2 * d;
  const double rise = 10 + 0.5 * (i - 4) * (i - 4);
  return {{0, 0}, {w, 0}, {w, h}, {0.75 * w, h + 0.7 * rise}, {0.5 * w, h + rise},
          {0.25 * w, h + 0.7 * rise}, {0, h}};
}

std::string fifteenSizes() {
  AamaBuilder b;
  b.header("Units: Metric");
  b.header("Sample Size: 40");
  for (int i = 0; i < 15; i++) {
    const std::string size = std::to_string(32 + 2 * i);
    const double d = 4.0 * (i - 4);
    b.beginBlock("FRONT_" + size);
    const std::vector<AamaPt> outline = sizeOutline(i);
    b.polyline("1", outline, true);
    for (size_t k = 3; k < 6; k++) b.point("3", outline[k]);
    b.point("4", {150 + d / 2, 0}, 6, 90);
    b.line("7", {50, 100}, {250, 100});
    b.text("1", {10, 10}, "Piece Name: FRONT");
    b.text("1", {10, 10}, "Size: " + size);
    b.endBlock();
    b.insert("FRONT_" + size, {0, 0});
  }
  return b.text();
}

/* A piece 120 by 80 mm cut, its sew line 10 mm inside on layer 14, three sizes of a block
   each, with notches on the cut line (one on a corner, one mid-edge, a T), a drill hole, an
   internal line and a grain line. */
std::string cutAndSew() {
  AamaBuilder b;
  b.header("Units: Metric");
  b.header("Sample Size: M");
  b.header("Style Name: seam");
  const char *sizes[] = {"S", "M", "L"};
  for (int i = 0; i < 3; i++) {
    const double d = 6.0 * (i - 1);
    b.beginBlock(std::string("P_") + sizes[i]);
    b.polyline("1", {{0, 0}, {120 + d, 0}, {120 + d, 80 + d}, {0, 80 + d}}, true);
    b.polyline("14", {{10, 10}, {110 + d, 10}, {110 + d, 70 + d}, {10, 70 + d}}, true);
    b.point("4", {120 + d, 0}, 6, 135);
    b.point("4", {60, 0}, 6, 90);
    b.point("80", {120 + d, 40}, 5, 180);
    b.point("13", {40, 40});
    b.line("8", {30, 20}, {30, 60});
    b.line("7", {60, 20}, {60, 60});
    b.text("1", {50, 50}, "Piece Name: P");
    b.text("1", {50, 50}, std::string("Size: ") + sizes[i]);
    b.endBlock();
    b.insert(std::string("P_") + sizes[i], {0, 0});
  }
  return b.text();
}

/* A drawing program's R12 export: CR LF line ends, its model and paper space blocks, and a
   skirt piece 300 by 600 mm whose grain runs along y. */
std::string r12Skirt() {
  AamaBuilder b;
  b.header("Units: Metric");
  b.beginBlock("$MODEL_SPACE");
  b.endBlock();
  b.beginBlock("$PAPER_SPACE");
  b.endBlock();
  b.beginBlock("SKIRT");
  b.polyline("1", {{0, 0}, {300, 0}, {300, 600}, {0, 600}, {0, 0}});
  b.point("4", {150, 600}, 8, 270);
  b.line("7", {150, 100}, {150, 500});
  b.text("1", {100, 100}, "Piece Name: SKIRT");
  b.text("1", {100, 100}, "Size: 38");
  b.endBlock();
  b.insert("SKIRT", {0, 0});
  return b.text("\r\n");
}

/* Per block of an ezdxf reading: its boundary's box and vertex count, the count of points and
   of lines on each layer, and the points and lines relative to the boundary's corner. */
struct BlockShape {
  double w = 0, h = 0;
  size_t vertices = 0;
  std::vector<std::vector<double>> boundary;  /* relative to the corner */
  std::map<std::string, std::vector<std::vector<double>>> points, lines;
  /* The polylines of the other layers (internal lines, sew lines, cut-outs), each its vertices
     relative to the corner, sorted. */
  std::map<std::string, std::vector<std::vector<std::vector<double>>>> others;
};

std::map<std::string, BlockShape> shapes(const json &e) {
  std::map<std::string, BlockShape> out;
  for (const json &b : e["blocks"]) {
    BlockShape s;
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const json &pl : b["polylines"]) {
      if (pl["layer"] != "1") continue;
      s.vertices = pl["xy"].size();
      for (const json &p : pl["xy"]) {
        x0 = std::min(x0, p[0].get<double>()), x1 = std::max(x1, p[0].get<double>());
        y0 = std::min(y0, p[1].get<double>()), y1 = std::max(y1, p[1].get<double>());
      }
    }
    s.w = x1 - x0;
    s.h = y1 - y0;
    for (const json &pl : b["polylines"])
      if (pl["layer"] == "1")
        for (const json &p : pl["xy"]) s.boundary.push_back({p[0].get<double>() - x0, p[1].get<double>() - y0});
    for (const json &pl : b["polylines"]) {
      if (pl["layer"] == "1") continue;
      std::vector<std::vector<double>> xy;
      for (const json &p : pl["xy"]) xy.push_back({p[0].get<double>() - x0, p[1].get<double>() - y0});
      std::sort(xy.begin(), xy.end());
      /* A closed polyline repeats its first vertex, which need not be the same one each time. */
      xy.erase(std::unique(xy.begin(), xy.end(),
                           [](const std::vector<double> &a, const std::vector<double> &b) {
                             return fabs(a[0] - b[0]) < 1e-6 && fabs(a[1] - b[1]) < 1e-6;
                           }),
               xy.end());
      s.others[pl["layer"].get<std::string>()].push_back(xy);
    }
    for (auto &kv : s.others) std::sort(kv.second.begin(), kv.second.end());
    /* Points with their angle (a notch's direction; 0 for points that have none). */
    for (auto it = b["pointsXY"].begin(); it != b["pointsXY"].end(); ++it)
      for (const json &p : it.value())
        s.points[it.key()].push_back({p[0].get<double>() - x0, p[1].get<double>() - y0,
                                      p.size() > 2 ? p[2].get<double>() : 0.0});
    for (auto it = b["linesXY"].begin(); it != b["linesXY"].end(); ++it)
      for (const json &l : it.value())
        s.lines[it.key()].push_back({l[0].get<double>() - x0, l[1].get<double>() - y0,
                                     l[2].get<double>() - x0, l[3].get<double>() - y0});
    for (auto &kv : s.points) std::sort(kv.second.begin(), kv.second.end());
    for (auto &kv : s.lines) std::sort(kv.second.begin(), kv.second.end());
    out[b["name"].get<std::string>()] = s;
  }
  return out;
}

/* The lower left corner of a block's boundary (layer 1). */
std::vector<double> corner(const json &b) {
  double x0 = 1e18, y0 = 1e18;
  for (const json &pl : b["polylines"])
    if (pl["layer"] == "1")
      for (const json &p : pl["xy"]) x0 = std::min(x0, p[0].get<double>()), y0 = std::min(y0, p[1].get<double>());
  return {x0, y0};
}

/* Every point of from lies within tol of one of to. */
void expectPointsAmong(const std::vector<std::vector<double>> &from,
                       const std::vector<std::vector<double>> &to, double tol) {
  for (const std::vector<double> &p : from) {
    double best = 1e18;
    for (const std::vector<double> &q : to) best = std::min(best, hypot(p[0] - q[0], p[1] - q[1]));
    EXPECT_LT(best, tol) << p[0] << "," << p[1];
  }
}

/* The two readings hold the same blocks, boundaries, and points and lines on each layer, the
   coordinates within tol. A curve the second import made a spline through the first export's
   curve points goes out as its evaluated points: its boundary then passes through every vertex
   of the first, and its curve and turn points (layers 3 and 2) are those of the curve. */
void expectSameShapes(const json &a, const json &b, double tol) {
  const auto sa = shapes(a), sb = shapes(b);
  ASSERT_EQ(sa.size(), sb.size());
  for (const auto &[name, x] : sa) {
    SCOPED_TRACE(name);
    ASSERT_EQ(sb.count(name), 1u);
    const BlockShape &y = sb.at(name);
    EXPECT_NEAR(x.w, y.w, tol);
    EXPECT_NEAR(x.h, y.h, tol);
    const bool respline = x.vertices != y.vertices;
    expectPointsAmong(x.vertices < y.vertices ? x.boundary : y.boundary,
                      x.vertices < y.vertices ? y.boundary : x.boundary, tol);
    for (auto which : {&BlockShape::points, &BlockShape::lines}) {
      const auto &px = x.*which, &py = y.*which;
      ASSERT_EQ(px.size(), py.size());
      for (const auto &[layer, list] : px) {
        SCOPED_TRACE("layer " + layer);
        if (respline && which == &BlockShape::points && (layer == "2" || layer == "3")) continue;
        ASSERT_EQ(py.count(layer), 1u);
        const auto &other = py.at(layer);
        ASSERT_EQ(list.size(), other.size());
        for (size_t i = 0; i < list.size(); i++)
          for (size_t k = 0; k < list[i].size(); k++)
            EXPECT_NEAR(list[i][k], other[i][k], k < 2 || which == &BlockShape::lines ? tol : 0.01)
                << (k == 2 ? "the angle" : "");
      }
    }
    // The internal lines, sew lines and cut-outs, vertex by vertex.
    ASSERT_EQ(x.others.size(), y.others.size());
    for (const auto &[layer, list] : x.others) {
      SCOPED_TRACE("polylines of layer " + layer);
      ASSERT_EQ(y.others.count(layer), 1u);
      const auto &other = y.others.at(layer);
      ASSERT_EQ(list.size(), other.size());
      for (size_t i = 0; i < list.size(); i++) {
        if (respline) {
          expectPointsAmong(list[i].size() < other[i].size() ? list[i] : other[i],
                            list[i].size() < other[i].size() ? other[i] : list[i], tol);
          continue;
        }
        ASSERT_EQ(list[i].size(), other[i].size());
        for (size_t k = 0; k < list[i].size(); k++)
          for (size_t j = 0; j < 2; j++) EXPECT_NEAR(list[i][k][j], other[i][k][j], tol);
      }
    }
  }
}

struct Case {
  const char *name;
  std::string text;
  double tol;          /* the file's tolerance, file units */
  size_t blocks[3];    /* blocks written in formats 1, 2, 3 */
  std::vector<std::string> importArgs = {};  /* added to both imports */
  std::vector<std::string> exportArgs = {};  /* added to both exports */
};

/* The file imported, exported in each format, read by ezdxf, imported and exported again. */
void roundTrip(const Case &c) {
  RunFolder folder(std::string("dxfroundtrip_") + c.name);
  folder.write(std::string(c.name) + ".dxf", c.text);
  for (const char *format : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("format ") + format);
    const std::string stem = std::string(c.name) + format;
    const std::string out1 = folder.path(stem + "A.DXF"), out2 = folder.path(stem + "B.DXF");
    auto args = [&](std::vector<std::string> a) {
      a.insert(a.end(), c.importArgs.begin(), c.importArgs.end());
      a.insert(a.end(), c.exportArgs.begin(), c.exportArgs.end());
      return a;
    };
    ImportRun first = runDesign(folder, args({"--import", folder.path(std::string(c.name) + ".dxf"),
                                              "--print-summary", "--export-dxf", out1, "--format", format}));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const json s1 = summaryOf(first);
    const json e1 = ezdxfRead(folder, out1);
    EXPECT_EQ(e1["unfixed"], 0);
    EXPECT_EQ(e1["blocks"].size(), c.blocks[format[0] - '1']) << e1.dump();
    ImportRun again = runDesign(folder, args({"--import", out1, "--print-summary", "--export-dxf", out2,
                                              "--format", format}));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const json s2 = summaryOf(again);
    // Clean files, and our own exports of them, import without a warning.
    EXPECT_EQ(first.err.find("WARNING"), std::string::npos) << first.err;
    EXPECT_EQ(again.err.find("WARNING"), std::string::npos) << again.err;
    const json e2 = ezdxfRead(folder, out2);
    EXPECT_EQ(e2["unfixed"], 0);
    // The pieces of both imports, and both exports entity by entity.
    ASSERT_EQ(s1["pieces"].size(), s2["pieces"].size()) << s1.dump() << "\n" << s2.dump();
    for (size_t i = 0; i < s1["pieces"].size(); i++) {
      const json &p = s1["pieces"][i];
      const json *q = nullptr;
      for (const json &x : s2["pieces"])
        if (x["name"] == p["name"]) q = &x;
      ASSERT_NE(q, nullptr) << p.dump();
      EXPECT_EQ(p["notches"], (*q)["notches"]);
      EXPECT_EQ(p["mirror"], (*q)["mirror"]);
      EXPECT_EQ(p["internals"], (*q)["internals"]);
      EXPECT_EQ(p["size"], (*q)["size"]);
    }
    // The texts of the internal lines and the annotations come back (the rule labels
    // beside them are numbered afresh by each export).
    auto plainTexts = [](const json &b, const char *layer) {
      std::vector<std::string> kept;
      for (const json &t : b["texts"].value(layer, json::array()))
        if (t.get<std::string>().rfind("#", 0) != 0) kept.push_back(t.get<std::string>());
      std::sort(kept.begin(), kept.end());  /* in no particular order */
      return json(kept);
    };
    for (const json &b1 : e1["blocks"])
      for (const json &b2 : e2["blocks"]) {
        if (b1["name"] != b2["name"]) continue;
        for (const char *layer : {"1", "8", "15"})
          EXPECT_EQ(plainTexts(b1, layer), plainTexts(b2, layer)) << b1["name"] << " layer " << layer;
      }
    const double cm = std::string(c.name) == "inch" ? 1 / 2.54 : 10.0;
    expectSameShapes(e1, e2, std::max(c.tol, 0.01 * cm));
    // What the file had is in the first export.
    for (const json &b : e1["blocks"]) {
      SCOPED_TRACE(b["name"].get<std::string>());
      if (std::string(c.name) == "seam") {
        // The cut line on layer 1, the sew line 10 mm inside it on layer 14, the notches of
        // the cut line on both.
        const std::string name = b["name"].get<std::string>();
        const BlockShape piece = shapes(e1).at(name);
        const double d = name.size() > 2 && name.substr(name.size() - 2) == "_S"   ? -6.0
                         : name.size() > 2 && name.substr(name.size() - 2) == "_L" ? 6.0
                                                                                    : 0.0;
        EXPECT_NEAR(piece.w, 120 + d, 0.152);
        EXPECT_NEAR(piece.h, 80 + d, 0.152);
        ASSERT_EQ(piece.others.count("14"), 1u) << "the sew line";
        double sx0 = 1e9, sx1 = -1e9, sy0 = 1e9, sy1 = -1e9;
        for (const std::vector<double> &p : piece.others.at("14")[0]) {
          sx0 = std::min(sx0, p[0]), sx1 = std::max(sx1, p[0]);
          sy0 = std::min(sy0, p[1]), sy1 = std::max(sy1, p[1]);
        }
        EXPECT_NEAR(sx0, 10, 0.152);
        EXPECT_NEAR(sx1, 110 + d, 0.152);
        EXPECT_NEAR(sy0, 10, 0.152);
        EXPECT_NEAR(sy1, 70 + d, 0.152);
        EXPECT_EQ(b["points"].value("4", 0), 4) << "two notches on each line";
        EXPECT_EQ(b["points"].value("80", 0), 2) << "the T notch on each line";
        EXPECT_EQ(b["points"].value("13", 0), 1) << "the drill hole";
        EXPECT_EQ(b["lines"].value("7", 0), 1) << "the grain line";
      } else if (std::string(c.name) == "fold") {
        EXPECT_EQ(b["lines"].value("6", 0), 1) << "the fold line";
        EXPECT_EQ(b["points"].value("4", 0), 4) << "the layer-4 notch points";
        EXPECT_EQ(b["lines"].value("4", 0), 1) << "the slit";
        EXPECT_EQ(b["points"].value("80", 0), 1) << "the T notch";
        EXPECT_EQ(b["points"].value("82", 0), 1) << "the check notch";
        EXPECT_EQ(b["points"].value("81", 0), 1) << "the castle notch";
        EXPECT_EQ(b["points"].value("83", 0), 1) << "the U notch";
        EXPECT_EQ(b["points"].value("13", 0), 1) << "the drill hole";
        long internals = 0;
        for (const json &pl : b["polylines"]) internals += pl["layer"] == "8";
        EXPECT_EQ(internals, 1) << "the internal line";
        long sew = 0;
        for (const json &pl : b["polylines"]) sew += pl["layer"] == "14";
        EXPECT_EQ(sew, 1) << "the sew line";
        EXPECT_EQ(plainTexts(b, "8"), json::array({"POCKET"})) << "the internal line's text";
        EXPECT_EQ(plainTexts(b, "15"), json::array({"CUT 2"})) << "the annotation";
        // The piece texts on the boundary's layer, the keyed ones with their keys.
        const json pieceTexts = plainTexts(b, "1");
        for (const char *t : {"Annotation: LEFT FRONT", "Category: SHELL", "FUSED"})
          EXPECT_NE(std::find(pieceTexts.begin(), pieceTexts.end(), t), pieceTexts.end())
              << t << " in " << pieceTexts.dump();
        // Each where the file had it, from the piece's corner, within a millimetre (the frame
        // of a text of a piece the export turns back is turned in whole units).
        for (const json *e : {&e1})
          for (const json &bb : (*e)["blocks"])
            for (const auto &[text, x, y] : {std::tuple<const char *, double, double>{"Annotation: LEFT FRONT", 150, 220},
                                             {"Category: SHELL", 150, 240}, {"FUSED", 150, 260}, {"CUT 2", 60, 200}}) {
              SCOPED_TRACE(text);
              const json &at = bb["textsXY"].value(text, json());
              ASSERT_TRUE(at.is_array()) << bb["textsXY"].dump();
              EXPECT_NEAR(at[0].get<double>() - corner(bb)[0], x, 1.1);
              EXPECT_NEAR(at[1].get<double>() - corner(bb)[1], y, 1.1);
            }
      } else {
        EXPECT_EQ(b["points"].value("4", 0), c.name[0] == 'i' ? 2 : 1);
      }
      if (std::string(c.name) == "r12") {
        // Upright as the file had it, its grain along y: not turned a quarter.
        const BlockShape skirt = shapes(e1).at(b["name"].get<std::string>());
        EXPECT_NEAR(skirt.w, 300, 0.152);
        EXPECT_NEAR(skirt.h, 600, 0.152);
        ASSERT_EQ(skirt.lines.count("7"), 1u);
        const std::vector<double> &g = skirt.lines.at("7")[0];
        EXPECT_NEAR(g[0], g[2], 0.01) << "the grain line runs along y";
      }
    }
    // The style name the file gave, or its name.
    const std::string style = std::string("Style Name: ") +
                              (c.name[0] == 'f' ? "FOLDED" : c.name[0] == 'i' ? "CUFFS" : c.name);
    if (std::string(c.name) == "seam") {
      // Both imports: the sew line the outline, the cut line its seam allowance.
      for (const json *s : {&s1, &s2}) {
        ASSERT_EQ((*s)["pieces"].size(), 1u);
        EXPECT_NEAR((*s)["pieces"][0]["w"].get<double>(), 10, 0.02) << s->dump();
        EXPECT_NEAR((*s)["pieces"][0]["h"].get<double>(), 6, 0.02) << s->dump();
        EXPECT_EQ((*s)["pieces"][0]["internals"], 1) << "the internal line alone";
      }
    }
    bool styled = false;
    for (const json &t : e1["texts"]) styled = styled || t == style;
    EXPECT_TRUE(styled) << e1["texts"].dump();
    if (std::string(c.name) == "fold") {
      const json &half = s1["pieces"][0];
      EXPECT_EQ(half["mirror"], true);
      EXPECT_NEAR(half["w"].get<double>(), 50.8, 0.02) << "unfolded, twice the half";
    }
    if (std::string(c.name) == "inch") {
      EXPECT_EQ(s1["garment"]["sizes"], 1) << "the file's one size";
      // The cuff's text where the file had it, from the piece's corner (the export writes
      // the document's millimetres), to a model unit (2 mm: a text's frame is held in whole
      // model units).
      for (const json &bb : e1["blocks"]) {
        if (bb["name"].get<std::string>().rfind("CUFF", 0) != 0) continue;
        const json &at = bb["textsXY"].value("FUSED", json());
        ASSERT_TRUE(at.is_array()) << bb["textsXY"].dump();
        EXPECT_NEAR(at[0].get<double>() - corner(bb)[0], 5.3 * 25.4, 2.0);
        EXPECT_NEAR(at[1].get<double>() - corner(bb)[1], 1.7 * 25.4, 2.0);
      }
      // The pieces lie as the file placed them, the turned one turned: the exports' inserts
      // place their unturned blocks back (one grain along y, the other along x).
      const json source = ezdxfRead(folder, folder.path("inch.dxf"));
      auto cmPerUnit = [](const json &e) {  /* by the file's units text */
        for (const json &t : e["texts"])
          if (t == "Units: English") return 2.54;
        return 0.1;
      };
      const double tolCm = 0.0152;
      for (const char *piece : {"CUFF", "BAND"}) {
        SCOPED_TRACE(piece);
        const json &want = source["placed"][piece];
        const double kWant = 2.54;
        for (const json *e : {&e1, &e2})
          for (auto it = (*e)["placed"].begin(); it != (*e)["placed"].end(); ++it) {
            if (it.key().rfind(piece, 0) != 0) continue;
            const json &got = it.value();
            const double k = cmPerUnit(*e);
            EXPECT_NEAR(got["w"].get<double>() * k, want["w"].get<double>() * kWant, tolCm) << got.dump();
            EXPECT_NEAR(got["h"].get<double>() * k, want["h"].get<double>() * kWant, tolCm) << got.dump();
            ASSERT_EQ(got["notches"].size(), want["notches"].size());
            for (size_t n = 0; n < got["notches"].size(); n++)
              for (size_t j = 0; j < 2; j++)
                EXPECT_NEAR(got["notches"][n][j].get<double>() * k,
                            want["notches"][n][j].get<double>() * kWant, tolCm);
          }
      }
    }
    if (std::string(c.name) == "sizes") {
      EXPECT_EQ(s1["pieces"][0]["sizes"], 15);
      // Every size's boundary as its block had it, the curve points included, within the
      // file's tolerance (0.152 mm) at every vertex.
      if (format[0] == '2') {
        for (const json &b : e1["blocks"]) {
          const std::string name = b["name"];
          SCOPED_TRACE(name);
          const int i = (std::stoi(name.substr(6)) - 32) / 2;
          const std::vector<AamaPt> want = sizeOutline(i);
          std::vector<AamaPt> got;
          double x0 = 1e18, y0 = 1e18;
          for (const json &pl : b["polylines"])
            if (pl["layer"] == "1")
              for (const json &p : pl["xy"]) {
                got.push_back({p[0].get<double>(), p[1].get<double>()});
                x0 = std::min(x0, got.back().x), y0 = std::min(y0, got.back().y);
              }
          for (AamaPt w : want) {
            double best = 1e18;
            for (AamaPt g : got) best = std::min(best, hypot(g.x - x0 - w.x, g.y - y0 - w.y));
            EXPECT_LT(best, 0.152) << w.x << "," << w.y;
          }
          EXPECT_EQ(b["points"].value("3", 0), 3) << "the curve points go out as curve points";
        }
      }
    }
  }
}

/* One test per structure, so that they run side by side. */
TEST(DxfRoundTrip, AHalfPieceChainedWithItsFoldLineAndEveryNotchKind) {
  roundTrip({"fold", foldedHalf(), 0.152, {1, 1, 1}});
}
TEST(DxfRoundTrip, InchPiecesOfOneSizeOneInsertedTurned) { roundTrip({"inch", inchPieces(), 0.006, {2, 2, 2}}); }
TEST(DxfRoundTrip, AFifteenSizeNestWithCurvePoints) {
  roundTrip({"sizes", fifteenSizes(), 0.152, {1, 15, 1}});
}
TEST(DxfRoundTrip, ACutLineAndItsSewLineAsTheOutlineWithItsSeamAllowance) {
  roundTrip({"seam", cutAndSew(), 0.152, {1, 3, 1}, {"--sew-lines", "outline"}, {"--cut-line", "boundary"}});
}
/* The sizes picked of the fifteen, each to a file of its own (format 1 with sizes): each
   file reads with no audit error and holds that size's piece, which imports again without a
   word as the one size it is, its boundary the size's within the tolerance. */
TEST(DxfRoundTrip, PickedSizesOfTheFifteenGoToFilesOfTheirOwnAndComeBack) {
  RunFolder folder("dxfroundtrip_picked");
  folder.write("sizes.dxf", fifteenSizes());
  ImportRun first = runDesign(folder, {"--import", folder.path("sizes.dxf"), "--print-summary",
                                       "--export-dxf", folder.path("OUT.DXF"), "--format", "1",
                                       "--sizes", "34,40,60"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(summaryOf(first)["exported"].size(), 3u) << summaryOf(first).dump();
  for (const auto &[size, index] : {std::pair<const char *, int>{"34", 1}, {"40", 4}, {"60", 14}}) {
    SCOPED_TRACE(size);
    const std::string file = folder.path(std::string("OUT-") + size + ".DXF");
    const json e = ezdxfRead(folder, file);
    EXPECT_EQ(e["unfixed"], 0);
    ASSERT_EQ(e["blocks"].size(), 1u) << e.dump();
    std::vector<AamaPt> got;
    double x0 = 1e18, y0 = 1e18;
    for (const json &pl : e["blocks"][0]["polylines"])
      if (pl["layer"] == "1")
        for (const json &p : pl["xy"]) {
          got.push_back({p[0].get<double>(), p[1].get<double>()});
          x0 = std::min(x0, got.back().x), y0 = std::min(y0, got.back().y);
        }
    for (AamaPt w : sizeOutline(index)) {
      double best = 1e18;
      for (AamaPt g : got) best = std::min(best, hypot(g.x - x0 - w.x, g.y - y0 - w.y));
      EXPECT_LT(best, 0.152) << w.x << "," << w.y;
    }
    ImportRun again = runDesign(folder, {"--import", file, "--print-summary"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err.find("WARNING"), std::string::npos) << again.err;
    const json s = summaryOf(again);
    ASSERT_EQ(s["pieces"].size(), 1u) << s.dump();
    EXPECT_EQ(s["pieces"][0]["size"], size);
    EXPECT_EQ(s["garment"]["sizes"], 1);
  }
}
TEST(DxfRoundTrip, ADrawingProgramsR12FileWithLayoutBlocks) { roundTrip({"r12", r12Skirt(), 0.152, {1, 1, 1}}); }


/* The half piece's texts over four round trips: each trip's export holds them where the first
   one did. The piece's grain runs along y, so every export turns it back a quarter and every
   import turns it again. */
TEST(DxfRoundTrip, TextsOfAPieceTheExportTurnsBackStayWhereTheyAreTripAfterTrip) {
  RunFolder folder("dxfroundtrip_textstay");
  folder.write("trip0.DXF", foldedHalf());
  std::map<std::string, std::vector<double>> first;
  for (int trip = 1; trip <= 4; trip++) {
    SCOPED_TRACE(trip);
    const std::string in = folder.path("trip" + std::to_string(trip - 1) + ".DXF");
    const std::string out = folder.path("trip" + std::to_string(trip) + ".DXF");
    ImportRun run = runDesign(folder, {"--import", in, "--export-dxf", out, "--format", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json e = ezdxfRead(folder, out);
    ASSERT_EQ(e["blocks"].size(), 1u);
    const json &b = e["blocks"][0];
    const std::vector<double> c = corner(b);
    for (const char *text : {"Annotation: LEFT FRONT", "Category: SHELL", "FUSED", "CUT 2", "POCKET"}) {
      SCOPED_TRACE(text);
      const json &at = b["textsXY"].value(text, json());
      ASSERT_TRUE(at.is_array()) << b["textsXY"].dump();
      const std::vector<double> rel = {at[0].get<double>() - c[0], at[1].get<double>() - c[1]};
      if (trip == 1) {
        first[text] = rel;
        continue;
      }
      EXPECT_NEAR(rel[0], first[text][0], 1e-6);
      EXPECT_NEAR(rel[1], first[text][1], 1e-6);
    }
  }
}

}  // namespace
