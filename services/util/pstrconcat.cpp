/*
 * pstrconcat.cpp: joining length-prefixed strings within 255 characters (see pstrconcat.h).
 */
#include "services/util/pstrconcat.h"

#include <string.h>

#include "platform/toolbox/resources.h"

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

void makeQuotedNameMsg(const char *name, StringPtr out) {
  unsigned char quoted[256];
  size_t n = name ? strlen(name) : 0;
  if (n > 253) n = 253;
  quoted[0] = (unsigned char)(n + 2);
  quoted[1] = '\'';
  if (n) memcpy(quoted + 2, name, n);
  quoted[n + 2] = '\'';
  GetIndString(out, 1004, 7);
  /* The word and the quoted name are two words of the message: "Pattern 'FRONT'". */
  if (out[0] > 0 && out[0] < 255 && out[out[0]] != ' ') out[++out[0]] = ' ';
  concatPStrMax(out, quoted, out);
}
