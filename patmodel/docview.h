/*
 * docview.h: the view set-up of a pattern document (zoom limit, display options) and the
 * bounds of a pattern with everything drawn with it.
 *
 * Bounds are 16-bit rectangles in pattern units, relative to the pattern's position (the
 * translation it is drawn at, PatRec.pendingOffset): the box of its region, widened by the
 * mirror image about its mirror line and by its graded outlines, and, with attachments, by its
 * linked copies, annotations and images.
 *
 * New documents take twelve of their display bits from the display preferences (the
 * gViewFlag globals; a flag numbered n is the switch of the display menu's item n - 7).
 *
 * An image's bounds are those of its turned rectangle, widened as an annotation's are.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_PATMODEL_DOCVIEW_H
#define VESTAMO_PATMODEL_DOCVIEW_H

#include "platform/toolbox/types.h"

struct PatDoc;
struct PatRec;
struct AnnotRec;
struct ImageObjRec;

void calcMaxZoom(PatDoc **doc);      /* 30000 / (5 x larger page side in cm) x 0.95 */
void initDocDisplayBits(PatDoc **doc); /* the display bits a new document takes from the preferences */

/* The box of the region (of the outline while no region is built), with the mirror image
   about the mirror line and every graded outline (each one unit larger on every side). */
void calcPatOutlineBounds(PatRec **pat, Rect *out);
/* The region's box with every linked copy (at its position relative to this pattern), every
   attached annotation and image. */
void calcPatAttachBounds(PatRec **pat, Rect *out);
/* Outline bounds, with the attachment bounds when anything is attached; also stored in the
   pattern's bounds. */
void calcPatBounds(PatRec **pat, Rect *out);
/* Stores the pattern's bounds: the region's box without graded outlines, else calcPatBounds. */
void setPatBBox(PatRec **pat);

/* Model rectangles of an annotation and an image, widened as their screen rectangles are:
   20 more at the right and bottom, then 3 on every side. */
void annotBounds(const AnnotRec *annot, Rect *out);
void imageBounds(const ImageObjRec *image, Rect *out);

/* r grows to take in add; an empty add changes nothing, an empty r becomes add. */
void unionNonEmpty(Rect *r, const Rect *add);

#endif
