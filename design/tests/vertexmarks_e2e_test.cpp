// Marks of vertices that a pattern file keeps, in the whole program under event scripts: a
// corner marked as the second point (Points > Mark Second Point) is saved, and after the file
// is closed and opened again Points > Clear Second Points finds the mark and clears it, where a
// document without one only beeps; an inner point made a drill hole (Points > Point Type) is
// saved with its type.
#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"

#include "geometry/vertex.h"
#include "patmodel/ringutil.h"

namespace {

using namespace patwin;

const std::vector<patfixture::Box> kaBox = {{"front", 100, 200, 200, 260}};
constexpr double kCornerX = 200, kCornerY = 260;

std::string menu(int id, int item) {
  return "menu " + std::to_string(id) + " " + std::to_string(item) + "\n";
}

long marksInFile(const std::string &path) {
  PatDoc **doc = patfixture::readDocFile(path);
  if (!doc) return -1;
  long n = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    VertexRec *v = (*p)->outline;
    do {
      if (v->flags2 & kVFlag2StartMark) n++;
      v = v->next;
    } while (v && v != (*p)->outline);
  }
  disposePatDoc(doc);
  return n;
}

TEST(VertexMarksE2E, ASecondPointIsSavedAndFoundWhenTheFileIsOpenedAgain) {
  struct Case {
    const char *zName;
    std::string mark;  /* the steps before the first save */
    long marks;        /* second points in the saved file */
    long cleared;      /* Clear Second Points recorded after reopening */
  };
  const Case cases[] = {
      {"marks_second", click(kCornerX, kCornerY) + menu(1009, 4), 1, 1},
      {"marks_none", "", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.zName);
    RunFolder folder(c.zName);
    ASSERT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, {"XS", "S", "M", "L", "XL"}, 2));
    const TracedRun run = runTraced(
        folder, openDocument("boxes.PAT") + c.mark + click(600, 500) + "key s cmd\n" +
                    "key w cmd\nkey o cmd\ntext \"boxes.PAT\"\nkey return\n" + "key a cmd\n" +
                    menu(1009, 5) + "key s cmd\n");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(countOf(run.trace, "doUndoableCmd 116 "), c.marks) << run.trace;
    EXPECT_EQ(countOf(run.trace, "doUndoableCmd 117 "), c.cleared) << run.trace;
    /* Cleared and saved again: the file holds no mark any more. */
    EXPECT_EQ(marksInFile(folder.path("boxes.PAT")), 0);
  }
}

TEST(VertexMarksE2E, TheSavedFileHoldsTheSecondPoint) {
  RunFolder folder("marks_saved");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, {"XS", "S", "M", "L", "XL"}, 2));
  const TracedRun run = runTraced(folder, openDocument("boxes.PAT") + click(kCornerX, kCornerY) +
                                              menu(1009, 4) + click(600, 500) + "key s cmd\n");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(countOf(run.trace, "doUndoableCmd 116 "), 1) << run.trace;
  EXPECT_EQ(marksInFile(folder.path("boxes.PAT")), 1);
}

/* The vertex tool's third variant (402, inner points): its button option-clicked twice from
   the arrow, each option-click stepping to the next variant. */
std::string innerPointTool(void) {
  return "click " + at(toolButton(0)) + "\nclick " + at(toolButton(4), "option") + "\nclick " +
         at(toolButton(4), "option") + "\n";
}

TEST(VertexMarksE2E, AnInnerPointsTypeIsSaved) {
  RunFolder folder("marks_type");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, {"XS", "S", "M", "L", "XL"}, 2));
  const DialogAt d = ruled(260, 160);
  const TracedRun run = runTraced(
      folder, openDocument("boxes.PAT") + innerPointTool() + click(150, 230) + "click " +
                  at(toolButton(0)) + "\n" + click(150, 230) + menu(1009, 1) +
                  clickAt(d, 88, 30, 106, 240) + "key return\n" + click(600, 500) + "key s cmd\n");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(countOf(run.trace, "doUndoableCmd 112 "), 1) << run.trace;
  PatDoc **doc = patfixture::readDocFile(folder.path("boxes.PAT"));
  ASSERT_NE(doc, nullptr);
  long drillHoles = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    VertexRec *v = (*p)->innerPoints;
    while (v) {
      if (v->pos.x == 150 && v->pos.y == 230 && (v->flags2 & kVFlag2PointType3)) drillHoles++;
      v = v->next == (*p)->innerPoints ? nullptr : v->next;
    }
  }
  disposePatDoc(doc);
  EXPECT_EQ(drillHoles, 1);
}

}  // namespace
