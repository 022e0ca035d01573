/*
 * dirmarks.h: two optional displays of the marker pane. The outline direction marks show where
 * each placed piece's outline starts and which way it runs (a blue square and arrow, and a red
 * dot with a second arrow at its first start-marked point); pieces whose garment asks for side
 * arrows get two vertical arrows beside the outline instead. The cut order, shown while the cut
 * order tool is current, joins the label points of the pieces in placement order by a path with
 * an arrow head on each step, a rose X at the first piece and a bar (a circle for a set-aside
 * garment) at the others.
 *
 * Owns these routines; mrkdraw.cpp decides when they run.
 */
#ifndef VESTAMO_MARKER_APP_DRAW_DIRMARKS_H
#define VESTAMO_MARKER_APP_DRAW_DIRMARKS_H

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatInstance;
struct PiecePolyRec;

void drawOutlineDirection(PatInstance **piece);
/* The model point (relative to the outline) where side arrows start: where a horizontal ray at
   the outline's middle height first meets it, from the right for codes 1 and 2, else from the
   left. False when the ray meets nothing (the middle of the box then). */
bool getSideArrowStart(PatInstance **piece, int outerOnly, DPoint *out);
/* The three pixel points of the arrow head of the step from model point p to model point q. */
void makeDirectionArrowHead(DPoint p, DPoint q, Point *tip, Point *barb1, Point *barb2);
void makeOrderArrowHead(DPoint p, DPoint q, Point *tip, Point *barb1, Point *barb2);
/* The first point after point 0 that carries the start mark, or -1. */
int32_t findFirstFlaggedPoint(const PiecePolyRec *poly);
void drawCutOrder(void);

#endif
