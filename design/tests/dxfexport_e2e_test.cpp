// `design --import IN --export-dxf OUT.DXF [--format 1|2|3] [--sizes A,B]`: files of another
// writer imported, exported in each format, read by an independent reader (ezdxf, through
// dxfcheck.py) and imported again with the same pieces, sizes and boxes.
#include <nlohmann/json.hpp>

#include <math.h>

#include <algorithm>
#include <set>

#include "importrun.h"

namespace {

using nlohmann::json;

json pieceNamed(const json &summary, const std::string &name) {
  for (const json &p : summary["pieces"])
    if (p["name"] == name) return p;
  return json();
}

/* The checks every written file passes in ezdxf: no error its audit could not fix, one insert
   per block with the block's name, a closed boundary on layer 1 and the piece texts. */
void checkWrittenFile(const RunFolder &folder, const std::string &path, size_t blocks) {
  SCOPED_TRACE(path);
  json e = ezdxfRead(folder, path);
  EXPECT_EQ(e["unfixed"], 0);
  ASSERT_EQ(e["blocks"].size(), blocks) << e.dump();
  std::set<std::string> inserted;
  for (const json &n : e["inserts"]) inserted.insert(n.get<std::string>());
  for (const json &b : e["blocks"]) {
    SCOPED_TRACE(b["name"].get<std::string>());
    EXPECT_EQ(inserted.count(b["name"].get<std::string>()), 1u);
    ASSERT_FALSE(b["polylines"].empty());
    const json &boundary = b["polylines"][0];
    EXPECT_EQ(boundary["layer"], "1");
    const json &xy = boundary["xy"];
    ASSERT_GE(xy.size(), 4u);
    EXPECT_EQ(xy.front(), xy.back()) << "the boundary closes on its first point";
    const json &texts = b["texts"]["1"];
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0].get<std::string>().rfind("Piece Name: ", 0), 0u);
    EXPECT_EQ(texts[1].get<std::string>().rfind("Size: ", 0), 0u);
    EXPECT_GT(b["points"].value("2", 0), 3) << "every vertex is a turn point";
  }
  bool author = false;
  for (const json &t : e["texts"]) author = author || t == "Author: Vestamo";
  EXPECT_TRUE(author);
}

/* The pieces of two import summaries: names, boxes within 0.01 cm (with turned, when the
   export turned a piece whose grain line ran along y back to the document's grain axis, in
   either orientation), notches and internals; sizes unless the first was ungraded, when the
   second has those of the garment. */
void expectSamePieces(const json &a, const json &b, bool turned) {
  ASSERT_EQ(a["patterns"], b["patterns"]) << a.dump() << "\n" << b.dump();
  ASSERT_EQ(a["linked"], b["linked"]);
  for (const json &p : a["pieces"]) {
    SCOPED_TRACE(p["name"].get<std::string>());
    json q = pieceNamed(b, p["name"]);
    ASSERT_FALSE(q.is_null()) << b.dump();
    if (p["size"] != "") {
      EXPECT_EQ(p["size"], q["size"]);
    }
    if (p["sizes"] != 1) {
      EXPECT_EQ(p["sizes"], q["sizes"]);
    } else {
      EXPECT_TRUE(q["sizes"] == 1 || q["sizes"] == b["garment"]["sizes"]) << q.dump();
    }
    double w1 = p["w"], h1 = p["h"], w2 = q["w"], h2 = q["h"];
    if (turned && fabs(w1 - w2) > 0.01) std::swap(w2, h2);
    EXPECT_NEAR(w1, w2, 0.01);
    EXPECT_NEAR(h1, h2, 0.01);
    EXPECT_EQ(p["notches"], q["notches"]);
    EXPECT_EQ(p["internals"], q["internals"]);
  }
}

TEST(DxfExportCommandLine, EachFormatIsReadByEzdxfAndImportsBackTheSame) {
  RunFolder folder("dxfexport_formats");
  struct Case {
    const char *fixture, *format;
    size_t blocks;       /* blocks of the written file */
    bool ruleTable;
  } cases[] = {
      {"aama_sizes.dxf", "3", 2, true},    // imperial, graded by the RUL table
      {"aama_sizes.dxf", "2", 6, false},   // every size its own block
      {"aama_piece.dxf", "3", 4, true},    // metric, notches, curves, internals, a fold
      {"aama_piece.dxf", "2", 20, false},  // ungraded: the garment's five sizes each
      {"aama_piece.dxf", "1", 4, false},   // the base size alone: one ordinary file
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " format " + c.format);
    const std::string stem = std::string("OUT") + c.fixture[5] + c.format;
    const std::string out = folder.path(stem + ".DXF");
    ImportRun first = runDesign(folder, {"--import", fixture(c.fixture), "--print-summary",
                                         "--export-dxf", out, "--format", c.format}, 120);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    json before = summaryOf(first);
    ASSERT_EQ(before["exported"].size(), c.ruleTable ? 2u : 1u) << before.dump();
    EXPECT_EQ(before["exported"][0], out);
    if (c.ruleTable) {
      const std::string rul = readFile(folder.path(stem + ".RUL"));
      EXPECT_EQ(rul.rfind("version ANSI/AAMA-292-B\n", 0), 0u) << rul;
      EXPECT_NE(rul.find("GRADE RULE TABLE:" + stem + "\n"), std::string::npos) << rul;
    }
    checkWrittenFile(folder, out, c.blocks);

    // Imported again: the same pieces. The pieces come back with their grain lines along the
    // document's axis, so a piece the file gave a grain along y lies turned; a second export
    // and import then changes nothing at all.
    const std::string out2 = folder.path(stem + "B.DXF");
    ImportRun again = runDesign(folder, {"--import", out, "--print-summary", "--export-dxf", out2,
                                         "--format", c.format}, 120);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    json after = summaryOf(again);
    EXPECT_EQ(after["blocks"], c.blocks);
    if (std::string(c.format) == "1")
      for (json &p : before["pieces"]) p["sizes"] = 1;  // only the base size went out
    expectSamePieces(before, after, true);
    ImportRun third = runDesign(folder, {"--import", out2, "--print-summary"}, 120);
    ASSERT_EQ(third.exitCode, 0) << third.err;
    expectSamePieces(after, summaryOf(third), false);
  }
}

TEST(DxfExportCommandLine, PickedSizesGoToFilesOfTheirOwn) {
  RunFolder folder("dxfexport_sizes");
  const std::string out = folder.path("SHIRT.DXF");
  ImportRun r = runDesign(folder, {"--import", fixture("aama_sizes.dxf"), "--print-summary",
                                "--export-dxf", out, "--format", "1", "--sizes", "M,L"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json j = summaryOf(r);
  EXPECT_EQ(j["exported"], json::array({folder.path("SHIRT-L.DXF"), folder.path("SHIRT-M.DXF")}));
  for (const char *size : {"M", "L"}) {
    SCOPED_TRACE(size);
    const std::string path = folder.path(std::string("SHIRT-") + size + ".DXF");
    checkWrittenFile(folder, path, 2);
    json e = ezdxfRead(folder, path);
    std::set<std::string> names;
    for (const json &b : e["blocks"]) {
      names.insert(b["name"].get<std::string>());
      if (b["name"] == std::string("FRONT_") + size) {
        EXPECT_EQ(b["texts"]["1"][0], std::string("Piece Name: FRONT_") + size);
      }
    }
    // Each block named with its size once (not FRONT_M_M).
    EXPECT_EQ(names, (std::set<std::string>{std::string("FRONT_") + size, std::string("BACK_") + size}));
  }
  // The graded nest names its blocks once: FRONT_M, with the piece text of FRONT.
  const std::string nest = folder.path("NEST.DXF");
  r = runDesign(folder, {"--import", fixture("aama_sizes.dxf"), "--export-dxf", nest, "--format", "2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json e = ezdxfRead(folder, nest);
  bool saw = false;
  for (const json &b : e["blocks"])
    if (b["name"] == "FRONT_M") {
      saw = true;
      EXPECT_EQ(b["texts"]["1"][0], "Piece Name: FRONT");
      EXPECT_EQ(b["texts"]["1"][1], "Size: M");
    }
  EXPECT_TRUE(saw) << e.dump();
}

TEST(DxfExportCommandLine, ReplacesAnExistingFileAndRefusesBadRequests) {
  RunFolder folder("dxfexport_replace");
  const std::string out = folder.path("OUT.DXF");
  folder.write("OUT.DXF", "old contents\n");
  ImportRun r = runDesign(folder, {"--import", fixture("aama_piece.dxf"), "--export-dxf", out});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(out).rfind("  0\nSECTION\n", 0), 0u) << "the old file is replaced whole";
  // A size the garment does not have: refused, the file as it was.
  folder.write("KEEP.DXF", "kept\n");
  r = runDesign(folder, {"--import", fixture("aama_sizes.dxf"), "--export-dxf", folder.path("KEEP.DXF"),
                         "--format", "1", "--sizes", "M,XXL"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("no size \"XXL\""), std::string::npos) << r.err;
  EXPECT_EQ(readFile(folder.path("KEEP.DXF")), "kept\n");
  // A folder that is not there: the import went well, the refusal names the write and why.
  r = runDesign(folder, {"--import", fixture("aama_piece.dxf"), "--print-summary", "--export-dxf",
                         folder.path("MISSING/OUT.DXF")});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const std::string refusal = summaryOf(r).value("text", "");
  EXPECT_EQ(refusal.find("not imported"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("cannot write beside"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("MISSING/OUT.DXF"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("No such file or directory"), std::string::npos) << refusal;
  // Options that make no sense without an export, or sizes outside format 1: usage errors.
  for (std::vector<std::string> args : {std::vector<std::string>{"--format", "2"},
                                        {"--export-dxf", out, "--format", "4"},
                                        {"--export-dxf", out, "--sizes", "M"}}) {
    args.insert(args.begin(), {"--import", fixture("aama_piece.dxf")});
    EXPECT_EQ(runDesign(folder, args).exitCode, 2);
  }
}

}  // namespace

#include "design/tests/importmenu.h"
#include "design/tests/patfixture.h"
#include "geometry/vertex.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"

namespace {

/* Name, outline vertex count and box (model units) of every original of a saved document. */
struct PieceShape {
  std::string name;
  long vertices;
  double w, h;
};
std::vector<PieceShape> shapesOf(PatDoc **doc) {
  std::vector<PieceShape> v;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    if (((*p)->attrs & kAttrLinkedCopy) || ((*p)->status & kStatusHidden)) continue;
    double x0 = 1e18, x1 = -1e18, y0 = 1e18, y1 = -1e18;
    long n = 0;
    VertexRec *q = (*p)->outline;
    do {
      x0 = std::min(x0, q->pos.x), x1 = std::max(x1, q->pos.x);
      y0 = std::min(y0, q->pos.y), y1 = std::max(y1, q->pos.y);
      n++;
      q = q->next;
    } while (q && q != (*p)->outline);
    v.push_back({(*p)->name ? (*p)->name : "", n, x1 - x0, y1 - y0});
  }
  std::sort(v.begin(), v.end(), [](const PieceShape &a, const PieceShape &b) { return a.name < b.name; });
  return v;
}

TEST(DxfExportE2E, ExportThroughTheFileMenuAndImportAgain) {
  RunFolder folder("dxfexport_menu");
  folder.write("piece.dxf", readFile(fixture("aama_piece.dxf")));
  // Import the fixture, export the garment with dialog 454's defaults (AAMA with rule table),
  // save the document; then import the exported file into a new document and save that.
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"start.GAR\"\nkey return\nkey escape\n" +
                   importItem(1) + "text \"piece.dxf\"\nkey return\n" + "text \"shirt.GAR\"\nkey return\n" +
                   menuChoice(kFileLeft, itemMiddle(8)) + "key return\n" +  // dialog 454: OK
                   "text \"out.DXF\"\nkey return\n" +                      // the file
                   menuChoice(kFileLeft, itemMiddle(7)) + "text \"first.PAT\"\nkey return\n" +
                   importItem(1) + "text \"out.DXF\"\nkey return\n" + "text \"again.GAR\"\nkey return\n" +
                   menuChoice(kFileLeft, itemMiddle(7)) + "text \"again.PAT\"\nkey return\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run, 120), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "exportDXFCmd"), 1) << trace;
  EXPECT_EQ(countOf(trace, "importDXFText"), 2) << trace;
  EXPECT_FALSE(readFile(folder.path("out.RUL")).empty());
  PatDoc **first = patfixture::readDocFile(folder.path("first.PAT"));
  PatDoc **again = patfixture::readDocFile(folder.path("again.PAT"));
  ASSERT_NE(first, nullptr) << trace;
  ASSERT_NE(again, nullptr) << trace;
  const std::vector<PieceShape> a = shapesOf(first), b = shapesOf(again);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), 4u);
  for (size_t i = 0; i < a.size(); i++) {
    SCOPED_TRACE(a[i].name);
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].vertices, b[i].vertices);
    // Within 0.01 cm; a piece whose grain ran along y in the first file comes back turned to
    // the document's grain axis.
    EXPECT_NEAR(std::min(a[i].w, a[i].h), std::min(b[i].w, b[i].h), 0.05);
    EXPECT_NEAR(std::max(a[i].w, a[i].h), std::max(b[i].w, b[i].h), 0.05);
  }
  disposePatDoc(first);
  disposePatDoc(again);
}

}  // namespace

namespace {

TEST(DxfExportE2E, ChosenSizesThroughTheSizeDialogWriteTheBaseSizeAlone) {
  RunFolder folder("dxfexport_chosen");
  folder.write("piece.dxf", readFile(fixture("aama_piece.dxf")));
  // Dialog 454 with "Chosen sizes, one file per size", then the size dialog, which picks the
  // base size alone the first time: one ordinary file, without rule labels or table.
  const DialogAt exportDialog = ruled(420, 260);
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"start.GAR\"\nkey return\nkey escape\n" +
                   importItem(1) + "text \"piece.dxf\"\nkey return\n" + "text \"shirt.GAR\"\nkey return\n" +
                   menuChoice(kFileLeft, itemMiddle(8)) + clickAt(exportDialog, 40, 100, 58, 400) +
                   "key return\n" +  // dialog 454: OK
                   "key return\n" +  // dialog 451: OK with the base size
                   "text \"chosen.DXF\"\nkey return\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run, 120), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "exportDXFCmd"), 1) << trace;
  const std::string text = readFile(folder.path("chosen.DXF"));
  ASSERT_FALSE(text.empty()) << trace << readFile(run.errPath);
  EXPECT_EQ(text.find("\n# "), std::string::npos) << "no rule labels";
  EXPECT_EQ(text.find("GRADE RULE TABLE"), std::string::npos);
  EXPECT_TRUE(readFile(folder.path("chosen.RUL")).empty());
  checkWrittenFile(folder, folder.path("chosen.DXF"), 4);
}

}  // namespace

namespace {

/* The size dialog of a per-size export: a click on the first size and a Shift-click on the
   third pick the three sizes from the first to the third. */
TEST(DxfExportE2E, AShiftClickInTheSizeListPicksTheRange) {
  RunFolder folder("dxfexport_range");
  folder.write("piece.dxf", readFile(fixture("aama_piece.dxf")));
  const DialogAt exportDialog = ruled(420, 260), sizes = ruled(300, 340);
  auto row = [&](int n, const char *zMods) {
    return "click " + std::to_string(sizes.left + 60) + " " + std::to_string(sizes.top + 40 + 16 * n + 8) +
           (*zMods ? " " : "") + zMods + "\n";
  };
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"start.GAR\"\nkey return\nkey escape\n" +
                   importItem(1) + "text \"piece.dxf\"\nkey return\n" + "text \"shirt.GAR\"\nkey return\n" +
                   menuChoice(kFileLeft, itemMiddle(8)) + clickAt(exportDialog, 40, 100, 58, 400) +
                   "key return\n" +  // dialog 454: OK
                   row(0, "") + row(2, "shift") +
                   "key return\n" +  // dialog 451: OK
                   "text \"range.DXF\"\nkey return\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run, 120), 0) << readFile(run.errPath);
  std::vector<std::string> aFile;
  for (const auto &e : std::filesystem::directory_iterator(folder.root))
    if (e.path().extension() == ".DXF") aFile.push_back(e.path().filename().string());
  std::sort(aFile.begin(), aFile.end());
  std::string all;
  for (const std::string &f : aFile) all += f + " ";
  EXPECT_EQ(aFile.size(), 3u) << all;
}

}  // namespace
