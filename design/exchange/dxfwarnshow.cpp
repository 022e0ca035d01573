/*
 * dxfwarnshow.cpp: the collected warnings shown as internal messages (see dxfwarnshow.h).
 */
#include "design/exchange/dxfwarnshow.h"

#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"

void showWarningSlots(const DxfWarningSlot *slots, int count) {
  if (!slots) return;
  for (int i = 0; i < count; i++) {
    if (!slots[i].raised) continue;
    Str255 names;
    CopyCStringToPascal(slots[i].names, names);  /* at most 255 bytes */
    internalMessage2(slots[i].text, names);
  }
}

void showImportWarnings(void) { showWarningSlots(gDxfWarnings.slots, kDxfWarningSlots); }
