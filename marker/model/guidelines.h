/*
 * guidelines.h: the marker's guide lines. Only their mirror is declared so far, for the mirror
 * of the whole marker: until the guide lines are built it records itself in the command trace
 * and moves nothing.
 *
 * Owns the guide lines.
 */
#ifndef VESTAMO_MARKER_MODEL_GUIDELINES_H
#define VESTAMO_MARKER_MODEL_GUIDELINES_H

#include "platform/toolbox/types.h"

struct GuideLineRec;

/* With alongX false every fixed-y line of the list goes to 2 cy - its position, with alongX
   true every fixed-x line to 2 cx - its position. */
void mirrorGuideLines(GuideLineRec **list, double cx, double cy, int alongX);

#endif
