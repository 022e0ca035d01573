/*
 * pstrconcat.h: joining length-prefixed strings within the 255 characters they can hold.
 *
 * PROVISIONAL: declared ahead of the shell's string utilities, which will own it together with
 * the rest of the length-prefixed string helpers.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_SHELL_UTIL_PSTRCONCAT_H
#define VESTAMO_SHELL_UTIL_PSTRCONCAT_H

#include "platform/toolbox/types.h"

/* result = first followed by second, cut to 255 characters (the tail of second is dropped).
   result may be the same buffer as first or second. */
void concatPStrMax(ConstStringPtr first, ConstStringPtr second, StringPtr result);

#endif
