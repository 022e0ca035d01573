/*
 * pointinfo.h: point information records, the named records a vertex or inner point can carry.
 *
 * PROVISIONAL. The record and the copy and dispose that the geometry kernel calls are
 * declared; the dialog and the commands that make, number and edit records come with the point
 * information commands. A record is one flat pointer block, so copying its bytes copies every
 * field.
 *
 * Owns PointInfoRec.
 */
#ifndef VESTAMO_GEOMETRY_POINTINFO_H
#define VESTAMO_GEOMETRY_POINTINFO_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct VertexRec;

/* A zero-filled pointer block owned by its vertex or inner point. */
struct PointInfoRec {
  int32_t number;       /* group number: records sharing it are kept alike */
  Str255 name;          /* length-prefixed name */
  int32_t reserved[4];  /* kept and copied with the record, set by nothing */
  int32_t type;         /* 1 or 2 */
  double value1;        /* type 2: first number */
  double value2;        /* type 2: second number */
  int32_t choice1;      /* choice of the first pop-up of the type (1-based) */
  int32_t choice2;      /* choice of the second pop-up */
};

/* 1 when dst now holds a copy of src's record (dst's own block is reused, or a new one made),
   or src has none; 0 when an allocation failed. */
int copyInfoRec(const VertexRec *src, VertexRec *dst);

/* Frees a record; nil does nothing. */
void disposeInfoRec(PointInfoRec *info);

#endif
