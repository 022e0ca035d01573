/*
 * patview.cpp: provisional answers about the current document's view and a pattern's pending
 * translation.
 *
 * Leaves the document and pattern records to the modules that build them.
 */
#include "patmodel/patview.h"

#include "shell/ui/alerts.h"

static const unsigned char kNoDoc[] = "\x2A" "getCurDocZoom: pattern documents not built";
static_assert(sizeof kNoDoc == 0x2A + 2, "length byte of kNoDoc");
static const unsigned char kNoPat[] = "\x2E" "getPatPendingOffset: pattern records not built";
static_assert(sizeof kNoPat == 0x2E + 2, "length byte of kNoPat");

int getCurDocZoom(double *) {
  internalMessage(kNoDoc);
  return 0;
}

int getPatPendingOffset(PatRec **pat, DPoint *offset) {
  *offset = makeDPt(0, 0);
  if (pat == nullptr) return 1;
  internalMessage(kNoPat);
  return 0;
}
