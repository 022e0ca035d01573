/*
 * patclick.cpp: the pattern-window click and the tool dispatcher (see patclick.h).
 *
 * Coordinates: a window point has the port's origin at (0, 0); the scrolled point is the same
 * pixel with the origin set from the scroll bars (setOriginFromScroll), which is what the
 * model conversions of patmodel/viewmap.h expect. Every path that sets the scrolled origin puts
 * the origin and the clip back to the window before it returns.
 */
#include "design/tools/patclick.h"

#include "design/tools/hiding.h"
#include "design/tools/innerpttool.h"
#include "design/tools/pick.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "design/tools/toolentries.h"
#include "design/tools/toolpalette.h"
#include "design/tools/toolsInt.h"
#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/hittest.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "patmodel/grainline.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/tracking.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/tbtime.h"
#include "services/menubar/menubar.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/beeps.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"
#include "services/util/doubleclick.h"
#include "shell/views/rulers.h"
#include "shell/views/zoom.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/wincmds.h"

// Routes a mouse press in a pattern window to whatever should take it. Scroll bars and zoom
// controls come first, then the layout region decides; a press in the view passes through
// doViewClick, which settles edit modes and tool switches, to dispatchToolClick, which turns it
// into a model point and runs the tool's handler. A nonzero result marks the document modified and
// sends a non-arrow tool back to the arrow. The double-click flag is set before the view click,
// because the arrow handler and the edit modes read it. Presses made while a tool is already
// tracking take the separate path of handleTrackMouseDown.
unsigned char gDoubleClick = 0;
// Cleared at each dispatch, then set when the click was captured by a vertex with snapping off, or
// when the arrow clicks with snap mode 5 and the vertex snap display bit on.
unsigned char gClickSnapped = 0;

namespace {

// Indexes into gPWinRects, in the order regionAt tests them.
enum {
  kRegionView = 0, kRegionPalette = 5, kRegionSnapButtons = 6, kRegionPercentScale = 8,
  kRegionEntryStrip = 9, kRegionRulerCorner = 10
};
/* The selection kinds of edges by curve type: 5 + the type. */
constexpr int kKindStraightEdges = (int)kKindEdge + (int)kCurveLine;
constexpr int kKindSplineEdges = (int)kKindEdge + (int)kCurveSpline;
/* A pattern whose grain line the user fixed: a double click on that line edits it. */
constexpr uint32_t kPatOptGrainFixed = 0x40;
enum { kEditModeSplineEdit = 41, kEditModeRulerOrigin = 47, kEditModeStateClicks = 81,
       kEditModePointSet = 63 };

// Nil without a current document. The pointer comes from dereferencing a handle, so callers fetch
// it again after calls that may change the state or the document.
DocStateRec *curSt(void) { return gCurPatDoc ? *(*gCurPatDoc)->state : nullptr; }

/* The first layout region holding the window point, -1 when none. */
int regionAt(Point local) {
  // The lowest index wins where rectangles overlap.
  for (int i = 0; i < kPWinRectCount; i++)
    if (PtInRect(local, &gPWinRects[i])) return i;
  return -1;
}

void resetWindowPort(WindowPtr window) { toolResetWindowPort(window); }

/* The window point in the scrolled port (origin set from the scroll bars). */
Point scrolledPt(Point where) {
  // Valid only after setOriginFromScroll. With the origin at h 200, v 100, the window point h 30,
  // v 40 becomes h 230, v 140.
  Point origin;
  GetOrigin(&origin);
  return Point{(short)(where.v + origin.v), (short)(where.h + origin.h)};
}

bool anyConstrLineSelected(PatDoc **doc) {
  for (ConstrLineRec *c = (*(*doc)->objLists)->constrLines; c; c = c->next)
    if (isConstrSelected(c, 1)) return true;
  return false;
}

/* A scroll-bar click. Selected construction lines lose their highlights for the scroll, since
   the scroll redraws the uncovered strips without them, and get them back afterwards. The
   highlight option keeps the value the user gave it. */
void scrollBarClickWithLines(WindowPtr window, Point where) {
  PatDoc **doc = gCurPatDoc;
  DocStateRec *st = curSt();
  const bool lines = doc && st && (st->dispA & kDispAConstrLines) && anyConstrLineSelected(doc);
  if (!lines) {
    scrollBarClick(window, where);
    return;
  }
  ConstrLineRec *first = (*(*doc)->objLists)->constrLines;
  SetPortWindowPort(window);
  setOriginFromScroll(window);
  // Takes the highlights off; the matching call after the scroll puts them back. The two must stay
  // paired and each needs the scrolled origin, which the scroll has changed in between.
  hiliteSelConstrLines(first);
  const uint8_t hiliteBit = (uint8_t)(st->dispA & kDispAConstrHilite);
  st->dispA &= (uint8_t)~kDispAConstrHilite;
  SetOrigin(0, 0);
  scrollBarClick(window, where);
  SetPortWindowPort(window);
  setOriginFromScroll(window);
  st = curSt();
  // Only the highlight bit is put back, so changes to the other display bits during the scroll
  // survive.
  st->dispA = (uint8_t)((st->dispA & ~kDispAConstrHilite) | hiliteBit);
  hiliteSelConstrLines(first);
  resetWindowPort(window);
}

/* A tool that tracked the press took its mouse-up from the queue, so the event loop never
   sees it; the double-click test is told of it here, at the pointer's place and time. */
void noteUpTakenByTool(void) {
  EventRecord waiting;
  // With the button still down there is no mouse-up yet, and one waiting in the queue will reach
  // the event loop by itself; reporting either here would disturb the double-click test.
  if (Button() || EventAvail(mUpMask, &waiting)) return;
  EventRecord up = {};
  up.what = mouseUp;
  up.when = TickCount();
  GetMouse(&up.where);
  // GetMouse answers in the port's coordinates, while an event record carries global ones.
  LocalToGlobal(&up.where);
  isDoubleClick(&up);
}

/* Highlights off and selection 1 cleared. */
void dropSelection(void) {
  // The highlights go first, while the selection still tells which objects carry them.
  hiliteSelection(gCurPatDoc);
  deselectAll(gCurPatDoc, 1);
}

// The fields not set here stay zero. The second point travels as the grab offset, not as a click
// position.
CmdArgsRec toolArgs(DPoint p, Point grab, int32_t tool) {
  CmdArgsRec a = {};
  a.pt1 = p;
  a.scrPt1 = grab;
  a.mode = tool;
  return a;
}

/* The arrow drag of the selection, one undo step. */
int32_t runArrowDrag(DPoint p, Point grab, int32_t tool) {
  return gToolEntries.doRegisteredCmd(kCmdArrowDrag, 0, toolArgs(p, grab, tool));
}

// Picks what lies under the click and drags it only if the button stays down for kHoldTicks; a
// shorter click just selects. Returns nonzero only when the drag command did, so a mere selection
// does not mark the document modified.
int32_t arrowToolClick(DPoint p, int32_t tool, short modifiers, int optionUsed) {
  if (gDoubleClick) {
    doArrowDoubleClick(p);
    return 0;
  }
  int bothKeys = 0;
  const int picked = pickObjectAt(p, modifiers, &bothKeys, 0, optionUsed);
  if (!picked) {
    resetTrackConstraints();
    return 0;
  }
  if (bothKeys) return 0;
  Point grab = {0, 0};
  const int32_t snap = curSt()->snapMode;
  // Snap modes 0 to 3 constrain the direction of movement. When a vertex is under the click, the
  // constraint is set again from the model point handed in, replacing the one based on the raw
  // click.
  if (findVertexAtClick(&p, &grab) && snap >= 0 && snap <= 3) {
    Point through;
    modelToViewPt(p, &through);
    gToolEntries.constrainToSnapEdge(makeDPt(through.h, through.v));
  }
  if (!buttonHeldFor(kHoldTicks)) return 0;
  if (snap >= 4 && snap <= 10) toggleSnapMode(kSnapOff);
  hiliteSelection(gCurPatDoc);
  const int32_t r = runArrowDrag(p, grab, tool);
  toggleSnapMode(kSnapOff);
  gDoubleClick = 0;
  return r;
}

// Shift alone removes a vertex. Option reverses the notch side for this one insertion; since
// dispatchToolClick turns Option without Shift into the arrow, the reversal is reached with both
// keys held. The saved side is put back at the end.
int32_t vertexToolClick(DPoint p, int32_t tool, short modifiers) {
  if ((modifiers & shiftKey) && !(modifiers & optionKey)) return (int32_t)gToolEntries.doRemoveVertexTool(p);
  const uint8_t savedSide = gFlipNotchDir;
  if (modifiers & optionKey) gFlipNotchDir = !gFlipNotchDir;
  int32_t r;
  DocStateRec *st = curSt();
  if (st->snapMode == kSnapDivide) {
    r = (int32_t)gToolEntries.doInsertVerticesTool(p);
    waitButtonUp();
  } else {
    r = (int32_t)gToolEntries.doInsertVertexTool(p);
    if (r && curSt()->snapMode == kSnapOff && buttonHeldFor(kHoldTicks)) {
      /* Held on: the new vertex is dragged with the arrow at once. */
      st = curSt();
      // The drag needs an arrow as the current tool, so the remembered one is borrowed for it.
      st->tool = st->groupTool[0];
      drawToolPalette();
      hiliteSelection(gCurPatDoc);
      Point grab = {0, 0};
      findVertexAtClick(&p, &grab);
      runArrowDrag(p, grab, curSt()->tool);
      // Back to a non-arrow tool, so that doViewClick sees the insertion as finished and returns
      // to the arrow by its usual route.
      curSt()->tool = kToolInsertVertex;
    } else {
      waitButtonUp();
    }
  }
  (void)tool;
  gFlipNotchDir = savedSide;
  return r;
}

/* Tool 5: the construction line, then an arrow drag while the button stays down. */
int32_t constrLineToolClick(DPoint p, int32_t tool) {
  const int32_t r = gToolEntries.doRegisteredCmd(kCmdConstrLine, 0, toolArgs(p, Point{0, 0}, tool));
  if (!r) return 0;
  Point grab = {0, 0};
  findVertexAtClick(&p, &grab);
  if (buttonHeldFor(kHoldTicks)) {
    toggleSnapMode(kSnapOff);
    // Called directly and not through doRegisteredCmd, so the drag does not become a registered
    // command of its own after the line's.
    gToolEntries.arrowDragCallback(toolArgs(p, grab, tool));
  }
  return r;
}

/* The handler of each tool; -1 for a number no tool has. */
int32_t runToolHandler(DPoint p, int32_t tool, short modifiers, int optionUsed) {
  // Zero means the handler ran without a result, and a negative value makes the caller show the
  // unknown-tool message. A new tool number needs its case here.
  const ToolEntries &t = gToolEntries;
  switch (tool) {
    case 0: case 51: case 52: return arrowToolClick(p, tool, modifiers, optionUsed);
    case 1: case 2: case 3: case 301:
      return t.doRegisteredCmd(kCmdShapeTool, 0, toolArgs(p, Point{0, 0}, tool));
    case 5: return constrLineToolClick(p, tool);
    case 4: case 401: return vertexToolClick(p, tool, modifiers);
    case 402:
      return (int32_t)((modifiers & shiftKey) ? removeInnerPointTool(p) : addInnerPointTool(p));
    case 6: return (int32_t)t.doCuttingTool(p, 1, 10);
    case 601: return (int32_t)t.doCuttingTool(p, 2, 11);
    case 1201: return (int32_t)t.doCuttingTool(p, 3, 13);
    case 602: case 603: return (int32_t)t.joinPatsTool(tool, p);
    case 7: return (int32_t)t.doMeasureTool(p);
    case 701: return (int32_t)t.doMTapeTool(p);
    case 702: return (int32_t)t.doMeasurePairTool(p);
    case 8: return (int32_t)t.doTextTool(p);
    case 9: return (int32_t)t.doAlignVertexTool(p, 1);
    case 901: return (int32_t)t.doAlignVertexTool(p, 2);
    case 902: return (int32_t)t.doAlignToLineTool(p);
    case 10: return (int32_t)t.doPivotRotateTool(p);
    case 1001: return (int32_t)t.doCenterRotateTool(p);
    case 1002: return (int32_t)t.doRotate90Tool(p);
    case 11: return (int32_t)t.doFlipTool(p, 1);
    case 1101: return (int32_t)t.doFlipTool(p, 2);
    case 1102: return (int32_t)t.doMirrorTool(p);
    case 12: return (int32_t)t.doUnfoldTool(p);
    case 13: case 1301: case 1302:
      // The pick routine is shared with tools 14 and 1401, so the start call has to come first to
      // say what the picked edges are for.
      t.startCurveCopyTool(tool);
      return (int32_t)t.doEdgePickTool(p, modifiers);
    case 14: case 1401:
      t.startEdgeChainPick();
      return (int32_t)t.doEdgePickTool(p, modifiers);
    case 15: return (int32_t)t.doGradeHandleTool(p);
    default: return -1;
  }
}

} // namespace

/* ---------------------------------------------------------------- waits */

int buttonHeldFor(uint32_t ticks) {
  // Returns 1 once the button has stayed down for the given ticks, 0 as soon as it is released.
  // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32
  // ticks. Running out of events counts as held, which keeps the loop from spinning on.
  const uint32_t start = TickCount();
  while (StillDown()) {
    if (tbNoMoreEvents()) return 1;
    if (TickCount() - start >= ticks) return 1;
  }
  return 0;
}

void waitButtonUp(void) {
  // WaitMouseUp removes the mouse-up from the queue when it comes, which is why doPatWindowClick
  // calls noteUpTakenByTool after a view click.
  while (WaitMouseUp())
    if (tbNoMoreEvents()) return;
}

/* ---------------------------------------------------------------- content click */

void doPatWindowClick(WindowPtr window, const EventRecord *event) {
  if (window == nullptr || event == nullptr) return;
  GrafPtr savedPort;
  GetPort(&savedPort);
  WindowInfoRec **info = getWindowInfo(window);
  PatDoc **doc = info != nullptr ? (*info)->doc : nullptr;
  if (isScrollBarAt(window, event->where)) {
    // Only the current document's lines are looked at, because the highlight handling reads the
    // current document's state.
    if (doc == gCurPatDoc) scrollBarClickWithLines(window, event->where);
    else scrollBarClick(window, event->where);
    SetPort(savedPort);
    return;
  }
  /* The zoom control, zoom box and real-size button, a drag in zoom mode; it also ends a typed
     zoom when the click lies anywhere but in the zoom box. */
  if (viewWindowClick(window, event)) {
    SetPort(savedPort);
    return;
  }
  // Beyond scrolling and zooming, a window takes clicks only while its document is the current
  // one.
  if (doc == nullptr || doc != gCurPatDoc) {
    SetPort(savedPort);
    return;
  }
  resetWindowPort(window);
  Point local = event->where;
  GlobalToLocal(&local);
  const int region = regionAt(local);
  if (region < 0) {
    SetPort(savedPort);
    return;
  }
  gDoubleClick = isDoubleClick(event) ? 1 : 0;
  switch (region) {
    case kRegionView:
      doViewClick(local, (short)event->modifiers);
      noteUpTakenByTool();
      break;
    case kRegionPalette: {
      // Found before the palette acts on the click, so the button is the one that was pressed
      // whatever the click changes.
      const int group = paletteButtonAt(local);
      doToolPaletteClick(local, (short)event->modifiers);
      const int32_t mode = curSt()->editMode;
      // Holding the button on a tool pops out its variants, unless the tool just chosen entered
      // point-set or spline-edit mode. StillDown is asked again because buttonHeldFor also answers
      // 1 when events run out.
      if (group >= 0 && mode != kEditModePointSet && mode != kEditModeSplineEdit &&
          buttonHeldFor(kPopOutTicks) && StillDown())
        gToolEntries.popOutToolVariants(group);
      break;
    }
    case kRegionSnapButtons: doSnapButtonClick(local); break;
    case kRegionPercentScale: doPercentScaleClick(); break;
    case kRegionEntryStrip: gToolEntries.clickEntryField(local, 0); break;
    case kRegionRulerCorner: doRulerCornerClick(local); break;
    default: break;  /* 1 and 7 take nothing */
  }
  // The click may have changed the current window, so the port is reset only if this one is still
  // current.
  if (gCurPatWindow == window) resetWindowPort(window);
  SetPort(savedPort);
}

void doViewClick(Point where, short modifiers) {
  DocStateRec *st = curSt();
  if (!st) return;
  const int32_t mode = st->editMode;
  // While a stored state is shown, only zooming and the state's own clicks are let through;
  // everything else beeps.
  if ((*gCurPatDoc)->shownState != -1 && mode != kEditModeZoom && mode != kEditModeStateClicks) {
    beepWithMessage(kBeepClickStateShown);
    return;
  }
  if (st->tool == kToolDigitize && mode == kEditModeDigitize) {
    gToolEntries.digitizerClick(3);
    return;
  }
  const bool arrow = isArrowTool(st->tool);
  // With exactly one image selected, its anchor labels get the click before normal picking, which
  // could otherwise change the selection.
  if (arrow && mode == 0 && selCount(kKindImage) == 1) {
    ImageObjRec *image = (ImageObjRec *)getFirstSelObj(kKindImage);
    SetPortWindowPort(gCurPatWindow);
    setOriginFromScroll(gCurPatWindow);
    DPoint p;
    viewPtToModel(scrolledPt(where), &p);
    resetWindowPort(gCurPatWindow);
    const int anchor = image ? gToolEntries.findAnchorLabelAt(image, p) : 0;
    if (anchor) {
      gToolEntries.startAnchorEntry(image, anchor);
      return;
    }
  }
  // A non-arrow tool starts with nothing selected; inside an edit mode the selection is left
  // alone, as the mode may depend on it.
  if (!arrow && mode == 0) dropSelection();
  if (modifiers & cmdKey) {
    // Command with the arrow brings back the last other tool and its snap mode. If tool 7 was used
    // and the arrow came back, a Command-click measures again without a trip to the palette. The
    // tool and snap mode are remembered by the branch below, at each click of a non-arrow tool
    // without Command.
    if (arrow && !(modifiers & optionKey) && !isArrowTool(st->prevTool)) {
      // Read before selectTool, which may alter the state.
      const int32_t snap = st->prevSnapMode;
      selectTool(st->prevTool);
      if (curSt()->editMode != kEditModeSplineEdit) toggleSnapMode(snap);
      if (curSt()->editMode == 0) dropSelection();
    }
  } else if (!arrow) {
    st->prevTool = st->tool;
    st->prevSnapMode = st->snapMode;
  }
  st = curSt();
  const int32_t tool = st->tool;
  if (st->editMode != 0) {
    // The mode is kept from before the call, since the handler may end it, while the tool is read
    // afterwards. Grading, text and zooming stay active for further clicks.
    const int32_t clickMode = st->editMode;
    gToolEntries.doEditModeClick(where, clickMode, modifiers, gDoubleClick);
    const int32_t now = curSt()->tool;
    if (!isArrowTool(now) && now != kToolGrade && now != kToolText && clickMode != kEditModeZoom)
      returnToArrowTool();
    return;
  }
  const int32_t r = dispatchToolClick(where, tool, modifiers);
  // A tool that returned 0 stays selected, so the user can try again.
  if (r && !isArrowTool(curSt()->tool)) returnToArrowTool();
}

// Turns a window point into the model point a tool works on, in a fixed order: Option switch,
// scrolled origin, direction constraint, pattern snap, vertex capture. Each step builds on the
// point left by the one before. Returns the handler's result, or 0 when the click was dropped.
int32_t dispatchToolClick(Point where, int32_t tool, short modifiers) {
  DocStateRec *st = curSt();
  WindowPtr window = gCurPatWindow;
  if (!st || !window) return 0;
  int optionUsed = 0;
  if ((modifiers & optionKey) && !(modifiers & shiftKey)) {
    /* Option turns any tool into the remembered arrow for this click and after it. */
    const int32_t was = tool;
    tool = st->groupTool[0];
    st->tool = tool;
    toggleSnapMode(kSnapOff);
    drawToolPalette();
    // Tells the pick that Option was spent on switching tools; it stays 0 when an arrow was
    // already active.
    if (!isArrowTool(was)) optionUsed = 1;
  }
  st = curSt();
  SetPortWindowPort(window);
  setOriginFromScroll(window);
  Point pt = scrolledPt(where);
  // Read after the Option switch, which turns snapping off.
  const int32_t snap = st->snapMode;
  const DPoint anchor = makeDPt(pt.h, pt.v);
  if (snap >= 0 && snap <= 3 && tool != kToolConstrLine) gToolEntries.constrainToSnapEdge(anchor);
  DPoint p;
  Point constrained;
  double x, y;
  // The constrained point is converted from its double coordinates, since the pixel copy is
  // rounded and would lie slightly off the constraint.
  if (gToolEntries.applyTrackConstraint(anchor, pt, &constrained, &x, &y)) {
    pt = constrained;
    viewToModelDPt(x, y, &p);
  } else {
    viewToModelDPt(pt.h, pt.v, &p);
  }
  gClickSnapped = 0;
  // Modes 4 to 10 move the point onto the pattern. Tools 10 and 1001 and the two vertex insertion
  // tools get the point unsnapped.
  if (snap >= 4 && snap <= 10 && tool != 10 && tool != 1001 && tool != kToolInsertVertex &&
      tool != kToolInsertVertex2) {
    // With nothing to snap to, the click is dropped before any tool runs, and the window origin
    // has to be put back here.
    if (!gToolEntries.snapPointToPattern(snap, &pt, &p)) {
      resetWindowPort(window);
      return 0;
    }
  }
  if (snap == kSnapOff) {
    /* Snapping off: a vertex within the pick distance captures the click exactly. */
    if (VertexRec *v = findAnyVertexAtPt(p)) {
      // A vertex's stored position lacks its pattern's pending offset, so it is added to get the
      // place the click refers to. A vertex at (100, 50) with an offset of (3, -2) gives (103,
      // 48).
      const DPoint offset = v->owner ? (*v->owner)->pendingOffset : makeDPt(0, 0);
      p = makeDPt(v->pos.x + offset.x, v->pos.y + offset.y);
      gClickSnapped = 1;
      modelToViewPt(p, &pt);
    }
  }
  if (isArrowTool(tool) && snap == 5 && (st->dispC & kDispCSnapVertex)) gClickSnapped = 1;
  // A constraint outlives this point only for an arrow in modes 0 to 3, where the drag still needs
  // it; otherwise it would carry over into the tool's own tracking.
  if (!(snap >= 0 && snap <= 3 && isArrowTool(tool))) resetTrackConstraints();
  int32_t r = runToolHandler(p, tool, modifiers, optionUsed);
  if (r < 0) {
    doMessage(kMsgNoSuchTool);
    r = 0;
  }
  // The handler may have closed or changed the window, so the current one is asked for again
  // instead of using the local copy.
  if (gCurPatWindow) resetWindowPort(gCurPatWindow);
  if (r && gCurPatWindow) setDocModified(gCurPatWindow);
  return r;
}

// Leaves p unchanged and reports a zero offset whether or not a vertex is found, so the drags that
// use it start with no grab offset. Nil means no vertex within reach.
VertexRec *findVertexAtClick(DPoint *p, Point *offset) {
  *offset = Point{0, 0};
  return findAnyVertexAtPt(*p);
}

// Selects afresh what lies under the point and opens the editor that suits it. Apart from the
// pattern test, each test wants exactly one object and no other kind selected. Returns 0 when
// nothing fits.
int doArrowDoubleClick(DPoint p) {
  dropSelection();
  int bothKeys = 0;
  pickObjectAt(p, 0, &bothKeys, 1, 0);
  const ToolEntries &t = gToolEntries;
  if (isOnlyKindSelected(kKindAnnot) && selCount(kKindAnnot) == 1)
    return (int)t.editAnnotText((AnnotRec *)getFirstSelObj(kKindAnnot), p);
  if (isOnlyKindSelected(kKindSplineEdges) && selCount(kKindSplineEdges) == 1) {
    t.editSelSpline((EdgeRec *)getFirstSelObj(kKindSplineEdges));
    return 1;
  }
  if (isOnlyKindSelected(kKindStraightEdges) && selCount(kKindStraightEdges) == 1) {
    t.showStraightEdgeLength((EdgeRec *)getFirstSelObj(kKindStraightEdges));
    return 1;
  }
  // Other kinds may be selected along with the pattern here, so this test must follow those for a
  // lone spline or straight edge.
  if (selCount(kKindPat) == 1) {
    PatRec **pat = (PatRec **)getFirstSelObj(kKindPat);
    // An open pattern with one selected spline goes to the spline editor rather than the pattern
    // information.
    if (pat && ((*pat)->attrs & kAttrOpen) && selCount(kKindSplineEdges) == 1) {
      t.editSelSpline(firstSelEdgeOfPat(pat));
      return 1;
    }
    if (pat && (curSt()->dispC & kDispCGrainLines) && ((*pat)->options & kPatOptGrainFixed) &&
        hitTestGrainLine(p, pat))
      return (int)t.startGrainLineEdit(pat);
    return (int)t.doPatInfoCmd();
  }
  if (isOnlyKindSelected(kKindVertex) && selCount(kKindVertex) == 1)
    return (int)t.doGradePointCmd((VertexRec *)getFirstSelObj(kKindVertex));
  if (isOnlyKindSelected(kKindInnerPoint) && selCount(kKindInnerPoint) == 1)
    return (int)t.doGradePointCmd((VertexRec *)getFirstSelObj(kKindInnerPoint));
  return 0;
}

/* ---------------------------------------------------------------- tracking */

int handleTrackMouseDown(Point where) {
  WindowPtr hit = nullptr;
  if (FindWindow(where, &hit) == inMenuBar) {
    /* While a tool tracks, only the menus' item 2 of the first menu stays available. */
    disableAllMenuItems();
    enableMenuItem(kMenuIds[0], 2);
    const long choice = MenuSelect(where);
    gMenuHooks.doMenuChoice(choice, 0);
    return 1;
  }
  WindowPtr window = gCurPatWindow;
  DocStateRec *st = curSt();
  if (!window || !st) return 1;
  GrafPtr savedPort;
  GetPort(&savedPort);
  SetPortWindowPort(window);
  // The tracking tool runs with its own port origin, while the layout rectangles are in window
  // coordinates. The origin is set to zero for the test and put back before returning, so the tool
  // can continue.
  Point savedOrigin;
  GetOrigin(&savedOrigin);
  SetOrigin(0, 0);
  Point local = where;
  GlobalToLocal(&local);
  const int region = regionAt(local);
  if (region != kRegionEntryStrip) {
    // A press anywhere but in the entry strip first accepts the value being typed, then closes the
    // entry.
    gToolEntries.commitEntryField();
    curSt()->entryMode = kEntryModeNone;
  }
  int r = 1;
  switch (region) {
    case kRegionView: r = 0; break;
    case kRegionSnapButtons: doSnapButtonClick(local); break;
    case kRegionEntryStrip: gToolEntries.clickEntryField(local, 1); break;
    // The corner counts as part of the tracking only while the ruler origin is being placed;
    // otherwise the press is swallowed.
    case kRegionRulerCorner: r = curSt()->editMode == kEditModeRulerOrigin ? 0 : 1; break;
    default: break;
  }
  SetPortWindowPort(window);
  SetOrigin(savedOrigin.h, savedOrigin.v);
  SetPort(savedPort);
  return r;
}

/* ---------------------------------------------------------------- ruler corner, scale */

void doRulerCornerClick(Point where) {
  DocStateRec *st = curSt();
  WindowPtr window = gCurPatWindow;
  if (!st || !window || !(st->dispA & kDispARulers)) return;
  // Snapping and edit mode are borrowed for the drag and restored afterwards, so the tool in use
  // carries on as before.
  const int32_t savedSnap = st->snapMode, savedMode = st->editMode;
  const DPoint before = st->readoutOrigin;
  toggleSnapMode(kSnapOff);
  // Set before tracking starts, because handleTrackMouseDown checks this mode to let a press in
  // the corner through.
  curSt()->editMode = kEditModeRulerOrigin;
  drawToolPalette();
  resetTrackConstraints();
  SetPortWindowPort(window);
  setOriginFromScroll(window);
  DPoint p;
  viewPtToModel(scrolledPt(where), &p);
  gToolEntries.trackRulerOrigin(p);
  resetWindowPort(window);
  st = curSt();
  st->editMode = savedMode;
  // Snapping is off at this point, so a saved mode of off needs no call.
  if (savedSnap != kSnapOff) toggleSnapMode(savedSnap);
  drawToolPalette();
  st = curSt();
  // Only a changed origin calls for redrawing; a press that leaves it in place costs nothing.
  if (st->readoutOrigin.x != before.x || st->readoutOrigin.y != before.y) {
    InvalWindowRect(window, &gPWinRects[0]);
    invalRulers();
  }
}

namespace {
/* The marks of a pattern's option word that switching the shrinkage directions takes away: the
   grain line fixed by hand (it is placed again for the new directions) and the grain line's
   second option. */
constexpr uint32_t kShrinkDirMarks = kOptGrainFixed | 0x80;
constexpr short kQuestionShrinkDirs = 81, kQuestionStyle = 4;

// Needs a current document; the caller checks for one.
bool someGrainFixed(void) {
  for (PatRec **pat = (*gCurPatDoc)->firstPat; pat; pat = (*pat)->next)
    if ((*pat)->options & kOptGrainFixed) return true;
  return false;
}

void redrawPercentButton(void) {
  if (!gCurPatWindow) return;
  InvalWindowRect(gCurPatWindow, &gPWinRects[kRegionPercentScale]);
}
} // namespace

void doPercentScaleClick(void) {
  if (!gCurPatDoc || !gCurPatWindow) return;
  // Asked before anything is touched, so a refusal leaves the selection and the document as they
  // were. Without a hand-fixed grain line there is nothing to lose and no question.
  if (someGrainFixed() && !askByIndex(kQuestionShrinkDirs, kQuestionStyle)) return;
  dropSelection();
  // All patterns are selected before the command runs, replacing what the user had selected.
  selectAllPats(gCurPatDoc, 1);
  if (gToolEntries.doRegisteredCmd(kCmdPercentScale, 0, CmdArgsRec{}))
    setDocModified(gCurPatWindow);
}

int applyPercentScaleToggle(void) {
  if (!gCurPatDoc) return 1;
  // Must come first: the shrinkage and the grain lines below are worked out for the direction now
  // in force.
  flipPercentScaleState();
  const bool grain = (curSt()->dispC & kDispCGrainLines) != 0;
  for (PatRec **pat = (*gCurPatDoc)->firstPat; pat; pat = (*pat)->next) {
    (*pat)->options &= ~kShrinkDirMarks;
    const double along = (*pat)->shrinkAlong, across = (*pat)->shrinkAcross;
    // A pattern is skipped when both shrinkages lie within 0.0001 of zero. Values of 0.00005 and 0
    // are skipped, while 0.03 and 0 are applied, since one real shrinkage is enough.
    if (!(along > -0.0001 && along < 0.0001 && across > -0.0001 && across < 0.0001))
      gToolEntries.applyPatPercentScale(pat);
    // Done for patterns without shrinkage too, because the grain line follows the document's
    // direction.
    if (grain) {
      calcPatGrainLine(gCurPatDoc, pat);
      gInvalPatHook(pat);
    }
  }
  drawToolPalette();
  return 1;
}

// A second call undoes the first. Only the direction and its button change here; the patterns are
// brought into line by applyPercentScaleToggle.
void flipPercentScaleState(void) {
  if (!gCurPatDoc) return;
  (*gCurPatDoc)->grainDir = (*gCurPatDoc)->grainDir == kGrainVertical ? kGrainHorizontal : kGrainVertical;
  redrawPercentButton();
}
