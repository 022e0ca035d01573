/*
 * sizename.cpp: bounded copies of size names.
 *
 * Names are handled as bytes in UTF-8; a cut that would fall inside a multi-byte sequence moves
 * back to the sequence's first byte, so a shortened name is still a valid string to draw and to
 * compare. In a single-byte character set every byte below 0x80 is a character of its own, so
 * the same rule never cuts a plain name short by more than needed.
 *
 * Owns nothing beyond the copies it returns; the alert text is in the error string list.
 */
#include "patmodel/sizename.h"

#include <stdio.h>

#include <string.h>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

/* A continuation byte of a UTF-8 sequence (10xxxxxx) cannot start a character. */
static int isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

/* Length of src kept in a stored name: all of it when it fits, else the longest prefix of at
   most kSizeNameMax bytes that ends on a character boundary. */
static size_t keptNameLength(const char *src, int *shortened) {
  size_t n = strnlen(src, (size_t)kSizeNameMax + 1);
  *shortened = n > (size_t)kSizeNameMax;
  if (!*shortened) return n;
  n = (size_t)kSizeNameMax;
  while (n > 0 && isContinuationByte((unsigned char)src[n])) n--;
  return n;
}

int fitSizeName(char *dst, const char *src, uint8_t *told) {
  if (src == nullptr) src = "";
  int shortened = 0;
  size_t n = keptNameLength(src, &shortened);
  memmove(dst, src, n);
  dst[n] = 0;
  if (shortened && told != nullptr && *told == 0) {
    Str255 param;
    CopyCStringToPascal(dst, param);
    errorMessage(kErrSizeNameShortened, param);
    *told = 1;
  }
  return shortened;
}

char *dupSizeName(const char *src, uint8_t *told) {
  char *name = NewPtr(kSizeNameBytes);
  if (allocFailed(name)) return nullptr;
  fitSizeName(name, src, told);
  return name;
}

static void joinedName(char *joined, size_t bytes, const char *a, const char *b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  snprintf(joined, bytes, "%s%s%s", a, *a && *b ? "-" : "", b);
}

char *joinSizeNames(const char *a, const char *b, uint8_t *told) {
  char joined[2 * kSizeNameBytes + 2];
  joinedName(joined, sizeof joined, a, b);
  return dupSizeName(joined, told);
}

void joinSizeNamesInto(char *dst, const char *a, const char *b, uint8_t *told) {
  char joined[2 * kSizeNameBytes + 2];
  joinedName(joined, sizeof joined, a, b);
  fitSizeName(dst, joined, told);
}

void disposeSizeName(char **name) {
  DisposePtr(*name);
  *name = nullptr;
}
