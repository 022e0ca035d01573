/*
 * articles_test.cpp: the garment window's rows kept in step with the article chain: removing,
 * finding, renaming, moving and sorting articles, and stepping the selection with the keys.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "design/garments/articlepat.h"
#include "design/garments/articles.h"
#include "design/garments/garmentcmds.h"
#include "design/garments/garmentwindow.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "patmodel/tests/articlefixture.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "platform/toolbox/files.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"
#include "storage/commands/cmdhooks.h"

namespace {

class GarmentArticles : public uitest::UiTest {
 protected:
  static void SetUpTestSuite() { initSizeTables(); }
  void SetUp() override {
    UiTest::SetUp();
    SetFrameSize(1024, 768);
    installGarmentWindowHooks();
    Str255 title;
    CopyCStringToPascal("shirt.GAR", title);
    ASSERT_EQ(newGarmentWindow(title), 1);
    alertLogClear();
  }
  void TearDown() override {
    disposeGarmentWindow();
    UiTest::TearDown();
  }
  void add(std::initializer_list<const char *> names) {
    for (const char *n : names) addTestArticle(n);
    refreshGarmentList();
  }
  /* The row texts and the article names, which must agree row by row. */
  std::vector<std::string> rows() {
    std::vector<std::string> a;
    ArticleRec **art = (*gCurGarment)->articles;
    EXPECT_EQ(garmentRowCount(), (*gCurGarment)->articleCount);
    for (short r = 0; r < garmentRowCount(); r++, art = art ? (*art)->next : nullptr) {
      char text[300];
      getGarmentListRowText(r, text, sizeof text);
      char want[300];
      garmentRowText(r + 1, art ? (*art)->name : "?", want, sizeof want);
      EXPECT_STREQ(text, want) << "row " << r;
      a.push_back(art ? (*art)->name : "?");
    }
    return a;
  }
};

using Names = std::vector<std::string>;

PatRec **namedPat(const char *name, int32_t id) {
  static PatRec rec;
  static PatRec *p;
  memset(&rec, 0, sizeof rec);
  rec.name = const_cast<char *>(name);
  rec.id = id;
  p = &rec;
  return &p;
}

// Removing the first, a middle and the last article: the rows below are renumbered, the names
// kept; a row equal to the count, or one whose article has another name, removes nothing.
TEST_F(GarmentArticles, RemovingRowsRenumbersTheRest) {
  add({"A", "B", "C", "D", "E"});
  EXPECT_EQ(removePatFromGarment("A", 5), 0);
  EXPECT_EQ(alertLogCount(), 0);  /* past the end: nothing shown */
  EXPECT_EQ(removePatFromGarment("A", 1), 0);  /* row 1 is B */
  EXPECT_EQ(alertLogCount(), 1);
  EXPECT_EQ(rows(), (Names{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(removeGarmentPat(namedPat("A", 0)), 1);
  EXPECT_EQ(rows(), (Names{"B", "C", "D", "E"}));
  EXPECT_EQ(removeGarmentPat(namedPat("D", 0)), 1);
  EXPECT_EQ(rows(), (Names{"B", "C", "E"}));
  EXPECT_EQ(removeGarmentPat(namedPat("E", 0)), 1);
  EXPECT_EQ(rows(), (Names{"B", "C"}));
  EXPECT_EQ(removeGarmentPat(namedPat("Z", 0)), 0);
}

// Of two articles of one name the lookup finds the first; renaming by file or by id renames
// every article of that file that matches.
TEST_F(GarmentArticles, DuplicateNamesAndRenaming) {
  add({"X", "FRONT", "FRONT", "BACK"});
  EXPECT_EQ(findGarmentListRow("FRONT"), 1);
  EXPECT_EQ(findGarmentListRow("front"), -1);
  FileInfo where = (*articleAtRow(1))->fileInfo;
  EXPECT_EQ(renameArticleByFile("FRONT", &where, "FRONT2"), 2);
  EXPECT_EQ(rows(), (Names{"X", "FRONT2", "FRONT2", "BACK"}));
  (*articleAtRow(3))->patId = 7;
  (*articleAtRow(0))->patId = 7;
  EXPECT_EQ(renameArticleById(7, &where, "SLEEVE"), 2);
  EXPECT_EQ(rows(), (Names{"SLEEVE", "FRONT2", "FRONT2", "SLEEVE"}));
  /* another file: nothing */
  FileInfo other = where;
  other.name[0] = 3;
  memcpy(other.name + 1, "zzz", 3);
  EXPECT_EQ(renameArticleById(7, &other, "NONE"), 0);
  EXPECT_TRUE(isPatInGarment(namedPat("anything", 7)));
  EXPECT_TRUE(isPatInGarment(namedPat("BACK2", 0)) == false);
  EXPECT_TRUE(isPatInGarment(namedPat("FRONT2", 0)));
}

// Rows from number 1000 on are found and removed by name like the others.
TEST_F(GarmentArticles, AThousandAndFiveArticles) {
  std::vector<std::string> a;
  for (int i = 0; i < 1005; i++) {
    a.push_back("P" + std::to_string(i));
    addTestArticle(a.back().c_str());
  }
  refreshGarmentList();
  EXPECT_EQ(findGarmentListRow("P1003"), 1003);
  EXPECT_EQ(removeGarmentPat(namedPat("P1003", 0)), 1);
  a.erase(a.begin() + 1003);
  EXPECT_EQ(rows(), a);
  char text[300];
  getGarmentListRowText(1003, text, sizeof text);
  EXPECT_STREQ(text, "1004.  P1004");
  /* The Delete key's removal takes the article's own name, not the row's text. */
  selectGarmentRow(1001);
  EXPECT_EQ(removeSelGarmentRow(), 1);
  a.erase(a.begin() + 1001);
  EXPECT_EQ(rows(), a);
  EXPECT_EQ(alertLogCount(), 0);
}

// A move down lands behind the article that stood at the target row, a move up in front of it;
// a move onto the row itself changes nothing.
TEST_F(GarmentArticles, MovingArticles) {
  add({"A", "B", "C", "D"});
  EXPECT_EQ(moveArticle(1, 1), 0);
  EXPECT_EQ(moveArticle(0, 3), 1);
  EXPECT_EQ(rows(), (Names{"B", "C", "D", "A"}));
  EXPECT_EQ(getSelGarmentRow(), 3);
  EXPECT_EQ(moveArticle(3, 0), 1);
  EXPECT_EQ(rows(), (Names{"A", "B", "C", "D"}));
  EXPECT_EQ(moveArticle(2, 1), 1);
  EXPECT_EQ(rows(), (Names{"A", "C", "B", "D"}));
  EXPECT_EQ(moveArticle(0, 4), 0);  /* past the end */
}

std::map<std::string, double> gaArea;
double areaByName(ArticleRec **a) {
  auto it = gaArea.find((*a)->name);
  return it == gaArea.end() ? 0 : it->second;
}

// Sorting by area: largest first by magnitude (a clockwise outline's negative area counts by
// its size), an article whose pattern cannot be reached as 0, equal areas exchanged; one
// article is left alone.
TEST_F(GarmentArticles, SortingByArea) {
  struct Case {
    Names names;
    std::map<std::string, double> area;
    Names sorted;
  };
  const Case cases[] = {
      {{"a10", "a30", "a20"}, {{"a10", 10}, {"a30", 30}, {"a20", 20}}, {"a30", "a20", "a10"}},
      {{"a10", "cw25", "a20"}, {{"a10", 10}, {"cw25", -25}, {"a20", 20}}, {"cw25", "a20", "a10"}},
      {{"gone", "a5", "neg1"}, {{"a5", 5}, {"neg1", -1}}, {"a5", "neg1", "gone"}},
      {{"e1", "e2", "big"}, {{"e1", 4}, {"e2", 4}, {"big", 9}}, {"big", "e2", "e1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.names[0] + "," + c.names[1]);
    disposeArticleList((*gCurGarment)->articles);
    (*gCurGarment)->articles = nullptr;
    (*gCurGarment)->articleCount = 0;
    for (const std::string &n : c.names) addTestArticle(n.c_str());
    refreshGarmentList();
    gaArea = c.area;
    EXPECT_EQ(sortArticlesByAreaOf(areaByName), 1);
    EXPECT_EQ(rows(), c.sorted);
  }
  disposeArticleList((*gCurGarment)->articles);
  (*gCurGarment)->articles = nullptr;
  (*gCurGarment)->articleCount = 0;
  add({"only"});
  EXPECT_EQ(sortArticlesByAreaOf(areaByName), 0);
}

// The arrow keys step the selection and stay at the ends; with none selected the first row is
// taken; Return with none selected opens nothing.
TEST_F(GarmentArticles, KeysStepTheSelection) {
  add({"A", "B", "C"});
  EXPECT_EQ(openSelArticle(), 0);
  EXPECT_EQ(alertLogCount(), 0);
  selectNextGarmentRow(1);
  EXPECT_EQ(getSelGarmentRow(), 0);
  selectNextGarmentRow(1);
  EXPECT_EQ(getSelGarmentRow(), 0);
  selectNextGarmentRow(0);
  selectNextGarmentRow(0);
  selectNextGarmentRow(0);
  EXPECT_EQ(getSelGarmentRow(), 2);
  EXPECT_TRUE(hasSelGarmentRow());
}

/* The local middle of row r. */
Point rowPoint(short r) {
  Point size;
  GetListCellSize(gGarmentList, &size);
  return uitest::pt(r * size.v + size.v / 2, 40);
}
short track(Point press, Point release, short *from, short *to) {
  Point g = release;
  LocalToGlobalWindow(gGarmentWindow, &g);
  uitest::postUp(g);
  SetPortWindowPort(gGarmentWindow);
  return (short)trackGarmentListClick(press, 0, from, to);
}

// A click selects its row; a second click on it at once is a double click; a press released on
// another row is a drag from the pressed row (the chain is moved by the caller), one released on
// its own row is a plain click.
TEST_F(GarmentArticles, ClicksAndDrags) {
  add({"A", "B", "C"});
  short from = -1, to = -1;
  EXPECT_EQ(track(rowPoint(1), rowPoint(1), &from, &to), kGarmentClickNone);
  EXPECT_EQ(getSelGarmentRow(), 1);
  EXPECT_EQ(track(rowPoint(1), rowPoint(1), &from, &to), kGarmentClickDouble);
  EXPECT_EQ(from, 1);
  EXPECT_EQ(track(rowPoint(2), rowPoint(0), &from, &to), kGarmentClickDrag);
  EXPECT_EQ(from, 2);
  EXPECT_EQ(to, 0);
  EXPECT_EQ(rows(), (Names{"A", "B", "C"}));  /* the track alone moves nothing */
}

// A garment-wide save writes a document inside the garment's folder tree without a question;
// one outside it (also through a link) only after the user agreed, asked once per file.
TEST_F(GarmentArticles, SavesOutsideTheGarmentsFolderAskFirst) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / ("garmentsave_" + std::to_string(getpid()));
  fs::create_directories(root / "garment" / "inner");
  fs::create_directories(root / "outside");
  for (const fs::path &f : {root / "garment" / "inner" / "a.PAT", root / "outside" / "b.PAT"})
    std::ofstream(f) << "x";
  fs::create_symlink(root / "outside" / "b.PAT", root / "garment" / "link.PAT");
  auto place = [](FileInfo *info, const fs::path &folder, const char *name) {
    int16_t vol = 0;
    int32_t dir = 0;
    EXPECT_EQ(PathToDirID(folder.c_str(), &vol, &dir), noErr);
    Str255 n;
    CopyCStringToPascal(name, n);
    setFileInfo(info, n, vol, dir);
  };
  place(&(*gCurGarment)->fileInfo, root / "garment", "shirt.GAR");
  PatDoc **doc = newPatDoc();
  ASSERT_NE(doc, nullptr);
  forgetConfirmedArticlePaths();
  clearQuestionLog();
  gQuestionAnswer = 0;
  place(&(*doc)->fileInfo, root / "garment" / "inner", "a.PAT");
  EXPECT_EQ(articleDocSaveAllowed(doc), 1);
  EXPECT_EQ(gQuestionCount, 0);
  place(&(*doc)->fileInfo, root / "garment", "link.PAT");
  EXPECT_EQ(articleDocSaveAllowed(doc), 0);
  EXPECT_EQ(gQuestionCount, 1);
  place(&(*doc)->fileInfo, root / "outside", "b.PAT");
  EXPECT_EQ(articleDocSaveAllowed(doc), 0);
  gQuestionAnswer = 1;
  EXPECT_EQ(articleDocSaveAllowed(doc), 1);
  EXPECT_EQ(gQuestionCount, 3);
  gQuestionAnswer = 0;
  EXPECT_EQ(articleDocSaveAllowed(doc), 1);  /* agreed once: not asked again */
  place(&(*doc)->fileInfo, root / "garment", "link.PAT");
  EXPECT_EQ(articleDocSaveAllowed(doc), 1);  /* the same file through the link */
  EXPECT_EQ(gQuestionCount, 3);
  forgetConfirmedArticlePaths();
  disposePatDoc(doc);
  fs::remove_all(root);
}

}  // namespace
