/*
 * dartgrade.cpp: provisional dart grading (see dartgrade.h).
 */
#include "geometry/dartgrade.h"

#include "platform/toolbox/pstrings.h"
#include "shell/ui/alerts.h"

int gradeDartsForSize(VertexRec *, VertexRec *, VertexRec *, VertexRec *, int32_t) {
  internalMessageC("gradeDartsForSize: dart grading not supported yet");
  return 0;
}
