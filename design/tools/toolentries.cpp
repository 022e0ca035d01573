/*
 * toolentries.cpp: the stand-ins of the dispatcher's handler table (see toolentries.h).
 */
#include "design/tools/toolentries.h"

#include <math.h>

#include "design/tools/constraints.h"
#include "design/tools/entryfields.h"
#include "design/tools/nudge.h"
#include "design/tools/seldrag.h"
#include "design/tools/snapping.h"
#include "design/tools/toolpalette.h"
#include "design/tools/winkeys.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/tracking.h"
#include "services/menubar/cmdtrace.h"

namespace {

/* A point's whole model units, for the trace (which keeps integers). */
int32_t whole(double v) { return (int32_t)lround(v); }

// The rounded point takes the first two trace numbers and extra the third, so (12.5, -3.4) with
// extra 2 is recorded as 13, -3, 2. A tool that passes no extra leaves 0 there, the same as one
// that passes 0.
long notBuiltAt(const char *zName, DPoint p, int32_t extra = 0) {
  return notBuiltCmd(zName, whole(p.x), whole(p.y), extra);
}

// Of the argument record only the mode reaches the trace, since code and form already fill two of
// its three numbers.
int32_t noRegisteredCmd(int32_t code, int32_t form, CmdArgsRec args) {
  return (int32_t)notBuiltCmd("doRegisteredCmd", code, form, args.mode);
}

long noInsertVertex(DPoint p) { return notBuiltAt("doInsertVertexTool", p); }
long noInsertVertices(DPoint p) { return notBuiltAt("doInsertVerticesTool", p); }
long noRemoveVertex(DPoint p) { return notBuiltAt("doRemoveVertexTool", p); }
// The parameter list has to match the table's doCuttingTool pointer, so code is accepted although
// it goes unused.
long noCutting(DPoint p, int32_t variant, int32_t code) {
  (void)code;
  // The point and the variant use up the three trace numbers, which leaves no place for code.
  return notBuiltAt("doCuttingTool", p, variant);
}
// The tool comes first in the call but last in the trace, after the point.
long noJoin(int32_t tool, DPoint p) { return notBuiltAt("joinPatsTool", p, tool); }
long noMeasure(DPoint p) { return notBuiltAt("doMeasureTool", p); }
long noMTape(DPoint p) { return notBuiltAt("doMTapeTool", p); }
long noMeasurePair(DPoint p) { return notBuiltAt("doMeasurePairTool", p); }
long noText(DPoint p) { return notBuiltAt("doTextTool", p); }
long noAlignVertex(DPoint p, int32_t mode) { return notBuiltAt("doAlignVertexTool", p, mode); }
long noAlignToLine(DPoint p) { return notBuiltAt("doAlignToLineTool", p); }
long noPivotRotate(DPoint p) { return notBuiltAt("doPivotRotateTool", p); }
long noCenterRotate(DPoint p) { return notBuiltAt("doCenterRotateTool", p); }
long noRotate90(DPoint p) { return notBuiltAt("doRotate90Tool", p); }
long noFlip(DPoint p, int32_t mode) { return notBuiltAt("doFlipTool", p, mode); }
long noMirror(DPoint p) { return notBuiltAt("doMirrorTool", p); }
long noUnfold(DPoint p) { return notBuiltAt("doUnfoldTool", p); }
// Starting a pick is traced without the beep; the beep comes with the click that follows, in
// noEdgePick.
void noCurveCopy(int32_t tool) { traceCmd("startCurveCopyTool", tool, 0, 0, 0); }
void noEdgeChain(void) { traceCmd("startEdgeChainPick", 0, 0, 0, 0); }
long noEdgePick(DPoint p, short modifiers) { return notBuiltAt("doEdgePickTool", p, modifiers); }
long noGradeHandle(DPoint p) { return notBuiltAt("doGradeHandleTool", p); }

// Mode, modifiers and the double-click flag fill the trace, so where the click fell is not
// recorded.
long noEditModeClick(Point, int32_t mode, short modifiers, int dbl) {
  return notBuiltCmd("doEditModeClick", mode, modifiers, dbl);
}
/* Without the edit modes' finishing routines, ending a mode is forgetting its number. */
int noExitEditMode(void) {
  traceCmd("exitEditMode", 0, 0, 0, 0);
  // Only the number is reset. The answer is 1 even without a document, because choosePaletteGroup
  // abandons the tool change when it gets 0.
  if (gCurPatDoc) (*(*gCurPatDoc)->state)->editMode = 0;
  return 1;
}
long noDigitizerClick(int32_t how) { return notBuiltCmd("digitizerClick", how); }
// With 0 here choosePaletteGroup returns before it asks handleDigitizerInput, so the digitizing
// tool is never selected and edit mode 50 is not entered.
int noDigitizer(void) { return 0; }
int noDigitizerInput(void) { return (int)notBuiltCmd("handleDigitizerInput"); }
void noDigitizerKey(const EventRecord *event) {
  // The low 16 bits hold the character code in the low byte and the key code above it: Return, key
  // 0x24 with character 0x0D, is recorded as 0x240D.
  traceCmd("digitizerKey", (int32_t)(event->message & 0xFFFF), 0, 0, 0);
}

// Not even traced: selectTool calls this twice for each change, once for the old tool and once for
// the new.
void noToolButton(int32_t, int) {}
/* The next variant is remembered; the button is not drawn (there are no button pictures). */
void noCycleGroup(int32_t group) {
  // The trace comes before the checks, so a call that changes nothing is still recorded.
  traceCmd("cycleGroupTool", group, 0, 0, 0);
  if (!gCurPatDoc || group < 0 || group >= kPaletteGroups) return;
  DocStateRec *st = *(*gCurPatDoc)->state;
  // doToolPaletteClick calls this before choosePaletteGroup reads groupTool, so an option-click
  // selects the new variant at once: in group 0 a remembered 51 becomes 52, and 52 goes back to 0.
  st->groupTool[group] = nextGroupVariant(st->groupTool[group]);
}
void noPopOut(int32_t group) { traceCmd("popOutToolVariants", group, 0, 0, 0); }
void noPrepareText(void) { traceCmd("prepareTextTool", 0, 0, 0, 0); }
void noFrameRestart(void) { traceCmd("restartAnnotFrameEdit", 0, 0, 0, 0); }

// Reads the flag afresh on each call, through a function because the table holds a routine here
// and not a variable.
int entryTyping(void) { return gEntryTyping; }

long noAnnotEdit(AnnotRec *, DPoint p) { return notBuiltAt("editAnnotText", p); }
long noSplineEdit(EdgeRec *) { return notBuiltCmd("editSelSpline"); }
void noEdgeLength(EdgeRec *) { notBuiltCmd("showStraightEdgeLength"); }
long noGrainEdit(PatRec **) { return notBuiltCmd("startGrainLineEdit"); }
long noPatInfo(void) { return notBuiltCmd("doPatInfoCmd"); }
// The vertex is ignored, not even recorded, so the trace shows only that the command was asked
// for.
long noGradePoint(VertexRec *) { return notBuiltCmd("doGradePointCmd"); }
long noDelete(void) { return notBuiltCmd("doDeleteSelection"); }
void noTextKey(short ch, short keyCode) { notBuiltCmd("textEditKey", ch, keyCode); }
void noDirLength(void) { notBuiltCmd("commitDirectionLength"); }

int noAnchorLabel(ImageObjRec *, DPoint) { return 0; }
void noAnchorEntry(ImageObjRec *, int anchor) { notBuiltCmd("startAnchorEntry", anchor); }
void noEndPlacement(void) { notBuiltCmd("endImagePlacement"); }
void noAnchorDistance(void) { notBuiltCmd("applyAnchorDistance"); }

/* Without the edit commands' stamp the pattern's own time is set; a linked copy's parent
   keeps its time. */
void ownModTime(PatRec **pat, uint32_t time) { (*pat)->modTime = time; }

// The 0 that comes back tells the caller the origin did not change.
int noRulerOrigin(DPoint p) { return (int)notBuiltAt("trackRulerOrigin", p); }
int noPercentScale(PatRec **) { return (int)notBuiltCmd("applyPatPercentScale"); }

void noMoveRow(int down) { notBuiltCmd("moveGarmentRowSelection", down); }

double noDefaultSeamWidth(void) { return 0.0; }
void noMarkedGradedBounds(int force) { traceCmd("refreshMarkedGradedBounds", force, 0, 0, 0); }
void noVertexGradeMarks(VertexRec *) { traceCmd("drawVertexGradeMarks", 0, 0, 0, 0); }

// The values are matched to ToolEntries by position alone, so a new entry must go in at the same
// place in both. Many neighbours share a signature, such as noPivotRotate and noCenterRotate, and
// swapping two of those would still compile while sending clicks to the wrong handler.
const ToolEntries kStandIns = {
    noRegisteredCmd, arrowDragCallback,
    noInsertVertex, noInsertVertices, noRemoveVertex, noCutting, noJoin, noMeasure, noMTape,
    noMeasurePair, noText, noAlignVertex, noAlignToLine, noPivotRotate, noCenterRotate,
    noRotate90, noFlip, noMirror, noUnfold, noCurveCopy, noEdgeChain, noEdgePick, noGradeHandle,
    noEditModeClick, noExitEditMode, noDigitizerClick, noDigitizer, noDigitizerInput,
    noDigitizerKey,
    noToolButton, noCycleGroup, noPopOut, noPrepareText, noFrameRestart,
    snapPointToPattern, constrainToSnapEdge, applyTrackConstraint, clickEntryField,
    commitEntryField, entryTyping, handleWindowToolKey, showSnapValueField, toolUsesEdgeSnap,
    noAnnotEdit, noSplineEdit, noEdgeLength, noGrainEdit, noPatInfo, noGradePoint, noDelete,
    nudgeByKeyEvent, noTextKey, noDirLength,
    noAnchorLabel, noAnchorEntry, noEndPlacement, noAnchorDistance,
    ownModTime,
    noRulerOrigin, noPercentScale,
    noMoveRow,
    noDefaultSeamWidth, noMarkedGradedBounds, noVertexGradeMarks,
};

} // namespace

// A copy, not a reference: replacing an entry here leaves kStandIns as it was, which
// resetToolEntries depends on.
ToolEntries gToolEntries = kStandIns;

// Replaces the whole table, so routines installed at start-up are dropped along with a test's own
// and must be installed again if they are still wanted.
void resetToolEntries(void) { gToolEntries = kStandIns; }
