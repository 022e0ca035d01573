// The IBA reader: size steps and names, RADIX-50 names, the entity frames and the point blocks
// of generated files, the old versions' leniency, the table bounds, and every truncated prefix
// and single-byte change of a generated file read or refused with a named alert.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "design/exchange/ibafile.h"
#include "ibafixture.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"

namespace {

using ibafix::Bytes;

struct Read {
  IbaTables tb;
  int ok = 0;
  std::vector<std::string> alerts;
  explicit Read(const Bytes &b) {
    memset(&tb, 0, sizeof tb);
    alertLogClear();
    // The reader gets a block of exactly the file's size, so a read past it is caught.
    std::vector<uint8_t> exact(b);
    ok = readIbaTables("T.IBA", exact.empty() ? nullptr : exact.data(), exact.size(), &tb);
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec rec;
      if (alertLogGet(i, &rec)) alerts.emplace_back((const char *)rec.text + 1, rec.text[0]);
    }
  }
  ~Read() { freeIbaTables(&tb); }
  bool said(const std::string &text) const {
    for (const std::string &a : alerts)
      if (a == "T.IBA: " + text) return true;
    return false;
  }
  std::string name(const unsigned char *n) const { return std::string((const char *)n + 1, n[0]); }
};

ibafix::Entity pt(int type, int x, int y) {
  ibafix::Entity e;
  e.type = type;
  e.points = {{x, y}};
  return e;
}

ibafix::File square() {
  ibafix::File f;
  f.entities = {pt(1, 0, 0), pt(1, 1000, 0), pt(1, 1000, 1000), pt(1, 0, 1000)};
  return f;
}

TEST(IbaReader, SizeStepsGiveCountBaseAndThirdIndex) {
  struct Case {
    int s1, s2, s3, v1, v2, v3, v4;
    int n, base, third;
    std::vector<std::string> names;
  } cases[] = {
      {2, 2, 2, 34, 38, 42, 46, 7, 2, 4, {"34", "36", "38", "40", "42", "44", "46"}},
      {0, 2, 4, 38, 38, 42, 50, 5, 0, 2, {"38", "40", "42", "46", "50"}},
      {1, 1, 0, -2, 0, 1, 9, 4, 2, 3, {"-2", "-1", "0", "1"}},
  };
  for (const Case &c : cases) {
    ibafix::File f = square();
    f.step1 = c.s1, f.step2 = c.s2, f.step3 = c.s3;
    f.v1 = c.v1, f.v2 = c.v2, f.v3 = c.v3, f.v4 = c.v4;
    Read r(ibafix::ibaBytes(f));
    ASSERT_EQ(r.ok, 1) << c.v1;
    EXPECT_TRUE(r.alerts.empty());
    EXPECT_EQ(r.tb.sizes->count, c.n);
    EXPECT_EQ(r.tb.sizes->baseIndex, c.base);
    EXPECT_EQ(r.tb.sizes->thirdIndex, c.third);
    for (size_t k = 0; k < c.names.size(); k++) EXPECT_EQ(r.tb.sizes->names[k], c.names[k]);
  }
}

TEST(IbaReader, RadixNamesDecodeWithBlanksAndTheDecCharacters) {
  uint8_t zero[6] = {0, 0, 0, 0, 0, 0};
  unsigned char out[10];
  decodeRadixName(zero, out);
  EXPECT_EQ(out[0], 0);
  Bytes b;
  ibafix::putRadix(b, "A$.%Z09");
  decodeRadixName(b.data(), out);
  EXPECT_EQ(std::string((const char *)out + 1, out[0]), "A$.%Z09");
  // Word 1 is "  A": leading blanks stay, trailing ones go.
  uint8_t lead[6] = {0, 1, 0, 0, 0, 0};
  decodeRadixName(lead, out);
  EXPECT_EQ(std::string((const char *)out + 1, out[0]), "  A");
}

TEST(IbaReader, EntitiesFramesAndBlocksReadBack) {
  ibafix::File f = square();
  f.entities[1].grade = 3;
  f.entities[1].gradePts = {{-150, 25}, {200, -50}};
  f.entities[1].points = {{1000, 0}, {1100, 50}, {1200, 100}};
  f.entities[2].a = 7;
  f.entities[2].b = -3;
  f.entities[3].type = 9;
  f.entities[3].text = "HELLO";
  f.outline = 3;
  Read r(ibafix::ibaBytes(f));
  ASSERT_EQ(r.ok, 1);
  EXPECT_TRUE(r.alerts.empty()) << r.alerts[0];
  EXPECT_EQ(r.name(r.tb.firstName), "COAT");
  EXPECT_EQ(r.name(r.tb.secondName), "FRONT");
  EXPECT_EQ(r.tb.entityCount, 4);
  EXPECT_EQ(r.tb.outlineCount, 3);
  const IbaEntity &g = r.tb.entities[1];
  EXPECT_EQ(g.gradeType, 3);
  ASSERT_EQ(g.gradeCount, 2);
  EXPECT_DOUBLE_EQ(g.gradePts[0], -1.5);
  EXPECT_DOUBLE_EQ(g.gradePts[1], 0.25);
  EXPECT_DOUBLE_EQ(g.gradePts[3], -0.5);
  EXPECT_EQ(r.tb.entities[2].valueA, 7);
  EXPECT_EQ(r.tb.entities[2].valueB, -3);
  ASSERT_NE(r.tb.entities[3].text, nullptr);
  EXPECT_STREQ(r.tb.entities[3].text, "HELLO");
  EXPECT_EQ(r.tb.entities[3].pointType, 9);
  ASSERT_EQ(r.tb.blocks[1].count, 3);
  EXPECT_EQ(r.tb.blocks[1].points[4], 1200);
  EXPECT_EQ(r.tb.blocks[1].points[5], 100);
  EXPECT_EQ(r.tb.blockCount, 4);
}

TEST(IbaReader, EdgeFilesOfTheFormat) {
  {  // An old version whose length word differs is read; its last entity gets no block.
    ibafix::File f = square();
    f.version = 0x0181;
    f.lengthWord = false;
    Read r(ibafix::ibaBytes(f));
    ASSERT_EQ(r.ok, 1);
    EXPECT_TRUE(r.alerts.empty());
    EXPECT_EQ(r.tb.blockCount, 3);
    EXPECT_EQ(r.tb.blocks[3].count, 0);
  }
  {  // The same length word on a current version is not an IBA file.
    ibafix::File f = square();
    f.lengthWord = false;
    Read r(ibafix::ibaBytes(f));
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(r.said("This is not an .iba file"));
  }
  {  // One entity: no frame, the sync word at 76 and the entity from 78 to S.
    ibafix::File f;
    f.entities = {pt(1, 5, 6)};
    f.entities[0].a = 99;
    Read r(ibafix::ibaBytes(f));
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.tb.entities[0].valueA, 99);
    EXPECT_EQ(r.tb.blocks[0].count, 1);
  }
  {  // 0x0215 with a table word: numeric names and no consistency message.
    ibafix::File f = square();
    f.version = 0x0215;
    f.alphaNames = {"S", "M", "L", "XL", "XXL", "3XL", "4XL"};
    f.v1 = 0;
    Read r(ibafix::ibaBytes(f));
    ASSERT_EQ(r.ok, 1);
    EXPECT_TRUE(r.alerts.empty()) << r.alerts[0];
    EXPECT_STREQ(r.tb.sizes->names[0], "0");
  }
  {  // 0x4115 with a table: alphabetic names from the table, cut at the first blank.
    ibafix::File f = square();
    f.version = 0x4115;
    f.step1 = f.step2 = f.step3 = 1;
    f.v1 = 1, f.v2 = 2, f.v3 = 3, f.v4 = 4;
    f.alphaNames = {"XS", "S", "M", "L", "XL"};
    Read r(ibafix::ibaBytes(f));
    ASSERT_EQ(r.ok, 1);
    EXPECT_TRUE(r.alerts.empty()) << r.alerts[0];
    ASSERT_EQ(r.tb.sizes->count, 4);
    EXPECT_STREQ(r.tb.sizes->names[0], "S");
    EXPECT_STREQ(r.tb.sizes->names[3], "XL");
  }
  {  // A block word of 2: an entity without points.
    ibafix::File f = square();
    f.entities[2].points.clear();
    Read r(ibafix::ibaBytes(f));
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.tb.blocks[2].count, 0);
    EXPECT_EQ(r.tb.blocks[2].points, nullptr);
    EXPECT_EQ(r.tb.blocks[3].count, 1);
  }
}

TEST(IbaReader, DamagedFilesGiveTheirAlerts) {
  struct Case {
    const char *text;
    int ok;
    void (*change)(ibafix::File &);
    void (*patch)(Bytes &);
  } cases[] = {
      {"unknown file version, proceeding anyway.", 1, [](ibafix::File &f) { f.version = 0x0999; },
       nullptr},
      {"no entities in this file.", 0, [](ibafix::File &f) { f.entities.clear(); }, nullptr},
      {"unexpected size step definitions.", 1, [](ibafix::File &f) { f.stepFlag = 1; }, nullptr},
      {"Warning - unknown grade type.", 1, [](ibafix::File &f) { f.entities.back().grade = 7; },
       nullptr},
      {"checksum problem: end entity", 0, nullptr, [](Bytes &b) { b[76 + 14 - 1] ^= 1; }},
      {"problem in entitiy section: not in sync at end", 0, nullptr,
       [](Bytes &b) { b[74] ^= 0x10; }},
      {"problem in alpha sizes: incosistent file type", 1,
       [](ibafix::File &f) { f.version = 0x4115; }, nullptr},
      {"Could not read alfa size data", 1,
       [](ibafix::File &f) { f.alphaNames = {"S", "M"}; }, nullptr},
      {"Unexpected data in file - it will be skipped", 1,
       [](ibafix::File &f) {
         f.alphaNames = {"A", "B", "C", "D", "E", "F", "G"};
         f.v1 = 0;
         f.tableWord = 20;
       },
       nullptr},
      {"number of data bytes not a multiple of data size - can't handle.", 0, nullptr,
       [](Bytes &b) {
         const size_t at = b.size() - 6;  // the last block's word (one point)
         ibafix::set16(b, at, 5);
       }},
      {"more than 80 sizes in this file - can't handle.", 0,
       [](ibafix::File &f) {
         f.step1 = f.step2 = f.step3 = 1;
         f.v1 = 0, f.v2 = 40, f.v3 = 80, f.v4 = 81;
       },
       nullptr},
  };
  for (const Case &c : cases) {
    ibafix::File f = square();
    if (c.change) c.change(f);
    Bytes b = ibafix::ibaBytes(f);
    if (c.patch) c.patch(b);
    Read r(b);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    EXPECT_TRUE(r.said(c.text)) << c.text << (r.alerts.empty() ? "" : " / " + r.alerts[0]);
  }
}

TEST(IbaReader, TablesAreNeverFilledPastTheirSize) {
  {  // 1001 entities.
    ibafix::File f;
    for (int i = 0; i < 1001; i++) f.entities.push_back(pt(1, i, 0));
    f.entities.resize(1001);
    for (auto &e : f.entities) e.points.clear();
    Read r(ibafix::ibaBytes(f));
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(r.said("more than 1000 entities in this file - can't handle."));
  }
  {  // The data section runs to the end of the file: 1001 blocks for 4 entities.
    ibafix::File f = square();
    for (auto &e : f.entities) e.points.clear();
    Bytes b = ibafix::ibaBytes(f);
    for (int i = 0; i < 1001 - 4; i++) ibafix::put16(b, 2);
    ibafix::set16(b, 0, (long)b.size());
    Read r(b);
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(r.said("more than 1000 data blocks in this file - can't handle."));
  }
}

// Every prefix and every single-byte change of a file with all its parts either reads or is
// refused with a named alert; under the sanitizers a read outside the file fails the test.
TEST(IbaReader, PrefixesAndByteChangesAreReadOrRefused) {
  for (int version : {0x4115, 0x0181}) {
  ibafix::File f = square();
  f.version = version;
  f.step1 = f.step2 = f.step3 = 1;
  f.v1 = 1, f.v2 = 2, f.v3 = 3, f.v4 = 4;
  f.alphaNames = {"XS", "S", "M", "L", "XL"};
  f.entities[1].grade = 5;
  f.entities[1].gradePts = {{1, 2}, {3, 4}, {5, 6}};
  f.entities[3].text = "ABC";
  const Bytes full = ibafix::ibaBytes(f);
  const long before = tbMemLiveBlocks();
  for (size_t n = 0; n < full.size(); n++) {
    Read r(Bytes(full.begin(), full.begin() + (long)n));
    if (version != 0x0181) {
      EXPECT_EQ(r.ok, 0) << n;
    }
    if (!r.ok) {
      EXPECT_FALSE(r.alerts.empty()) << n;
    }
  }
  for (size_t at = 0; at < full.size(); at++) {
    for (uint8_t x : {(uint8_t)0x01, (uint8_t)0x80, (uint8_t)0xff}) {
      Bytes b = full;
      b[at] ^= x;
      Read r(b);
      if (!r.ok) {
        EXPECT_FALSE(r.alerts.empty()) << at;
      }
    }
  }
  EXPECT_EQ(tbMemLiveBlocks(), before);
  }
}


// The generator writes the checked-in set (and the fuzz corpora) when VESTAMO_WRITE_IBA_FIXTURES
// is set; otherwise the checked-in files must be what it writes, and each IBA file must read.
TEST(IbaFixtures, CheckedInSetIsTheGeneratorsAndReads) {
  const std::string dir = std::string(VESTAMO_SOURCE_DIR) + "/design/exchange/tests/fixtures/iba/COAT/";
  const bool write = getenv("VESTAMO_WRITE_IBA_FIXTURES") != nullptr;
  for (const auto &[name, bytes] : ibafix::coatFiles()) {
    if (write) {
      std::filesystem::create_directories(dir);
      std::ofstream(dir + name, std::ios::binary).write((const char *)bytes.data(), (long)bytes.size());
      const std::string fuzz = std::string(VESTAMO_SOURCE_DIR) + "/design/exchange/fuzz/" +
                               (name.ends_with(".VET") ? "vet_data" : "iba_data") + "/corpus/";
      std::filesystem::create_directories(fuzz);
      std::ofstream(fuzz + name, std::ios::binary).write((const char *)bytes.data(), (long)bytes.size());
    }
    std::ifstream in(dir + name, std::ios::binary);
    Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, bytes) << name;
    if (name.ends_with(".IBA")) {
      Read r(got);
      EXPECT_EQ(r.ok, 1) << name;
      EXPECT_TRUE(r.alerts.empty()) << name << ": " << r.alerts[0];
      EXPECT_EQ(r.tb.sizes->count, 7) << name;
    }
  }
}

}  // namespace
