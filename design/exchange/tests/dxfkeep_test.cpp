// What an import keeps of another system's file: the fold line of a half piece whatever its
// boundary is made of, and notches wherever the file puts them (between the boundary's
// vertices, of every kind, close together), each on small files in the structures other
// systems write.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "aamabuilder.h"
#include "dxftranslatetest.h"
#include "design/exchange/dxffinish.h"
#include "design/exchange/dxfmessages.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/importnums.h"
#include "patmodel/mirrorline.h"
#include "patmodel/notches.h"
#include "patmodel/objkinds.h"
#include "patmodel/patlinks.h"
#include "patmodel/patattrs.h"
#include "patmodel/patwalk.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"

namespace {

class DxfKeepTest : public DxfGarmentTest {
 protected:
  /* The file imported and finished as File > Import does; the visible pattern of the name. */
  PatRec **importAndFinish(const std::string &text) {
    EXPECT_EQ(import(text), 1);
    finishDXFImport(0, 0);
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      if (isPatVisible(p) && !((*p)->attrs & kAttrLinkedCopy)) return p;
    return nullptr;
  }
  /* The same with the exchange option that takes the sew line as the outline. */
  PatRec **importSewLineAsOutline(const std::string &text) {
    const uint8_t was = gImportSewLines;
    gImportSewLines = kImportSewLinesAsOutline;
    PatRec **p = importAndFinish(text);
    gImportSewLines = was;
    return p;
  }
  static std::vector<VertexRec *> notches(PatRec **p) {
    std::vector<VertexRec *> v;
    for (VertexRec *x : ring((*p)->outline))
      if (x->kind == kVertexCurve && x->dirPoint) v.push_back(x);
    return v;
  }
  static VertexRec *notchNear(PatRec **p, double x, double y, double tol = 1e-6) {
    for (VertexRec *v : notches(p))
      if (fabs(v->pos.x - x) < tol && fabs(v->pos.y - y) < tol) return v;
    return nullptr;
  }
};

/* A half piece 254 mm wide and 300 mm high whose fold runs along x = 0, with its fold line on
   layer 6; the boundary as the systems write it. */
std::string halfPiece(int form) {
  AamaBuilder b;
  b.header("Units: Metric");
  b.beginBlock("HALF");
  switch (form) {
    case 0:  // open polylines chained end to end, the fold edge one of them
      b.polyline("1", {{0, 0}, {254, 0}, {254, 300}});
      b.polyline("1", {{254, 300}, {0, 300}});
      b.polyline("1", {{0, 300}, {0, 0}});
      break;
    case 1:  // the same chain starting at the fold edge
      b.polyline("1", {{0, 300}, {0, 0}});
      b.polyline("1", {{0, 0}, {254, 0}, {254, 300}, {0, 300}});
      break;
    default:  // one closed polyline
      b.polyline("1", {{0, 0}, {254, 0}, {254, 300}, {0, 300}}, true);
      break;
  }
  b.line("6", {0, 300}, {0, 0});
  b.text("1", {100, 100}, "Piece Name: HALF");
  b.endBlock();
  b.insert("HALF", {0, 0});
  return b.text();
}

TEST_F(DxfKeepTest, AHalfPieceKeepsItsFoldLineWhateverItsBoundaryIsMadeOf) {
  for (int form : {0, 1, 2}) {
    SCOPED_TRACE(form);
    PatRec **p = importAndFinish(halfPiece(form));
    ASSERT_NE(p, nullptr);
    // The half, in model units (0.5 per millimetre), its fold edge the mirror line.
    std::vector<VertexRec *> r = ring((*p)->outline);
    EXPECT_EQ(r.size(), 4u);
    VertexRec *m1 = nullptr, *m2 = nullptr;
    ASSERT_TRUE(getPatMirrorLine(p, &m1, &m2, 0));
    EXPECT_NEAR(fabs(m1->pos.x - m2->pos.x), 0.0, 1e-9);
    EXPECT_NEAR(fabs(m1->pos.y - m2->pos.y), 150.0, 1e-9);
    double x0 = 1e9, x1 = -1e9;
    for (VertexRec *v : r) x0 = std::min(x0, v->pos.x), x1 = std::max(x1, v->pos.x);
    EXPECT_NEAR(x1 - x0, 127.0, 1e-9) << "25.4 cm, the half as the file gave it";
    EXPECT_NEAR(m1->pos.x, x0, 1e-9) << "the fold is the half's edge at x = 0";
    EXPECT_EQ(gDxfWarnings.slots[0].raised, 0);
    endDXFImport();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
  }
}

/* A box 200 by 100 mm with notches of every kind between its vertices. */
std::string notchedBox(AamaPt farNotch) {
  AamaBuilder b;
  b.header("Units: Metric");
  b.beginBlock("BOX");
  b.polyline("1", {{0, 0}, {200, 0}, {200, 100}, {0, 100}}, true);
  b.point("4", {50, 0}, 6, 270);             // a notch point mid-edge, with depth and angle
  b.point("4", {50.00005, 100}, 0.0);        // off the edge by less than the tolerance
  b.point("80", {200, 40}, 5, 0);            // T notch
  b.point("82", {120, 100}, 4, 90, 3);       // check notch, 3 mm wide
  b.line("4", {0, 30}, {6, 30});             // slit notch drawn as a line from the edge inward
  b.line("4", {50, 0}, {50, 6});             // a line drawing the point notch below: no second
  b.point("4", {100, 0}, 5, 270);            // two notches 10 mm apart
  b.point("4", {110, 0}, 5, 270);
  b.point("4", {150, 0}, 5, 90);             // an angle into the box
  b.point("4", {200, 100});                  // on a vertex, as before
  b.point("4", farNotch);
  b.text("1", {50, 50}, "Piece Name: BOX");
  b.endBlock();
  b.insert("BOX", {0, 0});
  return b.text();
}

TEST_F(DxfKeepTest, NotchesBetweenVerticesComeInWithTheirKindAngleAndWidth) {
  ASSERT_EQ(import(notchedBox({210, 50})), 1);
  PatRec **p = pat("BOX");
  ASSERT_NE(p, nullptr);
  // Still in file units (y reversed); every notch is on the boundary, a vertex made there. A
  // notch cuts into its piece: a file angle pointing out of the box keeps its line and is
  // turned in; one pointing in stays as it is.
  EXPECT_EQ(notches(p).size(), 9u);
  struct Case {
    double x, y;
    int kind;        /* the file's notch kind */
    double dx, dy;   /* the direction point, from the vertex */
    double width;    /* curveParam, cm, or -1 not checked */
  } cases[] = {
      {50, 0, kDxfNotchPoint, 0, -6 * 0.5, -1},    // 270 in the file: out of the box (y down here)
      {50, -100, kDxfNotchPoint, 0, 0, -1},         // the default direction
      {200, -40, kDxfNotchT, -5 * 0.5, 0, -1},      // 0 in the file: out of the box
      {120, -100, kDxfNotchCheck, 0, 4 * 0.5, 0.3}, // 90 in the file: out of the box
      {0, -30, kDxfNotchSlitLine, 6 * 0.5, 0, -1},
      {100, 0, kDxfNotchPoint, 0, -5 * 0.5, -1},
      {110, 0, kDxfNotchPoint, 0, -5 * 0.5, -1},
      {150, 0, kDxfNotchPoint, 0, -5 * 0.5, -1},    // 90 in the file: into the box, kept
      {200, -100, kDxfNotchPoint, 0, 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    VertexRec *v = notchNear(p, c.x, c.y, 0.001);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(notchExchangeKind(v), c.kind);
    if (c.dx != 0 || c.dy != 0) {
      // The file's millimetres in model units (x 0.5): the finishing scales the positions
      // and only moves the direction points with them.
      EXPECT_NEAR(v->dirPoint->x - v->pos.x, c.dx, 1e-6);
      EXPECT_NEAR(v->dirPoint->y - v->pos.y, c.dy, 1e-6);
    }
    if (c.width >= 0) {
      EXPECT_NEAR(v->curveParam, c.width, 1e-9);
    }
    if (c.kind == kDxfNotchSlitLine) {
      EXPECT_EQ(v->curveKind, kNotchSlit);
    }
  }
  // The notch 10 mm off the boundary is not taken, and the warning names the piece.
  EXPECT_EQ(count(kDxfMsgNotchOffBoundary), 1);
  EXPECT_EQ(gDxfWarnings.slots[10].raised, 1);
  EXPECT_STREQ(gDxfWarnings.slots[10].names, "BOX");
  // The vertices are numbered in ring order again, as the sizes of a nest are matched by them.
  int32_t n = 1;
  for (VertexRec *v : ring((*p)->outline)) EXPECT_EQ(vertexPointNumber(v), n++);
}

TEST_F(DxfKeepTest, ANotchBesideASlantedEdgeKeepsItsGradeLabel) {
  // An inch file's slanted edge from (12.5984, 0) to (14.9606, 16.5354) (320, 0 to 380, 420 mm
  // written with four decimals): its notch at 350, 210 mm comes out 13.7795, 8.2677, a few
  // hundred-thousandths beside the edge, with its grade label "# 12" on that point. The notch
  // goes onto the edge and keeps the label, so the rule grades it, and so does a slit drawn
  // as a line from beside the edge; one exactly on an edge and one on a vertex keep theirs.
  AamaBuilder b;
  b.header("Units: English");
  b.beginBlock("SLEEVE");
  b.polyline("1", {{0, 0}, {12.5984, 0}, {14.9606, 16.5354}, {0, 16.5354}}, true);
  for (AamaPt q : {AamaPt{0, 0}, {12.5984, 0}, {14.9606, 16.5354}, {0, 16.5354}}) b.point("2", q);
  b.text("2", {12.5984, 0}, "# 2");
  b.text("2", {14.9606, 16.5354}, "# 3");
  b.point("4", {13.7795, 8.2677}, 0.25, 180);
  b.text("4", {13.7795, 8.2677}, "# 12");
  b.point("4", {6, 0}, 0.25, 90);
  b.text("4", {6, 0}, "# 13");
  b.point("4", {12.5984, 0}, 0.25, 90);
  b.line("4", {13.1890, 4.1339}, {12.9390, 4.1339});  // a slit drawn inward from beside the edge
  b.text("4", {13.1890, 4.1339}, "# 14");
  b.text("1", {2, 2}, "Piece Name: SLEEVE");
  b.endBlock();
  b.insert("SLEEVE", {0, 0});
  ASSERT_EQ(import(b.text()), 1);
  PatRec **p = pat("SLEEVE");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(notches(p).size(), 4u);
  struct Case {
    double x, y;
    int32_t rule;
  } cases[] = {{13.7795, -8.2677, 12}, {13.1890, -4.1339, 14}, {6, 0, 13}, {12.5984, 0, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    VertexRec *v = notchNear(p, c.x, c.y, 0.001);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(vertexRuleLabel(v), c.rule);
  }
  EXPECT_EQ(count(kDxfMsgNotchOffBoundary), 0);
}

TEST_F(DxfKeepTest, NotchesCloseTogetherStayDistinctDownToTheTolerance) {
  // Two notches at one vertex's side, 10 mm, 1 mm and 0.2 mm apart (the tolerance is 0.152 mm),
  // and a pair on one vertex and just beside it.
  for (double gap : {10.0, 1.0, 0.2}) {
    SCOPED_TRACE(gap);
    AamaBuilder b;
    b.header("Units: Metric");
    b.beginBlock("PAIR");
    b.polyline("1", {{0, 0}, {200, 0}, {200, 100}, {0, 100}}, true);
    b.point("4", {100, 0}, 5, 270);
    b.point("4", {100 + gap, 0}, 5, 270);
    b.point("4", {200, 100}, 5, 180);
    b.point("4", {200 - gap, 100}, 5, 270);
    b.text("1", {50, 50}, "Piece Name: PAIR");
    b.endBlock();
    b.insert("PAIR", {0, 0});
    PatRec **p = importAndFinish(b.text());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(notches(p).size(), 4u);
    endDXFImport();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
  }
}

}  // namespace

namespace {

TEST_F(DxfKeepTest, AnInsertTurnedOrScaledPlacesItsPieceSo) {
  struct Case {
    double rotation, sx, sy;
    double w, h;        /* the outline's box, file units */
    double nx, ny;      /* the notch, as the import holds it (y reversed) */
  } cases[] = {
      {0, 1, 1, 100, 50, 50, 0},
      {90, 1, 1, 50, 100, 0, -50},
      {180, 1, 1, 100, 50, -50, 0},
      {0, 2, 2, 200, 100, 100, 0},
      {90, 2, 1, 50, 200, 0, -100},
      {0, 1e6, 1e6, 100, 50, 50, 0},  // beyond the coordinates the import takes: not scaled
      {0, -1, 1, 100, 50, 50, 0},     // a mirroring scale is not taken
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rotation);
    AamaBuilder b;
    b.header("Units: Metric");
    b.beginBlock("B");
    b.polyline("1", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true);
    b.point("4", {50, 0}, 5, 270);
    b.text("1", {10, 10}, "Piece Name: B");
    b.endBlock();
    b.insert("B", {0, 0}, c.rotation, c.sx, c.sy);
    ASSERT_EQ(import(b.text()), 1);
    PatRec **p = pat("B");
    ASSERT_NE(p, nullptr);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (VertexRec *v : ring((*p)->outline)) {
      x0 = std::min(x0, v->pos.x), x1 = std::max(x1, v->pos.x);
      y0 = std::min(y0, v->pos.y), y1 = std::max(y1, v->pos.y);
    }
    EXPECT_NEAR(x1 - x0, c.w, 1e-6);
    EXPECT_NEAR(y1 - y0, c.h, 1e-6);
    EXPECT_NE(notchNear(p, c.nx, c.ny), nullptr);
    endDXFImport();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
  }
}

/* The grade rules of a RUL table are in the block's own coordinates: a piece its INSERT turns or
   scales takes them turned and scaled with it, at the outline's points and at a drill hole. */
TEST_F(DxfKeepTest, AnInsertTurnedOrScaledTurnsAndScalesTheTablesRulesWithItsPiece) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vestamo_insrul_" + std::to_string(getpid()));
  fs::create_directories(dir);
  /* Rule 2 grows the piece's right side 10 mm a size along the block's x; rule 1 holds. */
  std::ofstream(dir / "T.RUL") << "NUMBER OF SIZES: 3\nSIZE LIST: S M L\nSAMPLE SIZE: M\n"
                                  "RULE: DELTA 1 0,0 0,0 0,0\nRULE: DELTA 2 -10,0 0,0 10,0\nEND\n";
  int16_t vol = 0;
  int32_t dirID = 0;
  ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
  struct Case {
    double rotation, sx, sy;
    double dx, dy; /* rule 2's delta of size L as the import holds it (cm, y reversed) */
  } cases[] = {
      {0, 1, 1, 1, 0},   {90, 1, 1, 0, -1}, {180, 1, 1, -1, 0}, {270, 1, 1, 0, 1},
      {0, 2, 2, 2, 0},   {90, 2, 1, 0, -2},
      {0, -1, 1, 1, 0},  // a mirroring scale is not taken, by the rules neither
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rotation << " " << c.sx << " " << c.sy);
    AamaBuilder b;
    b.header("Units: Metric");
    b.header("Grade Rule Table: T");
    b.beginBlock("B");
    b.polyline("1", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true);
    for (AamaPt q : {AamaPt{0, 0}, AamaPt{0, 50}}) b.text("1", q, "# 1");
    for (AamaPt q : {AamaPt{100, 0}, AamaPt{100, 50}}) b.text("1", q, "# 2");
    b.point("13", {100, 25});
    b.text("13", {100, 25}, "# 2");
    b.text("1", {10, 10}, "Piece Name: B");
    b.endBlock();
    b.insert("B", {0, 0}, c.rotation, c.sx, c.sy);
    const std::string text = b.text();
    Ptr data = NewPtr((Size)text.size());
    memcpy(data, text.data(), text.size());
    Str255 name;
    CopyCStringToPascal("piece.dxf", name);
    ASSERT_EQ(importDXFText(data, (long)text.size(), name, vol, dirID, 1), 1);
    PatRec **p = pat("B");
    ASSERT_NE(p, nullptr);
    int growing = 0;
    std::vector<VertexRec *> nodes = ring((*p)->outline);
    for (VertexRec *q = (*p)->innerPoints; q; q = nextPatPoint(q, p)) nodes.push_back(q);
    for (VertexRec *v : nodes) {
      if (v == (*p)->refPoint || vertexRuleLabel(v) != 2) continue;
      ASSERT_NE(v->gRule, nullptr);
      EXPECT_NEAR((*v->gRule)->deltas[2].x, c.dx, 1e-9);
      EXPECT_NEAR((*v->gRule)->deltas[2].y, c.dy, 1e-9);
      EXPECT_NEAR((*v->gRule)->deltas[0].x, -c.dx, 1e-9);
      EXPECT_NEAR((*v->gRule)->deltas[0].y, -c.dy, 1e-9);
      growing++;
    }
    EXPECT_EQ(growing, 3);
    endDXFImport();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
  }
  fs::remove_all(dir);
}

}  // namespace

namespace {

TEST_F(DxfKeepTest, ASewLineBesideTheCutLineComesInAsTheSewLineInternal) {
  AamaBuilder b;
  b.header("Units: Metric");
  b.beginBlock("S");
  b.polyline("1", {{0, 0}, {120, 0}, {120, 80}, {0, 80}}, true);   // cut line
  b.polyline("14", {{10, 10}, {110, 10}, {110, 70}, {10, 70}}, true);  // sew line
  b.text("1", {50, 50}, "Piece Name: S");
  b.endBlock();
  b.insert("S", {0, 0});
  PatRec **p = importAndFinish(b.text());
  ASSERT_NE(p, nullptr);
  long sew = 0;
  for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next) {
    PatRec **c = (PatRec **)l->object;
    if (!(l->linkFlags & kDxfLinkSewLine)) continue;
    sew++;
    EXPECT_EQ(ring((*c)->outline).size(), 4u);
  }
  EXPECT_EQ(sew, 1) << "the sew line is kept, not dropped";
  EXPECT_EQ(ring((*p)->outline).size(), 4u) << "the cut line stays the boundary";
}

}  // namespace

namespace {

TEST_F(DxfKeepTest, TheLayoutBlocksOfADrawingProgramAreNoPiecesAndSayNothing) {
  AamaBuilder b;
  b.header("Units: Metric");
  b.beginBlock("$MODEL_SPACE");
  b.endBlock();
  b.beginBlock("*Paper_Space");
  b.endBlock();
  b.beginBlock("P");
  b.polyline("1", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true);
  b.text("1", {10, 10}, "Piece Name: P");
  b.endBlock();
  b.insert("P", {0, 0});
  ASSERT_EQ(import(b.text("\r\n")), 1);
  EXPECT_EQ(patCount(), 1);
  EXPECT_EQ(codes(), std::vector<int32_t>{}) << "no code 17 or 32 for the layout blocks";
}

}  // namespace

namespace {

/* A piece 120 by 80 mm cut, its sew line 10 mm inside (20 mm at the right: a hem), with a
   notch on the cut line's bottom edge and a fold line along the left edge, where the sew line
   meets the cut line. */
std::string cutAndSewPiece() {
  AamaBuilder b;
  b.header("Units: Metric");
  b.beginBlock("S");
  b.polyline("1", {{0, 0}, {120, 0}, {120, 80}, {0, 80}}, true);   // cut line
  b.polyline("14", {{0, 10}, {100, 10}, {100, 70}, {0, 70}}, true);  // sew line
  b.line("6", {0, 80}, {0, 0});                                     // fold
  b.point("4", {50, 0}, 6, 90);                                     // notch on the cut line
  b.text("1", {50, 50}, "Piece Name: S");
  b.endBlock();
  b.insert("S", {0, 0});
  return b.text();
}

TEST_F(DxfKeepTest, TheSewLineAsTheOutlineTakesTheCutLineAsItsSeamAllowance) {
  PatRec **p = importSewLineAsOutline(cutAndSewPiece());
  ASSERT_NE(p, nullptr);
  auto box = [](VertexRec *r) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (VertexRec *v : ring(r)) {
      x0 = std::min(x0, v->pos.x), x1 = std::max(x1, v->pos.x);
      y0 = std::min(y0, v->pos.y), y1 = std::max(y1, v->pos.y);
    }
    return std::vector<double>{x1 - x0, y1 - y0};
  };
  // Model units: 0.5 a millimetre. The outline is the sew line, 100 by 60 mm.
  std::vector<double> sewBox = box((*p)->outline);
  EXPECT_NEAR(sewBox[0], 50, 1e-6);
  EXPECT_NEAR(sewBox[1], 30, 1e-6);
  // The cut line is its seam allowance, 120 by 80 mm, shown, following the outline.
  ASSERT_NE((*p)->cutLine, nullptr) << "the cut line is kept as the seam allowance";
  std::vector<double> cutBox = box((*p)->cutLine);
  EXPECT_NEAR(cutBox[0], 60, 0.08);
  EXPECT_NEAR(cutBox[1], 40, 0.08);
  EXPECT_TRUE((*p)->upkeep & kUpkeepHasSeam);
  EXPECT_TRUE((*p)->status & kStatusSeamShown);
  double widest = 0;
  for (VertexRec *v : ring((*p)->outline)) widest = std::max(widest, v->outEdge->ringSeamWidth);
  EXPECT_NEAR(widest, 10, 1e-6) << "the hem: 20 mm";
  // Neither line is an internal; the notch of the cut line is on the sew line below it, and the
  // fold edge (where both lines meet) is the mirror line.
  EXPECT_EQ((*p)->copyLinks, nullptr);
  ASSERT_EQ(notches(p).size(), 1u);
  VertexRec *m1 = nullptr, *m2 = nullptr;
  EXPECT_TRUE(getPatMirrorLine(p, &m1, &m2, 0));
  EXPECT_EQ(codes(), std::vector<int32_t>{}) << "nothing to say";
}

TEST_F(DxfKeepTest, ACurvedSewLineTakesItsCurvedCutLineAsItsSeamAllowance) {
  // A piece whose top is a curve given by curve points on both lines, the cut line 10 mm
  // outside the sew line everywhere (its corners where the side and the curve's end tangent
  // meet): the allowance is made, the curve's offset being a spline fitted to it.
  auto f = [](double x) { return 390 + 30 * sin(M_PI * (x - 10) / 280); };
  auto df = [](double x) { return 30 * M_PI / 280 * cos(M_PI * (x - 10) / 280); };
  std::vector<AamaPt> sewTop, cutTop;
  for (int i = 0; i <= 20; i++) {
    const double x = 290 - 14 * i, d = df(x), l = hypot(d, 1);
    sewTop.push_back({x, f(x)});
    cutTop.push_back({x - 10 * d / l, f(x) + 10 / l});
  }
  const double end = cutTop[0].y - 0.3366 * (300 - cutTop[0].x);
  std::vector<AamaPt> sew = {{10, 10}, {290, 10}}, cut = {{0, 0}, {300, 0}, {300, end}};
  sew.insert(sew.end(), sewTop.begin(), sewTop.end());
  cut.insert(cut.end(), cutTop.begin(), cutTop.end());
  cut.push_back({0, end});
  AamaBuilder b;
  b.header("Units: Metric");
  b.beginBlock("C");
  b.polyline("1", cut, true);
  b.polyline("14", sew, true);
  for (size_t i = 1; i + 1 < sewTop.size(); i++) b.point("3", sewTop[i]);
  for (const AamaPt &p : cutTop) b.point("3", p);
  b.text("1", {100, 100}, "Piece Name: C");
  b.endBlock();
  b.insert("C", {0, 0});
  PatRec **p = importSewLineAsOutline(b.text());
  ASSERT_NE(p, nullptr);
  EXPECT_NE((*p)->cutLine, nullptr) << "the curved cut line is the seam allowance";
  EXPECT_EQ((*p)->copyLinks, nullptr);
}

TEST_F(DxfKeepTest, ACutLineTheSeamWidthsCannotGiveStaysAnInternalLine) {
  // The cut line's corner cut off by a diagonal that no seam width of the sew line gives.
  AamaBuilder b;
  b.header("Units: Metric");
  b.beginBlock("D");
  b.polyline("1", {{0, 0}, {120, 0}, {120, 50}, {90, 80}, {0, 80}}, true);
  b.polyline("14", {{10, 10}, {110, 10}, {110, 70}, {10, 70}}, true);
  b.text("1", {50, 50}, "Piece Name: D");
  b.endBlock();
  b.insert("D", {0, 0});
  PatRec **p = importSewLineAsOutline(b.text());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((*p)->cutLine, nullptr);
  long internals = 0;
  for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next) {
    internals++;
    EXPECT_EQ(ring((*(PatRec **)l->object)->outline).size(), 5u) << "the file's cut line";
  }
  EXPECT_EQ(internals, 1) << "the cut line is not dropped";
}

TEST_F(DxfKeepTest, ASewLineThatIsTheBoundaryIsNotTakenTwice) {
  // A newer ASTM file of this author gives the sew line (layer 14) as the piece's boundary.
  AamaBuilder b;
  b.header("Units: Metric");
  b.header("Author: LECTRA");
  b.header("ASTM/D6673/Version: D 6673 - 4");
  b.beginBlock("L");
  b.polyline("1", {{0, 0}, {120, 0}, {120, 80}, {0, 80}}, true);
  b.polyline("14", {{10, 10}, {110, 10}, {110, 70}, {10, 70}}, true);
  for (AamaPt c : {AamaPt{10, 10}, AamaPt{110, 10}, AamaPt{110, 70}, AamaPt{10, 70}}) b.point("2", c);  // corners
  b.text("1", {50, 50}, "Piece Name: L");
  b.endBlock();
  b.insert("L", {0, 0});
  PatRec **p = importAndFinish(b.text());
  ASSERT_NE(p, nullptr);
  long internals = 0;
  for (AttachLinkRec *l = (*p)->copyLinks; l; l = l->next) internals++;
  EXPECT_EQ(internals, 0);
  std::vector<VertexRec *> r = ring((*p)->outline);
  double x0 = 1e9, x1 = -1e9;
  for (VertexRec *v : r) x0 = std::min(x0, v->pos.x), x1 = std::max(x1, v->pos.x);
  EXPECT_NEAR(x1 - x0, 50, 1e-9) << "the sew line is the boundary";
  // Its cut line (layer 1) is the seam allowance, not dropped.
  ASSERT_NE((*p)->cutLine, nullptr);
  double c0 = 1e9, c1 = -1e9;
  for (VertexRec *v : ring((*p)->cutLine)) c0 = std::min(c0, v->pos.x), c1 = std::max(c1, v->pos.x);
  EXPECT_NEAR(c1 - c0, 60, 0.08);
}

}  // namespace

namespace {

TEST_F(DxfKeepTest, TheImportSaysWhatItLeftOutNamingThePiece) {
  alertLogClear();
  ASSERT_NE(importAndFinish(notchedBox({260, 50})), nullptr);
  std::vector<std::string> shown;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec r;
    if (alertLogGet(i, &r)) shown.emplace_back((const char *)r.text + 1, r.text[0]);
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "WARNING: Some notches lie too far from their piece's boundary and were not imported! BOX");
}

}  // namespace

namespace {

/* A piece whose block cannot be read (a number that is no number, a boundary without points or
   none at all) is left out, and the import says so, naming it; the other pieces come in. */
TEST_F(DxfKeepTest, APieceLeftOutForADamagedBlockIsNamed) {
  struct Case {
    const char *what;
    const char *from, *to; /* the damage, in B's boundary */
    bool boundary;
  } cases[] = {
      {"a coordinate not a number", "10\n77.777000\n", "10\nnan\n", true},
      {"a coordinate out of range", "10\n77.777000\n", "10\n1e308\n", true},
      {"a bulge not a number", "20\n55.555000\n", "20\n55.555000\n42\nnan\n", true},
      {"a boundary without points", nullptr, nullptr, true},
      {"no boundary", nullptr, nullptr, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    AamaBuilder b;
    b.header("Units: Metric");
    b.beginBlock("A");
    b.polyline("1", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true);
    b.text("1", {10, 10}, "Piece Name: A");
    b.endBlock();
    b.beginBlock("B");
    if (c.boundary && c.from) b.polyline("1", {{0, 0}, {77.777, 0}, {77.777, 55.555}, {0, 55.555}}, true);
    else if (c.boundary) b.polyline("1", {}, true);
    b.text("1", {10, 10}, "Piece Name: B");
    b.endBlock();
    b.insert("A", {0, 0});
    b.insert("B", {200, 0});
    std::string text = b.text();
    if (c.from) {
      size_t at = text.find(c.from);
      ASSERT_NE(at, std::string::npos);
      text.replace(at, strlen(c.from), c.to);
    }
    alertLogClear();
    ASSERT_NE(importAndFinish(text), nullptr);
    EXPECT_NE(pat("A"), nullptr);
    EXPECT_EQ(pat("B"), nullptr);
    std::vector<std::string> shown;
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec r;
      if (alertLogGet(i, &r)) shown.emplace_back((const char *)r.text + 1, r.text[0]);
    }
    EXPECT_EQ(shown, std::vector<std::string>{"WARNING: Some pieces could not be read and were left out! B"});
    endDXFImport();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
  }
}

}  // namespace
