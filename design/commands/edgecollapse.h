/*
 * edgecollapse.h: collapsing an outline edge onto one of its end vertices (menu 1004 item 15,
 * then a click on the end to keep; command 36, edit mode 71).
 *
 * The removed vertex goes with its two edges; the new edge from its other neighbour takes the
 * shape, seam widths and data of the removed vertex's other edge and ends on the kept vertex.
 * Outline vertices carrying the mark flag (kVFlagMark) follow the collapse: each keeps its
 * place relative to its neighbour and the removed vertex, now the kept one.
 *
 * Owns the collapse command and mode 71's click and finish.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_EDGECOLLAPSE_H
#define VESTAMO_DESIGN_COMMANDS_EDGECOLLAPSE_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct EdgeRec;

enum { kModeCollapse = 71, kCodeCollapse = 36 };

/* The one selected edge with both ends unmarked in the run of selected edges around the first
   selected visible edge; nil when there is not exactly one. */
EdgeRec *findEdgeToCollapse(void);
/* Checks the edge and starts mode 71 (beeps 81, 44, 13, 61, 62 or 47 when refused). 1 when the
   mode started. */
long doCollapseEdgeCmd(void);
/* Mode 71's click: the end of the stored edge under the click is kept (beep 80 elsewhere). */
long pickCollapseEnd(Point where, DPoint pt, int16_t modifiers);
/* The collapse itself; keepStart 1 keeps e's start vertex. 1. */
int collapseEdge(EdgeRec *e, int keepStart);
void endCollapseMode(void);

#endif
