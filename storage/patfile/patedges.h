/*
 * patedges.h: one edge record of the pattern record (outline, split ring and cut line edges).
 *
 *   FIELD                 SIZE      PRESENT
 *   curve type            4         always (1 straight, 4 spline)
 *   edge flags            2         from version 3128; of it only kEFlagReverseMark is taken,
 *                                   and kStoredEdgeMirrorStart (below)
 *   spline data           ...       curve type other than 1 (patsplines.h)
 *   spline grade rules    ...       curve type other than 1
 *   seam width 1          8         always (EdgeRec.seamWidth)
 *   seam width 2          8         always (EdgeRec.ringSeamWidth)
 *
 * Both return 1 or 0 after the failure was shown.
 */
#ifndef VESTAMO_STORAGE_PATFILE_PATEDGES_H
#define VESTAMO_STORAGE_PATFILE_PATEDGES_H

#include <stdint.h>

struct EdgeRec;

/* A bit of the stored edge flags that no edge carries in memory: the vertex the edge runs from
   is an end of the pattern's mirror (fold) line (VertexRec.flags2 kVFlag2MirrorEnd). The vertex
   records have no field for that mark, so it travels with the vertex's outgoing edge; without
   it every save would turn a half piece cut on the fold into a plain piece. Readers that take
   only kEFlagReverseMark pass over it. */
constexpr uint16_t kStoredEdgeMirrorStart = 0x4000;

int writeEdgeRecord(EdgeRec *edge, short ref);
/* Reads into an edge of a ring being read (straight, no curve, no rules); a stored mirror mark
   goes onto the edge's start vertex. On failure the edge is straight and holds no curve data or
   rules. */
int readEdgeRecord(EdgeRec *edge, short ref);

#endif
