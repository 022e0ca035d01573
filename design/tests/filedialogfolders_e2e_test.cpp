// The file dialog in the whole program: a double click on the ".." row goes up a folder even
// while the name field holds a name, and the name is then saved there (before, the double
// click was taken as OK and the name saved where the dialog stood); a typed name with "/" is a
// path from the folder shown, and one whose folder is not there is refused with a note; names
// typed beyond ASCII name their files in the file system's UTF-8.
#include <sys/stat.h>

#include "design/tests/patfixture.h"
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

/* The script's text is UTF-8 and is typed as the program's (Mac) characters: the garment saved,
   the pattern added and opened by their typed names are the files of those names in UTF-8,
   and the SVG named after the document is too. */
TEST(FileDialogE2E, NamesTypedBeyondAsciiAreTheFilesOfThoseNames) {
  RunFolder folder("typednames");
  const std::string arm = "\xC3\x84rmel-\xC3\xA9";
  ASSERT_TRUE(patfixture::writeBoxes(folder.path(arm + ".PAT"), {{"A", 20, 20, 140, 100}},
                                     {"XS", "S", "M", "L", "XL"}, 2));
  const int addPattern = menuItemMiddle(17, {5, 13, 19});
  folder.write("script.txt", "click 5 740\nkey n cmd shift\ntext \"Hemd-M\xC3\xBC\xC3\x9Fig.GAR\"\nkey return\n"
                             "key escape\nkey w cmd\n" + menuChoice(kGarmentLeft, addPattern) +
                             "text \"" + arm + ".PAT\"\nkey return\nkey escape\nkey o cmd\ntext \"" + arm +
                             ".PAT\"\nkey return\nmenu 1002 17\nkey return\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  struct stat st;
  EXPECT_EQ(stat(folder.path("Hemd-M\xC3\xBC\xC3\x9Fig.GAR").c_str(), &st), 0) << "the garment, named in UTF-8";
  EXPECT_NE(stat(folder.path("Hemd-M\x9F\xA7ig.GAR").c_str(), &st), 0) << "not in the program's bytes";
  const std::string listed = std::string(1, (char)(arm.size() + 4)) + arm + ".PAT";
  EXPECT_NE(readFile(folder.path("Hemd-M\xC3\xBC\xC3\x9Fig.GAR")).find(listed), std::string::npos)
      << "the pattern file added by its typed name";
  EXPECT_EQ(stat(folder.path(arm + "-M.svg").c_str(), &st), 0)
      << "the pattern opened by its typed name\n" << readFile(folder.path("trace.txt"));
}

}  // namespace
