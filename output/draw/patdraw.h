/*
 * patdraw.h: drawing one pattern (piece) of the current document in the current window: its
 * fill, its outline with vertex marks, split line, inner points, darts, texts and grain line,
 * and for a folded pattern its mirror image; and the provisional drawing of the document's
 * other objects.
 *
 * Everything draws in the current port with its origin set from the scroll bars, in window
 * pixels of the scrolled picture: a model point p of a pattern at position q is drawn at
 * (p + q) x zoom. drawPat moves the origin to the pattern's position, so the rings, marks and
 * texts below it draw in the pattern's own coordinates; it leaves origin, pen and colours as
 * it found them. The cut line and graded outlines are not part of drawPat (cutlinedraw.h,
 * gradeddraw.h).
 *
 * The mirror image of a folded pattern, and its mirrored graded nest, are drawn through
 * temporary copies at the head of the pattern list; they are gone again when the call
 * returns, and the document's counters are put back, so the list, ids, flags and selection are
 * as before.
 *
 * The document's other objects, as the window drawing calls them: the rulers' zero cross,
 * construction lines, annotations, the plot-area frame, the selection highlights and the
 * multi-click polyline go to overlays.h and hilite.h; images to output/images/imagedraw.h.
 * PROVISIONAL: the grid draws nothing yet; it comes with its own module.
 *
 * Owns these routines and the hooks of the copy and grading services.
 */
#ifndef VESTAMO_OUTPUT_DRAW_PATDRAW_H
#define VESTAMO_OUTPUT_DRAW_PATDRAW_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatDoc;
struct PatRec;
struct VertexRec;
struct EdgeRec;
struct SplitRec;
struct DartRec;
struct ConstrLineRec;
struct AnnotRec;
struct ImageObjRec;

/* ---- Services of the edit commands, installed by the program ---- */
/* Duplicates pat with its linked copies as the first patterns of the current document, with
   new ids and the name suffix; 0 on failure. Default: 0 (nothing is duplicated). */
extern int (*gDupPatIntoDocHook)(PatRec **pat, const char *suffix, int deselect);

/* ---- A pattern ---- */
void drawPat(PatRec **pat);
void erasePat(PatRec **pat);
void drawPatMirrorImage(PatRec **pat);
void drawMirrorGradedOutlines(PatRec **pat, PatRec **copy);
void setPatFillColor(PatRec **pat);
void drawUnselectedFollowers(PatRec **pat);

/* ---- Rings ---- */
void drawOutlineRing(VertexRec *first);
void drawRingUnselectedParts(VertexRec *first);
void drawInnerPoints(VertexRec *first);
void drawDarts(DartRec *first);
void drawDart(DartRec *dart);

/* ---- Split line ---- */
void drawSplitLine(SplitRec *split);
void drawSplitEdge(EdgeRec *edge, int withArrow, int noEdge);
/* The arrow on a split line's edge: arm ends and middle, in model units. 0 when the edge has
   no perpendicular. */
int calcSplitArrow(const EdgeRec *edge, DPoint *arm1, DPoint *middle, DPoint *arm2);

/* ---- The document's other objects (see above) ---- */
void drawGridAndOrigin(double originX, double originY, int editMode);
void drawConstrLinesForPass(ConstrLineRec *first, int moving, int still);
void drawAnnotsForPass(AnnotRec *first, int moving, int still);
void drawImage(ImageObjRec *image);  /* drawImageObj */
void drawExtraOverlay(void);
void drawPatDoc(PatDoc **doc);     /* selection marks */
void drawToolExtraFeedback(void);

#endif
