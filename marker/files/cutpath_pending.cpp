/*
 * cutpath_pending.cpp: the knife path of a placed piece until its module is built. No knife
 * strokes are written for any piece; the first piece of each file reports it once through the
 * command trace and the "not available yet" beep, so that nobody takes such a file for a
 * complete one. The cut polygons are not needed without a knife path.
 */
#include "marker/files/cutpath.h"

#include "services/menubar/cmdtrace.h"

int cutPlacedPiece(PatInstance **, int32_t *pieceNumber) {
  if (*pieceNumber == 1) notBuiltCmd("cutPlacedPiece");
  (*pieceNumber)++;
  return 1;
}

int prepareCutPolys(MrkDoc **) { return 1; }

void disposeCutPolys(MrkDoc **) {}
