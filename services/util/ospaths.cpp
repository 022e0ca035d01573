/*
 * ospaths.cpp: colon form and host paths (see ospaths.h).
 */
#include "services/util/ospaths.h"

namespace {

/* Characters of the root part: the leading '/' of an absolute host path. */
long rootLength(long len, const unsigned char *chars) { return len > 0 && chars[0] == '/' ? 1 : 0; }

void replaceAfterRoot(long len, unsigned char *chars, unsigned char from, unsigned char to) {
  if (!chars) return;
  for (long i = rootLength(len, chars); i < len; i++) {
    if (chars[i] == from) chars[i] = to;
  }
}

}  // namespace

void macPathToWinPath(long len, unsigned char *chars) { replaceAfterRoot(len, chars, ':', '/'); }

void winPathToMacPath(long len, unsigned char *chars) { replaceAfterRoot(len, chars, '/', ':'); }
