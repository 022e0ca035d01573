/*
 * patdocfile_test.cpp: the pattern document file: round trips, an independent reader of the
 * layout, older versions, damaged files, failed saves and the hooks marker reads through.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "docfile_fixture.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"
#include "patmodel/pattern.h"
#include "storage/patfile/patrecord.h"

namespace {

/* ---- An independent reader of the layout, written from the tables ---- */

struct Reader {
  // Held by reference, so the bytes must outlive the reader.
  const Bytes &b;
  size_t pos = 0;
  long version = 0;
  bool ok = true;
  explicit Reader(const Bytes &bytes) : b(bytes) {}
  // Reads n bytes, high byte first. Running past the end clears ok, moves pos to the end and gives
  // 0, so a short file is parsed on with zeros and reported by the check of ok at the end of
  // parseDocFile. With n above 8 only the last eight bytes remain in the value, which is enough
  // for skipping a field.
  uint64_t take(int n) {
    if (pos + (size_t)n > b.size()) {
      ok = false;
      pos = b.size();
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < n; i++) v = v << 8 | b[pos++];
    return v;
  }
  int32_t L() { return (int32_t)take(4); }
  int16_t S() { return (int16_t)take(2); }
  uint8_t B() { return (uint8_t)take(1); }
  // Copies the bits of the assembled number, so the result does not depend on the byte order of
  // the machine.
  double D() {
    uint64_t v = take(8);
    double d;
    memcpy(&d, &v, 8);
    return d;
  }
  std::string name() {
    int n = B();
    std::string s;
    for (int i = 0; i < n; i++) s += (char)B();
    EXPECT_EQ(B(), 0) << "a name ends in a zero byte";
    return s;
  }
  // Like name, but with no zero byte after the text.
  std::string pstr() {
    int n = B();
    std::string s;
    for (int i = 0; i < n; i++) s += (char)B();
    return s;
  }
};

// Where one record lies: offset counts from the start of the file, not from its section.
struct Entry {
  int32_t id, offset, length;
};
// List 0 holds the pattern records and list 2 the images; the records of list 1 lie after the
// images in the file.
struct IndexRecord {
  std::vector<Entry> lists[3];
};

struct ParsedDoc {
  std::vector<IndexRecord> index;
  // The fixed arrays have room for 15 index records, the document itself and up to 14 saved
  // states.
  std::vector<std::string> images[15];  /* per record, in index order, as parsed */
  int32_t lineCount[15] = {};
  int32_t stateCount = 0;
  std::vector<std::string> descs;
  int32_t trailerNextPat = 0;
};

std::string parseImage(Reader &r) {
  int16_t flags = r.S();
  int32_t id = r.L();
  std::string s = std::to_string(id) + " " + std::to_string(flags) + " " + r.name();
  for (int i = 0; i < 4; i++) s += " " + std::to_string(r.D());   /* bounds y0 x0 y1 x1 */
  for (int i = 0; i < 3; i++) s += " " + std::to_string(r.D());   /* value, width, height */
  std::string folder = r.name();
  std::string source = r.name();
  s += " " + folder + " " + source;
  if (flags & 0x40) s += " owner " + std::to_string(r.L()) + " " + std::to_string(r.B());
  return s;
}

/* Reads a list's records in a random order, each where its entry says. */
void parseListRandomly(Reader &r, const std::vector<Entry> &list, std::vector<std::string> *out,
                       std::mt19937 &rng) {
  std::vector<size_t> order(list.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  // Sized beforehand so that each result lands at its index position, whatever order the shuffle
  // gave.
  out->assign(list.size(), "");
  for (size_t i : order) {
    r.pos = (size_t)list[i].offset;
    (*out)[i] = parseImage(r);
    // The entry's length must match exactly what the parse consumed, so a wrong length shows even
    // when the offset is right.
    EXPECT_EQ(r.pos, (size_t)list[i].offset + (size_t)list[i].length) << "record " << i;
  }
}

/* The kinds of output settings 1 to 54 with their first versions. */
struct OutKind {
  // The width of the field: B is 1 byte, L is 4, D is 8 and P is 16.
  char kind;
  int version;
};
std::vector<OutKind> outKinds() {
  std::vector<OutKind> k;
  // Each letter adds one field, and all letters of a call share the first version that stores
  // them. The order of the calls is the order in the file.
  auto add = [&](const char *kinds, int version) {
    for (const char *p = kinds; *p; p++) k.push_back({*p, version});
  };
  add("BDDD", 0); add("DD", 3009); add("BBB", 0); add("B", 3117); add("B", 3123);
  add("BBBBBBBBBB", 0); add("B", 3003); add("B", 3009); add("B", 3029); add("D", 3029);
  add("D", 3031); add("LBLDLDBBPPDD", 3014); add("DDBB", 3118); add("B", 0); add("DD", 3005);
  add("BBLLL", 3010); add("B", 3133); add("D", 3134); add("LL", 0);
  return k;
}

// Walks the file from header to trailer, leaving out what its version does not have. Mismatches
// are reported without stopping the parse; seed fixes the order in which images are visited, so a
// failure can be repeated.
ParsedDoc parseDocFile(const Bytes &bytes, unsigned seed) {
  ParsedDoc doc;
  Reader r(bytes);
  std::mt19937 rng(seed);
  r.version = (uint16_t)r.S();
  r.B();
  EXPECT_EQ(r.B(), 'P');
  EXPECT_EQ(r.B(), 'A');
  EXPECT_EQ(r.B(), 'T');
  EXPECT_EQ(r.B(), 'W');
  // Passes over the preview: a four-byte length, then that many bytes.
  if (r.version >= 3100) r.pos += (size_t)r.L();
  // Files before 3130 store no record count and have just the document's own record.
  int32_t records = r.version >= 3130 ? r.L() : 1;
  doc.index.resize((size_t)records);
  for (auto &rec : doc.index)
    for (int l = 0; l < 3; l++) {
      // A list the version does not know has no count in the file either, so nothing may be read
      // for it; it stays empty.
      if ((l == 1 && r.version < 3004) || (l == 2 && r.version < 3124)) continue;
      int16_t n = r.S();
      for (int i = 0; i < n; i++) {
        // Ids grew from two bytes to four at 3127.
        int32_t id = r.version >= 3127 ? r.L() : r.S();
        int32_t off = r.L();
        int32_t len = r.L();
        rec.lists[l].push_back({id, off, len});
      }
    }
  // Parses the content of one index record. Record 0 is the document and record i + 1 is saved
  // state i, so the sections must be taken in that order.
  auto section = [&](int rec) {
    const IndexRecord &ix = doc.index[(size_t)rec];
    /* Pattern records: contiguous, in index order, right where the section begins. */
    for (const Entry &e : ix.lists[0]) {
      EXPECT_EQ(r.pos, (size_t)e.offset);
      r.pos += (size_t)e.length;
    }
    doc.lineCount[rec] = r.L();
    for (int i = 0; i < doc.lineCount[rec]; i++) {
      r.D(); r.D(); r.D();
      EXPECT_EQ(r.B() & ~0x10, 0) << "only the locked bit is stored";
    }
    size_t start = r.pos;
    parseListRandomly(r, ix.lists[2], &doc.images[rec], rng);
    if (!ix.lists[2].empty()) {
      EXPECT_EQ((size_t)ix.lists[2][0].offset, start);
    }
    // The random visits leave pos anywhere, so it is set from the index again: the end of the last
    // image, or start when there are none. The list 1 records must follow right there.
    r.pos = start;
    for (const Entry &e : ix.lists[2]) r.pos = (size_t)e.offset + (size_t)e.length;
    for (const Entry &e : ix.lists[1]) {
      EXPECT_EQ(r.pos, (size_t)e.offset);
      r.pos += (size_t)e.length;
    }
  };
  section(0);
  if (r.version >= 3130) {
    doc.stateCount = r.L();
    // The count is stored a second time here and must agree with the index, which has one extra
    // record for the document.
    EXPECT_EQ(doc.stateCount, records - 1);
    for (int i = 0; i < doc.stateCount; i++) section(i + 1);
  }
  for (const OutKind &k : outKinds()) {
    if (r.version < k.version) continue;
    r.take(k.kind == 'B' ? 1 : k.kind == 'L' ? 4 : k.kind == 'D' ? 8 : 16);
  }
  size_t kindsEnd = r.pos;
  (void)kindsEnd;
  // Both are four-byte fields present in every version, so eight bytes back reaches them whatever
  // was left out earlier. The selection bytes follow them: with five sizes m is 5 and five bytes
  // are passed over.
  r.pos -= 8;  /* fields 53 and 54: the size-selection length and the base size */
  int32_t m = r.L();
  r.L();
  r.pos += (size_t)m;
  if (r.version >= 3130) {
    int32_t n = r.L();
    for (int i = 0; i < n; i++) {
      std::string d = r.pstr();
      // The comment came at 3131, one version after the descriptions themselves; older files give
      // an empty one.
      std::string comment = r.version >= 3131 ? r.pstr() : std::string();
      std::string owner = r.pstr();
      d += "|" + comment + "|" + owner + "|" + std::to_string((uint32_t)r.L());
      doc.descs.push_back(d);
    }
  }
  r.L(); r.L(); r.B();
  doc.trailerNextPat = r.L();
  // Two more four-byte fields joined the trailer, one at 3004 and one at 3008.
  if (r.version >= 3004) r.L();
  if (r.version >= 3008) r.L();
  r.L(); r.B();
  EXPECT_TRUE(r.ok) << "the file holds every field";
  EXPECT_EQ(r.pos, bytes.size()) << "nothing after the trailer";
  return doc;
}

/* ---- Round trip ---- */

TEST_F(DocFileTest, AFullDocumentReadsBackEqualAndWritesBackTheSameBytes) {
  fillDoc(gCurPatDoc);
  Bytes first = writeDoc();
  ASSERT_GT(first.size(), 100u);
  PatDoc **back = nullptr;
  ASSERT_EQ(readInto(first, &back), 1);
  EXPECT_EQ(numberedMessages(), 0);
  EXPECT_TRUE(checkPatDoc(back));

  std::string want = describeDoc(gCurPatDoc);
  /* What the file does not keep: the deleted objects, the selection, and the line order,
     which comes back reversed. */
  PatDoc **orig = gCurPatDoc;
  // writeDoc writes the current document, so the copy is made current for the second write and the
  // original put back for teardown.
  gCurPatDoc = back;
  Bytes second = writeDoc();
  gCurPatDoc = orig;
  EXPECT_EQ(first, second) << "write, read, write gives the same bytes";

  /* Construction lines are stored last to first, so they come back in their order; only the
     locked flag is kept. */
  std::vector<double> cs;
  for (ConstrLineRec *l = (*(*back)->objLists)->constrLines; l; l = l->next) {
    cs.push_back(l->c);
    EXPECT_EQ(l->flags & ~kObjHideCmd, 0);
  }
  // pushLine adds at the front, so fillDoc's list runs 7.5, -5, -20, -10; the -5 line is hidden
  // and not stored.
  EXPECT_EQ(cs, (std::vector<double>{7.5, -20, -10}));
  /* The images in their order, with their ids, placeholders until pictures can be loaded. */
  int n = 0;
  for (ImageObjRec *i = (*(*back)->objLists)->images; i; i = i->next, n++) {
    EXPECT_TRUE(i->flags & kImageMissing);
    EXPECT_FALSE(i->flags & kObjSel1);
  }
  // fillDoc makes three images, but the hidden one is not stored.
  EXPECT_EQ(n, 2);
  EXPECT_TRUE((*(*back)->state)->lockedObjects);
  EXPECT_FALSE((*(*back)->state)->olderFile);
  EXPECT_EQ((*back)->savedStateCount, 2);
  EXPECT_EQ((*back)->shownState, -1);
  std::string got = describeDoc(back);
  // The search stops before the last letter of the name, which takes more than one byte.
  EXPECT_NE(got.find("state Second fitting||M. Kova"), std::string::npos) << got;
  EXPECT_NE(got.find("[10110]"), std::string::npos) << got;
  EXPECT_NE(got.find("trailer 150 90 1 12 4 33 -1 2"), std::string::npos) << got;
  // After the id 1 comes the flag word in hex, where 10 is the locked bit.
  EXPECT_NE(got.find("image 1 10 front.jpg 10 1 40 21 0.75 640 480 C:\\pictures scan 4"),
            std::string::npos) << got;
  disposePatDoc(back);
}

TEST_F(DocFileTest, TheIndependentReaderParsesEveryPartAtItsPlace) {
  fillDoc(gCurPatDoc);
  Bytes bytes = writeDoc();
  for (unsigned seed : {1u, 2u, 3u}) {
    ParsedDoc doc = parseDocFile(bytes, seed);
    ASSERT_EQ(doc.index.size(), 3u) << "two states give three index records";
    EXPECT_EQ(doc.stateCount, 2);
    EXPECT_EQ(doc.lineCount[0], 3);
    EXPECT_EQ(doc.lineCount[1], 0) << "a state has no construction lines";
    EXPECT_EQ(doc.lineCount[2], 0);
    ASSERT_EQ(doc.images[0].size(), 2u);
    // Here the flags are decimal: 16 is the locked bit 0x10. The second image was selected, and
    // its 0 shows that the selection is not stored.
    EXPECT_EQ(doc.images[0][0].rfind("1 16 front.jpg", 0), 0u) << doc.images[0][0];
    EXPECT_EQ(doc.images[0][1].rfind("2 0 back.png", 0), 0u) << doc.images[0][1];
    EXPECT_EQ(doc.images[2].size(), 1u);
    ASSERT_EQ(doc.descs.size(), 2u);
    EXPECT_EQ(doc.descs[0], "First fitting|shorter sleeve|M. Kova\xc4\x8d|3900000000");
    EXPECT_EQ(doc.trailerNextPat, 12);
  }
}

TEST_F(DocFileTest, AnEmptyDocumentHasOneRecordOfThreeEmptyLists) {
  Bytes bytes = writeDoc();
  /* header 7, preview length 4, index: count 4 and three zero counts */
  ASSERT_GE(bytes.size(), 21u);
  // 0x0C3E is 3134, the version, stored high byte first.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 7), (Bytes{0x0C, 0x3E, 0, 'P', 'A', 'T', 'W'}));
  EXPECT_EQ(Bytes(bytes.begin() + 7, bytes.begin() + 21),
            (Bytes{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  PatDoc **back = nullptr;
  ASSERT_EQ(readInto(bytes, &back), 1);
  EXPECT_EQ((*back)->firstPat, nullptr);
  EXPECT_EQ((*back)->savedStateCount, 0);
  disposePatDoc(back);
}

/* marker's forms of the reader: its own pattern constructor, and the construction lines passed
   over (three doubles and a byte each) so that the images and annotations behind them are
   still found. */
int gMadePats = 0;
PatRec **countingNewPat(void) {
  gMadePats++;
  return newPat();
}
int skipLines(short ref) {
  int32_t count = 0;
  if (!readBELong(&count, ref)) return 0;
  long pos = 0;
  // The position is taken after the count was read, so the skip starts at the first line; three
  // lines make 75 bytes.
  return getDocFilePos(ref, &pos) == noErr && setDocFilePos(ref, pos + 25L * count);
}

TEST_F(DocFileTest, TheReadersHooksMakeThePatternsAndReadTheConstructionLines) {
  fillDoc(gCurPatDoc);
  Bytes bytes = writeDoc();
  int pats = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) pats++;
  gMadePats = 0;
  int (*const readLines)(short) = gReadConstrLinesHook;
  gNewReadPatHook = countingNewPat;
  gReadConstrLinesHook = skipLines;
  PatDoc **back = nullptr;
  const int ok = readInto(bytes, &back);
  // The hooks are put back before the first assertion, since a failed ASSERT leaves the test at
  // once and would pass them on to later tests.
  gNewReadPatHook = newPat;
  gReadConstrLinesHook = readLines;
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(gMadePats, pats);
  EXPECT_EQ((*(*back)->objLists)->constrLines, nullptr);
  int images = 0;
  for (ImageObjRec *i = (*(*back)->objLists)->images; i; i = i->next) images++;
  EXPECT_EQ(images, 2) << "the sections behind the lines are read";
  disposePatDoc(back);
}

TEST_F(DocFileTest, SavingWhileAStateIsShownStoresTheOwnContentAsTheDocument) {
  fillDoc(gCurPatDoc);
  Bytes plain = writeDoc();
  // Puts the second state on view; the index counts from 0 and -1 stands for the document's own
  // content.
  ASSERT_EQ(switchShownState(1, -1), 1);
  Bytes shown = writeDoc();
  EXPECT_EQ((*gCurPatDoc)->shownState, 1) << "the state stays on view";
  EXPECT_EQ(plain, shown);
  switchShownState(-1, -1);
}

TEST_F(DocFileTest, SavingOverALongerFileLeavesNoOldBytes) {
  fillDoc(gCurPatDoc);
  Bytes full = writeDoc();
  // The stream starts 500 bytes longer than the document and filled with 0xEE, so a writer that
  // did not cut the file would leave a visible tail.
  MemFile f(Bytes(full.size() + 500, 0xEE));
  ASSERT_EQ(writePatDoc(f.ref), 1);
  EXPECT_EQ(f.bytes(), full);
}

}  // namespace
