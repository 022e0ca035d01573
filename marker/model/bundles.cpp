/*
 * bundles.cpp: bundles of the piece entries (see bundles.h).
 */
#include "marker/model/bundles.h"

#include "marker/model/mgarment.h"
#include "services/menubar/cmdtrace.h"

int makeGarmentCopyCounts(MPieceRec **entry) {
  traceCmd("makeGarmentCopyCounts", entry ? (*entry)->id : -1, 0, 0, 0);
  return 0;
}
