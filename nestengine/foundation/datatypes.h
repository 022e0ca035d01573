/*
 * datatypes.h: the generic layer of typed values.
 *
 * A value type is a code from 1 to 45; for each type the layer hands out the operations that
 * compare, copy, convert to and from a double, print and free a value of it. A value lives in a
 * separately allocated block reached through a pointer. Codes with operations:
 *   1, 7   32-bit integer      2   32-bit integer ("%li")     4   double ("%.3f")
 *   5      character           6   string (numbered through the string table)
 *   42, 43, 44  durations in seconds, minutes, hours (double)
 *   45     duration in milliseconds (32-bit integer)
 * Every other code gets result 1 (no operation) from every getter.
 *
 * Texts are allocated at the length they need: a double printed with "%.3f" (the missing value
 * 1e99 among them) is far longer than a fixed small block would hold.
 *
 * Beside the types: the text form of a duration, the value of a decimal digit and the deep copy
 * of a surface record. Owns the string table (never cleared while the library is loaded).
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_DATATYPES_H
#define VESTAMO_NESTENGINE_FOUNDATION_DATATYPES_H

#include <stdint.h>

/* Operations; the pointer-by-reference destinations are allocated when null */
typedef int (*DatatypeCompare)(const void *pA, const void *pB);    /* -1, 0, 1 */
typedef int32_t (*DatatypeCopy)(void **ppDst, const void *pSrc);   /* null source: the type's
                                                                      missing value */
typedef int32_t (*DatatypeToDouble)(const void *pValue, double *pOut);
typedef int32_t (*DatatypeFromDouble)(double x, void **ppDst);
typedef int32_t (*DatatypeText)(const void *pValue, char **pzDst); /* a given text block is
                                                                      resized to the length */
typedef int32_t (*DatatypeFree)(void **ppValue);                   /* frees, sets null */

/* Getters: 0 with the operation, 1 when the type has none */
int32_t get_compare_op(int32_t type, DatatypeCompare *pOp);
int32_t get_copy_op(int32_t type, DatatypeCopy *pOp);
int32_t get_to_double_op(int32_t type, DatatypeToDouble *pOp);
int32_t get_from_double_op(int32_t type, DatatypeFromDouble *pOp);
int32_t get_text_op(int32_t type, DatatypeText *pOp);
int32_t get_free_op(int32_t type, DatatypeFree *pOp);
int32_t datatype_is_numeric(int32_t type);  /* 1 or 0 */

/* The integer order of types 1, 2, 7 and 45; also a sort comparator */
int compare_int(const void *pA, const void *pB);

/* Room a format_duration text always fits in, a 64-bit hour count included */
#define DURATION_TEXT_SIZE 64

/* Mode 1 "h:mm:ss", 2 "mm:ss", 3 "h:mm"; any other mode writes nothing. zDst holds
   DURATION_TEXT_SIZE bytes. Returns 0. */
int32_t format_duration(int64_t seconds, char *zDst, int32_t mode);

int32_t digit_value(char c);  /* 0 to 9 for '0' to '9', else -1 */

/* Deep copy of surface record iSrc into iDst (their old outlines stay the caller's concern);
   returns 0, or 99 when memory is short (iDst then holds what was copied so far). */
int32_t copy_surface_record(int32_t iDst, int32_t iSrc);

#endif
