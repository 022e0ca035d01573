/*
 * edgedraw.h: drawing one edge (straight, arc or spline) with its labels and centre mark, and
 * one vertex mark by the vertex kind (corner ring, notch slit and shape, inner-point circle)
 * with its number, point-information label, start mark and marked-point picture.
 *
 * Everything is drawn in the pattern's own coordinates: the caller has moved the window origin
 * to the pattern's position. Marks and edges of linked copies take the copies' colour except
 * while cut lines, graded outlines or edge highlights are drawn. Pen states are restored.
 *
 * The pattern model has no arc record yet (edges are straight or splines), so an edge of curve
 * type 3 reaching drawEdge is drawn as its chord; drawArcShape draws an arc record as the arc
 * drawing of a curve type 3 edge does once the model holds one.
 *
 * Owns these routines and the hook that reads point-information records.
 */
#ifndef VESTAMO_OUTPUT_DRAW_EDGEDRAW_H
#define VESTAMO_OUTPUT_DRAW_EDGEDRAW_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct VertexRec;
struct EdgeRec;
struct PointInfoRec;

/* Curve types the drawing knows besides kCurveLine and kCurveSpline (geometry/edge.h) */
enum { kCurveNoLine = 2, kCurveArc = 3 };

/* Bits read here that the model does not name yet */
enum {
  kEFlagCentreMark = 0x2000,   /* EdgeRec.flags: the edge's centre is marked */
  kEdgeLengthShown = 0x02,     /* EdgeRec.edgeFlags: the edge's length is shown */
  kVFlag2Boxed = 0x0010,       /* VertexRec.flags2: an inner point drawn with a box */
  kVFlag2Crossed = 0x0020,     /*   or with a cross */
  kVFlag2MarkedPoint = 0x0040, /*   a marked point (the outline's next start vertex) */
  kVFlag2EditMark = 0x0100     /*   end of an edge marked by an edit command */
};
/* PatRec.seamMode: linked copies of this pattern take the alternate copy colour. */
enum { kSeamAltCopyColour = 0x10 };
/* PatRec.options bits */
enum {
  kOptGradedShown = 0x02,     /* the pattern's graded outlines are shown (greyed in output) */
  kOptGradedCutLines = 0x08   /* graded outlines use the graded cut lines */
};

/* Pictures of the resource file */
enum { kPictInfoKind1 = 6006, kPictInfoKind2 = 6005, kPictInfoKind2Sub34 = 6015,
       kPictStartMark = 6008, kPictMarkedPoint = 6020 };

/* An arc record: radius, a second value, start and end angles in degrees, centre. */
struct ArcRec {
  double radius;
  double second;
  double startAngle;
  double endAngle;
  double cx;
  double cy;
};

/* ---- Vertex marks ---- */
void drawVertexMark(VertexRec *v);
void drawNumberedVertexMark(VertexRec *v, long n);
void eraseVertexMark(VertexRec *v);
void drawNotchShape(VertexRec *v);
void drawPointInfoLabel(VertexRec *v);
void drawStartMark(VertexRec *v);
void drawMarkedPointMark(VertexRec *v);
void drawVertexPicture(VertexRec *v, int which);   /* 1 start mark, else marked point */

/* ---- Edges ---- */
void drawEdge(EdgeRec *e);
void drawStraightEdge(EdgeRec *e);
void drawSplineEdge(EdgeRec *e);
void drawArcEdge(EdgeRec *e);          /* the chord while the model holds no arc record */
void drawArcShape(EdgeRec *e, const ArcRec *arc);  /* the arc, or its chord when too large */
void redrawEdge(EdgeRec *e, int xorMode);  /* at its pattern's position; xor or erase */
void eraseEdge(EdgeRec *e);
void drawEdgeLabels(EdgeRec *e);
Point edgeLabelPos(const EdgeRec *e);
void drawEdgeCentreMark(EdgeRec *e);

/* ---- Rings ---- */

/* What drawRingEdges draws at each vertex before its outgoing edge */
enum {
  kRingVertexMarks = 0,    /* drawVertexMark */
  kRingNumberedMarks = 1,  /* drawNumberedVertexMark, numbered from 1 */
  kRingGradedNotches = 2,  /* drawGradedNotch */
  kRingCurveMarks = 3,     /* drawVertexMark of curve vertices only */
  kRingUnselectedParts = 4 /* drawVertexMark of the vertices outside selection 1, and of the
                              edges only those between two such vertices: what stays in place
                              while the selection is dragged */
};
/* The ring from first round: each vertex's mark, then its outgoing edge through drawEdge, the
   same pixels as drawing them one by one. Runs of edges that draw only lines in the pen as it
   stands (with the corner rings among them) are drawn as polylines, each vertex converted to
   the window once; while the port records, every call is made as one by one. */
void drawRingEdges(VertexRec *first, int eMarks);

#endif
