/*
 * startsteps.cpp: provisional start-up and event steps of the pattern model (see startsteps.h).
 */
#include "patmodel/startsteps.h"

#include "patmodel/sizelists.h"

long gPatMouseUpCount = 0;

void initSizeNameBuffers(void) { initSizeTables(); }

void doPatWindowMouseUp(WindowPtr window, const EventRecord *event) {
  if (window && event) gPatMouseUpCount++;
}
