/*
 * memfail.cpp: the shared out-of-memory flag, allocFailed, reportResError, reportMemFailure and
 * fatalIfNil (see memfail.h).
 */
#include "services/ui/memfail.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"

// Handles failed allocations along two paths. allocFailed only records a nil block in gMemFailed,
// and reportMemFailure later shows at most one alert for however many were recorded, while
// fatalIfNil alerts at once. reportResError stands apart: it reads MemError and leaves the flag
// alone.
int32_t gMemFailed = 0;

int allocFailed(const void *block) {
  if (block != nullptr) return 0;
  gMemFailed = 1;
  return 1;
}


int reportResError(void) {
  OSErr err = MemError();
  if (err == noErr) return 0;
  char zNumber[16];
  int nLen = snprintf(zNumber, sizeof zNumber, "%d", (int)err);
  Str255 param;
  param[0] = (unsigned char)nLen;
  memcpy(param + 1, zNumber, (size_t)nLen);
  errorMessage(kErrOutOfMemoryNumber, param);
  return 1;
}

void reportMemFailure(int which) {
  if (!gMemFailed) return;
  const unsigned char aEmpty[] = {0};
  if (which == 1) errorMessage(kErrMemAfterCommand, aEmpty);
  else if (which == 0) errorMessageNote(kErrOutOfMemoryNumber, aEmpty);
  // A which other than 0 or 1 reaches this line too, so it clears the flag without an alert.
  gMemFailed = 0;
}

/* Shown when neither manager reports why the block is missing. */
static const long kFatalUnknown = 1000;

int fatalIfNil(const void *block) {
  if (block != nullptr) return 0;
  // Both codes are read before the first alert, since showing one may use either manager and
  // replace its result.
  OSErr resErr = ResError();
  OSErr memErr = MemError();
  if (resErr != noErr) fatalErrorAlert(resErr);
  if (memErr != noErr) fatalErrorAlert(memErr);
  fatalErrorAlert(kFatalUnknown);
  return 1;
}
