/*
 * annotxform.h: copies of an outline record's text annotations turned or mirrored with it, over
 * the parameters of xformcontext.h. The text rectangle moves with its centre (a turn) or its
 * mirrored position (a mirror); the text itself stays upright in its rectangle and carries the
 * rotation, whose picture is remade.
 *
 * Each gives a new annotation and leaves the source unchanged; nil when memory is short or the
 * rotated picture cannot be made.
 */
#ifndef VESTAMO_MARKER_MODEL_ANNOTXFORM_H
#define VESTAMO_MARKER_MODEL_ANNOTXFORM_H

struct AnnotRec;

AnnotRec *rotatedAnnotCopyShrunk(const AnnotRec *annot);
AnnotRec *rotatedAnnotCopy(const AnnotRec *annot);
/* vertical: the mirror about a vertical axis (x -> a - x); else about a horizontal one. */
AnnotRec *flippedAnnotCopy(const AnnotRec *annot, int vertical);

/* The rotation (cos, sin) a mirrored copy takes from the source's rotation. */
void flippedAnnotRotation(double cosA, double sinA, int vertical, double *outCos, double *outSin);

#endif
