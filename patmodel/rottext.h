/*
 * rottext.h: the one-bit picture that shows a rotated annotation.
 *
 * PROVISIONAL. The rotated picture comes with the rotated-text module; until then
 * buildRotatedText reports that it cannot make the picture and gives nil, so a rotation other
 * than the identity is refused and the annotation keeps its previous state, and
 * drawAnnotPicture reports and draws nothing.
 */
#ifndef VESTAMO_PATMODEL_ROTTEXT_H
#define VESTAMO_PATMODEL_ROTTEXT_H

#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/types.h"

struct AnnotRec;

/* The picture for the annotation's current rotation, textRect and rotRect; nil after a
   message when it cannot be made. */
GWorldPtr buildRotatedText(const AnnotRec *annot);
/* Copies the picture onto the current port at rect, scaled by sx, sy. */
void drawAnnotPicture(const AnnotRec *annot, const Rect *rect, double sx, double sy);

#endif
