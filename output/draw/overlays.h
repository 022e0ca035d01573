/*
 * overlays.h: construction lines, annotations and the overlays of a pattern window: the cross
 * through the rulers' zero point, the plot-area frame with its direction arrows and page
 * divisions, the polyline of a multi-click tool and the cleared read-outs.
 *
 * Everything draws in the current port in window pixels of the scrolled picture. Layer choice
 * in buffered windows: with both layers asked for an object is drawn; with the selected layer
 * only when it is in selection 1 (an attached annotation also when its owner is selected);
 * with the unselected layer only when it is not.
 *
 * Owns these routines and the hooks below.
 */
#ifndef VESTAMO_OUTPUT_DRAW_OVERLAYS_H
#define VESTAMO_OUTPUT_DRAW_OVERLAYS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct ConstrLineRec;
struct AnnotRec;

/* The window rectangle an annotation's drawing covers (the views' annotScreenRect). Default:
   its box in window coordinates. */
extern void (*gAnnotScreenRectHook)(const AnnotRec *annot, Rect *out);
/* Entry field i of the status strip (the entry fields of the tools): 1 with its text buffer
   (length-prefixed, room for 12 characters) and its rectangle. Default: 0, no field. */
extern int (*gReadoutFieldHook)(int i, StringPtr *text, Rect *rect);

/* The plot-area frame's inputs: the area in model units, the plot direction (1 along x, 2
   along y) and the device's paper width and page length in centimetres. */
struct PlotFrameSpec {
  DPoint areaMin, areaMax;
  int orientation;
  double devWidth, devLength;
};

/* ---- Construction lines ---- */
void drawConstrLines(ConstrLineRec *first, int selected, int unselected);
void drawConstrLine(ConstrLineRec *line);
void eraseConstrLines(ConstrLineRec *first);
void eraseConstrLineWide(ConstrLineRec *line);

/* ---- Annotations ---- */
void drawAnnotList(AnnotRec *first, int selected, int unselected);
void drawAnnotInView(AnnotRec *annot);
void frameAnnotBox(AnnotRec *annot);
void eraseAnnotBox(AnnotRec *annot);

/* ---- Window overlays ---- */
void drawRulerOriginCross(DPoint originCm);
void drawCrossLines(Point p, Point topLeft, Point bottomRight);
void drawPlotAreaFrame(void);                    /* the current document and output device */
void drawPlotAreaFrameFor(const PlotFrameSpec *spec);
void invalPlotArea(void);
void drawArrowRight(short a, short b, short v);
void drawArrowDown(short a, short b, short h);
void drawTracePolyline(void);
void clearReadouts(void);

#endif
