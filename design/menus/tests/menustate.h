// The program states the menu tests put design in: a garment and its window, a pattern window
// with its document, patterns and selections, built from the model's own routines and taken
// down again after each test.
#ifndef VESTAMO_DESIGN_MENUS_TESTS_MENUSTATE_H
#define VESTAMO_DESIGN_MENUS_TESTS_MENUSTATE_H

#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "design/garments/garmentwindow.h"
#include "design/menus/enabling.h"
#include "design/tools/selsummary.h"
#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "shell/windows/docwindows.h"
#include "patmodel/garment.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwindow.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/menubar/cmdtrace.h"
#include "services/menubar/menubar.h"
#include "shell/help/help.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"

namespace menutest {

inline std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string itemText(MenuHandle m, short item) {
  Str255 text;
  GetMenuItemText(m, item, text);
  return std::string(reinterpret_cast<const char *>(text + 1), text[0]);
}

/* One line per item of the 26 menus: id, item, enabled, check mark, text. */
inline std::string enabledMap() {
  std::string out;
  for (MenuHandle m : gMenus) {
    for (short i = 1; i <= CountMItems(m); i++) {
      short mark = 0;
      GetItemMark(m, i, &mark);
      char line[320];
      snprintf(line, sizeof line, "%4d %2d %s %c %s\n", GetMenuID(m), i,
               IsMenuItemEnabled(m, i) ? "on " : "off", mark ? 'v' : ' ', itemText(m, i).c_str());
      out += line;
    }
  }
  return out;
}

/* Compares text with the golden file; VESTAMO_UPDATE_GOLDEN=1 writes it instead. */
inline void expectGolden(const std::string &name, const std::string &text) {
  std::string path = std::string(VESTAMO_SOURCE_DIR) + "/design/menus/tests/golden/" + name + ".txt";
  if (getenv("VESTAMO_UPDATE_GOLDEN")) {
    std::ofstream(path) << text;
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << "no golden file " << path;
  std::stringstream s;
  s << in.rdbuf();
  std::string want = s.str();
  if (want == text) return;
  /* The first differing line says most. */
  std::istringstream a(want), b(text);
  std::string la, lb;
  int n = 1;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) n++;
  ADD_FAILURE() << name << ": line " << n << "\n  golden: " << la << "\n  now:    " << lb;
}

class MenuTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readSource("menus.txt") + readSource("strings.txt") + readSource("alerts.txt") +
                         readSource("views.txt") + readSource("prefs.txt") + readSource("editcmds.txt") +
                         readSource("plot.txt") + readSource("patdialogs.txt") +
                         readSource("garmentdialogs.txt") + readSource("gradedialogs.txt") +
                         readSource("hpglimport.txt") +
                         readSource("sizerange.txt") + readSource("garmentcheck.txt") +
                         readSource("nameprefix.txt") + readSource("edgecmds.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    ClearMenuBar();
    setupMenuBar();
    gToolWaiting = 0;
    gHelpMode = 0;
    gMenusDisabled = 0;
    gQuestionAnswer = 0;
    clearCmdTrace();
    alertLogClear();
  }
  void TearDown() override {
    /* Pattern windows a choice opened go with their documents; the fixture's own is closed
       as it was made. */
    for (WindowPtr w = nextPWindow(GetWindowList()), next; w; w = next) {
      next = nextPWindow(GetNextWindow(w));
      if (getWindowInfo(w) == patInfo_) gCurPatWindow = w;
      else disposePWindow(w);
    }
    if (patInfo_ && gCurPatWindow) gCurPatDoc = (*patInfo_)->doc;
    closePatternWindow();
    closeGarment();
    gToolWaiting = 0;
    gHelpMode = 0;
    gMenusDisabled = 0;
    disposeMenus();
    UiTest::TearDown();
  }

  void openGarment(int articles) {
    Rect r = {60, 20, 400, 300};
    gGarmentWindow = NewCWindow(nullptr, &r, (ConstStringPtr) "\x07Garment", 1, 8, (WindowPtr)-1, 1, 0);
    ASSERT_NE(gGarmentWindow, nullptr);
    garmentInfo_ = (WindowInfoRec **)NewHandleClear(sizeof(WindowInfoRec));
    (*garmentInfo_)->winType = kWinGarment;
    setWindowInfo(gGarmentWindow, garmentInfo_);
    gCurGarment = newDefaultGarment();
    ASSERT_NE(gCurGarment, nullptr);
    articles_ = articles;
  }
  void closeGarment() {
    if (gCurGarment) disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    if (gGarmentWindow) {
      setWindowInfo(gGarmentWindow, nullptr);
      DisposeWindow(gGarmentWindow);
    }
    if (garmentInfo_) DisposeHandle((Handle)garmentInfo_);
    garmentInfo_ = nullptr;
    gGarmentWindow = nullptr;
  }
  /* A pattern window in front with an empty document that becomes current. */
  void openPatternWindow() {
    Rect r = {80, 320, 600, 1000};
    gCurPatWindow = NewCWindow(nullptr, &r, (ConstStringPtr) "\x08Untitled", 1, 8, (WindowPtr)-1, 1, 0);
    ASSERT_NE(gCurPatWindow, nullptr);
    patInfo_ = newWindowInfo();
    ASSERT_NE(patInfo_, nullptr);
    setWindowInfo(gCurPatWindow, patInfo_);
    SelectWindow(gCurPatWindow);
    /* The articles the garment lists name patterns of this document. */
  }
  void closePatternWindow() {
    if (!gCurPatWindow) return;
    if (gCurPatDoc) {
      (*gCurPatDoc)->shownState = -1;
      (*gCurPatDoc)->savedStateCount = 0;
    }
    setWindowInfo(gCurPatWindow, nullptr);
    disposeWindowInfo(patInfo_);
    patInfo_ = nullptr;
    DisposeWindow(gCurPatWindow);
    gCurPatWindow = nullptr;
    gCurPatDoc = nullptr;
  }
  DocStateRec *state() { return *(*gCurPatDoc)->state; }

  /* A pattern with nothing selected, at the head of the document's list. */
  PatRec **addPat(const std::vector<DPoint> &pts) {
    PatRec **pat = newPat();
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
    DisposeHandle(h);
    EXPECT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
    for (VertexRec *v = ring;;) {
      v->flags &= (uint16_t)~kVFlagSel1;
      if ((v = v->next) == ring) break;
    }
    (*pat)->status &= (uint8_t)~kStatusSel1;
    invalSelSummary();
    return pat;
  }
  PatRec **square(double at, double s = 100) {
    return addPat({{at, 0}, {at + s, 0}, {at + s, s}, {at, s}});
  }
  void addArticles(PatRec **pat) {
    for (int i = 0; i < articles_; i++) {
      ASSERT_EQ(addArticle(gCurGarment, gCurPatDoc, pat), 1);
      (*gCurGarment)->articleCount++;
    }
  }

  WindowInfoRec **garmentInfo_ = nullptr;
  WindowInfoRec **patInfo_ = nullptr;
  int articles_ = 0;
};

/* A garment with two articles, the pattern window in front, the first of two patterns
   selected. */
class TwoPatternMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    openGarment(2);
    openPatternWindow();
    a_ = square(0);
    b_ = square(200);
    addArticles(a_);
    select();
    adjustMenus();
  }
  void select() {
    deselectAll(gCurPatDoc, 1);
    ASSERT_EQ(selectPat(a_, 1), 1);
    invalSelSummary();
  }
  /* Only an edge of the first pattern selected, its end a curve point. */
  void selectEdgeOfA() {
    state()->editMode = 0;
    deselectAll(gCurPatDoc, 1);
    (*a_)->outline->next->kind = kVertexCurve;
    ASSERT_EQ(selectEdge((*a_)->outline->outEdge, 1), 1);
    invalSelSummary();
  }
  PatRec **a_ = nullptr;
  PatRec **b_ = nullptr;
};

} // namespace menutest

#endif
