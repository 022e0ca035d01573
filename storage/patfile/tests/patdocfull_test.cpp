/*
 * patdocfull_test.cpp: whole documents with patterns of every kind of content, linked copies,
 * groups, annotations, images and saved states, written and read back; patterns read through
 * the index in any order; pattern records that cannot be read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "docfile_fixture.h"
#include "platform/toolbox/files.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grainline.h"
#include "patmodel/patlinks.h"
#include "services/prefs/prefsglobals.h"
#include "services/util/program.h"
#include "patrecfixture.h"
#include "storage/patfile/patdocfile.h"

namespace {

class FullDoc : public PatRecordTest {
 protected:
  /* Two patterns (a rich one and its linked copy, grouped), a hidden third, free and
     stranded annotations, images, construction lines and two saved states with patterns. */
  void buildDoc() {
    PatRec **pat = richPattern(true);
    /* Graded outlines are built for every pattern read, the relative rules beside the spline
       edge among them. */
    (*pat)->id = 4;
    (*(*pat)->next)->id = 9;
    PatRec **hidden = makePat({{500, 0}, {600, 0}, {600, 50}});
    (*hidden)->status |= kStatusHidden;
    (*hidden)->id = 11;
    /* the hidden pattern at the end of the list */
    (*gCurPatDoc)->firstPat = pat;
    (*hidden)->next = nullptr;
    (*(*pat)->next)->next = hidden;
    (*gCurPatDoc)->nextPatId = 12;
    PatDoc **doc = gCurPatDoc;
    DocObjLists *lists = *(*doc)->objLists;
    pushLine(doc, 1, 0, -10, 0);
    pushLine(doc, 0, 1, -20, kObjHideCmd);
    ImageObjRec *img = makeImage("front.jpg", 10, 0);
    ASSERT_EQ(attachImageToPat(img, pat, 3), 1);
    img->next = makeImage("plain.png", 60, 0);
    lists->images = img;
    AnnotRec *free1 = newAnnot();
    free1->text = NewPtr(6);
    memcpy(free1->text, "Front", 6);
    free1->textLen = 5;
    free1->textRect = Rect{10, 20, 31, 60};
    free1->style.size = 12;
    AnnotRec *stray = newAnnot();
    stray->flags = kAnnotHideCmd;
    /* a label that moves with the first pattern */
    AnnotRec *label = newAnnot();
    label->text = NewPtr(6);
    memcpy(label->text, "Cut 2", 6);
    label->textLen = 5;
    label->textRect = Rect{40, 40, 52, 70};
    ASSERT_EQ(attachAnnotToPat(label, pat, 5), 1);
    lists->annots = free1;
    free1->next = stray;
    stray->next = label;
    (*doc)->nextAnnotId = 5;
    /* Two saved states: the first with a pattern, the second empty but for an image. */
    PatDoc *d = *doc;
    d->savedStateCount = 2;
    setPStr(d->savedStates[0].stateName, "Fitting 1");
    setPStr(d->savedStates[1].stateName, "Fitting 2");
    d->savedStates[1].images = makeImage("state.jpg", 5, 0);
    ASSERT_EQ(switchShownState(0, -1), 1);
    PatRec **sp = makePat({{0, 0}, {50, 0}, {50, 50}, {0, 50}});
    setPatName(sp, "Back");
    (*sp)->id = 4;
    ASSERT_EQ(switchShownState(-1, 0), 1);
    /* As after an edit: the graded outlines built, and with them the derived sizes of the
       rules, so that the reader's build changes nothing. */
    for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) ASSERT_EQ(buildGradedBounds(p), 1);
    /* The selection is the session's: the reader leaves every pattern unselected, and the
       pattern record keeps flag byte 0 as it is. */
    for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) deselectPat(p, 1);
    for (PatRec **p = (*doc)->savedStates[0].pats; p; p = (*p)->next) deselectPat(p, 1);
  }

  Bytes write() {
    MemFile f;
    EXPECT_EQ(writePatDoc(f.ref), 1);
    return f.bytes();
  }

  PatDoc **read(const Bytes &b, int expect = 1) {
    PatDoc **doc = newPatDoc();
    PatDoc **cur = gCurPatDoc;
    gCurPatDoc = doc;
    MemFile f(b);
    EXPECT_EQ(readPatDoc(f.ref), expect);
    gCurPatDoc = cur;
    return doc;
  }
};

TEST_F(FullDoc, WriteReadWriteGivesTheSameBytesAndAnEqualDocument) {
  buildDoc();
  Bytes first = write();
  PatDoc **back = read(first);
  EXPECT_TRUE(checkPatDoc(back));
  EXPECT_FALSE((*back)->readIncomplete);
  PatDoc **orig = gCurPatDoc;
  gCurPatDoc = back;
  Bytes second = write();
  gCurPatDoc = orig;
  EXPECT_TRUE(first == second) << firstDifference(first, second);

  /* The patterns in their order with their ids; the hidden one is gone. */
  PatRec **a = (*orig)->firstPat, **b = (*back)->firstPat;
  ASSERT_NE(b, nullptr);
  expectSamePat(a, b);
  EXPECT_EQ((*b)->id, 4);
  PatRec **copy = (*b)->next;
  ASSERT_NE(copy, nullptr);
  expectSamePat((*a)->next, copy);
  EXPECT_EQ((*copy)->id, 9);
  EXPECT_EQ((*copy)->next, nullptr) << "the hidden pattern is not written";
  EXPECT_EQ((*copy)->parent, b) << "the copy is linked to its parent again";
  EXPECT_EQ((*b)->groupNext, copy);
  EXPECT_EQ((*copy)->groupNext, b);
  /* The attached image follows its pattern again; the others are free. */
  ImageObjRec *img = (*(*back)->objLists)->images;
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->owner, b);
  ASSERT_NE(findImageLink(img), nullptr);
  EXPECT_EQ(findImageLink(img)->linkFlags, 3);
  /* The annotations in their order; the label is attached to its pattern again. */
  AnnotRec *an = (*(*back)->objLists)->annots;
  ASSERT_NE(an, nullptr);
  EXPECT_STREQ(an->text, "Front");
  EXPECT_FALSE(an->flags & kAnnotAttached);
  ASSERT_NE(an->next, nullptr);
  AnnotRec *label = an->next->next;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->next, nullptr);
  EXPECT_STREQ(label->text, "Cut 2");
  EXPECT_TRUE(label->flags & kAnnotAttached);
  EXPECT_EQ(label->owner, b);
  ASSERT_NE(findAnnotLink(label), nullptr);
  EXPECT_EQ(findAnnotLink(label)->linkFlags, 5);
  EXPECT_EQ((*b)->annotLinks->object, label);
  EXPECT_EQ(describeDoc(orig), describeDoc(back));
  /* Saved states. */
  ASSERT_EQ((*back)->savedStateCount, 2);
  PatRec **sp = (*back)->savedStates[0].pats;
  ASSERT_NE(sp, nullptr);
  EXPECT_STREQ((*sp)->name, "Back");
  EXPECT_EQ((*sp)->id, 4);
  EXPECT_NE((*back)->savedStates[1].images, nullptr);
  disposePatDoc(back);
}

/* A document on disk is read from a block read ahead, not field by field from the file
   manager, and gives what its bytes give from memory; a failing read of the file fails the
   document with its message, and leaves no file open. */
TEST_F(FullDoc, AFileOnDiskIsReadInBlocksAndGivesWhatItsBytesGiveFromMemory) {
  buildDoc();
  Bytes first = write();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vestamo-patdocfile-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "BLOUSE.PAT", std::ios::binary)
      .write(reinterpret_cast<const char *>(first.data()), (std::streamsize)first.size());
  int16_t vol = 0;
  int32_t dirID = 0;
  ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
  Str255 name;
  setPStr(name, "BLOUSE.PAT");
  const long openBefore = tbFileOpenCount();
  PatDoc **orig = gCurPatDoc;
  uint32_t modTime = 0;
  /* The file is a few kilobytes: one block, and a read that finds its end. */
  tbFileFailAfter(tbFileOpRead, 3, ioErr, 1);
  PatDoc **back = newPatDoc();
  EXPECT_EQ(readPatDocFile(back, name, vol, dirID, &modTime), 1);
  EXPECT_FALSE(tbFileFaultFired()) << "the file manager was called for every field";
  tbFileFailAfter(tbFileOpRead, 0, noErr, 0);
  gCurPatDoc = back;
  Bytes second = write();
  disposePatDoc(back);
  gCurPatDoc = orig;
  EXPECT_TRUE(first == second) << firstDifference(first, second);
  alertLogClear();
  tbFileFailAfter(tbFileOpRead, 1, ioErr, 1);
  PatDoc **failed = newPatDoc();
  EXPECT_EQ(readPatDocFile(failed, name, vol, dirID, &modTime), 0);
  EXPECT_GE(alertLogCount(), 1);
  tbFileFailAfter(tbFileOpRead, 0, noErr, 0);
  gCurPatDoc = failed;
  disposePatDoc(failed);
  gCurPatDoc = orig;
  EXPECT_EQ(tbFileOpenCount(), openBefore) << "no file left open";
  std::filesystem::remove_all(dir);
}

TEST_F(FullDoc, TheSelectionIsNotStored) {
  buildDoc();
  Bytes plain = write();
  PatDoc **doc = gCurPatDoc;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) selectPatNodes(p, 1);
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) selectPatNodes(p, 2);
  DocObjLists *lists = *(*doc)->objLists;
  for (AnnotRec *a = lists->annots; a; a = a->next) {
    a->flags |= kAnnotSel1 | kAnnotSel2;
  }
  for (ImageObjRec *i = lists->images; i; i = i->next) i->flags |= kObjSel1;
  for (ConstrLineRec *c = lists->constrLines; c; c = c->next) c->flags |= kObjSel1;
  ASSERT_TRUE(isPatSelected((*doc)->firstPat, 1));
  Bytes selected = write();
  EXPECT_TRUE(plain == selected) << firstDifference(plain, selected);
  PatDoc **back = read(selected);
  for (PatRec **p = (*back)->firstPat; p; p = (*p)->next) {
    EXPECT_FALSE((*p)->status & (kStatusSel1 | kStatusSel2));
    EXPECT_FALSE(isPatSelected(p, 1));
  }
  for (AnnotRec *a = (*(*back)->objLists)->annots; a; a = a->next)
    EXPECT_FALSE(a->flags & (kAnnotSel1 | kAnnotSel2));
  disposePatDoc(back);
}

/* A pattern record's flag byte 0, as an older writer left it with the pattern selected: the
   reader takes no selection from it. */
TEST_F(FullDoc, SelectionBitsOfOlderFilesAreIgnored) {
  buildDoc();
  Bytes file = write();
  PatDoc **back = read(file);
  /* where the first pattern's flag byte 0 stands: find it by writing the pattern alone with
     a changed status and comparing */
  PatRec **p = (*gCurPatDoc)->firstPat;
  Bytes a = record(p);
  uint8_t keep = (*p)->status;
  (*p)->status ^= kStatusSeamShown;
  Bytes b = record(p);
  (*p)->status = keep;
  ASSERT_EQ(a.size(), b.size());
  size_t at = 0;
  while (at < a.size() && a[at] == b[at]) at++;
  ASSERT_LT(at, a.size());
  auto found = std::search(file.begin(), file.end(), a.begin(), a.end());
  ASSERT_NE(found, file.end());
  size_t flagAt = (size_t)(found - file.begin()) + at;
  file[flagAt] |= kStatusSel1 | kStatusSel2;
  PatDoc **old = read(file);
  PatRec **q = (*old)->firstPat;
  EXPECT_FALSE((*q)->status & (kStatusSel1 | kStatusSel2));
  PatDoc **orig = gCurPatDoc;
  gCurPatDoc = old;
  Bytes again = write();
  gCurPatDoc = back;
  Bytes clean = write();
  gCurPatDoc = orig;
  EXPECT_TRUE(again == clean) << firstDifference(again, clean);
  disposePatDoc(old);
  disposePatDoc(back);
}

/* The display options decide what the reader refreshes: cut lines that follow their outlines
   are rebuilt before they are next shown, grain lines computed anew. */
TEST_F(FullDoc, DisplayOptionsRefreshCutLinesAndGrainLinesOnReading) {
  buildDoc();
  PatRec **first = (*gCurPatDoc)->firstPat;
  (*first)->options &= ~(uint32_t)kOptGrainFixed;
  (*first)->status &= (uint8_t)~kStatusSeamStale;
  (*first)->upkeep &= (uint8_t)~kUpkeepEdited;
  (*first)->grainStart = DPoint{1, 1};
  (*first)->grainEnd = DPoint{2, 2};
  Bytes file = write();
  uint8_t keep27 = gViewFlag27, keep21 = gViewFlag21;
  struct Case { uint8_t cut, grain; } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const Case &k : cases) {
    gViewFlag27 = k.cut;
    gViewFlag21 = k.grain;
    PatDoc **back = read(file);
    PatRec **p = (*back)->firstPat;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(((*p)->status & kStatusSeamStale) != 0, k.cut != 0) << int(k.cut);
    bool moved = (*p)->grainStart.x != 1 || (*p)->grainStart.y != 1;
    EXPECT_EQ(moved, k.grain != 0) << int(k.grain);
    EXPECT_TRUE(checkPatDoc(back));
    disposePatDoc(back);
  }
  gViewFlag27 = keep27;
  gViewFlag21 = keep21;
}

/* marker takes the patterns as they were stored: no graded outlines are built and no cut line
   is refreshed, whatever the display options say, while the groups are linked as in design. */
TEST_F(FullDoc, MarkerBuildsNoGradedOutlinesButLinksTheGroups) {
  buildDoc();
  PatRec **first = (*gCurPatDoc)->firstPat;
  ASSERT_NE((*first)->gradedBounds, nullptr) << "the fixture is graded";
  (*first)->status &= (uint8_t)~kStatusSeamStale;
  Bytes file = write();
  const ProgramKind keepProgram = gProgram;
  const uint8_t keep27 = gViewFlag27;
  gViewFlag27 = 1;
  for (ProgramKind program : {kProgramDesign, kProgramMarker}) {
    gProgram = program;
    PatDoc **back = read(file);
    PatRec **p = (*back)->firstPat;
    ASSERT_NE(p, nullptr);
    const bool marker = program == kProgramMarker;
    EXPECT_EQ((*p)->gradedBounds == nullptr, marker) << int(program);
    EXPECT_EQ(((*p)->status & kStatusSeamStale) != 0, !marker) << int(program);
    PatRec **copy = (*p)->next;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ((*p)->groupNext, copy) << int(program);
    EXPECT_EQ((*copy)->groupNext, p) << int(program);
    EXPECT_EQ((*copy)->parent, p) << int(program);
    disposePatDoc(back);
  }
  gProgram = keepProgram;
  gViewFlag27 = keep27;
}

/* The document with patterns, damaged: each sampled truncated prefix is refused with a numbered
   message; each sampled single-byte change is refused the same way or opens as a whole
   document that passes the checks and saves to bytes that read back the same. The samples
   cover every part of the file; the order of the changes shifts with the position so that each
   kind of change meets every field kind. */
TEST_F(FullDoc, DamagedCopiesAreRefusedOrOpenWhole) {
  buildDoc();
  const Bytes file = write();
  ASSERT_GT(file.size(), 4000u);
  const int kChanges[3] = {0x01, 0x80, 0xFF};
  /* The first read fills the caches that last for the program (screen regions, strings). */
  disposePatDoc(read(file));
  long opened = 0, refused = 0, truncated = 0;
  auto numbered = [] {
    std::vector<short> e = shownErrors();
    return gMessageCount + (long)(e.size() - (size_t)std::count(e.begin(), e.end(), -1));
  };
  for (size_t at = 0; at < file.size(); at++) {
    long before = tbMemLiveBlocks();
    if (at % 13 == 0) {
      alertLogClear();
      clearMessageLog();
      PatDoc **doc = newPatDoc();
      PatDoc **cur = gCurPatDoc;
      gCurPatDoc = doc;
      MemFile f(Bytes(file.begin(), file.begin() + (long)at));
      EXPECT_EQ(readPatDoc(f.ref), 0) << "prefix " << at;
      gCurPatDoc = cur;
      EXPECT_GE(numbered(), 1) << "prefix " << at;
      disposePatDoc(doc);
      truncated++;
    }
    if (at % 7 != 0 && at > 64) continue;
    Bytes bad = file;
    bad[at] ^= (unsigned char)kChanges[(at / 7) % 3];
    alertLogClear();
    clearMessageLog();
    PatDoc **doc = newPatDoc();
    PatDoc **cur = gCurPatDoc;
    gCurPatDoc = doc;
    MemFile f(bad);
    int ok = readPatDoc(f.ref);
    if (!ok) {
      refused++;
      EXPECT_GE(numbered(), 1) << "byte " << at;
    } else {
      opened++;
      EXPECT_TRUE(checkPatDoc(doc)) << "byte " << at;
      if ((*doc)->readIncomplete) {
        EXPECT_TRUE(patDocSaveNeedsName(doc)) << at;
      }
      MemFile f1;
      EXPECT_EQ(writePatDoc(f1.ref), 1) << at;
      PatDoc **again = newPatDoc();
      gCurPatDoc = again;
      MemFile g(f1.bytes());
      EXPECT_EQ(readPatDoc(g.ref), 1) << at;
      MemFile f2;
      EXPECT_EQ(writePatDoc(f2.ref), 1) << at;
      EXPECT_TRUE(f1.bytes() == f2.bytes()) << "byte " << at << ": " << firstDifference(f1.bytes(), f2.bytes());
      disposePatDoc(again);
    }
    gCurPatDoc = cur;
    disposePatDoc(doc);
    EXPECT_EQ(tbMemLiveBlocks(), before) << "byte " << at;
  }
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
  EXPECT_GT(truncated, 0);
}

TEST_F(FullDoc, PatternsCanBeReadByTheirIndexEntriesInAnyOrder) {
  buildDoc();
  Bytes file = write();
  /* The index as the layout gives it: after the header and the preview. */
  size_t at = 7;
  auto L = [&](size_t p) {
    return (int32_t)((uint32_t)file[p] << 24 | (uint32_t)file[p + 1] << 16 |
                     (uint32_t)file[p + 2] << 8 | file[p + 3]);
  };
  at += 4 + (size_t)L(at);
  ASSERT_EQ(L(at), 3);
  at += 4;
  ASSERT_EQ(file[at] << 8 | file[at + 1], 2);
  struct E { int32_t id, off, len; } e[2];
  for (int i = 0; i < 2; i++)
    e[i] = E{L(at + 2 + 12 * (size_t)i), L(at + 6 + 12 * (size_t)i), L(at + 10 + 12 * (size_t)i)};
  EXPECT_EQ(e[0].id, 4);
  EXPECT_EQ(e[1].id, 9);
  PatDoc **own = gCurPatDoc;
  gCurPatDoc = newPatDoc();
  for (int i : {1, 0}) {
    Bytes rec(file.begin() + e[i].off, file.begin() + e[i].off + e[i].len);
    PatRec **p = readRecord(rec, true);
    EXPECT_NE(p, nullptr) << i;
    if (p) (*p)->id = e[i].id;
  }
  resolveLinks();
  (*gCurPatDoc)->nextPatId = 12;
  PatRec **first = (*gCurPatDoc)->firstPat;
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ((*first)->name, "Front bodice");
  EXPECT_EQ((*(*first)->next)->parent, first);
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = own;
}

TEST_F(FullDoc, APatternThatCannotBeReadIsLeftOutAndTheDocumentMarkedIncomplete) {
  buildDoc();
  Bytes file = write();
  size_t at = 7;
  at += 4 + ((size_t)file[at + 3] | (size_t)file[at + 2] << 8);
  at += 4;
  int32_t off = (int32_t)((uint32_t)file[at + 6] << 24 | (uint32_t)file[at + 7] << 16 |
                          (uint32_t)file[at + 8] << 8 | file[at + 9]);
  /* The first pattern's outline count becomes absurd: its record cannot be read. */
  file[(size_t)off] = 0x7F;
  alertLogClear();
  PatDoc **back = read(file);
  std::vector<short> errors = shownErrors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), 50), errors.end());
  EXPECT_TRUE((*back)->readIncomplete);
  EXPECT_TRUE(patDocSaveNeedsName(back)) << "never saved over the file that holds it whole";
  Str255 title;
  patDocWindowTitle(back, title);
  std::string t((const char *)title + 1, title[0]);
  EXPECT_NE(t.find("(incomplete)"), std::string::npos) << t;
  EXPECT_TRUE(checkPatDoc(back));
  ASSERT_NE((*back)->firstPat, nullptr);
  EXPECT_EQ((*(*back)->firstPat)->id, 9);
  EXPECT_FALSE((*(*back)->firstPat)->attrs & kAttrLinkedCopy) << "its parent is not there";
  disposePatDoc(back);
}

}  // namespace

/* The patterns of a new document have ids from 1, the same ids a reader's new patterns get
   before the entry's id is given to them: each is read, none taken for a second of its id. */
TEST_F(FullDoc, PatternsWithTheFirstIdsAreRead) {
  makePat({{0, 0}, {50, 0}, {50, 50}});
  makePat({{100, 0}, {150, 0}, {150, 50}});
  ASSERT_EQ((*(*gCurPatDoc)->firstPat)->id, 2);
  alertLogClear();
  PatDoc **back = read(write());
  EXPECT_EQ(alertLogCount(), 0);
  EXPECT_FALSE((*back)->readIncomplete);
  int n = 0;
  for (PatRec **p = (*back)->firstPat; p; p = (*p)->next) n++;
  EXPECT_EQ(n, 2);
  EXPECT_NE(findPatByID(1, back), nullptr);
  EXPECT_NE(findPatByID(2, back), nullptr);
  PatDoc **cur = gCurPatDoc;
  gCurPatDoc = back;
  disposePatDoc(back);
  gCurPatDoc = cur;
}

/* A pattern whose entry holds the largest id leaves no id for a pattern to come: it is left
   out as untrusted, and the document read stays consistent. */
TEST_F(FullDoc, APatternWithTheLastIdIsLeftOut) {
  makePat({{0, 0}, {50, 0}, {50, 50}});
  PatRec **last = makePat({{100, 0}, {150, 0}, {150, 50}});
  const int32_t own = (*last)->id;
  (*last)->id = 0x7fffffff;
  const Bytes file = write();
  (*last)->id = own;  /* the document written from stays consistent */
  alertLogClear();
  PatDoc **back = read(file);
  ASSERT_NE(back, nullptr);
  EXPECT_GT(alertLogCount(), 0);
  EXPECT_TRUE((*back)->readIncomplete);
  EXPECT_NE(findPatByID(1, back), nullptr);
  EXPECT_EQ(findPatByID(0x7fffffff, back), nullptr);
  EXPECT_TRUE(checkPatDoc(back));
  PatDoc **cur = gCurPatDoc;
  gCurPatDoc = back;
  disposePatDoc(back);
  gCurPatDoc = cur;
  alertLogClear();
}

/* An annotation's text scales and turning centre are real numbers from the file: one that is
   not a number, or too large for any drawing, makes the document damaged instead of reaching
   the text layout (which turns them into whole pixels). */
TEST_F(FullDoc, AnAnnotationWithAScaleOrCentreThatIsNoNumberIsRefused) {
  const double kMarkH = 1.2345, kMarkV = 2.3456, kMarkX = 345.678;
  AnnotRec *a = newAnnot();
  a->text = NewPtr(6);
  memcpy(a->text, "Front", 6);
  a->textLen = 5;
  a->textRect = Rect{10, 20, 31, 60};
  a->hScale = kMarkH;
  a->vScale = kMarkV;
  a->rotCentre = DPoint{kMarkX, 12.0};
  (*(*gCurPatDoc)->objLists)->annots = a;
  const Bytes good = write();
  auto bigEndian = [](double v) {
    uint64_t u;
    memcpy(&u, &v, 8);
    Bytes b(8);
    for (int i = 0; i < 8; i++) b[(size_t)i] = (unsigned char)(u >> (56 - 8 * i));
    return b;
  };
  PatDoc **back = read(good);
  EXPECT_EQ((*(*back)->objLists)->annots != nullptr, true) << "the sound file reads";
  disposePatDoc(back);
  const struct {
    double mark, value;
  } kCases[] = {
      {kMarkH, std::nan("")}, {kMarkV, INFINITY}, {kMarkH, 1e300}, {kMarkX, -INFINITY},
      {kMarkX, 1e30},
  };
  for (const auto &c : kCases) {
    Bytes file = good;
    const Bytes mark = bigEndian(c.mark), value = bigEndian(c.value);
    auto at = std::search(file.begin(), file.end(), mark.begin(), mark.end());
    ASSERT_NE(at, file.end()) << c.mark;
    std::copy(value.begin(), value.end(), at);
    alertLogClear();
    PatDoc **bad = read(file, 0);
    EXPECT_GT(alertLogCount(), 0) << c.mark << " -> " << c.value;
    disposePatDoc(bad);
  }
}
