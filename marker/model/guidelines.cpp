/*
 * guidelines.cpp: the marker's guide lines (see guidelines.h).
 */
#include "marker/model/guidelines.h"

#include "services/menubar/cmdtrace.h"

void mirrorGuideLines(GuideLineRec **list, double cx, double cy, int alongX) {
  traceCmd("mirrorGuideLines", list ? 1 : 0, (int32_t)cx, (int32_t)cy, alongX);
}
