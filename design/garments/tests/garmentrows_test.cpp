/*
 * garmentrows_test.cpp: rows added at a position, the duplicate-name question answered when
 * nobody can answer it, and the size check.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "design/garments/garmentrows.h"
#include "design/garments/garmentwindow.h"
#include "design/garments/sizepick.h"
#include "patmodel/tests/articlefixture.h"
#include "patmodel/garment.h"
#include "patmodel/modelhooks.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/alerts.h"

namespace {

class GarmentRows : public uitest::UiTest {
 protected:
  static void SetUpTestSuite() { initSizeTables(); }
  void SetUp() override {
    UiTest::SetUp();
    Str255 title;
    CopyCStringToPascal("shirt.GAR", title);
    ASSERT_EQ(newGarmentWindow(title), 1);
    for (const char *name : {"FRONT", "BACK", "FRONT"}) addTestArticle(name);
    fillGarmentList();
    gDuplicateArticleAnswer = 1;
  }
  void TearDown() override {
    disposeGarmentWindow();  /* the rows and the garment */
    gDuplicateArticleAnswer = 1;
    UiTest::TearDown();
  }
};

// A listed name is asked about and gets the answer that stands in for the alert, with the row
// of its first article; a name not listed is not asked about.
TEST_F(GarmentRows, TheQuestionForAListedName) {
  struct Case {
    const char *name;
    short row;
    int answer;  /* the stand-in's answer, given back for a listed name */
  };
  const Case cases[] = {{"FRONT", 0, 3}, {"BACK", 1, 2}, {"SLEEVE", -1, 0}, {"front", -1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    gDuplicateArticleAnswer = c.answer != 0 ? c.answer : 2;
    short row = 99;
    EXPECT_EQ(askDuplicateArticle(c.name, &row), c.answer);
    EXPECT_EQ(row, c.row);
  }
}

// A row at 32767 goes to the end; a row at a position inside the list is inserted there.
TEST_F(GarmentRows, RowsAtAPosition) {
  addGarmentListRowAt(32767, "SLEEVE", 4);
  addGarmentListRowAt(1, "COLLAR", 5);
  ASSERT_EQ(garmentRowCount(), 5);
  /* The rows alone: the articles are added to the chain by the pattern model. */
  char text[64];
  getGarmentListRowText(1, text, sizeof text);
  EXPECT_STREQ(text, "  5.  COLLAR");
  getGarmentListRowText(4, text, sizeof text);
  EXPECT_STREQ(text, "  4.  SLEEVE");
}

// A pattern without grade rules has the garment's sizes; the garment window's check passes
// without a message.
TEST_F(GarmentRows, SizeCheck) {
  installGarmentWindowHooks();
  installGarmentSizes(gCurGarment);
  alertLogClear();
  EXPECT_EQ(gCheckPatSizesForGarmentHook(nullptr), 1);
  EXPECT_EQ(alertLogCount(), 0);
}

}  // namespace

namespace {

// Opening a garment window starts the size pick dialog's garment mode from the base size again.
TEST_F(GarmentRows, OpeningAGarmentWindowSetsTheSizePickBackToItsFirstUse) {
  disposeGarmentWindow();
  gSizePickFirstGarmentUse = 0;
  Str255 title;
  CopyCStringToPascal("coat.GAR", title);
  ASSERT_EQ(newGarmentWindow(title), 1);
  EXPECT_EQ(gSizePickFirstGarmentUse, 1);
}

}  // namespace
