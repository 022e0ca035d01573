// Turning, scaling and renaming patterns in the whole program, under event scripts: a document
// of two patterns opened into a new garment; Arrange > Rotate > 90 Degrees turns the selected
// patterns exactly; Arrange > Scale... 110 and 90 and one Undo put every saved point back; the
// pattern information dialog renames a pattern and its article in the garment file, and Undo
// puts the old name back in both files.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

#include <math.h>

namespace {

constexpr int kArrangeLeft = 337, kGarmentLeft = 569;
/* Arrange > Rotate: the Arrange menu is 321 pixels wide (its longest item and the key column),
   the submenu opens right of it at the top of item 5 (92), its item 4 in the middle of 146-164. */
const std::string kRotate90 = "press 347 10\nmove 367 101\nmove 720 101\nmove 720 155\nrelease 720 155\n";
const std::string kScaleItem = menuChoice(kArrangeLeft, menuItemMiddle(28, {6, 10, 14, 23, 27}));

const std::vector<patfixture::Box> kaBox = {{"front", 100, 200, 200, 260}, {"back", 300, 200, 380, 300}};

/* A new garment (its first pattern's Save As cancelled and the window closed), with the
   articles of boxes.PAT when asked, then boxes.PAT opened. */
std::string openBoxes(const RunFolder &folder, bool garment) {
  EXPECT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, {"XS", "S", "M", "L", "XL"}, 2));
  std::string s = "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\nkey w cmd\n";
  if (garment)
    s += menuChoice(kGarmentLeft, menuItemMiddle(17, {5, 13, 19})) + "text \"boxes.PAT\"\nkey return\nkey escape\n";
  return s + "key o cmd\ntext \"boxes.PAT\"\nkey return\n";
}

struct ScriptRun {
  std::string pat, gar, trace, err;
  int code = -1;
};

ScriptRun runScript(const std::string &name, const std::string &steps, bool garment = false) {
  RunFolder folder(name);
  std::string script = openBoxes(folder, garment);
  folder.write("script.txt", script + steps);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ScriptRun r;
  r.code = finish(run);
  r.err = readFile(run.errPath);
  r.trace = readFile(folder.path("trace.txt"));
  r.pat = readFile(folder.path("boxes.PAT"));
  r.gar = readFile(folder.path("shirt.GAR"));
  return r;
}

/* Every outline point of every pattern of a saved document, in document coordinates. */
std::vector<DPoint> pointsOf(const std::string &bytes, const std::string &name) {
  RunFolder tmp(name + "_read");
  tmp.write("doc.PAT", bytes);
  PatDoc **doc = patfixture::readDocFile(tmp.path("doc.PAT"));
  std::vector<DPoint> a;
  EXPECT_NE(doc, nullptr);
  if (!doc) return a;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    VertexRec *v = (*p)->outline;
    do {
      a.push_back(DPoint{v->pos.x + (*p)->pendingOffset.x, v->pos.y + (*p)->pendingOffset.y});
      v = v->next;
    } while (v != (*p)->outline);
  }
  disposePatDoc(doc);
  return a;
}

TEST(RotateScaleE2E, NinetyDegreesTurnsEveryPointExactly) {
  const ScriptRun plain = runScript("rot0", "key s cmd\n");
  ASSERT_EQ(plain.code, 0) << plain.err;
  const ScriptRun turned = runScript("rot90", "key a cmd\n" + kRotate90 + "key s cmd\n");
  ASSERT_EQ(turned.code, 0) << turned.err;
  EXPECT_NE(turned.trace.find("doUndoableCmd 8 1 0 0"), std::string::npos) << turned.trace;
  const std::vector<DPoint> a = pointsOf(plain.pat, "rot0"), b = pointsOf(turned.pat, "rot90");
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), 8u);
  /* Each pattern about its own centre by (0, 1): x' - cx = -(y - cy), y' - cy = x - cx. */
  for (size_t k = 0; k < 2; k++) {
    double cx = 0, cy = 0;
    for (size_t i = 0; i < 4; i++) {
      cx += a[4 * k + i].x / 4;
      cy += a[4 * k + i].y / 4;
    }
    for (size_t i = 0; i < 4; i++) {
      const DPoint p = a[4 * k + i], q = b[4 * k + i];
      EXPECT_NEAR(q.x - cx, -(p.y - cy), 1e-9) << k << " " << i;
      EXPECT_NEAR(q.y - cy, p.x - cx, 1e-9) << k << " " << i;
    }
  }
}

TEST(RotateScaleE2E, ScaleThenUndoPutsEveryPointBack) {
  /* Dialog 412 is 360 by 230; its first value is selected when it opens. */
  const std::string scale = kScaleItem + "text \"110\"\nkey tab\ntext \"90\"\nkey return\n";
  const ScriptRun scaled = runScript("scale", "key a cmd\n" + scale + "key s cmd\n");
  ASSERT_EQ(scaled.code, 0) << scaled.err;
  EXPECT_NE(scaled.trace.find("doUndoableCmd 63 1 0 0"), std::string::npos) << scaled.trace;
  const ScriptRun undone = runScript("scaleundo", "key s cmd\nkey a cmd\n" + scale + "key z cmd\nkey s cmd\n");
  ASSERT_EQ(undone.code, 0) << undone.err;
  const ScriptRun plain = runScript("scaleplain", "key s cmd\n");
  EXPECT_NE(scaled.pat, plain.pat) << "the scale changed the document";
  const std::vector<DPoint> a = pointsOf(plain.pat, "sp"), b = pointsOf(undone.pat, "su");
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) {
    EXPECT_EQ(a[i].x, b[i].x) << i;
    EXPECT_EQ(a[i].y, b[i].y) << i;
  }
}

TEST(RotateScaleE2E, RenameCarriesTheArticleAndUndoPutsTheOldNameBack) {
  /* The first pattern (front, 100..200 by 200..260 in the model) clicked inside. */
  const std::string select = "click " + std::to_string(30 + 81 + 150) + " " + std::to_string(50 + 52 + 230) + "\n";
  const std::string rename = select + "key i cmd\ntext \"yoke\"\nkey return\n";
  const ScriptRun renamed = runScript("rename", rename + "key s cmd\n", true);
  ASSERT_EQ(renamed.code, 0) << renamed.err << renamed.trace;
  EXPECT_NE(renamed.trace.find("doUndoableCmd 113 0 0 0"), std::string::npos) << renamed.trace << renamed.err;
  EXPECT_NE(renamed.pat.find("yoke"), std::string::npos);
  EXPECT_NE(renamed.gar.find("yoke"), std::string::npos) << "the article carries the new name";
  const ScriptRun undone = runScript("renameundo", rename + "key z cmd\nkey s cmd\n", true);
  ASSERT_EQ(undone.code, 0) << undone.err;
  EXPECT_EQ(undone.pat.find("yoke"), std::string::npos);
  EXPECT_NE(undone.pat.find("front"), std::string::npos);
  EXPECT_EQ(undone.gar.find("yoke"), std::string::npos) << "Undo renamed the article back";
  EXPECT_NE(undone.gar.find("front"), std::string::npos);
}

}  // namespace
