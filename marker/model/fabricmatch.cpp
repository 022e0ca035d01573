/*
 * fabricmatch.cpp: the matching rule of fabric names (see fabricmatch.h).
 */
#include "marker/model/fabricmatch.h"

#include <string.h>

bool isFabricMatch(const char *a, const char *b) {
  const char *x = a ? a : "", *y = b ? b : "";
  return strcmp(x, kVariousFabrics) == 0 || strcmp(x, y) == 0;
}
