/*
 * error_catalogue.h: the message texts of the engine's reported errors.
 *
 * Each catalogue code (1 to 159) has one English text with printf-style conversions, filled
 * from the record's arguments in order: "%d" and "%li" read an argument block as an int32,
 * "%.Nf" as a double, "%s" as a string. Code 1 carries a free text as its one string argument
 * ("Error %d, level %d: '%s'" above level 0, the text alone otherwise). Codes without a text of
 * their own, and codes outside 1 to 159, give the default text with the record's code and
 * level.
 *
 * Formatting is bounded: the text is cut to the buffer, and a conversion without an argument
 * left in the record writes nothing instead of reading past the argument array.
 *
 * Owns the table of texts; the record belongs to error_details.cpp.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_ERROR_CATALOGUE_H
#define VESTAMO_NESTENGINE_FOUNDATION_ERROR_CATALOGUE_H

#include <stddef.h>
#include <stdint.h>

#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/nest_export.h"

/* The highest code the catalogue has a text for (the lowest is 1). */
#define NEST_ERROR_CODE_LAST 159

/* The record's text into zBuffer of nSize bytes (cut to fit, always NUL-terminated when nSize
   is at least 1). */
void format_error_details(const NestErrorDetails *pDetails, char *zBuffer, size_t nSize);

/* The export for hosts that receive the record through their ERROR_MESSAGE callback. iUnused
   is not read (the engine passes 0). zBuffer must hold NEST_ERROR_TEXT_SIZE bytes: the text is
   cut to that size. Returns 0. */
NEST_EXPORT int32_t textile_nesting_generate_error_message_from_error_details(
    NestErrorDetails *pDetails, int32_t iUnused, char *zBuffer);

#endif
