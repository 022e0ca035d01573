/*
 * rottext.h: the one-bit picture that shows a rotated annotation.
 *
 * A rotated annotation is drawn from a picture: its text is drawn unrotated into a one-bit
 * world whose bounds are textRect, and a second one-bit world whose bounds are rotRect
 * receives the rotated text pixel by pixel (inverse mapping, nearest pixel). The annotation
 * owns the second world (rotPicture); drawing copies it onto the port in or mode.
 *
 * One-bit pixel layout: rows top to bottom, rowBytes bytes each (flag bits cleared), the most
 * significant bit of a byte leftmost; a set bit is ink.
 *
 * Owns the picture's making and drawing; the annotation record is in annot.h.
 */
#ifndef VESTAMO_PATMODEL_ROTTEXT_H
#define VESTAMO_PATMODEL_ROTTEXT_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/types.h"

struct AnnotRec;

/* The picture for the annotation's current rotCos, rotSin, rotCentre, textRect and rotRect;
   nil after an internal message when a world cannot be made or locked. Called by
   rotateAnnot only. */
GWorldPtr buildRotatedText(const AnnotRec *annot);

/* Fills the one-bit dstMap with srcMap rotated by (cosA, sinA) about centre (in the maps'
   bounds coordinates). srcRect and dstRect limit the pixels read and written. Pixels are
   only set, never cleared. 0 when a map has no pixels, else 1. */
int rotateTextBits(PixMapHandle srcMap, PixMapHandle dstMap, const Rect *srcRect,
                   const Rect *dstRect, DPoint centre, double cosA, double sinA);

/* Bracket direct access to a map's bits. The toolbox keeps one-bit maps in the layout above,
   so neither has anything to convert; rotateTextBits skips both while plot output is made. */
void beginBitAccess(PixMapHandle map);
void endBitAccess(PixMapHandle map);

/* One pixel of a one-bit map from its base, bits per row and size in bytes. A negative
   position or one past the last byte reads as 0 and is never written. */
int testMapBit(const uint8_t *base, int32_t rowBits, int32_t totalBytes, int32_t x, int32_t y);
void setMapBit(uint8_t *base, int32_t rowBits, int32_t totalBytes, int32_t x, int32_t y);

/* Copies the picture onto the current port in or mode: ink in the foreground colour, the
   rest untouched. In design the destination is rotRect scaled by (sx, sy) in window
   coordinates and rect is not used; in marker it is rect scaled by (sx, sy). */
void drawAnnotPicture(const AnnotRec *annot, const Rect *rect, double sx, double sy);

#endif
