/*
 * datatypes.cpp: the generic layer of typed values (see datatypes.h).
 *
 * One row of operations per type code; the getters read the row. Integer conversions from a
 * double add 0.5 and truncate toward zero (2.5 gives 3, -2.5 gives -2); a double outside the
 * target range is clamped first, so the missing value 1e99 gives the largest count instead of
 * an undefined conversion.
 */
#include "nestengine/foundation/datatypes.h"
#include "nestengine/foundation/engine_alloc.h"

#include <inttypes.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/engine_strings.h"
#include "nestengine/foundation/sort_compare.h"
#include "nestengine/foundation/stencil_table.h"

// Stored when a copy operation gets a null source. A double of 1e99 converted to an integer also
// ends at MISSING_INT, because rounded_int32 caps there. The other way there is no mapping: an
// integer's missing value becomes 2147483647.0, not 1e99.
#define MISSING_INT 2147483647
#define MISSING_DOUBLE 1e99

/* The string table: a string's number is its index */
static char **azStringTable = nullptr;  /* owned strings */
// Both variables last for the whole process. string_to_double appends to the table and
// string_from_double reads it; nothing removes or reorders entries, so a number once given stays
// valid. There is no lock, so strings must not be converted on two threads at once.
static int32_t nStringTable = 0;

/* ---- Blocks ---- */

/* *ppBlock, or a new zeroed block of size bytes when it is null; null when memory is short. */
static void *value_block(void **ppBlock, size_t size) {
  // An existing block is reused whatever its size, so a slot must keep values of one type, or be
  // freed before it takes a larger one.
  if (*ppBlock == nullptr) *ppBlock = ne_calloc(1, size);
  return *ppBlock;
}

/* The text block resized to hold zText, then filled; 99 when memory is short (the old block
   then stays). */
static int32_t store_text(char **pzDst, const char *zText) {
  // zText must not lie inside the block at *pzDst: the resize may move that block before the copy
  // reads the text.
  size_t len = strlen(zText) + 1;
  char *zBlock = (char *)ne_realloc(*pzDst, len);
  if (zBlock == nullptr) return 99;
  memcpy(zBlock, zText, len);
  *pzDst = zBlock;
  return 0;
}

/* A printed text at the length it needs */
static int32_t store_printed(char **pzDst, const char *zFormat, ...)
    __attribute__((format(printf, 2, 3)));
// Formats twice: the first pass only measures, the second writes. No fixed buffer would be obvious
// here, since "%.3f" of 1e99 alone needs 104 characters. The arguments must not point into the old
// block.
static int32_t store_printed(char **pzDst, const char *zFormat, ...) {
  va_list ap;
  va_start(ap, zFormat);
  int len = vsnprintf(nullptr, 0, zFormat, ap);
  va_end(ap);
  if (len < 0) return 99;
  char *zBlock = (char *)ne_realloc(*pzDst, (size_t)len + 1);
  if (zBlock == nullptr) return 99;
  // The measuring pass has used up the argument list, so it is started again.
  va_start(ap, zFormat);
  vsnprintf(zBlock, (size_t)len + 1, zFormat, ap);
  va_end(ap);
  *pzDst = zBlock;
  return 0;
}

// Casting a double outside the int64 range is undefined, so values beyond 9.2e18, a little inside
// the true limit of about 9.223e18, go to the end of the range. The negated comparison also
// catches NaN, which fails every ordering test.
static int64_t clamp_to_int64(double x) {
  if (!(x > -9.2e18)) return x != x ? 0 : INT64_MIN;  /* NaN gives 0 */
  if (x > 9.2e18) return INT64_MAX;
  return (int64_t)x;
}

// The limits are tested after 0.5 is added, so that the value actually cast is known to fit:
// 2147483646.5 becomes 2147483647.0 and takes the first return.
static int32_t rounded_int32(double x) {
  double r = x + 0.5;
  if (r >= 2147483647.0) return MISSING_INT;
  if (!(r > -2147483648.0)) return r != r ? 0 : INT32_MIN;
  return (int32_t)r;
}

/* ---- Integers: 1, 2, 7, 45 ---- */

int compare_int(const void *pA, const void *pB) {
  int32_t a = *(const int32_t *)pA, b = *(const int32_t *)pB;
  // Compared rather than subtracted, because a difference such as INT32_MIN - 1 would overflow.
  return a < b ? -1 : (a > b ? 1 : 0);
}

static int32_t copy_int(void **ppDst, const void *pSrc) {
  int32_t *pDst = (int32_t *)value_block(ppDst, sizeof(int32_t));
  if (pDst == nullptr) return 99;
  *pDst = pSrc != nullptr ? *(const int32_t *)pSrc : MISSING_INT;
  return 0;
}

static int32_t int_to_double(const void *pValue, double *pOut) {
  *pOut = *(const int32_t *)pValue;
  return 0;
}

static int32_t int_from_double(double x, void **ppDst) {
  int32_t *pDst = (int32_t *)value_block(ppDst, sizeof(int32_t));
  if (pDst == nullptr) return 99;
  *pDst = rounded_int32(x);
  return 0;
}

static int32_t int_text(const void *pValue, char **pzDst) {
  return store_printed(pzDst, "%d", *(const int32_t *)pValue);
}

// The value is stored as an int32_t like the other integer types; the cast is there because %li
// reads a long.
static int32_t long_text(const void *pValue, char **pzDst) {
  return store_printed(pzDst, "%li", (long)*(const int32_t *)pValue);
}

/* ---- Doubles: 4, 42, 43, 44 ---- */

static int32_t copy_double(void **ppDst, const void *pSrc) {
  double *pDst = (double *)value_block(ppDst, sizeof(double));
  if (pDst == nullptr) return 99;
  *pDst = pSrc != nullptr ? *(const double *)pSrc : MISSING_DOUBLE;
  return 0;
}

static int32_t double_to_double(const void *pValue, double *pOut) {
  *pOut = *(const double *)pValue;
  return 0;
}

static int32_t double_from_double(double x, void **ppDst) {
  double *pDst = (double *)value_block(ppDst, sizeof(double));
  if (pDst == nullptr) return 99;
  *pDst = x;
  return 0;
}

static int32_t double_text(const void *pValue, char **pzDst) {
  return store_printed(pzDst, "%.3f", *(const double *)pValue);
}

/* ---- Durations ---- */

static int32_t duration_text(int64_t seconds, char **pzDst) {
  char zText[DURATION_TEXT_SIZE];
  format_duration(seconds, zText, 1);
  return store_text(pzDst, zText);
}

// The cast drops fractions of a second: 59.9 prints as 0:00:59.
static int32_t seconds_text(const void *pValue, char **pzDst) {
  return duration_text(clamp_to_int64(*(const double *)pValue), pzDst);
}

// Scaled to seconds before the clamp, so 1.5 gives 90 and prints 0:01:30, while the missing value
// 1e99 still ends at INT64_MAX.
static int32_t minutes_text(const void *pValue, char **pzDst) {
  return duration_text(clamp_to_int64(60.0 * *(const double *)pValue), pzDst);
}

static int32_t hours_text(const void *pValue, char **pzDst) {
  return duration_text(clamp_to_int64(3600.0 * *(const double *)pValue), pzDst);
}

// Integer division drops the part second: 59999 gives 59 seconds.
static int32_t milliseconds_text(const void *pValue, char **pzDst) {
  return duration_text(*(const int32_t *)pValue / 1000, pzDst);
}

// Splits the seconds into unpadded hours and two-digit minutes and seconds. 3725 gives 1 hour and
// a rest of 125, so mode 1 writes 1:02:05, mode 2 writes 02:05 without the hours and mode 3 writes
// 1:02. Other modes leave zDst unwritten. zDst must hold DURATION_TEXT_SIZE bytes.
int32_t format_duration(int64_t seconds, char *zDst, int32_t mode) {
  int64_t hours = seconds / 3600;
  int64_t rest = seconds % 3600;
  char zHours[24], zMinutes[16], zSeconds[16];
  snprintf(zHours, sizeof zHours, "%" PRId64, hours);
  /* A leading 0 cut to the last two characters: always two digits. */
  snprintf(zMinutes, sizeof zMinutes, "0%d", (int)(rest / 60));
  snprintf(zSeconds, sizeof zSeconds, "0%d", (int)(rest % 60));
  string_keep_right(zMinutes, 2);
  string_keep_right(zSeconds, 2);
  if (mode == 1) snprintf(zDst, DURATION_TEXT_SIZE, "%s:%s:%s", zHours, zMinutes, zSeconds);
  else if (mode == 2) snprintf(zDst, DURATION_TEXT_SIZE, "%s:%s", zMinutes, zSeconds);
  else if (mode == 3) snprintf(zDst, DURATION_TEXT_SIZE, "%s:%s", zHours, zMinutes);
  return 0;
}

/* ---- Characters: 5 ---- */

static int compare_char(const void *pA, const void *pB) {
  // Read as signed char because the signedness of plain char depends on the platform;
  // char_to_double does the same, so order and number agree.
  signed char a = *(const signed char *)pA, b = *(const signed char *)pB;
  return a < b ? -1 : (a > b ? 1 : 0);
}

static int32_t copy_char(void **ppDst, const void *pSrc) {
  char *pDst = (char *)value_block(ppDst, 1);
  if (pDst == nullptr) return 99;
  *pDst = pSrc != nullptr ? *(const char *)pSrc : '\0';
  return 0;
}

static int32_t char_to_double(const void *pValue, double *pOut) {
  *pOut = *(const signed char *)pValue;
  return 0;
}

// Truncates where the integer types add 0.5: 65.9 gives 65. Values are held to -128 to 127 before
// the cast, and NaN ends at 127 because fmin returns its other argument.
static int32_t char_from_double(double x, void **ppDst) {
  char *pDst = (char *)value_block(ppDst, 1);
  if (pDst == nullptr) return 99;
  *pDst = (char)(signed char)fmax(-128.0, fmin(127.0, trunc(x)));
  return 0;
}

static int32_t char_text(const void *pValue, char **pzDst) {
  return store_printed(pzDst, "%c", *(const char *)pValue);
}

/* ---- Strings: 6 ---- */

static int compare_string(const void *pA, const void *pB) {
  int c = strcmp((const char *)pA, (const char *)pB);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Works on a char pointer of its own and writes it back even on failure, when it still holds the
// old block.
static int32_t copy_string(void **ppDst, const void *pSrc) {
  char *zDst = (char *)*ppDst;
  int32_t result = store_text(&zDst, pSrc != nullptr ? (const char *)pSrc : "");
  *ppDst = zDst;
  return result;
}

// Gives a string the index of its equal in the table, appending a copy when there is none. Numbers
// follow first appearance, not the alphabet: "b", "a", "b" in a fresh table give 0, 1, 0. They
// serve for equality, not for sorting, and each lookup scans the table.
static int32_t string_to_double(const void *pValue, double *pOut) {
  const char *zValue = (const char *)pValue;
  for (int32_t i = 0; i < nStringTable; i++) {
    if (strcmp(azStringTable[i], zValue) == 0) {
      *pOut = i;
      return 0;
    }
  }
  char *zCopy = string_duplicate(zValue);
  // sizeof uses only the pointer's type, so azGrown may appear in its own initialiser.
  char **azGrown = zCopy == nullptr ? nullptr
                                    : (char **)grow_or_alloc_array(azStringTable, nStringTable,
                                                                   nStringTable + 1,
                                                                   sizeof *azGrown);
  if (azGrown == nullptr) {
    ne_free(zCopy);
    return 99;
  }
  azStringTable = azGrown;
  azStringTable[nStringTable] = zCopy;
  *pOut = nStringTable++;
  return 0;
}

static int32_t string_from_double(double x, void **ppDst) {
  const char *zEntry = "";
  // The range is tested before the cast and the index. NaN, negatives, fractions such as 1.5 and
  // the missing value 1e99 all fail and take the default text.
  if (x >= 0.0 && x < nStringTable && x == floor(x)) zEntry = azStringTable[(int32_t)x];
  return copy_string(ppDst, zEntry);
}

static int32_t string_text(const void *pValue, char **pzDst) {
  return store_text(pzDst, (const char *)pValue);
}

/* ---- All types ---- */

static int32_t free_value(void **ppValue) {
  ne_free(*ppValue);
  *ppValue = nullptr;
  return 0;
}

typedef struct DatatypeOps {
  int32_t type;                  /* its code */
  DatatypeCompare xCompare;
  DatatypeCopy xCopy;
  DatatypeToDouble xToDouble;
  DatatypeFromDouble xFromDouble;
  DatatypeText xText;
} DatatypeOps;

// Rows are positional and must follow the field order of DatatypeOps. Codes 42 to 44 differ from
// 4, and 45 from 1, only in how they print.
static const DatatypeOps aDatatypeOps[] = {
    {1, compare_int, copy_int, int_to_double, int_from_double, int_text},
    {2, compare_int, copy_int, int_to_double, int_from_double, long_text},
    {4, compare_doubles_asc, copy_double, double_to_double, double_from_double, double_text},
    {5, compare_char, copy_char, char_to_double, char_from_double, char_text},
    {6, compare_string, copy_string, string_to_double, string_from_double, string_text},
    {7, compare_int, copy_int, int_to_double, int_from_double, int_text},
    {42, compare_doubles_asc, copy_double, double_to_double, double_from_double, seconds_text},
    {43, compare_doubles_asc, copy_double, double_to_double, double_from_double, minutes_text},
    {44, compare_doubles_asc, copy_double, double_to_double, double_from_double, hours_text},
    {45, compare_int, copy_int, int_to_double, int_from_double, milliseconds_text},
};

static const DatatypeOps *datatype_ops(int32_t type) {
  for (const DatatypeOps &ops : aDatatypeOps) {
    if (ops.type == type) return &ops;
  }
  return nullptr;
}

// Like the other getters, returns 1 for a code without a row and leaves *pOp as it was, so the
// result must be checked before the call through it.
int32_t get_compare_op(int32_t type, DatatypeCompare *pOp) {
  const DatatypeOps *p = datatype_ops(type);
  if (p == nullptr) return 1;
  *pOp = p->xCompare;
  return 0;
}

int32_t get_copy_op(int32_t type, DatatypeCopy *pOp) {
  const DatatypeOps *p = datatype_ops(type);
  if (p == nullptr) return 1;
  *pOp = p->xCopy;
  return 0;
}

int32_t get_to_double_op(int32_t type, DatatypeToDouble *pOp) {
  const DatatypeOps *p = datatype_ops(type);
  if (p == nullptr) return 1;
  *pOp = p->xToDouble;
  return 0;
}

int32_t get_from_double_op(int32_t type, DatatypeFromDouble *pOp) {
  const DatatypeOps *p = datatype_ops(type);
  if (p == nullptr) return 1;
  *pOp = p->xFromDouble;
  return 0;
}

int32_t get_text_op(int32_t type, DatatypeText *pOp) {
  const DatatypeOps *p = datatype_ops(type);
  if (p == nullptr) return 1;
  *pOp = p->xText;
  return 0;
}

int32_t get_free_op(int32_t type, DatatypeFree *pOp) {
  // The operation does not depend on the type, but an unknown code is still refused as in the
  // other getters.
  if (datatype_ops(type) == nullptr) return 1;
  *pOp = free_value;
  return 0;
}

// Separate from the operations table: code 3 counts as numeric yet has no row, and 5 and 6 convert
// to double without being numeric. A new type code needs both places considered.
int32_t datatype_is_numeric(int32_t type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 7: case 42: case 43: case 44: case 45:
      return 1;
    default:
      return 0;
  }
}

int32_t digit_value(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

/* ---- Surface records ---- */

int32_t copy_surface_record(int32_t iDst, int32_t iSrc) {
  SurfaceRec *pDst = &surface_records[iDst];
  const SurfaceRec *pSrc = &surface_records[iSrc];
  memcpy(pDst->range, pSrc->range, sizeof pDst->range);
  memcpy(pDst->further, pSrc->further, sizeof pDst->further);
  for (int32_t k = 0; k < STENCIL_KIND_COUNT; k++) {
    pDst->outlines[k] = nullptr;
    pDst->outline_counts[k] = 0;
    int32_t n = pSrc->outline_counts[k];
    if (n < 1) continue;
    StencilOutlineRec **aList = (StencilOutlineRec **)ne_calloc((size_t)n, sizeof *aList);
    if (aList == nullptr) return 99;
    // Attached before it is filled, so that a later failure leaves the list reachable through the
    // record.
    pDst->outlines[k] = aList;
    for (int32_t i = 0; i < n; i++) {
      StencilOutlineRec *pCopy = (StencilOutlineRec *)ne_calloc(1, sizeof *pCopy);
      if (pCopy == nullptr) return 99;
      init_outline(pCopy);
      const int32_t rc = copy_outline(pSrc->outlines[k][i], pCopy);
      aList[i] = pCopy;
      // Raised one entry at a time so that the count covers only filled entries: if the allocation
      // for i = 2 fails, it stands at 2.
      pDst->outline_counts[k] = i + 1;
      if (rc != 0) return 99;  /* the short copy stays in the list, to be freed with it */
    }
  }
  return 0;
}
