/*
 * pstrconcat.h: joining length-prefixed strings within the 255 characters they can hold.
 *
 * Both join in a 256-byte work buffer and then copy, so the result may be either source.
 *
 * Owns nothing. The quoted-name parameter reads the program's string list 1004.
 */
#ifndef VESTAMO_SERVICES_UTIL_PSTRCONCAT_H
#define VESTAMO_SERVICES_UTIL_PSTRCONCAT_H

#include "platform/toolbox/types.h"

/* result = first followed by second, cut to 255 characters (the tail of second is dropped).
   result may be the same buffer as first or second. */
/* result = first followed by second. The two lengths must not add up to more than 255; were
   they to, the result is cut to 255 as by concatPStrMax, never written past its buffer. */
void concatPStr(ConstStringPtr first, ConstStringPtr second, StringPtr result);
void concatPStrMax(ConstStringPtr first, ConstStringPtr second, StringPtr result);

/* The parameter of a message about a named object: entry 7 of the progress-text list (1004,
   empty when absent) and, after a blank, the name in single quotes, cut to 255 characters. A
   nil name counts as empty. */
void makeQuotedNameMsg(const char *name, StringPtr out);

#endif
