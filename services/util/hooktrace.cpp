/*
 * hooktrace.cpp: the command trace file and the hook defaults' record (see hooktrace.h).
 */
#include "services/util/hooktrace.h"

#include <stdlib.h>

FILE *settingTraceFile(const char *zSetting, bool *pTried, FILE **ppFile) {
  // The attempt is marked before the open, so an absent setting or a failed fopen is not tried
  // again; later calls return what *ppFile holds.
  if (!*pTried) {
    *pTried = true;
    const char *zPath = getenv(zSetting);
    if (zPath && *zPath) *ppFile = fopen(zPath, "a");
  }
  return *ppFile;
}

FILE *commandTraceFile(void) {
  static bool bTried = false;
  static FILE *pFile = nullptr;
  return settingTraceFile("VESTAMO_COMMAND_TRACE", &bTried, &pFile);
}

void traceHookDefault(const char *zName) {
  if (FILE *pFile = commandTraceFile()) {
    fprintf(pFile, "hookDefault %.39s 0 0 0 0\n", zName ? zName : "");
    // Flushed after the record, so the line is not lost if the program crashes later.
    fflush(pFile);
  }
}
