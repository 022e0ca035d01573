/*
 * placed.cpp: placed pieces (see placed.h).
 */
#include "marker/model/placed.h"

#include "marker/model/mrkdoc.h"
#include "platform/toolbox/memory.h"

void disposePatInstance(PatInstance **piece, MrkDoc **doc) {
  if (!piece) return;
  DisposeHandle((Handle)piece);
  if (doc) (*doc)->instanceCount--;
}
