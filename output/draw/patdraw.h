/*
 * patdraw.h: drawing a pattern document's objects in the current port: patterns with their cut
 * lines and graded outlines, the grid, construction lines, annotations, images, the page
 * overlay, selection marks and the feedback of some tools.
 *
 * Everything draws in the current port with its origin set from the scroll bars, in window
 * pixels of the scrolled picture: a model point p of a pattern at position q is drawn at
 * (p + q) x zoom.
 *
 * PROVISIONAL. The drawing module comes later. Until then:
 *   - drawPat traces the pattern's outline with straight lines between its vertices (splines
 *     are drawn as their chords) in black with a one-pixel pen;
 *   - drawCutLine and drawGradedOutlines trace the cut line and each graded outline the same
 *     way, when the pattern shows them;
 *   - the grid, construction lines, annotations, images, the page overlay, selection marks and
 *     the tool feedback draw nothing: their drawing (and for annotations and images their
 *     records) does not exist yet.
 * Nothing here says anything.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_OUTPUT_DRAW_PATDRAW_H
#define VESTAMO_OUTPUT_DRAW_PATDRAW_H

struct PatDoc;
struct PatRec;
struct ConstrLineRec;
struct AnnotRec;
struct ImageObjRec;

void drawPat(PatRec **pat);
void drawCutLine(PatRec **pat);
void drawGradedOutlines(PatRec **pat);
void drawGridAndOrigin(double originX, double originY, int editMode);
void drawConstrLinesForPass(ConstrLineRec *first, int moving, int still);
void drawAnnotsForPass(AnnotRec *first, int moving, int still);
void drawImage(ImageObjRec *image);
void drawExtraOverlay(void);
void drawPatDoc(PatDoc **doc);     /* selection marks */
void drawToolExtraFeedback(void);

#endif
