/*
 * tracking.cpp: provisional reset of the tracking entry (see tracking.h).
 */
#include "patmodel/tracking.h"

#include "patmodel/patdoc.h"

uint8_t gReverseDirSide = 0;

void resetTrackConstraints(void) {
  if (!gCurPatDoc || !(*gCurPatDoc)->state) return;
  DocStateRec *st = *(*gCurPatDoc)->state;
  st->entryFlag = 0;
  if (st->entryMode != kEntryModeKept) st->entryMode = kEntryModeNone;
}
