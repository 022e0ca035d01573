/*
 * plotrun.h: the plot run, the one entry through which the plot and print commands produce
 * output of the current pattern document, and the verification of plot files.
 *
 * Two plotter models, device types 16 and 21, take only so many bytes between two paper feeds
 * ("FF" followed by ";" or a carriage return). For them the written file is read back and
 * every page segment measured; when one is too long the whole plot is emitted again with half
 * the page length (50, 25, 13, 7, 4, 2 cm from the default) until the file passes or the page
 * cannot get shorter. A file that cannot be read back (missing, or too little memory to hold
 * it) does not pass: an unchecked file could overflow the plotter's buffer.
 *
 * Owns runPlotJob, the verification and gEmitPlotProc (the emission the run calls; tests put
 * their own there). The emission itself is plotemit.h's, the file's name plotfile.h's.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PLOTRUN_H
#define VESTAMO_OUTPUT_PLOT_PLOTRUN_H

#include <stdint.h>

#include "geometry/dpoint.h"

/* Longest page segment of device type 16, and of the other verified type (21). */
constexpr long kSegLimitType16 = 24500;
constexpr long kSegLimitOther = 35600;

/* The emission the run calls: emitPlotFile unless a test installed its own. */
typedef int (*EmitPlotProc)(DPoint lo, DPoint hi);
extern EmitPlotProc gEmitPlotProc;

/* Emits the current document (gCurPlotConfig, gOutputKind) over the plot area lo..hi. For
   device types 16 and 21 the file is verified and, while it fails, emitted again with half the
   page length; plotLength is the integer part of its old value afterwards. 1 when the output
   was produced (and, for 16 and 21, passed), else 0. */
int runPlotJob(DPoint lo, DPoint hi);

/* 1 when the last plot file passes for the device type, 0 when a segment is too long or the
   file cannot be read (the reason is shown). */
int verifyPlotFile(int deviceType);

/* The length of the segment of buf (len bytes) that starts at pos, stored in *segLen: through
   the first ";" or carriage return, from the segment's third byte on, whose two bytes before
   are "FF". 0 when the segment ended so, 1 when it ran to the end of the buffer. */
int scanPlotSegment(const uint8_t *buf, long *segLen, long pos, long len);

#endif
