/*
 * main.cpp: the entry of `marker`, the marker making program.
 *
 * It first records that marker is the running program (shared routines read gProgram), then
 * starts the toolbox layer by opening the program's resource file (beside the executable, or
 * the one VESTAMO_RESOURCE_FILE names) and runs the start-up steps written so far; the event loop
 * and the rest of start-up come with the shell. Until then it says that it is not built yet
 * and ends with status 1.
 */
#include <cstdio>

#include "marker/files/mrkcheck.h"
#include "output/draw/gradeddraw.h"
#include "output/images/imagedup.h"
#include "output/plot/devtext.h"
#include "output/plot/strokefont.h"
#include "patmodel/modelhooks.h"
#include "patmodel/printertext.h"
#include "platform/display/display.h"
#include "platform/toolbox/resources.h"
#include "shell/app/init.h"
#include "services/util/program.h"

/* The display backend and the services that lower layers reach through hooks
   (patmodel/modelhooks.h), installed once, before anything can call them. */
static void installServices(void) {
  displayStart();
  gEraseGradedOutlinesHook = eraseGradedOutlines;
  gDrawStrokeTextHook = drawStrokeText;
  gDuplicateImageObjHook = duplicateImageObj;
}

int main(int argc, char **argv) {
  /* marker --check FILE.MRK reads a marker file headless and tells what it holds. */
  if (int checked = runMarkerCheck(argc, argv); checked >= 0) return checked;
  /* Before anything else: shared routines ask it for their marker behaviour. */
  gProgram = kProgramMarker;
  installServices();
  /* A failure here is found and told by checkResourceFile, which needs no resource. */
  OpenAppResFile("marker.rsrc", nullptr);
  initToolbox();
  buildStrokeFont();  /* before any output, as the application start-up of design does */
  /* Its shell is not built yet: a start must not look like a program that ran and ended. */
  std::fputs("The marker program is not built yet: use design for patterns and grading.\n", stderr);
  return 1;
}
