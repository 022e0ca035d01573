/*
 * nestprefs_test.cpp: the automatic-nesting settings file byte for byte against an encoder of
 * its layout, its read at start-up (missing, short, damaged and out-of-range files), failed
 * writes that keep the old file, a new marker taking the defaults, and marker's first start
 * writing the file.
 */
#include "marker/nesting/nestprefs.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "marker/model/mrkdoc.h"
#include "platform/toolbox/files.h"
#include "shell/prefsfile/tests/prefsfixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

/* The layout, written independently of the code under test (the big-endian encoder of the
   preferences tests). */
using prefsfixture::Enc;

// Six 4-byte integers, a byte, a double, a 4-byte integer, a byte, two doubles and the folder's
// length byte make 24 + 1 + 8 + 4 + 1 + 16 + 1 = 55 bytes, with the folder text after them. One
// length byte limits the folder to 255 characters.
Bytes encode(const NestDefaults &d, const std::string &folder) {
  Enc e;
  e.be32(d.timeMin); e.be32(d.minYield); e.be32(d.stopYield); e.be32(d.versionLimit);
  e.be32(d.productIndex); e.be32(d.combiType); e.u8(d.saveWhenDone); e.dbl(d.sectionGap);
  e.be32(d.sectionMarks); e.u8(d.multiPass); e.dbl(d.lengthB); e.dbl(d.lengthC);
  e.u8(static_cast<unsigned>(folder.size()));
  e.b.insert(e.b.end(), folder.begin(), folder.end());
  return e.b;
}

std::string hex(const Bytes &b) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : b) { s += digits[c >> 4]; s += digits[c & 15]; }
  return s;
}

// A file that cannot be opened reads as no bytes, so a missing file compares unequal to any real
// settings instead of stopping the test.
Bytes slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Replaces whatever the file held. The stream closes on return, so the bytes are on file before
// the code under test opens it.
void spit(const fs::path &p, const Bytes &b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char *>(b.data()), static_cast<long>(b.size()));
}

// The folder is a Pascal string: the length in byte 0, then the text with no terminator. Longer
// than 255 characters would not fit the length byte.
void setFolder(const std::string &s) {
  gServerFolder[0] = static_cast<unsigned char>(s.size());
  memcpy(gServerFolder + 1, s.data(), s.size());
}
std::string folderText() { return std::string(reinterpret_cast<char *>(gServerFolder + 1), gServerFolder[0]); }

// Compares all twelve settings through their encoding, which leaves out struct padding. The folder
// is not part of NestDefaults, so tests check it separately with folderText().
bool sameDefaults(const NestDefaults &a, const NestDefaults &b) { return hex(encode(a, "")) == hex(encode(b, "")); }

class NestPrefs : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test runs side by side apart, and XDG_DATA_HOME points
  // the code at that folder instead of the user's own settings. The settings are globals, so each
  // test has to start from the built-in values and an empty folder.
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / ("nestprefs_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data" / "vestamo");
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    savedNewDoc = gMrkNewDocPrefs;
    gNestDefaults = kNestBuiltInDefaults;
    gServerFolder[0] = 0;
  }
  // Disarms every file fault first, so that one left armed by a test that stopped early cannot
  // reach the next test.
  void TearDown() override {
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, 0, false);
    gNestDefaults = kNestBuiltInDefaults;
    gServerFolder[0] = 0;
    gMrkNewDocPrefs = savedNewDoc;
    fs::remove_all(root);
  }
  fs::path file() const { return root / "data" / "vestamo" / "Vestamo KV Prefs 10.1"; }
  fs::path root;
  MrkNewDocPrefs savedNewDoc;
};

/* Built-in values: 30, 0, 100, 15, 0, 1, byte 1, 0.0, 0, byte 0, 0.0, 10.0, empty folder. */
const char kBuiltInHex[] =
    "0000001e" "00000000" "00000064" "0000000f" "00000000" "00000001" "01"
    "0000000000000000" "00000000" "00" "0000000000000000" "4024000000000000" "00";

TEST_F(NestPrefs, MissingFileIsWrittenFromTheBuiltInValuesByteForByte) {
  ASSERT_FALSE(fs::exists(file()));
  readNestPrefs();
  ASSERT_TRUE(fs::exists(file()));
  Bytes b = slurp(file());
  EXPECT_EQ(b.size(), 55u);
  EXPECT_EQ(hex(b), kBuiltInHex);
  // Ties the encoder to the fixed bytes as well, since the later tests take their expected files
  // from encode().
  EXPECT_EQ(hex(encode(kNestBuiltInDefaults, "")), kBuiltInHex);
  EXPECT_TRUE(sameDefaults(gNestDefaults, kNestBuiltInDefaults));
}

TEST_F(NestPrefs, AFileReadsWholeAndWritesBackByteIdentical) {
  // Each value differs from its built-in one, so a setting that is skipped in reading or writing
  // shows up.
  NestDefaults d = {45, 12, 95, 7, 18, 2, 0, 0.5, 1, 1, 2.25, 0.0};
  // No folder, an ordinary one, and 255 characters, the most the length byte can count: files of
  // 55, 64 and 310 bytes.
  for (const std::string &folder : std::vector<std::string>{"", "/srv/nest", std::string(255, 'f')}) {
    SCOPED_TRACE(folder.size());
    Bytes b = encode(d, folder);
    EXPECT_EQ(b.size(), 55u + folder.size());
    spit(file(), b);
    readNestPrefs();
    EXPECT_TRUE(sameDefaults(gNestDefaults, d));
    EXPECT_EQ(folderText(), folder);
    EXPECT_EQ(slurp(file()), b);  /* reading leaves a good file alone */
    fs::remove(file());
    // Puts junk where the good file was, so the bytes compared next can only come from the
    // settings in memory.
    spit(file(), Bytes{1, 2, 3});
    ASSERT_EQ(writeNestPrefs(), 1);
    EXPECT_EQ(slurp(file()), b);  /* write -> read -> write */
    /* A new marker takes defaults 1 to 12. */
    MrkDoc **doc = newMarkerDoc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(nestTimeMin(*doc), 45);
    EXPECT_EQ(nestMinYield(*doc), 12.0);
    EXPECT_EQ(nestStopYield(*doc), 95);
    EXPECT_EQ(nestVersionLimit(*doc), 7);
    EXPECT_EQ(nestProductIndex(*doc), 18);
    EXPECT_EQ(nestCombiType(*doc), 2);
    EXPECT_EQ(nestSaveWhenDone(*doc), 0);
    EXPECT_EQ(nestSectionGap(*doc), 0.5);
    EXPECT_EQ(nestSectionMarks(*doc), 1);
    EXPECT_EQ(nestMultiPass(*doc), 1);
    EXPECT_EQ(nestLengthB(*doc), 2.25);
    EXPECT_EQ(nestLengthC(*doc), 0.0);
    disposeMarkerDoc(doc);
    // Back to the built-in values, so the next folder's read has to set everything itself.
    gNestDefaults = kNestBuiltInDefaults;
    gServerFolder[0] = 0;
  }
}

TEST_F(NestPrefs, ShortFileIsDeletedAndTheBuiltInsStay) {
  NestDefaults d = {45, 12, 95, 7, 3, 2, 0, 0.5, 1, 1, 2.25, 0.0};
  Bytes whole = encode(d, "/srv");
  // An empty file, one cut among the leading integers, one lacking only the folder's length byte,
  // and one of 58 bytes whose length byte promises four characters where three follow.
  for (size_t len : {size_t(0), size_t(20), size_t(54), whole.size() - 1}) {
    SCOPED_TRACE(len);
    spit(file(), Bytes(whole.begin(), whole.begin() + static_cast<long>(len)));
    readNestPrefs();
    // A short file is only removed; this same read writes no new one, unlike the out-of-range case
    // below.
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(sameDefaults(gNestDefaults, kNestBuiltInDefaults));
    EXPECT_EQ(folderText(), "");
  }
}

TEST_F(NestPrefs, ValueOutOfRangeCountsAsDamagedAndAFreshFileIsWritten) {
  // Each row spoils one field of an otherwise good record, so a refusal can only come from that
  // field.
  struct Case { const char *what; void (*spoil)(NestDefaults &); };
  const Case cases[] = {
      {"product 25", [](NestDefaults &d) { d.productIndex = 25; }},
      {"product -1", [](NestDefaults &d) { d.productIndex = -1; }},
      {"combination 3", [](NestDefaults &d) { d.combiType = 3; }},
      {"save byte 2", [](NestDefaults &d) { d.saveWhenDone = 2; }},
      {"multi-pass byte 7", [](NestDefaults &d) { d.multiPass = 7; }},
      {"section marks 2", [](NestDefaults &d) { d.sectionMarks = 2; }},
      {"time 0", [](NestDefaults &d) { d.timeMin = 0; }},
      {"version limit 0", [](NestDefaults &d) { d.versionLimit = 0; }},
      {"min yield 101", [](NestDefaults &d) { d.minYield = 101; }},
      {"stop yield -1", [](NestDefaults &d) { d.stopYield = -1; }},
      {"gap negative", [](NestDefaults &d) { d.sectionGap = -0.5; }},
      {"length NaN", [](NestDefaults &d) { d.lengthB = std::nan(""); }},
      {"length infinite", [](NestDefaults &d) { d.lengthC = HUGE_VAL; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    NestDefaults d = {45, 12, 95, 7, 3, 2, 0, 0.5, 1, 1, 2.25, 0.0};
    c.spoil(d);
    spit(file(), encode(d, "/srv"));
    readNestPrefs();
    EXPECT_TRUE(sameDefaults(gNestDefaults, kNestBuiltInDefaults));
    // The folder in the file was well formed, yet it is dropped too: one bad value rejects the
    // whole file.
    EXPECT_EQ(folderText(), "");
    EXPECT_EQ(hex(slurp(file())), kBuiltInHex);
  }
}

TEST_F(NestPrefs, AFailedWriteAtEachStepKeepsTheOldFile) {
  Bytes old = encode({45, 12, 95, 7, 3, 2, 0, 0.5, 1, 1, 2.25, 0.0}, "/old");
  // Old and new settings differ in every field and in the folder, so the bytes on disk tell which
  // write they came from.
  gNestDefaults = {60, 1, 99, 3, 4, 0, 1, 1.0, 0, 0, 0.0, 1.0};
  setFolder("/new");
  const Bytes fresh = encode(gNestDefaults, "/new");
  int refused = 0;
  for (int op : {static_cast<int>(tbFileOpCreate), static_cast<int>(tbFileOpOpen),
                 static_cast<int>(tbFileOpWrite), static_cast<int>(tbFileOpClose),
                 static_cast<int>(tbFileOpFlush)}) {
    // Fails the first, second or third call of each operation. Where the write makes fewer such
    // calls, the fault does not fire and the write has to succeed.
    for (long nth = 1; nth <= 3; nth++) {
      SCOPED_TRACE(std::to_string(op) + "/" + std::to_string(nth));
      spit(file(), old);
      tbFileFailAfter(op, nth, ioErr, true);
      const int ok = writeNestPrefs();
      const bool fired = tbFileFaultFired();
      tbFileFailAfter(op, 0, 0, false);
      Bytes now = slurp(file());
      if (ok) {
        // Success is accepted only with the new file complete; there is no outcome with a mix of
        // old and new bytes.
        EXPECT_EQ(now, fresh);
      } else {
        refused++;
        // A refusal without a fired fault would mean that the write fails by itself.
        EXPECT_TRUE(fired);
        EXPECT_EQ(now, old);
      }
    }
  }
  // Out of fifteen rounds at least five must be refused; otherwise the loop could pass with faults
  // that never reach the write.
  EXPECT_GE(refused, 5);
  /* A new file whose write fails is deleted rather than left partial. */
  fs::remove(file());
  tbFileFailAfter(tbFileOpWrite, 1, ioErr, true);
  EXPECT_EQ(writeNestPrefs(), 0);
  tbFileFailAfter(tbFileOpWrite, 0, 0, false);
  EXPECT_FALSE(fs::exists(file()));
}

/* The command-line paths read the settings at start-up too: a first run writes the file. */
TEST_F(NestPrefs, MarkerCheckWithAnEmptyDataFolderLeavesTheBuiltInFile) {
  // Also removes the vestamo folder that SetUp made, so the program has to create it before it can
  // write the file.
  fs::remove_all(root / "data");
  fs::create_directories(root / "data");
  // The variables are set on the command line for the child process alone, and the single quotes
  // keep paths with spaces whole.
  const std::string command = "XDG_DATA_HOME='" + (root / "data").string() +
                              "' VESTAMO_DISPLAY=headless '" + MARKER_PROGRAM_PATH + "' --check '" +
                              (root / "none.MRK").string() + "' >/dev/null 2>&1";
  const int status = system(command.c_str());
  EXPECT_NE(status, 0);  /* the marker file does not exist */
  ASSERT_TRUE(fs::exists(file()));
  EXPECT_EQ(hex(slurp(file())), kBuiltInHex);
}

}  // namespace
