/*
 * garfile_test.cpp: the garment file against an independent encoder of its layout, round
 * trips, article order, old and foreign files, damaged counts and failed writes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"
#include "storage/files/tests/memfile.h"
#include "storage/garfile/garfile.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

/* ---- An encoder of the layout written from its description, not from the writer ---- */
struct Enc {
  Bytes b;
  // Keeps the low eight bits, so a caller may pass an int or an already shifted value.
  void u8(int v) { b.push_back((unsigned char)v); }
  void be16(int v) { u8(v >> 8 & 0xff); u8(v & 0xff); }
  void be32(int32_t v) {
    // The shifts run on the unsigned form, so a negative count or value encodes as its two's
    // complement bytes, high byte first: -3 becomes FF FF FF FD.
    uint32_t u = (uint32_t)v;
    for (int s = 24; s >= 0; s -= 8) u8(u >> s & 0xff);
  }
  // The length goes in one byte, so a string longer than 255 characters would get a wrong length
  // here.
  void pstr(const std::string &s) { u8((int)s.size()); b.insert(b.end(), s.begin(), s.end()); }
  // A name is a counted string with one more zero byte behind it: "S" gives 01 53 00, and an empty
  // name still takes two bytes. The offsets computed in the damage tests depend on this.
  void name(const std::string &s) { pstr(s); u8(0); }
  // The folder is a counted string without the extra zero byte of a name. For "A.PAT" and an empty
  // folder the reference takes 1 + 5 + 4 + 4 + 1 + 1 = 16 bytes.
  void fileRef(const std::string &n, int32_t vol, int32_t dir, const std::string &folder, int fl) {
    pstr(n); be32(vol); be32(dir); pstr(folder); u8(fl);
  }
  // Seven bytes in all: for version 3134 they are 0C 3E 00 and the four tag letters. Whatever
  // follows therefore starts at offset 7, the index the preview checks use.
  void header(int version) { be16(version); u8(0); b.push_back('G'); b.push_back('A'); b.push_back('R'); b.push_back('W'); }
};

// One article's expected values, used both to encode bytes directly and to fill a live record
// through append. The flags member pairs with value1 of the record.
struct Art {
  const char *name, *text2;
  int32_t quantity, value3, flags, quantity2, patId;
};

/* A garment file of the given version: no preview, the articles as listed (stored order). */
Bytes encodeGarment(int version, const std::vector<Art> &stored, const std::vector<std::string> &sizes,
                    int base) {
  Enc e;
  e.header(version);
  // From version 3100 a four-byte preview length follows the header. It is zero here, so no
  // preview bytes come after it.
  if (version >= 3100) e.be32(0);
  e.name("STYLE 7");
  e.name("code 12");
  e.name("");
  e.be32((int32_t)stored.size());
  for (const Art &a : stored) {
    // The pattern file name is derived from the article name, and the closing 1 matches the
    // locFlags that append sets. Both sides must change together or the layout comparison fails.
    e.fileRef(std::string(a.name) + ".PAT", 0, 0, "", 1);
    e.name(a.name);
    e.name(a.text2);
    e.be32(a.quantity);
    e.be32(a.value3);
    e.be32(a.flags);
    // The second count exists from version 3015 on. An older encoding drops the given value, which
    // lets a test pass 99 and check that it does not come back.
    if (version >= 3015) e.be32(a.quantity2);
    e.be32(a.patId);
  }
  e.be32((int32_t)sizes.size());
  // The base is a zero-based index into the names that follow, so 1 with "36", "38", "40" means
  // "38".
  e.be32(base);
  for (const std::string &s : sizes) e.name(s);
  if (version >= 3016) {
    e.u8(1);
    // The first alternate list, matching the one fillGarment builds: presence byte, count 2, base
    // 1, the names, then one flag byte for each size. The zero byte after it marks the second list
    // as absent.
    e.u8(1); e.be32(2); e.be32(1); e.name("S"); e.name("M"); e.u8(1); e.u8(0);
    e.u8(0);
  }
  e.fileRef("STYLE 7.GAR", 0, 0, "", 0);
  return e.b;
}

// Copies the names in list order, so the result stays valid after the garment is disposed.
std::vector<std::string> articleNames(GarmentRec **g) {
  std::vector<std::string> out;
  for (ArticleRec **a = (*g)->articles; a; a = (*a)->next) out.push_back((*a)->name);
  return out;
}

// Each test works on gCurGarment, which writeGarment and readGarment use without being passed it.
// SetUp supplies a default garment and TearDown disposes it and compares the count of live blocks
// with the one taken before it was made.
class GarFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const unsigned char kEmpty[] = {0};
    errorMessage(10, kEmpty);
    alertLogClear();
    // Done once for the suite, ahead of the first SetUp, so that these buffers are already in
    // every test's starting block count and do not look like a leak.
    ASSERT_EQ(initSizeTables(), 1);  /* the program-wide size buffers live for the program */
  }
  void SetUp() override {
    alertLogClear();
    clearMessageLog();
    clearQuestionLog();
    // An answer of 0 declines the conversion question, so a test that wants an old file converted
    // must set 1 itself.
    gQuestionAnswer = 0;
    // Must be taken before the garment is allocated, since TearDown disposes the garment before
    // comparing.
    live = tbMemLiveBlocks();
    gCurGarment = newDefaultGarment();
    ASSERT_NE(gCurGarment, nullptr);
  }
  void TearDown() override {
    // Disarms the injected file errors for each operation, even when a test stopped early at a
    // failed assertion, so that they cannot reach the next test.
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, noErr, 0);
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    gQuestionAnswer = 0;
    alertLogClear();
    EXPECT_EQ(tbMemLiveBlocks(), live) << "no block left behind";
  }

  /* Appends an article at the end of the current garment's list. */
  void append(const Art &a) {
    ArticleRec **art = newArticle();
    ASSERT_NE(art, nullptr);
    // The new article already owns its strings. They are freed before being replaced, or the block
    // count in TearDown would not match.
    DisposePtr((*art)->name);
    (*art)->name = newCStrCopy(a.name);
    DisposePtr((*art)->text2);
    (*art)->text2 = newCStrCopy(a.text2);
    (*art)->quantity = a.quantity;
    (*art)->value3 = a.value3;
    (*art)->value1 = a.flags;
    (*art)->quantity2 = a.quantity2;
    (*art)->patId = a.patId;
    Str255 n;
    CopyCStringToPascal((std::string(a.name) + ".PAT").c_str(), n);
    setFileInfoName(&(*art)->fileInfo, n);
    (*art)->fileInfo.locFlags = 1;
    // The walk holds the address of a link instead of an article, so an empty list and a filled
    // one are handled alike: the new article goes into whichever link is nil.
    ArticleRec ***tail = &(*gCurGarment)->articles;
    while (*tail) tail = &(**tail)->next;
    *tail = art;
    (*gCurGarment)->articleCount++;
  }
  void fillGarment() {
    GarmentRec *g = *gCurGarment;
    DisposePtr(g->styleName);
    g->styleName = newCStrCopy("STYLE 7");
    DisposePtr(g->text2);
    g->text2 = newCStrCopy("code 12");
    append({"A", "denim", 2, -3, 1, 4, 10});
    append({"B", "lining", 1, 0, 2, 0, 11});
    append({"C", "denim", 1, 7, 0, 1, 12});
    char *names[3] = {(char *)"36", (char *)"38", (char *)"40"};
    // Three sizes with base index 1, the same values the layout test gives the encoder.
    ASSERT_EQ(setGarmentSizes(3, 1, names, gCurGarment), 1);
    (*gCurGarment)->altSizesOn = 1;
    SizeListRec *l = newSizeList();
    ASSERT_NE(l, nullptr);
    l->count = 2;
    l->baseSize = 1;
    l->names[0] = newCStrCopy("S");
    l->names[1] = newCStrCopy("M");
    l->sizeFlags[0] = 1;
    l->sizeFlags[1] = 0;
    // The garment owns its alternate lists, so an existing one is disposed before the new one
    // takes its place.
    if ((*gCurGarment)->altSizes1) disposeSizeList((*gCurGarment)->altSizes1);
    (*gCurGarment)->altSizes1 = l;
    if ((*gCurGarment)->altSizes2) disposeSizeList((*gCurGarment)->altSizes2);
    (*gCurGarment)->altSizes2 = nullptr;
    Str255 n;
    CopyCStringToPascal("STYLE 7.GAR", n);
    setFileInfoName(&(*gCurGarment)->fileInfo, n);
  }
  // Writes the current garment to a memory file and returns what arrived there. A result other
  // than the expected one is recorded as a failure, but the test goes on with the bytes.
  Bytes write(int expect = 1) {
    MemFile f;
    EXPECT_EQ(writeGarment(f.ref), expect);
    return f.bytes();
  }
  // The result lands in gCurGarment, so tests call freshGarment before a further read to keep
  // earlier contents out of the checks.
  int read(const Bytes &bytes, int *converted) {
    MemFile f(bytes);
    return readGarment(f.ref, converted);
  }
  /* Replaces the current garment by a fresh one. */
  void freshGarment() {
    disposeGarment(gCurGarment);
    gCurGarment = newDefaultGarment();
    ASSERT_NE(gCurGarment, nullptr);
  }

  long live = 0;
};

TEST_F(GarFile, WritesTheLayoutWithTheLastArticleFirst) {
  fillGarment();
  // Set beforehand so that the check below shows the write cleared it.
  gPreviewChanged = 1;
  Bytes got = write();
  // The garment lists A, B, C, and the file must hold C, B, A. The encoder takes the stored order,
  // so the articles are given here already reversed.
  Bytes want = encodeGarment(3134, {{"C", "denim", 1, 7, 0, 1, 12}, {"B", "lining", 1, 0, 2, 0, 11},
                                    {"A", "denim", 2, -3, 1, 4, 10}},
                             {"36", "38", "40"}, 1);
  EXPECT_EQ(got, want);
  EXPECT_EQ(gPreviewChanged, 0) << "a written garment clears the preview flag";
}

TEST_F(GarFile, ReadsBackInTheGarmentsOrderAndWritesByteIdentically) {
  fillGarment();
  Bytes first = write();
  freshGarment();
  int converted = -1;
  ASSERT_EQ(read(first, &converted), 1);
  EXPECT_EQ(converted, 0);
  EXPECT_EQ(articleNames(gCurGarment), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ((*gCurGarment)->articleCount, 3);
  ArticleRec **a = (*gCurGarment)->articles;
  EXPECT_STREQ((*a)->text2, "denim");
  EXPECT_EQ((*a)->quantity, 2);
  EXPECT_EQ((*a)->value3, -3);
  EXPECT_EQ((*a)->value1, 1);
  EXPECT_EQ((*a)->quantity2, 4);
  EXPECT_EQ((*a)->patId, 10);
  EXPECT_EQ((*gCurGarment)->sizeCount, 3);
  EXPECT_EQ((*gCurGarment)->baseSize, 1);
  EXPECT_STREQ((*gCurGarment)->sizeNames[2], "40");
  EXPECT_STREQ((*gCurGarment)->sizeNames[3], "") << "slots behind the count hold empty names";
  ASSERT_NE((*gCurGarment)->altSizes1, nullptr);
  EXPECT_EQ((*gCurGarment)->altSizes1->count, 2);
  EXPECT_EQ((*gCurGarment)->altSizes1->sizeFlags[1], 0);
  // This would fail if the reader kept the file's reversed order, because the second write would
  // reverse it once more.
  EXPECT_EQ(write(), first) << "write, read, write gives the same bytes";
}

TEST_F(GarFile, AnEmptyGarmentHasNoPreviewAndNoArticles) {
  Bytes bytes = write();
  ASSERT_GE(bytes.size(), 15u);
  // Offsets 7 to 10 hold the preview length, directly behind the seven-byte header.
  EXPECT_EQ(Bytes(bytes.begin() + 7, bytes.begin() + 11), (Bytes{0, 0, 0, 0}));
  freshGarment();
  int converted = 0;
  ASSERT_EQ(read(bytes, &converted), 1);
  EXPECT_EQ((*gCurGarment)->articles, nullptr);
  EXPECT_EQ((*gCurGarment)->articleCount, 0);
}

TEST_F(GarFile, AVersion3010FileOpensAfterTheConversionQuestion) {
  // The articles are stored as B, A, so the list read must be A, B. The 99s do not reach the bytes
  // at this version.
  Bytes old = encodeGarment(3010, {{"B", "lining", 1, 5, 2, 99, 11}, {"A", "denim", 3, 0, 1, 99, 10}},
                            {"S", "M", "L", "XL"}, 2);
  int converted = 0;
  // SetUp left the answer at 0, so this first read is declined.
  EXPECT_EQ(read(old, &converted), 0) << "declining the conversion reads nothing";
  EXPECT_EQ(gLastQuestion, kAskConvertOld);
  freshGarment();
  gQuestionAnswer = 1;
  ASSERT_EQ(read(old, &converted), 1);
  EXPECT_EQ(converted, 1);
  EXPECT_EQ(articleNames(gCurGarment), (std::vector<std::string>{"A", "B"}));
  for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next)
    EXPECT_EQ((*a)->quantity2, 0) << "files before 3015 hold no second count";
  EXPECT_EQ((*(*gCurGarment)->articles)->quantity, 3);
  EXPECT_EQ((*gCurGarment)->sizeCount, 4);
  EXPECT_EQ((*gCurGarment)->baseSize, 2);
  EXPECT_STREQ((*gCurGarment)->sizeNames[3], "XL");
  const unsigned char *own = (*gCurGarment)->fileInfo.name;
  // The name is a Pascal string: its first byte is the length and the text starts at the second.
  EXPECT_EQ(std::string((const char *)own + 1, own[0]), "STYLE 7.GAR");
}

TEST_F(GarFile, ForeignOldNewAndDamagedFilesAreRefusedWithAMessage) {
  Bytes good = encodeGarment(3134, {{"A", "denim", 1, 0, 0, 0, 10}}, {"36", "38"}, 0);
  struct Case {
    const char *what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  Bytes pat = good;
  // The tag starts at offset 3, after the version and one zero byte. Its fourth letter is the same
  // for both kinds of document and stays.
  pat[3] = 'P'; pat[4] = 'A'; pat[5] = 'T';
  cases.push_back({"a pattern document's tag", pat});
  Bytes tooNew = good;
  // 3135 is 0C 3F, one above the version the writer produces.
  tooNew[0] = 3135 >> 8; tooNew[1] = 3135 & 0xff;
  cases.push_back({"a newer version", tooNew});
  Bytes tooOld = good;
  tooOld[0] = 2999 >> 8; tooOld[1] = 2999 & 0xff;
  cases.push_back({"an older layout", tooOld});
  Bytes negPreview = good;
  // Setting the top byte turns the length 0 into FF 00 00 00, which is negative as a signed
  // number.
  negPreview[7] = 0xff;
  cases.push_back({"a negative preview length", negPreview});
  /* The article count follows the header, preview length and three names. */
  size_t countAt = 7 + 4 + 9 + 9 + 2;
  Bytes manyArticles = good;
  // Only the top byte changes, so the count 1 becomes 7F 00 00 01, over two thousand million
  // articles in a file that holds one.
  manyArticles[countAt] = 0x7f;
  cases.push_back({"an article count past the end of the file", manyArticles});
  Bytes negArticles = good;
  negArticles[countAt] = 0x80;
  cases.push_back({"a negative article count", negArticles});
  // Steps over the article count and the one article: its 16-byte file reference, the names "A"
  // (3) and "denim" (7), and five four-byte numbers (20). With countAt at 31 this gives 81.
  size_t sizesAt = countAt + 4 + (1 + 5 + 4 + 4 + 1 + 1) + 3 + 7 + 20;
  Bytes manySizes = good;
  // Confirms the computed offset before anything is damaged there: the low byte of the size count
  // must be the 2 of this file. If the layout changes, the test stops here instead of altering
  // some other field.
  ASSERT_EQ(manySizes[sizesAt + 3], 2);
  manySizes[sizesAt + 3] = 81;
  cases.push_back({"81 sizes", manySizes});
  // With two sizes the valid bases are 0 and 1. The cases are a negative one, the first value past
  // the end, and the largest positive number.
  for (int32_t base : {-5, 2, 0x7fffffff}) {
    Bytes badBase = good;
    for (int k = 0; k < 4; k++) badBase[sizesAt + 4 + k] = (unsigned char)((uint32_t)base >> (24 - 8 * k));
    cases.push_back({"a base size outside the two sizes", badBase});
  }
  // The three missing bytes belong to the closing file reference, so the articles and sizes are
  // whole and the read must still be refused.
  cases.push_back({"a file cut short", Bytes(good.begin(), good.end() - 3)});
  for (const Case &c : cases) {
    freshGarment();
    alertLogClear();
    clearMessageLog();
    int converted = 0;
    EXPECT_EQ(read(c.bytes, &converted), 0) << c.what;
    // An alert or a message will do, since the cases may be reported either way.
    EXPECT_GE(alertLogCount() + gMessageCount, 1) << c.what << " is said";
  }
  freshGarment();
  clearMessageLog();
  int converted = 0;
  // The loop accepts whatever is said. This repeats the foreign tag to pin the exact message.
  EXPECT_EQ(read(pat, &converted), 0);
  EXPECT_EQ(gLastMessage, kMsgNotGarFile);
  freshGarment();
  // Shows that the refusals above come from the damage and not from the encoded file itself.
  EXPECT_EQ(read(good, &converted), 1) << "the unaltered file reads";
}

TEST_F(GarFile, AnAlternateListWithABaseOutsideItsSizesIsLeftOut) {
  /* Both alternate lists present: list 1 valid, list 2 with the given base. */
  auto withAltBase = [](int32_t base2) {
    Bytes b = encodeGarment(3134, {}, {"36", "38"}, 1);
    Enc own;
    own.fileRef("STYLE 7.GAR", 0, 0, "", 0);
    // The reference takes 22 bytes for "STYLE 7.GAR", so 23 bytes come off the end. The second
    // list goes in at that point and the reference is put back after it.
    b.resize(b.size() - own.b.size() - 1);  /* the second list's absence byte and the reference */
    Enc e;
    e.b = b;
    e.u8(1); e.be32(3); e.be32(base2); e.name("R"); e.name("T"); e.name("L"); e.u8(1); e.u8(1); e.u8(1);
    e.b.insert(e.b.end(), own.b.begin(), own.b.end());
    return e.b;
  };
  int converted = 0;
  ASSERT_EQ(read(withAltBase(2), &converted), 1);
  ASSERT_NE((*gCurGarment)->altSizes2, nullptr) << "the encoder's list reads";
  EXPECT_EQ((*gCurGarment)->altSizes2->baseSize, 2);
  // The list has three sizes, so 3 is the first base past its end, where 2 was accepted above.
  for (int32_t base : {3, -1, 0x7fffffff}) {
    freshGarment();
    alertLogClear();
    clearMessageLog();
    ASSERT_EQ(read(withAltBase(base), &converted), 1) << "an alternate list does not decide the read";
    EXPECT_EQ((*gCurGarment)->altSizes2, nullptr) << "base " << base;
    EXPECT_GE(alertLogCount() + gMessageCount, 1) << "base " << base << " is said";
    EXPECT_EQ((*gCurGarment)->baseSize, 1);
  }
}

TEST_F(GarFile, EveryFailedWriteFailsTheWrite) {
  fillGarment();
  Bytes whole = write();
  gQuietAlerts = 1;
  // Each capacity from nothing to one byte less than needed is tried, so an unchecked write
  // anywhere in the file, down to its last byte, shows as a success that should not be.
  for (long cap = 0; cap < (long)whole.size(); cap++) {
    MemFile f;
    f.limitTo(cap);
    EXPECT_EQ(writeGarment(f.ref), 0) << "room for " << cap << " of " << whole.size() << " bytes";
  }
  gQuietAlerts = 0;
}

/* Files on disk: the preview taken from the first article's pattern file, and saving through
   a temporary file made to fail at each write. */
class GarFileOnDisk : public GarFile {
 protected:
  // The base SetUp runs first because fillGarment needs the current garment. The folder name
  // carries the process id, which keeps simultaneous runs apart, and leftovers are removed before
  // use.
  void SetUp() override {
    GarFile::SetUp();
    dir = fs::temp_directory_path() / ("vestamo-garfile-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    fillGarment();
    Str255 n;
    CopyCStringToPascal("STYLE 7.GAR", n);
    // Gives the garment a real folder. The articles carry just a file name, so this is where A.PAT
    // is found for the preview.
    setFileInfo(&(*gCurGarment)->fileInfo, n, vol, dirID);
  }
  void TearDown() override {
    fs::remove_all(dir);
    GarFile::TearDown();
  }
  void writeFile(const char *name, const Bytes &bytes) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
  }
  Bytes readFile(const char *name) {
    std::ifstream in(dir / name, std::ios::binary);
    // A file that cannot be opened gives an empty result, so the comparison in the test fails
    // rather than the read.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
};

TEST_F(GarFileOnDisk, ThePreviewComesFromTheFirstArticlesPatternFile) {
  Enc pat;
  pat.be16(3134); pat.u8(0);
  pat.b.push_back('P'); pat.b.push_back('A'); pat.b.push_back('T'); pat.b.push_back('W');
  // The preview length and its five bytes, D0 to D4. The garment must take over exactly these nine
  // bytes at offset 7, without the number that follows them.
  pat.be32(5);
  for (int i = 0; i < 5; i++) pat.u8(0xd0 + i);
  pat.be32(1);
  writeFile("A.PAT", pat.b);
  Bytes with = write();
  ASSERT_GE(with.size(), 16u);
  EXPECT_EQ(Bytes(with.begin() + 7, with.begin() + 16),
            (Bytes{0, 0, 0, 5, 0xd0, 0xd1, 0xd2, 0xd3, 0xd4}));
  freshGarment();
  int converted = 0;
  ASSERT_EQ(read(with, &converted), 1) << "the reader steps over the preview";
  EXPECT_EQ(articleNames(gCurGarment), (std::vector<std::string>{"A", "B", "C"}));

  /* A pattern file older than the preview, then none at all: a length of 0, nothing said. */
  freshGarment();
  fillGarment();
  pat.b[0] = 3099 >> 8; pat.b[1] = 3099 & 0xff;
  writeFile("A.PAT", pat.b);
  alertLogClear();
  Bytes older = write();
  EXPECT_EQ(Bytes(older.begin() + 7, older.begin() + 11), (Bytes{0, 0, 0, 0}));
  fs::remove(dir / "A.PAT");
  Bytes none = write();
  EXPECT_EQ(Bytes(none.begin() + 7, none.begin() + 11), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(alertLogCount(), 0);
}

// Has the plain form that saveThroughTempFile takes as its callback and writes the current
// garment.
int writeCurGarment(short ref) { return writeGarment(ref); }

TEST_F(GarFileOnDisk, ASaveFailingAtAnyWriteLeavesTheOldFileByteIdentical) {
  Bytes old = {'o', 'l', 'd', ' ', 'g', 'a', 'r', 'm', 'e', 'n', 't'};
  Str255 n;
  CopyCStringToPascal("STYLE 7.GAR", n);
  long nth = 1;
  for (; nth < 200; nth++) {
    // The old file is put back on each pass, so every failure is judged against the same starting
    // contents.
    writeFile("STYLE 7.GAR", old);
    // Makes the nth write fail, with a full disk for odd n and an I/O error for even n.
    tbFileFailAfter(tbFileOpWrite, nth, nth % 2 ? dskFulErr : ioErr, 0);
    alertLogClear();
    short ref = 0;
    int ok = saveThroughTempFile(n, vol, dirID, &ref, 0, kBufNone, writeCurGarment);
    // Disarmed before the checks, so that neither they nor the final write meet the injected
    // error.
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, noErr, 0);
    // The first success means n has passed the number of writes a save makes. The limit of 200
    // ends the loop if that never happens.
    if (ok) break;
    EXPECT_EQ(readFile("STYLE 7.GAR"), old) << "write " << nth << " failed";
    // The old file is the one entry expected, as this test puts no pattern file in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1) << "no temporary file left";
    EXPECT_GE(alertLogCount(), 1) << "write " << nth << ": the failure is said";
  }
  EXPECT_GT(nth, 10) << "the writer made many writes, each one checked";
  EXPECT_EQ(readFile("STYLE 7.GAR"), write()) << "once nothing fails the garment is saved";
}

}  // namespace
