/*
 * pattables_test.cpp: reading patterns, annotations and images of a document file by id
 * through its object tables, on files written by the writer and cut or altered here; the
 * deferred links of a pattern read by id; the lookup of a name in a list of names.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "docfile_fixture.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patlinks.h"
#include "patrecfixture.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileheader.h"
#include "storage/patfile/pattables.h"

namespace {

class PatTables : public PatRecordTest {
 protected:
  void TearDown() override {
    freePatObjTables();
    PatRecordTest::TearDown();
  }

  static AnnotRec *textAnnot(const char *text, int32_t id) {
    AnnotRec *a = newAnnot();
    size_t n = strlen(text);
    a->text = NewPtr((Size)n + 1);
    memcpy(a->text, text, n + 1);
    a->textLen = (int32_t)n;
    a->textRect = Rect{10, 20, 31, 60};
    a->style.size = 12;
    a->id = id;
    return a;
  }

  /* The file: a linked copy (id 9) ahead of its parent (id 4) in the pattern list, so that
     its record comes first; a label (annotation 2) and an image (7) attached to the parent;
     a free annotation (3). */
  Bytes writeFamily() {
    PatRec **parent = makePat({{0, 0}, {100, 0}, {100, 80}, {0, 80}});
    setPatName(parent, "Front");
    PatRec **copy = makePat({{200, 0}, {300, 0}, {300, 80}, {200, 80}});
    setPatName(copy, "Front copy");
    EXPECT_EQ(linkChildPat(copy, parent, kLinkOwned, 0), 1);
    (*parent)->id = 4;
    (*copy)->id = 9;
    (*gCurPatDoc)->nextPatId = 10;
    DocObjLists *lists = *(*gCurPatDoc)->objLists;
    AnnotRec *label = textAnnot("Cut 2", 2);
    EXPECT_EQ(attachAnnotToPat(label, parent, 5), 1);
    AnnotRec *loose = textAnnot("Loose", 3);
    label->next = loose;
    lists->annots = label;
    (*gCurPatDoc)->nextAnnotId = 4;
    ImageObjRec *img = makeImage("front.jpg", 10, 0);
    img->id = 7;
    EXPECT_EQ(attachImageToPat(img, parent, 3), 1);
    lists->images = img;
    Bytes file = writeCurrent();
    /* The reading goes into an empty document. */
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    return file;
  }

  /* The file of the current document as it is. */
  static Bytes writeCurrent() {
    MemFile f;
    EXPECT_EQ(writePatDoc(f.ref), 1);
    return f.bytes();
  }

  static long position(short ref) {
    long pos = -1;
    EXPECT_EQ(getDocFilePos(ref, &pos), noErr);
    return pos;
  }

  static long patCount() {
    long n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
    return n;
  }
  static long annotCount() {
    long n = 0;
    for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next) n++;
    return n;
  }
  static long imageCount() {
    long n = 0;
    for (ImageObjRec *i = (*(*gCurPatDoc)->objLists)->images; i; i = i->next) n++;
    return n;
  }
  static long linkCount(AttachLinkRec *l) {
    long n = 0;
    for (; l; l = l->next) n++;
    return n;
  }
  static long deferredCount(int list) { return gDeferredLinks[list].count; }

  static bool shownDamaged() {
    for (short e : shownErrors())
      if (e == kErrReadFailed) return true;
    return false;
  }
};

TEST_F(PatTables, AnEmptyPatternTableReadsNothingAndKeepsThePosition) {
  MemFile f(writeCurrent());
  ASSERT_EQ(readPatObjTables(f.ref), 1);
  EXPECT_EQ(gPatObjTables[kIndexPats].count, 0);
  long before = position(f.ref);
  EXPECT_EQ(readAllTablePats(f.ref), 1);
  EXPECT_EQ(position(f.ref), before);
  EXPECT_EQ(patCount(), 0);
  EXPECT_EQ(readTablePatById(4, 0, f.ref), -1) << "no id in an empty table";
}

TEST_F(PatTables, ReadsEveryPatternOfTheTableWithItsIdAndEndsBehindThem) {
  MemFile f(writeFamily());
  ASSERT_EQ(readPatObjTables(f.ref), 1);
  EXPECT_EQ(readAllTablePats(f.ref), 1);
  ASSERT_EQ(patCount(), 2);
  /* The last entry is read first, so the list is in the table's order again. */
  const SectionIndexList &l = gPatObjTables[kIndexPats];
  PatRec **p = (*gCurPatDoc)->firstPat;
  for (int i = 0; i < l.count; i++, p = (*p)->next) {
    EXPECT_EQ((*p)->id, l.entries[i].id);
    EXPECT_FALSE(isPatSelected(p, 1));
  }
  const SectionIndexEntry &last = l.entries[l.count - 1];
  EXPECT_EQ(position(f.ref), (long)last.offset + last.length);
  /* Nothing deferred: the copy is linked by its own parent reference. */
  for (int k = 0; k < 3; k++) EXPECT_EQ(deferredCount(k), 0);
  EXPECT_EQ(resolveDeferredLinks(nullptr, f.ref), 1);
  PatRec **copy = (*gCurPatDoc)->firstPat;
  EXPECT_EQ((*copy)->id, 9);
  EXPECT_EQ((*copy)->parent, (*copy)->next);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

/* Lookups by id: keep, the 16-bit ids of older files, missing ids, entries outside the file. */
TEST_F(PatTables, ReadingByIdThroughTheTables) {
  const Bytes file = writeFamily();
  enum Kind { kPat, kPatKeep, kAnnot, kImage };
  enum Damage { kNone, kOffsetPastEnd, kLengthPastEnd, kNegativeOffset };
  struct Case {
    const char *what;
    Kind kind;
    long version;      /* taken as the file's version for the lookup (0: as read) */
    int32_t storedId;  /* put in the entry of the object first (0: as written) */
    int32_t askedId;
    Damage damage;
    int expect;
    long deferred[3];  /* deferred copies, annotations and images afterwards */
  };
  const Case cases[] = {
      {"pattern, no keep: its attachments are deferred", kPat, 0, 0, 4, kNone, 1, {1, 1, 1}},
      {"pattern with keep: nothing deferred", kPatKeep, 0, 0, 4, kNone, 1, {0, 0, 0}},
      {"missing pattern id", kPat, 0, 0, 5, kNone, -1, {0, 0, 0}},
      {"annotation by id", kAnnot, 0, 0, 3, kNone, 1, {0, 0, 0}},
      {"65535 in a 3126 file is -1", kAnnot, 3126, -1, 65535, kNone, 1, {0, 0, 0}},
      {"65535 in a 3127 file is itself", kAnnot, 3127, -1, 65535, kNone, -1, {0, 0, 0}},
      {"image by id", kImage, 0, 0, 7, kNone, 1, {0, 0, 0}},
      {"missing image id", kImage, 0, 0, 8, kNone, -1, {0, 0, 0}},
      {"pattern record past the end", kPat, 0, 0, 4, kOffsetPastEnd, 0, {0, 0, 0}},
      {"pattern length past the end", kPatKeep, 0, 0, 4, kLengthPastEnd, 0, {0, 0, 0}},
      {"annotation at a negative offset", kAnnot, 0, 0, 3, kNegativeOffset, 0, {0, 0, 0}},
      {"image length past the end", kImage, 0, 0, 7, kLengthPastEnd, 0, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    alertLogClear();
    MemFile f(file);
    ASSERT_EQ(readPatObjTables(f.ref), 1);
    int list = c.kind == kAnnot ? kIndexAnnots : c.kind == kImage ? kIndexImages : kIndexPats;
    SectionIndexList &l = gPatObjTables[list];
    ASSERT_GT(l.count, 0);
    /* The entry the asked id would find (the first, when the id is missing). */
    SectionIndexEntry *e = &l.entries[0];
    for (int i = 0; i < l.count; i++)
      if (l.entries[i].id == c.askedId) e = &l.entries[i];
    if (c.storedId) e->id = c.storedId;
    long fileLen = (long)file.size();
    if (c.damage == kOffsetPastEnd) e->offset = (int32_t)(fileLen - e->length + 1);
    if (c.damage == kLengthPastEnd) e->length = (int32_t)(fileLen - e->offset + 1);
    if (c.damage == kNegativeOffset) e->offset = -1;
    if (c.version) gReadFileVersion = c.version;
    long before = position(f.ref);
    long pats = patCount(), annots = annotCount(), images = imageCount();
    int got = c.kind == kPat       ? readTablePatById(c.askedId, 0, f.ref)
              : c.kind == kPatKeep ? readTablePatById(c.askedId, 1, f.ref)
              : c.kind == kAnnot   ? readTableAnnotById(c.askedId, f.ref)
                                   : readTableImageById(c.askedId, f.ref);
    EXPECT_EQ(got, c.expect);
    long added = c.expect == 1 ? 1 : 0;
    EXPECT_EQ(patCount() - pats, c.kind == kPat || c.kind == kPatKeep ? added : 0);
    EXPECT_EQ(annotCount() - annots, c.kind == kAnnot ? added : 0);
    EXPECT_EQ(imageCount() - images, c.kind == kImage ? added : 0);
    if (c.expect == 1) {
      int32_t id = c.kind == kAnnot    ? (*(*gCurPatDoc)->objLists)->annots->id
                   : c.kind == kImage ? (*(*gCurPatDoc)->objLists)->images->id
                                      : (*(*gCurPatDoc)->firstPat)->id;
      EXPECT_EQ(id, e->id) << "the object has its entry's id";
    }
    if (c.expect != 1) {
      EXPECT_EQ(position(f.ref), before) << "nothing was sought";
    }
    EXPECT_EQ(shownDamaged(), c.damage != kNone);
    for (int k = 0; k < 3; k++) EXPECT_EQ(deferredCount(k), c.deferred[k]) << "list " << k;
    /* Leave the document and the links empty for the next case. */
    resolveDeferredLinks(nullptr, f.ref);
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    gReadFileVersion = kCurFileVersion;
  }
}

TEST_F(PatTables, APatternReadByIdGetsItsCopyAnnotationAndImageOnce) {
  MemFile f(writeFamily());
  ASSERT_EQ(readPatObjTables(f.ref), 1);
  ASSERT_EQ(readTablePatById(4, 0, f.ref), 1);
  PatRec **owner = (*gCurPatDoc)->firstPat;
  EXPECT_EQ(resolveDeferredLinks(owner, f.ref), 1);
  EXPECT_EQ(alertLogCount(), 0) << "no message";
  for (int k = 0; k < 3; k++) EXPECT_EQ(deferredCount(k), 0);
  for (int k = 0; k < 3; k++) EXPECT_EQ(gPendingLinks[k].count, 0);
  ASSERT_EQ(patCount(), 2);
  PatRec **copy = (*gCurPatDoc)->firstPat;
  EXPECT_EQ((*copy)->id, 9);
  EXPECT_EQ((*copy)->parent, owner);
  EXPECT_TRUE((*copy)->attrs & kAttrLinkedCopy);
  EXPECT_EQ(linkCount((*owner)->copyLinks), 1);
  ASSERT_NE(findCopyLink(copy), nullptr);
  EXPECT_EQ(findCopyLink(copy)->linkFlags, kLinkOwned);
  ASSERT_EQ(annotCount(), 1) << "only the attached annotation";
  AnnotRec *label = (*(*gCurPatDoc)->objLists)->annots;
  EXPECT_STREQ(label->text, "Cut 2");
  EXPECT_EQ(label->owner, owner);
  EXPECT_EQ(linkCount((*owner)->annotLinks), 1);
  EXPECT_EQ(findAnnotLink(label)->linkFlags, 5);
  ASSERT_EQ(imageCount(), 1);
  ImageObjRec *img = (*(*gCurPatDoc)->objLists)->images;
  EXPECT_EQ(img->owner, owner);
  EXPECT_EQ(linkCount((*owner)->imageLinks), 1);
  EXPECT_EQ(findImageLink(img)->linkFlags, 3);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  /* Resolving again finds nothing more to join. */
  EXPECT_EQ(resolveDeferredLinks(owner, f.ref), 1);
  EXPECT_EQ(linkCount((*owner)->copyLinks), 1);
  EXPECT_EQ(linkCount((*owner)->annotLinks), 1);
}

/* The copy, the label and the image read on their own: their owner is not in the document,
   so they stay free objects, with a message. */
TEST_F(PatTables, ObjectsWhoseOwnerWasNotReadStayDetached) {
  MemFile f(writeFamily());
  ASSERT_EQ(readPatObjTables(f.ref), 1);
  ASSERT_EQ(readTablePatById(9, 1, f.ref), 1);
  ASSERT_EQ(readTableAnnotById(2, f.ref), 1);
  ASSERT_EQ(readTableImageById(7, f.ref), 1);
  PatRec **copy = (*gCurPatDoc)->firstPat;
  EXPECT_EQ(resolveDeferredLinks(copy, f.ref), 0);
  EXPECT_GT(alertLogCount(), 0) << "a message says so";
  EXPECT_FALSE((*copy)->attrs & kAttrLinkedCopy);
  EXPECT_EQ((*copy)->parent, nullptr);
  AnnotRec *label = (*(*gCurPatDoc)->objLists)->annots;
  EXPECT_FALSE(label->flags & kAnnotAttached);
  EXPECT_EQ(label->owner, nullptr);
  ImageObjRec *img = (*(*gCurPatDoc)->objLists)->images;
  EXPECT_FALSE(img->flags & kImageAttached);
  EXPECT_EQ(img->owner, nullptr);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

TEST(FindPStrIndex, FindsTheFirstEqualNameRegardlessOfCase) {
  Str255 names[3];
  CopyCStringToPascal("Cotton", names[0]);
  CopyCStringToPascal("denim", names[1]);
  CopyCStringToPascal("DENIM", names[2]);
  EXPECT_EQ(findPStrIndex(names, 0, "Cotton"), -1) << "an empty list";
  EXPECT_EQ(findPStrIndex(names, 3, "DeNiM"), 1);
  EXPECT_EQ(findPStrIndex(names, 3, "cotton"), 0);
  EXPECT_EQ(findPStrIndex(names, 3, "Cotto"), -1) << "a prefix is not equal";
  EXPECT_EQ(findPStrIndex(names, 1, "denim"), -1) << "only count entries are looked at";
}

}  // namespace
