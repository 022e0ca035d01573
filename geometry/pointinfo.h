/*
 * pointinfo.h: point information records, the named records a vertex or inner point can carry.
 *
 * PROVISIONAL. Only the copy and dispose that the geometry kernel calls are declared. A record
 * is one flat pointer block (number, name, reserved words, type, values, choices), so copying
 * its bytes copies every field; the dialog and commands that make and edit records come with
 * the point information commands.
 *
 * Owns nothing yet.
 */
#ifndef VESTAMO_GEOMETRY_POINTINFO_H
#define VESTAMO_GEOMETRY_POINTINFO_H

struct VertexRec;
struct PointInfoRec;  /* opaque here: a flat pointer block */

/* 1 when dst now holds a copy of src's record (dst's own block is reused, or a new one made),
   or src has none; 0 when an allocation failed. */
int copyInfoRec(const VertexRec *src, VertexRec *dst);

/* Frees a record; nil does nothing. */
void disposeInfoRec(PointInfoRec *info);

#endif
