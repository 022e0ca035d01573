// Tests of the command register: which codes and call forms it holds, the recorder flags of
// every form against the recorder's table, what doRegisteredCmd hands the callback, the Undo
// and Redo texts of every code, and the callbacks that check before they change anything.
#include "undofixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <set>
#include <utility>

#include "design/commands/cmdregister.h"
#include "design/tools/selection.h"
#include "services/menubar/cmdtrace.h"

using namespace undotest;

namespace {

/* The recorder flags by code, as the recorder's table lists them; call forms that differ are
   listed by (code, form). */
const std::set<int32_t> kInvalOnly = {2,  9,  12, 14, 15, 16, 18, 23, 30,  31,  36,  43,
                                      44, 45, 46, 47, 48, 49, 50, 51, 52,  54,  55,  61,
                                      62, 63, 64, 68, 78, 79, 80, 91, 99,  100, 104, 108,
                                      109, 112, 119, 120, 124};
const std::set<int32_t> kRestoreOnly = {10, 11, 13, 22, 70, 72, 74, 75, 77, 98, 106, 121};
const std::set<int32_t> kBoth = {56, 58, 60, 69, 71, 92, 97};
const std::map<std::pair<int32_t, int32_t>, std::pair<int, int>> kByForm = {
    {{3, kFormUsual}, {0, 0}},        {{3, kFormSpiral}, {1, 0}},
    {{3, kFormPicture}, {0, 0}},      {{33, kFormUsual}, {1, 0}},
    {{33, kFormPickedEdges}, {0, 0}}, {{34, kFormUsual}, {1, 0}},
    {{34, kFormPickedEdges}, {0, 0}}, {{35, kFormUsual}, {1, 0}},
    {{35, kFormPickedEdges}, {0, 0}}, {{53, kFormUsual}, {1, 0}},
    {{53, kFormSizesSwitch}, {0, 0}}, {{8, kFormUsual}, {1, 0}},
    {{8, kFormQuarter}, {1, 0}},      {{8, kFormCenter}, {0, 0}},
    {{8, kFormPivot}, {kInvalUnlessSnapOff, 0}},
    /* Bodies that can fail after changing the document are put back from the snapshot. */
    {{9, kFormMirror}, {1, 1}},       {{14, kFormUsual}, {1, 1}},
    {{64, kFormFoldLine}, {1, 1}},    {{39, kFormUsual}, {0, 1}},
    {{12, kFormUsual}, {1, 1}},
};

std::pair<int, int> expectedFlags(int32_t code, int32_t form) {
  auto it = kByForm.find({code, form});
  if (it != kByForm.end()) return it->second;
  if (kInvalOnly.count(code)) return {1, 0};
  if (kRestoreOnly.count(code)) return {0, 1};
  if (kBoth.count(code)) return {1, 1};
  return {0, 0};
}

TEST(CmdRegister, EveryCodeFromTwoToOneTwentySevenButNinetyHasItsUsualForm) {
  int n = 0;
  const CmdRegEntry *all = cmdRegister(&n);
  std::set<std::pair<int32_t, int32_t>> seen;
  for (int i = 0; i < n; i++) {
    const CmdRegEntry &e = all[i];
    SCOPED_TRACE(e.code);
    EXPECT_TRUE(e.code >= 2 && e.code <= 127 && e.code != 90);
    EXPECT_TRUE(seen.insert({e.code, e.form}).second) << "form " << e.form << " twice";
    EXPECT_NE(e.xCallback, nullptr);
    EXPECT_TRUE(e.zCommand && *e.zCommand && e.zCallback && *e.zCallback && e.zBody && *e.zBody);
    EXPECT_EQ(e.fields & ~0x07FF, 0);
  }
  for (int32_t code = 0; code <= 130; code++) {
    const bool used = code >= 2 && code <= 127 && code != 90;
    EXPECT_EQ(findCmdEntry(code, kFormUsual) != nullptr, used) << code;
    EXPECT_EQ(registeredCallback(code) != nullptr, used) << code;
  }
  EXPECT_EQ(findCmdEntry(3, 7), nullptr);
}

TEST(CmdRegister, FlagsOfEveryCallFormFollowTheRecorderTable) {
  int n = 0;
  const CmdRegEntry *all = cmdRegister(&n);
  for (int i = 0; i < n; i++) {
    const std::pair<int, int> want = expectedFlags(all[i].code, all[i].form);
    EXPECT_EQ(std::make_pair((int)all[i].invalBefore, (int)all[i].restoreOnFail), want)
        << "code " << all[i].code << " form " << all[i].form << " (" << all[i].zCommand << ")";
  }
  /* Every form the table names exists. */
  for (const auto &f : kByForm) EXPECT_NE(findCmdEntry(f.first.first, f.first.second), nullptr);
}

/* The entries whose callbacks the program installs from above the edit commands (the notch
   settings, arranging, the grain-line handle): until then each records itself and gives 0. */
TEST(CmdRegister, ProvisionalBodiesAreListedAndRecordNothing) {
  const std::set<int32_t> kStillProvisional = {91, 105, 114};
  int n = 0;
  const CmdRegEntry *all = cmdRegister(&n);
  std::set<int32_t> found;
  for (int i = 0; i < n; i++)
    if (all[i].provisional) {
      found.insert(all[i].code);
      clearCmdTrace();
      EXPECT_EQ(all[i].xCallback(cmdArgs(0)), 0) << all[i].code;
      EXPECT_GE(cmdTraceCount(), 1) << all[i].code;
    }
  EXPECT_EQ(found, kStillProvisional);
}

/* The source text without its comments (strings are left: none of the scanned ones holds a
   comment opener). */
std::string withoutComments(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      out += '\n';
    } else if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) break;
      i++;
    } else {
      out += text[i];
    }
  }
  return out;
}

/* The recorder is reached through the register: a call of doUndoableCmd, or a hook set to it,
   appears only in the files listed here (tests and benchmarks aside). The tools and the edit
   commands above the register have none; the others still pass flags of their own. */
TEST(CmdRegister, OnlyTheListedSourcesCallTheRecorderDirectly) {
  namespace fs = std::filesystem;
  const std::set<std::string> kDirect = {
      "design/commands/cmdregister.cpp",                                 /* doRegisteredCmd */
      "design/commands/annottext.cpp",  "design/commands/editmodes.cpp",
      "design/commands/toolclicks.cpp", "design/commands/vertexkinds.cpp",
      "design/commands/vertextools.cpp", "design/menus/displaycmds.cpp",
      "design/main.cpp"};
  const std::regex use(R"((\bdoUndoableCmd\s*\()|(=\s*doUndoableCmd\b))");
  const fs::path root(VESTAMO_SOURCE_DIR);
  std::set<std::string> found;
  for (const fs::directory_entry &f : fs::recursive_directory_iterator(root / "design")) {
    const std::string rel = fs::relative(f.path(), root).generic_string();
    const std::string ext = f.path().extension().string();
    if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    if (rel.find("/tests/") != std::string::npos || rel.find("/bench/") != std::string::npos) continue;
    if (rel == "design/commands/undocmd.cpp" || rel == "design/commands/undocmd.h") continue;
    std::ifstream in(f.path());
    std::stringstream text;
    text << in.rdbuf();
    /* Both forms name doUndoableCmd: the pattern is tried only on the files that do (matching
       it over every file took most of a minute under the sanitizers). */
    const std::string code = withoutComments(text.str());
    if (code.find("doUndoableCmd") != std::string::npos && std::regex_search(code, use))
      found.insert(rel);
  }
  EXPECT_EQ(found, kDirect);
  for (const std::string &rel : found) {
    EXPECT_NE(rel.rfind("design/tools/", 0), 0u) << rel;
    EXPECT_NE(rel.rfind("design/editcmds/", 0), 0u) << rel;
  }
}

class CmdRegisterDocTest : public UndoTest {
 protected:
  static CmdArgsRec sSeen;
  static int sCalls;
  static int32_t recorder(CmdArgsRec a) {
    sSeen = a;
    sCalls++;
    return 1;
  }
  static CmdArgsRec filled(void) {
    CmdArgsRec a = {};
    a.pt1 = {1.5, 2.5};
    a.pt2 = {3.5, 4.5};
    a.scrPt1 = {5, 6};
    a.scrPt2 = {7, 8};
    a.mode = 9;
    a.param = 10;
    a.pt3 = {11.5, 12.5};
    a.ref1 = 13;
    a.ref2 = 14;
    a.ref3 = 15;
    a.ref4 = 16;
    return a;
  }
  long undoCount() { return list()->count; }
  std::string undoText() {
    Str255 t;
    getUndoItemText(doc(), t);
    return pstr(t);
  }
};
CmdArgsRec CmdRegisterDocTest::sSeen;
int CmdRegisterDocTest::sCalls;

/* With every body replaced by a recorder, each form is recorded with its code and flags, and
   its callback gets the fields it reads as the caller made them and nothing else. */
TEST_F(CmdRegisterDocTest, EveryFormRecordsItsCodeAndFlagsAndPassesTheRecord) {
  int n = 0;
  const CmdRegEntry *all = cmdRegister(&n);
  const CmdArgsRec want = filled();
  for (int i = 0; i < n; i++) {
    const CmdRegEntry &e = all[i];
    SCOPED_TRACE(e.code);
    CmdCallback was = setCmdCallback(e.code, e.form, recorder);
    ASSERT_NE(was, nullptr);
    sCalls = 0;
    clearCmdTrace();
    EXPECT_EQ(doRegisteredCmd(e.code, e.form, want), 1);
    setCmdCallback(e.code, e.form, was);
    ASSERT_EQ(sCalls, 1);
    /* The fields the entry names, as the caller made them; every other field zero. */
    const uint16_t f = e.fields;
    auto same = [](DPoint a, DPoint b) { return a.x == b.x && a.y == b.y; };
    const DPoint z = {0, 0};
    EXPECT_TRUE(same(sSeen.pt1, f & kFldPt1 ? want.pt1 : z));
    EXPECT_TRUE(same(sSeen.pt2, f & kFldPt2 ? want.pt2 : z));
    EXPECT_TRUE(same(sSeen.pt3, f & kFldPt3 ? want.pt3 : z));
    EXPECT_EQ(sSeen.scrPt1.h, f & kFldScrPt1 ? want.scrPt1.h : 0);
    EXPECT_EQ(sSeen.scrPt1.v, f & kFldScrPt1 ? want.scrPt1.v : 0);
    EXPECT_EQ(sSeen.scrPt2.h, f & kFldScrPt2 ? want.scrPt2.h : 0);
    EXPECT_EQ(sSeen.mode, f & kFldMode ? want.mode : 0);
    EXPECT_EQ(sSeen.param, f & kFldParam ? want.param : 0);
    EXPECT_EQ(sSeen.ref1, f & kFldRef1 ? want.ref1 : 0);
    EXPECT_EQ(sSeen.ref2, f & kFldRef2 ? want.ref2 : 0);
    EXPECT_EQ(sSeen.ref3, f & kFldRef3 ? want.ref3 : 0);
    EXPECT_EQ(sSeen.ref4, f & kFldRef4 ? want.ref4 : 0);
    const CmdTraceRec *r = cmdTraceAt(0);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "doUndoableCmd");
    EXPECT_EQ(r->code, e.code);
    EXPECT_EQ(r->flagA, (int32_t)cmdInvalBefore(&e));
    EXPECT_EQ(r->flagB, e.restoreOnFail);
    EXPECT_EQ(list()->recs[0] ? (*list()->recs[0])->code : 0, e.code);
  }
  EXPECT_EQ(doRegisteredCmd(90, kFormUsual, want), 0);
  EXPECT_EQ(doRegisteredCmd(1, kFormUsual, want), 0);
}

TEST_F(CmdRegisterDocTest, PivotRotationInvalidatesFirstUnlessSnappingIsOff) {
  const CmdRegEntry *pivot = findCmdEntry(8, kFormPivot);
  ASSERT_NE(pivot, nullptr);
  (*(*doc())->state)->snapMode = 64;
  EXPECT_EQ(cmdInvalBefore(pivot), 0);
  (*(*doc())->state)->snapMode = 0;
  EXPECT_EQ(cmdInvalBefore(pivot), 1);
  (*(*doc())->state)->snapMode = 8;
  EXPECT_EQ(cmdInvalBefore(pivot), 1);
}

/* Every recorded code names its own command in the Undo and Redo items. */
TEST_F(CmdRegisterDocTest, EveryCodeHasItsOwnUndoAndRedoText) {
  for (int32_t code = 2; code <= 127; code++) {
    if (code == 90) continue;
    Str255 undo, redo;
    GetIndString(undo, kUndoTextList, (short)code);
    GetIndString(redo, kRedoTextList, (short)code);
    const std::string u = pstr(undo), r = pstr(redo);
    EXPECT_EQ(u.rfind("Undo ", 0), 0u) << code << ": " << u;
    EXPECT_EQ(r.rfind("Redo ", 0), 0u) << code << ": " << r;
    EXPECT_EQ(u.substr(5), r.substr(5)) << code;
    EXPECT_NE(u, "Undo Change") << code;
  }
}

/* The callbacks that check first: with nothing to act on they give 0 and nothing is recorded
   (Undo keeps its text). */
TEST_F(CmdRegisterDocTest, CommandsWithNothingToActOnRecordNothing) {
  square(0, 0);
  square(30, 0);
  const long before = undoCount();
  const std::string text = undoText();
  struct Case {
    int32_t code, form;
    const char *what;
  } kCases[] = {
      {24, kFormUsual, "cut with an empty selection"},
      {26, kFormUsual, "hide with an empty selection"},
      {27, kFormUsual, "show all with nothing hidden"},
      {75, kFormUsual, "rotate a dart without a selected dart"},
      {76, kFormUsual, "close a dart without a selected dart"},
      {74, kFormUsual, "dart item without a dart"},
      {15, kFormUsual, "insert a vertex without an edge"},
      {15, kFormEvenVertices, "insert vertices without an edge"},
      {18, kFormUsual, "delete a vertex without a vertex"},
      {123, kFormUsual, "move a picture without a picture"},
      {101, kFormUsual, "size patterns without a selected pattern"},
      {104, kFormUsual, "reduce splines without a selected edge"},
      {124, kFormUsual, "edge marks without a selected edge"},
  };
  for (const Case &c : kCases) {
    clearBeepLog();
    EXPECT_EQ(doRegisteredCmd(c.code, c.form, cmdArgs(0)), 0) << c.what;
    EXPECT_EQ(undoCount(), before) << c.what;
    EXPECT_EQ(undoText(), text) << c.what;
  }
}

TEST_F(CmdRegisterDocTest, RemovingGradeRulesThatAreNotThereBeepsNineteen) {
  PatRec **pat = square(0, 0);
  selectPat(pat, 1);
  invalSelSummary();
  clearBeepLog();
  EXPECT_EQ(doRegisteredCmd(46, kFormUsual, cmdArgs(0)), 0);
  EXPECT_EQ(list()->count, 0);
  EXPECT_GE(gBeepCount, 1);
  EXPECT_EQ(gLastBeepMessage, 19);
}

TEST_F(CmdRegisterDocTest, HideAndShowWithSomethingToActOnAreRecordedAndUndone) {
  PatRec **a = square(0, 0);
  square(30, 0);
  const std::string before = serialise(doc());
  selectPat(a, 1);
  invalSelSummary();
  ASSERT_EQ(doRegisteredCmd(26, kFormUsual, cmdArgs(0)), 1);
  EXPECT_EQ(undoText(), "Undo Hide");
  EXPECT_TRUE((*(*doc())->state)->dispA & kDispASomeHidden);
  ASSERT_EQ(doRegisteredCmd(27, kFormUsual, cmdArgs(0)), 1);
  EXPECT_EQ(undoText(), "Undo Show Hidden");
  EXPECT_FALSE((*a)->attrs & kAttrLocked);
  while (undoCmd(doc())) {
  }
  EXPECT_EQ(serialise(doc()), before);
}

/* Both forms of code 15 take the edge out of selection 1 before the vertices go in. */
TEST_F(CmdRegisterDocTest, InsertingVerticesTakesTheEdgeOutOfTheSelection) {
  for (int32_t form : {(int32_t)kFormUsual, (int32_t)kFormEvenVertices}) {
    SCOPED_TRACE(form);
    PatRec **pat = square(0, 0, 100);
    EdgeRec *edge = (*pat)->outline->outEdge;
    VertexRec *from = edge->start, *to = edge->end;
    ASSERT_EQ(selectEdge(edge, 1), 1);
    invalSelSummary();
    const long before = countVertices((*pat)->outline);
    CmdArgsRec a = cmdArgs(0);
    a.ref1 = (intptr_t)edge;
    a.pt1 = {50, 0};
    a.param = 3;
    ASSERT_EQ(doRegisteredCmd(15, form, a), 1);
    EXPECT_GT(countVertices((*pat)->outline), before);
    /* The edge was split: its two ends are no longer selected. */
    EXPECT_FALSE(from->flags & kVFlagSel1);
    EXPECT_FALSE(to->flags & kVFlagSel1);
    deselectAll(doc(), 1);
  }
}

/* Deleting the pattern's first vertex makes its previous vertex the first. */
TEST_F(CmdRegisterDocTest, DeletingTheHeadVertexPassesTheHeadBack) {
  PatRec **pat = addPat({{0, 0}, {100, 0}, {100, 100}, {50, 150}, {0, 100}});
  VertexRec *head = (*pat)->outline, *prev = head->prev;
  selectVertex(head, 1);
  invalSelSummary();
  CmdArgsRec a = cmdArgs(0);
  a.ref1 = (intptr_t)head;
  ASSERT_EQ(doRegisteredCmd(18, kFormUsual, a), 1);
  EXPECT_EQ((*pat)->outline, prev);
  EXPECT_EQ(countVertices((*pat)->outline), 4);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(countVertices((*(*doc())->firstPat)->outline), 5);
}

}  // namespace
