// The file dialog in the whole program: a double click on the ".." row goes up a folder even
// while the name field holds a name, and the name is then saved there (before, the double
// click was taken as OK and the name saved where the dialog stood); a typed name with "/" is a
// path from the folder shown, and one whose folder is not there is refused with a note.
#include <sys/stat.h>

#include "design/tests/programrun.h"

namespace {

TEST(FileDialogE2E, ADoubleClickOnDotDotGoesUpAFolderWhateverTheNameFieldHolds) {
  RunFolder folder("dotdot");
  mkdir(folder.path("sub").c_str(), 0755);
  /* The dialog stands at its template's place, (40, 40); its list's first row, "..", lies 40
     pixels down and 20 in. */
  const DialogAt d = {40, 40};
  const std::string dotDot = "click " + std::to_string(d.left + 60) + " " + std::to_string(d.top + 48) + "\n";
  /* Up a folder the name field holds the proposed name again: the name is typed there. */
  folder.write("script.txt", "click 5 740\nkey n cmd shift\ntext \"g.GAR\"\n" + dotDot + dotDot +
                                 "text \"g.GAR\"\nkey return\nkey escape\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.path("sub"));
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  struct stat st;
  EXPECT_EQ(stat(folder.path("g.GAR").c_str(), &st), 0) << "saved in the folder above";
  EXPECT_NE(stat(folder.path("sub/g.GAR").c_str(), &st), 0) << "not where the dialog stood";
}

/* Pixels that differ between two screenshots of the same size. */
long pixelsDiffering(const Image &a, const Image &b) {
  if (a.width != b.width || a.height != b.height) return -1;
  long n = 0;
  for (size_t i = 0; i < a.aPixel.size(); i++) n += a.aPixel[i] != b.aPixel[i];
  return n;
}

TEST(FileDialogE2E, ATypedNameWithASlashIsAPathFromTheFolderShown) {
  RunFolder folder("slashname");
  mkdir(folder.path("sub").c_str(), 0755);
  /* The folder is not there: the note, and the name stays selected for the next try. */
  folder.write("script.txt", "click 5 740\nkey n cmd shift\ntext \"nosuch/h.GAR\"\n" + shot(folder, "typed") +
                                 "key return\n" + shot(folder, "told") +
                                 "key return\ntext \"sub/g.GAR\"\nkey return\nkey escape\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  struct stat st;
  EXPECT_EQ(stat(folder.path("sub/g.GAR").c_str(), &st), 0) << "saved in the folder the path names";
  EXPECT_NE(stat(folder.path("nosuch").c_str(), &st), 0);
  EXPECT_NE(stat(folder.path("h.GAR").c_str(), &st), 0);
  EXPECT_GT(pixelsDiffering(shotOf(folder, "typed"), shotOf(folder, "told")), 2000)
      << "a note says that the folder is not there";
}

}  // namespace
