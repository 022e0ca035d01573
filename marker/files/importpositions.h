/*
 * importpositions.h: the marker's record of where the patterns of an imported plot lay. While
 * a plot's patterns are read back into the import garment, every pattern added to the garment
 * has its position (its outline's first point, moved by any offset not yet applied) appended
 * to a table, so that the garment's pieces can afterwards be placed where they were in the
 * plot. The pattern
 * model reports each added pattern through gMarkerPatAddedHook (patmodel/modelhooks.h), which
 * marker installs with recordImportPosition.
 *
 * Owns the position table and its recording switch.
 */
#ifndef VESTAMO_MARKER_FILES_IMPORTPOSITIONS_H
#define VESTAMO_MARKER_FILES_IMPORTPOSITIONS_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatRec;

/* The table starts with room for this many positions and grows by as many when full. */
enum { kImportPositionsStep = 200 };

/* Starts recording into an empty table: 1, or 0 when memory is short (the shared flag set). */
int beginImportPositions(void);
/* Appends the pattern's position while recording; nothing otherwise. A table that cannot grow
   stops the recording and marks it failed (the shared flag set). */
void recordImportPosition(PatRec **pat);
/* 1 while recording is on. */
int recordingImportPositions(void);
/* 1 when a position could not be kept since the recording began. */
int importPositionsFailed(void);
int32_t importPositionCount(void);
/* Position i (0 = the first recorded); (0, 0) outside the table. */
DPoint importPositionAt(int32_t i);
/* Stops recording and frees the table. */
void endImportPositions(void);

#endif
