/*
 * shapetools.h: the tools and routines that are one rubber-band tracking followed by one
 * action: the rectangle (tool 1) and circle (tool 2) patterns, the rectangles the zoom, output
 * area and drag-select ask for, grab-and-drag panning, the rulers' origin, and the second
 * point of the measuring tools (free or on an outline).
 *
 * Every routine runs in the current pattern window's port with its origin set from the scroll
 * bars (the caller's), on the current document. Rectangles are in that port's coordinates,
 * normalised (left <= right, top <= bottom).
 *
 * The ruler origin is DocStateRec.readoutOrigin: the model point divided by kModelUnitsPerCm,
 * (0, 0) for the model origin (no origin lines shown).
 *
 * Beeps (string list 1006) of trackOutlinePoint: 5 no outline edge under the point, 7 no cut
 * line edge, 24 an edge of another pattern or an inner vertex of a split line.
 *
 * Owns nothing; the tools keep no state between calls.
 */
#ifndef VESTAMO_DESIGN_TOOLS_SHAPETOOLS_H
#define VESTAMO_DESIGN_TOOLS_SHAPETOOLS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct EdgeRec;
struct RubberBandRec;

enum { kBeepNoCutEdge = 7, kBeepOtherPattern = 24 };  /* 5, no edge: snapping.h's kBeepNoEdge */

/* 1 when a rectangle pattern was added (the first of the document); 0 with nothing added for a
   rectangle without width or height or one that could not be made. */
int trackRectPat(DPoint start);
/* 1 when the circle about centre through the clicked point was made; 0 for the centre pixel
   itself or when the circle could not be made. */
int trackCirclePat(DPoint centre);

/* The grey rectangles: 1 when it has width and height (trackDragRect: always 1). The feedback
   is erased before they return. */
int trackZoomRect(DPoint start, Rect *out);
int trackOutputRect(DPoint start, Rect *out);
/* start: in, the window point the drag begins at; out, the window point tracking reported. */
int trackDragRect(Point *start, Rect *out);

/* Grab and drag the view until the button is released; 1. */
int trackPan(DPoint start);
/* The cross-hair drag of the rulers' origin; the origin is stored; 1. */
int trackRulerOrigin(DPoint start);
/* Invalidates the two origin lines (2-pixel bands across the view) of the ruler origin. */
void invalRulerOriginLines(DPoint originCm);
/* The window rectangle of the rulers' corner box (both rulers meet there). */
void rulerCornerRect(Rect *out);

/* A second free point from first; 1. */
int trackSecondPoint(DPoint first, DPoint *second);
/* A second point on an outline (or, with cutLine set, a cut line): the edge clicked, or nil.
   With required set the edge must belong to required's pattern. out gets the point, seg the
   spline segment, snapMode the snap mode used (5 when the point was put on an edge's end
   vertex). With snapping off a refused click ends the tracking with nil. */
EdgeRec *trackOutlinePoint(DPoint first, EdgeRec *required, DPoint *out, long *seg,
                           int32_t *snapMode, int cutLine);
/* One click of that tracking at the window point p: the edge, or nil after its beep. */
EdgeRec *acceptOutlinePointClick(Point p, RubberBandRec *band, EdgeRec *required, DPoint *out,
                                 long *seg, int32_t *snapMode, int cutLine);

/* Installs trackZoomRect and trackPan as the views' tracking hooks. */
void installViewTracking(void);

#endif
