/*
 * plotmarker.cpp: the marker's plot and print commands and the run that verifies plot files
 * (see plotmarker.h).
 */
#include "marker/files/plotmarker.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "marker/app/palette/mrkframe.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/files/mrkfileInt.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/files/mrkplotpieces.h"
#include "marker/files/plotpages.h"
#include "marker/files/plotsetup.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/placed.h"
#include "marker/model/plotsettings.h"
#include "marker/model/sections.h"
#include "output/plot/outputdlg.h"
#include "output/plot/pagelayout.h"
#include "output/plot/plotdriver.h"
#include "output/plot/plotfile.h"
#include "output/plot/plotrun.h"
#include "output/plot/printerdrv.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/prefsglobals.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/questions.h"
#include "storage/files/filenames.h"
#include "storage/files/fileinfo.h"
#include "services/util/progtext.h"

// plotMarker and runMarkerPlot call the dialog and the verification through these pointers, so
// another function can be put in their place without touching the run.
int (*gMrkPlotFileDialog)(void) = runPlotFileDialog;
int (*gMrkVerifyPlotFile)(int deviceType) = verifyPlotFile;

namespace {

constexpr double kScaleTolerance = 0.0001;
constexpr short kQuestionStyle = 4;
constexpr double kMinRetryLengthCm = 3.0;
constexpr short kBeepTicks = 1;
/* The notes of written output in the help and status list: one file, several files. */
constexpr short kNoteList = 1007;
// Each number is the entry for one file; the entry for several files must follow directly, at 41
// and 43, because noteFilesWritten adds 1.
constexpr short kNotePlotWritten = 40, kNoteCutWritten = 42;

const PlotConfig *cfgOf(PlotConfig **c) { return c ? *c : nullptr; }

void redrawMarker(void) {
  if (gMarkerWindow && gMrkWindowServices.invalMarkerWindow)
    gMrkWindowServices.invalMarkerWindow(gMarkerWindow);
}

/* The placement checks before any output, as the preferences ask; false stops the command
   (the marker window drawn again). */
bool outputChecksPass(MrkDoc **doc) {
  bool pass = true;
  // The placement check runs just when the unplaced pieces did not already stop the command, so a
  // refusal there is not followed by a second check.
  if (gWarnUnplacedBeforeOutput && !askUnplacedPieces(doc)) pass = false;
  else if (gCheckPlacementBeforeOutput && !checkMarkerPlacement(0)) pass = false;
  if (!pass) redrawMarker();
  return pass;
}

/* The plot file is named after the marker file: the shared opener reads the current pattern
   document's file, so while a command runs that is the marker's own document carrying the
   marker's file. */
struct MarkerFileAsDoc {
  PatDoc **savedDoc = nullptr;
  PatDoc **doc = nullptr;
  FileInfo savedInfo{};
  explicit MarkerFileAsDoc(MrkDoc **marker) {
    savedDoc = gCurPatDoc;
    doc = marker ? markerFilesDoc(marker) : nullptr;
    if (!doc) return;
    // The document's own file is kept before it is overwritten, and the destructor puts it back.
    // Without a document for the marker nothing is swapped.
    savedInfo = (*doc)->fileInfo;
    (*doc)->fileInfo = (*(*marker)->patDoc)->fileInfo;
    gCurPatDoc = doc;
  }
  ~MarkerFileAsDoc() {
    if (doc) (*doc)->fileInfo = savedInfo;
    gCurPatDoc = savedDoc;
  }
};

/* The marker's configuration current for a command, the previous one back afterwards. */
struct CurrentConfig {
  // Declared before config, so the old global is read before mrkPlotConfig runs.
  PlotConfig **saved;
  PlotConfig **config;
  explicit CurrentConfig(MrkDoc **doc) : saved(gCurPlotConfig), config(mrkPlotConfig(doc)) {
    // With no configuration the global stays as it was, so a caller must test config before
    // relying on gCurPlotConfig.
    if (config) gCurPlotConfig = config;
  }
  ~CurrentConfig() { gCurPlotConfig = saved; }
};

/* The start of every output command: the checks before output, then the marker's
   configuration current (config() nil when a check stopped it) at the whole output's scale. */
struct OutputCommand {
  CurrentConfig current;
  // Passing nil when a check fails is what makes config() nil; the commands then return before
  // opening a dialog or a job.
  explicit OutputCommand(MrkDoc **doc) : current(doc && outputChecksPass(doc) ? doc : nullptr) {
    gPlotScaleFactor = 1.0;
  }
  PlotConfig **config() const { return current.config; }
};

/* The run's switches of the marks and labels, from the options (put back afterwards). */
void applyPlotSwitches(const PlotConfig *c, const MrkPlotOptions *o) {
  MrkPlotSwitches &s = gMrkPlotSwitches;
  s.plotNotches = o->plotNotches;
  s.notchWidth = c->markSize;
  s.internalLines = o->plotInternalRingsOpt;
  /* The label lines of plotmarks.h: the piece's own text (its name), the x/y pair, the
     garment's name and second text, the size with the bundle. */
  s.labelPieceName = o->plotPieceTextOpt;
  s.labelPieceText = o->plotPieceXY;
  s.labelStyle1 = o->plotGarmentName;
  s.labelStyle2 = o->plotGarmentText2Opt;
  s.labelSize = o->plotSizeName;
  s.labelMarkerName = o->plotMarkerName;
  s.labelMarkerText = o->plotMarkerText1Opt;
  s.labelBundle = o->plotBundleNumber;
  s.labelCustom = o->freeTextOn;
  // The text is not copied: customText points into the options record. runMarkerPlot puts the
  // earlier switches back before it returns, so the pointer does not outlive the run there.
  s.customText = o->freeText[0] ? o->freeText : nullptr;
  s.noMargin = o->splitMarkSide;
}

/* The options a run for device type 32 leaves out. */
struct SixOptions {
  // keepSix fills these by position, and as they share one type a changed order would compile and
  // swap options silently.
  uint8_t plotNotches, plotFabricEdges, infoLineBefore, infoLineAfter, infoBlockBefore,
      infoBlockAfter;
};
SixOptions keepSix(const MrkPlotOptions *o) {
  return SixOptions{o->plotNotches,    o->plotFabricEdges, o->infoLineBefore,
                    o->infoLineAfter,  o->infoBlockBefore, o->infoBlockAfter};
}
void putSix(MrkPlotOptions *o, const SixOptions &s) {
  o->plotNotches = s.plotNotches;
  o->plotFabricEdges = s.plotFabricEdges;
  o->infoLineBefore = s.infoLineBefore;
  o->infoLineAfter = s.infoLineAfter;
  o->infoBlockBefore = s.infoBlockBefore;
  o->infoBlockAfter = s.infoBlockAfter;
}

int32_t countGuides(MrkDoc **doc, bool split) {
  int32_t n = 0;
  for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next) {
    uint8_t f = (*g)->flags;
    if (f & kGuideHidden) continue;
    // A guide along the marker falls in neither count: split asks for split lines, otherwise only
    // lines that are neither split nor along are counted. fittedPrintScale needs the two numbers
    // apart.
    if (split ? (f & kGuideSplit) != 0 : !(f & (kGuideSplit | kGuideAlong))) n++;
  }
  return n;
}

int32_t activeGarments(MrkDoc **doc) {
  int32_t n = 0;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    if (!((*g)->flags & kGarmentSetAside)) n++;
  return n;
}

bool anyComment(void) {
  // These are Pascal strings, so byte 0 is the length and a nonzero one means text.
  for (const unsigned char *line : {gPlotTextLine1, gPlotTextLine2, gPlotTextLine3, gPlotTextLine4})
    if (line[0] > 0) return true;
  return false;
}

}  // namespace

/* ---------------------------------------------------------------- checks */

int askUnplacedPieces(MrkDoc **doc) {
  if (!doc) return 1;
  // The question comes once, at the first piece with copies left to place, however many more there
  // are. With no such piece, or no marker, the answer is 1 and the output goes on.
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next)
    if ((*e)->remaining > 0) return askByIndexReverse(kAskUnplacedPieces, kQuestionStyle);
  return 1;
}

int checkPlotCalibration(PlotConfig **config) {
  const PlotConfig *c = cfgOf(config);
  if (!c) return 0;
  // Both axes must be within the tolerance to skip the question: 1.00005 passes, 1.001 asks.
  if (fabs(c->scaleX - 1.0) < kScaleTolerance && fabs(c->scaleY - 1.0) < kScaleTolerance)
    return 1;
  return askByIndexReverse(kAskMarkerPlotScale, kQuestionStyle);
}

DPoint markerPlotExtent(MrkDoc **doc) {
  // markerUsedLength takes no marker, so doc is made current for the call and the earlier one put
  // back.
  MrkDoc **saved = gCurMarker;
  gCurMarker = doc;
  double length = markerUsedLength();
  gCurMarker = saved;
  double widthMm = (*doc)->params ? (*(*doc)->params)->fabricWidth : 0;
  // Millimetres to marker units, 5 to the centimetre: a width of 1500 mm gives 750. Without
  // parameters the width is 0, which fittedPrintScale leaves out of its limits.
  return DPoint{length, 5.0 * widthMm / 10.0};
}

double fittedPrintScale(const FittedPrintInputs &in) {
  // h is the height in centimetres kept free for the information. Three garments give (6 + 9) *
  // 0.5 + 2 = 9.5; saved versions would make it 11, and with 5 plain guides and 2 split lines as
  // well 1.0 + 1.5 are added, 13.5.
  double h = (2.0 * in.garments + 9) * 0.5 + 2.0;
  if (in.savedVersions) h += 1.5;
  if (in.comments) h += 4.0;
  if (in.guideLines) h += (in.plainGuides / 5 + 1) * 0.5 + (in.splitGuides + 1) * 0.5;
  // The cap leaves at least 5 - 2 = 3 cm for the marker in the next step, so a long list of
  // garments cannot push the scale to zero or below.
  if (in.pageLength - 5.0 < h) h = in.pageLength - 5.0;
  double scale = 1.0;
  // The fabric width goes along the page length and the used length across the page width. With a
  // page of 20 by 29 cm, h 9.5 and fabric 150 cm wide, this limit is 17.5 * 0.97 / 150, about
  // 0.113.
  if (in.fabricWidthCm > 0) scale = std::min(scale, (in.pageLength - h - 2.0) * 0.97 / in.fabricWidthCm);
  // The tighter limit wins: 500 cm used on a page 20 cm wide gives 0.0388. As scale starts at 1, a
  // small marker is not enlarged.
  if (in.usedLengthCm > 0) scale = std::min(scale, in.pageWidth * 0.97 / in.usedLengthCm);
  return scale;
}

/* ---------------------------------------------------------------- the run */

int runMarkerPlot(DPoint offset, DPoint extent, uint8_t fitToPage) {
  PlotConfig **config = gCurPlotConfig;
  MrkPlotOptions *o = plotOptionsOf(config);
  // Leave before the first global is changed; from here on each exit must pass the restoring lines
  // at the end.
  if (!o || !gCurMarker) return 0;
  gPlotRetry = 0;
  if (gOutputKind == kOutputPrinter) gPlotUnitScale = 1.0;
  const double keptWidth = (*config)->plotWidth, keptLength = (*config)->plotLength;
  gSplitBand = hasSplitLines(gCurMarker) && o->plotGuideLinesOpt ? kSplitBandCm : 0;
  // Kept before the next step clears them, for every device type, so the restore at the end needs
  // no test of the type.
  const SixOptions six = keepSix(o);
  const int type = (*config)->deviceType;
  if (type == kDevFramedPage) putSix(o, SixOptions{0, 0, 0, 0, 0, 0});
  const MrkPlotSwitches savedSwitches = gMrkPlotSwitches;
  // Must follow putSix: plotNotches is copied from the options, and for kDevFramedPage the copy
  // has to be the cleared value.
  applyPlotSwitches(*config, o);

  int ok = writeMarkerPages(offset, extent, fitToPage);
  if (ok && gOutputKind == kOutputFile && (type == kDevVerifyShort || type == kDevVerifyLong)) {
    int passed = gMrkVerifyPlotFile(type);
    bool belowLimit = false;
    while (!passed && !belowLimit) {
      // The page length is halved and rounded to whole centimetres on each try: 40 gives 20, 10,
      // 5, 3 and then 2.
      double half = floor((*config)->plotLength / 2.0 + 0.5);
      (*config)->plotLength = half;
      // The limit is noted before the pages are written, so the first length under 3 cm still gets
      // one try; in the series above, 2 is the last.
      belowLimit = half < kMinRetryLengthCm;
      gPlotRetry = 1;
      ok = writeMarkerPages(offset, extent, fitToPage);
      // A failed write ends the tries with ok at 0, which also keeps the message about
      // verification from showing.
      if (!ok) break;
      passed = gMrkVerifyPlotFile(type);
    }
    if (ok && !passed)
      internalMessageC("Plot file did not pass verification. May have problems plotting");
    (*config)->plotLength = keptLength;
    (*config)->plotWidth = keptWidth;
    // The retry flag stays set while the shorter pages are written and must be off again before
    // the next run.
    gPlotRetry = 0;
    ok = ok && passed;
  }
  gMrkPlotSwitches = savedSwitches;
  gSplitBand = 0;
  // The options are looked up again through the handle rather than through o, as the pages were
  // written in between.
  putSix(plotOptionsOf(config), six);
  return ok;
}

/* ---------------------------------------------------------------- the commands */

void noteFilesWritten(bool cut, ConstStringPtr lastName, long count) {
  WindowPtr window = findMarkerWindow(gCurMarker);
  // The count is tested as well, so a run that opened no file leaves the window's note alone.
  if (!window || !lastName || count < 1) return;
  const short entry = (short)((cut ? kNoteCutWritten : kNotePlotWritten) + (count > 1 ? 1 : 0));
  Str255 text, name;
  GetIndString(text, kNoteList, entry);
  fileNameToTitle(lastName, name);
  // The Pascal string becomes a std::string, so filling in the name and the count may pass 255
  // characters; the copy into shown cuts the result there.
  std::string note((const char *)text + 1, text[0]);
  const size_t at = note.find("^0");
  if (at != std::string::npos) note.replace(at, 2, std::string((const char *)name + 1, name[0]));
  const size_t n = note.find("^1");
  if (n != std::string::npos) note.replace(n, 2, std::to_string(count));
  Str255 shown;
  shown[0] = (unsigned char)std::min<size_t>(note.size(), 255);
  memcpy(shown + 1, note.data(), shown[0]);
  showReadoutNote(window, shown);
}

int plotMarker(void) {
  traceCmd("plotMarker", 0, 0, 0, 0);
  MrkDoc **doc = gCurMarker;
  // Lives to the end of the function: its destructor puts the previous configuration back on each
  // return below.
  OutputCommand command(doc);
  PlotConfig **config = command.config();
  if (!config || !checkPlotCalibration(config)) return 0;
  if (gWarnUnplacedBeforeOutput || gCheckPlacementBeforeOutput) redrawMarker();
  MarkerFileAsDoc named(doc);
  const double keptLength = (*config)->plotLength;
  int result = 0;
  if (gMrkPlotFileDialog()) {
    gOutputKind = kOutputFile;
    // Read after the dialog, because applyMarkerDevice writes the two fit options tested below.
    const MrkPlotOptions *o = plotOptionsOf(config);
    DPoint extent = markerPlotExtent(doc);
    // Millimetres to centimetres, a hair under the full width: 1500 gives 149.99999.
    if (o->fitWidthToFabric) (*config)->plotWidth = ((*(*doc)->params)->fabricWidth - 0.0001) / 10;
    if (o->fitLengthToMarker) {
      double lineHeight = 0;
      // infoBlockHeight answers in marker units, so it can be added to extent.x before the
      // division by 5. A used length of 2500 with a block of 50 before it gives 2550 / 5 + 20 =
      // 530 cm.
      double before = o->infoBlockBefore ? infoBlockHeight(&lineHeight, 1) : 0;
      double after = o->infoBlockAfter ? infoBlockHeight(&lineHeight, 1) : 0;
      (*config)->plotLength = (before + extent.x + after) / 5 + 20.0;
    }
    // One file per page needs three things at once: the range starts at page 1, it has no upper
    // end, and the length was fitted to the marker.
    gOneFilePerPage = gFirstPlotPage == 1 && gLastPlotPage == kAllPlotPagesLast &&
                      o->fitLengthToMarker ? 1 : 0;
    gPlotFilesCountDown = gPlotFlagP;
    const bool mirrored = (*config)->deviceType == kDevMirrored;
    if (mirrored) mirrorMarker(doc, 1, 1);
    result = runMarkerPlot(DPoint{0, 0}, extent, 0);
    // The same call a second time turns the marker back. It runs whatever the result was, since
    // the marker itself was changed for the output and not a copy.
    if (mirrored) mirrorMarker(doc, 1, 1);
    gOneFilePerPage = 0;
  }
  (*config)->plotLength = keptLength;
  InitCursor();
  redrawMarker();
  if (result == 1) noteFilesWritten(false, gLastPlotFile.name, gPlotFilesOpened);
  return result;
}

uint8_t plotAllMarkers(void) {
  traceCmd("plotAllMarkers", 0, 0, 0, 0);
  return runForEachPlacedMarkerWindow([]() -> long { return plotMarker(); }) ? 1 : 0;
}

int beginPrintJob(uint8_t *landscape) {
  if (!openPrintJob(landscape)) return 0;
  // The range is taken over only once the job is open, so a cancelled job leaves the plot range
  // alone. printMarker sets it back to all pages after the run.
  gFirstPlotPage = gFirstPage;
  gLastPlotPage = gLastPage;
  return 1;
}

int printMarker(uint8_t fitToPage) {
  traceCmd("printMarker", fitToPage, 0, 0, 0);
  MrkDoc **doc = gCurMarker;
  OutputCommand command(doc);
  PlotConfig **config = command.config();
  if (!config || !doPageSetup()) return 0;
  MarkerFileAsDoc named(doc);
  // Kept after doPageSetup and before the job opens: a size set in the page setup stays, while
  // changes made by the job or the run are undone.
  const double keptWidth = (*config)->plotWidth, keptLength = (*config)->plotLength;
  uint8_t landscape = 0;
  if (!beginPrintJob(&landscape)) {
    (*config)->plotWidth = keptWidth;
    (*config)->plotLength = keptLength;
    return 0;
  }
  // Set once the job is open; the edge and guide drawing and runMarkerPlot choose their printer
  // behaviour by it.
  gOutputKind = kOutputPrinter;
  MrkPlotOptions *o = plotOptionsOf(config);
  // Kept in either case but put back only after a fitted print, the one branch that changes them.
  const double keptScaleX = (*config)->scaleX, keptScaleY = (*config)->scaleY;
  const uint8_t keptBlockAfter = o->infoBlockAfter, keptBlockBefore = o->infoBlockBefore;
  const uint8_t keptLineBefore = o->infoLineBefore, keptRings = o->plotInternalRingsOpt;
  DPoint extent = markerPlotExtent(doc);
  if (fitToPage) {
    FittedPrintInputs in;
    in.garments = activeGarments(doc);
    in.savedVersions = (*doc)->versionCount > 0;
    in.comments = anyComment();
    in.guideLines = o->plotGuideLinesOpt != 0;
    in.plainGuides = countGuides(doc, false);
    in.splitGuides = countGuides(doc, true);
    // The page size is read after beginPrintJob, so the scale is worked out for the page of the
    // opened job.
    in.pageLength = (*config)->plotLength;
    in.pageWidth = (*config)->plotWidth;
    // Marker units to centimetres, the unit of the page size: 750 becomes 150.
    in.fabricWidthCm = extent.y / 5;
    in.usedLengthCm = extent.x / 5;
    double scale = fittedPrintScale(in);
    (*config)->scaleX = (*config)->scaleY = scale;
    // A fitted print has its information block after the marker whatever the options say, and goes
    // without the block and line before it and without internal rings.
    o->infoBlockAfter = 1;
    o->infoBlockBefore = o->infoLineBefore = o->plotInternalRingsOpt = 0;
  }
  int result = runMarkerPlot(DPoint{0, 0}, extent, fitToPage);
  (*config)->plotWidth = keptWidth;
  (*config)->plotLength = keptLength;
  if (fitToPage) {
    // Looked up again, since the run lies between this use and the first.
    o = plotOptionsOf(config);
    (*config)->scaleX = keptScaleX;
    (*config)->scaleY = keptScaleY;
    o->infoBlockAfter = keptBlockAfter;
    o->infoBlockBefore = keptBlockBefore;
    o->infoLineBefore = keptLineBefore;
    o->plotInternalRingsOpt = keptRings;
  }
  gFirstPlotPage = 1;
  gLastPlotPage = kAllPlotPagesLast;
  redrawMarker();
  return result;
}

int plotThenCutMarker(void) {
  int plotted = plotMarker();
  /* The cut file follows only a plot that was written. */
  if (plotted == 1) gMrkCmdHooks.run("writeCutFile", 0);
  return plotted;
}

long markerPageSetup(void) {
  // CurrentConfig alone, not OutputCommand: choosing a page needs no placement checks.
  CurrentConfig current(gCurMarker);
  return doPageSetup();
}

/* ---------------------------------------------------------------- the plot-file dialog */

namespace {

enum {
  // These numbers are the positions in the dialog resource and must change together with it.
  kItemPlot = 1, kItemCancel = 2, kItemAllPages = 4, kItemPageRange = 5, kItemFirstPage = 6,
  kItemLastPage = 7, kItemDevices = 11, kItemNamedFile = 12, kItemNameLabel = 13,
  kItemFileName = 14
};
const short kRangePair[] = {kItemAllPages, kItemPageRange};

// deviceDialogItems returns nothing to its runner, so the outcome travels to runPlotFileDialog
// through this variable.
int gDialogResult = 0;

int32_t deviceCount(void) {
  if (!mrkPlotConfigs()) return 0;
  // The cap matches the size of the names table in initDeviceDialog, which is filled up to this
  // count.
  return std::min<int32_t>(gPlotConfigCount, kMrkMaxPlotConfigs);
}

int32_t deviceChoice(DialogPtr dialog) {
  int32_t k = getPopupIndex(dialog, kItemDevices);
  // An index outside the list falls back to the default device, and that to the first. With no
  // devices it still answers 0, so the caller must check deviceCount first.
  if (k < 0 || k >= deviceCount()) k = gPlotConfigDefault;
  if (k < 0 || k >= deviceCount()) k = 0;
  return k;
}

void showNamedFileItems(DialogPtr dialog, bool on) {
  for (short item : {kItemNameLabel, kItemFileName}) {
    if (on) ShowDialogItem(dialog, item);
    else HideDialogItem(dialog, item);
  }
}

void initDeviceDialog(DialogPtr dialog) {
  static Str255 names[kMrkMaxPlotConfigs];
  const MrkPlotConfigRec *devices = mrkPlotConfigs();
  int32_t n = deviceCount();
  for (int32_t i = 0; i < n; i++) copyPStr(devices[i].configName, names[i]);
  MenuHandle menu = getItemPopupMenu(dialog, kItemDevices);
  // The menu is missing on each fresh opening, as runPlotFileDialog removes it afterwards. It must
  // be in the menu list before the popup is filled.
  if (!menu) {
    menu = GetMenu(kMrkPlotDeviceMenuId);
    if (menu) InsertMenu(menu, hierMenu);
  }
  // Old entries go first, or the device names would be added below them.
  if (menu) while (CountMItems(menu) > 0) DeleteMenuItem(menu, 1);
  int32_t chosen = gPlotConfigDefault >= 0 && gPlotConfigDefault < n ? gPlotConfigDefault : 0;
  if (n > 0) {
    fillPopupMenu(dialog, kItemDevices, names, (short)n, (short)chosen);
    // chosen counts from 0, menu items from 1.
    checkPopupMenuItem(dialog, kItemDevices, (short)(chosen + 1));
  }
  setRadioGroup(dialog, kItemAllPages, 2, kRangePair);
  const unsigned char empty[1] = {0};
  setItemText(dialog, kItemFirstPage, empty);
  setItemText(dialog, kItemLastPage, empty);
  // The default device decides whether the file name starts out switched on; the n > 0 test keeps
  // an empty list from being read.
  bool named = n > 0 && devices[chosen].outputFlagE;
  setCtlItemValue(dialog, kItemNamedFile, named ? 1 : 0);
  showNamedFileItems(dialog, named);
  setItemText(dialog, kItemFileName, gPlotFileName);
}

/* A page field: empty is the given default, else a whole number above 0. */
bool readPageField(DialogPtr dialog, short item, long dflt, long *value) {
  Str255 text;
  getItemText(dialog, item, text);
  if (text[0] == 0) {
    *value = dflt;
    return true;
  }
  return getItemLong(dialog, item, nullptr, 0, 0, value) != 0;
}

/* The chosen device into the current configuration and the plot-file globals, through the
   shared device record; the marker's entry adds its two fit options. */
void applyMarkerDevice(const MrkPlotConfigRec *d) {
  PlotDeviceRec dev{};
  dev.devWidth = d->outputValueA;
  dev.devLength = d->outputValueB;
  // A scale of zero or less means none was given and counts as 1.
  dev.devUnitScale = d->outputScale > 0 ? d->outputScale : 1.0;
  dev.devType = d->deviceType;
  dev.devDashLength = d->outputValueC;
  dev.devDashGap = d->outputValueD;
  dev.devPenTool = d->outputLongA;
  dev.devCutTool = d->outputLongB;
  static const unsigned char kDefaultSuffix[] = {3, 'P', 'L', 'T'};
  // The first byte is the length of the Pascal string; the default serves a device with no
  // extension of its own.
  copyPStr(d->outputExtension[0] ? d->outputExtension : kDefaultSuffix, dev.devFileSuffix);
  dev.devStrokeText = d->outputFlagC;
  dev.devDashAllowed = d->outputFlagD;
  copyPStr(d->outputFolder, dev.devOutFolder);
  applyPlotDevice(&dev);
  // gCurPlotConfig is the marker's configuration here when the dialog was opened by plotMarker,
  // whose OutputCommand made it current.
  if (MrkPlotOptions *o = plotOptionsOf(gCurPlotConfig)) {
    o->fitWidthToFabric = d->outputFlagA;
    o->fitLengthToMarker = d->outputFlagB;
  }
}

bool applyDeviceDialog(DialogPtr dialog) {
  Str255 name;
  getItemText(dialog, kItemFileName, name);
  bool named = isCtlItemOn(dialog, kItemNamedFile);
  // The name is checked only when the box is ticked. Checks come before the first global is
  // written, so a refused dialog changes no setting.
  if (named && !isValidFileName(name)) {
    errorMessage(kErrPlotFileName, name);
    return false;
  }
  long first = 1, last = kAllPlotPagesLast;
  if (!isCtlItemOn(dialog, kItemAllPages)) {
    // An empty field leaves its end open: 3 and empty is page 3 to the last, empty and 4 is 1 to
    // 4. A range such as 5 to 2 beeps and keeps the dialog open.
    if (!readPageField(dialog, kItemFirstPage, 1, &first) ||
        !readPageField(dialog, kItemLastPage, kAllPlotPagesLast, &last) || first > last) {
      SysBeep(kBeepTicks);
      return false;
    }
  }
  gUseNamedPlotFile = named ? 1 : 0;
  copyPStr(name, gPlotFileName);
  gFirstPlotPage = (int32_t)first;
  gLastPlotPage = (int32_t)last;
  // With no devices in the list the configuration stays as it is.
  if (deviceCount() > 0) applyMarkerDevice(&mrkPlotConfigs()[deviceChoice(dialog)]);
  return true;
}

void deviceDialogItems(DialogPtr dialog) {
  initDeviceDialog(dialog);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  gDialogResult = 0;
  for (;;) {
    short item = 0;
    ModalDialog(prefsPopupFilter, &item);
    if (item == kItemPlot) {
      // A refused entry goes round the loop again with the fields as typed, so the user can
      // correct them.
      if (applyDeviceDialog(dialog)) {
        gDialogResult = 1;
        break;
      }
    } else if (item == kItemCancel) {
      break;
    } else if (item == kItemAllPages) {
      setRadioGroup(dialog, kItemAllPages, 2, kRangePair);
    } else if (item == kItemPageRange || item == kItemFirstPage || item == kItemLastPage) {
      // Using either page field also selects the range button; otherwise the numbers typed would
      // be ignored by applyDeviceDialog.
      setRadioGroup(dialog, kItemPageRange, 2, kRangePair);
    } else if (item == kItemNamedFile) {
      showNamedFileItems(dialog, isCtlItemOn(dialog, kItemNamedFile));
    }
  }
}

}  // namespace

int runPlotFileDialog(void) {
  // Must come before the dialog runs, as initDeviceDialog shows gPlotFileName in the name field.
  currentPlotFileName(gPlotFileName);
  gDialogResult = 0;
  runModalDialog(kMrkPlotDeviceDialogId, deviceDialogItems);
  if (MenuHandle menu = GetMenuHandle(kMrkPlotDeviceMenuId)) {
    // Out of the menu list first, then disposed, so the list does not keep a dead handle.
    DeleteMenu(kMrkPlotDeviceMenuId);
    DisposeMenu(menu);
  }
  return gDialogResult;
}

/* ---------------------------------------------------------------- installing */

namespace {

// The command runner that was installed before this one; names unknown here go to it.
long (*sOtherCommands)(const char *zName, int32_t arg) = nullptr;

long runPlotCommand(const char *zName, int32_t arg) {
  if (!strcmp(zName, "plotMarkerCmd")) return plotMarker();
  if (!strcmp(zName, "plotFrontMarkerCmd")) return plotAllMarkers();
  if (!strcmp(zName, "plotThenCutCmd")) return plotThenCutMarker();
  if (!strcmp(zName, "doPageSetup")) return markerPageSetup();
  // The argument picks the print: nonzero fits the marker to one page, 0 prints at the configured
  // scale.
  if (!strcmp(zName, "printMarkerCmd")) return printMarker(arg ? 1 : 0);
  return sOtherCommands ? sOtherCommands(zName, arg) : notBuiltCmd(zName, arg);
}

}  // namespace

void installMarkerPlotCommands(void) {
  gMarkerPrinterAnnotSlot = printAnnotTextIfOn;
  gMrkShellHooks.sectionSpacing = markerSectionSpacing;
  gMrkShellHooks.markerPlotConfig = mrkPlotConfig;
  // A second call must stop here: sOtherCommands would otherwise become runPlotCommand itself, and
  // a name it does not know would call it without end.
  if (gMrkCmdHooks.run == runPlotCommand) return;
  sOtherCommands = gMrkCmdHooks.run;
  gMrkCmdHooks.run = runPlotCommand;
}
