/*
 * main.cpp: the entry of `design`, the pattern design program.
 *
 * It installs the display backend and the services that lower layers reach through hooks, then
 * runs the program's start-up (shell/app/startup.h), which takes the command line: files named
 * on it are opened as if dropped on the frame, or handed to a design that already runs.
 */
#include <string.h>

#include "design/commands/annottext.h"
#include "design/commands/dupintodoc.h"
#include "design/commands/cmdregister.h"
#include "design/editcmds/arrange.h"
#include "design/editcmds/curvepoints.h"
#include "design/editcmds/editcmdcallbacks.h"
#include "design/exchange/dxffinish.h"
#include "design/exchange/dxfimport.h"
#include "design/exchange/importstate.h"
#include "design/exchange/importsummary.h"
#include "design/commands/editmodes.h"
#include "design/tools/modetools.h"
#include "design/commands/flipcmds.h"
#include "design/commands/gradehandles.h"
#include "design/commands/imagecmds.h"
#include "design/commands/gradepoint.h"
#include "design/commands/modeowners.h"
#include "design/commands/selcmds.h"
#include "design/commands/palette.h"
#include "design/commands/menucmds.h"
#include "design/commands/undocmd.h"
#include "design/exchange/twins.h"
#include "design/garments/articlepat.h"
#include "design/garments/digitpen.h"
#include "design/garments/garmentcmds.h"
#include "design/garments/garmentdocs.h"
#include "design/garments/garmentrows.h"
#include "design/garments/garmentwindow.h"
#include "design/garments/garmentinfo.h"
#include "design/garments/dimpick.h"
#include "design/garments/gradedialog.h"
#include "design/garments/measuretables.h"
#include "design/garments/tableeditor.h"
#include "design/garments/digitmode.h"
#include "design/garments/sizerangeapply.h"
#include "design/commands/gradedrefresh.h"
#include "design/commands/alignvertex.h"
#include "design/commands/vertextools.h"
#include "design/commands/patscale.h"
#include "design/commands/rotatecmds.h"
#include "design/tools/rubberband.h"
#include "shell/help/help.h"
#include "storage/commands/orientation.h"
#include "design/tools/drawtoolcmds.h"
#include "design/tools/entryfields.h"
#include "design/tools/hiding.h"
#include "design/tools/patclick.h"
#include "design/tools/scrap.h"
#include "design/tools/toolcursor.h"
#include "design/tools/seldrag.h"
#include "design/tools/toolentries.h"
#include "design/tools/toolpalette.h"
#include "design/tools/winkeys.h"
#include "design/tools/selsummary.h"
#include "design/tools/toolcmds.h"
#include "design/tools/shapetools.h"
#include "design/tools/splitlinetool.h"
#include "design/tools/jointool.h"
#include "design/tools/measuretools.h"
#include "design/tools/pairmeasure.h"
#include "design/tools/pointhandles.h"
#include "design/commands/seamwidthcmd.h"
#include "design/commands/splitpat.h"
#include "design/commands/edgepick.h"
#include "output/draw/cutlinedraw.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/hilite.h"
#include "output/draw/overlays.h"
#include "output/draw/patdraw.h"
#include "output/images/dbimages.h"
#include "output/images/docpicture.h"
#include "output/images/imagedup.h"
#include "output/images/imagewrap.h"
#include "output/plot/devtext.h"
#include "patmodel/altsets.h"
#include "patmodel/modelhooks.h"
#include "patmodel/printertext.h"
#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "platform/display/display.h"
#include "shell/app/apphooks.h"
#include "shell/app/startup.h"
#include "design/editcmds/grainedit.h"
#include "design/menus/dispatch.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "shell/prefsfile/prefsstore.h"
#include "services/ui/popupitems.h"
#include "services/util/numbertext.h"
#include "shell/views/rulers.h"
#include "shell/views/screenbounds.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "shell/windows/furniture.h"
#include "shell/windows/pwintips.h"
#include "shell/windows/wincmds.h"
#include "shell/windows/winbuffers.h"
#include "storage/commands/altgradeask.h"
#include "storage/commands/cmdhooks.h"
#include "storage/commands/dxfcmds.h"
#include "storage/database/dbexporthooks.h"
#include "storage/database/dbpicture.h"
#include "storage/patfile/patdocfile.h"

static void eraseWholeWindowNext(void) { gEraseOnUpdate = 1; }

/* The database exports: an article's pattern with its document (the garment window's), the
   pattern's picture and its BMP and JPEG images (the image library), and the garment's
   patterns copied to the private scrap for the hand-over (the tools). */
static PatRec **findArticlePatForDb(ArticleRec **article, PatDoc ***doc) {
  WindowPtr window = nullptr;
  int wasOpen = 0;
  PatRec **pat = getArticlePat(article, &window, &wasOpen);
  WindowInfoRec **info = window ? getWindowInfo(window) : nullptr;
  *doc = info ? (*info)->doc : nullptr;
  return *doc ? pat : nullptr;
}

static void installDatabaseExports(void) {
  gDbExportHooks.findArticlePat = findArticlePatForDb;
  gDbExportHooks.capturePatternPicture = recordPatternPicture;
  gDbExportHooks.copyGarmentPatsToScrap = copyGarmentPatsToClip;
  gDbPictureImage = pictureToBMPHandle;
  gDbPictureJPEG = pictureToJPEGPtr;
}

/* The private scrap: opened at start-up, its picture rendered on suspend, exported at quit;
   the edit commands' annotation text and removal marks for Cut and Paste. */
static void renderScrapOnSuspend(short keepToken) { renderScrapToClip(keepToken); }
static void installScrap(void) {
  gAppHooks.openPrivateScrap = openPrivateScrap;
  gAppHooks.exportPrivateScrap = renderScrapOnSuspend;
  gAppHooks.putScrapOnClipboard = exportScrapAtQuit;
  gScrapHooks.copyAnnotTextToScrap = copyAnnotTextToScrap;
  gScrapHooks.invalAnnot = invalAnnot;
  gScrapHooks.markAnnotRemoved = markAnnotRemoved;
  gScrapHooks.markConstrRemoved = markConstrRemoved;
  gScrapHooks.markImageRemoved = markImageRemoved;
}
static void deselectSelAttachments(void) { deselectAttachmentsOfSel(); }
static void showEverythingHidden(void) { showAllHidden(); }

/* Command 53: the size range edit of the selected patterns as one undoable command; the
   menu's form invalidates the selection first, the switch inside dialog 424 does not. */
static int32_t runSizesUndoable(int32_t flags, uint8_t invalBefore) {
  return doRegisteredCmd(kSizesUndoCode, invalBefore ? kFormUsual : kFormSizesSwitch, cmdArgs(flags));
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

/* A click in a pattern window: a click of the document's edit mode in the drawing area, else
   the tools' click (the palette's buttons among them). */
static void patWindowClick(WindowPtr window, const EventRecord *event) {
  WindowInfoRec **info = getWindowInfo(window);
  PatDoc **doc = info ? (*info)->doc : nullptr;
  if (doc && doc == gCurPatDoc) {
    SetPortWindowPort(window);
    Point local = event->where;
    GlobalToLocalWindow(window, &local);
    if ((*(*doc)->state)->editMode != 0 && (*(*doc)->state)->editMode != 78 &&
        PtInRect(local, &gPWinRects[0])) {
      editModeWindowClick(local, (int16_t)event->modifiers);
      return;
    }
  }
  doPatWindowClick(window, event);
}

/* The document commands end the edit mode before they close or switch a document. */
static void endEditModeForDocCmds(void) { exitEditMode(); }

/* The handlers of the tool dispatcher that the edit commands own (design/tools/toolentries.h).
   The commands not built yet keep their stand-ins. */
static int endEditMode(void) { return exitEditMode(); }
static long gradeHandleClick(DPoint p) {
  doGradeHandleTool(p);
  return 0;  /* the tool does not say whether it changed anything */
}
static long gradePointOf(VertexRec *v) { return doGradePointCmd(v); }
static long editSpline(EdgeRec *) { return editSelSpline(0); }
static long editGrainLine(PatRec **) { return startGrainEdit(); }
static long deleteSelection(void) { return doDeleteSelection(); }
static int digitizerSetUp(void) { return gDigitizingOn; }
static void drawPaletteButton(int32_t tool, int highlighted) { drawToolButton(tool, (uint8_t)(highlighted != 0)); }
/* The variants' strip of the group's button while it is held. */
static void popOutGroupVariants(int32_t group) {
  if (group < 0 || group >= kToolGroupCount) return;
  const Rect &r = gButtonRects[group];
  popOutToolVariants(Point{(short)((r.top + r.bottom) / 2), (short)((r.left + r.right) / 2)});
}
/* The text tool's keys and idle caret, and the frame handles a double-click on one selected
   annotation shows. */
static void typeIntoTextEdit(short ch, short) { keyInTextEdit(ch); }
static long editAnnotFrame(AnnotRec *, DPoint) {
  enterAnnotFrameEdit();
  return 0;  /* entering the mode changes nothing */
}
static void idleTextField(WindowPtr window) {
  if (window && window == gCurPatWindow) idleTextEdit();
}
/* Zooming and typing a value end the text modes and bring back the arrow. */
static void endTextModes(void) {
  exitEditMode();
  returnToArrowTool();
}
static void installToolEntries(void) {
  gToolEntries.doTextTool = doTextTool;
  gToolEntries.prepareTextTool = selectTextTool;
  gToolEntries.textEditKey = typeIntoTextEdit;
  gToolEntries.editAnnotText = editAnnotFrame;
  gToolEntries.restartAnnotFrameEdit = restartAnnotFrameEdit;
  gAppHooks.idleToolTextField = idleTextField;
  gViewHooks.redrawTypedAnnotText = redrawTextEdit;
  gEndToolEditModeHook = endTextModes;
  gToolEntries.doRegisteredCmd = doRegisteredCmd;
  gToolEntries.exitEditMode = endEditMode;
  /* A click or a committed typed value of a running edit mode, converted and handed to the
     mode's own click (design/commands/editmodes.h). */
  gToolEntries.doEditModeClick = [](Point where, int32_t mode, short modifiers, int) {
    return clickInEditMode(where, mode, (int16_t)modifiers);
  };
  gToolEntries.doGradeHandleTool = gradeHandleClick;
  gToolEntries.doPatInfoCmd = doPatInfoCmd;
  gToolEntries.doGradePointCmd = gradePointOf;
  /* The arrow keys' 1 is down, the garment list's 0. */
  gToolEntries.moveGarmentRowSelection = [](int down) { selectNextGarmentRow(down ? 0 : 1); };
  gToolEntries.editSelSpline = editSpline;
  gToolEntries.showStraightEdgeLength = [](EdgeRec *) { showStraightEdgeLength(); };
  gToolEntries.commitDirectionLength = commitDirectionLength;
  /* What the dart, handle and walking tools read of the edit commands. */
  gToolEntries.defaultSeamWidth = [] { return gDefaultSeamWidth; };
  gToolEntries.refreshMarkedGradedBounds = [](int force) {
    rebuildChangedGradedBounds(gCurPatDoc, force, 0);
  };
  gToolEntries.drawVertexGradeMarks = [](VertexRec *v) { drawVertexGradeMarks(v); };
  gToolEntries.startGrainLineEdit = editGrainLine;
  gToolEntries.doDeleteSelection = deleteSelection;
  gToolEntries.setPatModTime = setPatModTime;
  gToolEntries.isDigitizerSetUp = digitizerSetUp;
  gToolEntries.handleDigitizerInput = handleDigitizerInput;
  gToolEntries.digitizerKey = handleDigitKey;
  gToolEntries.digitizerClick = digitizerClick;
  gToolEntries.trackRulerOrigin = trackRulerOrigin;
  gToolEntries.drawToolButton = drawPaletteButton;
  gToolEntries.cycleGroupTool = cycleGroupTool;
  /* The typed distances of attached images (edit mode 80). */
  installImageToolEntries();
  /* The vertex tool (insert, spread, remove) and the vertex alignment tools. */
  gToolEntries.doInsertVertexTool = doInsertVertexTool;
  gToolEntries.doInsertVerticesTool = doInsertVerticesTool;
  gToolEntries.doRemoveVertexTool = doRemoveVertexTool;
  gToolEntries.doAlignVertexTool = doAlignVertexTool;
  gToolEntries.doAlignToLineTool = doAlignToLineTool;
  gToolEntries.doPivotRotateTool = doPivotRotateTool;
  gToolEntries.doCenterRotateTool = doCenterRotateTool;
  gToolEntries.doRotate90Tool = doRotate90Tool;
  /* The flip, mirror and unfold tools. */
  gToolEntries.doFlipTool = doFlipTool;
  gToolEntries.doMirrorTool = doMirrorTool;
  gToolEntries.doUnfoldTool = doUnfoldTool;
  gToolEntries.applyPatPercentScale = applyPatPercentScaleEntry;
  gSetPatShrinkageHook = setPatShrinkage;
  /* The cutting tools, with the vertex insertion and the cut of the edit commands. */
  gToolEntries.doCuttingTool = splitToolClick;
  gSplitToolHooks.insertVertexAtClick = insertVertexOnEdge;
  gSplitToolHooks.splitPatAlongSplit = splitPatAtSplit;
  gToolEntries.joinPatsTool = joinPatsTool;
  gToolEntries.doMeasureTool = measureDistanceTool;
  gToolEntries.doMTapeTool = doMTapeTool;
  gToolEntries.doMeasurePairTool = measureVertexPairsTool;
  /* The edge picking of the curve-copy and edge-chain tools. */
  gToolEntries.startCurveCopyTool = startCurveCopyTool;
  gToolEntries.startEdgeChainPick = startEdgeChainPick;
  gToolEntries.doEdgePickTool = doEdgePickTool;
}

/* The cursor records come from the resource file, which is open once start-up has run: they
   are loaded at the first idle turn. */
static bool sToolCursorsLoaded = false;
static void toolCursorNow(void) {
  if (!sToolCursorsLoaded) {
    initToolCursors();
    sToolCursorsLoaded = true;
  }
  adjustToolCursor();
}
/* After an alert: the tool's cursor once the cursors are loaded; the arrow before (an alert
   of start-up comes before the resource file is open). */
static void restoreToolCursor(void) {
  if (sToolCursorsLoaded) adjustToolCursor();
  else InitCursor();
}

/* The end of a DXF import: the document marked changed, its window drawn, the view fitted. */
static void dxfImportRedraw(void) {
  if (gCurPatWindow) {
    setDocModified(gCurPatWindow);
    updatePWindow(gCurPatWindow, 0);
  }
  zoomToFit(0);
}

/* The measuring tool's table in the table editor: the tool's Str31 blocks copied into the
   editor's Str255 blocks, its kind and quantity pop-ups refilling them through the tool. */
static MeasureTableData *sMeasureTable = nullptr;
static void copyStr31s(Handle from, Handle to, long n) {
  for (long i = 0; i < n; i++)
    memcpy(*to + i * (long)sizeof(Str255), ((Str31 *)*from)[i], sizeof(Str31));
}
static void refillToolTable(TableRec *t, int kind, int quantity) {
  if (!sMeasureTable) return;
  refillMeasureTable(sMeasureTable, kind, quantity);
  copyStr31s(sMeasureTable->cells, t->cells, (long)t->rows * t->cols);
}
static void runMeasureTableEditor(MeasureTableData *m) {
  TableBlocks t;
  if (!m || !newTableBlocks(&t)) return;
  const long rows = m->rows, cols = m->cols;
  const Size str = (Size)sizeof(Str255);
  const struct {
    Handle h;
    Size n;
  } sizes[] = {{t.colWidths, (Size)(cols ? cols : 1) * (Size)sizeof(int32_t)},
               {t.colFlags, cols ? cols : 1},
               {t.colTitles, (cols ? cols : 1) * str},
               {t.rowTitles, (rows ? rows : 1) * str},
               {t.rowMarks, (rows ? rows : 1) * str},
               {t.cells, (rows * cols > 0 ? rows * cols : 1) * str}};
  bool sized = true;
  for (const auto &b : sizes) {
    SetHandleSize(b.h, b.n);
    sized = sized && MemError() == noErr;
  }
  if (sized) {
    for (long c = 0; c < cols; c++) {
      ((int32_t *)*t.colWidths)[c] = kDimColumnWidth;
      ((uint8_t *)*t.colFlags)[c] = kTableColReadOnly;
    }
    for (long r = 0; r < rows; r++) ((unsigned char *)*t.rowMarks)[r * str] = 0;
    copyStr31s(m->colTitles, t.colTitles, cols);
    copyStr31s(m->rowTitles, t.rowTitles, rows);
    copyStr31s(m->cells, t.cells, rows * cols);
    t.rows = (int32_t)rows;
    t.cols = (int32_t)cols;
    const TableMeasureHooks kept = gTableMeasureHooks;
    sMeasureTable = m;
    gTableMeasureHooks = TableMeasureHooks{refillToolTable, getMeasureRowColour};
    int32_t result = 0, changed = 0;
    runTableEditor(&t, m->rowFlags, 0, 0, 0, 0, 0, m->kindControl, &result, &changed);
    gTableMeasureHooks = kept;
    sMeasureTable = nullptr;
  }
  disposeTableBlocks(&t);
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
  gDocCmdHooks.addPWindowTooltips = addPWindowTooltips;  /* a reverted window's tips */
  gDocCmdHooks.exitEditMode = endEditModeForDocCmds;
  gDocCmdHooks.returnToArrowTool = returnToArrowTool;
  installGarmentWindowHooks();
  installGarmentDocHooks();
  /* The garment-wide changes mark documents and refresh graded outlines as commands do. */
  gGarmentDocHooks.setDocModified = setDocModified;
  gGarmentDocHooks.refreshChangedGradedPats = refreshChangedGradedPats;
}

/* The display backend and the services that lower layers reach through hooks
   (patmodel/modelhooks.h, the menus of services/menubar, the highlights' and overlays' window
   services, the pattern-window click, the tools' event wait of
   shell/app/apphooks.h, the number text's unit system, the scratch worlds' window, the preview
   picture of the document writer, the preferences file read at start and written at quit), installed once, before anything can call them. */
static void installServices(void) {
  displayStart();
  gEraseGradedOutlinesHook = eraseGradedOutlines;
  gMoveHiddenTwinPatsHook = moveHiddenTwinPats;
  gDxfArrangePatsHook = arrangePats;
  gDigitArrangePatsHook = arrangePats;
  gInvalPatHook = invalPat;
  gEraseOnUpdateHook = eraseWholeWindowNext;
  /* The windows behind an alert or a file dialog are drawn on their updates, so that what a
     closed dialog covered does not stay a white hole. */
  gUpdateOwnWindow = updateWindowByType;
  gDeselectAttachmentsOfSelHook = deselectSelAttachments;
  installCutLineEraser();
  gDupPatIntoDocHook = dupPatIntoDoc;
  gAskAltGradingDisableHook = askAltGradingDisable;
  gSelectionChangedHook = invalSelSummary;
  gViewHooks.drawModeFeedback = redrawEditModeMarks;
  gDocChangedHook = curDocChanged;
  gDocRedrawHook = redrawCurPatWindow;
  /* A change of the grading display mode: the window's mode mark drawn anew (with the rest of
     the window) and the stale graded outlines rebuilt. */
  gRedrawGradeModeIndicatorHook = redrawCurPatWindow;
  gRebuildDocGradedBoundsHook = [](PatDoc **doc) { rebuildDocGradedBounds(doc); };
  gReadPatDocFileHook = readPatDocFile;
  gAskDuplicateArticleHook = askDuplicateArticle;
  gAddGarmentListRowHook = addGarmentListRowAt;
  gImportFileNameHook = getImportFileName;
  gHidePatWithAttachmentsHook = hidePatWithAttachments;
  gShowAllHiddenHook = showEverythingHidden;
  gHiliteRedrawHook = redrawCurPatWindow;
  gAnnotScreenRectHook = annotScreenRect;
  /* Duplicated patterns take copies of their attached images. */
  gDuplicateImageObjHook = duplicateImageObj;
  installMenuHooks();
  installEditCmdCallbacks();
  installViewTracking();
  installEntryFieldHooks();
  gAppHooks.waitEvent = waitEvent;
  gAppHooks.doPatWindowClick = patWindowClick;
  gAppHooks.doPatWindowKey = doWindowKey;
  gAppHooks.adjustToolCursor = toolCursorNow;
  gAppHooks.setToolCursorNow = toolCursorNow;
  /* An alert gives the tool's cursor back when it closes; a dialog that asks for it has the
     pattern window drawn again after it. */
  gRestoreToolCursor = restoreToolCursor;
  gRedrawPatWindowAfterDialog = redrawCurPatWindow;
  installToolEntries();
  installScrap();
  /* The window drawing leaves the highlights to the arrow drag while it redraws. */
  gViewHooks.isDragging = isSelectionDragRedraw;
  installSnapSwitches();
  gCurDocUnits = curPatDocUnits;
  gBackWorldWindow = curPatWindow;
  gWritePatPreviewHook = writeDocPicture;
  gLoadImagePictureHook = loadDocImagePicture;
  gDrawStrokeTextHook = drawStrokeText;
  installDesignPrefs();
  gConfirmClearUndoHook = confirmClearUndo;
  gEditGarmentSizesHook = editGarmentSizes;
  gSizeRangeHooks = {hasUndoMemory, runSizesUndoable, invalGradedPats};
  gDigitizerSettingsHook = doDigitizerSettings;
  installDigitizer();  /* settings read at start-up, the tablet polled at idle */
  gDimUndoableCmd = doUndoableCmd;  /* command 82 of the measurement pick mode */
  gRunTableEditor = runMeasureTableEditor;
  installDocCmdHooks();
  installDatabaseExports();
  /* The grain-line edit mode's routines in the edit-mode table (design/editcmds). */
  installGrainEditMode();
  /* The DXF reader and writer of the file-side DXF commands, and their window redraw. */
  installDxfExchange();
  gDxfHooks.redrawAndFit = dxfImportRedraw;
  /* Edit modes: the object under edit (mode 63's frame handles) shows after every redraw. */
  gViewHooks.drawEditObjectFeedback = redrawEditModeMarks;
  /* The measuring modes' marks (the pairs measured, or the crosses of the points clicked) are
     drawn in exclusive-or: a window update draws them again so that the mode's next toggle
     takes them away instead of drawing them a second time. */
  gViewHooks.drawMeasureMarks = drawMeasureMarks;
  /* Spline point editing draws its edge with the pattern (the edge is not left out of the
     pattern drawing while the mode runs) and its handles as the mode's marks
     (drawModeFeedback): an update has nothing else to draw for it. */
  gViewHooks.redrawEditedEdge = [] {};
  gViewHooks.drawEdgeEditFeedback = [] {};
  /* While the point grading dialog runs, a redraw of the window shows its reference marks
     again. */
  gViewHooks.isGradingDialogOpen = [] { return (int)gInGradeDialog; };
  gViewHooks.drawGradePointFeedback = toggleGradeRefMarks;
  /* Help names the page of a paged dialog, the current and remembered tools and the drag. */
  gHelpHooks.dialogPage = [] { return gDialogPage; };
  gHelpHooks.currentTool = [] {
    return gCurPatDoc && (*gCurPatDoc)->state ? (*(*gCurPatDoc)->state)->tool : (int32_t)0;
  };
  gHelpHooks.rememberedTool = [](short group) { return rememberedTool(group); };
  gHelpHooks.dragKind = [] { return gDragKind; };
  /* The palette strip: its buttons' pictures must exist, the current tool's button is the
     palette buttons', and group 16 looks dimmed without a digitizer. */
  gFurniturePicturesRequired = 1;
  gDrawToolButtonHook = drawPaletteButton;
  gDigitizerSetUpHook = digitizerSetUp;
  gToolEntries.popOutToolVariants = popOutGroupVariants;
  /* A new pattern window's document remembers a variant for a group (the measuring tools'). */
  gWindowHooks.setGroupTool = [](int32_t tool) { setGroupTool(toolGroupOf(tool), tool); };
}

int main(int argc, char **argv) {
  /* `design --import FILE ...`: one file imported without a screen (importsummary.h). */
  const int bImportRun = beginImportCommandLine(argc, argv);
  installServices();
  if (bImportRun) return runImportCommandLine(argc, argv);
  return WinMain(argc, argv);
}
