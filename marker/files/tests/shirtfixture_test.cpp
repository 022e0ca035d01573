/*
 * shirtfixture_test.cpp: the checked-in shirt garment (tests/fixtures/shirt/) is what the
 * generator writes through design's pattern and garment writers, and it reads back as the
 * garment the marker tests expect. VESTAMO_WRITE_FIXTURES=1 writes the checked-in copy anew.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shirtfixture.h"
#include "patmodel/sizelists.h"
#include "storage/patfile/pattables.h"
#include "storage/patfile/pendinglinks.h"
#include "storage/patfile/tests/docfile_fixture.h"

namespace fs = std::filesystem;

namespace {
int countPatNotches(PatRec **pat) {
  int n = 0;
  VertexRec *v = (*pat)->outline;
  do {
    n += v->kind == kVertexCurve && v->curveKind == 1;
    v = v->next;
  } while (v != (*pat)->outline);
  return n;
}
}  // namespace

class ShirtFixture : public DocFileTest {
 protected:
  static void SetUpTestSuite() {
    DocFileTest::SetUpTestSuite();
    initSizeTables();
  }
  void SetUp() override {
    /* The pattern readers' link tables freed, as a document read leaves them, whatever ran
       before (the marker tests keep them grown). */
    freePatObjTables();
    freePendingLinks();
    DocFileTest::SetUp();
    dir = fs::temp_directory_path() / ("vestamo-shirt-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    DocFileTest::TearDown();
  }
  fs::path dir;
};

TEST_F(ShirtFixture, CheckedInCopyIsTheGeneratorsOutput) {
  writeShirtFiles(dir);
  const fs::path fixture = shirtFixtureDir();
  if (const char *w = std::getenv("VESTAMO_WRITE_FIXTURES"); w && std::string(w) == "1") {
    fs::create_directories(fixture);
    fs::copy_file(dir / "SHIRT.PAT", fixture / "SHIRT.PAT", fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "SHIRT.GAR", fixture / "SHIRT.GAR", fs::copy_options::overwrite_existing);
  }
  for (const char *name : {"SHIRT.PAT", "SHIRT.GAR"}) {
    SCOPED_TRACE(name);
    const Bytes made = readBytes(dir / name), kept = readBytes(fixture / name);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made, kept) << firstDifference(made, kept);
  }
}

// The checked-in garment reads back with its six articles over S to XL and names its pattern
// file alone; the pattern file holds the six graded pieces with a notch each, BACK with its
// mirror line.
TEST_F(ShirtFixture, ReadsBackAsTheShirt) {
  const fs::path fixture = shirtFixtureDir();
  {
    const Bytes gar = readBytes(fixture / "SHIRT.GAR");
    MemFile in(gar);
    GarmentRec **saved = gCurGarment;
    gCurGarment = newGarment(1);
    int converted = 0;
    ASSERT_EQ(readGarment(in.ref, &converted), 1);
    GarmentRec *g = *gCurGarment;
    EXPECT_EQ(g->articleCount, 6);
    ASSERT_EQ(g->sizeCount, 4);
    EXPECT_EQ(g->baseSize, 1);
    EXPECT_STREQ(g->sizeNames[0], "S");
    EXPECT_STREQ(g->sizeNames[3], "XL");
    std::string names;
    for (ArticleRec **a = g->articles; a; a = (*a)->next) {
      names += std::string((*a)->name) + " ";
      EXPECT_EQ(std::string((const char *)(*a)->fileInfo.name + 1, (*a)->fileInfo.name[0]),
                "SHIRT.PAT");
      EXPECT_EQ((*a)->fileInfo.folderPath[0], 0) << "no folder of the machine that made it";
      EXPECT_STREQ((*a)->text2, "Cotton");
      if (std::string((*a)->name) == "SLEEVE") {
        EXPECT_EQ((*a)->quantity2, 1);
        EXPECT_EQ((*a)->value3, 30);
        EXPECT_EQ((*a)->value1, 0x02);
      }
    }
    EXPECT_EQ(names, "FRONT BACK SLEEVE COLLAR CUFF POCKET ");
    disposeGarment(gCurGarment);
    gCurGarment = saved;
  }
  const Bytes pat = readBytes(fixture / "SHIRT.PAT");
  MemFile in(pat);
  ASSERT_EQ(readPatDoc(in.ref), 1);
  int count = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    count++;
    bool graded = false;
    VertexRec *v = (*p)->outline;
    do {
      graded = graded || v->gRule != nullptr;
      v = v->next;
    } while (v != (*p)->outline);
    EXPECT_TRUE(graded) << (*p)->name;
    EXPECT_EQ(countPatNotches(p), 1) << (*p)->name;
    /* BACK is the half cut on the fold: its centre back is its mirror line. */
    VertexRec *a = nullptr, *b = nullptr;
    EXPECT_EQ(getPatMirrorLine(p, &a, &b, 0), strcmp((*p)->name, "BACK") == 0 ? 1 : 0) << (*p)->name;
    if (a && b) {
      EXPECT_EQ(a->pos.x + b->pos.x, 0) << "the centre back, x = 0";
    }
  }
  EXPECT_EQ(count, 6);
}
