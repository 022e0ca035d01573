/*
 * annot.h: text annotations of a document.
 *
 * An annotation is a block of text (lines separated by carriage returns) in one font, face,
 * size and colour, stretched by its own scale factors, optionally rotated (its rotated picture
 * is made by rottext.h) and optionally attached to a pattern. The document's annotations form
 * one list through next, new ones at the front; the list owns its annotations and each
 * annotation owns its text block and its picture. All rectangles are in model units.
 *
 * Invariants: once setAnnotBounds has run, textRect is at least 16 high and 21 wide; bit
 * kAnnotRotated is set exactly when rotPicture holds the picture of the current rotation;
 * rotRect is the bounds of textRect rotated about rotCentre (textRect itself unrotated).
 *
 * Owns AnnotRec, the text style of new annotations and every operation on one annotation;
 * selection is in objkinds.h, attaching in patlinks.h.
 */
#ifndef VESTAMO_PATMODEL_ANNOT_H
#define VESTAMO_PATMODEL_ANNOT_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"

struct PatRec;
struct PatDoc;

struct AnnotTextStyle {
  int16_t font;    /* platform font number */
  uint8_t face;    /* style bits as the platform defines them */
  int16_t size;    /* points */
  RGBColor color;  /* colour of the text */
};

enum {
  kAnnotSel1 = 0x01,      /* in selection 1 */
  kAnnotSel2 = 0x02,      /* in selection 2 */
  kAnnotHidden = 0x04,    /* skipped by the accessors and the drawing */
  kAnnotHideCmd = 0x10,   /* hidden by the hide command; cannot be selected */
  kAnnotRotated = 0x40,   /* rotPicture holds the rotated text */
  kAnnotAttached = 0x80,  /* attached to owner */
  kAnnotScratch = 0x100,  /* scratch mark of the selection code */
  kAnnotMark = 0x200      /* mark of the current selection gesture */
};

struct AnnotRec {
  uint16_t flags;
  int32_t id;            /* from the document's nextAnnotId */
  char *text;            /* textLen characters and a zero byte; nil for an empty text */
  int32_t textLen;
  Rect textRect;         /* the unrotated text; its top-left corner is the text origin */
  AnnotTextStyle style;
  double hScale;         /* 1 for a new annotation */
  double vScale;
  double rotCos;         /* rotation; (1, 0) for a new annotation */
  double rotSin;
  DPoint rotCentre;      /* centre of textRect when the rotation was last set */
  Rect rotRect;          /* textRect rotated about rotCentre; the picture's bounds */
  GWorldPtr rotPicture;  /* nil unless rotated */
  PatRec **owner;        /* valid while kAnnotAttached is set */
  AnnotRec *next;
  /* Held in memory only: what the turns, flips, scaling and re-homing of its pattern moved
     the text by that its whole-unit rectangle could not take (at most half a unit in each
     axis). The next one starts from the rectangle moved by it, so that a turn and its turn
     back leave the text where it was on its pattern. (A drag settles its texts at the exact
     total by itself, settleAnnotsAfterSteps.) */
  DPoint moveRest;
};

extern AnnotTextStyle gCurTextStyle;  /* what new annotations take; reset by newPatDoc */
extern AnnotTextStyle gDefTextStyle;  /* the preference default; the preferences reader fills
                                         it, zero until then */

/* ---- Creation, lists and disposal ---- */
/* A zero-filled record with the current document's next id (then incremented), unit scales
   and the identity rotation; nil (gMemFailed set) when it cannot be allocated. */
AnnotRec *newAnnot(void);
void addAnnotToDoc(PatDoc **doc, AnnotRec *annot);  /* at the front, selected in selection 1 */
void disposeAnnot(AnnotRec *annot);                  /* nil does nothing; does not unlink */
void disposeAnnotList(AnnotRec *first);              /* nil does nothing */
AnnotRec *disposeNextAnnot(AnnotRec *annot);         /* unlinks and disposes the successor */
AnnotRec *disposeHeadAnnot(AnnotRec *annot);         /* disposes annot; gives its successor */
void deleteAnnot(AnnotRec *annot);  /* from the current document's list; ignored when absent */

/* ---- Copies ---- */
/* Text, style, rectangle, scales and rotation of src into dst; 1, or 0 on a failed
   allocation. flags, id, owner and next of dst stay. */
int copyAnnotData(const AnnotRec *src, AnnotRec *dst);
/* A copy of src with src's id at the front of the current document's list, selected as src
   is, neither attached nor hidden; 1, or 0 with nothing added. */
int cloneAnnot(const AnnotRec *src);
void renumberAnnots(PatDoc **doc);  /* ids 0, 1, 2 ... in list order */

/* ---- Geometry ---- */
void offsetAnnot(AnnotRec *annot, DPoint delta);
/* offsetAnnot for a text that follows its pattern: delta is taken from where moveRest puts
   the text, and what the whole units leave of it becomes moveRest (an axis delta leaves
   alone keeps its rest). */
void moveAttachedAnnot(AnnotRec *annot, DPoint delta);
/* Sets the rotation about the centre of textRect; force builds the picture even for the
   identity. 0 when the picture cannot be made: the previous rotation stays. */
int rotateAnnot(AnnotRec *annot, double cosA, double sinA, int32_t force);
/* Releases the rotated picture, if any, and clears kAnnotRotated; the rectangles stay. */
void releaseAnnotPicture(AnnotRec *annot);
/* Bottom and right of textRect from the text; rebuild also remakes a rotated picture. */
/* The frame is at least kAnnotMinFrame units wide and high, whatever its text. */
constexpr double kAnnotMinFrame = 16.0;
void setAnnotBounds(AnnotRec *annot, uint8_t rebuild);

/* ---- Text measuring and drawing ---- */
/* The scale pair of a factor for one axis: numer = f x 1000, denom = 1000, both divided by
   10 while either exceeds 32767, rounded half away from zero; above 32767 the pair is
   held at 32767 / 1. */
void annotScaleAxis(double factor, short *numer, short *denom);
void annotScalePair(double fh, double fv, Point *numer, Point *denom);
int32_t annotLineHeight(const AnnotRec *annot);
/* Measures the line from *offset to the next carriage return (or end) in the current port's
   text state; advances *offset past it and its carriage return. */
void measureAnnotLine(const char *text, int32_t *offset, int32_t end, Point scaleNum,
                      Point scaleDen, double *width, double *height);
/* rect in window coordinates; sx, sy extra output scale; flat draws a rotated one unrotated. */
void renderAnnot(const AnnotRec *annot, const Rect *rect, double sx, double sy, int32_t flat);
/* Draws one line below the pen (lineNo from 1) and advances *offset. */
void drawAnnotLine(const char *text, int32_t *offset, int32_t end, Point scaleNum,
                   Point scaleDen, int32_t lineNo);
/* The text unrotated at the annotation's own scale, top-left at rect's top-left. */
void renderAnnotText(const AnnotRec *annot, const Rect *rect);

/* ---- Making an annotation from text ---- */
/* From the first length characters of text at point size size (0: the current style's),
   in the middle of the window, added to doc and selected. Nothing when memory runs out. */
void makeAnnot(PatDoc **doc, int32_t length, Handle text, double size);

#endif
