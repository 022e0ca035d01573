/*
 * cutpath.h: the knife path of one placed piece in a cut file (its marked points, internal
 * lines and outline, with notches and folds), and the notched cut polygons the writer builds
 * before a run and frees after it.
 *
 * The path is written through the emitters and the transform of cutcmds.h, into the file the
 * cut writer (cutwriter.h) has open, after the writer wrote the piece's number block and its
 * labels.
 *
 * A result of 0 stops the piece and the file: the writer then removes the file, so the cutter
 * never receives one that lacks pieces. A routine that fails for a reason other than a failed
 * write (a piece that cannot be unfolded) shows its own message before it returns 0.
 *
 * Owns these routines and the hook; the parts of the path are in cutpathInt.h.
 */
#ifndef VESTAMO_MARKER_FILES_CUTPATH_H
#define VESTAMO_MARKER_FILES_CUTPATH_H

#include <stdint.h>

struct MrkDoc;
struct PatInstance;

/* Writes the knife path of the piece; adds one to *pieceNumber when it reaches the outline.
   1, or 0 as soon as a write failed or the piece could not be cut. */
int cutPlacedPiece(PatInstance **piece, int32_t *pieceNumber);

/* Builds the notched cut polygon of every visible placed piece whose polygon has notches and
   keeps it in the outline record: 1, or 0 when one could not be built (the allocation warning
   of gCutWriter is then set). disposeCutPolys frees them all again. */
int prepareCutPolys(MrkDoc **doc);
void disposeCutPolys(MrkDoc **doc);

/* Whether the marker's plot configuration outputs the symbols of pieces, which the cut output
   takes for the marked points: the marker plot installs its option at start-up. The default
   answers the option's built-in value, on. */
extern int (*gCutPlotSymbolsHook)(void);

#endif
