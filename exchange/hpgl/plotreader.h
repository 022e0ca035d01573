/*
 * plotreader.h: reading an HP-GL or HP-GL/2 plot file, plain or inside a PCL job with PJL
 * lines, into a plot record (plotrec.h).
 *
 * The reader takes the file as a character stream: two-letter mnemonics run commands
 * (hpglinterp.h), escape sequences are skipped (ESC . device-control sequences, PCL data up to
 * ESC %0B or ESC %1B, PJL lines after the universal exit ESC %-12345X until one enters an
 * HP-GL language or ends the job), everything else between mnemonics is skipped. A file name is
 * always a file on disk, whatever its first character; standard input is never read.
 *
 * A malformed parameter is fatal: the message goes to the diagnostics, the file is closed, the
 * partial record and the read's state are freed and no record comes back. So is a plot that
 * makes more than kHpglMaxPlotPoints points or kHpglMaxPlotLabels labels (plotrec.h). A file
 * that ends inside a command, a coordinate pair, a PE block, a label or an escape sequence is
 * read up to its end and its record marked truncated; PE numbers that cannot be decoded are
 * counted in the record, not reported one by one. The program-run
 * state (the label buffer) stays usable for the next read.
 *
 * Diagnostics (fixed texts, also on a quiet read) go through gHpglDiagnosticHook; its default
 * writes them to the standard error stream.
 *
 * Owns the stream, the lexical routines, the escape and PJL handling, the polyline-encoded
 * data of PE, the fatal-error state of a read and the diagnostics hook.
 */
#ifndef VESTAMO_EXCHANGE_HPGL_PLOTREADER_H
#define VESTAMO_EXCHANGE_HPGL_PLOTREADER_H

#include <stddef.h>
#include <stdint.h>

#include "exchange/hpgl/plotrec.h"

/* How a read ended. */
enum HpglReadStatus {
  kHpglReadOK = 0,         /* the file was read to its end */
  kHpglReadCannotOpen = -1,/* the file could not be opened (errno tells why); nothing recorded */
  kHpglReadFatal = 1,      /* a malformed parameter stopped the read */
  kHpglReadNoMemory = 2,   /* the record or the label buffer could not be allocated */
  kHpglReadTooLarge = 3    /* the plot made more points or labels than a record takes */
};

/* Where the diagnostics go; the default writes to standard error. */
extern void (*gHpglDiagnosticHook)(const char *text);

/* Reads the file at path (a full host path of any length) into a new record, makes it current
   while it is read and cuts it into polylines. Nil after a fatal error or when memory ran out;
   a file that cannot be opened gives an empty record. *status (when given) tells which. */
HpglPlotRec *readPlotFile(const char *path, int *status = nullptr);
/* The same over bytes in memory (the fuzz target's and the benchmarks' road). */
HpglPlotRec *readPlotBytes(const uint8_t *data, size_t size, int *status = nullptr);
/* The message of the fatal error that stopped the last read ("" when none). */
const char *hpglLastFatalMessage(void);
/* Reads the file into gCurPlotRec: an HpglReadStatus. */
int readHpglToPlotRec(const char *path);

#endif
