/*
 * innerpttool.h: the inner point tool (402): a click on a pattern adds an inner point there, a
 * shift-click on an inner point takes it away, each an undoable command (17 add, 18 remove);
 * the removal of the selected inner points that Clear runs; and the ring test the selection
 * model uses.
 *
 * Inner points are kind-3 vertices in their pattern's ring (patmodel/innerpts.h), stored
 * relative to the pattern: a click on a pattern drawn with a pending translation adds the
 * point where the user clicked. A point used by a dart carries both dart marks and is never
 * removed here.
 *
 * Owns these routines and the callbacks of commands 17 and 18.
 */
#ifndef VESTAMO_DESIGN_TOOLS_INNERPTTOOL_H
#define VESTAMO_DESIGN_TOOLS_INNERPTTOOL_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatDoc;
struct PatRec;
struct VertexRec;

enum { kCmdAddInnerPoint = 17, kCmdRemoveInnerPoint = 18 };
enum { kBeepNoPatHere = 8, kBeepNoInnerPoint = 50, kBeepPatLocked = 55, kBeepDartPoint = 47 };

/* The document point of a click; the command's result (nonzero on success) or 0. */
long addInnerPointTool(DPoint p);
long removeInnerPointTool(DPoint p);

/* Removes the selected inner points of every pattern of doc that is not wholly selected (those
   go with the pattern deletion of the same command); 1 when any point was removed. */
int deleteSelInnerPoints(PatDoc **doc);
/* Removes pat's selected inner points, keeping (with beep 47) those used by a dart; 1 when any
   was removed. */
int deletePatSelInnerPoints(PatRec **pat);

/* 1 when the point's successor is its ring's first point (it closes the ring), else 0. */
int isLastPatPoint(const VertexRec *p);

#endif
