/*
 * patview.cpp: the current document's zoom and a pattern's pending translation, read from the
 * document and pattern records for the geometry code.
 */
#include "patmodel/patview.h"

#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "services/ui/alerts.h"

static const unsigned char kNoDoc[] = "\x22" "getCurDocZoom: no current document";
static_assert(sizeof kNoDoc == 0x22 + 2, "length byte of kNoDoc");

int getCurDocZoom(double *zoom) {
  if (gCurPatDoc == nullptr || (**gCurPatDoc).state == nullptr) {
    internalMessage(kNoDoc);
    return 0;
  }
  *zoom = (**(**gCurPatDoc).state).zoom;
  return 1;
}

int getPatPendingOffset(PatRec **pat, DPoint *offset) {
  *offset = pat ? (**pat).pendingOffset : makeDPt(0, 0);
  return 1;
}
