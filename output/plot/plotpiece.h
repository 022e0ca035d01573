/*
 * plotpiece.h: writing the plot items that lie on the current page: the pass plan of the
 * device, and one item's outline with its notch strokes, inner marks, label lines, grain line,
 * second line and outline-point marks.
 *
 * Tool codes of a pass: kToolCut selects the tool numbered cutToolNumber (gPlotSelectCut),
 * kToolPen the one numbered penToolNumber (gPlotSelectPen), kToolNone leaves that part out.
 * Every point goes through toDevicePt relative to the page origin and, except the grain line,
 * the label starts and the circles, through the page filter gPlotPenTo.
 *
 * Owns the pass plans and the item writing; the items are plotitems.h's.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PLOTPIECE_H
#define VESTAMO_OUTPUT_PLOT_PLOTPIECE_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "output/plot/plotitems.h"

struct VertexRec;
struct EdgeRec;

enum { kToolCut = 1, kToolPen = 2, kToolNone = 3 };

/* Point flags the marks read (VertexRec.flags of inner and outline points) */
enum { kPointBoxed = 0x10, kPointNoMark = 0x20 };

/* Writes every item of gPlotItems on the current page, in the passes of the device type. */
void plotItemsOnPage(const char *sizeName);
/* Whether the item's region box, moved by its offset, meets the page window. */
bool itemOnPage(PlotItemRec **item);
/* itemOnPage, or for a linked copy that is not on the page, its parent's item's answer. */
bool itemOrParentOnPage(PlotItemRec **item);
/* One item with the three tool codes (outline, inner work, outline-point marks). */
void plotItem(PlotItemRec **item, const char *sizeName, int outlineTool, int innerTool,
              int markTool);

/* A ring as one stroke from its first vertex, notches written at their vertices. */
void plotRing(VertexRec *ring, DPoint offset);
void plotEdge(EdgeRec *edge, DPoint offset);
void plotStraightEdge(EdgeRec *edge, DPoint offset);
void plotSplineEdge(EdgeRec *edge, DPoint offset);
/* The notch strokes at notch vertex v: the box of style 3, the slit to its inner point, back. */
void plotNotch(VertexRec *v, DPoint offset);
/* The four corners of the box of half-width w around the slit from v to q; 0 when there is
   none (q on v, or two of its lines parallel). */
int boxNotchPoints(VertexRec *v, DPoint q, double w, DPoint corners[4]);

/* The marks of the inner points near the page, except the reference point. */
void plotInnerMarks(int32_t shape, VertexRec *inner, DPoint offset, VertexRec *refPoint,
                    double size);
/* One mark: shape 1 circle, 2 diagonal cross, else upright cross; a box for kPointBoxed,
   nothing for kPointNoMark. size in cm, full and half the side in model units. */
void plotPointMark(uint16_t flags, int32_t shape, DPoint pos, DPoint offset, double size,
                   double full, double half);
/* Label line *line of the item (text nil writes nothing and counts no line). */
void plotLabelLine(PlotItemRec **item, int32_t *line, DPoint offset, const char *text);
void plotGrainLine(PlotItemRec **item, DPoint offset);
void plotDashedSeamLine(VertexRec *ring, DPoint offset);

#endif
