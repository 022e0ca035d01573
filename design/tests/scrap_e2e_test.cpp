// Edit > Copy and Edit > Paste of patterns in the whole program, by posted menu choices: from
// one pattern window into another of the same run, into a second design running beside the
// first, into one started after the first quit, from two designs copying at once, and text
// that another program put on the X clipboard pasted as an annotation.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"
#include "patmodel/annot.h"
#include "patmodel/patlinks.h"

#include <string.h>

namespace {

const std::vector<patfixture::Box> kaSource = {
    {"front", 60, 60, 160, 140}, {"front-c", 200, 60, 300, 140}, {"yoke", 60, 200, 120, 240}};
const std::vector<patfixture::Box> kaTarget = {{"other", 400, 400, 460, 460}};
const std::vector<patfixture::Line> kaLine = {{0, 1, -300}};

/* front-c is a linked copy of front (which the list holds before it). */
void linkFrontCopy(PatRec **pat, const patfixture::Box &b) {
  if (strcmp(b.zName, "front-c") != 0) return;
  PatRec **parent = findPatByName("front", gCurPatDoc);
  ASSERT_NE(parent, nullptr);
  ASSERT_EQ(linkChildPat(pat, parent, 0, 0), 1);
}

void writeDocs(const RunFolder &folder) {
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("source.PAT"), kaSource, {"M"}, 0,
                                     linkFrontCopy, kaLine));
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("target.PAT"), kaTarget, {"M"}, 0));
}

const std::string kSelectAll = "menu 1003 9\n";
const std::string kCopy = "menu 1003 5\n";
const std::string kPaste = "menu 1003 6\n";
const std::string kSave = "key s cmd\n";

std::string openFile(const std::string &name) {
  return "key o cmd\ntext \"" + name + "\"\nkey return\n";
}
/* A new garment (its first pattern's Save As cancelled, the window closed), then source.PAT
   opened and everything in it copied. */
std::string openAndCopySource() {
  return "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
         "key w cmd\n" +
         openFile("source.PAT") + kSelectAll + kCopy;
}
/* In a new garment of that name (each run its own: a garment file that exists already would
   be asked about), target.PAT opened, the clipboard pasted into it and the document saved. */
std::string openTargetPasteAndSave(const std::string &garment = "dress") {
  return "click 5 740\nkey n cmd shift\ntext \"" + garment + ".GAR\"\nkey return\nkey escape\n"
         "key w cmd\n" +
         openFile("target.PAT") + kPaste + kSave;
}

struct SavedTarget {
  long pats = 0, lines = 0;
  bool linked = false;     /* front-c is a linked copy of the pasted front */
  bool hasOther = false;   /* the target's own pattern is still there */
  std::vector<std::string> names;
};
SavedTarget readTarget(const RunFolder &folder) {
  SavedTarget t;
  PatDoc **doc = patfixture::readDocFile(folder.path("target.PAT"));
  EXPECT_NE(doc, nullptr);
  if (!doc) return t;
  PatRec **front = nullptr, **copy = nullptr;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    t.pats++;
    std::string name = (*p)->name ? (*p)->name : "";
    t.names.push_back(name);
    if (name == "front") front = p;
    if (name == "front-c") copy = p;
    if (name == "other") t.hasOther = true;
  }
  t.linked = front && copy && ((*copy)->attrs & kAttrLinkedCopy) && (*copy)->parent == front;
  for (ConstrLineRec *c = (*(*doc)->objLists)->constrLines; c; c = c->next) t.lines++;
  disposePatDoc(doc);
  return t;
}

void expectWholePaste(const RunFolder &folder) {
  SavedTarget t = readTarget(folder);
  EXPECT_EQ(t.pats, 4);
  EXPECT_TRUE(t.hasOther);
  EXPECT_TRUE(t.linked) << "the pasted copy is linked to the pasted parent";
  EXPECT_EQ(t.lines, 1);
}

/* Another session of the same user: its own runtime folder, so that its design runs beside the
   first instead of handing over to it, and the same data folder (where the scrap lies); it
   works in the shared folder's files. */
struct Session {
  const RunFolder &shared;
  RunFolder own;
  Session(const RunFolder &s, const std::string &name) : shared(s), own(name) {
    std::system(("rm -rf '" + own.path("data") + "' && ln -s '" + shared.path("data") + "' '" +
                 own.path("data") + "'").c_str());
  }
  Started start(const std::string &script) const {
    return ::start(own, script, {}, "headless", shared.root);
  }
};

}  // namespace

// Copy in one pattern window and Paste in another: the target, saved and read back, holds the
// pasted patterns with their link and the construction line.
TEST(DesignScrapE2E, CopyInOneWindowPasteInAnother) {
  RunFolder folder("scrap_windows");
  writeDocs(folder);
  folder.write("script.txt", openAndCopySource() + openFile("target.PAT") + kPaste + kSave);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(run.errPath), "");
  expectWholePaste(folder);
}

// A second design pastes what the first copied while the first still runs, and one started
// after the first quit pastes it too.
TEST(DesignScrapE2E, AnotherInstancePastesBesideAndAfterTheFirst) {
  RunFolder folder("scrap_instances");
  writeDocs(folder);
  const std::string go = folder.path("go");
  folder.write("first.txt", openAndCopySource() + shot(folder, "copied") + "wait file " + go + "\n");
  folder.write("second.txt", openTargetPasteAndSave());
  Started first = start(folder, folder.path("first.txt"), {}, "headless", folder.root);
  Image im;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("copied.png"), im); }))
      << readFile(first.errPath);
  Session other(folder, "scrap_instances_b");
  Started second = other.start(folder.path("second.txt"));
  EXPECT_EQ(finish(second), 0) << readFile(second.errPath);
  folder.write("go", "");
  EXPECT_EQ(finish(first), 0) << readFile(first.errPath);
  {
    SCOPED_TRACE("beside the first");
    expectWholePaste(folder);
  }

  // The first has quit: a newly started instance pastes the same copy.
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("target.PAT"), kaTarget, {"M"}, 0));
  folder.write("third.txt", openTargetPasteAndSave("skirt"));
  Started third = start(folder, folder.path("third.txt"), {}, "headless", folder.root);
  EXPECT_EQ(finish(third), 0) << readFile(third.errPath);
  SCOPED_TRACE("after the first quit");
  expectWholePaste(folder);
}

// Two designs copying at the same moment leave one of the two copies whole.
TEST(DesignScrapE2E, TwoCopiesAtOnceLeaveOneWhole) {
  RunFolder folder("scrap_race");
  writeDocs(folder);
  const std::vector<patfixture::Box> kaOther = {{"alpha", 10, 10, 50, 50}, {"beta", 70, 10, 110, 50},
                                                {"gamma", 130, 10, 170, 50}, {"delta", 190, 10, 230, 50}};
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("other.PAT"), kaOther, {"M"}, 0));
  std::string copyOther = "click 5 740\nkey n cmd shift\ntext \"coat.GAR\"\nkey return\nkey escape\n"
                          "key w cmd\n" + openFile("other.PAT") + kSelectAll;
  std::string copySource = "click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n"
                           "key w cmd\n" + openFile("source.PAT") + kSelectAll;
  /* Each copies many times over, so that the two writers meet. */
  for (int i = 0; i < 15; i++) {
    copyOther += kCopy;
    copySource += kCopy;
  }
  folder.write("a.txt", copySource);
  folder.write("b.txt", copyOther);
  folder.write("paste.txt", openTargetPasteAndSave());
  Session other(folder, "scrap_race_b");
  Started a = start(folder, folder.path("a.txt"), {}, "headless", folder.root);
  Started b = other.start(folder.path("b.txt"));
  EXPECT_EQ(finish(a), 0) << readFile(a.errPath);
  EXPECT_EQ(finish(b), 0) << readFile(b.errPath);
  Started c = start(folder, folder.path("paste.txt"), {}, "headless", folder.root);
  EXPECT_EQ(finish(c), 0) << readFile(c.errPath);
  SavedTarget t = readTarget(folder);
  ASSERT_TRUE(t.hasOther);
  if (t.pats == 4) {
    EXPECT_TRUE(t.linked);
    EXPECT_EQ(t.lines, 1);
  } else {
    EXPECT_EQ(t.pats, 5) << "the other document's four patterns";
    EXPECT_EQ(t.lines, 0);
  }
}

// Text that another program put on the X clipboard pastes as one selected annotation.
TEST(SdlProgram, TextFromAnotherProgramPastesAsAnAnnotation) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
  if (std::system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "xclip is not installed";
  RunFolder folder("scrap_sdltext");
  seedPrefs(folder);
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("target.PAT"), kaTarget, {"M"}, 0));
  const std::string text = "grain: 45\xC2\xB0";
  folder.write("other.txt", text);
  ASSERT_EQ(std::system(("xclip -selection clipboard -i '" + folder.path("other.txt") +
                         "' 2>/dev/null").c_str()),
            0);
  folder.write("script.txt", openTargetPasteAndSave() + shot(folder, "saved") + kQuit);
  Started run = start(folder, folder.path("script.txt"), {}, "sdl", folder.root);
  Image im;
  ASSERT_TRUE(eventually([&] { return readPng(folder.path("saved.png"), im); })) << readFile(run.errPath);
  EXPECT_EQ(finish(run), 0) << readFile(run.errPath);
  PatDoc **doc = patfixture::readDocFile(folder.path("target.PAT"));
  ASSERT_NE(doc, nullptr);
  long n = 0;
  std::string got;
  for (AnnotRec *a = (*(*doc)->objLists)->annots; a; a = a->next, n++) got.assign(a->text, (size_t)a->textLen);
  disposePatDoc(doc);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(got, "grain: 45\xA1") << "in the program's character set";
}
