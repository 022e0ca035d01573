// The point grading dialog in the whole program, under an event script: a double click on a
// graded vertex opens it, a step typed into one size's dx and OK grade that size and the sizes
// interpolated from it; the dialog opened again and left with an untouched OK records nothing
// and changes no byte; an Apply followed by Cancel gives the earlier rule back.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

namespace {

/* Place 0 of the headless screen: a model point (zoom 1, unscrolled) shows here. */
constexpr int kViewX = 30 + 81, kViewY = 50 + 52;

const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 220, 180}};
const std::vector<const char *> kazSize = {"XS", "S", "M", "L", "XL"};

/* Dialog 402 as placed by the rule: 580 by 382 pixels; rows of 20 pixels from 30 down. */
const DialogAt kDialog = ruled(580, 382);
std::string rowDx(int row) {
  /* The right end of the field, so that the caret lands after its text. */
  const int top = 30 + 20 * row;
  return clickAt(kDialog, top, 160, top + 18, 170);
}
std::string retype(int row, const char *value) {
  std::string s = rowDx(row);
  for (int i = 0; i < 8; i++) s += "key delete\n";
  return s + "text \"" + value + "\"\n";
}
const std::string kApply = clickAt(kDialog, 150, 410, 170, 500);

std::string saveAs(const std::string &name) {
  return menuChoice(kFileLeft, itemMiddle(7)) + "text \"" + name + "\"\nkey return\n";
}

/* A new garment (its first pattern's name question cancelled, the window closed), then the
   fixture opened; a click on the box's bottom right corner. */
const std::string kOpenGraded =
    "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
    "key w cmd\nkey o cmd\ntext \"graded.PAT\"\nkey return\n";
const std::string kCornerClick =
    "click " + std::to_string(kViewX + 220) + " " + std::to_string(kViewY + 180) + "\n";

/* The fixture with only XS, the base M and XL explicit, so that S and L follow them. */
bool writeDocument(const std::string &path) {
  if (!patfixture::writeBoxes(path, kaBox, kazSize, 2)) return false;
  PatDoc **kept = gCurPatDoc;
  gCurPatDoc = patfixture::readDocFile(path);
  if (!gCurPatDoc) return false;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    VertexRec *v = (*p)->outline;
    do {
      if (v->gRule) (*v->gRule)->isExplicit[1] = (*v->gRule)->isExplicit[3] = 0;
      v = v->next;
    } while (v != (*p)->outline);
  }
  return patfixture::writeAndDisposeDoc(path, kept);
}

TEST(PointGradingE2E, TypedStepIsGradedAndAnUntouchedOkChangesNothing) {
  RunFolder folder("pointgrading");
  ASSERT_TRUE(writeDocument(folder.path("graded.PAT")));
  const std::string point = kCornerClick;
  folder.write("script.txt",
               kOpenGraded +
                   saveAs("base.PAT") + point + point + retype(4, "0.5") + "key return\n" +
                   saveAs("edited.PAT") + point + point + "key return\n" + saveAs("untouched.PAT") +
                   point + point + retype(0, "3") + kApply + "key escape\n" + saveAs("cancelled.PAT") +
                   "key z cmd\n" + saveAs("undone.PAT"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  const int rc = finish(run);
  const std::string trace = readFile(folder.path("trace.txt"));
  ASSERT_EQ(rc, 0) << readFile(run.errPath) << trace;
  EXPECT_EQ(countOf(trace, "doGradePointCmd"), 3) << trace;

  PatDoc **edited = patfixture::readDocFile(folder.path("edited.PAT"));
  ASSERT_NE(edited, nullptr);
  GRuleRec **r = patfixture::ruleAt(edited, 220, 180);
  ASSERT_NE(r, nullptr);
  const double dx[5] = {-2, -1, 0, 0.5, 1}, dy[5] = {-2, -1, 0, 1, 2};
  for (int i = 0; i < 5; i++) {
    EXPECT_DOUBLE_EQ((*r)->deltas[i].x, dx[i]) << i;
    EXPECT_DOUBLE_EQ((*r)->deltas[i].y, dy[i]) << i;
  }
  disposePatDoc(edited);

  const std::string base = readFile(folder.path("base.PAT")), once = readFile(folder.path("edited.PAT"));
  ASSERT_FALSE(base.empty());
  EXPECT_FALSE(once == base);
  EXPECT_TRUE(readFile(folder.path("untouched.PAT")) == once) << "an untouched OK keeps every byte";
  EXPECT_TRUE(readFile(folder.path("cancelled.PAT")) == once) << "Cancel after Apply puts the rule back";
  EXPECT_TRUE(readFile(folder.path("undone.PAT")) == base)
      << "one Undo takes the edit back: neither the untouched OK nor the Cancel was recorded";
}

}  // namespace

namespace {

/* The size colours of the dialog's swatch column are painted inside the dialog, beside the
   size names, and not on the pattern window's palette and ruler behind it, where they once
   landed (the window's graded outlines have the size colours of their own). */
TEST(PointGradingE2E, TheSizeSwatchesArePaintedInTheDialog) {
  RunFolder folder("gradeswatches");
  ASSERT_TRUE(writeDocument(folder.path("graded.PAT")));
  const std::string point = kCornerClick;
  folder.write("script.txt",
               kOpenGraded +
                   point + point + shot(folder, "dialog") + "key escape\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const Image im = shotOf(folder, "dialog");
  /* The first row's swatch: item 109's column (26 to 46) beside the size name (30 to 48). */
  const uint32_t swatch = im.at(kDialog.left + 36, kDialog.top + 39);
  const int r = swatch >> 16, g = (swatch >> 8) & 0xFF, b = swatch & 0xFF;
  ASSERT_FALSE(r == g && g == b) << std::hex << swatch << ": the swatch has a colour";
  long nBehind = 0;
  for (int y = 50; y < 700; y++)
    for (int x = 30; x < kViewX; x++) nBehind += im.at(x, y) == swatch;
  EXPECT_EQ(nBehind, 0) << "the swatch colour on the palette or ruler behind the dialog";
}

}  // namespace

namespace {

/* The read-out bar after the dialog: the window's redraw behind it writes the pointer's
   figures where the pointer's own read-out wrote them, not a few pixels off. */
TEST(PointGradingE2E, TheReadoutFiguresStayWhereTheyWereAfterTheDialog) {
  RunFolder folder("gradereadout");
  ASSERT_TRUE(writeDocument(folder.path("graded.PAT")));
  const std::string point = kCornerClick;
  folder.write("script.txt",
               kOpenGraded +
                   point + "wait asleep\n" + shot(folder, "before") + point + "key escape\nwait asleep\n" +
                   shot(folder, "after"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const Image before = shotOf(folder, "before"), after = shotOf(folder, "after");
  ASSERT_EQ(before.width, after.width);
  /* The bar's first two fields (x and y) below the title bar, the pointer at the same place. */
  long ink = 0, changed = 0;
  for (int y = 54; y < 75; y++)
    for (int x = 105; x < 280; x++) {
      ink += (before.at(x, y) & 0xFF) < 96;
      changed += before.at(x, y) != after.at(x, y);
    }
  EXPECT_GT(ink, 20) << "the figures are shown";
  EXPECT_EQ(changed, 0) << "the figures are drawn where they stood";
}

}  // namespace
