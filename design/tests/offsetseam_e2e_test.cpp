// The offset and seam commands of the Arrange menu in the whole program, under event scripts:
// the split line parallel to a selected edge, typed into the offset dialog, is saved 2 cm inside
// the pattern; a seam width of 1 cm typed for one edge gives a saved cut line 5 model units
// outside that edge; a width of 0.05 cm is refused with its beep and changes nothing.
#include <math.h>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"
#include "geometry/bound.h"
#include "patmodel/split.h"

namespace {

using namespace patwin;

/* Menu titles from 10 pixels in, 7 pixels a character plus 16: Vestamo File Edit Pattern View
   Grading Arrange. */
constexpr int kArrangeTitle = 337;
const std::initializer_list<int> kaArrangeSeparators = {6, 10, 14, 23, 27};
const std::string kOffsetLineItem = menuChoice(kArrangeTitle, menuItemMiddle(11, kaArrangeSeparators));
const std::string kSeamWidthItem = menuChoice(kArrangeTitle, menuItemMiddle(15, kaArrangeSeparators));

/* One box 20..220 by 20..180 with its seam allowance on and its outline the sew line, graded
   over three sizes. */
const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 220, 180}};
const std::vector<const char *> kazSize = {"S", "M", "L"};
void seamOn(PatRec **pat, const patfixture::Box &) {
  (*pat)->seamMode = (uint8_t)(((*pat)->seamMode | kSeamFollows) & ~kSeamExchanged);
}

/* The selection tool, then a click on the middle of the box's edge at y = 20. */
std::string selectTopEdge() { return "click " + at(toolButton(0)) + "\n" + click(120, 20); }

struct SavedRun {
  std::string trace;
  PatDoc **doc = nullptr;
};

SavedRun runScript(const char *zName, const std::string &steps) {
  RunFolder folder(zName);
  SavedRun out;
  EXPECT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1, seamOn));
  folder.write("script.txt", openDocument("box.PAT") + selectTopEdge() + steps + "key s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  EXPECT_EQ(finish(run), 0) << readFile(run.errPath);
  out.trace = readFile(folder.path("trace.txt"));
  out.doc = patfixture::readDocFile(folder.path("box.PAT"));
  return out;
}

TEST(OffsetSeamE2E, TheSplitLineParallelToTheEdgeIsSavedTwoCentimetresInside) {
  SavedRun r = runScript("offsetline", kOffsetLineItem + "text \"2\"\nkey return\n");
  EXPECT_EQ(countOf(r.trace, "doUndoableCmd 56 "), 1) << r.trace;
  ASSERT_NE(r.doc, nullptr);
  PatRec **p = (*r.doc)->firstPat;
  ASSERT_TRUE(patHasSplit(p)) << r.trace;
  VertexRec *a = (*p)->split->ring, *b = a->prev;
  EXPECT_NEAR(a->pos.y, 30, 1e-6);
  EXPECT_NEAR(b->pos.y, 30, 1e-6);
  EXPECT_NEAR(fmin(a->pos.x, b->pos.x), 20, 1e-6);
  EXPECT_NEAR(fmax(a->pos.x, b->pos.x), 220, 1e-6);
  disposePatDoc(r.doc);
}

TEST(OffsetSeamE2E, AnEdgeWidthOfOneCentimetreGivesACutLineFiveUnitsOut) {
  SavedRun r = runScript("seamwidth", kSeamWidthItem + "text \"1\"\nkey return\n");
  EXPECT_EQ(countOf(r.trace, "doUndoableCmd 59 "), 1) << r.trace;
  ASSERT_NE(r.doc, nullptr);
  PatRec **p = (*r.doc)->firstPat;
  ASSERT_NE((*p)->cutLine, nullptr) << r.trace;
  /* The cut line lies 5 units outside the outline along the edge, and on it elsewhere. */
  auto box = [](VertexRec *first, double *minY, double *maxY, double *minX, double *maxX) {
    *minY = *minX = 1e9;
    *maxY = *maxX = -1e9;
    VertexRec *v = first;
    do {
      *minY = fmin(*minY, v->pos.y);
      *maxY = fmax(*maxY, v->pos.y);
      *minX = fmin(*minX, v->pos.x);
      *maxX = fmax(*maxX, v->pos.x);
      v = v->next;
    } while (v != first);
  };
  double cy0, cy1, cx0, cx1, oy0, oy1, ox0, ox1;
  box((*p)->cutLine, &cy0, &cy1, &cx0, &cx1);
  box((*p)->outline, &oy0, &oy1, &ox0, &ox1);
  EXPECT_NEAR(oy0 - cy0, 5, 1e-6) << "the edge's side";
  EXPECT_NEAR(cy1, oy1, 1e-6) << "the other sides have no width";
  EXPECT_NEAR(cx0, ox0, 1e-6);
  EXPECT_NEAR(cx1, ox1, 1e-6);
  disposePatDoc(r.doc);
}

TEST(OffsetSeamE2E, AWidthOfAFewHundredthsIsRefusedAndChangesNothing) {
  SavedRun r = runScript("seamtoosmall", kSeamWidthItem + "text \"0.05\"\nkey return\nwait beep 113\nkey escape\n");
  EXPECT_EQ(countOf(r.trace, "doUndoableCmd 59 "), 0) << r.trace;
  ASSERT_NE(r.doc, nullptr);
  PatRec **p = (*r.doc)->firstPat;
  EXPECT_EQ((*p)->cutLine, nullptr);
  VertexRec *v = (*p)->outline;
  do {
    EXPECT_EQ(v->outEdge->ringSeamWidth, 0.0);
    v = v->next;
  } while (v != (*p)->outline);
  disposePatDoc(r.doc);
}

}  // namespace
