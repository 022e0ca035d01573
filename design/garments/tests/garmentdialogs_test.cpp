/*
 * garmentdialogs_test.cpp: the garment information dialog and its alternate grading switch,
 * and the article table, driven by posted input on design's own dialog templates.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "design/garments/articletable.h"
#include "design/garments/tests/dialogclicks.h"
#include "design/garments/garmentinfo.h"
#include "design/garments/garmentwindow.h"
#include "patmodel/altsets.h"
#include "patmodel/garment.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "patmodel/tests/articlefixture.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/menubar/menubar.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"

namespace {

std::string cstr(const char *s) { return s ? s : ""; }

class GarmentDialogs : public uitest::UiTest {
 protected:
  static void SetUpTestSuite() { initSizeTables(); }
  /* withAlerts: the alert templates too; without them an unreachable article's alert is left
     out and takes no input. */
  void open(bool withAlerts) {
    std::string source = readSource("garmentdialogs.txt") + readSource("strings.txt");
    if (withAlerts) source += readSource("alerts.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    installGarmentWindowHooks();
    Str255 title;
    CopyCStringToPascal("shirt.GAR", title);
    ASSERT_EQ(newGarmentWindow(title), 1);
    clearQuestionLog();
    gQuestionAnswer = 1;
  }
  void TearDown() override {
    FlushEvents(everyEvent, 0);
    disposeGarmentWindow();
    gQuestionAnswer = 0;
    gKeepSet1OnDisable = 0;
    UiTest::TearDown();
  }
  static std::vector<std::string> sizeNames() {
    std::vector<std::string> a;
    for (int32_t i = 0; i < (*gCurGarment)->sizeCount; i++) a.push_back(cstr((*gCurGarment)->sizeNames[i]));
    return a;
  }
  /* Alternate grading on with lists S M L and A B: six combined sizes. */
  static void alternateLists() {
    ASSERT_EQ(enableGarmentAltGrading(), 1);
    char s[] = "S", m[] = "M", l[] = "L", a[] = "A", b[] = "B";
    char *one[] = {s, m, l}, *two[] = {a, b};
    ASSERT_EQ(setSizeListFromNames(3, 1, one, gCurGarment, 1), 1);
    ASSERT_EQ(setSizeListFromNames(2, 0, two, gCurGarment, 2), 1);
    ASSERT_EQ(combineGarmentAltLists(), 1);
    (*gCurGarment)->altSizesOn = 1;
  }
};

// OK with nothing typed or clicked, or with the box clicked twice, changes and saves nothing;
// a new name is taken (the name's text is selected when the dialog opens).
TEST_F(GarmentDialogs, InformationOKCountsOnlyWhatDiffers) {
  open(true);
  if ((*gCurGarment)->styleName) DisposePtr((*gCurGarment)->styleName);
  (*gCurGarment)->styleName = newCStrCopy("Shirt");
  clickItem(404, 1);
  EXPECT_EQ(doGarmentInfoDialog(), 0);
  clickItem(404, 11);
  clickItem(404, 11);
  clickItem(404, 1);
  EXPECT_EQ(doGarmentInfoDialog(), 0);
  EXPECT_EQ(gQuestionCount, 0);
  EXPECT_EQ((*gCurGarment)->altSizesOn, 0);
  type("Blouse");
  uitest::postKey(13, 0x24);
  EXPECT_EQ(doGarmentInfoDialog(), 1);
  EXPECT_EQ(cstr((*gCurGarment)->styleName), "Blouse");
  EXPECT_EQ(cstr((*gCurGarment)->text2), "");
  type("Other");
  escape();
  EXPECT_EQ(doGarmentInfoDialog(), 0);
  EXPECT_EQ(cstr((*gCurGarment)->styleName), "Blouse");
}

// Switching on asks question 80 and, with articles, 24 after it; a refusal keeps the dialog
// open and the garment as it was. Switched on, the garment gets both lists and their grid.
TEST_F(GarmentDialogs, SwitchingOnAsksItsQuestions) {
  open(true);
  const int32_t sizes = (*gCurGarment)->sizeCount;
  gQuestionAnswer = 0;
  clickItem(404, 11);
  clickItem(404, 1);
  EXPECT_EQ(doGarmentInfoDialog(), 0);  /* refused, then the input ran out: cancelled */
  EXPECT_EQ(gQuestionCount, 1);
  EXPECT_EQ(gLastQuestion, kAskAltGradingOn);
  EXPECT_EQ((*gCurGarment)->altSizesOn, 0);

  gQuestionAnswer = 1;
  clearQuestionLog();
  clickItem(404, 11);
  clickItem(404, 1);
  EXPECT_EQ(doGarmentInfoDialog(), 1);
  EXPECT_EQ(gQuestionCount, 1);
  EXPECT_EQ((*gCurGarment)->altSizesOn, 1);
  ASSERT_NE((*gCurGarment)->altSizes1, nullptr);
  EXPECT_EQ((*gCurGarment)->altSizes1->count, sizes);
  EXPECT_EQ((*gCurGarment)->sizeCount, sizes * (*gCurGarment)->altSizes2->count);

  /* Off again, then on with an article: 80, then 24. */
  clickItem(404, 11);
  clickItem(404, 1);
  EXPECT_EQ(doGarmentInfoDialog(), 1);
  EXPECT_EQ((*gCurGarment)->altSizesOn, 0);
  addTestArticle("FRONT");
  clearQuestionLog();
  clickItem(404, 11);
  clickItem(404, 1);
  EXPECT_EQ(doGarmentInfoDialog(), 1);
  EXPECT_EQ(gQuestionCount, 2);
  EXPECT_EQ(gLastQuestion, kAskChangeAllArticles);
}

// A garment whose file carries the two lists keeps them and its grid when switched on.
TEST_F(GarmentDialogs, SwitchingOnKeepsListsThatExist) {
  open(true);
  alternateLists();
  (*gCurGarment)->altSizesOn = 0;
  clickItem(404, 11);
  clickItem(404, 1);
  EXPECT_EQ(doGarmentInfoDialog(), 1);
  EXPECT_EQ((*gCurGarment)->altSizes1->count, 3);
  EXPECT_EQ(sizeNames(), (std::vector<std::string>{"S-A", "S-B", "M-A", "M-B", "L-A", "L-B"}));
}

// Off with the current rules keeps the combined list; off with set 1's takes alternate list
// 1's sizes; Cancel in alert 510 keeps the dialog open and the garment as it was. The lists
// are gone after either.
TEST_F(GarmentDialogs, SwitchingOffTakesTheChosenSizes) {
  open(true);
  alternateLists();
  clickItem(404, 11);
  clickItem(404, 1);
  click(kAlrt, 510, 2);
  EXPECT_EQ(doGarmentInfoDialog(), 0);
  EXPECT_EQ((*gCurGarment)->altSizesOn, 1);
  EXPECT_EQ(sizeNames().size(), 6u);

  clickItem(404, 11);
  clickItem(404, 1);
  click(kAlrt, 510, 3);
  EXPECT_EQ(doGarmentInfoDialog(), 1);
  EXPECT_EQ((*gCurGarment)->altSizesOn, 0);
  EXPECT_EQ((*gCurGarment)->altSizes1, nullptr);
  EXPECT_EQ(sizeNames(), (std::vector<std::string>{"S", "M", "L"}));
  EXPECT_EQ(gSizeCount, 3);

  alternateLists();
  clickItem(404, 11);
  clickItem(404, 1);
  click(kAlrt, 510, 1);
  EXPECT_EQ(doGarmentInfoDialog(), 1);
  EXPECT_EQ((*gCurGarment)->altSizes2, nullptr);
  EXPECT_EQ(sizeNames().size(), 6u);
}

/* ---- The article table ---- */

class ArticleTable : public GarmentDialogs {
 protected:
  void SetUp() override {
    GarmentDialogs::SetUp();
    open(false);
  }
  void articles(int n) {
    for (int i = 0; i < n; i++) {
      ArticleRec **a = addTestArticle(("P" + std::to_string(i)).c_str());
      (*a)->quantity = i + 1;
    }
    refreshGarmentList();
  }
  static int32_t quantity(int row) { return (*getArticleFromIndex(row, gCurGarment))->quantity; }
};

// Ten articles fill one page and eleven two: Next is dimmed on the last page (a click on it
// changes nothing), and a page turned to is written back; typing and Cancel changes nothing.
TEST_F(ArticleTable, PagesAndTheirButtons) {
  articles(10);
  clickItem(405, 4);    /* dimmed: the first row's quantity stays selected */
  type("7");
  clickItem(405, 1);
  EXPECT_EQ(doArticleTableDialog(), 1);
  EXPECT_EQ(quantity(0), 7);

  articles(1);
  clickItem(405, 4);
  type("9");            /* the eleventh article's quantity */
  clickItem(405, 3);
  clickItem(405, 13);
  type("5");            /* appended: 75 */
  clickItem(405, 1);
  EXPECT_EQ(doArticleTableDialog(), 1);
  EXPECT_EQ(quantity(10), 9);
  EXPECT_EQ(quantity(0), 75);
  for (int r = 1; r < 10; r++) EXPECT_EQ(quantity(r), r + 1) << r;

  type("3");
  clickItem(405, 4);
  type("4");
  escape();
  EXPECT_EQ(doArticleTableDialog(), 0);
  EXPECT_EQ(quantity(0), 75);
  EXPECT_EQ(quantity(10), 9);
}

// An option box clicked twice changes nothing and is not counted as a change; once, it sets
// its bit (bit value 2 for the first box, 1 for the second) and leaves the other bits.
TEST_F(ArticleTable, OptionBoxesCountOnlyAChange) {
  articles(2);
  (*getArticleFromIndex(1, gCurGarment))->value3 = 0x10;
  clickItem(405, 17);
  clickItem(405, 17);
  clickItem(405, 1);
  EXPECT_EQ(doArticleTableDialog(), 0);
  EXPECT_EQ((*getArticleFromIndex(0, gCurGarment))->value3, 0);
  clickItem(405, 17 + 7);
  clickItem(405, 18 + 7);
  clickItem(405, 1);
  EXPECT_EQ(doArticleTableDialog(), 1);
  EXPECT_EQ((*getArticleFromIndex(1, gCurGarment))->value3, 0x13);
  EXPECT_EQ((*getArticleFromIndex(0, gCurGarment))->value3, 0);
}

// Without any reachable pattern neither informative column is shown: the dialog is 280 pixels
// narrower and F5 writes the seven columns, one line per article.
TEST_F(ArticleTable, NarrowWithoutInformationAndSevenColumns) {
  articles(11);
  (*getArticleFromIndex(0, gCurGarment))->value1 = 42;
  (*getArticleFromIndex(0, gCurGarment))->quantity2 = 3;
  DialogPtr d = GetNewDialog(405, nullptr, kWindowInFront);
  ASSERT_NE(d, nullptr);
  Rect before;
  GetWindowPortBounds(d, &before);
  ASSERT_EQ(loadArticleTable(d), 1);
  EXPECT_EQ(articleTableLastPage(), 2);
  EXPECT_EQ(articleTablePage(), 1);
  Rect after;
  GetWindowPortBounds(d, &after);
  EXPECT_EQ((before.right - before.left) - (after.right - after.left), 280);
  EXPECT_FALSE(IsDialogItemVisible(d, 82));
  EXPECT_FALSE(IsDialogItemVisible(d, 93));
  EXPECT_TRUE(IsDialogItemVisible(d, 12 + 7 * 9));
  showArticleTablePage(d, 2);
  EXPECT_TRUE(IsDialogItemVisible(d, 12));
  EXPECT_FALSE(IsDialogItemVisible(d, 12 + 7));
  ZeroScrap();
  copyArticleTableText(d);
  disposeArticleTable();
  DisposeDialog(d);
  enableMenuBar();
  Handle h = NewHandle(0);
  long offset = 0;
  long len = GetScrap(h, FOUR_CC('T', 'E', 'X', 'T'), &offset);
  ASSERT_GT(len, 0);
  std::string text(*h, (size_t)len);
  DisposeHandle(h);
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line, '\r');) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u + 1u + 11u) << text;  /* name, folder, header, rows */
  auto cells = [](const std::string &line) {
    std::vector<std::string> a;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, '\t');) a.push_back(c);
    return a;
  };
  EXPECT_EQ(cells(lines[2]).size(), 7u) << lines[2];
  EXPECT_EQ(cells(lines[3]), (std::vector<std::string>{" 1. P0", "1", "3", "", "42", "No", "No"}));
}

}  // namespace
