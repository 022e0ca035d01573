/*
 * twins.cpp: provisional twin pieces of imports (see twins.h).
 */
#include "design/exchange/twins.h"

#include "patmodel/pattern.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"

void moveHiddenTwinPats(PatRec **pat, double dx, double dy) {
  (void)dx;
  (void)dy;
  if (!pat || !(*pat)->importInfo) return;
  internalMessageC("moveHiddenTwinPats: import twins not supported yet");
}
