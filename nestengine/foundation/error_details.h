/*
 * error_details.h: the engine's one failure channel: the error-detail record and the error list.
 *
 * A routine that meets a problem records it in one of two ways:
 *   - A reported error: a catalogue code (1 to 158, error_catalogue.h), a severity level and
 *     arguments in the single NestErrorDetails record, in this order of calls:
 *         error_details_begin(code, level);
 *         error_details_add_int / _add_double / _add_string, in the order and of the types the
 *             code's message format names;
 *         report_error_details(name, dl, pz, error_details_get());
 *     The report turns the record into text, appends it to the error list and hands the record
 *     to the caller's ERROR_MESSAGE callback.
 *   - An internal error: a free text (German or English) appended with append_error_entry
 *     alone; the callback does not see it, only the error dump file does.
 *
 * The error list collects the entries of the current request: the request export empties it
 * when a request starts, and the library frees it when it is unloaded. It is written as "ERROR:" followed by one "%s(dl=%d,pz=%li)<%s>#" per entry (name, dl, pz, text).
 * dl is the engine's current pass number, pz the reporting routine's own call count.
 *
 * The record is read by the host (through the callback and the catalogue export), so its layout
 * is part of the engine's interface. The argument blocks carry no type tag: the code's format
 * decides how each is read.
 *
 * Allocation failures: a routine that cannot allocate returns 99 and leaves the record or the
 * list as it was (an argument or an entry is then missing, never half made).
 *
 * The engine's own out-of-memory error is code 9 at level 9; report_out_of_memory reports it
 * at most once between two clearings of the list (once per request), so that the routine that
 * met the shortage and the request that ends for it do not both tell the host.
 *
 * Owns the record, the list, the last-written mark and the callback pointer (process-wide, no
 * lock: the engine serves one request at a time on the caller's thread). The message texts
 * belong to error_catalogue.cpp.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_ERROR_DETAILS_H
#define VESTAMO_NESTENGINE_FOUNDATION_ERROR_DETAILS_H

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

/* Records */
typedef struct NestErrorDetails {
  int32_t code;            /* catalogue code, 1 to 158 */
  int32_t level;           /* severity: 0 a notice, then 1, 5, 9 rising */
  void **arguments;        /* one malloc'ed block per argument, in the order added: an int32, a
                              double, or a NUL-terminated copy of a string */
  int32_t argument_count;  /* entries of arguments */
} NestErrorDetails;

typedef struct NestErrorEntry {
  char *function_name;     /* owned; the recording routine's name, "" when none was given */
  int32_t dl;              /* the engine's pass number at the time */
  int32_t pz;              /* the recording routine's call count (-1 or 0 for raisers without
                              one) */
  char *text;              /* owned; the message, line feeds removed */
} NestErrorEntry;

typedef struct NestErrorList {
  NestErrorEntry **entries;  /* count pointers, grown by one per entry */
  int32_t count;             /* entries so far */
  int32_t last_written;      /* index of the last entry write_error_list wrote; -1 at load */
} NestErrorList;

/* The ERROR_MESSAGE callback of a request: told about each reported error; result unused. */
typedef int32_t (*NestErrorMessageCallback)(NestErrorDetails *pDetails);

/* Size of the buffer that message texts are formatted into (a longer text is cut). */
#define NEST_ERROR_TEXT_SIZE 5000

/* The catalogue code of the engine's out-of-memory error ("Not enough memory available."). */
#define NEST_ERROR_OUT_OF_MEMORY 9

/* Globals: the list and the callback (set by the request export at the start of every request,
   null for none). The list is a plain record so that tests can set one aside. */
extern NestErrorList error_list;
extern NestErrorMessageCallback error_message_callback;

/* The error-detail record; all return 0, or 99 when an allocation fails */
int32_t error_details_begin(int32_t code, int32_t level);  /* frees the old arguments */
int32_t error_details_add_int(int32_t value);
int32_t error_details_add_double(double value);
int32_t error_details_add_string(const char *zValue);      /* not null */
NestErrorDetails *error_details_get(void);                  /* the global record */

/* Recording; return 0, or 99 when an allocation fails */
int32_t report_error_details(const char *zFunction, int32_t dl, int32_t pz,
                             NestErrorDetails *pDetails);
int32_t append_error_entry(const char *zFunction, int32_t dl, int32_t pz, const char *zText);
/* Begins a record of code and level, adds the arguments that zTypes names ('i' an int32_t, 'd'
   a double, 's' a string) and reports it. */
int32_t report_error_args(const char *zFunction, int32_t dl, int32_t pz, int32_t code,
                          int32_t level, const char *zTypes, va_list args);

/* Reports error 9 (level 9, no arguments) unless it was reported since the list was last
   cleared; the same return as report_error_details, 0 when it was reported before. */
int32_t report_out_of_memory(const char *zFunction, int32_t dl, int32_t pz);

/* Reading the list; return 0 */
int32_t write_error_list(FILE *pStream,
                         int32_t max_count,     /* at most this many entries; 2147483647: all */
                         int32_t restart,       /* 1: from the first entry; else after the
                                                   last-written mark */
                         int32_t separator_mode /* 1: "\n" after each entry; 0: " " at the end;
                                                   other values: no separators */);
int32_t get_error_count(int32_t *pCount);

/* Frees every entry of the list and the record's arguments, and resets the last-written mark
   and the out-of-memory report: the list and the record are as at load. */
void clear_error_list(void);

#endif
