/*
 * screenbounds.h: the screen area of patterns, annotations, images and the selection, the
 * invalidation that commands redraw through, and the drawing of a document's contents in two
 * passes.
 *
 * Window rectangles here are in pixels of the scrolled view: the coordinates drawing uses once
 * the origin is set from the scroll bars (shell/windows/scrollbars.h). Commands change a few
 * patterns and invalidate the area those patterns cover; the next update draws just that.
 *
 * Two-pass drawing: moving objects are the selected ones, still objects all others. A call asks
 * for either pass or both; with offscreen layers the still pass goes to the base layer and the
 * moving pass is drawn over a copy of it.
 *
 * The feedback of tools and of the grading dialog belongs to modules above this one; they reach
 * it through gViewHooks, whose defaults draw nothing and report no drag and no open dialog
 * (which is the state while those modules are absent).
 *
 * Owns gEraseOnUpdate and gViewHooks.
 */
#ifndef VESTAMO_SHELL_VIEWS_SCREENBOUNDS_H
#define VESTAMO_SHELL_VIEWS_SCREENBOUNDS_H

#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct PatRec;
struct AnnotRec;
struct ImageObjRec;

/* 1: the next update erases the whole window; 0 after invalPat, until that update. */
extern unsigned char gEraseOnUpdate;

struct ViewHooks {
  int (*isDragging)(void);            /* a tool drags objects */
  int (*isGradingDialogOpen)(void);
  void (*redrawEditedEdge)(void);     /* the edge under edit, mode 1 */
  void (*drawModeFeedback)(void);
  void (*drawEdgeEditFeedback)(void);
  void (*drawMeasureMarks)(void);
  void (*drawEditObjectFeedback)(void);
  void (*drawGradePointFeedback)(void);
  void (*redrawTypedAnnotText)(void); /* the annotation being typed */
};
extern ViewHooks gViewHooks;

/* Rounds half away from zero. */
int32_t roundHalfAway(double d);

/* Invalidates r, given in the current port's coordinates of window, in its update area. */
void invalPortRect(WindowPtr window, const Rect *r);
void validPortRect(WindowPtr window, const Rect *r);

int patScreenRect(PatRec **pat, Rect *out);     /* 0 and an empty rectangle for nil */
void invalPat(PatRec **pat);
/* The same for a box calcPatBounds has just measured (and stored in the pattern), which the
   two above would measure again: a big graded pattern's box walks every graded outline. */
void patBoxScreenRect(PatRec **pat, const Rect *box, Rect *out);
void invalPatBox(PatRec **pat, const Rect *box);
void annotScreenRect(const AnnotRec *annot, Rect *out);
void imageScreenRect(const ImageObjRec *image, Rect *out);
void invalImageObj(ImageObjRec *image);          /* its window rectangle; clears gEraseOnUpdate */
void selectionScreenRect(Rect *out, int which);  /* which 1 or 2 */
void selectionBounds(double *left, double *top, double *right, double *bottom);
void flaggedPatsScreenRect(Rect *out);
int isPatOnScreen(PatRec **pat);

void drawDocContents(int moving, int still);
void drawPatsForPass(int moving, int still);
void drawImagesForPass(int moving, int still, int under);
void drawPatForPass(PatRec **pat, int moving, int still);
void drawImageForPass(ImageObjRec *image, int moving, int still);

#endif
