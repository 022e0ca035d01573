/*
 * engine_strings.h: the engine's small string routines and its NaN test.
 *
 * Plain NUL-terminated C strings, changed in place where stated. get_word serves the master
 * settings reader: it picks the k-th word of a line into one static buffer, valid until the
 * next call.
 *
 * Owns the static word buffer of get_word.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_ENGINE_STRINGS_H
#define VESTAMO_NESTENGINE_FOUNDATION_ENGINE_STRINGS_H

#include <stdint.h>

/* Size of get_word's buffer; a longer word is cut (the engine's lines have at most 999
   characters). */
#define NEST_WORD_BUFFER_SIZE 32768

char *string_duplicate(const char *zText);           /* new copy for the caller to free; null
                                                        when memory is short */
char *string_keep_right(char *zText, int32_t n);     /* keeps the last n characters; returns
                                                        zText */
char *remove_char_from_string(char *zText, char c);  /* deletes every c; returns zText */
int32_t strip_trailing_zeros(char *zNumber);         /* "1.500" -> "1.5", "2.000" -> "2.0";
                                                        returns 0 */

/* The k-th word (from 1) of the line: words are runs of characters other than blanks and the
   separator, ending also at a line feed. *pzWord points into the static buffer ("" when not
   found). Returns 0 when found, 1 when not (always for a line of fewer than two characters). */
int32_t get_word(const char *zLine, char separator, int32_t k, char **pzWord);

int32_t is_nan(double value);  /* 1 for a NaN, else 0 */

#endif
