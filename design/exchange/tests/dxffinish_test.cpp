// The end of a DXF import: the patterns in model units by their own file's scale, the size
// twins hidden, the garment's articles from the piece attributes, the plain drawing's drill
// holes and internals, and the import information freed.
#include <gtest/gtest.h>

#include <cmath>

#include "dxftranslatetest.h"
#include "geometry/spline.h"
#include "design/exchange/dxffinish.h"
#include "design/exchange/dxfgrade.h"
#include "patmodel/garment.h"
#include "patmodel/gradedbound.h"
#include "patmodel/importnums.h"
#include "design/exchange/dxfmessages.h"
#include "design/exchange/notchgrade.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/ringutil.h"
#include "patmodel/grule.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/tbtime.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/alerts.h"

namespace {

struct Piece {
  std::string block, piece, size;
  std::vector<DPoint> outline;
  std::vector<std::string> attrs;  /* further "KEY: value" texts of the block */
  std::vector<std::string> raw = {};  /* further entities, as group code and value lines */
};

/* A line of the layer, as raw entity lines. */
std::vector<std::string> lineOn(const char *layer, DPoint a, DPoint b);

std::string num(double v) {
  char z[32];
  snprintf(z, sizeof z, "%.6f", v);
  return z;
}

void add(std::vector<std::string> &g, std::initializer_list<std::string> items) {
  g.insert(g.end(), items);
}

void addText(std::vector<std::string> &g, const std::string &text) {
  add(g, {"0", "TEXT", "8", "1", "10", "0", "20", "0", "1", text});
}

/* An AAMA file of the pieces, with the header texts. */
std::string aamaFile(const std::vector<Piece> &pieces, const std::vector<std::string> &header) {
  std::vector<std::string> g = {"0", "SECTION", "2", "BLOCKS"};
  for (const Piece &p : pieces) {
    add(g, {"0", "BLOCK", "8", "1", "2", p.block, "70", "0", "10", "0", "20", "0"});
    add(g, {"0", "POLYLINE", "8", "1", "66", "1", "70", "1"});
    for (DPoint v : p.outline) add(g, {"0", "VERTEX", "8", "1", "10", num(v.x), "20", num(v.y)});
    add(g, {"0", "SEQEND", "8", "1"});
    g.insert(g.end(), p.raw.begin(), p.raw.end());
    addText(g, "Piece Name: " + p.piece);
    if (!p.size.empty()) addText(g, "Size: " + p.size);
    for (const std::string &a : p.attrs) addText(g, a);
    add(g, {"0", "ENDBLK"});
  }
  add(g, {"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"});
  for (const std::string &h : header) addText(g, h);
  add(g, {"0", "ENDSEC", "0", "EOF"});
  std::string text;
  for (const std::string &z : g) text += z + "\n";
  return text;
}

std::vector<DPoint> box(double w, double h) { return {{0, 0}, {w, 0}, {w, h}, {0, h}}; }

std::vector<std::string> lineOn(const char *layer, DPoint a, DPoint b) {
  return {"0", "LINE", "8", layer, "10", num(a.x), "20", num(a.y), "11", num(b.x), "21", num(b.y)};
}

class DxfFinishTest : public DxfGarmentTest {
 protected:
  /* Imports the text as one file of the command (first for the first). */
  int importFile(const std::string &text, const char *name, bool first) {
    Ptr p = NewPtr((Size)text.size());
    memcpy(p, text.data(), text.size());
    Str255 pname;
    pname[0] = (unsigned char)strlen(name);
    memcpy(pname + 1, name, pname[0]);
    return importDXFText(p, (long)text.size(), pname, 0, 0, first);
  }
  std::vector<PatRec **> visible() const {
    std::vector<PatRec **> v;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      if (isPatVisible(p) && !((*p)->attrs & kAttrLocked)) v.push_back(p);
    return v;
  }
  static double width(PatRec **p) {
    double x0 = 1e300, x1 = -1e300;
    for (VertexRec *v : ring((*p)->outline)) x0 = std::min(x0, v->pos.x), x1 = std::max(x1, v->pos.x);
    return x1 - x0;
  }
  std::vector<ArticleRec **> articles() const {
    std::vector<ArticleRec **> v;
    for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next) v.push_back(a);
    return v;
  }
};

TEST_F(DxfFinishTest, AGradedNestEndsScaledWithItsTwinsHiddenAndOneArticle) {
  const char *sizes[] = {"S", "M", "L"};
  const double w[] = {40, 42, 44.5};
  std::vector<Piece> pieces;
  for (int i = 0; i < 3; i++)
    pieces.push_back({std::string("FRONT_") + sizes[i], "FRONT", sizes[i], box(w[i], 60 + i),
                      {"Quantity: 2,1", "Material: COTTON", "Material: LINING", "Flip: Y"}});
  ASSERT_EQ(importFile(aamaFile(pieces, {"SAMPLE SIZE: M", "UNITS: METRIC"}), "front.dxf", true), 1);
  finishDXFImport(0, 0);
  const std::vector<PatRec **> shown = visible();
  ASSERT_EQ(shown.size(), 1u);
  PatRec **front = shown[0];
  EXPECT_STREQ((*front)->name, "FRONT");
  EXPECT_EQ(patCount(), 4);  // the S and L blocks and the ungraded copy of M, hidden
  EXPECT_TRUE((*(*gCurPatDoc)->state)->dispA & kDispASomeHidden);
  // Millimetres to model units (0.5 a millimetre), the grading with the outline.
  EXPECT_NEAR(width(front), 42 * 0.5, 1e-9);
  for (VertexRec *v : ring((*front)->outline)) {
    if (fabs(v->pos.x - 21) > 1e-9 || fabs(v->pos.y) > 1e-9) continue;
    EXPECT_NEAR(gradedVertexPos(v, 2).x - v->pos.x, 2.5 * 0.5, 1e-9);
    EXPECT_NEAR(gradedVertexPos(v, 0).x - v->pos.x, -2 * 0.5, 1e-9);
  }
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) EXPECT_EQ((*p)->importInfo, nullptr);
  // The garment: the nest's sizes, the article and its copy for the second material.
  EXPECT_EQ((*gCurGarment)->sizeCount, 3);
  EXPECT_EQ((*gCurGarment)->baseSize, 1);
  const std::vector<ArticleRec **> list = articles();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ((*gCurGarment)->articleCount, 2);
  const char *materials[] = {"COTTON", "LINING"};
  for (size_t k = 0; k < 2; k++) {
    SCOPED_TRACE(k);
    EXPECT_STREQ((*list[k])->name, "FRONT");
    EXPECT_EQ((*list[k])->quantity, 2);
    EXPECT_EQ((*list[k])->quantity2, 1);
    EXPECT_STREQ((*list[k])->text2, materials[k]);
    EXPECT_EQ((*list[k])->value1 & 2, 2);
    EXPECT_EQ((*list[k])->value3, 0);  // the rotation the marker lays the piece at
  }
}

TEST_F(DxfFinishTest, SeparateSizesGiveEachSizeItsPatternRuleAndArticle) {
  gImportSeparateSizes = 1;
  const char *sizes[] = {"S", "M", "L"};
  std::vector<Piece> pieces;
  for (int i = 0; i < 3; i++)
    pieces.push_back({std::string("FRONT_") + sizes[i], "FRONT", sizes[i], box(40 + i, 60), {}});
  pieces.push_back({"BACK_XL", "BACK", "XL", box(50, 60), {}});  // a size the garment lacks
  ASSERT_EQ(importFile(aamaFile(pieces, {"SAMPLE SIZE: M", "UNITS: METRIC"}), "front.dxf", true), 1);
  finishDXFImport(0, 0);
  gImportSeparateSizes = 0;
  ASSERT_GE(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(alertLogCount() - 1, &rec));
  EXPECT_EQ(std::string((const char *)rec.text + 1, rec.text[0]),
            "The following pattern was not added to the garment because its size is not defined in "
            "this garment: BACK_XL");
  EXPECT_EQ(visible().size(), 4u);
  EXPECT_EQ(count(kDxfMsgNestUnpaired), 0);
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(sizes[i]);
    PatRec **p = pat((std::string("FRONT_") + sizes[i]).c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(width(p), (40 + i) * 0.5, 1e-9);  // its own outline
    ASSERT_NE((*p)->refPoint, nullptr);
    GRuleRec **rule = (*p)->refPoint->gRule;
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ((*rule)->sizeCount, 3);
    EXPECT_EQ((*rule)->baseSize, i);
    ASSERT_NE((*p)->sizeList, nullptr);
    for (int j = 0; j < 3; j++) EXPECT_EQ((*p)->sizeList->sizeFlags[j], j != i ? 1 : 0) << j;
  }
  // One article a size of FRONT; BACK is left out.
  const std::vector<ArticleRec **> list = articles();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ((*gCurGarment)->sizeCount, 3);
}

TEST_F(DxfFinishTest, QuantitiesAndConsultCounts) {
  // A count that cannot be taken leaves the default and names the piece in the quantity warning.
  struct {
    const char *author, *quantity;
    int32_t count, count2;
    bool warned;
  } cases[] = {{"", "3", 3, 0, false},           {"", "2,1", 2, 1, false},
               {"", " 4 , 2", 4, 2, false},      {"", "x", 1, 0, true},
               {"CONSULT", "-3", 3, 0, false},   {"CONSULT", "-2", 1, 1, false},
               {"", "-3", 1, 0, true},           {"", "99999999999", 1, 0, true},
               {"", "-5,-7", 1, 0, true},        {"", "2,99999", 2, 0, true},
               {"CONSULT", "-99999", 1, 0, true}, {"", "9999,0", 9999, 0, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.author) + " " + c.quantity);
    disposeGarment(gCurGarment);
    gCurGarment = newDefaultGarment();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    std::vector<std::string> header = {"UNITS: METRIC"};
    if (c.author[0]) header.push_back(std::string("AUTHOR: ") + c.author);
    ASSERT_EQ(importFile(aamaFile({{"B", "BACK", "", box(10, 10), {std::string("Quantity: ") + c.quantity}}},
                                  header),
                         "back.dxf", true),
              1);
    finishDXFImport(0, 0);
    endDXFImport();
    const std::vector<ArticleRec **> list = articles();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ((*list[0])->quantity, c.count);
    EXPECT_EQ((*list[0])->quantity2, c.count2);
    const DxfWarningSlot &slot = gDxfWarnings.slots[kDxfSlotBadQuantity];
    EXPECT_EQ(slot.raised, c.warned ? 1 : 0);
    EXPECT_STREQ(slot.names, c.warned ? "BACK" : "");
  }
}

TEST_F(DxfFinishTest, EachFileOfAFolderKeepsItsOwnScale) {
  // One 100 by 50 piece in millimetres, in inches and in tenths of a millimetre's system.
  struct {
    const char *name, *piece;
    std::vector<std::string> header;
    double unitsPerFileUnit;
  } files[] = {{"mm.dxf", "MM", {"UNITS: METRIC"}, 0.5},
               {"in.dxf", "IN", {"UNITS: ENGLISH"}, 5 * 2.54},
               {"inches.dxf", "INCHES", {"UNITS: INCHES"}, 5 * 2.54},
               {"tx.dxf", "TX", {"UNITS: METRIC", "AUTHOR: TRAVENIX"}, 5.0}};
  bool first = true;
  for (const auto &f : files) {
    ASSERT_EQ(importFile(aamaFile({{f.piece, f.piece, "", box(100, 50), {}}}, f.header), f.name, first), 1);
    first = false;
  }
  finishDXFImport(0, 0);
  for (const auto &f : files) {
    SCOPED_TRACE(f.name);
    PatRec **p = pat(f.piece);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(width(p), 100 * f.unitsPerFileUnit, 1e-9);
  }
  EXPECT_EQ(articles().size(), 4u);
}

TEST_F(DxfFinishTest, OutlinesLoseVerticesNearerThanTheToleranceButKeepFour) {
  // 0.25 model units are half a millimetre: the corner 0.4 mm before its successor goes, the
  // vertex 0.6 mm before its successor stays; a square keeps its four vertices however small.
  std::vector<DPoint> outline = {{0, 0}, {50, 0}, {50, 30}, {49.6, 30}, {20, 30}, {19.4, 30}, {0, 30}};
  ASSERT_EQ(importFile(aamaFile({{"A", "A", "", outline, {}}, {"T", "T", "", box(0.1, 0.1), {}}},
                                {"UNITS: METRIC"}),
                       "a.dxf", true),
            1);
  EXPECT_EQ(ring((*pat("A"))->outline).size(), 6u);
  // (The file's y axis points the other way.)
  EXPECT_EQ(vertexAt(pat("A"), 50, -30), nullptr);
  EXPECT_NE(vertexAt(pat("A"), 49.6, -30), nullptr);
  EXPECT_NE(vertexAt(pat("A"), 20, -30), nullptr);
  EXPECT_EQ(ring((*pat("T"))->outline).size(), 4u);
}

TEST_F(DxfFinishTest, AHalfPieceUnfoldsAboutItsMirrorLineAndItsFoldNotchFollowsTheFold) {
  std::vector<std::string> raw = lineOn("6", {0, 0}, {0, 60});
  for (const char *z : {"0", "POINT", "8", "4", "10", "0", "20", "0"}) raw.push_back(z);
  ASSERT_EQ(importFile(aamaFile({{"H", "HALF", "", box(40, 60), {}, raw}}, {"UNITS: METRIC"}), "h.dxf", true), 1);
  ASSERT_NE(pat("H"), nullptr);
  EXPECT_NEAR(width(pat("H")), 40, 1e-9);  // the translation keeps the half with its marks
  unfoldMirroredPats();
  PatRec **p = pat("H");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(patCount(), 1);
  EXPECT_NEAR(width(p), 80, 1e-9);
  EXPECT_STREQ(dxfPatText(p, kDxfInfoPieceName), "HALF");  // the import information stays
  long notches = 0;
  for (VertexRec *v : ring((*p)->outline)) {
    EXPECT_FALSE(v->flags2 & kVFlag2MirrorEnd);
    if (v->kind != kVertexCurve || !v->dirPoint) continue;
    notches++;
    EXPECT_NEAR(v->dirPoint->x, v->pos.x, 1e-9);  // along the fold, which runs in y
    EXPECT_GT(fabs(v->dirPoint->y - v->pos.y), 0.0);
  }
  EXPECT_EQ(notches, 1);
}

TEST_F(DxfFinishTest, ASizeWithOtherInternalsThanTheBaseSaysSo) {
  const std::vector<std::string> internal = lineOn("8", {10, 10}, {20, 10});
  const char *sizes[] = {"S", "M", "L"};
  std::vector<Piece> pieces;
  for (int i = 0; i < 3; i++)
    pieces.push_back({std::string("B_") + sizes[i], "B", sizes[i], box(40 + i, 60), {},
                      i == 2 ? std::vector<std::string>{} : internal});
  ASSERT_EQ(importFile(aamaFile(pieces, {"SAMPLE SIZE: M", "UNITS: METRIC"}), "b.dxf", true), 1);
  EXPECT_EQ(count(kDxfMsgNestInternals), 1);
  EXPECT_EQ(count(kDxfMsgNestUnpaired), 0);
}

/* A plain drawing: closed polylines and circles of the model space. */
std::string plainFile(const std::vector<std::vector<DPoint>> &polylines, const std::vector<DPoint> &circles,
                      double radius) {
  std::vector<std::string> g = {"0", "SECTION", "2", "ENTITIES"};
  for (const auto &pl : polylines) {
    add(g, {"0", "LWPOLYLINE", "8", "0", "90", std::to_string(pl.size()), "70", "1"});
    for (DPoint v : pl) add(g, {"10", num(v.x), "20", num(v.y)});
  }
  for (DPoint c : circles) add(g, {"0", "CIRCLE", "8", "0", "10", num(c.x), "20", num(c.y), "40", num(radius)});
  add(g, {"0", "ENDSEC", "0", "EOF"});
  std::string text;
  for (const std::string &z : g) text += z + "\n";
  return text;
}

TEST_F(DxfFinishTest, APlainDrawingsSmallCircleIsADrillHoleAndAnInnerOutlineAnInternal) {
  std::vector<DPoint> inner = {{20, 20}, {40, 20}, {40, 40}, {20, 40}};
  ASSERT_EQ(import(plainFile({box(100, 80), inner}, {{70, 40}}, 1.0), true), 1);
  finishDXFImport(0, 0);
  std::vector<PatRec **> shown, linked;
  for (PatRec **p : visible()) ((*p)->attrs & kAttrLinkedCopy ? linked : shown).push_back(p);
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(linked.size(), 1u);
  EXPECT_NEAR(width(shown[0]), 50, 1e-9);  // millimetres: half a model unit each
  EXPECT_EQ((*linked[0])->parent, shown[0]);
  EXPECT_NEAR(width(linked[0]), 10, 1e-9);
  long points = 0;
  for (VertexRec *v : ring((*shown[0])->innerPoints))
    if (v != (*shown[0])->refPoint) points++;
  EXPECT_EQ(points, 1);
}

/* A plain drawing's boundary with a bulge on its top edge (200 by 300 mm, the arc 40 mm high),
   as a polyline and as a light polyline: both come in with the arc. */
TEST_F(DxfFinishTest, APlainDrawingsBulgeIsAnArcInEveryPolylineForm) {
  const std::vector<DPoint> pts = box(200, 300);
  const double bulges[] = {0, 0, 0.4, 0};
  for (bool light : {false, true}) {
    SCOPED_TRACE(light ? "light polyline" : "polyline");
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    std::vector<std::string> g = {"0", "SECTION", "2", "ENTITIES"};
    if (light) add(g, {"0", "LWPOLYLINE", "8", "0", "90", "4", "70", "1"});
    else add(g, {"0", "POLYLINE", "8", "0", "66", "1", "70", "1"});
    for (size_t i = 0; i < pts.size(); i++) {
      if (!light) add(g, {"0", "VERTEX", "8", "0"});
      add(g, {"10", num(pts[i].x), "20", num(pts[i].y)});
      if (bulges[i] != 0) add(g, {"42", num(bulges[i])});
    }
    if (!light) add(g, {"0", "SEQEND"});
    add(g, {"0", "ENDSEC", "0", "EOF"});
    std::string text;
    for (const std::string &z : g) text += z + "\n";
    ASSERT_EQ(import(text, true), 1);
    finishDXFImport(0, 0);
    const std::vector<PatRec **> shown = visible();
    ASSERT_EQ(shown.size(), 1u);
    /* The height over the vertices and the points of the curves between them. */
    double y0 = 1e300, y1 = -1e300;
    for (VertexRec *v : ring((*shown[0])->outline)) {
      y0 = std::min(y0, v->pos.y), y1 = std::max(y1, v->pos.y);
      if (!v->outEdge || v->outEdge->curveType != kCurveSpline) continue;
      const SplineRec *sp = v->outEdge->spline;
      const DPoint *cp = (const DPoint *)*sp->pts;
      for (long i = 0, m = splinePtCount(sp); i < m; i++) y0 = std::min(y0, cp[i].y), y1 = std::max(y1, cp[i].y);
    }
    EXPECT_NEAR(width(shown[0]), 100, 1e-6);  // millimetres: half a model unit each
    EXPECT_NEAR(y1 - y0, 170, 0.25);
    endDXFImport();
  }
}

TEST_F(DxfFinishTest, AVerticalGrainOnEveryBlockSetsTheVerticalGrainModeAndResetsRotations) {
  for (bool all : {true, false}) {
    SCOPED_TRACE(all);
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    std::vector<Piece> pieces = {{"A", "A", "", box(40, 60), {}, lineOn("7", {20, 10}, {20, 50})},
                                 {"B", "B", "", box(30, 60), {}, lineOn("7", {10, 10}, {all ? 10.0 : 30.0, 50})}};
    ASSERT_EQ(importFile(aamaFile(pieces, {"UNITS: METRIC"}), "g.dxf", true), 1);
    EXPECT_EQ((*gCurPatDoc)->grainDir, all ? kGrainVertical : kGrainHorizontal);
    if (all)
      for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
        EXPECT_EQ((*p)->rotCos, 1.0);
        EXPECT_EQ((*p)->rotSin, 0.0);
      }
    endDXFImport();
  }
}

// The file's CREATION DATE and TIME together stamp every pattern it made; either alone, or a
// date that is none, leaves the stamps the import gave.
TEST_F(DxfFinishTest, CreationDateAndTimeStampThePatterns) {
  DateTimeRec when = {2003, 1, 2, 12, 30, 0, 0};
  uint32_t expected = 0;
  DateToSeconds(&when, &expected);
  struct Case {
    std::vector<std::string> header;
    bool stamped;
  } cases[] = {{{"UNITS: METRIC", "CREATION DATE: 1/2/2003", "CREATION TIME: 12:30"}, true},
               {{"UNITS: METRIC", "CREATION DATE: 1/2/2003"}, false},
               {{"UNITS: METRIC", "CREATION TIME: 12:30"}, false},
               {{"UNITS: METRIC", "CREATION DATE: 2/30/2003", "CREATION TIME: 12:30"}, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.header.back());
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    std::vector<Piece> pieces = {{"A", "A", "", box(40, 60), {}, {}}, {"B", "B", "", box(30, 60), {}, {}}};
    ASSERT_EQ(importFile(aamaFile(pieces, c.header), "s.dxf", true), 1);
    int n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next, n++)
      if (c.stamped) EXPECT_EQ((*p)->createTime, expected);
      else EXPECT_NE((*p)->createTime, expected);
    EXPECT_EQ(n, 2);
    endDXFImport();
  }
}

// A notch between graded curve points of a straight side, graded in the file to 45, 50 and
// 60 mm from the corner in sizes S, M and L, gets a distance rule from the corner (three steps
// back) with those distances, which places it there in every size; the marks are cleared and
// the working copy is gone. Without marks nothing changes. Mode 1 finds the same notch by the
// run mark an IBA import leaves on it, its run over the straight vertices beside it.
TEST_F(DxfFinishTest, ANotchBetweenGradedCurvePointsGetsADistanceRule) {
  const char *sizes[] = {"S", "M", "L"};
  const double f[] = {0.9, 1.0, 1.2}, notchY[] = {45, 50, 60};
  for (int mode : {0, 1})
  for (bool marked : {true, false}) {
    SCOPED_TRACE(marked);
    SCOPED_TRACE(mode);
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    std::vector<Piece> pieces;
    for (int i = 0; i < 3; i++) {
      std::vector<DPoint> outline = {{0, 0},          {100, 0},          {100, 20 * f[i]},  {100, 40 * f[i]},
                                     {100, notchY[i]}, {100, 60 * f[i]}, {100, 80 * f[i]}, {100, 100 * f[i]},
                                     {0, 100 * f[i]}};
      pieces.push_back({std::string("SIDE_") + sizes[i], "SIDE", sizes[i], outline, {},
                        {"0", "POINT", "8", "4", "10", num(100), "20", num(notchY[i])}});
    }
    ASSERT_EQ(importFile(aamaFile(pieces, {"SAMPLE SIZE: M", "UNITS: METRIC"}), "side.dxf", true), 1);
    finishDXFImport(0, 0);
    const std::vector<PatRec **> shown = visible();
    ASSERT_EQ(shown.size(), 1u);
    PatRec **side = shown[0];
    VertexRec *notch = nullptr;
    double bottom = 1e300, top = -1e300;  /* of the base size's outline */
    for (VertexRec *v : ring((*side)->outline)) {
      if (v->kind == kVertexCurve) notch = v;
      bottom = std::min(bottom, v->pos.y);
      top = std::max(top, v->pos.y);
    }
    ASSERT_NE(notch, nullptr);
    /* The side's inner vertices (the layout moved the piece) are the graded curve points. */
    for (VertexRec *v : ring((*side)->outline))
      if (marked && mode == 0 && fabs(v->pos.x - notch->pos.x) < 1e-9 && v->pos.y > bottom + 1 &&
          v->pos.y < top - 1 && v != notch)
        v->flags |= kVFlagGradedCurvePt;
    if (marked && mode == 1) notch->flags |= kVFlagNotchRunMark;
    const long before = patCount();
    GRuleRec **rule = notch->gRule;
    const int32_t kindBefore = rule ? (*rule)->kind : -1;
    EXPECT_EQ(gradeNotchesByDistance(side, mode), marked ? 1 : 0);
    EXPECT_EQ(patCount(), before) << "the working copy is deleted";
    for (VertexRec *v : ring((*side)->outline)) EXPECT_FALSE(v->flags & ((unsigned)kVFlagGradedCurvePt | (unsigned)kVFlagNotchRunMark));
    if (!marked) {
      EXPECT_EQ(notch->gRule ? (*notch->gRule)->kind : -1, kindBefore);
      endDXFImport();
      continue;
    }
    rule = notch->gRule;
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ((*rule)->kind, kGRuleRelBefore);
    EXPECT_EQ((*rule)->refOffset, 3);
    ASSERT_EQ((*rule)->sizeCount, 3);
    for (int s = 0; s < 3; s++) EXPECT_NEAR((*rule)->dists[s], notchY[s] / 10, 1e-6) << sizes[s];
    /* The rule places the notch: in size L's graded outline it lies 30 units (60 mm) along the
       side from the corner three steps before it. */
    ASSERT_EQ(buildGradedBounds(side), 1);
    int notches = 0;
    for (VertexRec *v : ring((*(*side)->gradedBounds)->outline)) {
      if (v->kind != kVertexCurve) continue;
      notches++;
      const VertexRec *corner = v->prev->prev->prev;
      EXPECT_NEAR(v->pos.x, corner->pos.x, 1e-6);
      EXPECT_NEAR(fabs(v->pos.y - corner->pos.y), 30, 1e-6);
    }
    EXPECT_EQ(notches, 1);
    endDXFImport();
  }
}

TEST_F(DxfFinishTest, EachPlainFileOfAFolderIsFinishedOnceAfterItselfAndOnItsOwn) {
  gDxfPlainImport = 1;
  ASSERT_EQ(importFile(plainFile({box(100, 80)}, {}, 1.0), "a.dxf", true), 1);
  finishPlainDXFFile();
  ASSERT_EQ(importFile(plainFile({box(60, 40)}, {}, 1.0), "b.dxf", false), 1);
  finishPlainDXFFile();
  finishDXFImport(0, 0);
  std::vector<double> widths;
  for (PatRec **p : visible()) {
    widths.push_back(width(p));
    // The second file's piece lies where the first file's does, yet it is no internal of it.
    EXPECT_FALSE((*p)->attrs & kAttrLinkedCopy);
  }
  std::sort(widths.begin(), widths.end());
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_NEAR(widths[0], 30, 1e-9);  // millimetres to model units, once each
  EXPECT_NEAR(widths[1], 50, 1e-9);
}

}  // namespace

namespace {

/* A plain drawing whose pieces are blocks placed by INSERTs: the import reads the drawing's own
   entities only, and names each inserted block whose outlines it leaves out. */
TEST_F(DxfFinishTest, APlainDrawingNamesTheInsertedBlocksItLeavesOut) {
  std::vector<std::string> g = {"0", "SECTION", "2", "BLOCKS"};
  add(g, {"0", "BLOCK", "8", "0", "2", "*Model_Space", "70", "0", "10", "0", "20", "0", "0", "ENDBLK"});
  add(g, {"0", "BLOCK", "8", "0", "2", "POCKET", "70", "0", "10", "0", "20", "0"});
  add(g, {"0", "LWPOLYLINE", "8", "0", "90", "4", "70", "1"});
  for (DPoint v : box(50, 60)) add(g, {"10", num(v.x), "20", num(v.y)});
  add(g, {"0", "ENDBLK"});
  add(g, {"0", "BLOCK", "8", "0", "2", "LOGO", "70", "0", "10", "0", "20", "0"});
  addText(g, "VESTA");  // a block of texts only holds no outline to leave out
  add(g, {"0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"});
  add(g, {"0", "LWPOLYLINE", "8", "0", "90", "4", "70", "1"});
  for (DPoint v : box(100, 80)) add(g, {"10", num(v.x), "20", num(v.y)});
  for (const char *name : {"POCKET", "POCKET", "LOGO"})
    add(g, {"0", "INSERT", "8", "0", "2", name, "10", "300", "20", "0"});
  add(g, {"0", "ENDSEC", "0", "EOF"});
  std::string text;
  for (const std::string &z : g) text += z + "\n";
  alertLogClear();
  ASSERT_EQ(import(text, true), 1);
  finishDXFImport(0, 0);
  EXPECT_EQ(visible().size(), 1u);
  std::vector<std::string> shown;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec r;
    if (alertLogGet(i, &r)) shown.emplace_back((const char *)r.text + 1, r.text[0]);
  }
  EXPECT_EQ(shown, std::vector<std::string>{"WARNING: Some pieces could not be read and were left out! POCKET"});
}

}  // namespace
