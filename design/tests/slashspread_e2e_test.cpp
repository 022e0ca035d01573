// Slash and spread and spirals in the whole program, under event scripts: Tools > Slash and
// Spread with the top and bottom edges of a box and two slashes of 1 cm widens the saved outline
// by 2 cm, and Undo gives the saved outline back point for point; Tools > Spiral Pattern and a click
// place a band of the dialog's size.
#include <math.h>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"
#include "geometry/bound.h"
#include "geometry/edge.h"

namespace {

using namespace patwin;

const std::string kUndo = menuChoice(kEditTitle, menuItemMiddle(1, {3, 8, 11, 14, 18}));
const std::string kSlashSpread = menuChoice(kToolsTitle, menuItemMiddle(14, {6, 9, 16, 18, 22, 27}));
const std::string kSpiral = menuChoice(kToolsTitle, menuItemMiddle(5, {6, 9, 16, 18, 22, 27}));

/* One box 20..220 by 20..180. */
const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 220, 180}};
const std::vector<const char *> kazSize = {"S", "M", "L"};

// Measures vertices only, so the bulge of a curved edge would not count. The pattern's
// pendingOffset is left out: it shifts lo and hi alike and cancels in hi - lo. The outline must
// not be null, since the first vertex is read before any test.
void extentX(PatRec **pat, double *lo, double *hi) {
  *lo = 1e300, *hi = -1e300;
  // Starting from 1e300 and -1e300, the first vertex sets both bounds.
  VertexRec *v = (*pat)->outline;
  do {
    *lo = fmin(*lo, v->pos.x);
    *hi = fmax(*hi, v->pos.x);
    v = v->next;
  } while (v != (*pat)->outline);
}

/* The outline of the document's first pattern, point by point. */
std::vector<DPoint> firstOutline(const std::string &path) {
  std::vector<DPoint> out;
  PatDoc **doc = patfixture::readDocFile(path);
  if (!doc) return out;
  // The points are copied out by value because the vertices go away with the document below. An
  // unreadable file or a document without patterns gives an empty vector.
  if (PatRec **p = (*doc)->firstPat) {
    VertexRec *v = (*p)->outline;
    do out.push_back(v->pos), v = v->next;
    while (v != (*p)->outline);
  }
  disposePatDoc(doc);
  return out;
}

TEST(SlashSpreadE2E, TwoSlashesOfOneCentimetreWidenTheBoxAndUndoGivesTheOutlineBack) {
  for (bool undo : {false, true}) {
    RunFolder folder(undo ? "spreadundo" : "spread");
    ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1));
    // Read before the run, because the script's last step saves over box.PAT.
    const std::vector<DPoint> original = firstOutline(folder.path("box.PAT"));
    // Both clicks are at x = 120, the middle of the top and bottom edges, which run from 20 to
    // 220. The two runs differ only in the Undo step before the save.
    folder.write("script.txt", openDocument("box.PAT") + kSlashSpread + click(120, 20) +
                                   click(120, 180) + "text \"2\"\nkey tab\ntext \"1\"\nkey tab\n"
                                   "text \"1\"\nkey return\nwait seconds 1\n" +
                                   (undo ? kUndo : std::string()) + "key s cmd\n");
    Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                        {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
    ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
    const std::string trace = readFile(folder.path("trace.txt"));
    // The space after the number keeps a longer one such as 920 from matching. Undo must not log
    // the command a second time, so both runs expect 1.
    EXPECT_EQ(countOf(trace, "doUndoableCmd 92 "), 1) << trace;
    if (undo) {
      const std::vector<DPoint> back = firstOutline(folder.path("box.PAT"));
      ASSERT_EQ(back.size(), original.size()) << trace;
      // Exact comparison, without a tolerance: Undo has to bring back the very same coordinates.
      for (size_t i = 0; i < back.size(); i++) {
        EXPECT_EQ(back[i].x, original[i].x) << i;
        EXPECT_EQ(back[i].y, original[i].y) << i;
      }
      continue;
    }
    PatDoc **doc = patfixture::readDocFile(folder.path("box.PAT"));
    ASSERT_NE(doc, nullptr);
    PatRec **p = (*doc)->firstPat;
    ASSERT_NE(p, nullptr);
    double lo = 0, hi = 0;
    extentX(p, &lo, &hi);
    // The box is 220 - 20 = 200 wide, and 2 slashes of 5 units add 10, giving 210.
    EXPECT_NEAR(hi - lo, 200 + 10, 1e-6) << "two slashes of 1 cm (5 units) each" << trace;
    // Four corners and four more vertices for each slash make 12.
    EXPECT_EQ(countVertices((*p)->outline), 4 + 2 * 4) << trace;
    disposePatDoc(doc);
  }
}

TEST(SlashSpreadE2E, TheSpiralItemAndAClickPlaceABandOfTheDialogsSize) {
  RunFolder folder("spiral");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1));
  /* By turns, 2 half turns, width 4 cm. */
  folder.write("script.txt", openDocument("box.PAT") + kSpiral + click(400, 300) +
                                 "text \"4\"\nkey tab\nkey tab\ntext \"2\"\nkey return\n"
                                 "wait seconds 1\nkey s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "doUndoableCmd 3 "), 1) << trace;
  PatDoc **doc = patfixture::readDocFile(folder.path("box.PAT"));
  ASSERT_NE(doc, nullptr);
  PatRec **band = nullptr;
  int n = 0;
  // The band is found by not being named front, so its place in the list does not matter.
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next, n++)
    if (strcmp((*p)->name, "front") != 0) band = p;
  EXPECT_EQ(n, 2);
  ASSERT_NE(band, nullptr);
  VertexRec *first = (*band)->outline;
  // Two arcs in a row need three vertices, and the band has two such sides: 6.
  EXPECT_EQ(countVertices(first), 2 * 3) << "two arcs inside, two outside";
  int ends = 0;
  VertexRec *v = first;
  do {
    // The edges that are not splines are the band's two ends. Each runs from v to v->next, and 4
    // cm at 5 units per cm is 20.
    if (v->outEdge->curveType != kCurveSpline) {
      ends++;
      EXPECT_NEAR(hypot(v->next->pos.x - v->pos.x, v->next->pos.y - v->pos.y), 20, 1e-6)
          << "the band is 4 cm wide";
    }
    v = v->next;
  } while (v != first);
  // Without this count, an outline of splines alone would pass with no width checked.
  EXPECT_EQ(ends, 2);
  disposePatDoc(doc);
}

}  // namespace
