/*
 * constrtool.h: the construction-line tool (tool 5): a line through two clicked points, or,
 * in a line snap mode (0 to 3), the snap mode's line through the one click.
 *
 * There is no cancel key: the tool ends with a second point or by a switch to a line snap
 * mode (the snap buttons) while the band is out.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_TOOLS_CONSTRTOOL_H
#define VESTAMO_DESIGN_TOOLS_CONSTRTOOL_H

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct RubberBandRec;

/* 1 when a line was added to the current document, else 0. */
int trackConstrLineTool(DPoint start);
/* The second click at the window point p: constrained, snapped and, with snapping off, put on
   a vertex under it (pending translation included); 1 when accepted. */
int acceptConstrLineEnd(RubberBandRec *band, Point p, DPoint *out);

#endif
