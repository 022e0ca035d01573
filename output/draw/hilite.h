/*
 * hilite.h: the highlights of selected objects in a pattern window: handles on selected
 * vertices and inner points, two squares on selected construction lines, box handles around
 * selected annotations, discs on the corners of selected images (a grey frame with its anchors
 * for an attached image), and the thick line of a highlighted edge.
 *
 * Highlights are toggles: all but the attached-image frame are drawn in exclusive-or, so
 * drawing them a second time removes them. Whoever changes the selection or moves selected
 * geometry calls hiliteSelection once before the change and once after it. Only selection 1
 * is shown.
 *
 * In a window drawn through offscreen layers the highlights belong to the overlay layer: a
 * toggle aimed at the window's own port asks for the window to be drawn again
 * (gHiliteRedrawHook) instead of drawing on the screen, and the overlay pass of the window
 * drawing calls hiliteSelection into the layer.
 *
 * Owns the highlight routines and gHiliteRedrawHook.
 */
#ifndef VESTAMO_OUTPUT_DRAW_HILITE_H
#define VESTAMO_OUTPUT_DRAW_HILITE_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatDoc;
struct PatRec;
struct VertexRec;
struct EdgeRec;
struct DartRec;
struct ConstrLineRec;
struct AnnotRec;
struct ImageObjRec;

/* Both layers of the current pattern window drawn again (the windows). Default: nothing. */
extern void (*gHiliteRedrawHook)(void);

/* Every highlight of doc toggled; the second name is the same routine. */
void hiliteSelection(PatDoc **doc);
void rehiliteSelection(PatDoc **doc);
/* The same toggle drawn into the current port in every drawing mode: the window drawing's
   pass with the selected objects calls it. */
void drawSelectionHilites(PatDoc **doc);

/* One vertex handle in its pattern's coordinates (the caller has moved the origin). */
void drawVertexHandle(VertexRec *v);
/* Handles at the owner pattern's position: one vertex, an edge's two ends, every node of a
   pattern, a dart's four vertices. */
void hiliteVertex(VertexRec *v);
void hiliteEdgeEnds(EdgeRec *e);
void hilitePatVertices(PatRec **pat);
void hiliteDart(DartRec *d);
/* The handles of the selected vertices of first's pattern, of the selected inner points of
   first's ring. */
void hiliteSelVertices(VertexRec *first);
void hiliteSelInnerPoints(VertexRec *first);

void hiliteSelConstrLines(ConstrLineRec *first);
void hiliteSelAnnots(AnnotRec *first);
void hiliteSelImages(ImageObjRec *first);
void hiliteConstrLine(ConstrLineRec *line);
void hiliteAnnot(AnnotRec *annot);
void hiliteImage(ImageObjRec *image);
/* Set while the window's redraw draws the highlights (drawPatDoc): attached images then do not
   invalidate their owners. */
extern uint8_t gHiliteInRedraw;
void drawImageAnchor(ImageObjRec *image, int k, const DPoint corners[4]);

/* The edge drawn thick (3 x 3 pen) in the caller's pen mode; with useColor in pen colour 6
   (selColor) or 11; with mirror also its image about the owner's mirror line. */
void hiliteEdge(EdgeRec *e, int selColor, int useColor, int withMirror);

#endif
