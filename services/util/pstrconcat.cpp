/*
 * pstrconcat.cpp: joining length-prefixed strings within 255 characters (see pstrconcat.h).
 */
#include "services/util/pstrconcat.h"

#include <string.h>

#include "platform/toolbox/resources.h"
#include "services/util/program.h"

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
  /* The word for the object: design's list holds "Pattern" in entry 7; marker's entry 7 is a
     column title of its quantities table, its word for a pattern is entry 27 ("Piece"). */
  GetIndString(out, 1004, gProgram == kProgramMarker ? 27 : 7);
  /* The word and the quoted name are two words of the message: "Pattern 'FRONT'". */
  const int blank = out[0] > 0 && out[out[0]] != ' ' ? 1 : 0;
  unsigned char quoted[256];
  size_t n = name ? strlen(name) : 0;
  if (n > (size_t)(253 - blank)) n = (size_t)(253 - blank);
  quoted[0] = (unsigned char)(n + 2 + blank);
  if (blank) quoted[1] = ' ';
  quoted[1 + blank] = '\'';
  if (n) memcpy(quoted + 2 + blank, name, n);
  quoted[n + 2 + blank] = '\'';
  concatPStrMax(out, quoted, out);
}
