/*
 * progress.cpp: the provisional progress record (see progress.h).
 */
#include "storage/files/progress.h"

#include "storage/files/docstream.h"

Boolean gProgressOpen = 0;
long gProgressTotal = 0;
long gProgressDone = 0;

void openProgressDlog(ConstStringPtr text, short ref, long total) {
  (void)text;
  if (ref != 0) {
    const DocStreamRec *pStream = docStreamOf(ref);
    long nEOF = 0;
    if (pStream && pStream->xGetEOF(pStream->pCtx, &nEOF) == noErr) total = nEOF;
  }
  gProgressTotal = total;
  gProgressDone = 0;
  gProgressOpen = 1;
}

void advanceProgress(long n) {
  if (gProgressOpen) gProgressDone += n;
}

void closeProgressDlog(void) { gProgressOpen = 0; }
