/*
 * seamcusp.h: removing the runs of the offset ring that run backwards against the sew line
 * (cusps) and its self-intersections.
 *
 * PROVISIONAL. The cusp and crossing removal comes with its own module; until then no edge is
 * found reversed and both removals leave the ring as it is, so an offset that folds over
 * itself (a width larger than a concave curve's radius) is kept as built.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_GEOMETRY_SEAMCUSP_H
#define VESTAMO_GEOMETRY_SEAMCUSP_H

struct VertexRec;

/* Marks the offset edges that run against their sew edges; 1 when any was found. */
int markReversedOffsetEdges(VertexRec *sew, VertexRec *offset);
/* The ring without its reversed runs, or nil when at most one valid edge would remain. */
VertexRec *removeCusp(VertexRec *ring);
/* The loop of ring that becomes the cut line, or nil (the ring freed) when none can. */
VertexRec *removeSelfIntersections(VertexRec *sew, VertexRec *ring);

#endif
