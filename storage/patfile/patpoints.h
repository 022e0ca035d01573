/*
 * patpoints.h: the point list of a ring in the pattern record (the outline, the cut line):
 * L n, then the n vertex positions from the ring's first vertex on.
 */
#ifndef VESTAMO_STORAGE_PATFILE_PATPOINTS_H
#define VESTAMO_STORAGE_PATFILE_PATPOINTS_H

#include "platform/toolbox/types.h"

struct VertexRec;

/* 1, or 0 after the failure was shown (memory short, or the write failed). */
int writeBoundPts(const VertexRec *first, short ref);

/* A new handle of *count DPoints read from the record; nil (nothing allocated) when the
   count is below 1 or needs more bytes than the record has left, when memory is short or
   when the read fails. */
Handle readBoundPts(short ref, long *count);

#endif
