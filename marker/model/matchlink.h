/*
 * matchlink.h: the matching record an outline record keeps per vertex that carries point
 * information: the vertex's record (group number, name, kept values, type, two numbers, two
 * choices, in the order of PointInfoRec, geometry/pointinfo.h) with the vertex position
 * relative to the piece's reference point placed after the kept values.
 */
#ifndef VESTAMO_MARKER_MODEL_MATCHLINK_H
#define VESTAMO_MARKER_MODEL_MATCHLINK_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PointInfoRec;
struct VertexRec;

struct MatchLinkRec {
  int32_t matchId;      /* records of different pieces with the same id match each other */
  Str255 name;
  int32_t reserved[4];
  DPoint point;         /* the match point relative to the outline's reference point */
  int32_t kind;         /* 1 piece to piece, 2 piece to fabric */
  double offsetX, offsetY;  /* model units (the vertex keeps centimetres; converted when made) */
  int32_t modeX, modeY;
};

/* dst's fields from the vertex information record, and the given position. */
void matchLinkFromInfo(const PointInfoRec *src, DPoint point, MatchLinkRec *dst);
/* Field by field. */
void copyMatchLink(const MatchLinkRec *src, MatchLinkRec *dst);
/* A pointer block of one record per vertex of the ring, then of the inner ring, that has point
   information, positions less ref; nil with count 0 when none has. gMemFailed set and nil when
   memory is short. */
MatchLinkRec *collectMatchRecords(const VertexRec *ring, const VertexRec *innerRing, DPoint ref,
                                  int32_t *count);

#endif
