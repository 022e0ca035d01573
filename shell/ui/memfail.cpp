/*
 * memfail.cpp: the shared out-of-memory flag, allocFailed and reportResError.
 *
 * Owns gMemFailed. Showing the alert is left to errorMessage (alerts.cpp); clearing the flag to
 * reportMemFailure, which arrives with the rest of the alerts family.
 */
#include "shell/ui/memfail.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "shell/ui/alerts.h"

int32_t gMemFailed = 0;

int allocFailed(const void *block) {
  if (block != nullptr) return 0;
  gMemFailed = 1;
  return 1;
}

/* Entry 3 of the error string list: out of memory, with the result code as its parameter. */
static const short kErrOutOfMemory = 3;

int reportResError(void) {
  OSErr err = MemError();
  if (err == noErr) return 0;
  char zNumber[16];
  int nLen = snprintf(zNumber, sizeof zNumber, "%d", (int)err);
  Str255 param;
  param[0] = (unsigned char)nLen;
  memcpy(param + 1, zNumber, (size_t)nLen);
  errorMessage(kErrOutOfMemory, param);
  return 1;
}

namespace {

int quitAtOnce(void) {
  exit(1);
}

/* Alert 500 with the number as its parameter; then the fatal quit. */
void fatalErrorAlert(long n) {
  fprintf(stderr, "Fatal error %ld: the program cannot continue.\n", n);
  gpFatalQuit();
}

}  // namespace

FatalQuitProcPtr gpFatalQuit = quitAtOnce;

int fatalIfNil(const void *block) {
  if (block != nullptr) return 0;
  /* Both codes are read before the first alert, which may itself load resources. */
  OSErr resErr = ResError(), memErr = MemError();
  if (resErr != noErr) fatalErrorAlert(resErr);
  if (memErr != noErr) fatalErrorAlert(memErr);
  fatalErrorAlert(1000);
  return 1;
}
