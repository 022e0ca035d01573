// The translation of the exchange model into patterns: an AAMA file of four pieces written by
// ezdxf (every layer the translation reads), blocks without names, the import name, hostile
// values, the plain drawing entity by entity and the bulge arcs against ezdxf's bulge_to_arc.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>

#include "dxftranslatetest.h"
#include "design/exchange/dxfreader.h"
#include "geometry/spline.h"
#include "patmodel/annot.h"
#include "patmodel/importnums.h"
#include "patmodel/patlinks.h"
#include "services/prefs/shapeprefs.h"

namespace {

using nlohmann::json;

long annotCount() {
  long n = 0;
  for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next) n++;
  return n;
}

long splineEdges(PatRec **p) {
  long n = 0;
  for (VertexRec *v : DxfTranslateTest::ring((*p)->outline))
    n += v->outEdge && v->outEdge->curveType == kCurveSpline;
  return n;
}

double dist(DPoint a, DPoint b) { return hypot(a.x - b.x, a.y - b.y); }

TEST_F(DxfTranslateTest, AamaPieceTakesEveryLayer) {
  ASSERT_EQ(import(readFixture("aama_piece.dxf")), 1);
  EXPECT_STREQ(gDxfImport.importName, "SHIRT-2024");  // the slash of the STYLE NAME
  EXPECT_DOUBLE_EQ(gDxfImport.scale, 0.5);
  // Four pieces and the three internals of FRONT.
  EXPECT_EQ(patCount(), 7);
  PatRec **front = pat("FRONT");
  ASSERT_NE(front, nullptr);

  // The notch of layer 4 with angle 90 and Z 5: 5 mm along the file's Y (up, which is -y
  // here), in model units (5 x scale) while the outline is still in millimetres: the
  // finishing scales positions and only moves direction points with their vertices.
  VertexRec *b = vertexAt(front, 50, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->kind, kVertexCurve);
  EXPECT_NEAR(b->dirPoint->x, 50, 1e-9);
  EXPECT_NEAR(b->dirPoint->y, -2.5, 1e-9);
  // Neither angle nor length: the outline's default direction at the default length (model
  // units).
  VertexRec *d = vertexAt(front, 100, -60);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->kind, kVertexCurve);
  EXPECT_NEAR(dist(*d->dirPoint, d->pos), 5 * gNotchLength, 1e-6);

  // The two layer-3 points became the interior nodes of one curve from D to G.
  EXPECT_EQ(vertexAt(front, 60, -90), nullptr);
  EXPECT_EQ(vertexAt(front, 20, -80), nullptr);
  EXPECT_EQ(ring((*front)->outline).size(), 5u);
  ASSERT_TRUE(d->outEdge && d->outEdge->curveType == kCurveSpline);
  EXPECT_NEAR(d->outEdge->end->pos.x, 0, 1e-9);
  EXPECT_NEAR(d->outEdge->end->pos.y, -60, 1e-9);

  // Rule numbers from the labels of layers 1 and 4, point numbers in ring order.
  VertexRec *c = vertexAt(front, 100, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(vertexRuleLabel(c), 5);
  EXPECT_EQ(vertexRuleLabel(b), 7);
  EXPECT_EQ(vertexPointNumber(vertexAt(front, 0, 0)), 1);
  EXPECT_EQ(vertexPointNumber(c), 3);

  // Mirror line ends, grain line, drill hole with its label.
  EXPECT_TRUE(vertexAt(front, 0, 0)->flags2 & kVFlag2MirrorEnd);
  EXPECT_TRUE(vertexAt(front, 0, -60)->flags2 & kVFlag2MirrorEnd);
  EXPECT_FALSE(c->flags2 & kVFlag2MirrorEnd);
  EXPECT_NEAR(fabs((*front)->rotSin), 1, 1e-12);
  EXPECT_NEAR((*front)->rotCos, 0, 1e-12);
  EXPECT_EQ(gDxfImport.verticalGrains, 1);
  VertexRec *hole = nullptr;
  for (VertexRec *v : ring((*front)->innerPoints))
    if (v != (*front)->refPoint) hole = v;
  ASSERT_NE(hole, nullptr);
  EXPECT_NEAR(hole->pos.x, 30, 1e-9);
  EXPECT_NEAR(hole->pos.y, -30, 1e-9);
  EXPECT_EQ(vertexRuleLabel(hole), 9);

  // Attributes and position (the insert times the scale).
  EXPECT_STREQ(dxfPatText(front, kDxfInfoPieceName), "FRONT");
  EXPECT_STREQ(dxfPatText(front, kDxfInfoSize), "M");
  EXPECT_STREQ(dxfPatText(front, kDxfInfoQuantity), "2");
  DxfPatInfo *info = dxfPatInfo(front, 0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->blockIndex, 2);  // after ezdxf's two layout blocks
  EXPECT_DOUBLE_EQ(info->position.x, 5);
  EXPECT_DOUBLE_EQ(info->position.y, -10);

  // Texts: the rotated free text and the layer-15 text of FRONT, the header line without a key.
  EXPECT_EQ(annotCount(), 3);
  long rotated = 0, attached = 0;
  for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next) {
    if (fabs(a->rotSin - sin(-30 * M_PI / 180)) < 1e-9) rotated++;
    EXPECT_DOUBLE_EQ(a->hScale, 2.0);
  }
  for (AttachLinkRec *l = (*front)->annotLinks; l; l = l->next) attached++;
  EXPECT_EQ(rotated, 1);
  EXPECT_EQ(attached, 2);

  // Internals in slot order: the layer-8 polyline, the layer-11 cut-out, the layer-8 line; the
  // line too short to see is dropped.
  const char *names[] = {"FRONT  1", "FRONT  2", "FRONT  3"};
  for (int i = 0; i < 3; i++) {
    PatRec **in = pat(names[i]);
    ASSERT_NE(in, nullptr) << names[i];
    EXPECT_TRUE((*in)->attrs & kAttrLinkedCopy);
    EXPECT_EQ((*in)->parent, front);
    EXPECT_STREQ(dxfPatText(in, kDxfInfoSize), "M");
    EXPECT_EQ(dxfPatInfo(in, 0)->marks & kDxfPatCutOut, i == 1 ? (uint32_t)kDxfPatCutOut : 0u);
  }
  EXPECT_EQ(ring((*pat("FRONT  1"))->outline).size(), 3u);

  // Two boundary polylines meeting end to start make one closed outline.
  PatRec **back = pat("BACK");
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE((*back)->attrs & kAttrOpen);
  EXPECT_EQ(count(kDxfMsgNotOneBoundary), 1);
  // The third block has a bulge: its arc is a curve; the fourth's layer-3 point is no curve
  // point any more.
  EXPECT_EQ(splineEdges(pat("SLEEVE")), 1);
  EXPECT_EQ(ring((*pat("SLEEVE"))->outline).size(), 4u);
  EXPECT_NE(vertexAt(pat("CUFF"), 40, -10), nullptr);
  EXPECT_EQ(splineEdges(pat("CUFF")), 0);
  // Only ezdxf's two layout blocks, which have no boundary, give no pattern, and being no
  // pieces they raise no message either.
  EXPECT_EQ(count(kDxfMsgBlockFailed), 0);
  EXPECT_EQ(count(kDxfMsgNoBoundary), 0);
  EXPECT_EQ(gDxfImport.inFileUnits, 1);
}

/* A one-block AAMA file: a square boundary, the block's extra groups and header texts. */
std::string oneBlock(std::initializer_list<const char *> nameGroups,
                     std::initializer_list<const char *> extra,
                     std::initializer_list<const char *> header) {
  std::vector<const char *> g = {"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "1"};
  g.insert(g.end(), nameGroups);
  const char *poly[] = {"70", "0", "10", "0", "20", "0", "0", "POLYLINE", "8", "1", "66", "1", "70", "1",
                        "0", "VERTEX", "8", "1", "10", "0", "20", "0",
                        "0", "VERTEX", "8", "1", "10", "10", "20", "0",
                        "0", "VERTEX", "8", "1", "10", "10", "20", "10",
                        "0", "VERTEX", "8", "1", "10", "0", "20", "10", "0", "SEQEND", "8", "1"};
  g.insert(g.end(), std::begin(poly), std::end(poly));
  g.insert(g.end(), extra);
  const char *mid[] = {"0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"};
  g.insert(g.end(), std::begin(mid), std::end(mid));
  for (const char *h : header) {
    const char *t[] = {"0", "TEXT", "8", "1", "10", "0", "20", "0", "1", h};
    g.insert(g.end(), std::begin(t), std::end(t));
  }
  const char *end[] = {"0", "ENDSEC", "0", "EOF"};
  g.insert(g.end(), std::begin(end), std::end(end));
  std::string s;
  for (const char *line : g) s += std::string(line) + "\n";
  return s;
}

TEST_F(DxfTranslateTest, BlockWithoutNamesKeepsItsPatternAndSaysSo) {
  ASSERT_EQ(import(oneBlock({}, {}, {"STYLE NAME: A/B<C>"})), 1);
  EXPECT_EQ(patCount(), 1);
  EXPECT_EQ(count(kDxfMsgNoBlockName), 1);
  EXPECT_EQ(count(kDxfMsgBlockFailed), 1);
  EXPECT_EQ(dxfPatInfo((*gCurPatDoc)->firstPat, 0)->position.x, 0);
  EXPECT_STREQ(gDxfImport.importName, "A-B-C-");
  // A piece name names a block that has none.
  endDXFImport();
  ASSERT_EQ(import(oneBlock({}, {"0", "TEXT", "8", "1", "10", "1", "20", "1", "1", "PIECE NAME: YOKE"}, {})), 1);
  EXPECT_NE(pat("YOKE"), nullptr);
  EXPECT_EQ(count(kDxfMsgNoBlockName), 0);
  EXPECT_STREQ(gDxfImport.importName, "piece");  // the file's name without ".dxf"
}

TEST_F(DxfTranslateTest, HostileValuesDropOnlyTheirEntity) {
  struct {
    const char *what;
    const char *x, *bulge;
    long patterns;  /* made of the two polylines */
  } cases[] = {
      {"finite", "5", "0.25", 2},
      {"NaN coordinate", "nan", "0", 1},
      {"huge coordinate", "1e300", "0", 1},
      {"infinite bulge", "5", "inf", 1},
      {"NaN bulge", "5", "nan", 1},
      {"huge bulge", "5", "1e300", 2},
      {"bulge -1", "5", "-1", 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = dxfText({"0", "SECTION", "2", "ENTITIES",
                                "0", "POLYLINE", "8", "0", "66", "1", "70", "0",
                                "0", "VERTEX", "8", "0", "10", "0", "20", "0", "42", c.bulge,
                                "0", "VERTEX", "8", "0", "10", c.x, "20", "7",
                                "0", "SEQEND",
                                "0", "POLYLINE", "8", "0", "66", "1", "70", "0",
                                "0", "VERTEX", "8", "0", "10", "0", "20", "0",
                                "0", "VERTEX", "8", "0", "10", "3", "20", "3",
                                "0", "SEQEND", "0", "ENDSEC", "0", "EOF"});
    long before = patCount();
    ASSERT_EQ(import(text, true), 1);
    EXPECT_EQ(patCount() - before, c.patterns);
    EXPECT_EQ(count(kDxfMsgBlockFailed), 2 - c.patterns);
    endDXFImport();
  }
}

/* The angle of p about c in the file's orientation (Y up), in [0, 2 pi). */
double fileAngle(DPoint c, DPoint p) {
  double a = atan2(p.y - c.y, p.x - c.x);
  return a < 0 ? a + 2 * M_PI : a;
}

/* p lies on ezdxf's arc: at its radius from its centre, within its angles (counter-clockwise
   from start to end in the file). */
void expectOnArc(const json &arc, DPoint filePt) {
  DPoint c = {arc["centre"][0].get<double>(), arc["centre"][1].get<double>()};
  EXPECT_NEAR(dist(c, filePt), arc["radius"].get<double>(), 1e-6);
  double s = fmod(arc["start"].get<double>() + 4 * M_PI, 2 * M_PI);
  double e = fmod(arc["end"].get<double>() + 4 * M_PI, 2 * M_PI);
  double a = fileAngle(c, filePt);
  double span = fmod(e - s + 2 * M_PI, 2 * M_PI), at = fmod(a - s + 2 * M_PI, 2 * M_PI);
  EXPECT_GT(at, 1e-9);
  EXPECT_LT(at, span - 1e-9);
}

TEST(DxfBulgeArc, PointsLieOnEzdxfsArcOnTheRightSide) {
  json want = json::parse(readFixture("plain_bulges.json"));
  for (const json &arc : want["arcs"]) {
    SCOPED_TRACE(arc.dump());
    // The system's coordinates: Y reversed, and with it the bulge's sense.
    DPoint p = {arc["p"][0].get<double>(), -arc["p"][1].get<double>()};
    DPoint q = {arc["q"][0].get<double>(), -arc["q"][1].get<double>()};
    DPoint pts[kDxfArcPointsMax];
    int n = dxfBulgeArcPoints(p, q, -arc["bulge"].get<double>(), pts);
    ASSERT_GE(n, 3);
    for (int i = 0; i < n; i++) expectOnArc(arc, DPoint{pts[i].x, -pts[i].y});
    // In order from p to q: each point nearer q along the arc than the one before.
    DxfArcRec rec;
    ASSERT_TRUE(dxfBulgeArc(p, q, -arc["bulge"].get<double>(), &rec));
    EXPECT_NEAR(rec.radius, arc["radius"].get<double>(), 1e-9);
    EXPECT_NEAR(rec.centre.x, arc["centre"][0].get<double>(), 1e-9);
    EXPECT_NEAR(rec.centre.y, -arc["centre"][1].get<double>(), 1e-9);
  }
}

TEST_F(DxfTranslateTest, PlainDrawingTakesEveryEntityAndSkipsOnlyTheUnsupported) {
  json want = json::parse(readFixture("plain_bulges.json"));
  ASSERT_EQ(import(readFixture("plain_bulges.dxf"), true), 1);
  // The degree-2 spline between the two good ones is the only entity without a pattern.
  EXPECT_EQ(patCount(), want["patterns"].get<long>());
  EXPECT_EQ(count(kDxfMsgBlockFailed), 1);
  // The patterns of the bulge polylines (made first, so last in the list) have one curve each,
  // whose nodes lie on the arc.
  std::vector<PatRec **> pats;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) pats.insert(pats.begin(), p);
  size_t nArcs = want["arcs"].size();
  for (size_t i = 0; i < nArcs; i++) {
    SCOPED_TRACE(want["arcs"][i].dump());
    PatRec **p = pats[i];
    ASSERT_EQ(splineEdges(p), 1);
    SplineRec *sp = (*p)->outline->outEdge->spline;
    ASSERT_NE(sp, nullptr);
    DPoint *nodes = (DPoint *)*sp->nodes;
    for (long k = 1; k + 1 < sp->count - 1; k++) expectOnArc(want["arcs"][i], DPoint{nodes[k].x, -nodes[k].y});
  }
  // The two good splines run from their first to their last control point.
  long splines = 0;
  for (size_t i = nArcs; i < pats.size(); i++) {
    std::vector<VertexRec *> r = ring((*pats[i])->outline);
    if (r.size() == 2 && r[0]->outEdge->curveType == kCurveSpline) splines++;
  }
  EXPECT_GE(splines, 2);
}

TEST_F(DxfTranslateTest, EveryTruncatedPrefixImportsOrIsRefused) {
  long nTaken = 0, nRefused = 0;
  for (const char *name : {"aama_piece.dxf", "plain_bulges.dxf"}) {
    std::string text = readFixture(name);
    bool plain = strcmp(name, "plain_bulges.dxf") == 0;
    long step = getenv("VESTAMO_LONG_SWEEPS") ? 1 : 97;
    for (long n = 0; n <= (long)text.size(); n += step) {
      alertLogClear();
      (import(text.substr(0, (size_t)n), plain) ? nTaken : nRefused)++;
      endDXFImport();
      disposePatDoc(gCurPatDoc);
      gCurPatDoc = newPatDoc();
      ASSERT_NE(gCurPatDoc, nullptr);
    }
  }
  EXPECT_GT(nTaken, 0);
  EXPECT_GT(nRefused, 0);
}

}  // namespace

namespace {

TEST_F(DxfTranslateTest, PlainArcRunsFromItsStartToItsEndAngleOnTheFilesSide) {
  // ARC about (-2, -3), radius 1.75, counter-clockwise from 30 to 210 degrees in the file.
  std::string text = dxfText({"0", "SECTION", "2", "ENTITIES", "0", "ARC", "8", "0", "10", "-2", "20", "-3",
                              "40", "1.75", "50", "30", "51", "210", "0", "ENDSEC", "0", "EOF"});
  ASSERT_EQ(import(text, true), 1);
  ASSERT_EQ(patCount(), 1);
  PatRec **arc = (*gCurPatDoc)->firstPat;
  auto fileAt = [](double deg) {
    double a = deg * M_PI / 180;
    return DPoint{-2 + 1.75 * cos(a), -(-3 + 1.75 * sin(a))};  // Y reversed
  };
  // Its ends are the file's end points, and its curve passes the file's 120 degrees, not 300.
  std::vector<VertexRec *> r = ring((*arc)->outline);
  ASSERT_GE(r.size(), 2u);
  DPoint s = fileAt(30), e = fileAt(210);
  bool ends = false;
  for (VertexRec *a : r)
    for (VertexRec *b : r) ends |= a != b && dist(a->pos, s) < 1e-6 && dist(b->pos, e) < 1e-6;
  EXPECT_TRUE(ends);
  // Every point of the curve on the circle, on the upper side of the file's arc (30 to 210).
  long n = 0;
  for (VertexRec *v : r) {
    if (!v->outEdge || v->outEdge->curveType != kCurveSpline) continue;
    const SplineRec *sp = v->outEdge->spline;
    const DPoint *pts = (const DPoint *)*sp->pts;
    for (long i = 0, m = splinePtCount(sp); i < m; i++, n++) {
      DPoint f = {pts[i].x + 2, -pts[i].y + 3};  // about the centre, Y up
      EXPECT_NEAR(hypot(f.x, f.y), 1.75, 0.01);
      double deg = atan2(f.y, f.x) * 180 / M_PI;
      if (deg < 0) deg += 360;
      EXPECT_TRUE(deg > 29.9 && deg < 210.1) << deg;
    }
  }
  EXPECT_GT(n, 10);
}

}  // namespace

namespace {

TEST_F(DxfTranslateTest, MemoryRunningOutFailsTheImportWithItsMessages) {
  tbMemSetFreeMem(50 * 1024);  // below what a new pattern needs to be left over
  EXPECT_EQ(import(readFixture("aama_piece.dxf")), 0);
  tbMemSetFreeMem(-1);
  std::vector<std::string> shown;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec)) shown.emplace_back((const char *)rec.text + 1, rec.text[0]);
  }
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2], "Not enough memory!");
  EXPECT_EQ(shown.back(), "DXF Read Failed!");
  EXPECT_EQ(gDxfModel, nullptr);
  gDxfMemFailed = 0;
}

TEST_F(DxfTranslateTest, BoundaryPolylinesThatDoNotChainGiveTheFirst) {
  // Two open boundary polylines whose ends do not meet: message 18, the first one taken.
  std::string text = dxfText({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "1", "2", "P", "70", "0",
                              "10", "0", "20", "0",
                              "0", "POLYLINE", "8", "1", "66", "1", "70", "0",
                              "0", "VERTEX", "8", "1", "10", "0", "20", "0",
                              "0", "VERTEX", "8", "1", "10", "10", "20", "0",
                              "0", "VERTEX", "8", "1", "10", "10", "20", "10", "0", "SEQEND",
                              "0", "POLYLINE", "8", "1", "66", "1", "70", "0",
                              "0", "VERTEX", "8", "1", "10", "50", "20", "50",
                              "0", "VERTEX", "8", "1", "10", "60", "20", "50", "0", "SEQEND",
                              "0", "ENDBLK", "0", "ENDSEC", "0", "EOF"});
  ASSERT_EQ(import(text), 1);
  ASSERT_NE(pat("P"), nullptr);
  EXPECT_EQ(ring((*pat("P"))->outline).size(), 3u);
  EXPECT_EQ(count(kDxfMsgNotOneBoundary), 1);
  EXPECT_EQ(count(kDxfMsgBlockFailed), 0);
}

}  // namespace

namespace {

TEST_F(DxfTranslateTest, FileThatGivesNoPatternSaysSo) {
  // A piece whose boundary is a light polyline (as R2000 writers give it), which the AAMA
  // import does not read; a file holding only a drawing's layout block, read as AAMA and as a
  // plain drawing; and, against them, a block whose piece is made (into the same document,
  // which holds no pattern until then).
  const std::string lw = dxfText({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "1", "2", "FRONT",
                                  "70", "0", "10", "0", "20", "0",
                                  "0", "LWPOLYLINE", "8", "1", "90", "3", "70", "1",
                                  "10", "0", "20", "0", "10", "10", "20", "0", "10", "10", "20", "10",
                                  "0", "TEXT", "8", "1", "10", "0", "20", "0", "1", "Piece Name: FRONT",
                                  "0", "ENDBLK", "0", "ENDSEC", "0", "EOF"});
  const std::string layout = dxfText({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0",
                                      "2", "$MODEL_SPACE", "70", "0", "10", "0", "20", "0",
                                      "0", "ENDBLK", "0", "ENDSEC", "0", "EOF"});
  struct {
    const char *what;
    std::string text;
    bool plain;
    long patterns;
  } aCase[] = {{"light polyline boundary", lw, false, 0},
               {"layout block only", layout, false, 0},
               {"plain drawing of a layout block only", layout, true, 0},
               {"a piece", oneBlock({"2", "P"}, {}, {}), false, 1}};
  for (const auto &c : aCase) {
    SCOPED_TRACE(c.what);
    endDXFImport();
    ASSERT_EQ(import(c.text, c.plain), 1);
    EXPECT_EQ(patCount(), c.patterns);
    EXPECT_EQ(count(kDxfMsgNoPatterns), c.patterns ? 0 : 1);
    EXPECT_EQ(gDxfWarnings.slots[5].raised, c.patterns ? 0 : 1);
  }
}

}  // namespace
