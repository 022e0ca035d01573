// A notch made the way a pattern maker makes one, in the whole program under event scripts:
// Pattern > Corner / Notch on a selected corner, or the notch variant of the vertex tool on an
// edge. The notch is drawn, saved, found again when the file is opened anew, and written as a
// notch point of the DXF export of the garment; Reverse Notch Direction turns it about. The
// notch length and side of the preferences file shape a new notch, and the quit keeps them.
#include <math.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "design/tests/importrun.h"
#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"

#include "geometry/dpoint.h"

namespace {

using namespace patwin;

const std::vector<patfixture::Box> kaBox = {{"front", 100, 200, 200, 260}};
/* The front's bottom right corner, and the middle of its top edge. */
constexpr double kCornerX = 200, kCornerY = 260, kEdgeX = 150, kEdgeY = 200;

std::string menu(int id, int item) {
  return "menu " + std::to_string(id) + " " + std::to_string(item) + "\n";
}
/* The notch variant (401) of the vertex tool: an option-click on the group's button steps to
   it from the arrow. */
std::string notchTool(void) {
  return "click " + at(toolButton(0)) + "\nclick " + at(toolButton(4), "option") + "\n";
}

VertexRec *vertexAt(PatDoc **doc, double x, double y) {
  if (!doc || !(*doc)->firstPat) return nullptr;
  PatRec **p = (*doc)->firstPat;
  VertexRec *v = (*p)->outline;
  do {
    if (fabs(v->pos.x - x) < 1e-6 && fabs(v->pos.y - y) < 1e-6) return v;
    v = v->next;
  } while (v && v != (*p)->outline);
  return nullptr;
}

long countNotches(PatDoc **doc) {
  long n = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    VertexRec *v = (*p)->outline;
    do {
      if (v->kind == kVertexCurve) n++;
      v = v->next;
    } while (v && v != (*p)->outline);
  }
  return n;
}

struct NotchRun {
  TracedRun run;
  PatDoc **saved = nullptr;  /* the document as the first save left it */
  nlohmann::json dxf;        /* the DXF export of the reopened document's garment */
};

/* boxes.PAT (graded over the garment's sizes) opened into a new garment, the steps, saved and
   closed; the file opened again, its pattern added to the garment and the garment exported as
   DXF (dialog 454 as it is). */
NotchRun runNotch(const std::string &name, const std::string &steps) {
  RunFolder folder(name);
  EXPECT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, {"XS", "S", "M", "L", "XL"}, 2));
  NotchRun r;
  r.run = runTraced(folder, openDocument("boxes.PAT") + steps + click(600, 500) + "key s cmd\n" +
                                "key w cmd\nkey o cmd\ntext \"boxes.PAT\"\nkey return\n" +
                                "key a cmd\n" + menu(1011, 15) + menuChoice(kFileLeft, itemMiddle(8)) +
                                "key return\ntext \"out.DXF\"\nkey return\n",
                    120);
  r.saved = patfixture::readDocFile(folder.path("boxes.PAT"));
  if (!readFile(folder.path("out.DXF")).empty()) r.dxf = ezdxfRead(folder, folder.path("out.DXF"));
  return r;
}

/* The notch points (layer 4) of the export's one block. */
std::vector<std::pair<double, double>> dxfNotches(const nlohmann::json &dxf) {
  std::vector<std::pair<double, double>> out;
  if (!dxf.contains("blocks") || dxf["blocks"].empty()) return out;
  const nlohmann::json &b = dxf["blocks"][0];
  if (b["pointsXY"].contains("4"))
    for (const nlohmann::json &p : b["pointsXY"]["4"]) out.push_back({p[0], p[1]});
  return out;
}

struct Case {
  const char *zName;
  std::string steps;
  int32_t code;   /* the command the steps record */
  double x, y;    /* where the notch is */
  double inX, inY;  /* the side its direction point lies on */
};

TEST(NotchKindE2E, ANotchIsSavedFoundWhenReopenedAndExported) {
  NotchRun plain = runNotch("notchkind_plain", "");
  ASSERT_EQ(plain.run.code, 0) << plain.run.err;
  ASSERT_NE(plain.saved, nullptr);
  EXPECT_EQ(countNotches(plain.saved), 0);
  disposePatDoc(plain.saved);
  EXPECT_EQ(dxfNotches(plain.dxf).size(), 0u) << plain.dxf.dump();

  const Case cases[] = {
      {"notchkind_menu", click(kCornerX, kCornerY) + menu(1004, 4), 28, kCornerX, kCornerY, -1, -1},
      {"notchkind_tool", notchTool() + click(kEdgeX, kEdgeY), 16, kEdgeX, kEdgeY, 0, 1},
      /* Reverse Notch Direction: the notch points out of the piece. */
      {"notchkind_reversed", click(kCornerX, kCornerY) + menu(1004, 4) + menu(1004, 7), 118,
       kCornerX, kCornerY, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.zName);
    NotchRun made = runNotch(c.zName, c.steps);
    ASSERT_EQ(made.run.code, 0) << made.run.err;
    EXPECT_EQ(countOf(made.run.trace, "doUndoableCmd " + std::to_string(c.code) + " "), 1)
        << made.run.trace;
    EXPECT_EQ(countOf(made.run.trace, "notBuiltCmd"), 0) << made.run.trace;

    /* The file: a notch whose direction point lies the notch length (1 cm, five model units)
       from it, on the side the case says. */
    ASSERT_NE(made.saved, nullptr);
    EXPECT_EQ(countNotches(made.saved), 1);
    VertexRec *v = vertexAt(made.saved, c.x, c.y);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, kVertexCurve);
    ASSERT_NE(v->dirPoint, nullptr);
    EXPECT_NEAR(sqrt(distSqDPt(v->pos, *v->dirPoint)), 5.0, 1e-6);
    EXPECT_GT((v->dirPoint->x - c.x) * c.inX + (v->dirPoint->y - c.y) * c.inY, 0.0);
    disposePatDoc(made.saved);

    /* The reopened document went out with its notch: one notch point on layer 4. */
    EXPECT_EQ(countOf(made.run.trace, "exportDXFCmd"), 1) << made.run.trace;
    EXPECT_EQ(dxfNotches(made.dxf).size(), 1u) << made.dxf.dump();
    /* Placed, in millimetres from the piece's lower left corner (the file's y runs up): where
       the notch is on the piece. */
    const nlohmann::json placed = made.dxf["placed"]["front"]["notches"];
    ASSERT_EQ(placed.size(), 1u) << made.dxf.dump();
    EXPECT_NEAR(placed[0][0].get<double>(), 2 * (c.x - kaBox[0].x0), 1e-3);
    EXPECT_NEAR(placed[0][1].get<double>(), 2 * (kaBox[0].y1 - c.y), 1e-3);
  }
}

/* The preferences' tail: from its tag to the end of the file. */
std::string tailOf(const std::string &prefs) {
  const size_t at = prefs.rfind("VXTR");
  return at == std::string::npos ? std::string() : prefs.substr(at);
}

TEST(NotchKindE2E, ThePreferencesNotchLengthAndSideShapeANewNotchAndQuitKeepsThem) {
  struct Case {
    const char *zName;
    double length;  /* centimetres */
    unsigned flip;
    double side;    /* the sign of the direction point's offset from the corner */
  };
  const Case cases[] = {{"notchprefs_long", 2.0, 0, -1}, {"notchprefs_flipped", 0.5, 1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.zName);
    RunFolder folder(c.zName);
    ASSERT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, {"XS", "S", "M", "L", "XL"}, 2));
    /* A fresh preferences file of the program, its tail given the notch length and side. */
    seedPrefs(folder);
    const std::string prefsPath = folder.path("data") + "/vestamo/Vestamo Design Preferences";
    std::string prefs = readFile(prefsPath);
    const size_t at = prefs.rfind("VXTR");
    ASSERT_NE(at, std::string::npos) << "the program writes the tail";
    uint64_t bits;
    memcpy(&bits, &c.length, 8);
    for (int i = 0; i < 8; i++) prefs[at + 14 + i] = (char)(bits >> (56 - 8 * i));  /* notch length */
    prefs[at + 23] = (char)c.flip;                                                   /* notch side */
    std::ofstream(prefsPath, std::ios::binary) << prefs;
    const TracedRun run = runTraced(folder, openDocument("boxes.PAT") + click(kCornerX, kCornerY) +
                                                menu(1004, 4) + click(600, 500) + "key s cmd\n");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(countOf(run.trace, "doUndoableCmd 28 "), 1) << run.trace;

    PatDoc **doc = patfixture::readDocFile(folder.path("boxes.PAT"));
    ASSERT_NE(doc, nullptr);
    VertexRec *v = vertexAt(doc, kCornerX, kCornerY);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->dirPoint, nullptr);
    EXPECT_NEAR(sqrt(distSqDPt(v->pos, *v->dirPoint)), 5.0 * c.length, 1e-6);
    EXPECT_GT((v->dirPoint->x - kCornerX) * c.side, 0.0);
    EXPECT_GT((v->dirPoint->y - kCornerY) * c.side, 0.0);
    disposePatDoc(doc);

    /* The quit wrote the file again with the same tail. */
    const std::string tail = tailOf(readFile(prefsPath));
    EXPECT_FALSE(tail.empty());
    EXPECT_EQ(tail, tailOf(prefs));
  }
}

}  // namespace
