// The nest inference of block-per-size files: the sizes of a piece grade its base-size pattern
// so that each size reproduces its block; a size that lacks a vertex leaves the nest ungraded
// and says so; a reference line aligns sizes drawn apart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dxftranslatetest.h"
#include "design/exchange/dxfgrade.h"
#include "design/exchange/dxfmessages.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/importnums.h"

namespace {

struct SizeBlock {
  const char *size;
  std::vector<DPoint> outline;
  DPoint refStart{0, 0}, refEnd{0, 0};  /* a grade reference line when they differ */
};

std::string num(double v) {
  char z[32];
  snprintf(z, sizeof z, "%.6f", v);
  return z;
}

/* An AAMA file of one block per size of the piece, SAMPLE SIZE sample. */
std::string nestFile(const char *piece, const std::vector<SizeBlock> &sizes, const char *sample) {
  std::vector<std::string> g = {"0", "SECTION", "2", "BLOCKS"};
  for (const SizeBlock &s : sizes) {
    for (const char *z : {"0", "BLOCK", "8", "1", "2"}) g.push_back(z);
    g.push_back(std::string(piece) + "_" + s.size);
    for (const char *z : {"70", "0", "10", "0", "20", "0", "0", "POLYLINE", "8", "1", "66", "1", "70", "1"})
      g.push_back(z);
    for (DPoint p : s.outline)
      for (const std::string &z : {std::string("0"), std::string("VERTEX"), std::string("8"), std::string("1"),
                                   std::string("10"), num(p.x), std::string("20"), num(p.y)})
        g.push_back(z);
    for (const char *z : {"0", "SEQEND", "8", "1"}) g.push_back(z);
    if (s.refStart.x != s.refEnd.x || s.refStart.y != s.refEnd.y)
      for (const std::string &z : {std::string("0"), std::string("LINE"), std::string("8"), std::string("5"),
                                   std::string("10"), num(s.refStart.x), std::string("20"), num(s.refStart.y),
                                   std::string("11"), num(s.refEnd.x), std::string("21"), num(s.refEnd.y)})
        g.push_back(z);
    for (const std::string &t : {std::string("Piece Name: ") + piece, std::string("Size: ") + s.size})
      for (const std::string &z : {std::string("0"), std::string("TEXT"), std::string("8"), std::string("1"),
                                   std::string("10"), std::string("0"), std::string("20"), std::string("0"),
                                   std::string("1"), t})
        g.push_back(z);
    g.push_back("0");
    g.push_back("ENDBLK");
  }
  for (const char *z : {"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "TEXT", "8", "1", "10", "0",
                        "20", "0", "1"})
    g.push_back(z);
  g.push_back(std::string("SAMPLE SIZE: ") + sample);
  for (const char *z : {"0", "ENDSEC", "0", "EOF"}) g.push_back(z);
  std::string text;
  for (const std::string &z : g) text += z + "\n";
  return text;
}

/* The three sizes of a six-vertex front, each vertex graded its own way. */
std::vector<SizeBlock> frontSizes(void) {
  return {{"S", {{0, 0}, {40, 0}, {42, 30}, {40, 60}, {0, 60}, {-2, 30}}},
          {"M", {{0, 0}, {42, 0}, {44, 31}, {42, 62}, {0, 62}, {-2.5, 31}}},
          {"L", {{0, 0}, {44.5, 0}, {46, 32}, {44.5, 64.25}, {0, 64.25}, {-3, 32}}}};
}

class DxfGradeTest : public DxfTranslateTest {
 protected:
  std::vector<PatRec **> pats(bool twins) const {
    std::vector<PatRec **> v;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
      const DxfPatInfo *info = dxfPatInfo(p, 0);
      if (((info && (info->marks & kDxfPatSizeTwin)) != 0) == twins) v.push_back(p);
    }
    return v;
  }
};

TEST_F(DxfGradeTest, SizesGradeTheBaseToEachBlockExactly) {
  const std::vector<SizeBlock> sizes = frontSizes();
  ASSERT_EQ(import(nestFile("FRONT", sizes, "M")), 1);
  EXPECT_EQ(count(kDxfMsgNestUnpaired), 0);
  /* One graded FRONT, and hidden behind it the S and L blocks and the ungraded copy of M. */
  const std::vector<PatRec **> shown = pats(false), twins = pats(true);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(twins.size(), 3u);
  PatRec **front = shown[0];
  EXPECT_STREQ((*front)->name, "FRONT");
  const std::vector<VertexRec *> ring = DxfTranslateTest::ring((*front)->outline);
  ASSERT_EQ(ring.size(), 6u);
  GRuleRec **rule = ring[1]->gRule;
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ((*rule)->sizeCount, 3);
  EXPECT_EQ((*rule)->baseSize, 1);
  const char *names[] = {"S", "M", "L"};
  for (int i = 0; i < 3; i++) {
    ASSERT_NE((*rule)->sizeNames[i], nullptr);
    EXPECT_STREQ((*rule)->sizeNames[i], names[i]);
  }
  ASSERT_NE((*front)->gradedBounds, nullptr);
  /* Every vertex lands on the same-numbered vertex of its size's own pattern. */
  for (int32_t size : {0, 2}) {
    SCOPED_TRACE(names[size]);
    PatRec **own = nullptr;
    for (PatRec **t : twins)
      if (strcmp(dxfPatText(t, kDxfInfoSize), names[size]) == 0) own = t;
    ASSERT_NE(own, nullptr);
    const std::vector<VertexRec *> target = DxfTranslateTest::ring((*own)->outline);
    for (VertexRec *v : ring) {
      const VertexRec *w = nullptr;
      for (const VertexRec *x : target)
        if (vertexPointNumber(x) == vertexPointNumber(v)) w = x;
      ASSERT_NE(w, nullptr) << vertexPointNumber(v);
      const DPoint g = gradedVertexPos(v, size);
      EXPECT_NEAR(g.x, w->pos.x, 1e-9) << vertexPointNumber(v);
      EXPECT_NEAR(g.y, w->pos.y, 1e-9) << vertexPointNumber(v);
    }
  }
  /* The block's sizes as drawn: L's second vertex lies 2.5 right of M's. */
  for (VertexRec *v : ring) {
    if (vertexPointNumber(v) != 2) continue;
    EXPECT_NEAR(gradedVertexPos(v, 2).x - v->pos.x, 2.5, 1e-9);
  }
}

TEST_F(DxfGradeTest, ASizeWithoutOneVertexLeavesTheNestUngraded) {
  std::vector<SizeBlock> sizes = frontSizes();
  sizes[2].outline.pop_back();
  ASSERT_EQ(import(nestFile("FRONT", sizes, "M")), 1);
  EXPECT_EQ(count(kDxfMsgNestUnpaired), 1);
  char text[kDxfMessageBytes];
  EXPECT_EQ(dxfMessageText(kDxfMsgNestUnpaired, text), 7);
  EXPECT_TRUE(gDxfWarnings.slots[7].raised);
  /* No rule anywhere, no copy: the base and the two sizes, the sizes still hidden behind it. */
  EXPECT_EQ(patCount(), 3);
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    EXPECT_EQ((*p)->gradedBounds, nullptr);
    for (VertexRec *v : DxfTranslateTest::ring((*p)->outline)) EXPECT_EQ(v->gRule, nullptr);
  }
  EXPECT_EQ(pats(false).size(), 1u);
}

TEST_F(DxfGradeTest, AReferenceLineAlignsASizeDrawnApart) {
  std::vector<SizeBlock> sizes = frontSizes();
  /* L drawn 100 to the right and 7 down, its reference line with it. */
  for (DPoint &p : sizes[2].outline) p = makeDPt(p.x + 100, p.y - 7);
  for (int i = 0; i < 3; i++) {
    const double dx = i == 2 ? 100 : 0, dy = i == 2 ? -7 : 0;
    sizes[i].refStart = makeDPt(dx, dy);
    sizes[i].refEnd = makeDPt(dx, 10 + dy);
  }
  ASSERT_EQ(import(nestFile("FRONT", sizes, "M")), 1);
  const std::vector<PatRec **> shown = pats(false);
  ASSERT_EQ(shown.size(), 1u);
  const std::vector<VertexRec *> ring = DxfTranslateTest::ring((*shown[0])->outline);
  ASSERT_EQ(ring.size(), 6u);
  /* The first vertex does not move from M to L: the offset is the drawing's, not the size's. */
  const DPoint g = gradedVertexPos(ring[0], 2);
  EXPECT_NEAR(g.x - ring[0]->pos.x, 0, 1e-9);
  EXPECT_NEAR(g.y - ring[0]->pos.y, 0, 1e-9);
  const DPoint g2 = gradedVertexPos(ring[2], 2);
  EXPECT_NEAR(g2.x - ring[2]->pos.x, 2, 1e-9);
  EXPECT_NEAR(fabs(g2.y - ring[2]->pos.y), 1, 1e-9);
}

}  // namespace

namespace {

TEST_F(DxfGradeTest, ABaseWithoutPlaceAmongItsSizesSaysSo) {
  /* FRONT S, then another piece, then FRONT M: the base follows no size of its own directly. */
  std::vector<SizeBlock> sizes = frontSizes();
  std::string s = nestFile("FRONT", {sizes[0]}, "M"), back = nestFile("BACK", {sizes[1]}, "M"),
              m = nestFile("FRONT", {sizes[1]}, "M");
  auto blocksOf = [](const std::string &t) {
    size_t a = t.find("0\nBLOCK\n"), b = t.find("0\nENDSEC\n");
    return t.substr(a, b - a);
  };
  std::string text = s.substr(0, s.find("0\nBLOCK\n")) + blocksOf(s) + blocksOf(back) + blocksOf(m) +
                     s.substr(s.find("0\nENDSEC\n"));
  ASSERT_EQ(import(text), 1);
  EXPECT_EQ(count(kDxfMsgNestUnpaired), 1);
  EXPECT_EQ(patCount(), 3);
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) EXPECT_EQ((*p)->gradedBounds, nullptr);
}

TEST_F(DxfGradeTest, TwoPiecesOfOnePieceNameAreNamedAsLeftOut) {
  /* A left and a right pocket, each in three sizes, both "Piece Name: POCKET": the nests are
     found by piece name, so each base takes the other for a size and both are hidden. The
     warning names the two pieces that the garment will not get. */
  std::vector<SizeBlock> left = frontSizes(), right = frontSizes();
  for (SizeBlock &b : right)
    for (DPoint &p : b.outline) p.x = -p.x;
  std::string l = nestFile("POCKET_LEFT", left, "M"), r = nestFile("POCKET_RIGHT", right, "M");
  const size_t lEnd = l.find("0\nENDSEC\n"), rStart = r.find("0\nBLOCK\n"), rEnd = r.find("0\nENDSEC\n");
  std::string text = l.substr(0, lEnd) + r.substr(rStart, rEnd - rStart) + l.substr(lEnd);
  for (const char *own : {"Piece Name: POCKET_LEFT\n", "Piece Name: POCKET_RIGHT\n"})
    for (size_t at; (at = text.find(own)) != std::string::npos;) text.replace(at, strlen(own), "Piece Name: POCKET\n");
  ASSERT_EQ(import(text), 1);
  const DxfWarningSlot &slot = gDxfWarnings.slots[kDxfSlotLeftOut];
  EXPECT_EQ(slot.raised, 1);
  EXPECT_STREQ(slot.names, "POCKET_LEFT_M, POCKET_RIGHT_M");
}

TEST_F(DxfGradeTest, ANestHoldsAtMostEightyPatterns) {
  std::vector<SizeBlock> sizes;
  const std::vector<SizeBlock> front = frontSizes();
  static char names[90][8];
  for (int i = 0; i < 82; i++) {
    snprintf(names[i], sizeof names[i], i == 0 ? "M" : "%d", i);
    SizeBlock b = front[1];
    b.size = names[i];
    for (DPoint &p : b.outline) p.x += p.x > 0 ? i * 0.01 : 0;
    sizes.push_back(b);
  }
  ASSERT_EQ(import(nestFile("FRONT", sizes, "M")), 1);
  /* The base and 79 sizes graded; the two beyond stay ungraded patterns of their own. */
  EXPECT_EQ(count(kDxfMsgNestUnpaired), 2);
  const std::vector<PatRec **> shown = pats(false);
  ASSERT_EQ(shown.size(), 3u);
  int graded = 0;
  for (PatRec **p : shown) {
    if (!(*p)->gradedBounds) continue;
    graded++;
    GRuleRec **rule = (*p)->outline->gRule;
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ((*rule)->sizeCount, kDxfNestMax);
  }
  EXPECT_EQ(graded, 1);
}

}  // namespace
