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
#include "marker/app/edit/mrkedit.h"
#include "marker/app/mrkapp.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/costdialog.h"
#include "marker/files/mrkcheck.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/files/mrkgarmentcmds.h"
#include "marker/files/mrknewmarker.h"
#include "marker/model/alignchoice.h"
#include "marker/model/mrkdoc.h"
#include "marker/nesting/nestcommand.h"
#include "marker/nesting/nestengine.h"
#include "marker/nesting/nestprefs.h"
#include "output/draw/gradeddraw.h"
#include "output/images/imagedup.h"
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
}

/* The display backend and the services that lower layers reach through hooks
   (patmodel/modelhooks.h), installed once, before anything can call them. */
static void installServices(void) {
  displayStart();
  gEraseGradedOutlinesHook = eraseGradedOutlines;
  gDrawStrokeTextHook = drawStrokeText;
  gDuplicateImageObjHook = duplicateImageObj;
  gCurDocUnits = currentMarkerUnits;  /* lengths are shown in the current marker's units */
  gShowDialogWithDefault = showDialogWithDefault;
  installMarkerApp();
  installMarkerEdit();
  installCostCommands();
  installMarkerFileCmds();
  installMarkerWindowServices();
  installGarmentCommands();
  installNestEngine();
  /* The marker file's pieces keep the size names of their grade rules: its reader reads them. */
  gMarkerGRuleNames = 1;
}

int main(int argc, char **argv) {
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
  if (int nested = runNestCommand(argc, argv); nested >= 0) return nested;
  /* Before anything else: shared routines ask it for their marker behaviour. */
  gProgram = kProgramMarker;
  installServices();
  return WinMain(argc, argv);
}
