// An alert shown over a modal dialog, in the whole program: the alert's sentence carries the
// name it is about, the dialog behind it is whole again when the alert closes, and the dialog
// goes on taking input.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

namespace {

const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 120, 100}};
const std::vector<const char *> kazSize = {"XS", "S", "M", "L", "XL"};
/* The splash dismissed and a garment made in the working folder, its first pattern's name
   question cancelled. */
const char *const kzNewGarment = "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n";

std::string deletes(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += "key delete\n";
  return s;
}

/* Pixels that differ between two screenshots inside rectangle (top, left, bottom, right) of
   the dialog at d. */
long differing(const Image &a, const Image &b, DialogAt d, int top, int left, int bottom, int right) {
  long n = 0;
  for (int y = d.top + top; y < d.top + bottom; y++)
    for (int x = d.left + left; x < d.left + right; x++) n += a.at(x, y) != b.at(x, y);
  return n;
}

}  // namespace

/* File > Plot to a named file whose name is refused: Return closes the alert, the plot dialog
   is drawn as it was and Escape closes it. Before, the pattern window's update uncovered by
   the alert stayed pending under the dialog, so the dialog never saw its input idle and the
   rest of the input never came. */
TEST(AlertOverDialog, ARefusedPlotFileNameLeavesTheDialogWholeAndWorking) {
  RunFolder folder("alertoverdialog");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, kazSize, 2));
  const DialogAt device = ruled(420, 240);
  folder.write("script.txt",
               std::string(kzNewGarment) + "key w cmd\nkey o cmd\ntext \"boxes.PAT\"\nkey return\n" +
                   menuChoice(kFileLeft, itemMiddle(14)) + shot(folder, "device") +
                   clickAt(device, 116, 20, 134, 60) + /* Write to the file named below */
                   "click " + std::to_string(device.left + 397) + " " + std::to_string(device.top + 153) + "\n" +
                   deletes(20) + "text \"a*b\"\n" + shot(folder, "named") +
                   clickAt(device, 200, 330, 220, 400) + /* Plot: refused */
                   "key return\n" + shot(folder, "back") + "key escape\n" + shot(folder, "closed"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_ALERT_TRACE=" + folder.path("alerts.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  /* The name stands where the sentence has its place for it, not as a "^0" and a line after. */
  EXPECT_EQ(readFile(folder.path("alerts.txt")),
            "Error 36: a*b cannot be used as a file name: a plot file name must not be empty or "
            "contain any of / \\ : * ? \" < > |.\n");
  const Image named = shotOf(folder, "named"), back = shotOf(folder, "back");
  ASSERT_EQ(named.width, back.width);
  EXPECT_EQ(differing(named, back, device, 0, 0, 240, 420), 0) << "the dialog is drawn again as it was";
  /* The check box shows its cross as soon as it is clicked, and the file name's field comes
     with its frame. */
  const Image before = shotOf(folder, "device");
  EXPECT_GT(differing(before, named, device, 116, 20, 134, 40), 10) << "the check box is drawn checked";
  long nLongest = 0;  /* the frame's top and bottom: black rows across the field */
  for (int y = device.top + 135; y < device.top + 175; y++) {
    long nBlack = 0;
    for (int x = device.left + 100; x < device.left + 400; x++) nBlack += named.at(x, y) == 0;
    nLongest = std::max(nLongest, nBlack);
  }
  EXPECT_GT(nLongest, 250) << "the field's frame is drawn";
  Image closed;
  EXPECT_TRUE(readPng(folder.path("closed.png"), closed)) << "Escape reached the dialog";
  EXPECT_EQ(readFile(folder.path("a*b")), "") << "no plot file written";
}

/* An alert right after a file dialog: the pattern window behind is drawn again where the file
   dialog stood (its palette, rulers and pattern), not left a white hole behind the alert. */
TEST(AlertOverDialog, TheWindowBehindIsWholeWhereTheFileDialogStood) {
  RunFolder folder("holebehindalert");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, kazSize, 2));
  folder.write("empty.PAT", "");
  folder.write("script.txt", std::string(kzNewGarment) + "key w cmd\nkey o cmd\ntext \"boxes.PAT\"\nkey return\n" +
                                 shot(folder, "before") + "key o cmd\ntext \"empty.PAT\"\nkey return\n" +
                                 shot(folder, "alert") + "key return\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const Image before = shotOf(folder, "before"), alert = shotOf(folder, "alert");
  /* The palette's columns, the ruler and the pattern, which the file dialog (at 40, 40) covered and the
     alert does not. */
  const DialogAt screen = {0, 0};
  EXPECT_LT(differing(before, alert, screen, 52, 31, 420, 86), 50) << "the palette";
  EXPECT_LT(differing(before, alert, screen, 80, 112, 102, 300), 50) << "the ruler";
  EXPECT_LT(differing(before, alert, screen, 104, 112, 140, 300), 50) << "the pattern";
}
