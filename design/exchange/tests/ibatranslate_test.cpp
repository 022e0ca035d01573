// The IBA translation on generated files: spline runs and notches of the outline, the name
// preference, grade types 3, 4 and 5, cut-out lines, type-9 notches on a corner and mid-edge,
// and walks that stay in step over entities without points.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "design/exchange/ibafile.h"
#include "design/exchange/ibaimport.h"
#include "design/exchange/ibatranslate.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "ibafixture.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

namespace {

using ibafix::Entity;
using ibafix::File;

Entity ent(int type, std::vector<std::pair<int, int>> pts) {
  Entity e;
  e.type = type;
  e.points = std::move(pts);
  return e;
}

// A 10 cm square of four one-point entities.
File square() {
  File f;
  f.entities = {ent(1, {{0, 0}}), ent(1, {{1000, 0}}), ent(1, {{1000, 1000}}), ent(1, {{0, 1000}})};
  return f;
}

std::vector<VertexRec *> ring(VertexRec *first) {
  std::vector<VertexRec *> v;
  if (!first) return v;
  VertexRec *x = first;
  do v.push_back(x);
  while ((x = x->next) != first && v.size() < 100000);
  return v;
}

class IbaTranslate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RgnHandle r = NewRgn();
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
  }
  void SetUp() override {
    gMemFailed = 0;
    alertLogClear();
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
  }
  void TearDown() override {
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    gIbaPatNamePref = 1;
    EXPECT_EQ(tbMemLiveBlocks(), live);
  }
  int import(const File &f) {
    ibafix::Bytes b = ibafix::ibaBytes(f);
    uint8_t *p = (uint8_t *)NewPtr((Size)b.size());
    memcpy(p, b.data(), b.size());
    return parseIbaData("T.IBA", p, b.size());
  }
  bool said(const std::string &text) const {
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec rec;
      if (alertLogGet(i, &rec) &&
          std::string((const char *)rec.text + 1, rec.text[0]) == "T.IBA: " + text)
        return true;
    }
    return false;
  }
  // The piece: the first pattern that is no linked copy.
  PatRec **piece() const {
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      if (!((*p)->attrs & kAttrLinkedCopy)) return p;
    return nullptr;
  }
  long pats() const {
    long n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
    return n;
  }
  std::vector<VertexRec *> inner(PatRec **p) const {
    std::vector<VertexRec *> v;
    for (VertexRec *x : ring((*p)->innerPoints))
      if (x != (*p)->refPoint) v.push_back(x);
    return v;
  }
  long live = 0;
};

TEST_F(IbaTranslate, SplineRunsAndNotchesOfTheOutline) {
  File f = square();
  // Three points then a one-point entity: one spline edge through the two further points.
  f.entities[1] = ent(1, {{1000, 0}, {1100, 300}, {1100, 700}});
  // A two-point type-6 entity: a notch, its second point the notch end.
  f.entities[3] = ent(6, {{0, 1000}, {100, 1000}});
  ASSERT_EQ(import(f), 1);
  PatRec **p = piece();
  ASSERT_NE(p, nullptr);
  std::vector<VertexRec *> v = ring((*p)->outline);
  ASSERT_EQ(v.size(), 4u);
  int splines = 0, notches = 0;
  for (VertexRec *x : v) {
    splines += x->outEdge->curveType == kCurveSpline;
    if (x->kind == kVertexCurve && x->dirPoint) {
      notches++;
      EXPECT_NEAR(std::fabs(x->dirPoint->x - x->pos.x), 5.0, 1e-9);  // 1 cm
    }
  }
  EXPECT_EQ(splines, 1);
  EXPECT_EQ(notches, 1);
  EXPECT_FALSE(said("failure to make spline."));
  EXPECT_EQ(std::string((*p)->name), "FRONT");
}

TEST_F(IbaTranslate, NamePreference) {
  struct Case {
    int pref;
    const char *first;
    const char *want;
  } cases[] = {{1, "COAT", "FRONT"}, {2, "COAT", "COAT"}, {3, "COAT", "FRONT COAT"},
               {4, "COAT", "COAT FRONT"}, {9, "COAT", "COAT"}, {2, "", "FRONT"}};
  for (const Case &c : cases) {
    gIbaPatNamePref = (uint8_t)c.pref;
    File f = square();
    f.first = c.first;
    ASSERT_EQ(import(f), 1);
    EXPECT_EQ(std::string((*piece())->name), c.want) << c.pref;
  }
}

// The rule of the only graded outline vertex.
GRuleRec **gradedRule(PatRec **p) {
  for (VertexRec *x : ring((*p)->outline))
    if (x->gRule) return x->gRule;
  return nullptr;
}

TEST_F(IbaTranslate, GradeTypes) {
  {  // Type 3 on 34..46 by 2 (7 sizes, base 2): the two ends explicit, between interpolated.
    File f = square();
    f.entities[1].grade = 3;
    f.entities[1].gradePts = {{-200, 0}, {400, 0}};
    ASSERT_EQ(import(f), 1);
    GRuleRec **r = gradedRule(piece());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ((*r)->sizeCount, 7);
    EXPECT_EQ((*r)->baseSize, 2);
    EXPECT_DOUBLE_EQ((*r)->deltas[0].x, -2.0);
    EXPECT_DOUBLE_EQ((*r)->deltas[6].x, 4.0);
    EXPECT_NEAR((*r)->deltas[1].x, -1.0, 1e-9);
    EXPECT_NEAR((*r)->deltas[4].x, 2.0, 1e-9);
    EXPECT_STREQ((*r)->sizeNames[0], "34");
    EXPECT_EQ((*piece())->sizeList->count, 7);
  }
  {  // Type 3 with steps changing at the third size: the third size proportional.
    File f = square();
    f.step1 = 2, f.step2 = 2, f.step3 = 4;
    f.v1 = 34, f.v2 = 38, f.v3 = 42, f.v4 = 50;  // 34 36 38 40 42 46 50: base 2, third 4
    f.entities[1].grade = 3;
    f.entities[1].gradePts = {{0, 0}, {600, 0}};
    ASSERT_EQ(import(f), 1);
    GRuleRec **r = gradedRule(piece());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE((*r)->isExplicit[4]);
    EXPECT_NEAR((*r)->deltas[4].x, 6.0 * 4.0 / 12.0, 1e-9);
    EXPECT_NEAR((*r)->deltas[3].x, 1.0, 1e-9);  // between the base and the third size
  }
  {  // Type 4: sizes 0, the third and the last.
    File f = square();
    f.entities[1].grade = 4;
    f.entities[1].gradePts = {{-100, 0}, {150, 0}, {300, 0}};
    ASSERT_EQ(import(f), 1);
    GRuleRec **r = gradedRule(piece());
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ((*r)->deltas[0].x, -1.0);
    EXPECT_DOUBLE_EQ((*r)->deltas[4].x, 1.5);
    EXPECT_DOUBLE_EQ((*r)->deltas[6].x, 3.0);
  }
  {  // Type 4 with two points: the alert and a rule without explicit sizes.
    File f = square();
    f.entities[1].grade = 4;
    f.entities[1].gradePts = {{-100, 0}, {150, 0}};
    ASSERT_EQ(import(f), 1);
    EXPECT_TRUE(said("grade type 4 with unexpected num of grade pts"));
  }
  {  // Type 5 with the base at index 0: N points, the base's skipped.
    File f = square();
    f.step1 = 0, f.step2 = 2, f.step3 = 2;
    f.v1 = 38, f.v2 = 38, f.v3 = 40, f.v4 = 44;  // 38 40 42 44, base 0
    f.entities[1].grade = 5;
    f.entities[1].gradePts = {{999, 0}, {100, 0}, {200, 0}, {300, 0}};
    ASSERT_EQ(import(f), 1);
    GRuleRec **r = gradedRule(piece());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)->baseSize, 0);
    EXPECT_DOUBLE_EQ((*r)->deltas[0].x, 0.0);
    EXPECT_DOUBLE_EQ((*r)->deltas[1].x, 1.0);
    EXPECT_DOUBLE_EQ((*r)->deltas[3].x, 3.0);
    EXPECT_FALSE(said("grade type 5 with unexpected num of grade pts"));
  }
  {  // Type 5 with the base inside: N - 1 points.
    File f = square();
    f.entities[1].grade = 5;
    f.entities[1].gradePts = {{-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    ASSERT_EQ(import(f), 1);
    GRuleRec **r = gradedRule(piece());
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ((*r)->deltas[1].x, -0.01);
    EXPECT_DOUBLE_EQ((*r)->deltas[3].x, 0.01);
    EXPECT_DOUBLE_EQ((*r)->deltas[6].x, 0.04);
  }
  {  // An unknown grade type: the reader keeps no grade points for it, so no rule; given
     // points, the node grading names it.
    File f = square();
    f.entities[0].grade = 7;
    f.entities[0].gradePts = {{1, 1}};
    ASSERT_EQ(import(f), 1);
    EXPECT_EQ(gradedRule(piece()), nullptr);
    double pts[2] = {1, 1};
    IbaEntity e{};
    e.gradeType = 7;
    e.gradePts = pts;
    e.gradeCount = 1;
    VertexRec *v = ring((*piece())->outline)[0];
    EXPECT_EQ(gradeIbaNode("T.IBA", v, nullptr, &e), 1);
    EXPECT_TRUE(said("Unknown Grading Type."));
    EXPECT_EQ(v->gRule, nullptr);
  }
}

TEST_F(IbaTranslate, CutOutLinesAndInnerPoints) {
  File f = square();
  f.outline = 4;
  // Two leading inner points (always removed), a cut-out pair, a lone type-8 with B not 0,
  // and an inner point that stays.
  f.entities.push_back(ent(11, {{500, 500}}));
  f.entities.push_back(ent(11, {{510, 510}}));
  f.entities.push_back(ent(8, {{200, 200}}));
  f.entities.push_back(ent(8, {{300, 300}}));
  Entity lone = ent(8, {{400, 200}});
  lone.b = 5;
  f.entities.push_back(lone);
  f.entities.push_back(ent(11, {{600, 600}}));
  ASSERT_EQ(import(f), 1);
  EXPECT_EQ(pats(), 2);
  PatRec **line = (*gCurPatDoc)->firstPat;
  ASSERT_TRUE((*line)->attrs & kAttrLinkedCopy);
  EXPECT_EQ((*line)->parent, piece());
  EXPECT_TRUE((*line)->attrs & kAttrOpen);
  EXPECT_TRUE((*line)->seamMode & 0x10);
  std::vector<VertexRec *> pts = inner(piece());
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_NEAR(pts[0]->pos.x, 30.0, 1e-9);
}

TEST_F(IbaTranslate, TypeNineNotchesOnACornerAndMidEdge) {
  File f = square();
  f.outline = 4;
  f.entities.push_back(ent(11, {{500, 500}}));
  f.entities.push_back(ent(11, {{510, 510}}));
  f.entities.push_back(ent(9, {{1000, 0}, {900, 0}}));   // on a corner
  f.entities.push_back(ent(9, {{0, 500}, {100, 500}}));  // mid-edge
  f.entities.push_back(ent(9, {{500, 500}, {600, 500}}));  // far from every edge
  ASSERT_EQ(import(f), 1);
  PatRec **p = piece();
  std::vector<VertexRec *> v = ring((*p)->outline);
  EXPECT_EQ(v.size(), 5u);
  int notches = 0;
  for (VertexRec *x : v) {
    if (x->kind == kVertexCurve && x->dirPoint) notches++;
    EXPECT_FALSE(x->flags & 0x4000);  // the run mark is cleared by the notch grading
  }
  EXPECT_EQ(notches, 2);
  EXPECT_TRUE(said("type 9 entity not near an edge") || inner(p).size() == 2);
}

TEST_F(IbaTranslate, WalksStayInStepOverEntitiesWithoutPoints) {
  File f = square();
  f.entities.insert(f.entities.begin() + 1, ent(1, {}));
  f.entities[2].grade = 4;  // the vertex at (1000, 0)
  f.entities[2].gradePts = {{-100, 0}, {150, 0}, {300, 0}};
  ASSERT_EQ(import(f), 1);
  PatRec **p = piece();
  for (VertexRec *x : ring((*p)->outline)) {
    if (!x->gRule) continue;
    EXPECT_NEAR(x->pos.x, 50.0, 1e-9);
  }
  EXPECT_NE(gradedRule(p), nullptr);
}

TEST_F(IbaTranslate, CoatPiecesBuildWithoutAlerts) {
  for (const auto &[name, bytes] : ibafix::coatFiles()) {
    if (!name.ends_with(".IBA")) continue;
    alertLogClear();
    uint8_t *p = (uint8_t *)NewPtr((Size)bytes.size());
    memcpy(p, bytes.data(), bytes.size());
    ASSERT_EQ(parseIbaData("T.IBA", p, bytes.size()), 1) << name;
    EXPECT_EQ(alertLogCount(), 0) << name;
    PatRec **q = piece();
    EXPECT_EQ(std::string((*q)->name), name.substr(0, name.size() - 4));
    EXPECT_EQ((*q)->sizeList->count, 7);
  }
  EXPECT_EQ(pats(), 4);  // three pieces and FRONT's cut-out line
}

// Rows of imported patterns: the first at (100, 100), the next beside it 20 cm on, and one that
// would pass the page's right edge at x = 100, 100 below the lowest bottom so far.
TEST_F(IbaTranslate, PlacementInRows) {
  (*gCurPatDoc)->pageWidth = 400;
  IbaPlacement place;
  startIbaPlacement(&place);
  std::vector<Rect> boxes;
  for (int i = 0; i < 3; i++) {
    File f = square();  // 50 x 50 model units
    if (i == 1) f.entities[2].points = {{1000, 2000}};  // a taller piece: 100 high
    ASSERT_EQ(import(f), 1);
    placeImportedPat((*gCurPatDoc)->firstPat, &place);
  }
  std::vector<PatRec **> order;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) order.insert(order.begin(), p);
  ASSERT_EQ(order.size(), 3u);
  auto topLeft = [](PatRec **p) {
    const Rect &b = (**(*p)->region).rgnBBox;
    return DPoint{(*p)->pendingOffset.x + b.left, (*p)->pendingOffset.y + b.top};
  };
  EXPECT_NEAR(topLeft(order[0]).x, 100, 1.0);
  EXPECT_NEAR(topLeft(order[0]).y, 100, 1.0);
  EXPECT_NEAR(topLeft(order[1]).x, 100 + 50 + 100, 2.0);
  EXPECT_NEAR(topLeft(order[1]).y, 100, 1.0);
  // The second ends at 300; 300 + 50 + 100 passes 400: a new row below the taller piece.
  EXPECT_NEAR(topLeft(order[2]).x, 100, 1.0);
  EXPECT_NEAR(topLeft(order[2]).y, 100 + 100 + 100, 2.0);
}

TEST_F(IbaTranslate, FolderWithoutIbaFilesOpensNoWindow) {
  char tmpl[] = "/tmp/ibafolderXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::ofstream(std::string(tmpl) + "/notes.txt") << "x";
  int16_t vol = 0;
  int32_t dirID = 0;
  ASSERT_EQ(PathToDirID(tmpl, &vol, &dirID), noErr);
  PatDoc **before = gCurPatDoc;
  EXPECT_EQ(importIbaFolder(vol, dirID), 0);
  EXPECT_EQ(gCurPatDoc, before);
  EXPECT_EQ(pats(), 0);
  std::filesystem::remove_all(tmpl);
}

TEST_F(IbaTranslate, TextAnnotationAndThePointLimit) {
  {  // A type-9 entity with text: an annotation attached to the piece, its points gone.
    File f = square();
    f.outline = 4;
    f.entities.push_back(ent(11, {{500, 500}}));
    f.entities.push_back(ent(11, {{510, 510}}));
    Entity t = ent(9, {{300, 400}, {600, 400}});
    t.text = "FRONT 38";
    f.entities.push_back(t);
    ASSERT_EQ(import(f), 1);
    AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(a->text, (size_t)a->textLen), "FRONT 38");
    EXPECT_EQ(a->owner, piece());
    EXPECT_TRUE(inner(piece()).empty());
  }
  {  // More than 1000 points for one pattern are refused, nothing stored past the buffer.
    File f;
    Entity big;
    for (int i = 0; i < 1001; i++) big.points.push_back({i, (i % 2) * 10});
    f.entities = {big};
    ASSERT_EQ(import(f), 0);
    EXPECT_TRUE(said("more than 1000 points in one pattern - can't handle."));
  }
}

// The whole road, reader and translation, on every prefix and single-byte change of the COAT
// pieces: each is read or refused with a named alert, never a fault under the sanitizers.
TEST_F(IbaTranslate, DamagedCoatPiecesAreReadOrRefused) {
  for (const auto &[name, full] : ibafix::coatFiles()) {
    if (!name.ends_with(".IBA")) continue;
    auto run = [&](const ibafix::Bytes &b, const std::string &what) {
      alertLogClear();
      uint8_t *p = (uint8_t *)NewPtr((Size)(b.size() ? b.size() : 1));
      if (!b.empty()) memcpy(p, b.data(), b.size());
      if (!parseIbaData("T.IBA", p, b.size())) {
        EXPECT_GT(alertLogCount(), 0) << name << " " << what;
      }
    };
    for (size_t n = 0; n < full.size(); n++)
      run(ibafix::Bytes(full.begin(), full.begin() + (long)n), "prefix " + std::to_string(n));
    for (size_t at = 0; at < full.size(); at++) {
      ibafix::Bytes b = full;
      b[at] ^= 0xff;
      run(b, "byte " + std::to_string(at));
    }
  }
}

TEST_F(IbaTranslate, InternalLineFromTypeSevenToTypeThree) {
  File f = square();
  f.outline = 4;
  f.entities.push_back(ent(11, {{500, 500}}));
  f.entities.push_back(ent(11, {{510, 510}}));
  f.entities.push_back(ent(7, {{200, 200}}));
  f.entities.push_back(ent(1, {{300, 250}}));
  f.entities.push_back(ent(3, {{400, 200}}));
  f.entities.push_back(ent(1, {{700, 700}}));  // outside a line: stays, with the alert
  ASSERT_EQ(import(f), 1);
  ASSERT_EQ(pats(), 2);
  PatRec **line = (*gCurPatDoc)->firstPat;
  EXPECT_TRUE((*line)->attrs & kAttrLinkedCopy);
  EXPECT_FALSE((*line)->seamMode & 0x10);
  EXPECT_EQ(ring((*line)->outline).size(), 3u);
  EXPECT_NE((*line)->refPoint->gRule, nullptr);  // the line has the file's sizes
  std::vector<VertexRec *> pts = inner(piece());
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_NEAR(pts[0]->pos.x, 35.0, 1e-9);
  EXPECT_TRUE(said("type 1 interior entity, not an annotation"));
  EXPECT_FALSE(said("Unknown external point type"));
}

}  // namespace
