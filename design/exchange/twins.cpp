/*
 * twins.cpp: the hidden twins of an imported piece follow it (see twins.h).
 */
#include "design/exchange/twins.h"

#include <string.h>

#include "design/exchange/dxftranslate.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"

void moveHiddenTwinPats(PatRec **pat, double dx, double dy) {
  if (!pat || !gCurPatDoc) return;
  const char *piece = dxfPatText(pat, kDxfInfoPieceName);
  if (!piece[0]) return;
  for (PatRec **q = (*gCurPatDoc)->firstPat; q; q = (*q)->next) {
    if (q == pat || !((*q)->attrs & kAttrLocked) || strcmp(dxfPatText(q, kDxfInfoPieceName), piece) != 0)
      continue;
    const DPoint at = (*q)->pendingOffset;
    setPatOffset(q, at.x + dx, at.y + dy);
    moveCopiesWithPat(q, dx, dy);
  }
}
