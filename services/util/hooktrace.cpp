/*
 * hooktrace.cpp: the command trace file and the hook defaults' record (see hooktrace.h).
 */
#include "services/util/hooktrace.h"

#include <stdlib.h>

FILE *commandTraceFile(void) {
  static bool bTried = false;
  static FILE *pFile = nullptr;
  if (!bTried) {
    bTried = true;
    const char *zPath = getenv("VESTAMO_COMMAND_TRACE");
    if (zPath && *zPath) pFile = fopen(zPath, "a");
  }
  return pFile;
}

void traceHookDefault(const char *zName) {
  if (FILE *pFile = commandTraceFile()) {
    fprintf(pFile, "hookDefault %.39s 0 0 0 0\n", zName ? zName : "");
    fflush(pFile);
  }
}
