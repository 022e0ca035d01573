/*
 * main.cpp: the entry of `design`, the pattern design program.
 *
 * It installs the display backend and the services that lower layers reach through hooks, then
 * runs the program's start-up (shell/app/startup.h), which takes the command line: files named
 * on it are opened as if dropped on the frame, or handed to a design that already runs.
 */
#include "design/exchange/twins.h"
#include "design/tools/selsummary.h"
#include "output/draw/gradeddraw.h"
#include "patmodel/modelhooks.h"
#include "platform/display/display.h"
#include "shell/app/apphooks.h"
#include "shell/app/startup.h"
#include "shell/menus/dispatch.h"

/* The display backend and the services that lower layers reach through hooks
   (patmodel/modelhooks.h, the menus of shell/menubar, the tools' event wait of
   shell/app/apphooks.h), installed once, before anything can call them. */
static void installServices(void) {
  displayStart();
  gEraseGradedOutlinesHook = eraseGradedOutlines;
  gMoveHiddenTwinPatsHook = moveHiddenTwinPats;
  installMenuHooks();
  gAppHooks.waitEvent = waitEvent;
}

int main(int argc, char **argv) {
  installServices();
  return WinMain(argc, argv);
}
