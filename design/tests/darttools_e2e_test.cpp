// Darts and pattern walking in the whole program, under event scripts: a dart inserted through
// the Darts submenu and dialog 428 is saved with its legs and apex; a walk of one pattern along
// another, two steps forward and key 3, puts a notch vertex on both, and one Undo takes the
// whole walk back.
#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"

#include "patmodel/darts.h"
#include "patmodel/innerpts.h"

namespace {

using patwin::click;
using patwin::openDocument;

const std::vector<patfixture::Box> kaBox = {{"front", 100, 200, 200, 260},
                                            {"back", 300, 200, 380, 300}};

/* The front gets an inner point in its middle, and both patterns let their cut lines follow. */
void prepare(PatRec **pat, const patfixture::Box &box) {
  (*pat)->seamMode |= kSeamFollows;
  if (box.x0 == 100) addPatPoint(150, 230, pat);
}

long vertexCount(PatRec **p) {
  long n = 0;
  VertexRec *v = (*p)->outline;
  do {
    n++;
    v = v->next;
  } while (v != (*p)->outline);
  return n;
}

struct ScriptRun {
  std::string trace, err;
  int code = -1;
  PatDoc **doc = nullptr;
};

ScriptRun runScript(const std::string &name, const std::string &steps) {
  RunFolder folder(name);
  EXPECT_TRUE(patfixture::writeBoxes(folder.path("boxes.PAT"), kaBox, {"M"}, 0, prepare));
  folder.write("script.txt", openDocument("boxes.PAT") + steps + "key s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ScriptRun r;
  r.code = finish(run);
  r.err = readFile(run.errPath);
  r.trace = readFile(folder.path("trace.txt"));
  r.doc = patfixture::readDocFile(folder.path("boxes.PAT"));
  return r;
}

PatRec **patNamed(PatDoc **doc, const char *name) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if ((*p)->name && strcmp((*p)->name, name) == 0) return p;
  return nullptr;
}

TEST(DartToolsE2E, ADartInsertedThroughTheMenuIsSavedWithItsLegsAndApex) {
  /* The inner point, then two corners that are not neighbours, then a click on no vertex; the
     dialog's remembered width (5 cm) taken with Return. */
  const ScriptRun r = runScript("dartinsert", "menu 19 7\n" + click(150, 230) + click(100, 200) +
                                            click(200, 260) + click(250, 150) + "key return\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.trace.find("doUndoableCmd 77 0 1"), std::string::npos) << r.trace;
  ASSERT_NE(r.doc, nullptr);
  PatRec **front = patNamed(r.doc, "front");
  ASSERT_NE(front, nullptr);
  DartRec *d = (*front)->darts;
  ASSERT_NE(d, nullptr) << r.trace;
  EXPECT_EQ(d->flags & kDartHidden, 0u);
  ASSERT_NE(d->tip, nullptr);
  EXPECT_EQ(d->tip->pos.x, 150);
  EXPECT_EQ(d->tip->pos.y, 230);
  ASSERT_NE(d->legStart, nullptr);
  ASSERT_NE(d->legEnd, nullptr);
  ASSERT_NE(d->mid, nullptr);
  /* The legs are equally long and 5 cm (25 model units) apart. */
  const double l1 = sqrt(distSqDPt(d->tip->pos, d->legStart->pos));
  const double l2 = sqrt(distSqDPt(d->tip->pos, d->legEnd->pos));
  EXPECT_NEAR(l1, l2, 1e-6);
  EXPECT_NEAR(sqrt(distSqDPt(d->legStart->pos, d->legEnd->pos)), 25, 1e-6);
  EXPECT_TRUE(checkPatDoc(r.doc));
  disposePatDoc(r.doc);
}

TEST(DartToolsE2E, AWalkAddsANotchOnBothPatternsAndOneUndoTakesItBack) {
  /* The seams: the front's bottom edge and the back's, each selected from its first vertex. */
  const std::string seams = click(100, 200) + click(200, 200, "shift") + click(300, 200, "shift") +
                            click(380, 200, "shift");
  const std::string walk = "menu 1008 4\n" + click(100, 200) + click(300, 200) +
                           "key up\nkey up\nkey 3\nkey return\n";
  const ScriptRun walked = runScript("walk", seams + walk);
  ASSERT_EQ(walked.code, 0) << walked.err;
  EXPECT_EQ(countOf(walked.trace, "doUndoableCmd 65 "), 1) << walked.trace;
  ASSERT_NE(walked.doc, nullptr);
  EXPECT_EQ(vertexCount(patNamed(walked.doc, "front")), 5) << walked.trace;
  EXPECT_EQ(vertexCount(patNamed(walked.doc, "back")), 5) << walked.trace;
  disposePatDoc(walked.doc);
  const ScriptRun undone = runScript("walkundo", seams + walk + "key z cmd\n");
  ASSERT_EQ(undone.code, 0) << undone.err;
  ASSERT_NE(undone.doc, nullptr);
  EXPECT_EQ(vertexCount(patNamed(undone.doc, "front")), 4);
  EXPECT_EQ(vertexCount(patNamed(undone.doc, "back")), 4);
  /* The back is where it was before the walk. */
  EXPECT_EQ((*patNamed(undone.doc, "back"))->outline->pos.x + (*patNamed(undone.doc, "back"))->pendingOffset.x, 300);
  disposePatDoc(undone.doc);
}

}  // namespace
