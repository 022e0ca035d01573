// The VET import: the piece list's entries and bounds, the IBA file lookup by name and by a
// folder scan, repeated entries sharing one pattern, and the garment's articles from the
// checked-in COAT set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "design/exchange/ibafile.h"
#include "design/exchange/vetimport.h"
#include "ibafixture.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

namespace {

using ibafix::Bytes;

// Copies the alert log into plain strings. The logged text is a Pascal string, so byte 0 gives the
// length and the characters start at byte 1.
std::vector<std::string> alerts() {
  std::vector<std::string> v;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec)) v.emplace_back((const char *)rec.text + 1, rec.text[0]);
  }
  return v;
}
// Looks for one alert by its whole text; a part of it doesn't count as a match.
bool said(const std::string &text) {
  for (const std::string &a : alerts())
    if (a == text) return true;
  return false;
}

// Runs the reader on a byte image and keeps all it gives back. The log is cleared first, so
// alerts() afterwards shows only what this read said, until the next Entries is made.
struct Entries {
  // The reader gets a bare pointer without a size, so the array must have room for the full entry
  // limit.
  std::vector<VetEntry> e = std::vector<VetEntry>(kVetMaxEntries);
  int32_t count = 0;
  char garment[10] = {};
  int ok = 0;
  explicit Entries(const Bytes &b) {
    alertLogClear();
    ok = readVetEntries("C.VET", b.data(), b.size(), e.data(), &count, garment);
  }
};

// Makes an entry for the fixture's writer. ibafix::VetEntry describes what goes into the file and
// is a different type from the program's VetEntry, which the reader fills.
ibafix::VetEntry entry(const char *name, int q1 = 1, int q2 = 0) {
  ibafix::VetEntry e;
  e.name = name;
  e.q1 = q1;
  e.q2 = q2;
  return e;
}

TEST(VetReader, EntriesAndTheirAlerts) {
  ibafix::Vet v;
  v.entries = {entry("FRONT", 2, 1), entry("BACK")};
  v.entries[1].angle = -90;
  v.entries[1].material = "LI";
  {
    Entries r(ibafix::vetBytes(v));
    ASSERT_EQ(r.ok, 1);
    EXPECT_TRUE(alerts().empty());
    EXPECT_STREQ(r.garment, "COAT");
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(std::string((const char *)r.e[0].name + 1, r.e[0].name[0]), "FRONT");
    EXPECT_EQ(r.e[0].q1, 2);
    EXPECT_EQ(r.e[0].q2, 1);
    EXPECT_EQ(r.e[1].angle, -90);
    EXPECT_STREQ(r.e[1].material, "LI");
    // Reading the list assigns no pattern yet. -1 stands until the import or an earlier entry of
    // the same name supplies one.
    EXPECT_EQ(r.e[1].patId, -1);
  }
  struct Case {
    const char *text;
    int ok;
    int32_t count;
    // Spoils one thing in a copy of the good list. The lambdas capture nothing, so they fit a
    // plain function pointer.
    void (*change)(ibafix::Vet &);
  } cases[] = {
      {"C.VET: unexpected value in VET header (1).", 1, 2, [](ibafix::Vet &x) { x.h50 = 2; }},
      {"C.VET: fewer bytes than expected in VET entity.", 1, 2,
       [](ibafix::Vet &x) { x.entries[0].length = 20; }},
      {"C.VET: unexpected number of bytes in VET entity.", 1, 2,
       [](ibafix::Vet &x) { x.entries[0].length = 30; }},
      {"C.VET: unexpected non-zero value in VET entity", 1, 2,
       [](ibafix::Vet &x) { x.entries[1].zero16 = 1; }},
      {"C.VET: No patterns in this VET.", 0, 0, [](ibafix::Vet &x) { x.entries.clear(); }},
      // A list without its end word stops at the end of the file.
      {nullptr, 1, 2, [](ibafix::Vet &x) { x.endWord = false; }},
      {"C.VET: more than 500 entries in this VET - can't handle.", 0, 500,
       [](ibafix::Vet &x) { x.entries.resize(501, entry("X")); }},
  };
  for (const Case &c : cases) {
    // Each case starts from the intact list, so one change can't leak into the next.
    ibafix::Vet x = v;
    c.change(x);
    Entries r(ibafix::vetBytes(x));
    EXPECT_EQ(r.ok, c.ok) << (c.text ? c.text : "end word");
    // The count matters on refusal too: with 501 entries the reader returns 0 but leaves the 500
    // that fitted counted.
    EXPECT_EQ(r.count, c.count) << (c.text ? c.text : "end word");
    if (c.text) EXPECT_TRUE(said(c.text)) << c.text;
    else EXPECT_TRUE(alerts().empty());
  }
}

TEST(VetReader, PrefixesAndByteChangesAreReadOrRefused) {
  // The VET image is the last file of the COAT set. The reader takes pointer and length, so each
  // prefix below, from empty to complete, is a valid call.
  const Bytes full = ibafix::coatFiles().back().second;
  for (size_t n = 0; n <= full.size(); n++) {
    Entries r(Bytes(full.begin(), full.begin() + (long)n));
    // A cut list may still be accepted, but a refusal has to tell the user why.
    if (!r.ok) {
      EXPECT_FALSE(alerts().empty()) << n;
    }
    EXPECT_LE(r.count, 3) << n;
  }
  for (size_t at = 0; at < full.size(); at++) {
    Bytes b = full;
    // Flips all eight bits of one byte and leaves the rest intact, for each position in turn.
    b[at] ^= 0xff;
    Entries r(b);
    if (!r.ok) {
      EXPECT_FALSE(alerts().empty()) << at;
    }
  }
}

TEST(VetReader, RepeatedEntriesShareTheEarlierPattern) {
  std::vector<VetEntry> e(3);
  memcpy(e[0].rawName, "ABCDEF", 6);
  // Differs from the first name only in its sixth byte, so a comparison that stopped short would
  // wrongly join the two.
  memcpy(e[1].rawName, "ABCDEX", 6);
  memcpy(e[2].rawName, "ABCDEF", 6);
  e[0].patId = 7;
  e[1].patId = 8;
  e[2].patId = -1;
  EXPECT_EQ(reuseRepeatedEntry(e.data(), 1), 0);
  // Entry 2 matches entry 0 and takes over its pattern 7, passing by entry 1 with pattern 8. The
  // return value 1 tells the caller to skip the import.
  EXPECT_EQ(reuseRepeatedEntry(e.data(), 2), 1);
  EXPECT_EQ(e[2].patId, 7);
  EXPECT_EQ(e[2].repeated, 1);
}

// A folder of generated files for the lookup and the import.
class VetFolder : public ::testing::Test {
 protected:
  // Runs before any test counts its live memory blocks, so buffers that are made once and kept
  // don't show up as leaks in the first test.
  static void SetUpTestSuite() {
    RgnHandle r = NewRgn();
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
    if (!gSizeNames[0]) initSizeTables();  // the program's buffers, made once at start-up
  }
  void SetUp() override {
    // The garment installs its sizes as the program's: put them back afterwards.
    savedCount = gSizeCount;
    savedBase = gBaseSize;
    // A size without a buffer is saved as an empty string, which keeps the saved list in step with
    // the size index.
    for (int i = 0; i < kMaxSizes; i++) savedNames.emplace_back(gSizeNames[i] ? gSizeNames[i] : "");
    // mkdtemp writes the folder's final name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/vetimportXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    gMemFailed = 0;
    alertLogClear();
    // The baseline for the leak check: taken before the document and garment are made, compared
    // once both are disposed.
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    gCurGarment = newGarment(0);
    ASSERT_NE(gCurPatDoc, nullptr);
    ASSERT_NE(gCurGarment, nullptr);
  }
  void TearDown() override {
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    // Whatever the test's imports allocated must be gone with the garment and the document, so
    // this check has to follow both disposals.
    EXPECT_EQ(tbMemLiveBlocks(), live);
    std::filesystem::remove_all(dir);
    gSizeCount = savedCount;
    gBaseSize = savedBase;
    // The names are copied back into the existing buffers, bounded by their size. The pointers
    // stay as they are, and sizes without a buffer are skipped.
    for (int i = 0; i < kMaxSizes; i++)
      if (gSizeNames[i]) snprintf(gSizeNames[i], kSizeNameBytes, "%s", savedNames[(size_t)i].c_str());
  }
  int32_t savedCount = 0, savedBase = 0;
  std::vector<std::string> savedNames;
  void write(const std::string &name, const Bytes &b) {
    std::ofstream(dir + "/" + name, std::ios::binary).write((const char *)b.data(), (long)b.size());
  }
  // Makes an entry as the reader would, with the six packed name bytes and the decoded name. The
  // lookup needs both: the decoded name for the file name, the bytes to compare with a file's
  // contents.
  VetEntry named(const char *name) {
    Bytes raw;
    ibafix::putRadix(raw, name);
    VetEntry e{};
    memcpy(e.rawName, raw.data(), 6);
    decodeRadixName(raw.data(), e.name);
    e.patId = -1;
    return e;
  }
  std::string dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  long live = 0;
};

TEST_F(VetFolder, IbaFileFoundByNameOrByScanning) {
  // Writes the whole set under its usual names; each lookup below then differs in one respect.
  for (const auto &[name, bytes] : ibafix::coatFiles()) write(name, bytes);
  // A file under another name is found by its name bytes.
  std::filesystem::rename(dir + "/BACK.IBA", dir + "/piece2.iba");
  Str255 found;
  VetEntry back = named("BACK");
  ASSERT_EQ(findIbaFile(&back, found, vol, dirID), 1);
  EXPECT_EQ(std::string((const char *)found + 1, found[0]), "piece2.iba");
  // The old-version SLEEVE.IBA is taken by its name without comparing; scanned, it must match
  // in 4 bytes.
  VetEntry sleeve = named("SLEEVE");
  ASSERT_EQ(findIbaFile(&sleeve, found, vol, dirID), 1);
  EXPECT_EQ(std::string((const char *)found + 1, found[0]), "SLEEVE.IBA");
  // No file is called SLEXXX, and only the first four packed bytes are made to agree with SLEEVE.
  // The scan is called directly to show that these four are enough for the old version.
  VetEntry slxxxx = named("SLEXXX");  // the first 4 bytes hold "SLEEVE"'s first 6 characters
  Bytes raw;
  ibafix::putRadix(raw, "SLEEVE");
  memcpy(slxxxx.rawName, raw.data(), 4);
  EXPECT_EQ(scanForIbaFile(&slxxxx, found, vol, dirID), 1);
  VetEntry none = named("COLLAR");
  EXPECT_EQ(findIbaFile(&none, found, vol, dirID), 0);
  // A piece name that would leave the folder names no file outside it.
  VetEntry dots = named("..");
  EXPECT_EQ(findIbaFile(&dots, found, vol, dirID), 0);
}

TEST_F(VetFolder, ArticlesOfTheCoatAndAMissingPiece) {
  // SLEEVE.IBA is left out on purpose, so that one entry of the list has no file.
  for (const auto &[name, bytes] : ibafix::coatFiles())
    if (name != "SLEEVE.IBA") write(name, bytes);
  ibafix::Vet v;
  // FRONT comes twice with different material: one pattern to import but two articles to make.
  v.entries = {entry("FRONT", 2, 1), entry("BACK"), entry("FRONT", 1, 0), entry("SLEEVE")};
  v.entries[2].material = "LI";
  v.entries[1].angle = 90;
  Bytes b = ibafix::vetBytes(v);
  std::vector<VetEntry> e(kVetMaxEntries);
  int32_t count = 0;
  char garment[10];
  ASSERT_EQ(readVetEntries("C.VET", b.data(), b.size(), e.data(), &count, garment), 1);
  ASSERT_EQ(count, 4);
  long before = 0;
  for (int32_t i = 0; i < count; i++) {
    // Goes in list order, since an entry can only share the pattern of one before it. A repeated
    // entry must not be imported again.
    if (reuseRepeatedEntry(e.data(), i)) continue;
    before = alertLogCount();
    importVetPattern(vol, dirID, &e[(size_t)i]);
  }
  (void)before;
  EXPECT_TRUE(said("SLEEVE: iba file not found"));
  // An entry without a pattern isn't fatal: the garment is still made, and the alert below reports
  // the gap.
  ASSERT_EQ(garmentFromVet(e.data(), count, garment), 1);
  EXPECT_TRUE(said(": Set garment info: can't find pattern in pat file."));
  GarmentRec **g = gCurGarment;
  // Four entries less the missing SLEEVE. The articles keep the list's order: FRONT, BACK, then
  // FRONT in LI.
  ASSERT_EQ((*g)->articleCount, 3);
  ArticleRec **a0 = getArticleFromIndex(0, g), **a2 = getArticleFromIndex(2, g);
  // The entry had q1 2 and q2 1, so quantity isn't simply q1, while quantity2 equals q2.
  EXPECT_EQ((*a0)->quantity, 3);
  EXPECT_EQ((*a0)->quantity2, 1);
  EXPECT_EQ((*a0)->patId, (*a2)->patId);  // one pattern, two articles
  EXPECT_STREQ((*a2)->text2, "LI");
  // The entry's angle is the article's rotation, not a flag (bit 0x02 of 90 would mirror).
  ArticleRec **a1 = getArticleFromIndex(1, g);
  EXPECT_EQ((*a1)->value3, 90);
  EXPECT_EQ((*a1)->value1, 0);
  EXPECT_EQ((*a0)->value3, 0);
  // The size count comes from the imported pieces, and the garment makes these sizes the program's
  // own, which is what TearDown undoes.
  EXPECT_EQ((*g)->sizeCount, 7);
}

}  // namespace
