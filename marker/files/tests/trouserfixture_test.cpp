/*
 * trouserfixture_test.cpp: the checked-in second garment of the marker tests
 * (tests/fixtures/trouser/): TROUSER.GAR with its own sizes 28 to 34, naming three pieces of its
 * own pattern file TROUSER.PAT, written by the shirt's generator. A marker that holds it beside
 * the shirt carries two garments whose pieces grade over different size names.
 * VESTAMO_WRITE_FIXTURES=1 writes the checked-in copy anew.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shirtfixture.h"
#include "patmodel/sizelists.h"
#include "storage/garfile/garfile.h"
#include "storage/patfile/pattables.h"
#include "storage/patfile/pendinglinks.h"
#include "storage/patfile/tests/docfile_fixture.h"

namespace fs = std::filesystem;

namespace {

ShirtOptions trouserOptions() {
  ShirtOptions o;
  o.articles = {{"FRONT", 2, 0, 0, 0, "Cotton"}, {"BACK", 2, 0, 0, 0, "Cotton"}, {"POCKET", 2, 0, 0, 0, "Cotton"}};
  o.sizes = {"28", "30", "32", "34"};
  o.patFile = "TROUSER.PAT";
  o.garFile = "TROUSER.GAR";
  o.onlyPieces = {"FRONT", "BACK", "POCKET"};
  return o;
}

fs::path trouserFixtureDir() { return shirtFixtureDir().parent_path() / "trouser"; }

}  // namespace

class TrouserFixture : public DocFileTest {
 protected:
  static void SetUpTestSuite() {
    DocFileTest::SetUpTestSuite();
    initSizeTables();
  }
  void SetUp() override {
    freePatObjTables();
    freePendingLinks();
    DocFileTest::SetUp();
    dir = fs::temp_directory_path() / ("vestamo-trouser-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    DocFileTest::TearDown();
  }
  fs::path dir;
};

// The checked-in files are the generator's, and the garment reads back with its own sizes and
// three articles of two each, naming its own pattern file.
TEST_F(TrouserFixture, CheckedInCopyIsTheGeneratorsOutputWithItsOwnSizes) {
  writeShirtFiles(dir, trouserOptions());
  const fs::path fixture = trouserFixtureDir();
  if (const char *w = std::getenv("VESTAMO_WRITE_FIXTURES"); w && std::string(w) == "1") {
    fs::create_directories(fixture);
    for (const char *name : {"TROUSER.PAT", "TROUSER.GAR"})
      fs::copy_file(dir / name, fixture / name, fs::copy_options::overwrite_existing);
  }
  for (const char *name : {"TROUSER.PAT", "TROUSER.GAR"}) {
    SCOPED_TRACE(name);
    const Bytes made = readBytes(dir / name), kept = readBytes(fixture / name);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made, kept) << firstDifference(made, kept);
  }
  MemFile in(readBytes(fixture / "TROUSER.GAR"));
  GarmentRec **saved = gCurGarment;
  gCurGarment = newGarment(1);
  int converted = 0;
  ASSERT_EQ(readGarment(in.ref, &converted), 1);
  GarmentRec *g = *gCurGarment;
  ASSERT_EQ(g->sizeCount, 4);
  EXPECT_STREQ(g->sizeNames[0], "28");
  EXPECT_STREQ(g->sizeNames[3], "34");
  std::string names;
  for (ArticleRec **a = g->articles; a; a = (*a)->next) {
    names += std::string((*a)->name) + " ";
    EXPECT_EQ((*a)->quantity, 2);
    EXPECT_EQ(std::string((const char *)(*a)->fileInfo.name + 1, (*a)->fileInfo.name[0]), "TROUSER.PAT");
  }
  EXPECT_EQ(names, "FRONT BACK POCKET ");
  disposeGarment(gCurGarment);
  gCurGarment = saved;
}
