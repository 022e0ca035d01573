/*
 * annot.h: text annotations of a document.
 *
 * PROVISIONAL. The annotation record and its operations come with the annotation module;
 * until then no annotation can be made, so every list is empty. disposeAnnotList reports a
 * non-empty list as an internal error instead of guessing at records it does not know.
 *
 * Owns the text style that new annotations take.
 */
#ifndef VESTAMO_PATMODEL_ANNOT_H
#define VESTAMO_PATMODEL_ANNOT_H

#include <stdint.h>

#include "platform/toolbox/drawing.h"

struct AnnotRec;

struct AnnotTextStyle {
  int16_t font;    /* platform font number */
  uint8_t face;    /* style bits as the platform defines them */
  int16_t size;    /* points */
  RGBColor color;  /* colour of the text */
};

extern AnnotTextStyle gCurTextStyle;  /* what new annotations take; reset by newPatDoc */
extern AnnotTextStyle gDefTextStyle;  /* the preference default; the preferences reader fills
                                         it, zero until then */

void disposeAnnotList(AnnotRec *first);  /* nil does nothing */

#endif
