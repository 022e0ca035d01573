// Gerber alterations: size codes into the alteration's size list and weights, the rules over
// point ranges in the second alternate set, the refusals that change nothing, and the program's
// second size list and grading mode afterwards.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "design/exchange/gerberalter.h"
#include "design/exchange/gerberimport.h"
#include "design/exchange/gerberpiece.h"
#include "dxftranslatetest.h"
#include "gerbertest.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"

using gerberfix::AlterPoint;
using gerberfix::AlterRule;
using gerberfix::Bytes;
using gerberfix::SizeCode;

// Takes alterations from encoded bytes to grading rules on a square piece. SetUp gives the garment
// three sizes, saves the second size list and imports the piece; a test then loads size codes with
// setCodes and hands rules to apply, which reads, applies and frees them. Results are read from
// the vertices' second-set rules and from the alert log. The codes stay in gGerberImport between
// calls, so setCodes has to run before apply, and TearDown empties them.
class GerberAlterTest : public DxfGarmentTest {
 protected:
  void SetUp() override {
    DxfGarmentTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the setup would go on with no garment.
    if (HasFatalFailure()) return;
    char s36[] = "36", s38[] = "38", s40[] = "40";
    char *names[] = {s36, s38, s40};
    // Base index 1 picks "38", which is why the tests' usable size codes carry "38" or "3 8".
    ASSERT_EQ(setGarmentSizes(3, 1, names, gCurGarment), 1);
    snprintf(gAlterSizeSeparator, sizeof gAlterSizeSeparator, "-");
    // Taken before any alteration runs; expectSet2Restored compares against these copies.
    set2Count = gDefSizeCount2;
    set2Base = gDefBaseSize2;
    memcpy(set2Names, gDefSizeNames2, sizeof set2Names);
    /* A square numbered 10, 20, 21, 5 around. */
    gerberfix::Piece p = gerberfix::squarePiece("FRONT");
    const int16_t numbers[] = {10, 20, 21, 5};
    for (int i = 0; i < 4; i++) p.points[i].number = numbers[i];
    Bytes b = gerberfix::piece(p);
    ASSERT_EQ(importGerberPiece(0, "FRONT", 1, 2, b.data(), (long)b.size()), 1);
    pat = findPatByName("FRONT", gCurPatDoc);
    ASSERT_NE(pat, nullptr);
  }
  void TearDown() override {
    setCodes({});
    gAlterSizeSeparator[0] = 0;
    DxfGarmentTest::TearDown();
  }
  void setCodes(const std::vector<SizeCode> &codes) {
    // The record's contents go first, then its block, and the global is cleared so that an empty
    // list leaves no codes loaded.
    if (gGerberImport.sizeCodes) {
      disposeSizeCodeRec(gGerberImport.sizeCodes);
      DisposePtr((Ptr)gGerberImport.sizeCodes);
      gGerberImport.sizeCodes = nullptr;
    }
    if (codes.empty()) return;
    Bytes b = gerberfix::sizeCodes(codes);
    ASSERT_EQ(importGerberSizeCodes(0, "CODES", b.data(), (long)b.size()), 1);
  }
  int apply(const std::vector<AlterRule> &rules) {
    Bytes b = gerberfix::alterations(rules);
    GerberAlterRec rec;
    // A failed read is reported but does not stop the helper, as a fatal assertion cannot be used
    // in a function returning int.
    EXPECT_EQ(readAlterRec(0, b.data(), (long)b.size(), &rec), 1);
    const int r = applyAlterations(&rec);
    disposeAlterRec(&rec);
    return r;
  }
  VertexRec *vertex(int n) const {
    for (VertexRec *v : ring((*pat)->outline))
      if (v->auxShort == n) return v;
    return nullptr;
  }
  /* The x delta of the node's second-set rule at size s; 0 without a rule. */
  double set2Dx(int n, int s) const {
    // A missing vertex, a missing rule and a size past the rule's count all give 0, so a test that
    // expects a rule checks gRuleAlt2 itself as well.
    VertexRec *v = vertex(n);
    if (!v || !v->gRuleAlt2 || s >= (*v->gRuleAlt2)->sizeCount) return 0.0;
    return (*v->gRuleAlt2)->deltas[s].x;
  }
  void expectSet2Restored() const {
    EXPECT_EQ(gDefSizeCount2, set2Count);
    EXPECT_EQ(gDefBaseSize2, set2Base);
    // This compares the name pointers, not their text: a list rebuilt with equal names in new
    // blocks would fail.
    EXPECT_EQ(memcmp(gDefSizeNames2, set2Names, sizeof set2Names), 0);
    EXPECT_EQ((*(*gCurPatDoc)->state)->gradeMode, 0);
  }
  // For base size "38" the first three codes count and "40" drops out. Their LEN values 3937, 0
  // and 7873 become weights 1, 0 and 1.
  static std::vector<SizeCode> threeCodes() {
    return {{"3 8", "ALT-34", {{"LEN", 3937}}},
            {"38", "ALT-38", {{"LEN", 0}}},
            {"38", "ALT 40", {{"LEN", 7873}}},
            {"40", "ALT-99", {{"LEN", 3937}}}};
  }
  static AlterRule rangeRule(int16_t first, int16_t last, int32_t dx, const char *name = "LEN") {
    AlterRule r;
    r.name = name;
    AlterPoint p;
    p.first = first;
    p.last = last;
    p.dx = dx;
    r.points.push_back(p);
    return r;
  }
  PatRec **pat = nullptr;
  int32_t set2Count = 0, set2Base = 0;
  char *set2Names[kMaxSizes] = {};
};

TEST_F(GerberAlterTest, SizeListNamesAndWeights) {
  // The values sit on both sides of a weight step: 3936 gives 0, 3937 and 7873 give 1, and -3937
  // gives -1, so fractions are cut off and not rounded. The "40" code is left out, while "3 8"
  // matches "38" once blanks are ignored.
  setCodes({{"3 8", "ALT-34", {{"A", 3936}, {"B", -3937}}},
            {"38", "ALT-36", {{"A", 3937}, {"B", 0}}},
            {"38", "3 8", {{"A", 7873}, {"B", 1}}},
            {"40", "X", {{"A", 1}, {"B", 1}}}});
  SizeListRec *list = nullptr;
  AlterWeights w;
  ASSERT_EQ(buildAlterSizeList(gGerberImport.sizeCodes, "38", &list, &w), 1);
  ASSERT_EQ(list->count, 3);
  EXPECT_STREQ(list->names[0], "34");
  EXPECT_STREQ(list->names[1], "36");
  EXPECT_STREQ(list->names[2], "38");  // no separator: the whole name without blanks
  EXPECT_EQ(list->baseSize, 1);        // the size whose value is 0
  ASSERT_EQ(w.rows, 2);
  EXPECT_STREQ(w.names[0], "A");
  // Weights lie row by row, one row per alteration name and one column per size, hence the index r
  // * 3 + s.
  const int32_t want[2][3] = {{0, 1, 1}, {-1, 0, 0}};
  for (int r = 0; r < 2; r++)
    for (int s = 0; s < 3; s++) EXPECT_EQ(w.weights[r * 3 + s], want[r][s]) << r << "," << s;
  disposeAlterWeights(&w);
  disposeSizeList(list);
}

TEST_F(GerberAlterTest, RuleAppliesToItsRangeInTheSecondSetAndStateIsRestored) {
  setCodes(threeCodes());
  EXPECT_EQ(apply({rangeRule(10, 20, 100000)}), 1);
  EXPECT_EQ(gerberAlerts(), std::vector<std::string>{});
  for (int n : {10, 20}) {
    VertexRec *v = vertex(n);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->gRuleAlt2, nullptr) << n;
    EXPECT_EQ((*v->gRuleAlt2)->sizeCount, 3);
    // A dx of 100000 at weight 1 makes a delta of 1.0; size 1 has weight 0 and so stays at 0.
    EXPECT_NEAR(set2Dx(n, 0), 1.0, 1e-12);
    EXPECT_NEAR(set2Dx(n, 1), 0.0, 1e-12);
    EXPECT_NEAR(set2Dx(n, 2), 1.0, 1e-12);
    EXPECT_STREQ((*v->gRuleAlt2)->sizeNames[0], "34");
  }
  for (int n : {21, 5})
    for (int s = 0; s < 3; s++) EXPECT_EQ(set2Dx(n, s), 0.0) << n;
  expectSet2Restored();
}

TEST_F(GerberAlterTest, RefusalsApplyNothing) {
  std::vector<AlterRule> tooMany = {rangeRule(10, 20, 100000)};
  tooMany[0].points.resize(1001, tooMany[0].points[0]);
  AlterRule notXY = rangeRule(10, 20, 100000);
  // The point is dropped with its own alert, which leaves nothing to apply and brings the second
  // alert, in that order.
  notXY.points[0].type = 3;
  std::vector<SizeCode> eightyOne;
  for (int i = 0; i < 81; i++) eightyOne.push_back({"38", "S" + std::to_string(i), {{"LEN", 3937}}});
  struct Case {
    const char *what;
    std::vector<SizeCode> codes;
    std::vector<AlterRule> rules;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"counts", {{"38", "A", {{"LEN", 3937}}}, {"38", "B", {{"LEN", 1}, {"X", 1}}}},
       {rangeRule(10, 20, 100000)}, {kAlterDifferentCounts}},
      {"names", {{"38", "A", {{"LEN", 3937}}}, {"38", "B", {{"WID", 1}}}},
       {rangeRule(10, 20, 100000)}, {kAlterDifferentNames}},
      {"1001 rules", threeCodes(), tooMany, {kAlterTooMany}},
      {"zero", threeCodes(), {rangeRule(10, 20, 0)}, {kAlterAllZero}},
      {"out of range", threeCodes(), {rangeRule(100, 200, 100000)}, {kAlterNoneApply}},
      {"no rule", threeCodes(), {notXY}, {kAlterNotXY, kAlterNoRules}},
      {"no weights", threeCodes(), {rangeRule(10, 20, 100000, "OTHER")}, {}},
      {"no base size", {{"40", "A", {{"LEN", 3937}}}}, {rangeRule(10, 20, 100000)}, {}},
      {"81 sizes", eightyOne, {rangeRule(10, 20, 100000)}, {kAlterTooManySizes}},
  };
  // All cases share one piece, so a rule left behind by one refusal would also fail the cases
  // after it.
  for (const Case &c : cases) {
    alertLogClear();
    setCodes(c.codes);
    EXPECT_EQ(apply(c.rules), 0) << c.what;
    EXPECT_EQ(gerberAlerts(), c.messages) << c.what;
    // The pointer is tested because set2Dx would also return 0 for a rule whose deltas are zero.
    for (VertexRec *v : ring((*pat)->outline)) EXPECT_EQ(v->gRuleAlt2, nullptr) << c.what;
    expectSet2Restored();
  }
}

TEST_F(GerberAlterTest, OtherTypeThanBothWarnsAndIsUsed) {
  setCodes(threeCodes());
  // First and last are the same number, so the range covers that single point and vertex 20 stays
  // without a delta.
  AlterRule r = rangeRule(10, 10, -100000);
  r.type = 1;
  EXPECT_EQ(apply({r}), 1);
  EXPECT_EQ(gerberAlerts(), std::vector<std::string>{kAlterNotBoth});
  EXPECT_NEAR(set2Dx(10, 0), -1.0, 1e-12);
  EXPECT_EQ(set2Dx(20, 0), 0.0);
}
