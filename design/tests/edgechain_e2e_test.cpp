// Edge picking and the edit commands of corners and points in the whole program, under event
// scripts: the edge-chain tool traces a new pattern from four clicked edges (and Undo takes it
// back), Pattern > Add Point rounds a selected corner with the lengths typed into its dialog,
// and Tools > New Point Information gives two selected points one group; each run saves the
// document, which the program's own reader reads back.
#include <math.h>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"
#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/pointinfo.h"
#include "geometry/spline.h"

namespace {

using namespace patwin;

const std::string kUndo = menuChoice(kEditTitle, menuItemMiddle(1, {3, 8, 11, 14, 18}));
const std::string kRoundCorner = menuChoice(kPatternTitle, menuItemMiddle(8, {3, 9, 13, 16, 19, 23}));
const std::string kNewPointInfo =
    menuChoice(kToolsTitle, menuItemMiddle(28, {6, 9, 16, 18, 22, 27}));

/* One box 20..220 by 20..180. */
const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 220, 180}};
const std::vector<const char *> kazSize = {"S", "M", "L"};

/* An outline vertex of pat lies at (x, y). */
bool hasPt(PatRec **pat, double x, double y) {
  // The walk starts from a vertex that must exist, and it ends either back at that vertex or at a
  // nil next, so a closed ring and an open chain both finish. Coordinates are compared within
  // 1e-6, since they have been through a save and a read.
  VertexRec *first = (*pat)->outline, *v = first;
  do {
    if (fabs(v->pos.x - x) < 1e-6 && fabs(v->pos.y - y) < 1e-6) return true;
    v = v->next;
  } while (v && v != first);
  return false;
}
int countPats(PatDoc **doc) {
  // Patterns form a nil-ended list of handles, so an empty document gives 0.
  int n = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) n++;
  return n;
}

/* The chain tool, then the box's four edges clicked in ring order. */
std::string traceTheBox() {
  // Each click falls on the middle of an edge, as far from both corners as it can be: x = (20 +
  // 220) / 2 = 120 for top and bottom, y = (20 + 180) / 2 = 100 for the sides.
  return "click " + at(toolButton(14)) + "\n" + click(120, 20) + click(220, 100) + click(120, 180) +
         click(20, 100);
}

TEST(EdgeChainE2E, FourClickedEdgesAddAPatternAndUndoTakesItBack) {
  for (bool undo : {false, true}) {
    // Each pass has its own folder, so both start from a freshly written box.PAT.
    RunFolder folder(undo ? "chainundo" : "chain");
    ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1));
    // Undo comes between the trace and the save, so the file read back holds the state after it.
    // The save goes over box.PAT itself.
    folder.write("script.txt", openDocument("box.PAT") + traceTheBox() + "wait seconds 1\n" +
                                   (undo ? kUndo : std::string()) + "key s cmd\n");
    Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                        {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
    ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
    const std::string trace = readFile(folder.path("trace.txt"));
    // The four clicks must end in a single command, in both passes. In the undo pass this is what
    // shows that a pattern was made at all, because the saved count of 1 would be the same had the
    // clicks done nothing. The space after 66 keeps longer numbers from matching.
    EXPECT_EQ(countOf(trace, "doUndoableCmd 66 "), 1) << trace;
    PatDoc **doc = patfixture::readDocFile(folder.path("box.PAT"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(countPats(doc), undo ? 1 : 2) << trace;
    if (!undo) {
      PatRec **made = (*doc)->firstPat;
      // The traced pattern is found by its name differing from the box's, so the test depends
      // neither on list order nor on the name it was given.
      for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
        if (strcmp((*p)->name, "front") != 0) made = p;
      // Four edges closed into a ring share their corners, so the starting corner must not appear
      // twice.
      EXPECT_EQ(countVertices((*made)->outline), 4);
      for (DPoint c : {DPoint{20, 20}, DPoint{220, 20}, DPoint{220, 180}, DPoint{20, 180}})
        EXPECT_TRUE(hasPt(made, c.x, c.y)) << c.x << "," << c.y;
    }
    disposePatDoc(doc);
  }
}

TEST(EdgeChainE2E, AddPointRoundsTheSelectedCornerWithTheTypedLengths) {
  RunFolder folder("roundcorner");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1));
  // The corner has to be selected before the menu choice. Tab then moves from the first length to
  // the second, and Return accepts the dialog before the save.
  folder.write("script.txt", openDocument("box.PAT") + "click " + at(toolButton(0)) + "\n" +
                                 click(20, 20) + kRoundCorner + "text \"2\"\nkey tab\ntext \"2\"\n"
                                 "key return\nkey s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  PatDoc **doc = patfixture::readDocFile(folder.path("box.PAT"));
  ASSERT_NE(doc, nullptr);
  PatRec **p = (*doc)->firstPat;
  // One corner gives way to two points, so 4 - 1 + 2 = 5.
  EXPECT_EQ(countVertices((*p)->outline), 5) << trace;
  // A typed length of 2 comes to 10 document units here: 20 + 10 = 30.
  EXPECT_TRUE(hasPt(p, 20, 30)) << "2 cm down the left edge";
  EXPECT_TRUE(hasPt(p, 30, 20)) << "2 cm along the top edge";
  EXPECT_FALSE(hasPt(p, 20, 20)) << "the corner itself is gone";
  bool through = false;
  VertexRec *v = (*p)->outline;
  do {
    // Every edge of the ring is searched, as the outline may start at any vertex. The node loop
    // stops before index count - 1, so a count of 3 looks at nodes 0 and 1.
    EdgeRec *e = v->outEdge;
    if (e->curveType == kCurveSpline && e->spline) {
      const DPoint *nodes = (const DPoint *)*e->spline->nodes;
      for (long k = 0; k <= e->spline->count - 2; k++)
        through |= fabs(nodes[k].x - 22.25) < 1e-6 && fabs(nodes[k].y - 22.25) < 1e-6;
    }
    v = v->next;
  } while (v != (*p)->outline);
  EXPECT_TRUE(through) << "the spline passes the moved corner (22.25, 22.25)";
  disposePatDoc(doc);
}

TEST(EdgeChainE2E, NewPointInformationOnTwoPointsWritesOneGroup) {
  RunFolder folder("pointinfo");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1));
  // The shift click adds the second corner to the selection, so the command gets both points at
  // once.
  folder.write("script.txt", openDocument("box.PAT") + "click " + at(toolButton(0)) + "\n" +
                                 click(20, 20) + click(220, 20, "shift") + kNewPointInfo +
                                 "key return\nkey s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "doUndoableCmd 85 "), 1) << trace;
  PatDoc **doc = patfixture::readDocFile(folder.path("box.PAT"));
  ASSERT_NE(doc, nullptr);
  std::vector<int32_t> numbers;
  VertexRec *v = (*(*doc)->firstPat)->outline;
  do {
    // Vertices without point information are passed over, so a size of 2 also shows that the other
    // two corners were left alone.
    if (v->info) numbers.push_back(v->info->number);
    v = v->next;
  } while (v != (*(*doc)->firstPat)->outline);
  // This has to stop the test on failure, because the next check indexes both entries. Only their
  // equality matters, not which number the group got.
  ASSERT_EQ(numbers.size(), 2u) << trace;
  EXPECT_EQ(numbers[0], numbers[1]) << "one group";
  disposePatDoc(doc);
}

}  // namespace
