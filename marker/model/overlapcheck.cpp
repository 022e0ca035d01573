/*
 * overlapcheck.cpp: the overlap check of placed pieces (see overlapcheck.h).
 */
#include "marker/model/overlapcheck.h"

#include "services/menubar/cmdtrace.h"

void checkSelectionOverlap(void) { traceCmd("checkSelectionOverlap", 0, 0, 0, 0); }
