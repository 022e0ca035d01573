// The readers of piece, model, order, size-code and alteration objects on generated objects:
// the layouts' corner cases, the refusal of damaged counts, and sweeps of every truncated
// prefix and single-byte change of the fixtures, each read or refused with an alert.
#include <cstring>
#include <functional>

#include "design/exchange/gerberfile.h"
#include "design/exchange/gerberrecords.h"
#include "gerbertest.h"

using namespace gerberfix;

namespace {

// Checks the Gerber record readers by building an object's bytes with the fixture generator,
// reading them into a zeroed record and comparing single fields. The first tests pin the layouts
// with values worked out by hand, and the later ones damage counts or bytes and look at the return
// value together with the alert log. A reader answers 1 or 0, and a record that was filled has to
// go through its dispose function before it is used again. The fixture class only shortens the
// call for pieces; the other readers are called directly.
class GerberRecordsTest : public GerberTest {
 protected:
  // Reads from offset 0. The third argument is the offset where the object ends, which equals the
  // buffer size only because the piece starts at 0; the data file sweep further down passes start
  // + length instead.
  int readPiece(const Bytes &b, GerberPieceRec *rec) {
    return readGerberPieceRec(0, b.data(), (long)b.size(), rec);
  }
};

// The rule, grade reference and notch offset are set whatever attr and notch say, so a test can
// tell whether they came through the block or were left out. The codes count up from 1, which
// makes a code read from the wrong position show up as a wrong value.
gerberfix::Point codedPoint(uint8_t attr, uint8_t notch, size_t codes) {
  gerberfix::Point p;
  p.number = 7;
  p.x = -1000;
  p.y = 2000;
  p.attr = attr;
  p.notch = notch;
  p.rule = 3;
  p.gradeRef = 2;
  p.notchDx = 11;
  p.notchDy = -12;
  for (size_t i = 0; i < codes; i++) p.codes.push_back((uint8_t)(i + 1));
  return p;
}

TEST_F(GerberRecordsTest, PieceHeaderRulesPointsInternalsAndSeamsRead) {
  Piece p = gradedPiece("BACK");
  p.internals[0].text = "drill";
  p.seams[0].corner = 4;
  p.seams[0].kind = 2;
  p.seams[0].value1 = 3937;
  p.seams[0].value2 = -7874;
  p.seams[0].text = "seam";
  Bytes b = piece(p);
  GerberPieceRec rec{};
  // Set before the read because the piece reader must leave both fields as the caller filled them;
  // the checks at the end expect 11 and 22 unchanged.
  rec.created = 11;
  rec.modified = 22;
  ASSERT_EQ(readPiece(b, &rec), 1);
  EXPECT_STREQ(rec.name, "BACK");
  EXPECT_EQ(rec.sizeCount, 3);
  EXPECT_EQ(rec.stepCount, 2);
  EXPECT_EQ(rec.baseSize, 1);
  EXPECT_STREQ(rec.sizes[2].label, "L");
  ASSERT_EQ(rec.ruleCount, 1);
  EXPECT_EQ(rec.rules[0].pairs[1][1], 3937);
  ASSERT_EQ(rec.pointCount, 4);
  EXPECT_EQ(rec.points[2].x, 78740);
  EXPECT_EQ(rec.points[2].ruleNumber, 1);
  EXPECT_EQ(rec.points[1].notch, 1);
  ASSERT_EQ(rec.internalCount, 2);
  EXPECT_EQ(rec.internals[0].letter, 'D');
  EXPECT_STREQ(rec.internals[0].text, "drill");
  EXPECT_EQ(rec.internals[1].pointCount, 2);
  ASSERT_EQ(rec.seamCount, 1);
  EXPECT_EQ(rec.seams[0].span, 5);
  EXPECT_EQ(rec.seams[0].width, 3937);
  EXPECT_EQ(rec.seams[0].cornerCode, 4);
  EXPECT_EQ(rec.seams[0].corner1Kind, 2);
  EXPECT_EQ(rec.seams[0].corner1Value, 3937);
  EXPECT_EQ(rec.seams[0].corner2Value, -7874);
  EXPECT_STREQ(rec.seams[0].text, "seam");
  EXPECT_EQ(rec.created, 11u);
  EXPECT_EQ(rec.modified, 22u);
  disposeGerberPieceRec(&rec);
  // A successful read must be silent, since callers tell a refusal by its alert.
  EXPECT_TRUE(alerts().empty());
}

TEST_F(GerberRecordsTest, ExtraBlocksFollowAttributeNotchAndCodeBytes) {
  // The expected lengths add up from three parts: 6 when attr is 0 for the rule fields, 8 when
  // notch is 8 or 9 for the offset, and 1 for each code. Attr 0, notch 8 and one code give 6 + 8 +
  // 1 = 15; attr 1, notch 9 and two codes give 8 + 2 = 10. Without rule fields the rule and
  // reference read as -1, and without an offset dx reads as 0.
  struct Case {
    const char *what;
    uint8_t attr, notch;
    size_t codes;
    int32_t length;
    int16_t rule, ref;
    int32_t kept;
    int32_t dx;
  } cases[] = {
      {"rule fields, 3 codes", 0, 0, 3, 9, 3, 2, 3, 0},
      {"K = 25 keeps 20", 1, 0, 25, 25, -1, -1, 20, 0},
      {"A != 0, C = 9: codes behind the offset", 1, 9, 2, 10, -1, -1, 2, 11},
      {"rules and notch offset", 0, 8, 1, 15, 3, 2, 1, 11},
      {"notch without offset", 0, 7, 0, 6, 3, 2, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Piece p = squarePiece();
    p.points[1] = codedPoint(c.attr, c.notch, c.codes);
    GerberPieceRec rec{};
    ASSERT_EQ(readPiece(piece(p), &rec), 1);
    const GerberPoint &q = rec.points[1];
    EXPECT_EQ(q.blockLength, c.length);
    EXPECT_EQ(q.ruleNumber, c.rule);
    EXPECT_EQ(q.gradeRef, c.ref);
    // Kept codes are capped at 20 while blockLength still counts all 25, so the reader can skip
    // the surplus and find the next point.
    EXPECT_EQ(q.codesKept, c.kept);
    EXPECT_EQ(q.notchDx, c.dx);
    for (int32_t k = 0; k < q.codesKept; k++) EXPECT_EQ(q.codes[k], k + 1);
    // The next point starts right behind the whole block.
    EXPECT_EQ(rec.points[2].x, 39370);
    EXPECT_EQ(rec.points[2].number, 3);
    disposeGerberPieceRec(&rec);
  }
}

TEST_F(GerberRecordsTest, SeamCountEndsOrOpensTheSeamSection) {
  Piece p = squarePiece();
  // A negative count ends the piece and still counts as a good read, unlike the size and rule
  // counts, where a negative value is refused. A count of 0 opens the section, so its reserved
  // values must be present even without seams.
  p.seamCount = -1;
  Bytes b = piece(p);
  GerberPieceRec rec{};
  ASSERT_EQ(readPiece(b, &rec), 1);  // nothing behind the count is read
  EXPECT_LT(rec.seamCount, 0);
  disposeGerberPieceRec(&rec);
  p.seamCount = 0;
  b = piece(p);
  ASSERT_EQ(readPiece(b, &rec), 1);
  EXPECT_EQ(rec.seamCount, 0);
  disposeGerberPieceRec(&rec);
  b.resize(b.size() - 1);  // a reserved value short
  EXPECT_EQ(readPiece(b, &rec), 0);
  EXPECT_EQ(lastAlert(), "Error - attempt to read beyond the eof.");
}

TEST_F(GerberRecordsTest, DamagedCountsAreRefusedWithNothingKept) {
  // Two kinds of refusal are told apart. Counts that break a limit or are negative name the piece
  // in the alert, while counts that are merely larger than the remaining bytes end in the eof
  // alert. Base 1 is refused here although the three-size piece of the first test has the same
  // base, because the index must lie within the piece's own sizes.
  struct Case {
    const char *what;
    std::function<void(Piece &)> change;
    const char *alert;
  } cases[] = {
      {"81 sizes",
       [](Piece &p) {
         p.labels.assign(81, "X");
         p.breaks.assign(81, 1);
       },
       "FRONT: damaged piece - more than 80 sizes or grade steps."},
      {"S + 1 = 81", [](Piece &p) { p.steps = 80; },
       "FRONT: damaged piece - more than 80 sizes or grade steps."},
      {"negative size count", [](Piece &p) { p.sizeCountOverride = -1; },
       "FRONT: damaged object - a count or index is out of range."},
      {"negative rule count", [](Piece &p) { p.ruleCountOverride = -2; },
       "FRONT: damaged object - a count or index is out of range."},
      {"base size outside the sizes", [](Piece &p) { p.base = 1; },
       "FRONT: damaged object - a count or index is out of range."},
      {"more points than bytes", [](Piece &p) { p.pointCountOverride = 30000; },
       "Error - attempt to read beyond the eof."},
      {"more rules than bytes", [](Piece &p) { p.ruleCountOverride = 32000; },
       "Error - attempt to read beyond the eof."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case so that lastAlert cannot answer with the message of the case before.
    alertLogClear();
    Piece p = squarePiece();
    c.change(p);
    GerberPieceRec rec{};
    EXPECT_EQ(readPiece(piece(p), &rec), 0);
    EXPECT_EQ(lastAlert(), c.alert);
    // The record is not disposed after a refusal, so the reader itself must have released what it
    // had allocated and reset the pointers and counts.
    EXPECT_EQ(rec.points, nullptr);
    EXPECT_EQ(rec.rules, nullptr);
    EXPECT_EQ(rec.pointCount, 0);
  }
  // 80 sizes and 80 steps are the most a piece may have.
  Piece p = squarePiece();
  p.labels.assign(80, "X");
  p.breaks.assign(80, 1);
  // The limit applies to steps + 1: 79 gives exactly 80 and passes, while 80 gives 81 and is
  // refused in the table above.
  p.steps = 79;
  Rule g;
  g.pairs.assign(80, {1, 2});
  p.rules.push_back(g);
  GerberPieceRec rec{};
  ASSERT_EQ(readPiece(piece(p), &rec), 1);
  // The last pair is checked because it is the one lost if the limit is off by one.
  EXPECT_EQ(rec.rules[0].pairs[79][1], 2);
  disposeGerberPieceRec(&rec);
}

TEST_F(GerberRecordsTest, ModelEntriesAreFullOrShort) {
  ModelPiece full{"FRONT  \x01", false, {2, 0, 1, 0}, "AB"};
  // The quantities and materials given here must not reach the bytes: a short entry takes 30 bytes
  // instead of 41, and the reader has to return 0 and empty strings for them.
  ModelPiece shortOne{"BACK", true, {9, 9, 9, 9}, "ZZ"};
  ModelPiece blank{"    ", false, {1, 0, 0, 0}, ""};
  Bytes b = model("SHIRT", {full, shortOne, blank});
  EXPECT_EQ(b.size(), 100u + 41 + 30 + 41);
  GerberModelRec rec{};
  ASSERT_EQ(readGerberModelRec(0, b.data(), (long)b.size(), &rec), 1);
  ASSERT_EQ(rec.pieceCount, 3);
  EXPECT_STREQ(rec.name, "SHIRT");
  // The blanks and the control character behind the name are cut off.
  EXPECT_STREQ(rec.pieces[0].name, "FRONT");
  EXPECT_EQ(rec.pieces[0].quantity[0], 2);
  EXPECT_EQ(rec.pieces[0].quantity[2], 1);
  // The material string is split into one letter per slot, so "AB" fills slots 0 and 1 and leaves
  // slot 2 empty.
  EXPECT_STREQ(rec.pieces[0].material[0], "A");
  EXPECT_STREQ(rec.pieces[0].material[1], "B");
  EXPECT_STREQ(rec.pieces[0].material[2], "");
  EXPECT_STREQ(rec.pieces[1].name, "BACK");
  EXPECT_EQ(rec.pieces[1].quantity[0], 0);
  EXPECT_STREQ(rec.pieces[1].material[0], "");
  EXPECT_STREQ(rec.pieces[2].name, " ");  // the first character stays
  disposeGerberModelRec(&rec);
}

TEST_F(GerberRecordsTest, OrderSizeCodeAndAlterationObjectsRead) {
  Bytes b = order(2, 3);
  GerberOrderRec o{};
  ASSERT_EQ(readGerberOrderRec(0, b.data(), (long)b.size(), &o), 1);
  EXPECT_STREQ(o.names[2], "FABRIC");
  EXPECT_EQ(o.values[1], 22);
  EXPECT_STREQ(o.names2[5], "N5");
  EXPECT_EQ(o.orderType, 1);
  EXPECT_STREQ(o.name3, "LAST");
  ASSERT_EQ(o.lineCount, 2);
  EXPECT_STREQ(o.lines[1].names[3], "L13");
  EXPECT_STREQ(o.lines[1].chars[3], "d");
  EXPECT_EQ(o.lines[1].longs[1], 8);
  EXPECT_EQ(o.lines[1].sizes[2].value, 3);
  EXPECT_STREQ(o.lines[1].sizes[2].label, "S2");
  disposeGerberOrderRec(&o);

  b = sizeCodes({{"S", "M", {{"R1", 3937}, {"R2", -5}}}, {"L", "XL", {}}});
  GerberSizeCodeRec s{};
  ASSERT_EQ(readSizeCodeRec(0, b.data(), (long)b.size(), &s), 1);
  ASSERT_EQ(s.count, 2);
  EXPECT_STREQ(s.entries[0].size2, "M");
  EXPECT_STREQ(s.entries[0].rules[1].name, "R2");
  EXPECT_EQ(s.entries[0].rules[1].value, -5);
  EXPECT_EQ(s.entries[1].ruleCount, 0);
  disposeSizeCodeRec(&s);

  b = alterations({{"LEN", 2, {{4, 10, 20, 3937, -3937}}}});
  GerberAlterRec a{};
  ASSERT_EQ(readAlterRec(0, b.data(), (long)b.size(), &a), 1);
  ASSERT_EQ(a.count, 1);
  EXPECT_STREQ(a.rules[0].name, "LEN");
  EXPECT_EQ(a.rules[0].type, 2);
  EXPECT_EQ(a.rules[0].points[0].lastPoint, 20);
  EXPECT_EQ(a.rules[0].points[0].dy, -3937);
  disposeAlterRec(&a);

  b = alterations({{"LEN", 2, {}}});
  // Both bytes are 0xff, so the count is -1 in either byte order. The name has been read by then,
  // which is why the alert can begin with it.
  b[14] = 0xff;  // point count -1
  b[15] = 0xff;
  EXPECT_EQ(readAlterRec(0, b.data(), (long)b.size(), &a), 0);
  EXPECT_EQ(lastAlert(), "LEN: damaged object - a count or index is out of range.");
}

/* Every prefix and every single-byte change of bytes goes through read, which answers 1 or 0;
   a 0 must come with an alert. */
void sweep(const Bytes &bytes, const std::function<int(const uint8_t *, long)> &read) {
  for (size_t n = 0; n < bytes.size(); n++) {
    alertLogClear();
    // Copied into a buffer of its own, so that a read past n leaves the allocation, where a memory
    // checker can notice it, and does not land in the rest of the fixture. For n = 0 the data
    // pointer may be null.
    Bytes prefix(bytes.begin(), bytes.begin() + (long)n);
    if (!read(prefix.data(), (long)n)) {
      ASSERT_GT(alertLogCount(), 0) << "prefix " << n;
    }
  }
  for (size_t i = 0; i < bytes.size(); i++)
    for (uint8_t v : {(uint8_t)(bytes[i] ^ 0xff), (uint8_t)0x80, (uint8_t)0x7f, (uint8_t)0x01}) {
      // The inverted byte always differs from the original; the three fixed values may equal it,
      // in which case the fixture is simply read unchanged. As the high byte of a signed field,
      // 0x80 and 0x7f give very negative and very large counts.
      alertLogClear();
      Bytes b = bytes;
      b[i] = v;
      if (!read(b.data(), (long)b.size())) {
        ASSERT_GT(alertLogCount(), 0) << "byte " << i;
      }
    }
}

TEST_F(GerberRecordsTest, DamagedFixturesAreReadOrRefusedNeverOverrun) {
  Piece rich = gradedPiece();
  // Combines rule fields, notch offset and more codes than are kept, a block of 6 + 8 + 25 = 39
  // bytes, so the sweep passes through each optional part.
  rich.points[0] = codedPoint(0, 9, 25);
  rich.internals[0].text = "t";
  rich.seams[0].corner = 16;
  rich.seams[0].text = "s";
  sweep(piece(rich), [](const uint8_t *b, long n) {
    GerberPieceRec r{};
    int ok = readGerberPieceRec(0, b, n, &r);
    // Disposal runs after refused reads too, so a dispose function must accept the record a failed
    // read leaves behind.
    disposeGerberPieceRec(&r);
    return ok;
  });
  sweep(model("M", {ModelPiece{"A"}, ModelPiece{"B", true}}), [](const uint8_t *b, long n) {
    GerberModelRec r{};
    int ok = readGerberModelRec(0, b, n, &r);
    disposeGerberModelRec(&r);
    return ok;
  });
  sweep(order(1, 1), [](const uint8_t *b, long n) {
    GerberOrderRec r{};
    int ok = readGerberOrderRec(0, b, n, &r);
    disposeGerberOrderRec(&r);
    return ok;
  });
  sweep(sizeCodes({{"S", "M", {{"R", 1}}}}), [](const uint8_t *b, long n) {
    GerberSizeCodeRec r{};
    int ok = readSizeCodeRec(0, b, n, &r);
    disposeSizeCodeRec(&r);
    return ok;
  });
  sweep(alterations({{"A", 2, {AlterPoint{}}}}), [](const uint8_t *b, long n) {
    GerberAlterRec r{};
    int ok = readAlterRec(0, b, n, &r);
    disposeAlterRec(&r);
    return ok;
  });
  std::vector<DataObject> objs = {{"A", piece(squarePiece("A"))}};
  CtlEntry entry = catalogFor(objs)[0];
  sweep(catalog({entry}), [](const uint8_t *b, long n) {
    GerberCatalog *c = parseGerberCatalog("piece.ctl", b, n);
    // Called before the result is tested, so it also receives null when the catalog was refused.
    disposeGerberCatalog(c);
    return c != nullptr;
  });
  sweep(dataFile(objs), [](const uint8_t *b, long n) {
    GerberDirTable t;
    // The entries are used only once the directory has been accepted. A changed byte may pass this
    // check and still make an object unreadable, so each object is read as well and the first
    // refusal ends the run.
    if (!checkGerberDirectory(b, n, &t)) return 0;
    for (int i = 0; i < t.count; i++) {
      GerberPieceRec r{};
      long start = t.entries[i].offset, end = start + t.entries[i].length;
      int ok = readGerberPieceRec(start, b, end, &r);
      disposeGerberPieceRec(&r);
      if (!ok) return 0;
    }
    return 1;
  });
  GerberCatalogEntry e{};
  strcpy(e.name, "A");
  strcpy(e.fileNumber, "001");
  // Creation time and length come from the generated catalog entry, so that e describes the same
  // object as the undamaged data file.
  e.created = entry.created;
  e.length = (int16_t)entry.length;
  sweep(dataFile(objs), [&e](const uint8_t *b, long n) {
    long start = 0, end = 0;
    return locateGerberObject(b, n, &e, "piece001.pce", &start, &end, nullptr, nullptr);
  });
}

}  // namespace
