/*
 * filenames.h: the one place where a name taken from a file's contents (a style name, a model
 * name, a stream name) is made fit to be a file name in a folder the user chose.
 *
 * sanitiseFileName keeps the name's text where it can and changes only what could make it name
 * another file or no valid file:
 *   - the separators "/" and "\" and the reserved characters < > : " | ? * become "-";
 *   - control characters (below 0x20, and 0x7F) are dropped;
 *   - leading dots and blanks are dropped (no hidden file, no "." or ".."), and so are
 *     trailing dots and blanks;
 *   - a reserved device name of the other platform the files travel to (CON, PRN, AUX, NUL,
 *     COM1-COM9, LPT1-LPT9, alone or before a dot, any case) gets "_" in front;
 *   - the result is cut to maxLength bytes (at most the buffer's room less one).
 * The result may be empty; the caller then falls back on a name of its own.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_SERVICES_UTIL_FILENAMES_H
#define VESTAMO_SERVICES_UTIL_FILENAMES_H

#include <stddef.h>

/* name into out (outSize bytes, zero-terminated), made safe as above; the result's length. */
size_t sanitiseFileName(const char *name, char *out, size_t outSize, size_t maxLength);

#endif
