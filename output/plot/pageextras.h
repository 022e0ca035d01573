/*
 * pageextras.h: what a plot page carries besides the pieces: the header line on the first
 * written page of a page loop, the text annotations that lie on the page, and the frames of
 * image objects.
 *
 * Owns these routines; the page loop that calls them is plotemit.h's.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PAGEEXTRAS_H
#define VESTAMO_OUTPUT_PLOT_PAGEEXTRAS_H

#include "platform/toolbox/types.h"

struct AnnotRec;
struct ImageObjRec;

/* The header (garment, both scales, the date) when the header option is on. */
void plotPageHeader(void);
/* The header's text, length-prefixed, for the given day, month and year. */
void pageHeaderText(int day, int month, int year, StringPtr text);

/* Every visible annotation that meets the page; attached ones only with linked copies on. */
void plotAnnotsOnPage(void);
void plotAnnotation(AnnotRec *annot);
/* Whether the annotation's rectangle (the rotated one when it is rotated) meets the page. */
bool annotOnPage(const AnnotRec *annot);

/* The frames of the visible image objects marked kImageAttached that meet the page, when the
   image-frames option is on. */
void plotImageFrames(void);
void plotImageFrame(const ImageObjRec *image);
bool imageOnPage(const ImageObjRec *image);

#endif
