/*
 * grulerec_test.cpp: the grade-rule record and its slots, byte for byte, and damaged records.
 */
#include "storage/files/grulerec.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

#include "geometry/vertex.h"
#include "memfile.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "platform/toolbox/memory.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"
#include "patmodel/sizelists.h"
#include "services/util/program.h"

namespace {

using Bytes = std::vector<unsigned char>;

/* A rule of n sizes with every stored field set to something that shows in the bytes; the
   reference offset and distances only for the relative kinds, which alone store them. */
GRuleRec **makeRule(int32_t n, int32_t kind, const char *nameStem = "S") {
  // The base index must stay below the size count: with two or more sizes it is 1, which shows in
  // the bytes, and otherwise 0.
  GRuleRec **rule = newGRule(n > 1 ? 1 : 0, n);
  GRuleRec *r = *rule;
  const bool relative = kind == kGRuleRelBefore || kind == kGRuleRelAfter;
  r->kind = kind;
  r->refOffset = relative ? 3 : 1;
  for (int32_t i = 0; i < n; i++) {
    // Multiples of 0.25, 0.5 and 0.125 are exact in binary, so the tests can compare the values
    // read back with == and the stored bytes with fixed ones.
    r->deltas[i] = DPoint{0.25 * i, -0.5 * i};
    r->dists[i] = relative ? 1.5 * i + 0.125 : 0.0;
    r->isExplicit[i] = static_cast<uint8_t>(i % 2);
    std::string name = nameStem + std::to_string(i);
    r->sizeNames[i] = dupSizeName(name.c_str(), nullptr);
  }
  // The base size is the one the others are graded from, so its delta is zero. For three sizes
  // this replaces size 1's (0.25, -0.5); a rule without sizes has no base delta to clear.
  if (n > 0) r->deltas[r->baseSize] = DPoint{0, 0};
  return rule;
}

// Expects the write to succeed and returns the whole record; the rule stays the caller's to
// dispose.
Bytes written(GRuleRec **rule) {
  MemFile f;
  EXPECT_EQ(writeGRule(rule, f.ref), 1);
  return f.bytes();
}

/* Reads bytes as a record into a fresh rule; nil when the read fails (the rule is disposed). */
GRuleRec **readBack(const Bytes &bytes, long *readTo = nullptr) {
  MemFile f(bytes);
  GRuleRec **rule = newGRuleForPat(nullptr);
  int ok = readGRule(rule, f.ref);
  // The position is taken before the result is looked at, so a caller can check where the reader
  // stopped. On success the caller owns the rule returned.
  if (readTo) getDocFilePos(f.ref, readTo);
  if (!ok) {
    disposeGRule(rule);
    return nullptr;
  }
  return rule;
}

// Checks what must hold for any rule the reader lets through, whatever the bytes were. It returns
// void because the ASSERT_ macros leave the function with a plain return.
void expectRuleInvariants(GRuleRec **rule) {
  GRuleRec *r = *rule;
  ASSERT_GE(r->sizeCount, 0);
  ASSERT_LE(r->sizeCount, kMaxSizes);
  EXPECT_GE(r->baseSize, 0);
  // A rule without sizes has no valid base index, so it must hold 0.
  EXPECT_LT(r->baseSize, r->sizeCount > 0 ? r->sizeCount : 1);
  EXPECT_GE(r->kind, kGRuleAbsolute);
  EXPECT_LE(r->kind, kGRuleRelAfter);
  for (int i = 0; i < kMaxSizes; i++) {
    // Slots from the count upwards must be nil, so that no name of an earlier, longer rule lingers
    // there. Below the count a nil name is allowed, and a present one must fit kSizeNameMax.
    if (i >= r->sizeCount) {
      EXPECT_EQ(r->sizeNames[i], nullptr) << i;
    } else if (r->sizeNames[i]) {
      EXPECT_LE(strlen(r->sizeNames[i]), (size_t)kSizeNameMax) << i;
    }
  }
}

class GRuleRecord : public ::testing::Test {
 protected:
  // gReadFileVersion decides which fields the reader expects. It is set here and again in TearDown
  // because one test lowers it.
  void SetUp() override {
    alertLogClear();
    gReadFileVersion = kCurFileVersion;
  }
  void TearDown() override { gReadFileVersion = kCurFileVersion; }
};

// For three sizes: 12 bytes of head, 3 * 16 of deltas (60), 3 explicit flags (63), 4 of kind (67)
// and 4 reserved (71). Relative kinds put the reference offset (4) and the distances (3 * 8) after
// the kind, 28 more, which gives 99.
TEST_F(GRuleRecord, ThreeSizesAreSeventyOneBytesPlusNamesAndTwentyEightMoreForRelativeKinds) {
  struct Case { int32_t kind; long fixed; };
  for (Case c : {Case{0, 71}, Case{1, 71}, Case{2, 99}, Case{3, 99}}) {
    GRuleRec **rule = makeRule(3, c.kind);
    Bytes b = written(rule);
    /* names "S0", "S1", "S2": length byte, two characters, zero byte each */
    ASSERT_EQ((long)b.size(), c.fixed + 3 * 4) << c.kind;
    Bytes head{0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 12), head) << c.kind;
    /* size 1's delta is the base's (0, 0); size 2's is (0.5, -1.0) */
    Bytes size2{0x3F, 0xE0, 0, 0, 0, 0, 0, 0, 0xBF, 0xF0, 0, 0, 0, 0, 0, 0};
    // Deltas start at byte 12 and take 16 bytes each, so size 2's lies at 44 to 59.
    EXPECT_EQ(Bytes(b.begin() + 12 + 32, b.begin() + 60), size2) << c.kind;
    EXPECT_EQ(Bytes(b.begin() + 60, b.begin() + 63), (Bytes{0, 1, 0})) << c.kind;
    EXPECT_EQ(Bytes(b.begin() + 63, b.begin() + 67), (Bytes{0, 0, 0, (unsigned char)c.kind}));
    // The reserved value is the last field before the names, so its place moves with the kind:
    // byte 67 for the absolute kinds, 95 for the relative ones.
    long reserved = c.fixed - 4;
    EXPECT_EQ(Bytes(b.begin() + reserved, b.begin() + c.fixed), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{2, 'S', '2', 0})) << c.kind;
    if (c.kind >= 2) {
      EXPECT_EQ(Bytes(b.begin() + 67, b.begin() + 71), (Bytes{0, 0, 0, 3}));
    }
    disposeGRule(rule);
  }
}

TEST_F(GRuleRecord, RoundTripGivesAnEqualRuleAndIdenticalBytes) {
  struct Case { int32_t n, kind; };
  // The counts run from an empty rule to 80 sizes, the most the reader takes (81 is refused
  // further down), with all four kinds among them.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{3, 2}, Case{5, 2}, Case{80, 3}, Case{80, 0}}) {
    GRuleRec **rule = makeRule(c.n, c.kind);
    Bytes first = written(rule);
    long readTo = -1;
    GRuleRec **back = readBack(first, &readTo);
    ASSERT_NE(back, nullptr) << c.n << " " << c.kind;
    EXPECT_EQ(readTo, (long)first.size()) << "the reader stops at the record's end";
    EXPECT_TRUE(equalGRules(rule, back)) << c.n << " " << c.kind;
    EXPECT_EQ((*back)->kind, c.kind);
    EXPECT_EQ((*back)->formatMark, kGRuleFormatMark);
    for (int32_t i = 0; i < c.n; i++) {
      EXPECT_STREQ((*back)->sizeNames[i], (*rule)->sizeNames[i]);
      EXPECT_EQ((*back)->isExplicit[i], (*rule)->isExplicit[i]);
      // Distances are stored for the relative kinds only, so there is nothing to compare for kinds
      // 0 and 1.
      if (c.kind >= 2) {
        EXPECT_EQ((*back)->dists[i], (*rule)->dists[i]);
      }
    }
    if (c.kind >= 2) {
      EXPECT_EQ((*back)->refOffset, 3);
    }
    // Writing the rule read back must give the first bytes again, which also covers stored fields
    // that are not compared one by one above.
    EXPECT_EQ(written(back), first) << c.n << " " << c.kind;
    expectRuleInvariants(back);
    disposeGRule(back);
    disposeGRule(rule);
  }
  EXPECT_EQ(alertLogCount(), 0);
}

TEST_F(GRuleRecord, ReadingReplacesTheRulesNamesAndStoresNilNamesEmpty) {
  /* the rule being read into has more sizes and names than the record: none may survive */
  GRuleRec **target = makeRule(80, 0, "old");
  GRuleRec **small = makeRule(2, 0);
  // Leaves size 1 without a name. The file has no way to store nil, so the name goes out as an
  // empty string and comes back as "" and not as nil.
  disposeSizeName(&(*small)->sizeNames[1]);
  MemFile f(written(small));
  ASSERT_EQ(readGRule(target, f.ref), 1);
  EXPECT_EQ((*target)->sizeCount, 2);
  EXPECT_STREQ((*target)->sizeNames[0], "S0");
  EXPECT_STREQ((*target)->sizeNames[1], "");
  // Also checks that slots 2 to 79, which held "old2" to "old79", are nil now.
  expectRuleInvariants(target);
  EXPECT_EQ(alertLogCount(), 0) << "a nil size name is not an error";
  disposeGRule(target);
  disposeGRule(small);
}

TEST_F(GRuleRecord, AnOverlongStoredSizeNameIsShortened) {
  GRuleRec **rule = makeRule(1, 0);
  Bytes b = written(rule);
  // A stored name is a length byte, its characters and a zero byte, so "S0" takes the last 4
  // bytes. A 40-character name in the same form takes its place.
  b.resize(b.size() - 4);  /* drop "S0" */
  b.push_back(40);
  b.insert(b.end(), 40, 'x');
  b.push_back(0);
  GRuleRec **back = readBack(b);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string((*back)->sizeNames[0]), std::string(kSizeNameMax, 'x'));
  disposeGRule(back);
  disposeGRule(rule);
}

TEST_F(GRuleRecord, BeforeVersion3013TheKindFieldsAreAbsentAndTheNewKindStays) {
  GRuleRec **rule = makeRule(3, 0);
  Bytes b = written(rule);
  // Kind 0 stores no reference offset or distances, so without these 4 bytes the record is just
  // what an older version holds. The reader must then leave the kind and offset that a new rule
  // starts with.
  b.erase(b.begin() + 63, b.begin() + 67);  /* the kind */
  gReadFileVersion = kVerGRuleKind - 1;
  long readTo = -1;
  GRuleRec **back = readBack(b, &readTo);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(readTo, (long)b.size());
  EXPECT_EQ((*back)->kind, kGRuleAbsolute);
  EXPECT_EQ((*back)->refOffset, 1);
  EXPECT_TRUE(equalGRules(rule, back));
  disposeGRule(back);
  disposeGRule(rule);
}

TEST_F(GRuleRecord, DamagedFieldsAreRefusedWithAMessage) {
  auto setLong = [](Bytes &b, size_t at, int32_t v) {
    // Big-endian, high byte first. The unsigned cast keeps the shift well defined for negative
    // values: -1 gives four 0xFF bytes.
    for (int k = 0; k < 4; k++) b[at + k] = (unsigned char)((uint32_t)v >> (24 - 8 * k));
  };
  struct Case { const char *what; size_t at; int32_t value; };
  // Each value is just outside its range: counts go from 0 to 80, the base from 0 to count - 1 and
  // kinds from 0 to 3. A count of 70 is in range, but its deltas alone need 1120 bytes and the
  // whole record has 83.
  const Case cases[] = {
      {"size count 81", 0, 81},       {"size count -1", 0, -1},
      {"size count past the end", 0, 70},
      {"base at the count", 4, 3},    {"negative base", 4, -1},
      {"kind 4", 63, 4},              {"kind -1", 63, -1},
  };
  GRuleRec **rule = makeRule(3, 0);
  const Bytes good = written(rule);
  for (const Case &c : cases) {
    alertLogClear();
    // Each case starts from the undamaged record, so only the one field is wrong.
    Bytes b = good;
    setLong(b, c.at, c.value);
    EXPECT_EQ(readBack(b), nullptr) << c.what;
    EXPECT_GE(alertLogCount(), 1) << c.what;
  }
  disposeGRule(rule);
}

TEST_F(GRuleRecord, EveryTruncatedPrefixIsRefusedWithAMessage) {
  // One kind of each layout, the short one and the one with reference offset and distances, so the
  // cut falls inside every field, down to the last name's zero byte.
  for (int32_t kind : {0, 2}) {
    GRuleRec **rule = makeRule(5, kind);
    Bytes good = written(rule);
    for (size_t len = 0; len < good.size(); len++) {
      alertLogClear();
      EXPECT_EQ(readBack(Bytes(good.begin(), good.begin() + len)), nullptr) << len;
      EXPECT_GE(alertLogCount(), 1) << "prefix of " << len;
    }
    disposeGRule(rule);
  }
}

TEST_F(GRuleRecord, EverySingleByteChangeIsRefusedOrReadsASoundRule) {
  // The loops below read 732 damaged records (104 and 140 bytes, three changes each), and many of
  // them raise a message.
  gQuietAlerts = 1;
  for (int32_t kind : {1, 3}) {
    GRuleRec **rule = makeRule(4, kind);
    const Bytes good = written(rule);
    for (size_t at = 0; at < good.size(); at++) {
      // Adding 0x01 raises the byte by one, 0x80 flips its top bit and 0xFF, wrapping round,
      // lowers it by one.
      for (unsigned char delta : {0x01, 0x80, 0xFF}) {
        Bytes b = good;
        b[at] = (unsigned char)(b[at] + delta);
        GRuleRec **back = readBack(b);
        if (back == nullptr) continue;
        expectRuleInvariants(back);
        // A record that is accepted must also survive being written and read again, so damage that
        // gets through cannot build up with each save.
        GRuleRec **again = readBack(written(back));
        ASSERT_NE(again, nullptr) << at;
        EXPECT_TRUE(equalGRules(back, again)) << at;
        disposeGRule(again);
        disposeGRule(back);
      }
    }
    disposeGRule(rule);
  }
  gQuietAlerts = 0;
}

TEST_F(GRuleRecord, AFailedWriteReturnsZeroAndLeavesTheRuleAsItWas) {
  GRuleRec **rule = makeRule(6, 2);
  GRuleRec **copy = dupGRule(rule, nullptr, kGRuleAxisBoth);
  const long length = (long)written(rule).size();
  gQuietAlerts = 1;
  // Every capacity short of the full record is tried, so the write fails once at each possible
  // byte.
  for (long cap = 0; cap < length; cap++) {
    MemFile f;
    f.limitTo(cap);
    EXPECT_EQ(writeGRule(rule, f.ref), 0) << cap;
    EXPECT_TRUE(equalGRules(rule, copy)) << cap;
    // Compares the whole distance array byte for byte, so values left in the file's byte order
    // after a failed write would show.
    EXPECT_EQ(memcmp((*rule)->dists, (*copy)->dists, sizeof((*rule)->dists)), 0) << cap;
  }
  gQuietAlerts = 0;
  disposeGRule(copy);
  disposeGRule(rule);
}

TEST_F(GRuleRecord, SlotsWriteTheirPresenceAndReadIntoTheChosenPlace) {
  GRuleRec **rule = makeRule(3, 1);
  MemFile nilSlot;
  ASSERT_EQ(writeGRuleSlot(nullptr, nilSlot.ref), 1);
  EXPECT_EQ(nilSlot.bytes(), (Bytes{0, 0, 0, 0}));
  // Written to the same stream as the empty slot: the size still being 4 shows that a nil rule
  // adds nothing, not even a presence value.
  ASSERT_EQ(writeGRule(nullptr, nilSlot.ref), 1);
  EXPECT_EQ(nilSlot.bytes().size(), 4u) << "a nil rule writes nothing";

  MemFile full;
  ASSERT_EQ(writeGRuleSlot(rule, full.ref), 1);
  Bytes slot = full.bytes();
  EXPECT_EQ(Bytes(slot.begin(), slot.begin() + 4), (Bytes{0, 0, 0, 1}));
  EXPECT_EQ(Bytes(slot.begin() + 4, slot.end()), written(rule));

  for (int place : {kGRulePlaceVertex, kGRulePlaceDirPoint}) {
    for (int s = 0; s < 3; s++) {
      VertexRec *v = newVertex(DPoint{0, 0}, kVertexCurve);
      Bytes both = nilSlot.bytes();
      both.resize(4);
      both.insert(both.end(), slot.begin(), slot.end());
      MemFile f(both);
      // The stream holds an empty slot and then a full one. The first read succeeds and leaves the
      // place nil, the second goes on where it stopped and fills the same place.
      ASSERT_EQ(readAllGRules(v, f.ref, place, s), 1);  /* presence 0 */
      ASSERT_EQ(readAllGRules(v, f.ref, place, s), 1);
      // Rows follow the place and columns the slot number, so got[place][s] is the one entry to be
      // filled and the other five must stay nil.
      GRuleRec **got[2][3] = {{v->gRule, v->gRuleAlt1, v->gRuleAlt2},
                              {v->dirGRule, v->dirGRuleAlt1, v->dirGRuleAlt2}};
      for (int p = 0; p < 2; p++)
        for (int k = 0; k < 3; k++) {
          if (p == place && k == s) {
            ASSERT_NE(got[p][k], nullptr);
            EXPECT_TRUE(equalGRules(got[p][k], rule));
          } else {
            EXPECT_EQ(got[p][k], nullptr) << place << s << p << k;
          }
        }
      disposeVertex(v);
    }
  }
  EXPECT_EQ(alertLogCount(), 0);
  disposeGRule(rule);
}

TEST_F(GRuleRecord, ABadPresenceOrRecordLeavesTheSlotEmpty) {
  GRuleRec **rule = makeRule(3, 0);
  Bytes slot{0, 0, 0, 1};
  Bytes rec = written(rule);
  slot.insert(slot.end(), rec.begin(), rec.end());
  Bytes presence2 = slot;
  presence2[3] = 2;
  Bytes cut(slot.begin(), slot.end() - 1);
  // A presence value other than 0 or 1, a record without its last byte, and a file too short for
  // the presence value itself.
  for (const Bytes &b : {presence2, cut, Bytes{0, 0}}) {
    alertLogClear();
    VertexRec *v = newVertex(DPoint{0, 0}, kVertexCorner);
    MemFile f(b);
    EXPECT_EQ(readAllGRules(v, f.ref, kGRulePlaceVertex, 0), 0);
    EXPECT_EQ(v->gRule, nullptr);
    EXPECT_GE(alertLogCount(), 1);
    disposeVertex(v);
  }
  // Cleared so that entry 0 is the message of this one read, whose parameter is checked.
  alertLogClear();
  VertexRec *v = newVertex(DPoint{0, 0}, kVertexCorner);
  MemFile f(presence2);
  readAllGRules(v, f.ref, kGRulePlaceVertex, 1);
  AlertLogRec log;
  ASSERT_TRUE(alertLogGet(0, &log));
  EXPECT_EQ(std::string((const char *)log.text + 1, log.text[0]), "ReadAllGRules Failed");
  disposeVertex(v);
  disposeGRule(rule);
}

}  // namespace

namespace {

TEST_F(GRuleRecord, MarkerStoresTheCurrentListsNamesOnlyWhenAskedAndCanSkipThem) {
  char n0[] = "XS", n1[] = "M", n2[] = "XL";
  // The size list will point at arrays local to this test, so the former names and count are kept
  // and put back at the end.
  char *keptNames[3] = {gSizeNames[0], gSizeNames[1], gSizeNames[2]};
  int32_t keptCount = gSizeCount;
  gSizeNames[0] = n0;
  gSizeNames[1] = n1;
  gSizeNames[2] = n2;
  gSizeCount = 3;
  gProgram = kProgramMarker;
  GRuleRec **three = makeRule(3, 0), **two = makeRule(2, 0);
  struct Case {
    GRuleRec **rule;
    Boolean names;
    Bytes tail;  /* reserved value and names */
  };
  // The reserved value holds the byte length of the names: "XS", "M" and "XL" take 4 + 3 + 4 = 11.
  // The rule of two sizes does not match the list of three, so it gets two empty names, 4 bytes.
  // With names off the value is 0 and nothing follows.
  for (const Case &c : {Case{three, 1, {0, 0, 0, 11, 2, 'X', 'S', 0, 1, 'M', 0, 2, 'X', 'L', 0}},
                        Case{two, 1, {0, 0, 0, 4, 0, 0, 0, 0}},
                        Case{three, 0, {0, 0, 0, 0}}}) {
    gMarkerGRuleNames = c.names;
    Bytes b = written(c.rule);
    ASSERT_GE(b.size(), c.tail.size());
    EXPECT_EQ(Bytes(b.end() - (long)c.tail.size(), b.end()), c.tail);
    /* marker's skipping reader takes the reserved value as the bytes to pass over */
    gMarkerSkipGRuleNames = 1;
    long readTo = -1;
    GRuleRec **back = readBack(b, &readTo);
    ASSERT_NE(back, nullptr);
    // The skipping reader must still end at the record's end, or whatever follows a rule in the
    // file would be read from the wrong place.
    EXPECT_EQ(readTo, (long)b.size());
    EXPECT_EQ((*back)->sizeCount, (*c.rule)->sizeCount);
    for (int i = 0; i < kMaxSizes; i++) EXPECT_EQ((*back)->sizeNames[i], nullptr);
    disposeGRule(back);
    gMarkerSkipGRuleNames = 0;
  }
  /* a skip count beyond the record is refused */
  gMarkerGRuleNames = 1;
  Bytes b = written(three);
  // The tail is 4 reserved bytes and 11 of names, so this is the third reserved byte: the count
  // goes from 11 to 0x7F0B, 32523, far past the end.
  b[b.size() - 12 - 1] = 0x7F;
  gMarkerSkipGRuleNames = 1;
  EXPECT_EQ(readBack(b), nullptr);
  /* design writes the rule's own names whatever the marker settings */
  gProgram = kProgramDesign;
  Bytes own = written(three);
  EXPECT_EQ(Bytes(own.end() - 4, own.end()), (Bytes{2, 'S', '2', 0}));
  gMarkerGRuleNames = gMarkerSkipGRuleNames = 0;
  disposeGRule(three);
  disposeGRule(two);
  gSizeCount = keptCount;
  for (int i = 0; i < 3; i++) gSizeNames[i] = keptNames[i];
}

}  // namespace
