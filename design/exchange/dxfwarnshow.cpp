/*
 * dxfwarnshow.cpp: the collected warnings shown as internal messages (see dxfwarnshow.h).
 */
#include "design/exchange/dxfwarnshow.h"

#include <string>

#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"

void showWarningSlots(const DxfWarningSlot *slots, int count) {
  if (!slots) return;
  for (int i = 0; i < count; i++) {
    if (!slots[i].raised) continue;
    /* A blank before the names keeps them apart from the text where both run on one line
       (the alert log, standard error). */
    Str255 names;
    std::string spaced = slots[i].names[0] ? std::string(" ") + slots[i].names : std::string();
    /* Once per cause, with how often it was met. */
    if (slots[i].count > 1) spaced += " (" + std::to_string(slots[i].count) + " times)";
    CopyCStringToPascal(spaced.c_str(), names);  /* at most 255 bytes */
    internalMessage2(slots[i].text, names);
  }
}

void showImportWarnings(void) { showWarningSlots(gDxfWarnings.slots, kDxfWarningSlots); }
