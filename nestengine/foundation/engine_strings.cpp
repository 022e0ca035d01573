/*
 * engine_strings.cpp: string helpers, get_word and is_nan of the engine.
 *
 * Owns get_word's static buffer.
 */
#include "nestengine/foundation/engine_strings.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

char *string_duplicate(const char *zText) {
  size_t n = strlen(zText) + 1;
  char *zCopy = (char *)ne_malloc(n);
  if (zCopy) memcpy(zCopy, zText, n);
  return zCopy;
}

char *string_keep_right(char *zText, int32_t n) {
  size_t len = strlen(zText);
  // The regions can overlap, hence memmove; the extra byte carries the terminator along. With n =
  // 2, "abcdef" becomes "ef"; a negative n or a text no longer than n changes nothing.
  if (n >= 0 && len > (size_t)n) memmove(zText, zText + len - (size_t)n, (size_t)n + 1);
  return zText;
}

char *remove_char_from_string(char *zText, char c) {
  if (c == '\0') return zText;
  char *zOut = zText;
  // Compacts in place: zOut never gets ahead of z, so no character is overwritten before it is
  // read.
  for (const char *z = zText; *z; z++) {
    if (*z != c) *zOut++ = *z;
  }
  *zOut = '\0';
  return zText;
}

int32_t strip_trailing_zeros(char *zNumber) {
  char *zPoint = strchr(zNumber, '.');
  // Without a point the zeros are significant: "100" must stay "100".
  if (zPoint == nullptr) return 0;
  /* Keep at least one digit behind the point. */
  char *zEnd = zNumber + strlen(zNumber);
  while (zEnd - zPoint > 2 && zEnd[-1] == '0') *--zEnd = '\0';
  return 0;
}

static bool is_word_gap(char c, char separator) { return c == ' ' || c == separator; }

int32_t get_word(const char *zLine, char separator, int32_t k, char **pzWord) {
  static char zWord[NEST_WORD_BUFFER_SIZE];
  zWord[0] = '\0';
  *pzWord = zWord;
  size_t len = strlen(zLine);
  if (len < 2) return 1;

  const char *zStart = nullptr;
  // A word at the very start has no gap before it for the loop to find, so it is counted here.
  int32_t nWords = is_word_gap(zLine[0], separator) ? 0 : 1;
  if (nWords == k) zStart = zLine;
  /* A gap followed by a non-gap starts the next word. */
  for (size_t i = 0; zStart == nullptr && i + 1 < len; i++) {
    // Adjacent gaps count as one, so empty fields get no number: in "a;;b" with ';' the second
    // word is "b".
    if (is_word_gap(zLine[i], separator) && !is_word_gap(zLine[i + 1], separator)) {
      nWords++;
      if (nWords == k) zStart = zLine + i + 1;
    }
  }
  if (zStart == nullptr) return 1;

  size_t n = 0;
  while (zStart[n] && zStart[n] != '\n' && !is_word_gap(zStart[n], separator) &&
         n + 1 < sizeof zWord) {
    zWord[n] = zStart[n];
    n++;
  }
  zWord[n] = '\0';
  return 0;
}

int32_t is_nan(double value) { return isnan(value) ? 1 : 0; }
