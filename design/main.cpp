/*
 * main.cpp: the entry of `design`, the pattern design program.
 *
 * It installs the display backend and the services that lower layers reach through hooks, then
 * runs the program's start-up (shell/app/startup.h), which takes the command line: files named
 * on it are opened as if dropped on the frame, or handed to a design that already runs.
 */
#include "design/commands/dupintodoc.h"
#include "design/exchange/importstate.h"
#include "design/commands/editmodes.h"
#include "design/commands/undocmd.h"
#include "design/exchange/twins.h"
#include "design/garments/garmentrows.h"
#include "design/garments/garmentwindow.h"
#include "design/garments/gradetosize.h"
#include "design/tools/entryfields.h"
#include "design/tools/hiding.h"
#include "design/tools/patclick.h"
#include "design/tools/selsummary.h"
#include "design/tools/toolcmds.h"
#include "design/tools/viewtrack.h"
#include "output/draw/cutlinedraw.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/hilite.h"
#include "output/draw/overlays.h"
#include "output/draw/patdraw.h"
#include "output/images/docpicture.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "platform/display/display.h"
#include "shell/app/apphooks.h"
#include "shell/app/startup.h"
#include "shell/menus/dispatch.h"
#include "shell/prefsfile/prefsstore.h"
#include "shell/ui/popupitems.h"
#include "shell/util/numbertext.h"
#include "shell/views/rulers.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"
#include "shell/windows/winbuffers.h"
#include "storage/commands/altgradeask.h"
#include "storage/commands/cmdhooks.h"
#include "storage/patfile/patdocfile.h"

static void eraseWholeWindowNext(void) { gEraseOnUpdate = 1; }
static void deselectSelAttachments(void) { deselectAttachmentsOfSel(); }
static void showEverythingHidden(void) { showAllHidden(); }

/* The tools' undoable commands through the recorder; the work routine rides in a static for
   the one call (main thread only, and the recorder calls it before returning). */
static long (*sToolWork)(void) = nullptr;
static int32_t runToolWork(CmdArgsRec) { return sToolWork ? (int32_t)sToolWork() : 0; }
static long toolUndoableCmd(int32_t code, long (*work)(void)) {
  sToolWork = work;
  long r = doUndoableCmd(code, 0, 0, runToolWork, cmdArgs(0));
  sToolWork = nullptr;
  return r;
}

/* The whole current pattern window drawn again, both layers. */
static void redrawCurPatWindow(void) {
  if (!gCurPatWindow) return;
  Rect r;
  GetWindowPortBounds(gCurPatWindow, &r);
  invalWindowBuffers(gCurPatWindow, r, 3);
}
static void curDocChanged(void) {
  redrawCurPatWindow();
  if (gCurPatWindow) setDocModified(gCurPatWindow);
}

/* The window whose pixels the scratch worlds save and restore. */
static WindowPtr curPatWindow(void) { return gCurPatWindow; }

/* A whole pattern window drawn again, both layers. */
static void redrawPWindow(WindowPtr window) {
  if (!window) return;
  Rect r;
  GetWindowPortBounds(window, &r);
  invalWindowBuffers(window, r, 3);
}

/* The pattern windows and the garment window that the document commands make and close. */
static void installDocCmdHooks(void) {
  gDocCmdHooks.windowInfo = getWindowInfo;
  gDocCmdHooks.newPWindow = newPWindow;
  gDocCmdHooks.newUntitledPWindow = newUntitledPWindow;
  gDocCmdHooks.disposePWindow = disposePWindow;
  gDocCmdHooks.setupPWindowScroll = setupPWindowScroll;
  gDocCmdHooks.setupPWindowRulers = setupPWindowRulers;
  gDocCmdHooks.newWindowBuffers = newWindowBuffers;
  gDocCmdHooks.addPWindowMenuItem = addPWindowMenuItem;
  gDocCmdHooks.removeWindowMenuItem = removeWindowMenuItem;
  gDocCmdHooks.redrawPWindow = redrawPWindow;
  gDocCmdHooks.exitEditMode = exitEditMode;
  installGarmentWindowHooks();
}

/* The display backend and the services that lower layers reach through hooks
   (patmodel/modelhooks.h, the menus of shell/menubar, the highlights' and overlays' window
   services, the pattern-window click, the tools' event wait of
   shell/app/apphooks.h, the number text's unit system, the scratch worlds' window, the preview
   picture of the document writer, the preferences file read at start and written at quit), installed once, before anything can call them. */
static void installServices(void) {
  displayStart();
  gEraseGradedOutlinesHook = eraseGradedOutlines;
  gMoveHiddenTwinPatsHook = moveHiddenTwinPats;
  gInvalPatHook = invalPat;
  gEraseOnUpdateHook = eraseWholeWindowNext;
  gDeselectAttachmentsOfSelHook = deselectSelAttachments;
  installCutLineEraser();
  gDupPatIntoDocHook = dupPatIntoDoc;
  gGradePatToSizeHook = gradePatToSize;
  gAskAltGradingDisableHook = askAltGradingDisable;
  gSelectionChangedHook = invalSelSummary;
  gDocChangedHook = curDocChanged;
  gDocRedrawHook = redrawCurPatWindow;
  gReadPatDocFileHook = readPatDocFile;
  gAskDuplicateArticleHook = askDuplicateArticle;
  gAddGarmentListRowHook = addGarmentListRowAt;
  gCheckPatSizesForGarmentHook = checkPatSizesForGarment;
  gImportFileNameHook = getImportFileName;
  gHidePatWithAttachmentsHook = hidePatWithAttachments;
  gShowAllHiddenHook = showEverythingHidden;
  gHiliteRedrawHook = redrawCurPatWindow;
  gToolUndoableCmdHook = toolUndoableCmd;
  gAnnotScreenRectHook = annotScreenRect;
  installMenuHooks();
  installViewTracking();
  installEntryFieldHooks();
  gAppHooks.waitEvent = waitEvent;
  gAppHooks.doPatWindowClick = doPatWindowClick;
  gCurDocUnits = curPatDocUnits;
  gBackWorldWindow = curPatWindow;
  gWritePatPreviewHook = writePatPreview;
  installDesignPrefs();
  installDocCmdHooks();
}

int main(int argc, char **argv) {
  installServices();
  return WinMain(argc, argv);
}
