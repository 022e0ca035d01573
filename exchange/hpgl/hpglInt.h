/*
 * hpglInt.h: what the plot reader and the command interpreter share inside this folder: the
 * character stream, the lexical routines and the fatal-error state of a read.
 *
 * Once a fatal error is raised the stream answers end of file, so that every command and the
 * main loop end at once; the reader then drops the record.
 */
#ifndef VESTAMO_EXCHANGE_HPGL_HPGLINT_H
#define VESTAMO_EXCHANGE_HPGL_HPGLINT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

enum { kHpglEOF = -1 };

struct HpglStream {
  FILE *file;            /* a file, or nil for the bytes below */
  const uint8_t *data;
  size_t size, pos;
  int pushed[4];         /* characters pushed back, last in first out */
  int nPushed;
  int fatal;             /* a fatal error stopped the read */
  int noMemory;          /* the label buffer could not grow */
  int tooLarge;          /* the plot made more points or labels than a record takes */
  int eof;               /* the file's end was reached */
  int lastByte;          /* the last byte read, 0 after an escape sequence */
  int truncated;         /* the file ends inside a command, a pair, a PE block or a label */
  long peErrors;         /* PE numbers that could not be decoded */
};

int hpglGetc(HpglStream *s);          /* a byte 0-255, or kHpglEOF */
void hpglUngetc(HpglStream *s, int c);/* kHpglEOF is not pushed */

/* Diagnostics through the hook of plotreader.h; printf-style. */
void hpglDiag(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* Numeric parameter: 0 a number was read into *value, 1 no further parameter, 11 a malformed
   number, -1 end of file. */
int readHpglNumber(HpglStream *s, float *value);
/* Text up to the terminator into the label buffer (the terminator appended unless it is ETX);
   with keep 0 the text is read and discarded and the buffer is left alone. 1, or 0 when the
   buffer could not grow (the read then stops as after a fatal error). */
int readHpglString(HpglStream *s, int terminator, int keep);
/* The label buffer: the last text read; "" before any. */
const char *hpglLabelText(void);
/* The symbol character of SM: 0 when symbol mode goes off. */
int readSymbolChar(HpglStream *s);
/* PE: the polyline-encoded data up to ";" or the end of the file. */
void readPeCommand(HpglStream *s);
/* The fatal error of a parameter of command cmd (two letters): message and stop. At the end of
   the file the parameter was cut off instead: the read ends as truncated, keeping what came
   before. */
void hpglParamError(HpglStream *s, int cmd, int code);
/* The main loop over a stream (initialises the interpreter first). */
void readHpglStream(HpglStream *s);

/* Program-run state of the reader: allocates the label buffer when it does not exist yet and
   empties it; 0 when it could not be allocated. */
int resetHpglLabelBuffer(void);

/* The interpreter side that the PE decoder needs (hpglinterp.cpp). */
void hpglPeSelectPen(float value);
void hpglPePair(int penUp, int absolute, float x, float y);
/* A pen number n checked against the highest pen: the pen itself or its replacement. */
int hpglCheckPen(int32_t n);
/* A float cut toward zero into an int32, saturating (NaN gives 0). */
int32_t hpglTruncInt(double v);

#endif
