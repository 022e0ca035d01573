// The garment window in the whole program, under event scripts: a garment of three pattern
// files lists three numbered rows; a double click on a row opens that article's pattern in its
// window; dragging a row and sorting by area rewrite the garment file in the new order; a
// quantity typed in the article table reaches the garment file.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr int kGarmentLeft = 569;
int garmentItem(int item) { return menuItemMiddle(item, {5, 13, 19}); }

/* The garment window of a headless screen: its content from (837, 50), 180 pixels wide. */
constexpr int kListLeft = 837, kListTop = 50;

const std::vector<const char *> kazSize = {"XS", "S", "M", "L", "XL"};

/* Three pattern files of one square each: areas 100, 900 and 400 square units. */
void writePatterns(const RunFolder &folder) {
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"alpha", 0, 0, 10, 10}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("b.PAT"), {{"bravo", 0, 0, 30, 30}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("c.PAT"), {{"charlie", 0, 0, 20, 20}}, kazSize, 2));
}

/* A new garment shirt.GAR (its first pattern's Save As cancelled and the window closed), then
   the three files added to it. */
std::string makeGarment(void) {
  return "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\nkey w cmd\n" +
         menuChoice(kGarmentLeft, garmentItem(17)) +
         "text \"a.PAT\"\nkey return\ntext \"b.PAT\"\nkey return\ntext \"c.PAT\"\nkey return\n"
         "key escape\n";
}

/* The bands of rows holding dark pixels in the row numbers of the garment list, top to bottom,
   as their middles (the numbers leave a gap between rows where the names may not). */
std::vector<int> rowMiddles(const Image &im) {
  std::vector<int> a;
  int start = -1;
  for (int y = kListTop; y < kListTop + 200 && y < im.height; y++) {
    bool dark = false;
    for (int x = kListLeft + 4; x < kListLeft + 30 && x < im.width; x++) dark = dark || (im.at(x, y) >> 16) < 0x90;
    if (dark && start < 0) start = y;
    if (!dark && start >= 0) {
      a.push_back((start + y) / 2);
      start = -1;
    }
  }
  return a;
}

/* The articles in list order: the garment file keeps them last first. */
std::string articleOrder(const std::string &file) {
  std::vector<std::pair<size_t, std::string>> a;
  for (const char *name : {"alpha", "bravo", "charlie"}) {
    size_t at = file.find(name);
    if (at != std::string::npos) a.push_back({at, name});
  }
  std::sort(a.begin(), a.end());
  std::reverse(a.begin(), a.end());
  std::string order;
  for (auto &p : a) order += (order.empty() ? "" : " ") + p.second;
  return order;
}

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

/* Where the quantity of the article of that name is stored: its record holds the name (length
   byte, characters, zero), the material likewise, then the quantity, three further numbers and
   the pattern id (32 bits each, big-endian). npos when the name is not found. */
size_t quantityAt(const std::string &file, const std::string &name) {
  const std::string key = std::string(1, (char)name.size()) + name + std::string(1, '\0');
  size_t at = file.find(key);
  if (at == std::string::npos) return at;
  at += key.size();
  if (at >= file.size()) return std::string::npos;
  at += 1 + (unsigned char)file[at] + 1;
  return at + 20 <= file.size() ? at : std::string::npos;
}
long numberAt(const std::string &file, size_t at) {
  if (at == std::string::npos) return -1;
  long q = 0;
  for (int i = 0; i < 4; i++) q = (q << 8) | (unsigned char)file[at + i];
  return q;
}
long quantityOf(const std::string &file, const std::string &name) {
  return numberAt(file, quantityAt(file, name));
}
long patIdOf(const std::string &file, const std::string &name) {
  size_t at = quantityAt(file, name);
  return numberAt(file, at == std::string::npos ? at : at + 16);
}

/* A run of the program on the garment made before: it is dropped on the window, then the
   script's own lines. */
void runOnGarment(const RunFolder &folder, const std::string &scriptName, const std::string &lines,
                  const std::string &trace = "") {
  folder.write(scriptName, "click 5 740\ndrop " + folder.path("shirt.GAR") + "\nwait opened " +
                               folder.path("shirt.GAR") + "\n" + lines);
  std::vector<std::string> env;
  if (!trace.empty()) env.push_back("VESTAMO_COMMAND_TRACE=" + folder.path(trace));
  Started run = start(folder, folder.path(scriptName), {}, "headless", folder.root, env);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
}

TEST(GarmentWindowE2E, RowsOpenAndSort) {
  RunFolder folder("garmentwindow");
  writePatterns(folder);
  folder.write("list.txt", makeGarment() + shot(folder, "listed"));
  Started first = start(folder, folder.path("list.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(first), 0) << readFile(first.errPath);
  EXPECT_EQ(articleOrder(readFile(folder.path("shirt.GAR"))), "alpha bravo charlie");
  const std::vector<int> rows = rowMiddles(shotOf(folder, "listed"));
  ASSERT_EQ(rows.size(), 3u) << "three numbered rows" << ::testing::PrintToString(rows);

  /* A new run on the same garment: a double click on row 2 opens bravo's pattern in front,
     selected. */
  const int x = kListLeft + 40;
  folder.write("script.txt", "click 5 740\ndrop " + folder.path("shirt.GAR") + "\nwait opened " +
                                 folder.path("shirt.GAR") + "\n" + "click " + at(x, rows[1]) +
                                 "\nclick " + at(x, rows[1]) + "\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_NE(trace.find("openArticleFile 1 0 1 0"), std::string::npos) << trace;

  folder.write("sort.txt", "click 5 740\ndrop " + folder.path("shirt.GAR") + "\nwait opened " +
                               folder.path("shirt.GAR") + "\n" +
                               menuChoice(kGarmentLeft, garmentItem(9)));
  Started sort = start(folder, folder.path("sort.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(sort), 0) << readFile(sort.errPath);
  EXPECT_EQ(articleOrder(readFile(folder.path("shirt.GAR"))), "bravo charlie alpha");
}

// Dragging row 3 onto row 1 moves its article to the front and saves the garment; sorting by
// area then orders them from the largest pattern; a quantity of 2 typed for the first article
// in the article table is in the garment file afterwards, the others' left at 1.
TEST(GarmentWindowE2E, DragSortAndArticleTable) {
  RunFolder folder("garmentdrag");
  writePatterns(folder);
  folder.write("list.txt", makeGarment() + shot(folder, "listed"));
  Started first = start(folder, folder.path("list.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(first), 0) << readFile(first.errPath);
  const std::vector<int> rows = rowMiddles(shotOf(folder, "listed"));
  ASSERT_EQ(rows.size(), 3u);

  const int x = kListLeft + 40;
  runOnGarment(folder, "drag.txt",
               "press " + at(x, rows[2]) + "\nmove " + at(x, (rows[1] + rows[2]) / 2) + "\nmove " +
                   at(x, rows[0]) + "\nrelease " + at(x, rows[0]) + "\n");
  EXPECT_EQ(articleOrder(readFile(folder.path("shirt.GAR"))), "charlie alpha bravo");

  /* A press released on its own row moves nothing. */
  runOnGarment(folder, "still.txt", "press " + at(x, rows[1]) + "\nrelease " + at(x, rows[1]) + "\n");
  EXPECT_EQ(articleOrder(readFile(folder.path("shirt.GAR"))), "charlie alpha bravo");

  runOnGarment(folder, "sort.txt", menuChoice(kGarmentLeft, garmentItem(9)));
  EXPECT_EQ(articleOrder(readFile(folder.path("shirt.GAR"))), "bravo charlie alpha");

  runOnGarment(folder, "table.txt", menuChoice(kGarmentLeft, garmentItem(7)) + "text \"2\"\nkey return\n");
  const std::string file = readFile(folder.path("shirt.GAR"));
  EXPECT_EQ(articleOrder(file), "bravo charlie alpha");
  EXPECT_EQ(quantityOf(file, "bravo"), 2);
  EXPECT_EQ(quantityOf(file, "charlie"), 1);
  EXPECT_EQ(quantityOf(file, "alpha"), 1);
}

/* Whether the document file's first pattern has alternate grade-rule sets; -1 unreadable. */
int hasAltSets(const std::string &path) {
  PatDoc **doc = patfixture::readDocFile(path);
  if (!doc) return -1;
  PatRec **pat = (*doc)->firstPat;
  int on = pat && ((*pat)->upkeep & kUpkeepAltSets) ? 1 : 0;
  disposePatDoc(doc);
  return on;
}

// Alternate grading switched on in the garment information dialog (after questions 80 and 24)
// gives every article's pattern its grade-rule sets and saves the pattern files; switched off
// (keeping the current rules) takes them away again.
TEST(GarmentWindowE2E, AlternateGradingOverTheArticles) {
  RunFolder folder("garmentaltgrade");
  writePatterns(folder);
  folder.write("list.txt", makeGarment() + shot(folder, "listed"));
  Started first = start(folder, folder.path("list.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(first), 0) << readFile(first.errPath);
  const Image screen = shotOf(folder, "listed");
  ASSERT_GT(screen.width, 0);
  /* Dialog 404 (222 x 420) stands by the placement rule; its check box 11 at (154, 20). */
  const int top = 30 + (screen.height - 30 - 222) / 5, left = (screen.width - 420) / 2;
  const std::string box = "click " + at(left + 60, top + 163) + "\n";
  for (const char *f : {"a.PAT", "b.PAT", "c.PAT"}) ASSERT_EQ(hasAltSets(folder.path(f)), 0) << f;
  runOnGarment(folder, "on.txt",
               menuChoice(kGarmentLeft, garmentItem(11)) + box + "key return\nkey return\nkey return\n");
  for (const char *f : {"a.PAT", "b.PAT", "c.PAT"}) EXPECT_EQ(hasAltSets(folder.path(f)), 1) << f;
  EXPECT_NE(quantityAt(readFile(folder.path("shirt.GAR")), "alpha"), std::string::npos);
  runOnGarment(folder, "off.txt",
               menuChoice(kGarmentLeft, garmentItem(11)) + box + "key return\nkey return\nkey return\n");
  for (const char *f : {"a.PAT", "b.PAT", "c.PAT"}) EXPECT_EQ(hasAltSets(folder.path(f)), 0) << f;
}

/* The file reference of the article file name in the garment file: name, volume and directory
   (32 bits each), folder path (length byte, characters), location flags. Where its folder path
   begins; npos when the name is not found. */
size_t folderPathAt(const std::string &file, const std::string &name) {
  size_t at = file.find(std::string(1, (char)name.size()) + name);
  return at == std::string::npos ? at : at + 1 + name.size() + 8;
}

// An article whose file was moved into the garment's folder from the folder it records is
// found there, and the garment file saved next records the garment's folder again.
TEST(GarmentWindowE2E, AMovedFileIsFoundInTheGarmentsFolder) {
  RunFolder folder("garmentmoved");
  writePatterns(folder);
  folder.write("list.txt", makeGarment() + shot(folder, "listed"));
  Started first = start(folder, folder.path("list.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(first), 0) << readFile(first.errPath);
  const std::vector<int> rows = rowMiddles(shotOf(folder, "listed"));
  ASSERT_EQ(rows.size(), 3u);
  std::string gar = readFile(folder.path("shirt.GAR"));
  const size_t path = folderPathAt(gar, "a.PAT");
  ASSERT_NE(path, std::string::npos);
  const size_t pathLen = (unsigned char)gar[path];
  const std::string garmentFolder = gar.substr(path + 1, pathLen);
  const unsigned char garmentFlags = (unsigned char)gar[path + 1 + pathLen];
  /* alpha's file recorded in the folder "old" beside the garment, by its path alone */
  std::filesystem::create_directories(folder.path("old"));
  const std::string old = garmentFolder + "old:";
  gar.replace(path, 1 + pathLen + 1, std::string(1, (char)old.size()) + old + std::string(1, '\0'));
  folder.write("shirt.GAR", gar);

  const int x = kListLeft + 40;
  runOnGarment(folder, "moved.txt",
               "click " + at(x, rows[0]) + "\nclick " + at(x, rows[0]) + "\nclick " + at(x, rows[2]) +
                   "\n" + menuChoice(kGarmentLeft, garmentItem(9)),
               "trace.txt");
  EXPECT_NE(readFile(folder.path("trace.txt")).find("openArticleFile 0 0 1 0"), std::string::npos);
  gar = readFile(folder.path("shirt.GAR"));
  const size_t now = folderPathAt(gar, "a.PAT");
  ASSERT_NE(now, std::string::npos);
  EXPECT_EQ(gar.substr(now + 1, (unsigned char)gar[now]), garmentFolder);
  EXPECT_EQ((unsigned char)gar[now + 1 + (unsigned char)gar[now]], garmentFlags);
}

int32_t gKeptId = 0;
void keepId(PatRec **pat, const patfixture::Box &) { (*pat)->id = gKeptId; }

// An article's pattern is found by its id after the pattern was renamed; one without a stored
// id by its name, which stores the id and saves the garment; a window already open is reused;
// a file that lies outside the garment's folder (here through a link) opens only when the user
// agrees to the question, and a refusal opens nothing.
TEST(GarmentWindowE2E, ReachingArticlePatterns) {
  RunFolder folder("garmentreach");
  writePatterns(folder);
  folder.write("list.txt", makeGarment() + shot(folder, "listed"));
  Started first = start(folder, folder.path("list.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(first), 0) << readFile(first.errPath);
  const std::vector<int> rows = rowMiddles(shotOf(folder, "listed"));
  ASSERT_EQ(rows.size(), 3u);
  std::string gar = readFile(folder.path("shirt.GAR"));
  gKeptId = (int32_t)patIdOf(gar, "alpha");
  ASSERT_GT(gKeptId, 0);
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"renamed", 0, 0, 10, 10}}, kazSize, 2, keepId));
  /* bravo's stored id taken away */
  const size_t bravoId = quantityAt(gar, "bravo") + 16;
  ASSERT_NE(quantityAt(gar, "bravo"), std::string::npos);
  gar.replace(bravoId, 4, std::string(4, '\0'));
  folder.write("shirt.GAR", gar);
  /* charlie's file lies outside the garment's folder, reached through a link */
  const std::string outside = folder.root + "-outside";
  std::filesystem::create_directories(outside);
  std::filesystem::rename(folder.path("c.PAT"), outside + "/c.PAT");
  std::filesystem::create_symlink(outside + "/c.PAT", folder.path("c.PAT"));

  const int x = kListLeft + 40;
  auto twice = [&](int row) { return "click " + at(x, rows[(size_t)row]) + "\nclick " + at(x, rows[(size_t)row]) + "\n"; };
  runOnGarment(folder, "reach.txt", twice(0), "trace.txt");
  EXPECT_NE(readFile(folder.path("trace.txt")).find("openArticleFile 0 0 1 0"), std::string::npos)
      << "found by id";
  /* The pattern window opened in front: a click brings the garment window back first. */
  runOnGarment(folder, "name.txt", twice(1) + "click " + at(x, rows[1]) + "\n" + twice(1), "trace1.txt");
  std::string trace = readFile(folder.path("trace1.txt"));
  EXPECT_NE(trace.find("openArticleFile 1 0 1 0"), std::string::npos) << trace;  /* by name */
  EXPECT_NE(trace.find("openArticleFile 1 1 1 0"), std::string::npos) << trace;  /* reused */
  EXPECT_GT(patIdOf(readFile(folder.path("shirt.GAR")), "bravo"), 0);

  /* Nobody agrees: nothing opens. Agreed to, the outside file opens. */
  runOnGarment(folder, "refuse.txt", twice(2), "trace2.txt");
  EXPECT_EQ(readFile(folder.path("trace2.txt")).find("openArticleFile"), std::string::npos);
  runOnGarment(folder, "agree.txt", twice(2) + "key return\n", "trace3.txt");
  trace = readFile(folder.path("trace3.txt"));
  EXPECT_NE(trace.find("openArticleFile 2 0 1 0"), std::string::npos) << trace;
  std::filesystem::remove_all(outside);
}

}  // namespace
