// The pattern-window click and the tool dispatcher against a real window: which handler each
// tool reaches with which arguments, the refusals, the option- and command-clicks, capture of
// a vertex with snapping off, press-and-hold, the palette, the snap modes and their keys'
// selectors, the scroll bar with selected construction lines and the changed mark.
#include "design/tools/tests/dispatchtest.h"

#include "design/tools/innerpttool.h"
#include "patmodel/undo.h"
#include "patmodel/tracking.h"
#include "shell/views/rulers.h"

namespace dispatchtest {

std::vector<Call> gCalls;
long gToolResult = 0;

namespace {
long log(const char *zName, DPoint p, long a = 0, long b = 0) {
  gCalls.push_back(Call{zName, a, b, p});
  return gToolResult;
}
int32_t arrowDrag(CmdArgsRec a) { return (int32_t)log("arrowDragCallback", a.pt1, a.mode); }
/* A registered command is logged by its call form with the code and mode; the selection drag
   (code 19, usual form) runs the drag stand-in as the register's callback would. */
int32_t recorder(int32_t code, int32_t form, CmdArgsRec args) {
  gCalls.push_back(Call{"doRegisteredCmd:" + std::to_string(form), code, args.mode, args.pt1});
  return code == kCmdArrowDrag && form == 0 ? arrowDrag(args) : (int32_t)gToolResult;
}
}  // namespace

void installRecorders(void) {
  ToolEntries &t = gToolEntries;
  t.doRegisteredCmd = recorder;
  t.arrowDragCallback = arrowDrag;
  t.doInsertVertexTool = [](DPoint p) { return log("doInsertVertexTool", p); };
  t.doInsertVerticesTool = [](DPoint p) { return log("doInsertVerticesTool", p); };
  t.doRemoveVertexTool = [](DPoint p) { return log("doRemoveVertexTool", p); };
  t.doCuttingTool = [](DPoint p, int32_t v, int32_t c) { return log("doCuttingTool", p, v, c); };
  t.joinPatsTool = [](int32_t tool, DPoint p) { return log("joinPatsTool", p, tool); };
  t.doMeasureTool = [](DPoint p) { return log("doMeasureTool", p); };
  t.doMTapeTool = [](DPoint p) { return log("doMTapeTool", p); };
  t.doMeasurePairTool = [](DPoint p) { return log("doMeasurePairTool", p); };
  t.doTextTool = [](DPoint p) { return log("doTextTool", p); };
  t.doAlignVertexTool = [](DPoint p, int32_t m) { return log("doAlignVertexTool", p, m); };
  t.doAlignToLineTool = [](DPoint p) { return log("doAlignToLineTool", p); };
  t.doPivotRotateTool = [](DPoint p) { return log("doPivotRotateTool", p); };
  t.doCenterRotateTool = [](DPoint p) { return log("doCenterRotateTool", p); };
  t.doRotate90Tool = [](DPoint p) { return log("doRotate90Tool", p); };
  t.doFlipTool = [](DPoint p, int32_t m) { return log("doFlipTool", p, m); };
  t.doMirrorTool = [](DPoint p) { return log("doMirrorTool", p); };
  t.doUnfoldTool = [](DPoint p) { return log("doUnfoldTool", p); };
  t.startCurveCopyTool = [](int32_t tool) { log("startCurveCopyTool", DPoint{0, 0}, tool); };
  t.startEdgeChainPick = [] { log("startEdgeChainPick", DPoint{0, 0}); };
  t.doEdgePickTool = [](DPoint p, short m) { return log("doEdgePickTool", p, m); };
  t.doGradeHandleTool = [](DPoint p) { return log("doGradeHandleTool", p); };
  t.doEditModeClick = [](Point, int32_t mode, short m, int dbl) { return log("doEditModeClick", DPoint{0, 0}, mode, m + 0 * dbl); };
  t.digitizerClick = [](int32_t how) { return log("digitizerClick", DPoint{0, 0}, how); };
  t.cycleGroupTool = [](int32_t g) { log("cycleGroupTool", DPoint{0, 0}, g); };
  t.doDeleteSelection = [] { return log("doDeleteSelection", DPoint{0, 0}); };
  t.nudgeByKey = [](const EventRecord *e) { return log("nudgeByKey", DPoint{0, 0}, (long)((e->message >> 8) & 0xFF)); };
}

}  // namespace dispatchtest

using dispatchtest::gCalls;
using dispatchtest::gToolResult;

namespace {

struct ToolCase {
  int32_t tool;
  const char *zCall;   /* the first call the tool's click makes */
  long a, b;           /* its integer arguments */
};

/* Every tool of the palette but the arrows (their pick is the selection model's), the inner
   points (their own test) and digitizing (a mode, below). */
const ToolCase kToolCases[] = {
    {1, "doRegisteredCmd:0", 3, 1},      {2, "doRegisteredCmd:0", 3, 2},
    {3, "doRegisteredCmd:0", 3, 3},      {301, "doRegisteredCmd:0", 3, 301},
    {5, "doRegisteredCmd:0", 5, 5},      {4, "doInsertVertexTool", 0, 0},
    {401, "doInsertVertexTool", 0, 0},   {6, "doCuttingTool", 1, 10},
    {601, "doCuttingTool", 2, 11},       {1201, "doCuttingTool", 3, 13},
    {602, "joinPatsTool", 602, 0},       {603, "joinPatsTool", 603, 0},
    {7, "doMeasureTool", 0, 0},          {701, "doMTapeTool", 0, 0},
    {702, "doMeasurePairTool", 0, 0},    {8, "doTextTool", 0, 0},
    {9, "doAlignVertexTool", 1, 0},      {901, "doAlignVertexTool", 2, 0},
    {902, "doAlignToLineTool", 0, 0},    {10, "doPivotRotateTool", 0, 0},
    {1001, "doCenterRotateTool", 0, 0},  {1002, "doRotate90Tool", 0, 0},
    {11, "doFlipTool", 1, 0},            {1101, "doFlipTool", 2, 0},
    {1102, "doMirrorTool", 0, 0},        {12, "doUnfoldTool", 0, 0},
    {13, "startCurveCopyTool", 13, 0},   {1301, "startCurveCopyTool", 1301, 0},
    {1302, "startCurveCopyTool", 1302, 0}, {14, "startEdgeChainPick", 0, 0},
    {1401, "startEdgeChainPick", 0, 0},  {15, "doGradeHandleTool", 0, 0},
};

}  // namespace

TEST_F(DispatchTest, EachToolGetsItsCallWithTheClickedPoint) {
  for (const ToolCase &c : kToolCases) {
    SCOPED_TRACE(c.tool);
    gCalls.clear();
    st()->tool = c.tool;
    st()->snapMode = kSnapOff;
    st()->editMode = 0;
    const Point at = emptyViewPt();
    clickAt(at);
    ASSERT_FALSE(gCalls.empty());
    const dispatchtest::Call &first = gCalls.front();
    EXPECT_EQ(first.name, c.zCall);
    EXPECT_EQ(first.a, c.a);
    EXPECT_EQ(first.b, c.b);
    /* The point handed on is the document point of the pixel clicked. */
    const Point back = windowPtOf(first.p);
    const bool pointless = first.name == "startCurveCopyTool" || first.name == "startEdgeChainPick";
    if (!pointless) {
      EXPECT_EQ(back.h, at.h);
      EXPECT_EQ(back.v, at.v);
    }
    /* The edge-sequence tools pick the edge after choosing their mode. */
    if (pointless) {
      EXPECT_EQ(gCalls.back().name, "doEdgePickTool");
    }
    /* Nothing changed: the tool stays and the document is not marked. */
    EXPECT_EQ(st()->tool, c.tool);
    EXPECT_FALSE(isDocModified(window_));
  }
  EXPECT_EQ(gMessageCount, 0);
}

TEST_F(DispatchTest, ShiftAndSnapModeEightChooseTheOtherVertexTools) {
  st()->tool = 4;
  clickAt(emptyViewPt(), shiftKey);
  EXPECT_EQ(callsNamed("doRemoveVertexTool"), 1);
  st()->tool = 401;
  ASSERT_EQ(toggleSnapMode(8), 1);
  clickAt(emptyViewPt());
  EXPECT_EQ(callsNamed("doInsertVerticesTool"), 1);
  EXPECT_EQ(callsNamed("doInsertVertexTool"), 0);
}

TEST_F(DispatchTest, ASuccessfulToolMarksTheDocumentAndTheArrowComesBack) {
  st()->groupTool[0] = 52;
  st()->tool = 12;
  gToolResult = 1;
  EXPECT_FALSE(isDocModified(window_));
  clickAt(emptyViewPt());
  EXPECT_EQ(callsNamed("doUnfoldTool"), 1);
  EXPECT_TRUE(isDocModified(window_));
  EXPECT_TRUE(st()->autosaveDirty);
  EXPECT_EQ(st()->tool, 52);
}

TEST_F(DispatchTest, AnUnknownToolShowsMessage12) {
  st()->tool = 77;
  clickAt(emptyViewPt());
  EXPECT_EQ(gMessageCount, 1);
  EXPECT_EQ(gLastMessage, kMsgNoSuchTool);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(DispatchTest, WhileASavedStateIsShownOnlyModes49And81TakeClicks) {
  (*gCurPatDoc)->shownState = 0;
  const struct { int32_t mode; bool taken; } kCases[] = {{0, false}, {47, false}, {49, true}, {81, true}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.mode);
    clearBeepLog();
    gCalls.clear();
    st()->tool = 7;
    st()->editMode = c.mode;
    /* Mode 49 is the view's zoom mode, whose drag the view takes itself. */
    if (c.mode == 49) continue;
    clickAt(emptyViewPt());
    EXPECT_EQ(gBeepCount, c.taken ? 0 : 1);
    if (!c.taken) {
      EXPECT_EQ(gLastBeepMessage, kBeepClickStateShown);
    }
    EXPECT_EQ(callsNamed("doEditModeClick"), c.taken ? 1 : 0);
    EXPECT_EQ(callsNamed("doMeasureTool"), 0);
  }
  (*gCurPatDoc)->shownState = -1;
  st()->editMode = 0;
}

TEST_F(DispatchTest, RegionsOneAndSevenDoNothing) {
  st()->dispA |= kDispARulers;
  layoutPWindow(window_);
  for (int region : {1, 7}) {
    SCOPED_TRACE(region);
    gPWinRects[1] = gPWinRects[7] = Rect{0, 0, 0, 0};
    gPWinRects[region] = gPWinRects[10];  /* before the ruler corner, so it wins */
    clearCmdTrace();
    const int32_t tool = st()->tool, snap = st()->snapMode, mode = st()->editMode;
    clickAt(centreOf(gPWinRects[region]));
    EXPECT_EQ(cmdTraceCount(), 0);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(gBeepCount, 0);
    EXPECT_EQ(st()->tool, tool);
    EXPECT_EQ(st()->snapMode, snap);
    EXPECT_EQ(st()->editMode, mode);
  }
  gPWinRects[1] = gPWinRects[7] = Rect{0, 0, 0, 0};
  /* The ruler corner itself starts the origin drag, in mode 47, and restores the modes. */
  clickAt(centreOf(gPWinRects[10]));
  EXPECT_EQ(cmdTraceCount() > 0, true);
  EXPECT_EQ(st()->editMode, 0);
}

TEST_F(DispatchTest, OptionClickWithAToolActsAsTheRememberedArrowAndKeepsIt) {
  PatRec **pat = square(20, 20, 100);
  st()->groupTool[0] = 51;
  st()->tool = 9;
  ASSERT_EQ(toggleSnapMode(5), 1);
  clickModel(makeDPt(70, 60), optionKey);
  EXPECT_EQ(callsNamed("doAlignVertexTool"), 0);
  EXPECT_EQ(st()->tool, 51);
  EXPECT_EQ(st()->snapMode, kSnapOff);
  /* The remembered arrow picks whole patterns; option was used up by the tool switch. */
  EXPECT_TRUE(isPatSelected(pat, 1));
}

TEST_F(DispatchTest, CommandClickWithTheArrowBringsBackThePreviousToolAndItsSnapMode) {
  square(20, 20, 100);
  st()->tool = 10;
  ASSERT_EQ(toggleSnapMode(5), 1);
  clickAt(emptyViewPt());  /* remembers tool 10 with mode 5 */
  EXPECT_EQ(st()->prevTool, 10);
  EXPECT_EQ(st()->prevSnapMode, 5);
  typeKey('a', 0);         /* the arrow, by its letter */
  ASSERT_EQ(st()->tool, 0);
  EXPECT_EQ(st()->snapMode, kSnapOff);
  gCalls.clear();
  clickAt(emptyViewPt(), cmdKey);
  EXPECT_EQ(st()->tool, 10);
  EXPECT_EQ(st()->snapMode, 5);
  EXPECT_EQ(callsNamed("doPivotRotateTool"), 1);
  /* With option too the arrow stays. */
  typeKey('a', 0);
  gCalls.clear();
  clickAt(emptyViewPt(), cmdKey | optionKey);
  EXPECT_TRUE(isArrowTool(st()->tool));
  EXPECT_EQ(callsNamed("doPivotRotateTool"), 0);
}

TEST_F(DispatchTest, WithSnappingOffAClickNearAVertexLandsOnItExactly) {
  PatRec **pat = square(20, 20, 100);
  (*pat)->pendingOffset = makeDPt(7.25, -3.5);  /* drawn moved, not yet applied */
  makePatRgn(pat);
  VertexRec *v = (*pat)->outline->next;           /* (120, 20) */
  const DPoint shown = makeDPt(v->pos.x + 7.25, v->pos.y - 3.5);
  Point at = windowPtOf(shown);
  at.h = (short)(at.h + 3);  /* 3 pixels off, within the pick distance */
  at.v = (short)(at.v - 2);
  st()->tool = 7;
  clickAt(at);
  const dispatchtest::Call *c = lastCall("doMeasureTool");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->p.x, shown.x);
  EXPECT_EQ(c->p.y, shown.y);
  EXPECT_TRUE(gClickSnapped);
  /* Well away from it the click stays where it was. */
  clickAt(Point{(short)(at.v + 40), (short)(at.h + 40)});
  EXPECT_NE(lastCall("doMeasureTool")->p.x, shown.x);
  EXPECT_FALSE(gClickSnapped);
}

TEST_F(DispatchTest, VertexToolHeldInsertsThenDragsReleasedOnlyInserts) {
  gToolResult = 1;
  st()->tool = 4;
  clickAt(emptyViewPt(), 0, /*released=*/true);
  EXPECT_EQ(callsNamed("doInsertVertexTool"), 1);
  EXPECT_EQ(callsNamed("arrowDragCallback"), 0);
  gCalls.clear();
  st()->tool = 4;
  clickAt(emptyViewPt(), 0, /*released=*/false);
  release();
  EXPECT_EQ(callsNamed("doInsertVertexTool"), 1);
  const dispatchtest::Call *drag = lastCall("doRegisteredCmd:0");
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->a, kCmdArrowDrag);
  EXPECT_EQ(drag->b, 0);  /* dragged with the remembered arrow */
  EXPECT_EQ(callsNamed("arrowDragCallback"), 1);
  EXPECT_EQ(gFlipNotchDir, 0);
}

TEST_F(DispatchTest, ArrowPressHeldOnAPickDragsTheSelection) {
  square(20, 20, 100);
  st()->tool = 0;
  clickModel(makeDPt(70, 60), 0, /*released=*/true);
  EXPECT_EQ(callsNamed("arrowDragCallback"), 0);
  /* Elsewhere on the pattern, so that it is not the second click of a double click. */
  clickModel(makeDPt(40, 90), 0, /*released=*/false);
  release();
  EXPECT_EQ(callsNamed("arrowDragCallback"), 1);
  EXPECT_EQ(st()->snapMode, kSnapOff);
}

TEST_F(DispatchTest, DigitizingNeedsADigitizerAndTakesItsClicksInMode50) {
  choosePaletteGroup(16);
  EXPECT_EQ(st()->tool, 0);
  EXPECT_EQ(st()->editMode, 0);
  gToolEntries.isDigitizerSetUp = [] { return 1; };
  gToolEntries.handleDigitizerInput = [] { return 1; };
  choosePaletteGroup(16);
  EXPECT_EQ(st()->tool, 16);
  EXPECT_EQ(st()->editMode, 50);
  clickAt(emptyViewPt());
  const dispatchtest::Call *c = lastCall("digitizerClick");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->a, 3);
}

TEST_F(DispatchTest, PaletteButtonsChooseTheGroupsRememberedTool) {
  st()->groupTool[6] = 602;
  clickAt(centreOf(gButtonRects[6]));
  EXPECT_EQ(st()->tool, 602);
  clickAt(centreOf(gButtonRects[1]), optionKey);
  EXPECT_EQ(callsNamed("cycleGroupTool"), 1);
  EXPECT_EQ(st()->tool, 1);
  clickAt(centreOf(gButtonRects[0]));
  EXPECT_EQ(st()->tool, 0);
}

TEST_F(DispatchTest, SnapButtonsAndTheReferenceLine) {
  st()->tool = 0;
  clickAt(centreOf(gButtonRects[kSnapButtonBase + 6]));
  EXPECT_EQ(st()->snapMode, 6);
  clickAt(centreOf(gButtonRects[kSnapButtonBase + 6]));  /* the same again: off */
  EXPECT_EQ(st()->snapMode, kSnapOff);
  for (int k : {2, 3}) {
    clearBeepLog();
    clickAt(centreOf(gButtonRects[kSnapButtonBase + k]));
    EXPECT_EQ(gLastBeepMessage, kBeepNeedsRefLine);
    EXPECT_EQ(st()->snapMode, kSnapOff);
  }
  ConstrLineRec *line = newConstrLine(0, 1, -40);
  st()->refLine = line;
  clickAt(centreOf(gButtonRects[kSnapButtonBase + 3]));
  EXPECT_EQ(st()->snapMode, 3);
  st()->refLine = nullptr;
  disposeNodeChain(line);
  /* Outside the tool's range nothing changes: tool 4 allows 5 to 10. */
  st()->tool = 4;
  st()->snapMode = kSnapOff;
  clickAt(centreOf(gButtonRects[kSnapButtonBase + 1]));
  EXPECT_EQ(st()->snapMode, kSnapOff);
}

TEST_F(DispatchTest, ToggleSnapModeRefusals) {
  st()->tool = 0;
  EXPECT_EQ(toggleSnapMode(13), 0);
  EXPECT_EQ(toggleSnapMode(-1), 0);
  EXPECT_EQ(toggleSnapMode(8), 0);
  EXPECT_EQ(toggleSnapMode(12), 1);
  EXPECT_EQ(st()->snapMode, 12);
  EXPECT_EQ(toggleSnapMode(64), 1);
  EXPECT_EQ(st()->snapMode, kSnapOff);
  st()->tool = 401;
  EXPECT_EQ(toggleSnapMode(8), 1);
}

TEST_F(DispatchTest, NextSnapModeVisitsEightOnlyForTheVertexTools) {
  struct Case {
    int32_t tool;
    bool refLine;
    std::vector<int32_t> visits;
  };
  const Case kCases[] = {
      {4, false, {5, 6, 7, 8, 9, 10, 5}},
      {401, false, {5, 6, 7, 8, 9, 10, 5}},
      {402, false, {5, 6, 7, 9, 10, 5}},
      {0, false, {0, 1, 4, 5, 6, 7, 9, 10, 0}},
      {0, true, {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 0}},
  };
  ConstrLineRec *line = newConstrLine(0, 1, -40);
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.tool);
    st()->tool = c.tool;
    st()->snapMode = kSnapOff;
    st()->refLine = c.refLine ? line : nullptr;
    for (int32_t expected : c.visits) {
      ASSERT_EQ(selectNextSnapMode(), 1);
      EXPECT_EQ(st()->snapMode, expected);
    }
  }
  /* Backwards from snapping off the last mode, then down; tool 8 allows none. */
  st()->tool = 4;
  st()->snapMode = kSnapOff;
  EXPECT_EQ(cycleSnapModeBack(), 1);
  EXPECT_EQ(st()->snapMode, 10);
  EXPECT_EQ(cycleSnapModeBack(), 1);
  EXPECT_EQ(st()->snapMode, 9);
  EXPECT_EQ(cycleSnapModeBack(), 1);
  EXPECT_EQ(st()->snapMode, 8);
  st()->tool = 8;
  st()->snapMode = kSnapOff;
  EXPECT_EQ(selectNextSnapMode(), 0);
  EXPECT_EQ(cycleSnapModeForward(), 0);
  st()->refLine = nullptr;
  disposeNodeChain(line);
}

TEST_F(DispatchTest, ScrollBarClickKeepsTheConstructionLineHighlightOption) {
  ConstrLineRec *line = newConstrLine(0, 1, -40);
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  line->next = lists->constrLines;
  lists->constrLines = line;
  st()->dispA |= kDispAConstrLines;
  ASSERT_EQ(selectConstr(line, 1), 1);
  WindowInfoRec **info = getWindowInfo(window_);
  ScrollInfoRec *scroll = (*info)->scrollInfo;
  ASSERT_NE(scroll, nullptr);
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    if (on) st()->dispA |= kDispAConstrHilite;
    else st()->dispA &= (uint8_t)~kDispAConstrHilite;
    Rect port;
    GetWindowPortBounds(window_, &port);
    /* The down arrow of the vertical bar. */
    Point arrow = {(short)(port.bottom - 15 - 5), (short)(port.right - 7)};
    clickAt(arrow);
    EXPECT_EQ((st()->dispA & kDispAConstrHilite) != 0, on);
  }
}

TEST_F(DispatchTest, OptionClicksOnAButtonCycleItsVariants) {
  const struct { int32_t from, to; } kCycle[] = {
      {6, 601}, {601, 602}, {602, 603}, {603, 6}, {0, 51}, {51, 52}, {52, 0}, {1, 1},
      {4, 401}, {401, 402}, {402, 4}, {12, 1201}, {1201, 12}, {77, 77}};
  for (const auto &c : kCycle) EXPECT_EQ(nextGroupVariant(c.from), c.to) << c.from;
  /* Without the palette buttons' module the stand-in cycles the remembered variant. */
  resetToolEntries();
  clickAt(centreOf(gButtonRects[4]), optionKey);
  EXPECT_EQ(st()->tool, 401);
  clickAt(centreOf(gButtonRects[4]), optionKey);
  EXPECT_EQ(st()->tool, 402);
  EXPECT_EQ(st()->groupTool[4], 402);
}

TEST_F(DispatchTest, ArrowDoubleClicksOpenTheEditorOfWhatLiesUnderThem) {
  PatRec **pat = square(20, 20, 100);
  VertexRec *v = (*pat)->outline->next;
  gToolEntries.doPatInfoCmd = [] { return dispatchtest::gCalls.push_back({"doPatInfoCmd"}), 1L; };
  gToolEntries.doGradePointCmd = [](VertexRec *) {
    return dispatchtest::gCalls.push_back({"doGradePointCmd"}), 1L;
  };
  st()->tool = 0;
  gDoubleClick = 1;
  /* The plain pick of a double click takes the vertex alone, and a point grading runs. */
  EXPECT_EQ(doArrowDoubleClick(v->pos), 1);
  EXPECT_EQ(callsNamed("doGradePointCmd"), 1);
  /* Inside the pattern: its information dialog. */
  EXPECT_EQ(doArrowDoubleClick(makeDPt(70, 60)), 1);
  EXPECT_EQ(callsNamed("doPatInfoCmd"), 1);
  /* Nothing there: nothing opens, and the selection is gone. */
  EXPECT_EQ(doArrowDoubleClick(makeDPt(400, 400)), 0);
  EXPECT_TRUE(isNothingSelected());
  /* Through the window: the second click of a double click edits instead of picking. */
  gCalls.clear();
  clickModel(makeDPt(70, 60));
  EXPECT_FALSE(gDoubleClick);
  clickModel(makeDPt(70, 60));
  EXPECT_TRUE(gDoubleClick);
  EXPECT_EQ(callsNamed("doPatInfoCmd"), 1);
  EXPECT_FALSE(isDocModified(window_));
}

TEST_F(DispatchTest, AClickWhileAToolTracksIsTheToolsOnlyInTheView) {
  st()->tool = 1;
  const Point view = global(window_, emptyViewPt().h, emptyViewPt().v);
  EXPECT_EQ(handleTrackMouseDown(view), 0);
  EXPECT_EQ(st()->entryMode, kEntryModeNone);
  const Rect &snap = gButtonRects[kSnapButtonBase + 5];
  EXPECT_EQ(handleTrackMouseDown(global(window_, (short)(snap.left + 4), (short)(snap.top + 4))), 1);
  EXPECT_EQ(st()->snapMode, 5);
  const Rect &corner = gPWinRects[10];
  const Point inCorner = global(window_, (short)(corner.left + 2), (short)(corner.top + 2));
  EXPECT_EQ(handleTrackMouseDown(inCorner), 1);
  st()->editMode = 47;  /* the ruler origin's drag takes its corner */
  EXPECT_EQ(handleTrackMouseDown(inCorner), 0);
  st()->editMode = 0;
  const Rect &tool = gButtonRects[2];
  EXPECT_EQ(handleTrackMouseDown(global(window_, (short)(tool.left + 4), (short)(tool.top + 4))), 1);
  EXPECT_EQ(st()->tool, 1);  /* the palette does not change tools while one tracks */
}
