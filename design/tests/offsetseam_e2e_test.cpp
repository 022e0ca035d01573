// The offset and seam commands of the Arrange menu in the whole program, under event scripts:
// the split line parallel to a selected edge, typed into the offset dialog, is saved 2 cm inside
// the pattern; a seam width of 1 cm typed for one edge gives a saved cut line 5 model units
// outside that edge; a width of 0.05 cm is refused with its beep and changes nothing.
#include <math.h>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"
#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/ringedit.h"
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

namespace {

using namespace patwin;

/* The two rings of the saved box after a seam width: the one where the box was drawn and the
   other; which of them the pattern holds as its cut line; the other ring's top edge. */
struct SeamSides {
  bool drawnKept = false;      /* one ring has exactly the drawn corners */
  bool cutIsDrawn = false;     /* that ring is the pattern's cut line */
  double otherTop = 0;         /* the other ring's topmost y */
  bool otherElseOnDrawn = false;
};

bool isDrawnBox(VertexRec *first) {
  if (!first) return false;
  int n = 0;
  bool all = true;
  VertexRec *v = first;
  do {
    n++;
    const double x = v->pos.x, y = v->pos.y;
    all = all && (x == 20 || x == 220) && (y == 20 || y == 180);
    v = v->next;
  } while (v != first && n < 100);
  return all && n == 4;
}

SeamSides seamSidesOf(PatRec **p) {
  SeamSides s;
  VertexRec *outline = (*p)->outline, *cut = (*p)->cutLine;
  if (!cut) return s;
  const bool exchanged = ((*p)->seamMode & kSeamExchanged) != 0;
  VertexRec *cutRing = exchanged ? outline : cut;
  VertexRec *drawn = isDrawnBox(outline) ? outline : isDrawnBox(cut) ? cut : nullptr;
  if (!drawn) return s;
  s.drawnKept = true;
  s.cutIsDrawn = drawn == cutRing;
  VertexRec *other = drawn == outline ? cut : outline;
  double top = 1e9, bottom = -1e9, left = 1e9, right = -1e9;
  VertexRec *v = other;
  do {
    top = fmin(top, v->pos.y);
    bottom = fmax(bottom, v->pos.y);
    left = fmin(left, v->pos.x);
    right = fmax(right, v->pos.x);
    v = v->next;
  } while (v != other);
  s.otherTop = top;
  s.otherElseOnDrawn = fabs(bottom - 180) < 1e-6 && fabs(left - 20) < 1e-6 && fabs(right - 220) < 1e-6;
  return s;
}

/* The box as a new pattern starts by default: its outline is its cut line. */
void seamOnOutlineIsCut(PatRec **pat, const patfixture::Box &) {
  (*pat)->seamMode = (uint8_t)((*pat)->seamMode | kSeamFollows | kSeamExchanged);
}

/* Runs the folder's script on its box and checks the saved box: the drawn outline kept, as
   the cut line (the other line 5 units inside at the top edge) or as the sew line (5 outside). */
void expectDrawnOutlineKept(const RunFolder &folder, bool outlineIsCut) {
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  PatDoc **doc = patfixture::readDocFile(folder.path("box.PAT"));
  ASSERT_NE(doc, nullptr);
  const SeamSides s = seamSidesOf((*doc)->firstPat);
  EXPECT_TRUE(s.drawnKept) << "the drawn outline moved";
  EXPECT_EQ(s.cutIsDrawn, outlineIsCut) << "the drawn outline's role";
  EXPECT_NEAR(s.otherTop, outlineIsCut ? 25 : 15, 1e-6) << "the other line's top edge";
  EXPECT_TRUE(s.otherElseOnDrawn);
  disposePatDoc(doc);
}

/* Dialog 411's inside option: a click on its box in the ruled dialog. */
const std::string kInsideOption = clickAt(ruled(340, 160), 76, 20, 94, 40);

/* A 1 cm width typed for the top edge leaves the drawn outline where it was drawn: without the
   inside option the sew line is the drawn outline and the cut line lies 1 cm (5 units) outside
   it; with the option the drawn outline is the cut line and the sew line lies 1 cm inside. That
   holds whichever role the outline had before. */
TEST(OffsetSeamE2E, TheSeamWidthGoesOutsideTheDrawnOutlineUnlessTakenInside) {
  struct Case {
    const char *zName;
    bool outlineWasCut;
    bool inside;
  };
  const Case aCase[] = {{"sewoutside", false, false},
                        {"sewinside", false, true},
                        {"cutoutside", true, false},
                        {"cutinside", true, true}};
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.zName);
    RunFolder folder(std::string("seamside_") + c.zName);
    ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1,
                                       c.outlineWasCut ? seamOnOutlineIsCut : seamOn));
    folder.write("script.txt", openDocument("box.PAT") + selectTopEdge() + kSeamWidthItem +
                                   "text \"1\"\n" + (c.inside ? kInsideOption : "") +
                                   "key return\nkey s cmd\n");
    expectDrawnOutlineKept(folder, c.inside);
  }
}

/* Pattern Seam Settings names the outline's role and leaves the outline where it lies: after a
   1 cm width, the outline made the cut line keeps its corners and the sew line goes 1 cm
   inside; made the sew line, the cut line goes 1 cm outside. */
TEST(OffsetSeamE2E, TheOutlinesRoleChosenInSeamSettingsLeavesItWhereItLies) {
  const std::string kSeamSettingsItem = menuChoice(kArrangeTitle, menuItemMiddle(20, kaArrangeSeparators));
  const DialogAt settings = ruled(320, 190);
  struct Case {
    const char *zName;
    bool inside;     /* the width taken inside: the outline starts as the cut line */
    bool chooseCut;  /* the role chosen afterwards */
  };
  const Case aCase[] = {{"tocut", false, true}, {"tosew", true, false}};
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.zName);
    RunFolder folder(std::string("seamrole_") + c.zName);
    ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1, seamOn));
    const std::string radio = c.chooseCut ? clickAt(settings, 64, 30, 82, 50) : clickAt(settings, 88, 30, 106, 50);
    folder.write("script.txt", openDocument("box.PAT") + selectTopEdge() + kSeamWidthItem +
                                   "text \"1\"\n" + (c.inside ? kInsideOption : "") + "key return\n" +
                                   kSeamSettingsItem + radio + "key return\nkey s cmd\n");
    expectDrawnOutlineKept(folder, c.chooseCut);
  }
}

}  // namespace

namespace {

using namespace patwin;

/* The box with a notch on its left edge at (20, 100) whose direction is set into the piece,
   as an imported notched piece has them; the notch is the ring's last vertex, so the graded
   corners stay the first four. */
void seamOnNotched(PatRec **pat, const patfixture::Box &box) {
  seamOn(pat, box);
  VertexRec *last = (*pat)->outline->prev;
  VertexRec *n = addVertexOnEdge(makeDPt(20, 100), last->outEdge, kVertexCorner, 0.25, 0);
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(makeNotchVertex(n, 0), 1);
  setNotchDirToward(n, n->pos, makeDPt(30, 100), 10);
}

/* A seam allowance of 1 cm on every edge of a piece with a notch pointing into it: the cut
   line's notch lies on the cut line next to the notch, 5 units out from the left edge, and
   points into the piece (not on the right-hand side of the cut line, across the piece). */
TEST(OffsetSeamE2E, ANotchPointingIntoThePieceIsCarriedToTheCutLineBesideIt) {
  RunFolder folder("seamnotch");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1, seamOnNotched));
  folder.write("script.txt", openDocument("box.PAT") + "key a cmd\n" + kSeamWidthItem +
                                 "text \"1\"\nkey return\nkey s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  PatDoc **doc = patfixture::readDocFile(folder.path("box.PAT"));
  ASSERT_NE(doc, nullptr);
  PatRec **p = (*doc)->firstPat;
  ASSERT_NE((*p)->cutLine, nullptr);
  int notches = 0;
  VertexRec *v = (*p)->cutLine;
  do {
    if (v->kind == kVertexCurve && v->dirPoint) {
      notches++;
      EXPECT_NEAR(v->pos.x, 15, 1e-6);
      EXPECT_NEAR(v->pos.y, 100, 1e-6);
      EXPECT_GT(v->dirPoint->x, v->pos.x) << "the notch points into the piece";
    }
    v = v->next;
  } while (v != (*p)->cutLine);
  EXPECT_EQ(notches, 1);
  disposePatDoc(doc);
}

}  // namespace
