/*
 * pictureframes.h: pictures placed on a pattern cannot be plotted or cut, so before a piece's
 * outline is built each picture becomes a linked child pattern whose closed outline runs round
 * the picture's rectangle and along both diagonals; the outline builder and the plot then treat
 * it as an inner line of the picture-frame kind.
 *
 * Owns addPictureFrames and the frame bit of PatRec.options; the corners come from
 * output/images/imagegeom.h, the child from patmodel/patlinks.h (addLinkedCopy).
 */
#ifndef VESTAMO_MARKER_MODEL_PICTUREFRAMES_H
#define VESTAMO_MARKER_MODEL_PICTUREFRAMES_H

struct PatRec;

/* Bit of PatRec.options: the pattern is the frame of a picture of its parent. */
enum { kOptPictureFrame = 0x100 };

/* One frame child per picture of the pattern, its eight points (corners 0 1 2 3 0 2 1 3)
   relative to the pattern's reference point. 1, or 0 when memory ran short (the frames made
   until then stay). */
int addPictureFrames(PatRec **pat);
/* The pattern has a frame child already. */
bool hasPictureFrames(PatRec **pat);

#endif
