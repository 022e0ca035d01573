// Garments and articles: size ranges, their installation, and the article list.
#include <string>
#include <vector>

#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "patmodeltest.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

// The program-wide tables are set up as at start-up; the default list 1 holds 12 sizes.
class Garment : public PatModelTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(initSizeTables(), 1);  // the buffers live for the program, before the baseline
    PatModelTest::SetUp();
    names.reserve(12);  // the table points into the strings: they must not move
    for (int i = 0; i < 12; i++) {
      names.push_back(std::to_string(34 + 2 * i));
      gDefSizeNames1[i] = names.back().data();
    }
    gDefSizeCount1 = 12;
    gDefBaseSize1 = 4;
  }
  void TearDown() override {
    for (int i = 0; i < 12; i++) gDefSizeNames1[i] = nullptr;
    gDefSizeCount1 = 0;
    PatModelTest::TearDown();
  }
  std::vector<std::string> names;  // the default list's names, owned by the test
};

TEST_F(Garment, NewGarmentCopiesTheDefaultList) {
  GarmentRec **g = newDefaultGarment();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ((*g)->sizeCount, 12);
  EXPECT_EQ((*g)->baseSize, 4);
  int nEmpty = 0, nFlags = 0;
  for (int i = 0; i < kMaxSizes; i++) {
    ASSERT_NE((*g)->sizeNames[i], nullptr);
    if (i < 12) {
      EXPECT_STREQ((*g)->sizeNames[i], std::to_string(34 + 2 * i).c_str());
      EXPECT_NE((*g)->sizeNames[i], gDefSizeNames1[i]);
    }
    nEmpty += (*g)->sizeNames[i][0] == 0;
    nFlags += (*g)->sizeFlags[i] == 1;
  }
  EXPECT_EQ(nEmpty, 68);
  EXPECT_EQ(nFlags, 80);
  EXPECT_EQ((*g)->articles, nullptr);
  EXPECT_STREQ((*g)->styleName, "");
  disposeGarment(g);
}

TEST_F(Garment, NewGarmentOutOfMemoryLeavesNothing) {
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long n = sweep.n();
    GarmentRec **g = sweep.run([&] { return newGarment(1); });
    bool fired = sweep.fired();
    if (!fired) {
      ASSERT_NE(g, nullptr);
      disposeGarment(g);
      return;
    }
    EXPECT_EQ(g, nullptr) << "failure " << n;
    EXPECT_EQ(gMemFailed, 1);
    gMemFailed = 0;
    EXPECT_EQ(tbMemLiveBlocks(), baseline) << "failure " << n;
  });
}

// Sizes set several times over (more, fewer, the garment's own names) leave no freed name
// behind: the sanitizers and the leak check see every slot.
TEST_F(Garment, SizesChangedSeveralTimesThenDisposed) {
  GarmentRec **g = newGarment(1);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(installGarmentSizes(g), 1);
  EXPECT_EQ(gSizeCount, 12);

  char xs[] = "XS", s[] = "S", m[] = "M";
  char *three[] = {xs, s, m};
  ASSERT_EQ(setGarmentSizes(3, 1, three, g), 1);
  EXPECT_EQ(gSizeCount, 3);
  EXPECT_EQ(gBaseSize, 1);
  for (int i = 3; i < 12; i++) EXPECT_STREQ((*g)->sizeNames[i], "") << "size " << i;

  // The garment's own names as the new list: copied before the old ones go.
  ASSERT_EQ(setGarmentSizes(2, 0, (*g)->sizeNames, g), 1);
  EXPECT_STREQ((*g)->sizeNames[1], "S");
  EXPECT_STREQ(gSizeNames[0], "XS");

  // More sizes than any count before, including nil names.
  char *many[kMaxSizes] = {};
  many[0] = m;
  ASSERT_EQ(setGarmentSizes(kMaxSizes, 0, many, g), 1);
  EXPECT_EQ(gSizeCount, kMaxSizes);
  EXPECT_STREQ((*g)->sizeNames[79], "");

  // A garment that is not the one installed (its count above gSizeCount) changes too.
  GarmentRec **other = newGarment(1);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(setGarmentSizes(1, 0, three, g), 1);
  ASSERT_EQ(gSizeCount, 1);
  ASSERT_EQ(setGarmentSizes(3, 2, three, other), 1);  // old count 12 above gSizeCount 1
  for (int i = 3; i < 12; i++) EXPECT_STREQ((*other)->sizeNames[i], "") << "size " << i;
  (*g)->altSizes1 = newSizeList();
  ASSERT_NE((*g)->altSizes1, nullptr);
  (*g)->altSizes1->count = 1;
  (*g)->altSizes1->names[0] = dupSizeName("A1", nullptr);
  (*g)->altSizesOn = 1;
  ASSERT_EQ(copyGarmentSizes(g, other), 1);
  ASSERT_EQ(copyGarmentSizes(g, other), 1);  // the previous copies are freed, not leaked
  ASSERT_NE((*other)->altSizes1, nullptr);
  EXPECT_NE((*other)->altSizes1, (*g)->altSizes1);
  EXPECT_STREQ((*other)->altSizes1->names[0], "A1");
  EXPECT_EQ((*other)->altSizes2, nullptr);
  EXPECT_EQ((*other)->altSizesOn, 1);
  EXPECT_EQ((*other)->sizeCount, 1);
  EXPECT_STREQ((*other)->sizeNames[0], "XS");
  EXPECT_STREQ((*other)->sizeNames[5], "");
  EXPECT_NE((*other)->sizeNames[0], (*g)->sizeNames[0]);

  // Out of memory while copying the new names: the garment keeps its old ones.
  tbMemFailAfter(2, 0);
  EXPECT_EQ(setGarmentSizes(3, 2, three, other), 0);
  tbMemFailAfter(0, 0);
  EXPECT_EQ((*other)->sizeCount, 1);
  EXPECT_STREQ((*other)->sizeNames[0], "XS");
  disposeGarment(other);
  disposeGarment(g);
  disposeGarment(nullptr);
}

TEST_F(Garment, LongSizeNamesAreShortenedAndToldOncePerGarment) {
  GarmentRec **g = newGarment(1);
  GarmentRec **h = newGarment(1);
  ASSERT_TRUE(g != nullptr && h != nullptr);
  std::string long1(45, 'a'), long2 = std::string(31, 'b') + "c";
  char *names2[] = {long1.data(), long2.data()};
  ASSERT_EQ(setGarmentSizes(2, 0, names2, g), 1);
  ASSERT_EQ(setGarmentSizes(2, 0, names2, g), 1);
  EXPECT_EQ(countErrorAlerts(kErrSizeNameShortened), 1);
  EXPECT_EQ(strlen((*g)->sizeNames[0]), (size_t)kSizeNameMax);
  // What is installed equals what the garment holds, so the lists still compare equal.
  int32_t reason = 0;
  EXPECT_EQ(sameSizeLists(2, 0, (*g)->sizeNames, gSizeCount, gBaseSize, gSizeNames, 0, &reason), 1);
  // Another document tells again.
  ASSERT_EQ(setGarmentSizes(2, 0, names2, h), 1);
  EXPECT_EQ(countErrorAlerts(kErrSizeNameShortened), 2);
  disposeGarment(g);
  disposeGarment(h);
}

// ---- Articles ----

TEST_F(Garment, ArticleListLookups) {
  GarmentRec **g = newGarment(1);
  ASSERT_NE(g, nullptr);
  const char *pieceNames[] = {"Front", "Back", "Sleeve"};
  ArticleRec **last = nullptr;
  for (const char *name : pieceNames) {
    ArticleRec **a = newArticle();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((*a)->quantity, 1);
    DisposePtr((*a)->name);
    (*a)->name = NewPtr((Size)strlen(name) + 1);
    strcpy((*a)->name, name);
    if (last == nullptr)
      (*g)->articles = a;
    else
      (*last)->next = a;
    last = a;
    (*g)->articleCount++;
  }
  EXPECT_EQ(getArticleFromIndex(-1, g), nullptr);
  EXPECT_EQ(getArticleFromIndex(3, g), nullptr);
  EXPECT_STREQ((*getArticleFromIndex(2, g))->name, "Sleeve");
  EXPECT_EQ(findArticleByName("back", (*g)->articles), nullptr);  // case matters
  EXPECT_EQ(findArticleByName("Bac", (*g)->articles), nullptr);   // the whole name
  ArticleRec **back = findArticleByName("Back", (*g)->articles);
  ASSERT_NE(back, nullptr);

  (*back)->patId = 7;
  (*back)->value3 = 9;
  (*back)->fileInfo.dirID = 12;
  ArticleRec **copy = dupArticle(back);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ((*copy)->next, nullptr);
  EXPECT_EQ((*copy)->patId, 7);
  EXPECT_EQ((*copy)->value3, 9);
  EXPECT_EQ((*copy)->fileInfo.dirID, 12);
  EXPECT_NE((*copy)->name, (*back)->name);
  disposeArticle(copy);

  EXPECT_EQ(removeNextArticle((*g)->articles), (*g)->articles);  // Back goes
  (*g)->articleCount--;
  EXPECT_STREQ((*getArticleFromIndex(1, g))->name, "Sleeve");
  (*g)->articles = removeArticle((*g)->articles);                 // Front goes
  (*g)->articleCount--;
  EXPECT_STREQ((*(*g)->articles)->name, "Sleeve");
  disposeGarment(g);
}

// addArticle appends in order, takes the pattern's name, id and document file, and refuses a
// nameless pattern with nothing left behind.
TEST_F(Garment, AddArticleAppendsForAPattern) {
  GarmentRec **g = newGarment(1);
  PatDoc **doc = newPatDoc();
  ASSERT_NE(g, nullptr);
  ASSERT_NE(doc, nullptr);
  (*doc)->fileInfo.dirID = 42;
  PatRec **pat = (PatRec **)NewHandleClear((Size)sizeof(PatRec));
  ASSERT_NE(pat, nullptr);
  const char *pieceNames[] = {"Front", "Back"};
  for (int i = 0; i < 2; i++) {
    (*pat)->name = const_cast<char *>(pieceNames[i]);
    (*pat)->id = 10 + i;
    ASSERT_EQ(addArticle(g, doc, pat), 1);
    (*g)->articleCount++;
  }
  ArticleRec **back = getArticleFromIndex(1, g);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ((*back)->name, "Back");
  EXPECT_NE((*back)->name, (*pat)->name);
  EXPECT_EQ((*back)->patId, 11);
  EXPECT_EQ((*back)->fileInfo.dirID, 42);
  EXPECT_EQ((*back)->fileInfo.locFlags & kLocResolved, kLocResolved);
  EXPECT_EQ((*doc)->fileInfo.locFlags & kLocResolved, 0);
  EXPECT_STREQ((*getArticleFromIndex(0, g))->name, "Front");

  (*pat)->name = nullptr;
  long before = tbMemLiveBlocks();
  EXPECT_EQ(addArticle(g, doc, pat), 0);
  EXPECT_EQ(tbMemLiveBlocks(), before);
  ASSERT_EQ(alertLogCount(), 1);
  AlertLogRec rec;
  ASSERT_TRUE(alertLogGet(0, &rec));
  EXPECT_EQ(rec.kind, kAlertLogInternal);
  EXPECT_EQ(std::string((const char *)rec.text + 1, rec.text[0]),
            "addArticle: name of article  is nil");
  EXPECT_EQ(getArticleFromIndex(2, g), nullptr);

  (*pat)->name = const_cast<char *>("Sleeve");
  // Every failed allocation leaves the list as it was.
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    int ok = sweep.run([&] { return addArticle(g, doc, pat); });
    bool fired = sweep.fired();
    if (!fired) {
      EXPECT_EQ(ok, 1);
      return;
    }
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(getArticleFromIndex(2, g), nullptr);
    gMemFailed = 0;
  });
  EXPECT_STREQ((*getArticleFromIndex(2, g))->name, "Sleeve");
  DisposeHandle((Handle)pat);
  disposePatDoc(doc);
  disposeGarment(g);
}

}  // namespace
