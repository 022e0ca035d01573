/*
 * cutwriter.h: the cut file writer: the commands that cut the current marker or every open
 * marker, the file's name, header and trailer, which pieces are cut and in what order, and the
 * splitting of one marker into one file per section between guide lines across the fabric.
 *
 * A run, in order: the placement check; the calibration question when the marker's plot
 * configuration is not at 1.0; a cut order that misses a placed piece refuses the run; pieces
 * that cross a split position are listed in a question before any file is written (they would
 * be in no file); then each file is opened (save dialog, or the preset cut folder with the
 * replace question), written, and closed. A file is put in place only when every block of it
 * was written: after a failed write (or a piece that could not be cut) the file is removed,
 * and so are the section files the run already made, so the cutter never receives a
 * truncated marker. The warnings gathered while the pieces were written come last.
 *
 * File names: the marker file's name without ".PAT", ".MRK" or ".GAR", then "." and the
 * extension setting ("ICT"); section files "<n>-" before it, the whole cut to 31 characters,
 * numbered 1..n, or n..1 when counting down, all in the folder of the first.
 *
 * In a split run every section file starts its X values near 0 at its section start (the
 * section offset), while its QX end block measures the section end from the marker start.
 *
 * Owns the commands and the routines below; the vocabulary and transform are cutcmds.h's, the
 * knife path cutpath.h's, the label block and label texts cutlabels.h's.
 */
#ifndef VESTAMO_MARKER_FILES_CUTWRITER_H
#define VESTAMO_MARKER_FILES_CUTWRITER_H

#include <stdint.h>

#include <vector>

#include "platform/toolbox/types.h"

struct PatInstance;

enum {
  kCutFileDocKind = 12,        /* document kind of cut files (save dialog, file type) */
  kCutNameLimit = 31,          /* characters of a section file's name */
  kCutMsgRotated = 26,         /* list 1001: a piece of orientation 9 to 12 was cut */
  kCutMsgSlitEnd = 58,         /* list 1001: a stretched slit kept its end */
  kCutAskCalibration = 59,     /* list 1001: the calibration is not 1.0; cut anyway? */
  kCutMsgNotchShape = 62,      /* list 1001: a notch shape could not be built */
  kCutErrAlloc = 43,           /* list 1000: memory ran out */
  kCutMsgOrderIncomplete = 2300,  /* list 1001: the cut order misses a placed piece */
  kCutAskCrossingPieces = 2302,   /* list 1001: ^0 pieces cross a split position; go on? */
  kCutAskFoldCut = 2301         /* list 1001: switch fold cutting on for marked pieces? */
};
constexpr double kCutScaleTolerance = 0.0001;  /* calibration within this of 1.0 is 1.0 */
constexpr double kCutLastSectionSlack = 0.0001;  /* the last section ends this past the used
                                                    length, so no piece is lost at its end */

/* ---- Commands ---- */
/* Cuts the current marker (gCurMarker). The last result it obtained: 1 when the files were
   written, 0 when the run stopped or failed. */
long cutMarkerCmd(void);
/* Cuts every open marker window that shows a visible placed piece: 1 when one was cut. */
long cutAllMarkersCmd(void);

/* ---- The steps ---- */
/* Opens the next cut file and writes its header: 1, or 0 (Cancel, failure, or a failed
   write, after which the file is removed). */
int openCutFile(void);
/* Trailer, label data block and close: 1 when the file is in place, else 0 (removed). */
int closeCutFile(void);
/* The visible guide lines across the fabric, their positions sorted ascending into splits;
   the number of sections (1 when there is nothing to split). */
int collectCutSplits(std::vector<double> &splits);
/* One file per section: 1 when every section file was written. */
int writeSplitCutFiles(int sections, const std::vector<double> &splits);
/* Every piece of the current section, in cut order: 1, or 0 at the first failure. */
int cutMarkerPieces(void);
/* Whether the piece is cut at all and lies in the current section. */
Boolean isPieceInCutSection(PatInstance **piece);
/* Whether the piece is cut at all, sections aside (the no-cut bit, marker-made rules). */
Boolean isPieceCut(PatInstance **piece);
/* The cut file name of the current marker (see above), split prefix not included. */
void cutFileBaseName(StringPtr name);

/* The placed pieces of the current marker in the order the writer takes them: the cut order
   when it is not empty, else by left edge. first gives the first, next the one after it. */
PatInstance **firstCutPiece(void **cursor);
PatInstance **nextCutPiece(void **cursor);

#endif
