/*
 * gradedseam.cpp: provisional graded cut lines (see gradedseam.h).
 */
#include "geometry/gradedseam.h"

#include "platform/toolbox/pstrings.h"
#include "shell/ui/alerts.h"

int rebuildGradedCutLines(PatRec **) {
  Str255 text;
  CopyCStringToPascal("rebuildGradedCutLines: graded cut lines not supported yet", text);
  internalMessage(text);
  return 0;
}
