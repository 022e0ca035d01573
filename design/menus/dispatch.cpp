/*
 * dispatch.cpp: the menu dispatcher and the handler of every menu (see dispatch.h).
 */
#include "design/menus/dispatch.h"

#include <math.h>

#include "design/commands/closespread.h"
#include "design/commands/cmdregister.h"
#include "design/commands/cornerround.h"
#include "design/commands/edgecollapse.h"
#include "design/commands/editmodes.h"
#include "design/commands/gradepoint.h"
#include "design/commands/gradingsel.h"
#include "design/commands/groupcmds.h"
#include "design/commands/imagecmds.h"
#include "design/commands/links.h"
#include "design/commands/menucmds.h"
#include "design/commands/pointinfocmds.h"
#include "design/commands/reflinecmd.h"
#include "design/commands/rotatecmds.h"
#include "design/commands/runsplines.h"
#include "design/commands/selcmds.h"
#include "design/commands/slashspread.h"
#include "design/commands/spiralpat.h"
#include "design/commands/undocmd.h"
#include "design/commands/vertexkinds.h"
#include "design/exchange/ibaimport.h"
#include "design/exchange/importcmds.h"
#include "design/exchange/vetimport.h"
#include "design/garments/garmentcmds.h"
#include "design/garments/garmentdocs.h"
#include "design/garments/measuretables.h"
#include "design/garments/patdims.h"
#include "design/tools/selsummary.h"
#include "design/tools/toolcmds.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "output/plot/outputdlg.h"
#include "output/plot/plotcmds.h"
#include "output/plot/printerdrv.h"
#include "output/svg/svgexport.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patlinks.h"
#include "patmodel/patwalk.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/savedstate.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/resources.h"
#include "shell/app/aboutbox.h"
#include "shell/app/eventloop.h"
#include "shell/app/startup.h"
#include "services/menubar/menubar.h"
#include "design/menus/displaycmds.h"
#include "design/menus/enabling.h"
#include "design/menus/menukeys.h"
#include "shell/help/help.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/osdialogs.h"
#include "services/ui/questions.h"
#include "design/editcmds/arrange.h"
#include "design/editcmds/curvepoints.h"
#include "design/editcmds/grainedit.h"
#include "shell/windows/scrollbars.h"
#include "shell/windows/wincmds.h"
#include "storage/commands/autosave.h"
#include "storage/commands/doccommands.h"
#include "storage/commands/garmentcmds.h"
#include "design/commands/selarticles.h"
#include "storage/commands/dxfcmds.h"
#include "storage/commands/orientation.h"
#include "storage/database/dbmenucmds.h"

namespace {

/* ---- The frame of the document menus ---- */

void originSet(void) {
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
}

void originReset(void) { resetOriginAndClip(gCurPatWindow); }

// The command's result is passed in, nonzero meaning that the document changed. gCurPatWindow is
// read here, after the command has run, so the window marked is the one current by then, not
// necessarily the one the choice started in.
void markIfChanged(long result) {
  if (result && gCurPatWindow) setDocModified(gCurPatWindow);
}

/* The command code in its usual form through the register, the item's variant as mode. */
long registered(int32_t code, int32_t mode = 0) { return doRegisteredCmdMode(code, kFormUsual, mode); }

/* An item that only sets an edit mode, deselecting or keeping the selection. */
long modeDeselecting(int32_t mode) { return setEditMode(mode, 1); }
// The final 0 keeps the selection, where modeDeselecting passes 1. The selected objects are
// redrawn first, while the previous mode is still set.
long modeKeepingSelection(int32_t mode) {
  redrawSelectedObjects();
  return setEditMode(mode, 0);
}

/* The prompts of the menus' file dialogs, in the prompt list: what each dialog is for. */
enum {
  // The numbers are entries of string list 1005, counted from 1 as GetIndString counts them, so a
  // change to that list has to be matched here.
  kPromptList = 1005, kPromptOpenPattern = 68, kPromptSaveAsPattern = 69, kPromptAddPatFile = 70,
  kPromptOpenGarment = 71, kPromptGarmentClosed = 72
};
// Only leaves the text for the next file dialog and opens nothing itself, so the call belongs
// directly before the command that shows the dialog. With a missing list or entry GetIndString
// gives an empty string, and the prompt is then empty.
void promptNextFileDialog(short entry) {
  Str255 prompt;
  GetIndString(prompt, kPromptList, entry);
  setNextFileDialogPrompt(prompt);
}

long doMenuChoiceHook(long menuResult, Boolean fromKey) { return doMenuChoice(menuResult, fromKey); }
long doMenuKeyHook(const EventRecord *event) { return doMenuKey(event); }

} // namespace

// Unpacks the choice, clears the lit title, lets the frame's Help menu through first, then
// requires an existing menu and an enabled item before doMenuCommand runs. Refused choices return
// 1 as well, so a caller cannot tell from the result whether a command ran.
long doMenuChoice(long menuResult, Boolean fromKey) {
  // The high word is the menu id and the low word the item: 0x03EA0006 gives menu 1002 and item 6,
  // which doFileMenu turns into savePatternCmd.
  short menu = (short)((menuResult >> 16) & 0xFFFF);
  short item = (short)(menuResult & 0xFFFF);
  /* A command key stands in the menus on the very item it runs (the menu resources put it
     there), so a typed key goes on as that item's choice: what the menu shows is what the key
     does. */
  (void)fromKey;
  // Cleared before any test, so the early returns below cannot leave a title lit.
  HiliteMenu(0);
  /* The frame's Help menu sends frame commands, in help mode too: it is help itself. */
  if (menu == kFrameHelpMenu) {
    // This branch returns before the menu lookup and the enable test, so neither applies to the
    // frame's own Help items.
    doFrameCommand(frameHelpMenuCommand(item));
    return 1;
  }
  // MenuSelect gives menu 0 when the mouse is released outside an item. That case and an id
  // without a menu both end here without running anything.
  MenuHandle m = menu ? menuOfId(menu) : nullptr;
  if (!m) return 1;
  // Bit n of the enable flags belongs to item n, so item 6 is tested with 1 << 6 = 0x40. Items
  // above 31 have no bit and pass as enabled; the range test also keeps the shift within the 32
  // bits of the flags.
  if (item <= 31 && item >= 0 && !(GetMenuEnableFlags(m) & (1u << item))) return 1;
  doMenuCommand(menu, item);
  // doMenuCommand lights the title again for menus 1001 to 1011, so it has to be cleared a second
  // time once the command is done.
  HiliteMenu(0);
  return 1;
}

// The handlers' results are dropped here, so a handler whose command changes the document has to
// see to the marking itself. The enable test lies in doMenuChoice: a direct call runs a disabled
// item too.
void doMenuCommand(short menu, short item) {
  // In help mode the switch is never reached, so no choice can run a command until the mode is
  // off.
  if (gHelpMode) {
    showMenuItemHelp(menu, item);
    return;
  }
  /* A submenu's choice highlights the bar title it hangs from, which MenuSelect left lit. */
  if (menu >= 1001 && menu <= 1011) HiliteMenu(menu);
  switch (menu) {
    case 1001: doAppleMenu(item); break;
    case 1002: doFileMenu(item); break;
    case 1003:
      // A desk accessory gets the edit command first, and doEditMenu runs only when SystemEdit
      // declines it. SystemEdit counts from 0, hence the subtraction: item 1, undo, is passed as
      // 0.
      if (!SystemEdit((short)(item - 1))) doEditMenu(item);
      break;
    case 1004: doMenu1004(item); break;
    case 1005: doViewMenu(item); break;
    case 1006: doGradingMenu(item); break;
    case 1007: doMenu1007(item); break;
    case 1008: doMenu1008(item); break;
    case 1009: doMenu1009(item); break;
    case 1010: doStatesMenu(item); break;
    case 1011: doGarmentMenu(item); break;
    case 15: doWindowsMenu(item); break;
    case 16: doRotateSubmenu(item, 0); break;
    case 17: doRotateSubmenu(item, 1); break;
    case 19: doDartSubmenu(item); break;
    case 20: doDartPointSubmenu(item); break;
    case 22: doPrefsSubmenu(item); break;
    case 23: doGradePickSubmenu(item); break;
    case 24: doImportSubmenu(item); break;
    case 26: doGradingModeSubmenu(item); break;
    case 27: doGradeSetSubmenu(item); break;
    case 28: doImageSubmenu(item); break;
    case 29: doViewStateSubmenu(item); break;
    case 30:
      // This menu has no handler of its own: the item number itself is the mode of command 126,
      // and the document is marked right here.
      if (registered(126, item) && gCurPatWindow) setDocModified(gCurPatWindow);
      break;
    case 31: revertToStateCmd(item); break;
    default: break;
  }
}

long doAppleMenu(short item) {
  if (item == 1) doAboutBox();
  else if (item == 2) doBeepMessage((short)gBeepErrNum);
  else if (item >= 3) {
    // From item 3 on, the menu holds desk accessories, which are opened by the name shown in the
    // menu. Opening one can change the current port, so the port is saved and put back around the
    // call.
    Str255 name;
    GetMenuItemText(menuOfId(1001), item, name);
    GrafPtr saved;
    GetPort(&saved);
    OpenDeskAcc(name);
    SetPort(saved);
  }
  return 0;
}

long doFileMenu(short item) {
  // Taken once before the switch, so the close, save and revert items act on the window that was
  // in front when the choice was made.
  WindowPtr front = FrontWindow();
  long r = 0;
  switch (item) {
    case 1: r = newUntitledPWindow(); break;
    case 2:
      promptNextFileDialog(kPromptOpenPattern);
      r = openPatternCmd();
      break;
    case 4: closeDocWindow(front); break;
    case 5: r = closeAllPatWindows(front); break;
    case 6: r = savePatternCmd(front); break;
    case 7:
      promptNextFileDialog(kPromptSaveAsPattern);
      r = saveAsPatternCmd(front);
      break;
    case 8: r = exportDXFCmd(); break;
    case 9:
      r = revertPatternCmd(front);
      // The rebuild does not depend on the revert's result, so the saved state menus fit the
      // document that is current afterwards, whether or not the revert went through.
      rebuildSavedStateMenus();
      break;
    case 11:
      // One item with two meanings. While the page is not placed, it enters mode 55 and marks
      // nothing; once the page is placed, it resets the placement, and only that result can mark
      // the document changed.
      if (!isPagePlaced(gCurPatDoc)) r = setEditMode(55, 0);
      else markIfChanged(r = resetPagePlacement());
      break;
    case 12: r = doOutputSettingsCmd(); break;
    case 13: r = doPageSetup(); break;
    case 14: r = cutPatDocCmd(); break;
    case 15: r = plotPatDocCmd(); break;
    case 17: r = exportSvgCmd(gCurPatDoc); break;
    case 20: r = doQuit(); break;
    default: break;
  }
  // The result is returned without a general markIfChanged: a nonzero result from opening or
  // saving is no change to the document. Only item 11 marks, in its own case.
  return r;
}

long doEditMenu(short item) {
  long r = 0;
  // The origin is set for the whole switch and put back after it, so a case has to leave by break;
  // a return from inside would skip both the reset and the marking.
  originSet();
  switch (item) {
    case 1: r = undoCmd(gCurPatDoc); break;
    case 2: r = redoCmd(gCurPatDoc); break;
    case 4: r = registered(24); break;
    case 5:
      // Attached objects join the selection before the copy, so they are copied along with what
      // they belong to. The second draw follows the enlarged selection. The result stays 0, as
      // copying changes nothing in the document.
      drawPatDoc();
      selectAttachmentsOfSelected();
      copySelection();
      drawPatDoc();
      break;
    case 6: r = registered(25); break;
    case 7: r = doDeleteSelection(); break;
    case 9: selectAllByTool(); break;
    case 10: r = doDuplicateSelection(); break;
    case 12: selectAllAnnots(); break;
    case 13: r = registered(21); break;
    case 15: r = registered(26); break;
    case 16: r = modeDeselecting(78); break;
    case 17:
      reselectHiddenObjs();
      r = registered(27);
      break;
    default: break;
  }
  originReset();
  markIfChanged(r);
  return r;
}

long doMenu1004(short item) {
  long r = 0;
  if (item != 1 && item != 8 && item != 14) originSet();
  switch (item) {
    case 1: r = doPatInfoCmd(); break;
    case 2: r = patDialog449Cmd(); break;
    case 4:
      drawPatDoc();
      r = registered(28);
      break;
    case 5:
      enterNotchDirEdit();
      r = 0;
      break;
    case 6: r = curvePointSettingsCmd(); break;
    case 7:
      drawPatDoc();
      r = registered(118);
      break;
    case 8: r = registered(22); break;
    case 10:
      // The selection decides the direction. Exactly one object of kind 9 is turned into lines;
      // otherwise a selected object of kind 15 leads to the reverse command. With two objects of
      // kind 9 and none of kind 15, neither runs and the result stays 0.
      if (isKindSelected(9) && selCount(9) == 1) r = doSplineToLinesCmd();
      else if (isKindSelected(15)) r = doLinesToSplineCmd();
      break;
    case 11: r = doReduceSplineCmd(); break;
    case 12:
      if (isKindSelected(9)) r = editSelSpline(1);
      break;
    case 14: r = seamDialogCmd(56, 4); break;
    case 15: r = doCollapseEdgeCmd(); break;
    case 17: r = doSetMirrorLineCmd(); break;
    case 18: r = doClearMirrorLineCmd(); break;
    case 20: r = registered(37); break;
    case 21: r = deleteAllConstrLines(); break;
    case 22: r = constrLineDialogCmd(); break;
    case 24: r = registered(121); break;
    case 25: r = reversePatBoundCmd(0); break;
    case 26: r = reversePatBoundCmd(1); break;
    case 27: r = splitPatCmd(); break;
    default: break;
  }
  if (item != 1) originReset();
  markIfChanged(r);
  return r;
}

long doViewMenu(short item) {
  long r = 0;
  if (item >= 4 && item <= 29 && item != 27) originSet();
  switch (item) {
    case 1: r = restackPWindows(); break;
    case 3: r = togglePathInTitles(); break;
    case 5: r = zoomToFit(0); break;
    case 6: r = zoomToFit(1); break;
    case 7: r = arrangePatsCmd(); break;
    case 8: r = resetViewCmd(); break;
    case 10: r = toggleConstrLines(); break;
    case 11: r = togglePageLayout(); break;
    case 12: r = toggleVertexMarks(); break;
    case 13: r = togglePatNames(); break;
    case 14: r = toggleGrainLines(); break;
    case 15: r = togglePointIcons(); break;
    case 16: r = togglePointTexts(); break;
    case 17: r = toggleVertexDetails(); break;
    case 18: r = toggleLinkedCopies(); break;
    case 19: r = togglePatSizes(); break;
    case 20: r = toggleEdgeLengths(1); break;
    case 21: r = togglePatXY(); break;
    case 22: r = toggleEdgeLengths(2); break;
    case 24: r = toggleAltSnap(); break;
    case 26: r = togglePatDates(); break;
    case 27: r = dateFilterDialog(); break;
    case 29: r = toggleRulers(); break;
    case 30:
      // The dialog's result is used up here and r stays 0, so this item marks the document
      // although the handler returns 0 for it.
      if (doPageSizeDialog() && gCurPatWindow) setDocModified(gCurPatWindow);
      break;
    default: break;
  }
  if (item >= 4 && item <= 29) originReset();
  // The switches in displaycmds.cpp return 0, so showing or hiding something does not mark the
  // document changed.
  if (item != 30) markIfChanged(r);
  return r;
}

long doGradingMenu(short item) {
  long r = 0;
  switch (item) {
    case 1: r = doToggleGradedDisplayCmd(); break;
    case 2: r = doAnchorGradingCmd(); break;
    case 3: r = doAnchorAtRefPointCmd(); break;
    case 4: r = gradingDialog412Cmd(); break;
    case 5:
      originSet();
      r = doClearRefPointGradingCmd();
      break;
    case 7: r = doGradePointCmd(0); break;
    case 8: r = registered(41, 1); break;
    case 9: r = registered(42); break;
    // Items 10 to 12 pass 2, 0 and 1, in that order and not ascending. The submenu handled by
    // doGradePickSubmenu uses the same sequence with 59 in place of 42.
    case 10: r = enterGradeModeCmd(2, 42); break;
    case 11: r = enterGradeModeCmd(0, 42); break;
    case 12: r = enterGradeModeCmd(1, 42); break;
    case 13: r = modeKeepingSelection(60); break;
    case 15: r = modeKeepingSelection(43); break;
    case 16: r = doRemoveGradingCmd(); break;
    case 18: {
      Point origin = {0, 0};
      // GetOrigin reads the current port, so the window is made the port first. Without a window,
      // origin keeps its (0, 0) and the test below holds, but originSet then does nothing.
      if (gCurPatWindow) {
        SetPortWindowPort(gCurPatWindow);
        GetOrigin(&origin);
      }
      // The frame is put around the mode change only if the origin is still at zero. An origin of,
      // say, h = 120 means that someone has already set it: it is then neither set again nor
      // reset, and stays as it was found.
      int bAtZero = origin.h == 0 && origin.v == 0;
      if (bAtZero) originSet();
      r = modeDeselecting(72);
      if (bAtZero) originReset();
      break;
    }
    case 19: r = patSizesDialogCmd(); break;
    case 20: r = modeKeepingSelection(70); break;
    case 21: r = gradingVertexCmd(); break;
    case 25:
      originSet();
      r = doMirrorGradingCmd(kAxisX);
      break;
    case 26:
      originSet();
      r = doMirrorGradingCmd(kAxisY);
      break;
    case 30: r = editPatSizes(); break;
    default: break;
  }
  markIfChanged(r);
  return r;
}

long doMenu1007(short item) {
  long r = 0;
  // Cleared before the command, so the test at the end reports only a warning raised during this
  // choice and not one left from earlier.
  gDeferredWarning = 0;
  // These items start without the scrolled origin. Any other item gets it by default, so a new
  // command that must not have it needs an entry here.
  static const short kaNoOrigin[] = {1, 2, 11, 13, 20, 28, 29, 30};
  int bOrigin = 1;
  for (short i : kaNoOrigin)
    if (i == item) bOrigin = 0;
  if (bOrigin) originSet();
  switch (item) {
    case 1: r = bringSelToFront(1); break;
    case 2: r = bringSelToFront(0); break;
    case 3: r = doGroupSelectedPats(); break;
    case 4: r = doUngroupSelectedPats(); break;
    case 7:
      drawPatDoc();
      r = registered(54);
      break;
    case 8:
      drawPatDoc();
      r = registered(55);
      break;
    case 9: r = startGrainEdit(); break;
    case 11: r = seamDialogCmd(56, 0); break;
    case 12: r = splitAtSelRingsCmd(); break;
    case 13:
      // With gSplitItemMode on, command 58 runs directly in its fold-out form; otherwise the
      // choice goes through seamDialogCmd.
      if (gSplitItemMode) r = doRegisteredCmdMode(58, kFormFoldOut, 0);
      else r = seamDialogCmd(58, 1);
      break;
    case 15: r = seamLineDialogCmd(); break;
    case 16: r = vertexDialog447Cmd(); break;
    case 17:
      drawPatDoc();
      r = registered(60);
      break;
    case 18:
      drawPatDoc();
      r = registered(97);
      break;
    case 19: r = toggleSelPatLines(1); break;
    case 20: r = patDialog431Cmd(); break;
    case 21:
      // Any answer but 1 leaves the selection alone and the result at 0. After a 1, attached
      // objects are added to the selection before command 62 runs, so it finds them there.
      if (askByIndex(49, 4) == 1) {
        drawPatDoc();
        selectAttachmentsOfSelected();
        r = registered(62);
      }
      break;
    case 22: r = toggleSelPatLines(0); break;
    case 24: r = doLinkSelToPickedPat(); break;
    case 25: r = doUnlinkSel(); break;
    case 26: r = doLinkOptions(); break;
    case 28: r = scaleDialogCmd(0); break;
    case 29: r = patsCmd120(); break;
    case 30: r = scaleDialogCmd(1); break;
    default: break;
  }
  if (item != 1) originReset();
  markIfChanged(r);
  // A command only sets the flag, and the message waits until the command has finished and the
  // document is marked. The alert therefore does not come up in the middle of the command's work.
  if (gDeferredWarning) {
    static const unsigned char kEmpty[] = {0};
    errorMessage(45, kEmpty);
  }
  return r;
}

long doMenu1008(short item) {
  long r = 0;
  if (item != 26) originSet();
  switch (item) {
    case 1: r = splitLineCmd(); break;
    case 2: r = modeDeselecting(76); break;
    case 3: r = modeDeselecting(77); break;
    case 4: r = startRectPickCmd(); break;
    case 5:
      startSpiralPick();
      r = 0;  /* entering the spiral mode changes nothing */
      break;
    case 7:
      drawPatDoc();
      r = registered(67);
      break;
    case 8: r = doDeleteHiddenPats(); break;
    case 10: r = seamDialogCmd(69, 2); break;
    // Items 11 and 13 share one command. The code and the kind are separate arguments and have to
    // name the same variant, parallel with parallel and pivot with pivot.
    case 11: r = doCloseSpreadCmd(kCodeCloseParallel, kCloseKindParallel); break;
    case 12: r = seamDialogCmd(71, 3); break;
    case 13: r = doCloseSpreadCmd(kCodeClosePivot, kCloseKindPivot); break;
    case 14:
      startSlashSpread();
      r = 0;  /* entering the mode changes nothing */
      // Cleared after startSlashSpread, so whatever that call or an earlier mode left in the two
      // fields does not carry over into the new mode.
      if (gCurPatDoc) {
        (*(*gCurPatDoc)->state)->auxCount = 0;
        (*(*gCurPatDoc)->state)->editObj = 0;
      }
      break;
    case 19: r = doCopyFromSplitOrCut(0); break;
    case 20: r = doCopyFromSplitOrCut(1); break;
    case 21: r = doCutLineFromCopy(); break;
    case 23: r = modeDeselecting(56); break;
    case 24:
      // If selPatsHaveDims finds nothing, command 83 is not run and the result stays 0, so the
      // document is not marked.
      if (selPatsHaveDims()) r = registered(83);
      break;
    case 25:
      // A single selected object of kind 11 goes to command 84. None, or two and more, lead to the
      // command for the selected patterns instead.
      if (selCount(11) == 1) r = registered(84);
      else r = selPatsDimsCmd();
      break;
    case 26: r = garmentDimsCmd(); break;
    case 28: r = doPointInfoCmd(kCodeNewPointInfo, 0); break;
    case 29: r = doPointInfoCmd(kCodeEditPointInfo, 1); break;
    case 30: startCopyPointInfo(); break;
    case 31: r = registered(kCodeRemovePointInfo); break;
    default: break;
  }
  originReset();
  markIfChanged(r);
  return r;
}

// The commands' results are not looked at: the handler returns 0 for every item and does not mark
// the document itself.
long doMenu1009(short item) {
  originSet();
  switch (item) {
    case 1: doPointTypeCmd(); break;
    case 3: doSetOutlineStartCmd(); break;
    case 4: doMarkSecondPointCmd(); break;
    case 5: doClearSecondPointCmd(); break;
    case 7: doToggleEdgeMarkCmd(); break;
    default: break;
  }
  return 0;
}

// As in doMenu1009, results are ignored and 0 is returned, even for item 6, whose setEditMode
// result is dropped. No drawing origin is set here.
long doStatesMenu(short item) {
  switch (item) {
    case 1: saveStateCmd(); break;
    case 4: importFileAsState(); break;
    case 6: modeDeselecting(81); break;
    case 10: editStatesCmd(); break;
    default: break;
  }
  return 0;
}

long doGarmentMenu(short item) {
  long r = 0;
  static const unsigned char kNoName[] = {0};
  switch (item) {
    case 1: {
      // Remembered because the save can leave a different document current. noteGarmentFirstDoc
      // runs only if the save succeeded and the current document is neither null nor the one from
      // before.
      PatDoc **before = gCurPatDoc;
      r = saveGarmentCmd(kNoName, 1);
      if (r && gCurPatDoc && gCurPatDoc != before) noteGarmentFirstDoc();
      break;
    }
    case 2:
      promptNextFileDialog(kPromptOpenGarment);
      openGarmentCmd();
      break;
    case 3: saveGarmentCopyCmd(); break;
    case 4:
      /* The open dialog that follows says that the garment is closed and what it is for. */
      if (closeGarment()) {
        // Reached only when closeGarment reports success. If it returns 0, no open dialog follows.
        promptNextFileDialog(kPromptGarmentClosed);
        openGarmentCmd();
      }
      break;
    case 6: r = editGarmentSizes(0); break;
    case 7: r = garmentListDialog(); break;
    case 8: r = sortGarmentArticles(); break;
    case 9: r = sortArticlesByArea(); break;
    case 10: r = renameArticleCmd(); break;
    case 11: r = garmentDialog404Cmd(); break;
    case 12: checkGarmentCmd(); break;
    case 14: openSelArticle(); break;
    case 15: r = addSelPatsToGarment(); break;
    case 16: r = removeSelGarmentRow(); break;
    case 17:
      promptNextFileDialog(kPromptAddPatFile);
      r = addPatFileToGarment();
      break;
    case 18: r = addGarmentFileCmd(); break;
    case 20: exportPatternDataFile(); break;
    case 21: exportStyleToDatabase(gCurGarment); break;
    default: break;
  }
  // Where the document menus only mark a change, a nonzero result here writes the garment file at
  // once. Cases that leave r at 0, such as opening, copying and exporting, therefore do not
  // trigger a write.
  if (r) saveGarmentFile();
  return r;
}

long doRotateSubmenu(short item, int variant) {
  /* The patterns' turn draws in the window; the grade rules' turn needs no origin. */
  if (variant == 0) originSet();
  const long r = doRotateMenu(item, variant);
  if (variant == 0) originReset();
  return r;
}

long doDartSubmenu(short item) {
  long r = 0;
  originSet();
  switch (item) {
    // Items 1 and 7 only enter a mode, so r stays 0 and the document is not marked on their
    // account.
    case 1: enterDefineDartMode(); break;
    case 2: r = dartMenuCmd(1); break;
    case 3: r = setupRotateDart(); break;
    case 4: r = setupCloseDart(); break;
    case 5: r = dartMenuCmd(2); break;
    case 6: r = dartMenuCmd(3); break;
    case 7: enterInsertDartMode(); break;
    default: break;
  }
  originReset();
  markIfChanged(r);
  return r;
}

long doDartPointSubmenu(short item) {
  long r = 0;
  originSet();
  if (item == 1) r = dartLegCmd(1);
  else if (item == 2) r = dartLegCmd(0);
  originReset();
  markIfChanged(r);
  return r;
}

long doPrefsSubmenu(short item) {
  // The item number goes straight through as the choice of dialog, so the order of the submenu and
  // the numbers doPrefsDialog understands have to agree.
  doPrefsDialog(item);
  return 0;
}

long doGradePickSubmenu(short item) {
  long r = 0;
  if (item == 1) r = enterGradeModeCmd(2, 59);
  else if (item == 2) r = enterGradeModeCmd(0, 59);
  else if (item == 3) r = enterGradeModeCmd(1, 59);
  markIfChanged(r);
  return r;
}

long doImportSubmenu(short item) {
  switch (item) {
    // gDxfPlainImport is global and keeps its last value, so each DXF item sets it before its
    // command. An item that left it alone would inherit the previous import's choice.
    case 1: gDxfPlainImport = 0; importDxfFileCmd(); break;
    case 2: gDxfPlainImport = 0; importDxfBatchCmd(); break;
    case 3: gDxfPlainImport = 1; importDxfFileCmd(); break;
    case 4:
      gDxfPlainImport = 1;
      // Holds for this one batch only. It is cleared right after, or the next batch from item 2
      // would run with it still set.
      gDxfArrangePats = 1;
      importDxfBatchCmd();
      gDxfArrangePats = 0;
      break;
    case 6: importGerberCmd(12); break;
    case 7: importGerberCmd(20); break;
    case 8: importGerberCmd(1); break;
    case 9: importGerberPieceFileCmd(); break;
    case 11: importPgsExp(1); break;
    case 12: importPgsExp(0); break;
    case 14: importVetCmd(); break;
    case 15: importIbaFileCmd(); break;
    case 16: importIbaFolderCmd(); break;
    case 18: importHpglCmd(); break;
    default: break;
  }
  return 0;
}

long doGradingModeSubmenu(short item) {
  PatDoc **doc = gCurPatDoc;
  // Items count from 1 and modes from 0, so item 3 stands for gradeMode 2. Choosing the mode
  // already in force returns before the selection is touched or anything is drawn.
  if (!doc || item == (*(*doc)->state)->gradeMode + 1) return 0;
  originSet();
  drawPatDoc();
  // All patterns are selected before command 93 runs, so the new mode is not confined to those the
  // user happened to have selected.
  selectAllPats(doc, 1);
  long r = registered(93, item - 1);
  if (r && gCurPatWindow) setDocModified(gCurPatWindow);
  return r;
}

long doGradeSetSubmenu(short item) {
  originSet();
  drawPatDoc();
  if (item == 1) deselectDependents(1);
  // Item 1 runs command 94 with mode 1, any other item command 95 with mode 0. Only item 1
  // deselects the dependents beforehand.
  long r = registered(item == 1 ? 94 : 95, item == 1 ? 1 : 0);
  if (!r) {
    // After a command that did nothing, the window is drawn once more. The origin is set anew
    // first, because the command may have moved it. After a success the document is only marked.
    originSet();
    drawPatDoc();
  } else if (gCurPatWindow) {
    setDocModified(gCurPatWindow);
  }
  return r;
}

long doImageSubmenu(short item) {
  long r = 0;
  switch (item) {
    case 1:
      r = insertImageCmd();
      if (r && gCurPatWindow) {
        Rect port;
        GetWindowPortBounds(gCurPatWindow, &port);
        // The whole port is invalidated, not just the new image's area, so the next update redraws
        // the complete window.
        InvalWindowRect(gCurPatWindow, &port);
      }
      break;
    case 2: r = imageDialogCmd(); break;
    case 3: r = imageSpecReportCmd(0); break;
    default: break;
  }
  originReset();
  markIfChanged(r);
  return r;
}

long doViewStateSubmenu(short item) {
  // The length of the submenu is read at each choice, so the count also holds after entries have
  // been added or removed.
  return showStateCmd(item, CountMItems(menuOfId(29)));
}

// The hooks have to be in place before the lower layers handle their first menu event, so this
// belongs in the startup.
void installMenuHooks(void) {
  gMenuHooks.adjustMenus = adjustMenus;
  gMenuHooks.doMenuChoice = doMenuChoiceHook;
  gMenuHooks.doMenuKey = doMenuKeyHook;
}
