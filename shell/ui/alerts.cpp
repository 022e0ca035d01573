/*
 * alerts.cpp: provisional internalMessage and errorMessage that record and print.
 *
 * Owns the log of the last kAlertLogKeep messages. The alert templates, string lists and the
 * modal alert loop belong to the shell's alert family and replace these bodies when it is
 * built; nothing here draws.
 */
#include "shell/ui/alerts.h"

#include <stdio.h>
#include <string.h>

#include "platform/toolbox/pstrings.h"

namespace {

/* Enough for any single test to see every message it provoked; older ones are overwritten. */
constexpr long kAlertLogKeep = 64;

AlertLogRec gAlertLog[kAlertLogKeep];  /* ring of the most recent messages */
long gAlertLogTotal = 0;               /* messages recorded since the last clear */

void recordAlert(short kind, short entry, ConstStringPtr text) {
  AlertLogRec *pRec = &gAlertLog[gAlertLogTotal % kAlertLogKeep];
  pRec->kind = kind;
  pRec->entry = entry;
  pRec->text[0] = 0;
  if (text != nullptr) memcpy(pRec->text, text, (size_t)text[0] + 1);
  gAlertLogTotal++;
  fprintf(stderr, "%s %d: %.*s\n", kind == kAlertLogInternal ? "Internal Message:" : "Error",
          (int)entry, (int)pRec->text[0], (const char *)pRec->text + 1);
}

}  // namespace

void internalMessage(ConstStringPtr text) { recordAlert(kAlertLogInternal, 0, text); }

void internalMessageC(const char *text) {
  Str255 pascal;
  CopyCStringToPascal(text, pascal);
  internalMessage(pascal);
}

void errorMessage(short n, ConstStringPtr param) {
  if (n < 0) {
    internalMessage(param);
    return;
  }
  recordAlert(kAlertLogError, n, param);
}

long alertLogCount(void) { return gAlertLogTotal; }

Boolean alertLogGet(long index, AlertLogRec *out) {
  if (index < 0 || index >= gAlertLogTotal || index < gAlertLogTotal - kAlertLogKeep) return 0;
  *out = gAlertLog[index % kAlertLogKeep];
  return 1;
}

void alertLogClear(void) { gAlertLogTotal = 0; }
