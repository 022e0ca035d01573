/*
 * proprules.cpp: provisional proportional mapping; reports that it is not built.
 *
 * Leaves the real mapping to the module of proportional and relative grade rules.
 */
#include "patmodel/proprules.h"

#include "shell/ui/alerts.h"

static const unsigned char kNoMap[] = "\x2C" "mapPtToSegment: proportional rules not built";
static_assert(sizeof kNoMap == 0x2C + 2, "length byte of kNoMap");

int mapPtToSegment(DPoint, DPoint, DPoint, DPoint, DPoint, DPoint *) {
  internalMessage(kNoMap);
  return 0;
}
