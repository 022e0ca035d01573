/*
 * pstrconcat.cpp: joining length-prefixed strings within 255 characters (see pstrconcat.h).
 */
#include "shell/util/pstrconcat.h"

#include <string.h>

void concatPStrMax(ConstStringPtr first, ConstStringPtr second, StringPtr result) {
  /* Joined in a scratch buffer so that result may alias either argument. */
  unsigned char joined[256];
  int nFirst = first[0];
  int nSecond = second[0];
  if (nSecond > 255 - nFirst) nSecond = 255 - nFirst;
  memcpy(joined + 1, first + 1, (size_t)nFirst);
  memcpy(joined + 1 + nFirst, second + 1, (size_t)nSecond);
  joined[0] = (unsigned char)(nFirst + nSecond);
  memcpy(result, joined, (size_t)joined[0] + 1);
}

void concatPStr(ConstStringPtr first, ConstStringPtr second, StringPtr result) {
  concatPStrMax(first, second, result);
}
