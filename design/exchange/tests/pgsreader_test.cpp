// The PGS piece layout: header, special lines, class-tagged points and their blocks, grade
// tables; the piece sources (a PGS file, EXP streams, recovery by signature); field records and
// size sets.
#include <math.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/exchange/pgsreader.h"
#include "pgsfixture.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"

namespace {

using pgsfix::Bytes;
using pgsfix::PieceWriter;

// Each value except kNone damages a single field that piece() writes and leaves the other values
// as they are, so a refusal can be put down to that field.
enum Break { kNone, kTextTrailer, kUndeclaredClass, kNanCoordinate, kTooManySteps, kBadTag };

// A piece with a grain line in slot 0 and one outline segment of six points: plain ones
// declaring and using class 1, a drill-point class declared at counter 5, a text point and a
// point with a grade table.
Bytes piece(Break brk = kNone, const std::string &name = "FRONT") {
  PieceWriter w;
  const int16_t dims[4] = {38, 0, 0, 0};
  w.header(name, dims, "M", 1);
  w.u8(1);  // slot 0: the grain line
  w.lineStart("", 0, 2);
  // The counter numbers classes and points together: a declaration takes two numbers, the class
  // and then its point, and a reference takes one. Adding or removing a point here shifts the
  // class numbers that later references must use, such as the 5 below.
  w.declare("CPuntoPGS", 10, 10);  // counter 1 after it; class 1; counter 2
  w.refer(1, 10, 90);              // counter 3
  w.lineEnd();
  // An absent special line is a single zero byte, and slots 1 to 9 must each have one before the
  // outline count can follow.
  for (int s = 1; s < 10; s++) w.u8(0);
  w.u16(1);
  w.lineStart("SEG", 10, 6);
  w.refer(1, 0, 0);                                     // counter 4
  w.declare("CPuntoTacon", 100, brk == kNanCoordinate ? NAN : 0);  // 5; class 5; 6
  // The block's length depends on its type bytes. First type 2 is followed by two floats and
  // corner type 5 by a closing float, whereas the next point, with first type 0 and corner type 1,
  // has no floats and is three bytes long.
  w.u8(2), w.f32(1), w.f32(0), w.u8(5), w.u8(0), w.f32(4);
  // Number 4 was taken by a plain point, not by a class, so a reference to it must fail even
  // though the counter has already passed it.
  w.refer(brk == kUndeclaredClass ? 4 : 5, 100, 100);  // 7
  w.u8(0), w.u8(1), w.u8(0);
  if (brk == kBadTag)
    w.u16(0x7F01), w.f32(0), w.f32(100), w.u16(0);
  else
    w.declare("CPuntoTexto", 0, 100);  // 8; class 8; 9
  w.text("LABEL");
  // A text point ends in two bytes that must be zero; kTextTrailer sets the second.
  w.u8(0), w.u8(brk == kTextTrailer ? 1 : 0);
  w.declare("CPuntoAtributos", 0, 50);  // 10; class 10; 11
  w.text("");
  w.u16(0);
  w.u8(0), w.u8(1), w.u8(0), w.u8(0);  // grade table 1 only
  w.u16(0);
  // A table of n breaks has n + 1 steps: breaks 38 and 39 come with the pairs (0, 0), (1, -1) and
  // (2, -2). With n at 80 the data is complete and consistent, so only its 81 steps can be the
  // reason for refusing it.
  const int16_t n = brk == kTooManySteps ? 80 : 2;
  w.u16((uint16_t)n);
  for (int i = 0; i < n; i++) w.u16((uint16_t)(38 + i));
  for (int i = 0; i <= n; i++) w.f32((float)i), w.f32((float)-i);
  w.declare("CPuntoPiquete", 0, 25);  // 12; class 12; 13
  w.u8(2), w.f32(3), w.f32(4);
  w.lineEnd();
  w.closing();
  return w.b;
}

// The reader takes its input from the global cursor, which only points into b, so b has to live
// until the call returns. A temporary passed as the argument does, since it lasts to the end of
// the full expression.
int readBody(const Bytes &b, PgsPiece *p) {
  gPgsCursor = {b.data(), (long)b.size(), 0};
  return readPgsPieceBody(p);
}

TEST(PgsReader, ReadsHeaderLinesAndClassTaggedPoints) {
  const Bytes b = piece();
  PgsPiece p;
  ASSERT_EQ(readBody(b, &p), 1);
  EXPECT_EQ(p.header.name, "FRONT");
  EXPECT_EQ(p.header.signature.substr(0, 6), "PGSWIN");
  EXPECT_EQ(p.header.dims[0], 38);
  EXPECT_EQ(p.header.sizeName, "M");
  EXPECT_EQ(p.header.symmetry, 1);
  ASSERT_TRUE(p.hasSpecial[0]);
  EXPECT_FALSE(p.hasSpecial[1]);
  EXPECT_EQ(p.special[0].points.size(), 2u);
  ASSERT_EQ(p.outline.size(), 1u);
  const PgsLine &seg = p.outline[0];
  EXPECT_EQ(seg.name, "SEG");
  EXPECT_FLOAT_EQ(seg.seam, 10);
  ASSERT_EQ(seg.points.size(), 6u);
  // The order is the one in which piece() writes the points; the second and third are both drill
  // points, one by declaration and one by reference.
  const int kinds[6] = {kPgsPointPlain, kPgsPointDrill, kPgsPointDrill, kPgsPointText, kPgsPointAttr, kPgsPointNotch};
  for (int i = 0; i < 6; i++) EXPECT_EQ(seg.points[(size_t)i].kind, kinds[i]) << i;
  // The reference 0x8005 reached the drill-point class and read its block.
  EXPECT_EQ(seg.points[2].classRef, 5);
  EXPECT_EQ(seg.points[1].drill.firstType, 2);
  EXPECT_FLOAT_EQ(seg.points[1].drill.cornerValue, 4);
  EXPECT_EQ(seg.points[2].drill.cornerType, 1);
  EXPECT_EQ(seg.points[3].text, "LABEL");
  const PgsGradeTable &t = seg.points[4].attr.tables[1];
  ASSERT_TRUE(seg.points[4].attr.has[1]);
  EXPECT_EQ(t.breaks, (std::vector<int16_t>{38, 39}));
  EXPECT_EQ(t.dx, (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(t.dy, (std::vector<float>{0, -1, -2}));
  EXPECT_EQ(seg.points[5].notch.type, 2);
  EXPECT_FLOAT_EQ(seg.points[5].notch.v[1], 4);
  EXPECT_EQ(p.closingKind, 1);
}

TEST(PgsReader, BrokenPointsFailThePiece) {
  const struct {
    Break brk;
    const char *what;
  } cases[] = {{kTextTrailer, "text point with non-zero trailing bytes"},
               {kUndeclaredClass, "reference to a class never declared"},
               {kNanCoordinate, "NaN coordinate"},
               {kTooManySteps, "grade table of 81 steps"},
               {kBadTag, "tag without 0x80 high byte"}};
  for (const auto &c : cases) {
    // A new piece for each case keeps values from one read out of the next.
    PgsPiece p;
    EXPECT_EQ(readBody(piece(c.brk), &p), 0) << c.what;
  }
  const Bytes good = piece();
  // Tries every prefix from the empty input up to 15 bytes short of the whole, so the data ends
  // once inside each field before the closing record.
  for (size_t n = 0; n < good.size() - 14; n++) {  // the closing record may be cut
    Bytes cut(good.begin(), good.begin() + (long)n);
    // Asks for a buffer no larger than the cut, so that a read past the end leaves the allocation
    // and a memory checker can see it.
    cut.shrink_to_fit();
    PgsPiece p;
    EXPECT_EQ(readBody(cut, &p), 0) << n;
  }
}

// The piece source, its mode, the directory and the size sets already read all live in the global
// gPgsRun, and questions and alerts are logged globally too. Each test therefore starts from an
// empty run, with answer 0, which is no, to any question.
struct RunReset : ::testing::Test {
  void SetUp() override {
    gPgsRun = PgsRun{};
    clearQuestionLog();
    alertLogClear();
    gQuestionAnswer = 0;
  }
  void TearDown() override { gPgsRun = PgsRun{}; }
};

using PgsPieces = RunReset;

TEST_F(PgsPieces, PgsFileGivesItsPieceOnce) {
  gPgsRun.mode = kPgsModePgs;
  gPgsRun.file = piece();
  int done = 0;
  auto p = readPgsPiece(&done);
  ASSERT_TRUE(p);
  // Handing out the piece does not end the run; done is set only by the next call, which finds
  // nothing more and returns null.
  EXPECT_EQ(done, 0);
  EXPECT_EQ(p->number, 1);
  EXPECT_FALSE(p->hasAttrs);
  EXPECT_EQ(p->sizeSet, nullptr);
  EXPECT_FALSE(readPgsPiece(&done));
  EXPECT_EQ(done, 1);
}

TEST_F(PgsPieces, DamagedPieceAsksWhetherToContinue) {
  gPgsRun.mode = kPgsModePgs;
  gPgsRun.file = piece(kTextTrailer);
  int done = 0;
  // A null piece alone does not tell a damaged piece from the end of the run. Here the question is
  // asked once, and the answer no is what sets done.
  EXPECT_FALSE(readPgsPiece(&done));
  EXPECT_EQ(gQuestionCount, 1);
  EXPECT_EQ(done, 1);  // answered no
}

TEST_F(PgsPieces, RecoveryFindsPiecesBySignatureAt64ByteSteps) {
  gPgsRun.mode = kPgsModeRecover;
  // Recovery looks at offsets 0, 64, 128 and so on. Offset 100 falls between two steps, while 640
  // is 10 x 64 and 1280 is 20 x 64. The resize calls pad only because each piece is shorter than
  // the space before the next offset; a longer one would be cut off.
  Bytes file(100, 0xEE);
  const Bytes a = piece(kNone, "A");
  file.insert(file.end(), a.begin(), a.end());  // at 100: not a multiple of 64, passed over
  file.resize(640, 0);
  file.insert(file.end(), a.begin(), a.end());
  file.resize(1280, 0);
  const Bytes b = piece(kNone, "B");
  file.insert(file.end(), b.begin(), b.end());
  gPgsRun.file = file;
  std::vector<std::string> names;
  int done = 0;
  // The loop ends on done, not on the first null, because a call may return no piece while the run
  // goes on.
  while (!done)
    if (auto p = readPgsPiece(&done)) names.push_back(p->header.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
}

TEST_F(PgsPieces, ExpPiecesTakeAttributesAndTheirSizeSet) {
  Bytes attrs, sets, sims;
  // The second field of a piece's attributes names its size set, which is then looked up in SETS
  // and SIMS. The stream has the piece's own name, which is how FRONT gets attributes and BACK
  // gets none.
  pgsfix::putRecord(attrs, {"FRONT", "SET", "x", "2024-01-02-03-04-05"});
  pgsfix::putRecord(sets, {"SET", "a", "b"});
  // A SIMS record holds the set's name, a number, the size's name and four dimension values; these
  // sizes use only the first dimension.
  for (const char *n : {"38", "40"}) pgsfix::putRecord(sims, {"SET", "1", n, n, "0", "0", "0"});
  const Bytes file = pgsfix::writeCfb(pgsfix::expEntries(
      {{{"FRONT", piece()}, {"BACK", piece(kNone, "BACK")}}, {}, {}, {{"FRONT", attrs}}, {}, {},
       {{"SETS", sets}, {"SIMS", sims}}}));
  std::string why;
  ASSERT_EQ(readPgsContainer(file.data(), (long)file.size(), &gPgsRun.dir, &why), 1) << why;
  gPgsRun.mode = kPgsModeExp;
  // Only selected streams are handed out as pieces, so the attribute and table streams are left
  // unselected.
  for (PgsStream &s : gPgsRun.dir.streams) s.selected = s.group == kPgsGroupPieces;
  int done = 0;
  auto front = readPgsPiece(&done);
  ASSERT_TRUE(front);
  EXPECT_EQ(front->streamName, "FRONT");
  ASSERT_TRUE(front->hasAttrs);
  EXPECT_EQ(front->attrs.size(), 4u);
  ASSERT_NE(front->sizeSet, nullptr);
  EXPECT_EQ(front->sizeSet->names[0], (std::vector<std::string>{"38", "40"}));
  auto back = readPgsPiece(&done);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->hasAttrs);  // no attribute stream: no attributes, no size set
  EXPECT_EQ(back->sizeSet, nullptr);
  EXPECT_FALSE(readPgsPiece(&done));
  EXPECT_EQ(done, 1);
}

TEST_F(PgsPieces, FileKindsAndTheRecoveryQuestion) {
  // The extension is compared without regard to case and needs its dot: "PGS" alone has none, and
  // "x.pgsx" only begins like a known one.
  const struct {
    const char *name;
    int kind;
  } names[] = {{"SHIRT.PGS", kPgsModePgs}, {"shirt.exp", kPgsModeExp}, {"a/b.Exp", kPgsModeExp},
               {"SHIRT.DXF", -1},          {"PGS", -1},                {"x.pgsx", -1}};
  for (const auto &n : names) EXPECT_EQ(pgsFileKind(n.name), n.kind) << n.name;

  const Bytes pgs = piece();
  // The bytes are a good piece, so the refusal can come only from the name.
  EXPECT_EQ(openPgsRun("SHIRT.DXF", pgs.data(), (long)pgs.size()), 0);
  EXPECT_EQ(gPgsRun.file.size(), 0u);  // refused before reading
  EXPECT_EQ(gQuestionCount, 0);

  // A chain one sector too long: the container fails, the user is asked, and recovery finds the
  // pieces by their signature.
  pgsfix::Knobs k;
  k.longerChain = 8;
  Bytes front = piece();
  // In a compound file, a stream shorter than 4096 bytes goes into the mini stream; 4200 bytes
  // puts this one in full sectors.
  front.resize(4200, 0);  // read from sectors, which start at multiples of 64
  const Bytes file = pgsfix::writeCfb(pgsfix::expEntries({{{"FRONT", front}}}), k);
  EXPECT_EQ(openPgsRun("SHIRT.EXP", file.data(), (long)file.size()), 0);  // answered no
  EXPECT_EQ(gQuestionCount, 1);
  // The same bytes are opened again with only the answer changed, so it is the yes that switches
  // the run to recovery.
  gQuestionAnswer = 1;
  ASSERT_EQ(openPgsRun("SHIRT.EXP", file.data(), (long)file.size()), 1);
  EXPECT_EQ(gPgsRun.mode, kPgsModeRecover);
  int done = 0;
  auto p = readPgsPiece(&done);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->header.name, "FRONT");
}

TEST(PgsFields, SplitsAtByte3KeepsEmptiesAndDropsPast50) {
  Bytes b;
  pgsfix::putRecord(b, {"A", "", "C"});
  std::vector<std::string> many(60, "x");
  pgsfix::putRecord(b, many);
  b.insert(b.end(), 300, 'y');  // no zero byte within 254 characters
  b.push_back(0);
  // The three records lie one behind the other, and each call reads on from where the last one
  // stopped. The vector is refilled, not added to: it holds 3 fields, then 50 of the 60 written,
  // and the overlong third record fails.
  gPgsCursor = {b.data(), (long)b.size(), 0};
  std::vector<std::string> f;
  ASSERT_EQ(readPgsFields(&f), 1);
  EXPECT_EQ(f, (std::vector<std::string>{"A", "", "C"}));
  ASSERT_EQ(readPgsFields(&f), 1);
  EXPECT_EQ(f.size(), 50u);
  EXPECT_EQ(readPgsFields(&f), 0);
}

using PgsSizeSets = RunReset;

// Tables of a run: SETS names the set, SIMS gives its sizes.
void tables(const std::vector<std::vector<std::string>> &sets, const std::vector<std::vector<std::string>> &sims) {
  Bytes a, b;
  for (const auto &r : sets) pgsfix::putRecord(a, r);
  for (const auto &r : sims) pgsfix::putRecord(b, r);
  // The streams are given by group, and the tables go in the seventh; the other six stay empty.
  const Bytes file = pgsfix::writeCfb(pgsfix::expEntries({{}, {}, {}, {}, {}, {}, {{"SETS", a}, {"SIMS", b}}}));
  std::string why;
  // A failed ASSERT leaves only this helper, and the calling test runs on with whatever the
  // directory then holds.
  ASSERT_EQ(readPgsContainer(file.data(), (long)file.size(), &gPgsRun.dir, &why), 1) << why;
}

TEST_F(PgsSizeSets, MultiDimensionalSetNeedsTheProductOfItsValues) {
  std::vector<std::vector<std::string>> sims;
  // Both lists are out of order on purpose, so the sorted values below show that the set sorts
  // them. Each size name is split at its dot: "N40.L2" gives N40 to the first dimension and L2 to
  // the second.
  const char *first[3] = {"40", "38", "42"};
  const char *second[2] = {"2", "1"};
  for (const char *f : first)
    for (const char *s : second)
      sims.push_back({"SET", "1", std::string("N") + f + ".L" + s, f, s, "0", "0"});
  tables({{"SET", "x", "y"}, {"HALF", "x", "y"}}, sims);
  const PgsSizeSet *set = readPgsSizeSet("SET");
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->multi);
  EXPECT_EQ(set->values[0], (std::vector<double>{38, 40, 42}));
  EXPECT_EQ(set->names[0], (std::vector<std::string>{"N38", "N40", "N42"}));
  EXPECT_EQ(set->values[1], (std::vector<double>{1, 2}));
  EXPECT_EQ(set->names[1], (std::vector<std::string>{"L1", "L2"}));
  EXPECT_EQ(readPgsSizeSet("SET"), set);  // from the cache

  // The size removed is N42.L1. All three first values and both second values still occur, so the
  // set is refused for its count alone, 5 instead of 6.
  sims.pop_back();  // 5 sizes for 3 x 2 values
  // Emptying the run also drops the cached set; otherwise the lookup could return the complete one
  // from above.
  gPgsRun = PgsRun{};
  tables({{"SET", "x", "y"}}, sims);
  EXPECT_EQ(readPgsSizeSet("SET"), nullptr);
}

TEST_F(PgsSizeSets, OneDimensionalSetsAndRefusals) {
  tables({{"ONE", "a", "b"}, {"WIDE", "a", "b", "c"}},
         {{"ONE", "1", "L", "42", "0", "0", "0"},
          {"ONE", "2", "S", "38", "0", "0", "0"},
          {"ONE", "3", "", "0", "0", "0", "0"},  // skipped
          {"ONE", "4", "M", "40", "0", "0", "0"},
          {"WIDE", "1", "S", "38", "0", "0", "0"}});
  // The sizes are sorted by value, not by their order in SIMS: L 42, S 38, M 40 become S, M, L.
  const PgsSizeSet *one = readPgsSizeSet("ONE");
  ASSERT_NE(one, nullptr);
  EXPECT_FALSE(one->multi);
  EXPECT_EQ(one->names[0], (std::vector<std::string>{"S", "M", "L"}));
  EXPECT_EQ(readPgsSizeSet("WIDE"), nullptr);     // SETS record of 4 fields
  EXPECT_EQ(readPgsSizeSet("MISSING"), nullptr);

  std::vector<std::vector<std::string>> hundred;
  // Each record has the same form as those of ONE, so what gets this set refused is its number of
  // sizes.
  for (int i = 0; i < 100; i++) hundred.push_back({"BIG", "1", "S" + std::to_string(i), std::to_string(i), "0", "0", "0"});
  gPgsRun = PgsRun{};
  tables({{"BIG", "a", "b"}}, hundred);
  EXPECT_EQ(readPgsSizeSet("BIG"), nullptr);
}

// A file that cannot be opened gives an empty result, which then shows up as a difference from the
// generator's bytes.
Bytes readFixture(const char *name) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/design/exchange/tests/fixtures/pgs/" + name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The checked-in SHIRT files are the generator's and read as a PGS piece and an EXP model.
// VESTAMO_PGS_FIXTURES (the fixtures/pgs folder) writes them anew.
TEST_F(PgsPieces, ShirtFixtures) {
  // Writing comes before reading, so a run that renews the files checks the new ones. Each stream
  // is a temporary that closes at the end of its statement, so the bytes are on disk by then.
  if (const char *dir = getenv("VESTAMO_PGS_FIXTURES")) {
    const Bytes a = pgsfix::shirtPgs(), b = pgsfix::shirtExp();
    std::ofstream(std::string(dir) + "/SHIRT.PGS", std::ios::binary).write((const char *)a.data(), (std::streamsize)a.size());
    std::ofstream(std::string(dir) + "/SHIRT.EXP", std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
  }
  const Bytes pgs = readFixture("SHIRT.PGS"), exp = readFixture("SHIRT.EXP");
  EXPECT_EQ(pgs, pgsfix::shirtPgs());
  EXPECT_EQ(exp, pgsfix::shirtExp());

  ASSERT_EQ(openPgsRun("SHIRT.PGS", pgs.data(), (long)pgs.size()), 1);
  int done = 0;
  EXPECT_TRUE(readPgsPiece(&done));
  EXPECT_FALSE(readPgsPiece(&done));

  ASSERT_EQ(openPgsRun("SHIRT.EXP", exp.data(), (long)exp.size()), 1);
  // The comparison relies on the order of the group constants: it takes in the models group and
  // those numbered below it.
  for (PgsStream &s : gPgsRun.dir.streams) s.selected = s.group <= kPgsGroupModels;
  ASSERT_EQ(readPgsModel(), 1);
  EXPECT_EQ(gPgsRun.model->streamName, "SHIRT");
  EXPECT_EQ(gPgsRun.model->lines.size(), 3u);
  ASSERT_NE(gPgsRun.model->sizeSet, nullptr);
  EXPECT_EQ(gPgsRun.model->sizeSet->names[0], (std::vector<std::string>{"S", "M", "L"}));
  std::vector<std::string> names;
  while (auto p = readPgsPiece(&done)) {
    names.push_back(p->streamName);
    // Compares pointers, not contents: the model and its pieces share one size set held by the
    // run.
    EXPECT_EQ(p->sizeSet, gPgsRun.model->sizeSet);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"FRONT", "BACK", "SLEEVE"}));
}

// Writes the seed corpus of the piece reader's fuzz entry when VESTAMO_PGS_SEEDS names the fuzz
// folder; otherwise it is skipped.
TEST(PgsReader, SeedsWrittenWhenAsked) {
  const char *seeds = getenv("VESTAMO_PGS_SEEDS");
  if (!seeds) GTEST_SKIP() << "VESTAMO_PGS_SEEDS not set";
  namespace fs = std::filesystem;
  const fs::path corpus = fs::path(seeds) / "pgs_container" / "corpus";
  // Does nothing when the folders exist, so the seeds can be written again over the old ones.
  fs::create_directories(corpus);
  const Bytes b = piece();
  std::ofstream(corpus / "front.pgs", std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
  const Bytes exp = pgsfix::shirtExp();
  std::ofstream(corpus / "front.exp", std::ios::binary).write((const char *)exp.data(), (std::streamsize)exp.size());
}

}  // namespace
