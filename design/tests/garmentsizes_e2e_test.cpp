// The garment's commands in the whole program, under event scripts: a garment of graded
// pattern files gets one more size through Garment > Garment Sizes (every pattern file follows),
// and with alternate grading one more in each set, each set's rules keeping their own sizes;
// Save Garment Copy writes the garment and one file per pattern file named after it; the
// pattern name prefix is added twice and removed once; the check reports a clean garment and
// a pattern that leaves a size out.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

#include <algorithm>
#include <filesystem>

#include "patmodel/altsets.h"
#include "patmodel/grule.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizename.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGarmentLeft = 569;
int garmentItem(int item) { return menuItemMiddle(item, {5, 13, 19}); }

const std::vector<const char *> kazSize = {"XS", "S", "M", "L", "XL"};

/* Dialog 424 (560 x 490) and question alert 503 (380 x 110), placed by the rule. */
const DialogAt kSizes = ruled(560, 490);
const DialogAt kQuestion = ruled(380, 110);

std::string makeGarment(void) {
  return "click 5 740\nkey n cmd shift\ntext \"coat.GAR\"\nkey return\nkey escape\nkey w cmd\n" +
         menuChoice(kGarmentLeft, garmentItem(17)) +
         "text \"a.PAT\"\nkey return\ntext \"b.PAT\"\nkey return\ntext \"c.PAT\"\nkey return\n"
         "key escape\n";
}

/* The garment named garment of the files, each added in turn (the file dialog answered). */
std::string makeGarmentOf(const std::string &garment, std::initializer_list<const char *> files) {
  std::string s = "click 5 740\nkey n cmd shift\ntext \"" + garment +
                  "\"\nkey return\nkey escape\nkey w cmd\n" + menuChoice(kGarmentLeft, garmentItem(17));
  for (const char *f : files) s += std::string("text \"") + f + "\"\nkey return\n";
  return s + "key escape\n";
}

/* A run of the program on a script; the alert trace in alerts.txt. */
std::string runScript(const RunFolder &folder, const std::string &script) {
  folder.write("script.txt", script);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_ALERT_TRACE=" + folder.path("alerts.txt")});
  EXPECT_EQ(finish(run), 0) << readFile(run.errPath);
  return readFile(folder.path("alerts.txt"));
}

/* The names of the document's patterns, sorted. */
std::vector<std::string> patNames(const std::string &path) {
  std::vector<std::string> a;
  PatDoc **doc = patfixture::readDocFile(path);
  if (!doc) return a;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) a.push_back((*p)->name ? (*p)->name : "");
  disposePatDoc(doc);
  std::sort(a.begin(), a.end());
  return a;
}

/* The first outline vertex's rule of the document's first pattern. */
GRuleRec **firstRule(PatDoc **doc) {
  PatRec **p = (*doc)->firstPat;
  return p && (*p)->outline ? (*p)->outline->gRule : nullptr;
}

// Inserting a size before M (row 3) and answering yes: each pattern file now has six sizes,
// the new one named after the append button and halfway between S and M, the base still M.
TEST(GarmentSizesE2E, InsertedSizeReachesEveryPatternFile) {
  RunFolder folder("garmentsizes");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"alpha", 0, 0, 10, 10}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("b.PAT"), {{"bravo", 0, 0, 30, 30}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("c.PAT"), {{"charlie", 0, 0, 20, 20}}, kazSize, 2));
  folder.write("script.txt", makeGarment() + menuChoice(kGarmentLeft, garmentItem(6)) +
                                 clickAt(kSizes, 89, 172, 107, 232) +    /* insert before M */
                                 clickAt(kSizes, 410, 470, 430, 540) +   /* OK */
                                 clickAt(kQuestion, 78, 300, 98, 360));  /* yes */
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "editGarmentSizes 0 "), 1) << trace;

  for (const char *file : {"a.PAT", "b.PAT", "c.PAT"}) {
    PatDoc **doc = patfixture::readDocFile(folder.path(file));
    ASSERT_NE(doc, nullptr) << file;
    GRuleRec **r = firstRule(doc);
    ASSERT_NE(r, nullptr) << file;
    EXPECT_EQ((*r)->sizeCount, 6) << file;
    EXPECT_EQ((*r)->baseSize, 3) << file;
    EXPECT_STREQ((*r)->sizeNames[2], "New") << file;
    EXPECT_STREQ((*r)->sizeNames[3], "M") << file;
    EXPECT_DOUBLE_EQ((*r)->deltas[1].x, 1.0) << file;  /* S kept its value */
    EXPECT_DOUBLE_EQ((*r)->deltas[2].x, 0.5) << file;  /* halfway between S and M */
    disposePatDoc(doc);
  }
  EXPECT_NE(readFile(folder.path("coat.GAR")).find("New"), std::string::npos);
}

/* The document file at path given alternate grade sets, shown in display mode 1: set 1 is
   its rules as they are, set 2 two sizes, Short (the base) and Tall, in which every corner
   moves one centimetre down. */
bool addAltSets(const std::string &path) {
  PatDoc **doc = patfixture::readDocFile(path);
  if (!doc) return false;
  PatDoc **kept = gCurPatDoc;
  gCurPatDoc = doc;
  (*(*doc)->state)->gradeMode = 1;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    (*p)->upkeep |= kUpkeepAltSets;
    VertexRec *v = (*p)->outline;
    do {
      v->gRuleAlt1 = v->gRule;
      GRuleRec **r = newGRule(0, 2);
      if (!r) return false;
      (*r)->deltas[1] = DPoint{0, 1};
      (*r)->isExplicit[1] = 1;
      (*r)->sizeNames[0] = dupSizeName("Short", nullptr);
      (*r)->sizeNames[1] = dupSizeName("Tall", nullptr);
      v->gRuleAlt2 = r;
      v = v->next;
    } while (v != (*p)->outline);
  }
  return patfixture::writeAndDisposeDoc(path, kept);
}

/* The names of a rule's sizes. */
std::vector<std::string> namesOf(GRuleRec **r) {
  std::vector<std::string> a;
  for (int32_t i = 0; i < (*r)->sizeCount; i++) a.push_back((*r)->sizeNames[i] ? (*r)->sizeNames[i] : "");
  return a;
}

// With alternate grading: a garment of patterns graded in two sets (five sizes by two) shows
// set 1 in Garment Sizes; a size inserted before M there and the switch to set 2 (answered
// yes) apply it; then either a size appended to set 2, OK and yes, or OK alone. Every pattern
// file then has six sizes in set 1 and its own sizes in set 2, each set with its own names and
// base, and all the combinations in use. Without an edit after the switch the set-1 change is
// saved all the same.
TEST(GarmentSizesE2E, AlternateGradingEditsEachSetsRules) {
  struct Case {
    const char *what;
    std::string afterSwitch;
    std::vector<std::string> two;
  };
  const Case cases[] = {
      {"set 2 appended", clickAt(kSizes, 89, 172, 107, 232) +   /* set 2: append */
                             clickAt(kSizes, 410, 470, 430, 540) +   /* OK */
                             clickAt(kQuestion, 78, 300, 98, 360),   /* yes */
       {"Short", "Tall", "New"}},
      {"set 2 as it was", clickAt(kSizes, 410, 470, 430, 540), {"Short", "Tall"}},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RunFolder folder("garmentaltsizes" + std::to_string(n++));
    for (const char *f : {"a.PAT", "b.PAT", "c.PAT"}) {
      ASSERT_TRUE(patfixture::writeBoxes(folder.path(f), {{f, 0, 0, 10, 10}}, kazSize, 2)) << f;
      ASSERT_TRUE(addAltSets(folder.path(f))) << f;
    }
    const std::string alerts =
        runScript(folder, "click 5 740\nkey n cmd shift\ntext \"coat.GAR\"\nkey return\nkey escape\n"
                          "key w cmd\n" + menuChoice(kGarmentLeft, garmentItem(17)) +
                              "text \"a.PAT\"\nkey return\n" +
                              clickAt(kQuestion, 78, 300, 98, 360) +  /* take the pattern's sizes */
                              "text \"b.PAT\"\nkey return\ntext \"c.PAT\"\nkey return\nkey escape\n" +
                              menuChoice(kGarmentLeft, garmentItem(6)) +
                              clickAt(kSizes, 89, 172, 107, 232) +    /* set 1: insert before M */
                              clickAt(kSizes, 458, 140, 478, 260) +   /* Size List 2 */
                              clickAt(kQuestion, 78, 300, 98, 360) +  /* keep the change: yes */
                              c.afterSwitch);
    EXPECT_EQ(alerts.find("Error"), std::string::npos) << alerts;
    const std::vector<std::string> one = {"XS", "S", "New", "M", "L", "XL"};
    for (const char *file : {"a.PAT", "b.PAT", "c.PAT"}) {
      SCOPED_TRACE(file);
      PatDoc **doc = patfixture::readDocFile(folder.path(file));
      ASSERT_NE(doc, nullptr);
      PatRec **p = (*doc)->firstPat;
      ASSERT_NE((*p)->upkeep & kUpkeepAltSets, 0);
      VertexRec *v = (*p)->outline;
      do {
        ASSERT_NE(v->gRuleAlt1, nullptr);
        ASSERT_NE(v->gRuleAlt2, nullptr);
        EXPECT_EQ(namesOf(v->gRuleAlt1), one);
        EXPECT_EQ((*v->gRuleAlt1)->baseSize, 3);
        EXPECT_EQ(namesOf(v->gRuleAlt2), c.two);
        EXPECT_EQ((*v->gRuleAlt2)->baseSize, 0);
        EXPECT_DOUBLE_EQ((*v->gRuleAlt2)->deltas[1].y, 1.0);
        if (c.two.size() > 2) {
          EXPECT_DOUBLE_EQ((*v->gRuleAlt2)->deltas[2].y, 2.0) << "the new size continues the line";
        }
        v = v->next;
      } while (v != (*p)->outline);
      ASSERT_NE((*p)->sizeList, nullptr);
      for (size_t k = 0; k < 6 * c.two.size(); k++)
        EXPECT_EQ((*p)->sizeList->sizeFlags[k], 0) << "combination " << k;
      disposePatDoc(doc);
    }
  }
}

/* Alert 505 (440 x 130): button 1 reshapes, button 2 keeps the outlines. */
const DialogAt kBaseMoved = ruled(440, 130);

/* The first outline vertex of the document's first pattern. */
DPoint firstVertex(PatDoc **doc) { return (*(*doc)->firstPat)->outline->pos; }

// Only an in-use box changed: no question, the garment file is saved with the flag, the
// pattern files keep their bytes.
TEST(GarmentSizesE2E, FlagsOnlyChangeLeavesThePatternFiles) {
  RunFolder folder("garmentflags");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"alpha", 0, 0, 10, 10}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("b.PAT"), {{"bravo", 0, 0, 30, 30}}, kazSize, 2));
  const std::string a = readFile(folder.path("a.PAT")), b = readFile(folder.path("b.PAT"));
  runScript(folder, makeGarmentOf("coat.GAR", {"a.PAT", "b.PAT"}));
  const auto before = fs::last_write_time(folder.path("coat.GAR"));
  runScript(folder, "click 5 740\ndrop " + folder.path("coat.GAR") + "\nwait opened " +
                        folder.path("coat.GAR") + "\n" + menuChoice(kGarmentLeft, garmentItem(6)) +
                        clickAt(kSizes, 42, 144, 60, 164) +   /* XS out of use */
                        clickAt(kSizes, 410, 470, 430, 540));
  EXPECT_TRUE(readFile(folder.path("a.PAT")) == a);
  EXPECT_TRUE(readFile(folder.path("b.PAT")) == b);
  /* The garment file keeps no in-use flags of its own list, but it is written again. */
  EXPECT_NE(fs::last_write_time(folder.path("coat.GAR")), before);
}

// The base moved from M to L: with button 1 of alert 505 the outline is reshaped to L; with
// button 2 it stays and only the rules are measured from L.
TEST(GarmentSizesE2E, BaseMoveReshapesOrRebases) {
  for (int button : {1, 2}) {
    RunFolder folder(button == 1 ? "garmentbase1" : "garmentbase2");
    ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"alpha", 0, 0, 10, 10}}, kazSize, 2));
    runScript(folder, makeGarmentOf("coat.GAR", {"a.PAT"}) + menuChoice(kGarmentLeft, garmentItem(6)) +
                          clickAt(kSizes, 114, 10, 132, 30) +    /* L's base radio */
                          clickAt(kSizes, 410, 470, 430, 540) +  /* OK */
                          clickAt(kQuestion, 78, 300, 98, 360) +
                          (button == 1 ? clickAt(kBaseMoved, 98, 300, 118, 420)
                                       : clickAt(kBaseMoved, 98, 160, 118, 280)));
    PatDoc **doc = patfixture::readDocFile(folder.path("a.PAT"));
    ASSERT_NE(doc, nullptr);
    GRuleRec **r = firstRule(doc);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)->baseSize, 3) << button;
    EXPECT_DOUBLE_EQ((*r)->deltas[3].x, 0.0) << button;
    EXPECT_DOUBLE_EQ((*r)->deltas[2].x, 1.0) << button;  /* M from L */
    const DPoint p = firstVertex(doc);
    if (button == 1) EXPECT_FALSE(p.x == 0 && p.y == 0) << "reshaped to L";
    else EXPECT_TRUE(p.x == 0 && p.y == 0) << "the outline stays";
    disposePatDoc(doc);
  }
}

/* Menu titles from 10 pixels in: Vestamo File Edit Pattern View Grading. */
constexpr int kGradingLeft = 272;
std::string gradingItem(int item) { return menuChoice(kGradingLeft, menuItemMiddle(item, {6, 17, 23, 27})); }
std::string saveAs(const std::string &name) {
  return menuChoice(kFileLeft, itemMiddle(7)) + "text \"" + name + "\"\nkey return\n";
}

/* A run that opens the folder's a.PAT into a new garment, saves it as base.PAT, selects every
   pattern, chooses Grading > Edit Pattern Sizes and takes the steps; the command trace. */
std::string editPatSizes(const RunFolder &folder, const std::string &steps) {
  folder.write("script.txt",
               "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
               "key w cmd\nkey o cmd\ntext \"a.PAT\"\nkey return\n" + saveAs("base.PAT") +
                   "key a cmd\n" + gradingItem(30) + steps);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  EXPECT_EQ(finish(run), 0) << readFile(run.errPath);
  return readFile(folder.path("trace.txt"));
}

// Grading > Edit Pattern Sizes on the selected patterns of a document: one size appended runs
// command 53 and reaches both patterns; one Undo gives back the saved bytes.
TEST(PatSizesE2E, AppendedSizeIsOneUndoableCommand) {
  RunFolder folder("patsizes");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"),
                                     {{"alpha", 0, 0, 10, 10}, {"delta", 40, 0, 50, 10}}, kazSize, 2));
  const std::string trace =
      editPatSizes(folder, clickAt(kSizes, 161, 172, 179, 232) + /* row 6 */
                               clickAt(kSizes, 410, 470, 430, 540) + saveAs("sized.PAT") +
                               "key z cmd\n" + saveAs("undone.PAT"));
  EXPECT_EQ(countOf(trace, "doUndoableCmd 53 "), 1) << trace;
  PatDoc **doc = patfixture::readDocFile(folder.path("sized.PAT"));
  ASSERT_NE(doc, nullptr);
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    GRuleRec **r = (*p)->outline->gRule;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)->sizeCount, 6) << (*p)->name;
    EXPECT_STREQ((*r)->sizeNames[5], "New") << (*p)->name;
  }
  disposePatDoc(doc);
  const std::string base = readFile(folder.path("base.PAT"));
  ASSERT_FALSE(base.empty());
  EXPECT_TRUE(readFile(folder.path("undone.PAT")) == base) << "one Undo gives back the saved bytes";
}

// The selected patterns' sizes with alternate grading: the dialog shows set 1, where a size is
// inserted before M; the switch to set 2 runs command 53 for it; a size appended to set 2 and
// OK run it again. Each set's rules then have their own new size and names, the combinations
// six by three, all in use; two Undos give back the saved bytes.
TEST(PatSizesE2E, EachAlternateSetIsItsOwnCommand) {
  RunFolder folder("patsizesalt");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"),
                                     {{"alpha", 0, 0, 10, 10}, {"delta", 40, 0, 50, 10}}, kazSize, 2));
  ASSERT_TRUE(addAltSets(folder.path("a.PAT")));
  const std::string trace =
      editPatSizes(folder, clickAt(kSizes, 89, 172, 107, 232) +   /* set 1: insert before M */
                               clickAt(kSizes, 458, 140, 478, 260) +  /* Size List 2 */
                               clickAt(kSizes, 89, 172, 107, 232) +   /* set 2: append */
                               clickAt(kSizes, 410, 470, 430, 540) +  /* OK */
                               saveAs("sized.PAT") + "key z cmd\nkey z cmd\n" + saveAs("undone.PAT"));
  EXPECT_EQ(countOf(trace, "doUndoableCmd 53 "), 2) << trace;
  PatDoc **doc = patfixture::readDocFile(folder.path("sized.PAT"));
  ASSERT_NE(doc, nullptr);
  const std::vector<std::string> one = {"XS", "S", "New", "M", "L", "XL"};
  const std::vector<std::string> two = {"Short", "Tall", "New"};
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    SCOPED_TRACE((*p)->name);
    VertexRec *v = (*p)->outline;
    do {
      ASSERT_NE(v->gRuleAlt1, nullptr);
      ASSERT_NE(v->gRuleAlt2, nullptr);
      EXPECT_EQ(namesOf(v->gRuleAlt1), one);
      EXPECT_EQ(namesOf(v->gRuleAlt2), two);
      EXPECT_DOUBLE_EQ((*v->gRuleAlt2)->deltas[2].y, 2.0);
      v = v->next;
    } while (v != (*p)->outline);
    ASSERT_NE((*p)->sizeList, nullptr);
    for (int k = 0; k < 18; k++) EXPECT_EQ((*p)->sizeList->sizeFlags[k], 0) << "combination " << k;
  }
  disposePatDoc(doc);
  const std::string base = readFile(folder.path("base.PAT"));
  ASSERT_FALSE(base.empty());
  EXPECT_TRUE(readFile(folder.path("undone.PAT")) == base) << "two Undos give back the saved bytes";
}

// Save Garment Copy as Coat.GAR: the file of two articles is copied once, as Coat.pat, the
// other as Coat-1.pat; the garment names both and no longer the old files, which keep their
// bytes; in a fresh run the copy opens and its check finds every pattern and no fault.
TEST(GarmentSizesE2E, CopyWritesEachPatternFileOnceNamedAfterTheGarment) {
  RunFolder folder("garmentcopy");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"),
                                     {{"alpha", 0, 0, 10, 10}, {"delta", 40, 0, 50, 10}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("b.PAT"), {{"bravo", 0, 0, 30, 30}}, kazSize, 2));
  const std::string a = readFile(folder.path("a.PAT")), b = readFile(folder.path("b.PAT"));
  const std::string alerts = runScript(folder, makeGarmentOf("shirt.GAR", {"a.PAT", "b.PAT"}) +
                                                   menuChoice(kGarmentLeft, garmentItem(3)) +
                                                   "text \"Coat.GAR\"\nkey return\n");
  EXPECT_EQ(alerts.find("Error"), std::string::npos) << alerts;
  EXPECT_EQ(patNames(folder.path("Coat.pat")), (std::vector<std::string>{"alpha", "delta"}));
  EXPECT_EQ(patNames(folder.path("Coat-1.pat")), (std::vector<std::string>{"bravo"}));
  EXPECT_FALSE(fs::exists(folder.path("Coat-2.pat")));
  const std::string gar = readFile(folder.path("Coat.GAR"));
  EXPECT_NE(gar.find("Coat.pat"), std::string::npos);
  EXPECT_NE(gar.find("Coat-1.pat"), std::string::npos);
  EXPECT_EQ(gar.find("a.PAT"), std::string::npos);
  EXPECT_TRUE(readFile(folder.path("a.PAT")) == a);
  EXPECT_TRUE(readFile(folder.path("b.PAT")) == b);

  /* The check reaches every article's pattern, opening the copied files: a clean garment. */
  const std::string again = runScript(folder, "click 5 740\ndrop " + folder.path("Coat.GAR") +
                                                  "\nwait opened " + folder.path("Coat.GAR") + "\n" +
                                                  menuChoice(kGarmentLeft, garmentItem(12)));
  EXPECT_EQ(again.find("Error"), std::string::npos) << again;
  EXPECT_NE(again.find("Alert 26:"), std::string::npos) << again;
}

// A pattern document with an unsaved nudge: its copy holds the nudge, its old file does not.
TEST(GarmentSizesE2E, CopyTakesUnsavedEdits) {
  RunFolder folder("garmentcopyedit");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"alpha", 0, 0, 10, 10}}, kazSize, 2));
  const std::string a = readFile(folder.path("a.PAT"));
  const std::string alerts = runScript(
      folder, makeGarmentOf("shirt.GAR", {"a.PAT"}) + "key o cmd\ntext \"a.PAT\"\nkey return\n"
              "key a cmd\nkey left\n" + menuChoice(kGarmentLeft, garmentItem(3)) +
              "text \"Coat.GAR\"\nkey return\n");
  EXPECT_EQ(alerts.find("Error"), std::string::npos) << alerts;
  EXPECT_TRUE(readFile(folder.path("a.PAT")) == a);
  PatDoc **doc = patfixture::readDocFile(folder.path("Coat.pat"));
  ASSERT_NE(doc, nullptr);
  PatDoc **old = patfixture::readDocFile(folder.path("a.PAT"));
  ASSERT_NE(old, nullptr);
  /* The nudge is in the pattern's place: its points or its pending translation. */
  auto place = [](PatDoc **d) {
    PatRec *p = *(*d)->firstPat;
    return DPoint{p->outline->pos.x + p->pendingOffset.x, p->outline->pos.y + p->pendingOffset.y};
  };
  const DPoint moved = place(doc), was = place(old);
  EXPECT_FALSE(moved.x == was.x && moved.y == was.y) << moved.x << " " << was.x;
  disposePatDoc(doc);
  disposePatDoc(old);
}

// A file of a copy's name in the chosen folder is replaced only after a yes: with no, it keeps
// its bytes and its article keeps the old file; the other article is copied.
TEST(GarmentSizesE2E, CopyAsksBeforeReplacingAFile) {
  RunFolder folder("garmentcopyreplace");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"alpha", 0, 0, 10, 10}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("b.PAT"), {{"bravo", 0, 0, 30, 30}}, kazSize, 2));
  folder.write("Coat.pat", "keep");
  runScript(folder, makeGarmentOf("shirt.GAR", {"a.PAT", "b.PAT"}) +
                        menuChoice(kGarmentLeft, garmentItem(3)) + "text \"Coat.GAR\"\nkey return\n" +
                        clickAt(kQuestion, 78, 220, 98, 280));  /* no */
  EXPECT_EQ(readFile(folder.path("Coat.pat")), "keep");
  const std::string gar = readFile(folder.path("Coat.GAR"));
  EXPECT_NE(gar.find("a.PAT"), std::string::npos);
  EXPECT_EQ(patNames(folder.path("Coat-1.pat")), (std::vector<std::string>{"bravo"}));
}

/* Dialog 450 (360 x 160) with the prefix typed over the selected one, add or remove, OK and
   yes to question 24. */
const DialogAt kPrefix = ruled(360, 160);
std::string prefixCmd(const std::string &prefix, bool add) {
  return menuChoice(kGarmentLeft, garmentItem(10)) + "text \"" + prefix + "\"\n" +
         (add ? clickAt(kPrefix, 94, 20, 112, 340) : clickAt(kPrefix, 70, 20, 88, 340)) +
         clickAt(kPrefix, 124, 270, 144, 340) + clickAt(kQuestion, 78, 300, 98, 360);
}

// Adding a prefix twice and removing it once leaves one copy in every pattern file; the two
// articles of one file each get it once; the garment lists the new names.
TEST(NamePrefixE2E, AddedTwiceRemovedOnce) {
  RunFolder folder("nameprefix");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"),
                                     {{"alpha", 0, 0, 10, 10}, {"delta", 40, 0, 50, 10}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("b.PAT"), {{"bravo", 0, 0, 30, 30}}, kazSize, 2));
  runScript(folder, makeGarmentOf("shirt.GAR", {"a.PAT", "b.PAT"}) + prefixCmd("X-", true) +
                        prefixCmd("X-", true) + prefixCmd("X-", false));
  EXPECT_EQ(patNames(folder.path("a.PAT")), (std::vector<std::string>{"X-alpha", "X-delta"}));
  EXPECT_EQ(patNames(folder.path("b.PAT")), (std::vector<std::string>{"X-bravo"}));
  const std::string gar = readFile(folder.path("shirt.GAR"));
  EXPECT_NE(gar.find("X-bravo"), std::string::npos);
  EXPECT_EQ(gar.find("X-X-"), std::string::npos);
}

/* A pattern that leaves size L out of its range. */
void dropSizeL(PatRec **pat, const patfixture::Box &) {
  if (!(*pat)->sizeList) (*pat)->sizeList = newSizeList();
  (*pat)->sizeList->sizeFlags[3] = 1;
}

// A clean garment ends with message 26; one pattern that leaves a size out makes the sizes'
// counts unequal: error 56 names that size, and message 26 does not come.
TEST(GarmentCheckE2E, CleanGarmentAndAnUnevenSize) {
  RunFolder folder("garmentcheck");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"alpha", 0, 0, 10, 10}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("b.PAT"), {{"bravo", 0, 0, 30, 30}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("c.PAT"), {{"charlie", 0, 0, 20, 20}}, kazSize, 2,
                                     dropSizeL));
  std::string alerts = runScript(folder, makeGarmentOf("shirt.GAR", {"a.PAT", "b.PAT"}) +
                                             menuChoice(kGarmentLeft, garmentItem(12)));
  EXPECT_NE(alerts.find("Alert 26:"), std::string::npos) << alerts;
  EXPECT_EQ(alerts.find("Error"), std::string::npos) << alerts;

  RunFolder uneven("garmentcheck2");
  ASSERT_TRUE(patfixture::writeBoxes(uneven.path("a.PAT"), {{"alpha", 0, 0, 10, 10}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(uneven.path("c.PAT"), {{"charlie", 0, 0, 20, 20}}, kazSize, 2,
                                     dropSizeL));
  alerts = runScript(uneven, makeGarmentOf("shirt.GAR", {"a.PAT", "c.PAT"}) +
                                 menuChoice(kGarmentLeft, garmentItem(12)));
  EXPECT_NE(alerts.find("Error 56:"), std::string::npos) << alerts;
  EXPECT_NE(alerts.find("size L"), std::string::npos) << alerts;
  EXPECT_EQ(alerts.find("Alert 26:"), std::string::npos) << alerts;
}

/* Alerts 507 and 512 (440 x 130). */
const DialogAt kWide = ruled(440, 130);

// Two articles named alpha with the same (empty) material (the second pattern of that name
// added as a further article): the check ends with error 43 naming it, without the clean
// message.
TEST(GarmentCheckE2E, DuplicateArticlesEndTheCheck) {
  RunFolder folder("garmentdup");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"alpha", 0, 0, 10, 10}}, kazSize, 2));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("b.PAT"), {{"alpha", 0, 0, 30, 30}}, kazSize, 2));
  const std::string alerts = runScript(
      folder, "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\nkey w cmd\n" +
                  menuChoice(kGarmentLeft, garmentItem(17)) + "text \"a.PAT\"\nkey return\ntext \"b.PAT\"\n"
                  "key return\n" + clickAt(kWide, 98, 280, 118, 420) + "key escape\n" +  /* add too */
                  menuChoice(kGarmentLeft, garmentItem(12)));
  const size_t dup = alerts.find("Error 43:");
  ASSERT_NE(dup, std::string::npos) << alerts;
  EXPECT_NE(alerts.find("alpha", dup), std::string::npos) << alerts;
  EXPECT_EQ(alerts.find("Alert 26:"), std::string::npos) << alerts;

  /* Both articles now name b.PAT's pattern: with other sizes in it, it is reported once. */
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("b.PAT"), {{"alpha", 0, 0, 30, 30}},
                                     {"S", "M", "L"}, 1));
  fs::remove(folder.path("alerts.txt"));
  const std::string again =
      runScript(folder, "click 5 740\ndrop " + folder.path("shirt.GAR") + "\nwait opened " +
                            folder.path("shirt.GAR") + "\n" + menuChoice(kGarmentLeft, garmentItem(12)));
  EXPECT_EQ(countOf(again, "Alert 20:"), 1) << again;
}

// A pattern renamed in its file since it was added raises alert 512; button 1 gives the
// article the new name and the garment file keeps it.
TEST(GarmentCheckE2E, RenamedPatternRenamesItsArticle) {
  RunFolder folder("garmentrenamed");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"alpha", 0, 0, 10, 10}}, kazSize, 2));
  runScript(folder, makeGarmentOf("shirt.GAR", {"a.PAT"}));
  ASSERT_NE(readFile(folder.path("shirt.GAR")).find("alpha"), std::string::npos);
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"omega", 0, 0, 10, 10}}, kazSize, 2));
  const std::string alerts =
      runScript(folder, "click 5 740\ndrop " + folder.path("shirt.GAR") + "\nwait opened " +
                            folder.path("shirt.GAR") + "\n" + menuChoice(kGarmentLeft, garmentItem(12)) +
                            clickAt(kWide, 98, 300, 118, 420));
  EXPECT_NE(alerts.find("Alert 512:"), std::string::npos) << alerts;
  const std::string gar = readFile(folder.path("shirt.GAR"));
  EXPECT_NE(gar.find("omega"), std::string::npos);
  EXPECT_EQ(gar.find("alpha"), std::string::npos);
}

}  // namespace
