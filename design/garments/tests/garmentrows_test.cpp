/*
 * garmentrows_test.cpp: the garment window's rows as the articles of the current garment, the
 * duplicate-name question answered when nobody can answer it, and the size check's message.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "design/garments/garmentrows.h"
#include "patmodel/tests/articlefixture.h"
#include "patmodel/garment.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "shell/ui/alerts.h"

namespace {

class GarmentRows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initSizeTables(); }
  void SetUp() override {
    gCurGarment = newGarment(1);
    ASSERT_NE(gCurGarment, nullptr);
    for (const char *name : {"FRONT", "BACK", "FRONT"}) addTestArticle(name);
    gDuplicateArticleAnswer = 1;
  }
  void TearDown() override {
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    gDuplicateArticleAnswer = 1;
  }
};

// A name is found at the row of its first article; a name not listed is not asked about, and
// a listed one gets the answer that stands in for the alert.
TEST_F(GarmentRows, RowsAndTheQuestion) {
  struct Case {
    const char *name;
    short row;
    int answer;  /* the stand-in's answer, given back for a listed name */
  };
  const Case cases[] = {{"FRONT", 1, 3}, {"BACK", 2, 2}, {"SLEEVE", 0, 0}, {"front", 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    short row = -1;
    EXPECT_EQ(findGarmentListRow(c.name, &row), c.row != 0 ? 1 : 0);
    EXPECT_EQ(row, c.row);
    gDuplicateArticleAnswer = c.answer != 0 ? c.answer : 2;
    EXPECT_EQ(askDuplicateArticle(c.name, &row), c.answer);
  }
  long before = gGarmentRowsAdded;
  addGarmentListRow(32767, "SLEEVE", 4);
  EXPECT_EQ(gGarmentRowsAdded, before + 1);
  EXPECT_STREQ(gLastGarmentRowName, "SLEEVE");
  EXPECT_EQ(gLastGarmentRowNumber, 4);
}

// A pattern without grade rules has the garment's sizes; the check passes without a message.
TEST_F(GarmentRows, SizeCheck) {
  installGarmentSizes(gCurGarment);
  alertLogClear();
  EXPECT_EQ(checkPatSizesForGarment(nullptr), 1);
  EXPECT_EQ(alertLogCount(), 0);
}

}  // namespace
