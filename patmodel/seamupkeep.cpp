/*
 * seamupkeep.cpp: seam upkeep after edits (see seamupkeep.h).
 */
#include "patmodel/seamupkeep.h"

#include "patmodel/pattern.h"
#include "shell/ui/alerts.h"
#include "shell/util/pstrconcat.h"

void reportSeamError(PatRec **pat, int code) {
  short entry;
  switch (code) {
    case kSeamErrBuild: entry = ((*pat)->seamMode & kSeamExchanged) ? 34 : 47; break;
    case kSeamErrGrade: entry = 46; break;
    case kSeamErrExchange: entry = 51; break;
    default: return;
  }
  Str255 param;
  makeQuotedNameMsg((*pat)->name, param);
  errorMessage(entry, param);
}
