/*
 * order_dump.h: the order dump files (".nst", ".dxf") and the error file (".err") of a request.
 *
 * PROVISIONAL: the dump writers come with their own file, in a safe form (a configured dump
 * directory, exclusive creation, no caller addresses in the text). Until then no file is
 * written; each call records an internal error entry saying so, so that a dump asked for is
 * never skipped without a trace.
 *
 * Owns nothing yet.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_ORDER_DUMP_H
#define VESTAMO_NESTENGINE_PLACEMENT_ORDER_DUMP_H

#include <stdint.h>

/* Writes the order dump of the current request; returns the dump's base name (owned by the
   caller) or null when no dump was written. */
char *write_order_dump(void);
/* Writes the order dump and the error file of a failed request under zBaseName (may be null:
   a new name is chosen). Returns 0. */
int32_t write_failure_dump(const char *zBaseName);

#endif
