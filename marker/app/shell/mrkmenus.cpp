/*
 * mrkmenus.cpp: marker's enabling rules, the handlers of its eight menus and three submenus,
 * and the routing of a choice (see mrkmenus.h). Window-list choices go to the shared window
 * code (selectWindowMenuItem).
 */
#include "marker/app/shell/mrkmenus.h"

#include <stdio.h>

#include <initializer_list>

#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkkeys.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "services/menubar/cmdtrace.h"
#include "services/util/hooktrace.h"
#include "services/menubar/menubar.h"
#include "services/ui/alerts.h"
#include "services/ui/messages.h"
#include "shell/app/eventloop.h"
#include "shell/windows/docwindows.h"

namespace {

// Keeps the marker program's menus in step with the marker in front and carries out the items
// chosen from them. readMrkMenuState gathers the facts into one MrkMenuState, and
// applyMrkMenuState hands it to one adjust function per menu, so the enabling rules mostly read
// that record and not the document. A choice or command key ends in doMenuCommand, which passes
// the item to its menu's handler. Handlers run most commands by name through gMrkCmdHooks, and
// markChanged turns a nonzero result into the window's changed flag.
constexpr short kItemTexts = 1002;
constexpr short kMsgCutPasteNotOffered = 6; /* list 1001 */

// Tells only marker windows from the rest, by asking frontMarker; it never answers kMrkKindJob, so
// the job window's rules need an installed windowKind.
int defaultWindowKind(WindowPtr window) {
  traceHookDefault("gMrkMenuHooks.defaultWindowKind");
  if (!window) return kMrkKindNone;
  return gMrkAppHooks.frontMarker(window) ? kMrkKindMarker : kMrkKindNone;
}
int noneOpen(void) { return 0; }
int noMode(MrkDoc **) {
  traceHookDefault("gMrkMenuHooks.valueEntryMode");
  return 0;
}
int yes(void) { return 1; }
int paletteModeOf(MrkDoc **) { return 0; }
int allows(MrkDoc **) { return 1; }
// Pieces and guide lines count together: one piece and one guide line give selCount 2 and
// kMrkSelSeveral. The final choice can assume that exactly one thing is selected. The fields
// selSecond and groupBelongs are not filled here and keep what readMrkMenuState reset them to.
void noSelection(MrkDoc **doc, MrkMenuState *s) {
  /* What the marker's own counts tell: placed pieces and guide lines selected. */
  if (!doc || !(*doc)->patDoc || !(*(*doc)->patDoc)->state) return;
  MrkStateRec *st = *(*(*doc)->patDoc)->state;
  s->selectedPlaced = st->selectedPieces;
  s->selCount = st->selectedPieces + st->selectedGuides;
  s->selKind = s->selCount == 0                                 ? kMrkSelNone
               : s->selCount > 1                                ? kMrkSelSeveral
               : st->selectedPieces == 1                        ? kMrkSelOnePiece
                                                                : kMrkSelOneGuide;
}
void noMeasureLine(MrkDoc **) {
  traceHookDefault("gMrkMenuHooks.noMeasureLine");
}
void markChangedFlag(WindowPtr window) {
  traceHookDefault("gMrkMenuHooks.markChangedFlag");
  MrkDoc **doc = gMrkAppHooks.frontMarker(window);
  if (doc && (*doc)->patDoc && (*(*doc)->patDoc)->state)
    (*(*(*doc)->patDoc)->state)->flags |= kMrkStateDirty;
}
int noDeskAcc(short) { return 0; }
void windowItemRecorded(short item) {
  traceHookDefault("gMrkMenuHooks.windowItemRecorded");
  traceCmd("selectWindowMenuItem", item, 0, 0, 0);
}

/* The end of the command chain: every command the menus name is installed by its module, so a
   name that comes this far is a fault of the program. It is recorded and reported as an
   internal message, and nothing changes. */
long noSuchCommand(const char *zName, int32_t arg) {
  traceCmd(zName, arg, 0, 0, 0);
  char text[96];
  // The precision limits the name to 60 characters, which with the 28 before it and the full stop
  // makes at most 89, so the text fits its 96 bytes. A null name prints as nothing.
  snprintf(text, sizeof text, "No routine runs the command %.60s.", zName ? zName : "");
  internalMessageC(text);
  return 0;
}

void on(short menu, short item, int enabled) { setMenuItemEnabled(menu, item, enabled); }
void dim(short menu, short first, short last) { disableMenuItemRange(menu, first, last); }

// The busy field also covers a marker that only waits in the nesting queue, since readMrkMenuState
// sets it from both tests. The adjust functions return early on this test, which leaves dimmed
// whatever they have not yet enabled.
bool markerReady(const MrkMenuState *s) { return s->kind == kMrkKindMarker && !s->busy; }

// The whole range is dimmed first and items are then turned on one by one, so nothing stays
// enabled from an earlier state. The adjust functions for the other menus work the same way; a new
// item must lie inside the dimmed range. New, Open and Quit come before the marker test because
// they need no marker.
void adjustFileMenu(const MrkMenuState *s) {
  const short m = kMrkFileMenu;
  dim(m, 1, 30);
  on(m, 1, 1);
  on(m, 2, 1);
  on(m, 30, 1);
  const int closable = s->kind == kMrkKindMarker || s->kind == kMrkKindJob;
  on(m, 4, closable);
  on(m, 5, closable);
  if (!markerReady(s)) return;
  // An untitled marker can be saved even when unchanged, as it has no file yet; going back to the
  // saved state, item 8, needs both a change and a file.
  on(m, 6, s->changed || s->untitled);
  on(m, 7, 1);
  on(m, 8, s->changed && !s->untitled);
  on(m, 10, 1);
  on(m, 11, 1);
  static const short kNeedPieces[] = {12, 13, 14, 16, 17, 18, 20, 21, 22, 27, 28};
  for (short item : kNeedPieces) on(m, item, s->visiblePieces);
  // The reverse of the items above: importing is offered only while no piece is visible.
  on(m, 23, !s->visiblePieces);
  on(m, 25, s->pieceEntries > 0);
}

void adjustEditMenu(const MrkMenuState *s) {
  const short m = kMrkEditMenu;
  dim(m, 1, 13);
  on(m, 13, 1);
  /* Every preference page opens whatever is in front: after a state that dimmed every menu
     they all come back. */
  for (short item = 1; item <= 6; item++) on(kMrkPrefsMenu, item, 1);
  // The item's text is chosen before the early returns, so it is right even when the item stays
  // dimmed.
  setMenuItemTextEntry(m, 1, s->undoKind ? 2 : 1);
  // With the job window in front, item 4 is the one command of this menu that depends on the job
  // list; the marker's own items stay dimmed.
  if (s->kind == kMrkKindJob) {
    on(m, 4, !s->jobsEmpty);
    return;
  }
  if (!markerReady(s)) return;
  on(m, 1, s->undoKind != 0);
  on(m, 4, s->visiblePieces);
  on(m, 6, s->selCount > 0);
  const int locked = (s->options & kMrkOptGuidesLocked) != 0;
  // Without guide lines, or with locked ones, there are only pieces to select, so a visible piece
  // is needed. Unlocked guide lines are enough by themselves.
  on(m, 8, s->guideCount == 0 || locked ? s->visiblePieces : 1);
  on(m, 9, s->paletteEntries > 0);
  on(m, 10, s->markedGuides > 0 && !locked);
  on(m, 11, s->selCount > 0);
}

/* Palette modes 1 and 3 never allow, mode 2 when the palette's test does, others always. */
int paletteModeAllows(const MrkMenuState *s) {
  if (s->paletteMode == 1 || s->paletteMode == 3) return 0;
  if (s->paletteMode == 2) return s->paletteAllows;
  return 1;
}

// An orientation of -1, meaning that no selected visible piece was found, passes this test. The
// caller must therefore check selectedPlaced as well.
int orientResettable(int code) {
  return !(code == 0 || code == 5 || code == 6 || code == 9 || code == 10);
}

void adjustMarkerMenu(const MrkMenuState *s) {
  const short m = kMrkMarkerMenu;
  dim(m, 1, 35);
  // Items 24 and 29 change their wording with the state, and this is set before the marker test so
  // that dimmed items read correctly too.
  setMenuItemTextEntry(m, 24, s->pairingTwo ? 12 : 11);
  setMenuItemTextEntry(m, 29, (s->options & kMrkOptGuidesLocked) ? 14 : 13);
  if (!markerReady(s)) return;
  static const short kAlways[] = {1, 2, 4, 5, 11, 28, 29};
  for (short item : kAlways) on(m, item, 1);
  on(m, 3, s->garments > 0);
  on(m, 6, 1);
  on(m, 7, s->garments > 0);
  on(m, 8, s->garments > 0 && s->flaggedGarments > 0);
  on(m, 10, s->pieceEntries > 0);
  on(m, 12, s->pieceEntries > 0);
  on(m, 14, s->garments > 0 && paletteModeAllows(s));
  on(m, 15, s->selCount > 0);
  on(m, 17, s->selKind == kMrkSelSeveral);
  on(m, 18, s->selKind == kMrkSelSeveral);
  // A group is duplicated only when more than one thing is selected and both selSecond and
  // groupBelongs, filled by the selection hook, agree.
  on(m, 19, s->selCount > 1 && s->selSecond == 1 && s->groupBelongs);
  on(m, 20, s->selCount > 0 && s->foldingSet);
  on(m, 21, s->selectedPlaced > 0 && s->firstOrient < 4);
  on(m, 23, s->selCount > 0);
  on(m, 24, s->selectedPlaced > 0);
  on(m, 26, s->selectedPlaced > 0 && orientResettable(s->firstOrient));
  on(m, 31, s->garments > 0);
  on(m, 32, s->garments > 0);
  on(m, 34, s->garments > 0);
  on(m, 35, s->garments > 0);
}

void adjustPieceMenu(const MrkMenuState *s) {
  const short m = kMrkPieceMenu;
  dim(m, 1, 19);
  // The marks are cleared first and then at most one is set in each group, so a mode outside its
  // range shows no mark. Match mode 2 marks item 3, and bump mode 2 marks item 8.
  for (short item : {1, 2, 3, 4, 6, 7, 8}) checkMenuItem(m, item, 0);
  if (s->matchMode >= 0 && s->matchMode <= 3) checkMenuItem(m, (short)(1 + s->matchMode), 1);
  if (s->bumpMode >= 0 && s->bumpMode <= 2) checkMenuItem(m, (short)(6 + s->bumpMode), 1);
  // The option bit means off, so the mark shows while the bit is clear.
  checkMenuItem(m, 10, !(s->options & kMrkOptEndLineOff));
  if (!markerReady(s)) return;
  for (short item : {1, 2, 3, 6, 7, 8, 10}) on(m, item, 1);
  on(m, 4, (s->options & kMrkOptMatchAllowed) != 0);
  for (short item : {12, 16, 17, 19}) on(m, item, s->visiblePieces);
  on(m, 14, s->selCount == 2);
}

/* View items 13 to 23 and 25 by their option bits. */
struct ViewBit {
  short item;
  uint32_t bit;
};
// This table serves both adjustViewMenu, for the check marks, and doViewMenu, for the present
// state of an option. Items 13 to 15 have their own cases there because they affect each other;
// the others are toggled straight from their row.
constexpr ViewBit kViewBits[] = {
    {13, kMrkOptFilled},     {14, kMrkOptTranslucent}, {15, kMrkOptPlain},
    {16, kMrkOptInternal},   {17, kMrkOptDrill},       {18, kMrkOptGrain},
    {19, kMrkOptSizeNames},  {20, kMrkOptSecondLabel}, {21, kMrkOptPieceNumbers},
    {22, kMrkOptFlaggedLine}, {23, kMrkOptDirection},  {25, kMrkOptGuideTexts}};

void adjustViewMenu(const MrkMenuState *s) {
  const short m = kMrkViewMenu;
  dim(m, 1, 26);
  for (const ViewBit &b : kViewBits) checkMenuItem(m, b.item, (s->options & b.bit) != 0);
  checkMenuItem(m, 24, s->guidesShown);
  // The units submenu and item 9 are set before the marker test, so they stay usable without a
  // marker or while it is being nested.
  checkMenuItem(kMrkUnitsMenu, 1, s->metric);
  checkMenuItem(kMrkUnitsMenu, 2, !s->metric);
  on(kMrkUnitsMenu, 1, 1);
  on(kMrkUnitsMenu, 2, 1);
  on(m, 9, 1);
  if (!markerReady(s)) return;
  // The range is enabled as a whole and then narrowed, so the exceptions must follow it. Item 24
  // is switched off last when the end line is hidden.
  enableMenuItemRange(m, 1, 25);
  on(m, 2, s->visiblePieces);
  on(m, 5, s->visiblePieces);
  on(m, 6, s->visiblePieces);
  if (s->options & kMrkOptEndLineOff) on(m, 24, 0);
  /* Hiding the guide lines needs a marker that no nesting run works on. */
  on(m, 26, 1);
}

void adjustOutputMenu(const MrkMenuState *s) {
  const short m = kMrkOutputMenu;
  dim(m, 1, 11);
  /* Every output item needs a marker in front that no nesting run works on. */
  if (!markerReady(s)) return;
  on(m, 1, 1);
  on(m, 3, s->visiblePieces && paletteModeAllows(s));
  on(m, 4, s->visiblePieces && s->selCount > 0);
  for (short item : {6, 7, 9, 10, 11}) on(m, item, s->visiblePieces);
}

void adjustNestMenu(const MrkMenuState *s) {
  const short m = kMrkNestMenu;
  dim(m, 1, 19);
  on(m, 19, 1);
  // Items 9, 10, 11, 14 and 19 concern the queue, the job list or the server rather than the
  // marker in front, so they are decided before the marker test and can be on while that marker is
  // nested.
  on(m, 9, s->markerWindowExists);
  on(m, 10, !s->jobsEmpty);
  on(m, 11, s->queueFlag);
  on(m, 14, s->markerWindowExists && s->serverFolder);
  if (!markerReady(s)) return;
  const int entries = s->pieceEntries > 0;
  on(m, 1, entries);
  on(m, 2, entries);
  on(m, 4, entries);
  on(m, 5, entries && s->altWidths);
  // Item 7 is refused while a job for the marker waits or runs; item 8 does not look at that.
  on(m, 7, entries && !s->jobWaitsOrRuns);
  on(m, 8, entries);
  // Sending needs a marker without unsaved changes as well as pieces and a server folder.
  on(m, 13, entries && !s->changed && s->serverFolder);
  on(m, 16, s->versions > 0);
  on(m, 17, s->versions > 0);
}

/* ---- The handlers ---- */

MrkDoc **cur(void) { return gCurMarker; }

MrkOptionRec *optionsOf(MrkDoc **doc) {
  return doc && (*doc)->options ? *(*doc)->options : nullptr;
}
MrkStateRec *stateOf(MrkDoc **doc) {
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->state ? *(*(*doc)->patDoc)->state : nullptr;
}

// Commands passed through here must answer nonzero only when they changed the marker. The flag is
// set for gMarkerWindow, whichever window is in front.
void markChanged(long result) {
  if (result) gMrkMenuHooks.setMarkerDirty(gMarkerWindow);
}

long run(const char *zName, int32_t arg = 0) { return gMrkCmdHooks.run(zName, arg); }

void doAppleMenu(short item) {
  if (item == 1) run("doAboutBox");
  else run("openDeskAccessory", item);
}

// Only items 10 and 22 pass their result to markChanged; the results of the other commands are
// dropped, so those commands must record a change themselves if they make one.
void doFileMenu(short item) {
  switch (item) {
    case 1:
      traceCmd("newUntitledPWindow", 0, 0, 0, 0);
      gMrkAppHooks.newUntitledMrkWindow();
      break;
    case 2: run("openMarkerCmd"); break;
    case 4: run("closeMarkerWindow"); break;
    case 5: run("closeAllMrkWindows"); break;
    case 6: run("savePatternCmd"); break;
    case 7: run("saveMarkerAsCmd"); break;
    case 8: run("revertMarkerCmd"); break;
    case 10: markChanged(run("doOutputSettings")); break;
    case 11: run("doPageSetup"); break;
    case 12: run("printMarkerCmd", 0); break;
    case 13: run("markerReportDialog", 439); break;
    case 14: run("printMarkerCmd", 1); break;
    case 16: run("plotThenCutCmd"); break;
    case 17: run("plotFrontMarkerCmd"); break;
    case 18: run("plotMarkerCmd"); break;
    case 20: run("exportMarkerPictureSections"); break;
    case 21: run("exportCostingXml"); break;
    case 22: markChanged(run("guideLinesDialog", 441)); break;
    case 23: run("importHpglMarkerCmd"); break;
    case 25: run("recoverPatterns"); break;
    case 27: run("exportMarkerDbFolder"); break;
    case 28: run("storeMarkerOnServer"); break;
    case 30: traceCmd("doQuit", 0, 0, 0, 0); doQuit(); break;
    default: break;
  }
}

void doEditMenu(short item) {
  switch (item) {
    case 1: markChanged(run("performMarkerUndo")); break;
    /* Cutting and pasting pieces is not offered (the items stay dimmed): a message says so. */
    case 3: case 5:
      // Both items give the same message, and the trace tells them apart by the item number.
      traceCmd("doMessage", kMsgCutPasteNotOffered, item, 0, 0);
      doMessage(kMsgCutPasteNotOffered);
      break;
    case 4: run("copyMarkerPicture"); break;
    case 6: markChanged(run("deleteSelectionCmd")); break;
    case 8: run("selectAllCmd"); break;
    case 9: run("selectAllPaletteEntries"); break;
    case 10: run("selectLinesWithBit7"); break;
    case 11: markChanged(run("duplicateSelectionCmd")); break;
    default: break;
  }
}

void toggleGuideLock(void) {
  traceCmd("toggleGuideLock", 0, 0, 0, 0);
  MrkOptionRec *o = optionsOf(cur());
  if (!o) return;
  // Exclusive or flips the lock, and the selection of guide lines is dropped in both directions.
  o->flags ^= kMrkOptGuidesLocked;
  for (GuideLineRec **g = (*cur())->guides; g; g = (*g)->next) (*g)->flags &= ~kGuideSelected;
  // The count has to follow the cleared flags, or the menu rules would still see guide lines as
  // selected.
  if (MrkStateRec *st = stateOf(cur())) st->selectedGuides = 0;
  markChanged(1);
}

void doMarkerMenu(short item) {
  static const struct {
    short item;
    const char *name;
    int32_t arg;
  } kCmds[] = {{1, "doMarkerSettings", 0},   {2, "placementVersionsCmd", 0},
               {3, "doGarmentQuantities", 0}, {4, "doWidthLanesDialog", 0},
               {5, "doWidthBandsDialog", 0}, {6, "doAddGarment", 0},
               {7, "removeGarmentsCmd", 0},  {8, "takeBackGarmentsCmd", 0},
               {10, "updateMarkerCmd", 0},   {11, "appendMarkerCmd", 0},
               {12, "doMergeMarker", 0},     {14, "doBufferDialog", 0},
               {15, "selectionDialog419", 419}, {17, "groupCmd", 0},
               {18, "ungroupCmd", 0},        {19, "duplicateGroupCmd", 0},
               {20, "foldSelectionCmd", 0},  {21, "splitPieceCmd", 0},
               {23, "rotateSelectionCmd", 0}, {24, "rotateGarment180Cmd", 0},
               {26, "resetOrientationCmd", 0}, {28, "addGuideLineCmd", 0},
               {31, "markerReportCmd", 0},   {32, "markerReportCmd", 1},
               {34, "doAddRectPiece", 0},    {35, "doRemoveMarkerMadeGarments", 0}};
  // The lock is the one item handled here directly. An item in neither place, such as a separator,
  // does nothing.
  if (item == 29) {
    toggleGuideLock();
    return;
  }
  // Each row's result goes to markChanged, so a command that only reports must answer 0. Items 31
  // and 32 run the same command and differ in the argument.
  for (const auto &c : kCmds)
    if (c.item == item) markChanged(run(c.name, c.arg));
}

void doPieceMenu(short item) {
  MrkOptionRec *o = optionsOf(cur());
  if (item >= 1 && item <= 4) {
    traceCmd("setMatchMode", item - 1, 0, 0, 0);
    // Nothing is done when the mode is already set. Item 3 stores mode 2, and the marks are moved
    // at once without waiting for the next menu adjustment.
    if (o && o->matchMode != item - 1) {
      o->matchMode = (uint8_t)(item - 1);
      for (short i = 1; i <= 4; i++) checkMenuItem(kMrkPieceMenu, i, i == item);
    }
  } else if (item >= 6 && item <= 8) {
    traceCmd("setBumpMode", item - 6, 0, 0, 0);
    // The field showFlag holds the bump mode; readMrkMenuState reads it back as bumpMode. The
    // marks move even when there is no option record.
    if (o) o->showFlag = (uint8_t)(item - 6);
    for (short i = 6; i <= 8; i++) checkMenuItem(kMrkPieceMenu, i, i == item);
  } else if (item == 10) {
    // The argument asks for the opposite of the present state: 0 while the off bit is set, 1 while
    // it is clear or there is no option record. The marker counts as changed whatever the command
    // answers.
    run("setEndLine", o && (o->flags & kMrkOptEndLineOff) ? 0 : 1);
    markChanged(1);
  } else if (item == 12) {
    markChanged(run("removeAllPiecesCmd"));
  } else if (item == 14) {
    run("pairPiecesCmd");
  } else if (item == 16 || item == 17) {
    markChanged(run("mirrorMarkerCmd", item - 16));
  } else if (item == 19) {
    run("checkMarkerPlacement", 0);
  }
}

void setViewBits(uint32_t set, uint32_t clear) {
  MrkOptionRec *o = optionsOf(cur());
  if (!o) return;
  // Bits are set before others are cleared, so a bit named in both arguments ends up clear.
  o->flags = (o->flags | set) & ~clear;
  run("invalMarkerContent");
}

void doViewMenu(short item) {
  MrkOptionRec *o = optionsOf(cur());
  // These commands return before the option record is needed, so they run even when there is none.
  // The toggles below need it.
  switch (item) {
    case 1: run("showBaseView"); return;
    case 2: run("updateMarkerScroll"); return;
    case 3: run("showWholeMarker"); return;
    case 5: run("scrollToMarkerEnd", 1); return;
    case 6: run("scrollToMarkerEnd", 0); return;
    case 8: run("zoomWindowToWorkArea"); return;
    case 26: markChanged(run("removeAllLinesCmd")); return;
    default: break;
  }
  if (!o) return;
  // Item 24 has no row in the table and gets false here; its own case does not use the value, as
  // its state lives in the state record's flags.
  const bool isSet = [&] {
    for (const ViewBit &b : kViewBits)
      if (b.item == item) return (o->flags & b.bit) != 0;
    return false;
  }();
  traceCmd("toggleViewOption", item, 0, 0, 0);
  switch (item) {
    // The three fill styles depend on each other: translucent implies filled, and plain excludes
    // both. With filled and translucent on, item 13 clears both while item 14 leaves filled on,
    // and item 15 clears both and sets plain.
    case 13: isSet ? setViewBits(0, kMrkOptFilled | kMrkOptTranslucent)
                   : setViewBits(kMrkOptFilled, kMrkOptPlain); return;
    case 14: isSet ? setViewBits(0, kMrkOptTranslucent)
                   : setViewBits(kMrkOptTranslucent | kMrkOptFilled, kMrkOptPlain); return;
    case 15: isSet ? setViewBits(0, kMrkOptPlain)
                   : setViewBits(kMrkOptPlain, kMrkOptFilled | kMrkOptTranslucent); return;
    case 24: {
      if (MrkStateRec *st = stateOf(cur())) {
        st->flags ^= kMrkStateGuidesShown;
        // Hiding the guide lines also deselects them, flags and count together, so that no command
        // acts on a selection the user cannot see.
        if (!(st->flags & kMrkStateGuidesShown)) {
          for (GuideLineRec **g = (*cur())->guides; g; g = (*g)->next)
            (*g)->flags &= ~kGuideSelected;
          st->selectedGuides = 0;
        }
      }
      run("invalMarkerContent");
      return;
    }
    default:
      // An item without a row in the table changes nothing here, although it has already been
      // traced.
      for (const ViewBit &b : kViewBits)
        if (b.item == item) isSet ? setViewBits(0, b.bit) : setViewBits(b.bit, 0);
  }
}

void doOutputMenu(short item) {
  switch (item) {
    case 1: run("doMrkPrefsDialog", -1); break;
    case 3: markChanged(run("cutFileCommand", 3)); break;
    case 4: markChanged(run("cutFileCommand", 4)); break;
    case 6: markChanged(run("setCutOrderCmd", 0)); break;
    case 7: markChanged(run("setCutOrderCmd", 1)); break;
    case 9: run("exportPieceListText"); break;
    case 10: run("writeFrontCutFile"); break;
    case 11: run("writeCutFile"); break;
    default: break;
  }
}

void doNestMenu(short item) {
  static const struct {
    short item;
    const char *name;
  } kCmds[] = {{1, "pieceTableCmd"},     {2, "nestSettingsDialog"}, {4, "makeAltWidthMarkers"},
               {5, "showAltList"}, {7, "queueAndStartJob"},   {8, "queueAndShowJob"},
               {9, "queueFrontMarker"},  {10, "confirmQuitNesting"}, {11, "stopNestQueue"},
               {13, "sendMarkerToServer"}, {14, "sendAllMarkersToServer"}, {16, "nestResultsDialog"},
               {17, "discardSavedVersions"}, {19, "showJobWindow"}};
  for (const auto &c : kCmds)
    if (c.item == item) {
      long r = run(c.name, 0);
      // Only item 1 edits the marker directly; what the other commands answer is not taken as a
      // change.
      if (item == 1) markChanged(r);
    }
}

void doUnitsMenu(short item) {
  traceCmd("setMarkerUnits", item, 0, 0, 0);
  if (item != 1 && item != 2) return;
  MrkDoc **doc = cur();
  // The item number is itself the stored units value: 1 is metric, as readMrkMenuState tests it,
  // and 2 the other. The status strip is redrawn even when the value stays the same.
  if (doc && (*doc)->patDoc && (*(*doc)->patDoc)->units != item) (*(*doc)->patDoc)->units = (uint8_t)item;
  run("invalStatusStrip");
}

} // namespace

// Positional, in the field order of MrkMenuHooks. The same small function fills several entries,
// so two exchanged entries of one type would compile without complaint.
MrkMenuHooks gMrkMenuHooks = {defaultWindowKind, noneOpen,      noneOpen, noMode,
                              yes,               noneOpen,      noneOpen, paletteModeOf,
                              allows,            noSelection,   noMeasureLine,
                              markChangedFlag,   noDeskAcc,     windowItemRecorded,
                              noneOpen};
MrkCmdHooks gMrkCmdHooks = {noSuchCommand};

void disableAllMenus(void) {
  // A menu that was not loaded has a nil handle and is skipped.
  for (int i = 0; i < kMrkMenuCount; i++)
    if (MenuHandle m = gMrkMenus[i]) disableMenuItemRange(GetMenuID(m), 1, CountMItems(m));
}

void readMrkMenuState(MrkMenuState *s) {
  *s = MrkMenuState{};
  MrkDoc **doc = gCurMarker;
  // A table being edited, a drag in progress or a value being typed blocks the whole menu bar, and
  // applyMrkMenuState then looks at nothing else in the record.
  s->allDimmed = gMrkMenuHooks.tableOpen() || gMrkMenuHooks.tracking() ||
                 (doc && gMrkMenuHooks.valueEntryMode(doc) != 0);
  WindowPtr front = FrontWindow();
  s->kind = gMrkMenuHooks.windowKind(front);
  s->markerWindowExists = gMarkerWindow != nullptr || s->kind == kMrkKindMarker;
  s->jobsEmpty = gMrkMenuHooks.jobListEmpty();
  s->queueFlag = gMrkMenuHooks.queueFlag();
  s->serverFolder = gMrkMenuHooks.serverFolderSet();
  s->metric = 1;
  // Without a current marker the rest keeps its reset values: no pieces, no selection, not busy.
  // The fields set above are valid either way, and metric is preset to 1 for this case.
  if (!doc) return;
  s->busy = gMrkAppHooks.isMarkerBusy(doc) || gMrkAppHooks.findQueuedNestJob(doc);
  s->jobWaitsOrRuns = gMrkMenuHooks.jobWaitsOrRuns();
  // Orientation 0 is a real value, so -1 stands for not found.
  s->firstOrient = -1;
  /* The list by left side holds every placed piece; the placement-order list exists only
     once a cut order was made. */
  for (MrkListNode **n = (*doc)->listByLeft; n; n = (*n)->next) {
    PatInstance **inst = (PatInstance **)(*n)->item;
    // Hidden pieces count neither as visible nor as the first selected piece, so a marker whose
    // pieces are all hidden leaves visiblePieces at 0.
    if (!inst || ((*inst)->flags & kInstHidden)) continue;
    s->visiblePieces = 1;
    // The first selected piece in the list sets the orientation; the sign test keeps later ones
    // from replacing it.
    if (((*inst)->flags & kInstSelected) && s->firstOrient < 0) s->firstOrient = (*inst)->orientation;
  }
  s->pieceEntries = (*doc)->pieceCount;
  s->garments = (*doc)->garmentCount;
  s->flaggedGarments = countFlaggedMGarments(doc);
  s->versions = (*doc)->versionCount;
  s->paletteEntries = (*doc)->paletteEntries ? (*doc)->paletteEntryCount : 0;
  for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next) {
    s->guideCount++;
    if (((*g)->flags & kGuideSplit) && !((*g)->flags & kGuideHidden)) s->markedGuides++;
  }
  if (MrkOptionRec *o = optionsOf(doc)) {
    s->options = o->flags;
    s->matchMode = o->matchMode;
    s->bumpMode = o->showFlag;
  }
  if (MrkStateRec *st = stateOf(doc)) {
    s->undoKind = st->undo.kind;
    s->changed = (st->flags & kMrkStateDirty) != 0;
    s->guidesShown = (st->flags & kMrkStateGuidesShown) != 0;
  }
  MrkPatDoc **pd = (*doc)->patDoc;
  // The name is a Pascal string, so a length byte of 0 means that no file name was given yet. A
  // marker without a pattern document does not count as untitled.
  s->untitled = pd && (*pd)->fileInfo.name[0] == 0;
  s->metric = pd ? (*pd)->units == 1 : 1;
  s->paletteMode = gMrkMenuHooks.paletteMode(doc);
  s->paletteAllows = gMrkMenuHooks.paletteAllows(doc);
  s->altWidths = (*doc)->params && (*(*doc)->params)->altCount > 0;
  /* Fold or Unfold needs folded fabric: any presentation but the open one. */
  s->foldingSet = (*doc)->params && (*(*doc)->params)->fabricLayout != kFabricOpen;
  gMrkMenuHooks.fillSelection(doc, s);
}

void applyMrkMenuState(const MrkMenuState *s) {
  // Nothing has to be remembered for undoing this: the next pass that is not blocked enables items
  // again from the current state.
  if (s->allDimmed) {
    disableAllMenus();
    return;
  }
  adjustFileMenu(s);
  adjustEditMenu(s);
  adjustMarkerMenu(s);
  adjustPieceMenu(s);
  adjustViewMenu(s);
  adjustOutputMenu(s);
  adjustNestMenu(s);
}

void adjustMrkMenus(void) {
  MrkMenuState s;
  readMrkMenuState(&s);
  applyMrkMenuState(&s);
}

long doMenuCommand(short menu, short item) {
  // View commands leave a shown measure line in place. For the other menus it is erased first,
  // before the command can change what lies under it, and only then is showMatch cleared.
  if (gCurMarker && item != 0 && menu != kMrkViewMenu) {
    gMrkMenuHooks.eraseMeasureLine(gCurMarker);
    if (MrkOptionRec *o = optionsOf(gCurMarker)) o->showMatch = 0;
  }
  HiliteMenu(menu);
  switch (menu) {
    case kMrkAppleMenu: doAppleMenu(item); break;
    case kMrkFileMenu: doFileMenu(item); break;
    case kMrkEditMenu:
      // The edit hook gets first refusal with the item number counted from 0; a nonzero answer
      // means that it took the command and the marker's handler is skipped.
      if (!gMrkMenuHooks.deskAccEdit((short)(item - 1))) doEditMenu(item);
      break;
    case kMrkMarkerMenu: doMarkerMenu(item); break;
    case kMrkPieceMenu: doPieceMenu(item); break;
    case kMrkViewMenu: doViewMenu(item); break;
    case kMrkOutputMenu: doOutputMenu(item); break;
    case kMrkNestMenu: doNestMenu(item); break;
    case kMrkWindowListMenu: gMrkMenuHooks.selectWindowListItem(item); break;
    case kMrkPrefsMenu: run("doMrkPrefsDialog", item); break;
    case kMrkUnitsMenu: doUnitsMenu(item); break;
    default: break;
  }
  HiliteMenu(0);
  return 1;
}

long doMrkMenuChoice(long choice, Boolean fromKey) {
  // The menu is in the high 16 bits and the item in the low 16: 0x00840007 is menu 132, item 7.
  // Item 0 means that nothing was chosen, and then only the title highlight is cleared.
  const short menu = (short)(choice >> 16), item = (short)(choice & 0xFFFF);
  /* A command key runs the item that shows it, as a click on that item does: Ctrl+E is
     Nesting Results, never a save under another name. */
  (void)fromKey;
  if (item != 0) doMenuCommand(menu, item);
  HiliteMenu(0);
  return 1;
}

namespace {

/* Commands for keys pressed with Shift and the command key: items that have no key of their
   own in the menus. */
const MenuKeyEntry kMrkShiftKeys[] = {
    {'S', kMrkFileMenu, 7},    /* Save As */
    {'W', kMrkFileMenu, 5},    /* Close All */
    {'P', kMrkFileMenu, 17},   /* Plot Front Marker */
    {'V', kMrkMarkerMenu, 2},  /* Saved Versions */
    {'R', kMrkMarkerMenu, 24}, /* Rotate Garment 180 Degrees */
    {'L', kMrkMarkerMenu, 29}, /* Lock or Unlock Guide Lines */
    {'I', kMrkMarkerMenu, 31}, /* Marker Information by Weight */
    {'C', kMrkPieceMenu, 19},  /* Check Placement */
};

// Drops doMenuCommand's result so that it fits the callback runMenuKeyEntry takes.
void runMrkMenuCommand(short menu, short item) { doMenuCommand(menu, item); }

}  // namespace

long menuKeyTable(const EventRecord *event) {
  const int ch = (int)(event->message & charCodeMask);
  traceCmd("menuKeyTable", ch, 0, 0, 0);
  /* Shift with "," and "." zooms out and in one step, as in the pattern windows. */
  if (ch == ',' || ch == '.') {
    // The period zooms in and the comma out. Both count as handled even without a marker, and they
    // return before the menus are adjusted because no menu item is involved.
    if (gCurMarker) gMrkKeyHooks.zoomStep(ch == '.', 0);
    return 1;
  }
  // The enabled states may date from an earlier selection or window, so they are refreshed before
  // the key is matched to an item.
  adjustMrkMenus();
  return runMenuKeyEntry(kMrkShiftKeys, (int)(sizeof kMrkShiftKeys / sizeof kMrkShiftKeys[0]), ch,
                         runMrkMenuCommand);
}

long doMrkMenuKey(const EventRecord *event) {
  if (event->modifiers & shiftKey) return menuKeyTable(event);
  adjustMrkMenus();
  // MenuKey answers from the menus as they stand, so the adjustment must come before it. A key
  // that belongs to no item gives item 0, which doMrkMenuChoice ignores.
  long choice = MenuKey((short)(event->message & charCodeMask));
  doMrkMenuChoice(choice, true);
  return 1;
}

// Connects these routines to the shared menu hooks; until it has run, the shared code does not
// reach the marker's menu rules through them.
void installMrkMenus(void) {
  gMenuHooks.adjustMenus = adjustMrkMenus;
  gMenuHooks.doMenuChoice = doMrkMenuChoice;
  gMenuHooks.doMenuKey = doMrkMenuKey;
}
