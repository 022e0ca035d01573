// `design --import FILE [--plain] [--print-summary] [--out DOC.PAT]`: whole-program runs on the
// reader's fixtures, a damaged file, a missing file and bad command lines.
#include <set>
#include <sstream>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "design/exchange/tests/aamabuilder.h"
#include "importrun.h"

namespace {

using nlohmann::json;

TEST(ImportCommandLine, BlockPerSizeFileIsSummarised) {
  RunFolder folder("import_sizes");
  ImportRun r = runDesign(folder, {"--import", fixture("aama_sizes.dxf"), "--print-summary"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json j = summaryOf(r);
  EXPECT_EQ(j["mode"], "aama");
  EXPECT_EQ(j["units"], "english");
  EXPECT_EQ(j["blocks"], 8);  // the writer's two layout blocks and 2 pieces x 3 sizes
  EXPECT_EQ(j["inserts"], 6);
  EXPECT_TRUE(j["messages"].is_array());
  // Each code once with its count: the six ATTDEF entities give one entry of code 11.
  std::set<int> codes;
  for (const json &m : j["messages"]) {
    EXPECT_TRUE(codes.insert(m["code"].get<int>()).second) << j["messages"].dump();
    EXPECT_GE(m["count"].get<int>(), 1);
    if (m["code"] == 11) {
      EXPECT_EQ(m["count"], 6);
    }
  }
  EXPECT_EQ(codes.count(11), 1u) << j["messages"].dump();
  // The sizes of each piece grade its sample-size block: one visible pattern per piece at
  // size M with all three sizes, the S and L blocks and an ungraded copy of M hidden behind it;
  // boxes in centimetres (the file is in inches); BACK's boundary is two chained polylines.
  EXPECT_EQ(j["patterns"], 2);
  EXPECT_EQ(j["linked"], 0);
  EXPECT_EQ(j["hidden"], 6);
  ASSERT_EQ(j["pieces"].size(), 2u) << j.dump();
  struct {
    const char *name, *size;
    double w, h;
  } want[] = {{"FRONT", "M", 42 * 2.54, 62 * 2.54}, {"BACK", "M", 44 * 2.54, 64 * 2.54}};
  for (const auto &w : want) {
    SCOPED_TRACE(w.name);
    json piece;
    for (const json &p : j["pieces"])
      if (p["name"] == w.name) piece = p;
    ASSERT_FALSE(piece.is_null());
    EXPECT_EQ(piece["size"], w.size);
    EXPECT_EQ(piece["sizes"], 3);
    EXPECT_NEAR(piece["w"].get<double>(), w.w, 0.006);
    EXPECT_NEAR(piece["h"].get<double>(), w.h, 0.006);
    EXPECT_EQ(piece["notches"], 1);  // the layer-4 point mid-edge: a vertex is made there
    EXPECT_EQ(piece["internals"], 0);
  }
}

// A piece name of the file's code page (no header: Windows-1252) comes out of the summary as
// its characters in UTF-8, as a terminal shows them, not as the program's bytes.
TEST(ImportCommandLine, ANonAsciiPieceNameIsSummarisedInUtf8) {
  RunFolder folder("import_utf8name");
  AamaBuilder b;
  b.header("Units: Metric");
  b.beginBlock("\xC4RMEL\xDF");
  b.polyline("1", {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}, true);
  b.text("1", {10, 10}, "Piece Name: \xC4RMEL\xDF");
  b.text("1", {10, 10}, "Size: M");
  b.endBlock();
  b.insert("\xC4RMEL\xDF", {0, 0});
  folder.write("sleeve.dxf", b.text());
  ImportRun r = runDesign(folder, {"--import", folder.path("sleeve.dxf"), "--print-summary"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json j = summaryOf(r);
  ASSERT_EQ(j["pieces"].size(), 1u) << j.dump();
  EXPECT_EQ(j["pieces"][0]["name"], "\xC3\x84RMEL\xC3\x9F") << r.out;
  EXPECT_NE(r.out.find("\xC3\x84RMEL\xC3\x9F"), std::string::npos) << r.out;
}

TEST(ImportCommandLine, PiecesWithInternalsAndARuleTableOutsideTheFolder) {
  RunFolder folder("import_piece");
  // The table the file names lies one folder up: it must not be opened, and the run says so.
  std::string text = readFile(fixture("aama_piece.dxf"));
  size_t at = text.find("STYLE NAME: SHIRT/2024");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 22, "RULE TABLE: ../x");
  folder.write("piece.dxf", text);
  folder.write("x.rul", "NUMBER OF SIZES: 1\nSIZE LIST: M\nSAMPLE SIZE: M\nEND\n");
  ImportRun r = runDesign(folder, {"--import", folder.path("piece.dxf"), "--print-summary"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json j = summaryOf(r);
  EXPECT_EQ(j["ruleTable"]["name"], "../x");
  EXPECT_EQ(j["ruleTable"]["lookedFor"], "x");
  EXPECT_NE(r.err.find("lies outside the DXF file's folder"), std::string::npos) << r.err;
  EXPECT_EQ(j["patterns"], 4);
  EXPECT_EQ(j["linked"], 3);
  json front;
  for (const json &p : j["pieces"])
    if (p["name"] == "FRONT") front = p;
  ASSERT_FALSE(front.is_null()) << j.dump();
  EXPECT_EQ(front["size"], "M");
  EXPECT_EQ(front["internals"], 3);
  // FRONT is a half piece: unfolded about its mirror line it is twice as wide, with the notches
  // of both halves.
  EXPECT_EQ(front["notches"], 4);
  EXPECT_NEAR(front["w"].get<double>(), 20.0, 0.006);  // 100 mm each side of the fold
  // 90 mm of vertices, and the curve through the two layer-3 points bulges a little past them.
  EXPECT_GE(front["h"].get<double>(), 9.0);
  EXPECT_LT(front["h"].get<double>(), 9.5);
}

TEST(ImportCommandLine, PlainDrawingAndSavedDocument) {
  RunFolder folder("import_plain");
  std::string out = folder.path("drawing.PAT");
  ImportRun r = runDesign(folder, {"--import", fixture("plain_drawing.dxf"), "--plain", "--print-summary",
                                   "--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json j = summaryOf(r);
  EXPECT_EQ(j["mode"], "plain");
  EXPECT_EQ(j["units"], "");
  EXPECT_EQ(j["blocks"], 3);  // *Model_Space, *Paper_Space and PART
  EXPECT_EQ(j["inserts"], 1);
  struct stat st {};
  ASSERT_EQ(stat(out.c_str(), &st), 0) << "no document saved\n" << r.err;
  EXPECT_GT(st.st_size, 0);
}

TEST(ImportCommandLine, DamagedMissingAndRefusedFiles) {
  RunFolder folder("import_bad");
  std::string whole = readFile(fixture("aama_sizes.dxf"));
  for (size_t cut : {whole.size() / 2, whole.size() / 3 + 1, (size_t)7}) {
    SCOPED_TRACE(cut);
    folder.write("cut.dxf", whole.substr(0, cut));
    ImportRun r = runDesign(folder, {"--import", folder.path("cut.dxf"), "--print-summary"});
    ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << "\n" << r.err;
    json j = summaryOf(r);
    if (r.exitCode == 1) {
      EXPECT_FALSE(j["text"].get<std::string>().empty());
    } else {
      EXPECT_TRUE(j.contains("blocks"));
    }
  }
  {
    ImportRun r = runDesign(folder, {"--import", folder.path("no such file.dxf"), "--print-summary"});
    EXPECT_EQ(r.exitCode, 1);
    json j = summaryOf(r);
    EXPECT_EQ(j["refused"], 11);
    EXPECT_NE(j["text"].get<std::string>().find("could not be found"), std::string::npos) << j.dump();
    EXPECT_NE(r.err.find("could not be found"), std::string::npos) << r.err;
  }
  {
    folder.write("nothing.dxf", "999\nno sections here\n0\nEOF\n");
    ImportRun r = runDesign(folder, {"--import", folder.path("nothing.dxf"), "--print-summary"});
    EXPECT_EQ(r.exitCode, 1);
    json j = summaryOf(r);
    EXPECT_EQ(j["refused"], 0);
    EXPECT_EQ(j["text"], "All sections are missing");
    EXPECT_NE(r.err.find("DXF Read Failed!"), std::string::npos) << r.err;
  }
  /* With --out a refused file leaves nothing: no document, and no garment file beside it. */
  {
    ImportRun r = runDesign(folder, {"--import", folder.path("nothing.dxf"), "--out", folder.path("OUT.PAT")});
    EXPECT_EQ(r.exitCode, 1);
    struct stat st {};
    EXPECT_NE(stat(folder.path("OUT.PAT").c_str(), &st), 0);
    EXPECT_NE(stat(folder.path("OUT.GAR").c_str(), &st), 0) << "the run's garment file is left";
  }
}

// What the import met is said on standard error whether or not the document is saved: a half
// piece whose mirror line misses its vertices, and a file whose only piece has a boundary the
// import does not read (a light polyline).
TEST(ImportCommandLine, ImportWarningsAreSaidAlsoWhenTheDocumentIsSaved) {
  RunFolder folder("import_warnings");
  AamaBuilder b;
  b.header("Units: Metric");
  b.beginBlock("COLLAR");
  b.polyline("1", {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}, true);
  b.line("6", {0, 20}, {100, 20});
  b.text("1", {10, 10}, "Piece Name: COLLAR");
  b.endBlock();
  b.insert("COLLAR", {0, 0});
  folder.write("fold.dxf", b.text());
  folder.write("light.dxf", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n1\n2\nFRONT\n70\n0\n10\n0\n20\n0\n"
                            "0\nLWPOLYLINE\n8\n1\n90\n3\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n"
                            "0\nENDBLK\n0\nENDSEC\n0\nEOF\n");
  struct {
    const char *file, *warning;
  } aCase[] = {{"fold.dxf", "no mirror line was found"},
               {"light.dxf", "There were no patterns in this file"}};
  for (const auto &c : aCase)
    for (bool save : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (save ? " saved" : ""));
      std::vector<std::string> args = {"--import", folder.path(c.file)};
      if (save) args.insert(args.end(), {"--out", folder.path(std::string(c.file) + ".PAT")});
      ImportRun r = runDesign(folder, args);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    }
}

TEST(ImportCommandLine, UsageErrors) {
  RunFolder folder("import_usage");
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--import"}, {"--import", "a.dxf", "b.dxf"}, {"--import", "a.dxf", "--kind"},
           {"--import", "a.dxf", "--out"}}) {
    ImportRun r = runDesign(folder, args);
    EXPECT_EQ(r.exitCode, 2) << args.size();
    EXPECT_NE(r.err.find("usage: design --import"), std::string::npos);
    EXPECT_TRUE(r.out.empty());
  }
}

/* The group pairs of a DXF text, as (code, value). */
std::vector<std::pair<int, std::string>> dxfGroups(const std::string &text) {
  std::vector<std::pair<int, std::string>> g;
  std::istringstream in(text);
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    g.emplace_back(atoi(code.c_str()), value);
  }
  return g;
}

/* The positions of the POINTs on layer 4 (the notches) of the block. */
std::vector<std::pair<double, double>> blockNotches(const std::string &text, const std::string &block) {
  std::vector<std::pair<double, double>> out;
  const auto g = dxfGroups(text);
  std::string entity, inside;
  for (size_t i = 0; i < g.size(); i++) {
    if (g[i].first == 0) {
      entity = g[i].second;
      if (entity == "ENDBLK") inside.clear();
    }
    if (entity == "BLOCK" && g[i].first == 2) inside = g[i].second;
    if (inside != block || g[i].first != 0 || entity != "POINT") continue;
    std::string layer;
    double x = 0, y = 0;
    for (size_t k = i + 1; k < g.size() && g[k].first != 0; k++) {
      if (g[k].first == 8) layer = g[k].second;
      if (g[k].first == 10) x = atof(g[k].second.c_str());
      if (g[k].first == 20) y = atof(g[k].second.c_str());
    }
    if (layer == "4") out.emplace_back(x, y);
  }
  return out;
}

TEST(ImportCommandLine, AnInchFilesNotchBesideASlantedEdgeIsGradedByItsRule) {
  // A sleeve in inches with four decimals, graded by its RUL table over S, M, L: the slanted
  // side from (12.5984, 0) to (14.9606, 16.5354) grows 0.3150" across per size, and so does
  // the notch halfway along it (rule 3), which the file's rounding puts 0.00003" beside the
  // edge. The graded nest writes the notch of size L 0.3150" (8 mm) further across than M's.
  RunFolder folder("import_notchrule");
  auto g = [](std::initializer_list<std::string> items) {
    std::string s;
    for (const std::string &x : items) s += x + "\n";
    return s;
  };
  auto point = [&](const char *layer, double x, double y, const char *rule) {
    char bx[32], by[32];
    snprintf(bx, sizeof bx, "%.4f", x);
    snprintf(by, sizeof by, "%.4f", y);
    return g({"0", "POINT", "8", layer, "10", bx, "20", by}) +
           g({"0", "TEXT", "8", layer, "10", bx, "20", by, "40", "0.1", "1", std::string("# ") + rule});
  };
  std::string dxf = g({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "1", "2", "SLEEVE", "70", "0",
                       "10", "0", "20", "0", "0", "POLYLINE", "8", "1", "66", "1", "70", "1"});
  const double pts[4][2] = {{0, 0}, {12.5984, 0}, {14.9606, 16.5354}, {0, 16.5354}};
  const char *rules[4] = {"1", "2", "2", "1"};
  for (const auto &p : pts) {
    char bx[32], by[32];
    snprintf(bx, sizeof bx, "%.4f", p[0]);
    snprintf(by, sizeof by, "%.4f", p[1]);
    dxf += g({"0", "VERTEX", "8", "1", "10", bx, "20", by});
  }
  dxf += g({"0", "SEQEND"});
  for (int i = 0; i < 4; i++) dxf += point("2", pts[i][0], pts[i][1], rules[i]);
  dxf += point("4", 13.7795, 8.2677, "3");
  dxf += g({"0", "TEXT", "8", "1", "10", "2", "20", "2", "40", "0.2", "1", "Piece Name: SLEEVE"});
  dxf += g({"0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "8", "1", "2",
            "SLEEVE", "10", "0", "20", "0"});
  for (const char *t : {"UNITS: ENGLISH", "GRADE RULE TABLE: SLEEVE", "SAMPLE SIZE: M"})
    dxf += g({"0", "TEXT", "8", "1", "10", "0", "20", "-2", "40", "0.2", "1", t});
  dxf += g({"0", "ENDSEC", "0", "EOF"});
  folder.write("SLEEVE.DXF", dxf);
  folder.write("SLEEVE.RUL",
               "UNITS: ENGLISH\nNUMBER OF SIZES: 3\nSIZE LIST: S M L\nSAMPLE SIZE: M\n"
               "RULE: DELTA 1\n0.0000,0.0000 0.0000,0.0000 0.0000,0.0000\n"
               "RULE: DELTA 2\n-0.3150,0.0000 0.0000,0.0000 0.3150,0.0000\n"
               "RULE: DELTA 3\n-0.3150,0.0000 0.0000,0.0000 0.3150,0.0000\nEND\n");
  mkdir(folder.path("OUT").c_str(), 0700);
  ImportRun r = runDesign(folder, {"--import", folder.path("SLEEVE.DXF"), "--export-dxf",
                                   folder.path("OUT/SLEEVE.DXF"), "--format", "2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string nest = readFile(folder.path("OUT/SLEEVE.DXF"));
  const auto m = blockNotches(nest, "SLEEVE_M"), l = blockNotches(nest, "SLEEVE_L");
  ASSERT_EQ(m.size(), 1u) << nest;
  ASSERT_EQ(l.size(), 1u) << nest;
  // The export writes millimetres: 0.3150" is 8.00 mm.
  EXPECT_NEAR(l[0].first - m[0].first, 8.0, 0.05) << "the notch of size L stayed where M has it";
  EXPECT_NEAR(l[0].second - m[0].second, 0.0, 0.05);
}

}  // namespace
