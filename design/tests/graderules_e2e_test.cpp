// Grade-rule files in the whole program, under an event script: a graded document is opened,
// a point selected with the arrow, Grading > Load Grade Rules answered with a .GRL file, the
// rule mirrored in y and the document saved; two Undos and a save give back the bytes the
// program saved before.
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

const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 220, 180}};
const std::vector<const char *> kazSize = {"XS", "S", "M", "L", "XL"};

void be32(std::string &s, uint32_t v) {
  for (int i = 3; i >= 0; i--) s += (char)(v >> (8 * i));
}
void beDouble(std::string &s, double d) {
  uint64_t u;
  memcpy(&u, &d, 8);
  for (int i = 7; i >= 0; i--) s += (char)(u >> (8 * i));
}

/* The file's rule over the document's sizes, base M: dx and dy of size i. */
double fileDx(int i) { return 0.5 * (i - 2); }
double fileDy(int i) { return i == 4 ? 0.3 : 0.1 * (i - 2); }

/* A grade-rule file as the program writes one: header 3134, flag byte, 'GRLW', the record. */
std::string grlFile() {
  std::string s = {'\x0c', '\x3e', '\0', 'G', 'R', 'L', 'W'};
  be32(s, 5);
  be32(s, 2);
  be32(s, 2);
  for (int i = 0; i < 5; i++) {
    beDouble(s, fileDx(i));
    beDouble(s, fileDy(i));
  }
  s.append(5, '\x01');
  be32(s, 0);  /* kind: absolute */
  be32(s, 0);  /* reserved */
  for (const char *n : kazSize) {
    s += (char)strlen(n);
    s += n;
    s += '\0';
  }
  return s;
}

std::string saveAs(const std::string &name) {
  return menuChoice(kFileLeft, itemMiddle(7)) + "text \"" + name + "\"\nkey return\n";
}
std::string gradingItem(int item) { return menuChoice(kGradingLeft, menuItemMiddle(item, kGradingSeparators)); }

// The loaded rule replaces the point's, the mirror negates its dy in every size but the base,
// the other points keep theirs, and the menu's commands ran as themselves (no stand-in).
TEST(GradeRuleFilesE2E, LoadedRuleMirroredAndUndoneByteForByte) {
  RunFolder folder("graderules");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("graded.PAT"), kaBox, kazSize, 2));
  folder.write("rule.GRL", grlFile());
  const std::string point = std::to_string(kViewX + 220) + " " + std::to_string(kViewY + 180);
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
               "key w cmd\nkey o cmd\ntext \"graded.PAT\"\nkey return\n" +
                   saveAs("base.PAT") + "click " + point + "\n" + gradingItem(9) +
                   "text \"rule.GRL\"\nkey return\n" + gradingItem(26) + saveAs("mirrored.PAT") +
                   "key z cmd\nkey z cmd\n" + saveAs("undone.PAT"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "doUndoableCmd 42 "), 1) << trace;
  EXPECT_EQ(countOf(trace, "doUndoableCmd 52 "), 1) << trace;
  EXPECT_EQ(countOf(trace, "registeredCallback"), 0) << trace;
  EXPECT_EQ(countOf(trace, "loadGRulesCmd"), 0) << trace;

  PatDoc **mirrored = patfixture::readDocFile(folder.path("mirrored.PAT"));
  ASSERT_NE(mirrored, nullptr);
  GRuleRec **r = patfixture::ruleAt(mirrored, 220, 180);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ((*r)->sizeCount, 5);
  for (int i = 0; i < 5; i++) {
    EXPECT_DOUBLE_EQ((*r)->deltas[i].x, fileDx(i)) << i;
    EXPECT_DOUBLE_EQ((*r)->deltas[i].y, i == 2 ? 0.0 : -fileDy(i)) << i;
  }
  GRuleRec **other = patfixture::ruleAt(mirrored, 20, 20);
  ASSERT_NE(other, nullptr);
  EXPECT_DOUBLE_EQ((*other)->deltas[4].y, -2.0) << "not selected, not changed";
  disposePatDoc(mirrored);

  const std::string base = readFile(folder.path("base.PAT"));
  ASSERT_FALSE(base.empty());
  EXPECT_TRUE(readFile(folder.path("undone.PAT")) == base) << "two Undos give back the saved bytes";
}

}  // namespace
