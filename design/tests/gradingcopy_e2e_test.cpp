// Copying grading and making size patterns in the whole program, under an event script: a
// graded document is opened, a vertex selected with the arrow, Grading > Copy Grading (x only)
// and a click on a graded vertex copy its x grading; Grading > Make Size Patterns with S, M
// and L adds the three named patterns. Each is one Undo step back to the bytes saved before.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

#include <string.h>

namespace {

/* Place 0 of the headless screen: a model point (zoom 1, unscrolled) shows here. */
constexpr int kViewX = 30 + 81, kViewY = 50 + 52;
/* Menu titles from 10 pixels in, 7 pixels a character plus 16: Vestamo File Edit Pattern
   View Grading. */
constexpr int kGradingLeft = 272;
const std::initializer_list<int> kGradingSeparators = {6, 17, 23, 27};
enum { kItemCopyX = 11, kItemMakeSizePats = 19 };

const char kStart[] =
    "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
    "key w cmd\nkey o cmd\ntext \"graded.PAT\"\nkey return\n";

std::string saveAs(const std::string &name) {
  return menuChoice(kFileLeft, itemMiddle(7)) + "text \"" + name + "\"\nkey return\n";
}
std::string gradingItem(int item) {
  return menuChoice(kGradingLeft, menuItemMiddle(item, kGradingSeparators));
}
std::string clickAt(double x, double y) {
  return "click " + std::to_string(kViewX + (int)x) + " " + std::to_string(kViewY + (int)y) + "\n";
}

/* The document file name read and written again by the test's writer, its bytes. */
std::string rewritten(const RunFolder &folder, const std::string &name) {
  PatDoc **kept = gCurPatDoc;
  gCurPatDoc = patfixture::readDocFile(folder.path(name));
  if (!gCurPatDoc || !patfixture::writeAndDisposeDoc(folder.path("again-" + name), kept)) {
    gCurPatDoc = kept;
    return "<unreadable " + name + ">";
  }
  return readFile(folder.path("again-" + name));
}

/* The same with the id counters of the document other. */
std::string withIdCounterOf(const RunFolder &folder, const std::string &name, const std::string &other) {
  PatDoc **ids = patfixture::readDocFile(folder.path(other));
  PatDoc **kept = gCurPatDoc;
  gCurPatDoc = patfixture::readDocFile(folder.path(name));
  if (!ids || !gCurPatDoc) {
    if (ids) disposePatDoc(ids);
    if (gCurPatDoc) disposePatDoc(gCurPatDoc);
    gCurPatDoc = kept;
    return "<unreadable " + name + ">";
  }
  (*gCurPatDoc)->nextPatId = (*ids)->nextPatId;
  (*gCurPatDoc)->nextAnnotId = (*ids)->nextAnnotId;
  (*gCurPatDoc)->nextImageId = (*ids)->nextImageId;
  disposePatDoc(ids);
  if (!patfixture::writeAndDisposeDoc(folder.path("ids-" + name), kept)) return "<unwritable>";
  return readFile(folder.path("ids-" + name));
}

// The selected vertex gets the clicked vertex's dx in every size and dy 0; the trace shows
// command 43 once and no stand-in.
TEST(GradingCopyE2E, CopyXOnlyOntoAnUngradedVertex) {
  RunFolder folder("gradingcopy");
  const std::vector<patfixture::Box> boxes = {{"front", 20, 20, 120, 100}, {"back", 160, 20, 260, 100}};
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("full.PAT"), boxes, {"XS", "S", "M", "L", "XL"}, 2));
  {
    /* The target vertex has no rule of its own. */
    PatDoc **kept = gCurPatDoc;
    gCurPatDoc = patfixture::readDocFile(folder.path("full.PAT"));
    ASSERT_NE(gCurPatDoc, nullptr);
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      for (VertexRec *v = (*p)->outline;;) {
        if (v->pos.x == 160 && v->pos.y == 20) {
          disposeGRule(v->gRule);
          v->gRule = nullptr;
        }
        if ((v = v->next) == (*p)->outline) break;
      }
    ASSERT_TRUE(patfixture::writeAndDisposeDoc(folder.path("graded.PAT"), kept));
  }
  folder.write("script.txt", std::string(kStart) + saveAs("base.PAT") + clickAt(160, 20) +
                                 gradingItem(kItemCopyX) + clickAt(120, 100) +
                                 saveAs("copied.PAT") + "key z cmd\n" + saveAs("undone.PAT"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "doUndoableCmd 43 "), 1) << trace;
  EXPECT_EQ(countOf(trace, "enterGradeModeCmd"), 0) << trace;

  PatDoc **copied = patfixture::readDocFile(folder.path("copied.PAT"));
  ASSERT_NE(copied, nullptr);
  GRuleRec **r = patfixture::ruleAt(copied, 160, 20);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ((*r)->sizeCount, 5);
  for (int i = 0; i < 5; i++) {
    EXPECT_DOUBLE_EQ((*r)->deltas[i].x, i - 2.0) << i;  /* the source corner moves (1, 1) a size */
    EXPECT_DOUBLE_EQ((*r)->deltas[i].y, 0.0) << i;
  }
  disposePatDoc(copied);
  const std::string base = readFile(folder.path("base.PAT"));
  ASSERT_FALSE(base.empty());
  EXPECT_TRUE(readFile(folder.path("undone.PAT")) == base) << "one Undo gives back the saved bytes";
}

// Make Size Patterns with every size of S, M and L picked: the saved document holds Back_S,
// Back_M and Back_L besides Back, Back_S reshaped to its size; one Undo gives back the bytes
// (the id counter aside).
TEST(GradingCopyE2E, MakeSizePatternsNamesThem) {
  RunFolder folder("sizepats");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("graded.PAT"), {{"Back", 20, 20, 120, 100}},
                                     {"S", "M", "L"}, 1));
  folder.write("script.txt", std::string(kStart) + saveAs("base.PAT") + "key a cmd\n" +
                                 gradingItem(kItemMakeSizePats) + "key return\n" +
                                 saveAs("made.PAT") + "key z cmd\n" + saveAs("undone.PAT"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "doUndoableCmd 101 "), 1) << trace;

  PatDoc **made = patfixture::readDocFile(folder.path("made.PAT"));
  ASSERT_NE(made, nullptr);
  for (const char *name : {"Back", "Back_S", "Back_M", "Back_L"})
    EXPECT_NE(findPatByName(name, made), nullptr) << name;
  PatRec **small = nullptr;
  for (PatRec **p = (*made)->firstPat; p; p = (*p)->next)
    if (strcmp((*p)->name, "Back_S") == 0) small = p;
  if (small) {
    /* Back's first corner moves (-1, -1) cm a size: size S, one below the base, lies 1 cm in. */
    EXPECT_DOUBLE_EQ((*small)->outline->pos.x, 25);
    EXPECT_DOUBLE_EQ((*small)->outline->pos.y, 25);
  }
  disposePatDoc(made);
  const std::string base = readFile(folder.path("base.PAT"));
  ASSERT_FALSE(base.empty());
  /* Undo never hands out an id again, so the document's id counter stays where the command
     left it; everything else is the saved bytes. */
  EXPECT_TRUE(withIdCounterOf(folder, "undone.PAT", "base.PAT") == rewritten(folder, "base.PAT"))
      << "one Undo gives back the saved bytes but for the id counter";
}

}  // namespace
