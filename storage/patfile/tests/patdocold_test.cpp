/*
 * patdocold_test.cpp: hand-built files of older versions, and damaged files: every truncated
 * prefix and every single-byte change of each fixture.
 */
#include <gtest/gtest.h>

#include "docfile_fixture.h"
#include "geometry/vertex.h"
#include "services/prefs/newdocprefs.h"
#include "storage/files/fileheader.h"
#include "services/util/program.h"

namespace {

/* A file built field by field from the layout tables. */
struct Builder {
  Bytes b;
  long version;
  explicit Builder(long v) : version(v) {}
  void B(int v) { b.push_back((unsigned char)v); }
  void S(int v) { B(v >> 8 & 0xFF); B(v & 0xFF); }
  void L(int64_t v) { for (int s = 24; s >= 0; s -= 8) B(int(v >> s & 0xFF)); }
  void D(double d) {
    uint64_t v;
    memcpy(&v, &d, 8);
    for (int s = 56; s >= 0; s -= 8) B(int(v >> s & 0xFF));
  }
  void name(const char *s) {
    B((int)strlen(s));
    for (const char *p = s; *p; p++) B(*p);
    B(0);
  }
  void pstr(const char *s) {
    B((int)strlen(s));
    for (const char *p = s; *p; p++) B(*p);
  }
  void put32(size_t at, int64_t v) {
    for (int i = 0; i < 4; i++) b[at + (size_t)i] = (unsigned char)(v >> (24 - 8 * i) & 0xFF);
  }
};

struct AnnotSpec {
  uint8_t flags;
  int32_t id;
  const char *text;
  int32_t owner;
};

void annotRecord(Builder &w, const AnnotSpec &a) {
  w.B(a.flags);
  if (w.version >= 3004) w.L(a.id);
  w.L((int64_t)strlen(a.text));
  for (int v : {10, 20, 31, 60}) w.L(v);                    /* text box */
  w.S(3); w.B(1); w.S(12); w.L(0); w.L(0); w.L(65535);       /* text style */
  w.D(1.5); w.D(0.5); w.D(1.0); w.D(0.0);                    /* scales, rotation */
  w.D(40); w.D(20);                                          /* rotation centre */
  for (int v : {10, 20, 31, 60}) w.L(v);                     /* rotated box */
  for (const char *p = a.text; *p; p++) w.B(*p);
  if ((a.flags & 0x80) && w.version > 3000) {
    w.L(a.owner);
    if (w.version >= 3028) w.B(5);
  }
}

/* The output settings of the file's version, device type as given, every other field a
   recognisable value. */
void outputSettings(Builder &w, int deviceType) {
  struct K { char kind; int version; };
  static const K kinds[] = {
      {'B', 0}, {'D', 0}, {'D', 0}, {'D', 0}, {'D', 3009}, {'D', 3009}, {'B', 0}, {'B', 0},
      {'B', 0}, {'B', 3117}, {'B', 3123}, {'B', 0}, {'B', 0}, {'B', 0}, {'B', 0}, {'B', 0},
      {'B', 0}, {'B', 0}, {'B', 0}, {'B', 0}, {'B', 0}, {'B', 3003}, {'B', 3009}, {'B', 3029},
      {'D', 3029}, {'D', 3031}, {'L', 3014}, {'B', 3014}, {'L', 3014}, {'D', 3014},
      {'L', 3014}, {'D', 3014}, {'B', 3014}, {'B', 3014}, {'P', 3014}, {'P', 3014},
      {'D', 3014}, {'D', 3014}, {'D', 3118}, {'D', 3118}, {'B', 3118}, {'B', 3118}, {'B', 0},
      {'D', 3005}, {'D', 3005}, {'B', 3010}, {'B', 3010}, {'L', 3010}, {'L', 3010},
      {'L', 3010}, {'B', 3133}, {'D', 3134}};
  int no = 1;
  for (const K &k : kinds) {
    if (w.version >= k.version) {
      if (no == 43) w.B(deviceType);
      else if (k.kind == 'B') w.B(no % 2);
      else if (k.kind == 'L') w.L(no);
      else if (k.kind == 'D') w.D(no + 0.5);
      else { w.D(no); w.D(-no); }
    }
    no++;
  }
  w.L(3);  /* size selection of 3 sizes */
  w.L(1);
  w.B(1); w.B(0); w.B(1);
}

/* A pattern record of a file before 3006 (no seam state bits, no cut line): a triangle whose
   first edge has the given seam width. */
void oldPatRecord(Builder &w, const char *name, double seamWidth, double x) {
  w.L(3);
  for (DPoint p : {DPoint{x, 0}, DPoint{x + 100, 0}, DPoint{x, 100}}) {
    w.D(p.x);
    w.D(p.y);
  }
  w.L(0);                                   /* no split */
  for (int i = 0; i < 3; i++) {             /* edges: straight, two seam widths */
    w.L(1);
    w.D(i == 0 ? seamWidth : 0);
    w.D(0);
  }
  for (int i = 0; i < 3; i++) w.L(1);       /* vertices: kind only */
  w.D(0); w.D(0); w.D(1); w.D(0);           /* transformation */
  for (int i = 0; i < 3; i++) w.L(0);       /* one empty grade-rule slot each */
  w.name(name);
  w.L(0);                                   /* no reference point */
  w.L(0);                                   /* no inner points */
  w.B(0); w.B(0);                           /* flag bytes 0 and 1 */
  w.L(0); w.L(0); w.L(0);                   /* dimensions, darts, extensions */
  w.L(0); w.L(0);                           /* attachment lists */
}

struct OldPat {
  int32_t id;
  const char *name;
  double seamWidth;
};

/* A document file of version v: three construction lines (one locked), two annotations (one
   attached to a pattern the file does not hold), from 3120 one image, and the trailer; before
   3006 the given patterns. */
Bytes buildFixture(long v, int deviceType, const std::vector<OldPat> &pats = {}) {
  Builder w(v);
  w.S((int)v);
  w.B(0);
  w.B('P'); w.B('A'); w.B('T'); w.B('W');
  if (v >= 3100) {
    w.L(3);
    w.B(0xFF); w.B(0xD8); w.B(0xFF);  /* a preview the reader skips */
  }
  const AnnotSpec annots[2] = {{0x00, 7, "Front\rsize 38", 0}, {0x90, 9, "Cut 2", 44}};
  size_t index = w.b.size();
  int idBytes = v >= 3127 ? 4 : 2;
  auto entries = [&](int n) {
    w.S(n);
    for (int i = 0; i < n; i++) {
      for (int k = 0; k < idBytes + 8; k++) w.B(0);
    }
  };
  entries((int)pats.size());                    /* patterns */
  if (v >= 3004) entries(2);                    /* annotations */
  if (v >= 3124) entries(1);                    /* images */
  EXPECT_TRUE(pats.empty() || v < 3006) << "the pattern records are those of older files";
  std::vector<size_t> patAt, patEnd;
  for (size_t i = 0; i < pats.size(); i++) {
    patAt.push_back(w.b.size());
    oldPatRecord(w, pats[i].name, pats[i].seamWidth, 200.0 * (double)i);
    patEnd.push_back(w.b.size());
  }
  w.L(3);                                       /* construction lines */
  const double lines[3][3] = {{1, 0, -10}, {0, 1, -20}, {0.6, 0.8, -3}};
  for (int i = 0; i < 3; i++) {
    w.D(lines[i][0]); w.D(lines[i][1]); w.D(lines[i][2]);
    w.B(i == 1 ? 0x11 : 0x01);
  }
  size_t imageAt = w.b.size();
  if (v >= 3120) {
    if (v < 3124) w.L(1);
    w.S(0x10); w.L(3); w.name("sketch.jpg");
    w.D(1); w.D(2); w.D(41); w.D(32); w.D(0.5);
    if (v >= 3122) { w.D(800); w.D(600); }
    if (v >= 3126) { w.name("C:\\scans"); w.name("camera"); }
  }
  size_t imageEnd = w.b.size();
  if (v < 3004) w.L(2);
  size_t annotAt[2], annotEnd[2];
  for (int i = 0; i < 2; i++) {
    annotAt[i] = w.b.size();
    annotRecord(w, annots[i]);
    annotEnd[i] = w.b.size();
  }
  if (v >= 3130) w.L(0);                        /* saved states */
  outputSettings(w, deviceType);
  if (v >= 3130) w.L(0);                        /* state descriptions */
  w.L(120); w.L(80); w.B(1); w.L(5);
  if (v >= 3004) w.L(10);
  if (v >= 3008) w.L(3);
  w.L(-1); w.B(0);
  /* Fill in the index. */
  size_t at = index + 2;                        /* behind the pattern count */
  auto entry = [&](int32_t id, size_t off, size_t end) {
    if (idBytes == 4) w.put32(at, id);
    else { w.b[at] = (unsigned char)(id >> 8); w.b[at + 1] = (unsigned char)id; }
    at += (size_t)idBytes;
    w.put32(at, (int64_t)off);
    w.put32(at + 4, (int64_t)(end - off));
    at += 8;
  };
  for (size_t i = 0; i < pats.size(); i++) entry(pats[i].id, patAt[i], patEnd[i]);
  if (v >= 3004) {
    at += 2;
    for (int i = 0; i < 2; i++) entry(annots[i].id, annotAt[i], annotEnd[i]);
  }
  if (v >= 3124) {
    at += 2;
    entry(3, imageAt, imageEnd);
  }
  return w.b;
}

class OldFiles : public DocFileTest {};

TEST_F(OldFiles, AVersion3129FileHasOneRecordAndNoStates) {
  Bytes file = buildFixture(3129, 9);
  PatDoc **doc = nullptr;
  ASSERT_EQ(readInto(file, &doc), 1);
  EXPECT_EQ(numberedMessages(), 0);
  EXPECT_TRUE((*(*doc)->state)->olderFile);
  EXPECT_EQ((*doc)->savedStateCount, 0);
  DocObjLists *lists = *(*doc)->objLists;
  ASSERT_NE(lists->images, nullptr);
  EXPECT_EQ(lists->images->id, 3);
  EXPECT_STREQ(lists->images->text1, "C:\\scans");
  EXPECT_EQ(lists->images->naturalWidth, 800);
  /* Ids of annotations are kept from 3033 on; the attached one lost its absent owner. */
  ASSERT_NE(lists->annots, nullptr);
  EXPECT_EQ(lists->annots->id, 7);
  EXPECT_STREQ(lists->annots->text, "Front\rsize 38");
  ASSERT_NE(lists->annots->next, nullptr);
  EXPECT_EQ(lists->annots->next->id, 9);
  EXPECT_FALSE(lists->annots->next->flags & kAnnotAttached) << "its pattern is not in the file";
  EXPECT_TRUE(lists->annots->next->flags & kAnnotHideCmd) << "locked";
  EXPECT_EQ((*doc)->nextAnnotId, 10);
  const PlotConfig *c = *(*doc)->plotConfig;
  EXPECT_EQ(c->deviceType, 9);
  EXPECT_EQ(c->reserved1, 39.5) << "from 3118 the file's own";
  EXPECT_EQ(c->stored52, 0.0) << "3134's field: as the new document had it";
  EXPECT_EQ(c->sizeCount, 3);
  /* The annotation whose owner is missing is reported, and the document opens. */
  bool told = false;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec) && rec.kind == kAlertLogInternal) told = true;
  }
  EXPECT_TRUE(told);
  disposePatDoc(doc);
}

TEST_F(OldFiles, AVersion3005FileGetsItsFixUps) {
  Bytes file = buildFixture(3005, 11);
  PatDoc **doc = nullptr;
  ASSERT_EQ(readInto(file, &doc), 1);
  EXPECT_EQ(numberedMessages(), 0);
  const PlotConfig *c = *(*doc)->plotConfig;
  EXPECT_EQ(c->deviceType, 12) << "before 3010 a device type of 11 or more moves up one";
  EXPECT_EQ(c->reserved1, -1.0);
  EXPECT_EQ(c->reserved3, 1);
  EXPECT_EQ(c->dashLength, 44.5) << "from 3005";
  EXPECT_EQ(c->choiceA, kDefNotchStyle) << "3014's field: as initialised";
  DocObjLists *lists = *(*doc)->objLists;
  EXPECT_EQ(lists->images, nullptr);
  /* Up to 3032 annotations are renumbered in list order. */
  ASSERT_NE(lists->annots, nullptr);
  EXPECT_EQ(lists->annots->id, 0);
  EXPECT_EQ(lists->annots->next->id, 1);
  EXPECT_EQ((*doc)->nextPointInfoId, 0) << "the point information counter came in 3008";
  std::vector<double> cs;
  for (ConstrLineRec *l = lists->constrLines; l; l = l->next) cs.push_back(l->c);
  EXPECT_EQ(cs, (std::vector<double>{-3, -20, -10})) << "construction lines come back reversed";
  disposePatDoc(doc);
}

/* Files before 3006 hold no seam state bits: every pattern follows its outline; one with a seam
   width keeps outline and cut line apart, one without takes the new-pattern preference. */
TEST_F(OldFiles, AVersion3005FileDerivesTheSeamBitsOfItsPatterns) {
  const std::vector<OldPat> pats = {{2, "Sleeve", 1.5}, {5, "Cuff", 0}};
  Bytes file = buildFixture(3005, 11, pats);
  uint8_t keep = gNewPatOption;
  for (uint8_t pref : {0, 1}) {
    gNewPatOption = pref;
    alertLogClear();
    PatDoc **doc = nullptr;
    ASSERT_EQ(readInto(file, &doc), 1);
    EXPECT_EQ(numberedMessages(), 0);
    EXPECT_TRUE(checkPatDoc(doc));
    PatRec **sleeve = (*doc)->firstPat;
    ASSERT_NE(sleeve, nullptr);
    PatRec **cuff = (*sleeve)->next;
    ASSERT_NE(cuff, nullptr);
    EXPECT_STREQ((*sleeve)->name, "Sleeve");
    EXPECT_EQ((*sleeve)->id, 2);
    EXPECT_STREQ((*cuff)->name, "Cuff");
    EXPECT_EQ((*cuff)->id, 5);
    EXPECT_EQ((*doc)->nextPatId, 6);
    EXPECT_TRUE((*sleeve)->seamMode & kSeamFollows);
    EXPECT_TRUE((*cuff)->seamMode & kSeamFollows);
    EXPECT_FALSE((*sleeve)->seamMode & kSeamExchanged) << "a seam width keeps the lines apart";
    EXPECT_EQ(((*cuff)->seamMode & kSeamExchanged) != 0, pref != 0) << int(pref);
    EXPECT_TRUE((*sleeve)->upkeep & kUpkeepHasSeam);
    EXPECT_FALSE((*cuff)->upkeep & kUpkeepHasSeam);
    /* Either way the file means what it meant: the outlines are the stored sew lines, and no
       cut line stands in for one. */
    for (PatRec **p : {sleeve, cuff}) {
      EXPECT_EQ((*p)->cutLine, nullptr);
      double x0 = p == sleeve ? 0 : 200;
      std::vector<DPoint> want = {{x0, 0}, {x0 + 100, 0}, {x0, 100}}, got;
      VertexRec *v = (*p)->outline;
      do {
        got.push_back(v->pos);
        v = v->next;
      } while (v != (*p)->outline);
      ASSERT_EQ(got.size(), 3u);
      for (const DPoint &w : want) {
        bool found = false;
        for (const DPoint &g : got) found = found || (g.x == w.x && g.y == w.y);
        EXPECT_TRUE(found) << w.x << ", " << w.y;
      }
    }
    /* Saved at the current version the derived bits are stored: read back they stay, whatever
       the preference says then. */
    PatDoc **cur = gCurPatDoc;
    gCurPatDoc = doc;
    Bytes saved = writeDoc();
    gCurPatDoc = cur;
    gNewPatOption = (uint8_t)!pref;
    PatDoc **again = nullptr;
    ASSERT_EQ(readInto(saved, &again), 1);
    EXPECT_EQ((*(*again)->firstPat)->seamMode, (*sleeve)->seamMode);
    EXPECT_EQ((*(*(*again)->firstPat)->next)->seamMode, (*cuff)->seamMode);
    disposePatDoc(again);
    disposePatDoc(doc);
  }
  gNewPatOption = keep;
}

/* marker reads an older file as it is stored: no older-file mark, the annotations keep their
   ids and the patterns keep the seam bits a new pattern has (design would clear the sleeve's
   exchanged bit for its seam width). */
TEST_F(OldFiles, MarkerReadsAVersion3005FileWithoutItsFixUps) {
  Bytes file = buildFixture(3005, 11, {{2, "Sleeve", 1.5}, {5, "Cuff", 0}});
  const ProgramKind keepProgram = gProgram;
  const uint8_t keepOption = gNewPatOption;
  gProgram = kProgramMarker;
  gNewPatOption = 1;
  PatDoc **doc = nullptr;
  ASSERT_EQ(readInto(file, &doc), 1);
  gProgram = keepProgram;
  gNewPatOption = keepOption;
  EXPECT_EQ(numberedMessages(), 0);
  EXPECT_FALSE((*(*doc)->state)->olderFile);
  DocObjLists *lists = *(*doc)->objLists;
  ASSERT_NE(lists->annots, nullptr);
  ASSERT_NE(lists->annots->next, nullptr);
  EXPECT_EQ(lists->annots->id, 7) << "not renumbered";
  EXPECT_EQ(lists->annots->next->id, 9);
  EXPECT_EQ((*doc)->nextAnnotId, 10);
  int pats = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next, pats++)
    EXPECT_EQ((*p)->seamMode & (kSeamFollows | kSeamExchanged), kSeamFollows | kSeamExchanged)
        << (*p)->name;
  EXPECT_EQ(pats, 2);
  disposePatDoc(doc);
}

TEST_F(OldFiles, VersionsOutsideTheRangeAndForeignTagsAreRefused) {
  struct Case {
    Bytes head;
    short error;
  } cases[] = {
      {{0x0B, 0xB7, 0, 'P', 'A', 'T', 'W'}, 26},  /* 2999 */
      {{0x0C, 0x3F, 0, 'P', 'A', 'T', 'W'}, 16},  /* 3135 */
      {{}, 26},
  };
  for (const Case &k : cases) {
    alertLogClear();
    PatDoc **doc = nullptr;
    EXPECT_EQ(readInto(k.head, &doc), 0);
    ASSERT_FALSE(shownErrors().empty());
    EXPECT_EQ(shownErrors().back(), k.error);
    disposePatDoc(doc);
  }
}

class DamagedFiles : public DocFileTest {
 protected:
  /* The fixtures: hand-built older files and the writer's own file. */
  std::vector<Bytes> fixtures() {
    std::vector<Bytes> out = {buildFixture(3005, 11), buildFixture(3129, 9),
                              buildFixture(3005, 11, {{2, "Sleeve", 1.5}, {5, "Cuff", 0}})};
    fillDoc(gCurPatDoc);
    MemFile f;
    EXPECT_EQ(writePatDoc(f.ref), 1);
    out.push_back(f.bytes());
    return out;
  }
};

TEST_F(DamagedFiles, EveryTruncatedPrefixIsRefusedWithANumberedMessage) {
  for (const Bytes &file : fixtures()) {
    for (size_t n = 0; n < file.size(); n++) {
      alertLogClear();
      clearMessageLog();
      long before = tbMemLiveBlocks();
      PatDoc **doc = nullptr;
      EXPECT_EQ(readInto(Bytes(file.begin(), file.begin() + (long)n), &doc), 0) << n;
      EXPECT_GE(numberedMessages(), 1) << "prefix of " << n << " bytes";
      disposePatDoc(doc);
      EXPECT_EQ(tbMemLiveBlocks(), before) << n;
    }
  }
}

/* A changed file is refused with a message, or opens as a whole document that saves and
   reads back the same, and never as a partial document that could be saved over its file. */
TEST_F(DamagedFiles, EverySingleByteChangeIsRefusedOrOpensWhole) {
  long opened = 0, refused = 0;
  for (const Bytes &file : fixtures()) {
    for (size_t at = 0; at < file.size(); at++) {
      for (int change : {0x01, 0x80, 0xFF}) {
        Bytes bad = file;
        bad[at] ^= (unsigned char)change;
        alertLogClear();
        clearMessageLog();
        long before = tbMemLiveBlocks();
        PatDoc **doc = nullptr;
        int ok = readInto(bad, &doc);
        if (!ok) {
          refused++;
          EXPECT_GE(numberedMessages(), 1) << "byte " << at << " ^ " << change;
        } else {
          opened++;
          EXPECT_TRUE(checkPatDoc(doc)) << at;
          if ((*doc)->readIncomplete) {
            EXPECT_TRUE(patDocSaveNeedsName(doc));
          }
          PatDoc **cur = gCurPatDoc;
          gCurPatDoc = doc;
          MemFile f1;
          EXPECT_EQ(writePatDoc(f1.ref), 1) << at;
          gCurPatDoc = cur;
          PatDoc **again = nullptr;
          EXPECT_EQ(readInto(f1.bytes(), &again), 1) << at;
          gCurPatDoc = again;
          MemFile f2;
          EXPECT_EQ(writePatDoc(f2.ref), 1) << at;
          gCurPatDoc = cur;
          EXPECT_EQ(f1.bytes(), f2.bytes()) << "byte " << at << " ^ " << change;
          disposePatDoc(again);
        }
        disposePatDoc(doc);
        EXPECT_EQ(tbMemLiveBlocks(), before) << at;
      }
    }
  }
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
