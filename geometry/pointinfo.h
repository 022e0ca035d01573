/*
 * pointinfo.h: point information records, the named records a vertex or inner point can carry.
 *
 * A record is one flat, zero-filled pointer block owned by its point (VertexRec.info, nil when
 * the point has none), so copying its bytes copies every field. Records that share a number
 * form a group that the point information commands keep alike. The file form (storage/patfile)
 * holds the number, the type, the two choices, the two values and the name; the four reserved
 * words live only in memory and are 0 in a record read from a file.
 *
 * Owns PointInfoRec and the operations on single records; numbering, the dialog and the
 * commands are the edit commands' (design/commands/pointinfocmds.h).
 */
#ifndef VESTAMO_GEOMETRY_POINTINFO_H
#define VESTAMO_GEOMETRY_POINTINFO_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct VertexRec;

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

/* A zero-filled record; nil when memory is short (the shared out-of-memory flag is set). */
PointInfoRec *newPointInfoRec(void);
/* Frees a record; nil does nothing. */
void disposePointInfoRec(PointInfoRec *info);
/* The user's fields: name, type, values and choices (number and reserved words kept). */
void setPointInfoRec(PointInfoRec *info, ConstStringPtr name, int32_t type, double value1,
                     double value2, int32_t choice1, int32_t choice2);
/* Every field of src into dst, the number included. */
void copyPointInfoRec(const PointInfoRec *src, PointInfoRec *dst);
/* 1 when dst now holds a copy of src's record (dst's own block is reused, or a new one made),
   or src has none; 0 when an allocation failed. */
int copyPointInfo(const VertexRec *src, VertexRec *dst);
/* The point's record freed and its field cleared. */
void disposeVertexInfo(VertexRec *v);

#endif
