/*
 * picoutline.h: the outline of a pattern as one closed polygon, for the pictures of patterns
 * (the document picture, the clipboard and the database's pattern pictures).
 *
 * drawPicOutline records the polygon of a ring in the window coordinates of its pattern (the
 * caller has moved the origin to the pattern's position), fills it opaque in the pattern's
 * colour (while windows draw buffered, and never for an open outline or a linked copy), frames
 * it, and on request frames its bounds grown by 3 pixels (4 at the right and bottom) in white,
 * which fixes the picture's bounds. Hidden and gap edges add nothing; arcs and edges without a
 * line add no segment, so the polygon jumps to the next traced point.
 *
 * Owns drawPicOutline and the three tracing routines. Shared by design and marker.
 */
#ifndef VESTAMO_OUTPUT_DRAW_PICOUTLINE_H
#define VESTAMO_OUTPUT_DRAW_PICOUTLINE_H

struct VertexRec;
struct EdgeRec;

/* greyed: filled in program colour 6 and framed with the light grey pen pattern. */
void drawPicOutline(VertexRec *first, int greyed, int framed);
void traceEdgeForPic(EdgeRec *edge);
void traceStraightEdge(EdgeRec *edge);
void traceSplineEdge(EdgeRec *edge);

#endif
