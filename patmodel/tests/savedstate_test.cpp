/*
 * Saved states of a document, driven as the user drives them: posted keys and clicks answer
 * the save dialog (456), the versions dialog (457) and the questions, over the program's own
 * resources on the headless display. After every step the document keeps its invariants.
 */
#include <gtest/gtest.h>

#include "patmodeltest.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "annotfixture.h"
#include "geometry/bound.h"
#include "patmodel/annot.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/savedstate.h"
#include "patmodel/undo.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"

namespace {

using uitest::postKey;

constexpr unsigned kReturnKey = 0x24;

std::string readResource(const char *name) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void type(const std::string &text) {
  for (char c : text) postKey((unsigned char)c, 0);
}
void pressReturn() { postKey(13, kReturnKey); }
void pressEscape() { postKey(27, 0x35); }
void pressBackspace() { postKey(8, 0x33); }

std::string pstr(const unsigned char *s) { return std::string((const char *)s + 1, s[0]); }

long docAnnotCount() {
  long n = 0;
  for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next) n++;
  return n;
}

long countList(PatRec **p) {
  long n = 0;
  for (; p; p = (*p)->next) n++;
  return n;
}

}  // namespace

class SavedStates : public uitest::UiTest {
 protected:
  static void SetUpTestSuite() { makeToolboxPort(); }
  void SetUp() override {
    UiTest::SetUp();
    std::string source = readResource("alerts.txt") + readResource("strings.txt") +
                         readResource("states.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    gMemFailed = 0;
    gQuietAlerts = 0;
    gQuestionAnswer = 0;
    alertLogClear();
    clearQuestionLog();
    clearMessageLog();
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
  }
  void TearDown() override {
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    UiTest::TearDown();
    EXPECT_EQ(tbMemLiveBlocks(), live);
  }
  PatRec **addNamed(const char *name, double left) {
    PatRec **pat = newPat();
    std::vector<DPoint> pts = {{left, 0}, {left + 50, 0}, {left + 50, 50}, {left, 50}};
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
    DisposeHandle(h);
    EXPECT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
    setPatName(pat, name);
    EXPECT_EQ(makePatRgn(pat), 1);
    deselectPat(pat, 1);
    return pat;
  }
  void setPatName(PatRec **pat, const char *name) {
    DisposePtr((*pat)->name);
    (*pat)->name = (char *)NewPtr((Size)strlen(name) + 1);
    strcpy((*pat)->name, name);
  }
  /* The save dialog answered with name. */
  long saveAs(const std::string &name) {
    type(name);
    pressReturn();
    return saveStateCmd();
  }
  PatDoc *doc() { return *gCurPatDoc; }
  const SavedStateRec &state(int i) { return doc()->savedStates[i]; }
  long live = 0;
};

/* The whole road of the versions commands on one document. */
TEST_F(SavedStates, ScriptedScenario) {
  PatRec **front = addNamed("Front", 0);
  PatRec **back = addNamed("Back", 200);
  AnnotRec *label = addTestAnnot("Front label", 10, 10);
  deselectAnnot(label, 1);
  ASSERT_EQ(attachAnnotToPat(label, front, kLinkOwned), 1);
  const int32_t frontId = (*front)->id;

  /* Save: an empty name keeps the dialog open; the state holds hidden copies with the live
     ids, its annotations numbered from 0; the live content is unchanged. */
  pressBackspace();
  pressReturn();
  type("A");
  pressReturn();
  ASSERT_EQ(saveStateCmd(), 1);
  ASSERT_EQ(doc()->savedStateCount, 1);
  EXPECT_EQ(pstr(state(0).stateName), "A");
  EXPECT_NE(state(0).stateTime, 0u);
  ASSERT_EQ(countList(state(0).pats), 2);
  for (PatRec **p = state(0).pats; p; p = (*p)->next) {
    EXPECT_TRUE((*p)->attrs & kAttrLocked) << "stored hidden";
    EXPECT_TRUE((*p)->id == frontId || (*p)->id == (*back)->id);
  }
  ASSERT_NE(state(0).annots, nullptr);
  EXPECT_EQ(state(0).annots->id, 0);
  EXPECT_TRUE(state(0).annots->flags & kAnnotHideCmd);
  EXPECT_EQ(docAnnotCount(), 1);
  EXPECT_FALSE((*front)->attrs & kAttrLocked);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));

  /* The work goes on; a second state. */
  (*front)->pendingOffset = makeDPt(300, 0);
  ASSERT_EQ(saveAs("B"), 1);
  ASSERT_EQ(doc()->savedStateCount, 2);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));

  /* Show the older state (show submenu: own content, separator, then newest first), the
     same one again does nothing, then the own content again. */
  const int32_t items = 2 + doc()->savedStateCount;
  ASSERT_EQ(showStateCmd(items, items), 1);
  EXPECT_EQ(doc()->shownState, 0);
  EXPECT_EQ(doc()->firstPat, state(0).pats);
  EXPECT_NE(doc()->stashPats, nullptr);
  EXPECT_EQ(showStateCmd(items, items), 0);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));

  /* Take Front from the older state: the command brings the own content back first; the
     copy is named after the state with its new id in four places, arrives hidden and lies
     centred on the live Front. */
  selectPat(front, 1);
  const int32_t newId = doc()->nextPatId;
  ASSERT_EQ(takeFromStateCmd(2), 1);
  EXPECT_EQ(doc()->shownState, -1);
  PatRec **taken = doc()->firstPat;
  ASSERT_NE(taken, front);
  char want[64];
  snprintf(want, sizeof want, "Front_A %4d", (int)newId);
  EXPECT_STREQ((*taken)->name, want);
  EXPECT_TRUE((*taken)->attrs & kAttrLocked);
  EXPECT_TRUE(isPatSelected(front, 1));
  Rect a = (*(*taken)->region)->rgnBBox, b = (*(*front)->region)->rgnBBox;
  EXPECT_NEAR((a.left + a.right) / 2.0 + (*taken)->pendingOffset.x,
              (b.left + b.right) / 2.0 + (*front)->pendingOffset.x, 1.0);
  ASSERT_NE((*taken)->annotLinks, nullptr) << "its annotation came along";
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));

  /* Nothing of the name in the state: message 90. */
  deselectDocObjects(gCurPatDoc, 1);
  PatRec **other = addNamed("Sleeve", 400);
  selectPat(other, 1);
  EXPECT_EQ(takeFromStateCmd(1), 0);
  EXPECT_EQ(gLastMessage, 90);

  /* Revert to the older state: the question (Escape answers its affirmative second button),
     then the current work saved as a third state, then the own content replaced; undo is
     empty, every pattern visible and selected, new ids repeat none. */
  pressEscape();
  type("C");
  pressReturn();
  clearQuestionLog();
  ASSERT_EQ(revertToStateCmd(2), 1);
  EXPECT_EQ(gQuestionCount, 1);
  ASSERT_EQ(doc()->savedStateCount, 3);
  EXPECT_EQ(pstr(state(2).stateName), "C");
  EXPECT_EQ((*doc()->undoList)->count, 0);
  EXPECT_EQ(countList(doc()->firstPat), 2);
  int32_t maxId = 0;
  for (PatRec **p = doc()->firstPat; p; p = (*p)->next) {
    EXPECT_FALSE((*p)->attrs & kAttrLocked);
    EXPECT_TRUE(isPatSelected(p, 1));
    if ((*p)->id > maxId) maxId = (*p)->id;
  }
  EXPECT_EQ(doc()->nextPatId, maxId + 1);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));

  /* The versions dialog: a change of letter case alone is no rename, so nothing is
     confirmed. */
  type("c");
  pressReturn();
  EXPECT_EQ(editStatesCmd(), 0);
  EXPECT_EQ(pstr(state(2).stateName), "C");

  /* Delete the middle state (row 1 of the newest-first table) with its box, OK, and yes to
     the question; the others keep their order and the slots behind are cleared. */
  /* Where the box lies on the screen: the dialog made as the runner makes it, then gone. */
  positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), kStatesDialogId);
  DialogPtr probe = GetNewDialog(kStatesDialogId, nullptr, (WindowPtr)-1);
  ASSERT_NE(probe, nullptr);
  short kind;
  Handle h;
  Rect r;
  GetDialogItem(probe, kStatesFirstDeleteItem + 1, &kind, &h, &r);
  Point box = uitest::pt((r.top + r.bottom) / 2, r.left + 4);
  LocalToGlobalWindow(probe, &box);
  DisposeDialog(probe);
  uitest::postDown(box);
  uitest::postUp(box);
  pressReturn();  /* OK */
  pressReturn();  /* yes, delete */
  clearQuestionLog();
  ASSERT_EQ(editStatesCmd(), 1);
  EXPECT_EQ(gQuestionCount, 1);
  ASSERT_EQ(doc()->savedStateCount, 2);
  EXPECT_EQ(pstr(state(0).stateName), "A");
  EXPECT_EQ(pstr(state(1).stateName), "C");
  for (int i = 2; i < kSavedStateSlots; i++) {
    EXPECT_EQ(state(i).pats, nullptr);
    EXPECT_EQ(state(i).stateName[0], 0);
  }
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));

  /* A real rename in the dialog. */
  type("New");
  pressReturn();
  ASSERT_EQ(editStatesCmd(), 1);
  EXPECT_EQ(pstr(state(1).stateName), "New");

  /* Up to the limit: the fourteenth state is made, the fifteenth refused with message 89. */
  while (doc()->savedStateCount < kMaxSavedStates) ASSERT_EQ(saveAs("More"), 1);
  EXPECT_EQ(saveAs("Too many"), 0);
  EXPECT_EQ(gLastMessage, 89);
  EXPECT_EQ(doc()->savedStateCount, kMaxSavedStates);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));

  /* Close with a state on view: the fixture disposes the document, every list freed once. */
  ASSERT_EQ(showState(5), 1);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

/* A cancelled save changes nothing; a document without patterns cannot be saved; the versions
   dialog of a document without states is refused; a failed copy under every allocation
   failure adds no state and leaves the live content. */
TEST_F(SavedStates, RefusalsAndFailures) {
  EXPECT_EQ(saveStateCmd(), 0);
  EXPECT_EQ(alertLogCount(), 1) << "no patterns";
  EXPECT_EQ(editStatesCmd(), 0);
  EXPECT_EQ(alertLogCount(), 2) << "no saved versions";
  PatRec **front = addNamed("Front", 0);
  AnnotRec *label = addTestAnnot("label", 10, 10);
  ASSERT_EQ(attachAnnotToPat(label, front, 0), 1);
  ASSERT_EQ(rotateAnnot(label, 0.6, 0.8, 0), 1);
  pressEscape();
  EXPECT_EQ(saveStateCmd(), 0);
  EXPECT_EQ(doc()->savedStateCount, 0);

  gNewStateName[0] = 1;
  gNewStateName[1] = 'X';
  for (long n = 1;; n++) {
    const long blocks = tbMemLiveBlocks();
    tbMemFailAfter(n, 0);
    int ok = saveState();
    const bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    if (!fired) {
      EXPECT_EQ(ok, 1);
      break;
    }
    EXPECT_EQ(ok, 0) << n;
    EXPECT_EQ(doc()->savedStateCount, 0);
    EXPECT_EQ(tbMemLiveBlocks(), blocks) << n;
    EXPECT_EQ(doc()->firstPat, front);
    gMemFailed = 0;
    alertLogClear();
    ASSERT_LT(n, 2000);
  }
  EXPECT_EQ(doc()->savedStateCount, 1);
}

namespace {
/* The document reader as the storage installs it, standing in: one pattern "Yoke" read into
   the document, or a failure for a file named "bad.pat". */
int fakeReader(PatDoc **doc, ConstStringPtr name, short, long, uint32_t *modTime) {
  *modTime = 123456;
  if (pstr(name) == "bad.pat") return 0;
  EXPECT_EQ(gCurPatDoc, doc);
  PatRec **pat = newPat();
  std::vector<DPoint> pts = {{0, 0}, {40, 0}, {40, 40}};
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
  DisposeHandle(h);
  return addPatWithBound(doc, pat, ring, 0);
}
}  // namespace

/* Importing a file as a state: the file dialog answered with the file's name; the state is
   named after the file, stamped with its time, has no author and no comment, and holds the
   file's patterns hidden; a file that cannot be read adds nothing. */
TEST_F(SavedStates, ImportingAFileAsAState) {
  addNamed("Front", 0);
  const std::string dir = ::testing::TempDir() + "states_" + std::to_string(getpid());
  ASSERT_EQ(system(("mkdir -p '" + dir + "' && touch '" + dir + "/Other.pat' '" + dir + "/bad.pat'").c_str()), 0);
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  auto savedReader = gReadPatDocFileHook;
  gReadPatDocFileHook = fakeReader;

  type("Other.pat");
  pressReturn();
  EXPECT_EQ(importFileAsState(), 1);
  ASSERT_EQ(doc()->savedStateCount, 1);
  EXPECT_EQ(pstr(state(0).stateName), "Other.pat");
  EXPECT_EQ(state(0).stateTime, 123456u);
  EXPECT_EQ(state(0).stateAuthor[0], 0);
  EXPECT_EQ(state(0).stateComment[0], 0);
  ASSERT_EQ(countList(state(0).pats), 1);
  EXPECT_TRUE((*state(0).pats)->attrs & kAttrLocked);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));

  type("bad.pat");
  pressReturn();
  EXPECT_EQ(importFileAsState(), 0);
  EXPECT_EQ(doc()->savedStateCount, 1);
  pressEscape();
  EXPECT_EQ(importFileAsState(), 0) << "cancelled";

  gReadPatDocFileHook = savedReader;
  ASSERT_EQ(chdir(cwd), 0);
  system(("rm -rf '" + dir + "'").c_str());
}
