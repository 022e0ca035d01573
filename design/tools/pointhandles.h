/*
 * pointhandles.h: the square handles over one outline element and the two edit modes that use
 * them: spline point editing (edit mode 41) of one spline edge, whose inner control points are
 * dragged, added and removed, and direction editing (edit mode 52) of one notch vertex, whose
 * notch point is turned by dragging while its distance is entry field 6's value.
 *
 * The handles are the document state's point list (pointList, pointCount), model points with
 * the pattern's pending translation added. A handle is a 7 by 7 pixel square drawn in
 * exclusive-or, so drawing it twice removes it; a click hits handle i when it lies strictly
 * within 6 window pixels of it, the lowest index winning. The spline handles of an edge whose
 * spline has count N are its control points 1 to N - 3 (handle j is control point j + 1).
 *
 * Every click that changes the spline is one undo step (command 32): the mode ends and is
 * entered again around it. A drag of the notch handle is command 29, and so is a length typed
 * into field 6 and committed with Return.
 *
 * The edge-length box below the palette shows the length of the edge being edited, and of a
 * straight edge double-clicked with the arrow until the next event (lengthbox.h).
 *
 * Owns the drag records of the two modes and these routines.
 */
#ifndef VESTAMO_DESIGN_TOOLS_POINTHANDLES_H
#define VESTAMO_DESIGN_TOOLS_POINTHANDLES_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct EdgeRec;
struct VertexRec;

enum { kCodeSplineEdit = 32, kCodeNotchDirection = 29 };
enum { kBeepSplineDart = 47, kBeepCtrlPtRefused = 39, kBeepDirLength = 110 };
enum { kHandleHalf = 3, kHandleHitPixelsSq = 36 };
/* A click released within this many ticks is a quick click: it ends spline editing. */
enum { kQuickClickTicks = 10 };

/* ---- Handles ---- */
void drawPointHandles(void);      /* every handle of the list, exclusive-or */
void drawPointHandle(DPoint p);   /* one, in the pen mode in force */
/* 1 with the index of the handle hit at the window point, else 0. */
int findPointHandleAt(Point where, int32_t *index);

/* ---- Spline point editing (mode 41) ---- */
long editSelSpline(int32_t redraw);
void enterSplineEdit(EdgeRec *edge, int32_t redraw);
void buildSplineHandles(EdgeRec *edge);
void endSplineEdit(int32_t redraw);
/* The end of a control-point drag's display: spline editing ends, and when nothing moved the
   pattern is drawn again without its handles and the arrow comes back. */
void endSplineCtrlDrag(int nothingMoved);
/* The click of edit mode 41: command 32 around trackSplineCtrlDrag. */
long splineModeClick(Point where, DPoint p, int16_t modifiers);
/* 1 when the click changed the spline. */
long trackSplineCtrlDrag(Point where, DPoint p, int16_t modifiers);
/* The drag of the handle under where; 1 after a drag, 0 (the mode ended) when none is hit. */
long dragSplineHandle(Point where, DPoint p, int16_t modifiers, EdgeRec *edge);
/* Inserts a control point at p near segment; 1 with the insertion's interval. */
int addSplineCtrlPt(DPoint p, EdgeRec *edge, long segment, long *index);
int removeSplineCtrlPt(int32_t handle, EdgeRec *edge);
/* Moves the control points other than the dragged one (index j + 1) so that the curve is
   stretched about the dragged point while the edge's ends stay. */
void moveOtherCtrlPts(EdgeRec *edge, int32_t handle, DPoint before, DPoint after);

/* ---- The edge-length box ---- */
void drawEdgeLengthBox(void);
void eraseEdgeLengthBox(void);
void showStraightEdgeLength(void);

/* ---- Direction editing (mode 52) ---- */
/* Enters direction editing for the first selected visible notch vertex. */
void startDirectionEdit(void);
void drawDirectionHandles(void);
long directionEditClick(Point where, DPoint p, int16_t modifiers);
long trackNotchDirDrag(Point where, DPoint p);
int applyTypedHandleLength(uint8_t quiet);
void commitDirectionLength(void);
void endNotchDirEdit(void);

#endif
