// Four commands a user reaches from the menus, each run in the whole program under an event
// script: Garment > Add Selected Patterns makes the selected patterns articles of the garment;
// Edit > Show by Rectangle after Hide brings back the pattern the dragged rectangle touches;
// States > Pick Objects of State takes the pattern the dragged rectangle holds from the shown
// state as a hidden copy; Darts > Dart Cap adds the dart's piece, graded and marked, behind its
// pattern. None of them reaches a stand-in.
#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"

#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "patmodel/patlinks.h"

namespace {

using namespace patwin;

const std::vector<patfixture::Box> kaBox = {{"front", 100, 200, 200, 260},
                                            {"back", 300, 200, 380, 300}};

/* The front gets an inner point in its middle, the apex of the dart. */
void prepare(PatRec **pat, const patfixture::Box &box) {
  if (box.x0 == 100) addPatPoint(150, 230, pat);
}

struct ScriptRun {
  std::string trace, err, garment;
  int code = -1;
  PatDoc **doc = nullptr;
};

/* boxes.PAT (sizes S M L) opened into the new garment shirt.GAR, the steps, then saved. */
ScriptRun runSteps(const std::string &name, const std::string &steps) {
  RunFolder folder(name);
  EXPECT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, {"S", "M", "L"}, 1, prepare));
  const TracedRun run = runTraced(folder, openDocument("boxes.PAT") + steps + "key s cmd\n");
  ScriptRun r;
  r.code = run.code;
  r.err = run.err;
  r.trace = run.trace;
  r.garment = readFile(folder.path("shirt.GAR"));
  r.doc = patfixture::readDocFile(folder.path("boxes.PAT"));
  return r;
}

std::string menu(int id, int item) {
  return "menu " + std::to_string(id) + " " + std::to_string(item) + "\n";
}
/* A rectangle dragged from model point (x0, y0) to (x1, y1). */
std::string drag(double x0, double y0, double x1, double y1) {
  return "press " + at(screenOf(x0, y0)) + "\nmove " + at(screenOf((x0 + x1) / 2, (y0 + y1) / 2)) +
         "\nmove " + at(screenOf(x1, y1)) + "\nrelease " + at(screenOf(x1, y1)) + "\n";
}

PatRec **patNamed(PatDoc **doc, const char *name, bool prefix = false) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if ((*p)->name && (prefix ? strncmp((*p)->name, name, strlen(name)) == 0
                              : strcmp((*p)->name, name) == 0))
      return p;
  return nullptr;
}

/* A hidden pattern carries the locked flag. */
bool isPatHidden(PatRec **p) { return p && ((*p)->attrs & kAttrLocked); }

long vertexCount(PatRec **p) {
  long n = 0;
  for (VertexRec *v = (*p)->outline; v; v = v->next) {
    n++;
    if (v->next == (*p)->outline) break;
  }
  return n;
}

TEST(FourCommandsE2E, AddSelectedPatternsMakesEachSelectedPatternAnArticle) {
  /* Only the back selected: it becomes an article, the front does not. */
  ScriptRun one = runSteps("addselone", click(340, 250) + menu(1011, 15) + "key return\n");
  ASSERT_EQ(one.code, 0) << one.err;
  EXPECT_EQ(countOf(one.trace, "addSelPatsToGarment "), 1) << one.trace;
  EXPECT_EQ(countOf(one.trace, "notBuiltCmd"), 0) << one.trace;
  EXPECT_TRUE(hasArticle(one.garment, "back"));
  EXPECT_FALSE(hasArticle(one.garment, "front"));
  if (one.doc) disposePatDoc(one.doc);
  /* Everything selected: both. */
  ScriptRun all = runSteps("addselall", "key a cmd\n" + menu(1011, 15) + "key return\n");
  ASSERT_EQ(all.code, 0) << all.err;
  EXPECT_TRUE(hasArticle(all.garment, "back"));
  EXPECT_TRUE(hasArticle(all.garment, "front"));
  if (all.doc) disposePatDoc(all.doc);
  /* Nothing selected: beep 66, no article. */
  ScriptRun none = runSteps("addselnone", click(600, 400) + menu(1011, 15) + "key return\n");
  ASSERT_EQ(none.code, 0) << none.err;
  EXPECT_FALSE(hasArticle(none.garment, "back"));
  EXPECT_FALSE(hasArticle(none.garment, "front"));
  if (none.doc) disposePatDoc(none.doc);
}

TEST(FourCommandsE2E, ShowByRectangleBringsBackTheHiddenPatternItTouches) {
  /* Both hidden; the rectangle dragged over the back's corner only. */
  ScriptRun r = runSteps("showrect", "key a cmd\n" + menu(1003, 15) + menu(1003, 16) +
                                         drag(360, 280, 420, 330));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(countOf(r.trace, "notBuiltCmd"), 0) << r.trace;
  EXPECT_EQ(countOf(r.trace, "doUndoableCmd 27 "), 1) << r.trace;
  ASSERT_NE(r.doc, nullptr);
  EXPECT_FALSE(isPatHidden(patNamed(r.doc, "back")));
  EXPECT_TRUE(isPatHidden(patNamed(r.doc, "front")));
  disposePatDoc(r.doc);
}

TEST(FourCommandsE2E, PickObjectsOfStateTakesTheRectanglesPatternAsAHiddenCopy) {
  /* A state saved with the default name and shown (item 3 of the view submenu, after the
     current content and a separator); the rectangle holds the whole front; then the current
     content is shown again and saved. */
  ScriptRun r = runSteps("pickstate", menu(1010, 1) + "key return\n" + menu(29, 3) +
                                          menu(1010, 6) + drag(90, 190, 210, 270) + menu(29, 1));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(countOf(r.trace, "notBuiltCmd"), 0) << r.trace;
  EXPECT_EQ(countOf(r.trace, "doUndoableCmd 127 "), 1) << r.trace;
  ASSERT_NE(r.doc, nullptr);
  PatRec **copy = patNamed(r.doc, "front_", true);
  ASSERT_NE(copy, nullptr) << r.trace;
  EXPECT_TRUE(isPatHidden(copy));
  EXPECT_EQ(patNamed(r.doc, "back_", true), nullptr);
  disposePatDoc(r.doc);
}

TEST(FourCommandsE2E, DartCapAddsTheDartsPieceGradedBehindItsPattern) {
  /* The dart inserted through the Darts submenu (it stays selected), then Dart Cap. */
  const std::string dart = menu(19, 7) + click(150, 230) + click(100, 200) + click(200, 260) +
                           click(250, 150) + "key return\n";
  ScriptRun r = runSteps("dartcap", dart + menu(19, 6));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(countOf(r.trace, "notBuiltCmd"), 0) << r.trace;
  EXPECT_EQ(countOf(r.trace, "doUndoableCmd 106 "), 1) << r.trace;
  ASSERT_NE(r.doc, nullptr);
  PatRec **front = patNamed(r.doc, "front");
  ASSERT_NE(front, nullptr);
  ASSERT_NE((*front)->darts, nullptr);
  PatRec **piece = (*front)->next;
  ASSERT_NE(piece, nullptr);
  EXPECT_TRUE((*piece)->attrs & kAttrLinkedCopy);
  EXPECT_TRUE((*piece)->options & 0x01) << "marked as a dart piece";
  EXPECT_EQ(vertexCount(piece), 3);
  /* The apex is the dart's tip; the leg ends lie beyond the outline by the output settings'
     extension (2 cm, 10 model units) along the legs. */
  const DartRec *d = (*front)->darts;
  bool apex = false;
  double far = 0;
  for (VertexRec *v = (*piece)->outline; v; v = v->next) {
    if (distSqDPt(v->pos, d->tip->pos) < 1e-9) apex = true;
    far = std::max(far, sqrt(distSqDPt(v->pos, d->tip->pos)));
    if (v->next == (*piece)->outline) break;
  }
  EXPECT_TRUE(apex);
  EXPECT_NEAR(far, sqrt(distSqDPt(d->tip->pos, d->legStart->pos)) + 10, 1e-6);
  /* Graded like the pattern: its corners carry rules. */
  EXPECT_NE((*piece)->outline->gRule, nullptr);
  disposePatDoc(r.doc);
}

}  // namespace
