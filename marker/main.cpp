/*
 * main.cpp: the entry of `marker`, the marker making program.
 *
 * It records that marker is the running program (shared routines read gProgram), installs the
 * display backend, the services that lower layers reach through hooks and the marker's own
 * steps of the shared shell (marker/app/mrkapp.h), then runs the shared start-up
 * (shell/app/startup.h): one marker per user, a later start hands its files over and ends.
 * `marker --check FILE.MRK` reads one marker file headless instead (marker/files/mrkcheck.h),
 * `marker --new-marker` makes one from a garment (marker/files/mrknewmarker.h), `marker --nest`
 * nests one (marker/nesting/nestcommand.h).
 */
#include <cstdio>
#include <cstring>

#include "marker/app/commands/mrkutil.h"
#include "marker/app/dialogs/mrkdialogs.h"
#include "marker/app/edit/mrkdrag.h"
#include "marker/app/edit/mrkedit.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/edit/mrktrack.h"
#include "marker/app/mrkapp.h"
#include "marker/app/prefs/bufoutline.h"
#include "marker/app/prefs/piecebuf.h"
#include "marker/app/prefs/prefpages.h"
#include "marker/app/palette/mrkframe.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/tables/quantities.h"
#include "marker/app/shell/mrkkeys.h"
#include "marker/app/shell/mrktools.h"
#include "marker/app/shell/mrkview.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkshellcmds.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/costdialog.h"
#include "marker/files/costreport.h"
#include "marker/files/cutorder.h"
#include "marker/files/cutpath.h"
#include "marker/files/importpositions.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/plotsetup.h"
#include "marker/files/mrkcheck.h"
#include "marker/files/mrkexportcmds.h"
#include "marker/files/mrkfile.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/files/mrkgarmentcmds.h"
#include "marker/files/mrkmarkermade.h"
#include "marker/files/mrknewmarker.h"
#include "marker/files/mrkremove.h"
#include "marker/files/mrkdbstore.h"
#include "marker/files/plotmarker.h"
#include "marker/model/alignchoice.h"
#include "marker/model/bump.h"
#include "marker/model/bumphooks.h"
#include "marker/model/dragpieces.h"
#include "marker/model/measuretriangle.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/plotpanels.h"
#include "marker/model/refreshhooks.h"
#include "marker/nesting/nestcommand.h"
#include "marker/nesting/nestengine.h"
#include "marker/nesting/nestinstall.h"
#include "marker/nesting/nestprefs.h"
#include "marker/transfer/transfer.h"
#include "output/draw/gradeddraw.h"
#include "marker/app/draw/mrkpicture.h"
#include "output/images/dbimages.h"
#include "output/images/docpicture.h"
#include "output/images/imagedup.h"
#include "output/images/imagewrap.h"
#include "patmodel/imageobj.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/patrecord.h"
#include "output/plot/devtext.h"
#include "patmodel/modelhooks.h"
#include "patmodel/printertext.h"
#include "platform/display/display.h"
#include "services/util/numbertext.h"
#include "services/util/program.h"
#include "shell/app/startup.h"
#include "storage/files/grulerec.h"

/* The marker windows serve the file commands: new, dispose, the marker shown, layout, redraw. */
static void installMarkerWindowServices(void) {
  installMarkerWindows();
  gMrkWindowServices.newMarkerWindow = newMarkerWindow;
  gMrkWindowServices.disposeMarkerWindow = disposeMarkerWindow;
  gMrkWindowServices.setWindowMarker = setWindowMarker;
  gMrkWindowServices.layoutMarkerWindow = layoutMarkerWindow;
  gMrkWindowServices.invalMarkerWindow = invalMarkerWindow;
  gMrkWindowServices.redrawMarkerWindow = redrawMarkerWindow;
  gMrkWindowServices.setupScrollBars = initMarkerScroll;
  gMrkWindowServices.addWindowMenuItem = addMarkerWindowMenuItem;
  gMrkWindowServices.removeWindowMenuItem = removeMarkerWindowMenuItem;
  gMrkWindowServices.copyViewSettings = copyMarkerViewSettings;
}

/* A piece drawn with the polyline tool becomes a marker-made garment placed where it lies, named
   as the marker's own pieces are. */
static int addDrawnPatternToMarker(PatRec **pat, PatDoc **, const char *name) {
  const Boolean savedOption = gApplyOutlineOption;
  gApplyOutlineOption = 0;
  const int added = addMarkerMadeGarment(pat, 1, name, 0, 0, 0);
  gApplyOutlineOption = savedOption;
  return added;
}

/* The arrow keys bump the selection; with the S key held (against) they nudge it one pixel at
   a time while the key repeats. */
static long bumpSelectionByKey(short arrowKeyCode, int shift, int against) {
  if (against) return nudgeSelectionKey(arrowKeyCode) ? 1 : 0;
  return doBumpKey(arrowKeyCode, shift != 0) ? 1 : 0;
}

/* The bump tool's click measures the free space round the point or to a second point. */
static long measureWithBumpTool(Point point, int) {
  doMeasureClick(point);
  return 0;
}

/* A folded selection on fabric of layout 3 steps across the fold instead of bumping. */
static bool stepFoldedSelection(int code) { return moveFoldCmd((int8_t)code) != 0; }

/* The bump engine's read-outs go to the status strip; the keys and the bump tool reach the
   engine, which hands a folded selection to the fold move. */
static void installBumpServices(void) {
  gBumpHooks.showSpanInStatus = drawTwoValueReadout;
  gBumpHooks.showMeasureInStatus = drawThreeValueReadout;
  gBumpHooks.stepSelectionAcross = stepFoldedSelection;
  gMrkKeyHooks.doBumpKey = bumpSelectionByKey;
  gMrkToolCmdHooks.bumpTool = measureWithBumpTool;
}

/* The tools' clicks run the placement commands (Delete and Group reach theirs by their menu
   names). */
static long dragWithArrow(Point where) { return dragSelectionCmd(where); }
static long flipWithTool(int axis) { return flipSelectionCmd(axis); }
static long turnWithTool(double cosA, double sinA) { return rotateSelectionCmd(cosA, sinA); }
static long foldWithTool(int sides) { return foldSelectionCmd(sides); }
static long guideLineWithTool(Point where, int along, int flag) { return addGuideLineCmd(where, along, flag); }
static long cutOrderWithTool(Point where, int a, int b) { return setCutOrderCmd(where, a, b); }

/* The piece palette follows the marker's garments: built for a marker read or made, grown by
   a garment added, shrunk by one removed. */
static int addGarmentCells(MGarmentRec **entry) { return addGarmentToPalette(entry, gCurMarker); }
static void buildPaletteOfMarker(MrkDoc **doc) {
  WindowPtr window = findMarkerWindow(doc);
  MrkDoc **saved = gCurMarker;
  gCurMarker = doc;
  if (!window) window = gMarkerWindow;
  if (window && windowMarker(window) == doc) buildMarkerPalette(window);
  else {
    disposePaletteEntries(doc);
    for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
      if (!addGarmentToPalette(g, doc)) break;
    refreshPaletteSizes();
  }
  gCurMarker = saved;
}

/* The cut file cuts the pieces' marked points when the marker's plot shows its symbols. */
static int cutMarkedPoints(void) {
  if (!gCurMarker) return 1;
  MrkPlotOptions *o = plotOptionsOf(mrkPlotConfig(gCurMarker));
  return o ? o->plotSymbols : 1;
}

static void installPalette(void) {
  installPiecePalette();
  gOrderPaletteHook = addGarmentCells;
  gDropGarmentFromPaletteHook = removeGarmentFromPalette;
  gMrkWindowServices.orderPalettePieces = buildPaletteOfMarker;
}

static void installToolCommands(void) {
  gMrkToolCmdHooks.dragSelectionCmd = dragWithArrow;
  gMrkToolCmdHooks.flipSelectionCmd = flipWithTool;
  gMrkToolCmdHooks.rotateSelectionCmd = turnWithTool;
  gMrkToolCmdHooks.foldSelectionCmd = foldWithTool;
  gMrkToolCmdHooks.addGuideLineCmd = guideLineWithTool;
  gMrkToolCmdHooks.setCutOrderCmd = cutOrderWithTool;
}

/* The thumbnail every marker file holds: the marker's picture at scale 1 with a margin of 5
   pixels, fitted into 550 x 550 pixels and compressed to JPEG at quality 80. */
static Ptr markerThumbnail(MrkDoc **doc) {
  MrkDoc **saved = gCurMarker;
  gCurMarker = doc;  /* pictures are made of the current marker */
  PicHandle picture = makeMarkerPicture(doc, 1.0, 5);
  gCurMarker = saved;
  if (!picture) return nullptr;
  int32_t size = 0;
  Ptr jpeg = pictureToJPEGPtr((Handle)picture, &size);
  KillPicture(picture);
  return jpeg;
}

/* The display backend and the services that lower layers reach through hooks
   (patmodel/modelhooks.h), installed once, before anything can call them. */
static void installServices(void) {
  displayStart();
  gEraseGradedOutlinesHook = eraseGradedOutlines;
  gDrawStrokeTextHook = drawStrokeText;
  gDuplicateImageObjHook = duplicateImageObj;
  /* Images keep the anchors they were read with; the pattern files written carry their
     picture, and no save marks the picture changed. */
  gImageAnchoringOff = 1;
  gPatPictureTracked = 0;
  gWritePatPreviewHook = writeDocPicture;
  /* Patterns read into a marker are made by the marker's constructor, and its pattern
     documents keep no construction lines. */
  gNewReadPatHook = newMrkPat;
  gReadConstrLinesHook = skipPointRecords;
  gLoadImagePictureHook = loadDocImagePicture;
  gCurDocUnits = currentMarkerUnits;  /* lengths are shown in the current marker's units */
  gShowDialogWithDefault = showDialogWithDefault;
  /* The shared plot driver strokes, maps and starts pages through the marker's panels. */
  installMarkerPlotHooks();
  installMarkerApp();
  /* The about box, the sections dialog, Copy of a marker, the end line and the placement
     check. */
  installMarkerShellCommands();
  installMarkerEdit();
  installMarkerDrag();
  installCostCommands();
  installReportCommands();
  installMarkerFileCmds();
  /* File > Plot, Plot all, Plot and cut, Page set-up and the two print items. */
  installMarkerPlotCommands();
  installMarkerDbCommands();
  installMarkerWindowServices();
  installMarkerTools();
  installMarkerViews();
  installPalette();
  installGarmentQuantities();
  installBumpServices();
  installToolCommands();
  gMrkTrackHooks.addDrawnPattern = addDrawnPatternToMarker;
  /* Marker > Piece Around Selection (dialog 419: a marker-made piece round the selected
     pieces) and the marker-made pieces' stock when folding is switched on or off. */
  installMarkerMadeHooks();
  gMrkTrackHooks.makeDrawnPieceName = nextMarkerMadeName;
  installGarmentCommands();
  installMrkPrefsPages();
  installMarkerDialogs();
  installNestEngine();
  installNestJobs();
  installMarkerTransfer();
  /* The Output menu's cut commands, the cut-order tool's link and display. */
  installCutCommands();
  /* File > Database Picture, Export Costing XML, Import HP-GL Marker, Export Marker Data and
     Output > Piece List. */
  installMarkerExports();
  gCutPlotSymbolsHook = cutMarkedPoints;
  /* Every pattern a garment takes in is recorded while a plot's patterns are read back. */
  gMarkerPatAddedHook = recordImportPosition;
  gMakeMarkerThumbnail = markerThumbnail;
  /* The marker file's pieces keep the size names of their grade rules: its reader reads them. */
  gMarkerGRuleNames = 1;
}

int main(int argc, char **argv) {
  /* Every piece outline, the headless ones too, gets its buffer from the marker's builder. */
  gRefreshHooks.makeBufferedRing = makeBufferedRingHook;
  gRefreshHooks.needsBuffer = pieceNeedsBufferHook;
  /* The automatic-nesting defaults are read once at start-up, before any marker is made; the
     command-line paths below make and nest markers too, so they read them first. */
  gMrkAppHooks.readNestSettingsFile = readNestPrefs;
  if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) readNestPrefs();
  /* marker --check FILE.MRK reads a marker file headless and tells what it holds. */
  gMrkCheckLegal = markerLayoutLegal;
  if (int checked = runMarkerCheck(argc, argv); checked >= 0) return checked;
  /* marker --new-marker GARMENT.GAR [--width CM] --out FILE.MRK makes one headless. */
  if (int made = runNewMarker(argc, argv); made >= 0) return made;
  /* marker --nest FILE.MRK [--seconds S] [--seed N] [--out OUT.MRK] nests it headless. */
  if (int nested = runNestCommand(argc, argv, installServices); nested >= 0) return nested;
  /* Before anything else: shared routines ask it for their marker behaviour. */
  gProgram = kProgramMarker;
  installServices();
  return WinMain(argc, argv);
}
