/*
 * ibatranslate.cpp: the IBA translation (see ibatranslate.h).
 *
 * PROVISIONAL: the translation into a pattern is not built yet; buildIbaPattern records itself
 * in the command trace, reports "not available yet" by a named alert and makes nothing.
 */
#include "design/exchange/ibatranslate.h"

#include "services/menubar/cmdtrace.h"

int buildIbaPattern(const char *alertName, const IbaTables *tables) {
  traceCmd("buildIbaPattern", tables ? tables->entityCount : 0, 0, 0, 0);
  ibaNamedAlert(alertName, "not available yet");
  return 0;
}
