/*
 * plotemit.cpp: the provisional emission (see plotemit.h).
 */
#include "output/plot/plotemit.h"

#include "shell/ui/alerts.h"

int emitPlotFile(DPoint, DPoint) {
  internalMessageC("Plotting the pattern document is not available yet: nothing was written.");
  return 0;
}
