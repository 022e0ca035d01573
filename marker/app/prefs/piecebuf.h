/*
 * piecebuf.h: the buffer definition of every piece of a marker's garments: extra space kept
 * free around the piece when it is placed.
 *
 * A piece's definition lives in its garment entry: the kind bits in pieceFlags (1 box, 8 four
 * sides along the outline, 32 one distance on every edge, 64 one distance on curved and short
 * edges; none of these: edge-wise by ranges; bit 2 overlap tested on the buffered outline, bit
 * 16 outlines kept when rebuilt), the four side distances bufferLeft, bufferRight, bufferBottom
 * and bufferTop (towards smaller x, larger x, smaller y, larger y; the single distance of kinds
 * 32 and 64 is bufferLeft), and for the edge-wise kinds a distance on every edge of the
 * pattern's outline (the edge's ringSeamWidth). pieceByte3 marks a piece whose outline the marker keeps unchanged (made from
 * plot data): such pieces take no buffer edits.
 *
 * Distances are model units: a length in centimetres times kBufUnitsPerCm. A distance below
 * 0.0001 in magnitude counts as none.
 *
 * Edges and vertices are numbered from 1 along the outline from its first vertex; edge k
 * leaves vertex k.
 */
#ifndef VESTAMO_MARKER_APP_PREFS_PIECEBUF_H
#define VESTAMO_MARKER_APP_PREFS_PIECEBUF_H

#include <stdint.h>

struct MGarmentRec;
struct MrkDoc;
struct PatRec;
struct VertexRec;

enum {
  kBufBitBox = 0x01,
  kBufBitTestMain = 0x02,
  kBufBitSides = 0x08,
  kBufBitKeepOutlines = 0x10,
  kBufBitOneDistance = 0x20,
  kBufBitCurvesShort = 0x40,
  kBufKindMask = kBufBitBox | kBufBitSides | kBufBitOneDistance | kBufBitCurvesShort
};

/* The kind items of the buffer dialog. */
enum {
  kBufItemBox = 9, kBufItemSides = 34, kBufItemOneDistance = 19, kBufItemCurvesShort = 35,
  kBufItemRanges = 20
};

constexpr double kBufUnitsPerCm = 5.0;
constexpr double kBufLeastDistance = 0.0001;

/* One row of the range list: edges from vertex `from` up to vertex `to` carry `distance`. */
struct BufferRow {
  int32_t from, to;
  double distance;
};

/* True for kind 1; for kind 8 unless all four distances are 0; otherwise when some edge of the
   pattern's outline has a distance. */
int pieceHasBuffer(PatRec **pat, uint32_t flags, double left, double right, double bottom,
                   double top);
/* The marker model's needsBuffer hook: d holds left, right, smaller-y and larger-y. */
int pieceNeedsBufferHook(PatRec **pat, uint32_t flags, const double d[4]);

/* ---- Accessors of a garment's piece ---- */
void getPieceBuffer(MGarmentRec **g, int32_t i, uint32_t *flags, double *left, double *right,
                    double *bottom, double *top);
void setPieceBuffer(MGarmentRec **g, int32_t i, uint32_t flags, double left, double right,
                    double bottom, double top);
/* The four distances, and the flags when withFlags is set. */
void copyBufferValues(MGarmentRec **src, int32_t srcIndex, MGarmentRec **dst, int32_t dstIndex,
                      int withFlags);
int pieceHasFixedOutline(MGarmentRec **g, int32_t i);
/* The flags with the kind bits of the kind item. */
uint32_t setBufferKind(uint32_t flags, short kindItem);
/* The kind item of the flags (ranges when no kind bit is set). */
short bufferKindItem(uint32_t flags);

/* ---- Edge distances ---- */
/* Every edge gets the distance; with curvesOnly a straight edge at least shortLimit long gets 0
   (spline edges and shorter straight edges get the distance). */
void setEdgeBuffers(VertexRec *ring, double distance, int curvesOnly, double shortLimit);
/* Edges k with from <= k < to, or when from >= to those with k >= from or k < to. */
void setEdgeRangeBuffer(VertexRec *ring, int32_t from, int32_t to, double distance);
/* Whether two ranges share a start or an end, or their edges meet (a range whose start is
   greater than its end wraps over the first vertex). */
int rangesOverlap(int32_t a1, int32_t b1, int32_t a2, int32_t b2);
/* The rows of the outline's edge distances: each run of edges with one distance other than 0
   is a row, a run over the first vertex one row. Returns the row count (at most max rows are
   stored); *uniform tells whether every edge has the same distance, *distance the first
   edge's. */
int32_t collectBufferRows(const VertexRec *ring, BufferRow *rows, int32_t max, int *uniform,
                          double *distance);
/* Edge for edge from both first vertices; surplus edges of dst take the last distance copied.
   Returns that distance (0 for an empty ring). */
double copyEdgeBuffers(const VertexRec *src, VertexRec *dst);

/* ---- Copying and fix-ups ---- */
/* Copies the buffer of the source piece onto the destination piece (see piecebuf.cpp);
   returns dstIndex. */
int32_t carryPieceBuffers(PatRec **srcPat, int32_t srcIndex, MGarmentRec **srcGarment,
                          PatRec **dstPat, int32_t dstIndex, MGarmentRec **dstGarment);
/* A piece from plot data: kind 8 with four sides of gDefaultBuffer when that is a distance. */
void setDefaultBuffer(MGarmentRec **g, int32_t i);
/* After a marker file is read: marks the pieces whose pattern was never changed since it was
   made (modification stamp not 0 and equal to the creation stamp). */
void markFixedOutlines(MrkDoc **doc);
/* Before a marker file is written and after it is read: a kind-32 piece takes the distance of
   its outline's first edge. With rebuild, a changed piece is rebuilt (a distance that is none
   clears bit 32) and then the placed pieces take their new outlines. */
void syncUniformBuffers(int rebuild);

#endif
