/*
 * dims.h: dimension records, the named measurements between two points of a pattern.
 *
 * A DimRec is a zero-filled pointer block. It owns its label and its per-size values; its two
 * ends are references to vertices of its pattern's outline or inner-point ring. A pattern's
 * chain starts at PatRec.dims.
 *
 * Invariants of a pattern's dimension chain (checkPatDims verifies them):
 *   1. Every record ends at vertices of the pattern (outline or inner points) unless the outline
 *      was edited since; every copy and remap purges stale records first.
 *   2. sizeValues belongs to exactly one record: copies never share it.
 *
 * Owns DimRec. The measurement table that edits labels and values belongs to the size-table
 * commands; finding ends by position uses the ring utilities (ringutil.h).
 */
#ifndef VESTAMO_PATMODEL_DIMS_H
#define VESTAMO_PATMODEL_DIMS_H

#include <stdint.h>

struct VertexRec;
struct PatRec;

struct DimRec {
  char *label;          /* owned zero-terminated name (pointer block), or nil */
  VertexRec *vertex1;   /* first end: outline vertex or inner point (kind 3) */
  VertexRec *vertex2;   /* second end, the same kinds */
  int32_t dimCode;      /* code given by the creating command; files keep one byte of it */
  double *sizeValues;   /* owned pointer block of per-size values, or nil; never copied */
  int32_t dimValue;     /* value given by the creating command; 0 from files before 3132 */
  DimRec *next;         /* next record of the chain, nil at the end */
};

/* ---- Making and freeing ---- */
DimRec *newDim(char *label, VertexRec *vertex1, VertexRec *vertex2, int32_t dimCode,
               int32_t dimValue);            /* takes the label over; nil on failure */
void disposeDim(DimRec *dim);                /* label, values, record; nil does nothing */
void disposeDimList(DimRec *first);          /* the whole chain; nil does nothing */
void clearPatDims(PatRec **pat);
DimRec *removeDim(DimRec *dim);              /* frees dim, returns what followed it */
DimRec *removeNextDim(DimRec *dim);          /* frees the record after dim, returns dim */
void removeDimsAtVertex(VertexRec *v);       /* every dimension of v's owner that ends at v */

/* ---- Keeping dimensions on their pattern ---- */
int purgePatDims(PatRec **pat);              /* 1 when it removed any stale record */
int copyPatDims(PatRec **src, PatRec **dst); /* 1, or 0 (dst without dimensions) on failure */
/* Re-points the dimensions from the current outline onto newRing, whose first vertex is the
   image of the outline's first vertex; with reversed set, position i maps to (n - i) mod n
   and the two ends swap. The records themselves move, values and all. */
void remapPatDims(PatRec **pat, VertexRec *newRing, int reversed);

/* ---- Consistency (debug) ---- */
bool checkPatDims(PatRec **pat);             /* invariant 1 for an unedited pattern */

#endif
