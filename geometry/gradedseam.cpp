/*
 * gradedseam.cpp: provisional graded cut lines (see gradedseam.h).
 */
#include "geometry/gradedseam.h"

#include "platform/toolbox/pstrings.h"
#include "shell/ui/alerts.h"

int rebuildGradedCutLines(PatRec **) {
  internalMessageC("rebuildGradedCutLines: graded cut lines not supported yet");
  return 0;
}
