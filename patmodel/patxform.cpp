/*
 * patxform.cpp: provisional stand-in of the pattern transformations (see patxform.h).
 */
#include "patmodel/patxform.h"

#include "shell/ui/alerts.h"

void rotatePatGeometry(PatRec **, DPoint, double, double) {
  internalMessageC("rotatePatGeometry: pattern rotation is not built yet");
}
