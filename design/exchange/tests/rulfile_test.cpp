// Grade-rule table files: the reader's table of header and rule forms with their warnings, the
// 15000-entry bound, the writer's text byte for byte, the growing table of an export, the
// completion of ungraded points per authoring system, and table names that try to leave the
// DXF file's folder.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "dxftranslatetest.h"
#include "design/exchange/rulfile.h"
#include "geometry/dirpoint.h"
#include "patmodel/grule.h"
#include "patmodel/importnums.h"
#include "patmodel/pieceinfo.h"
#include "patmodel/sizename.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "services/prefs/newdocprefs.h"
#include "services/util/layerinfo.h"

namespace {

// Holds the outcome of one table read, so that a test can look at rules and warnings after the
// global message list has moved on. readRul fills it. The entry array has the reader's full bound,
// since the reader is handed only a bare pointer.
struct RulRead {
  std::vector<RulEntry> entries = std::vector<RulEntry>(kRulMaxEntries);
  int32_t count = 0;
  int metric = 1;
  std::vector<int32_t> codes;
  // The vector frees just the array. The rules hang off handles, so the first count entries must
  // be disposed separately, and count must therefore match what the reader filled in.
  ~RulRead() { disposeRulEntries(entries.data(), count); }
  long code(int32_t c) const {
    long n = 0;
    for (int32_t x : codes) n += x == c;
    return n;
  }
  // A size without a name is a null pointer, which std::string can't take, so it comes back as an
  // empty string.
  std::string name(int32_t rule, int32_t size) const {
    const char *z = (*entries[(size_t)rule].rule)->sizeNames[size];
    return z ? z : "";
  }
};

// Feeds text to the reader through the global piece-info buffer instead of a file. metric goes in
// as the caller's choice and comes back as the reader left it in r.metric.
void readRul(RulRead &r, const std::string &text, int metric = 1) {
  // setPieceInfoText gets a writable pointer, so it works on a private copy. That copy has to live
  // until the buffer is set back to null below.
  std::string copy = text;
  // Warnings pile up in a global list. Clearing it first makes codes hold only those of this read.
  resetDxfWarnings();
  r.metric = metric;
  setPieceInfoText(copy.data(), (long)copy.size());
  r.count = readRulFile(r.entries.data(), &r.metric);
  setPieceInfoText(nullptr, 0);
  for (long i = 0; i < dxfMessageCodeCount(); i++) r.codes.push_back(dxfMessageCodeAt(i));
}

// Three sizes with M, index 1, as the sample size. A rule under this header needs its number and
// then six values, an x and a y for each size.
const char kHead3[] = "NUMBER OF SIZES: 3\nSIZE LIST: S M L\nSAMPLE SIZE: M\n";

TEST(RulReader, HeaderAndRuleFormsGiveTheirRulesAndWarnings) {
  struct {
    const char *what;
    std::string text;
    int32_t rules;
    // The exact warnings expected, in order. An empty list means that the form must be read
    // without a word.
    std::vector<int32_t> codes;
  } cases[] = {
      {"keyword in any case", "Number of sizes: 3\nSize List: S M L\nsample size: M\n"
                              "RULE: DELTA 1 0 0 0 0 0 0\nEND\n", 1, {}},
      {"continued list with a blank", "NUMBER OF SIZES: 4\nSIZE LIST: S M\n L XL\nSAMPLE SIZE: XL\n"
                                      "RULE: DELTA 1 0 0 0 0 0 0 0 0\nEND\n", 1, {}},
      {"continued list without", "NUMBER OF SIZES: 4\nSIZE LIST: S M\nL XL\nSAMPLE SIZE: XL\n"
                                 "RULE: DELTA 1 0 0 0 0 0 0 0 0\nEND\n", 0, {kRulMsgSizeNames}},
      {"commas and an empty name", "NUMBER OF SIZES: 3\nSIZE LIST:S,M,,L\nSAMPLE SIZE: L\n"
                                   "RULE: DELTA 1 0 0 0 0 0 0\nEND\n", 1, {}},
      {"comma without blanks", std::string(kHead3) + "RULE: DELTA 2 1.0,2.0 3.0,4.0 5.0,6.0\nEND\n", 1, {}},
      {"the writer's form", std::string(kHead3) + "RULE: DELTA 2 1.00, 2.00 3.00, 4.00 5.00, 6.00 \nEND\n", 1, {}},
      {"tabs and CR LF", "NUMBER OF SIZES: 3\r\nSIZE LIST:\tS\tM\tL\r\nSAMPLE SIZE: M\r\n"
                         "RULE: DELTA\t7\t1\t2\t3\t4\t5\t6\r\nEND\r\n", 1, {}},
      {"negative rule number", std::string(kHead3) + "RULE: DELTA -3 0 0 0 0 0 0\nEND\n", 1, {}},
      {"three numbers for two sizes", "NUMBER OF SIZES: 2\nSIZE LIST: S M\nSAMPLE SIZE: M\n"
                                      "RULE: DELTA 5 1.0 2.0 3.0,4.0\nEND\n", 0, {kRulMsgDeltas}},
      {"no END", std::string(kHead3) + "RULE: DELTA 1 0 0 0 0 0 0\nRULE: DELTA 2 1 1 1 1 1 1\n", 2,
       {kRulMsgUnexpected}},
      {"no sample size", "NUMBER OF SIZES: 3\nSIZE LIST: S M L\nRULE: DELTA 1 0 0 0 0 0 0\nEND\n", 0,
       {kRulMsgIncompleteSizes}},
      {"sample size not listed", "NUMBER OF SIZES: 3\nSIZE LIST: S M L\nSAMPLE SIZE: XL\n"
                                 "RULE: DELTA 1 0 0 0 0 0 0\nEND\n", 0, {kRulMsgBaseSize}},
      {"over 80 sizes", "NUMBER OF SIZES: 81\nSIZE LIST: S\nSAMPLE SIZE: S\nRULE: DELTA 1 0 0\nEND\n", 0,
       {kRulMsgTooManySizes}},
      {"unexpected text", std::string(kHead3) + "RULE: DELTA 1 0 0 0 0 0 0\nREMARK\nEND\n", 1,
       {kRulMsgUnexpected}},
      {"END in the header", "NUMBER OF SIZES: 3\nEND\n", 0, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh result for each case: its destructor releases the rules before the next read, and
    // readRul appends to codes without clearing them.
    RulRead r;
    readRul(r, c.text);
    EXPECT_EQ(r.count, c.rules);
    // Comparing whole lists also catches a surplus, repeated or misplaced warning, which a search
    // for one code would let through.
    EXPECT_EQ(r.codes, c.codes);
  }
}

TEST(RulReader, DeltasAreCentimetresWithYNegatedAndNamesAndNumbersKept) {
  RulRead r;
  // With no units line the caller's metric choice holds and values are millimetres. For size S,
  // -10 20 becomes x -1.0 cm and y -2.0 cm; for XL, 10.5 becomes 1.05 cm.
  readRul(r, "NUMBER OF SIZES: 4\nSIZE LIST: S M\n L XL\nSAMPLE SIZE: M\n"
             "RULE: DELTA -3 -10 20 0 0 5 -5 10.5 2.5\nEND\n");
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.entries[0].number, -3);
  GRuleRec *g = *r.entries[0].rule;
  EXPECT_EQ(g->sizeCount, 4);
  // The base size is kept as an index into the size list: M is the second name, hence 1.
  EXPECT_EQ(g->baseSize, 1);
  EXPECT_EQ(r.name(0, 2), "L");
  EXPECT_EQ(r.name(0, 3), "XL");
  EXPECT_DOUBLE_EQ(g->deltas[0].x, -1.0);
  EXPECT_DOUBLE_EQ(g->deltas[0].y, -2.0);
  EXPECT_DOUBLE_EQ(g->deltas[3].x, 1.05);
  for (int i = 0; i < 4; i++) EXPECT_EQ(g->isExplicit[i], 1);
  // Imperial: inches, whether the file says so or the caller.
  RulRead e;
  // The caller passes metric, but the units line in the file wins and metric comes back as 0. The
  // first x is then 0.5 * 2.54 = 1.27 cm.
  readRul(e, std::string("UNITS: ENGLISH\n") + kHead3 + "RULE: DELTA 1 0.5 1 0 0 0 0\nEND\n", 1);
  EXPECT_EQ(e.metric, 0);
  EXPECT_DOUBLE_EQ((*e.entries[0].rule)->deltas[0].x, 1.27);
  // "UNITS: metric" is not the units line: the caller's choice stays.
  RulRead m;
  // The caller passes imperial here, so a 1 in the rule is an inch and gives 2.54 cm.
  readRul(m, std::string("UNITS: metric\n") + kHead3 + "RULE: DELTA 1 1 0 0 0 0 0\nEND\n", 0);
  EXPECT_EQ(m.metric, 0);
  EXPECT_DOUBLE_EQ((*m.entries[0].rule)->deltas[0].x, 2.54);
}

TEST(RulReader, DecimalCommasOfDesigncadFiles) {
  const std::string text = "NUMBER OF SIZES: 2\nSIZE LIST: S M\nSAMPLE SIZE: M\n"
                           "RULE: DELTA 1 1,5 , 2,5 3,5 , -4,5\nEND\n";
  RulRead other;
  readRul(other, text);  // read as pairs with a comma: too few numbers
  EXPECT_EQ(other.count, 0);
  EXPECT_EQ(other.code(kRulMsgDeltas), 1);
  // The origin decides whether a comma inside a number is a decimal sign. Now "1,5 , 2,5" is the
  // pair 1.5 and 2.5 mm, stored as 0.15 and -0.25 cm.
  gDxfOrigin = kDxfOriginDesigncad;
  RulRead r;
  readRul(r, text);
  // Put back before the assertions, because a failing ASSERT leaves the test at once and would
  // pass the origin on to later tests.
  gDxfOrigin = kDxfOriginUnknown;
  ASSERT_EQ(r.count, 1);
  EXPECT_DOUBLE_EQ((*r.entries[0].rule)->deltas[0].x, 0.15);
  EXPECT_DOUBLE_EQ((*r.entries[0].rule)->deltas[0].y, -0.25);
  EXPECT_DOUBLE_EQ((*r.entries[0].rule)->deltas[1].y, 0.45);
}

TEST(RulReader, StopsAtItsEntryLimit) {
  // With one size a rule needs just two values, which keeps this long text small.
  std::string text = "NUMBER OF SIZES: 1\nSIZE LIST: M\nSAMPLE SIZE: M\n";
  // Two rules more than the reader takes. Numbers start at 1, so entry i carries number i + 1 and
  // the last one kept must carry the limit itself.
  for (int i = 1; i <= kRulMaxEntries + 2; i++) text += "RULE: DELTA " + std::to_string(i) + " 0 0\n";
  text += "END\n";
  RulRead r;
  readRul(r, text);
  EXPECT_EQ(r.count, kRulMaxEntries);
  // The reader stops at the first rule too many, so two surplus rules still give a single warning.
  EXPECT_EQ(r.code(kRulMsgUnexpected), 1);
  EXPECT_EQ(r.entries[kRulMaxEntries - 1].number, kRulMaxEntries);
}

class RulTableTest : public DxfTranslateTest {
 protected:
  /* Entry 0 in three sizes S, M (base), L. */
  void openTable() {
    // Opening gives the table its entry 0, which is written as rule 1. Its rule is swapped for one
    // in three sizes; the old one is disposed first, and the table owns the new one from here on.
    ASSERT_EQ(openRulTable(), 1);
    disposeGRule(gRulTable.entries[0].rule);
    gRulTable.entries[0].rule = rule3(0, 0);
  }
  // Builds a rule with M at rest and S and L moved by opposite amounts: rule3(1.27, -0.5) gives S
  // (-1.27, 0.5) and L (1.27, -0.5). The caller owns the result.
  static GRuleRec **rule3(double dx, double dy) {
    GRuleRec **r = newGRule(1, 3);
    const char *names[] = {"S", "M", "L"};
    for (int i = 0; i < 3; i++) (*r)->sizeNames[i] = dupSizeName(names[i], nullptr);
    (*r)->deltas[0] = {-dx, -dy};
    (*r)->deltas[2] = {dx, dy};
    return r;
  }
  // The table is closed while the base fixture's document still stands, then the base class cleans
  // up.
  void TearDown() override {
    closeRulTable();
    DxfTranslateTest::TearDown();
  }
};

TEST_F(RulTableTest, WriterTextIsExactInBothUnits) {
  openTable();
  GRuleRec **r = rule3(1.27, -0.5);
  // Entry 0 is rule 1, so the first rule added gets 2. The caller's handle is disposed right away,
  // yet the texts below still show its deltas: the table doesn't depend on that handle.
  EXPECT_EQ(numberGRule(r), 2);
  disposeGRule(r);
  Str255 v, h, t;
  // These are Pascal strings with their length in byte 0, so a zero there makes them empty.
  v[0] = h[0] = t[0] = 0;
  getVersionInfo(v, h, t);
  std::string author = "AUTHOR: Vestamo " + std::string((const char *)v + 1, v[0]) + "\n";
  (*gCurPatDoc)->units = kUnitsMetric;
  // Metric text is in millimetres with two decimals: 1.27 cm is written as 12.70. The sign of y
  // stays as stored; it is the reader that negates.
  EXPECT_EQ(rulTableText("SHIRT.RUL", 0, gRulCount),
            "version ANSI/AAMA-292-B\n" + author +
                "UNITS: METRIC\nGRADE RULE TABLE:SHIRT\nSAMPLE SIZE:M\nNUMBER OF SIZES:3\nSIZE LIST:S M L\n"
                "RULE: DELTA 1 0.00, 0.00 0.00, 0.00 0.00, 0.00 \n"
                "RULE: DELTA 2 -12.70, 5.00 0.00, 0.00 12.70, -5.00 \nEND\n");
  (*gCurPatDoc)->units = kUnitsImperial;
  // Inches with four decimals: 1.27 / 2.54 = 0.5000 and 0.5 / 2.54 = 0.1969. The range starts at
  // entry 1, but rule 1 is written all the same, which is why two rules are read back below.
  std::string imperial = rulTableText("SHIRT.RUL", 1, gRulCount);
  EXPECT_NE(imperial.find("UNITS: ENGLISH\n"), std::string::npos);
  EXPECT_NE(imperial.find("RULE: DELTA 2 -0.5000, 0.1969 0.0000, 0.0000 0.5000, -0.1969 \nEND\n"),
            std::string::npos);
  // Deltas that round to nothing are written without a sign.
  GRuleRec **tiny = rule3(-0.0004, 0.0004);
  EXPECT_EQ(numberGRule(tiny), 3);
  disposeGRule(tiny);
  (*gCurPatDoc)->units = kUnitsMetric;
  // -0.0004 cm is -0.004 mm, which plain two-decimal formatting would print as -0.00.
  EXPECT_NE(rulTableText("SHIRT.RUL", 0, gRulCount)
                .find("RULE: DELTA 3 0.00, 0.00 0.00, 0.00 0.00, 0.00 \n"),
            std::string::npos);
  (*gCurPatDoc)->units = kUnitsImperial;
  // What the writer wrote, the reader reads back (dy negated on the way in).
  RulRead back;
  readRul(back, imperial, 1);
  ASSERT_EQ(back.count, 2);
  EXPECT_NEAR((*back.entries[1].rule)->deltas[2].x, 1.27, 1e-9);
  // The text holds -0.1969 in, which is -0.50013 cm and turns positive on reading. Four decimals
  // lose that much, hence the wider tolerance than for x.
  EXPECT_NEAR((*back.entries[1].rule)->deltas[2].y, 0.5, 1e-3);
}

TEST_F(RulTableTest, PerPatternTableFromRule40WritesRule1First) {
  openTable();
  for (int i = 2; i <= 45; i++) {
    GRuleRec **r = rule3(i, 0);
    EXPECT_EQ(numberGRule(r), i);
    disposeGRule(r);
  }
  // The range is half open: first entry 39, end 42. Entry i holds rule i + 1.
  std::string text = rulTableText("P.RUL", 39, 42);  // entries 39..41: rules 40 to 42
  // The blank after the number matters: without it, "DELTA 1" would also match rule 10 and its
  // like.
  size_t one = text.find("RULE: DELTA 1 "), forty = text.find("RULE: DELTA 40 ");
  ASSERT_NE(one, std::string::npos);
  ASSERT_NE(forty, std::string::npos);
  EXPECT_LT(one, forty);
  EXPECT_NE(text.find("RULE: DELTA 42 "), std::string::npos);
  EXPECT_EQ(text.find("RULE: DELTA 43 "), std::string::npos);
  EXPECT_EQ(text.find("RULE: DELTA 39 "), std::string::npos);
}

TEST_F(RulTableTest, NumberingGrowsPastTheFirstRoomAndFailsOnlyWhenMemoryIsShort) {
  openTable();
  GRuleRec **r = rule3(1, 1);
  // The same rule is numbered over and over and gets a new number each time, so equal rules aren't
  // merged. Together with entry 0 that makes one entry more than the reader's limit.
  for (int i = 2; i <= kRulMaxEntries + 1; i++) ASSERT_EQ(numberGRule(r), i);
  EXPECT_EQ(gRulCount, kRulMaxEntries + 1);
  EXPECT_NE(gRulTable.entries[kRulMaxEntries].rule, gRulTable.entries[0].rule);
  tbMemFailAfter(1, 1);  // every allocation from the next on fails
  // Rule numbers start at 1, so 0 is free to report failure. The count checked below must not have
  // moved.
  EXPECT_EQ(numberGRule(r), 0);
  // Allocation has to work again, and the failure flag be cleared, before the table is closed and
  // other tests run.
  tbMemFailAfter(0, 0);
  gMemFailed = 0;
  EXPECT_EQ(gRulCount, kRulMaxEntries + 1);
  disposeGRule(r);
}

/* A selected square whose corners carry the labels, made as the import makes them. */
PatRec **labelledSquare(std::initializer_list<int32_t> labels, bool notchAtCorner2) {
  Handle h = NewHandle(4 * (Size)sizeof(DPoint));
  DPoint pts[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  memcpy(*h, pts, sizeof pts);
  EXPECT_EQ(makePatFromPoints(gCurPatDoc, 4, h, 0), 1);
  // The outline has been built from the points by now, and the handle is still the caller's to
  // release.
  DisposeHandle(h);
  PatRec **pat = (*gCurPatDoc)->firstPat;
  VertexRec *v = (*pat)->outline;
  // Labels go to the corners in outline order, starting at the outline's first vertex.
  for (int32_t l : labels) {
    setVertexRuleLabel(v, l);
    v = v->next;
  }
  if (notchAtCorner2) makeNotchVertex((*pat)->outline->next->next, 1);
  (*pat)->status |= kStatusSel1;
  return pat;
}

TEST_F(RulTableTest, ApplyingGivesLabelledPointsTheirRulesAndCompletesPerSystem) {
  // In rule 5 size L moves 1 mm in x, giving 0.1 cm; in rule 6 it moves 1 mm in y, giving -0.1 cm
  // after the negation.
  std::string table = std::string(kHead3) + "RULE: DELTA 5 -1 0 0 0 1 0\nRULE: DELTA 6 0 -1 0 0 0 1\nEND\n";
  struct {
    int32_t origin;
    long completed;  /* points given an automatic rule */
  } cases[] = {
      {kDxfOriginUnknown, 0}, {kDxfOriginLectra, 2},  // the notch and the point of rule 9 {kDxfOriginInvestr, 1}, {kDxfOriginTesan, 1},
      {kDxfOriginOpti, 0},  // its notch carries no notch-on-curve mark
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.origin);
    gDxfOrigin = c.origin;
    // Corner 2 is a notch with label 0 and corner 3 asks for a missing rule, so both are left for
    // the completion. The missing rule must be reported once whatever the system.
    PatRec **pat = labelledSquare({5, 6, 0, 9}, true);  // 9: not in the table
    RulRead r;
    readRul(r, table);
    ASSERT_EQ(r.count, 2);
    // Cleared again so that the counts below come from applying the rules, not from reading them.
    resetDxfWarnings();
    ASSERT_EQ(applyRulRules(r.count, r.entries.data()), 1);
    std::vector<VertexRec *> v = ring((*pat)->outline);
    ASSERT_NE(v[0]->gRule, nullptr);
    EXPECT_DOUBLE_EQ((*v[0]->gRule)->deltas[2].x, 0.1);
    EXPECT_DOUBLE_EQ((*v[1]->gRule)->deltas[2].y, -0.1);
    EXPECT_EQ(count(kRulMsgLabelNotFound), 1);
    EXPECT_EQ(count(kRulMsgAutoprop), c.completed);
    if (c.completed) EXPECT_EQ((*v[2]->gRule)->kind, kGRuleProportional);
    else EXPECT_EQ(v[2]->gRule, nullptr);
    // Removes this case's square so that the next case's rules meet only its own.
    deletePat(pat, 1);
  }
  gDxfOrigin = kDxfOriginUnknown;
}

TEST_F(RulTableTest, TableNamesNeverLeaveTheDxfFilesFolder) {
  namespace fs = std::filesystem;
  // The process number keeps test programs running at the same time out of each other's folder.
  fs::path top = fs::temp_directory_path() / ("vestamo_rul_" + std::to_string(getpid()));
  fs::create_directories(top / "dxf");
  std::string table = std::string(kHead3) + "RULE: DELTA 5 -1 0 0 0 1 0\nEND\n";
  // A bait: a lookup that followed "../x" would find this good table and return 1.
  std::ofstream(top / "x.RUL") << table;  // outside the DXF file's folder
  int16_t vol = 0;
  int32_t dir = 0;
  ASSERT_EQ(PathToDirID((top / "dxf").c_str(), &vol, &dir), noErr);
  // The DXF file's own name is also tried. No piece.RUL exists yet, so even the empty name must
  // find nothing in the loop below.
  CopyCStringToPascal("piece.dxf", gImportFileName);
  labelledSquare({5, 0, 0, 0}, false);
  for (const char *name : {"../x", "../../x", "/etc/x", "C:x", "..", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readRulForImport(name, vol, dir, 1), 0);
  }
  // The same base name in the folder itself is found.
  std::ofstream(top / "dxf" / "x.rul") << table;
  // Only the last part of the name is kept, so "../x" now finds x.rul in the folder, with the
  // extension in small letters.
  EXPECT_EQ(readRulForImport("../x", vol, dir, 1), 1);
  EXPECT_NE((*gCurPatDoc)->firstPat[0]->outline->gRule, nullptr);
  // The DXF file's own name is the last variant.
  std::ofstream(top / "dxf" / "piece.RUL") << table;
  EXPECT_EQ(readRulForImport("", vol, dir, 1), 1);
  int changed = 0;
  // Backslashes separate folders too. Just the last part is left, extension included, and changed
  // reports that something was cut off.
  EXPECT_EQ(rulTableBaseName("..\\..\\y.rul", &changed), "y.rul");
  EXPECT_EQ(changed, 1);
  gImportFileName[0] = 0;
  fs::remove_all(top);
}

}  // namespace
